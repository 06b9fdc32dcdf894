// Lists held by several lists of lists at once, and more than once by one of them (through
// SetDataList): each list of lists against a plain vector while lists and lists of lists come and
// go, in a long random sequence whose seed is printed.
#include "ModelTestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iostream>
#include <random>
#include "tests/common/xoTestSeed.h"

using namespace mt;

namespace {

int RefIndexOf(const std::vector<TxoDataList*>& ref, TxoDataList* l) {
    if (!l) return -1;
    auto it = std::find(ref.begin(), ref.end(), l);
    return it == ref.end() ? -1 : int(it - ref.begin());
}

void ExpectSame(TxoDataList2lev* two, const std::vector<TxoDataList*>& ref, const std::string& where) {
    ASSERT_EQ(int(ref.size()), two->Count()) << where;
    for (int i = 0; i < int(ref.size()); ++i) {
        ASSERT_EQ(ref[size_t(i)], two->GetDataList(i)) << where << " index " << i;
        if (ref[size_t(i)]) {
            ASSERT_EQ(RefIndexOf(ref, ref[size_t(i)]), two->IndexOf(ref[size_t(i)])) << where;
        }
    }
}

} // namespace

TEST(ListOfListsShared, OneListInTwoListsOfListsAndTwiceInOne) {
    TRecorder r;
    TxoDataList2lev* a = new TxoDataList2lev();
    TOwned<TxoDataList2lev> b(new TxoDataList2lev());
    TxoDataList* l = NewList(r);
    TxoDataList* m = NewList(r);
    a->Add(l);
    b->Add(m);
    b->Add(l); // held by a first, so b keeps this slot in its own index
    a->Add(l); // already held: nothing
    b->Add(l);
    EXPECT_EQ(1, a->Count());
    EXPECT_EQ(2, b->Count());
    EXPECT_EQ(0, a->IndexOf(l));
    EXPECT_EQ(1, b->IndexOf(l));
    // Twice in a: the first index answers, and removing one keeps the other.
    a->Add(m);
    a->SetDataList(1, l);
    EXPECT_EQ(0, a->IndexOf(l));
    EXPECT_EQ(-1, a->IndexOf(m));
    a->Delete(0);
    EXPECT_EQ(0, a->IndexOf(l));
    EXPECT_EQ(1, b->IndexOf(l));
    // The list's first holding released: b still finds it, and a later holding works again.
    a->Clear();
    EXPECT_EQ(-1, a->IndexOf(l));
    EXPECT_EQ(1, b->IndexOf(l));
    a->Add(l);
    EXPECT_EQ(0, a->IndexOf(l));
    b->Remove(l);
    EXPECT_EQ(-1, b->IndexOf(l));
    b->Add(l);
    EXPECT_EQ(2, b->Count());
    EXPECT_EQ(1, b->IndexOf(l));
    // Freed while held by both: every slot reads none.
    l->FreeWheneverPossible();
    EXPECT_EQ(nullptr, a->GetDataList(0));
    EXPECT_EQ(nullptr, b->GetDataList(1));
    EXPECT_EQ(m, b->GetDataList(0));
    // A list of lists freed before the list it holds: the list forgets it.
    a->Add(m);
    a->FreeWheneverPossible();
    EXPECT_EQ(0, b->IndexOf(m));
    m->FreeWheneverPossible();
    EXPECT_EQ(nullptr, b->GetDataList(0));
}

TEST(ListOfListsShared, RandomOperationsOnSharedListsMatchPlainVectors) {
    const unsigned seed = xo::test::TestSeed();
    std::cout << "ListOfListsShared seed " << seed << std::endl;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    TRecorder r;
    constexpr int kHolders = 3;
    std::array<TxoDataList2lev*, kHolders> two;
    std::array<std::vector<TxoDataList*>, kHolders> ref;
    for (auto& t : two)
        t = new TxoDataList2lev();
    std::vector<TxoDataList*> pool;
    auto pick = [&](int n) { return int(rng() % unsigned(std::max(n, 1))); };
    for (int step = 0; step < 8000; ++step) {
        const int h = pick(kHolders);
        TxoDataList2lev* t = two[size_t(h)];
        std::vector<TxoDataList*>& v = ref[size_t(h)];
        const int op = pick(14);
        if (op <= 3 || pool.empty()) {
            if (pool.size() < 200 && (pool.empty() || op < 2)) pool.push_back(NewList(r));
            TxoDataList* l = pool[size_t(pick(int(pool.size())))];
            t->Add(l);
            if (RefIndexOf(v, l) < 0) v.push_back(l);
        } else if (op <= 5 && !v.empty()) {
            const int i = pick(int(v.size()));
            t->Delete(i);
            v.erase(v.begin() + i);
        } else if (op == 6) {
            TxoDataList* l = pool[size_t(pick(int(pool.size())))];
            t->Remove(l);
            if (int i = RefIndexOf(v, l); i >= 0) v.erase(v.begin() + i);
        } else if (op <= 8 && !v.empty()) {
            // Replacing makes duplicates within one list of lists.
            const int i = pick(int(v.size()));
            TxoDataList* l = pick(5) == 0 ? nullptr : pool[size_t(pick(int(pool.size())))];
            t->SetDataList(i, l);
            v[size_t(i)] = l;
        } else if (op == 9 && pool.size() > 1) {
            const size_t k = size_t(pick(int(pool.size())));
            TxoDataList* l = pool[k];
            pool.erase(pool.begin() + long(k));
            for (auto& rv : ref)
                std::replace(rv.begin(), rv.end(), l, static_cast<TxoDataList*>(nullptr));
            l->FreeWheneverPossible();
        } else if (op == 10 && pick(30) == 0) {
            // A list of lists goes and a new one takes its place.
            t->FreeWheneverPossible();
            two[size_t(h)] = new TxoDataList2lev();
            v.clear();
        } else if (op == 11 && pick(30) == 0) {
            t->Clear();
            v.clear();
        } else {
            TxoDataList* l = pool[size_t(pick(int(pool.size())))];
            ASSERT_EQ(RefIndexOf(v, l), t->IndexOf(l)) << "step " << step;
        }
        if (step % 40 == 0 || v.size() < 12) ExpectSame(two[size_t(h)], ref[size_t(h)], "step " + std::to_string(step));
    }
    for (int h = 0; h < kHolders; ++h)
        ExpectSame(two[size_t(h)], ref[size_t(h)], "end");
    for (TxoDataList* l : pool)
        l->FreeWheneverPossible();
    for (int h = 0; h < kHolders; ++h)
        for (int i = 0; i < two[size_t(h)]->Count(); ++i)
            EXPECT_EQ(nullptr, two[size_t(h)]->GetDataList(i));
    for (TxoDataList2lev* t : two)
        t->FreeWheneverPossible();
}

TEST(ListOfListsShared, ListsOfListsOfListsMatchAPlainVector) {
    // Duplicates allowed; a freed list of lists leaves its slots empty.
    const unsigned seed = xo::test::TestSeed();
    std::cout << "ListOfLists3 seed " << seed << std::endl;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return int(rng() % unsigned(std::max(n, 1))); };
    TOwned<TxoDataList3lev> three(new TxoDataList3lev());
    std::vector<TxoDataList2lev*> pool;
    std::vector<TxoDataList2lev*> ref;
    auto refIndexOf = [&](TxoDataList2lev* l) {
        auto it = std::find(ref.begin(), ref.end(), l);
        return !l || it == ref.end() ? -1 : int(it - ref.begin());
    };
    for (int step = 0; step < 8000; ++step) {
        const int op = pick(12);
        if (op <= 3 || pool.empty()) {
            if (pool.size() < 150 && (pool.empty() || op < 2)) pool.push_back(new TxoDataList2lev());
            TxoDataList2lev* l = pool[size_t(pick(int(pool.size())))];
            three->Add(l);
            ref.push_back(l);
        } else if (op <= 5 && !ref.empty()) {
            // Mostly from the front, as rows removed first to last.
            const int i = pick(3) ? 0 : pick(int(ref.size()));
            three->Delete(i);
            ref.erase(ref.begin() + i);
        } else if (op == 6) {
            TxoDataList2lev* l = pool[size_t(pick(int(pool.size())))];
            three->Remove(l);
            if (int i = refIndexOf(l); i >= 0) ref.erase(ref.begin() + i);
        } else if (op == 7 && !ref.empty()) {
            const int i = pick(int(ref.size()));
            TxoDataList2lev* l = pick(5) == 0 ? nullptr : pool[size_t(pick(int(pool.size())))];
            three->SetDataListList(i, l);
            ref[size_t(i)] = l;
        } else if (op == 8 && pool.size() > 1) {
            const size_t k = size_t(pick(int(pool.size())));
            TxoDataList2lev* l = pool[k];
            pool.erase(pool.begin() + long(k));
            std::replace(ref.begin(), ref.end(), l, static_cast<TxoDataList2lev*>(nullptr));
            l->FreeWheneverPossible();
        } else if (op == 9 && pick(60) == 0) {
            three->Clear();
            ref.clear();
        } else {
            TxoDataList2lev* l = pool[size_t(pick(int(pool.size())))];
            ASSERT_EQ(refIndexOf(l), three->IndexOf(l)) << "step " << step;
        }
        ASSERT_EQ(int(ref.size()), three->Count()) << "step " << step;
        if (step % 50 == 0 || ref.size() < 12)
            for (int i = 0; i < int(ref.size()); ++i) {
                ASSERT_EQ(ref[size_t(i)], three->GetDataListList(i)) << "step " << step << " index " << i;
                if (ref[size_t(i)]) {
                    ASSERT_EQ(refIndexOf(ref[size_t(i)]), three->IndexOf(ref[size_t(i)])) << "step " << step;
                }
            }
    }
    EXPECT_EQ(nullptr, three->GetDataListList(-1));
    EXPECT_EQ(nullptr, three->GetDataListList(three->Count()));
    EXPECT_THROW(three->Delete(three->Count()), EListError);
    EXPECT_THROW(three->SetDataListList(-1, nullptr), EListError);
    for (TxoDataList2lev* l : pool)
        l->FreeWheneverPossible();
    for (int i = 0; i < three->Count(); ++i)
        EXPECT_EQ(nullptr, three->GetDataListList(i));
}

TEST(ListOfListsShared, CompactionKeepsEveryHoldingFindable) {
    // Enough deletions in front of the last slot for the dead slots to be dropped, while the
    // lists are held by a second list of lists too (there through its index) and some twice.
    TRecorder r;
    TOwned<TxoDataList2lev> a(new TxoDataList2lev());
    TxoDataList2lev* b = new TxoDataList2lev();
    TOwned<TxoDataList3lev> three(new TxoDataList3lev());
    std::vector<TOwned<>*> owned;
    std::vector<TxoDataList*> ref;
    for (int k = 0; k < 600; ++k) {
        owned.push_back(new TOwned<>(NewList(r)));
        TxoDataList* l = owned.back()->get();
        if (k % 3 == 0) b->Add(l); // b holds these first: a keeps them in its index
        a->Add(l);
        ref.push_back(l);
    }
    a->SetDataList(599, ref[10]); // ref[10] twice in a, ref[599] no longer
    ref[599] = ref[10];
    std::vector<TxoDataList2lev*> ref3;
    for (int k = 0; k < 600; ++k) {
        ref3.push_back(k % 2 ? a.get() : b);
        three->Add(ref3.back());
    }
    auto check3 = [&](const char* where) {
        ASSERT_EQ(int(ref3.size()), three->Count()) << where;
        for (int i = 0; i < int(ref3.size()); ++i)
            ASSERT_EQ(ref3[size_t(i)], three->GetDataListList(i)) << where << " " << i;
        for (TxoDataList2lev* l : {a.get(), b}) {
            if (!l) continue;
            auto it = std::find(ref3.begin(), ref3.end(), l);
            ASSERT_EQ(it == ref3.end() ? -1 : int(it - ref3.begin()), three->IndexOf(l)) << where;
        }
    };
    // Delete every other one from the front half: the dead slots outnumber the live ones.
    for (int i = 0; i < 250; ++i) {
        a->Delete(i);
        ref.erase(ref.begin() + i);
        three->Delete(i);
        ref3.erase(ref3.begin() + i);
    }
    ASSERT_EQ(int(ref.size()), a->Count());
    for (int i = 0; i < int(ref.size()); ++i) {
        ASSERT_EQ(ref[size_t(i)], a->GetDataList(i)) << i;
        ASSERT_EQ(RefIndexOf(ref, ref[size_t(i)]), a->IndexOf(ref[size_t(i)])) << i;
    }
    check3("after deletions");
    // Freed lists read none in both lists of lists; the others are still found.
    for (size_t k = 0; k < owned.size(); k += 2) {
        TxoDataList* l = owned[k]->get();
        std::replace(ref.begin(), ref.end(), l, static_cast<TxoDataList*>(nullptr));
        delete owned[k];
        owned[k] = nullptr;
    }
    for (int i = 0; i < int(ref.size()); ++i) {
        ASSERT_EQ(ref[size_t(i)], a->GetDataList(i)) << i;
        if (ref[size_t(i)]) {
            ASSERT_EQ(RefIndexOf(ref, ref[size_t(i)]), a->IndexOf(ref[size_t(i)])) << i;
        }
    }
    for (int i = 0; i < b->Count(); ++i) {
        if (TxoDataList* l = b->GetDataList(i)) {
            EXPECT_EQ(i, b->IndexOf(l));
        }
    }
    // A freed list of lists leaves its slots in the list of lists of lists empty.
    b->FreeWheneverPossible();
    std::replace(ref3.begin(), ref3.end(), b, static_cast<TxoDataList2lev*>(nullptr));
    b = nullptr;
    check3("after freeing");
    for (TOwned<>* o : owned)
        delete o;
}
