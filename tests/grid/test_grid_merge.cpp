// Merged cells: equal adjacent cells of a column with Groupcells form one cell on screen; the
// column's own comparison may decide instead; fixed cells and other columns never merge.
#include "test_grid_kit.h"

using namespace gridtest;
using namespace xo::test;

namespace {
constexpr TColor kFrame = 0x0000FF; // red frame lines under every cell

struct GridMerge : GridFixture {
    void MakeMerged() {
        Make(400, 300);
        TxoCellLayout* l = Grid->CellLayouts()->Add();
        l->SetName("framed");
        l->SetFrameOptionsUse(true);
        l->SetFrameOptions(TFrameOptions{foBottom});
        l->SetFrameColor(kFrame);
        TxoGrid_Column* g = AddColumn("Group", 100);
        g->SetGroupcells(true);
        g->SetLayoutName("framed");
        AddColumn("Plain", 100)->SetLayoutName("framed");
        for (auto t :
             std::vector<std::pair<const char*, const char*>>{{"X", "1"}, {"X", "2"}, {"X", "3"}, {"Y", "4"}})
            AddRow({t.first, t.second});
        Show();
    }
    // Whether a red frame line crosses the middle of column x at the border above row y.
    bool LineAbove(int x, int y) {
        const TRect r = Cell(2, y)->VisibleRect_Untampered(); // rows of the plain column
        const TRect c = Cell(x, 1)->VisibleRect_Untampered();
        const int mx = (c.Left + c.Right) / 2;
        for (int dy = -2; dy <= 1; ++dy)
            if (Pixel(mx, r.Top + dy) == kFrame) return true;
        return false;
    }
};
} // namespace

TEST_F(GridMerge, EqualCellsOfAGroupColumnDrawAsOne) {
    MakeMerged();
    EXPECT_TRUE(Cell(1, 1)->IsGroupedCell());
    EXPECT_TRUE(Cell(1, 3)->IsMasterGroupCell());
    EXPECT_FALSE(Cell(1, 4)->IsGroupedCell());
    EXPECT_FALSE(Cell(2, 1)->IsGroupedCell());
    // Inside the group no line crosses the group column; the plain column has its lines.
    EXPECT_FALSE(LineAbove(1, 2));
    EXPECT_FALSE(LineAbove(1, 3));
    EXPECT_TRUE(LineAbove(1, 4));
    EXPECT_TRUE(LineAbove(2, 2));
    EXPECT_TRUE(LineAbove(2, 3));
    // A click anywhere in the group hits its master.
    const TRect top = Cell(2, 1)->VisibleRect_Untampered();
    EXPECT_EQ(Cell(1, 3), Grid->GetCellAtPixel(Mid(Cell(1, 1)).X, (top.Top + top.Bottom) / 2));
}

TEST_F(GridMerge, TheColumnsComparisonDecidesAndSwitchingOffSplitsTheGroup) {
    MakeMerged();
    TxoGrid_Column* g = Grid->Columns()->GetColumn(0);
    // Every cell of the column in one group.
    g->SetOnGroupcellCompare([](TxoGrid*, TxoGrid_Column*, TBabCell*, TBabCell*) { return true; });
    Paint();
    EXPECT_FALSE(LineAbove(1, 4));
    EXPECT_TRUE(Cell(1, 4)->IsMasterGroupCell());
    g->SetGroupcells(false);
    Paint();
    for (int y : {2, 3, 4})
        EXPECT_TRUE(LineAbove(1, y)) << y;
    EXPECT_FALSE(Cell(1, 1)->IsGroupedCell());
    // Fixed cells never merge, whatever the comparison says.
    EXPECT_FALSE(Grid->_OnCheckCellGrouping(Cell(1, 0), Cell(1, 1)));
    EXPECT_FALSE(Grid->_OnCheckCellGrouping(nullptr, Cell(1, 1)));
}
