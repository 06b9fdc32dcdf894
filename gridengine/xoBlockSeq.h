// A sequence of small trivially copyable values (pointers) in blocks of bounded size, for the
// long windows of an axis and the columns of the cell matrix: inserting or erasing anywhere
// moves at most one block plus a counter per block, where a deque moves half the sequence.
// Indexing finds the block by binary search over the blocks' starts (with the block of the
// previous access tried first, so that walks cost little). Inserting or erasing in the first or
// the last block costs no counter at all, so a window that grows and shrinks at its ends (a
// queue) works in constant time.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace xo {

// Counts no value as marked.
struct TNoMarks {
    template <class T> static bool Marked(const T&) { return false; }
};

// Marks: Marks::Marked(value) is counted per block, so that runs of marked values (hidden rows)
// are passed over a block at a time. A value's mark must change only through Remark.
template <class T, class Marks = TNoMarks> class TBlockSeq {
public:
    // Invariants: every block holds 1..2*kBlock values (none when the sequence is empty);
    // fStarts[b] - fShift is the number of values in the blocks before b (so fStarts[0] ==
    // fShift: a change in the first block moves every later start by moving fShift alone);
    // fSize is their total.
    static constexpr size_t kBlock = 512;

    TBlockSeq() = default;
    // n copies of value.
    TBlockSeq(size_t n, const T& value) {
        for (size_t done = 0; done < n; done += kBlock) {
            fStarts.push_back(int64_t(done));
            fBlocks.emplace_back(std::min(kBlock, n - done), value);
            fMarked.push_back(Marks::Marked(value) ? fBlocks.back().size() : 0);
        }
        fSize = n;
    }

    size_t size() const { return fSize; }
    bool empty() const { return fSize == 0; }

    T& operator[](size_t i) {
        const size_t b = BlockOf(i);
        return fBlocks[b][i - Start(b)];
    }
    const T& operator[](size_t i) const {
        const size_t b = BlockOf(i);
        return fBlocks[b][i - Start(b)];
    }
    T& front() { return fBlocks.front().front(); }
    T& back() { return fBlocks.back().back(); }
    const T& front() const { return fBlocks.front().front(); }
    const T& back() const { return fBlocks.back().back(); }

    void insert(size_t i, const T& value) {
        if (fBlocks.empty()) {
            fBlocks.emplace_back(1, value);
            fShift = 0;
            fStarts.assign(1, 0);
            fMarked.assign(1, Marks::Marked(value) ? 1 : 0);
            fSize = 1;
            return;
        }
        // At the end of a block rather than at the start of the next, so that appending works in
        // the last block.
        size_t b = i == fSize ? fBlocks.size() - 1 : BlockOf(i);
        if (i != fSize && b > 0 && i == Start(b) && fBlocks[b - 1].size() < fBlocks[b].size()) --b;
        std::vector<T>& block = fBlocks[b];
        block.insert(block.begin() + long(i - Start(b)), value);
        if (Marks::Marked(value)) ++fMarked[b];
        ++fSize;
        ShiftStartsAfter(b, +1);
        if (block.size() > 2 * kBlock) Split(b);
    }
    void push_back(const T& value) { insert(fSize, value); }
    void push_front(const T& value) { insert(0, value); }

    void erase(size_t i) { erase(i, 1); }
    // Erases the n values from i on, a block at a time from the back.
    void erase(size_t i, size_t n) {
        while (n > 0) {
            const size_t b = BlockOf(i + n - 1);
            const size_t start = Start(b);
            const size_t from = std::max(i, start) - start;
            const size_t k = i + n - (start + from);
            std::vector<T>& block = fBlocks[b];
            for (size_t j = from; j < from + k; ++j)
                if (Marks::Marked(block[j])) --fMarked[b];
            block.erase(block.begin() + long(from), block.begin() + long(from + k));
            fSize -= k;
            ShiftStartsAfter(b, -int(k));
            if (block.empty()) {
                fBlocks.erase(fBlocks.begin() + long(b));
                fStarts.erase(fStarts.begin() + long(b));
                fMarked.erase(fMarked.begin() + long(b));
                fLast = 0;
            } else {
                MergeSmall(b);
            }
            n -= k;
        }
    }
    void pop_back() { erase(fSize - 1); }
    void pop_front() { erase(0); }
    void clear() {
        fBlocks.clear();
        fStarts.clear();
        fMarked.clear();
        fSize = 0;
        fShift = 0;
        fLast = 0;
    }
    // Moves the value at from to position to (as erase then insert).
    void move(size_t from, size_t to) {
        const T value = (*this)[from];
        erase(from);
        insert(to, value);
    }

    // The value at i changed its mark by delta (+1 marked now, -1 no longer).
    void Remark(size_t i, int delta) { fMarked[BlockOf(i)] += size_t(delta); }
    // The first position at or after i whose value is not marked; size() when there is none.
    size_t NextUnmarked(size_t i) const {
        if (i >= fSize) return fSize;
        size_t b = BlockOf(i);
        for (size_t k = i - Start(b); b < fBlocks.size(); ++b, k = 0) {
            if (fMarked[b] == fBlocks[b].size()) continue; // a whole block of marked values
            for (; k < fBlocks[b].size(); ++k)
                if (!Marks::Marked(fBlocks[b][k])) return Start(b) + k;
        }
        return fSize;
    }

    // Visits every value in order; the visitor must not change the sequence.
    template <class F> void ForEach(F f) const {
        for (const std::vector<T>& block : fBlocks)
            for (const T& v : block)
                f(v);
    }

private:
    size_t Start(size_t b) const { return size_t(fStarts[b] - fShift); }
    // The blocks after b gained (or lost) delta values in front of them.
    void ShiftStartsAfter(size_t b, int delta) {
        if (b == 0) {
            // Every later start moves: fShift takes the opposite change, and the first start
            // with it.
            fShift -= delta;
            fStarts[0] -= delta;
            return;
        }
        for (size_t k = b + 1; k < fStarts.size(); ++k)
            fStarts[k] += delta;
    }
    size_t BlockOf(size_t i) const {
        if (fLast < fBlocks.size() && i >= Start(fLast) && i < Start(fLast) + fBlocks[fLast].size())
            return fLast;
        const int64_t raw = int64_t(i) + fShift;
        const size_t b = size_t(std::upper_bound(fStarts.begin(), fStarts.end(), raw) - fStarts.begin()) - 1;
        fLast = b;
        return b;
    }
    // Small blocks are merged with the next, so that their number stays about size / kBlock.
    void MergeSmall(size_t b) {
        std::vector<T>& block = fBlocks[b];
        if (block.size() >= kBlock / 4 || b + 1 >= fBlocks.size() || block.size() + fBlocks[b + 1].size() > 2 * kBlock)
            return;
        block.insert(block.end(), fBlocks[b + 1].begin(), fBlocks[b + 1].end());
        fMarked[b] += fMarked[b + 1];
        fBlocks.erase(fBlocks.begin() + long(b + 1));
        fStarts.erase(fStarts.begin() + long(b + 1));
        fMarked.erase(fMarked.begin() + long(b + 1));
        fLast = 0;
    }
    void Split(size_t b) {
        std::vector<T>& block = fBlocks[b];
        std::vector<T> tail(block.begin() + long(kBlock), block.end());
        block.resize(kBlock);
        size_t marked = 0;
        for (const T& v : tail)
            marked += Marks::Marked(v) ? 1 : 0;
        fMarked[b] -= marked;
        fBlocks.insert(fBlocks.begin() + long(b + 1), std::move(tail));
        fStarts.insert(fStarts.begin() + long(b + 1), fStarts[b] + int64_t(kBlock));
        fMarked.insert(fMarked.begin() + long(b + 1), marked);
    }

    std::vector<std::vector<T>> fBlocks;
    std::vector<int64_t> fStarts;
    int64_t fShift = 0;
    std::vector<size_t> fMarked; // marked values per block
    size_t fSize = 0;
    mutable size_t fLast = 0;
};

} // namespace xo
