// Grid tree nodes and their lists: payload, tree order, visibility, expansion and disposal.
#include "grid/xoGridTree.h"

#include "gridengine/xoBabGridContent.h"

#include <climits>

namespace {
using TNode = TxoDataEntity_GridTreeNode;

// Answers null for any entity that is not a grid-tree node, so the callers below stop walking when
// they meet one.
TNode* AsNode(TxoDataEntity* e) {
    return dynamic_cast<TNode*>(e);
}
} // namespace

// ---- TxoDataEntity_GridTreeNode -------------------------------------------------------------

TxoDataEntity_GridTreeNode::TxoDataEntity_GridTreeNode() = default;

// The sub-list's pointer back to this node is cut before the list is freed, so the list never
// reaches a node that is being destroyed. Any exception is swallowed because it must not leave a
// destructor.
TxoDataEntity_GridTreeNode::~TxoDataEntity_GridTreeNode() {
    // Freed without CleanForFree (deleted directly): the children go quietly with the node.
    if (fSubDataList) {
        TxoDataList_GridTree* sub = fSubDataList;
        fSubDataList = nullptr;
        sub->fOwningDataEntity = nullptr;
        try {
            sub->FreeWheneverPossible();
        } catch (...) {
        }
    }
}

void TxoDataEntity_GridTreeNode::AfterCreate(TxoDataList* thexoDataList) {
    TxoDataEntity::AfterCreate(thexoDataList);
    fCanEdit = true;
}

// fLeftWithRow keeps whether the node had a row before that row is taken from it. The row's Value2
// is cleared only while it still points here. The row is dropped from the axis only while the tree
// is not being destroyed; the tree's destructor leaves the grid its rows.
void TxoDataEntity_GridTreeNode::CleanForFree() {
    TxoGridTree* tree = GridTree();
    fLeftWithRow = fAxisContentItem != nullptr;
    if (TAxisContentItem* row = fAxisContentItem) {
        fAxisContentItem = nullptr;
        if (row->Value2() == this) row->SetValue2(nullptr);
        if (tree && !tree->fDestroying)
            if (TAxisContentList* axis = row->AxisContentList()) axis->Drop(row->ListIndex());
    }
    // Children are freed only while the node still stands in a list.
    if (fDataList) DeInitSubList();
    TxoDataEntity::CleanForFree();
}

// fSubDataList is cleared first, so anything that runs during Clear sees no sub-list. The watch is
// needed because Clear's callbacks may free the list; the owner link is cut and freeing is
// requested only if the list survived.
void TxoDataEntity_GridTreeNode::DeInitSubList() {
    TxoDataList_GridTree* sub = fSubDataList;
    if (!sub) return;
    fSubDataList = nullptr;
    xo::TWatch<TxoDataList> alive(sub);
    if (TxoGridTree* tree = sub->fGridTree)
        if (tree->fAllSubLists) tree->fAllSubLists->Remove(sub);
    sub->Clear();
    if (alive) {
        sub->fOwningDataEntity = nullptr;
        sub->FreeWheneverPossible();
    }
}

TxoGridTree* TxoDataEntity_GridTreeNode::GridTree() const {
    auto* list = dynamic_cast<TxoDataList_GridTree*>(fDataList);
    return list ? list->fGridTree : nullptr;
}

TxoDataEntity_GridTreeNode* TxoDataEntity_GridTreeNode::ParentNode() const {
    auto* list = dynamic_cast<TxoDataList_GridTree*>(fDataList);
    return list ? list->fOwningDataEntity : nullptr;
}

// Counts the steps up through the owning lists: a root gives 0, and a grandchild of a root gives
// 2.
int TxoDataEntity_GridTreeNode::GetLevel() const {
    int level = 0;
    for (const TNode* p = ParentNode(); p; p = p->ParentNode())
        ++level;
    return level;
}

// Repeated calls return the same list. A node whose list has no tree answers null each time and
// creates nothing.
TxoDataList_GridTree* TxoDataEntity_GridTreeNode::GetSubDataList() {
    if (!fSubDataList) {
        TxoGridTree* tree = GridTree();
        if (!tree) return nullptr; // a node that has left its tree gets no children
        fSubDataList = tree->NewSubList(this);
    }
    return fSubDataList;
}

int TxoDataEntity_GridTreeNode::SubDataListCount() const {
    return fSubDataList ? fSubDataList->Count() : 0;
}

// ---- Tree order -----------------------------------------------------------------------------

TxoDataEntity_GridTreeNode* TxoDataEntity_GridTreeNode::GetNext() {
    // The first child comes next. Without children, the walk climbs to the nearest node on the
    // path, this one included, that has a following sibling. For the last descendant of the last
    // root the walk runs out and answers null.
    if (SubDataListCount() > 0) return AsNode(fSubDataList->GetItems(0));
    for (TNode* n = this; n; n = n->ParentNode()) {
        TxoDataList* list = n->OwningDataList();
        // A node that stands in no list ends the walk.
        if (!list) return nullptr;
        const int i = n->ListIndex();
        if (i + 1 < list->Count()) return AsNode(list->GetItems(i + 1));
    }
    return nullptr;
}

TxoDataEntity_GridTreeNode* TxoDataEntity_GridTreeNode::GetPrev() {
    TxoDataList* list = OwningDataList();
    if (!list) return nullptr;
    const int i = ListIndex();
    // The first entity of a list is preceded by its parent; the first root has no predecessor and
    // answers null.
    if (i <= 0) return ParentNode();
    TNode* n = AsNode(list->GetItems(i - 1));
    // The predecessor of any other node is the deepest last descendant of its previous sibling.
    while (n && n->SubDataListCount() > 0)
        n = AsNode(n->fSubDataList->GetItems(n->fSubDataList->Count() - 1));
    return n;
}

TxoDataEntity_GridTreeNode* TxoDataEntity_GridTreeNode::GetNextVisible() {
    TNode* n = GetNext();
    while (n && !n->IsVisible())
        n = n->GetNext();
    return n;
}

TxoDataEntity_GridTreeNode* TxoDataEntity_GridTreeNode::GetPrevVisible() {
    TNode* n = GetPrev();
    while (n && !n->IsVisible())
        n = n->GetPrev();
    return n;
}

bool TxoDataEntity_GridTreeNode::IsVisible() const {
    // Every node on the path to the root is checked. Any hidden node, or any collapsed ancestor,
    // makes the result false; a root's own expansion does not count.
    for (const TNode* n = this; n; n = n->ParentNode()) {
        if (n->fHideNode) return false;
        const TNode* parent = n->ParentNode();
        if (parent && !parent->fExpanded) return false;
    }
    return true;
}

// ---- Rows and visibility ----------------------------------------------------------------------

void TxoDataEntity_GridTreeNode::InitGridRow() {
    if (TxoGridTree* tree = GridTree()) tree->InitRowOf(this);
}

void TxoDataEntity_GridTreeNode::UpdateVisibility() {
    if (TxoGridTree* tree = GridTree()) tree->UpdateVisibilityOf(this);
}

void TxoDataEntity_GridTreeNode::SetExpanded(bool Value) {
    if (Value == fExpanded) return;
    TxoGridTree* tree = GridTree();
    // The handler may free the node or set fExpanded itself. Both are checked again afterwards,
    // along with a veto through allow.
    xo::TWatch<TxoDataEntity> self(this);
    bool allow = true;
    if (tree) {
        const TOnExpandCollapseEvent handler = Value ? tree->fOnExpand : tree->fOnCollapse;
        if (handler) handler(tree, this, allow);
    }
    if (!self || !allow || Value == fExpanded) return;
    fExpanded = Value;
    if (Value && !fSubDataListInitiated) {
        // Marked before the owner runs, so that an expansion from inside the fill asks only once.
        fSubDataListInitiated = true;
        if (tree) {
            try {
                tree->_InitSubDataList(this);
            } catch (...) {
                // On failure the flag is reset so that the next expansion asks again. Visibility
                // is brought up to date, then the exception goes on.
                if (self) {
                    fSubDataListInitiated = false;
                    if (TxoGridTree* t = GridTree()) t->UpdateVisibilityOf(this);
                }
                throw;
            }
        }
        if (!self) return;
    }
    // The tree is read again because the fill may have moved the node or detached it.
    if (TxoGridTree* t = GridTree()) t->UpdateVisibilityOf(this);
}

void TxoDataEntity_GridTreeNode::RequestRepaint() {
    TxoGridTree* tree = GridTree();
    // No repaint without a grid cell or while the tree is being destroyed. Otherwise the viewer
    // cell's selection-change event is triggered.
    if (!tree || !tree->fGridCell || tree->fDestroying) return;
    if (TBabGridCellForViewer* viewer = tree->fGridCell->GetViewerGridCell())
        viewer->SelectionChangeEvent()->TriggerEvent(nullptr);
}

void TxoDataEntity_GridTreeNode::SetImageIndex(int Value) {
    if (Value == fImageIndex) return;
    fImageIndex = Value;
    RequestRepaint();
}

void TxoDataEntity_GridTreeNode::SetSelectedIndex(int Value) {
    if (Value == fSelectedIndex) return;
    fSelectedIndex = Value;
    RequestRepaint();
}

// There is no equality check, so visibility is updated on every call.
void TxoDataEntity_GridTreeNode::Set_HideNode(bool Value) {
    fHideNode = Value;
    UpdateVisibility();
}

// ---- TxoDataList_GridTree -------------------------------------------------------------------

TxoDataList_GridTree::TxoDataList_GridTree() = default;

TxoDataList_GridTree::~TxoDataList_GridTree() = default;

void TxoDataList_GridTree::AddUnloaded(int count) {
    TAxisContentList* axis = nullptr;
    // Only the root list of a tree that is not being destroyed grows the axis. Example: an axis
    // count of INT_MAX-5 with count 10 throws before either count changes.
    if (fGridTree && fGridTree->fRootDataEntities == this && !fGridTree->fDestroying)
        axis = fGridTree->RowAxis();
    // Both counts must grow, or neither.
    if (axis && count > 0 && count > INT_MAX - axis->Count()) throw EListError("Axis count overflow");
    xo::TWatch<TxoDataList> self(this);
    {
        // The rows follow below, all at once, rather than from the base's report.
        TxoGridTree* tree = fGridTree;
        // The raised counter tells the tree that rows are being added here. Done lowers it on
        // every exit, a throw included, but only while the list is still alive.
        if (tree) ++tree->fAddingUnloaded;
        struct Done {
            xo::TWatch<TxoDataList>& self;
            TxoGridTree* tree;
            ~Done() {
                if (self && tree) --tree->fAddingUnloaded;
            }
        } done{self, tree};
        TxoDataList::AddUnloaded(count);
    }
    // Nothing more is done if the list was freed, nothing was added, or this is not the root list.
    if (!self || count <= 0 || !axis) return;
    // The callbacks of the base may have detached the grid meanwhile.
    if (fGridTree && fGridTree->RowAxis() == axis) axis->AddUnloaded(count);
}
