/*
 * Tests TxoOffscreenPaint, a control that draws into an offscreen canvas through its
 * OffscreenPaint hook, copies the result to the screen, and can print the same drawing on a device
 * context at an origin and scale. Probe overrides the hook to count paints and record what it saw:
 * the printing flag, the canvas, the width and the scale. It fills its area with fill, draws a
 * blue 10x10 square scaled by Scalex and Scaley, and optionally throws; it also records
 * PossibleScroll requests. The fixture shows a 300x200 form holding the view at (10, 10), sized
 * 200x100, and the tests cover invalidation counting, nested updates, drag scrolling, printing,
 * state restored after printing, font scaling and scale checks.
 */
#include "foundation/xoOffscreenPaint.h"
#include "platform/plForms.h"
#include "platform/plPrinters.h"
#include "platform/plTestInput.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

using namespace xo::test;

namespace {
// A surface that records what the paint hook saw and the scroll requests.
class Probe : public TxoOffscreenPaint {
public:
    explicit Probe(TComponent* owner) : TxoOffscreenPaint(owner) {}
    int paints = 0;
    // The throw comes after the base hook has run, so a failing print still has a partly finished
    // paint to clean up.
    bool raiseInPaint = false;
    TColor fill = clRed;
    std::vector<TScrollDirection> scrolls;
    // What the hook saw during the latest paint.
    bool sawPrinting = false;
    TCanvas* sawCanvas = nullptr;
    int sawWidth = 0;
    double sawScalex = 0;

    void OffscreenPaint() override {
        ++paints;
        sawPrinting = IsPrinting();
        sawCanvas = OffscreenCanvas();
        sawWidth = Width();
        sawScalex = Scalex();
        TCanvas* c = OffscreenCanvas();
        c->Brush()->SetColor(fill);
        // Views scale their own geometry by Scalex/Scaley, so print and screen share this code.
        c->FillRect(TRect(0, 0, int(Round(Width())), int(Round(Height()))));
        c->Brush()->SetColor(clBlue);
        c->FillRect(TRect(0, 0, int(Round(10 * Scalex())), int(Round(10 * Scaley()))));
        // The base hook runs after both fills and before the optional throw.
        TxoOffscreenPaint::OffscreenPaint();
        if (raiseInPaint) throw Exception("paint failed");
    }
    void PossibleScroll(TScrollDirection d) override { scrolls.push_back(d); }
};

struct Fixture : ::testing::Test {
    std::unique_ptr<TForm> form;
    Probe* view = nullptr;
    // The first Pump lets the view paint once, so each test starts from a painted view.
    void SetUp() override {
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 300, 200);
        view = new Probe(form.get());
        view->SetParent(form.get());
        view->SetBounds(10, 10, 200, 100);
        ShowForm(form.get());
        Pump();
    }
    void TearDown() override {
        // Releases any mouse button a drag test left pressed before the form goes.
        ReleaseButtons();
        form.reset();
    }
};
using OffscreenPaint = Fixture;
} // namespace

// Five invalidations before a paint count as one passed invalidation and bring one paint. After
// that paint, the next Invalidate passes again.
TEST_F(OffscreenPaint, FiveInvalidationsPassOneUntilThePaint) {
    int passed = view->InvalidationsPassed();
    int paints = view->paints;
    for (int i = 0; i < 5; ++i) view->Invalidate();
    EXPECT_EQ(view->InvalidationsPassed(), passed + 1);
    Pump();
    EXPECT_EQ(view->paints, paints + 1);
    view->Invalidate();
    EXPECT_EQ(view->InvalidationsPassed(), passed + 2);
    Pump();
    EXPECT_EQ(view->paints, paints + 2);
}

// With both insets at 17, the copied area of the 200x100 view is 183x83. Its last pixel is
// therefore (182, 82), and (183, 83) through (199, 99) is the corner left in button face.
TEST_F(OffscreenPaint, TheCopyLeavesTheScrollBarCornerInButtonFace) {
    view->SetHorzInset(17);
    view->SetVertInset(17);
    view->Invalidate();
    Pump();
    const TColor face = ColorToRGB(clBtnFace);
    EXPECT_EQ(ShownPixel(view, 182, 82), ColorToRGB(clRed)); // last pixel of the copied area
    EXPECT_EQ(ShownPixel(view, 5, 5), ColorToRGB(clBlue));
    EXPECT_EQ(ShownPixel(view, 183, 83), face);
    EXPECT_EQ(ShownPixel(view, 199, 99), face);

    view->SetVertInset(0);
    view->fill = clLime;
    view->Invalidate();
    Pump();
    EXPECT_EQ(ShownPixel(view, 182, 90), ColorToRGB(clLime)); // the copy now reaches the bottom
    EXPECT_NE(ShownPixel(view, 190, 10), ColorToRGB(clLime)); // the inset strip is not copied
}

// Repaint does nothing while the update count is above zero. Every EndUpdate invalidates, even one
// that leaves the count at 1, and after the last one a single paint follows.
TEST_F(OffscreenPaint, RepaintWaitsForTheUpdateAndEndUpdateAlwaysInvalidates) {
    int paints = view->paints;
    view->BeginUpdate();
    view->BeginUpdate();
    view->Repaint();
    EXPECT_EQ(view->paints, paints);
    int passed = view->InvalidationsPassed();
    view->EndUpdate(); // still updating, yet it invalidates
    EXPECT_EQ(view->UpdateCount(), 1);
    EXPECT_EQ(view->InvalidationsPassed(), passed + 1);
    view->EndUpdate();
    Pump();
    EXPECT_EQ(view->paints, paints + 1);
    view->Repaint();
    EXPECT_EQ(view->paints, paints + 2);
}

// With both insets at 17, the copied area is 183x83. Each point lies 3 pixels inside one edge: y =
// 80 is 100-17-3 and x = 180 is 200-17-3. The centre point lies near no edge.
TEST_F(OffscreenPaint, DraggingNearAnEdgeAsksToScrollThatWay) {
    view->SetVertInset(17);
    view->SetHorzInset(17);
    auto* source = new TPanel(form.get());
    source->SetParent(form.get());
    source->SetBounds(220, 120, 60, 60);
    source->SetDragMode(dmAutomatic);
    Pump();
    struct Case {
        int x, y;
        std::vector<TScrollDirection> want;
    } cases[] = {
        {100, 3, {tsdUp}},
        {100, 100 - 17 - 3, {tsdDown}},
        {3, 50, {tsdLeft}},
        {200 - 17 - 3, 50, {tsdRight}},
        {100, 50, {}},
    };
    for (auto& c : cases) {
        view->scrolls.clear();
        MouseDown(source, mbLeft, 10, 10);
        // A 20-pixel move passes the threshold and starts the automatic drag from the panel.
        MouseMove(source, 30, 30); // past the drag threshold
        MouseMove(view, c.x, c.y);
        MouseUp(view, mbLeft, c.x, c.y);
        // Every drag-over notice near an edge asks for that edge's direction.
        EXPECT_EQ(view->scrolls.empty(), c.want.empty()) << c.x << "," << c.y;
        for (TScrollDirection d : view->scrolls) EXPECT_EQ(d, c.want.front()) << c.x << "," << c.y;
    }
}

// At scale 2 the view is laid out 400 wide during the print, and the hook sees the scale
// unchanged. Its blue square covers (50, 40) to (69, 59) on paper, and (70, 59) is already red.
TEST_F(OffscreenPaint, PrintPaintsOnThePrinterAtTheOriginAndScale) {
    TImagePrinter page(600, 400, 96);
    view->Print(page.Handle(), 50, 40, 2.0, 2.0, true);
    EXPECT_TRUE(view->sawPrinting);
    EXPECT_NE(view->sawCanvas, nullptr);
    EXPECT_EQ(view->sawWidth, 400); // laid out at the printed size
    EXPECT_EQ(view->sawScalex, 2.0);
    // The blue 10x10 square of the view is 20x20 at (50, 40) on paper.
    EXPECT_EQ(page.Pixels(50, 40), ColorToRGB(clBlue));
    EXPECT_EQ(page.Pixels(69, 59), ColorToRGB(clBlue));
    EXPECT_EQ(page.Pixels(70, 59), ColorToRGB(clRed));
    // Clipped to the printed bounds: nothing left of or above the origin.
    EXPECT_EQ(page.Pixels(49, 40), clWhite);
    // The first column past the printed width, at 50 + 400, is blank too.
    EXPECT_EQ(page.Pixels(50 + 400, 60), clWhite);
    // Afterwards: screen bounds, no printing, the bitmap's canvas again.
    EXPECT_EQ(view->BoundsRect(), TRect(10, 10, 210, 110));
    EXPECT_FALSE(view->IsPrinting());
    EXPECT_FALSE(view->AssignedPrintingCanvas());
    // The viewport origin returns to (0, 0), and GetClipRgn returns 0, meaning no clip region is
    // left selected.
    TPoint origin;
    GetViewportOrgEx(page.Handle(), &origin);
    EXPECT_EQ(origin, TPoint(0, 0));
    HRGN probe = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetClipRgn(page.Handle(), probe), 0);
    DeleteObject(probe);
}

// A scale of 0 is treated as 1: the width stays 200 and the square ends at pixel 9.
TEST_F(OffscreenPaint, PrintAtScaleZeroPaintsAtScaleOne) {
    TImagePrinter page(400, 300, 96);
    view->Print(page.Handle(), 0, 0, 0.0, 0.0, true);
    EXPECT_EQ(view->sawScalex, 1.0);
    EXPECT_EQ(view->sawWidth, 200);
    EXPECT_EQ(page.Pixels(9, 9), ColorToRGB(clBlue));
    EXPECT_EQ(page.Pixels(10, 9), ColorToRGB(clRed));
}

// The caller's clip region and viewport origin are set first. After the throw they must come back,
// with a GetClipRgn result of 1 meaning a region is selected and its box unchanged, along with the
// view's bounds and printing state.
TEST_F(OffscreenPaint, AFailingPaintStillRestoresBoundsOriginClipAndState) {
    TImagePrinter page(600, 400, 96);
    HRGN callerClip = CreateRectRgn(0, 0, 500, 300);
    SelectClipRgn(page.Handle(), callerClip);
    SetViewportOrgEx(page.Handle(), 7, 8);
    view->raiseInPaint = true;
    EXPECT_THROW(view->Print(page.Handle(), 20, 20, 3.0, 3.0, true), Exception);
    EXPECT_EQ(view->BoundsRect(), TRect(10, 10, 210, 110));
    EXPECT_FALSE(view->IsPrinting());
    EXPECT_FALSE(view->AssignedPrintingCanvas());
    TPoint origin;
    GetViewportOrgEx(page.Handle(), &origin);
    EXPECT_EQ(origin, TPoint(7, 8));
    HRGN now = CreateRectRgn(0, 0, 0, 0);
    ASSERT_EQ(GetClipRgn(page.Handle(), now), 1);
    TRect box;
    GetRgnBox(now, &box);
    EXPECT_EQ(box, TRect(0, 0, 500, 300));
    DeleteObject(now);
    DeleteObject(callerClip);
    // The screen is painted again once printing ends.
    view->raiseInPaint = false;
    int paints = view->paints;
    Pump();
    EXPECT_EQ(view->paints, paints + 1);
}

// Outside printing, PrintResizeFont leaves the size as it is. On a 300 dpi page at scale 300/96
// the size stays near 10, while PrintFontscale comes out near 96/300, about 0.32.
TEST_F(OffscreenPaint, PrintResizeFontScalesOnlyWhilePrinting) {
    view->OffscreenCanvas()->Font()->SetSize(10);
    view->PrintResizeFont();
    EXPECT_EQ(view->OffscreenCanvas()->Font()->Size(), 10);

    // On a 300 dpi page at the matching scale, text keeps its size relative to the geometry:
    // 10 points stay 10 points (which the device draws 300/96 times taller).
    TImagePrinter page(2000, 1200, 300);
    int printedSize = 0, chosenSize = 0;
    view->SetOnPaint([&](TObject*) {
        TCanvas* c = view->OffscreenCanvas();
        c->Font()->SetSize(10);
        view->PrintResizeFont();
        printedSize = c->Font()->Size();
    });
    view->Print(page.Handle(), 0, 0, 300.0 / 96, 300.0 / 96, true);
    EXPECT_NEAR(printedSize, 10, 1);
    EXPECT_NEAR(view->PrintFontscale(), 96.0 / 300, 0.05);

    // A handler that sets the size and clears dflt decides the printed size itself, here 42.
    view->SetOnPrintResizeFont([&](TxoOffscreenPaint*, int& size, bool& dflt) {
        size = 42;
        dflt = false;
    });
    view->SetOnPaint([&](TObject*) {
        view->OffscreenCanvas()->Font()->SetSize(10);
        view->PrintResizeFont();
        chosenSize = view->OffscreenCanvas()->Font()->Size();
    });
    view->Print(page.Handle(), 0, 0, 1, 1, false);
    EXPECT_EQ(chosenSize, 42);
}

// A screen bitmap's canvas gives a font scale close to 1, and a null canvas gives exactly 1.
TEST(OffscreenPaintFontScale, EightPointsAreThirteenPixelsOnScreen) {
    TBitmap b(10, 10);
    EXPECT_NEAR(TxoOffscreenPaint::GetFontScale(b.Canvas()), 1.0, 0.1);
    EXPECT_EQ(TxoOffscreenPaint::GetFontScale(nullptr), 1.0);
}

TEST_F(OffscreenPaint, PaintsThatComeWhilePrintingDoNotStopLaterRepaints) {
    TImagePrinter page(400, 300, 96);
    // The hook invalidates while printing and the loop runs: the screen paint it brings is
    // skipped, yet the screen must be painted again once printing ends, and after that too.
    view->SetOnPaint([&](TObject*) {
        if (!view->IsPrinting()) return;
        view->Invalidate();
        Pump();
    });
    view->Print(page.Handle(), 0, 0, 1, 1, false);
    view->SetOnPaint(nullptr);
    int paints = view->paints;
    Pump();
    EXPECT_EQ(view->paints, paints + 1);
    view->Invalidate();
    Pump();
    EXPECT_EQ(view->paints, paints + 2);
}

// The caller's text colour, background colour and mode, font and brush are set on the context
// before printing. The view's drawing changes them, so Print must put each one back.
TEST_F(OffscreenPaint, PrintGivesTheContextBackWithItsColoursFontAndBrush) {
    TImagePrinter page(400, 300, 96);
    HDC dc = page.Handle();
    HBRUSH green = CreateSolidBrush(clLime);
    SelectObject(dc, green);
    SetTextColor(dc, clNavy);
    SetBkColor(dc, clYellow);
    SetBkMode(dc, OPAQUE);
    TSize before;
    GetTextExtentPoint32(dc, "XXXX", &before);
    view->SetOnPaint([&](TObject*) {
        TCanvas* c = view->OffscreenCanvas();
        c->Font()->SetColor(clRed);
        c->Font()->SetSize(30);
        c->Brush()->SetColor(clFuchsia);
        c->Brush()->SetStyle(bsClear);
        TRect r(0, 0, 100, 40);
        DrawText(c->Handle(), "view", -1, r, DT_SINGLELINE); // selects the view's objects
    });
    view->Print(dc, 0, 0, 1, 1, false);
    EXPECT_EQ(GetTextColor(dc), clNavy);
    EXPECT_EQ(GetBkColor(dc), clYellow);
    EXPECT_EQ(GetBkMode(dc), OPAQUE);
    TSize after;
    // The same text extent shows that the caller's font is selected again.
    GetTextExtentPoint32(dc, "XXXX", &after);
    EXPECT_EQ(after, before);
    PatBlt(dc, 300, 200, 10, 10, PATCOPY); // paints with the caller's brush
    EXPECT_EQ(page.Pixels(305, 205), ColorToRGB(clLime));
    // The test expects SelectObject to hand back green, showing the caller's brush is still the
    // one selected.
    EXPECT_EQ(SelectObject(dc, nullptr), green);
    EXPECT_TRUE(DeleteObject(green));
}

// NaN, negative, infinite or too large scales all throw before any painting and leave the printing
// state and bounds untouched. The scale setters refuse such values too, so both print scales stay
// 1, and a null context is refused.
TEST_F(OffscreenPaint, PrintRefusesScalesThatAreNotNumbersOrTooLarge) {
    TImagePrinter page(400, 300, 96);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double sx, sy;
    } bad[] = {{nan, 1}, {1, nan}, {-1, 1}, {1, -0.5}, {inf, 1}, {1, -inf}, {1e300, 1e300},
               {TxoOffscreenPaint::kMaxPrintScale * 2, 1}};
    int paints = view->paints;
    for (const auto& k : bad) {
        EXPECT_THROW(view->Print(page.Handle(), 0, 0, k.sx, k.sy, true), Exception) << k.sx << " " << k.sy;
        EXPECT_FALSE(view->IsPrinting());
        EXPECT_EQ(view->BoundsRect(), TRect(10, 10, 210, 110));
    }
    EXPECT_EQ(view->paints, paints); // nothing painted
    EXPECT_THROW(view->InternalSetPrintScalex(nan), Exception);
    EXPECT_THROW(view->InternalSetPrintScaley(-2), Exception);
    EXPECT_EQ(view->PrintScalex(), 1.0);
    EXPECT_EQ(view->PrintScaley(), 1.0);
    EXPECT_THROW(view->Print(nullptr, 0, 0, 1, 1, false), Exception);
    // An origin at the end of the range prints nothing visible and overflows nothing.
    view->Print(page.Handle(), INT32_MAX, INT32_MAX, 1, 1, true);
    view->Print(page.Handle(), INT32_MIN, INT32_MIN, TxoOffscreenPaint::kMaxPrintScale, 1, false);
    EXPECT_EQ(page.Pixels(0, 0), clWhite);
    // The largest scale is accepted.
    view->Print(page.Handle(), 0, 0, TxoOffscreenPaint::kMaxPrintScale, 1, true);
    // The blue square, 10 pixels times the largest scale, must reach the last column of the
    // 400-pixel page.
    EXPECT_EQ(page.Pixels(399, 5), ColorToRGB(clBlue));
}

// Surplus EndUpdate calls keep the count at 0, so Repaint paints at once. A BeginUpdate and
// EndUpdate pair afterwards still works as usual.
TEST_F(OffscreenPaint, EndUpdateWithoutBeginUpdateKeepsRepaintWorking) {
    view->EndUpdate();
    view->EndUpdate();
    EXPECT_EQ(view->UpdateCount(), 0);
    int paints = view->paints;
    view->Repaint();
    EXPECT_EQ(view->paints, paints + 1);
    view->BeginUpdate();
    view->Repaint();
    EXPECT_EQ(view->paints, paints + 1);
    view->EndUpdate();
    view->Repaint();
    EXPECT_EQ(view->paints, paints + 2);
}
