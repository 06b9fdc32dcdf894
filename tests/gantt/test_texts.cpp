// Texts of time items: placement rectangles for every placement, the style callback, and the
// texts as the chart draws them inside and beside items.
#include "GanttTestKit.h"

#include <vector>

using namespace gantttest;

TEST(TextPlacement, RectanglesForEveryPlacement) {
    const TRect item(100, 40, 160, 50); // 60 wide, 10 high
    const int tw = 20, th = 8;          // the text's extent
    struct Case {
        TTextRectPlace px, py;
        int x, y;
        double xs, ys;
        TPoint origin;
        TRect clip;
        bool clipped;
    } cases[] = {
        {trpInside, trpInside, 2, 1, 1, 1, {102, 41}, {102, 41, 159, 49}, true},
        {trpInside, trpInside, 70, 1, 1, 1, {170, 41}, {170, 41, 159, 49}, true}, // beyond: empty
        {trpOutsideNear, trpInside, 3, 0, 1, 1, {40 + 60 - 20 - 3, 40}, {77, 40, 99, 49}, false},
        {trpOutsideFar, trpInside, 4, 1, 1, 1, {164, 41}, {164, 41, 219, 49}, false},
        {trpInside, trpOutsideNear, 0, 2, 1, 1, {100, 30 + 10 - 8 - 2}, {100, 30, 159, 39}, false},
        {trpInside, trpOutsideFar, 0, 2, 1, 1, {100, 52}, {100, 52, 159, 59}, false},
        {trpInside, trpInside, 2, 1, 4, 2.5, {108, 42}, {108, 42, 159, 49}, true}, // print scales
    };
    for (const Case& c : cases) {
        TxoTimeItemTextCollection texts;
        TxoTimeItemText* t = texts.AddTextEx("x", c.x, c.y, 1, c.px, c.py);
        TPoint origin;
        bool clipped = false;
        TRect clip = TxoTimeItemTextCollection::PlaceText(t, item, tw, th, c.xs, c.ys, origin, clipped);
        EXPECT_EQ(origin.X, c.origin.X) << c.px << "/" << c.py << " at " << c.x;
        EXPECT_EQ(origin.Y, c.origin.Y) << c.px << "/" << c.py << " at " << c.x;
        EXPECT_EQ(clip, c.clip) << c.px << "/" << c.py << " at " << c.x;
        EXPECT_EQ(clipped, c.clipped);
    }
}

TEST(TextCollection, ListOperationsAndTheStyleCallback) {
    TxoTimeItemTextCollection texts;
    texts.AddText("one", 0, 0, 2);
    texts.AddText("", 0, 0, 3);
    texts.AddText("three", 0, 0, 7);
    EXPECT_EQ(texts.Count(), 3);
    EXPECT_EQ(texts.GetTimeItemText(2)->Text(), "three");
    EXPECT_EQ(texts.GetTimeItemText(3), nullptr);
    EXPECT_EQ(texts.GetTimeItemText(-1), nullptr);
    texts.DropText(5);
    texts.DropText(-1);
    EXPECT_EQ(texts.Count(), 3);
    std::vector<int> styles;
    texts.SetOnStyleSet([&](TxoTimeItemTextCollection* c, TCanvas*, int s) {
        EXPECT_EQ(c, &texts);
        styles.push_back(s);
    });
    TBitmap bmp(50, 20);
    texts.DrawToCanvasInsideRect(TRect(0, 0, 50, 20), bmp.Canvas(), 1, 1);
    EXPECT_EQ(styles, (std::vector<int>{2, 7})); // the empty text is skipped
    // A callback that drops texts while drawing.
    texts.SetOnStyleSet([&](TxoTimeItemTextCollection* c, TCanvas*, int) { c->Clear(); });
    texts.DrawToCanvasInsideRect(TRect(0, 0, 50, 20), bmp.Canvas(), 1, 1);
    EXPECT_EQ(texts.Count(), 0);
    texts.DrawToCanvasInsideRect(TRect(0, 0, 50, 20), nullptr, 1, 1);
}

namespace {
class ItemTexts : public GanttFixture {};

// Whether the rectangle holds a dark pixel (ink of a text).
bool Ink(const TBitmap* b, int x1, int y1, int x2, int y2) {
    for (int y = y1; y < y2; ++y)
        for (int x = x1; x < x2; ++x) {
            TColor c = b->Canvas()->Pixels(x, y);
            if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 100) return true;
        }
    return false;
}
} // namespace

TEST_F(ItemTexts, DrawnInsideClippedAndBesideUnclipped) {
    TxoDataEntity_Tree* n = Node(nullptr, "A");
    TxoDataEntity_Stint* e = Item(n, kMon + 3, kMon + 4, 0, 0xFFFFFF);
    e->TextCollection()->AddText("WWWWWWWWWWWWWWWWWWWWWWWW", 2, 1, 1);
    Paint();
    TRect r = g->RectFromDataEntity(e);
    // Inside: ink in the item, none to the right of it beyond its frame.
    EXPECT_TRUE(Ink(shot.get(), r.Left + 2, r.Top + 1, r.Right - 1, r.Bottom - 1));
    EXPECT_FALSE(Ink(shot.get(), r.Right + 1, r.Top, r.Right + 40, r.Bottom));
    // Beside: a text after the item is drawn right of it, and one before ends left of it.
    e->TextCollection()->Clear();
    e->TextCollection()->AddTextEx("After", 4, 1, 1, trpOutsideFar, trpInside);
    e->TextCollection()->AddTextEx("Before", 3, 1, 1, trpOutsideNear, trpInside);
    g->InvalidateGA();
    Paint();
    EXPECT_TRUE(Ink(shot.get(), r.Right + 4, r.Top, r.Right + 30, r.Bottom));
    EXPECT_TRUE(Ink(shot.get(), r.Left - 40, r.Top, r.Left - 3, r.Bottom));
    EXPECT_FALSE(Ink(shot.get(), r.Left - 3, r.Top + 2, r.Left, r.Bottom - 2));
    // The style callback picks the chart's fonts: style 2 in bold red.
    e->TextCollection()->Clear();
    g->FontTimeItemStyle2()->SetColor(0x0000FF);
    e->TextCollection()->AddTextEx("Red", 4, 1, 2, trpOutsideFar, trpInside);
    g->InvalidateGA();
    Paint();
    bool red = false;
    for (int x = r.Right + 4; x < r.Right + 30 && !red; ++x)
        for (int y = r.Top; y < r.Bottom && !red; ++y) red = At(x, y) == 0x0000FFu;
    EXPECT_TRUE(red);
}
