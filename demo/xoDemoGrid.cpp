/*
 * The plan grid window: a tree-shaped grid whose rows are the plan's tasks, optionally repeated in
 * copies, each task row holding a nested grid of its resources. BuildGrid sets up the layouts,
 * columns and the two cell-fill callbacks once. LoadPlan rebuilds the task copies, their progress
 * and their assignment ranges, then FillGrid recreates the tree nodes. The callbacks fill cells on
 * demand and find a row's task through its node's reference, or through fPendingTask while that
 * node is still being added.
 */
#include "demo/xoDemoGrid.h"

#include "demo/xoDemoForms.h"

#include "grid/xoGrid.h"
#include "platform/plDateUtils.h"
#include "platform/plGraphics.h"
#include "platform/plStdCtrls.h"

#include <algorithm>
#include <string>

// One resource on one task: a row of the nested resources grid.
class TDemoAssignment : public TObject {
public:
    String Resource;
    // Percent of the resource on the task, shown as "50%" or "100%"; LoadPlan sets 50 for every
    // third assignment.
    int Units = 100;
};

namespace {
const char* const kResources[] = {"Anna Berg", "Omar Haddad", "Li Wei",    "Maria Rossi", "John Smith",
                                  "Sara Lind", "Pedro Alves", "Eva Novak", "Kenji Sato",  "Nina Holm"};
constexpr int kColName = 0, kColStart = 1, kColFinish = 2, kColDuration = 3, kColProgress = 4, kColDone = 5,
              kColResources = 6;
} // namespace

TDemoGridForm::TDemoGridForm(TComponent* AOwner, const TDemoPlan& aPlan) : TForm(AOwner), fPlan(aPlan) {
    SetName("PlanGrid");
    SetCaption("xoStint demo: plan grid");
    SetBounds(120, 90, 900, 560);
    fStatus = NewDemoStatusBar(this);
    // Toggles the plan size: below 100,000 rows it loads 100,000 (rounded up to whole copies),
    // otherwise 0, which loads the sample plan once.
    fStatus->SetOnClick([this](TObject*) { LoadPlan(fTasks.size() < 100000 ? 100000 : 0); });
    BuildGrid();
    LoadPlan(0);
}

TDemoGridForm::~TDemoGridForm() {
    // The grid's cells point to the assignments: the grid goes first.
    delete fGrid;
    fGrid = nullptr;
}

// The layouts are referenced by name: "Number" right-aligns the Units, Duration and Progress
// columns, and "Summary" makes summary names bold.
void TDemoGridForm::BuildGrid() {
    fGrid = new TxoGrid(this);
    fGrid->SetParent(this);
    fGrid->SetAlign(alClient);
    fGrid->SetRowSelect(true);
    fGrid->SetMultiSelect(true);

    TxoCellLayout* number = fGrid->CellLayouts()->Add();
    number->SetName("Number");
    number->SetHorzAlignRight(true);
    TxoCellLayout* summary = fGrid->CellLayouts()->Add();
    summary->SetName("Summary");
    summary->SetUseFontInfo(true);
    summary->Font()->SetStyle(TFontStyles{fsBold});

    TxoGrid_SubGrid* res = fGrid->SubGrids()->Add();
    res->SetName("Resources");
    res->SetExtendLastColumnToWidth(false);
    for (auto [h, w] : {std::pair<const char*, int>{"Resource", 100}, {"Units", 44}}) {
        TxoGrid_Column* c = res->Columns()->Add();
        c->SetHeaderText(h);
        c->SetWidth(w);
    }
    res->Columns()->GetColumn(1)->SetLayoutName("Number");

    struct TCol {
        const char* header;
        int width;
        TColumnKind kind;
    };
    for (const TCol& c :
         {TCol{"Name", 250, tckSimpleEdit}, TCol{"Start", 90, tckDate}, TCol{"Finish", 90, tckDate},
          TCol{"Duration", 66, tckSimpleEdit}, TCol{"Progress", 66, tckSimpleEdit}, TCol{"Done", 44, tckBool},
          TCol{"Resources", 150, tckSubGrid}}) {
        TxoGrid_Column* col = fGrid->AddColumn();
        col->SetHeaderText(c.header);
        col->SetWidth(c.width);
        col->SetKind(c.kind);
        // The resources column holds nested grids, so it takes no sorting.
        col->SetSortEnable(c.kind != tckSubGrid);
    }
    fGrid->Columns()->GetColumn(kColName)->SetTreeButton(true);
    for (int i : {kColDuration, kColProgress}) {
        fGrid->Columns()->GetColumn(i)->SetNumericSort(true);
        fGrid->Columns()->GetColumn(i)->SetLayoutName("Number");
    }
    fGrid->Columns()->GetColumn(kColResources)->SetSubGridName("resources");
    fGrid->Columns()->GetColumn(kColResources)->SetReadOnly(true);

    // Cells of a nested grid show the TDemoAssignment attached to their row; main cells look up
    // their task by index through TaskOf.
    fGrid->fInitContent = [this, summary](TBabGridView_Custom*, TBabSimpleCellStringData* d) {
        TBabCell* cell = d->BabCell();
        if (cell->IsFixed()) return;
        TxoGrid_Column* col = fGrid->CellToColumn(cell);
        if (!col) return;
        if (col->SubGrid()) { // a cell of a nested resources grid
            if (auto* a = dynamic_cast<TDemoAssignment*>(cell->AxisContentItemY()->Value()))
                d->SetString(col->Index() == 0 ? a->Resource : std::to_string(a->Units) + "%");
            return;
        }
        TxoDataEntity_GridTreeNode* node = fGrid->CellToNode(cell);
        if (!node) return;
        const size_t i = size_t(TaskOf(node));
        // This also rejects fPendingTask of -1, which becomes the largest size_t.
        if (i >= fTasks.size()) return;
        const TDemoTask& t = fTasks[i];
        switch (col->Index()) {
        case kColName:
            d->SetString(t.Text);
            if (t.Type == dttSummary) cell->SetLayoutProp(summary->LayoutProperty());
            break;
        case kColStart:
            d->SetString(DateToStr(t.Start));
            break;
        case kColFinish:
            d->SetString(DateToStr(t.Finish));
            break;
        case kColDuration:
            d->SetString(std::to_string(t.DurationDays));
            break;
        case kColProgress:
            d->SetString(std::to_string(fProgress[i]) + "%");
            break;
        case kColDone:
            // A task counts as done only at exactly 100 percent progress.
            d->SetString(fProgress[i] == 100 ? "TRUE" : "FALSE");
            break;
        default:
            break;
        }
    };
    // A resources cell gets one row per assignment of its task.
    fGrid->fOninitSubGridContent = [this](TBabGridView_Custom*, TBabSubGridCellData* d) {
        TBabCell* cell = d->BabCell();
        // The main grid itself is not a resources cell and gets no rows.
        if (!cell || cell == fGrid->MainGrid()) return;
        TxoDataEntity_GridTreeNode* node = fGrid->AxisContentItemToGridTreeNode(cell->AxisContentItemY());
        if (!node) return;
        const size_t i = size_t(TaskOf(node));
        if (i >= fResources.size()) return;
        // fResources[i] is (first assignment, count): task 3 of the plan, when it is a task, has
        // (6, 2) and gets assignments 6 and 7.
        for (int k = 0; k < fResources[i].second; ++k)
            fGrid->AddRowInSubGrid(cell, fAssignments[size_t(fResources[i].first + k)].get());
    };
}

// References are one-based indices into fTasks, set by FillGrid; without a reference the task is
// the pending one.
int TDemoGridForm::TaskOf(TxoDataEntity_GridTreeNode* aNode) const {
    const int ref = aNode ? aNode->UserIntegerReference() : 0;
    return ref > 0 ? ref - 1 : fPendingTask;
}

void TDemoGridForm::LoadPlan(int aRows) {
    // Building 100,000 rows takes a moment: the busy cursor shows meanwhile.
    struct TBusyCursor {
        TCursor old = Screen()->Cursor();
        TBusyCursor() { Screen()->SetCursor(crHourGlass); }
        ~TBusyCursor() { Screen()->SetCursor(old); }
    } busy;
    const std::vector<TDemoTask>& base = fPlan.Tasks;
    fTasks.clear();
    fProgress.clear();
    fResources.clear();
    // Copies round up: a 40-task plan asked for 100,000 rows makes 2,500 copies; 0 rows still
    // gives one copy, an empty plan none.
    const int copies = base.empty() ? 0 : std::max(1, (aRows + int(base.size()) - 1) / int(base.size()));
    // The span is at least a week, so the status day lies 45 percent into it.
    const TDateTime span = std::max(fPlan.Last - fPlan.First, 7.0);
    const TDateTime status = fPlan.First + span * 0.45; // the plan's "today"
    for (int k = 0; k < copies; ++k) {
        const int offset = k * int(base.size());
        const TDateTime shift = double(k) * 7 * 4; // each copy four weeks after the one before
        for (const TDemoTask& src : base) {
            TDemoTask t = src;
            // Ids and parents move by the copy's offset, so each copy forms its own tree; a copy's
            // top-level rows get its number, such as " (2)".
            t.Id += offset;
            if (t.Parent > 0) t.Parent += offset;
            t.Start += shift;
            t.Finish += shift;
            t.End += shift;
            if (k > 0 && t.Parent == 0) t.Text += " (" + std::to_string(k + 1) + ")";
            fTasks.push_back(t);
            const TDateTime st = status + shift * 0; // every copy measured against the same day
            int p = 0;
            // Progress is 100 once the status day reaches End, 0 before Start, linear between:
            // start 10, end 20, status 15 gives 50.
            if (st >= t.End)
                p = 100;
            else if (st > t.Start && t.End > t.Start)
                p = int((st - t.Start) * 100 / (t.End - t.Start));
            fProgress.push_back(p);
        }
    }
    // Tasks get one or two resources; summaries and milestones none.
    if (fAssignments.size() < fTasks.size() * 2) {
        fAssignments.clear();
        for (size_t i = 0; i < fTasks.size() * 2; ++i) {
            auto a = std::make_unique<TDemoAssignment>();
            // The name index mixes i: for i = 3, 21 / 2 + 3 / 3 = 11, so the second name.
            a->Resource = kResources[(i * 7 / 2 + i / 3) % 10];
            a->Units = i % 3 == 0 ? 50 : 100;
            fAssignments.push_back(std::move(a));
        }
    }
    for (size_t i = 0; i < fTasks.size(); ++i) {
        // Tasks at positions divisible by three get two resources, other tasks one.
        const int n = fTasks[i].Type == dttTask ? 1 + int(i % 3 == 0) : 0;
        fResources.emplace_back(int(i * 2), n);
    }
    FillGrid();
}

void TDemoGridForm::FillGrid() {
    TxoGrid* g = fGrid;

    g->SetUseTree(false);
    // The old rows go, fixed rows kept, before the tree is rebuilt.
    g->MainGrid()->AxisContentListY()->ClearKeepFixedItems();
    g->SetUseTree(true);
    TxoGridTree* tree = g->GetTree();
    std::vector<TxoDataEntity_GridTreeNode*> byId(fTasks.size() + 1, nullptr);
    for (size_t i = 0; i < fTasks.size(); ++i) {
        const TDemoTask& t = fTasks[i];
        // A parent must come before its children in fTasks; otherwise the node is added at the top
        // level.
        TxoDataEntity_GridTreeNode* parent =
            t.Parent > 0 && size_t(t.Parent) < byId.size() ? byId[size_t(t.Parent)] : nullptr;
        // The node's row and cells are made inside AddDataEntity: they find the task as pending.
        fPendingTask = int(i);
        TxoDataEntity_GridTreeNode* n = tree->AddDataEntity(parent);
        n->SetUserIntegerReference(int(i) + 1);
        if (t.Id >= 0 && size_t(t.Id) < byId.size()) byId[size_t(t.Id)] = n;
    }
    // From here on, a cell without a reference maps to no task and stays empty.
    fPendingTask = -1;
    tree->ExpandAll();

    // A focused, selected task row for a clear start.
    if (g->CellCountY() > 4) {
        TBabCell* c = g->GetCell(1, 4);
        g->SetFocusedCell(c);
        c->SetSelected(true);
    }
    fStatus->SetCaption(" " + std::to_string(fTasks.size()) + " rows" +
                        (fTasks.size() < 100000 ? "  -  click here for the 100,000-row plan"
                                                : "  -  click here for the sample plan"));
    g->Invalidate();
}
