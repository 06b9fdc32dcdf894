// Randomised mouse and keyboard work on a chart: drags that move, copy, resize and link items,
// clicks with and without modifiers, keys, Escape in the middle of drags, paints, prints and
// scrolling, interleaved; after every step the chart's invariants hold.
#include "GanttTestKit.h"

#include "platform/plPrinters.h"
#include "tests/common/xoTestSeed.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace gantttest;
namespace ti = xo::test;

namespace {
// Adds nothing to GanttFixture; the test uses the fixture's chart g and its helpers (Node, Item,
// RowOf, Paint) under a suite name of its own.
class RandomInteraction : public GanttFixture {};
} // namespace

TEST_F(RandomInteraction, InterleavedDragsKeysPaintsAndScrolls) {
    // The seed is printed so that a failing run can be repeated: mt19937 gives the same sequence
    // for the same seed, so every pick below repeats too.
    const unsigned seed = xo::test::TestSeed();
    std::printf("RandomInteraction seed %u (XO_SEED to repeat)\n", seed);
    std::mt19937 rng(seed);
    // Returns 0 to n-1 by taking the remainder, so n must be above zero; the lambdas below guard
    // empty vectors before calling it.
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };

    std::vector<TxoDataEntity_Tree*> rows;
    for (int i = 0; i < 30; ++i) rows.push_back(Node(nullptr, "Row " + std::to_string(i)));
    for (int i = 0; i < 60; ++i) {
        // Start is kMon plus a whole number of hours within the first 14 days, e.g. pick gives 50,
        // so the start is kMon + 50/24 (two days and two hours); the length is 1 to 48 hours.
        const TDateTime a = kMon + pick(14 * 24) / 24.0;
        // The colour is masked to its low 24 bits; the row is any of the 30.
        TxoDataEntity_Stint* e = Item(rows[size_t(pick(30))], a, a + (1 + pick(48)) / 24.0, pick(2), TColor(rng() & 0xFFFFFF));
        // i runs 0 to 59, so nine items (i = 0, 7, ..., 56) get the user style.
        if (i % 7 == 0) e->SetStyle(stsUser); // drawn through the application's hook
    }
    int links = 0, copies = 0, rowChanges = 0;
    // Every call is counted, but a link is added only between two different items.
    g->SetOnDependencyAction([&](TxoDataEntity_Stint* a, TxoDataEntity_Stint* b) {
        ++links;
        if (a == b) return;
        TxoDataEntity_Link* l = g->AddLink();
        l->SetLinkOwner(a);
        l->SetLinkedTo(b);
    });
    // Handlers that now and then remove what they are told about, another item or a whole row
    // from inside the chart's events (a generator of their own keeps the steps those of the seed).
    std::mt19937 vandalRng(seed ^ 0x9E3779B9u);
    int depth = 0, vandalised = 0;
    auto vandal = [&](TxoDataEntity_Stint* told) {
        // The depth guard stops a removal that raises another event from running vandal again
        // inside itself; otherwise about one call in twelve acts.
        if (depth > 0 || vandalRng() % 12 != 0) return;
        ++depth;
        ++vandalised;
        const unsigned what = vandalRng() % 4;
        // Case 0 removes the item the event is about, but only if it still belongs to a data list.
        if (what == 0 && told && told->GetDataList()) {
            g->RemoveStint(told);
        } else if (what == 1 && rows.size() > 15) {
            TxoDataEntity_Tree* n = told && told->Row() ? told->Row()->TreeNode() : rows[vandalRng() % rows.size()];
            if (auto it = std::find(rows.begin(), rows.end(), n); it != rows.end()) {
                rows.erase(it);
                g->TreeView()->RemoveDataEntity(n);
            }
        } else if (!rows.empty()) {
            TGantRow* row = RowOf(rows[vandalRng() % rows.size()]);
            if (row && row->LayerCount() > 0 && row->Layer(0)->LoadedCount() > 0)
                g->RemoveStint(static_cast<TxoDataEntity_Stint*>(row->Layer(0)->GetLoaded(0)));
        }
        --depth;
    };
    g->SetOnInsertItem_Stint([&](TObject*, TxoDataEntity* e) { vandal(static_cast<TxoDataEntity_Stint*>(e)); });
    g->SetOnChangeDataEntity_Stint([&](TxoGant_ComBasic*, TxoDataEntity_Stint* e) { vandal(e); });
    g->SetOnCollisionDetected([&](TxoGant_ComBasic*, TxoDataEntity_Stint* e, int) { vandal(e); });
    g->SetOnUserDrawTime([&](TxoGant_ComBasic*, TxoDataEntity_Stint* e, TCanvas*, const TRect&) { vandal(e); });
    g->SetOnKeyNavigateDataList([&](TxoGant_ComBasic*, TGantRow*) {
        vandal(nullptr);
        return 0;
    });
    g->SetOnClickGantArea([&](TxoGant_ComBasic*, TxoDataEntity_Stint* e) { vandal(e); });
    // Collision detection is on for rows 0, 3, ..., 27, ten rows, so OnCollisionDetected can fire
    // during drags.
    for (int i = 0; i < 30; i += 3) RowOf(rows[size_t(i)])->SetCollisionDetection(true);

    // A copy adds a new item on the target row with the dropped times and leaves the source alone.
    g->SetOnTimeCopy([&](TxoGant_ComBasic* gg, TxoDataEntity_Stint*, TGantRow*, TGantRow* to, TDateTime s, TDateTime t) {
        ++copies;
        TxoDataEntity_Stint* n = gg->AddStintToGantRow(to, 0);
        if (!n) return; // the insert's handler removed it
        n->SetStart(s);
        n->SetStop(t);
        n->DoInfoPush();
    });
    g->SetOnTimeChangeRow([&](TxoGant_ComBasic* gg, TxoDataEntity_Stint* item, TGantRow*, TGantRow* to, TDateTime s,
                              TDateTime t) {
        ++rowChanges;
        // moved is checked before the source is removed, because adding the new item raises the
        // insert event, whose handler may already have removed the source.
        xo::TWatch<TxoDataEntity> moved(item);
        if (TxoDataEntity_Stint* n = gg->AddStintToGantRow(to, 0)) {
            n->SetStart(s);
            n->SetStop(t);
            n->DoInfoPush();
        }
        if (moved) gg->RemoveStint(item);
    });
    // A first paint lays out the rows, so the rectangles and hit tests below have positions.
    Paint();

    // Collects every loaded item on every layer of every row still listed in rows.
    auto allItems = [&]() {
        std::vector<TxoDataEntity_Stint*> v;
        for (auto* n : rows) {
            TGantRow* row = RowOf(n);
            for (int l = 0; l < row->LayerCount(); ++l)
                for (int i = 0; i < row->Layer(l)->LoadedCount(); ++i)
                    v.push_back(static_cast<TxoDataEntity_Stint*>(row->Layer(l)->GetLoaded(i)));
        }
        return v;
    };
    // Invariants after each step: start not after stop, every item has a row, and the active and
    // mouse-down entities are among the live items. This shows the chart dropped its references to
    // anything removed.
    auto check = [&](int step) {
        SCOPED_TRACE("step " + std::to_string(step) + ", seed " + std::to_string(seed));
        std::vector<TxoDataEntity_Stint*> items = allItems();
        std::set<TxoDataEntity_Stint*> live(items.begin(), items.end());
        for (auto* e : items) {
            ASSERT_LE(e->Start(), e->Stop());
            ASSERT_NE(e->Row(), nullptr);
        }
        if (g->ActiveDataEntity()) {
            ASSERT_TRUE(live.count(g->ActiveDataEntity()));
        }
        if (g->MouseDownDataEntity()) {
            ASSERT_TRUE(live.count(g->MouseDownDataEntity()));
        }
    };
    // Tries up to 20 random items and skips any that are above the area, wholly left or right of
    // it, or empty. It picks a point in the visible part, e.g. Left -10, Right 40 gives x = 0 +
    // pick(40). If none is found it falls back to a random point and returns false.
    auto anyItemPoint = [&](int& x, int& y) {
        std::vector<TxoDataEntity_Stint*> items = allItems();
        for (int tries = 0; tries < 20 && !items.empty(); ++tries) {
            TRect r = g->RectFromDataEntity(items[size_t(pick(int(items.size())))]);
            if (r.Top < 0 || r.Right <= 0 || r.Left >= g->GA()->Width() || r.Right <= r.Left) continue;
            x = std::max(0, r.Left) + pick(std::max(1, std::min(r.Right, g->GA()->Width()) - std::max(0, r.Left)));
            y = r.Top + pick(std::max(1, r.Bottom - r.Top));
            return true;
        }
        x = pick(g->GA()->Width());
        y = pick(g->GA()->Height());
        return false;
    };
    const uint16_t keys[] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_HOME, VK_END, VK_SPACE};
    const int steps = 250;
    for (int step = 0; step < steps; ++step) {
        const int w = g->GA()->Width(), h = g->GA()->Height();
        // Three of the five entries are empty, so a step has no modifier 60% of the time, Ctrl 20%
        // and Shift 20%.
        const TShiftState shifts[] = {{}, {}, {}, TShiftState{ssCtrl}, TShiftState{ssShift}};
        const TShiftState shift = shifts[pick(5)];
        // Weights out of ten: drag 3, click 1, key 2, scroll, print, removal and paint 1 each.
        switch (pick(10)) {
        case 0:
        case 1:
        case 2: { // a drag from an item (move, copy or resize by where it starts)
            int x, y;
            anyItemPoint(x, y);
            // In one drag in five, dependency mode makes the drag a link attempt, which reaches
            // OnDependencyAction.
            if (pick(5) == 0) g->SetStickyMode(smDependency);
            ti::MouseDown(g->GA(), mbLeft, x, y, shift);
            const int moves = 1 + pick(6);
            for (int m = 0; m < moves; ++m) {
                // Moves range from 30 pixels before to 30 past the area's edges, so the pointer
                // leaves it and starts the scroll timers.
                ti::MouseMove(g->GA(), pick(w + 60) - 30, pick(h + 60) - 30, shift);
                if (pick(8) == 0) ti::Pump(60); // let the scroll timers tick
            }
            // In one drag in six, Escape comes before the button is released.
            if (pick(6) == 0) ti::PressKey(static_cast<TWinControl*>(g->GA()), VK_ESCAPE);
            ti::MouseUp(g->GA(), mbLeft, pick(w), pick(h), shift);
            // Whatever happened, a mouse-up ends the mouse mode and stops the scroll timer, and
            // after pumping messages no drag outline is left on screen.
            ASSERT_EQ(g->GetMouseMoveMode(), TGantMouseMoveMode::mmNone);
            ASSERT_FALSE(g->ScrollTimerRunning());
            ti::Pump();
            ASSERT_FALSE(g->OutlineOnScreen());
            break;
        }
        case 3: { // clicks
            int x, y;
            anyItemPoint(x, y);
            ti::Click(g->GA(), x, y, pick(3) == 0 ? mbRight : mbLeft, shift);
            break;
        }
        case 4:
        case 5:
            ti::PressKey(static_cast<TWinControl*>(g->GA()), keys[pick(7)], shift);
            break;
        case 6: { // scroll in time or rows
            // The window starts between kMon - 3 and kMon + 6 and lasts 1 to 14 days.
            const TDateTime a = kMon - 3 + pick(10);
            g->DateScaler()->SetStart(a);
            g->DateScaler()->SetStop(a + 1 + pick(14));
            if (pick(2) && !rows.empty()) g->TreeView()->SetTopItem(rows[size_t(pick(int(rows.size())))]);
            break;
        }
        case 7: { // print
            // Printed at scale 1 into an image the size of the area at 96 dpi.
            TImagePrinter printer(w, h, 96);
            g->GA()->Print(printer.Handle(), 0, 0, 1, 1, false);
            break;
        }
        case 8: { // the application removes an item, maybe the active one
            std::vector<TxoDataEntity_Stint*> items = allItems();
            // Nothing happens half the time; otherwise the active entity is removed if there is
            // one and a second pick allows it, else a random item.
            if (!items.empty() && pick(2)) g->RemoveStint(pick(2) && g->ActiveDataEntity() ? g->ActiveDataEntity()
                                                                                            : items[size_t(pick(int(items.size())))]);
            break;
        }
        default:
            Paint();
            break;
        }
        check(step);
        // Stops at the first fatal failure, since later steps would run on a broken state; the
        // trace carries the step and seed.
        if (HasFatalFailure()) return;
    }
    // The totals show how much of each kind of work the seed exercised.
    std::printf("RandomInteraction: %d links, %d copies, %d row changes, %zu items, handlers removed things %d times\n",
                links, copies, rowChanges, allItems().size(), vandalised);
}
