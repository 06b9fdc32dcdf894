// The design-time library as a Qt Designer custom-widget plug-in. Each registered component
// class becomes a widget of the widget box (on its palette page, under its class name): a host
// widget that holds the component, with a property sheet made from the class's published
// properties (so Designer edits them and saves them in .ui files) and, for classes with a
// component editor, a task menu with the editor's verbs. At run time QUiLoader creates the same
// hosts and hands them the saved values as dynamic properties, which the host applies.
#include "platform/plDesign.h"

#include "platform/plControls.h"
#include "platform/plDateUtils.h"
#include "platform/plMessages.h"

#include <QAction>
#include <QColor>
#include <QDateTime>
#include <QDynamicPropertyChangeEvent>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>
#include <QtUiPlugin/QDesignerCustomWidgetCollectionInterface>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>
#include <QtDesigner/QDesignerDynamicPropertySheetExtension>
#include <QtDesigner/QDesignerFormEditorInterface>
#include <QtDesigner/QDesignerFormWindowInterface>
#include <QtDesigner/QDesignerPropertyEditorInterface>
#include <QtDesigner/QDesignerPropertySheetExtension>
#include <QtDesigner/QDesignerTaskMenuExtension>
#include <QtDesigner/QExtensionFactory>
#include <QtDesigner/QExtensionManager>
#include <QtPlugin>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>

// The package's entry point: the design-time units register the palette there.
void Register();

// Qt Designer hands text read from a .ui file to property sheets wrapped in this value type of
// its own (with translation data); its text is read through the accessor the Designer library
// exports.
namespace qdesigner_internal {
class PropertySheetStringValue {
public:
    QString value() const;
};
} // namespace qdesigner_internal

namespace xo {

// ---- Values between the property tables and Qt ----------------------------------------------
QVariant DesignValueToVariant(const TPublishedProperty& p, TPersistent* obj) {
    if (p.Kind == dkCollection || p.Kind == dkEnum || p.Kind == dkSet)
        return QString::fromStdString(GetPropertyText(obj, p));
    if (!p.Get) return {};
    const TDesignValue v = p.Get(obj);
    switch (p.Kind) {
    case dkBool:
        return std::get<bool>(v);
    case dkInteger: {
        const int64_t i = std::get<int64_t>(v);
        if (i >= INT32_MIN && i <= INT32_MAX) return int(i);
        return qlonglong(i);
    }
    case dkColor: {
        const TColor c = ColorToRGB(TColor(std::get<int64_t>(v)));
        return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
    }
    case dkFloat:
        return std::get<double>(v);
    case dkDateTime: {
        const double d = std::get<double>(v);
        if (!std::isfinite(d) || d < -693593 || d > 2958465) return d;
        uint16_t y, mo, da, h, mi, s, ms;
        DecodeDateTime(d, y, mo, da, h, mi, s, ms);
        return QDateTime(QDate(y, mo, da), QTime(h, mi, s, ms));
    }
    case dkString:
        return QString::fromStdString(std::get<String>(v));
    default:
        return {};
    }
}

// Applies a value from Designer's editor or from a .ui file. Raises Exception when it is not
// a value of the property.
void SetDesignValueFromVariant(const TPublishedProperty& p, TPersistent* obj, const QVariant& value) {
    switch (p.Kind) {
    case dkColor:
        if (value.metaType().id() == QMetaType::QColor) {
            const QColor c = value.value<QColor>();
            if (!c.isValid()) throw Exception("Invalid property value");
            p.Set(obj, int64_t(uint32_t(c.red()) | (uint32_t(c.green()) << 8) | (uint32_t(c.blue()) << 16)));
            return;
        }
        break;
    case dkDateTime:
        if (value.metaType().id() == QMetaType::QDateTime || value.metaType().id() == QMetaType::QDate) {
            const QDateTime t = value.toDateTime();
            if (!t.isValid()) throw Exception("Invalid property value");
            p.Set(obj, EncodeDateTime(t.date().year(), t.date().month(), t.date().day(), t.time().hour(),
                                      t.time().minute(), t.time().second(), t.time().msec()));
            return;
        }
        break;
    case dkBool:
        if (value.metaType().id() == QMetaType::Bool) {
            p.Set(obj, value.toBool());
            return;
        }
        break;
    case dkMethod:
        throw Exception("Invalid property value");
    default:
        break;
    }
    // Everything else (and every value given as text) goes through the property's text form.
    if (value.metaType().name() && std::strcmp(value.metaType().name(), "qdesigner_internal::PropertySheetStringValue") == 0) {
        const auto* text = static_cast<const qdesigner_internal::PropertySheetStringValue*>(value.constData());
        SetPropertyText(obj, p, text->value().toStdString());
        return;
    }
    if (!value.canConvert<QString>()) throw Exception("Invalid property value");
    SetPropertyText(obj, p, value.toString().toStdString());
}

// ---- The host widget ----------------------------------------------------------------------
class TDesignHost : public QWidget {
    Q_OBJECT
public:
    TDesignHost(const TRegisteredComponent& aReg, bool aDesigning, QWidget* aParent)
        : QWidget(aParent), fReg(aReg) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        fControl = aReg.Class.Create(nullptr);
        if (!fControl) throw Exception("The component could not be created");
        if (aDesigning) fControl->SetDesigning(true);
        fControl->SetParentWidget(this);
        layout->addWidget(fControl->Widget());
        setMinimumSize(16, 16);
        // The values the component starts with, to which Designer's reset returns.
        if (const TPropertyTable* t = fReg.Class.Properties)
            for (int i = 0; i < t->Count(); ++i) {
                const TPublishedProperty& p = t->Items(i);
                if (p.Kind == dkMethod) continue;
                try {
                    fDefaults[p.Name] = GetPropertyText(fControl, p);
                } catch (const std::exception&) {
                }
            }
        QObject::connect(this, &QObject::objectNameChanged, this, [this](const QString& n) {
            if (fControl) fControl->SetName(n.toStdString());
        });
    }
    ~TDesignHost() override {
        // The component goes before the Qt widgets that host it.
        TWinControl* c = fControl;
        fControl = nullptr;
        delete c;
    }

    TWinControl* Control() const { return fControl; }
    const TRegisteredComponent& Registration() const { return fReg; }
    const TPropertyTable* Properties() const { return fReg.Class.Properties; }
    String DefaultText(const String& name) const {
        auto it = fDefaults.find(name);
        return it == fDefaults.end() ? String() : it->second;
    }

    // A published property's value as text (empty for an unknown name): what a program that
    // loaded a form can ask of the component.
    Q_INVOKABLE QString publishedValue(const QString& name) const {
        const TPropertyTable* t = Properties();
        const TPublishedProperty* p = t ? t->Find(name.toStdString()) : nullptr;
        if (!p || !fControl) return {};
        try {
            return QString::fromStdString(GetPropertyText(fControl, *p));
        } catch (const std::exception&) {
            return {};
        }
    }
    Q_INVOKABLE bool setPublishedValue(const QString& name, const QString& value) {
        const TPropertyTable* t = Properties();
        const TPublishedProperty* p = t ? t->Find(name.toStdString()) : nullptr;
        if (!p || !fControl) return false;
        try {
            SetPropertyText(fControl, *p, value.toStdString());
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }
    Q_INVOKABLE QStringList publishedNames() const {
        QStringList r;
        if (const TPropertyTable* t = Properties())
            for (int i = 0; i < t->Count(); ++i)
                if (t->Items(i).Kind != dkMethod) r << QString::fromStdString(t->Items(i).Name);
        return r;
    }

protected:
    // QUiLoader sets each saved property with QObject::setProperty; ours are not Qt properties,
    // so they arrive here as dynamic ones.
    bool event(QEvent* e) override {
        if (e->type() == QEvent::DynamicPropertyChange && fControl) {
            const QByteArray name = static_cast<QDynamicPropertyChangeEvent*>(e)->propertyName();
            const TPropertyTable* t = Properties();
            const TPublishedProperty* p = t ? t->Find(name.toStdString()) : nullptr;
            if (p && p->Kind != dkMethod && !name.startsWith("_q_")) {
                const QVariant v = property(name.constData());
                if (v.isValid()) {
                    try {
                        SetDesignValueFromVariant(*p, fControl, v);
                    } catch (const std::exception& ex) {
                        qWarning("%s.%s: %s", fReg.Class.Name.c_str(), name.constData(), ex.what());
                    }
                }
            }
        }
        return QWidget::event(e);
    }

private:
    const TRegisteredComponent& fReg;
    TWinControl* fControl = nullptr;
    std::map<String, String> fDefaults;
};

// An empty level whose meta-object serves as the pattern of the per-class ones below.
class TDesignHostNamed : public TDesignHost {
    Q_OBJECT
public:
    using TDesignHost::TDesignHost;
};

// Designer and QUiLoader know a widget's class by its meta-object's class name, and the .ui
// file records it: the host of a TxoGant must call itself "TxoGant". Each class gets a copy
// of the pattern meta-object with only the class name changed, so that casts, properties and
// method offsets stay those of the host.
struct TRenamedMeta {
    std::vector<uint> strings;
    QMetaObject meta;
};

const QMetaObject* RenamedMetaObject(const String& name) {
    static std::map<String, std::unique_ptr<TRenamedMeta>> cache;
    auto it = cache.find(name);
    if (it != cache.end()) return &it->second->meta;
    const QMetaObject& src = TDesignHostNamed::staticMetaObject;
    const uint* sd = src.d.stringdata;
    // The string table: (offset, length) pairs, then the characters; the first offset is the
    // size of the pairs.
    const uint count = sd[0] / uint(2 * sizeof(uint));
    std::vector<QByteArray> texts;
    for (uint i = 0; i < count; ++i)
        texts.emplace_back(reinterpret_cast<const char*>(sd) + sd[2 * i], int(sd[2 * i + 1]));
    if (count == 0 || texts[0] != QByteArray(src.className())) return &src; // an unknown layout: keep the host's
    texts[0] = QByteArray::fromStdString(name);
    std::size_t bytes = 2 * count * sizeof(uint);
    for (const auto& t : texts) bytes += std::size_t(t.size()) + 1;
    auto r = std::make_unique<TRenamedMeta>();
    r->strings.assign((bytes + sizeof(uint) - 1) / sizeof(uint), 0);
    char* base = reinterpret_cast<char*>(r->strings.data());
    uint offset = uint(2 * count * sizeof(uint));
    for (uint i = 0; i < count; ++i) {
        r->strings[2 * i] = offset;
        r->strings[2 * i + 1] = uint(texts[i].size());
        std::memcpy(base + offset, texts[i].constData(), std::size_t(texts[i].size()));
        offset += uint(texts[i].size()) + 1;
    }
    r->meta = src;
    r->meta.d.stringdata = r->strings.data();
    const QMetaObject* m = &r->meta;
    cache.emplace(name, std::move(r));
    return m;
}

class TDesignHostRenamed final : public TDesignHostNamed {
public:
    TDesignHostRenamed(const TRegisteredComponent& aReg, bool aDesigning, QWidget* aParent)
        : TDesignHostNamed(aReg, aDesigning, aParent), fMeta(RenamedMetaObject(aReg.Class.Name)) {}
    const QMetaObject* metaObject() const override { return fMeta; }
    void* qt_metacast(const char* name) override {
        if (name && std::strcmp(name, fMeta->className()) == 0) return static_cast<void*>(this);
        return TDesignHostNamed::qt_metacast(name);
    }

private:
    const QMetaObject* fMeta;
};

TDesignHost* HostOf(QObject* o) { return qobject_cast<TDesignHost*>(o); }

// ---- Property sheet ------------------------------------------------------------------------
// The Qt properties of the host that Designer itself needs or that make sense on any widget,
// then the component's published ones.
const char* const kWidgetProperties[] = {"objectName", "enabled", "geometry", "sizePolicy",
                                         "minimumSize", "maximumSize", "toolTip"};
constexpr int kWidgetPropertyCount = int(sizeof kWidgetProperties / sizeof kWidgetProperties[0]);

class TDesignPropertySheet : public QObject,
                             public QDesignerPropertySheetExtension,
                             public QDesignerDynamicPropertySheetExtension {
    Q_OBJECT
    Q_INTERFACES(QDesignerPropertySheetExtension QDesignerDynamicPropertySheetExtension)
public:
    TDesignPropertySheet(TDesignHost* aHost, QObject* aParent) : QObject(aParent), fHost(aHost) {
        if (const TPropertyTable* t = aHost->Properties())
            for (int i = 0; i < t->Count(); ++i)
                if (t->Items(i).Kind != dkMethod) fProps.push_back(&t->Items(i));
        fChanged.assign(std::size_t(count()), false);
        fVisible.assign(std::size_t(count()), true);
        fGroups.resize(std::size_t(count()));
    }

    int count() const override { return kWidgetPropertyCount + int(fProps.size()); }
    int indexOf(const QString& name) const override {
        for (int i = 0; i < kWidgetPropertyCount; ++i)
            if (name == QLatin1String(kWidgetProperties[i])) return i;
        for (std::size_t i = 0; i < fProps.size(); ++i)
            if (name == QString::fromStdString(fProps[i]->Name)) return kWidgetPropertyCount + int(i);
        return -1;
    }
    QString propertyName(int index) const override {
        if (!Valid(index)) return {};
        if (index < kWidgetPropertyCount) return QLatin1String(kWidgetProperties[index]);
        return QString::fromStdString(Prop(index)->Name);
    }
    QString propertyGroup(int index) const override {
        if (!Valid(index)) return {};
        if (!fGroups[std::size_t(index)].isEmpty()) return fGroups[std::size_t(index)];
        if (index == 0) return QStringLiteral("QObject");
        if (index < kWidgetPropertyCount) return QStringLiteral("QWidget");
        return QString::fromStdString(fHost->Registration().Class.Name);
    }
    void setPropertyGroup(int index, const QString& group) override {
        if (Valid(index)) fGroups[std::size_t(index)] = group;
    }
    bool hasReset(int index) const override { return Valid(index) && index >= kWidgetPropertyCount; }
    bool reset(int index) override {
        if (!hasReset(index) || !fHost) return false;
        const TPublishedProperty* p = Prop(index);
        try {
            SetPropertyText(fHost->Control(), *p, fHost->DefaultText(p->Name));
        } catch (const std::exception&) {
            return false;
        }
        fChanged[std::size_t(index)] = false;
        return true;
    }
    bool isVisible(int index) const override { return Valid(index) && fVisible[std::size_t(index)]; }
    void setVisible(int index, bool b) override {
        if (Valid(index)) fVisible[std::size_t(index)] = b;
    }
    bool isEnabled(int index) const override { return Valid(index); }
    bool isAttribute(int) const override { return false; }
    void setAttribute(int, bool) override {}
    QVariant property(int index) const override {
        if (!Valid(index) || !fHost) return {};
        if (index < kWidgetPropertyCount) return fHost->property(kWidgetProperties[index]);
        try {
            return DesignValueToVariant(*Prop(index), fHost->Control());
        } catch (const std::exception&) {
            return {};
        }
    }
    void setProperty(int index, const QVariant& value) override {
        if (!Valid(index) || !fHost) return;
        if (index < kWidgetPropertyCount) {
            fHost->setProperty(kWidgetProperties[index], value);
            return;
        }
        try {
            SetDesignValueFromVariant(*Prop(index), fHost->Control(), value);
        } catch (const std::exception& e) {
            qWarning("%s: %s", Prop(index)->Name.c_str(), e.what());
        }
    }
    bool isChanged(int index) const override { return Valid(index) && fChanged[std::size_t(index)]; }
    void setChanged(int index, bool changed) override {
        if (Valid(index)) fChanged[std::size_t(index)] = changed;
    }

    // No dynamic properties: the component's own are all listed.
    bool dynamicPropertiesAllowed() const override { return false; }
    int addDynamicProperty(const QString&, const QVariant&) override { return -1; }
    bool removeDynamicProperty(int) override { return false; }
    bool isDynamicProperty(int) const override { return false; }
    bool canAddDynamicProperty(const QString&) const override { return false; }

private:
    bool Valid(int index) const { return index >= 0 && index < count(); }
    const TPublishedProperty* Prop(int index) const { return fProps[std::size_t(index - kWidgetPropertyCount)]; }

    QPointer<TDesignHost> fHost;
    std::vector<const TPublishedProperty*> fProps;
    std::vector<bool> fChanged;
    std::vector<bool> fVisible;
    std::vector<QString> fGroups;
};

// ---- Component editor in the task menu -----------------------------------------------------
class TQtFormDesigner : public TFormDesigner {
public:
    explicit TQtFormDesigner(TDesignHost* aHost) : fHost(aHost) {}
    void Modified() override {
        if (!fHost) return;
        if (QDesignerFormWindowInterface* fw = QDesignerFormWindowInterface::findFormWindow(fHost.data()))
            fw->setDirty(true);
    }

private:
    QPointer<TDesignHost> fHost;
};

class TDesignTaskMenu : public QObject, public QDesignerTaskMenuExtension {
    Q_OBJECT
    Q_INTERFACES(QDesignerTaskMenuExtension)
public:
    TDesignTaskMenu(TDesignHost* aHost, const TComponentEditorClass& aEditorClass, QExtensionManager* aManager,
                    QObject* aParent)
        : QObject(aParent), fHost(aHost), fManager(aManager), fDesigner(aHost) {
        fEditor = aEditorClass(aHost->Control(), &fDesigner);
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
        if (!fHost || !fEditor) return;
        // What the verb changed is marked changed in the sheet, so that Designer saves it.
        const TPropertyTable* t = fHost->Properties();
        std::vector<String> before;
        if (t)
            for (int i = 0; i < t->Count(); ++i) before.push_back(SafeText(t->Items(i)));
        try {
            fEditor->ExecuteVerb(verb);
        } catch (const std::exception& e) {
            ShowMessage(e.what());
        }
        if (!fHost || !t) return;
        auto* sheet = fManager ? qt_extension<QDesignerPropertySheetExtension*>(fManager, fHost.data()) : nullptr;
        bool any = false;
        for (int i = 0; i < t->Count(); ++i) {
            if (SafeText(t->Items(i)) == before[std::size_t(i)]) continue;
            any = true;
            if (sheet) sheet->setChanged(sheet->indexOf(QString::fromStdString(t->Items(i).Name)), true);
        }
        if (any) {
            fDesigner.Modified();
            if (QDesignerFormWindowInterface* fw = QDesignerFormWindowInterface::findFormWindow(fHost.data()))
                if (QDesignerFormEditorInterface* core = fw->core())
                    if (core->propertyEditor()) core->propertyEditor()->setObject(fHost.data());
        }
    }
    String SafeText(const TPublishedProperty& p) const {
        if (p.Kind == dkMethod || !fHost) return {};
        try {
            return GetPropertyText(fHost->Control(), p);
        } catch (const std::exception&) {
            return {};
        }
    }

    QPointer<TDesignHost> fHost;
    QExtensionManager* fManager;
    TQtFormDesigner fDesigner;
    std::unique_ptr<TComponentEditor> fEditor;
    QList<QAction*> fActions;
};

// ---- Extensions ----------------------------------------------------------------------------
class TDesignExtensionFactory : public QExtensionFactory {
    Q_OBJECT
public:
    explicit TDesignExtensionFactory(QExtensionManager* aManager) : QExtensionFactory(aManager) {}

protected:
    QObject* createExtension(QObject* object, const QString& iid, QObject* parent) const override {
        TDesignHost* host = HostOf(object);
        if (!host) return nullptr;
        if (iid == Q_TYPEID(QDesignerPropertySheetExtension) || iid == Q_TYPEID(QDesignerDynamicPropertySheetExtension))
            return new TDesignPropertySheet(host, parent);
        if (iid == Q_TYPEID(QDesignerTaskMenuExtension)) {
            const TComponentEditorClass* editor = FindComponentEditor(host->Registration().Class.Name);
            if (!editor) return nullptr;
            return new TDesignTaskMenu(host, *editor, extensionManager(), parent);
        }
        return nullptr;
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
    TDesignWidget(const TRegisteredComponent& aReg, QObject* aParent) : QObject(aParent), fReg(aReg) {}

    QString name() const override { return QString::fromStdString(fReg.Class.Name); }
    QString group() const override { return QString::fromStdString(fReg.Page); }
    QString toolTip() const override { return name(); }
    QString whatsThis() const override { return name(); }
    QString includeFile() const override { return QString::fromStdString(fReg.Class.IncludeFile); }
    QIcon icon() const override { return {}; }
    bool isContainer() const override { return false; }
    QWidget* createWidget(QWidget* parent) override {
        try {
            return new TDesignHostRenamed(fReg, fCore != nullptr, parent);
        } catch (const std::exception& e) {
            qWarning("%s: %s", fReg.Class.Name.c_str(), e.what());
            return nullptr;
        }
    }
    bool isInitialized() const override { return fInitialized; }
    // Designer calls this with its core; the sheet and task menu factories go on its
    // extension manager once per core (QUiLoader needs neither).
    void initialize(QDesignerFormEditorInterface* core) override {
        fInitialized = true;
        if (!core || !core->extensionManager()) return;
        fCore = core;
        if (InitializedCores()[core]) return;
        InitializedCores()[core] = true;
        QExtensionManager* mgr = core->extensionManager();
        auto* factory = new TDesignExtensionFactory(mgr);
        mgr->registerExtensions(factory, Q_TYPEID(QDesignerPropertySheetExtension));
        mgr->registerExtensions(factory, Q_TYPEID(QDesignerDynamicPropertySheetExtension));
        mgr->registerExtensions(factory, Q_TYPEID(QDesignerTaskMenuExtension));
        QObject::connect(core, &QObject::destroyed, [core] { InitializedCores().erase(core); });
    }
    QString domXml() const override {
        return QStringLiteral("<ui language=\"c++\"><widget class=\"%1\" name=\"%2\">"
                              "<property name=\"geometry\"><rect><x>0</x><y>0</y><width>320</width>"
                              "<height>200</height></rect></property></widget></ui>")
            .arg(name(), DefaultObjectName());
    }

private:
    QString DefaultObjectName() const {
        QString n = name();
        if (n.startsWith(QLatin1String("Txo"))) n = n.mid(3);
        else if (n.startsWith(QLatin1Char('T'))) n = n.mid(1);
        if (!n.isEmpty()) n[0] = n[0].toLower();
        return n.isEmpty() ? QStringLiteral("component") : n;
    }

    const TRegisteredComponent& fReg;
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
        for (const TRegisteredComponent& r : RegisteredComponents()) fWidgets << new TDesignWidget(r, this);
    }
    QList<QDesignerCustomWidgetInterface*> customWidgets() const override { return fWidgets; }

private:
    QList<QDesignerCustomWidgetInterface*> fWidgets;
};

} // namespace xo

#include "plDesign_Plugin.moc"
