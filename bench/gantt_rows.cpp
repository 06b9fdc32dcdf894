// Gantt rows and time items on a plan of 100,000 rows (one row per plan entry, one item per
// row): adding all rows and items, a hit test at random points of the area, and the
// visibility test over all items.
#include "BenchMain.h"
#include "GanttBenchPlan.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <chrono>
#include <random>

using namespace ganttbench;

namespace {
constexpr int kRows = 100000;

size_t HeapInUse() { return mallinfo2().uordblks; }
} // namespace

// Rows come with the tree's nodes; each gets one item with a text beside it.
static void BM_AddRowsAndItems(benchmark::State& state) {
    double itemBytes = 0, rowBytes = 0, itemMs = 0, moreBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto chart = std::make_unique<TPlanChart>(1600, 900);
        state.ResumeTiming();
        const size_t before = HeapInUse();
        chart->Build(kRows, false);
        const size_t afterRows = HeapInUse();
        auto t0 = std::chrono::steady_clock::now();
        for (TxoDataEntity_Tree* e : chart->nodes) {
            TxoDataEntity_Stint* it = chart->gantt->AddStint(e, 0);
            it->SetStart(kPlanStart);
            it->SetStop(kPlanStart + 3);
            it->TextCollection()->AddTextEx(e->Text(), 4, 1, 1, trpOutsideFar, trpInside);
        }
        itemMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        const size_t afterItems = HeapInUse();
        rowBytes = double(afterRows - before) / kRows;
        itemBytes = double(afterItems - afterRows) / kRows;
        // A second item in the same layer: what an item costs once its row's layer exists.
        state.PauseTiming();
        const size_t beforeMore = HeapInUse();
        for (int i = 0; i < kRows / 10; ++i) {
            TxoDataEntity_Stint* it = chart->gantt->AddStint(chart->nodes[size_t(i)], 0);
            it->TextCollection()->AddTextEx(chart->nodes[size_t(i)]->Text(), 4, 1, 1, trpOutsideFar, trpInside);
        }
        moreBytes = double(HeapInUse() - beforeMore) / (kRows / 10);
        state.ResumeTiming();
        state.PauseTiming();
        chart.reset();
        state.ResumeTiming();
    }
    state.counters["items_only_ms"] = itemMs;
    state.counters["bytes_per_row_with_node"] = rowBytes;
    state.counters["bytes_first_item_and_layer"] = itemBytes;
    state.counters["bytes_per_further_item"] = moreBytes;
}
BENCHMARK(BM_AddRowsAndItems)->Unit(benchmark::kMillisecond)->Iterations(3);

namespace {
// Freed by main while the application still exists.
std::unique_ptr<TPlanChart> gShared;

TPlanChart& Shared() {
    if (!gShared) gShared = [] {
        auto c = std::make_unique<TPlanChart>(1600, 900);
        c->Build(kRows);
        c->ExpandAll();
        const TDateTime at = c->items[kRows / 2]->Start();
        c->gantt->DateScaler()->SetStart(at - 14);
        c->gantt->DateScaler()->SetStop(at + 70);
        c->gantt->TreeView()->SetTopItem(c->nodes[kRows / 2]);
        c->gantt->GA()->Repaint();
        return c;
    }();
    return *gShared;
}
} // namespace

// A hit test at a random point of the area, scrolled to the middle of the plan.
static void BM_HitTest(benchmark::State& state) {
    TPlanChart& c = Shared();
    std::mt19937 rng(7);
    const int w = c.gantt->GA()->Width(), h = c.gantt->GA()->Height();
    int hits = 0;
    for (auto _ : state) {
        TxoDataEntity_Stint* e = c.gantt->GetDataEntityFromXY(int(rng() % unsigned(w)), int(rng() % unsigned(h)));
        hits += e != nullptr;
        benchmark::DoNotOptimize(e);
    }
    state.counters["hit_ratio"] = double(hits) / double(state.iterations());
}
BENCHMARK(BM_HitTest)->Unit(benchmark::kNanosecond);

// IsVisible over every item.
static void BM_IsVisibleAllItems(benchmark::State& state) {
    TPlanChart& c = Shared();
    int visible = 0;
    for (auto _ : state) {
        visible = 0;
        for (TxoDataEntity_Stint* e : c.items) visible += c.gantt->IsVisible(e);
        benchmark::DoNotOptimize(visible);
    }
    state.counters["ns_per_item"] =
        benchmark::Counter(double(c.items.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["visible"] = visible;
}
BENCHMARK(BM_IsVisibleAllItems)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return xo::bench::RunOffscreenBenchmarks(argc, argv, [] { gShared.reset(); });
}
