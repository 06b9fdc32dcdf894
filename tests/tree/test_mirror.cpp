// The lazy mirror of the entities into the native tree: what each change shows after the next
// paint, how often the display is rebuilt, and a long random sequence of changes.
#include "TreeTestKit.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>

using namespace treetest;

namespace {
using TreeMirror = TreeFixture;

std::string NativeOutline(TTreeNode* first) {
    std::string s;
    for (TTreeNode* n = first; n; n = n->GetNext()) {
        if (!s.empty()) s += ",";
        s += std::string(size_t(n->Level()), '-') + n->Text();
    }
    return s;
}
} // namespace

TEST_F(TreeMirror, ARootAndAChildBecomeOneNativeRootWithOneChild) {
    TxoDataEntity_Tree* root = Add(nullptr, "Root");
    Add(root, "Child");
    EXPECT_EQ(tree->Items()->Count(), 0); // nothing until the display is needed
    Paint();
    // Collapsed, the child waits behind a placeholder that gives the root its button.
    EXPECT_EQ(NativeOutline(tree->Items()->GetFirstNode()), "Root,-Not initiated");
    EXPECT_EQ(MirrorDifference(tree), "");
    root->SetExpanded(true);
    Paint();
    EXPECT_EQ(NativeOutline(tree->Items()->GetFirstNode()), "Root,-Child,--Not initiated");
    EXPECT_EQ(MirrorDifference(tree), "");
}

TEST_F(TreeMirror, AChildlessEntityGetsAPlaceholderUnlessMaxLevelsForbids) {
    struct Case {
        int maxLevels;
        const char* outline;
    };
    const Case cases[] = {{-1, "A,-Not initiated"}, {1, "A"}, {2, "A,-Not initiated"}};
    for (const Case& k : cases) {
        tree->Clear();
        tree->SetMaxLevels(k.maxLevels);
        Add(nullptr, "A");
        Paint();
        EXPECT_EQ(NativeOutline(tree->Items()->GetFirstNode()), k.outline) << "MaxLevels " << k.maxLevels;
    }
}

TEST_F(TreeMirror, ExpandingAChildlessEntityRemovesThePlaceholder) {
    TxoDataEntity_Tree* a = Add(nullptr, "A");
    Paint();
    ASSERT_EQ(a->TreeNode()->Count(), 1);
    a->SetExpanded(true);
    EXPECT_EQ(a->TreeNode()->Count(), 0);
    EXPECT_TRUE(a->TreeNode()->Expanded());
    Paint();
    EXPECT_EQ(a->TreeNode()->Count(), 0);
    EXPECT_EQ(MirrorDifference(tree), "");
}

TEST_F(TreeMirror, ChildrenAddedBehindAPlaceholderShowWhenTheNodeIsExpanded) {
    TxoDataEntity_Tree* a = Add(nullptr, "A");
    TxoDataEntity_Tree* b = Add(a, "B");
    Paint();
    // B's node is hidden inside collapsed A and has a placeholder; its children wait.
    Add(b, "B1");
    Add(b, "B2");
    Paint();
    a->SetExpanded(true);
    Paint();
    b->SetExpanded(true);
    Paint();
    EXPECT_EQ(NativeOutline(a->TreeNode()), "A,-B,--B1,---Not initiated,--B2,---Not initiated");
    EXPECT_EQ(MirrorDifference(tree), "");
}

TEST_F(TreeMirror, AChangeOfOneEntityChangesOnlyItsNode) {
    TxoDataEntity_Tree* a = Add(nullptr, "A");
    TxoDataEntity_Tree* b = Add(nullptr, "B");
    for (int i = 0; i < 40; ++i)
        Add(b, "B" + std::to_string(i));
    b->SetExpanded(true);
    Paint();
    TTreeNode* na = a->TreeNode();
    TTreeNode* nb = b->TreeNode();
    tree->SetCurrentDataEntity(b);
    Paint();
    tree->SetTopItem(static_cast<TxoDataEntity_Tree*>(b->SubDataList()->Items(3)));
    TxoDataEntity_Tree* top = tree->TopItem();
    ASSERT_NE(top, nullptr);
    a->SetText("A changed");
    a->SetImageIndex(4);
    a->SetExpanded(true);
    Paint();
    EXPECT_EQ(a->TreeNode(), na);
    EXPECT_EQ(b->TreeNode(), nb);
    EXPECT_EQ(na->Text(), "A changed");
    EXPECT_EQ(na->ImageIndex(), 4);
    EXPECT_EQ(tree->CurrentDataEntity(), b);
    EXPECT_EQ(tree->TopItem(), top);
    EXPECT_EQ(MirrorDifference(tree), "");
}

TEST_F(TreeMirror, ANodeShowsItsEntitysTextAndATextGivenToTheNodeUntilTheEntitysChanges) {
    const std::string longer(120, 'x'); // beyond any short-string storage
    TxoDataEntity_Tree* a = Add(nullptr, "A");
    TxoDataEntity_Tree* b = Add(nullptr, longer);
    Paint();
    TTreeNode* na = a->TreeNode();
    TTreeNode* nb = b->TreeNode();
    ASSERT_TRUE(na && nb);
    EXPECT_EQ(nb->Text(), longer);
    TScrollInfo si;
    ASSERT_TRUE(GetScrollInfo(tree->Handle(), SB_HORZ, &si));
    const int wide = si.nMax;
    EXPECT_GT(wide, int(si.nPage)); // the long text is measured
    // The entity's text, set from its own or its node's text, shows in the node.
    b->SetText(b->Text());
    b->SetText(nb->Text() + "y");
    Paint();
    EXPECT_EQ(nb->Text(), longer + "y");
    b->SetText("B");
    Paint();
    ASSERT_TRUE(GetScrollInfo(tree->Handle(), SB_HORZ, &si));
    EXPECT_LT(si.nMax, wide); // the short text is measured again
    // A text given to the node directly shows until the entity's text changes.
    na->SetText("native " + longer);
    EXPECT_EQ(na->Text(), "native " + longer);
    EXPECT_EQ(a->Text(), "A");
    na->SetText(na->Text());
    a->SetText(na->Text());
    EXPECT_EQ(a->Text(), "native " + longer);
    a->SetText("A again");
    Paint();
    EXPECT_EQ(na->Text(), "A again");
    EXPECT_EQ(MirrorDifference(tree), "");
    // A node that loses its entity keeps the text it showed until it goes.
    TxoDataEntity_Tree* c = Add(a, longer + "c");
    a->SetExpanded(true);
    Paint();
    TTreeNode* nc = c->TreeNode();
    ASSERT_NE(nc, nullptr);
    std::vector<std::string> seen;
    tree->SetOnDeletion([&](TObject*, TTreeNode* n) { seen.push_back(n->Text()); });
    tree->RemoveDataEntity(c);
    Paint();
    EXPECT_EQ(std::count(seen.begin(), seen.end(), longer + "c"), 1);
    EXPECT_EQ(MirrorDifference(tree), "");
}

TEST_F(TreeMirror, ANativeNodeStaysSmall) {
    // The node keeps no copy of its entity's text (the entity, its list slot and its node
    // make the memory a tree costs per entity).
    EXPECT_LE(sizeof(TTreeNode_xoSub), 120u);
}

TEST_F(TreeMirror, HidingTakesTheSubtreeOutAndShowingBringsItBack) {
    TxoDataEntity_Tree* a = Add(nullptr, "A");
    TxoDataEntity_Tree* b = Add(nullptr, "B");
    Add(b, "B1");
    Add(nullptr, "C");
    b->SetExpanded(true);
    Paint();
    b->Set_HideNode(true);
    Paint();
    EXPECT_EQ(NativeOutline(tree->Items()->GetFirstNode()), "A,-Not initiated,C,-Not initiated");
    EXPECT_EQ(b->TreeNode(), nullptr);
    EXPECT_FALSE(b->Visible());
    b->Set_HideNode(false);
    Paint();
    EXPECT_EQ(NativeOutline(tree->Items()->GetFirstNode()),
              "A,-Not initiated,B,-B1,--Not initiated,C,-Not initiated");
    EXPECT_TRUE(b->Visible());
    EXPECT_TRUE(a->Visible());
    EXPECT_EQ(MirrorDifference(tree), "");
}

TEST_F(TreeMirror, MovingWithinTheListMovesTheNodeWithItsChildren) {
    TxoDataEntity_Tree* a = Add(nullptr, "A");
    Add(a, "A1");
    Add(nullptr, "B");
    Add(nullptr, "C");
    a->SetExpanded(true);
    Paint();
    TTreeNode* na = a->TreeNode();
    a->Move(2);
    Paint();
    EXPECT_EQ(NativeOutline(tree->Items()->GetFirstNode()),
              "B,-Not initiated,C,-Not initiated,A,-A1,--Not initiated");
    EXPECT_EQ(a->TreeNode(), na);
}

TEST_F(TreeMirror, SortingTheEntitiesSortsTheNodes) {
    for (const char* s : {"delta", "alpha", "charlie", "bravo"})
        Add(nullptr, s);
    tree->SetOnSortCompare([](TxoDataEntity* x, TxoDataEntity* y) {
        const String& a = static_cast<TxoDataEntity_Tree*>(x)->Text();
        const String& b = static_cast<TxoDataEntity_Tree*>(y)->Text();
        return a < b ? -1 : (a == b ? 0 : 1);
    });
    Paint();
    tree->RootDataEntities()->Sort(false);
    Paint();
    EXPECT_EQ(NativeOutline(tree->Items()->GetFirstNode()),
              "alpha,-Not initiated,bravo,-Not initiated,charlie,-Not initiated,delta,-Not initiated");
}

TEST_F(TreeMirror, ChangingOwnerMovesTheNodeUnderTheNewOwner) {
    TxoDataEntity_Tree* a = Add(nullptr, "A");
    TxoDataEntity_Tree* b = Add(nullptr, "B");
    TxoDataEntity_Tree* b1 = Add(b, "B1");
    Add(b1, "B11");
    a->SetExpanded(true);
    b->SetExpanded(true);
    Paint();
    TTreeNode* n = b1->TreeNode();
    ASSERT_NE(n, nullptr);
    tree->ChangeOwner(b1, a);
    Paint();
    EXPECT_EQ(b1->ParentNode(), a);
    EXPECT_EQ(b1->TreeNode(), n);
    EXPECT_EQ(MirrorDifference(tree), "");
    // Under its own subtree: nothing happens.
    TxoDataEntity_Tree* b11 = static_cast<TxoDataEntity_Tree*>(b1->SubDataList()->Items(0));
    tree->ChangeOwner(b1, b11);
    tree->ChangeOwner(b1, b1);
    Paint();
    EXPECT_EQ(b1->ParentNode(), a);
    // To the root level through the list itself.
    b1->ChangeOwner(tree->RootDataEntities(), tree->RootDataEntities()->LoadedCount());
    Paint();
    EXPECT_EQ(b1->ParentNode(), nullptr);
    EXPECT_EQ(MirrorDifference(tree), "");
}

TEST_F(TreeMirror, ManyChangesCostOneRebuildAtThePaint) {
    Paint();
    int before = tree->UpdateDisplayCount();
    TxoDataEntity_Tree* a = Add(nullptr, "A");
    for (int i = 0; i < 50; ++i)
        Add(a, "A" + std::to_string(i));
    a->SetImageIndex(2);
    a->Set_HideNode(false);
    Paint();
    EXPECT_EQ(tree->UpdateDisplayCount(), before + 1);
    // Painting again rebuilds nothing.
    tree->Repaint();
    Paint();
    EXPECT_EQ(tree->UpdateDisplayCount(), before + 1);
    // A read that needs the native state rebuilds at once; the paint after it does not.
    Add(a, "late");
    EXPECT_EQ(tree->CurrentDataEntity(), nullptr);
    EXPECT_EQ(tree->UpdateDisplayCount(), before + 2);
    Paint();
    EXPECT_EQ(tree->UpdateDisplayCount(), before + 2);
    EXPECT_EQ(MirrorDifference(tree), "");
}

TEST_F(TreeMirror, ExpandingInsideAnUpdateBracketShowsOnceWhenTheOutermostBracketCloses) {
    // Entities without nodes, expanded top-down as an application loading a plan does.
    struct Case {
        int brackets;       // update brackets around the expansions (0: none)
        int rebuildsInside; // display rebuilds while the expansions are made
    };
    const Case cases[] = {{0, 2}, {1, 0}, {2, 0}};
    for (const Case& k : cases) {
        tree->Clear();
        Paint();
        const int before = tree->UpdateDisplayCount();
        for (int i = 0; i < k.brackets; ++i)
            tree->BeginUpdate();
        TxoDataEntity_Tree* a = Add(nullptr, "A");
        TxoDataEntity_Tree* b = Add(a, "B");
        TxoDataEntity_Tree* c = Add(b, "C");
        Add(c, "D");
        a->SetExpanded(true);
        b->SetExpanded(true);
        c->SetExpanded(true);
        EXPECT_EQ(tree->UpdateDisplayCount(), before + k.rebuildsInside) << k.brackets << " brackets";
        for (int i = 0; i < k.brackets; ++i) {
            // Only the outermost bracket shows them.
            EXPECT_EQ(c->TreeNode() != nullptr, k.brackets == 0) << k.brackets << " brackets, " << i << " closed";
            tree->EndUpdate();
        }
        ASSERT_NE(c->TreeNode(), nullptr) << k.brackets << " brackets";
        EXPECT_TRUE(c->TreeNode()->Expanded());
        EXPECT_EQ(tree->UpdateDisplayCount(), before + std::max(k.rebuildsInside, 1));
        Paint();
        // The bracket cost one walk in all.
        if (k.brackets > 0) {
            EXPECT_EQ(tree->UpdateDisplayCount(), before + 1) << k.brackets << " brackets";
        }
        EXPECT_EQ(NativeOutline(tree->Items()->GetFirstNode()), "A,-B,--C,---D,----Not initiated");
        EXPECT_TRUE(a->Expanded() && b->Expanded() && c->Expanded());
        EXPECT_EQ(MirrorDifference(tree), "");
    }
}

TEST_F(TreeMirror, AutoExpandLevelsExpandsTheUpperLevels) {
    TxoDataEntity_Tree* a = Add(nullptr, "A");
    TxoDataEntity_Tree* a1 = Add(a, "A1");
    TxoDataEntity_Tree* a11 = Add(a1, "A11");
    TxoDataEntity_Tree* a111 = Add(a11, "A111");
    tree->SetAutoExpandLevels(2);
    Paint();
    EXPECT_TRUE(a->Expanded());
    EXPECT_TRUE(a1->Expanded());
    EXPECT_FALSE(a11->Expanded());
    EXPECT_FALSE(a111->Expanded());
    EXPECT_EQ(MirrorDifference(tree), "");
    tree->ExpandLevels(4);
    EXPECT_TRUE(a11->Expanded());
    EXPECT_EQ(tree->AutoExpandLevels(), 2);
}

// The automatic expansion looks at the entities again only after something that can give it
// work: an owner that moved into a list made after its own children's list is still opened
// in the same call, and entities collapsed, added or moved later are opened at the next paint.
TEST_F(TreeMirror, AutoExpandLevelsFollowsMovesCollapsesAndNewEntities) {
    TxoDataEntity_Tree* a = Add(nullptr, "A");
    TxoDataEntity_Tree* a1 = Add(a, "A1");
    TxoDataEntity_Tree* a11 = Add(a1, "A11");
    Add(a11, "A111");
    TxoDataEntity_Tree* b = Add(nullptr, "B");
    TxoDataEntity_Tree* b1 = Add(b, "B1"); // B1's list comes after A11's
    tree->ChangeOwner(a1, b1);             // A1 now lives in a list made after its children's
    tree->ExpandLevels(4);
    for (TxoDataEntity_Tree* e : {a, b, b1, a1, a11})
        EXPECT_TRUE(e->Expanded()) << e->Text();
    EXPECT_EQ(MirrorDifference(tree), "");

    tree->SetAutoExpandLevels(3);
    Paint();
    const int passes = tree->UpdateDisplayCount();
    Paint(); // nothing changed: no walk
    EXPECT_EQ(tree->UpdateDisplayCount(), passes);
    b1->SetExpanded(false);
    TxoDataEntity_Tree* c = Add(a, "C");
    TxoDataEntity_Tree* c1 = Add(c, "C1");
    Add(c1, "C11");
    Paint();
    EXPECT_TRUE(b1->Expanded());
    EXPECT_TRUE(c->Expanded());
    EXPECT_TRUE(c1->Expanded());
    EXPECT_EQ(MirrorDifference(tree), "");
}

// A childless entity that is expanded before its node exists gets no placeholder (the
// expansion would take it away at once), unless the expansion of its new node is refused:
// then the placeholder gives the collapsed node its button, as for any childless entity.
TEST_F(TreeMirror, AnExpandedChildlessEntityHasAPlaceholderOnlyWhileItsNodeIsCollapsed) {
    int deletions = 0;
    tree->SetOnDeletion([&](TObject*, TTreeNode*) { ++deletions; });
    for (bool refuse : {false, true}) {
        tree->SetOnExpanding([refuse](TObject*, TTreeNode*, bool& allow) { allow = !refuse; });
        TxoDataEntity_Tree* e = Add(nullptr, refuse ? "Refused" : "Expanded");
        e->SetExpanded(true);
        Paint();
        ASSERT_TRUE(e->TreeNode()) << refuse;
        EXPECT_EQ(e->TreeNode()->Expanded(), !refuse);
        EXPECT_EQ(IsPlaceholder(e->TreeNode()->getFirstChild()), refuse);
        EXPECT_EQ(e->TreeNode()->HasChildren(), refuse);
    }
    EXPECT_EQ(deletions, 0);
}

namespace {
// A control of a class derived by the application, which hears expansions by overriding.
class TListeningTree : public TxoTree {
public:
    using TxoTree::TxoTree;
    std::vector<std::string> heard;

protected:
    bool CanExpand(TTreeNode* Node) override {
        heard.push_back("expanding " + Node->Text());
        return TxoTree::CanExpand(Node);
    }
    void Expand(TTreeNode* Node) override {
        heard.push_back("expanded " + Node->Text());
        TxoTree::Expand(Node);
    }
};
} // namespace

// Nodes made for entities that are expanded already: whoever listens hears each expansion
// (a handler, a derived class's override); the nodes and rows are the same without listeners.
TEST_F(TreeMirror, NodesMadeExpandedAreHeardByEveryListener) {
    auto build = [](TxoTree* t) {
        TxoDataEntity_Tree* a = t->AddDataEntity(nullptr);
        a->SetText("A");
        TxoDataEntity_Tree* b = t->AddDataEntity(a);
        b->SetText("B");
        t->AddDataEntity(b)->SetText("B1");
        t->AddDataEntity(a)->SetText("C");
        TxoDataEntity_Tree* d = t->AddDataEntity(nullptr);
        d->SetText("D");
        t->AddDataEntity(d)->SetText("D1");
    };
    std::string outlineWithout;
    for (int listener = 0; listener < 3; ++listener) {
        std::vector<std::string> heard;
        TxoTree* t = tree;
        TListeningTree* derived = nullptr;
        if (listener == 2) {
            derived = new TListeningTree(form.get());
            derived->SetParent(form.get());
            derived->SetBounds(10, 10, 280, 280);
            t = derived;
        }
        t->Clear();
        t->SetOnExpanded(nullptr);
        if (listener == 1)
            t->SetOnExpanded([&](TObject*, TTreeNode* n) { heard.push_back("expanded " + n->Text()); });
        build(t);
        Paint();
        t->ExpandLevels(10);
        Paint();
        const std::string outline = NativeOutline(t->Items()->GetFirstNode());
        EXPECT_EQ(MirrorDifference(t), "") << listener;
        if (listener == 0) outlineWithout = outline;
        EXPECT_EQ(outline, outlineWithout) << listener;
        EXPECT_EQ(outline, "A,-B,--B1,-C,D,-D1") << listener;
        if (listener == 1) {
            std::sort(heard.begin(), heard.end());
            EXPECT_EQ(heard, (std::vector<std::string>{"expanded A", "expanded B", "expanded B1", "expanded C",
                                                       "expanded D", "expanded D1"}));
        }
        if (derived) {
            std::vector<std::string> h = derived->heard;
            std::sort(h.begin(), h.end());
            for (const char* name : {"A", "B", "B1", "C", "D", "D1"}) {
                EXPECT_EQ(std::count(h.begin(), h.end(), std::string("expanding ") + name), 1) << name;
                EXPECT_EQ(std::count(h.begin(), h.end(), std::string("expanded ") + name), 1) << name;
            }
            delete derived;
        }
    }
}

// A node shows its entity's images from when it is made, also a node made by an expansion
// and one whose entity changes them afterwards.
TEST_F(TreeMirror, NodesShowTheirEntitysImageIndexes) {
    TxoDataEntity_Tree* a = Add(nullptr, "A");
    TxoDataEntity_Tree* b = Add(a, "B");
    a->SetImageIndex(3);
    a->SetSelectedIndex(4);
    b->SetImageIndex(70000);
    b->SetSelectedIndex(-5);
    Paint();
    ASSERT_TRUE(a->TreeNode());
    EXPECT_EQ(a->TreeNode()->ImageIndex(), 3);
    EXPECT_EQ(a->TreeNode()->SelectedIndex(), 4);
    a->SetExpanded(true);
    Paint();
    ASSERT_TRUE(b->TreeNode());
    EXPECT_EQ(b->TreeNode()->ImageIndex(), 70000);
    EXPECT_EQ(b->TreeNode()->SelectedIndex(), -5);
    b->SetImageIndex(1);
    Paint();
    EXPECT_EQ(b->TreeNode()->ImageIndex(), 1);
    EXPECT_EQ(MirrorDifference(tree), "");
}

// A new entity's node goes straight to its place among its siblings, wherever it is inserted
// (first, middle, last), also in a list whose siblings are not all mirrored yet.
TEST_F(TreeMirror, InsertedEntitiesGetTheirNodesInListOrder) {
    TxoDataEntity_Tree* a = Add(nullptr, "A");
    for (int i = 0; i < 5; ++i)
        Add(a, "A" + std::to_string(i));
    a->SetExpanded(true);
    Paint();
    struct Case {
        int index;
        const char* text;
    } cases[] = {{0, "first"}, {3, "middle"}, {7, "last"}, {1, "second"}};
    for (const Case& k : cases) {
        TxoDataEntity_Tree* e = tree->InsertDataEntity(a, k.index);
        e->SetText(k.text);
        Paint();
        ASSERT_TRUE(e->TreeNode()) << k.text;
        EXPECT_EQ(e->TreeNode()->Index(), k.index) << k.text;
        EXPECT_EQ(MirrorDifference(tree), "") << k.text;
    }
    // Hidden siblings have no nodes: the new one still lands between the shown ones.
    static_cast<TxoDataEntity_Tree*>(a->SubDataList()->GetLoaded(4))->SetHideNode(true);
    Paint();
    TxoDataEntity_Tree* e = tree->InsertDataEntity(a, 4);
    e->SetText("by a hidden one");
    Paint();
    EXPECT_EQ(MirrorDifference(tree), "");
}

TEST_F(TreeMirror, NodesTheControlDidNotMakeAreClearedAtTheNextUpdate) {
    Add(nullptr, "A");
    Paint();
    tree->Items()->Add(nullptr, "foreign");
    Add(nullptr, "B");
    Paint();
    EXPECT_EQ(NativeOutline(tree->Items()->GetFirstNode()), "A,-Not initiated,B,-Not initiated");
}

TEST_F(TreeMirror, EntitiesChangedInsideTheTreesNotificationsAreMirroredToo) {
    TxoDataEntity_Tree* a = Add(nullptr, "A");
    TxoDataEntity_Tree* b = Add(nullptr, "B");
    Add(b, "B1");
    Paint();
    tree->SetCurrentDataEntity(b);
    Paint();
    // Removing B loses the selection during the next update; the handler adds and removes
    // entities right then.
    int calls = 0;
    tree->SetOnCurrentDataEntityChange([&](TxoTree_ComBasic*, TxoDataEntity_Tree*) {
        if (++calls > 1) return;
        Add(a, "added inside");
        tree->RemoveDataEntity(a);
    });
    tree->RemoveDataEntity(b);
    Paint();
    Paint();
    EXPECT_GE(calls, 1);
    EXPECT_EQ(MirrorDifference(tree), "");
    EXPECT_EQ(tree->Items()->Count(), 0);
}

namespace {
// Entities with their marks, depth first, for the message of a failed comparison.
std::string EntityOutline(TxoTree_ComBasic* tree) {
    std::string s;
    std::vector<std::pair<TxoDataList*, int>> walk{{tree->RootDataEntities(), 0}};
    while (!walk.empty()) {
        auto& [list, pos] = walk.back();
        if (pos >= list->LoadedCount()) {
            walk.pop_back();
            continue;
        }
        auto* x = static_cast<TxoDataEntity_Tree*>(list->GetLoaded(pos++));
        s += std::string(walk.size() - 1, '-') + x->Text() + (x->HideNode() ? "(hidden)" : "") +
             (x->Expanded() ? "(expanded)" : "") + ",";
        if (x->ChildCount() > 0) walk.push_back({x->SubDataList(), 0});
    }
    return s;
}

// The rows the user should see, from the entities alone: roots that are not hidden, and the
// children of every shown entity that is expanded, depth first.
std::string ExpectedRows(TxoTree* tree) {
    std::string s;
    std::vector<std::pair<TxoDataList*, int>> walk{{tree->RootDataEntities(), 0}};
    while (!walk.empty()) {
        auto& [list, pos] = walk.back();
        if (!list || pos >= list->LoadedCount()) {
            walk.pop_back();
            continue;
        }
        auto* e = static_cast<TxoDataEntity_Tree*>(list->GetLoaded(pos++));
        if (e->HideNode()) continue;
        s += (s.empty() ? "" : ",") + e->Text();
        if (e->Expanded() && e->ChildCount() > 0) walk.push_back({e->SubDataList(), 0});
    }
    return s;
}

// The rows the native tree shows (placeholders left out).
std::string NativeRows(TxoTree* tree) {
    std::string s;
    for (TTreeNode* n = tree->Items()->GetFirstNode(); n; n = n->GetNextVisible())
        if (!IsPlaceholder(n)) s += (s.empty() ? "" : ",") + n->Text();
    return s;
}

// Random changes (add, insert, remove, change owner, sort, move to the root, hide, expand,
// move within the list, text and image, current entity and top item), each followed by a
// paint and a comparison of the native nodes and rows with the entities.
void RunRandomSequence(TreeFixture& fx, unsigned seed, int steps = 400) {
    TxoTree* tree = fx.tree;
    std::printf("random tree sequence, seed %u (XO_TREE_SEED=%u repeats it)\n", seed, seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rnd(seed);
    auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rnd)); };
    tree->Clear();
    fx.Paint();
    tree->SetOnSortCompare([](TxoDataEntity* x, TxoDataEntity* y) {
        const String& a = static_cast<TxoDataEntity_Tree*>(x)->Text();
        const String& b = static_cast<TxoDataEntity_Tree*>(y)->Text();
        return a < b ? -1 : (a == b ? 0 : 1);
    });
    int serial = 0;
    auto all = [&] {
        std::vector<TxoDataEntity_Tree*> r;
        std::vector<TxoDataList*> todo{tree->RootDataEntities()};
        while (!todo.empty()) {
            TxoDataList* l = todo.back();
            todo.pop_back();
            for (TxoDataEntity_Tree* e : Entities(l)) {
                r.push_back(e);
                if (e->ChildCount() > 0) todo.push_back(e->SubDataList());
            }
        }
        return r;
    };
    for (int i = 0; i < 8; ++i)
        fx.Add(nullptr, "R" + std::to_string(serial++));
    for (int step = 0; step < steps; ++step) {
        std::vector<TxoDataEntity_Tree*> es = all();
        TxoDataEntity_Tree* e = es.empty() ? nullptr : es[size_t(pick(int(es.size())))];
        TxoDataEntity_Tree* o = es.empty() ? nullptr : es[size_t(pick(int(es.size())))];
        int what = es.size() < 5 ? 0 : pick(11);
        std::string did;
        switch (what) {
        case 0:
            fx.Add(pick(4) == 0 ? nullptr : e, "N" + std::to_string(serial++));
            did = "add";
            break;
        case 1: {
            TxoDataList_Tree* l = pick(3) == 0 ? tree->RootDataEntities() : e->SubDataList();
            static_cast<TxoDataEntity_Tree*>(l->Insert(pick(l->Count() + 1)))
                ->SetText("I" + std::to_string(serial++));
            did = "insert";
            break;
        }
        case 2:
            tree->RemoveDataEntity(e);
            did = "remove";
            break;
        case 3:
            tree->ChangeOwner(e, o);
            did = "change owner";
            break;
        case 4:
            if (pick(2))
                static_cast<TxoDataList*>(e->OwningDataList())->Sort(pick(2) == 0);
            else
                e->ChangeOwner(tree->RootDataEntities(), tree->RootDataEntities()->LoadedCount());
            did = "sort or to root";
            break;
        case 5:
            e->Set_HideNode(!e->HideNode());
            did = "hide";
            break;
        case 6:
        case 7:
            e->SetExpanded(!e->Expanded());
            did = "expand";
            break;
        case 8:
            e->Move(pick(e->OwningDataList()->Count()));
            did = "move";
            break;
        case 9:
            // Short and long texts, texts built from the node's own, and a text given to the
            // node directly that the entity's next text replaces.
            switch (pick(3)) {
            case 0:
                e->SetText("T" + std::to_string(serial++));
                break;
            case 1:
                e->SetText(std::string(size_t(16 + pick(40)), 'L') + std::to_string(serial++));
                break;
            default:
                if (TTreeNode* n = e->TreeNode()) {
                    n->SetText("native " + n->Text().substr(0, 100)); // within the entity's limit
                    e->SetText(n->Text());
                } else {
                    e->SetText(e->Text().substr(0, 100) + "'");
                }
                break;
            }
            e->SetImageIndex(pick(5));
            did = "text";
            break;
        case 10:
            // Also entities inside collapsed parts: asking for one gives it a node.
            tree->SetCurrentDataEntity(e);
            if (o->TreeNode() || pick(2)) tree->SetTopItem(o);
            did = "current and top";
            break;
        }
        fx.Paint();
        ASSERT_EQ(MirrorDifference(tree), "")
            << "after step " << step << " (" << did << ")\nentities: " << EntityOutline(tree)
            << "\nnative:   " << NativeOutline(tree->Items()->GetFirstNode());
        ASSERT_EQ(NativeRows(tree), ExpectedRows(tree)) << "after step " << step << " (" << did << ")";
        if (what == 10) {
            bool shown = true;
            for (TxoDataEntity_Tree* a = e; a; a = a->ParentNode())
                shown = shown && !a->HideNode();
            if (shown) {
                EXPECT_EQ(tree->CurrentDataEntity(), e) << "after step " << step;
            }
        }
    }
}
} // namespace

TEST_F(TreeMirror, TheMirrorFollowsARandomSequenceOfChanges) {
    // Fixed seeds, printed; XO_TREE_SEED runs one seed of one's own instead.
    std::vector<unsigned> seeds{1u, 2u, 3u, 20240611u};
    if (const char* own = std::getenv("XO_TREE_SEED")) seeds = {unsigned(std::strtoul(own, nullptr, 10))};
    for (unsigned seed : seeds) {
        RunRandomSequence(*this, seed);
        if (HasFatalFailure()) return;
    }
}

TEST_F(TreeMirror, TheMirrorFollowsThousandsOfChanges) {
    unsigned seed = 20261213u;
    if (const char* own = std::getenv("XO_TREE_SEED")) seed = unsigned(std::strtoul(own, nullptr, 10));
    RunRandomSequence(*this, seed, 4000);
}
