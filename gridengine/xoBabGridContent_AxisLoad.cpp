// Virtual loading of an axis: the demand loader with its window jump, loading through the
// viewer's load callback, and unloading from both ends of the window after a layout pass.
#include "gridengine/xoBabGridContent.h"

#include <algorithm>

namespace {
// Raises a counter for the life of a scope, whatever way the scope is left.
struct TNestingGuard {
    int& fCount;
    explicit TNestingGuard(int& aCount) : fCount(aCount) { ++fCount; }
    ~TNestingGuard() { --fCount; }
    TNestingGuard(const TNestingGuard&) = delete;
    TNestingGuard& operator=(const TNestingGuard&) = delete;
};
} // namespace

void TAxisContentList::RangeToLoad(int i, int& start, int& stop, bool& inFront) const {
    const xo::TWindowRuns::TStretch s = fRuns.StretchOf(i);
    const bool runBehind = fRuns.HasRuns() && s.gap != -1; // a run ends right before the stretch
    const bool runAhead = fRuns.HasRuns() && s.gap != -2;  // a run starts right after it
    const int behind = i - s.first + 1, ahead = s.first + s.count - i;
    if (runAhead && (!runBehind || ahead <= behind)) {
        start = i;
        stop = s.first + s.count - 1;
        inFront = true;
    } else if (runBehind) {
        start = s.first;
        stop = i;
        inFront = false;
    } else {
        // Nothing scrolled is loaded: the stretch grows from its split point (right behind the
        // fixed items unless a window was there), as one window would.
        const int anchor = FixedItems() + fRuns.Pre();
        start = std::min(i, anchor);
        stop = i >= anchor ? i : anchor - 1;
        inFront = i < anchor;
    }
}

TAxisContentItem* TAxisContentList::EnsureLoadedItem(int i) {
    return EnsureLoaded(i, true);
}

// Returns item i (none out of range), loading it and every item between it and the nearer run.
// When that would take the loaded items past MaxLoadWindow and jumps are allowed, everything that
// may go is unloaded first. Whatever stays (held items, items the application keeps) stays in
// its own runs: when i is still far from all of them, i is loaded alone as a new run, so that
// what lies between is never loaded. While jumps are not allowed nothing is unloaded, and a far
// item is loaded alone the same way.
TAxisContentItem* TAxisContentList::EnsureLoaded(int i, bool allowJump) {
    if (i < FixedItems() || i >= Count()) return nullptr; // fixed items are never loaded on demand
    if (const int j = fRuns.PositionOf(i); j >= 0) return fList[size_t(j)];
    int start = 0, stop = 0;
    bool inFront = false;
    RangeToLoad(i, start, stop, inFront);
    if (allowJump && !WindowHeld() && (stop - start) + WindowLoadedCount() > MaxLoadWindow) {
        UnloadAll();
        if (i >= Count()) i = Count() - 1; // items that refused to stay may have left the axis
        if (i < FixedItems()) return nullptr;
        if (const int j = fRuns.PositionOf(i); j >= 0) return fList[size_t(j)];
        RangeToLoad(i, start, stop, inFront);
    }
    if ((stop - start) + WindowLoadedCount() > MaxLoadWindow) {
        start = stop = i;
        inFront = false;
    }
    LoadItems(start, stop, inFront);
    const int j = fRuns.PositionOf(i);
    return j >= 0 ? fList[size_t(j)] : nullptr;
}

// Creates the items start..stop (unloaded, in one stretch), lets the owner create their cells,
// then binds them through OnVirtualLoad: from the highest index down in front of a run (each from
// its neighbour after it), upwards behind one (each from its neighbour before it). An item
// loaded alone has no loaded neighbour: the application binds it by its index.
void TAxisContentList::LoadItems(int start, int stop, bool inFront) {
    TNestingGuard guard(fInLoadItems);
    fUnloadProtectedStart = start;
    fUnloadProtectedStop = stop;
    for (int k = start; k <= stop; ++k) {
        // Loading changes no index: the item was counted as unloaded at its place.
        const int index = inFront ? stop + start - k : k;
        if (index < FixedItems() || index >= Count() || fRuns.IsLoaded(index)) continue;
        auto* item =
            NewItem(fKeepsValues && size_t(index) < fKeptValues.size() ? fKeptValues[size_t(index)] : nullptr);
        const int at = fRuns.Load(index);
        fList.insert(size_t(at), item);
        if (fCorrectBelow >= at) ++fCorrectBelow; // items from at on moved up with their values right
        SetIndexOf(item, index);
        if (fBabGridCell) fBabGridCell->InsertingAxisItem(this, index);
    }
    TBabGridCellForViewer* viewer = Viewer();
    if (viewer && viewer->OnVirtualLoad()) {
        const bool isRow = IsRowAxis();
        fLoadOperationInFront = inFront;
        for (int n = 0; n <= stop - start; ++n) {
            const int idx = inFront ? stop - n : start + n;
            const int j = IndexConvert_RealToLoaded(idx);
            if (j < 0) continue;
            const TOnVirtualLoad& handler = viewer->OnVirtualLoad();
            handler(fBabGridCell, fList[size_t(j)], isRow);
        }
    }
    if (fBabGridCell) fBabGridCell->ChangeInUnloaded(this);
}

bool TAxisContentList::IsProtected(int i) const {
    return fUnloadProtectedStart >= 0 && i >= fUnloadProtectedStart && i <= fUnloadProtectedStop;
}

// Whether the item may be unloaded now: never while on screen, held by a guard or holding a
// selected cell (the selection survives scrolling and jumps), and only when the application's
// OnVirtualUnLoad agrees.
bool TAxisContentList::CanUnload(TAxisContentItem* theItem) {
    const int i = theItem->ListIndex();
    const int j = IndexConvert_RealToLoaded(i);
    if (j < 0 || j >= LoadedCount() || fList[size_t(j)] != theItem) throw Exception("Index fu");
    if (theItem->fIsOnScreen || theItem->fPinCount > 0 || IsNewest(theItem)) return false;
    const bool isRow = IsRowAxis();
    // Scrolling keeps rows with selected cells. A window jump lets them go when they stay in the
    // axis (their selection is remembered and comes back with them); one that would leave the
    // axis for good keeps its row.
    if (fBabGridCell && fBabGridCell->CellMatris()) {
        TCellMatris* m = fBabGridCell->CellMatris();
        if ((isRow ? m->HasRowSelections(i) : m->HasColumnSelections(i)) &&
            !(fUnloadingAll && KeepsAfterUnload(theItem)))
            return false;
    }
    bool canUnload = false;
    TBabGridCellForViewer* viewer = Viewer();
    if (viewer && viewer->OnVirtualUnLoad()) {
        const TOnVirtualUnLoad& handler = viewer->OnVirtualUnLoad();
        handler(fBabGridCell, theItem, isRow, false, canUnload);
    }
    return canUnload;
}

bool TAxisContentList::KeepsAfterUnload(TAxisContentItem* theItem) {
    bool keep = true;
    TBabGridCellForViewer* viewer = Viewer();
    if (viewer && viewer->OnKeepAfterUnloadCheck()) {
        const TOnKeepAfterUnloadCheck& handler = viewer->OnKeepAfterUnloadCheck();
        handler(fBabGridCell, theItem, IsRowAxis(), keep);
    }
    return keep;
}

void TAxisContentList::UnloadIntervall(TAxisContentItem* theItem, int& Start, int& Stop) {
    Start = Stop = theItem->ListIndex();
    TBabGridCellForViewer* viewer = Viewer();
    if (viewer && viewer->OnUnloadIntervall()) {
        const TOnUnloadIntervall& handler = viewer->OnUnloadIntervall();
        handler(fBabGridCell, theItem, IsRowAxis(), Start, Stop);
    }
    if (Stop < Start) throw Exception("Incorrect intervall");
}

bool TAxisContentList::UnloadGroupAt(int p, bool fromFront, int* theGroupFirst, int* theGroupLast,
                                     bool* theHeld) {
    const int F = FixedItems();
    if (theGroupFirst) *theGroupFirst = p;
    if (theGroupLast) *theGroupLast = p;
    if (theHeld) *theHeld = false;
    if (p < F || p >= LoadedCount()) return false;
    const int at = IndexConvert_LoadedToReal(p);
    if (IsProtected(at)) return false;
    int Start = 0, Stop = 0;
    UnloadIntervall(fList[size_t(p)], Start, Stop);
    const int q = IndexConvert_RealToLoaded(at);
    if (q < F) return false; // the callback took it away
    // The group is cut to the item's run: items outside it are unloaded already.
    const int r = fRuns.RunOf(q);
    const int runFirst = IndexConvert_LoadedToReal(fRuns.RunFirst(r));
    const int runLast = IndexConvert_LoadedToReal(fRuns.RunLast(r));
    const int first = fromFront ? at : std::min(at, std::max(Start, runFirst));
    const int last = fromFront ? std::max(at, std::min(Stop, runLast)) : at;
    if (theGroupFirst) *theGroupFirst = IndexConvert_RealToLoaded(first);
    if (theGroupLast) *theGroupLast = IndexConvert_RealToLoaded(last);
    for (int k = first; k <= last; ++k) {
        const int j = IndexConvert_RealToLoaded(k);
        if (j < F || IsProtected(k)) return false;
        TAxisContentItem* item = fList[size_t(j)];
        if (!CanUnload(item)) {
            if (theHeld && !item->fIsOnScreen) {
                TCellMatris* m = fBabGridCell ? fBabGridCell->CellMatris() : nullptr;
                *theHeld = item->fPinCount > 0 ||
                           (m && (IsRowAxis() ? m->HasRowSelections(k) : m->HasColumnSelections(k)));
            }
            return false;
        }
    }
    const int before = LoadedCount();
    if (fromFront) {
        // Each member leaves position j, where the next one then stands.
        const int j = IndexConvert_RealToLoaded(first);
        for (int n = last - first + 1; n > 0 && j >= F && j < LoadedCount(); --n)
            Unload(IndexConvert_LoadedToReal(j));
    } else {
        for (int j = IndexConvert_RealToLoaded(last), n = last - first + 1; n > 0 && j >= F && j < LoadedCount();
             --n, --j)
            Unload(IndexConvert_LoadedToReal(j));
    }
    return LoadedCount() < before;
}

// After a layout pass: each run is trimmed from its front and from its back, whole groups while
// every member may go. A group that a guard or the selection holds is passed over (a gap opens
// behind it), so that a held row far from the screen keeps only itself loaded; an item on screen,
// just loaded or kept by the application ends the trimming of that side of its run. The cost is
// what goes plus one look per held group and per run.
void TAxisContentList::Purge() {
    if (WindowHeld()) return;
    const int F = FixedItems();
    for (int p = F; p < LoadedCount() && !ViewerGone();) {
        int last = p;
        bool held = false;
        const int before = LoadedCount();
        if (UnloadGroupAt(p, true, nullptr, &last, &held) && LoadedCount() < before) continue;
        if (p >= LoadedCount()) break;
        p = held ? std::max(last, p) + 1 : fRuns.RunLast(fRuns.RunOf(p)) + 1;
    }
    for (int p = LoadedCount() - 1; p >= F && !ViewerGone();) {
        int first = p;
        bool held = false;
        const int before = LoadedCount();
        if (UnloadGroupAt(p, false, &first, nullptr, &held) && LoadedCount() < before) {
            p = std::min(first, LoadedCount()) - 1;
            continue;
        }
        if (p >= LoadedCount()) {
            p = LoadedCount() - 1;
            continue;
        }
        p = held ? std::min(first, p) - 1 : fRuns.RunFirst(fRuns.RunOf(p)) - 1;
    }
}

// Destroys the loaded item at axis index i. Kept items stay in the axis as unloaded ones at
// their index (a gap opens when the item was inside a run); the others leave the axis.
void TAxisContentList::Unload(int i) {
    TAxisContentItem* item = getAxisContentItem(i);
    if (!item || i < FixedItems()) return;
    bool keepAfterUnload = true;
    const bool isRow = IsRowAxis();
    // The handlers may change the list, and free the item.
    xo::TWatch<TAxisContentItem> watch(item);
    if (TBabGridCellForViewer* viewer = Viewer()) {
        if (viewer->OnKeepAfterUnloadCheck()) {
            const TOnKeepAfterUnloadCheck& handler = viewer->OnKeepAfterUnloadCheck();
            handler(fBabGridCell, item, isRow, keepAfterUnload);
        }
        if (viewer->OnVirtualUnLoad() && watch) {
            bool canUnload = true;
            const TOnVirtualUnLoad& handler = viewer->OnVirtualUnLoad();
            handler(fBabGridCell, item, isRow, true, canUnload);
        }
    }
    if (!watch) return;
    int j = FindLoaded(item);
    if (j < 0) return;
    ForgetItem(item);
    // The row's cells are freed last (FreeDroppedCells), when list and matrix agree again.
    struct TCells {
        TBabGridCell* g;
        ~TCells() {
            if (g) g->FreeDroppedCells();
        }
    } cells{fBabGridCell};
    {
        fUnloading = true;
        fUnloadKeeps = keepAfterUnload;
        struct Done {
            bool& flag;
            ~Done() { flag = false; }
        } done{fUnloading};
        if (fBabGridCell) fBabGridCell->DroppingAxisItem(this, IndexConvert_LoadedToReal(j));
    }
    if (!watch) return;
    j = FindLoaded(item);
    if (j < FixedItems()) return;
    const int at = IndexConvert_LoadedToReal(j);
    const bool atFront = j == FixedItems();
    if (fKeepsValues && keepAfterUnload && size_t(at) < fKeptValues.size()) fKeptValues[size_t(at)] = item->Value();
    fList.erase(size_t(j));
    fRuns.Erase(j, keepAfterUnload);
    if (keepAfterUnload) {
        // No index changes: the items after it only moved down a position, their values right.
        PositionsShifted(j, -1);
    } else {
        // The item leaves the axis: the items after it move down by one.
        if (atFront) {
            IndexesShifted(-1);
            PositionsShifted(j, -1);
        } else {
            StaleFrom(j);
        }
        ItemsShifted(at, -1);
        if (fBabGridCell) fBabGridCell->CheckScrollPosition(this);
    }
    cells.g = nullptr;
    if (fBabGridCell) fBabGridCell->FreeDroppedCells();
    FreeItem(item);
}

// From the back: what goes is then at the end of the loaded lists, where taking it out moves
// nothing behind it.
void TAxisContentList::UnloadDownTo(int theMax, const TAxisContentItem* theKeep) {
    if (WindowHeld() || LoadedCount() <= theMax) return;
    for (int p = LoadedCount() - 1; p >= FixedItems() && LoadedCount() > theMax; --p) {
        if (ViewerGone()) return; // a handler freed the grid
        if (p >= LoadedCount()) continue; // a callback took more than one
        TAxisContentItem* item = fList[size_t(p)];
        const int i = IndexConvert_LoadedToReal(p);
        if (item == theKeep || IsProtected(i) || !CanUnload(item)) continue;
        Unload(i);
    }
}

int TAxisContentList::UnloadBare(int theFirst, int theLast) {
    if (!fKeepsValues || !IsRowAxis() || WindowHeld() || fInLoadItems > 0) return 0;
    theLast = std::min(theLast, LoadedCount() - 1);
    if (theLast < FixedItems()) return 0;
    theFirst = std::max({theFirst, FixedItems(), fRuns.RunFirst(fRuns.RunOf(theLast))});
    TCellMatris* m = fBabGridCell ? fBabGridCell->CellMatris() : nullptr;
    // Rows past the matrix's extent have no cell; the others are looked at one by one.
    const int extent = m ? m->LoadedRowExtent() : 0;
    // The rows that go: from theLast down to the first that holds something. They lie in one
    // run, so their indexes follow from theLast's.
    const int lastIndex = IndexConvert_LoadedToReal(theLast);
    fGoingItems.clear();
    int first = theLast + 1;
    while (first > theFirst) {
        const int p = first - 1;
        TAxisContentItem* item = fList[size_t(p)];
        if (item->fIsOnScreen || item->fPinCount > 0 || IsNewest(item) || item->fHide || item->fValue2 || item->fUserSizeActive ||
            item->fUserSizeItem || IsProtected(lastIndex - (theLast - p)) || (m && p < extent && !m->LoadedRowEmpty(p)))
            break;
        fGoingItems.push_back(item);
        first = p;
    }
    const int gone = theLast - first + 1;
    if (gone <= 0) return 0;
    // Their values go to the kept ones (unloading changes no index) and their matrix entries
    // from the back (past the matrix's extent they have none); then the items go.
    for (int k = 0; k < gone; ++k) {
        if (const size_t i = size_t(lastIndex - k); i < fKeptValues.size()) fKeptValues[i] = fGoingItems[size_t(k)]->fValue;
        if (const int p = theLast - k; m && p < extent) m->EraseLoadedY(p);
    }
    fList.erase(size_t(first), size_t(gone));
    fRuns.UnloadSpan(first, gone);
    for (TAxisContentItem* item : fGoingItems)
        FreeItem(item);
    fGoingItems.clear();
    PositionsShifted(first, -gone);
    if (fBabGridCell) fBabGridCell->ChangeInUnloaded(this);
    return gone;
}

TAxisContentItem* TAxisContentList::LoadOne(int i) {
    if (i < FixedItems() || i >= Count()) return nullptr;
    if (const int j = fRuns.PositionOf(i); j >= 0) return fList[size_t(j)];
    LoadItems(i, i, false);
    const int j = fRuns.PositionOf(i);
    return j >= 0 ? fList[size_t(j)] : nullptr;
}

bool TAxisContentList::UnloadOne(int i) {
    if (WindowHeld() || i < FixedItems() || i >= Count()) return false;
    const int j = fRuns.PositionOf(i);
    if (j < 0 || !CanUnload(fList[size_t(j)])) return false;
    const int before = LoadedCount();
    Unload(i);
    return LoadedCount() < before;
}

// A window jump: every group that may go, wherever it lies in its run, so that what stays is
// what is held (by guards, the selection it cannot remember, or the application). The selection
// stays: rows and columns with selected cells are remembered or kept.
void TAxisContentList::UnloadAll() {
    if (WindowHeld()) return;
    ClearVisibles();
    fUnloadProtectedStart = -1;
    fUnloadProtectedStop = -1;
    fUnloadingAll = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{fUnloadingAll};
    for (int p = FixedItems(); p < LoadedCount() && !ViewerGone();) {
        int end = p;
        const int before = LoadedCount();
        if (UnloadGroupAt(p, true, nullptr, &end) && LoadedCount() < before) continue;
        p = std::max(end, p) + 1;
    }
    fNewestAfterJump = 0;
    if (fKeepNewest > 0 && !ViewerGone())
        for (int p = FixedItems(); p < LoadedCount(); ++p)
            fNewestAfterJump += IsNewest(fList[size_t(p)]) ? 1 : 0;
}
