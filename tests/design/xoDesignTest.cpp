// The design-time library as Qt Designer and QUiLoader see it: the plug-in's widget box
// entries, the widget classes they make, the task menu it gives Designer, and forms loaded at run time.
#include <gtest/gtest.h>

#ifndef XO_NO_DESIGNER

#include "platform/plMessages.h"

#include <QApplication>
#include <QBuffer>
#include <QXmlStreamReader>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMetaProperty>
#include <QPluginLoader>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QUiLoader>
#include <QWidget>
#include <QtUiPlugin/QDesignerCustomWidgetCollectionInterface>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>
#include <QtDesigner/QDesignerFormEditorInterface>
#include <QtDesigner/QDesignerPropertySheetExtension>
#include <QtDesigner/QDesignerTaskMenuExtension>
#include <QtDesigner/QExtensionManager>

#include <memory>
#include <random>

// Declaring PrintTo inside Qt's namespace lets googletest find it by argument-dependent lookup for
// QString, so a failed EXPECT_EQ on QStrings prints the quoted text instead of raw bytes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

// String-literal concatenation with the build's XO_DESIGNER_DIR gives the plug-in file; the form
// tests give QUiLoader that same directory.
const char* const kPlugin = XO_DESIGNER_DIR "/libxoStintDesign.so";

// The loader is static, so the plug-in is loaded once per test process and instance() hands every
// test the same root object, and with it the same widget class objects.
QDesignerCustomWidgetCollectionInterface* Collection() {
    static QPluginLoader loader(QString::fromLatin1(kPlugin));
    QObject* root = loader.instance();
    // An EXPECT rather than an ASSERT, because an ASSERT cannot return a value; the failure is
    // recorded and callers must handle the null result.
    EXPECT_NE(root, nullptr) << loader.errorString().toStdString();
    return root ? qobject_cast<QDesignerCustomWidgetCollectionInterface*>(root) : nullptr;
}

// A linear search for an exact, case-sensitive name; the first match wins, and null comes back
// when the plug-in did not load or no class has that name.
QDesignerCustomWidgetInterface* WidgetClass(const QString& name) {
    auto* c = Collection();
    if (!c) return nullptr;
    for (auto* w : c->customWidgets())
        if (w->name() == name) return w;
    return nullptr;
}

// A form editor core of our own with an extension manager, as Designer hands its plug-ins.
struct TTestCore : QDesignerFormEditorInterface {
    // The manager has the core as its parent, so it is deleted with the core; plug-ins reach it
    // through the core they are initialized with.
    TTestCore() { setExtensionManager(new QExtensionManager(this)); }
};

// The call goes by name through the meta-object, so the test needs no header of the widget
// classes; if the invocation fails, a failure is recorded and an empty string is returned.
QString Published(QWidget* w, const QString& name) {
    QString r;
    EXPECT_TRUE(QMetaObject::invokeMethod(w, "publishedValue", Q_RETURN_ARG(QString, r), Q_ARG(QString, name)));
    return r;
}

// False means either that the widget refused the text or that the call itself failed; only the
// second case also records a test failure.
bool SetPublished(QWidget* w, const QString& name, const QString& value) {
    bool ok = false;
    EXPECT_TRUE(QMetaObject::invokeMethod(w, "setPublishedValue", Q_RETURN_ARG(bool, ok), Q_ARG(QString, name),
                                          Q_ARG(QString, value)));
    return ok;
}

QStringList PublishedNames(QWidget* w) {
    QStringList r;
    EXPECT_TRUE(QMetaObject::invokeMethod(w, "publishedNames", Q_RETURN_ARG(QStringList, r)));
    return r;
}

// The widget box's classes, in the order of registration; then the component classes' own
// names, which forms of the first plug-in hold.
const QStringList kExpected{"XoScheduleWidget", "XoGanttWidget", "XoDateScalerWidget", "XoTreeWidget", "XoGridWidget"};
// Kept in step with kExpected by index: kLegacy[i] must create the class kExpected[i], which
// EachClassCreatesItsQtWidgetClass checks pair by pair.
const QStringList kLegacy{"TxoSchema", "TxoGant", "TxoDateScaler", "TxoTree", "TxoGrid"};

// What a Qt property is called for a published property: TreeWidth is treeWidth,
// StartSnapONOFF startSnapOnOff, FocusRect_Cell focusRectCell.
QByteArray QtName(const QString& published) {
    // Worked through: "StartSnapONOFF" becomes "StartSnapOnOff" after the replace and
    // "startSnapOnOff" after lowering the first letter; "FocusRect_Cell" loses its underscore and
    // becomes "focusRectCell".
    QString n = published;
    n.replace("ONOFF", "OnOff");
    n.remove('_');
    n[0] = n[0].toLower();
    return n.toLatin1();
}

} // namespace

TEST(DesignPlugin, ListsTheComponentsInOrderOnOnePageOfTheirOwn) {
    auto* c = Collection();
    ASSERT_NE(c, nullptr);
    // A class with empty domXml has no widget box item, so it goes to hidden; all the others go to
    // names.
    QStringList names, hidden;
    QSet<QString> groups;
    for (auto* w : c->customWidgets()) {
        groups << w->group();
        EXPECT_FALSE(w->isContainer());
        EXPECT_TRUE(w->includeFile().startsWith("qtwidgets/")) << w->includeFile().toStdString();
        if (w->domXml().isEmpty()) { // the old names have no widget box item
            hidden << w->name();
            continue;
        }
        names << w->name();
        // The widget box entry is a form fragment of that class.
        QXmlStreamReader xml(w->domXml());
        QString cls;
        // The cls.isEmpty() guard keeps the class of the first, outermost widget element, so any
        // widget nested in the fragment is ignored.
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("widget") && cls.isEmpty())
                cls = xml.attributes().value("class").toString();
        EXPECT_FALSE(xml.hasError()) << w->domXml().toStdString();
        EXPECT_EQ(cls, w->name());
        // A scale dropped on a form lies along the form.
        if (w->name() == "XoDateScalerWidget") {
            // A plain substring check, so it depends on the exact spelling and spacing of the
            // property in the fragment.
            EXPECT_TRUE(w->domXml().contains("<property name=\"horizontal\"><bool>true</bool>")) << w->domXml().toStdString();
        }
    }
    EXPECT_EQ(names, kExpected);
    EXPECT_EQ(hidden, kLegacy);
    // An ASSERT, because the dereference of groups.begin() below needs exactly one element.
    ASSERT_EQ(groups.size(), 1);
    const QString page = *groups.begin();
    EXPECT_FALSE(page.isEmpty());
    // The shared page must be none of Designer's standard pages.
    for (const char* qtPage : {"Containers", "Input Widgets", "Display Widgets", "Layouts"}) EXPECT_NE(page, qtPage);
}

TEST(DesignPlugin, EachClassCreatesItsQtWidgetClass) {
    for (int i = 0; i < kExpected.size(); ++i)
        for (const QString& name : {kExpected[i], kLegacy[i]}) {
            SCOPED_TRACE(name.toStdString());
            auto* cls = WidgetClass(name);
            ASSERT_NE(cls, nullptr);
            // The widget is created without a parent, so the unique_ptr is its only owner.
            std::unique_ptr<QWidget> w(cls->createWidget(nullptr));
            ASSERT_NE(w, nullptr);
            // The old name makes the new class: uic and qobject_cast see one class.
            EXPECT_STREQ(w->metaObject()->className(), kExpected[i].toUtf8().constData());
            EXPECT_TRUE(w->inherits("XoComponentWidget"));
            EXPECT_FALSE(PublishedNames(w.get()).isEmpty());
            // Showing the widget and handling events gives it a size and a chance to build and
            // paint its parts before its children are counted.
            w->resize(300, 160);
            w->show();
            QApplication::processEvents();
            ASSERT_EQ(w->children().size() >= 1, true);
            // The widget is destroyed before the next pair, and the events its teardown queued are
            // handled while it is still this test's turn.
            w.reset();
            QApplication::processEvents();
        }
}

// Designer edits the widget's own Q_PROPERTYs with its property editor (no sheet of ours).
TEST(DesignPlugin, EveryPublishedPropertyIsAQtProperty) {
    // One core for the whole test; every class below is initialized with it, so any extension a
    // class registers lands in this core's manager.
    TTestCore core;
    for (const QString& name : kExpected) {
        SCOPED_TRACE(name.toStdString());
        auto* cls = WidgetClass(name);
        cls->initialize(&core);
        std::unique_ptr<QWidget> w(cls->createWidget(nullptr));
        // No property sheet of the plug-in's own, so Designer's default sheet, which works from
        // the Q_PROPERTYs, is the one in use.
        EXPECT_EQ(qt_extension<QDesignerPropertySheetExtension*>(core.extensionManager(), w.get()), nullptr);
        for (const QString& p : PublishedNames(w.get())) {
            // (Font is the widget's own font property)
            const int i = w->metaObject()->indexOfProperty(QtName(p).constData());
            ASSERT_GE(i, 0) << p.toStdString();
            const QMetaProperty mp = w->metaObject()->property(i);
            // All three flags are needed: writable so the editor can change the value, designable
            // so it is listed, and stored so the form saves it.
            EXPECT_TRUE(mp.isWritable() && mp.isDesignable() && mp.isStored()) << p.toStdString();
        }
    }
    // This class was initialized with the same core inside the loop above.
    auto* cls = WidgetClass("XoDateScalerWidget");
    std::unique_ptr<QWidget> w(cls->createWidget(nullptr));
    // Typed values in, the component's values out.
    struct Case {
        const char* name;
        QVariant value;
        const char* text;
    } cases[] = {
        {"Horizontal", true, "true"},
        {"PixelsForModeSwitch", 22, "22"},
        {"ZoomFactor", 0.75, "0.75"},
        {"WeekPrefix", QString(" v "), " v "},
        {"Color", QColor(0x10, 0x20, 0x30), "$00302010"},
        {"Start", QDateTime(QDate(2027, 3, 1), QTime(6, 30)), "2027-03-01 06:30:00.000"},
        {"IndicatorStyle", 3, "isSober"},
        {"HiddenDays", (1 << 0) | (1 << 6), "[thdSUN,thdSAT]"},
    };
    // Each case sets a typed value, reads the component's text form, then reads the typed value
    // back. The colour case shows the order of the text: red 0x10, green 0x20, blue 0x30 come out
    // as "$00" followed by 30, 20, 10, blue first. HiddenDays bit 0 gives thdSUN and bit 6 gives
    // thdSAT.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(w->setProperty(QtName(c.name).constData(), c.value));
        EXPECT_EQ(Published(w.get(), c.name), c.text);
        QVariant back = w->property(QtName(c.name).constData());
        // Enum properties read back as a QVariant of the enum type; converting to int lets them
        // compare equal to the plain int given in the case, such as 3 for isSober.
        if (back.metaType().flags().testFlag(QMetaType::IsEnumeration)) back = back.toInt();
        EXPECT_EQ(back, c.value);
    }
    // Values that are not values of the property leave it alone.
    w->setProperty("indicatorStyle", 9);
    EXPECT_EQ(Published(w.get(), "IndicatorStyle"), "isSober");
    // FirstDayOfWeek is not in the cases, so "2" is its default value, and the 9 leaves it
    // unchanged.
    w->setProperty("firstDayOfWeek", 9);
    EXPECT_EQ(Published(w.get(), "FirstDayOfWeek"), "2");
    // No component editor, no task menu.
    EXPECT_EQ(qt_extension<QDesignerTaskMenuExtension*>(core.extensionManager(), w.get()), nullptr);
}

// Each case gets a fresh widget with default values. The texts cover a non-boolean, trailing
// garbage, a number beyond int range, an empty number, a date that does not exist, a set with an
// empty element, a set without brackets, and names that are no value of their enum.
TEST(DesignPlugin, PublishedValuesRefuseTextThatIsNoValueOfTheProperty) {
    struct Case {
        const char* component;
        const char* property;
        const char* text;
    } cases[] = {
        {"TxoDateScaler", "Horizontal", "maybe"},        {"TxoDateScaler", "PixelsForModeSwitch", "12x"},
        {"TxoDateScaler", "PixelsForModeSwitch", "99999999999"}, {"TxoDateScaler", "ZoomFactor", ""},
        {"TxoDateScaler", "Start", "2027-02-30 00:00:00"}, {"TxoDateScaler", "HiddenDays", "[thdSUN,,thdMON]"},
        {"TxoDateScaler", "HiddenDays", "thdSUN"},        {"TxoDateScaler", "HiddenHours", "[thh24]"},
        {"TxoDateScaler", "LookAndFeel", "3"},            {"TxoGant", "LinkShow", "lsNever"},
        {"TxoGant", "FirstDayOfWeekScaler", "0"},         {"TxoGant", "CursorGantArea", "40000"},
        {"TxoSchema", "ScalerWidth", "1.5"},              {"TxoTree", "MaxLevels", "-"},
        {"TxoSchema", "SchemaColor", "$"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.component) + "." + c.property + " = " + c.text);
        auto* cls = WidgetClass(c.component);
        ASSERT_NE(cls, nullptr);
        std::unique_ptr<QWidget> w(cls->createWidget(nullptr));
        const QString before = Published(w.get(), c.property);
        // A non-empty value before the call makes the later equality show that the refusal changed
        // nothing.
        ASSERT_FALSE(before.isEmpty());
        EXPECT_FALSE(SetPublished(w.get(), c.property, c.text));
        EXPECT_EQ(Published(w.get(), c.property), before);
    }
    auto* cls = WidgetClass("TxoTree");
    std::unique_ptr<QWidget> w(cls->createWidget(nullptr));
    // An unknown property name is refused.
    EXPECT_FALSE(SetPublished(w.get(), "NoSuchProperty", "1"));
    // Names are found whatever their case.
    EXPECT_TRUE(SetPublished(w.get(), "maxlevels", "3"));
    EXPECT_EQ(Published(w.get(), "MaxLevels"), "3");
}

namespace {

// A form as Designer saves it: each component with values other than its defaults.
const char* const kForm = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <class>PlanForm</class>
 <widget class="QWidget" name="PlanForm">
  <property name="geometry"><rect><x>0</x><y>0</y><width>900</width><height>700</height></rect></property>
  <widget class="TxoSchema" name="schema1">
   <property name="geometry"><rect><x>0</x><y>0</y><width>400</width><height>300</height></rect></property>
   <property name="FlipView"><bool>true</bool></property>
   <property name="SchemaColor"><color><red>200</red><green>210</green><blue>220</blue></color></property>
   <property name="ScalerDateFormat"><string>dd/mm</string></property>
   <property name="StartSnap"><double>0.25</double></property>
   <property name="HiddenHours"><string>[thh00,thh01,thh23]</string></property>
  </widget>
  <widget class="TxoGant" name="gant1">
   <property name="geometry"><rect><x>400</x><y>0</y><width>500</width><height>300</height></rect></property>
   <property name="TreeWidth"><number>150</number></property>
   <property name="Start"><datetime><hour>0</hour><minute>0</minute><second>0</second><year>2027</year><month>1</month><day>4</day></datetime></property>
   <property name="Stop"><datetime><hour>12</hour><minute>0</minute><second>0</second><year>2027</year><month>2</month><day>1</day></datetime></property>
   <property name="GantBackColor"><color><red>1</red><green>2</green><blue>3</blue></color></property>
   <property name="TodayLineOnOff"><bool>true</bool></property>
   <property name="LinkShow"><string>lsAlways</string></property>
   <property name="DateFormat"><string>YYYY-MM-DD</string></property>
  </widget>
  <widget class="TxoDateScaler" name="scaler1">
   <property name="geometry"><rect><x>0</x><y>300</y><width>600</width><height>50</height></rect></property>
   <property name="Horizontal"><bool>true</bool></property>
   <property name="WeekNumbers"><bool>true</bool></property>
   <property name="FirstDayOfWeek"><number>1</number></property>
   <property name="ZoomFactor"><double>0.5</double></property>
   <property name="IndicatorStyle"><string>isColorfull</string></property>
   <property name="HiddenDays"><string>[thdSUN,thdSAT]</string></property>
  </widget>
  <widget class="TxoTree" name="tree1">
   <property name="geometry"><rect><x>0</x><y>350</y><width>200</width><height>300</height></rect></property>
   <property name="MaxLevels"><number>4</number></property>
   <property name="DrawGridLines"><bool>true</bool></property>
   <property name="ScrollBarHorz"><bool>false</bool></property>
  </widget>
 </widget>
</ui>
)";

} // namespace

// The form uses the old class names and the published property names; both must reach the new
// classes with the values intact.
TEST(DesignForms, AFormLoadsThroughQUiLoaderWithItsValues) {
    QUiLoader loader;
    // Clearing the default paths means only the plug-in directory is searched, so no installed
    // Designer plug-in can supply these classes.
    loader.clearPluginPaths();
    loader.addPluginPath(QString::fromLatin1(XO_DESIGNER_DIR));
    for (const QString& n : kExpected + kLegacy) EXPECT_TRUE(loader.availableWidgets().contains(n)) << n.toStdString();
    QByteArray xml(kForm);
    // QUiLoader reads the form from a device, so the bytes are wrapped in a QBuffer that must be
    // opened before load.
    QBuffer buffer(&xml);
    buffer.open(QIODevice::ReadOnly);
    // load is given no parent, so the returned top-level widget is owned only by the unique_ptr.
    std::unique_ptr<QWidget> form(loader.load(&buffer));
    ASSERT_NE(form, nullptr) << loader.errorString().toStdString();
    // The colour rows trace the same byte order as the typed case: SchemaColor red 200, green 210,
    // blue 220 is "$00DCD2C8", that is DC=220, D2=210, C8=200.
    struct Expect {
        const char* widget;
        const char* className;
        const char* property;
        const char* text;
    } expects[] = {
        {"schema1", "XoScheduleWidget", "FlipView", "true"},
        {"schema1", "XoScheduleWidget", "SchemaColor", "$00DCD2C8"},
        {"schema1", "XoScheduleWidget", "ScalerDateFormat", "dd/mm"},
        {"schema1", "XoScheduleWidget", "StartSnap", "0.25"},
        {"schema1", "XoScheduleWidget", "HiddenHours", "[thh00,thh01,thh23]"},
        {"gant1", "XoGanttWidget", "TreeWidth", "150"},
        {"gant1", "XoGanttWidget", "Start", "2027-01-04 00:00:00.000"},
        {"gant1", "XoGanttWidget", "Stop", "2027-02-01 12:00:00.000"},
        {"gant1", "XoGanttWidget", "GantBackColor", "$00030201"},
        {"gant1", "XoGanttWidget", "TodayLineOnOff", "true"},
        {"gant1", "XoGanttWidget", "LinkShow", "lsAlways"},
        {"gant1", "XoGanttWidget", "DateFormat", "YYYY-MM-DD"},
        {"scaler1", "XoDateScalerWidget", "Horizontal", "true"},
        {"scaler1", "XoDateScalerWidget", "WeekNumbers", "true"},
        {"scaler1", "XoDateScalerWidget", "FirstDayOfWeek", "1"},
        {"scaler1", "XoDateScalerWidget", "ZoomFactor", "0.5"},
        {"scaler1", "XoDateScalerWidget", "IndicatorStyle", "isColorfull"},
        {"scaler1", "XoDateScalerWidget", "HiddenDays", "[thdSUN,thdSAT]"},
        {"tree1", "XoTreeWidget", "MaxLevels", "4"},
        {"tree1", "XoTreeWidget", "DrawGridLines", "true"},
        {"tree1", "XoTreeWidget", "ScrollBarHorz", "false"},
    };
    for (const Expect& e : expects) {
        SCOPED_TRACE(std::string(e.widget) + "." + e.property);
        auto* w = form->findChild<QWidget*>(e.widget);
        ASSERT_NE(w, nullptr);
        // Although the file names TxoSchema and the others, the widgets the loader makes are of
        // the new classes.
        EXPECT_STREQ(w->metaObject()->className(), e.className);
        EXPECT_EQ(Published(w, e.property), e.text);
    }
    // Not every property was in the file: the others keep their defaults.
    EXPECT_EQ(Published(form->findChild<QWidget*>("tree1"), "MultiSelect"), "false");
    // The components take the places the form gives them, and paint there.
    form->show();
    QApplication::processEvents();
    auto* scaler = form->findChild<QWidget*>("scaler1");
    // The scaler keeps exactly the geometry rectangle the form gives it.
    EXPECT_EQ(scaler->geometry(), QRect(0, 300, 600, 50));
    const QImage shot = form->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    // The form is destroyed while the plug-in's classes are still in use, and the events its
    // teardown queued are handled.
    form.reset();
    QApplication::processEvents();
}

// Every value in this form is wrong in a different way: an unknown enum name, an out-of-range
// number, a string for a double, a number for a set, an unknown property, and a month 13 with day
// 40. Loading must still succeed.
TEST(DesignForms, BadValuesInAFormLeaveTheDefaults) {
    const char* xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0"><class>F</class><widget class="QWidget" name="F">
 <widget class="TxoDateScaler" name="s">
  <property name="IndicatorStyle"><string>isLoud</string></property>
  <property name="FirstDayOfWeek"><number>12</number></property>
  <property name="ZoomFactor"><string>fast</string></property>
  <property name="HiddenDays"><number>3</number></property>
  <property name="NoSuchThing"><number>3</number></property>
  <property name="Start"><datetime><hour>0</hour><minute>0</minute><second>0</second><year>2027</year><month>13</month><day>40</day></datetime></property>
 </widget></widget></ui>)";
    QUiLoader loader;
    loader.clearPluginPaths();
    loader.addPluginPath(QString::fromLatin1(XO_DESIGNER_DIR));
    QByteArray bytes(xml);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    std::unique_ptr<QWidget> form(loader.load(&buffer));
    ASSERT_NE(form, nullptr);
    auto* s = form->findChild<QWidget*>("s");
    ASSERT_NE(s, nullptr);
    // The four checked properties show their defaults; Start and NoSuchThing are only required not
    // to stop the load.
    EXPECT_EQ(Published(s, "IndicatorStyle"), "isNormal");
    EXPECT_EQ(Published(s, "FirstDayOfWeek"), "2");
    EXPECT_EQ(Published(s, "ZoomFactor"), "0.9");
    EXPECT_EQ(Published(s, "HiddenDays"), "[]");
}

namespace {

// The grid is made under its old name after initialize with the caller's core, which is where its
// task menu is registered. The core must outlive the widget, so callers declare the core first.
std::unique_ptr<QWidget> DesignedGrid(TTestCore& core) {
    auto* cls = WidgetClass("TxoGrid");
    EXPECT_NE(cls, nullptr);
    if (!cls) return nullptr;
    cls->initialize(&core);
    return std::unique_ptr<QWidget>(cls->createWidget(nullptr));
}

// Real clicks and keys on the collection editor's widgets.
void ClickButton(QDialog* d, const char* name) {
    // An ASSERT in a void helper returns only from the helper, so the calling test carries on
    // after a failure here.
    auto* b = d->findChild<QPushButton*>(name);
    ASSERT_NE(b, nullptr) << name;
    QTest::mouseClick(b, Qt::LeftButton);
    QApplication::processEvents();
}

// The list is walked from Home with Down presses, and the final check confirms that the keys moved
// the current row as expected.
void ChooseItem(QDialog* d, int row) {
    auto* list = d->findChild<QListWidget*>("xoCollectionItems");
    ASSERT_NE(list, nullptr);
    ASSERT_LT(row, list->count());
    // With the keyboard, as a user moves through the list.
    QTest::keyClick(list, Qt::Key_Home);
    for (int i = 0; i < row; ++i) QTest::keyClick(list, Qt::Key_Down);
    QApplication::processEvents();
    ASSERT_EQ(list->currentRow(), row);
}

// The row is the last one whose first cell matches the property name.
void TypeValue(QDialog* d, const char* property, const char* text) {
    auto* table = d->findChild<QTableWidget*>("xoCollectionProperties");
    ASSERT_NE(table, nullptr);
    int row = -1;
    for (int r = 0; r < table->rowCount(); ++r)
        if (table->item(r, 0)->text() == QLatin1String(property)) row = r;
    ASSERT_GE(row, 0) << property;
    // The dialog is made the active window and the table gets focus so that key presses reach the
    // table.
    QApplication::setActiveWindow(d);
    table->setFocus();
    // To the value cell of that row with the arrow keys, then F2 opens its editor.
    QTest::keyClick(table, Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < row; ++i) QTest::keyClick(table, Qt::Key_Down);
    // End moves to the last column, and the check that follows expects it to be column 1, the
    // value column beside the name.
    QTest::keyClick(table, Qt::Key_End);
    ASSERT_EQ(table->currentRow(), row);
    ASSERT_EQ(table->currentColumn(), 1);
    QTest::keyClick(table, Qt::Key_F2);
    QApplication::processEvents();
    // The cell's editor, which F2 opened (the newest one still shown).
    QLineEdit* editor = nullptr;
    // Several line edits may stay under the viewport, so the last visible one is taken as the
    // editor that F2 just opened.
    for (QLineEdit* e : table->viewport()->findChildren<QLineEdit*>())
        if (!e->isHidden()) editor = e;
    ASSERT_NE(editor, nullptr);
    // Ctrl+A selects the old text so the typed text replaces it, and Return commits the value to
    // the cell.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QString::fromLatin1(text));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
}

QStringList ItemTexts(QDialog* d) {
    QStringList r;
    auto* list = d->findChild<QListWidget*>("xoCollectionItems");
    // A missing list yields an empty result, not a failure.
    for (int i = 0; list && i < list->count(); ++i) r << list->item(i)->text();
    return r;
}

} // namespace

// The grid's menu has a single action, Columns, and that action is also the one Designer runs on a
// double-click.
TEST(DesignGrid, TaskMenuOffersExactlyColumns) {
    TTestCore core;
    auto w = DesignedGrid(core);
    ASSERT_NE(w, nullptr);
    auto* menu = qt_extension<QDesignerTaskMenuExtension*>(core.extensionManager(), w.get());
    ASSERT_NE(menu, nullptr);
    const QList<QAction*> actions = menu->taskActions();
    ASSERT_EQ(actions.size(), 1);
    EXPECT_EQ(actions[0]->text(), "Columns");
    // A double-click on the grid in the form runs it too.
    EXPECT_EQ(menu->preferredEditAction(), actions[0]);
    EXPECT_GE(w->metaObject()->indexOfProperty("columns"), 0);
}

TEST(DesignGrid, ColumnsOpensTheEditorOfTheColumnCollection) {
    TTestCore core;
    auto w = DesignedGrid(core);
    ASSERT_NE(w, nullptr);
    w->resize(400, 200);
    w->show();
    auto* menu = qt_extension<QDesignerTaskMenuExtension*>(core.extensionManager(), w.get());
    ASSERT_TRUE(menu);
    // A new grid starts with no columns, so its published text is empty.
    EXPECT_EQ(Published(w.get(), "Columns"), "");
    QStringList shown;
    bool driven = false;
    // The editor is modal: it is driven from the event loop it runs.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->objectName(), "xoCollectionEditor");
        ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
        QApplication::processEvents();
        ClickButton(d, "xoCollectionAdd");
        ClickButton(d, "xoCollectionAdd");
        ClickButton(d, "xoCollectionAdd");
        // Three adds give rows 0, 1 and 2.
        EXPECT_EQ(ItemTexts(d).size(), 3);
        ChooseItem(d, 0);
        TypeValue(d, "HeaderText", "Task");
        TypeValue(d, "Width", "120");
        TypeValue(d, "Width", "wide"); // refused: the width stays
        ChooseItem(d, 2);
        TypeValue(d, "HeaderText", "Due");
        TypeValue(d, "Kind", "tckDate");
        // Row 2 (Due) moves up to row 1, which puts the unnamed column at row 2; that column is
        // then chosen and deleted.
        ClickButton(d, "xoCollectionUp"); // Due moves before the unnamed column
        ChooseItem(d, 2);
        ClickButton(d, "xoCollectionDelete");
        shown = ItemTexts(d);
        // The flag is set only once every step above has run, so the ASSERT after trigger() shows
        // that the lambda finished.
        driven = true;
        auto* box = d->findChild<QDialogButtonBox*>();
        ASSERT_NE(box, nullptr);
        QTest::mouseClick(box->button(QDialogButtonBox::Close), Qt::LeftButton);
    });
    menu->taskActions().first()->trigger();
    ASSERT_TRUE(driven);
    // Each item's text is its index and header text joined by " - ".
    EXPECT_EQ(shown, QStringList({"0 - Task", "1 - Due"}));
    const QString columns = Published(w.get(), "Columns");
    // Every column is written in parentheses as Name=Value pairs separated by ';'. Task keeps its
    // width 120 because "wide" was refused, and it gets the default kind tckSimpleEdit; Due, whose
    // width was never set, has width 0.
    EXPECT_TRUE(columns.startsWith("(HeaderText=Task;Width=120;Kind=tckSimpleEdit;")) << columns.toStdString();
    EXPECT_TRUE(columns.contains(")(HeaderText=Due;Width=0;Kind=tckDate;")) << columns.toStdString();
    // Two '(' show that exactly two columns were written.
    EXPECT_EQ(columns.count('('), 2);
    // The Qt property that Designer saves holds what the editor made.
    EXPECT_EQ(w->property("columns").toString(), columns);
    // The collection written back as text (as a form stores it) gives the same columns.
    auto copy = DesignedGrid(core);
    ASSERT_TRUE(SetPublished(copy.get(), "columns", columns));
    EXPECT_EQ(Published(copy.get(), "Columns"), columns);
    // A text that is no collection leaves the columns alone.
    for (const char* bad : {"(HeaderText=X", "HeaderText=X", "(Width=12x)", "(Kind=tckNone)", "(HeaderText=a(b))"}) {
        EXPECT_FALSE(SetPublished(copy.get(), "Columns", bad)) << bad;
        EXPECT_EQ(Published(copy.get(), "Columns"), columns) << bad;
    }
    w.reset();
    QApplication::processEvents();
}

// The second column's header escapes its ';' with a backslash, and the first column omits Kind;
// the checks show the escape kept on output and the default kind filled in.
TEST(DesignGrid, AFormWithColumnsLoadsThroughQUiLoader) {
    const char* xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0"><class>F</class><widget class="QWidget" name="F">
 <property name="geometry"><rect><x>0</x><y>0</y><width>500</width><height>300</height></rect></property>
 <widget class="TxoGrid" name="grid1">
  <property name="geometry"><rect><x>0</x><y>0</y><width>500</width><height>300</height></rect></property>
  <property name="HasInfoCol"><bool>false</bool></property>
  <property name="RowSelect"><bool>true</bool></property>
  <property name="Columns"><string>(HeaderText=Task;Width=120)(HeaderText=Done\;ok;Width=40;Kind=tckBool)</string></property>
 </widget></widget></ui>)";
    QUiLoader loader;
    loader.clearPluginPaths();
    loader.addPluginPath(QString::fromLatin1(XO_DESIGNER_DIR));
    QByteArray bytes(xml);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    std::unique_ptr<QWidget> form(loader.load(&buffer));
    ASSERT_NE(form, nullptr) << loader.errorString().toStdString();
    auto* g = form->findChild<QWidget*>("grid1");
    ASSERT_NE(g, nullptr);
    EXPECT_STREQ(g->metaObject()->className(), "XoGridWidget");
    EXPECT_EQ(Published(g, "HasInfoCol"), "false");
    EXPECT_EQ(Published(g, "RowSelect"), "true");
    const QString columns = Published(g, "Columns");
    EXPECT_TRUE(columns.startsWith("(HeaderText=Task;Width=120;Kind=tckSimpleEdit;")) << columns.toStdString();
    // The doubled backslash in this C++ literal stands for the single backslash written before ';'
    // in the stored text.
    EXPECT_TRUE(columns.contains(")(HeaderText=Done\\;ok;Width=40;Kind=tckBool;")) << columns.toStdString();
    form->show();
    QApplication::processEvents();
    EXPECT_FALSE(form->grab().toImage().isNull());
}

// Random property changes through every path the designer and a loaded form use, with paints
// and resizes between them; every value read back must be a value the property can take again.
TEST(DesignRandom, PropertiesThroughSheetsAndTextWithPaints) {
    // XO_SEED, read as a decimal number, repeats a run; without it, the seed is fixed unless
    // XO_RANDOM_SEEDS is set, in which case a fresh random seed is drawn. Printing the seed lets
    // any failing run be repeated.
    const char* env = std::getenv("XO_SEED");
    unsigned seed = env ? unsigned(std::strtoul(env, nullptr, 10)) : 20270104u;
    if (!env && std::getenv("XO_RANDOM_SEEDS")) seed = std::random_device{}();
    std::printf("DesignRandom seed %u (XO_SEED repeats it)\n", seed);
    std::mt19937 rng(seed);
    // Refused values are reported as warnings; a run of them is expected here.
    static int warnings = 0;
    const QtMessageHandler old = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) { ++warnings; });
    // The destructor puts the old handler back on any exit from the test, including an early
    // return from a failed ASSERT.
    struct TRestore {
        QtMessageHandler h;
        ~TRestore() { qInstallMessageHandler(h); }
    } restore{old};
    TTestCore core;
    // A mix of texts that fit some property and texts that fit none, including malformed sets,
    // dates, colours and column collections.
    const QStringList texts{"true", "false", "0", "1", "7", "-3", "2.5", "1e300", "", "[]", "[thdMON]",
                            "[thh05,thh06]", "isNone", "tlfBoxed", "tsbOff", "lsAlways", "$00FF00FF",
                            "2027-05-06 07:08:09.010", "((", "x", "99999999999999999999",
                            "(HeaderText=A;Width=30)(Kind=tckBool)", "(Width=-5)", "()", "(HeaderText=a\\;b)"};
    // The empty QVariant is an invalid value, offered to every kind of property.
    const QList<QVariant> variants{true, 5, -1, 3.25, QString("abc"), QColor(1, 2, 3),
                                   QDateTime(QDate(2030, 1, 1), QTime(1, 2)), QVariant()};
    // Each round picks one class at random, initializes it with the core and makes a widget with a
    // random size.
    for (int round = 0; round < 6; ++round) {
        const QString name = kExpected[int(rng() % kExpected.size())];
        SCOPED_TRACE(name.toStdString());
        auto* cls = WidgetClass(name);
        ASSERT_NE(cls, nullptr);
        cls->initialize(&core);
        std::unique_ptr<QWidget> w(cls->createWidget(nullptr));
        const QStringList props = PublishedNames(w.get());
        w->resize(200 + int(rng() % 400), 100 + int(rng() % 300));
        w->show();
        for (int step = 0; step < 60; ++step) {
            const QString prop = props[int(rng() % props.size())];
            // Two of the five outcomes set text, one sets a typed value under the Qt name, and one
            // under the published name; where QtName changes that name, the meta-object may not
            // declare it, and QObject::setProperty then stores a dynamic property. The fifth
            // outcome resizes and paints.
            switch (rng() % 5) {
            case 0:
            case 1:
                SetPublished(w.get(), prop, texts[int(rng() % texts.size())]);
                break;
            case 2:
                w->setProperty(QtName(prop).constData(), variants[int(rng() % variants.size())]);
                break;
            case 3:
                w->setProperty(prop.toUtf8().constData(), variants[int(rng() % variants.size())]);
                break;
            default:
                w->resize(50 + int(rng() % 500), 30 + int(rng() % 400));
                (void)w->grab();
                break;
            }
            // Whatever a property holds reads back as text that it accepts again, unchanged.
            const QString now = Published(w.get(), prop);
            if (SetPublished(w.get(), prop, now)) {
                EXPECT_EQ(Published(w.get(), prop), now) << prop.toStdString();
            }
            QApplication::processEvents();
        }
        // The widget is destroyed and its queued events handled before the next round starts.
        w.reset();
        QApplication::processEvents();
    }
}

#else

// When XO_NO_DESIGNER is defined, this single skipped test stands in the results for all the
// design tests.
TEST(DesignPlugin, NeedsQtDesigner) { GTEST_SKIP() << "built without Qt Designer's interfaces"; }

#endif
