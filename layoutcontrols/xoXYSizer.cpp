// The two-axis sizer: following the mouse within the margins, the guide bars, the report.
#include "layoutcontrols/xoXYSizer.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>

namespace {

// Narrows a 64-bit sum to int by saturating, so margins or offsets near the int limits give
// INT_MIN or INT_MAX instead of wrapping around.
int ClampInt(int64_t v) {
    return int(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}

} // namespace

// Starts as a 5 by 5 square where it stands; both guide bars start hidden and get the parent only
// on the first drag move.
TXYSizer::TXYSizer(TComponent* AOwner) : TPanel(AOwner) {
    SetBounds(Left(), Top(), 5, 5);
    // Without an owner nobody would free the bars: the sizer does.
    itsOwnsPanels = AOwner == nullptr;
    itsPanelX = NewBar(AOwner);
    itsPanelY = NewBar(AOwner);
}

TXYSizer::~TXYSizer() {
    TPanel* x = itsPanelX;
    TPanel* y = itsPanelY;
    // Cleared first, so the removal notifications sent while each bar is deleted match neither
    // field.
    itsPanelX = itsPanelY = nullptr;
    if (itsOwnsPanels) {
        delete x;
        delete y;
    }
}

TPanel* TXYSizer::NewBar(TComponent* AOwner) {
    auto* bar = new TPanel(AOwner);
    bar->SetVisible(false);
    bar->SetCaption("");
    // A bar freed elsewhere, by its owner for instance, then clears its own field through
    // Notification.
    bar->FreeNotification(this);
    return bar;
}

void TXYSizer::FreeDeferred() {
    // The mouse handlers hold weak copies of itsAlive and return at their next expiry check.
    itsAlive.reset(); // freed inside a handler: whatever was running stops there
    TPanel::FreeDeferred();
}

void TXYSizer::Notification(TComponent* AComponent, TOperation Operation) {
    TPanel::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    if (AComponent == itsPanelX) itsPanelX = nullptr;
    if (AComponent == itsPanelY) itsPanelY = nullptr;
}

void TXYSizer::Paint() {
    TPanel::Paint();
    Canvas()->Brush()->SetStyle(bsSolid);
    Canvas()->Brush()->SetColor(clBlack);
    // Covers the panel's own painting with a solid black fill of the whole control.
    Canvas()->FillRect(TRect(0, 0, Width(), Height()));
}

void TXYSizer::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    std::weak_ptr<char> alive = itsAlive;
    TPanel::MouseDown(Button, Shift, X, Y);
    if (alive.expired()) return; // freed by a handler
    // The press point inside the sizer and the sizer's position at the press, the bases for the
    // move and for the report.
    itsDownPoint = TPoint(X, Y);
    itsDownMemPoint = TPoint(Left(), Top());
}

void TXYSizer::MouseMove(TShiftState Shift, int X, int Y) {
    std::weak_ptr<char> alive = itsAlive;
    TPanel::MouseMove(Shift, X, Y);
    if (alive.expired()) return;
    TWinControl* parent = Parent();
    if (!parent || !Shift.Contains(ssLeft)) return;
    TPoint p = parent->ScreenToClient(ClientToScreen(TPoint(X, Y)));
    TRect inside(itsLeftMargin, itsTopMargin, ClampInt(int64_t(parent->Width()) - itsRightMargin),
                 ClampInt(int64_t(parent->Height()) - itsBottomMargin));
    // A point outside the parent inset by the four margins leaves the sizer where it is; with a
    // width of 200 and margins of 10, x from 10 to 189 passes.
    if (!PtInRect(inside, p)) return;
    // Keeps the press point under the cursor: pressed at Y=2, mouse now at Y=7, the sizer moves 5
    // pixels down.
    int top = ClampInt(int64_t(Top()) + Y - itsDownPoint.Y);
    int left = ClampInt(int64_t(Left()) + X - itsDownPoint.X);
    SetBounds(left, top, Width(), Height());
    if (itsPanelX) {
        itsPanelX->SetParent(parent);
        // A 2-pixel line across the parent, 5 pixels in from each side, through the press point.
        itsPanelX->SetBounds(5, ClampInt(int64_t(top) + itsDownPoint.Y), parent->Width() - 10, 2);
    }
    if (itsPanelY) {
        itsPanelY->SetParent(parent);
        itsPanelY->SetBounds(ClampInt(int64_t(left) + itsDownPoint.X), 5, 2, parent->Height() - 10);
    }
    if (itsPanelX) itsPanelX->Show();
    if (itsPanelY) itsPanelY->Show();
}

void TXYSizer::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    std::weak_ptr<char> alive = itsAlive;
    TPanel::MouseUp(Button, Shift, X, Y);
    if (alive.expired()) return;
    if (itsOnResize)
        itsOnResize(this, TPoint(ClampInt(int64_t(Left()) - itsDownMemPoint.X),
                                 ClampInt(int64_t(Top()) - itsDownMemPoint.Y)));
    if (alive.expired()) return; // the receiver freed the sizer (its owner frees the bars)
    if (itsPanelX) itsPanelX->Hide();
    if (itsPanelY) itsPanelY->Hide();
}
