// Dragging items across hidden weekends and nights, at several zoom levels: the item lands at
// the times of the pointer's position (the time between the press and the pointer, snapped),
// the outline follows the pointer pixel by pixel without jumping, the hint tells the times the
// release gives, and a fast drag gives the same result as a slow one.
#include "GanttTestKit.h"

#include "foundation/xoGraphStuff.h"

#include <cstdlib>
#include <string>
#include <vector>

using namespace gantttest;
namespace ti = xo::test;

namespace {
// Checks that moving or resizing a Gantt item, in a date scaler with hidden weekdays and/or hours,
// ends at the times the pointer's pixel offset gives. Each case sets the hidden time and window
// through Configure and adds an item. The expected times come from the PixelToDate difference
// between press and release, snapped by a TSnapHandler. The item is then dragged once in a single
// move and once pixel by pixel. During the slow drag the screen is compared with a picture
// rendered right after the press, to find the outline and any trace it leaves. After each drag the
// item is reset and repainted, so every drag starts from the same times.
constexpr TDateTime kOneHour = 1.0 / 24, kOneMinute = 1.0 / 1440;

struct HiddenCase {
    const char* name;
    TxoHiddenDays days;
    TxoHiddenHours hours;
    TDateTime from, to; // the scaler's window
};

// Hides hours 0 to 5 and 20 to 23, so each day shows only 6:00 up to 20:00.
TxoHiddenHours Nights() {
    TxoHiddenHours h;
    for (int i = 0; i < 6; ++i) h.Include(TxoHiddenHoursEnum(i));
    for (int i = 20; i < 24; ++i) h.Include(TxoHiddenHoursEnum(i));
    return h;
}

class HiddenDrag : public GanttFixture {
protected:
    void SetUp() override {
        GanttFixture::SetUp();
        g->SetDrawLongLines(false);
        for (int i = 0; i < 3; ++i) rows.push_back(Node(nullptr, "Row " + std::to_string(i)));
        // Only hints given with a null object are stored, and the tests compare against the last
        // one stored.
        g->SetOnHintInfo([this](TObject* o, TDateTime s, TDateTime e, TDateTime) {
            if (!o) hintStart = s, hintStop = e;
        });
        Paint();
    }
    void Configure(const HiddenCase& c) {
        g->DateScaler()->SetHiddenDays(c.days);
        g->DateScaler()->SetHiddenHours(c.hours);
        Window(c.from, c.to);
        g->DateScaler()->SetStop(c.to); // hiding time kept the time per pixel: set the window again
        Paint();
    }
    int MidY(int row) {
        TRect r = RowOf(rows[size_t(row)])->Rect();
        return r.Top + (r.Bottom - r.Top) / 2;
    }
    // Shifts both ends by the date span between the two pixels, so any hidden time between them is
    // included. For example, a press at Fri 16:30 and a release at Mon 09:00 shift the Fri 15:00
    // start by 2 days 16.5 hours, to Mon 07:30. The start is then snapped to 5 minutes and the
    // stop to 1 minute, at a one-pixel resolution.
    void Expected(TxoDataEntity_Stint* e, int x0, int x1, TDateTime& start, TDateTime& stop) {
        TxoDateScaler* s = g->DateScaler();
        start = e->Start() + (s->PixelToDate(x1) - s->PixelToDate(x0));
        stop = e->Stop() + (s->PixelToDate(x1) - s->PixelToDate(x0));
        TSnapHandler snap;
        snap.SetStartSnap(5 * kOneMinute), snap.SetStopSnap(kOneMinute);
        snap.SetStartSnapONOFF(true), snap.SetStopSnapONOFF(true);
        snap.SetCurrentScreenResolution(s->PixelLenToDate(1));
        snap.SnapMove(start, stop);
    }
    void Drag(int x0, int y0, int x1, int y1, int steps) {
        ti::MouseDown(g->GA(), mbLeft, x0, y0);
        // Integer interpolation, so with steps 1 the only move goes straight to x1.
        for (int i = 1; i <= steps; ++i) ti::MouseMove(g->GA(), x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
        ti::MouseUp(g->GA(), mbLeft, x1, y1);
    }
    // Pixels of column x between the rows y0..y1 that differ from the clean picture.
    int ColumnChanged(int x, int y0, int y1) {
        int n = 0;
        // A pixel counts when the shown colour differs from the clean bitmap taken after the
        // press.
        for (int y = y0; y <= y1; ++y) n += ti::ShownPixel(g->GA(), x, y) != clean->Canvas()->Pixels(x, y);
        return n;
    }
    std::vector<TxoDataEntity_Tree*> rows;
    std::unique_ptr<TBitmap> clean;
    TDateTime hintStart = 0, hintStop = 0;
};

// Items are placed on this day, so drags to the right reach into the following days.
const TDateTime kFri = kMon + 4;
} // namespace

TEST_F(HiddenDrag, MovesLandAtThePointersTimesFastOrSlow) {
    const HiddenCase cases[] = {
        {"weekends, two weeks", TxoHiddenDays{thdSAT, thdSUN}, {}, kMon, kMon + 14},
        {"weekends, five days", TxoHiddenDays{thdSAT, thdSUN}, {}, kMon + 3, kMon + 10},
        {"weekends and nights, one week", TxoHiddenDays{thdSAT, thdSUN}, Nights(), kMon + 1, kMon + 9},
        {"nights, three days", {}, Nights(), kMon + 3, kMon + 6},
    };
    for (const HiddenCase& c : cases) {
        SCOPED_TRACE(c.name);
        Configure(c);
        TxoDataEntity_Stint* e = Item(rows[1], kFri + 15 * kOneHour, kFri + 18 * kOneHour);
        Paint();
        const TRect r = g->RectFromDataEntity(e);
        ASSERT_GT(r.Right, r.Left);
        const int x0 = (r.Left + r.Right) / 2, y = MidY(1);
        const int w = g->GA()->Width();
        // Over the hidden time to the right, and back to the left of the press.
        for (int x1 : {std::min(w - 10, x0 + (w - x0) * 2 / 3), std::max(10, x0 - x0 / 2)}) {
            SCOPED_TRACE("to x " + std::to_string(x1));
            TDateTime ws, we;
            Expected(e, x0, x1, ws, we);
            // Fast: one move.
            Drag(x0, y, x1, y, 1);
            const TDateTime fastStart = e->Start(), fastStop = e->Stop();
            EXPECT_NEAR(fastStart, ws, 1e-9);
            EXPECT_NEAR(fastStop, we, 1e-9);
            // DoInfoPush and Paint follow the reset so the next drag's press finds the item at its
            // original place.
            e->SetStart(kFri + 15 * kOneHour);
            e->SetStop(kFri + 18 * kOneHour);
            e->DoInfoPush();
            Paint();
            // Slow: pixel by pixel, the outline's left edge always at the pointer's offset.
            ti::MouseDown(g->GA(), mbLeft, x0, y);
            ti::Pump();
            // Rendered after the press is pumped, so anything the press itself draws is part of
            // the clean picture and only later outline moves show as changes.
            clean = std::make_unique<TBitmap>();
            ti::Render(g->GA(), clean.get());
            const int dir = x1 > x0 ? 1 : -1;
            int jumps = 0, missing = 0;
            for (int x = x0 + dir; x != x1 + dir; x += dir) {
                ti::MouseMove(g->GA(), x, y);
                // Only every 9th pixel and the last one are checked, so the column 9 pixels behind
                // is the previous checked edge.
                if ((x - x0) % 9 != 0 && x != x1) continue;
                // With the left edge following the pointer's offset, the outline must change this
                // column.
                const int left = r.Left + (x - x0);
                missing += ColumnChanged(left, r.Top + 1, r.Bottom - 1) == 0;
                // The previous edge must be back to clean, unless the outline's current right edge
                // happens to lie there.
                jumps += ColumnChanged(left - 9 * dir, r.Top + 1, r.Bottom - 1) != 0 &&
                         left - 9 * dir != r.Right + (x - x0); // only the outline's own right edge may be there
            }
            EXPECT_EQ(missing, 0) << "the outline is where the pointer put it";
            EXPECT_EQ(jumps, 0) << "no trace of the outline behind it";
            EXPECT_NEAR(hintStart, ws, 1e-9) << "the hint tells where the release puts the item";
            EXPECT_NEAR(hintStop, we, 1e-9);
            ti::MouseUp(g->GA(), mbLeft, x1, y);
            // The release after the slow drag must give exactly what the single move gave.
            EXPECT_DOUBLE_EQ(e->Start(), fastStart);
            EXPECT_DOUBLE_EQ(e->Stop(), fastStop);
            e->SetStart(kFri + 15 * kOneHour);
            e->SetStop(kFri + 18 * kOneHour);
            e->DoInfoPush();
            Paint();
        }
        // Removed so each case starts with no item left from the previous one.
        g->RemoveStint(e);
    }
}

TEST_F(HiddenDrag, ResizingOverHiddenTimeFollowsThePointer) {
    const HiddenCase cases[] = {
        {"weekends, two weeks", TxoHiddenDays{thdSAT, thdSUN}, {}, kMon, kMon + 14},
        {"weekends and nights, one week", TxoHiddenDays{thdSAT, thdSUN}, Nights(), kMon + 1, kMon + 9},
    };
    for (const HiddenCase& c : cases) {
        SCOPED_TRACE(c.name);
        Configure(c);
        TxoDataEntity_Stint* e = Item(rows[0], kFri + 10 * kOneHour, kFri + 16 * kOneHour);
        Paint();
        const TRect r = g->RectFromDataEntity(e);
        // The press is on the last pixel inside the right edge, and the target is up to 60 pixels
        // further, kept 5 pixels inside the area.
        const int y = MidY(0), x0 = r.Right - 1, x1 = std::min(g->GA()->Width() - 5, r.Right + 60);
        // The start stays put; the expected stop is the date under the right edge shifted by the
        // pointer's offset, then snapped.
        TDateTime a = e->Start(), b = g->DateScaler()->PixelToDate(r.Right + (x1 - x0));
        TSnapHandler snap;
        snap.SetStartSnap(5 * kOneMinute), snap.SetStopSnap(kOneMinute);
        snap.SetStartSnapONOFF(true), snap.SetStopSnapONOFF(true);
        snap.SetCurrentScreenResolution(g->DateScaler()->PixelLenToDate(1));
        snap.Snap(a, b);
        // One jump to the target, then one move per pixel; both must give the same stop.
        for (int steps : {1, x1 - x0}) {
            Drag(x0, y, x1, y, steps);
            EXPECT_NEAR(e->Stop(), b, 1e-9) << steps << " steps";
            // kMon + 7 is seven days after kMon, so the stop must land at or after that day, past
            // the hidden days in between.
            EXPECT_GE(e->Stop(), kMon + 7) << "past the weekend";
            e->SetStop(kFri + 16 * kOneHour);
            e->DoInfoPush();
            Paint();
        }
        g->RemoveStint(e);
    }
}
