// Forms: showing, closing, modal runs, focus bookkeeping and dialog keys; the screen.
#include "platform/plForms.h"
#include "platform/internal/plControlGlue.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <QWidget>

#include <algorithm>

using namespace xo;
using namespace xo::qt;

namespace {
// Tells whether f is still in the screen's form list, which the destructor leaves, so a queued
// delete can check that the form has not already been destroyed.
bool IsLiveForm(const TForm* f) {
    for (int i = 0; i < Screen()->FormCount(); ++i)
        if (Screen()->Forms(i) == f) return true;
    return false;
}
} // namespace

TForm::TForm(TComponent* AOwner) : TWinControl(AOwner) {
    // Calls TControl's setter directly, so none of TForm::SetVisible's OnShow, OnHide or handle
    // creation runs from the constructor.
    TControl::SetVisible(false);
    SetControlStyle({csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks});
    fWidth = 320;
    fHeight = 240;
    SetColor(clBtnFace);
    // Every form joins the screen's list here and leaves it in the destructor; IsLiveForm, Forms,
    // ActiveForm and AnyFormVisible all read this list.
    Screen()->fForms.push_back(this);
}

TForm::~TForm() {
    Destroying();
    // The form leaves the list and stops being the main form before its members go, so a pending
    // Release no longer finds it live.
    auto& forms = Screen()->fForms;
    forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
    if (Application()->MainForm() == this) Application()->SetMainForm(nullptr);
    fActiveControl = nullptr;
    fFocusedControl = nullptr;
}

QWidget* TForm::CreateWidget(QWidget* aParentWidget) {
    return new ControlWidget(this, aParentWidget);
}

void TForm::CreateWnd() {
    // The title and window flags are set only when this call created the handle, not when one
    // already existed.
    bool had = HandleAllocated();
    TWinControl::CreateWnd();
    if (!had) {
        Widget()->setWindowTitle(xo::qt::ToQString(Caption()));
        ApplyWindowFlags();
    }
}

void TForm::ApplyWindowFlags() {
    QWidget* w = TControlAccess::Impl(this).widget;
    // A form embedded in another widget, or one without a widget yet, keeps its flags; CreateWnd
    // applies them once the window exists.
    if (!w || !w->isWindow()) return;
    Qt::WindowFlags flags = Qt::Window;
    switch (fBorderStyle) {
    case bsNone:
        flags |= Qt::FramelessWindowHint;
        break;
    case bsDialog:
        // Dialog and tool styles replace Qt::Window rather than add to it; bsNone gives Window
        // plus FramelessWindowHint, and every other style a plain framed window.
        flags = Qt::Dialog;
        break;
    case bsToolWindow:
    case bsSizeToolWin:
        flags = Qt::Tool;
        break;
    default:
        break;
    }
    if (w->windowFlags() == flags) return;
    // Qt hides a window whose flags change, so a shown form is shown again afterwards.
    bool shown = w->isVisible();
    w->setWindowFlags(flags);
    if (shown) w->show();
}

void TForm::SetBorderStyle(TFormBorderStyle Value) {
    fBorderStyle = Value;
    ApplyWindowFlags();
}

void TForm::TextChanged() {
    TWinControl::TextChanged();
    // The title follows the caption; with no widget yet, CreateWnd sets it later.
    if (QWidget* w = TControlAccess::Impl(this).widget) w->setWindowTitle(xo::qt::ToQString(Caption()));
}

// ---- Showing and closing --------------------------------------------------------------------
void TForm::SetVisible(bool Value) {
    if (Value == Visible()) return;
    // OnShow runs before the handle exists and the form is shown; OnHide runs after it is hidden.
    if (Value) {
        DoShow();
        HandleNeeded();
    }
    TWinControl::SetVisible(Value);
    if (!Value) DoHide();
}

void TForm::Show() {
    SetVisible(true);
    QWidget* w = Widget();
    if (w->isWindow()) {
        // The window is raised only with a display, while activateWindow is called either way.
        if (Application()->HasDisplay()) w->raise();
        w->activateWindow();
    }
}

void TForm::DoShow() {
    if (fOnShow) fOnShow(this);
}

void TForm::DoHide() {
    if (fOnHide) fOnHide(this);
}

bool TForm::CloseQuery() {
    bool canClose = true;
    if (fOnCloseQuery) fOnCloseQuery(this, canClose);
    return canClose;
}

void TForm::DoClose(TCloseAction& Action) {
    if (fOnClose) fOnClose(this, Action);
}

void TForm::Close() {
    // In a modal run Close only supplies mrCancel if no result is set; ShowModal's loop then runs
    // CloseQuery and OnClose itself.
    if (fModal) {
        // The modal run ends and closes the form itself.
        if (fModalResult == mrNone) fModalResult = mrCancel;
        return;
    }
    if (fClosing) return;
    // fClosing stops a nested Close, such as one from an OnClose handler, and Reset clears it on
    // every return path.
    fClosing = true;
    struct Reset {
        bool& f;
        ~Reset() { f = false; }
    } reset{fClosing};
    if (!CloseQuery()) return;
    TCloseAction action = caHide;
    DoClose(action);
    if (action == caNone) return;
    // Closing the main form ends the application whatever the action except caNone; only caFree
    // also deletes it.
    if (Application()->MainForm() == this) {
        Application()->Terminate();
        if (action == caFree) Release();
        return;
    }
    switch (action) {
    case caHide:
        Hide();
        // Without a main form, the application's run ends with its last window.
        if (!Application()->MainForm() && !Screen()->AnyFormVisible() && QThread::currentThread()->loopLevel() > 0)
            Application()->Terminate();
        break;
    case caMinimize:
        Widget()->showMinimized();
        break;
    case caFree:
        Release();
        break;
    default:
        break;
    }
}

void TForm::Release() {
    // The form is hidden at once but deleted later; two Release calls queue two deletes, and the
    // live check makes the second do nothing.
    Hide();
    // After the current event: the form may be releasing itself from one of its handlers.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [this] {
            if (IsLiveForm(this)) delete this;
        },
        Qt::QueuedConnection);
}

TModalResult TForm::ShowModal() {
    // A form already shown or already in a modal run cannot start another.
    if (Visible() || fModal) throw Exception("Cannot make a visible window modal");
    fModal = true;
    // Cleared so a result left from an earlier run does not end this one at once.
    fModalResult = mrNone;
    struct Reset {
        bool& f;
        ~Reset() { f = false; }
    } reset{fModal};
    HandleNeeded();
    QWidget* w = Widget();
    if (w->isWindow()) w->setWindowModality(Qt::ApplicationModal);
    Show();
    for (;;) {
        // Sleeps in the event dispatcher until something arrives: the result, a hide or the
        // application's end come from an event handler, after which the condition is tested.
        while (fModalResult == mrNone && Visible() && !Application()->Terminated())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        // When the application ends, the form is hidden without CloseQuery or OnClose and its
        // result, or mrCancel, is returned.
        if (Application()->Terminated()) break;
        if (fModalResult == mrNone) fModalResult = mrCancel; // hidden some other way
        // A refused close clears the result and the loop waits again; for example a button sets
        // mrOk, OnCloseQuery answers false, and the form stays open with mrNone.
        if (!CloseQuery()) {
            fModalResult = mrNone;
            continue;
        }
        TCloseAction action = caHide;
        DoClose(action);
        if (action == caNone) {
            fModalResult = mrNone;
            continue;
        }
        TModalResult result = fModalResult;
        Hide();
        // Modality is reset so a later plain Show is not application-modal.
        if (w->isWindow()) w->setWindowModality(Qt::NonModal);
        if (action == caFree) Release();
        return result;
    }
    TModalResult result = fModalResult == mrNone ? mrCancel : fModalResult;
    Hide();
    return result;
}

// ---- Focus ----------------------------------------------------------------------------------
bool TForm::Active() const {
    // Active needs an existing widget that is both visible and the active window.
    QWidget* w = TControlAccess::Impl(const_cast<TForm*>(this)).widget;
    return w && w->isVisible() && w->isActiveWindow();
}

void TForm::SetActiveControl(TWinControl* Value) {
    // Setting the same control again only gives its widget focus back when the form is active and
    // the control has lost it.
    if (Value == fActiveControl) {
        if (Value && Active() && !Value->Focused()) Value->Widget()->setFocus(Qt::OtherFocusReason);
        return;
    }
    // GetParentForm climbs to the topmost parent, so the control must sit under this form and not
    // be the form itself.
    if (Value && (Value == this || GetParentForm(Value) != this))
        throw Exception("Cannot focus a control that is not on the form");
    // CanFocus is tested only while the form is visible; a hidden form may store any of its
    // controls, and Activate focuses it later.
    if (Value && Visible() && !Value->CanFocus())
        throw Exception("Cannot focus a disabled or invisible window");
    fActiveControl = Value;
    if (Value && Active()) Value->Widget()->setFocus(Qt::OtherFocusReason);
}

void TForm::FocusControl(TWinControl* Control) {
    SetActiveControl(Control);
}

bool TForm::SetFocusedControl(TWinControl* Control) {
    if (ComponentState().Contains(csDestroying) || !Control) return false;
    // The form itself never becomes the active control, though it can be the focused one.
    if (Control != this) fActiveControl = Control;
    if (fFocusedControl == Control) return true;
    // Leave the controls that do not contain the new one, then enter from the outside in.
    TWinControl* common = fFocusedControl ? fFocusedControl : this;
    while (common != this && !common->ContainsControl(Control)) {
        TWinControl* up = common->Parent();
        common->Perform(CM_EXIT, 0, 0);
        common = up ? up : this;
    }
    std::vector<TWinControl*> path;
    for (TWinControl* c = Control; c && c != common; c = c->Parent())
        path.push_back(c);
    // Set before CM_ENTER so enter handlers already see the new focused control.
    fFocusedControl = Control;
    for (auto it = path.rbegin(); it != path.rend(); ++it)
        if (*it != this) (*it)->Perform(CM_ENTER, 0, 0);
    Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(Control));
    return true;
}

void TForm::DefocusControl(TControl* Control) {
    // True when c is Control or lies anywhere inside it, so removing a panel clears focus held by
    // its children.
    auto inside = [Control](TWinControl* c) {
        for (TControl* p = c; p; p = p->Parent())
            if (p == Control) return true;
        return false;
    };
    if (fActiveControl && inside(fActiveControl)) fActiveControl = nullptr;
    if (fFocusedControl && inside(fFocusedControl)) fFocusedControl = nullptr;
}

void TForm::Activate() {
    // With no active control yet, FindNextControl picks one from the start of the form.
    if (!fActiveControl) fActiveControl = FindNextControl(nullptr, true, true, false);
    if (fActiveControl && fActiveControl->CanFocus())
        fActiveControl->Widget()->setFocus(Qt::ActiveWindowFocusReason);
    if (fOnActivate) fOnActivate(this);
}

void TForm::Deactivate() {
    if (fOnDeactivate) fOnDeactivate(this);
}

void TForm::CMDialogKey(TWMKey& Message) {
    // GetKeyState is negative while the key is held down.
    bool alt = GetKeyState(VK_MENU) < 0;
    bool ctrl = GetKeyState(VK_CONTROL) < 0;
    bool shift = GetKeyState(VK_SHIFT) < 0;
    uint16_t vk = Message.CharCode();
    if (!alt) {
        // Tab without Alt or Ctrl moves through the whole form, backwards with Shift; a result of
        // 1 marks the key handled.
        if (vk == VK_TAB && !ctrl) {
            SelectNext(fActiveControl, !shift, true);
            Message.SetResult(1);
            return;
        }
        // Arrow keys move only among the active control's siblings, forward for right and down;
        // without Alt they never reach the base handler, and are marked handled only when a parent
        // exists.
        if (vk == VK_LEFT || vk == VK_RIGHT || vk == VK_UP || vk == VK_DOWN) {
            if (fActiveControl && fActiveControl->Parent()) {
                fActiveControl->Parent()->SelectNext(fActiveControl, vk == VK_RIGHT || vk == VK_DOWN, false);
                Message.SetResult(1);
            }
            return;
        }
    }
    TWinControl::CMDialogKey(Message);
}

void TForm::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    // WM_CLOSE, CM_ACTIVATE and CM_DEACTIVATE stop here and are not passed to
    // TWinControl::Dispatch.
    case WM_CLOSE:
        Close();
        break;
    case CM_ACTIVATE:
        Activate();
        break;
    case CM_DEACTIVATE:
        Deactivate();
        break;
    default:
        TWinControl::Dispatch(Message);
        break;
    }
}

TForm* GetParentForm(TControl* Control) {
    if (!Control) return nullptr;
    while (Control->Parent())
        Control = Control->Parent();
    // Null when the topmost parent is not a form.
    return dynamic_cast<TForm*>(Control);
}

// ---- TScreen --------------------------------------------------------------------------------
TScreen* Screen() {
    // One screen for the program, created on first use; TForm's constructor already needs it.
    static TScreen screen;
    return &screen;
}

int TScreen::Width() const {
    EnsureQtApplication();
    QScreen* s = QGuiApplication::primaryScreen();
    // 0 when there is no primary screen.
    return s ? s->geometry().width() : 0;
}

int TScreen::Height() const {
    EnsureQtApplication();
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().height() : 0;
}

TForm* TScreen::Forms(int Index) const {
    // An index out of range gives nullptr rather than failing.
    return Index >= 0 && size_t(Index) < fForms.size() ? fForms[size_t(Index)] : nullptr;
}

TForm* TScreen::ActiveForm() const {
    // The first form, in creation order, whose window is active.
    for (TForm* f : fForms)
        if (f->Active()) return f;
    return nullptr;
}

bool TScreen::AnyFormVisible() const {
    for (TForm* f : fForms)
        if (f->Visible() && !f->Parent() && !f->ParentWidget()) return true;
    return false;
}

TWinControl* TScreen::ActiveControl() const {
    TForm* f = ActiveForm();
    return f ? f->ActiveControl() : nullptr;
}

void TScreen::SetCursor(TCursor Value) {
    if (Value == fCursor) return;
    EnsureQtApplication();
    // At most one override cursor is pushed at a time: a change pops the previous one unless it
    // was crDefault, then pushes the new one unless it is crDefault.
    if (fCursor != crDefault) QGuiApplication::restoreOverrideCursor();
    fCursor = Value;
    if (fCursor != crDefault) QGuiApplication::setOverrideCursor(QCursor(CursorShape(fCursor)));
}
