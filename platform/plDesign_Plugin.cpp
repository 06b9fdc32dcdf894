// The design-time library as a Qt Designer custom-widget plug-in. Each registered component
// class is offered as its Qt widget class (qtwidgets/: XoGanttWidget for TxoGant, ...) on the
// widget box page it was registered on; Designer edits the widget's Q_PROPERTYs with its own
// property editor, and the forms it saves compile with uic and load through QUiLoader. A class
// with a component editor gets a task menu with the editor's verbs (the grid's "Columns").
//
// Forms saved by the first version of this plug-in name the component classes themselves
// (class="TxoGant", property "TreeWidth"): those names are still known, hidden from the widget
// box, and create the same widget classes, which apply the old property names.
#include "platform/plDesign.h"

#include "qtwidgets/XoComponentWidget.h"
#include "qtwidgets/XoDateScalerWidget.h"
#include "qtwidgets/XoGanttWidget.h"
#include "qtwidgets/XoGridWidget.h"
#include "qtwidgets/XoScheduleWidget.h"
#include "qtwidgets/XoTreeWidget.h"

#include "platform/plControls.h"
#include "platform/plMessages.h"

#include <QAction>
#include <QMetaProperty>
#include <QPointer>
#include <QWidget>
#include <QtDesigner/QDesignerFormEditorInterface>
#include <QtDesigner/QDesignerFormWindowCursorInterface>
#include <QtDesigner/QDesignerFormWindowInterface>
#include <QtDesigner/QDesignerPropertyEditorInterface>
#include <QtDesigner/QDesignerTaskMenuExtension>
#include <QtDesigner/QExtensionFactory>
#include <QtDesigner/QExtensionManager>
#include <QtPlugin>
#include <QtUiPlugin/QDesignerCustomWidgetCollectionInterface>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

#include <cstring>
#include <functional>
#include <map>
#include <vector>

// The package's entry point: the design-time units register the palette there.
void Register();

namespace xo {

// ---- The widget class of each component class ------------------------------------------------
struct TQtWidgetClass {
    const char* Component;
    const char* QtClass;
    const char* IncludeFile;
    std::function<XoComponentWidget*(QWidget*)> Create;
    QSize Size;                  // of a new one on a form
    const char* Properties = ""; // set on a new one, as .ui text
};

const std::vector<TQtWidgetClass>& QtWidgetClasses() {
    static const std::vector<TQtWidgetClass> classes{
        {"TxoSchema", "XoScheduleWidget", "qtwidgets/XoScheduleWidget.h",
         [](QWidget* p) { return new XoScheduleWidget(p); }, QSize(400, 300)},
        {"TxoGant", "XoGanttWidget", "qtwidgets/XoGanttWidget.h",
         [](QWidget* p) { return new XoGanttWidget(p); }, QSize(480, 240)},
        {"TxoDateScaler", "XoDateScalerWidget", "qtwidgets/XoDateScalerWidget.h",
         [](QWidget* p) { return new XoDateScalerWidget(p); }, QSize(320, 45),
         "<property name=\"horizontal\"><bool>true</bool></property>"},
        {"TxoTree", "XoTreeWidget", "qtwidgets/XoTreeWidget.h",
         [](QWidget* p) { return new XoTreeWidget(p); }, QSize(200, 240)},
        {"TxoGrid", "XoGridWidget", "qtwidgets/XoGridWidget.h",
         [](QWidget* p) { return new XoGridWidget(p); }, QSize(320, 200)},
    };
    return classes;
}

const TQtWidgetClass* QtWidgetClassOf(const String& aComponent) {
    for (const TQtWidgetClass& c : QtWidgetClasses())
        if (aComponent == c.Component) return &c;
    return nullptr;
}

// The widget's own Q_PROPERTYs (those of the component), by name.
std::map<QByteArray, QVariant> OwnProperties(const QObject* w) {
    std::map<QByteArray, QVariant> r;
    const QMetaObject* mo = w->metaObject();
    for (int i = XoComponentWidget::staticMetaObject.propertyCount(); i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        r[QByteArray(p.name())] = p.read(w);
    }
    return r;
}

// ---- Component editor in the task menu -----------------------------------------------------
class TQtFormDesigner : public TFormDesigner {
public:
    explicit TQtFormDesigner(QWidget* aWidget) : fWidget(aWidget) {}
    void Modified() override {
        if (!fWidget) return;
        if (QDesignerFormWindowInterface* fw = QDesignerFormWindowInterface::findFormWindow(fWidget.data()))
            fw->setDirty(true);
    }

private:
    QPointer<QWidget> fWidget;
};

class TDesignTaskMenu : public QObject, public QDesignerTaskMenuExtension {
    Q_OBJECT
    Q_INTERFACES(QDesignerTaskMenuExtension)
public:
    TDesignTaskMenu(XoComponentWidget* aWidget, const TComponentEditorClass& aEditorClass, QObject* aParent)
        : QObject(aParent), fWidget(aWidget), fDesigner(aWidget) {
        fEditor = aEditorClass(aWidget->component(), &fDesigner);
        const int n = fEditor ? fEditor->GetVerbCount() : 0;
        for (int i = 0; i < n; ++i) {
            auto* a = new QAction(QString::fromStdString(fEditor->GetVerb(i)), this);
            QObject::connect(a, &QAction::triggered, this, [this, i] { Run(i); });
            fActions << a;
        }
    }
    QAction* preferredEditAction() const override { return fActions.isEmpty() ? nullptr : fActions.first(); }
    QList<QAction*> taskActions() const override { return fActions; }

private:
    void Run(int verb) {
        if (!fWidget || !fEditor) return;
        const auto before = OwnProperties(fWidget.data());
        try {
            fEditor->ExecuteVerb(verb);
        } catch (const std::exception& e) {
            ShowMessage(e.what());
        }
        if (!fWidget) return;
        // What the verb changed goes through the form's cursor, as an edit in the property
        // editor would: Designer marks it changed (and saves it) and can undo it.
        QDesignerFormWindowInterface* fw = QDesignerFormWindowInterface::findFormWindow(fWidget.data());
        bool any = false;
        for (const auto& [name, value] : OwnProperties(fWidget.data())) {
            auto it = before.find(name);
            if (it != before.end() && it->second == value) continue;
            any = true;
            if (fw && fw->cursor())
                fw->cursor()->setWidgetProperty(fWidget.data(), QString::fromLatin1(name), value);
        }
        if (any) {
            fDesigner.Modified();
            if (fw && fw->core() && fw->core()->propertyEditor())
                fw->core()->propertyEditor()->setObject(fWidget.data());
        }
    }

    QPointer<XoComponentWidget> fWidget;
    TQtFormDesigner fDesigner;
    std::unique_ptr<TComponentEditor> fEditor;
    QList<QAction*> fActions;
};

class TDesignExtensionFactory : public QExtensionFactory {
    Q_OBJECT
public:
    explicit TDesignExtensionFactory(QExtensionManager* aManager) : QExtensionFactory(aManager) {}

protected:
    QObject* createExtension(QObject* object, const QString& iid, QObject* parent) const override {
        auto* w = qobject_cast<XoComponentWidget*>(object);
        if (!w || !w->component() || iid != Q_TYPEID(QDesignerTaskMenuExtension)) return nullptr;
        const TComponentEditorClass* editor = FindComponentEditor(w->componentClassName().toStdString());
        return editor ? new TDesignTaskMenu(w, *editor, parent) : nullptr;
    }
};

// ---- Widget box entries --------------------------------------------------------------------
std::map<QDesignerFormEditorInterface*, bool>& InitializedCores() {
    static std::map<QDesignerFormEditorInterface*, bool> cores;
    return cores;
}

class TDesignWidget : public QObject, public QDesignerCustomWidgetInterface {
    Q_OBJECT
    Q_INTERFACES(QDesignerCustomWidgetInterface)
public:
    // aLegacy: the entry under the component's own class name, for forms of the first plug-in;
    // it has no widget box item.
    TDesignWidget(const TRegisteredComponent& aReg, const TQtWidgetClass& aClass, bool aLegacy,
                  QObject* aParent)
        : QObject(aParent), fReg(aReg), fClass(aClass), fLegacy(aLegacy) {}

    QString name() const override { return QString::fromLatin1(fLegacy ? fClass.Component : fClass.QtClass); }
    QString group() const override { return QString::fromStdString(fReg.Page); }
    QString toolTip() const override { return QString::fromLatin1(fClass.Component); }
    QString whatsThis() const override {
        return QStringLiteral("%1: the %2 component as a Qt widget")
            .arg(QLatin1String(fClass.QtClass), QLatin1String(fClass.Component));
    }
    QString includeFile() const override { return QString::fromLatin1(fClass.IncludeFile); }
    QIcon icon() const override { return {}; }
    bool isContainer() const override { return false; }
    QWidget* createWidget(QWidget* parent) override {
        try {
            XoComponentWidget* w = fClass.Create(parent);
            if (fCore && w->component()) w->component()->SetDesigning(true);
            return w;
        } catch (const std::exception& e) {
            qWarning("%s: %s", fClass.QtClass, e.what());
            return nullptr;
        }
    }
    bool isInitialized() const override { return fInitialized; }
    // Designer calls this with its core; the task menu factory goes on its extension manager
    // once per core (QUiLoader needs none).
    void initialize(QDesignerFormEditorInterface* core) override {
        fInitialized = true;
        if (!core || !core->extensionManager()) return;
        fCore = core;
        if (InitializedCores()[core]) return;
        InitializedCores()[core] = true;
        QExtensionManager* mgr = core->extensionManager();
        mgr->registerExtensions(new TDesignExtensionFactory(mgr), Q_TYPEID(QDesignerTaskMenuExtension));
        QObject::connect(core, &QObject::destroyed, [core] { InitializedCores().erase(core); });
    }
    QString domXml() const override {
        if (fLegacy) return {};
        return QStringLiteral("<ui language=\"c++\"><widget class=\"%1\" name=\"%2\">"
                              "<property name=\"geometry\"><rect><x>0</x><y>0</y><width>%3</width>"
                              "<height>%4</height></rect></property>%5</widget></ui>")
            .arg(name(), DefaultObjectName())
            .arg(fClass.Size.width())
            .arg(fClass.Size.height())
            .arg(QLatin1String(fClass.Properties));
    }

private:
    // XoGanttWidget -> gantt
    QString DefaultObjectName() const {
        QString n = QString::fromLatin1(fClass.QtClass);
        if (n.startsWith(QLatin1String("Xo"))) n = n.mid(2);
        if (n.endsWith(QLatin1String("Widget"))) n.chop(6);
        if (!n.isEmpty()) n[0] = n[0].toLower();
        return n.isEmpty() ? QStringLiteral("component") : n;
    }

    const TRegisteredComponent& fReg;
    const TQtWidgetClass& fClass;
    bool fLegacy;
    QDesignerFormEditorInterface* fCore = nullptr;
    bool fInitialized = false;
};

class TDesignPlugin : public QObject, public QDesignerCustomWidgetCollectionInterface {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QDesignerCustomWidgetCollectionInterface")
    Q_INTERFACES(QDesignerCustomWidgetCollectionInterface)
public:
    explicit TDesignPlugin(QObject* aParent = nullptr) : QObject(aParent) {
        static bool registered = false;
        if (!registered) {
            registered = true;
            try {
                ::Register();
            } catch (const std::exception& e) {
                qWarning("Register: %s", e.what());
            }
        }
        // The widget classes in the order of registration, then the old names.
        for (bool legacy : {false, true})
            for (const TRegisteredComponent& r : RegisteredComponents())
                if (const TQtWidgetClass* c = QtWidgetClassOf(r.Class.Name))
                    fWidgets << new TDesignWidget(r, *c, legacy, this);
    }
    QList<QDesignerCustomWidgetInterface*> customWidgets() const override { return fWidgets; }

private:
    QList<QDesignerCustomWidgetInterface*> fWidgets;
};

} // namespace xo

#include "plDesign_Plugin.moc"
