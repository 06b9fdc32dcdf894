// The Qt widget classes of the components as assistive technology sees them: a named group
// around the component's own element (the table, tree or chart the platform describes). The
// name is the widget's accessibleName when the application set one, else the component's kind
// ("Gantt chart"); the component's element takes the same name.
#include "qtwidgets/XoComponentWidget.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include <cstring>

namespace {

QString DefaultName(const XoComponentWidget* w) {
    const QString c = w->componentClassName();
    if (c == QLatin1String("TxoGant")) return QStringLiteral("Gantt chart");
    if (c == QLatin1String("TxoSchema")) return QStringLiteral("Schedule");
    if (c == QLatin1String("TxoGrid")) return QStringLiteral("Grid");
    if (c == QLatin1String("TxoTree")) return QStringLiteral("Tree");
    if (c == QLatin1String("TxoDateScaler")) return QStringLiteral("Date scale");
    return QString();
}

class XoComponentAccessible : public QAccessibleWidget {
public:
    explicit XoComponentAccessible(XoComponentWidget* w) : QAccessibleWidget(w, QAccessible::Grouping) {}
    QString text(QAccessible::Text t) const override {
        auto* w = qobject_cast<XoComponentWidget*>(object());
        if (t != QAccessible::Name || !w) return QAccessibleWidget::text(t);
        if (!w->accessibleName().isEmpty()) return w->accessibleName();
        return w->component() ? DefaultName(w) : QString();
    }
};

QAccessibleInterface* Factory(const QString& aKey, QObject* aObject) {
    if (aKey != QLatin1String("XoComponentWidget")) return nullptr;
    auto* w = qobject_cast<XoComponentWidget*>(aObject);
    return w ? new XoComponentAccessible(w) : nullptr;
}

// Asked before Qt's widget factory reaches the plain QWidget: the key is the class's own.
const bool kInstalled = [] {
    QAccessible::installFactory(&Factory);
    return true;
}();

} // namespace
