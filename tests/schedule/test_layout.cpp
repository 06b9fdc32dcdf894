// The sub-column layout: overlapping times of a column share it side by side after the
// layout job; times that touch, times of other columns and (unless asked) of other layers do
// not collide; a new request replaces a running job.
#include "SchemaTestKit.h"

#include "gantt/xoTimeDistinctGeneric.h"

using namespace schematest;

namespace {
class Layout : public SchemaFixture {
protected:
    void SetUp() override {
        SchemaFixture::SetUp();
        Col("A");
        Col("B");
    }
};
} // namespace

TEST_F(Layout, OverlappingTimesShareTheirColumn) {
    TxoDataEntity_SchemaTime* a = Time(0, At(8), At(10));
    TxoDataEntity_SchemaTime* b = Time(0, At(9), At(11));
    TxoDataEntity_SchemaTime* c = Time(0, At(12), At(13));
    Paint();
    EXPECT_TRUE(a->UseSubCol());
    EXPECT_TRUE(b->UseSubCol());
    EXPECT_EQ(a->SubCol() + b->SubCol(), 1);
    EXPECT_NE(a->SubCol(), b->SubCol());
    EXPECT_FALSE(c->UseSubCol());
    EXPECT_EQ(s->Column(0)->SubColCount(), 2);
    EXPECT_EQ(s->Column(1)->SubColCount(), 1);
    // Side by side on screen: each takes half the column.
    const TRect ra = RectOf(a), rb = RectOf(b);
    EXPECT_EQ(ra.Right - ra.Left, 24);
    EXPECT_EQ(rb.Right - rb.Left, 24);
    EXPECT_NE(ra.Left, rb.Left);
    EXPECT_EQ(Px((ra.Left + ra.Right) / 2, Y(At(9, 30))), TColor(0x0000FF));
    EXPECT_EQ(RectOf(c).Right - RectOf(c).Left, 49);
}

TEST_F(Layout, WhatDoesNotCollide) {
    struct Case {
        const char* name;
        int colB, layerB;
        TDateTime startB, stopB;
        bool betweenLayers;
        bool collide;
    } cases[] = {
        {"touching", 0, 0, At(10), At(12), false, false},
        {"other column", 1, 0, At(9), At(11), true, false},
        {"other layer", 0, 1, At(9), At(11), false, false},
        {"other layer, between layers on", 0, 1, At(9), At(11), true, true},
        {"same column and layer", 0, 0, At(9), At(11), false, true},
    };
    for (const Case& k : cases) {
        s->SetCollisionDetectBetweenDataList(k.betweenLayers);
        TxoDataEntity_SchemaTime* a = Time(0, At(8), At(10));
        TxoDataEntity_SchemaTime* b = Time(k.colB, k.startB, k.stopB, k.layerB);
        Paint();
        EXPECT_EQ(a->UseSubCol(), k.collide) << k.name;
        EXPECT_EQ(b->UseSubCol(), k.collide) << k.name;
        s->RemoveSchemaTime(a);
        s->RemoveSchemaTime(b);
        Paint();
    }
}

TEST_F(Layout, CollisionEventsAndSwitchingOff) {
    int reported = 0;
    s->OnCollisionDetected = [&](TxoSchema_ComBasic*, TxoDataEntity_SchemaTime*, int) { ++reported; };
    TxoDataEntity_SchemaTime* a = Time(0, At(8), At(10));
    TxoDataEntity_SchemaTime* b = Time(0, At(9), At(11));
    Paint();
    EXPECT_GE(reported, 1);
    // Moving a time to another column spans it until the next layout.
    s->SetMoveInTimeWhenColSwitch(true);
    s->SetStartStopDateAndCol(b, At(9), At(11), 1);
    EXPECT_FALSE(b->UseSubCol());
    Paint();
    EXPECT_FALSE(a->UseSubCol());
    EXPECT_EQ(s->Column(0)->SubColCount(), 1);
    s->SetStartStopDateAndCol(b, At(9), At(11), 0);
    Paint();
    EXPECT_TRUE(a->UseSubCol());
    s->SetCollisionDetect(false);
    EXPECT_FALSE(a->UseSubCol());
    Paint();
    EXPECT_FALSE(a->UseSubCol());
}

TEST_F(Layout, ABurstOfChangesCostsOneJobAndANewRequestReplacesARunningOne) {
    for (int i = 0; i < 200; ++i) Time(i % 2, At(8) + i / 1440.0, At(9) + i / 1440.0);
    // Nothing laid out before the main thread is idle; then one request is pending.
    EXPECT_EQ(s->TimeDistinctGenericThread(), nullptr);
    s->UpdateSubColumns_Perform();
    TTimeDistinctGenericThread* first = s->TimeDistinctGenericThread();
    ASSERT_NE(first, nullptr);
    s->UpdateSubColumns_Perform(); // releases the first job: its result is never applied
    EXPECT_NE(s->TimeDistinctGenericThread(), nullptr);
    Paint();
    EXPECT_EQ(s->TimeDistinctGenericThread(), nullptr);
    EXPECT_GE(s->Column(0)->SubColCount(), 2);
}

TEST_F(Layout, DestroyingTheComponentWhileAJobRunsIsSafe) {
    for (int i = 0; i < 300; ++i) Time(0, At(8) + i / 1440.0, At(12) + i / 1440.0);
    s->UpdateSubColumns_Perform();
    form.reset();
    xo::test::Pump(20);
}
