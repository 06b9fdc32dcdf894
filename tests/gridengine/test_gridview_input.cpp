// The grid view under real mouse and keyboard events: selection, navigation through a nested
// grid, keys, type-ahead, sorting by a header click, sizing by dragging and fitting by a double
// click, tree buttons.
#include "xoGridViewTestKit.h"

#include <random>
#include "tests/common/xoTestSeed.h"

using namespace gridviewtest;
using namespace xo::test;

namespace {
using GridViewInput = GridViewFixture;

// The innermost focused cell, found by following the focus from the root grid down through nested
// grids.
TBabCell* Deepest(TTestGridView* v) { return v->MainGrid()->FocusedCellDownTrack(); }
// ListIndex counts within the cell's own grid, so for a cell inside a nested grid these indices
// start from that grid, not the root.
int Col(TBabCell* c) { return c->AxisContentItemX()->ListIndex(); }
int Row(TBabCell* c) { return c->AxisContentItemY()->ListIndex(); }
} // namespace

TEST_F(GridViewInput, CursorKeysWalkIntoAndOutOfANestedGrid) {
    Make(500, 300);
    // One nested grid, at column 1 of row 2, as the AsGridCell check below confirms.
    NestedAt = {{1, 2}};
    ColumnWidth = 80;
    Fill(4, 6);
    Show();
    TBabCell* start = Cell(0, 2);
    Click(View, Mid(start).X, Mid(start).Y);
    ASSERT_EQ(Deepest(View), start);
    TBabGridCell* nested = Cell(1, 2)->AsGridCell();
    ASSERT_TRUE(nested);
    // Returns the grid holding the deepest focused cell and its column, or (nullptr, -1) when
    // nothing is focused.
    auto press = [&](uint16_t key) {
        PressKey(View, key);
        Pump();
        TBabCell* f = Deepest(View);
        return std::make_pair(f ? f->getGridCell() : nullptr, f ? Col(f) : -1);
    };
    // Right lands on the nested grid as a whole; Enter goes into it; Right walks inside and out.
    EXPECT_EQ(press(VK_RIGHT), std::make_pair((TBabGridCell*)View->MainGrid(), 1));
    // Focus rests on the nested cell of the main grid, not on a cell inside it.
    EXPECT_EQ(Deepest(View), Cell(1, 2));
    EXPECT_EQ(press(VK_RETURN), std::make_pair(nested, 0));
    EXPECT_EQ(press(VK_RIGHT), std::make_pair(nested, 1));
    // Right from the nested grid's column 1 leaves it for column 2 of the main grid.
    const auto out = press(VK_RIGHT);
    EXPECT_EQ(out, std::make_pair((TBabGridCell*)View->MainGrid(), 2));
    // The focused cell is the only one selected.
    EXPECT_TRUE(Deepest(View)->Selected());
    // Cell (1, 0) of the nested grid was focused before but lost its selection when the focus
    // moved on.
    EXPECT_FALSE(nested->CellMatris()->getCell(1, 0)->Selected());
}

TEST_F(GridViewInput, EndHomeAndPageKeysMoveAsTheirDirections) {
    Make(300, 200);
    Fill(5, 100);
    Show();
    TBabCell* c = Cell(1, 3);
    Click(View, Mid(c).X, Mid(c).Y);
    struct Case {
        uint16_t key;
        TShiftState shift;
        int col, row; // -1: the last
    };
    // The cases run in order, each from where the last one left the focus; Ctrl+End thus starts in
    // column 0 after Home.
    const Case cases[] = {
        {35, {}, 4, 3},        // End: last column of the row
        {36, {}, 0, 3},        // Home: first column
        {35, {ssCtrl}, 0, 99}, // Ctrl+End: last row of the column
        {36, {ssCtrl}, 0, 1},  // Ctrl+Home: first row below the header
    };
    for (const Case& k : cases) {
        PressKey(View, k.key, k.shift);
        Pump();
        TBabCell* f = Deepest(View);
        ASSERT_TRUE(f);
        EXPECT_EQ(Col(f), k.col) << k.key;
        EXPECT_EQ(Row(f), k.row) << k.key;
    }
    // Page Down moves by the rows in view and scrolls the bar.
    const int page = View->MainGrid()->VisibleRowCount() - View->MainGrid()->FixedRows();
    const int row0 = Row(Deepest(View));
    PressKey(View, 34);
    Pump();
    EXPECT_EQ(Row(Deepest(View)), row0 + page);
    // Top above 1 means the grid has scrolled past its first data row.
    EXPECT_GT(View->MainGrid()->Top(), 1);
    EXPECT_TRUE(Deepest(View)->VisibleRect_Untampered().Bottom > 0);
}

TEST_F(GridViewInput, ClicksSelectExtendToggleAndKeepASelectionWhileDragging) {
    Make(400, 300);
    Fill(4, 8);
    Show();
    auto click = [&](int x, int y, TShiftState s = {}, TMouseButton b = mbLeft) {
        Click(View, Mid(Cell(x, y)).X, Mid(Cell(x, y)).Y, b, s);
        Pump();
    };
    // Click (1, 1) then Shift+click (2, 3) selects columns 1 to 2 by rows 1 to 3, 2 × 3 = 6 cells.
    click(1, 1);
    click(2, 3, {ssShift});
    int n = 0;
    for (int x = 0; x < 4; ++x)
        for (int y = 1; y < 8; ++y) n += Cell(x, y)->Selected();
    EXPECT_EQ(n, 6);
    // Ctrl toggles one cell.
    click(1, 2, {ssCtrl});
    EXPECT_FALSE(Cell(1, 2)->Selected());
    // A press on a selected cell keeps the selection until the release.
    TBabCell* c = Cell(2, 2);
    // While the button is down the whole range stays selected; the release cuts it down to the
    // pressed cell.
    MouseDown(View, mbLeft, Mid(c).X, Mid(c).Y);
    EXPECT_TRUE(Cell(1, 1)->Selected());
    MouseUp(View, mbLeft, Mid(c).X, Mid(c).Y);
    Pump();
    EXPECT_FALSE(Cell(1, 1)->Selected());
    EXPECT_TRUE(c->Selected());
    // Right click: on a selected cell keeps it, on another selects that one alone.
    click(1, 1, {ssShift});
    click(2, 2, {}, mbRight);
    EXPECT_TRUE(Cell(1, 1)->Selected());
    click(3, 6, {}, mbRight);
    EXPECT_TRUE(Cell(3, 6)->Selected());
    EXPECT_FALSE(Cell(1, 1)->Selected());
}

TEST_F(GridViewInput, HeaderClickSortsAndTogglesTheDirectionAndDrawsTheSymbol) {
    Make(400, 300);
    Fill(4, 8);
    Show();
    TBabCell* h = Cell(1, 0);
    Click(View, Mid(h).X, Mid(h).Y);
    Pump();
    // Sorts records each sort as a cell and a direction flag: the first click adds false, the
    // second appends true.
    ASSERT_EQ(View->Sorts.size(), 1u);
    EXPECT_EQ(View->Sorts[0].first, h);
    EXPECT_FALSE(View->Sorts[0].second);
    EXPECT_EQ(View->CurrentSortCol(), h);
    // Down: a white base line 3 pixels under the text section's middle.
    const TRect r = h->VisibleRect_Untampered();
    // x is 2 pixels inside the right edge; m is the middle of the rectangle shrunk by 2 on each
    // side.
    const int x = r.Right - 2, m = r.Top + 2 + (r.Bottom - 2 - (r.Top + 2)) / 2;
    EXPECT_EQ(Pixel(x - 6, m + 3), ColorToRGB(clWhite));
    Click(View, Mid(h).X, Mid(h).Y);
    Pump();
    ASSERT_EQ(View->Sorts.size(), 2u);
    EXPECT_TRUE(View->Sorts[1].second);
    // Up direction: a dark shadow pixel 3 above the middle instead of the white base line below.
    EXPECT_EQ(Pixel(x - 6, m - 3), ColorToRGB(cl3DDkShadow));
    // Not allowed: nothing happens.
    View->AllowSort = false;
    Click(View, Mid(Cell(2, 0)).X, Mid(Cell(2, 0)).Y);
    EXPECT_EQ(View->Sorts.size(), 2u);
}

TEST_F(GridViewInput, DraggingAHeaderBoundarySizesTheColumnAndDataBoundariesDoNothing) {
    Make(500, 300);
    Fill(4, 8);
    int events = 0;
    bool horz = false;
    View->fOnAfterUserSize = [&](TBabGridView_Custom*, TBabCell*, bool isHorz, TAxisContentItem*) {
        ++events;
        horz = isHorz;
    };
    Show();
    TBabCell* h = Cell(1, 0);
    const TRect r = h->VisibleRect_Untampered();
    const int before = r.Width();
    const int y = (r.Top + r.Bottom) / 2;
    // Hovering exactly on the header's right edge gives the split cursor, and a press there enters
    // column-resize mode.
    MouseMove(View, r.Right, y);
    EXPECT_EQ(View->Cursor(), crHSplit);
    MouseDown(View, mbLeft, r.Right, y);
    EXPECT_EQ(View->MouseMoveMode(), mmResizeCols);
    // Two moves and a release 30 pixels right give one size event and a width grown by exactly 30.
    MouseMove(View, r.Right + 15, y);
    MouseMove(View, r.Right + 30, y);
    MouseUp(View, mbLeft, r.Right + 30, y);
    Pump();
    EXPECT_EQ(events, 1);
    EXPECT_TRUE(horz);
    EXPECT_TRUE(h->AxisContentItemX()->UserSizeActive());
    EXPECT_EQ(Cell(1, 0)->VisibleRect_Untampered().Width(), before + 30);
    EXPECT_EQ(View->MouseMoveMode(), mmNone);
    // Between two data cells: no zone, no size change.
    TBabCell* d = Cell(1, 4);
    const TRect dr = d->VisibleRect_Untampered();
    MouseDown(View, mbLeft, dr.Right, (dr.Top + dr.Bottom) / 2);
    MouseMove(View, dr.Right + 40, (dr.Top + dr.Bottom) / 2);
    MouseUp(View, mbLeft, dr.Right + 40, (dr.Top + dr.Bottom) / 2);
    Pump();
    EXPECT_EQ(events, 1);
    EXPECT_EQ(Cell(1, 4)->VisibleRect_Untampered().Width(), before + 30);
    // Dragged far to the left: never below the cell's minimum width.
    const TRect r2 = Cell(1, 0)->VisibleRect_Untampered();
    // Released 400 pixels left with no moves between; the width stops at 20.
    MouseDown(View, mbLeft, r2.Right, y);
    MouseUp(View, mbLeft, r2.Right - 400, y);
    Pump();
    EXPECT_EQ(Cell(1, 0)->VisibleRect_Untampered().Width(), 20);
}

// Columns start 150 wide; a double click on the header boundary gives the column a user size that
// fits its short texts, between 5 and 60.
TEST_F(GridViewInput, DoubleClickOnAHeaderBoundaryFitsTheColumnToItsTexts) {
    Make(500, 300);
    ColumnWidth = 150;
    Fill(3, 8);
    Show();
    TBabCell* h = Cell(0, 0);
    const TRect r = h->VisibleRect_Untampered();
    DblClick(View, r.Right, (r.Top + r.Bottom) / 2);
    Pump();
    TAxisContentItem* col = h->AxisContentItemX();
    EXPECT_TRUE(col->UserSizeActive());
    EXPECT_LT(col->UserSize(), 60);
    EXPECT_GE(col->UserSize(), 5);
}

// Row 0 holds "Head"; the search starts from row 1, "Delta".
TEST_F(GridViewInput, TypeAheadFindsTheRowWhoseTextBeginsWithTheTypedLetters) {
    Make(300, 300);
    const std::vector<String> names = {"Head", "Delta", "Alpha", "Beta", "Abel", "Gamma", "Abacus"};
    Fill(1, int(names.size()));
    for (int r = 0; r < int(names.size()); ++r) View->SetText(Cell(0, r), names[r]);
    // No editor opens here, so the letters search.
    View->fOnEditorCanModify = [](TBabGridView_Custom*, TBabCell*) { return false; };
    Show();
    Click(View, Mid(Cell(0, 1)).X, Mid(Cell(0, 1)).Y);
    // "a" reaches "Alpha"; "ab" then skips it and finds "Abel" at row 4 before "Abacus" at row 6.
    TypeChar(View, 'a');
    TypeChar(View, 'b');
    Pump();
    EXPECT_EQ(View->GetText(Deepest(View)), "Abel");
    EXPECT_TRUE(Deepest(View)->Selected());
    // A letter more than a second later starts a new search from the focused row on, wrapping.
    Pump(1100);
    TypeChar(View, 'd');
    Pump();
    EXPECT_EQ(View->GetText(Deepest(View)), "Delta");
    TypeChar(View, 'x');
    Pump();
    EXPECT_EQ(View->GetText(Deepest(View)), "Delta");
}

TEST_F(GridViewInput, TreeButtonsDrawAtTheirInsetAndEnterOrAClickPressesThem) {
    Make(400, 300);
    ColumnWidth = 120;
    Fill(2, 6);
    std::vector<TBabCell*> clicked;
    // Buttons sit in column 0 only, row 3 gets inset 2, and no button is terminal, so each press
    // reaches fOnButtonClick.
    View->fOnCellHasButton = [](TBabGridView_Custom*, TBabCell* c) { return c->AxisContentItemX()->ListIndex() == 0; };
    View->fOnCellInset = [](TBabGridView_Custom*, TBabCell* c) { return c->AxisContentItemY()->ListIndex() == 3 ? 2 : 0; };
    View->fOnIsButtonTerminal = [](TBabGridView_Custom*, TBabCell*) { return false; };
    View->fOnButtonClick = [&](TBabGridView_Custom*, TBabCell* c) { clicked.push_back(c); };
    Show();
    TBabCell* c = Cell(0, 3);
    const TRect v = c->VisibleRect_Untampered();
    // Inset 2: the button section starts 30 pixels in; its box's frame is grey at (L + 2, T + 4).
    const TRect b = View->GetButtonDrawRect(c);
    EXPECT_EQ(b.Left, v.Left + 1 + 30);
    EXPECT_EQ(Pixel(b.Left + 2, b.Top + 6), ColorToRGB(clGray));
    // Collapsed: the vertical stroke of the plus.
    EXPECT_EQ(Pixel(b.Left + 6, b.Top + 7), ColorToRGB(clBlack));
    // A click 40 pixels right of the middle focuses the cell; Enter then presses its button once.
    Click(View, Mid(c).X + 40, Mid(c).Y);
    PressKey(View, VK_RETURN);
    Pump();
    ASSERT_EQ(clicked.size(), 1u);
    EXPECT_EQ(clicked[0], c);
    // A click inside the button's box presses it again without any key.
    Click(View, b.Left + 6, b.Top + 8);
    Pump();
    EXPECT_EQ(clicked.size(), 2u);
}

TEST_F(GridViewInput, RandomOperationsKeepTheViewConsistent) {
    const unsigned seed = xo::test::TestSeed();
    std::printf("GridViewInput random seed: %u\n", seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    // Gives 0 for n of 0 or less, so an empty range never reaches the modulo.
    auto rnd = [&](int n) { return n <= 0 ? 0 : int(rng() % unsigned(n)); };
    Make(420, 320);
    NestedAt = {{2, 3}, {1, 7}};
    Fill(6, 40);
    Show();
    TBabGridCellForViewer* root = View->MainGrid();
    const uint16_t keys[] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, 33, 34, 35, 36, VK_RETURN, 113};
    for (int step = 0; step < 300; ++step) {
        const int op = rnd(13);
        const int w = View->ClientWidth(), h = View->ClientHeight();
        switch (op) {
        // Clicks may land up to 10 pixels outside the client area.
        case 0: Click(View, rnd(w + 20) - 10, rnd(h + 20) - 10, rnd(3) == 0 ? mbRight : mbLeft,
                      rnd(3) == 0 ? TShiftState{ssShift} : TShiftState{}); break;
        case 1: PressKey(View, keys[rnd(10)], rnd(4) == 0 ? TShiftState{ssCtrl} : TShiftState{}); break;
        case 2: Wheel(View, rnd(w), rnd(h), rnd(2) ? 120 : -120); break;
        // Top may be set up to five rows past the row count.
        case 3: root->SetTop(rnd(root->AxisContentListY()->Count() + 5)); break;
        case 4: root->AxisContentListY()->InsertNew(rnd(root->AxisContentListY()->Count() + 1), nullptr); break;
        case 5:
            // Indices from 1 keep row 0, and nothing is dropped unless more than 2 rows remain.
            if (root->AxisContentListY()->Count() > 2) root->AxisContentListY()->Drop(1 + rnd(root->AxisContentListY()->Count() - 1));
            break;
        case 6: {
            TAxisContentList* ys = root->AxisContentListY();
            // Hides or shows a random row other than row 0.
            if (ys->Count() > 1) ys->Items(1 + rnd(ys->Count() - 1))->SetHide(rnd(2) == 0);
            break;
        }
        case 7: {
            const int x = rnd(w), y = rnd(h);
            MouseDown(View, mbLeft, x, y);
            MouseMove(View, x + rnd(60) - 30, y + rnd(60) - 30);
            MouseUp(View, mbLeft, x + rnd(60) - 30, y + rnd(60) - 30);
            break;
        }
        case 8: DblClick(View, rnd(w), rnd(h)); break;
        case 9: TypeChar(View, char32_t('a' + rnd(26))); break;
        // Resizes the view to 100–499 by 80–379 pixels.
        case 10: View->SetBounds(0, 0, 100 + rnd(400), 80 + rnd(300)); break;
        case 11: {
            TBitmap bmp;
            bmp.SetSize(300, 200);
            // Prints into a 300 by 200 bitmap at a random offset with each scale 0.5, 1.0 or 1.5.
            View->Print(bmp.Canvas()->Handle(), rnd(20), rnd(20), 0.5 + rnd(3) * 0.5, 0.5 + rnd(3) * 0.5, rnd(2) == 0);
            break;
        }
        default: Pump(); break;
        }
        if (step % 10 == 0) Pump();
        // Invariants after a paint: the bars agree with the root; the focused cell is alive and selected cells are loaded.
        if (step % 25 == 0) {
            // Scroll bar limits are read only after a paint.
            Paint();
            TScrollBar* vb = View->VertScrollBar();
            ASSERT_LE(vb->Min(), vb->Max());
            ASSERT_GE(vb->Position(), vb->Min());
            ASSERT_LE(vb->Position(), vb->Max());
            if (vb->Visible()) {
                // Hidden rows are not counted, so the bar shows Top converted to a visible index.
                EXPECT_EQ(vb->Position(), root->Convert_TrueIndexToVisible(root->AxisContentListY(), root->Top()));
            }
            const TRect dr = View->GetDrawRect();
            EXPECT_LE(dr.Right, View->ClientWidth());
            EXPECT_LE(dr.Bottom, View->ClientHeight());
            if (TBabCell* f = Deepest(View)) {
                EXPECT_TRUE(f->AxisContentItemX() && f->AxisContentItemY());
            }
        }
    }
}

// Auto-edit mode: holding still or moving 2 pixels for 900 ms opens the editor; 6 pixels, or
// holding only 300 ms, does not.
TEST_F(GridViewInput, PressAndHoldStartsEditingOnlyWhenTheButtonStaysStill) {
    Make(400, 300);
    Fill(3, 6);
    View->SetAutoEditMode(true);
    Show();
    struct Case {
        int moveBy, holdMs;
        bool edits;
    };
    for (Case k : {Case{0, 900, true}, Case{2, 900, true}, Case{6, 900, false}, Case{0, 300, false}}) {
        TBabCell* c = Cell(1, 2);
        const TPoint m = Mid(c);
        MouseDown(View, mbLeft, m.X, m.Y);
        if (k.moveBy) MouseMove(View, m.X + k.moveBy, m.Y);
        Pump(k.holdMs);
        EXPECT_EQ(View->Editing(), k.edits) << k.moveBy << " " << k.holdMs;
        // Escape closes the editor before the release, so the check after it sees only what a late
        // timer would do.
        if (View->Editing()) PressKey(View->InplaceEditor(), VK_ESCAPE);
        MouseUp(View, mbLeft, m.X + k.moveBy, m.Y);
        Pump(600); // a timer still running must not open an editor after the release
        EXPECT_FALSE(View->Editing());
    }
}

TEST_F(GridViewInput, AutomaticDragStartsAfterTheThresholdAndKeepsTheSelection) {
    Make(400, 300);
    Fill(3, 8);
    int starts = 0, ends = 0;
    View->SetOnStartDrag([&](TObject*, TDragObject*&) { ++starts; });
    View->SetOnEndDrag([&](TObject*, TObject*, int, int) { ++ends; });
    View->SetDragModeOverride(dmAutomatic);
    Show();
    Click(View, Mid(Cell(1, 2)).X, Mid(Cell(1, 2)).Y);
    // Shift extends the selection over rows 2 to 4, so the press on row 3 lands inside it.
    Click(View, Mid(Cell(1, 4)).X, Mid(Cell(1, 4)).Y, mbLeft, {ssShift});
    ASSERT_TRUE(Cell(1, 3)->Selected());
    const TPoint m = Mid(Cell(1, 3));
    MouseDown(View, mbLeft, m.X, m.Y);
    // A 1-pixel move stays under the drag threshold; the larger moves start one drag.
    MouseMove(View, m.X + 1, m.Y + 1);
    EXPECT_EQ(starts, 0);
    MouseMove(View, m.X + 40, m.Y + 40);
    MouseMove(View, m.X + 60, m.Y + 60);
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(Cell(1, 2)->Selected()); // dragging a selection does not reduce it
    MouseUp(View, mbLeft, m.X + 60, m.Y + 60);
    Pump();
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(Cell(1, 2)->Selected());
}
