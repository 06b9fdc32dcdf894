// Randomised run of the chart: nodes and items added, changed, moved and removed, rows
// expanded, collapsed and hidden, the scale moved, layers sliced, with paints, prints, clicks
// and wheel turns in between; after every step the chart's invariants are checked.
#include "GanttTestKit.h"

#include "platform/plPrinters.h"
#include "printing/xoGanttPrinting.h"

#include <cstdlib>
#include <random>
#include <set>
#include <vector>
#include "tests/common/xoTestSeed.h"

using namespace gantttest;

namespace {
// nodes mirrors every tree node the test created. Every removal must trim it first, or
// CheckInvariants counts rows against stale entries.
class RandomGantt : public GanttFixture {
protected:
    // Every node has exactly one row; every row's layers are in AllDataEntities and point back
    // at their row; items on screen are hit where they are drawn on top.
    void CheckInvariants() {
        std::set<TxoDataEntity_Tree*> live(nodes.begin(), nodes.end());
        // nodes must match the chart one for one; this is why removals go through ForgetSubtree.
        ASSERT_EQ(g->RowList()->Count(), int(nodes.size()));
        ASSERT_EQ(g->AllDataEntities()->Count(), int(nodes.size()));
        for (TxoDataEntity_Tree* n : nodes) {
            TGantRow* row = RowOf(n);
            ASSERT_NE(row, nullptr);
            ASSERT_EQ(row->TreeNode(), n);
            ASSERT_GE(g->AllDataEntities()->IndexOf(row->DataLists()), 0);
            for (int l = 0; l < row->LayerCount(); ++l) {
                auto* layer = static_cast<TxoDataList_GantRow*>(row->DataLists()->GetDataList(l));
                ASSERT_NE(layer, nullptr);
                ASSERT_EQ(layer->Row(), row);
                for (int i = 0; i < layer->LoadedCount(); ++i) {
                    auto* e = static_cast<TxoDataEntity_Stint*>(layer->GetLoaded(i));
                    ASSERT_EQ(e->Row(), row);
                    ASSERT_NE(e->TextCollection(), nullptr);
                    TRect r = g->RectFromDataEntity(e);
                    // A top of -1 marks an item off screen; every item on screen must be at least
                    // 5 pixels wide and must not be upside down.
                    if (r.Top != -1) {
                        ASSERT_GE(r.Right - r.Left, 5);
                        ASSERT_LE(r.Top, r.Bottom);
                    }
                }
            }
        }
        // A hit answers an item whose rectangle holds the point.
        for (int k = 0; k < 5; ++k) {
            // Both dimensions of the area must be positive, or the modulo divides by zero.
            int x = int(rng() % unsigned(g->GA()->Width())), y = int(rng() % unsigned(g->GA()->Height()));
            if (TxoDataEntity_Stint* e = g->GetDataEntityFromXY(x, y)) {
                TRect r = g->RectFromDataEntity(e);
                ASSERT_TRUE(r.Left <= x && x < r.Right && r.Top <= y && y < r.Bottom);
            }
        }
    }
    // Null when no nodes exist.
    TxoDataEntity_Tree* AnyNode() { return nodes.empty() ? nullptr : nodes[rng() % nodes.size()]; }
    // Draws a node, one of its layers and one of that layer's loaded items, in that order; null as
    // soon as any of them is empty.
    TxoDataEntity_Stint* AnyItem() {
        TxoDataEntity_Tree* n = AnyNode();
        TGantRow* row = n ? RowOf(n) : nullptr;
        if (!row || row->LayerCount() == 0) return nullptr;
        TxoDataList* layer = row->DataLists()->GetDataList(int(rng() % unsigned(row->LayerCount())));
        if (!layer || layer->LoadedCount() == 0) return nullptr;
        return static_cast<TxoDataEntity_Stint*>(layer->GetLoaded(int(rng() % unsigned(layer->LoadedCount()))));
    }
    // Collects n and all its descendants breadth-first through SubDataList, walking by index
    // because push_back may move the vector, then erases all of them from nodes.
    void ForgetSubtree(TxoDataEntity_Tree* n) {
        std::vector<TxoDataEntity_Tree*> gone{n};
        for (size_t i = 0; i < gone.size(); ++i)
            if (gone[i]->ChildCount() > 0)
                for (int k = 0; k < gone[i]->SubDataList()->LoadedCount(); ++k)
                    gone.push_back(static_cast<TxoDataEntity_Tree*>(gone[i]->SubDataList()->GetLoaded(k)));
        std::erase_if(nodes, [&](TxoDataEntity_Tree* x) { return std::find(gone.begin(), gone.end(), x) != gone.end(); });
    }
    std::mt19937 rng;
    std::vector<TxoDataEntity_Tree*> nodes;
};
} // namespace

TEST_F(RandomGantt, InterleavedOperationsKeepTheChartConsistent) {
    // XO_SEED, when set, overrides the shared test seed so a failing run can be repeated.
    const unsigned seed = std::getenv("XO_SEED") ? unsigned(std::atoi(std::getenv("XO_SEED"))) : xo::test::TestSeed();
    std::printf("RandomGantt seed %u (XO_SEED to repeat)\n", seed);
    rng.seed(seed);
    // Builds a new distribution on each call, drawing from the main generator.
    auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };

    // Handlers that now and then remove what they are told about, another item or a whole node
    // (with its row) from inside the chart's events; a generator of their own, so that the steps
    // stay those of the seed.
    std::mt19937 vandalRng(seed ^ 0x9E3779B9u);
    // depth keeps a vandal call from acting while another is running, such as a removal that fires
    // another handler. Only about one call in five acts.
    int depth = 0, vandalised = 0;
    auto vandal = [&](TxoDataEntity_Stint* told) {
        if (depth > 0 || vandalRng() % 5 != 0) return;
        ++depth;
        ++vandalised;
        // Removes the item it was told about or a random item (a quarter each), or a whole node
        // (half).
        switch (vandalRng() % 4) {
        case 0:
            // Only if the item still sits in a list.
            if (told && told->GetDataList()) g->RemoveStint(told);
            break;
        case 1:
            if (TxoDataEntity_Stint* e = AnyItem()) g->RemoveStint(e);
            break;
        default:
            // The node owning the told item's row if there is one, otherwise any node. It is
            // forgotten before the removal so nodes stays in step.
            if (TxoDataEntity_Tree* n = told && told->Row() ? told->Row()->TreeNode() : AnyNode()) {
                ForgetSubtree(n);
                g->TreeView()->RemoveDataEntity(n);
            }
            break;
        }
        --depth;
    };
    g->SetOnInsertItem_Stint([&](TObject*, TxoDataEntity* e) { vandal(static_cast<TxoDataEntity_Stint*>(e)); });
    g->SetOnChangeDataEntity_Stint([&](TxoGant_ComBasic*, TxoDataEntity_Stint* e) { vandal(e); });
    g->SetOnValueChanged_Stint([&](TObject*, TxoDataEntity* e) { vandal(static_cast<TxoDataEntity_Stint*>(e)); });
    g->SetOnCollisionDetected([&](TxoGant_ComBasic*, TxoDataEntity_Stint* e, int) { vandal(e); });
    g->SetOnUserDrawTime([&](TxoGant_ComBasic*, TxoDataEntity_Stint* e, TCanvas*, const TRect&) { vandal(e); });
    g->SetOnUserDrawLinks([&](TxoGant_ComBasic*, TxoDataEntity_Link* l, TCanvas*, TPoint, TPoint) {
        vandal(l->LinkedTo());
    });
    g->SetOnKeyNavigateDataList([&](TxoGant_ComBasic*, TGantRow*) {
        vandal(nullptr);
        // Returns 0, 1 or 2 to the chart at random.
        return int(vandalRng() % 3);
    });
    g->SetOnClickGantArea([&](TxoGant_ComBasic*, TxoDataEntity_Stint* e) { vandal(e); });

    // 400 steps over 20 actions, drawn uniformly, so actions listed under several cases are more
    // frequent: adding an item is 3 in 20.
    for (int step = 0; step < 400; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        switch (rng() % 20) {
        case 0:
        case 1:
            nodes.push_back(Node(rng() % 3 == 0 ? nullptr : AnyNode(), "N" + std::to_string(step)));
            break;
        case 2:
        case 3:
        case 4:
            if (TxoDataEntity_Tree* n = AnyNode()) {
                // The layer lies in [-1, 10]; a layer of -1 must be refused with null.
                int layer = int(rng() % 12) - 1;
                TxoDataEntity_Stint* e = g->AddStint(n, layer);
                if (layer < 0) {
                    ASSERT_EQ(e, nullptr);
                    break;
                }
                if (!e) break; // the insert's handler removed it again
                const TDateTime a = kMon + uniform(-30, 40);
                e->SetStart(a);
                // The stop may come up to a day before the start, so reversed items occur.
                e->SetStop(a + uniform(-1, 10));
                e->SetStyle(TStintStyle(rng() % 9));
                // One item in four gets a fixed size from -5 to 14; insets range from -2 to 5.
                e->SetFixedSize(rng() % 4 == 0 ? int(rng() % 20) - 5 : 0);
                e->SetTopInset(int(rng() % 8) - 2);
                e->SetBottomInset(int(rng() % 8) - 2);
                e->SetSubCol(int(rng() % 5));
                e->TextCollection()->AddTextEx("T" + std::to_string(step), int(rng() % 30) - 5, 1, int(rng() % 4),
                                               TTextRectPlace(rng() % 3), TTextRectPlace(rng() % 3));
                e->DoInfoPush();
            }
            break;
        case 5:
            if (TxoDataEntity_Stint* e = AnyItem()) g->RemoveStint(e);
            break;
        case 6:
            if (TxoDataEntity_Stint* e = AnyItem()) {
                e->SetSelected(!e->Selected());
                if (rng() % 2) g->SetActiveDataEntity(e);
            }
            break;
        case 7:
            if (TxoDataEntity_Tree* n = AnyNode()) {
                ForgetSubtree(n);
                g->TreeView()->RemoveDataEntity(n);
            }
            break;
        case 8:
            if (TxoDataEntity_Tree* n = AnyNode()) n->SetExpanded(!n->Expanded());
            break;
        case 9:
            if (TxoDataEntity_Tree* n = AnyNode()) n->SetHideNode(rng() % 4 == 0);
            break;
        case 10: {
            TxoDataEntity_Tree* a = AnyNode();
            TxoDataEntity_Tree* b = AnyNode();
            // a and b are drawn independently, so they may be the same node or one may lie below
            // the other.
            if (a && b) g->TreeView()->ChangeOwner(a, b);
            break;
        }
        case 11:
            if (TxoDataEntity_Tree* n = AnyNode()) {
                TGantRow* row = RowOf(n);
                row->SetUseSubCols(int(rng() % 5));
                // The layer index ranges from -2 to 11 and the sub-column from 0 to 3, so indices
                // out of range are included.
                row->DataListOnSubCol(int(rng() % 14) - 2, int(rng() % 4));
                row->SetDrawLayerStart(int(rng() % 3));
                row->SetCollisionDetection(rng() % 3 == 0);
            }
            break;
        case 12: {
            const TDateTime a = kMon + uniform(-40, 40);
            Window(a, a + uniform(0.5, 90));
            break;
        }
        case 13: {
            g->SetVerticalPyjamas(rng() % 2);
            g->SetDrawShortLines(rng() % 2);
            g->SetTodayLineOnOff(rng() % 2);
            g->SetToday(kMon + uniform(-10, 20));
            // Twice the area's size, with random scales from 0.5 to 2 on each axis.
            TImagePrinter printer(g->GA()->Width() * 2, g->GA()->Height() * 2, 96);
            g->GA()->Print(printer.Handle(), 0, 0, uniform(0.5, 2), uniform(0.5, 2), rng() % 2);
            break;
        }
        case 14:
            // Fixed ranges, whatever the controls' sizes, so clicks can land anywhere on or past
            // them.
            xo::test::Click(g->GA(), int(rng() % 700), int(rng() % 300));
            xo::test::Click(g->TreeView(), int(rng() % 140), int(rng() % 300));
            break;
        case 15:
            xo::test::Wheel(g->TreeView(), 20, 20, rng() % 2 ? 120 : -120);
            break;
        case 16: {
            const uint16_t keys[] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_HOME, VK_END, VK_SPACE};
            // Half the time an active item is set first, so the key has something to act on.
            if (rng() % 2)
                if (TxoDataEntity_Stint* e = AnyItem()) g->SetActiveDataEntity(e);
            xo::test::PressKey(g->GA(), keys[rng() % 7]);
            break;
        }
        case 17:
            if (TxoDataEntity_Stint* a = AnyItem())
                if (TxoDataEntity_Stint* b = AnyItem()) {
                    // a and b may be the same item.
                    TxoDataEntity_Link* l = g->AddLink();
                    l->SetLinkOwner(a);
                    l->SetLinkedTo(b);
                    l->SetLinkStyle(TLinkStyle(rng() % 3));
                }
            break;
        case 18: {
            // Page by page; the new-page handler may remove rows and items too.
            TImagePrinter printer(700, 240, 96);
            const int lastPage = 1 + int(rng() % 4);
            // Pages after the first start a new printer page; goahead turns false after lastPage
            // (1 to 4 pages). The handler captures printer by reference, so it is cleared after
            // Print, before printer goes out of scope.
            g->SetOnPrintToHdcNewPage([&](TxoGant_ComBasic*, int page, int& h, int& w, bool& goahead, bool&) {
                if (page > 1) printer.NewPage();
                h = 240;
                w = 700;
                goahead = page <= lastPage;
                vandal(AnyItem());
            });
            int usedW = 0, usedH = 0;
            TxoPrintGantt::Print(g, printer.Handle(), 0, 0, uniform(0.5, 2), uniform(0.5, 2), 100, nullptr, -1,
                                 rng() % 2, g->Start(), g->Stop(), 500, 40, usedW, usedH, -1, -1, nullptr);
            g->SetOnPrintToHdcNewPage(nullptr);
            break;
        }
        case 19:
            // Some rows lay out their items in sub-rows (the collision handler may remove things).
            if (TxoDataEntity_Tree* n = AnyNode()) RowOf(n)->SetCollisionDetection(true);
            break;
        }
        // One step in three paints, and then every visible node inside the area must have a row
        // band with exactly its tree row's top and bottom.
        if (rng() % 3 == 0) {
            Paint();
            // After a paint every shown row's band is its tree row's.
            for (TxoDataEntity_Tree* n : nodes) {
                if (!n->TreeNode() || !n->TreeNode()->IsVisible()) continue;
                TRect t = g->TreeView()->GetRect(n);
                if (t.Bottom <= 0 || t.Top >= g->GA()->Height()) continue;
                ASSERT_EQ(RowOf(n)->Rect().Top, t.Top) << n->Text();
                ASSERT_EQ(RowOf(n)->Rect().Bottom, t.Bottom) << n->Text();
            }
        }
        CheckInvariants();
        // A failed ASSERT inside CheckInvariants only leaves that function; this stops the test at
        // the first broken step.
        if (HasFatalFailure()) return;
    }
    std::printf("RandomGantt: handlers removed things %d times\n", vandalised);
}
