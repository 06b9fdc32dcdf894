// Handlers that free the grid or its form, picked at random among every application event of the
// grid, at their n-th call, while random work goes on through the event path (clicks, drags, keys
// with F2 and typing, the wheel, far scrolls and back, sort clicks, rows added, inserted and
// cleared, paints, prints, column resizes). Once the handler freed it, no handler of the grid is
// called again and nothing of it is read (ASan); the grid goes once control is back in the event
// loop, and the application goes on: a new grid works.
#include "test_grid_kit.h"

#include "platform/plGraphics.h"
#include "platform/plMessages.h"
#include "tests/common/xoTestSeed.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>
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

// A grid whose cell de-init is an application event too (as a descendant's would be).
class THookGrid : public TxoGrid {
public:
    using TxoGrid::TxoGrid;
    std::function<void()> OnDeInit;
    void OnCellDeInit(TBabCell* cell) override {
        TxoGrid::OnCellDeInit(cell);
        if (OnDeInit) OnDeInit();
    }
};

struct GridFreedRandom : GridFixture {
    THookGrid* Hook = nullptr;
    bool Freed = false;
    int Calls = 0, After = 0;
    int FreeAt = 1;
    bool FreeForm = false;
    std::string Armed; // the handler that frees
    bool Trace = std::getenv("XO_TRACE") != nullptr;
    // While the test shows the form (its helper reads the form after the first paint): nothing
    // is freed.
    bool Showing = false;

    TAxisContentList* Y() { return Grid->MainGrid()->AxisContentListY(); }
    int F() { return Grid->MainGrid()->FixedRows(); }

    // Every handler of the grid calls this with its name: the armed one frees the grid (or the
    // form) at its FreeAt-th call; any call after that is a fault.
    void Hit(const char* aName) {
        if (Freed) {
            ++After;
            ADD_FAILURE() << aName << " called after the grid was freed from " << Armed;
            return;
        }
        if (Showing || Armed != aName || ++Calls < FreeAt) return;
        Freed = true;
        if (Trace) std::printf("  freed from %s (call %d), %s\n", aName, Calls, FreeForm ? "the form" : "the grid");
        if (FreeForm)
            Form.reset();
        else
            delete Grid;
    }

    void MakeRound(std::mt19937& rng, bool aVirtual) {
        auto rnd = [&](int n) { return n <= 0 ? 0 : int(rng() % unsigned(n)); };
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 460, 300);
        Grid = Hook = new THookGrid(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetAlign(alClient);
        Grid->SetMultiSelect(rnd(2) == 0);
        AddColumn("Name", 110)->SetSortEnable(true);
        AddColumn("Kind", 70, tckCombo)->SetSortEnable(true);
        AddColumn("Done", 50, tckBool);
        AddColumn("Code", 80)->SetSortEnable(true);
        if (Armed == "OnGroupcellCompare" || rnd(3) == 0) Grid->Columns()->GetColumn(3)->SetGroupcells(true);
        Grid->fInitContent = [this](TBabGridView_Custom*, TBabSimpleCellStringData* d) {
            Hit("InitContent");
            if (Freed) return;
            TBabCell* c = d->BabCell();
            if (c->IsFixed()) return;
            if (auto* o = dynamic_cast<TRowObject*>(c->AxisContentItemY()->Value())) {
                FillText(d);
                (void)o;
            } else {
                const int x = c->AxisContentItemX()->ListIndex() - Grid->MainGrid()->FixedCols();
                d->SetString("v" + std::to_string(c->AxisContentItemY()->ListIndex() * 4 + x));
            }
        };
        // Every application event of the grid.
        Grid->fOnTopLeftChanged = [this](TObject*) { Hit("OnTopLeftChanged"); };
        Grid->fOnSelectionChanged = [this](TObject*) { Hit("OnSelectionChanged"); };
        Grid->fOnCellSelectionChanged = [this](TBabGridView_Custom*, TBabCell*) { Hit("OnCellSelectionChanged"); };
        Grid->fOnAxisChanged = [this](TObject*) { Hit("OnAxisChanged"); };
        Grid->fOnRightClick = [this](TBabGridView_Custom*, TBabCell*) { Hit("OnRightClick"); };
        Grid->fOnBeforeRenderCell = [this](TBabGridView_Custom*, TBabCell*) { Hit("OnBeforeRenderCell"); };
        Grid->fOnUserRenderCell = [this](TBabGridView_Custom*, TCanvas*, TBabCell*, const String&, bool, bool,
                                         TBabDrawStateSet, const TRect&, bool&) { Hit("OnUserRenderCell"); };
        Grid->fOnCellInset = [this](TBabGridView_Custom*, TBabCell*) {
            Hit("OnCellInset");
            return 0;
        };
        Grid->fOnGridResize = [this](TObject*) { Hit("OnGridResize"); };
        Grid->fOnEditorCanModify = [this](TBabGridView_Custom*, TBabCell*) {
            Hit("OnEditorCanModify");
            return true;
        };
        Grid->fOnChooseEditor = [this](TBabGridView_Custom*, TBabSimpleCellStringData*, TBabEditorType&) {
            Hit("OnChooseEditor");
        };
        Grid->fOnEditStop = [this](TBabGridView_Custom*, TObject*, TBabSimpleCellStringData*, String&) {
            Hit("OnEditStop");
        };
        Grid->fOnAfterUserSize = [this](TBabGridView_Custom*, TBabCell*, bool, TAxisContentItem*) {
            Hit("OnAfterUserSize");
        };
        Grid->fOnVerticalScrollVisibilityChanged = [this](TObject*) { Hit("OnVerticalScrollVisibilityChanged"); };
        Grid->fOnGetRowText = [this](TBabGridView_Custom*, int, int, String&) {
            Hit("OnGetRowText");
            return false;
        };
        Grid->fOnInplaceEditOnChange = [this](TBabGridView_Custom*, const String&) { Hit("OnInplaceEditOnChange"); };
        Grid->fOnInplaceEditKeyPress = [this](TBabGridView_Custom*, char32_t&) { Hit("OnInplaceEditKeyPress"); };
        Grid->SetOnColumnSort([this](TxoGrid*, TxoGrid_Column*, bool, bool&) { Hit("OnColumnSort"); });
        Grid->SetOnGetUserSortCompareString(
            [this](TxoGrid*, TxoGrid_Column*, TBabCell*, String&) { Hit("OnGetUserSortCompareString"); });
        Grid->SetOnColumnResized([this](TxoGrid*, int) { Hit("OnColumnResized"); });
        Grid->SetOnRowResized([this](TxoGrid*, int) { Hit("OnRowResized"); });
        Grid->Columns()->GetColumn(0)->SetHasIcon(true);
        Grid->Columns()->GetColumn(0)->SetOnGetIconIndex([this](TxoGrid*, TxoGrid_Column*, TBabCell*) {
            Hit("OnGetIconIndex");
            return -1;
        });
        Grid->Columns()->GetColumn(3)->SetOnGroupcellCompare(
            [this](TxoGrid* g, TxoGrid_Column*, TBabCell* a, TBabCell* b) {
                Hit("OnGroupcellCompare");
                return !Freed && g->GetText(a) == g->GetText(b);
            });
        Grid->SetOnBeforeEditWithCombo([this](TxoGrid* g, TxoGrid_Column*, TBabCell*) {
            Hit("OnBeforeEditWithCombo");
            if (!Freed) g->InitEditCombo({"Low", "High"}, 0);
        });
        Hook->OnDeInit = [this] { Hit("OnCellDeInit"); };
        if (aVirtual) {
            // Rows the application binds itself: loaded and unloaded through its handlers.
            Grid->fOnVirtualLoad = [this](TBabGridCell*, TAxisContentItem*, bool) { Hit("OnVirtualLoad"); };
            Grid->fOnVirtualUnLoad = [this](TBabGridCell*, TAxisContentItem*, bool isRow, bool perform, bool& can) {
                Hit("OnVirtualUnLoad");
                if (isRow && !perform) can = true;
            };
            Grid->EnsureFixed();
            Y()->AddUnloaded(3000 + rnd(3000));
        } else {
            const int n = rnd(3) == 0 ? 200 : 1500 + rnd(4000);
            for (int k = 0; k < n && !Freed; ++k)
                AddRow({"r" + std::to_string(k), k % 3 ? "Low" : "High", k % 2 ? "TRUE" : "FALSE",
                        std::to_string(k % 11)});
        }
        if (!Freed) {
            Showing = true;
            Show();
            Showing = false;
        }
    }

    // One step of random work; stops at once when the grid was freed.
    std::string Step(std::mt19937& rng) {
        auto rnd = [&](int n) { return n <= 0 ? 0 : int(rng() % unsigned(n)); };
        const int w = Grid->ClientWidth(), h = Grid->ClientHeight();
        auto target = [&]() -> TWinControl* {
            return Grid->Editing() && Grid->CurrentEditor() ? Grid->CurrentEditor() : Grid;
        };
        switch (rnd(16)) {
        case 0:
        case 1: {
            const TShiftState shifts[] = {{}, {ssCtrl}, {ssShift}};
            xo::test::Click(Grid, rnd(w), rnd(h), rnd(5) ? mbLeft : mbRight, shifts[rnd(3)]);
            return "click";
        }
        case 2: { // a drag, on the header's column borders now and then (a column resize)
            int x = rnd(w), y = rnd(h);
            if (rnd(2)) {
                if (TBabCell* hc = Grid->GetCell(1 + rnd(4), 0); hc && !Freed) {
                    const TRect r = hc->VisibleRect_Untampered();
                    x = r.Right - 1;
                    y = (r.Top + r.Bottom) / 2;
                }
                if (Freed) return "drag";
            }
            MouseDown(Grid, mbLeft, x, y);
            for (int k = 0; k < 3 && !Freed; ++k)
                MouseMove(Grid, x + rnd(61) - 30, y + rnd(81) - 20);
            if (!Freed) MouseUp(Grid, mbLeft, x + rnd(41) - 20, y + rnd(41) - 20);
            return "drag";
        }
        case 3:
        case 4: {
            const uint16_t keys[] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, 33, 34, VK_HOME, VK_END,
                                     VK_RETURN, 113, VK_ESCAPE, VK_TAB, VK_BACK, VK_DELETE};
            PressKey(target(), keys[rnd(14)], rnd(4) == 0 ? TShiftState{ssShift} : TShiftState{});
            return "key";
        }
        case 5: { // F2 and typing, then Enter or Escape
            PressKey(target(), 113);
            if (!Freed) TypeText(target(), rnd(2) ? "ab" : "Low");
            if (!Freed) PressKey(target(), rnd(2) ? VK_RETURN : VK_ESCAPE);
            return "edit";
        }
        case 6:
            TypeChar(target(), U"aqz1 B"[rnd(6)]);
            return "type";
        case 7:
            Wheel(Grid, rnd(w), rnd(h), rnd(2) ? 120 : -120);
            return "wheel";
        case 8: { // far and back
            const int top = Grid->MainGrid()->Top();
            Grid->MainGrid()->SetTop(F() + rnd(std::max(1, Y()->Count() - F())));
            if (!Freed) Paint();
            if (!Freed) Grid->MainGrid()->SetTop(top);
            return "far and back";
        }
        case 9: { // a sort, by a header click or by the call
            if (rnd(2)) {
                if (TBabCell* hc = Grid->GetCell(1 + rnd(4), 0); hc && !Freed) {
                    const TRect r = hc->VisibleRect_Untampered();
                    if (r.Right > r.Left + 8) xo::test::Click(Grid, r.Right - 6, (r.Top + r.Bottom) / 2);
                }
            } else {
                Grid->SortColumn(rnd(4), rnd(2) == 0);
            }
            return "sort";
        }
        case 10: { // rows added and inserted
            for (int k = 1 + rnd(40); k > 0 && !Freed; --k) {
                Objects.push_back(std::make_unique<TRowObject>());
                Objects.back()->Texts = {"n" + std::to_string(k), "Low", "TRUE", "7"};
                if (rnd(2))
                    Grid->AddRow(Objects.back().get());
                else
                    Grid->InsertRow(F() + rnd(Y()->Count() - F() + 1), Objects.back().get());
            }
            return "AddRow/InsertRow";
        }
        case 11:
            if (rnd(4) == 0) {
                Y()->ClearKeepFixedItems();
                for (int k = 0; k < 1200 && !Freed; ++k)
                    AddRow({"c" + std::to_string(k), "High", "FALSE", "1"});
                return "clear and fill";
            }
            Paint();
            return "paint";
        case 12: {
            TBitmap bmp;
            bmp.SetSize(300, 200);
            Grid->Print(bmp.Canvas()->Handle(), rnd(20), rnd(20), 1.0, 1.0, rnd(2) == 0);
            return "print";
        }
        case 13: // the form resized
            Form->SetBounds(0, 0, 300 + rnd(300), 200 + rnd(200));
            return "resize";
        case 14: { // the application selects, focuses or sets a text
            const int y = F() + rnd(std::max(1, Y()->Count() - F()));
            if (y >= Y()->Count()) return "focus";
            TBabCell* c = Grid->GetCell(1 + rnd(4), y);
            if (Freed || !c) return "focus";
            if (rnd(2)) {
                Grid->SetFocusedCell(c);
            } else {
                Grid->SetText(c, "set");
            }
            return "focus";
        }
        default:
            Pump();
            return "pump";
        }
    }
};

} // namespace

TEST_F(GridFreedRandom, HandlerFreesTheGridOrItsFormAtItsNthCall) {
    const unsigned seed = TestSeed(20261215u);
    std::printf("GridFreedRandom seed: %u\n", seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    auto rnd = [&](int n) { return n <= 0 ? 0 : int(rng() % unsigned(n)); };
    const char* const handlers[] = {
        "InitContent", "OnTopLeftChanged", "OnSelectionChanged", "OnCellSelectionChanged", "OnAxisChanged",
        "OnRightClick", "OnBeforeRenderCell", "OnUserRenderCell", "OnCellInset", "OnGridResize",
        "OnEditorCanModify", "OnChooseEditor", "OnEditStop", "OnAfterUserSize", "OnVerticalScrollVisibilityChanged",
        "OnGetRowText", "OnInplaceEditOnChange", "OnInplaceEditKeyPress", "OnColumnSort",
        "OnGetUserSortCompareString", "OnColumnResized", "OnRowResized", "OnGetIconIndex", "OnGroupcellCompare",
        "OnBeforeEditWithCombo", "OnCellDeInit", "OnVirtualLoad", "OnVirtualUnLoad"};
    const int rounds = std::getenv("XO_ROUNDS") ? std::atoi(std::getenv("XO_ROUNDS")) : 2 * int(std::size(handlers));
    TShowMessageHandler saved = SetShowMessageHandler([](const String&) {});
    std::map<std::string, int> freedBy;
    int freedRounds = 0;
    for (int round = 0; round < rounds; ++round) {
        Armed = handlers[size_t(round) % std::size(handlers)];
        const bool isVirtual = Armed == std::string("OnVirtualLoad") || Armed == std::string("OnVirtualUnLoad") ||
                               rnd(6) == 0;
        FreeAt = 1 + (rnd(3) == 0 ? rnd(40) : rnd(4));
        FreeForm = rnd(2) == 0;
        Freed = false;
        Calls = After = 0;
        SCOPED_TRACE("round " + std::to_string(round) + ": " + Armed + " frees " + (FreeForm ? "the form" : "the grid") +
                     " at call " + std::to_string(FreeAt));
        if (Trace) std::printf("round %d: %s, call %d, %s\n", round, Armed.c_str(), FreeAt, FreeForm ? "form" : "grid");
        MakeRound(rng, isVirtual);
        std::unique_ptr<TEndWatch> end;
        if (!Freed) end = std::make_unique<TEndWatch>(Grid);
        for (int step = 0; step < 120 && !Freed; ++step) {
            std::string op;
            try {
                op = Step(rng);
            } catch (const Exception& e) {
                // A sort refused over rows that changed under it, or the test input finding the
                // window hidden once the form went.
                op = "exception: " + e.Message();
            }
            if (Trace) std::printf("  step %d: %s%s\n", step, op.c_str(), Freed ? " (freed)" : "");
        }
        Pump();
        EXPECT_EQ(0, After);
        if (Freed) {
            ++freedRounds;
            ++freedBy[Armed];
            if (end) EXPECT_TRUE(end->Ended) << "the freed grid did not go";
        }
        // A grid that was not freed goes with its form now: that raises none of its events.
        const bool freedHere = Freed;
        Freed = true;
        Grid = nullptr;
        Hook = nullptr;
        ReleaseButtons();
        Form.reset();
        (void)freedHere;
        Pump();
        Objects.clear();
        // The application goes on: a new grid shows its rows and answers a click.
        Make(300, 200);
        AddColumn("A", 100);
        for (int k = 0; k < 30; ++k)
            AddRow({"z" + std::to_string(k)});
        Show();
        Click(Cell(1, 3));
        EXPECT_EQ("z2", Text(1, 3));
        EXPECT_EQ(Cell(1, 3), Grid->MainGrid()->FocusedCell());
        Form.reset();
        Grid = nullptr;
        Pump();
        Objects.clear();
    }
    SetShowMessageHandler(saved);
    std::printf("%d of %d rounds freed the grid or its form;", freedRounds, rounds);
    for (auto& [name, n] : freedBy)
        std::printf(" %s %d", name.c_str(), n);
    std::printf("\n");
    EXPECT_GE(freedRounds, rounds / 2);
}
