// Texts drawn with a time item: labels at pixel offsets inside the item's rectangle, or beside
// it (left, right, above, below). The Gantt chart draws them after the item's shape and picks
// each text's font through the collection's style callback.
//
//   TxoTimeItemTextCollection* texts = item->TextCollection();
//   texts->AddText("Design", 3, 1, 1);                                   // inside, clipped
//   texts->AddTextEx("Anna", 4, 1, 1, trpOutsideFar, trpInside);         // right of the item
#pragma once

#include "platform/plTypes.h"

#include <functional>
#include <memory>
#include <vector>

class TCanvas;
class TxoTimeItemTextCollection;

// Horizontally near is the left side and far the right; vertically near is above, far below.
enum TTextRectPlace { trpInside, trpOutsideNear, trpOutsideFar };

// Sets aCanvas's font for the text style aStyle.
using TOnStyleSet = std::function<void(TxoTimeItemTextCollection* aTimeItemTextCollection, TCanvas* aCanvas, int aStyle)>;

class TxoTimeItemText : public TObject {
public:
    const String& Text() const { return FText; }
    void SetText(const String& Value) { FText = Value; }
    // Offset in screen pixels from the placement rectangle's top-left corner; for a near
    // placement, from the edge that faces the item.
    const TPoint& Pos() const { return FPos; }
    void SetPos(const TPoint& Value) { FPos = Value; }
    int Style() const { return FStyle; }
    void SetStyle(int Value) { FStyle = Value; }
    TTextRectPlace TextRectPlaceX() const { return fTextRectPlaceX; }
    void SetTextRectPlaceX(TTextRectPlace Value) { fTextRectPlaceX = Value; }
    TTextRectPlace TextRectPlaceY() const { return fTextRectPlaceY; }
    void SetTextRectPlaceY(TTextRectPlace Value) { fTextRectPlaceY = Value; }

private:
    friend class TxoTimeItemTextCollection;
    int FStyle = 0;
    String FText;
    TPoint FPos;
    TTextRectPlace fTextRectPlaceY = trpInside;
    TTextRectPlace fTextRectPlaceX = trpInside;
};

class TxoTimeItemTextCollection : public TObject {
public:
    TxoTimeItemTextCollection() = default;
    ~TxoTimeItemTextCollection() override;
    TxoTimeItemTextCollection(const TxoTimeItemTextCollection&) = delete;
    TxoTimeItemTextCollection& operator=(const TxoTimeItemTextCollection&) = delete;

    // A text placed inside the item (both placements trpInside); answers it.
    TxoTimeItemText* AddText(const String& aText, int x, int y, int aStyle);
    TxoTimeItemText* AddTextEx(const String& aText, int x, int y, int aStyle, TTextRectPlace aTextRectPlaceX,
                               TTextRectPlace aTextRectPlaceY);
    // Frees the text at index; nothing outside 0..Count-1.
    void DropText(int index);
    void Clear();
    int GetCount() const { return int(fTexts.size()); }
    int Count() const { return GetCount(); }
    // None outside 0..Count-1.
    TxoTimeItemText* GetTimeItemText(int index) const;

    // Draws every non-empty text against aRect (the item's text rectangle), with its offsets
    // scaled by xscale and yscale (the print scales; 1 on screen). Inside texts are clipped to
    // aRect less one pixel at the right and bottom; the canvas's clip region, brush style and
    // font colour are as before when this returns.
    void DrawToCanvasInsideRect(const TRect& aRect, TCanvas* aCanvas, double xscale, double yscale);
    // The same, except that a text whose box aCrossed answers true for (a line is drawn across
    // it, such as a link's connector) is set on a plate of aInsideHalo (texts inside the item)
    // or aOutsideHalo (texts beside it), one pixel wider than the text, so that it stays legible.
    void DrawToCanvasInsideRectWithHalo(const TRect& aRect, TCanvas* aCanvas, double xscale, double yscale,
                                        TColor aInsideHalo, TColor aOutsideHalo,
                                        const std::function<bool(const TRect&)>& aCrossed);
    // Where DrawToCanvasInsideRect puts a text of the given extent: its top-left corner and
    // the clipping rectangle (empty when an inside text is not drawn). clipped answers whether
    // the text is clipped (inside placement on both axes).
    static TRect PlaceText(const TxoTimeItemText* aText, const TRect& aRect, int aTextWidth, int aTextHeight,
                           double xscale, double yscale, TPoint& aOrigin, bool& clipped);

    const TOnStyleSet& OnStyleSet() const { return fOnStyleSet; }
    void SetOnStyleSet(TOnStyleSet Value) { fOnStyleSet = std::move(Value); }

private:
    void Draw(const TRect& aRect, TCanvas* aCanvas, double xscale, double yscale, TColor aInsideHalo,
              TColor aOutsideHalo, const std::function<bool(const TRect&)>* aCrossed);
    TOnStyleSet fOnStyleSet;
    std::vector<std::unique_ptr<TxoTimeItemText>> fTexts;
};
