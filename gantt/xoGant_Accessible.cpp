// The Gantt chart as assistive technology sees it: a chart named "Gantt chart"; its tree or
// grid and its scale are elements of their own inside it.
#include "gantt/xoGant.h"
#include "platform/plAccessible.h"

namespace {

const bool kRegistered = [] {
    xo::RegisterAccessibleContent([](TWinControl* c) -> std::unique_ptr<xo::TAccessibleContent> {
        if (!dynamic_cast<TxoGant_ComBasic*>(c)) return nullptr;
        return xo::MakeNamedContent(xo::TAccessibleRole::Chart, "Gantt chart");
    });
    return true;
}();

} // namespace
