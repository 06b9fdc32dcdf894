/*
 * Standard controls built on Qt: clipboard and case helpers, a scroll bar that paints itself, and
 * controls that wrap native Qt widgets (edit, memo, combo box, check box, date-time picker), plus
 * text forms of dates and times. For the native controls, CreateWnd installs a TNativeFilter on
 * the widget, which routes keys through FilterKey and focus through FilterFocus before Qt sees
 * them. Each widget's change signal calls Change, which fires OnChange only while fSetting is
 * zero, and every programmatic setter raises fSetting around its update. The scroll bar goes from
 * mouse events to DoScroll, then Scroll (OnScroll), then SetPosition, with ThumbExtent and
 * PositionOfThumbStart mapping between positions and pixels.
 */
#include "platform/plStdCtrls.h"

#include "platform/internal/plControlGlue.h"
#include "platform/plDateUtils.h"
#include "platform/plGraphics.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <QString>

#include <algorithm>
#include <cmath>

// Does nothing when Qt has no clipboard; the bytes are taken as UTF-8.
void SetClipboardText(const String& Text) {
    if (QClipboard* c = QGuiApplication::clipboard()) c->setText(QString::fromStdString(Text));
}

// Gives an empty string when Qt has no clipboard.
String ClipboardText() {
    QClipboard* c = QGuiApplication::clipboard();
    return c ? c->text().toStdString() : String();
}

// The bytes are read as UTF-8 and upper-cased by Qt, so non-ASCII letters such as é also change;
// the result is UTF-8 again.
String AnsiUpperCase(const String& S) {
    return QString::fromUtf8(S.data(), qsizetype(S.size())).toUpper().toStdString();
}

// Starts 121 pixels long and DefaultExtent thick.
TScrollBar::TScrollBar(TComponent* AOwner) : TCustomControl(AOwner) {
    SetControlStyle({csCaptureMouse, csOpaque, csDoubleClicks});
    fWidth = 121;
    fHeight = DefaultExtent();
    SetColor(clBtnFace);
}

// When an OnScroll handler frees the bar, this reaches the flag of the running DoScroll so it
// stops touching the freed object.
TScrollBar::~TScrollBar() {
    if (fAlive) *fAlive = false;
}

void TScrollBar::SetKind(TScrollBarKind Value) {
    if (Value == fKind) return;
    fKind = Value;
    // Width and height are swapped so the bar turns with the same length: a 121×17 bar becomes
    // 17×121.
    SetBounds(Left(), Top(), Height(), Width());
    Invalidate();
}

void TScrollBar::SetPageSize(int Value) {
    // A negative page becomes 0. A page larger than the count of positions raises: with min 0 and
    // max 99 the range is 100, so a page of 101 fails. The subtraction is done in 64 bits so
    // extreme bounds cannot overflow.
    Value = std::max(Value, 0);
    if (int64_t(Value) > int64_t(fMax) - fMin + 1)
        throw Exception("Scroll bar property out of range");
    if (Value == fPageSize) return;
    fPageSize = Value;
    Invalidate();
}

void TScrollBar::SetParams(int APosition, int AMin, int AMax) {
    // A maximum below the minimum is raised to it, and the position is clamped into the new
    // bounds. OnChange fires only when the position moved, and only after all fields are stored.
    AMax = std::max(AMax, AMin);
    // A page that no longer fits the range shrinks with it instead of leaving the bar inconsistent.
    if (int64_t(fPageSize) > int64_t(AMax) - AMin + 1) fPageSize = int(std::min<int64_t>(int64_t(AMax) - AMin + 1, INT32_MAX));
    APosition = std::clamp(APosition, AMin, AMax);
    const bool changed = APosition != fPosition;
    if (AMin == fMin && AMax == fMax && !changed) return;
    fMin = AMin;
    fMax = AMax;
    fPosition = APosition;
    Invalidate();
    if (changed && fOnChange) fOnChange(this);
}

int TScrollBar::ArrowLength() const {
    // Arrow buttons are as long as the bar is thick, but shrink to half the length on a short bar:
    // thickness 17 and length 30 give 15.
    return std::min(Thickness(), Length() / 2);
}

// Track = length minus both arrows. The thumb is track·page/range long (Thickness when there is no
// page), at least 8 pixels unless the track is shorter. Positions map linearly onto the remaining
// room. Example: length 200, thickness 17, min 0, max 99, page 10 gives track 166, thumb 16, steps
// 90, room 150; position 45 gives offset 75, so the start is 92.
void TScrollBar::ThumbExtent(int& aStart, int& aLength) const {
    const int arrow = ArrowLength();
    const int track = std::max(Length() - 2 * arrow, 0);
    const int64_t range = int64_t(fMax) - fMin + 1;
    int len = fPageSize > 0 ? int(int64_t(track) * fPageSize / std::max<int64_t>(range, 1)) : Thickness();
    len = std::clamp(len, std::min(8, track), track);
    const int64_t steps = std::max<int64_t>(range - std::max(fPageSize, 1), 0);
    const int room = track - len;
    const int off = steps > 0 ? int(int64_t(room) * (int64_t(fPosition) - fMin) / steps) : 0;
    aStart = arrow + std::clamp(off, 0, room);
    aLength = len;
}

// Inverse of ThumbExtent, rounded to the nearest position: start 92 gives offset 75, and (75·90 +
// 75)/150 = 45. With no room to move, every start maps to fMin. The result never exceeds fMin +
// steps, the same top that DoScroll allows.
int TScrollBar::PositionOfThumbStart(int aStart) const {
    int start, len;
    ThumbExtent(start, len);
    const int arrow = ArrowLength();
    const int room = std::max(Length() - 2 * arrow - len, 0);
    const int64_t range = int64_t(fMax) - fMin + 1;
    const int64_t steps = std::max<int64_t>(range - std::max(fPageSize, 1), 0);
    if (room <= 0) return fMin;
    const int64_t off = std::clamp(aStart - arrow, 0, room);
    return int(fMin + (off * steps + room / 2) / room);
}

void TScrollBar::Paint() {
    TCanvas* c = Canvas();
    const int w = Width(), h = Height();
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(clBtnFace);
    c->FillRect(TRect(0, 0, w, h));
    const int arrow = ArrowLength();
    // Skips empty rectangles, which occur when the bar is too short or thin for its parts.
    auto raised = [&](TRect r) {
        if (r.Width() <= 0 || r.Height() <= 0) return;
        c->Brush()->SetColor(clBtnFace);
        c->FillRect(r);
        Frame3D(c, r, clBtnHighlight, clBtnShadow, 1);
    };
    // A small filled triangle centred in the button, pointing left or up for the first button and
    // right or down for the second.
    auto arrowGlyph = [&](TRect r, bool first) {
        const int cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
        std::vector<TPoint> p;
        if (fKind == sbHorizontal)
            p = first ? std::vector<TPoint>{{cx - 2, cy}, {cx + 1, cy - 3}, {cx + 1, cy + 3}}
                      : std::vector<TPoint>{{cx + 2, cy}, {cx - 1, cy - 3}, {cx - 1, cy + 3}};
        else
            p = first ? std::vector<TPoint>{{cx, cy - 2}, {cx - 3, cy + 1}, {cx + 3, cy + 1}}
                      : std::vector<TPoint>{{cx, cy + 2}, {cx - 3, cy - 1}, {cx + 3, cy - 1}};
        c->Brush()->SetColor(clBlack);
        c->Pen()->SetColor(clBlack);
        c->Polygon(p);
    };
    TRect a1 = fKind == sbHorizontal ? TRect(0, 0, arrow, h) : TRect(0, 0, w, arrow);
    TRect a2 = fKind == sbHorizontal ? TRect(w - arrow, 0, w, h) : TRect(0, h - arrow, w, h);
    raised(a1);
    raised(a2);
    arrowGlyph(a1, true);
    arrowGlyph(a2, false);
    int start, len;
    ThumbExtent(start, len);
    // The thumb is hidden while the control is disabled or has no room for it.
    if (len > 0 && Enabled())
        raised(fKind == sbHorizontal ? TRect(start, 0, start + len, h) : TRect(0, start, w, start + len));
}

// The handler gets ScrollPos by reference; whatever it leaves there is the position DoScroll
// applies.
void TScrollBar::Scroll(TScrollCode ScrollCode, int& ScrollPos) {
    if (fOnScroll) fOnScroll(this, ScrollCode, ScrollPos);
}

void TScrollBar::DoScroll(TScrollCode ScrollCode, int ScrollPos) {
    // The highest position a full page allows, never below fMin: with 0..99 and page 10 it is 90;
    // with no page it is 99.
    const int most = std::max(fMin, int(std::max<int64_t>(int64_t(fMax) - std::max(fPageSize, 1) + 1, fMin)));
    ScrollPos = std::clamp(ScrollPos, fMin, most);
    // The handler may free the bar (with its owner): then nothing more is done.
    bool alive = true;
    // The previous flag is kept so that a nested DoScroll, started from a handler, restores it; if
    // the bar is freed, the outer frames are told as well.
    bool* outer = fAlive;
    fAlive = &alive;
    Scroll(ScrollCode, ScrollPos);
    if (!alive) {
        if (outer) *outer = false;
        return;
    }
    fAlive = outer;
    SetPosition(ScrollPos);
}

void TScrollBar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    // Arrows step by SmallChange and the track on either side of the thumb pages by LargeChange. A
    // press on the thumb starts tracking, keeping the grab point so the thumb does not jump under
    // the cursor.
    const int at = Along(X, Y);
    const int arrow = ArrowLength();
    int start, len;
    ThumbExtent(start, len);
    if (at < arrow)
        DoScroll(scLineUp, fPosition - fSmallChange);
    else if (at >= Length() - arrow)
        DoScroll(scLineDown, fPosition + fSmallChange);
    else if (at < start)
        DoScroll(scPageUp, fPosition - fLargeChange);
    else if (at >= start + len)
        DoScroll(scPageDown, fPosition + fLargeChange);
    else {
        fTracking = true;
        fTrackOffset = at - start;
    }
}

void TScrollBar::MouseMove(TShiftState Shift, int X, int Y) {
    TCustomControl::MouseMove(Shift, X, Y);
    if (!fTracking) return;
    // The thumb start is the cursor less the grab offset; an scTrack is sent only when the
    // position differs.
    const int pos = PositionOfThumbStart(Along(X, Y) - fTrackOffset);
    if (pos != fPosition) DoScroll(scTrack, pos);
}

void TScrollBar::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseUp(Button, Shift, X, Y);
    if (!fTracking) return;
    // Releasing ends tracking with a final scPosition, sent even when the position is unchanged.
    fTracking = false;
    DoScroll(scPosition, PositionOfThumbStart(Along(X, Y) - fTrackOffset));
}

// ---- native editing controls -----------------------------------------------------------------

namespace {

// Sends a native widget's keys and focus changes through its control first.
class TNativeFilter : public QObject {
public:
    // The pointer is shared with the control, which sets it to null when destroyed, so a filter
    // that outlives its control ignores every event.
    TNativeFilter(std::shared_ptr<TNativeControl*> aControl, QObject* aParent) : QObject(aParent), fSelf(std::move(aControl)) {}
    std::shared_ptr<TNativeControl*> fSelf;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        TNativeControl* fControl = *fSelf;
        if (!fControl) return false;
        // Platform messages posted to the widget are dispatched here instead of by Qt.
        if (e->type() == xo::qt::MessageEvent::EventType())
            return xo::qt::HandleControlEvent(fControl, static_cast<QWidget*>(o), e);
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto* k = static_cast<QKeyEvent*>(e);
            TShiftState shift;
            if (k->modifiers() & Qt::ShiftModifier) shift.Include(ssShift);
            if (k->modifiers() & Qt::ControlModifier) shift.Include(ssCtrl);
            if (k->modifiers() & Qt::AltModifier) shift.Include(ssAlt);
            const QList<uint> text = k->text().toUcs4();
            // Only the first code point of the key text is passed on; it is 0 when the key
            // produces no text.
            const char32_t ch = text.isEmpty() ? 0 : char32_t(text.front());
            // Returning true swallows the event: when a handler consumed the key or freed the
            // control, the Qt widget does not see it.
            return !fControl->FilterKey(xo::qt::VirtualKeyOf(k), shift, ch, e->type() == QEvent::KeyRelease);
        }
        case QEvent::ShortcutOverride:
            return false;
        // Focus changes are reported to the control but not consumed, so the widget still updates
        // its own focus state.
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            fControl->FilterFocus(e->type() == QEvent::FocusIn);
            return false;
        default:
            return false;
        }
    }
};

QDateTime ToQt(TDateTime v) {
    // TDateTime counts days from 1899-12-30, with the time as a fraction: 1.5 is one and a half
    // days after that base. NaN, infinity and out-of-range values become 0. The value is rounded
    // to whole milliseconds.
    if (!std::isfinite(v) || v < -693593 || v > 2958465) v = 0; // outside years 1..9999
    const qint64 ms = qint64(std::llround(v * 86400000.0));
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0)).addMSecs(ms);
}

TDateTime FromQt(const QDateTime& d) {
    // Inverse of ToQt: the millisecond distance from the base, in days.
    return double(QDateTime(QDate(1899, 12, 30), QTime(0, 0)).msecsTo(d)) / 86400000.0;
}

template <class W> W* As(const TWinControl* c) {
    // Null before the widget exists, or when the widget is of another class.
    return c->HandleAllocated() ? qobject_cast<W*>(const_cast<TWinControl*>(c)->Widget()) : nullptr;
}

} // namespace

// fSelf exists from construction, so every filter created later shares the same pointer.
TNativeControl::TNativeControl(TComponent* AOwner) : TWinControl(AOwner), fSelf(std::make_shared<TNativeControl*>(this)) {
    fWidth = 121;
    fHeight = 21;
}

// Filters still attached to the widget see a null control from here on.
TNativeControl::~TNativeControl() {
    *fSelf = nullptr;
}

void TNativeControl::CreateWnd() {
    TWinControl::CreateWnd();
    QWidget* w = Widget();
    // Qt's widget draws itself: the platform's no-background settings are for its own widgets.
    w->setAttribute(Qt::WA_OpaquePaintEvent, false);
    w->setAttribute(Qt::WA_NoSystemBackground, false);
    w->setFocusPolicy(Qt::StrongFocus);
    auto* filter = new TNativeFilter(fSelf, w);
    w->installEventFilter(filter);
    // The filter is parented to the widget and goes with it. Children existing now, such as an
    // editable combo box's line edit, get it too because keys reach the focused child.
    for (QWidget* child : w->findChildren<QWidget*>()) child->installEventFilter(filter);
}

// Keys listed here are claimed in CMWantSpecialKey, so they reach the widget instead of being
// handled as dialog keys.
void TNativeControl::SetWantKeys(std::initializer_list<uint16_t> aKeys) {
    fWantKeys.assign(aKeys.begin(), aKeys.end());
}

void TNativeControl::CMWantSpecialKey(TCMWantSpecialKey& Message) {
    // Result 1 claims a listed key; any other key is decided by the base class.
    if (std::find(fWantKeys.begin(), fWantKeys.end(), Message.CharCode()) != fWantKeys.end()) {
        Message.SetResult(1);
        return;
    }
    TWinControl::CMWantSpecialKey(Message);
}

void TNativeControl::Change() {
    // The widgets signal programmatic changes too, so only user edits fire OnChange.
    if (fSetting == 0 && fOnChange) fOnChange(this);
}

// Returns whether the native widget should still get the key. KeyDown and KeyPress may set the key
// or character to 0 to swallow it. With Alt held no KeyPress is made, and a release passes only a
// nonzero key of a live control.
bool TNativeControl::FilterKey(uint16_t aVirtualKey, TShiftState aShift, char32_t aChar, bool aRelease) {
    bool alive = true;
    // The handlers may free the control: the flag tells.
    struct TWatchFree : TComponent {
        bool* flag;
        explicit TWatchFree(bool* f) : TComponent(nullptr), flag(f) {}
        void Notification(TComponent* c, TOperation op) override {
            TComponent::Notification(c, op);
            if (op == opRemove) *flag = false;
        }
    } watch(&alive);
    FreeNotification(&watch);
    auto done = [&](bool r) {
        // Unregisters only while the control still exists.
        if (alive) RemoveFreeNotification(&watch);
        return r;
    };
    if (aRelease) {
        uint16_t k = aVirtualKey;
        if (k) KeyUp(k, aShift);
        return done(alive && k != 0);
    }
    uint16_t k = aVirtualKey;
    if (k) {
        KeyDown(k, aShift);
        if (!alive || k == 0) return done(false);
    }
    if (aChar != 0 && !aShift.Contains(ssAlt)) {
        char32_t c = aChar;
        KeyPress(c);
        if (!alive || c == 0) return done(false);
    }
    return done(true);
}

void TNativeControl::FilterFocus(bool aIn) {
    // Focus changes reach the control as its usual focus messages.
    Perform(aIn ? WM_SETFOCUS : WM_KILLFOCUS, 0, 0);
}

void TNativeControl::SendChar(char32_t aChar) {
    // A zero character is ignored.
    if (aChar == 0) return;
    QWidget* w = Widget();
    // A key press with no key code carrying only the character's text, so KeyPress handlers see it
    // before the widget does.
    QKeyEvent e(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUcs4(&aChar, 1));
    // The filter sits on the widget: the event goes through KeyPress first.
    QCoreApplication::sendEvent(w, &e);
}

// -- edit
TCustomEdit::TCustomEdit(TComponent* AOwner) : TNativeControl(AOwner) {}

QWidget* TCustomEdit::CreateWidget(QWidget* aParentWidget) {
    auto* w = new QLineEdit(aParentWidget);
    // The lambda holds the control pointer; Change applies the fSetting rule.
    QObject::connect(w, &QLineEdit::textChanged, w, [this](const QString&) { Change(); });
    return w;
}

String TCustomEdit::EditText() const {
    auto* w = As<QLineEdit>(this);
    return w ? w->text().toStdString() : String();
}

void TCustomEdit::SetEditText(const String& Value) {
    // Creates the widget if needed, and raises fSetting so the resulting signal fires no OnChange.
    HandleNeeded();
    ++fSetting;
    As<QLineEdit>(this)->setText(QString::fromStdString(Value));
    --fSetting;
}

void TCustomEdit::SelectAll() {
    if (auto* w = As<QLineEdit>(this)) w->selectAll();
}

int TCustomEdit::SelStart() const {
    auto* w = As<QLineEdit>(this);
    // The selection start, or the cursor position when nothing is selected, counted in Qt
    // characters.
    return w ? (w->hasSelectedText() ? w->selectionStart() : w->cursorPosition()) : 0;
}

int TCustomEdit::SelLength() const {
    auto* w = As<QLineEdit>(this);
    // Length in Qt characters (UTF-16 units), not in bytes of the returned text.
    return w ? int(w->selectedText().size()) : 0;
}

void TCustomEdit::SetBorderStyle(TBorderStyle Value) {
    HandleNeeded();
    // The frame shows for any style other than bsNone.
    As<QLineEdit>(this)->setFrame(Value != bsNone);
}

// -- memo
TCustomMemo::TCustomMemo(TComponent* AOwner) : TNativeControl(AOwner) {}

QWidget* TCustomMemo::CreateWidget(QWidget* aParentWidget) {
    auto* w = new QPlainTextEdit(aParentWidget);
    QObject::connect(w, &QPlainTextEdit::textChanged, w, [this]() { Change(); });
    return w;
}

String TCustomMemo::EditText() const {
    auto* w = As<QPlainTextEdit>(this);
    return w ? w->toPlainText().toStdString() : String();
}

void TCustomMemo::SetEditText(const String& Value) {
    HandleNeeded();
    ++fSetting;
    As<QPlainTextEdit>(this)->setPlainText(QString::fromStdString(Value));
    --fSetting;
}

void TCustomMemo::SelectAll() {
    if (auto* w = As<QPlainTextEdit>(this)) w->selectAll();
}

void TCustomMemo::SetBorderStyle(TBorderStyle Value) {
    HandleNeeded();
    // No frame for bsNone, otherwise a styled panel.
    As<QPlainTextEdit>(this)->setFrameShape(Value == bsNone ? QFrame::NoFrame : QFrame::StyledPanel);
}

// -- combo box
TCustomComboBox::TCustomComboBox(TComponent* AOwner) : TNativeControl(AOwner) {}

QWidget* TCustomComboBox::CreateWidget(QWidget* aParentWidget) {
    auto* w = new QComboBox(aParentWidget);
    // Editable only for csDropDown; other styles give a pick-only list.
    w->setEditable(fStyle == csDropDown);
    QObject::connect(w, &QComboBox::currentTextChanged, w, [this](const QString&) { Change(); });
    return w;
}

void TCustomComboBox::SetStyle(TComboBoxStyle Value) {
    // The style is stored so a widget created later gets it.
    fStyle = Value;
    if (auto* w = As<QComboBox>(this)) w->setEditable(Value == csDropDown);
}

void TCustomComboBox::SetItems(const std::vector<String>& Items) {
    HandleNeeded();
    auto* w = As<QComboBox>(this);
    ++fSetting;
    w->clear();
    for (const String& s : Items) w->addItem(QString::fromStdString(s));
    // Leaves no item selected, and fires no OnChange during the reload.
    w->setCurrentIndex(-1);
    --fSetting;
}

std::vector<String> TCustomComboBox::Items() const {
    std::vector<String> r;
    if (auto* w = As<QComboBox>(this))
        for (int i = 0; i < w->count(); ++i) r.push_back(w->itemText(i).toStdString());
    return r;
}

int TCustomComboBox::ItemIndex() const {
    auto* w = As<QComboBox>(this);
    return w ? w->currentIndex() : -1;
}

void TCustomComboBox::SetItemIndex(int Value) {
    HandleNeeded();
    auto* w = As<QComboBox>(this);
    ++fSetting;
    // An index outside the list selects nothing.
    w->setCurrentIndex(Value >= 0 && Value < w->count() ? Value : -1);
    --fSetting;
}

String TCustomComboBox::EditText() const {
    auto* w = As<QComboBox>(this);
    return w ? w->currentText().toStdString() : String();
}

void TCustomComboBox::SetEditText(const String& Value) {
    HandleNeeded();
    auto* w = As<QComboBox>(this);
    ++fSetting;
    const QString v = QString::fromStdString(Value);
    // A pick-only list selects the item with that text, or nothing when no item matches; an
    // editable box takes the text as typed.
    if (fStyle == csDropDownList)
        w->setCurrentIndex(w->findText(v));
    else
        w->setEditText(v);
    --fSetting;
}

void TCustomComboBox::DroppedDown(bool Value) {
    // Shows or hides the popup; does nothing before the widget exists.
    if (auto* w = As<QComboBox>(this)) Value ? w->showPopup() : w->hidePopup();
}

// -- check box
TCustomCheckBox::TCustomCheckBox(TComponent* AOwner) : TNativeControl(AOwner) {}

QWidget* TCustomCheckBox::CreateWidget(QWidget* aParentWidget) {
    auto* w = new QCheckBox(aParentWidget);
    QObject::connect(w, &QCheckBox::toggled, w, [this](bool) { Change(); });
    return w;
}

bool TCustomCheckBox::Checked() const {
    auto* w = As<QCheckBox>(this);
    // False before the widget exists.
    return w && w->isChecked();
}

void TCustomCheckBox::SetChecked(bool Value) {
    HandleNeeded();
    ++fSetting;
    As<QCheckBox>(this)->setChecked(Value);
    --fSetting;
}

// -- date-time picker
TDateTimePicker::TDateTimePicker(TComponent* AOwner) : TNativeControl(AOwner) {}

QWidget* TDateTimePicker::CreateWidget(QWidget* aParentWidget) {
    auto* w = new QDateTimeEdit(aParentWidget);
    // The date kind shows dates with a calendar popup, the other kinds show only the time. Dates
    // before year 100 cannot be entered.
    w->setCalendarPopup(fKind == dtkDate);
    w->setDisplayFormat(fKind == dtkDate ? "yyyy-MM-dd" : "HH:mm:ss");
    w->setMinimumDateTime(QDateTime(QDate(100, 1, 1), QTime(0, 0)));
    QObject::connect(w, &QDateTimeEdit::dateTimeChanged, w, [this](const QDateTime&) { Change(); });
    return w;
}

void TDateTimePicker::SetKind(TDateTimeKind Value) {
    // Stored so a widget created later gets the kind.
    fKind = Value;
    if (auto* w = As<QDateTimeEdit>(this)) {
        w->setCalendarPopup(Value == dtkDate);
        w->setDisplayFormat(Value == dtkDate ? "yyyy-MM-dd" : "HH:mm:ss");
    }
}

TDateTime TDateTimePicker::DateTime() const {
    auto* w = As<QDateTimeEdit>(this);
    // 0 before the widget exists.
    return w ? FromQt(w->dateTime()) : 0;
}

void TDateTimePicker::SetDateTime(TDateTime Value) {
    HandleNeeded();
    ++fSetting;
    As<QDateTimeEdit>(this)->setDateTime(ToQt(Value));
    --fSetting;
}

void TDateTimePicker::SetWeekNumbers(bool Value) {
    fWeekNumbers = Value;
    // ISO week numbers show in the calendar only when the widget and its calendar exist.
    if (auto* w = As<QDateTimeEdit>(this); w && w->calendarWidget())
        w->calendarWidget()->setVerticalHeaderFormat(Value ? QCalendarWidget::ISOWeekNumbers
                                                           : QCalendarWidget::NoVerticalHeader);
}

// Goes through ToQt, so values outside years 1..9999 print as the base date or midnight.
String DateToStr(TDateTime aDate) { return ToQt(aDate).date().toString("yyyy-MM-dd").toStdString(); }
String TimeToStr(TDateTime aTime) { return ToQt(aTime).time().toString("HH:mm:ss").toStdString(); }

bool TryStrToDate(const String& S, TDateTime& aResult) {
    const QString t = QString::fromStdString(S).trimmed();
    // Formats are tried in order on the trimmed text, and the first valid one wins: a dotted text
    // is read day first, a slashed one month first. The result is at midnight.
    for (const char* f : {"yyyy-MM-dd", "yyyy-M-d", "d.M.yyyy", "M/d/yyyy"}) {
        const QDate d = QDate::fromString(t, f);
        if (d.isValid()) {
            aResult = FromQt(QDateTime(d, QTime(0, 0)));
            return true;
        }
    }
    return false;
}

bool TryStrToTime(const String& S, TDateTime& aResult) {
    const QString t = QString::fromStdString(S).trimmed();
    for (const char* f : {"H:mm:ss", "H:mm", "HH:mm:ss", "HH:mm"}) {
        const QTime d = QTime::fromString(t, f);
        if (d.isValid()) {
            // The time as a fraction of a day: "6:00" gives 21600000 / 86400000 = 0.25.
            aResult = d.msecsSinceStartOfDay() / 86400000.0;
            return true;
        }
    }
    return false;
}
