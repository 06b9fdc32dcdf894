// A full paint of a 1600x900 Gantt area with links, weekends hidden, scrolled to the middle of
// plans of 1,000 and 100,000 rows with one link per three rows: links whose ends are both off
// screen may cost nothing, so the figure should not grow with the plan.
#include "BenchMain.h"
#include "GanttBenchPlan.h"

#include <benchmark/benchmark.h>

using namespace ganttbench;

namespace {
// One link per three rows: a task to the entry two rows on, finish to start; every other one
// in the project style.
TPlanChartCache gCharts([](TPlanChart& c) {
    TxoGant* g = c.gantt;
    for (size_t i = 0; i + 2 < c.items.size(); i += 3) {
        TxoDataEntity_Link* l = g->AddLink();
        l->SetLinkOwner(c.items[i]);
        l->SetLinkedTo(c.items[i + 2]);
        l->SetLinkStyle(i % 2 ? tlsMSProject : tlsDefault);
        l->SetStartFinishOption(i % 4 == 0 ? tlsfFS : tlsfNormal);
    }
});
} // namespace

static void BM_PaintGanttAreaWithLinks(benchmark::State& state) {
    TPlanChart& c = gCharts.Get(int(state.range(0)));
    TxoGant* g = c.gantt;
    for (auto _ : state) g->GA()->Repaint();
    state.counters["links"] = g->GetLinks()->Count();
    state.counters["area_width"] = g->GA()->Width();
    state.counters["area_height"] = g->GA()->Height();
}
BENCHMARK(BM_PaintGanttAreaWithLinks)->ArgName("rows")->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The links' pass alone, onto the area's offscreen bitmap as the last paint left it.
static void BM_RenderLinks(benchmark::State& state) {
    TPlanChart& c = gCharts.Get(int(state.range(0)));
    TxoGant* g = c.gantt;
    for (auto _ : state) g->RenderLinks();
}
BENCHMARK(BM_RenderLinks)->ArgName("rows")->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// Links shown always: a link may cross the view between two rows out of it, so every link is
// looked at (the price of that rule).
static void BM_RenderLinksShownAlways(benchmark::State& state) {
    TPlanChart& c = gCharts.Get(int(state.range(0)));
    TxoGant* g = c.gantt;
    g->SetLinkShow(lsAlways);
    for (auto _ : state) g->RenderLinks();
    g->SetLinkShow(lsOneEndVisible);
}
BENCHMARK(BM_RenderLinksShownAlways)->ArgName("rows")->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

int main(int argc, char** argv) {
    return xo::bench::RunOffscreenBenchmarks(argc, argv, [] { gCharts.Clear(); });
}
