// Shared fixture of the grid view tests: a shown form with a grid view filled with columns and
// rows whose cells say "column,row", and helpers to find a cell's pixels.
#pragma once

#include "gridengine/xoBabGridView.h"
#include "platform/plForms.h"
#include "platform/plTestInput.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace gridviewtest {

// A view that records sorting and allows it on every header cell.
class TTestGridView : public TBabGridView {
public:
    using TBabGridView::TBabGridView;
    bool AllowSort = true;
    std::vector<std::pair<TBabCell*, bool>> Sorts;
    bool CheckSortAllow(TBabCell*) override { return AllowSort; }
    void DoSortCell(TBabCell* cell, bool up) override { Sorts.emplace_back(cell, up); }
    int Layouts() const { return LayoutPasses(); }
};

struct GridViewFixture : ::testing::Test {
    std::unique_ptr<TForm> Form;
    TTestGridView* View = nullptr;
    // Cells of these (column, row) in the root become nested grids of 2 x 2 cells.
    std::vector<std::pair<int, int>> NestedAt;
    int ColumnWidth = 60;

    void Make(int w = 400, int h = 300) {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, w, h);
        View = new TTestGridView(Form.get());
        View->SetParent(Form.get());
        View->SetAlign(alClient);
        View->fInitContent = [](TBabGridView_Custom*, TBabSimpleCellStringData* d) {
            TBabCell* c = d->BabCell();
            d->SetString(std::to_string(c->AxisContentItemX()->ListIndex()) + "," +
                         std::to_string(c->AxisContentItemY()->ListIndex()));
        };
        View->MainGrid()->SetOnCreateCell([this](TBabGridCell* g, TAxisContentItem* x, TAxisContentItem* y) {
            if (g != View->MainGrid()) return babCellTypeSimple;
            for (auto [cx, cy] : NestedAt)
                if (x->ListIndex() == cx && y->ListIndex() == cy) return babCellTypeGrid;
            return babCellTypeSimple;
        });
        View->fOninitSubGridContent = [this](TBabGridView_Custom* v, TBabSubGridCellData* d) {
            TBabGridCell* g = d->BabCell() ? d->BabCell()->AsGridCell() : nullptr;
            if (!g || g == v->MainGrid()) return;
            for (int i = 0; i < 2; ++i) {
                g->AxisContentListX()->AddNew(nullptr);
                g->AxisContentListY()->AddNew(nullptr);
            }
        };
    }

    // Columns and rows (fixed ones first); every column ColumnWidth wide.
    void Fill(int cols, int rows, int fixedCols = 0, int fixedRows = 1) {
        TBabGridCellForViewer* root = View->MainGrid();
        root->SetFixedCols(fixedCols);
        root->SetFixedRows(fixedRows);
        for (int i = 0; i < cols; ++i) {
            TAxisContentItem* it = root->AxisContentListX()->AddNew(nullptr);
            it->SetUserSizeActive(true);
            it->SetUserSize(ColumnWidth);
        }
        for (int i = 0; i < rows; ++i) root->AxisContentListY()->AddNew(nullptr);
    }

    void Show() {
        xo::test::ShowForm(Form.get());
        xo::test::Pump();
    }

    void TearDown() override {
        xo::test::ReleaseButtons();
        Form.reset();
        xo::test::Pump();
    }

    TBabCell* Cell(int x, int y) { return View->MainGrid()->CellMatris()->getCell(x, y); }
    // The middle of a cell's latest drawn rectangle.
    static TPoint Mid(TBabCell* c) {
        const TRect r = c->VisibleRect_Untampered();
        return TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    TColor Pixel(int x, int y) { return xo::test::ShownPixel(View, x, y); }
    void Paint() {
        View->Invalidate();
        xo::test::Pump();
    }
};

} // namespace gridviewtest
