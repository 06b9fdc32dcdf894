// One-pixel lines: which pixels a line covers in every direction, how polylines meet at their
// corners, and how inverting pens behave where segments join.
#include "platform/plControls.h"
#include "platform/plForms.h"
#include "platform/plGraphics.h"
#include "platform/plTestInput.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <utility>
#include <vector>
#include "tests/common/xoTestSeed.h"

namespace {

using PixelSet = std::set<std::pair<int, int>>;

// Every pixel of the bitmap that is not white.
PixelSet Ink(TBitmap* b) {
    PixelSet s;
    for (int y = 0; y < b->Height(); ++y)
        for (int x = 0; x < b->Width(); ++x)
            if (b->Canvas()->Pixels(x, y) != clWhite) s.insert({x, y});
    return s;
}

String Show(const PixelSet& s) {
    std::ostringstream out;
    for (auto [x, y] : s)
        out << "(" << x << "," << y << ")";
    return out.str();
}

TEST(CanvasLines, EveryDirectionStartsAtItsFirstPointAndLeavesTheEndUndrawn) {
    struct Case {
        TPoint from, to;
        PixelSet pixels;
    };
    // Each pixel is the exact line rounded to the nearest pixel; a tie goes to the smaller
    // coordinate, so a line and its reverse differ only in their ends.
    const Case cases[] = {
        {{1, 1}, {6, 3}, {{1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 3}}}, // right, shallow down
        {{6, 3}, {1, 1}, {{6, 3}, {5, 3}, {4, 2}, {3, 2}, {2, 1}}}, // left, shallow up
        {{1, 3}, {6, 1}, {{1, 3}, {2, 3}, {3, 2}, {4, 2}, {5, 1}}}, // right, shallow up
        {{6, 1}, {1, 3}, {{6, 1}, {5, 1}, {4, 2}, {3, 2}, {2, 3}}}, // left, shallow down
        {{1, 1}, {3, 6}, {{1, 1}, {1, 2}, {2, 3}, {2, 4}, {3, 5}}}, // down, steep right
        {{3, 6}, {1, 1}, {{3, 6}, {3, 5}, {2, 4}, {2, 3}, {1, 2}}}, // up, steep left
        {{3, 1}, {1, 6}, {{3, 1}, {3, 2}, {2, 3}, {2, 4}, {1, 5}}}, // down, steep left
        {{1, 6}, {3, 1}, {{1, 6}, {1, 5}, {2, 4}, {2, 3}, {3, 2}}}, // up, steep right
        {{6, 1}, {1, 6}, {{6, 1}, {5, 2}, {4, 3}, {3, 4}, {2, 5}}}, // diagonal down-left
        {{1, 6}, {6, 1}, {{1, 6}, {2, 5}, {3, 4}, {4, 3}, {5, 2}}}, // diagonal up-right
        {{6, 6}, {1, 1}, {{6, 6}, {5, 5}, {4, 4}, {3, 3}, {2, 2}}}, // diagonal up-left
        {{1, 1}, {6, 6}, {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}}, // diagonal down-right
        {{1, 1}, {5, 3}, {{1, 1}, {2, 1}, {3, 2}, {4, 2}}},         // ties: smaller y
        {{5, 3}, {1, 1}, {{5, 3}, {4, 2}, {3, 2}, {2, 1}}},
        {{6, 2}, {1, 2}, {{6, 2}, {5, 2}, {4, 2}, {3, 2}, {2, 2}}}, // straight left
        {{2, 6}, {2, 1}, {{2, 6}, {2, 5}, {2, 4}, {2, 3}, {2, 2}}}, // straight up
        {{4, 4}, {5, 4}, {{4, 4}}},                                 // one pixel
        {{4, 4}, {4, 4}, {}},                                       // nothing
    };
    for (const Case& k : cases) {
        TBitmap bmp(9, 9);
        TCanvas* c = bmp.Canvas();
        c->Pen()->SetColor(clBlack);
        c->MoveTo(k.from.X, k.from.Y);
        c->LineTo(k.to.X, k.to.Y);
        PixelSet got = Ink(&bmp);
        EXPECT_EQ(got, k.pixels) << "(" << k.from.X << "," << k.from.Y << ")->(" << k.to.X << "," << k.to.Y
                                 << "): " << Show(got);
        EXPECT_EQ(c->PenPos(), k.to);
    }
}

TEST(CanvasLines, ClosedPolylineCoversEachCornerOnceAndInvertsBackToThePicture) {
    struct Figure {
        std::vector<TPoint> points;
        size_t crossings; // pixels where two sides cross may be inverted twice
    };
    const Figure figures[] = {
        {{{2, 2}, {12, 2}, {12, 10}, {2, 10}, {2, 2}}, 0},  // rectangle, drawn clockwise
        {{{2, 2}, {2, 10}, {12, 10}, {12, 2}, {2, 2}}, 0},  // and counter-clockwise
        {{{2, 2}, {14, 5}, {5, 13}, {2, 2}}, 0},            // triangle with sloped sides
        {{{8, 1}, {14, 8}, {8, 14}, {1, 8}, {8, 1}}, 0},    // diamond
        {{{3, 12}, {13, 3}, {13, 12}, {3, 3}, {3, 12}}, 1}, // bow tie: two sides cross
    };
    for (const Figure& f : figures) {
        const std::vector<TPoint>& fig = f.points;
        TBitmap copyMode(16, 16), notMode(16, 16);
        copyMode.Canvas()->Pen()->SetColor(clBlack);
        copyMode.Canvas()->Polyline(fig);
        for (const TPoint& pt : fig)
            EXPECT_EQ(copyMode.Canvas()->Pixels(pt.X, pt.Y), clBlack) << "corner " << pt.X << "," << pt.Y;

        // Inverting: a pixel that two segments shared would be inverted twice and stay white.
        TCanvas* c = notMode.Canvas();
        c->Pen()->SetMode(pmNot);
        c->Polyline(fig);
        PixelSet drawn = Ink(&copyMode), inverted = Ink(&notMode);
        for (const TPoint& pt : fig)
            EXPECT_EQ(c->Pixels(pt.X, pt.Y), clBlack) << "inverted corner " << pt.X << "," << pt.Y;
        PixelSet missing;
        for (auto px : drawn)
            if (!inverted.count(px)) missing.insert(px);
        EXPECT_LE(missing.size(), f.crossings) << Show(missing);
        for (auto px : inverted)
            EXPECT_TRUE(drawn.count(px)) << px.first << "," << px.second;
        c->Polyline(fig);
        EXPECT_TRUE(Ink(&notMode).empty()) << Show(Ink(&notMode));
    }
}

TEST(CanvasLines, DottedPatternRunsOnAlongAPolyline) {
    TBitmap bmp(30, 10);
    TCanvas* c = bmp.Canvas();
    c->Pen()->SetColor(clBlack);
    c->Pen()->SetStyle(psDot);
    c->MoveTo(0, 1);
    c->LineTo(20, 1);
    // Three on, three off, from the start point, in either direction.
    for (int x = 0; x < 20; ++x)
        EXPECT_EQ(c->Pixels(x, 1), (x / 3) % 2 == 0 ? clBlack : clWhite) << x;
    c->MoveTo(20, 3);
    c->LineTo(0, 3);
    for (int x = 1; x <= 20; ++x)
        EXPECT_EQ(c->Pixels(x, 3), ((20 - x) / 3) % 2 == 0 ? clBlack : clWhite) << x;
    // Round a corner the pattern does not restart: 4 pixels right, then down.
    c->Polyline({Point(0, 5), Point(4, 5), Point(4, 9)});
    const TColor expectDown[] = {clWhite, clWhite, clBlack, clBlack}; // steps 4..7 of the pattern
    for (int y = 5; y < 9; ++y)
        EXPECT_EQ(c->Pixels(4, y), expectDown[y - 5]) << y;
}

TEST(CanvasLines, WidePolylineInvertsEachJointOnce) {
    TBitmap bmp(40, 40);
    TCanvas* c = bmp.Canvas();
    c->Pen()->SetWidth(3);
    c->Pen()->SetMode(pmNot);
    const std::vector<TPoint> fig = {{5, 5}, {30, 5}, {30, 30}, {5, 30}, {5, 5}};
    c->Polyline(fig);
    for (const TPoint& pt : fig)
        EXPECT_EQ(c->Pixels(pt.X, pt.Y), clBlack) << pt.X << "," << pt.Y;
    EXPECT_EQ(c->Pixels(17, 17), clWhite);
    c->Polyline(fig);
    EXPECT_TRUE(Ink(&bmp).empty());
}

// A line far larger than the device covers, on the device, exactly the pixels it covers on a
// device large enough to hold it whole: only the visible part is walked, with the same rounding.
TEST(CanvasLines, LinesReachingFarOutsideMatchTheirWholeDrawing) {
    const unsigned seed = xo::test::TestSeed();
    std::printf("CanvasLines seed %u\n", seed);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> coord(-300, 340);
    for (int round = 0; round < 60; ++round) {
        TPoint a(coord(rng), coord(rng)), b(coord(rng), coord(rng));
        const bool dotted = round % 3 == 0;
        const bool clipped = round % 4 == 1;
        TBitmap small(40, 40), whole(700, 700);
        for (TBitmap* bm : {&small, &whole}) {
            TCanvas* c = bm->Canvas();
            c->Pen()->SetColor(clBlack);
            if (dotted) c->Pen()->SetStyle(psDash);
            if (bm == &whole) SetViewportOrgEx(c->Handle(), 300, 300);
            if (clipped && bm == &small) {
                HRGN r = CreateRectRgn(5, 7, 31, 33);
                SelectClipRgn(c->Handle(), r);
                DeleteObject(r);
            }
            c->MoveTo(a.X, a.Y);
            c->LineTo(b.X, b.Y);
            SelectClipRgn(c->Handle(), nullptr);
        }
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                bool inClip = !clipped || (x >= 5 && x < 31 && y >= 7 && y < 33);
                TColor expect = inClip ? whole.Canvas()->Pixels(x, y) : clWhite;
                ASSERT_EQ(small.Canvas()->Pixels(x, y), expect)
                    << "seed " << seed << " line (" << a.X << "," << a.Y << ")->(" << b.X << "," << b.Y << ") at "
                    << x << "," << y;
            }
    }
    // The whole coordinate range: the same visible pixels as a line clamped to the device.
    TBitmap bmp(50, 50);
    TCanvas* c = bmp.Canvas();
    c->MoveTo(INT32_MIN, INT32_MIN);
    c->LineTo(INT32_MAX, INT32_MAX);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(c->Pixels(i, i), clBlack) << i;
    EXPECT_EQ(Ink(&bmp).size(), 50u);
}

} // namespace

namespace {
TEST(CanvasLines, PolygonOutlineIsItsClosedPolylineAndAnInvertedOneDrawsBack) {
    const std::vector<std::vector<TPoint>> figures = {
        {{2, 2}, {14, 5}, {5, 13}},         // triangle
        {{8, 1}, {14, 8}, {8, 14}, {1, 8}}, // diamond
        {{2, 2}, {13, 2}, {13, 11}, {2, 11}},
    };
    for (const auto& fig : figures) {
        std::vector<TPoint> closed = fig;
        closed.push_back(fig.front());
        TBitmap outline(16, 16), polygon(16, 16), inverted(16, 16);
        outline.Canvas()->Polyline(closed);
        polygon.Canvas()->Brush()->SetStyle(bsClear);
        polygon.Canvas()->Polygon(fig);
        EXPECT_EQ(Ink(&polygon), Ink(&outline)) << Show(Ink(&polygon)) << " / " << Show(Ink(&outline));

        TCanvas* c = inverted.Canvas();
        c->Brush()->SetStyle(bsClear);
        c->Pen()->SetMode(pmNot);
        c->Polygon(fig);
        EXPECT_EQ(Ink(&inverted), Ink(&outline)) << "inverted " << Show(Ink(&inverted));
        c->Polygon(fig);
        EXPECT_TRUE(Ink(&inverted).empty());
    }
}
} // namespace

namespace {
// Controls that draw the same sloped lines as a reference bitmap in their Paint.
void DrawSample(TCanvas* c, int w, int h) {
    c->Brush()->SetColor(clWhite);
    c->FillRect(TRect(0, 0, w, h));
    c->Pen()->SetColor(clBlack);
    c->MoveTo(3, 4);
    c->LineTo(w - 5, h - 9);
    c->MoveTo(w - 2, 1);
    c->LineTo(-300, h + 200); // reaches far outside
}

class TLineControl : public TCustomControl {
public:
    using TCustomControl::TCustomControl;

protected:
    void Paint() override { DrawSample(Canvas(), Width(), Height()); }
};

class TLineGraphic : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;

protected:
    void Paint() override { DrawSample(Canvas(), Width(), Height()); }
};
} // namespace

TEST(CanvasLines, ControlsPaintTheSamePixelsAsABitmapWhereverTheySit) {
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 300, 200);
    auto* panel = new TPanel(form.get());
    panel->SetParent(form.get());
    panel->SetBounds(30, 20, 200, 150);
    auto* windowed = new TLineControl(form.get());
    windowed->SetParent(panel);
    windowed->SetBounds(11, 7, 60, 40);
    auto* windowless = new TLineGraphic(form.get());
    windowless->SetParent(panel);
    windowless->SetBounds(90, 50, 70, 45);
    xo::test::ShowForm(form.get());
    xo::test::Pump();
    for (TControl* ctl : std::initializer_list<TControl*>{windowed, windowless}) {
        TBitmap reference(ctl->Width(), ctl->Height());
        DrawSample(reference.Canvas(), ctl->Width(), ctl->Height());
        int differ = 0;
        for (int y = 0; y < ctl->Height(); ++y)
            for (int x = 0; x < ctl->Width(); ++x)
                differ += xo::test::ShownPixel(ctl, x, y) != reference.Canvas()->Pixels(x, y);
        EXPECT_EQ(differ, 0) << (ctl == windowed ? "windowed" : "windowless");
    }
}
