// Faults of the long grid (rows unloaded off screen) under application handlers: handlers that
// free the grid or its form, a cell de-init handler that changes the rows while a row goes, an
// edit started while a selection handler changes the rows, a sort and a trim whose axis-change
// handler clears or frees the grid, and the tree turned on over unloaded rows.
#include "test_grid_kit.h"

#include "platform/plMessages.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

using namespace gridtest;
using namespace xo::test;

namespace {

// Tells when a component has been destroyed.
class TEndWatch : public TComponent {
public:
    explicit TEndWatch(TComponent* aWatched) : TComponent(nullptr) { aWatched->FreeNotification(this); }
    bool Ended = false;

protected:
    void Notification(TComponent*, TOperation Operation) override {
        if (Operation == opRemove) Ended = true;
    }
};

// A grid whose cell de-init runs an application action (as a descendant's OnCellDeInit would).
class TDeInitGrid : public TxoGrid {
public:
    using TxoGrid::TxoGrid;
    std::function<void()> OnDeInit;
    void OnCellDeInit(TBabCell* cell) override {
        TxoGrid::OnCellDeInit(cell);
        if (OnDeInit) {
            std::function<void()> f;
            f.swap(OnDeInit); // once
            f();
        }
    }
};

struct LongGrid : GridFixture {
    TAxisContentList* Y() { return Grid->MainGrid()->AxisContentListY(); }
    int F() { return Grid->MainGrid()->FixedRows(); }
    // A grid of n own rows "r<k>" in two columns (the TxoGrid made by aMake).
    void MakeLong(int n, std::function<TxoGrid*(TComponent*)> aMake = nullptr) {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 400, 300);
        Grid = aMake ? aMake(Form.get()) : new TxoGrid(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetAlign(alClient);
        Grid->fInitContent = [this](TBabGridView_Custom*, TBabSimpleCellStringData* d) { FillText(d); };
        AddColumn("Name", 120)->SetSortEnable(true);
        AddColumn("Code", 80);
        for (int k = 0; k < n; ++k)
            AddRow({"r" + std::to_string(k), std::to_string(k % 7)});
        Show();
    }
    // Every cell in the matrix belongs to the row and column at its place.
    std::string MatrixInStep() {
        TAxisContentList* X = Grid->MainGrid()->AxisContentListX();
        TCellMatris* M = Grid->MainGrid()->CellMatris();
        for (int ly = 0; ly < Y()->LoadedCount(); ++ly)
            for (int lx = 0; lx < X->LoadedCount(); ++lx)
                if (TBabCell* c = M->LoadedCell(lx, ly)) {
                    if (c->AxisContentItemY() != Y()->Loaded(ly)) return "cell of another row at " + std::to_string(ly);
                    if (c->AxisContentItemX() != X->Loaded(lx)) return "cell of another column";
                }
        return "";
    }
    // The shown rows show their own objects' texts.
    std::string ShownTextsRight() {
        for (int k = 0; k < Y()->VisibleCount(); ++k) {
            TAxisContentItem* it = Y()->Visibles(k);
            if (it->ListIndex() < F()) continue;
            auto* o = dynamic_cast<TRowObject*>(it->Value());
            if (!o) return "a shown row without its object";
            if (Text(1, it->ListIndex()) != o->Texts[0]) return "row " + std::to_string(it->ListIndex()) + " shows '" + Text(1, it->ListIndex()) + "'";
        }
        return "";
    }
    void FreeGridOrForm(bool form) {
        if (form)
            Form.reset();
        else
            delete Grid;
    }
};

} // namespace

// A handler that frees the grid (or its form) at a grid entry point: what runs stops there
// quietly, no handler is called after, and the grid goes once control is back in the loop. (A
// click is its press: the grid is gone before the release.)
TEST_F(LongGrid, HandlerThatFreesTheGridOrItsForm) {
    struct Case {
        const char* name;
        std::function<void(LongGrid&, std::function<void()>)> arm; // installs the freeing handler
        std::function<void(LongGrid&)> act;
    };
    const Case cases[] = {
        {"OnTopLeftChanged from SetTop", [](LongGrid& t, auto f) { t.Grid->fOnTopLeftChanged = [f](TObject*) { f(); }; },
         [](LongGrid& t) { t.Grid->MainGrid()->SetTop(t.F() + 1500); }},
        {"OnColumnSort from SortColumn",
         [](LongGrid& t, auto f) { t.Grid->SetOnColumnSort([f](TxoGrid*, TxoGrid_Column*, bool, bool&) { f(); }); },
         [](LongGrid& t) { t.Grid->SortColumn(0, false); }},
        {"OnColumnSort from a header click",
         [](LongGrid& t, auto f) { t.Grid->SetOnColumnSort([f](TxoGrid*, TxoGrid_Column*, bool, bool&) { f(); }); },
         [](LongGrid& t) {
             const TRect r = t.Cell(1, 0)->VisibleRect_Untampered();
             xo::test::MouseDown(t.Grid, mbLeft, r.Right - 6, (r.Top + r.Bottom) / 2);
         }},
        {"OnSelectionChanged from a click",
         [](LongGrid& t, auto f) { t.Grid->fOnSelectionChanged = [f](TObject*) { f(); }; },
         [](LongGrid& t) {
             const TPoint p = Mid(t.Cell(1, 3));
             xo::test::MouseDown(t.Grid, mbLeft, p.X, p.Y);
         }},
        {"OnRightClick", [](LongGrid& t, auto f) { t.Grid->fOnRightClick = [f](TBabGridView_Custom*, TBabCell*) { f(); }; },
         [](LongGrid& t) {
             const TPoint p = Mid(t.Cell(1, 2));
             xo::test::MouseDown(t.Grid, mbRight, p.X, p.Y);
         }},
        {"OnTopLeftChanged from a key", [](LongGrid& t, auto f) { t.Grid->fOnTopLeftChanged = [f](TObject*) { f(); }; },
         [](LongGrid& t) {
             t.Grid->SetFocusedCell(t.Cell(1, 2));
             xo::test::KeyDown(t.Grid, VK_DOWN);
         }},
        {"OnAxisChanged from AddRow", [](LongGrid& t, auto f) { t.Grid->fOnAxisChanged = [f](TObject*) { f(); }; },
         [](LongGrid& t) { t.AddRow({"new", "0"}); }},
    };
    for (const Case& k : cases)
        for (bool form : {false, true}) {
            SCOPED_TRACE(std::string(k.name) + (form ? ", the form" : ", the grid"));
            if (std::getenv("XO_TRACE")) std::printf("%s %d\n", k.name, int(form));
            MakeLong(3000);
            Paint();
            TEndWatch end(Grid);
            int calls = 0;
            bool freed = false;
            k.arm(*this, [&, form] {
                ++calls;
                if (freed) return;
                freed = true;
                FreeGridOrForm(form);
            });
            try {
                k.act(*this);
            } catch (const Exception&) {
                // The test input finds the window it pressed hidden once the form is freed.
                if (!freed) throw;
            }
            Pump();
            EXPECT_TRUE(freed);
            EXPECT_EQ(1, calls) << "a handler was called after the grid was freed";
            EXPECT_TRUE(end.Ended);
            Grid = nullptr;
            TearDown();
        }
}

// A cell de-init handler that changes the rows while a row's cells go: the matrix stays in step
// with the rows, and the shown rows show their own texts.
TEST_F(LongGrid, CellDeInitHandlerThatChangesTheRows) {
    const char* actions[] = {"insert", "add", "drop", "clear", "hide"};
    const char* ops[] = {"Drop", "Clear", "Sort", "AddRow trim", "far scroll"};
    for (const char* action : actions)
        for (const char* op : ops) {
            SCOPED_TRACE(std::string(action) + " during " + op);
            TDeInitGrid* g = nullptr;
            MakeLong(2000, [&](TComponent* o) { return g = new TDeInitGrid(o); });
            Paint();
            for (int y = 1; y < 12; ++y)
                Cell(1, y);
            const std::string a = action;
            g->OnDeInit = [this, a] {
                if (a == "insert") {
                    Objects.push_back(std::make_unique<TRowObject>());
                    Objects.back()->Texts = {"ins", "9"};
                    Grid->InsertRow(F(), Objects.back().get());
                } else if (a == "add") {
                    AddRow({"added", "9"});
                } else if (a == "drop") {
                    Y()->Drop(F());
                } else if (a == "clear") {
                    Y()->ClearKeepFixedItems();
                } else {
                    Y()->Items(F() + 1)->SetHide(true);
                }
            };
            const std::string o = op;
            if (o == "Drop") Y()->Drop(F() + 4);
            if (o == "Clear") Y()->ClearKeepFixedItems();
            if (o == "Sort") {
                // Rows that change under the sort's reading of its keys may refuse it, plainly.
                try {
                    Grid->SortColumn(1, true);
                } catch (const Exception& e) {
                    EXPECT_EQ("The rows changed while they were sorted", e.Message());
                }
            }
            if (o == "AddRow trim")
                for (int k = 0; k < 300; ++k) {
                    AddRow({"more", "1"});
                    Cell(1, Grid->CellCountY() - 1);
                }
            if (o == "far scroll") {
                Grid->MainGrid()->SetTop(F() + 1500);
                Paint();
            }
            EXPECT_EQ("", MatrixInStep());
            Grid->MainGrid()->SetTop(F());
            Paint();
            EXPECT_EQ("", MatrixInStep());
            EXPECT_EQ("", ShownTextsRight());
            TearDown();
        }
}

// F2 while a selection handler adds, removes or hides a row: the edit may be dropped, the cell's
// text never changes.
TEST_F(LongGrid, EditStartedWhileASelectionHandlerChangesTheRows) {
    for (const char* action : {"add", "remove", "hide"}) {
        SCOPED_TRACE(action);
        MakeLong(2000);
        Paint();
        Click(Cell(1, 3));
        Paint();
        const std::string a = action;
        bool armed = true;
        Grid->fOnSelectionChanged = [&, a](TObject*) {
            if (!armed) return;
            armed = false;
            if (a == "add") AddRow({"x", "0"});
            if (a == "remove") Y()->Drop(F() + 6);
            if (a == "hide") Y()->Items(F() + 7)->SetHide(true);
        };
        // The focused cell is selected already: the edit's selection changes it (row select off,
        // the click selected it), so deselect it first.
        Grid->MainGrid()->SetSelected(false);
        armed = true;
        PressKey(Grid, VK_F2);
        if (Grid->Editing()) PressKey(Grid->InplaceEditor(), VK_RETURN);
        Pump();
        EXPECT_FALSE(armed);
        EXPECT_EQ("r2", Text(1, 3));
        TearDown();
    }
}

// An axis-change handler that clears the grid while a sort unloads rows: the sort ends on the
// empty grid.
TEST_F(LongGrid, AxisChangeHandlerThatClearsTheGridWhileASortUnloads) {
    MakeLong(3000);
    Paint();
    for (int y = 1; y < 12; ++y)
        Cell(1, y);
    bool armed = true;
    Grid->fOnAxisChanged = [&](TObject*) {
        if (!armed) return;
        armed = false;
        Y()->ClearKeepFixedItems();
    };
    Grid->SortColumn(0, false);
    EXPECT_FALSE(armed);
    EXPECT_EQ(F(), Grid->CellCountY());
    Paint();
}

// An axis-change handler that frees the grid (or the form) while AddRow trims the loaded rows.
TEST_F(LongGrid, AxisChangeHandlerThatFreesTheGridWhileAddRowTrims) {
    for (bool form : {false, true}) {
        SCOPED_TRACE(form ? "form" : "grid");
        MakeLong(1200);
        Paint();
        TEndWatch end(Grid);
        bool freed = false;
        int after = 0, before = 0, trims = 0;
        // Armed once rows went during an AddRow: the trim is under way.
        Grid->fOnAxisChanged = [&](TObject*) {
            if (freed) ++after;
            if (freed || Y()->LoadedCount() >= before) return;
            ++trims;
            freed = true;
            FreeGridOrForm(form);
        };
        for (int k = 0; k < 2000 && !freed; ++k) {
            before = Y()->LoadedCount() + 1;
            AddRow({"more", "1"});
            if (freed) break;
            Cell(1, Grid->CellCountY() - 1); // a row with a cell: the trim asks each row
        }
        EXPECT_EQ(1, trims);
        EXPECT_TRUE(freed);
        EXPECT_EQ(0, after);
        Pump();
        EXPECT_TRUE(end.Ended);
        Grid = nullptr;
        TearDown();
    }
}

// Turning the tree on over a long grid whose rows are unloaded: every row stays readable.
TEST_F(LongGrid, TreeTurnedOnOverUnloadedRows) {
    MakeLong(3000);
    Paint();
    ASSERT_LT(Y()->LoadedCount(), Y()->Count());
    Grid->SetUseTree(true);
    EXPECT_EQ("r2500", Text(1, F() + 2500));
    EXPECT_EQ("r17", Text(1, F() + 17));
    Grid->MainGrid()->SetTop(F() + 2000);
    Paint();
    EXPECT_EQ("", ShownTextsRight());
}

// The item AddRow or InsertRow answers stays the row (readable and writable) through the next
// 500 AddRow / InsertRow calls, on a long grid that unloads rows, whatever is sorted, scrolled
// or read meanwhile (short of a layout pass).
TEST_F(LongGrid, ItemAddRowAnswersLastsForTheNext500Calls) {
    for (const char* between : {"nothing", "sorts and scrolls", "far reads", "inserts"}) {
        SCOPED_TRACE(between);
        MakeLong(3000);
        Paint();
        const std::string b = between;
        std::vector<std::pair<TAxisContentItem*, TRowObject*>> held;
        for (int k = 0; k < 1200; ++k) {
            Objects.push_back(std::make_unique<TRowObject>());
            Objects.back()->Texts = {"n" + std::to_string(k), "0"};
            TRowObject* o = Objects.back().get();
            TAxisContentItem* it = (b == "inserts" && k % 2) ? Grid->InsertRow(F() + 1 + (k * 7919) % Y()->Count() % 2500, o)
                                                             : Grid->AddRow(o);
            ASSERT_NE(nullptr, it);
            held.push_back({it, o});
            if (b == "sorts and scrolls" && k % 50 == 0) {
                Grid->SortColumn(k % 100 ? 0 : 1, k % 3 == 0);
                Grid->MainGrid()->SetTop(F() + (k * 131) % 2500);
            }
            if (b == "far reads" && k % 3 == 0) Text(1, F() + (k * 977) % Y()->Count());
            // Every item of the latest 500 calls is still its row: read and written.
            if (k % 97 == 0 || k == 1199)
                for (size_t h = held.size() > 501 ? held.size() - 501 : 0; h < held.size(); ++h) {
                    TAxisContentItem* item = held[h].first;
                    ASSERT_EQ(held[h].second, item->Value()) << "item of call " << h << " at call " << k;
                    const int i = item->ListIndex();
                    ASSERT_EQ(held[h].second, Y()->ValueAt(i));
                    ASSERT_TRUE(Y()->IsLoaded(i));
                    item->SetValue2(nullptr);
                    item->SetValue(held[h].second);
                }
        }
        EXPECT_LE(Y()->LoadedCount(), 1300) << "the rows before the newest still go";
        // A text written on the held item's row: the row keeps it.
        const int i = held.back().first->ListIndex();
        Grid->SetText(Grid->GetCell(1, i), "written");
        // A layout pass lets the rows off screen go, the newest among them.
        Paint();
        EXPECT_LT(Y()->LoadedCount(), 400);
        Grid->MainGrid()->SetTop(i);
        Paint();
        EXPECT_EQ("written", Text(1, i));
        TearDown();
    }
}

// A clear forgets the remembered selection of unloaded rows: the rows added after it at the
// same indexes are not selected, neither by the selection API nor on screen.
TEST_F(LongGrid, ClearForgetsTheSelectionOfUnloadedRows) {
    MakeLong(5000);
    Grid->SetMultiSelect(true);
    Paint();
    // Rows 3..400 selected through the mouse (a click, then shift+click further down), then a far
    // jump unloads the first of them (their selection is remembered).
    Click(Cell(1, F() + 3));
    Grid->MainGrid()->SetTop(F() + 395);
    Paint();
    const TPoint p = Mid(Cell(1, F() + 400));
    xo::test::Click(Grid, p.X, p.Y, mbLeft, TShiftState{ssShift});
    Pump();
    ASSERT_TRUE(Cell(1, F() + 5)->Selected());
    ASSERT_TRUE(Cell(1, F() + 300)->Selected());
    Grid->MainGrid()->SetTop(F() + 4000);
    Paint();
    Grid->MainGrid()->SetTop(F() + 2000);
    Paint();
    ASSERT_FALSE(Y()->IsLoaded(F() + 5)) << "the selected rows were not unloaded";
    Y()->ClearKeepFixedItems();
    Paint();
    for (int k = 0; k < 5000; ++k)
        AddRow({"again" + std::to_string(k), "1"});
    Grid->MainGrid()->SetTop(F());
    Paint();
    for (int y = F(); y < F() + 12; ++y) {
        TBabCell* c = Cell(1, y);
        EXPECT_FALSE(c->Selected()) << "row " << y;
        EXPECT_FALSE(Grid->MainGrid()->CellMatris()->HasRowSelections(y)) << "row " << y;
    }
    // On screen: rows 3..8 are painted as row 12 is (never selected), and a selected cell is
    // painted otherwise.
    auto probe = [&](int y) {
        const TRect r = Cell(1, y)->VisibleRect_Untampered();
        return Pixel(r.Right - 4, (r.Top + r.Bottom) / 2);
    };
    const TColor unselected = probe(F() + 12);
    for (int y = F() + 3; y <= F() + 8; ++y)
        EXPECT_EQ(unselected, probe(y)) << "row " << y << " painted selected";
    Cell(1, F() + 10)->SetSelected(true);
    Paint();
    EXPECT_NE(unselected, probe(F() + 10)) << "the probe does not see a selection";
}
