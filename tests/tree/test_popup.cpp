// The tree popup menu, played through the menu test handler: the items built from the tree,
// sub-menus filled when opened, picks, greyed entries, columns, and the references it keeps.
#include "TreeTestKit.h"
#include "tree/xoTreePopup.h"

using namespace treetest;
using namespace xo::test;

namespace {
// Each test gets a popup menu over the fixture's tree; picks collects, in order, the text of every
// entity the menu reports as picked.
struct TreePopup : TreeFixture {
    TxoTreePopup* menu = nullptr;
    std::vector<std::string> picks;
    // The handler that was installed before this test; TearDown puts it back so a test that stops
    // inside a popup leaves no handler behind for the next one.
    TPopupMenuTestHandler previous;
    void SetUp() override {
        TreeFixture::SetUp();
        menu = new TxoTreePopup(form.get());
        menu->SetTree(tree);
        menu->SetOnUserPickDataEntity([this](TxoTreePopup* sender, TxoDataEntity_Tree* e) {
            // Checks that the callback's sender is the menu under test.
            EXPECT_EQ(sender, menu);
            picks.push_back(e->Text());
        });
    }
    void TearDown() override {
        SetPopupMenuTestHandler(previous);
        TreeFixture::TearDown();
    }
    // Pops the menu up; the handler plays the user and answers the item chosen.
    void PopupAndChoose(std::function<TMenuItem*(TPopupMenu*)> user) {
        // Installed for this one Popup call only; the item the user function returns is the
        // choice, and null chooses nothing.
        previous = SetPopupMenuTestHandler([user](TPopupMenu* m, TPoint) { return user(m); });
        menu->Popup(100, 100);
        SetPopupMenuTestHandler(previous);
        // picks fills only once this runs, so checks of picks belong after the call.
        Paint(); // the choice is posted
    }
    // Captions of the visible children, in menu order; hidden items are left out.
    static std::vector<std::string> Shown(TMenuItem* parent) {
        std::vector<std::string> r;
        for (int i = 0; i < parent->Count(); ++i)
            if (parent->Items(i)->Visible()) r.push_back(parent->Items(i)->Caption());
        return r;
    }
};
} // namespace

TEST_F(TreePopup, RootsWithoutChildrenOfferThemselvesInTheirSubMenus) {
    for (const char* s : {"Phase 1", "Phase 2", "Phase 3"})
        Add(nullptr, s);
    // Root at index 1, the "Phase 2" entity.
    TxoDataEntity_Tree* second = static_cast<TxoDataEntity_Tree*>(tree->RootDataEntities()->Items(1));
    PopupAndChoose([&](TPopupMenu* m) -> TMenuItem* {
        EXPECT_EQ(Shown(m->Items()), (std::vector<std::string>{"Phase 1", "Phase 2", "Phase 3"}));
        TMenuItem* sub = m->Items()->Items(1);
        // Before it opens, the sub-menu of a childless root holds one item.
        EXPECT_EQ(sub->Count(), 1);
        EXPECT_TRUE(PopupMenuOpenSubMenu(sub));
        // Opening the sub-menu expands the entity behind it.
        EXPECT_TRUE(second->Expanded());
        EXPECT_EQ(Shown(sub), (std::vector<std::string>{"Phase 2"}));
        // A childless entity's sub-menu offers the entity itself, so this pick reports "Phase 2".
        return sub->Items(0);
    });
    EXPECT_EQ(picks, (std::vector<std::string>{"Phase 2"}));
}

TEST_F(TreePopup, ChildrenMadeWhenTheEntityExpandsReplaceItsOwnEntry) {
    TxoDataEntity_Tree* root = Add(nullptr, "Phase");
    // The application makes the children when the node is first expanded.
    tree->SetOnExpanding([&](TObject*, TTreeNode* n, bool&) {
        TxoDataEntity_Tree* e = tree->GetDataEntityFromNode(n);
        // The ChildCount guard keeps a second expansion from adding "Design" and "Build" again.
        if (e == root && root->ChildCount() == 0) {
            Add(root, "Design");
            Add(root, "Build");
        }
    });
    // Mirrors the single root before the menu is built.
    Paint();
    PopupAndChoose([&](TPopupMenu* m) -> TMenuItem* {
        TMenuItem* sub = m->Items()->Items(0);
        EXPECT_TRUE(PopupMenuOpenSubMenu(sub));
        EXPECT_EQ(Shown(sub), (std::vector<std::string>{"Design", "Build"}));
        // The last item is "Build", a childless entity, so it again has a one-item sub-menu.
        TMenuItem* build = sub->Items(sub->Count() - 1);
        EXPECT_EQ(build->Count(), 1); // a sub-menu again
        EXPECT_TRUE(PopupMenuOpenSubMenu(build));
        return build->Items(0);
    });
    EXPECT_EQ(picks, (std::vector<std::string>{"Build"}));
}

TEST_F(TreePopup, EntitiesThatMayNotBePickedAreGreyedOut) {
    Add(nullptr, "Open");
    Add(nullptr, "Locked");
    menu->SetOnCheckUserPickEnable(
        [](TxoTreePopup*, TxoDataEntity_Tree* e) { return e->Text() != "Locked"; });
    PopupAndChoose([&](TPopupMenu* m) -> TMenuItem* {
        // Items(i)->Items(0) is the one item each root's sub-menu holds before it opens.
        EXPECT_TRUE(m->Items()->Items(0)->Items(0)->Enabled());
        EXPECT_FALSE(m->Items()->Items(1)->Items(0)->Enabled());
        PopupMenuOpenSubMenu(m->Items()->Items(1));
        return m->Items()->Items(1)->Items(0); // the user cannot choose it
    });
    // Returning the disabled item reports nothing.
    EXPECT_TRUE(picks.empty());
}

TEST_F(TreePopup, EveryThirtiethItemStartsANewColumn) {
    // 65 roots: breaks fall on items 30 and 60, giving columns of 30, 30 and 5.
    for (int i = 1; i <= 65; ++i)
        Add(nullptr, "Root " + std::to_string(i));
    std::vector<int> breaks;
    PopupAndChoose([&](TPopupMenu* m) -> TMenuItem* {
        for (int i = 0; i < m->Items()->Count(); ++i)
            if (m->Items()->Items(i)->Break() == mbBarBreak) breaks.push_back(i + 1);
        return nullptr;
    });
    EXPECT_EQ(breaks, (std::vector<int>{30, 60}));
}

TEST_F(TreePopup, EachPopupRebuildsAndTheApplicationsItemsStay) {
    Add(nullptr, "A");
    auto* own = new TMenuItem(form.get());
    own->SetCaption("Refresh");
    // An item the application adds itself, before any popup.
    menu->Items()->Add(own);
    PopupAndChoose([&](TPopupMenu*) -> TMenuItem* { return nullptr; });
    Add(nullptr, "B");
    PopupAndChoose([&](TPopupMenu* m) -> TMenuItem* {
        // The second popup rebuilds the entities without duplicating them and keeps "Refresh"
        // first.
        EXPECT_EQ(Shown(m->Items()), (std::vector<std::string>{"Refresh", "A", "B"}));
        return nullptr;
    });
    // Under another menu item instead.
    TPopupMenu other(nullptr);
    auto* holder = new TMenuItem(&other);
    holder->SetCaption("Go to");
    other.Items()->Add(holder);
    auto* keep = new TMenuItem(&other);
    keep->SetCaption("Kept");
    holder->Add(keep);
    menu->SetAddToMenuItem(holder);
    // With an AddToMenuItem set, the entities go under holder after its own "Kept", and the menu's
    // top level keeps only "Refresh".
    menu->InitRootLevel();
    EXPECT_EQ(Shown(holder), (std::vector<std::string>{"Kept", "A", "B"}));
    EXPECT_EQ(Shown(menu->Items()), (std::vector<std::string>{"Refresh"}));
    // Building the root level again gives the same list, with no duplicates.
    menu->InitRootLevel();
    EXPECT_EQ(Shown(holder), (std::vector<std::string>{"Kept", "A", "B"}));
}

TEST_F(TreePopup, TheTreeAndTheMenuItemAreForgottenWhenDestroyed) {
    Add(nullptr, "A");
    {
        TPopupMenu other(nullptr);
        auto* holder = new TMenuItem(&other);
        other.Items()->Add(holder);
        menu->SetAddToMenuItem(holder);
    }
    EXPECT_EQ(menu->AddToMenuItem(), nullptr);
    delete tree;
    tree = nullptr;
    EXPECT_EQ(menu->Tree(), nullptr);
    PopupAndChoose([&](TPopupMenu* m) -> TMenuItem* {
        // With no tree there are no entities, and this test added no items of its own.
        EXPECT_EQ(m->Items()->Count(), 0);
        return nullptr;
    });
}

TEST_F(TreePopup, AnEntityRemovedBeforeThePostedPickIsNotReported) {
    TxoDataEntity_Tree* a = Add(nullptr, "A");
    // Installed directly instead of through PopupAndChoose, because the entity has to be removed
    // after Popup and before Paint delivers the choice.
    previous = SetPopupMenuTestHandler([&](TPopupMenu* m, TPoint) -> TMenuItem* {
        PopupMenuOpenSubMenu(m->Items()->Items(0));
        return m->Items()->Items(0)->Items(0);
    });
    menu->Popup(10, 10);
    SetPopupMenuTestHandler(previous);
    tree->RemoveDataEntity(a); // before the message loop delivers the choice
    Paint();
    EXPECT_TRUE(picks.empty());
}

TEST_F(TreePopup, WorksOnAnyTreeControlOverDataEntities) {
    // A tree control of another kind (the Gantt chart's tree derives from the same base).
    struct TOtherTree : TxoTree_ComBasic {
        using TxoTree_ComBasic::TxoTree_ComBasic;
        // No placeholder children, so a root has no sub-menu and its item is picked directly.
        bool NeedsDummyNode(TxoDataEntity_Tree*) override { return false; }
    };
    auto* other = new TOtherTree(form.get());
    other->SetParent(form.get());
    other->AddDataEntity(nullptr)->SetText("Other");
    menu->SetTree(other);
    EXPECT_EQ(menu->Tree(), other);
    PopupAndChoose([&](TPopupMenu* m) -> TMenuItem* {
        EXPECT_EQ(Shown(m->Items()), (std::vector<std::string>{"Other"}));
        return m->Items()->Items(0); // no placeholder, so the item picks at once
    });
    EXPECT_EQ(picks, (std::vector<std::string>{"Other"}));
    delete other;
    // Deleting the tree it used clears the menu's reference.
    EXPECT_EQ(menu->Tree(), nullptr);
}
