// An open-addressed multimap from object pointers to small values (rows, links): one array of
// (key, value) pairs, no allocation per entry, several values per key allowed. The chart keeps
// such indexes over every row and every linked item of plans with a hundred thousand rows, where
// a node-based hash map costs an allocation and a cache miss per entry.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace xo {

template <class V> class TPtrMultiIndex {
public:
    // Adds the pair; a null key is ignored.
    void Add(const void* key, V value) {
        if (!key) return;
        if ((fUsed + 1) * 2 > fSlots.size()) Grow();
        const size_t mask = fSlots.size() - 1;
        size_t i = Home(key);
        while (fSlots[i].key) i = (i + 1) & mask;
        fSlots[i] = TSlot{key, value};
        ++fUsed;
    }

    // Drops one such pair; false when there is none.
    bool Remove(const void* key, const V& value) {
        if (!key || fSlots.empty()) return false;
        const size_t mask = fSlots.size() - 1;
        size_t i = Home(key);
        while (fSlots[i].key && !(fSlots[i].key == key && fSlots[i].value == value)) i = (i + 1) & mask;
        if (!fSlots[i].key) return false;
        // Backward shift: later members of the probe run move into the hole while their home
        // allows, so that look-ups never meet tombstones.
        for (size_t j = (i + 1) & mask; fSlots[j].key; j = (j + 1) & mask) {
            const size_t home = Home(fSlots[j].key);
            const bool movable = i <= j ? (home <= i || home > j) : (home <= i && home > j);
            if (movable) {
                fSlots[i] = fSlots[j];
                i = j;
            }
        }
        fSlots[i] = TSlot{nullptr, V{}};
        --fUsed;
        return true;
    }

    // Calls f(value) for every value of key, in no particular order. f must not change the index.
    template <class F> void ForEach(const void* key, F&& f) const {
        if (!key || fSlots.empty()) return;
        const size_t mask = fSlots.size() - 1;
        for (size_t i = Home(key); fSlots[i].key; i = (i + 1) & mask)
            if (fSlots[i].key == key) f(fSlots[i].value);
    }

    bool Contains(const void* key) const {
        bool found = false;
        ForEach(key, [&](const V&) { found = true; });
        return found;
    }
    size_t Size() const { return fUsed; }
    bool Empty() const { return fUsed == 0; }
    void Clear() {
        std::vector<TSlot>().swap(fSlots);
        fUsed = 0;
        fShift = 64;
    }

private:
    struct TSlot {
        const void* key;
        V value;
    };
    // Fibonacci hashing: the top bits of the product spread aligned pointers evenly. Only
    // called with at least one slot (fShift below 64).
    size_t Home(const void* key) const {
        return size_t((uint64_t(reinterpret_cast<uintptr_t>(key)) * 0x9E3779B97F4A7C15ull) >> fShift);
    }
    void Grow() {
        std::vector<TSlot> old;
        old.swap(fSlots);
        const size_t n = old.empty() ? 16 : old.size() * 2;
        fSlots.assign(n, TSlot{nullptr, V{}});
        fShift = 64 - std::countr_zero(n);
        const size_t mask = n - 1;
        for (const TSlot& s : old) {
            if (!s.key) continue;
            size_t i = Home(s.key);
            while (fSlots[i].key) i = (i + 1) & mask;
            fSlots[i] = s;
        }
    }

    std::vector<TSlot> fSlots; // a power of two in size once used; a null key is a free slot
    size_t fUsed = 0;
    int fShift = 64;
};

} // namespace xo
