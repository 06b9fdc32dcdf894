// Grid mode: the grid and its tree on the left, every grid-tree node a row drawn level with its
// grid line, the grid's bar at the far right in step with the rows, the wheel and clicks through
// the real event path, line heights from the sub-row layout, and teardown with layouts running.
#include "GanttTestKit.h"

#include "foundation/xoDoLater.h"

#include <chrono>
#include <vector>

using namespace gantttest;

namespace {

class GridMode : public GanttFixture {
protected:
    // Every test starts in grid mode, already painted once.
    void SetUp() override {
        GanttFixture::SetUp();
        g->SetUseGridNotTree(true);
        Paint();
    }
    TxoDataEntity_GridTreeNode* GNode(TxoDataEntity_GridTreeNode* parent = nullptr) { return g->GridNode_Add(parent); }
    TxoDataEntity_Stint* GItem(TxoDataEntity_GridTreeNode* node, TDateTime a, TDateTime b, TColor c = 0x0000FF) {
        TxoDataEntity_Stint* e = g->GridNode_AddStint(node, 0);
        e->SetStart(a);
        e->SetStop(b);
        e->SetColor(c);
        e->DoInfoPush();
        return e;
    }
    TGantRow* GRow(TxoDataEntity_GridTreeNode* n) { return g->RowList()->FindRowFromGridNode(n); }
    // The line's middle in the area's coordinates, from where the grid drew the line on screen.
    int LineMiddleInArea(TxoDataEntity_GridTreeNode* n) {
        TAxisContentItem* line = n->AxisContentItem();
        TBabCell* cell = g->Grid()->MainGrid()->CellMatris()->LoadedCell(0, line->LoadedListIndex());
        EXPECT_NE(cell, nullptr);
        if (!cell) return -1;
        TRect r = cell->VisibleRect_Untampered();
        const int screenY = g->Grid()->ClientOrigin().Y + (r.Top + r.Bottom) / 2;
        return screenY - g->GA()->ClientOrigin().Y;
    }
    // Each line's two-day item starts at kMon + i % 10, alternating between two colours, and the
    // chart is painted once at the end.
    std::vector<TxoDataEntity_GridTreeNode*> Lines(int n) {
        std::vector<TxoDataEntity_GridTreeNode*> out;
        for (int i = 0; i < n; ++i) {
            out.push_back(GNode());
            GItem(out.back(), kMon + i % 10, kMon + i % 10 + 2, i % 2 ? 0x00A000 : 0x0000FF);
        }
        Paint();
        return out;
    }
    // Pumps in slices of 5 until the row's layout thread is idle and no DoLater work is pending,
    // for at most 10 seconds, then paints.
    void Settle(TGantRow* row) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        do {
            xo::test::Pump(5);
        } while ((row->TimeDistinctGenericThread() || TDoLater::PendingCount() > 0) &&
                 std::chrono::steady_clock::now() < until);
        Paint();
    }
};

TEST_F(GridMode, TheGridStandsInForTheTreeAndHidesTheExternalBar) {
    EXPECT_TRUE(g->UseGridNotTree());
    ASSERT_NE(g->Grid(), nullptr);
    EXPECT_TRUE(g->Grid()->Visible());
    EXPECT_FALSE(g->TreeView()->Visible());
    EXPECT_FALSE(g->ScrollBarVertical()->Visible());
    EXPECT_FALSE(g->PanelScrollHolder()->Visible());
    EXPECT_EQ(g->Grid()->Name(), "Grid");
    EXPECT_EQ(g->Grid()->IntegrationOwner(), g);
    EXPECT_FALSE(g->Grid_HasHeaders());
    EXPECT_FALSE(g->Grid_HasInfoCol());
    EXPECT_TRUE(g->Grid_ExtendLastColumnToWidth());
    EXPECT_TRUE(g->ShowButtonsTree()) << "the one column has its expand button";
    g->SetUseGridNotTree(false);
    EXPECT_FALSE(g->Grid()->Visible());
    EXPECT_TRUE(g->TreeView()->Visible());
}

TEST_F(GridMode, GridTreeNodesAreRowsDrawnLevelWithTheirLines) {
    TxoDataEntity_GridTreeNode* a = GNode();
    TxoDataEntity_GridTreeNode* b = GNode();
    ASSERT_NE(GRow(a), nullptr);
    EXPECT_EQ(a->IntegrationCookie(), GRow(a));
    EXPECT_EQ(g->RowList()->Count(), 2);
    GItem(a, kMon, kMon + 2, 0x0000FF);
    GItem(b, kMon + 3, kMon + 5, 0x00A000);
    Paint();
    const int ya = LineMiddleInArea(a), yb = LineMiddleInArea(b);
    // The second node's line lies below the first.
    EXPECT_GT(yb, ya);
    EXPECT_EQ(At(X(kMon + 1), ya), TColor(0x0000FF));
    EXPECT_EQ(At(X(kMon + 4), yb), TColor(0x00A000));
    EXPECT_NE(At(X(kMon + 4), ya), TColor(0x00A000));
    // The row's band is the line's.
    TRect band = GRow(a)->Rect();
    EXPECT_LE(band.Top, ya);
    EXPECT_GT(band.Bottom, ya);
    EXPECT_EQ(g->GetDataEntityFromXY(X(kMon + 1), ya), GRow(a)->Layer(0)->Items(0));

    // Tree-mode rows are not drawn in grid mode, and the other way round.
    TxoDataEntity_Tree* t = Node(nullptr, "tree row");
    Item(t, kMon + 8, kMon + 9, 0, 0x808000);
    Paint();
    // Every third pixel row is sampled at the tree-mode item's x; none may show its colour.
    for (int y = 0; y < g->GA()->Height(); y += 3) EXPECT_NE(At(X(kMon + 8) + 2, y), TColor(0x808000)) << y;

    // A removed node takes its row along; a collapsed parent hides its children's rows.
    TGantRow* rowB = GRow(b);
    const int rows = g->RowList()->Count();
    g->GridNode_Remove(b);
    Paint();
    EXPECT_EQ(g->RowList()->Count(), rows - 1);
    for (int i = 0; i < g->RowList()->Count(); ++i) EXPECT_NE(g->RowList()->Items(i), rowB);
    EXPECT_NE(At(X(kMon + 4), yb), TColor(0x00A000));
    TxoDataEntity_GridTreeNode* child = GNode(a);
    GItem(child, kMon + 6, kMon + 7, 0xA000A0);
    a->SetExpanded(true);
    Paint();
    const int yc = LineMiddleInArea(child);
    EXPECT_EQ(At(X(kMon + 6) + 3, yc), TColor(0xA000A0));
    a->SetExpanded(false);
    Paint();
    EXPECT_NE(At(X(kMon + 6) + 3, yc), TColor(0xA000A0));
    EXPECT_FALSE(GRow(child)->Visible());
}

TEST_F(GridMode, HeadersPushTheAreaDownAndTheRowsStayLevel) {
    TxoDataEntity_GridTreeNode* a = GNode();
    GItem(a, kMon, kMon + 2);
    g->SetGrid_HasHeaders(true);
    Paint();
    const int header = g->GridHeaderHeight();
    ASSERT_GT(header, 0);
    EXPECT_EQ(g->CurrentGridHeaderHeight(), header);
    // The panel above the grid leaves room for the header: the header's bottom is the area's top.
    EXPECT_EQ(g->PanelAboveTree()->Height(), g->ScalerHeight() - header);
    EXPECT_EQ(g->Grid()->ClientOrigin().Y + header, g->GA()->ClientOrigin().Y);
    g->SetScalerHeight(60);
    Paint();
    EXPECT_EQ(g->PanelAboveTree()->Height(), 60 - header);
    const int ya = LineMiddleInArea(a);
    EXPECT_EQ(At(X(kMon + 1), ya), TColor(0x0000FF));
    // In tree mode the header counts for nothing.
    g->SetUseGridNotTree(false);
    Paint();
    EXPECT_EQ(g->GridHeaderHeight(), 0);
    EXPECT_EQ(g->PanelAboveTree()->Height(), 60);
}

TEST_F(GridMode, TheGridsBarAtTheFarRightScrollsTheRowsAndTheArea) {
    g->SetGridVerticalScrollOutOfGrid(true);
    auto lines = Lines(60);
    TScrollBar* bar = g->GridVerticalScroll();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->Parent(), g->PanelScrollHolder());
    EXPECT_TRUE(bar->Visible());
    EXPECT_TRUE(g->PanelScrollHolder()->Visible());
    EXPECT_FALSE(g->ScrollBarVertical()->Visible());
    EXPECT_EQ(bar->Top(), g->PanelAboveTree()->Height());
    const int topBefore = g->Grid()->MainGrid()->Top();
    // A click on the track below the thumb pages down.
    int start, len;
    bar->ThumbExtent(start, len);
    // The click lands 10 pixels below the thumb, held above the bottom arrow.
    xo::test::Click(bar, bar->Width() / 2, std::min(start + len + 10, bar->Height() - bar->ArrowLength() - 2));
    Paint();
    const int topAfter = g->Grid()->MainGrid()->Top();
    EXPECT_GT(topAfter, topBefore);
    // The first line in view is drawn at the area's top, and its bar with it.
    TxoDataEntity_GridTreeNode* first = g->Grid()->AxisContentItemToGridTreeNode(
        g->Grid()->MainGrid()->AxisContentListY()->Items(topAfter));
    ASSERT_NE(first, nullptr);
    TRect band = GRow(first)->Rect();
    EXPECT_EQ(band.Top, 0);
    TxoDataEntity_Stint* item = GRow(first)->Layer(0)->Items(0) ? TimeDataEntity(GRow(first)->Layer(0)->Items(0)) : nullptr;
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(At(X(item->Start()) + 3, (band.Top + band.Bottom) / 2), item->Color());
    EXPECT_FALSE(GRow(lines[0])->Visible()) << "scrolled out of view";

    // Given back: the grid keeps its bar, the far right is empty.
    g->SetGridVerticalScrollOutOfGrid(false);
    Paint();
    EXPECT_EQ(g->GridVerticalScroll(), nullptr);
    EXPECT_FALSE(g->PanelScrollHolder()->Visible());
    EXPECT_EQ(g->Grid()->VertScrollBar()->Parent(), g->Grid());
}

TEST_F(GridMode, TheWheelOverTheAreaScrollsTheGrid) {
    Lines(60);
    const int before = g->Grid()->MainGrid()->Top();
    // A wheel turn down raises the grid's top index; the opposite turn must bring it back exactly.
    xo::test::Wheel(g->GA(), 100, 100, -WHEEL_DELTA);
    Paint();
    EXPECT_GT(g->Grid()->MainGrid()->Top(), before);
    xo::test::Wheel(g->GA(), 100, 100, WHEEL_DELTA);
    Paint();
    EXPECT_EQ(g->Grid()->MainGrid()->Top(), before);
}

TEST_F(GridMode, AClickedLineIsTheActiveRowAndTabSheetsHearOfIt) {
    auto lines = Lines(5);
    std::vector<TGantRow*> heard;
    g->SetUseTabSheets(true);
    auto* sheet = new TTabSheet(form.get());
    sheet->SetCaption("Details");
    g->AddTabSheet(sheet, [&](TGantRow* r) { heard.push_back(r); }, nullptr, nullptr, nullptr);
    g->PageControl()->SetActivePage(sheet);
    Paint();
    TBabCell* cell = g->Grid()->MainGrid()->CellMatris()->LoadedCell(0, lines[2]->AxisContentItem()->LoadedListIndex());
    ASSERT_NE(cell, nullptr);
    TRect r = cell->VisibleRect_Untampered();
    // 40 pixels into the cell, at its vertical middle, through the grid's real event path.
    xo::test::Click(g->Grid(), r.Left + 40, (r.Top + r.Bottom) / 2);
    EXPECT_EQ(g->Grid()->CurrentNode(), lines[2]);
    EXPECT_EQ(g->ActiveGantRow(), GRow(lines[2]));
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back(), GRow(lines[2]));
}

TEST_F(GridMode, LineHeightsFollowTheRowsSubRows) {
    const TDateTime h = 1.0 / 24;
    struct Case {
        const char* what;
        int overlapping; // items all over the same hours
        int expectedSubRows;
    };
    // Three overlapping items need 3 sub-rows, and a lone item needs none but keeps one line; with
    // 25 per item, the expected heights are 75, 25 and 50.
    for (Case c : {Case{"three overlapping", 3, 3}, Case{"one alone", 1, 0}, Case{"two overlapping", 2, 2}}) {
        SCOPED_TRACE(c.what);
        TxoDataEntity_GridTreeNode* n = GNode();
        TGantRow* row = GRow(n);
        row->SetIncreaseRowHeightOnCollision(true);
        row->SetIncreaseRowHeightOnCollision_SuggestedHeightPerItem(25);
        // Item i starts at 8:00 plus i quarter-hours, and all end at 12:00, so each overlaps the
        // others.
        for (int i = 0; i < c.overlapping; ++i) GItem(n, kMon + 8 * h + i * h / 4, kMon + 12 * h);
        row->SetCollisionDetection(true);
        Settle(row);
        EXPECT_EQ(row->SubColCount(), c.expectedSubRows);
        const int line = n->AxisContentItem()->ListIndex();
        // One sub-row's height at least: a row without overlaps keeps a line of its own.
        EXPECT_EQ(g->Grid()->GetRowHeight(line), 25 * std::max(c.expectedSubRows, 1));
        TRect band = row->Rect();
        EXPECT_EQ(band.Bottom - band.Top, 25 * std::max(c.expectedSubRows, 1));
    }
    // In tree mode a layout leaves the grid alone.
    TxoDataEntity_GridTreeNode* n = GNode();
    TGantRow* row = GRow(n);
    row->SetIncreaseRowHeightOnCollision(true);
    row->SetIncreaseRowHeightOnCollision_SuggestedHeightPerItem(12);
    // The height taken while still in grid mode must not change once the layout runs in tree mode.
    const int before = g->Grid()->GetRowHeight(n->AxisContentItem()->ListIndex());
    g->SetUseGridNotTree(false);
    GItem(n, kMon, kMon + 1);
    GItem(n, kMon, kMon + 1);
    row->SetCollisionDetection(true);
    Settle(row);
    EXPECT_EQ(row->SubColCount(), 2);
    EXPECT_EQ(g->Grid()->GetRowHeight(n->AxisContentItem()->ListIndex()), before);
}

// Round 0 tears down with no pump, round 1 without the bar taken over, and round 2 with tab sheets
// switched on. The chart is never deleted directly; resetting the form is the only teardown, with
// collision layouts still pending, and the pump afterwards runs whatever work was left.
TEST(GridModeLifetime, DestructionWithLayoutsRunningAndTheBarTakenOver) {
    for (int round = 0; round < 3; ++round) {
        auto form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 700, 300);
        auto* g = new TxoGant(form.get());
        g->SetParent(form.get());
        g->SetAlign(alClient);
        g->SetUseGridNotTree(true);
        if (round != 1) g->SetGridVerticalScrollOutOfGrid(true);
        xo::test::ShowForm(form.get());
        for (int i = 0; i < 40; ++i) {
            TxoDataEntity_GridTreeNode* n = g->GridNode_Add(nullptr);
            TGantRow* row = g->RowList()->FindRowFromGridNode(n);
            row->SetIncreaseRowHeightOnCollision(true);
            row->SetIncreaseRowHeightOnCollision_SuggestedHeightPerItem(10);
            row->SetCollisionDetection(true);
            for (int k = 0; k < 6; ++k) {
                // Items alternate between layers 0 and 1; each lasts three days, one day apart, so
                // neighbours overlap.
                TxoDataEntity_Stint* e = g->GridNode_AddStint(n, k % 2);
                e->SetStart(kMon + k);
                e->SetStop(kMon + k + 3);
                e->DoInfoPush();
            }
        }
        if (round > 0) xo::test::Pump();
        if (round == 2) g->SetUseTabSheets(true);
        form.reset();
        xo::test::Pump(20);
    }
}

} // namespace
