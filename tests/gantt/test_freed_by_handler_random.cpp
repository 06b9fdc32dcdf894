// Any handler of the application may free the chart, or the form it sits on: a double click that
// closes the window, a selection that switches the view, a paint hook, a row notification. Random
// work on a chart whose handlers each may be the one that frees it; the chart stops quietly where
// it was, nothing of it is read afterwards (AddressSanitizer) and the application goes on.
#include "GanttTestKit.h"

#include "platform/plPrinters.h"
#include "tests/common/xoTestSeed.h"

#include <array>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace ti = xo::test;

namespace {

// Each name's index is the number its handler passes to Hit, so the report counts line up with the
// handlers. For example, index 26, TabSheetNotify, is Hit(26) in the sheet lambda in Build, and
// index 28, OnGridTopLeftChanged, is Hit(28) in Install.
const char* const kHandlerNames[] = {
    "OnScalerChange",      "OnAlignNeed",          "OnGantAreaMouseDown",   "OnHintInfo",
    "OnBeforeCanEditItem", "OnSelectionChanged",   "OnDblClickGantArea",    "OnUserDrawForeground",
    "OnUserDrawBackground", "OnAfterAddGantRow",   "OnBeforeFreeGantRow",   "OnContentChanged",
    "OnClickGantArea",     "OnRightClickGantArea", "OnChangeDataEntity",    "OnInsertItem",
    "OnDeleteItem",        "OnCollisionDetected",  "OnUserDrawTime",        "OnKeyNavigateDataList",
    "OnGantAreaMouseMove", "OnGantAreaMouseUp",    "OnTimeChangeRow",       "OnTimeCopy",
    "OnDependencyAction",  "OnValueChanged",       "TabSheetNotify",        "TabSheetShow",
    "OnGridTopLeftChanged",
};
// There are 29 names, so the test runs 87 rounds, and round % kHandlers makes each handler the
// target in exactly three of them.
constexpr int kHandlers = int(std::size(kHandlerNames));

// One round: a form with a chart, every handler installed; the chosen one frees the chart (or
// the form) at its n-th call.
struct FreeRound {
    // Shared with the test and every earlier round, so all draws come from one sequence seeded
    // once; a seed repeats a run only if the rounds run in the same order.
    std::mt19937& rng;
    TForm* form = nullptr;
    // Set to null by Hit whichever object is freed, while form keeps its old address; after a form
    // is freed the test skips the form entirely.
    TxoGant* g = nullptr;
    TTabSheet* sheet = nullptr;
    // Holds tree nodes or grid nodes depending on gridMode; RowOf, AddNode and ParentOf cast by
    // that flag, so the kind of node must never change during a round.
    std::vector<TxoDataEntity*> nodes; // tree nodes, or grid nodes in grid mode
    bool gridMode = false;
    // countdown is decremented on each call of the target handler, and the freeing happens when it
    // reaches zero. With countdown 3, the first two calls return true and the third frees.
    int target = 0, countdown = 1;
    // Once freed is set it stays set, and every later handler call and every step returns before
    // touching the chart.
    bool freeForm = false, freed = false;

    // n must be positive; the result lies in [0, n).
    int Pick(int n) { return int(rng() % unsigned(n)); }

    // Called first thing by every handler: the chosen one frees, and once freed the application
    // touches the chart no more.
    bool Hit(int which) {
        // A handler reached after the free, such as one fired while the chart tears itself down,
        // does nothing and tells its caller to stop.
        if (freed) return false;
        // A handler that is not the target, or a target call that has not used up its countdown,
        // returns true so that handler carries on.
        if (which != target || --countdown > 0) return true;
        freed = true;
        if (freeForm) {
            delete form;
        } else {
            delete g;
        }
        g = nullptr;
        return false;
    }

    // The form is shown and the handlers are installed before grid mode, nodes and items are set
    // up, so any of those calls may already free the chart; each loop and each later call checks
    // freed first.
    void Build() {
        form = new TForm(nullptr);
        form->SetBounds(0, 0, 900, 400);
        g = new TxoGant(form);
        g->SetParent(form);
        g->SetAlign(alClient);
        g->SetTreeWidth(150);
        ti::ShowForm(form);
        g->DateScaler()->SetStart(gantttest::kMon);
        g->DateScaler()->SetStop(gantttest::kMon + 14);
        Install();
        // Switched after Install, so every handler the switch may fire is already counting.
        if (gridMode) g->SetUseGridNotTree(true);
        for (int i = 0; i < 24 && !freed; ++i) {
            TxoDataEntity* n = AddNode(nullptr);
            // If a handler inside the add freed the chart, n may be gone, and the loop's own check
            // would come too late for the SetText below.
            if (freed) return;
            if (!gridMode) static_cast<TxoDataEntity_Tree*>(n)->SetText("Row " + std::to_string(i));
            nodes.push_back(n);
        }
        for (int i = 0; i < 50 && !freed; ++i) AddItem();
        // Every fourth node (0, 4, 8, … 20 of the first 24) gets collision detection, so
        // OnCollisionDetected has rows that can fire it.
        for (size_t i = 0; i < nodes.size() && !freed; i += 4)
            if (TGantRow* row = RowOf(nodes[i])) row->SetCollisionDetection(true);
        // Half the rounds get an application tab sheet; its two lambdas are handlers 26 and 27, so
        // those handlers can only be reached in such rounds.
        if (!freed && Pick(2)) {
            sheet = new TTabSheet(form);
            g->AddTabSheet(
                sheet, [this](TGantRow*) { Hit(26); }, nullptr, [this](TObject*) { Hit(27); }, nullptr);
        }
    }

    // May return null when the node has no row.
    TGantRow* RowOf(TxoDataEntity* n) {
        return gridMode ? g->RowList()->FindRowFromGridNode(static_cast<TxoDataEntity_GridTreeNode*>(n))
                        : g->RowList()->FindRowFromTreeNode(static_cast<TxoDataEntity_Tree*>(n));
    }
    TxoDataEntity* AddNode(TxoDataEntity* parent) {
        if (gridMode) return g->GridNode_Add(static_cast<TxoDataEntity_GridTreeNode*>(parent));
        return g->AddDataEntityTree(static_cast<TxoDataEntity_Tree*>(parent));
    }
    // Returns the node's parent, which ends the ancestor walk in Step.
    TxoDataEntity* ParentOf(TxoDataEntity* n) {
        if (gridMode) return static_cast<TxoDataEntity_GridTreeNode*>(n)->ParentNode();
        return static_cast<TxoDataEntity_Tree*>(n)->ParentNode();
    }

    // The node is drawn at random, and nothing happens if it has no row. The new item is held in a
    // TWatch and tested before use, and freed is tested first, because if the chart went away
    // inside the add nothing of it may be read.
    void AddItem() {
        if (freed || nodes.empty()) return;
        TxoDataEntity* n = nodes[size_t(Pick(int(nodes.size())))];
        if (!RowOf(n)) return;
        xo::TWatch<TxoDataEntity> e(gridMode ? g->GridNode_AddStint(static_cast<TxoDataEntity_GridTreeNode*>(n), 0)
                                             : g->AddStint(static_cast<TxoDataEntity_Tree*>(n), Pick(2)));
        if (freed || !e) return;
        auto* s = static_cast<TxoDataEntity_Stint*>(e.Get());
        // The start lies on a whole hour within the 14 days from kMon; a Pick of 30 gives kMon +
        // 1.25. The stop comes 1 to 48 hours later.
        const TDateTime a = gantttest::kMon + Pick(14 * 24) / 24.0;
        s->SetStart(a);
        s->SetStop(a + (1 + Pick(48)) / 24.0);
        // Any 24-bit colour.
        s->SetColor(TColor(rng() & 0xFFFFFF));
        if (Pick(4) == 0) s->SetStyle(stsUser); // drawn through the application's hook
        s->DoInfoPush();
    }

    // Each lambda calls Hit with its own index from kHandlerNames. The lambdas capture this, so
    // the FreeRound must live until the chart is gone; the test keeps r alive past its delete of
    // the form.
    void Install() {
        g->SetOnScalerChange([this](TxoGant_ComBasic*, TDateTime, TDateTime) { Hit(0); });
        g->SetOnAlignNeed([this](TObject*, TDateTime, TDateTime, int) { Hit(1); });
        g->SetOnGantAreaMouseDown([this](TObject*, TMouseButton, TShiftState, int, int) { Hit(2); });
        g->SetOnHintInfo([this](TObject*, TDateTime, TDateTime, TDateTime) { Hit(3); });
        g->SetOnBeforeCanEditItem_Stint([this](TObject*, TxoDataEntity*) { Hit(4); });
        g->SetOnSelectionChanged_Stint([this](TObject*, TxoDataList*, TxoDataEntity*) { Hit(5); });
        g->SetOnDblClickGantArea([this](TxoGant_ComBasic*, TxoDataEntity_Stint*) { Hit(6); });
        g->SetOnUserDrawForeground([this](TxoGant_ComBasic*, const TRect&, TCanvas*) { Hit(7); });
        g->SetOnUserDrawBackground([this](TxoGant_ComBasic*, const TRect&, TCanvas*) { Hit(8); });
        g->SetOnAfterAddGantRow([this](TObject*, TGantRow*) { Hit(9); });
        g->SetOnBeforeFreeGantRow([this](TObject*, TGantRow*) { Hit(10); });
        g->SetOnContentChanged_Stint([this](TObject*, TxoDataList*) { Hit(11); });
        g->SetOnClickGantArea([this](TxoGant_ComBasic*, TxoDataEntity_Stint*) { Hit(12); });
        g->SetOnRightClickGantArea([this](TxoGant_ComBasic*, TxoDataEntity_Stint*) { Hit(13); });
        g->SetOnChangeDataEntity_Stint([this](TxoGant_ComBasic*, TxoDataEntity_Stint*) { Hit(14); });
        g->SetOnInsertItem_Stint([this](TObject*, TxoDataEntity*) { Hit(15); });
        g->SetOnDeleteItem_Stint([this](TObject*, TxoDataEntity*) { Hit(16); });
        g->SetOnCollisionDetected([this](TxoGant_ComBasic*, TxoDataEntity_Stint*, int) { Hit(17); });
        g->SetOnUserDrawTime([this](TxoGant_ComBasic*, TxoDataEntity_Stint*, TCanvas*, const TRect&) { Hit(18); });
        g->SetOnKeyNavigateDataList([this](TxoGant_ComBasic*, TGantRow*) {
            Hit(19);
            return 0;
        });
        g->SetOnGantAreaMouseMove([this](TObject*, TShiftState, int, int) { Hit(20); });
        g->SetOnGantAreaMouseUp([this](TObject*, TMouseButton, TShiftState, int, int) { Hit(21); });
        // Acts as the application does when an item is dragged to another row: it adds a new item
        // on the target row with the given times and removes the original. freed is checked after
        // AddStintToGantRow because that call runs handlers that may free the chart. moved is
        // checked so an item already removed by some handler is not removed twice.
        g->SetOnTimeChangeRow([this](TxoGant_ComBasic* gg, TxoDataEntity_Stint* item, TGantRow*, TGantRow* to,
                                     TDateTime s, TDateTime t) {
            if (!Hit(22)) return;
            xo::TWatch<TxoDataEntity> moved(item);
            xo::TWatch<TGantRow> target(to);
            if (TxoDataEntity_Stint* n = gg->AddStintToGantRow(to, 0)) {
                if (freed) return;
                n->SetStart(s);
                n->SetStop(t);
                n->DoInfoPush();
            }
            if (!freed && moved) gg->RemoveStint(item);
        });
        g->SetOnTimeCopy([this](TxoGant_ComBasic*, TxoDataEntity_Stint*, TGantRow*, TGantRow*, TDateTime, TDateTime) {
            Hit(23);
        });
        g->SetOnDependencyAction([this](TxoDataEntity_Stint*, TxoDataEntity_Stint*) { Hit(24); });
        g->SetOnValueChanged_Stint([this](TObject*, TxoDataEntity*) { Hit(25); });
        g->SetOnGridTopLeftChanged([this](TObject*) { Hit(28); });
    }

    // A point on an item when there is one on screen, anywhere in the area otherwise.
    void SomePoint(int& x, int& y) {
        TControl* ga = g->GA();
        x = Pick(std::max(1, ga->Width()));
        y = Pick(std::max(1, ga->Height()));
        for (int tries = 0; tries < 10 && !nodes.empty(); ++tries) {
            TGantRow* row = RowOf(nodes[size_t(Pick(int(nodes.size())))]);
            if (!row || row->LayerCount() == 0 || row->Layer(0)->LoadedCount() == 0) continue;
            auto* e = static_cast<TxoDataEntity_Stint*>(row->Layer(0)->GetLoaded(0));
            const TRect r = g->RectFromDataEntity(e);
            // Skips items above the area, wholly left or right of it, or with no width.
            if (r.Top < 0 || r.Right <= 0 || r.Left >= ga->Width() || r.Right <= r.Left) continue;
            x = std::max(0, r.Left) + Pick(std::max(1, std::min(r.Right, ga->Width()) - std::max(0, r.Left)));
            y = r.Top + Pick(std::max(1, r.Bottom - r.Top));
            return;
        }
    }

    // Pick(13) gives 0 to 12: drags (0 and 1) are twice as likely as any other action, and default
    // is reached only by 12. After any call that can fire handlers, freed is checked before the
    // chart is touched again.
    void Step() {
        TControl* ga = g->GA();
        // No modifier in two of the four entries, so half of the actions are unmodified.
        const TShiftState shifts[] = {{}, {}, TShiftState{ssCtrl}, TShiftState{ssShift}};
        const TShiftState shift = shifts[Pick(4)];
        int x, y;
        switch (Pick(13)) {
        case 0:
        case 1: { // a drag that moves, copies, resizes or links
            SomePoint(x, y);
            // One drag in five starts in dependency mode, so a drag can end in a link and reach
            // OnDependencyAction.
            if (Pick(5) == 0) g->SetStickyMode(smDependency);
            ti::MouseDown(ga, mbLeft, x, y, shift);
            for (int m = 1 + Pick(5); m > 0 && !freed; --m) {
                // Moves may leave the area by up to 30 pixels on each side; with a width of 700, x
                // lies in [-30, 730).
                ti::MouseMove(ga, Pick(ga->Width() + 60) - 30, Pick(ga->Height() + 60) - 30, shift);
                if (!freed && Pick(6) == 0) ti::Pump(60);
            }
            if (!freed) ti::MouseUp(ga, mbLeft, Pick(ga->Width()), Pick(ga->Height()), shift);
            break;
        }
        case 2:
            SomePoint(x, y);
            {
                // The right button in one click of three.
                const TMouseButton b = Pick(3) == 0 ? mbRight : mbLeft;
                ti::MouseDown(ga, b, x, y, shift);
                if (!freed) ti::MouseUp(ga, b, x, y, shift);
            }
            break;
        case 3:
            SomePoint(x, y);
            ti::DblClick(ga, x, y);
            break;
        case 4: { // hover
            SomePoint(x, y);
            ti::MouseMove(ga, x, y);
            if (!freed) ti::Pump(20);
            break;
        }
        case 5: {
            const uint16_t keys[] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_HOME, VK_END, VK_SPACE};
            const uint16_t key = keys[Pick(7)];
            ti::KeyDown(static_cast<TWinControl*>(ga), key, shift);
            if (!freed) ti::KeyUp(static_cast<TWinControl*>(ga), key, shift);
            break;
        }
        case 6: { // the window moves
            // The window starts anywhere from three days before kMon to six days after it, and
            // spans 1 to 14 days.
            const TDateTime a = gantttest::kMon - 3 + Pick(10);
            g->DateScaler()->SetStart(a);
            if (!freed) g->DateScaler()->SetStop(a + 1 + Pick(14));
            if (!freed) ti::Pump();
            break;
        }
        case 7:
            // One wheel notch (±120) at a random point, up or down.
            ti::Wheel(ga, Pick(std::max(1, ga->Width())), Pick(std::max(1, ga->Height())), Pick(2) ? 120 : -120, shift);
            break;
        case 8: {
            // Prints the area at its own size, 96 dpi and scale 1 into an image printer, so paint
            // hooks run outside a normal paint.
            TImagePrinter printer(ga->Width(), ga->Height(), 96);
            g->GA()->Print(printer.Handle(), 0, 0, 1, 1, false);
            break;
        }
        case 9: // the application adds or removes items
            if (Pick(2)) {
                AddItem();
            } else if (!nodes.empty()) {
                TGantRow* row = RowOf(nodes[size_t(Pick(int(nodes.size())))]);
                if (row && row->LayerCount() > 0 && row->Layer(0)->LoadedCount() > 0)
                    g->RemoveStint(static_cast<TxoDataEntity_Stint*>(row->Layer(0)->GetLoaded(0)));
            }
            break;
        case 10: // or rows
            // Adds a node whenever fewer than 8 are known, so there is always a node to remove.
            // The parent is null half the time, and always when the list is empty.
            if (Pick(2) || nodes.size() < 8) {
                TxoDataEntity* parent = nodes.empty() || Pick(2) ? nullptr : nodes[size_t(Pick(int(nodes.size())))];
                xo::TWatch<TxoDataEntity> n(AddNode(parent));
                // Recorded only if the chart survived and the new node still exists.
                if (!freed && n) nodes.push_back(n.Get());
            } else {
                // nodes holds at least 8 entries here, so Pick gets a positive bound.
                const size_t i = size_t(Pick(int(nodes.size())));
                TxoDataEntity* n = nodes[i];
                // Children go with their parent: forget every node below it too.
                std::vector<TxoDataEntity*> keep;
                // A node is dropped if n lies on its own parent chain, n itself included. The list
                // is trimmed before the removal, so a handler that frees the chart during it
                // leaves no stale nodes behind.
                for (TxoDataEntity* m : nodes) {
                    bool below = false;
                    for (TxoDataEntity* p = m; p; p = ParentOf(p))
                        if (p == n) below = true;
                    if (!below) keep.push_back(m);
                }
                nodes = keep;
                if (gridMode)
                    g->GridNode_Remove(static_cast<TxoDataEntity_GridTreeNode*>(n));
                else
                    g->TreeView()->RemoveDataEntity(static_cast<TxoDataEntity_Tree*>(n));
            }
            break;
        case 11:
            // Half the time, when the round has a sheet, the active page switches between the
            // application's sheet and the chart's own, which can reach TabSheetShow and
            // TabSheetNotify.
            if (sheet && Pick(2)) { // the application's sheet and the chart's own, in turn
                g->SetTabSheetsONOFF(true);
                if (!freed && g->PageControl())
                    g->PageControl()->SetActivePage(g->PageControl()->ActivePage() == sheet ? g->GantTabSheet() : sheet);
            } else if (!nodes.empty() && !gridMode) {
                g->TreeView()->SetTopItem(static_cast<TxoDataEntity_Tree*>(nodes[size_t(Pick(int(nodes.size())))]));
            }
            if (!freed && Pick(2)) { // a click on a row of the tree (or grid), or a key there, or a wheel step
                TWinControl* tree = gridMode ? static_cast<TWinControl*>(g->Grid()) : g->TreeView();
                if (Pick(3) == 0) {
                    // A wheel step ends the action here, without the click or key below.
                    ti::Wheel(tree, 20, std::max(1, tree->Height() / 2), Pick(2) ? 120 : -120);
                    break;
                }
                if (Pick(2)) {
                    ti::MouseDown(tree, mbLeft, 10 + Pick(60), Pick(std::max(1, tree->Height())));
                    if (!freed) ti::MouseUp(tree, mbLeft, 10, 10);
                } else {
                    ti::KeyDown(tree, Pick(2) ? VK_DOWN : VK_UP);
                    if (!freed) ti::KeyUp(tree, VK_DOWN);
                }
            }
            break;
        default:
            // The only way to reach this branch is Pick(13) == 12: it pumps events and renders the
            // area to a bitmap, which runs the paint hooks.
            ti::Pump();
            if (!freed) {
                TBitmap shot;
                ti::Render(g->GA(), &shot);
            }
            break;
        }
    }
};

} // namespace

// Each round builds a fresh chart whose target handler frees the chart or its form on one of that
// handler's first three calls. The test then checks that the form and application still run, and
// that more than half the rounds reached their target.
TEST(ChartFreedByHandler, RandomWorkUntilAHandlerFreesTheChartOrItsForm) {
    const unsigned seed = xo::test::TestSeed();
    std::printf("ChartFreedByHandler seed %u (XO_SEED to repeat)\n", seed);
    std::mt19937 rng(seed);
    std::array<int, kHandlers> freedBy{};
    const int rounds = 3 * kHandlers;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round) + ", seed " + std::to_string(seed));
        // Every Pick in the setup below draws from the shared rng.
        FreeRound r{rng};
        r.target = round % kHandlers;
        r.countdown = 1 + r.Pick(3);
        r.freeForm = r.Pick(2) == 0;
        // Grid mode in every third round, and always when the target is OnGridTopLeftChanged.
        r.gridMode = round % 3 == 2 || r.target == 28;
        r.Build();
        // At most 120 steps; the loop stops at the step in which the chart was freed.
        for (int step = 0; step < 120 && !r.freed; ++step) r.Step();
        if (r.freed) ++freedBy[size_t(r.target)];
        // The application goes on: what was freed is gone once the events are handled, and
        // a form that lost its chart still paints.
        ti::Pump(5);
        // The form is gone, so there is nothing left to render or delete.
        if (r.freeForm && r.freed) continue;
        // A chart still alive is deleted here, so whenever the form survives it is rendered
        // without its chart.
        if (!r.freed) delete r.g;
        TBitmap shot;
        ti::Render(r.form, &shot);
        delete r.form;
        ti::Pump();
    }
    std::string report;
    // One "name count" entry per handler, separated by commas, for the printed report.
    for (int i = 0; i < kHandlers; ++i)
        report += std::string(kHandlerNames[i]) + " " + std::to_string(freedBy[size_t(i)]) + (i + 1 < kHandlers ? ", " : "");
    std::printf("ChartFreedByHandler: freed by %s\n", report.c_str());
    int total = 0;
    for (int n : freedBy) total += n;
    // With 87 rounds, at least 44 must have freed something.
    EXPECT_GT(total, rounds / 2); // most handlers are reached by the random work
}
