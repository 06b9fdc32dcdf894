// The grid component on a project plan of 100,000 rows shown as a tree grid, every node expanded:
// name (with the tree buttons), start, finish, duration, progress and a check box column.
// Timed: building the grid from the plan, a paint after a jump to the middle, and a sort by
// a column (ms).
#include "BenchMain.h"
#include "TreeGridBenchPlan.h"

#include "grid/xoGrid.h"
#include "platform/plDateUtils.h"
#include "platform/plForms.h"
#include "platform/plTestInput.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using TTask = xo::bench::TTreeGridTask;

// A task's start is this plan start moved on by its StartDay in whole days; the finish column adds
// Duration to that start.
const TDateTime kPlanStart = EncodeDate(2027, 1, 4);
TDateTime StartOf(const TTask& t) { return kPlanStart + t.StartDay; }

// Tasks points into the plan, which must outlive the grid; Plan() returns a static, so it does.
// Pending is only meaningful while Build adds nodes.
struct TPlanGrid {
    std::unique_ptr<TForm> Form;
    TxoGrid* Grid = nullptr;
    const std::vector<TTask>* Tasks = nullptr;
    int Pending = 0;

    // The form is made, shown and pumped here, so BM_BuildTreeGridOf100000Rows keeps this setup
    // out of its timed span.
    explicit TPlanGrid(const std::vector<TTask>& aTasks) : Tasks(&aTasks) {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 900, 700);
        Grid = new TxoGrid(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetAlign(alClient);
        xo::test::ShowForm(Form.get());
        xo::test::Pump();
    }

    // The plan is added in its own order, and nodes[p] is read when a child is added, so each
    // task's Parent must be a smaller index than its own; otherwise nodes[p] is still null and the
    // task lands as a root.
    void Build() {
        for (auto [h, w, k] :
             std::vector<std::tuple<const char*, int, TColumnKind>>{{"Name", 220, tckSimpleEdit},
                                                                    {"Start", 90, tckDate},
                                                                    {"Finish", 90, tckDate},
                                                                    {"Duration", 70, tckSimpleEdit},
                                                                    {"Progress", 70, tckSimpleEdit},
                                                                    {"Done", 50, tckBool}}) {
            TxoGrid_Column* c = Grid->AddColumn();
            c->SetHeaderText(h);
            c->SetWidth(w);
            c->SetKind(k);
            c->SetSortEnable(true);
        }
        Grid->Columns()->GetColumn(0)->SetTreeButton(true);
        // Durations are sorted as numbers, so "9" comes before "10"; as texts it would not.
        Grid->Columns()->GetColumn(3)->SetNumericSort(true);
        Grid->fInitContent = [this](TBabGridView_Custom*, TBabSimpleCellStringData* d) {
            TBabCell* c = d->BabCell();
            TxoDataEntity_GridTreeNode* n = Grid->CellToNode(c);
            TxoGrid_Column* col = Grid->CellToColumn(c);
            if (!n || !col) return;
            const int ref = n->UserIntegerReference();
            // References are task index plus one, so 0 means the node has no task yet and Pending
            // supplies it. For example, a reference of 5 reads task 4.
            const TTask& t = (*Tasks)[size_t(ref > 0 ? ref - 1 : Pending)];
            switch (col->Index()) {
            case 0:
                d->SetString(t.Name);
                break;
            case 1:
                d->SetString(FormatDateTime("yyyy-mm-dd", StartOf(t)));
                break;
            case 2:
                d->SetString(FormatDateTime("yyyy-mm-dd", StartOf(t) + t.Duration));
                break;
            case 3:
                d->SetString(std::to_string(t.Duration));
                break;
            case 4:
                d->SetString(std::to_string(t.Progress) + "%");
                break;
            case 5:
                d->SetString(t.Done ? "TRUE" : "FALSE");
                break;
            }
        };
        // The tree is switched on before GetTree is asked for it and before any node is added.
        Grid->SetUseTree(true);
        TxoGridTree* tree = Grid->GetTree();
        std::vector<TxoDataEntity_GridTreeNode*> nodes(Tasks->size());
        for (size_t i = 0; i < Tasks->size(); ++i) {
            const int p = (*Tasks)[i].Parent;
            // The row's cells are made inside AddDataEntity: they take the task being added.
            Pending = int(i);
            TxoDataEntity_GridTreeNode* n = tree->AddDataEntity(p < 0 ? nullptr : nodes[size_t(p)]);
            // The plus one keeps every set reference above 0; task 0 gets 1.
            n->SetUserIntegerReference(int(i) + 1);
            nodes[i] = n;
        }
        // Expanding waits until every node exists, and only nodes that have children are expanded.
        for (TxoDataEntity_GridTreeNode* n : nodes)
            if (n->SubDataListCount() > 0) n->SetExpanded(true);
    }

    void Paint() {
        Grid->Repaint();
        xo::test::Pump();
    }
};

std::vector<TTask>& Plan() {
    // The 100,000-row plan is made once and shared by all three benchmarks.
    static std::vector<TTask> plan = xo::bench::MakeTreeGridPlan(100000);
    return plan;
}

double Ms(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

void BM_BuildTreeGridOf100000Rows(benchmark::State& state) {
    for (auto _ : state) {
        TPlanGrid g(Plan());
        const auto t0 = std::chrono::steady_clock::now();
        g.Build();
        g.Paint();
        const auto t1 = std::chrono::steady_clock::now();
        // SetIterationTime takes seconds, hence the division by 1000; with UseManualTime only
        // Build and Paint count.
        state.SetIterationTime(Ms(t0, t1) / 1000.0);
        // One is subtracted for the header row.
        state.counters["rows"] = g.Grid->CellCountY() - 1;
    }
}
BENCHMARK(BM_BuildTreeGridOf100000Rows)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The shared grid is built and painted on first use and reused by the paint and sort benchmarks.
std::unique_ptr<TPlanGrid>& Shared() {
    static std::unique_ptr<TPlanGrid> g;
    if (!g) {
        g = std::make_unique<TPlanGrid>(Plan());
        g->Build();
        g->Paint();
    }
    return g;
}

void BM_PaintAfterAJump(benchmark::State& state) {
    TPlanGrid& g = *Shared();
    int top = 1;
    for (auto _ : state) {
        state.PauseTiming();
        // The next top stays within 1 to 99000: from 1 it goes to 7920, then to 51481. The jump
        // itself is not timed; only the paint is.
        top = top * 7919 % 99000 + 1;
        g.Grid->MainGrid()->SetTop(top);
        state.ResumeTiming();
        g.Paint();
    }
}
BENCHMARK(BM_PaintAfterAJump)->Unit(benchmark::kMillisecond);

void BM_SortByAColumn(benchmark::State& state) {
    TPlanGrid& g = *Shared();
    const int column = int(state.range(0));
    bool up = false;
    for (auto _ : state) {
        // The direction alternates, starting descending, so every run reorders the rows. With
        // Iterations(4), each direction runs twice; the paint is untimed.
        g.Grid->SortColumn(column, up);
        up = !up;
        state.PauseTiming();
        g.Paint();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SortByAColumn)->Arg(0)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(4);

} // namespace

int main(int argc, char** argv) {
    // The lambda frees the shared grid and its form; Shared() would build a fresh one if it were
    // called again.
    return xo::bench::RunOffscreenBenchmarks(argc, argv, [] { Shared().reset(); });
}
