// Sub-row layout of one row: the walk over every pair with first fit (as first written: n * n
// conflict tests and a scan of every sub-row's members per placement) against the layout's own
// conflict walk, on a realistic row (the tasks of one resource over two years, few overlaps)
// and on the worst case (every span overlaps every other, so n sub-rows). Milliseconds per
// layout; also the cost on the main thread of applying a result (finding each item's holder).
//
//   bench_gantt_layout                  everything but the pair walk at 100,000 (minutes)
//   bench_gantt_layout --with-slow      also the pair walk at 100,000
#include "gantt/xoTimeDistinctGeneric.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {
const double kSecond = 1.0 / 86400;

struct Span {
    double start, stop;
};

double RoundSec(double t) { return double(int64_t(t / kSecond + 0.5)) * kSecond; }

// One resource's tasks over two years: one after the other with small gaps, about one in
// thirty starting before the previous one ends.
std::vector<Span> Realistic(int n) {
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> u(0, 1);
    const double slot = 730.0 / n;
    std::vector<Span> s;
    double t = 46000;
    for (int i = 0; i < n; ++i) {
        const double len = slot * (0.4 + 0.5 * u(rng));
        double start = t;
        if (u(rng) < 1.0 / 30 && !s.empty()) start = s.back().stop - len * 0.3 * u(rng); // overlaps the previous
        s.push_back({RoundSec(start), RoundSec(start + len)});
        t = start + len + slot * 0.1 * u(rng);
    }
    return s;
}

// Every span holds the same instant.
std::vector<Span> AllOverlapping(int n) {
    std::mt19937 rng(777);
    std::uniform_real_distribution<double> u(0, 1);
    std::vector<Span> s;
    for (int i = 0; i < n; ++i) s.push_back({RoundSec(46000 + u(rng)), RoundSec(46002 + u(rng))});
    return s;
}

std::unique_ptr<TDistinctTimeHolderList> MakeList(const std::vector<Span>& spans, std::vector<TObject>& refs) {
    auto list = std::make_unique<TDistinctTimeHolderList>();
    for (size_t i = 0; i < spans.size(); ++i) list->Add(spans[i].start, spans[i].stop, "0", &refs[i]);
    return list;
}

// The walk over every ordered pair, as first written.
void PairWalk(TTimeDistinctGeneric& layout, TDistinctTimeHolderList& list) {
    const int n = list.Count();
    for (int i = n - 1; i >= 0; --i)
        for (int j = n - 1; j >= 0; --j) {
            TDistinctTimeHolder* a = list.Get(i);
            TDistinctTimeHolder* b = list.Get(j);
            if (i != j && TTimeDistinctGeneric::InConflict(a, b)) {
                if (a->DistinctPosition() == 0) layout.MoveToConflictFreePosition(a);
                if (b->DistinctPosition() == 0) layout.MoveToConflictFreePosition(b);
            }
        }
}

// state.range(0): items; range(1): 0 realistic, 1 all overlapping; range(2): 0 ours, 1 pair walk.
void BM_Layout(benchmark::State& state) {
    const int n = int(state.range(0));
    const bool worst = state.range(1) != 0;
    const bool pairs = state.range(2) != 0;
    const std::vector<Span> spans = worst ? AllOverlapping(n) : Realistic(n);
    std::vector<TObject> refs(static_cast<size_t>(n));
    int subRows = 0, placed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto list = MakeList(spans, refs);
        state.ResumeTiming();
        TTimeDistinctGeneric layout(list.get());
        if (pairs)
            PairWalk(layout, *list);
        else
            layout.ResolveConflicts();
        subRows = layout.ListOfListsCount();
        state.PauseTiming();
        placed = 0;
        for (int i = 0; i < list->Count(); ++i) placed += list->Get(i)->DistinctPosition() != 0;
        list.reset();
        state.ResumeTiming();
    }
    state.counters["subrows"] = subRows;
    state.counters["placed"] = placed;
    state.SetLabel(std::string(worst ? "all overlapping" : "realistic") + (pairs ? ", pair walk" : ", ours"));
}

// The main thread's part: finding every item's holder in a finished job's snapshot.
void BM_ApplyLookups(benchmark::State& state) {
    const int n = int(state.range(0));
    const std::vector<Span> spans = Realistic(n);
    std::vector<TObject> refs(static_cast<size_t>(n));
    for (auto _ : state) {
        state.PauseTiming();
        auto list = MakeList(spans, refs);
        state.ResumeTiming();
        int found = 0;
        for (int i = 0; i < n; ++i) found += list->FindFromReference(&refs[size_t(i)]) != nullptr;
        benchmark::DoNotOptimize(found);
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
}

// Building the snapshot (what the main thread does before a job starts).
void BM_Snapshot(benchmark::State& state) {
    const int n = int(state.range(0));
    const std::vector<Span> spans = Realistic(n);
    std::vector<TObject> refs(static_cast<size_t>(n));
    for (auto _ : state) {
        auto list = MakeList(spans, refs);
        benchmark::DoNotOptimize(list.get());
    }
}

bool gWithSlow = false;

void LayoutArgs(benchmark::internal::Benchmark* b) {
    for (int worst : {0, 1})
        for (int n : {1000, 10000, 100000})
            for (int pairs : {0, 1}) {
                if (pairs && n == 100000 && !gWithSlow) continue; // minutes per layout
                b->Args({n, worst, pairs});
            }
}
} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--with-slow") == 0) {
            gWithSlow = true;
            for (int k = i; k + 1 < argc; ++k) argv[k] = argv[k + 1];
            --argc;
            break;
        }
    benchmark::RegisterBenchmark("Layout", BM_Layout)->Apply(LayoutArgs)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
    benchmark::RegisterBenchmark("ApplyLookups", BM_ApplyLookups)->Arg(100000)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Snapshot", BM_Snapshot)->Arg(100000)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
