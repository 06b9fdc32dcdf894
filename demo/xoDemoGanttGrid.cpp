// The plan in the Gantt chart's grid mode, filled the way an application fills it: grid-tree
// nodes for the breakdown, the grid's cells from the plan, one item per row, the links.
#include "demo/xoDemoGanttGrid.h"

#include "gantt/xoGant.h"
#include "platform/plDateUtils.h"
#include "scaler/xoScaler.h"

#include <iterator>
#include <vector>

namespace {
constexpr TColor kFills[] = {RGB(0x6A, 0x9F, 0xD8), RGB(0x7C, 0xBF, 0x8E), RGB(0xE8, 0xA8, 0x5C),
                             RGB(0xA8, 0x8C, 0xD0), RGB(0x5C, 0xB8, 0xC0)};
constexpr TColor kSummary = RGB(0x3C, 0x44, 0x50);
constexpr TColor kMilestone = RGB(0xB0, 0x30, 0x30);
enum { kColName, kColStart, kColFinish, kColDuration };

String Day(TDateTime d) { return FormatDateTime("yyyy-mm-dd", d, TFormatSettings::Invariant()); }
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
    g->SetGantBackColor(clWhite);
    g->SetGantPyjamasColor(RGB(0xE4, 0xEA, 0xF2));
    g->SetDrawLongLines(true);
    g->SetTodayLineColor(RGB(0xE0, 0x40, 0x40));
    g->SetToday(aPlan.First + 41);
    g->SetTodayLineOnOff(true);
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
        switch (col->Index()) {
        case kColName: d->SetString(t.Text); break;
        case kColStart: d->SetString(Day(t.Start)); break;
        case kColFinish: d->SetString(Day(t.Finish)); break;
        case kColDuration: d->SetString(t.Type == dttMilestone ? "0" : std::to_string(t.DurationDays) + " d"); break;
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
        e->SetStart(t.Start);
        e->SetStop(t.Type == dttMilestone ? t.Start : t.End);
        switch (t.Type) {
        case dttSummary:
            e->SetStyle(stsSpan);
            e->SetColor(kSummary);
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
            e->TextCollection()->AddTextEx(t.Text, 4, 1, 1, trpOutsideFar, trpInside);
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
}
