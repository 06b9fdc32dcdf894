// Drawing at a device pixel ratio, antialiased text and the desktop's colours: geometry stays in
// logical pixels, device pixels are probed where the logical geometry says.
#include "platform/plControls.h"
#include "platform/plDisplay.h"
#include "platform/plForms.h"
#include "platform/plTestInput.h"
#include "tests/common/xoTestSeed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace xo;
using namespace xo::test;

namespace {

// The constant names show the layout: red is in the low byte and blue in the high byte.
constexpr TColor kRed = 0x0000FF, kBlue = 0xFF0000, kGreen = 0x00C000, kYellow = 0x00FFFF;

// Width and height are in logical pixels. The device picture behind the bitmap is about w and h
// times the ratio, as the first ratio test checks.
std::unique_ptr<TBitmap> BitmapAt(double aRatio, int w, int h) {
    auto b = std::make_unique<TBitmap>();
    SetPixelRatio(b.get(), aRatio);
    b->SetSize(w, h);
    return b;
}

// The bitmap's device pixels, one logical pixel each.
std::unique_ptr<TBitmap> Device(const TBitmap* b) {
    // Copies each device pixel into its own pixel of a plain bitmap, so device pixels can be read
    // with Pixels.
    auto d = std::make_unique<TBitmap>();
    CopyDevicePixels(b, d.get());
    return d;
}

int DifferentPixels(TBitmap* a, TBitmap* b) {
    // -1 marks a size mismatch. Callers compare the count with 0, so a mismatch fails both the "no
    // differences" and the "some differences" checks.
    if (a->Width() != b->Width() || a->Height() != b->Height()) return -1;
    int n = 0;
    for (int y = 0; y < a->Height(); ++y)
        for (int x = 0; x < a->Width(); ++x)
            n += a->Canvas()->Pixels(x, y) != b->Canvas()->Pixels(x, y);
    return n;
}

int Luma(TColor c) {
    c = ColorToRGB(c);
    // The weights add to 100, so white gives (255·30 + 255·59 + 255·11) / 100 = 255 and black
    // gives 0. System colours are resolved first.
    return (GetRValue(c) * 30 + GetGValue(c) * 59 + GetBValue(c) * 11) / 100;
}

struct AntialiasingScope {
    // Member initializers run before the constructor body, so old holds the setting from before
    // this scope changes it; the destructor puts it back.
    bool old = TextAntialiasing();
    explicit AntialiasingScope(bool aOn) { SetTextAntialiasing(aOn); }
    ~AntialiasingScope() { SetTextAntialiasing(old); }
};

std::string RatioName(const ::testing::TestParamInfo<double>& info) {
    // Multiplying by 100 and rounding turns 1.25 into the suffix x125 and 1.0 into x100, so
    // suffixes never contain a dot.
    return "x" + std::to_string(int(std::lround(info.param * 100)));
}

class RatioTest : public ::testing::TestWithParam<double> {
protected:
    double r() const { return GetParam(); }
};

// Besides the whole ratios 1, 2 and 3, the values 1.25 and 1.5 put logical pixel edges between
// device pixels.
INSTANTIATE_TEST_SUITE_P(Ratios, RatioTest, ::testing::Values(1.0, 1.25, 1.5, 2.0, 3.0), RatioName);

// ---- Bitmaps at a ratio ---------------------------------------------------------------------
TEST_P(RatioTest, BitmapSizeStaysLogicalAndThePictureHasTheDevicePixels) {
    auto b = BitmapAt(r(), 41, 23);
    EXPECT_EQ(PixelRatio(b.get()), r());
    EXPECT_EQ(b->Width(), 41);
    EXPECT_EQ(b->Height(), 23);
    auto d = Device(b.get());
    // ceil(41 × 1.25) = ceil(51.25) = 52. Subtracting 1e-9 keeps exact products such as 41 × 2 =
    // 82 from rounding up to 83 through floating error.
    EXPECT_EQ(d->Width(), int(std::ceil(41 * r() - 1e-9)));
    EXPECT_EQ(d->Height(), int(std::ceil(23 * r() - 1e-9)));
    EXPECT_EQ(b->Canvas()->Pixels(40, 22), clWhite);
    // Reads outside the logical size return CLR_INVALID, even though the device picture is larger
    // than 41×23.
    EXPECT_EQ(b->Canvas()->Pixels(41, 0), CLR_INVALID);
    EXPECT_EQ(b->Canvas()->Pixels(0, 23), CLR_INVALID);
    // The clip rectangle is reported in logical pixels at every ratio.
    EXPECT_EQ(b->Canvas()->ClipRect(), TRect(0, 0, 41, 23));
    // Resizing keeps the ratio and what fits of the picture.
    b->Canvas()->Brush()->SetColor(kRed);
    b->Canvas()->FillRect(TRect(0, 0, 10, 10));
    // The red block lies inside 60×5, so it survives the resize; x = 59 is new area and reads
    // white.
    b->SetSize(60, 5);
    EXPECT_EQ(PixelRatio(b.get()), r());
    EXPECT_EQ(b->Canvas()->Pixels(9, 4), kRed);
    EXPECT_EQ(b->Canvas()->Pixels(59, 4), clWhite);
    // A copy keeps the ratio.
    TBitmap copy;
    // Assign copies the ratio along with the logical size.
    copy.Assign(b.get());
    EXPECT_EQ(PixelRatio(&copy), r());
    EXPECT_EQ(copy.Width(), 60);
}

TEST(PixelRatio, OutOfRangeRatiosAreKeptSane) {
    const struct {
        double asked, got;
    } cases[] = {{NAN, 1}, {0, 1}, {-2, 1}, {0.5, 1}, {1, 1}, {2.5, 2.5}, {100, kMaxPixelRatio}, {INFINITY, kMaxPixelRatio}};
    // NaN, zero, negatives and values below 1 fall back to 1, fractions above 1 are kept, and very
    // large or infinite ratios stop at kMaxPixelRatio.
    for (const auto& c : cases) {
        auto b = BitmapAt(c.asked, 3, 3);
        EXPECT_EQ(PixelRatio(b.get()), c.got) << c.asked;
        EXPECT_EQ(b->Width(), 3);
    }
    SetPixelRatio(nullptr, 2); // ignored
    // A null bitmap reports ratio 1 while a null device context reports 0, so the two overloads
    // differ on null.
    EXPECT_EQ(PixelRatio(static_cast<const TBitmap*>(nullptr)), 1);
    EXPECT_EQ(PixelRatio(static_cast<HDC>(nullptr)), 0);
    // A huge bitmap at a large ratio is refused as a huge one at ratio 1 is.
    auto big = BitmapAt(8, 1, 1);
    // At ratio 8, 10000×10000 logical pixels means 80000×80000 device pixels, and that request
    // must throw.
    EXPECT_THROW(big->SetSize(10000, 10000), Exception);
}

// Each figure with the colour every logical pixel must have afterwards.
struct Figure {
    const char* name;
    std::function<void(TCanvas*)> draw;
    // Called for every logical pixel of the 24×16 picture; it returns the colour that pixel must
    // have after drawing.
    std::function<TColor(int x, int y)> expect; // clWhite: untouched
};

std::vector<Figure> Figures() {
    // Half-open: left and top are inside, right and bottom are outside, as for TRect.
    auto in = [](int x, int y, int l, int t, int rr, int b) { return x >= l && x < rr && y >= t && y < b; };
    return {
        {"FillRect",
         [](TCanvas* c) {
             c->Brush()->SetColor(kRed);
             // Covers x 4..10 and y 3..8; the right and bottom edges stay white.
             c->FillRect(TRect(4, 3, 11, 9));
         },
         [=](int x, int y) { return in(x, y, 4, 3, 11, 9) ? kRed : clWhite; }},
        {"FrameRect",
         [](TCanvas* c) {
             c->Brush()->SetColor(kBlue);
             // A one-pixel ring: inside the outer rectangle but outside the one inset by a pixel
             // on every side.
             c->FrameRect(TRect(3, 2, 15, 10));
         },
         [=](int x, int y) { return in(x, y, 3, 2, 15, 10) && !in(x, y, 4, 3, 14, 9) ? kBlue : clWhite; }},
        {"Rectangle",
         [](TCanvas* c) {
             c->Pen()->SetColor(clBlack);
             c->Brush()->SetColor(kYellow);
             c->Rectangle(2, 5, 12, 13);
         },
         [=](int x, int y) {
             // The pen draws a one-pixel black outline and the yellow brush fills the inside,
             // inset by one pixel.
             if (!in(x, y, 2, 5, 12, 13)) return clWhite;
             return in(x, y, 3, 6, 11, 12) ? kYellow : clBlack;
         }},
        {"HorizontalLine",
         [](TCanvas* c) {
             c->Pen()->SetColor(kGreen);
             c->MoveTo(3, 7);
             // The end point is not drawn, so the line covers x 3..19 only.
             c->LineTo(20, 7);
         },
         [=](int x, int y) { return y == 7 && x >= 3 && x < 20 ? kGreen : clWhite; }},
        {"VerticalLine",
         [](TCanvas* c) {
             c->Pen()->SetColor(kGreen);
             c->MoveTo(9, 14);
             // Drawn upwards from 14 to 1, so the start at y 14 is inked and the end at y 1 is
             // not.
             c->LineTo(9, 1);
         },
         [=](int x, int y) { return x == 9 && y > 1 && y <= 14 ? kGreen : clWhite; }},
        {"DiagonalLine",
         [](TCanvas* c) {
             c->Pen()->SetColor(kBlue);
             c->MoveTo(1, 1);
             // A 45-degree line covers the pixels with x equal to y from 1 to 11, leaving out the
             // end at 12.
             c->LineTo(12, 12);
         },
         [=](int x, int y) { return x == y && x >= 1 && x < 12 ? kBlue : clWhite; }},
        {"SetPixels",
         [](TCanvas* c) { c->SetPixels(13, 4, kRed); },
         [=](int x, int y) { return x == 13 && y == 4 ? kRed : clWhite; }},
        {"PatternFill",
         [](TCanvas* c) {
             // A checker of logical pixels, tiled from the surface's origin.
             static TBitmap* checker = [] {
                 // Built once by the static initializer and kept for the rest of the process. Red
                 // sits where x + y is even within the 2×2 tile.
                 auto* b = new TBitmap(2, 2);
                 b->Canvas()->SetPixels(0, 0, kRed);
                 b->Canvas()->SetPixels(1, 1, kRed);
                 return b;
             }();
             c->Brush()->SetBitmap(checker);
             // Because the tile is anchored at the surface origin rather than the rectangle, red
             // falls where x + y is even in canvas coordinates.
             c->FillRect(TRect(5, 3, 16, 12));
             c->Brush()->SetBitmap(nullptr);
         },
         [=](int x, int y) { return in(x, y, 5, 3, 16, 12) && (x + y) % 2 == 0 ? kRed : clWhite; }},
    };
}

// Each figure gets a fresh bitmap, so no pen, brush or ink carries over between figures.
TEST_P(RatioTest, FillsFramesAndThinLinesCoverWholeLogicalPixels) {
    for (const Figure& f : Figures()) {
        SCOPED_TRACE(f.name);
        auto b = BitmapAt(r(), 24, 16);
        f.draw(b->Canvas());
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 24; ++x)
                ASSERT_EQ(b->Canvas()->Pixels(x, y), f.expect(x, y)) << x << "," << y;
        // Every device pixel belongs to exactly one logical pixel and has its colour: no seams,
        // no half-covered logical pixels, at any ratio.
        auto d = Device(b.get());
        for (int dy = 0; dy < d->Height(); ++dy)
            for (int dx = 0; dx < d->Width(); ++dx) {
                // This maps a device pixel's centre to its logical pixel. At ratio 1.5, device 0
                // and 1 give ceil(0.33) − 1 = 0 and ceil(1.0) − 1 = 0, and device 2 gives
                // ceil(1.67) − 1 = 1.
                const int x = int(std::ceil((dx + 0.5) / r())) - 1, y = int(std::ceil((dy + 0.5) / r())) - 1;
                ASSERT_EQ(d->Canvas()->Pixels(dx, dy), f.expect(x, y)) << "device " << dx << "," << dy;
            }
    }
}

// The logical pixels that differ from white.
TRect InkBox(TCanvas* c, int w, int h) {
    // The box starts inverted, with left = w and right = 0, so a picture with no ink returns a box
    // whose Left exceeds its Right.
    TRect box(w, h, 0, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (c->Pixels(x, y) != clWhite) {
                box.Left = std::min(box.Left, x);
                box.Top = std::min(box.Top, y);
                box.Right = std::max(box.Right, x + 1);
                box.Bottom = std::max(box.Bottom, y + 1);
            }
    return box;
}

// slack is the largest shift, in logical pixels, allowed for each edge of the ink box against the
// ratio-1 drawing.
TEST_P(RatioTest, FiguresOutlinedByQtKeepTheBoxTheyHaveAtRatioOne) {
    // Outlines of one-pixel pens cover the same logical pixels; a wide pen's (whose ends Qt
    // rounds on its own pixel grid) lies within one pixel of them.
    const struct {
        const char* name;
        std::function<void(TCanvas*)> draw;
        int slack;
    } cases[] = {
        {"ellipse", [](TCanvas* c) { c->Ellipse(2, 3, 21, 14); }, 0},
        {"round rectangle", [](TCanvas* c) { c->RoundRect(1, 2, 20, 15, 6, 6); }, 0},
        {"dotted rectangle",
         [](TCanvas* c) {
             c->Pen()->SetStyle(psDot);
             c->Brush()->SetStyle(bsClear);
             c->Rectangle(0, 0, 23, 16);
         },
         0},
        {"wide line",
         [](TCanvas* c) {
             c->Pen()->SetWidth(3);
             c->MoveTo(4, 4);
             c->LineTo(18, 11);
         },
         1},
        {"wide polygon",
         [](TCanvas* c) {
             c->Pen()->SetWidth(3);
             c->Brush()->SetColor(kYellow);
             c->Polygon(std::vector<TPoint>{{4, 3}, {19, 6}, {9, 13}});
         },
         1},
        {"dashed slanted line",
         [](TCanvas* c) {
             c->Pen()->SetStyle(psDash);
             c->MoveTo(1, 14);
             c->LineTo(22, 2);
         },
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same drawing goes onto a ratio-1 bitmap and a ratio-r bitmap of equal logical size,
        // and only their ink boxes are compared.
        auto one = BitmapAt(1, 24, 17), here = BitmapAt(r(), 24, 17);
        c.draw(one->Canvas());
        c.draw(here->Canvas());
        const TRect got = InkBox(here->Canvas(), 24, 17), want = InkBox(one->Canvas(), 24, 17);
        EXPECT_LE(std::abs(got.Left - want.Left), c.slack);
        EXPECT_LE(std::abs(got.Top - want.Top), c.slack);
        EXPECT_LE(std::abs(got.Right - want.Right), c.slack);
        EXPECT_LE(std::abs(got.Bottom - want.Bottom), c.slack);
    }
}

TEST_P(RatioTest, CopyingBetweenPicturesOfTheRatioIsExact) {
    // The source has antialiased text and a curve, so it has partly covered device pixels that a
    // copy through logical pixels would lose.
    auto src = BitmapAt(r(), 30, 20);
    {
        AntialiasingScope aa(true);
        src->Canvas()->Brush()->SetStyle(bsClear);
        src->Canvas()->TextOut(2, 2, "Wg 30 Mar");
    }
    src->Canvas()->Pen()->SetColor(kRed);
    src->Canvas()->Ellipse(10, 8, 28, 19);
    auto dst = BitmapAt(r(), 30, 20);
    dst->Canvas()->CopyRect(TRect(0, 0, 30, 20), src->Canvas(), TRect(0, 0, 30, 20));
    auto a = Device(src.get()), b = Device(dst.get());
    // Matching device pixels means CopyRect moved the device picture as it is, not a resample of
    // its logical pixels.
    EXPECT_EQ(DifferentPixels(a.get(), b.get()), 0);
    // Drawn whole onto another picture of the ratio, too.
    auto whole = BitmapAt(r(), 30, 20);
    // Draw of the whole bitmap must also keep every device pixel.
    whole->Canvas()->Draw(0, 0, src.get());
    auto c = Device(whole.get());
    EXPECT_EQ(DifferentPixels(a.get(), c.get()), 0);
}

// Random sequences of the whole-pixel operations (fills, frames, thin solid and dashed lines,
// rectangles, pixels, pattern fills, viewport origins and clip regions, inverting figures drawn
// once or twice) give, pixel for logical pixel, the picture they give at ratio 1; and every
// device pixel has the colour of its logical pixel.
TEST(PixelRatioRandom, WholePixelDrawingMatchesRatioOneAtEveryRatio) {
    const unsigned seed = xo::test::TestSeed();
    // The seed is printed so a failing round can be replayed with the same random sequence.
    std::printf("PixelRatioRandom seed %u\n", seed);
    std::mt19937 rng(seed);
    // Both bounds are inclusive, so pick(0, 3) indexes all four ratios.
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const double ratios[] = {1.25, 1.5, 2, 3};
    const TColor colours[] = {kRed, kBlue, kGreen, kYellow, clBlack, 0x808080};
    TBitmap checker(2, 2);
    checker.Canvas()->SetPixels(0, 0, kRed);
    checker.Canvas()->SetPixels(1, 1, kBlue);
    for (int round = 0; round < 40; ++round) {
        const double ratio = ratios[pick(0, 3)];
        SCOPED_TRACE("round " + std::to_string(round) + " ratio " + std::to_string(ratio));
        auto one = BitmapAt(1, 30, 22), here = BitmapAt(ratio, 30, 22);
        // Some rounds ask for smooth edges, with antialiasing on: whole-pixel drawing (fills,
        // frames, straight lines) must not change by it.
        const bool smooth = pick(0, 2) == 0;
        std::vector<std::function<void(TCanvas*)>> steps;
        for (int n = pick(3, 12); n > 0; --n) {
            // Coordinates from -5 to past the edges give off-canvas, empty and reversed rectangles
            // and lines.
            const int x1 = pick(-5, 32), y1 = pick(-5, 24), x2 = pick(-5, 32), y2 = pick(-5, 24);
            const TColor colour = colours[pick(0, 5)];
            switch (pick(0, 9)) {
            case 0:
                steps.push_back([=](TCanvas* c) {
                    c->Brush()->SetColor(colour);
                    c->FillRect(TRect(x1, y1, x2, y2));
                });
                break;
            case 1:
                steps.push_back([=](TCanvas* c) {
                    c->Brush()->SetColor(colour);
                    // FrameRect gets a normalised rectangle, while FillRect above receives the
                    // corners in whatever order they were drawn.
                    c->FrameRect(TRect(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)));
                });
                break;
            case 2:
            case 3: {
                const TPenStyle style = pick(0, 2) == 0 ? psDot : psSolid;
                const TPenMode mode = pick(0, 3) == 0 ? pmNot : pmCopy;
                // With smooth edges asked for, straight lines only (sloped ones get grey edges).
                const bool vertical = pick(0, 1) == 0;
                // When smooth, the end shares x1 or y1, so the line is vertical or horizontal and
                // lands on whole pixels.
                const int lx2 = smooth && vertical ? x1 : x2, ly2 = smooth && !vertical ? y1 : y2;
                steps.push_back([=](TCanvas* c) {
                    c->Pen()->SetColor(colour);
                    c->Pen()->SetStyle(style);
                    c->Pen()->SetMode(mode);
                    c->MoveTo(x1, y1);
                    c->LineTo(lx2, ly2);
                    // Style and mode go back to solid copy so the next step starts from a known
                    // pen.
                    c->Pen()->SetStyle(psSolid);
                    c->Pen()->SetMode(pmCopy);
                });
                break;
            }
            case 4:
                steps.push_back([=](TCanvas* c) {
                    c->Pen()->SetColor(colour);
                    // x1 is at least -5, so x1 + 6 is at least 1 and the index stays within the
                    // six colours.
                    c->Brush()->SetColor(colours[(x1 + 6) % 6]);
                    c->Rectangle(x1, y1, x2, y2);
                });
                break;
            case 5:
                steps.push_back([=](TCanvas* c) { c->SetPixels(x1, y1, colour); });
                break;
            case 6:
                // The checker is captured by reference; it lives on the stack of this test and
                // outlives every step.
                steps.push_back([=, &checker](TCanvas* c) {
                    c->Brush()->SetBitmap(&checker);
                    c->FillRect(TRect(x1, y1, x2, y2));
                    c->Brush()->SetBitmap(nullptr);
                });
                break;
            case 7: {
                // A focus rectangle inverts, so drawing it twice cancels out; the picture must
                // still match ratio 1 either way.
                const int times = pick(1, 2);
                steps.push_back([=](TCanvas* c) {
                    for (int i = 0; i < times; ++i)
                        c->DrawFocusRect(TRect(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)));
                });
                break;
            }
            case 8:
                // The origin shifts by up to 8 logical pixels either way; later steps on both
                // canvases draw relative to it.
                steps.push_back([=](TCanvas* c) { SetViewportOrgEx(c->Handle(), x1 / 4, y1 / 4); });
                break;
            case 9:
                steps.push_back([=](TCanvas* c) {
                    // About a third of the values of x1 clear the clip instead of setting one.
                    if (x1 % 3 == 0) {
                        SelectClipRgn(c->Handle(), nullptr);
                        return;
                    }
                    HRGN r = CreateRectRgn(x1, y1, x2, y2);
                    SelectClipRgn(c->Handle(), r);
                    DeleteObject(r);
                });
                break;
            }
        }
        {
            // The optionals hold the antialiasing switch and both smoothing scopes only in smooth
            // rounds. They end at the closing brace, before the pictures are compared.
            std::optional<AntialiasingScope> on;
            std::optional<TSmoothEdges> smoothOne, smoothHere;
            if (smooth) {
                on.emplace(true);
                smoothOne.emplace(one->Canvas());
                smoothHere.emplace(here->Canvas());
            }
            for (auto& step : steps) {
                // Every step goes to both canvases in the same order, so they see the same pen,
                // brush, origin and clip history.
                step(one->Canvas());
                step(here->Canvas());
            }
        }
        // The origin and clip are reset so that Pixels reads the whole picture from logical 0,0 on
        // both canvases.
        SetViewportOrgEx(one->Canvas()->Handle(), 0, 0);
        SetViewportOrgEx(here->Canvas()->Handle(), 0, 0);
        SelectClipRgn(one->Canvas()->Handle(), nullptr);
        SelectClipRgn(here->Canvas()->Handle(), nullptr);
        for (int y = 0; y < 22; ++y)
            for (int x = 0; x < 30; ++x)
                ASSERT_EQ(here->Canvas()->Pixels(x, y), one->Canvas()->Pixels(x, y)) << x << "," << y;
        auto d = Device(here.get());
        for (int dy = 0; dy < d->Height(); ++dy)
            for (int dx = 0; dx < d->Width(); ++dx) {
                // The same centre-to-logical mapping as in the figure test, checked against the
                // ratio-1 picture this time.
                const int x = int(std::ceil((dx + 0.5) / ratio)) - 1, y = int(std::ceil((dy + 0.5) / ratio)) - 1;
                ASSERT_EQ(d->Canvas()->Pixels(dx, dy), one->Canvas()->Pixels(x, y)) << "device " << dx << "," << dy;
            }
    }
}

// ---- Inverted feedback ----------------------------------------------------------------------
TEST_P(RatioTest, InvertedFiguresDrawnTwiceRestoreThePicture) {
    // A black-and-white pixel checker used as a pattern brush for the PATINVERT case.
    TBitmap checker(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            checker.Canvas()->SetPixels(x, y, (x + y) % 2 ? clBlack : clWhite);
    const struct {
        const char* name;
        std::function<void(TCanvas*)> draw;
    } cases[] = {
        {"focus rectangle", [](TCanvas* c) { c->DrawFocusRect(TRect(3, 2, 37, 21)); }},
        {"not-pen diagonal",
         [](TCanvas* c) {
             c->Pen()->SetMode(pmNot);
             c->MoveTo(1, 22);
             c->LineTo(38, 3);
         }},
        {"xor polygon",
         [](TCanvas* c) {
             c->Pen()->SetMode(pmXor);
             c->Pen()->SetColor(kBlue);
             c->Brush()->SetColor(kYellow);
             c->Polygon(std::vector<TPoint>{{5, 5}, {30, 8}, {20, 22}, {2, 18}});
         }},
        {"not-pen rectangle",
         [](TCanvas* c) {
             c->Pen()->SetMode(pmNot);
             c->Brush()->SetStyle(bsClear);
             c->Rectangle(6, 4, 33, 19);
         }},
        {"wide xor line",
         [](TCanvas* c) {
             c->Pen()->SetMode(pmXor);
             c->Pen()->SetWidth(3);
             c->Pen()->SetColor(clWhite);
             c->MoveTo(4, 4);
             c->LineTo(36, 20);
         }},
        {"not-pen ellipse",
         [](TCanvas* c) {
             c->Pen()->SetMode(pmNot);
             c->Brush()->SetStyle(bsClear);
             c->Ellipse(4, 3, 35, 21);
         }},
        {"inverted block", [](TCanvas* c) { PatBlt(c->Handle(), 7, 3, 5, 17, DSTINVERT); }},
        {"pattern xor block",
         [&checker](TCanvas* c) {
             HDC dc = c->Handle();
             HBRUSH b = CreatePatternBrush(&checker);
             HBRUSH old = SelectObject(dc, b);
             PatBlt(dc, 11, 2, 4, 20, PATINVERT);
             SelectObject(dc, old);
             DeleteObject(b);
         }},
    };
    // Each case gets a blue lower half and antialiased grey text, so the inversion acts on many
    // colours, not only white.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto b = BitmapAt(r(), 40, 24);
        TCanvas* cv = b->Canvas();
        cv->Brush()->SetColor(0x336699);
        cv->FillRect(TRect(0, 12, 40, 24));
        {
            AntialiasingScope aa(true);
            cv->Brush()->SetStyle(bsClear);
            cv->Font()->SetColor(0x202020);
            cv->TextOut(2, 1, "Task 1.2.8");
        }
        // The brush goes back to solid white after the text so cases that fill, such as the
        // polygon, start from the same brush.
        cv->Brush()->SetStyle(bsSolid);
        cv->Brush()->SetColor(clWhite);
        auto before = Device(b.get());
        c.draw(cv);
        auto once = Device(b.get());
        // The first drawing must change some device pixels, so the later equality is not vacuous.
        EXPECT_GT(DifferentPixels(before.get(), once.get()), 0);
        c.draw(cv);
        auto twice = Device(b.get());
        EXPECT_EQ(DifferentPixels(before.get(), twice.get()), 0);
    }
}

// ---- Text -----------------------------------------------------------------------------------
// The colours of the device pixels in a box around a black text on white.
std::set<TColor> TextColours(double aRatio, bool aAntialiased, std::unique_ptr<TBitmap>* aKeep = nullptr) {
    // Text antialiasing is set only for the length of this call; the scope restores it on return.
    AntialiasingScope aa(aAntialiased);
    auto b = BitmapAt(aRatio, 90, 20);
    b->Canvas()->Font()->SetColor(clBlack);
    b->Canvas()->Font()->SetSize(9);
    b->Canvas()->Brush()->SetStyle(bsClear);
    b->Canvas()->TextOut(3, 2, "Task 1.1.1 100%");
    auto d = Device(b.get());
    std::set<TColor> colours;
    for (int y = 0; y < d->Height(); ++y)
        for (int x = 0; x < d->Width(); ++x)
            colours.insert(d->Canvas()->Pixels(x, y));
    // The device picture is handed back only when asked for, after its colours have been gathered.
    if (aKeep) *aKeep = std::move(d);
    return colours;
}

TEST_P(RatioTest, TextIsAntialiasedUnlessSwitchedOff) {
    const std::set<TColor> smooth = TextColours(r(), true);
    // More than eight distinct colours shows grey levels along the glyph edges.
    EXPECT_GT(smooth.size(), 8u) << "grey levels along the glyphs' edges";
    const std::set<TColor> sharp = TextColours(r(), false);
    // With antialiasing off, every device pixel must be pure black or white.
    EXPECT_EQ(sharp, (std::set<TColor>{clBlack, clWhite}));
}

// ---- Smooth edges ----------------------------------------------------------------------------
// The colours of a slanted figure's device pixels, drawn on white with or without smoothing.
struct SmoothFigure {
    const char* name;
    std::function<void(TCanvas*)> draw;
    // A logical pixel well inside the figure, where smoothing must leave the exact pen or brush
    // colour.
    TPoint inside; // a logical pixel well inside the figure: its colour exact either way
    TColor colour;
};

// Each figure has slants or curves, so smoothing has edges to blend.
const SmoothFigure kSmoothFigures[] = {
    {"filled diamond",
     [](TCanvas* c) {
         const TPoint pts[] = {{4, 20}, {20, 8}, {36, 20}, {20, 32}};
         c->Polygon(pts, 4);
     },
     {20, 20},
     kRed},
    {"wide sloped line",
     [](TCanvas* c) {
         c->Pen()->SetWidth(3);
         c->MoveTo(4, 34);
         c->LineTo(36, 6);
     },
     {20, 20},
     kBlue},
    {"thin sloped polyline",
     [](TCanvas* c) {
         const TPoint pts[] = {{2, 30}, {14, 10}, {26, 10}, {38, 30}};
         c->Polyline(pts, 4);
     },
     {20, 10},
     kBlue},
    {"ellipse", [](TCanvas* c) { c->Ellipse(4, 4, 36, 36); }, {20, 20}, kRed},
};

std::set<TColor> FigureColours(const SmoothFigure& f, double aRatio, bool aSmooth,
                               TColor* aInside = nullptr) {
    // Brush red and pen blue are set before drawing, so a sharp picture holds at most white and
    // those two.
    auto b = BitmapAt(aRatio, 40, 40);
    TCanvas* c = b->Canvas();
    c->Brush()->SetColor(clWhite);
    c->FillRect(TRect(0, 0, 40, 40));
    c->Brush()->SetColor(kRed);
    c->Pen()->SetColor(kBlue);
    {
        // Smoothing lasts only for the figure's drawing and ends before pixels are read.
        std::optional<TSmoothEdges> smooth;
        if (aSmooth) smooth.emplace(c);
        f.draw(c);
    }
    // The inside pixel is read in logical coordinates before the device picture is taken.
    if (aInside) *aInside = c->Pixels(f.inside.X, f.inside.Y);
    auto d = Device(b.get());
    std::set<TColor> colours;
    for (int y = 0; y < d->Height(); ++y)
        for (int x = 0; x < d->Width(); ++x)
            colours.insert(d->Canvas()->Pixels(x, y));
    return colours;
}

TEST_P(RatioTest, SmoothEdgesGreyTheSlantsOfFiguresAndKeepTheirInsides) {
    AntialiasingScope on(true);
    for (const SmoothFigure& f : kSmoothFigures) {
        SCOPED_TRACE(f.name);
        TColor inside = CLR_INVALID;
        const std::set<TColor> sharp = FigureColours(f, r(), false, &inside);
        EXPECT_EQ(inside, f.colour);
        EXPECT_LE(sharp.size(), 3u) << "white, the pen and the brush";
        const std::set<TColor> smooth = FigureColours(f, r(), true, &inside);
        EXPECT_EQ(inside, f.colour);
        // Smoothing must add more than four shades beyond the sharp colours, while the inside
        // pixel keeps its exact colour.
        EXPECT_GT(smooth.size(), sharp.size() + 4) << "blended shades along the slants";
    }
}

TEST_P(RatioTest, SmoothEdgesLeaveExactDrawingExact) {
    // With text antialiasing switched off (exact pixel tests), smoothing changes nothing.
    {
        // With text antialiasing off, a smoothing scope must give the same set of device colours
        // as drawing without it.
        AntialiasingScope off(false);
        for (const SmoothFigure& f : kSmoothFigures) {
            SCOPED_TRACE(f.name);
            EXPECT_EQ(FigureColours(f, r(), true), FigureColours(f, r(), false));
        }
    }
    // Inverted figures stay exact: drawn twice they restore the picture.
    AntialiasingScope on(true);
    auto b = BitmapAt(r(), 40, 40);
    TCanvas* c = b->Canvas();
    // Four alternating green and yellow stripes, 10 pixels wide, give the inverted figures more
    // than one colour to act on.
    for (int k = 0; k < 4; ++k) {
        c->Brush()->SetColor(k % 2 ? kGreen : kYellow);
        c->FillRect(TRect(k * 10, 0, k * 10 + 10, 40));
    }
    auto before = Device(b.get());
    {
        // Smoothing stays on while the not-pen figures are drawn; each is drawn twice with the
        // same pen widths.
        TSmoothEdges smooth(c);
        c->Pen()->SetMode(pmNot);
        c->Brush()->SetStyle(bsClear);
        for (int twice = 0; twice < 2; ++twice) {
            const TPoint pts[] = {{4, 20}, {20, 4}, {36, 20}, {20, 36}};
            c->Polygon(pts, 4);
            c->Pen()->SetWidth(3);
            c->MoveTo(3, 37);
            c->LineTo(37, 5);
            c->Pen()->SetWidth(1);
            c->MoveTo(0, 0);
            c->LineTo(39, 17);
        }
        // The pen mode goes back to copy before the smoothing scope ends.
        c->Pen()->SetMode(pmCopy);
    }
    auto after = Device(b.get());
    EXPECT_EQ(DifferentPixels(before.get(), after.get()), 0);
    // The switch ends with its scope, and a missing canvas is no fault.
    TSmoothEdges none(nullptr);
    const SmoothFigure& diamond = kSmoothFigures[0];
    EXPECT_LE(FigureColours(diamond, r(), false).size(), 3u);
}

// If text were drawn at ratio 1 and scaled up, the ratio-2 picture would equal the doubled one;
// more than 20 % differing inked pixels shows finer glyphs.
TEST(TextAtRatio, TextIsDrawnAtTheDeviceResolutionAndMeasuredInLogicalPixels) {
    for (bool antialiased : {true, false}) {
        SCOPED_TRACE(antialiased ? "antialiased" : "monochrome");
        std::unique_ptr<TBitmap> one, two;
        TextColours(1, antialiased, &one);
        TextColours(2, antialiased, &two);
        // Both bitmaps are 90 logical pixels wide, so the ratio-2 device picture is exactly twice
        // as wide.
        ASSERT_EQ(two->Width(), 2 * one->Width());
        // The ratio-1 picture pixel-doubled against the ratio-2 one.
        int differ = 0, inked = 0;
        for (int y = 0; y < two->Height(); ++y)
            for (int x = 0; x < two->Width(); ++x) {
                // Integer halving pairs each ratio-2 device pixel with the ratio-1 pixel it would
                // be copied from when doubling.
                TColor fine = two->Canvas()->Pixels(x, y), coarse = one->Canvas()->Pixels(x / 2, y / 2);
                inked += fine != clWhite || coarse != clWhite;
                differ += fine != coarse;
            }
        EXPECT_GT(differ * 100, inked * 20) << differ << " of " << inked;
    }
    // The same extents in logical pixels at both ratios.
    auto a = BitmapAt(1, 10, 10), b = BitmapAt(2, 10, 10);
    // TextExtent is in logical pixels, so the same string and font measure the same at ratios 1
    // and 2.
    EXPECT_EQ(a->Canvas()->TextExtent("Task 1.1.1 100%"), b->Canvas()->TextExtent("Task 1.1.1 100%"));
}

// ---- Controls -------------------------------------------------------------------------------
// A control that paints a window-coloured face with a red block, and records its clicks.
class TPanelProbe : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    using TCustomControl::Canvas;
    // Client coordinates of each mouse-down, in logical pixels.
    std::vector<TPoint> downs;
    // Counts Paint calls, so tests can tell that a change caused a repaint.
    int paints = 0;
    // The colour the face is filled with; a system colour is resolved through the current palette.
    TColor face = clWindow;

protected:
    void Paint() override {
        ++paints;
        TCanvas* c = Canvas();
        c->Brush()->SetColor(face);
        c->FillRect(TRect(0, 0, Width(), Height()));
        c->Brush()->SetColor(kRed);
        // The red block covers x 20..59 and y 10..29; the probe tests check both sides of each
        // edge.
        c->FillRect(TRect(20, 10, 60, 30));
        c->Brush()->SetColor(0x00FF00); // explicit: kept in any palette
        c->FillRect(TRect(70, 10, 80, 20));
        c->Brush()->SetStyle(bsClear);
        c->Font()->SetColor(clWindowText);
        c->TextOut(20, 40, "Logical");
    }
    void MouseDown(TMouseButton b, TShiftState s, int x, int y) override {
        // The point is recorded before the base handler runs.
        downs.push_back(TPoint(x, y));
        TCustomControl::MouseDown(b, s, x, y);
    }
};

class ForcedRatioTest : public RatioTest {
protected:
    void SetUp() override {
        // The forced ratio is set before the form is created and shown. It is cleared in TearDown
        // only after the form is destroyed.
        SetForcedPixelRatio(r());
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(50, 50, 260, 160);
        // Created with the form as owner and not deleted here; the raw pointer is used only while
        // the form lives.
        probe = new TPanelProbe(form.get());
        probe->SetParent(form.get());
        probe->SetBounds(10, 10, 200, 100);
        ShowForm(form.get());
    }
    void TearDown() override {
        form.reset();
        SetForcedPixelRatio(0);
    }
    std::unique_ptr<TForm> form;
    TPanelProbe* probe = nullptr;
};

// Only 1, 1.5 and 2 are used for whole forms, which is enough to cover a fractional ratio.
INSTANTIATE_TEST_SUITE_P(Ratios, ForcedRatioTest, ::testing::Values(1.0, 1.5, 2.0), RatioName);

// A windowless control filled with blue.
class TBoxGraphic : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;

protected:
    void Paint() override {
        Canvas()->Brush()->SetColor(kBlue);
        Canvas()->FillRect(TRect(0, 0, Width(), Height()));
    }
};

TEST(RenderAtRatio, AWindowlessControlKeepsItsLogicalSizeAtEveryRatio) {
    // Its picture is cut from its parent's, where its edges may fall between device pixels.
    for (double ratio : {1.25, 1.5, 1.75, 2.0, 3.0}) {
        SetForcedPixelRatio(ratio);
        TForm form(nullptr);
        form.SetBounds(10, 10, 120, 120);
        std::vector<TBoxGraphic*> boxes;
        for (int k = 0; k < 8; ++k) {
            auto* b = new TBoxGraphic(&form);
            b->SetParent(&form);
            // For example, k = 1 gives left 15, top 14, size 8×6. At ratio 1.25 the left edge is
            // at device 18.75, between device pixels.
            b->SetBounds(1 + k * 13 + k % 3, 3 + k * 11, 7 + k % 4, 5 + k % 3);
            boxes.push_back(b);
        }
        ShowForm(&form);
        for (TBoxGraphic* b : boxes) {
            SCOPED_TRACE("ratio " + std::to_string(ratio) + ", box at " + std::to_string(b->Left()) + "," +
                         std::to_string(b->Top()) + " sized " + std::to_string(b->Width()) + "x" +
                         std::to_string(b->Height()));
            TBitmap shot;
            // The box is windowless, so its picture is cut from the parent's; the shot must still
            // be its own logical size.
            Render(b, &shot);
            EXPECT_EQ(shot.Width(), b->Width());
            EXPECT_EQ(shot.Height(), b->Height());
            EXPECT_EQ(PixelRatio(&shot), ratio);
            // Every logical pixel reads what the screen shows there: the box, none of its neighbours.
            int wrong = 0;
            for (int y = 0; y < b->Height(); ++y)
                for (int x = 0; x < b->Width(); ++x)
                    wrong += shot.Canvas()->Pixels(x, y) != kBlue || ShownPixel(b, x, y) != kBlue;
            EXPECT_EQ(wrong, 0);
        }
    }
    // The forced ratio is cleared so later tests run at the normal ratio.
    SetForcedPixelRatio(0);
}

TEST_P(ForcedRatioTest, PictureGeometryAndEventsStayInLogicalPixels) {
    EXPECT_EQ(ControlPixelRatio(probe), r());
    TBitmap shot;
    Render(probe, &shot);
    EXPECT_EQ(PixelRatio(&shot), r());
    EXPECT_EQ(shot.Width(), 200);
    EXPECT_EQ(shot.Height(), 100);
    const TColor window = ColorToRGB(clWindow);
    const struct {
        int x, y;
        TColor colour;
    } probes[] = {{19, 10, window}, {20, 10, kRed}, {59, 29, kRed}, {60, 29, window}, {59, 30, window}, {0, 0, window},
                  {199, 99, window}, {75, 15, 0x00FF00}};
    // The probes sit on both sides of the red block's edges at 19/20, 59/60 and 29/30, at the
    // corners, and on the green block.
    for (const auto& p : probes) {
        EXPECT_EQ(shot.Canvas()->Pixels(p.x, p.y), p.colour) << p.x << "," << p.y;
        EXPECT_EQ(ShownPixel(probe, p.x, p.y), p.colour) << p.x << "," << p.y;
    }
    // Clicks are given in logical pixels and must come back in the same coordinates, including the
    // far corner 199,99.
    Click(probe, 25, 12);
    Click(probe, 199, 99);
    ASSERT_EQ(probe->downs.size(), 2u);
    EXPECT_EQ(probe->downs[0], TPoint(25, 12));
    EXPECT_EQ(probe->downs[1], TPoint(199, 99));
    EXPECT_EQ(probe->ClientRect(), TRect(0, 0, 200, 100));
}

TEST_P(ForcedRatioTest, FocusRectangleOutsideAPaintDrawnTwiceRestoresWhatTheScreenShows) {
    TBitmap before, once, after;
    Render(form.get(), &before);
    // Drawn from outside Paint straight onto the control's canvas, so it reaches the screen
    // without a repaint.
    probe->Canvas()->DrawFocusRect(TRect(15, 5, 70, 35));
    Render(form.get(), &once);
    probe->Canvas()->DrawFocusRect(TRect(15, 5, 70, 35));
    Render(form.get(), &after);
    auto b = Device(&before), o = Device(&once), a = Device(&after);
    EXPECT_GT(DifferentPixels(b.get(), o.get()), 0);
    // The second drawing must restore every device pixel of the form's picture.
    EXPECT_EQ(DifferentPixels(b.get(), a.get()), 0);
}

TEST_P(ForcedRatioTest, AnotherRatioRepaintsThePictureAtIt) {
    // The next ratio always differs from the current one: 2 becomes 1.25 and any other ratio
    // becomes 2.
    const double next = r() == 2 ? 1.25 : 2;
    const int paints = probe->paints;
    SetForcedPixelRatio(next);
    // Pump lets the pending repaint run, which must raise the paint count.
    Pump();
    EXPECT_GT(probe->paints, paints);
    TBitmap shot;
    Render(probe, &shot);
    EXPECT_EQ(PixelRatio(&shot), next);
    EXPECT_EQ(shot.Width(), 200);
    // At the new ratio the red block still starts at logical 20,10, and 60,10 just past it is
    // window-coloured.
    EXPECT_EQ(shot.Canvas()->Pixels(20, 10), kRed);
    EXPECT_EQ(shot.Canvas()->Pixels(60, 10), ColorToRGB(clWindow));
}

// ---- The desktop's colours ------------------------------------------------------------------
class PaletteTest : public ::testing::Test {
protected:
    void TearDown() override {
        // The light palette is restored even when a test fails, so later tests resolve system
        // colours as light.
        UseDarkPalette(false);
        Pump();
    }
};

TEST_F(PaletteTest, SystemColoursFollowTheApplicationsPalette) {
    UseDarkPalette(false);
    const TColor lightFace = ColorToRGB(clBtnFace), lightWindow = ColorToRGB(clWindow);
    // Under the light palette the window is bright, above luma 200, and its text is dark, below
    // 60.
    EXPECT_GT(Luma(clWindow), 200);
    EXPECT_LT(Luma(clWindowText), 60);
    UseDarkPalette(true);
    const struct {
        TColor colour;
        bool dark;
    } cases[] = {{clWindow, true},        {clBtnFace, true},      {clMenu, true},      {clInfoBk, true},
                 {clWindowText, false},   {clBtnText, false},     {clInfoText, false}, {clHighlightText, false},
                 {clBackground, false}};
    // Under the dark palette faces and backgrounds must drop below luma 100 and the text colours
    // must stay at or above it; clBackground stays light.
    for (const auto& c : cases)
        EXPECT_EQ(Luma(c.colour) < 100, c.dark) << std::hex << c.colour << " " << std::dec << Luma(c.colour);
    // The raised frame keeps its sense: highlight above the face, shadow below it.
    EXPECT_GT(Luma(clBtnHighlight), Luma(clBtnFace));
    EXPECT_LT(Luma(clBtnShadow), Luma(clBtnFace));
    // Explicit colours and values outside the table are not touched.
    EXPECT_EQ(ColorToRGB(0x123456), 0x123456u);
    EXPECT_EQ(ColorToRGB(0xFF0000FFu), 0u);
    UseDarkPalette(false);
    // Switching back must give exactly the light values recorded before.
    EXPECT_EQ(ColorToRGB(clBtnFace), lightFace);
    EXPECT_EQ(ColorToRGB(clWindow), lightWindow);
}

TEST_F(PaletteTest, APaletteChangeRepaintsWithTheNewColours) {
    TForm form(nullptr);
    form.SetBounds(40, 40, 240, 140);
    auto* probe = new TPanelProbe(&form);
    probe->SetParent(&form);
    probe->SetBounds(10, 10, 200, 100);
    // The face is a system colour, so its shown colour depends on the palette in force at paint
    // time.
    probe->face = clBtnFace;
    ShowForm(&form);
    const TColor light = ShownPixel(probe, 5, 5);
    EXPECT_EQ(light, ColorToRGB(clBtnFace));
    const int paints = probe->paints;
    UseDarkPalette(true);
    Pump();
    // The palette change alone must cause a repaint once messages are pumped.
    EXPECT_GT(probe->paints, paints);
    EXPECT_EQ(ShownPixel(probe, 5, 5), ColorToRGB(clBtnFace));
    EXPECT_LT(Luma(ShownPixel(probe, 5, 5)), 100);
    // The explicit green and the red constant are unaffected by the palette.
    EXPECT_EQ(ShownPixel(probe, 75, 15), 0x00FF00u);
    EXPECT_EQ(ShownPixel(probe, 30, 20), kRed);
    UseDarkPalette(false);
    Pump();
    // Back on the light palette, the face shows the colour first recorded.
    EXPECT_EQ(ShownPixel(probe, 5, 5), light);
}

} // namespace
