// Rows that keep their values while unloaded and get cells on demand: the cell matrix keeps only
// the entries it needs (rows added at the end take none until a cell of theirs is made), and
// rows that hold nothing may go in one step (UnloadBare).
#include "xoGridEngineTestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>

#include "tests/common/xoTestSeed.h"

using namespace gridtest;

namespace {

int Id(TAxisContentItem* item) {
    return item && item->Value() ? static_cast<TTag*>(item->Value())->Id : -1;
}

// A root with three tagged columns and value-keeping rows; each leaf's text names the tags of
// its column and row, so a cell on the wrong row, or a row back with the wrong value, shows.
struct LazyGrid {
    TTestViewer v{true};
    TBabGridCellForViewer* g = v.root();
    TAxisContentList* X = g->AxisContentListX();
    TAxisContentList* Y = g->AxisContentListY();
    std::vector<std::unique_ptr<TTag>> tags;

    LazyGrid() {
        v.OnInitSimple = [](TTestSimpleData* d) {
            d->Text = std::to_string(Id(d->AxisContentItemX())) + ":" + std::to_string(Id(d->AxisContentItemY()));
        };
        Y->SetKeepsValues();
        for (int i = 0; i < 3; ++i)
            X->AddNew(NewTag());
    }
    TTag* NewTag() {
        tags.push_back(std::make_unique<TTag>(int(tags.size())));
        return tags.back().get();
    }
    static std::string TextOf(TBabCell* c) {
        return c ? static_cast<TTestSimpleData*>(c->BabCellData())->Text : "none";
    }
    std::string Expected(int x, TObject* rowValue) const {
        return std::to_string(Id(X->Items(x))) + ":" +
               std::to_string(rowValue ? static_cast<TTag*>(rowValue)->Id : -1);
    }
};

} // namespace

// Random inserts, drops, moves, permutations, cell requests far and near (window jumps), and
// unloading, against a list of the rows' values. After each step every row has its value, every
// cell in the matrix sits on its own row and column with its row's text, and the matrix answers
// rightly which rows have no cell.
TEST(LazyRows, RandomOperationsKeepValuesAndCellsInPlace) {
    const unsigned base = xo::test::TestSeed();
    for (unsigned seed = base; seed < base + 4; ++seed) {
        std::printf("[   seed   ] %u\n", seed);
        SCOPED_TRACE("seed " + std::to_string(seed));
        LazyGrid t;
        std::mt19937 rng(seed);
        auto pick = [&](int n) { return int(rng() % unsigned(std::max(n, 1))); };
        std::vector<TObject*> model;
        for (int i = 0; i < 700; ++i) {
            model.push_back(t.NewTag());
            t.Y->AddNew(model.back());
        }
        TBabCellGuard guard;
        for (int step = 0; step < 400; ++step) {
            const int n = int(model.size());
            switch (pick(11)) {
            case 0: { // append
                model.push_back(t.NewTag());
                t.Y->AddNew(model.back());
                break;
            }
            case 1: { // insert anywhere
                const int i = pick(n + 1);
                model.insert(model.begin() + i, t.NewTag());
                t.Y->InsertNew(i, model[size_t(i)]);
                break;
            }
            case 2: { // remove
                if (n < 2) break;
                const int i = pick(n);
                model.erase(model.begin() + i);
                t.Y->Drop(i);
                break;
            }
            case 3: { // move
                if (n < 2) break;
                const int a = pick(n), b = pick(n);
                TObject* o = model[size_t(a)];
                model.erase(model.begin() + a);
                model.insert(model.begin() + b, o);
                t.Y->Move(a, b);
                break;
            }
            case 4: { // reorder a tail in one pass
                const int first = pick(n);
                std::vector<int> old(size_t(n - first));
                for (size_t k = 0; k < old.size(); ++k)
                    old[k] = first + int(k);
                std::shuffle(old.begin(), old.end(), rng);
                std::vector<TObject*> next(model.begin(), model.begin() + first);
                for (int o : old)
                    next.push_back(model[size_t(o)]);
                model.swap(next);
                t.Y->Permute(first, old);
                break;
            }
            case 5:
            case 6: { // ask for cells, near the window or far from it
                for (int k = 0; k < 4; ++k) {
                    const int x = pick(3), y = pick(n);
                    TBabCell* c = t.g->CellMatris()->getCell(x, y);
                    ASSERT_NE(c, nullptr) << x << "," << y;
                    EXPECT_EQ(LazyGrid::TextOf(c), t.Expected(x, model[size_t(y)])) << x << "," << y;
                }
                break;
            }
            case 7: { // let rows that hold nothing go, at the back of some run
                if (t.Y->LoadedCount() == 0) break;
                const int last = pick(t.Y->LoadedCount());
                t.Y->UnloadBare(last - pick(300), last);
                break;
            }
            case 8: { // hold a row, hide one, give one a second value
                if (t.Y->LoadedCount() == 0) break;
                TAxisContentItem* it = t.Y->Loaded(pick(t.Y->LoadedCount()));
                switch (pick(3)) {
                case 0: guard.Add(it); break;
                case 1: it->SetHide(!it->Hide()); break;
                default: it->SetValue2(it->Value2() ? nullptr : t.tags.front().get()); break;
                }
                break;
            }
            case 9:
                guard.Release();
                t.Y->Purge();
                break;
            default:
                t.Y->UnloadOne(pick(n));
                break;
            }
            ASSERT_EQ(t.Y->Count(), int(model.size())) << "step " << step;
            for (int i = 0; i < t.Y->Count(); ++i)
                ASSERT_EQ(t.Y->ValueAt(i), model[size_t(i)]) << "step " << step << " row " << i;
            TCellMatris* m = t.g->CellMatris();
            for (int ly = 0; ly < t.Y->LoadedCount(); ++ly) {
                bool any = false;
                for (int lx = 0; lx < t.X->LoadedCount(); ++lx) {
                    TBabCell* c = m->LoadedCell(lx, ly);
                    if (!c) continue;
                    any = true;
                    ASSERT_EQ(c->AxisContentItemY(), t.Y->Loaded(ly)) << "step " << step;
                    ASSERT_EQ(c->AxisContentItemX(), t.X->Loaded(lx)) << "step " << step;
                    ASSERT_EQ(LazyGrid::TextOf(c), t.Expected(lx, model[size_t(t.Y->IndexConvert_LoadedToReal(ly))]))
                        << "step " << step;
                }
                ASSERT_EQ(m->LoadedRowEmpty(ly), !any) << "step " << step << " loaded row " << ly;
                if (ly >= m->LoadedRowExtent()) ASSERT_FALSE(any);
            }
        }
    }
}

// UnloadBare takes rows from the back of the range and stops at the first that holds anything
// the axis could not make again from its value alone.
TEST(LazyRows, UnloadBareStopsAtARowThatHoldsSomething) {
    struct TCase {
        const char* what;
        std::function<void(LazyGrid&, TAxisContentItem*, TBabCellGuard&)> mark;
    };
    const std::vector<TCase> cases = {
        {"nothing", [](LazyGrid&, TAxisContentItem*, TBabCellGuard&) {}},
        {"a cell", [](LazyGrid& t, TAxisContentItem* it, TBabCellGuard&) {
             t.g->CellMatris()->getCell(1, it->ListIndex());
         }},
        {"hidden", [](LazyGrid&, TAxisContentItem* it, TBabCellGuard&) { it->SetHide(true); }},
        {"a second value", [](LazyGrid& t, TAxisContentItem* it, TBabCellGuard&) { it->SetValue2(t.tags[0].get()); }},
        {"a user size", [](LazyGrid&, TAxisContentItem* it, TBabCellGuard&) { it->SetUserSizeActive(true); }},
        {"a guard", [](LazyGrid&, TAxisContentItem* it, TBabCellGuard& g) { g.Add(it); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        LazyGrid t;
        for (int i = 0; i < 20; ++i)
            t.Y->AddNew(t.NewTag());
        // A cell in the first row makes the matrix hold entries for the rows before the marked one.
        t.g->CellMatris()->getCell(0, 0);
        TBabCellGuard guard;
        c.mark(t, t.Y->Items(15), guard);
        const int changes = t.v.AxisChanges;
        const bool held = std::string(c.what) != "nothing";
        EXPECT_EQ(t.Y->UnloadBare(5, 19), held ? 4 : 15);
        EXPECT_EQ(t.v.AxisChanges, changes + 1);
        EXPECT_EQ(t.v.UnloadPerformed, 0); // no handler is told
        EXPECT_EQ(t.Y->Count(), 20);
        EXPECT_EQ(t.Y->LoadedCount(), held ? 16 : 5);
        EXPECT_EQ(t.Y->IsLoaded(15), held);
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(Id(t.Y->Items(i)), t.tags[size_t(3 + i)]->Id) << i; // back with its value
        EXPECT_EQ(LazyGrid::TextOf(t.g->CellMatris()->getCell(2, 17)), t.Expected(2, t.Y->ValueAt(17)));
    }
}

TEST(LazyRows, UnloadBareNeedsARowAxisThatKeepsValues) {
    TTestViewer v{true};
    TAxisContentList* X = v.root()->AxisContentListX();
    TAxisContentList* Y = v.root()->AxisContentListY();
    for (int i = 0; i < 5; ++i)
        Y->AddNew(nullptr);
    X->AddNew(nullptr);
    EXPECT_EQ(Y->UnloadBare(0, 4), 0); // values not kept: they would be lost
    X->SetKeepsValues();
    EXPECT_EQ(X->UnloadBare(0, 4), 0); // columns never go this way
    Y->SetKeepsValues();
    EXPECT_EQ(Y->UnloadBare(3, 1), 0); // an empty range
    EXPECT_EQ(Y->UnloadBare(-10, 99), 0); // a column came with a cell in every row
    v.root()->CellMatris()->UnloadX(0);
    Y->ClearVisibles(); // as a layout pass starts: nothing counts as just loaded
    EXPECT_EQ(Y->UnloadBare(-10, 99), 5);
    EXPECT_EQ(Y->Count(), 5);
    EXPECT_EQ(Y->LoadedCount(), 0);
}
