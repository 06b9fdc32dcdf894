// TxoGrid filled through AddRow next to QTableView over a QAbstractTableModel giving the same
// texts, in one run: 20 text columns, N rows (10,000 by default; --rows N), a 1600x900 window.
//
// Each side runs in a child process of its own (forked before Qt starts), so that one side's
// memory never counts for the other; --reps R children per side (3 by default, 1 from 1,000,000
// rows) and the medians are printed. Times are CPU time of the child process, not wall time:
//   build_paint_ms  the component made, the columns, the N rows, shown, and its first paint;
//                   the grid as an application fills it (one object per row, AddRow, texts in
//                   fInitContent), QTableView with its model set
//   peak_rss_mb     the child's peak resident memory right after that first paint
//   page_down_ms    one page further down and a paint (median of the frames)
//   jump_end_ms     a jump from the top to the last page and a paint (median of the frames)
//   sort_ms         sorting by a text column and a paint: the grid's own sort (a header click's
//                   SortColumn) against a QSortFilterProxyModel over the model, and against a
//                   model that sorts an index list of its rows
//   close_ms        freeing the component (the form with the grid; the view and its model)
//
// --only grid | --only qt runs one side (for a profiler), its figures printed as JSON.
// Google Benchmark style flags (--benchmark_min_time=0.01 ...) are accepted and ignored.
#include "BenchProcess.h"
#include "grid/xoGrid.h"
#include "platform/plForms.h"
#include "platform/plMessages.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QTableView>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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

constexpr int kCols = 20;
constexpr int kColWidth = 80;
constexpr int kRowHeight = 20;
constexpr int kWidth = 1600, kHeight = 900;
constexpr int kSortCol = 1;
constexpr int kPageFrames = 30;
constexpr int kJumpFrames = 10;

// The text of a cell, the same on both sides: a name in the first column, codes elsewhere
// (column 1, the sort column, in no particular order of the rows).
std::string CellText(int id, int col) {
    if (col == 0) return "Task " + std::to_string(id);
    uint32_t h = uint32_t(id) * 2654435761u ^ uint32_t(col) * 40503u;
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    std::string s(1, char('A' + h % 26));
    return s + std::to_string(h % 1000000);
}

using TFigures = std::map<std::string, double>;

// ---- TxoGrid -----------------------------------------------------------------------------

// The application object a row stands for.
class TRowObject : public TObject {
public:
    int Id = 0;
};

TFigures RunGrid(int rows) {
    TFigures r;
    const double baseRss = PeakRssMb();
    const double t0 = CpuMs();
    std::vector<TRowObject> objects(static_cast<size_t>(rows));
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, kWidth, kHeight);
    auto* grid = new TxoGrid(form.get());
    grid->SetParent(form.get());
    grid->SetAlign(alClient);
    for (int c = 0; c < kCols; ++c) {
        TxoGrid_Column* col = grid->AddColumn();
        col->SetHeaderText("Column " + std::to_string(c));
        col->SetWidth(kColWidth);
        col->SetSortEnable(true);
    }
    grid->fInitContent = [grid](TBabGridView_Custom*, TBabSimpleCellStringData* d) {
        TBabCell* c = d->BabCell();
        if (c->IsFixed()) return;
        auto* o = dynamic_cast<TRowObject*>(c->AxisContentItemY()->Value());
        TxoGrid_Column* col = grid->CellToColumn(c);
        if (o && col) d->SetString(CellText(o->Id, col->Index()));
    };
    for (int i = 0; i < rows; ++i) {
        objects[size_t(i)].Id = i;
        grid->AddRow(&objects[size_t(i)]);
    }
    form->Show();
    grid->Repaint();
    Application()->ProcessMessages();
    r["build_paint_ms"] = CpuMs() - t0;
    r["peak_rss_mb"] = PeakRssMb();
    r["base_rss_mb"] = baseRss;

    TBabGridCellForViewer* root = grid->MainGrid();
    const int fixed = root->FixedRows();
    const int count = grid->CellCountY();
    const int page = std::max(1, root->VisibleRowCount() - 1);
    r["rows_per_page"] = page;
    const int fixedCols = root->FixedCols();
    if (rows > 0 && grid->GetText(grid->GetCell(fixedCols, fixed)) != CellText(0, 0)) r["wrong_text"] = 1;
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
    // The first shown row after the sort holds the smallest text of the column.
    std::string least = CellText(0, kSortCol);
    for (int i = 1; i < rows; ++i) least = std::min(least, CellText(i, kSortCol));
    if (rows > 0 && grid->GetText(grid->GetCell(fixedCols + kSortCol, fixed)) != least) r["wrong_sort"] = 1;
    r["peak_rss_end_mb"] = PeakRssMb();
    const double c0 = CpuMs();
    form.reset();
    Application()->ProcessMessages();
    r["close_ms"] = CpuMs() - c0;
    return r;
}

// ---- QTableView ----------------------------------------------------------------------------

class TTableModel : public QAbstractTableModel {
public:
    explicit TTableModel(int rows) : fOrder(size_t(rows)) { std::iota(fOrder.begin(), fOrder.end(), 0); }
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(fOrder.size()); }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : kCols; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid()) return {};
        return QString::fromStdString(CellText(fOrder[size_t(index.row())], index.column()));
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (role == Qt::DisplayRole && o == Qt::Horizontal) return QStringLiteral("Column %1").arg(section);
        return QAbstractTableModel::headerData(section, o, role);
    }
    // The model that sorts itself: a stable sort of its index list by the column's texts.
    void sort(int column, Qt::SortOrder order) override {
        emit layoutAboutToBeChanged();
        std::vector<QString> keys(fOrder.size());
        for (size_t i = 0; i < fOrder.size(); ++i) keys[i] = QString::fromStdString(CellText(int(i), column));
        std::stable_sort(fOrder.begin(), fOrder.end(), [&](int a, int b) {
            return order == Qt::AscendingOrder ? keys[size_t(a)] < keys[size_t(b)] : keys[size_t(b)] < keys[size_t(a)];
        });
        emit layoutChanged();
    }

private:
    std::vector<int> fOrder;
};

TFigures RunQt(int rows) {
    TFigures r;
    const double baseRss = PeakRssMb();
    const double t0 = CpuMs();
    auto model = std::make_unique<TTableModel>(rows);
    auto view = std::make_unique<QTableView>();
    view->horizontalHeader()->setDefaultSectionSize(kColWidth);
    view->verticalHeader()->setDefaultSectionSize(kRowHeight); // as many rows a page as the grid
    view->setModel(model.get());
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

    std::string least = CellText(0, kSortCol);
    for (int i = 1; i < rows; ++i) least = std::min(least, CellText(i, kSortCol));
    {
        const double s0 = CpuMs();
        QSortFilterProxyModel proxy;
        proxy.setSourceModel(model.get());
        view->setModel(&proxy);
        proxy.sort(kSortCol, Qt::AscendingOrder);
        paint();
        r["sort_ms"] = CpuMs() - s0;
        if (rows > 0 && proxy.index(0, kSortCol).data().toString().toStdString() != least) r["wrong_sort"] = 1;
        view->setModel(model.get());
        paint();
    }
    {
        const double s0 = CpuMs();
        model->sort(kSortCol, Qt::AscendingOrder);
        paint();
        r["sort_index_ms"] = CpuMs() - s0;
        if (rows > 0 && model->index(0, kSortCol).data().toString().toStdString() != least) r["wrong_sort"] = 1;
    }
    r["peak_rss_end_mb"] = PeakRssMb();
    const double c0 = CpuMs();
    view.reset();
    model.reset();
    QApplication::processEvents();
    r["close_ms"] = CpuMs() - c0;
    return r;
}

// ---- One side in a child process -------------------------------------------------------------

// Runs one side in a forked child and returns its figures (empty when the child failed).
TFigures RunChild(bool grid, int rows, int argc, char** argv) {
    int fd[2];
    if (pipe(fd) != 0) return {};
    const pid_t pid = fork();
    if (pid < 0) return {};
    if (pid == 0) {
        close(fd[0]);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        TApplication::Initialize(argc, argv);
        Application();
        const TFigures r = grid ? RunGrid(rows) : RunQt(rows);
        std::ostringstream out;
        for (const auto& [k, v] : r) out << k << ' ' << v << '\n';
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
    for (ssize_t n; (n = read(fd[0], buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
    close(fd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    TFigures r;
    std::istringstream in(text);
    std::string k;
    double v = 0;
    while (in >> k >> v) r[k] = v;
    return r;
}

TFigures Medians(const std::vector<TFigures>& runs) {
    std::map<std::string, std::vector<double>> all;
    for (const TFigures& f : runs)
        for (const auto& [k, v] : f) all[k].push_back(v);
    TFigures r;
    for (auto& [k, v] : all) r[k] = Median(v);
    return r;
}

} // namespace

int main(int argc, char** argv) {
    int rows = 10000, reps = 0;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rows") == 0 && i + 1 < argc) rows = std::max(0, std::atoi(argv[++i]));
        else if (std::strncmp(argv[i], "--rows=", 7) == 0) rows = std::max(0, std::atoi(argv[i] + 7));
        else if (std::strcmp(argv[i], "--reps") == 0 && i + 1 < argc) reps = std::max(1, std::atoi(argv[++i]));
        else if (std::strncmp(argv[i], "--reps=", 7) == 0) reps = std::max(1, std::atoi(argv[i] + 7));
        else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) only = argv[++i];
        // anything else (Google Benchmark's flags) is ignored
    }
    if (reps == 0) reps = rows >= 1000000 ? 1 : 3;
    // The children get no arguments of ours.
    char* childArgv[] = {argv[0], nullptr};

    if (only == "grid" || only == "qt") {
        const TFigures f = RunChild(only == "grid", rows, 1, childArgv);
        if (f.empty()) return 1;
        std::printf("{\"rows\": %d, \"%s\": {", rows, only == "grid" ? "txogrid" : "qtableview");
        bool first = true;
        for (const auto& [k, v] : f) {
            std::printf("%s\"%s\": %.3f", first ? "" : ", ", k.c_str(), v);
            first = false;
        }
        std::printf("}}\n");
        return 0;
    }
    std::vector<TFigures> gridRuns, qtRuns;
    for (int i = 0; i < reps; ++i) {
        TFigures g = RunChild(true, rows, 1, childArgv);
        TFigures q = RunChild(false, rows, 1, childArgv);
        if (g.empty() || q.empty()) {
            std::fprintf(stderr, "a child failed (%s)\n", g.empty() ? "TxoGrid" : "QTableView");
            return 1;
        }
        gridRuns.push_back(g);
        qtRuns.push_back(q);
    }
    const TFigures g = Medians(gridRuns), q = Medians(qtRuns);
    auto get = [](const TFigures& f, const char* k) {
        auto it = f.find(k);
        return it == f.end() ? 0.0 : it->second;
    };

    std::printf("TxoGrid (AddRow) vs QTableView (table model): %d rows x %d text columns, %dx%d, "
                "CPU ms of the child process, medians of %d runs per side\n",
                rows, kCols, kWidth, kHeight, reps);
    std::printf("%-28s %14s %14s %9s\n", "", "TxoGrid", "QTableView", "ratio");
    const char* keys[][2] = {{"build_paint_ms", "build + first paint, ms"},
                             {"peak_rss_mb", "peak RSS after paint, MB"},
                             {"page_down_ms", "page down, ms/frame"},
                             {"jump_end_ms", "jump to end, ms/frame"},
                             {"sort_ms", "sort (QSortFilterProxy), ms"},
                             {"peak_rss_end_mb", "peak RSS at the end, MB"},
                             {"close_ms", "freeing the component, ms"}};
    for (auto& k : keys) {
        const double a = get(g, k[0]), b = get(q, k[0]);
        std::printf("%-28s %14.2f %14.2f %9.2f\n", k[1], a, b, b > 0 ? a / b : 0.0);
    }
    std::printf("%-28s %14.2f %14.2f %9.2f\n", "sort (model's index), ms", get(g, "sort_ms"),
                get(q, "sort_index_ms"), get(q, "sort_index_ms") > 0 ? get(g, "sort_ms") / get(q, "sort_index_ms") : 0.0);
    const double gb = (get(g, "peak_rss_mb") - get(g, "base_rss_mb")) * 1048576.0;
    const double qb = (get(q, "peak_rss_mb") - get(q, "base_rss_mb")) * 1048576.0;
    if (rows > 0)
        std::printf("%-28s %14.1f %14.1f\n", "bytes per cell over start", gb / (double(rows) * kCols),
                    qb / (double(rows) * kCols));
    std::printf("%-28s %14.0f %14.0f\n", "rows per page", get(g, "rows_per_page"), get(q, "rows_per_page"));
    if (get(g, "wrong_text") || get(g, "wrong_sort") || get(q, "wrong_sort"))
        std::printf("WARNING: a side showed wrong texts (grid text %g, grid sort %g, Qt sort %g)\n",
                    get(g, "wrong_text"), get(g, "wrong_sort"), get(q, "wrong_sort"));

    // The same figures as JSON.
    std::printf("{\"rows\": %d, \"columns\": %d, \"runs\": %d", rows, kCols, reps);
    for (const auto& [name, f] : {std::pair<const char*, const TFigures*>{"txogrid", &g}, {"qtableview", &q}}) {
        std::printf(", \"%s\": {", name);
        bool first = true;
        for (const auto& [k, v] : *f) {
            std::printf("%s\"%s\": %.3f", first ? "" : ", ", k.c_str(), v);
            first = false;
        }
        std::printf("}");
    }
    std::printf("}\n");
    return 0;
}
