// The binding of a Gantt chart to a plan database: the chart's virtual-content events read
// the file, its change events write it.
#include "demo/xoDemoPlanDbGantt.h"

#include "foundation/xoDoLater.h"
#include "gantt/xoGant.h"
#include "grid/xoGrid.h"
#include "grid/xoGridTree.h"
#include "platform/plDateUtils.h"
#include "platform/plMessages.h"
#include "platform/plScopeGuard.h"

#include <cmath>
#include <iterator>

namespace xo::plandb {

namespace {

constexpr TColor kFills[] = {RGB(0x6A, 0x9F, 0xD8), RGB(0x7C, 0xBF, 0x8E), RGB(0xE8, 0xA8, 0x5C),
                             RGB(0xA8, 0x8C, 0xD0), RGB(0x5C, 0xB8, 0xC0)};
constexpr TColor kSummary = RGB(0x3C, 0x44, 0x50);
constexpr TColor kMilestone = RGB(0xB0, 0x30, 0x30);
enum { kColName, kColStart, kColFinish, kColProgress };

String Day(TDateTime d) { return FormatDateTime("yyyy-mm-dd", d, TFormatSettings::Invariant()); }

// Every column of a row, for its cells' texts made again.
template <typename F> void ForEachLoadedCell(TxoGrid* aGrid, TxoDataEntity_GridTreeNode* aNode, F f) {
    TBabGridCellForViewer* root = aGrid ? aGrid->MainGrid() : nullptr;
    TAxisContentItem* y = aNode ? aNode->AxisContentItem() : nullptr;
    if (!root || !y || y->AxisContentList() != root->AxisContentListY()) return;
    const int ly = y->LoadedListIndex();
    for (int lx = 0; lx < root->AxisContentListX()->LoadedCount(); ++lx)
        if (TBabCell* c = root->CellMatris()->LoadedCell(lx, ly)) f(c);
}

} // namespace

// ---- binding ------------------------------------------------------------------------------------
TPlanDbGantt::TPlanDbGantt(TxoGant* aGantt, TPlanDb* aDb) : fGantt(aGantt), fDb(aDb) {
    if (!aGantt || !aDb) throw Exception("A plan binding needs a chart and a plan");
    TxoGant* g = fGantt;
    g->SetUseGridNotTree(true);
    fGrid = g->Grid();
    fTree = fGrid ? fGrid->GetTree() : nullptr;
    if (!fGrid || !fTree) throw Exception("The chart has no grid tree");

    // The columns: the tree's (the name), then start, finish and progress.
    TxoGrid_Column* name = g->Grid_Columns()->GetColumn(0);
    name->SetHeaderText("Task");
    name->SetWidth(200);
    for (auto [header, width] : {std::pair<const char*, int>{"Start", 84}, {"Finish", 84}, {"Done", 48}}) {
        TxoGrid_Column* c = fGrid->AddColumn();
        c->SetHeaderText(header);
        c->SetWidth(width);
        c->SetReadOnly(true);
    }
    g->SetGrid_HasHeaders(true);
    g->SetDefaultLinkColor(RGB(0xC8, 0x64, 0x1E));

    fGrid->fInitContent = [this](TBabGridView_Custom*, TBabSimpleCellStringData* d) {
        if (TBabCell* cell = d->BabCell(); cell && !cell->IsFixed()) d->SetString(CellText(cell));
    };
    // Rows come into view: a top-level node bound to its row reads its task.
    fGrid->fOnVirtualLoad = [this](TBabGridCell*, TAxisContentItem* item, bool isRow) {
        if (!isRow) return;
        TxoDataEntity_GridTreeNode* node = fGrid->AxisContentItemToGridTreeNode(item);
        if (node && node->Level() == 0 && TaskOf(node) == 0) FillRoot(node);
    };
    // Rows off screen may go: the purge takes them with their nodes, bars and links.
    fGrid->fOnVirtualUnLoad = [](TBabGridCell*, TAxisContentItem*, bool, bool perform, bool& canUnload) {
        if (!perform) canUnload = true;
    };
    fGrid->SetOnInitTreeSubDataList(
        [this](TxoGrid*, TxoGridTree*, TxoDataEntity_GridTreeNode* node) { FillChildren(node); });
    // Only summaries have buttons; one whose children have all gone shows none.
    fGrid->fOnIsButtonTerminal = [this](TBabGridView_Custom*, TBabCell* cell) {
        TxoDataEntity_GridTreeNode* node = fGrid->CellToNode(cell);
        if (!node) return true;
        const TLoaded* t = Find(TaskOf(node));
        if (t && t->Rec.Kind != pkSummary) return true;
        return node->SubDataListInitiated() && node->SubDataListCount() == 0;
    };
    fGrid->fOnButtonHasNonHiddenChildren = [this](TBabGridView_Custom*, TBabCell* cell) {
        TxoDataEntity_GridTreeNode* node = fGrid->CellToNode(cell);
        if (!node) return false;
        const TLoaded* t = Find(TaskOf(node));
        if (t && t->Rec.Kind != pkSummary) return false;
        return !node->SubDataListInitiated() || node->SubDataListCount() > 0;
    };
    g->SetOnDeleteItem_Stint([this](TObject*, TxoDataEntity* e) { ItemDeleted(e); });
    g->SetOnChangeDataEntity_Stint([this](TxoGant_ComBasic*, TxoDataEntity_Stint* e) { ItemChanged(e); });
    g->SetOnTimeChangeRow([this](TxoGant_ComBasic*, TxoDataEntity_Stint* e, TGantRow*, TGantRow* to, TDateTime s,
                                 TDateTime t) { DroppedOnRow(e, to ? to->GridTreeNode() : nullptr, s, t); });
    g->SetOnDependencyAction([this](TxoDataEntity_Stint* a, TxoDataEntity_Stint* b) { NewLink(a, b); });

    // The top level, announced: nothing is read until rows come into view.
    int roots = 0;
    try {
        roots = fDb->ChildCount(0);
    } catch (const Exception& e) {
        Fail(e.Message());
    }
    if (roots > 0) fTree->RootDataEntities()->AddUnloaded(roots);
}

TPlanDbGantt::~TPlanDbGantt() {
    TDoLater::NeverMind(MakeMethod(this, &TPlanDbGantt::ApplyMoves_Async));
    TDoLater::NeverMind(MakeMethod(this, &TPlanDbGantt::EndReads_Async));
    if (fReadsOpen) fDb->EndReads();
    if (fGrid) {
        fGrid->fInitContent = nullptr;
        fGrid->fOnVirtualLoad = nullptr;
        fGrid->fOnVirtualUnLoad = nullptr;
        fGrid->SetOnInitTreeSubDataList(nullptr);
        fGrid->fOnIsButtonTerminal = nullptr;
        fGrid->fOnButtonHasNonHiddenChildren = nullptr;
    }
    fGantt->SetOnDeleteItem_Stint(nullptr);
    fGantt->SetOnChangeDataEntity_Stint(nullptr);
    fGantt->SetOnTimeChangeRow(nullptr);
    fGantt->SetOnDependencyAction(nullptr);
}

int TPlanDbGantt::RowCount() const {
    TBabGridCellForViewer* root = fGrid->MainGrid();
    return root ? root->AxisContentListY()->Count() - root->FixedRows() : 0;
}

int TPlanDbGantt::LoadedRowCount() const {
    TBabGridCellForViewer* root = fGrid->MainGrid();
    return root ? std::max(root->AxisContentListY()->LoadedCount() - root->FixedRows(), 0) : 0;
}

int TPlanDbGantt::TaskOf(const TxoDataEntity* aEntity) { return aEntity ? aEntity->UserIntegerReference() : 0; }

TPlanDbGantt::TLoaded* TPlanDbGantt::Find(int aTask) {
    auto it = aTask ? fTasks.find(aTask) : fTasks.end();
    return it == fTasks.end() ? nullptr : &it->second;
}
const TPlanDbGantt::TLoaded* TPlanDbGantt::Find(int aTask) const {
    auto it = aTask ? fTasks.find(aTask) : fTasks.end();
    return it == fTasks.end() ? nullptr : &it->second;
}

TxoDataEntity_GridTreeNode* TPlanDbGantt::NodeOf(int aTask) const {
    const TLoaded* t = Find(aTask);
    return t ? t->Node : nullptr;
}
TxoDataEntity_Stint* TPlanDbGantt::ItemOf(int aTask) const {
    const TLoaded* t = Find(aTask);
    return t ? t->Item : nullptr;
}
const TTaskRec* TPlanDbGantt::LoadedTask(int aTask) const {
    const TLoaded* t = Find(aTask);
    return t ? &t->Rec : nullptr;
}

void TPlanDbGantt::ArmLink() { fGantt->SetStickyMode(smDependency); }

void TPlanDbGantt::Fail(const String& aMessage) {
    if (OnFailure) OnFailure(aMessage);
    else ShowMessage(aMessage);
}

void TPlanDbGantt::Changed() {
    if (OnChanged) OnChanged();
}

// ---- reading ------------------------------------------------------------------------------------
// Rows come into view many at a time (a layout pass, an expansion): their queries share one read
// transaction, which ends once the event that asked for them is over.
void TPlanDbGantt::ReadsStarting() {
    if (fReadsOpen) return;
    try {
        fDb->BeginReads();
    } catch (const Exception&) {
        return; // the queries then run one by one
    }
    fReadsOpen = true;
    TDoLater::DoLater(MakeMethod(this, &TPlanDbGantt::EndReads_Async), nullptr);
}

void TPlanDbGantt::EndReads_Async(TObject*) {
    if (!fReadsOpen) return;
    fReadsOpen = false;
    fDb->EndReads();
}

void TPlanDbGantt::FillRoot(TxoDataEntity_GridTreeNode* aNode) {
    ReadsStarting();
    TTaskRec t;
    try {
        if (!fDb->ChildAt(0, aNode->ListIndex(), t)) return;
    } catch (const Exception& e) {
        Fail(e.Message());
        return;
    }
    Fill(aNode, t);
    Changed();
}

void TPlanDbGantt::FillChildren(TxoDataEntity_GridTreeNode* aNode) {
    const int parent = TaskOf(aNode);
    if (parent == 0) return;
    std::vector<TTaskRec> children;
    ReadsStarting();
    try {
        fDb->Children(parent, children);
    } catch (const Exception& e) {
        Fail(e.Message());
        return;
    }
    if (children.empty()) return;
    fGantt->BeginUpdate();
    ScopeExit end([&] { fGantt->EndUpdate(); });
    for (const TTaskRec& t : children) {
        fPendingTask = t.Id;
        ScopeExit clear([&] { fPendingTask = 0; });
        TxoDataEntity_GridTreeNode* node = fTree->AddDataEntity(aNode);
        if (node) Fill(node, t);
    }
    Changed();
}

void TPlanDbGantt::Fill(TxoDataEntity_GridTreeNode* aNode, const TTaskRec& aTask) {
    aNode->SetUserIntegerReference(aTask.Id);
    TxoDataEntity_Stint* e = fGantt->GridNode_AddStint(aNode, 0);
    if (!e) return; // no row for the node: nothing to show it in
    ++fQuiet;
    ScopeExit quiet([&] { --fQuiet; });
    e->SetUserIntegerReference(aTask.Id);
    e->SetStart(aTask.Start);
    e->SetStop(aTask.Finish);
    switch (aTask.Kind) {
    case pkSummary:
        e->SetStyle(stsSpan);
        e->SetColor(kSummary);
        e->SetTopInset(3);
        e->SetCanEdit(false); // a summary spans its children
        e->TextCollection()->AddTextEx(aTask.Name, 6, 1, 2, trpOutsideFar, trpInside);
        break;
    case pkMilestone:
        e->SetStyle(stsRomb);
        e->SetColor(kMilestone);
        e->SetFixedSize(12);
        e->SetTopInset(2);
        e->SetBottomInset(2);
        e->TextCollection()->AddTextEx(aTask.Name, 4, 1, 1, trpOutsideFar, trpInside);
        break;
    case pkTask:
        e->SetStyle(stsSquare);
        e->SetColor(kFills[size_t(aTask.Resource) % std::size(kFills)]);
        e->SetTopInset(3);
        e->SetBottomInset(3);
        e->TextCollection()->AddTextEx(aTask.Name, 4, 1, 1, trpOutsideFar, trpInside);
        break;
    }
    TLoaded& t = fTasks[aTask.Id];
    t.Rec = aTask;
    t.Node = aNode;
    t.Item = e;
    t.Links.clear();
    e->DoInfoPush();
    // The links to and from the tasks already shown.
    try {
        fDb->LinksOf(aTask.Id, fLinkBuf);
    } catch (const Exception& ex) {
        Fail(ex.Message());
        return;
    }
    const std::vector<TLinkRec> links = fLinkBuf;
    for (const TLinkRec& l : links) ShowLink(l);
    // Cells made before the node knew its task get their texts now.
    if (aNode->Level() == 0) RefreshCells(aNode);
}

void TPlanDbGantt::ShowLink(const TLinkRec& aLink) {
    if (fShownLinks.count(aLink.Id)) return;
    TLoaded* s = Find(aLink.Source);
    TLoaded* t = Find(aLink.Target);
    if (!s || !t || !s->Item || !t->Item) return;
    TxoDataEntity_Link* link = fGantt->AddLink();
    if (!link) return;
    link->SetUserIntegerReference(aLink.Id);
    link->SetLinkOwner(s->Item);
    link->SetLinkedTo(t->Item);
    link->SetLinkStyle(tlsMSProject);
    link->SetStartFinishOption(tlsfFS);
    fShownLinks[aLink.Id] = link;
    s->Links.push_back(aLink.Id);
    if (t != s) t->Links.push_back(aLink.Id);
}

// A bar goes with its row (the purge, a collapse of a node whose rows leave, a move): the task is
// no longer loaded, and the chart has dropped the bar's links.
void TPlanDbGantt::ItemDeleted(TxoDataEntity* aItem) {
    const int id = TaskOf(aItem);
    auto it = id ? fTasks.find(id) : fTasks.end();
    if (it == fTasks.end() || it->second.Item != aItem) return;
    for (int l : it->second.Links) fShownLinks.erase(l);
    fTasks.erase(it);
}

String TPlanDbGantt::CellText(TBabCell* aCell) {
    TxoGrid_Column* col = fGrid->CellToColumn(aCell);
    TxoDataEntity_GridTreeNode* node = fGrid->CellToNode(aCell);
    if (!col || !node) return String();
    int id = TaskOf(node);
    if (id == 0) id = fPendingTask;
    const TLoaded* t = Find(id);
    TTaskRec rec;
    if (t) rec = t->Rec;
    else if (id == 0 || !fDb->Task(id, rec))
        return String();
    switch (col->Index()) {
    case kColName: return rec.Name;
    case kColStart: return Day(rec.Start);
    case kColFinish:
        // The last day the task takes (its bar ends where that day ends).
        return Day(rec.Kind == pkMilestone || rec.Finish <= rec.Start ? rec.Finish : std::ceil(rec.Finish) - 1);
    case kColProgress: return std::to_string(int(rec.Progress * 100 + 0.5)) + "%";
    default: return String();
    }
}

void TPlanDbGantt::RefreshCells(TxoDataEntity_GridTreeNode* aNode) {
    bool any = false;
    ForEachLoadedCell(fGrid, aNode, [&](TBabCell* c) {
        if (auto* d = dynamic_cast<TBabSimpleCellStringData*>(c->BabCellData()); d && !c->IsFixed()) {
            d->SetString(CellText(c));
            any = true;
        }
    });
    if (any) fGrid->Invalidate();
}

// ---- writing ------------------------------------------------------------------------------------
void TPlanDbGantt::ItemChanged(TxoDataEntity_Stint* aItem) {
    if (fQuiet || !aItem) return;
    TLoaded* t = Find(TaskOf(aItem));
    if (!t || t->Item != aItem) return;
    const TDateTime s = aItem->Start(), f = aItem->Stop();
    if (s == t->Rec.Start && f == t->Rec.Finish) return;
    try {
        fDb->SetDates(t->Rec.Id, s, f);
    } catch (const Exception& e) {
        // The file is as it was; so is the bar.
        {
            ++fQuiet;
            ScopeExit quiet([&] { --fQuiet; });
            aItem->SetStart(t->Rec.Start);
            aItem->SetStop(t->Rec.Finish);
            aItem->DoInfoPush();
        }
        fGantt->InvalidateGA();
        Fail("The change was not saved: " + e.Message());
        return;
    }
    t->Rec.Start = s;
    t->Rec.Finish = f;
    RefreshCells(t->Node);
    Changed();
}

void TPlanDbGantt::DroppedOnRow(TxoDataEntity_Stint* aItem, TxoDataEntity_GridTreeNode* aTarget, TDateTime aStart,
                                TDateTime aStop) {
    const int task = TaskOf(aItem), target = TaskOf(aTarget);
    if (!task || !target || task == target) return;
    TTaskRec from, to;
    try {
        if (!fDb->Task(task, from) || !fDb->Task(target, to)) return;
        // Right after the target, under the target's parent; the positions count without the
        // task itself.
        int at = to.Position + 1;
        if (to.Parent == from.Parent && from.Position < to.Position) at = to.Position;
        fDb->MoveTask(task, to.Parent, at, aStart, aStop);
        fPendingMoves.push_back(TMove{task, from.Parent, from.Position, to.Parent, at});
    } catch (const Exception& e) {
        Fail("The move was not saved: " + e.Message());
        return;
    }
    // The chart follows once the mouse event that dropped the bar is over: the bar and its node
    // are replaced, which must not happen under the feet of the code that reported the drop.
    TDoLater::DoLater(MakeMethod(this, &TPlanDbGantt::ApplyMoves_Async), nullptr);
}

void TPlanDbGantt::ApplyMoves_Async(TObject*) { ApplyPendingMoves(); }

void TPlanDbGantt::ApplyPendingMoves() {
    std::vector<TMove> moves;
    moves.swap(fPendingMoves);
    if (moves.empty()) return;
    {
        fGantt->BeginUpdate();
        ScopeExit end([&] { fGantt->EndUpdate(); });
        for (const TMove& m : moves) ApplyMove(m);
    }
    // Outside the update: the area repaints with the rows where they now are.
    fGantt->InvalidateGA();
    Changed();
}

void TPlanDbGantt::ApplyMove(const TMove& m) {
    // Out of its old place: a top-level task by its position (loaded or not), a child only when
    // its parent's children are in the chart.
    TxoDataList* roots = fTree->RootDataEntities();
    auto listOf = [&](int parent) -> TxoDataList* {
        if (parent == 0) return roots;
        TxoDataEntity_GridTreeNode* p = NodeOf(parent);
        return p && p->SubDataListInitiated() ? p->SubDataList() : nullptr;
    };
    if (TxoDataList* from = listOf(m.OldParent); from && m.OldPosition < from->Count()) {
        if (from == roots && !from->IsLoaded(m.OldPosition)) from->Delete(m.OldPosition);
        else if (auto* n = dynamic_cast<TxoDataEntity_GridTreeNode*>(from->GetItems(m.OldPosition)))
            fTree->RemoveDataEntity(n);
    }
    // Into the new place, read again from the file.
    TxoDataList* into = listOf(m.NewParent);
    if (!into || m.NewPosition > into->Count()) return;
    TTaskRec t;
    try {
        if (!fDb->Task(m.Task, t)) return;
    } catch (const Exception& e) {
        Fail(e.Message());
        return;
    }
    TxoDataEntity_GridTreeNode* parent = m.NewParent == 0 ? nullptr : NodeOf(m.NewParent);
    fPendingTask = t.Id;
    ScopeExit clear([&] { fPendingTask = 0; });
    if (TxoDataEntity_GridTreeNode* node = fTree->InsertDataEntity(parent, m.NewPosition)) Fill(node, t);
}

void TPlanDbGantt::NewLink(TxoDataEntity_Stint* aFrom, TxoDataEntity_Stint* aTo) {
    const int s = TaskOf(aFrom), t = TaskOf(aTo);
    if (!s || !t || s == t) return;
    TLinkRec link{0, s, t};
    try {
        if (fDb->LinkExists(s, t)) return;
        link.Id = fDb->AddLink(s, t);
    } catch (const Exception& e) {
        Fail("The link was not saved: " + e.Message());
        return;
    }
    ShowLink(link);
    fGantt->InvalidateGA();
    Changed();
}

} // namespace xo::plandb
