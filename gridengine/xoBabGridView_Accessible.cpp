/*
 * Presents a grid view to assistive technology as a table, answering each question from the view's
 * main grid. Each public query holds the view, runs Prepare (which calls the before-read
 * callback), and then maps table coordinates to axis indexes. AxisY adds the fixed rows to the
 * row, and AxisX indexes into Columns(), the shown columns after the fixed ones. Reading text,
 * state or buttons can run application handlers, so Gone() and the cell guards are checked again
 * after such calls and an empty answer is returned. MakeGridViewContent builds the object and
 * returns null for a null view.
 */
#include "gridengine/xoBabGridView_Accessible.h"

#include "gridengine/xoBabGridView.h"
#include "platform/plClasses.h"

#include <vector>

namespace xo {

namespace {

// Reads the view through its public operations only. A question may reach handlers of the
// application (cell contents of rows not loaded, buttons, editability): the view is held
// meanwhile, and once a handler freed it every answer is empty.
class TGridViewContent : public TAccessibleContent {
public:
    // The view is not owned: every query holds it only for its own length. aBeforeRead may be
    // empty, and Prepare then skips it.
    TGridViewContent(TBabGridView_Custom* aView, String aName, std::function<void()> aBeforeRead)
        : fView(aView), fName(std::move(aName)), fBeforeRead(std::move(aBeforeRead)) {}

    TAccessibleRole Role() override { return TAccessibleRole::Table; }
    String DefaultName() override { return fName; }

    // Counts every row of the Y axis list, loaded or not, less the fixed rows, clamped at zero.
    // With 2 fixed rows and 5 entries the answer is 3; with 3 fixed rows in a list of 2 it is 0,
    // not -1.
    int RowCount() override {
        TComponentHold hold(fView);
        if (!Prepare()) return 0;
        TBabGridCellForViewer* root = fView->MainGrid();
        return std::max(0, root->AxisContentListY()->Count() - root->FixedRows());
    }
    // Columns() is rebuilt on each call, so a column hidden or shown since the last query is
    // counted at once.
    int ColumnCount() override {
        TComponentHold hold(fView);
        if (!Prepare()) return 0;
        return int(Columns().size());
    }
    bool HasColumnHeaders() override {
        TComponentHold hold(fView);
        return Prepare() && fView->MainGrid()->FixedRows() > 0;
    }
    String ColumnHeader(int aColumn) override {
        TComponentHold hold(fView);
        if (!Prepare()) return String();
        TBabGridCellForViewer* root = fView->MainGrid();
        const int x = AxisX(aColumn);
        // The header row is the last fixed row: with 2 fixed rows y is 1. With no fixed rows y is
        // -1 and the header is empty.
        const int y = root->FixedRows() - 1;
        if (x < 0 || y < 0) return String();
        TBabCell* c = root->CellMatris()->getCell(x, y);
        return c && !fView->Gone() ? Shown(c).Text : String();
    }
    // Loaded rows are read from their cell. Rows not loaded are answered without loading them, so
    // the view's loaded window does not change.
    String CellText(int aRow, int aColumn) override {
        TComponentHold hold(fView);
        if (!Prepare()) return String();
        TBabGridCellForViewer* root = fView->MainGrid();
        TAxisContentList* ys = root->AxisContentListY();
        const int x = AxisX(aColumn);
        const int y = AxisY(aRow);
        if (x < 0 || y < 0) return String();
        if (ys->IsLoaded(y)) {
            TBabCell* c = root->CellMatris()->getCell(x, y);
            // A cell that is itself a grid has no text of its own and gives an empty string.
            if (!c || fView->Gone() || c->AsGridCell()) return String();
            return Shown(c).Text;
        }
        // A row that is not loaded stays so: the application's row text when it gives one, else
        // the text its cell would be made with, from a cell made aside and freed again.
        String text;
        if (fView->fOnGetRowText &&
            fView->Ask(false, [&] { return fView->fOnGetRowText(fView, x, y, text); }))
            return text;
        if (fView->Gone()) return String();
        TBabCell* made = root->CreateDetachedLeaf(x, y);
        // The row item is taken from the made cell before the cell is owned. The two unique_ptrs
        // free both items on every return path, the cell first.
        std::unique_ptr<TAxisContentItem> row(made ? made->AxisContentItemY() : nullptr);
        std::unique_ptr<TBabCell> cell(made); // freed before its row item
        if (!cell || fView->Gone()) return String();
        return Shown(cell.get()).Text;
    }
    // Unloaded rows report only Offscreen. After each call that may reach a handler, the guard and
    // Gone() are checked, and a default state is returned if the cell or view went away.
    TAccessibleCellState CellState(int aRow, int aColumn) override {
        TAccessibleCellState s;
        TComponentHold hold(fView);
        if (!Prepare()) return s;
        TBabCell* c = LoadedCell(aRow, aColumn);
        if (!c) {
            s.Offscreen = true;
            return s;
        }
        TBabCellGuard guard(c);
        TBabGridCellForViewer* root = fView->MainGrid();
        s.Selected = c->Selected();
        s.Current = root->FocusedCell() == c;
        // Off screen is judged by the row alone: a cell whose row has no axis item counts as off
        // screen.
        s.Offscreen = !c->AxisContentItemY() || !c->AxisContentItemY()->IsOnScreen();
        if (!c->AsGridCell()) {
            const TShown shown = Shown(c);
            if (fView->Gone() || !guard.Cell()) return TAccessibleCellState();
            // A leaf drawn as a check box, not as a string, is checkable, and its checked flag is
            // passed on.
            s.Checkable = !shown.IsString;
            s.Checked = !shown.IsString && shown.Checked;
            s.Editable = fView->EditorCanModify(c);
        }
        if (fView->Gone() || !guard.Cell()) return TAccessibleCellState();
        if (fView->CellHasButton(c) && !fView->Gone() && guard.Cell()) {
            // A terminal button is expandable only while expanded, so it can still be collapsed. A
            // non-terminal one is always expandable.
            s.Expandable = !fView->IsButtonTerminal(c) || fView->IsButtonExpanded(c);
            s.Expanded = fView->IsButtonExpanded(c);
        }
        // Level counts the parent button cells above the cell, up to kMaxLevel. The loop also
        // stops when the chain returns the starting cell.
        for (TBabCell* p = c; s.Level < kMaxLevel && !fView->Gone();) {
            p = fView->GetParentButtonCell(p);
            if (!p || p == c) break;
            ++s.Level;
        }
        if (fView->Gone() || !guard.Cell()) return TAccessibleCellState();
        return s;
    }
    // Gives an empty rectangle for rows not loaded or off screen. A rectangle with both edges
    // negative lies left of the view and is reported as empty.
    TRect CellRect(int aRow, int aColumn) override {
        TComponentHold hold(fView);
        if (!Prepare()) return TRect();
        TBabCell* c = LoadedCell(aRow, aColumn);
        if (!c || !c->AxisContentItemY() || !c->AxisContentItemY()->IsOnScreen()) return TRect();
        const TRect r = c->getVisibleRect();
        return r.Left < 0 && r.Right < 0 ? TRect() : r;
    }
    TRect HeaderRect(int aColumn) override {
        TComponentHold hold(fView);
        if (!Prepare()) return TRect();
        TBabGridCellForViewer* root = fView->MainGrid();
        const int x = AxisX(aColumn);
        const int y = root->FixedRows() - 1;
        if (x < 0 || y < 0) return TRect();
        TBabCell* c = root->CellMatris()->getCell(x, y);
        if (!c) return TRect();
        const TRect r = c->getVisibleRect();
        return r.Left < 0 && r.Right < 0 ? TRect() : r;
    }
    // Fails when the focused cell lacks an axis item, or when ToTable cannot map it (fixed row,
    // hidden or fixed column, nested grid).
    bool CurrentCell(int& aRow, int& aColumn) override {
        TComponentHold hold(fView);
        if (!Prepare()) return false;
        TBabGridCellForViewer* root = fView->MainGrid();
        TBabCell* f = root->FocusedCell();
        if (!f || !f->AxisContentItemX() || !f->AxisContentItemY()) return false;
        return ToTable(f, aRow, aColumn);
    }
    bool CellAt(TPoint aPos, int& aRow, int& aColumn) override {
        TComponentHold hold(fView);
        if (!Prepare()) return false;
        // The hit cell must belong to the root grid, or ToTable rejects it.
        TBabCell* c = fView->MainGrid()->CellFromPix(aPos.X, aPos.Y, false);
        return c && !fView->Gone() && ToTable(c, aRow, aColumn);
    }
    // Returns at most aMax (row, column) pairs in table terms, in loaded-row order then column
    // order. An aMax of zero or less gives an empty list.
    std::vector<std::pair<int, int>> SelectedCells(int aMax) override {
        std::vector<std::pair<int, int>> out;
        TComponentHold hold(fView);
        if (!Prepare()) return out;
        TBabGridCellForViewer* root = fView->MainGrid();
        TAxisContentList* ys = root->AxisContentListY();
        TAxisContentList* xs = root->AxisContentListX();
        const std::vector<int> cols = Columns();
        // The selection is kept among the loaded rows: only those are looked at.
        for (int ly = 0; ly < ys->LoadedCount() && int(out.size()) < aMax; ++ly) {
            TAxisContentItem* row = ys->Loaded(ly);
            const int y = row->ListIndex();
            if (y < root->FixedRows()) continue;
            for (size_t k = 0; k < cols.size() && int(out.size()) < aMax; ++k) {
                if (!xs->IsLoaded(cols[k])) continue;
                // LoadedCell is indexed by loaded positions: the column's loaded index and the
                // row's place among the loaded rows, not the axis indexes.
                TBabCell* c = root->CellMatris()->LoadedCell(xs->getAxisContentItem(cols[k])->LoadedListIndex(), ly);
                if (c && c->Selected()) out.emplace_back(y - root->FixedRows(), int(k));
            }
        }
        return out;
    }
    // Only checks that the view is still there and editing; it neither holds the view nor runs the
    // before-read callback.
    TWinControl* Editor() override {
        if (Gone() || !fView->Editing()) return nullptr;
        return fView->CurrentEditor();
    }
    // Updates the multi-selection for the cell, focuses it, then scrolls it into view. Each step
    // may run handlers, so the guard is checked between them. The result is true only if the same
    // cell is still focused at the end.
    bool SetCurrentCell(int aRow, int aColumn) override {
        TComponentHold hold(fView);
        if (!Prepare()) return false;
        TBabGridCellForViewer* root = fView->MainGrid();
        const int x = AxisX(aColumn);
        const int y = AxisY(aRow);
        if (x < 0 || y < 0) return false;
        TBabCell* c = root->CellMatris()->getCell(x, y);
        if (!c || fView->Gone()) return false;
        TBabCellGuard guard(c);
        root->UpdateMultiSelect(c, {});
        if (fView->Gone() || !guard.Cell()) return false;
        root->SetFocusedCell(c);
        if (fView->Gone() || !guard.Cell()) return false;
        fView->MakeSureFocusedIsVisible();
        return !fView->Gone() && root->FocusedCell() == guard.Cell();
    }
    // Acts on the first column of the row whose cell has a button, taking the cell from the matrix
    // when its row is not loaded. The button action runs only when the state differs, so an
    // already matching state still returns true. A row without any button gives false.
    bool SetExpanded(int aRow, bool aExpanded) override {
        TComponentHold hold(fView);
        if (!Prepare()) return false;
        const std::vector<int> cols = Columns();
        for (size_t k = 0; k < cols.size(); ++k) {
            TBabCell* c = LoadedCell(aRow, int(k));
            if (!c) {
                const int y = AxisY(aRow);
                if (y < 0) return false;
                c = fView->MainGrid()->CellMatris()->getCell(cols[k], y);
            }
            if (!c || fView->Gone()) return false;
            TBabCellGuard guard(c);
            if (!fView->CellHasButton(c)) continue;
            if (fView->Gone() || !guard.Cell()) return false;
            if (fView->IsButtonExpanded(c) != aExpanded && !fView->Gone() && guard.Cell()) fView->DoButtonAction(c);
            return !fView->Gone();
        }
        return false;
    }

private:
    // Caps the level walk, so a parent chain that never ends still stops.
    static constexpr int kMaxLevel = 256;
    bool Gone() const { return fView->Gone(); }
    // What the view draws for a leaf cell: its text, or a check box.
    struct TShown {
        String Text;
        bool Checked = false;
        bool IsString = true;
    };
    // Asks the view what it would draw for the cell. If the view went away meanwhile, an empty
    // string result is returned instead.
    TShown Shown(TBabCell* c) {
        TShown s;
        fView->PreDrawGetStringAndSetAttributes(c, s.Text, s.Checked, s.IsString);
        if (fView->Gone()) return TShown();
        return s;
    }
    // Gone() is checked before the callback, which must not run on a freed view, and again after
    // it, since the callback may free the view.
    bool Prepare() {
        if (fView->Gone()) return false;
        if (fBeforeRead) fBeforeRead();
        return !fView->Gone();
    }
    // The axis indexes of the columns shown after the fixed ones.
    std::vector<int> Columns() {
        TBabGridCellForViewer* root = fView->MainGrid();
        TAxisContentList* xs = root->AxisContentListX();
        std::vector<int> out;
        for (int x = root->FixedCols(); x < xs->Count(); ++x) {
            TAxisContentItem* it = xs->getAxisContentItem(x);
            if (it && !it->Hide()) out.push_back(x);
        }
        return out;
    }
    int AxisX(int aColumn) {
        if (aColumn < 0) return -1;
        const std::vector<int> cols = Columns();
        return size_t(aColumn) < cols.size() ? cols[size_t(aColumn)] : -1;
    }
    int AxisY(int aRow) {
        TBabGridCellForViewer* root = fView->MainGrid();
        if (aRow < 0) return -1;
        // Widened to 64 bits so that a row near the int maximum plus the fixed rows cannot
        // overflow before the bound check.
        const int64_t y = int64_t(aRow) + root->FixedRows();
        return y < root->AxisContentListY()->Count() ? int(y) : -1;
    }
    // The cell of a loaded row (made when its entry is empty); none for a row not loaded.
    TBabCell* LoadedCell(int aRow, int aColumn) {
        const int x = AxisX(aColumn);
        const int y = AxisY(aRow);
        TBabGridCellForViewer* root = fView->MainGrid();
        if (x < 0 || y < 0 || !root->AxisContentListY()->IsLoaded(y)) return nullptr;
        TBabCell* c = root->CellMatris()->getCell(x, y);
        return fView->Gone() ? nullptr : c;
    }
    // Maps a root-grid cell back to table coordinates by searching Columns() for its axis column.
    // Fixed rows (y < 0) and columns that are fixed or hidden give false, and leave aRow and
    // aColumn untouched.
    bool ToTable(TBabCell* c, int& aRow, int& aColumn) {
        TBabGridCellForViewer* root = fView->MainGrid();
        if (c->getGridCell() != root || !c->AxisContentItemX() || !c->AxisContentItemY()) return false;
        const int y = c->AxisContentItemY()->ListIndex() - root->FixedRows();
        const int x = c->AxisContentItemX()->ListIndex();
        if (y < 0) return false;
        const std::vector<int> cols = Columns();
        for (size_t k = 0; k < cols.size(); ++k)
            if (cols[k] == x) {
                aRow = y;
                aColumn = int(k);
                return true;
            }
        return false;
    }

    // Not owned. It may be freed by a handler during any query, which is why every use follows a
    // Gone() check.
    TBabGridView_Custom* fView;
    String fName;
    std::function<void()> fBeforeRead;
};

} // namespace

std::unique_ptr<TAccessibleContent> MakeGridViewContent(TBabGridView_Custom* aView, String aDefaultName,
                                                        std::function<void()> aBeforeRead) {
    // A null view gives no content object at all.
    if (!aView) return nullptr;
    return std::make_unique<TGridViewContent>(aView, std::move(aDefaultName), std::move(aBeforeRead));
}

} // namespace xo
