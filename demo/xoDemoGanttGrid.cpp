// The plan in the Gantt chart's grid mode, filled the way an application fills it: grid-tree
// nodes for the breakdown, the grid's cells from the plan, one item per row, the links.
#include "demo/xoDemoGanttGrid.h"

#include "demo/xoDemoForms.h"

#include "gantt/xoGant.h"
#include "platform/plDateUtils.h"
#include "scaler/xoScaler.h"

#include <cmath>
#include <iterator>
#include <vector>

namespace {
constexpr TColor kFills[] = {RGB(0x6A, 0x9F, 0xD8), RGB(0x7C, 0xBF, 0x8E), RGB(0xE8, 0xA8, 0x5C),
                             RGB(0xA8, 0x8C, 0xD0), RGB(0x5C, 0xB8, 0xC0)};
constexpr TColor kMilestone = RGB(0xB0, 0x30, 0x30);
enum { kColName, kColStart, kColFinish, kColDuration };

String Day(TDateTime d) { return FormatDateTime("yyyy-mm-dd", d, TFormatSettings::Invariant()); }

// Monday to Friday from the day of aFirst to the day of aLast, both included.
int WorkingDays(TDateTime aFirst, TDateTime aLast) {
    int n = 0;
    // Times a drag computed may lie a hair before midnight: to the nearest second, as shown.
    const TDateTime halfSecond = 0.5 / 86400;
    for (TDateTime d = std::floor(aFirst + halfSecond); d <= std::floor(aLast + halfSecond) && n < 100000; d += 1) {
        const int wd = DayOfWeek(d); // 1 = Sunday
        n += wd != 1 && wd != 7;
    }
    return n;
}
} // namespace

TDemoGanttGridForm::TDemoGanttGridForm(TComponent* AOwner, const TDemoPlan& aPlan) : TForm(AOwner), fPlan(aPlan) {
    SetName("GanttGridForm");
    SetCaption("xoStint demo: the plan in grid mode");
    SetBounds(80, 60, 1180, 640);

    TxoGant* g = fGantt = new TxoGant(this);
    g->SetAlign(alClient);
    g->SetParent(this);
    g->SetUseGridNotTree(true);
    g->SetGridVerticalScrollOutOfGrid(true);
    g->SetTreeWidth(470);
    g->SetGantBackColor(clWindow);
    g->SetGantPyjamasColor(DemoTint(clWindow, clHighlight, 10));
    g->SetDrawLongLines(true);
    g->SetTodayLineColor(RGB(0xE0, 0x40, 0x40));
    g->SetToday(aPlan.First + 41);
    g->SetTodayLineOnOff(true);
    g->SetMoveOver12Then24(true); // drags move bars by whole days, as the cells count them
    for (TFont* f : {g->FontTimeItemStyle1(), g->FontTimeItemStyle2(), g->FontTimeItemStyle3()})
        f->SetColor(DemoTint(clWindowText, clWindow, 15));
    g->FontTimeItemStyle2()->SetStyle(TFontStyles{fsBold});
    TxoHiddenDays weekend;
    weekend.Include(thdSAT);
    weekend.Include(thdSUN);
    g->SetHiddenDays(weekend);
    g->SetDateFormat("d mmm");

    // The grid's one column becomes "Name"; start, finish and duration follow it.
    TxoGrid* grid = g->Grid();
    TxoGrid_Column* name = g->Grid_Columns()->GetColumn(0);
    name->SetHeaderText("Name");
    name->SetWidth(220);
    for (auto [header, width] : {std::pair<const char*, int>{"Start", 86}, {"Finish", 86}, {"Duration", 60}}) {
        TxoGrid_Column* c = grid->AddColumn();
        c->SetHeaderText(header);
        c->SetWidth(width);
        c->SetReadOnly(true);
    }
    g->SetGrid_HasHeaders(true);
    grid->fInitContent = [this, grid](TBabGridView_Custom*, TBabSimpleCellStringData* d) {
        TBabCell* cell = d->BabCell();
        if (cell->IsFixed()) return;
        TxoGrid_Column* col = grid->CellToColumn(cell);
        TxoDataEntity_GridTreeNode* node = grid->CellToNode(cell);
        // A node's cells are filled as it is added, before it has its task: that is the pending one.
        const int ref = node && node->UserIntegerReference() > 0 ? node->UserIntegerReference() : fPendingTask;
        if (!col || ref <= 0 || size_t(ref) > fPlan.Tasks.size()) return;
        const TDemoTask& t = fPlan.Tasks[size_t(ref) - 1];
        // The times are the bar's, once it has one: moving it in the chart changes them.
        const TxoDataEntity_Stint* e = size_t(ref) < fItems.size() ? fItems[size_t(ref)] : nullptr;
        const TDateTime start = e ? e->Start() : t.Start;
        const TDateTime finish = !e ? t.Finish : t.Type == dttMilestone ? e->Start() : e->Stop() - 1;
        const int days = !e ? t.DurationDays : WorkingDays(start, finish);
        switch (col->Index()) {
        case kColName: d->SetString(t.Text); break;
        case kColStart: d->SetString(Day(start)); break;
        case kColFinish: d->SetString(Day(finish)); break;
        case kColDuration: d->SetString(t.Type == dttMilestone ? "0" : std::to_string(days) + " d"); break;
        default: break;
        }
    };

    std::vector<TxoDataEntity_GridTreeNode*> byId(aPlan.Tasks.size() + 1, nullptr);
    std::vector<TxoDataEntity_Stint*> itemById(aPlan.Tasks.size() + 1, nullptr);
    std::vector<int> phaseOf(aPlan.Tasks.size() + 1, 0);
    int phases = 0;
    for (const TDemoTask& t : aPlan.Tasks) {
        const bool known = t.Parent > 0 && size_t(t.Parent) < byId.size();
        fPendingTask = t.Id;
        TxoDataEntity_GridTreeNode* node = g->GridNode_Add(known ? byId[size_t(t.Parent)] : nullptr);
        node->SetUserIntegerReference(t.Id);
        fPendingTask = 0;
        byId[size_t(t.Id)] = node;
        const int phase = known ? phaseOf[size_t(t.Parent)] : phases++;
        phaseOf[size_t(t.Id)] = phase;

        TxoDataEntity_Stint* e = g->GridNode_AddStint(node, 0);
        itemById[size_t(t.Id)] = e;
        e->SetUserIntegerReference(t.Id);
        e->SetStart(t.Start);
        e->SetStop(t.Type == dttMilestone ? t.Start : t.End);
        switch (t.Type) {
        case dttSummary:
            e->SetStyle(stsSpan);
            e->SetColor(DemoTint(clWindowText, clWindow, 25));
            e->SetTopInset(3);
            e->TextCollection()->AddTextEx(t.Text, 6, 1, 2, trpOutsideFar, trpInside);
            break;
        case dttMilestone:
            e->SetStyle(stsRomb);
            e->SetColor(kMilestone);
            e->SetFixedSize(12);
            e->SetTopInset(2);
            e->SetBottomInset(2);
            e->TextCollection()->AddTextEx(t.Text, 4, 1, 1, trpOutsideFar, trpInside);
            break;
        case dttTask:
            e->SetStyle(stsSquare);
            e->SetColor(kFills[size_t(phase) % std::size(kFills)]);
            e->SetTopInset(3);
            e->SetBottomInset(3);
            // The name, and who works on it, beside the bar.
            e->TextCollection()->AddTextEx(t.Text + "  \u00B7  " + DemoAssignees(t), 4, 1, 1, trpOutsideFar,
                                           trpInside);
            break;
        }
        e->DoInfoPush();
    }
    g->SetDefaultLinkColor(RGB(0xC8, 0x64, 0x1E));
    for (const TDemoLink& l : aPlan.Links) {
        const bool known = l.Source > 0 && l.Target > 0 && size_t(l.Source) < itemById.size() &&
                           size_t(l.Target) < itemById.size();
        if (!known || !itemById[size_t(l.Source)] || !itemById[size_t(l.Target)]) continue;
        TxoDataEntity_Link* link = g->AddLink();
        link->SetLinkOwner(itemById[size_t(l.Source)]);
        link->SetLinkedTo(itemById[size_t(l.Target)]);
        link->SetLinkStyle(tlsMSProject);
        link->SetStartFinishOption(tlsfFS);
    }
    // The two upper levels open, as the main window's tree shows them; a task without children
    // is open too, so that it shows no button.
    for (TxoDataEntity_GridTreeNode* n : byId)
        if (n && (n->Level() < 2 || n->SubDataListCount() == 0)) n->SetExpanded(true);
    g->SetStart(aPlan.First - 3);
    g->SetStop(aPlan.First + 110);
    // From now on a bar's new times show in its Start, Finish and Duration cells.
    fItems = std::move(itemById);
    g->SetOnChangeDataEntity_Stint([this](TxoGant_ComBasic*, TxoDataEntity_Stint* e) {
        if (e) RefreshRow(e->UserIntegerReference());
    });
}

void TDemoGanttGridForm::RefreshRow(int aTaskId) {
    if (aTaskId <= 0 || size_t(aTaskId) >= fItems.size()) return;
    TxoGrid* grid = fGantt->Grid();
    TCellMatris* cells = grid ? grid->MainGrid()->CellMatris() : nullptr;
    if (!cells) return;
    // Only rows that have cells: the others get theirs, with the new times, when they are shown.
    for (int y = 0; y < cells->LoadedCountY(); ++y)
        for (int x = 0; x < cells->LoadedCountX(); ++x) {
            TBabCell* cell = cells->LoadedCell(x, y);
            if (!cell || cell->IsFixed()) continue;
            TxoDataEntity_GridTreeNode* node = grid->CellToNode(cell);
            if (!node || node->UserIntegerReference() != aTaskId) break; // another row
            if (auto* d = dynamic_cast<TBabSimpleCellStringData*>(cell->BabCellData())) d->InitContent();
        }
    grid->Invalidate();
}
