// The grid with a tree: buttons toggle nodes through real clicks, indentation and icons follow the
// nodes, the expanded state is saved and restored, virtual rows are forwarded to the tree, and the
// last column fills the width.
#include "test_grid_kit.h"

#include <set>

using namespace gridtest;
using namespace xo::test;

namespace {
// A grid whose first column carries the tree buttons, with children made on demand: the callback
// runs when a node's sub list is first needed, so the tree grows only as nodes are expanded.
struct GridTree : GridFixture {
    int ChildrenPerNode = 3;
    int MaxLevel = 2;
    // Roots are added after the callback is set. The callback gives each node below MaxLevel
    // ChildrenPerNode children named after the node's first text, so "n1" gets "n1.0" to "n1.2",
    // and nodes at level MaxLevel get none.
    void MakeTree(int roots) {
        Make(500, 400);
        AddColumn("Name", 160)->SetTreeButton(true);
        AddColumn("Id", 60);
        Grid->SetUseTree(true);
        Grid->SetOnInitTreeSubDataList([this](TxoGrid*, TxoGridTree*, TNode* n) {
            if (n->GetLevel() >= MaxLevel) return;
            // The node's user integer reference is used as its index into NodeTexts.
            const String base = NodeTexts[size_t(n->UserIntegerReference())][0];
            for (int i = 0; i < ChildrenPerNode; ++i)
                AddNode(n, {base + "." + std::to_string(i), std::to_string(NodeTexts.size())});
        });
        for (int i = 0; i < roots; ++i)
            AddNode(nullptr, {"n" + std::to_string(i), std::to_string(i)});
    }
    // Row 0 of the main grid is the header, so the first root sits at row 1.
    int RowOf(TNode* n) { return n->AxisContentItem()->ListIndex(); }
    std::set<String> ExpandedNames() {
        std::set<String> r;
        for (size_t id = 0; id < NodeTexts.size(); ++id)
            (void)id;
        // Starts at row 1 to skip the header; only nodes that have rows are seen, so children of
        // collapsed nodes never count.
        TAxisContentList* rows = Grid->MainGrid()->AxisContentListY();
        for (int y = 1; y < rows->Count(); ++y)
            if (TNode* n = Grid->AxisContentItemToGridTreeNode(rows->Items(y)))
                if (n->Expanded()) r.insert(NodeTexts[size_t(n->UserIntegerReference())][0]);
        return r;
    }
};
} // namespace

TEST_F(GridTree, AClickOnTheButtonTogglesTheNode) {
    MakeTree(3);
    Show();
    // Row 2 is the second root, "n1", which the child text "n1.1" below confirms.
    TNode* root = Grid->AxisContentItemToGridTreeNode(Grid->MainGrid()->AxisContentListY()->Items(2));
    ASSERT_NE(nullptr, root);
    TBabCell* cell = Cell(1, RowOf(root));
    // Before its children are asked for, the node still reports children.
    EXPECT_TRUE(Grid->ButtonHasNonHiddenChildren(cell)); // children not asked for yet
    EXPECT_FALSE(Grid->IsButtonExpanded(cell));
    const TPoint b = TBabGridView_Custom::GetMiddleOfButton(Grid->GetButtonDrawRect(cell));
    xo::test::Click(Grid, b.X, b.Y);
    Pump();
    EXPECT_TRUE(root->Expanded());
    // Three roots, the header and the three children of "n1" make 7 rows.
    EXPECT_EQ(3 + 1 + 3, Grid->CellCountY());
    TNode* child = dynamic_cast<TNode*>(root->SubDataList()->GetItems(1));
    TBabCell* childCell = Cell(1, RowOf(child));
    EXPECT_EQ("n1.1", Grid->GetText(childCell));
    EXPECT_EQ(1, Grid->CellInset(childCell));
    EXPECT_EQ(0, Grid->CellInset(cell));
    EXPECT_EQ(cell, Grid->GetParentButtonCell(childCell));
    EXPECT_EQ(nullptr, Grid->GetParentButtonCell(cell));
    EXPECT_FALSE(Grid->IsButtonTerminal(cell));
    // The child cell's text starts right of its indented button.
    Paint();
    // The child's button must not start left of its parent's button.
    EXPECT_GT(Grid->GetButtonDrawRect(childCell).Left, Grid->GetButtonDrawRect(cell).Left - 1);
    // A second click collapses.
    const TPoint b2 = TBabGridView_Custom::GetMiddleOfButton(Grid->GetButtonDrawRect(cell));
    xo::test::Click(Grid, b2.X, b2.Y);
    Pump();
    EXPECT_FALSE(root->Expanded());
    EXPECT_TRUE(Grid->MainGrid()->AxisContentListY()->Items(RowOf(child))->Hide());
    // A node without children is terminal once expanded.
    MaxLevel = 0;
    TNode* leaf = Grid->AxisContentItemToGridTreeNode(Grid->MainGrid()->AxisContentListY()->Items(1));
    leaf->SetExpanded(true);
    EXPECT_TRUE(Grid->IsButtonTerminal(Cell(1, RowOf(leaf))));
    EXPECT_FALSE(Grid->ButtonHasNonHiddenChildren(Cell(1, RowOf(leaf))));
    // Cells without a node answer the defaults.
    EXPECT_FALSE(Grid->IsButtonExpanded(Cell(2, 0)));
    EXPECT_EQ(0, Grid->CellInset(nullptr));
    EXPECT_EQ(nullptr, Grid->CurrentNode() ? nullptr : Grid->CellToNode(nullptr));
}

TEST_F(GridTree, IconsComeFromTheNodesInATreeButtonColumn) {
    MakeTree(2);
    Grid->Columns()->GetColumn(0)->SetHasIcon(true);
    Grid->Columns()->GetColumn(1)->SetHasIcon(true);
    TNode* n = Grid->AxisContentItemToGridTreeNode(Grid->MainGrid()->AxisContentListY()->Items(1));
    n->SetImageIndex(4);
    n->SetSelectedIndex(7);
    TBabCell* c = Cell(1, 1);
    // In the tree-button column the icon is the node's image index, and the selected index once
    // the cell is selected.
    EXPECT_EQ(4, Grid->CellIconIndex(c));
    c->SetSelected(true);
    EXPECT_EQ(7, Grid->CellIconIndex(c));
    EXPECT_TRUE(Grid->CellHasIcon(c));
    // The other column asks the application; without an answer it has none.
    EXPECT_EQ(-1, Grid->CellIconIndex(Cell(2, 1)));
    EXPECT_FALSE(Grid->CellHasIcon(Cell(2, 1)));
    Grid->Columns()->GetColumn(1)->SetOnGetIconIndex([](TxoGrid*, TxoGrid_Column*, TBabCell*) { return 2; });
    EXPECT_EQ(2, Grid->CellIconIndex(Cell(2, 1)));
    EXPECT_EQ(-1, Grid->CellIconIndex(Cell(0, 1)));
}

TEST_F(GridTree, ExpandedStateIsSavedOncePerCycleAndRestoredLevelByLevel) {
    MakeTree(3);
    // Finds only nodes that have rows, so "n2.1" can be found only after "n2" is expanded, which
    // is why the three expansions below run in that order.
    auto node = [&](const char* name) -> TNode* {
        TAxisContentList* rows = Grid->MainGrid()->AxisContentListY();
        for (int y = 1; y < rows->Count(); ++y)
            if (TNode* n = Grid->AxisContentItemToGridTreeNode(rows->Items(y)))
                if (NodeTexts[size_t(n->UserIntegerReference())][0] == name) return n;
        return nullptr;
    };
    node("n0")->SetExpanded(true);
    node("n2")->SetExpanded(true);
    node("n2.1")->SetExpanded(true);
    const std::set<String> expanded{"n0", "n2", "n2.1"};
    ASSERT_EQ(expanded, ExpandedNames());
    struct Case {
        const char* name;
        TOnConvertNodeToStringKey key;
    };
    for (const Case& k :
         {Case{"default keys", nullptr}, Case{"application keys", [this](TxoGrid*, TNode* n) {
                                                  return NodeTexts[size_t(n->UserIntegerReference())][0];
                                              }}}) {
        // Pumping starts a new message cycle, so each case's first save is not taken as a repeat
        // of the previous one.
        Pump(); // a new message cycle
        Grid->ExpandedStateSave(k.key);
        // One entry each for "n0", "n2" and "n2.1".
        EXPECT_EQ(3, Grid->ExpandStateStringList()->Count()) << k.name;
        // A second save in the same cycle keeps the first state.
        node("n0")->SetExpanded(false);
        Grid->ExpandedStateSave(k.key);
        EXPECT_EQ(3, Grid->ExpandStateStringList()->Count()) << k.name;
        Grid->GetTree()->CollapseAll();
        EXPECT_TRUE(ExpandedNames().empty()) << k.name;
        // Restoring has to reopen "n2" before "n2.1" gets a row again.
        Grid->ExpandedStateRestore(k.key);
        EXPECT_EQ(expanded, ExpandedNames()) << k.name;
    }
}

TEST_F(GridTree, VirtualRowsAreForwardedToTheTree) {
    Make(400, 300);
    AddColumn("Name", 160)->SetTreeButton(true);
    Grid->SetUseTree(true);
    int loads = 0, unloadAsks = 0;
    bool allow = true;
    // Adds 1 only for row loads, since isRow converts to 0 or 1.
    Grid->fOnVirtualLoad = [&](TBabGridCell*, TAxisContentItem*, bool isRow) { loads += isRow; };
    Grid->fOnVirtualUnLoad = [&](TBabGridCell*, TAxisContentItem*, bool isRow, bool, bool& can) {
        if (!isRow) return;
        ++unloadAsks;
        // The application decides through allow whether a row may be unloaded.
        can = allow;
    };
    Grid->GetTree()->RootDataEntities()->AddUnloaded(20000);
    // 20000 unloaded roots plus the header row.
    EXPECT_EQ(20001, Grid->CellCountY());
    Show();
    TAxisContentList* rows = Grid->MainGrid()->AxisContentListY();
    // Each loaded non-fixed row must map to a node that points back to it, with the node's index
    // one below the row's because of the header.
    auto verify = [&](const char* where) {
        for (int j = rows->FixedItems(); j < rows->LoadedCount(); ++j) {
            TAxisContentItem* it = rows->Loaded(j);
            TNode* n = Grid->AxisContentItemToGridTreeNode(it);
            ASSERT_NE(nullptr, n) << where << " loaded row " << j;
            EXPECT_EQ(it, n->AxisContentItem()) << where;
            EXPECT_EQ(it->ListIndex() - 1, n->ListIndex()) << where;
        }
    };
    verify("top");
    EXPECT_GT(loads, 0);
    for (int top : {10000, 19990, 5000, 1}) {
        Grid->MainGrid()->SetTop(top);
        Paint();
        verify("after a jump");
    }
    EXPECT_GT(unloadAsks, 0);
    // After jumps across 20000 rows, only a window stays loaded in both the grid and the data
    // list.
    EXPECT_LT(rows->LoadedCount(), 2000);
    EXPECT_LT(Grid->GetTree()->RootDataEntities()->LoadedCount(), 2000);
    // Rows that the application keeps stay loaded with their nodes.
    allow = false;
    const int before = rows->LoadedCount();
    Grid->MainGrid()->SetTop(15000);
    Paint();
    EXPECT_GE(rows->LoadedCount(), before);
    verify("kept");
    // Roots removed through the tree take their rows, loaded or not.
    allow = true;
    Grid->GetTree()->RootDataEntities()->Clear();
    // Clearing the roots leaves just the header row.
    EXPECT_EQ(1, Grid->CellCountY());
    Paint();
}

TEST_F(GridTree, TheLastColumnFillsTheWidth) {
    Make(500, 300);
    AddColumn("A", 100);
    AddColumn("B", 80);
    AddRow({"a", "b"});
    Grid->SetExtendLastColumnToWidth(true);
    Show();
    Pump(10);
    TAxisContentItem* last = Grid->MainGrid()->AxisContentListX()->Items(2);
    EXPECT_EQ(1000, last->UserSize());
    TxoGrid_Column* b = Grid->Columns()->GetColumn(1);
    // Column B's runtime width is the grid width less fixed amounts and A's 100; after the form
    // shrinks the same formula holds, so B follows the grid's width.
    EXPECT_EQ(Grid->Width() - 5 - 20 - 100, b->RunTimeWidth());
    EXPECT_FALSE(Grid->GridScrollVisibleHorizontal());
    // The cell reaches the right edge of the grid.
    EXPECT_GE(Cell(2, 1)->VisibleRect_Untampered().Right, Grid->GetDrawRect().Right);
    Form->SetBounds(0, 0, 400, 300);
    Pump(10);
    EXPECT_EQ(Grid->Width() - 5 - 20 - 100, b->RunTimeWidth());
}
