// Printed page sets read back as text: the schedule (page by page through its new-page event),
// the grid (blocks continued from the size callback's report) and the tree (blocks continued
// from the next row), each printed into a PDF at scales 0.5, 1 and 2, and read back with
// pdftotext. Every row, column and time is on paper exactly once. Skipped where pdftotext
// (poppler-utils) is not installed.
#include "../grid/test_grid_kit.h"

#include "platform/plPrinters.h"
#include "printing/xoGridPrinting.h"
#include "printing/xoSchemaPrinting.h"
#include "printing/xoTreePrinting.h"
#include "schedule/xoSchema.h"
#include "tree/xoTree.h"
#include "foundation/xoDoLater.h"
#include "platform/plDateUtils.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {
// Each test calls this first and skips when the shell's command -v does not find pdftotext (exit
// status other than zero).
bool HavePdfToText() { return std::system("command -v pdftotext > /dev/null 2>&1") == 0; }

// Pads the number to three digits, so Token("row", 7) gives "row007". With equal widths up to 999,
// no token contains another, and Occurrences counts only that token.
std::string Token(const char* prefix, int i) {
    char s[32];
    std::snprintf(s, sizeof s, "%s%03d", prefix, i);
    return s;
}

// The text of a PDF file, as pdftotext reads it.
std::string TextOf(const std::filesystem::path& pdf) {
    // The text file sits next to the PDF and is removed once read. When pdftotext fails, the
    // result is empty: the schedule test asserts against that, and the other tests then fail their
    // counts.
    const std::string txt = pdf.string() + ".txt";
    if (std::system(("pdftotext '" + pdf.string() + "' '" + txt + "'").c_str()) != 0) return {};
    std::ifstream in(txt);
    std::stringstream ss;
    ss << in.rdbuf();
    std::filesystem::remove(txt);
    return ss.str();
}

int Occurrences(const std::string& text, const std::string& token) {
    int n = 0;
    // The search restarts one character after each hit, so overlapping matches would be counted
    // too.
    for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + 1)) ++n;
    return n;
}

// scale * 10 turns 0.5, 1 and 2 into 5, 10 and 20, so each scale and each kind of print writes its
// own file.
std::filesystem::path PdfPath(const char* what, double scale) {
    return std::filesystem::temp_directory_path() /
           (std::string("page-set-") + what + "-" + std::to_string(int(scale * 10)) + ".pdf");
}

constexpr double kScales[] = {0.5, 1.0, 2.0};

// XO_KEEP_PDF=1 keeps the printed files in the temporary folder for a look.
void Done(const std::filesystem::path& pdf) {
    // Setting the variable to any value, even an empty one, keeps the file.
    if (!std::getenv("XO_KEEP_PDF")) std::filesystem::remove(pdf);
}
} // namespace

TEST(PdfPageSets, ScheduleColumnsAndTimesOnceEach) {
    if (!HavePdfToText()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    for (bool flipped : {false, true}) {
        for (double scale : kScales) {
            auto form = std::make_unique<TForm>(nullptr);
            form->SetBounds(0, 0, 700, 500);
            auto* s = new TxoSchema(form.get());
            s->SetParent(form.get());
            s->SetAlign(alClient);
            xo::test::ShowForm(form.get());
            const TDateTime day = EncodeDate(2027, 1, 4);
            // The scaler runs from hour 8 to hour 18. Every time below lies inside it, and the
            // print covers this whole range.
            s->SetScalerStart(day + 8 / 24.0);
            s->SetScalerStop(day + 18 / 24.0);
            constexpr int kColumns = 14;
            for (int i = 0; i < kColumns; ++i) {
                TxoDataEntity_SchemaColumn* c = s->AddColumn();
                c->SetText(Token("col", i));
                c->SetWidth(90);
                c->SetWidth_FW(true, 30);
                TxoDataEntity_SchemaTime* t = s->AddSchemaTime(0);
                t->SetCol(i); // the column first: a write that changes it leaves the times
                // Time i starts at hour 9 + i % 5 and lasts two hours. For example, i = 7 runs
                // from 11 to 13, so several times share the same hours in different columns.
                s->SetStartStopDateAndCol(t, day + (9 + i % 5) / 24.0, day + (11 + i % 5) / 24.0, i);
                t->AddText(Token("tim", i), 2, 2, 0);
            }
            // Deferred work is run and messages are pumped before printing, so the schedule prints
            // its final layout.
            TDoLater::DoAllNow();
            xo::test::Pump();
            const auto file = PdfPath(flipped ? "schedule-flipped" : "schedule", scale);
            int pages = 0;
            {
                TPdfPrinter pdf(file.string(), 150, 297.0, 210.0);
                // The print calls this at each new page. The first page is already open, so
                // NewPage is called only from page 2 on. pages keeps the last page number seen.
                s->OnPrintToHdcNewPage = [&](TxoSchema_ComBasic*, int page, int& ph, int& pw, bool&, bool&) {
                    pages = page;
                    if (page > 1) pdf.NewPage();
                    // Narrower than the page, so that every scale takes several pages.
                    pw = 500;
                    ph = 200;
                };
                int w = 0, h = 0;
                // Columns 0 to kColumns - 1 are all printed. A column or time text on two pages,
                // or on none, fails the count of exactly one.
                TxoPrintSchema::Print(s, pdf.Handle(), 20, 20, 400, 40, scale, scale, 0, kColumns - 1,
                                      day + 8 / 24.0, day + 18 / 24.0, flipped, w, h, 0, 0, nullptr);
                pdf.EndDoc();
            }
            const std::string text = TextOf(file);
            ASSERT_FALSE(text.empty()) << scale;
            for (int i = 0; i < kColumns; ++i) {
                EXPECT_EQ(Occurrences(text, Token("col", i)), 1) << flipped << " " << scale << " " << Token("col", i);
                EXPECT_EQ(Occurrences(text, Token("tim", i)), 1) << flipped << " " << scale << " " << Token("tim", i);
            }
            EXPECT_GE(pages, 2) << flipped << " " << scale;
            Done(file);
        }
    }
}

namespace {
struct GridPages : gridtest::GridFixture {};
} // namespace

TEST_F(GridPages, GridRowsOnceEachColumnsOnEveryPage) {
    if (!HavePdfToText()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    Make(500, 300);
    AddColumn("colName", 120);
    AddColumn("colText", 150);
    constexpr int kRows = 120;
    for (int i = 0; i < kRows; ++i) AddRow({Token("row", i), Token("txt", i)});
    Show();
    for (double scale : kScales) {
        const auto file = PdfPath("grid", scale);
        int pages = 0, total = 0;
        {
            // Unlike the schedule's 297 by 210 page, the grid and tree use 210 by 297.
            TPdfPrinter pdf(file.string(), 150, 210.0, 297.0);
            TBabCell* start = nullptr;
            for (;;) {
                ++pages;
                TObject* reported = nullptr;
                int w = 0, h = 0, printed = 0;
                // The bottom limit of 620 makes the print report the row that did not fit. Each
                // next block starts at the row after the reported one.
                TxoGridPrinting::Print(Grid, pdf.Handle(), 20, 20, scale, scale, start, -1, 270, w, h, -1,
                                       620, [&](bool, int, TObject* o) { reported = o; }, printed);
                total += printed;
                auto* item = dynamic_cast<TAxisContentItem*>(reported);
                // The loop stops when nothing is reported, or when the reported row is the last
                // one (its ListIndex + 1 reaches CellCountY). Otherwise Cell(1, next) would be out
                // of range.
                if (!item || item->ListIndex() + 1 >= Grid->CellCountY()) break;
                // Guards against a report that never moves forward.
                ASSERT_LT(pages, 100);
                start = Cell(1, item->ListIndex() + 1);
                pdf.NewPage();
            }
            pdf.EndDoc();
        }
        EXPECT_EQ(total, kRows) << scale;
        EXPECT_GE(pages, 2) << scale;
        const std::string text = TextOf(file);
        for (int i = 0; i < kRows; ++i) {
            EXPECT_EQ(Occurrences(text, Token("row", i)), 1) << scale << " " << Token("row", i);
            EXPECT_EQ(Occurrences(text, Token("txt", i)), 1) << scale << " " << Token("txt", i);
        }
        // The header row heads every block.
        EXPECT_EQ(Occurrences(text, "colName"), pages) << scale;
        EXPECT_EQ(Occurrences(text, "colText"), pages) << scale;
        Done(file);
    }
}

TEST(PdfPageSets, TreeRowsOnceEach) {
    if (!HavePdfToText()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 400, 400);
    auto* tree = new TxoTree(form.get());
    tree->SetParent(form.get());
    tree->SetAlign(alClient);
    int n = 0;
    for (int r = 0; r < 12; ++r) {
        TxoDataEntity_Tree* root = tree->AddDataEntity(nullptr);
        root->SetText(Token("node", n++));
        for (int c = 0; c < 6; ++c) tree->AddDataEntity(root)->SetText(Token("node", n++));
        // Roots 2, 5, 8 and 11 are collapsed. The total must still reach n = 84 (12 roots times 7
        // nodes), so the children of the collapsed roots must be printed too.
        root->SetExpanded(r % 3 != 2); // some collapsed: printed with expand-all
    }
    xo::test::ShowForm(form.get());
    for (double scale : kScales) {
        const auto file = PdfPath("tree", scale);
        int pages = 0, total = 0;
        {
            TPdfPrinter pdf(file.string(), 150, 210.0, 297.0);
            // Assumes 18-pixel tree rows at scale 1. This gives 66 rows at scale 0.5, 33 at scale
            // 1 and 16 at scale 2 per block.
            const int perPage = int(600 / (18 * scale)); // a block 600 pixels high a page
            TxoDataEntity_Tree* start = nullptr;
            for (;;) {
                ++pages;
                // rows goes in as the most rows to print and is read back as the number printed,
                // which is why total adds it after the call.
                int rows = perPage, w = 0, h = 0;
                TxoDataEntity_Tree* next = nullptr;
                TxoPrintTree::Print(tree, pdf.Handle(), 20, 20, scale, scale, 200, start, rows, true, w, h, false,
                                    &next);
                total += rows;
                // The print sets next to the first row not yet printed. It stays null once the
                // last row is on paper.
                if (!next) break;
                ASSERT_LT(pages, 100);
                start = next;
                pdf.NewPage();
            }
            pdf.EndDoc();
        }
        EXPECT_EQ(total, n) << scale;
        EXPECT_GE(pages, 2) << scale;
        const std::string text = TextOf(file);
        for (int i = 0; i < n; ++i) EXPECT_EQ(Occurrences(text, Token("node", i)), 1) << scale << " " << Token("node", i);
        Done(file);
    }
}
