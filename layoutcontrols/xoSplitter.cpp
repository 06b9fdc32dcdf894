// The splitter: finding the attached sibling, the drag with its inverted line on the parent, and
// applying the new size.
#include "layoutcontrols/xoSplitter.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>

namespace {

int ClampInt(int64_t v) {
    return int(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}

bool Horizontal(TAlign a) {
    return a == alLeft || a == alRight;
}

} // namespace

TxoSplitter::TxoSplitter(TComponent* AOwner) : TGraphicControl(AOwner) {
    SetAlign(alLeft);
    SetWidth(3);
    SetCursor(crHSplit);
    SetParentColor(true);
}

TxoSplitter::~TxoSplitter() {
    // Freed in the middle of a drag: the device context and the brush go back.
    FinishDrag();
    if (FBrush) DeleteObject(FBrush);
}

void TxoSplitter::SetBeveled(bool Value) {
    FBeveled = Value;
    Repaint();
}

void TxoSplitter::RequestAlign() {
    TGraphicControl::RequestAlign();
    UpdateCursor();
}

void TxoSplitter::SetAlign(TAlign Value) {
    TAlign was = Align();
    // Turned across: the bar keeps its thickness (a new one has none along the other axis).
    bool across =
        Horizontal(was) != Horizontal(Value) && Value != alNone && Value != alClient && Value != alCustom;
    if (across && Horizontal(Value) && Width() == 0) SetWidth(Height());
    if (across && !Horizontal(Value) && Height() == 0) SetHeight(Width());
    TGraphicControl::SetAlign(Value);
    UpdateCursor();
}

void TxoSplitter::UpdateCursor() {
    if (Cursor() != crVSplit && Cursor() != crHSplit) return;
    SetCursor(Align() == alTop || Align() == alBottom ? crVSplit : crHSplit);
}

bool TxoSplitter::CanResize(int& NewSize) {
    bool accept = true;
    if (FOnCanResize) FOnCanResize(this, NewSize, accept);
    return accept;
}

bool TxoSplitter::DoCanResize(int& NewSize) {
    std::weak_ptr<char> alive = FAlive;
    bool accept = CanResize(NewSize);
    if (alive.expired()) return false; // the handler freed the splitter
    if (accept && int64_t(NewSize) <= int64_t(FMinSize)) NewSize = 0;
    return accept;
}

int TxoSplitter::Min() const {
    return int(std::min<unsigned>(FMinSize, INT_MAX));
}

TControl* TxoSplitter::FindControl() const {
    TWinControl* parent = Parent();
    if (!parent) return nullptr;
    TPoint p(Left(), Top());
    switch (Align()) {
    case alLeft:
        p.X -= 1;
        break;
    case alRight:
        p.X += Width();
        break;
    case alTop:
        p.Y -= 1;
        break;
    case alBottom:
        p.Y += Height();
        break;
    default:
        return nullptr;
    }
    // A collapsed neighbour has no pixel of its own: its edge on the splitter's side counts.
    bool before = Align() == alLeft || Align() == alTop;
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* c = parent->Controls(i);
        if (!c || c == this || !c->Visible() || !c->Enabled()) continue;
        TRect r = c->BoundsRect();
        if (r.Right == r.Left) (before ? r.Left : r.Right) += before ? -1 : 1;
        if (r.Bottom == r.Top) (before ? r.Top : r.Bottom) += before ? -1 : 1;
        if (PtInRect(r, p)) return c;
    }
    return nullptr;
}

int TxoSplitter::ControlSize() const {
    if (!FControl) return 0;
    return Horizontal(Align()) ? FControl->Width() : FControl->Height();
}

void TxoSplitter::CalcSplitSize(int X, int Y, int& NewSize, int& Split) const {
    TAlign a = Align();
    int64_t split = Horizontal(a) ? int64_t(X) - FDownPos.X : int64_t(Y) - FDownPos.Y;
    int64_t s = (a == alLeft || a == alTop) ? ControlSize() + split : ControlSize() - split;
    int64_t n = std::max<int64_t>(s, Min());
    n = std::min<int64_t>(n, FMaxSize);
    // A parent too small for MinSize gives no room at all rather than a negative size.
    n = std::max<int64_t>(n, 0);
    if (n != s) split += (a == alRight || a == alBottom) ? s - n : n - s;
    NewSize = ClampInt(n);
    Split = ClampInt(split);
}

void TxoSplitter::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    std::weak_ptr<char> alive = FAlive;
    TGraphicControl::MouseDown(Button, Shift, X, Y);
    if (alive.expired() || Button != mbLeft) return;
    if (FControl) FinishDrag(); // a press that never saw its release
    TWinControl* parent = Parent();
    FControl = FindControl();
    FDownPos = TPoint(X, Y);
    if (!FControl || !parent) {
        FControl = nullptr;
        return;
    }
    FControl->FreeNotification(this);
    // The room the control may take: what the other controls aligned on this axis leave.
    bool horz = Horizontal(Align());
    int64_t room = horz ? parent->ClientWidth() : parent->ClientHeight();
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* c = parent->Controls(i);
        if (!c || !c->Visible()) continue;
        TAlign ca = c->Align();
        if (horz && (ca == alLeft || ca == alRight)) room -= c->Width();
        if (!horz && (ca == alTop || ca == alBottom)) room -= c->Height();
    }
    FMaxSize = ClampInt(room - Min() + ControlSize());
    // The size the control has now: a release there changes nothing, whoever sized it last.
    FOldSize = ControlSize();
    CalcSplitSize(X, Y, FNewSize, FSplit);
    FLineWnd = parent->Handle();
    FLineDC = GetDCEx(FLineWnd, nullptr, DCX_CACHE | DCX_CLIPSIBLINGS | DCX_LOCKWINDOWUPDATE);
    if (FResizeStyle == rsPattern && FLineDC) {
        if (!FBrush) {
            TBitmap checker(8, 8);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    checker.Canvas()->SetPixels(x, y, (x + y) % 2 ? clWhite : clBlack);
            FBrush = CreatePatternBrush(&checker);
        }
        FPrevBrush = SelectObject(FLineDC, FBrush);
        FBrushSelected = true;
    }
    if (ShowsLine()) DrawLine();
}

void TxoSplitter::MouseMove(TShiftState Shift, int X, int Y) {
    // Handlers may free the splitter: after each, it is looked at only when it still exists.
    std::weak_ptr<char> alive = FAlive;
    TGraphicControl::MouseMove(Shift, X, Y);
    if (alive.expired() || !FControl) return;
    if (!Shift.Contains(ssLeft)) {
        // The release went elsewhere (the capture was taken away): the drag is over, unapplied.
        FinishDrag();
        return;
    }
    int newSize = 0, split = 0;
    CalcSplitSize(X, Y, newSize, split);
    if (!DoCanResize(newSize) || alive.expired()) return;
    if (!FControl) return; // the handler ended the drag
    RemoveLine();
    FNewSize = newSize;
    FSplit = split;
    if (FResizeStyle == rsUpdate) UpdateControlSize();
    if (alive.expired()) return;
    if (ShowsLine() && FControl) DrawLine();
}

void TxoSplitter::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    std::weak_ptr<char> alive = FAlive;
    TGraphicControl::MouseUp(Button, Shift, X, Y);
    if (alive.expired() || !FControl) return;
    RemoveLine();
    UpdateControlSize();
    if (alive.expired()) return;
    StopSizing();
}

void TxoSplitter::DrawLine() {
    FLineVisible = !FLineVisible;
    if (!FLineDC) return;
    TPoint p(Left(), Top());
    if (Horizontal(Align()))
        p.X = ClampInt(int64_t(p.X) + FSplit);
    else
        p.Y = ClampInt(int64_t(p.Y) + FSplit);
    PatBlt(FLineDC, p.X, p.Y, Width(), Height(), PATINVERT);
}

void TxoSplitter::RemoveLine() {
    if (FLineVisible) DrawLine();
}

void TxoSplitter::UpdateControlSize() {
    if (!FControl || FNewSize == FOldSize) return;
    TControl* c = FControl;
    std::weak_ptr<char> alive = FAlive;
    switch (Align()) {
    case alLeft:
        c->SetWidth(FNewSize);
        break;
    case alTop:
        c->SetHeight(FNewSize);
        break;
    case alRight:
    case alBottom:
        // The far edge stays: the control grows or shrinks towards the splitter. One move, with
        // the alignment on, so that the control counts as the one that asked to be aligned: a
        // collapsed control shares its edge with the bar and would otherwise lose the tie to it
        // and reappear on the far side of the bar.
        if (Align() == alRight)
            c->SetBounds(ClampInt(int64_t(c->Left()) + c->Width() - FNewSize), c->Top(), FNewSize,
                         c->Height());
        else
            c->SetBounds(c->Left(), ClampInt(int64_t(c->Top()) + c->Height() - FNewSize), c->Width(),
                         FNewSize);
        break;
    default:
        break;
    }
    if (alive.expired()) return; // freed by a handler of the resized control
    Update();
    FOldSize = FNewSize;
    Moved();
}

void TxoSplitter::FinishDrag() {
    RemoveLine();
    FLineVisible = false;
    FControl = nullptr;
    if (FLineDC) {
        if (FBrushSelected) SelectObject(FLineDC, FPrevBrush);
        ReleaseDC(FLineWnd, FLineDC);
    }
    FBrushSelected = false;
    FPrevBrush = nullptr;
    FLineDC = nullptr;
    FLineWnd = nullptr;
    if (FBrush) {
        DeleteObject(FBrush);
        FBrush = nullptr;
    }
}

void TxoSplitter::StopSizing() {
    FinishDrag();
    Moved();
}

void TxoSplitter::Moved() {
    if (FOnMoved) FOnMoved(this);
}

void TxoSplitter::VisibleChanged() {
    TGraphicControl::VisibleChanged();
    if (!Visible() && FControl) FinishDrag(); // no line may stay behind a hidden bar
}

void TxoSplitter::Notification(TComponent* AComponent, TOperation Operation) {
    TGraphicControl::Notification(AComponent, Operation);
    // The control being resized is freed: the drag ends without it.
    if (Operation == opRemove && AComponent && AComponent == FControl) FinishDrag();
}

void TxoSplitter::Paint() {
    TCanvas* c = Canvas();
    TRect r = ClientRect();
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(Color());
    c->FillRect(r);
    if (FBeveled) {
        if (Horizontal(Align()))
            InflateRect(r, -1, 2);
        else
            InflateRect(r, 2, -1);
        OffsetRect(r, 1, 1);
        c->Brush()->SetColor(clBtnHighlight);
        c->FrameRect(r);
        OffsetRect(r, -2, -2);
        c->Brush()->SetColor(clBtnShadow);
        c->FrameRect(r);
    }
    if (ComponentState().Contains(csDesigning)) {
        c->Pen()->SetStyle(psDot);
        c->Pen()->SetMode(pmXor);
        c->Pen()->SetColor(0x00FFD8CE);
        c->Brush()->SetStyle(bsClear);
        c->Rectangle(0, 0, Width(), Height());
        c->Pen()->SetStyle(psSolid);
        c->Pen()->SetMode(pmCopy);
        c->Brush()->SetStyle(bsSolid);
    }
    if (FOnPaint) FOnPaint(this);
}
