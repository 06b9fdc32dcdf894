// A grid view over 1,000,000 virtual rows next to QTableView over a QAbstractTableModel with the
// same texts, in one run: a type-ahead keystroke whose match lies 900,000 rows on (QTableView:
// keyboardSearch, model->match with MatchStartsWith | MatchWrap), and sorting by the column.
//
// The grid does not sort rows that the application loads on demand (they are bound by index at
// every load, so an order of the grid's would be lost): a sort is refused at once, before any
// row is read; the application sorts its own data in OnColumnSort. The figures show the
// refusal, the application's sort of its own index (the same texts, a stable sort of a
// permutation, which is what it does there) and QTableView's sort through a
// QSortFilterProxyModel.
#include "BenchMain.h"
#include "gridengine/xoBabGridView.h"
#include "grid/xoGrid.h"
#include "platform/plForms.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QSortFilterProxyModel>
#include <QTableView>

#include <algorithm>
#include <fstream>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 1000000;
constexpr int kMatch = 900000;

// The texts of both sides: "r<row>", except one row that begins with "Ze".
std::string RowText(int row) { return row == kMatch ? "Zeta" : "r" + std::to_string(row); }

// Resident memory of the process in MB (the current figure, not the peak).
double RssMb() {
    std::ifstream f("/proc/self/statm");
    long pages = 0, resident = 0;
    f >> pages >> resident;
    return double(resident) * 4096.0 / (1024.0 * 1024.0);
}

// The grid view, with the search itself reachable.
class TBenchGridView : public TBabGridView {
public:
    using TBabGridView::TBabGridView;
    using TBabGridView_Custom::FindTypeAheadRow;
};

struct GridSide {
    std::unique_ptr<TForm> form;
    TBenchGridView* view = nullptr;
    GridSide() {
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 600, 400);
        view = new TBenchGridView(form.get());
        view->SetParent(form.get());
        view->SetAlign(alClient);
        view->fInitContent = [](TBabGridView_Custom*, TBabSimpleCellStringData* d) {
            const int y = d->BabCell()->AxisContentItemY()->ListIndex();
            d->SetString(y == 0 ? "Name" : RowText(y - 1));
        };
        view->fOnGetRowText = [](TBabGridView_Custom*, int, int row, String& text) {
            text = RowText(row - 1);
            return true;
        };
        view->fOnVirtualUnLoad = [](TBabGridCell*, TAxisContentItem*, bool isRow, bool perform, bool& can) {
            if (isRow && !perform) can = true;
        };
        TBabGridCellForViewer* root = view->MainGrid();
        root->SetFixedRows(1);
        TAxisContentItem* col = root->AxisContentListX()->AddNew(nullptr);
        col->SetUserSizeActive(true);
        col->SetUserSize(200);
        root->AxisContentListY()->AddNew(nullptr);
        root->AxisContentListY()->AddUnloaded(kRows);
        form->Show();
        view->Repaint();
        Application()->ProcessMessages();
    }
};

class TTableModel : public QAbstractTableModel {
public:
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : kRows; }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 1; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid()) return {};
        return QString::fromStdString(RowText(index.row()));
    }
};

// A keystroke: the search from the focused row (row 1) to the match, and the focus moved there.
void BM_Grid_TypeAhead_1M(benchmark::State& state) {
    GridSide g;
    TBabGridCellForViewer* root = g.view->MainGrid();
    for (auto _ : state) {
        root->SetFocusedCell(root->CellMatris()->getCell(0, 2));
        const int row = g.view->FindTypeAheadRow(0, 2, "ZE");
        if (row != kMatch + 1) state.SkipWithError("no match");
        root->SetFocusedCell(root->CellMatris()->getCell(0, row));
        benchmark::DoNotOptimize(row);
    }
    state.counters["rss_mb"] = RssMb();
}
BENCHMARK(BM_Grid_TypeAhead_1M)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_QTableView_KeyboardSearch_1M(benchmark::State& state) {
    TTableModel model;
    QTableView view;
    view.setModel(&model);
    view.resize(600, 400);
    view.show();
    QApplication::setKeyboardInputInterval(0); // every search starts afresh
    for (auto _ : state) {
        view.setCurrentIndex(model.index(1, 0));
        view.keyboardSearch("ze");
        if (view.currentIndex().row() != kMatch) state.SkipWithError("no match");
    }
    state.counters["rss_mb"] = RssMb();
}
BENCHMARK(BM_QTableView_KeyboardSearch_1M)->Unit(benchmark::kMillisecond)->Iterations(10);

// The grid's answer to a header click on a virtual grid: refused before any row is read.
void BM_Grid_VirtualSort_Refused_1M(benchmark::State& state) {
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 600, 400);
    auto* grid = new TxoGrid(form.get());
    grid->SetParent(form.get());
    grid->SetAlign(alClient);
    TxoGrid_Column* c = grid->AddColumn();
    c->SetWidth(200);
    c->SetSortEnable(true);
    grid->fInitContent = [](TBabGridView_Custom*, TBabSimpleCellStringData* d) {
        const int y = d->BabCell()->AxisContentItemY()->ListIndex();
        if (y > 0) d->SetString(RowText(y - 1));
    };
    grid->fOnVirtualUnLoad = [](TBabGridCell*, TAxisContentItem*, bool isRow, bool perform, bool& can) {
        if (isRow && !perform) can = true;
    };
    grid->EnsureFixed();
    grid->MainGrid()->AxisContentListY()->AddUnloaded(kRows);
    form->Show();
    grid->Repaint();
    Application()->ProcessMessages();
    const double before = RssMb();
    int refused = 0;
    for (auto _ : state) {
        try {
            grid->SortColumn(0, false);
        } catch (const Exception&) {
            ++refused;
        }
    }
    if (refused != int(state.iterations())) state.SkipWithError("not refused");
    state.counters["loaded_rows"] = grid->MainGrid()->AxisContentListY()->LoadedCount();
    state.counters["rss_growth_mb"] = RssMb() - before;
}
BENCHMARK(BM_Grid_VirtualSort_Refused_1M)->Unit(benchmark::kMillisecond)->Iterations(10);

// What the application does in OnColumnSort instead: a stable sort of its own index by the
// same texts (upper-cased as the grid's sort keys are), then the grid's rows are bound anew.
void BM_Application_SortsItsIndex_1M(benchmark::State& state) {
    std::vector<std::string> texts(kRows);
    for (int i = 0; i < kRows; ++i) {
        texts[size_t(i)] = RowText(i);
        for (char& ch : texts[size_t(i)])
            if (ch >= 'a' && ch <= 'z') ch = char(ch - 32);
    }
    const double before = RssMb();
    for (auto _ : state) {
        std::vector<int> order(kRows);
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return texts[size_t(a)] < texts[size_t(b)]; });
        benchmark::DoNotOptimize(order.data());
    }
    state.counters["index_mb"] = double(kRows) * sizeof(int) / (1024.0 * 1024.0);
    state.counters["rss_growth_mb"] = RssMb() - before;
}
BENCHMARK(BM_Application_SortsItsIndex_1M)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_QTableView_ProxySort_1M(benchmark::State& state) {
    TTableModel model;
    const double before = RssMb();
    for (auto _ : state) {
        QSortFilterProxyModel proxy;
        proxy.setSourceModel(&model);
        QTableView view;
        view.setModel(&proxy);
        proxy.sort(0, Qt::AscendingOrder);
        benchmark::DoNotOptimize(proxy.index(0, 0));
    }
    state.counters["rss_growth_mb"] = RssMb() - before;
}
BENCHMARK(BM_QTableView_ProxySort_1M)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) { return xo::bench::RunOffscreenBenchmarks(argc, argv); }
