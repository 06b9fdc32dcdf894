// The grid view over a virtual grid of 20 columns and 10,000 or 10,000,000 rows at 1600 x 900:
// a full paint (layout, cells, copy to the screen) after a jump to a random row, after a page
// down and after a one-row scroll, and the process's peak memory. The two row counts should
// cost the same: only the rows on screen are loaded.
#include "BenchMain.h"
#include "gridengine/xoBabGridView.h"
#include "platform/plForms.h"
#include "platform/plTestInput.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>

namespace {
constexpr int kCols = 20;

// Finds the first line of /proc/self/status that starts with key and returns the number after it,
// in kB for VmHWM and VmRSS; returns 0 if no line matches.
double StatusKB(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string k = key;
    while (std::getline(status, line))
        if (line.rfind(k, 0) == 0) return std::stod(line.substr(k.size()));
    return 0;
}

// The form owns the view's window; loads counts the grid's virtual-load callbacks for this grid.
struct TShownGrid {
    std::unique_ptr<TForm> form;
    TBabGridView* view = nullptr;
    long loads = 0;
};

// One shown grid per row count, built on first use and then reused by every benchmark that asks
// for the same count.
std::map<int, std::unique_ptr<TShownGrid>> gGrids;

// Returns the cached grid for rows, or builds a 1600 x 900 form with a view filling it, shows it
// and paints it once.
TShownGrid* Grid(int rows) {
    auto& g = gGrids[rows];
    if (g) return g.get();
    g = std::make_unique<TShownGrid>();
    g->form = std::make_unique<TForm>(nullptr);
    g->form->SetBounds(0, 0, 1600, 900);
    auto* v = new TBabGridView(g->form.get());
    g->view = v;
    v->SetParent(g->form.get());
    v->SetAlign(alClient);
    // The callback keeps a plain pointer to the struct, which does not move while gGrids holds its
    // unique_ptr.
    TShownGrid* raw = g.get();
    v->fOnVirtualLoad = [raw](TBabGridCell*, TAxisContentItem*, bool) { ++raw->loads; };
    // When asked only whether a row may be unloaded (perform false), it always allows it, so rows
    // that leave the screen can be dropped.
    v->fOnVirtualUnLoad = [](TBabGridCell*, TAxisContentItem*, bool, bool perform, bool& can) {
        if (!perform) can = true;
    };
    // Each cell's text comes from its row and column list indexes; for example, row 5, column 3
    // gives "R5 C3".
    v->fInitContent = [](TBabGridView_Custom*, TBabSimpleCellStringData* d) {
        TBabCell* c = d->BabCell();
        d->SetString("R" + std::to_string(c->AxisContentItemY()->ListIndex()) + " C" +
                     std::to_string(c->AxisContentItemX()->ListIndex()));
    };
    TBabGridCellForViewer* root = v->MainGrid();
    // 20 columns of 78 pixels take 1560 of the 1600 pixels.
    for (int x = 0; x < kCols; ++x) {
        TAxisContentItem* it = root->AxisContentListX()->AddNew(nullptr);
        it->SetUserSizeActive(true);
        it->SetUserSize(78);
    }
    // One loaded header row is followed by rows unloaded rows, so Count() is rows + 1.
    root->SetFixedRows(1);
    root->AxisContentListY()->AddNew(nullptr);
    root->AxisContentListY()->AddUnloaded(rows);
    xo::test::ShowForm(g->form.get());
    v->Repaint();
    return g.get();
}

void Report(benchmark::State& state, TShownGrid* g) {
    state.counters["peak_MB"] = StatusKB("VmHWM:") / 1024.0;
    state.counters["rss_MB"] = StatusKB("VmRSS:") / 1024.0;
    state.counters["loaded_rows"] = g->view->MainGrid()->AxisContentListY()->LoadedCount();
    state.counters["rows_on_screen"] = g->view->MainGrid()->VisibleRowCount();
}

void BM_PaintAfterJump(benchmark::State& state) {
    TShownGrid* g = Grid(int(state.range(0)));
    std::mt19937 rng(42);
    TBabGridCellForViewer* root = g->view->MainGrid();
    const int n = root->AxisContentListY()->Count();
    for (auto _ : state) {
        // Top falls in 1 .. n - 60, which keeps at least 60 rows below it. With 10,000 rows, n is
        // 10001 and the top ranges from 1 to 9941.
        root->SetTop(1 + int(rng() % unsigned(n - 60)));
        g->view->Repaint();
    }
    Report(state, g);
}
BENCHMARK(BM_PaintAfterJump)->ArgName("rows")->Arg(10000)->Arg(10000000)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_PaintAfterPageDown(benchmark::State& state) {
    TShownGrid* g = Grid(int(state.range(0)));
    TBabGridCellForViewer* root = g->view->MainGrid();
    root->SetTop(1);
    g->view->Repaint();
    const int n = root->AxisContentListY()->Count();
    for (auto _ : state) {
        // A page is the visible rows less the header row, and at least one row; the walk wraps to
        // row 1 once it passes n - 60.
        const int page = std::max(root->VisibleRowCount() - 1, 1);
        int top = root->Top() + page;
        if (top > n - 60) top = 1;
        root->SetTop(top);
        g->view->Repaint();
    }
    Report(state, g);
}
BENCHMARK(BM_PaintAfterPageDown)->ArgName("rows")->Arg(10000)->Arg(10000000)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_PaintAfterOneRowScroll(benchmark::State& state) {
    TShownGrid* g = Grid(int(state.range(0)));
    TBabGridCellForViewer* root = g->view->MainGrid();
    // Scrolling starts mid-list and steps one row at a time, wrapping at n - 60 like the page-down
    // case.
    root->SetTop(state.range(0) / 2);
    g->view->Repaint();
    const int n = root->AxisContentListY()->Count();
    for (auto _ : state) {
        int top = root->Top() + 1;
        if (top > n - 60) top = 1;
        root->SetTop(top);
        g->view->Repaint();
    }
    Report(state, g);
}
BENCHMARK(BM_PaintAfterOneRowScroll)->ArgName("rows")->Arg(10000)->Arg(10000000)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv) {
    // The callback empties gGrids, which destroys every cached form and its view.
    return xo::bench::RunOffscreenBenchmarks(argc, argv, [] { gGrids.clear(); });
}
