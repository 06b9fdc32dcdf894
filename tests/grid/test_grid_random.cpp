// The grid component under random operations interleaved with paints, prints, scrolls, clicks
// and keys: the axes stay in step with the collections and the rows with the tree's nodes.
#include "test_grid_kit.h"

#include "platform/plGraphics.h"
#include "platform/plMessages.h"
#include "tests/common/xoTestSeed.h"

#include <cstdio>
#include <random>

using namespace gridtest;
using namespace xo::test;

namespace {
struct GridRandom : GridFixture {
    // Empty when the grid agrees with its collections and its tree, else the first disagreement.
    std::string Verify() {
        // The X axis holds the fixed columns first and then one item per column in collection
        // order, so column i sits at item i + fixed. With one fixed column and three columns, X
        // must hold four items.
        TBabGridCellForViewer* root = Grid->MainGrid();
        TAxisContentList* X = root->AxisContentListX();
        const int fixed = root->FixedCols();
        if (X->Count() != fixed + Grid->Columns()->Count()) return "column count";
        for (int i = 0; i < Grid->Columns()->Count(); ++i) {
            TxoGrid_Column* c = Grid->Columns()->GetColumn(i);
            // The item's value must be the column object itself, so a column that was deleted,
            // added or moved without its axis item shows up here.
            if (X->Items(i + fixed)->Value() != c) return "column " + std::to_string(i) + " not at its item";
            if (X->Items(i + fixed)->Hide() != c->Hidden())
                return "hidden flag of column " + std::to_string(i);
        }
        // A negative Index is taken to mean the sorting column no longer belongs to the
        // collection; case 8 of the test deletes columns, so this catches a stale reference.
        if (Grid->SortingColumn() && Grid->SortingColumn()->Index() < 0) return "sorting column gone";
        TAxisContentList* Y = root->AxisContentListY();
        // Only loaded rows past the fixed ones are compared; an unloaded row has no item to bind
        // to a node.
        for (int j = Y->FixedItems(); j < Y->LoadedCount(); ++j) {
            TAxisContentItem* row = Y->Loaded(j);
            TNode* n = Grid->AxisContentItemToGridTreeNode(row);
            // The node checks apply only while a tree exists, since GetTree may return null.
            if (Grid->GetTree()) {
                if (!n) return "row without node";
                if (n->AxisContentItem() != row) return "node not bound to its row";
                // Hide must be exactly the negation of IsVisible, so a collapsed subtree must hide
                // all of its rows and an expanded one must show them.
                if (row->Hide() != !n->IsVisible()) return "row hidden while its node shows (or the reverse)";
            }
        }
        // For every subgrid definition, each grid cell spawned from it must have its fixed columns
        // plus one X item per column of the definition; case 9 keeps changing those columns.
        for (int i = 0; i < Grid->SubGrids()->Count(); ++i)
            for (TBabGridCell* g : Grid->SubGrids()->GetSubGrid(i)->SpawnedGridCells()) {
                TxoGrid_Columns* cols = Grid->SubGrids()->GetSubGrid(i)->Columns();
                if (g->AxisContentListX()->Count() != g->FixedCols() + cols->Count())
                    return "nested column count";
            }
        return "";
    }
};
} // namespace

// Runs 300 steps, each picking one of sixteen actions at random, and checks consistency after
// painting on every twentieth step and once more at the end.
TEST_F(GridRandom, RandomOperationsKeepTheGridConsistent) {
    // The seed is printed and attached to every failure message, so a failing sequence can be
    // replayed with the same seed.
    const unsigned seed = TestSeed();
    std::printf("GridRandom random seed: %u\n", seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    // rnd(n) yields 0 to n - 1, for example 0 to 3 for rnd(4), and 0 when n is zero or negative,
    // so empty collections never cause a modulo by zero.
    auto rnd = [&](int n) { return n <= 0 ? 0 : int(rng() % unsigned(n)); };
    Make(460, 320);
    // The subgrid definition starts with a single 40-pixel column; case 9 later grows and shrinks
    // it.
    TxoGrid_SubGrid* def = Grid->SubGrids()->Add();
    def->SetName("Nested");
    def->Columns()->Add()->SetWidth(40);
    AddColumn("Name", 120)->SetTreeButton(true);
    AddColumn("N", 50)->SetNumericSort(true);
    AddColumn("D", 80, tckDate);
    Grid->Columns()->GetColumn(0)->SetSortEnable(true);
    Grid->Columns()->GetColumn(1)->SetSortEnable(true);
    Grid->SetUseTree(true);
    // The handler skips the main grid cell and gives every other grid cell one row.
    Grid->fOninitSubGridContent = [&](TBabGridView_Custom*, TBabSubGridCellData* d) {
        if (d->BabCell() != Grid->MainGrid()) Grid->AddRowInSubGrid(d->BabCell(), nullptr);
    };
    // Children are created lazily, and only under nodes at levels 0 and 1. Because rnd(4) is
    // evaluated again on each pass of the loop, the child count varies between nodes and is always
    // below four.
    Grid->SetOnInitTreeSubDataList([&](TxoGrid*, TxoGridTree*, TNode* n) {
        if (n->GetLevel() < 2)
            for (int i = 0; i < rnd(4); ++i)
                AddNode(n, {"c" + std::to_string(rnd(100)), std::to_string(rnd(50) - 25),
                            "2027-01-0" + std::to_string(1 + rnd(9))});
    });
    // Thirty root rows get a random name, a number from -25 to 24 and a date text.
    for (int i = 0; i < 30; ++i)
        AddNode(nullptr, {"r" + std::to_string(rnd(100)), std::to_string(rnd(50) - 25),
                          "2027-02-1" + std::to_string(rnd(10))});
    Show();
    // Case 1 picks from this table with rnd(11), which covers all eleven entries.
    const uint16_t keys[] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, 33, 34, 35, 36, VK_RETURN, 113, VK_ESCAPE};
    TxoGrid_Column* extra = nullptr;
    for (int step = 0; step < 300; ++step) {
        // The size and the Y axis are read again on every step because earlier steps change both.
        const int w = Grid->ClientWidth(), h = Grid->ClientHeight();
        TAxisContentList* Y = Grid->MainGrid()->AxisContentListY();
        // Cases 0 to 14 are explicit, and 15 falls through to the default typing case.
        switch (rnd(16)) {
        case 0:
            xo::test::Click(Grid, rnd(w), rnd(h));
            break;
        case 1:
            PressKey(Grid, keys[rnd(11)]);
            break;
        case 2:
            Wheel(Grid, rnd(w), rnd(h), rnd(2) ? 120 : -120);
            break;
        case 3:
            // The top can be set up to two items past Count, which tests an out-of-range top.
            Grid->MainGrid()->SetTop(rnd(Y->Count() + 3));
            break;
        case 4: {
            // The index runs from 1 to Count - 1 and skips item 0. The item may map to no node, in
            // which case nothing is toggled.
            TNode* n = Y->Count() > 1 ? Grid->AxisContentItemToGridTreeNode(Y->Items(1 + rnd(Y->Count() - 1)))
                                      : nullptr;
            if (n) n->SetExpanded(!n->Expanded());
            break;
        }
        case 5:
            // rnd(4) - 1 gives -1 to 2, so an invalid index of -1 is also tried.
            Grid->SortColumn(rnd(4) - 1, rnd(2) == 0);
            break;
        case 6: // a click on a header
            // Column cells start at x = 1 and y = 0 is the header row. A click 6 pixels inside the
            // right edge lands in the sort zone, and a cell with no visible width is skipped.
            if (TBabCell* hcell = Cell(1 + rnd(Grid->Columns()->Count()), 0)) {
                const TRect r = hcell->VisibleRect_Untampered();
                if (r.Right > r.Left) xo::test::Click(Grid, r.Right - 6, (r.Top + r.Bottom) / 2);
            }
            break;
        case 7:
            // A random column is hidden with a one-in-three chance and shown otherwise.
            Grid->Columns()->GetColumn(rnd(Grid->Columns()->Count()))->SetHidden(rnd(3) == 0);
            break;
        case 8:
            // Alternates between adding a subgrid column and deleting it. Deletion uses its
            // current Index because earlier steps may have moved it.
            if (!extra) {
                extra = AddColumn("Sub", 60, tckSubGrid);
                extra->SetSubGridName("nested");
            } else {
                Grid->Columns()->Delete(extra->Index());
                extra = nullptr;
            }
            break;
        case 9:
            // Keeps the definition at three columns or fewer: it adds one 20 to 49 pixels wide
            // below three, and otherwise deletes one of the first three.
            def->Columns()->Count() < 3 ? (void)def->Columns()->Add()->SetWidth(20 + rnd(30))
                                        : def->Columns()->Delete(rnd(3));
            break;
        case 10: {
            // The new node goes under a random row's node, or at the root when the coin or the
            // lookup gives null. Its date text "bad" is not a date.
            TNode* parent = Y->Count() > 1
                                ? Grid->AxisContentItemToGridTreeNode(Y->Items(1 + rnd(Y->Count() - 1)))
                                : nullptr;
            AddNode(rnd(2) ? parent : nullptr,
                    {"n" + std::to_string(rnd(100)), std::to_string(rnd(9)), "bad"});
            break;
        }
        case 11: {
            TNode* n = Y->Count() > 1 ? Grid->AxisContentItemToGridTreeNode(Y->Items(1 + rnd(Y->Count() - 1)))
                                      : nullptr;
            // Rows are removed only while more than ten exist, so the tree keeps some content to
            // work on.
            if (n && Y->Count() > 10) Grid->GetTree()->RemoveDataEntity(n);
            break;
        }
        case 12: {
            // Prints into a 300 by 200 bitmap at offsets from 0 to 19, with each scale chosen from
            // 0.5, 1.0 and 1.5.
            TBitmap bmp;
            bmp.SetSize(300, 200);
            Grid->Print(bmp.Canvas()->Handle(), rnd(20), rnd(20), 0.5 + rnd(3) * 0.5, 0.5 + rnd(3) * 0.5,
                        rnd(2) == 0);
            break;
        }
        case 13:
            // Pending messages are handled first. The expanded states are then saved, optionally
            // all collapsed, and restored.
            Pump();
            Grid->ExpandedStateSave();
            if (rnd(2)) Grid->GetTree()->CollapseAll();
            Grid->ExpandedStateRestore();
            break;
        case 14:
            Grid->SetExtendLastColumnToWidth(rnd(2) == 0);
            break;
        default:
            TypeChar(Grid, char32_t('a' + rnd(26)));
            break;
        }
        // Messages are pumped every ten steps. Every twenty steps the grid is painted and checked,
        // and the ASSERT stops the test at the first disagreement, reporting its step.
        if (step % 10 == 0) Pump();
        if (step % 20 == 0) {
            Paint();
            ASSERT_EQ("", Verify()) << "step " << step;
        }
    }
    // The last step, 299, is not a multiple of twenty, so a final paint and check cover the steps
    // since the previous check.
    Paint();
    EXPECT_EQ("", Verify());
}

// A virtual grid of every column kind under random typing, editing, scrolling far, clicking and
// sorting: OnEditStop handlers remove the edited row now and then (and always for an emptied
// text), sorts are refused before anything moves, type-ahead reads unloaded rows through
// OnGetRowText. Only a window of rows stays loaded, the focused row among them.
TEST_F(GridRandom, VirtualRowsUnderTypingEditingSortingAndFarScrolls) {
    const unsigned seed = TestSeed(20261214u);
    std::printf("GridRandom virtual seed: %u\n", seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    auto rnd = [&](int n) { return n <= 0 ? 0 : int(rng() % unsigned(n)); };
    Make(620, 300);
    const TColumnKind kinds[] = {tckSimpleEdit, tckMemo, tckBool, tckCombo, tckDate, tckTime};
    for (TColumnKind k : kinds)
        AddColumn("K" + std::to_string(int(k)), 90, k)->SetSortEnable(true);
    Grid->Columns()->GetColumn(4)->SetCheckBoxOnDateTime(true);
    auto text = [](int col, int row) -> String {
        switch (col) {
        case 2: return row % 2 ? "TRUE" : "FALSE";
        case 3: return row % 3 ? "Low" : "High";
        case 4: return "2027-01-0" + std::to_string(1 + row % 9);
        case 5: return "08:" + std::to_string(10 + row % 50) + ":00";
        default: return String(1, char('a' + row % 26)) + std::to_string(row);
        }
    };
    Grid->fInitContent = [&](TBabGridView_Custom*, TBabSimpleCellStringData* d) {
        TBabCell* c = d->BabCell();
        if (c->IsFixed()) return;
        const int x = c->AxisContentItemX()->ListIndex() - Grid->MainGrid()->FixedCols();
        if (x >= 0) d->SetString(text(x, c->AxisContentItemY()->ListIndex()));
    };
    Grid->fOnGetRowText = [&](TBabGridView_Custom*, int col, int row, String& t) {
        t = text(col - Grid->MainGrid()->FixedCols(), row);
        return true;
    };
    Grid->fOnVirtualUnLoad = [](TBabGridCell*, TAxisContentItem*, bool isRow, bool perform, bool& can) {
        if (isRow && !perform) can = true;
    };
    Grid->SetOnBeforeEditWithCombo([](TxoGrid* g, TxoGrid_Column*, TBabCell*) { g->InitEditCombo({"Low", "High"}, 0); });
    int removals = 0, refusals = 0, edits = 0;
    Grid->fOnEditStop = [&](TBabGridView_Custom*, TObject*, TBabSimpleCellStringData* d, String& t) {
        ++edits;
        if (t.empty() || rnd(5) == 0) {
            ++removals;
            Grid->MainGrid()->AxisContentListY()->Drop(d->BabCell()->AxisContentItemY()->ListIndex());
        }
    };
    Grid->EnsureFixed();
    TAxisContentList* Y = Grid->MainGrid()->AxisContentListY();
    Y->AddUnloaded(200000);
    Show();
    std::vector<String> messages;
    TShowMessageHandler saved = SetShowMessageHandler([&](const String& m) { messages.push_back(m); });
    const uint16_t keys[] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, 33, 34, VK_RETURN, 113, VK_ESCAPE, VK_TAB, VK_BACK};
    const char32_t chars[] = {'a', 'q', 'z', '1', '7', ' ', 'B'};
    for (int step = 0; step < 400; ++step) {
        const int w = Grid->ClientWidth(), h = Grid->ClientHeight();
        TWinControl* target = Grid->Editing() && Grid->CurrentEditor() ? Grid->CurrentEditor() : Grid;
        switch (rnd(10)) {
        case 0:
        case 1:
            xo::test::Click(Grid, rnd(w), rnd(h));
            break;
        case 2:
        case 3:
            TypeChar(target, chars[rnd(7)]);
            break;
        case 4:
        case 5:
            PressKey(target, keys[rnd(11)]);
            break;
        case 6:
            Grid->MainGrid()->SetTop(1 + rnd(Y->Count()));
            break;
        case 7:
            Wheel(Grid, rnd(w), rnd(h), rnd(2) ? 120 : -120);
            break;
        case 8:
            try {
                Grid->SortColumn(rnd(6), rnd(2) == 0);
            } catch (const Exception&) {
                ++refusals;
            }
            break;
        default:
            if (TBabCell* hcell = Cell(1 + rnd(6), 0)) {
                const TRect r = hcell->VisibleRect_Untampered();
                if (r.Right > r.Left) xo::test::Click(Grid, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
            }
            break;
        }
        if (step % 5 == 0) Pump();
        if (step % 10 == 0) Paint();
        ASSERT_LE(Y->LoadedCount(), 1500) << "step " << step;
        if (Grid->Editing()) {
            ASSERT_NE(nullptr, Grid->EditCell()) << "step " << step;
        }
        if (TBabCell* f = Grid->MainGrid()->FocusedCell()) {
            ASSERT_TRUE(Y->IsLoaded(f->AxisContentItemY()->ListIndex())) << "step " << step;
        }
        ASSERT_EQ(nullptr, Grid->CurrentSortCol()) << "step " << step;
    }
    SetShowMessageHandler(saved);
    Paint();
    std::printf("virtual grid: %d edits, %d rows removed by handlers, %d sorts refused, %zu messages\n", edits,
                removals, refusals, messages.size());
    EXPECT_GT(edits, 0);
    EXPECT_GT(refusals, 0);
}
