// Axis items and the structure of an axis list: index spaces, insertion, removal, moves,
// clearing, the on-screen list and the visible iterator. Virtual loading is in _AxisLoad.cpp.
#include "gridengine/xoBabGridContent.h"

#include <algorithm>
#include <climits>
#include <new>
#include <stdexcept>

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
    // The objects of unloaded items go at once: kept, each item dropped below would move all
    // those behind it.
    fKeptValues.assign(0, nullptr);
    // The scrolled items first; then nothing unloaded is left to take a fixed item's place.
    for (int j = LoadedCount() - 1; j >= FixedItems(); --j) {
        if (j >= LoadedCount()) continue;
        Drop(IndexConvert_LoadedToReal(j));
    }
    fRuns.Reset(FixedItems(), LoadedCount(), 0, 0);
    for (int j = LoadedCount() - 1; j >= 0; --j) {
        if (j >= LoadedCount()) continue;
        Drop(IndexConvert_LoadedToReal(j));
    }
    // Whatever a reentrant caller left behind is freed without further calls.
    fList.ForEach([](TAxisContentItem* item) { delete item; });
    fList.clear();
    fVisibleList.clear();
    fHiddenCount = 0;
    fRuns.Reset(0, 0, 0, 0);
    for (void* p : fSpareItems)
        ::operator delete(p);
}

namespace {
// Under the sanitizers every item comes from the global allocator, so that they still see each
// use of a freed item.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr size_t kSpareItems = 0;
#else
constexpr size_t kSpareItems = 1024;
#endif
} // namespace

TAxisContentItem* TAxisContentList::NewItem(TObject* theValue) {
    if (fSpareItems.empty()) return new TAxisContentItem(this, theValue);
    void* p = fSpareItems.back();
    fSpareItems.pop_back();
    return new (p) TAxisContentItem(this, theValue);
}

void TAxisContentList::FreeItem(TAxisContentItem* theItem) {
    if (fSpareItems.size() >= kSpareItems) {
        delete theItem;
        return;
    }
    theItem->~TAxisContentItem();
    fSpareItems.push_back(theItem);
}

TBabGridCellForViewer* TAxisContentList::Viewer() const {
    return fBabGridCell ? fBabGridCell->fViewerGridCell : nullptr;
}

bool TAxisContentList::ViewerGone() const {
    const TBabGridCellForViewer* v = Viewer();
    return v && v->ViewerGone();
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
    const int F = FixedItems();
    if (Value == F) return;
    // Axis index j of a loaded item follows from the unloaded items in front of it: changing the
    // count with unloaded items in front of the first run would move every loaded item. So the
    // items that change sides (and, when the count shrinks, the first scrolled one) are loaded
    // first, and then no index changes.
    if (Value < F) {
        if (fRuns.HasRuns() && fRuns.Pre() > 0) EnsureLoaded(F, false);
    } else {
        for (int k = F; k < std::min(Value, Count()); ++k)
            if (!IsLoaded(k)) EnsureLoaded(k, false);
    }
    try {
        fRuns.SetFixed(Value);
    } catch (const std::logic_error&) {
        return; // a load callback refused the change
    }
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
    const int j = IndexConvert_RealToLoaded(i);
    return j >= 0 ? fList[size_t(j)] : nullptr;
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
        const int j = t >= 0 && t <= INT_MAX ? fRuns.PositionOf(int(t)) : -1;
        if (j >= 0 && fList[size_t(j)] == theItem) return j;
    }
    // Unloading works at the two ends of the runs, so look there next.
    if (fList.back() == theItem) return n - 1;
    const int f = std::min(FixedItems(), n - 1);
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

// ---- Value keeping --------------------------------------------------------------------------

void TAxisContentList::SetKeepsValues() {
    if (fKeepsValues) return;
    fKeptValues.assign(size_t(Count()), nullptr);
    fKeepsValues = true;
    fCellsOnDemand = true;
}

TObject* TAxisContentList::ValueAt(int i) const {
    if (i < 0 || i >= Count()) return nullptr;
    if (const int j = fRuns.PositionOf(i); j >= 0) return fList[size_t(j)]->Value();
    return fKeepsValues && size_t(i) < fKeptValues.size() ? fKeptValues[size_t(i)] : nullptr;
}

void TAxisContentList::SetUnloadedValue(int i, TObject* theValue) {
    if (!fKeepsValues || i < 0 || i >= Count() || fRuns.IsLoaded(i)) return;
    if (size_t(i) < fKeptValues.size()) fKeptValues[size_t(i)] = theValue;
}

// ---- List indices ---------------------------------------------------------------------------

int TAxisContentList::PositionFrom(int i) const {
    if (i >= Count()) return LoadedCount();
    if (const int j = fRuns.PositionOf(i); j >= 0) return j;
    if (i < FixedItems()) return std::min(i, LoadedCount());
    return fRuns.StretchOf(i).at;
}

void TAxisContentList::ListIndexesOutOfDate(int i) {
    StaleFrom(PositionFrom(std::max(i, 0)));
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
    const int j = t >= 0 && t <= INT_MAX ? fRuns.PositionOf(int(t)) : -1;
    if (j >= 0 && fList[size_t(j)] == theItem) return int(t);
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
    const int f = std::min(FixedItems(), LoadedCount());
    for (int j = 0; j < f; ++j)
        fList[size_t(j)]->fListIndex -= delta;
}

void TAxisContentList::SetIndexOf(TAxisContentItem* theItem, int theIndex) {
    theItem->fListIndex = int64_t(theIndex) - fIndexBias;
}

void TAxisContentList::ItemsShifted(int i, int delta) {
    if (fKeepsValues) {
        const size_t at = size_t(std::clamp(i, 0, int(fKeptValues.size())));
        if (delta > 0)
            fKeptValues.insert(at, size_t(delta), nullptr);
        else if (delta < 0)
            fKeptValues.erase(at, at + size_t(-int64_t(delta)));
    }
    if (fBabGridCell) fBabGridCell->AxisItemsShifted(this, i, delta);
}

// ---- Insertion and removal ------------------------------------------------------------------

TAxisContentItem* TAxisContentList::InsertNew(int i, TObject* theValue) {
    if (fInLoadItems > 0) throw Exception("Not allowed to add items during load");
    if (i < 0 || i > Count()) RaiseIndexError(i);
    // The new item joins a run: in front of item i, or right behind item i-1 (so the unloaded
    // item at i is not loaded for it). One of them is loaded first when neither is.
    const bool behindRun = i > FixedItems() && IsLoaded(i - 1);
    if (i < Count() && !behindRun)
        EnsureLoadedItem(i);
    else if (i == Count() && Count() > FixedItems() && !behindRun)
        EnsureLoadedItem(Count() - 1);
    if (i > Count()) i = Count();
    int j = fRuns.Insert(i);
    if (j < 0) {
        // A load callback moved the runs away: load again, without a jump this time.
        EnsureLoaded(i < Count() ? i : Count() - 1, false);
        j = fRuns.Insert(i);
        if (j < 0) throw EListError("Axis index " + std::to_string(i) + " could not be loaded");
    }
    if (fNextItemReferenceMailbox) {
        theValue = fNextItemReferenceMailbox;
        fNextItemReferenceMailbox = nullptr;
    }
    auto* item = NewItem(theValue);
    Added(item);
    fList.insert(size_t(j), item);
    if (j == LoadedCount() - 1) {
        // At the end: no loaded item after it moves.
        if (fCorrectBelow == j) ++fCorrectBelow;
    } else if (j == FixedItems()) {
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
    if (!fRuns.LastLoaded()) {
        if (Count() > 0) EnsureLoadedItem(Count() - 1);
        if (Count() > 0 && !IsLoaded(Count() - 1)) return InsertNew(Count(), theValue); // a callback grew the axis
    }
    const int j = fRuns.Append();
    if (j < 0) throw EListError("Axis end could not be loaded");
    auto* item = NewItem(theValue);
    Added(item);
    fList.insert(size_t(j), item);
    const int i = IndexConvert_LoadedToReal(j);
    SetIndexOf(item, i);
    if (fCorrectBelow == j) ++fCorrectBelow;
    // At the end nothing moves: no scroll position or remembered selection lies behind it.
    if (fKeepsValues) fKeptValues.push_back(nullptr);
    if (fBabGridCell) fBabGridCell->InsertingAxisItem(this, i, j);
    return item;
}

void TAxisContentList::AddUnloaded(int n) {
    if (n <= 0) return;
    if (n > INT_MAX - Count()) throw EListError("Axis count overflow");
    if (fKeepsValues) fKeptValues.resize(fKeptValues.size() + size_t(n), nullptr);
    fRuns.AddPost(n);
    if (fBabGridCell) fBabGridCell->ChangeInUnloaded(this);
}

void TAxisContentList::InsertUnloaded(int i, int n) {
    if (n <= 0) return;
    if (n > INT_MAX - Count()) throw EListError("Axis count overflow");
    if (i < FixedItems() || i > Count()) RaiseIndexError(i);
    // In front of the first run every loaded scrolled item moves up: only the bias changes.
    const int at = PositionFrom(i);
    const bool front = fRuns.HasRuns() && at == FixedItems();
    if (!fRuns.InsertUnloaded(i, n)) RaiseIndexError(i);
    if (front)
        IndexesShifted(+n);
    else
        StaleFrom(at);
    ItemsShifted(i, +n);
    if (fBabGridCell) fBabGridCell->ChangeInUnloaded(this);
}

// A fixed item goes only while the item at index F is loaded to take its place (or none is left
// unloaded): true when that holds, after loading it when needed.
bool TAxisContentList::FixedItemMayGo() {
    auto holds = [this] { return fRuns.HasRuns() ? fRuns.Pre() == 0 : Count() == LoadedCount(); };
    if (!holds()) EnsureLoaded(FixedItems(), false);
    return holds();
}

void TAxisContentList::Drop(int i) {
    if (i < 0 || i >= Count()) return;
    if (IsLoaded(i)) {
        if (i < FixedItems() && !FixedItemMayGo()) throw EListError("Fixed item " + std::to_string(i) + " cannot go");
        const int j = IndexConvert_RealToLoaded(i);
        if (j < 0) return;
        TAxisContentItem* item = fList[size_t(j)];
        ForgetItem(item);
        // The owner's listeners may change the list, and free the item; the row's cells are
        // freed last (FreeDroppedCells), when list and matrix agree again.
        xo::TWatch<TAxisContentItem> watch(item);
        struct TCells {
            TBabGridCell* g;
            ~TCells() {
                if (g) g->FreeDroppedCells();
            }
        } cells{fBabGridCell};
        if (fBabGridCell) fBabGridCell->DroppingAxisItem(this, i);
        if (!watch) return;
        int k = (j < LoadedCount() && fList[size_t(j)] == item) ? j : FindLoaded(item);
        if (k < 0) return;
        if (k < FixedItems() && !FixedItemMayGo()) throw EListError("Fixed item " + std::to_string(i) + " cannot go");
        if (!watch) return;
        k = FindLoaded(item);
        if (k < 0) return;
        const int at = IndexConvert_LoadedToReal(k);
        fList.erase(size_t(k));
        fRuns.Erase(k, false);
        if (k == LoadedCount()) {
            // The last one: nothing after it moves.
            fCorrectBelow = std::min(fCorrectBelow, k);
        } else if (k == FixedItems()) {
            IndexesShifted(-1);
            PositionsShifted(k, -1);
        } else {
            StaleFrom(k);
        }
        ItemsShifted(at, -1);
        if (fBabGridCell) fBabGridCell->CheckScrollPosition(this);
        cells.g = nullptr;
        if (fBabGridCell) fBabGridCell->FreeDroppedCells();
        FreeItem(item);
        return;
    } else {
        const int at = PositionFrom(i);
        const bool front = fRuns.HasRuns() && at == FixedItems();
        fRuns.EraseUnloaded(i);
        if (front)
            IndexesShifted(-1); // every loaded scrolled item moves down by one
        else
            StaleFrom(at);
        ItemsShifted(i, -1);
        if (fBabGridCell) fBabGridCell->ChangeInUnloaded(this);
    }
    if (fBabGridCell) fBabGridCell->CheckScrollPosition(this);
}

void TAxisContentList::Move(int curIndex, int newIndex) {
    if (curIndex < 0 || curIndex >= Count()) RaiseIndexError(curIndex);
    if (newIndex < 0 || newIndex >= Count()) RaiseIndexError(newIndex);
    // Both ends must be loaded at once, so nothing is unloaded here.
    EnsureLoaded(curIndex, false);
    EnsureLoaded(newIndex, false);
    // A fixed item that changes places with a scrolled one: nothing unloaded may lie between.
    if (std::min(curIndex, newIndex) < FixedItems() && std::max(curIndex, newIndex) >= FixedItems() &&
        fRuns.HasRuns() && fRuns.Pre() > 0)
        EnsureLoaded(FixedItems(), false);
    int a = IndexConvert_RealToLoaded(curIndex), b = IndexConvert_RealToLoaded(newIndex);
    if (a < 0 || b < 0) return;
    TAxisContentItem* item = fList[size_t(a)];
    // Within one run (or the fixed items and a run right behind them) positions and indexes
    // move alike; across a gap the item leaves its run and joins the one at its new index.
    const int lo = std::min(a, b), hi = std::max(a, b);
    bool straight = !(lo < FixedItems() && hi >= FixedItems() && fRuns.Pre() > 0);
    for (const xo::TWindowRuns::TGap& g : fRuns.Gaps())
        if (g.at > lo && g.at <= hi) straight = false;
    if (straight) {
        fList.erase(size_t(a));
        fList.insert(size_t(b), item);
    } else {
        fList.erase(size_t(a));
        fRuns.Erase(a, false);
        b = fRuns.Insert(newIndex);
        if (b < 0) { // cannot happen with both ends loaded; put it back
            b = fRuns.Insert(curIndex);
            fList.insert(size_t(b), item);
            StaleFrom(std::min(a, b));
            return;
        }
        fList.insert(size_t(b), item);
        // Unloaded items lay between the ends: they move by one, and what follows them (the
        // remembered selection, the scroll position) with them.
        StaleFrom(std::min(a, b));
        ItemsShifted(curIndex, -1);
        ItemsShifted(newIndex, +1);
    }
    StaleFrom(std::min(a, b));
    if (fBabGridCell) fBabGridCell->MowingAxisItem(this, curIndex, newIndex, a, b);
}

void TAxisContentList::Permute(int theFirst, const std::vector<int>& theOldIndexes) {
    const int count = Count();
    if (theFirst < FixedItems() || theFirst > count) RaiseIndexError(theFirst);
    const int n = count - theFirst;
    if (int(theOldIndexes.size()) != n) throw EListError("Not a permutation of the items");
    std::vector<int> newIndexOf(size_t(n), -1);
    for (int k = 0; k < n; ++k) {
        const int old = theOldIndexes[size_t(k)];
        if (old < theFirst || old >= count || newIndexOf[size_t(old - theFirst)] >= 0)
            throw EListError("Not a permutation of the items");
        newIndexOf[size_t(old - theFirst)] = theFirst + k;
    }
    const int pFrom = PositionFrom(theFirst);
    const int loaded = LoadedCount();
    if (!fKeepsValues && loaded - pFrom != n) throw EListError("Unloaded items cannot be reordered");
    if (n == 0) return;
    // The kept values of the unloaded items.
    if (fKeepsValues) {
        std::vector<TObject*> values(static_cast<size_t>(n));
        for (int k = 0; k < n; ++k)
            values[size_t(k)] = fKeptValues[size_t(theOldIndexes[size_t(k)])];
        std::copy(values.begin(), values.end(), fKeptValues.begin() + theFirst);
    }
    // The loaded items from theFirst on, by their new indexes; they keep their order of loaded
    // positions from pFrom on, so their cells follow by a permutation of those positions.
    struct TMoved {
        int newIndex;
        int oldPosition;
        TAxisContentItem* item;
    };
    std::vector<TMoved> moved;
    moved.reserve(size_t(loaded - pFrom));
    for (int p = pFrom; p < loaded; ++p)
        moved.push_back({newIndexOf[size_t(IndexConvert_LoadedToReal(p) - theFirst)], p, fList[size_t(p)]});
    std::sort(moved.begin(), moved.end(), [](const TMoved& a, const TMoved& b) { return a.newIndex < b.newIndex; });
    std::vector<int> oldPositions(moved.size());
    for (size_t r = 0; r < moved.size(); ++r)
        oldPositions[r] = moved[r].oldPosition;
    fList.erase(size_t(pFrom), size_t(loaded - pFrom));
    for (const TMoved& m : moved)
        fList.insert(fList.size(), m.item);
    // The runs again: the loaded indexes in front of theFirst as they were, then the new ones.
    std::vector<int> indexes;
    indexes.reserve(size_t(loaded));
    for (int p = FixedItems(); p < pFrom; ++p)
        indexes.push_back(IndexConvert_LoadedToReal(p));
    for (const TMoved& m : moved)
        indexes.push_back(m.newIndex);
    const int F = FixedItems();
    fRuns.Reset(F, std::min(F, count), 0, std::max(count - F, 0));
    for (int i : indexes)
        fRuns.Load(i);
    fUnloadProtectedStart = -1;
    fUnloadProtectedStop = -1;
    StaleFrom(F);
    if (fBabGridCell) fBabGridCell->PermutedAxisItems(this, pFrom, oldPositions, theFirst, newIndexOf);
}

void TAxisContentList::Clear() {
    CommonClear(0);
}

void TAxisContentList::ClearKeepFixedItems() {
    CommonClear(FixedItems());
}

void TAxisContentList::CommonClear(int theFromLoadedIndex) {
    const int from = std::max(0, theFromLoadedIndex);
    fNewestAfterJump = 0;
    // The scrolled items first, last to first.
    for (int j = LoadedCount() - 1; j >= std::max(from, FixedItems()); --j) {
        if (j >= LoadedCount()) continue;
        Drop(IndexConvert_LoadedToReal(j));
    }
    // Then the unloaded stretches, last to first, so that the indexes told stay right.
    struct TSpan {
        int start, stop;
    };
    std::vector<TSpan> spans;
    if (fRuns.Pre() > 0) spans.push_back({FixedItems(), FixedItems() + fRuns.Pre() - 1});
    for (const xo::TWindowRuns::TGap& g : fRuns.Gaps()) {
        const int end = IndexConvert_LoadedToReal(g.at);
        spans.push_back({end - g.count, end - 1});
    }
    if (fRuns.Post() > 0) {
        const int start = IndexConvert_LoadedToReal(LoadedCount());
        spans.push_back({start, start + fRuns.Post() - 1});
    }
    if (!spans.empty()) {
        TBabGridCellForViewer* viewer = Viewer();
        const bool isRow = IsRowAxis();
        for (auto it = spans.rbegin(); it != spans.rend(); ++it) {
            int start = it->start, stop = it->stop;
            if (viewer && viewer->OnDeleteOfUnloaded())
                viewer->OnDeleteOfUnloaded()(fBabGridCell, isRow, start, stop);
        }
        fRuns.Reset(FixedItems(), LoadedCount(), 0, 0);
        if (fKeepsValues) fKeptValues.assign(size_t(Count()), nullptr);
        // The selection remembered for unloaded items went with them.
        if (fBabGridCell) fBabGridCell->ForgetUnloadedSelection(this);
        ListIndexesOutOfDate(0);
        if (fBabGridCell) {
            fBabGridCell->ChangeInUnloaded(this);
            fBabGridCell->CheckScrollPosition(this);
        }
    }
    // The fixed items last: nothing unloaded is left to take their places.
    for (int j = LoadedCount() - 1; j >= from; --j) {
        if (j >= LoadedCount()) continue;
        Drop(IndexConvert_LoadedToReal(j));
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
