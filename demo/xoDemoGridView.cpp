/*
 * Builds a window whose grid has one header row and 1,000,000 data rows that are announced but not
 * loaded, so cells exist only for rows in view. Each cell's text is worked out again from its
 * column and row index whenever the cell is made, and nothing is kept per row. The handlers set in
 * the constructor decide, cell by cell, which cells are nested 2-by-2 grids, what each cell shows,
 * which in-place editor it gets and whether it may be edited. TDemoGrid adds the status list and
 * lets any column sort.
 */
#include "demo/xoDemoGridView.h"

#include "gridengine/xoBabGridView.h"
#include "platform/plDateUtils.h"

#include <algorithm>
#include <array>
#include <string>

namespace {
constexpr int kRows = 1000000;
const std::array<const char*, 7> kHeads = {"#", "Task", "Notes", "Done", "Due", "Status", "Split"};
const std::array<int, 7> kWidths = {70, 180, 220, 50, 100, 110, 150};
const std::array<const char*, 4> kStates = {"Planned", "Running", "Waiting", "Finished"};
const std::array<const char*, 6> kVerbs = {"Review", "Order", "Install", "Test", "Paint", "Deliver"};
const std::array<const char*, 6> kThings = {"pumps", "wiring", "windows", "roof", "boiler", "doors"};

// The drop-down of the status column offers the four states.
class TDemoGrid : public TBabGridView {
public:
    using TBabGridView::TBabGridView;
    // Fills the drop-down with the four states each time the shared combo editor is set up for a
    // cell; every other editor goes to the base class unchanged.
    String InitEditor(TWinControl* editor, TBabCell* cell) override {
        if (editor == InplaceComboEditor()) InplaceComboEditor()->SetItems({kStates.begin(), kStates.end()});
        return TBabGridView::InitEditor(editor, cell);
    }
    // Lets a header click sort on any cell.
    bool CheckSortAllow(TBabCell*) override { return true; }
};

String CellText(int col, int row) {
    // Multiplies the row by a fixed constant, wrapping as unsigned, and takes different bit ranges
    // for the task, the check box and the status, so those columns vary independently. For row 1,
    // h % 6 = 1 and (h >> 8) % 6 = 1 give "Order wiring", (h >> 4) % 3 = 0 gives TRUE and (h >>
    // 12) % 4 = 3 gives Finished.
    const unsigned h = unsigned(row) * 2654435761u;
    switch (col) {
    case 0: return std::to_string(row);
    case 1: return String(kVerbs[h % 6]) + " " + kThings[(h >> 8) % 6];
    case 2: return row % 5 == 0 ? "Call the supplier first" : "";
    case 3: return (h >> 4) % 3 == 0 ? "TRUE" : "FALSE";
    // The dates repeat every 365 rows: row 366 shows the same day as row 1.
    case 4: return FormatDateTime("yyyy-mm-dd", EncodeDate(2027, 1, 4) + double(row % 365));
    case 5: return kStates[(h >> 12) % 4];
    default: return "";
    }
}
} // namespace

TDemoGridViewForm::TDemoGridViewForm(TComponent* AOwner) : TForm(AOwner) {
    SetName("GridViewForm");
    SetCaption("Grid view: 1,000,000 virtual rows");
    SetBounds(80, 80, 920, 520);
    fGrid = new TDemoGrid(this);
    fGrid->SetParent(this);
    fGrid->SetAlign(alClient);
    TBabGridView* g = fGrid;
    // When only asked (perform false) the answer is yes; the unload itself needs no work, because
    // a row is made again from its index.
    g->fOnVirtualUnLoad = [](TBabGridCell*, TAxisContentItem*, bool, bool perform, bool& can) {
        if (!perform) can = true;
    };
    // Only the main grid's own cells in column 6 of data rows 1, 5, 9, … (row % 4 == 1) become
    // nested grids: row 5 gets one, row 6 does not.
    g->MainGrid()->SetOnCreateCell([g](TBabGridCell* caller, TAxisContentItem* x, TAxisContentItem* y) {
        return caller == g->MainGrid() && x->ListIndex() == 6 && y->ListIndex() > 0 && y->ListIndex() % 4 == 1
                   ? babCellTypeGrid
                   : babCellTypeSimple;
    });
    g->fOninitSubGridContent = [](TBabGridView_Custom* v, TBabSubGridCellData* d) {
        TBabGridCell* sub = d->BabCell() ? d->BabCell()->AsGridCell() : nullptr;
        if (!sub || sub == v->MainGrid()) return;
        // Each nested grid gets two columns 74 pixels wide and two rows.
        for (int i = 0; i < 2; ++i) {
            TAxisContentItem* c = sub->AxisContentListX()->AddNew(nullptr);
            c->SetUserSizeActive(true);
            c->SetUserSize(74);
            sub->AxisContentListY()->AddNew(nullptr);
        }
    };
    g->fInitContent = [](TBabGridView_Custom* v, TBabSimpleCellStringData* d) {
        TBabCell* c = d->BabCell();
        const int col = c->AxisContentItemX()->ListIndex(), row = c->AxisContentItemY()->ListIndex();
        // In a nested grid, column 0 reads "Crew 1", "Crew 2" and the other column reads "2 h",
        // then "5 h" (2 + row * 3).
        if (c->getGridCell() != v->MainGrid()) {
            d->SetString(col == 0 ? "Crew " + std::to_string(row + 1) : std::to_string(2 + row * 3) + " h");
            return;
        }
        if (row == 0) {
            // The clamp makes a column past the seventh reuse the last heading instead of indexing
            // past the array.
            d->SetString(kHeads[size_t(std::clamp(col, 0, 6))]);
            return;
        }
        d->SetIsBoolean(col == 3);
        d->SetString(CellText(col, row));
    };
    g->fOnChooseEditor = [](TBabGridView_Custom*, TBabSimpleCellStringData* d, TBabEditorType& t) {
        // Only the main grid's cells get the memo, date or list editor; nested grid cells keep the
        // default editor.
        if (d->BabCell()->getGridCell() != d->BabCell()->GetViewerGridCell()) return;
        switch (d->BabCell()->AxisContentItemX()->ListIndex()) {
        case 2: t = babETMemo; break;
        case 4: t = babETDateTime; break;
        case 5: t = babETCombo; break;
        default: break;
        }
    };
    // The row-number column of the main grid is read-only, while every column of a nested grid can
    // be edited.
    g->fOnEditorCanModify = [](TBabGridView_Custom*, TBabCell* c) { return c->AxisContentItemX()->ListIndex() != 0 || c->getGridCell() != c->GetViewerGridCell(); };
    TBabGridCellForViewer* root = g->MainGrid();
    root->SetFixedRows(1);
    root->SetFixedCols(1);
    for (int w : kWidths) {
        TAxisContentItem* it = root->AxisContentListX()->AddNew(nullptr);
        it->SetUserSizeActive(true);
        it->SetUserSize(w);
    }
    // One loaded header row, matching SetFixedRows(1), is followed by kRows unloaded rows.
    root->AxisContentListY()->AddNew(nullptr);
    root->AxisContentListY()->AddUnloaded(kRows);
    // The row under the first nested grid is twice as high.
    if (TAxisContentItem* r = root->AxisContentListY()->Items(1)) {
        r->SetUserSizeActive(true);
        r->SetUserSize(42);
    }
    // The window opens with a cell focused and selected, provided the matrix has one at (1, 3).
    if (TBabCell* c = root->CellMatris()->getCell(1, 3)) {
        root->SetFocusedCell(c);
        root->UpdateMultiSelect(c, {});
    }
}
