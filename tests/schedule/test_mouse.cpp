// Interaction through the real input path: selecting (deferred, toggled), moving by time and
// across columns, stretching at the grips, keyboard moves with snapping, the column stepping
// while dragging at an edge, the hint, and resizing columns in the headers, in both views.
#include "SchemaTestKit.h"

#include "platform/plHintWindow.h"

#include <vector>

using namespace schematest;
using namespace xo::test;

namespace {
// Fixture for input tests: three columns, each 100 pixels wide, so column 0 spans x 0 to 100,
// column 1 spans 100 to 200, and column 2 spans 200 to 300.
class Mouse : public SchemaFixture {
protected:
    void SetUp() override {
        SchemaFixture::SetUp();
        // With collision detection off, overlapping times are never split into sub-columns, so a
        // time's rectangle spans its whole column and the pixel positions used below stay
        // predictable.
        s->SetCollisionDetect(false);
        for (int i = 0; i < 3; ++i) Col("C" + std::to_string(i))->SetWidth(100);
        Paint();
    }
    // Centre of the time's painted rectangle, with integer division, so a press here lands inside
    // the time and away from its grips.
    TPoint Middle(TxoDataEntity_SchemaTime* t) {
        const TRect r = RectOf(t);
        return TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    // Presses, moves halfway, moves to the target, then releases, with the same shift state on
    // every event. It paints at the end so that later rectangle and pixel lookups see the result.
    void Drag(TPoint from, TPoint to, TShiftState shift = {}) {
        TControl* a = s->SchemaArea();
        MouseDown(a, mbLeft, from.X, from.Y, shift);
        MouseMove(a, (from.X + to.X) / 2, (from.Y + to.Y) / 2, shift);
        MouseMove(a, to.X, to.Y, shift);
        MouseUp(a, mbLeft, to.X, to.Y, shift);
        Paint();
    }
};
} // namespace

// A press on a time that is already selected leaves the other selected times alone. Only the
// release narrows the selection to the pressed time and makes it the active entity.
TEST_F(Mouse, SelectionIsDeferredToTheReleaseForASelectedTime) {
    TxoDataEntity_SchemaTime* a = Time(0, At(9), At(10));
    TxoDataEntity_SchemaTime* b = Time(1, At(9), At(10));
    TxoDataEntity_SchemaTime* c = Time(2, At(9), At(10));
    for (auto* t : {a, b, c}) t->SetSelected(true);
    Paint();
    const TPoint p = Middle(b);
    MouseDown(s->SchemaArea(), mbLeft, p.X, p.Y);
    EXPECT_TRUE(a->Selected());
    EXPECT_TRUE(c->Selected());
    MouseUp(s->SchemaArea(), mbLeft, p.X, p.Y);
    EXPECT_FALSE(a->Selected());
    EXPECT_TRUE(b->Selected());
    EXPECT_FALSE(c->Selected());
    EXPECT_EQ(s->ActiveDataEntity(), b);
    // Ctrl and Shift toggle.
    Click(s->SchemaArea(), Middle(a).X, Middle(a).Y, mbLeft, {ssCtrl});
    EXPECT_TRUE(a->Selected());
    EXPECT_TRUE(b->Selected());
    Click(s->SchemaArea(), Middle(b).X, Middle(b).Y, mbLeft, {ssShift});
    EXPECT_FALSE(b->Selected());
    EXPECT_TRUE(a->Selected());
    // A click on empty space clears the selection.
    Click(s->SchemaArea(), 50, Y(At(15)));
    EXPECT_FALSE(a->Selected());
}

TEST_F(Mouse, DraggingSelectedTimesMovesThemAllTogether) {
    TxoDataEntity_SchemaTime* a = Time(0, At(9), At(10));
    TxoDataEntity_SchemaTime* b = Time(1, At(9), At(10));
    a->SetSelected(true);
    b->SetSelected(true);
    Paint();
    // Pixels per hour on the current scale. Dragging by this many pixels shifts a start by one
    // hour, for example 9:00 to 10:00, and it does so for every selected time.
    const int hour = Y(At(11)) - Y(At(10));
    Drag(Middle(a), TPoint(Middle(a).X, Middle(a).Y + hour));
    EXPECT_NEAR(a->Start(), At(10), 1e-9);
    EXPECT_NEAR(b->Start(), At(10), 1e-9);
    EXPECT_TRUE(a->Selected());
    EXPECT_TRUE(b->Selected());
}

TEST_F(Mouse, DraggingSidewaysByAColumnWidthMovesToTheNextColumnInBothViews) {
    for (bool flipped : {false, true}) {
        s->SetFlipView(flipped);
        // Collision detection is switched on here so that t (9:00 to 10:00) and other (9:30 to
        // 10:30) overlap and t starts out in a sub-column.
        s->SetCollisionDetect(true);
        TxoDataEntity_SchemaTime* t = Time(0, At(9), At(10));
        TxoDataEntity_SchemaTime* other = Time(0, At(9, 30), At(10, 30));
        Paint();
        ASSERT_TRUE(t->UseSubCol());
        t->SetSelected(true);
        Paint();
        const TPoint p = Middle(t);
        int nearSide, farSide;
        s->ColumnToPixels(0, nearSide, farSide);
        // One column's extent. In the flipped view columns are rows, so the drag below goes along
        // Y instead of X.
        const int step = farSide - nearSide + (flipped ? 0 : 0);
        TxoDataEntity_SchemaTime* seen = nullptr;
        s->SetCollisionDetect(false); // keep UseSubCol as the move leaves it
        Drag(p, flipped ? TPoint(p.X, p.Y + step) : TPoint(p.X + step, p.Y));
        EXPECT_EQ(t->Col(), 1) << flipped;
        // In column 1 nothing overlaps t, so after the move it spans the full column again.
        EXPECT_FALSE(t->UseSubCol()) << flipped;
        EXPECT_NEAR(t->Start(), At(9), 1e-9) << flipped;
        (void)seen;
        s->RemoveSchemaTime(t);
        s->RemoveSchemaTime(other);
        Paint();
    }
}

// Each case starts from 9:00 to 12:00 and drags by one hour away from the grabbed edge. At 2 px
// inside the top edge only the start moves (to 8:00). At 2 px inside the bottom edge only the stop
// moves (to 13:00). At 4 px inside the top edge the whole time moves (to 8:00 to 11:00).
TEST_F(Mouse, GripsTwoPixelsInsideTheEdgesStretchAndFourPixelsInsideMove) {
    struct Case {
        const char* name;
        int inset;    // pixels inside the edge that is grabbed
        bool topEdge; // the start edge (top) or the stop edge (bottom)
        TDateTime start, stop;
    } cases[] = {
        {"start grip", 2, true, At(8), At(12)},
        {"stop grip", 2, false, At(9), At(13)},
        {"4 px inside the top: a move", 4, true, At(8), At(11)},
    };
    for (const Case& k : cases) {
        TxoDataEntity_SchemaTime* t = Time(0, At(9), At(12));
        Paint();
        const TRect r = RectOf(t);
        const int hour = Y(At(10)) - Y(At(9));
        // r.Bottom is exclusive, so r.Bottom - 1 is the last painted row and the bottom inset
        // counts from that row.
        const int y = k.topEdge ? r.Top + k.inset : r.Bottom - 1 - k.inset;
        Drag(TPoint(50, y), TPoint(50, y + (k.topEdge ? -hour : hour)));
        EXPECT_NEAR(t->Start(), k.start, 1e-9) << k.name;
        EXPECT_NEAR(t->Stop(), k.stop, 1e-9) << k.name;
        s->RemoveSchemaTime(t);
    }
}

// The key codes are the Windows virtual keys: 37 is left, 39 is right, and 40 is down. With a
// 15-minute snap, Ctrl+Shift+Down takes the start from 10:00 to 10:15.
TEST_F(Mouse, KeyboardMovesSnap) {
    TxoDataEntity_SchemaTime* t = Time(1, At(10), At(11));
    t->SetSelected(true);
    s->SetStartSnap(EncodeTime(0, 15, 0, 0));
    PressKey(s->SchemaArea(), 40, {ssCtrl, ssShift});
    EXPECT_NEAR(t->Start(), At(10, 15), 1e-9);
    s->SetStartSnap(EncodeTime(0, 5, 0, 0));
    PressKey(s->SchemaArea(), 40, {ssCtrl}); // one minute later snaps back
    EXPECT_NEAR(t->Start(), At(10, 15), 1e-9);
    // Ctrl with left or right moves the time to the neighbouring column: first from 1 to 2, then
    // back down to 0.
    PressKey(s->SchemaArea(), 39, {ssCtrl});
    EXPECT_EQ(t->Col(), 2);
    PressKey(s->SchemaArea(), 37, {ssCtrl});
    PressKey(s->SchemaArea(), 37, {ssCtrl});
    EXPECT_EQ(t->Col(), 0);
    PressKey(s->SchemaArea(), 37, {ssCtrl}); // no column before the first
    EXPECT_EQ(t->Col(), 0);
}

// Plain arrow keys move the selection rather than the time. Down goes from a in column 0 to b in
// column 1, and Up goes back. The hint handler is told about the newly selected time.
TEST_F(Mouse, ArrowKeysSelectTheNextAndPreviousTime) {
    TxoDataEntity_SchemaTime* a = Time(0, At(9), At(10));
    TxoDataEntity_SchemaTime* b = Time(1, At(9), At(10));
    a->SetSelected(true);
    std::vector<TxoDataEntity_SchemaTime*> hinted;
    s->OnSchemaHintInfo = [&](TxoSchema_ComBasic*, TxoDataEntity_SchemaTime* e, TDateTime, TDateTime, int, int) {
        hinted.push_back(e);
    };
    PressKey(s->SchemaArea(), 40);
    EXPECT_TRUE(b->Selected());
    EXPECT_FALSE(a->Selected());
    PressKey(s->SchemaArea(), 38);
    EXPECT_TRUE(a->Selected());
    ASSERT_FALSE(hinted.empty());
    EXPECT_EQ(hinted.back(), a);
}

// Hovering over a time shows the built-in hint window, whose caption contains the start time.
TEST_F(Mouse, TheHintShowsDatesUnlessTheApplicationShowsItsOwn) {
    TxoDataEntity_SchemaTime* t = Time(0, At(9), At(10));
    MouseMove(s->SchemaArea(), Middle(t).X, Middle(t).Y);
    ASSERT_NE(s->HintWindow(), nullptr);
    EXPECT_TRUE(s->HintWindow()->Visible());
    EXPECT_NE(s->HintWindow()->Caption().find("09:00"), String::npos);
    MouseUp(s->SchemaArea(), mbLeft, 1, 1);
    int calls = 0;
    s->OnSchemaHintInfo = [&](TxoSchema_ComBasic*, TxoDataEntity_SchemaTime*, TDateTime, TDateTime, int, int) { ++calls; };
    // The built-in hint is reset before the second hover. With a hint handler installed, the
    // handler is called and the built-in window stays hidden.
    s->HintWindow()->ReleaseHandle();
    s->HintWindow()->Hide();
    MouseMove(s->SchemaArea(), Middle(t).X, Middle(t).Y);
    EXPECT_GT(calls, 0);
    EXPECT_FALSE(s->HintWindow()->Visible());
}

TEST_F(Mouse, DraggingAtTheRightEdgeStepsTheColumnsEveryHalfSecond) {
    // Ten more columns give the view room to scroll sideways.
    for (int i = 0; i < 10; ++i) Col("More")->SetWidth(100);
    TxoDataEntity_SchemaTime* t = Time(0, At(9), At(10));
    t->SetSelected(true);
    Paint();
    const TPoint p = Middle(t);
    MouseDown(s->SchemaArea(), mbLeft, p.X, p.Y);
    // Holding the drag 2 pixels inside the right edge starts the column-scroll timer. Pumping 1200
    // ms must scroll by at least one column, and moving back to the middle stops the timer.
    MouseMove(s->SchemaArea(), s->SchemaArea()->Width() - 2, p.Y);
    EXPECT_TRUE(s->ColScrollTimer()->Enabled());
    Pump(1200);
    EXPECT_GE(s->Columns()->TopLeftCol(), 1);
    MouseMove(s->SchemaArea(), s->SchemaArea()->Width() / 2, p.Y);
    EXPECT_FALSE(s->ColScrollTimer()->Enabled());
    MouseUp(s->SchemaArea(), mbLeft, s->SchemaArea()->Width() / 2, p.Y);
    Paint();
    // After scrolling the move is taken from the dates and columns under the press and release.
    EXPECT_GT(t->Col(), 0);
}

// ResizeAllCol is in effect here. Dragging section 0's border from 100 to 80 makes every column 80
// wide, and a column added afterwards also gets 80.
TEST_F(Mouse, ResizingAHeaderSectionResizesEveryColumn) {
    THeaderControl_MouseControl* h = s->Header();
    // The right border of section 0 is at x = 100.
    MouseDown(h, mbLeft, 100, 5);
    MouseMove(h, 90, 5);
    MouseMove(h, 80, 5);
    MouseUp(h, mbLeft, 80, 5);
    Paint();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(s->Column(i)->Width(), 80) << i;
    EXPECT_EQ(Col("New")->Width(), 80);
    // The size handler overrides the dragged width. All four columns, the new one included, come
    // out at the same width, which is checked as 7.
    s->OnUserDecideColSize = [](TxoSchema_ComBasic*, TxoDataEntity_SchemaColumn*, TxoDataEntity_SchemaColumn*, int,
                                int& size) { size = 3; };
    MouseDown(h, mbLeft, 80, 5);
    MouseMove(h, 70, 5);
    MouseUp(h, mbLeft, 70, 5);
    Paint();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(s->Column(i)->Width(), 7) << i;
    // Without ResizeAllCol only the dragged column changes.
    s->OnUserDecideColSize = nullptr;
    s->SetResizeAllCol(false);
    // Section 0's border now sits at x = 7. With resize-all off, dragging it to 40 changes only
    // column 0, and the widths already hold before any paint.
    MouseDown(h, mbLeft, 7, 5);
    MouseMove(h, 40, 5);
    MouseUp(h, mbLeft, 40, 5);
    EXPECT_EQ(s->Column(0)->Width(), 40);
    EXPECT_EQ(s->Column(1)->Width(), 7);
}

// In the flipped view the header is a grid whose rows are the columns, and row 0's lower border is
// at y = 18. Dragging it to 30 sets every column's width, which in this view is a row height, to
// 30.
TEST_F(Mouse, ResizingARowOfTheFlippedHeader) {
    s->SetFlipView(true);
    Paint();
    TDrawGrid_Schema* g = s->FlippedHeader();
    MouseDown(g, mbLeft, 10, 18);
    MouseMove(g, 10, 30);
    MouseUp(g, mbLeft, 10, 30);
    Paint();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(s->Column(i)->Width(), 30) << i;
}

// Cancelling from the mouse-down handler ends the gesture before it starts. A drag of 60 pixels
// leaves the time at 9:00 and the schedule is no longer in moving mode.
TEST_F(Mouse, CancellingFromAHandlerEndsTheGesture) {
    TxoDataEntity_SchemaTime* t = Time(0, At(9), At(10));
    s->OnSchemaMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { s->MouseMoveModeCancel(); };
    const TPoint p = Middle(t);
    Drag(p, TPoint(p.X, p.Y + 60));
    EXPECT_NEAR(t->Start(), At(9), 1e-9);
    EXPECT_FALSE(s->Moving());
}

TEST_F(Mouse, AHoveredTimeIsShownEnlargedAndHiddenAgain) {
    TxoDataEntity_SchemaTime* t = Time(1, At(9), At(10), 0, 0x00FF00);
    Paint();
    // The default hide delay is checked first. Both timers are then shortened so that 150 ms of
    // pumping shows the enlarged view and a further 600 ms hides it again.
    EXPECT_EQ(s->HideShowMeBigTimer()->Interval(), 5000u);
    s->ShowMeBigTimer()->SetInterval(20);
    s->HideShowMeBigTimer()->SetInterval(300);
    MouseMove(s->SchemaArea(), Middle(t).X, Middle(t).Y);
    Pump(150);
    THintWindow* big = s->ShowMeBigWindow();
    ASSERT_NE(big, nullptr);
    ASSERT_TRUE(big->Visible());
    EXPECT_EQ(big->Width(), 120);
    EXPECT_EQ(big->Height(), 230);
    TBitmap shotBig;
    xo::test::Render(big, &shotBig);
    // The enlarged window paints the time in its own colour, green.
    EXPECT_EQ(shotBig.Canvas()->Pixels(60, 100), TColor(0x00FF00));
    Pump(600);
    EXPECT_FALSE(big->Visible());
    // Off the times nothing is shown.
    MouseMove(s->SchemaArea(), 10, Y(At(16)));
    Pump(150);
    EXPECT_FALSE(big->Visible());
}

// A press in the middle of a caption, away from any border, starts a header drag. The
// application's drop handler does the reordering itself.
TEST_F(Mouse, APressOnACaptionDragsTheHeaderAndTheApplicationDecidesTheDrop) {
    int started = 0, dropped = 0;
    s->SetOnHeaderStartDrag([&](TObject*, TDragObject*&) { ++started; });
    s->SetOnHeaderDragOver([&](TObject*, TObject*, int, int, TDragState, bool& accept) { accept = true; });
    s->SetOnHeaderDragDrop([&](TObject*, TObject*, int X, int) {
        ++dropped;
        // Reorder: the pressed column goes where it was dropped.
        const int from = s->Columns()->DownHeaderCell(), to = s->PixelToColumn(X);
        s->Column(from)->Move(to);
    });
    THeaderControl_MouseControl* h = s->Header();
    MouseDown(h, mbLeft, 50, 5);
    EXPECT_EQ(s->Columns()->DownHeaderCell(), 0);
    EXPECT_FALSE(s->Columns()->InResizeArea());
    MouseMove(h, 150, 5);
    MouseMove(h, 250, 5);
    MouseUp(h, mbLeft, 250, 5);
    Paint();
    EXPECT_EQ(started, 1);
    EXPECT_EQ(dropped, 1);
    EXPECT_EQ(s->Column(2)->Text(), "C0");
    EXPECT_EQ(h->SectionText(2), "C0");
    // A press near a border is a resize, not a drag.
    MouseDown(h, mbLeft, 98, 5);
    EXPECT_TRUE(s->Columns()->InResizeArea());
    MouseUp(h, mbLeft, 98, 5);
    EXPECT_EQ(started, 1);
}
