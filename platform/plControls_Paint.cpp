// Painting of controls: the picture each window shows, the paint and erase messages, device
// contexts on the shown picture and over the children, custom and windowless controls.
#include "platform/internal/plControlGlue.h"
#include "platform/internal/plPaintGlue.h"
#include "platform/plControls.h"
#include "platform/plDisplay.h"

#include <QApplication>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPalette>
#include <QPainter>
#include <QWindow>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <unordered_map>

using namespace xo;
using namespace xo::qt;

namespace {

// Device contexts on windows' shown pictures, with their window (nullptr once it is gone).
std::unordered_map<HDC, TWinControl*>& WindowDCs() {
    static std::unordered_map<HDC, TWinControl*> m;
    return m;
}

QImage& NoPicture() {
    static QImage none;
    return none;
}

// Counts changes of any window's picture, so that a composition of pictures knows when it is
// out of date without comparing pixels.
uint64_t gPictureChanges = 0;

// The picture has the widget's logical size at the control's device pixel ratio; a change of
// either (a resize, a move to a screen of another ratio) makes a new one, painted whole.
void EnsureImageSize(TWinControl* c) {
    TWinControlImpl& im = TControlAccess::Impl(c);
    QSize size = im.widget ? im.widget->size() : QSize();
    if (size.isEmpty()) {
        if (im.shown.isNull()) return;
        size = QSize();
    }
    const double ratio = ControlPixelRatio(c);
    if (!im.shown.isNull() && paint::LogicalSize(im.shown) == size && im.shown.devicePixelRatio() == ratio) return;
    ReleaseSurface(c);
    QImage next;
    if (!size.isEmpty()) {
        next = paint::NewPicture(size, ratio);
        next.fill(paint::ToQColor(c->Color()));
    }
    im.shown = std::move(next);
    ++gPictureChanges;
    for (HDC dc : im.dcs)
        paint::RetargetImage(dc, &im.shown);
    im.invalid = QRegion(QRect(QPoint(0, 0), size));
    im.erase = true;
}

HDC NewWindowDC(TWinControl* c) {
    TWinControlImpl& im = TControlAccess::Impl(c);
    EnsureImageSize(c);
    HDC dc = paint::CreateImageDC(&im.shown);
    int nc = TControlAccess::NonClientInset(c);
    SetViewportOrgEx(dc, nc, nc, nullptr);
    // What is drawn outside a paint shows at once.
    QPointer<QWidget> w(im.widget);
    paint::SetDrawHook(dc, [w] {
        ++gPictureChanges;
        if (w) w->update();
    });
    im.dcs.push_back(dc);
    WindowDCs()[dc] = c;
    return dc;
}

bool IsWindowDCOf(HDC dc, const TWinControl* c) {
    auto it = WindowDCs().find(dc);
    return it != WindowDCs().end() && it->second == c;
}

// ---- Drawing over the children --------------------------------------------------------------
// A device context that does not clip the window's children (GetDCEx without DCX_CLIPCHILDREN)
// draws over the child windows too. Their widgets cover the window's own picture, so such
// drawing goes to an overlay: the exclusive-or of what the user sees against what the windows
// beneath show. Kept that way, an inverting figure stays exact whatever the panes beneath
// repaint meanwhile, and drawing it twice restores them. A transparent widget above the
// children applies it to the screen. The overlay lasts while a context on it is held.

// Neutral overlay pixel: the user sees the windows' own pictures.
constexpr QRgb kNeutral = 0xFF000000u;

struct TOverlay;

// What the user sees, as the overlay's contexts draw on it. Brought up to date whenever a
// painter opens on it (every drawing operation opens one), so that it reflects the panes as
// they are at that moment.
class OverlayImage : public QImage {
public:
    TOverlay* overlay = nullptr;
    QPaintEngine* paintEngine() const override;
};

// Applies a window's overlay to the screen.
class OverlayWidget : public QWidget {
public:
    OverlayWidget(QWidget* aParent, TOverlay* aOverlay) : QWidget(aParent), overlay(aOverlay) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }
    TOverlay* overlay;

protected:
    void paintEvent(QPaintEvent* e) override;
};

struct TOverlay {
    TWinControl* control = nullptr;
    QImage diff;        // Format_RGB32: kNeutral where nothing is drawn
    QImage base;        // the windows' own pictures composed, when `view` was last refreshed
    OverlayImage view;  // base ^ diff: what the contexts draw on
    QImage seen;        // `view` as it was after the last drawing operation
    int64_t marked = 0; // pixels of diff that are not neutral
    std::vector<HDC> dcs;
    QPointer<OverlayWidget> widget;
    bool drawn = false;          // diff holds something
    int64_t changes = 0;         // drawing operations so far
    std::vector<int64_t> baseOf; // what `base` was composed from (see AddPicturesKey)
};

std::unordered_map<TWinControl*, std::unique_ptr<TOverlay>>& Overlays() {
    static std::unordered_map<TWinControl*, std::unique_ptr<TOverlay>> m;
    return m;
}

TOverlay* OverlayOf(const TWinControl* c) {
    auto it = Overlays().find(const_cast<TWinControl*>(c));
    return it == Overlays().end() ? nullptr : it->second.get();
}

// dst ^= the overlay, where they meet (both in the same coordinates).
void XorInto(QImage& dst, const QImage& diff, QPoint at = QPoint()) {
    QRect r = QRect(at, diff.size()) & dst.rect();
    for (int y = r.top(); y <= r.bottom(); ++y) {
        auto* d = reinterpret_cast<QRgb*>(dst.scanLine(y));
        const auto* o = reinterpret_cast<const QRgb*>(diff.constScanLine(y - at.y()));
        for (int x = r.left(); x <= r.right(); ++x)
            d[x] ^= o[x - at.x()] & 0x00FFFFFFu;
    }
}

// The window's picture with those of its visible windowed descendants on top (and their
// overlays); with aPaintFirst what is out of date is painted first.
QImage Compose(TWinControl* aControl, bool aPaintFirst) {
    if (aPaintFirst) {
        aControl->HandleNeeded();
        PaintPending(aControl);
    }
    ReleaseSurface(aControl);
    TWinControlImpl& im = TControlAccess::Impl(aControl);
    QImage img = im.shown.copy();
    if (img.isNull()) return img;
    if (img.format() != QImage::Format_RGB32) img = img.convertToFormat(QImage::Format_RGB32);
    int nc = TControlAccess::NonClientInset(aControl);
    TRect client = aControl->ClientRect();
    {
        QPainter p(&img);
        p.setClipRect(nc, nc, client.Width(), client.Height());
        for (TWinControl* child : TControlAccess::WinControls(aControl)) {
            if (!child->Visible() || !child->HandleAllocated()) continue;
            QImage ci = Compose(child, aPaintFirst);
            if (TOverlay* o = OverlayOf(child); o && o->drawn) XorInto(ci, o->diff);
            QWidget* w = TControlAccess::Impl(child).widget;
            if (!ci.isNull() && w) p.drawImage(w->pos(), ci);
        }
    }
    return img;
}

// What a composition of a window's pictures depends on: the pictures' changes and where the
// windows are.
void AddPicturesKey(TWinControl* c, std::vector<int64_t>& key) {
    QWidget* w = TControlAccess::Impl(c).widget;
    if (!w) return;
    key.insert(key.end(), {w->x(), w->y(), w->width(), w->height(), int64_t(c->ClientWidth()),
                           int64_t(c->ClientHeight())});
    for (TWinControl* child : TControlAccess::WinControls(c)) {
        if (!child->Visible() || !child->HandleAllocated()) continue;
        TOverlay* o = OverlayOf(child);
        key.push_back(o ? o->changes : -1);
        AddPicturesKey(child, key);
    }
}

// Makes `view` show the panes as they are now, with the overlay on top.
void RefreshView(TOverlay& o) {
    std::vector<int64_t> key{int64_t(gPictureChanges)};
    AddPicturesKey(o.control, key);
    if (key == o.baseOf && !o.view.isNull()) return; // nothing beneath changed
    o.baseOf = std::move(key);
    QImage now = Compose(o.control, false);
    if (now.isNull()) {
        // No picture (the window has no size): an empty one to draw on, all of it neutral.
        now = QImage(o.view.size().isEmpty() ? QSize(1, 1) : o.view.size(), QImage::Format_RGB32);
        now.setDevicePixelRatio(o.view.isNull() ? 1.0 : o.view.devicePixelRatio());
        now.fill(kNeutral);
    }
    if (o.diff.size() != now.size() || o.diff.devicePixelRatio() != now.devicePixelRatio()) {
        QImage d(now.size(), QImage::Format_RGB32);
        d.setDevicePixelRatio(now.devicePixelRatio());
        d.fill(kNeutral);
        // What was drawn at another ratio cannot be carried over.
        if (!o.diff.isNull() && o.diff.devicePixelRatio() == now.devicePixelRatio()) {
            QPainter p(&d);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(0, 0, o.diff);
        }
        o.diff = std::move(d);
        o.marked = 0;
        for (int y = 0; y < o.diff.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(o.diff.constScanLine(y));
            o.marked += std::count_if(row, row + o.diff.width(), [](QRgb c) { return c != kNeutral; });
        }
    }
    QImage v = now;
    XorInto(v, o.diff);
    if (o.view.size() == v.size() && o.view.format() == v.format()) {
        // In place: a painter may be opening on it.
        for (int y = 0; y < v.height(); ++y)
            std::copy_n(v.constScanLine(y), v.bytesPerLine(), o.view.scanLine(y));
    } else {
        static_cast<QImage&>(o.view) = std::move(v);
        const QSize logical = paint::LogicalSize(o.view);
        for (HDC dc : o.dcs) {
            dc->width = logical.width();
            dc->height = logical.height();
        }
    }
    o.base = std::move(now);
    o.seen = o.view.copy();
}

QPaintEngine* OverlayImage::paintEngine() const {
    if (overlay) RefreshView(*overlay);
    return QImage::paintEngine();
}

// After a drawing operation: what changed against the panes goes into the overlay, and the
// screen repaints where the overlay changed.
void OverlayDrawn(TOverlay& o, HDC dc) {
    paint::ReleasePainter(dc);
    if (o.view.size() != o.base.size() || o.diff.size() != o.base.size()) return;
    if (o.seen.size() != o.view.size()) o.seen = QImage(o.view.size(), QImage::Format_RGB32);
    int top = INT_MAX, bottom = -1, left = INT_MAX, right = -1;
    const int w = o.base.width();
    const size_t rowBytes = size_t(w) * sizeof(QRgb);
    for (int y = 0; y < o.base.height(); ++y) {
        const auto* v = reinterpret_cast<const QRgb*>(o.view.constScanLine(y));
        auto* was = reinterpret_cast<QRgb*>(o.seen.scanLine(y));
        // Most rows are untouched by a figure: compare them whole.
        if (std::memcmp(v, was, rowBytes) == 0) continue;
        const auto* b = reinterpret_cast<const QRgb*>(o.base.constScanLine(y));
        auto* d = reinterpret_cast<QRgb*>(o.diff.scanLine(y));
        // The changed span, found a block of pixels at a time.
        constexpr int kBlock = 16;
        int first = 0, last = w - 1;
        while (first + kBlock <= w && std::memcmp(v + first, was + first, kBlock * sizeof(QRgb)) == 0)
            first += kBlock;
        while (first < w && v[first] == was[first])
            ++first;
        while (last - kBlock >= first &&
               std::memcmp(v + last - kBlock + 1, was + last - kBlock + 1, kBlock * sizeof(QRgb)) == 0)
            last -= kBlock;
        while (last > first && v[last] == was[last])
            --last;
        for (int x = first; x <= last; ++x) {
            QRgb n = kNeutral | ((v[x] ^ b[x]) & 0x00FFFFFFu);
            o.marked += (n != kNeutral) - (d[x] != kNeutral);
            d[x] = n;
            was[x] = v[x];
        }
        top = std::min(top, y);
        bottom = y;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    bool drawn = o.marked > 0;
    o.drawn = drawn;
    ++o.changes;
    QWidget* parent = TControlAccess::Impl(o.control).widget;
    if (!parent) return;
    if (!o.widget) o.widget = new OverlayWidget(parent, &o);
    if (!drawn) {
        o.widget->hide();
        return;
    }
    if (o.widget->geometry() != QRect(QPoint(0, 0), parent->size()) || o.widget->isHidden()) {
        o.widget->setGeometry(QRect(QPoint(0, 0), parent->size()));
        o.widget->raise(); // children added since stack above it
        o.widget->show();
        o.widget->update();
    } else if (bottom >= 0) {
        o.widget->raise();
        o.widget->update(paint::LogicalRect(o.diff, QRect(left, top, right - left + 1, bottom - top + 1)));
    }
}

void OverlayWidget::paintEvent(QPaintEvent* e) {
    if (!overlay || !overlay->drawn) return;
    QPainter p(this);
    if (!p.paintEngine() || !p.paintEngine()->hasFeature(QPaintEngine::RasterOpModes)) return;
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.drawImage(QRectF(e->rect()), overlay->diff, QRectF(paint::DeviceRect(overlay->diff, e->rect())));
}

HDC NewOverlayDC(TWinControl* c) {
    auto& slot = Overlays()[c];
    if (!slot) {
        slot = std::make_unique<TOverlay>();
        slot->control = c;
        slot->view.overlay = slot.get();
    }
    TOverlay& o = *slot;
    EnsureImageSize(c);
    if (o.view.isNull()) RefreshView(o);
    HDC dc = paint::CreateImageDC(&o.view);
    int nc = TControlAccess::NonClientInset(c);
    SetViewportOrgEx(dc, nc, nc, nullptr);
    TOverlay* op = &o;
    paint::SetDrawHook(dc, [op, dc] { OverlayDrawn(*op, dc); });
    o.dcs.push_back(dc);
    WindowDCs()[dc] = c;
    return dc;
}

// A context on the overlay goes: with the last one, what was drawn over the window goes too.
bool ReleaseOverlayDC(TWinControl* c, HDC dc) {
    TOverlay* o = c ? OverlayOf(c) : nullptr;
    if (!o) return false;
    auto it = std::find(o->dcs.begin(), o->dcs.end(), dc);
    if (it == o->dcs.end()) return false;
    o->dcs.erase(it);
    paint::ReleasePainter(dc);
    if (o->dcs.empty()) {
        if (o->widget) delete o->widget.data();
        Overlays().erase(c);
    }
    return true;
}

void DetachOverlay(TWinControl* c) {
    TOverlay* o = OverlayOf(c);
    if (!o) return;
    for (HDC dc : o->dcs) {
        paint::SetDrawHook(dc, nullptr);
        paint::RetargetImage(dc, &NoPicture());
        WindowDCs()[dc] = nullptr;
    }
    o->dcs.clear();
    if (o->widget) delete o->widget.data();
    Overlays().erase(c);
}

} // namespace

namespace xo::qt {

void ReleaseSurface(TWinControl* aControl) {
    for (HDC dc : TControlAccess::Impl(aControl).dcs)
        paint::ReleasePainter(dc);
}

void DetachWindowDCs(TWinControl* aControl) {
    DetachOverlay(aControl);
    TWinControlImpl& im = TControlAccess::Impl(aControl);
    for (HDC dc : im.dcs) {
        paint::ReleasePainter(dc);
        paint::SetDrawHook(dc, nullptr);
        paint::RetargetImage(dc, &NoPicture());
        WindowDCs()[dc] = nullptr;
    }
    im.dcs.clear();
}

void PaintPending(TWinControl* aControl) {
    TWinControlImpl& im = TControlAccess::Impl(aControl);
    if (!im.widget || im.painting) return;
    EnsureImageSize(aControl);
    QRect full(QPoint(0, 0), paint::LogicalSize(im.shown));
    QRegion region = im.invalid & full;
    bool erase = im.erase;
    im.invalid = QRegion();
    im.erase = false;
    if (region.isEmpty() || im.shown.isNull()) return;
    ReleaseSurface(aControl);
    ++gPictureChanges;
    struct PaintingFlag {
        bool& f;
        explicit PaintingFlag(bool& aF) : f(aF) { f = true; }
        ~PaintingFlag() { f = false; }
    } flag(im.painting);
    // The paint may draw anywhere; outside the out-of-date part the picture stays as it was.
    bool partial = region != QRegion(full);
    QImage before;
    if (partial) before = im.shown.copy();
    {
        // System colours are those of the window's palette (which it takes from the widgets
        // around it), not only the application's.
        const QPalette palette = im.widget->palette();
        struct PaletteScope {
            const QPalette* outer;
            ~PaletteScope() { paint::SetPaintPalette(outer); }
        } paletteScope{paint::SetPaintPalette(&palette)};
        QPainter p(&im.shown);
        struct DC {
            HDC h;
            ~DC() { paint::DestroyDC(h); }
        } dc{paint::CreatePainterDC(&p, full.width(), full.height())};
        int nc = TControlAccess::NonClientInset(aControl);
        SetViewportOrgEx(dc.h, nc, nc, nullptr);
        if (nc > 0) {
            TRect client = aControl->ClientRect();
            IntersectClipRect(dc.h, 0, 0, client.Width(), client.Height());
        }
        if (erase) {
            TMessage m{WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc.h), 0, 0};
            aControl->WndProc(m);
            // This paint covers what the erase handler marked again within its region.
            im.invalid -= region;
        }
        TMessage m{WM_PAINT, reinterpret_cast<WPARAM>(dc.h), 0, 0};
        aControl->WndProc(m);
        if (nc > 0 && im.widget) {
            SelectClipRgn(dc.h, nullptr);
            SetViewportOrgEx(dc.h, 0, 0, nullptr);
            TControlAccess::PaintNonClient(aControl, dc.h);
        }
    }
    if (partial && !im.shown.isNull() && im.shown.size() == before.size()) {
        QPainter p(&im.shown);
        p.setClipRegion(QRegion(full) - region);
        p.drawImage(0, 0, before);
    }
}

const QImage& ShownImage(TWinControl* aControl) {
    ReleaseSurface(aControl);
    return TControlAccess::Impl(aControl).shown;
}

QImage ComposeShown(TWinControl* aControl) {
    QImage img = Compose(aControl, true);
    if (TOverlay* o = OverlayOf(aControl); o && o->drawn && !img.isNull()) XorInto(img, o->diff);
    return img;
}

QRgb WithOverlays(TWinControl* aControl, const QPoint& aWidgetPos, QRgb aPixel) {
    QWidget* w = TControlAccess::Impl(aControl).widget;
    for (TWinControl* c = aControl; c && w; c = c->Parent()) {
        QWidget* cw = TControlAccess::Impl(c).widget;
        if (!cw) break;
        TOverlay* o = OverlayOf(c);
        if (o && o->drawn) {
            QPoint logical = cw == w ? aWidgetPos : w->mapTo(cw, aWidgetPos);
            QPoint at = paint::DevicePixel(o->diff, logical.x(), logical.y());
            if (o->diff.valid(at)) aPixel ^= o->diff.pixel(at) & 0x00FFFFFFu;
        }
    }
    return aPixel;
}

void ControlWidget::paintEvent(QPaintEvent* e) {
    if (!control) return;
    PaintPending(control);
    if (!control) return;
    ReleaseSurface(control);
    const QImage& shown = TControlAccess::Impl(control).shown;
    if (shown.isNull()) return;
    QPainter p(this);
    p.drawImage(QRectF(e->rect()), shown, QRectF(paint::DeviceRect(shown, e->rect())));
}

} // namespace xo::qt

double xo::ControlPixelRatio(TWinControl* aControl) {
    if (double forced = ForcedPixelRatio(); forced > 0) return forced;
    QWidget* w = aControl ? TControlAccess::Impl(aControl).widget : nullptr;
    return w ? paint::SaneRatio(w->devicePixelRatioF()) : 1.0;
}

void xo::paint::ForcedRatioChanged() {
    if (!QApplication::instance()) return;
    for (QWidget* w : QApplication::allWidgets())
        if (ControlOfWidget(w)) w->update();
}

// ---- Paint and erase messages ---------------------------------------------------------------
void TWinControl::WMPaint(TWMPaint& Message) {
    HDC dc = Message.DC();
    if (!dc) return;
    PaintWindow(dc);
    PaintControls(dc, nullptr);
}

void TWinControl::PaintWindow(HDC) {}

void TWinControl::PaintNonClient(HDC) {}

void TWinControl::WMEraseBkgnd(TWMEraseBkgnd& Message) {
    HDC dc = Message.DC();
    if (!dc) return;
    HBRUSH b = CreateSolidBrush(Color());
    FillRect(dc, ClientRect(), b);
    DeleteObject(b);
    Message.SetResult(1);
}

void TWinControl::PaintControls(HDC DC, TControl* First) {
    auto it = First ? std::find(fControls.begin(), fControls.end(), First) : fControls.begin();
    // Copy: a control's paint may change the list.
    std::vector<TControl*> list(it, fControls.end());
    for (TControl* c : list) {
        if (!c->Visible() || c->Width() <= 0 || c->Height() <= 0) continue;
        if (std::find(fControls.begin(), fControls.end(), c) == fControls.end()) continue;
        struct Restore {
            HDC dc;
            TPoint origin;
            HRGN saved = CreateRectRgn(0, 0, 0, 0);
            int had = 0;
            explicit Restore(HDC d) : dc(d) {
                GetViewportOrgEx(dc, &origin);
                had = GetClipRgn(dc, saved);
            }
            ~Restore() {
                SetViewportOrgEx(dc, origin.X, origin.Y, nullptr);
                SelectClipRgn(dc, had == 1 ? saved : nullptr);
                DeleteObject(saved);
            }
        } restore(DC);
        OffsetViewportOrgEx(DC, c->Left(), c->Top(), nullptr);
        IntersectClipRect(DC, 0, 0, c->Width(), c->Height());
        c->Perform(WM_PAINT, reinterpret_cast<WPARAM>(DC), 0);
    }
}

// ---- Window calls ---------------------------------------------------------------------------
bool InvalidateRect(HWND Wnd, const TRect* Rect, bool Erase) {
    TWinControl* c = FindControl(Wnd);
    if (!c) return false;
    TWinControlImpl& im = TControlAccess::Impl(c);
    if (!im.widget) return false;
    QRect all(QPoint(0, 0), im.widget->size());
    int nc = TControlAccess::NonClientInset(c);
    QRect r = Rect ? paint::ToQRect(*Rect).translated(nc, nc) & all : all;
    if (r.isEmpty()) return true;
    im.invalid += r;
    if (Erase) im.erase = true;
    im.widget->update(r);
    return true;
}

bool UpdateWindow(HWND Wnd) {
    TWinControl* c = FindControl(Wnd);
    if (!c) return false;
    TWinControlImpl& im = TControlAccess::Impl(c);
    if (!im.widget) return false;
    // A window shown but not yet on screen is painted whole when it first appears (as Qt's
    // repaint does, this waits for that): painting now would paint it twice.
    const QWidget* top = im.widget->window();
    const QWindow* handle = top->windowHandle();
    if (top->isVisible() && handle && !handle->isExposed()) return true;
    if (!im.invalid.isEmpty()) {
        PaintPending(c);
        if (im.widget) im.widget->update();
    }
    return true;
}

HDC GetDC(HWND Wnd) {
    TWinControl* c = FindControl(Wnd);
    if (!c || !TControlAccess::Impl(c).widget) return nullptr;
    return NewWindowDC(c);
}

HDC GetDCEx(HWND Wnd, HRGN, uint32_t Flags) {
    HDC dc = nullptr;
    if (Flags & DCX_CLIPCHILDREN) {
        dc = GetDC(Wnd);
    } else {
        TWinControl* c = FindControl(Wnd);
        if (c && TControlAccess::Impl(c).widget) dc = NewOverlayDC(c);
    }
    if (dc && (Flags & DCX_WINDOW)) SetViewportOrgEx(dc, 0, 0, nullptr);
    return dc;
}

int ReleaseDC(HWND, HDC DC) {
    auto it = WindowDCs().find(DC);
    if (it == WindowDCs().end()) return 0;
    TWinControl* c = it->second;
    WindowDCs().erase(it);
    if (ReleaseOverlayDC(c, DC)) {
        paint::DestroyDC(DC);
        return 1;
    }
    if (c) {
        TWinControlImpl& im = TControlAccess::Impl(c);
        im.dcs.erase(std::remove(im.dcs.begin(), im.dcs.end(), DC), im.dcs.end());
        if (im.widget) im.widget->update();
    }
    paint::DestroyDC(DC);
    return 1;
}

// ---- TCustomControl -------------------------------------------------------------------------
TCustomControl::TCustomControl(TComponent* AOwner)
    : TWinControl(AOwner), fCanvas(std::make_unique<TCanvas>()) {}

TCustomControl::~TCustomControl() {
    fCanvas->SetHandle(nullptr);
    if (fDirectDC) ReleaseDC(nullptr, fDirectDC);
}

TCanvas* TCustomControl::Canvas() {
    if (fInPaint) return fCanvas.get();
    if (!fDirectDC || !IsWindowDCOf(fDirectDC, this)) {
        fCanvas->SetHandle(nullptr);
        fOnDirect = false;
        if (fDirectDC) ReleaseDC(nullptr, fDirectDC);
        fDirectDC = GetDC(Handle());
    }
    if (!fOnDirect) {
        fCanvas->SetHandle(fDirectDC);
        fOnDirect = true;
    }
    return fCanvas.get();
}

void TCustomControl::PaintWindow(HDC DC) {
    struct Attach {
        TCustomControl& c;
        Attach(TCustomControl& aC, HDC dc) : c(aC) {
            c.fInPaint = true;
            c.fOnDirect = false;
            c.fCanvas->SetHandle(dc);
        }
        ~Attach() {
            c.fCanvas->SetHandle(nullptr);
            c.fInPaint = false;
        }
    } attach(*this, DC);
    Paint();
}

void TCustomControl::Paint() {}

// ---- TGraphicControl ------------------------------------------------------------------------
TGraphicControl::TGraphicControl(TComponent* AOwner)
    : TControl(AOwner), fCanvas(std::make_unique<TCanvas>()) {}

TGraphicControl::~TGraphicControl() {
    fCanvas->SetHandle(nullptr);
    ReleaseDirectDC();
}

void TGraphicControl::ReleaseDirectDC() {
    if (fOnDirect) fCanvas->SetHandle(nullptr);
    fOnDirect = false;
    if (fDirectDC) ReleaseDC(fDirectWnd, fDirectDC);
    fDirectDC = nullptr;
    fDirectWnd = nullptr;
}

TCanvas* TGraphicControl::Canvas() {
    if (fInPaint || !fParent) return fCanvas.get();
    HWND wnd = fParent->Handle();
    if (!fDirectDC || fDirectWnd != wnd || !IsWindowDCOf(fDirectDC, fParent)) {
        ReleaseDirectDC();
        fDirectWnd = wnd;
        fDirectDC = GetDC(wnd);
    }
    if (!fDirectDC) return fCanvas.get();
    // Placed at the control's current bounds on every use: it may have moved since.
    int nc = TControlAccess::NonClientInset(fParent);
    if (fOnDirect) fCanvas->SetHandle(nullptr);
    SetViewportOrgEx(fDirectDC, nc + fLeft, nc + fTop, nullptr);
    HRGN r = CreateRectRgn(nc + fLeft, nc + fTop, nc + fLeft + fWidth, nc + fTop + fHeight);
    SelectClipRgn(fDirectDC, r);
    DeleteObject(r);
    fCanvas->SetHandle(fDirectDC);
    fOnDirect = true;
    return fCanvas.get();
}

void TGraphicControl::Dispatch(TMessage& Message) {
    if (Message.Msg == WM_PAINT) {
        if (HDC dc = reinterpret_cast<HDC>(Message.WParam)) PaintOn(dc);
        return;
    }
    TControl::Dispatch(Message);
}

void TGraphicControl::PaintOn(HDC DC) {
    struct Attach {
        TGraphicControl& c;
        Attach(TGraphicControl& aC, HDC dc) : c(aC) {
            if (c.fOnDirect) c.fCanvas->SetHandle(nullptr);
            c.fOnDirect = false;
            c.fInPaint = true;
            c.fCanvas->SetHandle(dc);
        }
        ~Attach() {
            c.fCanvas->SetHandle(nullptr);
            c.fInPaint = false;
        }
    } attach(*this, DC);
    Paint();
}

void TGraphicControl::Paint() {}
