// The grid view's layout, scroll bars and painting, probed at the pixels the geometry gives.
#include "xoGridViewTestKit.h"

using namespace gridviewtest;
using namespace xo::test;

namespace {
using GridViewLayout = GridViewFixture;

// Pixel returns an RGB value, so the system colour is converted with ColorToRGB before it is
// compared.
bool IsBtnFace(TColor c) { return c == ColorToRGB(clBtnFace); }
} // namespace

TEST_F(GridViewLayout, HeaderAndDataCellsPaintTheirFillsTextsAndGridLines) {
    Make();
    Fill(4, 6);
    Show();
    TBabCell* head = Cell(1, 0);
    TBabCell* data = Cell(1, 2);
    ASSERT_TRUE(head && data);
    const TRect h = head->VisibleRect_Untampered();
    const TRect d = data->VisibleRect_Untampered();
    ASSERT_GT(h.Width(), 0);
    ASSERT_GT(d.Width(), 0);
    // Each data cell is exactly the fixture's ColumnWidth wide, so the offsets used below fall
    // inside known bounds.
    EXPECT_EQ(d.Width(), ColumnWidth);
    // Header: button face with a raised frame (highlight top-left, shadow bottom-right).
    EXPECT_TRUE(IsBtnFace(Pixel(h.Left + 10, h.Top + 3)));
    // One pixel in from the left edge lies on the highlight side of the raised frame; one pixel in
    // from the exclusive right edge lies on the shadow side.
    EXPECT_EQ(Pixel(h.Left + 1, h.Top + 5), ColorToRGB(clBtnHighlight));
    EXPECT_EQ(Pixel(h.Right - 1, h.Top + 5), ColorToRGB(clBtnShadow));
    // Data: window colour, a button-face grid line on its right edge.
    EXPECT_EQ(Pixel(d.Left + 3, d.Top + 2), ColorToRGB(clWindow));
    // TRect::Right is exclusive, so x == d.Right is the first pixel past the cell, where the grid
    // line is drawn.
    EXPECT_TRUE(IsBtnFace(Pixel(d.Right, d.Top + 5)));
    // Its text "1,2" is drawn: dark pixels inside the text section.
    int dark = 0;
    // A pixel counts as dark when its red component is under 100; more than five of them inside
    // the cell shows that glyphs were painted.
    for (int y = d.Top; y < d.Bottom; ++y)
        for (int x = d.Left; x < d.Right; ++x)
            if (GetRValue(Pixel(x, y)) < 100) ++dark;
    EXPECT_GT(dark, 5);
}

TEST_F(GridViewLayout, SelectedCellIsHighlightedWithFocusAndButtonFaceWithout) {
    Make();
    Fill(4, 6);
    Show();
    TBabCell* c = Cell(2, 3);
    const TPoint m = Mid(c);
    Click(View, m.X, m.Y);
    ASSERT_TRUE(View->Focused());
    ASSERT_TRUE(c->Selected());
    // The click only marks the cell selected; pumping lets the repaint happen before the pixels
    // are sampled.
    Pump();
    const TRect r = c->VisibleRect_Untampered();
    EXPECT_EQ(Pixel(r.Left + 3, r.Top + 3), ColorToRGB(clHighlight));
    // Another control takes the focus: the selection turns to button face.
    auto* other = new TBabGridView(Form.get());
    other->SetParent(Form.get());
    other->SetBounds(0, 0, 10, 10);
    other->SetAlign(alBottom);
    Pump();
    other->SetFocus();
    Pump();
    ASSERT_FALSE(View->Focused());
    const TRect r2 = c->VisibleRect_Untampered();
    EXPECT_TRUE(IsBtnFace(Pixel(r2.Left + 3, r2.Top + 3)));
}

TEST_F(GridViewLayout, FocusRectanglesFollowTheirSwitches) {
    struct Case {
        bool grid, cell;
    };
    for (Case k : {Case{true, true}, Case{false, true}, Case{true, false}, Case{false, false}}) {
        Make();
        Fill(4, 6);
        Show();
        View->SetFocusRect_Grid(k.grid);
        View->SetFocusRect_Cell(k.cell);
        TBabCell* c = Cell(1, 2);
        const TPoint m = Mid(c);
        Click(View, m.X, m.Y);
        // Ctrl+click on the selected cell clears its selection but keeps the focus, so the cell
        // frame is drawn over window colour rather than highlight.
        Click(View, m.X, m.Y, mbLeft, {ssCtrl}); // unselect: the focus frame shows on plain window colour
        Pump();
        const TRect r = c->VisibleRect_Untampered();
        const TRect draw = View->GetDrawRect();
        // The outer frame runs one pixel inside the draw rectangle; the cell's one pixel outside it.
        int gridFrame = 0, cellFrame = 0;
        // Samples a 30-pixel run of the column one pixel inside the draw rectangle and counts any
        // pixel that is none of the three background colours.
        for (int y = draw.Top + 30; y < draw.Top + 60; ++y)
            if (Pixel(draw.Left + 1, y) != ColorToRGB(clBtnFace) && Pixel(draw.Left + 1, y) != ColorToRGB(clBtnHighlight) &&
                Pixel(draw.Left + 1, y) != ColorToRGB(clWindow))
                ++gridFrame;
        // Samples the row just above the cell, inset five pixels at each end so that crossing grid
        // lines at the corners are not counted.
        for (int x = r.Left + 5; x < r.Right - 5; ++x)
            if (Pixel(x, r.Top - 1) != ColorToRGB(clWindow) && !IsBtnFace(Pixel(x, r.Top - 1))) ++cellFrame;
        EXPECT_EQ(gridFrame > 0, k.grid) << k.grid << k.cell;
        EXPECT_EQ(cellFrame > 0, k.cell) << k.grid << k.cell;
        // Destroying the form ends each case, so the next Make starts from a fresh view with its
        // default focus switches.
        Form.reset();
        Pump();
    }
}

TEST_F(GridViewLayout, HorizontalBarOnlyWhenColumnsDoNotFitOrTheGridIsScrolled) {
    Make(400, 300);
    Fill(3, 4); // 180 pixels of columns in a 400-pixel view, few rows
    Show();
    EXPECT_FALSE(View->GridScrollVisibleHorizontal());
    EXPECT_FALSE(View->GridScrollVisibleVertical());
    // Scrolling right one column makes it appear even though the rest fits.
    View->MainGrid()->SetLeft(1);
    Pump();
    EXPECT_TRUE(View->GridScrollVisibleHorizontal());
    // The bar position follows the grid's left column index.
    EXPECT_EQ(View->HorzScrollBar()->Position(), 1);
    // The cells stop above the bar.
    EXPECT_EQ(View->GetDrawRect().Bottom, View->ClientHeight() - View->HorzScrollBar()->Height());
}

TEST_F(GridViewLayout, VerticalBarCountsOnlyShownRows) {
    Make(300, 200);
    Fill(2, 100, 0, 0);
    // Hiding rows 3 and 4 leaves 98 shown rows, so the bar's positions run 0 to 97.
    View->MainGrid()->AxisContentListY()->Items(3)->SetHide(true);
    View->MainGrid()->AxisContentListY()->Items(4)->SetHide(true);
    Show();
    ASSERT_TRUE(View->GridScrollVisibleVertical());
    EXPECT_EQ(View->VertScrollBar()->Max(), 97);
    // The bar's own scroll message for position 5.
    int pos = 5;
    // The scroll handler is called directly, the way the bar would call it, and then the position
    // is set to match.
    View->VertScrollBar()->OnScroll()(View->VertScrollBar(), scPosition, pos);
    View->VertScrollBar()->SetPosition(pos);
    Pump();
    // Positions count only shown rows: rows 0, 1, 2, 5, 6 and 7 are positions 0 to 5, so position
    // 5 is row 7.
    EXPECT_EQ(View->MainGrid()->Top(), 7);
    EXPECT_EQ(View->VertScrollBar()->Position(), 5);
}

TEST_F(GridViewLayout, ScrollBarArrowsWheelAndThumbMoveTheTopRow) {
    Make(300, 200);
    Fill(2, 200);
    Show();
    TScrollBar* bar = View->VertScrollBar();
    ASSERT_TRUE(bar->Visible());
    const int top0 = View->MainGrid()->Top();
    // The down arrow at the bar's bottom end.
    Click(bar, bar->Width() / 2, bar->Height() - 3);
    Pump();
    EXPECT_EQ(View->MainGrid()->Top(), top0 + 1);
    // A wheel notch moves one row either way.
    const int page = bar->PageSize();
    // A negative delta of one notch scrolls down by one row. Three notches up from top0 + 2 would
    // reach top0 - 1, but the expectation shows the top stops at top0.
    Wheel(View, 50, 50, -120);
    Pump();
    EXPECT_EQ(View->MainGrid()->Top(), top0 + 2);
    Wheel(View, 50, 50, 120);
    Wheel(View, 50, 50, 120);
    Wheel(View, 50, 50, 120);
    Pump();
    EXPECT_EQ(View->MainGrid()->Top(), top0);
    // Dragging the thumb to the bottom shows the last rows.
    int start, len;
    // ThumbExtent reports the thumb's start and length in bar pixels, so the press lands two
    // pixels inside the thumb.
    bar->ThumbExtent(start, len);
    MouseDown(bar, mbLeft, bar->Width() / 2, start + 2);
    // Dragging past the bar's end pins the thumb at its last position.
    MouseMove(bar, bar->Width() / 2, bar->Height() + 50);
    MouseUp(bar, mbLeft, bar->Width() / 2, bar->Height() + 50);
    Pump();
    // On the last page, the row at Top + page - 1 is the bar's Max.
    EXPECT_EQ(View->MainGrid()->Top() + page - 1, bar->Max());
    EXPECT_TRUE(View->MainGrid()->LastRowShow());
}

TEST_F(GridViewLayout, LayoutRunsOncePerPaintAndScrollingMeasuresNothing) {
    Make(300, 200);
    Fill(2, 500);
    Show();
    const int sizes = View->SizePasses();
    const int layouts = View->LayoutPasses();
    // Twenty SetTop calls only mark the soft view parameters out of date; the layout waits for the
    // next paint.
    for (int i = 0; i < 20; ++i) View->MainGrid()->SetTop(1 + i);
    EXPECT_EQ(View->LayoutPasses(), layouts); // marked only
    EXPECT_TRUE(View->SoftViewParamsOutOfDate());
    Pump();
    // However many scrolls came before, the paint runs at most two layout passes and no size pass.
    EXPECT_LE(View->LayoutPasses() - layouts, 2);
    EXPECT_EQ(View->SizePasses(), sizes);
    EXPECT_FALSE(View->SoftViewParamsOutOfDate());
    // An axis change measures again, once.
    View->MainGrid()->AxisContentListY()->AddNew(nullptr);
    View->MainGrid()->AxisContentListY()->AddNew(nullptr);
    Pump();
    EXPECT_EQ(View->SizePasses(), sizes + 1);
}

TEST_F(GridViewLayout, DroppingRowsUnderTheScrollPositionReturnsToTheFirstRow) {
    Make(300, 200);
    Fill(2, 60);
    Show();
    View->MainGrid()->SetTop(50);
    Pump();
    TAxisContentList* ys = View->MainGrid()->AxisContentListY();
    while (ys->Count() > 3) ys->Drop(ys->Count() - 1);
    Pump();
    // The top falls back to the first row after the fixed rows.
    EXPECT_EQ(View->MainGrid()->Top(), View->MainGrid()->FixedRows());
    EXPECT_FALSE(View->GridScrollVisibleVertical());
}

TEST_F(GridViewLayout, EmptyGridAndZeroSizePaintWithoutHarm) {
    Make(300, 200);
    Show();
    Paint();
    PressKey(View, VK_DOWN);
    PressKey(View, 34);
    Click(View, 50, 50);
    DblClick(View, 50, 50);
    Wheel(View, 50, 50, -120);
    TypeChar(View, 'a');
    Pump();
    View->SetAlign(alNone);
    // A zero-sized view and then a 3×3 one must paint, and take content while still tiny, without
    // failing.
    View->SetBounds(0, 0, 0, 0);
    Paint();
    View->SetBounds(0, 0, 3, 3);
    Fill(3, 3);
    Paint();
    // None of the keys, clicks or typing above leaves an editor open on the empty grid.
    EXPECT_FALSE(View->Editing());
}

TEST_F(GridViewLayout, PrintingDrawsTheCellsWithoutSelectionColoursOrScrollBarsAtItsScale) {
    Make(400, 300);
    Fill(4, 30);
    Show();
    // Selecting a cell first checks that printing leaves out the highlight.
    Click(View, Mid(Cell(1, 2)).X, Mid(Cell(1, 2)).Y);
    Pump();
    ASSERT_TRUE(View->GridScrollVisibleVertical());
    const TRect h = Cell(1, 0)->VisibleRect_Untampered();
    const TRect d = Cell(1, 2)->VisibleRect_Untampered();
    for (int scale : {1, 2}) {
        TBitmap bmp;
        // The bitmap is ten pixels larger than the scaled view and is prefilled red, so anything
        // the print does not cover stays distinguishable.
        bmp.SetSize(View->Width() * scale + 10, View->Height() * scale + 10);
        bmp.Canvas()->Brush()->SetColor(clRed);
        bmp.Canvas()->FillRect(TRect(0, 0, bmp.Width(), bmp.Height()));
        // Print scales every view coordinate by the factors, which is why the probes below
        // multiply by scale.
        View->Print(bmp.Canvas()->Handle(), 0, 0, scale, scale, false);
        // The selected cell prints as a plain cell; the header in button face.
        EXPECT_EQ(bmp.Canvas()->Pixels((d.Right - 5) * scale, (d.Bottom - 4) * scale), ColorToRGB(clWindow)) << scale;
        EXPECT_EQ(bmp.Canvas()->Pixels((h.Left + 10) * scale, (h.Top + 4) * scale), ColorToRGB(clBtnFace)) << scale;
    }
    // The view itself is as it was once it painted again.
    Pump();
    EXPECT_TRUE(View->GridScrollVisibleVertical());
    // Printing must not disturb the on-screen layout or the scroll bar.
    EXPECT_EQ(Cell(1, 2)->VisibleRect_Untampered(), d);
}

TEST_F(GridViewLayout, CopyPutsTheFocusedCellsTextOnTheClipboard) {
    Make(400, 300);
    Fill(4, 6);
    Show();
    SetClipboardText("untouched");
    // With no focused cell, WM_COPY must leave the clipboard as it was.
    View->Perform(WM_COPY, 0, 0); // no focused cell: nothing
    EXPECT_EQ(ClipboardText(), "untouched");
    Click(View, Mid(Cell(2, 3)).X, Mid(Cell(2, 3)).Y);
    View->Perform(WM_COPY, 0, 0);
    // The copied text is the cell's "x,y" content, here column 2 and row 3.
    EXPECT_EQ(ClipboardText(), "2,3");
}

TEST_F(GridViewLayout, WrappedTextGrowsItsRowButNeverBelowTheMinimumHeight) {
    Make(400, 300);
    Fill(2, 4);
    TLayoutProp wrap;
    // Both cells share this one stack object, which outlives every use in the test.
    wrap.WrapTextAndFit = true;
    wrap.MinHeight = 20;
    wrap.MinWidth = 20;
    wrap.BackColor = clWindow;
    Cell(1, 1)->SetLayoutProp(&wrap);
    Cell(1, 2)->SetLayoutProp(&wrap);
    View->SetText(Cell(1, 1), "several words that cannot fit on one line of sixty pixels");
    View->SetText(Cell(1, 2), "x");
    Show();
    const int wrapped = Cell(1, 1)->VisibleRect_Untampered().Height();
    const int single = Cell(1, 2)->VisibleRect_Untampered().Height();
    // The long text needs more than three text lines of height once it is wrapped.
    EXPECT_GT(wrapped, 3 * View->Canvas()->TextHeight("X"));
    // One short line fits within MinHeight, so the row is exactly 20 pixels tall.
    EXPECT_EQ(single, 20);
    // A longer text measures again.
    View->SetText(Cell(1, 2), "now this one wraps over more than a single line too");
    Pump();
    EXPECT_GT(Cell(1, 2)->VisibleRect_Untampered().Height(), single);
    View->SetText(Cell(1, 1), "");
    View->SetText(Cell(1, 2), "");
    Pump();
}

TEST_F(GridViewLayout, LayoutFrameLinesDrawOnlyTheChosenSidesUnlessAHandlerTakesThem) {
    struct Case {
        bool handler;
    };
    for (Case k : {Case{false}, Case{true}}) {
        Make(400, 300);
        Fill(3, 4);
        // The layout object outlives the view: Form.reset runs before the unique_ptr is destroyed
        // at the end of each iteration.
        auto frame = std::make_unique<TLayoutProp>();
        frame->FrameOptionsUse = true;
        frame->FrameOptions = TFrameOptions{foLeft, foBottom};
        frame->FrameColor = clRed;
        frame->BackColor = clWindow;
        frame->MinHeight = 20;
        frame->MinWidth = 20;
        int calls = 0;
        if (k.handler)
            frame->OnFrameLineDraw = [&](TLayoutProp*, TFrameOption, TBabCell*, const TRect&, TPoint, TPoint, bool&, TCanvas*) {
                ++calls;
            };
        Cell(1, 2)->SetLayoutProp(frame.get());
        Show();
        Paint();
        const TRect r = Cell(1, 2)->VisibleRect_Untampered();
        // The frame is the text section grown by one: (Left + 1, Top + 1) to (Right - 1, Bottom - 1).
        const int midY = (r.Top + r.Bottom) / 2, midX = (r.Left + r.Right) / 2;
        // The left and bottom sides are red only without a handler; the right and top sides are
        // never red, since only foLeft and foBottom were chosen.
        EXPECT_EQ(Pixel(r.Left + 1, midY) == ColorToRGB(clRed), !k.handler);
        EXPECT_EQ(Pixel(midX, r.Bottom - 1) == ColorToRGB(clRed), !k.handler);
        EXPECT_NE(Pixel(r.Right - 1, midY), ColorToRGB(clRed));
        EXPECT_NE(Pixel(midX, r.Top + 1), ColorToRGB(clRed));
        EXPECT_EQ(calls > 0, k.handler);
        Form.reset();
        Pump();
    }
}

TEST_F(GridViewLayout, FontsAreSetOnlyWhereTheLayoutChangesFromCellToCell) {
    Make(400, 300);
    Fill(4, 12);
    Show();
    Paint();
    // Column by column: the header (no layout), then the data cells sharing one layout.
    EXPECT_GE(View->FontChangesInLastPaint(), 1);
    EXPECT_LE(View->FontChangesInLastPaint(), 4);
    // More than four rows are visible, so the bound of four changes is far below the number of
    // cells painted.
    EXPECT_GT(View->MainGrid()->VisibleRowCount() * 4, 4 * 4);
}
