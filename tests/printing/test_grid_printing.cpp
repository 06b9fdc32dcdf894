// Grid printing: the rows of a block at the print's scale where the screen layout puts them
// (probed through cells painted in a colour per row), row counts, the bottom limit and its report
// of the last fitting row, blocks that continue from the report covering every row once, hidden
// rows, the grid given back also when a paint raises, and bad input.
#include "../grid/test_grid_kit.h"

#include "platform/plPrinters.h"
#include "printing/xoGridPrinting.h"

#include <cmath>
#include <vector>

using namespace gridtest;

namespace {
const TColor kRow[] = {0x0000FF, 0x00A000, 0xFF0000, 0x00C0C0, 0xC000C0, 0xC0C000, 0x004080, 0x800040};
constexpr TColor kWhite = 0xFFFFFF;

struct GridPrinting : GridFixture {
    int rows = 0;
    bool throwWhilePrinting = false;
    TRect screenRow1;
    void MakeRows(int n) {
        Make(500, 300);
        AddColumn("Colour", 100);
        AddColumn("Text", 120);
        for (int i = 0; i < n; ++i) AddRow({"", "row " + std::to_string(i)});
        rows = n;
        // Column "Colour" paints its cell in the row's colour.
        Grid->fOnUserRenderCell = [this](TBabGridView_Custom*, TCanvas* c, TBabCell* cell, const String&, bool, bool,
                                         TBabDrawStateSet, const TRect& r, bool& def) {
            if (cell->IsFixed() || Grid->CellToColumn(cell) != Grid->Columns()->GetColumn(0)) return;
            if (throwWhilePrinting && Grid->IsPrinting()) throw Exception("paint failed");
            c->Brush()->SetColor(kRow[(cell->AxisContentItemY()->ListIndex() - 1) % 8]);
            c->FillRect(r);
            def = false;
        };
        Show();
        screenRow1 = Cell(1, 1)->VisibleRect_Untampered();
    }
    // The colour printed in the colour column at the middle of printed row slot k (20-pixel rows
    // under a 20-pixel header, at scale s, from the block's origin).
    TColor SlotColour(TImagePrinter& p, int x0, int y0, int k, double s) {
        // The screen's layout (a print leaves the print's rectangles on the cells until the next
        // paint).
        const TRect col = screenRow1, r1 = screenRow1;
        const int rowH = r1.Bottom - r1.Top, headerBottom = r1.Top;
        return p.Pixels(x0 + int((col.Left + col.Right) / 2 * s), y0 + int((headerBottom + k * rowH + rowH / 2) * s));
    }
    std::vector<TColor> Slots(TImagePrinter& p, int x0, int y0, int n, double s) {
        std::vector<TColor> r;
        for (int k = 0; k < n; ++k) r.push_back(SlotColour(p, x0, y0, k, s));
        return r;
    }
};
} // namespace

TEST_F(GridPrinting, RowsWhereTheLayoutPutsThemAtTheScale) {
    MakeRows(12);
    const TRect r1 = screenRow1;
    const int rowH = r1.Bottom - r1.Top;
    for (double s : {1.0, 2.0, 0.75}) {
        TImagePrinter p(1200, 1200, 96);
        int w = 0, h = 0, printed = 0;
        TxoGridPrinting::Print(Grid, p.Handle(), 10, 30, s, s, nullptr, -1, 300, w, h, -1, -1, nullptr, printed);
        EXPECT_EQ(printed, 12) << s;
        EXPECT_EQ(w, int(Round(300 * s))) << s;
        EXPECT_NEAR(h, (r1.Top + 12 * rowH) * s + 1, 2 * s + 1) << s;
        for (int k = 0; k < 12; ++k) EXPECT_EQ(SlotColour(p, 10, 30, k, s), kRow[k % 8]) << s << " row " << k;
        // Nothing below the block, nothing right of its width.
        for (int x = 10; x < 10 + w; x += 5) EXPECT_EQ(p.Pixels(x, 30 + h + 2), kWhite) << s;
        for (int y = 30; y < 30 + h; y += 5) EXPECT_EQ(p.Pixels(10 + w + 2, y), kWhite) << s;
    }
}

TEST_F(GridPrinting, CountsStartsAndEmptyFill) {
    MakeRows(10);
    struct Case {
        const char* name;
        int startRow; // 0: none
        int count;
        int printed;
        std::vector<int> colours; // row index per slot, -1 for no colour
    } cases[] = {
        {"none", 0, 0, 0, {}},
        {"three", 0, 3, 3, {0, 1, 2, -1}},
        {"from row 5, all", 6, -1, 5, {5, 6, 7, 8, 9, -1}},
        {"from row 8, five: two rows and empty fill", 9, 5, 2, {8, 9, -1}},
    };
    for (const Case& k : cases) {
        TImagePrinter p(600, 600, 96);
        int w = 0, h = -1, printed = -1;
        TxoGridPrinting::Print(Grid, p.Handle(), 0, 0, 1, 1, k.startRow ? Cell(1, k.startRow) : nullptr, k.count, 250, w,
                               h, -1, -1, nullptr, printed);
        EXPECT_EQ(printed, k.printed) << k.name;
        EXPECT_EQ(w, 250) << k.name;
        if (k.count == 0) {
            EXPECT_EQ(h, 0) << k.name;
        }
        for (size_t i = 0; i < k.colours.size(); ++i)
            EXPECT_EQ(SlotColour(p, 0, 0, int(i), 1), k.colours[i] < 0 ? kWhite : kRow[k.colours[i] % 8])
                << k.name << " slot " << i;
    }
    // Empty rows fill up the count: five asked, two there, the block is five rows high.
    TImagePrinter p(600, 600, 96);
    int w = 0, h2 = 0, h5 = 0, printed = 0;
    TxoGridPrinting::Print(Grid, p.Handle(), 0, 0, 1, 1, Cell(1, 9), 2, 250, w, h2, -1, -1, nullptr, printed);
    TxoGridPrinting::Print(Grid, p.Handle(), 0, 0, 1, 1, Cell(1, 9), 5, 250, w, h5, -1, -1, nullptr, printed);
    EXPECT_EQ(h5 - h2, 3 * 20);
}

TEST_F(GridPrinting, BottomLimitReportsTheLastRowThatFitted) {
    MakeRows(30);
    const TRect r1 = screenRow1;
    const int rowH = r1.Bottom - r1.Top;
    // Blocks below each other's report: every row printed once, none cut by the limit.
    for (double s : {1.0, 2.0, 0.5}) {
        const int limit = int(Round((r1.Top + 7 * rowH) * s)) + 3; // seven rows a block
        std::vector<TColor> seen;
        TBabCell* start = nullptr;
        int blocks = 0, total = 0;
        for (;;) {
            TImagePrinter p(1000, 1000, 96);
            int w = 0, h = 0, printed = 0;
            TObject* reported = nullptr;
            int reportedAt = -1;
            TxoGridPrinting::Print(Grid, p.Handle(), 0, 0, s, s, start, -1, 250, w, h, -1, limit,
                                   [&](bool isWidth, int v, TObject* o) {
                                       EXPECT_FALSE(isWidth);
                                       reported = o;
                                       reportedAt = v;
                                   },
                                   printed);
            ++blocks;
            EXPECT_LE(h, limit + 1) << s;
            for (int k = 0; k < printed; ++k) seen.push_back(SlotColour(p, 0, 0, k, s));
            total += printed;
            if (!reported) break;
            auto* item = dynamic_cast<TAxisContentItem*>(reported);
            ASSERT_NE(item, nullptr);
            // The report names the bottom that did not fit: past the limit, below the block.
            EXPECT_GT(reportedAt, limit) << s;
            EXPECT_GT(reportedAt, h - 1) << s;
            EXPECT_LE(reportedAt - (h - 1), int(rowH * s) + 1) << s; // the next row's bottom
            const int next = item->ListIndex() + 1;
            ASSERT_LT(next, Grid->CellCountY());
            start = Cell(1, next);
            ASSERT_LT(blocks, 20);
        }
        EXPECT_EQ(total, 30) << s;
        EXPECT_EQ(blocks, 5) << s; // 7, 7, 7, 7, 2
        ASSERT_EQ(seen.size(), 30u);
        for (int i = 0; i < 30; ++i) EXPECT_EQ(seen[size_t(i)], kRow[i % 8]) << s << " row " << i;
    }
}

TEST_F(GridPrinting, HiddenRowsCountWithoutHeight) {
    MakeRows(6);
    Grid->MainGrid()->AxisContentListY()->Items(3)->SetHide(true); // row 2
    Paint();
    TImagePrinter p(600, 600, 96);
    int w = 0, h = 0, printed = 0;
    TxoGridPrinting::Print(Grid, p.Handle(), 0, 0, 1, 1, nullptr, 4, 250, w, h, -1, -1, nullptr, printed);
    EXPECT_EQ(printed, 3); // rows 0, 1, 3: the hidden one counts toward the four
    EXPECT_EQ(Slots(p, 0, 0, 4, 1), (std::vector<TColor>{kRow[0], kRow[1], kRow[3], kWhite}));
}

TEST_F(GridPrinting, GridIsGivenBackAlsoWhenAPaintRaises) {
    MakeRows(40);
    // Scrolled down and a bigger font on screen.
    Grid->SetTopLeftCell(Cell(1, 9));
    Grid->Font()->SetSize(11);
    Paint();
    const int top = Grid->MainGrid()->Top(), left = Grid->MainGrid()->Left();
    const TRect bounds = Grid->BoundsRect();
    const TRect onScreen = Cell(1, 12)->VisibleRect_Untampered();
    for (bool raise : {false, true}) {
        throwWhilePrinting = raise;
        TImagePrinter p(600, 600, 96);
        int w = 0, h = 0, printed = 0;
        auto print = [&] {
            TxoGridPrinting::Print(Grid, p.Handle(), 0, 0, 2, 2, Cell(1, 1), -1, 250, w, h, -1, 300, [](bool, int, TObject*) {},
                                   printed);
        };
        if (raise)
            EXPECT_THROW(print(), Exception);
        else
            print();
        EXPECT_EQ(Grid->MainGrid()->Top(), top) << raise;
        EXPECT_EQ(Grid->MainGrid()->Left(), left) << raise;
        EXPECT_EQ(Grid->BoundsRect(), bounds) << raise;
        EXPECT_EQ(Grid->Font()->Size(), 11) << raise;
        EXPECT_FALSE(Grid->IsPrinting()) << raise;
        // The screen lays out and paints as before.
        throwWhilePrinting = false;
        Paint();
        EXPECT_EQ(Cell(1, 12)->VisibleRect_Untampered(), onScreen) << raise;
        EXPECT_EQ(Pixel((onScreen.Left + onScreen.Right) / 2, (onScreen.Top + onScreen.Bottom) / 2), kRow[11 % 8])
            << raise;
    }
}

TEST_F(GridPrinting, BadInputRaisesAndLeavesTheGrid) {
    MakeRows(3);
    TImagePrinter p(200, 200, 96);
    int w = 0, h = 0, printed = 0;
    EXPECT_THROW(TxoGridPrinting::Print(nullptr, p.Handle(), 0, 0, 1, 1, nullptr, -1, 100, w, h, -1, -1, nullptr, printed),
                 Exception);
    EXPECT_THROW(TxoGridPrinting::Print(Grid, nullptr, 0, 0, 1, 1, nullptr, -1, 100, w, h, -1, -1, nullptr, printed),
                 Exception);
    EXPECT_THROW(TxoGridPrinting::Print(Grid, p.Handle(), 0, 0, -1, 1, nullptr, -1, 100, w, h, -1, -1, nullptr, printed),
                 Exception);
    EXPECT_THROW(
        TxoGridPrinting::Print(Grid, p.Handle(), 0, 0, 1, std::nan(""), nullptr, -1, 100, w, h, -1, -1, nullptr, printed),
        Exception);
    // A cell of another grid.
    auto* other = new TxoGrid(Form.get());
    other->SetParent(Form.get());
    other->AddColumn()->SetWidth(50);
    other->AddRow(nullptr);
    EXPECT_THROW(TxoGridPrinting::Print(Grid, p.Handle(), 0, 0, 1, 1, other->GetCell(1, 1), -1, 100, w, h, -1, -1,
                                        nullptr, printed),
                 Exception);
    EXPECT_FALSE(Grid->IsPrinting());
    // A reset without a print does nothing; zero and negative widths print nothing wide.
    TxoGridPrinting::ResetAfterPrint(Grid);
    TxoGridPrinting::Print(Grid, p.Handle(), 0, 0, 1, 1, nullptr, -1, -40, w, h, -1, -1, nullptr, printed);
    EXPECT_EQ(w, 0);
    EXPECT_FALSE(Grid->IsPrinting());
}
