// Painting of the date scaler through the real paint path: pixels probed where the geometry
// puts ticks, boxes, labels, buttons, the indicator and the focus rectangle, on screen and
// printed at twice the scale.
#include "tests/scaler/ScalerTestKit.h"
#include "scaler/xoScaler.h"

#include "platform/plDateUtils.h"
#include "platform/plDisplay.h"
#include "platform/plForms.h"
#include "platform/plTestInput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace {
using xo::test::Pump;

const TDateTime kMon = EncodeDate(2014, 9, 22);
constexpr TColor kGrey = 0x808080;

class Painting : public ::testing::Test {
protected:
    void SetUp() override {
        s = scalertest::ShowHorizontalScaler(form, 800, 700);
        Window(kMon, ScaleWeekAndDay);
    }
    void TearDown() override { xo::test::ReleaseButtons(); }
    void Window(TDateTime a, double scale) {
        s->SetStart(a);
        s->SetScale(scale);
        Pump();
    }
    TColor At(int x, int y) const { return xo::test::ShownPixel(s, x, y); }
    TColor Back() const { return ColorToRGB(s->Color()); }
    const TScaleMark* Mark(const TScaleMarkList& list, TDateTime d) const {
        for (const auto& m : list)
            if (std::fabs(m->DateTime - d) < 1e-9) return m.get();
        return nullptr;
    }
    // Whether the rectangle holds a pixel darker than the background (ink of a text).
    bool Ink(int x1, int y1, int x2, int y2) const {
        for (int y = y1; y < y2; ++y)
            for (int x = x1; x < x2; ++x) {
                TColor c = At(x, y);
                if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 128) return true;
            }
        return false;
    }
    std::unique_ptr<TForm> form;
    TxoDateScaler* s = nullptr;
};
} // namespace

TEST_F(Painting, TicksAtThePixelsOfTheirMarks) {
    // Days are short marks (5 pixels), weeks long ones (15 pixels), drawn up from the bottom.
    const int wed = s->DateToPixel(kMon + 2);
    const int nextMon = s->DateToPixel(kMon + 7);
    ASSERT_TRUE(Mark(s->ShortScaleMarkDrawList(), kMon + 2));
    ASSERT_TRUE(Mark(s->LongScaleMarkDrawList(), kMon + 7));
    EXPECT_EQ(At(wed, 44), clBlack);
    EXPECT_EQ(At(wed, 41), clBlack);
    EXPECT_EQ(At(wed, 40), Back());
    EXPECT_EQ(At(wed + 1, 42), Back());
    EXPECT_EQ(At(nextMon, 31), clBlack);
    EXPECT_EQ(At(nextMon, 29), Back());
    // The pixel lists owners draw grid lines from.
    ASSERT_EQ(s->ShortLinePos().size(), s->ShortScaleMarkDrawList().size());
    for (size_t i = 0; i < s->ShortLinePos().size(); ++i)
        EXPECT_EQ(s->ShortLinePos()[i], int(Round(s->ShortScaleMarkDrawList()[i]->Pixel)));
    ASSERT_EQ(s->LongLinePos().size(), s->LongScaleMarkDrawList().size());
}

TEST_F(Painting, HiddenMarksHaveNoTick) {
    s->SetHiddenDays(TxoHiddenDays{thdSAT, thdSUN});
    Window(kMon, ScaleWeekAndDay);
    // Friday's tick, then Monday's one day later; nothing where Saturday would have been.
    const int fri = s->DateToPixel(kMon + 4);
    const int mon = s->DateToPixel(kMon + 7);
    EXPECT_NEAR(mon - fri, 1 / ScaleWeekAndDay, 1);
    EXPECT_EQ(At(fri, 42), clBlack);
    EXPECT_EQ(At(mon, 42), clBlack);
    for (int x = fri + 1; x < mon; ++x)
        EXPECT_NE(At(x, 43), clBlack) << x;
    // Hidden marks are listed for owners all the same.
    EXPECT_EQ(s->ShortLinePos().size(), s->ShortScaleMarkDrawList().size());
}

TEST_F(Painting, BoxesInsteadOfTicks) {
    s->SetLookAndFeel(tlfBoxed);
    Pump();
    const int wed = s->DateToPixel(kMon + 2);
    const int nextMon = s->DateToPixel(kMon + 7);
    EXPECT_EQ(At(300, 15), kGrey);
    EXPECT_EQ(At(300, 30), kGrey);
    EXPECT_EQ(At(wed, 40), kGrey); // short box line from the lower line to the bottom
    EXPECT_EQ(At(wed, 44), kGrey);
    EXPECT_EQ(At(nextMon, 20), kGrey); // long box line between the two lines
    EXPECT_NE(At(wed, 20), kGrey);
}

TEST_F(Painting, VerticalTicksAtTheRightEdge) {
    s->SetHorizontal(false);
    s->SetBounds(0, 0, 60, 600);
    Window(kMon, ScaleWeekAndDay);
    const int wed = s->DateToPixel(kMon + 2);
    EXPECT_EQ(At(58, wed), clBlack);
    EXPECT_EQ(At(56, wed), clBlack);
    EXPECT_EQ(At(54, wed), Back());
    const int nextMon = s->DateToPixel(kMon + 7);
    EXPECT_EQ(At(46, nextMon), clBlack);
    EXPECT_EQ(At(44, nextMon), Back());
}

TEST_F(Painting, LabelsThatWouldCrowdThePreviousOneAreDropped) {
    TBitmap probe(10, 10);
    probe.Canvas()->Font()->Assign(s->TextFont1());
    const int w = probe.Canvas()->TextWidth("abcd");
    s->SetOnUserStringShort([](TDateTime, TDateTime, String& text, TScalerFont&) { text = "abcd"; });
    s->SetOnUserStringLong([](TDateTime, TDateTime, String& text, TScalerFont&) { text = ""; });
    for (int room : {w + 7, w + 5}) {
        Window(kMon, 1.0 / room); // one day per `room` pixels
        ASSERT_EQ(s->SmallStep(), kScale1Day);
        for (int i = 0; i < 8; ++i) {
            int centre = i * room + room / 2;
            bool drawn = Ink(centre - w / 2 + 1, 31, centre + w / 2 - 1, 41);
            bool expected = room == w + 7 || i % 2 == 0;
            EXPECT_EQ(drawn, expected) << "room " << room << " label " << i;
        }
    }
}

TEST_F(Painting, ScrollButtons) {
    // The back button's base (its right side) is dark, the forward button's base light.
    EXPECT_EQ(At(20, 10), kGrey);
    EXPECT_EQ(At(781, 10), clWhite);
    EXPECT_EQ(s->UpButtonRect(), TRect(1, 1, 20, 20));
    EXPECT_EQ(s->DownButtonRect(), TRect(781, 1, 800, 20));
    // Held, the colours change places.
    xo::test::MouseDown(s, mbLeft, 10, 10);
    Pump();
    EXPECT_EQ(At(20, 10), clWhite);
    xo::test::MouseUp(s, mbLeft, 10, 10);
    Pump();
    EXPECT_EQ(At(20, 10), kGrey);
    s->SetScrollButtons(tsbSmall);
    Pump();
    EXPECT_EQ(At(12, 6), kGrey);
    EXPECT_EQ(s->UpButtonRect(), TRect(1, 1, 12, 12));
    s->SetScrollButtons(tsbOff);
    Pump();
    EXPECT_EQ(At(12, 6), Back());
    EXPECT_EQ(s->UpButtonRect(), TRect(-1, -1, -1, -1));
    EXPECT_EQ(s->DownButtonRect(), TRect(-1, -1, -1, -1));
}

TEST_F(Painting, VerticalScrollButtons) {
    s->SetHorizontal(false);
    s->SetBounds(0, 0, 60, 600);
    Pump();
    EXPECT_EQ(s->UpButtonRect(), TRect(1, 1, 20, 20));
    EXPECT_EQ(s->DownButtonRect(), TRect(1, 580, 20, 600));
    EXPECT_EQ(At(10, 20), kGrey);    // the up button's base
    EXPECT_EQ(At(10, 580), clWhite); // the down button's base
}

TEST_F(Painting, NormalIndicatorShowsTheWindowWithinItsMonths) {
    // Monday 2014-09-22 for 800 px of 0.01 days (8 days): the window within September (the
    // line spans it up to the first of October), from 21/30 to 29/30 of the line.
    Window(kMon, 0.01);
    String shown;
    s->SetOnInfoStringEvent([&](String& text, TScalerFont&) {
        shown = text;
        text = "";
    });
    s->Invalidate();
    Pump();
    // The window ends on 30 September at midnight: September alone holds it.
    EXPECT_EQ(shown, "2014 " + FormatDateTime("mmm", kMon));
    // Without text the line runs from 43 over 724 pixels; green from 550 to 743.
    EXPECT_EQ(At(549, 5), ColorToRGB(clBtnHighlight));
    EXPECT_EQ(At(550, 5), clGreen);
    EXPECT_EQ(At(743, 5), clGreen);
    EXPECT_EQ(At(744, 5), ColorToRGB(clBtnHighlight));
    EXPECT_EQ(At(600, 6), ColorToRGB(clBtnShadow));
    s->SetIndicatorOn(false);
    s->Invalidate();
    Pump();
    EXPECT_EQ(At(600, 5), Back());
}

TEST_F(Painting, ColourfulIndicatorBarsAroundTheMiddle) {
    // 2 days of window: the day bar is capped at 100, the week bar 29 and the month bar 7 long
    // on each side, the year bar 1; the last drawn covers the others.
    s->SetIndicatorStyle(isColorfull);
    Window(kMon, 2.0 / 800);
    EXPECT_EQ(At(400 - 100, 7), clBlack); // frame of the 100-pixel extent
    EXPECT_EQ(At(400 - 50, 7), clGreen);  // only the day bar reaches here
    EXPECT_EQ(At(400 - 20, 7), clYellow); // week bar
    EXPECT_EQ(At(400 - 5, 7), clRed);     // month bar
    EXPECT_EQ(At(400, 7), clBlue);        // year bar
}

TEST_F(Painting, FocusRectangleWhenFocused) {
    auto changed = [&] {
        int n = 0;
        for (int x = 100; x < 140; ++x)
            if (At(x, 0) != Back()) ++n;
        return n;
    };
    EXPECT_EQ(changed(), 0);
    s->SetFocus();
    Pump();
    EXPECT_TRUE(s->Focused());
    EXPECT_GE(changed(), 10);
}

TEST_F(Painting, UserDrawHooksComeBeforeTheLabelsAndAfterEverythingElse) {
    TRect given;
    TxoDateScaler* caller = nullptr;
    s->SetOnUserDrawBackground([&](TxoDateScaler* c, TCanvas* canvas, const TRect& r) {
        caller = c;
        given = r;
        canvas->Brush()->SetColor(clYellow);
        canvas->FillRect(r);
    });
    s->SetOnUserDrawForeground([&](TxoDateScaler*, TCanvas* canvas, const TRect&) {
        canvas->Brush()->SetColor(clBlue);
        canvas->FillRect(TRect(600, 4, 610, 8));
    });
    s->Invalidate();
    Pump();
    EXPECT_EQ(caller, s);
    EXPECT_EQ(given, TRect(0, 0, 800, 45));
    const int wed = s->DateToPixel(kMon + 2);
    EXPECT_EQ(At(wed, 43), clYellow); // the tick is under the background
    const int thu = s->DateToPixel(kMon + 3);
    EXPECT_TRUE(Ink(wed + 2, 31, thu - 1, 42)); // Wednesday's label is on top of it
    EXPECT_EQ(At(20, 10), kGrey);               // so are the buttons
    EXPECT_EQ(At(605, 5), clBlue);              // the foreground covers the indicator
}

TEST_F(Painting, PrintAtTwiceTheScale) {
    const int wedScreen = s->DateToPixel(kMon + 2);
    const double wedPixel = Mark(s->ShortScaleMarkDrawList(), kMon + 2)->Pixel;
    const double monPixel = Mark(s->LongScaleMarkDrawList(), kMon + 7)->Pixel;
    TBitmap page(1700, 100);
    page.Canvas()->Brush()->SetColor(clWhite);
    page.Canvas()->FillRect(TRect(0, 0, 1700, 100));
    s->Print(page.Canvas()->Handle(), 0, 0, 2, 2, true);
    const int wed = int(Round(2 * wedPixel));
    const int mon = int(Round(2 * monPixel));
    EXPECT_EQ(page.Canvas()->Pixels(wed, 88), clBlack);
    EXPECT_EQ(page.Canvas()->Pixels(wed, 84), clWhite);
    EXPECT_EQ(page.Canvas()->Pixels(mon, 80), clBlack);
    EXPECT_EQ(page.Canvas()->Pixels(20, 10), clWhite); // no scroll buttons on paper
    // Everything is as it was for the screen afterwards.
    EXPECT_EQ(s->Width(), 800);
    EXPECT_EQ(s->Height(), 45);
    EXPECT_FALSE(s->IsPrinting());
    EXPECT_EQ(s->DateToPixel(kMon + 2), wedScreen);
    EXPECT_NEAR(Mark(s->ShortScaleMarkDrawList(), kMon + 2)->Pixel, wedPixel, 1e-9);
    Pump();
    EXPECT_EQ(At(wedScreen, 42), clBlack);
}

TEST_F(Painting, PrintedLabelsUseTheScaledRows) {
    s->SetOnUserStringShort([](TDateTime, TDateTime, String& text, TScalerFont&) { text = "abcd"; });
    s->SetOnUserStringLong([](TDateTime, TDateTime, String& text, TScalerFont&) { text = ""; });
    s->CalcDrawMode();
    TBitmap page(1700, 100);
    page.Canvas()->Brush()->SetColor(clWhite);
    page.Canvas()->FillRect(TRect(0, 0, 1700, 100));
    s->Print(page.Canvas()->Handle(), 0, 0, 2, 2, true);
    // The short row starts at 2 x 30: no ink above it between two ticks, ink below.
    const int x1 = int(Round(2 * Mark(s->ShortScaleMarkDrawList(), kMon + 2)->Pixel));
    const int x2 = int(Round(2 * Mark(s->ShortScaleMarkDrawList(), kMon + 3)->Pixel));
    auto ink = [&](int y1, int y2) {
        for (int y = y1; y < y2; ++y)
            for (int x = x1 + 2; x < x2 - 1; ++x)
                if (page.Canvas()->Pixels(x, y) != clWhite) return true;
        return false;
    };
    EXPECT_FALSE(ink(30, 60));
    EXPECT_TRUE(ink(60, 85));
}

TEST_F(Painting, TheIndicatorNamesThePeriodsThatHoldTheWindow) {
    String text;
    s->SetOnInfoStringEvent([&](String& t, TScalerFont&) { text = t; });
    const TDateTime nov20 = EncodeDate(2026, 11, 20), dec3 = EncodeDate(2026, 12, 3);
    struct Case {
        TDateTime start, stop;
        String expected;
    };
    const Case cases[] = {
        {dec3, dec3 + 17, "2026 " + FormatDateTime("mmm", dec3)},
        {nov20, nov20 + 30, "2026 " + FormatDateTime("mmm", nov20) + "-" + FormatDateTime("mmm", dec3)},
        {EncodeDate(2026, 3, 1), EncodeDate(2026, 9, 1), "2026"},
        {EncodeDate(2025, 10, 1), EncodeDate(2026, 3, 1), "2025-2026"},
        {EncodeDate(2025, 10, 1), EncodeDate(2027, 1, 1), "2025-2026"},
    };
    for (const Case& c : cases) {
        s->SetStart(c.start);
        s->SetStop(c.stop);
        Pump();
        EXPECT_EQ(text, c.expected) << FormatDateTime("yyyy-mm-dd", c.start);
    }
}

TEST_F(Painting, TheCoarsestLevelLabelsWholeYearsOnce) {
    s->SetStart(EncodeDate(1900, 1, 1));
    s->SetStop(EncodeDate(3900, 1, 1));
    Pump();
    ASSERT_EQ(s->SmallStep(), kScale100Year);
    EXPECT_TRUE(s->LongScaleMarkDrawList().empty());
    const TScaleMark* m = Mark(s->ShortScaleMarkDrawList(), EncodeDate(2000, 1, 1));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->PresString, "2000");
    const int x = int(Round(m->Pixel)), next = s->DateToPixel(EncodeDate(2100, 1, 1));
    EXPECT_TRUE(Ink(x + 2, 31, next - 1, 44)); // the label shows
}

TEST_F(Painting, DayLabelsAreDroppedOnlyWhenTheyWouldTouch) {
    // 34 pixels a day: every weekday name fits with room to spare, whatever its neighbour's width.
    s->SetStart(kMon);
    s->SetScale(1.0 / 34);
    Pump();
    ASSERT_EQ(s->SmallStep(), kScale1Day);
    for (int day = 1; day < 21; ++day) {
        const int x1 = s->DateToPixel(kMon + day), x2 = s->DateToPixel(kMon + day + 1);
        EXPECT_TRUE(Ink(x1 + 2, 31, x2 - 1, 44)) << FormatDateTime("ddd", kMon + day);
    }
}

TEST_F(Painting, LongTicksDoNotStrikeThroughShortLabels) {
    // Weeks in the short row and months in the long row: month ticks fall inside weeks; hours
    // and days: the day ticks fall on hour marks with their labels.
    for (double scale : {ScaleMonthAndWeek - 0.01, ScaleDayAndHour - 0.0003}) {
        s->SetStart(kMon);
        s->SetScale(scale);
        Pump();
        ASSERT_FALSE(s->LongLinePos().empty());
        for (size_t i = 0; i < s->LongLinePos().size(); ++i) {
            const int x = s->LongLinePos()[i];
            if (x < 25 || x > 775 || s->LongScaleMarkDrawList()[i]->Hidden) continue;
            // A label beside the tick lies across it (on a patch that hides the tick): the tick
            // then does not run through the text's rows.
            if (Ink(x - 1, 31, x, 42) || Ink(x + 1, 31, x + 2, 42)) {
                EXPECT_FALSE(Ink(x, 31, x + 1, 32) && Ink(x, 36, x + 1, 37) && Ink(x, 41, x + 1, 42))
                    << "scale " << scale << " tick at " << x;
            }
        }
    }
}

TEST_F(Painting, LabelsStayWithinTheAxisAndClearOfTheButtons) {
    // The last long interval is partly shown: its label is centred on what shows, clear of the
    // forward button; no label is cut at the right edge.
    s->SetOnUserStringLong([](TDateTime, TDateTime, String& t, TScalerFont&) { t = "WWWW"; });
    s->SetOnUserStringShort([](TDateTime, TDateTime, String& t, TScalerFont&) { t = "MMMMMMMM"; });
    s->SetStart(kMon + 0.5);
    s->SetScale(ScaleWeekAndDay - 0.004); // a little more than 30 pixels a day
    Pump();
    const int lastWeek = s->LongLinePos().at(s->LongLinePos().size() - 2);
    ASSERT_LT(lastWeek, 800 - 80);
    EXPECT_TRUE(Ink(lastWeek + 2, 16, 800 - 22, 28));
    EXPECT_FALSE(Ink(800 - 20, 21, 800, 29)); // nothing under or beside the button
    EXPECT_FALSE(Ink(797, 31, 800, 39));      // no half label at the end of the short row
}

TEST_F(Painting, AWeekAcrossAMonthsEndKeepsALabelThatFitsItsInterval) {
    // Working weeks of about 52 pixels labelled "d mmm", weekends hidden: the month's tick cuts
    // the weeks of 30 Mar 2020 and 29 Jun 2020 into parts too narrow for their labels, while
    // each week itself has room for its label.
    s->SetDateFormat("d mmm");
    TxoHiddenDays weekend;
    weekend.Include(thdSAT);
    weekend.Include(thdSUN);
    s->SetHiddenDays(weekend);
    TBitmap probe(10, 10);
    probe.Canvas()->Font()->Assign(s->TextFont1());
    const struct {
        TDateTime windowStart, week;
    } cases[] = {{EncodeDate(2020, 3, 2), EncodeDate(2020, 3, 30)},
                 {EncodeDate(2020, 6, 1), EncodeDate(2020, 6, 29)},
                 {EncodeDate(2020, 3, 2), EncodeDate(2020, 3, 23)},
                 {EncodeDate(2020, 3, 2), EncodeDate(2020, 4, 6)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(FormatDateTime("d mmm", c.week));
        Window(c.windowStart, 5.0 / 52);
        ASSERT_EQ(s->SmallStep(), kScale1Week);
        ASSERT_EQ(s->LongStep(), kScale1Month);
        const int x1 = s->DateToPixel(c.week), x2 = s->DateToPixel(c.week + 7);
        ASSERT_GT(x1, 25);
        ASSERT_LT(x2, 775);
        ASSERT_GE(x2 - x1, probe.Canvas()->TextWidth(FormatDateTime("d mmm", c.week)) + 4);
        // A label, not just the tick: ink in many columns of the week.
        int inked = 0;
        for (int x = x1 + 2; x < x2 - 1; ++x)
            inked += Ink(x, 31, x + 1, 42);
        EXPECT_GT(inked, 12);
        // Not struck through by the month's tick: where the label lies on both sides of the
        // tick, the tick does not run through the text's rows.
        const int tick = s->DateToPixel(EncodeDate(2020, MonthOf(c.week + 7), 1));
        if (tick > x1 && tick < x2 && Ink(tick - 2, 31, tick, 42) && Ink(tick + 1, 31, tick + 3, 42)) {
            EXPECT_FALSE(Ink(tick, 31, tick + 1, 32) && Ink(tick, 36, tick + 1, 37) && Ink(tick, 41, tick + 1, 42));
        }
    }
}

TEST_F(Painting, VerticalLabelsAreNotStruckThroughByTheirTicks) {
    // The hours of a day down a narrow vertical scale, as a week schedule shows them: each tick
    // runs in from the right edge, where the hour labels end.
    s->SetHorizontal(false);
    s->SetBounds(0, 0, 50, 600);
    Window(EncodeDate(2026, 12, 14) + 9.0 / 24, 1.0 / (24 * 40));
    ASSERT_EQ(s->SmallStep(), kScale1Hour);
    int checked = 0;
    for (const auto* list : {&s->ShortScaleMarkDrawList(), &s->LongScaleMarkDrawList()}) {
        for (const auto& m : *list) {
            const int y = s->DateToPixel(m->DateTime);
            if (m->Hidden || y < 30 || y > 570) continue;
            const int left = 50 - (m->LongNotShort ? 15 : 5) + 1;
            // The rows just above and below the tick, in its columns: never ink on both sides.
            for (int x = left; x < 50; ++x) {
                EXPECT_FALSE(Ink(x, y - 2, x + 1, y) && Ink(x, y + 1, x + 1, y + 3)) << "tick at " << y << " x " << x;
        }
            ++checked;
        }
    }
    EXPECT_GT(checked, 8);
    // Every hour has its label (10 gives way to the indicator's text): ink in several rows near
    // its tick, apart from the tick's own.
    for (int h = 11; h <= 18; ++h) {
        const int y = s->DateToPixel(EncodeDate(2026, 12, 14) + h / 24.0);
        int rows = 0;
        for (int yy = y - 8; yy < y + 17; ++yy)
            rows += yy != y && Ink(38, yy, 45, yy + 1);
        EXPECT_GT(rows, 5) << h;
    }
}

TEST_F(Painting, IndicatorTextStaysLegibleOnADarkPalette) {
    // The indicator's text is in the buttons' shadow colour on a light palette; on a dark one
    // that shadow is nearly the face's colour, and the text takes the palette's grey text.
    struct Case {
        bool dark;
        TColor text; // a system colour, resolved in the palette of the case
    };
    for (const Case& c : {Case{false, clBtnShadow}, Case{true, clGrayText}}) {
        SCOPED_TRACE(c.dark ? "dark" : "light");
        xo::UseDarkPalette(c.dark);
        Pump();
        s->Invalidate();
        Pump();
        int ink = 0;
        const TColor text = ColorToRGB(c.text);
        for (int y = 0; y < 14; ++y)
            for (int x = 33; x < 200; ++x)
                ink += At(x, y) == text;
        EXPECT_GT(ink, 20) << "the indicator's text in its colour";
        const int contrast = std::abs(int(GetGValue(text)) - int(GetGValue(Back())));
        EXPECT_GE(contrast, 60);
    }
    xo::UseDarkPalette(false);
    Pump();
}
