// Gantt chart printing in grid mode: the grid's lines on the left with the bars level with them
// at the print's scale, the header ending level with the scale, pages that go on from the line
// after the last one that fitted, and the chart's mode, grid and window given back.
#include "../common/xoTestSeed.h"
#include "../gantt/GanttTestKit.h"

#include "grid/xoGridTree.h"
#include "platform/plPrinters.h"
#include "printing/xoGanttPrinting.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

using namespace gantttest;

namespace {
// Colour of a printer pixel where nothing was drawn; the pages test uses it to mean that no bar
// was found on a line's slot.
constexpr TColor kWhite = 0xFFFFFF;
// Line i's bar gets kBar[i % 8], so a pixel's colour tells which line it belongs to, counting
// modulo eight.
const TColor kBar[] = {0x0000FF, 0x00A000, 0xFF0000, 0x00C0C0, 0xC000C0, 0xC0C000, 0x004080, 0x800040};

class GanttGridPrinting : public GanttFixture {
protected:
    // Switches the chart to grid mode and adds n top-level lines, each with one two-day stint
    // starting at Day(i). It appends to nodes and lineHeights, so a second call would add more
    // lines rather than replace them.
    void Lines(int n) {
        g->SetUseGridNotTree(true);
        g->BeginUpdate();
        for (int i = 0; i < n; ++i) {
            TxoDataEntity_GridTreeNode* node = g->GridNode_Add(nullptr);
            nodes.push_back(node);
            TxoDataEntity_Stint* e = g->GridNode_AddStint(node, 0);
            e->SetStart(Day(i));
            e->SetStop(Day(i) + 2);
            e->SetColor(kBar[i % 8]);
            e->DoInfoPush();
        }
        g->EndUpdate();
        // Painting first lets the grid settle its row heights before they are read below.
        Paint();
        // The lines' heights on screen (the print keeps them, scaled).
        for (TxoDataEntity_GridTreeNode* n : nodes) lineHeights.push_back(g->Grid()->GetRowHeight(n->AxisContentItem()->ListIndex()));
    }
    // Start days repeat every ten lines: for example, Day(13) is kMon + 3, the same as Day(3).
    static TDateTime Day(int i) { return kMon + (i % 10); }
    // Device x of date d: the grid's width gw, then 700 pixels for the 14 days from kMon, all
    // times s. For example, d = kMon + 2, s = 1, gw = 120 gives 120 + 100 = 220.
    static double XOf(TDateTime d, double s, int gw) { return gw * s + (d - kMon) / 14.0 * 700 * s; }
    // The device y of the middle of printed line k (from the block's first line) at scale s.
    int LineMid(int first, int k, double s) {
        // Sums the screen heights of the lines above line k, adds half of line k's own height,
        // scales that, and offsets it by the 45-pixel header. For example, with heights of 20, k =
        // 2 and s = 2, this gives 90 + 100 = 190.
        int top = 0;
        for (int i = first; i < first + k; ++i) top += lineHeights[size_t(i)];
        return int(Round(45 * s)) + int(Round((top + lineHeights[size_t(first + k)] / 2.0) * s));
    }
    std::vector<TxoDataEntity_GridTreeNode*> nodes;
    std::vector<int> lineHeights;
};
} // namespace

// Prints eight lines with and without grid headers at scales 1 and 2, then checks the printed size
// and that each bar's middle lies on its line's middle.
TEST_F(GanttGridPrinting, BarsLevelWithTheLinesAtTheScale) {
    Lines(8);
    // The expected height uses the same 45-pixel print header whether or not the grid shows
    // headers.
    for (bool headers : {false, true}) {
        g->SetGrid_HasHeaders(headers);
        Paint();
        for (double s : {1.0, 2.0}) {
            TImagePrinter p(int(900 * s), int(400 * s), 96);
            int w = 0, h = 0;
            TxoPrintGantt::PrintWithGrid(g, p.Handle(), 0, 0, s, s, 120, nullptr, -1, false, kMon, kMon + 14, 700, 45, w,
                                         h, -1, -1, nullptr);
            EXPECT_EQ(TxoPrintGantt::PrintedRows(), 8) << headers << " " << s;
            // The width is the 120-pixel grid plus the 700-pixel chart, scaled.
            EXPECT_EQ(w, int(Round(820 * s))) << headers << " " << s;
            int lines = 0;
            for (int k : lineHeights) lines += k;
            // The tolerance of 2 * s + 1 absorbs rounding of each line's scaled height.
            EXPECT_NEAR(h, int(Round(45 * s)) + lines * s, 2 * s + 1) << headers << " " << s;
            for (int k = 0; k < 8; ++k) {
                // Halfway along the bar: for k = 0 and s = 1, (120 + 220) / 2 = 170.
                const double mid = (XOf(Day(k), s, 120) + XOf(Day(k) + 2, s, 120)) / 2;
                EXPECT_EQ(p.Pixels(int(mid), LineMid(0, k, s)), kBar[k % 8]) << headers << " " << s << " line " << k;
            }
        }
    }
    // Printing leaves the chart in the grid mode it had.
    EXPECT_TRUE(g->UseGridNotTree());
}

TEST_F(GanttGridPrinting, PagesGoOnFromTheLineAfterTheLastThatFitted) {
    Lines(30);
    int perPage = 0, used = 0;
    while (used + lineHeights[size_t(perPage)] <= 7 * 20) used += lineHeights[size_t(perPage++)];
    // The page holds the header, exactly those lines, and 2 spare pixels, so the next line never
    // fits.
    const int pageH = 45 + used + 2;
    TImagePrinter p(900, pageH, 96);
    std::vector<std::vector<TColor>> pages;
    // After each page, each of the first perPage line slots is sampled at the middle of the ten
    // possible bar spans until a bar colour is found; otherwise the slot stays white.
    p.SetOnPageDone([&](TImagePrinter*, int) {
        std::vector<TColor> seen;
        for (int k = 0; k < perPage; ++k) {
            TColor c = kWhite;
            for (int d = 0; d < 10 && c == kWhite; ++d) {
                const TColor px = p.Pixels(int(XOf(kMon + d + 1, 1, 120)), LineMid(0, k, 1));
                for (TColor b : kBar)
                    if (px == b) c = px;
            }
            seen.push_back(c);
        }
        pages.push_back(seen);
    });
    // Page 1 is already open on the printer, so only later pages ask it for a new page; every page
    // gets the same height.
    g->SetOnPrintToHdcNewPage([&](TxoGant_ComBasic*, int page, int& pageHeight, int&, bool&, bool&) {
        if (page > 1) p.NewPage();
        pageHeight = pageH;
    });
    int w = 0, h = 0;
    TxoPrintGantt::PrintWithGrid(g, p.Handle(), 0, 0, 1, 1, 120, nullptr, -1, false, kMon, kMon + 14, 700, 45, w, h, -1,
                                 -1, nullptr);
    p.EndDoc();
    // The handler captures locals of this test, so it is removed before they go.
    g->SetOnPrintToHdcNewPage(nullptr);
    const int want = (30 + perPage - 1) / perPage;
    ASSERT_EQ(int(pages.size()), want);
    EXPECT_EQ(TxoPrintGantt::PrintedRows(), 30);
    for (int pg = 0; pg < want; ++pg)
        for (int k = 0; k < perPage; ++k) {
            const int i = pg * perPage + k;
            // Slots past the last line must stay blank.
            EXPECT_EQ(pages[size_t(pg)][size_t(k)], i < 30 ? kBar[i % 8] : kWhite) << "page " << pg + 1 << " line " << k;
        }
}

// A line taller than the page fits on none: it is printed alone on its page, cut by the page's
// edge, and the print goes on with the lines after it (as tree mode does with its rows).
TEST_F(GanttGridPrinting, ALineTallerThanThePageIsPrintedAloneAndThePrintGoesOn) {
    // Indexes of lines made 400 high, far more than the 102-pixel page.
    struct Case {
        std::vector<int> tall;
    };
    // The tall line comes first, in the middle, as two in a row, and last.
    const Case cases[] = {{{0}}, {{3}}, {{3, 4}}, {{9}}};
    for (const Case& c : cases) {
        std::string name;
        for (int t : c.tall) name += std::to_string(t) + " ";
        SCOPED_TRACE("tall lines " + name);
        // The lines are made only once; each case resets the heights of the same ten nodes.
        if (nodes.empty()) Lines(10);
        for (int i = 0; i < 10; ++i)
            g->Grid()->SetRowHeight(nodes[size_t(i)]->AxisContentItem()->ListIndex(),
                                    std::find(c.tall.begin(), c.tall.end(), i) != c.tall.end() ? 400 : 20);
        Paint();
        // Room for five 20-pixel lines under the 45-pixel header, plus 2 spare pixels.
        const int pageH = 45 + 5 * 20 + 2;
        TImagePrinter p(900, pageH, 96);
        std::vector<std::vector<int>> linesOnPages; // the lines whose bar shows on each page
        std::vector<int> onPage;
        auto collect = [&](TImagePrinter*, int) {
            std::vector<int> seen;
            for (int i = 0; i < 10; ++i) {
                // Line i's bar runs from Day(i) to Day(i) + 2; its colour is kBar[i % 8].
                const int x = int(XOf(Day(i) + 1, 1, 120));
                // Scanning starts below the header so that only line rows are searched.
                for (int y = 46; y < pageH; ++y)
                    if (p.Pixels(x, y) == kBar[i % 8]) {
                        seen.push_back(i);
                        break;
                    }
            }
            linesOnPages.push_back(seen);
        };
        p.SetOnPageDone(collect);
        g->SetOnPrintToHdcNewPage([&](TxoGant_ComBasic*, int page, int& pageHeight, int&, bool&, bool&) {
            if (page > 1) p.NewPage();
            pageHeight = pageH;
        });
        int w = 0, h = 0;
        TxoPrintGantt::PrintWithGrid(g, p.Handle(), 0, 0, 1, 1, 120, nullptr, -1, false, kMon, kMon + 14, 700, 45, w,
                                     h, -1, -1, nullptr);
        p.EndDoc();
        g->SetOnPrintToHdcNewPage(nullptr);
        EXPECT_EQ(TxoPrintGantt::PrintedRows(), 10);
        // Each tall line needs a page of its own, and the short lines need at least one more.
        ASSERT_GE(int(linesOnPages.size()), int(c.tall.size()) + 1);
        // Every line shows on some page, each tall one on a page of its own.
        for (int i = 0; i < 10; ++i) {
            int pagesWith = 0;
            for (const auto& pg : linesOnPages) pagesWith += std::count(pg.begin(), pg.end(), i) > 0;
            EXPECT_GE(pagesWith, 1) << "line " << i;
        }
        for (int t : c.tall)
            for (const auto& pg : linesOnPages)
                if (std::count(pg.begin(), pg.end(), t)) { EXPECT_EQ(pg.size(), 1u) << "tall line " << t; }
    }
}

TEST_F(GanttGridPrinting, ChartIsGivenBackFromTreeModeAndOnErrors) {
    Lines(12);
    // Tree mode is set before printing; the checks below expect it back after grid printing.
    g->SetUseGridNotTree(false);
    Window(kMon - 5, kMon + 30);
    const TDateTime start = g->DateScaler()->Start(), stop = g->DateScaler()->Stop();
    const TRect gridBounds = g->Grid()->BoundsRect(), area = g->GA()->BoundsRect();
    const int top = g->Grid()->MainGrid()->Top();
    for (bool raise : {false, true}) {
        // Throws only while the chart area is printing, so the failure happens in the middle of a
        // print.
        g->SetOnUserDrawBackground([&](TxoGant_ComBasic*, const TRect&, TCanvas*) {
            if (raise && g->GA()->IsPrinting()) throw Exception("background failed");
        });
        TImagePrinter p(900, 400, 96);
        int w = 0, h = 0;
        auto print = [&] {
            // Starts at the fourth line and prints four rows, which PrintedRows must report.
            TxoPrintGantt::PrintWithGrid(g, p.Handle(), 0, 0, 1.5, 1.5, 120, nodes[3], 4, false, kMon, kMon + 14, 700,
                                         45, w, h, -1, -1, nullptr);
        };
        if (raise)
            EXPECT_THROW(print(), Exception);
        else {
            print();
            EXPECT_EQ(TxoPrintGantt::PrintedRows(), 4);
        }
        // Mode, date window, bounds, grid top and printing flags must be restored whether the
        // print returned or threw.
        EXPECT_FALSE(g->UseGridNotTree()) << raise;
        EXPECT_EQ(g->DateScaler()->Start(), start) << raise;
        EXPECT_EQ(g->DateScaler()->Stop(), stop) << raise;
        EXPECT_EQ(g->Grid()->BoundsRect(), gridBounds) << raise;
        EXPECT_EQ(g->GA()->BoundsRect(), area) << raise;
        EXPECT_EQ(g->Grid()->MainGrid()->Top(), top) << raise;
        EXPECT_FALSE(g->Grid()->IsPrinting()) << raise;
        EXPECT_FALSE(g->GA()->IsPrinting()) << raise;
    }
    // The handler captures raise by reference, so it must not outlive the loop.
    g->SetOnUserDrawBackground(nullptr);
    // Bad input: a start row of another chart, a chart without grid rows.
    auto* other = new TxoGant(form.get());
    other->SetParent(form.get());
    other->SetUseGridNotTree(true);
    TxoDataEntity_GridTreeNode* foreign = other->GridNode_Add(nullptr);
    TImagePrinter p(200, 200, 96);
    int w = 0, h = 0;
    EXPECT_THROW(TxoPrintGantt::PrintWithGrid(g, p.Handle(), 0, 0, 1, 1, 120, foreign, -1, false, kMon, kMon + 14, 700,
                                              45, w, h, -1, -1, nullptr),
                 Exception);
    // Painting after the failed print confirms that the chart still draws.
    Paint();
}

TEST_F(GanttGridPrinting, TheGridsCellsHaveTheirScreenRectanglesBackAtOnce) {
    Lines(12);
    TxoGrid* grid = g->Grid();
    for (double s : {1.5, 0.5}) {
        Paint();
        std::vector<TRect> screen;
        // Rows are counted past the fixed rows, so row r is the r-th data line.
        for (int r = 0; r < 6; ++r) screen.push_back(grid->GetCell(0, grid->MainGrid()->FixedRows() + r)->VisibleRect_Untampered());
        TImagePrinter p(1500, 1500, 96);
        int w = 0, h = 0;
        // An offset origin and a start at the third line; the cells must still end where the
        // screen had them.
        TxoPrintGantt::PrintWithGrid(g, p.Handle(), 20, 30, s, s, 120, nodes[2], 6, false, kMon, kMon + 14, 700, 45, w,
                                     h, -1, -1, nullptr);
        // No paint in between: the cells are where the screen shows them.
        for (int r = 0; r < 6; ++r)
            EXPECT_EQ(grid->GetCell(0, grid->MainGrid()->FixedRows() + r)->VisibleRect_Untampered(), screen[size_t(r)])
                << s << " row " << r;
    }
}

TEST_F(GanttGridPrinting, RandomPrintsBetweenEditsPrintTheShownLinesAndGiveTheChartBack) {
    // The seed defaults to 5 and is printed so that a failing run can be repeated.
    const unsigned seed = xo::test::TestSeed(5u);
    std::printf("seed %u (XO_SEED=%u repeats this run)\n", seed, seed);
    std::mt19937 rng(seed);
    // Returns 0 for n <= 0, which avoids a modulo by zero when the area is tiny.
    auto pick = [&](int n) { return n <= 0 ? 0 : int(rng() % unsigned(n)); };
    Lines(40);
    // The children have no stints; they only change which rows are shown as lines expand and
    // collapse.
    for (int i = 0; i < 20; ++i) { // children under some lines, collapsed
        TxoDataEntity_GridTreeNode* c = g->GridNode_Add(nodes[size_t(pick(40))]);
        nodes.push_back(c);
    }
    Paint();
    TAxisContentList* lines = g->Grid()->MainGrid()->AxisContentListY();
    for (int step = 0; step < 30; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        // Case 0 toggles a node, case 1 clicks in the chart, and cases 2 to 4 print, so three
        // steps in five print.
        switch (pick(5)) {
        case 0: {
            TxoDataEntity_GridTreeNode* n = nodes[size_t(pick(int(nodes.size())))];
            n->SetExpanded(!n->Expanded());
            break;
        }
        case 1:
            xo::test::Click(g->GA(), 5 + pick(g->GA()->Width() - 10), 5 + pick(g->GA()->Height() - 10));
            break;
        default: {
            Paint();
            const TDateTime start = g->DateScaler()->Start(), stop = g->DateScaler()->Stop();
            const TRect gridBounds = g->Grid()->BoundsRect(), area = g->GA()->BoundsRect();
            const int top = g->Grid()->MainGrid()->Top();
            std::vector<bool> expanded;
            for (auto* n : nodes) expanded.push_back(n->Expanded());
            int shown = 0;
            // Counts the rows not hidden below the fixed rows; these are the lines a paged print
            // must cover.
            for (int r = g->Grid()->MainGrid()->FixedRows(); r < lines->Count(); ++r) shown += !lines->Items(r)->Hide();
            const double s = std::uniform_real_distribution<double>(0.6, 2)(rng);
            // Without the page handler, the print is not checked to reach every line, so
            // PrintedRows is compared only in paged runs.
            const bool pages = pick(2);
            // The page height varies randomly from 200 * s up to 200 * s + 299 pixels.
            TImagePrinter p(int(900 * s), int(200 * s) + pick(300), 96);
            if (pages)
                g->SetOnPrintToHdcNewPage([&](TxoGant_ComBasic*, int page, int& pageHeight, int&, bool&, bool&) {
                    if (page > 1) p.NewPage();
                    pageHeight = p.PageHeight();
                });
            int w = 0, h = 0;
            TxoPrintGantt::PrintWithGrid(g, p.Handle(), 0, 0, s, s, 120, nullptr, -1, false, kMon, kMon + 14, 700, 45,
                                         w, h, -1, -1, nullptr);
            g->SetOnPrintToHdcNewPage(nullptr);
            if (pages) {
                EXPECT_EQ(TxoPrintGantt::PrintedRows(), shown) << "scale " << s;
            }
            EXPECT_EQ(g->DateScaler()->Start(), start);
            EXPECT_EQ(g->DateScaler()->Stop(), stop);
            EXPECT_EQ(g->Grid()->BoundsRect(), gridBounds);
            EXPECT_EQ(g->GA()->BoundsRect(), area);
            EXPECT_EQ(g->Grid()->MainGrid()->Top(), top);
            // Printing must not expand or collapse any node.
            for (size_t i = 0; i < nodes.size(); ++i) ASSERT_EQ(nodes[i]->Expanded(), expanded[i]) << i;
            break;
        }
        }
        // Repainting after every step gives the next step current screen state.
        Paint();
    }
}
