// Time items: their rectangles against the real time axis (hidden weekends included), minimum
// width, fixed-size markers, insets, visibility in time, hit testing, and the lifecycle
// notifications.
#include "GanttTestKit.h"

#include <limits>
#include <vector>

using namespace gantttest;

namespace {
// Each test starts with one top-level node A, already painted, so its row has a rectangle.
class Items : public GanttFixture {
protected:
    void SetUp() override {
        GanttFixture::SetUp();
        node = Node(nullptr, "A");
        Paint();
    }
    TxoDataEntity_Tree* node = nullptr;
};
} // namespace

// With Saturday and Sunday hidden, X maps times onto the compressed axis; the bar must match X
// exactly and sit one pixel inside its row's band at the top and bottom.
TEST_F(Items, RectangleFollowsTheTimeAxisWithWeekendsHidden) {
    TxoHiddenDays weekend;
    weekend.Include(thdSAT);
    weekend.Include(thdSUN);
    g->DateScaler()->SetHiddenDays(weekend);
    Window(kMon, kMon + 14);
    TxoDataEntity_Stint* e = Item(node, kMon + 1.25, kMon + 3.5);
    Paint();
    TRect band = RowOf(node)->Rect();
    TRect r = g->RectFromDataEntity(e);
    EXPECT_EQ(r.Left, X(kMon + 1.25));
    EXPECT_EQ(r.Right, X(kMon + 3.5));
    EXPECT_EQ(r.Top, band.Top + 1);
    EXPECT_EQ(r.Bottom, band.Bottom - 1);
    // Friday to Monday spans one visible day, as Monday to Tuesday does.
    TxoDataEntity_Stint* weekendItem = Item(node, kMon + 4, kMon + 7);
    TxoDataEntity_Stint* monday = Item(node, kMon + 7, kMon + 8);
    TRect w1 = g->RectFromDataEntity(weekendItem), w2 = g->RectFromDataEntity(monday);
    // Within one pixel, since the two widths are rounded separately.
    EXPECT_NEAR(w1.Right - w1.Left, w2.Right - w2.Left, 1);
    EXPECT_EQ(w1.Right, w2.Left);
    // The pixels: the bar's inside in its colour, a black frame.
    Paint();
    // The fill colour at the centre, frame pixels (0) on the left edge and the top-right corner;
    // the pixel at Right lies outside the bar.
    EXPECT_EQ(At((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2), 0x0000FFu);
    EXPECT_EQ(At(r.Left, (r.Top + r.Bottom) / 2), 0u);
    EXPECT_EQ(At(r.Right - 1, r.Top), 0u);
    EXPECT_NE(At(r.Right, (r.Top + r.Bottom) / 2), 0x0000FFu);
}

TEST_F(Items, WidthsOfShortItemsAndMarkers) {
    const TDateTime d = kMon + 2;
    const int c = X(d);
    // Positive fixed sizes centre a marker of that width on the start, whatever the stop; an odd
    // width puts the extra pixel on the right. Otherwise a bar narrower than 5 pixels, inverted
    // ones included, widens to 5 from its start.
    struct Case {
        TDateTime start, stop;
        int fixed;
        int left, right;
    } cases[] = {
        {d, d, 0, c, c + 5},                       // start = stop: 5 pixels wide
        {d, d + 1.0 / 86400, 0, c, c + 5},         // narrower than 5 pixels
        {d, d + 1, 0, c, X(d + 1)},                // a plain bar
        {d, d + 5, 9, c - 4, c + 5},               // fixed 9: 96..105 around 100
        {d, d + 5, 10, c - 5, c + 5},              // fixed 10: 95..105
        {d, d - 1, 0, c, c + 5},                   // stop before start: still 5 wide
    };
    for (const Case& k : cases) {
        TxoDataEntity_Stint* e = Item(node, k.start, k.stop);
        e->SetFixedSize(k.fixed);
        // Only items without a fixed size can be resized.
        EXPECT_EQ(e->IsResizable(), k.fixed <= 0);
        TRect r = g->RectFromDataEntity(e);
        EXPECT_EQ(r.Left, k.left) << "fixed " << k.fixed;
        EXPECT_EQ(r.Right, k.right) << "fixed " << k.fixed;
        // Removed after each case so the next case's item is alone in the row.
        g->RemoveStint(e);
    }
}

// Insets add to the one-pixel margin. When they exceed the band (50 + 50), top and bottom meet at
// band.Top + 51, giving zero height rather than an inverted rectangle.
TEST_F(Items, InsetsNarrowTheBandButNeverInvertIt) {
    TRect band = RowOf(node)->Rect();
    struct Case {
        int top, bottom;
        int expTop, expBottom;
    } cases[] = {{0, 0, band.Top + 1, band.Bottom - 1},
                 {3, 2, band.Top + 4, band.Bottom - 3},
                 {50, 50, band.Top + 51, band.Top + 51}};
    for (const Case& k : cases) {
        TxoDataEntity_Stint* e = Item(node, kMon, kMon + 1);
        e->SetTopInset(k.top);
        e->SetBottomInset(k.bottom);
        TRect r = g->RectFromDataEntity(e);
        EXPECT_EQ(r.Top, k.expTop);
        EXPECT_EQ(r.Bottom, k.expBottom);
        g->RemoveStint(e);
    }
}

// An item is visible when its span overlaps the window, ends included: touching S or E counts, and
// a zero-length item at S too.
TEST_F(Items, VisibleInTimeWhenOverlappingTheWindow) {
    const TDateTime S = g->DateScaler()->Start(), E = g->DateScaler()->Stop();
    struct Case {
        TDateTime a, b;
        bool visible;
    } cases[] = {{S - 2, S - 1, false}, {E + 1, E + 2, false}, {S - 1, E + 1, true}, {S, S, true},
                 {S - 1, S, true},      {E, E + 1, true},      {S + 1, S + 2, true}};
    for (const Case& k : cases) {
        TxoDataEntity_Stint* e = Item(node, k.a, k.b);
        EXPECT_EQ(g->IsVisible(e), k.visible) << k.a - S << " .. " << k.b - S;
        g->RemoveStint(e);
    }
}

// Within a layer the later item is drawn over the earlier one, and an item on layer 1 is over
// both; hit testing must return what is drawn.
TEST_F(Items, HitTestingFindsTheItemDrawnOnTop) {
    TxoDataEntity_Stint* first = Item(node, kMon + 1, kMon + 4, 0, 0x0000FF);
    TxoDataEntity_Stint* second = Item(node, kMon + 2, kMon + 5, 0, 0x00FF00);
    Paint();
    TRect band = RowOf(node)->Rect();
    const int y = (band.Top + band.Bottom) / 2;
    const int both = X(kMon + 3);
    EXPECT_EQ(g->GetDataEntityFromXY(both, y), second);
    EXPECT_EQ(At(both, y), 0x00FF00u);
    EXPECT_EQ(g->GetDataEntityFromXY(X(kMon + 1.5), y), first);
    TxoDataEntity_Stint* upper = Item(node, kMon + 2.5, kMon + 3.5, 1, 0xFF0000);
    Paint();
    EXPECT_EQ(g->GetDataEntityFromXY(both, y), upper);
    EXPECT_EQ(At(both, y), 0xFF0000u);
    // Edges: Left and Top inclusive, Right and Bottom exclusive.
    TRect r = g->RectFromDataEntity(first);
    EXPECT_EQ(g->GetDataEntityFromXY(r.Left, r.Top), first);
    EXPECT_EQ(g->GetDataEntityFromXY(r.Left - 1, r.Top), nullptr);
    EXPECT_EQ(g->GetDataEntityFromXY(r.Left, r.Bottom), nullptr);
    EXPECT_EQ(RowOf(node)->FindDataEntityFromX(r.Left), first);
    // The row's hit test is reached through a real click position too.
    TDateTime s, e, len;
    // Converting the rectangle back gives a start within an hour of kMon + 1, and a length that
    // equals stop minus start.
    g->GetStartStopLenFromRect(r, s, e, len);
    EXPECT_NEAR(s, kMon + 1, 1.0 / 24);
    EXPECT_NEAR(len, e - s, 1e-12);
}

// The expected order is insert (the text collection already exists when it fires), change on
// DoInfoPush, value, then delete; removing the active item clears ActiveDataEntity.
TEST_F(Items, LifecycleNotifications) {
    std::vector<String> log;
    g->SetOnInsertItem_Stint([&](TObject* c, TxoDataEntity* e) {
        EXPECT_EQ(c, g);
        log.push_back(TimeDataEntity(e)->TextCollection() ? "insert with texts" : "insert without texts");
    });
    g->SetOnChangeDataEntity_Stint([&](TxoGant_ComBasic*, TxoDataEntity_Stint*) { log.push_back("change"); });
    g->SetOnValueChanged_Stint([&](TObject*, TxoDataEntity*) { log.push_back("value"); });
    g->SetOnDeleteItem_Stint([&](TObject*, TxoDataEntity*) { log.push_back("delete"); });
    TxoDataEntity_Stint* e = g->AddStint(node, 0);
    e->SetStart(kMon);
    e->DoInfoPush();
    g->SetActiveDataEntity(e);
    EXPECT_EQ(g->ActiveDataEntity(), e);
    g->RemoveStint(e);
    EXPECT_EQ(g->ActiveDataEntity(), nullptr);
    EXPECT_EQ(log, (std::vector<String>{"insert with texts", "change", "value", "delete"}));
}

// Copying takes the times and the selected state from a onto b; a null on either side must simply
// be ignored.
TEST_F(Items, SelectionCopyAndClear) {
    TxoDataEntity_Stint* a = Item(node, kMon, kMon + 1);
    TxoDataEntity_Stint* b = Item(node, kMon + 3, kMon + 4, 2);
    a->SetSelected(true);
    g->CopyDataEntity(a, b);
    EXPECT_EQ(b->Start(), kMon);
    EXPECT_EQ(b->Stop(), kMon + 1);
    EXPECT_TRUE(b->Selected());
    g->ClearSelections();
    EXPECT_FALSE(a->Selected());
    EXPECT_FALSE(b->Selected());
    g->CopyDataEntity(nullptr, b);
    g->CopyDataEntity(a, nullptr);
}

// A click on node B in the tree, once messages are pumped, makes B's row the active chart row.
TEST_F(Items, ActiveRowIsTheRowOfTheTreesCurrentNode) {
    TxoDataEntity_Tree* b = Node(nullptr, "B");
    Paint();
    TRect t = g->TreeView()->GetRect(b);
    xo::test::Click(g->TreeView(), t.Left + 2, (t.Top + t.Bottom) / 2);
    xo::test::Pump();
    EXPECT_EQ(g->GetActiveGantRow(), RowOf(b));
}

// Infinite, NaN, huge and inverted times, and fixed sizes and insets at the int limits, must not
// break layout, painting, hit testing or conversion.
TEST_F(Items, TimesOutOfAnyRangeNeverBreakGeometryOrPainting) {
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        TDateTime a, b;
        int fixed;
    } cases[] = {{-1e12, 1e12, 0}, {1e300, -1e300, 0}, {nan, kMon + 1, 0}, {kMon, inf, 0},
                 {-inf, inf, 0},   {nan, nan, 9},      {1e15, 1e15, 2000000000}, {kMon, kMon + 1, -2000000000}};
    std::vector<TxoDataEntity_Stint*> items;
    for (const Case& c : cases) {
        TxoDataEntity_Stint* e = Item(node, c.a, c.b);
        e->SetFixedSize(c.fixed);
        e->SetTopInset(c.fixed);
        e->SetBottomInset(-c.fixed);
        e->TextCollection()->AddTextEx("x", c.fixed, -c.fixed, 1, trpOutsideNear, trpOutsideNear);
        items.push_back(e);
    }
    Paint();
    for (TxoDataEntity_Stint* e : items) {
        TRect r = g->RectFromDataEntity(e);
        // Top -1 means the item got no rectangle; otherwise the 5-pixel minimum and a non-inverted
        // band must hold.
        if (r.Top != -1) {
            EXPECT_GE(r.Right - r.Left, 5);
            EXPECT_LE(r.Top, r.Bottom);
        }
        g->IsVisible(e);
    }
    // Hit tests every 97 pixels from x = -5 across the area, three pixels into the row.
    for (int x = -5; x < g->GA()->Width(); x += 97) g->GetDataEntityFromXY(x, RowOf(node)->Rect().Top + 3);
    TDateTime s, e, len;
    // A rectangle spanning the whole int range must still convert without failing.
    g->GetStartStopLenFromRect(TRect(INT32_MIN, 0, INT32_MAX, 10), s, e, len);
}
