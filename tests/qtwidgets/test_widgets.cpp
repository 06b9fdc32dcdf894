// The components as Qt widget classes: ownership by the Qt parent, Q_PROPERTYs that reach the
// component (and refuse what it refuses), size hints and policies in Qt layouts, signals from
// real input, drawing probed in the picture Qt composes, forms loaded through QUiLoader.
#include "qtwidgets/XoDateScalerWidget.h"
#include "qtwidgets/XoGanttWidget.h"
#include "qtwidgets/XoGridWidget.h"
#include "qtwidgets/XoQtValues.h"
#include "qtwidgets/XoScheduleWidget.h"
#include "qtwidgets/XoTreeWidget.h"

#include "platform/plDateUtils.h"
#include "platform/plTestInput.h"
#include "tests/common/xoTestSeed.h"

#include <QApplication>
#include <QFile>
#include <QGridLayout>
#include <QImage>
#include <QMetaProperty>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>
#ifndef XO_NO_DESIGNER
#include <QUiLoader>
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <random>

namespace {

using TMake = std::function<XoComponentWidget*(QWidget*)>;

// Pairs a Qt class name with the component class name its widget reports and a factory, so the
// table-driven tests below can walk all three together and a new widget class is covered by adding
// one entry.
struct TWidgetClass {
    // Compared with metaObject()->className(), so it must match the class name exactly.
    const char* QtClass;
    // Compared with both componentClassName() and the component's own ClassName().
    const char* Component;
    // Takes the parent; given nullptr it returns a top-level widget that the caller must delete.
    TMake Make;
};

// A function-local static that is built on the first call and kept for the whole run. The random
// test picks an index with pick(5), so the number of entries and that argument must stay in step.
const std::vector<TWidgetClass>& WidgetClasses() {
    static const std::vector<TWidgetClass> v{
        {"XoGanttWidget", "TxoGant", [](QWidget* p) { return new XoGanttWidget(p); }},
        {"XoScheduleWidget", "TxoSchema", [](QWidget* p) { return new XoScheduleWidget(p); }},
        {"XoGridWidget", "TxoGrid", [](QWidget* p) { return new XoGridWidget(p); }},
        {"XoTreeWidget", "TxoTree", [](QWidget* p) { return new XoTreeWidget(p); }},
        {"XoDateScalerWidget", "TxoDateScaler", [](QWidget* p) { return new XoDateScalerWidget(p); }},
    };
    return v;
}

// Builds a QDateTime in local time with zero seconds. For example, At(2027, 1, 4, 6) is 4 January
// 2027 at 06:00, which the component holds as EncodeDate(2027, 1, 4) + 0.25 because six hours is a
// quarter of a day.
QDateTime At(int y, int mo, int d, int h = 0, int mi = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi));
}

// Lets queued events run through the shared test helper, passing ms straight on; tests that wait
// for timers or deferred deletes pass a positive value.
void Pump(int ms = 0) {
    xo::test::Pump(ms);
}

// The widget's own properties (those of its component), not QWidget's.
std::vector<QMetaProperty> OwnProperties(const QObject* w) {
    // Starts at XoComponentWidget's property count, so it skips QWidget's properties and also any
    // declared by the common base class, keeping only those the concrete class adds. Derived
    // properties follow the base ones in a meta-object, so that range is contiguous.
    std::vector<QMetaProperty> r;
    const QMetaObject* mo = w->metaObject();
    for (int i = XoComponentWidget::staticMetaObject.propertyCount(); i < mo->propertyCount(); ++i)
        r.push_back(mo->property(i));
    return r;
}

} // namespace

// ---- Ownership --------------------------------------------------------------------------------
TEST(WidgetOwnership, EachWidgetHoldsItsComponentAndGoesWithItsParent) {
    // Each class gets a fresh parent, so a leak or dangling pointer shows up against that class in
    // the trace.
    for (const TWidgetClass& c : WidgetClasses()) {
        SCOPED_TRACE(c.QtClass);
        // The parent is a plain heap QWidget deleted by hand below, so the widget's destruction
        // depends on Qt parent ownership alone.
        auto* parent = new QWidget;
        // QPointer clears itself when its object is destroyed, which is how the end of the loop
        // sees that deleting the parent took the widget with it.
        QPointer<XoComponentWidget> w = c.Make(parent);
        ASSERT_NE(w->component(), nullptr);
        EXPECT_STREQ(w->metaObject()->className(), c.QtClass);
        EXPECT_EQ(w->componentClassName(), QString::fromLatin1(c.Component));
        EXPECT_EQ(QString::fromStdString(w->component()->ClassName()), QString::fromLatin1(c.Component));
        // The component's window is inside the widget and fills it.
        EXPECT_EQ(w->component()->Widget()->parentWidget(), w.data());
        // The size check runs only after show and a pump, because the component window follows the
        // widget's size once the resize has passed through the event loop.
        parent->resize(400, 300);
        w->setGeometry(0, 0, 400, 300);
        parent->show();
        Pump();
        EXPECT_EQ(w->component()->Widget()->size(), w->size());
        delete parent; // frees the widget and its component (AddressSanitizer sees leaks)
        EXPECT_TRUE(w.isNull());
        // Runs any deletes queued during destruction before the next class is built.
        Pump();
    }
}

TEST(WidgetOwnership, AccessorsGiveTheComponentOfTheirClass) {
    XoGanttWidget g;
    XoScheduleWidget s;
    XoGridWidget gr;
    XoTreeWidget t;
    XoDateScalerWidget d;
    // Each typed accessor returns the derived component type. Casting it to TWinControl* compares
    // it with the base pointer that component() gives, showing both name the same object.
    EXPECT_EQ(static_cast<TWinControl*>(g.gantt()), g.component());
    EXPECT_EQ(static_cast<TWinControl*>(s.schedule()), s.component());
    EXPECT_EQ(static_cast<TWinControl*>(gr.grid()), gr.component());
    EXPECT_EQ(static_cast<TWinControl*>(t.tree()), t.component());
    EXPECT_EQ(static_cast<TWinControl*>(d.scaler()), d.component());
}

// ---- Properties -------------------------------------------------------------------------------
struct TPropCase {
    // Used to find the factory in WidgetClasses().
    const char* QtClass;
    const char* Property;
    // Passed as is to setProperty; enum properties get a plain int here.
    QVariant Value;
    // What the component holds afterwards, compared with Expected.
    std::function<QVariant(XoComponentWidget*)> Read;
    // Can differ in type from Value: a QDateTime goes in but a TDateTime double comes out, and a
    // QColor comes out as a uint TColor.
    QVariant Expected;
};

// The colour case shows the component's byte order: QColor(1, 2, 3) is held as 0x030201, with red
// in the low byte. The start case shows 06:00 stored as a quarter-day fraction.
TEST(WidgetProperties, QtPropertiesReachTheComponent) {
    const std::vector<TPropCase> cases{
        {"XoGanttWidget", "treeWidth", 160,
         [](auto* w) { return QVariant(static_cast<XoGanttWidget*>(w)->gantt()->TreeWidth()); }, 160},
        {"XoGanttWidget", "start", At(2027, 1, 4, 6),
         [](auto* w) { return QVariant(static_cast<XoGanttWidget*>(w)->gantt()->Start()); },
         EncodeDate(2027, 1, 4) + 0.25},
        {"XoGanttWidget", "gantBackColor", QColor(1, 2, 3),
         [](auto* w) { return QVariant(uint(static_cast<XoGanttWidget*>(w)->gantt()->GantBackColor())); },
         uint(0x030201)},
        {"XoGanttWidget", "linkShow", int(XoGanttWidget::lsAlways),
         [](auto* w) { return QVariant(int(static_cast<XoGanttWidget*>(w)->gantt()->LinkShow())); },
         int(lsAlways)},
        {"XoGanttWidget", "dateFormat", QString("yyyy-mm-dd"),
         [](auto* w) {
             return QVariant(
                 QString::fromStdString(static_cast<XoGanttWidget*>(w)->gantt()->DateScaler()->DateFormat()));
         },
         QString("yyyy-mm-dd")},
        {"XoScheduleWidget", "flipView", true,
         [](auto* w) { return QVariant(static_cast<XoScheduleWidget*>(w)->schedule()->FlipView()); }, true},
        {"XoScheduleWidget", "scalerWidth", 60,
         [](auto* w) { return QVariant(static_cast<XoScheduleWidget*>(w)->schedule()->ScalerWidth()); }, 60},
        {"XoGridWidget", "columns",
         QString("(HeaderText=Task;Width=120)(HeaderText=Due;Width=90;Kind=tckDate)"),
         [](auto* w) {
             // Flattens each parsed column into header/width/kind. So Task/120/0 means header
             // Task, width 120 and kind 0, which is what a column with no Kind entry in the text
             // reads as.
             TxoGrid* g = static_cast<XoGridWidget*>(w)->grid();
             QStringList r;
             for (int i = 0; i < g->Columns()->Count(); ++i)
                 r << QString("%1/%2/%3")
                          .arg(QString::fromStdString(g->Columns()->Column(i)->HeaderText()))
                          .arg(g->Columns()->Column(i)->Width())
                          .arg(int(g->Columns()->Column(i)->Kind()));
             return QVariant(r);
         },
         QStringList{"Task/120/0", QString("Due/90/%1").arg(int(tckDate))}},
        {"XoTreeWidget", "showLines", false,
         [](auto* w) { return QVariant(static_cast<XoTreeWidget*>(w)->tree()->ShowLines()); }, false},
        {"XoTreeWidget", "autoExpandLevels", 2,
         [](auto* w) { return QVariant(static_cast<XoTreeWidget*>(w)->tree()->AutoExpandLevels()); }, 2},
        {"XoDateScalerWidget", "weekNumbers", true,
         [](auto* w) { return QVariant(static_cast<XoDateScalerWidget*>(w)->scaler()->WeekNumbers()); },
         true},
        {"XoDateScalerWidget", "indicatorStyle", int(XoDateScalerWidget::isSober),
         [](auto* w) {
             return QVariant(int(static_cast<XoDateScalerWidget*>(w)->scaler()->IndicatorStyle()));
         },
         int(isSober)},
        {"XoDateScalerWidget", "horizontal", false,
         [](auto* w) { return QVariant(static_cast<XoDateScalerWidget*>(w)->scaler()->Horizontal()); },
         false},
    };
    for (const TPropCase& c : cases) {
        SCOPED_TRACE(std::string(c.QtClass) + "." + c.Property);
        // Linear search by class name; the ASSERT below stops this case if a case names a class
        // that is not in the table.
        const TWidgetClass* wc = nullptr;
        for (const auto& k : WidgetClasses())
            if (std::string(k.QtClass) == c.QtClass) wc = &k;
        ASSERT_NE(wc, nullptr);
        // A top-level widget owned by unique_ptr and never shown, so only the property path is
        // exercised.
        std::unique_ptr<XoComponentWidget> w(wc->Make(nullptr));
        // setProperty returns false for a declared property whose write fails, so a refused or
        // unconvertible value stops the case here.
        ASSERT_TRUE(w->setProperty(c.Property, c.Value));
        // Some values take effect only from the event loop, so the case pumps before reading the
        // component.
        Pump(); // some take effect from the event loop (the schedule's scale width)
        EXPECT_EQ(c.Read(w.get()), c.Expected);
        // It reads back as set (a collection reads back with every value of its items).
        if (std::string(c.Property) == "columns") continue;
        QVariant back = w->property(c.Property);
        // An enum property reads back as an enumeration-typed QVariant, which does not compare
        // equal to the int that was written. It is turned into an int first, and only when the
        // case wrote an Int.
        if (c.Value.metaType().id() == QMetaType::Int &&
            back.metaType().flags().testFlag(QMetaType::IsEnumeration))
            back = back.toInt();
        EXPECT_EQ(back, c.Value);
    }
}

TEST(WidgetProperties, EveryPropertyReadsBackWhatWasWrittenBack) {
    // Each widget's own properties, written with the value they read: nothing changes, nothing
    // is refused (the conversions both ways agree on every type).
    for (const TWidgetClass& c : WidgetClasses()) {
        // Reads each property, writes the same value back and reads again. A false write, or a
        // second read that differs from the first, means the conversions in the two directions
        // disagree for that type.
        std::unique_ptr<XoComponentWidget> w(c.Make(nullptr));
        const auto props = OwnProperties(w.get());
        // Each class must expose at least ten properties of its own, so a broken property table,
        // which would leave the loop with nothing to test, still fails.
        EXPECT_GE(props.size(), 10u) << c.QtClass;
        for (const QMetaProperty& p : props) {
            SCOPED_TRACE(std::string(c.QtClass) + "." + p.name());
            EXPECT_TRUE(p.isWritable());
            const QVariant v = p.read(w.get());
            ASSERT_TRUE(v.isValid());
            ASSERT_TRUE(p.write(w.get(), v));
            EXPECT_EQ(p.read(w.get()), v);
        }
    }
}

// Each case is checked only by reading the property back afterwards, so a value the component
// silently drops and one it refuses loudly both pass.
TEST(WidgetProperties, ValuesTheComponentRefusesLeaveTheOldOne) {
    XoGanttWidget g;
    XoDateScalerWidget d;
    XoGridWidget grid;
    // Gives the grid one valid column first, so a refused columns text has a known state to leave
    // unchanged.
    grid.setColumns("(HeaderText=A;Width=50)");
    struct TBad {
        QWidget* W;
        const char* Property;
        QVariant Value;
    };
    // 2027-13-40 is no valid date, so the stop case passes an invalid QDateTime. 1 << 9 sets bit
    // 9, outside the seven day bits that hiddenDays takes.
    const std::vector<TBad> cases{
        {&g, "gantBackColor", QColor()}, // invalid colour
        {&g, "start", QDateTime()},      // invalid date
        {&g, "stop", QDateTime(QDate(2027, 13, 40), QTime())},
        {&g, "linkShow", 7},             // no such enumerator
        {&g, "firstDayOfWeekScaler", 0}, // 1..7
        {&g, "zoomFactor", std::nan("")},
        {&d, "hiddenDays", 1 << 9}, // seven days
        {&d, "firstDayOfWeek", 8},
        {&grid, "columns", QString("(HeaderText=X")}, // no collection text
        {&grid, "columns", QString("(Width=12x)")},
        {&grid, "columns", QString("(Kind=tckNone)")},
    };
    for (const TBad& b : cases) {
        SCOPED_TRACE(std::string(b.W->metaObject()->className()) + "." + b.Property + " = " +
                     b.Value.toString().toStdString());
        const QVariant before = b.W->property(b.Property);
        // The return value of setProperty is not checked here; only the value read afterwards is
        // compared with the earlier one.
        b.W->setProperty(b.Property, b.Value);
        EXPECT_EQ(b.W->property(b.Property), before);
    }
    // After three refused columns texts the grid still has the single column set above.
    EXPECT_EQ(grid.grid()->Columns()->Count(), 1);
}

TEST(WidgetConveniences, BadArgumentsRaiseAndChangeNothing) {
    XoGanttWidget g;
    XoGanttWidget other;
    // The row belongs to g and foreign belongs to other, so the calls below can check that a row
    // from another widget is refused.
    TxoDataEntity_Tree* row = g.addRow("Row");
    TxoDataEntity_Tree* foreign = other.addRow("Elsewhere");
    // The calls below fail on, in turn: an invalid start, a stop before the start, another
    // widget's row, a null row, and a trailing -1 argument.
    EXPECT_THROW(g.addItem(row, QDateTime(), At(2027, 1, 5)), Exception);
    EXPECT_THROW(g.addItem(row, At(2027, 1, 5), At(2027, 1, 4)), Exception);
    EXPECT_THROW(g.addItem(foreign, At(2027, 1, 4), At(2027, 1, 5)), Exception);
    EXPECT_THROW(g.addItem(nullptr, At(2027, 1, 4), At(2027, 1, 5)), Exception);
    EXPECT_THROW(g.addItem(row, At(2027, 1, 4), At(2027, 1, 5), QColor(), QString(), -1), Exception);
    EXPECT_THROW(g.addRow("Child", foreign), Exception);
    XoScheduleWidget s;
    // With one column added, index 0 is the only valid column. Both 1 and -1 are out of range, and
    // the third call has its times reversed.
    s.addColumn("Room");
    EXPECT_THROW(s.addTime(1, At(2027, 1, 4, 9), At(2027, 1, 4, 10)), Exception);
    EXPECT_THROW(s.addTime(-1, At(2027, 1, 4, 9), At(2027, 1, 4, 10)), Exception);
    EXPECT_THROW(s.addTime(0, At(2027, 1, 4, 10), At(2027, 1, 4, 9)), Exception);
    // A valid call after the failures shows that the widget still works after throwing.
    EXPECT_NE(s.addTime(0, At(2027, 1, 4, 9), At(2027, 1, 4, 10), Qt::red, "Check-up"), nullptr);
    XoGridWidget grid;
    // A negative width throws, and the count check below shows that no column was added anyway.
    EXPECT_THROW(grid.addColumn("X", -5), Exception);
    EXPECT_EQ(grid.grid()->Columns()->Count(), 0);
    XoTreeWidget t;
    XoTreeWidget t2;
    // A node that belongs to a different tree is refused as parent.
    EXPECT_THROW(t.addNode("x", t2.addNode("y")), Exception);
}

TEST(WidgetValues, ConversionsKeepTheWallClockTime) {
    // 30 December 1899 at midnight is day 0.0; TDateTime counts days from then and holds the time
    // as a fraction. The year 1 and 9999 cases test both ends of the range, and the last keeps
    // milliseconds to show they survive both ways.
    const std::vector<std::pair<QDateTime, TDateTime>> cases{
        {At(1899, 12, 30), 0.0},
        {At(2027, 1, 4, 6), EncodeDate(2027, 1, 4) + 0.25},
        {QDateTime(QDate(1, 1, 1), QTime(0, 0)), EncodeDate(1, 1, 1)},
        {QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999)),
         EncodeDateTime(9999, 12, 31, 23, 59, 59, 999)},
    };
    for (const auto& [q, t] : cases) {
        EXPECT_DOUBLE_EQ(XoQt::fromDateTime(q), t) << q.toString().toStdString();
        EXPECT_EQ(XoQt::toDateTime(t), q);
    }
    // NaN, infinity and day counts of ±1e9 all fall outside the years 1 to 9999, and each must
    // give an invalid QDateTime instead of a wrapped date.
    for (double bad : {std::nan(""), double(INFINITY), -1e9, 1e9})
        EXPECT_FALSE(XoQt::toDateTime(bad).isValid()) << bad;
    // TColor keeps red in the low byte: 0x00332211 is red 0x11, green 0x22 and blue 0x33.
    EXPECT_EQ(XoQt::toColor(0x00332211), QColor(0x11, 0x22, 0x33));
    EXPECT_EQ(XoQt::fromColor(QColor(0x11, 0x22, 0x33)), TColor(0x00332211));
    EXPECT_TRUE(XoQt::toColor(clBtnFace).isValid()); // a system colour through the palette
    // An invalid QColor throws instead of mapping to some colour.
    EXPECT_THROW(XoQt::fromColor(QColor()), Exception);
    EXPECT_EQ(XoQt::toString("Grüße"), QString::fromUtf8("Grüße"));
}

// ---- Layouts ----------------------------------------------------------------------------------
TEST(WidgetLayout, AHorizontalScaleKeepsItsHeightAndTakesTheWidth) {
    // The same checks run under both layout kinds, since each one hands out size hints and
    // policies in its own way.
    for (bool grid : {false, true}) {
        SCOPED_TRACE(grid ? "QGridLayout" : "QVBoxLayout");
        QWidget form;
        // The widgets are made without a parent. addWidget reparents them to form, which then
        // frees them at the end of each pass.
        auto* scale = new XoDateScalerWidget;
        scale->setHorizontal(true);
        auto* gantt = new XoGanttWidget;
        auto* tree = new XoTreeWidget;
        if (grid) {
            auto* l = new QGridLayout(&form);
            l->addWidget(scale, 0, 0, 1, 2);
            l->addWidget(gantt, 1, 0);
            l->addWidget(tree, 1, 1);
        } else {
            auto* l = new QVBoxLayout(&form);
            l->addWidget(scale);
            l->addWidget(gantt);
            l->addWidget(tree);
        }
        form.resize(900, 700);
        form.show();
        Pump();
        // A horizontal scale keeps its hinted height of 45 and does not stretch, while the
        // 900-pixel form gives it nearly all of its width.
        EXPECT_EQ(scale->height(), scale->sizeHint().height());
        EXPECT_EQ(scale->height(), 45);
        EXPECT_GT(scale->width(), 800);
        EXPECT_GT(gantt->height(), 200);
        // Turned upright, the scale is as wide as it was high, and as high as it may be.
        scale->setHorizontal(false);
        Pump();
        EXPECT_EQ(scale->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
        EXPECT_EQ(scale->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
        EXPECT_EQ(scale->sizeHint().width(), 45);
    }
}

TEST(WidgetLayout, EveryWidgetHasAHintAndGrowsInALayout) {
    for (const TWidgetClass& c : WidgetClasses()) {
        SCOPED_TRACE(c.QtClass);
        std::unique_ptr<XoComponentWidget> w(c.Make(nullptr));
        EXPECT_TRUE(w->sizeHint().isValid());
        EXPECT_GT(w->sizeHint().width(), 0);
        EXPECT_GT(w->sizeHint().height(), 0);
        // The minimum hint may not exceed the preferred hint in either direction, or a layout
        // could give the widget less than its minimum.
        EXPECT_LE(w->minimumSizeHint().width(), w->sizeHint().width());
        EXPECT_LE(w->minimumSizeHint().height(), w->sizeHint().height());
        // Only the scale has a fixed side; every other class expands both ways.
        if (std::string(c.QtClass) != "XoDateScalerWidget") {
            EXPECT_EQ(w->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
            EXPECT_EQ(w->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
        } else { // upright, as the component starts
            EXPECT_EQ(w->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
            EXPECT_EQ(w->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
        }
    }
}

// ---- Drawing and input ------------------------------------------------------------------------
class GanttWidgetOnScreen : public ::testing::Test {
protected:
    // The tree width and time window are set after the gantt goes into the layout and before show.
    // The single pump then lets layout and drawing settle, so Middle reads final rectangles.
    void SetUp() override {
        form = std::make_unique<QWidget>();
        auto* l = new QVBoxLayout(form.get());
        gantt = new XoGanttWidget;
        l->addWidget(gantt);
        form->resize(800, 300);
        gantt->setTreeWidth(160);
        gantt->setStart(At(2027, 1, 4));
        gantt->setStop(At(2027, 1, 18));
        form->show();
        Pump();
    }
    void TearDown() override {
        // Releases any button a test left pressed before the form goes, so the press does not
        // carry into the next test.
        xo::test::ReleaseButtons();
        form.reset();
        Pump();
    }
    // The middle of the item's bar in the chart area.
    TPoint Middle(TxoDataEntity_Stint* item) {
        const TRect r = gantt->gantt()->RectFromDataEntity(item);
        return TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    }
    std::unique_ptr<QWidget> form;
    XoGanttWidget* gantt = nullptr;
};

TEST_F(GanttWidgetOnScreen, AnItemAddedWithAQColorIsDrawnInIt) {
    TxoDataEntity_Tree* row = gantt->addRow("Design");
    TxoDataEntity_Stint* item =
        gantt->addItem(row, At(2027, 1, 5), At(2027, 1, 9), QColor(200, 30, 40), "Design");
    // The background is set after the item is added, and the pump lets the repaint show both.
    gantt->setGantBackColor(QColor(250, 240, 200));
    Pump();
    const TPoint m = Middle(item);
    // QColor(200, 30, 40) as a TColor is 0x281EC8, made from 40 = 0x28, 30 = 0x1E and 200 = 0xC8.
    EXPECT_EQ(xo::test::ScreenPixel(gantt->gantt()->GA(), m.X, m.Y), TColor(0x281EC8));
    // Far below the rows: the background colour set through Qt.
    TxoOffscreenPaint* ga = gantt->gantt()->GA();
    // The bottom-right corner, five pixels in, lies below the only row. QColor(250, 240, 200)
    // reads there as 0xC8F0FA.
    EXPECT_EQ(xo::test::ScreenPixel(ga, ga->Width() - 5, ga->Height() - 5), TColor(0xC8F0FA));
    EXPECT_EQ(gantt->gantt()->TreeWidth(), 160);
}

TEST_F(GanttWidgetOnScreen, ClicksAndChangesOfItemsAreSignals) {
    TxoDataEntity_Tree* row = gantt->addRow("Design");
    TxoDataEntity_Stint* item = gantt->addItem(row, At(2027, 1, 5), At(2027, 1, 9), Qt::blue);
    Pump();
    // The spies are made before the click. More than one emission is allowed, so only the last
    // one's argument is checked.
    QSignalSpy clicked(gantt, &XoGanttWidget::itemClicked);
    QSignalSpy selection(gantt, &XoGanttWidget::selectionChanged);
    const TPoint m = Middle(item);
    xo::test::Click(gantt->gantt()->GA(), m.X, m.Y);
    ASSERT_GE(clicked.count(), 1);
    EXPECT_EQ(clicked.last().at(0).value<TxoDataEntity_Stint*>(), item);
    EXPECT_GE(selection.count(), 1);
    // A drag along the time axis changes the item: itemChanged.
    QSignalSpy changed(gantt, &XoGanttWidget::itemChanged);
    // day is the width of one day in pixels, taken from the scaler's own date-to-pixel mapping, so
    // the drag does not depend on the zoom.
    const int day = gantt->gantt()->DateScaler()->DateToPixel(EncodeDate(2027, 1, 7)) -
                    gantt->gantt()->DateScaler()->DateToPixel(EncodeDate(2027, 1, 6));
    // Four moves in half-day steps reach two days to the right, and the release lands at the same
    // place. The item should move later, so its start passes 5 January.
    xo::test::MouseDown(gantt->gantt()->GA(), mbLeft, m.X, m.Y);
    for (int k = 1; k <= 4; ++k)
        xo::test::MouseMove(gantt->gantt()->GA(), m.X + k * day / 2, m.Y);
    xo::test::MouseUp(gantt->gantt()->GA(), mbLeft, m.X + 2 * day, m.Y);
    Pump();
    ASSERT_GE(changed.count(), 1);
    EXPECT_EQ(changed.last().at(0).value<TxoDataEntity_Stint*>(), item);
    EXPECT_GT(item->Start(), EncodeDate(2027, 1, 5));
}

TEST(WidgetSignals, TheScaleReportsANewTimeWindow) {
    XoDateScalerWidget scale;
    // Shown at a real width so the scale has pixels to map the new window onto.
    scale.resize(600, 45);
    scale.show();
    Pump();
    QSignalSpy spy(&scale, &XoDateScalerWidget::scaleChanged);
    scale.setStart(At(2027, 3, 1));
    scale.setStop(At(2027, 3, 8));
    // Waits 20 ms, so a signal that arrives through a later event is still counted.
    Pump(20);
    ASSERT_GE(spy.count(), 1);
    // The signal's two arguments are the new start and stop as QDateTime values.
    EXPECT_EQ(spy.last().at(0).toDateTime(), At(2027, 3, 1));
    EXPECT_EQ(spy.last().at(1).toDateTime(), At(2027, 3, 8));
}

// ---- Forms through QUiLoader ------------------------------------------------------------------
#ifndef XO_NO_DESIGNER
namespace {
// Clearing the plug-in paths first means QUiLoader finds only the plug-ins built into
// XO_DESIGNER_DIR. EXPECT is used instead of ASSERT because the gtest ASSERT macros need a
// function that returns void, so a null form goes back to the caller to assert on.
std::unique_ptr<QWidget> LoadForm(const char* aFile) {
    QUiLoader loader;
    loader.clearPluginPaths();
    loader.addPluginPath(QString::fromLatin1(XO_DESIGNER_DIR));
    QFile f(QString::fromLatin1(XO_FORMS_DIR) + "/" + aFile);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << aFile;
    // loader.load returns null on failure; errorString then holds the reason, which the check
    // below prints.
    std::unique_ptr<QWidget> form(loader.load(&f));
    EXPECT_NE(form, nullptr) << loader.errorString().toStdString();
    return form;
}
} // namespace

// Declared ahead because the test that calls it comes first. As a void function it can use ASSERT.
void CheckFirstPlugInForm(const char* aFile);

TEST(WidgetForms, AFormOfTheWidgetClassesLoadsThroughQUiLoader) {
    auto form = LoadForm("all_widgets.ui");
    ASSERT_NE(form, nullptr);
    form->show();
    Pump();
    // The widgets are found by the object names stored in the form. qobject_cast gives null if a
    // name is missing or the class is wrong, and the single ASSERT below catches either case.
    auto* gantt = qobject_cast<XoGanttWidget*>(form->findChild<QWidget*>("gantt"));
    auto* grid = qobject_cast<XoGridWidget*>(form->findChild<QWidget*>("grid"));
    auto* schedule = qobject_cast<XoScheduleWidget*>(form->findChild<QWidget*>("schedule"));
    auto* tree = qobject_cast<XoTreeWidget*>(form->findChild<QWidget*>("tree"));
    auto* scale = qobject_cast<XoDateScalerWidget*>(form->findChild<QWidget*>("scale"));
    ASSERT_TRUE(gantt && grid && schedule && tree && scale);
    EXPECT_EQ(gantt->gantt()->TreeWidth(), 160);
    EXPECT_EQ(gantt->gantt()->Start(), EncodeDate(2027, 1, 4));
    // + 0.5 is noon on 1 February.
    EXPECT_EQ(gantt->gantt()->Stop(), EncodeDate(2027, 2, 1) + 0.5);
    EXPECT_EQ(gantt->gantt()->GantBackColor(), TColor(0xC8F0FA));
    EXPECT_EQ(gantt->gantt()->LinkShow(), lsAlways);
    ASSERT_EQ(grid->grid()->Columns()->Count(), 2);
    EXPECT_EQ(grid->grid()->Columns()->Column(0)->HeaderText(), "Task");
    EXPECT_EQ(grid->grid()->Columns()->Column(0)->Width(), 120);
    EXPECT_EQ(grid->grid()->Columns()->Column(1)->Kind(), tckDate);
    // The grid form also carries one cell layout, a collection other than columns that must
    // survive loading.
    EXPECT_EQ(grid->grid()->CellLayouts()->Count(), 1);
    EXPECT_TRUE(schedule->schedule()->FlipView());
    EXPECT_EQ(schedule->schedule()->ScalerWidth(), 60);
    EXPECT_FALSE(tree->tree()->ShowLines());
    EXPECT_TRUE(tree->tree()->MultiSelect());
    EXPECT_TRUE(scale->scaler()->WeekNumbers());
    EXPECT_EQ(scale->scaler()->IndicatorStyle(), isSober);
    // The layout gives the scale its own height only.
    EXPECT_EQ(scale->height(), 45);
    // The components are reachable and take rows.
    TxoDataEntity_Tree* row = gantt->addRow("Loaded");
    EXPECT_NE(gantt->addItem(row, At(2027, 1, 5), At(2027, 1, 6)), nullptr);
    // The form is freed and events pumped inside the test, so deferred deletes run before the next
    // test.
    form.reset();
    Pump();
}

TEST(WidgetForms, AFormOfTheFirstDesignerPlugInStillLoadsWithItsValues) {
    // As that plug-in saved it, and as Designer saves it again now (the new classes, the old
    // property names kept as dynamic properties).
    for (const char* file : {"first_plugin.ui", "first_plugin_resaved.ui"}) {
        SCOPED_TRACE(file);
        CheckFirstPlugInForm(file);
    }
}

void CheckFirstPlugInForm(const char* aFile) {
    auto form = LoadForm(aFile);
    ASSERT_NE(form, nullptr);
    // These object names are the ones stored in the older form files.
    auto* gantt = qobject_cast<XoGanttWidget*>(form->findChild<QWidget*>("gant1"));
    auto* schedule = qobject_cast<XoScheduleWidget*>(form->findChild<QWidget*>("schema1"));
    auto* scale = qobject_cast<XoDateScalerWidget*>(form->findChild<QWidget*>("scaler1"));
    auto* tree = qobject_cast<XoTreeWidget*>(form->findChild<QWidget*>("tree1"));
    auto* grid = qobject_cast<XoGridWidget*>(form->findChild<QWidget*>("grid1"));
    ASSERT_TRUE(gantt && schedule && scale && tree && grid);
    EXPECT_EQ(gantt->treeWidth(), 150);
    EXPECT_EQ(gantt->start(), At(2027, 1, 4));
    EXPECT_EQ(gantt->stop(), At(2027, 2, 1, 12));
    EXPECT_EQ(gantt->gantBackColor(), QColor(1, 2, 3));
    EXPECT_TRUE(gantt->todayLineOnOff());
    EXPECT_EQ(gantt->linkShow(), XoGanttWidget::lsAlways);
    // The date format keeps the letter case the file stored, unlike the lower-case text used in
    // the property case.
    EXPECT_EQ(gantt->dateFormat(), "YYYY-MM-DD");
    EXPECT_TRUE(schedule->flipView());
    EXPECT_EQ(schedule->schemaColor(), QColor(200, 210, 220));
    EXPECT_DOUBLE_EQ(schedule->startSnap(), 0.25);
    // One bit per hour, here bits 0, 1 and 23.
    EXPECT_EQ(schedule->hiddenHours(), (1 << 0) | (1 << 1) | (1 << 23));
    EXPECT_TRUE(scale->weekNumbers());
    EXPECT_DOUBLE_EQ(scale->zoomFactor(), 0.5);
    EXPECT_EQ(scale->indicatorStyle(), XoDateScalerWidget::isColorfull);
    // Bits 0 and 6 of the seven day bits.
    EXPECT_EQ(scale->hiddenDays(), (1 << 0) | (1 << 6));
    EXPECT_EQ(tree->maxLevels(), 4);
    EXPECT_TRUE(tree->drawGridLines());
    EXPECT_FALSE(tree->scrollBarHorz());
    EXPECT_FALSE(grid->hasInfoCol());
    EXPECT_TRUE(grid->rowSelect());
    ASSERT_EQ(grid->grid()->Columns()->Count(), 2);
    // The header contains a semicolon, the same character that separates values in the columns
    // text, and it must survive loading intact.
    EXPECT_EQ(grid->grid()->Columns()->Column(1)->HeaderText(), "Done;ok");
    EXPECT_EQ(grid->grid()->Columns()->Column(1)->Kind(), tckBool);
    form.reset();
    Pump();
}
#endif

// ---- Randomised -------------------------------------------------------------------------------
TEST(WidgetRandom, PropertiesLayoutsPaintsInputAndDeletionInterleaved) {
    // The seed is printed so that a failing run can be repeated by setting XO_SEED to it.
    const unsigned seed = xo::test::TestSeed();
    std::printf("WidgetRandom seed %u (XO_SEED=%u repeats it)\n", seed, seed);
    std::mt19937 rng(seed);
    // Gives 0 to n-1; n must be positive.
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    QWidget form;
    auto* layout = new QGridLayout(&form);
    form.resize(700, 500);
    form.show();
    // Activating the window lets the focus and key actions in case 10 reach the widgets.
    form.activateWindow();
    QApplication::setActiveWindow(&form);
    // Kept as QPointers, so widgets deleted by any action become null and are dropped at the top
    // of the next step.
    std::vector<QPointer<XoComponentWidget>> widgets;
    // The layout reparents each new widget into a random cell of a three-by-three grid, and
    // several widgets may share a cell.
    auto add = [&] {
        XoComponentWidget* w = WidgetClasses()[std::size_t(pick(5))].Make(nullptr);
        layout->addWidget(w, pick(3), pick(3));
        widgets.push_back(w);
    };
    for (int i = 0; i < 4; ++i)
        add();
    for (int step = 0; step < 300; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        // A step always needs a widget, so one is added if deletions left none.
        std::erase_if(widgets, [](const auto& p) { return p.isNull(); });
        if (widgets.empty()) add();
        XoComponentWidget* w = widgets[std::size_t(pick(int(widgets.size())))];
        // Eleven actions, 0 to 10. Cases 0 and 1 both set a property, so property writes are
        // picked twice as often as the others.
        switch (pick(11)) {
        case 0:
        case 1: { // a property: a random value of its type; it reads back as set or as before
            const auto props = OwnProperties(w);
            const QMetaProperty p = props[std::size_t(pick(int(props.size())))];
            const QVariant before = p.read(w);
            QVariant v;
            // The new value's type follows the type of the value read, and the default branch
            // covers enumerations.
            switch (before.metaType().id()) {
            case QMetaType::Bool:
                v = bool(pick(2));
                break;
            case QMetaType::Int:
                // A third of the ints are 0 to -999 and the rest are 0 to 399.
                v = pick(3) == 0 ? -pick(1000) : pick(400);
                break;
            case QMetaType::Double:
                // A quarter of the doubles are NaN, and the rest run from 0.0 to 9.9 in tenths.
                v = pick(4) == 0 ? std::nan("") : double(pick(100)) / 10.0;
                break;
            case QMetaType::QColor:
                v = pick(5) == 0 ? QColor() : QColor(pick(256), pick(256), pick(256));
                break;
            case QMetaType::QDateTime:
                v = pick(5) == 0 ? QDateTime() : At(2026 + pick(3), 1 + pick(12), 1 + pick(28), pick(24));
                break;
            case QMetaType::QString:
                v = std::string(p.name()) == "columns"
                        ? QString("(HeaderText=C%1;Width=%2)").arg(pick(9)).arg(pick(200))
                        : QString("t%1").arg(pick(99));
                break;
            default:
                // Picks 0 to keyCount inclusive, which is one more value than there are keys.
                v = pick(p.enumerator().keyCount() + 1);
                break; // an enumeration, sometimes out of range
            }
            // The write's result is ignored. Whether the value was refused, taken or adjusted is
            // judged only from the value read afterwards.
            p.write(w, v);
            QVariant after = p.read(w);
            // Enumerations on both sides are made ints, so they compare with the int that was
            // written.
            if (after.metaType().flags().testFlag(QMetaType::IsEnumeration)) after = after.toInt();
            QVariant b = before.metaType().flags().testFlag(QMetaType::IsEnumeration)
                             ? QVariant(before.toInt())
                             : before;
            // Checked only when the value read matches neither the old one nor the one asked for,
            // but has the asked-for type. That is a value the component adjusted, and it must at
            // least be valid.
            if (after != b && v.metaType() == after.metaType() && after != v) {
                // A value the component adjusts (a start after the stop, a width over the
                // window): it must at least be a valid value of the type.
                EXPECT_TRUE(after.isValid()) << p.name();
            }
            break;
        }
        case 2:
            // The form ranges from 200 to 899 pixels wide and 150 to 649 high, so it often shrinks
            // below the widgets' hints.
            form.resize(200 + pick(700), 150 + pick(500));
            break;
        case 3: { // paint what is shown
            // grab renders the whole form off screen, so every widget's paint code runs at its
            // current size.
            const QImage img = form.grab().toImage();
            EXPECT_FALSE(img.isNull());
            break;
        }
        case 4:
            // Only the classes with an add method get content; grid and scale widgets are left
            // alone.
            if (auto* g = qobject_cast<XoGanttWidget*>(w)) {
                TxoDataEntity_Tree* row = g->addRow(QString("R%1").arg(step));
                const QDateTime s = At(2027, 1, 1 + pick(20));
                g->addItem(row, s, s.addDays(1 + pick(5)), QColor(pick(256), 0, 0));
            } else if (auto* s = qobject_cast<XoScheduleWidget*>(w)) {
                s->addColumn(QString("C%1").arg(step));
            } else if (auto* t = qobject_cast<XoTreeWidget*>(w)) {
                t->addNode(QString("N%1").arg(step));
            }
            break;
        case 5: { // a click somewhere in the component
            // The click lands at least one pixel inside each edge, at x from 1 to width - 2.
            if (w->isVisible() && w->width() > 4 && w->height() > 4)
                xo::test::Click(w->component(), pick(w->width() - 2) + 1, pick(w->height() - 2) + 1);
            break;
        }
        case 6:
            // About a quarter of the time the widget is deleted now and a quarter of the time
            // later; the pump at the end of the step runs the later delete.
            if (pick(4) == 0)
                delete w;
            else if (pick(3) == 0)
                w->deleteLater();
            break;
        case 7:
            add();
            break;
        case 8: { // the time window and its limits in a random order: the window asked for
            // The schedule names its window scalerStart and scalerStop, while the gantt and scale
            // use start and stop; the other classes skip this case.
            const bool schedule = qobject_cast<XoScheduleWidget*>(w) != nullptr;
            if (!schedule && !qobject_cast<XoGanttWidget*>(w) && !qobject_cast<XoDateScalerWidget*>(w)) break;
            const char* startName = schedule ? "scalerStart" : "start";
            const char* stopName = schedule ? "scalerStop" : "stop";
            // The day is 1 to 28 so every month is valid. The stop is 1 to 2160 hours later: for
            // example, a start of 1 March 2020 at 08:00 and pick 47 give a stop of 3 March at
            // 08:00. The limits sit up to 29 days outside the window.
            const QDateTime start = At(2015 + pick(20), 1 + pick(12), 1 + pick(28), pick(24));
            const QDateTime stop = start.addSecs(3600 * (1 + pick(24 * 90)));
            const QDateTime minStart = start.addDays(-pick(30)), maxStop = stop.addDays(pick(30));
            std::vector<std::pair<const char*, QDateTime>> sets{
                {startName, start}, {stopName, stop}, {"minStart", minStart}, {"maxStop", maxStop}};
            // Shuffled with the same generator, so a seed repeats the order too. All four values
            // must read back as set whatever the order, so a limit set early may not clip a window
            // set later, nor the other way round.
            std::shuffle(sets.begin(), sets.end(), rng);
            for (const auto& [name, value] : sets)
                w->setProperty(name, value);
            EXPECT_EQ(w->property(startName).toDateTime(), start);
            EXPECT_EQ(w->property(stopName).toDateTime(), stop);
            EXPECT_EQ(w->property("minStart").toDateTime(), minStart);
            EXPECT_EQ(w->property("maxStop").toDateTime(), maxStop);
            break;
        }
        case 9: { // disabled or enabled again, itself or with the whole form
            // One time in five the whole form is toggled instead of the widget.
            if (pick(5) == 0)
                form.setEnabled(!form.isEnabled());
            else
                w->setEnabled(!w->isEnabled());
            // The pump lets the enabled change reach the component before it is checked.
            Pump();
            // A disabled widget's component is disabled, and a click on it changes nothing.
            std::vector<std::unique_ptr<QSignalSpy>> heard;
            const QMetaObject* mo = w->metaObject();
            // Spies on every signal the concrete class declares beyond XoComponentWidget's
            // methods. A disabled widget must emit none of them on a click.
            for (int i = XoComponentWidget::staticMetaObject.methodCount(); i < mo->methodCount(); ++i)
                if (mo->method(i).methodType() == QMetaMethod::Signal)
                    heard.push_back(std::make_unique<QSignalSpy>(w, mo->method(i)));
            // isEnabled includes disabled ancestors, so the component must follow a disabled form
            // as well as its own widget.
            EXPECT_EQ(w->component()->Enabled(), w->isEnabled());
            if (!w->isEnabled() && w->isVisible() && w->width() > 4 && w->height() > 4) {
                xo::test::Click(w->component(), pick(w->width() - 2) + 1, pick(w->height() - 2) + 1);
                for (const auto& h : heard)
                    EXPECT_EQ(h->count(), 0) << h->signal().constData();
            }
            break;
        }
        case 10: { // the focus: given to a widget, moved on by Tab or Backtab, a key to it
            // One time in four the focus is set on the widget. Focus may land on a child such as
            // the component window, so the check accepts any focus widget inside it.
            if (pick(4) == 0) {
                w->setFocus();
                Pump();
                if (w->isEnabled() && w->isVisible())
                    EXPECT_TRUE(w->hasFocus() && w->isAncestorOf(QApplication::focusWidget()));
            } else if (QWidget* f = QApplication::focusWidget()) {
                const Qt::Key keys[] = {Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Down, Qt::Key_Right,
                                        Qt::Key_End};
                QTest::keyClick(f, keys[pick(5)]);
            }
            break;
        }
        }
        // Runs deferred deletes, layout and repaints between steps, so each action meets a settled
        // form.
        Pump();
    }
    // Re-enables the form and releases the buttons, so the last random state does not leak into
    // later tests.
    form.setEnabled(true);
    xo::test::ReleaseButtons();
}

// ---- Freed from inside its own signal ---------------------------------------------------------
TEST_F(GanttWidgetOnScreen, AWidgetDeletedByASlotOfItsOwnSignalGoesSafely) {
    TxoDataEntity_Tree* row = gantt->addRow("Design");
    TxoDataEntity_Stint* item = gantt->addItem(row, At(2027, 1, 5), At(2027, 1, 9), Qt::blue);
    Pump();
    const TPoint m = Middle(item);
    TxoOffscreenPaint* area = gantt->gantt()->GA();
    // The QPointer both reaches the widget inside the slot and shows afterwards that it was
    // destroyed.
    QPointer<XoGanttWidget> watch = gantt;
    int heard = 0;
    QObject::connect(gantt, &XoGanttWidget::itemClicked, [&](TxoDataEntity_Stint*) {
        ++heard;
        // The delete happens while the chart is still handling the mouse event that led to the
        // signal.
        delete watch.data(); // the chart is inside its mouse handling here
    });
    // Through the window, as a real pointer: the press and release go to whatever is there.
    QWindow* window = form->windowHandle();
    ASSERT_NE(window, nullptr);
    // Maps the item's middle from the chart area to the form. The form is the top-level widget, so
    // these are also the window's coordinates.
    const QPoint at = area->Widget()->mapTo(form.get(), QPoint(m.X, m.Y));
    QTest::mousePress(window, Qt::LeftButton, {}, at);
    QTest::mouseRelease(window, Qt::LeftButton, {}, at);
    Pump(10);
    // The slot must run exactly once; a second run would delete through a null QPointer.
    EXPECT_EQ(heard, 1);
    EXPECT_TRUE(watch.isNull());
    // Clears the fixture's pointer so that nothing after this test reaches the deleted widget.
    gantt = nullptr;
}

TEST(WidgetProperties, FontsAreQFonts) {
    XoGanttWidget g;
    // The widget's font is the chart's Font; its colour stays as it was.
    g.gantt()->Font()->SetColor(0x0000FF);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSize(14);
    f.setBold(true);
    f.setItalic(true);
    g.setFont(f);
    EXPECT_EQ(g.gantt()->Font()->Name(), "DejaVu Sans");
    EXPECT_EQ(g.gantt()->Font()->Size(), 14);
    EXPECT_TRUE(g.gantt()->Font()->Style().Contains(fsBold));
    EXPECT_TRUE(g.gantt()->Font()->Style().Contains(fsItalic));
    EXPECT_FALSE(g.gantt()->Font()->Style().Contains(fsUnderline));
    EXPECT_EQ(g.gantt()->Font()->Color(), TColor(0x0000FF));
    // The tree's and the scale's fonts are properties of their own, read back as set.
    QFont t(QStringLiteral("DejaVu Serif"));
    t.setPointSize(11);
    t.setUnderline(true);
    // fontTree is its own QFont property, separate from QWidget::font, and reads back with only
    // the attributes that were set.
    ASSERT_TRUE(g.setProperty("fontTree", t));
    EXPECT_EQ(g.gantt()->FontTree()->Name(), "DejaVu Serif");
    EXPECT_EQ(g.gantt()->FontTree()->Size(), 11);
    EXPECT_TRUE(g.gantt()->FontTree()->Style().Contains(fsUnderline));
    const QFont back = g.property("fontTree").value<QFont>();
    EXPECT_EQ(back.family(), "DejaVu Serif");
    EXPECT_EQ(back.pointSize(), 11);
    EXPECT_TRUE(back.underline());
    EXPECT_FALSE(back.bold());
    // The scale font has its own setter, which is checked here through the size alone.
    g.setFontScaler(f);
    EXPECT_EQ(g.gantt()->FontScaler()->Size(), 14);
    // A font set on the parent reaches the components of its children.
    QWidget parent;
    auto* grid = new XoGridWidget(&parent);
    QFont p(QStringLiteral("DejaVu Sans"));
    p.setPointSize(17);
    // The parent's font is set after the child is made and checked without a pump, so the change
    // must reach the child's component during setFont itself.
    parent.setFont(p);
    EXPECT_EQ(grid->grid()->Font()->Size(), 17);
}
