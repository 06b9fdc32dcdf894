// Real input through Qt's window-system entry points, and rendering of what the screen shows.
#include "platform/plTestInput.h"
#include "platform/internal/plControlGlue.h"
#include "platform/internal/plPaintGlue.h"
#include "platform/plForms.h"
#include "platform/plThreads.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <vector>

// Qt's own entry points for simulated input (QtTest uses them): the event enters as if the
// window system had sent it.
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                      Qt::KeyboardModifiers mods, int timestamp);
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* w, QEvent::Type t, int k, Qt::KeyboardModifiers mods,
                                    const QString& text, bool autorep, ushort count);

using namespace xo;
using namespace xo::qt;

namespace xo::test {

namespace {

// Simulated clock for the events' timestamps, in milliseconds; it only ever moves forward, so
// every event is stamped later than the one before it.
int gTime = 1000;          // simulated clock of the input events (milliseconds)
// Buttons held across calls. It is the state sent with each mouse event, so MouseMove drags with
// whatever MouseDown pressed and MouseUp has not yet released.
Qt::MouseButtons gButtons; // buttons held

// Advances the clock by aStep and returns the new time. At the default 20 ms, the two clicks of
// DblClick land well within a double-click interval.
int NextTime(int aStep = 20) {
    return gTime += aStep;
}

// After a click, the next press must not count as its second one.
void PauseAfterClick() {
    // Jumping 2000 ms puts the next press outside the double-click interval, so Qt does not pair
    // it with the previous release.
    gTime += 2000;
}

// Where an event enters the window system: the top-level window and widget, plus the point both in
// that window and on the screen.
struct Place {
    // A handler of an earlier event of the same gesture may have freed the window.
    QPointer<QWindow> window;
    // A guarded pointer, so it reads null once a handler has deleted the top-level widget.
    QPointer<QWidget> top;
    QPoint local; // in the top-level window
    QPoint global;
};

// Returns the top-level widget of the control. It raises Exception when that window is hidden or
// has no native window, because the simulated events need a QWindow to enter through.
QWidget* ShownTop(TWinControl* c) {
    QWidget* top = c->Widget()->window();
    if (!top->isVisible() || !top->windowHandle()) throw Exception("The control's window is not shown");
    return top;
}

// Converts client coordinates of any control to window and screen points. A windowless control is
// offset by its Left/Top inside its parent. The non-client inset is then added, because the
// widget's origin is the outer corner of its frame. For example, a label at Left 10 with X 5 in a
// parent with inset 2 gives the point (17, …) in the parent's widget.
Place Locate(TControl* aControl, int X, int Y) {
    auto* wc = dynamic_cast<TWinControl*>(aControl);
    TPoint p(X, Y);
    if (!wc) {
        wc = aControl->Parent();
        if (!wc) throw Exception("The control has no parent window");
        p = TPoint(X + aControl->Left(), Y + aControl->Top());
    }
    QWidget* w = wc->Widget();
    QWidget* top = ShownTop(wc);
    int nc = TControlAccess::NonClientInset(wc);
    QPoint inTop = w->mapTo(top, QPoint(p.X + nc, p.Y + nc));
    return Place{top->windowHandle(), top, inTop, top->mapToGlobal(inTop)};
}

// Only Shift, Ctrl and Alt are mapped; any other flag in the shift state is dropped.
Qt::KeyboardModifiers Modifiers(TShiftState s) {
    Qt::KeyboardModifiers m;
    if (s.Contains(ssShift)) m |= Qt::ShiftModifier;
    if (s.Contains(ssCtrl)) m |= Qt::ControlModifier;
    if (s.Contains(ssAlt)) m |= Qt::AltModifier;
    return m;
}

// Any button other than right or middle is sent as the left button.
Qt::MouseButton QtButton(TMouseButton b) {
    switch (b) {
    case mbRight:
        return Qt::RightButton;
    case mbMiddle:
        return Qt::MiddleButton;
    default:
        return Qt::LeftButton;
    }
}

// Drops the event when the window has been freed by an earlier step of the same gesture. Otherwise
// the event enters through Qt's window-system path, then Pump delivers it and whatever it caused.
void SendMouse(const Place& at, QEvent::Type type, Qt::MouseButton button, TShiftState shift) {
    if (!at.window) return;
    qt_handleMouseEvent(at.window, at.local, at.global, gButtons, button, type, Modifiers(shift), NextTime());
    Pump();
}

// Qt key code, the text it types, and whether it comes from the numeric keypad (this adds
// KeypadModifier when sent).
struct QtKey {
    int key = Qt::Key_unknown;
    QString text;
    bool keypad = false;
};

// The Qt key and the typed text of a virtual key, as a US keyboard gives them.
QtKey FromVirtualKey(uint16_t vk, TShiftState shift) {
    // With Ctrl held, a letter types its control character, numbered from 1. For example, Ctrl+C
    // gives the character 3. With Shift a letter types the capital; otherwise it types the lower
    // case.
    bool sh = shift.Contains(ssShift), ctrl = shift.Contains(ssCtrl);
    QtKey k;
    if (vk >= 'A' && vk <= 'Z') {
        k.key = Qt::Key_A + (vk - 'A');
        if (ctrl)
            k.text = QChar(char16_t(vk - 'A' + 1));
        else
            k.text = QChar(char16_t(sh ? vk : vk - 'A' + 'a'));
        return k;
    }
    if (vk >= '0' && vk <= '9') {
        k.key = Qt::Key_0 + (vk - '0');
        k.text = QChar(char16_t(vk));
        return k;
    }
    // Keypad digits share Qt's digit keys and are told apart only by the keypad flag.
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) {
        k.key = Qt::Key_0 + (vk - VK_NUMPAD0);
        k.text = QChar(char16_t('0' + vk - VK_NUMPAD0));
        k.keypad = true;
        return k;
    }
    // F1 to F24 type no text.
    if (vk >= VK_F1 && vk <= VK_F1 + 23) {
        k.key = Qt::Key_F1 + (vk - VK_F1);
        return k;
    }
    struct Entry {
        uint16_t vk;
        int key;
        const char* text;
        bool keypad;
    };
    // Keys with no typed character carry empty text. The keypad operators are marked so they
    // differ from the main keyboard's "-", "/" and ".".
    static const Entry table[] = {
        {VK_ESCAPE, Qt::Key_Escape, "\x1b", false}, {VK_TAB, Qt::Key_Tab, "\t", false},
        {VK_BACK, Qt::Key_Backspace, "\b", false},  {VK_RETURN, Qt::Key_Return, "\r", false},
        {VK_SPACE, Qt::Key_Space, " ", false},      {VK_INSERT, Qt::Key_Insert, "", false},
        {VK_DELETE, Qt::Key_Delete, "", false},     {VK_PAUSE, Qt::Key_Pause, "", false},
        {VK_HOME, Qt::Key_Home, "", false},         {VK_END, Qt::Key_End, "", false},
        {VK_LEFT, Qt::Key_Left, "", false},         {VK_UP, Qt::Key_Up, "", false},
        {VK_RIGHT, Qt::Key_Right, "", false},       {VK_DOWN, Qt::Key_Down, "", false},
        {VK_PRIOR, Qt::Key_PageUp, "", false},      {VK_NEXT, Qt::Key_PageDown, "", false},
        {VK_SHIFT, Qt::Key_Shift, "", false},       {VK_CONTROL, Qt::Key_Control, "", false},
        {VK_MENU, Qt::Key_Alt, "", false},          {VK_APPS, Qt::Key_Menu, "", false},
        {VK_CAPITAL, Qt::Key_CapsLock, "", false},  {VK_ADD, Qt::Key_Plus, "+", true},
        {VK_SUBTRACT, Qt::Key_Minus, "-", true},    {VK_MULTIPLY, Qt::Key_Asterisk, "*", true},
        {VK_DIVIDE, Qt::Key_Slash, "/", true},      {VK_DECIMAL, Qt::Key_Period, ".", true},
        {VK_OEM_MINUS, Qt::Key_Minus, "-", false},  {VK_OEM_PLUS, Qt::Key_Equal, "=", false},
        {VK_OEM_COMMA, Qt::Key_Comma, ",", false},  {VK_OEM_PERIOD, Qt::Key_Period, ".", false},
        {VK_OEM_1, Qt::Key_Semicolon, ";", false},  {VK_OEM_2, Qt::Key_Slash, "/", false},
        {VK_OEM_3, Qt::Key_QuoteLeft, "`", false},  {VK_OEM_4, Qt::Key_BracketLeft, "[", false},
        {VK_OEM_5, Qt::Key_Backslash, "\\", false}, {VK_OEM_6, Qt::Key_BracketRight, "]", false},
        {VK_OEM_7, Qt::Key_Apostrophe, "'", false},
    };
    for (const Entry& e : table) {
        if (e.vk != vk) continue;
        k.key = e.key;
        k.text = QString::fromLatin1(e.text);
        k.keypad = e.keypad;
        // Shift+Tab is reported as Qt's Backtab, which is how Qt itself reports that key.
        if (vk == VK_TAB && sh) k.key = Qt::Key_Backtab;
        return k;
    }
    // An unknown virtual key falls through as Key_unknown with no text.
    return k;
}

// ShownTop is called here only for its check that the window is shown. A control that refuses
// focus still gets Qt's focus set directly, so the key reaches its widget anyway.
void Focus(TWinControl* c) {
    ShownTop(c);
    if (c->Focused()) return;
    if (c->CanFocus())
        c->SetFocus();
    else
        c->Widget()->setFocus(Qt::OtherFocusReason);
    Pump();
}

// Keys enter at the top-level window, and Qt routes them to its focus widget. This is why Focus
// must run before a key press.
void SendKey(TWinControl* c, QEvent::Type type, const QtKey& k, TShiftState shift) {
    QWindow* window = ShownTop(c)->windowHandle();
    Qt::KeyboardModifiers mods = Modifiers(shift);
    if (k.keypad) mods |= Qt::KeypadModifier;
    qt_handleKeyEvent(window, type, k.key, mods, k.text, false, 1);
    Pump();
}

} // namespace

// The explicit DeferredDelete pass makes objects deleted with deleteLater go away within this
// call. The second ProcessMessages then handles anything those deletions posted. With a time
// given, the passes repeat about every millisecond until it has passed.
void Pump(int aMilliseconds) {
    auto once = [] {
        Application()->ProcessMessages();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Application()->ProcessMessages();
    };
    once();
    if (aMilliseconds <= 0) return;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < aMilliseconds) {
        QThread::msleep(1);
        once();
    }
}

// A TForm is shown through its own Show. Any other parentless control is shown and activated as a
// raw widget.
void ShowForm(TWinControl* aForm) {
    if (auto* f = dynamic_cast<TForm*>(aForm)) {
        f->Show();
    } else {
        QWidget* w = aForm->Widget();
        w->show();
        w->activateWindow();
    }
    QWidget* top = aForm->Widget()->window();
    QElapsedTimer t;
    t.start();
    // Waits up to about 2 seconds for the window to be exposed and active. Past that it goes on
    // anyway, because some platforms never activate a window.
    do {
        Pump();
        QWindow* win = top->windowHandle();
        if (win && win->isExposed() && top->isActiveWindow()) break;
        QThread::msleep(2);
    } while (t.elapsed() < 2000);
    Pump();
}

// Each gesture holds its control: a handler that frees it (or its form) on the way frees it
// once the gesture is done, and the rest of the gesture goes nowhere, as on a closed window.
void MouseDown(TControl* aControl, TMouseButton aButton, int X, int Y, TShiftState aShift) {
    // The hold keeps the control alive for the whole gesture. Ending tells whether a handler has
    // already started freeing it, in which case nothing is sent.
    const TComponentHold hold(aControl);
    if (TComponentHold::Ending(aControl)) return;
    Place at = Locate(aControl, X, Y);
    gButtons |= QtButton(aButton);
    SendMouse(at, QEvent::MouseButtonPress, QtButton(aButton), aShift);
}

void MouseMove(TControl* aControl, int X, int Y, TShiftState aShift) {
    const TComponentHold hold(aControl);
    if (TComponentHold::Ending(aControl)) return;
    SendMouse(Locate(aControl, X, Y), QEvent::MouseMove, Qt::NoButton, aShift);
}

void MouseUp(TControl* aControl, TMouseButton aButton, int X, int Y, TShiftState aShift) {
    const TComponentHold hold(aControl);
    // The button is released in gButtons before the Ending check, so a control freed during the
    // gesture does not leave the button held for later moves.
    gButtons &= ~Qt::MouseButtons(QtButton(aButton));
    if (TComponentHold::Ending(aControl)) return;
    Place at = Locate(aControl, X, Y);
    gButtons &= ~Qt::MouseButtons(QtButton(aButton));
    SendMouse(at, QEvent::MouseButtonRelease, QtButton(aButton), aShift);
    // Two separate Click calls therefore never form a double click.
    PauseAfterClick();
}

void Click(TControl* aControl, int X, int Y, TMouseButton aButton, TShiftState aShift) {
    const TComponentHold hold(aControl);
    MouseDown(aControl, aButton, X, Y, aShift);
    MouseUp(aControl, aButton, X, Y, aShift);
}

// Both presses use one located point and advance the clock by 20 ms each. This keeps all four
// events inside Qt's double-click time and distance.
void DblClick(TControl* aControl, int X, int Y, TMouseButton aButton, TShiftState aShift) {
    const TComponentHold hold(aControl);
    if (TComponentHold::Ending(aControl)) return;
    Place at = Locate(aControl, X, Y);
    Qt::MouseButton b = QtButton(aButton);
    for (int i = 0; i < 2; ++i) {
        gButtons |= b;
        SendMouse(at, QEvent::MouseButtonPress, b, aShift);
        gButtons &= ~Qt::MouseButtons(b);
        SendMouse(at, QEvent::MouseButtonRelease, b, aShift);
    }
    PauseAfterClick();
}

void ReleaseButtons() {
    gButtons = Qt::NoButton;
    PauseAfterClick();
}

// Wheel events are sent straight to the child widget under the point, in that child's coordinates,
// rather than through the window-system entry. The pixel delta stays empty and aDelta is the
// vertical angle delta. For example, 120 is one notch away from the user.
void Wheel(TControl* aControl, int X, int Y, int aDelta, TShiftState aShift) {
    const TComponentHold hold(aControl);
    if (TComponentHold::Ending(aControl)) return;
    Place at = Locate(aControl, X, Y);
    QWidget* w = at.top->childAt(at.local);
    if (!w) w = at.top;
    QPoint local = w->mapFrom(at.top, at.local);
    QWheelEvent e(QPointF(local), QPointF(at.global), QPoint(), QPoint(0, aDelta), gButtons,
                  Modifiers(aShift), Qt::NoScrollPhase, false);
    e.setTimestamp(ulong(NextTime()));
    QApplication::sendEvent(w, &e);
    Pump();
}

void KeyDown(TWinControl* aControl, uint16_t aKey, TShiftState aShift) {
    const TComponentHold hold(aControl);
    if (TComponentHold::Ending(aControl)) return;
    Focus(aControl);
    // Ending is checked a second time because focusing can run enter and exit handlers that free
    // the control.
    if (TComponentHold::Ending(aControl)) return;
    SendKey(aControl, QEvent::KeyPress, FromVirtualKey(aKey, aShift), aShift);
}

void KeyUp(TWinControl* aControl, uint16_t aKey, TShiftState aShift) {
    const TComponentHold hold(aControl);
    if (TComponentHold::Ending(aControl)) return;
    QtKey k = FromVirtualKey(aKey, aShift);
    // The release carries no text, so it never types a second character.
    k.text.clear();
    SendKey(aControl, QEvent::KeyRelease, k, aShift);
}

void PressKey(TWinControl* aControl, uint16_t aKey, TShiftState aShift) {
    const TComponentHold hold(aControl);
    KeyDown(aControl, aKey, aShift);
    KeyUp(aControl, aKey, aShift);
}

// Printable ASCII gets its real key, with Shift for capitals. Latin-1 letters get the key of their
// capital letter. Any other character is sent as Key_unknown carrying only its text, which still
// types it.
void TypeChar(TWinControl* aControl, char32_t aChar) {
    const TComponentHold hold(aControl);
    if (TComponentHold::Ending(aControl)) return;
    Focus(aControl);
    if (TComponentHold::Ending(aControl)) return;
    QtKey k;
    k.text = QString::fromUcs4(&aChar, 1);
    TShiftState shift;
    if (aChar >= 'a' && aChar <= 'z') {
        k.key = int(Qt::Key_A + (aChar - 'a'));
    } else if (aChar >= 'A' && aChar <= 'Z') {
        k.key = int(Qt::Key_A + (aChar - 'A'));
        shift.Include(ssShift);
    } else if (aChar >= 0x20 && aChar < 0x7F) {
        k.key = int(aChar); // Qt numbers the other printable ASCII keys by their character
    } else if (aChar < 0x100 && QChar(char16_t(aChar)).isLetter()) {
        k.key = QChar(char16_t(aChar)).toUpper().unicode(); // Latin-1 letters: their capital
        if (QChar(char16_t(aChar)).isUpper()) shift.Include(ssShift);
    }
    SendKey(aControl, QEvent::KeyPress, k, shift);
    // The press may have run a handler that freed the control; when so, the release is skipped.
    if (TComponentHold::Ending(aControl)) return;
    k.text.clear();
    SendKey(aControl, QEvent::KeyRelease, k, shift);
}

// The UTF-8 text is split into code points, and each one is typed as its own key press and
// release.
void TypeText(TWinControl* aControl, const String& aUtf8) {
    const TComponentHold hold(aControl);
    for (char32_t c : ToQString(aUtf8).toUcs4())
        TypeChar(aControl, c);
}

namespace {
// The picture of a windowless control at aLogical on its parent's picture: as many device
// pixels as a picture of its logical size has, each logical pixel of it reading what the
// parent's reads there. At a whole ratio that is a plain cut; at a fractional one the control's
// edges fall between device pixels, so a rounded cut could be a device pixel short (a whole
// logical pixel once read back) and read the neighbour's pixels: each device pixel is taken
// from the parent's picture relative to the device pixel the parent reads for its logical one.
QImage CutControl(const QImage& aWhole, const QRect& aLogical) {
    // When the ratio is a whole number, each logical pixel covers a fixed square of device pixels,
    // so a plain copy at the mapped corner is exact.
    const double r = paint::SaneRatio(aWhole.devicePixelRatio());
    const QSize size(paint::DeviceLength(aLogical.width(), r), paint::DeviceLength(aLogical.height(), r));
    if (size.isEmpty()) return QImage();
    if (r == std::floor(r)) return aWhole.copy(QRect(paint::DeviceRect(aWhole, aLogical).topLeft(), size));
    // For each device pixel along an axis, the parent's device pixel it shows.
    auto axis = [r](int aStart, int aLength, int aDevice, int aLimit) {
        std::vector<int> map(size_t(aDevice), -1);
        for (int i = 0; i < aDevice; ++i) {
            const int x = std::min(int(i / r), aLength - 1);
            // p is the parent's device pixel for logical pixel aStart+x, plus i's offset from the
            // device pixel this picture uses for x. For example, with r 1.5 and aStart 3: i 0 and
            // 1 give x 0 and p 5, 6. Then i 2 and 3 give x 1 and p 6, 7. Pixels outside the parent
            // stay -1.
            const int p = int(std::floor((aStart + x + 0.5) * r)) + i - int(std::floor((x + 0.5) * r));
            if (p >= 0 && p < aLimit) map[size_t(i)] = p;
        }
        return map;
    };
    const std::vector<int> xs = axis(aLogical.left(), aLogical.width(), size.width(), aWhole.width());
    const std::vector<int> ys = axis(aLogical.top(), aLogical.height(), size.height(), aWhole.height());
    // Converted to 32 bits so that each scan line can be read as QRgb values.
    const QImage whole = aWhole.depth() == 32 ? aWhole : aWhole.convertToFormat(QImage::Format_RGB32);
    QImage out(size, whole.format());
    // Device pixels with no source in the parent stay filled with zero.
    out.fill(0);
    out.setDevicePixelRatio(r);
    for (int j = 0; j < size.height(); ++j) {
        if (ys[size_t(j)] < 0) continue;
        const auto* from = reinterpret_cast<const QRgb*>(whole.constScanLine(ys[size_t(j)]));
        auto* to = reinterpret_cast<QRgb*>(out.scanLine(j));
        for (int i = 0; i < size.width(); ++i)
            if (xs[size_t(i)] >= 0) to[i] = from[xs[size_t(i)]];
    }
    return out;
}
} // namespace

void Render(TControl* aControl, TBitmap* aResult) {
    if (!aResult) return;
    auto* wc = dynamic_cast<TWinControl*>(aControl);
    QImage img;
    if (wc) {
        // A windowed control is composed as it is shown, children included. A windowless control
        // is cut from its parent's picture at its place, shifted by the parent's non-client inset.
        img = ComposeShown(wc);
    } else if (TWinControl* p = aControl->Parent()) {
        int nc = TControlAccess::NonClientInset(p);
        QImage whole = ComposeShown(p);
        if (!whole.isNull())
            img = CutControl(whole, QRect(nc + aControl->Left(), nc + aControl->Top(), aControl->Width(),
                                          aControl->Height()));
    }
    // When there is no picture (no parent, or nothing shown), the result is an empty 0×0 bitmap.
    if (img.isNull()) {
        aResult->SetSize(0, 0);
        return;
    }
    paint::SetBitmapImage(aResult, img);
}

void SaveSnapshot(TControl* aControl, const String& aFileName) {
    TBitmap b;
    Render(aControl, &b);
    b.SaveToFile(aFileName);
}

TColor ShownPixel(TControl* aControl, int X, int Y) {
    auto* wc = dynamic_cast<TWinControl*>(aControl);
    if (!wc) {
        wc = aControl->Parent();
        if (!wc) return CLR_INVALID;
        X += aControl->Left();
        Y += aControl->Top();
    }
    int nc = TControlAccess::NonClientInset(wc);
    const QImage& img = ShownImage(wc);
    const QSize logical = paint::LogicalSize(img);
    // The bounds are checked in logical pixels first. The point is then mapped to its device
    // pixel, because the picture may be scaled.
    if (X + nc < 0 || Y + nc < 0 || X + nc >= logical.width() || Y + nc >= logical.height()) return CLR_INVALID;
    const QPoint at = paint::DevicePixel(img, X + nc, Y + nc);
    if (!img.valid(at)) return CLR_INVALID;
    // Drawing laid over the parents' children is combined on top of the pixel taken from the
    // picture.
    return paint::FromQRgb(WithOverlays(wc, QPoint(X + nc, Y + nc), img.pixel(at)));
}

TColor ScreenPixel(TControl* aControl, int X, int Y) {
    auto* wc = dynamic_cast<TWinControl*>(aControl);
    if (!wc) {
        wc = aControl->Parent();
        if (!wc) return CLR_INVALID;
        X += aControl->Left();
        Y += aControl->Top();
    }
    // A control without a native widget has nothing on screen to read, so CLR_INVALID is returned.
    QWidget* w = wc->HandleAllocated() ? wc->Widget() : nullptr;
    if (!w) return CLR_INVALID;
    Pump();
    int nc = TControlAccess::NonClientInset(wc);
    QWidget* top = w->window();
    QPoint at = w->mapTo(top, QPoint(X + nc, Y + nc));
    // Grabs the whole top-level window as Qt composes it, then reads the one point mapped into it.
    QImage img = top->grab().toImage();
    const QSize logical = paint::LogicalSize(img);
    if (at.x() < 0 || at.y() < 0 || at.x() >= logical.width() || at.y() >= logical.height()) return CLR_INVALID;
    const QPoint device = paint::DevicePixel(img, at.x(), at.y());
    if (!img.valid(device)) return CLR_INVALID;
    return paint::FromQRgb(img.pixel(device));
}

// ---- A host application's window ------------------------------------------------------------
THostWindow::THostWindow(int aWidth, int aHeight) {
    EnsureQtApplication();
    fWidget = new QWidget;
    fWidget->resize(aWidth, aHeight);
    // A layout with no margins and no spacing gives the placed control the window's whole area.
    auto* layout = new QVBoxLayout(fWidget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

THostWindow::~THostWindow() {
    delete fWidget;
    // Pumps so that deletions posted while the widget was torn down take place before the
    // destructor returns.
    Pump();
}

void THostWindow::Place(TWinControl* aControl) {
    aControl->SetParentWidget(fWidget);
    // The control is reparented first, so its widget is a child of the host window when the layout
    // takes it.
    fWidget->layout()->addWidget(aControl->Widget());
    Pump();
}

void THostWindow::Show() {
    fWidget->show();
    fWidget->activateWindow();
    QElapsedTimer t;
    t.start();
    do {
        Pump();
        QWindow* win = fWidget->windowHandle();
        // This is the same wait as in ShowForm: up to about 2 seconds for the window to be exposed
        // and active.
        if (win && win->isExposed() && fWidget->isActiveWindow()) break;
        QThread::msleep(2);
    } while (t.elapsed() < 2000);
    Pump();
}

void THostWindow::Resize(int aWidth, int aHeight) {
    fWidget->resize(aWidth, aHeight);
    Pump();
}

} // namespace xo::test
