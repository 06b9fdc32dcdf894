// Lists of data lists and lists of those: non-owning, with selection over all their entities.
#include "model/xoDataEntityPack.h"
#include "model/xoDataTraveser.h"

#include <algorithm>
#include <climits>
#include <unordered_map>

namespace {
template <class V, class T> void EraseOne(V& v, T* item) {
    auto it = std::find(v.begin(), v.end(), item);
    if (it != v.end()) v.erase(it);
}
} // namespace

bool TxoDataList::Hold(TxoDataList2lev* h, int theSlot) {
    if (!fHolder) {
        fHolder = h;
        fHolderSlot = theSlot;
        return true;
    }
    fMoreHolders.push_back(h);
    return false;
}

bool TxoDataList::Unhold(TxoDataList2lev* h, int theSlot) {
    if (HeldIn(h, theSlot)) {
        fHolder = nullptr;
        fHolderSlot = -1;
        return true;
    }
    EraseOne(fMoreHolders, h);
    return false;
}

// ---- TxoDataList2lev ------------------------------------------------------------------------

namespace xo {
class TSlotIndex {
public:
    std::unordered_multimap<TxoDataList*, int> fMap;
};
} // namespace xo

namespace {
int LowBit(int i) {
    return i & -i;
}
} // namespace

TxoDataList2lev::TxoDataList2lev() : fSlotsOf(new xo::TSlotIndex) {}

TxoDataList2lev::~TxoDataList2lev() {
    Clear();
    for (TxoDataList3lev* h : fHolders)
        h->Forget(this);
    delete fSlotsOf;
}

void TxoDataList2lev::CleanForFree() {
    Clear();
}

void TxoDataList2lev::AfterCreate() {
    Clear();
}

void TxoDataList2lev::Unhold(TxoDataList3lev* h) {
    EraseOne(fHolders, h);
}

int TxoDataList2lev::IndexOfSlot(int theSlot) const {
    if (fDeadCount == 0) return theSlot;
    int sum = 0;
    for (int i = theSlot; i > 0; i -= LowBit(i))
        sum += fLiveTree[size_t(i - 1)];
    return sum;
}

int TxoDataList2lev::SlotOfIndex(int theIndex) const {
    if (fDeadCount == 0) return theIndex;
    // Descends the Fenwick tree to the slot of the (theIndex + 1)-th live slot.
    const int n = int(fLiveTree.size());
    int step = 1;
    while (step * 2 <= n)
        step *= 2;
    int pos = 0, rest = theIndex + 1;
    for (; step > 0; step /= 2)
        if (pos + step <= n && fLiveTree[size_t(pos + step - 1)] < rest) {
            pos += step;
            rest -= fLiveTree[size_t(pos - 1)];
        }
    return pos;
}

void TxoDataList2lev::Forget(TxoDataList* theDataList) {
    if (theDataList->fHolder == this) fSlots[size_t(theDataList->fHolderSlot)] = nullptr;
    if (theDataList->fMoreHolders.empty()) return;
    auto range = fSlotsOf->fMap.equal_range(theDataList);
    for (auto it = range.first; it != range.second; ++it)
        fSlots[size_t(it->second)] = nullptr;
    fSlotsOf->fMap.erase(range.first, range.second);
}

bool TxoDataList2lev::Holds(TxoDataList* theDataList) const {
    if (theDataList->fHolder == this) return true;
    return !theDataList->fMoreHolders.empty() && fSlotsOf->fMap.count(theDataList) > 0;
}

void TxoDataList2lev::TakeSlot(TxoDataList* theDataList, int theSlot) {
    // The index entry first: when it cannot be made, the list records nothing either.
    if (theDataList->fHolder) fSlotsOf->fMap.emplace(theDataList, theSlot);
    theDataList->Hold(this, theSlot);
}

void TxoDataList2lev::ReleaseSlot(TxoDataList* theDataList, int theSlot) {
    if (theDataList->Unhold(this, theSlot)) return;
    auto range = fSlotsOf->fMap.equal_range(theDataList);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second == theSlot) {
            fSlotsOf->fMap.erase(it);
            break;
        }
}

void TxoDataList2lev::Add(TxoDataList* theDataList) {
    if (!theDataList || Holds(theDataList)) return;
    if (fLiveCount == INT_MAX || fSlots.size() >= size_t(INT_MAX)) throw EListError("Too many lists");
    const int slot = int(fSlots.size());
    TakeSlot(theDataList, slot);
    fSlots.push_back(theDataList);
    fDead.push_back(0);
    // A Fenwick node covers the slots (n - lowbit(n), n]: the new one is live, the others are
    // what the tree says of them already.
    const int n = slot + 1;
    fLiveTree.push_back(1 + IndexOfSlot(n - 1) - IndexOfSlot(n - LowBit(n)));
    ++fLiveCount;
}
void TxoDataList2lev::Remove(TxoDataList* theDataList) {
    const int i = IndexOf(theDataList);
    if (i >= 0) Delete(i);
}

void TxoDataList2lev::KillSlot(int theSlot) {
    fDead[size_t(theSlot)] = 1;
    fSlots[size_t(theSlot)] = nullptr;
    for (int i = theSlot + 1; i <= int(fLiveTree.size()); i += LowBit(i))
        --fLiveTree[size_t(i - 1)];
    --fLiveCount;
    ++fDeadCount;
    // Dead slots at the end go at once: the tree's other nodes never cover a later slot.
    while (!fDead.empty() && fDead.back()) {
        fSlots.pop_back();
        fDead.pop_back();
        fLiveTree.pop_back();
        --fDeadCount;
    }
    if (fDeadCount > 64 && fDeadCount > fLiveCount) Compact();
}

// Drops the dead slots; linear, and paid for by the deletions that made them.
void TxoDataList2lev::Compact() {
    size_t k = 0;
    fSlotsOf->fMap.clear();
    for (size_t i = 0; i < fSlots.size(); ++i) {
        if (fDead[i]) continue;
        TxoDataList* l = fSlots[k] = fSlots[i];
        if (l && l->HeldIn(this, int(i)))
            l->fHolderSlot = int(k);
        else if (l)
            fSlotsOf->fMap.emplace(l, int(k));
        ++k;
    }
    fSlots.resize(k);
    fDead.assign(k, 0);
    fDeadCount = 0;
    fLiveTree.resize(k);
    for (size_t i = 1; i <= k; ++i)
        fLiveTree[i - 1] = int(LowBit(int(i)));
}

void TxoDataList2lev::Delete(int theIndex) {
    if (theIndex < 0 || theIndex >= Count()) xo::ListIndexError(theIndex);
    const int slot = SlotOfIndex(theIndex);
    TxoDataList* l = fSlots[size_t(slot)];
    if (l) ReleaseSlot(l, slot);
    KillSlot(slot);
}

int TxoDataList2lev::IndexOf(TxoDataList* theDataList) const {
    if (!theDataList) return -1;
    int slot = theDataList->fHolder == this ? theDataList->fHolderSlot : -1;
    if (!theDataList->fMoreHolders.empty()) {
        auto range = fSlotsOf->fMap.equal_range(theDataList);
        for (auto it = range.first; it != range.second; ++it)
            if (slot < 0 || it->second < slot) slot = it->second;
    }
    return slot < 0 ? -1 : IndexOfSlot(slot);
}

void TxoDataList2lev::Clear() {
    std::vector<TxoDataList*> lists;
    lists.swap(fSlots);
    fDead.clear();
    fLiveTree.clear();
    fSlotsOf->fMap.clear();
    fLiveCount = fDeadCount = 0;
    for (size_t i = 0; i < lists.size(); ++i)
        if (lists[i]) lists[i]->Unhold(this, int(i));
}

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
    const int slot = SlotOfIndex(index);
    TxoDataList*& entry = fSlots[size_t(slot)];
    if (entry == theDataList) return;
    TxoDataList* old = entry;
    if (theDataList) TakeSlot(theDataList, slot);
    if (old) ReleaseSlot(old, slot);
    entry = theDataList;
}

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

TxoDataList3lev::TxoDataList3lev() = default;

TxoDataList3lev::~TxoDataList3lev() {
    Clear();
}

void TxoDataList3lev::CleanForFree() {
    Clear();
}

void TxoDataList3lev::AfterCreate() {
    Clear();
}

void TxoDataList3lev::Forget(TxoDataList2lev* theDataListList) {
    std::replace(fList.begin(), fList.end(), theDataListList, static_cast<TxoDataList2lev*>(nullptr));
}

void TxoDataList3lev::Add(TxoDataList2lev* thexoDataListList) {
    if (!thexoDataListList) return;
    fList.push_back(thexoDataListList);
    thexoDataListList->Hold(this);
}

void TxoDataList3lev::Remove(TxoDataList2lev* thexoDataListList) {
    const int i = IndexOf(thexoDataListList);
    if (i >= 0) Delete(i);
}

void TxoDataList3lev::Delete(int theIndex) {
    if (theIndex < 0 || theIndex >= Count()) xo::ListIndexError(theIndex);
    TxoDataList2lev* l = fList[size_t(theIndex)];
    fList.erase(fList.begin() + theIndex);
    if (l) l->Unhold(this);
}

int TxoDataList3lev::IndexOf(TxoDataList2lev* thexoDataListList) const {
    if (!thexoDataListList) return -1;
    auto it = std::find(fList.begin(), fList.end(), thexoDataListList);
    return it == fList.end() ? -1 : int(it - fList.begin());
}

void TxoDataList3lev::Clear() {
    std::vector<TxoDataList2lev*> lists;
    lists.swap(fList);
    for (TxoDataList2lev* l : lists)
        if (l) l->Unhold(this);
}

TxoDataList2lev* TxoDataList3lev::GetDataListList(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return fList[size_t(index)];
}

void TxoDataList3lev::SetDataListList(int index, TxoDataList2lev* theDataListList) {
    if (index < 0 || index >= Count()) xo::ListIndexError(index);
    TxoDataList2lev*& slot = fList[size_t(index)];
    if (slot == theDataListList) return;
    if (slot) slot->Unhold(this);
    slot = theDataListList;
    if (theDataListList) theDataListList->Hold(this);
}
