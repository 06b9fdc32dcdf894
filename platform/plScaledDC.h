// A device context that draws onto another one through a scaled transform: what is drawn at
// (u, v) on it lands at (x + u * xScale, y + v * yScale) of the target's coordinates. Text stays
// text and figures stay figures, so a PDF keeps them as vectors at any scale; a clip region or
// viewport origin selected into it is in its own (unscaled) coordinates.
//
//   TScaledDC scaled(printer.Handle(), 100, 50, 0.5, 0.5);
//   view->Print(scaled.Handle(), 0, 0, 1, 1, false);   // the view at half size on the page
//
// The target must stay alive and must not be drawn on directly while the scaled context exists.
#pragma once

#include "platform/plGraphics.h"

class TScaledDC {
public:
    // Raises Exception for a missing target or a scale that is not a positive number.
    TScaledDC(HDC aTarget, int x, int y, double xScale, double yScale);
    ~TScaledDC();
    TScaledDC(const TScaledDC&) = delete;
    TScaledDC& operator=(const TScaledDC&) = delete;

    // None when the target has nothing to draw on (drawing then does nothing).
    HDC Handle() const { return fDC; }

private:
    HDC fTarget = nullptr;
    HDC fDC = nullptr;
};
