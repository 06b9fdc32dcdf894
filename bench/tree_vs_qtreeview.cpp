// Our tree view side by side with a QTreeView (uniform row heights) over a minimal custom
// QAbstractItemModel on a vector of nodes: the same generated tree of N entities in 10 levels
// with 1 to 5 children per parent, an 800x600 view on the offscreen platform, and each step
// timed (CPU time) from the change to the end of rendering the view into an image. Every measurement runs
// in a fresh process (this program started again with --child); the table shows medians of
// three runs and the ratio ours / QTreeView (below 1: ours is faster).
//
//   bench_tree_vs_qtreeview              10,000 and 100,000 entities, then the micro benchmarks
//   bench_tree_vs_qtreeview --million    also 1,000,000 entities (takes a while)
//   bench_tree_vs_qtreeview --no-table   only the micro benchmarks
#include "platform/plForms.h"
#include "platform/plMessages.h"
#include "platform/plTestInput.h"
#include "tree/xoTree.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QImage>
#include <QTreeView>

#include "TreeBenchShape.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using treebench::kLevels;
constexpr int kWidth = 800, kHeight = 600;
const char* const kStepNames[] = {"build the tree", "first paint, collapsed", "expand all + paint",
                                  "text of a row in view + paint", "insert a row + paint",
                                  "remove a row + paint"};
constexpr int kSteps = 6;

// ---- The generated tree -----------------------------------------------------------------------
using treebench::Generate;
using treebench::TGenNode;

std::string TextOf(int i) {
    return "Node " + std::to_string(i);
}

// CPU time of this process: on a shared machine wall time mostly measures the neighbours.
double NowMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Resident and peak resident memory of this process in KiB.
void Memory(long& rss, long& hwm) {
    std::ifstream f("/proc/self/status");
    std::string line;
    rss = hwm = 0;
    while (std::getline(f, line)) {
        if (line.rfind("VmRSS:", 0) == 0) rss = std::atol(line.c_str() + 6);
        if (line.rfind("VmHWM:", 0) == 0) hwm = std::atol(line.c_str() + 6);
    }
}

// ---- The QTreeView side ---------------------------------------------------------------------
class TNodeModel : public QAbstractItemModel {
public:
    struct TNode {
        int parent;
        int row;
        std::vector<int> children;
        QString text;
    };
    std::vector<TNode> nodes;
    std::vector<int> roots;

    void Build(const std::vector<TGenNode>& gen) {
        nodes.resize(gen.size());
        for (size_t i = 0; i < gen.size(); ++i) {
            TNode& n = nodes[i];
            n.parent = gen[i].parent;
            n.text = QString::fromStdString(TextOf(int(i)));
            std::vector<int>& siblings = n.parent < 0 ? roots : nodes[size_t(n.parent)].children;
            n.row = int(siblings.size());
            siblings.push_back(int(i));
        }
    }
    std::vector<int>& ChildrenOf(int id) { return id < 0 ? roots : nodes[size_t(id)].children; }
    QModelIndex IndexOf(int id) const { return id < 0 ? QModelIndex() : createIndex(nodes[size_t(id)].row, 0, quintptr(id)); }
    int IdOf(const QModelIndex& index) const { return index.isValid() ? int(index.internalId()) : -1; }

    QModelIndex index(int row, int column, const QModelIndex& parent) const override {
        const std::vector<int>& c = const_cast<TNodeModel*>(this)->ChildrenOf(IdOf(parent));
        if (column != 0 || row < 0 || row >= int(c.size())) return QModelIndex();
        return createIndex(row, 0, quintptr(c[size_t(row)]));
    }
    QModelIndex parent(const QModelIndex& child) const override {
        int id = IdOf(child);
        return id < 0 ? QModelIndex() : IndexOf(nodes[size_t(id)].parent);
    }
    int rowCount(const QModelIndex& parent) const override {
        if (parent.column() > 0) return 0;
        return int(const_cast<TNodeModel*>(this)->ChildrenOf(IdOf(parent)).size());
    }
    int columnCount(const QModelIndex&) const override { return 1; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || role != Qt::DisplayRole) return QVariant();
        return nodes[size_t(IdOf(index))].text;
    }
    void SetText(int id, const QString& text) {
        nodes[size_t(id)].text = text;
        QModelIndex i = IndexOf(id);
        emit dataChanged(i, i);
    }
    int InsertFirstChild(int parentId, const QString& text) {
        beginInsertRows(IndexOf(parentId), 0, 0);
        int id = int(nodes.size());
        nodes.push_back({parentId, 0, {}, text});
        std::vector<int>& c = ChildrenOf(parentId);
        c.insert(c.begin(), id);
        for (size_t r = 0; r < c.size(); ++r)
            nodes[size_t(c[r])].row = int(r);
        endInsertRows();
        return id;
    }
    void RemoveLeaf(int id) {
        int parentId = nodes[size_t(id)].parent;
        int row = nodes[size_t(id)].row;
        beginRemoveRows(IndexOf(parentId), row, row);
        std::vector<int>& c = ChildrenOf(parentId);
        c.erase(c.begin() + row);
        for (size_t r = 0; r < c.size(); ++r)
            nodes[size_t(c[r])].row = int(r);
        endRemoveRows();
    }
};

void RunQt(int n, double* ms) {
    std::vector<TGenNode> gen = Generate(n);
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    QTreeView view;
    view.setUniformRowHeights(true);
    view.resize(kWidth, kHeight);
    view.show();
    QApplication::processEvents();
    TNodeModel model;
    auto paint = [&] { view.render(&image); };

    double t = NowMs();
    model.Build(gen);
    view.setModel(&model);
    ms[0] = NowMs() - t;

    t = NowMs();
    paint();
    ms[1] = NowMs() - t;

    t = NowMs();
    view.expandAll();
    paint();
    ms[2] = NowMs() - t;

    // The rows in view: the first root's first descendants.
    std::vector<int> rows;
    for (QModelIndex i = view.indexAt(QPoint(5, 2)); i.isValid() && rows.size() < 4; i = view.indexBelow(i))
        rows.push_back(model.IdOf(i));
    t = NowMs();
    model.SetText(rows.at(3), "Changed");
    paint();
    ms[3] = NowMs() - t;

    t = NowMs();
    int added = model.InsertFirstChild(rows.at(2), "Inserted");
    paint();
    ms[4] = NowMs() - t;

    t = NowMs();
    model.RemoveLeaf(added);
    paint();
    ms[5] = NowMs() - t;
    view.setModel(nullptr);
}

// Profiling one step: with XO_PERF_STEP=k and XO_PERF_CTL naming the control fifo of
// `perf record -D -1 --control=fifo:CTL`, the profile is switched on for step k only.
void PerfSwitch(int aStep, bool aOn) {
    const char* step = std::getenv("XO_PERF_STEP");
    const char* ctl = std::getenv("XO_PERF_CTL");
    if (!step || !ctl || std::atoi(step) != aStep) return;
    if (FILE* f = std::fopen(ctl, "w")) {
        std::fputs(aOn ? "enable\n" : "disable\n", f);
        std::fclose(f);
    }
}

// ---- Our side -------------------------------------------------------------------------------
void RunOurs(int n, double* ms) {
    std::vector<TGenNode> gen = Generate(n);
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, kWidth, kHeight);
    auto* tree = new TxoTree(form.get());
    tree->SetParent(form.get());
    tree->SetBounds(0, 0, kWidth, kHeight);
    xo::test::ShowForm(form.get());
    xo::test::Pump();
    // The view paints into its own picture of the window (an image), as QWidget::render paints
    // into the caller's: one paint on each side. Reading a pixel waits for the paint to end; a
    // copy of the picture (xo::test::Render) would be a cost the QTreeView side does not pay.
    auto paint = [&] {
        tree->Repaint();
        if (xo::test::ShownPixel(tree, 1, 1) == CLR_INVALID) std::abort();
    };

    PerfSwitch(0, true);
    double t = NowMs();
    {
        std::vector<TxoDataEntity_Tree*> entities(gen.size());
        for (size_t i = 0; i < gen.size(); ++i) {
            TxoDataEntity_Tree* owner = gen[i].parent < 0 ? nullptr : entities[size_t(gen[i].parent)];
            entities[i] = tree->AddDataEntity(owner);
            entities[i]->SetText(TextOf(int(i)));
        }
    }
    ms[0] = NowMs() - t;
    PerfSwitch(0, false);

    PerfSwitch(1, true);
    t = NowMs();
    paint();
    ms[1] = NowMs() - t;
    PerfSwitch(1, false);

    PerfSwitch(2, true);
    t = NowMs();
    tree->ExpandLevels(kLevels);
    paint();
    ms[2] = NowMs() - t;
    PerfSwitch(2, false);

    TxoDataEntity_Tree* row2 = tree->GetDataEntityFromRow(2);
    TxoDataEntity_Tree* row3 = tree->GetDataEntityFromRow(3);
    PerfSwitch(3, true);
    t = NowMs();
    row3->SetText("Changed");
    paint();
    ms[3] = NowMs() - t;
    PerfSwitch(3, false);

    PerfSwitch(4, true);
    t = NowMs();
    TxoDataEntity_Tree* added = tree->InsertDataEntity(row2, 0);
    added->SetText("Inserted");
    paint();
    ms[4] = NowMs() - t;
    PerfSwitch(4, false);

    PerfSwitch(5, true);
    t = NowMs();
    tree->RemoveDataEntity(added);
    paint();
    ms[5] = NowMs() - t;
    PerfSwitch(5, false);
    // The process ends without tearing down (_Exit): a profile of it shows only the steps.
    (void)form.release();
}

int RunChild(const char* side, int n, int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    double ms[kSteps] = {};
    long rss0, hwm0, rss1, hwm1;
    if (std::strcmp(side, "qt") == 0) {
        QApplication app(argc, argv);
        Memory(rss0, hwm0);
        RunQt(n, ms);
        Memory(rss1, hwm1);
    } else {
        TApplication::Initialize(argc, argv);
        Memory(rss0, hwm0);
        RunOurs(n, ms);
        Memory(rss1, hwm1);
    }
    for (double m : ms)
        std::printf("%.3f ", m);
    std::printf("%ld\n", hwm1 - rss0);
    std::fflush(stdout);
    std::_Exit(0); // the measurements are out; no need to wait for the tear-down
}

// One fresh process: its step times and its peak memory above its start (KiB).
bool Measure(const char* self, const char* side, int n, double* ms, long& kib) {
    std::string cmd = std::string(self) + " --child " + side + " " + std::to_string(n) + " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return false;
    int got = 0;
    for (int i = 0; i < kSteps; ++i)
        got += std::fscanf(p, "%lf", &ms[i]);
    got += std::fscanf(p, "%ld", &kib);
    pclose(p);
    return got == kSteps + 1;
}

void Table(const char* self, const std::vector<int>& sizes) {
    constexpr int kRuns = 3;
    std::printf("Tree view vs QTreeView: medians of %d fresh processes, CPU ms (ratio ours/Qt)\n\n", kRuns);
    std::vector<std::vector<double>> ours(sizes.size()), qt(sizes.size());
    std::vector<long> oursMem(sizes.size()), qtMem(sizes.size());
    for (size_t s = 0; s < sizes.size(); ++s) {
        for (int side = 0; side < 2; ++side) {
            std::vector<std::vector<double>> runs(kSteps);
            std::vector<long> mem;
            for (int r = 0; r < kRuns; ++r) {
                double ms[kSteps];
                long kib = 0;
                if (!Measure(self, side == 0 ? "ours" : "qt", sizes[s], ms, kib)) continue;
                for (int i = 0; i < kSteps; ++i)
                    runs[size_t(i)].push_back(ms[i]);
                mem.push_back(kib);
            }
            std::vector<double>& out = side == 0 ? ours[s] : qt[s];
            for (auto& v : runs) {
                std::sort(v.begin(), v.end());
                out.push_back(v.empty() ? -1 : v[v.size() / 2]);
            }
            std::sort(mem.begin(), mem.end());
            (side == 0 ? oursMem[s] : qtMem[s]) = mem.empty() ? -1 : mem[mem.size() / 2];
        }
    }
    std::printf("| step |");
    for (int n : sizes)
        std::printf(" %d: ours | QTreeView | ratio |", n);
    std::printf("\n|---|");
    for (size_t s = 0; s < sizes.size(); ++s)
        std::printf("---|---|---|");
    std::printf("\n");
    for (int i = 0; i < kSteps; ++i) {
        std::printf("| %s |", kStepNames[i]);
        for (size_t s = 0; s < sizes.size(); ++s) {
            double a = ours[s][size_t(i)], b = qt[s][size_t(i)];
            std::printf(" %.2f | %.2f | %.2f |", a, b, b > 0 ? a / b : 0.0);
        }
        std::printf("\n");
    }
    std::printf("| peak memory above start (MiB) |");
    for (size_t s = 0; s < sizes.size(); ++s)
        std::printf(" %.1f | %.1f | %.2f |", oursMem[s] / 1024.0, qtMem[s] / 1024.0,
                    qtMem[s] > 0 ? double(oursMem[s]) / double(qtMem[s]) : 0.0);
    std::printf("\n| bytes per entity (peak above start / N) |");
    for (size_t s = 0; s < sizes.size(); ++s)
        std::printf(" %.0f | %.0f | |", oursMem[s] * 1024.0 / sizes[s], qtMem[s] * 1024.0 / sizes[s]);
    std::printf("\n\n");
    std::fflush(stdout);
}

// ---- Micro benchmarks (in this process) ---------------------------------------------------
struct TOursInProcess {
    std::unique_ptr<TForm> form;
    TxoTree* tree = nullptr;
    explicit TOursInProcess(int n, bool expand = true) {
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, kWidth, kHeight);
        tree = new TxoTree(form.get());
        tree->SetParent(form.get());
        tree->SetBounds(0, 0, kWidth, kHeight);
        xo::test::ShowForm(form.get());
        std::vector<TGenNode> gen = Generate(n);
        std::vector<TxoDataEntity_Tree*> entities(gen.size());
        for (size_t i = 0; i < gen.size(); ++i) {
            entities[i] = tree->AddDataEntity(gen[i].parent < 0 ? nullptr : entities[size_t(gen[i].parent)]);
            entities[i]->SetText(TextOf(int(i)));
        }
        if (!expand) return;
        tree->ExpandLevels(kLevels);
        tree->Repaint();
    }
};

// Building the tree and the first paint, collapsed.
void BM_BuildAndPaint(benchmark::State& state) {
    for (auto _ : state) {
        TOursInProcess fx(int(state.range(0)), false);
        fx.tree->Repaint();
        state.PauseTiming();
        fx.form.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildAndPaint)->Arg(100000)->Unit(benchmark::kMillisecond);

// Expanding every level, then a paint (collapsing again is not timed).
void BM_ExpandAllAndPaint(benchmark::State& state) {
    TOursInProcess fx(int(state.range(0)), false);
    fx.tree->Repaint();
    for (auto _ : state) {
        fx.tree->ExpandLevels(kLevels);
        fx.tree->Repaint();
        state.PauseTiming();
        for (int i = 0; i < fx.tree->RootDataEntities()->LoadedCount(); ++i)
            static_cast<TxoDataEntity_Tree*>(fx.tree->RootDataEntities()->GetLoaded(i))->SetExpanded(false);
        fx.tree->Repaint();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ExpandAllAndPaint)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Expanding every level of a tree shown collapsed until now (every native node below the roots
// is made), then a paint: the table's step in process.
void BM_FirstExpandAllAndPaint(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto fx = std::make_unique<TOursInProcess>(int(state.range(0)), false);
        fx->tree->Repaint();
        state.ResumeTiming();
        PerfSwitch(2, true);
        fx->tree->ExpandLevels(kLevels);
        fx->tree->Repaint();
        PerfSwitch(2, false);
        state.PauseTiming();
        fx.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstExpandAllAndPaint)->Arg(10000)->Unit(benchmark::kMillisecond);

// Insert a row under a row in view and remove it again, each followed by a paint.
void BM_InsertRemoveAndPaint(benchmark::State& state) {
    TOursInProcess fx(int(state.range(0)));
    TxoDataEntity_Tree* owner = fx.tree->GetDataEntityFromRow(2);
    for (auto _ : state) {
        TxoDataEntity_Tree* e = fx.tree->InsertDataEntity(owner, 0);
        e->SetText("Inserted");
        fx.tree->Repaint();
        fx.tree->RemoveDataEntity(e);
        fx.tree->Repaint();
    }
}
BENCHMARK(BM_InsertRemoveAndPaint)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// What a step's paint costs by itself: the view painted, then composed into an image as the
// table's steps do (nothing changed).
void BM_PaintAndRender(benchmark::State& state) {
    TOursInProcess fx(int(state.range(0)));
    TBitmap image;
    for (auto _ : state) {
        fx.tree->Invalidate();
        fx.tree->Repaint();
        xo::test::Render(fx.tree, &image);
    }
}
BENCHMARK(BM_PaintAndRender)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The same paint without the composition into an image.
void BM_PaintOnly(benchmark::State& state) {
    TOursInProcess fx(int(state.range(0)));
    for (auto _ : state) {
        fx.tree->Invalidate();
        fx.tree->Repaint();
    }
}
BENCHMARK(BM_PaintOnly)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The text of a row in view, then a paint.
void BM_TextAndPaint(benchmark::State& state) {
    TOursInProcess fx(int(state.range(0)));
    TxoDataEntity_Tree* e = fx.tree->GetDataEntityFromRow(3);
    int i = 0;
    for (auto _ : state) {
        e->SetText("Changed " + std::to_string(i++));
        fx.tree->Repaint();
    }
}
BENCHMARK(BM_TextAndPaint)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::strcmp(argv[1], "--child") == 0) return RunChild(argv[2], std::atoi(argv[3]), argc, argv);
    bool million = false, table = true;
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--million") == 0)
            million = true;
        else if (std::strcmp(argv[i], "--no-table") == 0)
            table = false;
        else
            rest.push_back(argv[i]);
    }
    std::vector<int> sizes{10000, 100000};
    if (million) sizes.push_back(1000000);
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    if (table) Table(self.c_str(), sizes);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int n = int(rest.size());
    TApplication::Initialize(n, rest.data());
    benchmark::Initialize(&n, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
