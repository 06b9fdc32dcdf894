#include "qtwidgets/XoComponentWidget.h"

#include "qtwidgets/XoQtValues.h"

#include "design/xoGrid_Editor.h"
#include "design/xoRegStuff_Tables.h"
#include "platform/plControls.h"
#include "platform/plDesign.h"

#include <QDynamicPropertyChangeEvent>
#include <QEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstring>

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

// A value as a form of the first plug-in stored it: typed values for booleans, colours and
// dates, text for everything else.
void ApplyStoredValue(TPersistent* obj, const TPublishedProperty& p, const QVariant& value) {
    const int type = value.metaType().id();
    if (p.Kind == dkColor && type == QMetaType::QColor) {
        p.Set(obj, int64_t(XoQt::fromColor(value.value<QColor>())));
        return;
    }
    if (p.Kind == dkDateTime && (type == QMetaType::QDateTime || type == QMetaType::QDate)) {
        p.Set(obj, type == QMetaType::QDate ? XoQt::fromDate(value.toDate())
                                            : XoQt::fromDateTime(value.toDateTime()));
        return;
    }
    if (p.Kind == dkBool && type == QMetaType::Bool) {
        p.Set(obj, value.toBool());
        return;
    }
    if (p.Kind == dkMethod || !value.canConvert<QString>()) throw Exception("Invalid property value");
    SetPropertyText(obj, p, value.toString().toStdString());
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
}

XoComponentWidget::~XoComponentWidget() {
    deleteComponent();
}

void XoComponentWidget::deleteComponent() {
    // The component goes before the Qt widgets that show it.
    TWinControl* c = fControl;
    fControl = nullptr;
    if (!c) return;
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
        SetPropertyText(fControl, *p, value.toStdString());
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
            p->Set(fControl, aValue.toBool());
            break;
        case dkInteger:
        case dkEnum:
        case dkSet:
            p->Set(fControl, IntOf(aValue));
            break;
        case dkColor:
            p->Set(fControl, int64_t(XoQt::fromColor(aValue.value<QColor>())));
            break;
        case dkFloat: {
            bool ok = false;
            const double d = aValue.toDouble(&ok);
            if (!ok || !std::isfinite(d)) throw Exception("Invalid property value");
            p->Set(fControl, d);
            break;
        }
        case dkDateTime:
            p->Set(fControl, aValue.metaType().id() == QMetaType::QDate
                                 ? XoQt::fromDate(aValue.toDate())
                                 : XoQt::fromDateTime(aValue.toDateTime()));
            break;
        case dkString:
            p->Set(fControl, aValue.toString().toStdString());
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
    if (e->type() == QEvent::DynamicPropertyChange && fControl) {
        const QByteArray name = static_cast<QDynamicPropertyChangeEvent*>(e)->propertyName();
        const TPropertyTable* t = TableOf(fComponentClass);
        const TPublishedProperty* p = name.startsWith("_q_") || !t ? nullptr : t->Find(name.toStdString());
        if (p && p->Kind != dkMethod) {
            const QVariant v = property(name.constData());
            if (v.isValid()) {
                try {
                    ApplyStoredValue(fControl, *p, v);
                } catch (const std::exception& ex) {
                    qWarning("%s.%s: %s", fComponentClass, name.constData(), ex.what());
                }
            }
        }
    }
    return QWidget::event(e);
}
