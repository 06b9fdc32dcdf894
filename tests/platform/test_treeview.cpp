// The tree view: nodes and their walks, notifications and their order, input through the
// platform's event path, drawing at the node rectangles, scrolling and label editing.
#include "platform/plComCtrls.h"
#include "platform/plForms.h"
#include "platform/plTestInput.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <climits>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>
#include "tests/common/xoTestSeed.h"

using namespace xo::test;

namespace {

using Log = std::vector<std::string>;

// Gives "none" for a null node, so a log entry such as "Change none" records that the selection
// was cleared rather than moved to another node.
std::string NodeName(TTreeNode* n) {
    return n ? n->Text() : std::string("none");
}

// A tree view that logs the framework's handlers in the order the notifications reach them.
class TLogTree : public TCustomTreeView {
public:
    // The tree keeps only a reference to the log. The caller's Log must therefore outlive the
    // tree; the fixture's TearDown takes care of this by destroying the form before its own
    // members go.
    TLogTree(TComponent* AOwner, Log& aLog) : TCustomTreeView(AOwner), log(aLog) {}
    Log& log;
    // When set, CanExpand answers false without asking the base class. Expansion is then refused,
    // but the "CanExpand" entry is still logged.
    bool refuseExpand = false;
    bool refuseChange = false;
    // Counts only TVN_GETDISPINFOW notifications. codes keeps every notification code in the order
    // it arrived, including those the base class then handles.
    int dispInfos = 0;
    std::vector<int> codes;

    using TCustomTreeView::Params;

protected:
    void CNNotify(TWMNotifyTV& Message) override {
        // Each code is recorded before the base class sees the message. A notification that the
        // base handler acts on or consumes is still counted.
        codes.push_back(Message.NMTreeView()->code);
        if (Message.NMTreeView()->code == TVN_GETDISPINFOW) ++dispInfos;
        TCustomTreeView::CNNotify(Message);
    }
    bool CanChange(TTreeNode* Node) override {
        // The entry is logged before refusal is decided, so a refused change still leaves
        // "CanChange X". With refuseChange set, the && skips the base CanChange altogether.
        log.push_back("CanChange " + NodeName(Node));
        return !refuseChange && TCustomTreeView::CanChange(Node);
    }
    void Change(TTreeNode* Node) override {
        log.push_back("Change " + NodeName(Node));
        TCustomTreeView::Change(Node);
    }
    bool CanExpand(TTreeNode* Node) override {
        // The node's Expanded state is read at the moment of asking. "collapsed" here, and
        // "expanded" in the Expand entry, show that CanExpand runs before the state flips and
        // Expand runs after it.
        log.push_back("CanExpand " + NodeName(Node) + (Node->Expanded() ? " expanded" : " collapsed"));
        return !refuseExpand && TCustomTreeView::CanExpand(Node);
    }
    void Expand(TTreeNode* Node) override {
        log.push_back("Expand " + NodeName(Node) + (Node->Expanded() ? " expanded" : " collapsed"));
        TCustomTreeView::Expand(Node);
    }
    bool CanCollapse(TTreeNode* Node) override {
        log.push_back("CanCollapse " + NodeName(Node));
        return TCustomTreeView::CanCollapse(Node);
    }
    void Collapse(TTreeNode* Node) override {
        // Logging the state shows that Collapse is reported after the node has already become
        // collapsed.
        log.push_back("Collapse " + NodeName(Node) + (Node->Expanded() ? " expanded" : " collapsed"));
        TCustomTreeView::Collapse(Node);
    }
    void Delete(TTreeNode* Node) override {
        // Deletions are logged one entry per node. The tests use this to see the order in which a
        // subtree is freed.
        log.push_back("Delete " + NodeName(Node));
        TCustomTreeView::Delete(Node);
    }
};

struct TreeFixture : ::testing::Test {
    std::unique_ptr<TForm> form;
    Log log;
    TLogTree* tree = nullptr;
    void SetUp() override {
        // The form is created without an owner and held by unique_ptr. The tree below is owned by
        // the form and is freed with it, never through the raw pointer.
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 300, 240);
        tree = new TLogTree(form.get(), log);
        tree->SetParent(form.get());
        // The 200 by 200 tree fits inside the 300 by 240 form. The scrolling tests rely on 100
        // rows not fitting into this height.
        tree->SetBounds(10, 10, 200, 200);
    }
    void Show() {
        // Tests that read display rectangles, hit tests or pixels call this first, so that they
        // work on the shown and pumped window.
        ShowForm(form.get());
        Pump();
    }
    void TearDown() override {
        ReleaseButtons();
        // The form, and the tree it owns, is destroyed here, before the fixture's log member. The
        // tree's log reference therefore never outlives the Log it points to.
        form.reset();
    }
    TTreeNodes* Items() { return tree->Items(); }
    // Centre of a node's text rectangle.
    TPoint Label(TTreeNode* n) {
        // The centre is found by integer division. For a text rectangle (40,0)-(81,16), the centre
        // is (60,8).
        TRect r = n->DisplayRect(true);
        return TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    // Names of the tree in depth-first order, "-" marking each level.
    std::string Outline() {
        std::string s;
        // Depth-first walk through GetNext. A comma goes only between names, and each name is
        // prefixed by one "-" per level: A at level 0 and A0 at level 1 give "A,-A0".
        for (TTreeNode* n = Items()->GetFirstNode(); n; n = n->GetNext()) {
            if (!s.empty()) s += ",";
            s += std::string(size_t(n->Level()), '-') + n->Text();
        }
        return s;
    }
};

using TreeNodes = TreeFixture;
using TreeNotifications = TreeFixture;
using TreeInput = TreeFixture;
using TreeDrawing = TreeFixture;
using TreeScrolling = TreeFixture;
using TreeEditing = TreeFixture;

} // namespace

TEST_F(TreeNodes, AddingInsertingAndWalking) {
    TTreeNode* a = Items()->Add(nullptr, "A");
    // Add with a node appends a sibling after that node's siblings, so C becomes a root. Insert
    // then puts B just before C.
    TTreeNode* c = Items()->Add(a, "C");
    TTreeNode* b = Items()->Insert(c, "B");
    TTreeNode* a2 = Items()->AddChild(a, "A2");
    TTreeNode* a1 = Items()->AddChildFirst(a, "A1");
    // AddFirst with A1 puts A0 first among A1's siblings, that is, ahead of A1 under A. This gives
    // the outline "A,-A0,-A1,-A2,B,C".
    TTreeNode* a0 = Items()->AddFirst(a1, "A0");
    EXPECT_EQ(Outline(), "A,-A0,-A1,-A2,B,C");
    EXPECT_EQ(Items()->Count(), 6);
    EXPECT_EQ(a->Count(), 3);
    EXPECT_EQ(a->getFirstChild(), a0);
    EXPECT_EQ(a->GetLastChild(), a2);
    EXPECT_EQ(a->Item(1), a1);
    // Child indexes are zero-based. A has three children, so index 3 is past the end and yields
    // nullptr.
    EXPECT_EQ(a->Item(3), nullptr);
    EXPECT_EQ(a1->GetNextSibling(), a2);
    EXPECT_EQ(a1->GetPrevSibling(), a0);
    EXPECT_EQ(a2->GetNext(), b);
    EXPECT_EQ(b->GetPrev(), a2);
    EXPECT_EQ(a1->Parent(), a);
    EXPECT_EQ(a1->Level(), 1);
    EXPECT_EQ(a1->Index(), 1);
    EXPECT_EQ(c->Index(), 2);
    // AbsoluteIndex counts in depth-first order: A is 0, A0 is 1, A1 is 2 and A2 is 3. The Item
    // lookups below use the same numbering, with 6 (the count) and -1 both out of range.
    EXPECT_EQ(a2->AbsoluteIndex(), 3);
    EXPECT_EQ(Items()->Item(4), b);
    EXPECT_EQ(Items()->Item(6), nullptr);
    EXPECT_EQ(Items()->Item(-1), nullptr);
    // Collapsed: the children are not among the visible nodes.
    EXPECT_FALSE(a1->IsVisible());
    EXPECT_EQ(a->GetNextVisible(), b);
    a->SetExpanded(true);
    EXPECT_TRUE(a1->IsVisible());
    EXPECT_EQ(a->GetNextVisible(), a0);
    EXPECT_EQ(b->GetPrevVisible(), a2);
    // Once A is expanded, all six nodes are rows.
    EXPECT_EQ(tree->VisibleRowCount(), 6);
}

TEST_F(TreeNodes, MovingKeepsTheNodeAndItsChildren) {
    TTreeNode* a = Items()->Add(nullptr, "A");
    TTreeNode* b = Items()->Add(nullptr, "B");
    TTreeNode* b1 = Items()->AddChild(b, "B1");
    TTreeNode* c = Items()->Add(nullptr, "C");
    struct Case {
        TTreeNode* node;
        TTreeNode* dest;
        TNodeAttachMode mode;
        const char* outline;
    };
    const Case cases[] = {
        {b, a, naAddChild, "A,-B,--B1,C"},
        {b, c, naInsert, "A,B,-B1,C"},
        {c, nullptr, naAddChildFirst, "C,A,B,-B1"},
        {a, b1, naAdd, "C,B,-B1,-A"},
        {a, nullptr, naAdd, "C,B,-B1,A"},
        {b, b1, naAddChild, "C,B,-B1,A"}, // under its own child: nothing
        {b, b, naInsert, "C,B,-B1,A"},    // relative to itself: nothing
    };
    for (const Case& k : cases) {
        // The last two cases, moving B under its own child and relative to itself, must leave the
        // outline unchanged.
        k.node->MoveTo(k.dest, k.mode);
        EXPECT_EQ(Outline(), k.outline);
    }
    EXPECT_EQ(b1->Parent(), b);
    // After all the moves, no node has been lost or duplicated, and B1 still hangs under B.
    EXPECT_EQ(Items()->Count(), 4);
}

TEST_F(TreeNodes, SortingIsStableAndByTheCallback) {
    for (const char* s : {"b", "A", "c", "a"})
        Items()->Add(nullptr, s);
    // The four roots "b", "A", "c", "a" sort to "A,a,b,c".
    Items()->AlphaSort();
    EXPECT_EQ(Outline(), "A,a,b,c");
    // The callback returns y minus x by first character code. A negative result puts x first, so
    // the order is descending: 'c' (99), 'b', 'a' (97), 'A' (65).
    Items()->CustomSort([](TTreeNode* x, TTreeNode* y) { return int(y->Text()[0]) - int(x->Text()[0]); });
    EXPECT_EQ(Outline(), "c,b,a,A");
}

TEST_F(TreeNodes, DeletingTakesTheChildrenAndReportsEachNode) {
    TTreeNode* a = Items()->Add(nullptr, "A");
    TTreeNode* a1 = Items()->AddChild(a, "A1");
    Items()->AddChild(a1, "A11");
    Items()->Add(nullptr, "B");
    a->Delete();
    EXPECT_EQ(Outline(), "B");
    EXPECT_EQ(Items()->Count(), 1);
    // Deletion is reported deepest first: A11, then A1, then A. Each node is reported before the
    // node that held it.
    EXPECT_EQ(log, (Log{"Delete A11", "Delete A1", "Delete A"}));
    Items()->Clear();
    EXPECT_EQ(Items()->Count(), 0);
    EXPECT_EQ(Items()->GetFirstNode(), nullptr);
}

TEST_F(TreeNodes, AVeryDeepTreeIsDeletedWithoutRecursion) {
    TTreeNode* n = Items()->Add(nullptr, "root");
    // A chain of 200000 single children, each one level deeper. Clear has to free it without
    // needing one stack frame per level.
    for (int i = 0; i < 200000; ++i)
        n = Items()->AddChild(n, "x");
    EXPECT_EQ(n->Level(), 200000);
    Items()->Clear();
    EXPECT_EQ(Items()->Count(), 0);
}

// Image indexes are kept in a compact form; every int value reads back as it was set, each of
// the three on its own, also on a node whose storage was used by a freed one.
TEST_F(TreeNodes, ImageIndexesKeepEveryIntValue) {
    // The values lie on both sides of the 16-bit limits (32767 and -32768 fit, 32768 and -32769 do
    // not), plus the int extremes. The final -1 puts all three back to their starting value.
    const int values[] = {-1, 0, 7, 32767, -32767, -32768, 32768, -32769, 100000, INT_MAX, INT_MIN, -1};
    TTreeNode* n = Items()->Add(nullptr, "N");
    for (int v : values) {
        for (int which = 0; which < 3; ++which) {
            // The snapshot taken before each set lets the check confirm that setting one of the
            // three indexes leaves the other two as they were.
            const int before[3] = {n->ImageIndex(), n->SelectedIndex(), n->StateIndex()};
            if (which == 0) n->SetImageIndex(v);
            if (which == 1) n->SetSelectedIndex(v);
            if (which == 2) n->SetStateIndex(v);
            const int after[3] = {n->ImageIndex(), n->SelectedIndex(), n->StateIndex()};
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(after[k], k == which ? v : before[k]) << "value " << v << " set " << which << " read " << k;
        }
    }
    // Wide values on nodes that are then freed: new nodes start at -1.
    for (int round = 0; round < 20; ++round) {
        // Each round gives a node extreme image and state indexes and then deletes it. The next
        // node added, which may reuse that storage, must still read -1 for all three indexes.
        TTreeNode* w = Items()->Add(nullptr, "W");
        w->SetImageIndex(INT_MAX - round);
        w->SetStateIndex(INT_MIN + round);
        EXPECT_EQ(w->ImageIndex(), INT_MAX - round);
        EXPECT_EQ(w->SelectedIndex(), -1);
        EXPECT_EQ(w->StateIndex(), INT_MIN + round);
        w->Delete();
        TTreeNode* fresh = Items()->Add(nullptr, "F");
        EXPECT_EQ(fresh->ImageIndex(), -1);
        EXPECT_EQ(fresh->SelectedIndex(), -1);
        EXPECT_EQ(fresh->StateIndex(), -1);
        fresh->Delete();
    }
}

// Positions among many siblings and in the whole tree follow additions, moves, deletions and
// sorting (they are numbered once per change of order, by the node collection).
TEST_F(TreeNodes, IndexesOfLongSiblingListsFollowEveryChange) {
    TTreeNode* parent = Items()->Add(nullptr, "P");
    std::vector<TTreeNode*> kids;
    for (int i = 0; i < 100; ++i)
        kids.push_back(Items()->AddChild(parent, "k" + std::to_string(99 - i)));
    // P is the first root and its children follow it directly, so child i sits at absolute index i
    // + 1. Q is only added after P's children and does not disturb this.
    auto expectInOrder = [&](const char* when) {
        int i = 0;
        for (TTreeNode* c = parent->getFirstChild(); c; c = c->GetNextSibling(), ++i) {
            EXPECT_EQ(c->Index(), i) << when;
            EXPECT_EQ(c->AbsoluteIndex(), i + 1) << when;
            EXPECT_EQ(parent->Item(i), c) << when;
        }
        EXPECT_EQ(i, parent->Count()) << when;
    };
    expectInOrder("added");
    kids[50]->MoveTo(parent, naAddChildFirst);
    expectInOrder("moved");
    kids[10]->Delete();
    expectInOrder("deleted");
    // Insert puts the new node just before kids[70], under P, shifting the indexes of every later
    // sibling.
    Items()->Insert(kids[70], "inserted");
    expectInOrder("inserted");
    parent->AlphaSort();
    expectInOrder("sorted");
    TTreeNode* other = Items()->Add(nullptr, "Q");
    TTreeNode* q1 = Items()->AddChild(other, "q1");
    EXPECT_EQ(q1->Index(), 0);
    // q1 is the last node of the whole tree, so its absolute index is Count - 1.
    EXPECT_EQ(q1->AbsoluteIndex(), Items()->Count() - 1);
    // Moving kids[3] to the front of Q's children pushes q1 to index 1. P's remaining children
    // must be renumbered without a gap.
    kids[3]->MoveTo(other, naAddChildFirst);
    EXPECT_EQ(kids[3]->Index(), 0);
    EXPECT_EQ(q1->Index(), 1);
    expectInOrder("moved away");
}

TEST_F(TreeNodes, AddingUnderANodeOfAnotherTreeRaises) {
    Log otherLog;
    // The second tree has no owner and lives on the stack until the end of the test. Its node
    // cannot be used as a parent in this tree's collection.
    TLogTree other(nullptr, otherLog);
    TTreeNode* foreign = other.Items()->Add(nullptr, "F");
    // The failed AddChild throws Exception and leaves this tree without a node.
    EXPECT_THROW(Items()->AddChild(foreign, "x"), Exception);
    EXPECT_EQ(Items()->Count(), 0);
}

TEST_F(TreeNodes, ADeletionHandlerThatDeletesOtherNodesIsSafe) {
    TTreeNode* a = Items()->Add(nullptr, "A");
    TTreeNode* a1 = Items()->AddChild(a, "A1");
    TTreeNode* b = Items()->Add(nullptr, "B");
    // The handler runs for A1 while A's deletion is under way. Deleting A again is ignored, while
    // B is freed at once. The tree must end empty, with no node freed twice.
    tree->SetOnDeletion([&](TObject*, TTreeNode* n) {
        if (n == a1) {
            a->Delete(); // already going: ignored
            b->Delete(); // another node: deleted now
        }
    });
    a->Delete();
    EXPECT_EQ(Items()->Count(), 0);
}

TEST_F(TreeNotifications, ExpandingAsksFirstThenReports) {
    TTreeNode* a = Items()->Add(nullptr, "A");
    Items()->AddChild(a, "A1");
    a->SetExpanded(true);
    // Asking comes first, while A is still collapsed. The report comes only after A has expanded.
    EXPECT_EQ(log, (Log{"CanExpand A collapsed", "Expand A expanded"}));
    log.clear();
    // Setting the state the node already has must not notify at all.
    a->SetExpanded(true); // already expanded: nothing
    EXPECT_TRUE(log.empty());
    a->SetExpanded(false);
    EXPECT_EQ(log, (Log{"CanCollapse A", "Collapse A collapsed"}));
    log.clear();
    tree->refuseExpand = true;
    // With CanExpand refused, A stays collapsed and only the question is logged, with no Expand
    // report.
    a->SetExpanded(true);
    EXPECT_FALSE(a->Expanded());
    EXPECT_EQ(log, (Log{"CanExpand A collapsed"}));
}

TEST_F(TreeNotifications, SelectionAsksThenReportsAndMayBeRefused) {
    TTreeNode* a = Items()->Add(nullptr, "A");
    TTreeNode* b = Items()->Add(nullptr, "B");
    tree->SetSelected(a);
    EXPECT_EQ(log, (Log{"CanChange A", "Change A"}));
    log.clear();
    tree->refuseChange = true;
    // The refused change keeps A selected, and no Change is reported.
    tree->SetSelected(b);
    EXPECT_EQ(tree->Selected(), a);
    EXPECT_EQ(log, (Log{"CanChange B"}));
}

TEST_F(TreeNotifications, SelectingAHiddenNodeExpandsItsAncestors) {
    TTreeNode* a = Items()->Add(nullptr, "A");
    TTreeNode* a1 = Items()->AddChild(a, "A1");
    TTreeNode* a11 = Items()->AddChild(a1, "A11");
    // Selecting a node inside collapsed parents expands every ancestor, so the node becomes a
    // visible row.
    tree->SetSelected(a11);
    EXPECT_TRUE(a->Expanded());
    EXPECT_TRUE(a1->Expanded());
    EXPECT_TRUE(a11->IsVisible());
}

TEST_F(TreeNotifications, CollapsingTakesTheSelectionFromHiddenDescendants) {
    TTreeNode* a = Items()->Add(nullptr, "A");
    TTreeNode* a1 = Items()->AddChild(a, "A1");
    tree->SetSelected(a1);
    log.clear();
    a->SetExpanded(false);
    EXPECT_EQ(tree->Selected(), a);
    // The collapse is reported first. Only then does the selection move from the hidden A1 to A,
    // through the usual CanChange and Change.
    EXPECT_EQ(log, (Log{"CanCollapse A", "Collapse A collapsed", "CanChange A", "Change A"}));
}

TEST_F(TreeNotifications, DeletingTheSelectedNodeLeavesNoSelection) {
    TTreeNode* a = Items()->Add(nullptr, "A");
    tree->SetSelected(a);
    log.clear();
    a->Delete();
    EXPECT_EQ(tree->Selected(), nullptr);
    // The deletion is reported before the change. "Change none" comes from NodeName on the now
    // empty selection.
    EXPECT_EQ(log, (Log{"Delete A", "Change none"}));
}

TEST_F(TreeNotifications, DestroyingTheTreeReportsNothing) {
    Items()->Add(nullptr, "A");
    // Destroying the form frees the tree with its node still in it. No Delete or Change reaches
    // the overrides while this happens.
    form.reset();
    EXPECT_TRUE(log.empty());
}

TEST_F(TreeInput, ClicksSelectAndToggleAndKeysNavigate) {
    TTreeNode* a = Items()->Add(nullptr, "Alpha");
    TTreeNode* a1 = Items()->AddChild(a, "Alpha one");
    TTreeNode* b = Items()->Add(nullptr, "Beta");
    Show();
    TPoint p = Label(b);
    Click(tree, p.X, p.Y);
    EXPECT_EQ(tree->Selected(), b);
    EXPECT_TRUE(tree->Focused());
    // The expand button sits in the indent column left of the text.
    TRect r = a->DisplayRect(true);
    // The point 10 pixels left of the label is taken to be in the indent column that holds the
    // expand button.
    EXPECT_TRUE(tree->GetHitTestInfoAt(r.Left - 10, (r.Top + r.Bottom) / 2).Contains(htOnButton));
    Click(tree, r.Left - 10, (r.Top + r.Bottom) / 2);
    EXPECT_TRUE(a->Expanded());
    EXPECT_EQ(tree->Selected(), b); // the button does not select
    // A is expanded, so the row above B is A1. The keys then walk: Left on a leaf goes to its
    // parent, Left on an expanded node collapses it, Right expands it, and a second Right enters
    // its first child.
    PressKey(tree, VK_UP);
    EXPECT_EQ(tree->Selected(), a1);
    PressKey(tree, VK_LEFT); // a leaf: to its parent
    EXPECT_EQ(tree->Selected(), a);
    PressKey(tree, VK_LEFT); // expanded: collapses
    EXPECT_FALSE(a->Expanded());
    PressKey(tree, VK_RIGHT);
    EXPECT_TRUE(a->Expanded());
    PressKey(tree, VK_RIGHT);
    EXPECT_EQ(tree->Selected(), a1);
    // End goes to the last visible row (B) and Home to the first (A).
    PressKey(tree, VK_END);
    EXPECT_EQ(tree->Selected(), b);
    PressKey(tree, VK_HOME);
    EXPECT_EQ(tree->Selected(), a);
}

TEST_F(TreeInput, ADoubleClickOnALabelTogglesTheNode) {
    TTreeNode* a = Items()->Add(nullptr, "Alpha");
    Items()->AddChild(a, "Alpha one");
    Show();
    TPoint p = Label(a);
    DblClick(tree, p.X, p.Y);
    EXPECT_TRUE(a->Expanded());
    EXPECT_EQ(tree->Selected(), a);
}

TEST_F(TreeInput, DraggingFromANodeReportsTheBeginOfADrag) {
    TTreeNode* a = Items()->Add(nullptr, "Alpha");
    Items()->Add(nullptr, "Beta");
    Show();
    TPoint p = Label(a);
    MouseDown(tree, mbLeft, p.X, p.Y);
    // The mouse moves 30 pixels down with the button held. Exactly one TVN_BEGINDRAGW must reach
    // CNNotify for the whole press, move and release.
    MouseMove(tree, p.X + 2, p.Y + 30);
    MouseUp(tree, mbLeft, p.X + 2, p.Y + 30);
    int begins = int(std::count(tree->codes.begin(), tree->codes.end(), TVN_BEGINDRAGW));
    EXPECT_EQ(begins, 1);
}

TEST_F(TreeInput, TheWheelScrollsThreeRowsANotch) {
    for (int i = 0; i < 60; ++i)
        Items()->Add(nullptr, "Row " + std::to_string(i));
    Show();
    // 60 rows overflow the 200 pixel tree. One notch down moves the top row from 0 to 3, and one
    // notch up brings it back.
    Wheel(tree, 50, 50, -WHEEL_DELTA);
    EXPECT_EQ(tree->TopItem(), Items()->Item(3));
    Wheel(tree, 50, 50, WHEEL_DELTA);
    EXPECT_EQ(tree->TopItem(), Items()->Item(0));
}

TEST_F(TreeDrawing, TheSelectedNodeIsHighlightedWhereItsTextIs) {
    TTreeNode* a = Items()->Add(nullptr, "Alpha");
    TTreeNode* b = Items()->Add(nullptr, "Beta");
    Show();
    tree->SetFocus();
    tree->SetSelected(b);
    Pump();
    TRect rb = b->DisplayRect(true);
    TRect ra = a->DisplayRect(true);
    // The two rows touch and each text rectangle is one item height tall. The pixel probes below
    // rely on this.
    EXPECT_EQ(ra.Bottom, rb.Top);
    EXPECT_EQ(rb.Height(), tree->ItemHeight());
    EXPECT_EQ(ShownPixel(tree, rb.Left + 1, rb.Top + 3), ColorToRGB(clHighlight));
    EXPECT_EQ(ShownPixel(tree, rb.Right - 2, rb.Bottom - 3), ColorToRGB(clHighlight));
    // The highlight covers only the text rectangle: 2 pixels to its right, the window colour
    // shows.
    EXPECT_EQ(ShownPixel(tree, rb.Right + 2, rb.Top + 3), ColorToRGB(clWindow)); // right of the text
    EXPECT_EQ(ShownPixel(tree, ra.Left + 1, ra.Top + 3), ColorToRGB(clWindow));
    // Without the focus and with HideSelection off, the selection shows in button face.
    tree->SetHideSelection(false);
    form->SetActiveControl(nullptr);
    Pump();
    // The colour is checked only if the focus really left the tree, since clearing the active
    // control may not take it away.
    if (!tree->Focused()) {
        EXPECT_EQ(ShownPixel(tree, rb.Left + 1, rb.Top + 3), ColorToRGB(clBtnFace));
    }
}

TEST_F(TreeDrawing, LinesAndButtonsStandAtTheIndentColumns) {
    tree->SetShowLines(true);
    tree->SetShowButtons(true);
    tree->SetShowRoot(true);
    TTreeNode* a = Items()->Add(nullptr, "A");
    TTreeNode* a1 = Items()->AddChild(a, "A1");
    TTreeNode* a2 = Items()->AddChild(a, "A2");
    Items()->AddChild(a2, "A2a");
    TTreeNode* b = Items()->Add(nullptr, "B");
    // Only A is expanded. A2 stays collapsed, which the plus probes below rely on.
    a->Expand(false);
    Show();
    const TColor gray = ColorToRGB(clGray), sign = ColorToRGB(clWindowText), back = ColorToRGB(tree->Color());
    struct TRowAt {
        int cx, top, mid, bottom, textLeft;
    };
    // The expand button's centre lies half an indent left of the text.
    auto at = [&](TTreeNode* n) {
        TRect row = n->DisplayRect(false), text = n->DisplayRect(true);
        // The button and line column lies (Indent + 1) / 2 pixels left of the text. With an indent
        // of 19 and text starting at 40, the column is at x = 30.
        return TRowAt{text.Left - (tree->Indent() + 1) / 2, row.Top, row.Top + row.Height() / 2, row.Bottom,
                      text.Left};
    };
    const TRowAt ra = at(a), r1 = at(a1), r2 = at(a2), rb = at(b);
    // Every probe depends on the rows touching and on a child's column standing one indent right
    // of its parent's. These are asserted first so that a layout change fails here rather than in
    // the pixel probes.
    ASSERT_EQ(r1.top, ra.bottom);
    ASSERT_EQ(r1.cx, ra.cx + tree->Indent());
    struct TProbe {
        const char* what;
        int x, y;
        TColor want;
    };
    const TProbe probes[] = {
        // The expanded first root: a box with a minus, a line down to its sibling, none above.
        {"box's left side", ra.cx - 4, ra.mid, gray},
        {"box's corner", ra.cx + 4, ra.mid - 4, gray},
        {"box's inside", ra.cx - 3, ra.mid - 3, back},
        {"minus, left end", ra.cx - 2, ra.mid, sign},
        {"minus, right end", ra.cx + 2, ra.mid, sign},
        {"minus ends inside the box", ra.cx + 3, ra.mid, back},
        {"no plus bar when expanded", ra.cx, ra.mid - 2, back},
        {"line down to the next root", ra.cx, ra.bottom - 1, gray},
        {"no line above the first root", ra.cx, ra.top, back},
        // A child with a sibling below: its column through the row, its branch to the text.
        {"column at the top", r1.cx, r1.top, gray},
        {"column at the bottom", r1.cx, r1.bottom - 1, gray},
        {"branch", r1.cx + 3, r1.mid, gray},
        {"branch stops before the text", r1.textLeft - 1, r1.mid, back},
        {"the parent's column passes", ra.cx, r1.top, gray},
        {"the parent's column passes to the bottom", ra.cx, r1.bottom - 1, gray},
        // The last child, collapsed with a child: a plus, no column below it.
        {"plus bar", r2.cx, r2.mid - 2, sign},
        {"plus bar's lower end", r2.cx, r2.mid + 2, sign},
        {"column above the box", r2.cx, r2.top, gray},
        {"no column below the last child", r2.cx, r2.bottom - 1, back},
        // The last root without children: no button, its branch through the centre.
        {"centre of a childless node", rb.cx, rb.mid, gray},
        {"no column below the last root", rb.cx, rb.bottom - 1, back},
    };
    for (const TProbe& p : probes)
        EXPECT_EQ(ShownPixel(tree, p.x, p.y), p.want) << p.what << " at " << p.x << "," << p.y;
}

TEST_F(TreeDrawing, CustomDrawDecidesTheColoursAndMayDrawItself) {
    TTreeNode* a = Items()->Add(nullptr, "Alpha");
    TTreeNode* b = Items()->Add(nullptr, "Beta");
    tree->SetOnCustomDrawItem(
        [&](TCustomTreeView* Sender, TTreeNode* Node, TCustomDrawState, bool& DefaultDraw) {
            TCanvas* c = Sender->Canvas();
            // For A, only the brush colour changes and the default drawing goes on. The yellow is
            // meant to fill A's text rectangle, while the window colour stays just right of the
            // text.
            if (Node == a) c->Brush()->SetColor(clYellow);
            if (Node == b) {
                TRect row = Node->DisplayRect(false);
                c->Brush()->SetColor(clLime);
                c->FillRect(row);
                // For B, the handler fills the whole row itself. Clearing DefaultDraw keeps the
                // default drawing from painting over the lime.
                DefaultDraw = false;
            }
        });
    Show();
    TRect ra = a->DisplayRect(true);
    TRect rb = b->DisplayRect(false);
    EXPECT_EQ(ShownPixel(tree, ra.Left + 1, ra.Top + 3), ColorToRGB(clYellow));
    EXPECT_EQ(ShownPixel(tree, ra.Right + 3, ra.Top + 3), ColorToRGB(clWindow));
    EXPECT_EQ(ShownPixel(tree, rb.Left, rb.Top), ColorToRGB(clLime));
    EXPECT_EQ(ShownPixel(tree, rb.Right - 1, rb.Bottom - 1), ColorToRGB(clLime));
}

TEST_F(TreeDrawing, EachDrawnNodeIsAskedForItsDisplayInformation) {
    for (int i = 0; i < 3; ++i)
        Items()->Add(nullptr, "N" + std::to_string(i));
    Show();
    // Show may already have painted, so only the difference across this one repaint is counted.
    // Three rows must give exactly three TVN_GETDISPINFOW notifications.
    int before = tree->dispInfos;
    tree->Repaint();
    EXPECT_EQ(tree->dispInfos - before, 3);
}

TEST_F(TreeDrawing, HitTestsFollowTheRowGeometry) {
    TTreeNode* a = Items()->Add(nullptr, "Alpha");
    Show();
    TRect r = a->DisplayRect(true);
    TRect row = a->DisplayRect(false);
    // The row rectangle starts at the client's left edge, while the text rectangle starts further
    // in. A hit anywhere along the row finds the node.
    EXPECT_EQ(row.Left, 0);
    EXPECT_EQ(row.Top, r.Top);
    EXPECT_EQ(tree->GetNodeAt(r.Left + 2, r.Top + 2), a);
    EXPECT_EQ(tree->GetNodeAt(row.Right - 1, r.Top), a); // anywhere on its row
    EXPECT_EQ(tree->GetNodeAt(5, r.Bottom + 1), nullptr);
    EXPECT_TRUE(tree->GetHitTestInfoAt(r.Left + 2, r.Top + 2).Contains(htOnLabel));
    EXPECT_TRUE(tree->GetHitTestInfoAt(r.Left + 2, r.Top + 2).Contains(htOnItem));
    EXPECT_TRUE(tree->GetHitTestInfoAt(r.Right + 4, r.Top + 2).Contains(htOnRight));
    // Below the only row no node is found and the hit is htNowhere. A negative x is htToLeft.
    EXPECT_TRUE(tree->GetHitTestInfoAt(5, r.Bottom + 1).Contains(htNowhere));
    EXPECT_TRUE(tree->GetHitTestInfoAt(-1, 5).Contains(htToLeft));
}

TEST_F(TreeScrolling, VerticalPositionIsTheTopRow) {
    for (int i = 0; i < 100; ++i)
        Items()->Add(nullptr, "Row " + std::to_string(i));
    Show();
    TScrollInfo si;
    ASSERT_TRUE(GetScrollInfo(tree->Handle(), SB_VERT, &si));
    // The page is the number of whole rows that fit. For example, a 196 pixel client with 16 pixel
    // rows gives 12.
    int page = tree->ClientHeight() / tree->ItemHeight();
    EXPECT_EQ(si.nMin, 0);
    EXPECT_EQ(si.nMax, 99);
    EXPECT_EQ(int(si.nPage), page);
    EXPECT_EQ(si.nPos, 0);
    tree->SetTopItem(Items()->Item(40));
    EXPECT_EQ(tree->TopItem(), Items()->Item(40));
    GetScrollInfo(tree->Handle(), SB_VERT, &si);
    EXPECT_EQ(si.nPos, 40);
    // The last rows cannot scroll above the bottom.
    tree->SetTopItem(Items()->Item(99));
    // A top row near the end is pulled back so that the last page is full. With a page of 12,
    // asking for row 99 gives row 88.
    EXPECT_EQ(tree->TopItem(), Items()->Item(100 - page));
    TScrollInfo set;
    set.fMask = SIF_POS;
    set.nPos = 10;
    // Setting the scroll position moves the top row itself, so row 10 is then drawn at y = 0.
    SetScrollInfo(tree->Handle(), SB_VERT, set, false);
    EXPECT_EQ(tree->TopItem(), Items()->Item(10));
    EXPECT_EQ(Items()->Item(10)->DisplayRect(false).Top, 0);
}

TEST_F(TreeScrolling, ContentThatFitsReadsZeros) {
    Items()->Add(nullptr, "Only");
    Show();
    TScrollInfo si;
    ASSERT_TRUE(GetScrollInfo(tree->Handle(), SB_VERT, &si));
    // Content that fits reads a range of 0 and a page of 0 on both bars.
    EXPECT_EQ(si.nMax, 0);
    EXPECT_EQ(si.nPage, 0u);
    ASSERT_TRUE(GetScrollInfo(tree->Handle(), SB_HORZ, &si));
    EXPECT_EQ(si.nMax, 0);
    TForm other(nullptr);
    // A plain form's window answers false for the vertical bar, unlike the tree.
    EXPECT_FALSE(GetScrollInfo(other.Handle(), SB_VERT, &si));
}

TEST_F(TreeScrolling, TheTopNodeStaysOnTopWhenRowsAboveItChange) {
    for (int i = 0; i < 50; ++i)
        Items()->Add(nullptr, "Row " + std::to_string(i));
    Show();
    TTreeNode* top = Items()->Item(20);
    tree->SetTopItem(top);
    // A row is added above the top node and another deleted above it. The top node must stay the
    // same node, not the same row number.
    Items()->AddFirst(nullptr, "New first");
    Items()->Item(5)->Delete();
    EXPECT_EQ(tree->TopItem(), top);
    // The top node goes: its row stays.
    int row = top->AbsoluteIndex();
    top->Delete();
    EXPECT_EQ(tree->TopItem(), Items()->Item(row));
}

TEST_F(TreeScrolling, ALongerTextInViewWidensTheHorizontalRange) {
    for (int i = 0; i < 5; ++i)
        Items()->Add(nullptr, "Row " + std::to_string(i));
    Show();
    TScrollInfo si;
    ASSERT_TRUE(GetScrollInfo(tree->Handle(), SB_HORZ, &si));
    // Five short rows fit, so there is no horizontal range yet.
    EXPECT_EQ(si.nMax, 0);
    TTreeNode* first = Items()->Item(3);
    TTreeNode* second = Items()->Item(1);
    first->SetText(std::string(80, 'W'));
    Pump();
    ASSERT_TRUE(GetScrollInfo(tree->Handle(), SB_HORZ, &si));
    EXPECT_GT(si.nMax, int(si.nPage));
    const int wide = si.nMax;
    // A wider one again, and a new row: the range follows.
    second->SetText(std::string(100, 'W'));
    Pump();
    ASSERT_TRUE(GetScrollInfo(tree->Handle(), SB_HORZ, &si));
    EXPECT_GT(si.nMax, wide);
    first->Delete();
    second->Delete();
    Pump();
    ASSERT_TRUE(GetScrollInfo(tree->Handle(), SB_HORZ, &si));
    // With the two long texts gone, the range drops back to 0. It is recomputed from the remaining
    // rows rather than kept at its widest.
    EXPECT_EQ(si.nMax, 0); // a change of the rows measures them anew
}

TEST_F(TreeScrolling, HorizontalScrollingShiftsTheRows) {
    TTreeNode* a = Items()->Add(nullptr, std::string(80, 'W'));
    Show();
    TScrollInfo si;
    ASSERT_TRUE(GetScrollInfo(tree->Handle(), SB_HORZ, &si));
    EXPECT_GT(si.nMax, int(si.nPage));
    int left = a->DisplayRect(true).Left;
    TScrollInfo set;
    set.fMask = SIF_POS;
    set.nPos = 30;
    // SetScrollInfo returns the new position, and the text rectangle moves left by exactly that
    // many pixels.
    EXPECT_EQ(SetScrollInfo(tree->Handle(), SB_HORZ, set, false), 30);
    EXPECT_EQ(a->DisplayRect(true).Left, left - 30);
}

TEST_F(TreeScrolling, AHiddenScrollBarStaysHiddenAndGivesItsRoomToTheRows) {
    for (int i = 0; i < 100; ++i)
        Items()->Add(nullptr, "Row " + std::to_string(i));
    Show();
    int width = tree->ClientWidth();
    // Hiding the bar widens the client area, yet the scroll range of 100 rows is kept.
    ShowScrollBar(tree->Handle(), SB_VERT, false);
    EXPECT_GT(tree->ClientWidth(), width);
    TScrollInfo si;
    ASSERT_TRUE(GetScrollInfo(tree->Handle(), SB_VERT, &si)); // still scrolls
    EXPECT_EQ(si.nMax, 99);
}

TEST_F(TreeScrolling, ScrollMessagesMoveTheTopRow) {
    for (int i = 0; i < 100; ++i)
        Items()->Add(nullptr, "Row " + std::to_string(i));
    Show();
    tree->Perform(WM_VSCROLL, SB_LINEDOWN, 0);
    tree->Perform(WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(tree->TopItem(), Items()->Item(2));
    tree->Perform(WM_VSCROLL, SB_BOTTOM, 0);
    TScrollInfo si;
    GetScrollInfo(tree->Handle(), SB_VERT, &si);
    // SB_BOTTOM goes to the last full page. With a range of 99 and a page of 12, the position is
    // 88.
    EXPECT_EQ(si.nPos, si.nMax - int(si.nPage) + 1);
    tree->Perform(WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(tree->TopItem(), Items()->Item(0));
}

// The vertical bar's pixels, read from the whole window's picture (the bar lies outside the
// client area, right of it; no horizontal bar below).
std::vector<TColor> VerticalBarPixels(TCustomTreeView* aTree) {
    TBitmap b;
    Render(aTree, &b);
    // The frame width on each side is taken as half the difference between window and client
    // height. This holds because no horizontal bar takes room below.
    const int inset = (aTree->Height() - aTree->ClientHeight()) / 2;
    std::vector<TColor> px;
    // The band scanned lies between the client's right edge and the right frame. For a 200 pixel
    // window with a 179 pixel client and an inset of 2, that is x = 181 to 197.
    for (int y = inset; y < inset + aTree->ClientHeight(); ++y)
        for (int x = inset + aTree->ClientWidth(); x < aTree->Width() - inset; ++x)
            px.push_back(b.Canvas()->Pixels(x, y));
    return px;
}

TEST_F(TreeScrolling, TheDrawnBarFollowsEachScrollAndMatchesABarDrawnThereFirst) {
    Log otherLog;
    // A second tree of the same size and rows, scrolled the same way, is the comparison: its bar
    // should show what this bar shows.
    auto* other = new TLogTree(form.get(), otherLog);
    other->SetParent(form.get());
    other->SetBounds(10, 10, 200, 200);
    for (TCustomTreeView* t : {static_cast<TCustomTreeView*>(tree), static_cast<TCustomTreeView*>(other)})
        for (int i = 0; i < 100; ++i)
            t->Items()->Add(nullptr, "Row " + std::to_string(i));
    Show();
    const std::vector<TColor> atTop = VerticalBarPixels(tree);
    ASSERT_FALSE(atTop.empty());
    // Returning to 0 between 40 and 85 checks that scrolling back restores the very pixels drawn
    // at the start. Any other top row must differ from them.
    for (int top : {40, 0, 85}) {
        SCOPED_TRACE(top);
        tree->SetTopItem(tree->Items()->Item(top));
        other->SetTopItem(other->Items()->Item(top));
        const std::vector<TColor> moved = VerticalBarPixels(tree);
        EXPECT_EQ(moved == atTop, top == 0);
        EXPECT_TRUE(moved == VerticalBarPixels(other));
    }
    // A thumb that shrinks as rows come is drawn anew too.
    tree->SetTopItem(tree->Items()->Item(0));
    // Cutting to 20 rows and then adding 20 more changes the thumb's size. The bar's pixels must
    // change even though the top row stays 0.
    while (tree->Items()->Count() > 20)
        tree->Items()->GetLastRootNode()->Delete();
    const std::vector<TColor> before = VerticalBarPixels(tree);
    for (int i = 0; i < 20; ++i)
        tree->Items()->Add(nullptr, "More " + std::to_string(i));
    EXPECT_FALSE(VerticalBarPixels(tree) == before);
}

TEST_F(TreeEditing, EnterKeepsTheTextAndEscapeCancels) {
    TTreeNode* a = Items()->Add(nullptr, "Alpha");
    Log edits;
    tree->SetOnEdited([&](TObject*, TTreeNode* n, String& s) {
        // The handler sees the old text through the node and the new text through the parameter.
        // Appending "!" shows that the text stored is the one the handler leaves.
        edits.push_back(n->Text() + " -> " + s);
        s += "!";
    });
    Show();
    ASSERT_TRUE(a->EditText());
    EXPECT_TRUE(tree->IsEditing());
    EXPECT_EQ(tree->EditingNode(), a);
    // EditText puts the focus in the editor with its text selected, so typing replaces "Alpha"
    // entirely.
    TypeText(tree, "Gamma"); // the editor has the focus: the selected text is replaced
    PressKey(tree, VK_RETURN);
    EXPECT_FALSE(tree->IsEditing());
    EXPECT_EQ(edits, (Log{"Alpha -> Gamma"}));
    EXPECT_EQ(a->Text(), "Gamma!");
    ASSERT_TRUE(a->EditText());
    TypeText(tree, "Delta");
    // Escape ends the edit without calling OnEdited and keeps the text as it was.
    PressKey(tree, VK_ESCAPE);
    EXPECT_EQ(a->Text(), "Gamma!");
    EXPECT_EQ(edits.size(), 1u);
}

TEST_F(TreeEditing, OnEditingAndReadOnlyRefuse) {
    TTreeNode* a = Items()->Add(nullptr, "Alpha");
    Show();
    // Refusal through OnEditing and through ReadOnly are tested separately. Only with both lifted
    // does EditText succeed.
    tree->SetOnEditing([](TObject*, TTreeNode*, bool& allow) { allow = false; });
    EXPECT_FALSE(a->EditText());
    tree->SetOnEditing(nullptr);
    tree->SetReadOnly(true);
    EXPECT_FALSE(a->EditText());
    tree->SetReadOnly(false);
    EXPECT_TRUE(a->EditText());
    // Deleting the node being edited ends the edit without calling OnEdited.
    a->Delete(); // the edited node goes: the edit ends without a word
    EXPECT_FALSE(tree->IsEditing());
}

TEST_F(TreeEditing, TheEditorsKeysReachTheTreesKeyHandlersFirst) {
    TTreeNode* a = Items()->Add(nullptr, "Alpha");
    std::string typed;
    tree->SetOnKeyPress([&](TObject*, char32_t& c) {
        // Every typed character is recorded, including the swallowed one. The char cast is enough
        // for the ASCII characters used here.
        typed += char(c);
        if (c == 'x') c = 0; // swallowed: the editor does not get it
    });
    Show();
    ASSERT_TRUE(a->EditText());
    TypeText(tree, "axb");
    PressKey(tree, VK_RETURN);
    EXPECT_EQ(typed, "axb");
    // The swallowed 'x' never reaches the editor, so Enter stores "ab".
    EXPECT_EQ(a->Text(), "ab");
}

TEST_F(TreeInput, HasChildrenGivesAButtonAndTheChildrenMayComeOnExpanding) {
    TTreeNode* a = Items()->Add(nullptr, "Lazy");
    // HasChildren gives the node a button although it has no children yet.
    a->SetHasChildren(true);
    tree->SetOnExpanding([&](TObject*, TTreeNode* n, bool&) {
        // The child is loaded only while the node is still empty, so a later expansion does not
        // add a second child.
        if (n == a && a->Count() == 0) Items()->AddChild(a, "Loaded");
    });
    Show();
    TRect r = a->DisplayRect(true);
    ASSERT_TRUE(tree->GetHitTestInfoAt(r.Left - 10, r.Top + 3).Contains(htOnButton));
    Click(tree, r.Left - 10, r.Top + 3);
    EXPECT_TRUE(a->Expanded());
    ASSERT_EQ(a->Count(), 1);
    EXPECT_TRUE(a->getFirstChild()->IsVisible());
    // Clicking the button expands the node, loads its child and shows it as a second row.
    EXPECT_EQ(tree->VisibleRowCount(), 2);
}

TEST_F(TreeDrawing, ImagesStandLeftOfTheTextAndTheSelectedOneShowsForTheSelection) {
    TImageList images(form.get(), 12, 12);
    for (TColor colour : {clRed, clBlue}) {
        TBitmap b(12, 12);
        b.Canvas()->Brush()->SetColor(colour);
        b.Canvas()->FillRect(TRect(0, 0, 12, 12));
        images.Add(&b);
    }
    tree->SetImages(&images);
    TTreeNode* a = Items()->Add(nullptr, "Alpha");
    TTreeNode* b = Items()->Add(nullptr, "Beta");
    a->SetImageIndex(0);
    a->SetSelectedIndex(1);
    b->SetImageIndex(0);
    Show();
    TRect r = a->DisplayRect(true);
    // The image is taken to end 2 pixels left of the text, and its 12 pixel width puts its centre
    // 6 pixels further left.
    const int x = r.Left - 2 - 6, y = (r.Top + r.Bottom) / 2; // the image's centre
    EXPECT_EQ(ShownPixel(tree, x, y), ColorToRGB(clRed));
    tree->SetSelected(a);
    Pump();
    // When selected, the node shows its SelectedIndex image (blue) instead of its ImageIndex image
    // (red).
    EXPECT_EQ(ShownPixel(tree, x, y), ColorToRGB(clBlue));
    EXPECT_GE(tree->ItemHeight(), 14);
    // The image list goes: no images, the text moves left.
    tree->SetImages(nullptr);
    Pump();
    // Without images, the text moves left by the image's 12 pixels plus the 2 pixel gap, 14 in
    // all.
    EXPECT_EQ(a->DisplayRect(true).Left, r.Left - 14);
}

TEST_F(TreeNodes, HandlersWalkingTheTreeDuringASubtreeDeletionSeeOnlyWhatRemains) {
    // A(B, C), Z with C selected: deleting A reports B and C and moves the selection away
    // from C while A's subtree is being freed; every handler walks the tree by index.
    TTreeNode* a = Items()->Add(nullptr, "A");
    Items()->AddChild(a, "B");
    TTreeNode* c = Items()->AddChild(a, "C");
    Items()->Add(nullptr, "Z");
    tree->SetSelected(c);
    std::vector<std::string> walks;
    auto walk = [&](const char* who) {
        std::string s = who;
        for (int i = 0; i < Items()->Count(); ++i)
            s += " " + NodeName(Items()->Item(i));
        walks.push_back(s);
    };
    tree->SetOnChange([&](TObject*, TTreeNode*) { walk("change:"); });
    tree->SetOnDeletion([&](TObject*, TTreeNode* n) { walk(("delete " + n->Text() + ":").c_str()); });
    a->Delete();
    // C is reported before B and both before A. From the first handler on, the index walk already
    // shows only Z. The selection leaves C for Z between C's and B's deletion.
    EXPECT_EQ(walks, (std::vector<std::string>{"delete C: Z", "change: Z", "delete B: Z", "delete A: Z"}));
    EXPECT_EQ(Items()->Count(), 1);
    // Only Z remains at index 0, so index 1 is past the end.
    EXPECT_EQ(Items()->Item(1), nullptr);
    EXPECT_EQ(Outline(), "Z");
}

namespace {
// Nodes of an application's own class, with a field a deletion handler reads.
class TTaggedNode : public TTreeNode {
public:
    explicit TTaggedNode(TTreeNodes* AOwner) : TTreeNode(AOwner) {}
    // The destructor marks the node as freed. A deletion handler that reads "whole" therefore ran
    // before the node's own destructor.
    ~TTaggedNode() override { tag = "freed"; }
    std::string tag = "whole";
};

class TTaggedTree : public TLogTree {
public:
    using TLogTree::TLogTree;

protected:
    // The collection creates its nodes through this override, so Add and AddChild on this tree
    // return TTaggedNode objects.
    TTreeNode* CreateNode() override { return new TTaggedNode(Items()); }
};

// A component of an application's own class, and one that hears when it is freed.
class TNamedThing : public TComponent {
public:
    using TComponent::TComponent;
    // As with the tagged node, "freed" would show that the notification came after this
    // destructor.
    ~TNamedThing() override { label = "freed"; }
    std::string label = "whole";
};

class TListener : public TComponent {
public:
    using TComponent::TComponent;
    std::vector<std::string> heard;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override {
        // Only removals are recorded. A removed component that is not a TNamedThing is recorded as
        // such; otherwise its label is recorded, marked when its state has csDestroying.
        TComponent::Notification(AComponent, Operation);
        if (Operation != opRemove) return;
        auto* thing = dynamic_cast<TNamedThing*>(AComponent);
        heard.push_back(!thing ? std::string("not a TNamedThing")
                               : thing->label + (thing->ComponentState().Contains(csDestroying) ? ", destroying" : ""));
    }
};
} // namespace

TEST_F(TreeNodes, DeletionHandlersSeeNodesOfTheirOwnClassStillWhole) {
    auto* tagged = new TTaggedTree(form.get(), log);
    tagged->SetParent(form.get());
    std::vector<std::string> seen;
    tagged->SetOnDeletion([&](TObject*, TTreeNode* n) {
        auto* t = dynamic_cast<TTaggedNode*>(n);
        seen.push_back(n->Text() + ":" + (t ? t->tag : std::string("plain node")));
    });
    TTreeNodes* items = tagged->Items();
    TTreeNode* a = items->Add(nullptr, "A");
    items->AddChild(a, "A1");
    TTreeNode* b = items->Add(nullptr, "B");
    TTreeNode* c = items->Add(nullptr, "C");
    a->Delete();
    // Deleting A reports A1 before A. B is freed by delete and C through the collection; each of
    // the three ways reports the node still whole.
    delete b; // freeing a node directly goes the same way
    items->Delete(c);
    EXPECT_EQ(seen, (std::vector<std::string>{"A1:whole", "A:whole", "B:whole", "C:whole"}));
    EXPECT_EQ(items->Count(), 0);
}

TEST(ComponentFreeNotification, ArrivesWhileTheFreedComponentIsWhole) {
    TListener listener(nullptr);
    auto* thing = new TNamedThing(nullptr);
    thing->FreeNotification(&listener);
    // The listener hears the removal during the deletion, with the label still "whole" and
    // csDestroying already set.
    delete thing;
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"whole, destroying"}));

    // Owned components freed by their owner, and one that ends as a local variable (told from
    // its destructor, the only place left).
    auto* owner = new TComponent(nullptr);
    auto* owned = new TNamedThing(owner);
    owned->FreeNotification(&listener);
    // Deleting the owner frees the owned component, which notifies as the second entry. The third
    // entry comes from the local going out of scope.
    delete owner;
    {
        TNamedThing local(nullptr);
        local.FreeNotification(&listener);
    }
    ASSERT_EQ(listener.heard.size(), 3u);
    EXPECT_EQ(listener.heard[1], "whole, destroying");
}

// Random adds, deletes (of nodes, subtrees, children, the selection), moves, sorts, selection
// changes, expansions and paints, with deletion and change handlers that walk the tree by
// index and sometimes delete another node; after each step the count, the indexes and the
// depth-first walk agree.
TEST_F(TreeNodes, RandomEditsKeepCountIndexesAndWalkInStep) {
    const unsigned seed = xo::test::TestSeed();
    // The seed is printed, and also repeated in the failure message, so that a failing sequence
    // can be replayed.
    std::printf("TreeNodes random seed %u\n", seed);
    std::mt19937 rng(seed);
    // pick(n) yields 0 to n - 1. For n of 0 or less it is treated as 1 and always yields 0.
    auto pick = [&](int n) { return int(rng() % unsigned(std::max(n, 1))); };
    Show();
    std::vector<std::string> problems;
    auto check = [&](const char* when) {
        int walked = 0;
        for (TTreeNode* n = Items()->GetFirstNode(); n; n = n->GetNext()) {
            // The node reached by the walk must be the one Item gives for that position, and must
            // report that position as its AbsoluteIndex.
            if (Items()->Item(walked) != n || n->AbsoluteIndex() != walked)
                problems.push_back(std::string(when) + ": index of " + n->Text());
            ++walked;
        }
        if (walked != Items()->Count())
            problems.push_back(std::string(when) + ": count " + std::to_string(Items()->Count()) + " walk " +
                               std::to_string(walked));
        // Every index below Count must have a node.
        for (int i = 0; i < Items()->Count(); ++i)
            if (!Items()->Item(i)) problems.push_back(std::string(when) + ": no node at " + std::to_string(i));
    };
    // This is set to 1 only around case 4, and the handler counts it down. At most one extra node
    // is deleted from inside a deletion handler per step.
    int deleteAnother = 0; // deletion handlers delete another node now and then
    tree->SetOnDeletion([&](TObject*, TTreeNode* n) {
        // The deletion handler runs the full check from inside the deletion, so the collection
        // must be consistent even midway through a subtree.
        if (n->Owner() != Items()) problems.push_back("deleted node of another tree");
        check("deletion");
        if (deleteAnother > 0 && Items()->Count() > 0) {
            --deleteAnother;
            if (TTreeNode* other = Items()->Item(pick(Items()->Count()))) other->Delete();
        }
    });
    tree->SetOnChange([&](TObject*, TTreeNode*) { check("change"); });
    int made = 0;
    // The run stops at the first problem, so that only the first fault is reported.
    for (int step = 0; step < 1500 && problems.empty(); ++step) {
        const int count = Items()->Count();
        TTreeNode* some = count ? Items()->Item(pick(count)) : nullptr;
        switch (pick(10)) {
        case 0:
        case 1:
        case 2:
            // One add in three makes a root; the rest go under a random node.
            Items()->AddChild(pick(3) == 0 ? nullptr : some, "n" + std::to_string(made++));
            break;
        case 3:
            if (some) some->Delete();
            break;
        case 4:
            if (some) {
                deleteAnother = 1;
                some->Delete();
                deleteAnother = 0;
            }
            break;
        case 5:
            if (some) some->DeleteChildren();
            break;
        case 6:
            if (some && count > 1)
                some->MoveTo(Items()->Item(pick(count)), TNodeAttachMode(pick(5)));
            break;
        case 7:
            if (some) tree->SetSelected(some);
            // Half the time the selection just made is deleted, which clears the selection through
            // a Change notification.
            if (TTreeNode* s = tree->Selected(); s && pick(2)) s->Delete();
            break;
        case 8:
            if (some) some->SetExpanded(!some->Expanded());
            if (pick(4) == 0) Items()->AlphaSort(true);
            break;
        case 9:
            tree->Repaint();
            Pump();
            break;
        }
        check("after a step");
        // A Clear now and then starts the tree over. The next step then handles an empty tree,
        // where some is nullptr.
        if (pick(50) == 0) Items()->Clear();
    }
    if (!problems.empty()) ADD_FAILURE() << "seed " << seed << ": " << problems.front();
}

// Random single changes and bursts of changes (adding, deleting, moving, sorting, expanding,
// collapsing, renaming, scrolling, painting) on a tree of a few hundred nodes: after each one
// the rows the view answers (count, the node at a row, a node's row, the top item) are those
// of a walk over the expanded nodes, and the horizontal range is the widest row measured.
TEST_F(TreeNodes, RandomChangesKeepTheRowsInStepWithTheNodes) {
    const unsigned seed = xo::test::TestSeed();
    std::printf("TreeNodes rows random seed %u\n", seed);
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return int(rng() % unsigned(std::max(n, 1))); };
    // A shorter tree puts more of the few hundred nodes out of view.
    tree->SetBounds(10, 10, 200, 160);
    Show();
    std::vector<TTreeNode*> all; // every node, for picking
    auto refresh = [&] {
        all.clear();
        for (TTreeNode* n = Items()->GetFirstNode(); n; n = n->GetNext())
            all.push_back(n);
    };
    // Picks from the nodes collected by the last refresh, so refresh must run before each pick in
    // a tree that has changed.
    auto some = [&]() -> TTreeNode* { return all.empty() ? nullptr : all[size_t(pick(int(all.size())))]; };
    int made = 0;
    // One name in four gets up to 29 'w's appended, which varies row widths for the horizontal
    // range check.
    auto name = [&] { return "n" + std::to_string(made++) + std::string(size_t(pick(4) == 0 ? pick(30) : 0), 'w'); };
    for (int i = 0; i < 300; ++i) {
        refresh();
        // Refreshing before each pick lets new nodes take children too. One add in five makes a
        // root.
        Items()->AddChild(pick(5) == 0 ? nullptr : some(), name());
    }
    std::string problem;
    const int h = tree->ItemHeight();
    auto check = [&](int step) {
        std::vector<TTreeNode*> rows;
        for (TTreeNode* n = Items()->GetFirstNode(); n; n = n->GetNextVisible())
            rows.push_back(n);
        auto fail = [&](const std::string& what) {
            if (problem.empty()) problem = "step " + std::to_string(step) + ": " + what;
        };
        if (tree->VisibleRowCount() != int(rows.size()))
            fail("row count " + std::to_string(tree->VisibleRowCount()) + " walk " + std::to_string(rows.size()));
        TTreeNode* top = tree->TopItem();
        // topRow equals rows.size() when the top item is not among the rows, which the next line
        // reports as a failure.
        const int topRow = int(std::find(rows.begin(), rows.end(), top) - rows.begin());
        if (!rows.empty() && topRow == int(rows.size())) fail("top item not among the rows");
        // Every row's node, by its rectangle and by a hit test where it is in view.
        for (size_t r = 0; r < rows.size() && problem.empty(); ++r) {
            const TRect rect = rows[r]->DisplayRect(false);
            // Rows above the top have negative tops. For example, with h = 16 and topRow = 5, row
            // 7 starts at 32.
            if (rect.Top != (int(r) - topRow) * h) fail("row of " + rows[r]->Text());
            const int y = rect.Top + h / 2;
            // The hit test is made only for rows whose middle lies inside the client area.
            if (y >= 0 && y < tree->ClientRect().Bottom && tree->GetNodeAt(5, y) != rows[r])
                fail("node at the row of " + rows[r]->Text());
        }
        for (TTreeNode* n : all)
            if (!n->IsVisible() && n->DisplayRect(false) != TRect()) fail("rectangle of hidden " + n->Text());
        // The horizontal range reaches the widest row in view and no row beyond the widest
        // of all (each rectangle asked for above measured its row).
        tree->Repaint();
        TScrollInfo info;
        info.fMask = SIF_ALL;
        GetScrollInfo(tree->Handle(), SB_HORZ, &info);
        if (info.nPage > 0 && problem.empty()) {
            int inView = 0, widest = 0;
            for (size_t r = 0; r < rows.size(); ++r) {
                // Adding nPos undoes the horizontal scroll, so widths compare in unscrolled
                // coordinates, counted 2 pixels beyond the text's right edge.
                const int right = rows[r]->DisplayRect(true).Right + info.nPos + 2;
                widest = std::max(widest, right);
                if (int(r) >= topRow && (int(r) - topRow) * h < tree->ClientRect().Bottom)
                    inView = std::max(inView, right);
            }
            // nMax + 1 is the range's width. It must cover the widest row in view and must not
            // exceed the widest row of all.
            if (info.nMax + 1 < inView || info.nMax + 1 > widest)
                fail("horizontal range " + std::to_string(info.nMax + 1) + ", rows in view " +
                     std::to_string(inView) + ", widest " + std::to_string(widest));
        }
    };
    for (int step = 0; step < 1200 && problem.empty(); ++step) {
        refresh();
        // One step in eight applies a burst of 2 to 41 changes before the next check.
        const int burst = pick(8) == 0 ? 2 + pick(40) : 1; // bursts go past the view's budget
        for (int b = 0; b < burst; ++b) {
            refresh();
            TTreeNode* n = some();
            switch (pick(12)) {
            case 0:
            case 1:
                Items()->AddChild(pick(6) == 0 ? nullptr : n, name());
                break;
            case 2:
                if (n) Items()->Insert(n, name());
                break;
            case 3:
                // Deletions happen only above 50 nodes, which keeps the tree large enough to
                // scroll.
                if (n && all.size() > 50) n->Delete();
                break;
            case 4:
                // The target picked may be the node itself or a descendant of it.
                if (n && all.size() > 1) n->MoveTo(some(), TNodeAttachMode(pick(5)));
                break;
            case 5:
            case 6:
                if (n) n->SetExpanded(!n->Expanded());
                break;
            case 7:
                if (n) n->SetText(name());
                break;
            case 8:
                if (n) {
                    if (pick(3) == 0)
                        Items()->AlphaSort(pick(2) == 0);
                    else
                        n->AlphaSort(pick(2) == 0);
                }
                break;
            case 9:
                // SetTopItem may be given a hidden node; the check then requires the top item to
                // be one of the rows.
                if (n) tree->SetTopItem(n);
                break;
            case 10:
                if (pick(4) == 0) {
                    tree->FullExpand();
                } else if (pick(4) == 0) {
                    tree->FullCollapse();
                } else if (n) {
                    n->Expand(true);
                }
                break;
            case 11:
                tree->Repaint();
                break;
            }
        }
        refresh();
        // all is refreshed before the check, because its hidden-rectangle test walks it.
        check(step);
    }
    // Reports the first problem found, together with the seed that produced it.
    if (!problem.empty()) ADD_FAILURE() << "seed " << seed << ": " << problem;
}
