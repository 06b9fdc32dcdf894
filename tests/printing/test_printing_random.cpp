// Randomised runs of the grid's and the tree's printing interleaved with edits, scrolls, clicks
// and paints: blocks that go on from where the one before stopped print every row once, the
// counts agree with the content, and the controls are as before after every print (the grid's
// cells in their screen rectangles at once, before any paint). The Gantt chart's grid-mode pages
// with new-page handlers that remove lines print every line left once, and a print handler that
// frees the chart ends its print quietly.
#include "../common/xoTestSeed.h"
#include "../gantt/GanttTestKit.h"
#include "../grid/test_grid_kit.h"

#include "grid/xoGridTree.h"
#include "platform/plPrinters.h"
#include "printing/xoGanttPrinting.h"
#include "printing/xoGridPrinting.h"
#include "printing/xoTreePrinting.h"
#include "tree/xoTree.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <utility>
#include <vector>

using namespace gridtest;

namespace {
struct PrintingRandomGrid : GridFixture {};
} // namespace

TEST_F(PrintingRandomGrid, BlocksCoverEveryShownRowOnceAndGiveTheGridBack) {
    const unsigned seed = xo::test::TestSeed(7u);
    std::printf("seed %u (XO_SEED=%u repeats this run)\n", seed, seed);
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return n <= 0 ? 0 : int(rng() % unsigned(n)); };
    Make(500, 300);
    AddColumn("A", 80);
    AddColumn("B", 120);
    for (int i = 0; i < 60; ++i) AddRow({"a" + std::to_string(i), "b"});
    Show();
    TAxisContentList* ys = Grid->MainGrid()->AxisContentListY();
    for (int step = 0; step < 50; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        switch (pick(6)) {
        case 0:
            AddRow({"new", std::to_string(step)});
            break;
        case 1: { // hide or show a row
            TAxisContentItem* it = ys->Items(1 + pick(ys->Count() - 1));
            it->SetHide(!it->Hide());
            break;
        }
        case 2:
            Grid->SetTopLeftCell(Cell(1, 1 + pick(Grid->CellCountY() - 1)));
            break;
        case 3:
            xo::test::Click(Grid, 5 + pick(Grid->Width() - 10), 5 + pick(Grid->Height() - 10));
            break;
        default: { // print every row in blocks, each going on after the last row that fitted
            Paint();
            const int top = Grid->MainGrid()->Top(), left = Grid->MainGrid()->Left();
            const TRect bounds = Grid->BoundsRect();
            // The screen rectangles of the cells, which the print must give back at once.
            // (The rows on the screen: the first shown row and those below it.)
            std::vector<std::pair<int, TRect>> screen;
            for (int r = Grid->MainGrid()->Top(); r < Grid->MainGrid()->Top() + 8 && r < Grid->CellCountY(); ++r)
                if (TBabCell* c = Cell(1, r); c && !ys->Items(r)->Hide()) screen.push_back({r, c->VisibleRect_Untampered()});
            int shown = 0;
            for (int r = 1; r < ys->Count(); ++r) shown += !ys->Items(r)->Hide();
            const double s = std::uniform_real_distribution<double>(0.4, 2.5)(rng);
            const int limit = int(60 * s) + pick(int(400 * s));
            TBabCell* start = nullptr;
            int total = 0, blocks = 0;
            for (;;) {
                TImagePrinter p(int(300 * s) + 10, limit + 10, 96);
                TAxisContentItem* last = nullptr;
                int w = 0, h = 0, printed = 0;
                TxoGridPrinting::Print(Grid, p.Handle(), 0, 0, s, s, start, -1, 220, w, h, -1, limit,
                                       [&](bool, int, TObject* o) { last = dynamic_cast<TAxisContentItem*>(o); },
                                       printed);
                EXPECT_LE(h, limit + 1);
                total += printed;
                ++blocks;
                if (!last || printed == 0) break;
                TBabCell* next = nullptr;
                for (int r = last->ListIndex() + 1; r < Grid->CellCountY() && !next; ++r)
                    if (!ys->Items(r)->Hide()) next = Cell(1, r);
                if (!next) break;
                start = next;
                ASSERT_LT(blocks, 200);
            }
            EXPECT_EQ(total, shown) << "scale " << s << " limit " << limit;
            EXPECT_EQ(Grid->MainGrid()->Top(), top);
            EXPECT_EQ(Grid->MainGrid()->Left(), left);
            EXPECT_EQ(Grid->BoundsRect(), bounds);
            EXPECT_FALSE(Grid->IsPrinting());
            for (auto& [r, rect] : screen)
                if (TBabCell* c = Cell(1, r)) { EXPECT_EQ(c->VisibleRect_Untampered(), rect) << "scale " << s << " row " << r; }
            break;
        }
        }
        Paint();
    }
}

TEST(PrintingRandomTree, BlocksFromTheNextRowMakeUpTheWholeTree) {
    const unsigned seed = xo::test::TestSeed(11u);
    std::printf("seed %u (XO_SEED=%u repeats this run)\n", seed, seed);
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return n <= 0 ? 0 : int(rng() % unsigned(n)); };
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 300, 300);
    auto* tree = new TxoTree(form.get());
    tree->SetParent(form.get());
    tree->SetAlign(alClient);
    xo::test::ShowForm(form.get());
    std::vector<TxoDataEntity_Tree*> all;
    for (int step = 0; step < 80; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        switch (pick(5)) {
        case 0:
        case 1: { // a new entity
            TxoDataEntity_Tree* parent = all.empty() || pick(3) == 0 ? nullptr : all[size_t(pick(int(all.size())))];
            TxoDataEntity_Tree* e = tree->AddDataEntity(parent);
            e->SetText("e" + std::to_string(step));
            all.push_back(e);
            break;
        }
        case 2:
            if (!all.empty()) {
                TxoDataEntity_Tree* e = all[size_t(pick(int(all.size())))];
                e->SetExpanded(!e->Expanded());
            }
            break;
        case 3:
            if (!all.empty()) tree->SetTopItem(all[size_t(pick(int(all.size())))]);
            xo::test::Click(tree, 5 + pick(200), 5 + pick(200));
            break;
        default: {
            const bool expandAll = pick(2);
            const int per = 1 + pick(6);
            const double s = std::uniform_real_distribution<double>(0.5, 2)(rng);
            int total = 0, blocks = 0;
            TxoDataEntity_Tree* start = nullptr;
            do {
                TImagePrinter p(300, 300, 96);
                int rows = per, w = 0, h = 0;
                TxoDataEntity_Tree* next = nullptr;
                TxoPrintTree::Print(tree, p.Handle(), 0, 0, s, s, 100, start, rows, expandAll, w, h, false, &next);
                EXPECT_LE(rows, per);
                EXPECT_EQ(h, int(Round(TxoPrintTree::RowHeightOf(tree) * per * s)));
                total += rows;
                start = next;
                ASSERT_LT(++blocks, 1000);
            } while (start);
            EXPECT_EQ(total, TxoPrintTree::CountRows(tree, expandAll));
            break;
        }
        }
        xo::test::Pump();
    }
}

namespace {
class PrintingRandomGanttGrid : public gantttest::GanttFixture {
protected:
    TxoDataEntity_GridTreeNode* Line(TxoDataEntity_GridTreeNode* parent, int i) {
        TxoDataEntity_GridTreeNode* n = g->GridNode_Add(parent);
        TxoDataEntity_Stint* e = g->GridNode_AddStint(n, 0);
        e->SetStart(gantttest::kMon + i % 10);
        e->SetStop(gantttest::kMon + i % 10 + 2);
        e->DoInfoPush();
        nodes.push_back(n);
        return n;
    }
    // The live nodes, in the order of their shown lines.
    std::vector<TxoDataEntity_GridTreeNode*> ShownInOrder() {
        std::vector<TxoDataEntity_GridTreeNode*> order;
        TAxisContentList* lines = g->Grid()->MainGrid()->AxisContentListY();
        for (int r = g->Grid()->MainGrid()->FixedRows(); r < lines->Count(); ++r) {
            TAxisContentItem* line = lines->Items(r);
            if (!line || line->Hide()) continue;
            if (TxoDataEntity_GridTreeNode* n = g->Grid()->AxisContentItemToGridTreeNode(line)) order.push_back(n);
        }
        return order;
    }
    static bool Under(TxoDataEntity_GridTreeNode* n, TxoDataEntity_GridTreeNode* a) {
        for (; n; n = n->ParentNode())
            if (n == a) return true;
        return false;
    }
    void Forget(TxoDataEntity_GridTreeNode* gone) {
        std::erase_if(nodes, [&](TxoDataEntity_GridTreeNode* n) { return Under(n, gone); });
    }
    std::vector<TxoDataEntity_GridTreeNode*> nodes;
};
} // namespace

// Grid-mode pages whose new-page handlers remove lines: lines already printed, the page's lines,
// lines further on (the page's first line, removed, ends the print). Every line that is not
// removed before its page prints exactly once: the printed count is that of the lines shown
// when the print began, less those removed before they printed. Now and then a print handler
// (new page, print font, a draw hook) frees the chart instead: the print ends there, and a new
// chart takes its place.
TEST_F(PrintingRandomGanttGrid, PagesWithHandlersThatRemoveLinesOrFreeTheChart) {
    const unsigned seed = xo::test::TestSeed(13u);
    std::printf("seed %u (XO_SEED=%u repeats this run)\n", seed, seed);
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return n <= 0 ? 0 : int(rng() % unsigned(n)); };
    auto fill = [&] {
        g->SetUseGridNotTree(true);
        g->BeginUpdate();
        for (int i = 0; i < 30; ++i) {
            TxoDataEntity_GridTreeNode* n = Line(nullptr, i);
            if (pick(4) == 0)
                for (int c = 0; c < 1 + pick(3); ++c) Line(n, i + c + 1);
        }
        g->EndUpdate();
        Paint();
    };
    fill();
    for (int step = 0; step < 200; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        const int what = pick(10);
        if (what == 0) {
            Line(nodes.empty() || pick(3) == 0 ? nullptr : nodes[size_t(pick(int(nodes.size())))], step);
        } else if (what == 1 && !nodes.empty()) {
            TxoDataEntity_GridTreeNode* n = nodes[size_t(pick(int(nodes.size())))];
            n->SetExpanded(!n->Expanded());
        } else if (what == 2 && nodes.size() < 20) {
            g->BeginUpdate();
            for (int i = 0; i < 15; ++i) Line(nullptr, i);
            g->EndUpdate();
        } else if (what == 3) {
            // A print handler frees the chart: the print stops quietly.
            const int where = pick(4);
            auto freeChart = [&] {
                if (!g) return;
                delete g;
                g = nullptr;
            };
            TImagePrinter p(900, 120 + pick(200), 96);
            int newPages = 0, raisedAfter = 0;
            const int freeOnPage = 1 + pick(2);
            g->SetOnPrintToHdcNewPage([&](TxoGant_ComBasic*, int page, int& pageHeight, int&, bool&, bool&) {
                if (!g) ++raisedAfter;
                ++newPages;
                if (page > 1) p.NewPage();
                pageHeight = p.PageHeight();
                if (where == 0 && page == freeOnPage) freeChart();
            });
            int fontCalls = 0;
            const int freeOnFont = 1 + pick(6);
            g->SetOnPrintResizeFont([&](TObject*, int&, bool&) {
                if (!g) ++raisedAfter;
                if (where == 1 && ++fontCalls == freeOnFont) freeChart();
            });
            g->SetOnUserDrawBackground([&](TxoGant_ComBasic*, const TRect&, TCanvas*) {
                if (!g) ++raisedAfter;
                if (where == 2) freeChart();
            });
            if (where == 3) {
                // The bars draw themselves through the hook.
                for (int r = 0; r < g->RowList()->Count(); ++r)
                    if (TGantRow* row = g->RowList()->Items(r); row && row->Layer(0)->Count() > 0)
                        static_cast<TxoDataEntity_Stint*>(row->Layer(0)->Items(0))->SetStyle(stsUser);
                g->SetOnUserDrawTime([&](TxoGant_ComBasic*, TxoDataEntity_Stint*, TCanvas*, const TRect&) {
                    if (!g) ++raisedAfter;
                    freeChart();
                });
            }
            TxoGant_ComBasic* chart = g;
            int w = 0, h = 0;
            TxoPrintGantt::PrintWithGrid(chart, p.Handle(), 0, 0, 1.5, 1.5, 120, nullptr, -1, pick(2) == 0,
                                         gantttest::kMon, gantttest::kMon + 14, 700, 45, w, h, -1, -1, nullptr);
            EXPECT_EQ(raisedAfter, 0) << "freed from " << where;
            if (g) { // the handler was not reached (a draw hook on a page without user-drawn items)
                g->SetOnPrintToHdcNewPage(nullptr);
                g->SetOnPrintResizeFont(nullptr);
                g->SetOnUserDrawBackground(nullptr);
                g->SetOnUserDrawTime(nullptr);
                continue;
            }
            xo::test::Pump();
            form.reset();
            nodes.clear();
            SetUp();
            fill();
            continue;
        } else if (what >= 4) {
            // Pages, with new-page handlers that remove lines.
            Paint();
            const TDateTime start = g->DateScaler()->Start(), stop = g->DateScaler()->Stop();
            const TRect gridBounds = g->Grid()->BoundsRect(), area = g->GA()->BoundsRect();
            std::vector<TxoDataEntity_GridTreeNode*> order = ShownInOrder();
            const double s = std::uniform_real_distribution<double>(0.7, 2)(rng);
            TImagePrinter p(int(900 * s), int(120 * s) + pick(300), 96);
            bool ended = false; // the page's first line was removed: the print ends
            int expected = -1;
            g->SetOnPrintToHdcNewPage([&](TxoGant_ComBasic* gant, int page, int& pageHeight, int&, bool&, bool&) {
                if (page > 1) p.NewPage();
                pageHeight = p.PageHeight();
                if (ended || pick(3) != 0) return;
                const int printed = TxoPrintGantt::PrintedRows();
                for (int k = 1 + pick(3); k > 0 && !nodes.empty(); --k) {
                    // Mostly lines of this page and the next, sometimes any.
                    const int near = std::min(int(order.size()) - 1, printed + pick(12) - 2);
                    TxoDataEntity_GridTreeNode* victim = nullptr;
                    if (pick(4) != 0 && near >= 0 && !order.empty())
                        victim = order[size_t(std::max(0, near))];
                    // (a line printed and removed already stays in the order)
                    if (!victim || std::find(nodes.begin(), nodes.end(), victim) == nodes.end())
                        victim = nodes[size_t(pick(int(nodes.size())))];
                    if (page > 1 && printed < int(order.size()) && Under(order[size_t(printed)], victim)) {
                        // The page's first line goes: the print ends with the pages so far.
                        ended = true;
                        expected = printed;
                    }
                    // The lines not printed yet go with it; those printed stay counted.
                    for (int i = int(order.size()) - 1; i >= printed; --i)
                        if (Under(order[size_t(i)], victim)) order.erase(order.begin() + i);
                    Forget(victim);
                    gant->GridNode_Remove(victim);
                    if (ended) return;
                }
            });
            int w = 0, h = 0;
            TxoPrintGantt::PrintWithGrid(g, p.Handle(), 0, 0, s, s, 120, nullptr, -1, false, gantttest::kMon,
                                         gantttest::kMon + 14, 700, 45, w, h, -1, -1, nullptr);
            g->SetOnPrintToHdcNewPage(nullptr);
            EXPECT_EQ(TxoPrintGantt::PrintedRows(), ended ? expected : int(order.size())) << "scale " << s;
            EXPECT_EQ(g->DateScaler()->Start(), start);
            EXPECT_EQ(g->DateScaler()->Stop(), stop);
            EXPECT_EQ(g->Grid()->BoundsRect(), gridBounds);
            EXPECT_EQ(g->GA()->BoundsRect(), area);
            EXPECT_FALSE(g->Grid()->IsPrinting());
            EXPECT_FALSE(g->GA()->IsPrinting());
        }
        Paint();
    }
}
