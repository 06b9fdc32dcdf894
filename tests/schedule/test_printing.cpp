// Printing of the schedule: one block with the caller's size callback, page by page through
// OnPrintToHdcNewPage continuing with the first column that did not fit, measuring and
// stopping pages, a page narrower than one column, the printed pixels, and the state restored
// afterwards, also when printing raises.
#include "SchemaTestKit.h"

#include "platform/plPrinters.h"
#include "printing/xoSchemaPrinting.h"

#include <filesystem>
#include <vector>

using namespace schematest;

namespace {
// Colour expected in the middle of a time added without a colour of its own.
constexpr TColor kRed = 0x0000FF;

class Printing : public SchemaFixture {
protected:
    // Ten columns 100 wide, so page breaks fall on whole multiples of 100 after the 50-pixel
    // caption.
    void SetUp() override {
        SchemaFixture::SetUp();
        for (int i = 0; i < 10; ++i) {
            Col("Room " + std::to_string(i))->SetWidth(100);
        }
        s->Columns()->SetVisibleDefaultWidth(100);
        Paint();
        // The first shown column of every printed page (the area prints after the captions).
        s->OnDrawBackground = [this](TxoSchema_ComBasic*, const TRect&, TCanvas*) {
            // Records only while the area prints, so screen paints add nothing to printedTops.
            if (s->SchemaArea()->IsPrinting()) printedTops.push_back(s->Columns()->TopLeftCol());
        };
    }
    void PrintPages(HDC dc, int pageWidth, int pageHeight = -1, bool flipped = false) {
        int w = 0, h = 0;
        // Always prints columns 0 to 9 from 8:00 to 18:00; page sizes come only from each test's
        // OnPrintToHdcNewPage handler, so both size parameters go unused.
        TxoPrintSchema::Print(s, dc, 0, 0, 400, 50, 1, 1, 0, 9, At(8), At(18), flipped, w, h, 0, 0, nullptr);
        (void)pageWidth;
        (void)pageHeight;
    }
    std::vector<int> printedTops;
};
} // namespace

TEST_F(Printing, OneBlockReportsTheFirstColumnThatDoesNotFit) {
    TImagePrinter printer(2000, 1000, 96);
    int w = 0, h = 0;
    std::vector<std::pair<int, TObject*>> reports;
    // With a 500-pixel limit, 50 for the caption plus four columns makes 450; column 4 would end
    // at 550, so the callback reports it as the first column that does not fit, along with 450.
    TxoPrintSchema::Print(s, printer.Handle(), 0, 0, 400, 50, 1, 1, 0, 9, At(8), At(18), false, w, h, 500, 0,
                          [&](bool isWidth, int v, TObject* o) {
                              EXPECT_TRUE(isWidth);
                              reports.push_back({v, o});
                          });
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].first, 450);
    EXPECT_EQ(reports[0].second, s->Column(4));
    // The reported width covers the 50-pixel caption plus the four printed columns, not the whole
    // schedule.
    EXPECT_EQ(w, 50 + 400);
    // The height is QuadPoint().Y plus the 400-pixel scale length.
    EXPECT_EQ(h, s->QuadPoint().Y + 400);
    EXPECT_EQ(printedTops, std::vector<int>({0}));
}

TEST_F(Printing, PagesContinueWithTheFirstColumnThatDidNotFit) {
    struct Case {
        const char* name;
        int pageWidth;
        std::vector<int> tops;
    } cases[] = {
        {"four columns a page", 500, {0, 4, 8}},
        {"all fit", 5000, {0}},
        {"a page narrower than one column", 60, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
    };
    for (const Case& k : cases) {
        printedTops.clear();
        std::vector<int> pages;
        TImagePrinter printer(2000, 1000, 96);
        // Page numbers start at 1, and page 1 is already open, so a new page is started only from
        // page 2.
        s->OnPrintToHdcNewPage = [&](TxoSchema_ComBasic*, int page, int&, int& pageWidht, bool&, bool&) {
            pages.push_back(page);
            // The 500 case: 50 + 4 * 100 = 450 fits and a fifth column would reach 550, so pages
            // start at 0, 4 and 8. A 60-wide page still prints one column per page, so printing
            // keeps advancing.
            pageWidht = k.pageWidth;
            if (page > 1) printer.NewPage();
        };
        PrintPages(printer.Handle(), k.pageWidth);
        EXPECT_EQ(printedTops, k.tops) << k.name;
        EXPECT_EQ(pages.size(), k.tops.size()) << k.name;
    }
}

TEST_F(Printing, FlippedPagesStopAtTheBottomLimit) {
    s->OnPrintToHdcNewPage = [&](TxoSchema_ComBasic*, int, int& pageHeight, int&, bool&, bool&) { pageHeight = 150; };
    TImagePrinter printer(2000, 1000, 96);
    // Flipped printing stops each page at the height the handler sets; the screen itself is not
    // flipped.
    PrintPages(printer.Handle(), -1, 150, true);
    // Rows are 18 high plus a line, below a 50-pixel scale: 5 rows reach 145, the sixth would
    // pass 150.
    EXPECT_EQ(printedTops, std::vector<int>({0, 5}));
    // Printing flipped does not leave the screen view flipped.
    EXPECT_FALSE(s->FlipView());
}

TEST_F(Printing, StoppingAndMeasuringPages) {
    TImagePrinter printer(2000, 1000, 96);
    const int paints = s->PaintCount();
    // Stopping at the first call means nothing is painted or printed, so the paint count stays the
    // same and the sample pixel stays white.
    s->OnPrintToHdcNewPage = [](TxoSchema_ComBasic*, int, int&, int&, bool& goahead, bool&) { goahead = false; };
    PrintPages(printer.Handle(), 500);
    EXPECT_EQ(s->PaintCount(), paints);
    EXPECT_EQ(printer.Pixels(200, 200), TColor(0xFFFFFF));
    // Measured, not rendered: nothing reaches the printer, but the pages are counted.
    int pages = 0;
    s->OnPrintToHdcNewPage = [&](TxoSchema_ComBasic*, int, int&, int& pageWidht, bool&, bool& render) {
        ++pages;
        pageWidht = 500;
        // Only measured: with four columns on each 500-wide page, ten columns need 3 pages, and
        // the paper stays white.
        render = false;
    };
    PrintPages(printer.Handle(), 500);
    EXPECT_EQ(pages, 3);
    EXPECT_EQ(printer.Pixels(200, 200), TColor(0xFFFFFF));
}

TEST_F(Printing, PrintedPixelsFollowTheScreenGeometryScaled) {
    TxoDataEntity_SchemaTime* t = Time(2, At(10), At(12));
    Paint();
    TImagePrinter printer(3000, 2000, 192);
    int w = 0, h = 0;
    TxoPrintSchema::Print(s, printer.Handle(), 10, 20, 400, 50, 2, 2, 0, 9, At(8), At(18), false, w, h, 0, 0, nullptr);
    // On paper the scale is 400 pixels long for 10 hours: 10:00 to 12:00 is 80..160.
    const int qy = s->QuadPoint().Y;
    // At scale 2 from offset (10, 20): x is the middle of column 2, which runs from 200 to 300
    // after the 50-pixel caption, and y = 120 is the middle of the span from 80 to 160.
    const int cx = 10 + 2 * (50 + 250), cy = 20 + 2 * (qy + 120);
    EXPECT_EQ(printer.Pixels(cx, cy), kRed);
    // qy + 60 lies above 80, where the time starts.
    EXPECT_EQ(printer.Pixels(cx, 20 + 2 * (qy + 60)), TColor(0xFFFFFF)); // printing leaves the background unfilled
    // All ten columns fit, so the width is 50 + 1000, doubled.
    EXPECT_EQ(w, 2 * (50 + 1000));
    (void)t;
}

TEST_F(Printing, StateIsRestoredAlsoWhenPrintingRaises) {
    s->Columns()->SetTopLeftCol(3);
    s->Column(5)->SetWidth(77);
    const TDateTime start = s->ScalerStart(), stop = s->ScalerStop();
    const TRect area = s->SchemaArea()->BoundsRect(), scaler = s->Scaler()->BoundsRect();
    // Column 0 has zero width because it lies before the first shown column, 3.
    auto check = [&] {
        EXPECT_FALSE(s->FlipView());
        EXPECT_EQ(s->Columns()->TopLeftCol(), 3);
        EXPECT_EQ(s->Column(0)->Width(), 0);
        EXPECT_EQ(s->Column(5)->Width(), 77);
        EXPECT_EQ(s->Column(4)->Width(), 100);
        EXPECT_DOUBLE_EQ(s->ScalerStart(), start);
        EXPECT_DOUBLE_EQ(s->ScalerStop(), stop);
        EXPECT_EQ(s->SchemaArea()->BoundsRect(), area);
        EXPECT_EQ(s->Scaler()->BoundsRect(), scaler);
    };
    TImagePrinter printer(2000, 1000, 96);
    int w = 0, h = 0;
    TxoPrintSchema::Print(s, printer.Handle(), 0, 0, 300, 40, 1, 1, 0, 9, At(9), At(12), true, w, h, 0, 0, nullptr);
    Settle();
    check();
    // The throwing handler runs during the print; the exception must reach the caller and the
    // schedule must still be restored.
    s->OnDrawBackground = [](TxoSchema_ComBasic*, const TRect&, TCanvas*) { throw Exception("printer on fire"); };
    EXPECT_THROW(TxoPrintSchema::Print(s, printer.Handle(), 0, 0, 300, 40, 1, 1, 0, 9, At(9), At(12), true, w, h, 0,
                                       0, nullptr),
                 Exception);
    Settle();
    check();
    s->OnDrawBackground = nullptr;
    // A null device and a null schedule both raise Exception instead of printing.
    EXPECT_THROW(TxoPrintSchema::Print(s, nullptr, 0, 0, 300, 40, 1, 1, 0, 9, At(9), At(12), true, w, h, 0, 0, nullptr),
                 Exception);
    EXPECT_THROW(TxoPrintSchema::Print(nullptr, printer.Handle(), 0, 0, 300, 40, 1, 1, 0, 9, At(9), At(12), true, w, h,
                                       0, 0, nullptr),
                 Exception);
    // Columns out of range are clamped.
    TxoPrintSchema::Print(s, printer.Handle(), 0, 0, 300, 40, 1, 1, -5, 99, At(9), At(12), false, w, h, 0, 0, nullptr);
    // The out-of-range column limits -5 and 99 are clamped, so this print runs normally and
    // restores the state like the others.
    Settle();
    check();
}

TEST_F(Printing, AMultiPagePdf) {
    const auto file = std::filesystem::temp_directory_path() / "schedule-print-test.pdf";
    {
        // Page size 297 by 210, the A4 sheet in landscape.
        TPdfPrinter printer(file.string(), 96, 297.0, 210.0);
        s->OnPrintToHdcNewPage = [&](TxoSchema_ComBasic*, int page, int&, int& pageWidht, bool&, bool&) {
            if (page > 1) printer.NewPage();
            // Each page is given half the paper width, so the ten columns need at least two pages.
            pageWidht = printer.PageWidth() / 2;
        };
        int w = 0, h = 0;
        TxoPrintSchema::Print(s, printer.Handle(), 10, 10, 500, 50, 1, 1, 0, 9, At(8), At(18), false, w, h, 0, 0,
                              nullptr);
        EXPECT_GE(printer.PageNumber(), 2);
        // The document is ended inside the block, so the file is complete before its size is read.
        printer.EndDoc();
    }
    EXPECT_GT(std::filesystem::file_size(file), 1000u);
    std::filesystem::remove(file);
}
