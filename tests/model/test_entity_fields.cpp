// The entity's fields kept compactly: the application's references (the variant one made on
// first use) and the flags sharing one byte, each set and read without disturbing the others.
#include "ModelTestKit.h"

#include <gtest/gtest.h>

#include <string>

using namespace mt;

TEST(EntityFields, ReferencesReadNoneUntilSetAndKeepTheirValues) {
    TRecorder r;
    TOwned<> list(NewList(r));
    TxoDataEntity* e = list->Add();
    EXPECT_EQ(nullptr, e->UserReference());
    EXPECT_EQ(0, e->UserIntegerReference());
    EXPECT_FALSE(e->UserVariantReference().has_value());
    // Setting the defaults is allowed and changes nothing.
    e->SetUserReference(nullptr);
    e->SetUserIntegerReference(0);
    e->SetUserVariantReference(std::any());
    EXPECT_EQ(nullptr, e->GetUserReference());
    int target = 0;
    e->SetUserReference(&target);
    e->SetUserIntegerReference(-7);
    e->SetUserVariantReference(std::string("payload"));
    EXPECT_EQ(&target, e->UserReference());
    EXPECT_EQ(-7, e->UserIntegerReference());
    EXPECT_EQ("payload", std::any_cast<std::string>(e->UserVariantReference()));
    // Back to none one by one.
    e->SetUserReference(nullptr);
    EXPECT_EQ(nullptr, e->UserReference());
    EXPECT_EQ(-7, e->UserIntegerReference());
    e->SetUserVariantReference(std::any());
    EXPECT_FALSE(e->UserVariantReference().has_value());
    // An entity moved to another list keeps them.
    TOwned<> other(NewList(r));
    e->SetUserIntegerReference(42);
    e->ChangeOwner(other.get(), 0);
    EXPECT_EQ(42, other->GetLoaded(0)->UserIntegerReference());
}

TEST(EntityFields, FlagsAreIndependent) {
    TRecorder r;
    TOwned<> list(NewList(r));
    TxoDataEntity* a = list->Add();
    TxoDataEntity* b = list->Add();
    EXPECT_TRUE(a->Visible());
    a->SetSelected(true);
    EXPECT_TRUE(a->Selected());
    EXPECT_TRUE(a->Visible());
    a->SetVisible(false);
    EXPECT_TRUE(a->Selected());
    EXPECT_FALSE(a->Visible());
    a->SetCanEdit(true);
    EXPECT_TRUE(a->GetCanEdit());
    EXPECT_TRUE(a->Selected());
    EXPECT_FALSE(a->Visible());
    EXPECT_FALSE(a->BeingUnloaded());
    EXPECT_EQ(1, list->SelectedCount());
    EXPECT_FALSE(b->Selected());
    EXPECT_FALSE(b->GetCanEdit());
    EXPECT_TRUE(b->Visible());
    EXPECT_EQ(1, b->ListIndex());
    a->SetSelected(false);
    EXPECT_EQ(0, list->SelectedCount());
    EXPECT_TRUE(a->GetCanEdit());
}
