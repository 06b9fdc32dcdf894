// The demo's prints of the plan. Pages are A4 landscape at the printer's resolution; the chart
// and the tree print at the resolution's scale, so they look as on a 96-dpi screen.
#include "demo/xoDemoPrint.h"
#include "demo/xoDemoTree.h"

#include "foundation/xoDoLater.h"
#include "gantt/xoGant.h"
#include "grid/xoGrid.h"
#include "grid/xoGridTree.h"
#include "platform/plDateUtils.h"
#include "platform/plPrinters.h"
#include "platform/plTestInput.h"
#include "printing/xoGanttPrinting.h"
#include "printing/xoGridPrinting.h"
#include "printing/xoTreePrinting.h"
#include "scaler/xoScaler.h"
#include "tree/xoTree.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {
// 0.4 inch in device dots: 240 at 600 dpi.
int Margin(TPrinterDevice* p) { return int(Round(0.4 * p->DotsPerInch())); }
// Device dots per screen pixel: 600 dpi gives 6.25, so a 20-pixel row prints 125 dots high.
double ScaleOf(TPrinterDevice* p) { return double(p->DotsPerInch()) / 96.0; }

// A caption above the block: what is printed and the page's number within it.
void Caption(TPrinterDevice* p, const String& aText, int aPage) {
    TCanvas c;
    // The canvas draws on the printer's handle only for this text and lets go of it before it is
    // destroyed.
    c.SetHandle(p->Handle());
    c.Font()->SetSize(9);
    c.Brush()->SetStyle(bsClear);
    // Placed a third of the margin from the top, above the block that starts at the margin.
    c.TextOut(Margin(p), Margin(p) / 3, aText + "  -  page " + std::to_string(aPage));
    c.SetHandle(nullptr);
}
} // namespace

void PrintDemoGantt(TPrinterDevice* aPrinter, TxoGant* aGantt, const TDemoPlan& aPlan) {
    if (!aPrinter || !aGantt) return;
    // Sub-row layouts run on worker threads: let them finish first.
    for (int i = 0; i < 200 && TDoLater::PendingCount() > 0; ++i) xo::test::Pump(5);
    const double scale = ScaleOf(aPrinter);
    const int margin = Margin(aPrinter);
    const int treeWidth = 250;
    // The time axis fills the page's width next to the tree.
    const int length = int((aPrinter->PageWidth() - 2 * margin) / scale) - treeWidth;
    // Three days of room on each side of the plan's span.
    const TDateTime start = aPlan.First - 3, stop = aPlan.Last + 3;
    // Called when the chart needs another page: it starts a printer page, points the chart at its
    // handle, adds the caption and passes back the usable size.
    aGantt->SetOnPrintToHdcNewPage([&](TxoGant_ComBasic* g, int page, int& pageHeight, int& pageWidht, bool&, bool&) {
        aPrinter->NewPage();
        g->SetHdcToUseOnNewPage(aPrinter->Handle());
        Caption(aPrinter, "Gantt chart: the sample plan", page);
        pageHeight = aPrinter->PageHeight() - margin;
        pageWidht = aPrinter->PageWidth() - margin;
    });
    int w = 0, h = 0;
    // The handler refers to this function's locals, so it is taken off on both the normal and the
    // exceptional way out.
    try {
        TxoPrintGantt::Print(aGantt, aPrinter->Handle(), margin, margin, scale, scale, treeWidth, nullptr, -1, true,
                             start, stop, length, 45, w, h, -1, -1, nullptr);
    } catch (...) {
        aGantt->SetOnPrintToHdcNewPage(nullptr);
        throw;
    }
    aGantt->SetOnPrintToHdcNewPage(nullptr);
}

void PrintDemoTree(TPrinterDevice* aPrinter, TxoTree_ComBasic* aTree) {
    if (!aPrinter || !aTree) return;
    const double scale = ScaleOf(aPrinter);
    const int margin = Margin(aPrinter);
    const int rowH = TxoPrintTree::RowHeightOf(aTree);
    // Whole rows a page, from the first row left over by the page before.
    const int rowsPerPage = std::max(1, int((aPrinter->PageHeight() - 2 * margin) / (rowH * scale)));
    TxoDataEntity_Tree* start = nullptr;
    for (int page = 1;; ++page) {
        aPrinter->NewPage();
        Caption(aPrinter, "Project breakdown: every row", page);
        int rows = rowsPerPage, w = 0, h = 0;
        TxoDataEntity_Tree* next = nullptr;
        TxoPrintTree::Print(aTree, aPrinter->Handle(), margin, margin, scale, scale,
                            int((aPrinter->PageWidth() - 2 * margin) / scale), start, rows, true, w, h, false, &next);
        // Stops when no next row is handed back or rows comes back 0, so a row that never fits
        // cannot loop forever.
        if (!next || rows == 0) break;
        start = next;
    }
}

void PrintDemoPlanTree(TPrinterDevice* aPrinter, const TDemoPlan& aPlan) {
    // The form only hosts a tree built from the plan and is shown so it has its layout; it is
    // destroyed when printing returns.
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 460, 560);
    TxoTree* tree = NewDemoPlanTree(form.get(), form.get(), aPlan);
    xo::test::ShowForm(form.get());
    PrintDemoTree(aPrinter, tree);
}

namespace {
// A row of the plan's table: the texts of its cells.
class TDemoGridRow : public TObject {
public:
    // One text per column in the columns' order; a column past its end stays empty.
    std::vector<String> Texts;
};
} // namespace

void PrintDemoPlanGrid(TPrinterDevice* aPrinter, const TDemoPlan& aPlan) {
    if (!aPrinter) return;
    // The rows' objects outlive the grid that refers to them.
    std::vector<std::unique_ptr<TDemoGridRow>> rows;
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 700, 500);
    auto* grid = new TxoGrid(form.get());
    grid->SetParent(form.get());
    grid->SetAlign(alClient);
    // Fills a cell on demand from the row object its line carries; header cells and lines whose
    // object is not a TDemoGridRow are left alone.
    grid->fInitContent = [grid](TBabGridView_Custom*, TBabSimpleCellStringData* d) {
        TBabCell* c = d->BabCell();
        if (c->IsFixed()) return;
        TxoGrid_Column* col = grid->CellToColumn(c);
        auto* row = c->AxisContentItemY() ? dynamic_cast<TDemoGridRow*>(c->AxisContentItemY()->Value()) : nullptr;
        if (col && row && col->Index() < int(row->Texts.size())) d->SetString(row->Texts[size_t(col->Index())]);
    };
    const struct {
        const char* caption;
        int width;
    } columns[] = {{"Task", 300}, {"Start", 110}, {"Finish", 110}, {"Working days", 100}};
    for (const auto& c : columns) {
        TxoGrid_Column* col = grid->AddColumn();
        col->SetHeaderText(c.caption);
        col->SetWidth(c.width);
    }
    for (const TDemoTask& t : aPlan.Tasks) {
        auto r = std::make_unique<TDemoGridRow>();
        // Depth indents the name by four spaces a level; a milestone shows its start as finish and
        // the word milestone in place of a day count.
        r->Texts = {String(size_t(t.Depth) * 4, ' ') + t.Text,
                    FormatDateTime("d mmm yyyy", t.Start, TFormatSettings::Invariant()),
                    FormatDateTime("d mmm yyyy", t.Type == dttMilestone ? t.Start : t.Finish, TFormatSettings::Invariant()),
                    t.Type == dttMilestone ? String("milestone") : std::to_string(t.DurationDays)};
        grid->AddRow(r.get());
        rows.push_back(std::move(r));
    }
    xo::test::ShowForm(form.get());
    const double scale = ScaleOf(aPrinter);
    const int margin = Margin(aPrinter);
    const int width = 20 + 300 + 110 + 110 + 100 + 4;
    TBabCell* start = nullptr;
    // At most 9999 pages, a bound on the loop besides the stops below.
    for (int page = 1; page < 10000; ++page) {
        aPrinter->NewPage();
        Caption(aPrinter, "Grid: the sample plan", page);
        TAxisContentItem* lastFitting = nullptr;
        bool cut = false;
        int w = 0, h = 0, printed = 0;
        TxoGridPrinting::Print(grid, aPrinter->Handle(), margin, margin, scale, scale, start, -1, width, w, h, -1,
                               aPrinter->PageHeight() - margin,
                               [&](bool, int, TObject* o) {
                                   cut = true;
                                   lastFitting = dynamic_cast<TAxisContentItem*>(o);
                               },
                               printed);
        // The next page begins with the first row that did not fit.
        if (!cut || !lastFitting || printed == 0) break;
        // The next page starts at column 1 of the line after the recorded one; no such cell ends
        // the print.
        start = grid->GetCell(1, lastFitting->ListIndex() + 1);
        if (!start) break;
    }
}

void PrintDemoGanttGridMode(TPrinterDevice* aPrinter, const TDemoPlan& aPlan) {
    if (!aPrinter) return;
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 1100, 600);
    auto* g = new TxoGant(form.get());
    g->SetParent(form.get());
    g->SetAlign(alClient);
    g->SetTreeWidth(260);
    g->SetUseGridNotTree(true);
    g->SetGrid_HasHeaders(true);
    g->SetGantBackColor(clWhite);
    g->SetGantPyjamasColor(RGB(0xEE, 0xF0, 0xE4));
    g->SetDrawLongLines(true);
    // Saturdays and Sundays are hidden from the time scale.
    TxoHiddenDays weekend;
    weekend.Include(thdSAT);
    weekend.Include(thdSUN);
    g->DateScaler()->SetHiddenDays(weekend);
    g->DateScaler()->SetDateFormat("d mmm");
    TxoGrid* grid = g->Grid();
    if (TxoGrid_Column* c = grid->Columns()->GetColumn(0)) c->SetHeaderText("Task (grid mode)");
    // A line's text: the plan's task of its node.
    // A line's cells are filled as its node is added (adding names its task then), or later by
    // the node.
    std::unordered_map<const TxoDataEntity_GridTreeNode*, size_t> taskOf;
    // SIZE_MAX marks that no node is being added; since it is never below the task count, the
    // handler then writes nothing.
    size_t adding = SIZE_MAX;
    grid->fInitContent = [grid, &aPlan, &taskOf, &adding](TBabGridView_Custom*, TBabSimpleCellStringData* d) {
        TBabCell* c = d->BabCell();
        if (c->IsFixed()) return;
        auto it = taskOf.find(grid->CellToNode(c));
        // A node not yet in taskOf is the one GridNode_Add is adding, so its task index comes from
        // adding.
        const size_t i = it != taskOf.end() ? it->second : adding;
        if (i < aPlan.Tasks.size()) d->SetString(aPlan.Tasks[i].Text);
    };
    g->BeginUpdate();
    // Indexed by task id with slot 0 unused; a parent not added before its child, or an id past
    // the end, leaves the child at the top level.
    std::vector<TxoDataEntity_GridTreeNode*> byId(aPlan.Tasks.size() + 1, nullptr);
    for (size_t i = 0; i < aPlan.Tasks.size(); ++i) {
        const TDemoTask& t = aPlan.Tasks[i];
        TxoDataEntity_GridTreeNode* parent =
            t.Parent > 0 && size_t(t.Parent) < byId.size() ? byId[size_t(t.Parent)] : nullptr;
        adding = i;
        TxoDataEntity_GridTreeNode* n = g->GridNode_Add(parent);
        taskOf[n] = i;
        if (size_t(t.Id) < byId.size()) byId[size_t(t.Id)] = n;
        TxoDataEntity_Stint* e = g->GridNode_AddStint(n, 0);
        e->SetStart(t.Start);
        e->SetStop(t.Type == dttMilestone ? t.Start : t.End);
        // Milestones get stsRomb at a fixed size with start as stop, summaries stsSpan, the rest
        // stsSquare; only plain tasks are green.
        e->SetStyle(t.Type == dttMilestone ? stsRomb : t.Type == dttSummary ? stsSpan : stsSquare);
        if (t.Type == dttMilestone) e->SetFixedSize(11);
        e->SetColor(t.Type == dttTask ? RGB(0x4A, 0x9A, 0x5A) : RGB(0x40, 0x40, 0x40));
        e->DoInfoPush();
    }
    adding = SIZE_MAX;
    g->EndUpdate();
    xo::test::ShowForm(form.get());
    // Waits, as PrintDemoGantt does, for work the shown chart left pending, at most 200 pumps.
    for (int i = 0; i < 200 && TDoLater::PendingCount() > 0; ++i) xo::test::Pump(5);

    const double scale = ScaleOf(aPrinter);
    const int margin = Margin(aPrinter);
    const int gridWidth = 260;
    // The same width rule as PrintDemoGantt, with the grid's 260 in place of the tree's 250.
    const int length = int((aPrinter->PageWidth() - 2 * margin) / scale) - gridWidth;
    g->SetOnPrintToHdcNewPage([&](TxoGant_ComBasic* gg, int page, int& pageHeight, int& pageWidht, bool&, bool&) {
        aPrinter->NewPage();
        gg->SetHdcToUseOnNewPage(aPrinter->Handle());
        Caption(aPrinter, "Gantt chart in grid mode: the sample plan", page);
        pageHeight = aPrinter->PageHeight() - margin;
        pageWidht = aPrinter->PageWidth() - margin;
    });
    int w = 0, h = 0;
    TxoPrintGantt::PrintWithGrid(g, aPrinter->Handle(), margin, margin, scale, scale, gridWidth, nullptr, -1, true,
                                 aPlan.First - 3, aPlan.Last + 3, length, 45, w, h, -1, -1, nullptr);
    g->SetOnPrintToHdcNewPage(nullptr);
}
