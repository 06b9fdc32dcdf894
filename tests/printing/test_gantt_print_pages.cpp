// Gantt chart printing page by page where the pages meet, and with handlers that change the chart
// on the way: a new-page handler that removes lines, a print font handler that frees the chart,
// pages at scales that do not divide the rows evenly, and a start row that is not shown.
#include "../gantt/GanttTestKit.h"

#include "grid/xoGridTree.h"
#include "platform/plPrinters.h"
#include "printing/xoGanttPrinting.h"
#include "printing/xoTreePrinting.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using namespace gantttest;

namespace {
const TColor kBar[] = {0x0000FF, 0x00A000, 0xFF0000, 0x00C0C0, 0xC000C0, 0xC0C000, 0x004080, 0x800040};

class GanttPrintPages : public GanttFixture {
protected:
    // n root lines (grid mode) or rows (tree mode), line i with one bar from Day(i) to Day(i) + 2.
    void Lines(int n, bool grid) {
        if (grid) g->SetUseGridNotTree(true);
        g->BeginUpdate();
        for (int i = 0; i < n; ++i) {
            TxoDataEntity_Stint* e = nullptr;
            if (grid) {
                TxoDataEntity_GridTreeNode* node = g->GridNode_Add(nullptr);
                gridNodes.push_back(node);
                e = g->GridNode_AddStint(node, 0);
            } else {
                TxoDataEntity_Tree* node = Node(nullptr, "row " + std::to_string(i));
                treeNodes.push_back(node);
                e = g->AddStint(node, 0);
            }
            e->SetStart(Day(i));
            e->SetStop(Day(i) + 2);
            e->SetColor(kBar[i % 8]);
            e->DoInfoPush();
            bars.push_back(e);
        }
        g->EndUpdate();
        Paint();
        for (int i = 0; i < n; ++i)
            heights.push_back(grid ? g->Grid()->GetRowHeight(gridNodes[size_t(i)]->AxisContentItem()->ListIndex())
                                   : TxoPrintTree::RowHeightOf(g->TreeView()));
    }
    // The height of the first k lines, in screen pixels.
    int LinesHeight(int k) const {
        int h = 0;
        for (int i = 0; i < k; ++i) h += heights[size_t(i)];
        return h;
    }
    void Reset() {
        form.reset();
        g = nullptr;
        gridNodes.clear();
        treeNodes.clear();
        bars.clear();
        heights.clear();
    }
    static TDateTime Day(int i) { return kMon + (i % 10); }
    // The device x of a time at scale s, the left side gw screen pixels wide.
    static int XOf(TDateTime d, double s, int gw) { return int(gw * s + (d - kMon) / 14.0 * 700 * s); }
    // The lines whose bar shows on the page p holds now, from scanning a column inside each bar
    // below the scale.
    std::set<int> BarsOnPage(TImagePrinter& p, double s, const std::set<int>& gone = {}) {
        std::set<int> seen;
        for (int i = 0; i < int(bars.size()); ++i) {
            if (gone.count(i)) continue;
            const int x = XOf(Day(i) + 1.5, s, 120);
            for (int y = int(45 * s) + 1; y < p.PageHeight(); ++y)
                if (p.Pixels(x, y) == kBar[i % 8]) {
                    seen.insert(i);
                    break;
                }
        }
        return seen;
    }
    void PrintPages(bool grid, double s, TxoDataEntity* start = nullptr) {
        int w = 0, h = 0;
        if (grid)
            TxoPrintGantt::PrintWithGrid(g, printer->Handle(), 0, 0, s, s, 120,
                                         static_cast<TxoDataEntity_GridTreeNode*>(start), -1, false, kMon, kMon + 14,
                                         700, 45, w, h, -1, -1, nullptr);
        else
            TxoPrintGantt::Print(g, printer->Handle(), 0, 0, s, s, 120, static_cast<TxoDataEntity_Tree*>(start), -1,
                                 false, kMon, kMon + 14, 700, 45, w, h, -1, -1, nullptr);
    }
    std::vector<TxoDataEntity_GridTreeNode*> gridNodes;
    std::vector<TxoDataEntity_Tree*> treeNodes;
    std::vector<TxoDataEntity_Stint*> bars;
    std::vector<int> heights;
    std::unique_ptr<TImagePrinter> printer;
};
} // namespace

// Each page holds the lines that fit whole; the line after them starts the next page and draws
// nothing on this one, whatever the scale (at 1.5 device pixels per screen pixel the area's rows
// and the grid's lines round differently).
TEST_F(GanttPrintPages, EveryLineShowsOnOnePageOnlyAtAnyScale) {
    for (bool grid : {true, false}) {
        // (Grid mode below a scale of 1 is left out: the area's rows do not follow the grid's
        // lines there yet.)
        for (double s : {1.0, 1.5, 1.25, 0.75, 2.0}) {
            if (grid && s < 1) continue;
            SCOPED_TRACE(std::string(grid ? "grid" : "tree") + " scale " + std::to_string(s));
            if (!g) SetUp();
            Lines(24, grid);
            const int pageH = int(45 * s) + int((LinesHeight(7) + heights[7] / 2.0) * s);
            printer = std::make_unique<TImagePrinter>(int(900 * s), pageH, 96);
            std::vector<std::set<int>> pages;
            printer->SetOnPageDone([&](TImagePrinter* p, int) { pages.push_back(BarsOnPage(*p, s)); });
            g->SetOnPrintToHdcNewPage([&](TxoGant_ComBasic*, int page, int& pageHeight, int&, bool&, bool&) {
                if (page > 1) printer->NewPage();
                pageHeight = pageH;
            });
            PrintPages(grid, s);
            printer->EndDoc();
            EXPECT_EQ(TxoPrintGantt::PrintedRows(), 24);
            ASSERT_GE(pages.size(), 2u);
            std::vector<int> onPages(24, 0);
            for (size_t pg = 0; pg < pages.size(); ++pg)
                for (int i : pages[pg]) ++onPages[size_t(i)];
            for (int i = 0; i < 24; ++i) EXPECT_EQ(onPages[size_t(i)], 1) << "line " << i;
            Reset();
        }
    }
}

// A new-page handler that removes lines: a line of the page about to print, the line that will
// end it, one further on, or one printed already. The lines removed before their page print
// nowhere, every other line once.
TEST_F(GanttPrintPages, NewPageHandlerRemovingLinesPrintsTheOthersOnce) {
    struct Case {
        const char* name;
        int onPage;
        std::vector<int> removed;
    };
    const Case cases[] = {
        {"page 1 removes its fourth line", 1, {3}},
        {"page 1 removes the line that ends it", 1, {6}},
        {"page 1 removes the lines that end it and start the next", 1, {6, 7}},
        {"page 1 removes a line of page 2", 1, {9}},
        {"page 2 removes the line that ended page 1", 2, {6}},
        {"page 2 removes every line after it", 2, {14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27}},
    };
    for (bool grid : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(grid ? "grid: " : "tree: ") + c.name);
            if (!g) SetUp();
            Lines(28, grid);
            const int pageH = 45 + LinesHeight(7) + 2; // seven lines a page
            printer = std::make_unique<TImagePrinter>(900, pageH, 96);
            std::set<int> gone(c.removed.begin(), c.removed.end());
            std::vector<std::set<int>> pages;
            printer->SetOnPageDone([&](TImagePrinter* p, int) { pages.push_back(BarsOnPage(*p, 1, gone)); });
            g->SetOnPrintToHdcNewPage([&](TxoGant_ComBasic* gant, int page, int& pageHeight, int&, bool&, bool&) {
                if (page > 1) printer->NewPage();
                pageHeight = pageH;
                if (page != c.onPage) return;
                for (int i : c.removed) {
                    if (grid)
                        gant->GridNode_Remove(gridNodes[size_t(i)]);
                    else
                        gant->TreeView()->RemoveDataEntity(treeNodes[size_t(i)]);
                }
            });
            PrintPages(grid, 1);
            printer->EndDoc();
            // Lines removed from page 2 on were printed on page 1 already when it ended it.
            int printedBefore = 0;
            if (c.onPage == 2)
                for (int i : c.removed) printedBefore += i < 7;
            std::vector<int> onPages(28, 0);
            for (const auto& pg : pages)
                for (int i : pg) ++onPages[size_t(i)];
            for (int i = 0; i < 28; ++i)
                if (!gone.count(i)) EXPECT_EQ(onPages[size_t(i)], 1) << "line " << i;
            EXPECT_EQ(TxoPrintGantt::PrintedRows(), 28 - int(c.removed.size()) + printedBefore);
            EXPECT_EQ(g->RowList()->Count(), 28 - int(c.removed.size()));
            Paint();
            Reset();
        }
    }
}

// A draw hook of page 1 (raised by the area after the left side measured the page) that removes
// lines where the page ends: the last line that fitted, the lines around it, the line that was
// to start page 2. The next page goes on after what is left of page 1; no line is read after it
// went, and every line left prints once. With every line of page 1 and the next one gone there
// is nothing to go on from: the print ends after page 1.
TEST_F(GanttPrintPages, DrawHookRemovingLinesWhereThePageEndsPrintsTheOthersOnce) {
    struct Case {
        const char* name;
        std::vector<int> removed;
        bool grid;
        bool ends = false;
    };
    const Case cases[] = {
        {"grid: the line that ends page 1", {6}, true},
        {"grid: the last two lines of page 1", {5, 6}, true},
        {"grid: the line that ends page 1 and the next", {6, 7}, true},
        {"grid: the line that starts page 2", {7}, true},
        {"grid: every line of page 1 but its first, and the next", {1, 2, 3, 4, 5, 6, 7}, true},
        {"grid: every line of page 1 and the next", {0, 1, 2, 3, 4, 5, 6, 7}, true, true},
        {"tree: the row that ends page 1", {6}, false},
        {"tree: the last two rows of page 1", {5, 6}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!g) SetUp();
        Lines(28, c.grid);
        const int pageH = 45 + LinesHeight(7) + 2; // seven lines a page
        printer = std::make_unique<TImagePrinter>(900, pageH, 96);
        std::set<int> gone(c.removed.begin(), c.removed.end());
        std::vector<std::set<int>> pages;
        printer->SetOnPageDone([&](TImagePrinter* p, int) { pages.push_back(BarsOnPage(*p, 1, gone)); });
        int page = 0;
        bool removed = false;
        g->SetOnPrintToHdcNewPage([&](TxoGant_ComBasic*, int pg, int& pageHeight, int&, bool&, bool&) {
            if (pg > 1) printer->NewPage();
            pageHeight = pageH;
            page = pg;
        });
        g->SetOnUserDrawBackground([&](TxoGant_ComBasic* gant, const TRect&, TCanvas*) {
            if (page != 1 || removed) return;
            removed = true;
            for (int i : c.removed) {
                if (c.grid)
                    gant->GridNode_Remove(gridNodes[size_t(i)]);
                else
                    gant->TreeView()->RemoveDataEntity(treeNodes[size_t(i)]);
            }
        });
        PrintPages(c.grid, 1);
        printer->EndDoc();
        ASSERT_TRUE(removed);
        EXPECT_EQ(g->RowList()->Count(), 28 - int(c.removed.size()));
        if (c.ends) {
            EXPECT_EQ(pages.size(), 1u);
            EXPECT_EQ(TxoPrintGantt::PrintedRows(), 7);
            Paint();
            Reset();
            continue;
        }
        // The lines of page 1 were printed on its left side before they went.
        int printedBefore = 0;
        for (int i : c.removed) printedBefore += i < 7;
        std::vector<int> onPages(28, 0);
        for (const auto& pg : pages)
            for (int i : pg) ++onPages[size_t(i)];
        for (int i = 0; i < 28; ++i)
            if (!gone.count(i)) EXPECT_EQ(onPages[size_t(i)], 1) << "line " << i;
        EXPECT_EQ(TxoPrintGantt::PrintedRows(), 28 - int(c.removed.size()) + printedBefore);
        Paint();
        Reset();
    }
}

// A start row that is not shown (hidden, or under a collapsed node): the print starts with the
// next shown row, as the screen would show them.
TEST_F(GanttPrintPages, AStartRowThatIsNotShownPrintsFromTheNextShownRow) {
    for (bool grid : {true, false}) {
        for (bool pages : {false, true}) {
            for (bool hidden : {false, true}) {
                SCOPED_TRACE(std::string(grid ? "grid" : "tree") + (pages ? ", pages" : "") +
                             (hidden ? ", hidden start" : ", start under a collapsed node"));
                if (!g) SetUp();
                Lines(10, grid);
                TxoDataEntity* start = nullptr;
                if (hidden) {
                    if (grid) {
                        gridNodes[3]->AxisContentItem()->SetHide(true);
                        start = gridNodes[3];
                    } else {
                        treeNodes[3]->SetHideNode(true);
                        start = treeNodes[3];
                    }
                } else if (grid) {
                    TxoDataEntity_GridTreeNode* child = g->GridNode_Add(gridNodes[2]);
                    gridNodes[2]->SetExpanded(false);
                    start = child;
                } else {
                    TxoDataEntity_Tree* child = Node(treeNodes[2], "child");
                    treeNodes[2]->SetExpanded(false);
                    start = child;
                }
                Paint();
                printer = std::make_unique<TImagePrinter>(900, 45 + LinesHeight(10) + 100, 96);
                if (pages)
                    g->SetOnPrintToHdcNewPage([&](TxoGant_ComBasic*, int page, int& pageHeight, int&, bool&, bool&) {
                        if (page > 1) printer->NewPage();
                        pageHeight = 45 + LinesHeight(4) + 2;
                    });
                std::set<int> seen;
                printer->SetOnPageDone([&](TImagePrinter* p, int) {
                    for (int i : BarsOnPage(*p, 1)) seen.insert(i);
                });
                PrintPages(grid, 1, start);
                printer->EndDoc();
                // Lines 3 to 9 print (line 3 only when it is not the hidden start).
                EXPECT_EQ(TxoPrintGantt::PrintedRows(), hidden ? 6 : 7);
                for (int i = 0; i < 10; ++i)
                    EXPECT_EQ(seen.count(i), (i >= 3 && !(hidden && i == 3)) ? 1u : 0u) << "line " << i;
                Reset();
            }
        }
    }
}

// A print font handler (raised by the scale, the area or the grid while they print) that frees
// the chart: the print stops there, quietly, raising nothing more.
TEST_F(GanttPrintPages, PrintFontHandlerFreeingTheChartEndsThePrint) {
    for (bool grid : {false, true}) {
        for (bool pages : {false, true}) {
            for (int freeOnCall : {1, 4}) {
                SCOPED_TRACE(std::string(grid ? "grid" : "tree") + (pages ? ", pages" : "") + ", call " +
                             std::to_string(freeOnCall));
                if (!g) SetUp();
                Lines(30, grid);
                printer = std::make_unique<TImagePrinter>(900, 300, 96);
                int newPages = 0, fontCalls = 0, afterFree = 0;
                bool freed = false;
                if (pages)
                    g->SetOnPrintToHdcNewPage([&](TxoGant_ComBasic*, int page, int& pageHeight, int&, bool&, bool&) {
                        if (freed) ++afterFree;
                        ++newPages;
                        if (page > 1) printer->NewPage();
                        pageHeight = 300;
                    });
                g->SetOnPrintResizeFont([&](TObject*, int&, bool&) {
                    if (freed) {
                        ++afterFree;
                        return;
                    }
                    if (++fontCalls == freeOnCall) {
                        freed = true;
                        delete g;
                        g = nullptr;
                    }
                });
                g->SetOnUserDrawBackground([&](TxoGant_ComBasic*, const TRect&, TCanvas*) {
                    if (freed) ++afterFree;
                });
                TxoGant_ComBasic* chart = g;
                int w = 0, h = 0;
                if (grid)
                    TxoPrintGantt::PrintWithGrid(chart, printer->Handle(), 0, 0, 1, 1, 120, nullptr, -1, false, kMon,
                                                 kMon + 14, 700, 45, w, h, -1, -1, nullptr);
                else
                    TxoPrintGantt::Print(chart, printer->Handle(), 0, 0, 1, 1, 120, nullptr, -1, false, kMon, kMon + 14,
                                         700, 45, w, h, -1, -1, nullptr);
                EXPECT_TRUE(freed);
                EXPECT_EQ(afterFree, 0);
                EXPECT_LE(newPages, 1);
                EXPECT_EQ(g, nullptr);
                xo::test::Pump();
                Reset();
            }
        }
    }
}
