// The base of the Qt widget classes of the components: a QWidget that owns one component of the
// library, shows it over its whole area, and is owned by its Qt parent like any widget (deleting
// the widget, or its parent, frees the component first). Its Q_PROPERTYs are those of the
// component's published properties, named as Qt names properties (TreeWidth is treeWidth /
// setTreeWidth); the derived classes declare them.
//
// The time window's start and stop, and its limits minStart and maxStop, may be set in any order
// (as a form or an application does): the window is the one asked for. A start set alone keeps
// the stop; a stop at or before the start moves the window there with its length kept, until
// the start comes; a limit that cut the window asked for gives it back once it changes.
// Published values given as text are checked as the typed setters check them.
//
// A form written by the first Designer plug-in of this library holds the component's own
// property names (TreeWidth, Columns, ...). QUiLoader sets them as dynamic properties, and the
// widget applies them to the component, so such forms keep loading.
#pragma once

#include "qtwidgets/XoQtValues.h"

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <type_traits>

class TWinControl;

namespace xo {
// The time window an application last asked a widget for (its Start and Stop as it set them),
// and the window the component made of it, by which a window the user moved since is told.
struct TAskedWindow {
    bool Valid = false;
    double Start = 0, Stop = 0;
    double GotStart = 0, GotStop = 0;
};
} // namespace xo

class XoComponentWidget : public QWidget {
    Q_OBJECT
public:
    ~XoComponentWidget() override;

    // The component this widget shows (never null while the widget lives).
    TWinControl* component() const { return fControl; }
    // The class name of the component ("TxoGant").
    QString componentClassName() const;

    // A published property of the component by its own name (any case), as text in the form
    // that Designer's first plug-in stored ("$00BBGGRR" colours, "yyyy-mm-dd hh:nn:ss" dates,
    // enumerator names, "(Name=Value;...)" collections). Empty for an unknown name.
    Q_INVOKABLE QString publishedValue(const QString& name) const;
    // Sets it from such text; false (and nothing changed) when the text is no value of it.
    Q_INVOKABLE bool setPublishedValue(const QString& name, const QString& value);
    Q_INVOKABLE QStringList publishedNames() const;

    QSize minimumSizeHint() const override;

protected:
    // Takes ownership of aControl, which must have been created without owner and parent.
    XoComponentWidget(TWinControl* aControl, const char* aComponentClass, QWidget* aParent);

    // A published property's value: bool, int (integers, enumerations as their ordinal, sets as
    // bits), double, QString (texts and collections), QColor or QDateTime; invalid when the
    // component has no such property.
    QVariant propValue(const char* aPublished) const;
    // Sets it. A value the property refuses (an invalid colour or date, an enumeration out of
    // range, a collection text that does not parse) leaves it as it was, with a warning.
    bool setPropValue(const char* aPublished, const QVariant& aValue);

    // A font property of the component ("FontTree") as a QFont (family, size, styles), and set
    // from one; the font's colour stays.
    QFont fontProp(const char* aPublished) const;
    void setFontProp(const char* aPublished, const QFont& aFont);

    // The control of the component that takes the keyboard focus given to the widget (by
    // setFocus(), Tab or a click): the widget's focus proxy is its window. The component
    // itself unless a derived class names one of its parts.
    void setFocusControl(TWinControl* aControl);
    // Keys sent to the widget itself (QTest::keyClick on it) go on to the focus control.
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

    bool event(QEvent* e) override;
    // The widget's font, however it came (set on it, from its parent or the application, from
    // a form), is the component's Font: at creation, when polished and on every change. Its
    // palette reaches the component's drawing by itself (system colours resolve through the
    // palette of the window being painted).
    void changeEvent(QEvent* e) override;
    // Frees the component: a derived class calls it first in its destructor, after it has taken
    // its handlers off the component, so that what the component reports while it goes reaches
    // a whole widget. When a slot deletes the widget from inside one of its signals, the
    // component is still in the handler that emitted it: it is hidden and taken out of the
    // widget then, and freed from the event loop once its handlers have returned (also when
    // the slot runs an event loop of its own first).
    void deleteComponent();
    bool emitting() const { return fEmitting > 0; }
    // Runs anEmit (which emits a signal) from inside a component's handler.
    // The component is held meanwhile: a slot that deletes this widget (and runs an event loop
    // of its own) leaves it whole until its handler has returned. What the component reports
    // while Qt moves or resizes its window (a layout pass) is emitted right after the pass, as
    // a slot may delete the widget and Qt's layouts do not survive that: anEmit is then kept, so
    // it must capture by value.
    template <class F> void emitFromComponent(F&& anEmit) {
        if (deferEmission()) {
            emitLater(std::function<void()>(std::forward<F>(anEmit)));
            return;
        }
        runHeld([](void* f) { (*static_cast<std::remove_reference_t<F>*>(f))(); }, &anEmit);
    }

private:
    void runHeld(void (*aCall)(void*), void* aData);
    bool deferEmission() const;
    void emitLater(std::function<void()> anEmit);
    // Enabled or disabled with the widget (itself or through a parent): the component's
    // Enabled, and the veil that greys its picture while disabled.
    void updateEnabled();
    void forwardKey(QKeyEvent* e);
    TWinControl* fControl = nullptr;
    TWinControl* fFocusControl = nullptr;
    QWidget* fVeil = nullptr;
    bool fForwardingKey = false;
    xo::TAskedWindow fAskedWindow;
    int fEmitting = 0;
    const char* fComponentClass;
};

// The Q_PROPERTY accessors of a published property P of the component, by its type.
#define XO_QT_BOOL(Get, Set, P)                                                                              \
    bool Get() const {                                                                                       \
        return propValue(P).toBool();                                                                        \
    }                                                                                                        \
    void Set(bool aValue) {                                                                                  \
        setPropValue(P, aValue);                                                                             \
    }
#define XO_QT_INT(Get, Set, P)                                                                               \
    int Get() const {                                                                                        \
        return propValue(P).toInt();                                                                         \
    }                                                                                                        \
    void Set(int aValue) {                                                                                   \
        setPropValue(P, aValue);                                                                             \
    }
#define XO_QT_REAL(Get, Set, P)                                                                              \
    double Get() const {                                                                                     \
        return propValue(P).toDouble();                                                                      \
    }                                                                                                        \
    void Set(double aValue) {                                                                                \
        setPropValue(P, aValue);                                                                             \
    }
#define XO_QT_STRING(Get, Set, P)                                                                            \
    QString Get() const {                                                                                    \
        return propValue(P).toString();                                                                      \
    }                                                                                                        \
    void Set(const QString& aValue) {                                                                        \
        setPropValue(P, aValue);                                                                             \
    }
#define XO_QT_COLOR(Get, Set, P)                                                                             \
    QColor Get() const {                                                                                     \
        return propValue(P).value<QColor>();                                                                 \
    }                                                                                                        \
    void Set(const QColor& aValue) {                                                                         \
        setPropValue(P, aValue);                                                                             \
    }
#define XO_QT_DATETIME(Get, Set, P)                                                                          \
    QDateTime Get() const {                                                                                  \
        return propValue(P).toDateTime();                                                                    \
    }                                                                                                        \
    void Set(const QDateTime& aValue) {                                                                      \
        setPropValue(P, aValue);                                                                             \
    }
#define XO_QT_FONT(Get, Set, P)                                                                              \
    QFont Get() const {                                                                                      \
        return fontProp(P);                                                                                  \
    }                                                                                                        \
    void Set(const QFont& aValue) {                                                                          \
        setFontProp(P, aValue);                                                                              \
    }
#define XO_QT_ENUM(E, Get, Set, P)                                                                           \
    E Get() const {                                                                                          \
        return E(propValue(P).toInt());                                                                      \
    }                                                                                                        \
    void Set(E aValue) {                                                                                     \
        setPropValue(P, int(aValue));                                                                        \
    }
