// The tree grid next to QTreeView, in one run: a project plan of N rows (100,000 by default;
// --rows N) in phases, work packages and tasks, every node expanded, six columns (name with the
// tree buttons, start, finish, duration, progress, done), a 900x700 window. QTreeView shows a
// QAbstractItemModel over the same plan that gives the same texts, with uniform row heights (the
// grid's rows are of one height too).
//
// Each side runs in a child process of its own (forked before Qt starts), so that one side's
// memory never counts for the other; --reps R children per side (3 by default) and the medians
// are printed. Times are CPU time of the child process:
//   build_paint_ms  the component made, its columns, the N nodes added and expanded (the grid's
//                   tree; the model built and expandAll), shown, and its first paint
//   peak_rss_mb     the child's peak resident memory right after that first paint
//   page_down_ms    one page further down and a paint (median of the frames)
//   jump_end_ms     a jump from the top to the last page and a paint (median of the frames)
//   sort_ms         sorting by the name column and a paint, every subtree under its node: the
//                   grid's own sort (SortColumn, as a header click) against, for QTreeView,
//                   a QSortFilterProxyModel the view shows from the start ("qtreeview_proxy",
//                   whose other figures are those of the view over the proxy) and a model that
//                   sorts its own child lists ("qtreeview", sort_index_ms)
//   close_ms        freeing the component (the form with the grid; the view and its model)
//
// --only grid | qt | qtproxy runs one side (for a profiler), its figures printed as JSON.
// Google Benchmark style flags (--benchmark_min_time=0.01 ...) are accepted and ignored.
#include "BenchProcess.h"
#include "TreeGridBenchPlan.h"
#include "grid/xoGrid.h"
#include "platform/plForms.h"
#include "platform/plMessages.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QTreeView>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

namespace {

using xo::bench::CpuMs;
using xo::bench::Median;
using xo::bench::PeakRssMb;

constexpr int kCols = 6;
constexpr int kWidth = 900, kHeight = 700;
constexpr int kRowHeight = 20;
constexpr int kSortCol = 0;
constexpr int kPageFrames = 30;
constexpr int kJumpFrames = 10;
const int kColWidths[kCols] = {220, 90, 90, 70, 70, 50};
const char* const kHeaders[kCols] = {"Name", "Start", "Finish", "Duration", "Progress", "Done"};

// ---- The plan (the shape of the grid component benchmark's) ------------------------------------

using TTask = xo::bench::TTreeGridTask;
using xo::bench::MakeTreeGridPlan;

std::string DateText(int day) {
    using namespace std::chrono;
    const year_month_day d{sys_days{year{2027} / January / 4} + days{day}};
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", int(d.year()), unsigned(d.month()), unsigned(d.day()));
    return buf;
}

// The text of a cell, the same on both sides.
std::string CellText(const TTask& t, int col) {
    switch (col) {
    case 0:
        return t.Name;
    case 1:
        return DateText(t.StartDay);
    case 2:
        return DateText(t.StartDay + t.Duration);
    case 3:
        return std::to_string(t.Duration);
    case 4:
        return std::to_string(t.Progress) + "%";
    default:
        return t.Done ? "TRUE" : "FALSE";
    }
}

// The first row's name once sorted by name: the least root name (the grid compares upper-cased
// texts, QString compares code units; the plan's root names are "Phase " and digits).
std::string LeastRootName(const std::vector<TTask>& plan) {
    std::string least;
    bool any = false;
    for (const TTask& t : plan)
        if (t.Parent < 0 && (!any || t.Name < least)) {
            least = t.Name;
            any = true;
        }
    return least;
}

using TFigures = std::map<std::string, double>;

// ---- TxoGrid with its tree -------------------------------------------------------------------

TFigures RunGrid(const std::vector<TTask>& plan) {
    TFigures r;
    const double baseRss = PeakRssMb();
    const double t0 = CpuMs();
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, kWidth, kHeight);
    auto* grid = new TxoGrid(form.get());
    grid->SetParent(form.get());
    grid->SetAlign(alClient);
    const TColumnKind kinds[kCols] = {tckSimpleEdit, tckDate, tckDate, tckSimpleEdit, tckSimpleEdit, tckBool};
    for (int c = 0; c < kCols; ++c) {
        TxoGrid_Column* col = grid->AddColumn();
        col->SetHeaderText(kHeaders[c]);
        col->SetWidth(kColWidths[c]);
        col->SetKind(kinds[c]);
        col->SetSortEnable(true);
    }
    grid->Columns()->GetColumn(0)->SetTreeButton(true);
    grid->Columns()->GetColumn(3)->SetNumericSort(true);
    // A node's cells may be made inside AddDataEntity, before the node has its task: that task
    // is the one being added.
    int pending = 0;
    grid->fInitContent = [grid, &plan, &pending](TBabGridView_Custom*, TBabSimpleCellStringData* d) {
        TBabCell* c = d->BabCell();
        TxoDataEntity_GridTreeNode* n = grid->CellToNode(c);
        TxoGrid_Column* col = grid->CellToColumn(c);
        if (!n || !col) return;
        const int ref = n->UserIntegerReference();
        d->SetString(CellText(plan[size_t(ref > 0 ? ref - 1 : pending)], col->Index()));
    };
    grid->SetUseTree(true);
    TxoGridTree* tree = grid->GetTree();
    std::vector<TxoDataEntity_GridTreeNode*> nodes(plan.size());
    for (size_t i = 0; i < plan.size(); ++i) {
        const int p = plan[i].Parent;
        pending = int(i);
        TxoDataEntity_GridTreeNode* n = tree->AddDataEntity(p < 0 ? nullptr : nodes[size_t(p)]);
        n->SetUserIntegerReference(int(i) + 1);
        nodes[i] = n;
    }
    for (TxoDataEntity_GridTreeNode* n : nodes)
        if (n->SubDataListCount() > 0) n->SetExpanded(true);
    form->Show();
    grid->Repaint();
    Application()->ProcessMessages();
    r["build_paint_ms"] = CpuMs() - t0;
    r["peak_rss_mb"] = PeakRssMb();
    r["base_rss_mb"] = baseRss;

    TBabGridCellForViewer* root = grid->MainGrid();
    const int fixed = root->FixedRows();
    const int count = grid->CellCountY();
    r["shown_rows"] = count - fixed;
    const int page = std::max(1, root->VisibleRowCount() - 1);
    r["rows_per_page"] = page;
    const int fixedCols = root->FixedCols();
    if (!plan.empty() && grid->GetText(grid->GetCell(fixedCols, fixed)) != plan[0].Name) r["wrong_text"] = 1;
    auto paint = [&] {
        grid->Repaint();
        Application()->ProcessMessages();
    };
    std::vector<double> frames;
    for (int f = 0; f < kPageFrames; ++f) {
        const double a = CpuMs();
        root->SetTop(std::min(root->Top() + page, std::max(fixed, count - page)));
        paint();
        frames.push_back(CpuMs() - a);
    }
    r["page_down_ms"] = Median(frames);
    frames.clear();
    for (int f = 0; f < kJumpFrames; ++f) {
        root->SetTop(fixed);
        paint();
        const double a = CpuMs();
        root->SetTop(std::max(fixed, count - page));
        paint();
        frames.push_back(CpuMs() - a);
    }
    r["jump_end_ms"] = Median(frames);
    root->SetTop(fixed);
    paint();

    const double s0 = CpuMs();
    grid->SortColumn(kSortCol, false);
    paint();
    r["sort_ms"] = CpuMs() - s0;
    if (!plan.empty() && grid->GetText(grid->GetCell(fixedCols + kSortCol, fixed)) != LeastRootName(plan))
        r["wrong_sort"] = 1;
    r["peak_rss_end_mb"] = PeakRssMb();
    const double c0 = CpuMs();
    form.reset();
    Application()->ProcessMessages();
    r["close_ms"] = CpuMs() - c0;
    return r;
}

// ---- QTreeView -------------------------------------------------------------------------------

// The plan as a tree model: an index's internal id is its task's index; each node keeps its
// children in the order shown.
class TPlanModel : public QAbstractItemModel {
public:
    explicit TPlanModel(const std::vector<TTask>& aPlan)
        : fPlan(aPlan), fRow(aPlan.size()), fChildren(aPlan.size()) {
        for (size_t i = 0; i < aPlan.size(); ++i) {
            std::vector<int>& siblings = ChildrenOf(aPlan[i].Parent);
            fRow[i] = int(siblings.size());
            siblings.push_back(int(i));
        }
    }
    QModelIndex index(int row, int column, const QModelIndex& parent) const override {
        const std::vector<int>& c = ChildrenOf(Id(parent));
        if (row < 0 || row >= int(c.size()) || column < 0 || column >= kCols) return {};
        return createIndex(row, column, quintptr(c[size_t(row)]));
    }
    QModelIndex parent(const QModelIndex& child) const override {
        const int id = Id(child);
        if (id < 0) return {};
        const int p = fPlan[size_t(id)].Parent;
        return p < 0 ? QModelIndex() : createIndex(fRow[size_t(p)], 0, quintptr(p));
    }
    int rowCount(const QModelIndex& parent) const override {
        if (parent.column() > 0) return 0;
        return int(ChildrenOf(Id(parent)).size());
    }
    int columnCount(const QModelIndex&) const override { return kCols; }
    QVariant data(const QModelIndex& index, int role) const override {
        // Rows as high as the grid's, so that a page holds as many.
        if (role == Qt::SizeHintRole && index.isValid()) return QSize(kColWidths[index.column()], kRowHeight);
        if (role != Qt::DisplayRole || !index.isValid()) return {};
        return QString::fromStdString(CellText(fPlan[size_t(Id(index))], index.column()));
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (role == Qt::DisplayRole && o == Qt::Horizontal && section >= 0 && section < kCols)
            return QString::fromLatin1(kHeaders[section]);
        return QAbstractItemModel::headerData(section, o, role);
    }
    // The model that sorts itself: a stable sort of every child list by the column's texts; the
    // view's persistent indexes (its expanded nodes) follow their nodes.
    void sort(int column, Qt::SortOrder order) override {
        emit layoutAboutToBeChanged();
        const QModelIndexList before = persistentIndexList();
        std::vector<QString> keys(fPlan.size());
        for (size_t i = 0; i < fPlan.size(); ++i)
            keys[i] = QString::fromStdString(CellText(fPlan[i], column));
        auto sortList = [&](std::vector<int>& list) {
            std::stable_sort(list.begin(), list.end(), [&](int a, int b) {
                return order == Qt::AscendingOrder ? keys[size_t(a)] < keys[size_t(b)]
                                                   : keys[size_t(b)] < keys[size_t(a)];
            });
            for (size_t r = 0; r < list.size(); ++r)
                fRow[size_t(list[r])] = int(r);
        };
        sortList(fRoots);
        for (std::vector<int>& c : fChildren)
            sortList(c);
        QModelIndexList after;
        after.reserve(before.size());
        for (const QModelIndex& i : before)
            after.push_back(createIndex(fRow[size_t(Id(i))], i.column(), i.internalId()));
        changePersistentIndexList(before, after);
        emit layoutChanged();
    }

private:
    static int Id(const QModelIndex& i) { return i.isValid() ? int(i.internalId()) : -1; }
    std::vector<int>& ChildrenOf(int id) { return id < 0 ? fRoots : fChildren[size_t(id)]; }
    const std::vector<int>& ChildrenOf(int id) const { return id < 0 ? fRoots : fChildren[size_t(id)]; }
    const std::vector<TTask>& fPlan;
    std::vector<int> fRow;
    std::vector<std::vector<int>> fChildren;
    std::vector<int> fRoots;
};

TFigures RunQt(const std::vector<TTask>& plan, bool throughProxy) {
    TFigures r;
    const double baseRss = PeakRssMb();
    const double t0 = CpuMs();
    auto model = std::make_unique<TPlanModel>(plan);
    std::unique_ptr<QSortFilterProxyModel> proxy;
    if (throughProxy) {
        proxy = std::make_unique<QSortFilterProxyModel>();
        proxy->setSourceModel(model.get());
    }
    QAbstractItemModel* shown = proxy ? static_cast<QAbstractItemModel*>(proxy.get()) : model.get();
    auto view = std::make_unique<QTreeView>();
    view->setUniformRowHeights(true);
    for (int c = 0; c < kCols; ++c)
        view->header()->resizeSection(c, kColWidths[c]);
    view->setModel(shown);
    for (int c = 0; c < kCols; ++c)
        view->setColumnWidth(c, kColWidths[c]);
    view->expandAll();
    view->resize(kWidth, kHeight);
    view->show();
    view->viewport()->repaint();
    QApplication::processEvents();
    r["build_paint_ms"] = CpuMs() - t0;
    r["peak_rss_mb"] = PeakRssMb();
    r["base_rss_mb"] = baseRss;

    QScrollBar* bar = view->verticalScrollBar();
    const int page = std::max(1, bar->pageStep());
    r["rows_per_page"] = page;
    r["shown_rows"] = bar->maximum() + page;
    if (!plan.empty() && shown->index(0, 0).data().toString().toStdString() != plan[0].Name)
        r["wrong_text"] = 1;
    auto paint = [&] {
        view->viewport()->repaint();
        QApplication::processEvents();
    };
    std::vector<double> frames;
    for (int f = 0; f < kPageFrames; ++f) {
        const double a = CpuMs();
        bar->setValue(bar->value() + page);
        paint();
        frames.push_back(CpuMs() - a);
    }
    r["page_down_ms"] = Median(frames);
    frames.clear();
    for (int f = 0; f < kJumpFrames; ++f) {
        view->scrollToTop();
        paint();
        const double a = CpuMs();
        view->scrollToBottom();
        paint();
        frames.push_back(CpuMs() - a);
    }
    r["jump_end_ms"] = Median(frames);
    view->scrollToTop();
    paint();

    const std::string least = LeastRootName(plan);
    const double s0 = CpuMs();
    if (proxy)
        proxy->sort(kSortCol, Qt::AscendingOrder);
    else
        model->sort(kSortCol, Qt::AscendingOrder);
    paint();
    r[proxy ? "sort_ms" : "sort_index_ms"] = CpuMs() - s0;
    if (!plan.empty() && shown->index(0, kSortCol).data().toString().toStdString() != least)
        r["wrong_sort"] = 1;
    // The nodes stay expanded through the sort.
    if (!plan.empty() && view->isExpanded(shown->index(0, 0)) == false) r["collapsed_after_sort"] = 1;
    r["peak_rss_end_mb"] = PeakRssMb();
    const double c0 = CpuMs();
    view.reset();
    proxy.reset();
    model.reset();
    QApplication::processEvents();
    r["close_ms"] = CpuMs() - c0;
    return r;
}

// ---- One side in a child process -------------------------------------------------------------

enum TSide { sideGrid, sideQt, sideQtProxy };

// Runs one side in a forked child and returns its figures (empty when the child failed).
TFigures RunChild(TSide side, int rows, int argc, char** argv) {
    int fd[2];
    if (pipe(fd) != 0) return {};
    const pid_t pid = fork();
    if (pid < 0) return {};
    if (pid == 0) {
        close(fd[0]);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        TApplication::Initialize(argc, argv);
        Application();
        const std::vector<TTask> plan = MakeTreeGridPlan(rows);
        const TFigures r = side == sideGrid ? RunGrid(plan) : RunQt(plan, side == sideQtProxy);
        std::ostringstream out;
        for (const auto& [k, v] : r)
            out << k << ' ' << v << '\n';
        const std::string s = out.str();
        size_t done = 0;
        while (done < s.size()) {
            const ssize_t n = write(fd[1], s.data() + done, s.size() - done);
            if (n <= 0) break;
            done += size_t(n);
        }
        close(fd[1]);
        _exit(0); // the parent reads the figures; nothing else to tear down
    }
    close(fd[1]);
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = read(fd[0], buf, sizeof buf)) > 0;)
        text.append(buf, size_t(n));
    close(fd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    TFigures r;
    std::istringstream in(text);
    std::string k;
    double v = 0;
    while (in >> k >> v)
        r[k] = v;
    return r;
}

TFigures Medians(const std::vector<TFigures>& runs) {
    std::map<std::string, std::vector<double>> all;
    for (const TFigures& f : runs)
        for (const auto& [k, v] : f)
            all[k].push_back(v);
    TFigures r;
    for (auto& [k, v] : all)
        r[k] = Median(v);
    return r;
}

void PrintJsonObject(const char* name, const TFigures& f, bool first) {
    std::printf("%s\"%s\": {", first ? "" : ", ", name);
    bool firstKey = true;
    for (const auto& [k, v] : f) {
        std::printf("%s\"%s\": %.3f", firstKey ? "" : ", ", k.c_str(), v);
        firstKey = false;
    }
    std::printf("}");
}

} // namespace

int main(int argc, char** argv) {
    int rows = 100000, reps = 3;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rows") == 0 && i + 1 < argc)
            rows = std::max(0, std::atoi(argv[++i]));
        else if (std::strncmp(argv[i], "--rows=", 7) == 0)
            rows = std::max(0, std::atoi(argv[i] + 7));
        else if (std::strcmp(argv[i], "--reps") == 0 && i + 1 < argc)
            reps = std::max(1, std::atoi(argv[++i]));
        else if (std::strncmp(argv[i], "--reps=", 7) == 0)
            reps = std::max(1, std::atoi(argv[i] + 7));
        else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc)
            only = argv[++i];
        // anything else (Google Benchmark's flags) is ignored
    }
    // The children get no arguments of ours.
    char* childArgv[] = {argv[0], nullptr};

    if (only == "grid" || only == "qt" || only == "qtproxy") {
        const TSide side = only == "grid" ? sideGrid : only == "qt" ? sideQt : sideQtProxy;
        const TFigures f = RunChild(side, rows, 1, childArgv);
        if (f.empty()) return 1;
        std::printf("{\"rows\": %d, ", rows);
        PrintJsonObject(side == sideGrid ? "txogrid"
                        : side == sideQt ? "qtreeview"
                                         : "qtreeview_proxy",
                        f, true);
        std::printf("}\n");
        return 0;
    }
    std::vector<TFigures> gridRuns, qtRuns, proxyRuns;
    for (int i = 0; i < reps; ++i) {
        TFigures g = RunChild(sideGrid, rows, 1, childArgv);
        TFigures q = RunChild(sideQt, rows, 1, childArgv);
        TFigures p = RunChild(sideQtProxy, rows, 1, childArgv);
        if (g.empty() || q.empty() || p.empty()) {
            std::fprintf(stderr, "a child failed (%s)\n",
                         g.empty()   ? "TxoGrid"
                         : q.empty() ? "QTreeView"
                                     : "QTreeView over a proxy");
            return 1;
        }
        gridRuns.push_back(g);
        qtRuns.push_back(q);
        proxyRuns.push_back(p);
    }
    const TFigures g = Medians(gridRuns), q = Medians(qtRuns), p = Medians(proxyRuns);
    auto get = [](const TFigures& f, const char* k) {
        auto it = f.find(k);
        return it == f.end() ? 0.0 : it->second;
    };
    auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };

    std::printf(
        "Tree grid (TxoGrid with its tree, all expanded) vs QTreeView (tree model, uniform row heights): "
        "%d rows x %d columns, %dx%d, CPU ms of the child process, medians of %d runs per side\n",
        rows, kCols, kWidth, kHeight, reps);
    std::printf("%-30s %12s %12s %8s %14s %8s\n", "", "TxoGrid", "QTreeView", "ratio", "QTreeView+proxy",
                "ratio");
    const char* keys[][2] = {
        {"build_paint_ms", "build + first paint, ms"},  {"peak_rss_mb", "peak RSS after paint, MB"},
        {"page_down_ms", "page down, ms/frame"},        {"jump_end_ms", "jump to end, ms/frame"},
        {"peak_rss_end_mb", "peak RSS at the end, MB"}, {"close_ms", "freeing the component, ms"}};
    for (auto& k : keys) {
        const double a = get(g, k[0]), b = get(q, k[0]), c = get(p, k[0]);
        std::printf("%-30s %12.2f %12.2f %8.2f %14.2f %8.2f\n", k[1], a, b, ratio(a, b), c, ratio(a, c));
    }
    std::printf("%-30s %12.2f %12.2f %8.2f %14.2f %8.2f\n", "sort by name (+ paint), ms", get(g, "sort_ms"),
                get(q, "sort_index_ms"), ratio(get(g, "sort_ms"), get(q, "sort_index_ms")), get(p, "sort_ms"),
                ratio(get(g, "sort_ms"), get(p, "sort_ms")));
    std::printf("%-30s %12.0f %12.0f %8s %14.0f\n", "rows shown (all expanded)", get(g, "shown_rows"),
                get(q, "shown_rows"), "", get(p, "shown_rows"));
    std::printf("%-30s %12.0f %12.0f %8s %14.0f\n", "rows per page", get(g, "rows_per_page"),
                get(q, "rows_per_page"), "", get(p, "rows_per_page"));
    std::printf("(QTreeView: its own model sorting its child lists; QTreeView+proxy: the view over a "
                "QSortFilterProxyModel from the start, sorted through it)\n");
    if (get(g, "wrong_text") || get(g, "wrong_sort") || get(q, "wrong_sort") || get(p, "wrong_sort") ||
        get(q, "collapsed_after_sort") || get(p, "collapsed_after_sort"))
        std::printf("WARNING: a side showed wrong texts or lost its expanded nodes (grid text %g, grid sort "
                    "%g, Qt sort %g, "
                    "proxy sort %g, collapsed %g / %g)\n",
                    get(g, "wrong_text"), get(g, "wrong_sort"), get(q, "wrong_sort"), get(p, "wrong_sort"),
                    get(q, "collapsed_after_sort"), get(p, "collapsed_after_sort"));

    // The same figures as JSON.
    std::printf("{\"rows\": %d, \"columns\": %d, \"runs\": %d, ", rows, kCols, reps);
    PrintJsonObject("txogrid", g, true);
    PrintJsonObject("qtreeview", q, false);
    PrintJsonObject("qtreeview_proxy", p, false);
    std::printf("}\n");
    return 0;
}
