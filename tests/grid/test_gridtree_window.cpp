// The grid tree when the windows of its lists and rows move under it: moves across a window
// jump, unloaded roots deleted on the root list, refused moves, and layout passes over large
// collapsed subtrees.
#include "GridTreeTestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace gridtreetest;

namespace {
std::vector<int> ShownRows(TOwner& o) {
    std::vector<int> r;
    for (int k = 0; k < o.Rows()->VisibleCount(); ++k)
        r.push_back(o.Rows()->Visibles(k)->ListIndex());
    return r;
}
} // namespace

// A node of an expanded subtree moved among the roots after the root list's window jumped: the
// list the node left may be unloaded while the rows follow; nothing of it is read afterwards.
TEST(GridTreeWindow, ChangeOwnerAfterAWindowJump) {
    TOwner o;
    o.Fill = [&](TNode* n) {
        for (int i = 0; i < 3; ++i)
            o.Tree->AddDataEntity(n);
    };
    o.Roots()->AddUnloaded(3000);
    o.Layout(1, 30);
    TNode* root0 = o.NodeAt(1);
    ASSERT_NE(nullptr, root0);
    root0->SetExpanded(true);
    TNode* a = AsNode(root0->SubDataList()->GetItems(0));
    a->SetExpanded(true);
    AsNode(a->SubDataList()->GetItems(0))->SetExpanded(true);
    ASSERT_EQ(Verify(o), "");
    ASSERT_NE(nullptr, o.Roots()->GetItems(600));
    xo::TWatch<TxoDataEntity> alive(a);
    const int position = std::min(590, o.Roots()->LoadedCount());
    a->ChangeOwner(o.Roots(), position);
    ASSERT_TRUE(alive);
    EXPECT_EQ(nullptr, a->ParentNode());
    EXPECT_EQ(Verify(o), "");
    o.Layout(1, 30);
    EXPECT_EQ(Verify(o), "");
    o.Layout(o.Rows()->Count() - 10, 30);
    EXPECT_EQ(Verify(o), "");
}

// Unloaded roots deleted on the root list itself, in front of and behind the row window: their
// unloaded rows go with them, and every row stays bound to its root.
TEST(GridTreeWindow, UnloadedRootsDeletedOnTheRootList) {
    TOwner o;
    o.Roots()->AddUnloaded(1000);
    o.Layout(500, 10);
    ASSERT_FALSE(o.Roots()->IsLoaded(2));
    o.Roots()->Delete(2);
    EXPECT_EQ(Verify(o), "");
    o.Roots()->Delete(o.Roots()->Count() - 3);
    EXPECT_EQ(Verify(o), "");
    EXPECT_EQ(o.Fixed() + 998, o.Rows()->Count());
    for (int top : {1, 700, 996, 1})
        EXPECT_NO_THROW(o.Layout(top, 10)) << top;
    EXPECT_EQ(Verify(o), "");
    // With no row window at all, too.
    TOwner empty;
    empty.Roots()->AddUnloaded(10);
    empty.Roots()->Delete(4);
    EXPECT_EQ(Verify(empty), "");
    EXPECT_EQ(empty.Fixed() + 9, empty.Rows()->Count());
}

// A node moved into its own subtree is refused before anything changes.
TEST(GridTreeWindow, MoveIntoOwnSubtreeIsRefusedBeforeAnythingChanges) {
    TOwner o;
    TNode* a = o.Tree->AddDataEntity(nullptr);
    TNode* b = o.Tree->AddDataEntity(a);
    TNode* c = o.Tree->AddDataEntity(b);
    a->SetExpanded(true);
    o.ClearEvents();
    for (TNode* target : {a, b, c}) {
        EXPECT_THROW(a->ChangeOwner(target->SubDataList(), 0), EListError);
        EXPECT_EQ(nullptr, a->ParentNode());
        EXPECT_EQ(a, b->ParentNode());
        EXPECT_EQ(Verify(o), "");
    }
    EXPECT_EQ(0, o.Count(ieMovePerfomed));
    // Two trees never share a leaving record: a move in one is not taken for a move in the other.
    TOwner other;
    TNode* x = other.Tree->AddDataEntity(nullptr);
    b->ChangeOwner(other.Roots(), 1);
    EXPECT_EQ(nullptr, b->ParentNode());
    EXPECT_EQ(Verify(o), "");
    EXPECT_EQ(Verify(other), "");
    EXPECT_EQ(nullptr, x->ParentNode());
}

// A collapsed root with many children: the pass walks past its hidden rows and shows the roots
// after it.
TEST(GridTreeWindow, LayoutAfterALargeCollapsedRoot) {
    TOwner o;
    TNode* big = o.Tree->AddDataEntity(nullptr);
    for (int i = 0; i < 600; ++i)
        o.Tree->AddDataEntity(big);
    for (int i = 0; i < 5; ++i)
        o.Tree->AddDataEntity(nullptr);
    o.Layout(1, 10);
    const int after = big->AxisContentItem()->ListIndex() + 601;
    EXPECT_EQ((std::vector<int>{0, 1, after, after + 1, after + 2, after + 3, after + 4}), ShownRows(o));
    EXPECT_EQ(Verify(o), "");
}

// A row held by a guard stays bound to its node through jumps of the row window, in a run of its
// own: the roots between are loaded neither as rows nor as entities, and roots inserted, deleted
// and expanded around the runs keep every row bound to its root.
TEST(GridTreeWindow, AHeldRowStaysThroughJumpsAndNothingBetweenLoads) {
    TOwner o;
    o.Fill = [&](TNode* n) {
        for (int i = 0; i < 3; ++i)
            o.Tree->AddDataEntity(n);
    };
    o.Roots()->AddUnloaded(100000);
    o.Layout(1, 30);
    TNode* r3 = o.NodeAt(o.Fixed() + 3);
    ASSERT_NE(nullptr, r3);
    r3->SetExpanded(true);
    TNode* child = AsNode(r3->SubDataList()->GetItems(1));
    ASSERT_NE(nullptr, child->AxisContentItem());
    TBabCellGuard guard(child->AxisContentItem());
    TAxisContentItem* held = child->AxisContentItem();
    ASSERT_EQ(Verify(o), "");
    for (int top : {50000, 99990, 20000}) {
        SCOPED_TRACE(top);
        o.Layout(top, 30);
        ASSERT_EQ(Verify(o), "");
        EXPECT_EQ(2, o.Rows()->LoadedRunCount());
        EXPECT_LT(o.Rows()->LoadedCount(), 60);
        EXPECT_LT(o.Roots()->LoadedCount(), 1100);
        EXPECT_EQ(held, child->AxisContentItem());
        EXPECT_EQ(o.Fixed() + 5, held->ListIndex());
        // Behind root 3's four rows, root k has row F + k + 3.
        TNode* first = o.NodeAt(top);
        ASSERT_NE(nullptr, first);
        EXPECT_EQ(top - o.Fixed() - 3, first->ListIndex());
    }
    // Roots come and go in front of, between and behind the runs; a root of the far window
    // opens.
    o.Tree->InsertDataEntity(nullptr, 1);
    ASSERT_EQ(Verify(o), "");
    o.Tree->InsertDataEntity(nullptr, 9000);
    ASSERT_EQ(Verify(o), "");
    o.Roots()->Delete(10000);
    ASSERT_EQ(Verify(o), "");
    o.Roots()->Delete(90000);
    ASSERT_EQ(Verify(o), "");
    o.Roots()->AddUnloaded(5);
    ASSERT_EQ(Verify(o), "");
    TNode* far = o.NodeAt(20005);
    ASSERT_NE(nullptr, far);
    far->SetExpanded(true);
    ASSERT_EQ(Verify(o), "");
    EXPECT_EQ(o.Fixed() + 6, held->ListIndex());
    o.Layout(20000, 30);
    ASSERT_EQ(Verify(o), "");
    // Let go: the next jump leaves one run.
    guard.Release();
    o.Layout(70000, 30);
    ASSERT_EQ(Verify(o), "");
    EXPECT_EQ(1, o.Rows()->LoadedRunCount());
    o.Layout(1, 30);
    ASSERT_EQ(Verify(o), "");
}
