// Selection: multi-selection with anchor, shift and control through real clicks and keys,
// the release rule that lets a selection be dragged, the deferred current entity, the top item.
#include "TreeTestKit.h"

using namespace treetest;
using namespace xo::test;

namespace {
struct TreeSelection : TreeFixture {
    std::vector<TxoDataEntity_Tree*> rows;
    void SetUp() override {
        TreeFixture::SetUp();
        tree->SetMultiSelect(true);
        for (const char* s : {"A", "B", "C", "D", "E", "F"})
            rows.push_back(Add(nullptr, s));
        Paint();
    }
    TxoDataEntity_Tree* Row(char c) { return rows[size_t(c - 'A')]; }
};
} // namespace

TEST_F(TreeSelection, ShiftAndControlClicksBuildARangeFromTheAnchor) {
    ClickOn(Row('A'));
    EXPECT_EQ(SelectedTexts(), "A");
    EXPECT_EQ(tree->CurrentDataEntity(), Row('A'));
    ClickOn(Row('D'), {ssShift});
    EXPECT_EQ(SelectedTexts(), "A,B,C,D");
    ClickOn(Row('C'), {ssCtrl});
    EXPECT_EQ(SelectedTexts(), "A,B,D");
    // Control and shift: the range from the anchor (C, the last control-click) is added.
    ClickOn(Row('F'), {ssCtrl, ssShift});
    EXPECT_EQ(SelectedTexts(), "A,B,C,D,E,F");
    // Shift alone starts the range over from the anchor.
    ClickOn(Row('B'), {ssShift});
    EXPECT_EQ(SelectedTexts(), "B,C");
}

TEST_F(TreeSelection, WithoutMultiSelectAClickSelectsOneEntity) {
    tree->SetMultiSelect(false);
    ClickOn(Row('A'));
    ClickOn(Row('C'), {ssShift});
    EXPECT_EQ(SelectedTexts(), "C");
    ClickOn(Row('E'), {ssCtrl});
    EXPECT_EQ(SelectedTexts(), "E");
}

TEST_F(TreeSelection, AClickInsideASelectionSelectsOnRelease) {
    ClickOn(Row('B'));
    ClickOn(Row('E'), {ssShift});
    ASSERT_EQ(SelectedTexts(), "B,C,D,E");
    // Pressed and dragged: the selection stays, to be dragged along.
    TPoint p = Label(Row('C'));
    MouseDown(tree, mbLeft, p.X, p.Y);
    MouseMove(tree, p.X + 1, p.Y + 40);
    MouseUp(tree, mbLeft, p.X + 1, p.Y + 40);
    Paint();
    EXPECT_EQ(SelectedTexts(), "B,C,D,E");
    // Pressed and released in place: the entity alone.
    ClickOn(Row('C'));
    EXPECT_EQ(SelectedTexts(), "C");
}

TEST_F(TreeSelection, KeysMoveTheCurrentEntityAndShiftExtends) {
    ClickOn(Row('B'));
    PressKey(tree, VK_DOWN);
    Paint();
    EXPECT_EQ(tree->CurrentDataEntity(), Row('C'));
    EXPECT_EQ(SelectedTexts(), "C");
    PressKey(tree, VK_DOWN, {ssShift});
    PressKey(tree, VK_DOWN, {ssShift});
    Paint();
    EXPECT_EQ(tree->CurrentDataEntity(), Row('E'));
    EXPECT_EQ(SelectedTexts(), "C,D,E");
}

TEST_F(TreeSelection, SettingTheCurrentEntityTwiceSelectsTheSecondOnce) {
    std::vector<std::string> changes;
    tree->SetOnCurrentDataEntityChange(
        [&](TxoTree_ComBasic*, TxoDataEntity_Tree* e) { changes.push_back(e ? e->Text() : "none"); });
    tree->SetCurrentDataEntity(Row('B'));
    tree->SetCurrentDataEntity(Row('D'));
    EXPECT_EQ(tree->Selected(), nullptr); // not before the message loop runs
    Paint();
    EXPECT_EQ(tree->CurrentDataEntity(), Row('D'));
    EXPECT_EQ(changes, (std::vector<std::string>{"D"}));
    tree->SetCurrentDataEntity(nullptr);
    Paint();
    EXPECT_EQ(tree->CurrentDataEntity(), nullptr);
}

TEST_F(TreeSelection, AClickBeforeThePendingCurrentEntityWins) {
    tree->SetCurrentDataEntity(Row('B'));
    // The click's own deferred choice is the one that runs.
    ClickOn(Row('E'));
    EXPECT_EQ(tree->CurrentDataEntity(), Row('E'));
}

TEST_F(TreeSelection, RightClickMakesTheEntityCurrentAndReportsIt) {
    std::vector<std::string> right;
    tree->SetOnRightClick(
        [&](TxoTree_ComBasic*, TxoDataEntity_Tree* e) { right.push_back(e ? e->Text() : "none"); });
    TPoint p = Label(Row('D'));
    Click(tree, p.X, p.Y, mbRight);
    Paint();
    EXPECT_EQ(right, (std::vector<std::string>{"D"}));
    EXPECT_EQ(tree->CurrentDataEntity(), Row('D'));
}

TEST_F(TreeSelection, TheTopItemIsReportedWhenItChanges) {
    for (int i = 0; i < 40; ++i)
        Add(nullptr, "R" + std::to_string(i));
    Paint();
    int reports = 0;
    tree->SetOnTopItemChanged([&](TObject*) { ++reports; });
    TxoDataEntity_Tree* r10 = static_cast<TxoDataEntity_Tree*>(tree->RootDataEntities()->Items(10));
    tree->SetTopItem(r10);
    EXPECT_EQ(tree->TopItem(), r10);
    EXPECT_EQ(reports, 1);
    tree->SetTopItem(r10);
    EXPECT_EQ(reports, 1);
    Wheel(tree, 20, 20, -WHEEL_DELTA); // three rows, one at a time
    EXPECT_EQ(reports, 4);
    EXPECT_EQ(tree->TopItem(), tree->RootDataEntities()->Items(13));
    EXPECT_EQ(tree->GetDataEntityFromRow(13), tree->TopItem());
    EXPECT_EQ(tree->GetDataEntityFromRow(1000), nullptr);
}

TEST_F(TreeSelection, RemovingTheSelectedCurrentAnchorAndTopEntityLeavesNothingDangling) {
    ClickOn(Row('C'));
    ClickOn(Row('D'), {ssShift});
    tree->SetTopItem(Row('C'));
    tree->RemoveDataEntity(Row('C'));
    tree->RootDataEntities()->Remove(Row('D')); // through the list: the node is queued
    rows.erase(rows.begin() + 2, rows.begin() + 4);
    Paint();
    EXPECT_EQ(tree->CurrentDataEntity(), nullptr);
    EXPECT_NE(tree->TopItem(), nullptr);
    // The anchor went with its node: a shift-click starts a new range.
    ClickOn(rows[3], {ssShift}); // F
    EXPECT_EQ(SelectedTexts(), "F");
    EXPECT_EQ(MirrorDifference(tree), "");
}

TEST_F(TreeSelection, DestroyingTheTreeWithPendingCallsIsSafe) {
    tree->SetCurrentDataEntity(Row('B'));
    ClickOn(Row('A'));
    PressKey(tree, VK_DOWN);
    tree->SetCurrentDataEntity(Row('E'));
    form.reset();
    Paint();
}

namespace {
// A point on the expand button of an entity's row.
TPoint ButtonOf(TxoTree* tree, TxoDataEntity_Tree* e) {
    TRect r = tree->GetRect(e);
    int y = (r.Top + r.Bottom) / 2;
    for (int x = 0; x < r.Left; ++x)
        if (tree->GetHitTestInfoAt(x, y).Contains(htOnButton)) return TPoint(x + 2, y);
    ADD_FAILURE() << "no expand button on " << e->Text();
    return TPoint(-1, -1);
}
} // namespace

TEST_F(TreeSelection, TheExpandButtonOnlyExpandsOrCollapses) {
    Add(Row('A'), "A1");
    Add(Row('C'), "C1");
    Paint();
    ClickOn(Row('A'));
    ClickOn(Row('B'), {ssCtrl});
    ASSERT_EQ(SelectedTexts(), "A,B");
    // On an unselected row and on a selected one (whose release would otherwise select it
    // alone), with and without modifier keys.
    struct Case {
        char row;
        TShiftState shift;
        bool expandedAfter;
    };
    const Case cases[] = {
        {'C', {}, true}, {'C', {}, false}, {'A', {}, true}, {'A', {ssShift}, false}, {'C', {ssCtrl}, true},
    };
    for (const Case& c : cases) {
        TPoint p = ButtonOf(tree, Row(c.row));
        xo::test::Click(tree, p.X, p.Y, mbLeft, c.shift);
        Paint();
        EXPECT_EQ(Row(c.row)->Expanded(), c.expandedAfter) << c.row;
        EXPECT_EQ(SelectedTexts(), "A,B") << "after the button of " << c.row;
    }
}

TEST_F(TreeSelection, AShiftRangeSelectsTheRowsTheUserSees) {
    Add(Row('B'), "B1");
    TxoDataEntity_Tree* b2 = Add(Row('B'), "B2");
    Paint();
    ASSERT_FALSE(Row('B')->Expanded());
    ClickOn(Row('A'));
    ClickOn(Row('D'), {ssShift});
    EXPECT_EQ(SelectedTexts(), "A,B,C,D");
    // Expanded, the children are rows of the range.
    Row('B')->SetExpanded(true);
    Paint();
    ClickOn(Row('D'), {ssShift});
    EXPECT_EQ(SelectedTexts(), "A,B,B1,B2,C,D");
    // An anchor inside a node collapsed since counts as that node's row.
    ClickOn(b2);
    ASSERT_EQ(SelectedTexts(), "B2");
    Row('B')->SetExpanded(false);
    Paint();
    ClickOn(Row('E'), {ssShift});
    EXPECT_EQ(SelectedTexts(), "B,C,D,E");
}
