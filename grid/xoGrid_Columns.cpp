// Columns to axis items: the X axis of a grid cell (the root or a spawned sub-grid) built from a
// collection of columns, with the info column and the header row; hidden columns; sub-grids
// spawned into cells; and the last column that fills the width.
#include "grid/xoGrid.h"

#include <algorithm>

// Example: with an info column, headers and 3 columns on an empty axis, FixedCols becomes 1 and
// item 0 is inserted, then 3 items are added; items 1 to 3 then name columns 0 to 2, and Y gets
// one header item.
void TxoGrid::InitColumnsAndFixed(TBabGridCell* aGridCell, TxoGrid_Columns* aColumns, bool hasInfoCol,
                                  bool hasHeaders) {
    if (!aGridCell || !aColumns) return;
    TAxisContentList* X = aGridCell->AxisContentListX();
    TAxisContentList* Y = aGridCell->AxisContentListY();
    if (!X || !Y) return;
    // Only the root's own rebuild is done here; a spawned cell's rebuild leaves the root's mark.
    if (aGridCell == MainGrid()) fNeedEnsureFixed = false;
    const bool wasInEnsureFixed = fInEnsureFixed;
    fInEnsureFixed = true; // sizes set here are not the user's
    // The guard restores the earlier value on every exit, so a nested call never clears an outer
    // caller's flag.
    struct TEnd {
        bool& f;
        bool was;
        ~TEnd() { f = was; }
    } end{fInEnsureFixed, wasInEnsureFixed};

    if (hasInfoCol) {
        // Inserting only when the count changes keeps repeated rebuilds from stacking info
        // columns.
        if (aGridCell->FixedCols() != 1) {
            aGridCell->SetFixedCols(1);
            X->InsertNew(0, nullptr);
        }
        if (TAxisContentItem* info = X->getAxisContentItem(0)) {
            info->SetUserSize(20);
            info->SetUserSizeActive(true);
            // The info item names no column, so AxisContentItemToColumn gives null for it.
            info->SetValue(nullptr);
        }
    } else if (aGridCell->FixedCols() != 0) {
        aGridCell->SetFixedCols(0);
        X->Drop(0);
    }
    if (hasHeaders) {
        if (aGridCell->FixedRows() != 1) {
            aGridCell->SetFixedRows(1);
            Y->InsertNew(0, nullptr);
        }
    } else if (aGridCell->FixedRows() != 0) {
        aGridCell->SetFixedRows(0);
        Y->Drop(0);
    }
    const int fixed = aGridCell->FixedCols();
    const int n = aColumns->Count();
    while (X->Count() < fixed + n)
        X->AddNew(aColumns->GetColumn(X->Count() - fixed));
    while (X->Count() > fixed + n)
        X->Drop(X->Count() - 1);
    // Values and widths are set again on every item, as columns may have moved or been resized; a
    // width set by SetRunTimeWidth is replaced by the column's Width here.
    for (int i = 0; i < n; ++i) {
        TxoGrid_Column* col = aColumns->GetColumn(i);
        TAxisContentItem* it = X->getAxisContentItem(i + fixed);
        if (!it || !col) continue;
        it->SetValue(col);
        it->SetUserSize(col->Width());
        it->SetUserSizeActive(true);
    }
    // Root columns have no sub-grid; spawned cells are listed (duplicates ignored) so later
    // definition changes reach them.
    if (TxoGrid_SubGrid* sub = aColumns->SubGrid()) sub->AddSpawned(aGridCell);
    aColumns->SetCellVisibiltyOutOfDate(true);
    RecalcExtents();
}

void TxoGrid::UpdateColumnsVisibility(TxoGrid_Columns* aColumns) {
    if (!aColumns) return;
    std::vector<TBabGridCell*> cells;
    if (TxoGrid_SubGrid* sub = aColumns->SubGrid())
        cells = sub->fSpawnedGridCells;
    else
        cells.push_back(MainGrid());
    // Hide is set only where it differs; an axis shorter than the collection ends the scan for
    // that cell.
    for (TBabGridCell* g : cells) {
        TAxisContentList* X = g ? g->AxisContentListX() : nullptr;
        if (!X) continue;
        for (int i = 0; i < aColumns->Count(); ++i) {
            const int x = i + g->FixedCols();
            if (x >= X->Count()) break;
            TxoGrid_Column* col = aColumns->GetColumn(i);
            TAxisContentItem* it = X->getAxisContentItem(x);
            if (it && col && it->Hide() != col->Hidden()) it->SetHide(col->Hidden());
        }
    }
}

TxoGrid_Column* TxoGrid::AxisContentItemToColumn(TAxisContentItem* aItem) const {
    return aItem ? dynamic_cast<TxoGrid_Column*>(aItem->Value()) : nullptr;
}

TxoGrid_Column* TxoGrid::CellToColumn(TBabCell* aCell) const {
    return aCell ? AxisContentItemToColumn(aCell->AxisContentItemX()) : nullptr;
}

// Only the main grid's axis is searched, so sub-grid columns give null.
TAxisContentItem* TxoGrid::ColumnToAxisContentItem(TxoGrid_Column* aColumn) {
    if (!aColumn) return nullptr;
    TAxisContentList* X = MainGrid()->AxisContentListX();
    for (int i = 0; i < X->Count(); ++i) {
        TAxisContentItem* it = X->getAxisContentItem(i);
        if (it && it->Value() == aColumn) return it;
    }
    return nullptr;
}

TxoGrid_SubGrid* TxoGrid::ColumnToSubGrid(TAxisContentItem* aAxisContentItemY, TxoGrid_Column* aColumn) {
    if (!aColumn) return nullptr;
    // The handler may change the name through its reference argument; when Raise reports false, no
    // sub-grid is chosen.
    String name = aColumn->SubGridName();
    if (aColumn->OnContextSensitiveSubGrid() &&
        !Raise([&] { aColumn->OnContextSensitiveSubGrid()(this, aAxisContentItemY, aColumn, name); }))
        return nullptr;
    return fSubGrids->SubGridByName(name);
}

void TxoGrid::InitSubGrid(TBabCell* aCell) {
    TBabGridCell* g = aCell ? aCell->AsGridCell() : nullptr;
    if (!g || g == MainGrid()) return;
    TxoGrid_Column* col = CellToColumn(aCell);
    TxoGrid_SubGrid* sub = ColumnToSubGrid(aCell->AxisContentItemY(), col);
    // A sub-grid is found only for a non-null column, so col is never null below.
    if (!sub) return;
    InitColumnsAndFixed(g, sub->Columns(), sub->HasInfoCol(), sub->HasHeaders());
    SetUseTreeInSubGrid(aCell, col->Kind() == tckSubTree);
}

void TxoGrid::_DeletingGridCell(TBabGridCell* aCell) {
    // Each sub-grid drops the cell from its spawned list; sub-grids that never listed it ignore
    // the call.
    if (fGridDestroying || !aCell || !fSubGrids) return;
    for (int i = 0; i < fSubGrids->Count(); ++i)
        if (TxoGrid_SubGrid* s = fSubGrids->GetSubGrid(i)) s->RemoveSpawned(aCell);
}

// A sub-grid definition changed in a way that every grid cell built from it must follow: its
// columns and fixed items are built again (the cells keep their rows).
void TxoGrid::RebuildSpawnedSubGrids() {
    if (!fSubGrids) return;
    for (int i = 0; i < fSubGrids->Count(); ++i) {
        TxoGrid_SubGrid* s = fSubGrids->GetSubGrid(i);
        if (!s || !s->fSpawnedOutOfDate) continue;
        s->fSpawnedOutOfDate = false;
        // A copy is walked because InitColumnsAndFixed calls AddSpawned on the live list.
        const std::vector<TBabGridCell*> cells = s->fSpawnedGridCells;
        for (TBabGridCell* g : cells)
            InitColumnsAndFixed(g, s->Columns(), s->HasInfoCol(), s->HasHeaders());
        if (s->ExtendLastColumnToWidth()) UpdateSubGridColumnSizes(s);
    }
}

void TxoGrid::ForgetLayout(TLayoutProp* aLayout) {
    if (!aLayout || fGridDestroying) return;
    // Each column holding the pointer goes back to lookup by name on its next GetLayoutProp.
    auto forgetColumns = [aLayout](TxoGrid_Columns* cols) {
        if (!cols) return;
        for (int i = 0; i < cols->Count(); ++i)
            if (TxoGrid_Column* c = cols->GetColumn(i))
                if (c->fLayoutProp == aLayout) {
                    c->fLayoutProp = nullptr;
                    c->fLayoutPropertyOutOfDate = true;
                }
    };
    forgetColumns(fxoGrid_Columns.get());
    if (fSubGrids)
        for (int i = 0; i < fSubGrids->Count(); ++i)
            if (TxoGrid_SubGrid* s = fSubGrids->GetSubGrid(i)) forgetColumns(s->Columns());
    // Every loaded cell that still points to the layout goes back to the default.
    std::vector<TBabGridCell*> todo{MainGrid()};
    // A stack walks nested grid cells depth-first without recursion: grid cells are pushed, leaf
    // cells are reset at once. Fixed cells return to null, others to the default content layout.
    while (!todo.empty()) {
        TBabGridCell* g = todo.back();
        todo.pop_back();
        TCellMatris* m = g->CellMatris();
        if (!m) continue;
        if (g->LayoutProp() == aLayout)
            g->SetLayoutProp(g->IsFixed() ? nullptr : DefaultContentLayoutProperty());
        for (int lx = 0; lx < m->LoadedCountX(); ++lx)
            for (int ly = 0; ly < m->LoadedCountY(); ++ly) {
                TBabCell* c = m->LoadedCell(lx, ly);
                if (!c) continue;
                if (TBabGridCell* sub = c->AsGridCell())
                    todo.push_back(sub);
                else if (c->LayoutProp() == aLayout)
                    c->SetLayoutProp(c->IsFixed() ? nullptr : DefaultContentLayoutProperty());
            }
    }
    ForgetLastSeenLayout();
    RecalcExtents();
}

// ---- the column that fills the width --------------------------------------------------------

void TxoGrid::UpdateSubGridColumnSizes(TxoGrid_SubGrid* aSubGrid) {
    if (!aSubGrid) return;
    const std::vector<TBabGridCell*> cells = aSubGrid->fSpawnedGridCells;
    for (TBabGridCell* g : cells)
        SetLastColumnSizeToFillSpace(0, g);
}

// The first argument is not used. Printing, an axis with only fixed items, or a last item that
// already has size 1000 leave everything as it is.
void TxoGrid::SetLastColumnSizeToFillSpace(int, TBabGridCell* aGridCell) {
    if (IsPrinting() || !aGridCell) return;
    TAxisContentList* X = aGridCell->AxisContentListX();
    if (!X || X->Count() <= aGridCell->FixedCols()) return;
    TAxisContentItem* last = X->getAxisContentItem(X->Count() - 1);
    if (!last || last->UserSize() == 1000) return;
    const bool was = fInEnsureFixed;
    // The restore is written by hand; no call between raising and restoring can skip it except a
    // throwing setter.
    fInEnsureFixed = true; // not a user's drag
    last->SetUserSizeActive(true);
    last->SetUserSize(1000);
    fInEnsureFixed = was;
    RecalcExtents();
}

void TxoGrid::ExtendLastColumnToWidth_Async(TObject*) {
    if (fGridDestroying) return;
    // The root is resized only when the option is on and it has columns; each sub-grid follows its
    // own option.
    if (fExtendLastColumnToWidth && fxoGrid_Columns->Count() > 0)
        SetLastColumnSizeToFillSpace(Width(), MainGrid());
    for (int i = 0; i < fSubGrids->Count(); ++i)
        if (TxoGrid_SubGrid* s = fSubGrids->GetSubGrid(i))
            if (s->ExtendLastColumnToWidth()) UpdateSubGridColumnSizes(s);
}

int TxoGrid::GetWidthOffAxisContentItemForHeightCalculation(TBabGridCell* aGridCell,
                                                            TAxisContentItem* aItem) {
    if (!aItem) return 0;
    const int size = aItem->UserSize();
    // Only size 1000 is computed; any other size is returned as it is.
    if (size != 1000 || !aGridCell) return size;
    TAxisContentList* X = aItem->AxisContentList();
    if (!X || X->Count() == 0) return size;
    int available;
    if (aGridCell != MainGrid()) {
        available = aGridCell->DrawRect().Width();
    } else {
        // Example: Width 600 with a 17-pixel vertical scrollbar of its own gives 578; on-screen
        // items of 20, 100 and 150 before the last leave 308. A negative result becomes 0.
        available = Width() - 5;
        if (GridScrollVisibleVertical() && VertScrollBar()->Parent() == this)
            available -= VertScrollBar()->Width();
    }
    const int lastIndex = X->Count() - 1;
    for (int j = 0; j < X->LoadedCount(); ++j) {
        TAxisContentItem* it = X->getLoadedAxisContentItem(j);
        if (it == aItem || !it->IsOnScreen() || it->ListIndex() >= lastIndex) continue;
        // Only the last item fills; a marker on another item is taken as its plain size, so
        // that the calculation never asks for itself.
        available -= it->UserSize();
    }
    return std::max(available, 0);
}

bool TxoGrid::GetExpandLastColumnIfShort() {
    if (!fExtendLastColumnToWidth) return false;
    const int n = fxoGrid_Columns->Count();
    if (n < 1) return false;
    TBabGridCellForViewer* root = MainGrid();
    TAxisContentList* X = root->AxisContentListX();
    // The broken column and the last column's item are axis indexes, after the info column.
    const int fixed = root->FixedCols();
    // True only when BrokenColumn is the last column's axis index (FixedCols 1 and 4 columns need
    // 4) and the last column's design width is below Width less its item's AcumSize.
    if (root->BrokenColumn() + 1 - fixed != n || X->Count() < n + fixed) return false;
    TAxisContentItem* it = X->getAxisContentItem(n - 1 + fixed);
    TxoGrid_Column* last = fxoGrid_Columns->GetColumn(n - 1);
    return it && last && last->Width() < Width() - it->AcumSize();
}
