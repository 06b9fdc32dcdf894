// What a grid print leaves and what it puts on paper: the cells have their screen rectangles
// back as soon as the print ends (a click before the next paint hits the cell shown there), and
// below scale 1 the block is drawn, not pasted as a picture: the PDF holds text and no image,
// and nothing is drawn outside the block.
#include "../grid/test_grid_kit.h"

#include "platform/plPrinters.h"
#include "printing/xoGridPrinting.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using namespace gridtest;

namespace {
struct GridPrintAfter : GridFixture {
    void MakeRows(int n) {
        Make(500, 300);
        AddColumn("Name", 120);
        AddColumn("Text", 150);
        for (int i = 0; i < n; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "row%03d", i);
            AddRow({name, "text"});
        }
        Show();
    }
    static std::string ReadAll(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};
} // namespace

TEST_F(GridPrintAfter, CellsHaveTheirScreenRectanglesBackAtOnce) {
    MakeRows(12);
    for (double scale : {2.0, 0.5, 1.0}) {
        Paint();
        std::vector<TRect> screen;
        for (int r = 1; r <= 6; ++r) screen.push_back(Cell(1, r)->VisibleRect_Untampered());
        TImagePrinter p(1500, 1500, 96);
        int w = 0, h = 0, printed = 0;
        TxoGridPrinting::Print(Grid, p.Handle(), 30, 40, scale, scale, Cell(1, 3), 6, 270, w, h, -1, -1, nullptr,
                               printed);
        // No paint in between: the rectangles are the screen's already.
        for (int r = 1; r <= 6; ++r) EXPECT_EQ(Cell(1, r)->VisibleRect_Untampered(), screen[size_t(r - 1)]) << scale << " row " << r;
        // A click on the fourth row as the screen shows it selects that row's cell.
        const TRect v = screen[3];
        xo::test::Click(Grid, (v.Left + v.Right) / 2, (v.Top + v.Bottom) / 2);
        EXPECT_EQ(Grid->MainGrid()->FocusedCell(), Cell(1, 4)) << scale;
    }
}

TEST_F(GridPrintAfter, BelowScaleOneTheBlockIsDrawnNotPasted) {
    MakeRows(30);
    Paint();
    // On an image page: the block stays within its rectangle; what is around it is untouched.
    {
        TImagePrinter p(800, 800, 96);
        TCanvas c;
        c.SetHandle(p.Handle());
        c.Brush()->SetColor(0x00FFFF);
        c.FillRect(TRect(0, 0, 800, 800));
        c.SetHandle(nullptr);
        int w = 0, h = 0, printed = 0;
        TxoGridPrinting::Print(Grid, p.Handle(), 100, 100, 0.5, 0.5, nullptr, 7, 270, w, h, -1, -1, nullptr, printed);
        ASSERT_GT(h, 0);
        EXPECT_EQ(w, 135);
        for (int x = 90; x < 100 + w + 20; x += 3) {
            EXPECT_EQ(p.Pixels(x, 99), TColor(0x00FFFF)) << x;
            EXPECT_EQ(p.Pixels(x, 100 + h + 1), TColor(0x00FFFF)) << x;
        }
        for (int y = 90; y < 100 + h + 20; y += 3) EXPECT_EQ(p.Pixels(100 + w + 1, y), TColor(0x00FFFF)) << y;
        // Inside, the grid's white cells.
        EXPECT_EQ(p.Pixels(100 + w / 2, 100 + h - 4), TColor(0xFFFFFF));
    }
    // In a PDF: no picture, and the texts are text.
    const auto file = std::filesystem::temp_directory_path() / "grid-print-below-one.pdf";
    {
        TPdfPrinter pdf(file.string(), 300);
        int w = 0, h = 0, printed = 0;
        TxoGridPrinting::Print(Grid, pdf.Handle(), 100, 100, 0.5, 0.5, nullptr, -1, 270, w, h, -1, -1, nullptr,
                               printed);
        EXPECT_EQ(printed, 30);
        pdf.EndDoc();
    }
    const std::string bytes = ReadAll(file);
    EXPECT_EQ(bytes.find("/Subtype /Image"), std::string::npos);
    EXPECT_EQ(bytes.find("/Subtype/Image"), std::string::npos);
    if (std::system("command -v pdftotext > /dev/null 2>&1") == 0) {
        const auto txt = file.string() + ".txt";
        ASSERT_EQ(std::system(("pdftotext '" + file.string() + "' '" + txt + "'").c_str()), 0);
        const std::string text = ReadAll(txt);
        for (int i = 0; i < 30; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "row%03d", i);
            EXPECT_NE(text.find(name), std::string::npos) << name;
        }
        std::filesystem::remove(txt);
    }
    std::filesystem::remove(file);
}
