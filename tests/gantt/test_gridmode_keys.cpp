// Grid mode under the keyboard: up and down in the Gantt area walk the grid's shown lines
// (collapsed and hidden nodes passed over), the grid's focused line follows and scrolls into
// view, and the first and last lines stay put. Driven through real key and mouse events.
#include "GanttTestKit.h"

#include <vector>

using namespace gantttest;
namespace ti = xo::test;

namespace {

class GridKeys : public GanttFixture {
protected:
    void SetUp() override {
        GanttFixture::SetUp();
        g->SetUseGridNotTree(true);
        Paint();
    }
    TxoDataEntity_GridTreeNode* GNode(TxoDataEntity_GridTreeNode* parent = nullptr) {
        return g->GridNode_Add(parent);
    }
    TxoDataEntity_Stint* GItem(TxoDataEntity_GridTreeNode* node, TDateTime a, TDateTime b) {
        TxoDataEntity_Stint* e = g->GridNode_AddStint(node, 0);
        e->SetStart(a);
        e->SetStop(b);
        e->SetColor(0x0000FF);
        e->DoInfoPush();
        return e;
    }
    TWinControl* Area() { return static_cast<TWinControl*>(g->GA()); }
    TBabCell* FirstCell(TxoDataEntity_GridTreeNode* n) {
        TBabGridCellForViewer* root = g->Grid()->MainGrid();
        return root->CellMatris()->getCell(root->FixedCols(), n->AxisContentItem()->ListIndex());
    }
    // Clicks the line's first cell away from its expand button, as a user picks a line.
    void ClickLine(TxoDataEntity_GridTreeNode* n) {
        TBabCell* cell = FirstCell(n);
        ASSERT_NE(cell, nullptr);
        const TRect r = cell->VisibleRect_Untampered();
        ASSERT_FALSE(r.Top == -1 && r.Bottom == -1) << "the line is on screen";
        ti::Click(g->Grid(), r.Right - 6, (r.Top + r.Bottom) / 2);
        Paint();
        ASSERT_EQ(g->Grid()->CurrentNode(), n);
    }
    void Press(uint16_t key) {
        ti::PressKey(Area(), key);
        Paint();
    }
    // The one selected line of the grid is the focused one.
    void ExpectOnlySelected(TxoDataEntity_GridTreeNode* n,
                            const std::vector<TxoDataEntity_GridTreeNode*>& all) {
        for (TxoDataEntity_GridTreeNode* o : all) {
            TBabCell* c = FirstCell(o);
            if (!c || !o->IsVisible()) continue;
            EXPECT_EQ(c->Selected(), o == n) << "line " << o->AxisContentItem()->ListIndex();
        }
    }
};

TEST_F(GridKeys, UpAndDownWalkTheShownLinesAndTheFocusFollows) {
    // a, b (with a collapsed child), hidden h, c (no items), d
    TxoDataEntity_GridTreeNode* a = GNode();
    TxoDataEntity_GridTreeNode* b = GNode();
    TxoDataEntity_GridTreeNode* b1 = GNode(b);
    TxoDataEntity_GridTreeNode* h = GNode();
    TxoDataEntity_GridTreeNode* c = GNode();
    TxoDataEntity_GridTreeNode* d = GNode();
    TxoDataEntity_Stint* ia = GItem(a, kMon + 1, kMon + 2);
    TxoDataEntity_Stint* ib = GItem(b, kMon + 3, kMon + 4);
    TxoDataEntity_Stint* ib1 = GItem(b1, kMon + 3, kMon + 4);
    GItem(h, kMon + 3, kMon + 4);
    TxoDataEntity_Stint* id = GItem(d, kMon + 5, kMon + 6);
    h->SetHideNode(true);
    Paint();
    const std::vector<TxoDataEntity_GridTreeNode*> all{a, b, b1, h, c, d};
    ASSERT_FALSE(b->Expanded());
    ASSERT_FALSE(b1->IsVisible());

    // No active item: the focused line is the start.
    ClickLine(a);
    ASSERT_EQ(g->ActiveDataEntity(), nullptr);
    Press(VK_DOWN);
    EXPECT_EQ(g->Grid()->CurrentNode(), b);
    EXPECT_EQ(g->ActiveDataEntity(), ib);
    EXPECT_TRUE(ib->Selected());
    ExpectOnlySelected(b, all);

    // With an active item: the collapsed child and the hidden node are passed over; a line
    // without items takes the focus and leaves no active item.
    struct Step {
        uint16_t key;
        TxoDataEntity_GridTreeNode* line;
        TxoDataEntity_Stint* active;
    } steps[] = {{VK_DOWN, c, nullptr}, {VK_DOWN, d, id}, {VK_UP, c, nullptr},
                 {VK_UP, b, ib},        {VK_UP, a, ia},   {VK_DOWN, b, ib}};
    for (const Step& s : steps) {
        Press(s.key);
        EXPECT_EQ(g->Grid()->CurrentNode(), s.line)
            << s.key << " to line " << s.line->AxisContentItem()->ListIndex();
        EXPECT_EQ(g->ActiveDataEntity(), s.active);
        ExpectOnlySelected(s.line, all);
    }
    EXPECT_FALSE(ia->Selected()) << "the items' selection follows too";

    // Expanded, the child is the next line.
    b->SetExpanded(true);
    Paint();
    ASSERT_TRUE(b1->IsVisible());
    Press(VK_DOWN);
    EXPECT_EQ(g->Grid()->CurrentNode(), b1);
    EXPECT_EQ(g->ActiveDataEntity(), ib1);
    Press(VK_UP);
    EXPECT_EQ(g->Grid()->CurrentNode(), b);
    EXPECT_EQ(g->ActiveDataEntity(), ib);
}

TEST_F(GridKeys, TheFirstAndLastLinesStay) {
    TxoDataEntity_GridTreeNode* a = GNode();
    TxoDataEntity_GridTreeNode* b = GNode();
    TxoDataEntity_GridTreeNode* hiddenLast = GNode();
    TxoDataEntity_Stint* ia = GItem(a, kMon + 1, kMon + 2);
    TxoDataEntity_Stint* ib = GItem(b, kMon + 1, kMon + 2);
    hiddenLast->SetHideNode(true);
    Paint();
    struct Case {
        TxoDataEntity_GridTreeNode* line;
        TxoDataEntity_Stint* item;
        uint16_t key;
    } cases[] = {{a, ia, VK_UP}, {b, ib, VK_DOWN}};
    for (const Case& k : cases) {
        // Without an active item nothing moves; with one, the active item is given up.
        ClickLine(k.line);
        ASSERT_EQ(g->ActiveDataEntity(), nullptr);
        Press(k.key);
        EXPECT_EQ(g->Grid()->CurrentNode(), k.line);
        EXPECT_EQ(g->ActiveDataEntity(), nullptr);
        Press(k.key == VK_UP ? VK_DOWN : VK_UP);
        Press(k.key == VK_UP ? VK_UP : VK_DOWN);
        ASSERT_EQ(g->ActiveDataEntity(), k.item);
        Press(k.key);
        Press(k.key);
        EXPECT_EQ(g->Grid()->CurrentNode(), k.line);
        EXPECT_EQ(g->ActiveDataEntity(), nullptr);
    }
    // No focused line and no active item: the keys do nothing.
    g->Grid()->SetFocusedCell(nullptr);
    Paint();
    Press(VK_DOWN);
    Press(VK_UP);
    EXPECT_EQ(g->ActiveDataEntity(), nullptr);
    // A single line: nowhere to go either way.
    g->GridNode_Remove(b);
    g->GridNode_Remove(hiddenLast);
    Paint();
    ClickLine(a);
    Press(VK_DOWN);
    Press(VK_UP);
    EXPECT_EQ(g->Grid()->CurrentNode(), a);
}

TEST_F(GridKeys, TheFocusedLineScrollsIntoViewAndItsRowFollows) {
    std::vector<TxoDataEntity_GridTreeNode*> lines;
    for (int i = 0; i < 40; ++i) {
        lines.push_back(GNode());
        GItem(lines.back(), kMon + 1 + i % 5, kMon + 2 + i % 5);
    }
    Paint();
    ASSERT_FALSE(lines.back()->AxisContentItem()->IsOnScreen()) << "more lines than the view holds";
    ClickLine(lines.front());
    for (size_t i = 1; i < lines.size(); ++i) {
        Press(VK_DOWN);
        ASSERT_EQ(g->Grid()->CurrentNode(), lines[i]) << i;
        // The new line is on screen, and the area draws its row level with it.
        EXPECT_TRUE(lines[i]->AxisContentItem()->IsOnScreen()) << i;
        const TRect band = g->GridRowBand(lines[i]);
        EXPECT_GE(band.Top, 0) << i;
        EXPECT_LE(band.Bottom,
                  g->GA()->Height() + g->Grid()->GetRowHeight(lines[i]->AxisContentItem()->ListIndex()))
            << i;
        ASSERT_NE(g->ActiveDataEntity(), nullptr) << i;
        EXPECT_EQ(g->ActiveDataEntity()->Row(), g->RowList()->FindRowFromGridNode(lines[i])) << i;
    }
    EXPECT_GT(g->Grid()->MainGrid()->Top(), 0) << "the grid scrolled";
    EXPECT_FALSE(lines.front()->AxisContentItem()->IsOnScreen());
    // And back up to the top.
    for (size_t i = lines.size() - 1; i-- > 0;)
        Press(VK_UP);
    EXPECT_EQ(g->Grid()->CurrentNode(), lines.front());
    EXPECT_TRUE(lines.front()->AxisContentItem()->IsOnScreen());
    // The same with the grid's bar taken over at the far right.
    g->SetGridVerticalScrollOutOfGrid(true);
    Paint();
    for (size_t i = 1; i < lines.size(); ++i)
        Press(VK_DOWN);
    EXPECT_EQ(g->Grid()->CurrentNode(), lines.back());
    EXPECT_TRUE(lines.back()->AxisContentItem()->IsOnScreen());
}

} // namespace
