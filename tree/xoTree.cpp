// The tree's entities, their lists and the control's native nodes.
#include "tree/xoTree.h"

namespace {
const char* const kTextTooLong = "Treenodes only allow strings smaller than 255 chars";
constexpr size_t kMaxTextChars = 255;
// The entity whose AfterCreate runs (entities are made on the main thread only).
TxoDataEntity_Tree* gCreating = nullptr;

// Characters are code points of the UTF-8 text.
size_t CodePoints(const String& s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}
} // namespace

// ---- TxoDataEntity_Tree ---------------------------------------------------------------------
TxoDataEntity_Tree::TxoDataEntity_Tree() = default;

TxoDataEntity_Tree::~TxoDataEntity_Tree() {
    ForgetNodes();
    // Freed without CleanForFree: the children must not outlive their entity.
    if (TxoDataList_Tree* sub = fSubDataList) {
        fSubDataList = nullptr;
        sub->fOwningDataEntity = nullptr;
        sub->FreeWheneverPossible();
    }
}

void TxoDataEntity_Tree::ForgetNodes() {
    if (auto* n = static_cast<TTreeNode_xoSub*>(fTreeNode)) {
        if (n->Entity() == this) n->SetEntity(nullptr);
        if (n->Data() == this) n->SetData(nullptr);
    }
    if (auto* p = static_cast<TTreeNode_xoSub*>(fExpanderSubNode))
        if (p->PlaceholderOf() == this) p->SetPlaceholderOf(nullptr);
    fTreeNode = nullptr;
    fExpanderSubNode = nullptr;
}

void TxoDataEntity_Tree::CleanForFree() {
    TxoDataEntity::CleanForFree();
    // The control frees the children when it hears of the removal; a list that reaches no
    // control leaves them to the entity.
    if (TxoDataList_Tree* sub = fSubDataList) {
        fSubDataList = nullptr;
        sub->fOwningDataEntity = nullptr;
        sub->FreeWheneverPossible();
    }
    ForgetNodes();
}

void TxoDataEntity_Tree::SetVisible(bool Value) {
    TxoDataEntity::SetVisible(Value);
    // Only this entity's part of the display (an entity being created is not in its list yet:
    // its insertion brings it).
    if (this == gCreating) return;
    if (TxoTree_ComBasic* t = Tree()) t->ListOutOfDate(OwningDataList(), this);
}

bool TxoDataEntity_Tree::GetVisible() const {
    for (const TxoDataEntity_Tree* e = this; e; e = e->ParentNode())
        if (!e->fTreeNode || !e->fTreeNode->IsVisible()) return false;
    return true;
}

void TxoDataEntity_Tree::AfterCreate(TxoDataList* thexoDataList) {
    TxoDataEntity_Tree* outer = gCreating;
    gCreating = this;
    struct Restore {
        TxoDataEntity_Tree* outer;
        ~Restore() { gCreating = outer; }
    } restore{outer};
    TxoDataEntity::AfterCreate(thexoDataList);
}

const String& TxoDataEntity_Tree::FontName() const {
    static const String kNone;
    return FFontName ? *FFontName : kNone;
}

void TxoDataEntity_Tree::SetFontName(const String& Value) {
    if (Value.empty())
        FFontName.reset();
    else if (FFontName)
        *FFontName = Value;
    else
        FFontName = std::make_unique<String>(Value);
    if (TxoTree_ComBasic* t = Tree()) t->Invalidate();
}

void TxoDataEntity_Tree::SetFontStyle(TFontStyles Value) {
    FFontStyle = Value;
    if (TxoTree_ComBasic* t = Tree()) t->Invalidate();
}

TxoDataList_Tree* TxoDataEntity_Tree::SubDataList() {
    if (!fSubDataList)
        if (TxoTree_ComBasic* t = Tree()) t->CreateSubDataList(this);
    return fSubDataList;
}

int TxoDataEntity_Tree::ChildCount() const {
    return fSubDataList ? fSubDataList->Count() : 0;
}

void TxoDataEntity_Tree::SetText(const String& Value) {
    if (CodePoints(Value) > kMaxTextChars) throw Exception(kTextTooLong);
    auto* n = static_cast<TTreeNode_xoSub*>(fTreeNode);
    if (n && n->Entity() == this) {
        n->SetEntityText(fText, Value);
        return;
    }
    if (fTreeNode) fTreeNode->SetText(Value);
    fText = Value;
}

void TxoDataEntity_Tree::SetImageIndex(int Value) {
    fImageIndex = Value;
    if (fTreeNode) fTreeNode->SetImageIndex(Value);
}

void TxoDataEntity_Tree::SetSelectedIndex(int Value) {
    fSelectedIndex = Value;
    if (fTreeNode) fTreeNode->SetSelectedIndex(Value);
}

void TxoDataEntity_Tree::SetExpanded(bool Value) {
    const bool changed = fExpanded != Value;
    fExpanded = Value;
    if (fTreeNode) {
        if (changed)
            if (TxoTree_ComBasic* t = Tree()) ++t->fAutoExpandWork;
        fTreeNode->SetExpanded(Value);
        return;
    }
    TxoTree_ComBasic* t = Tree();
    if (!t) return;
    if (changed) ++t->fAutoExpandWork;
    t->DisplayOutOfDate();
    // (An automatic expansion brings the display up to date once, when it is done.)
    if (Value && !t->fUpdating && !t->fExpanding && t->fAutoExpanding == 0) {
        // Inside the application's update bracket the display follows once, when the bracket
        // closes: a walk per expansion makes expanding a large tree quadratic.
        if (t->Items()->Updating()) {
            t->fExpandDeferred = true;
            return;
        }
        t->EnsureDisplayUpToDate();
        t->DisplayOutOfDate();
    }
}

void TxoDataEntity_Tree::Set_HideNode(bool Value) {
    fHideNode = Value;
    if (TxoTree_ComBasic* t = Tree()) {
        ++t->fAutoExpandWork;
        t->DisplayOutOfDate();
    }
}

int TxoDataEntity_Tree::Level() const {
    int level = 0;
    for (const TxoDataEntity_Tree* e = ParentNode(); e; e = e->ParentNode())
        ++level;
    return level;
}

TxoTree_ComBasic* TxoDataEntity_Tree::Tree() const {
    if (!fDataList) return nullptr;
    auto* c = dynamic_cast<TxoListController_Tree*>(fDataList->ListController());
    return c ? c->OwningTree() : nullptr;
}

TxoDataEntity_Tree* TxoDataEntity_Tree::ParentNode() const {
    auto* list = dynamic_cast<TxoDataList_Tree*>(fDataList);
    return list ? list->fOwningDataEntity : nullptr;
}

void TxoDataEntity_Tree::EditText() {
    if (fTreeNode) fTreeNode->EditText();
}

TxoDataEntity_Tree* TxoDataEntity_Tree::GetNextVisible() const {
    TxoTree_ComBasic* t = Tree();
    return t && fTreeNode ? t->GetDataEntityFromNode(fTreeNode->GetNextVisible()) : nullptr;
}

TxoDataEntity_Tree* TxoDataEntity_Tree::GetPrevVisible() const {
    TxoTree_ComBasic* t = Tree();
    return t && fTreeNode ? t->GetDataEntityFromNode(fTreeNode->GetPrevVisible()) : nullptr;
}

// ---- TxoDataList_Tree -----------------------------------------------------------------------
TxoDataList_Tree::TxoDataList_Tree() = default;

TxoDataList_Tree::~TxoDataList_Tree() {
    if (fOwningDataEntity && fOwningDataEntity->fSubDataList == this)
        fOwningDataEntity->fSubDataList = nullptr;
}

// ---- TTreeNode_xoSub ------------------------------------------------------------------------
TTreeNode_xoSub::~TTreeNode_xoSub() {
    fxoDeleting = true;
    if (TxoDataEntity_Tree* e = Entity())
        if (e->fTreeNode == this) e->fTreeNode = nullptr;
    if (TxoDataEntity_Tree* e = PlaceholderOf())
        if (e->fExpanderSubNode == this) e->fExpanderSubNode = nullptr;
    fxoOf = nullptr;
    fxoPlaceholder = false;
    if (auto* tree = dynamic_cast<TxoTree_ComBasic*>(TreeView())) tree->NodeGone(this);
}

const String& TTreeNode_xoSub::PlaceholderText() {
    static const String text = "Not initiated";
    return text;
}

const String* TTreeNode_xoSub::SharedText() const {
    if (!fxoOf) return nullptr;
    return fxoPlaceholder ? &PlaceholderText() : &fxoOf->fText;
}

void TTreeNode_xoSub::Point(TxoDataEntity_Tree* E, bool aPlaceholder) {
    if (E == fxoOf && aPlaceholder == fxoPlaceholder) return;
    if (HasOwnText()) {
        fxoOf = E;
        fxoPlaceholder = aPlaceholder;
        return;
    }
    if (!E) {
        // What the node showed stays (its entity may be on its way out), unless the node goes.
        if (!fxoDeleting && !Deleting()) KeepOwnText(Text());
        fxoOf = nullptr;
        fxoPlaceholder = false;
        return;
    }
    ChangeShownText(aPlaceholder ? PlaceholderText() : E->fText, [&] {
        fxoOf = E;
        fxoPlaceholder = aPlaceholder;
    });
}

void TTreeNode_xoSub::SetEntityText(String& aText, const String& Value) {
    ChangeShownText(Value, [&] {
        aText = Value; // first: Value may be the node's own text
        DropOwnText();
    });
}

bool TTreeNode_xoSub::UseEntityText() {
    if (!HasOwnText()) return false;
    const TxoDataEntity_Tree* e = Entity();
    if (!e) return false;
    if (Text() == e->fText) {
        DropOwnText(); // the same text: nothing to measure or draw again
        return false;
    }
    ChangeShownText(e->fText, [&] { DropOwnText(); });
    return true;
}
