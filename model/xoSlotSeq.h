// The slots of a list of lists: values live in slots that never move, so that a value's slot can
// be remembered (in a hash index or in the value itself). Appending takes a new slot; deleting
// leaves a dead slot behind, compacted once dead slots outnumber live ones. An index is the
// number of live slots before a slot, which a Fenwick tree over the slots' liveness answers in
// logarithmic time; while no slot is dead, slot and index coincide.
#pragma once

#include "platform/plTypes.h"

#include <climits>
#include <cstdint>
#include <vector>

namespace xo {

template <class T> class TSlotSeq {
public:
    // Invariants: fLiveCount + fDeadCount == fSlots.size() == fDead.size() == fLiveTree.size();
    // no dead slot at the end.
    int Count() const { return fLiveCount; }
    int SlotCount() const { return int(fSlots.size()); }
    bool Dead(int theSlot) const { return fDead[size_t(theSlot)] != 0; }
    T*& operator[](int theSlot) { return fSlots[size_t(theSlot)]; }
    T* operator[](int theSlot) const { return fSlots[size_t(theSlot)]; }
    T* At(int theIndex) const { return fSlots[size_t(SlotOfIndex(theIndex))]; }

    int IndexOfSlot(int theSlot) const {
        if (fDeadCount == 0) return theSlot;
        int sum = 0;
        for (int i = theSlot; i > 0; i -= LowBit(i))
            sum += fLiveTree[size_t(i - 1)];
        return sum;
    }
    int SlotOfIndex(int theIndex) const {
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

    // Raises EListError when no further slot can be counted.
    void CheckRoom() const {
        if (fLiveCount == INT_MAX || fSlots.size() >= size_t(INT_MAX)) throw EListError("Too many lists");
    }
    // A new live slot at the end holding theValue; its number.
    int Append(T* theValue) {
        const int slot = int(fSlots.size());
        fSlots.push_back(theValue);
        fDead.push_back(0);
        // A Fenwick node covers the slots (n - lowbit(n), n]: the new one is live, the others are
        // what the tree says of them already.
        const int n = slot + 1;
        fLiveTree.push_back(1 + IndexOfSlot(n - 1) - IndexOfSlot(n - LowBit(n)));
        ++fLiveCount;
        return slot;
    }
    // Kills a live slot. True when the dead slots should now be compacted (see Compact).
    bool Kill(int theSlot) {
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
        return fDeadCount > 64 && fDeadCount > fLiveCount;
    }
    // Drops the dead slots; moved(value, oldSlot, newSlot) is told of every live slot holding a
    // value, in order. Linear, and paid for by the deletions that made the dead slots.
    template <class F> void Compact(F moved) {
        size_t k = 0;
        for (size_t i = 0; i < fSlots.size(); ++i) {
            if (fDead[i]) continue;
            T* v = fSlots[k] = fSlots[i];
            if (v) moved(v, int(i), int(k));
            ++k;
        }
        fSlots.resize(k);
        fDead.assign(k, 0);
        fDeadCount = 0;
        fLiveTree.resize(k);
        for (size_t i = 1; i <= k; ++i)
            fLiveTree[i - 1] = LowBit(int(i));
    }
    // Empties the sequence, handing back the old slots (dead ones hold none).
    std::vector<T*> Clear() {
        std::vector<T*> old;
        old.swap(fSlots);
        fDead.clear();
        fLiveTree.clear();
        fLiveCount = fDeadCount = 0;
        return old;
    }

private:
    static int LowBit(int i) { return i & -i; }

    std::vector<T*> fSlots;
    std::vector<uint8_t> fDead;
    std::vector<int> fLiveTree;
    int fLiveCount = 0;
    int fDeadCount = 0;
};

} // namespace xo
