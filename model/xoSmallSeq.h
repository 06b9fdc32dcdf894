// Storage for the many small data lists. TSmallSeq: the storage of a data list's loaded window. Most lists hold a few entities (the children of
// one parent), so a short window lives in one plain array (a single value in the object itself,
// without any allocation); a long one moves to block storage, where inserting or erasing in the
// middle costs one block, and comes back to an array once it has shrunk well below that size.
#pragma once

#include "gridengine/xoBlockSeq.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

namespace xo {

template <class T> class TSmallSeq {
    static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= sizeof(void*),
                  "small values (pointers) only");

public:
    // Above kSmallMax values the window is kept in blocks; back in an array at kBackToSmall.
    static constexpr uint32_t kSmallMax = 256;
    static constexpr uint32_t kBackToSmall = 64;

    TSmallSeq() = default;
    TSmallSeq(const TSmallSeq&) = delete;
    TSmallSeq& operator=(const TSmallSeq&) = delete;
    ~TSmallSeq() { Release(); }

    size_t size() const { return fSize; }
    bool empty() const { return fSize == 0; }
    // Whether the values are in block storage at the moment.
    bool InBlocks() const { return fCap == kBig; }

    T& operator[](size_t i) { return InBlocks() ? (*fBig)[i] : Data()[i]; }
    const T& operator[](size_t i) const { return InBlocks() ? (*fBig)[i] : Data()[i]; }
    T& front() { return (*this)[0]; }
    T& back() { return (*this)[fSize - 1]; }
    const T& front() const { return (*this)[0]; }
    const T& back() const { return (*this)[fSize - 1]; }

    void insert(size_t i, const T& value) {
        if (InBlocks()) {
            fBig->insert(i, value);
            ++fSize;
            return;
        }
        if (fSize == fCap) Grow();
        if (InBlocks()) {
            fBig->insert(i, value);
            ++fSize;
            return;
        }
        T* d = Data();
        std::memmove(static_cast<void*>(d + i + 1), d + i, (fSize - i) * sizeof(T));
        d[i] = value;
        ++fSize;
    }
    void push_back(const T& value) { insert(fSize, value); }

    void erase(size_t i) {
        if (InBlocks()) {
            fBig->erase(i);
            --fSize;
            if (fSize <= kBackToSmall) ToArray();
            return;
        }
        T* d = Data();
        std::memmove(static_cast<void*>(d + i), d + i + 1, (fSize - i - 1) * sizeof(T));
        --fSize;
        if (fSize == 0)
            Release();
        else if (fCap > 5 && fSize <= fCap / 4)
            Reallocate(fCap / 2);
    }
    void pop_back() { erase(fSize - 1); }
    void clear() { Release(); }

    // Visits every value in order; the visitor must not change the sequence.
    template <class F> void ForEach(F f) const {
        if (InBlocks()) {
            fBig->ForEach(f);
            return;
        }
        const T* d = Data();
        for (uint32_t i = 0; i < fSize; ++i)
            f(d[i]);
    }

private:
    static constexpr uint32_t kBig = UINT32_MAX;

    T* Data() { return fCap <= 1 ? &fOne : fArray; }
    const T* Data() const { return fCap <= 1 ? &fOne : fArray; }

    void Grow() {
        if (fCap == 0) {
            fCap = 1; // the first value lives in the object
            return;
        }
        if (fSize >= kSmallMax) {
            auto* big = new TBlockSeq<T>();
            ForEach([big](const T& v) { big->push_back(v); });
            FreeArray();
            fBig = big;
            fCap = kBig;
            return;
        }
        // 1, 5, 11, 23, ...: a parent's usual handful of children fits the first array, and an odd
        // count of pointers fills the allocator's 16-byte granules (5 cost what 4 would).
        Reallocate(fCap == 1 ? 5 : (fCap * 2 + 1 > kSmallMax ? kSmallMax : fCap * 2 + 1));
    }
    // Moves the values into an array of cap values (cap at least fSize, at least 2).
    void Reallocate(uint32_t cap) {
        T* a = new T[cap];
        if (fSize) std::memcpy(static_cast<void*>(a), Data(), fSize * sizeof(T));
        FreeArray();
        fArray = a;
        fCap = cap;
    }
    void ToArray() {
        TBlockSeq<T>* big = fBig;
        if (fSize == 0) {
            delete big;
            fCap = 0;
            fArray = nullptr;
            return;
        }
        const uint32_t cap = fSize * 2;
        T* a = new T[cap];
        uint32_t k = 0;
        big->ForEach([a, &k](const T& v) { a[k++] = v; });
        delete big;
        fArray = a;
        fCap = cap;
    }
    void FreeArray() {
        if (fCap > 1 && fCap != kBig) delete[] fArray;
    }
    void Release() {
        if (InBlocks())
            delete fBig;
        else
            FreeArray();
        fArray = nullptr;
        fSize = fCap = 0;
    }

    // fCap: 0 nothing, 1 the value in fOne, 2..kSmallMax an array, kBig blocks.
    union {
        T fOne;
        T* fArray = nullptr;
        TBlockSeq<T>* fBig;
    };
    uint32_t fSize = 0;
    uint32_t fCap = 0;
};

// A vector that is empty for most of its owners (a list's remembered selection, its further
// holders): one pointer until the first value comes. Iterators are plain pointers.
template <class T> class TLazyVector {
public:
    TLazyVector() = default;
    TLazyVector(const TLazyVector&) = delete;
    TLazyVector& operator=(const TLazyVector&) = delete;

    bool empty() const { return !fVec || fVec->empty(); }
    size_t size() const { return fVec ? fVec->size() : 0; }
    void clear() { fVec.reset(); }
    T* begin() { return fVec ? fVec->data() : nullptr; }
    T* end() { return fVec ? fVec->data() + fVec->size() : nullptr; }
    const T* begin() const { return fVec ? fVec->data() : nullptr; }
    const T* end() const { return fVec ? fVec->data() + fVec->size() : nullptr; }
    T& operator[](size_t i) { return (*fVec)[i]; }
    const T& operator[](size_t i) const { return (*fVec)[i]; }

    void push_back(const T& value) { Vec().push_back(value); }
    T* insert(const T* pos, const T& value) {
        const size_t at = pos ? size_t(pos - begin()) : 0;
        std::vector<T>& v = Vec();
        v.insert(v.begin() + long(at), value);
        return v.data() + at;
    }
    T* erase(const T* pos) {
        const size_t at = size_t(pos - begin());
        fVec->erase(fVec->begin() + long(at));
        if (fVec->empty()) {
            fVec.reset();
            return nullptr;
        }
        return fVec->data() + at;
    }

private:
    std::vector<T>& Vec() {
        if (!fVec) fVec = std::make_unique<std::vector<T>>();
        return *fVec;
    }
    std::unique_ptr<std::vector<T>> fVec;
};

// Where an object is held by lists of lists, one entry per slot: most objects are held once, so
// the first holding is kept here (its holder then needs no index entry for it) and the others
// in fMore, each with an entry in its holder's index.
template <class H> struct THoldings {
    H* fFirst = nullptr;
    int fFirstSlot = -1;
    TLazyVector<H*> fMore;

    bool HeldIn(const H* h, int theSlot) const { return fFirst == h && fFirstSlot == theSlot; }
    // Records that h holds the object in slot theSlot. True when that went into fFirst;
    // otherwise the holder keeps the slot in its own index.
    bool Hold(H* h, int theSlot) {
        if (!fFirst) {
            fFirst = h;
            fFirstSlot = theSlot;
            return true;
        }
        fMore.push_back(h);
        return false;
    }
    // Forgets that h holds the object in slot theSlot; true when that was fFirst.
    bool Unhold(H* h, int theSlot) {
        if (HeldIn(h, theSlot)) {
            fFirst = nullptr;
            fFirstSlot = -1;
            return true;
        }
        for (H** it = fMore.begin(); it != fMore.end(); ++it)
            if (*it == h) {
                fMore.erase(it);
                break;
            }
        return false;
    }
};

} // namespace xo
