// The storage of small data lists: the window's sequence against a plain vector while it moves
// between the value in the object, an array and block storage (both ways, many times), the lazy
// vector, and a data list whose window grows past the array and shrinks back.
#include "ModelTestKit.h"

#include "model/xoSmallSeq.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <random>
#include "tests/common/xoTestSeed.h"

using namespace mt;

namespace {

void ExpectEqual(const xo::TSmallSeq<int*>& s, const std::vector<int*>& ref, const std::string& where) {
    ASSERT_EQ(ref.size(), s.size()) << where;
    ASSERT_EQ(ref.empty(), s.empty()) << where;
    for (size_t i = 0; i < ref.size(); ++i)
        ASSERT_EQ(ref[i], s[i]) << where << " at " << i;
    std::vector<int*> seen;
    s.ForEach([&seen](int* v) { seen.push_back(v); });
    ASSERT_EQ(ref, seen) << where;
    if (!ref.empty()) {
        ASSERT_EQ(ref.front(), s.front()) << where;
        ASSERT_EQ(ref.back(), s.back()) << where;
    }
}

} // namespace

TEST(SmallSeq, EveryStorageStepBothWays) {
    // Sizes that cross each change of storage: none, one in the object, arrays of growing
    // capacity, blocks above 256, an array again at 64, none at 0.
    static int values[1000];
    xo::TSmallSeq<int*> s;
    std::vector<int*> ref;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 700; ++i) {
            const size_t at = round == 1 ? 0 : (round == 2 ? ref.size() / 2 : ref.size());
            s.insert(at, &values[i]);
            ref.insert(ref.begin() + long(at), &values[i]);
            if (i < 10 || i == 255 || i == 256 || i == 257 || i == 699)
                ExpectEqual(s, ref, "grow round " + std::to_string(round) + " size " + std::to_string(ref.size()));
        }
        EXPECT_TRUE(s.InBlocks());
        while (!ref.empty()) {
            const size_t at = round == 0 ? ref.size() - 1 : (round == 1 ? 0 : ref.size() / 2);
            s.erase(at);
            ref.erase(ref.begin() + long(at));
            if (ref.size() <= 66 || ref.size() % 97 == 0)
                ExpectEqual(s, ref, "shrink round " + std::to_string(round) + " size " + std::to_string(ref.size()));
            if (ref.size() == 64) {
                EXPECT_FALSE(s.InBlocks());
            }
        }
        EXPECT_TRUE(s.empty());
    }
    s.push_back(&values[0]);
    s.pop_back();
    EXPECT_TRUE(s.empty());
    s.push_back(&values[1]);
    s.clear();
    EXPECT_EQ(0u, s.size());
}

TEST(SmallSeq, RandomInsertsAndErasesMatchAVector) {
    const unsigned seed = xo::test::TestSeed();
    std::cout << "SmallSeq seed " << seed << std::endl;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    static int values[64];
    xo::TSmallSeq<int*> s;
    std::vector<int*> ref;
    // Phases that drift the size up past the blocks and down to nothing again.
    for (int step = 0; step < 40000; ++step) {
        const bool growing = (step / 2500) % 2 == 0;
        const bool insert = ref.empty() || int(rng() % 100) < (growing ? 70 : 30);
        if (insert) {
            const size_t at = rng() % (ref.size() + 1);
            int* v = &values[rng() % 64];
            s.insert(at, v);
            ref.insert(ref.begin() + long(at), v);
        } else {
            const size_t at = rng() % ref.size();
            s.erase(at);
            ref.erase(ref.begin() + long(at));
        }
        if (!ref.empty() && rng() % 8 == 0) {
            // Writing through the index reaches the stored value.
            const size_t at = rng() % ref.size();
            s[at] = ref[at] = &values[rng() % 64];
        }
        if (step % 97 == 0 || ref.size() < 3) ExpectEqual(s, ref, "step " + std::to_string(step));
    }
    ExpectEqual(s, ref, "end");
}

TEST(SmallSeq, LazyVectorAllocatesOnlyWhileItHoldsValues) {
    xo::TLazyVector<int> v;
    EXPECT_TRUE(v.empty());
    EXPECT_EQ(v.begin(), v.end());
    EXPECT_EQ(nullptr, v.begin());
    // Sorted inserts through lower_bound, as the lists remember selected indexes.
    for (int x : {5, 1, 3, 9, 7}) {
        int* at = std::lower_bound(v.begin(), v.end(), x);
        EXPECT_EQ(x, *v.insert(at, x));
    }
    EXPECT_EQ((std::vector<int>{1, 3, 5, 7, 9}), std::vector<int>(v.begin(), v.end()));
    int* next = v.erase(v.begin() + 1);
    EXPECT_EQ(5, *next);
    while (!v.empty())
        v.erase(v.begin());
    EXPECT_EQ(nullptr, v.begin());
    v.push_back(4);
    EXPECT_EQ(1u, v.size());
    v.clear();
    EXPECT_TRUE(v.empty());
}

TEST(SmallSeq, DataListWindowGrowsPastTheArrayAndShrinksBack) {
    // Inserts and deletes anywhere in a list whose window crosses into blocks and back several
    // times: order, indexes and selection counts stay right.
    const unsigned seed = xo::test::TestSeed();
    std::cout << "SmallSeq list seed " << seed << std::endl;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    TRecorder r;
    TOwned<> list(NewList(r));
    std::vector<int> ref; // ids in order
    int selected = 0;
    for (int step = 0; step < 6000; ++step) {
        const bool growing = (step / 600) % 2 == 0;
        if (ref.empty() || int(rng() % 100) < (growing ? 75 : 25)) {
            const int i = int(rng() % (ref.size() + 1));
            TxoDataEntity* e = list->Insert(i);
            ASSERT_NE(nullptr, e);
            ref.insert(ref.begin() + i, IdOf(e));
            if (rng() % 5 == 0) {
                e->SetSelected(true);
                ++selected;
            }
        } else {
            const int i = int(rng() % ref.size());
            if (list->GetItems(i)->Selected()) --selected;
            list->Delete(i);
            ref.erase(ref.begin() + i);
        }
        ASSERT_EQ(int(ref.size()), list->Count());
        ASSERT_EQ(selected, list->SelectedCount());
        if (step % 50 == 0 || ref.size() < 4) {
            ASSERT_EQ(ref, LoadedIds(list.get())) << "step " << step;
            for (int i = 0; i < int(ref.size()); i += 13)
                ASSERT_EQ(i, list->GetLoaded(i)->ListIndex()) << "step " << step;
        }
    }
    list->Clear();
    EXPECT_EQ(0, list->Count());
}
