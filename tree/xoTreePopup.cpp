// The tree popup menu: the items built from the tree at every popup, the sub-menus filled at
// their first opening, and the picks.
#include "tree/xoTreePopup.h"

namespace {
// DoTreeToMenu adds a column break to an item when its parent's count after adding it is a
// multiple of this. With 30, items 1 to 29 fill the first column, item 30 starts the second column
// and item 60 starts the third. The count includes any items of the application already under that
// parent.
constexpr int kItemsPerColumn = 30;
// Used as the caption of the separator item that OnInitSubMenu adds between the entity's own entry
// and its children.
const char* const kSeparator = "-";

// Frees the popup's own items of a menu level, the last first; the others stay.
void RemoveBuiltItems(TMenuItem* aParent) {
    // The loop walks backwards so that deleting an item never shifts the indices still to be
    // visited. Only TxoMenuItem instances are deleted.
    for (int i = aParent->Count() - 1; i >= 0; --i)
        if (auto* x = dynamic_cast<TxoMenuItem*>(aParent->Items(i))) delete x;
}
} // namespace

// The watch holds the base TxoDataEntity type, so the pointer is cast back to the tree entity that
// SetDataEntity_Tree stored.
TxoDataEntity_Tree* TxoMenuItem::DataEntity_Tree() const {
    return static_cast<TxoDataEntity_Tree*>(fxoDataEntity_Tree.Get());
}

TxoTreePopup::TxoTreePopup(TComponent* Owner) : TPopupMenu(Owner) {}

TxoTreePopup::~TxoTreePopup() {
    // Both are cleared through their setters, which also drop the free notifications registered on
    // the tree and on the menu item.
    SetTree(nullptr);
    SetAddToMenuItem(nullptr);
}

void TxoTreePopup::SetTree(TxoTree_ComBasic* Value) {
    // Returning early on the same value avoids registering the free notification a second time.
    if (Value == fTree) return;
    if (fTree) fTree->RemoveFreeNotification(this);
    fTree = Value;
    if (fTree) fTree->FreeNotification(this);
}

void TxoTreePopup::SetAddToMenuItem(TMenuItem* Value) {
    if (Value == fMenuToAddTo) return;
    if (fMenuToAddTo) fMenuToAddTo->RemoveFreeNotification(this);
    fMenuToAddTo = Value;
    if (fMenuToAddTo) fMenuToAddTo->FreeNotification(this);
}

void TxoTreePopup::Notification(TComponent* AComponent, TOperation Operation) {
    TPopupMenu::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    // A destroyed tree or target item is forgotten here. The next popup then builds under the
    // popup's own items, or builds nothing once the tree is gone.
    if (AComponent == fTree) fTree = nullptr;
    if (AComponent == fMenuToAddTo) fMenuToAddTo = nullptr;
}

void TxoTreePopup::DoPopup(TObject* Sender) {
    // The items are rebuilt before the framework's popup runs, so they show the tree as it is at
    // this moment.
    InitRootLevel();
    TPopupMenu::DoPopup(Sender);
}

void TxoTreePopup::InitRootLevel() {
    // Built items are removed from both possible levels, because the target may have changed since
    // the last build. This happens before the tree check, so a popup without a tree shows none of
    // the old entries.
    if (fMenuToAddTo) RemoveBuiltItems(fMenuToAddTo);
    RemoveBuiltItems(Items());
    TMenuItem* target = fMenuToAddTo ? fMenuToAddTo : Items();
    if (!fTree) return;
    (void)fTree->CurrentDataEntity(); // brings the tree's display up to date
    // The menu takes the tree's image list, so the entities' ImageIndex values point at the same
    // images.
    SetImages(fTree->Images());
    TxoDataList_Tree* roots = fTree->RootDataEntities();
    for (int i = 0; roots && i < roots->Count(); ++i)
        if (auto* e = static_cast<TxoDataEntity_Tree*>(roots->Items(i))) DoTreeToMenu(e, target);
}

bool TxoTreePopup::PickEnabled(TxoDataEntity_Tree* theDataEntity) {
    // With no handler, every entity can be picked.
    return !FOnCheckUserPickEnable || FOnCheckUserPickEnable(this, theDataEntity);
}

void TxoTreePopup::DoTreeToMenu(TxoDataEntity_Tree* theDataEntity, TMenuItem* theParent) {
    auto* item = new TxoMenuItem(this);
    item->SetCaption(theDataEntity->Text());
    item->SetImageIndex(theDataEntity->ImageIndex());
    theParent->Add(item);
    // This branch carries no entity on the item itself, so clicking it picks nothing. Its OnClick
    // only fills the sub-menu.
    if (fTree && fTree->NeedsDummyNode(theDataEntity)) {
        // A sub-menu whose only entry, until it is opened, picks the entity itself.
        auto* pick = new TxoMenuItem(this);
        pick->SetCaption(theDataEntity->Text());
        pick->SetImageIndex(theDataEntity->ImageIndex());
        pick->SetDataEntity_Tree(theDataEntity);
        pick->SetOnClick([this](TObject* s) { OnPerformDataEntityAction(s); });
        pick->SetEnabled(PickEnabled(theDataEntity));
        item->Add(pick);
        item->SetOnClick([this](TObject* s) { OnInitSubMenu(s); });
    } else {
        item->SetDataEntity_Tree(theDataEntity);
        item->SetOnClick([this](TObject* s) { OnPerformDataEntityAction(s); });
        item->SetEnabled(PickEnabled(theDataEntity));
    }
    // Runs after Add, so the count already includes this item.
    if (theParent->Count() % kItemsPerColumn == 0) item->SetBreak(mbBarBreak);
}

void TxoTreePopup::OnInitSubMenu(TObject* Sender) {
    auto* item = dynamic_cast<TxoMenuItem*>(Sender);
    if (!item) return;
    // The handler is cleared first so that opening the sub-menu again adds no second set of
    // children. The next popup frees these items and builds fresh ones.
    item->SetOnClick(nullptr); // once per build
    // Only the untouched state, where the single pick entry is the only child, is filled.
    if (item->Count() != 1 || !fTree) return;
    auto* pick = dynamic_cast<TxoMenuItem*>(item->Items(0));
    TxoDataEntity_Tree* e = pick ? pick->DataEntity_Tree() : nullptr;
    if (!e) return;
    // Expanding lets the tree (or the application) make the children.
    e->SetExpanded(true);
    (void)fTree->CurrentDataEntity();
    // The entity is read again through the watch, because expanding may run handlers that free it.
    e = pick->DataEntity_Tree();
    if (!e || e->ChildCount() == 0) return; // the entity itself stays the only entry
    auto* separator = new TxoMenuItem(this);
    separator->SetCaption(kSeparator);
    item->Add(separator);
    TxoDataList_Tree* children = e->SubDataList();
    for (int i = 0; children && i < children->Count(); ++i)
        if (auto* c = static_cast<TxoDataEntity_Tree*>(children->Items(i))) DoTreeToMenu(c, item);
    // Once children are present, the pick entry and the separator are hidden rather than freed, so
    // the sub-menu lists only the children.
    pick->SetVisible(false);
    separator->SetVisible(false);
}

void TxoTreePopup::OnPerformDataEntityAction(TObject* Sender) {
    auto* item = dynamic_cast<TxoMenuItem*>(Sender);
    TxoDataEntity_Tree* e = item ? item->DataEntity_Tree() : nullptr;
    // Reading the entity through the watch means a freed entity produces no call.
    if (e && fOnUserPickDataEntity) fOnUserPickDataEntity(this, e);
}
