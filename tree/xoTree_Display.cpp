// Mirroring the entities into the native tree: the lazy rebuild, the synchronisation of one
// entity with its node, the deletion queue, the ordering pass and the automatic expansion.
#include "tree/xoTree.h"

#include <algorithm>
#include <deque>
#include <typeinfo>

// Names the entity the next node made is for (see CreateNode), until it is made or the
// making fails.
struct TxoTree_ComBasic::TNodeFor {
    TxoTree_ComBasic* tree;
    TNodeFor(TxoTree_ComBasic* aTree, TxoDataEntity_Tree* E, bool aPlaceholder) : tree(aTree) {
        tree->fNodeFor = E;
        tree->fNodeForPlaceholder = aPlaceholder;
    }
    ~TNodeFor() { tree->fNodeFor = nullptr; }
    TNodeFor(const TNodeFor&) = delete;
    TNodeFor& operator=(const TNodeFor&) = delete;
};

void TxoTree_ComBasic::DisplayOutOfDate() {
    fDisplayOutOfDate = true;
    fFullSync = true;
    fListsOutOfDate.clear();
    if (fUpdating) fChangedWhileUpdating = true;
    RequestRepaint();
}

void TxoTree_ComBasic::ListOutOfDate(TxoDataList* aList, TxoDataEntity_Tree* anEntity) {
    if (!aList) {
        DisplayOutOfDate();
        return;
    }
    fDisplayOutOfDate = true;
    if (fUpdating) fChangedWhileUpdating = true;
    if (!fFullSync) {
        // A burst of changes costs no more than one walk of everything.
        if (fListsOutOfDate.size() > 64) {
            DisplayOutOfDate();
            return;
        }
        bool queued = false;
        for (auto& p : fListsOutOfDate)
            queued = queued || (p.list.Get() == aList && (p.whole || p.entity.Get() == anEntity));
        if (!queued) fListsOutOfDate.push_back({xo::TWatch<TxoDataList>(aList), xo::TWatch<TxoDataEntity>(anEntity), !anEntity});
    }
    RequestRepaint();
}

void TxoTree_ComBasic::NodesOutOfDate() {
    fDisplayOutOfDate = true;
    if (fUpdating) fChangedWhileUpdating = true;
    RequestRepaint();
}

void TxoTree_ComBasic::EndUpdate() {
    Items()->EndUpdate();
    if (!fExpandDeferred || Items()->Updating() || fUpdating || fExpanding || fAutoExpanding != 0) return;
    fExpandDeferred = false;
    // One walk for the whole bracket: changes made by handlers meanwhile stay marked by it.
    EnsureDisplayUpToDate();
}

void TxoTree_ComBasic::EnsureDisplayUpToDate() {
    if (!fDisplayOutOfDate || fUpdating || fExpanding) return;
    fDisplayOutOfDate = false;
    fChangedWhileUpdating = false;
    fExpandDeferred = false; // this update shows it
    if (fRealoadOfTreeNodesDetected) {
        // Nodes that the control did not make: start the mirror afresh.
        fRealoadOfTreeNodesDetected = false;
        Items()->Clear();
        fFullSync = true;
    }
    auto alive = fAlive;
    UpdateDisplay();
    if (!*alive) return;
    ++fUpdateDisplayCount;
    // Entities changed by handlers while the display was updated are shown at the next paint.
    fDisplayOutOfDate = fChangedWhileUpdating;
    fChangedWhileUpdating = false;
    if (fDisplayOutOfDate) Invalidate();
    HandleAutoExpand();
}

// ---- One pass -------------------------------------------------------------------------------
void TxoTree_ComBasic::UpdateDisplay() {
    if (ComponentState().Contains(csDestroying) || !fRootDataList) return;
    fUpdating = true;
    fUpdating_Selected = Selected();
    fUpdating_TopItem = TCustomTreeView::TopItem();
    fScrollInfo_Before = TScrollInfo();
    fScrollInfo_Before.fMask = SIF_POS;
    const bool haveHorz = HandleAllocated() && GetScrollInfo(Handle(), SB_HORZ, &fScrollInfo_Before);
    auto alive = fAlive;
    auto restore = [this, &alive, haveHorz] {
        if (!*alive) return;
        // A remembered node that ended up inside a collapsed parent stays where the collapse
        // put the selection: restoring it would expand the parent again.
        TTreeNode* sel = fUpdating_Selected;
        if (sel != Selected() && (!sel || sel->IsVisible())) TCustomTreeView::SetSelected(sel);
        if (!*alive) return;
        TTreeNode* top = fUpdating_TopItem;
        if (top && top->IsVisible()) TCustomTreeView::SetTopItem(top);
        if (haveHorz && fScrollInfo_Before.nPos >= 0) {
            fScrollInfo_After = TScrollInfo();
            fScrollInfo_After.fMask = SIF_POS;
            GetScrollInfo(Handle(), SB_HORZ, &fScrollInfo_After);
            if (fScrollInfo_After.nPos != fScrollInfo_Before.nPos)
                SetScrollInfo(Handle(), SB_HORZ, fScrollInfo_Before, false);
        }
    };
    struct Done {
        TxoTree_ComBasic* t;
        const TAliveFlag& alive; // declared before: outlives this
        ~Done() {
            if (!*alive) return;
            t->fUpdating_Selected = nullptr;
            t->fUpdating_TopItem = nullptr;
            t->fUpdating = false;
        }
    } done{this, alive};
    // The guard ends the native update (if one began) after the restoring.
    TxoBeginUpdate guard([this] { Items()->BeginUpdate(); },
                         [this, &alive] {
                             if (*alive) Items()->EndUpdate();
                         });
    // A walk that did not finish leaves the whole display to the next update.
    struct Unfinished {
        TxoTree_ComBasic* t;
        const TAliveFlag& alive; // declared before: outlives this
        bool done = false;
        ~Unfinished() {
            if (!done && *alive) t->fFullSync = true;
        }
    } unfinished{this, alive};
    const bool wasFull = fFullSync;
    fFullSync = false;
    try {
        SyncAll(guard, wasFull);
        unfinished.done = true;
    } catch (...) {
        try {
            restore();
        } catch (...) {
        }
        throw;
    }
    restore();
}

void TxoTree_ComBasic::SyncFrom(TxoDataList* aList, bool aVisible, TxoBeginUpdate& guard, bool aNoteWalked) {
    auto alive = fAlive;
    // Every entity with its node, top-down.
    // The lists walked are the tree's own, so their entities are TxoDataEntity_Tree.
    struct Frame {
        xo::TWatch<TxoDataList> list;
        int pos = 0;
        bool visible; // the nodes of this list's entities are visible natively
        xo::TWatch<TxoDataEntity> prev; // the last entity of the list synced with a node
        Frame(TxoDataList* l, bool v) : list(l), visible(v) {}
    };
    std::deque<Frame> stack;
    stack.emplace_back(aList, aVisible);
    while (!stack.empty() && *alive) {
        Frame& f = stack.back();
        TxoDataList* list = f.list.Get();
        if (!list || f.pos >= list->LoadedCount()) {
            stack.pop_back();
            continue;
        }
        if (f.pos == 0 && aNoteWalked) NoteWalked(list);
        const bool visible = f.visible;
        auto* e = static_cast<TxoDataEntity_Tree*>(list->GetLoaded(f.pos++));
        bool childrenVisible = false;
        xo::TWatch<TxoDataEntity> current(e);
        TxoDataList_Tree* children =
            SyncEntity(e, visible, guard, childrenVisible, static_cast<TxoDataEntity_Tree*>(f.prev.Get()));
        if (current && e->fTreeNode && e->OwningDataList() == list) f.prev.Watch(e);
        if (children && *alive) stack.emplace_back(children, childrenVisible);
    }
}

void TxoTree_ComBasic::SyncAll(TxoBeginUpdate& guard, bool full) {
    auto alive = fAlive;
    // What to walk: everything, or only the lists that changed (taken now: changes made while
    // walking are for the next update).
    std::vector<TPendingSync> pending;
    pending.swap(fListsOutOfDate);
    for (auto& w : fListsWalked)
        if (auto* l = static_cast<TxoDataList_Tree*>(w.Get())) l->fSortQueued = false;
    fListsWalked.clear();
    if (full) {
        SyncFrom(fRootDataList, true, guard, true);
    } else {
        for (auto& p : pending) {
            auto* l = static_cast<TxoDataList_Tree*>(p.list.Get());
            if (!l || !*alive) continue;
            auto* one = static_cast<TxoDataEntity_Tree*>(p.entity.Get());
            if (!p.whole && (!one || one->OwningDataList() != l)) continue; // gone or moved on
            TxoDataEntity_Tree* owner = l->fOwningDataEntity;
            TxoDataList_Tree* children = nullptr;
            bool childrenVisible = true;
            bool whole = p.whole;
            if (l == fRootDataList) {
                children = l;
            } else {
                // Under an entity: as the full walk reaches it, through the owner (which may
                // need its placeholder); nothing while the owner has no node: the list shows
                // when the owner does.
                if (!owner || owner->OwningDataList() == nullptr || !owner->fTreeNode) continue;
                xo::TWatch<TxoDataEntity> ownerAlive(owner);
                childrenVisible = false;
                // Children that waited behind the placeholder until now are mirrored as a whole.
                whole = whole || !owner->fChildrenMirrored;
                children = SyncEntity(owner, owner->fTreeNode->IsVisible(), guard, childrenVisible);
                if (!*alive || !ownerAlive) continue;
            }
            if (children != l) continue;
            if (whole) {
                SyncFrom(l, childrenVisible, guard, true);
                continue;
            }
            // One entity of the list, with what is below it.
            NoteWalked(l);
            bool belowVisible = false;
            TxoDataList_Tree* below = SyncEntity(one, childrenVisible, guard, belowVisible);
            if (below && *alive) SyncFrom(below, belowVisible, guard, true);
        }
    }
    if (!*alive) return;

    // The queued nodes, one by one; each takes itself out of the queue as it goes.
    while (!fListOfTreeNodesToDelete.empty() && *alive) {
        TTreeNode_xoSub* n = fListOfTreeNodesToDelete.back();
        if (n == fUpdating_Selected) fUpdating_Selected = nullptr;
        if (n == fUpdating_TopItem) fUpdating_TopItem = nullptr;
        if (n->Deleting()) {
            Dequeue(n);
            continue;
        }
        guard.Mark();
        n->Delete();
    }
    if (!*alive) return;
    SortPass(guard, false);
    for (auto& w : fListsWalked)
        if (auto* l = static_cast<TxoDataList_Tree*>(w.Get())) l->fSortQueued = false;
    fListsWalked.clear();
}

void TxoTree_ComBasic::NeedsSortNow(TxoDataList_Tree* aList) {
    aList->fNeedsSort = true;
    NoteWalked(aList);
}

void TxoTree_ComBasic::NoteWalked(TxoDataList* aList) {
    auto* l = static_cast<TxoDataList_Tree*>(aList);
    if (!l->fNeedsSort || l->fSortQueued) return;
    l->fSortQueued = true;
    fListsWalked.emplace_back(l);
}

TTreeNode* TxoTree_ComBasic::AddNodeInOrder(TxoDataEntity_Tree* E, TTreeNode* aParentNode,
                                            TxoDataEntity_Tree* aPrev) {
    auto* own = static_cast<TxoDataList_Tree*>(E->OwningDataList());
    TNodeFor nodeFor(this, E, false);
    TTreeNode* last = aParentNode ? aParentNode->GetLastChild() : Items()->GetLastRootNode();
    // After the node of the entity synced just before it, when that node is the last one.
    if (!last || (aPrev && aPrev->fTreeNode == last)) return Items()->AddChildObject(aParentNode, E->fText, E);
    const int pos = E->ListIndex() - own->UnloadedPreCount();
    if (pos > 0 && pos <= own->LoadedCount() &&
        static_cast<TxoDataEntity_Tree*>(own->GetLoaded(pos - 1))->fTreeNode == last)
        return Items()->AddChildObject(aParentNode, E->fText, E);
    // Before the node of one of the next few entities of the list.
    for (int i = pos + 1; pos >= 0 && i < std::min(own->LoadedCount(), pos + 9); ++i) {
        auto* next = static_cast<TxoDataEntity_Tree*>(own->GetLoaded(i));
        TTreeNode* n = next->fTreeNode;
        if (n && n->Parent() == aParentNode && !n->Deleting()) return Items()->InsertObject(n, E->fText, E);
    }
    // Appended: the ordering pass puts it among its siblings.
    TTreeNode* n = Items()->AddChildObject(aParentNode, E->fText, E);
    NeedsSortNow(own);
    return n;
}

// Brings one entity's node in line with the entity; answers the list of children to walk
// next (none when the node's children wait behind a placeholder, or the entity is hidden).
TxoDataList_Tree* TxoTree_ComBasic::SyncEntity(TxoDataEntity_Tree* E, bool aNodeVisible,
                                               TxoBeginUpdate& aGuard, bool& aChildrenVisible,
                                               TxoDataEntity_Tree* aPrev) {
    TTreeNode* N = E->fTreeNode;
    if (E->fHideNode) {
        if (N || E->fExpanderSubNode) {
            aGuard.Mark();
            CleanTreeNode(E);
        }
        return nullptr;
    }
    TxoDataEntity_Tree* P = static_cast<TxoDataList_Tree*>(E->OwningDataList())->fOwningDataEntity;
    TTreeNode* parentNode = P ? P->fTreeNode : nullptr;
    if (P && !parentNode) return nullptr; // the parent is not shown
    xo::TWatch<TxoDataEntity> alive(E);
    bool newNode = false;
    if (!N) {
        aGuard.Mark();
        if (P && P->fExpanderSubNode) {
            // The parent's placeholder becomes the first child's node.
            N = P->fExpanderSubNode;
            P->fExpanderSubNode = nullptr;
            static_cast<TTreeNode_xoSub*>(N)->SetPlaceholderOf(nullptr);
        } else {
            N = AddNodeInOrder(E, parentNode, aPrev);
            Bind(E, N);
            if (P && P->fExpanded && !parentNode->Expanded()) {
                xo::TWatch<TxoDataEntity> parentAlive(P);
                parentNode->SetExpanded(true);
                if (!alive || !parentAlive || E->fTreeNode != N || P->fTreeNode != parentNode) return nullptr;
            }
        }
        // An entity that is expanded already gets its placeholder only if its node stays
        // collapsed below: expanding a childless node takes the placeholder away at once.
        newNode = true;
        if (!E->fExpanded) AddPlaceholder(E, N);
    } else if (N->Parent() != parentNode) {
        // A node left behind by a change the control did not follow: under its owner again.
        aGuard.Mark();
        N->MoveTo(parentNode, naAddChild);
        NeedsSortNow(static_cast<TxoDataList_Tree*>(E->OwningDataList()));
    }
    Bind(E, N);
    if (static_cast<TTreeNode_xoSub*>(N)->UseEntityText()) aGuard.Mark();
    if (N->ImageIndex() != E->fImageIndex) {
        aGuard.Mark();
        N->SetImageIndex(E->fImageIndex);
    }
    if (N->SelectedIndex() != E->fSelectedIndex) {
        aGuard.Mark();
        N->SetSelectedIndex(E->fSelectedIndex);
    }
    if (N->Expanded() != E->fExpanded) {
        aGuard.Mark();
        if (newNode && E->fExpanded && ExpandsQuietly(E, N)) {
            ShowExpandedQuietly(N);
        } else {
            N->SetExpanded(E->fExpanded);
            if (!alive || E->fTreeNode != N) return nullptr;
        }
    }
    if (newNode && !N->Expanded()) AddPlaceholder(E, N); // the expansion was refused
    aChildrenVisible = aNodeVisible && N->Expanded();
    if (E->ChildCount() > 0 && !N->Expanded() && !E->fChildrenMirrored) {
        // Native nodes only where they can be seen or are asked for: the children of a
        // collapsed node wait behind a placeholder (which gives the node its expand button)
        // until it expands or one of them is wanted.
        if (!E->fExpanderSubNode && !N->getFirstChild()) {
            aGuard.Mark();
            TNodeFor nodeFor(this, E, true);
            TTreeNode* ph = Items()->AddChildObject(N, TTreeNode_xoSub::PlaceholderText(), nullptr);
            static_cast<TTreeNode_xoSub*>(ph)->SetPlaceholderOf(E);
            E->fExpanderSubNode = ph;
        }
        if (E->fExpanderSubNode) return nullptr;
    }
    if (E->ChildCount() > 0) E->fChildrenMirrored = true;
    if (aNodeVisible || !E->fExpanderSubNode || E->fChildrenMirrored) return E->fSubDataList;
    return nullptr;
}

// A node just made for an expanded entity: its expansion's notifications would reach only
// this class's own handling, which has nothing to do for a node without children or
// placeholder, when the application handles no expansion and the control is of this library's
// own classes (a derived class may listen to the notifications).
bool TxoTree_ComBasic::ExpandsQuietly(TxoDataEntity_Tree* E, TTreeNode* N) const {
    if (ExpansionHandled() || ComponentState().Contains(csDesigning)) return false;
    if (N->getFirstChild() || E->fExpanderSubNode) return false;
    const std::type_info& t = typeid(*this);
    return t == typeid(TxoTree) || t == typeid(TxoTree_ComBasic);
}

void TxoTree_ComBasic::AddPlaceholder(TxoDataEntity_Tree* E, TTreeNode* N) {
    if (E->ChildCount() == 0 && !E->fExpanderSubNode && !N->getFirstChild() && NeedsDummyNode(E) &&
        (fMaxLevels == -1 || N->Level() < fMaxLevels - 1)) {
        TNodeFor nodeFor(this, E, true);
        TTreeNode* ph = Items()->AddChildObject(N, TTreeNode_xoSub::PlaceholderText(), nullptr);
        static_cast<TTreeNode_xoSub*>(ph)->SetPlaceholderOf(E);
        E->fExpanderSubNode = ph;
    }
}

TTreeNode* TxoTree_ComBasic::MakeNodeFor(TxoDataEntity_Tree* theDataEntity) {
    if (!theDataEntity || theDataEntity->Tree() != this) return nullptr;
    if (!theDataEntity->fTreeNode) {
        for (TxoDataEntity_Tree* a = theDataEntity->ParentNode(); a; a = a->ParentNode())
            a->fChildrenMirrored = true;
        DisplayOutOfDate();
    }
    EnsureDisplayUpToDate();
    return theDataEntity->fTreeNode;
}

void TxoTree_ComBasic::Bind(TxoDataEntity_Tree* E, TTreeNode* N) {
    auto* x = static_cast<TTreeNode_xoSub*>(N);
    if (E->fTreeNode && E->fTreeNode != N) {
        auto* old = static_cast<TTreeNode_xoSub*>(E->fTreeNode);
        if (old->Entity() == E) old->SetEntity(nullptr);
    }
    if (x->Entity() && x->Entity() != E && x->Entity()->fTreeNode == N) x->Entity()->fTreeNode = nullptr;
    E->fTreeNode = N;
    x->SetEntity(E);
    if (N->Data() != E) N->SetData(E);
}

// ---- The deletion queue ---------------------------------------------------------------------
void TxoTree_ComBasic::CleanTreeNode(TxoDataEntity_Tree* theDataEntity) {
    std::vector<TxoDataEntity_Tree*> todo{theDataEntity};
    while (!todo.empty()) {
        TxoDataEntity_Tree* e = todo.back();
        todo.pop_back();
        if (e->fTreeNode) RemoveNode(e->fTreeNode);
        if (e->fExpanderSubNode) RemoveNode(e->fExpanderSubNode);
        e->fChildrenMirrored = false; // made again behind a placeholder with the node
        if (TxoDataList_Tree* sub = e->fSubDataList)
            for (int i = 0; i < sub->LoadedCount(); ++i)
                todo.push_back(static_cast<TxoDataEntity_Tree*>(sub->GetLoaded(i)));
    }
}

void TxoTree_ComBasic::RemoveNode(TTreeNode* theNode) {
    auto* x = static_cast<TTreeNode_xoSub*>(theNode);
    if (x->fxoQueueIndex < 0 && !x->fxoDeleting && !x->Deleting()) {
        x->fxoQueueIndex = int(fListOfTreeNodesToDelete.size());
        fListOfTreeNodesToDelete.push_back(x);
    }
    theNode->SetData(nullptr);
    if (TxoDataEntity_Tree* e = x->Entity()) {
        if (e->fTreeNode == theNode) e->fTreeNode = nullptr;
        x->SetEntity(nullptr);
    }
    if (TxoDataEntity_Tree* e = x->PlaceholderOf()) {
        if (e->fExpanderSubNode == theNode) e->fExpanderSubNode = nullptr;
        x->SetPlaceholderOf(nullptr);
    }
}

void TxoTree_ComBasic::Dequeue(TTreeNode_xoSub* theNode) {
    int i = theNode->fxoQueueIndex;
    if (i < 0 || i >= int(fListOfTreeNodesToDelete.size()) || fListOfTreeNodesToDelete[size_t(i)] != theNode)
        return;
    TTreeNode_xoSub* last = fListOfTreeNodesToDelete.back();
    fListOfTreeNodesToDelete[size_t(i)] = last;
    last->fxoQueueIndex = i;
    fListOfTreeNodesToDelete.pop_back();
    theNode->fxoQueueIndex = -1;
}

void TxoTree_ComBasic::NodeGone(TTreeNode_xoSub* theNode) {
    if (fAnchor == theNode) fAnchor = nullptr;
    if (fEditNode == theNode) fEditNode = nullptr;
    if (fLastSelectedItem == theNode) fLastSelectedItem = nullptr;
    if (fUpdating_Selected == theNode) fUpdating_Selected = nullptr;
    if (fUpdating_TopItem == theNode) fUpdating_TopItem = nullptr;
    if (ComponentState().Contains(csDestroying)) {
        theNode->fxoQueueIndex = -1;
        return;
    }
    theNode->SetData(nullptr);
    Dequeue(theNode);
}

// ---- Ordering -------------------------------------------------------------------------------
void TxoTree_ComBasic::SortPass(TxoBeginUpdate& aGuard, bool aAll) {
    TxoDataList2lev* lists = fListOfDataListListInstances;
    if (!lists) return;
    auto key = [this](TTreeNode* n) {
        TxoDataEntity_Tree* e = GetDataEntityFromNode(n);
        return e ? e->ListIndex() : -1;
    };
    // Children before their parents: every list, made top-down, from the last; or the lists
    // walked, deepest first.
    std::vector<std::pair<int, TxoDataList_Tree*>> walked;
    if (!aAll) {
        for (auto& w : fListsWalked) {
            auto* l = static_cast<TxoDataList_Tree*>(w.Get());
            if (!l || !l->fNeedsSort) continue;
            int depth = 0;
            for (TxoDataEntity_Tree* o = l->fOwningDataEntity; o; o = o->ParentNode())
                ++depth;
            walked.emplace_back(depth, l);
        }
        std::stable_sort(walked.begin(), walked.end(), [](auto& a, auto& b) { return a.first > b.first; });
    }
    const int count = aAll ? lists->Count() : int(walked.size());
    for (int i = count - 1; i >= 0; --i) {
        auto* l = aAll ? dynamic_cast<TxoDataList_Tree*>(lists->Items(i)) : walked[size_t(count - 1 - i)].second;
        if (!l || !l->fNeedsSort) continue;
        l->fNeedsSort = false;
        if (l->Count() == 0) continue;
        TxoDataEntity_Tree* owner = l->fOwningDataEntity;
        if (owner && !owner->fTreeNode) continue;
        TTreeNode* first = owner ? owner->fTreeNode->getFirstChild() : Items()->GetFirstNode();
        bool inOrder = true;
        int previous = -2;
        for (TTreeNode* n = first; n && inOrder; n = n->GetNextSibling()) {
            int k = key(n);
            inOrder = k >= previous;
            previous = k;
        }
        if (inOrder) continue;
        aGuard.Mark();
        auto byIndex = [&key](TTreeNode* a, TTreeNode* b) { return key(a) - key(b); };
        if (owner)
            owner->fTreeNode->CustomSort(byIndex, false);
        else
            Items()->CustomSort(byIndex, false);
    }
}

// ---- Automatic expansion --------------------------------------------------------------------
void TxoTree_ComBasic::HandleAutoExpand() {
    if (fAutoExpandLevels <= 0 || !fListOfDataListListInstances) return;
    // Nothing changed since a pass at these levels found everything expanded (the display
    // update after a pass comes back here, and so does every paint's).
    if (fAutoExpandWork == fAutoExpandWorkSeen && fAutoExpandLevels == fAutoExpandLevelsSeen) return;
    auto alive = fAlive;
    try {
        ++fAutoExpanding;
        ExpandToLevels();
        if (*alive) --fAutoExpanding;
    } catch (...) {
        if (*alive) {
            --fAutoExpanding;
            try {
                EnsureDisplayUpToDate();
            } catch (...) {
            }
        }
        throw;
    }
    if (*alive) EnsureDisplayUpToDate();
}

void TxoTree_ComBasic::ExpandToLevels() {
    auto alive = fAlive;
    xo::TWatch<TxoDataList2lev> lists(fListOfDataListListInstances);
    if (++fExpandPass == 0) ++fExpandPass;
    const unsigned pass = fExpandPass;
    // The pass's own expansions aside, did anything change while it ran?
    unsigned expected = fAutoExpandWork;
    bool onlyOwn = true;
    for (int li = 0; lists && li < lists->Count(); ++li) {
        xo::TWatch<TxoDataList> list(lists->Items(li));
        auto* tl = dynamic_cast<TxoDataList_Tree*>(list.Get());
        if (!tl) continue;
        // The level of a list's entities (one below its owner), and whether they are shown:
        // every owner above is expanded and not hidden. Decided on the entities, not on native
        // nodes, which collapsed parts do not have yet; lists come parents first, so one pass
        // opens every level, and a list's answer follows from its owner's list's.
        int level = 0;
        bool shown = true;
        if (TxoDataEntity_Tree* o = tl->fOwningDataEntity) {
            auto* ol = dynamic_cast<TxoDataList_Tree*>(o->OwningDataList());
            if (ol && ol->fExpandPass == pass) {
                level = ol->fExpandLevel + 1;
                shown = ol->fExpandShown && o->fExpanded && !o->fHideNode;
            } else {
                // The owner's list comes later (the owner moved there): this pass may expand
                // the owner after this list, so another pass follows.
                onlyOwn = false;
                for (; o; o = o->ParentNode()) {
                    ++level;
                    shown = shown && o->fExpanded && !o->fHideNode;
                }
            }
        }
        tl->fExpandPass = pass;
        tl->fExpandLevel = level;
        tl->fExpandShown = shown;
        if (level >= fAutoExpandLevels || !shown) continue;
        // A list holds only instances of its entity class.
        const bool own = tl->DataEntityClass().InheritsFrom(ClassOf<TxoDataEntity_Tree>());
        for (int i = 0; list && i < list->LoadedCount(); ++i) {
            TxoDataEntity* d = list->GetLoaded(i);
            auto* e = own ? static_cast<TxoDataEntity_Tree*>(d) : dynamic_cast<TxoDataEntity_Tree*>(d);
            if (e && !e->fExpanded && !e->fHideNode) {
                xo::TWatch<TxoDataEntity> expanded(e);
                PerformAutoExpandItem(e);
                if (!*alive) return;
                ++expected;
                onlyOwn = onlyOwn && fAutoExpandWork == expected && expanded && e->fExpanded;
                expected = fAutoExpandWork;
            }
            if (!*alive) return;
        }
    }
    if (!lists) return;
    if (onlyOwn && expected == fAutoExpandWork) {
        fAutoExpandWorkSeen = fAutoExpandWork;
        fAutoExpandLevelsSeen = fAutoExpandLevels;
    }
}

void TxoTree_ComBasic::PerformAutoExpandItem(TxoDataEntity_Tree* theDataEntity) {
    theDataEntity->SetExpanded(true);
}

void TxoTree_ComBasic::ExpandLevels(int levels) {
    int saved = fAutoExpandLevels;
    fAutoExpandLevels = levels;
    struct Restore {
        int& v;
        int saved;
        ~Restore() { v = saved; }
    } restore{fAutoExpandLevels, saved};
    HandleAutoExpand();
}
