// Lists of lists against a plain vector: adding, removing, deleting by index, replacing, finding
// and freeing held lists, in a long random sequence whose seed is printed.
#include "ModelTestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <random>
#include "tests/common/xoTestSeed.h"

using namespace mt;

namespace {

// Returns the first position of l, or -1 when l is null or absent, so freed slots never match.
int RefIndexOf(const std::vector<TxoDataList*>& ref, TxoDataList* l) {
    if (!l) return -1;
    auto it = std::find(ref.begin(), ref.end(), l);
    return it == ref.end() ? -1 : int(it - ref.begin());
}

} // namespace

TEST(ListOfLists, IndexesFollowDeletionsAnywhere) {
    TRecorder r;
    std::vector<TOwned<>*> owned;
    TOwned<TxoDataList2lev> two(new TxoDataList2lev());
    std::vector<TxoDataList*> lists;
    for (int k = 0; k < 300; ++k) {
        owned.push_back(new TOwned<>(NewList(r)));
        lists.push_back(owned.back()->get());
        two->Add(lists.back());
    }
    // Adding a list that is already held is ignored, so the count stays 300.
    two->Add(lists[5]); // already held: nothing
    ASSERT_EQ(300, two->Count());
    // Deletions at the front, the back and the middle, each checked against the survivors.
    std::vector<TxoDataList*> ref = lists;
    // Each index is valid for the shrinking count: after two deletions 298 are left, so 297 is the
    // last.
    for (int index : {0, 0, 297, 100, 5, 150, 1, 200, 0, 280, 3}) {
        two->Delete(index);
        ref.erase(ref.begin() + index);
        ASSERT_EQ(int(ref.size()), two->Count());
        for (int i = 0; i < int(ref.size()); i += 7) {
            EXPECT_EQ(ref[size_t(i)], two->GetDataList(i)) << i;
            EXPECT_EQ(i, two->IndexOf(ref[size_t(i)])) << i;
        }
    }
    EXPECT_EQ(-1, two->IndexOf(lists[0]));
    // Indexes outside 0 to Count() - 1 throw EListError.
    EXPECT_THROW(two->Delete(two->Count()), EListError);
    EXPECT_THROW(two->Delete(-1), EListError);
    // Freeing the owners frees the lists, and two keeps their slots as null.
    for (TOwned<>* o : owned)
        delete o;
    // Every held list freed: the slots stay, empty.
    EXPECT_EQ(int(ref.size()), two->Count());
    for (int i = 0; i < two->Count(); ++i)
        EXPECT_EQ(nullptr, two->GetDataList(i));
}

TEST(ListOfLists, RandomOperationsMatchAPlainVector) {
    const unsigned seed = xo::test::TestSeed();
    std::cout << "ListOfLists seed " << seed << std::endl;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    TRecorder r;
    TOwned<TxoDataList2lev> two(new TxoDataList2lev());
    std::vector<TxoDataList*> pool;  // lists alive
    std::vector<TxoDataList*> ref;   // what two should hold (none for a freed list)
    // Returns a value in [0, n). max(n, 1) avoids a modulo by zero.
    auto pick = [&](int n) { return int(rng() % unsigned(std::max(n, 1))); };
    for (int step = 0; step < 6000; ++step) {
        const int op = pick(12);
        // This branch is forced when the pool is empty, so later branches always have a list to
        // pick. A new list is made only then or for op < 2, up to 400.
        if (op <= 3 || pool.empty()) {
            if (pool.size() < 400 && (pool.empty() || op < 2)) pool.push_back(NewList(r));
            TxoDataList* l = pool[size_t(pick(int(pool.size())))];
            two->Add(l);
            // This mirrors two's refusal of duplicates.
            if (RefIndexOf(ref, l) < 0) ref.push_back(l);
        } else if (op <= 5 && !ref.empty()) {
            const int i = pick(int(ref.size()));
            two->Delete(i);
            ref.erase(ref.begin() + i);
        } else if (op == 6) {
            TxoDataList* l = pool[size_t(pick(int(pool.size())))];
            two->Remove(l);
            // Removing a list that is not held changes nothing.
            if (int i = RefIndexOf(ref, l); i >= 0) ref.erase(ref.begin() + i);
        } else if (op == 7 && !ref.empty()) {
            const int i = pick(int(ref.size()));
            // One time in four the slot is set to null.
            TxoDataList* l = pick(4) == 0 ? nullptr : pool[size_t(pick(int(pool.size())))];
            two->SetDataList(i, l);
            ref[size_t(i)] = l;
        } else if (op == 8 && pool.size() > 1) {
            // A held list is freed: its slots read none.
            const size_t k = size_t(pick(int(pool.size())));
            TxoDataList* l = pool[k];
            pool.erase(pool.begin() + long(k));
            std::replace(ref.begin(), ref.end(), l, static_cast<TxoDataList*>(nullptr));
            l->FreeWheneverPossible();
        } else if (op == 9 && pick(40) == 0) {
            two->Clear();
            ref.clear();
        } else {
            // This is also reached when a branch's condition fails, for example with ref empty.
            TxoDataList* l = pool[size_t(pick(int(pool.size())))];
            ASSERT_EQ(RefIndexOf(ref, l), two->IndexOf(l)) << "step " << step;
        }
        ASSERT_EQ(int(ref.size()), two->Count()) << "step " << step;
        // A full comparison runs every 50 steps, or whenever the list is small.
        if (step % 50 == 0 || ref.size() < 20)
            for (int i = 0; i < int(ref.size()); ++i) {
                ASSERT_EQ(ref[size_t(i)], two->GetDataList(i)) << "step " << step << " index " << i;
                if (ref[size_t(i)]) {
                    ASSERT_EQ(RefIndexOf(ref, ref[size_t(i)]), two->IndexOf(ref[size_t(i)]));
                }
            }
    }
    // two is emptied before the remaining lists are freed.
    two->Clear();
    for (TxoDataList* l : pool)
        l->FreeWheneverPossible();
}
