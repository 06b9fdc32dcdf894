// The axis window under the operations that walk far: layout passes over many hidden rows,
// navigation steps, guards over cells, the scroll position when rows leave the axis, changes of
// the fixed count, and the selection across window jumps.
#include "xoGridEngineTestKit.h"

#include <gtest/gtest.h>

#include <vector>

using namespace gridtest;

namespace {

std::vector<int> OnScreenRows(TBabGridCell* g) {
    std::vector<int> r;
    for (int k = 0; k < g->AxisContentListY()->VisibleCount(); ++k)
        r.push_back(g->AxisContentListY()->Visibles(k)->ListIndex());
    return r;
}

std::vector<int> Range(int from, int to) {
    std::vector<int> r;
    for (int i = from; i <= to; ++i)
        r.push_back(i);
    return r;
}

// One column and theRows virtual rows; rows whose index passes theHidden are hidden as they load.
struct TVirtualGrid {
    TTestViewer v;
    TBabGridCellForViewer* g = v.root();
    std::function<bool(int)> hidden;
    explicit TVirtualGrid(int theRows, std::function<bool(int)> theHidden = nullptr) : hidden(theHidden) {
        TTestViewer::Fill(g, 1, 0);
        g->SetOnVirtualLoad([this](TBabGridCell*, TAxisContentItem* item, bool isRow) {
            if (isRow && hidden && hidden(item->ListIndex())) item->SetHide(true);
        });
        g->AxisContentListY()->AddUnloaded(theRows);
    }
    TAxisContentList* Y() const { return g->AxisContentListY(); }
    void Pass(int top, int rows = 30) {
        g->SetTop(top);
        g->CalcVisibleArea(TRect(0, 0, 100, rows * 20));
    }
    // The rows of the cells a draw reaches.
    std::vector<int> DrawnRows() {
        std::vector<int> rows;
        g->Draw(TRect(0, 0, 100, 600), [&](const TRect&, TBabCell* c, TBabDrawStateSet) {
            rows.push_back(c->AxisContentItemY()->ListIndex());
        });
        return rows;
    }
};

} // namespace

// A pass that walks past hundreds of hidden rows keeps its window: it shows the rows before and
// after them, with their heights, and draws their cells.
TEST(AxisWindow, LayoutPassOverManyHiddenRowsShowsTheRowsAfterThem) {
    TVirtualGrid t(2000, [](int i) { return i >= 10 && i < 700; });
    t.Pass(0);
    std::vector<int> expected = Range(0, 9);
    for (int i : Range(700, 720)) // the last one cut by the bottom edge
        expected.push_back(i);
    EXPECT_EQ(expected, OnScreenRows(t.g));
    for (int k = 0; k < t.Y()->VisibleCount(); ++k)
        EXPECT_EQ(20, t.Y()->Visibles(k)->CalculatedSize()) << k;
    EXPECT_EQ(expected, t.DrawnRows());
    // The same again: nothing changed, nothing moves.
    t.Pass(0);
    EXPECT_EQ(expected, OnScreenRows(t.g));
    // What is off screen went after the pass; the hidden rows between stay with the window.
    EXPECT_EQ(0, t.Y()->UnloadedPreCount());
    EXPECT_EQ(2000 - 721, t.Y()->UnloadedPostCount());
    EXPECT_EQ(30, t.g->VisibleRowCount());
}

// Down from the last shown row over a long run of hidden rows: the start cell is the answer, still
// alive, and keeps the focus.
TEST(AxisWindow, NavigationOverHiddenRowsKeepsTheStartCell) {
    TVirtualGrid t(2000, [](int i) { return i >= 10; });
    t.Pass(0);
    TBabCell* start = t.g->CellMatris()->getCell(0, 9);
    ASSERT_NE(nullptr, start);
    t.g->SetFocusedCell(start);
    xo::TWatch<TBabCell> alive(start);
    TBabCell* next = t.g->FindNeighbourCell(start, babdirDown, true);
    ASSERT_TRUE(alive);
    EXPECT_EQ(start, next);
    EXPECT_EQ(start, t.g->FocusedCell());
    // Up still works from there, and the next pass trims the window again.
    EXPECT_EQ("0,8", Where(t.g->FindNeighbourCell(start, babdirUp, true)));
    t.Pass(0);
    EXPECT_LE(t.Y()->LoadedCount(), 40);
}

// A guard keeps a cell (and its row) through a far jump of the window; released, the row may go.
TEST(AxisWindow, GuardKeepsACellThroughAWindowJump) {
    TVirtualGrid t(3000);
    t.Pass(0);
    TBabCell* cell = t.g->CellMatris()->getCell(0, 5);
    {
        TBabCellGuard guard(cell);
        EXPECT_TRUE(cell->AxisContentItemY()->Pinned());
        ASSERT_NE(nullptr, t.g->CellMatris()->getCell(0, 2000));
        ASSERT_EQ(cell, guard.Cell());
        EXPECT_EQ(5, cell->AxisContentItemY()->ListIndex());
        EXPECT_TRUE(t.Y()->IsLoaded(2000));
    }
    xo::TWatch<TBabCell> alive(cell);
    t.Pass(2500);
    EXPECT_FALSE(alive);
    EXPECT_EQ(2500, OnScreenRows(t.g).front());
}

// Every loaded row's cell entry is empty or holds the cell of that very row.
void ExpectCellsMatchRows(TBabGridCell* g) {
    TAxisContentList* Y = g->AxisContentListY();
    for (int ly = 0; ly < Y->LoadedCount(); ++ly)
        if (TBabCell* c = g->CellMatris()->LoadedCell(0, ly)) {
            EXPECT_EQ(Y->Loaded(ly), c->AxisContentItemY()) << ly;
        }
}

// Jumps while cells are guarded load what is held and the new window, nothing between: the held
// rows stay in runs of their own, at their indexes, with their cells.
TEST(AxisWindow, JumpsWhileGuardedLoadOnlyTheHeldRowsAndTheNewWindow) {
    TVirtualGrid t(100000);
    t.Pass(0);
    TBabCell* a = t.g->CellMatris()->getCell(0, 5);
    TBabCellGuard guardA(a);
    for (int top : {2000, 50000, 99000, 30000}) {
        SCOPED_TRACE(top);
        t.Pass(top);
        EXPECT_EQ(top, OnScreenRows(t.g).front());
        EXPECT_LE(t.Y()->LoadedCount(), 32); // the screen and the held row
        EXPECT_EQ(2, t.Y()->LoadedRunCount());
        EXPECT_FALSE(t.Y()->IsLoaded(1000));
        EXPECT_EQ(a, guardA.Cell());
        EXPECT_EQ(5, a->AxisContentItemY()->ListIndex());
        EXPECT_EQ(100000, t.Y()->Count());
        ExpectCellsMatchRows(t.g);
    }
    // A second held row on the other side of the window; jumps through it and past it.
    TBabCell* b = t.g->CellMatris()->getCell(0, 30010);
    TBabCellGuard guardB(b);
    for (int top : {60000, 10, 29990}) {
        SCOPED_TRACE(top);
        t.Pass(top);
        EXPECT_EQ(top, OnScreenRows(t.g).front());
        EXPECT_LE(t.Y()->LoadedCount(), 40); // near row 5 the window reaches back to it
        EXPECT_EQ(30010, b->AxisContentItemY()->ListIndex());
        EXPECT_EQ(5, a->AxisContentItemY()->ListIndex());
        EXPECT_EQ(std::vector<int>{top}, std::vector<int>{t.DrawnRows().front()});
        ExpectCellsMatchRows(t.g);
    }
    // A far request outside a pass, with the window held: loaded alone, nothing unloaded.
    {
        TAxisWindowHold hold(t.g);
        const int before = t.Y()->LoadedCount();
        ASSERT_NE(nullptr, t.g->CellMatris()->getCell(0, 80000));
        EXPECT_EQ(before + 1, t.Y()->LoadedCount());
    }
    // Let go: the next jump leaves the new window alone.
    guardA.Release();
    guardB.Release();
    t.Pass(70000);
    EXPECT_EQ(1, t.Y()->LoadedRunCount());
    EXPECT_LE(t.Y()->LoadedCount(), 31);
    EXPECT_EQ(0, t.Y()->UnloadedGapCount());
}

// Paging away from a held row one page at a time, and back (no jump at all): each pass lets the
// rows between the held row and the screen go, so only the held row and the screen stay loaded.
TEST(AxisWindow, PagingAwayFromAHeldRowUnloadsTheRowsBetween) {
    TVirtualGrid t(5000);
    t.Pass(0);
    TBabCell* cell = t.g->CellMatris()->getCell(0, 3);
    TBabCellGuard guard(cell);
    auto expectBounded = [&](int top) {
        EXPECT_LE(t.Y()->LoadedCount(), 32) << top;
        EXPECT_EQ(top, OnScreenRows(t.g).front());
        EXPECT_EQ(cell, guard.Cell());
        EXPECT_TRUE(t.Y()->IsLoaded(3));
    };
    for (int top = 30; top <= 1500; top += 30) {
        t.Pass(top);
        expectBounded(top);
    }
    EXPECT_EQ(2, t.Y()->LoadedRunCount());
    for (int top = 1470; top >= 0; top -= 30) {
        t.Pass(top);
        if (top > 30) expectBounded(top);
    }
    // Back at the top the held row is on screen again, inside the window's run.
    EXPECT_EQ(1, t.Y()->LoadedRunCount());
    EXPECT_EQ(3, cell->AxisContentItemY()->ListIndex());
}

// Rows removed and inserted in front of, between and behind runs keep every loaded row at its
// index, and the scroll position on its row.
TEST(AxisWindow, ChangesAroundRunsKeepTheLoadedRowsAtTheirIndexes) {
    TVirtualGrid t(5000);
    t.Pass(0);
    TBabCellGuard guard(t.g->CellMatris()->getCell(0, 3));
    t.Pass(2000);
    TAxisContentList* Y = t.Y();
    ASSERT_EQ(2, Y->LoadedRunCount());
    TAxisContentItem* held = Y->getAxisContentItem(3);
    TAxisContentItem* top = Y->getAxisContentItem(2000);
    Y->Drop(1000);              // in the gap
    Y->InsertUnloaded(1500, 3); // in the gap
    Y->InsertUnloaded(4, 2);    // right behind the held row
    Y->Drop(1);                 // in front
    Y->InsertNew(2, nullptr);   // next to the held row, in its run
    EXPECT_EQ(3, held->ListIndex());
    EXPECT_EQ(2000 - 1 + 3 + 2 - 1 + 1, top->ListIndex());
    EXPECT_EQ(top->ListIndex(), t.g->Top());
    EXPECT_EQ(5004, Y->Count());
    for (int j = 0; j < Y->LoadedCount(); ++j)
        EXPECT_EQ(Y->IndexConvert_LoadedToReal(j), Y->Loaded(j)->ListIndex()) << j;
    // A move across the gap takes the row into the other run.
    Y->Move(3, top->ListIndex());
    EXPECT_EQ(2004, held->ListIndex());
    EXPECT_EQ(2003, top->ListIndex());
    ExpectCellsMatchRows(t.g);
    for (int j = 0; j < Y->LoadedCount(); ++j)
        EXPECT_EQ(Y->IndexConvert_LoadedToReal(j), Y->Loaded(j)->ListIndex()) << j;
}

// Removed for good while guarded, the cell goes and the guard answers none.
TEST(AxisWindow, GuardedCellRemovedForGoodReadsNone) {
    TTestViewer v;
    TTestViewer::Fill(v.root(), 2, 4);
    TBabCellGuard guard(v.root()->CellMatris()->getCell(1, 2));
    v.root()->AxisContentListY()->Drop(2);
    EXPECT_EQ(nullptr, guard.Cell());
    guard.Release();
    EXPECT_EQ(3, v.root()->AxisContentListY()->Count());
}

// Rows that leave the axis when unloaded, in front of the scroll position: the position follows
// its row, so that a second pass with nothing changed shows the same first row.
TEST(AxisWindow, ScrollPositionFollowsItsRowWhenRowsBeforeItLeave) {
    TTestViewer v;
    TBabGridCellForViewer* g = v.root();
    std::vector<std::unique_ptr<TTag>> tags;
    g->AxisContentListX()->AddNew(nullptr);
    for (int i = 0; i < 200; ++i) {
        tags.push_back(std::make_unique<TTag>(i));
        g->AxisContentListY()->AddNew(tags.back().get());
    }
    // The first 50 rows leave the axis when unloaded; the others stay as unloaded rows.
    g->SetOnKeepAfterUnloadCheck([](TBabGridCell*, TAxisContentItem* item, bool, bool& keep) {
        keep = !item->Value() || static_cast<TTag*>(item->Value())->Id >= 50;
    });
    auto firstShown = [&] {
        return static_cast<TTag*>(g->AxisContentListY()->Visibles(0)->Value())->Id;
    };
    g->SetTop(100);
    g->CalcVisibleArea(TRect(0, 0, 100, 200));
    EXPECT_EQ(100, firstShown());
    EXPECT_EQ(g->Top(), g->AxisContentListY()->Visibles(0)->ListIndex());
    g->CalcVisibleArea(TRect(0, 0, 100, 200));
    EXPECT_EQ(100, firstShown());
    EXPECT_EQ(150, g->AxisContentListY()->Count());
    EXPECT_EQ(50, g->Top());
    // A row inserted before the screen does not move what is shown either.
    g->AxisContentListY()->InsertNew(10, nullptr);
    EXPECT_EQ(51, g->Top());
    g->CalcVisibleArea(TRect(0, 0, 100, 200));
    EXPECT_EQ(100, firstShown());
}

// Changing the fixed count moves no item, whatever is unloaded in front of the window.
TEST(AxisWindow, FixedCountChangeKeepsEveryItemAtItsIndex) {
    struct Case {
        int fixedBefore, fixedAfter;
    };
    for (const Case c : {Case{1, 0}, Case{1, 3}, Case{2, 1}}) {
        SCOPED_TRACE(std::to_string(c.fixedBefore) + " to " + std::to_string(c.fixedAfter));
        TTestViewer v;
        TBabGridCellForViewer* g = v.root();
        g->AxisContentListX()->AddNew(nullptr);
        TAxisContentList* Y = g->AxisContentListY();
        TTag header(-1);
        for (int i = 0; i < c.fixedBefore; ++i)
            Y->AddNew(&header);
        g->SetFixedRows(c.fixedBefore);
        Y->AddUnloaded(1000);
        TAxisContentItem* far = Y->getAxisContentItem(600);
        ASSERT_NE(nullptr, far);
        ASSERT_GT(Y->UnloadedPreCount(), 0);
        const int count = Y->Count();
        g->SetFixedRows(c.fixedAfter);
        EXPECT_EQ(count, Y->Count());
        EXPECT_EQ(&header, Y->getAxisContentItem(0)->Value());
        EXPECT_EQ(0, Y->getAxisContentItem(0)->ListIndex());
        EXPECT_EQ(600, far->ListIndex());
        EXPECT_EQ(far, Y->getAxisContentItem(600));
        EXPECT_GE(g->Top(), c.fixedAfter);
    }
}

// The selection survives a far jump of the window (a far getCell, as Ctrl+End makes) and comes
// back with its rows; a plain click elsewhere clears it, loaded or not.
TEST(AxisWindow, SelectionSurvivesWindowJumps) {
    TVirtualGrid t(5000);
    t.Pass(0);
    t.g->UpdateMultiSelect(t.g->CellMatris()->getCell(0, 3), TShiftState());
    ASSERT_TRUE(t.g->CellMatris()->getCell(0, 3)->Selected());
    t.Pass(4000);
    EXPECT_FALSE(t.Y()->IsLoaded(3));
    ASSERT_NE(nullptr, t.g->CellMatris()->getCell(0, 4990)); // far again
    t.Pass(0);
    EXPECT_TRUE(t.g->CellMatris()->getCell(0, 3)->Selected());
    EXPECT_FALSE(t.g->CellMatris()->getCell(0, 4)->Selected());
    t.Pass(4000);
    t.g->UpdateMultiSelect(t.g->CellMatris()->getCell(0, 4001), TShiftState());
    t.Pass(0);
    EXPECT_FALSE(t.g->CellMatris()->getCell(0, 3)->Selected());
}
