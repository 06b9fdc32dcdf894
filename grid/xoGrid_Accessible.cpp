// The data grid as assistive technology sees it: the grid view's table (see
// gridengine/xoBabGridView_Accessible.h), its columns brought up to date before each reading.
#include "grid/xoGrid.h"
#include "gridengine/xoBabGridView_Accessible.h"

namespace {

const bool kRegistered = [] {
    xo::RegisterAccessibleContent([](TWinControl* c) -> std::unique_ptr<xo::TAccessibleContent> {
        auto* grid = dynamic_cast<TxoGrid*>(c);
        if (!grid) return nullptr;
        return xo::MakeGridViewContent(grid, "Grid", [grid] { grid->EnsureFixed(); });
    });
    return true;
}();

} // namespace
