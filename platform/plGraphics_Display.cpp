// Pictures at a device pixel ratio, and the text antialiasing switch.
#include "platform/plDisplay.h"

#include "platform/internal/plPaintGlue.h"

#include <QApplication>
#include <QPaintDevice>
#include <QPalette>
#include <QStyle>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {
// Read through TextAntialiasing; it is atomic so any thread may switch it, and it starts on.
std::atomic<bool> gTextAntialiasing{true};
// Zero means no forced ratio; otherwise it holds a ratio already passed through SaneRatio.
std::atomic<double> gForcedRatio{0};
} // namespace

namespace xo {

void SetTextAntialiasing(bool aOn) {
    gTextAntialiasing.store(aOn);
}

bool TextAntialiasing() {
    return gTextAntialiasing.load();
}

// For the guard's lifetime, turns on smoothEdges of the canvas's context and remembers the earlier
// value; a null canvas or handle makes both constructor and destructor do nothing.
TSmoothEdges::TSmoothEdges(TCanvas* aCanvas) : fDC(aCanvas ? aCanvas->Handle() : nullptr) {
    if (!fDC) return;
    fWas = fDC->smoothEdges;
    fDC->smoothEdges = true;
}

TSmoothEdges::~TSmoothEdges() {
    if (fDC) fDC->smoothEdges = fWas;
}

// The context's image wins, then its painter's device, then its own device; a context with none of
// these counts as ratio 1, while a null context gives 0.
double PixelRatio(HDC aDC) {
    if (!aDC) return 0;
    if (aDC->image) return paint::SaneRatio(aDC->image->devicePixelRatio());
    if (aDC->painter && aDC->painter->device()) return paint::SaneRatio(aDC->painter->device()->devicePixelRatioF());
    if (aDC->device) return paint::SaneRatio(aDC->device->devicePixelRatioF());
    return 1;
}

// Returns the stored ratio as it is, without SaneRatio; a null bitmap counts as ratio 1.
double PixelRatio(const TBitmap* aBitmap) {
    return aBitmap ? aBitmap->Data().ratio : 1;
}

// The ratio is sanitized before the comparison, so asking for 0.5 on a ratio-1 bitmap changes
// nothing; the logical width and height are read before the resize and restored after it.
void SetPixelRatio(TBitmap* aBitmap, double aRatio) {
    if (!aBitmap) return;
    aRatio = paint::SaneRatio(aRatio);
    TBitmapData& d = aBitmap->Data();
    if (aRatio == d.ratio) return;
    const int w = d.width, h = d.height;
    // Through an empty picture, so that the bitmap makes the new one at the new ratio.
    aBitmap->SetSize(0, 0);
    d.ratio = aRatio;
    aBitmap->SetSize(w, h);
}

// The copy keeps aSource's image untouched; the result holds the device pixels at ratio 1, so a
// 100x100 logical picture at ratio 2 becomes a plain 200x200 one.
void CopyDevicePixels(const TBitmap* aSource, TBitmap* aResult) {
    if (!aSource || !aResult) return;
    QImage device = aSource->Data().image.copy();
    device.setDevicePixelRatio(1);
    paint::SetBitmapImage(aResult, device);
}

// Zero, negative and NaN ratios clear the forced ratio, and a positive one below 1 is stored as 1;
// the store comes first so ForcedRatioChanged sees the new value.
void SetForcedPixelRatio(double aRatio) {
    gForcedRatio.store(aRatio > 0 ? paint::SaneRatio(aRatio) : 0);
    paint::ForcedRatioChanged();
}

double ForcedPixelRatio() {
    return gForcedRatio.load();
}

// Does nothing without a QApplication; false goes back to the style's standard palette.
void UseDarkPalette(bool aDark) {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app) return;
    if (!aDark) {
        QApplication::setPalette(QApplication::style()->standardPalette());
        return;
    }
    QPalette p;
    const QColor window(0x35, 0x35, 0x35), base(0x2A, 0x2A, 0x2A), text(0xE8, 0xE8, 0xE8);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, QColor(0x3A, 0x3A, 0x3A));
    p.setColor(QPalette::ToolTipBase, QColor(0x4A, 0x4A, 0x3A));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, QColor(0x90, 0x90, 0x90));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Light, QColor(0x5A, 0x5A, 0x5A));
    p.setColor(QPalette::Midlight, QColor(0x48, 0x48, 0x48));
    p.setColor(QPalette::Mid, QColor(0x2C, 0x2C, 0x2C));
    p.setColor(QPalette::Dark, QColor(0x20, 0x20, 0x20));
    p.setColor(QPalette::Shadow, QColor(0x10, 0x10, 0x10));
    p.setColor(QPalette::Highlight, QColor(0x2A, 0x7F, 0xD4));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(0x5A, 0xA8, 0xFF));
    // Only the disabled group of these three text roles is changed, leaving the other groups with
    // the colors set above.
    for (QPalette::ColorRole r : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, r, QColor(0x80, 0x80, 0x80));
    QApplication::setPalette(p);
}

} // namespace xo

namespace xo::paint {

double SaneRatio(double aRatio) {
    // A NaN fails every comparison, so the negated test sends it to 1 along with all ratios below
    // 1.
    if (!(aRatio >= 1)) return 1; // NaN too
    return std::min(aRatio, kMaxPixelRatio);
}

// A length of 3 at ratio 1.5 gives ceil(4.5) = 5; the 1e-9 stops a product that rounding left just
// above a whole number from gaining a pixel, and the upper clamp keeps the int conversion in
// range.
int DeviceLength(int aLogical, double aRatio) {
    if (aLogical <= 0) return 0;
    if (aRatio == 1) return aLogical;
    // Never below the logical length, so that LogicalSize finds it again.
    double v = std::ceil(double(aLogical) * aRatio - 1e-9);
    return int(std::clamp(v, double(aLogical), double(INT32_MAX / 16)));
}

QImage NewPicture(const QSize& aLogical, double aRatio, QImage::Format aFormat) {
    if (aLogical.isEmpty()) return QImage();
    aRatio = SaneRatio(aRatio);
    QImage img(DeviceLength(aLogical.width(), aRatio), DeviceLength(aLogical.height(), aRatio), aFormat);
    // A failed allocation yields a null image, which is returned without a ratio.
    if (!img.isNull()) img.setDevicePixelRatio(aRatio);
    return img;
}

// A device width of 5 at ratio 1.5 gives floor(3.33) = 3, the logical length DeviceLength started
// from.
QSize LogicalSize(const QImage& aImage) {
    const double r = SaneRatio(aImage.devicePixelRatio());
    if (r == 1) return aImage.size();
    // ceil(L * r) / r lies within [L, L + 1) for r >= 1.
    return QSize(int(std::floor(aImage.width() / r + 1e-9)), int(std::floor(aImage.height() / r + 1e-9)));
}

// Samples the device pixel under the centre of the logical one: x = 1 at ratio 2 gives floor(3.0)
// = 3.
QPoint DevicePixel(const QImage& aImage, int x, int y) {
    const double r = SaneRatio(aImage.devicePixelRatio());
    if (r == 1) return QPoint(x, y);
    return QPoint(int(std::floor((x + 0.5) * r)), int(std::floor((y + 0.5) * r)));
}

QRect DeviceRect(const QImage& aImage, const QRect& aLogical) {
    const double r = SaneRatio(aImage.devicePixelRatio());
    if (r == 1) return aLogical;
    // Both edges are rounded, not the width, so rectangles that touch in logical units also touch
    // in device units; (1, 0, 1, 1) at 1.5 gives x from 2 to 3.
    auto at = [r](int v) { return int(std::lround(v * r)); };
    const int x1 = at(aLogical.left()), y1 = at(aLogical.top());
    const int x2 = at(aLogical.left() + aLogical.width()), y2 = at(aLogical.top() + aLogical.height());
    return QRect(x1, y1, x2 - x1, y2 - y1);
}

QRect LogicalRect(const QImage& aImage, const QRect& aDevice) {
    const double r = SaneRatio(aImage.devicePixelRatio());
    if (r == 1) return aDevice;
    // Rounds outward so the result covers every device pixel given: device x 3 to 5 at ratio 2
    // gives logical x 1 to 3.
    const int x1 = int(std::floor(aDevice.left() / r)), y1 = int(std::floor(aDevice.top() / r));
    const int x2 = int(std::ceil((aDevice.left() + aDevice.width()) / r));
    const int y2 = int(std::ceil((aDevice.top() + aDevice.height()) / r));
    return QRect(x1, y1, x2 - x1, y2 - y1);
}

// Null and ratio-1 images come back as they are; others are resampled down to their logical size,
// so detail above ratio 1 is lost.
QImage AtRatioOne(const QImage& aImage) {
    if (aImage.isNull() || SaneRatio(aImage.devicePixelRatio()) == 1) return aImage;
    QImage out = aImage.scaled(LogicalSize(aImage), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    out.setDevicePixelRatio(1);
    return out;
}

} // namespace xo::paint
