// Painting of the date scaler: ticks, labels in the three fonts, boxes, the range indicator,
// the scroll buttons, the focus rectangle and the user draw hooks. The same routine paints the
// screen and, through Print, a printer.
#include "scaler/xoScaler.h"

#include "platform/plDateUtils.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr TColor kLight = 0xFFFFFF;
constexpr TColor kDark = 0x808080;

int Luma(TColor c) {
    c = ColorToRGB(c);
    return (GetRValue(c) * 30 + GetGValue(c) * 59 + GetBValue(c) * 11) / 100;
}

// The indicator's text: the buttons' shadow colour, quiet beside the labels, as long as it
// stands out from the scale's colour; a dark palette's shadow is darker than its dark face
// and nearly invisible on it, so there the text takes the palette's grey text instead.
TColor IndicatorTextColor(TColor aBack) {
    constexpr int kLegible = 60; // luma steps apart
    if (std::abs(Luma(clBtnShadow) - Luma(aBack)) >= kLegible) return clBtnShadow;
    return std::abs(Luma(clGrayText) - Luma(aBack)) >= kLegible ? clGrayText : clWindowText;
}

void Line(TCanvas* c, int x1, int y1, int x2, int y2) {
    c->MoveTo(x1, y1);
    c->LineTo(x2, y2);
}
} // namespace

void TxoDateScaler::DoThePaint(TCanvas* aCanvas, const TRect& aRect) {
    if (!aCanvas) return;
    aCanvas->Brush()->SetColor(Color());
    int w = aRect.Width();
    int h = aRect.Height();
    if (w < 1 || h < 0 || Width() < 1) return;
    int sx = w / Width();
    int sy = (h < 1 || Height() < 1) ? 0 : h / Height();
    aCanvas->Pen()->SetColor(clBlack);
    aCanvas->Pen()->SetWidth(1);
    aCanvas->Pen()->SetStyle(psSolid);
    aCanvas->Pen()->SetMode(pmCopy);
    UpdateMarks();
    CalcPixAndDrawScaleMarks(fShortScaleMarkDrawList, sx, sy, aCanvas, aRect);
    CalcPixAndDrawScaleMarks(fLongScaleMarkDrawList, sx, sy, aCanvas, aRect);
    DoBackground(aCanvas, aRect);
    if (fIndicatorOn) PrepareIndicatorText(aCanvas);
    if (fHorizontal) {
        // The rows and the indicator lie in bands of their own.
        DrawScaleMarksText(fShortScaleMarkDrawList, sx, sy, aCanvas, aRect, true);
        DrawScaleMarksText(fLongScaleMarkDrawList, sx, sy, aCanvas, aRect, false);
    } else {
        // Upright texts of a vertical scale reach across the other row and the indicator's
        // text: short labels give way to the long labels, both to the indicator.
        std::vector<TRect> avoid;
        if (fIndicatorOn && !fIndicatorTextRect.IsEmpty()) avoid.push_back(fIndicatorTextRect);
        std::vector<TRect> taken = avoid;
        DrawScaleMarksText(fLongScaleMarkDrawList, sx, sy, aCanvas, aRect, false, &avoid, &taken, true);
        DrawScaleMarksText(fShortScaleMarkDrawList, sx, sy, aCanvas, aRect, true, &taken);
        DrawScaleMarksText(fLongScaleMarkDrawList, sx, sy, aCanvas, aRect, false, &avoid);
    }
    if (fLookAndFeel == tlfBoxed) DrawBoxes(aCanvas, aRect);
    if (!IsPrinting()) DrawScrollButtons(aCanvas);
    if (fIndicatorOn) DrawScaleIndicator(aCanvas);
    PostChangeIfDue();
    DoForeground(aCanvas, aRect);
    if (Focused() && !IsPrinting()) {
        aCanvas->Brush()->SetColor(clRed);
        aCanvas->DrawFocusRect(TRect(0, 0, Width(), Height()));
    }
}

void TxoDateScaler::DoBackground(TCanvas* /*aCanvas*/, const TRect& aRect) {
    if (fOnUserDrawBackground) fOnUserDrawBackground(this, OffscreenCanvas(), aRect);
}

void TxoDateScaler::DoForeground(TCanvas* /*aCanvas*/, const TRect& aRect) {
    if (fOnUserDrawForeground) fOnUserDrawForeground(this, OffscreenCanvas(), aRect);
}

// ---- Ticks ------------------------------------------------------------------------------------

void TxoDateScaler::CalcPixAndDrawScaleMarks(const TScaleMarkList& list, int sx, int sy, TCanvas* aCanvas,
                                             const TRect& aRect) {
    for (const auto& m : list) {
        if (m->Hidden || fLookAndFeel == tlfBoxed) continue;
        int L = m->LongNotShort ? 15 : 5;
        if (fHorizontal) {
            int x = aRect.Left + int(Round(m->Pixel * sx));
            Line(aCanvas, x, aRect.Bottom, x, aRect.Top + (Height() - L) * sy);
        } else {
            int y = aRect.Top + int(Round(m->Pixel * sy));
            Line(aCanvas, aRect.Right, y, aRect.Right - sx * L, y);
        }
    }
}

// ---- Labels -----------------------------------------------------------------------------------

void TxoDateScaler::ApplyTextFont(TCanvas* aCanvas, TScalerFont f) {
    aCanvas->Font()->Assign(ScalerFontOf(f));
    PrintResizeFont();
    RotateFontIfNeeded(aCanvas->Font());
}

void TxoDateScaler::RotateFontIfNeeded(TFont* aFont) {
    if (fHorizontal || !fVerticalText || !aFont) return;
    // Same height and face, turned 90 degrees counter-clockwise, plain and of variable pitch.
    aFont->SetStyle(TFontStyles());
    aFont->SetPitch(fpVariable);
    aFont->SetOrientation(900);
}

bool TxoDateScaler::TermsForLeftPlacedText(const TScaleMark* mark) {
    return mark->LongNotShort && fLongDatesToLeftEnd && fHorizontal && fLongStep >= 1;
}

int TxoDateScaler::GetScaleMarkPix(const TScaleMarkList& list, int i, bool leftPlaced) {
    int n = int(list.size());
    int c = i + 1 < n ? int(Round(list[i + 1]->Pixel)) : GetScaleLen();
    int d = int(Round(list[i]->Pixel));
    TDateTime step = list[i]->LongNotShort ? fLongStep : fSmallStep;
    if (step < 1) return d; // labels of steps under a day sit on their mark
    if (leftPlaced) return d;
    return d + (c - d) / 2;
}

void TxoDateScaler::DrawScaleMarksText(const TScaleMarkList& list, int sx, int sy, TCanvas* aCanvas,
                                       const TRect& aRect, bool isShortRow, const std::vector<TRect>* avoid,
                                       std::vector<TRect>* placed, bool measureOnly) {
    aCanvas->Font()->SetColor(clBlack);
    int rowOffset;
    if (fHorizontal)
        rowOffset = aRect.Top + int(Round(Scaley() * (isShortRow ? 30 : 15)));
    else
        rowOffset = aRect.Left + int(Round(Scalex() * (isShortRow ? 40 : 20)));
    const int axisEnd = GetScaleLen();

    // Where the last drawn label began and ended, for the main labels and the second labels.
    struct TLast {
        int pos = -1000;
        int end = -1000;
    };
    TLast lastMain, lastSub;

    auto blocked = [&](const TRect& r) {
        if (!avoid) return false;
        TRect common;
        for (const TRect& a : *avoid)
            if (IntersectRect(common, a, r)) return true;
        return false;
    };
    // aPatch: the label lies across a tick, on a patch of the scale's colour that hides the
    // tick behind the text (a pixel wider than the text on each side).
    auto put = [&](const TRect& r, int x, int y, const String& text, bool aPatch = false) {
        if (placed) placed->push_back(r);
        if (measureOnly) return;
        if (aPatch) {
            aCanvas->Brush()->SetColor(Color());
            aCanvas->FillRect(TRect(r.Left - 1, r.Top, r.Right + 1, r.Bottom));
            aCanvas->Brush()->SetStyle(bsClear);
        }
        aCanvas->TextOut(x, y, text);
    };

    // Horizontal rows: the stretch of the axis free for labels at this row's height (the
    // scroll buttons take the ends of the rows they reach), and the long ticks that cross the
    // short row.
    int freeLeft = 0, freeRight = axisEnd;
    std::vector<int> longTicks;
    if (fHorizontal) {
        const int th = [&] {
            ApplyTextFont(aCanvas, sTextFont1);
            return aCanvas->TextHeight("0");
        }();
        TRect up, down;
        if (!IsPrinting() && ScrollButtonRects(up, down)) {
            TRect row(0, rowOffset, axisEnd, rowOffset + th), common;
            if (IntersectRect(common, row, up)) freeLeft = up.Right + 2;
            if (IntersectRect(common, row, down)) freeRight = down.Left - 2;
        }
        if (isShortRow && fLookAndFeel != tlfBoxed)
            for (const auto& m : fLongScaleMarkDrawList)
                if (!m->Hidden) longTicks.push_back(aRect.Left + int(Round(m->Pixel)));
    }
    // The first long tick strictly inside [x1, x2), or none.
    auto tickIn = [&](int x1, int x2) -> const int* {
        auto it = std::upper_bound(longTicks.begin(), longTicks.end(), x1);
        return it != longTicks.end() && *it < x2 ? &*it : nullptr;
    };
    // Vertical scales: every tick as (y, leftmost pixel), in order of y; a tick runs from there
    // to the scale's right edge.
    std::vector<std::pair<int, int>> rowTicks;
    if (!fHorizontal && fLookAndFeel != tlfBoxed) {
        for (const TScaleMarkList* l : {&fShortScaleMarkDrawList, &fLongScaleMarkDrawList})
            for (const auto& m : *l)
                if (!m->Hidden)
                    rowTicks.emplace_back(aRect.Top + int(Round(m->Pixel * sy)),
                                          aRect.Right - sx * (m->LongNotShort ? 15 : 5) + 1);
        std::sort(rowTicks.begin(), rowTicks.end());
    }
    // The first tick that crosses the rectangle, or nullptr.
    auto rowTickAcross = [&](const TRect& r) -> const std::pair<int, int>* {
        auto it = std::lower_bound(rowTicks.begin(), rowTicks.end(), std::make_pair(r.Top, INT32_MIN));
        for (; it != rowTicks.end() && it->first < r.Bottom; ++it)
            if (it->second < r.Right) return &*it;
        return nullptr;
    };

    // a..b: the visible part of the label's interval, cut when the axis end or a scroll button
    // takes part of it; onMark: the label belongs on its mark, not in an interval.
    auto draw = [&](const String& text, TScalerFont font, int p, int offset, bool leftPlaced, int clipEnd,
                    TLast& last, int a, int b, bool cut, bool onMark) {
        if (text.empty()) return;
        aCanvas->Brush()->SetStyle(bsClear);
        ApplyTextFont(aCanvas, font);
        if (fHorizontal) {
            int tw = aCanvas->TextWidth(text);
            int th = aCanvas->TextHeight(text);
            if (leftPlaced) {
                // Always drawn; cut at the next mark so that it never covers the next label.
                int x = std::max(p + 5, freeLeft);
                int end = std::min(clipEnd, freeRight);
                if (end <= x) return;
                TRect r(aRect.Left + x, offset, aRect.Left + end, offset + th);
                if (placed) placed->push_back(r);
                if (!measureOnly) aCanvas->TextRect(r, aRect.Left + x, offset, text);
                last.pos = x;
                last.end = x + tw;
                return;
            }
            int x = p - tw / 2;
            if (!onMark && cut) {
                // Centred on the part of its interval that shows, when it fits there.
                if (b - a < tw) return;
                x = a + (b - a - tw) / 2;
            }
            bool patch = false;
            if (const int* t = tickIn(aRect.Left + x - 2, aRect.Left + x + tw + 2)) {
                // A long tick would strike through it: a label on a mark gives way to the long
                // row's label; one in an interval moves to the larger side of the tick, or, when
                // neither side is wide enough but the interval is, stays centred on a patch
                // that hides the tick behind it (a week across a month's end keeps its label).
                if (onMark) return;
                int tick = *t - aRect.Left;
                int l1 = a, r1 = tick, l2 = tick + 1, r2 = b;
                if (r1 - l1 >= r2 - l2 && r1 - l1 >= tw + 4)
                    x = l1 + (r1 - l1 - tw) / 2;
                else if (r2 - l2 >= tw + 4)
                    x = l2 + (r2 - l2 - tw) / 2;
                else if (b - a >= tw + 4)
                    patch = true;
                else
                    return;
                if (!patch && tickIn(aRect.Left + x - 2, aRect.Left + x + tw + 2)) return;
            }
            // Dropped when it would begin within 6 pixels of the end of the previous label,
            // or reach past the axis.
            TRect r(aRect.Left + x, offset, aRect.Left + x + tw, offset + th);
            if (x >= freeLeft && x + tw <= freeRight && last.end + 6 <= x && !blocked(r)) {
                put(r, aRect.Left + x, offset, text, patch);
                last.pos = x;
                last.end = x + tw;
            }
        } else if (fVerticalText) {
            int tw = aCanvas->TextWidth(text);
            int th = aCanvas->TextHeight(text);
            int y = p + tw / 2; // the rotated text runs upward from y
            TRect r(offset, aRect.Top + y - tw, offset + th, aRect.Top + y);
            if (y - tw > 0 && y <= axisEnd && last.pos + tw + 10 < y && !blocked(r)) {
                put(r, offset, aRect.Top + y, text);
                last.pos = y;
            }
        } else {
            int tw = aCanvas->TextWidth(text);
            int th = aCanvas->TextHeight(text);
            int y = p - th / 2;
            TRect r(offset, aRect.Top + y, offset + tw, aRect.Top + y + th);
            // A tick reaching under the label would strike it through: the label moves to just
            // below that tick.
            if (const auto* t = rowTickAcross(r)) {
                y = t->first - aRect.Top + 2;
                r = TRect(offset, aRect.Top + y, offset + tw, aRect.Top + y + th);
                if (rowTickAcross(r)) return;
            }
            if (y - th > 0 && y + th <= axisEnd && last.pos + th + 10 < y && !blocked(r)) {
                put(r, offset, aRect.Top + y, text);
                last.pos = y;
            }
        }
    };

    int n = int(list.size());
    for (int i = 0; i < n; ++i) {
        const TScaleMark* m = list[i].get();
        if (m->Hidden) continue;
        bool leftPlaced = TermsForLeftPlacedText(m);
        int p = GetScaleMarkPix(list, i, leftPlaced);
        int d = int(Round(m->Pixel));
        if (d >= axisEnd) break; // the mark lies beyond the axis: neither it nor its time shows
        int c = i + 1 < n ? int(Round(list[i + 1]->Pixel)) : axisEnd;
        TDateTime step = m->LongNotShort ? fLongStep : fSmallStep;
        bool onMark = step < 1;
        int a = std::max(d, freeLeft), b = std::min(c, freeRight);
        bool cut = a != d || b != c;
        if (!onMark && b <= a) continue; // the interval does not show
        int clipEnd = c - 1;
        if (isShortRow)
            draw(m->SubShortStr, m->SubShortScalerFont, p, rowOffset + 10, false, clipEnd, lastSub, a, b, cut, onMark);
        draw(m->PresString, m->ScalerFont, p, rowOffset, leftPlaced, clipEnd, lastMain, a, b, cut, onMark);
    }
    aCanvas->Brush()->SetStyle(bsSolid);
}

// ---- Boxes ------------------------------------------------------------------------------------

int TxoDateScaler::GetBoxPix(const TScaleMarkList& list, int i) {
    int n = int(list.size());
    double d = list[i]->Pixel;
    double c = i + 1 < n ? list[i + 1]->Pixel : double(GetScaleLen());
    TDateTime step = list[i]->LongNotShort ? fLongStep : fSmallStep;
    if (step < 1) d = d + (c - d) / 2; // labels sit on the marks, so borders lie halfway
    return int(Round(d));
}

void TxoDateScaler::DrawBoxes(TCanvas* aCanvas, const TRect& aRect) {
    aCanvas->Pen()->SetColor(kDark);
    aCanvas->Pen()->SetWidth(1);
    int nl = int(fLongScaleMarkDrawList.size());
    int ns = int(fShortScaleMarkDrawList.size());
    if (fHorizontal) {
        int y1 = aRect.Top + int(Round(Scaley() * 15));
        int y2 = aRect.Top + int(Round(Scaley() * 30));
        Line(aCanvas, 0, y1, aRect.Right, y1);
        Line(aCanvas, 0, y2, aRect.Right, y2);
        for (int i = 0; i + 1 < nl; ++i) {
            if (fLongScaleMarkDrawList[i]->Hidden) continue;
            int x = GetBoxPix(fLongScaleMarkDrawList, i);
            Line(aCanvas, x, y1, x, y2);
        }
        for (int i = 0; i + 1 < ns; ++i) {
            if (fShortScaleMarkDrawList[i]->Hidden) continue;
            int x = GetBoxPix(fShortScaleMarkDrawList, i);
            Line(aCanvas, x, y2, x, aRect.Bottom);
        }
    } else {
        int x1 = aRect.Left + int(Round(Scalex() * 20));
        int x2 = aRect.Left + int(Round(Scalex() * 40));
        Line(aCanvas, x1, 0, x1, aRect.Bottom);
        Line(aCanvas, x2, 0, x2, aRect.Bottom);
        for (int i = 0; i + 1 < nl; ++i) {
            if (fLongScaleMarkDrawList[i]->Hidden) continue;
            int y = GetBoxPix(fLongScaleMarkDrawList, i);
            Line(aCanvas, x1, y, x2, y);
        }
        for (int i = 0; i + 1 < ns; ++i) {
            if (fShortScaleMarkDrawList[i]->Hidden) continue;
            int y = GetBoxPix(fShortScaleMarkDrawList, i);
            Line(aCanvas, x2, y, aRect.Right, y);
        }
    }
    aCanvas->Pen()->SetColor(clBlack);
}

// ---- Scroll buttons ---------------------------------------------------------------------------

bool TxoDateScaler::ScrollButtonRects(TRect& up, TRect& down) {
    if (fScrollButtons == tsbOff) {
        up = down = TRect(-1, -1, -1, -1);
        return false;
    }
    int b = fScrollButtons == tsbSmall ? 12 : 20;
    up = TRect(1, 1, b, b);
    down = fHorizontal ? TRect(Width() - b + 1, 1, Width(), b) : TRect(1, Height() - b, b, Height());
    return true;
}

void TxoDateScaler::DrawScrollButtons(TCanvas* aCanvas) {
    if (!ScrollButtonRects(fUpButtonRect, fDownButtonRect)) return;
    if (fHorizontal) {
        DrawTriangleButton(aCanvas, fUpButtonRect, tsdLeft, fScrollSUBTIME);
        DrawTriangleButton(aCanvas, fDownButtonRect, tsdRight, fScrollADDTIME);
    } else {
        DrawTriangleButton(aCanvas, fUpButtonRect, tsdUp, fScrollSUBTIME);
        DrawTriangleButton(aCanvas, fDownButtonRect, tsdDown, fScrollADDTIME);
    }
}

void TxoDateScaler::DrawTriangleButton(TCanvas* aCanvas, const TRect& r, TScrollDirection direction,
                                       bool held) {
    TColor light = held ? kDark : kLight;
    TColor dark = held ? kLight : kDark;
    TPen* pen = aCanvas->Pen();
    pen->SetWidth(1);
    int midY = r.Top + (r.Bottom - r.Top) / 2;
    int midX = r.Left + (r.Right - r.Left) / 2;
    switch (direction) {
    case tsdLeft:
        aCanvas->MoveTo(r.Right, r.Top);
        pen->SetColor(dark);
        aCanvas->LineTo(r.Right, r.Bottom);
        pen->SetColor(kDark); // the lower edge stays dark when held
        aCanvas->LineTo(r.Left, midY);
        pen->SetColor(light);
        aCanvas->LineTo(r.Right, r.Top);
        break;
    case tsdRight:
        aCanvas->MoveTo(r.Left, r.Top);
        pen->SetColor(light);
        aCanvas->LineTo(r.Left, r.Bottom);
        pen->SetColor(dark);
        aCanvas->LineTo(r.Right, midY);
        aCanvas->LineTo(r.Left, r.Top);
        break;
    case tsdUp:
        aCanvas->MoveTo(r.Left, r.Bottom);
        pen->SetColor(dark);
        aCanvas->LineTo(r.Right, r.Bottom);
        pen->SetColor(light);
        aCanvas->LineTo(midX, r.Top);
        aCanvas->LineTo(r.Left, r.Bottom);
        break;
    case tsdDown:
        aCanvas->MoveTo(r.Left, r.Top);
        pen->SetColor(light);
        aCanvas->LineTo(r.Right, r.Top);
        pen->SetColor(dark);
        aCanvas->LineTo(midX, r.Bottom);
        aCanvas->LineTo(r.Left, r.Top);
        break;
    }
    pen->SetColor(clBlack);
}

// ---- Range indicator --------------------------------------------------------------------------

void TxoDateScaler::DrawScaleIndicator(TCanvas* aCanvas) {
    aCanvas->Brush()->SetStyle(bsClear);
    switch (fIndicatorStyle) {
    case isNone:
        break;
    case isNormal:
        NormalIndicator(aCanvas);
        break;
    case isColorfull:
        if (!IsPrinting()) ColorFullIndicator(aCanvas);
        break;
    case isSober:
        SoberIndicator(aCanvas);
        break;
    }
    aCanvas->Brush()->SetStyle(bsSolid);
}

void TxoDateScaler::NormalIndicatorRange(TDateTime& lo, TDateTime& hi, String& text) {
    TDateTime amount = VisibleTimeAmount();
    TDateTime mid = fStart + amount / 2;
    // The whole years (or months) that hold the window: lo is the start of the first, hi the
    // end of the last. Each bound steps one boundary at a time; the lower one steps back by a day
    // into the previous period and snaps (on purpose: stepping back a whole period from a
    // boundary could skip a short month). The text names the periods from lo up to the one
    // that ends at hi, not the period after Stop that begins there.
    if (amount > kMonth) {
        lo = hi = Snap(mid, kScale1Year);
        while (fStart < lo)
            lo = Snap(lo - 1, kScale1Year);
        while (fStop > hi)
            hi = Snap(hi + 366, kScale1Year);
        String first = FormatDateTime("YYYY", lo);
        String last = FormatDateTime("YYYY", hi > lo ? Snap(hi - 1, kScale1Year) : lo);
        text = first == last ? first : first + "-" + last;
    } else {
        lo = hi = Snap(mid, kScale1Month);
        while (fStart < lo)
            lo = Snap(lo - 1, kScale1Month);
        while (fStop > hi)
            hi = Snap(hi + 32, kScale1Month);
        String first = FormatDateTime("mmm", lo);
        String last = FormatDateTime("mmm", hi > lo ? Snap(hi - 1, kScale1Month) : lo);
        text = FormatDateTime("YYYY", fStart) + " " + (first == last ? first : first + "-" + last);
    }
}

void TxoDateScaler::PrepareIndicatorText(TCanvas* aCanvas) {
    fIndicatorText.clear();
    fIndicatorTextRect = TRect();
    bool sober = fIndicatorStyle == isSober;
    if (fIndicatorStyle != isNormal && !sober) return;
    if (sober) {
        TDateTime span = fStop - fStart;
        TDateTime s = std::floor(fStart);
        TDateTime e = std::floor(fStop);
        if (span > 365)
            fIndicatorText = FormatDateTime("YYYY", s) + " - " + FormatDateTime("YYYY", e);
        else if (MonthOf(s) != MonthOf(e) || span > 30)
            fIndicatorText = FormatDateTime("mmmm YYYY", s) + " - " + FormatDateTime("mmmm YYYY", e);
        else if (span > 3)
            fIndicatorText = FormatDateTime("dddddd", s) + " - " + FormatDateTime("dddddd", e);
        else
            fIndicatorText = FormatDateTime("dddddd", s);
    } else {
        TDateTime lo, hi;
        NormalIndicatorRange(lo, hi, fIndicatorText);
    }
    fIndicatorFont = sTextFont1;
    if (fOnInfoStringEvent) fOnInfoStringEvent(fIndicatorText, fIndicatorFont);
    aCanvas->Font()->Assign(ScalerFontOf(fIndicatorFont));
    PrintResizeFont();
    if (sober) RotateFontIfNeeded(aCanvas->Font());
    int tw = aCanvas->TextWidth(fIndicatorText);
    int th = aCanvas->TextHeight(fIndicatorText);
    if (fHorizontal)
        fIndicatorTextRect = TRect(33, 2, 33 + tw, 2 + th);
    else if (sober && fVerticalText)
        fIndicatorTextRect = TRect(2, Height() - 33 - tw, 2 + th, Height() - 33);
    else
        fIndicatorTextRect = TRect(2, 33, 2 + tw, 33 + th);
}

void TxoDateScaler::NormalIndicator(TCanvas* aCanvas) {
    TDateTime lo, hi;
    String range;
    NormalIndicatorRange(lo, hi, range);
    double f1 = 0, f2 = 1;
    if (hi > lo) {
        f1 = (fStart - lo) / (hi - lo);
        f2 = (fStop - lo) / (hi - lo);
    }
    const String& text = fIndicatorText;
    aCanvas->Font()->Assign(ScalerFontOf(fIndicatorFont));
    aCanvas->Font()->SetColor(IndicatorTextColor(Color()));
    PrintResizeFont();
    int tw = aCanvas->TextWidth(text);
    TPen* pen = aCanvas->Pen();
    if (fLookAndFeel == tlfBoxed) {
        // The boxes' lines do not run through the text.
        aCanvas->Brush()->SetStyle(bsSolid);
        aCanvas->Brush()->SetColor(Color());
        aCanvas->FillRect(fIndicatorTextRect);
        aCanvas->Brush()->SetStyle(bsClear);
    }
    if (fHorizontal) {
        aCanvas->TextOut(33, 2, text);
        int x0 = tw + 43;
        int len = Width() - tw - 76;
        pen->SetColor(clBtnHighlight);
        Line(aCanvas, x0, 5, x0 + len, 5);
        pen->SetColor(clBtnShadow);
        Line(aCanvas, x0, 6, x0 + len, 6);
        pen->SetColor(clGreen);
        Line(aCanvas, x0 + int(Round(len * f1)), 5, x0 + int(Round(len * f2)) + 1, 5);
    } else {
        aCanvas->TextOut(2, 33, text);
        int y0 = 55;
        int len = Height() - 88;
        pen->SetColor(clBtnHighlight);
        Line(aCanvas, 5, y0, 5, y0 + len);
        pen->SetColor(clBtnShadow);
        Line(aCanvas, 6, y0, 6, y0 + len);
        pen->SetColor(clGreen);
        Line(aCanvas, 5, y0 + int(Round(len * f1)), 5, y0 + int(Round(len * f2)) + 1);
    }
    pen->SetColor(clBlack);
}

void TxoDateScaler::ColorFullIndicator(TCanvas* aCanvas) {
    TDateTime amount = VisibleTimeAmount();
    auto half = [&](double unit) { return int(std::min<int64_t>(100, Round(amount * 100 / unit))); };
    struct TBar {
        int a;
        TColor color;
    };
    const TBar bars[] = {
        {half(kDay), clGreen}, {half(kWeek), clYellow}, {half(kMonth), clRed}, {half(kYear), clBlue}};
    TBrush* brush = aCanvas->Brush();
    brush->SetStyle(bsSolid);
    int cx = Width() / 2;
    int cy = Height() / 2;
    for (const TBar& b : bars) {
        brush->SetColor(b.color);
        if (fHorizontal)
            aCanvas->FillRect(TRect(cx - b.a, 5, cx + b.a, 9));
        else
            aCanvas->FillRect(TRect(1, cy - b.a, 5, cy + b.a));
    }
    brush->SetColor(clBlack);
    if (fHorizontal)
        aCanvas->FrameRect(TRect(cx - 100, 5, cx + 100, 9));
    else
        aCanvas->FrameRect(TRect(1, cy - 100, 5, cy + 100));
    brush->SetColor(Color());
}

void TxoDateScaler::SoberIndicator(TCanvas* aCanvas) {
    aCanvas->Font()->Assign(ScalerFontOf(fIndicatorFont));
    PrintResizeFont();
    RotateFontIfNeeded(aCanvas->Font());
    if (fLookAndFeel == tlfBoxed) {
        aCanvas->Brush()->SetStyle(bsSolid);
        aCanvas->Brush()->SetColor(Color());
        aCanvas->FillRect(fIndicatorTextRect);
        aCanvas->Brush()->SetStyle(bsClear);
    }
    if (fHorizontal)
        aCanvas->TextOut(33, 2, fIndicatorText);
    else if (fVerticalText)
        aCanvas->TextOut(2, Height() - 33, fIndicatorText);
    else
        aCanvas->TextOut(2, 33, fIndicatorText);
}
