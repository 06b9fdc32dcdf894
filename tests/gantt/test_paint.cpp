// Painting of the Gantt area: every shape probed at the rectangle its geometry gives, stripes,
// lines at the scale's marks, the today line, clipping at the area's edges, selection handles
// and focus, and printing through the same paint.
#include "GanttTestKit.h"

#include "platform/plDisplay.h"
#include "platform/plPrinters.h"

#include <functional>
#include <iterator>
#include <set>
#include <vector>

using namespace gantttest;

namespace {
constexpr TColor kBack = 0xC0C0C0, kStripe = 0x808080, kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000;

class Painting : public GanttFixture {
protected:
    void SetUp() override {
        GanttFixture::SetUp();
        g->SetDrawLongLines(false);
        for (int i = 0; i < 10; ++i) rows.push_back(Node(nullptr, "Row " + std::to_string(i)));
        Paint();
    }
    // Pixels of a bitmap that are c, inside a rectangle.
    static int Count(const TBitmap* b, const TRect& r, TColor c) {
        int n = 0;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x) n += b->Canvas()->Pixels(x, y) == c;
        return n;
    }
    std::vector<TxoDataEntity_Tree*> rows;
};
} // namespace

TEST_F(Painting, EveryShapeAtItsRectangle) {
    auto* images = new TImageList(form.get(), 16, 16);
    TBitmap red(16, 16);
    red.Canvas()->Brush()->SetColor(kRed);
    red.Canvas()->FillRect(TRect(0, 0, 16, 16));
    images->Add(&red);
    g->SetImageList(images);
    TRect userRect(-1, -1, -1, -1);
    g->SetOnUserDrawTime([&](TxoGant_ComBasic*, TxoDataEntity_Stint*, TCanvas* c, const TRect& r) {
        userRect = r;
        c->Brush()->SetColor(kBlue);
        c->FillRect(r);
    });
    std::vector<TxoDataEntity_Stint*> items;
    for (int s = 0; s <= stsPipe; ++s) {
        TxoDataEntity_Stint* e = Item(rows[size_t(s)], kMon + 2, kMon + 5, 0, kRed);
        e->SetStyle(TStintStyle(s));
        items.push_back(e);
    }
    Paint();
    auto rectOf = [&](int s) { return g->RectFromDataEntity(items[size_t(s)]); };
    struct Probe {
        TStintStyle style;
        std::function<void(const TRect& R)> check;
    } probes[] = {
        {stsSquare,
         [&](const TRect& R) {
             EXPECT_EQ(At((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2), kRed);
             EXPECT_EQ(At(R.Left, R.Top), 0u);
             EXPECT_EQ(At(R.Right - 1, R.Bottom - 1), 0u);
         }},
        {stsSpan,
         [&](const TRect& R) {
             const int cx = (R.Left + R.Right) / 2;
             EXPECT_EQ(At(cx, R.Top), 0u);      // the bar's frame
             EXPECT_EQ(At(cx, R.Top + 2), kRed); // the bar, 4 high
             EXPECT_NE(At(cx, R.Top + 6), kRed); // nothing below the middle of the bar
             // Triangles hang below both ends.
             EXPECT_GT(Count(shot.get(), TRect(R.Left, R.Top + 4, R.Left + 12, R.Top + 10), kRed), 0);
             EXPECT_GT(Count(shot.get(), TRect(R.Right - 12, R.Top + 4, R.Right, R.Top + 10), kRed), 0);
         }},
        {stsUser,
         [&](const TRect& R) {
             EXPECT_EQ(userRect, R);
             EXPECT_EQ(At((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2), kBlue);
         }},
        {stsLine,
         [&](const TRect& R) {
             const int mid = R.Top + (R.Bottom - R.Top) / 2, cx = (R.Left + R.Right) / 2;
             EXPECT_EQ(At(cx, mid), kRed);
             EXPECT_EQ(At(cx, mid - 2), 0u); // the frame around the line
             EXPECT_EQ(At(cx, R.Top), kBack);
             EXPECT_NE(At(R.Left, R.Top), 0u); // no end pieces
         }},
        {stsLineWEnd,
         [&](const TRect& R) {
             const int mid = R.Top + (R.Bottom - R.Top) / 2;
             EXPECT_EQ(At((R.Left + R.Right) / 2, mid), kRed);
             EXPECT_EQ(At(R.Left, R.Top), 0u); // end pieces, 2 wide, the full height
             EXPECT_EQ(At(R.Right - 1, R.Bottom - 1), 0u);
         }},
        {stsWave,
         [&](const TRect& R) {
             const int w = R.Right - R.Left;
             EXPECT_GT(Count(shot.get(), R, kRed), w);
             // The first of the 20 steps is not drawn.
             EXPECT_EQ(Count(shot.get(), TRect(R.Left, R.Top, R.Left + w / 20 - 2, R.Bottom), kRed), 0);
         }},
        {stsRomb,
         [&](const TRect& R) {
             const int cx = R.Left + (R.Right - R.Left) / 2, cy = R.Top + (R.Bottom - R.Top) / 2;
             EXPECT_EQ(At(R.Left + 1, cy), kRed);
             EXPECT_EQ(At(cx, R.Top + 1), kRed);
             EXPECT_EQ(At(cx, cy), kBack);
         }},
        {stsImage,
         [&](const TRect& R) {
             EXPECT_EQ(At(R.Left + 3, R.Top + 3), kRed);
             EXPECT_NE(At(R.Left + 20, R.Top + 3), kRed); // at its own size, not stretched
         }},
        {stsPipe,
         [&](const TRect& R) {
             TColor c = At((R.Left + R.Right) / 2, R.Top + 1);
             EXPECT_GT(GetRValue(c), 200);
             EXPECT_LT(GetGValue(c), 60);
             EXPECT_EQ(Count(shot.get(), R, kBack), 0);
         }},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE("style " + std::to_string(int(p.style)));
        p.check(rectOf(p.style));
    }
    // Without an image list the image shape draws nothing.
    g->SetImageList(nullptr);
    Paint();
    TRect R = rectOf(stsImage);
    EXPECT_EQ(Count(shot.get(), R, kRed), 0);
}

TEST_F(Painting, RowStripesAreADitherOnScreenAndSolidInPrint) {
    const int h = g->RowHeight();
    ASSERT_GT(h, 4);
    // Even rows dithered: neighbours differ; odd rows plain background.
    EXPECT_NE(At(10, 1), At(11, 1));
    EXPECT_TRUE((At(10, 1) == kBack && At(11, 1) == kStripe) || (At(10, 1) == kStripe && At(11, 1) == kBack));
    EXPECT_EQ(At(10, h + 1), kBack);
    EXPECT_EQ(At(11, h + 1), kBack);
    EXPECT_NE(At(10, 2 * h + 1), At(11, 2 * h + 1));
    // Printing: solid stripe colour.
    const int w = g->GA()->Width(), H = g->GA()->Height();
    TImagePrinter printer(w, H, 96);
    g->GA()->Print(printer.Handle(), 0, 0, 1, 1, false);
    EXPECT_EQ(printer.Pixels(10, 1), kStripe);
    EXPECT_EQ(printer.Pixels(11, 1), kStripe);
    // Vertical stripes: no row stripes.
    g->SetVerticalPyjamas(true);
    Paint();
    // Neighbouring rows look alike (compared at the same phase of the dither).
    int rowsAlike = 0;
    for (int y = 1; y < 4 * h; y += h) rowsAlike += At(10, y) == At(10 + h % 2, y + h);
    EXPECT_EQ(rowsAlike, 4);
}

// The dither of a row stripe is one checkerboard over the whole width, whatever the size of the
// pattern the chart tiles it from.
TEST_F(Painting, RowStripeDitherHasOnePhaseAcrossTheWholeWidth) {
    const int h = g->RowHeight();
    ASSERT_GT(h, 4);
    const int w = g->GA()->Width();
    ASSERT_GT(w, 600);
    const TColor even = At(0, 1); // the colour where x + y is odd
    ASSERT_TRUE(even == kBack || even == kStripe);
    const TColor odd = even == kBack ? kStripe : kBack;
    int wrong = 0;
    for (int y = 1; y <= 2; ++y)
        for (int x = 0; x < w; ++x) wrong += At(x, y) != ((x + y) % 2 == 1 ? even : odd);
    EXPECT_EQ(wrong, 0);
    // A new stripe colour makes a new pattern of the same phase.
    g->SetPyjamasColor(kGreen);
    Paint();
    const TColor evenNow = even == kBack ? kBack : kGreen, oddNow = odd == kBack ? kBack : kGreen;
    wrong = 0;
    for (int x = 0; x < w; ++x) wrong += At(x, 1) != ((x + 1) % 2 == 1 ? evenNow : oddNow);
    EXPECT_EQ(wrong, 0);
}

// The area's background is the chart's back colour whether or not the area's own colour (which
// the screen paint clears to first) matches it.
TEST_F(Painting, BackgroundIsTheBackColourWhateverTheAreasOwnColour) {
    const int h = g->RowHeight();
    constexpr TColor kNewBack = 0x3070B0;
    g->SetBackColor(kNewBack);
    Paint();
    EXPECT_EQ(At(10, h + 1), kNewBack);
    EXPECT_EQ(At(10, 3 * h + 1), kNewBack);
    // An application colours the area control itself: the chart still fills its background.
    g->GA()->SetColor(kGreen);
    g->InvalidateGA();
    Paint();
    EXPECT_EQ(At(10, h + 1), kNewBack);
    EXPECT_EQ(At(g->GA()->Width() - 5, 3 * h + 1), kNewBack);
    // A background hook that draws and then asks for the default background again gets it filled.
    g->SetOnUserDrawBackground([&](TxoGant_ComBasic* gant, const TRect&, TCanvas* c) {
        c->Brush()->SetColor(kRed);
        c->FillRect(TRect(0, 0, 40, 40));
        gant->DefaultBackGround();
    });
    g->SetBackColor(kBack);
    Paint();
    EXPECT_EQ(At(10, h + 1), kBack);
    EXPECT_EQ(Count(shot.get(), TRect(0, h, 40, 2 * h), kRed), 0);
}

TEST_F(Painting, LinesAtTheScalesMarks) {
    g->SetDrawLongLines(true);
    g->SetDrawShortLines(true);
    Paint();
    const TColor longColor = kGantLongLineColor;
    std::vector<int> longs = g->LongLinePositions();
    ASSERT_FALSE(longs.empty());
    int seen = 0;
    for (int x : longs)
        if (x > 0 && x < g->GA()->Width()) {
            EXPECT_EQ(At(x, g->RowHeight() + 3), longColor) << "long mark at " << x;
            ++seen;
        }
    EXPECT_GT(seen, 0);
    // Short marks: every one when they are 30 or more apart, every second when closer.
    for (TDateTime days : {14.0, 60.0}) {
        Window(kMon, kMon + days);
        std::vector<int> shorts = g->ShortLinePositions();
        std::vector<int> longNow = g->LongLinePositions();
        ASSERT_GT(shorts.size(), 2u);
        const int step = shorts[1] - shorts[0] < 30 ? 2 : 1;
        for (size_t i = 0; i < shorts.size(); ++i) {
            const int x = shorts[i];
            if (x <= 0 || x >= g->GA()->Width()) continue;
            if (std::find(longNow.begin(), longNow.end(), x) != longNow.end()) continue;
            const TColor c = At(x, g->RowHeight() + 3);
            if (i % size_t(step) == 0)
                EXPECT_EQ(c, 0x808080u) << "short mark " << i << " of " << days << " days";
            else
                EXPECT_EQ(c, kBack) << "short mark " << i << " of " << days << " days";
        }
    }
}

// The lines at the marks and the today line cover their whole column, one pixel wide, top to
// bottom; a pen style an application's background hook left behind still shows in them.
TEST_F(Painting, MarkAndTodayLinesCoverTheirColumnExactly) {
    g->SetDrawLongLines(true);
    g->SetTodayLineColor(kRed);
    g->SetTodayLineOnOff(true);
    g->SetToday(kMon + 3);
    Window(kMon - 2, kMon + 19); // long marks on the three Mondays
    const int H = g->GA()->Height(), W = g->GA()->Width();
    auto column = [&](int x, TColor c) { return Count(shot.get(), TRect(x, 0, x + 1, H), c); };
    int checked = 0;
    for (int x : g->LongLinePositions()) {
        if (x <= 1 || x >= W - 2) continue;
        EXPECT_EQ(column(x, kGantLongLineColor), H) << "long mark at " << x;
        EXPECT_EQ(column(x - 1, kGantLongLineColor), 0) << "left of " << x;
        EXPECT_EQ(column(x + 1, kGantLongLineColor), 0) << "right of " << x;
        ++checked;
    }
    EXPECT_GE(checked, 3);
    const int today = X(kMon + 3.5);
    EXPECT_EQ(column(today, kRed), H);
    EXPECT_EQ(column(today - 1, kRed) + column(today + 1, kRed), 0);
    // A dotted pen from the background hook: the long lines are dotted.
    g->SetOnUserDrawBackground([](TxoGant_ComBasic*, const TRect&, TCanvas* c) { c->Pen()->SetStyle(psDot); });
    g->InvalidateGA();
    Paint();
    const int x = g->LongLinePositions().at(1);
    EXPECT_GT(column(x, kGantLongLineColor), 0);
    EXPECT_LT(column(x, kGantLongLineColor), H);
}

TEST_F(Painting, TodayLineAtNoonOfToday) {
    g->SetTodayLineColor(kRed);
    g->SetTodayLineOnOff(true);
    struct Case {
        TDateTime today;
        bool drawn;
    } cases[] = {{kMon + 3, true}, {kMon + 20, false}, {kMon - 1, false}, {kMon + 13, true}};
    for (const Case& c : cases) {
        g->SetToday(c.today);
        g->InvalidateGA();
        Paint();
        const int x = X(c.today + 0.5);
        const int y = g->RowHeight() + 3;
        if (c.drawn) {
            EXPECT_EQ(At(x, y), kRed) << c.today - kMon;
            EXPECT_EQ(At(x, g->GA()->Height() - 1), kRed);
        } else {
            EXPECT_EQ(Count(shot.get(), TRect(0, y, g->GA()->Width(), y + 1), kRed), 0) << c.today - kMon;
        }
    }
}

TEST_F(Painting, VeryWideItemsAreClippedAndTheirTextsStayInTheArea) {
    TxoDataEntity_Stint* e = Item(rows[0], kMon - 400, kMon + 400, 0, kGreen);
    e->TextCollection()->AddText("Long", 2, 1, 1);
    Paint();
    TRect R = g->RectFromDataEntity(e);
    const int w = g->GA()->Width();
    // The frame lies outside the area: the bar fills it edge to edge.
    EXPECT_EQ(At(0, (R.Top + R.Bottom) / 2 + 3), kGreen);
    EXPECT_EQ(At(w - 1, (R.Top + R.Bottom) / 2 + 3), kGreen);
    // The text starts at the area's left edge plus its offset.
    bool ink = false;
    for (int x = 2; x < 30 && !ink; ++x)
        for (int y = R.Top + 1; y < R.Bottom && !ink; ++y) ink = GetGValue(At(x, y)) < 100;
    EXPECT_TRUE(ink);
    // A user hook sees the clipped rectangle.
    TRect seen;
    e->SetStyle(stsUser);
    g->SetOnUserDrawTime([&](TxoGant_ComBasic*, TxoDataEntity_Stint*, TCanvas*, const TRect& r) { seen = r; });
    g->InvalidateGA();
    Paint();
    EXPECT_EQ(seen.Left, -10);
    EXPECT_EQ(seen.Right, w + 10);
}

TEST_F(Painting, HandlesAndFocusOnScreenOnly) {
    TxoDataEntity_Stint* e = Item(rows[1], kMon + 2, kMon + 5, 0, kRed);
    RowOf(rows[1])->SetTimeItems_SelectionColor(kGreen);
    e->SetSelected(true);
    g->SetActiveDataEntity(e);
    Paint();
    TRect R = g->RectFromDataEntity(e);
    EXPECT_EQ(At(R.Left + 1, R.Top + 1), kGreen);
    EXPECT_EQ(At(R.Right - 2, R.Bottom - 2), kGreen);
    // The focus rectangle: dots 2 pixels inside, inverted over the fill.
    EXPECT_GT(Count(shot.get(), TRect(R.Left + 6, R.Top + 2, R.Right - 6, R.Top + 3), kRed), 0);
    EXPECT_LT(Count(shot.get(), TRect(R.Left + 6, R.Top + 2, R.Right - 6, R.Top + 3), kRed), R.Right - R.Left - 12);
    // Handles switched off for the row: none; the focus rectangle stays.
    RowOf(rows[1])->SetTime_ItemsHasSelectHandles(false);
    g->InvalidateGA();
    Paint();
    EXPECT_EQ(At(R.Left + 1, R.Top + 1), kRed);
    EXPECT_LT(Count(shot.get(), TRect(R.Left + 6, R.Top + 2, R.Right - 6, R.Top + 3), kRed), R.Right - R.Left - 12);
    // Printed: neither.
    RowOf(rows[1])->SetTime_ItemsHasSelectHandles(true);
    const int w = g->GA()->Width(), H = g->GA()->Height();
    TImagePrinter printer(w, H, 96);
    g->GA()->Print(printer.Handle(), 0, 0, 1, 1, false);
    EXPECT_EQ(printer.Pixels(R.Left + 1, R.Top + 1), kRed); // the fill, no handle
    EXPECT_EQ(printer.Pixels(R.Left + 2, R.Top + 2), kRed);
    int reds = 0;
    for (int x = R.Left + 6; x < R.Right - 6; ++x) reds += printer.Pixels(x, R.Top + 2) == kRed;
    EXPECT_EQ(reds, R.Right - R.Left - 12);
}

TEST_F(Painting, PrintAtScaleTwoMatchesTheScreenScaled) {
    TxoDataEntity_Stint* a = Item(rows[0], kMon + 1, kMon + 3, 0, kRed);
    TxoDataEntity_Stint* b = Item(rows[2], kMon + 4, kMon + 9, 0, kGreen);
    b->SetStyle(stsLineWEnd);
    Paint();
    TRect ra = g->RectFromDataEntity(a), rb = g->RectFromDataEntity(b);
    const int w = g->GA()->Width(), H = g->GA()->Height();
    TImagePrinter printer(2 * w, 2 * H, 96);
    g->GA()->Print(printer.Handle(), 0, 0, 2, 2, true);
    // Interiors of bars at twice the coordinates.
    for (int x = ra.Left + 2; x < ra.Right - 2; x += 7)
        EXPECT_EQ(printer.Pixels(2 * x, 2 * ((ra.Top + ra.Bottom) / 2)), kRed) << x;
    const int mid = rb.Top + (rb.Bottom - rb.Top) / 2;
    EXPECT_EQ(printer.Pixels(2 * ((rb.Left + rb.Right) / 2), 2 * mid), kGreen);
    // Outside the bars: the printed stripe colours, no dither.
    EXPECT_EQ(printer.Pixels(2 * (ra.Right + 20), 1), kStripe);
    EXPECT_EQ(printer.Pixels(2 * (ra.Right + 20) + 1, 1), kStripe);
}

TEST_F(Painting, LinesFollowTheScaleAlsoWhenTheAreaPaintsFirst) {
    g->SetDrawLongLines(true);
    Paint();
    const int y = g->RowHeight() + 3;
    // Move the window and let only the area paint (the scaler has not painted since): its
    // lines are at the new marks.
    g->DateScaler()->SetStart(kMon + 40);
    g->DateScaler()->SetStop(kMon + 40 + 200);
    g->InvalidateGA();
    Render();
    const std::vector<int> now = g->DateScaler()->LongLinePos();
    int seen = 0;
    for (int x : now)
        if (x > 0 && x < g->GA()->Width()) {
            EXPECT_EQ(At(x, y), kGantLongLineColor) << x;
            ++seen;
        }
    EXPECT_GT(seen, 0);
}

TEST_F(Painting, FocusRectangleWhileTheAreaHasTheFocus) {
    const int w = g->GA()->Width(), H = g->GA()->Height();
    TBitmap before;
    before.Assign(shot.get());
    // Focus by the keyboard: Tab from the tree (the area is next in tab order).
    g->TreeView()->SetFocus();
    xo::test::PressKey(g->TreeView(), VK_TAB);
    Paint();
    ASSERT_TRUE(g->GA()->Focused());
    auto changed = [&](int x1, int y1, int x2, int y2) {
        int n = 0;
        for (int y = y1; y < y2; ++y)
            for (int x = x1; x < x2; ++x) n += shot->Canvas()->Pixels(x, y) != before.Canvas()->Pixels(x, y);
        return n;
    };
    EXPECT_GT(changed(2, 2, w - 2, 3), 0);         // the top edge, 2 pixels in
    EXPECT_GT(changed(2, 2, 3, H - 2), 0);         // the left edge
    EXPECT_EQ(changed(4, 4, w - 4, H - 4), 0);     // nothing inside
    EXPECT_EQ(changed(0, 0, w, 2), 0);             // nothing outside
}

TEST_F(Painting, ScalerChangesRepaintTheAreaAndReachTheApplication) {
    std::vector<std::pair<TDateTime, TDateTime>> seen;
    g->SetOnScalerChange([&](TxoGant_ComBasic* gant, TDateTime s, TDateTime e) {
        EXPECT_EQ(gant, g);
        seen.emplace_back(s, e);
    });
    TxoDataEntity_Stint* e = Item(rows[0], kMon + 20, kMon + 21, 0, kRed);
    Paint();
    EXPECT_EQ(g->RectFromDataEntity(e).Left, X(kMon + 20));
    const int paints = g->PaintCount();
    Window(kMon + 14, kMon + 28);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().first, kMon + 14);
    EXPECT_GT(g->PaintCount(), paints);
    EXPECT_EQ(g->StartScaleWhenDrawn(), kMon + 14);
    TRect r = g->RectFromDataEntity(e);
    EXPECT_EQ(r.Left, X(kMon + 20));
    EXPECT_EQ(At(r.Left + 3, (r.Top + r.Bottom) / 2), kRed);
}

TEST_F(Painting, SlantedShapesAreSmoothWithTheDesktopsAntialiasingAndExactWithout) {
    // A milestone's diamond, a wave, a summary's ends and an arrow head: shades along their
    // slants when antialiasing is on (as on a desktop), their plain colours only when it is off
    // (exact pixel tests). What the application draws itself is left as it draws it.
    g->SetGantBackColor(clWhite);
    g->SetGantPyjamasColor(clWhite);
    g->SetOnUserDrawTime([](TxoGant_ComBasic*, TxoDataEntity_Stint*, TCanvas* c, const TRect& r) {
        c->Pen()->SetColor(kBlue);
        c->Pen()->SetWidth(3);
        c->MoveTo(r.Left, r.Bottom - 1);
        c->LineTo(r.Right - 1, r.Top);
        c->Pen()->SetWidth(1);
    });
    const struct {
        TStintStyle style;
        bool smoothed;
    } cases[] = {{stsRomb, true}, {stsWave, true}, {stsSpan, true}, {stsUser, false}};
    std::vector<TxoDataEntity_Stint*> items;
    for (size_t i = 0; i < std::size(cases); ++i) {
        TxoDataEntity_Stint* e = Item(rows[i + 1], kMon + 2, kMon + 5, 0, kRed);
        e->SetStyle(cases[i].style);
        items.push_back(e);
    }
    // A link between two tasks further down: its filled head points onto the target's top.
    TxoDataEntity_Stint* source = Item(rows[6], kMon + 7, kMon + 8, 0, kRed);
    TxoDataEntity_Stint* target = Item(rows[8], kMon + 10, kMon + 12, 0, kRed);
    TxoDataEntity_Link* link = g->AddLink();
    link->SetLinkOwner(source);
    link->SetLinkedTo(target);
    link->SetLinkStyle(tlsMSProject);
    link->SetLinkColor(kGreen);

    auto colours = [&](const TRect& r) {
        std::set<TColor> seen;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                seen.insert(At(x, y));
        return seen;
    };
    const bool was = xo::TextAntialiasing();
    size_t headColours[2] = {0, 0};
    for (bool on : {false, true}) {
        SCOPED_TRACE(on ? "antialiased" : "exact");
        xo::SetTextAntialiasing(on);
        g->GA()->Invalidate();
        Paint();
        for (size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(int(cases[i].style));
            TRect r = g->RectFromDataEntity(items[i]);
            InflateRect(r, 2, 2);
            const size_t n = colours(r).size();
            if (on && cases[i].smoothed)
                EXPECT_GT(n, 6u) << "shades along the slants";
            else
                EXPECT_LE(n, 4u) << "the background, the shape's colour, its black edge";
        }
        const TRect t = g->RectFromDataEntity(target);
        headColours[on] = colours(TRect(t.Left - 8, t.Top - 8, t.Right + 8, t.Top)).size();
    }
    xo::SetTextAntialiasing(was);
    EXPECT_LE(headColours[0], 2u) << "the link's colour on the background";
    EXPECT_GT(headColours[1], headColours[0]) << "the head's slants shaded";
}
