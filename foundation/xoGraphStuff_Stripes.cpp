// The background stripes' pattern, shared by the views that draw stripes behind their rows.
#include "foundation/xoGraphStuff.h"

namespace {
// Even, so that the wide pattern tiles exactly as the 2 x 2 dither would.
constexpr int kStripePatternWidth = 512;
} // namespace

void FillStripePattern(TBitmap* aBitmap, TColor aBack, TColor aStripe) {
    aBitmap->SetSize(kStripePatternWidth, 2);
    TCanvas* c = aBitmap->Canvas();
    c->Brush()->SetBitmap(nullptr);
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(aBack);
    c->FillRect(TRect(0, 0, kStripePatternWidth, 2));
    for (int x = 0; x < kStripePatternWidth; ++x)
        c->SetPixels(x, 1 - x % 2, aStripe);
}

bool StripePatternStale(TBitmap* aBitmap, TColor aBack, TColor aStripe) {
    TCanvas* c = aBitmap->Canvas();
    return c->Pixels(0, 0) != ColorToRGB(aBack) || c->Pixels(0, 1) != ColorToRGB(aStripe);
}
