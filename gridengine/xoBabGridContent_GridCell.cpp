// Grid cells: construction, cell creation, keeping the matrix in step with the axes, the
// scroll position and the conversions between axis and visible indices.
#include "gridengine/xoBabGridContent.h"

#include <algorithm>
#include <memory>

TBabGridCell::TBabGridCell(TBabGridCell* theBabGridCell) : TBabCell(theBabGridCell) {
    fIsGridCell = true;
    if (theBabGridCell) fViewerGridCell = theBabGridCell->fViewerGridCell;
    fAxisContentListX = std::make_unique<TAxisContentList>(this);
    fAxisContentListY = std::make_unique<TAxisContentList>(this);
    fCellMatris = std::make_unique<TCellMatris>(this);
    CreateOwnData();
}

TBabGridCell::~TBabGridCell() {
    // The data goes first, while the cell it may look at is still whole.
    fDestroying = true;
    ReleaseData();
    DestroyContent();
    fIsGridCell = false; // what is left is a plain cell on its way out
}

void TBabGridCell::DestroyContent() {
    fDestroying = true;
    // reset() clears the member before deleting, so calls made meanwhile see no matrix.
    fCellMatris.reset();
    fAxisContentListX.reset();
    fAxisContentListY.reset();
}

int TBabGridCell::GetCalculatedWidth() {
    int sum = 0;
    if (TAxisContentList* x = AxisContentListX())
        for (int j = 0; j < x->LoadedCount(); ++j)
            sum += x->getLoadedAxisContentItem(j)->CalculatedSize();
    return std::max(GetMinWidth(), sum);
}

int TBabGridCell::GetCalculatedHeight() {
    int sum = 0;
    if (TAxisContentList* y = AxisContentListY())
        for (int j = 0; j < y->LoadedCount(); ++j)
            sum += y->getLoadedAxisContentItem(j)->CalculatedSize();
    return std::max(GetMinHeight(), sum);
}

TBabCellData* TBabGridCell::CreateBabCellData(TBabCell* theCell) {
    TBabGridCellForViewer* viewer = fViewerGridCell;
    if (viewer) {
        if (theCell && theCell->fIsSimpleCell) {
            if (viewer->BabSimpleCellDataClass()) return viewer->BabSimpleCellDataClass().Create();
        } else if (viewer->BabGridCellDataClass()) {
            return viewer->BabGridCellDataClass().Create();
        }
    }
    if (getGridCell()) return getGridCell()->CreateBabCellData(theCell);
    throw Exception("CreateBabCellData");
}

TBabCell* TBabGridCell::CreateCell(int x, int y) {
    TAxisContentItem* itemX = fAxisContentListX ? fAxisContentListX->getAxisContentItem(x) : nullptr;
    TAxisContentItem* itemY = fAxisContentListY ? fAxisContentListY->getAxisContentItem(y) : nullptr;
    if (!itemX || !itemY) return nullptr;
    TBabCellType kind = babCellTypeSimple;
    TBabGridCellForViewer* viewer = fViewerGridCell;
    if (viewer && viewer->OnCreateCell()) {
        const TOnCreateCell& handler = viewer->OnCreateCell();
        kind = handler(this, itemX, itemY);
    }
    std::unique_ptr<TBabCell> cell;
    if (kind == babCellTypeGrid)
        cell = std::make_unique<TBabGridCell>(this);
    else
        cell = std::make_unique<TBabSimpleCell>(this);
    cell->fAxisContentItemX = fAxisContentListX->getAxisContentItem(x);
    cell->fAxisContentItemY = fAxisContentListY->getAxisContentItem(y);
    if (cell->BabCellData()) cell->BabCellData()->InitContent();
    cell->fContentReady = true;
    if (TBabGridCell* grid = cell->AsGridCell()) {
        // Focus changes anywhere below reach the root; the listener goes with the child's event.
        new TSingleEventListener(
            grid->FocusedCellChangeEvent(),
            [this](TSingleEventListener*) { fFocusedCellChangeEvent.TriggerEvent(nullptr); }, true);
    }
    return cell.release();
}

TBabCell* TBabGridCell::CreateDetachedLeaf(int x, int y) {
    TAxisContentList* rows = fAxisContentListY.get();
    TAxisContentItem* itemX = fAxisContentListX ? fAxisContentListX->getAxisContentItem(x) : nullptr;
    if (!rows || !itemX || y < rows->FixedItems() || y >= rows->Count() || rows->IsLoaded(y)) return nullptr;
    TObject* value =
        rows->fKeepsValues && size_t(y) < rows->fKeptValues.size() ? rows->fKeptValues[size_t(y)] : nullptr;
    // The row item is not in the list: its index reads as the one it was given.
    auto row = std::make_unique<TAxisContentItem>(rows, value);
    rows->SetIndexOf(row.get(), y);
    TBabGridCellForViewer* viewer = fViewerGridCell;
    if (viewer && viewer->OnCreateCell() && viewer->OnCreateCell()(this, itemX, row.get()) == babCellTypeGrid)
        return nullptr;
    auto cell = std::make_unique<TBabSimpleCell>(this);
    cell->fAxisContentItemX = itemX;
    cell->fAxisContentItemY = row.get();
    if (cell->BabCellData()) cell->BabCellData()->InitContent();
    cell->fContentReady = true;
    row.release();
    return cell.release();
}

// ---- Calls of the axes ----------------------------------------------------------------------

TAxisContentList* TBabGridCell::AxisOf(TAxisContentList* theList, bool& isRow) const {
    if (theList && theList == fAxisContentListX.get()) {
        isRow = false;
        return theList;
    }
    if (theList && theList == fAxisContentListY.get()) {
        isRow = true;
        return theList;
    }
    // An axis of another grid cell, or one of ours while it is being freed.
    if (fDestroying) return nullptr;
    throw Exception("");
}

void TBabGridCell::TriggerAxisChange() {
    for (TBabGridCell* p = this; p; p = p->getGridCell())
        if (p->fDestroying) return;
    if (TBabGridCellForViewer* viewer = fViewerGridCell) viewer->AxisChangeEvent()->TriggerEvent(nullptr);
}

void TBabGridCell::InsertingAxisItem(TAxisContentList* theList, int i, int theLoaded) {
    if (fDestroying) return;
    bool isRow = false;
    if (!AxisOf(theList, isRow)) return;
    if (fCellMatris) {
        if (isRow)
            fCellMatris->InsertY(i, theLoaded);
        else
            fCellMatris->InsertX(i);
    }
    TriggerAxisChange();
}

void TBabGridCell::DroppingAxisItem(TAxisContentList* theList, int i) {
    if (fDestroying) return;
    bool isRow = false;
    if (!AxisOf(theList, isRow)) return;
    if (theList->fUnloading && theList->fUnloadKeeps) RememberSelection(theList, i);
    // The application hears of the change first and may change the axis meanwhile: the item is
    // looked for again afterwards (gone, nothing is left to do here).
    const int j = theList->IndexConvert_RealToLoaded(i);
    xo::TWatch<TAxisContentItem> item(j >= 0 ? theList->fList[size_t(j)] : nullptr);
    TriggerAxisChange();
    if (fDestroying) return;
    if (j >= 0) {
        if (!item) return;
        const int k = theList->FindLoaded(item.Get());
        if (k < 0) return;
        i = theList->IndexConvert_LoadedToReal(k);
    }
    if (fCellMatris) {
        if (isRow)
            fCellMatris->DropY(i);
        else
            fCellMatris->DropX(i);
    }
    CheckScrollPosition(theList);
}

void TBabGridCell::FreeDroppedCells() {
    if (fCellMatris) fCellMatris->FreeDroppedCells();
}

void TBabGridCell::MowingAxisItem(TAxisContentList* theList, int curIndex, int newIndex, int fromLoaded,
                                  int toLoaded) {
    if (fDestroying) return;
    bool isRow = false;
    if (!AxisOf(theList, isRow)) return;
    if (fCellMatris) {
        if (fromLoaded >= 0 && toLoaded >= 0) {
            if (isRow)
                fCellMatris->MoveLoadedY(fromLoaded, toLoaded);
            else
                fCellMatris->MoveLoadedX(fromLoaded, toLoaded);
        } else if (isRow) {
            fCellMatris->MoveY(curIndex, newIndex);
        } else {
            fCellMatris->MoveX(curIndex, newIndex);
        }
    }
    TriggerAxisChange();
}

void TBabGridCell::PermutedAxisItems(TAxisContentList* theList, int theFrom, const std::vector<int>& theOldPositions,
                                     int theFirst, const std::vector<int>& theNewIndexOf) {
    if (fDestroying) return;
    bool isRow = false;
    if (!AxisOf(theList, isRow)) return;
    if (fCellMatris) {
        if (isRow) {
            fCellMatris->PermuteLoadedY(theFrom, theOldPositions);
        } else {
            // Columns are few: one move per column into its place.
            for (size_t r = 0; r < theOldPositions.size(); ++r) {
                int at = theOldPositions[r];
                for (size_t q = 0; q < r; ++q)
                    if (theOldPositions[q] > theOldPositions[r]) ++at;
                fCellMatris->MoveLoadedX(at, theFrom + int(r));
            }
        }
    }
    for (auto& p : fUnloadedSelection) {
        int& k = isRow ? p.second : p.first;
        if (k >= theFirst && k - theFirst < int(theNewIndexOf.size())) k = theNewIndexOf[size_t(k - theFirst)];
    }
    TriggerAxisChange();
}

void TBabGridCell::ChangeInUnloaded(TAxisContentList* theList) {
    if (fDestroying) return;
    bool isRow = false;
    if (!AxisOf(theList, isRow)) return;
    TriggerAxisChange();
}

void TBabGridCell::ForgetUnloadedSelection(TAxisContentList* theList) {
    if (!theList || fUnloadedSelection.empty()) return;
    const bool isRow = theList == fAxisContentListY.get();
    if (!isRow && theList != fAxisContentListX.get()) return;
    std::erase_if(fUnloadedSelection, [&](const std::pair<int, int>& p) {
        return !theList->IsLoaded(isRow ? p.second : p.first);
    });
}

// The scroll position stays on its item: an item that comes before it, or an item that comes at
// it while the view is scrolled, moves it up; an item that leaves before it moves it down.
void TBabGridCell::AxisItemsShifted(TAxisContentList* theList, int i, int delta) {
    if (fDestroying || !theList) return;
    if (!fUnloadedSelection.empty()) {
        // Remembered selections move with their items; those of an item that left go.
        const bool isRow = theList == fAxisContentListY.get();
        std::vector<std::pair<int, int>> kept;
        for (auto p : fUnloadedSelection) {
            int& k = isRow ? p.second : p.first;
            if (delta < 0 && k == i) continue;
            if (k >= i) k += delta;
            kept.push_back(p);
        }
        fUnloadedSelection.swap(kept);
    }
    int& pos = theList == fAxisContentListY.get() ? fTop : fLeft;
    if (theList != fAxisContentListY.get() && theList != fAxisContentListX.get()) return;
    const int fixed = theList->FixedItems();
    // A position at or past the end (an axis still being filled) stands for no item yet.
    const int countBefore = theList->Count() - delta;
    if (pos >= countBefore) return;
    if (delta > 0 ? (i < pos || (i == pos && pos > fixed)) : i < pos) pos = std::max(fixed, pos + delta);
}

// A scroll position past the end of its axis returns to the first scrolled item.
void TBabGridCell::CheckScrollPosition(TAxisContentList* theList) {
    if (fDestroying || !theList) return;
    if (theList == fAxisContentListX.get() && fLeft >= theList->Count())
        SetLeft(0);
    else if (theList == fAxisContentListY.get() && fTop >= theList->Count())
        SetTop(0);
}

// ---- Scroll position ------------------------------------------------------------------------

void TBabGridCell::SetTop(int v) {
    if (v == fTop) return;
    fTop = std::max(v, FixedRows());
    if (!fDestroying) fTopLeftChangedEvent.TriggerEvent(nullptr);
}

void TBabGridCell::SetLeft(int v) {
    if (v == fLeft) return;
    fLeft = std::max(v, FixedCols());
    if (!fDestroying) fTopLeftChangedEvent.TriggerEvent(nullptr);
}

int TBabGridCell::GetTop_ScrollVal() {
    return Convert_TrueIndexToVisible(AxisContentListY(), fTop);
}

int TBabGridCell::GetLeft_ScrollVal() {
    return Convert_TrueIndexToVisible(AxisContentListX(), fLeft);
}

void TBabGridCell::SetTop_ScrollVal(int v) {
    SetTop(Convert_VisibleIndexToTrue(AxisContentListY(), v));
}

void TBabGridCell::SetLeft_ScrollVal(int v) {
    SetLeft(Convert_VisibleIndexToTrue(AxisContentListX(), v));
}

int TBabGridCell::GetFixedRows() const {
    return fAxisContentListY ? fAxisContentListY->FixedItems() : 0;
}

int TBabGridCell::GetFixedCols() const {
    return fAxisContentListX ? fAxisContentListX->FixedItems() : 0;
}

void TBabGridCell::SetFixedRows(int Value) {
    if (fAxisContentListY) fAxisContentListY->SetFixedItems(Value);
}

void TBabGridCell::SetFixedCols(int Value) {
    if (fAxisContentListX) fAxisContentListX->SetFixedItems(Value);
}

bool TBabGridCell::IsFixedCell(int x, int y) {
    if (x < FixedCols() || y < FixedRows() || x < 0 || y < 0) return true;
    return getGridCell() ? GetIsFixed() : false;
}

// ---- Index conversions ----------------------------------------------------------------------

int TBabGridCell::Convert_TrueIndexToVisible(TAxisContentList* theList, int i) {
    if (!theList || theList->HiddenRowCount() == 0) return i;
    // Hidden items are loaded ones: count those before i.
    int hiddenBelow = 0, seen = 0;
    const int n = theList->LoadedCount();
    for (int j = 0; j < n && seen < theList->HiddenRowCount(); ++j) {
        TAxisContentItem* item = theList->fList[size_t(j)];
        if (!item->Hide()) continue;
        ++seen;
        if (theList->IndexConvert_LoadedToReal(j) < i) ++hiddenBelow;
    }
    return i - hiddenBelow;
}

// The axis index of visible item number v: the inverse of Convert_TrueIndexToVisible, in which
// unloaded items count as visible (their state is unknown until they are loaded). Past the end
// it answers the last item; -1 when the axis has nothing beyond its fixed items.
int TBabGridCell::Convert_VisibleIndexToTrue(TAxisContentList* theList, int v) {
    if (!theList || v < 0) return v;
    const int F = theList->FixedItems(), L = theList->LoadedCount();
    if (theList->Count() <= F) return -1;
    if (theList->HiddenRowCount() == 0) return std::min(v, theList->Count() - 1);
    int counted = -1; // visible number of the latest item walked
    const int loadedFixed = std::min(F, L);
    for (int j = 0; j < loadedFixed; ++j) {
        if (!theList->fList[size_t(j)]->Hide()) ++counted;
        if (counted == v) return j;
    }
    // Each run after the unloaded items in front of it.
    int walked = F - 1; // axis index of the latest item walked
    for (int r = 0; r < theList->LoadedRunCount(); ++r) {
        const int first = theList->RunFirstLoaded(r), last = theList->RunLastLoaded(r);
        const int unloaded = theList->IndexConvert_LoadedToReal(first) - walked - 1;
        if (v - counted <= unloaded) return walked + (v - counted);
        counted += unloaded;
        for (int j = first; j <= last; ++j) {
            if (!theList->fList[size_t(j)]->Hide()) ++counted;
            if (counted == v) return theList->IndexConvert_LoadedToReal(j);
        }
        walked = theList->IndexConvert_LoadedToReal(last);
    }
    return std::min(walked + (v - counted), theList->Count() - 1);
}

// ---- Holding the window and guarding cells --------------------------------------------------

TAxisWindowHold::TAxisWindowHold(TBabCell* theCell) {
    TBabGridCellForViewer* root = theCell ? theCell->GetViewerGridCell() : nullptr;
    if (!root) return;
    fRoot.Watch(root);
    ++root->fWindowHolds;
}

TAxisWindowHold::~TAxisWindowHold() {
    if (TBabCell* root = fRoot.Get()) --static_cast<TBabGridCell*>(root)->fWindowHolds;
}

void TBabCellGuard::Add(TAxisContentItem* theItem) {
    if (!theItem) return;
    ++theItem->fPinCount;
    fItems.emplace_back(theItem);
}

// A cell lives as long as its row and column are loaded, and a cell of a nested grid as long as
// the grid cell that holds it: every row and column on the way up is held.
void TBabCellGuard::Add(TBabCell* theCell) {
    if (!theCell) return;
    fCells.emplace_back(theCell);
    for (TBabCell* c = theCell; c; c = c->getGridCell()) {
        Add(c->AxisContentItemX());
        Add(c->AxisContentItemY());
    }
}

void TBabCellGuard::Release() {
    for (auto& w : fItems)
        if (TAxisContentItem* item = w.Get()) --item->fPinCount;
    fItems.clear();
    fCells.clear();
}

TBabCell* TBabCellGuard::Cell(int k) const {
    return k >= 0 && k < int(fCells.size()) ? fCells[size_t(k)].Get() : nullptr;
}

// ---- Selection of unloaded cells ------------------------------------------------------------

void TBabGridCell::RememberSelection(TAxisContentList* theList, int i) {
    if (!fCellMatris || !fAxisContentListX || !fAxisContentListY) return;
    TAxisContentList* X = fAxisContentListX.get();
    TAxisContentList* Y = fAxisContentListY.get();
    if (theList == Y) {
        const int ly = Y->IndexConvert_RealToLoaded(i);
        for (int lx = 0; lx < X->LoadedCount(); ++lx)
            if (TBabCell* c = fCellMatris->LoadedCell(lx, ly); c && c->fSelected)
                fUnloadedSelection.emplace_back(X->IndexConvert_LoadedToReal(lx), i);
    } else {
        const int lx = X->IndexConvert_RealToLoaded(i);
        for (int ly = 0; ly < Y->LoadedCount(); ++ly)
            if (TBabCell* c = fCellMatris->LoadedCell(lx, ly); c && c->fSelected)
                fUnloadedSelection.emplace_back(i, Y->IndexConvert_LoadedToReal(ly));
    }
}

bool TBabGridCell::TakeRememberedSelection(int x, int y) {
    auto it = std::find(fUnloadedSelection.begin(), fUnloadedSelection.end(), std::make_pair(x, y));
    if (it == fUnloadedSelection.end()) return false;
    fUnloadedSelection.erase(it);
    return true;
}
