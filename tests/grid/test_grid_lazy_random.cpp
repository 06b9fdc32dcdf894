// A large grid filled through AddRow under random operations: rows added, inserted and removed,
// sorts both ways (by call and by header click), merged cells switched on and off, rows hidden
// and shown, far jumps and small scrolls, clicks and keys through the event path, texts the
// application sets on shown cells, paints and prints. A reference model mirrors every operation as
// a grid that makes every row's cells at once would show it. After each step: the rows on screen
// are the model's rows from Top, in order, with the model's texts and merge flags; every shown
// cell's data went through InitContent for its own row; focus and selection are on live rows and
// where the model puts them; no more rows are loaded than the loaded window holds (besides the
// rows the application changed), and a step other than a sort makes no more cells than that.
#include "test_grid_kit.h"

#include "platform/plGraphics.h"
#include "platform/plMessages.h"
#include "tests/common/xoTestSeed.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <unordered_map>
#include <unordered_set>

using namespace gridtest;
using namespace xo::test;

namespace {

constexpr int kCols = 4;     // Name, Kind, Group (merged when switched on), Code
constexpr int kGroupCol = 2; // the column whose equal cells merge
constexpr int kRows = 20000; // rows at the start

// The application's object behind a row. Besides its id, it remembers the texts the application
// set itself on the row's cells (SetText), which a grid must keep as long as the row lives.
class TLazyRow : public TObject {
public:
    explicit TLazyRow(int aId) : Id(aId) {}
    int Id;
    std::array<std::optional<String>, kCols> Set;
    bool Hidden = false;
    int Height = 0; // set through SetRowHeight; 0 when never set
};

// The text InitContent gives a cell: computed from the row's object only.
String BaseText(int id, int col) {
    const unsigned h = unsigned(id) * 2654435761u;
    switch (col) {
    case 0: { // mixed case, so that the sort's upper-casing matters
        String s = (h >> 7) % 2 ? "task " : "Task ";
        for (unsigned v = (h >> 9) % 17576, k = 0; k < 3; ++k, v /= 26)
            s += char(((h >> k) & 1 ? 'a' : 'A') + v % 26);
        return s;
    }
    case 1: { // few values, equal when upper-cased: the sort must keep their order
        static const char* const kinds[] = {"alpha", "Beta", "beta", "GAMMA", "delta"};
        return kinds[(h >> 13) % 5];
    }
    case 2: // runs of equal texts in the order of adding
        return "G" + std::to_string((id / 4) % 5);
    default: // numbers sorted as text: "10" before "9"
        return std::to_string((h >> 11) % 1000);
    }
}

// The grid's plain upper-casing: letters a-z only.
String Upper(String s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

struct GridLazyRandom : GridFixture {
    // ---- the reference model
    std::vector<TLazyRow*> Rows; // in axis order, after the fixed rows
    std::unordered_map<TObject*, std::unique_ptr<TLazyRow>> Live;
    int NextId = 0;
    TObject* FocusRow = nullptr; // the row and column of the focused cell, none without one
    int FocusCol = -1;
    std::set<std::pair<TObject*, int>> Selection; // (row, column) of the selected cells
    bool Merging = false;
    TBabCell* LastHeaderClicked = nullptr; // for the direction of the next header click
    int LastHeaderCol = -1;
    bool LastHeaderUp = false;

    // ---- what the grid told the application
    // A cell data object and the id of its row at its InitContent.
    std::unordered_map<TBabCellData*, int> InitedFor;
    std::vector<String> EventFaults;
    long InitCalls = 0;
    long SelectionEvents = 0;    // OnSelectionChanged
    int PaintsWithSelection = 0; // paints in which a selected cell's colour was probed

    int F() { return Grid->MainGrid()->FixedRows(); }
    int FC() { return Grid->MainGrid()->FixedCols(); }
    TAxisContentList* Y() { return Grid->MainGrid()->AxisContentListY(); }

    String Expected(TLazyRow* r, int col) const {
        return r->Set[size_t(col)] ? *r->Set[size_t(col)] : BaseText(r->Id, col);
    }

    TLazyRow* NewRow() {
        auto o = std::make_unique<TLazyRow>(NextId++);
        TLazyRow* p = o.get();
        Live[p] = std::move(o);
        return p;
    }

    void MakeLargeGrid() {
        Make(640, 400);
        for (int c = 0; c < kCols; ++c)
            AddColumn(std::vector<String>{"Name", "Kind", "Group", "Code"}[size_t(c)], 110)
                ->SetSortEnable(true);
        Grid->fInitContent = [this](TBabGridView_Custom*, TBabSimpleCellStringData* d) {
            TBabCell* c = d->BabCell();
            if (c->IsFixed()) return;
            TxoGrid_Column* col = Grid->CellToColumn(c);
            if (!col) return;
            ++InitCalls;
            TObject* v = c->AxisContentItemY()->Value();
            auto it = Live.find(v);
            if (it == Live.end()) {
                EventFaults.push_back("InitContent for a row whose object is not one of the grid's rows");
                return;
            }
            d->SetString(BaseText(it->second->Id, col->Index()));
            InitedFor[d] = it->second->Id;
        };
        Grid->fOnSelectionChanged = [this](TObject*) { ++SelectionEvents; };
        Grid->EnsureFixed();
        for (int i = 0; i < kRows; ++i) {
            TLazyRow* r = NewRow();
            Rows.push_back(r);
            Grid->AddRow(r);
        }
        Show();
        Paint();
    }

    // Rows the grid was given but keeps only as counts until they are shown.
    bool RowsLoadOnDemand() { return Y()->LoadedCount() < Y()->Count(); }

    // The rows on screen (after a paint), fixed ones left out.
    std::vector<TAxisContentItem*> ShownRows() {
        std::vector<TAxisContentItem*> r;
        TAxisContentList* y = Y();
        for (int k = 0; k < y->VisibleCount(); ++k) {
            TAxisContentItem* it = y->Visibles(k);
            if (it->ListIndex() >= F() && it->IsOnScreen()) r.push_back(it);
        }
        return r;
    }

    int ModelIndexOf(TObject* o) const {
        for (size_t i = 0; i < Rows.size(); ++i)
            if (Rows[i] == o) return int(i);
        return -1;
    }

    // Whether the latest paint drew the cell of shown row k in loaded column lx.
    bool Drawn(const std::vector<TAxisContentItem*>& shown, size_t k, int lx) {
        TBabCell* cell = Grid->MainGrid()->CellMatris()->LoadedCell(lx, shown[k]->LoadedListIndex());
        return cell && cell->VisibleRect_Untampered().Top >= 0;
    }

    // The model's row of a shown row whose cell at data column col would be hit by a click: the
    // lowest drawn row of its merged run when the column merges.
    TLazyRow* ClickTarget(const std::vector<TAxisContentItem*>& shown, size_t k, int col) {
        auto row = [&](size_t i) { return Rows[size_t(shown[i]->ListIndex() - F())]; };
        const int lx = Grid->MainGrid()->AxisContentListX()->IndexConvert_RealToLoaded(FC() + col);
        if (Merging && col == kGroupCol)
            while (k + 1 < shown.size() && Drawn(shown, k + 1, lx) &&
                   Expected(row(k + 1), col) == Expected(row(k), col))
                ++k;
        return row(k);
    }

    // Empty when the grid shows what the model says, else the first disagreement.
    std::string Verify(bool fullScan) {
        TAxisContentList* y = Y();
        if (!EventFaults.empty()) return EventFaults.front();
        if (y->Count() - F() != int(Rows.size()))
            return "row count " + std::to_string(y->Count() - F()) + ", model " + std::to_string(Rows.size());
        // The rows on screen: the model's shown rows from Top, in order.
        const std::vector<TAxisContentItem*> shown = ShownRows();
        int m = std::max(Grid->MainGrid()->Top(), F()) - F();
        for (size_t k = 0; k < shown.size(); ++k, ++m) {
            while (m < int(Rows.size()) && Rows[size_t(m)]->Hidden)
                ++m;
            const int idx = shown[k]->ListIndex() - F();
            if (m >= int(Rows.size())) return "a row on screen past the model's last shown row";
            if (idx != m)
                return "shown row " + std::to_string(k) + " is row " + std::to_string(idx) + ", model " +
                       std::to_string(m);
            if (shown[k]->Value() != Rows[size_t(m)])
                return "row " + std::to_string(m) + " bound to another object";
            if (shown[k]->Hide()) return "a hidden row on screen";
            if (Rows[size_t(m)]->Height && shown[k]->CalculatedSize() != Rows[size_t(m)]->Height)
                return "row " + std::to_string(m) + " is " + std::to_string(shown[k]->CalculatedSize()) +
                       " pixels high, set to " + std::to_string(Rows[size_t(m)]->Height);
        }
        if (shown.empty())
            for (; m < int(Rows.size()); ++m)
                if (!Rows[size_t(m)]->Hidden)
                    return "no row on screen, model row " + std::to_string(m) + " after Top";
        // Every shown cell: its text, that InitContent made it for this row, its merge flags.
        TCellMatris* M = Grid->MainGrid()->CellMatris();
        TAxisContentList* X = Grid->MainGrid()->AxisContentListX();
        int lxs[kCols];
        for (int c = 0; c < kCols; ++c)
            lxs[c] = X->IndexConvert_RealToLoaded(FC() + c);
        for (int c = 0; c < kCols; ++c) {
            const int lx = lxs[c];
            if (lx < 0) return "column not loaded";
            for (size_t k = 0; k < shown.size(); ++k) {
                TLazyRow* r = Rows[size_t(shown[k]->ListIndex() - F())];
                TBabCell* cell = M->LoadedCell(lx, shown[k]->LoadedListIndex());
                const std::string where = " (row " + std::to_string(shown[k]->ListIndex() - F()) +
                                          ", column " + std::to_string(c) + ")";
                if (!cell) return "no cell on screen" + where;
                if (Grid->GetText(cell) != Expected(r, c))
                    return "text '" + Grid->GetText(cell) + "', model '" + Expected(r, c) + "'" + where;
                auto it = InitedFor.find(cell->BabCellData());
                if (it == InitedFor.end() || it->second != r->Id)
                    return "a shown cell that InitContent did not make for its row" + where;
                if (!Drawn(shown, k, lx)) continue;
                auto same = [&](size_t a, size_t b) {
                    return Merging && c == kGroupCol && Drawn(shown, a, lx) && Drawn(shown, b, lx) &&
                           Expected(Rows[size_t(shown[a]->ListIndex() - F())], c) ==
                               Expected(Rows[size_t(shown[b]->ListIndex() - F())], c);
                };
                const bool up = k > 0 && same(k - 1, k), down = k + 1 < shown.size() && same(k, k + 1);
                if (cell->IsGroupedCell() != (up || down)) return "merged flag" + where;
                if (cell->IsMasterGroupCell() != (up && !down)) return "master flag" + where;
            }
        }
        // The paint: the selected cells on screen are drawn in the selection's colour, the others
        // in the background's (probed in a corner clear of the text, cells of merged groups and
        // the focused cell left out).
        std::set<TColor> selectedInk, plainInk;
        for (int c = 0; c < kCols; ++c)
            for (size_t k = 0; k < shown.size(); ++k) {
                TBabCell* cell = M->LoadedCell(lxs[c], shown[k]->LoadedListIndex());
                const TRect r = cell->VisibleRect_Untampered();
                if (r.Top < 0 || r.Bottom - r.Top < 12 || r.Bottom > Grid->ClientHeight() ||
                    cell->IsGroupedCell() || cell == Grid->MainGrid()->FocusedCell())
                    continue;
                const TColor ink = Pixel(r.Right - 4, r.Bottom - 4);
                (Selection.count({shown[k]->Value(), c}) ? selectedInk : plainInk).insert(ink);
            }
        if (!selectedInk.empty()) ++PaintsWithSelection;
        if (plainInk.size() > 1)
            return "cells not selected drawn in " + std::to_string(plainInk.size()) + " colours";
        if (selectedInk.size() > 1)
            return "selected cells drawn in " + std::to_string(selectedInk.size()) + " colours";
        if (!plainInk.empty() && selectedInk.count(*plainInk.begin()))
            return "selected cells drawn as the others";
        // Focus and selection on live rows, where the model puts them.
        TBabCell* f = Grid->MainGrid()->FocusedCell();
        if (f) {
            TObject* v = f->AxisContentItemY()->Value();
            if (!Live.count(v)) return "focus on a row that is gone";
        }
        if (FocusRow) {
            if (!f) return "focus lost";
            if (f->AxisContentItemY()->Value() != FocusRow) return "focus moved to another row";
            if (f->AxisContentItemX()->ListIndex() - FC() != FocusCol) return "focus moved to another column";
        } else if (f) {
            return "a focused cell where the model has none";
        }
        auto checkRow = [&](int j) -> std::string {
            TAxisContentItem* row = y->Loaded(j);
            TObject* v = row->Value();
            if (!Live.count(v)) return "a loaded row whose object is gone";
            for (int c = 0; c < kCols; ++c) {
                TBabCell* cell = M->LoadedCell(lxs[c], j);
                const bool want = Selection.count({v, c}) > 0;
                if (cell && cell->Selected() != want)
                    return std::string(want ? "a selected cell lost its selection"
                                            : "a cell selected that the model did not select") +
                           " (row " + std::to_string(row->ListIndex() - F()) + ", column " +
                           std::to_string(c) + ")";
                if (!cell && want && row->IsOnScreen()) return "no cell for a selected cell on screen";
            }
            return "";
        };
        // Every loaded row now and then (a grid with every row loaded has many), else the rows on
        // screen and those of the model's selection.
        if (fullScan) {
            for (int j = y->FixedItems(); j < y->LoadedCount(); ++j)
                if (std::string e = checkRow(j); !e.empty()) return e;
        } else {
            for (TAxisContentItem* it : shown)
                if (std::string e = checkRow(it->LoadedListIndex()); !e.empty()) return e;
            for (auto& [o, c] : Selection) {
                const int m = ModelIndexOf(o);
                if (m < 0) return "a selected row not in the model";
                const int j = y->IndexConvert_RealToLoaded(F() + m);
                if (j >= 0)
                    if (std::string e = checkRow(j); !e.empty()) return e;
            }
        }
        // The loaded window: what the grid keeps of the rows it was given, besides the rows the
        // application or the user changed (selected, hidden, texts or height set), which may stay.
        {
            std::set<TObject*> held;
            for (auto& s : Selection)
                held.insert(s.first);
            for (TLazyRow* r : Rows)
                if (r->Hidden || r->Height ||
                    std::any_of(r->Set.begin(), r->Set.end(), [](auto& t) { return t.has_value(); }))
                    held.insert(r);
            const int bound =
                TAxisContentList::MaxLoadWindow + 2 * int(shown.size()) + int(held.size()) + F() + 4;
            if (y->LoadedCount() > bound)
                return "loaded rows " + std::to_string(y->LoadedCount()) + " over the window's " +
                       std::to_string(bound);
        }
        return "";
    }

    // Every row of the grid against the model (reads every row: done now and then).
    std::string VerifyOrder() {
        TAxisContentList* y = Y();
        for (int i = 0; i < int(Rows.size()); ++i) {
            TAxisContentItem* it = y->Items(F() + i);
            if (!it || it->Value() != Rows[size_t(i)]) return "row " + std::to_string(i) + " out of order";
            if (it->Hide() != Rows[size_t(i)]->Hidden) return "hidden flag of row " + std::to_string(i);
        }
        return "";
    }

    // The model's sort: stable by the upper-cased text; reversed as a whole when up (the row index
    // in the key is reversed with it).
    void ModelSort(int col, bool up) {
        std::vector<std::pair<String, TLazyRow*>> keyed;
        keyed.reserve(Rows.size());
        for (TLazyRow* r : Rows)
            keyed.push_back({Upper(Expected(r, col)), r});
        std::stable_sort(keyed.begin(), keyed.end(), [](auto& a, auto& b) { return a.first < b.first; });
        if (up) std::reverse(keyed.begin(), keyed.end());
        for (size_t i = 0; i < keyed.size(); ++i)
            Rows[i] = keyed[i].second;
    }

    void RemoveAt(int m) {
        TLazyRow* r = Rows[size_t(m)];
        Y()->Drop(F() + m);
        Rows.erase(Rows.begin() + m);
        if (FocusRow == r) {
            FocusRow = nullptr;
            FocusCol = -1;
        }
        for (auto it = Selection.begin(); it != Selection.end();)
            it = it->first == r ? Selection.erase(it) : std::next(it);
        Live.erase(r); // the application frees its object: the grid must not touch it again
    }

    // After a key: the model takes the grid's focus (where the keyboard moves it is not
    // modelled); a move selects the new focused cell alone, as a plain click would, and a key that
    // leaves the focus where it is changes no selection.
    void KeyMovedFocus() {
        TBabCell* f = Grid->MainGrid()->FocusedCell();
        TObject* row = f ? f->AxisContentItemY()->Value() : nullptr;
        const int col = f ? f->AxisContentItemX()->ListIndex() - FC() : -1;
        if (row == FocusRow && col == FocusCol) return;
        FocusRow = row;
        FocusCol = col;
        Selection.clear();
        if (row) Selection.insert({row, col});
    }
};

} // namespace

TEST_F(GridLazyRandom, LargeGridShowsWhatEagerCellsWouldUnderRandomOperations) {
    const unsigned seed = TestSeed(20261242u);
    std::printf("GridLazyRandom seed: %u\n", seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    auto rnd = [&](int n) { return n <= 0 ? 0 : int(rng() % unsigned(n)); };
    MakeLargeGrid();
    // The grid loads the rows it was given on demand: after the first paint most are not loaded.
    ASSERT_TRUE(RowsLoadOnDemand()) << Y()->LoadedCount() << " of " << Y()->Count() << " rows loaded";
    ASSERT_EQ("", Verify(true));
    const uint16_t keys[] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, 33, 34, 35, 36};
    std::map<std::string, int> counts;
    const bool trace = std::getenv("XO_TRACE") != nullptr; // XO_TRACE=1 prints every step
    std::map<std::string, long>
        initByOp; // InitContent calls in each kind of step (with the paint before the next)
    std::vector<TObject*> Remembered; // rows whose texts or height the application set (some may be gone)
    const int steps = 220;
    for (int step = 0; step < steps; ++step) {
        std::string op;
        // The rows on screen at the start of the step. The items themselves are used only before
        // anything changes: an operation may unload them.
        const std::vector<TAxisContentItem*> shown = ShownRows();
        std::vector<int> shownIdx;
        for (TAxisContentItem* it : shown)
            shownIdx.push_back(it->ListIndex() - F());
        auto aShownRow = [&] {
            return std::min(shownIdx[size_t(rnd(int(shownIdx.size())))], int(Rows.size()) - 1);
        };
        const int n = int(Rows.size());
        const long initBefore = InitCalls, selectionBefore = SelectionEvents;
        switch (rnd(20)) {
        case 0: { // rows at the end
            op = "AddRow";
            for (int k = 1 + rnd(30); k > 0; --k) {
                TLazyRow* r = NewRow();
                Grid->AddRow(r);
                Rows.push_back(r);
            }
            break;
        }
        case 1: { // rows anywhere, on screen now and then
            op = "InsertRow";
            for (int k = 1 + rnd(5); k > 0; --k) {
                const int m = (rnd(2) && !shownIdx.empty()) ? aShownRow() : rnd(int(Rows.size()) + 1);
                TLazyRow* r = NewRow();
                Grid->InsertRow(F() + m, r);
                Rows.insert(Rows.begin() + m, r);
            }
            break;
        }
        case 2: { // an index past the end is refused and changes nothing
            op = "InsertRow out of range";
            TLazyRow* r = NewRow();
            EXPECT_THROW(Grid->InsertRow(Y()->Count() + 1 + rnd(1000), r), EListError) << "step " << step;
            Live.erase(r);
            break;
        }
        case 3: { // rows removed, the focused one or one on screen now and then
            op = "remove rows";
            for (int k = 1 + rnd(8); k > 0 && !Rows.empty(); --k) {
                int m = rnd(int(Rows.size()));
                if (rnd(3) == 0 && FocusRow)
                    m = ModelIndexOf(FocusRow);
                else if (rnd(2) && !shownIdx.empty())
                    m = aShownRow();
                RemoveAt(m);
            }
            break;
        }
        case 4: { // sort by a call
            op = "SortColumn";
            const int col = rnd(kCols);
            const bool up = rnd(2) == 0;
            try {
                Grid->SortColumn(col, up);
                ModelSort(col, up);
            } catch (const Exception& e) {
                ADD_FAILURE() << "step " << step << ": sorting "
                              << Grid->Columns()->GetColumn(col)->HeaderText() << " refused: " << e.Message();
            }
            EXPECT_EQ(Grid->Columns()->GetColumn(col), Grid->SortingColumn()) << "step " << step;
            EXPECT_EQ(up, Grid->SortUpNotDown()) << "step " << step;
            break;
        }
        case 5: { // sort by a click on a header's sort zone: the same header again flips the direction
            op = "header click";
            const int col = rnd(kCols);
            TBabCell* h = Cell(FC() + col, 0);
            const TRect r = h ? h->VisibleRect_Untampered() : TRect(-1, -1, -1, -1);
            if (r.Right <= r.Left) break;
            const bool up = (h == LastHeaderClicked && LastHeaderCol == col) ? !LastHeaderUp : false;
            xo::test::Click(Grid, r.Right - 6, (r.Top + r.Bottom) / 2);
            ModelSort(col, up);
            LastHeaderClicked = h;
            LastHeaderCol = col;
            LastHeaderUp = up;
            EXPECT_EQ(Grid->Columns()->GetColumn(col), Grid->SortingColumn()) << "step " << step;
            EXPECT_EQ(up, Grid->SortUpNotDown()) << "step " << step;
            break;
        }
        case 6: // merging of equal cells on and off
            op = "merge";
            Merging = !Merging;
            Grid->Columns()->GetColumn(kGroupCol)->SetGroupcells(Merging);
            break;
        case 7: { // a row hidden or shown again, on screen or anywhere
            op = "hide/show";
            if (Rows.empty()) break;
            const int m = (rnd(2) && !shownIdx.empty()) ? aShownRow() : rnd(n);
            TLazyRow* r = Rows[size_t(m)];
            r->Hidden = !r->Hidden;
            Y()->Items(F() + m)->SetHide(r->Hidden);
            break;
        }
        case 8: // a far jump
            op = "SetTop far";
            Grid->MainGrid()->SetTop(F() + rnd(n + 2));
            break;
        case 9: // a small scroll, by the wheel or by Top
            op = "small scroll";
            if (rnd(2))
                Wheel(Grid, 10 + rnd(400), 30 + rnd(300), rnd(2) ? 120 : -120);
            else
                Grid->MainGrid()->SetTop(std::max(F(), Grid->MainGrid()->Top() + rnd(21) - 10));
            break;
        case 10:
        case 11: { // a click on a shown cell, plain or with control
            op = "click";
            if (shown.empty()) break;
            const size_t k = size_t(rnd(int(shown.size())));
            const int col = rnd(kCols);
            TBabCell* cell = Grid->MainGrid()->CellMatris()->LoadedCell(
                Grid->MainGrid()->AxisContentListX()->IndexConvert_RealToLoaded(FC() + col),
                shown[k]->LoadedListIndex());
            if (!cell) break;
            const TRect r = cell->VisibleRect_Untampered();
            if (r.Top < 0 || r.Bottom - r.Top < 6) break;
            TLazyRow* target = ClickTarget(shown, k, col);
            const bool ctrl = rnd(2) == 0;
            xo::test::Click(Grid, (r.Left + r.Right) / 2,
                            (r.Top + std::min(r.Bottom, Grid->ClientHeight())) / 2, mbLeft,
                            ctrl ? TShiftState{ssCtrl} : TShiftState{});
            FocusRow = target;
            FocusCol = col;
            if (!ctrl) Selection.clear();
            if (!Selection.erase({target, col})) Selection.insert({target, col});
            break;
        }
        case 12: // a key: the focus moves as the keyboard says (taken from the grid, checked to be live)
            op = "key";
            if (!FocusRow) break; // what a key does to a grid whose focused row went is not modelled
            PressKey(Grid, keys[rnd(8)]);
            Pump();
            KeyMovedFocus();
            break;
        case 13: { // the application sets texts on shown cells
            op = "SetText";
            for (int k = 1 + rnd(4); k > 0 && !shownIdx.empty(); --k) {
                const int m = aShownRow();
                const int col = rnd(kCols);
                const String t =
                    rnd(3) == 0 ? BaseText(rnd(n + 1), kGroupCol) : "set" + std::to_string(rnd(1000));
                TLazyRow* r = Rows[size_t(m)];
                Grid->SetText(Grid->GetCell(FC() + col, F() + m), t);
                r->Set[size_t(col)] = t;
                Remembered.push_back(r);
            }
            break;
        }
        case 14: { // the application moves the focus, to a row far away now and then
            op = "SetFocusedCell";
            if (Rows.empty()) break;
            const int m = rnd(n);
            const int col = rnd(kCols);
            Grid->SetFocusedCell(Grid->GetCell(FC() + col, F() + m));
            FocusRow = Rows[size_t(m)];
            FocusCol = col;
            break;
        }
        case 15: { // a print between paints changes nothing
            op = "print";
            TBitmap bmp;
            bmp.SetSize(300, 200);
            Grid->Print(bmp.Canvas()->Handle(), rnd(20), rnd(20), 0.5 + rnd(3) * 0.5, 0.5 + rnd(3) * 0.5,
                        rnd(2) == 0);
            break;
        }
        case 16: // back to the focused cell, with the selection around it
            op = "MakeSureFocusedIsVisible";
            Grid->MakeSureFocusedIsVisible();
            break;
        case 18: { // the application sets a row's height, on screen or anywhere
            op = "SetRowHeight";
            if (Rows.empty()) break;
            const int m = (rnd(2) && !shownIdx.empty()) ? aShownRow() : rnd(n);
            Rows[size_t(m)]->Height = 21 + rnd(30); // above the cells' least height
            Grid->SetRowHeight(F() + m, Rows[size_t(m)]->Height);
            Remembered.push_back(Rows[size_t(m)]);
            break;
        }
        case 17: { // back to a row whose texts or height the application set, made again
            op = "back to a row the application changed";
            while (!Remembered.empty() && !Live.count(Remembered.back()))
                Remembered.pop_back();
            if (Remembered.empty()) break;
            const int m = ModelIndexOf(Remembered[size_t(rnd(int(Remembered.size())))]);
            Grid->MainGrid()->SetTop(F() + std::max(0, m - rnd(8)));
            break;
        }
        default: // far jumps and paints are the common case
            op = "SetTop far + paint";
            Grid->MainGrid()->SetTop(F() + rnd(n + 2));
            Paint();
            break;
        }
        ++counts[op];
        if (trace) {
            std::printf("step %d: %s; %zu rows, top %d, %d loaded, focus row %d, selected (row, column):",
                        step, op.c_str(), Rows.size(), Grid->MainGrid()->Top() - F(), Y()->LoadedCount(),
                        ModelIndexOf(FocusRow));
            for (auto& [o, c] : Selection)
                std::printf(" (%d, %d)", ModelIndexOf(o), c);
            std::printf("\n");
        }
        if (Grid->Editing()) PressKey(Grid->CurrentEditor() ? Grid->CurrentEditor() : Grid, VK_ESCAPE);
        Paint();
        const long made = InitCalls - initBefore;
        initByOp[op] += made;
        // Steps that select nothing raise no selection event, whatever they load or unload.
        static const std::set<std::string> selectNothing = {"AddRow",
                                                            "InsertRow",
                                                            "InsertRow out of range",
                                                            "SortColumn",
                                                            "SetTop far",
                                                            "small scroll",
                                                            "merge",
                                                            "print",
                                                            "SetText",
                                                            "SetTop far + paint",
                                                            "back to a row the application changed"};
        if (selectNothing.count(op)) {
            ASSERT_EQ(selectionBefore, SelectionEvents)
                << "step " << step << ": selection events after " << op;
        }
        // A step makes the cells of the loaded window at most, not those of every row.
        if (op != "SortColumn" && op != "header click") {
            const long bound = long(TAxisContentList::MaxLoadWindow + 2 * int(shown.size()) + 30) * kCols;
            ASSERT_LE(made, bound) << "step " << step << ": InitContent called " << made << " times for "
                                   << op;
        }
        ASSERT_EQ("", Verify(trace || step % 10 == 0)) << "step " << step << " after " << op;
        if (step % 40 == 39) {
            ASSERT_EQ("", VerifyOrder()) << "step " << step << " after " << op;
            Paint();
            ASSERT_EQ("", Verify(true)) << "step " << step << " after reading every row";
        }
    }
    ASSERT_EQ("", VerifyOrder());
    std::printf("%zu rows at the end, %d loaded, %ld InitContent calls, %d paints probed with a selection;",
                Rows.size(), Y()->LoadedCount(), InitCalls, PaintsWithSelection);
    for (auto& [op, c] : counts)
        std::printf(" %s %d (InitContent %ld),", op.c_str(), c, initByOp[op]);
    std::printf("\n");
}
