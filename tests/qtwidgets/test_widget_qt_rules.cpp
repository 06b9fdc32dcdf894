// The rules every Qt widget keeps, per widget class, beside Qt's own views doing the same:
// the focus chain (Tab and Backtab in and out, setFocus() then keys, a click), the enabled
// state (a widget disabled by the application, itself or through a parent, takes no input
// that changes data or selection, and draws disabled), and Qt's context-menu path (the
// application's contextMenuPolicy, the component's own popup menu by default).
#include "qtwidgets/XoDateScalerWidget.h"
#include "qtwidgets/XoGanttWidget.h"
#include "qtwidgets/XoGridWidget.h"
#include "qtwidgets/XoScheduleWidget.h"
#include "qtwidgets/XoTreeWidget.h"

#include "grid/xoGrid.h"
#include "platform/plMenus.h"
#include "platform/plTestInput.h"
#include "schedule/xoSchema.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Builds the time d days after a fixed first day, at hour h on the hour; for example Day(2, 8) is
// 8:00 on the third day. Every test builds its ranges from this one origin.
QDateTime Day(int d, int h = 0) {
    return QDateTime(QDate(2027, 1, 1).addDays(d), QTime(h, 0));
}

// Forwards to xo::test::Pump() with no argument. The tests call it after showing a window, moving
// the focus or changing the enabled state, so the check that follows sees the outcome.
void Pump() {
    xo::test::Pump();
}

// A widget class with content, and the inner control its keyboard handling expects the focus on.
struct TRuleClass {
    // Label handed to SCOPED_TRACE, so a failure names the widget class.
    const char* Name;
    // Builds the widget with its content under the given parent. FocusPolicyAsQtsViews passes
    // nullptr and owns the result through a unique_ptr.
    std::function<XoComponentWidget*(QWidget*)> Make;
    // The inner control that is expected to take the keys. Its Widget() must be the focus proxy,
    // and it is the control that gets clicked, keyed and given a popup menu.
    std::function<TWinControl*(XoComponentWidget*)> FocusControl;
};

// A 14-day chart with a 120-wide tree and eight rows. Each row has one item two days long,
// starting on the row's own day at 8:00.
XoComponentWidget* MakeGantt(QWidget* p) {
    auto* g = new XoGanttWidget(p);
    g->setStart(Day(0));
    g->setStop(Day(14));
    g->setTreeWidth(120);
    for (int r = 0; r < 8; ++r) {
        TxoDataEntity_Tree* row = g->addRow(QString("Row %1").arg(r));
        // Row r's item runs from day r at 8:00 to day r+2 at 8:00; for row 3 that is day 3 to day
        // 5.
        g->addItem(row, Day(r, 8), Day(r + 2, 8), QColor(40 * r, 90, 160), "Task");
    }
    return g;
}

// The scaler covers 7:00 to 19:00 on day 0. There are four columns, each with one four-hour time.
XoComponentWidget* MakeSchedule(QWidget* p) {
    auto* s = new XoScheduleWidget(p);
    s->setScalerStart(Day(0, 7));
    s->setScalerStop(Day(0, 19));
    for (int c = 0; c < 4; ++c)
        s->addColumn(QString("Room %1").arg(c));
    for (int c = 0; c < 4; ++c)
        s->addTime(c, Day(0, 8 + c), Day(0, 12 + c), QColor(200, 120, 40), "Visit");
    return s;
}

// Four columns 80 wide and 60 rows added with nullptr data.
XoComponentWidget* MakeGrid(QWidget* p) {
    auto* g = new XoGridWidget(p);
    for (int c = 0; c < 4; ++c)
        g->addColumn(QString("C%1").arg(c), 80);
    for (int r = 0; r < 60; ++r)
        g->grid()->AddRow(nullptr);
    // Every cell's content is set to the same string through this callback, so each cell has text
    // to draw.
    g->grid()->fInitContent = [](TBabGridView_Custom*, TBabSimpleCellStringData* d) {
        d->SetString("Cell text");
    };
    return g;
}

// Twelve top-level nodes, each with one child, make 24 nodes in all.
XoComponentWidget* MakeTree(QWidget* p) {
    auto* t = new XoTreeWidget(p);
    for (int i = 0; i < 12; ++i) {
        TxoDataEntity_Tree* n = t->addNode(QString("Node %1").arg(i));
        // Passing n as the second argument puts the child under node n.
        t->addNode(QString("Child %1").arg(i), n);
    }
    return t;
}

// A scaler over a 20-day range, starting on day 0.
XoComponentWidget* MakeScale(QWidget* p) {
    auto* s = new XoDateScalerWidget(p);
    s->setStart(Day(0));
    s->setStop(Day(20));
    return s;
}

const std::vector<TRuleClass>& Classes() {
    // Built once, on the first call. The chart's focus control is its GA() area and the schedule's
    // is its SchemaArea(); grid, tree and scaler take the keys on their component itself.
    static const std::vector<TRuleClass> v{
        {"XoGanttWidget", MakeGantt,
         [](XoComponentWidget* w) -> TWinControl* { return static_cast<XoGanttWidget*>(w)->gantt()->GA(); }},
        {"XoScheduleWidget", MakeSchedule,
         [](XoComponentWidget* w) -> TWinControl* {
             return static_cast<XoScheduleWidget*>(w)->schedule()->SchemaArea();
         }},
        {"XoGridWidget", MakeGrid, [](XoComponentWidget* w) { return w->component(); }},
        {"XoTreeWidget", MakeTree, [](XoComponentWidget* w) { return w->component(); }},
        {"XoDateScalerWidget", MakeScale, [](XoComponentWidget* w) { return w->component(); }},
    };
    return v;
}

// A window of an application: a line edit, the widget under test, a line edit.
struct TAppWindow {
    // Owns the whole window. Destroying it deletes the page, both line edits and the widget as Qt
    // children.
    std::unique_ptr<QWidget> top = std::make_unique<QWidget>();
    // The page is what the parent-disabling case disables.
    QWidget* page = nullptr; // the widget's parent inside the window
    QLineEdit* before = nullptr;
    QLineEdit* after = nullptr;
    QWidget* widget = nullptr;

    // The before edit is created first, then the page and widget, then the after edit, so Qt's
    // default focus chain runs before, widget, after. The Tab and Backtab checks depend on that
    // order.
    explicit TAppWindow(const std::function<QWidget*(QWidget*)>& aMake) {
        auto* l = new QVBoxLayout(top.get());
        before = new QLineEdit;
        l->addWidget(before);
        page = new QWidget;
        auto* pl = new QVBoxLayout(page);
        // Zero margins let the widget fill the page.
        pl->setContentsMargins(0, 0, 0, 0);
        widget = aMake(page);
        pl->addWidget(widget);
        // A stretch of 1 gives the page all the height the two line edits do not need.
        l->addWidget(page, 1);
        after = new QLineEdit;
        l->addWidget(after);
        top->resize(640, 420);
        top->show();
        // The window is activated both ways. Without an active window, setFocus() does not make
        // hasFocus() true and key events do not arrive.
        top->activateWindow();
        QApplication::setActiveWindow(top.get());
        Pump();
    }
    // Buttons are released before the window goes away, so no button stays pressed into the next
    // case. The pump after deletion runs the events left pending.
    ~TAppWindow() {
        xo::test::ReleaseButtons();
        top.reset();
        Pump();
    }
    // The QWindow that the QTest calls target when input should be routed as a real keyboard or
    // mouse routes it: to the focus widget, or to the widget under the point.
    QWindow* window() const { return top->windowHandle(); }
    // A point of a widget in the window's coordinates.
    QPoint at(const QWidget* w, QPoint p) const { return w->mapTo(top.get(), p); }
};

// Counts every signal the widget class declares.
struct TAllSignals {
    // One spy for each signal the class declares, created in the constructor.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    // Counting starts at XoComponentWidget's method count. Qt numbers a subclass's methods after
    // its bases', so only signals declared below XoComponentWidget are spied, and inherited ones
    // such as customContextMenuRequested are left out.
    explicit TAllSignals(QObject* w) {
        const QMetaObject* mo = w->metaObject();
        for (int i = XoComponentWidget::staticMetaObject.methodCount(); i < mo->methodCount(); ++i)
            if (mo->method(i).methodType() == QMetaMethod::Signal)
                spies.push_back(std::make_unique<QSignalSpy>(w, mo->method(i)));
    }
    // The total of all spies' counts. It stays 0 only if no spied signal fired.
    int count() const {
        int n = 0;
        for (const auto& s : spies)
            n += int(s->count());
        return n;
    }
    // Lists the signature of each signal that fired, for the failure message.
    QString names() const {
        QString r;
        for (const auto& s : spies)
            if (s->count()) r += QString::fromLatin1(s->signal()) + QLatin1Char(' ');
        return r;
    }
};

// Pumps first so pending state changes are painted. Converting to RGB32 keeps QImage's equality
// test from failing on the pixel format alone.
QImage Grab(QWidget* w) {
    Pump();
    return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// How far the picture's pixels are from a colour, on average.
double DistanceTo(const QImage& img, QColor c) {
    // Each pixel adds the sum of its absolute channel differences, from 0 to 765. For example,
    // (100,100,100) against (120,120,120) adds 60.
    double sum = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            sum +=
                std::abs(qRed(p) - c.red()) + std::abs(qGreen(p) - c.green()) + std::abs(qBlue(p) - c.blue());
        }
    // max(1, ...) keeps an empty image from dividing by zero.
    return sum / std::max(1, img.width() * img.height());
}

} // namespace

// ---- Focus ------------------------------------------------------------------------------------
TEST(WidgetQtRules, FocusPolicyAsQtsViews) {
    // Qt's own views give the focus policy that every class must match.
    QTreeView tree;
    QTableView table;
    for (const TRuleClass& c : Classes()) {
        SCOPED_TRACE(c.Name);
        // Parentless, so the unique_ptr owns it and deletes it at the end of each iteration.
        std::unique_ptr<XoComponentWidget> w(c.Make(nullptr));
        EXPECT_EQ(w->focusPolicy(), tree.focusPolicy());
        EXPECT_EQ(w->focusPolicy(), table.focusPolicy());
        // Focus given to the widget goes to the control that handles the keys.
        EXPECT_EQ(w->focusProxy(), c.FocusControl(w.get())->Widget());
    }
}

TEST(WidgetQtRules, TabAndBacktabGoInAndOutAsThroughAQTreeView) {
    // The rule, shown by Qt's own view.
    {
        // Reference run with Qt's view, which holds the focus itself.
        TAppWindow f([](QWidget* p) { return new QTreeView(p); });
        f.before->setFocus();
        Pump();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_TRUE(f.widget->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_TRUE(f.after->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        EXPECT_TRUE(f.widget->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        EXPECT_TRUE(f.before->hasFocus());
    }
    // For the components the focus lands on the inner control through the proxy, so
    // inner->Focused() is checked along with hasFocus().
    for (const TRuleClass& c : Classes()) {
        SCOPED_TRACE(c.Name);
        TAppWindow f(c.Make);
        auto* w = static_cast<XoComponentWidget*>(f.widget);
        TWinControl* inner = c.FocusControl(w);
        f.before->setFocus();
        Pump();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_TRUE(w->hasFocus());
        EXPECT_TRUE(inner->Focused());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_TRUE(f.after->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        EXPECT_TRUE(inner->Focused());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        EXPECT_TRUE(f.before->hasFocus());
        // Through the window, as a keyboard does.
        QTest::keyClick(f.window(), Qt::Key_Tab);
        EXPECT_TRUE(inner->Focused());
        QTest::keyClick(f.window(), Qt::Key_Tab);
        EXPECT_TRUE(f.after->hasFocus());
    }
}

TEST(WidgetQtRules, AClickFocusesTheWidgetAsItFocusesAQTreeView) {
    {
        TAppWindow f([](QWidget* p) { return new QTreeView(p); });
        f.before->setFocus();
        Pump();
        // Clicked at (60, 60) inside the view, converted to window coordinates.
        QTest::mouseClick(f.window(), Qt::LeftButton, {}, f.at(f.widget, QPoint(60, 60)));
        EXPECT_TRUE(f.widget->hasFocus());
    }
    for (const TRuleClass& c : Classes()) {
        SCOPED_TRACE(c.Name);
        TAppWindow f(c.Make);
        TWinControl* inner = c.FocusControl(static_cast<XoComponentWidget*>(f.widget));
        f.before->setFocus();
        Pump();
        QWidget* target = inner->Widget();
        // Clicked in the middle of the inner control's own widget.
        QTest::mouseClick(f.window(), Qt::LeftButton, {},
                          f.at(target, QPoint(target->width() / 2, target->height() / 2)));
        Pump();
        EXPECT_FALSE(f.before->hasFocus());
        // Any descendant of the widget may hold the focus afterwards, not only the widget itself.
        EXPECT_TRUE(f.widget->isAncestorOf(QApplication::focusWidget()));
    }
}

TEST(WidgetQtRules, AfterSetFocusTheDownKeyMovesTheCurrentNodeAsInAQTreeView) {
    {
        QStandardItemModel model;
        for (int i = 0; i < 4; ++i)
            model.appendRow(new QStandardItem(QString("Node %1").arg(i)));
        // The lambda runs inside the TAppWindow constructor, so model must outlive f, which holds
        // because it is declared first.
        TAppWindow f([&](QWidget* p) {
            auto* v = new QTreeView(p);
            v->setModel(&model);
            return v;
        });
        auto* v = static_cast<QTreeView*>(f.widget);
        // Row 0 is made current, so one Down key has to make row 1 current.
        v->setCurrentIndex(model.index(0, 0));
        v->setFocus();
        QTest::keyClick(v, Qt::Key_Down);
        EXPECT_EQ(v->currentIndex().row(), 1);
    }
    // Focused by setFocus(), then the key sent to the widget or through the window; focused by
    // Tab, by a click on the tree's empty part below its nodes.
    for (int through = 0; through < 4; ++through) {
        // Indexed by through: 0 and 1 focus with setFocus(), 2 with Tab from before, 3 with a
        // click.
        const char* how[] = {"setFocus, QTest::keyClick on the widget", "setFocus, through the window",
                             "Tab, through the window", "a click, through the window"};
        SCOPED_TRACE(how[through]);
        // Set by the lambda during the TAppWindow constructor, before it is read.
        TxoDataEntity_Tree* first = nullptr;
        TAppWindow f([&](QWidget* p) {
            auto* t = new XoTreeWidget(p);
            first = t->addNode("Node 0");
            for (int i = 1; i < 4; ++i)
                t->addNode(QString("Node %1").arg(i));
            return t;
        });
        auto* t = static_cast<XoTreeWidget*>(f.widget);
        TxoTree* tree = t->tree();
        tree->SetCurrentDataEntity(first);
        Pump();
        ASSERT_EQ(tree->CurrentDataEntity(), first);
        QSignalSpy current(t, &XoTreeWidget::currentChanged);
        f.before->setFocus();
        Pump();
        // The click in case 3 lands 8 pixels above the tree's bottom edge, meant to fall below the
        // four nodes so the current node stays put, as the ASSERT afterwards requires.
        if (through < 2)
            t->setFocus();
        else if (through == 2)
            QTest::keyClick(f.window(), Qt::Key_Tab);
        else
            QTest::mouseClick(f.window(), Qt::LeftButton, {},
                              f.at(t, QPoint(t->width() / 2, t->height() - 8)));
        Pump();
        EXPECT_TRUE(tree->Focused());
        ASSERT_EQ(tree->CurrentDataEntity(), first);
        // Case 0 sends the key straight to the widget; the other cases send it through the window
        // to whatever holds the focus.
        if (through == 0)
            QTest::keyClick(t, Qt::Key_Down);
        else
            QTest::keyClick(f.window(), Qt::Key_Down);
        Pump();
        EXPECT_NE(tree->CurrentDataEntity(), first);
        // The tree must also announce the move through currentChanged, not just change its state.
        EXPECT_GE(current.count(), 1);
    }
}

TEST(WidgetQtRules, TheFocusIsShownAsInQtsViews) {
    // Qt's view draws its current item otherwise once it has the focus.
    {
        // The reference view's current row must look different once the view has the focus.
        QStandardItemModel model;
        for (int i = 0; i < 4; ++i)
            model.appendRow(new QStandardItem(QString("Node %1").arg(i)));
        TAppWindow f([&](QWidget* p) {
            auto* v = new QTreeView(p);
            v->setModel(&model);
            return v;
        });
        static_cast<QTreeView*>(f.widget)->setCurrentIndex(model.index(1, 0));
        f.before->setFocus();
        const QImage off = Grab(f.widget);
        f.widget->setFocus();
        EXPECT_NE(Grab(f.widget), off);
    }
    // The components draw their selection, current cell or node with the focus and without.
    for (const TRuleClass& c : Classes()) {
        SCOPED_TRACE(c.Name);
        TAppWindow f(c.Make);
        auto* w = static_cast<XoComponentWidget*>(f.widget);
        TWinControl* inner = c.FocusControl(w);
        // A click in the middle first sets a current item or selection, so there is something
        // whose look can change with the focus.
        xo::test::Click(inner, inner->Width() / 2, inner->Height() / 2);
        f.before->setFocus();
        const QImage off = Grab(w);
        w->setFocus();
        EXPECT_TRUE(inner->Focused());
        EXPECT_NE(Grab(w), off);
        f.after->setFocus();
        // Once the focus goes elsewhere, the picture must match the unfocused one pixel for pixel.
        EXPECT_EQ(Grab(w), off);
    }
}

// ---- Enabled state ----------------------------------------------------------------------------
namespace {

// Input of every kind over the widget: clicks across it, a drag from its middle, the wheel, and
// keys sent to the widget as QTest sends them.
void EveryInput(XoComponentWidget* w, TWinControl* inner) {
    // Clicks on a 3 by 3 set of points at the quarter marks of the component; for a width of 400
    // the x values are 100, 200 and 300.
    TWinControl* c = w->component();
    const int W = c->Width(), H = c->Height();
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
            xo::test::Click(c, W * i / 4, H * j / 4);
    // The drag starts in the middle of the inner control and makes six moves of 15 right and 4
    // down. The release at +90, +24 is the sixth move's point.
    const int x = inner->Width() / 2, y = inner->Height() / 2;
    xo::test::MouseDown(inner, mbLeft, x, y);
    for (int k = 1; k <= 6; ++k)
        xo::test::MouseMove(inner, x + k * 15, y + k * 4);
    xo::test::MouseUp(inner, mbLeft, x + 90, y + 24);
    xo::test::DblClick(inner, x, y);
    // -240 is two wheel steps of 120, scrolling down.
    xo::test::Wheel(inner, x, y, -240);
    // QTest delivers these keys to w itself, whatever holds the focus.
    for (Qt::Key k : {Qt::Key_Down, Qt::Key_Right, Qt::Key_End, Qt::Key_Space, Qt::Key_PageDown, Qt::Key_Up})
        QTest::keyClick(w, k);
    // Through the window, to whatever has the focus.
    QTest::keyClick(w->window()->windowHandle(), Qt::Key_Down);
    Pump();
}

} // namespace

TEST(WidgetQtRules, ADisabledWidgetTakesNoInputThatChangesData) {
    // The rule, shown by Qt's own view: a disabled QTreeView hears no click.
    {
        // Reference: clicks on a disabled QTreeView emit nothing, and once it is enabled again a
        // click emits clicked.
        QStandardItemModel model;
        for (int i = 0; i < 4; ++i)
            model.appendRow(new QStandardItem(QString("Node %1").arg(i)));
        TAppWindow f([&](QWidget* p) {
            auto* v = new QTreeView(p);
            v->setModel(&model);
            return v;
        });
        auto* v = static_cast<QTreeView*>(f.widget);
        QSignalSpy clicked(v, &QTreeView::clicked);
        v->setEnabled(false);
        // The centre of row 2's rectangle is clicked in viewport coordinates.
        const QRect r = v->visualRect(model.index(2, 0));
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, r.center());
        EXPECT_EQ(clicked.count(), 0);
        v->setEnabled(true);
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, r.center());
        EXPECT_EQ(clicked.count(), 1);
    }
    for (const TRuleClass& c : Classes()) {
        for (int through = 0; through < 2; ++through) {
            // Case 0 disables the widget itself. Case 1 disables the page, which disables the
            // widget through its parent; both cases check isEnabled() and the component's
            // Enabled().
            SCOPED_TRACE(std::string(c.Name) + (through ? ", its parent disabled" : ", disabled itself"));
            TAppWindow f(c.Make);
            auto* w = static_cast<XoComponentWidget*>(f.widget);
            TWinControl* inner = c.FocusControl(w);
            QWidget* disabled = through ? f.page : w;
            // The spies are attached before disabling, so a signal raised by the disabling itself
            // is counted too.
            TAllSignals heard(w);
            disabled->setEnabled(false);
            Pump();
            EXPECT_FALSE(w->isEnabled());
            EXPECT_FALSE(w->component()->Enabled());
            EveryInput(w, inner);
            EXPECT_EQ(heard.count(), 0) << heard.names().toStdString();
            // A disabled widget does not take the focus.
            EXPECT_FALSE(w->isAncestorOf(QApplication::focusWidget()));
            disabled->setEnabled(true);
            Pump();
            EXPECT_TRUE(w->component()->Enabled());
            // The same input on the enabled widget must emit something. Without that, the zero
            // count above would prove nothing.
            EveryInput(w, inner);
            EXPECT_GT(heard.count(), 0);
        }
    }
}

TEST(WidgetQtRules, ADisabledWidgetDrawsGreyedWithThePalettesDisabledColours) {
    for (const TRuleClass& c : Classes()) {
        SCOPED_TRACE(c.Name);
        TAppWindow f(c.Make);
        auto* w = static_cast<XoComponentWidget*>(f.widget);
        const QImage enabled = Grab(w);
        w->setEnabled(false);
        const QImage disabled = Grab(w);
        EXPECT_NE(enabled, disabled);
        // Greyed: the picture goes toward the disabled group's base colour.
        const QColor base = w->palette().color(QPalette::Disabled, QPalette::Base);
        // The disabled picture must be at least 25% closer to that colour; for an enabled distance
        // of 200 it has to come below 150.
        EXPECT_LT(DistanceTo(disabled, base), DistanceTo(enabled, base) * 0.75);
        w->setEnabled(true);
        // Enabling again must give back exactly the enabled picture.
        EXPECT_EQ(Grab(w), enabled);
    }
}

// ---- Context menus ----------------------------------------------------------------------------
namespace {

// Counts the popup menus shown, and plays the user who dismisses them.
struct TPopupsShown {
    int count = 0;
    // The handler that was installed before, restored by the destructor so later tests keep it.
    TPopupMenuTestHandler old;
    TPopupsShown() {
        // Counts each popup and returns nullptr as the chosen item.
        old = SetPopupMenuTestHandler([this](TPopupMenu*, TPoint) -> TMenuItem* {
            ++count;
            return nullptr;
        });
    }
    ~TPopupsShown() { SetPopupMenuTestHandler(old); }
};

// A page that records the context-menu events that reach it.
class TMenuPage : public QWidget {
public:
    // Bumped by each context-menu event that reaches the page.
    int heard = 0;

protected:
    void contextMenuEvent(QContextMenuEvent* e) override {
        ++heard;
        // Accepting keeps the event from going on to the page's own parents.
        e->accept();
    }
};

} // namespace

TEST(WidgetQtRules, CustomContextMenuRequestedAsFromAQTableView) {
    {
        TAppWindow f([](QWidget* p) { return new QTableView(p); });
        // Reference: with CustomContextMenu, a right click on the table emits the signal once.
        f.widget->setContextMenuPolicy(Qt::CustomContextMenu);
        QSignalSpy requested(f.widget, &QWidget::customContextMenuRequested);
        QTest::mouseClick(f.window(), Qt::RightButton, {}, f.at(f.widget, QPoint(50, 40)));
        EXPECT_EQ(requested.count(), 1);
    }
    for (const TRuleClass& c : Classes()) {
        SCOPED_TRACE(c.Name);
        // Declared before f, so the window is destroyed while this handler is still installed.
        TPopupsShown popups;
        TAppWindow f(c.Make);
        auto* w = static_cast<XoComponentWidget*>(f.widget);
        // Destroyed before f, since it is declared after it, which is why the inner control is
        // detached from it at the end.
        auto menu = std::make_unique<TPopupMenu>(nullptr);
        TWinControl* inner = c.FocusControl(w);
        inner->SetPopupMenu(menu.get());
        const QPoint local(inner->Width() / 2, inner->Height() / 2);
        // By default the component's own popup menu.
        QSignalSpy requested(w, &QWidget::customContextMenuRequested);
        QTest::mouseClick(f.window(), Qt::RightButton, {}, f.at(inner->Widget(), local));
        // With the default policy, the right click shows the component's popup and emits no
        // signal.
        EXPECT_EQ(popups.count, 1);
        EXPECT_EQ(requested.count(), 0);
        // The application's policy: the signal, at the point in the widget; no popup.
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        QTest::mouseClick(f.window(), Qt::RightButton, {}, f.at(inner->Widget(), local));
        EXPECT_EQ(popups.count, 1);
        ASSERT_EQ(requested.count(), 1);
        // The signal carries the point in w's coordinates, not the inner widget's, so the expected
        // point is mapped into w.
        EXPECT_EQ(requested.last().at(0).toPoint(), inner->Widget()->mapTo(w, local));
        // A context-menu event as the window system sends one (the menu key) takes that path too.
        QContextMenuEvent key(QContextMenuEvent::Keyboard, local, inner->Widget()->mapToGlobal(local));
        QApplication::sendEvent(inner->Widget(), &key);
        EXPECT_EQ(requested.count(), 2);
        // None at all.
        w->setContextMenuPolicy(Qt::PreventContextMenu);
        QTest::mouseClick(f.window(), Qt::RightButton, {}, f.at(inner->Widget(), local));
        EXPECT_EQ(popups.count, 1);
        EXPECT_EQ(requested.count(), 2);
        // Disabled: neither.
        w->setContextMenuPolicy(Qt::DefaultContextMenu);
        w->setEnabled(false);
        QTest::mouseClick(f.window(), Qt::RightButton, {}, f.at(inner->Widget(), local));
        EXPECT_EQ(popups.count, 1);
        w->setEnabled(true);
        // Detached before menu is destroyed at the end of the iteration.
        inner->SetPopupMenu(nullptr);
    }
}

TEST(WidgetQtRules, WithoutAPopupOfItsOwnTheContextMenuEventGoesToTheParentAsFromAQTableView) {
    // Wraps the made widget in a TMenuPage, so f.widget is the page and the widget under test is
    // its only child widget.
    auto makeIn = [](std::function<QWidget*(QWidget*)> make) {
        return [make](QWidget* p) -> QWidget* {
            auto* page = new TMenuPage;
            page->setParent(p);
            auto* l = new QVBoxLayout(page);
            l->addWidget(make(page));
            return page;
        };
    };
    {
        TAppWindow f(makeIn([](QWidget* p) { return new QTableView(p); }));
        // The reference table has no handler of its own, so the event goes up to the page.
        QTest::mouseClick(f.window(), Qt::RightButton, {}, f.at(f.widget, QPoint(f.widget->width() / 2, 60)));
        EXPECT_EQ(static_cast<TMenuPage*>(f.widget)->heard, 1);
    }
    for (const TRuleClass& c : Classes()) {
        SCOPED_TRACE(c.Name);
        TPopupsShown popups;
        TAppWindow f(makeIn(c.Make));
        auto* page = static_cast<TMenuPage*>(f.widget);
        // Found through the page, since f.widget is the page here.
        auto* w = page->findChild<XoComponentWidget*>();
        ASSERT_NE(w, nullptr);
        TWinControl* inner = c.FocusControl(w);
        const QPoint local(inner->Width() / 2, inner->Height() / 2);
        // No popup menu is set on the inner control, so the page must hear the event and no popup
        // must be shown.
        QTest::mouseClick(f.window(), Qt::RightButton, {}, f.at(inner->Widget(), local));
        EXPECT_EQ(page->heard, 1);
        EXPECT_EQ(popups.count, 0);
    }
}

TEST(WidgetQtRules, ADragCutByDisablingTheWidgetChangesNothing) {
    TAppWindow f(MakeGantt);
    auto* g = static_cast<XoGanttWidget*>(f.widget);
    TxoGant* chart = g->gantt();
    TxoDataEntity_Stint* item = nullptr;
    // Scans the chart area in 4-pixel columns across its width and 2-pixel rows down to 60 until
    // the first item is found.
    for (int x = 0; x < chart->GA()->Width() && !item; x += 4)
        for (int y = 0; y < 60 && !item; y += 2)
            item = chart->GetDataEntityFromXY(x, y);
    ASSERT_NE(item, nullptr);
    const TRect r = chart->RectFromDataEntity(item);
    // The drag starts from the middle of the item's rectangle.
    const int x = (r.Left + r.Right) / 2, y = (r.Top + r.Bottom) / 2;
    const TDateTime start = item->Start();
    QSignalSpy changed(g, &XoGanttWidget::itemChanged);
    xo::test::MouseDown(chart->GA(), mbLeft, x, y);
    for (int k = 1; k <= 4; ++k)
        xo::test::MouseMove(chart->GA(), x + k * 20, y);
    // Disabled after four 20-pixel moves, so the release at +80 arrives while the widget is
    // disabled.
    g->setEnabled(false);
    xo::test::MouseUp(chart->GA(), mbLeft, x + 80, y); // on the disabled widget: lost
    g->setEnabled(true);
    Pump();
    // These moves come after the release with no button down, and must not carry on the drag that
    // was cut.
    for (int k = 1; k <= 4; ++k)
        xo::test::MouseMove(chart->GA(), x + 80 + k * 20, y);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(item->Start(), start);
    // A drag begun anew moves it.
    xo::test::MouseDown(chart->GA(), mbLeft, x, y);
    for (int k = 1; k <= 4; ++k)
        xo::test::MouseMove(chart->GA(), x + k * 20, y);
    xo::test::MouseUp(chart->GA(), mbLeft, x + 80, y);
    EXPECT_GE(changed.count(), 1);
    EXPECT_GT(item->Start(), start);
}
