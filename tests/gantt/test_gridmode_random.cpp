// Random grid-mode sessions: nodes added and removed, lines expanded and collapsed, wheel turns,
// clicks on the grid's bar at the far right and on tabs, headers, scaler heights, tab sheets and
// mode switches, with paints and prints between; after every paint each row on screen lies on
// its grid line, the panels keep the rows level, and the bar shows exactly when lines are out
// of view.
#include "GanttTestKit.h"

#include "../common/xoTestSeed.h"
#include "platform/plPrinters.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

using namespace gantttest;

namespace {

class GridModeRandom : public GanttFixture {
protected:
    // Every line on screen with a node: the node's row has that line's band.
    void ExpectRowsOnTheirLines(const std::string& step) {
        TBabGridCellForViewer* root = g->Grid()->MainGrid();
        TAxisContentList* lines = root->AxisContentListY();
        const int dy = g->Grid()->ClientOrigin().Y - g->GA()->ClientOrigin().Y;
        for (int k = 0; k < lines->VisibleCount(); ++k) {
            TAxisContentItem* line = lines->Visibles(k);
            if (line->ListIndex() < root->FixedRows()) continue;
            TxoDataEntity_GridTreeNode* node = g->Grid()->AxisContentItemToGridTreeNode(line);
            if (!node) continue;
            TBabCell* cell = root->CellMatris()->LoadedCell(root->FixedCols(), line->LoadedListIndex());
            if (!cell) continue;
            const TRect r = cell->VisibleRect_Untampered();
            if (r.Top == -1) continue;
            TGantRow* row = g->RowList()->FindRowFromGridNode(node);
            ASSERT_NE(row, nullptr) << step;
            const TRect band = row->Rect();
            const int mid = (r.Top + r.Bottom) / 2 + dy;
            if (mid < 0 || mid >= g->GA()->Height()) continue;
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
        EXPECT_FALSE(g->ScrollBarVertical()->Visible()) << step;
        if (TScrollBar* bar = g->GridVerticalScroll()) {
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
    const unsigned seed = fixed ? unsigned(std::strtoul(fixed, nullptr, 10)) : xo::test::TestSeed();
    std::printf("GridModeRandom seed %u\n", seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };

    g->SetUseGridNotTree(true);
    std::vector<TxoDataEntity_GridTreeNode*> nodes;
    auto add = [&](TxoDataEntity_GridTreeNode* parent) {
        TxoDataEntity_GridTreeNode* n = g->GridNode_Add(parent);
        nodes.push_back(n);
        const int d = pick(12);
        TxoDataEntity_Stint* e = g->GridNode_AddStint(n, 0);
        e->SetStart(kMon + d);
        e->SetStop(kMon + d + 1 + pick(3));
        e->SetColor(0x0000C0 + 0x100 * pick(200));
        e->DoInfoPush();
    };
    for (int i = 0; i < 30; ++i) add(nullptr);
    auto* sheet = new TTabSheet(form.get());
    sheet->SetCaption("Notes");
    int notified = 0;
    g->AddTabSheet(sheet, [&](TGantRow*) { ++notified; }, nullptr, nullptr, nullptr);
    Paint();

    for (int step = 0; step < 160; ++step) {
        const int op = pick(13);
        const std::string what = "step " + std::to_string(step) + " op " + std::to_string(op);
        switch (op) {
        case 0:
        case 1: add(nodes.empty() || pick(3) == 0 ? nullptr : nodes[size_t(pick(int(nodes.size())))]); break;
        case 2:
            if (!nodes.empty()) {
                const size_t i = size_t(pick(int(nodes.size())));
                TxoDataEntity_GridTreeNode* victim = nodes[i];
                // The node goes with its subtree: forget every node under it too.
                std::vector<TxoDataEntity_GridTreeNode*> keep;
                for (TxoDataEntity_GridTreeNode* n : nodes) {
                    bool under = false;
                    for (TxoDataEntity_GridTreeNode* p = n; p; p = p->ParentNode()) under |= p == victim;
                    if (!under) keep.push_back(n);
                }
                g->GridNode_Remove(victim);
                nodes = keep;
            }
            break;
        case 3:
            if (!nodes.empty()) {
                TxoDataEntity_GridTreeNode* n = nodes[size_t(pick(int(nodes.size())))];
                n->SetExpanded(!n->Expanded());
            }
            break;
        case 4: xo::test::Wheel(g->GA(), 50, 40, pick(2) ? WHEEL_DELTA : -WHEEL_DELTA); break;
        case 5:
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
            g->SetUseGridNotTree(false);
            Paint();
            g->SetUseGridNotTree(true);
            break;
        case 12: {
            TImagePrinter printer(g->GA()->Width() * 2, g->GA()->Height() * 2, 96);
            g->GA()->Print(printer.Handle(), 0, 0, 1 + pick(2), 1 + pick(2), pick(2) == 0);
            break;
        }
        }
        Paint();
        EXPECT_EQ(g->RowList()->Count(), int(nodes.size())) << what;
        ExpectRowsOnTheirLines(what);
        ExpectLevelAndBar(what);
        if (HasFatalFailure()) return;
    }
    EXPECT_GE(notified, 0);
}

} // namespace
