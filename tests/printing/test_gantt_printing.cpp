// Gantt chart printing in tree mode: one block at a position and scale (used sizes, bars where
// the date-to-pixel mapping puts them at the print scale, the scale above the area, the tree on
// the left), page by page (page counts, rows never cut, the scale on every page, measuring and
// stopping pages), expansion for the print, the chart's state given back also when a handler
// raises, and bad input.
#include "../gantt/GanttTestKit.h"

#include "platform/plPrinters.h"
#include "printing/xoGanttPrinting.h"
#include "printing/xoTreePrinting.h"

#include <cmath>
#include <functional>
#include <vector>

using namespace gantttest;

namespace {
// The blank page colour every pixel probe compares against.
constexpr TColor kWhite = 0xFFFFFF;
// Eight distinct bar colours, used as kBar[i % 8]. A probe can only tell rows apart when they are
// fewer than eight rows from each other.
const TColor kBar[] = {0x0000FF, 0x00A000, 0xFF0000, 0x00C0C0, 0xC000C0, 0xC0C000, 0x004080, 0x800040};

class GanttPrinting : public GanttFixture {
protected:
    // The screen tree is 150 wide while the prints pass 100. The x checks use 100, so a print that
    // took the screen's width would shift every bar.
    void SetUp() override {
        GanttFixture::SetUp();
        g->SetTreeWidth(150);
    }
    // n root rows; row i has one bar of colour kBar[i % 8] from day (i % 10) to day (i % 10) + 2.
    void Rows(int n) {
        g->BeginUpdate();
        for (int i = 0; i < n; ++i) {
            TxoDataEntity_Tree* node = Node(nullptr, "Row " + std::to_string(i));
            nodes.push_back(node);
            Item(node, Day(i), Day(i) + 2, 0, kBar[i % 8]);
        }
        g->EndUpdate();
        Paint();
    }
    // Days cycle through 0..9, so rows 0 and 10 have bars on the same dates.
    static TDateTime Day(int i) { return kMon + (i % 10); }
    // The device x of a date on a print of kMon..kMon+14 into 700 pixels at scale s, tree tw wide.
    static double XOf(TDateTime d, double s, int tw) { return tw * s + (d - kMon) / 14.0 * 700 * s; }
    // Forwards the start row, row count, bottom limit and size callback, with expand-all off, a
    // tree 100 wide, an area 700 wide and a scale 45 high.
    void PrintBlock(HDC dc, double s, TxoDataEntity_Tree* start, int rows, int& w, int& h, int x = 0, int y = 0,
                    int bottom = -1, const TOnSizeCallBack& cb = nullptr) {
        TxoPrintGantt::Print(g, dc, x, y, s, s, 100, start, rows, false, kMon, kMon + 14, 700, 45, w, h, -1, bottom,
                             cb);
    }
    std::vector<TxoDataEntity_Tree*> nodes;
};

// Device rows of the print: the scale is 45 high, rows RowHeight high, both scaled.
struct TPageGeometry {
    // Print scale, applied to both axes.
    double s;
    // Row height in screen pixels, before scaling.
    int rowH;
    // The scale height and the row offset are rounded separately: s = 2, rowH = 18, i = 3 gives 90
    // + 108 = 198.
    int RowTop(int i) const { return int(Round(45 * s)) + int(Round(i * rowH * s)); }
    // Half a scaled row below the top, so with the numbers above 198 + 18 = 216, well inside the
    // row.
    int RowMid(int i) const { return RowTop(i) + int(Round(rowH * s / 2)); }
};
} // namespace

// The width is (700 + 100)·sx, and the height is 45·sy plus the rows times rh·sy. A row count of
// -1 prints every row, and 0 prints only the scale (800 × 45 at scale 1).
TEST_F(GanttPrinting, UsedSizeOfOneBlock) {
    Rows(3);
    const int rh = g->RowHeight();
    struct Case {
        double sx, sy;
        int rows, usedW, usedH;
    } cases[] = {
        {2, 2, -1, 1400 + 200, 90 + 3 * rh * 2},
        {1, 1, -1, 700 + 100, 45 + 3 * rh},
        {2, 1, 2, 1400 + 200, 45 + 2 * rh},
        {1, 1, 0, 800, 45},
    };
    for (const Case& k : cases) {
        // A 2000 × 1000 page is larger than any case, so no block is cut short.
        TImagePrinter p(2000, 1000, 96);
        int w = 0, h = 0;
        TxoPrintGantt::Print(g, p.Handle(), 0, 0, k.sx, k.sy, 100, nullptr, k.rows, false, kMon, kMon + 14, 700, 45, w,
                             h, -1, -1, nullptr);
        EXPECT_EQ(w, k.usedW) << k.sx << " " << k.rows;
        EXPECT_EQ(h, k.usedH) << k.sx << " " << k.rows;
    }
}

TEST_F(GanttPrinting, BarsScaleAndTreeWhereTheGeometryPutsThem) {
    Rows(6);
    // Another window and size on screen, so that nothing of the screen's mapping leaks in.
    Window(kMon - 30, kMon + 60);
    for (double s : {1.0, 2.0, 1.5}) {
        TImagePrinter p(int(900 * s) + 20, int(300 * s) + 20, 96);
        int w = 0, h = 0;
        PrintBlock(p.Handle(), s, nullptr, -1, w, h);
        TPageGeometry geo{s, g->RowHeight()};
        for (int i = 0; i < 6; ++i) {
            const double a = XOf(Day(i), s, 100), b = XOf(Day(i) + 2, s, 100);
            // Inside the bar its colour; well outside it (a quarter day before and after) not.
            EXPECT_EQ(p.Pixels(int((a + b) / 2), geo.RowMid(i)), kBar[i]) << s << " row " << i;
            EXPECT_EQ(p.Pixels(int(a + 3 * s), geo.RowMid(i)), kBar[i]) << s << " row " << i;
            EXPECT_EQ(p.Pixels(int(b - 3 * s), geo.RowMid(i)), kBar[i]) << s << " row " << i;
            EXPECT_NE(p.Pixels(int(a - 12 * s), geo.RowMid(i)), kBar[i]) << s << " row " << i;
            EXPECT_NE(p.Pixels(int(b + 12 * s), geo.RowMid(i)), kBar[i]) << s << " row " << i;
        }
        // The scale above the area: something drawn there, over its whole length.
        int inked = 0;
        // Samples every fifth column of the area and counts those with any non-white pixel in the
        // scale band. At s = 1 that is 140 columns, so more than 126 must be inked.
        for (int x = int(100 * s); x < int(800 * s); x += 5)
            for (int y = 0; y < int(45 * s); ++y)
                if (p.Pixels(x, y) != kWhite) {
                    ++inked;
                    break;
                }
        EXPECT_GT(inked, int(700 * s / 5) * 9 / 10) << s;
        // The tree's text in each row, left of the area; nothing below the last row.
        for (int i = 0; i < 6; ++i) {
            int dark = 0;
            // Counts non-white pixels in the tree column within each row band. More than 5 shows
            // the row's name was drawn there.
            for (int x = 0; x < int(100 * s); ++x)
                for (int y = geo.RowTop(i); y < geo.RowTop(i + 1); ++y) dark += p.Pixels(x, y) != kWhite;
            EXPECT_GT(dark, 5) << s << " row " << i;
        }
        // Two pixels below the used height must stay white across the whole block.
        for (int x = 0; x < int(800 * s); x += 7) EXPECT_EQ(p.Pixels(x, h + 2), kWhite) << s;
    }
}

// The block is drawn at (10, 20), so every probe adds that offset.
TEST_F(GanttPrinting, ABlockFromAStartRowDrawsThatRowOnTop) {
    Rows(30);
    for (int start : {0, 7, 25, 29}) {
        TImagePrinter p(1000, 600, 96);
        int w = 0, h = 0;
        PrintBlock(p.Handle(), 1, nodes[size_t(start)], 3, w, h, 10, 20);
        TPageGeometry geo{1, g->RowHeight()};
        // Starting at 29 leaves one row, so min(3, 30 − start) rows print, not 3.
        const int rows = std::min(3, 30 - start);
        EXPECT_EQ(TxoPrintGantt::PrintedRows(), rows);
        for (int r = 0; r < rows; ++r) {
            const int i = start + r;
            const double mid = (XOf(Day(i), 1, 100) + XOf(Day(i) + 2, 1, 100)) / 2;
            EXPECT_EQ(p.Pixels(10 + int(mid), 20 + geo.RowMid(r)), kBar[i % 8]) << start << " row " << r;
        }
    }
}

TEST_F(GanttPrinting, PagesTakeWholeRowsWithTheScaleOnEach) {
    Rows(40);
    const int rh = g->RowHeight();
    struct Case {
        double s;
        int rowsPerPage; // the page's height is made for this many rows and a bit
        int count;       // rows asked for
        int startAt;
    } cases[] = {{1, 10, -1, 0}, {2, 7, -1, 0}, {1, 12, -1, 5}, {1, 10, 15, 0}, {1, 100, -1, 0}, {1, 0, -1, 30}};
    for (const Case& k : cases) {
        // The page holds the scale, rowsPerPage rows and 3 pixels to spare. For rowsPerPage 0 it
        // is one row less 3 pixels, so no row fits, yet each page is still expected to print one
        // row (ten pages for rows 30..39).
        const int pageH = int(Round(45 * k.s)) + int(Round(std::max(k.rowsPerPage, 1) * rh * k.s)) + (k.rowsPerPage ? 3 : -3);
        TImagePrinter p(int(900 * k.s), pageH, 96);
        struct Probe {
            int page;
            // One entry per row slot: the first kBar colour found in that slot, or white.
            std::vector<TColor> firstBars; // bar colour of each row slot on the page
            TColor scale;
        };
        std::vector<Probe> probes;
        TPageGeometry geo{k.s, rh};
        const int slots = std::max(k.rowsPerPage, 1);
        // Probes the slot's middle at days 1..10 until a bar colour turns up. Day(i)+1 lies inside
        // row i's bar, so each row's bar is found.
        auto probe = [&](int page) {
            Probe pr{page, {}, kWhite};
            for (int r = 0; r < slots; ++r) {
                TColor seen = kWhite;
                for (int d = 0; d < 10 && seen == kWhite; ++d) {
                    const TColor c = p.Pixels(int(XOf(kMon + d + 1, k.s, 100)), geo.RowMid(r));
                    for (TColor b : kBar)
                        if (c == b) seen = c;
                }
                pr.firstBars.push_back(seen);
            }
            // Records the first non-white pixel of the scale band, sampled every third column.
            for (int y = 0; y < int(45 * k.s) && pr.scale == kWhite; ++y)
                for (int x = int(100 * k.s); x < int(800 * k.s) && pr.scale == kWhite; x += 3)
                    if (p.Pixels(x, y) != kWhite) pr.scale = p.Pixels(x, y);
            probes.push_back(pr);
        };
        p.SetOnPageDone([&](TImagePrinter*, int page) { probe(page); });
        std::vector<int> events;
        // Page 1 is already open on the image printer, so a new page starts only for later pages,
        // and the handler hands back the full page height.
        g->SetOnPrintToHdcNewPage([&](TxoGant_ComBasic*, int page, int& pageHeight, int&, bool&, bool&) {
            events.push_back(page);
            if (page > 1) p.NewPage();
            pageHeight = p.PageHeight();
        });
        int w = 0, h = 0;
        TxoPrintGantt::Print(g, p.Handle(), 0, 0, k.s, k.s, 100, nodes[size_t(k.startAt)], k.count, false, kMon,
                             kMon + 14, 700, 45, w, h, -1, -1, nullptr);
        p.EndDoc();
        g->SetOnPrintToHdcNewPage(nullptr);
        // With start 5 and every row, total = 35; with 12 slots that is (35+11)/12 = 3 pages, and
        // the last slot of page 3 stays white.
        const int total = k.count < 0 ? 40 - k.startAt : k.count;
        const int pages = (total + slots - 1) / slots;
        ASSERT_EQ(int(probes.size()), pages) << k.s << " " << k.rowsPerPage;
        EXPECT_EQ(int(events.size()), pages);
        EXPECT_EQ(TxoPrintGantt::PrintedPages(), pages);
        EXPECT_EQ(TxoPrintGantt::PrintedRows(), total);
        for (int pg = 0; pg < pages; ++pg) {
            EXPECT_NE(probes[size_t(pg)].scale, kWhite) << "no scale on page " << pg + 1;
            for (int r = 0; r < slots; ++r) {
                const int i = k.startAt + pg * slots + r;
                // Slots past the last requested row must hold no bar.
                const TColor want = i < k.startAt + total ? kBar[i % 8] : kWhite;
                EXPECT_EQ(probes[size_t(pg)].firstBars[size_t(r)], want)
                    << k.s << "/" << k.rowsPerPage << " page " << pg + 1 << " slot " << r;
            }
        }
    }
}

TEST_F(GanttPrinting, HandlerDecidesAboutEachPage) {
    Rows(20);
    const int rh = g->RowHeight();
    // A page holds the scale, five rows and one pixel to spare, so the 20 rows take four pages.
    const int pageH = 45 + 5 * rh + 1; // five rows a page
    struct Case {
        const char* name;
        std::function<void(int page, bool& goahead, bool& render)> decide;
        int events, rendered;
    } cases[] = {
        {"everything fits", [](int, bool&, bool&) {}, 1, 1},
        {"stop on page 1", [](int, bool& go, bool&) { go = false; }, 1, 0},
        {"stop on page 3", [](int page, bool& go, bool&) { go = page < 3; }, 3, 2},
        {"measure page 1 only", [](int page, bool&, bool& render) { render = page != 1; }, 4, 3},
    };
    for (const Case& k : cases) {
        TImagePrinter p(900, pageH, 96);
        int inkedPages = 0, events = 0;
        p.SetOnPageDone([&](TImagePrinter*, int) {
            bool ink = false;
            // Samples every fifth column and every third row to decide whether the page got any
            // ink.
            for (int x = 0; x < 900 && !ink; x += 5)
                for (int y = 0; y < pageH && !ink; y += 3) ink = p.Pixels(x, y) != kWhite;
            inkedPages += ink;
        });
        const bool fits = std::string(k.name) == "everything fits";
        g->SetOnPrintToHdcNewPage([&](TxoGant_ComBasic*, int page, int& pageHeight, int&, bool& go, bool& render) {
            ++events;
            if (page > 1) p.NewPage();
            // Only "everything fits" returns -1, and it expects a single event and a single inked
            // page: the whole block goes out as one page.
            pageHeight = fits ? -1 : pageH;
            // Clearing go stops before the page is drawn ("stop on page 3" gives 3 events, 2
            // inked). Clearing render measures the page without ink ("measure page 1 only" gives 4
            // events, 3 inked).
            k.decide(page, go, render);
        });
        int w = 0, h = 0;
        PrintBlock(p.Handle(), 1, nullptr, -1, w, h);
        p.EndDoc();
        g->SetOnPrintToHdcNewPage(nullptr);
        EXPECT_EQ(events, k.events) << k.name;
        EXPECT_EQ(inkedPages, k.rendered) << k.name;
    }
}

TEST_F(GanttPrinting, OneBlockReportsTheFirstRowLeftOver) {
    Rows(10);
    const int rh = g->RowHeight();
    TImagePrinter p(900, 400, 96);
    std::vector<std::pair<int, TObject*>> reports;
    int w = 0, h = 0;
    // The block starts at y = 10 with its bottom 2 pixels past four rows, so only rows 0..3 fit.
    // The callback must then report the fifth row and its top, once, as a height.
    PrintBlock(p.Handle(), 1, nullptr, -1, w, h, 0, 10, 10 + 45 + 4 * rh + 2, [&](bool isWidth, int v, TObject* o) {
        EXPECT_FALSE(isWidth);
        reports.push_back({v, o});
    });
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].second, nodes[4]);
    EXPECT_EQ(reports[0].first, 10 + 45 + 4 * rh);
    EXPECT_EQ(h, 45 + 4 * rh);
    // All fits: no report.
    reports.clear();
    // A bottom of 1000 takes all ten rows, so nothing is left over to report.
    PrintBlock(p.Handle(), 1, nullptr, -1, w, h, 0, 0, 1000, [&](bool, int v, TObject* o) { reports.push_back({v, o}); });
    EXPECT_TRUE(reports.empty());
}

TEST_F(GanttPrinting, ExpandAllOpensCollapsedNodesForThePrintOnly) {
    TxoDataEntity_Tree* a = Node(nullptr, "a");
    TxoDataEntity_Tree* a1 = Node(a, "a1");
    TxoDataEntity_Tree* b = Node(nullptr, "b");
    TxoDataEntity_Tree* b1 = Node(b, "b1");
    TxoDataEntity_Tree* c = Node(nullptr, "c"); // childless
    Item(a1, kMon + 1, kMon + 3, 0, kBar[0]);
    Item(b1, kMon + 5, kMon + 7, 0, kBar[1]);
    b->SetExpanded(true);
    Paint();
    for (bool expandAll : {false, true}) {
        TImagePrinter p(900, 400, 96);
        int w = 0, h = 0;
        TxoPrintGantt::Print(g, p.Handle(), 0, 0, 1, 1, 100, nullptr, -1, expandAll, kMon, kMon + 14, 700, 45, w, h,
                             -1, -1, nullptr);
        // Without expand-all the rows are a, b, b1, c; with it, a1 follows a, which moves b1 from
        // row 2 to row 3.
        const int rows = expandAll ? 5 : 4; // a, [a1], b, b1, c
        EXPECT_EQ(h, 45 + rows * g->RowHeight());
        TPageGeometry geo{1, g->RowHeight()};
        // a1's bar on row 1 only when expanded for the print; b1's bar below b either way.
        const int a1Row = 1, b1Row = expandAll ? 3 : 2;
        // Compared as a bool because, with a left collapsed, row 1 holds b, which has no bar.
        EXPECT_EQ(p.Pixels(int(XOf(kMon + 2, 1, 100)), geo.RowMid(a1Row)) == kBar[0], expandAll);
        EXPECT_EQ(p.Pixels(int(XOf(kMon + 6, 1, 100)), geo.RowMid(b1Row)), kBar[1]);
        // After each print the expansion states are what they were before it: only b open.
        EXPECT_FALSE(a->Expanded());
        EXPECT_TRUE(b->Expanded());
        EXPECT_FALSE(c->Expanded());
    }
    (void)b1;
}

TEST_F(GanttPrinting, ChartIsGivenBackAsItWasAlsoWhenAHandlerRaises) {
    Rows(30);
    TxoDataEntity_Tree* parent = nodes[2];
    // Collapsed on screen, expanded by the print's expand-all, so its parent's state must come
    // back as false.
    Node(parent, "child"); // collapsed, expanded by expand-all
    Window(kMon - 3, kMon + 40);
    // The screen's top item is row 5 while the print starts at row 1, so the top item must come
    // back after each print.
    g->TreeView()->SetTopItem(nodes[5]);
    Paint();
    struct State {
        TDateTime start, stop;
        TRect scaler, area;
        int offset;
        TxoDataEntity_Tree* top;
        bool mode, expanded;
        HDC hdc;
        bool operator==(const State&) const = default;
    };
    auto now = [&] {
        return State{g->DateScaler()->Start(), g->DateScaler()->Stop(), g->DateScaler()->BoundsRect(),
                     g->GA()->BoundsRect(),    g->RowDrawOffset(),      g->TreeView()->TopItem(),
                     g->UseGridNotTree(),      parent->Expanded(),      g->HdcToUseOnNewPage()};
    };
    const State before = now();
    const int paintsBefore = g->PaintCount();
    struct Case {
        const char* name;
        bool pages;
        int throwOnPage; // 0: the item drawing raises instead
    } cases[] = {{"one block, drawing raises", false, 0},
                 {"pages, drawing raises", true, 0},
                 {"pages, handler raises on page 2", true, 2},
                 {"pages, handler raises on page 1", true, 1},
                 {"nothing raises", true, -1}};
    for (const Case& k : cases) {
        // A page six rows high, so with pages on, row 8 falls on the second page.
        TImagePrinter p(900, 45 + 6 * g->RowHeight() + 2, 96);
        // Each case adds a user-drawn item on row 8 and removes it at the end of the loop, so the
        // cases do not share it.
        nodes[8]->SetText("x"); // the user-drawn item is on row 8
        TxoDataEntity_Stint* user = g->AddStint(nodes[8], 1);
        user->SetStart(kMon + 1);
        user->SetStop(kMon + 2);
        user->SetStyle(stsUser);
        user->DoInfoPush();
        g->SetOnUserDrawTime([&](TxoGant_ComBasic*, TxoDataEntity_Stint*, TCanvas*, const TRect&) {
            // Raises only while the area prints, so screen paints in between never throw.
            if (k.throwOnPage == 0 && g->GA()->IsPrinting()) throw Exception("drawing failed");
        });
        if (k.pages)
            g->SetOnPrintToHdcNewPage([&](TxoGant_ComBasic*, int page, int& pageHeight, int&, bool&, bool&) {
                // Throws before the page is opened and its height is set.
                if (page == k.throwOnPage) throw Exception("no paper");
                if (page > 1) p.NewPage();
                pageHeight = p.PageHeight();
            });
        else
            g->SetOnPrintToHdcNewPage(nullptr);
        int w = 0, h = 0;
        auto print = [&] {
            TxoPrintGantt::Print(g, p.Handle(), 0, 0, 1, 1, 100, nodes[1], -1, true, kMon, kMon + 14, 700, 45, w, h, -1,
                                 -1, nullptr);
        };
        // Every case with throwOnPage ≥ 0, including the drawing case 0, expects the exception to
        // pass out of Print.
        if (k.throwOnPage >= 0)
            EXPECT_THROW(print(), Exception) << k.name;
        else
            print();
        const State after = now();
        EXPECT_EQ(after.start, before.start) << k.name;
        EXPECT_EQ(after.stop, before.stop) << k.name;
        EXPECT_EQ(after.scaler, before.scaler) << k.name;
        EXPECT_EQ(after.area, before.area) << k.name;
        EXPECT_EQ(after.offset, before.offset) << k.name;
        EXPECT_EQ(after.top, before.top) << k.name;
        EXPECT_EQ(after.mode, before.mode) << k.name;
        EXPECT_EQ(after.expanded, before.expanded) << k.name;
        EXPECT_EQ(after.hdc, before.hdc) << k.name;
        g->RemoveStint(user);
        g->SetOnUserDrawTime(nullptr);
    }
    g->SetOnPrintToHdcNewPage(nullptr);
    // The screen paints again, from the window it had.
    Paint();
    EXPECT_GT(g->PaintCount(), paintsBefore);
    EXPECT_EQ(g->DateScaler()->Start(), kMon - 3);
}

TEST_F(GanttPrinting, BadInputRaisesAndChangesNothing) {
    Rows(3);
    TImagePrinter p(200, 200, 96);
    int w = 0, h = 0;
    auto print = [&](TxoGant_ComBasic* gg, HDC dc, double s, TDateTime a, TDateTime b, TxoDataEntity_Tree* start) {
        TxoPrintGantt::Print(gg, dc, 0, 0, s, s, 100, start, -1, false, a, b, 700, 45, w, h, -1, -1, nullptr);
    };
    const TDateTime start = g->DateScaler()->Start();
    // Null chart, null device, negative or NaN scale, reversed or equal dates, NaN date, and a
    // start row from another chart must all throw. The screen's start date must be unchanged
    // afterwards.
    EXPECT_THROW(print(nullptr, p.Handle(), 1, kMon, kMon + 1, nullptr), Exception);
    EXPECT_THROW(print(g, nullptr, 1, kMon, kMon + 1, nullptr), Exception);
    EXPECT_THROW(print(g, p.Handle(), -2, kMon, kMon + 1, nullptr), Exception);
    EXPECT_THROW(print(g, p.Handle(), std::nan(""), kMon, kMon + 1, nullptr), Exception);
    EXPECT_THROW(print(g, p.Handle(), 1, kMon + 1, kMon, nullptr), Exception);
    EXPECT_THROW(print(g, p.Handle(), 1, kMon, kMon, nullptr), Exception);
    EXPECT_THROW(print(g, p.Handle(), 1, std::nan(""), kMon, nullptr), Exception);
    auto* other = new TxoGant(form.get());
    other->SetParent(form.get());
    // A node of a second chart, passed as the start row of the first.
    TxoDataEntity_Tree* foreign = other->AddRootDataEntityTree();
    EXPECT_THROW(print(g, p.Handle(), 1, kMon, kMon + 1, foreign), Exception);
    EXPECT_EQ(g->DateScaler()->Start(), start);
    // Zero and negative sizes print an empty block rather than failing.
    TxoPrintGantt::Print(g, p.Handle(), 0, 0, 1, 1, -5, nullptr, -1, false, kMon, kMon + 1, 0, -4, w, h, -1, -1,
                         nullptr);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(g->DateScaler()->Start(), start);
    // An empty chart.
    auto* empty = new TxoGant(form.get());
    empty->SetParent(form.get());
    empty->SetBounds(0, 0, 400, 200);
    // A chart with no rows prints only its scale: 45 high, zero rows.
    TxoPrintGantt::Print(empty, p.Handle(), 0, 0, 1, 1, 100, nullptr, -1, false, kMon, kMon + 1, 100, 45, w, h, -1,
                         -1, nullptr);
    EXPECT_EQ(h, 45);
    EXPECT_EQ(TxoPrintGantt::PrintedRows(), 0);
}

TEST_F(GanttPrinting, TodayLineAndLongLinesAtTheirDatesOnThePrint) {
    // Three rows without bars, so the only colours in them are the today line and the long lines.
    for (int i = 0; i < 3; ++i) nodes.push_back(Node(nullptr, "empty " + std::to_string(i)));
    g->SetToday(kMon + 5);
    g->SetTodayLineOnOff(true);
    g->SetTodayLineColor(0x00FF00);
    g->SetDrawLongLines(true);
    Window(kMon - 20, kMon + 100); // the screen shows another window at another scale
    for (double s : {1.0, 2.0}) {
        TImagePrinter p(int(900 * s), int(200 * s), 96);
        int w = 0, h = 0;
        PrintBlock(p.Handle(), s, nullptr, -1, w, h);
        TPageGeometry geo{s, g->RowHeight()};
        // The line sits at noon of today: half a day right of the day's start, within a pixel.
        const int x = int(Round(XOf(kMon + 5.5, s, 100)));
        int hits = 0;
        for (int dx = -1; dx <= 1; ++dx) hits += p.Pixels(x + dx, geo.RowMid(1)) == 0x00FF00;
        EXPECT_GE(hits, 1) << s;
        // A day earlier (x = 325 at s = 1) must not show the today colour.
        EXPECT_NE(p.Pixels(int(XOf(kMon + 4.5, s, 100)), geo.RowMid(1)), 0x00FF00u) << s;
        // Long lines only inside the area.
        int lines = 0;
        // Long lines must cross row 0 inside the area but never the tree column on its left.
        for (int px = int(100 * s); px < int(800 * s); ++px) lines += p.Pixels(px, geo.RowMid(0)) == kGantLongLineColor;
        EXPECT_GT(lines, 0) << s;
        for (int px = 0; px < int(100 * s); ++px) EXPECT_NE(p.Pixels(px, geo.RowMid(0)), kGantLongLineColor) << s;
    }
}

// Twenty rows, five a page. Removing nodes[5], the row page 2 would start with, during page 2's
// event is expected to end the print with two events and only the first five rows printed.
TEST_F(GanttPrinting, AHandlerThatRemovesTheNextPagesRowEndsThePrint) {
    Rows(20);
    const int pageH = 45 + 5 * g->RowHeight() + 1; // five rows a page
    TImagePrinter p(900, pageH, 96);
    int events = 0;
    g->SetOnPrintToHdcNewPage([&](TxoGant_ComBasic*, int page, int& pageHeight, int&, bool&, bool&) {
        ++events;
        if (page > 1) p.NewPage();
        pageHeight = pageH;
        if (page == 2) g->TreeView()->RemoveDataEntity(nodes[5]); // the row page 2 starts with
    });
    int w = 0, h = 0;
    PrintBlock(p.Handle(), 1, nullptr, -1, w, h);
    g->SetOnPrintToHdcNewPage(nullptr);
    EXPECT_EQ(events, 2);
    EXPECT_EQ(TxoPrintGantt::PrintedRows(), 5);
    // Paints again after the print with the row removed.
    Paint(); // the chart paints on with its rows
}
