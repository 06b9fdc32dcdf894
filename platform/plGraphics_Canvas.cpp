// The canvas: pen, brush and font drawing on a device context with the classic pixel rules.
#include "platform/plGraphics.h"
#include "platform/plDisplay.h"

#include "platform/internal/plPaintDraw.h"
#include "platform/internal/plPaintGlue.h"
#include "platform/internal/plQtGlue.h"

#include <QPaintEngine>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace xo::paint;

namespace {

// Dash patterns of one-pixel pens, in pixels (on, off, ...), as the system draws them.
QPen MakePen(HDC dc, const TPen& aPen) {
    QPen pen(ToQColor(aPen.Color()));
    int w = std::max(aPen.Width(), 1);
    // A cosmetic pen is one device pixel wide: on a picture with more device pixels than
    // logical ones, a one-pixel pen covers a whole logical pixel instead.
    pen.setWidth(w == 1 && xo::PixelRatio(dc) == 1 ? 0 : w);
    if (w == 1) {
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
    } else {
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
    }
    QList<qreal> dashes;
    switch (aPen.Style()) {
    case psDash:
        dashes = {18, 6};
        break;
    case psDot:
        dashes = {3, 3};
        break;
    case psDashDot:
        dashes = {9, 6, 3, 6};
        break;
    case psDashDotDot:
        dashes = {9, 3, 3, 3, 3, 3};
        break;
    case psClear:
        pen.setStyle(Qt::NoPen);
        return pen;
    case psSolid:
    case psInsideFrame:
        break;
    }
    if (!dashes.isEmpty()) {
        if (w > 1)
            for (qreal& d : dashes)
                d = std::max<qreal>(d / w, 0.5);
        pen.setDashPattern(dashes);
        pen.setCapStyle(Qt::FlatCap);
    }
    return pen;
}

// Qt centres a pen on the figure's coordinates. At a ratio other than 1 a pen of odd width then
// straddles two logical pixels: half a logical pixel puts it on whole ones, as at ratio 1 (and
// the figure's fill with it).
class TPenOnPixels {
public:
    TPenOnPixels(HDC dc, QPainter* p, const TPen& aPen) : fPainter(p) {
        fOn = aPen.Style() != psClear && std::max(aPen.Width(), 1) % 2 == 1 && xo::PixelRatio(dc) != 1;
        if (fOn) p->translate(0.5, 0.5);
    }
    ~TPenOnPixels() {
        if (fOn) fPainter->translate(-0.5, -0.5);
    }
    TPenOnPixels(const TPenOnPixels&) = delete;
    TPenOnPixels& operator=(const TPenOnPixels&) = delete;

private:
    QPainter* fPainter;
    bool fOn = false;
};

// Whether a figure is drawn with antialiased edges (see xo::TSmoothEdges): asked for, on a
// picture, in a pen mode that does not invert.
bool Smooth(HDC dc, QPainter* p, const TPen& aPen);

// Antialiasing for one figure, with an odd-width pen on the pixel centres at every ratio so
// that its straight parts cover whole logical pixels as without smoothing.
class TSmoothFigure {
public:
    TSmoothFigure(QPainter* p, const TPen& aPen) : fPainter(p) {
        fShift = aPen.Style() != psClear && std::max(aPen.Width(), 1) % 2 == 1;
        p->setRenderHint(QPainter::Antialiasing, true);
        if (fShift) p->translate(0.5, 0.5);
    }
    ~TSmoothFigure() {
        if (fShift) fPainter->translate(-0.5, -0.5);
        fPainter->setRenderHint(QPainter::Antialiasing, false);
    }
    TSmoothFigure(const TSmoothFigure&) = delete;
    TSmoothFigure& operator=(const TSmoothFigure&) = delete;

private:
    QPainter* fPainter;
    bool fShift = false;
};

bool SolidThin(const TPen& aPen) {
    return aPen.Width() <= 1 && (aPen.Style() == psSolid || aPen.Style() == psInsideFrame);
}

TRect Normalized(int x1, int y1, int x2, int y2) {
    x1 = Clamp(x1), y1 = Clamp(y1), x2 = Clamp(x2), y2 = Clamp(y2);
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    return TRect(x1, y1, x2, y2);
}

// On/off lengths in pixels of a one-pixel pen's style; empty for a solid pen.
std::vector<int> ThinPattern(TPenStyle aStyle) {
    switch (aStyle) {
    case psDash:
        return {18, 6};
    case psDot:
        return {3, 3};
    case psDashDot:
        return {9, 6, 3, 6};
    case psDashDotDot:
        return {9, 3, 3, 3, 3, 3};
    default:
        return {};
    }
}

// The logical rectangle that can show anything (the device within its clip region, as
// GetClipBox gives it), with a pixel to spare: a line is walked only there, so a line across
// the whole coordinate range costs no more than one across the device.
QRect VisibleLogical(HDC dc, QPainter* p) {
    if (dc->width > 0 && dc->height > 0) {
        QRect device(0, 0, dc->width, dc->height);
        if (dc->clip) device &= *dc->clip;
        return device.translated(-dc->viewportOrg.X, -dc->viewportOrg.Y).adjusted(-1, -1, 1, 1);
    }
    // A context that does not know its size: the painter's device seen through its transform.
    const QPaintDevice* d = p->device();
    bool invertible = false;
    QTransform back = p->transform().inverted(&invertible);
    if (!d || !invertible) return QRect();
    return back.mapRect(QRect(0, 0, d->width(), d->height())).adjusted(-1, -1, 1, 1);
}

// A one-pixel line from a to b, Bresenham from a with b left undrawn. Each pixel lies on the
// exact line rounded to the nearest pixel, a tie going to the smaller coordinate, so a line and
// its reverse cover the same pixels apart from their ends, and consecutive segments of a
// polyline meet without a gap or an overlap. aPhase is how far into the pen's pattern a starts;
// it is advanced by the line's length so that a polyline's pattern runs on round its corners.
void DrawThinLine(HDC dc, QPainter* p, const TPen& aPen, TPoint a, TPoint b, int64_t& aPhase) {
    const int64_t dx = std::abs(int64_t(b.X) - a.X), dy = std::abs(int64_t(b.Y) - a.Y);
    const bool xMajor = dx >= dy;
    const int64_t n = xMajor ? dx : dy; // pixels drawn: the end is excluded
    const int64_t dm = xMajor ? dy : dx;
    const int64_t major0 = xMajor ? a.X : a.Y, minor0 = xMajor ? a.Y : a.X;
    const int sMajor = (xMajor ? b.X >= a.X : b.Y >= a.Y) ? 1 : -1;
    const int sMinor = (xMajor ? b.Y >= a.Y : b.X >= a.X) ? 1 : -1;
    const int64_t phase = aPhase;
    aPhase += n;
    // Offset along the minor axis after i steps: i * dm / n rounded, ties toward the smaller
    // coordinate whichever way the line runs.
    const int64_t bias = sMinor > 0 ? n - 1 : n;
    auto minorAt = [&](int64_t i) { return (2 * i * dm + bias) / (2 * n); };

    QRect vis = VisibleLogical(dc, p);
    if (vis.isEmpty()) return;
    const int64_t majLo = xMajor ? vis.left() : vis.top(), majHi = xMajor ? vis.right() : vis.bottom();
    const int64_t minLo = xMajor ? vis.top() : vis.left(), minHi = xMajor ? vis.bottom() : vis.right();
    int64_t iFirst = 0, iLast = n - 1;
    if (sMajor > 0) {
        iFirst = std::max(iFirst, majLo - major0);
        iLast = std::min(iLast, majHi - major0);
    } else {
        iFirst = std::max(iFirst, major0 - majHi);
        iLast = std::min(iLast, major0 - majLo);
    }
    const int64_t kMin = sMinor > 0 ? minLo - minor0 : minor0 - minHi;
    const int64_t kMax = sMinor > 0 ? minHi - minor0 : minor0 - minLo;
    if (iFirst > iLast || kMax < 0 || kMin > minorAt(n - 1)) return;
    // minorAt never decreases: find the steps whose minor offset is within [kMin, kMax].
    auto firstWith = [&](auto pred, int64_t lo, int64_t hi) { // first i in [lo, hi] with pred, or hi + 1
        int64_t end = hi + 1;
        while (lo < end) {
            int64_t mid = lo + (end - lo) / 2;
            if (pred(mid))
                end = mid;
            else
                lo = mid + 1;
        }
        return lo;
    };
    iFirst = firstWith([&](int64_t i) { return minorAt(i) >= kMin; }, iFirst, iLast);
    iLast = firstWith([&](int64_t i) { return minorAt(i) > kMax; }, iFirst, iLast) - 1;
    if (iFirst > iLast) return;

    SetMode(p, ModeFor(dc, aPen.Mode()));
    const QBrush ink(ToQColor(aPen.Color()));
    // Pixels sharing a minor offset form a run along the major axis: one fill each, and no pixel
    // is touched twice (an inverting pen inverts each exactly once).
    auto fillRun = [&](int64_t iFrom, int64_t iTo, int64_t k) { // steps iFrom..iTo inclusive
        int64_t m1 = major0 + sMajor * iFrom, m2 = major0 + sMajor * iTo;
        int lo = int(std::min(m1, m2)), len = int(std::abs(m2 - m1) + 1);
        int minor = int(minor0 + sMinor * k);
        p->fillRect(xMajor ? QRect(lo, minor, len, 1) : QRect(minor, lo, 1, len), ink);
    };

    const std::vector<int> pattern = ThinPattern(aPen.Style());
    if (pattern.empty()) {
        // Solid: run by run, the last step of a run found directly.
        for (int64_t i = iFirst; i <= iLast;) {
            const int64_t k = minorAt(i);
            int64_t last = iLast;
            if (dm > 0) last = std::min(iLast, (2 * n * (k + 1) - bias + 2 * dm - 1) / (2 * dm) - 1);
            fillRun(i, last, k);
            i = last + 1;
        }
        return;
    }
    // Patterned: step by step, the minor offset and the place in the pattern kept incrementally.
    int64_t period = 0;
    for (int len : pattern)
        period += len;
    size_t seg = 0;
    int64_t at = (phase + iFirst) % period;
    while (at >= pattern[seg])
        at -= pattern[seg++];
    int64_t left = pattern[seg] - at; // pixels left in the current dash or gap
    int64_t k = minorAt(iFirst);
    int64_t rem = 2 * iFirst * dm + bias - k * 2 * n; // 0 <= rem < 2n
    int64_t runStart = -1, runK = 0;
    for (int64_t i = iFirst; i <= iLast; ++i) {
        const bool on = seg % 2 == 0;
        if (runStart >= 0 && (!on || k != runK)) {
            fillRun(runStart, i - 1, runK);
            runStart = -1;
        }
        if (on && runStart < 0) {
            runStart = i;
            runK = k;
        }
        rem += 2 * dm;
        if (rem >= 2 * n) {
            rem -= 2 * n;
            ++k;
        }
        if (--left == 0) {
            seg = (seg + 1) % pattern.size();
            left = pattern[seg];
        }
    }
    if (runStart >= 0) fillRun(runStart, iLast, runK);
}

// Whether the painter fills pixels (images, windows) rather than recording vector figures
// (PDF): pixel runs would turn a printed line into a staircase of tiny rectangles.
bool PaintsPixels(QPainter* p) {
    return p->paintEngine() && p->paintEngine()->type() == QPaintEngine::Raster;
}

bool Smooth(HDC dc, QPainter* p, const TPen& aPen) {
    return dc->smoothEdges && aPen.Mode() == pmCopy && xo::TextAntialiasing() && PaintsPixels(p);
}

// A line from a to b in the pen's mode: one-pixel pens leave b undrawn; wider pens are drawn
// by Qt with round ends, as the system draws wide lines, and so are lines on vector devices
// and smooth sloped lines.
void DrawLine(HDC dc, QPainter* p, const TPen& aPen, TPoint a, TPoint b, int64_t& aPhase) {
    a = Clamp(a);
    b = Clamp(b);
    if (aPen.Style() == psClear || a == b) return;
    // (A straight solid line is one run of pixels: the same rectangle on any device.)
    const bool straight = a.X == b.X || a.Y == b.Y;
    const bool straightSolid = SolidThin(aPen) && straight;
    const bool smooth = !straight && Smooth(dc, p, aPen);
    if (aPen.Width() <= 1 && !smooth && (PaintsPixels(p) || straightSolid)) {
        DrawThinLine(dc, p, aPen, a, b, aPhase);
        return;
    }
    SetMode(p, ModeFor(dc, aPen.Mode()));
    p->setPen(MakePen(dc, aPen));
    if (smooth || (aPen.Width() > 1 && Smooth(dc, p, aPen))) {
        TSmoothFigure figure(p, aPen);
        p->drawLine(QPoint(a.X, a.Y), QPoint(b.X, b.Y));
        return;
    }
    TPenOnPixels onPixels(dc, p, aPen);
    p->drawLine(QPoint(a.X, a.Y), QPoint(b.X, b.Y));
}

// Checkerboard of white and black: exclusive-or with it inverts every other pixel.
const QBrush& FocusBrush() {
    static const QBrush brush = [] {
        QImage img(2, 2, QImage::Format_RGB32);
        img.setPixel(0, 0, 0xFFFFFFFF);
        img.setPixel(1, 1, 0xFFFFFFFF);
        img.setPixel(1, 0, 0xFF000000);
        img.setPixel(0, 1, 0xFF000000);
        return QBrush(img);
    }();
    return brush;
}

} // namespace

// ---- Set-up ---------------------------------------------------------------------------------
TCanvas::TCanvas() : fFont(new TFont), fPen(new TPen), fBrush(new TBrush) {}

TCanvas::~TCanvas() = default;

HDC TCanvas::RequireHandle() const {
    if (!fHandle) throw Exception("Canvas does not allow drawing");
    return fHandle;
}

HDC TCanvas::Handle() {
    if (!fHandle) return nullptr;
    // Select this canvas's objects into the context, as the framework does when its handle is
    // asked for: calls on the raw context then draw in the canvas's font and colours.
    fHandle->font = fFont->DataPtr(fHandle->dpiY);
    fHandle->textColor = fFont->Color();
    fHandle->bkColor = fBrush->Color();
    fHandle->bkMode = fBrush->Style() == bsClear ? TRANSPARENT : OPAQUE;
    fHandle->canvasBrush = ToQBrush(*fBrush);
    if (fHandle->brush) --fHandle->brush->selectedCount;
    fHandle->brush = nullptr;
    return fHandle;
}

void TCanvas::SetHandle(HDC Value) {
    fHandle = Value;
}

TRect TCanvas::ClipRect() const {
    TRect r;
    if (fHandle) GetClipBox(fHandle, &r);
    return r;
}

// ---- Figures --------------------------------------------------------------------------------
void TCanvas::FillRect(const TRect& Rect) {
    QPainter* p = ActivePainter(RequireHandle());
    if (!p || (fBrush->Style() == bsClear && !fBrush->Bitmap())) return;
    SetMode(p, QPainter::CompositionMode_SourceOver);
    FillLogical(p, Rect, ToQBrush(*fBrush, xo::PixelRatio(fHandle)));
    Drawn(fHandle);
}

void TCanvas::FrameRect(const TRect& Rect) {
    QPainter* p = ActivePainter(RequireHandle());
    if (!p || (fBrush->Style() == bsClear && !fBrush->Bitmap())) return;
    SetMode(p, QPainter::CompositionMode_SourceOver);
    FrameLogical(p, Rect, ToQBrush(*fBrush));
    Drawn(fHandle);
}

void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2) {
    QPainter* p = ActivePainter(RequireHandle());
    if (!p) return;
    TRect r = Normalized(X1, Y1, X2, Y2);
    SetMode(p, ModeFor(fHandle, fPen->Mode()));
    QBrush fill = ToQBrush(*fBrush);
    if (fPen->Style() == psClear) {
        // Without a pen the system fills one pixel less to the right and bottom.
        if (fill.style() != Qt::NoBrush)
            FillLogical(p, TRect(r.Left, r.Top, r.Right - 1, r.Bottom - 1), fill);
    } else if (SolidThin(*fPen)) {
        if (fill.style() != Qt::NoBrush)
            FillLogical(p, TRect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1), fill);
        FrameLogical(p, r, QBrush(ToQColor(fPen->Color())));
    } else {
        if (fill.style() != Qt::NoBrush)
            FillLogical(p, TRect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1), fill);
        if (r.Right - r.Left >= 1 && r.Bottom - r.Top >= 1) {
            p->setPen(MakePen(fHandle, *fPen));
            p->setBrush(Qt::NoBrush);
            TPenOnPixels onPixels(fHandle, p, *fPen);
            p->drawRect(QRect(r.Left, r.Top, r.Right - r.Left - 1, r.Bottom - r.Top - 1));
        }
    }
    Drawn(fHandle);
}

void TCanvas::Ellipse(int X1, int Y1, int X2, int Y2) {
    QPainter* p = ActivePainter(RequireHandle());
    if (!p) return;
    TRect r = Normalized(X1, Y1, X2, Y2);
    if (r.Right - r.Left < 1 || r.Bottom - r.Top < 1) return;
    SetMode(p, ModeFor(fHandle, fPen->Mode()));
    p->setPen(MakePen(fHandle, *fPen));
    p->setBrush(ToQBrush(*fBrush));
    if (Smooth(fHandle, p, *fPen)) {
        TSmoothFigure figure(p, *fPen);
        p->drawEllipse(QRect(r.Left, r.Top, r.Right - r.Left - 1, r.Bottom - r.Top - 1));
    } else {
        TPenOnPixels onPixels(fHandle, p, *fPen);
        p->drawEllipse(QRect(r.Left, r.Top, r.Right - r.Left - 1, r.Bottom - r.Top - 1));
    }
    p->setBrush(Qt::NoBrush);
    Drawn(fHandle);
}

void TCanvas::RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3) {
    QPainter* p = ActivePainter(RequireHandle());
    if (!p) return;
    TRect r = Normalized(X1, Y1, X2, Y2);
    if (r.Right - r.Left < 1 || r.Bottom - r.Top < 1) return;
    SetMode(p, ModeFor(fHandle, fPen->Mode()));
    p->setPen(MakePen(fHandle, *fPen));
    p->setBrush(ToQBrush(*fBrush));
    if (Smooth(fHandle, p, *fPen)) {
        TSmoothFigure figure(p, *fPen);
        p->drawRoundedRect(QRect(r.Left, r.Top, r.Right - r.Left - 1, r.Bottom - r.Top - 1),
                           std::abs(X3) / 2.0, std::abs(Y3) / 2.0);
    } else {
        TPenOnPixels onPixels(fHandle, p, *fPen);
        p->drawRoundedRect(QRect(r.Left, r.Top, r.Right - r.Left - 1, r.Bottom - r.Top - 1),
                           std::abs(X3) / 2.0, std::abs(Y3) / 2.0);
    }
    p->setBrush(Qt::NoBrush);
    Drawn(fHandle);
}

void TCanvas::MoveTo(int X, int Y) {
    fPenPos = TPoint(X, Y);
}

void TCanvas::LineTo(int X, int Y) {
    QPainter* p = ActivePainter(RequireHandle());
    TPoint from = fPenPos;
    fPenPos = TPoint(X, Y);
    if (!p) return;
    int64_t phase = 0;
    DrawLine(fHandle, p, *fPen, from, fPenPos, phase);
    Drawn(fHandle);
}

void TCanvas::Polyline(const TPoint* Points, int Count) {
    QPainter* p = ActivePainter(RequireHandle());
    if (!p || !Points || Count < 2 || fPen->Style() == psClear) return;
    if (fPen->Width() <= 1) {
        // Segment by segment (on vector devices, and smooth, only the sloped ones go to Qt).
        int64_t phase = 0;
        for (int i = 1; i < Count; ++i)
            DrawLine(fHandle, p, *fPen, Points[i - 1], Points[i], phase);
    } else {
        // One path, so that an inverting wide pen covers each joint once.
        QPolygon poly(Count);
        for (int i = 0; i < Count; ++i) {
            TPoint pt = Clamp(Points[i]);
            poly.setPoint(i, pt.X, pt.Y);
        }
        SetMode(p, ModeFor(fHandle, fPen->Mode()));
        p->setPen(MakePen(fHandle, *fPen));
        p->setBrush(Qt::NoBrush);
        if (Smooth(fHandle, p, *fPen)) {
            TSmoothFigure figure(p, *fPen);
            p->drawPolyline(poly);
        } else {
            TPenOnPixels onPixels(fHandle, p, *fPen);
            p->drawPolyline(poly);
        }
    }
    Drawn(fHandle);
}

void TCanvas::Polygon(const TPoint* Points, int Count) {
    QPainter* p = ActivePainter(RequireHandle());
    if (!p || !Points || Count < 2) return;
    QPolygon poly(Count);
    for (int i = 0; i < Count; ++i) {
        TPoint pt = Clamp(Points[i]);
        poly.setPoint(i, pt.X, pt.Y);
    }
    SetMode(p, ModeFor(fHandle, fPen->Mode()));
    const bool smooth = fPen->Mode() == pmCopy && Smooth(fHandle, p, *fPen);
    const bool thinOutline = fPen->Style() != psClear && fPen->Width() <= 1 && PaintsPixels(p) && !smooth;
    if (smooth) {
        p->setPen(MakePen(fHandle, *fPen));
        p->setBrush(ToQBrush(*fBrush));
        TSmoothFigure figure(p, *fPen);
        p->drawPolygon(poly, Qt::OddEvenFill);
        p->setBrush(Qt::NoBrush);
    } else if (thinOutline) {
        // The outline is the closed polyline of the same points, pixel for pixel as LineTo
        // draws it, so that an inverted polygon drawn twice disappears and joins what lines draw.
        QBrush fill = ToQBrush(*fBrush);
        if (fill.style() != Qt::NoBrush) {
            p->setPen(Qt::NoPen);
            p->setBrush(fill);
            p->drawPolygon(poly, Qt::OddEvenFill);
            p->setBrush(Qt::NoBrush);
        }
        int64_t phase = 0;
        for (int i = 0; i < Count; ++i)
            DrawLine(fHandle, p, *fPen, Points[i], Points[(i + 1) % Count], phase);
    } else {
        p->setPen(MakePen(fHandle, *fPen));
        p->setBrush(ToQBrush(*fBrush));
        TPenOnPixels onPixels(fHandle, p, *fPen);
        p->drawPolygon(poly, Qt::OddEvenFill);
        p->setBrush(Qt::NoBrush);
    }
    Drawn(fHandle);
}

void TCanvas::DrawFocusRect(const TRect& Rect) {
    QPainter* p = ActivePainter(RequireHandle());
    if (!p) return;
    TRect r = Normalized(Rect.Left, Rect.Top, Rect.Right, Rect.Bottom);
    if (fHandle->rasterOps) {
        SetMode(p, QPainter::RasterOp_SourceXorDestination);
        FrameLogical(p, r, FocusBrush());
        SetMode(p, QPainter::CompositionMode_SourceOver);
    } else {
        // Paper cannot invert: a plain dotted frame.
        SetMode(p, QPainter::CompositionMode_SourceOver);
        FrameLogical(p, r, QBrush(Qt::gray, Qt::Dense4Pattern));
    }
    Drawn(fHandle);
}

// ---- Text -----------------------------------------------------------------------------------
void TCanvas::TextOut(int X, int Y, const String& Text) {
    QPainter* p = ActivePainter(RequireHandle());
    const xo::TFontData& f = fFont->Data(fHandle->dpiY);
    QString s = xo::qt::ToQString(Text);
    int width = f.Width(s);
    if (p) {
        QBrush background = ToQBrush(*fBrush);
        DrawTextCell(fHandle, p, f, X, Y, s, ToQColor(fFont->Color()),
                     background.style() == Qt::NoBrush ? nullptr : &background);
        Drawn(fHandle);
    }
    fPenPos = TPoint(int(std::clamp<int64_t>(int64_t(X) + width, INT32_MIN, INT32_MAX)), Y);
}

void TCanvas::TextRect(const TRect& Rect, int X, int Y, const String& Text) {
    QPainter* p = ActivePainter(RequireHandle());
    if (!p) return;
    const xo::TFontData& f = fFont->Data(fHandle->dpiY);
    UsePainterFont(fHandle, p, f);
    QBrush background = ToQBrush(*fBrush);
    if (background.style() != Qt::NoBrush) {
        SetMode(p, QPainter::CompositionMode_SourceOver);
        FillLogical(p, Rect, background);
    }
    p->save();
    p->setClipRect(ToQRect(Rect), Qt::IntersectClip);
    DrawTextCell(fHandle, p, f, X, Y, xo::qt::ToQString(Text), ToQColor(fFont->Color()), nullptr);
    p->restore();
    Drawn(fHandle);
}

int TCanvas::TextRect(TRect& Rect, const String& Text, uint32_t TextFormat) {
    return DrawText(Handle() ? fHandle : RequireHandle(), Text, -1, Rect, TextFormat);
}

int TCanvas::TextWidth(const String& Text) {
    return TextExtent(Text).cx;
}

int TCanvas::TextHeight(const String& Text) {
    return TextExtent(Text).cy;
}

TSize TCanvas::TextExtent(const String& Text) {
    const xo::TFontData& f = fFont->Data(fHandle ? fHandle->dpiY : kScreenPixelsPerInch);
    return TSize(f.Width(xo::qt::ToQString(Text)), f.height);
}

// ---- Pictures and pixels --------------------------------------------------------------------
void TCanvas::Draw(int X, int Y, TBitmap* Graphic) {
    if (!Graphic || Graphic->Empty()) return;
    X = Clamp(X);
    Y = Clamp(Y);
    StretchDraw(TRect(X, Y, X + Graphic->Width(), Y + Graphic->Height()), Graphic);
}

void TCanvas::StretchDraw(const TRect& Rect, TBitmap* Graphic) {
    RequireHandle();
    StretchBitmap(fHandle, Rect, Graphic);
}

void TCanvas::CopyRect(const TRect& Dest, TCanvas* Canvas, const TRect& Source) {
    QPainter* p = ActivePainter(RequireHandle());
    if (!p || !Canvas || !Canvas->fHandle || !Canvas->fHandle->image) return;
    if (Dest.Right == Dest.Left || Dest.Bottom == Dest.Top || Source.Right == Source.Left ||
        Source.Bottom == Source.Top)
        return;
    HDC src = Canvas->fHandle;
    QRect from = ToQRect(Normalized(Source.Left, Source.Top, Source.Right, Source.Bottom))
                     .translated(src->viewportOrg.X, src->viewportOrg.Y);
    QRect to = ToQRect(Normalized(Dest.Left, Dest.Top, Dest.Right, Dest.Bottom));
    // The source in its picture's own pixels, whatever ratio each side has.
    QRect fromDevice = DeviceRect(*src->image, from);
    SetMode(p, QPainter::CompositionMode_SourceOver);
    const double ratio = SaneRatio(src->image->devicePixelRatio());
    const QTransform& world = p->worldTransform();
    if (src->image != fHandle->image && ratio != 1 && fHandle->image &&
        SaneRatio(fHandle->image->devicePixelRatio()) == ratio && from.size() == to.size() &&
        world.type() <= QTransform::TxTranslate) {
        // Pictures of one ratio, unscaled (a view's buffer to its window): device pixel for
        // device pixel. Drawn in device coordinates, Qt copies the lines instead of sampling
        // the picture through its scale.
        const QPoint at(int(std::lround((to.left() + world.dx()) * ratio)), int(std::lround((to.top() + world.dy()) * ratio)));
        const QImage& img = *src->image;
        const QImage plain(img.constBits(), img.width(), img.height(), img.bytesPerLine(), img.format());
        p->save();
        p->setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
        p->drawImage(at, plain, fromDevice);
        p->restore();
    } else if (src->image == fHandle->image) {
        p->drawImage(to, src->image->copy(fromDevice));
    } else {
        p->drawImage(QRectF(to), *src->image, QRectF(fromDevice));
    }
    Drawn(fHandle);
}

TColor TCanvas::Pixels(int X, int Y) const {
    if (!fHandle || !fHandle->image) return CLR_INVALID;
    int64_t x = int64_t(X) + fHandle->viewportOrg.X;
    int64_t y = int64_t(Y) + fHandle->viewportOrg.Y;
    const QImage& img = *fHandle->image;
    const QSize logical = LogicalSize(img);
    if (x < 0 || y < 0 || x >= logical.width() || y >= logical.height()) return CLR_INVALID;
    if (fHandle->clip && !fHandle->clip->contains(int(x), int(y))) return CLR_INVALID;
    const QPoint at = DevicePixel(img, int(x), int(y));
    if (!img.valid(at)) return CLR_INVALID;
    return FromQRgb(img.pixel(at));
}

void TCanvas::SetPixels(int X, int Y, TColor Value) {
    QPainter* p = ActivePainter(RequireHandle());
    if (!p) return;
    SetMode(p, QPainter::CompositionMode_SourceOver);
    p->fillRect(QRect(Clamp(X), Clamp(Y), 1, 1), ToQColor(Value));
    Drawn(fHandle);
}
