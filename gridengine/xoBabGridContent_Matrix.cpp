// The cell matrix: one column list per loaded column, one entry per loaded row, kept in step
// with the axes through the owner's axis calls. A column list may end early: the rows past its
// end have no cell in that column (rows added at the end of an axis with cells on demand take no
// entry until a cell of theirs is made).
#include "gridengine/xoBabGridContent.h"

#include <algorithm>

TCellMatris::TCellMatris(TBabGridCell* theBabGridCell) : fBabGridCell(theBabGridCell) {}

TCellMatris::~TCellMatris() {
    FreeDroppedCells();
    while (!fCellListList.empty()) {
        FreeCells(fCellListList.back());
        fCellListList.pop_back();
    }
}

namespace {
// Passes over entries that a viewer refills while their cells are being freed.
constexpr int MaxFreePasses = 4;
} // namespace

// Frees every cell of a column list and leaves its entries empty. A cell is taken out of its
// entry before it is freed, so the viewer's OnCellDeInit never sees a freed cell in the matrix.
void TCellMatris::FreeCells(xo::TBlockSeq<TBabCell*>& theColumn) {
    bool any = true;
    for (int pass = 0; any && pass < MaxFreePasses; ++pass) {
        any = false;
        for (size_t k = 0; k < theColumn.size(); ++k) {
            TBabCell*& entry = theColumn[k];
            if (!entry) continue;
            TBabCell* cell = entry;
            entry = nullptr;
            delete cell;
            any = true;
        }
    }
}

int TCellMatris::CountX() const {
    TAxisContentList* x = fBabGridCell->AxisContentListX();
    return x ? x->Count() : 0;
}

int TCellMatris::CountY() const {
    TAxisContentList* y = fBabGridCell->AxisContentListY();
    return y ? y->Count() : 0;
}

int TCellMatris::LoadedCountX() const {
    TAxisContentList* x = fBabGridCell->AxisContentListX();
    return x ? x->LoadedCount() : 0;
}

int TCellMatris::LoadedCountY() const {
    TAxisContentList* y = fBabGridCell->AxisContentListY();
    return y ? y->LoadedCount() : 0;
}

TBabCell* TCellMatris::LoadedCell(int lx, int ly) const {
    if (lx < 0 || lx >= int(fCellListList.size())) return nullptr;
    const auto& column = fCellListList[lx];
    if (ly < 0 || ly >= int(column.size())) return nullptr;
    return column[size_t(ly)];
}

TBabCell* TCellMatris::getCell(int x, int y) {
    TAxisContentList* X = fBabGridCell->AxisContentListX();
    TAxisContentList* Y = fBabGridCell->AxisContentListY();
    if (!X || !Y || x < 0 || y < 0 || x >= X->Count() || y >= Y->Count()) return nullptr;
    X->EnsureLoadedItem(x);
    Y->EnsureLoadedItem(y);
    if (!X->IsLoaded(x) || !Y->IsLoaded(y)) { // a load callback moved the other window away
        X->EnsureLoadedItem(x);
        Y->EnsureLoadedItem(y);
    }
    const int lx = X->IndexConvert_RealToLoaded(x), ly = Y->IndexConvert_RealToLoaded(y);
    if (lx < 0 || lx >= int(fCellListList.size()) || ly < 0) return nullptr;
    if (ly < int(fCellListList[lx].size()))
        if (TBabCell* cell = fCellListList[lx][size_t(ly)]) return cell;
    return CreateAndStore(x, y);
}

// Creates the cell for (x, y) and stores it in its entry. The creation runs the application's
// callbacks, so the entry is looked up again afterwards by the cell's own row and column.
TBabCell* TCellMatris::CreateAndStore(int x, int y) {
    TBabCell* cell = fBabGridCell->CreateCell(x, y);
    if (!cell) return nullptr;
    TAxisContentList* X = fBabGridCell->AxisContentListX();
    TAxisContentList* Y = fBabGridCell->AxisContentListY();
    TAxisContentItem* itemX = cell->AxisContentItemX();
    TAxisContentItem* itemY = cell->AxisContentItemY();
    const int lx = itemX->LoadedListIndex(), ly = itemY->LoadedListIndex();
    const bool placed = lx >= 0 && lx < X->LoadedCount() && X->getLoadedAxisContentItem(lx) == itemX &&
                        ly >= 0 && ly < Y->LoadedCount() && Y->getLoadedAxisContentItem(ly) == itemY &&
                        lx < int(fCellListList.size());
    if (!placed) {
        delete cell;
        return nullptr;
    }
    Reach(fCellListList[lx], ly + 1);
    TBabCell*& entry = fCellListList[lx][size_t(ly)];
    if (entry) { // filled meanwhile
        delete cell;
        return entry;
    }
    entry = cell;
    // A selected cell that was unloaded with its row or column comes back selected (quietly:
    // its selection never changed).
    if (!fBabGridCell->fUnloadedSelection.empty() &&
        fBabGridCell->TakeRememberedSelection(itemX->ListIndex(), itemY->ListIndex()))
        cell->fSelected = true;
    return cell;
}

void TCellMatris::InsertX(int x) {
    TAxisContentList* X = fBabGridCell->AxisContentListX();
    TAxisContentList* Y = fBabGridCell->AxisContentListY();
    X->EnsureLoadedItem(x);
    const int lx = std::clamp(X->IndexConvert_RealToLoaded(x), 0, int(fCellListList.size()));
    // The empty column goes in first so that the matrix matches the axes even if creating a
    // cell fails; empty entries are filled on demand.
    fCellListList.insert(fCellListList.begin() + lx, xo::TBlockSeq<TBabCell*>(size_t(Y->LoadedCount()), nullptr));
    fRowExtent = std::max(fRowExtent, Y->LoadedCount());
    for (int ly = 0; ly < Y->LoadedCount(); ++ly) {
        const int y = Y->IndexConvert_LoadedToReal(ly);
        if (!LoadedCell(X->IndexConvert_RealToLoaded(x), ly)) CreateAndStore(x, y);
    }
}

// A row of an axis with cells on demand gets empty entries: its cells are made when first asked
// for (a layout pass asks for those on screen), so that rows never shown cost no cells.
void TCellMatris::InsertY(int y, int theLoaded) {
    TAxisContentList* X = fBabGridCell->AxisContentListX();
    TAxisContentList* Y = fBabGridCell->AxisContentListY();
    int ly = theLoaded >= 0 ? theLoaded : Y->IndexConvert_RealToLoaded(y);
    if (ly < 0) {
        Y->EnsureLoadedItem(y);
        ly = Y->IndexConvert_RealToLoaded(y);
    }
    if (ly >= 0 && ly < fRowExtent) {
        for (auto& column : fCellListList)
            if (ly < int(column.size())) column.insert(size_t(ly), nullptr);
        ++fRowExtent; // the longest list was among them
    }
    if (Y->CellsOnDemand()) return;
    for (int lx = 0; lx < int(fCellListList.size()) && lx < X->LoadedCount(); ++lx) {
        const int x = X->IndexConvert_LoadedToReal(lx);
        if (!LoadedCell(lx, Y->IndexConvert_RealToLoaded(y))) CreateAndStore(x, y);
    }
}

void TCellMatris::DropX(int x) {
    TAxisContentList* X = fBabGridCell->AxisContentListX();
    if (!X || x < 0) return;
    const int lx = X->IndexConvert_RealToLoaded(x);
    if (lx < 0 || lx >= int(fCellListList.size())) return;
    FreeCells(fCellListList[lx]);
    if (lx < int(fCellListList.size())) fCellListList.erase(fCellListList.begin() + lx);
    RecountExtent();
}

void TCellMatris::DropY(int y) {
    TAxisContentList* Y = fBabGridCell->AxisContentListY();
    if (!Y || y < 0) return;
    const int ly = Y->IndexConvert_RealToLoaded(y);
    if (ly < 0 || ly >= fRowExtent) return;
    for (auto& column : fCellListList) {
        if (ly >= int(column.size())) continue;
        if (TBabCell* cell = column[size_t(ly)]) fDroppedCells.push_back(cell);
        column.erase(size_t(ly));
    }
    RecountExtent();
}

void TCellMatris::FreeDroppedCells() {
    for (int pass = 0; !fDroppedCells.empty() && pass < 64; ++pass) {
        std::vector<TBabCell*> going;
        going.swap(fDroppedCells);
        for (TBabCell* cell : going)
            delete cell;
    }
}

void TCellMatris::MoveX(int a, int b) {
    TAxisContentList* X = fBabGridCell->AxisContentListX();
    X->EnsureLoadedItem(a);
    X->EnsureLoadedItem(b);
    MoveLoadedX(X->IndexConvert_RealToLoaded(a), X->IndexConvert_RealToLoaded(b));
}

void TCellMatris::MoveLoadedX(int la, int lb) {
    const int n = int(fCellListList.size());
    if (la < 0 || la >= n || lb < 0 || lb >= n || la == lb) return;
    xo::TBlockSeq<TBabCell*> column = std::move(fCellListList[la]);
    fCellListList.erase(fCellListList.begin() + la);
    fCellListList.insert(fCellListList.begin() + lb, std::move(column));
}

void TCellMatris::MoveY(int a, int b) {
    TAxisContentList* Y = fBabGridCell->AxisContentListY();
    Y->EnsureLoadedItem(a);
    Y->EnsureLoadedItem(b);
    MoveLoadedY(Y->IndexConvert_RealToLoaded(a), Y->IndexConvert_RealToLoaded(b));
}

void TCellMatris::MoveLoadedY(int la, int lb) {
    if (la < 0 || lb < 0 || la == lb) return;
    for (auto& column : fCellListList) {
        const int n = int(column.size());
        if (la >= n && lb >= n) continue; // only entries past the end move
        Reach(column, std::max(la, lb) + 1);
        column.move(size_t(la), size_t(lb));
    }
}

void TCellMatris::PermuteLoadedY(int theFrom, const std::vector<int>& theOldPositions) {
    std::vector<TBabCell*> taken(theOldPositions.size());
    for (auto& column : fCellListList) {
        if (int(column.size()) <= theFrom) continue; // no entry among the permuted rows
        Reach(column, theFrom + int(theOldPositions.size()));
        const int n = int(column.size());
        for (size_t r = 0; r < theOldPositions.size(); ++r) {
            const int p = theOldPositions[r];
            taken[r] = p >= 0 && p < n ? column[size_t(p)] : nullptr;
        }
        for (size_t r = 0; r < taken.size(); ++r)
            if (theFrom + int(r) < n) column[size_t(theFrom) + r] = taken[r];
    }
}

void TCellMatris::UnloadX(int x) {
    TAxisContentList* X = fBabGridCell->AxisContentListX();
    if (!X || x < 0) return;
    const int lx = X->IndexConvert_RealToLoaded(x);
    if (lx >= 0 && lx < int(fCellListList.size())) FreeCells(fCellListList[lx]);
}

void TCellMatris::UnloadY(int y) {
    TAxisContentList* Y = fBabGridCell->AxisContentListY();
    if (!Y || y < 0) return;
    const int ly = Y->IndexConvert_RealToLoaded(y);
    if (ly < 0) return;
    bool any = true;
    for (int pass = 0; any && pass < MaxFreePasses; ++pass) {
        any = false;
        for (auto& column : fCellListList) {
            if (ly >= int(column.size()) || !column[size_t(ly)]) continue;
            TBabCell* cell = column[size_t(ly)];
            column[size_t(ly)] = nullptr;
            delete cell;
            any = true;
        }
    }
}

void TCellMatris::Reach(xo::TBlockSeq<TBabCell*>& theColumn, int theSize) {
    while (int(theColumn.size()) < theSize)
        theColumn.push_back(nullptr);
    fRowExtent = std::max(fRowExtent, int(theColumn.size()));
}

void TCellMatris::RecountExtent() {
    size_t n = 0;
    for (const auto& column : fCellListList)
        n = std::max(n, column.size());
    fRowExtent = int(n);
}

bool TCellMatris::LoadedRowEmpty(int ly) const {
    if (ly >= fRowExtent) return true;
    for (const auto& column : fCellListList)
        if (ly >= 0 && ly < int(column.size()) && column[size_t(ly)]) return false;
    return true;
}

void TCellMatris::EraseLoadedY(int ly) {
    if (ly < 0 || ly >= fRowExtent) return;
    for (auto& column : fCellListList)
        if (ly < int(column.size())) {
            if (TBabCell* cell = column[size_t(ly)]) {
                column[size_t(ly)] = nullptr;
                delete cell;
            }
            if (ly < int(column.size())) column.erase(size_t(ly));
        }
    RecountExtent();
}

bool TCellMatris::HasColumnSelections(int x) {
    TAxisContentList* X = fBabGridCell->AxisContentListX();
    if (!X || x < 0 || x >= X->Count()) return false;
    X->EnsureLoadedItem(x);
    const int lx = X->IndexConvert_RealToLoaded(x);
    if (lx < 0 || lx >= int(fCellListList.size())) return false;
    const xo::TBlockSeq<TBabCell*>& column = fCellListList[lx];
    for (size_t k = 0; k < column.size(); ++k)
        if (column[k] && column[k]->Selected()) return true;
    return false;
}

bool TCellMatris::HasRowSelections(int y) {
    TAxisContentList* Y = fBabGridCell->AxisContentListY();
    if (!Y || y < 0 || y >= Y->Count()) return false;
    Y->EnsureLoadedItem(y);
    const int ly = Y->IndexConvert_RealToLoaded(y);
    if (ly < 0) return false;
    for (const auto& column : fCellListList)
        if (ly < int(column.size()) && column[size_t(ly)] && column[size_t(ly)]->Selected()) return true;
    return false;
}
