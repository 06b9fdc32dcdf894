// Tree nodes and the node collection: links, walks, caches of indexes, moving and sorting.
// Children are doubly linked lists, so that adding, deleting and moving cost the same
// anywhere; indexes are cached and renumbered once after a change.
#include "platform/internal/plComCtrlsGlue.h"
#include "platform/plComCtrls.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <functional>
#include <unordered_map>

namespace {
unsigned gStampCounter = 1;
unsigned NextStamp() {
    xo::AssertMainThread("the tree nodes' order stamps");
    if (++gStampCounter == 0) ++gStampCounter; // 0 means "never numbered"
    return gStampCounter;
}
// Image indexes that do not fit a node's 16 bits (rare: image lists are far smaller).
std::unordered_map<const TTreeNode*, std::array<int, 3>>& WideIndexes() {
    static auto* map = new std::unordered_map<const TTreeNode*, std::array<int, 3>>; // outlives every node
    return *map;
}

// Position of aNode in a list of (node, value) sorted by node; -1: not there.
int Lookup(const std::vector<std::pair<const TTreeNode*, int>>& aSorted, const TTreeNode* aNode) {
    auto it = std::lower_bound(aSorted.begin(), aSorted.end(), aNode,
                               [](const auto& e, const TTreeNode* n) { return std::less<>()(e.first, n); });
    return it != aSorted.end() && it->first == aNode ? it->second : -1;
}

void SortByNode(std::vector<std::pair<const TTreeNode*, int>>& v) {
    std::sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return std::less<>()(a.first, b.first); });
}
} // namespace

// ---- TTreeNode ------------------------------------------------------------------------------
TTreeNode::TTreeNode(TTreeNodes* AOwner) : fOwner(AOwner) {}

// A destroying delete runs BeforeDestruction while the object is still its full derived type,
// before any destructor; the later call from ~TTreeNode finds fTornDown set and returns at once.
void TTreeNode::operator delete(TTreeNode* p, std::destroying_delete_t) {
    p->BeforeDestruction();
    p->~TTreeNode(); // virtual: the whole chain of destructors
    ::operator delete(p);
}

TTreeNode::~TTreeNode() {
    BeforeDestruction(); // nothing left to do unless the node ended without delete
    // The side-table entry is keyed by this node's address, so it must go before that address can
    // be reused by another node.
    if (fWideIndexes) WideIndexes().erase(this);
}

// Runs once per node, guarded by fTornDown. It marks the subtree as deleting, takes it out of the
// tree as one block, then frees the descendants leaf by leaf, reporting each one, and reports this
// node last.
void TTreeNode::BeforeDestruction() {
    if (fTornDown) return;
    fTornDown = true;
    // A node reached through Delete is already marked; a plain delete still marks its subtree, so
    // that adds, moves and sorts aimed at any node in it are refused.
    if (!fDeleting) MarkSubtreeDeleting();
    TCustomTreeView* tv = TreeView();
    // Read before Unlink clears fLinked; it decides at the end whether this node is reported.
    const bool wasInTree = fLinked;
    if (fLinked) {
        // The whole subtree leaves the tree at once, so that the count and the indexes agree
        // with what a walk from the roots finds while the children are reported one by one.
        int inSubtree = 1;
        // Pre-order walk without recursion: go down to the first child, else climb to the nearest
        // ancestor that has a next sibling, stopping at this node. For children A (with child A1)
        // and B, it visits A, A1 and B, so inSubtree ends at 4.
        for (TTreeNode* n = fChildren.first; n && n != this;) {
            ++inSubtree;
            if (n->fChildren.first) {
                n = n->fChildren.first;
                continue;
            }
            while (n != this && !n->fNext)
                n = n->fParent;
            if (n != this) n = n->fNext;
        }
        // Only this node leaves its sibling list; its descendants stay linked under it, which is
        // why the count drops by the whole subtree here.
        Unlink();
        fOwner->fCount -= inSubtree;
        // Drops the owner's absolute-order caches; the view heard of the rows through Unlink.
        fOwner->StructureChanged();
    }
    // The children, deepest first, without recursion (trees may be deep); each is reported
    // while it is still whole, then freed.
    for (TTreeNode* n = fChildren.last; n;) {
        if (n->fChildren.last) {
            n = n->fChildren.last;
            continue;
        }
        TTreeNode* p = n->fParent;
        // Set before delete so the child's own BeforeDestruction returns at once: the child is a
        // leaf, already marked and counted out.
        n->fTornDown = true;
        n->Unlink();
        if (tv) tv->NodeDestroying(n);
        delete n;
        n = p == this ? fChildren.last : p;
    }
    // A node that never joined the tree (refused when it was made) reports nothing.
    if (tv && wasInTree) tv->NodeDestroying(this);
}

TCustomTreeView* TTreeNode::TreeView() const {
    return fOwner ? fOwner->Owner() : nullptr;
}

// Roots live in the owner's fRoots and every other node in its parent's fChildren; a root
// therefore needs fOwner here.
TTreeNode::TChildren& TTreeNode::SiblingList() const {
    return fParent ? fParent->fChildren : fOwner->fRoots;
}

// The view is told while the node is still in its list; then the neighbours are spliced together.
// fParent is left as it is.
void TTreeNode::Unlink() {
    if (TCustomTreeView* tv = TreeView()) tv->RowsLeaving(this);
    TChildren& list = SiblingList();
    if (fPrev)
        fPrev->fNext = fNext;
    else
        list.first = fNext;
    if (fNext)
        fNext->fPrev = fPrev;
    else
        list.last = fPrev;
    --list.count;
    // A fresh stamp makes IndexOf rebuild its cache for this list.
    list.stamp = NextStamp();
    fPrev = fNext = nullptr;
    fLinked = false;
}

// Links the node before aNext in aParent's children, or among the roots when aParent is null; a
// null aNext appends. For a list A, B and aNext = B: fPrev becomes A, A->fNext and B->fPrev become
// this node, giving A, this, B. The view hears of the rows only once all links are set.
void TTreeNode::LinkBefore(TTreeNode* aParent, TTreeNode* aNext) {
    fParent = aParent;
    TChildren& list = SiblingList();
    fNext = aNext;
    fPrev = aNext ? aNext->fPrev : list.last;
    if (fPrev)
        fPrev->fNext = this;
    else
        list.first = this;
    if (aNext)
        aNext->fPrev = this;
    else
        list.last = this;
    ++list.count;
    list.stamp = NextStamp();
    fLinked = true;
    if (TCustomTreeView* tv = TreeView()) tv->RowsJoined(this);
}

// Same non-recursive pre-order walk as the count in BeforeDestruction, marking every descendant.
void TTreeNode::MarkSubtreeDeleting() {
    fDeleting = true;
    for (TTreeNode* n = fChildren.first; n && n != this;) {
        n->fDeleting = true;
        if (n->fChildren.first) {
            n = n->fChildren.first;
            continue;
        }
        while (n != this && !n->fNext)
            n = n->fParent;
        if (n != this) n = n->fNext;
    }
}

// With aResize set, the view's extent is recomputed as well as the rows redrawn.
void TTreeNode::Changed(bool aResize) {
    if (!fLinked) return; // not among the rows: nothing shown to redraw
    if (TCustomTreeView* tv = TreeView()) {
        if (aResize) tv->InvalidateExtent();
        tv->NeedRepaint();
    }
}

// The node's own text wins, then the text from SharedText, then a static empty string, so the
// returned reference always stays valid.
const String& TTreeNode::Text() const {
    static const String none;
    if (fText) return *fText;
    const String* shared = SharedText();
    return shared ? *shared : none;
}

// Reuses the existing string when there is one instead of allocating again.
void TTreeNode::KeepOwnText(const String& Value) {
    if (fText)
        *fText = Value;
    else
        fText = std::make_unique<String>(Value);
}

void TTreeNode::SetText(const String& Value) {
    ChangeShownText(Value, [&] {
        // Without text to share, an empty text needs no storage.
        if (Value.empty() && !SharedText())
            DropOwnText();
        else
            KeepOwnText(Value);
    });
}

// Only a width already measured (not -1) is reported to the view before the text changes.
void TTreeNode::BeforeTextChange() {
    if (fTextWidth >= 0)
        if (TCustomTreeView* tv = TreeView()) tv->WidthDropping(this);
}

void TTreeNode::AfterTextChange(bool aDiffers) {
    // -1 marks the width as unmeasured, so the next paint measures the text again.
    if (aDiffers) fTextWidth = -1;
    Changed(aDiffers);
}

// aWhich is 0 for the image, 1 for the selected image and 2 for the state image, as the setters
// below pass it.
int TTreeNode::WideIndex(int aWhich) const {
    if (!fWideIndexes) return -1; // not reached: the mark comes with an entry
    auto it = WideIndexes().find(this);
    return it != WideIndexes().end() ? it->second[size_t(aWhich)] : -1;
}

// A value above kWideIndex that fits in 16 bits is stored in the node itself. Any other value, for
// example 40000, which is above INT16_MAX (32767), stores the marker kWideIndex and keeps the real
// value in WideIndexes. The result tells whether the value changed.
bool TTreeNode::StoreIndex(int aWhich, std::int16_t& aShort, int aValue) {
    if (aValue == ReadIndex(aWhich, aShort)) return false;
    if (aValue > kWideIndex && aValue <= INT16_MAX) {
        aShort = std::int16_t(aValue);
        // When none of the three fields holds the marker any more, the side-table entry is
        // removed.
        if (fWideIndexes && fImageIndex != kWideIndex && fSelectedIndex != kWideIndex && fStateIndex != kWideIndex) {
            WideIndexes().erase(this);
            fWideIndexes = false;
        }
        return true;
    }
    auto& wide = WideIndexes()[this];
    // The first wide value seeds the entry with all three current values, read before aShort is
    // overwritten, so the other two keep reading their old values.
    if (!fWideIndexes) wide = {ImageIndex(), SelectedIndex(), StateIndex()};
    wide[size_t(aWhich)] = aValue;
    aShort = kWideIndex;
    fWideIndexes = true;
    return true;
}

void TTreeNode::SetImageIndex(int Value) {
    if (StoreIndex(0, fImageIndex, Value)) Changed(false);
}

void TTreeNode::SetSelectedIndex(int Value) {
    if (StoreIndex(1, fSelectedIndex, Value)) Changed(false);
}

void TTreeNode::SetStateIndex(int Value) {
    if (StoreIndex(2, fStateIndex, Value)) Changed(false);
}

// With a view, the view carries out the expansion through DoExpand; a node without one only
// records the flag.
void TTreeNode::SetExpanded(bool Value) {
    if (TCustomTreeView* tv = TreeView())
        tv->DoExpand(this, Value);
    else
        fExpanded = Value;
}

void TTreeNode::Expand(bool Recurse) {
    SetExpanded(true);
    if (!Recurse) return;
    TCustomTreeView* tv = TreeView();
    if (!tv) return;
    xo::TNodeWatch self(xo::TTreeViewAccess::Impl(tv), this);
    // The walk stops as soon as this node or the current child is no longer reported by its watch,
    // since handlers run during each expansion.
    for (xo::TNodeWatch child(xo::TTreeViewAccess::Impl(tv), fChildren.first); self && child;) {
        child.Get()->Expand(true);
        // A handler that deleted the child ends the walk (its siblings are not known any more).
        TTreeNode* next = child ? child.Get()->fNext : nullptr;
        child.Set(next);
    }
}

// Children are collapsed first and this node last; if a handler deleted this node meanwhile, it is
// not touched.
void TTreeNode::Collapse(bool Recurse) {
    TCustomTreeView* tv = TreeView();
    if (Recurse && tv) {
        xo::TNodeWatch self(xo::TTreeViewAccess::Impl(tv), this);
        for (xo::TNodeWatch child(xo::TTreeViewAccess::Impl(tv), fChildren.first); self && child;) {
            child.Get()->Collapse(true);
            TTreeNode* next = child ? child.Get()->fNext : nullptr;
            child.Set(next);
        }
        if (!self) return;
    }
    SetExpanded(false);
}

void TTreeNode::SetHasChildren(bool Value) {
    if (Value == fHasChildren) return;
    fHasChildren = Value;
    Changed(false);
}

// Counts the ancestors: a root is at level 0.
int TTreeNode::Level() const {
    int level = 0;
    for (const TTreeNode* p = fParent; p; p = p->fParent)
        ++level;
    return level;
}

int TTreeNode::Index() const {
    if (!fLinked) return -1;
    const TChildren& list = SiblingList();
    // A short list is counted; a long one is numbered once per change of its order.
    if (list.count <= 32 || !fOwner) {
        int i = 0;
        for (const TTreeNode* n = list.first; n && n != this; n = n->fNext)
            ++i;
        return i;
    }
    return fOwner->IndexOf(this);
}

// Walks from the nearer end: with 10 children and Index 7, it starts at the last child and steps
// back twice.
TTreeNode* TTreeNode::Item(int Index) const {
    if (Index < 0 || Index >= fChildren.count) return nullptr;
    if (Index < fChildren.count / 2) {
        TTreeNode* n = fChildren.first;
        while (Index-- > 0)
            n = n->fNext;
        return n;
    }
    TTreeNode* n = fChildren.last;
    for (int i = fChildren.count - 1; i > Index; --i)
        n = n->fPrev;
    return n;
}

// Pre-order successor: the first child, else the next sibling of the node or of its nearest
// ancestor that has one.
TTreeNode* TTreeNode::GetNext() const {
    if (fChildren.first) return fChildren.first;
    for (const TTreeNode* n = this; n; n = n->fParent)
        if (n->fNext) return n->fNext;
    return nullptr;
}

// Pre-order predecessor: the deepest last descendant of the previous sibling, else the parent.
TTreeNode* TTreeNode::GetPrev() const {
    if (fPrev) {
        TTreeNode* n = fPrev;
        while (n->fChildren.last)
            n = n->fChildren.last;
        return n;
    }
    return fParent;
}

// Like GetNext, but it enters children only when the node is expanded; a hidden node has no
// visible neighbour.
TTreeNode* TTreeNode::GetNextVisible() const {
    if (!IsVisible()) return nullptr;
    if (fExpanded && fChildren.first) return fChildren.first;
    for (const TTreeNode* n = this; n; n = n->fParent)
        if (n->fNext) return n->fNext;
    return nullptr;
}

// Mirror of GetNextVisible: descends only through expanded nodes.
TTreeNode* TTreeNode::GetPrevVisible() const {
    if (!IsVisible()) return nullptr;
    if (fPrev) {
        TTreeNode* n = fPrev;
        while (n->fExpanded && n->fChildren.last)
            n = n->fChildren.last;
        return n;
    }
    return fParent;
}

int TTreeNode::AbsoluteIndex() const {
    if (!fLinked || !fOwner) return -1;
    return fOwner->AbsoluteIndexOf(this);
}

bool TTreeNode::HasAsParent(const TTreeNode* Value) const {
    if (!Value) return false;
    for (const TTreeNode* p = fParent; p; p = p->fParent)
        if (p == Value) return true;
    return false;
}

// A node is visible only when it is linked and every ancestor is linked and expanded.
bool TTreeNode::IsVisible() const {
    if (!fLinked) return false;
    for (const TTreeNode* p = fParent; p; p = p->fParent)
        if (!p->fExpanded || !p->fLinked) return false;
    return true;
}

bool TTreeNode::Selected() const {
    TCustomTreeView* tv = TreeView();
    return tv && tv->Selected() == this;
}

void TTreeNode::SetSelected(bool Value) {
    TCustomTreeView* tv = TreeView();
    if (!tv) return;
    // Deselecting clears the view's selection only when this node holds it.
    if (Value)
        tv->SetSelected(this);
    else if (tv->Selected() == this)
        tv->SetSelected(nullptr);
}

bool TTreeNode::Focused() const {
    TCustomTreeView* tv = TreeView();
    return tv && tv->Selected() == this && tv->Focused();
}

void TTreeNode::Delete() {
    // The deleting flag makes a second Delete, for example from a handler run during the first, do
    // nothing.
    if (fDeleting) return;
    MarkSubtreeDeleting();
    delete this;
}

void TTreeNode::DeleteChildren() {
    // Stops at a child already being deleted: its Delete would return at once and the loop would
    // never end.
    while (fChildren.last && !fChildren.last->fDeleting)
        fChildren.last->Delete();
}

void TTreeNode::MoveTo(TTreeNode* Destination, TNodeAttachMode Mode) {
    if (fDeleting || !fLinked) return;
    // Moving under itself or one of its own descendants would make a cycle, so such a destination
    // is refused, as is one from another tree.
    if (Destination && (Destination->fDeleting || !Destination->fLinked || Destination->fOwner != fOwner ||
                        Destination == this || Destination->HasAsParent(this)))
        return;
    TTreeNode* parent = nullptr;
    TTreeNode* next = nullptr;
    switch (Mode) {
    case naAdd:
        // A null Destination means the roots for every mode.
        parent = Destination ? Destination->fParent : nullptr;
        break;
    case naAddFirst:
        parent = Destination ? Destination->fParent : nullptr;
        next = parent ? parent->fChildren.first : fOwner->fRoots.first;
        break;
    case naAddChild:
        parent = Destination;
        break;
    case naAddChildFirst:
        parent = Destination;
        next = parent ? parent->fChildren.first : fOwner->fRoots.first;
        break;
    case naInsert:
        parent = Destination ? Destination->fParent : nullptr;
        next = Destination;
        break;
    }
    // A node cannot be linked before itself; its own successor marks the same place. For
    // naAddFirst on a node already first: next becomes fNext, the parent matches, and nothing
    // moves.
    if (next == this) next = fNext; // already in place
    if (parent == fParent && next == fNext) return;
    Unlink();
    LinkBefore(parent, next);
    fOwner->StructureChanged();
}

void TTreeNode::MakeVisible() {
    TCustomTreeView* tv = TreeView();
    if (!tv || !fLinked) return;
    xo::TNodeWatch self(xo::TTreeViewAccess::Impl(tv), this);
    // Top-down, so that each expansion can show the next level.
    std::vector<TTreeNode*> ancestors;
    for (TTreeNode* p = fParent; p; p = p->fParent)
        ancestors.push_back(p);
    for (auto it = ancestors.rbegin(); it != ancestors.rend() && self; ++it) {
        xo::TNodeWatch a(xo::TTreeViewAccess::Impl(tv), *it);
        if (a && !a.Get()->fExpanded) a.Get()->SetExpanded(true);
    }
    // Scrolls only if no expansion handler deleted the node.
    if (self) tv->ScrollIntoView(this);
}

TRect TTreeNode::DisplayRect(bool TextOnly) const {
    TCustomTreeView* tv = TreeView();
    if (!tv || !IsVisible()) return TRect();
    auto* self = const_cast<TTreeNode*>(this);
    int row = tv->RowOf(self);
    if (row < 0) return TRect();
    int h = tv->ItemHeight();
    // Rows count from the top visible row: row 12 with fTopRow 10 and height 18 gives top 36.
    int top = (row - tv->fTopRow) * h;
    if (!TextOnly) return TRect(0, top, tv->fClientWidth, top + h);
    TCustomTreeView::TRowGeometry g = tv->GeometryOf(self);
    return TRect(g.textLeft, top, g.textRight, top + h);
}

bool TTreeNode::EditText() {
    TCustomTreeView* tv = TreeView();
    return tv && tv->BeginEdit(this);
}

void TTreeNode::EndEdit(bool Cancel) {
    TCustomTreeView* tv = TreeView();
    if (tv && tv->fEditNode == this) tv->FinishEdit(Cancel);
}

namespace {
// A stable merge sort that stays within bounds whatever the comparison answers: an
// application's comparison need not be a strict weak order.
template <class Less> void SafeStableSort(std::vector<TTreeNode*>& a, Less less) {
    const size_t n = a.size();
    std::vector<TTreeNode*> buf(n);
    for (size_t width = 1; width < n; width *= 2) {
        for (size_t lo = 0; lo < n; lo += 2 * width) {
            const size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
            size_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi)
                buf[k++] = less(a[j], a[i]) ? a[j++] : a[i++];
            while (i < mid)
                buf[k++] = a[i++];
            while (j < hi)
                buf[k++] = a[j++];
        }
        a.swap(buf);
    }
}

// Compares byte by byte after tolower; the unsigned char cast keeps bytes above 127 valid for
// tolower. A shorter prefix sorts first: "ab" comes before "abc".
int CompareTextNoCase(const String& a, const String& b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        int ca = std::tolower(static_cast<unsigned char>(a[i]));
        int cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}
} // namespace

// Fills aSorted in every case, for the recursion in CustomSort, but relinks and notifies only when
// the order changed; the count stays as it was.
bool TTreeNode::SortChildren(TTreeNode* aParent, TChildren& aList, const TTVCompare& aProc,
                             std::vector<TTreeNode*>& aSorted) {
    std::vector<TTreeNode*> nodes;
    nodes.reserve(size_t(aList.count));
    for (TTreeNode* n = aList.first; n; n = n->fNext)
        nodes.push_back(n);
    aSorted = nodes;
    SafeStableSort(aSorted, [&aProc](TTreeNode* a, TTreeNode* b) { return aProc(a, b) < 0; });
    if (aSorted == nodes) return false;
    // The children's rows leave while they are relinked, and come back in the new order.
    TCustomTreeView* tv = aList.first ? aList.first->TreeView() : nullptr;
    // Rows are hidden before the relinking and shown again after it, so the view never walks
    // half-relinked links.
    if (tv) tv->RowsChildrenHiding(aParent, true);
    TTreeNode* prev = nullptr;
    for (TTreeNode* n : aSorted) {
        n->fPrev = prev;
        if (prev) prev->fNext = n;
        prev = n;
    }
    if (prev) prev->fNext = nullptr;
    aList.first = aSorted.empty() ? nullptr : aSorted.front();
    aList.last = prev;
    aList.stamp = NextStamp();
    if (tv) tv->RowsChildrenShown(aParent);
    return true;
}

// Returns true whenever a comparison was given, even if nothing moved. Recursion follows the
// sorted order, watching each child since the comparison or handlers may delete nodes.
bool TTreeNode::CustomSort(const TTVCompare& SortProc, bool Recurse) {
    if (!SortProc || fDeleting) return false;
    std::vector<TTreeNode*> sorted;
    if (SortChildren(this, fChildren, SortProc, sorted)) fOwner->StructureChanged();
    TCustomTreeView* tv = TreeView();
    if (Recurse && tv) {
        for (TTreeNode* n : sorted) {
            xo::TNodeWatch child(xo::TTreeViewAccess::Impl(tv), n);
            if (child) child.Get()->CustomSort(SortProc, true);
        }
    }
    return true;
}

bool TTreeNode::AlphaSort(bool Recurse) {
    // Case-insensitive comparison of the shown texts, byte by byte.
    return CustomSort([](TTreeNode* a, TTreeNode* b) { return CompareTextNoCase(a->Text(), b->Text()); },
                      Recurse);
}

// ---- TTreeNodes -----------------------------------------------------------------------------
TTreeNodes::TTreeNodes(TCustomTreeView* AOwner) : fOwner(AOwner) {}

TTreeNodes::~TTreeNodes() {
    // Deletes every node while the collection and its view are still there to be told.
    Clear();
}

TTreeNode* TTreeNodes::Item(int Index) const {
    if (Index < 0 || Index >= fCount) return nullptr;
    // Absolute indexes are pre-order positions from the cached list of all nodes.
    EnsureAbsolute();
    return size_t(Index) < fAbsolute.size() ? fAbsolute[size_t(Index)] : nullptr;
}

// Rebuilds the pre-order list of all nodes after a change and marks the reverse map stale, since
// positions may have moved.
void TTreeNodes::EnsureAbsolute() const {
    if (fAbsoluteValid) return;
    fAbsolute.clear();
    fAbsolute.reserve(size_t(fCount));
    for (TTreeNode* n = fRoots.first; n; n = n->GetNext())
        fAbsolute.push_back(n);
    fAbsoluteValid = true;
    fAbsoluteOfValid = false;
}

// Node-to-position pairs sorted by address, so each lookup is a binary search rather than a walk.
int TTreeNodes::AbsoluteIndexOf(const TTreeNode* aNode) const {
    EnsureAbsolute();
    if (!fAbsoluteOfValid) {
        fAbsoluteOf.clear();
        fAbsoluteOf.reserve(fAbsolute.size());
        for (size_t i = 0; i < fAbsolute.size(); ++i)
            fAbsoluteOf.emplace_back(fAbsolute[i], int(i));
        SortByNode(fAbsoluteOf);
        fAbsoluteOfValid = true;
    }
    return Lookup(fAbsoluteOf, aNode);
}

// Only one sibling list is cached at a time, keyed on its address and stamp; asking about another
// list, or about one whose order changed, rebuilds it.
int TTreeNodes::IndexOf(const TTreeNode* aNode) const {
    const TTreeNode::TChildren& list = aNode->SiblingList();
    if (fIndexList != &list || fIndexStamp != list.stamp) {
        fIndexOf.clear();
        int i = 0;
        for (const TTreeNode* n = list.first; n; n = n->fNext)
            fIndexOf.emplace_back(n, i++);
        SortByNode(fIndexOf);
        fIndexList = &list;
        fIndexStamp = list.stamp;
    }
    return Lookup(fIndexOf, aNode);
}

void TTreeNodes::StructureChanged() {
    fAbsoluteValid = false; // the rows follow each link and unlink themselves
    fAbsoluteOfValid = false;
}

// Checks the parent before anything is made. A node that CreateNode gives for another tree is
// freed unlinked, so it reports nothing, and then the error is thrown.
TTreeNode* TTreeNodes::InternalAdd(TTreeNode* aParent, TTreeNode* aNext, const String& S, void* Ptr) {
    if (aParent && aParent->fOwner != this) throw Exception("The node belongs to another tree view");
    if (aParent && (aParent->fDeleting || !aParent->fLinked))
        throw Exception("Cannot add a node to a node that is being deleted");
    TTreeNode* n = fOwner ? fOwner->CreateNode() : new TTreeNode(this);
    if (!n) throw Exception("The tree view created no node");
    if (n->fOwner != this) {
        delete n;
        throw Exception("The tree view created a node of another tree");
    }
    // A node that shares its text already gets no copy of it.
    const String* shared = n->SharedText();
    // A node keeps its own copy only when S differs from the text it shares, or when it shares
    // none and S is not empty.
    if (shared ? *shared != S : !S.empty()) n->KeepOwnText(S);
    n->fData = Ptr;
    n->LinkBefore(aParent, aNext);
    // The node counts only once it is linked.
    ++fCount;
    StructureChanged();
    return n;
}

TTreeNode* TTreeNodes::AddObject(TTreeNode* Sibling, const String& S, void* Ptr) {
    // A null sibling appends a new root.
    return InternalAdd(Sibling ? Sibling->fParent : nullptr, nullptr, S, Ptr);
}

TTreeNode* TTreeNodes::AddObjectFirst(TTreeNode* Sibling, const String& S, void* Ptr) {
    TTreeNode* parent = Sibling ? Sibling->fParent : nullptr;
    // Inserting before the current first sibling puts the new node first; an empty list makes it
    // the only one.
    return InternalAdd(parent, parent ? parent->fChildren.first : fRoots.first, S, Ptr);
}

TTreeNode* TTreeNodes::AddChildObject(TTreeNode* Parent, const String& S, void* Ptr) {
    return InternalAdd(Parent, nullptr, S, Ptr);
}

TTreeNode* TTreeNodes::AddChildObjectFirst(TTreeNode* Parent, const String& S, void* Ptr) {
    return InternalAdd(Parent, Parent ? Parent->fChildren.first : fRoots.first, S, Ptr);
}

TTreeNode* TTreeNodes::InsertObject(TTreeNode* Sibling, const String& S, void* Ptr) {
    if (Sibling && (Sibling->fDeleting || !Sibling->fLinked))
        throw Exception("Cannot insert next to a node that is being deleted");
    return InternalAdd(Sibling ? Sibling->fParent : nullptr, Sibling, S, Ptr);
}

void TTreeNodes::Delete(TTreeNode* Node) {
    // A node of another collection, or null, is ignored.
    if (Node && Node->fOwner == this) Node->Delete();
}

void TTreeNodes::Clear() {
    // Roots are deleted from the last one, within one update, so the view repaints once at the
    // end. A root already being deleted ends the loop, since its Delete would return at once.
    if (!fRoots.first) return;
    BeginUpdate();
    while (TTreeNode* r = fRoots.last) {
        if (r->fDeleting) break;
        r->Delete();
    }
    EndUpdate();
}

void TTreeNodes::BeginUpdate() {
    ++fUpdateCount;
}

void TTreeNodes::EndUpdate() {
    // Unmatched EndUpdate calls are ignored; only the outermost one repaints.
    if (fUpdateCount <= 0) return;
    if (--fUpdateCount == 0 && fOwner) fOwner->NeedRepaint();
}

bool TTreeNodes::CustomSort(const TTVCompare& SortProc, bool Recurse) {
    // Sorts the roots, then each root's subtree when Recurse is set, watching each root in case it
    // is deleted during the sort.
    if (!SortProc) return false;
    std::vector<TTreeNode*> sorted;
    if (TTreeNode::SortChildren(nullptr, fRoots, SortProc, sorted)) StructureChanged();
    if (Recurse && fOwner) {
        for (TTreeNode* n : sorted) {
            xo::TNodeWatch child(xo::TTreeViewAccess::Impl(fOwner), n);
            if (child) child.Get()->CustomSort(SortProc, true);
        }
    }
    return true;
}

bool TTreeNodes::AlphaSort(bool Recurse) {
    return CustomSort([](TTreeNode* a, TTreeNode* b) { return CompareTextNoCase(a->Text(), b->Text()); },
                      Recurse);
}

// A tree holds many nodes: a node's size decides much of what a large tree costs.
static_assert(sizeof(TTreeNode) <= 112, "the tree node grew");
