// Data lists: the loaded window, list indexes, insertion, deletion, selection and visibility.
#include "model/xoDataEntityPack.h"

#include "model/xoDataEntityPack_Internal.h"

#include <climits>

TxoDataList::TxoDataList() = default;

// Entities are popped from the back and detached (fInWindow and fDataList cleared) before each is
// freed, so none still points at this list while it goes. Any exception is swallowed because a
// destructor must not throw.
TxoDataList::~TxoDataList() {
    // A list destroyed without CleanForFree still owns its entities: they go quietly.
    while (!fItems.empty()) {
        TxoDataEntity* e = fItems.back();
        fItems.pop_back();
        e->fInWindow = false;
        e->fDataList = nullptr;
        try {
            e->FreeWheneverPossible();
        } catch (...) {
        }
    }
    // Every list of lists still holding this list is told to forget it, which nulls each of its
    // slots that pointed here.
    if (fHeld.fFirst) fHeld.fFirst->Forget(this);
    for (TxoDataList2lev* h : fHeld.fMore)
        h->Forget(this);
}

void TxoDataList::AfterCreate(TxoListController* theListController, TxoDataEntityClass theDataEntityClass) {
    fListController = theListController;
    fDataEntityClass = theDataEntityClass;
    // Marks every list index stale from index 0, so the first TrueIndex call that needs one
    // recomputes them all.
    ListIndexesOutOfDate(0);
}

void TxoDataList::CleanForFree() {
    // Freeing an entity can run callbacks that free this list. The watch ends the loop as soon as
    // that happens, before any member is touched again.
    xo::TWatch<TxoDataList> self(this);
    // Each entity leaves from the front as if unloaded, so that the ones still waiting keep
    // their indexes and the count stays as it was until the end.
    while (!fItems.empty()) {
        FreeTakenOut(TakeOut(0, TTakeOut::UnloadFront), true);
        if (!self) return;
    }
    // Once the window is empty only unloaded counts remain. They, the gaps and the remembered
    // selections are dropped, and the stamp tells any running walk that the window changed.
    fUnloadedPreCount = fUnloadedPostCount = 0;
    fGaps.clear();
    fGapCount = 0;
    fUnloadedSelected.clear();
    ResetIndexState();
    ++fWindowStamp;
}

void TxoDataList::FreeDataEntity(TxoDataEntity* theDataEntity) {
    if (theDataEntity) theDataEntity->FreeWheneverPossible();
}

// Sums in 64 bits so the check itself cannot overflow: with Count() at INT_MAX - 1, more = 2 gives
// INT_MAX + 1 and throws.
void TxoDataList::CheckRoomFor(int64_t more) const {
    if (int64_t(Count()) + more > INT_MAX) throw Exception("Too many entities for one data list");
}

// position is a place in the loaded window (fItems), not a list index. Anything outside
// 0..LoadedCount()-1 goes to ListIndexError.
TxoDataEntity* TxoDataList::GetLoaded(int position) const {
    if (position < 0 || position >= LoadedCount()) xo::ListIndexError(position);
    return fItems[size_t(position)];
}

// ---- List indexes ---------------------------------------------------------------------------

int TxoDataList::TrueIndex(const TxoDataEntity* e) {
    // Stored indexes are relative to fIndexBias, so shifting the whole window costs one addition.
    // Only indexes at or after fOutOfDateFromIndex can be stale; below it the stored value is
    // still right and nothing is recomputed.
    int64_t t = e->fListIndex + fIndexBias;
    if (fListIndexesOutOfDate && t >= fOutOfDateFromIndex) {
        EnsureListIndexes();
        t = e->fListIndex + fIndexBias;
    }
    return int(t);
}

// Every loaded index moves by delta through the bias alone. The stale boundary is a list index
// too, so it moves with them.
void TxoDataList::IndexesShifted(int delta) {
    fIndexBias += delta;
    if (fListIndexesOutOfDate) fOutOfDateFromIndex += delta;
}

void TxoDataList::ResetIndexState() {
    fListIndexesOutOfDate = false;
    fIndexBias = 0;
    // Count() as the boundary means no index is stale.
    fOutOfDateFromIndex = Count();
}

void TxoDataList::EnsureListIndexes() {
    if (fListIndexesOutOfDate) UpdateListIndexesFrom(fOutOfDateFromIndex);
    fListIndexesOutOfDate = false;
    fOutOfDateFromIndex = Count();
}

void TxoDataList::ListIndexesOutOfDate(int from) {
    // Keeps the lowest stale index seen since the last update, so several edits before a lookup
    // cost one recompute, starting from the earliest.
    if (!fListIndexesOutOfDate || from < fOutOfDateFromIndex) fOutOfDateFromIndex = from;
    fListIndexesOutOfDate = true;
}

void TxoDataList::UpdateListIndexesFrom(int from) {
    // Rewrites the stored index of every loaded entity from the position of list index from
    // onward. Example: fUnloadedPreCount 2, one gap {at 1, count 4}, three loaded, from 0: p0 is 0
    // and the entities get 2, 7 and 8.
    const int n = LoadedCount();
    const int p0 = FindIndex(std::max(from, 0)).pos;
    if (p0 >= n) return;
    // Recomputing from the first position rewrites every stored index, so the bias can return to
    // zero at no cost.
    if (p0 == 0) fIndexBias = 0;
    // The index of each position from p0 on, stepping over the gaps between runs.
    int64_t index = IndexAtPosition(p0);
    // g starts at the first gap lying beyond p0, because IndexAtPosition has already counted the
    // gaps at or before it.
    size_t g = size_t(std::upper_bound(fGaps.begin(), fGaps.end(), p0,
                                       [](int p, const TGap& gap) { return p < gap.at; }) -
                      fGaps.begin());
    for (int p = p0; p < n; ++p, ++index) {
        if (g < fGaps.size() && fGaps[g].at == p) index += fGaps[g++].count;
        fItems[size_t(p)]->fListIndex = index - fIndexBias;
    }
}

// ---- The runs' layout -----------------------------------------------------------------------

TxoDataList::TPlace TxoDataList::FindIndex(int64_t index) const {
    // Maps a list index to a window position. With loaded true the entity sits at pos; otherwise
    // pos is the position the unloaded index lies in front of. Example: fUnloadedPreCount 2, gap
    // {at 1, count 4}, three loaded: index 2 gives {0, true}, 4 gives {1, false}, 7 gives {1,
    // true}, 0 gives {0, false} and 20 gives {3, false}.
    const int n = LoadedCount();
    if (n == 0 || index < fUnloadedPreCount) return {0, false};
    int64_t rel = index - fUnloadedPreCount; // positions, once the gaps passed are taken off
    for (const TGap& gap : fGaps) {
        if (rel < gap.at) return {int(rel), true};
        if (rel < int64_t(gap.at) + gap.count) return {gap.at, false};
        rel -= gap.count;
    }
    if (rel < n) return {int(rel), true};
    return {n, false};
}

// Inverse of FindIndex for a loaded position: the unloaded entities in front, plus p, plus every
// gap at or before p. With the layout above, position 1 gives 2 + 1 + 4 = 7.
int TxoDataList::IndexAtPosition(int p) const {
    int index = fUnloadedPreCount + p;
    for (const TGap& gap : fGaps) {
        if (gap.at > p) break;
        index += gap.count;
    }
    return index;
}

void TxoDataList::ShiftGaps(size_t from, int delta) {
    for (size_t g = from; g < fGaps.size(); ++g)
        fGaps[g].at += delta;
}

// Updates the unloaded counts and gaps for a run of n entities with list indexes start..start+n-1
// that the caller is placing at window position at; fItems itself is not touched. The part the run
// comes from shrinks by n, and the unloaded entities left between the run and the window become a
// gap.
void TxoDataList::LayoutLoad(int at, int start, int n) {
    const int loaded = LoadedCount();
    auto firstFrom = [this](int p) {
        return size_t(std::lower_bound(fGaps.begin(), fGaps.end(), p,
                                       [](const TGap& gap, int q) { return gap.at < q; }) -
                      fGaps.begin());
    };
    if (loaded == 0) {
        const int count = Count();
        fUnloadedPreCount = start;
        fUnloadedPostCount = count - start - n;
    } else if (at == 0) {
        const int rest = fUnloadedPreCount - (start + n); // left between the run and the window
        fUnloadedPreCount = start;
        ShiftGaps(0, n);
        if (rest > 0) {
            // Example: fUnloadedPreCount 10, loading start 3 with n 2 gives a leading count of 3
            // and a gap {at 2, count 5} between the run and the old first entity.
            fGaps.insert(fGaps.begin(), TGap{n, rest});
            fGapCount += rest;
        }
    } else if (at == loaded) {
        // These are the unloaded entities between the old last entity and the start of the run.
        // The trailing count loses them and the run together, and they become a gap in front of
        // the run's first position.
        const int left = start - (IndexAtPosition(loaded - 1) + 1);
        fUnloadedPostCount -= left + n;
        if (left > 0) {
            fGaps.push_back(TGap{loaded, left});
            fGapCount += left;
        }
    } else {
        const size_t g = firstFrom(at); // the gap the run is loaded into, at position at
        const int gapStart = IndexAtPosition(at - 1) + 1;
        const int whole = fGaps[g].count;
        // The gap is split around the run, with left entities before it and right after it.
        // Example: a gap of 10 at position 3 starting at index 20, loading start 24 with n 2,
        // gives left 4 and right 4, as gaps {3, 4} and {5, 4}.
        const int left = start - gapStart, right = whole - left - n;
        fGaps.erase(fGaps.begin() + long(g));
        fGapCount -= whole;
        ShiftGaps(g, n);
        // Inserting right and then left at the same place g, after the later gaps have shifted by
        // n, keeps the vector sorted by position.
        if (right > 0) fGaps.insert(fGaps.begin() + long(g), TGap{at + n, right});
        if (left > 0) fGaps.insert(fGaps.begin() + long(g), TGap{at, left});
        fGapCount += left + right;
    }
}

// Works like LayoutLoad for one brand-new entity. Because the new entity takes none of the
// unloaded ones, the unloaded entities on its two sides together keep their total in every case.
void TxoDataList::LayoutInsert(int at, int theIndex) {
    const int loaded = LoadedCount();
    if (loaded == 0) {
        // An empty window holds unloaded entities only as counts; those in front of theIndex move
        // to the leading count.
        fUnloadedPostCount -= theIndex - fUnloadedPreCount;
        fUnloadedPreCount = theIndex;
    } else if (at == 0) {
        const int rest = fUnloadedPreCount - theIndex;
        fUnloadedPreCount = theIndex;
        ShiftGaps(0, 1);
        if (rest > 0) {
            fGaps.insert(fGaps.begin(), TGap{1, rest});
            fGapCount += rest;
        }
    } else if (at == loaded) {
        const int left = theIndex - (IndexAtPosition(loaded - 1) + 1);
        fUnloadedPostCount -= left;
        if (left > 0) {
            fGaps.push_back(TGap{loaded, left});
            fGapCount += left;
        }
    } else {
        size_t g = 0;
        while (g < fGaps.size() && fGaps[g].at < at)
            ++g;
        // whole is 0 when no gap lies in front of position at. Since left + right equals whole,
        // fGapCount needs no change here.
        const int whole = g < fGaps.size() && fGaps[g].at == at ? fGaps[g].count : 0;
        const int left = theIndex - (IndexAtPosition(at - 1) + 1);
        const int right = whole - left;
        if (whole > 0) fGaps.erase(fGaps.begin() + long(g));
        ShiftGaps(g, 1);
        if (right > 0) fGaps.insert(fGaps.begin() + long(g), TGap{at + 1, right});
        if (left > 0) fGaps.insert(fGaps.begin() + long(g), TGap{at, left});
    }
}

// Updates the layout for the entity at window position at leaving fItems. With keepSlot
// (unloading) it becomes one more unloaded entity; without it (removal) it leaves the count. The
// gaps on both sides of it, together with that slot, merge into one.
void TxoDataList::LayoutErase(int at, bool keepSlot) {
    const int loaded = LoadedCount();
    const int k = keepSlot ? 1 : 0;
    if (loaded == 1) {
        // Without a window every unloaded entity counts as behind it.
        fUnloadedPostCount += fUnloadedPreCount + k;
        fUnloadedPreCount = 0;
        return;
    }
    size_t g = 0;
    while (g < fGaps.size() && fGaps[g].at < at)
        ++g;
    // The gaps directly in front of the entity (at at) and behind it (at at + 1).
    int before = 0, after = 0;
    if (g < fGaps.size() && fGaps[g].at == at) before = fGaps[g].count;
    const size_t h = before > 0 ? g + 1 : g;
    if (h < fGaps.size() && fGaps[h].at == at + 1) after = fGaps[h].count;
    // Erases the zero, one or two gaps found next to the entity in one call. The later gaps then
    // move one position forward.
    fGaps.erase(fGaps.begin() + long(g), fGaps.begin() + long(h + (after > 0 ? 1 : 0)));
    fGapCount -= before + after;
    ShiftGaps(g, -1);
    // Example: gaps {2, 3} and {3, 4}, unloading position 2 of five: merged is 3 + 4 + 1 = 8, and
    // the follower, now at position 2, gets a gap {2, 8}. At either end of the window the merged
    // entities join the leading or trailing count instead.
    const int merged = before + after + k;
    if (at == 0) {
        fUnloadedPreCount += merged;
    } else if (at == loaded - 1) {
        fUnloadedPostCount += merged;
    } else if (merged > 0) {
        fGaps.insert(fGaps.begin() + long(g), TGap{at, merged});
        fGapCount += merged;
    }
}

// Gives the list index a new entity at this window position receives: right behind the entity
// before it, or at position 0 the first loaded entity's index, which pushes that entity back. An
// empty window gives 0.
int TxoDataList::IndexForPosition(int position) const {
    if (LoadedCount() == 0) return 0;
    if (position == 0) return fUnloadedPreCount;
    return IndexAtPosition(position - 1) + 1;
}

// ---- The window -----------------------------------------------------------------------------

void TxoDataList::PutAt(int position, int index, TxoDataEntity* e) {
    const int n = LoadedCount();
    // The layout is updated before fItems grows, because LayoutInsert reads the old LoadedCount
    // and the old positions.
    LayoutInsert(position, index);
    fItems.insert(size_t(position), e);
    // The first entity resets the index state. One placed in front moves every stored index
    // through the bias, one in the middle marks indexes stale from its own, and one at the end
    // changes no other index.
    if (n == 0) {
        ResetIndexState();
    } else if (position == 0) {
        IndexesShifted(+1);
    } else if (position < n) {
        ListIndexesOutOfDate(index);
    }
    // Stored relative to the bias as it stands after any shift above, so TrueIndex yields index.
    e->fListIndex = index - fIndexBias;
    e->fDataList = this;
    e->fInWindow = true;
    if (e->fSelected) ++fSelectedCount;
    ++fWindowStamp;
    RememberedShift(index, +1);
}

// Entities from theIndex on moved by delta; one that left at theIndex (delta -1) is forgotten.
void TxoDataList::RememberedShift(int theIndex, int delta) {
    if (fUnloadedSelected.empty()) return;
    auto it = std::lower_bound(fUnloadedSelected.begin(), fUnloadedSelected.end(), theIndex);
    // Example: remembered {3, 7, 9} with (7, -1) gives {3, 8}; with (7, +1) it gives {3, 8, 10}.
    if (delta < 0 && it != fUnloadedSelected.end() && *it == theIndex) it = fUnloadedSelected.erase(it);
    for (; it != fUnloadedSelected.end(); ++it)
        *it += delta;
}

// Detaches the entity at this window position and returns it, leaving fDataList set; the callers
// here free it next. how decides whether it becomes an unloaded entity or leaves the list.
TxoDataEntity* TxoDataList::TakeOut(int position, TTakeOut how) {
    const int n = LoadedCount();
    TxoDataEntity* e = fItems[size_t(position)];
    const int index = IndexAtPosition(position);
    e->fListIndex = index; // remembered as a plain index
    // A removal moves the remembered selections behind it forward by one. A selected entity that
    // is only unloaded keeps its selection as a remembered index, inserted in sorted order.
    if (how == TTakeOut::Remove)
        RememberedShift(index, -1);
    else if (e->fSelected)
        fUnloadedSelected.insert(std::lower_bound(fUnloadedSelected.begin(), fUnloadedSelected.end(), index),
                                 index);
    // Unloading keeps every index; a removal moves the ones behind it.
    LayoutErase(position, how != TTakeOut::Remove);
    fItems.erase(size_t(position));
    // Unloading changes no index, so only removals touch the bias or the stale mark. As in PutAt,
    // the last position needs nothing.
    if (how == TTakeOut::Remove) {
        if (position == 0)
            IndexesShifted(-1);
        else if (position < n - 1)
            ListIndexesOutOfDate(index);
    }
    e->fInWindow = false;
    // fSelected itself is kept; only the window's count of selected entities drops.
    if (e->fSelected) --fSelectedCount;
    if (fItems.empty()) ResetIndexState();
    ++fWindowStamp;
    return e;
}

void TxoDataList::FreeTakenOut(TxoDataEntity* e, bool throughFreeDataEntity) {
    // Freeing can run callbacks that free e themselves; the watch tells afterwards whether e still
    // exists.
    xo::TWatch<TxoDataEntity> watch(e);
    try {
        if (throughFreeDataEntity)
            FreeDataEntity(e);
        else
            e->FreeWheneverPossible();
    } catch (...) {
        // A removal callback raised. The entity has left the window already; once its own
        // detaching is done it is freed anyway, and the exception goes on to the caller.
        TxoDataEntity* left = watch.Get();
        if (left && !left->fDataList && !left->fInWindow) TxoExposable::FreeCall(left);
        throw;
    }
}

void TxoDataList::DiscardUnplaced(TxoDataEntity* e) {
    // An entity made for the list that never joined it: freed without removal callbacks.
    e->fDataList = nullptr;
    e->fInWindow = false;
    try {
        // Any exception is swallowed here, so the caller's own error or return value stands.
        e->FreeWheneverPossible();
    } catch (...) {
    }
}

// ---- Creation and insertion -----------------------------------------------------------------

TxoDataEntity* TxoDataList::CreateItem() {
    TxoDataEntity* e = fDataEntityClass.Create();
    // A creation callback may free the new entity. The watch tells whether it is still there, and
    // on a throw it is discarded only if it is.
    xo::TWatch<TxoDataEntity> watch(e);
    try {
        e->AfterCreate(this);
    } catch (...) {
        if (watch) DiscardUnplaced(e);
        throw;
    }
    if (!watch) return nullptr; // a creation callback freed it
    // fDataList is set only after AfterCreate succeeds, so an entity that fails there is never
    // linked to this list.
    e->fDataList = this;
    return e;
}

TxoDataEntity* TxoDataList::InsertItem(int position) {
    return InsertAt(position, -1);
}

// Inserts a new entity at a window position. A theIndex below 0 means the list index follows from
// the position; otherwise the index must fit that position. The checks are repeated after creation
// because callbacks can change the window, the count or free the list.
TxoDataEntity* TxoDataList::InsertAt(int position, int theIndex) {
    if (position < 0 || position > LoadedCount()) xo::ListIndexError(position);
    CheckRoomFor(1);
    xo::TWatch<TxoDataList> self(this);
    TxoDataEntity* e = CreateItem();
    if (!e) return nullptr;
    if (!self) {
        DiscardUnplaced(e);
        return nullptr;
    }
    // Creation callbacks may have changed the window meanwhile.
    auto placeable = [&] {
        // In front of the entity at theIndex or behind the one before it, at that position.
        if (LoadedCount() == 0) return theIndex <= Count();
        // Example: loaded indexes 5 and 6 at positions 0 and 1. theIndex 6 fits position 1;
        // theIndex 4 at position 0 does not, being neither loaded nor behind a loaded entity.
        return FindIndex(theIndex).pos == position &&
               (IsLoaded(theIndex) || (theIndex > 0 && IsLoaded(theIndex - 1)));
    };
    if (theIndex >= 0 && !placeable()) {
        DiscardUnplaced(e);
        xo::ListIndexError(theIndex);
    }
    if (position > LoadedCount() || int64_t(Count()) + 1 > INT_MAX) {
        DiscardUnplaced(e);
        xo::ListIndexError(position);
    }
    // The flag is cleared so that PutAt does not count the entity as selected. It is set again
    // through SetSelected after the insert events, and only if the entity is still in this list.
    const bool selected = e->fSelected;
    e->fSelected = false;
    PutAt(position, theIndex < 0 ? IndexForPosition(position) : theIndex, e);
    xo::TWatch<TxoDataEntity> entity(e);
    if (fListController) xo::Fire(fListController->OnInsertItem(), e);
    // If an insert handler freed the list, no further events fire; the caller gets whatever the
    // watch still holds.
    if (!self) return entity.Get();
    if (fListController) xo::Fire(fListController->OnContentChanged(), this);
    if (selected && entity && entity->fDataList == this) entity->SetSelected(true);
    return entity.Get();
}

// Inserts at list index theIndex. First the neighbour the new entity will sit next to is loaded,
// so that the new entity lands inside the window.
TxoDataEntity* TxoDataList::Insert(int theIndex) {
    if (theIndex < 0 || theIndex > Count()) xo::ListIndexError(theIndex);
    CheckRoomFor(1);
    xo::TWatch<TxoDataList> self(this);
    // The new entity joins the window: load the entity it goes in front of, or the last one.
    if (theIndex < Count())
        EnsureLoadedItem(theIndex);
    else if (theIndex > 0)
        EnsureLoadedItem(theIndex - 1);
    if (!self) return nullptr;
    // In front of the entity at theIndex, or behind the last one.
    if (theIndex < Count() ? !IsLoaded(theIndex) : theIndex > 0 && !IsLoaded(theIndex - 1))
        xo::ListIndexError(theIndex);
    return InsertAt(FindIndex(theIndex).pos, theIndex);
}

// ---- Deletion -------------------------------------------------------------------------------

void TxoDataList::Delete(int theIndex) {
    // An out-of-range index is ignored, not reported.
    if (theIndex < 0 || theIndex >= Count()) return;
    if (IsLoaded(theIndex)) {
        FreeTakenOut(TakeOut(FindIndex(theIndex).pos, TTakeOut::Remove), true);
    } else {
        // An unloaded entity exists only as a count, so deleting it shrinks the part of the layout
        // it lies in.
        const TPlace place = FindIndex(theIndex);
        if (theIndex < fUnloadedPreCount) {
            --fUnloadedPreCount;
            // Every loaded entity moves one index forward, done through the bias.
            IndexesShifted(-1);
        } else if (place.pos < LoadedCount()) {
            // Between two runs: the gap shrinks, and the runs meet when it closes.
            auto gap = std::find_if(fGaps.begin(), fGaps.end(), [&](const TGap& g) { return g.at == place.pos; });
            --fGapCount;
            if (--gap->count == 0) fGaps.erase(gap);
            // Loaded indexes behind the gap drop by one; they are recomputed on the next lookup
            // that needs them.
            ListIndexesOutOfDate(theIndex);
        } else {
            --fUnloadedPostCount;
        }
        ++fWindowStamp;
        RememberedShift(theIndex, -1);
        // Owners that count the unloaded entities (a grid's virtual rows) must hear of it.
        if (fListController) xo::Fire(fListController->OnUnLoadedContentChanged(), this);
    }
}

void TxoDataList::Remove(TxoDataEntity* theDataEntity) {
    // Only an entity in this list's window is removed; an unloaded or foreign one is ignored.
    if (!theDataEntity || theDataEntity->fDataList != this || !theDataEntity->fInWindow) return;
    Delete(TrueIndex(theDataEntity));
}

void TxoDataList::Clear() {
    xo::TWatch<TxoDataList> self(this);
    // Each removal is at the last position, so no other index needs updating along the way.
    while (!fItems.empty()) {
        FreeTakenOut(TakeOut(LoadedCount() - 1, TTakeOut::Remove), true);
        if (!self) return;
    }
    fUnloadedPreCount = fUnloadedPostCount = 0;
    fGaps.clear();
    fGapCount = 0;
    fUnloadedSelected.clear();
    ResetIndexState();
    ++fWindowStamp;
    if (fListController) xo::Fire(fListController->OnUnLoadedContentChanged(), this);
}

// Appends count unloaded entities behind everything else. A negative count is ignored, and a total
// beyond INT_MAX throws before anything changes.
void TxoDataList::AddUnloaded(int count) {
    if (count < 0) return;
    CheckRoomFor(count);
    fUnloadedPostCount += count;
    ++fWindowStamp;
    xo::TWatch<TxoDataList> self(this);
    if (fListController) xo::Fire(fListController->OnContentChanged(), this);
    // The second event is skipped if the first handler freed the list.
    if (!self) return;
    if (fListController) xo::Fire(fListController->OnUnLoadedContentChanged(), this);
}

int TxoDataList::IndexOf(TxoDataEntity* theDataEntity) {
    if (!theDataEntity || theDataEntity->fDataList != this) return -1;
    return theDataEntity->ListIndex();
}

// ---- Selection ------------------------------------------------------------------------------

void TxoDataList::WalkLoaded(bool selectedOnly, const std::function<bool(TxoDataEntity*)>& visit) {
    // Visits window entities in position order for as long as visit returns true, even when
    // visitors load, unload, remove or free. A changed fWindowStamp shows the window moved; if the
    // visited entity is still in the window, the walk goes on right behind its new position.
    xo::TWatch<TxoDataList> self(this);
    xo::TWatch<TxoDataEntity> current;
    size_t p = 0;
    while (p < fItems.size()) {
        // With selectedOnly, the walk ends as soon as no selected entity is left in the window.
        if (selectedOnly && fSelectedCount == 0) return;
        TxoDataEntity* e = fItems[p];
        if (selectedOnly && !e->fSelected) {
            ++p;
            continue;
        }
        const uint64_t stamp = fWindowStamp;
        current.Watch(e);
        const bool more = visit(e);
        if (!self || !more) return;
        if (fWindowStamp == stamp) {
            ++p;
        } else if (TxoDataEntity* c = current.Get(); c && c->fDataList == this && c->fInWindow) {
            p = size_t(PositionOf(c)) + 1;
        }
        // Otherwise the visited entity has gone and its follower now sits near p.
    }
}

void TxoDataList::ClearSelections() {
    // Unloaded selections are only remembered indexes, so dropping them is all they need.
    fUnloadedSelected.clear();
    if (fSelectedCount == 0) return;
    WalkLoaded(true, [](TxoDataEntity* e) {
        e->SetSelected(false);
        return true;
    });
}

void TxoDataList::IteratorOfSelectedDataEntities(const TSelectedDataEntityEvent& theCall) {
    if (!theCall || fSelectedCount == 0) return;
    // A copy, so the walk keeps calling the same function even if a callback replaces or destroys
    // the one referenced.
    const TSelectedDataEntityEvent call = theCall;
    WalkLoaded(true, [this, &call](TxoDataEntity* e) {
        call(this, e);
        return true;
    });
}

TxoDataEntity* TxoDataList::FindDataEntity(const TFindFunc& theFindFunc) {
    if (!theFindFunc) return nullptr;
    const TFindFunc find = theFindFunc;
    TxoDataEntity* found = nullptr;
    WalkLoaded(false, [&](TxoDataEntity* e) {
        xo::TWatch<TxoDataEntity> watch(e);
        // An entity that the find function itself freed is not returned, even though it matched.
        if (find(e) && watch) {
            found = e;
            return false;
        }
        return true;
    });
    return found;
}

void TxoDataList::SelectionChanged(TxoDataList* thexoDataList, TxoDataEntity* theDataEntity) {
    if (fListController) xo::Fire(fListController->OnSelectionChanged(), thexoDataList, theDataEntity);
}

// ---- Visibility -----------------------------------------------------------------------------

int TxoDataList::VisibleCount() const {
    // Counts loaded entities only; unloaded ones are not considered.
    int n = 0;
    fItems.ForEach([&n](TxoDataEntity* e) {
        if (e->GetVisible()) ++n;
    });
    return n;
}

bool TxoDataList::VisibleIndexDataEntity(int theDataEntityIndex) {
    if (!ValidIndexDataEntity(theDataEntityIndex)) return false;
    TxoDataEntity* e = GetItems(theDataEntityIndex);
    return e && e->GetVisible();
}

int TxoDataList::ListIndexToVisibleIndex(int theIndex) {
    if (theIndex < 0) return -1;
    xo::TWatch<TxoDataList> self(this);
    int visible = 0;
    // Counts the visible entities up to theIndex, so the result is the visible index of theIndex,
    // or of the last visible entity before it when it is hidden; none gives -1. Example: with
    // visible entities at 0 and 2, theIndex 3 gives 2 - 1 = 1.
    for (int i = 0; i <= theIndex && i < Count(); ++i) {
        TxoDataEntity* e = GetItems(i);
        if (!self) return -1;
        if (e && e->GetVisible()) ++visible;
    }
    return visible - 1;
}

int TxoDataList::VisibleIndexToListIndex(int theIndex) {
    if (Count() == 0 || theIndex < 0) return -1;
    xo::TWatch<TxoDataList> self(this);
    int running = -1;
    // Example: with visible entities at list indexes 0 and 2, theIndex 1 returns 2, and theIndex 2
    // finds no match and returns -1.
    for (int i = 0; i < Count(); ++i) {
        TxoDataEntity* e = GetItems(i);
        if (!self) return -1;
        if (e && e->GetVisible() && ++running == theIndex) return i;
    }
    return -1;
}
