// Gantt rows: rows follow the tree's nodes, bands come from the tree's rows, layers are made on
// demand, slicing of the band, the first drawn layer, and lookups by position and reference.
#include "GanttTestKit.h"

#include "tests/common/xoTestSeed.h"

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <set>
#include <utility>
#include <vector>

using namespace gantttest;

namespace {
// The fixture adds nothing to GanttFixture, so each test gets the fixture's chart g, its form and
// helpers such as Node, Item, RowOf, Paint and At.
class Rows : public GanttFixture {};
} // namespace

TEST_F(Rows, FollowTheTreeNodesAsTheyAreAddedMovedHiddenAndRemoved) {
    TxoDataEntity_Tree* a = Node(nullptr, "A");
    TxoDataEntity_Tree* a1 = Node(a, "A1");
    TxoDataEntity_Tree* b = Node(nullptr, "B");
    // A1 already has a row while A is still collapsed: there is a row for each node, and being
    // shown only changes the row's Visible, as checked below.
    ASSERT_EQ(g->RowList()->Count(), 3);
    for (TxoDataEntity_Tree* n : {a, a1, b}) {
        TGantRow* row = RowOf(n);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->TreeNode(), n);
        // These rows are made from tree nodes only, so no grid node is attached.
        EXPECT_EQ(row->GridTreeNode(), nullptr);
        EXPECT_EQ(row->Gant(), g);
    }
    // The test paints after each tree change before it reads Visible, Rect or item rectangles.
    a->SetExpanded(true);
    Paint();
    EXPECT_TRUE(RowOf(a1)->Visible());
    // The band of each row is its tree row's.
    for (TxoDataEntity_Tree* n : {a, a1, b}) {
        TRect t = g->TreeView()->GetRect(n);
        TRect r = RowOf(n)->Rect();
        EXPECT_EQ(r.Top, t.Top) << n->Text();
        EXPECT_EQ(r.Bottom, t.Bottom) << n->Text();
        // The band spans the drawing area's full width, from 0 to GA's Width.
        EXPECT_EQ(r.Left, 0);
        EXPECT_EQ(r.Right, g->GA()->Width());
    }
    // RowHeight is one band's height; a band from 20 to 40 would give 20.
    EXPECT_EQ(g->RowHeight(), RowOf(a)->Rect().Bottom - RowOf(a)->Rect().Top);

    // Collapsing hides the child's row; its items have no rectangle then.
    TxoDataEntity_Stint* item = Item(a1, kMon, kMon + 1);
    // A Top of -1 marks an item with no rectangle, so any other Top means the item is drawn.
    EXPECT_NE(g->RectFromDataEntity(item).Top, -1);
    a->SetExpanded(false);
    Paint();
    EXPECT_FALSE(RowOf(a1)->Visible());
    EXPECT_EQ(g->RectFromDataEntity(item), TRect(-1, -1, -1, -1));

    // Moving a node keeps its row (and items); the band follows the node.
    g->TreeView()->ChangeOwner(a1, b);
    b->SetExpanded(true);
    Paint();
    // The row kept its single layer and its one item across the move.
    ASSERT_EQ(RowOf(a1)->LayerCount(), 1);
    EXPECT_EQ(RowOf(a1)->DataLists()->GetDataList(0)->Count(), 1);
    EXPECT_EQ(RowOf(a1)->Rect().Top, g->TreeView()->GetRect(a1).Top);
    EXPECT_NE(g->RectFromDataEntity(item).Top, -1);

    // A hidden node's row is not drawn nor hit.
    b->SetHideNode(true);
    Paint();
    EXPECT_FALSE(RowOf(b)->Visible());
    EXPECT_EQ(g->RectFromDataEntity(item), TRect(-1, -1, -1, -1));
    // B is shown again so that the removal below starts from a visible subtree.
    b->SetHideNode(false);

    // Removing a node removes its row and the rows of its subtree, and their items.
    int deleted = 0;
    // The handler counts only the deletion of item; the bool adds as 0 or 1.
    g->SetOnDeleteItem_Stint([&](TObject*, TxoDataEntity* e) { deleted += e == item; });
    // A1 is now B's child, so removing B takes both rows and A1's item. Only A's row is left, and
    // AllDataEntities holds one entry for it.
    g->TreeView()->RemoveDataEntity(b);
    Paint();
    EXPECT_EQ(g->RowList()->Count(), 1);
    EXPECT_EQ(RowOf(b), nullptr);
    EXPECT_EQ(RowOf(a1), nullptr);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(g->AllDataEntities()->Count(), 1);
}

TEST_F(Rows, RowEventsAndTheApplicationsOwnRowClass) {
    struct TMyRow : TGantRow {
        using TGantRow::TGantRow;
    };
    std::vector<String> log;
    g->SetOnUserCreateGantRow([&](TGantRowList* list, TxoDataEntity_Tree* node, TxoDataEntity_GridTreeNode* gn,
                                  TGantRow*& result) {
        log.push_back("create");
        // The handler hands back its own row through the result reference, and the after-add
        // handler then sees a TMyRow.
        result = new TMyRow(list, node, gn);
    });
    g->SetOnAfterAddGantRow([&](TGantRowList*, TGantRow* row) {
        log.push_back(dynamic_cast<TMyRow*>(row) ? "added mine" : "added other");
    });
    g->SetOnBeforeFreeGantRow([&](TGantRowList*, TGantRow* row) { log.push_back("free " + row->TreeNode()->Text()); });
    TxoDataEntity_Tree* a = Node(nullptr, "A");
    a->SetText("A");
    g->TreeView()->RemoveDataEntity(a);
    // The free event comes while the row still has its node, so its text can be read there.
    EXPECT_EQ(log, (std::vector<String>{"create", "added mine", "free A"}));
    EXPECT_EQ(g->RowList()->Count(), 0);
}

TEST_F(Rows, LayersAreMadeOnDemand) {
    TxoDataEntity_Tree* a = Node(nullptr, "A");
    Item(a, kMon, kMon + 1);
    ASSERT_EQ(RowOf(a)->LayerCount(), 1);
    // Only layer 0 exists, so asking for layer 3 makes layers 1 to 3 as well, and LayerCount goes
    // from 1 to 4.
    TxoDataEntity_Stint* e = g->AddStint(a, 3);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(RowOf(a)->LayerCount(), 4);
    EXPECT_EQ(e->GetDataList(), RowOf(a)->DataLists()->GetDataList(3));
    EXPECT_EQ(e->Row(), RowOf(a));
    for (int l = 1; l <= 2; ++l) EXPECT_EQ(RowOf(a)->DataLists()->GetDataList(l)->Count(), 0);
    // Asking the layer list for a missing index also makes the layers.
    EXPECT_NE(RowOf(a)->DataLists()->GetDataList(5), nullptr);
    EXPECT_EQ(RowOf(a)->LayerCount(), 6);
    // The new item's defaults.
    EXPECT_EQ(e->Color(), 0xFFFFFFu);
    EXPECT_EQ(e->Style(), stsSquare);
    EXPECT_TRUE(e->CanEdit());
    EXPECT_EQ(e->Start(), 0);
    EXPECT_NE(e->TextCollection(), nullptr);
}

TEST_F(Rows, FindRowFromYIsStrictAtBothEdges) {
    TxoDataEntity_Tree* a = Node(nullptr, "A");
    TxoDataEntity_Tree* b = Node(nullptr, "B");
    Paint();
    TRect ra = RowOf(a)->Rect(), rb = RowOf(b)->Rect();
    // The two bands share an edge, so the y of that edge belongs to neither row.
    ASSERT_EQ(ra.Bottom, rb.Top);
    struct Case {
        int y;
        TGantRow* row;
    } cases[] = {{ra.Top, nullptr},     {ra.Top + 1, RowOf(a)}, {ra.Bottom - 1, RowOf(a)}, {ra.Bottom, nullptr},
                 {rb.Top + 1, RowOf(b)}, {rb.Bottom, nullptr},   {-5, nullptr},            {100000, nullptr}};
    for (const Case& c : cases) EXPECT_EQ(g->RowList()->FindRowFromY(c.y), c.row) << "y " << c.y;
}

TEST_F(Rows, SlicesOfTheBand) {
    TxoDataEntity_Tree* a = Node(nullptr, "A");
    TGantRow* row = RowOf(a);
    std::vector<TxoDataEntity_Stint*> items;
    // There is one item per layer, from 0 to 11, all on the same day, so only their vertical
    // slices differ.
    for (int l = 0; l < 12; ++l) items.push_back(Item(a, kMon + 1, kMon + 2, l));
    row->SetUseSubCols(3);
    // Layer l goes to slice l % 3; layer 4, for example, goes to slice 1.
    for (int l = 0; l < 12; ++l) row->DataListOnSubCol(l, l % 3);
    Paint();
    const TRect band = row->Rect();
    // The drawable part lies one pixel inside the band. For a band 0..22: y1 = 1, y2 = 21, h = 6,
    // so slice 1 covers 7..13.
    const int y1 = band.Top + 1, y2 = band.Bottom - 1, h = (y2 - y1) / 3;
    for (int l = 0; l < 12; ++l) {
        int a1, a2;
        ASSERT_TRUE(row->YStartStopFromDataEntity(items[size_t(l)], a1, a2));
        // kGantRowSliceLayers bounds the slice table, so only layers below it use their slice.
        if (l < kGantRowSliceLayers) {
            EXPECT_EQ(a1, y1 + h * (l % 3)) << "layer " << l;
            EXPECT_EQ(a2, y1 + h * (l % 3 + 1)) << "layer " << l;
        } else {
            // Layers past the slice table draw in the whole band.
            EXPECT_EQ(a1, y1) << "layer " << l;
            EXPECT_EQ(a2, y2) << "layer " << l;
        }
    }
    // With collision detection the item's SubCol picks the slice; 0 keeps the whole band.
    row->SetCollisionDetection(true);
    row->SetUseSubCols(3);
    struct Case {
        int subCol, top, bottom;
    } cases[] = {{0, y1, y2}, {1, y1, y1 + h}, {2, y1 + h, y1 + 2 * h}, {3, y1 + 2 * h, y1 + 3 * h}};
    for (const Case& c : cases) {
        items[0]->SetSubCol(c.subCol);
        int a1, a2;
        ASSERT_TRUE(row->YStartStopFromDataEntity(items[0], a1, a2));
        EXPECT_EQ(a1, c.top) << "SubCol " << c.subCol;
        EXPECT_EQ(a2, c.bottom) << "SubCol " << c.subCol;
    }
}

TEST_F(Rows, AbsurdLayerIndexesAreRefusedWithoutMakingLayers) {
    TxoDataEntity_Tree* a = Node(nullptr, "A");
    Item(a, kMon, kMon + 1);
    TGantRow* row = RowOf(a);
    struct Case {
        int layer;
        bool made;
    };
    // The last layer a row makes on demand, the first it refuses, and far beyond.
    const Case cases[] = {{kGantRowMaxLayers - 1, true}, {kGantRowMaxLayers, false}, {1 << 30, false},
                          {std::numeric_limits<int>::max(), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layer);
        // The count from before the call lets the refused cases check that no layer was added.
        const int before = row->LayerCount();
        if (c.made) {
            TxoDataEntity_Stint* e = g->AddStint(a, c.layer);
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->GetDataList(), row->Layer(c.layer));
            // Making the last allowed layer brings LayerCount to kGantRowMaxLayers.
            EXPECT_EQ(row->LayerCount(), c.layer + 1);
            continue;
        }
        // AddStint throws here, while a negative layer gives nullptr (see
        // BadInputGivesNoneOrAClearError). ADD_FAILURE records the case where it returns.
        try {
            g->AddStint(a, c.layer);
            ADD_FAILURE() << "no exception";
        } catch (const Exception& ex) {
            EXPECT_EQ(String(ex.Message()), String("Layer index out of range"));
        }
        // Layer refuses the same index by throwing.
        EXPECT_THROW(row->Layer(c.layer), Exception);
        // The layer list answers none for such an index, as for any index it cannot make.
        EXPECT_EQ(row->DataLists()->GetDataList(c.layer), nullptr);
        EXPECT_EQ(row->LayerCount(), before);
    }
    // Layers the application added itself beyond the bound stay reachable.
    TxoDataList* extra = xo::NewDataList(ClassOf<TxoDataList_GantRow>(), g->StintListController(),
                                         ClassOf<TxoDataEntity_Stint>());
    row->DataLists()->Add(extra);
    EXPECT_EQ(row->Layer(kGantRowMaxLayers), extra);
    // The chart still paints and takes items in its low layers.
    EXPECT_NE(g->AddStint(a, 1), nullptr);
    Paint();
    // The list is taken out of the row's layers before it is freed.
    row->DataLists()->Remove(extra);
    extra->FreeWheneverPossible();
}

TEST_F(Rows, DrawLayerStartHidesLowerLayersFromDrawingAndHitting) {
    TxoDataEntity_Tree* a = Node(nullptr, "A");
    // The item sits in layer 0 in pure blue, so its centre pixel can be told apart from the
    // background.
    TxoDataEntity_Stint* low = Item(a, kMon + 1, kMon + 3, 0, 0x0000FF);
    Paint();
    TRect r = g->RectFromDataEntity(low);
    const int cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
    EXPECT_EQ(g->GetDataEntityFromXY(cx, cy), low);
    EXPECT_EQ(At(cx, cy), 0x0000FFu);
    // Starting the drawing at layer 1 skips layer 0 both in painting and in hit testing.
    RowOf(a)->SetDrawLayerStart(1);
    Paint();
    EXPECT_EQ(g->GetDataEntityFromXY(cx, cy), nullptr);
    EXPECT_NE(At(cx, cy), 0x0000FFu);
    // The item is only skipped; it stays in its layer.
    EXPECT_EQ(RowOf(a)->DataLists()->GetDataList(0)->Count(), 1);
}

TEST_F(Rows, LookupsByReference) {
    TxoDataEntity_Tree* a = Node(nullptr, "A");
    TxoDataEntity_Tree* b = Node(nullptr, "B");
    int refX = 0, refY = 0;
    a->SetUserReference(&refX);
    // Both nodes share refX, and the lookup answers B, the later row.
    b->SetUserReference(&refX);
    EXPECT_EQ(g->RowList()->FindRowFromTreeNodeDataEntityUserReference(&refX), RowOf(b));
    EXPECT_EQ(g->RowList()->FindRowFromTreeNodeDataEntityUserReference(&refY), nullptr);
    // The untyped lookup finds the row from the node, and null gives no row.
    EXPECT_EQ(g->RowList()->FindRowFromUntypedNode(a), RowOf(a));
    EXPECT_EQ(g->RowList()->FindRowFromUntypedNode(nullptr), nullptr);

    // The match in the last row and layer wins; within a layer the first.
    TxoDataEntity_Stint* a0 = Item(a, kMon, kMon + 1, 0);
    // a2 and a2b are both in layer 2, so the earlier one, a2, is expected below.
    TxoDataEntity_Stint* a2 = Item(a, kMon, kMon + 1, 2);
    TxoDataEntity_Stint* a2b = Item(a, kMon, kMon + 1, 2);
    TxoDataEntity_Stint* b0 = Item(b, kMon, kMon + 1, 0);
    a0->SetUserReference(&refY);
    EXPECT_EQ(g->FindStintObjectFromUserReference(&refY), a0);
    a2->SetUserReference(&refY);
    a2b->SetUserReference(&refY);
    EXPECT_EQ(g->FindStintObjectFromUserReference(&refY), a2);
    b0->SetUserReference(&refY);
    EXPECT_EQ(g->FindStintObjectFromUserReference(&refY), b0);
    // refX was set only on tree nodes, so no item matches it.
    EXPECT_EQ(g->FindStintObjectFromUserReference(&refX), nullptr);
}

TEST_F(Rows, BadInputGivesNoneOrAClearError) {
    EXPECT_EQ(g->AddStintToGantRow(nullptr, 0), nullptr);
    EXPECT_EQ(g->AddStint(nullptr, 0), nullptr);
    EXPECT_EQ(g->GridNode_AddStint(nullptr, 0), nullptr);
    TxoDataEntity_Tree* a = Node(nullptr, "A");
    // A negative layer gives nullptr rather than an exception.
    EXPECT_EQ(g->AddStint(a, -1), nullptr);
    g->RemoveStint(nullptr);
    g->RowList()->RemoveRow(nullptr, nullptr);
    EXPECT_EQ(g->RowList()->GetGantRow(-1), nullptr);
    // Only one row exists, so index 1 is out of range just as -1 is.
    EXPECT_EQ(g->RowList()->GetGantRow(1), nullptr);
    EXPECT_EQ(g->RectFromDataEntity(nullptr), TRect(-1, -1, -1, -1));
    EXPECT_FALSE(g->IsVisible(nullptr));
    EXPECT_EQ(g->GetDataEntityFromXY(-100000, 100000), nullptr);
    // A tree node is not a time item, so this throws; null gives null.
    EXPECT_THROW(TimeDataEntity(a), Exception);
    EXPECT_EQ(TimeDataEntity(nullptr), nullptr);
    // A tree class is refused as the item class, and the class stays the stint class.
    EXPECT_THROW(g->SetClassOfDataEntity_Stint(ClassOf<TxoDataEntity_Tree>()), Exception);
    EXPECT_EQ(g->ClassOfDataEntity_Stint(), ClassOf<TxoDataEntity_Stint>());
    // Slices of layers beyond the table and negative ones are ignored.
    RowOf(a)->DataListOnSubCol(10, 1);
    RowOf(a)->DataListOnSubCol(-1, 1);
    RowOf(a)->SetDrawLayerStart(-3);
    // A negative start reads back as 0.
    EXPECT_EQ(RowOf(a)->DrawLayerStart(), 0);
    // An item removed, and a row of another chart.
    TxoDataEntity_Stint* e = Item(a, kMon, kMon + 1);
    g->RemoveStint(e);
    EXPECT_EQ(RowOf(a)->DataLists()->GetDataList(0)->Count(), 0);
    // The second chart is owned by the form. A row of g is not its row, so it adds nothing.
    auto* other = new TxoGant(form.get());
    EXPECT_EQ(other->AddStintToGantRow(RowOf(a), 0), nullptr);
}

TEST_F(Rows, BandsFollowTheTreeWhenItScrolls) {
    std::vector<TxoDataEntity_Tree*> nodes;
    std::vector<TxoDataEntity_Stint*> items;
    for (int i = 0; i < 60; ++i) {
        nodes.push_back(Node(nullptr, "N" + std::to_string(i)));
        // Items alternate blue and green and are spread over five days, so a pixel check can tell
        // neighbouring rows apart.
        items.push_back(Item(nodes.back(), kMon + 1 + i % 5, kMon + 2 + i % 5, 0, i % 2 ? 0x0000FF : 0x00FF00));
    }
    Paint();
    std::set<TxoDataEntity_Tree*> tops;
    int k = 0;
    // The turns alternate between the tree and the drawing area, going both ways so that the top
    // row changes back and forth.
    for (int turn : {-120, -120, -360, 120, -240, 120}) {
        // Over the tree and over the area alike.
        if (k++ % 2)
            xo::test::Wheel(g->GA(), 200, 50, turn);
        else
            xo::test::Wheel(g->TreeView(), 20, 20, turn);
        Paint();
        TxoDataEntity_Tree* top = g->TreeView()->TopItem();
        ASSERT_NE(top, nullptr);
        tops.insert(top);
        for (int i = 0; i < 60; ++i) {
            TRect t = g->TreeView()->GetRect(nodes[size_t(i)]);
            // Nodes whose tree row lies wholly outside the area's height are skipped.
            if (t.Bottom <= 0 || t.Top >= g->GA()->Height()) continue;
            TRect r = g->RectFromDataEntity(items[size_t(i)]);
            // The item's top is one pixel below the tree row's top, the same inset as y1 in the
            // slice test.
            ASSERT_EQ(r.Top, t.Top + 1) << "row " << i << " after turning " << turn;
            // The colour is sampled only where the pixel two above the item's bottom lies inside
            // the area.
            if (r.Bottom - 2 < g->GA()->Height()) {
                EXPECT_EQ(At((r.Left + r.Right) / 2, r.Bottom - 2), items[size_t(i)]->Color()) << "row " << i;
            }
        }
    }
    // Six turns must have shown at least four different top rows.
    EXPECT_GE(tops.size(), 4u); // the tree did scroll
}

TEST_F(Rows, ADescendantsFactoriesMakeTheChildrenAndRows) {
    struct TMyTree : TGantTree {
        using TGantTree::TGantTree;
    };
    struct TMyRowList : TGantRowList {
        using TGantRowList::TGantRowList;
    };
    struct TMyRow : TGantRow {
        using TGantRow::TGantRow;
    };
    struct TMyChart : TxoGant {
        // Virtual calls made in the base constructor would not reach the overrides. So the base
        // defers its setup, and InitializeInConstructor runs it from this constructor, where
        // CreateTree, CreateRowList and CreateRow are the derived ones.
        explicit TMyChart(TComponent* AOwner) : TxoGant(AOwner, TDeferInitialize{}) { InitializeInConstructor(); }
        TGantTree* CreateTree() override { return new TMyTree(this, this); }
        TGantRowList* CreateRowList() override { return new TMyRowList(this); }
        TGantRow* CreateRow(TxoDataEntity_Tree* n, TxoDataEntity_GridTreeNode* gn) override {
            return new TMyRow(RowList(), n, gn);
        }
    };
    auto* chart = new TMyChart(form.get());
    chart->SetParent(form.get());
    EXPECT_NE(dynamic_cast<TMyTree*>(chart->TreeView()), nullptr);
    EXPECT_NE(dynamic_cast<TMyRowList*>(chart->RowList()), nullptr);
    TxoDataEntity_Tree* n = chart->AddRootDataEntityTree();
    EXPECT_NE(dynamic_cast<TMyRow*>(chart->RowList()->FindRowFromTreeNode(n)), nullptr);
    EXPECT_NE(chart->AddStint(n, 0), nullptr);
}

// Lookups by node stay right through many rows, extra rows for the same node (the row list's own
// AddRow), removals in any order and the growth of the index, checked against a plain list.
TEST_F(Rows, LookupByNodeThroughRandomAddsAndRemovals) {
    // XO_SEED in the environment overrides the test seed; a value atoi cannot read gives 0.
    const unsigned seed = std::getenv("XO_SEED") ? unsigned(std::atoi(std::getenv("XO_SEED"))) : xo::test::TestSeed();
    // The seed is printed so that a failing run can be repeated.
    std::printf("Rows.LookupByNode seed %u (XO_SEED to repeat)\n", seed);
    std::mt19937 rnd(seed);
    std::vector<TxoDataEntity_Tree*> nodes;
    for (int i = 0; i < 300; ++i) nodes.push_back(Node(nullptr, "N" + std::to_string(i)));
    // The rows in list order with their nodes, as the row list should hold them.
    std::vector<std::pair<TxoDataEntity_Tree*, TGantRow*>> model;
    for (TxoDataEntity_Tree* n : nodes) model.emplace_back(n, RowOf(n));
    // The expected row is the node's first row in list order, and RowOf must agree with it.
    auto expected = [&](TxoDataEntity_Tree* n) -> TGantRow* {
        for (auto& [node, row] : model)
            if (node == n) return row;
        return nullptr;
    };
    for (int step = 0; step < 3000; ++step) {
        TxoDataEntity_Tree* n = nodes[size_t(rnd() % nodes.size())];
        // One step in three adds an extra row for the node through the row list itself. The rest
        // remove the node's first row.
        if (rnd() % 3 == 0) {
            TGantRow* row = g->RowList()->AddRow(n, nullptr);
            model.emplace_back(n, row);
        } else {
            TGantRow* first = expected(n);
            // For a node with no rows left, first is null and matches no model entry, so nothing
            // is erased, and RemoveRow must change nothing either.
            g->RowList()->RemoveRow(n, nullptr);
            for (size_t i = 0; i < model.size(); ++i)
                if (model[i].second == first) {
                    model.erase(model.begin() + long(i));
                    break;
                }
        }
        // Every 50 steps the count, the order of rows and each node's lookup are compared with the
        // model, and the chart is painted.
        if (step % 50 == 0) {
            ASSERT_EQ(g->RowList()->Count(), int(model.size())) << "step " << step;
            for (size_t i = 0; i < model.size(); ++i) ASSERT_EQ(g->RowList()->GetGantRow(int(i)), model[i].second);
            for (TxoDataEntity_Tree* m : nodes) ASSERT_EQ(RowOf(m), expected(m)) << "step " << step;
            Paint();
        }
    }
    for (TxoDataEntity_Tree* m : nodes) EXPECT_EQ(RowOf(m), expected(m));
    EXPECT_EQ(g->RowList()->FindRowFromTreeNode(nullptr), nullptr);
    // Every row goes; the index is empty after.
    for (TxoDataEntity_Tree* m : nodes)
        while (RowOf(m)) g->RowList()->RemoveRow(m, nullptr);
    EXPECT_EQ(g->RowList()->Count(), 0);
}
