// Printing of a schedule view through its own paint code: the component is switched for a
// while to the requested view, time range, first column and part sizes, its scaler and schema
// area print themselves (the offscreen paint's print path), and everything is put back.
#include "printing/xoSchemaPrinting.h"

#include "foundation/xoDoLater.h"
#include "model/xoWatch.h"
#include "platform/plScopeGuard.h"
#include "scaler/xoScaler.h"
#include "schedule/xoSchema.h"

#include <algorithm>
#include <vector>

namespace {
// Multi-page printing's overflow record; prints must not overlap. The reported columns are held
// by weak reference: a handler that runs while the page prints may remove them.
bool gRightOverflow = false;
bool gBottomOverflow = false;
xo::TWatch<TxoDataEntity> gRightObject;
xo::TWatch<TxoDataEntity> gBottomObject;

// Hears when a component is freed (a handler of the print may free the schedule it prints).
class TFreeWatch : public TComponent {
public:
    explicit TFreeWatch(TComponent* theTarget) : TComponent(nullptr), fTarget(theTarget) {
        if (fTarget) fTarget->FreeNotification(this);
    }
    ~TFreeWatch() override {
        if (fTarget) fTarget->RemoveFreeNotification(this);
    }
    bool Alive() const { return fTarget != nullptr; }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override {
        TComponent::Notification(AComponent, Operation);
        if (AComponent == fTarget && Operation == opRemove) fTarget = nullptr;
    }

private:
    TComponent* fTarget;
};

int Scaled(double v, double scale) { return int(Round(std::clamp(v * scale, -1e9, 1e9))); }

// The list index of a reported column, or -1 when the object is none or not a column of s.
int ColumnIndexOf(TxoSchema_ComBasic* s, TObject* o) {
    auto* c = dynamic_cast<TxoDataEntity_SchemaColumn*>(o);
    if (!c || c->GetDataList() != s->Columns()) return -1;
    return c->ListIndex();
}
} // namespace

void TxoPrintSchema::OnSizeCallbackInit() {
    gRightOverflow = gBottomOverflow = false;
    gRightObject.Watch(nullptr);
    gBottomObject.Watch(nullptr);
}

void TxoPrintSchema::OnSizeCallback(bool IsWidthNotHeight, int, TObject* theContextObject) {
    if (IsWidthNotHeight) {
        gRightOverflow = true;
        gRightObject.Watch(dynamic_cast<TxoDataEntity*>(theContextObject));
    } else {
        gBottomOverflow = true;
        gBottomObject.Watch(dynamic_cast<TxoDataEntity*>(theContextObject));
    }
}

void TxoPrintSchema::Print(TxoSchema_ComBasic* theSchema, HDC aHDC, int x, int y, int thePixLengthOfScale,
                           int thePixWidthOfScale, double xScale, double yScale, int theStartCol, int theStopCol,
                           TDateTime theStartDate, TDateTime theStopDate, bool theFlippedView, int& theUsedWidth,
                           int& theUsedHeight, int theCallBackRight, int theCallBackBottom,
                           const TOnSizeCallBack& theSizeCallBackEvent) {
    if (!theSchema) throw Exception("No schedule to print");
    if (!aHDC) throw Exception("Print needs a device context");
    // The handlers raised while printing may free the schedule (or its form): it stays whole
    // until the print is done, and the print ends there.
    xo::TComponentHold hold(theSchema);
    // The measuring context of pages printed without output.
    TBitmap measure(1, 1);
    HDC measureDC = measure.Canvas()->Handle();
    if (!theSchema->OnPrintToHdcNewPage) {
        PrintLoop(theSchema, aHDC, x, y, thePixLengthOfScale, thePixWidthOfScale, xScale, yScale, theStartCol,
                  theStopCol, theStartDate, theStopDate, theFlippedView, theUsedWidth, theUsedHeight, theCallBackRight,
                  theCallBackBottom, theSizeCallBackEvent);
        return;
    }
    int page = 1, pageHeight = -1, pageWidht = -1;
    bool goahead = true, render = true;
    int startCol = theStartCol;
    bool overflow = false;
    do {
        if (page > 1) {
            int next = -1;
            if (const int b = ColumnIndexOf(theSchema, gBottomObject.Get()); b >= 0) next = b;
            if (const int r = ColumnIndexOf(theSchema, gRightObject.Get()); r >= 0) next = r;
            // Every page takes at least one column; a report that does not move on ends the print.
            if (next <= startCol) break;
            startCol = next;
        }
        OnSizeCallbackInit();
        // The handler may free the schedule (an application closing its window from there):
        // the print ends, and nothing of the schedule is touched again.
        TFreeWatch schemaAlive(theSchema);
        const TOnPrintToHdcNewPage handler = theSchema->OnPrintToHdcNewPage;
        if (!handler) break; // taken away by the previous page's handler
        handler(theSchema, page, pageHeight, pageWidht, goahead, render);
        if (!schemaAlive.Alive() || theSchema->Destroying()) return;
        if (!goahead) break;
        PrintLoop(theSchema, render ? aHDC : measureDC, x, y, thePixLengthOfScale, thePixWidthOfScale, xScale, yScale,
                  startCol, theStopCol, theStartDate, theStopDate, theFlippedView, theUsedWidth, theUsedHeight,
                  pageWidht, pageHeight, [](bool w, int v, TObject* o) { OnSizeCallback(w, v, o); });
        if (theSchema->Destroying()) return;
        overflow = gRightOverflow || gBottomOverflow;
        ++page;
    } while (overflow);
}

void TxoPrintSchema::PrintLoop(TxoSchema_ComBasic* theSchema, HDC aHDC, int x, int y, int thePixLengthOfScale,
                               int thePixWidthOfScale, double xScale, double yScale, int theStartCol, int theStopCol,
                               TDateTime theStartDate, TDateTime theStopDate, bool theFlippedView, int& theUsedWidth,
                               int& theUsedHeight, int theCallBackRight, int theCallBackBottom,
                               const TOnSizeCallBack& theSizeCallBackEvent) {
    TxoSchema_ComBasic* s = theSchema;
    if (!s || !aHDC) throw Exception("Print needs a schedule and a device context");
    TxoDateScaler* scaler = s->Scaler();
    TxoOffscreenPaint* area = s->SchemaArea();
    TDataListColumns* cols = s->Columns();
    thePixLengthOfScale = std::max(0, thePixLengthOfScale);
    thePixWidthOfScale = std::max(0, thePixWidthOfScale);

    s->BeginUpdate();
    xo::ScopeExit endUpdate([&] {
        s->EndUpdate();
        s->InvalidateTA();
    });

    // Everything below is put back on every exit, in reverse order of change. Columns are
    // remembered by weak reference: a handler that runs while the schedule prints may remove
    // some, and the others get their own sizes back wherever they then stand.
    const bool oldFlip = s->FlipView();
    const TDateTime oldStart = scaler->Start(), oldStop = scaler->Stop();
    const int n = s->ColumnCount();
    struct TSaved {
        xo::TWatch<TxoDataEntity> column;
        int width, height, visibleWidth, visibleHeight;
    };
    std::vector<TSaved> saved;
    saved.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        TxoDataEntity_SchemaColumn* c = s->Column(i);
        saved.push_back(
            {xo::TWatch<TxoDataEntity>(c), c->GetWidth_FW(false), c->GetWidth_FW(true), c->itsVisibleWidth, c->itsVisibleHeight});
    }
    const int oldTopLeft = cols->GetTopLeftCol();
    const xo::TWatch<TxoDataEntity> oldTopColumn(s->Column(oldTopLeft));
    const TPoint oldQ = s->itsQuadPoint, oldF = s->itsFlippedQuadPoint;
    // The bounds the parts really have on screen. A part resized for the print without being
    // told (SetSizeDontTell) reads the print's size but still stands where the last layout put
    // it: before the layout is rebuilt, the parts read these again, or a layout that comes out
    // the same as the stored bounds would leave them where the print's layout had moved them.
    TRect placedScaler = scaler->BoundsRect(), placedArea = area->BoundsRect();
    bool changed = false;
    xo::ScopeExit restore([&] {
        if (!changed) return;
        s->itsQuadPoint = oldQ;
        s->itsFlippedQuadPoint = oldF;
        scaler->SetSizeDontTell(placedScaler);
        area->SetSizeDontTell(placedArea);
        auto savedColumn = [&](const TSaved& k) -> TxoDataEntity_SchemaColumn* {
            auto* c = static_cast<TxoDataEntity_SchemaColumn*>(k.column.Get());
            return c && c->GetDataList() == cols ? c : nullptr;
        };
        for (const TSaved& k : saved)
            if (TxoDataEntity_SchemaColumn* c = savedColumn(k)) {
                c->itsVisibleWidth = k.visibleWidth;
                c->itsVisibleHeight = k.visibleHeight;
            }
        // The same first shown column as before when it is still there.
        int top = oldTopLeft;
        if (auto* c = static_cast<TxoDataEntity_SchemaColumn*>(oldTopColumn.Get()); c && c->GetDataList() == cols)
            top = c->ListIndex();
        top = std::clamp(top, 0, std::max(0, s->ColumnCount() - 1));
        cols->SetTopLeftCol(top);
        top = cols->GetTopLeftCol();
        for (const TSaved& k : saved) {
            TxoDataEntity_SchemaColumn* c = savedColumn(k);
            if (!c) continue;
            const int i = c->ListIndex();
            if (i < top) continue; // scrolled out: takes no room
            if (cols->Header()) cols->Header()->SetSectionWidth(i, k.width);
            if (cols->FlippedHeader()) cols->FlippedHeader()->SetRowHeights(i, k.height);
        }
        scaler->SetStart(oldStart);
        scaler->SetStop(oldStop);
        // Through the other view and back, so that the layout is rebuilt from the restored
        // values and every part is placed again.
        s->SetFlipView(!oldFlip);
        TDoLater::DoAllNow();
        s->SetFlipView(oldFlip);
        TDoLater::DoAllNow();
        s->UpdatePartSize();
    });
    changed = true;

    s->SetFlipView(theFlippedView);
    TDoLater::DoAllNow();
    placedScaler = scaler->BoundsRect();
    placedArea = area->BoundsRect();
    scaler->SetStart(theStartDate);
    scaler->SetStop(theStopDate);
    if (n > 0) {
        theStartCol = std::clamp(theStartCol, 0, n - 1);
        theStopCol = std::min(theStopCol, n - 1);
        cols->SetTopLeftCol(theStartCol);
    }
    // The first shown column's handler may have removed columns.
    const int now = s->ColumnCount();
    if (now > 0) {
        theStartCol = std::clamp(theStartCol, 0, now - 1);
        theStopCol = std::min(theStopCol, now - 1);
    }
    if (theFlippedView)
        s->itsFlippedQuadPoint.Y = thePixWidthOfScale;
    else
        s->itsQuadPoint.X = thePixWidthOfScale;

    int usedLength = 0;
    if (now > 0)
        PrintColumns(s, aHDC, x, y, xScale, yScale, theStartCol, theStopCol, theFlippedView, usedLength,
                     theCallBackRight, theCallBackBottom, theSizeCallBackEvent);

    const TPoint Q = s->itsQuadPoint, F = s->itsFlippedQuadPoint;
    const TPoint D = theFlippedView ? F : Q;
    if (theFlippedView) {
        scaler->SetSizeDontTell(TRect(F.X, 0, F.X + thePixLengthOfScale, thePixWidthOfScale));
        area->SetSizeDontTell(TRect(F.X, F.Y, F.X + thePixLengthOfScale, F.Y + usedLength));
        scaler->Print(aHDC, x + Scaled(F.X, xScale), y, xScale, yScale, true);
    } else {
        scaler->SetSizeDontTell(TRect(0, Q.Y, thePixWidthOfScale, Q.Y + thePixLengthOfScale));
        area->SetSizeDontTell(TRect(Q.X, Q.Y, Q.X + usedLength, Q.Y + thePixLengthOfScale));
        scaler->Print(aHDC, x, y + Scaled(Q.Y, yScale), xScale, yScale, true);
    }
    if (area->Width() > 0 && area->Height() > 0)
        area->Print(aHDC, x + Scaled(D.X, xScale), y + Scaled(D.Y, yScale), xScale, yScale, true);
    theUsedWidth = Scaled(double(D.X) + area->Width(), xScale);
    theUsedHeight = Scaled(double(D.Y) + area->Height(), yScale);
}

void TxoPrintSchema::PrintColumns(TxoSchema_ComBasic* theSchema, HDC aHDC, int x, int y, double xScale, double yScale,
                                  int theStartCol, int theStopCol, bool theFlippedView, int& usedLength,
                                  int theCallBackRight, int theCallBackBottom,
                                  const TOnSizeCallBack& theSizeCallBackEvent) {
    usedLength = 0;
    if (!theSchema || !aHDC) return;
    TxoSchema_ComBasic* s = theSchema;
    TCanvas canvas;
    canvas.SetHandle(aHDC);
    xo::ScopeExit detach([&] { canvas.SetHandle(nullptr); });
    canvas.Font()->Assign(s->SchemaArea()->Font());
    TPoint oldOrigin;
    OffsetViewportOrgEx(aHDC, x, y, &oldOrigin);
    xo::ScopeExit origin([&] { SetViewportOrgEx(aHDC, oldOrigin.X, oldOrigin.Y); });

    const TPoint Q = s->itsQuadPoint, F = s->itsFlippedQuadPoint;
    double px = theFlippedView ? 0 : Q.X * xScale;
    double py = theFlippedView ? F.Y * yScale : 0;
    const int fontSize = canvas.Font()->Size();
    const double fontScale = TxoOffscreenPaint::GetFontScale(&canvas);
    canvas.Font()->SetSize(std::max(1, int(Round(fontSize * fontScale * yScale))));

    const int last = std::min(theStopCol, s->ColumnCount() - 1);
    for (int i = std::max(0, theStartCol); i <= last; ++i) {
        TxoDataEntity_SchemaColumn* c = s->Column(i);
        double cw, ch;
        int step;
        if (theFlippedView) {
            const int rh = c->GetWidth_FW(true);
            cw = F.X * xScale;
            ch = (rh + 1) * yScale;
            step = rh + 1;
        } else {
            const int w = c->GetWidth_FW(false);
            cw = w * xScale;
            ch = Q.Y * yScale;
            step = w;
        }
        // A column that would pass the limit goes to the next page, unless it is the page's
        // first: a page narrower than one column still takes it, or printing would never end.
        if (i > theStartCol && theSizeCallBackEvent) {
            if (!theFlippedView && theCallBackRight > 0 && px + cw - 1 > theCallBackRight) {
                theSizeCallBackEvent(true, int(Round(px)), c);
                break;
            }
            if (theFlippedView && theCallBackBottom > 0 && py + ch - 1 > theCallBackBottom) {
                theSizeCallBackEvent(false, int(Round(py)), c);
                break;
            }
        }
        const TRect cell(int(Round(px)), int(Round(py)), int(Round(px + cw)), int(Round(py + ch)));
        if (cell.Right > cell.Left && cell.Bottom > cell.Top) {
            const int savedDC = SaveDC(aHDC);
            HRGN clip = CreateRectRgn(x + cell.Left, y + cell.Top, x + cell.Right, y + cell.Bottom);
            SelectClipRgn(aHDC, clip);
            xo::ScopeExit unclip([&] {
                RestoreDC(aHDC, savedDC);
                DeleteObject(clip);
            });
            canvas.Brush()->SetStyle(bsClear);
            canvas.TextOut(cell.Left + 1, cell.Top + 1, c->Text());
            canvas.Brush()->SetStyle(bsSolid);
            canvas.Brush()->SetColor(0);
            canvas.FrameRect(TRect(cell.Left + 1, cell.Top + 1, cell.Right - 1, cell.Bottom - 1));
        }
        if (theFlippedView)
            py += ch;
        else
            px += cw;
        usedLength += step;
    }
}
