// The Gantt area under the mouse and the keyboard, driven through real input events on a shown
// chart: selection, moves and copies in time and between rows, resizing at either end, snapping,
// automatic scrolling, the inverted outline while dragging, dependencies and key navigation.
#include "GanttTestKit.h"

#include "foundation/xoGraphStuff.h"
#include "platform/plMessages.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace gantttest;
namespace ti = xo::test;

namespace {
// TDateTime counts in days, so one hour is 1/24 and one minute is 1/1440.
constexpr TDateTime kOneHour = 1.0 / 24, kOneMinute = 1.0 / 1440;

// Fixture with six empty rows, painted once at set-up with long lines turned off.
class Interaction : public GanttFixture {
protected:
    void SetUp() override {
        GanttFixture::SetUp();
        g->SetDrawLongLines(false);
        for (int i = 0; i < 6; ++i) rows.push_back(Node(nullptr, "Row " + std::to_string(i)));
        Paint();
    }
    // Vertical centre of the given row's rectangle.
    int MidY(int row) {
        TRect r = RowOf(rows[size_t(row)])->Rect();
        return r.Top + (r.Bottom - r.Top) / 2;
    }
    // Screen rectangle of an item, as the chart reports it.
    TRect R(TxoDataEntity_Stint* e) { return g->RectFromDataEntity(e); }
    // Moves the pointer in steps equal slices of the way between press and release, using integer
    // division. For example, from 100 to 140 in 4 steps it visits 110, 120, 130 and 140.
    void Drag(int x0, int y0, int x1, int y1, int steps = 4, TShiftState shift = {}) {
        ti::MouseDown(g->GA(), mbLeft, x0, y0, shift);
        for (int i = 1; i <= steps; ++i)
            ti::MouseMove(g->GA(), x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps, shift);
        ti::MouseUp(g->GA(), mbLeft, x1, y1, shift);
    }
    // Where a move by the pointer from x0 to x1 puts an item's start and stop.
    void ExpectedMove(TxoDataEntity_Stint* e, int x0, int x1, TDateTime& start, TDateTime& stop) {
        TxoDateScaler* s = g->DateScaler();
        const TDateTime diff = s->PixelToDate(x1) - s->PixelToDate(x0);
        start = e->Start() + diff;
        stop = e->Stop() + diff;
        TSnapHandler snap;
        snap.SetStartSnap(5 * kOneMinute);
        snap.SetStopSnap(kOneMinute);
        snap.SetStartSnapONOFF(true);
        snap.SetStopSnapONOFF(true);
        snap.SetCurrentScreenResolution(s->PixelLenToDate(1));
        snap.SnapMove(start, stop);
    }
    // Pixels of the rectangle's border that the screen shows differently from the clean picture.
    int OutlinePixels(const TRect& r) {
        int n = 0;
        for (int x = r.Left; x <= r.Right; ++x) {
            n += ti::ShownPixel(g->GA(), x, r.Top) != CleanAt(x, r.Top);
            n += ti::ShownPixel(g->GA(), x, r.Bottom) != CleanAt(x, r.Bottom);
        }
        for (int y = r.Top + 1; y < r.Bottom; ++y) {
            n += ti::ShownPixel(g->GA(), r.Left, y) != CleanAt(r.Left, y);
            n += ti::ShownPixel(g->GA(), r.Right, y) != CleanAt(r.Right, y);
        }
        return n;
    }
    // Pixel colour from the picture taken by TakeClean. TakeClean must run before this is used.
    TColor CleanAt(int x, int y) { return clean->Canvas()->Pixels(x, y); }
    // Captures the drawing area as it is shown now, as the baseline for the outline checks. It is
    // taken after the press has been pumped and before the pointer moves.
    void TakeClean() {
        clean = std::make_unique<TBitmap>();
        ti::Render(g->GA(), clean.get());
    }
    std::vector<TxoDataEntity_Tree*> rows;
    std::unique_ptr<TBitmap> clean;
};

// Formats a rectangle for failure messages.
std::string Str(const TRect& r) {
    return "(" + std::to_string(r.Left) + ", " + std::to_string(r.Top) + ", " + std::to_string(r.Right) + ", " +
           std::to_string(r.Bottom) + ")";
}
} // namespace

TEST_F(Interaction, SelectionOnPressAndDeferredToRelease) {
    TxoDataEntity_Stint* a = Item(rows[0], kMon + 1, kMon + 2);
    TxoDataEntity_Stint* b = Item(rows[1], kMon + 1, kMon + 2);
    TxoDataEntity_Stint* c = Item(rows[2], kMon + 1, kMon + 2);
    Paint();
    // The pixel at the middle of the items' day, kMon+1..kMon+2.
    const int x = X(kMon + 1.5);
    // An unselected item becomes the only selection at once.
    b->SetSelected(true);
    ti::MouseDown(g->GA(), mbLeft, x, MidY(0));
    EXPECT_TRUE(a->Selected());
    EXPECT_FALSE(b->Selected());
    ti::MouseUp(g->GA(), mbLeft, x, MidY(0));
    EXPECT_EQ(g->ActiveDataEntity(), a);
    // Ctrl adds; a press on an already selected item waits for the release.
    ti::Click(g->GA(), x, MidY(1), mbLeft, TShiftState{ssCtrl});
    EXPECT_TRUE(a->Selected() && b->Selected());
    // a is already selected and b is selected too, so this press only marks the choice and waits
    // for the release.
    ti::MouseDown(g->GA(), mbLeft, x, MidY(0));
    EXPECT_TRUE(a->Selected() && b->Selected()) << "still both while the button is down";
    ti::MouseUp(g->GA(), mbLeft, x, MidY(0));
    EXPECT_TRUE(a->Selected());
    EXPECT_FALSE(b->Selected()) << "the release without a move leaves only the pressed item";
    // Ctrl on a selected item toggles it off at the release.
    ti::Click(g->GA(), x, MidY(2), mbLeft, TShiftState{ssCtrl});
    ti::Click(g->GA(), x, MidY(0), mbLeft, TShiftState{ssCtrl});
    EXPECT_FALSE(a->Selected());
    EXPECT_TRUE(c->Selected());
    // A press on empty space clears everything and the active item.
    ti::Click(g->GA(), X(kMon + 9), MidY(4));
    EXPECT_FALSE(c->Selected());
    EXPECT_EQ(g->ActiveDataEntity(), nullptr);
}

TEST_F(Interaction, ClickEventsHintsAndDoubleClick) {
    TxoDataEntity_Stint* a = Item(rows[0], kMon + 1, kMon + 2);
    Paint();
    std::vector<std::string> log;
    g->SetOnClickGantArea([&](TxoGant_ComBasic*, TxoDataEntity_Stint* e) { log.push_back(e == a ? "click a" : "click -"); });
    g->SetOnRightClickGantArea([&](TxoGant_ComBasic*, TxoDataEntity_Stint* e) { log.push_back(e == a ? "right a" : "right -"); });
    g->SetOnDblClickGantArea([&](TxoGant_ComBasic*, TxoDataEntity_Stint* e) { log.push_back(e == a ? "dbl a" : "dbl -"); });
    TDateTime hs = -1, he = -1;
    TObject* ho = nullptr;
    // Keeps the object and times from the latest hint.
    g->SetOnHintInfo([&](TObject* o, TDateTime s, TDateTime e, TDateTime) { ho = o, hs = s, he = e; });
    const int x = X(kMon + 1.5);
    // Hovering over a reports a with its start and stop. Moving to empty space reports null and a
    // start of 0.
    ti::MouseMove(g->GA(), x, MidY(0));
    EXPECT_EQ(ho, a);
    EXPECT_EQ(hs, a->Start());
    EXPECT_EQ(he, a->Stop());
    ti::MouseMove(g->GA(), X(kMon + 5), MidY(0));
    EXPECT_EQ(ho, nullptr);
    EXPECT_EQ(hs, 0);
    ti::Click(g->GA(), x, MidY(0), mbRight);
    ti::DblClick(g->GA(), x, MidY(0));
    ti::Click(g->GA(), X(kMon + 6), MidY(3));
    // A double click: the first press, the double click, then the second press.
    std::vector<std::string> want{"click a", "right a", "click a", "dbl a", "click a", "click -"};
    EXPECT_EQ(log, want);
    // The hint window's text for an item: start, stop and length on three lines.
    ASSERT_NE(g->Hint(), nullptr);
    // Asks for the hint text of a, then of nothing. Two carriage returns separate three lines, and
    // nothing gives an empty caption.
    g->HintWantsNewText(g->Hint(), a);
    const String text = g->Hint()->Caption();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 2) << text;
    g->HintWantsNewText(g->Hint(), nullptr);
    EXPECT_EQ(g->Hint()->Caption(), "");
}

TEST_F(Interaction, MoveInTimeSnapsAtTwoZoomLevels) {
    struct Case {
        const char* name;
        TDateTime from, to;
        int dx;
    } cases[] = {{"two weeks", kMon, kMon + 14, 37}, {"one day", kMon + 1, kMon + 2, 83}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Window(k.from, k.to);
        // The item starts 30 percent into the window plus 7 minutes, so it starts off the 5-minute
        // grid. In the two-week case that is kMon+4.2 days and 7 minutes.
        TxoDataEntity_Stint* e = Item(rows[1], k.from + (k.to - k.from) * 0.3 + 7 * kOneMinute,
                                      k.from + (k.to - k.from) * 0.45 + 11 * kOneMinute);
        Paint();
        const TRect r = R(e);
        const int x0 = (r.Left + r.Right) / 2, y = MidY(1);
        TDateTime ws, we;
        // The expected times come from the item's times before the drag, because the drag changes
        // them.
        ExpectedMove(e, x0, x0 + k.dx, ws, we);
        const TDateTime len = e->Stop() - e->Start();
        Drag(x0, y, x0 + k.dx, y);
        EXPECT_NEAR(e->Start(), ws, 1e-9);
        EXPECT_NEAR(e->Stop() - e->Start(), len, 1e-9) << "a move keeps the length";
        // The start lies on the snap grid of this zoom level.
        TSnapHandler snap;
        snap.SetCurrentScreenResolution(g->DateScaler()->PixelLenToDate(1));
        // CalcScreenSnap gives the 5-minute snap step at the current resolution. The time of day
        // of the start, divided by that step, must be a whole number.
        const TDateTime step = snap.CalcScreenSnap(5 * kOneMinute);
        const double steps = (e->Start() - std::floor(e->Start())) / step;
        EXPECT_NEAR(steps, std::round(steps), 1e-6);
        // The release ends the move mode.
        EXPECT_EQ(g->GetMouseMoveMode(), TGantMouseMoveMode::mmNone);
        // The item is removed so the next zoom case starts with row 1 empty.
        g->RemoveStint(e);
    }
}

TEST_F(Interaction, MoveAcrossRowsWithAndWithoutTheApplication) {
    TxoDataEntity_Stint* e = Item(rows[1], kMon + 2, kMon + 3);
    Paint();
    const TRect r = R(e);
    const int x = (r.Left + r.Right) / 2;
    const TDateTime s0 = e->Start(), t0 = e->Stop();
    // No handler and no moving in time with the row: nothing changes.
    Drag(x, MidY(1), x + 40, MidY(3));
    EXPECT_EQ(e->Start(), s0);
    EXPECT_EQ(e->Stop(), t0);
    EXPECT_EQ(e->Row(), RowOf(rows[1]));
    // The application moves the item to the row it was dropped on.
    int calls = 0;
    TDateTime gotStart = 0;
    // The handler replaces the item with a new one in the target row at the offered times, then
    // removes the original.
    g->SetOnTimeChangeRow([&](TxoGant_ComBasic* gg, TxoDataEntity_Stint* item, TGantRow* from, TGantRow* to,
                              TDateTime s, TDateTime t) {
        ++calls;
        EXPECT_EQ(from, RowOf(rows[1]));
        EXPECT_EQ(to, RowOf(rows[3]));
        gotStart = s;
        TxoDataEntity_Stint* n = gg->AddStintToGantRow(to, 0);
        n->SetStart(s);
        n->SetStop(t);
        n->DoInfoPush();
        gg->RemoveStint(item);
    });
    TDateTime ws, we;
    ExpectedMove(e, x, x + 40, ws, we);
    Drag(x, MidY(1), x + 40, MidY(3));
    EXPECT_EQ(calls, 1);
    // The start offered to the handler is the snapped start that ExpectedMove computes.
    EXPECT_NEAR(gotStart, ws, 1e-9);
    EXPECT_EQ(RowOf(rows[1])->Layer(0)->Count(), 0);
    ASSERT_EQ(RowOf(rows[3])->Layer(0)->Count(), 1);
    // Layer items come back as the base type, so the item is cast to read its start.
    auto* moved = static_cast<TxoDataEntity_Stint*>(RowOf(rows[3])->Layer(0)->Items(0));
    EXPECT_NEAR(moved->Start(), ws, 1e-9);
    // MoveInTimeWhenMoveRow: the times change as well, and the event still fires.
    g->SetOnTimeChangeRow([&](TxoGant_ComBasic*, TxoDataEntity_Stint*, TGantRow*, TGantRow*, TDateTime, TDateTime) { ++calls; });
    g->SetMoveInTimeWhenMoveRow(true);
    Paint();
    const TRect r2 = R(moved);
    const int x2 = (r2.Left + r2.Right) / 2;
    ExpectedMove(moved, x2, x2 - 60, ws, we);
    // The item is dragged 60 pixels left and up to row 0, so its times change and a second row
    // change is raised.
    Drag(x2, MidY(3), x2 - 60, MidY(0));
    EXPECT_EQ(calls, 2);
    EXPECT_NEAR(moved->Start(), ws, 1e-9);
}

TEST_F(Interaction, RowsThatForbidMovesKeepThatPartOfTheDrag) {
    TxoDataEntity_Stint* e = Item(rows[1], kMon + 2, kMon + 3);
    Paint();
    int calls = 0;
    g->SetOnTimeChangeRow([&](TxoGant_ComBasic*, TxoDataEntity_Stint*, TGantRow*, TGantRow*, TDateTime, TDateTime) { ++calls; });
    const TRect r = R(e);
    const int x = (r.Left + r.Right) / 2;
    const TDateTime s0 = e->Start();
    // With moving forbidden, the horizontal drag keeps the start exactly, snapping included.
    RowOf(rows[1])->SetTimeItems_CanMove(false);
    Drag(x, MidY(1), x + 50, MidY(1));
    EXPECT_EQ(e->Start(), s0) << "no move in time, and no snapping either";
    RowOf(rows[1])->SetTimeItems_CanMove(true);
    // With row changes forbidden, a vertical drag raises no row change.
    RowOf(rows[1])->SetTimeItems_CanChangeRow(false);
    Drag(x, MidY(1), x, MidY(4));
    EXPECT_EQ(calls, 0);
    // Row changes are still forbidden, and now resizing is too, so a drag from the right grip
    // leaves the stop at kMon+3.
    RowOf(rows[1])->SetTimeItems_CanResize(false);
    Drag(r.Right - 1, MidY(1), r.Right + 60, MidY(1));
    EXPECT_EQ(e->Stop(), kMon + 3);
}

TEST_F(Interaction, CopyWithCtrlLeavesTheOriginal) {
    TxoDataEntity_Stint* a = Item(rows[0], kMon + 2, kMon + 3);
    TxoDataEntity_Stint* b = Item(rows[1], kMon + 4, kMon + 5);
    Paint();
    a->SetSelected(true);
    b->SetSelected(true);
    struct Copy {
        TxoDataEntity_Stint* item;
        TGantRow* to;
        TDateTime start;
    };
    std::vector<Copy> copies;
    g->SetOnTimeCopy([&](TxoGant_ComBasic*, TxoDataEntity_Stint* item, TGantRow*, TGantRow* to, TDateTime s, TDateTime) {
        copies.push_back({item, to, s});
    });
    const TRect r = R(a);
    const int x = (r.Left + r.Right) / 2;
    TDateTime wa, wb, dummy;
    // Both items get the same pointer offset, but each is snapped on its own. dummy takes the
    // stops, which are not checked.
    ExpectedMove(a, x, x + 30, wa, dummy);
    ExpectedMove(b, x, x + 30, wb, dummy);
    // The Ctrl drag goes two rows down in three steps. a goes from row 0 to row 2, and b from row
    // 1 to row 3.
    Drag(x, MidY(0), x + 30, MidY(2), 3, TShiftState{ssCtrl});
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0].item, a);
    EXPECT_EQ(copies[0].to, RowOf(rows[2]));
    EXPECT_NEAR(copies[0].start, wa, 1e-9);
    EXPECT_EQ(copies[1].item, b);
    EXPECT_EQ(copies[1].to, RowOf(rows[3])) << "each to the row under its own moved centre";
    EXPECT_NEAR(copies[1].start, wb, 1e-9);
    // A copy leaves the originals' times as they were.
    EXPECT_EQ(a->Start(), kMon + 2);
    EXPECT_EQ(b->Start(), kMon + 4);
}

TEST_F(Interaction, ThreeSelectedItemsMoveTogether) {
    Window(kMon, kMon + 2); // about 15 minutes a pixel
    std::vector<TxoDataEntity_Stint*> items;
    for (int i = 0; i < 3; ++i) {
        items.push_back(Item(rows[size_t(i)], kMon + 0.3 + i * 0.1, kMon + 0.5 + i * 0.1));
        items.back()->SetSelected(true);
    }
    int moves = 0;
    g->SetOnTimeChangeRow([&](TxoGant_ComBasic*, TxoDataEntity_Stint*, TGantRow*, TGantRow*, TDateTime, TDateTime) { ++moves; });
    Paint();
    const int x0 = (R(items[0]).Left + R(items[0]).Right) / 2;
    // Width in pixels of two hours at this zoom.
    const int px2h = g->DateScaler()->DateToPixel(kMon + 0.3 + 2 * kOneHour) - g->DateScaler()->DateToPixel(kMon + 0.3);
    std::vector<TDateTime> want;
    for (auto* e : items) {
        TDateTime s, t;
        ExpectedMove(e, x0, x0 + px2h, s, t);
        want.push_back(s);
    }
    Drag(x0, MidY(0), x0 + px2h, MidY(0));
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_NEAR(items[i]->Start(), want[i], 1e-9) << i;
        // Each start must be within 20 minutes of a two-hour shift, which allows for pixel and
        // snap rounding.
        EXPECT_NEAR(items[i]->Start() - (kMon + 0.3 + double(i) * 0.1), 2 * kOneHour, 20 * kOneMinute) << i;
    }
    // The items stay in their own rows, so no row change is raised.
    EXPECT_EQ(moves, 0);
}

TEST_F(Interaction, ResizingAtEitherEnd) {
    TxoDataEntity_Stint* e = Item(rows[2], kMon + 3, kMon + 5);
    Paint();
    TRect r = R(e);
    const int y = MidY(2);
    // The left grip dragged past the right end: the item shrinks to nothing.
    Drag(r.Left + 1, y, r.Right + 80, y);
    EXPECT_EQ(e->Start(), e->Stop());
    // A press a few pixels right of the end takes the right grip.
    e->SetStart(kMon + 3);
    e->SetStop(kMon + 5);
    e->DoInfoPush();
    Paint();
    r = R(e);
    TxoDateScaler* s = g->DateScaler();
    for (int gap : {1, 3, 5}) {
        SCOPED_TRACE(gap);
        // If r.Right is 200 and gap is 3, the press lands on pixel 202.
        const int x0 = r.Right - 1 + gap; // gap pixels right of the last pixel of the item
        ti::MouseDown(g->GA(), mbLeft, x0, y);
        EXPECT_EQ(g->GetMouseMoveMode(), TGantMouseMoveMode::mmGrowRight);
        ti::MouseMove(g->GA(), x0 + 20, y);
        ti::MouseUp(g->GA(), mbLeft, x0 + 20, y);
        // The expected stop is 20 pixels right of r.Right, not of the pressed pixel. So the same
        // expectation holds for every gap.
        TDateTime a = kMon + 3, b = s->PixelToDate(r.Right + 20);
        TSnapHandler snap;
        snap.SetStartSnap(5 * kOneMinute), snap.SetStopSnap(kOneMinute), snap.SetStartSnapONOFF(true), snap.SetStopSnapONOFF(true);
        snap.SetCurrentScreenResolution(s->PixelLenToDate(1));
        // Snap is given the unchanged start and the new stop, with the same snap settings
        // ExpectedMove uses.
        snap.Snap(a, b);
        EXPECT_NEAR(e->Stop(), b, 1e-9);
        e->SetStop(kMon + 5);
        e->DoInfoPush();
        Paint();
    }
    // The right grip dragged before the start.
    Drag(r.Right - 1, y, r.Left - 50, y);
    EXPECT_EQ(e->Stop(), e->Start());
    EXPECT_NEAR(e->Start(), kMon + 3, 1e-9);
    // A fixed-size marker cannot be resized.
    e->SetFixedSize(12);
    e->DoInfoPush();
    Paint();
    r = R(e);
    ti::MouseDown(g->GA(), mbLeft, r.Left + 1, y);
    EXPECT_EQ(g->GetMouseMoveMode(), TGantMouseMoveMode::mmMove);
    ti::MouseUp(g->GA(), mbLeft, r.Left + 1, y);
}

TEST_F(Interaction, SmallItemsMoveWhenMovesAreFavoured) {
    Window(kMon, kMon + 1);
    TxoDataEntity_Stint* e = Item(rows[1], kMon + 0.5, kMon + 0.5);
    Paint();
    // 8 pixels wide.
    e->SetStop(g->DateScaler()->PixelToDate(R(e).Left + 8));
    e->DoInfoPush();
    Paint();
    TRect r = R(e);
    ASSERT_EQ(r.Right - r.Left, 8) << Str(r);
    ti::MouseDown(g->GA(), mbLeft, r.Left + 1, MidY(1));
    // Without the option, a press one pixel inside an 8-pixel item takes the left grip.
    EXPECT_EQ(g->GetMouseMoveMode(), TGantMouseMoveMode::mmGrowLeft);
    ti::MouseUp(g->GA(), mbLeft, r.Left + 1, MidY(1));
    g->SetFavourMoveOverResizeOnSmallTimeItems(true);
    // With the option, a press on the left edge, one pixel in, or on the last pixel all give a
    // move.
    for (int x : {r.Left, r.Left + 1, r.Right - 1}) {
        ti::MouseDown(g->GA(), mbLeft, x, MidY(1));
        EXPECT_EQ(g->GetMouseMoveMode(), TGantMouseMoveMode::mmMove) << x;
        ti::MouseUp(g->GA(), mbLeft, x, MidY(1));
    }
}

TEST_F(Interaction, OutlineWhileDraggingGoneAfterReleaseAndEscape) {
    TxoDataEntity_Stint* e = Item(rows[1], kMon + 2, kMon + 4);
    Paint();
    const TRect r = R(e);
    const int x = (r.Left + r.Right) / 2, y = MidY(1);
    for (bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "escape" : "release");
        ti::MouseDown(g->GA(), mbLeft, x, y);
        // Pumping before taking the picture lets the baseline include whatever the press
        // repainted.
        ti::Pump();
        TakeClean();
        ti::MouseMove(g->GA(), x + 100, y + 36);
        // The outline is the item's rectangle shifted by the pointer's movement: 100 right and 36
        // down.
        TRect moved(r.Left + 100, r.Top + 36, r.Right + 100, r.Bottom + 36);
        EXPECT_TRUE(g->OutlineOnScreen());
        EXPECT_GT(OutlinePixels(moved), 20) << "the outline follows the pointer";
        ti::MouseMove(g->GA(), x + 120, y + 72);
        EXPECT_EQ(OutlinePixels(moved), 0) << "the previous outline is inverted away";
        moved = TRect(r.Left + 120, r.Top + 72, r.Right + 120, r.Bottom + 72);
        EXPECT_GT(OutlinePixels(moved), 20);
        if (escape) {
            // Escape is sent to the area as a key press while the button is still held down.
            ti::PressKey(static_cast<TWinControl*>(g->GA()), VK_ESCAPE);
            EXPECT_EQ(OutlinePixels(moved), 0) << "at once, without a paint";
            EXPECT_EQ(g->GetMouseMoveMode(), TGantMouseMoveMode::mmNone);
            ti::MouseUp(g->GA(), mbLeft, x + 120, y + 72);
            EXPECT_EQ(e->Start(), kMon + 2) << "the release after Escape changes nothing";
        } else {
            ti::MouseUp(g->GA(), mbLeft, x + 120, y + 72);
            ti::Pump();
            EXPECT_EQ(OutlinePixels(moved), 0);
        }
        EXPECT_FALSE(g->OutlineOnScreen());
        // Puts back the times for the next pass.
        e->SetStart(kMon + 2);
        e->SetStop(kMon + 4);
        e->DoInfoPush();
        Paint();
    }
}

TEST_F(Interaction, ResizeOutlineAndAPaintDuringTheDrag) {
    TxoDataEntity_Stint* e = Item(rows[1], kMon + 2, kMon + 4);
    Paint();
    const TRect r = R(e);
    const int y = MidY(1);
    // The press on the item's last pixel takes the right grip.
    ti::MouseDown(g->GA(), mbLeft, r.Right - 1, y);
    ti::Pump();
    TakeClean();
    ti::MouseMove(g->GA(), r.Right + 40, y);
    // The pointer moved 41 pixels from the press at r.Right - 1 to r.Right + 40, so the outline's
    // right edge is at r.Right + 41.
    TRect grown(r.Left, r.Top, r.Right + 41, r.Bottom);
    EXPECT_GT(OutlinePixels(grown), 20);
    EXPECT_EQ(g->GA()->Cursor(), crHSplit);
    // A repaint in the middle of the drag replaces the feedback; the next move must not invert
    // the old outline back onto the fresh picture.
    g->InvalidateGA();
    ti::Pump();
    EXPECT_FALSE(g->OutlineOnScreen());
    ti::MouseMove(g->GA(), r.Right + 60, y);
    int stale = 0;
    for (int yy = r.Top + 1; yy < r.Bottom; ++yy)
        stale += ti::ShownPixel(g->GA(), r.Right + 41, yy) != CleanAt(r.Right + 41, yy);
    EXPECT_EQ(stale, 0);
    EXPECT_GT(OutlinePixels(TRect(r.Left, r.Top, r.Right + 61, r.Bottom)), 20);
    ti::MouseUp(g->GA(), mbLeft, r.Right + 60, y);
    ti::Pump();
    EXPECT_GT(e->Stop(), kMon + 4);
}

TEST_F(Interaction, MouseDownHandlerCanVetoTheDrag) {
    TxoDataEntity_Stint* e = Item(rows[1], kMon + 2, kMon + 4);
    Paint();
    // The handler cancels the move mode during the press. The item is still selected, but the drag
    // moves nothing.
    g->SetOnGantAreaMouseDown([&](TObject* s, TMouseButton, TShiftState, int, int) {
        EXPECT_EQ(s, g->GA());
        g->MouseMoveModeCancel();
    });
    const TRect r = R(e);
    Drag((r.Left + r.Right) / 2, MidY(1), (r.Left + r.Right) / 2 + 80, MidY(1));
    EXPECT_EQ(e->Start(), kMon + 2);
    EXPECT_TRUE(e->Selected()) << "selection still happens";
}

TEST_F(Interaction, AutoScrollAtTheEdgesWithTheTimer) {
    // 54 more rows make 60, more than the area shows, so the rows can scroll down.
    for (int i = 6; i < 60; ++i) rows.push_back(Node(nullptr, "Row " + std::to_string(i)));
    TxoDataEntity_Stint* e = Item(rows[2], kMon + 3, kMon + 4);
    Paint();
    const TRect r = R(e);
    const int x = (r.Left + r.Right) / 2, y = MidY(2);
    const int w = g->GA()->Width(), h = g->GA()->Height();
    // Past the right edge the scaler steps forward.
    const TDateTime start0 = g->DateScaler()->Start();
    ti::MouseDown(g->GA(), mbLeft, x, y);
    // The pointer goes 10 pixels past the right edge, which starts the date scaler's step timer.
    ti::MouseMove(g->GA(), w + 10, y);
    EXPECT_TRUE(g->DateScaler()->StepTimerEnabled());
    // 400 ms of events gives the step timer time to move the start forward.
    ti::Pump(400);
    EXPECT_GT(g->DateScaler()->Start(), start0);
    ti::MouseMove(g->GA(), w / 2, y);
    EXPECT_FALSE(g->DateScaler()->StepTimerEnabled());
    // Near the bottom edge the rows scroll, one per tick of the 50 ms timer.
    TxoDataEntity_Tree* top0 = g->TreeView()->TopItem();
    // Two pixels above the bottom edge starts the row scroll timer. Pumping 260 ms covers about
    // five ticks.
    ti::MouseMove(g->GA(), w / 2, h - 2);
    EXPECT_TRUE(g->ScrollTimerRunning());
    ti::Pump(260);
    EXPECT_NE(g->TreeView()->TopItem(), top0);
    ti::MouseMove(g->GA(), w / 2, h / 2);
    EXPECT_FALSE(g->ScrollTimerRunning());
    ti::MouseUp(g->GA(), mbLeft, w / 2, h / 2);
    EXPECT_FALSE(g->ScrollTimerRunning());
    // With automatic scrolling off nothing scrolls.
    g->SetTimeItemAutoScroll(ttiaNone);
    g->TreeView()->SetTopItem(rows[0]);
    Window(kMon, kMon + 14);
    const TRect r2 = R(e);
    ti::MouseDown(g->GA(), mbLeft, (r2.Left + r2.Right) / 2, MidY(2));
    // The pointer goes past the right and bottom edges, then past the left and top edges. Neither
    // timer starts.
    ti::MouseMove(g->GA(), w + 30, h - 1);
    ti::MouseMove(g->GA(), -30, 2);
    EXPECT_FALSE(g->DateScaler()->StepTimerEnabled());
    EXPECT_FALSE(g->ScrollTimerRunning());
    ti::Pump(150);
    EXPECT_EQ(g->DateScaler()->Start(), kMon);
    EXPECT_EQ(g->TreeView()->TopItem(), rows[0]);
    ti::MouseUp(g->GA(), mbLeft, -30, 2);
}

TEST_F(Interaction, ItemsDraggedAfterTheScaleSteppedFollowThePointer) {
    TxoDataEntity_Stint* e = Item(rows[2], kMon + 3, kMon + 4);
    Paint();
    const TRect r = R(e);
    const int x = (r.Left + r.Right) / 2, y = MidY(2);
    ti::MouseDown(g->GA(), mbLeft, x, y);
    ti::MouseMove(g->GA(), g->GA()->Width() + 10, y);
    ti::Pump(400);
    ti::MouseMove(g->GA(), x, y); // back over the pixel of the press: other times are there now
    // The date now under the press pixel, minus the date at the press. More than half a day means
    // the scale really stepped.
    const TDateTime diff = g->DateScaler()->PixelToDate(x) - g->MouseDownDateTime();
    ASSERT_GT(diff, 0.5);
    ti::MouseUp(g->GA(), mbLeft, x, y);
    // The item moves by the stepped amount. The 0.05-day tolerance allows for snapping.
    EXPECT_NEAR(e->Start(), kMon + 3 + diff, 0.05);
}

TEST_F(Interaction, DrawingADependency) {
    TxoDataEntity_Stint* a = Item(rows[0], kMon + 1, kMon + 2);
    TxoDataEntity_Stint* b = Item(rows[3], kMon + 5, kMon + 6);
    Paint();
    TxoDataEntity_Stint *first = nullptr, *second = nullptr;
    // The handler records both ends and adds a link between them.
    g->SetOnDependencyAction([&](TxoDataEntity_Stint* f, TxoDataEntity_Stint* s) {
        first = f, second = s;
        TxoDataEntity_Link* l = g->AddLink();
        l->SetLinkOwner(f);
        l->SetLinkedTo(s);
    });
    g->SetStickyMode(smDependency);
    const TRect ra = R(a), rb = R(b);
    const int x0 = (ra.Left + ra.Right) / 2, y0 = MidY(0);
    ti::MouseMove(g->GA(), x0, y0);
    EXPECT_EQ(g->GA()->Cursor(), g->DefaultLinkCursor());
    ti::MouseDown(g->GA(), mbLeft, x0, y0);
    EXPECT_EQ(g->GetMouseMoveMode(), TGantMouseMoveMode::mmDependency);
    EXPECT_EQ(g->StickyMode(), smNone);
    ti::Pump();
    TakeClean();
    const int x1 = (rb.Left + rb.Right) / 2, y1 = MidY(3);
    ti::MouseMove(g->GA(), x1, y1);
    // The band leaves the press point horizontally.
    int changed = 0;
    // Counts pixels on the press row, between the press and just short of the target, that differ
    // from the clean picture.
    for (int x = x0; x < x1 - 10; ++x) changed += ti::ShownPixel(g->GA(), x, y0) != CleanAt(x, y0);
    EXPECT_GT(changed, 10);
    ti::MouseUp(g->GA(), mbLeft, x1, y1);
    EXPECT_EQ(first, a);
    EXPECT_EQ(second, b);
    EXPECT_EQ(g->GetLinks()->Count(), 1);
    ti::Pump();
    changed = 0;
    // After the release and a pump, a strip three pixels above the press row matches the clean
    // picture again.
    for (int x = x0 + 5; x < x0 + 15; ++x) changed += ti::ShownPixel(g->GA(), x, y0 - 3) != CleanAt(x, y0 - 3);
    EXPECT_EQ(changed, 0);
    // A release on empty space makes no dependency.
    first = nullptr;
    g->SetStickyMode(smDependency);
    Drag(x0, y0, X(kMon + 10), MidY(4));
    EXPECT_EQ(first, nullptr);
}

TEST_F(Interaction, KeyboardMovesTheActiveItem) {
    TxoDataEntity_Stint* a = Item(rows[1], kMon + 1, kMon + 2);
    TxoDataEntity_Stint* b = Item(rows[1], kMon + 3, kMon + 4);
    TxoDataEntity_Stint* c = Item(rows[1], kMon + 6, kMon + 7);
    // d lies in row 2 under b's time, and the key Down from b makes d active.
    TxoDataEntity_Stint* d = Item(rows[2], kMon + 3.2, kMon + 3.6);
    Paint();
    auto* area = static_cast<TWinControl*>(g->GA());
    ti::Click(g->GA(), X(kMon + 1.5), MidY(1));
    ASSERT_EQ(g->ActiveDataEntity(), a);
    struct Step {
        uint16_t key;
        TxoDataEntity_Stint* active;
    } steps[] = {{VK_RIGHT, b}, {VK_RIGHT, c}, {VK_RIGHT, c}, {VK_LEFT, b}, {VK_HOME, a}, {VK_END, c}, {VK_LEFT, b}, {VK_DOWN, d}};
    for (const Step& s : steps) {
        ti::PressKey(area, s.key);
        EXPECT_EQ(g->ActiveDataEntity(), s.active) << s.key;
        EXPECT_TRUE(s.active->Selected());
    }
    // Navigation moves the selection, so b is no longer selected.
    EXPECT_FALSE(b->Selected());
    // Ctrl+space toggles the active item's selection; space alone makes it the only one.
    c->SetSelected(true);
    // With c and d selected, Ctrl+space deselects d, the active item, and leaves c. The second
    // Ctrl+space selects d again, and space alone leaves only d.
    ti::PressKey(area, VK_SPACE, TShiftState{ssCtrl});
    EXPECT_FALSE(d->Selected());
    EXPECT_TRUE(c->Selected());
    ti::PressKey(area, VK_SPACE, TShiftState{ssCtrl});
    EXPECT_TRUE(d->Selected());
    ti::PressKey(area, VK_SPACE);
    EXPECT_TRUE(d->Selected());
    EXPECT_FALSE(c->Selected());
    // Down with nothing in the row below clears the active item.
    ti::PressKey(area, VK_DOWN);
    EXPECT_EQ(g->ActiveDataEntity(), nullptr);
    // The application chooses the layer; out-of-range answers navigate nowhere.
    g->SetOnKeyNavigateDataList([](TxoGant_ComBasic*, TGantRow*) { return 7; });
    ti::Click(g->GA(), X(kMon + 1.5), MidY(1));
    ti::PressKey(area, VK_RIGHT);
    EXPECT_EQ(g->ActiveDataEntity(), a);
    g->SetOnKeyNavigateDataList([](TxoGant_ComBasic*, TGantRow*) { return -3; });
    ti::PressKey(area, VK_RIGHT);
    EXPECT_EQ(g->ActiveDataEntity(), a);
    g->PerformGantAreaKeyfunction(VK_RIGHT, {});
    EXPECT_EQ(g->ActiveDataEntity(), nullptr);
}

TEST_F(Interaction, MakeSureInView) {
    TxoDataEntity_Stint* e = Item(rows[1], kMon + 20, kMon + 21);
    g->SetActiveDataEntity(e);
    // The window is moved so it ends at the active item's stop, kMon+21.
    g->MakeSureActiveInView();
    EXPECT_NEAR(g->DateScaler()->Stop(), kMon + 21, 1e-6);
    Item(rows[2], kMon + 30, kMon + 31);
    Item(rows[2], kMon + 33, kMon + 35);
    // Row 2's items span kMon+30..kMon+35, and the window is fitted to exactly that span.
    g->MakeSureRowInView(RowOf(rows[2]));
    EXPECT_NEAR(g->DateScaler()->Start(), kMon + 30, 1e-6);
    EXPECT_NEAR(g->DateScaler()->Stop(), kMon + 35, 1e-6);
    // A row with no items and a null row both leave the window where it was.
    g->MakeSureRowInView(RowOf(rows[4])); // no items: nothing
    g->MakeSureRowInView(nullptr);
    EXPECT_NEAR(g->DateScaler()->Start(), kMon + 30, 1e-6);
}

TEST_F(Interaction, HandlersThatDeleteItemsMidDrag) {
    TxoDataEntity_Stint* a = Item(rows[0], kMon + 1, kMon + 2);
    TxoDataEntity_Stint* b = Item(rows[1], kMon + 1, kMon + 2);
    TxoDataEntity_Stint* c = Item(rows[2], kMon + 1, kMon + 2);
    for (auto* e : {a, b, c}) e->SetSelected(true);
    Paint();
    // The first row change removes every other dragged item.
    g->SetOnTimeChangeRow([&](TxoGant_ComBasic* gg, TxoDataEntity_Stint* item, TGantRow*, TGantRow*, TDateTime, TDateTime) {
        if (item == a) {
            gg->RemoveStint(b);
            gg->RemoveStint(c);
        }
        gg->RemoveStint(item);
    });
    const int x = X(kMon + 1.5);
    Drag(x, MidY(0), x + 10, MidY(3));
    // All three dragged items are gone from their rows.
    EXPECT_EQ(RowOf(rows[0])->Layer(0)->Count() + RowOf(rows[1])->Layer(0)->Count() + RowOf(rows[2])->Layer(0)->Count(), 0);
    // A click handler that deletes the pressed item.
    TxoDataEntity_Stint* d = Item(rows[3], kMon + 1, kMon + 2);
    Paint();
    // The click handler removes the pressed item while the drag that follows is still going on.
    g->SetOnClickGantArea([&](TxoGant_ComBasic* gg, TxoDataEntity_Stint* item) {
        if (item) gg->RemoveStint(item);
    });
    Drag(x, MidY(3), x + 30, MidY(3));
    EXPECT_EQ(RowOf(rows[3])->Layer(0)->Count(), 0);
    (void)d;
}

TEST_F(Interaction, AMoveOutOfTheAreaBecomesDragAndDrop) {
    TxoDataEntity_Stint* e = Item(rows[1], kMon + 2, kMon + 4);
    Paint();
    const TRect r = R(e);
    const int x = (r.Left + r.Right) / 2, y = MidY(1), w = g->GA()->Width();
    for (bool option : {false, true}) {
        SCOPED_TRACE(option);
        g->SetStartDragWhenTimeMoveOutside(option);
        // Automatic scrolling is off, so the pointer past the edge does not step the scale.
        g->SetTimeItemAutoScroll(ttiaNone);
        ti::MouseDown(g->GA(), mbLeft, x, y);
        ti::MouseMove(g->GA(), w + 20, y); // within 25 pixels: still a move
        EXPECT_EQ(g->GetMouseMoveMode(), TGantMouseMoveMode::mmMove);
        // 30 pixels past the edge is beyond the 25-pixel margin. With the option on, the move
        // becomes a drag and drop with no outline.
        ti::MouseMove(g->GA(), w + 30, y);
        EXPECT_EQ(g->GetMouseMoveMode(), option ? TGantMouseMoveMode::mmNone : TGantMouseMoveMode::mmMove);
        EXPECT_EQ(g->GA()->Dragging(), option);
        EXPECT_EQ(g->OutlineOnScreen(), !option);
        ti::MouseUp(g->GA(), mbLeft, w + 30, y);
        ti::Pump();
        EXPECT_FALSE(g->GA()->Dragging());
        if (option) {
            EXPECT_EQ(e->Start(), kMon + 2) << "the chart leaves the drop to the application";
        }
        e->SetStart(kMon + 2);
        e->SetStop(kMon + 4);
        e->DoInfoPush();
        Paint();
    }
}

TEST_F(Interaction, ItemsTheApplicationMayNotEditStayPut) {
    TxoDataEntity_Stint* e = Item(rows[1], kMon + 2, kMon + 4);
    Paint();
    int asked = 0;
    // Each time it is asked, the handler marks the item as not editable.
    g->SetOnBeforeCanEditItem_Stint([&](TObject*, TxoDataEntity* d) {
        ++asked;
        d->SetCanEdit(false);
    });
    const TRect r = R(e);
    // The left grip, the middle and the right grip are each dragged. None of them changes the
    // times.
    for (int x : {r.Left + 1, (r.Left + r.Right) / 2, r.Right - 1}) {
        Drag(x, MidY(1), x + 40, MidY(2));
        EXPECT_EQ(e->Start(), kMon + 2);
        EXPECT_EQ(e->Stop(), kMon + 4);
    }
    EXPECT_GE(asked, 3);
    EXPECT_TRUE(e->Selected()) << "it can still be selected";
}

TEST_F(Interaction, MoveOver12Then24KeepsTheTimeOfDay) {
    Window(kMon, kMon + 6);
    TxoDataEntity_Stint* e = Item(rows[1], kMon + 1 + 9 * kOneHour, kMon + 1 + 17 * kOneHour);
    g->SetMoveOver12Then24(true);
    Paint();
    const TRect r = R(e);
    // Width in pixels of one hour. The drag covers 37 of them.
    const int x = (r.Left + r.Right) / 2, perHour = X(kMon + 1) - X(kMon + 1 - kOneHour);
    Drag(x, MidY(1), x + perHour * 37, MidY(1)); // about a day and a half
    const double days = e->Start() - (kMon + 1 + 9 * kOneHour);
    // The start moves by whole days, keeping its 9:00 time of day, and the length stays 8 hours.
    EXPECT_NEAR(days, std::round(days), 1e-9);
    EXPECT_GE(days, 1);
    EXPECT_NEAR(e->Stop() - e->Start(), 8 * kOneHour, 1e-9);
}

TEST_F(Interaction, AnItemHandedToAnotherRowKeepsItsLinksAndIsDrawnThere) {
    TxoDataEntity_Stint* a = Item(rows[1], kMon + 2, kMon + 3);
    TxoDataEntity_Stint* b = Item(rows[4], kMon + 6, kMon + 7);
    TxoDataEntity_Link* l = g->AddLink();
    l->SetLinkOwner(a);
    l->SetLinkedTo(b);
    g->SetOnTimeChangeRow([](TxoGant_ComBasic*, TxoDataEntity_Stint* e, TGantRow*, TGantRow* to, TDateTime s, TDateTime t) {
        e->SetStart(s);
        e->SetStop(t);
        // Moves the item to the end of the target row's layer 0, with LoadedCount as the index,
        // and then pushes the new times.
        e->ChangeOwner(to->Layer(0), to->Layer(0)->LoadedCount());
        e->DoInfoPush();
    });
    Paint();
    const TRect r = R(a);
    const int x = (r.Left + r.Right) / 2;
    Drag(x, MidY(1), x + 53, MidY(3));
    EXPECT_EQ(a->Row(), RowOf(rows[3]));
    EXPECT_EQ(g->GetLinks()->Count(), 1);
    Paint();
    const TRect moved = R(a);
    EXPECT_GE(moved.Top, RowOf(rows[3])->Rect().Top);
    EXPECT_LE(moved.Bottom, RowOf(rows[3])->Rect().Bottom);
    // The item's colour 0x0000FF is at the centre of its new rectangle and not 10 pixels left of
    // its old centre.
    EXPECT_EQ(At((moved.Left + moved.Right) / 2, (moved.Top + moved.Bottom) / 2), TColor(0x0000FF));
    EXPECT_NE(At((r.Left + r.Right) / 2 - 10, (r.Top + r.Bottom) / 2), TColor(0x0000FF)) << "gone from the old row";
}

TEST_F(Interaction, AReleaseWhoseChangeFailsStillEndsTheDrag) {
    TxoDataEntity_Stint* e = Item(rows[1], kMon + 2, kMon + 4);
    Paint();
    std::vector<String> reported;
    TShowMessageHandler previous = SetShowMessageHandler([&](const String& s) { reported.push_back(s); });
    int ups = 0;
    g->SetOnGantAreaMouseUp([&](TObject*, TMouseButton, TShiftState, int, int) { ++ups; });
    g->SetOnTimeChangeRow([](TxoGant_ComBasic*, TxoDataEntity_Stint*, TGantRow*, TGantRow*, TDateTime, TDateTime) {
        // The exception from the handler is passed to the message handler as its text.
        throw Exception("the plan is locked");
    });
    const TRect r = R(e);
    const int x = (r.Left + r.Right) / 2;
    Drag(x, MidY(1), x, MidY(3));
    // The previous message handler is put back before the checks, so a failing check does not
    // leave it replaced.
    SetShowMessageHandler(previous);
    EXPECT_EQ(reported, std::vector<String>{"the plan is locked"});
    EXPECT_EQ(ups, 1) << "the release is still reported";
    EXPECT_EQ(g->GetMouseMoveMode(), TGantMouseMoveMode::mmNone);
    EXPECT_FALSE(g->OutlineOnScreen());
    // The item stays in its own row.
    EXPECT_EQ(e->Row(), RowOf(rows[1]));
    // The next drag works as usual.
    g->SetOnTimeChangeRow(nullptr);
    TDateTime ws, we;
    ExpectedMove(e, x, x + 40, ws, we);
    Drag(x, MidY(1), x + 40, MidY(1));
    EXPECT_NEAR(e->Start(), ws, 1e-9);
}

TEST_F(Interaction, AutoScrollScrollsTheGridInGridMode) {
    g->SetUseGridNotTree(true);
    Paint();
    TxoDataEntity_Stint* first = nullptr;
    for (int i = 0; i < 60; ++i) {
        TxoDataEntity_GridTreeNode* n = g->GridNode_Add(nullptr);
        TxoDataEntity_Stint* e = g->GridNode_AddStint(n, 0);
        e->SetStart(kMon + 2);
        e->SetStop(kMon + 4);
        e->DoInfoPush();
        if (!first) first = e;
    }
    Paint();
    const TRect r = R(first);
    ASSERT_GE(r.Top, 0);
    // The grid's Top is expected to grow once the auto scroll has run.
    const int top0 = g->Grid()->MainGrid()->Top(), h = g->GA()->Height();
    ti::MouseDown(g->GA(), mbLeft, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    ti::MouseMove(g->GA(), (r.Left + r.Right) / 2, h - 2);
    EXPECT_TRUE(g->ScrollTimerRunning());
    ti::Pump(260);
    EXPECT_GT(g->Grid()->MainGrid()->Top(), top0);
    ti::MouseUp(g->GA(), mbLeft, (r.Left + r.Right) / 2, h / 2);
    EXPECT_FALSE(g->ScrollTimerRunning());
}
