// TWinControl: children, alignment, focus and tab order, keyboard messages and the dispatch
// of window messages.
#include "platform/internal/plControlGlue.h"
#include "platform/plControls.h"
#include "platform/plForms.h"

#include <QWidget>

#include <algorithm>
#include <climits>

using namespace xo;
using namespace xo::qt;

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner), fImpl(std::make_unique<TWinControlImpl>()) {}

TWinControl::~TWinControl() {
    // Runs before any child is deleted, while this control is still whole; AlignControl later
    // refuses to run once csDestroying is in the component state.
    Destroying();
    // Children go first, last in the list first; each takes itself out of the list.
    while (!fWinControls.empty() || !fControls.empty()) {
        // Windowed children are deleted before any windowless one. The loop only ends because each
        // deletion shrinks one of the two lists.
        TControl* c = !fWinControls.empty() ? static_cast<TControl*>(fWinControls.back()) : fControls.back();
        delete c;
    }
    // The window is released only after every child has gone.
    DestroyWnd();
}

// ---- Children -------------------------------------------------------------------------------
TControl* TWinControl::Controls(int Index) const {
    if (Index < 0) return nullptr;
    if (size_t(Index) < fControls.size()) return fControls[size_t(Index)];
    size_t w = size_t(Index) - fControls.size();
    return w < fWinControls.size() ? fWinControls[w] : nullptr;
}

bool TWinControl::ContainsControl(TControl* Control) const {
    // Walks up the Parent chain. The answer is true for this control itself and for any
    // descendant, and false when the chain ends without meeting this control.
    while (Control && Control != this)
        Control = Control->Parent();
    return Control != nullptr;
}

// Pos is compared with each child's BoundsRect, so it uses the same coordinates as those bounds.
// Windowed children are tested before windowless ones, and within each list the last added is
// tested first. Hidden children never match, and disabled ones match only if AllowDisabled is set.
TControl* TWinControl::ControlAtPos(const TPoint& Pos, bool AllowDisabled, bool AllowWinControls) const {
    auto hit = [&](TControl* c) {
        return c->Visible() && (AllowDisabled || c->Enabled()) && c->BoundsRect().Contains(Pos);
    };
    if (AllowWinControls)
        for (auto it = fWinControls.rbegin(); it != fWinControls.rend(); ++it)
            if (hit(*it)) return *it;
    for (auto it = fControls.rbegin(); it != fControls.rend(); ++it)
        if (hit(*it)) return *it;
    return nullptr;
}

void TWinControl::InsertControl(TControl* AControl) {
    // Inserting a control that already has this parent does nothing.
    if (!AControl || AControl->fParent == this) return;
    AControl->fParent = this;
    AControl->fHoldingParent = this;
    if (auto* wc = dynamic_cast<TWinControl*>(AControl)) {
        fWinControls.push_back(wc);
        fTabList.push_back(wc);
        // Windowed children join the end of the tab order. Their widgets are only made or
        // reattached once this control has a widget of its own.
        if (fImpl->widget) {
            if (wc->HandleAllocated())
                wc->AttachWidget();
            else
                wc->CreateWnd();
        }
    } else {
        fControls.push_back(AControl);
    }
    // These let the child take on the parent's colour, font and hint setting.
    AControl->Perform(CM_PARENTCOLORCHANGED, 0, 0);
    AControl->Perform(CM_PARENTFONTCHANGED, 0, 0);
    AControl->Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
    // A windowless child is drawn by its parent, so its area is repainted.
    if (!dynamic_cast<TWinControl*>(AControl)) AControl->Invalidate();
    if (AControl->Align() != alNone) AlignControl(AControl);
}

void TWinControl::RemoveControl(TControl* AControl) {
    if (!AControl || AControl->fParent != this) return;
    // The form must stop pointing at the control as its focused one before the control leaves.
    if (TForm* f = GetParentForm(this)) f->DefocusControl(AControl);
    // The child under the pointer is forgotten, so no later message is sent to a control that has
    // gone.
    if (fImpl->hover == AControl) fImpl->hover = nullptr;
    // Found by address: a control on its way out of its destructor is no longer what it was.
    bool leaving = AControl->ComponentState().Contains(csDestroying);
    auto w = std::find(fWinControls.begin(), fWinControls.end(), AControl);
    TWinControl* wc = nullptr;
    if (w != fWinControls.end()) {
        wc = *w;
        fWinControls.erase(w);
        fTabList.erase(std::remove(fTabList.begin(), fTabList.end(), wc), fTabList.end());
    } else {
        // Invalidated while fParent still points here, so the area the child covered in this
        // control is repainted.
        AControl->Invalidate();
        fControls.erase(std::remove(fControls.begin(), fControls.end(), AControl), fControls.end());
    }
    AControl->fParent = nullptr;
    AControl->fHoldingParent = nullptr;
    if (wc && !leaving) wc->AttachWidget(); // out of this window: its widget waits without a parent
    // The gap the aligned child leaves is closed by a full realignment.
    if (AControl->Align() != alNone) AlignControl(nullptr);
}

// Children get the message in Controls order. The first one that sets a nonzero Result stops the
// broadcast.
void TWinControl::Broadcast(TMessage& Message) {
    for (int i = 0; i < ControlCount(); ++i) {
        Controls(i)->WndProc(Message);
        if (Message.Result != 0) return;
    }
}

void TWinControl::NotifyControls(uint32_t Msg) {
    // Result starts at 0, so every child hears the notification unless one of them answers.
    TMessage m{Msg, 0, 0, 0};
    Broadcast(m);
}

// ---- Bounds ---------------------------------------------------------------------------------
TRect TWinControl::ClientRect() const {
    int nc = NonClientInset();
    // The inset is taken off each side, and the result never goes below 0. Example: width 100 with
    // inset 2 gives 96, while width 3 gives max(0, -1) = 0.
    return TRect(0, 0, std::max(0, fWidth - 2 * nc), std::max(0, fHeight - 2 * nc));
}

// Screen coordinates of the client area's top-left corner. Without a widget, the value is built
// from the parents' client origins. Example: parent origin (10,20), fLeft 5, fTop 7 and inset 1
// give (16,28).
TPoint TWinControl::ClientOrigin() const {
    int nc = NonClientInset();
    if (fImpl->widget) {
        QPoint g = fImpl->widget->mapToGlobal(QPoint(nc, nc));
        return TPoint(g.x(), g.y());
    }
    if (fParent) {
        TPoint p = fParent->ClientOrigin();
        return TPoint(p.X + fLeft + nc, p.Y + fTop + nc);
    }
    return TPoint(fLeft + nc, fTop + nc);
}

void TWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    // Negative sizes are clamped to 0, before the comparison, so -5 and 0 count as the same width.
    AWidth = std::max(AWidth, 0);
    AHeight = std::max(AHeight, 0);
    bool moved = ALeft != fLeft || ATop != fTop;
    bool resized = AWidth != fWidth || AHeight != fHeight;
    // Unchanged bounds send no WM_SIZE and request no alignment.
    if (!moved && !resized) return;
    NoteMove(moved);
    fLeft = ALeft;
    fTop = ATop;
    fWidth = AWidth;
    fHeight = AHeight;
    UpdateWidgetGeometry();
    if (resized) {
        if (fImpl->widget) InvalidateRect(fImpl->handle, nullptr, true);
        // WM_SIZE is held back while loading. Loaded realigns once loading is over. The LPARAM
        // carries the client size, not the outer size.
        if (!ComponentState().Contains(csLoading)) {
            TRect c = ClientRect();
            Perform(WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.Width(), c.Height()));
        }
    }
    RequestAlign();
}

void TWinControl::WMSize(TWMSize&) {
    // A size change lays out this control's own aligned children again. The Resize event is
    // skipped while loading.
    Realign();
    if (!ComponentState().Contains(csLoading)) Resize();
}

// Every ancestor must be visible. The top of the chain then decides by its host's visibility or by
// its own widget.
bool TWinControl::Showing() const {
    if (!Visible()) return false;
    if (fParent) return fParent->Showing();
    if (fImpl->host) return fImpl->host->isVisible();
    return fImpl->widget && fImpl->widget->isVisible();
}

// ---- Alignment ------------------------------------------------------------------------------
void TWinControl::DisableAlign() {
    // Calls nest as a counter. Requests made while it is above 0 are only recorded in
    // csAlignmentNeeded.
    ++fAlignLevel;
}

void TWinControl::EnableAlign() {
    if (fAlignLevel > 0) --fAlignLevel;
    // Example: after two DisableAlign calls and three alignment requests, the first EnableAlign
    // only brings the level to 1. The second EnableAlign runs a single Realign.
    if (fAlignLevel == 0 && fControlState.Contains(csAlignmentNeeded)) Realign();
}

void TWinControl::Realign() {
    AlignControl(nullptr);
}

void TWinControl::AlignControl(TControl* AControl) {
    TComponentState cs = ComponentState();
    if (cs.Contains(csDestroying) || cs.Contains(csLoading)) return;
    // While alignment is disabled, the request is only remembered.
    if (fAlignLevel != 0) {
        fControlState.Include(csAlignmentNeeded);
        return;
    }
    // Keeps the level above 0 while children are placed, so any alignment request reached during
    // the pass only sets the flag. The flag is then cleared, so one pass does not start another.
    DisableAlign();
    TRect r = ClientRect();
    AlignControls(AControl, r);
    fControlState.Exclude(csAlignmentNeeded);
    EnableAlign();
}

// The client rectangle is used as it is here.
void TWinControl::AdjustClientRect(TRect&) {}

void TWinControl::AlignControls(TControl* AControl, TRect& Rect) {
    AdjustClientRect(Rect);
    // Order of a kind: by the position towards the kind's edge; a control that has no place
    // among them yet (new, or newly aligned) comes after the others. On equal positions the
    // control that asked for the alignment (moved, resized, shown) goes first, otherwise the
    // z-order decides.
    auto key = [](TControl* c, TAlign a) -> long long {
        // A fresh control sorts after all positioned ones of its kind.
        if (c->fAlignFresh) return LLONG_MAX;
        switch (a) {
        case alTop:
            return c->Top();
        case alBottom:
            // Bottom and right keys are negated outer edges, so the control nearest that edge goes
            // first. Example: bottoms at 100 and 80 give keys -100 and -80, so the one ending at
            // 100 is placed at the very bottom.
            return -(static_cast<long long>(c->Top()) + c->Height());
        case alLeft:
            return c->Left();
        case alRight:
            return -(static_cast<long long>(c->Left()) + c->Width());
        default:
            return 0;
        }
    };
    std::vector<TControl*> list;
    // Top and bottom strips take the full width first. Left and right strips then share the height
    // that remains, and client controls get whatever is left.
    for (TAlign a : {alTop, alBottom, alLeft, alRight, alClient}) {
        list.clear();
        for (int i = 0; i < ControlCount(); ++i) {
            TControl* c = Controls(i);
            if (c->Align() == a && c->Visible()) list.push_back(c);
        }
        // The stable sort keeps Controls order (windowless before windowed) among controls whose
        // keys tie and which did not ask for the alignment.
        std::stable_sort(list.begin(), list.end(), [&](TControl* x, TControl* y) {
            long long kx = key(x, a), ky = key(y, a);
            if (kx != ky) return kx < ky;
            return x == AControl && y != AControl && !x->fAlignFresh;
        });
        fPlacingChildren = true;
        for (TControl* c : list) {
            // An inverted remaining rectangle gives sizes of 0, not negative ones. Example: a
            // 200x100 client with an alTop child of height 30 and an alLeft child of width 50
            // places them at (0,0,200,30) and (0,30,50,70). An alClient child then gets
            // (50,30,150,70). Several alClient children all get the same rectangle.
            int w = std::max(0, Rect.Width()), h = std::max(0, Rect.Height());
            switch (a) {
            case alTop:
                c->SetBounds(Rect.Left, Rect.Top, w, c->Height());
                Rect.Top += c->Height();
                break;
            case alBottom:
                c->SetBounds(Rect.Left, Rect.Bottom - c->Height(), w, c->Height());
                Rect.Bottom -= c->Height();
                break;
            case alLeft:
                c->SetBounds(Rect.Left, Rect.Top, c->Width(), h);
                Rect.Left += c->Width();
                break;
            case alRight:
                c->SetBounds(Rect.Right - c->Width(), Rect.Top, c->Width(), h);
                Rect.Right -= c->Width();
                break;
            default:
                c->SetBounds(Rect.Left, Rect.Top, w, h);
                break;
            }
            // Once placed, the control is ordered by its position in later passes.
            c->fAlignFresh = false;
        }
        fPlacingChildren = false;
    }
}

void TWinControl::Loaded() {
    TControl::Loaded();
    // Alignment skipped during loading is done once here.
    Realign();
}

// ---- Focus and tab order --------------------------------------------------------------------
bool TWinControl::CanFocus() const {
    const TWinControl* c = this;
    while (c) {
        // Every ancestor must be both visible and enabled.
        if (!c->Visible() || !c->Enabled()) return false;
        if (!c->Parent()) break;
        c = c->Parent();
    }
    // The top of the chain must be on screen: a shown form, or a host's visible widget.
    const TWinControlImpl& im = *c->fImpl;
    if (im.host) return im.host->isVisible();
    // A parentless control that is not a form and has no host can never take focus.
    return dynamic_cast<const TForm*>(c) && im.widget && im.widget->isVisible();
}

void TWinControl::SetFocus() {
    // Throws Exception instead of failing quietly.
    if (!CanFocus()) throw Exception("Cannot focus a disabled or invisible window");
    // Inside a form, the form does the focusing so it can track the focused control. A form, or a
    // control outside any form, focuses its own widget, which is created first if needed.
    if (TForm* f = GetParentForm(this); f && f != this) {
        f->FocusControl(this);
        return;
    }
    HandleNeeded();
    fImpl->widget->setFocus(Qt::OtherFocusReason);
}

bool TWinControl::Focused() const {
    // False whenever no widget exists.
    return fImpl->widget && fImpl->widget->hasFocus();
}

int TWinControl::TabOrder() const {
    // -1 without a parent. Otherwise the result is the position in the parent's tab list.
    if (!fParent) return -1;
    auto& l = fParent->fTabList;
    return int(std::find(l.begin(), l.end(), this) - l.begin());
}

void TWinControl::SetTabOrder(int Value) {
    if (!fParent) return;
    auto& l = fParent->fTabList;
    l.erase(std::find(l.begin(), l.end(), this));
    // The index is clamped after removal. Example: in a list of 3, Value 10 becomes 2 (last), and
    // any negative value becomes 0.
    Value = std::clamp(Value, 0, int(l.size()));
    l.insert(l.begin() + Value, this);
}

// Appends without clearing List. Each child is followed at once by its own descendants
// (depth-first).
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& List) const {
    for (TWinControl* c : fTabList) {
        List.push_back(c);
        c->GetTabOrderList(List);
    }
}

TWinControl* TWinControl::FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop,
                                          bool CheckParent) const {
    std::vector<TWinControl*> list;
    GetTabOrderList(list);
    if (list.empty()) return nullptr;
    int n = int(list.size());
    int start = int(std::find(list.begin(), list.end(), CurControl) - list.begin());
    // If CurControl is not in the list, the search starts from the first entry going forward, or
    // from the last going back.
    if (start == n) start = GoForward ? n - 1 : 0;
    for (int step = 1; step <= n; ++step) {
        // The double modulo keeps the backward index non-negative. Example: n=4, start=1, step 2
        // gives ((-1 % 4) + 4) % 4 = 3.
        int i = GoForward ? (start + step) % n : ((start - step) % n + n) % n;
        TWinControl* c = list[size_t(i)];
        // CurControl is only reconsidered on the last step, so it is returned when no other
        // control qualifies.
        if (c == CurControl && step < n) continue;
        if ((!CheckTabStop || c->TabStop()) && (!CheckParent || c->Parent() == this) && c->CanFocus())
            return c;
    }
    return nullptr;
}

void TWinControl::SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop) {
    // When tab stops are ignored, only direct children of this control are chosen.
    TWinControl* c = FindNextControl(CurControl, GoForward, CheckTabStop, !CheckTabStop);
    if (c) c->SetFocus();
}

void TWinControl::DoEnter() {
    if (fOnEnter) fOnEnter(this);
}

void TWinControl::DoExit() {
    if (fOnExit) fOnExit(this);
}

void TWinControl::WMSetFocus(TWMSetFocus&) {
    // Inside a form, the form records the focus. Outside any form, the enter event is raised here.
    if (TForm* f = GetParentForm(this))
        f->SetFocusedControl(this);
    else
        Perform(CM_ENTER, 0, 0);
}

void TWinControl::WMKillFocus(TWMKillFocus&) {
    // Inside a form, no exit is raised here.
    if (!GetParentForm(this)) Perform(CM_EXIT, 0, 0);
}

void TWinControl::WMGetDlgCode(TWMGetDlgCode& Message) {
    // A result of 0 claims no special keys for this control.
    Message.SetResult(0);
}

void TWinControl::CMWantSpecialKey(TCMWantSpecialKey& Message) {
    Message.SetResult(0);
}

void TWinControl::CMFocusChanged(TCMFocusChanged& Message) {
    // Every control hears of it.
    for (int i = 0; i < ControlCount(); ++i)
        Controls(i)->WndProc(Message.Message);
}

void TWinControl::CMDialogKey(TWMKey& Message) {
    // Handled by the form; containers pass it on to their children (default buttons).
    Broadcast(Message.Message);
}

// ---- Keyboard -------------------------------------------------------------------------------
namespace {
TShiftState CurrentShiftState() {
    TShiftState s;
    // A negative GetKeyState value means the key is down. VK_MENU is the Alt key.
    if (GetKeyState(VK_SHIFT) < 0) s.Include(ssShift);
    if (GetKeyState(VK_CONTROL) < 0) s.Include(ssCtrl);
    if (GetKeyState(VK_MENU) < 0) s.Include(ssAlt);
    return s;
}
} // namespace

bool TWinControl::DoKeyDown(TMessage& Message) {
    TForm* form = GetParentForm(this);
    // With KeyPreview on, the form sees the key first. If the form consumes it, this control never
    // does. For the form itself the check is skipped, so it does not preview its own keys.
    if (form && form != this && form->KeyPreview() && static_cast<TWinControl*>(form)->DoKeyDown(Message))
        return true;
    uint16_t key = uint16_t(Message.WParam);
    if (!fControlStyle.Contains(csNoStdEvents)) {
        KeyDown(key, CurrentShiftState());
        // A handler may change Key. The change is written back so later handling sees the new key,
        // and setting it to 0 consumes the message.
        Message.WParam = key;
        if (key == 0) return true;
    }
    return false;
}

bool TWinControl::DoKeyPress(TMessage& Message) {
    TForm* form = GetParentForm(this);
    // The form previews characters the same way it previews key-down messages.
    if (form && form != this && form->KeyPreview() && static_cast<TWinControl*>(form)->DoKeyPress(Message))
        return true;
    char32_t ch = char32_t(Message.WParam);
    if (!fControlStyle.Contains(csNoStdEvents)) {
        KeyPress(ch);
        // A handler may replace the character. Setting it to 0 consumes the message, so
        // DefaultHandler is skipped.
        Message.WParam = ch;
        if (ch == 0) return true;
    }
    return false;
}

bool TWinControl::DoKeyUp(TMessage& Message) {
    TForm* form = GetParentForm(this);
    // Key-up follows the same preview-then-own order as key-down.
    if (form && form != this && form->KeyPreview() && static_cast<TWinControl*>(form)->DoKeyUp(Message))
        return true;
    uint16_t key = uint16_t(Message.WParam);
    if (!fControlStyle.Contains(csNoStdEvents)) {
        KeyUp(key, CurrentShiftState());
        Message.WParam = key;
        if (key == 0) return true;
    }
    return false;
}

void TWinControl::KeyDown(uint16_t& Key, TShiftState Shift) {
    if (fOnKeyDown) fOnKeyDown(this, Key, Shift);
}

void TWinControl::KeyPress(char32_t& Key) {
    if (fOnKeyPress) fOnKeyPress(this, Key);
}

void TWinControl::KeyUp(uint16_t& Key, TShiftState Shift) {
    if (fOnKeyUp) fOnKeyUp(this, Key, Shift);
}

// ---- Messages -------------------------------------------------------------------------------
void TWinControl::WndProc(TMessage& Message) {
    uint32_t msg = Message.Msg;
    // Mouse messages are routed before normal dispatch.
    if (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) {
        // A windowless child under the pointer (or holding the capture) gets the message, in
        // its own coordinates.
        TControl* target = nullptr;
        TControl* cap = CaptureControl();
        TPoint p(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
        if (cap) {
            // A capture held by a windowed child, or by a control elsewhere, leaves the message
            // with this control.
            if (cap->Parent() == this && !dynamic_cast<TWinControl*>(cap)) target = cap;
        } else {
            // Disabled windowless children are skipped.
            target = ControlAtPos(p, false);
        }
        if (target) {
            TMessage m = Message;
            // Example: point (40,25) over a child at Left 30, Top 20 reaches it as (10,5).
            m.LParam = MAKELPARAM(p.X - target->Left(), p.Y - target->Top());
            target->WndProc(m);
            Message.Result = m.Result;
            return;
        }
    }
    TControl::WndProc(Message);
}

void TWinControl::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case WM_PAINT: {
        TWMPaint m(Message);
        WMPaint(m);
        break;
    }
    case WM_ERASEBKGND: {
        TWMEraseBkgnd m(Message);
        WMEraseBkgnd(m);
        break;
    }
    case WM_SETFOCUS: {
        TWMSetFocus m(Message);
        WMSetFocus(m);
        break;
    }
    case WM_KILLFOCUS: {
        TWMKillFocus m(Message);
        WMKillFocus(m);
        break;
    }
    case WM_GETDLGCODE: {
        TWMGetDlgCode m(Message);
        WMGetDlgCode(m);
        break;
    }
    case CM_WANTCONTROLKEY: {
        TCMWantSpecialKey m(Message);
        CMWantSpecialKey(m);
        break;
    }
    case CM_FOCUSCHANGED: {
        TCMFocusChanged m(Message);
        CMFocusChanged(m);
        break;
    }
    case CM_DIALOGKEY: {
        TWMKey m(Message);
        CMDialogKey(m);
        break;
    }
    case WM_SIZE: {
        TWMSize m(Message);
        WMSize(m);
        break;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // DefaultHandler runs only when no key handler consumed the message.
        if (!DoKeyDown(Message)) DefaultHandler(Message);
        break;
    case WM_CHAR:
        if (!DoKeyPress(Message)) DefaultHandler(Message);
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        if (!DoKeyUp(Message)) DefaultHandler(Message);
        break;
    case CM_ENTER:
        DoEnter();
        break;
    case CM_EXIT:
        DoExit();
        break;
    case WM_CONTEXTMENU: {
        // A windowless child under the point has the first say.
        if (Message.LParam != -1) {
            TPoint p = ScreenToClient(TPoint(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)));
            if (TControl* c = ControlAtPos(p, false)) {
                Message.Result = c->Perform(WM_CONTEXTMENU, Message.WParam, Message.LParam);
                // A child that answers with a nonzero Result keeps this control's own context menu
                // from showing.
                if (Message.Result != 0) break;
            }
        }
        WMContextMenu(Message);
        break;
    }
    default:
        TControl::Dispatch(Message);
        break;
    }
}

void TWinControl::VisibleChanged() {
    TControl::VisibleChanged();
    UpdateWidgetVisibility();
    if (!Visible()) {
        // Hiding a control takes focus away from it, so the form does not keep a hidden control
        // focused.
        if (TForm* f = GetParentForm(this); f && f != this) f->DefocusControl(this);
    }
}

void TWinControl::EnabledChanged() {
    TControl::EnabledChanged();
    // The widget mirrors the enabled state only once it exists.
    if (fImpl->widget) fImpl->widget->setEnabled(Enabled());
}

void TWinControl::ColorChanged() {
    TControl::ColorChanged();
    // Children are told so that those that take the parent's colour can update.
    NotifyControls(CM_PARENTCOLORCHANGED);
}

void TWinControl::FontChanged() {
    TControl::FontChanged();
    // Children are told so that those that take the parent's font can update.
    NotifyControls(CM_PARENTFONTCHANGED);
}

void TWinControl::CursorChanged() {
    if (fImpl->widget) {
        TPoint p;
        GetCursorPos(&p);
        // The cursor is chosen for the pointer's current position, converted to client
        // coordinates.
        UpdateWidgetCursor(this, ScreenToClient(p));
    }
}

void TWinControl::Invalidate() {
    // The background is erased unless the control is csOpaque.
    if (fImpl->widget) InvalidateRect(fImpl->handle, nullptr, !fControlStyle.Contains(csOpaque));
}

void TWinControl::Update() {
    // Paints any pending invalid area now, not later.
    if (fImpl->widget) UpdateWindow(fImpl->handle);
}

void TWinControl::Repaint() {
    Invalidate();
    Update();
}
