// Texts of a time item and their placement against the item's rectangle.
#include "gantt/xoStintItemTexts.h"

#include "platform/plGraphics.h"

#include <algorithm>

// The texts are held through unique_ptr, so they are released along with the collection.
TxoTimeItemTextCollection::~TxoTimeItemTextCollection() = default;

// Both axes are placed inside the item's rectangle.
TxoTimeItemText* TxoTimeItemTextCollection::AddText(const String& aText, int x, int y, int aStyle) {
    return AddTextEx(aText, x, y, aStyle, trpInside, trpInside);
}

// The collection owns the text. The returned pointer stays valid while the vector grows, until
// DropText or Clear removes the text.
TxoTimeItemText* TxoTimeItemTextCollection::AddTextEx(const String& aText, int x, int y, int aStyle,
                                                      TTextRectPlace aTextRectPlaceX,
                                                      TTextRectPlace aTextRectPlaceY) {
    auto t = std::make_unique<TxoTimeItemText>();
    t->FText = aText;
    t->FPos = TPoint(x, y);
    t->FStyle = aStyle;
    t->fTextRectPlaceX = aTextRectPlaceX;
    t->fTextRectPlaceY = aTextRectPlaceY;
    fTexts.push_back(std::move(t));
    return fTexts.back().get();
}

// An out-of-range index is ignored; texts after the dropped one move down one index.
void TxoTimeItemTextCollection::DropText(int index) {
    if (index < 0 || index >= Count()) return;
    fTexts.erase(fTexts.begin() + index);
}

void TxoTimeItemTextCollection::Clear() { fTexts.clear(); }

// Returns null for an index out of range.
TxoTimeItemText* TxoTimeItemTextCollection::GetTimeItemText(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return fTexts[size_t(index)].get();
}

namespace {
// Rectangle arithmetic in 64 bits: item rectangles may lie far outside the area.
int Clamp32(int64_t v) { return int(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2)); }
} // namespace

// Position is scaled per axis. OutsideNear mirrors the rectangle to the left or top and counts
// from its far end. For a rectangle of 100..160, text width 20 and X 5, this gives L=40, R=100,
// px=35, so the text spans 75..95 and ends 5 pixels before the item. OutsideFar mirrors it to the
// right: L=160 and the text starts at 165.
TRect TxoTimeItemTextCollection::PlaceText(const TxoTimeItemText* aText, const TRect& aRect, int aTextWidth,
                                           int aTextHeight, double xscale, double yscale, TPoint& aOrigin,
                                           bool& clipped) {
    // Only texts that are inside on both axes are clipped; any outside placement clears this.
    clipped = true;
    int64_t px = Round(aText->Pos().X * xscale);
    int64_t py = Round(aText->Pos().Y * yscale);
    int64_t L = aRect.Left, T = aRect.Top, R = aRect.Right, B = aRect.Bottom;
    switch (aText->TextRectPlaceX()) {
    case trpOutsideNear: {
        clipped = false;
        int64_t oldLeft = L;
        L = 2 * L - R;
        R = oldLeft;
        px = (R - L) - aTextWidth - px; // ends px pixels before the item
        break;
    }
    case trpOutsideFar: {
        clipped = false;
        int64_t oldRight = R;
        R = 2 * R - L;
        L = oldRight;
        break;
    }
    case trpInside:
        break;
    }
    switch (aText->TextRectPlaceY()) {
    case trpOutsideNear: {
        clipped = false;
        int64_t oldTop = T;
        T = 2 * T - B;
        B = oldTop;
        py = (B - T) - aTextHeight - py;
        break;
    }
    case trpOutsideFar: {
        clipped = false;
        int64_t oldBottom = B;
        B = 2 * B - T;
        T = oldBottom;
        break;
    }
    case trpInside:
        break;
    }
    // Both the origin and the returned rectangle are clamped to half the int range.
    aOrigin = TPoint(Clamp32(L + px), Clamp32(T + py));
    return TRect(Clamp32(L + px), Clamp32(T + py), Clamp32(R - 1), Clamp32(B - 1));
}

// Drawn without halos.
void TxoTimeItemTextCollection::DrawToCanvasInsideRect(const TRect& aRect, TCanvas* aCanvas, double xscale,
                                                       double yscale) {
    Draw(aRect, aCanvas, xscale, yscale, 0, 0, nullptr);
}

void TxoTimeItemTextCollection::DrawToCanvasInsideRectWithHalo(const TRect& aRect, TCanvas* aCanvas, double xscale,
                                                               double yscale, TColor aInsideHalo, TColor aOutsideHalo,
                                                               const std::function<bool(const TRect&)>& aCrossed) {
    // The halo colours are used only when aCrossed is given and returns true for a text's box.
    Draw(aRect, aCanvas, xscale, yscale, aInsideHalo, aOutsideHalo, aCrossed ? &aCrossed : nullptr);
}

void TxoTimeItemTextCollection::Draw(const TRect& aRect, TCanvas* aCanvas, double xscale, double yscale,
                                     TColor aInsideHalo, TColor aOutsideHalo,
                                     const std::function<bool(const TRect&)>* aCrossed) {
    if (!aCanvas) return;
    // A style callback may change the list (drop texts): walk by index and re-check.
    for (int i = 0; i < Count(); ++i) {
        TxoTimeItemText* t = fTexts[size_t(i)].get();
        // Empty texts are skipped before the style callback is called.
        if (t->Text().empty()) continue;
        if (fOnStyleSet) {
            fOnStyleSet(this, aCanvas, t->Style());
            if (i >= Count() || fTexts[size_t(i)].get() != t) break;
        }
        int w = 0, h = 0;
        // Only OutsideNear uses the text size in PlaceText; other placements pass 0.
        if (t->TextRectPlaceX() == trpOutsideNear) w = aCanvas->TextWidth(t->Text());
        if (t->TextRectPlaceY() == trpOutsideNear) h = aCanvas->TextHeight(t->Text());
        TPoint origin;
        bool clipped = true;
        TRect T = PlaceText(t, aRect, w, h, xscale, yscale, origin, clipped);
        // Skips a text whose clip is empty, for example when an inside text's position lies beyond
        // the rectangle.
        if (!(T.Top < T.Bottom && T.Left < T.Right)) continue;
        TBrushStyle oldStyle = aCanvas->Brush()->Style();
        aCanvas->Brush()->SetStyle(bsClear);
        if (aCrossed) {
            // The text's box, one pixel wider on each side, within the clip of an inside text.
            TRect box(origin.X - 1, origin.Y, origin.X + aCanvas->TextWidth(t->Text()) + 1,
                      origin.Y + aCanvas->TextHeight(t->Text()));
            // The halo of an inside text is trimmed to its clip rectangle.
            if (clipped) {
                box.Left = std::max(box.Left, T.Left);
                box.Top = std::max(box.Top, T.Top);
                box.Right = std::min(box.Right, T.Right);
                box.Bottom = std::min(box.Bottom, T.Bottom);
            }
            if (box.Left < box.Right && box.Top < box.Bottom && (*aCrossed)(box)) {
                TBrush* brush = aCanvas->Brush();
                const TColor oldColor = brush->Color();
                brush->SetStyle(bsSolid);
                brush->SetColor(clipped ? aInsideHalo : aOutsideHalo);
                aCanvas->FillRect(box);
                brush->SetColor(oldColor);
                brush->SetStyle(bsClear);
            }
        }
        // Inside texts are clipped to T; outside texts are drawn at the origin without a clip.
        if (clipped)
            aCanvas->TextRect(T, T.Left, T.Top, t->Text());
        else
            aCanvas->TextOut(origin.X, origin.Y, t->Text());
        // Restores the brush style that was saved before bsClear was set.
        aCanvas->Brush()->SetStyle(oldStyle);
    }
}
