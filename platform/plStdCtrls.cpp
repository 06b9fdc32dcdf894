#include "platform/plStdCtrls.h"

#include "platform/plGraphics.h"

#include <QString>

#include <algorithm>

String AnsiUpperCase(const String& S) {
    return QString::fromUtf8(S.data(), qsizetype(S.size())).toUpper().toStdString();
}

TScrollBar::TScrollBar(TComponent* AOwner) : TCustomControl(AOwner) {
    SetControlStyle({csCaptureMouse, csOpaque, csDoubleClicks});
    fWidth = 121;
    fHeight = DefaultExtent();
    SetColor(clBtnFace);
}

TScrollBar::~TScrollBar() {
    if (fAlive) *fAlive = false;
}

void TScrollBar::SetKind(TScrollBarKind Value) {
    if (Value == fKind) return;
    fKind = Value;
    SetBounds(Left(), Top(), Height(), Width());
    Invalidate();
}

void TScrollBar::SetPageSize(int Value) {
    Value = std::max(Value, 0);
    if (int64_t(Value) > int64_t(fMax) - fMin + 1)
        throw Exception("Scroll bar property out of range");
    if (Value == fPageSize) return;
    fPageSize = Value;
    Invalidate();
}

void TScrollBar::SetParams(int APosition, int AMin, int AMax) {
    AMax = std::max(AMax, AMin);
    // A page that no longer fits the range shrinks with it instead of leaving the bar inconsistent.
    if (int64_t(fPageSize) > int64_t(AMax) - AMin + 1) fPageSize = int(std::min<int64_t>(int64_t(AMax) - AMin + 1, INT32_MAX));
    APosition = std::clamp(APosition, AMin, AMax);
    const bool changed = APosition != fPosition;
    if (AMin == fMin && AMax == fMax && !changed) return;
    fMin = AMin;
    fMax = AMax;
    fPosition = APosition;
    Invalidate();
    if (changed && fOnChange) fOnChange(this);
}

int TScrollBar::ArrowLength() const {
    return std::min(Thickness(), Length() / 2);
}

void TScrollBar::ThumbExtent(int& aStart, int& aLength) const {
    const int arrow = ArrowLength();
    const int track = std::max(Length() - 2 * arrow, 0);
    const int64_t range = int64_t(fMax) - fMin + 1;
    int len = fPageSize > 0 ? int(int64_t(track) * fPageSize / std::max<int64_t>(range, 1)) : Thickness();
    len = std::clamp(len, std::min(8, track), track);
    const int64_t steps = std::max<int64_t>(range - std::max(fPageSize, 1), 0);
    const int room = track - len;
    const int off = steps > 0 ? int(int64_t(room) * (int64_t(fPosition) - fMin) / steps) : 0;
    aStart = arrow + std::clamp(off, 0, room);
    aLength = len;
}

int TScrollBar::PositionOfThumbStart(int aStart) const {
    int start, len;
    ThumbExtent(start, len);
    const int arrow = ArrowLength();
    const int room = std::max(Length() - 2 * arrow - len, 0);
    const int64_t range = int64_t(fMax) - fMin + 1;
    const int64_t steps = std::max<int64_t>(range - std::max(fPageSize, 1), 0);
    if (room <= 0) return fMin;
    const int64_t off = std::clamp(aStart - arrow, 0, room);
    return int(fMin + (off * steps + room / 2) / room);
}

void TScrollBar::Paint() {
    TCanvas* c = Canvas();
    const int w = Width(), h = Height();
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(clBtnFace);
    c->FillRect(TRect(0, 0, w, h));
    const int arrow = ArrowLength();
    auto raised = [&](TRect r) {
        if (r.Width() <= 0 || r.Height() <= 0) return;
        c->Brush()->SetColor(clBtnFace);
        c->FillRect(r);
        Frame3D(c, r, clBtnHighlight, clBtnShadow, 1);
    };
    auto arrowGlyph = [&](TRect r, bool first) {
        const int cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
        std::vector<TPoint> p;
        if (fKind == sbHorizontal)
            p = first ? std::vector<TPoint>{{cx - 2, cy}, {cx + 1, cy - 3}, {cx + 1, cy + 3}}
                      : std::vector<TPoint>{{cx + 2, cy}, {cx - 1, cy - 3}, {cx - 1, cy + 3}};
        else
            p = first ? std::vector<TPoint>{{cx, cy - 2}, {cx - 3, cy + 1}, {cx + 3, cy + 1}}
                      : std::vector<TPoint>{{cx, cy + 2}, {cx - 3, cy - 1}, {cx + 3, cy - 1}};
        c->Brush()->SetColor(clBlack);
        c->Pen()->SetColor(clBlack);
        c->Polygon(p);
    };
    TRect a1 = fKind == sbHorizontal ? TRect(0, 0, arrow, h) : TRect(0, 0, w, arrow);
    TRect a2 = fKind == sbHorizontal ? TRect(w - arrow, 0, w, h) : TRect(0, h - arrow, w, h);
    raised(a1);
    raised(a2);
    arrowGlyph(a1, true);
    arrowGlyph(a2, false);
    int start, len;
    ThumbExtent(start, len);
    if (len > 0 && Enabled())
        raised(fKind == sbHorizontal ? TRect(start, 0, start + len, h) : TRect(0, start, w, start + len));
}

void TScrollBar::Scroll(TScrollCode ScrollCode, int& ScrollPos) {
    if (fOnScroll) fOnScroll(this, ScrollCode, ScrollPos);
}

void TScrollBar::DoScroll(TScrollCode ScrollCode, int ScrollPos) {
    const int most = std::max(fMin, int(std::max<int64_t>(int64_t(fMax) - std::max(fPageSize, 1) + 1, fMin)));
    ScrollPos = std::clamp(ScrollPos, fMin, most);
    // The handler may free the bar (with its owner): then nothing more is done.
    bool alive = true;
    bool* outer = fAlive;
    fAlive = &alive;
    Scroll(ScrollCode, ScrollPos);
    if (!alive) {
        if (outer) *outer = false;
        return;
    }
    fAlive = outer;
    SetPosition(ScrollPos);
}

void TScrollBar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    const int at = Along(X, Y);
    const int arrow = ArrowLength();
    int start, len;
    ThumbExtent(start, len);
    if (at < arrow)
        DoScroll(scLineUp, fPosition - fSmallChange);
    else if (at >= Length() - arrow)
        DoScroll(scLineDown, fPosition + fSmallChange);
    else if (at < start)
        DoScroll(scPageUp, fPosition - fLargeChange);
    else if (at >= start + len)
        DoScroll(scPageDown, fPosition + fLargeChange);
    else {
        fTracking = true;
        fTrackOffset = at - start;
    }
}

void TScrollBar::MouseMove(TShiftState Shift, int X, int Y) {
    TCustomControl::MouseMove(Shift, X, Y);
    if (!fTracking) return;
    const int pos = PositionOfThumbStart(Along(X, Y) - fTrackOffset);
    if (pos != fPosition) DoScroll(scTrack, pos);
}

void TScrollBar::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseUp(Button, Shift, X, Y);
    if (!fTracking) return;
    fTracking = false;
    DoScroll(scPosition, PositionOfThumbStart(Along(X, Y) - fTrackOffset));
}
