// A growable array of pointers whose storage grows in place.
//
// An axis that keeps the objects of its unloaded rows holds one pointer per row, and a grid
// filled row by row grows that array a million times. std::vector moves to new memory at every
// doubling: it copies each element and touches every page of the new block. Here the block is
// grown with realloc, which for large blocks remaps the pages it has instead of copying them,
// so each page is touched once.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

namespace xo {

template <class T>
class TPointerArray {
    static_assert(std::is_pointer_v<T>, "TPointerArray holds pointers");

public:
    TPointerArray() = default;
    TPointerArray(const TPointerArray&) = delete;
    TPointerArray& operator=(const TPointerArray&) = delete;
    ~TPointerArray() { std::free(fData); }

    size_t size() const { return fSize; }
    bool empty() const { return fSize == 0; }
    size_t capacity() const { return fCapacity; }
    T& operator[](size_t i) { return fData[i]; }
    const T& operator[](size_t i) const { return fData[i]; }
    T* begin() { return fData; }
    T* end() { return fData + fSize; }
    const T* begin() const { return fData; }
    const T* end() const { return fData + fSize; }

    void push_back(T aValue) {
        if (fSize == fCapacity) Reserve(fSize + 1);
        fData[fSize++] = aValue;
    }
    // Grows with aValue or drops the tail.
    void resize(size_t aSize, T aValue) {
        if (aSize > fSize) {
            Reserve(aSize);
            Fill(fSize, aSize - fSize, aValue);
        }
        fSize = aSize;
    }
    // aCount copies of aValue; the memory of a much longer array goes.
    void assign(size_t aCount, T aValue) {
        if (aCount < fCapacity / 4) {
            std::free(fData);
            fData = nullptr;
            fCapacity = 0;
        }
        fSize = 0;
        resize(aCount, aValue);
    }
    // aCount copies of aValue in front of index aAt (at most size()).
    void insert(size_t aAt, size_t aCount, T aValue) {
        if (aAt > fSize) aAt = fSize;
        if (aCount == 0) return;
        if (aCount > kMax - fSize) throw std::bad_alloc();
        Reserve(fSize + aCount);
        std::memmove(fData + aAt + aCount, fData + aAt, (fSize - aAt) * sizeof(T));
        Fill(aAt, aCount, aValue);
        fSize += aCount;
    }
    // Removes the indexes aFirst..aLast-1 (clamped to the array).
    void erase(size_t aFirst, size_t aLast) {
        if (aLast > fSize) aLast = fSize;
        if (aFirst >= aLast) return;
        std::memmove(fData + aFirst, fData + aLast, (fSize - aLast) * sizeof(T));
        fSize -= aLast - aFirst;
    }

private:
    static constexpr size_t kMax = size_t(-1) / sizeof(T) / 2;

    void Reserve(size_t aNeed) {
        if (aNeed <= fCapacity) return;
        if (aNeed > kMax) throw std::bad_alloc();
        size_t capacity = fCapacity < 16 ? 16 : fCapacity;
        while (capacity < aNeed) capacity = capacity > kMax / 2 ? kMax : capacity * 2;
        void* grown = std::realloc(static_cast<void*>(fData), capacity * sizeof(T));
        if (!grown) throw std::bad_alloc();
        fData = static_cast<T*>(grown);
        fCapacity = capacity;
    }
    void Fill(size_t aAt, size_t aCount, T aValue) {
        for (size_t i = 0; i < aCount; ++i) fData[aAt + i] = aValue;
    }

    T* fData = nullptr;
    size_t fSize = 0;
    size_t fCapacity = 0;
};

} // namespace xo
