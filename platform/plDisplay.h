// How drawings meet the screen: the device pixel ratio pictures are drawn at, antialiased
// text, and the desktop's colours.
//
// Every coordinate of the library stays in logical pixels. A control's picture, and the
// offscreen bitmap a view paints into, has ratio x ratio device pixels for each logical one,
// so that text and slanted or curved edges come out at the screen's resolution while fills,
// frames and one-pixel lines cover whole logical pixels. Reading a pixel (TCanvas::Pixels, the
// test helpers) answers the device pixel at the centre of the logical one.
#pragma once

#include "platform/plGraphics.h"

class TWinControl;

namespace xo {

// ---- Text antialiasing ----------------------------------------------------------------------
// On by default: text is drawn with grey edges as the desktop draws it. Off, glyphs are drawn
// in the font colour only (tests that compare text pixels exactly switch it off). Applies to
// text drawn from then on.
void SetTextAntialiasing(bool aOn);
bool TextAntialiasing();

// ---- Smooth edges ---------------------------------------------------------------------------
// While one lives, the slanted and curved edges of the figures drawn on a canvas (polygons,
// polylines, sloped and wide lines, ellipses, round rectangles) are antialiased at the picture's
// resolution, as the desktop draws shapes: a milestone's diamond, an arrow head, a wave. The
// figures cover the same logical pixels as without it, apart from their grey edges; straight
// one-pixel lines, fills and frames are unchanged. Figures in an inverting pen mode stay exact
// (drawing twice restores), and so does everything while text antialiasing is off.
class TSmoothEdges {
public:
    explicit TSmoothEdges(TCanvas* aCanvas);
    ~TSmoothEdges();
    TSmoothEdges(const TSmoothEdges&) = delete;
    TSmoothEdges& operator=(const TSmoothEdges&) = delete;

private:
    HDC fDC = nullptr;
    bool fWas = false;
};

// ---- Device pixel ratio ---------------------------------------------------------------------
// The ratio a device context draws at: its picture's (1 for printers and plain bitmaps, 0 for
// a missing context).
double PixelRatio(HDC aDC);
// The ratio of a bitmap's picture; 1 unless set.
double PixelRatio(const TBitmap* aBitmap);
// Gives a bitmap a device pixel ratio (kept within 1..kMaxPixelRatio; not a number counts as
// 1). Width and Height stay in logical pixels, and so does every drawing and reading call;
// the picture itself has about Width x ratio by Height x ratio pixels (what SaveToFile
// writes). A change of ratio clears the picture to white.
void SetPixelRatio(TBitmap* aBitmap, double aRatio);
constexpr double kMaxPixelRatio = 8;
// Copies a bitmap's device pixels into aResult, one logical pixel each (aResult gets ratio 1
// and the picture's size in device pixels).
void CopyDevicePixels(const TBitmap* aSource, TBitmap* aResult);

// The ratio a windowed control's picture is drawn at: that of the screen its window is on, or
// the forced one. 1 without a window.
double ControlPixelRatio(TWinControl* aControl);
// Draws every control's picture at aRatio whatever its screen (0: each screen's own ratio), as
// if every window had moved to such a screen; shown windows repaint.
void SetForcedPixelRatio(double aRatio);
double ForcedPixelRatio();

// ---- The desktop's colours ------------------------------------------------------------------
// System colours (TColor with high byte 0xFF) are taken from the application's palette when
// they are drawn, and controls repaint when it changes. This gives the application a dark
// palette (true) or the desktop's own again (false), as an application's dark mode does.
void UseDarkPalette(bool aDark);

} // namespace xo
