// Axis items and the structure of an axis list: index spaces, insertion, removal, moves,
// clearing, the on-screen list and the visible iterator. Virtual loading is in _AxisLoad.cpp.
#include "gridengine/xoBabGridContent.h"

#include <algorithm>
#include <climits>

namespace {
[[noreturn]] void RaiseIndexError(int i) {
    throw EListError("List index out of bounds (" + std::to_string(i) + ")");
}

template <class V, class T> void EraseValue(V& theList, T* theValue) {
    auto it = std::find(theList.begin(), theList.end(), theValue);
    if (it != theList.end()) theList.erase(it);
}
} // namespace

// ---- TAxisContentItem -----------------------------------------------------------------------

TAxisContentItem::TAxisContentItem(TAxisContentList* theAxisContentList, TObject* theValue)
    : fValue(theValue), fAxisContentList(theAxisContentList) {}

int TAxisContentItem::ListIndex() {
    return fAxisContentList ? fAxisContentList->TrueIndex(this) : int(fListIndex);
}

int TAxisContentItem::LoadedListIndex() {
    int i = ListIndex();
    return fAxisContentList ? fAxisContentList->IndexConvert_RealToLoaded(i) : i;
}

int TAxisContentItem::GetUserSize() const {
    return fUserSizeItem ? fUserSizeItem->UserSize() : fUserSize;
}

bool TAxisContentItem::GetUserSizeActive() const {
    return fUserSizeItem ? fUserSizeItem->UserSizeActive() : fUserSizeActive;
}

void TAxisContentItem::SetUserSize(int Value) {
    if (fUserSizeItem) fUserSizeItem->SetUserSize(Value);
    fUserSize = Value;
    TBabGridCell* owner = fAxisContentList ? fAxisContentList->getGridCell() : nullptr;
    if (!owner) return;
    for (TBabGridCell* p = owner; p; p = p->getGridCell())
        if (p->Destroying()) return;
    if (TBabGridCellForViewer* viewer = owner->fViewerGridCell) viewer->UserSizeEvent()->TriggerEvent(this);
}

void TAxisContentItem::SetUserSizeActive(bool Value) {
    if (fUserSizeItem) fUserSizeItem->SetUserSizeActive(Value);
    fUserSizeActive = Value;
}

void TAxisContentItem::SetHide(bool Value) {
    if (Value == fHide) return;
    const int j = fAxisContentList ? fAxisContentList->FindLoaded(this) : -1;
    fHide = Value;
    if (j >= 0) fAxisContentList->fList.Remark(size_t(j), Value ? 1 : -1);
    if (!fAxisContentList) return;
    fAxisContentList->fHiddenCount += Value ? 1 : -1;
    if (TBabGridCell* owner = fAxisContentList->getGridCell()) owner->TriggerAxisChange();
}

// ---- TAxisContentList: structure ------------------------------------------------------------

TAxisContentList::TAxisContentList(TBabGridCell* theBabGridCell) : fBabGridCell(theBabGridCell) {}

TAxisContentList::~TAxisContentList() {
    for (int j = LoadedCount() - 1; j >= 0; --j) {
        if (j >= LoadedCount()) continue;
        Drop(IndexConvert_LoadedToReal(j));
    }
    // Whatever a reentrant caller left behind is freed without further calls.
    fList.ForEach([](TAxisContentItem* item) { delete item; });
    fList.clear();
    fVisibleList.clear();
    fHiddenCount = 0;
    fUnloadedPreCount = 0;
    fUnloadedPostCount = 0;
}

TBabGridCellForViewer* TAxisContentList::Viewer() const {
    return fBabGridCell ? fBabGridCell->fViewerGridCell : nullptr;
}

bool TAxisContentList::IsRowAxis() const {
    return fBabGridCell && fBabGridCell->AxisContentListY() == this;
}

bool TAxisContentList::WindowHeld() const {
    const TBabGridCellForViewer* root = Viewer();
    return root && root->fWindowHolds > 0;
}

void TAxisContentList::SetFixedItems(int Value) {
    Value = std::max(0, Value);
    if (Value == fFixedItems) return;
    // Axis index j of a loaded item is j below the fixed count and j + P after it: with P
    // unloaded items in front of the window, changing the count would move every loaded item.
    // So the window first reaches back to the fixed items (an empty window counts its unloaded
    // items behind it), and forward to the new fixed ones, and then no index changes.
    if (LoadedCount() <= fFixedItems) {
        fUnloadedPostCount += fUnloadedPreCount;
        fUnloadedPreCount = 0;
    }
    if (fUnloadedPreCount > 0) EnsureLoaded(fFixedItems, false);
    if (Value > LoadedCount() && Count() > LoadedCount()) EnsureLoaded(std::min(Value, Count()) - 1, false);
    if (fUnloadedPreCount > 0 && Value > fFixedItems) return; // a load callback refused the change
    fFixedItems = Value;
    ListIndexesOutOfDate(0);
    if (fBabGridCell) {
        if (fBabGridCell->fAxisContentListY.get() == this && fBabGridCell->fTop < Value)
            fBabGridCell->fTop = Value;
        if (fBabGridCell->fAxisContentListX.get() == this && fBabGridCell->fLeft < Value)
            fBabGridCell->fLeft = Value;
    }
}

TAxisContentItem* TAxisContentList::LoadAxisContentItem(int i) {
    if (i < 0 || i >= Count()) return nullptr;
    EnsureLoadedItem(i);
    int j = IndexConvert_RealToLoaded(i);
    return j >= 0 && j < LoadedCount() ? fList[size_t(j)] : nullptr;
}

TAxisContentItem* TAxisContentList::getLoadedAxisContentItem(int j) const {
    if (j < 0 || j >= LoadedCount()) RaiseIndexError(j);
    return fList[size_t(j)];
}

TAxisContentItem* TAxisContentList::getVisibleAxisContentItem(int k) const {
    if (k < 0 || k >= VisibleCount()) RaiseIndexError(k);
    return fVisibleList[k];
}

int TAxisContentList::FindLoaded(const TAxisContentItem* theItem) const {
    const int n = LoadedCount();
    if (n == 0) return -1;
    // Where its index puts it, when that index is right.
    {
        const int64_t t = theItem->fListIndex + fIndexBias;
        const int64_t j = t < fFixedItems ? t : t - fUnloadedPreCount;
        if (j >= 0 && j < n && fList[size_t(j)] == theItem) return int(j);
    }
    // Unloading works at the two ends of the window, so look there next.
    if (fList.back() == theItem) return n - 1;
    const int f = std::min(fFixedItems, n - 1);
    if (fList[size_t(f)] == theItem) return f;
    for (int j = 0; j < n; ++j)
        if (fList[size_t(j)] == theItem) return j;
    return -1;
}

void TAxisContentList::ForgetItem(TAxisContentItem* theItem) {
    if (theItem->fHide) {
        --fHiddenCount;
        if (const int j = FindLoaded(theItem); j >= 0) fList.Remark(size_t(j), -1);
    }
    theItem->fHide = false;
    if (theItem->fIsOnScreen) EraseValue(fVisibleList, theItem);
    theItem->fIsOnScreen = false;
}

// ---- List indices ---------------------------------------------------------------------------

void TAxisContentList::ListIndexesOutOfDate(int i) {
    StaleFrom(i < fFixedItems ? i : std::max(fFixedItems, i - fUnloadedPreCount));
}

void TAxisContentList::EnsureListIndexes() {
    const int n = LoadedCount();
    for (int j = std::min(fCorrectBelow, n); j < n; ++j)
        fList[size_t(j)]->fListIndex = IndexConvert_LoadedToReal(j) - fIndexBias;
    fCorrectBelow = n;
}

int TAxisContentList::TrueIndex(const TAxisContentItem* theItem) {
    const int n = LoadedCount();
    const int64_t t = theItem->fListIndex + fIndexBias;
    const int64_t j = t < fFixedItems ? t : t - fUnloadedPreCount;
    if (j >= 0 && j < n && fList[size_t(j)] == theItem) return int(t);
    // Stale: put right from the first stale position up to the item.
    for (int p = std::min(fCorrectBelow, n); p < n; ++p) {
        TAxisContentItem* item = fList[size_t(p)];
        item->fListIndex = IndexConvert_LoadedToReal(p) - fIndexBias;
        fCorrectBelow = p + 1;
        if (item == theItem) return IndexConvert_LoadedToReal(p);
    }
    // Not in the window (an item on its way out): its last value.
    return int(t);
}

// Every scrolled loaded item moved by delta: only the bias changes. The fixed items never move,
// so their stored values take the opposite change.
void TAxisContentList::IndexesShifted(int delta) {
    fIndexBias += delta;
    const int f = std::min(fFixedItems, LoadedCount());
    for (int j = 0; j < f; ++j)
        fList[size_t(j)]->fListIndex -= delta;
}

void TAxisContentList::SetIndexOf(TAxisContentItem* theItem, int theIndex) {
    theItem->fListIndex = int64_t(theIndex) - fIndexBias;
}

void TAxisContentList::ItemsShifted(int i, int delta) {
    if (fBabGridCell) fBabGridCell->AxisItemsShifted(this, i, delta);
}

// ---- Insertion and removal ------------------------------------------------------------------

TAxisContentItem* TAxisContentList::InsertNew(int i, TObject* theValue) {
    if (fInLoadItems > 0) throw Exception("Not allowed to add items during load");
    if (i < 0 || i > Count()) RaiseIndexError(i);
    if (i == Count() && fUnloadedPostCount > 0)
        EnsureLoadedItem(Count() - 1); // the end of the axis must be inside the window
    else
        EnsureLoadedItem(i);
    if (i > Count()) i = Count();
    if (fNextItemReferenceMailbox) {
        theValue = fNextItemReferenceMailbox;
        fNextItemReferenceMailbox = nullptr;
    }
    auto* item = new TAxisContentItem(this, theValue);
    const int n = LoadedCount();
    const int j = std::clamp(IndexConvert_RealToLoaded(i), 0, n);
    fList.insert(size_t(j), item);
    if (j == n) {
        // At the end: nothing after it moves.
        PositionsShifted(n - 1, +1);
    } else if (j == fFixedItems) {
        IndexesShifted(+1); // in front of the scrolled items: they all move up by one
        PositionsShifted(j, +1);
    } else {
        StaleFrom(j);
    }
    SetIndexOf(item, IndexConvert_LoadedToReal(j));
    ItemsShifted(IndexConvert_LoadedToReal(j), +1);
    if (fBabGridCell) fBabGridCell->InsertingAxisItem(this, item->ListIndex());
    return item;
}

TAxisContentItem* TAxisContentList::AddNew(TObject* theValue) {
    if (Count() > 0) EnsureLoadedItem(Count() - 1);
    if (fUnloadedPostCount > 0) return InsertNew(Count(), theValue); // a load callback grew the axis
    auto* item = new TAxisContentItem(this, theValue);
    fList.push_back(item);
    const int i = IndexConvert_LoadedToReal(LoadedCount() - 1);
    SetIndexOf(item, i);
    PositionsShifted(LoadedCount() - 2, +1);
    ItemsShifted(i, +1);
    if (fBabGridCell) fBabGridCell->InsertingAxisItem(this, i);
    return item;
}

void TAxisContentList::AddUnloaded(int n) {
    if (n <= 0) return;
    if (n > INT_MAX - Count()) throw EListError("Axis count overflow");
    fUnloadedPostCount += n;
    if (fBabGridCell) fBabGridCell->ChangeInUnloaded(this);
}

void TAxisContentList::InsertUnloaded(int i, int n) {
    if (n <= 0) return;
    if (n > INT_MAX - Count()) throw EListError("Axis count overflow");
    const int windowStart = fFixedItems + fUnloadedPreCount;
    const int windowEnd = fUnloadedPreCount + LoadedCount();
    const bool window = LoadedCount() > fFixedItems;
    if (i < fFixedItems || i > Count() || (window && i > windowStart && i < windowEnd)) RaiseIndexError(i);
    if (window && i <= windowStart) {
        fUnloadedPreCount += n;
        IndexesShifted(+n); // the whole window moves up
    } else {
        fUnloadedPostCount += n;
    }
    ItemsShifted(i, +n);
    if (fBabGridCell) fBabGridCell->ChangeInUnloaded(this);
}

void TAxisContentList::Drop(int i) {
    if (i < 0 || i >= Count()) return;
    if (IsLoaded(i)) {
        const int j = IndexConvert_RealToLoaded(i);
        if (j >= LoadedCount()) return;
        TAxisContentItem* item = fList[size_t(j)];
        ForgetItem(item);
        if (fBabGridCell) fBabGridCell->DroppingAxisItem(this, i);
        // The owner's listeners may have changed the list; usually the item is still at j.
        const int k = (j < LoadedCount() && fList[size_t(j)] == item) ? j : FindLoaded(item);
        if (k < 0) return;
        const int at = IndexConvert_LoadedToReal(k);
        fList.erase(size_t(k));
        if (k == LoadedCount()) {
            // The last one: nothing after it moves.
            fCorrectBelow = std::min(fCorrectBelow, k);
        } else if (k == fFixedItems) {
            IndexesShifted(-1);
            PositionsShifted(k, -1);
        } else {
            StaleFrom(k);
        }
        delete item;
        ItemsShifted(at, -1);
    } else {
        if (i < fFixedItems + fUnloadedPreCount) {
            --fUnloadedPreCount;
            IndexesShifted(-1); // the whole window moves down by one
        } else {
            --fUnloadedPostCount;
        }
        ItemsShifted(i, -1);
        if (fBabGridCell) fBabGridCell->ChangeInUnloaded(this);
    }
    if (fBabGridCell) fBabGridCell->CheckScrollPosition(this);
}

void TAxisContentList::Move(int curIndex, int newIndex) {
    if (curIndex < 0 || curIndex >= Count()) RaiseIndexError(curIndex);
    if (newIndex < 0 || newIndex >= Count()) RaiseIndexError(newIndex);
    // Both ends must be loaded at once, so the window only grows here: a restart for the
    // second end would unload the first.
    EnsureLoaded(curIndex, false);
    EnsureLoaded(newIndex, false);
    const int a = IndexConvert_RealToLoaded(curIndex), b = IndexConvert_RealToLoaded(newIndex);
    if (a < 0 || a >= LoadedCount() || b < 0 || b >= LoadedCount()) return;
    TAxisContentItem* item = fList[size_t(a)];
    fList.erase(size_t(a));
    fList.insert(size_t(b), item);
    ListIndexesOutOfDate(std::min(curIndex, newIndex));
    if (fBabGridCell) fBabGridCell->MowingAxisItem(this, curIndex, newIndex);
}

void TAxisContentList::Clear() {
    CommonClear(0);
}

void TAxisContentList::ClearKeepFixedItems() {
    CommonClear(fFixedItems);
}

void TAxisContentList::CommonClear(int theFromLoadedIndex) {
    for (int j = LoadedCount() - 1; j >= std::max(0, theFromLoadedIndex); --j) {
        if (j >= LoadedCount()) continue;
        Drop(IndexConvert_LoadedToReal(j));
    }
    TBabGridCellForViewer* viewer = Viewer();
    const bool isRow = IsRowAxis();
    bool changed = false;
    if (fUnloadedPostCount > 0) {
        int start = fUnloadedPreCount + LoadedCount(), stop = start + fUnloadedPostCount - 1;
        if (viewer && viewer->OnDeleteOfUnloaded())
            viewer->OnDeleteOfUnloaded()(fBabGridCell, isRow, start, stop);
        fUnloadedPostCount = 0;
        changed = true;
    }
    if (fUnloadedPreCount > 0) {
        int start = fFixedItems, stop = fFixedItems + fUnloadedPreCount - 1;
        if (viewer && viewer->OnDeleteOfUnloaded())
            viewer->OnDeleteOfUnloaded()(fBabGridCell, isRow, start, stop);
        fUnloadedPreCount = 0;
        changed = true;
    }
    if (changed) {
        ListIndexesOutOfDate(0);
        if (fBabGridCell) {
            fBabGridCell->ChangeInUnloaded(this);
            fBabGridCell->CheckScrollPosition(this);
        }
    }
}

// ---- On-screen list -------------------------------------------------------------------------

void TAxisContentList::ClearVisibles() {
    for (TAxisContentItem* item : fVisibleList)
        item->fIsOnScreen = false;
    fVisibleList.clear();
    fUnloadProtectedStart = -1;
    fUnloadProtectedStop = -1;
}

void TAxisContentList::AddToVisible(TAxisContentItem* theItem) {
    if (!theItem || theItem->fIsOnScreen) return;
    theItem->fIsOnScreen = true;
    fVisibleList.push_back(theItem);
}

// ---- TVisibleIterator -----------------------------------------------------------------------

TVisibleIterator::TVisibleIterator(int theCountFromZero, int theCountFromMiddle, int theEndCount)
    : fCountFromZero(theCountFromZero), fCountFromMiddle(theCountFromMiddle), fEndCount(theEndCount) {
    Reset();
}

void TVisibleIterator::Reset() {
    fIndex = fCountFromZero > 0 ? 0 : fCountFromMiddle;
}

void TVisibleIterator::Next() {
    ++fIndex;
    if (fIndex >= fCountFromZero && fIndex < fCountFromMiddle) fIndex = fCountFromMiddle;
}
