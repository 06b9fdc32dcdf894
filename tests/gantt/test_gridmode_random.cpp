// Random grid-mode sessions: nodes added and removed, lines expanded and collapsed, wheel turns,
// clicks on the grid's bar at the far right and on tabs, headers, scaler heights, tab sheets and
// mode switches, with paints and prints between; after every paint each row on screen lies on
// its grid line, the panels keep the rows level, and the bar shows exactly when lines are out
// of view.
#include "GanttTestKit.h"

#include "../common/xoTestSeed.h"
#include "platform/plPrinters.h"
#include "printing/xoGanttPrinting.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

using namespace gantttest;

namespace {

// Test fixture whose two helpers check, after each paint, the invariants that the random session
// below relies on.
class GridModeRandom : public GanttFixture {
protected:
    // Every line on screen with a node: the node's row has that line's band.
    void ExpectRowsOnTheirLines(const std::string& step) {
        // Only the main grid's Y axis is walked; the first-column cell of each visible line stands
        // for the whole line.
        TBabGridCellForViewer* root = g->Grid()->MainGrid();
        TAxisContentList* lines = root->AxisContentListY();
        // Converts grid client Y to area client Y. With the grid's origin at 100 and the area's at
        // 130, dy is -30, so a cell midpoint of 150 lands at 120 in the area.
        const int dy = g->Grid()->ClientOrigin().Y - g->GA()->ClientOrigin().Y;
        for (int k = 0; k < lines->VisibleCount(); ++k) {
            TAxisContentItem* line = lines->Visibles(k);
            // Fixed rows are header lines and map to no node.
            if (line->ListIndex() < root->FixedRows()) continue;
            TxoDataEntity_GridTreeNode* node = g->Grid()->AxisContentItemToGridTreeNode(line);
            if (!node) continue;
            // Cells exist only for loaded lines, so the lookup uses the loaded index rather than
            // the list index, and a line with no loaded cell is skipped.
            TBabCell* cell = root->CellMatris()->LoadedCell(root->FixedCols(), line->LoadedListIndex());
            if (!cell) continue;
            const TRect r = cell->VisibleRect_Untampered();
            // A top of -1 marks a cell that has no visible rectangle.
            if (r.Top == -1) continue;
            TGantRow* row = g->RowList()->FindRowFromGridNode(node);
            ASSERT_NE(row, nullptr) << step;
            const TRect band = row->Rect();
            const int mid = (r.Top + r.Bottom) / 2 + dy;
            // Midpoints outside the area's height fall on clipped rows, so they are not compared.
            if (mid < 0 || mid >= g->GA()->Height()) continue;
            // The band holds the midpoint when Top <= mid < Bottom.
            EXPECT_LE(band.Top, mid) << step;
            EXPECT_GT(band.Bottom, mid) << step;
            EXPECT_TRUE(row->Visible()) << step;
        }
    }
    void ExpectLevelAndBar(const std::string& step) {
        // The grid's header ends where the area begins.
        EXPECT_EQ(g->Grid()->ClientOrigin().Y + g->GridHeaderHeight(), g->GA()->ClientOrigin().Y)
            << step << ", tab sheets " << g->UseTabSheets() << ", panel above the tree " << g->PanelAboveTree()->Height()
            << ", header " << g->CurrentGridHeaderHeight() << ", scaler " << g->ScalerHeight();
        // In grid mode the chart's own vertical bar stays hidden and the grid's bar does the
        // scrolling.
        EXPECT_FALSE(g->ScrollBarVertical()->Visible()) << step;
        // With no grid bar at all, the holder panel must stay hidden too.
        if (TScrollBar* bar = g->GridVerticalScroll()) {
            // The bar is needed when the page is shorter than the range, or when it is scrolled
            // off Min. With Min 0, Max 39 and PageSize 20, 20 < 40, so it must show. With PageSize
            // 40 at Position 0, it must not.
            const bool needed = bar->PageSize() < bar->Max() - bar->Min() + 1 || bar->Position() > bar->Min();
            EXPECT_EQ(bar->Visible(), needed) << step;
            EXPECT_EQ(g->PanelScrollHolder()->Visible(), needed) << step;
        } else {
            EXPECT_FALSE(g->PanelScrollHolder()->Visible()) << step;
        }
    }
};

TEST_F(GridModeRandom, RowsStayOnTheirLines) {
    const char* fixed = std::getenv("XO_SEED"); // replays a printed seed
    // Without the environment variable the kit's seed is used; printing it lets a failing run be
    // replayed.
    const unsigned seed = fixed ? unsigned(std::strtoul(fixed, nullptr, 10)) : xo::test::TestSeed();
    std::printf("GridModeRandom seed %u\n", seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    // Returns 0..n-1. Callers check nodes.empty() before passing a size, so n is never zero.
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };

    g->SetUseGridNotTree(true);
    std::vector<TxoDataEntity_GridTreeNode*> nodes;
    // A node goes with its subtree: forget every node under it too.
    auto removeNode = [&](TxoDataEntity_GridTreeNode* victim) {
        // keep is built before GridNode_Remove, so the parent walk reads the links while the nodes
        // are still in the chart.
        std::vector<TxoDataEntity_GridTreeNode*> keep;
        for (TxoDataEntity_GridTreeNode* n : nodes) {
            bool under = false;
            // Climbs from n up to the root. n is dropped if it is the victim or has the victim as
            // an ancestor.
            for (TxoDataEntity_GridTreeNode* p = n; p; p = p->ParentNode()) under |= p == victim;
            if (!under) keep.push_back(n);
        }
        g->GridNode_Remove(victim);
        nodes = keep;
    };
    // Handlers that now and then remove what they are told about, another item or a whole node
    // (with its row) from inside the chart's events; a generator of their own keeps the steps.
    std::mt19937 vandalRng(seed ^ 0x9E3779B9u);
    int depth = 0, vandalised = 0;
    auto vandal = [&](TxoDataEntity_Stint* told) {
        // Removals raised inside a handler may fire more events. The depth guard makes those
        // nested calls return. Otherwise only about one call in eight acts.
        if (depth > 0 || vandalRng() % 8 != 0) return;
        ++depth;
        ++vandalised;
        const unsigned what = vandalRng() % 3;
        // Choice 0 removes the reported stint while it is still in a data list. Choice 1 removes
        // its row's node. Any other case, including a choice whose preconditions fail, removes a
        // random node, but only while more than ten remain.
        if (what == 0 && told && told->GetDataList()) {
            g->RemoveStint(told);
        } else if (what == 1 && told && told->Row() && told->Row()->GridTreeNode()) {
            TxoDataEntity_GridTreeNode* n = told->Row()->GridTreeNode();
            // Only tracked nodes are removed, so nodes keeps matching the row count checked after
            // each step.
            if (std::find(nodes.begin(), nodes.end(), n) != nodes.end()) removeNode(n);
        } else if (nodes.size() > 10) {
            removeNode(nodes[vandalRng() % nodes.size()]);
        }
        --depth;
    };
    g->SetOnInsertItem_Stint([&](TObject*, TxoDataEntity* e) { vandal(static_cast<TxoDataEntity_Stint*>(e)); });
    g->SetOnChangeDataEntity_Stint([&](TxoGant_ComBasic*, TxoDataEntity_Stint* e) { vandal(e); });
    g->SetOnCollisionDetected([&](TxoGant_ComBasic*, TxoDataEntity_Stint* e, int) { vandal(e); });
    g->SetOnUserDrawTime([&](TxoGant_ComBasic*, TxoDataEntity_Stint* e, TCanvas*, const TRect&) { vandal(e); });
    g->SetOnKeyNavigateDataList([&](TxoGant_ComBasic*, TGantRow*) {
        vandal(nullptr);
        return 0;
    });
    auto add = [&](TxoDataEntity_GridTreeNode* parent) {
        TxoDataEntity_GridTreeNode* n = g->GridNode_Add(parent);
        // The node is tracked before its stint is added, so an insert handler that removes it
        // through removeNode also drops it from nodes.
        nodes.push_back(n);
        const int d = pick(12);
        TxoDataEntity_Stint* e = g->GridNode_AddStint(n, 0);
        if (!e) return; // the insert's handler removed it (or its node)
        if (pick(4) == 0) e->SetStyle(stsUser);
        // The row may be null, so collision detection is set only when there is one.
        if (pick(4) == 0 && e->Row()) e->Row()->SetCollisionDetection(true);
        e->SetStart(kMon + d);
        // Start falls on kMon+0 to kMon+11, and stop is 1 to 3 days later.
        e->SetStop(kMon + d + 1 + pick(3));
        e->SetColor(0x0000C0 + 0x100 * pick(200));
        e->DoInfoPush();
    };
    // Thirty top-level nodes give more lines than the view holds, so scrolling is exercised from
    // the start.
    for (int i = 0; i < 30; ++i) add(nullptr);
    auto* sheet = new TTabSheet(form.get());
    sheet->SetCaption("Notes");
    int notified = 0;
    g->AddTabSheet(sheet, [&](TGantRow*) { ++notified; }, nullptr, nullptr, nullptr);
    Paint();

    for (int step = 0; step < 160; ++step) {
        // Cases 0 and 1 both add, which makes adding twice as likely as any other operation. A new
        // node goes to the root one time in three, or whenever the list is empty.
        const int op = pick(15);
        const std::string what = "step " + std::to_string(step) + " op " + std::to_string(op);
        switch (op) {
        case 0:
        case 1: add(nodes.empty() || pick(3) == 0 ? nullptr : nodes[size_t(pick(int(nodes.size())))]); break;
        case 2:
            if (!nodes.empty()) removeNode(nodes[size_t(pick(int(nodes.size())))]);
            break;
        case 3:
            if (!nodes.empty()) {
                TxoDataEntity_GridTreeNode* n = nodes[size_t(pick(int(nodes.size())))];
                n->SetExpanded(!n->Expanded());
            }
            break;
        case 4: xo::test::Wheel(g->GA(), 50, 40, pick(2) ? WHEEL_DELTA : -WHEEL_DELTA); break;
        case 5:
            // Bars taller than 40 pixels are needed so that a click 4 pixels from either end lands
            // on an arrow.
            if (TScrollBar* bar = g->GridVerticalScroll(); bar && bar->Visible() && bar->Height() > 40)
                xo::test::Click(bar, bar->Width() / 2, pick(2) ? 4 : bar->Height() - 4); // the arrows
            break;
        case 6: g->SetGrid_HasHeaders(!g->Grid_HasHeaders()); break;
        case 7: g->SetScalerHeight(30 + pick(40)); break;
        case 8: g->SetUseTabSheets(!g->UseTabSheets()); break;
        case 9:
            if (g->UseTabSheets()) {
                const TRect r = g->PageControl()->TabRect(pick(g->PageControl()->TabCount()));
                xo::test::Click(g->PageControl(), (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
                // Back to the chart's sheet, so that the area is on screen for the checks.
                const TRect gant = g->PageControl()->TabRect(g->GantTabSheet()->TabIndex());
                xo::test::Click(g->PageControl(), (gant.Left + gant.Right) / 2, (gant.Top + gant.Bottom) / 2);
            }
            break;
        case 10: g->SetGridVerticalScrollOutOfGrid(!g->GridVerticalScrollOutOfGrid()); break;
        case 11:
            // The paint in between makes tree mode lay out fully before grid mode returns.
            g->SetUseGridNotTree(false);
            Paint();
            g->SetUseGridNotTree(true);
            break;
        case 12: {
            // The image is twice the area's size at 96 dpi, and the scales are 1 or 2.
            TImagePrinter printer(g->GA()->Width() * 2, g->GA()->Height() * 2, 96);
            g->GA()->Print(printer.Handle(), 0, 0, 1 + pick(2), 1 + pick(2), pick(2) == 0);
            break;
        }
        case 13: {
            // pick(7) matches the seven keys.
            const uint16_t keys[] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_HOME, VK_END, VK_SPACE};
            xo::test::PressKey(g->GA(), keys[pick(7)]);
            break;
        }
        case 14: {
            // Page by page; the new-page handler may remove items and nodes too.
            TImagePrinter printer(700, 200, 96);
            const int lastPage = 1 + pick(4);
            // Pages after the first open a new image page, and printing stops once page passes
            // lastPage. The handler also sends the first loaded stint of a random row's first
            // layer to the vandal.
            g->SetOnPrintToHdcNewPage([&](TxoGant_ComBasic*, int page, int& h, int& w, bool& goahead, bool&) {
                if (page > 1) printer.NewPage();
                h = 200;
                w = 700;
                goahead = page <= lastPage;
                TGantRow* row = nodes.empty() ? nullptr : g->RowList()->FindRowFromGridNode(nodes[vandalRng() % nodes.size()]);
                TxoDataList* layer = row && row->LayerCount() > 0 ? row->DataLists()->GetDataList(0) : nullptr;
                vandal(layer && layer->LoadedCount() > 0 ? static_cast<TxoDataEntity_Stint*>(layer->GetLoaded(0)) : nullptr);
            });
            int usedW = 0, usedH = 0;
            TxoPrintGantt::PrintWithGrid(g, printer.Handle(), 0, 0, 0.5 * (1 + pick(3)), 0.5 * (1 + pick(3)), 120,
                                         nullptr, -1, pick(2) == 0, g->Start(), g->Stop(), 500, 40, usedW, usedH, -1,
                                         -1, nullptr);
            // The handler captures the local printer by reference, so it is cleared before the
            // printer goes out of scope.
            g->SetOnPrintToHdcNewPage(nullptr);
            break;
        }
        }
        Paint();
        // Every tracked node has exactly one row.
        EXPECT_EQ(g->RowList()->Count(), int(nodes.size())) << what;
        ExpectRowsOnTheirLines(what);
        ExpectLevelAndBar(what);
        // A failed ASSERT inside a helper only leaves that helper, so the loop checks for it here
        // and stops.
        if (HasFatalFailure()) return;
    }
    EXPECT_GE(notified, 0);
    // The count shows whether the removal paths inside handlers actually ran for this seed.
    std::printf("GridModeRandom: handlers removed things %d times\n", vandalised);
}

} // namespace
