// Values that reach the component of each widget class however they come: the widget's font (set,
// inherited at creation, from the application, from a form), a palette set on the widget, the
// time window and its limits set in any order, and sizes and numbers that the component must not
// take as they are.
#include "qtwidgets/XoDateScalerWidget.h"
#include "qtwidgets/XoGanttWidget.h"
#include "qtwidgets/XoGridWidget.h"
#include "qtwidgets/XoScheduleWidget.h"
#include "qtwidgets/XoTreeWidget.h"

#include "design/xoGrid_Editor.h"
#include "design/xoRegStuff_Tables.h"
#include "grid/xoGrid.h"
#include "platform/plTestInput.h"

#include <QApplication>
#include <QBuffer>
#include <QHBoxLayout>
#include <QImage>
#include <QPalette>
#include <QVBoxLayout>
#ifndef XO_NO_DESIGNER
#include <QUiLoader>
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <memory>
#include <utility>

namespace {

using TMake = std::function<XoComponentWidget*(QWidget*)>;

// Describes one widget class for the loops over all classes: the class name used in traces, a
// factory that creates the widget under a given parent (or none), and the function that returns
// the class's published property table.
struct TWidgetClass {
    const char* QtClass;
    TMake Make;
    const TPropertyTable& (*Properties)();
};

// Built once on first call and shared by every test that loops over the widget classes; each
// entry's Make returns a new widget that the caller or the given parent owns.
const std::vector<TWidgetClass>& WidgetClasses() {
    static const std::vector<TWidgetClass> v{
        {"XoGanttWidget", [](QWidget* p) { return new XoGanttWidget(p); }, &xo::GantProperties},
        {"XoScheduleWidget", [](QWidget* p) { return new XoScheduleWidget(p); }, &xo::SchemaProperties},
        {"XoGridWidget", [](QWidget* p) { return new XoGridWidget(p); }, &xo::GridProperties},
        {"XoTreeWidget", [](QWidget* p) { return new XoTreeWidget(p); }, &xo::TreeProperties},
        {"XoDateScalerWidget", [](QWidget* p) { return new XoDateScalerWidget(p); }, &xo::DateScalerProperties},
    };
    return v;
}

QDateTime At(int y, int mo, int d, int h = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, 0));
}

// Builds a font from a family name and a point size alone, so the comparisons made through
// ComponentFont depend only on those two parts.
QFont FontOf(const char* aFamily, int aPointSize) {
    QFont f{QString::fromLatin1(aFamily)};
    f.setPointSize(aPointSize);
    return f;
}

// The component's Font as family and size, from its published text ("Name,Size,...").
std::pair<QString, int> ComponentFont(const XoComponentWidget* w) {
    // The published Font text is split on commas, so the first part is the family and the second
    // the size; with no comma, parts.value(1) is an empty string and the size reads as 0.
    const QStringList parts = w->publishedValue("Font").split(QLatin1Char(','));
    return {parts.value(0).trimmed(), parts.value(1).trimmed().toInt()};
}

std::pair<QString, int> Expected(const char* aFamily, int aSize) {
    return {QString::fromLatin1(aFamily), aSize};
}

// Counts the pixels of an image that match one colour exactly, so the palette test can tell
// whether that colour reached the drawing at all.
int CountPixels(const QImage& anImage, const QColor& aColor) {
    // Converting to RGB32 first gives every grabbed image the same pixel layout, whatever format
    // grab() produced.
    const QImage img = anImage.convertToFormat(QImage::Format_RGB32);
    // Only the red, green and blue bytes are compared; the alpha byte is masked off on both sides,
    // so a pixel with a different alpha still counts.
    const QRgb want = aColor.rgb() & 0xFFFFFFu;
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFFu) == want) ++n;
    return n;
}

} // namespace

// ---- Fonts ------------------------------------------------------------------------------------
TEST(WidgetValueFonts, TheFontAWidgetHasFromItsCreationOnIsTheComponents) {
    for (const TWidgetClass& c : WidgetClasses()) {
        SCOPED_TRACE(c.QtClass);
        {
            SCOPED_TRACE("from the parent it is created in");
            QWidget parent;
            parent.setFont(FontOf("DejaVu Serif", 17));
            // The widget is a child of parent and is deleted with it at the end of this block, so
            // no separate owner is needed.
            XoComponentWidget* w = c.Make(&parent);
            EXPECT_EQ(ComponentFont(w), Expected("DejaVu Serif", 17));
            // Changing the parent's font after creation must also reach the component, not only
            // the font the widget was created with.
            parent.setFont(FontOf("DejaVu Serif", 12));
            EXPECT_EQ(ComponentFont(w), Expected("DejaVu Serif", 12));
        }
        {
            SCOPED_TRACE("put in a layout of a parent with a font of its own");
            QWidget parent;
            parent.setFont(FontOf("DejaVu Sans", 19));
            auto* layout = new QVBoxLayout(&parent);
            // The widget is made with no parent; addWidget reparents it into parent, and parent
            // then deletes it.
            XoComponentWidget* w = c.Make(nullptr);
            layout->addWidget(w);
            EXPECT_EQ(ComponentFont(w), Expected("DejaVu Sans", 19));
        }
        {
            SCOPED_TRACE("from the application, before and after the widget is made");
            const QFont before = QApplication::font();
            QApplication::setFont(FontOf("DejaVu Sans Mono", 13));
            // With no parent the widget would leak, so a unique_ptr owns it for this block.
            std::unique_ptr<XoComponentWidget> w(c.Make(nullptr));
            EXPECT_EQ(ComponentFont(w.get()), Expected("DejaVu Sans Mono", 13));
            QApplication::setFont(FontOf("DejaVu Sans Mono", 15));
            // Pump is run before reading so the change of the application font has a chance to
            // reach the existing widget.
            xo::test::Pump();
            EXPECT_EQ(ComponentFont(w.get()), Expected("DejaVu Sans Mono", 15));
            // The application font is restored before the widget is destroyed, so later classes
            // and tests start from the usual font.
            QApplication::setFont(before);
            w.reset();
        }
    }
}

// ---- Palettes ---------------------------------------------------------------------------------
TEST(WidgetValuePalettes, APaletteSetOnTheWidgetColoursItsComponent) {
    // A colour no default palette has, for the roles the components' system colours come from.
    const QColor mark(0x13, 0x57, 0x9B);
    for (const TWidgetClass& c : WidgetClasses()) {
        SCOPED_TRACE(c.QtClass);
        QWidget form;
        auto* layout = new QHBoxLayout(&form);
        // Two widgets of the same class share one form, so the second one shows whether the
        // palette stays with the widget it was set on.
        XoComponentWidget* w = c.Make(nullptr);
        XoComponentWidget* other = c.Make(nullptr);
        layout->addWidget(w);
        layout->addWidget(other);
        form.resize(900, 400);
        form.show();
        xo::test::Pump();
        // Before the palette is changed, no pixel may have the mark colour, so any mark pixels
        // found later come from the new palette.
        EXPECT_EQ(CountPixels(w->grab().toImage(), mark), 0);
        QPalette p = w->palette();
        // The same colour goes into the Base, Window and Button roles, so the test passes
        // whichever of these roles the component draws with.
        for (QPalette::ColorRole role : {QPalette::Base, QPalette::Window, QPalette::Button})
            p.setColor(role, mark);
        w->setPalette(p);
        xo::test::Pump();
        const QImage shown = w->grab().toImage();
        // More than one pixel in fifty must carry the colour; for example, a 450 by 400 grab needs
        // more than 3600 such pixels.
        EXPECT_GT(CountPixels(shown, mark), shown.width() * shown.height() / 50);
        // Only that widget's: the one beside it, and the application, keep theirs.
        EXPECT_EQ(CountPixels(other->grab().toImage(), mark), 0);
        EXPECT_NE(QApplication::palette().color(QPalette::Base), mark);
    }
}

// ---- The time window in any order -------------------------------------------------------------
namespace {

// Gives, for one class that has a time window, its factory and the names of its window edges, once
// as Qt properties and once as the component's published names.
struct TWindowClass {
    const char* QtClass;
    TMake Make;
    const char* Start; // Qt's names of the window's edges
    const char* Stop;
    const char* PublishedStart; // the component's
    const char* PublishedStop;
};

// Lists only the classes whose tests below set a window; the grid and the tree are not in it.
const std::vector<TWindowClass>& WindowClasses() {
    static const std::vector<TWindowClass> v{
        {"XoGanttWidget", [](QWidget* p) { return new XoGanttWidget(p); }, "start", "stop", "Start", "Stop"},
        {"XoScheduleWidget", [](QWidget* p) { return new XoScheduleWidget(p); }, "scalerStart", "scalerStop",
         "ScalerStart", "ScalerStop"},
        {"XoDateScalerWidget", [](QWidget* p) { return new XoDateScalerWidget(p); }, "start", "stop", "Start",
         "Stop"},
    };
    return v;
}

// How an application (or a form) sets a value: the Q_PROPERTY, the published value as text, or
// the component's own name as a dynamic property (forms of the first Designer plug-in).
enum TWay { wayQProperty, wayText, wayOldForm };

// Edge 0..3: start, stop, minStart, maxStop.
void SetEdge(XoComponentWidget* w, const TWindowClass& c, int anEdge, const QDateTime& aValue, TWay aWay) {
    const char* qtNames[] = {c.Start, c.Stop, "minStart", "maxStop"};
    const char* ownNames[] = {c.PublishedStart, c.PublishedStop, "MinStart", "MaxStop"};
    // Each way writes the same value; the getters read later must give the same result for all
    // three ways.
    switch (aWay) {
    case wayQProperty:
        // An ASSERT in this helper leaves only SetEdge on failure; the failure is recorded and the
        // test goes on with the next edge.
        ASSERT_TRUE(w->setProperty(qtNames[anEdge], aValue));
        break;
    case wayText:
        ASSERT_TRUE(w->setPublishedValue(QString::fromLatin1(ownNames[anEdge]),
                                         aValue.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))));
        break;
    case wayOldForm:
        // No ASSERT here: with a name that is not a declared property, QObject::setProperty adds a
        // dynamic property and returns false, so false is expected.
        w->setProperty(ownNames[anEdge], aValue);
        break;
    }
}

} // namespace

TEST(WidgetValueWindow, StartStopAndTheirLimitsInAnyOrderGiveTheWindowAskedFor) {
    struct TCase {
        QDateTime Start, Stop;
    };
    // Before, after and inside the limits the widget had; a stop before the start it had, and
    // a stop so far after it that keeping the window's length would overshoot.
    const TCase cases[] = {
        {At(2020, 1, 1), At(2020, 2, 1)},
        {At(2030, 1, 1), At(2030, 2, 1)},
        {At(2025, 3, 2, 8), At(2025, 3, 2, 18)},
    };
    for (const TWindowClass& c : WindowClasses()) {
        for (TWay way : {wayQProperty, wayText, wayOldForm}) {
            for (const TCase& k : cases) {
                // The order starts sorted so that next_permutation goes through all 24 orders of
                // the four edges before it returns false.
                int order[] = {0, 1, 2, 3};
                do {
                    SCOPED_TRACE(std::string(c.QtClass) + " way " + std::to_string(int(way)) + " window " +
                                 k.Start.toString(Qt::ISODate).toStdString() + " order " +
                                 std::to_string(order[0]) + std::to_string(order[1]) + std::to_string(order[2]) +
                                 std::to_string(order[3]));
                    // A new form and widget are made for each run, so no value is left over from
                    // an earlier order, way or case.
                    QWidget form;
                    auto* layout = new QVBoxLayout(&form);
                    XoComponentWidget* w = c.Make(nullptr);
                    layout->addWidget(w);
                    form.resize(600, 300);
                    form.show();
                    xo::test::Pump();
                    // What it had: a week within the year 2025.
                    w->setProperty("minStart", At(2025, 1, 1));
                    w->setProperty("maxStop", At(2025, 12, 31));
                    w->setProperty(c.Start, At(2025, 6, 1));
                    w->setProperty(c.Stop, At(2025, 6, 8));
                    // The new limits lie ten days outside the new window; for the first case that
                    // gives minStart 2019-12-22 and maxStop 2020-02-11.
                    const QDateTime values[] = {k.Start, k.Stop, k.Start.addDays(-10), k.Stop.addDays(10)};
                    for (int edge : order)
                        SetEdge(w, c, edge, values[edge], way);
                    // Whatever the order, the end result must be exactly the window and limits
                    // that were set, with nothing clamped to an earlier value.
                    EXPECT_EQ(w->property(c.Start).toDateTime(), k.Start);
                    EXPECT_EQ(w->property(c.Stop).toDateTime(), k.Stop);
                    EXPECT_EQ(w->property("minStart").toDateTime(), values[2]);
                    EXPECT_EQ(w->property("maxStop").toDateTime(), values[3]);
                } while (std::next_permutation(std::begin(order), std::end(order)));
            }
        }
    }
}

TEST(WidgetValueWindow, AStopBeforeTheStartThenTheStartGiveThatWindow) {
    // As in the report: from a window that starts today.
    for (const TWindowClass& c : WindowClasses()) {
        SCOPED_TRACE(c.QtClass);
        // The widget is used as made, without a form or any limits set first.
        std::unique_ptr<XoComponentWidget> w(c.Make(nullptr));
        // The stop is set first, before the start it comes after; the start that follows must
        // leave that stop as it is.
        w->setProperty(c.Stop, At(2020, 2, 1));
        w->setProperty(c.Start, At(2020, 1, 1));
        EXPECT_EQ(w->property(c.Start).toDateTime(), At(2020, 1, 1));
        EXPECT_EQ(w->property(c.Stop).toDateTime(), At(2020, 2, 1));
        // The same again with a window entirely after the previous one, so the new stop lies past
        // the old start and stop.
        w->setProperty(c.Stop, At(2030, 2, 1));
        w->setProperty(c.Start, At(2030, 1, 1));
        EXPECT_EQ(w->property(c.Start).toDateTime(), At(2030, 1, 1));
        EXPECT_EQ(w->property(c.Stop).toDateTime(), At(2030, 2, 1));
        // A start alone keeps the stop asked for; a start past it moves the window along.
        w->setProperty(c.Start, At(2030, 1, 20));
        EXPECT_EQ(w->property(c.Stop).toDateTime(), At(2030, 2, 1));
        // The window from 2030-01-20 to 2030-02-01 is 12 days long; a start of 2030-03-01 lies
        // past the stop, so the stop moves to 2030-03-13 and the length is kept.
        w->setProperty(c.Start, At(2030, 3, 1));
        EXPECT_EQ(w->property(c.Start).toDateTime(), At(2030, 3, 1));
        EXPECT_EQ(w->property(c.Stop).toDateTime(), At(2030, 3, 13));
        // A limit set across the other one takes it along.
        w->setProperty("minStart", At(2020, 1, 1));
        // A maxStop of 2010-01-01 lies before the minStart of 2020-01-01, so minStart is moved
        // back to 2010-01-01.
        w->setProperty("maxStop", At(2010, 1, 1));
        EXPECT_EQ(w->property("minStart").toDateTime(), At(2010, 1, 1));
        // A minStart after maxStop moves maxStop forward in the same way, here to 2040-01-01.
        w->setProperty("minStart", At(2040, 1, 1));
        EXPECT_EQ(w->property("maxStop").toDateTime(), At(2040, 1, 1));
    }
}

// ---- Sizes and numbers ------------------------------------------------------------------------
TEST(WidgetValueLimits, PanesAreNoLargerThanMakesSense) {
    // Extreme values of both signs, and 10001, which is one over the 10000 bound that the checks
    // allow.
    const int values[] = {INT_MAX, 200000, -1, INT_MIN, 10001};
    {
        QWidget form;
        auto* layout = new QVBoxLayout(&form);
        auto* g = new XoGanttWidget;
        layout->addWidget(g);
        form.resize(700, 400);
        form.show();
        xo::test::Pump();
        for (int v : values) {
            SCOPED_TRACE(v);
            // The tree width and the scaler height get the same value at once, and then the form
            // must still paint.
            g->setTreeWidth(v);
            g->setScalerHeight(v);
            xo::test::Pump();
            EXPECT_GE(g->treeWidth(), 0);
            EXPECT_LE(g->treeWidth(), 10000);
            EXPECT_GE(g->scalerHeight(), 0);
            EXPECT_LE(g->scalerHeight(), 10000);
            EXPECT_FALSE(form.grab().toImage().isNull());
        }
        // After the extreme values, an ordinary width is still taken exactly as given.
        g->setTreeWidth(160);
        EXPECT_EQ(g->treeWidth(), 160);
    }
    for (bool flipped : {false, true}) {
        SCOPED_TRACE(flipped ? "flipped" : "normal");
        QWidget form;
        auto* layout = new QVBoxLayout(&form);
        auto* s = new XoScheduleWidget;
        layout->addWidget(s);
        form.resize(700, 400);
        form.show();
        // The view is flipped before the first Pump, so each loop pass starts from a laid-out
        // schedule in that orientation.
        s->setFlipView(flipped);
        xo::test::Pump();
        for (int v : values) {
            SCOPED_TRACE(v);
            s->setScalerWidth(v);
            xo::test::Pump();
            EXPECT_GE(s->scalerWidth(), 0);
            EXPECT_LE(s->scalerWidth(), 10000);
            // No part of the schedule is wider than the schedule.
            TxoSchema* schema = s->schedule();
            // The scaler of the schedule must fit inside the schedule itself in both width and
            // height, whatever width was asked for.
            EXPECT_LE(schema->Scaler()->Width(), schema->Width());
            EXPECT_LE(schema->Scaler()->Height(), schema->Height());
            EXPECT_FALSE(form.grab().toImage().isNull());
        }
        // After the extreme values, an ordinary scaler width is taken exactly as given.
        s->setScalerWidth(60);
        xo::test::Pump();
        EXPECT_EQ(s->scalerWidth(), 60);
    }
}

TEST(WidgetValueLimits, ColumnWidthsAreBoundedAndAddUpSafely) {
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* g = new XoGridWidget;
    layout->addWidget(g);
    form.resize(600, 300);
    form.show();
    xo::test::Pump();
    // A column added with INT_MAX comes out at the column's largest width rather than INT_MAX.
    TxoGrid_Column* wide = g->addColumn("Wide", INT_MAX);
    EXPECT_EQ(wide->Width(), TxoGrid_Column::kMaxWidth);
    EXPECT_FALSE(form.grab().toImage().isNull());
    // Two INT_MAX widths would overflow an int sum, and INT_MIN is the most negative int; the
    // column text must still load and paint.
    ASSERT_TRUE(g->setPublishedValue("Columns", "(HeaderText=A;Width=2147483647)(HeaderText=B;Width=2147483647)"
                                                "(HeaderText=C;Width=-2147483648)"));
    xo::test::Pump();
    ASSERT_EQ(g->grid()->Columns()->Count(), 3);
    // The first column is capped at the largest width, and the INT_MIN width of the third comes
    // out as 0.
    EXPECT_EQ(g->grid()->Columns()->Column(0)->Width(), TxoGrid_Column::kMaxWidth);
    EXPECT_EQ(g->grid()->Columns()->Column(2)->Width(), 0);
    EXPECT_FALSE(form.grab().toImage().isNull());
    // Scrolled to the far end of them.
    xo::test::Click(g->component(), 10, 10);
    EXPECT_FALSE(form.grab().toImage().isNull());
}

TEST(WidgetValueLimits, NumbersAndTimesAsTextAreCheckedAsTheTypedSettersCheckThem) {
    // None of these texts is a finite number; "1e999" and "-1e999" are outside the range of a
    // double.
    const char* notFinite[] = {"nan", "NaN", "-nan", "inf", "-inf", "Infinity", "1e999", "-1e999"};
    for (const TWidgetClass& c : WidgetClasses()) {
        SCOPED_TRACE(c.QtClass);
        std::unique_ptr<XoComponentWidget> w(c.Make(nullptr));
        // The property table of the class lists each published property with its name and kind.
        const TPropertyTable& t = c.Properties();
        int checked = 0;
        for (int i = 0; i < t.Count(); ++i) {
            const TPublishedProperty& p = t.Items(i);
            // Only float and date-time properties are checked; all other kinds are skipped and not
            // counted.
            if (p.Kind != dkFloat && p.Kind != dkDateTime) continue;
            SCOPED_TRACE(p.Name);
            ++checked;
            const QString name = QString::fromStdString(p.Name);
            // The value from before is read once per property, and every rejected attempt below
            // must leave it unchanged.
            const QString before = w->publishedValue(name);
            for (const char* text : notFinite) {
                SCOPED_TRACE(text);
                // As text, each non-finite value must be refused, and setPublishedValue must
                // return false.
                EXPECT_FALSE(w->setPublishedValue(name, QString::fromLatin1(text)));
                EXPECT_EQ(w->publishedValue(name), before);
                // As a form of the first Designer plug-in holds it: text, or a number.
                w->setProperty(p.Name.c_str(), QString::fromLatin1(text));
                EXPECT_EQ(w->publishedValue(name), before);
            }
            // The same check with a double rather than text: a quiet NaN, and then HUGE_VAL.
            w->setProperty(p.Name.c_str(), std::nan(""));
            EXPECT_EQ(w->publishedValue(name), before);
            w->setProperty(p.Name.c_str(), HUGE_VAL);
            EXPECT_EQ(w->publishedValue(name), before);
        }
        // The grid and the tree are not required to have any float or date-time property, so only
        // the other classes must have checked one.
        if (std::string(c.QtClass) != "XoGridWidget" && std::string(c.QtClass) != "XoTreeWidget") {
            EXPECT_GT(checked, 0);
        }
    }
    // The zoom factor, as the report has it.
    XoGanttWidget g;
    // The zoom factor read here is the value that both refused texts must leave in place.
    const double zoom = g.zoomFactor();
    EXPECT_FALSE(g.setPublishedValue("ZoomFactor", "nan"));
    EXPECT_FALSE(g.setPublishedValue("ZoomFactor", "inf"));
    EXPECT_DOUBLE_EQ(g.zoomFactor(), zoom);
    // A finite text is still accepted, so the refusals above come from the value and not from the
    // property.
    EXPECT_TRUE(g.setPublishedValue("ZoomFactor", "0.5"));
    EXPECT_DOUBLE_EQ(g.zoomFactor(), 0.5);
}

// ---- Forms ------------------------------------------------------------------------------------
#ifndef XO_NO_DESIGNER
TEST(WidgetValueForms, AFormsFontAndAStopBeforeTheStartReachTheComponents) {
    // The form's font; the chart's stop before its start (as Qt's property), the schedule's
    // and the scale's as a form of the first plug-in holds them.
    const QByteArray ui = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <class>Form</class>
 <widget class="QWidget" name="Form">
  <property name="font"><font><family>DejaVu Serif</family><pointsize>18</pointsize></font></property>
  <layout class="QVBoxLayout" name="layout">
   <item><widget class="XoGanttWidget" name="gantt">
    <property name="stop"><datetime><hour>0</hour><minute>0</minute><second>0</second><year>2030</year><month>2</month><day>1</day></datetime></property>
    <property name="start"><datetime><hour>0</hour><minute>0</minute><second>0</second><year>2030</year><month>1</month><day>1</day></datetime></property>
   </widget></item>
   <item><widget class="XoScheduleWidget" name="schedule">
    <property name="ScalerStop" stdset="0"><string>2020-02-01 00:00:00</string></property>
    <property name="ScalerStart" stdset="0"><string>2020-01-01 00:00:00</string></property>
   </widget></item>
   <item><widget class="XoGridWidget" name="grid"/></item>
   <item><widget class="XoTreeWidget" name="tree"/></item>
   <item><widget class="XoDateScalerWidget" name="scale">
    <property name="Stop" stdset="0"><string>2020-02-01 00:00:00</string></property>
    <property name="Start" stdset="0"><string>2020-01-01 00:00:00</string></property>
   </widget></item>
  </layout>
 </widget>
</ui>
)";
    // The loader builds the form from the XML above, the same way an application loads a Designer
    // file.
    QUiLoader loader;
    // The default plug-in paths are cleared, so the Xo widget classes can come only from the
    // plug-in in XO_DESIGNER_DIR.
    loader.clearPluginPaths();
    loader.addPluginPath(QString::fromLatin1(XO_DESIGNER_DIR));
    QBuffer buffer;
    buffer.setData(ui);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    // load returns a new top-level widget that the caller owns, and a null pointer on failure,
    // whose reason errorString gives.
    std::unique_ptr<QWidget> form(loader.load(&buffer));
    ASSERT_NE(form, nullptr) << loader.errorString().toStdString();
    const auto widgets = form->findChildren<XoComponentWidget*>();
    // One widget of each of the five classes is in the form, and all of them must take the form's
    // font.
    ASSERT_EQ(widgets.size(), 5);
    for (XoComponentWidget* w : widgets) {
        SCOPED_TRACE(w->metaObject()->className());
        EXPECT_EQ(ComponentFont(w), Expected("DejaVu Serif", 18));
    }
    auto* gantt = form->findChild<XoGanttWidget*>("gantt");
    auto* schedule = form->findChild<XoScheduleWidget*>("schedule");
    auto* scale = form->findChild<XoDateScalerWidget*>("scale");
    ASSERT_TRUE(gantt && schedule && scale);
    // For each widget the stop is written before the start in the XML, and each must end with its
    // window exactly as written.
    EXPECT_EQ(gantt->start(), At(2030, 1, 1));
    EXPECT_EQ(gantt->stop(), At(2030, 2, 1));
    EXPECT_EQ(schedule->scalerStart(), At(2020, 1, 1));
    EXPECT_EQ(schedule->scalerStop(), At(2020, 2, 1));
    EXPECT_EQ(scale->start(), At(2020, 1, 1));
    EXPECT_EQ(scale->stop(), At(2020, 2, 1));
    // The form is deleted before Pump, so any deletions that Qt defers still run inside this test.
    form.reset();
    xo::test::Pump();
}
#endif
