#include "platform/plTypes.h"

#include "platform/internal/plPaintGlue.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPalette>
#include <QThread>

#include <algorithm>
#include <array>
#include <atomic>
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {
// The system colours before there is an application (and so a palette): a classic light
// desktop theme.
constexpr TColor kSystemColors[] = {
    0xC8C8C8, // scroll bar
    0x000000, // background
    0xD1B499, // active caption
    0xDBCDBF, // inactive caption
    0xF0F0F0, // menu
    0xFFFFFF, // window
    0x646464, // window frame
    0x000000, // menu text
    0x000000, // window text
    0x000000, // caption text
    0xB4B4B4, // active border
    0xFCF7F4, // inactive border
    0xABABAB, // app work space
    0xD77800, // highlight
    0xFFFFFF, // highlight text
    0xF0F0F0, // button face
    0xA0A0A0, // button shadow
    0x6D6D6D, // gray text
    0x000000, // button text
    0x000000, // inactive caption text
    0xFFFFFF, // button highlight
    0x696969, // 3D dark shadow
    0xE3E3E3, // 3D light
    0x000000, // info text
    0xE1FFFF, // info background
};

constexpr size_t kSystemColorCount = sizeof(kSystemColors) / sizeof(kSystemColors[0]);

// Each system colour's role in Qt's palette.
struct TPaletteRole {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};
constexpr TPaletteRole kPaletteRoles[kSystemColorCount] = {
    {QPalette::Active, QPalette::Mid},             // scroll bar
    {QPalette::Active, QPalette::WindowText},      // background (the long lines of the views)
    {QPalette::Active, QPalette::Highlight},       // active caption
    {QPalette::Inactive, QPalette::Mid},           // inactive caption
    {QPalette::Active, QPalette::Window},          // menu
    {QPalette::Active, QPalette::Base},            // window
    {QPalette::Active, QPalette::Dark},            // window frame
    {QPalette::Active, QPalette::WindowText},      // menu text
    {QPalette::Active, QPalette::Text},            // window text
    {QPalette::Active, QPalette::HighlightedText}, // caption text
    {QPalette::Active, QPalette::Mid},             // active border
    {QPalette::Active, QPalette::Window},          // inactive border
    {QPalette::Active, QPalette::Dark},            // app work space
    {QPalette::Active, QPalette::Highlight},       // highlight
    {QPalette::Active, QPalette::HighlightedText}, // highlight text
    {QPalette::Active, QPalette::Button},          // button face
    {QPalette::Active, QPalette::Dark},            // button shadow
    {QPalette::Disabled, QPalette::Text},          // gray text
    {QPalette::Active, QPalette::ButtonText},      // button text
    {QPalette::Active, QPalette::WindowText},      // inactive caption text
    {QPalette::Active, QPalette::Light},           // button highlight
    {QPalette::Active, QPalette::Shadow},          // 3D dark shadow
    {QPalette::Active, QPalette::Midlight},        // 3D light
    {QPalette::Active, QPalette::ToolTipText},     // info text
    {QPalette::Active, QPalette::ToolTipBase},     // info background
};

// The system colours as last taken from the application's palette (read by any thread,
// refreshed on the main thread).
std::array<std::atomic<TColor>, kSystemColorCount> gResolved;
std::atomic<qint64> gResolvedKey{0};
std::atomic<bool> gResolvedOnce{false};

// Takes the system colours from the application's palette when it changed since last time.
void RefreshSystemColors() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()) || !xo::OnMainThread()) return;
    const QPalette pal = QGuiApplication::palette();
    if (gResolvedOnce.load(std::memory_order_acquire) && pal.cacheKey() == gResolvedKey.load()) return;
    for (size_t i = 0; i < kSystemColorCount; ++i) {
        QRgb c = pal.color(kPaletteRoles[i].group, kPaletteRoles[i].role).rgb();
        gResolved[i].store(TColor(qRed(c)) | (TColor(qGreen(c)) << 8) | (TColor(qBlue(c)) << 16));
    }
    gResolvedKey.store(pal.cacheKey());
    gResolvedOnce.store(true, std::memory_order_release);
}
} // namespace

namespace {
// The palette of the window being painted on this thread, if any.
thread_local const QPalette* gPaintPalette = nullptr;
} // namespace

const QPalette* xo::paint::SetPaintPalette(const QPalette* aPalette) {
    const QPalette* previous = gPaintPalette;
    gPaintPalette = aPalette;
    return previous;
}

TColor ColorToRGB(TColor aColor) {
    if ((aColor & 0xFF000000u) == 0xFF000000u) {
        unsigned idx = aColor & 0xFFu;
        if (idx >= kSystemColorCount) return 0x000000;
        // While a window paints, through its own palette (set on it or on a widget around it).
        if (gPaintPalette) {
            const QRgb c = gPaintPalette->color(kPaletteRoles[idx].group, kPaletteRoles[idx].role).rgb();
            return TColor(qRed(c)) | (TColor(qGreen(c)) << 8) | (TColor(qBlue(c)) << 16);
        }
        // Through the application's palette, as it is now, so that a dark desktop gives
        // dark components; the classic colours before there is an application.
        RefreshSystemColors();
        if (!gResolvedOnce.load(std::memory_order_acquire)) return kSystemColors[idx];
        return gResolved[idx].load(std::memory_order_relaxed);
    }
    return aColor & 0x00FFFFFFu;
}

bool IntersectRect(TRect& aResult, const TRect& a, const TRect& b) {
    TRect r(std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
            std::min(a.Bottom, b.Bottom));
    if (r.IsEmpty()) {
        aResult = TRect();
        return false;
    }
    aResult = r;
    return true;
}

bool UnionRect(TRect& aResult, const TRect& a, const TRect& b) {
    if (a.IsEmpty()) {
        aResult = b.IsEmpty() ? TRect() : b;
    } else if (b.IsEmpty()) {
        aResult = a;
    } else {
        aResult = TRect(std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
                        std::max(a.Bottom, b.Bottom));
    }
    return !aResult.IsEmpty();
}

void OffsetRect(TRect& r, int dx, int dy) {
    r.Left += dx;
    r.Right += dx;
    r.Top += dy;
    r.Bottom += dy;
}

void InflateRect(TRect& r, int dx, int dy) {
    r.Left -= dx;
    r.Right += dx;
    r.Top -= dy;
    r.Bottom += dy;
}

namespace {
int64_t Saturate(double v) {
    if (std::isnan(v)) return 0;
    // 2^63 is exactly representable; anything at or above it does not fit.
    constexpr double kLimit = 9223372036854775808.0;
    if (v >= kLimit) return std::numeric_limits<int64_t>::max();
    if (v < -kLimit) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(v);
}
} // namespace

int64_t Round(double x) {
    // nearbyint follows the current rounding mode, which is round-half-even unless someone
    // changed it; do the halves explicitly so the answer never depends on that.
    double f = std::floor(x);
    double diff = x - f;
    double r;
    if (diff > 0.5) {
        r = f + 1.0;
    } else if (diff < 0.5) {
        r = f;
    } else {
        r = std::fmod(f, 2.0) == 0.0 ? f : f + 1.0;
    }
    return Saturate(r);
}

int64_t Trunc(double x) { return Saturate(std::trunc(x)); }

double Frac(double x) { return x - std::trunc(x); }

bool xo::OnMainThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

void xo::MainThreadViolation(const char* aWhat) {
    std::fprintf(stderr, "xoStint: %s used outside the main thread\n", aWhat ? aWhat : "main-thread-only state");
    std::fflush(stderr);
    std::abort();
}
