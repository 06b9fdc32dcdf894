// Lists of data lists and lists of those: non-owning, with selection over all their entities.
#include "model/xoDataEntityPack.h"
#include "model/xoDataTraveser.h"

#include <algorithm>
#include <climits>
#include <unordered_map>

// ---- TxoDataList2lev ------------------------------------------------------------------------

namespace xo {
// Maps a list to the slots it fills in one two-level holder, beyond what the list's own
// first-holder record covers. It is a multimap because one list can fill several slots.
class TSlotIndex {
public:
    std::unordered_multimap<TxoDataList*, int> fMap;
};
class TSlotIndex3 {
public:
    std::unordered_multimap<TxoDataList2lev*, int> fMap;
};
} // namespace xo

namespace {
// Forgets the entry (value, slot) of a slot index.
template <class M, class T> void EraseEntry(M& map, T* value, int slot) {
    // Only the first matching pair is erased; a missing pair changes nothing.
    auto range = map.equal_range(value);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second == slot) {
            map.erase(it);
            return;
        }
}
} // namespace

TxoDataList2lev::TxoDataList2lev() : fSlotsOf(new xo::TSlotIndex) {}

// Clear releases every held list first. Then each three-level holder still pointing at this one
// nulls the slots that did.
TxoDataList2lev::~TxoDataList2lev() {
    Clear();
    if (fHeld.fFirst) fHeld.fFirst->Forget(this);
    for (TxoDataList3lev* h : fHeld.fMore)
        h->Forget(this);
    delete fSlotsOf;
}

void TxoDataList2lev::CleanForFree() {
    Clear();
}

void TxoDataList2lev::AfterCreate() {
    Clear();
}

// Called when a list goes away. Every slot of this holder that points at it becomes null, whether
// it is known through the list's first-slot record or through the index, and its index entries go.
void TxoDataList2lev::Forget(TxoDataList* theDataList) {
    if (theDataList->fHeld.fFirst == this) fSlots[theDataList->fHeld.fFirstSlot] = nullptr;
    if (theDataList->fHeld.fMore.empty()) return;
    auto range = fSlotsOf->fMap.equal_range(theDataList);
    for (auto it = range.first; it != range.second; ++it)
        fSlots[it->second] = nullptr;
    fSlotsOf->fMap.erase(range.first, range.second);
}

bool TxoDataList2lev::Holds(TxoDataList* theDataList) const {
    if (theDataList->fHeld.fFirst == this) return true;
    return !theDataList->fHeld.fMore.empty() && fSlotsOf->fMap.count(theDataList) > 0;
}

void TxoDataList2lev::TakeSlot(TxoDataList* theDataList, int theSlot) {
    // The index entry first: when it cannot be made, the list records nothing either.
    if (theDataList->fHeld.fFirst) fSlotsOf->fMap.emplace(theDataList, theSlot);
    theDataList->fHeld.Hold(this, theSlot);
}

void TxoDataList2lev::ReleaseSlot(TxoDataList* theDataList, int theSlot) {
    // When Unhold returns false, the slot was known through the index, so the matching index entry
    // is erased instead.
    if (!theDataList->fHeld.Unhold(this, theSlot)) EraseEntry(fSlotsOf->fMap, theDataList, theSlot);
}

// A list already held here is not added again. CheckRoom runs before any record is made, and the
// new slot number is the slot count taken before Append.
void TxoDataList2lev::Add(TxoDataList* theDataList) {
    if (!theDataList || Holds(theDataList)) return;
    fSlots.CheckRoom();
    TakeSlot(theDataList, fSlots.SlotCount());
    fSlots.Append(theDataList);
}

void TxoDataList2lev::Remove(TxoDataList* theDataList) {
    const int i = IndexOf(theDataList);
    if (i >= 0) Delete(i);
}

// When Kill returns true, Compact renumbers the remaining slots. The index is rebuilt from each
// move, and a list whose first record is this holder at the old slot has that record renumbered
// instead.
void TxoDataList2lev::KillSlot(int theSlot) {
    if (!fSlots.Kill(theSlot)) return;
    fSlotsOf->fMap.clear();
    fSlots.Compact([this](TxoDataList* l, int from, int to) {
        if (l->fHeld.HeldIn(this, from))
            l->fHeld.fFirstSlot = to;
        else
            fSlotsOf->fMap.emplace(l, to);
    });
}

void TxoDataList2lev::Delete(int theIndex) {
    if (theIndex < 0 || theIndex >= Count()) xo::ListIndexError(theIndex);
    // Indexes and slots differ, so the index is mapped to its slot before the list is released.
    const int slot = fSlots.SlotOfIndex(theIndex);
    if (TxoDataList* l = fSlots[slot]) ReleaseSlot(l, slot);
    KillSlot(slot);
}

// A list can fill several slots; the lowest slot is taken and turned back into an index.
int TxoDataList2lev::IndexOf(TxoDataList* theDataList) const {
    if (!theDataList) return -1;
    int slot = theDataList->fHeld.fFirst == this ? theDataList->fHeld.fFirstSlot : -1;
    if (!theDataList->fHeld.fMore.empty()) {
        auto range = fSlotsOf->fMap.equal_range(theDataList);
        for (auto it = range.first; it != range.second; ++it)
            if (slot < 0 || it->second < slot) slot = it->second;
    }
    return slot < 0 ? -1 : fSlots.IndexOfSlot(slot);
}

void TxoDataList2lev::Clear() {
    fSlotsOf->fMap.clear();
    // The returned vector is indexed by slot, so each list is unheld for exactly the slot it
    // filled.
    const std::vector<TxoDataList*> lists = fSlots.Clear();
    for (size_t i = 0; i < lists.size(); ++i)
        if (lists[i]) lists[i]->fHeld.Unhold(this, int(i));
}

// While index is past the end, fOnMissingIndex is asked to grow the list. Example: with Count 2
// and index 4, a handler that adds one list per call is called three times. The handler is copied
// before each call.
TxoDataList* TxoDataList2lev::GetDataList(int index) {
    if (index < 0) return nullptr;
    xo::TWatch<TxoDataList2lev> self(this);
    while (index >= Count()) {
        if (!fOnMissingIndex) return nullptr;
        bool fixable = false;
        const int before = Count();
        const TOnMissingIndex handler = fOnMissingIndex;
        handler(this, index, fixable);
        // A handler that claims a fix but adds nothing would be asked forever.
        if (!self || !fixable || Count() <= before) return nullptr;
    }
    return At(index);
}

void TxoDataList2lev::SetDataList(int index, TxoDataList* theDataList) {
    if (index < 0 || index >= Count()) xo::ListIndexError(index);
    const int slot = fSlots.SlotOfIndex(index);
    TxoDataList* old = fSlots[slot];
    if (old == theDataList) return;
    // The new slot is taken before the old one is released, so a failing index insert leaves the
    // holder unchanged.
    if (theDataList) TakeSlot(theDataList, slot);
    if (old) ReleaseSlot(old, slot);
    fSlots[slot] = theDataList;
}


// Walks every list index of every held list through GetItems, unloaded ones included. Both the
// holder and each list are watched, since GetItems and SetSelected can run callbacks.
void TxoDataList2lev::ClearSelections() {
    xo::TWatch<TxoDataList2lev> self(this);
    for (int li = 0; self && li < Count(); ++li) {
        xo::TWatch<TxoDataList> list(At(li));
        for (int i = 0; list && i < list->Count(); ++i) {
            TxoDataEntity* e = list->GetItems(i);
            if (!self) return;
            if (e && list) e->SetSelected(false);
        }
    }
}

// Returns the first selected entity in list order, scanning the same way as ClearSelections.
TxoDataEntity* TxoDataList2lev::FindSelected() {
    xo::TWatch<TxoDataList2lev> self(this);
    for (int li = 0; self && li < Count(); ++li) {
        xo::TWatch<TxoDataList> list(At(li));
        for (int i = 0; list && i < list->Count(); ++i) {
            TxoDataEntity* e = list->GetItems(i);
            if (!self) return nullptr;
            if (e && list && e->Selected()) return e;
        }
    }
    return nullptr;
}

void TxoDataList2lev::SelectDataEntity(TxoDataEntity* theElement) {
    if (theElement) theElement->SetSelected(true);
}

void TxoDataList2lev::SelectNext() {
    SelectStep(true);
}

void TxoDataList2lev::SelectPrev() {
    SelectStep(false);
}

// Moves one selection a step along all held lists in order, wrapping at either end. Example: with
// three entities and the second selected, forward selects the third; from the third, forward wraps
// to the first.
void TxoDataList2lev::SelectStep(bool forward) {
    xo::TWatch<TxoDataList2lev> self(this);
    auto trav = TDataListTrav::CreateMulti(this);
    trav.First();
    while (!trav.Eof()) {
        TxoDataEntity* e = trav.DataEntity();
        if (!self) return;
        if (e && e->Selected()) break;
        trav.Next();
    }
    auto onEntity = [&trav] { return !trav.Eof() && !trav.BOF(); };
    if (!onEntity()) {
        // Nothing selected: the first (or last) entity becomes the selection.
        if (forward)
            trav.First();
        else
            trav.Last();
    } else {
        // All selections go, so afterwards only the entity stepped to is selected.
        ClearSelections();
        if (!self) return;
        if (forward) {
            trav.Next();
            if (!onEntity()) trav.First();
        } else {
            trav.Prev();
            if (!onEntity()) trav.Last();
        }
    }
    if (onEntity())
        if (TxoDataEntity* e = trav.DataEntity()) e->SetSelected(true);
}

// ---- TxoDataList3lev ------------------------------------------------------------------------

TxoDataList3lev::TxoDataList3lev() : fSlotsOf(new xo::TSlotIndex3) {}

TxoDataList3lev::~TxoDataList3lev() {
    Clear();
    delete fSlotsOf;
}

void TxoDataList3lev::CleanForFree() {
    Clear();
}

void TxoDataList3lev::AfterCreate() {
    Clear();
}

void TxoDataList3lev::Forget(TxoDataList2lev* theDataListList) {
    if (theDataListList->fHeld.fFirst == this) fSlots[theDataListList->fHeld.fFirstSlot] = nullptr;
    if (theDataListList->fHeld.fMore.empty()) return;
    auto range = fSlotsOf->fMap.equal_range(theDataListList);
    for (auto it = range.first; it != range.second; ++it)
        fSlots[it->second] = nullptr;
    fSlotsOf->fMap.erase(range.first, range.second);
}

void TxoDataList3lev::TakeSlot(TxoDataList2lev* theDataListList, int theSlot) {
    // The index entry first: when it cannot be made, the list of lists records nothing either.
    if (theDataListList->fHeld.fFirst) fSlotsOf->fMap.emplace(theDataListList, theSlot);
    theDataListList->fHeld.Hold(this, theSlot);
}

void TxoDataList3lev::ReleaseSlot(TxoDataList2lev* theDataListList, int theSlot) {
    if (!theDataListList->fHeld.Unhold(this, theSlot)) EraseEntry(fSlotsOf->fMap, theDataListList, theSlot);
}

// Unlike the two-level Add there is no duplicate check, so the same list of lists can fill several
// slots.
void TxoDataList3lev::Add(TxoDataList2lev* thexoDataListList) {
    if (!thexoDataListList) return;
    fSlots.CheckRoom();
    TakeSlot(thexoDataListList, fSlots.SlotCount());
    fSlots.Append(thexoDataListList);
}

void TxoDataList3lev::Remove(TxoDataList2lev* thexoDataListList) {
    const int i = IndexOf(thexoDataListList);
    if (i >= 0) Delete(i);
}

void TxoDataList3lev::Delete(int theIndex) {
    if (theIndex < 0 || theIndex >= Count()) xo::ListIndexError(theIndex);
    const int slot = fSlots.SlotOfIndex(theIndex);
    if (TxoDataList2lev* l = fSlots[slot]) ReleaseSlot(l, slot);
    // Same renumbering as the two-level KillSlot: after compaction the index is rebuilt and
    // first-slot records move with their slots.
    if (fSlots.Kill(slot)) {
        fSlotsOf->fMap.clear();
        fSlots.Compact([this](TxoDataList2lev* l, int from, int to) {
            if (l->fHeld.HeldIn(this, from))
                l->fHeld.fFirstSlot = to;
            else
                fSlotsOf->fMap.emplace(l, to);
        });
    }
}

int TxoDataList3lev::IndexOf(TxoDataList2lev* thexoDataListList) const {
    if (!thexoDataListList) return -1;
    int slot = thexoDataListList->fHeld.fFirst == this ? thexoDataListList->fHeld.fFirstSlot : -1;
    if (!thexoDataListList->fHeld.fMore.empty()) {
        auto range = fSlotsOf->fMap.equal_range(thexoDataListList);
        for (auto it = range.first; it != range.second; ++it)
            if (slot < 0 || it->second < slot) slot = it->second;
    }
    return slot < 0 ? -1 : fSlots.IndexOfSlot(slot);
}

void TxoDataList3lev::Clear() {
    fSlotsOf->fMap.clear();
    const std::vector<TxoDataList2lev*> lists = fSlots.Clear();
    for (size_t i = 0; i < lists.size(); ++i)
        if (lists[i]) lists[i]->fHeld.Unhold(this, int(i));
}

// An out-of-range index gives null; no missing-index handler is asked here.
TxoDataList2lev* TxoDataList3lev::GetDataListList(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return fSlots.At(index);
}

void TxoDataList3lev::SetDataListList(int index, TxoDataList2lev* theDataListList) {
    if (index < 0 || index >= Count()) xo::ListIndexError(index);
    const int slot = fSlots.SlotOfIndex(index);
    TxoDataList2lev* old = fSlots[slot];
    if (old == theDataListList) return;
    // The new list's index entry first (old is another list, so releasing it changes nothing
    // of the new one's records): when it cannot be made, nothing has changed.
    if (theDataListList && theDataListList->fHeld.fFirst) fSlotsOf->fMap.emplace(theDataListList, slot);
    if (old) ReleaseSlot(old, slot);
    fSlots[slot] = theDataListList;
    if (theDataListList) theDataListList->fHeld.Hold(this, slot);
}
