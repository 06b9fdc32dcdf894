// Merging of equal adjacent cells of a column: the grid engine asks whether two cells belong to
// one group; a column decides with its own comparison or by equal texts.
#include "grid/xoGrid.h"

bool TxoGrid::_OnCheckCellGrouping(TBabCell* a, TBabCell* b) {
    if (!a || !b) return false;
    TxoGrid_Column* col = CellToColumn(a);
    if (!col || !col->Groupcells() || a->IsFixed()) return false;
    if (col->OnGroupcellCompare()) return Ask(false, [&] { return col->OnGroupcellCompare()(this, col, a, b); });
    if (a->AsGridCell() || b->AsGridCell()) return false;
    return GetText(a) == GetText(b);
}
