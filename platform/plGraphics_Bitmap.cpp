// Bitmaps with their canvases, and image lists.
#include "platform/plGraphics.h"

#include "platform/internal/plPaintDraw.h"
#include "platform/internal/plPaintGlue.h"
#include "platform/internal/plQtGlue.h"

#include <algorithm>
#include <vector>

using namespace xo::paint;

namespace {
// Larger pictures are refused rather than left to fail inside the allocator.
constexpr long long kMaxBitmapPixels = 1LL << 28;
} // namespace

namespace xo {
// Each image is Width by Height with an alpha channel. Its index is its position in the vector, so
// Delete shifts every later index down by one.
struct TImageListData {
    std::vector<QImage> images; // ARGB32_Premultiplied, Width x Height each
};
} // namespace xo

namespace xo::paint {

const QImage& BitmapImage(const TBitmap* aBitmap) {
    return aBitmap->Data().image;
}

// Releases the device context's painter before handing out the picture for writing, in the same
// order SetSize and SetBitmapImage use before they replace it.
QImage& ImageForWrite(TBitmap* aBitmap) {
    ReleasePainter(aBitmap->Data().dc);
    return aBitmap->Data().image;
}

// Replaces the picture with a 32-bit RGB copy. A null image leaves the bitmap 0 by 0. Otherwise
// Width and Height are the image's logical size at its ratio. RetargetImage comes last so that the
// canvas's device context draws into the new picture.
void SetBitmapImage(TBitmap* aBitmap, const QImage& aImage) {
    xo::TBitmapData& d = aBitmap->Data();
    ReleasePainter(d.dc);
    d.image = aImage.convertToFormat(QImage::Format_RGB32);
    if (d.image.isNull()) {
        d.width = d.height = 0;
    } else {
        // The picture keeps its own ratio (a rendered window's, for instance).
        d.ratio = SaneRatio(d.image.devicePixelRatio());
        d.image.setDevicePixelRatio(d.ratio);
        QSize logical = LogicalSize(d.image);
        d.width = logical.width();
        d.height = logical.height();
    }
    RetargetImage(d.dc, &d.image);
}

} // namespace xo::paint

// ---- TBitmap --------------------------------------------------------------------------------
TBitmap::TBitmap() : fData(new xo::TBitmapData), fCanvas(new TCanvas) {
    // The device context is created on the still-null image and attached to the canvas. SetSize
    // and SetBitmapImage later point it at each new picture.
    fData->dc = CreateImageDC(&fData->image);
    fCanvas->SetHandle(fData->dc);
    RegisterBitmap(this, true);
}

TBitmap::TBitmap(int aWidth, int aHeight) : TBitmap() {
    SetSize(aWidth, aHeight);
}

// The canvas is detached before the device context is destroyed, so the canvas never holds the
// destroyed handle.
TBitmap::~TBitmap() {
    RegisterBitmap(this, false);
    fCanvas->SetHandle(nullptr);
    DestroyDC(fData->dc);
}

// Assigning a bitmap to itself does nothing. Another bitmap's picture is copied, so later drawing
// on either bitmap does not affect the other.
void TBitmap::Assign(TPersistent* Source) {
    if (auto* b = dynamic_cast<TBitmap*>(Source)) {
        if (b == this) return;
        SetBitmapImage(this, b->fData->image.copy());
        return;
    }
    TPersistent::Assign(Source);
}

int TBitmap::Width() const {
    return fData->width;
}
int TBitmap::Height() const {
    return fData->height;
}
void TBitmap::SetWidth(int Value) {
    SetSize(Value, Height());
}
void TBitmap::SetHeight(int Value) {
    SetSize(Width(), Value);
}

// Negative sizes become 0, and an unchanged size returns without touching the picture. Both the
// logical and the device pixel counts are checked against the limit. For example, 20000 by 20000
// is 400,000,000 pixels, which exceeds 268,435,456, so it throws before anything changes.
void TBitmap::SetSize(int aWidth, int aHeight) {
    aWidth = std::max(aWidth, 0);
    aHeight = std::max(aHeight, 0);
    if (aWidth == Width() && aHeight == Height()) return;
    if ((long long)aWidth * aHeight > kMaxBitmapPixels) throw Exception("Out of system resources");
    const double ratio = fData->ratio;
    if ((long long)DeviceLength(aWidth, ratio) * DeviceLength(aHeight, ratio) > kMaxBitmapPixels)
        throw Exception("Out of system resources");
    ReleasePainter(fData->dc);
    QImage next;
    // A zero width or height leaves the picture null. Otherwise the old picture's overlapping rows
    // are copied pixel for pixel into the new white one. A null old picture has width 0, so
    // nothing is copied.
    if (aWidth > 0 && aHeight > 0) {
        next = NewPicture(QSize(aWidth, aHeight), ratio);
        if (next.isNull()) throw Exception("Out of system resources");
        next.fill(0xFFFFFFFF);
        const QImage& old = fData->image;
        int w = std::min(next.width(), old.width());
        int h = std::min(next.height(), old.height());
        for (int y = 0; y < h; ++y)
            std::copy_n(reinterpret_cast<const QRgb*>(old.constScanLine(y)), w,
                        reinterpret_cast<QRgb*>(next.scanLine(y)));
    }
    fData->image = std::move(next);
    // Width and Height keep the requested logical size, not the device size of the image.
    fData->width = fData->image.isNull() ? 0 : aWidth;
    fData->height = fData->image.isNull() ? 0 : aHeight;
    RetargetImage(fData->dc, &fData->image);
}

// The format is chosen from the extension, ignoring case; any other extension saves PNG. A 0 by 0
// bitmap always throws.
void TBitmap::SaveToFile(const String& FileName) const {
    QString name = xo::qt::ToQString(FileName);
    QString lower = name.toLower();
    const char* format = "PNG";
    if (lower.endsWith(QLatin1String(".bmp")))
        format = "BMP";
    else if (lower.endsWith(QLatin1String(".jpg")) || lower.endsWith(QLatin1String(".jpeg")))
        format = "JPG";
    if (fData->image.isNull() || !fData->image.save(name, format))
        throw Exception("Cannot save the picture to " + FileName);
}

void TBitmap::LoadFromFile(const String& FileName) {
    QImage img;
    if (!img.load(xo::qt::ToQString(FileName)) || img.isNull())
        throw Exception("Cannot read a picture from " + FileName);
    // The ratio is reset to 1 before SetBitmapImage reads it, so a loaded file's pixels count as
    // logical pixels.
    img.setDevicePixelRatio(1); // a file's pixels are logical ones
    SetBitmapImage(this, img);
}

// ---- TCustomImageList -----------------------------------------------------------------------
TCustomImageList::TCustomImageList(TComponent* AOwner, int aWidth, int aHeight)
    : TComponent(AOwner), fWidth(std::max(aWidth, 1)), fHeight(std::max(aHeight, 1)),
      fData(new xo::TImageListData) {}

TCustomImageList::~TCustomImageList() = default;

// Sizes are at least 1. Clear raises OnChange only when the list had images.
void TCustomImageList::SetWidth(int Value) {
    Value = std::max(Value, 1);
    if (Value == fWidth) return;
    fWidth = Value;
    Clear();
}

void TCustomImageList::SetHeight(int Value) {
    Value = std::max(Value, 1);
    if (Value == fHeight) return;
    fHeight = Value;
    Clear();
}

int TCustomImageList::Count() const {
    return int(fData->images.size());
}

// Makes max(1, source width / w) images. For example, with w 16, a 40-wide source gives 2 images
// and columns 32..39 are dropped. A 10-wide source gives 1 image whose columns 10..15 stay
// transparent, as do rows below the source. Answers the index of the first image added.
static int AddImages(xo::TImageListData& d, int w, int h, const QImage& src,
                     const std::function<bool(int x, int y)>& transparent) {
    int count = std::max(1, src.width() / w);
    int first = int(d.images.size());
    for (int i = 0; i < count; ++i) {
        QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        for (int y = 0; y < h && y < src.height(); ++y) {
            auto* out = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < w; ++x) {
                int sx = i * w + x;
                if (sx >= src.width()) break;
                // Setting the alpha byte makes every kept pixel fully opaque, so images hold only
                // alpha 0 or 255.
                if (!transparent(sx, y)) out[x] = src.pixel(sx, y) | 0xFF000000u;
            }
        }
        d.images.push_back(std::move(img));
    }
    return first;
}

// Source and mask are both brought to ratio one so their coordinates match. Any mask pixel that is
// not black counts as transparent, and pixels outside the mask stay opaque.
int TCustomImageList::Add(TBitmap* Image, TBitmap* Mask) {
    if (!Image || Image->Empty()) return -1;
    const QImage src = AtRatioOne(BitmapImage(Image));
    const QImage maskImage = Mask && !Mask->Empty() ? AtRatioOne(BitmapImage(Mask)) : QImage();
    const QImage* mask = maskImage.isNull() ? nullptr : &maskImage;
    int first = AddImages(*fData, fWidth, fHeight, src, [mask](int x, int y) {
        if (!mask || x >= mask->width() || y >= mask->height()) return false;
        return (mask->pixel(x, y) & 0xFFFFFFu) != 0; // white in the mask: transparent
    });
    Change();
    return first;
}

// The comparison ignores alpha and matches the RGB value exactly.
int TCustomImageList::AddMasked(TBitmap* Image, TColor MaskColor) {
    if (!Image || Image->Empty()) return -1;
    const QImage src = AtRatioOne(BitmapImage(Image));
    // clDefault: the colour of the bottom-left pixel, as the framework takes it.
    QRgb key = MaskColor == clDefault ? src.pixel(0, src.height() - 1) : ToQColor(MaskColor).rgb();
    int first = AddImages(*fData, fWidth, fHeight, src, [&src, key](int x, int y) {
        return (src.pixel(x, y) & 0xFFFFFFu) == (key & 0xFFFFFFu);
    });
    Change();
    return first;
}

void TCustomImageList::Delete(int Index) {
    if (Index < 0 || Index >= Count()) return;
    fData->images.erase(fData->images.begin() + Index);
    Change();
}

void TCustomImageList::Clear() {
    if (fData->images.empty()) return;
    fData->images.clear();
    Change();
}

// Nothing is drawn for a null canvas, a bad index or a device context without an active painter.
// Source-over composition lets transparent pixels leave the canvas unchanged.
void TCustomImageList::Draw(TCanvas* Canvas, int X, int Y, int Index, bool Enabled) {
    if (!Canvas || Index < 0 || Index >= Count()) return;
    HDC dc = Canvas->Handle();
    QPainter* p = ActivePainter(dc);
    if (!p) return;
    SetMode(p, QPainter::CompositionMode_SourceOver);
    const QImage& img = fData->images[size_t(Index)];
    if (Enabled) {
        p->drawImage(QPoint(X, Y), img);
    } else {
        // Greyed: each opaque pixel becomes a light grey of its brightness.
        QImage grey = img.copy();
        for (int y = 0; y < grey.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
            for (int x = 0; x < grey.width(); ++x) {
                if (qAlpha(line[x]) == 0) continue;
                // Brightness g maps to 128 + g/2. For example, black becomes 128 and white becomes
                // 255, so greyed images are always light.
                int v = 128 + qGray(line[x]) / 2;
                line[x] = qRgb(v, v, v);
            }
        }
        p->drawImage(QPoint(X, Y), grey);
    }
    Drawn(dc);
}

// The image is painted over white, so its transparent pixels come out white. The painter's scope
// closes before the picture is handed to SetBitmapImage.
bool TCustomImageList::GetBitmap(int Index, TBitmap* Image) const {
    if (!Image || Index < 0 || Index >= Count()) return false;
    QImage out(fWidth, fHeight, QImage::Format_RGB32);
    out.fill(0xFFFFFFFF);
    {
        QPainter p(&out);
        p.drawImage(0, 0, fData->images[size_t(Index)]);
    }
    SetBitmapImage(Image, out);
    return true;
}

// The list itself is passed as the sender.
void TCustomImageList::Change() {
    if (fOnChange) fOnChange(this);
}
