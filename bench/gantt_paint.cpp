// A full paint of a 1600x900 Gantt area, weekends hidden, scrolled to the middle of plans of
// 1,000 and 100,000 rows: only the rows and items on screen may cost anything.
#include "BenchMain.h"
#include "GanttBenchPlan.h"

#include <benchmark/benchmark.h>

#include <map>

using namespace ganttbench;

namespace {
// Freed by main while the application still exists.
std::map<int, std::unique_ptr<TPlanChart>> gCharts;

TPlanChart& Chart(int rows) {
    auto& c = gCharts[rows];
    if (!c) {
        // The area gets 1600 x 900: the tree's width and the scale's height come on top.
        c = std::make_unique<TPlanChart>(1600 + 260, 900 + 45);
        c->Build(rows);
        c->ExpandAll();
        TxoGant* g = c->gantt;
        g->SetTodayLineOnOff(true);
        g->SetToday(kPlanStart + 7 * 20);
        g->SetDrawShortLines(true);
        c->ScrollToMiddle();
    }
    return *c;
}
} // namespace

static void BM_PaintGanttArea(benchmark::State& state) {
    TPlanChart& c = Chart(int(state.range(0)));
    TxoGant* g = c.gantt;
    const int before = g->PaintCount();
    for (auto _ : state) g->GA()->Repaint();
    state.counters["area_width"] = g->GA()->Width();
    state.counters["area_height"] = g->GA()->Height();
    state.counters["paints"] = double(g->PaintCount() - before) / double(state.iterations());
}
BENCHMARK(BM_PaintGanttArea)->ArgName("rows")->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The paint hook alone (into the area's offscreen bitmap, without the copy to the screen).
static void BM_GantAreaPaintHook(benchmark::State& state) {
    TPlanChart& c = Chart(int(state.range(0)));
    TxoGant* g = c.gantt;
    for (auto _ : state) g->GantAreaPaint(g->GA());
}
BENCHMARK(BM_GantAreaPaintHook)->ArgName("rows")->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(1.0);

int main(int argc, char** argv) {
    return xo::bench::RunOffscreenBenchmarks(argc, argv, [] { gCharts.clear(); });
}
