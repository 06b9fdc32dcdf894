// Virtual content: loading entities on demand, unloading them through the controller, and
// sorting (which needs every entity loaded).
#include "model/xoDataEntityPack.h"

#include "model/xoDataEntityPack_Internal.h"

#include <memory>

namespace {
// A window that grows through EnsureLoadedItem holds at most this many entities plus one.
constexpr int64_t kMaxWindowGrowth = 500;
} // namespace

TxoDataList::TRun TxoDataList::ChooseRun(int index) const {
    if (fItems.empty()) return {index, index, false};
    if (index < fUnloadedPreCount) return {index, fUnloadedPreCount - 1, true}; // the gap up to the window
    const int next = FindIndex(index).pos; // the run behind the index, if any
    const int behind = IndexAtPosition(next - 1) + 1; // where the gap after the run before starts
    if (next < LoadedCount()) {
        // Between two runs: from the nearer one.
        const int ahead = IndexAtPosition(next) - 1;
        if (ahead - index < index - behind) return {index, ahead, true};
    }
    return {behind, index, false};
}

TxoDataEntity* TxoDataList::EnsureLoadedItem(int index) {
    if (index < 0 || index >= Count()) return nullptr;
    auto at = [this](int i) -> TxoDataEntity* {
        const TPlace place = FindIndex(i);
        return place.loaded ? fItems[size_t(place.pos)] : nullptr;
    };
    if (TxoDataEntity* e = at(index)) return e;
    xo::TWatch<TxoDataList> self(this);
    TRun run = ChooseRun(index);
    if (int64_t(run.stop) - run.start + LoadedCount() > kMaxWindowGrowth) {
        UnloadAll();
        if (!self || index >= Count()) return nullptr;
        if (TxoDataEntity* e = at(index)) return e;
        // With nothing left the window moves to the index (LoadItems re-bases an empty window).
        // With refused entities left, the gap is measured again from the runs that stayed; when
        // it would still grow the window past the bound, the index is loaded on its own.
        run = ChooseRun(index);
        if (int64_t(run.stop) - run.start + LoadedCount() > kMaxWindowGrowth) run = {index, index, false};
    }
    LoadRun(run.start, run.stop, run.inFront);
    if (!self) return nullptr;
    return at(index);
}

void TxoDataList::LoadItems(int start, int stop, bool inFront) {
    if (start > stop) return;
    const bool adjoins = start >= 0 && stop < Count() && !IsLoaded(start) && !IsLoaded(stop) &&
                         FindIndex(start).pos == FindIndex(stop).pos &&
                         (fItems.empty() || (inFront ? IsLoaded(stop + 1) : start > 0 && IsLoaded(start - 1)));
    if (!adjoins) xo::ListIndexError(inFront ? stop : start);
    LoadRun(start, stop, inFront);
}

void TxoDataList::LoadRun(int start, int stop, bool inFront) {
    // One unloaded stretch: nothing loaded from start to stop, which lie before the same
    // loaded position.
    auto unloadedStretch = [&] {
        if (start < 0 || start > stop || stop >= Count()) return false;
        const TPlace a = FindIndex(start), b = FindIndex(stop);
        return !a.loaded && !b.loaded && a.pos == b.pos;
    };
    if (!unloadedStretch()) xo::ListIndexError(start);
    const int n = stop - start + 1;
    xo::TWatch<TxoDataList> self(this);
    std::vector<TxoDataEntity*> made;
    made.reserve(size_t(n));
    auto discardAll = [&made] {
        for (TxoDataEntity* e : made)
            DiscardUnplaced(e);
        made.clear();
    };
    const uint64_t stamp = fWindowStamp;
    try {
        for (int k = 0; k < n; ++k) {
            TxoDataEntity* e = CreateItem();
            if (e) made.push_back(e);
            if (!e || !self) {
                discardAll();
                return;
            }
        }
    } catch (...) {
        discardAll();
        throw;
    }
    // Creation callbacks that changed the list may have moved the window away from the run.
    if (fWindowStamp != stamp && !unloadedStretch()) {
        discardAll();
        return;
    }

    const bool wasEmpty = fItems.empty();
    const int at = FindIndex(start).pos;
    LayoutLoad(at, start, n);
    for (int k = 0; k < n; ++k)
        fItems.insert(size_t(at + k), made[size_t(k)]);
    if (wasEmpty) ResetIndexState();
    for (int k = 0; k < n; ++k) {
        TxoDataEntity* e = made[size_t(k)];
        if (!fUnloadedSelected.empty()) {
            // Selected when it was unloaded: it comes back selected (its selection never changed).
            auto it = std::lower_bound(fUnloadedSelected.begin(), fUnloadedSelected.end(), start + k);
            if (it != fUnloadedSelected.end() && *it == start + k) {
                fUnloadedSelected.erase(it);
                e->fSelected = true;
            }
        }
        e->fListIndex = int64_t(start) + k - fIndexBias;
        e->fDataList = this;
        e->fInWindow = true;
        if (e->fSelected) ++fSelectedCount;
    }
    ++fWindowStamp;

    if (!fListController || !fListController->OnLoadItem()) return;
    // The application fills each entity, nearest to the old window first. Its callbacks may
    // unload or free entities of the run that have not been filled yet: those are skipped.
    std::unique_ptr<xo::TWatch<TxoDataEntity>[]> watch(new xo::TWatch<TxoDataEntity>[size_t(n)]);
    for (int k = 0; k < n; ++k)
        watch[size_t(k)].Watch(made[size_t(k)]);
    for (int i = 0; i < n; ++i) {
        TxoDataEntity* e = watch[size_t(inFront ? n - 1 - i : i)].Get();
        if (!e || e->fDataList != this || !e->fInWindow) continue;
        if (!fListController) return;
        xo::Fire(fListController->OnLoadItem(), e);
        if (!self) return;
    }
}

bool TxoDataList::CanUnload(TxoDataEntity* theDataEntity) {
    bool can = false;
    if (fListController) xo::Fire(fListController->OnUnLoadItem(), theDataEntity, can);
    return can;
}

void TxoDataList::Unload(int index, bool inFront) {
    if (!IsLoaded(index)) return;
    const int position = FindIndex(index).pos;
    // Only the ends of the window are unloaded: every run between stays whole.
    if (position != (inFront ? 0 : LoadedCount() - 1))
        throw EListError("Only the first or the last loaded entity can be unloaded");
    TxoDataEntity* e = TakeOut(position, inFront ? TTakeOut::UnloadFront : TTakeOut::UnloadBack);
    e->fUnloading = true;
    FreeTakenOut(e, false);
}

void TxoDataList::Purge() {
    if (fUnloadSuspended > 0) return;
    xo::TWatch<TxoDataList> self(this);
    for (const bool front : {true, false}) {
        while (!fItems.empty()) {
            TxoDataEntity* e = front ? fItems.front() : fItems.back();
            if (e == fPinned) break;
            const uint64_t stamp = fWindowStamp;
            const bool agreed = CanUnload(e);
            if (!self) return;
            if (fWindowStamp != stamp) continue; // the window changed meanwhile: ask about its new end
            if (!agreed) break;
            Unload(front ? fUnloadedPreCount : IndexAtPosition(LoadedCount() - 1), front);
            if (!self) return;
        }
    }
}

bool TxoDataList::UnloadEntity(TxoDataEntity* theDataEntity) {
    TxoDataEntity* e = theDataEntity;
    if (!e || e->fDataList != this || !e->fInWindow || e == fPinned || fUnloadSuspended > 0) return false;
    xo::TWatch<TxoDataList> self(this);
    xo::TWatch<TxoDataEntity> alive(e);
    if (!CanUnload(e) || !self || !alive || e->fDataList != this || !e->fInWindow || e == fPinned) return false;
    const TPlace place = FindIndex(TrueIndex(e));
    if (!place.loaded || fItems[size_t(place.pos)] != e) return false;
    TxoDataEntity* taken = TakeOut(place.pos, TTakeOut::UnloadBack);
    taken->fUnloading = true;
    FreeTakenOut(taken, false);
    return true;
}

// The selection stays: selected entities that go are remembered (see fUnloadedSelected).
void TxoDataList::UnloadAll() {
    Purge();
}

void TxoDataList::Sort(bool theDescending) {
    if (!fListController || !fListController->OnSortCompare()) return;
    if (fSorting) throw Exception("The list is already being sorted");
    const TOnEntityCompare compare = fListController->OnSortCompare();
    xo::TWatch<TxoDataList> self(this);
    fSorting = true;
    ++fUnloadSuspended;
    struct Done {
        xo::TWatch<TxoDataList>& list;
        ~Done() {
            if (!list) return;
            list->fSorting = false;
            --list->fUnloadSuspended;
        }
    } done{self};

    // Every entity takes part, so everything is loaded (and, while sorting, nothing unloaded).
    if (fUnloadedPreCount > 0) LoadRun(0, fUnloadedPreCount - 1, true);
    while (self && !fGaps.empty()) {
        const TGap gap = fGaps.front();
        const int first = IndexAtPosition(gap.at - 1) + 1;
        const uint64_t stamp = fWindowStamp;
        LoadRun(first, first + gap.count - 1, false);
        if (self && fWindowStamp == stamp) break; // nothing was loaded
    }
    while (self && fUnloadedPostCount > 0) {
        const int next = IndexAtPosition(LoadedCount() - 1) + 1;
        const uint64_t stamp = fWindowStamp;
        LoadRun(next, next, false);
        if (self && fWindowStamp == stamp) break; // nothing was loaded
    }
    if (!self) return;

    std::vector<TxoDataEntity*> sorted;
    sorted.reserve(fItems.size());
    fItems.ForEach([&sorted](TxoDataEntity* e) { sorted.push_back(e); });
    const uint64_t stamp = fWindowStamp;
    xo::MergeSort(sorted, [&](TxoDataEntity* a, TxoDataEntity* b) {
        const int r = compare(a, b);
        if (!self || fWindowStamp != stamp) throw Exception("The list changed while it was being sorted");
        return r < 0;
    });
    if (theDescending) std::reverse(sorted.begin(), sorted.end());
    for (size_t k = 0; k < sorted.size(); ++k)
        fItems[k] = sorted[k];
    ++fWindowStamp;
    ListIndexesOutOfDate(0);
    if (fListController) xo::Fire(fListController->OnContentChanged(), this);
}
