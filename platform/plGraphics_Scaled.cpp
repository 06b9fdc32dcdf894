// A device context drawing onto another one through a scaled transform (platform/plScaledDC.h):
// a context on the target's own painter, its state saved for the scaled context's lifetime.
#include "platform/plScaledDC.h"

#include "platform/internal/plPaintGlue.h"
#include "platform/internal/plQtGlue.h"

#include <QPaintEngine>
#include <QPainter>

#include <cmath>

using namespace xo::paint;

TScaledDC::TScaledDC(HDC aTarget, int x, int y, double xScale, double yScale) : fTarget(aTarget) {
    if (!aTarget) throw Exception("A scaled device context needs a target");
    if (!(xScale > 0 && std::isfinite(xScale) && yScale > 0 && std::isfinite(yScale)))
        throw Exception("Invalid scale for a device context");
    QPainter* p = ActivePainter(aTarget);
    if (!p) return;
    p->save();
    // The target's viewport origin and clip are applied: the block starts at (x, y) from its
    // origin, and the scaled context sets its own clip.
    p->translate(Clamp(x), Clamp(y));
    p->scale(xScale, yScale);
    const int w = int(std::min(double(kMaxCoord), std::ceil(aTarget->width / xScale)));
    const int h = int(std::min(double(kMaxCoord), std::ceil(aTarget->height / yScale)));
    fDC = CreatePainterDC(p, w, h, aTarget->dpiX);
    fDC->dpiY = aTarget->dpiY;
    fDC->rasterOps = aTarget->rasterOps;
}

TScaledDC::~TScaledDC() {
    if (!fDC) return;
    QPainter* p = fDC->painter;
    DestroyDC(fDC);
    if (p) p->restore();
    // The painter's state is the target's again; applied anew before it draws next.
    fTarget->stateApplied = false;
}
