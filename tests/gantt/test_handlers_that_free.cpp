// Application handlers that free what they are told about: a row, an item, the whole chart. The
// chart carries on after every such event only with what is still there (checked under the
// sanitizers), and the events that follow are raised only for live objects.
#include "GanttTestKit.h"

#include "foundation/xoDoLater.h"
#include "gantt/xoTimeDistinctGeneric.h"
#include "grid/xoGridTree.h"
#include "platform/plMessages.h"
#include "platform/plPrinters.h"
#include "printing/xoGanttPrinting.h"

#include <chrono>
#include <limits>
#include <thread>

using namespace gantttest;

namespace {
// Fixture for handlers that free what they are given; its helpers let a test wait for background
// layout, free the chart the way an application does, switch to grid rows and add items to grid
// nodes.
class HandlersThatFree : public GanttFixture {
protected:
    // Handles events until the layout jobs are done (or a few seconds have passed).
    void SettleLayouts() {
        // The deadline stops the loop after ten seconds, so a layout thread that never finishes
        // makes the later expectations fail instead of hanging the test.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        do {
            // The loop pumps at least once before it checks, so events already queued are handled
            // even when no thread or deferred call is counted yet.
            xo::test::Pump(5);
        } while ((TTimeDistinctGenericThread::ThreadCount() > 0 || TDoLater::PendingCount() > 0) &&
                 std::chrono::steady_clock::now() < until);
        // A last pump handles events that the final thread or deferred call queued as it finished,
        // before the test reads any result.
        xo::test::Pump(5);
    }
    // Frees the chart the way an application would: it is a component of the form.
    void FreeChart() {
        // Only the chart is deleted and the form stays. Setting g to null is what the tests check
        // afterwards, and it makes the `if (!g) SetUp()` at the top of the next loop pass build a
        // new chart.
        delete g;
        g = nullptr;
    }
    void UseGrid() {
        // The chart is painted after the switch to grid rows, so the grid is in place before any
        // grid nodes are added.
        g->SetUseGridNotTree(true);
        Paint();
    }
    // Adds an item to layer 0 of a grid node. DoInfoPush comes after all three setters, so the
    // start, stop and colour are pushed together.
    TxoDataEntity_Stint* GItem(TxoDataEntity_GridTreeNode* node, TDateTime a, TDateTime b, TColor c = 0x0000FF) {
        TxoDataEntity_Stint* e = g->GridNode_AddStint(node, 0);
        e->SetStart(a);
        e->SetStop(b);
        e->SetColor(c);
        e->DoInfoPush();
        return e;
    }
};
} // namespace

// ---- Sub-row layout: OnCollisionDetected ------------------------------------------------------
TEST_F(HandlersThatFree, CollisionHandlerRemovingTheRowOrTheChartEndsTheResult) {
    // The first pass finishes by resetting the form and nulling g. The second pass frees the chart
    // inside the handler. In both cases g is null when the next pass starts, so SetUp builds a
    // fresh chart.
    for (bool wholeChart : {false, true}) {
        SCOPED_TRACE(wholeChart ? "frees the chart" : "removes the row's node");
        if (!g) SetUp();
        TxoDataEntity_Tree* keep = Node(nullptr, "keep");
        TxoDataEntity_Tree* n = Node(nullptr, "A");
        for (int i = 0; i < 6; ++i) Item(n, kMon + i * 0.1, kMon + i * 0.1 + 1);
        Item(keep, kMon, kMon + 1);
        int calls = 0;
        // n is captured by value and everything else by reference. Only the first call acts; later
        // calls are just counted. The test then expects exactly one call, so the chart must stop
        // reporting once the row or the chart is gone.
        g->SetOnCollisionDetected([&, n](TxoGant_ComBasic* gant, TxoDataEntity_Stint*, int) {
            ++calls;
            if (calls > 1) return;
            if (wholeChart) {
                EXPECT_EQ(gant, g);
                FreeChart();
            } else {
                gant->TreeView()->RemoveDataEntity(n);
            }
        });
        // Turning on detection starts the sub-row layout for n's row. Its six one-day items start
        // 0.1 day apart (kMon..kMon+1, kMon+0.1..kMon+1.1 and so on), so every pair overlaps and a
        // collision is found.
        RowOf(n)->SetCollisionDetection(true);
        SettleLayouts();
        EXPECT_EQ(calls, 1);
        if (wholeChart) {
            EXPECT_EQ(g, nullptr);
            continue;
        }
        // Only the row of "keep" is left, at index 0.
        EXPECT_EQ(g->RowList()->Count(), 1);
        EXPECT_EQ(g->RowList()->Items(0), RowOf(keep));
        Paint(); // the chart is still in order
        // No layout thread is still running for the row that was removed.
        EXPECT_EQ(TTimeDistinctGenericThread::ThreadCount(), 0);
        // Resetting the form frees the chart as one of its components, so g is only cleared here
        // and not deleted.
        form.reset();
        g = nullptr;
    }
}

// An item whose time is not a date makes its row's snapshot fail: the message says so, and the job
// that never ran gives its thread slot back, so that other rows are laid out still.
TEST_F(HandlersThatFree, AFailedSnapshotGivesItsThreadSlotBack) {
    std::vector<String> messages;
    // Messages are collected instead of shown. The previous handler is put back at the end of the
    // test.
    TShowMessageHandler old = SetShowMessageHandler([&](const String& s) { messages.push_back(s); });
    // The test makes five more failing rows than there are thread slots. If a failed job kept its
    // slot, the slots would run out and the sound row added later would never be laid out.
    const int limit = TTimeDistinctGenericThread::MaxThreads();
    for (int r = 0; r < limit + 5; ++r) {
        TxoDataEntity_Tree* n = Node(nullptr, "bad " + std::to_string(r));
        TxoDataEntity_Stint* e = Item(n, kMon, kMon + 1);
        // The NaN start is set after the item has been pushed, so the failure shows up only when
        // the row's snapshot is taken.
        e->SetStart(std::numeric_limits<double>::quiet_NaN());
        RowOf(n)->SetCollisionDetection(true);
    }
    SettleLayouts();
    EXPECT_EQ(TTimeDistinctGenericThread::ThreadCount(), 0);
    ASSERT_FALSE(messages.empty());
    // rfind with position 0 returns 0 only when the first message begins with that prefix.
    EXPECT_EQ(messages.front().rfind("UpdateSubColumns exception:", 0), 0u) << messages.front();
    // A sound row is laid out after all of them.
    TxoDataEntity_Tree* good = Node(nullptr, "good");
    // a (kMon..kMon+2) and b (kMon+1..kMon+3) overlap for one day, so the layout needs two
    // sub-columns. A sum of 3 holds when the two items get columns 1 and 2.
    TxoDataEntity_Stint* a = Item(good, kMon, kMon + 2);
    TxoDataEntity_Stint* b = Item(good, kMon + 1, kMon + 3);
    RowOf(good)->SetCollisionDetection(true);
    SettleLayouts();
    // The layout of the sound row is not left paused.
    EXPECT_FALSE(RowOf(good)->CollisionDetectionPause());
    EXPECT_EQ(RowOf(good)->SubColCount(), 2);
    EXPECT_EQ(a->SubCol() + b->SubCol(), 3);
    SetShowMessageHandler(old);
}

// ---- Painting: OnUserDrawTime ----------------------------------------------------------------
TEST_F(HandlersThatFree, DrawHookRemovingALaterRowIsSkippedByThePaint) {
    for (bool grid : {false, true}) {
        SCOPED_TRACE(grid ? "grid mode" : "tree mode");
        if (!g) SetUp();
        if (grid) UseGrid();
        // Row 1 draws itself through the hook and removes row 2, drawn later in the same paint.
        TxoDataEntity_Stint *first = nullptr, *later = nullptr;
        TxoDataEntity_Tree* laterNode = nullptr;
        TxoDataEntity_GridTreeNode* laterGridNode = nullptr;
        if (grid) {
            TxoDataEntity_GridTreeNode* a = g->GridNode_Add(nullptr);
            laterGridNode = g->GridNode_Add(nullptr);
            first = GItem(a, kMon + 1, kMon + 3);
            later = GItem(laterGridNode, kMon + 1, kMon + 3, 0x00A000);
        } else {
            TxoDataEntity_Tree* a = Node(nullptr, "A");
            laterNode = Node(nullptr, "B");
            first = Item(a, kMon + 1, kMon + 3);
            later = Item(laterNode, kMon + 1, kMon + 3, 0, 0x00A000);
        }
        // This style makes the first item draw itself through the OnUserDrawTime hook.
        first->SetStyle(stsUser);
        Paint();
        // The later bar's rectangle is read after a full paint and before the hook is set, so its
        // centre can be sampled once its row is gone. A Top of -1 would mean the bar is not on
        // screen.
        const TRect laterRect = g->RectFromDataEntity(later);
        ASSERT_NE(laterRect.Top, -1);
        int hooks = 0;
        g->SetOnUserDrawTime([&](TxoGant_ComBasic* gant, TxoDataEntity_Stint*, TCanvas*, const TRect&) {
            // The post-increment lets only the first hook call remove the row. Later calls only
            // count, and the test expects exactly one.
            if (hooks++ > 0) return;
            if (grid)
                gant->GridNode_Remove(laterGridNode);
            else
                gant->TreeView()->RemoveDataEntity(laterNode);
        });
        // Invalidating and then rendering runs the paint during which the hook removes a row that
        // is still waiting to be drawn.
        g->InvalidateGA();
        Render();
        EXPECT_EQ(hooks, 1);
        EXPECT_EQ(g->RowList()->Count(), 1);
        // The removed row's bar was not drawn by that paint.
        EXPECT_NE(At((laterRect.Left + laterRect.Right) / 2, (laterRect.Top + laterRect.Bottom) / 2), TColor(0x00A000));
        // A paint after the removal shows that the chart is still in order.
        Paint();
        form.reset();
        g = nullptr;
    }
}

// ---- Keys: OnKeyNavigateDataList -------------------------------------------------------------
TEST_F(HandlersThatFree, KeyHandlerRemovingTheCurrentRowWithoutActiveItem) {
    for (bool grid : {false, true}) {
        SCOPED_TRACE(grid ? "grid mode" : "tree mode");
        if (!g) SetUp();
        if (grid) UseGrid();
        TxoDataEntity_Tree* node = nullptr;
        TxoDataEntity_GridTreeNode* gridNode = nullptr;
        if (grid) {
            gridNode = g->GridNode_Add(nullptr);
            GItem(gridNode, kMon + 1, kMon + 2);
            g->GridNode_Add(nullptr);
            Paint();
            // Focusing the cell in column 0 at the node's list index makes that node's row the
            // current row.
            g->Grid()->SetFocusedCell(g->Grid()->GetCell(0, gridNode->AxisContentItem()->ListIndex()));
        } else {
            node = Node(nullptr, "A");
            Item(node, kMon + 1, kMon + 2);
            Node(nullptr, "B");
            Paint();
            node->SetSelected(true);
            g->TreeView()->SetCurrentDataEntity(node);
            xo::test::Pump();
        }
        // The active item is cleared so that the key is handled from the current row with no
        // active item, which is the case under test.
        g->SetActiveDataEntity(nullptr);
        // The key handler needs a current row to start from.
        ASSERT_NE(g->GetActiveGantRow(), nullptr);
        int calls = 0;
        // After removing the row that navigation started from, the handler chooses layer 0.
        g->SetOnKeyNavigateDataList([&](TxoGant_ComBasic* gant, TGantRow*) {
            ++calls;
            if (grid)
                gant->GridNode_Remove(gridNode);
            else
                gant->TreeView()->RemoveDataEntity(node);
            return 0;
        });
        // The keys are tried in turn, and the loop stops after the first one that raises the
        // handler. This way the handler never removes a node that was already freed.
        for (uint16_t key : {VK_DOWN, VK_RIGHT, VK_END}) {
            if (calls > 0) break;
            xo::test::PressKey(g->GA(), key);
        }
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(g->RowList()->Count(), 1);
        // The row the navigation started from is gone, so no item can be active.
        EXPECT_EQ(g->ActiveDataEntity(), nullptr);
        Paint();
        form.reset();
        g = nullptr;
    }
}

// ---- Rows: OnBeforeFreeGantRow ---------------------------------------------------------------
TEST_F(HandlersThatFree, RowHandlerRemovingTheSameRowFreesItOnce) {
    for (bool fromTree : {true, false}) {
        SCOPED_TRACE(fromTree ? "the node is removed" : "RemoveRow is called");
        if (!g) SetUp();
        TxoDataEntity_Tree* a = Node(nullptr, "A");
        TxoDataEntity_Tree* b = Node(nullptr, "B");
        Item(a, kMon, kMon + 1);
        Item(b, kMon, kMon + 1);
        int calls = 0;
        // The handler re-enters RemoveRow for the very row being freed. The test then expects one
        // call and one row removed.
        g->SetOnBeforeFreeGantRow([&](TGantRowList* list, TGantRow* row) {
            ++calls;
            list->RemoveRow(row->TreeNode(), nullptr);
        });
        if (fromTree)
            g->TreeView()->RemoveDataEntity(a);
        else
            g->RowList()->RemoveRow(a, nullptr);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(g->RowList()->Count(), 1);
        EXPECT_EQ(RowOf(a), nullptr);
        EXPECT_NE(RowOf(b), nullptr);
        // The chart's list of all data entities is also down to a single entry.
        EXPECT_EQ(g->AllDataEntities()->Count(), 1);
        Paint();
        form.reset();
        g = nullptr;
    }
}

// A handler of OnAfterAddGantRow that removes the new row: the grid node keeps no row (its record
// of its row must not name the freed one), and the tree node none either.
TEST_F(HandlersThatFree, RowAddHandlerRemovingTheRow) {
    int removed = 0;
    // Every new row is removed at once, with both its tree node and its grid node passed to
    // RemoveRow.
    g->SetOnAfterAddGantRow([&](TGantRowList* list, TGantRow* row) {
        ++removed;
        list->RemoveRow(row->TreeNode(), row->GridTreeNode());
    });
    // The first call of the handler comes from this tree root, and its row is gone right away.
    TxoDataEntity_Tree* n = g->AddRootDataEntityTree();
    EXPECT_EQ(RowOf(n), nullptr);
    // The grid node added after the switch is the second call, so removed reaches 2.
    g->SetUseGridNotTree(true);
    TxoDataEntity_GridTreeNode* gn = g->GridNode_Add(nullptr);
    EXPECT_EQ(removed, 2);
    // The grid node's cookie is cleared, and looking it up in the row list finds nothing.
    EXPECT_EQ(gn->IntegrationCookie(), nullptr);
    EXPECT_EQ(g->RowList()->FindRowFromGridNode(gn), nullptr);
    EXPECT_EQ(g->RowList()->Count(), 0);
    Paint();
}

// ---- Items: OnChangeDataEntity_Stint, deleting the active item ------------------------------
TEST_F(HandlersThatFree, ChangeHandlerRemovingTheItemEndsTheChange) {
    TxoDataEntity_Tree* n = Node(nullptr, "A");
    TxoDataEntity_Stint* e = Item(n, kMon, kMon + 1);
    TxoDataEntity_Stint* other = Item(n, kMon + 2, kMon + 3);
    std::vector<TxoDataEntity*> valueChanged;
    // Only e's change triggers the removal; other's change goes through unchanged.
    g->SetOnChangeDataEntity_Stint([&](TxoGant_ComBasic* gant, TxoDataEntity_Stint* item) {
        if (item == e) gant->RemoveStint(item);
    });
    g->SetOnValueChanged_Stint([&](auto*, auto* item) { valueChanged.push_back(item); });
    // other is pushed before e. Only other appears in valueChanged, because removing e in the
    // change handler ends its change before the value-changed event would be raised.
    other->DoInfoPush();
    e->DoInfoPush();
    ASSERT_EQ(valueChanged.size(), 1u);
    EXPECT_EQ(valueChanged[0], other);
    // After e is removed, only other is left in layer 0 of the row.
    EXPECT_EQ(RowOf(n)->DataLists()->GetDataList(0)->Count(), 1);
    Paint();
}

TEST_F(HandlersThatFree, DeletingTheActiveItemTellsTheHintThereIsNone) {
    TxoDataEntity_Tree* n = Node(nullptr, "A");
    TxoDataEntity_Stint* e = Item(n, kMon, kMon + 1);
    TxoDataEntity_Stint* other = Item(n, kMon + 2, kMon + 3);
    // Records the arguments of each OnHintInfo call.
    struct Hint {
        TObject* item;
        TDateTime start, stop, length;
    };
    std::vector<Hint> hints;
    g->SetOnHintInfo([&](TObject* o, TDateTime a, TDateTime b, TDateTime l) { hints.push_back({o, a, b, l}); });
    g->SetActiveDataEntity(e);
    // Anything raised while making e active is dropped, so only what the removals raise is
    // counted.
    hints.clear();
    g->RemoveStint(other); // not the active one: no word
    EXPECT_TRUE(hints.empty());
    g->RemoveStint(e);
    ASSERT_EQ(hints.size(), 1u);
    // An item of null and all three times at 0 is the way to say there is no item.
    EXPECT_EQ(hints[0].item, nullptr);
    EXPECT_EQ(hints[0].start, 0);
    EXPECT_EQ(hints[0].stop, 0);
    EXPECT_EQ(hints[0].length, 0);
    EXPECT_EQ(g->ActiveDataEntity(), nullptr);
    Paint();
}

// ---- Links between the items of two charts ---------------------------------------------------
TEST_F(HandlersThatFree, ALinkToAnItemOfAnotherChartGoesWithThatItem) {
    // A second chart on the same form, docked at the bottom and 150 pixels high, so both charts
    // are shown.
    auto* g2 = new TxoGant(form.get());
    g2->SetParent(form.get());
    g2->SetAlign(alBottom);
    g2->SetHeight(150);
    TxoDataEntity_Tree* n = Node(nullptr, "A");
    TxoDataEntity_Stint* a = Item(n, kMon + 1, kMon + 2);
    TxoDataEntity_Tree* n2 = g2->AddRootDataEntityTree();
    n2->SetText("B");
    // Each call adds a new item from kMon+4 to kMon+5 in g2's row n2. Earlier items are removed
    // before the next call.
    auto item2 = [&]() {
        TxoDataEntity_Stint* b = g2->AddStint(n2, 0);
        b->SetStart(kMon + 4);
        b->SetStop(kMon + 5);
        b->DoInfoPush();
        return b;
    };
    // The link is always added to g. outgoing decides whether g's item a is the owner or the
    // linked-to end.
    auto linkTo = [&](TxoDataEntity_Stint* b, bool outgoing) {
        TxoDataEntity_Link* l = g->AddLink();
        l->SetLinkOwner(outgoing ? a : b);
        l->SetLinkedTo(outgoing ? b : a);
        return l;
    };
    for (bool outgoing : {true, false}) {
        SCOPED_TRACE(outgoing ? "link to the other chart" : "link from the other chart");
        // The other chart deletes the item: the link is dropped.
        TxoDataEntity_Stint* b = item2();
        linkTo(b, outgoing);
        Paint();
        ASSERT_EQ(g->GetLinks()->Count(), 1);
        g2->RemoveStint(b);
        EXPECT_EQ(g->GetLinks()->Count(), 0);
        Paint();
        // The other chart's row goes, with its items: the same.
        linkTo(item2(), outgoing);
        // Removing n2 frees it along with its item. That is why a new root is made at the end of
        // the loop pass.
        g2->TreeView()->RemoveDataEntity(n2);
        EXPECT_EQ(g->GetLinks()->Count(), 0);
        Paint();
        n2 = g2->AddRootDataEntityTree();
        n2->SetText("B");
    }
    // The other chart is freed: the link loses that end and is never drawn again.
    TxoDataEntity_Link* l = linkTo(item2(), true);
    // Deleting g2 frees its item. The link stays in g with owner a and no linked-to end.
    delete g2;
    EXPECT_EQ(l->LinkedTo(), nullptr);
    EXPECT_EQ(l->LinkOwner(), a);
    Paint();
    // Removing the owner now drops the link, which only had that one end left.
    g->RemoveStint(a); // its other end: dropped now
    EXPECT_EQ(g->GetLinks()->Count(), 0);
    Paint();
}

// ---- Printing: a new-page handler that frees the chart ----------------------------------------
TEST_F(HandlersThatFree, NewPageHandlerFreeingTheChartEndsThePrint) {
    // Tree and grid rows, each with the chart freed on page 1 or on page 2: four cases.
    for (bool grid : {false, true}) {
        for (int freeOnPage : {1, 2}) {
            SCOPED_TRACE(std::string(grid ? "grid" : "tree") + " page " + std::to_string(freeOnPage));
            if (!g) SetUp();
            if (grid) {
                g->SetUseGridNotTree(true);
                // Start days repeat every ten rows (i % 10), so all thirty items fall inside the
                // printed range kMon..kMon+14.
                for (int i = 0; i < 30; ++i) GItem(g->GridNode_Add(nullptr), kMon + i % 10, kMon + i % 10 + 1);
            } else {
                for (int i = 0; i < 30; ++i) Item(Node(nullptr, "row " + std::to_string(i)), kMon + i % 10, kMon + i % 10 + 1);
            }
            Paint();
            // The image printer gives 900 by 300 pixel pages at 96 dpi.
            TImagePrinter p(900, 300, 96);
            int pages = 0;
            // Each new page is given the printer's page size. From page 2 on, the printer starts a
            // new page, and on freeOnPage the chart is freed.
            g->SetOnPrintToHdcNewPage([&](TxoGant_ComBasic*, int page, int& h, int& w, bool&, bool&) {
                ++pages;
                h = 300;
                w = 900;
                if (page > 1) p.NewPage();
                if (page == freeOnPage) FreeChart();
            });
            int usedW = 0, usedH = 0;
            // The print call gets this local copy because the handler sets g to null. After that
            // it must not ask for another page.
            TxoGant_ComBasic* chart = g;
            if (grid)
                TxoPrintGantt::PrintWithGrid(chart, p.Handle(), 0, 0, 1, 1, 120, nullptr, -1, true, kMon, kMon + 14,
                                             700, 45, usedW, usedH, -1, -1, nullptr);
            else
                TxoPrintGantt::Print(chart, p.Handle(), 0, 0, 1, 1, 120, nullptr, -1, true, kMon, kMon + 14, 700, 45,
                                     usedW, usedH, -1, -1, nullptr);
            // No page is asked for after the one on which the chart was freed.
            EXPECT_EQ(pages, freeOnPage);
            EXPECT_EQ(g, nullptr);
            form.reset();
        }
    }
}
