// The tree control: construction, its lists and controller, the content operations, the
// controller's callbacks, the current entity and the top item.
#include "foundation/xoDoLater.h"
#include "platform/plForms.h"
#include "tree/xoTree.h"

#include <algorithm>

namespace {
// Runs a step that must not end a destructor with an exception.
template <class F> void Quietly(F&& aStep) {
    // Every exception from the step is swallowed.
    try {
        aStep();
    } catch (...) {
    }
}
} // namespace

// ---- Construction ---------------------------------------------------------------------------
TxoTree_ComBasic::TxoTree_ComBasic(TComponent* Owner)
    : TCustomTreeView(Owner), fClassOfDataList_Tree(ClassOf<TxoDataList_Tree>()),
      fClassOfDataEntity_Tree(ClassOf<TxoDataEntity_Tree>()) {
    fUpdating = false;
    fScrollBarHorz = true;
    fScrollBarVert = true;
    // Creates the lists and the controller; every content operation needs fRootDataList, which
    // stays null until this runs.
    InitializeInConstructor();
}

void TxoTree_ComBasic::FreeDeferred() {
    *fAlive = false; // freed inside a handler: whatever was running stops there
    TCustomTreeView::FreeDeferred();
}

TxoTree_ComBasic::~TxoTree_ComBasic() {
    *fAlive = false;
    // Any queued async selection that does run finds no entity to select.
    fCurrentDataEntity_Async_Mailbox = nullptr;
    Quietly([this] { EnsureDisplayUpToDate(); });
    // After this call ComponentState contains csDestroying. Clear then skips clearing each list
    // one by one and does not add the root list back.
    Destroying();
    Quietly([this] { Clear(); });
    // Must come after Clear, because Clear returns at once when either structure is already null.
    FreeStructures();
    // Cancels queued calls that would otherwise run on a freed tree.
    TDoLater::NeverMind(MakeMethod(this, &TxoTree_ComBasic::MakeSure_SelectedAndFocusedAreTheSame_Async));
    TDoLater::NeverMind(MakeMethod(this, &TxoTree_ComBasic::SetCurrentDataEntity_Async));
    // The native nodes go while this class, which they report to, still exists.
    Items()->Clear();
    fListOfTreeNodesToDelete.clear();
}

void TxoTree_ComBasic::InitializeInConstructor() {
    Initialize();
}

void TxoTree_ComBasic::FreeStructures() {
    if (fRootDataList) {
        TxoDataList_Tree* root = fRootDataList;
        // The field is nulled before freeing starts, so any code reached while the list is being
        // freed sees no root list. The list may outlive this call.
        fRootDataList = nullptr;
        root->FreeWheneverPossible();
    }
    if (fListOfDataListListInstances) {
        TxoDataList2lev* lists = fListOfDataListListInstances;
        fListOfDataListListInstances = nullptr;
        lists->FreeWheneverPossible();
    }
    // The controller is released last, after the lists that were created with it.
    fListController.reset();
}

void TxoTree_ComBasic::Initialize() {
    if (fRootDataList) {
        // Again: start over with an empty tree.
        Clear();
        FreeStructures();
    }
    // At design time the designer's nodes are kept.
    if (!ComponentState().Contains(csDesigning)) Items()->Clear();
    fListOfTreeNodesToDelete.clear();
    fFullSync = true;
    fListsOutOfDate.clear();
    // Bumped wherever auto-expansion may need to run again: here, on insertion, on an owner
    // change, on a new AutoExpandLevels value and on an unexplained content change.
    ++fAutoExpandWork;
    fListOfDataListListInstances = CreateDataList2Lev();
    fListOfDataListListInstances->AfterCreate();
    // This is -1, the same value SetMaxLevels stores for any negative input.
    fMaxLevels = -1;
    SetHideSelection(false);
    fMultiSelect = false;
    fAnchor = nullptr;
    // The controller must exist before the root list, because NewDataList receives it.
    fListController = std::make_unique<TxoListController_Tree>(this);
    fRootDataList = static_cast<TxoDataList_Tree*>(
        xo::NewDataList(fClassOfDataList_Tree, fListController.get(), fClassOfDataEntity_Tree));
    // The root list is always the registry's first entry; Clear relies on this and frees only
    // entries from index 1 upward.
    fListOfDataListListInstances->Add(fRootDataList);
    TxoListController_Tree* c = fListController.get();
    // The controller reports each list event through these handlers, which update the native
    // nodes.
    c->SetOnContentChanged([this](TxoDataList* l) { _ContentChanged(l); });
    c->SetOnSelectionChanged([this](TxoDataList* l, TxoDataEntity* e) { _SelectionChanged(l, e); });
    c->SetOnDeleteItem([this](TxoDataEntity* e) { _DeleteItem(e); });
    c->SetOnInsertItem([this](TxoDataEntity* e) { _InsertItem(e); });
    c->SetOnEnterOwnerAfterChange([this](TxoDataEntity* e) { _EnterOwnerAfterChange(e); });
    c->SetOnLeaveOwnerBeforeChange([this](TxoDataEntity* e) { _LeaveOwnerBeforeChange(e); });
    c->SetOnInfoPush([this](TxoDataEntity* e) { _OnInfoPush(e); });
    c->SetOnSortCompare([this](TxoDataEntity* a, TxoDataEntity* b) { return _SortCompare(a, b); });
    c->SetOnBeforeCanEditItem([this](TxoDataEntity* e) { _OnBeforeCanEditItem(e); });
    c->SetOnVisibleChanged([this](TxoDataEntity* e) { _OnVisibleChanged(e); });
    c->SetOnHandlePerformedMove([this](TxoDataEntity* e, int o, int n) { OnHandlePerformedMove(e, o, n); });
    SetOnCustomDrawItem([this](TCustomTreeView* s, TTreeNode* n, TCustomDrawState st, bool& d) {
        xoCustomDrawItem(s, n, st, d);
    });
    SetOnAdvancedCustomDrawItem([this](TCustomTreeView* s, TTreeNode* n, TCustomDrawState st,
                                       TCustomDrawStage sg, bool& pi,
                                       bool& d) { xoAdvancedCustomDrawItem(s, n, st, sg, pi, d); });
    SetDoubleBuffered(true);
}

TxoDataList2lev* TxoTree_ComBasic::CreateDataList2Lev() {
    return new TxoDataList2lev();
}

TxoDataList_Tree* TxoTree_ComBasic::CreateSubDataList(TxoDataEntity_Tree* theDataEntity) {
    // An existing list is returned as it is. A new list is linked both ways with its entity and
    // registered, so Clear and DeleteItemFrom can find it and free it.
    if (theDataEntity->fSubDataList) return theDataEntity->fSubDataList;
    auto* list = static_cast<TxoDataList_Tree*>(
        xo::NewDataList(fClassOfDataList_Tree, fListController.get(), fClassOfDataEntity_Tree));
    list->fOwningDataEntity = theDataEntity;
    theDataEntity->fSubDataList = list;
    if (fListOfDataListListInstances) fListOfDataListListInstances->Add(list);
    return list;
}

void TxoTree_ComBasic::Loaded() {
    TCustomTreeView::Loaded();
    // Nodes streamed in with the form are dropped, and the display is rebuilt from the entities.
    if (!ComponentState().Contains(csDesigning)) Items()->Clear();
    DisplayOutOfDate();
}

void TxoTree_ComBasic::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomTreeView::Notification(AComponent, Operation);
}

void TxoTree_ComBasic::CreateParams(TCreateParams& Params) {
    TCustomTreeView::CreateParams(Params);
    Params.Style |= TVS_LINESATROOT;
}

void TxoTree_ComBasic::CreateWnd() {
    TCustomTreeView::CreateWnd();
    // ApplyScrollBarSwitches does nothing while there is no window handle. Switches set before the
    // window existed, or lost when it was recreated, are applied here.
    ApplyScrollBarSwitches();
}

void TxoTree_ComBasic::SetFocus() {
    // Focus goes through the parent form so the form records this as its active control; the raw
    // window call is used only when there is no form.
    if (TForm* f = GetParentForm(this)) {
        f->FocusControl(this);
        return;
    }
    ::SetFocus(Handle());
}

// ---- Class references and properties --------------------------------------------------------
void TxoTree_ComBasic::SetClassOfDataList_Tree(TxoDataListClass Value) {
    // The class must both derive from the tree list and be creatable, because NewDataList
    // instantiates it. When either check fails, the exception leaves the previous class in place.
    if (!Value.InheritsFrom(ClassOf<TxoDataList_Tree>()) || !Value.CanCreate())
        throw Exception("The list class of a tree must be a TxoDataList_Tree");
    fClassOfDataList_Tree = Value;
}

void TxoTree_ComBasic::SetClassOfDataEntity_Tree(TxoDataEntityClass Value) {
    if (!Value.InheritsFrom(ClassOf<TxoDataEntity_Tree>()) || !Value.CanCreate())
        throw Exception("The entity class of a tree must be a TxoDataEntity_Tree");
    fClassOfDataEntity_Tree = Value;
}

void TxoTree_ComBasic::SetScrollBarHorz(bool Value) {
    fScrollBarHorz = Value;
    ApplyScrollBarSwitches();
}

void TxoTree_ComBasic::SetScrollBarVert(bool Value) {
    fScrollBarVert = Value;
    ApplyScrollBarSwitches();
}

void TxoTree_ComBasic::ApplyScrollBarSwitches() {
    if (!HandleAllocated()) return;
    ShowScrollBar(Handle(), SB_HORZ, fScrollBarHorz);
    ShowScrollBar(Handle(), SB_VERT, fScrollBarVert);
}

void TxoTree_ComBasic::SetDrawGridLines(bool Value) {
    // A repeated value skips the repaint.
    if (Value == FDrawGridLines) return;
    FDrawGridLines = Value;
    Invalidate();
}

void TxoTree_ComBasic::SetAutoExpandLevels(int Value) {
    fAutoExpandLevels = Value;
    ++fAutoExpandWork;
    DisplayOutOfDate();
}

void TxoTree_ComBasic::SetMaxLevels(int Value) {
    // For example, -5 is stored as -1 and 3 is stored as 3.
    fMaxLevels = Value < 0 ? -1 : Value;
    DisplayOutOfDate();
}

// ---- Content --------------------------------------------------------------------------------
TxoDataEntity_Tree* TxoTree_ComBasic::AddDataEntity(TxoDataEntity_Tree* theOwningNode) {
    // An owner from another tree throws. A null owner means the root list.
    if (theOwningNode && theOwningNode->Tree() != this) throw Exception("The entity belongs to another tree");
    TxoDataList_Tree* list = theOwningNode ? theOwningNode->SubDataList() : fRootDataList;
    return static_cast<TxoDataEntity_Tree*>(list->Add());
}

TxoDataEntity_Tree* TxoTree_ComBasic::InsertDataEntity(TxoDataEntity_Tree* theOwningNode, int theIndex) {
    if (theOwningNode && theOwningNode->Tree() != this) throw Exception("The entity belongs to another tree");
    TxoDataList_Tree* list = theOwningNode ? theOwningNode->SubDataList() : fRootDataList;
    return static_cast<TxoDataEntity_Tree*>(list->Insert(theIndex));
}

void TxoTree_ComBasic::RemoveDataEntity(TxoDataEntity_Tree* theDataEntity) {
    if (!theDataEntity || !theDataEntity->OwningDataList()) return;
    // The selection is cleared before removal, so the native tree does not keep a selected node
    // for an entity that is going away.
    if (theDataEntity->fTreeNode && theDataEntity->fTreeNode == Selected())
        TCustomTreeView::SetSelected(nullptr);
    theDataEntity->OwningDataList()->Remove(theDataEntity);
}

void TxoTree_ComBasic::ChangeOwner(TxoDataEntity_Tree* theDataEntityMoved, TxoDataEntity_Tree* theNewOwner) {
    // A null, self or foreign entity is ignored without an error.
    if (!theDataEntityMoved || !theNewOwner || theDataEntityMoved == theNewOwner) return;
    if (theDataEntityMoved->Tree() != this || theNewOwner->Tree() != this) return;
    // A subtree cannot move under itself.
    for (TxoDataEntity_Tree* a = theNewOwner->ParentNode(); a; a = a->ParentNode())
        if (a == theDataEntityMoved) return;
    TxoDataList_Tree* list = theNewOwner->SubDataList();
    if (!list) return;
    // Using LoadedCount as the index places the entity after its new owner's existing children.
    theDataEntityMoved->ChangeOwner(list, list->LoadedCount());
}

void TxoTree_ComBasic::Clear() {
    if (!fRootDataList || !fListOfDataListListInstances) return;
    fRootDataList->Clear();
    // During destruction the lists are not cleared one by one; they are only unlinked and freed.
    const bool destroying = ComponentState().Contains(csDestroying);
    TxoDataList2lev* lists = fListOfDataListListInstances;
    if (!destroying)
        for (int i = lists->Count() - 1; i >= 0; --i)
            if (TxoDataList* l = lists->Items(i)) l->Clear();
    // The walk stops at index 1 because index 0 is the root list. Each freed list is unlinked from
    // its owning entity first, so no entity keeps a pointer to a list being freed.
    for (int i = lists->Count() - 1; i >= 1; --i) {
        auto* l = dynamic_cast<TxoDataList_Tree*>(lists->Items(i));
        if (!l || l == fRootDataList) continue;
        if (l->fOwningDataEntity && l->fOwningDataEntity->fSubDataList == l)
            l->fOwningDataEntity->fSubDataList = nullptr;
        l->fOwningDataEntity = nullptr;
        l->FreeWheneverPossible();
    }
    lists->Clear();
    // The registry is emptied, and the root list is added back as its first entry unless the tree
    // is being destroyed.
    if (!destroying) lists->Add(fRootDataList);
}

// ---- The controller's callbacks -------------------------------------------------------------
void TxoTree_ComBasic::_InsertItem(TxoDataEntity* theDataEntity) {
    auto* e = dynamic_cast<TxoDataEntity_Tree*>(theDataEntity);
    if (!e) return;
    // The list of children is made when the entity first gets children (SubDataList). Its
    // node is put in order when it is made.
    auto* own = dynamic_cast<TxoDataList_Tree*>(e->OwningDataList());
    ++fAutoExpandWork;
    // The entity is watched because the application's handler may free it or move it.
    xo::TWatch<TxoDataEntity> alive(e);
    if (fOnInsertItem) fOnInsertItem(this, e);
    // If the entity is still in the same list after the handler, only that list is refreshed and
    // the list's next content change counts as explained. Otherwise the whole display is
    // refreshed.
    if (alive && own && e->OwningDataList() == own) {
        ListOutOfDate(own, e);
        // The list's content change that follows is this insertion.
        fContentChangeExplained.Watch(own);
    } else {
        DisplayOutOfDate();
    }
}

void TxoTree_ComBasic::_DeleteItem(TxoDataEntity* theDataEntity) {
    auto* e = dynamic_cast<TxoDataEntity_Tree*>(theDataEntity);
    if (!e) return;
    const xo::TWatch<TxoDataList> own(e->OwningDataList());
    DeleteItemFrom(e, own);
}

// The entity is being freed (it outlives these handlers); its owning list is not: a handler that
// removes the entity's parent frees the parent's list of children, which this one is leaving.
void TxoTree_ComBasic::DeleteItemFrom(TxoDataEntity_Tree* e, const xo::TWatch<TxoDataList>& theOwningList) {
    // Every reference the tree holds to the entity is dropped, so later async calls and top item
    // reports never touch it.
    if (fCurrentDataEntity_Async_Mailbox == e) fCurrentDataEntity_Async_Mailbox = nullptr;
    if (fLastTopItem == e) fLastTopItem = nullptr;
    if (fOnDataEntityDelete) fOnDataEntityDelete(this, e);
    if (fOnDeleteItem) fOnDeleteItem(this, e);
    TxoDataList_Tree* sub = e->fSubDataList;
    // The child list is taken out of the registry before it is freed, so Clear can never free it a
    // second time.
    if (sub && fListOfDataListListInstances) fListOfDataListListInstances->Remove(sub);
    CleanTreeNode(e);
    if (sub) {
        sub->Clear();
        // The entity is unlinked only if it still points at this same list.
        if (e->fSubDataList == sub) e->fSubDataList = nullptr;
        sub->fOwningDataEntity = nullptr;
        sub->FreeWheneverPossible();
    }
    // Its nodes are queued for deletion; nothing else changes in the native tree, and the
    // list's content change that follows is this removal.
    NodesOutOfDate();
    // If a handler has freed the owning list, the watch yields null. The next content change is
    // then handled as unexplained.
    fContentChangeExplained.Watch(theOwningList.Get());
}

void TxoTree_ComBasic::_ContentChanged(TxoDataList* thexoDataList) {
    // The explanation covers one change only. For example, an insertion into list L watches L, so
    // the following _ContentChanged(L) skips the reorder, and any later change to L is handled in
    // full.
    const bool explained = thexoDataList && fContentChangeExplained.Get() == thexoDataList;
    fContentChangeExplained.Watch(nullptr);
    // A changed list (sorted, for one) may need its nodes reordered; after an insertion or a
    // removal, which took care of their nodes, nothing else changed.
    if (!explained) {
        ++fAutoExpandWork; // entities loaded, for one
        if (auto* l = dynamic_cast<TxoDataList_Tree*>(thexoDataList)) {
            l->fNeedsSort = true;
            ListOutOfDate(l);
        } else {
            DisplayOutOfDate();
        }
    }
    if (fOnContentChanged) fOnContentChanged(this, thexoDataList);
}

void TxoTree_ComBasic::_SelectionChanged(TxoDataList* thexoDataList, TxoDataEntity* theDataEntity) {
    if (!theDataEntity) return;
    xo::TWatch<TxoDataEntity> alive(theDataEntity);
    EnsureDisplayUpToDate();
    // The display update may run handlers that free the entity, so the watch is checked before the
    // entity is used.
    if (!alive) return;
    if (auto* e = dynamic_cast<TxoDataEntity_Tree*>(theDataEntity))
        if (auto* n = static_cast<TTreeNode_xoSub*>(e->fTreeNode)) {
            // Repaints the node, showing the entity's text.
            if (n->Entity() == e)
                n->SetEntityText(e->fText, e->fText);
            else
                n->SetText(e->fText);
        }
    if (fOnSelectionChanged) fOnSelectionChanged(this, thexoDataList, theDataEntity);
}

void TxoTree_ComBasic::_OnInfoPush(TxoDataEntity* theDataEntity) {
    if (fOnInfoPush) fOnInfoPush(this, theDataEntity);
}

int TxoTree_ComBasic::_SortCompare(TxoDataEntity* the1, TxoDataEntity* the2) {
    // With no handler, every pair compares equal.
    return fOnSortCompare ? fOnSortCompare(the1, the2) : 0;
}

void TxoTree_ComBasic::_OnBeforeCanEditItem(TxoDataEntity* theDataEntity) {
    if (fOnBeforeCanEditItem) fOnBeforeCanEditItem(this, theDataEntity);
}

void TxoTree_ComBasic::_LeaveOwnerBeforeChange(TxoDataEntity*) {}

void TxoTree_ComBasic::_OnVisibleChanged(TxoDataEntity*) {}

void TxoTree_ComBasic::_EnterOwnerAfterChange(TxoDataEntity* theDataEntity) {
    auto* e = dynamic_cast<TxoDataEntity_Tree*>(theDataEntity);
    if (!e) return;
    auto* list = dynamic_cast<TxoDataList_Tree*>(e->OwningDataList());
    if (!list) return;
    ++fAutoExpandWork;
    list->fNeedsSort = true;
    TxoDataEntity_Tree* owner = list->fOwningDataEntity;
    if (TTreeNode* n = e->fTreeNode) {
        // An entity moved to the root has its node appended at the top level.
        if (!owner) {
            n->MoveTo(nullptr, naAdd);
        } else if (owner->fTreeNode && !owner->fHideNode) {
            // The owner has a child now: its placeholder goes.
            if (owner->fExpanderSubNode) RemoveNode(owner->fExpanderSubNode);
            n->MoveTo(owner->fTreeNode, naAddChild);
        } else {
            // Not shown under its new owner: made again when the owner is.
            CleanTreeNode(e);
        }
    } else if (e->fExpanderSubNode) {
        CleanTreeNode(e);
    }
    // The list is marked for sorting, so the next update puts the moved node in its ordered place.
    ListOutOfDate(list, e);
}

void TxoTree_ComBasic::OnHandlePerformedMove(TxoDataEntity* theDataEntity, int, int) {
    // Pending changes are flushed first, so the nodes exist before the list is marked for
    // reordering.
    EnsureDisplayUpToDate();
    // The ordering pass of the next update puts the node (with its children) at its place.
    if (auto* l = dynamic_cast<TxoDataList_Tree*>(theDataEntity->OwningDataList())) {
        l->fNeedsSort = true;
        ListOutOfDate(l);
    } else {
        DisplayOutOfDate();
    }
}

// ---- Current entity and top item ------------------------------------------------------------
TxoDataEntity_Tree* TxoTree_ComBasic::CurrentDataEntity() {
    EnsureDisplayUpToDate();
    // The display is updated first, so the selected node matches the entities.
    return GetDataEntityFromNode(Selected());
}

void TxoTree_ComBasic::SetCurrentDataEntity(TxoDataEntity_Tree* Value) {
    // An update runs before the selection moves (the entity gets its node then if it has none
    // yet); nothing else of the display changed.
    NodesOutOfDate();
    TDoLater::DoLater(MakeMethod(this, &TxoTree_ComBasic::SetCurrentDataEntity_Async), nullptr);
    // Only the latest value is kept. The async call reads it when it runs, so two calls in a row
    // select the second entity, and a null value clears the selection.
    fCurrentDataEntity_Async_Mailbox = Value;
}

void TxoTree_ComBasic::SetCurrentDataEntity_Async(TObject*) {
    EnsureDisplayUpToDate();
    TxoDataEntity_Tree* e = fCurrentDataEntity_Async_Mailbox;
    // An entity inside a collapsed part gets its node now, as it was asked for.
    TTreeNode* n = e ? MakeNodeFor(e) : nullptr;
    // DeleteItemFrom clears the mailbox when the entity is freed, and a new SetCurrentDataEntity
    // call replaces it; either case stops the selection here.
    if (e && fCurrentDataEntity_Async_Mailbox != e) return; // freed or replaced meanwhile
    TCustomTreeView::SetSelected(n);
}

void TxoTree_ComBasic::MakeSure_SelectedAndFocusedAreTheSame_Async(TObject*) {
    TxoDataEntity_Tree* cur = CurrentDataEntity();
    // Nothing happens when there is no current entity, or when it is already marked selected.
    // Otherwise every other mark is cleared first.
    if (!cur || cur->Selected()) return;
    ClearAllSelections();
    cur->SetSelected(true);
}

TxoDataEntity_Tree* TxoTree_ComBasic::TopItem() {
    TTreeNode* n = TCustomTreeView::TopItem();
    if (!n || n->Deleting()) return nullptr;
    auto* x = static_cast<TTreeNode_xoSub*>(n);
    // A node flagged as deleting, or one with a queue index of 0 or more, yields no entity.
    if (x->fxoDeleting || x->fxoQueueIndex >= 0) return nullptr;
    return GetDataEntityFromNode(n);
}

void TxoTree_ComBasic::SetTopItem(TxoDataEntity_Tree* Value) {
    if (Value) {
        if (TTreeNode* n = MakeNodeFor(Value)) {
            TScrollInfo horz;
            horz.fMask = SIF_POS;
            // The horizontal scroll position is saved and restored around SetTopItem, so bringing
            // an item to the top moves the view only vertically.
            bool haveHorz = HandleAllocated() && GetScrollInfo(Handle(), SB_HORZ, &horz);
            TCustomTreeView::SetTopItem(n);
            if (haveHorz) SetScrollInfo(Handle(), SB_HORZ, horz, false);
        }
    } else {
        TCustomTreeView::SetTopItem(nullptr);
    }
    // This is reported even when no node could be made. ReportTopItemChanged fires the event only
    // if the top entity actually differs.
    ReportTopItemChanged();
}

void TxoTree_ComBasic::ReportTopItemChanged() {
    TxoDataEntity_Tree* top = TopItem();
    // DeleteItemFrom clears fLastTopItem when that entity is freed, so the next report after that
    // fires the event.
    if (top == fLastTopItem) return;
    fLastTopItem = top;
    if (fOnTopItemChanged) fOnTopItemChanged(this);
}

// ---- Reads ----------------------------------------------------------------------------------
TxoDataEntity_Tree* TxoTree_ComBasic::GetDataEntityFromNode(TTreeNode* theNode) const {
    // A node from another tree's item list yields null.
    if (!theNode || theNode->Owner() != Items()) return nullptr;
    auto* x = static_cast<TTreeNode_xoSub*>(theNode);
    // The node's data, when it is the entity the node was made for.
    TxoDataEntity_Tree* e = x->Entity();
    // The node's data must still equal the entity it was made for; a node holding other data
    // yields null.
    return e && theNode->Data() == e ? e : nullptr;
}

TxoDataEntity_Tree* TxoTree_ComBasic::GetDataEntityAt(int X, int Y) {
    return GetDataEntityFromNode(GetNodeAt(X, Y));
}

TRect TxoTree_ComBasic::GetRect(TxoDataEntity_Tree* theDataEntity) {
    // The rectangle (-1, -1, -1, -1) is returned when there is no window, no entity or no node.
    if (!HandleAllocated() || !theDataEntity || !theDataEntity->fTreeNode) return TRect(-1, -1, -1, -1);
    return theDataEntity->fTreeNode->DisplayRect(true);
}

TxoDataEntity_Tree* TxoTree_ComBasic::GetNextVisible(TxoDataEntity_Tree* theDataEntity) {
    if (!theDataEntity) return nullptr;
    // An entity without a node is returned as it is.
    if (!theDataEntity->fTreeNode) return theDataEntity;
    return GetDataEntityFromNode(theDataEntity->fTreeNode->GetNextVisible());
}

TxoDataEntity_Tree* TxoTree_ComBasic::GetPrevVisible(TxoDataEntity_Tree* theDataEntity) {
    if (!theDataEntity) return nullptr;
    if (!theDataEntity->fTreeNode) return theDataEntity;
    return GetDataEntityFromNode(theDataEntity->fTreeNode->GetPrevVisible());
}

TxoDataEntity_Tree* TxoTree_ComBasic::GetDataEntityFromRow(int theRow) {
    if (theRow < 0 || !fRootDataList) return nullptr;
    struct Frame {
        TxoDataList* list;
        int pos;
    };
    // The walk uses an explicit stack in place of recursion and counts visible rows in pre-order.
    // For example, with expanded A holding child B, followed by C, the rows are A=0, B=1, C=2. If
    // A is collapsed, B's node is not visible and C becomes row 1.
    std::vector<Frame> stack{{fRootDataList, 0}};
    int row = 0;
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.pos >= f.list->LoadedCount()) {
            stack.pop_back();
            continue;
        }
        auto* e = dynamic_cast<TxoDataEntity_Tree*>(f.list->GetLoaded(f.pos++));
        // The walk goes top-down, so the parent is known to be visible.
        if (!e || !e->fTreeNode || !e->fTreeNode->IsVisible()) continue;
        if (row++ == theRow) return e;
        // Empty child lists are not pushed.
        if (e->fSubDataList && e->fSubDataList->LoadedCount() > 0) stack.push_back({e->fSubDataList, 0});
    }
    return nullptr;
}

bool TxoTree_ComBasic::NeedsDummyNode(TxoDataEntity_Tree*) {
    // The base tree answers true for every entity, so the popup makes each entity a sub-menu.
    return true;
}
