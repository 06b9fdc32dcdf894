// Application handlers that free rows while the chart is busy with them: a change handler that
// removes the row an item is being moved to (or from), and a row or item handler that removes
// the parent of the node being removed. The chart goes on with what is left (checked under the
// sanitizers) and raises its events only with live rows.
#include "GanttTestKit.h"

#include "platform/plTestInput.h"

#include <string>
#include <vector>

using namespace gantttest;
namespace ti = xo::test;

namespace {
class HandlersThatFreeRows : public GanttFixture {
protected:
    void Rows(int n) {
        for (int i = 0; i < n; ++i) rows.push_back(Node(nullptr, "Row " + std::to_string(i)));
        Paint();
    }
    int MidY(int row) {
        const TRect r = RowOf(rows[size_t(row)])->Rect();
        return (r.Top + r.Bottom) / 2;
    }
    void Drag(int x0, int y0, int x1, int y1) {
        ti::MouseDown(g->GA(), mbLeft, x0, y0);
        for (int i = 1; i <= 4; ++i) ti::MouseMove(g->GA(), x0 + (x1 - x0) * i / 4, y0 + (y1 - y0) * i / 4);
        ti::MouseUp(g->GA(), mbLeft, x1, y1);
    }
    std::vector<TxoDataEntity_Tree*> rows;
};
} // namespace

// ---- A move to another row with MoveInTimeWhenMoveRow ---------------------------------------
// The item's new times are pushed first (OnChangeDataEntity_Stint); a handler of that may remove
// the row the item is dropped on, or the item's own row (the item with it). OnTimeChangeRow then
// is not raised: it would name a freed row. A row removed that is neither still lets it fire.
TEST_F(HandlersThatFreeRows, ChangeHandlerRemovingARowOfTheMoveWithholdsTheRowChange) {
    struct Case {
        const char* name;
        int removed; // the row whose node the change handler removes: 1 the item's, 3 the target's
        bool itemStays, raised;
    };
    const Case cases[] = {
        {"the target row", 3, true, false},
        {"the item's own row", 1, false, false},
        {"another row", 5, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!g) SetUp();
        rows.clear();
        Rows(6);
        TxoDataEntity_Stint* e = Item(rows[1], kMon + 2, kMon + 3);
        TxoDataEntity_Stint* other = Item(rows[3], kMon + 6, kMon + 7);
        g->SetMoveInTimeWhenMoveRow(true);
        Paint();
        const TRect r = g->RectFromDataEntity(e);
        const int x = (r.Left + r.Right) / 2;
        TxoDataEntity_Tree* victim = rows[size_t(c.removed)];
        int changes = 0, moves = 0;
        g->SetOnChangeDataEntity_Stint([&](TxoGant_ComBasic* gant, TxoDataEntity_Stint* item) {
            if (item != e || changes++ > 0) return;
            gant->TreeView()->RemoveDataEntity(victim);
        });
        xo::TWatch<TxoDataEntity> eAlive(e);
        g->SetOnTimeChangeRow([&](TxoGant_ComBasic*, TxoDataEntity_Stint* item, TGantRow* from, TGantRow* to, TDateTime,
                                  TDateTime) {
            ++moves;
            // Both rows are read: they must be live rows of the chart.
            EXPECT_EQ(item->Row(), from);
            EXPECT_GE(from->Layer(0)->Count() + to->Layer(0)->Count(), 1);
            EXPECT_EQ(to, RowOf(rows[3]));
        });
        Drag(x, MidY(1), x + 40, MidY(3));
        EXPECT_EQ(changes, 1);
        EXPECT_EQ(moves, c.raised ? 1 : 0);
        EXPECT_EQ(eAlive.Get() != nullptr, c.itemStays);
        EXPECT_EQ(RowOf(victim), nullptr);
        EXPECT_EQ(g->RowList()->Count(), 5);
        if (c.removed != 3) EXPECT_EQ(other->Row(), RowOf(rows[3]));
        Paint(); // the chart is in order
        g->SetOnChangeDataEntity_Stint(nullptr);
        form.reset();
        g = nullptr;
    }
}

// ---- Removing a child whose handler removes its parent --------------------------------------
// The child's row is announced (OnBeforeFreeGantRow) and its items deleted (OnDeleteItem_Stint)
// while the child is being removed from its parent's list of children; a handler that removes
// the parent then frees that list. The parent and the child both go, the other rows stay.
TEST_F(HandlersThatFreeRows, RemovingAChildWhoseHandlerRemovesItsParent) {
    enum Via { kRowHandler, kItemHandler };
    for (Via via : {kRowHandler, kItemHandler}) {
        for (bool grandChild : {false, true}) {
            SCOPED_TRACE(std::string(via == kRowHandler ? "OnBeforeFreeGantRow" : "OnDeleteItem_Stint") +
                         (grandChild ? ", the child has a child" : ""));
            if (!g) SetUp();
            TxoDataEntity_Tree* before = Node(nullptr, "before");
            TxoDataEntity_Tree* parent = Node(nullptr, "parent");
            TxoDataEntity_Tree* sibling = Node(parent, "sibling");
            TxoDataEntity_Tree* child = Node(parent, "child");
            TxoDataEntity_Tree* after = Node(nullptr, "after");
            if (grandChild) Item(Node(child, "grandchild"), kMon + 4, kMon + 5);
            parent->SetExpanded(true);
            child->SetExpanded(true);
            Item(before, kMon, kMon + 1);
            Item(sibling, kMon + 1, kMon + 2);
            TxoDataEntity_Stint* childItem = Item(child, kMon + 2, kMon + 3);
            Item(after, kMon + 3, kMon + 4);
            Paint();
            int calls = 0;
            auto removeParent = [&, parent](TxoGant_ComBasic* gant) {
                if (calls++ > 0) return;
                gant->TreeView()->RemoveDataEntity(parent);
            };
            TGantRow* childRow = RowOf(child);
            if (via == kRowHandler)
                g->SetOnBeforeFreeGantRow([&, childRow](TGantRowList*, TGantRow* row) {
                    if (row == childRow) removeParent(g);
                });
            else
                g->SetOnDeleteItem_Stint([&](TObject*, TxoDataEntity* item) {
                    if (item == childItem) removeParent(g);
                });
            g->TreeView()->RemoveDataEntity(child);
            EXPECT_EQ(calls, 1);
            g->SetOnBeforeFreeGantRow(nullptr);
            g->SetOnDeleteItem_Stint(nullptr);
            ASSERT_EQ(g->RowList()->Count(), 2);
            EXPECT_NE(RowOf(before), nullptr);
            EXPECT_NE(RowOf(after), nullptr);
            EXPECT_EQ(g->TreeView()->RootDataEntities()->Count(), 2);
            EXPECT_EQ(g->AllDataEntities()->Count(), 2);
            Paint();
            // The tree goes on: a new child under a remaining row shows as a row.
            TxoDataEntity_Tree* more = Node(after, "more");
            Item(more, kMon, kMon + 1);
            Paint();
            EXPECT_NE(RowOf(more), nullptr);
            form.reset();
            g = nullptr;
        }
    }
}
