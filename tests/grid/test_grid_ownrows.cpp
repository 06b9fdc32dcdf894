// Rows added with AddRow / InsertRow in a long grid: only a window of them is loaded and only
// the rows asked for (on screen) have cells; rows that come back show the texts and fire the
// events they would with eager cells; what the application set on a row stays.
#include "test_grid_kit.h"
#include "tests/common/xoTestSeed.h"

#include <cstdio>
#include <algorithm>
#include <map>
#include <random>

using namespace gridtest;

namespace {

struct OwnRows : GridFixture {
    bool CheckObjectOrder = true;
    // InitContent calls per row object.
    std::map<const TObject*, int> Inits;

    void Build(int rows, int cols = 3) {
        Make(400, 300);
        Grid->fInitContent = [this](TBabGridView_Custom*, TBabSimpleCellStringData* d) {
            FillText(d);
            if (!d->BabCell()->IsFixed()) ++Inits[d->BabCell()->AxisContentItemY()->Value()];
        };
        for (int c = 0; c < cols; ++c)
            AddColumn("C" + std::to_string(c), 60);
        for (int r = 0; r < rows; ++r)
            AddRow({"r" + std::to_string(r) + "c0", "r" + std::to_string(r) + "c1", "r" + std::to_string(r) + "c2"});
    }
    TAxisContentList* Rows() { return Grid->MainGrid()->AxisContentListY(); }
    // Cells that exist in scrolled rows.
    int ScrolledCells() {
        TCellMatris* m = Grid->MainGrid()->CellMatris();
        int n = 0;
        for (int lx = 0; lx < m->LoadedCountX(); ++lx)
            for (int ly = Rows()->FixedItems(); ly < m->LoadedCountY(); ++ly)
                n += m->LoadedCell(lx, ly) != nullptr;
        return n;
    }
    void ScrollTo(int top) {
        Grid->MainGrid()->SetTop(top);
        Paint();
    }
    // Every cell on screen shows the texts of its row's object, the one at its index.
    void ExpectScreenTexts() {
        TAxisContentList* rows = Rows();
        ASSERT_GT(rows->VisibleCount(), 1);
        for (int k = 0; k < rows->VisibleCount(); ++k) {
            TAxisContentItem* row = rows->Visibles(k);
            const int y = row->ListIndex();
            if (y < rows->FixedItems()) continue;
            auto* o = dynamic_cast<TRowObject*>(row->Value());
            ASSERT_NE(o, nullptr) << "row " << y;
            if (CheckObjectOrder) {
                EXPECT_EQ(o, Objects[size_t(y - rows->FixedItems())].get()) << "row " << y;
            }
            for (int c = 0; c < 2; ++c) {
                TBabCell* cell = Grid->MainGrid()->CellMatris()->LoadedCell(c + Grid->MainGrid()->FixedCols(),
                                                                            row->LoadedListIndex());
                ASSERT_NE(cell, nullptr) << "row " << y << " column " << c;
                EXPECT_EQ(Grid->GetText(cell), o->Texts[size_t(c)]) << "row " << y << " column " << c;
            }
        }
    }
};

TEST_F(OwnRows, AFewThousandRowsKeepAWindowLoadedAndCellsOnlyWhereAsked) {
    Build(3000);
    EXPECT_EQ(Grid->CellCountY(), 3001);
    EXPECT_LE(Rows()->LoadedCount(), 1 + TAxisContentList::MaxLoadWindow * 3 / 2);
    EXPECT_EQ(ScrolledCells(), 0);
    EXPECT_TRUE(Inits.empty());
    Show();
    ExpectScreenTexts();
    const int shown = Rows()->VisibleCount();
    EXPECT_LE(ScrolledCells(), 3 * (shown + 10)); // what a layout pass measures past the last row
    const TObject* first = Objects[0].get();
    EXPECT_EQ(Inits[first], 3);

    for (int top : {2900, 1500, 2999, 1}) {
        ScrollTo(top);
        ExpectScreenTexts();
        EXPECT_LE(Rows()->LoadedCount(), 1 + TAxisContentList::MaxLoadWindow + 2 * shown);
    }
    // Row 0 went and came back: its cells were made again, with the same texts.
    EXPECT_EQ(Inits[first], 6);
    EXPECT_EQ(Text(1, 1), "r0c0");
    // Every row still stands for its object, loaded or not.
    for (int y = 1; y < Grid->CellCountY(); ++y)
        ASSERT_EQ(Rows()->ValueAt(y), Objects[size_t(y - 1)].get()) << y;
}

// A shown grid that gets rows (many at a time, or one after a paint) asks for a paint itself:
// without any repaint by the caller, the rows are laid out on screen with their texts at the
// next turn of the event loop.
TEST_F(OwnRows, RowsAddedToAShownGridShowAtTheNextPaint) {
    Build(3);
    Show();
    for (int r = 3; r < 3000; ++r)
        AddRow({"r" + std::to_string(r) + "c0", "r" + std::to_string(r) + "c1", "x"});
    xo::test::Pump();
    EXPECT_TRUE(Rows()->Items(Rows()->FixedItems() + 5)->IsOnScreen());
    ExpectScreenTexts();
    // Then rows in front, one at a time after each paint.
    for (int k = 0; k < 3; ++k) {
        Objects.insert(Objects.begin(), std::make_unique<TRowObject>());
        Objects.front()->Texts = {"front" + std::to_string(k), "f", "f"};
        Grid->InsertRow(Rows()->FixedItems(), Objects.front().get());
        xo::test::Pump();
        ExpectScreenTexts();
    }
}

// The application's axis-change handler frees the grid while rows are added: on the first
// change, on one after it (before any layout), and on the change the grid reports when it lets
// the rows it added go in a batch. AddRow and InsertRow answer none, and nothing is touched after.
TEST_F(OwnRows, AHandlerFreesTheGridWhileRowsAreAdded) {
    struct TCase {
        const char* when;
        std::function<bool(int call, int loaded)> frees;
        bool insert;
    };
    int peak = 0;
    const std::vector<TCase> cases = {
        {"first change", [](int call, int) { return call == 1; }, false},
        {"a later change", [](int call, int) { return call == 3; }, true},
        // The loaded rows went down: the batch is being unloaded.
        {"the batch",
         [&peak](int, int loaded) {
             const bool down = loaded < peak;
             peak = std::max(peak, loaded);
             return down;
         },
         false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.when);
        Build(1200);
        Paint();
        bool freed = false;
        int calls = 0;
        TAxisContentList* rows = Rows();
        Grid->fOnAxisChanged = [&](TObject*) {
            if (!freed && c.frees(++calls, rows->LoadedCount())) {
                freed = true;
                Form.reset();
            }
        };
        for (int i = 0; i < 1000 && !freed; ++i) {
            Objects.push_back(std::make_unique<TRowObject>());
            TAxisContentItem* it = c.insert ? Grid->InsertRow(rows->FixedItems(), Objects.back().get())
                                            : Grid->AddRow(Objects.back().get());
            if (freed) {
                EXPECT_EQ(it, nullptr);
            }
        }
        EXPECT_TRUE(freed);
        xo::test::Pump();
        Form.reset();
        Objects.clear();
    }
}

TEST_F(OwnRows, TheReturnedItemIsTheNewRow) {
    Build(1200);
    Show();
    TRowObject extra;
    extra.Texts = {"x", "y", "z"};
    TAxisContentItem* added = Grid->AddRow(&extra);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->Value(), &extra);
    EXPECT_EQ(added->ListIndex(), 1201);
    EXPECT_EQ(Text(1, 1201), "x");
    TAxisContentItem* inserted = Grid->InsertRow(600, &extra);
    ASSERT_NE(inserted, nullptr);
    EXPECT_EQ(inserted->Value(), &extra);
    EXPECT_EQ(inserted->ListIndex(), 600);
    EXPECT_EQ(Text(3, 600), "z");
    EXPECT_EQ(Text(1, 601), "r599c0");
    EXPECT_EQ(Text(1, 1202), "x");
}

// A grid of up to 1,000 rows keeps every row loaded, as added: the items AddRow gave stay.
TEST_F(OwnRows, AThousandRowsStayLoaded) {
    Build(1000);
    std::vector<TAxisContentItem*> items;
    for (int y = 1; y <= 1000; ++y)
        items.push_back(Rows()->Items(y));
    Show();
    for (int top : {900, 400, 0})
        ScrollTo(top);
    Grid->SortColumn(0, false);
    EXPECT_EQ(Rows()->LoadedCount(), 1001);
    for (TAxisContentItem* item : items)
        EXPECT_EQ(Rows()->Items(item->ListIndex()), item);
}

// What the application sets on a row or on its cells is not made again by InitContent: the row
// keeps it however far the grid scrolls away and back.
TEST_F(OwnRows, WhatTheApplicationSetOnARowStays) {
    struct TCase {
        const char* name;
        std::function<void(OwnRows&, int row)> set;
        std::function<void(OwnRows&, int row)> check;
    };
    const std::vector<TCase> cases = {
        {"text", [](OwnRows& f, int y) { f.Grid->SetText(f.Cell(2, y), "edited"); },
         [](OwnRows& f, int y) { EXPECT_EQ(f.Text(2, y), "edited"); }},
        {"row height", [](OwnRows& f, int y) { f.Grid->SetRowHeight(y, 41); },
         [](OwnRows& f, int y) { EXPECT_EQ(f.Grid->GetRowHeight(y), 41); }},
        {"hidden", [](OwnRows& f, int y) { f.Rows()->Items(y)->SetHide(true); },
         [](OwnRows& f, int y) { EXPECT_TRUE(f.Rows()->Items(y)->Hide()); }},
        {"selected", [](OwnRows& f, int y) { f.Cell(1, y)->SetSelected(true); },
         [](OwnRows& f, int y) { EXPECT_TRUE(f.Cell(1, y)->Selected()); }},
        {"user reference", [](OwnRows& f, int y) { f.Cell(3, y)->BabCellData()->SetUserReference(f.Grid); },
         [](OwnRows& f, int y) { EXPECT_EQ(f.Cell(3, y)->BabCellData()->UserReference(), f.Grid); }},
        {"focus", [](OwnRows& f, int y) { f.Grid->SetFocusedCell(f.Cell(2, y)); },
         [](OwnRows& f, int y) {
             ASSERT_NE(f.Grid->GetFocusedCell(), nullptr);
             EXPECT_EQ(f.Grid->GetFocusedCell()->AxisContentItemY()->ListIndex(), y);
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        Build(2500);
        Show();
        const int y = 5;
        c.set(*this, y);
        Paint();
        ScrollTo(2400);
        ScrollTo(1200);
        ScrollTo(0);
        c.check(*this, y);
        EXPECT_EQ(Text(1, y), "r4c0");
        TearDown();
        Objects.clear();
        Inits.clear();
    }
}

// Insertions, removals and moves anywhere in the axis, loaded or not, keep every row's object
// at its index; shown rows have the texts of theirs.
TEST_F(OwnRows, RowObjectsFollowInsertDropAndMove) {
    const unsigned seed = xo::test::TestSeed(4242);
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::printf("OwnRows seed: %u\n", seed);
    std::mt19937 rnd(seed);
    Build(1500);
    Show();
    std::vector<TRowObject*> model;
    for (auto& o : Objects)
        model.push_back(o.get());
    auto pick = [&](int n) { return int(rnd() % unsigned(std::max(n, 1))); };
    for (int step = 0; step < 300; ++step) {
        const int n = int(model.size());
        switch (rnd() % 5) {
        case 0: {
            const int at = pick(n + 1);
            Objects.push_back(std::make_unique<TRowObject>());
            Objects.back()->Texts = {"n" + std::to_string(step), "b", "c"};
            Grid->InsertRow(at + 1, Objects.back().get());
            model.insert(model.begin() + at, Objects.back().get());
            break;
        }
        case 1:
            if (n > 1) {
                const int at = pick(n);
                Rows()->Drop(at + 1);
                model.erase(model.begin() + at);
            }
            break;
        case 2: {
            const int a = pick(n), b = pick(n);
            Rows()->Move(a + 1, b + 1);
            TRowObject* o = model[size_t(a)];
            model.erase(model.begin() + a);
            model.insert(model.begin() + b, o);
            break;
        }
        case 3:
            ScrollTo(1 + pick(n));
            break;
        default: {
            Objects.push_back(std::make_unique<TRowObject>());
            Objects.back()->Texts = {"a" + std::to_string(step), "b", "c"};
            Grid->AddRow(Objects.back().get());
            model.push_back(Objects.back().get());
            break;
        }
        }
        ASSERT_EQ(Grid->CellCountY(), int(model.size()) + 1) << "step " << step;
        if (step % 25 == 0 || step == 299) {
            for (int y = 1; y < Grid->CellCountY(); ++y)
                ASSERT_EQ(Rows()->ValueAt(y), model[size_t(y - 1)]) << "step " << step << " row " << y;
            Paint();
            for (int k = 0; k < Rows()->VisibleCount(); ++k) {
                TAxisContentItem* row = Rows()->Visibles(k);
                const int y = row->ListIndex();
                if (y < 1) continue;
                ASSERT_EQ(Text(1, y), model[size_t(y - 1)]->Texts[0]) << "step " << step << " row " << y;
            }
        }
    }
}

// A sort reads every row's key (loading what is not loaded, a window at a time) and reorders
// the rows in one pass: every row keeps its object, an edited or selected row its state.
TEST_F(OwnRows, SortingReordersLoadedAndUnloadedRows) {
    const int n = 3000;
    CheckObjectOrder = false;
    Make(400, 300);
    Grid->fInitContent = [this](TBabGridView_Custom*, TBabSimpleCellStringData* d) { FillText(d); };
    for (int c = 0; c < 3; ++c)
        AddColumn("C" + std::to_string(c), 60)->SetSortEnable(true);
    for (int r = 0; r < n; ++r) {
        char key[16];
        std::snprintf(key, sizeof key, "k%04d", (r * 7919) % 1000); // three rows per key
        AddRow({"r" + std::to_string(r), key, "x"});
    }
    Show();
    ScrollTo(1500);
    Grid->SetText(Cell(3, 1600), "edited");
    Cell(1, 1601)->SetSelected(true);
    TRowObject* edited = Objects[1599].get();
    TRowObject* selected = Objects[1600].get();
    std::vector<TRowObject*> expected;
    for (auto& o : Objects)
        expected.push_back(o.get());
    std::stable_sort(expected.begin(), expected.end(),
                     [](TRowObject* a, TRowObject* b) { return a->Texts[1] < b->Texts[1]; });
    for (bool down : {false, true}) {
        SCOPED_TRACE(down ? "down" : "up");
        Grid->SortColumn(1, down);
        // The key ends in the row's index: the other direction turns the whole order round.
        if (down) std::reverse(expected.begin(), expected.end());
        EXPECT_LE(Rows()->LoadedCount(), 1 + TAxisContentList::MaxLoadWindow);
        for (int y = 1; y <= n; ++y)
            ASSERT_EQ(Rows()->ValueAt(y), expected[size_t(y - 1)]) << "row " << y;
        for (int top : {1, 1400, 2990}) {
            ScrollTo(top);
            ExpectScreenTexts();
        }
        const auto at = [&](TRowObject* o) {
            return int(std::find(expected.begin(), expected.end(), o) - expected.begin()) + 1;
        };
        EXPECT_EQ(Text(3, at(edited)), "edited");
        EXPECT_TRUE(Cell(1, at(selected))->Selected());
        EXPECT_EQ(Text(1, at(selected)), selected->Texts[0]);
    }
}

// The key of an unloaded row is read from a cell of the sorting column made for it alone: its
// InitContent sees the row's index and object as it would with the row loaded, no row is loaded
// for it and no cell of another column is made.
TEST_F(OwnRows, SortingMakesOnlyTheKeyCellOfAnUnloadedRow) {
    const int n = 3000;
    Make(400, 300);
    int sortCalls = 0, otherCalls = 0, loadedPeak = 0;
    std::string fault;
    bool sorting = false;
    Grid->fInitContent = [&](TBabGridView_Custom*, TBabSimpleCellStringData* d) {
        FillText(d);
        TBabCell* c = d->BabCell();
        if (!sorting || c->IsFixed()) return;
        loadedPeak = std::max(loadedPeak, Rows()->LoadedCount());
        if (Grid->CellToColumn(c)->Index() != 1) {
            ++otherCalls;
            return;
        }
        ++sortCalls;
        const int y = c->AxisContentItemY()->ListIndex();
        if (fault.empty() && (y < 1 || y > n || c->AxisContentItemY()->Value() != Objects[size_t(y - 1)].get()))
            fault = "InitContent saw row " + std::to_string(y) + " with another row's object";
    };
    for (int c = 0; c < 3; ++c)
        AddColumn("C" + std::to_string(c), 60)->SetSortEnable(true);
    for (int r = 0; r < n; ++r)
        AddRow({"r" + std::to_string(r), "k" + std::to_string((r * 7919) % 1000), "x"});
    Show();
    ScrollTo(1500);
    const int loadedBefore = Rows()->LoadedCount();
    ASSERT_LT(loadedBefore, n);
    sorting = true;
    Grid->SortColumn(1, false);
    sorting = false;
    EXPECT_EQ(fault, "");
    EXPECT_GE(sortCalls, n - loadedBefore);
    EXPECT_EQ(otherCalls, 0);
    EXPECT_LE(loadedPeak, loadedBefore);
    const auto key = [&](int y) { return static_cast<TRowObject*>(Rows()->ValueAt(y))->Texts[1]; };
    for (int y = 2; y <= n; ++y)
        ASSERT_LE(key(y - 1), key(y)) << "row " << y;
}

// With OnGetRowText the keys of unloaded rows are read through it: the sort makes no cells for
// rows that are not shown, and orders them as their cells' texts would.
TEST_F(OwnRows, SortingReadsUnloadedRowsThroughOnGetRowText) {
    Build(2000);
    Grid->Columns()->GetColumn(0)->SetSortEnable(true);
    int asked = 0;
    Grid->fOnGetRowText = [&](TBabGridView_Custom*, int x, int y, String& text) {
        ++asked;
        auto* o = dynamic_cast<TRowObject*>(Rows()->ValueAt(y));
        if (!o || x < 1 || x > 3) return false;
        text = o->Texts[size_t(x - 1)];
        return true;
    };
    Show();
    const int initsBefore = [&] {
        int s = 0;
        for (auto& [o, c] : Inits)
            s += c;
        return s;
    }();
    Grid->SortColumn(0, true); // "r999c0" first ... "r0c0" last, as texts
    int inits = 0;
    for (auto& [o, c] : Inits)
        inits += c;
    EXPECT_GT(asked, 1500);
    EXPECT_LE(inits - initsBefore, 3 * 60); // the rows on screen, nothing more
    std::vector<TRowObject*> expected;
    for (auto& o : Objects)
        expected.push_back(o.get());
    std::stable_sort(expected.begin(), expected.end(),
                     [](TRowObject* a, TRowObject* b) { return a->Texts[0] < b->Texts[0]; });
    std::reverse(expected.begin(), expected.end());
    CheckObjectOrder = false;
    for (int y = 1; y <= 2000; ++y)
        ASSERT_EQ(Rows()->ValueAt(y), expected[size_t(y - 1)]) << "row " << y;
    Paint();
    ExpectScreenTexts();
}

// A key in a long grid without a focused cell focuses the cell at (Left, Top), loaded again if
// its row went, and then moves as the key says: a move selects the cell it reaches alone; a key
// with nowhere to go (Left in the first column, Up on the first row) leaves that cell focused and
// the selection as it was.
TEST_F(OwnRows, AKeyWithoutAFocusedCellStartsAtLeftTop) {
    struct Case {
        int top;
        uint16_t key;
        int focusRow; // data row of the focused cell afterwards
        bool moved;   // whether the key moved the focus from (Left, Top)
    };
    const Case cases[] = {{0, VK_LEFT, 0, false}, {0, VK_UP, 0, false},   {0, VK_DOWN, 1, true},
                          {1500, VK_LEFT, 1500, false}, {1500, VK_RIGHT, 1500, true}, {1500, VK_UP, 1499, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("top " + std::to_string(c.top) + ", key " + std::to_string(c.key));
        Build(3000);
        Show();
        const int F = Rows()->FixedItems();
        // A cell far away selected, then its focus taken away: no focused cell, one selected.
        Grid->SetFocusedCell(Grid->GetCell(Grid->MainGrid()->FixedCols() + 1, F + 2500));
        TBabCell* far = Grid->GetCell(Grid->MainGrid()->FixedCols() + 1, F + 2500);
        far->SetSelected(true);
        Grid->SetFocusedCell(nullptr);
        ScrollTo(F + c.top);
        ASSERT_EQ(Grid->MainGrid()->FocusedCell(), nullptr);
        xo::test::PressKey(Grid, c.key);
        xo::test::Pump();
        Paint();
        TBabCell* f = Grid->MainGrid()->FocusedCell();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->AxisContentItemY()->ListIndex(), F + c.focusRow);
        const int col = f->AxisContentItemX()->ListIndex() - Grid->MainGrid()->FixedCols();
        EXPECT_EQ(col, c.key == VK_RIGHT ? 1 : 0);
        EXPECT_EQ(f->Selected(), c.moved);
        // The far cell keeps its selection only when the key moved nothing.
        TBabCell* back = Grid->GetCell(Grid->MainGrid()->FixedCols() + 1, F + 2500);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->Selected(), !c.moved);
        TearDown();
        Objects.clear();
    }
}

} // namespace
