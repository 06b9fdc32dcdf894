// Device contexts: creation over Qt painters and images, viewport origin, clip regions,
// selected objects, and the text, fill and copy calls of the operating system.
#include "platform/plGraphics.h"

#include "platform/internal/plPaintDraw.h"
#include "platform/internal/plPaintGlue.h"
#include "platform/internal/plQtGlue.h"

#include <QPaintEngine>

#include <algorithm>
#include <unordered_set>

using namespace xo::paint;

// Device contexts wrap either a Qt paint device (an image or other device, for which the context
// opens its own painter on first drawing) or a painter borrowed from a caller, which it saves on
// creation and restores on destruction. The origin, clip, font and brush are kept on the context
// and copied into the painter by ApplyState whenever ActivePainter finds stateApplied cleared, so
// every call that changes the origin or the clip clears that flag. Regions and brushes are
// registered as live objects, so a handle outside the registry is refused, and selection counts
// held by the context and by its saved states stop a selected brush from being deleted. Drawing
// calls pick a composition mode, fill through FillLogical or FrameLogical, and then call Drawn.
// The destructor ends only a painter the context opened itself.
HDC__::~HDC__() {
    if (ownPainter && ownPainter->isActive()) ownPainter->end();
}

namespace xo::paint {

// ---- Creation and painter management --------------------------------------------------------
HDC CreateImageDC(QImage* aImage, int aDotsPerInch) {
    auto* dc = new HDC__;
    dc->image = aImage;
    dc->device = aImage;
    const QSize logical = aImage ? LogicalSize(*aImage) : QSize();
    dc->width = logical.width();
    dc->height = logical.height();
    // A dots-per-inch of zero or less falls back to kScreenPixelsPerInch, on both axes.
    dc->dpiX = dc->dpiY = aDotsPerInch > 0 ? aDotsPerInch : kScreenPixelsPerInch;
    return dc;
}

HDC CreateDeviceDC(QPaintDevice* aDevice, int aWidth, int aHeight, int aDotsPerInch) {
    auto* dc = new HDC__;
    dc->device = aDevice;
    // Negative sizes are taken as 0, which GetClipBox then reports as an empty box.
    dc->width = std::max(aWidth, 0);
    dc->height = std::max(aHeight, 0);
    dc->dpiX = dc->dpiY = aDotsPerInch > 0 ? aDotsPerInch : kScreenPixelsPerInch;
    return dc;
}

HDC CreatePainterDC(QPainter* aPainter, int aWidth, int aHeight, int aDotsPerInch) {
    auto* dc = new HDC__;
    // A borrowed painter belongs to the caller: ActivePainter never opens one for this context,
    // and ReleasePainter and RetargetImage leave it alone.
    dc->borrowed = true;
    dc->painter = aPainter;
    dc->width = std::max(aWidth, 0);
    dc->height = std::max(aHeight, 0);
    dc->dpiX = dc->dpiY = aDotsPerInch > 0 ? aDotsPerInch : kScreenPixelsPerInch;
    if (aPainter) {
        // When the painter draws on a QImage the context records it, so that Pixels and CopyRect
        // can read it and StretchBitmap can tell when an image is drawn onto itself.
        if (aPainter->device() && aPainter->device()->devType() == QInternal::Image)
            dc->image = static_cast<QImage*>(aPainter->device());
        // This save pairs with the restore in DestroyDC. The transform as it stands here becomes
        // the base that ApplyState returns to each time, so viewport translations never pile up.
        aPainter->save();
        dc->baseTransform = aPainter->transform();
    }
    return dc;
}

void DestroyDC(HDC aDC) {
    if (!aDC) return;
    // Undoes every change the context made to the borrowed painter since CreatePainterDC saved it.
    if (aDC->borrowed && aDC->painter) aDC->painter->restore();
    // The current selection and each saved state hold one count on their brush; dropping them lets
    // those brushes be deleted afterwards.
    if (aDC->brush) --aDC->brush->selectedCount;
    for (const TSavedDCState& state : aDC->saved)
        if (state.brush) --state.brush->selectedCount;
    delete aDC;
}

void ReleasePainter(HDC aDC) {
    // Borrowed and kept painters stay. Clearing stateApplied and painterFont makes the next
    // ActivePainter apply the state and set the font again on a fresh painter.
    if (!aDC || aDC->borrowed || aDC->keepPainter) return;
    if (aDC->ownPainter) {
        if (aDC->ownPainter->isActive()) aDC->ownPainter->end();
        aDC->ownPainter.reset();
    }
    aDC->painter = nullptr;
    aDC->stateApplied = false;
    aDC->painterFont = nullptr;
}

// The painter is released first because it is bound to the old image.
void RetargetImage(HDC aDC, QImage* aImage) {
    if (!aDC || aDC->borrowed) return;
    ReleasePainter(aDC);
    aDC->image = aImage;
    aDC->device = aImage;
    const QSize logical = aImage ? LogicalSize(*aImage) : QSize();
    aDC->width = logical.width();
    aDC->height = logical.height();
}

void SetDrawHook(HDC aDC, std::function<void()> aHook) {
    if (aDC) aDC->onDraw = std::move(aHook);
}

// The transform is reset to the base before the clip is set, so the clip applies in device
// coordinates. The viewport translation is added only after that, so it never compounds.
static void ApplyState(HDC dc) {
    QPainter* p = dc->painter;
    // Figures on whole pixels; text as its font says (see the text antialiasing switch).
    p->setRenderHint(QPainter::Antialiasing, false);
    p->setRenderHint(QPainter::TextAntialiasing, true);
    p->setRenderHint(QPainter::SmoothPixmapTransform, false);
    p->setTransform(dc->baseTransform);
    if (dc->clip)
        p->setClipRect(*dc->clip);
    else
        p->setClipping(false);
    p->translate(dc->viewportOrg.X, dc->viewportOrg.Y);
    // Patterns are tiled from the device's origin, whatever the viewport origin.
    p->setBrushOrigin(-dc->viewportOrg.X, -dc->viewportOrg.Y);
    dc->stateApplied = true;
}

QPainter* ActivePainter(HDC aDC) {
    if (!aDC) return nullptr;
    // The painter is opened lazily on first use, which lets RetargetImage and ReleasePainter drop
    // it cheaply between paints.
    if (!aDC->painter) {
        if (aDC->borrowed || !aDC->device) return nullptr;
        // A null or zero-width image cannot be painted on: callers get null and return without
        // drawing.
        if (aDC->image && (aDC->image->isNull() || aDC->image->width() == 0)) return nullptr;
        auto p = std::make_unique<QPainter>();
        // If begin fails, nothing is stored, and the next call tries again.
        if (!p->begin(aDC->device)) return nullptr;
        aDC->ownPainter = std::move(p);
        aDC->painter = aDC->ownPainter.get();
        aDC->stateApplied = false;
        aDC->painterFont = nullptr;
        // Records whether raster-op modes are available; ModeFor, DrawFocusRect and PatBlt fall
        // back to plain drawing when they are not.
        aDC->rasterOps = aDC->painter->paintEngine() &&
                         aDC->painter->paintEngine()->hasFeature(QPaintEngine::RasterOpModes);
    }
    if (!aDC->stateApplied) ApplyState(aDC);
    return aDC->painter;
}

QImage* ImageOf(HDC aDC) {
    return aDC ? aDC->image : nullptr;
}

// ---- Primitives shared with the canvas ------------------------------------------------------
QPainter::CompositionMode ModeFor(HDC aDC, TPenMode aMode) {
    // Without raster ops every pen mode, including pmNot, pmXor and pmNotXor, draws as a plain
    // copy.
    if (!aDC->rasterOps) return QPainter::CompositionMode_SourceOver;
    switch (aMode) {
    case pmNot:
        return QPainter::RasterOp_NotDestination;
    case pmXor:
        return QPainter::RasterOp_SourceXorDestination;
    case pmNotXor:
        return QPainter::RasterOp_NotSourceXorDestination;
    case pmCopy:
        break;
    }
    return QPainter::CompositionMode_SourceOver;
}

void SetMode(QPainter* p, QPainter::CompositionMode aMode) {
    if (p->compositionMode() != aMode) p->setCompositionMode(aMode);
}

void FillLogical(QPainter* p, const TRect& aRect, const QBrush& aBrush) {
    // Right and bottom are exclusive: (2,3,5,7) fills a 3 by 4 block whose top-left pixel is
    // (2,3). An empty or inverted rectangle fills nothing.
    TRect r = Clamp(aRect);
    if (r.Right <= r.Left || r.Bottom <= r.Top) return;
    p->fillRect(QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top), aBrush);
}

void FrameLogical(QPainter* p, const TRect& aRect, const QBrush& aBrush) {
    TRect r = Clamp(aRect);
    if (r.Right <= r.Left || r.Bottom <= r.Top) return;
    // The four edges are separate, non-overlapping one-pixel fills, so each pixel is touched once,
    // which matters under exclusive-or. With w=3 and h=2 only the top and bottom rows are drawn.
    // With h=1 only the top row is drawn. With w=1 the right side is skipped.
    int w = r.Right - r.Left;
    int h = r.Bottom - r.Top;
    p->fillRect(QRect(r.Left, r.Top, w, 1), aBrush);
    if (h > 1) p->fillRect(QRect(r.Left, r.Bottom - 1, w, 1), aBrush);
    if (h > 2) {
        p->fillRect(QRect(r.Left, r.Top + 1, 1, h - 2), aBrush);
        if (w > 1) p->fillRect(QRect(r.Right - 1, r.Top + 1, 1, h - 2), aBrush);
    }
}

QBrush ToQBrush(const TBrush& aBrush, double aRatio) {
    // A bitmap pattern is used only while its bitmap is registered live and not empty; otherwise
    // the brush's style and colour decide.
    if (aBrush.Bitmap() && BitmapAlive(aBrush.Bitmap()) && !aBrush.Bitmap()->Empty()) {
        const QImage& pattern = BitmapImage(aBrush.Bitmap());
        // On a picture of a whole ratio the pattern is tiled from a copy at that ratio, each of
        // its pixels a block of device pixels: the same logical pattern, filled without sampling
        // through the scale (a brush of ratio-1 pixels on a ratio-2 picture costs several times
        // as much per pixel).
        const int whole = int(aRatio);
        // Example: at ratio 2 an 8x8 pattern becomes 16x16 tagged as ratio 2. At ratio 1.5, whole
        // is 1, so the plain copy below is used.
        if (whole > 1 && whole == aRatio && SaneRatio(pattern.devicePixelRatio()) == 1) {
            QImage scaled = pattern.scaled(pattern.size() * whole, Qt::IgnoreAspectRatio, Qt::FastTransformation);
            scaled.setDevicePixelRatio(whole);
            return QBrush(scaled);
        }
        // A copy, so that the pattern never shares pixels with a bitmap still being drawn on.
        return QBrush(pattern.copy());
    }
    if (aBrush.Style() == bsClear) return QBrush(Qt::NoBrush);
    return QBrush(ToQColor(aBrush.Color()));
}

void UsePainterFont(HDC aDC, QPainter* p, const TFontData& f) {
    // The cache is keyed by address. Holding a shared reference keeps that TFontData alive, so the
    // cached pointer can never match a different font that takes over the same address. f must be
    // owned by a shared_ptr for shared_from_this to work.
    if (aDC->painterFont == &f) return;
    p->setFont(f.font);
    aDC->painterFont = &f;
    aDC->painterFontHold = f.shared_from_this();
}

void DrawTextCell(HDC aDC, QPainter* p, const TFontData& f, int x, int y, const QString& s, const QColor& ink,
                  const QBrush* aBackground) {
    x = Clamp(x);
    y = Clamp(y);
    UsePainterFont(aDC, p, f);
    SetMode(p, QPainter::CompositionMode_SourceOver);
    if (f.orientation == 0) {
        if (s.isEmpty()) {
            if (aBackground) p->fillRect(QRect(x, y, 0, f.height), *aBackground);
            return;
        }
        TTextLayout& l = f.Layout(s);
        // The background cell spans the laid-out width and the font height, measured down from y,
        // the top of the cell.
        if (aBackground) p->fillRect(QRect(x, y, l.width, f.height), *aBackground);
        p->setPen(ink);
        // With underline or strike-out the text is drawn directly at its baseline, y + ascent.
        // Otherwise the layout's prepared static text is drawn with its top-left corner at (x, y).
        if (f.underline || f.strikeOut) {
            p->drawText(x, y + f.ascent, s);
            return;
        }
        f.Prepare(l, s);
        p->drawStaticText(x, y, l.prepared);
        return;
    }
    // Rotated text turns round its top-left corner, counter-clockwise.
    p->save();
    p->translate(x, y);
    // Orientation is in tenths of a degree. Qt turns positive angles clockwise when y points down,
    // hence the minus: 900 gives -90 degrees, and the text runs upward.
    p->rotate(-f.orientation / 10.0);
    if (aBackground) p->fillRect(QRect(0, 0, f.Width(s), f.height), *aBackground);
    p->setPen(ink);
    p->drawText(0, f.ascent, s);
    p->restore();
}

const TFontData& DCFont(HDC aDC) {
    // A context without a font gets the default font's data at its own dpiY, cached on the context
    // for later calls.
    if (aDC->font) return *aDC->font;
    static TFont* defaultFont = new TFont; // never freed: shared by every context without a font
    aDC->font = defaultFont->DataPtr(aDC->dpiY);
    return *aDC->font;
}

static std::unordered_set<const TBitmap*>& LiveBitmaps() {
    // The registry is a plain static set without locking, so its use is limited to the main
    // thread.
    AssertMainThread("the registry of live bitmaps");
    static std::unordered_set<const TBitmap*> live;
    return live;
}

bool BitmapAlive(const TBitmap* aBitmap) {
    return aBitmap && LiveBitmaps().count(aBitmap) != 0;
}

void RegisterBitmap(const TBitmap* aBitmap, bool aAlive) {
    if (aAlive)
        LiveBitmaps().insert(aBitmap);
    else
        LiveBitmaps().erase(aBitmap);
}

} // namespace xo::paint

// ---- Viewport origin ------------------------------------------------------------------------
bool GetViewportOrgEx(HDC DC, TPoint* Point) {
    if (!DC) return false;
    if (Point) *Point = DC->viewportOrg;
    return true;
}

bool SetViewportOrgEx(HDC DC, int X, int Y, TPoint* OldOrigin) {
    if (!DC) return false;
    if (OldOrigin) *OldOrigin = DC->viewportOrg;
    // Clearing stateApplied makes the next ActivePainter translate by the new origin.
    DC->viewportOrg = TPoint(Clamp(X), Clamp(Y));
    DC->stateApplied = false;
    return true;
}

bool OffsetViewportOrgEx(HDC DC, int DX, int DY, TPoint* OldOrigin) {
    if (!DC) return false;
    // The sum goes through SetViewportOrgEx, which clamps the result again and stores the old
    // origin.
    return SetViewportOrgEx(DC, DC->viewportOrg.X + Clamp(DX), DC->viewportOrg.Y + Clamp(DY), OldOrigin);
}

// ---- Regions --------------------------------------------------------------------------------
// Live regions and brushes, so that a handle freed twice or never created is refused instead of
// corrupting memory.
static std::unordered_set<const void*>& LiveObjects() {
    xo::AssertMainThread("the registry of live regions and brushes");
    static std::unordered_set<const void*> live;
    return live;
}
static bool Alive(const void* aObject) {
    return aObject && LiveObjects().count(aObject) != 0;
}

HRGN CreateRectRgn(int X1, int Y1, int X2, int Y2) {
    // Corners are swapped so the rectangle never has a negative size, with X2 and Y2 exclusive:
    // (10,5,2,8) gives QRect(2,5,8,3).
    X1 = Clamp(X1), Y1 = Clamp(Y1), X2 = Clamp(X2), Y2 = Clamp(Y2);
    auto* r = new HRGN__;
    LiveObjects().insert(r);
    if (X2 < X1) std::swap(X1, X2);
    if (Y2 < Y1) std::swap(Y1, Y2);
    r->rect = QRect(X1, Y1, X2 - X1, Y2 - Y1);
    return r;
}

HRGN CreateRectRgnIndirect(const TRect& Rect) {
    return CreateRectRgn(Rect.Left, Rect.Top, Rect.Right, Rect.Bottom);
}

bool DeleteObject(HRGN Object) {
    // Only registered regions are deleted, so deleting the same handle a second time just returns
    // false.
    if (!Alive(Object)) return false;
    LiveObjects().erase(Object);
    delete Object;
    return true;
}

int GetRgnBox(HRGN Region, TRect* Rect) {
    if (!Alive(Region)) return RGN_ERROR;
    // An empty region gives a zeroed TRect and NULLREGION.
    if (Rect) *Rect = Region->rect.isEmpty() ? TRect() : FromQRect(Region->rect);
    return Region->rect.isEmpty() ? NULLREGION : SIMPLEREGION;
}

int SelectClipRgn(HDC DC, HRGN Region) {
    if (!DC || (Region && !Alive(Region))) return RGN_ERROR;
    // The region's rectangle is copied, in device coordinates, with no viewport offset. An empty
    // region clips everything, while a null handle removes clipping altogether.
    if (Region)
        DC->clip = Region->rect.isEmpty() ? QRect() : Region->rect;
    else
        DC->clip.reset();
    DC->stateApplied = false;
    if (!DC->clip) return SIMPLEREGION; // the whole surface
    return DC->clip->isEmpty() ? NULLREGION : SIMPLEREGION;
}

int GetClipRgn(HDC DC, HRGN Region) {
    // Returns -1 on error and 0 when there is no clip, leaving the region as it was. It returns 1
    // after copying the clip into the region.
    if (!DC || !Alive(Region)) return -1;
    if (!DC->clip) return 0;
    Region->rect = *DC->clip;
    return 1;
}

int IntersectClipRect(HDC DC, int X1, int Y1, int X2, int Y2) {
    if (!DC) return RGN_ERROR;
    X1 = Clamp(X1), Y1 = Clamp(Y1), X2 = Clamp(X2), Y2 = Clamp(Y2);
    if (X2 < X1) std::swap(X1, X2);
    if (Y2 < Y1) std::swap(Y1, Y2);
    // Logical coordinates are moved by the viewport origin to match the clip's device coordinates:
    // with origin (10,20), the rectangle (0,0,5,5) becomes QRect(10,20,5,5).
    QRect r(X1 + DC->viewportOrg.X, Y1 + DC->viewportOrg.Y, X2 - X1, Y2 - Y1);
    DC->clip = DC->clip ? DC->clip->intersected(r) : r;
    DC->stateApplied = false;
    return DC->clip->isEmpty() ? NULLREGION : SIMPLEREGION;
}

int GetClipBox(HDC DC, TRect* Rect) {
    if (!DC) return RGN_ERROR;
    // The device rectangle, cut down by the clip, is translated back into logical coordinates.
    QRect r(0, 0, DC->width, DC->height);
    if (DC->clip) r = r.intersected(*DC->clip);
    r.translate(-DC->viewportOrg.X, -DC->viewportOrg.Y);
    if (Rect) *Rect = r.isEmpty() ? TRect() : FromQRect(r);
    return r.isEmpty() ? NULLREGION : SIMPLEREGION;
}

// ---- Brushes and text state -----------------------------------------------------------------
HBRUSH CreateSolidBrush(TColor Color) {
    auto* b = new HBRUSH__;
    LiveObjects().insert(b);
    b->color = Color;
    b->brush = QBrush(ToQColor(Color));
    return b;
}

HBRUSH CreatePatternBrush(TBitmap* Pattern) {
    // A null or empty pattern creates nothing and registers nothing. The image is copied, so later
    // drawing on the bitmap leaves the brush as it was.
    if (!Pattern || Pattern->Empty()) return nullptr;
    auto* b = new HBRUSH__;
    LiveObjects().insert(b);
    b->brush = QBrush(BitmapImage(Pattern).copy());
    return b;
}

bool DeleteObject(HBRUSH Object) {
    // Deleting a brush that is still selected would leave the context pointing at nothing.
    if (!Alive(Object) || Object->selectedCount > 0) return false;
    LiveObjects().erase(Object);
    delete Object;
    return true;
}

HBRUSH SelectObject(HDC DC, HBRUSH Brush) {
    // A null brush clears the selection, so fills fall back to the canvas brush. An unregistered
    // brush changes nothing and returns null.
    if (!DC || (Brush && !Alive(Brush))) return nullptr;
    HBRUSH old = DC->brush;
    if (old) --old->selectedCount;
    DC->brush = Brush;
    if (Brush) ++Brush->selectedCount;
    return old;
}

int SaveDC(HDC DC) {
    // Levels are numbered from 1 and capped so that the level fits in an int. The saved state
    // takes its own selection count on the brush.
    if (!DC || DC->saved.size() >= size_t(INT32_MAX)) return 0;
    DC->saved.push_back(TSavedDCState{DC->viewportOrg, DC->clip, DC->textColor, DC->bkColor, DC->bkMode, DC->font,
                                      DC->brush, DC->canvasBrush});
    if (DC->brush) ++DC->brush->selectedCount;
    return int(DC->saved.size());
}

bool RestoreDC(HDC DC, int SavedDC) {
    if (!DC || DC->saved.empty() || SavedDC == 0) return false;
    const int64_t depth = int64_t(DC->saved.size());
    // A negative level counts back from the top. With depth 3, -1 gives level 3 and -3 gives level
    // 1. Restoring level 2 applies state 2 and drops states 2 and 3.
    const int64_t level = SavedDC < 0 ? depth + SavedDC + 1 : SavedDC;
    if (level < 1 || level > depth) return false;
    // Each saved state holds a selection count on its brush: the restored one's passes to the
    // context's selection, which gives up its own; the dropped states release theirs.
    TSavedDCState state = DC->saved[size_t(level - 1)];
    for (size_t i = size_t(level); i < DC->saved.size(); ++i)
        if (DC->saved[i].brush) --DC->saved[i].brush->selectedCount;
    DC->saved.resize(size_t(level - 1));
    if (DC->brush) --DC->brush->selectedCount;
    DC->viewportOrg = state.viewportOrg;
    DC->clip = state.clip;
    DC->textColor = state.textColor;
    DC->bkColor = state.bkColor;
    DC->bkMode = state.bkMode;
    DC->font = state.font;
    DC->brush = state.brush;
    DC->canvasBrush = state.canvasBrush;
    // The restored origin and clip reach the painter on the next ActivePainter.
    DC->stateApplied = false;
    return true;
}

TColor SetTextColor(HDC DC, TColor Color) {
    if (!DC) return CLR_INVALID;
    TColor old = DC->textColor;
    DC->textColor = Color;
    return old;
}
TColor GetTextColor(HDC DC) {
    return DC ? DC->textColor : CLR_INVALID;
}

TColor SetBkColor(HDC DC, TColor Color) {
    if (!DC) return CLR_INVALID;
    TColor old = DC->bkColor;
    DC->bkColor = Color;
    return old;
}
TColor GetBkColor(HDC DC) {
    return DC ? DC->bkColor : CLR_INVALID;
}

int SetBkMode(HDC DC, int Mode) {
    // Any other mode is refused with 0, and the current mode is kept.
    if (!DC || (Mode != TRANSPARENT && Mode != OPAQUE)) return 0;
    int old = DC->bkMode;
    DC->bkMode = Mode;
    return old;
}
int GetBkMode(HDC DC) {
    return DC ? DC->bkMode : 0;
}

// ---- Fills ----------------------------------------------------------------------------------
static const QBrush& SelectedBrush(HDC dc) {
    // A brush selected through SelectObject takes precedence over the brush copied from the canvas
    // by its Handle call.
    return dc->brush ? dc->brush->brush : dc->canvasBrush;
}

bool PatBlt(HDC DC, int X, int Y, int Width, int Height, uint32_t Rop) {
    QPainter* p = ActivePainter(DC);
    if (!p) return false;
    // The far corner is computed in 64 bits, so X + Width cannot overflow, and then clamped to
    // plus or minus kMaxCoord. A negative size flips the corners: X=10 with Width=-4 covers 6 to
    // 10.
    auto clamp64 = [](int64_t v) { return int(std::clamp<int64_t>(v, -kMaxCoord, kMaxCoord)); };
    TRect r(clamp64(X), clamp64(Y), clamp64(int64_t(X) + Width), clamp64(int64_t(Y) + Height));
    if (r.Right < r.Left) std::swap(r.Left, r.Right);
    if (r.Bottom < r.Top) std::swap(r.Top, r.Bottom);
    switch (Rop) {
    case PATCOPY:
        SetMode(p, QPainter::CompositionMode_SourceOver);
        FillLogical(p, r, SelectedBrush(DC));
        break;
    case PATINVERT:
        // Without raster ops PATINVERT paints the brush plainly, while DSTINVERT below refuses.
        SetMode(p, DC->rasterOps ? QPainter::RasterOp_SourceXorDestination
                                 : QPainter::CompositionMode_SourceOver);
        FillLogical(p, r, SelectedBrush(DC));
        break;
    case DSTINVERT:
        if (!DC->rasterOps) return false;
        SetMode(p, QPainter::RasterOp_NotDestination);
        // NotDestination ignores the source colour; the black brush only marks out the area.
        FillLogical(p, r, QBrush(Qt::black));
        break;
    case BLACKNESS:
    case WHITENESS:
        SetMode(p, QPainter::CompositionMode_SourceOver);
        FillLogical(p, r, QBrush(Rop == BLACKNESS ? Qt::black : Qt::white));
        break;
    default:
        return false;
    }
    // Every operation ends in copy mode, so later drawing on the same painter starts from plain
    // copying.
    SetMode(p, QPainter::CompositionMode_SourceOver);
    Drawn(DC);
    return true;
}

int FillRect(HDC DC, const TRect& Rect, HBRUSH Brush) {
    QPainter* p = ActivePainter(DC);
    // An unregistered brush fails with 0 without drawing anything.
    if (!p || !Alive(Brush)) return 0;
    SetMode(p, QPainter::CompositionMode_SourceOver);
    FillLogical(p, Rect, Brush->brush);
    Drawn(DC);
    return 1;
}

int FrameRect(HDC DC, const TRect& Rect, HBRUSH Brush) {
    QPainter* p = ActivePainter(DC);
    if (!p || !Alive(Brush)) return 0;
    SetMode(p, QPainter::CompositionMode_SourceOver);
    FrameLogical(p, Rect, Brush->brush);
    Drawn(DC);
    return 1;
}

bool StretchBitmap(HDC DC, const TRect& Dest, TBitmap* Bitmap) {
    if (!Bitmap || Bitmap->Empty() || Dest.Right <= Dest.Left || Dest.Bottom <= Dest.Top) return false;
    QPainter* p = ActivePainter(DC);
    if (!p) return false;
    SetMode(p, QPainter::CompositionMode_SourceOver);
    const QImage& src = BitmapImage(Bitmap);
    QRect target = ToQRect(Dest);
    // An image drawn onto itself is drawn from a copy, so the source is not read while it is being
    // overwritten.
    if (DC->image && &src == DC->image)
        p->drawImage(target, src.copy());
    else
        p->drawImage(target, src);
    Drawn(DC);
    return true;
}

int GetDeviceCaps(HDC DC, int Index) {
    // A null context, and any index not listed, give 0.
    if (!DC) return 0;
    switch (Index) {
    case LOGPIXELSX:
        return DC->dpiX;
    case LOGPIXELSY:
        return DC->dpiY;
    case HORZRES:
        return DC->width;
    case VERTRES:
        return DC->height;
    default:
        return 0;
    }
}
