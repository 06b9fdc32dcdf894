// The schema area's paint: background with striped columns, grid lines at the scale's marks,
// column borders, the today line, the times with their texts, selection and focus, and the
// application's draw hooks; and the row header's cells in the flipped view. The same code
// prints, with the area's print scales.
#include "schedule/xoSchema.h"

#include "foundation/xoGraphStuff.h"
#include "model/xoWatch.h"
#include "scaler/xoScaler.h"

#include <algorithm>
#include <cmath>

namespace {
void Line(TCanvas* c, int x1, int y1, int x2, int y2) {
    c->MoveTo(x1, y1);
    c->LineTo(x2, y2);
}

int Scaled(double v, double scale) { return int(Round(std::clamp(v * scale, -1e9, 1e9))); }

} // namespace

// ---- Stripe pattern and colours -------------------------------------------------------------
void TxoSchema_ComBasic::ReInitBitmap() {
    if (!itsPyjamasBitMap) return;
    FillStripePattern(itsPyjamasBitMap.get(), itsBackColor, itsPyjamasColor);
    InvalidateTA();
}

void TxoSchema_ComBasic::SetBackColor(TColor Value) {
    itsBackColor = Value;
    ReInitBitmap();
}

void TxoSchema_ComBasic::SetPyjamasColor(TColor Value) {
    itsPyjamasColor = Value;
    ReInitBitmap();
}

// ---- The paint ------------------------------------------------------------------------------
void TxoSchema_ComBasic::SchemaPaint(TObject*) {
    if (Destroying() || !itsTA) return;
    // The draw hooks and the handlers asked about each time may free the schedule: the paint
    // ends there.
    xo::TComponentHold hold(this);
    ++fPaintCount;
    if (itsPyjamasBitMap && StripePatternStale(itsPyjamasBitMap.get(), itsBackColor, itsPyjamasColor))
        FillStripePattern(itsPyjamasBitMap.get(), itsBackColor, itsPyjamasColor);
    TCanvas* c = itsTA->OffscreenCanvas();
    const int W = itsTA->Width(), H = itsTA->Height();
    fCanvasTextStyle = -1;
    DoBackground(c, 0, 0, W, H);
    DoTodayLine();
    if (OnDrawBackground && !Raise([&] { OnDrawBackground(this, TRect(0, 0, W, H), c); })) return;
    fCanvasTextStyle = -1;
    DoForeGround();
    if (Destroying()) return;
    fCanvasTextStyle = -1;
    if (OnDrawForeground) Raise([&] { OnDrawForeground(this, TRect(0, 0, W, H), c); });
}

void TxoSchema_ComBasic::DoBackground(TCanvas* aCanvas, int x, int y, int w, int h) {
    TCanvas* c = aCanvas;
    const bool printing = itsTA->IsPrinting();
    const double sx = itsTA->Scalex(), sy = itsTA->Scaley();
    c->Brush()->SetBitmap(nullptr);
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(itsBackColor);
    if (!printing) {
        c->FillRect(TRect(x, y, x + w, y + h));
        if (x != 0 || y != 0) c->FillRect(TRect(0, 0, w, h));
    }
    c->Pen()->SetColor(clBtnShadow);
    c->Pen()->SetWidth(1);
    c->Pen()->SetMode(pmCopy);

    // Column stripes: every second column shaded, continuing past the last column at the
    // default size up to the area's edge.
    const bool flip = itsFlipView;
    const double scale = flip ? sy : sx;
    const int extent = flip ? h : w;
    const int n = ColumnCount();
    const int defaultSize = flip ? itsDataListColumns->VisibleDefaultHeight() : itsDataListColumns->VisibleDefaultWidth();
    int col = std::clamp(itsDataListColumns->GetTopLeftCol(), 0, std::max(0, n));
    int64_t pos = 0;
    while (Scaled(double(pos), scale) < extent) {
        int size;
        if (col < n) {
            int nearSide, farSide;
            ColumnToPixels_fw(flip, col, nearSide, farSide);
            pos = nearSide;
            size = farSide - nearSide;
        } else {
            size = defaultSize;
            // Nothing more to stripe: a zero default would never reach the edge.
            if (size <= 0) break;
        }
        if (col % 2 == 1 && size > 0) {
            const int a = Scaled(double(pos), scale), b = Scaled(double(pos + size), scale);
            const TRect r = flip ? TRect(x, y + a, x + w, y + b) : TRect(x + a, y, x + b, y + h);
            if (printing) {
                c->Brush()->SetBitmap(nullptr);
                c->Brush()->SetColor(itsPyjamasColor);
            } else {
                c->Brush()->SetBitmap(itsPyjamasBitMap.get());
            }
            c->FillRect(r);
            c->Brush()->SetBitmap(nullptr);
        }
        pos += size;
        ++col;
    }
    c->Brush()->SetBitmap(nullptr);
    c->Brush()->SetStyle(bsSolid);
    c->Pen()->SetMode(pmCopy);

    // Lines at the scale's marks. The scaler answers screen pixels once its own print is done:
    // they are scaled here like everything else the area prints.
    const double tscale = flip ? sx : sy;
    auto markLine = [&](int p) {
        const int q = Scaled(double(p), tscale);
        if (flip) {
            if (x + q >= x && x + q < x + w) Line(c, x + q, y, x + q, y + h);
        } else if (y + q >= y && y + q < y + h) {
            Line(c, x, y + q, x + w, y + q);
        }
    };
    if (itsDrawShortLines) {
        c->Pen()->SetColor(0xC0C0C0);
        const std::vector<int>& shortPos = itsScaler->ShortLinePos();
        const int k = shortPos.size() >= 2 && std::abs(shortPos[1] - shortPos[0]) < 30 ? 2 : 1;
        for (size_t i = 0; i < shortPos.size(); i += size_t(k)) markLine(shortPos[i]);
    }
    c->Pen()->SetColor(0xFF000001);
    for (int p : itsScaler->LongLinePos()) markLine(p);

    // Column borders.
    for (int j = 0; j < n; ++j) {
        const int o = itsDataListColumns->GetFarSideOffset_FW(flip, j);
        if (flip) {
            const int q = Scaled(double(y) + o, sy);
            if (q >= h) break;
            Line(c, x, q, x + w, q);
        } else {
            const int q = Scaled(double(x) + o, sx);
            if (q >= w) break;
            Line(c, q, y, q, y + h);
        }
    }

    if (itsTA->Focused() && !printing) {
        c->Brush()->SetColor(0xFFFFFF);
        c->DrawFocusRect(TRect(2, 2, itsTA->Width() - 2, itsTA->Height() - 2));
    }
}

void TxoSchema_ComBasic::DoTodayLine() {
    if (!fTodayLineOnOff) return;
    TCanvas* c = itsTA->OffscreenCanvas();
    const int p = itsScaler->DateToPixel(Today() + 0.5);
    const int W = itsTA->Width(), H = itsTA->Height();
    c->Pen()->SetColor(fTodayLineColor);
    c->Pen()->SetMode(pmCopy);
    c->Pen()->SetWidth(1);
    if (!itsFlipView) {
        if (!(0 < p && p < itsScaler->Height())) return;
        const int q = Scaled(p, itsTA->Scaley());
        Line(c, 0, q, W, q);
    } else {
        if (!(0 < p && p < itsScaler->Width())) return;
        const int q = Scaled(p, itsTA->Scalex());
        Line(c, q, 0, q, H);
    }
}

void TxoSchema_ComBasic::DoForeGround() {
    if (Destroying()) return;
    xo::TComponentHold hold(this);
    TCanvas* c = itsTA->OffscreenCanvas();
    const bool flip = itsFlipView;
    const int n = ColumnCount();
    // The near side of every column, and whether it is shown at all: a column scrolled out or
    // beyond the area's far edge draws nothing, so its times need no work.
    const double scale = flip ? itsTA->Scaley() : itsTA->Scalex();
    const int extent = flip ? itsTA->Height() : itsTA->Width();
    std::vector<char> shown(size_t(n), 0);
    for (int j = 0; j < n; ++j) {
        int nearSide, farSide;
        ColumnToPixels_fw(flip, j, nearSide, farSide);
        shown[size_t(j)] = farSide - nearSide > 0 && Scaled(nearSide, scale) < extent;
    }
    const TDrawLayerArray order = itsDrawLayerArray;
    for (auto li = order.rbegin(); li != order.rend(); ++li) {
        const int layerIndex = *li;
        if (!itsxoLayers || layerIndex < 0 || layerIndex >= itsxoLayers->Count()) continue;
        TxoDataList* layer = itsxoLayers->GetDataList(layerIndex);
        if (!layer) continue;
        xo::TWatch<TxoDataList> alive(layer);
        for (int i = layer->LoadedCount() - 1; alive && i >= 0; --i) {
            if (i >= layer->LoadedCount()) continue; // a draw hook removed times
            auto* e = static_cast<TxoDataEntity_SchemaTime*>(layer->GetLoaded(i));
            const int col = e->Col();
            if (col < 0 || col >= n || col >= ColumnCount() || !shown[size_t(col)]) continue;
            TRect r;
            // The handlers asked (visibility, drawing rectangle) may remove this time or others,
            // or free the schedule.
            const bool drawn = ShownRect(e, r);
            if (Destroying()) return;
            if (drawn) DrawContent(e, r, c);
            if (Destroying()) return;
        }
    }
}

void TxoSchema_ComBasic::DrawContent(TxoDataEntity_SchemaTime* e, const TRect& r, TCanvas* aCanvas) {
    if (!e || !aCanvas || Destroying()) return;
    xo::TWatch<TxoDataEntity> alive(e);
    if (OnDrawTimeContent && e->Style() == tssUser) {
        if (!Raise([&] { OnDrawTimeContent(this, e, r, aCanvas); })) return;
        fCanvasTextStyle = -1; // the handler may have changed the font
    } else
        DefaultDrawContent(e, r, aCanvas);
    if (!alive) return;
    if (e->Selected()) GStuff::DoSelectContent(aCanvas, r);
    if (e == itsActiveDataEntity) {
        aCanvas->Brush()->SetColor(0x808080);
        aCanvas->DrawFocusRect(TRect(r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2));
        aCanvas->Brush()->SetColor(0xFFFFFF);
    }
}

void TxoSchema_ComBasic::DefaultDrawContent(TxoDataEntity_SchemaTime* e, const TRect& r, TCanvas* aCanvas) {
    TCanvas* c = aCanvas;
    c->Brush()->SetBitmap(nullptr);
    c->Brush()->SetStyle(bsSolid);
    // The one-pixel frame first as a fill of the whole rectangle, then the inside: two fills
    // where the frame alone took four (thousands of times a paint). A text that reaches into
    // the frame's top or left side gets the frame drawn again over it, as before.
    const bool inside = r.Right - r.Left > 2 && r.Bottom - r.Top > 2;
    c->Brush()->SetColor(e->FrameColor());
    c->FillRect(r);
    if (inside) {
        c->Brush()->SetColor(e->BackColor());
        c->FillRect(TRect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1));
    }
    bool overFrame = false;
    // Text offsets are screen pixels: printed, they grow with the print like the rest.
    const double sx = itsTA->Scalex(), sy = itsTA->Scaley();
    for (int i = 0; i < e->TextCount(); ++i) {
        const TxoSchemaText* t = e->Texts(i);
        if (t->Text().empty()) continue;
        EnterTextStyle(c, t->Style());
        const int tx = r.Left + Scaled(t->Pos().X, sx), ty = r.Top + Scaled(t->Pos().Y, sy);
        const TRect clip(tx, ty, r.Right - 1, r.Bottom - 1);
        if (clip.Top < clip.Bottom && clip.Left < clip.Right) {
            c->Brush()->SetStyle(bsClear);
            c->TextRect(clip, tx, ty, t->Text());
            c->Brush()->SetStyle(bsSolid);
            overFrame = overFrame || tx <= r.Left || ty <= r.Top;
        }
    }
    c->Brush()->SetColor(e->FrameColor());
    if (overFrame) c->FrameRect(r);
}

void TxoSchema_ComBasic::EnterTextStyle(TCanvas* aCanvas, int style) {
    if (style < 1 || style > 3) style = 0;
    const bool areaCanvas = itsTA && aCanvas == itsTA->OffscreenCanvas();
    if (areaCanvas && style == fCanvasTextStyle && !itsTA->IsPrinting()) return;
    TFont* f = style == 1 ? fTextFont1.get() : style == 2 ? fTextFont2.get() : style == 3 ? fTextFont3.get() : Font();
    aCanvas->Font()->Assign(f);
    fCanvasTextStyle = areaCanvas ? style : -1;
    if (itsTA && itsTA->IsPrinting() && aCanvas == itsTA->OffscreenCanvas()) itsTA->PrintResizeFont();
}

// ---- The row header of the flipped view -----------------------------------------------------
void TDataListColumns::DrawFlippedCell(TObject* Sender, int ACol, int ARow, const TRect& aRect, int) {
    auto* grid = dynamic_cast<TDrawGrid_Schema*>(Sender);
    if (!grid || ACol != 0 || ARow < 0 || ARow >= Count()) return;
    TxoDataEntity_SchemaColumn* col = GetCol(ARow);
    if (!col) return;
    TCanvas* c = grid->Canvas();
    c->Font()->Assign(grid->Font());
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(clBtnFace);
    // Each line below the one before; only the first fills the cell, so that a caption of
    // several lines shows all of them.
    const String& text = col->Text();
    int y = aRect.Top;
    size_t start = 0;
    bool first = true;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == String::npos) end = text.size();
        String line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        ExtTextOutW(c->Handle(), aRect.Left + 2, y + 2, first ? ETO_OPAQUE | ETO_CLIPPED : ETO_CLIPPED, &aRect, line);
        first = false;
        y += c->TextHeight(line.empty() ? String("X") : line) + 2;
        if (y >= aRect.Bottom) break;
        start = end + 1;
    }
}
