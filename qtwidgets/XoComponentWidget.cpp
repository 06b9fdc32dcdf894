#include "qtwidgets/XoComponentWidget.h"

#include "qtwidgets/XoQtValues.h"

#include "design/xoGrid_Editor.h"
#include "design/xoRegStuff_Tables.h"
#include "platform/plControls.h"
#include "platform/plDesign.h"

#include <QCoreApplication>
#include <QDynamicPropertyChangeEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>
#include <utility>

namespace {

// The published properties of a component class, as the Designer plug-in lists them.
const TPropertyTable* TableOf(const char* aClass) {
    if (std::strcmp(aClass, "TxoGant") == 0) return &xo::GantProperties();
    if (std::strcmp(aClass, "TxoSchema") == 0) return &xo::SchemaProperties();
    if (std::strcmp(aClass, "TxoDateScaler") == 0) return &xo::DateScalerProperties();
    if (std::strcmp(aClass, "TxoTree") == 0) return &xo::TreeProperties();
    if (std::strcmp(aClass, "TxoGrid") == 0) return &xo::GridProperties();
    return nullptr;
}

int64_t IntOf(const QVariant& v) {
    bool ok = false;
    const qlonglong i = v.toLongLong(&ok);
    if (!ok) throw Exception("Invalid property value");
    return i;
}

// The edges of the time window and of its limits, as the components publish them.
struct TEdgePair {
    const char* Low;
    const char* High;
    bool Window; // the visible window; otherwise the limits of scrolling and zooming
};
constexpr TEdgePair kEdgePairs[] = {
    {"Start", "Stop", true}, {"ScalerStart", "ScalerStop", true}, {"MinStart", "MaxStop", false}};

double DateValue(TWinControl* c, const TPublishedProperty& p) {
    const TDesignValue v = p.Get(c);
    if (const double* d = std::get_if<double>(&v)) return *d;
    if (const int64_t* i = std::get_if<int64_t>(&v)) return double(*i);
    return 0;
}

// Sets an edge of the time window, or of its limits, so that the application gets the window it
// asks for whichever edge it sets first. The window asked for is aAsked: an edge set keeps the
// other edge as asked before (the component's own Start keeps the window's length instead), and
// the window is applied again once a limit that cut it changes. An edge set across the other
// one moves the window to it with the window's length kept: a Stop at or before Start, set
// first, waits so for the Start that comes next. The limits follow QDateTimeEdit's range: a
// MaxStop before MinStart takes MinStart along, a MinStart after MaxStop takes MaxStop along.
// False (nothing set) when p is none of these edges.
bool ApplyWindowEdge(TWinControl* c, const TPropertyTable& t, const TPublishedProperty& p, double v,
                     xo::TAskedWindow& aAsked) {
    for (const TEdgePair& e : kEdgePairs) {
        const bool low = p.Name == e.Low;
        if (!low && p.Name != e.High) continue;
        const TPublishedProperty* lp = t.Find(e.Low);
        const TPublishedProperty* hp = t.Find(e.High);
        if (!lp || !hp || !lp->Get || !hp->Get || !lp->Set || !hp->Set) return false;
        // The window the component has; the one asked for is forgotten once it moved since.
        const TPublishedProperty* wl = e.Window ? lp : nullptr;
        const TPublishedProperty* wh = e.Window ? hp : nullptr;
        if (!wl)
            for (const TEdgePair& w : kEdgePairs)
                if (w.Window && (wl = t.Find(w.Low)) && (wh = t.Find(w.High))) break;
        const bool window = wl && wh && wl->Get && wh->Get && wl->Set && wh->Set;
        auto current = [&] { return std::pair(DateValue(c, *wl), DateValue(c, *wh)); };
        auto remember = [&] {
            std::tie(aAsked.GotStart, aAsked.GotStop) = current();
        };
        auto applyAsked = [&] {
            wl->Set(c, aAsked.Start);
            wh->Set(c, aAsked.Stop);
            remember();
        };
        const bool moved = !window || !aAsked.Valid || current() != std::pair(aAsked.GotStart, aAsked.GotStop);
        if (!e.Window) {
            const double lo = DateValue(c, *lp), hi = DateValue(c, *hp);
            (low ? lp : hp)->Set(c, v);
            if (low ? v > hi : v < lo) (low ? hp : lp)->Set(c, v);
            if (!moved && aAsked.Start < aAsked.Stop &&
                current() != std::pair(aAsked.Start, aAsked.Stop))
                applyAsked();
            return true;
        }
        if (moved) {
            std::tie(aAsked.Start, aAsked.Stop) = current();
            aAsked.Valid = true;
        }
        (low ? aAsked.Start : aAsked.Stop) = v;
        if (aAsked.Start < aAsked.Stop) {
            applyAsked();
            return true;
        }
        // Across the other edge: the window moves there, its length kept; the edge set stays
        // as asked (a limit may have cut it), the other one follows.
        const auto [lo, hi] = current();
        if (low) {
            lp->Set(c, v);
        } else {
            lp->Set(c, v - (hi - lo));
            hp->Set(c, v);
        }
        remember();
        (low ? aAsked.Stop : aAsked.Start) = low ? aAsked.GotStop : aAsked.GotStart;
        return true;
    }
    return false;
}

// Sets a published property (not a collection) of the component, refused as the typed setters
// refuse it: numbers and times must be finite. The edges of the time window go through
// ApplyWindowEdge.
void ApplyValue(TWinControl* c, const TPropertyTable& t, const TPublishedProperty& p, const TDesignValue& v,
                xo::TAskedWindow& aAsked) {
    if (p.Kind == dkFloat || p.Kind == dkDateTime) {
        const double* d = std::get_if<double>(&v);
        const double x = d ? *d : (std::holds_alternative<int64_t>(v) ? double(std::get<int64_t>(v)) : NAN);
        if (!std::isfinite(x)) throw Exception("Invalid property value");
        if (p.Kind == dkDateTime && ApplyWindowEdge(c, t, p, x, aAsked)) return;
    }
    if (!p.Set) throw Exception("Property is read only");
    p.Set(c, v);
}

// Sets a property from text as a form stores it: collections as their text, other values
// through ApplyValue.
void ApplyText(TWinControl* c, const TPropertyTable& t, const TPublishedProperty& p, const String& text,
               xo::TAskedWindow& aAsked) {
    if (p.Kind == dkCollection)
        SetPropertyText(c, p, text);
    else
        ApplyValue(c, t, p, TextToValue(p, text), aAsked);
}

// A value as a form of the first plug-in stored it: typed values for booleans, colours and
// dates, text for everything else.
void ApplyStoredValue(TWinControl* obj, const TPropertyTable& t, const TPublishedProperty& p,
                      const QVariant& value, xo::TAskedWindow& aAsked) {
    const int type = value.metaType().id();
    if (p.Kind == dkColor && type == QMetaType::QColor) {
        ApplyValue(obj, t, p, int64_t(XoQt::fromColor(value.value<QColor>())), aAsked);
        return;
    }
    if (p.Kind == dkDateTime && (type == QMetaType::QDateTime || type == QMetaType::QDate)) {
        ApplyValue(obj, t, p,
                   type == QMetaType::QDate ? XoQt::fromDate(value.toDate()) : XoQt::fromDateTime(value.toDateTime()),
                   aAsked);
        return;
    }
    if (p.Kind == dkBool && type == QMetaType::Bool) {
        ApplyValue(obj, t, p, value.toBool(), aAsked);
        return;
    }
    if (p.Kind == dkMethod || !value.canConvert<QString>()) throw Exception("Invalid property value");
    ApplyText(obj, t, p, value.toString().toStdString(), aAsked);
}

// A font text of the property tables: "Name,Size" in points (a negative size: pixels), then
// the styles bold, italic, underline, strikeout and a "$00BBGGRR" colour.
QFont FontFromText(const QString& aText) {
    const QStringList parts = aText.split(QLatin1Char(','));
    QFont f;
    if (parts.size() < 2) return f;
    f.setFamily(parts[0].trimmed());
    const int size = parts[1].trimmed().toInt();
    if (size > 0)
        f.setPointSize(size);
    else if (size < 0)
        f.setPixelSize(-size);
    for (int i = 2; i < parts.size(); ++i) {
        const QString t = parts[i].trimmed().toLower();
        if (t == QLatin1String("bold"))
            f.setBold(true);
        else if (t == QLatin1String("italic"))
            f.setItalic(true);
        else if (t == QLatin1String("underline"))
            f.setUnderline(true);
        else if (t == QLatin1String("strikeout"))
            f.setStrikeOut(true);
    }
    return f;
}

QString FontToText(const QFont& aFont, const QString& aColour) {
    const int size = aFont.pointSize() > 0 ? aFont.pointSize() : -std::max(aFont.pixelSize(), 1);
    QString r = aFont.family().remove(QLatin1Char(',')) + QLatin1Char(',') + QString::number(size);
    if (aFont.bold()) r += QLatin1String(",bold");
    if (aFont.italic()) r += QLatin1String(",italic");
    if (aFont.underline()) r += QLatin1String(",underline");
    if (aFont.strikeOut()) r += QLatin1String(",strikeout");
    if (!aColour.isEmpty()) r += QLatin1Char(',') + aColour;
    return r;
}

} // namespace

QFont XoComponentWidget::fontProp(const char* aPublished) const {
    return FontFromText(publishedValue(QString::fromLatin1(aPublished)));
}

void XoComponentWidget::setFontProp(const char* aPublished, const QFont& aFont) {
    const QString now = publishedValue(QString::fromLatin1(aPublished));
    QString colour;
    for (const QString& part : now.split(QLatin1Char(',')))
        if (part.trimmed().startsWith(QLatin1Char('$'))) colour = part.trimmed();
    if (!setPublishedValue(QString::fromLatin1(aPublished), FontToText(aFont, colour)))
        qWarning("%s %s: Invalid font", metaObject()->className(), aPublished);
}

void XoComponentWidget::changeEvent(QEvent* e) {
    if (e->type() == QEvent::EnabledChange && fControl) updateEnabled();
    if (e->type() == QEvent::FontChange && fControl) setFontProp("Font", font());
    QWidget::changeEvent(e);
}

XoComponentWidget::XoComponentWidget(TWinControl* aControl, const char* aComponentClass, QWidget* aParent)
    : QWidget(aParent), fControl(aControl), fComponentClass(aComponentClass) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    fControl->SetParentWidget(this);
    layout->addWidget(fControl->Widget());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // In the focus chain as Qt's item views are.
    setFocusPolicy(Qt::StrongFocus);
    setFocusControl(fControl);
    // The font it has now (its parent's, the application's) sends no FontChange.
    setFontProp("Font", font());
}

void XoComponentWidget::setFocusControl(TWinControl* aControl) {
    QWidget* w = aControl ? aControl->Widget() : nullptr;
    // Qt's Tab chain asks the proxy for its policy; the window that was the proxy before is
    // no stop of the chain any more.
    if (QWidget* old = focusProxy(); old && old != w) old->setFocusPolicy(Qt::NoFocus);
    fFocusControl = aControl;
    if (w) w->setFocusPolicy(focusPolicy());
    setFocusProxy(w);
}

void XoComponentWidget::focusInEvent(QFocusEvent* e) {
    // The focus control's window was made anew since (Qt forgets a deleted proxy): on to the
    // new one.
    if (fControl && fFocusControl) {
        if (QWidget* w = fFocusControl->Widget(); w && w != focusProxy() && isAncestorOf(w)) {
            setFocusControl(fFocusControl);
            w->setFocus(e->reason());
            return;
        }
    }
    QWidget::focusInEvent(e);
}

void XoComponentWidget::keyPressEvent(QKeyEvent* e) {
    forwardKey(e);
}

void XoComponentWidget::keyReleaseEvent(QKeyEvent* e) {
    forwardKey(e);
}

void XoComponentWidget::forwardKey(QKeyEvent* e) {
    // What the focus control leaves comes back here as Qt passes it to the parent: on up.
    QWidget* target = focusProxy();
    if (!target || fForwardingKey || !isEnabled()) {
        e->ignore();
        return;
    }
    QPointer<XoComponentWidget> self(this);
    fForwardingKey = true;
    QCoreApplication::sendEvent(target, e);
    if (self) fForwardingKey = false;
}

namespace {

// Drawn over the component's window while the widget is disabled: the disabled group's base
// colour, half transparent, greys the text, lines and bars as Qt's views draw theirs disabled.
class DisabledVeil : public QWidget {
public:
    explicit DisabledVeil(QWidget* aParent) : QWidget(aParent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QColor c = palette().color(QPalette::Disabled, QPalette::Base);
        c.setAlpha(128);
        QPainter(this).fillRect(rect(), c);
    }
};

} // namespace

void XoComponentWidget::updateEnabled() {
    const bool enabled = isEnabled();
    fControl->SetEnabled(enabled);
    if (!enabled && !fVeil) fVeil = new DisabledVeil(this);
    if (fVeil) {
        fVeil->setGeometry(rect());
        fVeil->setVisible(!enabled);
        if (!enabled) fVeil->raise();
    }
}

void XoComponentWidget::resizeEvent(QResizeEvent* e) {
    if (fVeil) fVeil->setGeometry(rect());
    QWidget::resizeEvent(e);
}

XoComponentWidget::~XoComponentWidget() {
    deleteComponent();
}

void XoComponentWidget::deleteComponent() {
    // The component goes before the Qt widgets that show it.
    TWinControl* c = fControl;
    fControl = nullptr;
    fFocusControl = nullptr;
    if (!c) return;
    setFocusProxy(nullptr);
    if (fEmitting > 0 || xo::TComponentHold::Held(c)) {
        // Freed from inside one of its own handlers: its window leaves this widget now (Qt
        // would destroy it with us), and the component itself goes once its handlers are done.
        if (QWidget* w = c->Widget()) w->hide();
        c->SetParentWidget(nullptr);
    }
    delete c;
}

void XoComponentWidget::runHeld(void (*aCall)(void*), void* aData) {
    QPointer<XoComponentWidget> self(this);
    const xo::TComponentHold hold(fControl);
    ++fEmitting;
    aCall(aData);
    if (self) --fEmitting;
}

bool XoComponentWidget::deferEmission() const {
    return xo::InWindowGeometryChange();
}

void XoComponentWidget::emitLater(std::function<void()> anEmit) {
    QTimer::singleShot(0, this, [this, f = std::move(anEmit)] {
        if (fControl) runHeld([](void* g) { (*static_cast<const std::function<void()>*>(g))(); },
                              const_cast<std::function<void()>*>(&f));
    });
}

QString XoComponentWidget::componentClassName() const {
    return QString::fromLatin1(fComponentClass);
}

QSize XoComponentWidget::minimumSizeHint() const {
    return QSize(40, 24);
}

QString XoComponentWidget::publishedValue(const QString& name) const {
    const TPropertyTable* t = TableOf(fComponentClass);
    const TPublishedProperty* p = t ? t->Find(name.toStdString()) : nullptr;
    if (!p || p->Kind == dkMethod || !fControl) return {};
    try {
        return QString::fromStdString(GetPropertyText(fControl, *p));
    } catch (const std::exception&) {
        return {};
    }
}

bool XoComponentWidget::setPublishedValue(const QString& name, const QString& value) {
    const TPropertyTable* t = TableOf(fComponentClass);
    const TPublishedProperty* p = t ? t->Find(name.toStdString()) : nullptr;
    if (!p || p->Kind == dkMethod || !fControl) return false;
    try {
        ApplyText(fControl, *t, *p, value.toStdString(), fAskedWindow);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

QStringList XoComponentWidget::publishedNames() const {
    QStringList r;
    if (const TPropertyTable* t = TableOf(fComponentClass))
        for (int i = 0; i < t->Count(); ++i)
            if (t->Items(i).Kind != dkMethod) r << QString::fromStdString(t->Items(i).Name);
    return r;
}

QVariant XoComponentWidget::propValue(const char* aPublished) const {
    const TPropertyTable* t = TableOf(fComponentClass);
    const TPublishedProperty* p = t ? t->Find(aPublished) : nullptr;
    if (!p || !fControl) return {};
    try {
        if (p->Kind == dkCollection) return QString::fromStdString(GetPropertyText(fControl, *p));
        if (!p->Get) return {};
        const TDesignValue v = p->Get(fControl);
        switch (p->Kind) {
        case dkBool:
            return std::get<bool>(v);
        case dkInteger:
        case dkEnum:
        case dkSet:
            return int(std::get<int64_t>(v));
        case dkColor:
            return XoQt::toColor(TColor(std::get<int64_t>(v)));
        case dkFloat:
            return std::get<double>(v);
        case dkDateTime:
            return XoQt::toDateTime(std::get<double>(v));
        case dkString:
            return QString::fromStdString(std::get<String>(v));
        default:
            return {};
        }
    } catch (const std::exception&) {
        return {};
    }
}

bool XoComponentWidget::setPropValue(const char* aPublished, const QVariant& aValue) {
    const TPropertyTable* t = TableOf(fComponentClass);
    const TPublishedProperty* p = t ? t->Find(aPublished) : nullptr;
    if (!p || !fControl) return false;
    try {
        switch (p->Kind) {
        case dkBool:
            ApplyValue(fControl, *t, *p, aValue.toBool(), fAskedWindow);
            break;
        case dkInteger:
        case dkEnum:
        case dkSet:
            ApplyValue(fControl, *t, *p, IntOf(aValue), fAskedWindow);
            break;
        case dkColor:
            ApplyValue(fControl, *t, *p, int64_t(XoQt::fromColor(aValue.value<QColor>())), fAskedWindow);
            break;
        case dkFloat: {
            bool ok = false;
            const double d = aValue.toDouble(&ok);
            if (!ok) throw Exception("Invalid property value");
            ApplyValue(fControl, *t, *p, d, fAskedWindow);
            break;
        }
        case dkDateTime:
            ApplyValue(fControl, *t, *p,
                       aValue.metaType().id() == QMetaType::QDate ? XoQt::fromDate(aValue.toDate())
                                                                  : XoQt::fromDateTime(aValue.toDateTime()),
                       fAskedWindow);
            break;
        case dkString:
            ApplyValue(fControl, *t, *p, aValue.toString().toStdString(), fAskedWindow);
            break;
        case dkCollection:
            SetPropertyText(fControl, *p, aValue.toString().toStdString());
            break;
        default:
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        qWarning("%s %s: %s", metaObject()->className(), aPublished, e.what());
        return false;
    }
}

bool XoComponentWidget::event(QEvent* e) {
    // A style may give the widget another font as it is polished, with no FontChange; a new
    // application font reaches the widget's own font in QWidget::event.
    if ((e->type() == QEvent::Polish || e->type() == QEvent::ApplicationFontChange) && fControl) {
        const bool r = QWidget::event(e);
        if (fControl) setFontProp("Font", font());
        return r;
    }
    if (e->type() == QEvent::DynamicPropertyChange && fControl) {
        const QByteArray name = static_cast<QDynamicPropertyChangeEvent*>(e)->propertyName();
        const TPropertyTable* t = TableOf(fComponentClass);
        const TPublishedProperty* p = name.startsWith("_q_") || !t ? nullptr : t->Find(name.toStdString());
        if (p && p->Kind != dkMethod) {
            const QVariant v = property(name.constData());
            if (v.isValid()) {
                try {
                    ApplyStoredValue(fControl, *t, *p, v, fAskedWindow);
                } catch (const std::exception& ex) {
                    qWarning("%s.%s: %s", fComponentClass, name.constData(), ex.what());
                }
            }
        }
    }
    return QWidget::event(e);
}
