// The Gantt area under the mouse on plans of 1,000 and 100,000 rows (1600x900 area, weekends
// hidden, scrolled to the middle), through real input events: one step of a drag (the outline
// inverted away and drawn again), a click on an item (selection, active item, the move's
// snapshot) and a whole move released (the item changes and the area repaints).
#include "BenchMain.h"
#include "GanttBenchPlan.h"

#include "platform/plTestInput.h"

#include <benchmark/benchmark.h>

using namespace ganttbench;

namespace {
TPlanChartCache gCharts;

// A task bar on screen, wide enough to press in its middle, and where to press it.
TxoDataEntity_Stint* TaskOnScreen(TPlanChart& c, TPoint& at) {
    TxoGant* g = c.gantt;
    for (size_t i = c.nodes.size() / 2; i < c.items.size(); ++i) {
        TxoDataEntity_Stint* e = c.items[i];
        const TRect r = g->RectFromDataEntity(e);
        if (e->FixedSize() > 0 || r.Top < 0 || r.Right - r.Left < 20 || r.Left < 0 || r.Right > g->GA()->Width())
            continue;
        at = TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
        return e;
    }
    return nullptr;
}
} // namespace

static void BM_DragStep(benchmark::State& state) {
    TPlanChart& c = gCharts.Get(int(state.range(0)));
    TxoGant* g = c.gantt;
    TPoint at;
    if (!TaskOnScreen(c, at)) {
        state.SkipWithError("no task on screen");
        return;
    }
    xo::test::MouseDown(g->GA(), mbLeft, at.X, at.Y);
    int i = 0;
    for (auto _ : state) xo::test::MouseMove(g->GA(), at.X + 30 + (i++ % 2) * 7, at.Y + 20);
    xo::test::MouseUp(g->GA(), mbLeft, at.X, at.Y); // back where it started: nothing changes
    xo::test::Pump();
}
BENCHMARK(BM_DragStep)->ArgName("rows")->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(0.5);

static void BM_ClickItem(benchmark::State& state) {
    TPlanChart& c = gCharts.Get(int(state.range(0)));
    TxoGant* g = c.gantt;
    TPoint at;
    if (!TaskOnScreen(c, at)) {
        state.SkipWithError("no task on screen");
        return;
    }
    for (auto _ : state) xo::test::Click(g->GA(), at.X, at.Y);
}
BENCHMARK(BM_ClickItem)->ArgName("rows")->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// Press, four moves and the release of a move by a day, alternately forward and back.
static void BM_MoveReleased(benchmark::State& state) {
    TPlanChart& c = gCharts.Get(int(state.range(0)));
    TxoGant* g = c.gantt;
    TPoint at;
    TxoDataEntity_Stint* e = TaskOnScreen(c, at);
    if (!e) {
        state.SkipWithError("no task on screen");
        return;
    }
    const int day = g->DateScaler()->DateToPixel(e->Start() + 1) - g->DateScaler()->DateToPixel(e->Start());
    int dir = 1;
    for (auto _ : state) {
        TxoDataEntity_Stint* cur = e;
        const TRect r = g->RectFromDataEntity(cur);
        const int x = (r.Left + r.Right) / 2;
        xo::test::MouseDown(g->GA(), mbLeft, x, at.Y);
        for (int k = 1; k <= 4; ++k) xo::test::MouseMove(g->GA(), x + dir * day * k / 4, at.Y);
        xo::test::MouseUp(g->GA(), mbLeft, x + dir * day, at.Y);
        xo::test::Pump();
        dir = -dir;
    }
}
BENCHMARK(BM_MoveReleased)->ArgName("rows")->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(0.5);

int main(int argc, char** argv) {
    return xo::bench::RunOffscreenBenchmarks(argc, argv, [] { gCharts.Clear(); });
}
