// Unloading one entity wherever it lies in the loaded runs of a virtual list: a gap opens, no
// index changes, and the entity comes back at its index; refused or foreign entities stay.
#include "ModelTestKit.h"

#include <gtest/gtest.h>

#include <vector>

using namespace mt;

namespace {
std::vector<int> LoadedIndexes(TxoDataList* l) {
    std::vector<int> r;
    for (int p = 0; p < l->LoadedCount(); ++p)
        r.push_back(l->GetLoaded(p)->ListIndex());
    return r;
}
} // namespace

TEST(UnloadEntity, FromTheMiddleOfARunOpensAGap) {
    TRecorder r;
    TOwned list(NewList(r));
    list->AddUnloaded(100);
    list->GetItems(10);
    list->GetItems(14); // run 10..14
    r.SetUnloadHandler([](TxoDataEntity*) { return true; });
    TxoDataEntity* middle = list->GetItems(12);
    TxoDataEntity* after = list->GetItems(13);
    EXPECT_TRUE(list->UnloadEntity(middle));
    EXPECT_EQ(LoadedIndexes(list.get()), (std::vector<int>{10, 11, 13, 14}));
    EXPECT_EQ(2, list->LoadedRunCount());
    EXPECT_EQ(1, list->UnloadedGapCount());
    EXPECT_EQ(100, list->Count());
    EXPECT_EQ(13, after->ListIndex());
    EXPECT_FALSE(list->IsLoaded(12));
    // Loaded again at its index, the runs join.
    EXPECT_EQ(12, list->GetItems(12)->ListIndex());
    EXPECT_EQ(1, list->LoadedRunCount());
    EXPECT_EQ(0, list->UnloadedGapCount());
}

TEST(UnloadEntity, RefusedForeignOrUnloadedEntitiesStay) {
    TRecorder r;
    bool allow = false;
    TOwned list(NewList(r));
    TOwned other(NewList(r));
    list->AddUnloaded(50);
    list->GetItems(20);
    list->GetItems(22);
    r.SetUnloadHandler([&](TxoDataEntity*) { return allow; });
    TxoDataEntity* e = list->GetItems(21);
    EXPECT_FALSE(list->UnloadEntity(e)); // the controller refuses
    EXPECT_TRUE(list->IsLoaded(21));
    allow = true;
    EXPECT_FALSE(other->UnloadEntity(e)); // not one of its entities
    EXPECT_FALSE(list->UnloadEntity(nullptr));
    EXPECT_TRUE(list->IsLoaded(21));
    EXPECT_TRUE(list->UnloadEntity(e));
    EXPECT_FALSE(list->IsLoaded(21));
    EXPECT_EQ((std::vector<int>{20, 22}), LoadedIndexes(list.get()));
}
