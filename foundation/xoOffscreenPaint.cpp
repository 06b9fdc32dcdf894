/*
 * A double-buffered panel: each screen paint sizes a bitmap to the control, fills it with the
 * control's colour, runs the paint hook (OffscreenPaint, whose base raises OnPaint) on it and
 * copies it to the screen through SmashPaint. Invalidate passes on only the first request after
 * each paint, and Repaint is held back while BeginUpdate calls outnumber EndUpdate calls. Print
 * reuses the same hook: it counts as printing, points OffscreenCanvas at a canvas over the
 * caller's device context, and restores context, clip, origin and bounds on every exit. Screen
 * paints arriving meanwhile draw nothing until EndPrint invalidates. Tab handling can be passed to
 * an aggregate owner through its tab callback.
 */
#include "foundation/xoOffscreenPaint.h"

#include "platform/plDisplay.h"
#include "platform/plScopeGuard.h"
#include "platform/plThreads.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

TxoOffscreenPaint::TxoOffscreenPaint(TComponent* AOwner) : TCustomPanel(AOwner) {
    fDrawBitmap = std::make_unique<TBitmap>();
    fOffscreenCanvas = fDrawBitmap->Canvas();
    TControlStyle style = ControlStyle();
    // Opaque: the platform does not paint the background before Paint, which covers every pixel
    // itself.
    style.Include(csOpaque);
    SetControlStyle(style);
    fUpdate = 0;
    fInvalidateCount = 0;
    SetFullRepaint(true);
    SetCaption("");
}

TxoOffscreenPaint::~TxoOffscreenPaint() {
    fAggregateOwnerInterface = nullptr;
    fAggregateOwner = nullptr;
    fOnAggregateTab = nullptr;
    fOffscreenCanvas = nullptr;
}

TCanvas* TxoOffscreenPaint::OffscreenCanvas() const {
    // Only during Print does the hook draw on the printer canvas; outside printing, or before
    // Print sets that canvas, it draws on the bitmap.
    if (IsPrinting() && fTemporaryPrintingCanvas) return fTemporaryPrintingCanvas;
    return fDrawBitmap->Canvas();
}

void TxoOffscreenPaint::OffscreenPaint() {
    if (FOnPaint) FOnPaint(this);
}

void TxoOffscreenPaint::Paint() {
    // A paint that arrives while printing draws nothing; EndPrint invalidates once printing is
    // over.
    if (IsPrinting()) return;
    // Reopens the gate in Invalidate: the next Invalidate, even one raised by the hook below,
    // reaches the platform again.
    fInvalidateCount = 0;
    const bool timed = fClocking && !ComponentState().Contains(csDesigning);
    const int64_t started = timed ? QueryPerformanceCounter() : 0;

    const int w = Width(), h = Height();
    // The buffer has as many device pixels as the screen shows, so that copying it is exact.
    xo::SetPixelRatio(fDrawBitmap.get(), xo::PixelRatio(Canvas()->Handle()));
    fDrawBitmap->SetSize(w, h);
    TCanvas* c = fDrawBitmap->Canvas();
    c->SetFont(Font());
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(Color());
    // The hook draws onto a bitmap already cleared to the control's colour.
    c->FillRect(TRect(0, 0, w, h));
    OffscreenPaint();
    SmashPaint();

    // The timing is drawn on the screen after the copy, so it overlays the picture: the mean
    // counter ticks per paint, e.g. fPerf 3000 over 3 paints prints "1000".
    if (timed) {
        fPerf += QueryPerformanceCounter() - started;
        ++fPerfCount;
        char text[64];
        std::snprintf(text, sizeof text, "%g", double(fPerf) / double(fPerfCount));
        TCanvas* screen = Canvas();
        screen->Brush()->SetStyle(bsSolid);
        screen->Brush()->SetColor(clBlack);
        screen->Font()->SetColor(clWhite);
        screen->TextOut(10, 10, text);
    }
}

void TxoOffscreenPaint::SmashPaint() {
    const int w = Width(), h = Height();
    // The right and bottom insets stay out of the copy: with w 200, h 100 and both insets 16,
    // pixels 0..184 by 0..84 are copied and the corner 184..200 by 84..100 is filled in button
    // face.
    TRect copied(0, 0, w - fHorzInset, h - fVertInset);
    TCanvas* screen = Canvas();
    screen->CopyRect(copied, fDrawBitmap->Canvas(), copied);
    if (fHorzInset > 0 && fVertInset > 0) {
        TColor old = screen->Brush()->Color();
        screen->Brush()->SetColor(clBtnFace);
        screen->FillRect(TRect(w - fHorzInset, h - fVertInset, w, h));
        screen->Brush()->SetColor(old);
    }
}

void TxoOffscreenPaint::PossibleScroll(TScrollDirection) {}

void TxoOffscreenPaint::BeginUpdate() {
    // Saturates instead of overflowing.
    if (fUpdate < INT32_MAX) ++fUpdate;
}

// An EndUpdate without its BeginUpdate is ignored: a negative count would block Repaint for good.
void TxoOffscreenPaint::EndUpdate() {
    if (fUpdate > 0) --fUpdate;
    Invalidate();
}

void TxoOffscreenPaint::Repaint() {
    // Only Repaint waits for the update count; Invalidate still goes through.
    if (fUpdate == 0) TCustomPanel::Repaint();
}

void TxoOffscreenPaint::Invalidate() {
    // Invalidations are merged: only the first after a paint calls the platform and is counted in
    // InvalidationsPassed.
    ++fInvalidateCount;
    if (fInvalidateCount == 1) {
        ++fInvalidationsPassed;
        TCustomPanel::Invalidate();
    }
}

void TxoOffscreenPaint::WndProc(TMessage& Message) {
    // With an aggregate owner, a Tab key-down is handed to the owner's Tab navigation and never
    // reaches the panel.
    if (Message.Msg == WM_KEYDOWN && Message.WParam == VK_TAB && fAggregateOwner && fOnAggregateTab) {
        fOnAggregateTab(true);
        return;
    }
    TCustomPanel::WndProc(Message);
}

void TxoOffscreenPaint::WMEraseBkgnd(TWMEraseBkgnd& Message) { Message.SetResult(1); }

void TxoOffscreenPaint::WMSetFocus(TWMSetFocus& Message) {
    TCustomPanel::WMSetFocus(Message);
    Invalidate();
}

void TxoOffscreenPaint::WMKillFocus(TWMKillFocus& Message) {
    TCustomPanel::WMKillFocus(Message);
    Invalidate();
}

void TxoOffscreenPaint::CMFocusChanged(TCMFocusChanged& Message) {
    TCustomPanel::CMFocusChanged(Message);
    Invalidate();
}

void TxoOffscreenPaint::CMWantSpecialKey(TCMWantSpecialKey& Message) {
    const uint16_t key = Message.CharCode();
    // Characters in the special set are claimed by the panel, so their key presses come to it
    // rather than to dialog navigation.
    if (key < 256 && fSetSpecialOfChar.Contains(static_cast<unsigned char>(key))) {
        Message.SetResult(1);
        return;
    }
    // Tab is claimed when the host answers that it takes it; the key-down then reaches WndProc,
    // which lets the host navigate.
    if (key == VK_TAB && fOnAggregateTab && fOnAggregateTab(false)) {
        Message.SetResult(1);
        return;
    }
    TCustomPanel::CMWantSpecialKey(Message);
}

void TxoOffscreenPaint::WMMouseWheel(TWMMouseWheel& Message) {
    TCustomPanel::WMMouseWheel(Message);
    if (fOnWheelScroll) fOnWheelScroll(Message);
}

void TxoOffscreenPaint::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) {
    // Only one direction per call, tested in this order; the bottom and right margins of 5 pixels
    // lie inside the insets.
    if (Y < 5)
        PossibleScroll(tsdUp);
    else if (Y > Height() - fVertInset - 5)
        PossibleScroll(tsdDown);
    else if (X < 5)
        PossibleScroll(tsdLeft);
    else if (X > Width() - fHorzInset - 5)
        PossibleScroll(tsdRight);
    TCustomPanel::DragOver(Source, X, Y, State, Accept);
}

// ---- Printing -------------------------------------------------------------------------------
void TxoOffscreenPaint::BeginPrint() { ++fIsPrinting; }

void TxoOffscreenPaint::EndPrint() {
    // An EndPrint without its BeginPrint is ignored.
    if (fIsPrinting <= 0) return;
    --fIsPrinting;
    if (fIsPrinting == 0) {
        // Paints that came while printing drew nothing, and invalidations made then may have
        // been used up by them: this one must reach the screen whatever the count says.
        fInvalidateCount = 0;
        Invalidate();
    }
}

double TxoOffscreenPaint::GetFontScale(TCanvas* aCanvas) {
    if (!aCanvas) return 1;
    // Leaves the canvas font at 8 points. Example: an "X" 52 pixels high gives 13 / 52 = 0.25.
    aCanvas->Font()->SetSize(8);
    int h = aCanvas->TextHeight("X");
    return h == 0 ? 1.0 : 13.0 / h;
}

void TxoOffscreenPaint::CalculateFontScale() { fPrintFontscale = GetFontScale(OffscreenCanvas()); }

void TxoOffscreenPaint::PrintResizeFont() {
    if (!IsPrinting()) return;
    TFont* font = OffscreenCanvas()->Font();
    int FontSize = font->Size();
    bool DefaultResize = true;
    if (fOnPrintResizeFont) {
        fOnPrintResizeFont(this, FontSize, DefaultResize);
        // A handler that clears DefaultResize sets the size itself; otherwise the size is
        // multiplied by the font scale and the vertical print scale, e.g. 10 * 0.25 * 4 = 10.
        if (!DefaultResize) font->SetSize(FontSize);
    }
    if (DefaultResize) font->SetSize(int(Round(FontSize * fPrintFontscale * PrintScaley())));
}

void TxoOffscreenPaint::SetSizeDontTell(const TRect& aRect) { UpdateBoundsRect(aRect); }

void TxoOffscreenPaint::SetActiveXOwner(void* aAggregateOwnerInterface, TWinControl* aAggregateOwner,
                                        TOnTab aOnAggregateTab) {
    fAggregateOwnerInterface = aAggregateOwnerInterface;
    fAggregateOwner = aAggregateOwner;
    fOnAggregateTab = std::move(aOnAggregateTab);
}

// A scale is refused unless it is a finite number from 0 to kMaxPrintScale (0 means 1) and the
// printed size stays within the coordinates a device context takes.
static void CheckPrintScale(double aScale, int aSize = 0) {
    constexpr double kMaxPrintedSize = double(1 << 28);
    // Written negated so that a NaN scale, which fails every comparison, is refused too.
    if (!(aScale >= 0 && aScale <= TxoOffscreenPaint::kMaxPrintScale))
        throw Exception("Invalid print scale");
    // Example: a width of 300000 at scale 1000 prints 3e8 pixels, above 2^28 (268435456), and is
    // refused.
    if (double(aSize) * (aScale == 0 ? 1 : aScale) > kMaxPrintedSize) throw Exception("Invalid print scale");
}

void TxoOffscreenPaint::InternalSetPrintScalex(double scale) {
    CheckPrintScale(scale);
    FPrintScalex = scale;
}

void TxoOffscreenPaint::InternalSetPrintScaley(double scale) {
    CheckPrintScale(scale);
    FPrintScaley = scale;
}

void TxoOffscreenPaint::Print(HDC aHDC, int x, int y, double aScaleX, double aScaleY, bool aUpdateBounds) {
    // All checks come before any state changes, so a refused call leaves the panel as it was.
    if (!aHDC) throw Exception("Print needs a device context");
    const int l = Left(), t = Top(), w = Width(), h = Height();
    CheckPrintScale(aScaleX, w);
    CheckPrintScale(aScaleY, h);
    FPrintx = x;
    FPrinty = y;
    FPrintScalex = aScaleX;
    FPrintScaley = aScaleY;
    // Without aUpdateBounds the control keeps its own size and the clip covers w by h device
    // pixels.
    const int pw = aUpdateBounds ? int(Round(w * PrintScalex())) : w;
    const int ph = aUpdateBounds ? int(Round(h * PrintScaley())) : h;
    // The printed area on the device, kept within the integer range.
    auto deviceEdge = [](int64_t v) { return int(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };

    // Everything below is undone on every exit, also when the paint hook raises.
    TPoint oldOrigin;
    bool originSaved = false;
    HRGN savedClip = nullptr;
    HRGN printClip = nullptr;
    int hadClip = 0;
    // The canvas selects the view's font, colours and brush into the context while painting:
    // the caller gets its context back as it gave it.
    const int savedDC = SaveDC(aHDC);
    // Registered before the changes; the flags and handles let it undo only the steps that ran, in
    // reverse order, and EndPrint last triggers the repaint of the screen.
    xo::ScopeExit restore([&] {
        if (printClip) {
            SelectClipRgn(aHDC, hadClip == 1 ? savedClip : nullptr);
            DeleteObject(printClip);
        }
        if (savedClip) DeleteObject(savedClip);
        delete fTemporaryPrintingCanvas;
        fTemporaryPrintingCanvas = nullptr;
        if (originSaved) SetViewportOrgEx(aHDC, oldOrigin.X, oldOrigin.Y);
        if (savedDC) RestoreDC(aHDC, savedDC);
        SetSizeDontTell(TRect(l, t, l + w, t + h));
        EndPrint();
    });

    SetSizeDontTell(TRect(l, t, l + pw, t + ph));
    // Made before BeginPrint so that OffscreenCanvas hands it to the hook as soon as printing
    // counts.
    fTemporaryPrintingCanvas = new TCanvas;
    BeginPrint();
    originSaved = GetViewportOrgEx(aHDC, &oldOrigin);
    // The hook draws from (0, 0) and lands at (x, y).
    SetViewportOrgEx(aHDC, x, y);
    savedClip = CreateRectRgn(0, 0, 0, 0);
    // GetClipRgn answers 1 when the context had a clip region, copied into savedClip; otherwise
    // the restore selects none.
    hadClip = GetClipRgn(aHDC, savedClip);
    fTemporaryPrintingCanvas->SetHandle(aHDC);
    // Clip regions are in device coordinates, untouched by the viewport origin, so this one starts
    // at (x, y) itself; deviceEdge keeps x + pw within int.
    printClip = CreateRectRgn(x, y, deviceEdge(int64_t(x) + pw), deviceEdge(int64_t(y) + ph));
    SelectClipRgn(aHDC, printClip);
    // Measured on the printer canvas.
    CalculateFontScale();
    OffscreenPaint();
    // Back to the caller's clip before the hook, as a finished print would leave it.
    SelectClipRgn(aHDC, hadClip == 1 ? savedClip : nullptr);
    DeleteObject(printClip);
    printClip = nullptr;
    // Runs while still printing, with the print scales and printed bounds in force; the bounds and
    // printing state are reset only by the scope exit after it.
    if (fOnPrintBeforeResettingScale) fOnPrintBeforeResettingScale(this);
}
