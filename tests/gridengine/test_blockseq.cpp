// The block sequence under the axis windows and matrix columns, against a plain vector: random
// inserts, erases, moves and reads anywhere, with the seed printed.
#include "gridengine/xoBlockSeq.h"
#include "gridengine/xoPointerArray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <random>
#include <vector>
#include "tests/common/xoTestSeed.h"

namespace {
// Negative values count as marked.
struct TNegative {
    static bool Marked(const int& v) { return v < 0; }
};
} // namespace

TEST(BlockSeq, RandomOperationsMatchAVector) {
    const unsigned seed = xo::test::TestSeed();
    std::cout << "[   seed   ] " << seed << std::endl;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    auto pick = [&](size_t n) { return n == 0 ? size_t(0) : size_t(rng() % n); };
    xo::TBlockSeq<int, TNegative> seq(700, -1);
    std::vector<int> ref(700, -1);
    for (int step = 0; step < 60000; ++step) {
        const unsigned op = rng() % 10;
        if (op < 4 || ref.empty()) {
            // Inserts cluster, as rows of an expanded node do.
            const size_t at = op == 0 ? ref.size() : op == 1 ? 0 : pick(ref.size() + 1);
            const int value = rng() % 3 ? -step - 1 : step; // mostly marked: long runs
            seq.insert(at, value);
            ref.insert(ref.begin() + long(at), value);
        } else if (op == 6 && rng() % 4 == 0) {
            // A stretch at once, now and then across several blocks.
            const size_t at = pick(ref.size());
            const size_t n = std::min(ref.size() - at, 1 + pick(rng() % 50 ? 8 : 1500));
            seq.erase(at, n);
            ref.erase(ref.begin() + long(at), ref.begin() + long(at + n));
        } else if (op < 7) {
            const size_t at = op == 4 ? ref.size() - 1 : pick(ref.size());
            seq.erase(at);
            ref.erase(ref.begin() + long(at));
        } else if (op == 7) {
            const size_t a = pick(ref.size()), b = pick(ref.size());
            seq.move(a, b);
            const int v = ref[a];
            ref.erase(ref.begin() + long(a));
            ref.insert(ref.begin() + long(b), v);
        } else {
            const size_t at = pick(ref.size());
            ASSERT_EQ(ref[at], seq[at]) << "step " << step;
            // Marks change only through Remark.
            const int value = rng() % 2 ? -step - 1 : step;
            const int delta = int(value < 0) - int(seq[at] < 0);
            seq[at] = value;
            ref[at] = value;
            seq.Remark(at, delta);
        }
        ASSERT_EQ(ref.size(), seq.size());
        if (step % 13 == 0) {
            // The next unmarked value from anywhere, passing over whole marked blocks.
            const size_t from = pick(ref.size() + 1);
            size_t expected = from;
            while (expected < ref.size() && ref[expected] < 0)
                ++expected;
            ASSERT_EQ(std::min(expected, ref.size()), seq.NextUnmarked(from)) << "step " << step;
        }
        if (step % 997 == 0) {
            for (size_t k = 0; k < ref.size(); ++k)
                ASSERT_EQ(ref[k], seq[k]) << "step " << step << " at " << k;
            if (!ref.empty()) {
                ASSERT_EQ(ref.front(), seq.front());
                ASSERT_EQ(ref.back(), seq.back());
            }
        }
    }
    std::vector<int> all;
    seq.ForEach([&](int v) { all.push_back(v); });
    EXPECT_EQ(ref, all);
    seq.clear();
    EXPECT_TRUE(seq.empty());
}

// A queue: values come and go at both ends, mostly at the front (a window scrolled up, roots
// removed first to last), with reads anywhere between, against a vector.
TEST(BlockSeq, FrontAndBackChangesMatchAVector) {
    const unsigned seed = xo::test::TestSeed(4711u);
    std::cout << "[   seed   ] " << seed << std::endl;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    xo::TBlockSeq<int, TNegative> seq;
    std::vector<int> ref;
    for (int step = 0; step < 40000; ++step) {
        const unsigned op = rng() % 8;
        const int v = int(rng() % 100) - 30;
        if (op < 3 || ref.empty()) {
            seq.push_front(v);
            ref.insert(ref.begin(), v);
        } else if (op < 5) {
            seq.pop_front();
            ref.erase(ref.begin());
        } else if (op < 6) {
            seq.push_back(v);
            ref.push_back(v);
        } else if (op < 7) {
            seq.pop_back();
            ref.pop_back();
        } else {
            const size_t i = rng() % (ref.size() + 1);
            seq.insert(i, v);
            ref.insert(ref.begin() + long(i), v);
        }
        ASSERT_EQ(seq.size(), ref.size()) << "step " << step;
        if (ref.empty()) continue;
        ASSERT_EQ(seq.front(), ref.front()) << "step " << step;
        ASSERT_EQ(seq.back(), ref.back()) << "step " << step;
        const size_t i = rng() % ref.size();
        ASSERT_EQ(seq[i], ref[i]) << "step " << step << " index " << i;
        if (step % 1000 == 0) {
            for (size_t k = 0; k < ref.size(); ++k)
                ASSERT_EQ(seq[k], ref[k]) << "step " << step << " index " << k;
            const size_t from = rng() % ref.size();
            size_t expect = from;
            while (expect < ref.size() && ref[expect] < 0)
                ++expect;
            ASSERT_EQ(seq.NextUnmarked(from), expect) << "step " << step;
        }
    }
}

// The array of kept row objects, against a vector: growth one at a time past many doublings,
// inserts and erases of stretches anywhere (clamped at the end), resizes and assigns.
TEST(PointerArray, RandomOperationsMatchAVector) {
    const unsigned seed = xo::test::TestSeed();
    std::cout << "[   seed   ] " << seed << std::endl;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    static int objects[64];
    auto value = [&] { return rng() % 4 ? &objects[rng() % 64] : nullptr; };
    xo::TPointerArray<int*> a;
    std::vector<int*> ref;
    for (int step = 0; step < 20000; ++step) {
        const unsigned op = rng() % 12;
        if (op < 6) {
            int* v = value();
            a.push_back(v);
            ref.push_back(v);
        } else if (op == 6) {
            const size_t at = rng() % (ref.size() + 3); // past the end appends
            const size_t n = rng() % 40;
            int* v = value();
            a.insert(at, n, v);
            ref.insert(ref.begin() + long(std::min(at, ref.size())), n, v);
        } else if (op == 7) {
            const size_t first = rng() % (ref.size() + 2);
            const size_t last = first + rng() % 50;
            a.erase(first, last);
            if (first < ref.size()) ref.erase(ref.begin() + long(first), ref.begin() + long(std::min(last, ref.size())));
        } else if (op == 8 && rng() % 20 == 0) {
            const size_t n = rng() % 3000;
            int* v = value();
            a.resize(n, v);
            ref.resize(n, v);
        } else if (op == 9 && rng() % 200 == 0) {
            const size_t n = rng() % 100;
            a.assign(n, nullptr);
            ref.assign(n, nullptr);
        } else if (!ref.empty()) {
            const size_t i = rng() % ref.size();
            int* v = value();
            a[i] = v;
            ref[i] = v;
        }
        ASSERT_EQ(a.size(), ref.size()) << "step " << step;
        ASSERT_GE(a.capacity(), a.size());
        if (step % 97 == 0 || step == 19999) ASSERT_TRUE(std::equal(a.begin(), a.end(), ref.begin(), ref.end())) << step;
    }
    // A million, one at a time, as a long grid is filled.
    xo::TPointerArray<int*> big;
    for (int i = 0; i < 1000000; ++i)
        big.push_back(&objects[i % 64]);
    ASSERT_EQ(big.size(), 1000000u);
    for (size_t i = 0; i < big.size(); i += 4099)
        EXPECT_EQ(big[i], &objects[i % 64]);
    EXPECT_THROW(big.insert(0, size_t(-1) / 2, nullptr), std::bad_alloc);
    EXPECT_EQ(big.size(), 1000000u);
}
