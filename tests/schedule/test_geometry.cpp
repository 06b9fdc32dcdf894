// The parts' layout in both views, the corner sizer, the column scroller, and the geometry of
// columns and times: pixels to columns, sub-column slices, the 5-pixel minimum, rectangles in
// both orientations and the time found under a point.
#include "SchemaTestKit.h"

#include "layoutcontrols/xoXYSizer.h"

#include <limits>

using namespace schematest;

namespace {
// The fixture adds nothing of its own.
class Geometry : public SchemaFixture {};
} // namespace

// In the normal view the scaler is a 50-wide strip on the left below the header. The header runs
// to the right of it, and the schedule area fills the rest.
TEST_F(Geometry, PartsInTheNormalAndTheFlippedView) {
    const int W = s->Width(), H = s->Height();
    const int hh = s->Header()->Height();
    EXPECT_EQ(s->ScalerWidth(), 50);
    EXPECT_EQ(s->Scaler()->BoundsRect(), TRect(0, hh, 50, H));
    EXPECT_FALSE(s->Scaler()->Horizontal());
    EXPECT_EQ(s->Header()->BoundsRect(), TRect(50, 0, W, hh));
    EXPECT_EQ(s->SchemaArea()->BoundsRect(), TRect(50, hh, W, H));
    EXPECT_TRUE(s->Header()->Visible());
    EXPECT_FALSE(s->FlippedHeader()->Visible());

    // When flipped, the scaler turns horizontal across the top (50 high, starting at x 70), and
    // the flipped header takes a 70-wide strip on the left. The bounds are read after Settle.
    s->SetFlipView(true);
    Settle();
    EXPECT_TRUE(s->Scaler()->Horizontal());
    EXPECT_EQ(s->Scaler()->BoundsRect(), TRect(70, 0, W, 50));
    EXPECT_EQ(s->FlippedHeader()->BoundsRect(), TRect(0, 50, 70, H));
    EXPECT_EQ(s->SchemaArea()->BoundsRect(), TRect(70, 50, W, H));
    EXPECT_FALSE(s->Header()->Visible());
    EXPECT_TRUE(s->FlippedHeader()->Visible());
    EXPECT_EQ(s->ScalerHeight(), 50);

    // Flipping back gives the schedule area its normal rectangle again.
    s->SetFlipView(false);
    Settle();
    EXPECT_EQ(s->SchemaArea()->BoundsRect(), TRect(50, hh, W, H));
}

// QuadPoint belongs to the normal view and FlippedQuadPoint to the flipped one. Dragging the sizer
// by (20, 10) in the normal view moves only QuadPoint, and the scaler width and header height
// follow it.
TEST_F(Geometry, DraggingTheCornerSizerMovesTheDividingPointOfTheViewShown) {
    const TPoint q = s->QuadPoint(), f = s->FlippedQuadPoint();
    TXYSizer* z = s->XYSizer();
    xo::test::MouseDown(z, mbLeft, 2, 2);
    xo::test::MouseMove(z, 22, 12);
    xo::test::MouseUp(z, mbLeft, 2, 2); // the sizer follows the mouse
    Settle();
    EXPECT_EQ(s->QuadPoint(), TPoint(q.X + 20, q.Y + 10));
    EXPECT_EQ(s->FlippedQuadPoint(), f);
    EXPECT_EQ(s->Scaler()->Width(), q.X + 20);
    EXPECT_EQ(s->Header()->Height(), q.Y + 10);
}

// The width takes effect later: right after the call the scaler is still 50, and after Settle it
// is 90, with the schedule area starting at 90.
TEST_F(Geometry, ScalerWidthSetEarlyTakesEffectWhenTheDeferredCallRuns) {
    s->SetScalerWidth(90);
    EXPECT_EQ(s->Scaler()->Width(), 50);
    Settle();
    EXPECT_EQ(s->Scaler()->Width(), 90);
    EXPECT_EQ(s->SchemaArea()->Left(), 90);
}

// Without columns the result is -1. With widths 50, 30, 50, 50 the boundaries are 50, 80, 130 and
// 180. x below 0 goes to column 0, and x at or past 180 goes to the last column.
TEST_F(Geometry, PixelToColumn) {
    EXPECT_EQ(s->PixelToColumn(10), -1); // no columns
    for (int i = 0; i < 4; ++i) Col("C");
    s->Column(1)->SetWidth(30);
    struct Case {
        int x, col;
    } cases[] = {{-5, 0}, {0, 0}, {49, 0}, {50, 1}, {79, 1}, {80, 2}, {129, 2}, {130, 3}, {179, 3}, {180, 3}, {5000, 3}};
    for (const Case& k : cases) EXPECT_EQ(s->PixelToColumn(k.x), k.col) << k.x;
    // With column 2 shown first, pixels count from it: x 0 is column 2 and x 50 is column 3.
    // ColumnToPixels gives 0..0 for the hidden column 0, 50..100 for column 3, and -1, -1 for an
    // invalid index.
    s->Columns()->SetTopLeftCol(2);
    EXPECT_EQ(s->PixelToColumn(0), 2);
    EXPECT_EQ(s->PixelToColumn(50), 3);
    int a, b;
    s->ColumnToPixels(0, a, b);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
    s->ColumnToPixels(3, a, b);
    EXPECT_EQ(a, 50);
    EXPECT_EQ(b, 100);
    s->ColumnToPixels(9, a, b);
    EXPECT_EQ(a, -1);
    EXPECT_EQ(b, -1);
}

// B spans x 50..150. The rectangle starts 4 inset plus one pixel from the left and ends 6 short of
// the right, with top and bottom taken from the scale.
TEST_F(Geometry, ATimeInBothOrientations) {
    Col("A");
    TxoDataEntity_SchemaColumn* c = Col("B");
    c->SetWidth(100);
    TxoDataEntity_SchemaTime* t = Time(1, At(10), At(12));
    t->SetLeftInset(4);
    t->SetRightInset(6);
    Paint();
    EXPECT_EQ(RectOf(t), TRect(50 + 4 + 1, Y(At(10)), 150 - 6, Y(At(12))));
    s->SetFlipView(true);
    Paint();
    // Rows: 18 high with a pixel of grid line each; column 1's row spans 19..37.
    const int x1 = s->Scaler()->DateToPixel(At(10)), x2 = s->Scaler()->DateToPixel(At(12));
    // In the flipped view the insets move to the vertical: the top is 19+1+4 and the bottom 38-6.
    EXPECT_EQ(RectOf(t), TRect(x1 + 1, 19 + 1 + 4, x2, 38 - 6));
}

// A two-minute time is drawn 5 pixels high, and so is one whose stop lies before its start.
TEST_F(Geometry, AShortTimeIsFivePixelsLong) {
    Col("A");
    TxoDataEntity_SchemaTime* t = Time(0, At(10), At(10, 2));
    TRect r = RectOf(t);
    EXPECT_EQ(r.Bottom - r.Top, 5);
    t->SetStop(t->Start() - 1); // stop before start
    r = RectOf(t);
    EXPECT_EQ(r.Bottom - r.Top, 5);
}

// Three sub-columns in a 100-wide column are each 100/3 = 33 wide by integer division. Sub-column
// k spans 33k..33k+33, and the last pixel stays unused.
TEST_F(Geometry, SubColumnSlices) {
    TxoDataEntity_SchemaColumn* c = Col("A");
    c->SetWidth(100);
    c->SetSubColCount(3);
    TxoDataEntity_SchemaTime* t = Time(0, At(10), At(11));
    t->SetUseSubCol(true);
    for (int k = 0; k < 3; ++k) {
        t->SetSubCol(k);
        int a, b;
        s->HeaderPixelsFromStartStopFromDataEntity(false, t, a, b);
        EXPECT_EQ(a, 33 * k);
        EXPECT_EQ(b, 33 * k + 33);
    }
}

// With collision detection off the two times overlap from 11:00 to 12:00. There, both the hit test
// and the painted colour must belong to upper.
TEST_F(Geometry, TheTimeOnTopIsTheOneFoundAtAPoint) {
    Col("A");
    s->SetCollisionDetect(false);
    TxoDataEntity_SchemaTime* lower = Time(0, At(10), At(12), 1, 0x00FF00);
    TxoDataEntity_SchemaTime* upper = Time(0, At(11), At(13), 0, 0x0000FF);
    Paint();
    const int y = Y(At(11, 30));
    EXPECT_EQ(s->GetDataEntityFromXY(25, y), upper);
    EXPECT_EQ(Px(25, y), TColor(0x0000FF));
    EXPECT_EQ(s->GetDataEntityFromXY(25, Y(At(10, 30))), lower);
    EXPECT_EQ(s->GetDataEntityFromXY(25, Y(At(14))), nullptr);
    // x 200 lies outside column A (0..50), so nothing is found.
    EXPECT_EQ(s->GetDataEntityFromXY(200, y), nullptr);
}

// The point at x 60 lies in B (50..100). The position reports the scale's date without B's offset,
// while StartAndLengthFromRect adds B's 7 days to the start.
TEST_F(Geometry, PositionsAndRectanglesToDates) {
    Col("A");
    TxoDataEntity_SchemaColumn* b = Col("B");
    b->SetOffsetDate(7);
    TDateTime d;
    int col;
    s->GetPositionDateTimeAndCol(60, Y(At(10)), d, col);
    EXPECT_EQ(col, 1);
    EXPECT_NEAR(d, At(10), 1.0 / 1440);
    EXPECT_EQ(s->ColumnFromXY(TPoint(60, 0)), b);
    TDateTime start, length;
    s->StartAndLengthFromRect(TRect(55, Y(At(10)), 95, Y(At(12))), start, length);
    EXPECT_NEAR(start, At(10) + 7, 1.0 / 1440);
    EXPECT_NEAR(length, 2.0 / 24, 1.0 / 1440);
}

// Four 50-wide columns fit, so the scroller stays hidden. With 24 columns its maximum is 23, the
// last index, and it sits at the right edge.
TEST_F(Geometry, TheColumnScrollerShowsWhenColumnsDoNotFitAndScrolls) {
    for (int i = 0; i < 4; ++i) Col("C");
    Settle();
    EXPECT_FALSE(s->ColumnUpDown()->Visible());
    for (int i = 0; i < 20; ++i) Col("D");
    Settle();
    TUpDown_Schema* ud = s->ColumnUpDown();
    ASSERT_TRUE(ud->Visible());
    EXPECT_EQ(ud->Max(), 23);
    EXPECT_EQ(ud->Left(), s->Width() - ud->Width());
    // A click on its right half scrolls one column on.
    xo::test::Click(ud, ud->Width() - 3, ud->Height() / 2);
    Settle();
    EXPECT_EQ(s->Columns()->TopLeftCol(), 1);
    // Scrolling on hides column 0, which then reports width 0. A click near the left edge scrolls
    // back.
    EXPECT_EQ(s->Column(0)->Width(), 0);
    xo::test::Click(ud, 2, ud->Height() / 2);
    Settle();
    EXPECT_EQ(s->Columns()->TopLeftCol(), 0);
    // svNever and svAlways override the fit check and act at once, without Settle.
    s->SetScrollVisibility(svNever);
    EXPECT_FALSE(ud->Visible());
    s->SetScrollVisibility(svAlways);
    EXPECT_TRUE(ud->Visible());
}

TEST_F(Geometry, ADeferredScalerWidthAppliesToTheViewItWasGivenFor) {
    // Flipped at once after creation: the creation's width of the side scaler does not shrink
    // the flipped view's scaler.
    auto* t = new TxoSchema(form.get());
    t->SetParent(form.get());
    t->SetBounds(0, 0, 600, 300);
    t->SetFlipView(true);
    Settle();
    // In the flipped view the scaler is 50 high from x 70. After flipping back, the side scaler is
    // 50 wide again.
    EXPECT_EQ(t->Scaler()->BoundsRect(), TRect(70, 0, 600, 50));
    t->SetFlipView(false);
    Settle();
    EXPECT_EQ(t->Scaler()->Width(), 50);
    delete t;
}

// Times far off the scale, times spanning a huge range, and times with a NaN end must pass through
// RectFromDataEntity and IsVisible without harm. The normal time added afterwards must still paint
// and be hit where it belongs.
TEST_F(Geometry, TimesFarAwayOrNotANumberAreHarmless) {
    Col("A");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        TDateTime a, b;
    } cases[] = {{At(9) + 1e7, At(10) + 1e7}, {At(9) - 1e7, At(10) + 1e7}, {nan, At(10)}, {At(9), nan},
                 {-1e300, 1e300}};
    for (const Case& k : cases) {
        TxoDataEntity_SchemaTime* t = s->AddSchemaTime(1);
        t->SetStart(k.a);
        t->SetStop(k.b);
        TRect r;
        s->RectFromDataEntity(false, t, r);
        s->IsVisible(t);
    }
    TxoDataEntity_SchemaTime* normal = Time(0, At(12), At(13), 0, 0x00FF00); // on top
    s->SchemaArea()->Invalidate();
    Paint();
    EXPECT_EQ(Px(25, Y(At(12, 30))), TColor(0x00FF00));
    EXPECT_EQ(s->GetDataEntityFromXY(25, Y(At(12, 30))), normal);
}
