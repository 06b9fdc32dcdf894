// Columns to axis items: the info column, the header row, one X item per column with the column
// as Value and its width as user size, hidden columns, and the collections' names and lookups.
#include "test_grid_kit.h"

#include "platform/plGraphics.h"

using namespace gridtest;

namespace {
struct GridColumns : GridFixture {};
} // namespace

// Column i lands on X item i + 1 because the info column takes item 0, and a grid with headers but
// no rows has exactly one Y cell, the header row.
TEST_F(GridColumns, InfoColumnHeaderRowAndOneItemPerColumn) {
    Make();
    AddColumn("A", 50);
    AddColumn("B", 60);
    AddColumn("C", 70);
    TBabGridCellForViewer* root = Grid->MainGrid();
    EXPECT_EQ(4, Grid->CellCountX());
    EXPECT_EQ(1, root->FixedCols());
    EXPECT_EQ(1, root->FixedRows());
    EXPECT_EQ(1, Grid->CellCountY());
    TAxisContentItem* info = root->AxisContentListX()->Items(0);
    // The info column has a fixed user size of 20 and no Value, so CellToColumn on any cell in it
    // answers null.
    EXPECT_EQ(20, info->UserSize());
    EXPECT_TRUE(info->UserSizeActive());
    EXPECT_EQ(nullptr, info->Value());
    EXPECT_EQ(nullptr, Grid->CellToColumn(Cell(0, 0)));
    for (int i = 0; i < 3; ++i) {
        TAxisContentItem* it = root->AxisContentListX()->Items(i + 1);
        EXPECT_EQ(Grid->Columns()->GetColumn(i), it->Value());
        // The widths given to AddColumn come back as user sizes: 50, 60 and 70 for i = 0, 1, 2.
        EXPECT_EQ(50 + 10 * i, it->UserSize());
        EXPECT_EQ(Grid->Columns()->GetColumn(i), Grid->CellToColumn(Cell(i + 1, 0)));
        EXPECT_EQ(it, Grid->ColumnToAxisContentItem(Grid->Columns()->GetColumn(i)));
    }
}

TEST_F(GridColumns, FixedItemsFollowTheProperties) {
    Make();
    AddColumn("A", 50);
    AddRow({"r1"});
    AddRow({"r2"});
    // Switching off both the info column and the headers leaves no fixed items, so the single
    // column is X cell 0 and row "r1" moves up to Y cell 0.
    Grid->SetHasInfoCol(false);
    Grid->SetHasHeaders(false);
    EXPECT_EQ(0, Grid->MainGrid()->FixedCols());
    EXPECT_EQ(0, Grid->MainGrid()->FixedRows());
    EXPECT_EQ(1, Grid->CellCountX());
    EXPECT_EQ(2, Grid->CellCountY());
    EXPECT_EQ("r1", Text(0, 0));
    // Turning headers back on inserts a header row at Y index 0 with no Value, pushing "r1" down
    // to row 1 and making three Y cells.
    Grid->SetHasHeaders(true);
    EXPECT_EQ(1, Grid->MainGrid()->FixedRows());
    EXPECT_EQ(3, Grid->CellCountY());
    EXPECT_EQ(nullptr, Grid->MainGrid()->AxisContentListY()->Items(0)->Value());
    EXPECT_EQ("r1", Text(0, 1));
}

TEST_F(GridColumns, RemovingAndMovingColumnsKeepsItemsInStep) {
    Make();
    TxoGrid_Column* a = AddColumn("A", 50);
    TxoGrid_Column* b = AddColumn("B", 60);
    TxoGrid_Column* c = AddColumn("C", 70);
    EXPECT_EQ(4, Grid->CellCountX());
    // Moving b to collection index 0 reorders the X items too, still offset by one for the info
    // column: b, a, c at items 1, 2, 3.
    b->SetIndex(0);
    TAxisContentList* X = Grid->MainGrid()->AxisContentListX();
    EXPECT_EQ(b, X->Items(1)->Value());
    EXPECT_EQ(a, X->Items(2)->Value());
    EXPECT_EQ(c, X->Items(3)->Value());
    // After the move, a sits at collection index 1, so deleting index 1 removes a and leaves b and
    // c at X items 1 and 2.
    Grid->Columns()->Delete(1); // a
    EXPECT_EQ(3, Grid->CellCountX());
    EXPECT_EQ(b, X->Items(1)->Value());
    EXPECT_EQ(c, X->Items(2)->Value());
    // Out of range reads answer none.
    EXPECT_EQ(nullptr, Grid->Columns()->GetColumn(5));
    EXPECT_EQ(nullptr, Grid->Columns()->GetColumn(-1));
    // X index 17 is past the three X cells, so GetCell answers null; row 99 does not exist, so its
    // height reads as 0.
    EXPECT_EQ(nullptr, Grid->GetCell(17, 0));
    EXPECT_EQ(0, Grid->GetRowHeight(99));
    Grid->SetRowHeight(99, 10); // nothing
}

TEST_F(GridColumns, DisplayNamesAndCaseInsensitiveLookups) {
    Make();
    AddColumn("Name", 50);
    AddColumn("", 50);
    AddColumn("", 50);
    EXPECT_EQ("Name", Grid->Columns()->GetColumn(0)->DisplayName());
    // Empty names fall back to the type name plus the collection index: column index 2 shows as
    // "Column2" and sub-grid index 2 as "SubGrid2".
    EXPECT_EQ("Column2", Grid->Columns()->GetColumn(2)->DisplayName());
    TxoGrid_SubGrid* s1 = Grid->SubGrids()->Add();
    s1->SetName("Res");
    TxoGrid_SubGrid* s2 = Grid->SubGrids()->Add();
    s2->SetName("rES");
    TxoGrid_SubGrid* s3 = Grid->SubGrids()->Add();
    EXPECT_EQ("SubGrid2", s3->DisplayName());
    // "Res" and "rES" both match "RES" when case is ignored; the test expects the second added,
    // s2.
    EXPECT_EQ(s2, Grid->SubGrids()->SubGridByName("RES"));
    // Only a-z change case: accented letters must match exactly.
    s3->SetName("\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(s3, Grid->SubGrids()->SubGridByName("\xC3\xA9T\xC3\xA9"));
    EXPECT_EQ(nullptr, Grid->SubGrids()->SubGridByName("\xC3\x89T\xC3\x89"));

    TxoCellLayout* l1 = Grid->CellLayouts()->Add();
    l1->SetName("Bold");
    TxoCellLayout* l2 = Grid->CellLayouts()->Add();
    l2->SetName("BOLD");
    TxoGrid_Column* c = Grid->Columns()->GetColumn(0);
    c->SetLayoutName("bold");
    // Both layouts match "bold" when case is ignored, yet the column's layout name resolves to l2
    // while ApplyFromLayoutName below resolves to l1, so the two lookups pick different matches.
    EXPECT_EQ(l2->LayoutProperty(), c->LayoutProp());
    TBabCell* cell = Cell(1, 0);
    Grid->CellLayouts()->ApplyFromLayoutName("bold", cell);
    EXPECT_EQ(l1->LayoutProperty(), cell->LayoutProp());
}

TEST_F(GridColumns, CellLayoutDefaultsMirrorAndAssignCopiesOnlyTheFont) {
    Make();
    TxoCellLayout* a = Grid->CellLayouts()->Add();
    EXPECT_EQ(clWindow, a->BackColor());
    EXPECT_EQ(20, a->MinWidth());
    EXPECT_EQ(20, a->LayoutProperty()->MinHeight);
    EXPECT_EQ(clBtnFace, a->LayoutProperty()->FrameColor);
    EXPECT_TRUE(a->LayoutProperty()->FrameOptions.Contains(foRight));
    TxoCellLayout* red = Grid->CellLayouts()->Add();
    red->SetBackColor(0x0000FF);
    red->Font()->SetStyle(TFontStyles{fsBold});
    // Assign takes the bold font from red but not its back colour, so a keeps clWindow despite
    // red's 0x0000FF.
    a->Assign(red);
    EXPECT_TRUE(a->Font()->Style().Contains(fsBold));
    EXPECT_TRUE(a->LayoutProperty()->FontStyle.Contains(fsBold));
    EXPECT_EQ(clWindow, a->BackColor());
    a->SetHorzAlignRight(true);
    EXPECT_TRUE(a->LayoutProperty()->HorzAlignRight);
}

// A layout freed while cells and a column use it: nothing keeps pointing to it.
TEST_F(GridColumns, FreeingALayoutInUseLeavesNoDanglingLayout) {
    Make();
    TxoCellLayout* l = Grid->CellLayouts()->Add();
    l->SetName("L");
    l->SetBackColor(0x00FF00);
    TxoGrid_Column* c = AddColumn("A", 60);
    c->SetLayoutName("L");
    AddRow({"x"});
    Show();
    // Cell(1, 1) is column A's cell (past the info column) in the first data row (past the header
    // row), so it carries the column's layout L.
    EXPECT_EQ(l->LayoutProperty(), Cell(1, 1)->LayoutProp());
    // Deleting L, the only layout, clears the column's layout and drops the cell back to the
    // grid's default content layout; the Paint afterwards must run without touching L.
    Grid->CellLayouts()->Delete(0);
    EXPECT_EQ(nullptr, c->LayoutProp());
    EXPECT_EQ(Grid->DefaultContentLayoutProperty(), Cell(1, 1)->LayoutProp());
    Paint();
}

TEST_F(GridColumns, HiddenColumnsTakeNoSpace) {
    Make();
    AddColumn("A", 50);
    TxoGrid_Column* b = AddColumn("B", 60);
    AddColumn("C", 70);
    AddRow({"a", "b", "c"});
    Show();
    const TRect before = Cell(3, 1)->VisibleRect_Untampered();
    // Column C's cell starts after the info column (20), A (50) and B (60), at 130; with B hidden
    // its left edge moves to 70.
    EXPECT_EQ(20 + 50 + 60, before.Left);
    b->SetHidden(true);
    Paint();
    EXPECT_TRUE(Grid->MainGrid()->AxisContentListX()->Items(2)->Hide());
    EXPECT_EQ(20 + 50, Cell(3, 1)->VisibleRect_Untampered().Left);
    b->SetHidden(false);
    Paint();
    EXPECT_EQ(20 + 50 + 60, Cell(3, 1)->VisibleRect_Untampered().Left);
}
