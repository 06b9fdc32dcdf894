// The model's pool: chunks of each size are distinct, keep what is written into them, come back
// after being freed, and work from several threads at once; requests past the largest size and
// of no size at all are served too.
#include "model/xoModelPool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iostream>
#include <random>
#include <set>
#include <thread>
#include <vector>
#include "tests/common/xoTestSeed.h"

TEST(ModelPool, ChunksAreDistinctKeepTheirBytesAndAreReused) {
    const unsigned seed = xo::test::TestSeed();
    std::cout << "ModelPool seed " << seed << std::endl;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    xo::TModelPool pool;
    struct TChunk {
        unsigned char* p;
        size_t n;
        unsigned char fill;
    };
    std::vector<TChunk> live;
    auto check = [](const TChunk& c) {
        for (size_t i = 0; i < c.n; ++i)
            if (c.p[i] != c.fill) return false;
        return true;
    };
    for (int step = 0; step < 20000; ++step) {
        if (live.empty() || rng() % 100 < 60) {
            // Mostly small sizes, sometimes past the largest pooled one, sometimes none.
            const size_t n = rng() % 20 == 0 ? xo::TModelPool::kMaxSize + rng() % 300 : rng() % 200 == 0 ? 0 : 1 + rng() % 300;
            auto* p = static_cast<unsigned char*>(pool.Allocate(n));
            ASSERT_NE(nullptr, p);
            const unsigned char fill = static_cast<unsigned char>(rng());
            std::memset(p, fill, n);
            live.push_back({p, n, fill});
        } else {
            const size_t k = rng() % live.size();
            ASSERT_TRUE(check(live[k])) << "step " << step;
            pool.Free(live[k].p, live[k].n);
            live.erase(live.begin() + long(k));
        }
    }
    std::set<unsigned char*> distinct;
    for (const TChunk& c : live) {
        EXPECT_TRUE(check(c));
        EXPECT_TRUE(distinct.insert(c.p).second);
    }
    for (const TChunk& c : live)
        pool.Free(c.p, c.n);
    // A freed chunk is the next one of its size.
    void* a = pool.Allocate(48);
    pool.Free(a, 48);
    EXPECT_EQ(a, pool.Allocate(40));
    pool.Free(a, 40);
    pool.Free(nullptr, 48);
    EXPECT_GT(pool.SlabBytes(), 0u);
}

TEST(ModelPool, SeveralThreadsAtOnce) {
    xo::TModelPool pool;
    auto work = [&pool](int id) {
        std::vector<void*> mine;
        for (int round = 0; round < 50; ++round) {
            for (int i = 0; i < 200; ++i) {
                auto* p = static_cast<int*>(pool.Allocate(64));
                *p = id;
                mine.push_back(p);
            }
            for (void* p : mine) {
                if (*static_cast<int*>(p) != id) std::abort(); // another thread got the same chunk
                pool.Free(p, 64);
            }
            mine.clear();
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(work, t);
    for (std::thread& t : threads)
        t.join();
    SUCCEED();
}
