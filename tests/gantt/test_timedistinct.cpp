// Sub-row layout of time spans: the holders, the conflict rule, and the fast conflict walk
// compared with a direct walk over every pair on many random and adversarial inputs.
#include "gantt/xoTimeDistinctGeneric.h"
#include "platform/plDateUtils.h"
#include "platform/plThreads.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <limits>
#include <random>
#include <string>
#include <vector>
#include "tests/common/xoTestSeed.h"

namespace {
// Times are in days, so an hour is 1/24 and a second is 1/86400 of one unit.
const double kHour = 1.0 / 24;
const double kSecond = 1.0 / 86400;
// NaN and the infinities feed the conflict rule, where every comparison with NaN is false.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// ---- The reference: the conflict loop exactly as written, over every ordered pair ------------
struct RefHolder {
    // The reference's copy of one holder; pos 0 means not yet placed, and a value k means sub-row
    // k, stored in lists[k - 1].
    double start, stop;
    std::string qid;
    int pos = 0;
};

// A direct re-implementation of the conflict walk over every ordered pair; it is quadratic per
// walk, and the layout under test must match its positions and sub-row members exactly.
struct Reference {
    std::vector<RefHolder> holders;
    std::vector<std::vector<int>> lists; // sub-row i + 1: indexes of its holders, in order

    // A holder never conflicts with itself or with another quantity identifier. For 8-10 against
    // 10-12 all four clauses fail, so touching spans do not conflict; for NaN-9 against 8-10 the
    // second clause holds (8 < 9 and 10 > 9), so the NaN start still conflicts.
    static bool InConflict(const RefHolder& a, const RefHolder& b) {
        if (&a == &b || a.qid != b.qid) return false;
        return (a.start >= b.start && b.stop > a.start) || (b.start < a.stop && b.stop > a.stop) ||
               (a.start <= b.start && a.stop > b.start) || (a.start < b.stop && a.stop > b.stop);
    }
    // First fit: the holder joins the first sub-row where it conflicts with no member, otherwise
    // it opens a new sub-row at the end.
    void Move(int h) {
        for (size_t i = 0; i < lists.size(); ++i) {
            bool ok = true;
            for (int m : lists[i])
                if (InConflict(holders[size_t(h)], holders[size_t(m)])) ok = false;
            if (ok) {
                lists[i].push_back(h);
                holders[size_t(h)].pos = int(i) + 1;
                return;
            }
        }
        lists.push_back({h});
        holders[size_t(h)].pos = int(lists.size());
    }
    // Both indexes run from the last holder down, so later holders are placed first. For 8-10,
    // 9-11, 12-13: holder 1 conflicts with holder 0 and goes to sub-row 1, then holder 0 conflicts
    // with it and opens sub-row 2, giving {2, 1, 0}.
    bool Loop(bool resolve) {
        const int n = int(holders.size());
        for (int i = n - 1; i >= 0; --i)
            for (int j = n - 1; j >= 0; --j)
                if (i != j && InConflict(holders[size_t(i)], holders[size_t(j)])) {
                    // Without resolving, the first conflict found answers the question and nothing
                    // is placed.
                    if (!resolve) return true;
                    // Only unplaced holders move, so positions from an earlier walk or an earlier
                    // Move stay as they are.
                    if (holders[size_t(i)].pos == 0) Move(i);
                    if (holders[size_t(j)].pos == 0) Move(j);
                }
        // Also reached after a resolving walk, so a resolving call reports false even when it
        // placed holders.
        return false;
    }
};

// Copies what the list stored (Add may lengthen a span) into the reference.
void AppendToReference(Reference& ref, const TDistinctTimeHolderList& list) {
    // Starts at the reference's current size, so repeated calls copy only holders added since the
    // last call. Start and Stop are read back from the list because Add lengthens an empty span to
    // one second.
    for (int i = int(ref.holders.size()); i < list.Count(); ++i) {
        const TDistinctTimeHolder* h = list.Get(i);
        ref.holders.push_back({h->Start(), h->Stop(), h->QuantityID()});
    }
}

// Compares every position and every sub-row's members in order.
::testing::AssertionResult SameLayout(const Reference& ref, const TTimeDistinctGeneric& layout,
                                      const TDistinctTimeHolderList& list) {
    // Positions are checked first, then the number of sub-rows, then each sub-row's members in
    // order.
    for (int i = 0; i < list.Count(); ++i)
        if (list.Get(i)->DistinctPosition() != ref.holders[size_t(i)].pos)
            return ::testing::AssertionFailure() << "holder " << i << " at " << list.Get(i)->DistinctPosition()
                                                 << ", the loop gives " << ref.holders[size_t(i)].pos;
    if (layout.ListOfListsCount() != int(ref.lists.size()))
        return ::testing::AssertionFailure() << layout.ListOfListsCount() << " sub-rows, the loop gives "
                                             << ref.lists.size();
    for (size_t r = 0; r < ref.lists.size(); ++r) {
        // ListOfLists is zero-based while positions are one-based, so index r holds the holders at
        // position r + 1.
        const TDistinctTimeHolderList* row = layout.ListOfLists(int(r));
        if (row->Count() != int(ref.lists[r].size()))
            return ::testing::AssertionFailure() << "sub-row " << r + 1 << " size " << row->Count();
        for (size_t k = 0; k < ref.lists[r].size(); ++k)
            if (row->Get(int(k)) != list.Get(ref.lists[r][k]))
                return ::testing::AssertionFailure() << "sub-row " << r + 1 << " member " << k << " differs";
    }
    return ::testing::AssertionSuccess();
}

struct Span {
    double start, stop;
    std::string qid;
};

// Lays the spans out both ways and compares.
::testing::AssertionResult LaysOutLikeTheLoop(const std::vector<Span>& spans) {
    TDistinctTimeHolderList list;
    for (const Span& s : spans) list.Add(s.start, s.stop, s.qid, nullptr);
    Reference ref;
    AppendToReference(ref, list);
    TTimeDistinctGeneric layout(&list);
    // A copy answers the yes/no question, so ref still has every pos at 0 for the resolving walk
    // below.
    const bool anyRef = Reference(ref).Loop(false);
    if (layout.HasConflicts() != anyRef) return ::testing::AssertionFailure() << "HasConflicts differs";
    // ResolveConflicts is expected to report false after placing holders, matching Loop(true).
    EXPECT_FALSE(layout.ResolveConflicts());
    ref.Loop(true);
    return SameLayout(ref, layout, list);
}

std::vector<int> Positions(const TDistinctTimeHolderList& list) {
    std::vector<int> p;
    for (int i = 0; i < list.Count(); ++i) p.push_back(list.Get(i)->DistinctPosition());
    return p;
}

// A thread that does nothing; it exists only so that its Terminate flag can be set and handed to
// the layout.
class IdleThread : public TThread {
protected:
    void Execute() override {}
};
} // namespace

// ---- Holders and lists ----------------------------------------------------------------------------
TEST(TimeDistinctHolders, AddOwnsFindsAndLengthensEmptySpans) {
    TDistinctTimeHolderList list;
    // The list owns no holders until the first Add.
    EXPECT_FALSE(list.IsOwnerOfTimeHolders());
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Get(0), nullptr);
    TObject a, b;
    // h1 has an equal start and stop; h2 shares its start, and h3 shares its reference with h1.
    TDistinctTimeHolder* h1 = list.Add(10, 10, "x", &a);
    TDistinctTimeHolder* h2 = list.Add(10, 11, "x", &b);
    TDistinctTimeHolder* h3 = list.Add(12, 13, "y", &a);
    EXPECT_TRUE(list.IsOwnerOfTimeHolders());
    EXPECT_EQ(list.Count(), 3);
    EXPECT_DOUBLE_EQ(h1->Stop(), 10 + kSecond); // equal start and stop: one second long
    EXPECT_EQ(h2->Stop(), 11);
    EXPECT_EQ(h1->DistinctPosition(), 0);
    EXPECT_EQ(list.FindFromReference(&a), h1); // the first of two with that reference
    EXPECT_EQ(list.FindFromReference(&b), h2);
    EXPECT_EQ(list.FindFromReference(nullptr), nullptr);
    EXPECT_EQ(list.Get(-1), nullptr);
    EXPECT_EQ(list.Get(3), nullptr);
    EXPECT_EQ(list.Get(2), h3);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.FindFromReference(&a), nullptr);
    TObject c;
    // After Clear the old reference is no longer found, and a new Add works as it does on a fresh
    // list.
    TDistinctTimeHolder* h4 = list.Add(1, 2, "", &c); // usable again after Clear
    EXPECT_EQ(list.FindFromReference(&c), h4);
}

TEST(TimeDistinctHolders, ConflictRuleTable) {
    struct Case {
        double as, ae, bs, be;
        const char *qa, *qb;
        bool conflict;
    };
    const Case cases[] = {
        {8, 10, 9, 11, "", "", true},    // overlap
        {8, 10, 10, 12, "", "", false},  // touching
        {8, 12, 9, 10, "", "", true},    // nested
        {8, 10, 8, 10, "", "", true},    // equal
        {8, 10, 9, 11, "0", "1", false}, // other quantity
        {9, 9, 8, 10, "", "", true},     // empty span inside
        {8, 8, 8, 10, "", "", true},     // empty span at the start
        {10, 10, 8, 10, "", "", false},  // empty span at the stop
        {9, 9, 9, 9, "", "", false},     // two empty spans
        {11, 9, 8, 10, "", "", true},    // inverted: its stop lies inside
        {12, 11, 8, 10, "", "", false},  // inverted, outside
        {kNaN, 9, 8, 10, "", "", true},  // NaN start, stop inside
        {kNaN, kNaN, 8, 10, "", "", false},
        {-kInf, kInf, 8, 10, "", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.as) + "-" + std::to_string(c.ae) + " vs " + std::to_string(c.bs) + "-" +
                     std::to_string(c.be));
        // Each case is checked in both orders and against itself, so the rule must be symmetric
        // and must never report a self-conflict.
        TDistinctTimeHolder a(c.as, c.ae, c.qa, nullptr), b(c.bs, c.be, c.qb, nullptr);
        EXPECT_EQ(TTimeDistinctGeneric::InConflict(&a, &b), c.conflict);
        EXPECT_EQ(TTimeDistinctGeneric::InConflict(&b, &a), c.conflict);
        EXPECT_FALSE(TTimeDistinctGeneric::InConflict(&a, &a));
    }
    EXPECT_FALSE(TTimeDistinctGeneric::InConflict(nullptr, nullptr));
}

TEST(TimeDistinctHolders, RoundingToWholeSecondsTable) {
    // The date only anchors times inside one real day; rounding goes to the nearest whole second,
    // with halves kept apart by 0.4 and 0.6.
    const double day = EncodeDate(2027, 3, 15);
    struct Case {
        double in, out;
    };
    const Case cases[] = {
        {day + 8 * kHour, day + 8 * kHour},
        {day + 8 * kHour + 0.4 * kSecond, day + 8 * kHour},
        {day + 8 * kHour + 0.6 * kSecond, day + 8 * kHour + kSecond},
        {day + 8 * kHour + 2.4 * kSecond, day + 8 * kHour + 2 * kSecond},
        {day + 8 * kHour + 3.7 * kSecond, day + 8 * kHour + 4 * kSecond},
        {day + 1 - 0.2 * kSecond, day + 1}, // rounds up into the next day
        {day, day},
    };
    for (const Case& c : cases) EXPECT_NEAR(xo::RoundToWholeSeconds(c.in), c.out, 1e-9) << c.in;
    EXPECT_THROW(xo::RoundToWholeSeconds(kNaN), Exception);
    // 1e12 days is out of range and must throw, as NaN does, rather than return a value.
    EXPECT_THROW(xo::RoundToWholeSeconds(1e12), Exception);
}

// ---- Layout: the Part's examples ----------------------------------------------------------------------
TEST(TimeDistinctLayout, ExamplesTable) {
    const double d = EncodeDate(2027, 3, 15);
    auto at = [&](double h) { return d + h * kHour; };
    struct Case {
        const char* name;
        std::vector<Span> spans;
        std::vector<int> positions;
        // subRows is 0 when nothing conflicts, and then every position stays 0.
        int subRows;
    };
    const Case cases[] = {
        {"overlap: the later one gets 1; a free one keeps 0",
         {{at(8), at(10), "0"}, {at(9), at(11), "0"}, {at(12), at(13), "0"}},
         {2, 1, 0},
         2},
        {"touching spans do not conflict", {{at(8), at(10), "0"}, {at(10), at(12), "0"}}, {0, 0}, 0},
        {"two inside one: they share a sub-row",
         {{at(8), at(12), "0"}, {at(9), at(10), "0"}, {at(10.5), at(11.5), "0"}},
         {2, 1, 1},
         2},
        {"other layers do not conflict", {{at(8), at(10), "0"}, {at(8), at(10), "1"}}, {0, 0}, 0},
        {"between layers (one identifier)", {{at(8), at(10), ""}, {at(8), at(10), ""}}, {2, 1}, 2},
        {"an empty span is one second long", {{at(8), at(8), "0"}, {at(8), at(9), "0"}}, {2, 1}, 2},
        {"two layers share the sub-rows",
         {{at(8), at(10), "0"}, {at(9), at(11), "0"}, {at(8), at(10), "1"}, {at(9), at(11), "1"}},
         {2, 1, 2, 1},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDistinctTimeHolderList list;
        for (const Span& s : c.spans) list.Add(s.start, s.stop, s.qid, nullptr);
        TTimeDistinctGeneric layout(&list);
        EXPECT_EQ(layout.HasConflicts(), c.subRows > 0);
        EXPECT_FALSE(layout.ResolveConflicts());
        EXPECT_EQ(Positions(list), c.positions);
        EXPECT_EQ(layout.ListOfListsCount(), c.subRows);
        // Each example is also laid out against the reference walk.
        EXPECT_TRUE(LaysOutLikeTheLoop(c.spans));
    }
}

TEST(TimeDistinctLayout, RoundedTimesCanStopConflicting) {
    const double d = EncodeDate(2027, 3, 15);
    // Apart by less than half a second: after rounding they touch.
    TDistinctTimeHolderList list;
    // The first stop is 0.3 seconds past 10:00 and rounds down to 10:00, so it touches the second
    // span instead of overlapping it.
    list.Add(xo::RoundToWholeSeconds(d + 8 * kHour), xo::RoundToWholeSeconds(d + 10 * kHour + 0.3 * kSecond), "", nullptr);
    list.Add(xo::RoundToWholeSeconds(d + 10 * kHour), xo::RoundToWholeSeconds(d + 11 * kHour), "", nullptr);
    TTimeDistinctGeneric layout(&list);
    EXPECT_FALSE(layout.HasConflicts());
    layout.ResolveConflicts();
    EXPECT_EQ(Positions(list), (std::vector<int>{0, 0}));
}

TEST(TimeDistinctLayout, ATerminatedCallerStopsAtOnce) {
    TDistinctTimeHolderList list;
    for (int i = 0; i < 200; ++i) list.Add(0, 1, "", nullptr);
    IdleThread caller;
    caller.Terminate();
    // The caller is terminated before the layout runs; 200 identical spans would all conflict, yet
    // nothing is reported or placed.
    TTimeDistinctGeneric layout(&list, &caller);
    EXPECT_EQ(layout.CallerThread(), &caller);
    EXPECT_FALSE(layout.HasConflicts());
    EXPECT_FALSE(layout.ResolveConflicts());
    for (int p : Positions(list)) EXPECT_EQ(p, 0);
    EXPECT_EQ(layout.ListOfListsCount(), 0);
}

TEST(TimeDistinctLayout, EmptyAndNullInputs) {
    TDistinctTimeHolderList list;
    TTimeDistinctGeneric layout(&list);
    EXPECT_FALSE(layout.HasConflicts());
    EXPECT_FALSE(layout.ResolveConflicts());
    EXPECT_EQ(layout.ListOfLists(0), nullptr);
    // A null holder and a null list are accepted without effect.
    layout.MoveToConflictFreePosition(nullptr);
    TTimeDistinctGeneric none(nullptr);
    EXPECT_FALSE(none.ResolveConflicts());
}

// ---- Layout: the same result as the loop -------------------------------------------------------------
TEST(TimeDistinctLayout, AdversarialInputsLayOutLikeTheLoop) {
    struct Case {
        const char* name;
        std::vector<Span> spans;
    };
    std::vector<Case> cases;
    auto make = [&](const char* name, int n, auto f) {
        Case c{name, {}};
        for (int i = 0; i < n; ++i) c.spans.push_back(f(i));
        cases.push_back(std::move(c));
    };
    // Each generator yields at most 400 spans, which keeps the reference's quadratic walks short.
    make("all equal", 300, [](int) { return Span{5, 9, ""}; });
    make("all nested", 300, [](int i) { return Span{double(i), double(1000 - i), ""}; });
    make("all nested, inside out", 300, [](int i) { return Span{double(300 - i), double(700 + i), ""}; });
    make("all touching", 300, [](int i) { return Span{double(i), double(i + 1), ""}; });
    make("staircase", 300, [](int i) { return Span{double(i), double(i + 7), ""}; });
    make("staircase backwards", 300, [](int i) { return Span{double(300 - i), double(307 - i), ""}; });
    make("zero-length at one point", 100, [](int i) { return Span{3, 3 + (i % 2 ? 1.0 : 0.0), ""}; });
    // Starts repeat every 13 and identifiers every 17, so spans with equal times often carry
    // different quantities.
    make("many layers", 400, [](int i) { return Span{double(i % 13), double(i % 13 + 5), std::to_string(i % 17)}; });
    make("two busy periods", 300,
         [](int i) { return i % 2 ? Span{double(i % 5), 100.0 + i % 7, ""} : Span{1000.0 + i % 3, 1100.0 + i % 11, ""}; });
    make("inverted and empty mixed", 200, [](int i) {
        return i % 3 == 0 ? Span{double(i % 20) + 3, double(i % 20), ""} : Span{double(i % 20), double(i % 20) + 2, ""};
    });
    make("infinities and NaN", 120, [](int i) {
        // Index i % 6 picks the start and (i / 6) % 6 the stop, so 120 spans run through all 36
        // pairs of these values more than three times.
        const double v[] = {-kInf, 0, 5, kInf, kNaN, 2};
        return Span{v[i % 6], v[(i / 6) % 6], ""};
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(LaysOutLikeTheLoop(c.spans));
    }
}

TEST(TimeDistinctLayout, RandomInputsLayOutLikeTheLoop) {
    // The seed is printed and traced so that a failing round can be run again.
    const unsigned seed = xo::test::TestSeed();
    std::cout << "TimeDistinctLayout seed " << seed << std::endl;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    for (int round = 0; round < 600; ++round) {
        // n can be 0, so empty lists are covered too.
        const int n = int(rng() % 80);
        const int grid = 1 + int(rng() % 40); // a small grid makes ties and touching common
        const int layers = 1 + int(rng() % 3);
        const int maxLen = 1 + int(rng() % 15);
        std::vector<Span> spans;
        for (int i = 0; i < n; ++i) {
            double s = double(rng() % unsigned(grid));
            double e = s + double(rng() % unsigned(maxLen));
            // Each special case comes up for about one span in twenty; the rest stay whole numbers
            // on the grid.
            switch (rng() % 20) {
            case 0: std::swap(s, e); break; // inverted
            case 1: e = s; break;           // empty: lengthened by Add
            case 2: s = kNaN; break;
            // A start half a unit off the grid makes overlaps that are not whole units long.
            case 3: s = s + 0.5; break;
            default: break;
            }
            spans.push_back({s, e, std::to_string(rng() % unsigned(layers))});
        }
        SCOPED_TRACE("round " + std::to_string(round));
        // ASSERT stops at the first failing round so that its trace is the one reported.
        ASSERT_TRUE(LaysOutLikeTheLoop(spans));
    }
}

TEST(TimeDistinctLayout, LayingOutAgainKeepsEarlierSubRowsLikeTheLoop) {
    // A second walk over the same object: holders already placed stay, new ones fill in
    // around the earlier sub-rows (also those placed one by one).
    const unsigned seed = xo::test::TestSeed();
    std::cout << "TimeDistinctLayoutAgain seed " << seed << std::endl;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // One list and one layout object live through all three steps of a round, so later walks
        // see the sub-rows built by earlier ones.
        TDistinctTimeHolderList list;
        TTimeDistinctGeneric layout(&list);
        Reference ref;
        auto addSome = [&] {
            const int n = int(rng() % 30);
            for (int i = 0; i < n; ++i) {
                double s = double(rng() % 20);
                list.Add(s, s + double(rng() % 6), std::to_string(rng() % 2), nullptr);
            }
            AppendToReference(ref, list);
        };
        for (int step = 0; step < 3; ++step) {
            addSome();
            // On about a third of the steps one unplaced holder is placed alone first, in the
            // layout and in the reference alike.
            if (rng() % 3 == 0 && list.Count() > 0) {
                const int k = int(rng() % unsigned(list.Count()));
                if (list.Get(k)->DistinctPosition() == 0) {
                    layout.MoveToConflictFreePosition(list.Get(k));
                    ref.Move(k);
                }
            }
            // The walk after new holders were added must leave earlier positions alone and fit the
            // new holders around them, just as the reference does.
            layout.ResolveConflicts();
            ref.Loop(true);
            ASSERT_TRUE(SameLayout(ref, layout, list));
        }
    }
}
