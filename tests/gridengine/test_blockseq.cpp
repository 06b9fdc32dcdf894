// The block sequence under the axis windows and matrix columns, against a plain vector: random
// inserts, erases, moves and reads anywhere, with the seed printed.
#include "gridengine/xoBlockSeq.h"

#include <gtest/gtest.h>

#include <iostream>
#include <random>
#include <vector>

TEST(BlockSeq, RandomOperationsMatchAVector) {
    const unsigned seed = std::random_device{}();
    std::cout << "[   seed   ] " << seed << std::endl;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    auto pick = [&](size_t n) { return n == 0 ? size_t(0) : size_t(rng() % n); };
    xo::TBlockSeq<int> seq(700, -1);
    std::vector<int> ref(700, -1);
    for (int step = 0; step < 60000; ++step) {
        const unsigned op = rng() % 10;
        if (op < 4 || ref.empty()) {
            // Inserts cluster, as rows of an expanded node do.
            const size_t at = op == 0 ? ref.size() : op == 1 ? 0 : pick(ref.size() + 1);
            seq.insert(at, step);
            ref.insert(ref.begin() + long(at), step);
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
            seq[at] = -step;
            ref[at] = -step;
        }
        ASSERT_EQ(ref.size(), seq.size());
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
