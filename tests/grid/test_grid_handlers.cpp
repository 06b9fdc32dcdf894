// Application handlers that remove or move rows in the middle of the grid's own work (an edit
// being committed, a click focusing a cell, a tree button toggling), the sort of a grid whose
// rows are loaded on demand, and moves of tree nodes into a virtual root level.
#include "GridTreeTestKit.h"
#include "test_grid_kit.h"

#include "model/xoWatch.h"
#include "platform/plMessages.h"

#include <string>

using namespace gridtest;
using namespace xo::test;

namespace {

struct GridHandlers : GridFixture {
    bool Tree = false;
    // Five rows (plain or tree roots) named a..e, in one editable column.
    void MakeRows(bool tree) {
        Tree = tree;
        Make(400, 260);
        AddColumn("Name", 160);
        if (tree) Grid->SetUseTree(true);
        for (const char* t : {"a", "b", "c", "d", "e"}) {
            if (tree)
                AddNode(nullptr, {t});
            else
                AddRow({t});
        }
        Show();
    }
    // Removes the row of a cell the way the application does: its node, or its axis item.
    void RemoveRowOf(TBabCell* c) {
        if (TNode* n = Grid->CellToNode(c))
            Grid->GetTree()->RemoveDataEntity(n);
        else
            Grid->MainGrid()->AxisContentListY()->Drop(c->AxisContentItemY()->ListIndex());
    }
    std::vector<String> Names() { return ColumnTexts(1); }
    // Every selected cell still has its row in the axis.
    int SelectedCells() {
        int n = 0;
        TAxisContentList* Y = Grid->MainGrid()->AxisContentListY();
        for (int y = Y->FixedItems(); y < Y->Count(); ++y)
            for (int x = 0; x < Grid->CellCountX(); ++x)
                if (TBabCell* c = Cell(x, y); c && c->Selected()) ++n;
        return n;
    }
};

} // namespace

// An OnEditStop handler that takes an emptied name for "delete this record" removes the edited
// row: the commit ends quietly, the text goes nowhere, the other rows keep theirs.
TEST_F(GridHandlers, EditStopHandlerThatRemovesTheEditedRow) {
    struct Case {
        const char* name;
        bool tree;
        int commit; // 0 Enter, 1 Tab, 2 a click on another row
    };
    for (Case k : {Case{"plain row, Enter", false, 0}, Case{"plain row, Tab", false, 1},
                   Case{"plain row, a click elsewhere", false, 2}, Case{"tree node, Enter", true, 0},
                   Case{"tree node, a click elsewhere", true, 2}}) {
        SCOPED_TRACE(k.name);
        MakeRows(k.tree);
        int stops = 0;
        Grid->fOnEditStop = [&](TBabGridView_Custom*, TObject*, TBabSimpleCellStringData* d, String& text) {
            ++stops;
            if (text.empty()) RemoveRowOf(d->BabCell());
        };
        Click(Cell(1, 3));
        PressKey(Grid, VK_F2);
        ASSERT_TRUE(Grid->Editing());
        PressKey(Grid->InplaceEditor(), VK_BACK);
        if (k.commit == 0) PressKey(Grid->InplaceEditor(), VK_RETURN);
        if (k.commit == 1) PressKey(Grid->InplaceEditor(), VK_TAB);
        if (k.commit == 2) Click(Cell(1, 1));
        Pump();
        EXPECT_EQ(1, stops);
        EXPECT_FALSE(Grid->Editing());
        EXPECT_EQ(nullptr, Grid->EditCell());
        EXPECT_EQ((std::vector<String>{"a", "b", "d", "e"}), Names());
        Paint();
        // Escape cancels: no OnEditStop, the row stays.
        Click(Cell(1, 2));
        PressKey(Grid, VK_F2);
        PressKey(Grid->InplaceEditor(), VK_BACK);
        PressKey(Grid->InplaceEditor(), VK_ESCAPE);
        EXPECT_EQ(1, stops);
        EXPECT_EQ((std::vector<String>{"a", "b", "d", "e"}), Names());
        TearDown();
    }
}

// A click focuses a cell; the focus change runs OnTopLeftChanged, whose handler removes the
// focused row. The click ends there: no focus, anchor or selection points into the freed row.
TEST_F(GridHandlers, ClickWhoseTopLeftHandlerRemovesTheFocusedRow) {
    for (bool tree : {false, true}) {
        SCOPED_TRACE(tree ? "tree" : "plain");
        MakeRows(tree);
        Click(Cell(1, 1));
        bool removing = true;
        Grid->fOnTopLeftChanged = [&](TObject*) {
            TBabCell* f = Grid->MainGrid()->FocusedCell();
            if (removing && f && f->AxisContentItemY()->ListIndex() == 4) {
                removing = false;
                RemoveRowOf(f);
            }
        };
        Click(Cell(1, 4));
        EXPECT_FALSE(removing);
        EXPECT_EQ((std::vector<String>{"a", "b", "c", "e"}), Names());
        TBabCell* f = Grid->MainGrid()->FocusedCell();
        if (f) { EXPECT_NE("d", Grid->GetText(f)); }
        EXPECT_LE(SelectedCells(), 1);
        Paint();
        // Keys go on from wherever the focus is.
        PressKey(Grid, VK_DOWN);
        PressKey(Grid, VK_UP);
        Paint();
        TearDown();
    }
}

namespace {
// A tree grid over 3,000 virtual roots whose rows the application lets go.
struct VirtualTreeGrid : GridFixture {
    std::vector<TBabCell*> ButtonClicks;
    void MakeTree() {
        Make(400, 260);
        AddColumn("Name", 160)->SetTreeButton(true);
        Grid->SetUseTree(true);
        Grid->fInitContent = [this](TBabGridView_Custom*, TBabSimpleCellStringData* d) {
            if (TNode* n = Grid->CellToNode(d->BabCell()))
                d->SetString((n->ParentNode() ? "child " : "root ") + std::to_string(n->ListIndex()));
        };
        Grid->fOnVirtualUnLoad = [](TBabGridCell*, TAxisContentItem*, bool isRow, bool perform, bool& can) {
            if (isRow && !perform) can = true;
        };
        Grid->SetOnInitTreeSubDataList([](TxoGrid*, TxoGridTree* t, TNode* n) {
            for (int i = 0; i < 2; ++i)
                t->AddDataEntity(n);
        });
        Grid->fOnButtonClick = [this](TBabGridView_Custom* v, TBabCell* c) {
            // A live cell: its text and row can be read.
            if (c) { EXPECT_FALSE(v->GetText(c).empty() && c->AxisContentItemY()->ListIndex() < 0); }
            ButtonClicks.push_back(c);
        };
        Grid->GetTree()->RootDataEntities()->AddUnloaded(3000);
        Show();
    }
};
} // namespace

// Enter on a cell with a tree button toggles its node; the OnExpand handler scrolls far away and
// repaints. No freed cell is read, OnButtonClick gets a live cell, and the node ends expanded.
TEST_F(VirtualTreeGrid, EnterOnATreeButtonWhoseExpandHandlerScrollsFar) {
    MakeTree();
    Grid->GetTree()->SetOnExpand([this](TxoGridTree*, TNode*, bool&) {
        Grid->MainGrid()->SetTop(2500);
        Grid->Repaint();
        Pump();
    });
    TBabCell* c = Cell(1, 3);
    ASSERT_NE(nullptr, c);
    TNode* node = Grid->CellToNode(c);
    ASSERT_NE(nullptr, node);
    xo::TWatch<TxoDataEntity> alive(node);
    const TRect r = c->VisibleRect_Untampered();
    xo::test::Click(Grid, r.Right - 10, (r.Top + r.Bottom) / 2); // on the text, not the button
    Pump();
    ASSERT_EQ(c, Grid->MainGrid()->FocusedCell());
    PressKey(Grid, VK_RETURN);
    Pump();
    ASSERT_TRUE(alive);
    EXPECT_TRUE(node->Expanded());
    ASSERT_EQ(1u, ButtonClicks.size());
    Paint();
    // The node's row came along with the focus; its children follow it.
    EXPECT_EQ(2, node->SubDataListCount());
    Grid->MainGrid()->SetTop(1);
    Paint();
    EXPECT_EQ("child 0", Text(1, 4));
}

// A grid whose rows are loaded on demand is not sorted by the grid: a header click says so
// plainly (the message reaches the user), nothing moves, no sort symbol shows and no row is
// loaded. The application may sort its own data in OnColumnSort instead.
TEST_F(VirtualTreeGrid, SortingRowsLoadedOnDemandIsRefusedPlainly) {
    struct Case {
        const char* name;
        bool tree;
    };
    for (Case k : {Case{"virtual rows", false}, Case{"virtual tree roots", true}}) {
        SCOPED_TRACE(k.name);
        if (k.tree) {
            MakeTree();
        } else {
            Make(400, 260);
            AddColumn("Name", 160);
            Grid->fInitContent = [](TBabGridView_Custom*, TBabSimpleCellStringData* d) {
                const int y = d->BabCell()->AxisContentItemY()->ListIndex();
                if (y > 0) d->SetString("row " + std::to_string(1000000 - y));
            };
            Grid->fOnVirtualUnLoad = [](TBabGridCell*, TAxisContentItem*, bool isRow, bool perform, bool& can) {
                if (isRow && !perform) can = true;
            };
            Grid->EnsureFixed();
            Grid->MainGrid()->AxisContentListY()->AddUnloaded(1000000);
            Show();
        }
        Grid->Columns()->GetColumn(0)->SetSortEnable(true);
        Paint();
        const String first = Text(1, 1), second = Text(1, 2);
        TAxisContentList* Y = Grid->MainGrid()->AxisContentListY();
        std::vector<String> messages;
        TShowMessageHandler saved = SetShowMessageHandler([&](const String& m) { messages.push_back(m); });
        TBabCell* header = Cell(1, 0);
        const TRect r = header->VisibleRect_Untampered();
        xo::test::Click(Grid, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
        Pump();
        SetShowMessageHandler(saved);
        ASSERT_EQ(1u, messages.size());
        EXPECT_NE(String::npos, messages[0].find("loaded on demand"));
        EXPECT_EQ(nullptr, Grid->CurrentSortCol());
        EXPECT_EQ(first, Text(1, 1));
        EXPECT_EQ(second, Text(1, 2));
        EXPECT_LT(Y->LoadedCount(), 600);
        EXPECT_THROW(Grid->SortColumn(0, true), Exception);
        EXPECT_EQ(first, Text(1, 1));
        // The application's own sort: nothing raised, nothing moved by the grid.
        int asked = 0;
        Grid->SetOnColumnSort([&](TxoGrid*, TxoGrid_Column*, bool, bool& goOn) {
            ++asked;
            goOn = false;
        });
        EXPECT_NO_THROW(Grid->SortColumn(0, true));
        EXPECT_EQ(1, asked);
        TearDown();
    }
}

// A node moved to a list index of a virtual root level far from the loaded window: what it
// needs is loaded, and the node lands at that index with its subtree's rows.
TEST(GridTreeMoves, ChangeOwnerToAnyIndexOfAVirtualRootLevel) {
    using namespace gridtreetest;
    for (int target : {590, 1500, 2999, 3000}) {
        SCOPED_TRACE("root index " + std::to_string(target));
        TOwner o;
        o.Fill = [&](TNode* n) {
            for (int i = 0; i < 3; ++i)
                o.Tree->AddDataEntity(n);
        };
        o.Roots()->AddUnloaded(3000);
        // The window is far away from the target; the node comes from a root shown there.
        const int top = target < 1500 ? 2800 : 100;
        o.Layout(top, 30);
        TNode* root0 = o.NodeAt(top);
        ASSERT_NE(nullptr, root0);
        root0->SetExpanded(true);
        TNode* a = AsNode(root0->SubDataList()->GetItems(1));
        a->SetExpanded(true);
        o.Layout(top, 30);
        ASSERT_EQ(Verify(o), "");
        ASSERT_FALSE(o.Roots()->IsLoaded(std::min(target, 2999)));
        xo::TWatch<TxoDataEntity> alive(a), oldParent(root0);
        a->ChangeOwner(o.Roots(), target);
        ASSERT_TRUE(alive);
        EXPECT_EQ(nullptr, a->ParentNode());
        EXPECT_EQ(target, a->ListIndex());
        EXPECT_EQ(3001, o.Roots()->Count());
        if (oldParent) { EXPECT_EQ(2, root0->SubDataListCount()); }
        EXPECT_EQ(Verify(o), "");
        // Shown at its place, its children under it.
        o.Layout(o.Fixed() + std::max(target - 2, 0), 30);
        EXPECT_EQ(Verify(o), "");
        EXPECT_EQ(a, o.NodeAt(o.Fixed() + target));
        EXPECT_EQ(a->SubDataList()->GetItems(0), o.NodeAt(o.Fixed() + target + 1));
        // Out of range is refused.
        TNode* b = AsNode(a->SubDataList()->GetItems(0));
        EXPECT_THROW(b->ChangeOwner(o.Roots(), o.Roots()->Count() + 1), EListError);
        EXPECT_EQ(Verify(o), "");
    }
}
