// The shapes of time items, selection handles and images.
#include "gantt/xoGant.h"

#include "foundation/xoGraphStuff.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
// Draws one segment from (x1, y1) to (x2, y2) and leaves the pen at its end.
void Line(TCanvas* c, int x1, int y1, int x2, int y2) {
    c->MoveTo(x1, y1);
    c->LineTo(x2, y2);
}
} // namespace

// Both sides are clamped together, and only when the rectangle reaches far beyond both: (-10000,
// 5000) becomes (-500, 2000), while (-10000, 100) is returned unchanged.
TRect TxoTimeDraw::W95Safe(const TRect& R) {
    TRect r = R;
    if (r.Left < -500 && r.Right > 2000) {
        r.Left = -500;
        r.Right = 2000;
    }
    return r;
}

// Fills the clamped rectangle with C and frames it in colour 0; brush and pen are left in colour 0
// for the next shape.
void TxoTimeDraw::DrawTime(TCanvas* c, TColor C, const TRect& R) {
    TRect r = W95Safe(R);
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(C);
    c->FillRect(r);
    c->Brush()->SetColor(0);
    c->FrameRect(r);
    c->Pen()->SetColor(0);
}

// The solid brush style is set first, and then the gradient fill is made over the clamped
// rectangle.
void TxoTimeDraw::DrawPipe(TCanvas* c, TColor C, const TRect& R) {
    c->Brush()->SetStyle(bsSolid);
    GStuff::FillRadiated(c, W95Safe(R), C);
}

// A 2-pixel outline in C, followed by a 1-pixel frame in colour 0 over the same rectangle; the pen
// returns to width 1 and colour 0.
void TxoTimeDraw::DrawTimeHollow(TCanvas* c, TColor C, const TRect& R) {
    TRect r = W95Safe(R);
    c->Pen()->SetColor(C);
    c->Pen()->SetWidth(2);
    c->MoveTo(r.Left, r.Top);
    c->LineTo(r.Right, r.Top);
    c->LineTo(r.Right, r.Bottom);
    c->LineTo(r.Left, r.Bottom);
    c->LineTo(r.Left, r.Top);
    c->Pen()->SetWidth(1);
    c->Pen()->SetColor(0);
    c->Brush()->SetColor(0);
    c->FrameRect(r);
}

// The middle is taken from the unclamped R, so the line stays level with the item. The stroke is
// yScale*3 wide with a minimum of 1 (yScale 1 gives 3), and it is boxed by a frame reaching h =
// Round(yScale*2) above and below it.
void TxoTimeDraw::LineOutline(TCanvas* c, TColor C, const TRect& R, bool withEndPieces, double yScale) {
    const int mid = R.Top + (R.Bottom - R.Top) / 2;
    TRect r = W95Safe(R);
    c->Pen()->SetColor(C);
    c->Pen()->SetWidth(std::max<int>(int(Round(yScale * 3)), 1));
    Line(c, r.Left, mid, r.Right - 1, mid);
    c->Pen()->SetWidth(1);
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(0);
    const int h = int(Round(yScale * 2));
    c->FrameRect(TRect(r.Left, mid - h, r.Right, mid + h));
    if (withEndPieces) {
        c->FrameRect(TRect(r.Left, R.Top, r.Left + 2, R.Bottom));
        c->FrameRect(TRect(r.Right - 2, R.Top, r.Right, R.Bottom));
    }
    c->Pen()->SetWidth(1);
}

// A diamond through the midpoints of R's edges with a 3-pixel pen; R is not clamped here.
void TxoTimeDraw::RombOutline(TCanvas* c, TColor C, const TRect& R) {
    c->Pen()->SetColor(C);
    c->Pen()->SetWidth(3);
    const int cx = R.Left + (R.Right - R.Left) / 2;
    const int cy = R.Top + (R.Bottom - R.Top) / 2;
    c->MoveTo(R.Left, cy);
    c->LineTo(cx, R.Top);
    c->LineTo(R.Right, cy);
    c->LineTo(cx, R.Bottom);
    c->LineTo(R.Left, cy);
    c->Pen()->SetWidth(1);
}

// One full sine period in 20 segments, with amplitude d/2. Width and height are taken in 64 bits.
// With w=100 and d=20, i=5 gives x=Left+25 and y=cy+10, the bottom edge.
void TxoTimeDraw::WaveOutline(TCanvas* c, TColor C, const TRect& R) {
    c->Pen()->SetColor(C);
    c->Pen()->SetWidth(3);
    const int64_t w = int64_t(R.Right) - R.Left, d = int64_t(R.Bottom) - R.Top;
    const int cy = int(R.Top + d / 2);
    int px = R.Right, py = cy;
    for (int i = 1; i <= 20; ++i) {
        c->MoveTo(px, py);
        const int x = int(R.Left + Round(double(w) * i / 20));
        const int y = int(cy + Round(std::sin(i * 2 * std::numbers::pi / 20) * double(d) / 2));
        // px starts at R.Right, so the first pass only sets the start point; later passes skip
        // segments that rounding leaves without forward progress.
        if (px < x) c->LineTo(x, y);
        px = x;
        py = y;
    }
    c->Pen()->SetWidth(1);
}

// The base sizes (bar 4, triangles 3 high and 5 wide, inward offset 3) scale with yScale. yScale 2
// gives 8, 6, 10 and 6.
void TxoTimeDraw::CoolOutline(TCanvas* c, TColor C, const TRect& R, double yScale) {
    int barH = 4, triH = 3, triW = 5, off = 3;
    if (yScale != 1) {
        barH = int(Round(barH * yScale));
        triH = int(Round(triH * yScale));
        triW = int(Round(triW * yScale));
        off = int(Round(off * yScale));
    }
    TRect r = W95Safe(R);
    // A bar barH high along the top of the item, filled with C and framed in colour 0.
    r.Bottom = r.Top + barH;
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(C);
    c->FillRect(r);
    c->Brush()->SetColor(0);
    c->FrameRect(r);
    c->Pen()->SetColor(C);
    for (int side = 0; side < 2; ++side) {
        TRect S = side == 0 ? TRect(r.Left, r.Bottom, r.Left + triW, r.Bottom + triH)
                            : TRect(r.Right - triW, r.Bottom, r.Right, r.Bottom + triH);
        int cx = S.Left + (S.Right - S.Left) / 2 + (side == 0 ? off : -off);
        const int b = S.Bottom + 2;
        int k = 0;
        c->Pen()->SetColor(C);
        // Rows go from b-1 up to S.Top-1 and widen by one pixel each step, giving a triangle
        // pointing down. With triH 3 this is 6 rows, k from 0 to 5.
        for (int y = b - 1; y >= S.Top - 1; --y, ++k) Line(c, cx - k, y, cx + k, y);
        if (k > 0) --k; // the last value used
        c->Pen()->SetColor(0);
        Line(c, cx - k, S.Top, cx, b);
        Line(c, cx + k - 1, S.Top, cx - 1, b);
    }
}

// Four 5×5 squares in C, one inside each corner; on rectangles narrower than 10 pixels the squares
// overlap.
void TxoTimeDraw::DoSelectContent(TCanvas* c, const TRect& R, TColor C) {
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(C);
    c->FillRect(TRect(R.Left, R.Top, R.Left + 5, R.Top + 5));
    c->FillRect(TRect(R.Right - 5, R.Top, R.Right, R.Top + 5));
    c->FillRect(TRect(R.Left, R.Bottom - 5, R.Left + 5, R.Bottom));
    c->FillRect(TRect(R.Right - 5, R.Bottom - 5, R.Right, R.Bottom));
}

// Nothing is drawn when there is no list or the index is out of range. A stretched image fills a
// square as high as R at R's left edge; otherwise the image is drawn at its own size at the
// top-left corner.
void TxoTimeDraw::DrawImage(TCanvas* c, TCustomImageList* images, int index, const TRect& R, bool stretchDraw) {
    if (!images || index < 0 || index >= images->Count()) return;
    if (stretchDraw) {
        PrintBitmap_ImageList(c, TRect(R.Left, R.Top, R.Left + (R.Bottom - R.Top), R.Bottom), images, index);
    } else {
        images->Draw(c, R.Left, R.Top, index, true);
    }
}
