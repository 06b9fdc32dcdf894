// The Gantt area's paint: background and stripes, lines at the scale's marks, the today line,
// the rows' items with their texts, handles and focus, and the application's draw hooks. The
// same code prints, with the area's print scales.
#include "gantt/xoGant.h"

#include "foundation/xoGraphStuff.h"
#include "platform/plDisplay.h"

#include "scaler/xoScaler.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>

namespace {

void Line(TCanvas* c, int x1, int y1, int x2, int y2) {
    c->MoveTo(x1, y1);
    c->LineTo(x2, y2);
}
} // namespace

// ---- Marks ----------------------------------------------------------------------------------
// The scaler answers its line positions for its current window and size even before it has
// painted. They are screen pixels; while the area prints they are scaled with it.
static std::vector<int> Scaled(const std::vector<int>& pos, double scale) {
    if (scale == 1.0) return pos;
    std::vector<int> r;
    r.reserve(pos.size());
    for (int x : pos) r.push_back(int(Round(std::clamp(x * scale, -1e9, 1e9))));
    return r;
}

std::vector<int> TxoGant_ComBasic::ShortLinePositions() {
    if (!fDateScaler) return {};
    return Scaled(fDateScaler->ShortLinePos(), fGA ? fGA->Scalex() : 1.0);
}

std::vector<int> TxoGant_ComBasic::LongLinePositions() {
    if (!fDateScaler) return {};
    return Scaled(fDateScaler->LongLinePos(), fGA ? fGA->Scalex() : 1.0);
}

// ---- Stripe pattern and colours -------------------------------------------------------------
void TxoOffscreenPaint_GA::OffscreenPaint() {
    // The base's screen paint fills the bitmap with Color() right before this hook.
    fCleared = !IsPrinting();
    try {
        TxoOffscreenPaint::OffscreenPaint();
    } catch (...) {
        fCleared = false;
        throw;
    }
    fCleared = false;
}

void TxoGant_ComBasic::ReInitBitmap() {
    // The area's own colour is the background's, so that the clear before a paint is the
    // background fill.
    if (fGA) fGA->SetColor(fBackColor);
    if (!fGantBitMap) return;
    FillStripePattern(fGantBitMap.get(), fBackColor, fPyjamasColor);
    InvalidateGA();
}

void TxoGant_ComBasic::SetBackColor(TColor Value) {
    fBackColor = Value;
    ReInitBitmap();
}

void TxoGant_ComBasic::SetPyjamasColor(TColor Value) {
    fPyjamasColor = Value;
    ReInitBitmap();
}

// ---- The paint ------------------------------------------------------------------------------
void TxoGant_ComBasic::GantAreaPaint(TObject*) {
    if (Destroying() || !fGA) return;
    ++fPaintCount;
    // The paint replaces whatever feedback a drag drew on the screen.
    if (!fGA->IsPrinting()) fLocalEraseOutline = false;
    if (!fUseGridNotTree && fTree) fTree->EnsureDisplayUpToDate();
    // Grid mode: the grid lays out first (its lines are the rows), and the panels follow a
    // header that changed height.
    if (fUseGridNotTree && fGrid && !fGA->IsPrinting()) fGrid->RedrawIfNeeded();
    const int headerHeight = GridHeaderHeight();
    if (headerHeight != fCurrentGridHeaderHeight) {
        fCurrentGridHeaderHeight = headerHeight;
        if (!fGA->IsPrinting()) UpdateGridAlign();
    }
    // On a tab sheet the panels above the tree follow where the area lies now.
    if (!fGA->IsPrinting() && GetTabSheetsONOFF()) AlignPanelAboveTreeWithArea();
    UpdateRowRects();
    if (fGantBitMap && StripePatternStale(fGantBitMap.get(), fBackColor, fPyjamasColor))
        FillStripePattern(fGantBitMap.get(), fBackColor, fPyjamasColor);
    // The draw hooks below may free rows, items or the chart.
    xo::TGantAlive alive(this);
    DoBackground();
    if (!alive) return;
    // Shapes first, then the links, then the items' texts: a connector never strikes a text
    // through, while it still shows over the bars it passes.
    fDeferredTexts.clear();
    fDeferTexts = true;
    fLinksDrawn = false;
    fLinkLines.clear();
    struct TEndDeferral {
        TxoGant_ComBasic* g;
        const xo::TGantAlive& alive;
        ~TEndDeferral() {
            if (!alive.Chart()) return;
            g->fDeferTexts = false;
            g->fDeferredTexts.clear();
        }
    } endDeferral{this, alive};
    if (!fUseGridNotTree) DrawRowsTreeMode();
    else DrawRowsGridMode();
    if (!alive) return;
    RenderLinks();
    if (!alive) return;
    fDeferTexts = false;
    for (const TDeferredTexts& d : fDeferredTexts)
        if (auto* e = static_cast<TxoDataEntity_Stint*>(d.item.Get())) DrawItemDecorations(e, d.R, d.T);
    fDeferredTexts.clear();
    fLinksDrawn = false;
    fLinkLines.clear();
    TCanvas* c = fGA->OffscreenCanvas();
    if (fOnUserDrawForeground) fOnUserDrawForeground(this, TRect(0, 0, fGA->Width(), fGA->Height()), c);
    if (!alive) return;
    c->Pen()->SetColor(0);
    fStartScaleWhenDrawn = fDateScaler ? fDateScaler->Start() : 0;
}

void TxoGant_ComBasic::DrawRowsTreeMode() {
    // Rows in list order; only rows on screen can draw anything. A draw hook (OnUserDrawTime)
    // may remove rows that come later, or the chart: each row is watched until its turn.
    std::vector<xo::TWatch<TGantRow>> rows(fRowsOnScreen.size());
    for (size_t i = 0; i < rows.size(); ++i) rows[i].Watch(fRowsOnScreen[i]);
    xo::TGantAlive alive(this);
    // A print draws the rows of its page only: rows above the page's first one (the tree could
    // not scroll that far) or below its last would land on the scale or beyond the page.
    int printedTop = INT_MIN, printedBottom = INT_MAX;
    if (fGA->IsPrinting()) {
        printedTop = 0;
        const double ys = fUseGridNotTree ? 1.0 : fGA->PrintScaley();
        printedBottom = int(std::ceil(fGA->Height() / (ys > 0 ? ys : 1.0)));
    }
    for (const auto& watch : rows) {
        if (!alive) return;
        TGantRow* row = watch.Get();
        if (!row || !row->fOnScreen || !RowTypeCheckOK(row)) continue;
        if (row->fRect.Bottom <= printedTop || row->fRect.Top >= printedBottom) continue;
        row->DrawContent();
    }
}

void TxoGant_ComBasic::DoBackground() {
    TCanvas* c = fGA->OffscreenCanvas();
    const int w = fGA->Width(), h = fGA->Height();
    DefaultBackGround();
    DoTodayLine();
    if (fOnUserDrawBackground) {
        const xo::TComponentHold hold(this); // the hook may free the chart
        fOnUserDrawBackground(this, TRect(0, 0, w, h), c);
        if (hold.Freed()) return;
    }
    c->Pen()->SetWidth(1);
    c->Pen()->SetMode(pmCopy);
    if (fDrawShortLines) {
        c->Pen()->SetColor(0x808080);
        std::vector<int> pos = ShortLinePositions();
        int step = 1;
        if (pos.size() > 1 && std::abs(pos[1] - pos[0]) < 30 * fGA->Scalex()) step = 2;
        for (size_t i = 0; i < pos.size(); i += size_t(step))
            if (pos[i] >= 0 && pos[i] < w) Line(c, pos[i], 0, pos[i], h);
    }
    c->Pen()->SetColor(kGantLongLineColor);
    if (fDrawLongLines)
        for (int x : LongLinePositions())
            if (x >= 0 && x < w) Line(c, x, 0, x, h);
    if (fGA->Focused() && !fGA->IsPrinting()) {
        c->Brush()->SetColor(0xFFFFFF);
        c->DrawFocusRect(TRect(2, 2, w - 2, h - 2));
    }
}

void TxoGant_ComBasic::DefaultBackGround() {
    TCanvas* c = fGA->OffscreenCanvas();
    const int w = fGA->Width(), H = fGA->Height();
    // A screen paint's bitmap was just cleared in the area's colour: the first background of
    // that paint need not fill it again (a full fill costs about a millisecond per frame).
    const bool cleared = fGA->fCleared && fGA->Color() == fBackColor;
    fGA->fCleared = false;
    if (!fGA->IsPrinting() && !cleared) {
        c->Brush()->SetBitmap(nullptr);
        c->Brush()->SetStyle(bsSolid);
        c->Brush()->SetColor(fBackColor);
        c->FillRect(TRect(0, 0, w, H));
    }
    if (fVerticalPyjamas) DoVerticalPyjamas();
    const int h = std::max<int>(int(Round(fBackGroundHeight * fGA->Scaley())), 1);
    int i = 0, last = 0;
    TRect r(0, 0, w, h);
    if (fUseGridNotTree) StripeGridLines(i, last);
    // Grid mode stripes the grid's lines first; without a grid control there are none.
    while (r.Top >= 0 && r.Top < H) {
        if (i > 0) r = TRect(0, last, w, last + h);
        if (r.Top >= H) break;
        DrawRowBackgound(r, i);
        last = r.Bottom;
        ++i;
    }
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetBitmap(nullptr);
}

void TxoGant_ComBasic::DrawRowBackgound(const TRect& rect, int index) {
    if (fVerticalPyjamas || index % 2 != 0) return;
    TCanvas* c = fGA->OffscreenCanvas();
    if (fGA->IsPrinting()) {
        c->Brush()->SetBitmap(nullptr);
        c->Brush()->SetStyle(bsSolid);
        c->Brush()->SetColor(fPyjamasColor);
    } else {
        c->Brush()->SetBitmap(fGantBitMap.get());
    }
    c->FillRect(rect);
    c->Brush()->SetBitmap(nullptr);
}

void TxoGant_ComBasic::DoVerticalPyjamas() {
    TCanvas* c = fGA->OffscreenCanvas();
    const int w = fGA->Width(), H = fGA->Height();
    const int s = fDateScaler ? fDateScaler->GetOddOrEventStartForVerticalBack() : 0;
    std::vector<int> marks = LongLinePositions();
    int extra = 0, x0 = 0;
    size_t m = 0;
    int col = 0;
    while (x0 < w) {
        int x1 = m < marks.size() ? marks[m] : w;
        if (x1 < x0) {
            ++m;
            extra = 1;
            continue;
        }
        TRect r(x0, 0, x1, H);
        if ((col + s + extra) % 2 == 0 && !fGA->IsPrinting()) {
            c->Brush()->SetBitmap(fGantBitMap.get());
        } else if ((col + s + extra) % 2 == 0) {
            // Printing: the dither becomes its solid stripe colour.
            c->Brush()->SetBitmap(nullptr);
            c->Brush()->SetStyle(bsSolid);
            c->Brush()->SetColor(fBackColor);
        } else {
            c->Brush()->SetBitmap(nullptr);
            c->Brush()->SetStyle(bsSolid);
            c->Brush()->SetColor(fPyjamasColor);
        }
        c->FillRect(r);
        x0 = x1;
        ++col;
        ++m;
    }
    c->Brush()->SetBitmap(nullptr);
}

void TxoGant_ComBasic::DoTodayLine() {
    if (!fTodayLineOnOff || !fDateScaler) return;
    const int x = fDateScaler->DateToPixel(Today() + 0.5);
    if (!(0 < x && x < fDateScaler->Width())) return;
    TCanvas* c = fGA->OffscreenCanvas();
    const int px = int(Round(x * fGA->Scalex()));
    c->Pen()->SetColor(fTodayLineColor);
    c->Pen()->SetMode(pmCopy);
    Line(c, px, 0, px, int(Round(fGA->Height() * fGA->Scaley())));
}

// ---- One item -------------------------------------------------------------------------------
void TxoGant_ComBasic::DrawContent(TxoDataEntity_Stint* theDataEntity, const TRect& theRect) {
    if (!theDataEntity || !fGA) return;
    TCanvas* c = fGA->OffscreenCanvas();
    const int w = fGA->Width();
    TRect R = theRect;
    TRect T = theRect;
    R.Left = std::max(R.Left, -10);
    R.Right = std::min(R.Right, w + 10);
    if (R.Left < -1) T.Left = 0;
    if (R.Right > w + 1) T.Right = w;
    const double ys = fGA->Scaley();
    xo::TWatch<TxoDataEntity> alive(theDataEntity);
    // The shapes' slants and curves (a diamond, a summary's ends, a wave) at the screen's
    // resolution; what the application draws itself is left as it draws it.
    std::optional<xo::TSmoothEdges> smooth;
    if (theDataEntity->Style() != stsUser) smooth.emplace(c);
    switch (theDataEntity->Style()) {
    case stsSquare:
        TxoTimeDraw::DrawTime(c, theDataEntity->Color(), R);
        break;
    case stsSpan:
        TxoTimeDraw::CoolOutline(c, theDataEntity->Color(), R, ys);
        break;
    case stsUser:
        UserDrawTime(theDataEntity, R);
        if (!alive) return;
        break;
    case stsLine:
        TxoTimeDraw::LineOutline(c, theDataEntity->Color(), R, false, ys);
        break;
    case stsLineWEnd:
        TxoTimeDraw::LineOutline(c, theDataEntity->Color(), R, true, ys);
        break;
    case stsWave:
        TxoTimeDraw::WaveOutline(c, theDataEntity->Color(), R);
        break;
    case stsRomb:
        TxoTimeDraw::RombOutline(c, theDataEntity->Color(), R);
        break;
    case stsImage:
        TxoTimeDraw::DrawImage(c, fTree ? fTree->Images() : nullptr, theDataEntity->ImageIndex(), R,
                               fGA->IsPrinting());
        break;
    case stsPipe:
        TxoTimeDraw::DrawPipe(c, theDataEntity->Color(), R);
        break;
    }
    smooth.reset();
    if (fDeferTexts) {
        fDeferredTexts.push_back({xo::TWatch<TxoDataEntity>(theDataEntity), R, T});
        return;
    }
    DrawItemDecorations(theDataEntity, R, T);
}

bool TxoGant_ComBasic::CrossedByLink(const TRect& r) const {
    for (const TRect& l : fLinkLines)
        if (l.Left < r.Right && r.Left < l.Right && l.Top < r.Bottom && r.Top < l.Bottom) return true;
    return false;
}

void TxoGant_ComBasic::DrawItemDecorations(TxoDataEntity_Stint* theDataEntity, const TRect& R, const TRect& T) {
    if (!theDataEntity || !fGA) return;
    TCanvas* c = fGA->OffscreenCanvas();
    c->Brush()->SetColor(theDataEntity->Color());
    if (TxoTimeItemTextCollection* texts = theDataEntity->TextCollection()) {
        if (fLinksDrawn && !fDeferTexts && !fLinkLines.empty()) {
            // Inside a filled bar the plate is the bar's colour, elsewhere the area's.
            const TStintStyle st = theDataEntity->Style();
            const TColor inside = st == stsSquare || st == stsPipe ? theDataEntity->Color() : fBackColor;
            texts->DrawToCanvasInsideRectWithHalo(T, c, fGA->Scalex(), fGA->Scaley(), inside, fBackColor,
                                                  [this](const TRect& r) { return CrossedByLink(r); });
        } else {
            texts->DrawToCanvasInsideRect(T, c, fGA->Scalex(), fGA->Scaley());
        }
    }
    if (fGA->IsPrinting()) return;
    TGantRow* row = theDataEntity->Row();
    if (!row) return;
    if (theDataEntity->Selected() && row->Time_ItemsHasSelectHandles())
        TxoTimeDraw::DoSelectContent(c, R, row->TimeItems_SelectionColor());
    if (theDataEntity == fActiveDataEntity && row->Time_ItemsHasFocusRect()) {
        c->Pen()->SetColor(0);
        c->Brush()->SetColor(0x808080);
        c->DrawFocusRect(TRect(R.Left + 2, R.Top + 2, R.Right - 2, R.Bottom - 2));
        c->Brush()->SetColor(0xFFFFFF);
    }
}

void TxoGant_ComBasic::UserDrawTime(TxoDataEntity_Stint* theDataEntity, const TRect& theRect) {
    if (fOnUserDrawTime) fOnUserDrawTime(this, theDataEntity, fGA->OffscreenCanvas(), theRect);
}
