// A Gantt chart printed page by page into a PDF and read back as text (pdftotext, from
// poppler-utils): every row's name and every bar's label is there exactly once, at the scales
// applications print at. Texts are printed as text, so they can be searched and selected.
#include "../gantt/GanttTestKit.h"

#include "platform/plPrinters.h"
#include "printing/xoGanttPrinting.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

using namespace gantttest;

namespace {
// Runs `pdftotext -v` through the shell with all output thrown away. An exit status of 0 counts as
// installed; otherwise the test skips instead of failing.
bool HavePdfToText() { return std::system("pdftotext -v > /dev/null 2>&1") == 0; }

// Sends the text of the PDF to stdout ("-") with `-layout` and reads it through a pipe in
// 4096-byte chunks. If `popen` fails, the result is empty, which the caller's non-empty assertion
// turns into a failure.
std::string PdfText(const std::string& file) {
    std::string out;
    const std::string cmd = "pdftotext -layout '" + file + "' -";
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    return out;
}

int Occurrences(const std::string& text, const std::string& word) {
    // A match needs the start or end of the text, or a character other than a letter, digit or
    // hyphen, on each side. So "Task-001" does not match inside "XTask-001" or "Task-0012".
    const std::regex re("(^|[^A-Za-z0-9-])" + word + "($|[^A-Za-z0-9-])");
    int n = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it) ++n;
    return n;
}

class GanttPdf : public GanttFixture {
protected:
    // Zero-pads to three digits, so 7 gives "Task-007".
    static std::string Name(int i) {
        char s[16];
        std::snprintf(s, sizeof s, "Task-%03d", i);
        return s;
    }
    static std::string Label(int i) {
        char s[16];
        std::snprintf(s, sizeof s, "Bar-%03d", i);
        return s;
    }
};
} // namespace

TEST_F(GanttPdf, EveryRowAndLabelIsPrintedOnceAtEachScale) {
    if (!HavePdfToText()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    // Seventy rows: each index divisible by ten (0, 10, … 60) is a root, and the nine after it are
    // its children, giving seven parents with nine children each.
    const int kRows = 70;
    // Parents with children (expanded for the print), so that the page breaks fall among both.
    TxoDataEntity_Tree* parent = nullptr;
    for (int i = 0; i < kRows; ++i) {
        TxoDataEntity_Tree* n = Node(i % 10 == 0 ? nullptr : parent, Name(i));
        if (i % 10 == 0) parent = n;
        // Bars start on day i % 7 and last four days, so i = 9 gives kMon+2 to kMon+6. Every bar
        // stays inside the printed kMon to kMon+14.
        TxoDataEntity_Stint* e = Item(n, kMon + i % 7, kMon + i % 7 + 4, 0, 0xF0D0A0);
        e->TextCollection()->AddText(Label(i), 2, 1, 1);
    }
    Paint();
    const std::string dir = std::filesystem::temp_directory_path().string();
    for (double s : {0.5, 1.0, 2.0}) {
        SCOPED_TRACE("scale " + std::to_string(s));
        // The scale times ten names the file (0.5 → 5, 1.0 → 10, 2.0 → 20), so each scale writes
        // its own file.
        const std::string file = dir + "/xo_gantt_pdf_" + std::to_string(int(s * 10)) + ".pdf";
        int pages = 0;
        {
            TPdfPrinter pdf(file, 96);
            // Page 1 is already open, so a new page starts only from page 2 on. The handler also
            // reports the PDF page size and counts the pages.
            g->SetOnPrintToHdcNewPage([&](TxoGant_ComBasic*, int page, int& h, int& w, bool&, bool&) {
                if (page > 1) pdf.NewPage();
                ++pages;
                h = pdf.PageHeight();
                w = pdf.PageWidth();
            });
            int usedW = 0, usedH = 0;
            // The tree is 150 wide and expand-all is on. The area is min(560, 560 / s), so at s =
            // 2 it is 280 and prints 560 device pixels wide; at 0.5 and 1 it is 560.
            TxoPrintGantt::Print(g, pdf.Handle(), 0, 0, s, s, 150, nullptr, -1, true, kMon, kMon + 14,
                                 int(std::min(560.0, 560 / s)), 45, usedW, usedH, -1, -1, nullptr);
            pdf.EndDoc();
            // The handler captures `pdf` and `pages` by reference, so it is cleared before they
            // leave scope.
            g->SetOnPrintToHdcNewPage(nullptr);
        }
        EXPECT_EQ(TxoPrintGantt::PrintedRows(), kRows);
        // At 0.5 the rows may fit one page, so the page count is checked only from scale 1 up.
        if (s >= 1) { EXPECT_GE(pages, 2) << "the rows take more than a page"; }
        const std::string text = PdfText(file);
        ASSERT_FALSE(text.empty());
        for (int i = 0; i < kRows; ++i) {
            EXPECT_EQ(Occurrences(text, Name(i)), 1) << Name(i);
            EXPECT_EQ(Occurrences(text, Label(i)), 1) << Label(i);
        }
        // Setting XO_KEEP_PDF leaves the file in the temp directory for inspection.
        if (!std::getenv("XO_KEEP_PDF")) std::filesystem::remove(file);
    }
}
