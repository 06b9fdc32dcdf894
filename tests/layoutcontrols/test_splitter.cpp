// The splitter through real mouse input: the attached pane follows a drag, the limits hold, the
// inverted line shows over the panes on either side while dragging and leaves no trace.
#include "layoutcontrols/xoSplitter.h"
#include "platform/plForms.h"
#include "platform/plTestInput.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace xo::test;

namespace {

constexpr int kW = 400, kH = 300; // the form's client size
constexpr TColor kPane = clRed, kOther = clBlue, kFace = clWhite;

TColor Inverted(TColor c) {
    return ColorToRGB(c) ^ 0x00FFFFFF;
}

bool Horizontal(TAlign a) {
    return a == alLeft || a == alRight;
}

// A form with a pane aligned to one side, the splitter next to it and a second pane filling
// the rest.
struct SplitForm {
    std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
    TPanel* pane = nullptr;
    TPanel* other = nullptr;
    TxoSplitter* splitter = nullptr;
    int moved = 0;

    explicit SplitForm(TAlign align, int paneSize = 150, TResizeStyle style = rsPattern) {
        form->SetBounds(20, 20, kW, kH);
        form->SetClientWidth(kW);
        form->SetClientHeight(kH);
        form->SetColor(kFace);
        pane = Pane(kPane);
        pane->SetAlign(align);
        if (Horizontal(align))
            pane->SetWidth(paneSize);
        else
            pane->SetHeight(paneSize);
        splitter = new TxoSplitter(form.get());
        splitter->SetAlign(align);
        splitter->SetResizeStyle(style);
        splitter->SetParent(form.get());
        splitter->SetOnMoved([this](TObject*) { ++moved; });
        other = Pane(kOther);
        other->SetAlign(alClient);
        ShowForm(form.get());
    }
    TPanel* Pane(TColor color) {
        auto* p = new TPanel(form.get());
        p->SetBevelOuter(bvNone);
        p->SetColor(color);
        p->SetParent(form.get());
        return p;
    }
    int PaneSize() const { return Horizontal(splitter->Align()) ? pane->Width() : pane->Height(); }
    // A point on the splitter, moved d pixels along its axis.
    TPoint Along(int d) const {
        return Horizontal(splitter->Align()) ? TPoint(1 + d, splitter->Height() / 2)
                                             : TPoint(splitter->Width() / 2, 1 + d);
    }
    void Down() { MouseDown(splitter, mbLeft, Along(0).X, Along(0).Y); }
    void Move(int d) { MouseMove(splitter, Along(d).X, Along(d).Y); }
    void Up(int d) { MouseUp(splitter, mbLeft, Along(d).X, Along(d).Y); }
    void Drag(int d) {
        Down();
        Move(d / 2);
        Move(d);
        Up(d);
    }
    // The colour the user should see at a form point when nothing is drawn over it.
    TColor Plain(int x, int y) const {
        for (TControl* c : {static_cast<TControl*>(pane), static_cast<TControl*>(other)})
            if (c->Visible() && PtInRect(c->BoundsRect(), TPoint(x, y))) return ColorToRGB(c->Color());
        return ColorToRGB(kFace);
    }
    // What the user sees at a form point: our composition and Qt's must agree.
    TColor Seen(int x, int y) {
        TColor shown = ShownPixel(form.get(), x, y);
        TControl* at = form->ControlAtPos(TPoint(x, y), false, true);
        if (at && dynamic_cast<TPanel*>(at)) shown = ShownPixel(at, x - at->Left(), y - at->Top());
        EXPECT_EQ(ScreenPixel(form.get(), x, y), shown) << "at " << x << "," << y;
        return shown;
    }
    // The splitter's resize line across the form at an offset along the axis from the bar's
    // left (or top) edge, one pixel inside the line: (x, y) of two neighbouring pixels.
    TPoint LinePoint(int split, int across) const {
        return Horizontal(splitter->Align()) ? TPoint(splitter->Left() + split, across)
                                             : TPoint(across, splitter->Top() + split);
    }
};

} // namespace

TEST(Splitter, CreatedAlignedLeftThreeWideWithTheSplitCursor) {
    TxoSplitter s(nullptr);
    EXPECT_EQ(s.Align(), alLeft);
    EXPECT_EQ(s.Width(), 3);
    EXPECT_EQ(s.Cursor(), crHSplit);
    EXPECT_EQ(s.MinSize(), 30u);
    EXPECT_EQ(s.ResizeStyle(), rsPattern);
    EXPECT_FALSE(s.Beveled());
    EXPECT_TRUE(s.ParentColor());
    EXPECT_EQ(s.ResizeControl(), nullptr);
}

TEST(Splitter, TheCursorFollowsTheAlignmentUnlessTheApplicationChoseAnother) {
    TForm f(nullptr);
    auto* s = new TxoSplitter(&f);
    s->SetParent(&f);
    const struct {
        TAlign align;
        TCursor expected;
    } cases[] = {{alTop, crVSplit}, {alBottom, crVSplit}, {alRight, crHSplit}, {alLeft, crHSplit}};
    for (const auto& c : cases) {
        s->SetAlign(c.align);
        EXPECT_EQ(s->Cursor(), c.expected) << c.align;
    }
    s->SetCursor(crHandPoint);
    s->SetAlign(alTop);
    EXPECT_EQ(s->Cursor(), crHandPoint);
}

TEST(Splitter, ADragResizesTheAttachedPaneByTheDistanceWithinItsLimits) {
    // Max: client size - MinSize - (pane 150 + splitter 3) + pane 150.
    const int maxW = kW - 30 - 3, maxH = kH - 30 - 3;
    const struct {
        TAlign align;
        int drag;
        int expected;
    } cases[] = {
        {alLeft, 40, 190},  {alLeft, -40, 110},     {alLeft, -119, 31},
        {alLeft, -120, 0}, // at MinSize: collapses
        {alLeft, -500, 0},  {alLeft, 500, maxW},    {alRight, -40, 190},
        {alRight, 40, 110}, {alRight, -500, maxW},  {alTop, 25, 175},
        {alTop, -500, 0},   {alTop, 500, maxH},     {alBottom, -25, 175},
        {alBottom, 60, 90}, {alBottom, -500, maxH}, {alLeft, 0, 150},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "align " << c.align << " drag " << c.drag);
        SplitForm f(c.align);
        f.Drag(c.drag);
        EXPECT_EQ(f.PaneSize(), c.expected);
        // The far edge stays where it was; the splitter follows the pane.
        TRect r = f.pane->BoundsRect();
        TRect bar = f.splitter->BoundsRect();
        switch (c.align) {
        case alLeft:
            EXPECT_EQ(r.Left, 0);
            EXPECT_EQ(bar.Left, c.expected);
            break;
        case alRight:
            EXPECT_EQ(r.Right, kW);
            EXPECT_EQ(bar.Right, kW - c.expected);
            break;
        case alTop:
            EXPECT_EQ(r.Top, 0);
            EXPECT_EQ(bar.Top, c.expected);
            break;
        default:
            EXPECT_EQ(r.Bottom, kH);
            EXPECT_EQ(bar.Bottom, kH - c.expected);
            break;
        }
        EXPECT_EQ(f.splitter->ResizeControl(), nullptr);
        EXPECT_FALSE(f.splitter->LineVisible());
    }
}

TEST(Splitter, TheRoomLeftCountsOnlyTheControlsThatTakeSome) {
    SplitForm f(alLeft);
    auto* hidden = f.Pane(clGreen); // aligned on the same axis, but not shown
    hidden->SetVisible(false);
    hidden->SetAlign(alRight);
    hidden->SetWidth(100);
    auto* top = f.Pane(clGreen); // on the other axis
    top->SetAlign(alTop);
    top->SetHeight(20);
    Pump();
    f.Drag(500);
    EXPECT_EQ(f.pane->Width(), kW - 30 - 3);
}

TEST(Splitter, TheLineShowsOverBothPanesWhileDraggingAndIsGoneAfterwards) {
    for (TAlign align : {alLeft, alTop}) {
        SCOPED_TRACE(testing::Message() << "align " << align);
        SplitForm f(align);
        f.Down();
        // At the bar itself first: the pattern inverts every other pixel.
        for (int d : {60, -60}) { // over the other pane, then over the attached one
            f.Move(d);
            EXPECT_TRUE(f.splitter->LineVisible());
            EXPECT_EQ(f.PaneSize(), 150); // only the line moves
            for (int across : {40, 41, 120}) {
                for (int k = 0; k < 3; ++k) {
                    TPoint p = f.LinePoint(d + k, across);
                    bool white = (p.X + p.Y) % 2 == 1; // the checker, tiled from the window's corner
                    TColor under = d > 0 ? ColorToRGB(kOther) : ColorToRGB(kPane);
                    EXPECT_EQ(f.Seen(p.X, p.Y), white ? Inverted(under) : under) << p.X << "," << p.Y;
                }
                TPoint before = f.LinePoint(d - 1, across), after = f.LinePoint(d + 3, across);
                EXPECT_EQ(f.Seen(before.X, before.Y), f.Plain(before.X, before.Y));
                EXPECT_EQ(f.Seen(after.X, after.Y), f.Plain(after.X, after.Y));
            }
        }
        f.Up(-60);
        EXPECT_FALSE(f.splitter->LineVisible());
        EXPECT_EQ(f.PaneSize(), 90);
        for (int d : {60, 61, 62, -60, -59, -58, 0, 1})
            for (int across : {40, 41}) {
                TPoint p = f.LinePoint(d, across);
                EXPECT_EQ(f.Seen(p.X, p.Y), f.Plain(p.X, p.Y)) << p.X << "," << p.Y;
            }
    }
}

TEST(Splitter, TheStyleDecidesWhatShowsDuringTheDrag) {
    const struct {
        TResizeStyle style;
        bool line;      // a line shows at the new position
        bool solid;     // every pixel of it inverted
        int sizeDuring; // the pane's size while the mouse is still down
    } cases[] = {{rsPattern, true, false, 150},
                 {rsLine, true, true, 150},
                 {rsUpdate, false, false, 190},
                 {rsNone, false, false, 150}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style);
        SplitForm f(alLeft, 150, c.style);
        f.Down();
        f.Move(40);
        EXPECT_EQ(f.PaneSize(), c.sizeDuring);
        EXPECT_EQ(f.splitter->LineVisible(), c.line);
        int moves = f.moved;
        EXPECT_EQ(moves, c.style == rsUpdate ? 1 : 0);
        for (int y : {100, 101}) {
            TPoint p(150 + 40 + 1, y);
            TColor under = c.style == rsUpdate ? kFace : kOther; // rsUpdate: the bar itself is there now
            TColor expected = ColorToRGB(under);
            if (c.line && (c.solid || (p.X + p.Y) % 2 == 1)) expected = Inverted(under);
            EXPECT_EQ(f.Seen(p.X, p.Y), expected) << p.X << "," << p.Y;
        }
        f.Up(c.style == rsUpdate ? 0 : 40); // the pointer stays put; with rsUpdate the bar came along
        EXPECT_EQ(f.PaneSize(), 190);
        EXPECT_FALSE(f.splitter->LineVisible());
        TPoint p(191, 100);
        EXPECT_EQ(f.Seen(p.X, p.Y), ColorToRGB(kFace));
        EXPECT_EQ(f.Seen(p.X + 5, p.Y), ColorToRGB(kOther));
        EXPECT_EQ(f.moved, 2); // once applied, once at the end
    }
}

TEST(Splitter, OnMovedReportsTheAppliedSizeAndTheEndOfTheDrag) {
    SplitForm f(alLeft);
    std::vector<int> sizes;
    f.splitter->SetOnMoved([&](TObject* s) {
        EXPECT_EQ(s, f.splitter);
        sizes.push_back(f.pane->Width());
    });
    f.Drag(40);
    EXPECT_EQ(sizes, (std::vector<int>{190, 190}));
    sizes.clear();
    f.Down();
    f.Up(0); // released at the same size: nothing applied, the end reported
    EXPECT_EQ(sizes, (std::vector<int>{190}));
    EXPECT_EQ(f.pane->Width(), 190);
}

TEST(Splitter, ADragEndsAtTheSizeTheUserChoseEvenWhenTheApplicationResizedThePane) {
    SplitForm f(alLeft);
    f.Drag(40); // 190
    f.pane->SetWidth(100);
    f.Drag(90); // back to 190 by the mouse
    EXPECT_EQ(f.pane->Width(), 190);
}

TEST(Splitter, OnCanResizeMayRefuseOrChangeTheSize) {
    SplitForm f(alLeft);
    f.splitter->SetOnCanResize([](TObject*, int& size, bool& accept) {
        if (size > 200) accept = false;
        if (size == 180) size = 175;
    });
    f.Down();
    f.Move(30); // 180, changed to 175
    f.Move(80); // 230, refused: the line stays at 30
    EXPECT_TRUE(f.splitter->LineVisible());
    TPoint p = f.LinePoint(31, 100);
    bool white = (p.X + p.Y) % 2 == 1;
    EXPECT_EQ(f.Seen(p.X, p.Y), white ? Inverted(kOther) : ColorToRGB(kOther));
    f.Up(80);
    EXPECT_EQ(f.pane->Width(), 175);
    EXPECT_EQ(f.Seen(p.X, p.Y), ColorToRGB(kOther));
}

TEST(Splitter, ACollapsedPaneNextToTheSplitterIsStillFound) {
    for (TResizeStyle style : {rsPattern, rsUpdate})
        for (TAlign align : {alLeft, alTop, alRight, alBottom}) {
            SCOPED_TRACE(testing::Message() << "align " << align << " style " << style);
            SplitForm f(align, 150, style);
            bool grows = align == alLeft || align == alTop;
            f.Drag(grows ? -200 : 200); // dragged to nothing
            ASSERT_EQ(f.PaneSize(), 0);
            f.Down();
            EXPECT_EQ(f.splitter->ResizeControl(), f.pane);
            int d = grows ? 50 : -50;
            f.Move(d);
            f.Up(style == rsUpdate ? 0 : d);
            EXPECT_EQ(f.PaneSize(), 50);
            // Still on its side of the bar.
            TRect bar = f.splitter->BoundsRect(), r = f.pane->BoundsRect();
            EXPECT_EQ(align == alLeft    ? r.Right
                      : align == alRight ? r.Left
                      : align == alTop   ? r.Bottom
                                         : r.Top,
                      align == alLeft    ? bar.Left
                      : align == alRight ? bar.Right
                      : align == alTop   ? bar.Top
                                         : bar.Bottom);
        }
}

TEST(Splitter, WithoutAnAttachedControlADragDoesNothing) {
    SplitForm f(alLeft);
    f.pane->SetVisible(false); // the splitter now sits at the left edge with nothing beside it
    Pump();
    ASSERT_EQ(f.splitter->Left(), 0);
    f.Down();
    EXPECT_EQ(f.splitter->ResizeControl(), nullptr);
    f.Move(40);
    EXPECT_FALSE(f.splitter->LineVisible());
    EXPECT_EQ(f.Seen(41, 100), ColorToRGB(kOther));
    f.Up(40);
    EXPECT_EQ(f.moved, 0);
    EXPECT_EQ(f.pane->Width(), 150);
    // A disabled neighbour is not resized either.
    f.pane->SetVisible(true);
    f.pane->SetEnabled(false);
    Pump();
    f.Drag(40);
    EXPECT_EQ(f.pane->Width(), 150);
    EXPECT_EQ(f.moved, 0);
}

TEST(Splitter, OnlyTheLeftButtonDrags) {
    SplitForm f(alLeft);
    MouseDown(f.splitter, mbRight, 1, 100);
    MouseMove(f.splitter, 41, 100);
    MouseUp(f.splitter, mbRight, 41, 100);
    EXPECT_EQ(f.pane->Width(), 150);
    EXPECT_EQ(f.moved, 0);
}

TEST(Splitter, FreeingThePaneOrTheSplitterDuringADragLeavesNoLineBehind) {
    {
        SplitForm f(alLeft);
        f.Down();
        f.Move(40);
        delete f.pane;
        f.pane = nullptr;
        EXPECT_EQ(f.splitter->ResizeControl(), nullptr);
        EXPECT_FALSE(f.splitter->LineVisible());
        f.Move(60);
        f.Up(60);
        EXPECT_EQ(f.moved, 0);
        EXPECT_EQ(f.Seen(101, 100), ColorToRGB(kOther));
    }
    {
        SplitForm f(alLeft);
        f.Down();
        f.Move(40);
        delete f.splitter;
        f.splitter = nullptr;
        ReleaseButtons();
        EXPECT_EQ(ShownPixel(f.other, 191 - f.other->Left(), 101), ColorToRGB(kOther));
        EXPECT_EQ(ShownPixel(f.other, 192 - f.other->Left(), 101), ColorToRGB(kOther));
    }
}

TEST(Splitter, ADragThatLosesItsReleaseEndsWithoutATrace) {
    {
        SplitForm f(alLeft);
        f.Down();
        f.Move(40);
        f.splitter->SetVisible(false); // hidden mid-drag
        EXPECT_EQ(f.splitter->ResizeControl(), nullptr);
        EXPECT_EQ(f.Seen(191, 100), ColorToRGB(kOther));
        f.Up(40);
        EXPECT_EQ(f.pane->Width(), 150);
    }
    {
        SplitForm f(alLeft);
        f.Down();
        f.Move(40);
        ReleaseButtons(); // the release never reaches the splitter
        f.Move(50);
        EXPECT_EQ(f.splitter->ResizeControl(), nullptr);
        EXPECT_EQ(f.Seen(191, 100), ColorToRGB(kOther));
        EXPECT_EQ(f.pane->Width(), 150);
    }
}

TEST(Splitter, HandlersMayFreeTheSplitter) {
    for (int when : {0, 1, 2}) { // in OnCanResize, in OnMoved while applying, in OnMoved at the end
        SCOPED_TRACE(testing::Message() << "when " << when);
        SplitForm f(alLeft, 150, when == 1 ? rsUpdate : rsPattern);
        int moved = 0;
        auto drop = [&] { // the handler goes with the splitter: nothing after
            TxoSplitter* s = f.splitter;
            f.splitter = nullptr;
            delete s;
        };
        f.splitter->SetOnCanResize([&](TObject*, int&, bool&) {
            if (when == 0) drop();
        });
        f.splitter->SetOnMoved([&](TObject*) {
            if (when == 1 || (when == 2 && ++moved == 2)) drop();
        });
        TxoSplitter* s = f.splitter;
        MouseDown(s, mbLeft, 1, 100);
        MouseMove(s, 41, 100);
        if (f.splitter) MouseUp(s, mbLeft, 41, 100);
        ReleaseButtons();
        Pump(); // a splitter freed inside its own handler goes once that is done
        EXPECT_EQ(f.splitter, nullptr);
        EXPECT_EQ(f.Seen(191, 100), ColorToRGB(kOther));
    }
}

TEST(Splitter, PaintsItsColourAndTheBevel) {
    SplitForm f(alLeft);
    int painted = 0;
    f.splitter->SetOnPaint([&](TObject*) { ++painted; });
    f.splitter->SetColor(clGreen);
    f.splitter->SetWidth(8);
    f.splitter->SetBeveled(true);
    Pump(20);
    TBitmap b;
    Render(f.splitter, &b);
    // Aligned left: the rectangle shrinks by 1 across and grows by 2 along the bar, then is
    // framed in highlight one pixel down-right and in shadow one pixel up-left.
    // Client (0,0,8,300) -> (1,-2,7,302) -> (2,-1,8,303) highlight -> (0,-3,6,301) shadow.
    EXPECT_EQ(b.Canvas()->Pixels(0, 100), ColorToRGB(clBtnShadow));
    EXPECT_EQ(b.Canvas()->Pixels(5, 100), ColorToRGB(clBtnShadow));
    EXPECT_EQ(b.Canvas()->Pixels(2, 100), ColorToRGB(clBtnHighlight)); // not covered by the shadow
    EXPECT_EQ(b.Canvas()->Pixels(7, 100), ColorToRGB(clBtnHighlight));
    EXPECT_EQ(b.Canvas()->Pixels(3, 100), ColorToRGB(clGreen));
    EXPECT_EQ(b.Canvas()->Pixels(1, 100), ColorToRGB(clGreen));
    EXPECT_GT(painted, 0);
    // At design time a dotted outline in exclusive-or mode marks the bar.
    f.splitter->SetBeveled(false);
    f.splitter->SetDesigning(true);
    f.splitter->Invalidate();
    Pump(20);
    Render(f.splitter, &b);
    const TColor outlined = ColorToRGB(clGreen) ^ 0x00FFD8CE;
    int dots = 0;
    for (int y = 0; y < 8; ++y)
        dots += b.Canvas()->Pixels(0, y) == outlined;
    EXPECT_GE(dots, 2);
    EXPECT_EQ(b.Canvas()->Pixels(3, 100), ColorToRGB(clGreen));
}
