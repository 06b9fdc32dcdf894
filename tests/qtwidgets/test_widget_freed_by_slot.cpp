// A slot may delete the widget whose signal it is connected to, or the form around it, and then
// run an event loop of its own (processEvents, a dialog's exec): the component that emitted the
// signal is still inside its handler then, and must neither be freed under it nor be touched
// once it returns. Each signal of each widget class, reached through random input, in a layout
// that is being resized too.
#include "qtwidgets/XoDateScalerWidget.h"
#include "qtwidgets/XoGanttWidget.h"
#include "qtwidgets/XoGridWidget.h"
#include "qtwidgets/XoScheduleWidget.h"
#include "qtwidgets/XoTreeWidget.h"

#include "grid/xoGrid.h"
#include "platform/plTestInput.h"
#include "tests/common/xoTestSeed.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <random>
#include <string>

namespace {

QDateTime Day(int d, int h = 0) {
    return QDateTime(QDate(2027, 1, 1).addDays(d), QTime(h, 0));
}

// A widget class with content, and one of its signals connected to aSlot.
struct TSignalCase {
    const char* Name;
    std::function<XoComponentWidget*(QWidget*)> Make;
    std::function<void(XoComponentWidget*, QObject*, std::function<void()>)> Connect;
};

template <class W, class S> auto Connector(S aSignal) {
    return [aSignal](XoComponentWidget* w, QObject* ctx, std::function<void()> slot) {
        QObject::connect(static_cast<W*>(w), aSignal, ctx, [slot] { slot(); });
    };
}

XoComponentWidget* MakeGantt(QWidget* p) {
    auto* g = new XoGanttWidget(p);
    g->setStart(Day(0));
    g->setStop(Day(14));
    g->setTreeWidth(120);
    for (int r = 0; r < 8; ++r) {
        TxoDataEntity_Tree* row = g->addRow(QString("Row %1").arg(r));
        g->addItem(row, Day(r, 8), Day(r + 2, 8), QColor(40 * r, 90, 160), "Task");
    }
    return g;
}

XoComponentWidget* MakeSchedule(QWidget* p) {
    auto* s = new XoScheduleWidget(p);
    s->setScalerStart(Day(0, 7));
    s->setScalerStop(Day(0, 19));
    for (int c = 0; c < 4; ++c) s->addColumn(QString("Room %1").arg(c));
    for (int c = 0; c < 4; ++c) s->addTime(c, Day(0, 8 + c), Day(0, 10 + c), QColor(200, 120, 40), "Visit");
    return s;
}

XoComponentWidget* MakeGrid(QWidget* p) {
    auto* g = new XoGridWidget(p);
    for (int c = 0; c < 4; ++c) g->addColumn(QString("C%1").arg(c), 80);
    for (int r = 0; r < 60; ++r) g->grid()->AddRow(nullptr);
    return g;
}

XoComponentWidget* MakeTree(QWidget* p) {
    auto* t = new XoTreeWidget(p);
    for (int i = 0; i < 12; ++i) {
        TxoDataEntity_Tree* n = t->addNode(QString("Node %1").arg(i));
        t->addNode(QString("Child %1").arg(i), n);
    }
    return t;
}

XoComponentWidget* MakeScale(QWidget* p) {
    auto* s = new XoDateScalerWidget(p);
    s->setStart(Day(0));
    s->setStop(Day(20));
    return s;
}

const std::vector<TSignalCase>& Cases() {
    static const std::vector<TSignalCase> v{
        {"gantt itemChanged", MakeGantt, Connector<XoGanttWidget>(&XoGanttWidget::itemChanged)},
        {"gantt selectionChanged", MakeGantt, Connector<XoGanttWidget>(&XoGanttWidget::selectionChanged)},
        {"gantt itemClicked", MakeGantt, Connector<XoGanttWidget>(&XoGanttWidget::itemClicked)},
        {"gantt itemDoubleClicked", MakeGantt, Connector<XoGanttWidget>(&XoGanttWidget::itemDoubleClicked)},
        {"gantt itemDroppedOnRow", MakeGantt, Connector<XoGanttWidget>(&XoGanttWidget::itemDroppedOnRow)},
        {"gantt scaleChanged", MakeGantt, Connector<XoGanttWidget>(&XoGanttWidget::scaleChanged)},
        {"schedule timeChanged", MakeSchedule, Connector<XoScheduleWidget>(&XoScheduleWidget::timeChanged)},
        {"schedule selectionChanged", MakeSchedule, Connector<XoScheduleWidget>(&XoScheduleWidget::selectionChanged)},
        {"schedule scaleChanged", MakeSchedule, Connector<XoScheduleWidget>(&XoScheduleWidget::scaleChanged)},
        {"grid selectionChanged", MakeGrid, Connector<XoGridWidget>(&XoGridWidget::selectionChanged)},
        {"grid topLeftChanged", MakeGrid, Connector<XoGridWidget>(&XoGridWidget::topLeftChanged)},
        {"grid columnResized", MakeGrid, Connector<XoGridWidget>(&XoGridWidget::columnResized)},
        {"grid rowResized", MakeGrid, Connector<XoGridWidget>(&XoGridWidget::rowResized)},
        {"tree currentChanged", MakeTree, Connector<XoTreeWidget>(&XoTreeWidget::currentChanged)},
        {"tree selectionChanged", MakeTree, Connector<XoTreeWidget>(&XoTreeWidget::selectionChanged)},
        {"tree nodeChanged", MakeTree, Connector<XoTreeWidget>(&XoTreeWidget::nodeChanged)},
        {"scale scaleChanged", MakeScale, Connector<XoDateScalerWidget>(&XoDateScalerWidget::scaleChanged)},
    };
    return v;
}

// The component's own controls that take input: the widget's component and its windowed
// children (the chart's area and tree, the grid's view, ...), found through the widget tree.
std::vector<TControl*> InputControls(XoComponentWidget* w) {
    std::vector<TControl*> r{w->component()};
    std::function<void(TWinControl*)> walk = [&](TWinControl* c) {
        for (int i = 0; i < c->ControlCount(); ++i)
            if (auto* wc = dynamic_cast<TWinControl*>(c->Controls(i))) {
                if (wc->Visible() && wc->Width() > 8 && wc->Height() > 8) r.push_back(wc);
                walk(wc);
            }
    };
    walk(w->component());
    return r;
}

} // namespace

TEST(WidgetFreedBySlot, ASlotThatDeletesItsWidgetOrFormAndRunsAnEventLoop) {
    const unsigned seed = xo::test::TestSeed();
    std::printf("WidgetFreedBySlot seed %u (XO_SEED to repeat)\n", seed);
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    std::string unreached;
    for (const TSignalCase& c : Cases()) {
        int freed = 0;
        for (int round = 0; round < 4; ++round) {
            SCOPED_TRACE(std::string(c.Name) + ", round " + std::to_string(round) + ", seed " + std::to_string(seed));
            // A window with a page (the form of the widget) in its layout, the widget in the
            // page's layout beside another one. Deleting the window itself from inside one of
            // its own mouse events is more than Qt's widgets allow (Qt reads the window after
            // the event); a page replaced by a view switch is what applications do.
            auto* window = new QWidget;
            auto* outer = new QVBoxLayout(window);
            auto* form = new QWidget;
            outer->addWidget(form);
            QPointer<QWidget> formWatch(form);
            auto* layout = new QVBoxLayout(form);
            QPointer<XoComponentWidget> w(c.Make(nullptr));
            layout->addWidget(w);
            layout->addWidget(new XoDateScalerWidget);
            window->resize(700, 420);
            window->show();
            xo::test::Pump();
            const bool wholeForm = round % 2 == 1;
            const int loop = round / 2; // processEvents, or a nested QEventLoop
            bool fired = false;
            QObject ctx;
            c.Connect(w, &ctx, [&] {
                if (fired) return;
                fired = true;
                if (wholeForm)
                    delete formWatch.data();
                else
                    delete w.data();
                if (loop == 0) {
                    QCoreApplication::processEvents();
                } else {
                    QEventLoop nested;
                    QTimer::singleShot(10, &nested, &QEventLoop::quit);
                    nested.exec();
                }
            });
            for (int step = 0; step < 80 && !fired && w; ++step) {
                const std::vector<TControl*> controls = InputControls(w);
                TControl* t = controls[size_t(pick(int(controls.size())))];
                const int x = pick(std::max(1, t->Width())), y = pick(std::max(1, t->Height()));
                switch (pick(8)) {
                case 0:
                    xo::test::Click(t, x, y, pick(4) == 0 ? mbRight : mbLeft);
                    break;
                case 1:
                    xo::test::DblClick(t, x, y);
                    break;
                case 2: { // a drag
                    xo::test::MouseDown(t, mbLeft, x, y);
                    for (int m = 1; m <= 4 && w && !fired; ++m)
                        xo::test::MouseMove(t, x + m * (pick(60) - 30), y + m * (pick(40) - 20));
                    if (w && !fired) xo::test::MouseUp(t, mbLeft, pick(std::max(1, t->Width())), pick(std::max(1, t->Height())));
                    break;
                }
                case 3:
                    if (auto* wc = dynamic_cast<TWinControl*>(t)) {
                        const uint16_t keys[] = {VK_DOWN, VK_UP, VK_RIGHT, VK_LEFT, VK_NEXT, VK_HOME, VK_F2, VK_RETURN};
                        xo::test::PressKey(wc, keys[pick(8)], pick(3) == 0 ? TShiftState{ssCtrl} : TShiftState{});
                    }
                    break;
                case 4:
                    xo::test::Wheel(t, x, y, pick(2) ? 120 : -120, pick(3) == 0 ? TShiftState{ssCtrl} : TShiftState{});
                    break;
                case 5: // the layout resizes the widget
                    window->resize(300 + pick(600), 200 + pick(400));
                    break;
                case 6: { // the application moves the time window
                    const char* starts[] = {"start", "scalerStart"};
                    const char* stops[] = {"stop", "scalerStop"};
                    for (int k = 0; k < 2 && w; ++k)
                        if (w->metaObject()->indexOfProperty(starts[k]) >= 0) {
                            const int d = pick(10);
                            w->setProperty(starts[k], Day(d, k ? 6 : 0));
                            if (w) w->setProperty(stops[k], Day(d + (k ? 0 : 3 + pick(10)), k ? 18 : 0));
                        }
                    break;
                }
                default:
                    xo::test::Pump(pick(3) == 0 ? 30 : 0);
                    break;
                }
                xo::test::ReleaseButtons();
            }
            if (fired) ++freed;
            xo::test::Pump(5);
            EXPECT_EQ(fired, w.isNull());
            delete window;
            xo::test::Pump();
        }
        if (freed == 0) unreached += std::string(unreached.empty() ? "" : ", ") + c.Name;
    }
    if (!unreached.empty()) std::printf("WidgetFreedBySlot: not reached by the random input: %s\n", unreached.c_str());
}
