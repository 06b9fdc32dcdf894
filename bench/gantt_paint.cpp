// A full paint of a 1600x900 Gantt area, weekends hidden, scrolled to the middle of plans of
// 1,000 and 100,000 rows: only the rows and items on screen may cost anything. Also at device
// pixel ratio 1 and 2 (a screen of twice the density: four times the pixels, text antialiased).
#include "BenchMain.h"
#include "GanttBenchPlan.h"

#include "platform/plDisplay.h"

#include <benchmark/benchmark.h>

using namespace ganttbench;

namespace {
TPlanChartCache gCharts([](TPlanChart& c) {
    TxoGant* g = c.gantt;
    g->SetTodayLineOnOff(true);
    g->SetToday(kPlanStart + 7 * 20);
    g->SetDrawShortLines(true);
});
} // namespace

static void BM_PaintGanttArea(benchmark::State& state) {
    TPlanChart& c = gCharts.Get(int(state.range(0)));
    TxoGant* g = c.gantt;
    const int before = g->PaintCount();
    for (auto _ : state) g->GA()->Repaint();
    state.counters["area_width"] = g->GA()->Width();
    state.counters["area_height"] = g->GA()->Height();
    state.counters["paints"] = double(g->PaintCount() - before) / double(state.iterations());
}
BENCHMARK(BM_PaintGanttArea)->ArgName("rows")->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The full paint at a device pixel ratio (x 100), 1,000 rows; text antialiased as on a desktop.
static void BM_PaintGanttAreaAtRatio(benchmark::State& state) {
    const double ratio = double(state.range(0)) / 100;
    xo::SetForcedPixelRatio(ratio);
    TPlanChart& c = gCharts.Get(1000);
    TxoGant* g = c.gantt;
    g->GA()->Repaint(); // the picture made anew at the ratio
    for (auto _ : state) g->GA()->Repaint();
    state.counters["device_pixels"] = double(g->GA()->Width()) * g->GA()->Height() * ratio * ratio;
    xo::SetForcedPixelRatio(0);
}
BENCHMARK(BM_PaintGanttAreaAtRatio)->ArgName("ratio_x100")->Arg(100)->Arg(150)->Arg(200)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The paint hook alone (into the area's offscreen bitmap, without the copy to the screen).
static void BM_GantAreaPaintHook(benchmark::State& state) {
    TPlanChart& c = gCharts.Get(int(state.range(0)));
    TxoGant* g = c.gantt;
    for (auto _ : state) g->GantAreaPaint(g->GA());
}
BENCHMARK(BM_GantAreaPaintHook)->ArgName("rows")->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(1.0);

int main(int argc, char** argv) {
    return xo::bench::RunOffscreenBenchmarks(argc, argv, [] { gCharts.Clear(); });
}
