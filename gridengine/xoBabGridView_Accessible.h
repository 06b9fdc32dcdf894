// The grid view as assistive technology sees it (see platform/plAccessible.h): a table whose
// rows are the root's rows after the fixed ones, every one counted (also those not loaded), and
// whose columns are the root's shown columns after the fixed ones; the fixed row above them
// gives the column headers.
#pragma once

#include "platform/plAccessible.h"

#include <functional>
#include <memory>

class TBabGridView_Custom;

namespace xo {
// aBeforeRead runs before every reading (a grid that builds its columns lazily brings them up
// to date there).
std::unique_ptr<TAccessibleContent> MakeGridViewContent(TBabGridView_Custom* aView, String aDefaultName,
                                                        std::function<void()> aBeforeRead = nullptr);
} // namespace xo
