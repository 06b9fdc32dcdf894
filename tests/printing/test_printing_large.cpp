// Printing at size and at random: a 10,000-row plan's Gantt chart to a PDF, every page, in
// bounded memory; and a randomised run that interleaves prints (blocks and pages) with edits,
// expansion, scrolling, clicks and paints, checking after each print that the chart is as before
// and that the pages hold exactly the shown rows.
#include "../../bench/GanttBenchPlan.h"
#include "../common/xoTestSeed.h"

#include "platform/plPrinters.h"
#include "printing/xoGanttPrinting.h"
#include "printing/xoTreePrinting.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <unistd.h>

namespace {
// Reads /proc/self/statm, whose second field is the resident page count, and converts pages to
// KiB; for example, 1000 pages of 4096 bytes give 4000 KiB. If the file cannot be read, both
// fields stay 0 and the result is 0.
long ResidentKiB() {
    std::ifstream f("/proc/self/statm");
    long pages = 0, resident = 0;
    f >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}
} // namespace

// The plan stays collapsed on screen, while the print is asked to expand all, so all 10,000 rows
// print without any node expanding.
TEST(PrintingLarge, TenThousandRowPlanToPdfPageByPage) {
    ganttbench::TPlanChart chart(1200, 700);
    chart.Build(10000);
    xo::test::Pump();
    TxoGant* g = chart.gantt;
    // The process id in the file name keeps parallel runs from writing to the same file.
    const std::string file = (std::filesystem::temp_directory_path() / ("xo-print-10k-" + std::to_string(getpid()) + ".pdf")).string();
    const long before = ResidentKiB();
    int pages = 0;
    {
        TPdfPrinter pdf(file, 96, 297, 210);
        // Page 1 is already open, so only later pages start a new PDF page. Reporting 20 less than
        // the page height leaves room for the 20 top offset passed to Print. The handler keeps the
        // last page number it saw.
        g->SetOnPrintToHdcNewPage([&](TxoGant_ComBasic*, int page, int& pageHeight, int&, bool&, bool&) {
            if (page > 1) pdf.NewPage();
            pageHeight = pdf.PageHeight() - 20;
            pages = page;
        });
        int w = 0, h = 0;
        // The arguments are: origin 20,20, scale 1, tree width 260, no start row, -1 for all rows,
        // expand all, and a date range from the plan start to one past the last date. The chart
        // takes the page width less 300.
        TxoPrintGantt::Print(g, pdf.Handle(), 20, 20, 1, 1, 260, nullptr, -1, true, ganttbench::kPlanStart,
                             chart.last + 1, pdf.PageWidth() - 300, 45, w, h, -1, -1, nullptr);
        pdf.EndDoc();
        // The handler is cleared inside the block because its lambda holds pdf by reference, and
        // pdf is destroyed at the closing brace.
        g->SetOnPrintToHdcNewPage(nullptr);
    }
    const int rowH = g->RowHeight();
    // Each page loses 20 at the top, 20 taken by the handler and the 45 passed to Print. With
    // 20-pixel rows, (794 - 85) / 20 = 35 rows per page, so 10,000 rows need 286 pages.
    const int perPage = (794 - 20 - 20 - 45) / rowH;
    EXPECT_EQ(TxoPrintGantt::PrintedRows(), 10000);
    // A tolerance of one page allows for how the last partial page is counted.
    EXPECT_NEAR(pages, (10000 + perPage - 1) / perPage, 1);
    EXPECT_EQ(TxoPrintGantt::PrintedPages(), pages);
    // Memory does not grow with the pages: the document streams to the file.
    const long grown = ResidentKiB() - before;
    std::printf("10,000 rows: %d pages, resident memory grew by %ld KiB\n", pages, grown);
    // The bound is 400 MiB of growth; a PDF held whole in memory for 10,000 rows would be expected
    // to exceed it.
    EXPECT_LT(grown, 400 * 1024);
    EXPECT_GT(std::filesystem::file_size(file), 10000u);
    std::filesystem::remove(file);
    // Collapsed as before: nothing was expanded on screen.
    for (TxoDataEntity_Tree* e : chart.nodes) ASSERT_FALSE(e->Expanded());
}

TEST(PrintingRandom, PrintsInterleavedWithEditsKeepTheChartAndPrintTheShownRows) {
    const unsigned seed = xo::test::TestSeed();
    std::printf("seed %u (XO_SEED=%u repeats this run)\n", seed, seed);
    std::mt19937 rng(seed);
    // pick gives 0 to n-1, and 0 when n is zero or negative, so a control narrower than 10 still
    // clicks at offset 5.
    auto pick = [&](int n) { return n <= 0 ? 0 : int(rng() % unsigned(n)); };
    auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };

    ganttbench::TPlanChart chart(900, 500);
    chart.Build(300);
    TxoGant* g = chart.gantt;
    chart.ExpandAll();
    xo::test::Pump();
    std::vector<TxoDataEntity_Tree*>& nodes = chart.nodes;

    for (int step = 0; step < 60; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        // Five of the seven outcomes are actions, and values 5 and 6 both print, so about two
        // steps in seven print.
        switch (pick(7)) {
        case 0: { // expand or collapse a node
            TxoDataEntity_Tree* n = nodes[size_t(pick(int(nodes.size())))];
            n->SetExpanded(!n->Expanded());
            break;
        }
        case 1: { // a new row with an item
            // Two times in three the new row goes under a random existing node; otherwise it
            // becomes a root.
            TxoDataEntity_Tree* parent = pick(3) ? nodes[size_t(pick(int(nodes.size())))] : nullptr;
            TxoDataEntity_Tree* e = g->AddDataEntityTree(parent);
            e->SetText("new " + std::to_string(step));
            TxoDataEntity_Stint* it = g->AddStint(e, 0);
            it->SetStart(ganttbench::kPlanStart + pick(100));
            // The stop is always at least one day after the start, so the item is never empty.
            it->SetStop(it->Start() + 1 + pick(10));
            it->DoInfoPush();
            nodes.push_back(e);
            break;
        }
        case 2: // scroll the tree
            g->TreeView()->SetTopItem(nodes[size_t(pick(int(nodes.size())))]);
            break;
        case 3: // move the window
            g->DateScaler()->SetStart(ganttbench::kPlanStart + pick(200));
            g->DateScaler()->SetStop(g->DateScaler()->Start() + 5 + pick(80));
            break;
        case 4: // a click in the area
            xo::test::Click(g->GA(), 5 + pick(g->GA()->Width() - 10), 5 + pick(g->GA()->Height() - 10));
            break;
        default: { // print
            // This snapshot of the window, the bounds, the top row and every node's expansion is
            // compared after the print to show the print gave the chart back unchanged.
            const TDateTime oldStart = g->DateScaler()->Start(), oldStop = g->DateScaler()->Stop();
            const TRect oldArea = g->GA()->BoundsRect(), oldScaler = g->DateScaler()->BoundsRect();
            TxoDataEntity_Tree* oldTop = g->TreeView()->TopItem();
            std::vector<bool> expanded;
            for (TxoDataEntity_Tree* n : nodes) expanded.push_back(n->Expanded());
            const bool expandAll = pick(2);
            const double s = uniform(0.3, 2.5);
            // One print in three is limited to between 0 and 49 rows; the others print every row
            // (-1).
            const int count = pick(3) ? -1 : pick(50);
            TxoDataEntity_Tree* start = pick(2) ? nodes[size_t(pick(int(nodes.size())))] : nullptr;
            const bool pages = pick(2);
            TImagePrinter p(int(600 * s) + 50, 300 + pick(400), 96);
            int pageCount = 0;
            if (pages)
                g->SetOnPrintToHdcNewPage([&](TxoGant_ComBasic*, int page, int& pageHeight, int&, bool&, bool&) {
                    if (page > 1) p.NewPage();
                    pageHeight = p.PageHeight();
                    pageCount = page;
                });
            int w = 0, h = 0;
            const TDateTime a = ganttbench::kPlanStart + pick(100);
            TxoPrintGantt::Print(g, p.Handle(), pick(20), pick(20), s, s, pick(200), start, count, expandAll, a,
                                 a + 1 + pick(100), 100 + pick(400), pick(60), w, h, -1, -1, nullptr);
            // The handler is cleared at once because it captures p and pageCount, which go out of
            // scope at the end of this case.
            g->SetOnPrintToHdcNewPage(nullptr);
            // The rows a walk from the start row reaches, as the screen would show them.
            int shown = 0;
            {
                // The row count comes from a tree print into a scratch page: all = -1 asks for
                // every row from the same start with the same expand-all, and the final true
                // limits it to shown entities.
                int all = -1, uw = 0, uh = 0;
                TImagePrinter scratch(10, 10, 96);
                TxoPrintTree::Print(g->TreeView(), scratch.Handle(), 0, 0, 1, 1, 10, start, all, expandAll, uw, uh,
                                    true);
                shown = all;
            }
            // For example, a count of 20 with 12 shown rows expects 12 printed rows.
            const int want = count < 0 ? shown : std::min(count, shown);
            EXPECT_EQ(TxoPrintGantt::PrintedRows(), want) << "pages " << pages;
            if (pages && want > 0) {
                EXPECT_GE(pageCount, 1);
            }
            EXPECT_EQ(g->DateScaler()->Start(), oldStart);
            EXPECT_EQ(g->DateScaler()->Stop(), oldStop);
            EXPECT_TRUE(g->GA()->BoundsRect() == oldArea);
            EXPECT_TRUE(g->DateScaler()->BoundsRect() == oldScaler);
            EXPECT_EQ(g->TreeView()->TopItem(), oldTop);
            EXPECT_EQ(g->RowDrawOffset(), 0);
            for (size_t i = 0; i < nodes.size(); ++i) ASSERT_EQ(nodes[i]->Expanded(), expanded[i]) << i;
            break;
        }
        }
        // Pumping and repainting after every step makes the next print start from a chart that has
        // been laid out and painted.
        xo::test::Pump();
        g->GA()->Repaint();
    }
}
