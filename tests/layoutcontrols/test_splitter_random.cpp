// Splitters and a two-axis sizer under a long random mix of drags, refusals, form resizes,
// style changes, paints and clicks, checked against a model of the sizes after every drag and
// against the screen (the line while dragging, no trace afterwards). The seed is printed;
// XO_SEED=<n> repeats a run.
#include "layoutcontrols/xoSplitter.h"
#include "layoutcontrols/xoXYSizer.h"
#include "platform/plForms.h"
#include "platform/plTestInput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>
#include "tests/common/xoTestSeed.h"

using namespace xo::test;

namespace {

// True for left and right alignments, where the pane's size is its width and the bar is dragged
// along x; top and bottom use height and y.
bool Horizontal(TAlign a) {
    return a == alLeft || a == alRight;
}

// Each of the low 24 colour bits is flipped and the top byte is left at zero, so white becomes
// black; this is the expected pixel where the drag line inverts what is under it.
TColor Inverted(TColor c) {
    return ColorToRGB(c) ^ 0x00FFFFFF;
}

// A decimal XO_SEED takes precedence over the shared test seed; a value that strtoul cannot parse
// gives seed 0.
unsigned Seed() {
    if (const char* s = std::getenv("XO_SEED")) return unsigned(std::strtoul(s, nullptr, 10));
    return xo::test::TestSeed();
}

} // namespace

TEST(SplitterRandom, SizesFollowTheModelAndTheScreenKeepsNoTrace) {
    const unsigned seed = Seed();
    std::cout << "[ SplitterRandom ] seed " << seed << std::endl;
    RecordProperty("seed", std::to_string(seed));
    std::mt19937 rng(seed);
    // The range includes both ends, and every call draws from the one generator, so an added or
    // reordered pick call changes every later step for the same seed.
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };

    const TAlign aligns[] = {alLeft, alRight, alTop, alBottom};
    const TResizeStyle styles[] = {rsNone, rsLine, rsUpdate, rsPattern};
    const TColor kPane = clRed, kOther = clBlue, kFace = clWhite;

    // The pane is aligned before the bar, which has the same alignment, so alignment puts the bar
    // just inside the pane and other, as alClient, fills the rest.
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(10, 10, 420, 320);
    form->SetColor(kFace);
    auto newPane = [&](TColor c) {
        auto* p = new TPanel(form.get());
        p->SetBevelOuter(bvNone);
        p->SetColor(c);
        p->SetParent(form.get());
        return p;
    };
    TAlign align = aligns[pick(0, 3)];
    TPanel* pane = newPane(kPane);
    pane->SetAlign(align);
    auto* splitter = new TxoSplitter(form.get());
    splitter->SetAlign(align);
    splitter->SetParent(form.get());
    TPanel* other = newPane(kOther);
    other->SetAlign(alClient);
    auto* sizer = new TXYSizer(form.get());
    sizer->SetParent(form.get());
    // The sizer sits over the panes and may cover the bar; probes and presses skip it.
    sizer->SetBounds(30, 30, 5, 5);
    TPoint sizerReport(-999, -999);
    sizer->SetOnResize([&](TXYSizer*, TPoint p) { sizerReport = p; });
    int refuseAbove = INT32_MAX; // OnCanResize refuses sizes above this
    // The handler gets the proposed size and refuses it only by clearing accept.
    splitter->SetOnCanResize([&](TObject*, int& size, bool& accept) {
        if (size > refuseAbove) accept = false;
    });
    ShowForm(form.get());

    auto size = [&] { return Horizontal(align) ? pane->Width() : pane->Height(); };
    // Gives the colour a point should show with no drag trace: black on the sizer, then the colour
    // of the pane or other under it, and otherwise the splitter's colour.
    auto plain = [&](int x, int y) {
        if (sizer->Visible() && PtInRect(sizer->BoundsRect(), TPoint(x, y))) return ColorToRGB(clBlack);
        for (TControl* c : {static_cast<TControl*>(pane), static_cast<TControl*>(other)})
            if (PtInRect(c->BoundsRect(), TPoint(x, y))) return ColorToRGB(c->Color());
        return ColorToRGB(splitter->Color());
    };
    // Gives a point in the bar's own coordinates, 1 + d pixels along the drag axis and halfway
    // across.
    auto along = [&](int d) {
        return Horizontal(align) ? TPoint(1 + d, splitter->Height() / 2)
                                 : TPoint(splitter->Width() / 2, 1 + d);
    };
    std::ostringstream recent;
    recent << " align" << align;
    // The recent ops, emptied once past 600 characters, are printed with the seed on failure.
    auto fail = [&] { return testing::Message() << "seed " << seed << ", steps:" << recent.str(); };

    for (int step = 0; step < 250; ++step) {
        // Ops 0 to 4 drag the bar, about half the steps. Op 5 resizes the form, 6 changes the
        // style, 7 drags the sizer, 8 clicks and 9 paints.
        int op = pick(0, 9);
        if (op <= 4) {
            // A drag of a few moves; the model: clamp into [MinSize, room], 0 at or below MinSize.
            int client = Horizontal(align) ? form->ClientWidth() : form->ClientHeight();
            int others = 0;
            for (TControl* c : {static_cast<TControl*>(pane), static_cast<TControl*>(splitter)})
                others += Horizontal(align) ? c->Width() : c->Height();
            int minSize = int(splitter->MinSize());
            int start = size();
            // This is the room that leaves other at least minSize, plus the pane's current size.
            // With client 400, pane 100, bar 3 and minSize 30: others is 103, so maxSize is 400 -
            // 30 - 103 + 100 = 367.
            int maxSize = client - minSize - others + start;
            bool grows = align == alLeft || align == alTop;
            // With start 100 and minSize 30, growing with d = -80 gives s = 20, which is clamped
            // to 30. A moved size at or below minSize snaps to 0, unless it exceeds refuseAbove.
            // max(n, 0) covers a negative maxSize on a small form. With moved false the size is
            // not snapped, which gives where the line is drawn.
            auto model = [&](int d, bool moved) {
                int s = grows ? start + d : start - d;
                int n = std::max(s, minSize);
                n = std::min(n, maxSize);
                n = std::max(n, 0);
                if (moved && n <= minSize && n <= refuseAbove) n = 0;
                return n;
            };
            int moves = pick(0, 3);
            recent << " drag" << moves;
            TPoint origin(splitter->Left(), splitter->Top());
            // The pointer at d pixels from the press point, in the bar's coordinates now (the bar
            // itself moves with rsUpdate).
            auto pointer = [&](int d) {
                // Takes away however far the bar itself has moved, so the pointer stays d pixels
                // from the press point in form terms.
                int shift = Horizontal(align) ? splitter->Left() - origin.X : splitter->Top() - origin.Y;
                return along(d - shift);
            };
            TPoint press(splitter->Left() + along(0).X, splitter->Top() + along(0).Y);
            // The press would land on the sizer rather than the bar.
            if (PtInRect(sizer->BoundsRect(), press)) continue; // the sizer covers the bar there
            MouseDown(splitter, mbLeft, along(0).X, along(0).Y);
            if (!splitter->ResizeControl()) {
                // Only when the pane is not just outside the bar: alignment may put a pane that
                // has no size, or that no longer fits the form, on the other side.
                TRect r = pane->BoundsRect();
                // A zero-size pane is widened by one pixel on the bar's side so PtInRect can hit
                // it.
                if (r.Width() == 0) (grows ? r.Left : r.Right) += grows ? -1 : 1;
                if (r.Height() == 0) (grows ? r.Top : r.Bottom) += grows ? -1 : 1;
                // This is one pixel past the bar on the pane's side. The bool subtracts 1 only for
                // alLeft or alTop.
                TPoint outside(splitter->Left() - (align == alLeft), splitter->Top() - (align == alTop));
                if (align == alRight) outside.X = splitter->Left() + splitter->Width();
                if (align == alBottom) outside.Y = splitter->Top() + splitter->Height();
                ASSERT_FALSE(PtInRect(r, outside)) << fail();
                MouseUp(splitter, mbLeft, along(0).X, along(0).Y);
                // A press that found nothing to resize must leave the size alone.
                ASSERT_EQ(size(), start) << fail();
                continue;
            }
            // A press with no moves still ends at start clamped into range.
            int expected = model(0, false);
            int lineSize = model(0, false); // the size where the line is
            int last = 0;
            TResizeStyle style = splitter->ResizeStyle();
            for (int m = 0; m < moves; ++m) {
                int d = pick(-250, 250);
                last = d;
                recent << ":" << d;
                TPoint p = pointer(d);
                MouseMove(splitter, p.X, p.Y);
                // A move whose unsnapped size exceeds refuseAbove is refused, so the expected size
                // and the line keep the last accepted move.
                if (model(d, false) <= refuseAbove) {
                    expected = model(d, true);
                    lineSize = model(d, false);
                }
                // Only rsLine and rsPattern draw a line; rsNone and rsUpdate keep it hidden.
                if (style != rsLine && style != rsPattern) {
                    ASSERT_FALSE(splitter->LineVisible()) << fail();
                    continue;
                }
                ASSERT_TRUE(splitter->LineVisible()) << fail();
                // The line stays where the size is: one pixel inside it, over a pane.
                int offset = grows ? lineSize - start : start - lineSize;
                TPoint q = Horizontal(align) ? TPoint(origin.X + offset + 1, splitter->Height() / 3)
                                             : TPoint(splitter->Width() / 3, origin.Y + offset + 1);
                auto* w = dynamic_cast<TPanel*>(form->ControlAtPos(q, false, true));
                // The check is skipped off a panel, on the sizer, or outside the client area.
                if (!w || w == sizer || !PtInRect(form->ClientRect(), q)) continue;
                TColor under = ColorToRGB(w->Color());
                // rsLine inverts every pixel, while rsPattern inverts a checkerboard: at (101, 50)
                // the sum is 151, which is odd, so that pixel is inverted.
                bool inverts = style == rsLine || (q.X + q.Y) % 2 == 1;
                EXPECT_EQ(ShownPixel(w, q.X - w->Left(), q.Y - w->Top()), inverts ? Inverted(under) : under)
                    << q.X << "," << q.Y << " " << fail();
            }
            // The release happens at the last move's point, or at the press point when there were
            // no moves (last is 0).
            TPoint p = pointer(last);
            MouseUp(splitter, mbLeft, p.X, p.Y);
            ASSERT_EQ(size(), expected) << fail();
            ASSERT_FALSE(splitter->LineVisible()) << fail();
            ASSERT_EQ(splitter->ResizeControl(), nullptr) << fail();
        } else if (op == 5) {
            int w = pick(60, 500), h = pick(60, 400);
            recent << " resize" << w << "x" << h;
            form->SetClientWidth(w);
            form->SetClientHeight(h);
            // Realignment must run before the next probe compares bounds with the screen.
            Pump();
        } else if (op == 6) {
            TResizeStyle s = styles[pick(0, 3)];
            unsigned minSize = unsigned(pick(0, 60));
            recent << " style" << s << " min" << minSize;
            splitter->SetResizeStyle(s);
            splitter->SetMinSize(minSize);
            splitter->SetBeveled(pick(0, 1) == 1);
            // One time in three a refusal threshold between 20 and 300 is set.
            refuseAbove = pick(0, 2) == 0 ? pick(20, 300) : INT32_MAX;
        } else if (op == 7) {
            recent << " sizer";
            int dx = pick(-20, 20), dy = pick(-20, 20);
            TPoint before(sizer->Left(), sizer->Top());
            MouseDown(sizer, mbLeft, 2, 2);
            MouseMove(sizer, 2 + dx, 2 + dy);
            // The sizer may move less than dx, dy, because it stops following outside its margins.
            TPoint moved(sizer->Left() - before.X, sizer->Top() - before.Y);
            // The pointer's form position after the actual move is converted into the sizer's
            // moved coordinates, so the release lands where the pointer really is.
            TPoint back = sizer->ScreenToClient(
                form->ClientToScreen(TPoint(before.X + 2 + moved.X, before.Y + 2 + moved.Y)));
            MouseUp(sizer, mbLeft, back.X, back.Y);
            ASSERT_EQ(sizerReport, moved) << fail();
            ASSERT_FALSE(sizer->PanelX()->Visible()) << fail();
            // Put it back, as a receiver would after using the displacement.
            sizer->SetBounds(30, 30, 5, 5);
        } else if (op == 8) {
            recent << " click";
            // max(0, ...) keeps the range valid when other has no width or height.
            Click(other, pick(0, std::max(0, other->Width() - 1)), pick(0, std::max(0, other->Height() - 1)));
        } else {
            recent << " paint";
            TBitmap b;
            Render(form.get(), &b);
            ASSERT_EQ(b.Width(), form->ClientWidth()) << fail();
        }
        // No trace: what the user sees is the panes, the bar and the sizer as they are.
        if (step % 5 == 0 || op <= 4) {
            Pump();
            for (int k = 0; k < 6; ++k) {
                TPoint q(pick(0, form->ClientWidth() - 1), pick(0, form->ClientHeight() - 1));
                // Bevels give the bar colours that plain does not model.
                if (PtInRect(splitter->BoundsRect(), q)) continue; // bevels
                TControl* at = form->ControlAtPos(q, false, true);
                TColor seen = ShownPixel(form.get(), q.X, q.Y);
                // A windowed control paints its own surface, so the pixel is read from it in its
                // local coordinates.
                if (auto* w = dynamic_cast<TWinControl*>(at)) {
                    if (w == sizer) continue;
                    seen = ShownPixel(w, q.X - w->Left(), q.Y - w->Top());
                }
                ASSERT_EQ(seen, plain(q.X, q.Y)) << q.X << "," << q.Y << " " << fail();
            }
        }
        if (recent.tellp() > 600) recent.str("");
    }
}
