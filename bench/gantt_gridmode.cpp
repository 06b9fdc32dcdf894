// The Gantt chart in grid mode on a plan of N rows (100,000 by default; --rows N): the grid on the
// left with name, start, finish and duration columns filled by InitContent, one bar per row
// beside it, every summary expanded, a 1600x900 chart. Printed as JSON, CPU times of this process:
//   build_paint_ms      nodes, bars, expanding and the first paint
//   heap_bytes_per_row  the heap the chart holds after that paint, per row
//   peak_rss_mb         the process's peak resident memory after that paint
//   page_down_ms        one page further down and a paint (median of the frames)
//   jump_ms             a jump to a far row and a paint (median of the frames)
//   close_ms            freeing the chart
// Google Benchmark style flags (--benchmark_min_time=0.01 ...) are accepted and ignored.
#include "BenchProcess.h"
#include "gantt/xoGant.h"
#include "grid/xoGrid.h"
#include "platform/plDateUtils.h"
#include "platform/plForms.h"
#include "platform/plMessages.h"
#include "platform/plTestInput.h"

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using xo::bench::CpuMs;
using xo::bench::Median;
using xo::bench::PeakRssMb;

void PaintChart(TxoGant* g) {
    g->Grid()->Repaint();
    g->GA()->Repaint();
    xo::test::Pump();
}

struct TTask {
    int Parent = -1; // index, -1 for a phase
    int Kind = 0;    // 0 phase, 1 package, 2 task
    TDateTime Start = 0, Finish = 0;
};

// Phases of 8 packages of 24 tasks, on consecutive days.
std::vector<TTask> MakePlan(int rows) {
    std::vector<TTask> tasks;
    tasks.reserve(size_t(rows));
    const TDateTime start = EncodeDate(2027, 1, 4);
    int phase = -1, package = -1, inPhase = 8, inPackage = 24;
    while (int(tasks.size()) < rows) {
        TTask t;
        const int n = int(tasks.size());
        if (inPhase == 8 && inPackage == 24) {
            phase = n, inPhase = 0, inPackage = 24;
        } else if (inPackage == 24) {
            package = n, t.Parent = phase, t.Kind = 1, ++inPhase, inPackage = 0;
        } else {
            t.Parent = package, t.Kind = 2, ++inPackage;
        }
        t.Start = start + double(n % 700);
        t.Finish = t.Start + 1 + n % 9;
        tasks.push_back(t);
    }
    return tasks;
}

} // namespace

int main(int argc, char** argv) {
    int rows = 100000;
    for (int i = 1; i < argc; ++i)
        if (!std::strcmp(argv[i], "--rows") && i + 1 < argc) rows = std::max(1, std::atoi(argv[++i]));
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    TApplication::Initialize(argc, argv);
    Application();
    const std::vector<TTask> plan = MakePlan(rows);

    const size_t heap0 = mallinfo2().uordblks;
    const double t0 = CpuMs();
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 1600, 900);
    auto* g = new TxoGant(form.get());
    g->SetParent(form.get());
    g->SetAlign(alClient);
    g->SetUseGridNotTree(true);
    TxoGrid* grid = g->Grid();
    g->Grid_Columns()->GetColumn(0)->SetHeaderText("Name");
    g->Grid_Columns()->GetColumn(0)->SetWidth(200);
    for (const char* h : {"Start", "Finish", "Duration"}) {
        TxoGrid_Column* c = grid->AddColumn();
        c->SetHeaderText(h);
        c->SetWidth(80);
    }
    g->SetGrid_HasHeaders(true);
    grid->fInitContent = [grid, &plan](TBabGridView_Custom*, TBabSimpleCellStringData* d) {
        TBabCell* cell = d->BabCell();
        if (cell->IsFixed()) return;
        TxoGrid_Column* col = grid->CellToColumn(cell);
        TxoDataEntity_GridTreeNode* node = grid->CellToNode(cell);
        const int ref = node ? node->UserIntegerReference() : 0;
        if (!col || ref <= 0 || size_t(ref) > plan.size()) return;
        const TTask& t = plan[size_t(ref) - 1];
        switch (col->Index()) {
        case 0: d->SetString((t.Kind == 0 ? "Phase " : t.Kind == 1 ? "Package " : "Task ") + std::to_string(ref)); break;
        case 1: d->SetString(FormatDateTime("yyyy-mm-dd", t.Start)); break;
        case 2: d->SetString(FormatDateTime("yyyy-mm-dd", t.Finish)); break;
        case 3: d->SetString(std::to_string(int(t.Finish - t.Start)) + " d"); break;
        default: break;
        }
    };
    std::vector<TxoDataEntity_GridTreeNode*> nodes(plan.size());
    for (size_t i = 0; i < plan.size(); ++i) {
        const TTask& t = plan[i];
        TxoDataEntity_GridTreeNode* n = g->GridNode_Add(t.Parent < 0 ? nullptr : nodes[size_t(t.Parent)]);
        n->SetUserIntegerReference(int(i) + 1);
        nodes[i] = n;
        TxoDataEntity_Stint* e = g->GridNode_AddStint(n, 0);
        e->SetStart(t.Start);
        e->SetStop(t.Finish);
        e->SetStyle(t.Kind == 2 ? stsSquare : stsSpan);
        e->DoInfoPush();
    }
    for (TxoDataEntity_GridTreeNode* n : nodes)
        if (n->SubDataListCount() > 0) n->SetExpanded(true);
    g->SetStart(plan.front().Start - 3);
    g->SetStop(plan.front().Start + 60);
    xo::test::ShowForm(form.get());
    PaintChart(g);
    const double buildMs = CpuMs() - t0;
    const double heapPerRow = double(mallinfo2().uordblks - heap0) / double(rows);
    const double peakRss = PeakRssMb();

    TBabGridCellForViewer* root = grid->MainGrid();
    const int page = std::max(1, root->VisibleRowCount() - 1);
    std::vector<double> pageMs, jumpMs;
    for (int f = 0; f < 30; ++f) {
        const double a = CpuMs();
        root->SetTop(std::min(root->FixedRows() + (f + 1) * page, grid->CellCountY() - 1));
        PaintChart(g);
        pageMs.push_back(CpuMs() - a);
    }
    for (int f = 0; f < 10; ++f) {
        const double a = CpuMs();
        root->SetTop(root->FixedRows() + int((int64_t(f) * 7919 + 1) % std::max(1, rows - page)));
        PaintChart(g);
        jumpMs.push_back(CpuMs() - a);
    }
    const double c0 = CpuMs();
    form.reset();
    const double closeMs = CpuMs() - c0;
    std::printf("{\n  \"rows\": %d,\n  \"build_paint_ms\": %.1f,\n  \"heap_bytes_per_row\": %.0f,\n"
                "  \"peak_rss_mb\": %.1f,\n  \"page_down_ms\": %.2f,\n  \"jump_ms\": %.2f,\n"
                "  \"close_ms\": %.1f\n}\n",
                rows, buildMs, heapPerRow, peakRss, Median(pageMs), Median(jumpMs), closeMs);
    return 0;
}
