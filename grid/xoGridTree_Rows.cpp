// The nodes' grid rows: placing a row at its node's place in tree order, hiding rows with their
// nodes, following moves, and the virtual-row protocol of the grid.
//
// The rows of a virtual tree keep these rules, which every operation here relies on and restores:
//   - every root has exactly one row: a loaded one, or an unloaded one counted by the axis;
//   - each run of loaded rows of the axis (after the fixed rows; usually one, the window, more
//     while rows are held far from it) is the rows of consecutive roots and all their loaded
//     descendants, in depth-first order: a run starts with a root's row and ends with the last
//     row of a root's subtree;
//   - so the unloaded rows in front of the first run are the roots before its first root, those
//     between two runs the roots between theirs, and those behind the last run the roots after
//     its last one; a root without a row has no loaded descendants, and a child of a root with a
//     row has a row.
// Unloaded rows are therefore always whole roots, and a row being loaded is bound to a root: the
// root that many places after the root of the nearest loaded row before it (or before the root of
// the nearest one after it).
#include "grid/xoGridTree.h"

#include "gridengine/xoBabGridContent.h"

#include <algorithm>

namespace {
using TNode = TxoDataEntity_GridTreeNode;

TNode* AsNode(TxoDataEntity* e) {
    return dynamic_cast<TNode*>(e);
}

// Raises a counter for the life of a scope, whatever way the scope is left.
struct TDepth {
    int& fCount;
    explicit TDepth(int& aCount) : fCount(aCount) { ++fCount; }
    ~TDepth() { --fCount; }
    TDepth(const TDepth&) = delete;
    TDepth& operator=(const TDepth&) = delete;
};

// Sets a variable for the life of a scope and restores it afterwards.
template <class T> struct TRestore {
    T& fRef;
    T fOld;
    TRestore(T& aRef, T aValue) : fRef(aRef), fOld(aRef) { fRef = aValue; }
    ~TRestore() { fRef = fOld; }
    TRestore(const TRestore&) = delete;
    TRestore& operator=(const TRestore&) = delete;
};

TNode* RootOf(TNode* n) {
    while (TNode* p = n->ParentNode())
        n = p;
    return n;
}

// The loaded node directly before theNode in tree order, found without loading anything: the
// deepest last loaded descendant of the previous sibling, else the parent. Unloaded children have
// no rows and are passed over; unloaded roots do have (unloaded) rows, so none is answered there.
TNode* PrevLoaded(TNode* theNode, TxoDataList* theRootList) {
    TxoDataList* list = theNode->OwningDataList();
    if (!list) return nullptr;
    const int i = theNode->ListIndex();
    if (i > 0 && list->IsLoaded(i - 1)) {
        TNode* p = AsNode(list->GetItems(i - 1));
        while (p && p->SubDataListCount() > 0 && p->GetSubDataList()->LoadedCount() > 0) {
            TxoDataList* sub = p->GetSubDataList();
            p = AsNode(sub->GetLoaded(sub->LoadedCount() - 1));
        }
        return p;
    }
    if (i > 0 && list == theRootList) return nullptr;
    return theNode->ParentNode();
}

// The loaded node that follows theNode's subtree in tree order, found without loading anything;
// none when an unloaded root lies in between.
TNode* NextLoaded(TNode* theNode, TxoDataList* theRootList) {
    for (TNode* n = theNode; n; n = n->ParentNode()) {
        TxoDataList* list = n->OwningDataList();
        if (!list) return nullptr;
        const int i = n->ListIndex();
        if (i + 1 < list->Count()) {
            if (list->IsLoaded(i + 1)) return AsNode(list->GetItems(i + 1));
            if (list == theRootList) return nullptr;
        }
    }
    return nullptr;
}
} // namespace

// ---- Placing rows ---------------------------------------------------------------------------

// Gives theNode (which has no children with rows) its row: right after the row of the node before
// it, or right before the row of the node after it. A root between unloaded rows becomes one more
// unloaded row of its region; a child of a root that has no row first has its root's row loaded.
// Nothing here makes the axis load rows, except for that root.
void TxoGridTree::InitRowOf(TNode* theNode) {
    TAxisContentList* Y = RowAxis();
    if (!Y || fDestroying || !theNode || theNode->fAxisContentItem || theNode->GridTree() != this) return;
    TRestore<TNode*> pending(fPendingNode, theNode);
    xo::TWatch<TxoDataEntity> alive(theNode);
    auto rowed = [Y](TNode* n) {
        return n && n->fAxisContentItem && n->fAxisContentItem->AxisContentList() == Y;
    };

    TNode* p = PrevLoaded(theNode, fRootDataEntities);
    if (rowed(p)) {
        InsertRowAt(theNode, p->fAxisContentItem->ListIndex() + 1);
        return;
    }
    // Before the next node's row only where the node's parent has its row: otherwise the parent's
    // row must come first.
    TNode* parent = theNode->ParentNode();
    TNode* n = NextLoaded(theNode, fRootDataEntities);
    if (rowed(n) && (!parent || rowed(parent))) {
        InsertRowAt(theNode, n->fAxisContentItem->ListIndex());
        return;
    }
    const int F = Y->FixedItems();
    if (!parent) {
        if (Y->Count() <= F)
            InsertRowAt(theNode, Y->Count()); // the first row of the tree
        else
            RowlessRootCame(theNode); // one more unloaded row, on the root's side of the window
        return;
    }
    TNode* root = RootOf(theNode);
    if (rowed(root) || root->OwningDataList() != fRootDataEntities) return;
    if (!LoadRowOfRoot(root) || !alive || theNode->fAxisContentItem) return;
    p = PrevLoaded(theNode, fRootDataEntities);
    if (rowed(p)) InsertRowAt(theNode, p->fAxisContentItem->ListIndex() + 1);
}

void TxoGridTree::InsertRowAt(TNode* theNode, int theIndex) {
    TAxisContentList* Y = RowAxis();
    // Right behind a run the new row joins it, without loading the unloaded row that follows.
    TAxisContentItem* row = Y->InsertNew(theIndex, theNode);
    theNode->fAxisContentItem = row;
    row->SetValue2(theNode);
    row->SetHide(!theNode->IsVisible());
}

// Loads the (unloaded) row of a root, which the grid binds to it. The root's place among the
// unloaded rows follows from the rules at the top of this file.
bool TxoGridTree::LoadRowOfRoot(TNode* theRoot) {
    xo::TWatch<TxoDataEntity> alive(theRoot);
    // A jump of the axis window while loading can change the row's index: try again once.
    for (int attempt = 0; attempt < 2 && alive && !theRoot->fAxisContentItem; ++attempt) {
        TAxisContentList* Y = RowAxis();
        if (!Y) return false;
        const int r = UnloadedRowOfRoot(theRoot->ListIndex());
        if (r < Y->FixedItems() || r >= Y->Count() || Y->IsLoaded(r)) return false;
        Y->getAxisContentItem(r);
    }
    return alive && theRoot->fAxisContentItem;
}

// Gives rows to a node and its loaded descendants, which have none.
void TxoGridTree::PlaceSubtree(TNode* theNode) {
    xo::TWatch<TxoDataEntity> alive(theNode);
    InitRowOf(theNode);
    if (!alive) return;
    xo::TWatch<TxoDataList> sub(theNode->fSubDataList);
    if (!sub || sub->LoadedCount() == 0) return;
    // A root that became an unloaded row cannot keep loaded children without rows: its row is
    // loaded for them.
    if (!theNode->fAxisContentItem && !theNode->ParentNode()) LoadRowOfRoot(theNode);
    if (!alive || !theNode->fAxisContentItem) return;
    for (int p = 0; sub && p < sub->LoadedCount(); ++p)
        if (TNode* c = AsNode(sub->GetLoaded(p))) PlaceSubtree(c);
}

void TxoGridTree::DropSubtreeRows(TNode* theNode) {
    if (TAxisContentItem* row = theNode->fAxisContentItem) {
        theNode->fAxisContentItem = nullptr;
        if (row->Value2() == theNode) row->SetValue2(nullptr);
        if (TAxisContentList* axis = row->AxisContentList()) axis->Drop(row->ListIndex());
    }
    xo::TWatch<TxoDataList> sub(theNode->fSubDataList);
    for (int p = 0; sub && p < sub->LoadedCount(); ++p)
        if (TNode* c = AsNode(sub->GetLoaded(p))) DropSubtreeRows(c);
}

void TxoGridTree::ForgetRows(TxoDataList* theList) {
    if (!theList) return;
    for (int p = 0; p < theList->LoadedCount(); ++p) {
        TNode* node = AsNode(theList->GetLoaded(p));
        if (!node) continue;
        if (TAxisContentItem* row = node->fAxisContentItem) {
            node->fAxisContentItem = nullptr;
            if (row->Value2() == node) row->SetValue2(nullptr);
            if (row->Value() == node) row->SetValue(nullptr);
        }
        ForgetRows(node->fSubDataList);
    }
}

// ---- Moves ----------------------------------------------------------------------------------

// The node's row goes directly after the row of the node before it, then each child follows in
// order, so that the subtree's rows follow the node.
void TxoGridTree::MoveSubtreeRows(TNode* theNode) {
    TAxisContentList* Y = RowAxis();
    TAxisContentItem* row = theNode->fAxisContentItem;
    if (!row) {
        PlaceSubtree(theNode);
        return;
    }
    TNode* p = PrevLoaded(theNode, fRootDataEntities);
    const int a = p && p->fAxisContentItem ? p->fAxisContentItem->ListIndex() : Y->FixedItems() - 1;
    const int i = row->ListIndex();
    const int target = i > a ? a + 1 : a;
    if (target != i) Y->Move(i, target);
    xo::TWatch<TxoDataList> sub(theNode->fSubDataList);
    for (int k = 0; sub && k < sub->LoadedCount(); ++k)
        if (TNode* c = AsNode(sub->GetLoaded(k))) MoveSubtreeRows(c);
}

void TxoGridTree::HandleMoveOfTreeNode(TNode* theNode) {
    xo::TWatch<TxoDataEntity> alive(theNode);
    TAxisContentList* Y = RowAxis();
    // Rows of another grid (a node that came from another tree) go; the node gets rows here.
    if (theNode->fAxisContentItem && theNode->fAxisContentItem->AxisContentList() != Y)
        DropSubtreeRows(theNode);
    if (!Y || fDestroying || !alive) return;
    if (theNode->fAxisContentItem) {
        TNode* p = PrevLoaded(theNode, fRootDataEntities);
        const bool movable =
            p ? p->fAxisContentItem && p->fAxisContentItem->AxisContentList() == Y
              : !theNode->ParentNode() && theNode->ListIndex() == 0 && Y->UnloadedPreCount() == 0;
        if (movable) {
            MoveSubtreeRows(theNode);
        } else {
            // Moved among unloaded rows: the subtree is placed afresh by the rules of InitRowOf.
            DropSubtreeRows(theNode);
            if (alive) PlaceSubtree(theNode);
        }
    } else {
        PlaceSubtree(theNode);
    }
    if (!alive) return;
    UpdateVisibilityOf(theNode);
    // A root without a row that moved among the others may have changed sides of the window.
    if (!theNode->ParentNode()) MatchUnloadedRowCounts();
}

// After the data list's own sort (which reorders entities without reporting moves), each node's
// rows go after those of the node now before it, first to last.
void TxoGridTree::FollowListOrder(TxoDataList* theList) {
    xo::TWatch<TxoDataList> list(theList);
    for (int p = 0; list && p < list->LoadedCount(); ++p)
        if (TNode* n = AsNode(list->GetLoaded(p))) HandleMoveOfTreeNode(n);
}

// ---- Visibility -----------------------------------------------------------------------------

void TxoGridTree::UpdateVisibilityOf(TNode* theNode) {
    if (!theNode || !theNode->fAxisContentItem || fDestroying) return;
    UpdateVisibilityBelow(theNode, theNode->IsVisible());
}

// theShown is theNode's IsVisible, handed down so that a subtree costs one visit per node.
void TxoGridTree::UpdateVisibilityBelow(TNode* theNode, bool theShown) {
    TAxisContentItem* row = theNode->fAxisContentItem;
    if (!row) return;
    xo::TWatch<TxoDataEntity> alive(theNode);
    row->SetHide(!theShown);
    if (!alive) return;
    theNode->SetVisible(theShown);
    if (!alive) return;
    const bool childrenShown = theShown && theNode->fExpanded;
    xo::TWatch<TxoDataList> sub(theNode->fSubDataList);
    for (int p = 0; sub && p < sub->LoadedCount(); ++p)
        if (TNode* c = AsNode(sub->GetLoaded(p))) UpdateVisibilityBelow(c, childrenShown && !c->fHideNode);
}

// ---- Keeping the unloaded rows in step with the roots ---------------------------------------

bool TxoGridTree::RowRun(int theRun, TRowRun& theRowRun) {
    TAxisContentList* Y = RowAxis();
    if (!Y || theRun < 0 || theRun >= Y->LoadedRunCount()) return false;
    const int a = Y->RunFirstLoaded(theRun), b = Y->RunLastLoaded(theRun);
    TNode* first = NodeOfRow(Y->getLoadedAxisContentItem(a));
    TNode* last = NodeOfRow(Y->getLoadedAxisContentItem(b));
    if (!first || !last) return false;
    first = RootOf(first);
    last = RootOf(last);
    if (first->OwningDataList() != fRootDataEntities || last->OwningDataList() != fRootDataEntities) return false;
    theRowRun = {first->ListIndex(), last->ListIndex(), Y->IndexConvert_LoadedToReal(a),
                 Y->IndexConvert_LoadedToReal(b)};
    return theRowRun.firstRoot <= theRowRun.lastRoot;
}

bool TxoGridTree::RowRuns(std::vector<TRowRun>& theRuns) {
    theRuns.clear();
    TAxisContentList* Y = RowAxis();
    if (!Y) return false;
    for (int r = 0; r < Y->LoadedRunCount(); ++r) {
        TRowRun run{};
        if (!RowRun(r, run) || (!theRuns.empty() && run.firstRoot <= theRuns.back().lastRoot)) return false;
        theRuns.push_back(run);
    }
    return true;
}

int TxoGridTree::UnloadedRowOfRoot(int theRoot) {
    TAxisContentList* Y = RowAxis();
    if (!Y || theRoot < 0) return -1;
    const int F = Y->FixedItems();
    std::vector<TRowRun> runs;
    if (!RowRuns(runs)) return -1;
    if (runs.empty() || theRoot < runs.front().firstRoot) return F + theRoot;
    for (size_t r = 0; r < runs.size(); ++r) {
        if (theRoot <= runs[r].lastRoot) return -1; // a root of the run: it has a row
        if (r + 1 == runs.size() || theRoot < runs[r + 1].firstRoot)
            return runs[r].lastRow + (theRoot - runs[r].lastRoot);
    }
    return -1;
}

// Not while rows are being bound, unloaded or cleared, when the counts are between two states.
bool TxoGridTree::CanCountRows() const {
    return RowAxis() && fRootDataEntities && !fDestroying && fGridReload == 0 && fGridUnload == 0 &&
           fDeleteOfUnloaded == 0;
}

// Invariant (the rules at the top of this file): the axis counts one unloaded row for every
// root without a row, in front of the window exactly the roots before the first root with a row
// and behind it the roots after the last one (with no window, all of them). Each change of a
// root without a row adjusts these counts by that root's row, here; nothing is loaded for it.

// A root without a row has joined the roots (inserted, moved in, or its rows dropped): one more
// unloaded row in the stretch of its place among the roots.
void TxoGridTree::RowlessRootCame(TNode* theRoot) {
    TAxisContentList* Y = RowAxis();
    if (!Y) return;
    const int F = Y->FixedItems();
    if (Y->LoadedCount() <= F) {
        Y->AddUnloaded(1); // no window: the unloaded rows only count the roots
        return;
    }
    if (!CanCountRows()) return;
    std::vector<TRowRun> runs;
    if (!RowRuns(runs) || runs.empty()) {
        MatchUnloadedRowCounts();
        return;
    }
    // The roots of the runs behind it have moved up by one already.
    const int k = theRoot->ListIndex();
    if (k < runs.front().firstRoot) {
        Y->InsertUnloaded(F, 1);
        return;
    }
    for (size_t r = 0; r < runs.size(); ++r) {
        if (k <= runs[r].lastRoot) break; // among a run's roots: cannot be without a row
        if (r + 1 == runs.size()) {
            Y->AddUnloaded(1);
            return;
        }
        if (k < runs[r + 1].firstRoot) {
            Y->InsertUnloaded(runs[r].lastRow + 1, 1);
            return;
        }
    }
    MatchUnloadedRowCounts();
}

// A root without a row at list index theIndex has left the roots (deleted): its unloaded row
// goes, from the stretch it stood in (the roots behind it moved down by one).
void TxoGridTree::RowlessRootWent(int theIndex) {
    if (!CanCountRows()) return;
    TAxisContentList* Y = RowAxis();
    const int F = Y->FixedItems();
    if (Y->Count() <= F) return;
    if (Y->LoadedCount() <= F) {
        Y->Drop(F); // no window: any unloaded row stands for any root
        return;
    }
    std::vector<TRowRun> runs;
    if (!RowRuns(runs) || runs.empty()) {
        MatchUnloadedRowCounts();
        return;
    }
    int row = -1;
    if (theIndex <= runs.front().firstRoot) {
        row = F;
    } else {
        for (size_t r = 0; r < runs.size(); ++r)
            if (theIndex > runs[r].lastRoot && (r + 1 == runs.size() || theIndex <= runs[r + 1].firstRoot)) {
                row = r + 1 == runs.size() ? Y->Count() - 1 : runs[r].lastRow + 1;
                break;
            }
    }
    if (row < F || row >= Y->Count() || Y->IsLoaded(row)) {
        MatchUnloadedRowCounts(); // the counts were not in step: never drop a loaded row
        return;
    }
    Y->Drop(row);
}

// For the changes that do not say which root they concern (an unloaded root deleted on the root
// list itself, a root without a row moved among the others or to another tree): the counts are
// set from the roots, which the change left right. Stretches are set from the last to the first,
// so that the rows of those in front keep their indexes meanwhile.
void TxoGridTree::MatchUnloadedRowCounts() {
    if (!CanCountRows()) return;
    TAxisContentList* Y = RowAxis();
    const int F = Y->FixedItems();
    const int roots = fRootDataEntities->Count();
    if (Y->LoadedCount() <= F) {
        const int P = Y->UnloadedPreCount(), Q = Y->UnloadedPostCount();
        const int diff = roots - (P + Q);
        if (diff > 0) Y->AddUnloaded(diff);
        for (int d = diff; d < 0 && Y->Count() > F; ++d)
            Y->Drop(F);
        return;
    }
    std::vector<TRowRun> runs;
    if (!RowRuns(runs) || runs.empty()) return;
    // Behind the last run.
    const int Q = Y->UnloadedPostCount(), wantQ = roots - 1 - runs.back().lastRoot;
    for (int d = Q - wantQ; d > 0 && Y->UnloadedPostCount() > 0; --d)
        Y->Drop(Y->Count() - 1);
    if (Q < wantQ) Y->InsertUnloaded(Y->Count(), wantQ - Q);
    // Between runs.
    for (size_t r = runs.size() - 1; r > 0; --r) {
        const int at = runs[r - 1].lastRow + 1;
        const int have = runs[r].firstRow - at, want = runs[r].firstRoot - runs[r - 1].lastRoot - 1;
        if (want < 0) return;
        for (int d = have - want; d > 0 && !Y->IsLoaded(at); --d)
            Y->Drop(at);
        if (have < want) Y->InsertUnloaded(at, want - have);
    }
    // In front of the first run.
    const int P = Y->UnloadedPreCount(), first = runs.front().firstRoot;
    for (int d = P - first; d > 0 && Y->UnloadedPreCount() > 0; --d)
        Y->Drop(F);
    if (P < first) Y->InsertUnloaded(F, first - P);
}

// ---- Virtual rows ---------------------------------------------------------------------------

// Binds a row that the grid is loading to its root: the root before the root of the next loaded
// row when loading in front, the root after the root of the previous loaded row when loading
// behind, else the root at the row's place among the unloaded rows.
void TxoGridTree::_OnGridRowReload(TAxisContentItem* aAxisContentItem) {
    TAxisContentList* Y = RowAxis();
    if (!aAxisContentItem || !Y || aAxisContentItem->AxisContentList() != Y || fDestroying) return;
    EnsureLists();
    TDepth reload(fGridReload);
    const int F = Y->FixedItems(), L = Y->LoadedCount();
    const int j = aAxisContentItem->LoadedListIndex();
    const int i = aAxisContentItem->ListIndex();
    // The root theDistance places from the root of a bound row (none when that row is unbound).
    auto rootFrom = [this](TAxisContentItem* theRow, int theDistance, bool& theBound) -> TNode* {
        TNode* neighbour = NodeOfRow(theRow);
        theBound = neighbour != nullptr;
        if (!neighbour) return nullptr;
        TNode* root = RootOf(neighbour);
        if (root->OwningDataList() != fRootDataEntities) return nullptr;
        const int k = root->ListIndex() + theDistance;
        return k >= 0 && k < fRootDataEntities->Count() ? AsNode(fRootDataEntities->GetItems(k)) : nullptr;
    };
    // Between the row and the nearest loaded row on either side lie only unloaded roots (a run
    // starts with a root's row and ends with the last row of a root's subtree).
    TNode* node = nullptr;
    bool bound = false;
    if (Y->LoadOperationInFront() && j + 1 < L) {
        TAxisContentItem* next = Y->getLoadedAxisContentItem(j + 1);
        node = rootFrom(next, i - next->ListIndex(), bound);
    }
    if (!bound && j - 1 >= F) {
        TAxisContentItem* prev = Y->getLoadedAxisContentItem(j - 1);
        node = rootFrom(prev, i - prev->ListIndex(), bound);
    }
    if (!bound) {
        // No loaded row before it: every row in front of it is an unloaded root.
        const int index = std::min(i - F, fRootDataEntities->Count() - 1);
        if (index >= 0) node = AsNode(fRootDataEntities->GetItems(index));
    }
    if (!node) throw Exception("No loadeditem found");
    if (node->fAxisContentItem) throw Exception("Unloaded or loaded?");
    node->fAxisContentItem = aAxisContentItem;
    aAxisContentItem->SetValue2(node);
    const bool shown = node->IsVisible();
    aAxisContentItem->SetHide(!shown);
    // As UpdateVisibility would: the node's Visible follows its row (a root hidden while it had no
    // row is hidden now).
    node->SetVisible(shown);
}

void TxoGridTree::_OnGridRowUnload(TAxisContentItem* aAxisContentItem, bool UnloadPerform, bool&) {
    if (!UnloadPerform || !aAxisContentItem || fDestroying) return;
    TNode* node = dynamic_cast<TNode*>(aAxisContentItem->Value2());
    if (!node) return;
    TDepth unload(fGridUnload);
    aAxisContentItem->SetValue2(nullptr);
    if (node->fAxisContentItem == aAxisContentItem) node->fAxisContentItem = nullptr;
    PurgeUpwards(node);
}

// Unloads the node from its list wherever it lies there, then purges the list (which unloads the
// neighbours that may go at its ends); a list left without loaded entities lets its parent go as
// well when the parent's row has gone, so that a root and its subtree leave together whichever
// end of the block is unloaded first. The node itself goes even from the middle of the list: a
// row held far away keeps an end of the root list loaded, and the roots between must not stay.
void TxoGridTree::PurgeUpwards(TNode* theNode) {
    xo::TWatch<TxoDataEntity> node(theNode);
    xo::TWatch<TxoDataList> list(theNode->OwningDataList());
    while (list) {
        auto* treeList = dynamic_cast<TxoDataList_GridTree*>(list.Get());
        TNode* owner = treeList ? treeList->fOwningDataEntity : nullptr;
        xo::TWatch<TxoDataEntity> ownerAlive(owner);
        xo::TWatch<TxoDataList> upper(owner ? owner->OwningDataList() : nullptr);
        if (node && node->OwningDataList() == list.Get()) list->UnloadEntity(node.Get());
        if (!list) return;
        list->Purge();
        if (!list || list->LoadedCount() > 0 || !ownerAlive || owner->fAxisContentItem) return;
        node.Watch(owner);
        list.Watch(upper.Get());
    }
}

void TxoGridTree::_OnKeepGridRowAfterUnload(TAxisContentItem* aAxisContentItem, bool& KeepAfterUnload) {
    TNode* node = aAxisContentItem ? dynamic_cast<TNode*>(aAxisContentItem->Value2()) : nullptr;
    KeepAfterUnload = node ? node->GetLevel() == 0 : true;
}

// Widens the interval to the row's root and all its rows: a root's subtree is unloaded as one block.
void TxoGridTree::_OnUnloadIntervall(TAxisContentItem* aAxisContentItem, int& Start, int& Stop) {
    TAxisContentList* Y = RowAxis();
    if (!aAxisContentItem || !Y || aAxisContentItem->AxisContentList() != Y) return;
    TNode* node = dynamic_cast<TNode*>(aAxisContentItem->Value2());
    const int F = Y->FixedItems(), L = Y->LoadedCount();
    if (!node || L <= F) return;
    TNode* root = RootOf(node);
    TAxisContentItem* rootRow = root->fAxisContentItem;
    Start =
        rootRow && rootRow->AxisContentList() == Y ? rootRow->ListIndex() : Y->IndexConvert_LoadedToReal(F);
    Stop = Y->IndexConvert_LoadedToReal(L - 1);
    TxoDataList* roots = root->OwningDataList();
    if (roots && roots == fRootDataEntities) {
        // A next root that is not loaded has no row: nothing is loaded to find that out.
        const int next = root->ListIndex() + 1;
        if (next < roots->Count() && roots->IsLoaded(next)) {
            TNode* n = AsNode(roots->GetItems(next));
            if (n && n->fAxisContentItem && n->fAxisContentItem->AxisContentList() == Y)
                Stop = n->fAxisContentItem->ListIndex() - 1;
        }
    }
    if (Stop < Start) Start = Stop = aAxisContentItem->ListIndex();
}

void TxoGridTree::_OnDeleteOfUnloaded(TAxisContentList* aAxisContentList, int Start, int Stop) {
    if (!aAxisContentList || aAxisContentList != RowAxis() || fDestroying || !fRootDataEntities) return;
    TDepth clearing(fDeleteOfUnloaded);
    const int F = aAxisContentList->FixedItems();
    xo::TWatch<TxoDataList> roots(fRootDataEntities);
    for (int i = Stop - F; roots && i >= Start - F; --i)
        roots->Delete(i);
}
