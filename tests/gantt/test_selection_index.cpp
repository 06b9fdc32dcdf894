// The chart finds its selected items without walking every row: a plain click clears exactly the
// selection and a move or copy takes every selected item, in the order of the rows (as held in
// AllDataEntities) and of their layers, also after items change owner, layers unload and load
// again, and rows or layers go away.
#include "GanttTestKit.h"

#include "tests/common/xoTestSeed.h"

#include <cstdio>
#include <random>
#include <string>
#include <vector>

using namespace gantttest;
namespace ti = xo::test;

namespace {
class SelectionIndex : public GanttFixture {
protected:
    void SetUp() override {
        GanttFixture::SetUp();
        g->SetDrawLongLines(false);
    }
    // Every loaded selected item of the chart, row list by row list, layer by layer.
    std::vector<TxoDataEntity_Stint*> AllSelected() {
        std::vector<TxoDataEntity_Stint*> out;
        TxoDataList3lev* all = g->AllDataEntities();
        for (int r = 0; r < all->Count(); ++r) {
            TxoDataList2lev* layers = all->GetDataListList(r);
            if (!layers) continue;
            for (int l = 0; l < layers->Count(); ++l) {
                TxoDataList* layer = layers->GetDataList(l);
                if (!layer) continue;
                for (int i = 0; i < layer->LoadedCount(); ++i)
                    if (layer->GetLoaded(i)->Selected())
                        out.push_back(static_cast<TxoDataEntity_Stint*>(layer->GetLoaded(i)));
            }
        }
        return out;
    }
    TPoint Mid(TxoDataEntity_Stint* e) {
        const TRect r = g->RectFromDataEntity(e);
        return TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    // A Ctrl-drag from the item by 20 pixels: the items copied, in the order the chart took them.
    std::vector<TxoDataEntity_Stint*> CopyFrom(TxoDataEntity_Stint* e) {
        std::vector<TxoDataEntity_Stint*> copied;
        g->SetOnTimeCopy([&](TxoGant_ComBasic*, TxoDataEntity_Stint* item, TGantRow*, TGantRow*, TDateTime, TDateTime) {
            copied.push_back(item);
        });
        Paint();
        const TPoint p = Mid(e);
        ti::MouseDown(g->GA(), mbLeft, p.X, p.Y, TShiftState{ssCtrl});
        ti::MouseMove(g->GA(), p.X + 10, p.Y, TShiftState{ssCtrl});
        ti::MouseMove(g->GA(), p.X + 20, p.Y, TShiftState{ssCtrl});
        ti::MouseUp(g->GA(), mbLeft, p.X + 20, p.Y, TShiftState{ssCtrl});
        g->SetOnTimeCopy(nullptr);
        return copied;
    }
    void ClickOn(TxoDataEntity_Stint* e) {
        Paint();
        const TPoint p = Mid(e);
        ti::Click(g->GA(), p.X, p.Y);
    }
};
} // namespace

TEST_F(SelectionIndex, MovesTakeTheSelectionInRowAndLayerOrderWhateverTheOrderOfSelecting) {
    // Rows 0..3 as roots, then a child of root 0: shown second, but last among the row lists.
    std::vector<TxoDataEntity_Tree*> nodes;
    for (int i = 0; i < 4; ++i) nodes.push_back(Node(nullptr, "Root " + std::to_string(i)));
    nodes.push_back(Node(nodes[0], "Child"));
    nodes[0]->SetExpanded(true);
    // Item (row, layer), all on different days so that each has its own place.
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> select; // in the order of selecting
        std::vector<std::pair<int, int>> want;   // in the order of the copy
    };
    const Case cases[] = {
        {"one", {{2, 0}}, {{2, 0}}},
        {"reverse rows", {{3, 0}, {1, 0}, {0, 0}}, {{0, 0}, {1, 0}, {3, 0}}},
        {"layers of a row", {{1, 2}, {1, 0}, {1, 1}}, {{1, 0}, {1, 1}, {1, 2}}},
        {"child row last", {{4, 0}, {0, 1}, {2, 2}}, {{0, 1}, {2, 2}, {4, 0}}},
    };
    std::vector<std::vector<TxoDataEntity_Stint*>> items(nodes.size());
    for (size_t r = 0; r < nodes.size(); ++r)
        for (int l = 0; l < 3; ++l)
            items[r].push_back(Item(nodes[r], kMon + 1 + l * 3 + r * 0.5, kMon + 2 + l * 3 + r * 0.5, l));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (auto [r, l] : c.select) items[size_t(r)][size_t(l)]->SetSelected(true);
        std::vector<TxoDataEntity_Stint*> want;
        for (auto [r, l] : c.want) want.push_back(items[size_t(r)][size_t(l)]);
        EXPECT_EQ(AllSelected(), want);
        EXPECT_EQ(CopyFrom(want.front()), want);
        // A plain click on an item not selected leaves it the only selection.
        TxoDataEntity_Stint* other = items[3][1];
        ClickOn(other);
        EXPECT_EQ(AllSelected(), std::vector<TxoDataEntity_Stint*>{other});
        other->SetSelected(false);
    }
}

TEST_F(SelectionIndex, ItemsThatChangeOwnerStayFound) {
    TxoDataEntity_Tree* a = Node(nullptr, "A");
    TxoDataEntity_Tree* b = Node(nullptr, "B");
    TxoDataEntity_Tree* c = Node(nullptr, "C");
    TxoDataEntity_Stint* x = Item(a, kMon + 1, kMon + 2);
    TxoDataEntity_Stint* y = Item(c, kMon + 4, kMon + 5);
    TxoDataEntity_Stint* z = Item(b, kMon + 7, kMon + 8);
    x->SetSelected(true);
    // Into row C's second layer, which had no selection before: no selection report for it.
    x->ChangeOwner(RowOf(c)->Layer(1), 0);
    ASSERT_EQ(x->Row(), RowOf(c));
    y->SetSelected(true);
    EXPECT_EQ(CopyFrom(y), (std::vector<TxoDataEntity_Stint*>{y, x}));
    ClickOn(z);
    EXPECT_EQ(AllSelected(), std::vector<TxoDataEntity_Stint*>{z});
    EXPECT_FALSE(x->Selected());
}

TEST_F(SelectionIndex, AnUnloadedSelectedItemComesBackSelectedAndIsClearedThen) {
    TxoDataEntity_Tree* a = Node(nullptr, "A");
    TxoDataEntity_Tree* b = Node(nullptr, "B");
    TxoDataEntity_Stint* other = Item(b, kMon + 8, kMon + 9);
    g->SetOnVirtualLoad_Stint([](TxoGant_ComBasic*, TxoDataEntity* e) {
        auto* s = static_cast<TxoDataEntity_Stint*>(e);
        const int i = e->ListIndex();
        s->SetStart(kMon + i);
        s->SetStop(kMon + i + 0.5);
        s->SetColor(0x00A000);
    });
    g->SetOnVirtualUnLoad_Stint([](TxoGant_ComBasic*, TxoDataEntity*, bool& can) { can = true; });
    TxoDataList* layer = RowOf(a)->Layer(0);
    layer->AddUnloaded(6);
    layer->Items(3)->SetSelected(true);
    layer->UnloadAll();
    ASSERT_EQ(layer->UnloadedSelectedCount(), 1);
    // A clear while it is unloaded leaves it as it is: only loaded items are cleared.
    g->ClearSelections();
    EXPECT_EQ(layer->UnloadedSelectedCount(), 1);
    auto* back = static_cast<TxoDataEntity_Stint*>(layer->Items(3));
    ASSERT_TRUE(back->Selected());
    ClickOn(other);
    EXPECT_FALSE(back->Selected());
    EXPECT_EQ(AllSelected(), std::vector<TxoDataEntity_Stint*>{other});
}

// Lists the application makes or moves itself are still found where all rows' layers hold them.
TEST_F(SelectionIndex, LayersTheApplicationPlacedItselfAreFoundWhereTheyAreHeld) {
    TxoDataEntity_Tree* a = Node(nullptr, "A");
    TxoDataEntity_Tree* b = Node(nullptr, "B");
    TxoDataEntity_Stint* x = Item(a, kMon + 1, kMon + 2);
    TxoDataEntity_Stint* y = Item(b, kMon + 3, kMon + 4);
    // A layer list of the chart's class and controller, held by a list of lists of the
    // application's at the end of all rows' layers.
    TxoDataList* own = xo::NewDataList(ClassOf<TxoDataList_GantRow>(), g->StintListController(),
                                       ClassOf<TxoDataEntity_Stint>());
    auto* ownLayers = new TxoDataList2lev();
    ownLayers->AfterCreate();
    ownLayers->Add(own);
    g->AllDataEntities()->Add(ownLayers);
    auto* loose = static_cast<TxoDataEntity_Stint*>(own->Add());
    // Row A's second layer handed over to row B's list of layers, in front of B's own layer.
    TxoDataList* moved = RowOf(a)->Layer(1);
    auto* wandered = static_cast<TxoDataEntity_Stint*>(moved->Add());
    RowOf(a)->DataLists()->Remove(moved);
    RowOf(b)->DataLists()->SetDataList(0, moved);
    RowOf(b)->DataLists()->Add(y->GetDataList());
    loose->SetSelected(true);
    wandered->SetSelected(true);
    x->SetSelected(true);
    // Row A first, then row B's layers in their new order, then the application's list.
    EXPECT_EQ(AllSelected(), (std::vector<TxoDataEntity_Stint*>{x, wandered, loose}));
    // An item outside every row has nowhere to be copied from.
    EXPECT_EQ(CopyFrom(x), (std::vector<TxoDataEntity_Stint*>{x, wandered}));
    ClickOn(y);
    EXPECT_EQ(AllSelected(), std::vector<TxoDataEntity_Stint*>{y});
    EXPECT_FALSE(loose->Selected());
    EXPECT_FALSE(wandered->Selected());
    g->AllDataEntities()->Remove(ownLayers);
    ownLayers->FreeWheneverPossible();
    own->FreeWheneverPossible();
}

TEST_F(SelectionIndex, RowsAndLayersFreedWithTheirSelection) {
    TxoDataEntity_Tree* a = Node(nullptr, "A");
    TxoDataEntity_Tree* b = Node(nullptr, "B");
    TxoDataEntity_Tree* c = Node(nullptr, "C");
    TxoDataEntity_Stint* x = Item(a, kMon + 1, kMon + 2);
    TxoDataEntity_Stint* y = Item(b, kMon + 3, kMon + 4, 1);
    TxoDataEntity_Stint* z = Item(c, kMon + 5, kMon + 6);
    x->SetSelected(true);
    y->SetSelected(true);
    g->TreeView()->RemoveDataEntity(a);   // the row with its layers and items
    RowOf(b)->Layer(1)->FreeWheneverPossible(); // one layer alone
    Paint();
    EXPECT_TRUE(AllSelected().empty());
    z->SetSelected(true);
    EXPECT_EQ(CopyFrom(z), std::vector<TxoDataEntity_Stint*>{z});
    g->ClearSelections();
    EXPECT_TRUE(AllSelected().empty());
}

// Items selected and removed again many times over, with no clearing in between, leave the
// chart finding exactly the selection there is.
TEST_F(SelectionIndex, ManyItemsSelectedAndRemovedWithoutAClear) {
    TxoDataEntity_Tree* a = Node(nullptr, "A");
    TxoDataEntity_Tree* b = Node(nullptr, "B");
    TxoDataEntity_Stint* keep = Item(b, kMon + 5, kMon + 6);
    for (int i = 0; i < 3000; ++i) {
        TxoDataEntity_Stint* e = g->AddStint(a, i % 3);
        e->SetSelected(true);
        if (i % 500 == 0) continue; // a few stay selected
        g->RemoveStint(e);
    }
    keep->SetSelected(true);
    EXPECT_EQ(AllSelected().size(), 7u);
    ClickOn(keep);
    EXPECT_EQ(AllSelected(), std::vector<TxoDataEntity_Stint*>{keep});
}

TEST_F(SelectionIndex, HandlersOfTheDeselectionMayFreeLaterLayers) {
    TxoDataEntity_Tree* a = Node(nullptr, "A");
    TxoDataEntity_Tree* b = Node(nullptr, "B");
    TxoDataEntity_Stint* x = Item(a, kMon + 1, kMon + 2);
    TxoDataEntity_Stint* y = Item(b, kMon + 3, kMon + 4);
    x->SetSelected(true);
    y->SetSelected(true);
    TxoDataList* later = RowOf(b)->Layer(0);
    bool freed = false;
    g->SetOnSelectionChanged_Stint([&](TObject*, TxoDataList*, TxoDataEntity* e) {
        if (e == x && !freed) {
            freed = true;
            later->FreeWheneverPossible();
        }
    });
    g->ClearSelections();
    EXPECT_TRUE(freed);
    EXPECT_TRUE(AllSelected().empty());
}

// Selections, owner changes, removals, unloading and clicks in random order; after each step a
// plain click leaves one item selected and a Ctrl-drag copies the selection in the chart's order.
TEST_F(SelectionIndex, RandomisedAgainstAWalkOfEveryRow) {
    const unsigned seed = xo::test::TestSeed();
    std::printf("SelectionIndex seed %u (XO_SEED to repeat)\n", seed);
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    Window(kMon, kMon + 30);
    std::vector<TxoDataEntity_Tree*> nodes;
    for (int i = 0; i < 12; ++i) nodes.push_back(Node(nullptr, "Row " + std::to_string(i)));
    auto anyItem = [&]() -> TxoDataEntity_Stint* {
        std::vector<TxoDataEntity_Stint*> all;
        for (int r = 0; r < g->RowList()->Count(); ++r) {
            TGantRow* row = g->RowList()->GetGantRow(r);
            for (int l = 0; l < row->LayerCount(); ++l)
                if (TxoDataList* layer = row->DataLists()->GetDataList(l))
                    for (int i = 0; i < layer->LoadedCount(); ++i)
                        all.push_back(static_cast<TxoDataEntity_Stint*>(layer->GetLoaded(i)));
        }
        return all.empty() ? nullptr : all[size_t(pick(int(all.size())))];
    };
    auto addItem = [&]() {
        TxoDataEntity_Tree* n = nodes[size_t(pick(int(nodes.size())))];
        const TDateTime s = kMon + 1 + pick(26) + pick(4) * 0.25;
        Item(n, s, s + 0.5 + pick(3), pick(3));
    };
    for (int i = 0; i < 40; ++i) addItem();
    int clicks = 0, copies = 0;
    for (int step = 0; step < 300; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        TxoDataEntity_Stint* e = anyItem();
        switch (pick(8)) {
        case 0:
        case 1:
            if (e) e->SetSelected(!e->Selected());
            break;
        case 2:
            if (e) {
                TGantRow* row = RowOf(nodes[size_t(pick(int(nodes.size())))]);
                if (row) e->ChangeOwner(row->Layer(pick(3)), 0);
            }
            break;
        case 3:
            if (e) g->RemoveStint(e);
            addItem();
            break;
        case 4:
            if (pick(6) == 0 && nodes.size() > 4) {
                const size_t k = size_t(pick(int(nodes.size())));
                g->TreeView()->RemoveDataEntity(nodes[k]);
                nodes.erase(nodes.begin() + long(k));
                nodes.push_back(Node(nullptr, "New row"));
            }
            break;
        case 5:
            Paint();
            if (e && g->RectFromDataEntity(e).Top >= 0) {
                const TPoint p = Mid(e);
                TxoDataEntity_Stint* hit = g->GetDataEntityFromXY(p.X, p.Y);
                ti::Click(g->GA(), p.X, p.Y);
                if (hit) {
                    EXPECT_EQ(AllSelected(), std::vector<TxoDataEntity_Stint*>{hit});
                    ++clicks;
                }
            }
            break;
        case 6:
            Paint();
            if (e && g->RectFromDataEntity(e).Top >= 0) {
                const TPoint p = Mid(e);
                if (g->GetDataEntityFromXY(p.X, p.Y) != e) break;
                e->SetSelected(true);
                const std::vector<TxoDataEntity_Stint*> want = AllSelected();
                EXPECT_EQ(CopyFrom(e), want);
                copies += want.size() > 1;
            }
            break;
        default:
            g->ClearSelections();
            EXPECT_TRUE(AllSelected().empty());
            break;
        }
    }
    std::printf("SelectionIndex: %d clicks, %d copies of several items checked\n", clicks, copies);
    EXPECT_GT(clicks, 10);
    EXPECT_GT(copies, 5);
}
