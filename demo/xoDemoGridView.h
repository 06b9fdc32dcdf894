// The demo's grid view window: a virtual grid of a million rows, loaded only where it shows,
// with a header row, a row-number column, nested grids in some cells and an in-place editor of
// each kind (text, memo, drop-down list, check box, date).
#pragma once

#include "platform/plForms.h"

class TBabGridView;

class TDemoGridViewForm : public TForm {
public:
    explicit TDemoGridViewForm(TComponent* AOwner);
    TBabGridView* Grid() const { return fGrid; }

private:
    TBabGridView* fGrid;
};
