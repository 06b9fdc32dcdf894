// Collision detection of a row through the chart: changes ask for one layout, the result
// becomes the items' SubCol and the row's slices, the application may choose positions, and
// a row freed while its job runs lets go of it.
#include "GanttTestKit.h"

#include "foundation/xoDoLater.h"
#include "gantt/xoTimeDistinctGeneric.h"

#include <chrono>
#include <thread>

using namespace gantttest;

namespace {
class Collision : public GanttFixture {
protected:
    // Handles events until no layout is pending or running (or a few seconds have passed).
    void Settle(TGantRow* row) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        do {
            xo::test::Pump(5);
        } while ((row->TimeDistinctGenericThread() || TDoLater::PendingCount() > 0) &&
                 std::chrono::steady_clock::now() < until);
        xo::test::Pump(5);
    }
};
} // namespace

TEST_F(Collision, OverlappingItemsAreSpreadOverSubRows) {
    TxoDataEntity_Tree* n = Node(nullptr, "A");
    TGantRow* row = RowOf(n);
    const TDateTime h = 1.0 / 24;
    TxoDataEntity_Stint* a = Item(n, kMon + 8 * h, kMon + 10 * h);
    TxoDataEntity_Stint* b = Item(n, kMon + 9 * h, kMon + 11 * h);
    TxoDataEntity_Stint* c = Item(n, kMon + 12 * h, kMon + 13 * h);
    TxoDataEntity_Stint* other = Item(n, kMon + 9 * h, kMon + 11 * h, 1); // another layer
    row->SetCollisionDetection(true);
    Settle(row);
    EXPECT_EQ(b->SubCol(), 1); // the later one in the layer
    EXPECT_EQ(a->SubCol(), 2);
    EXPECT_EQ(c->SubCol(), 0);
    EXPECT_EQ(other->SubCol(), 0);
    EXPECT_EQ(row->SubColCount(), 2);
    Paint();
    TRect band = row->Rect(), ra = g->RectFromDataEntity(a), rb = g->RectFromDataEntity(b), rc = g->RectFromDataEntity(c);
    const int y1 = band.Top + 1, half = (band.Bottom - 1 - y1) / 2;
    EXPECT_EQ(rb.Top, y1);
    EXPECT_EQ(rb.Bottom, y1 + half);
    EXPECT_EQ(ra.Top, y1 + half);
    EXPECT_EQ(rc.Top, y1);
    EXPECT_EQ(rc.Bottom, band.Bottom - 1);

    // Between layers too, when asked.
    row->SetCollisionDetectionBetweenLayers(true);
    c->DoInfoPush();
    Settle(row);
    EXPECT_NE(other->SubCol(), 0);
    EXPECT_EQ(row->SubColCount(), 3);

    // Moved apart: everything spans the row again. Switched off: no slices.
    row->SetCollisionDetectionBetweenLayers(false);
    b->SetStart(kMon + 10 * h);
    b->DoInfoPush();
    Settle(row);
    EXPECT_EQ(row->SubColCount(), 0);
    EXPECT_EQ(a->SubCol(), 0);
    row->SetCollisionDetection(false);
    EXPECT_EQ(row->SubColCount(), 0);
}

TEST_F(Collision, TheApplicationMayChooseThePosition) {
    TxoDataEntity_Tree* n = Node(nullptr, "A");
    TGantRow* row = RowOf(n);
    TxoDataEntity_Stint* a = Item(n, kMon, kMon + 2);
    TxoDataEntity_Stint* b = Item(n, kMon + 1, kMon + 3);
    int calls = 0;
    g->SetOnCollisionDetected([&](TxoGant_ComBasic* gant, TxoDataEntity_Stint* e, int position) {
        EXPECT_EQ(gant, g);
        EXPECT_EQ(e->SubCol(), -1);
        ++calls;
        if (e == b && position == 1) e->SetSubCol(3);
    });
    row->SetCollisionDetection(true);
    Settle(row);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(b->SubCol(), 3);
    EXPECT_EQ(a->SubCol(), 2);
    EXPECT_EQ(row->SubColCount(), 3);
}

TEST_F(Collision, ARowFreedWhileItsJobRunsLetsGo) {
    TxoDataEntity_Tree* n = Node(nullptr, "A");
    TGantRow* row = RowOf(n);
    for (int i = 0; i < 2000; ++i) Item(n, kMon + i * 0.01, kMon + i * 0.01 + 0.5);
    row->SetCollisionDetection(true);
    // Start the job, then free the row (and the chart) before the result arrives.
    TDoLater::DoAllNow();
    g->TreeView()->RemoveDataEntity(n);
    xo::test::Pump(20);
    EXPECT_EQ(g->RowList()->Count(), 0);
    form.reset();
    for (int i = 0; i < 200 && TTimeDistinctGenericThread::ThreadCount() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(TTimeDistinctGenericThread::ThreadCount(), 0);
}
