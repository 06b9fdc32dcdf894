// Entities of another class never reach the tree's lists (a move there is ignored): the tree
// reads every entity of its lists as a tree entity.
#include "tests/tree/TreeTestKit.h"

#include "model/xoDataEntityPack.h"

namespace {
using namespace treetest;
using TreeForeign = TreeFixture;

TEST_F(TreeForeign, AnEntityOfAnotherClassCannotMoveIntoTheTree) {
    TxoDataEntity_Tree* a = Add(nullptr, "A");
    Add(a, "A1");
    Paint();
    auto* plain = new TxoDataList();
    plain->AfterCreate(nullptr, ClassOf<TxoDataEntity>());
    TxoDataEntity* stranger = plain->Add();
    stranger->ChangeOwner(tree->RootDataEntities(), 0);
    stranger->ChangeOwner(a->SubDataList(), 1);
    EXPECT_EQ(stranger->OwningDataList(), plain);
    Paint();
    EXPECT_EQ(MirrorDifference(tree), "");
    EXPECT_EQ(tree->RootDataEntities()->Count(), 1);
    plain->FreeWheneverPossible();
}
} // namespace
