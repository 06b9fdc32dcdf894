// The date scaler keeps its marks current for whoever reads them: owners that map dates or draw
// grid lines before the scaler paints, prints at a scale (with and without the print resizing
// the control), a control of zero length; the marks are built once per change of the window,
// whatever the number of setters, and inverted windows are refused.
#include "tests/scaler/ScalerTestKit.h"
#include "scaler/xoScaler.h"

#include "platform/plDateUtils.h"
#include "platform/plForms.h"
#include "platform/plMessages.h"
#include "platform/plTestInput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {
using xo::test::Pump;

const TDateTime kMon = EncodeDate(2014, 9, 22);

class Upkeep : public ::testing::Test {
protected:
    void SetUp() override {
        s = scalertest::ShowHorizontalScaler(form, 800);
        // Eight days of 100 pixels: days are short marks, weeks long ones.
        s->SetStart(kMon);
        s->SetStop(kMon + 8);
        Pump();
    }
    const TScaleMark* Mark(const TScaleMarkList& list, TDateTime d) const {
        for (const auto& m : list)
            if (std::fabs(m->DateTime - d) < 1e-9) return m.get();
        return nullptr;
    }
    // Every mark list entry against the line positions and DateToPixel of its own date.
    void ExpectLinePosAgree(const char* when) {
        const TScaleMarkList& shorts = s->ShortScaleMarkDrawList();
        ASSERT_EQ(s->ShortLinePos().size(), shorts.size()) << when;
        for (size_t i = 0; i < shorts.size(); ++i) {
            EXPECT_EQ(s->ShortLinePos()[i], int(Round(shorts[i]->Pixel))) << when << " mark " << i;
            EXPECT_EQ(s->DateToPixel(shorts[i]->DateTime), s->ShortLinePos()[i]) << when << " mark " << i;
        }
        const TScaleMarkList& longs = s->LongScaleMarkDrawList();
        ASSERT_EQ(s->LongLinePos().size(), longs.size()) << when;
        for (size_t i = 0; i < longs.size(); ++i)
            EXPECT_EQ(s->LongLinePos()[i], int(Round(longs[i]->Pixel))) << when << " long mark " << i;
    }
    std::unique_ptr<TForm> form;
    TxoDateScaler* s = nullptr;
};
} // namespace

TEST_F(Upkeep, PrintedMappingAgreesWithThePrintedMarks) {
    // With aUpdateBounds the axis is printed twice as long; without, the control prints at its
    // own length and the whole window still fits it.
    struct Case {
        bool updateBounds;
        int dayPixels; // printed pixels per day
    };
    for (const Case c : {Case{true, 200}, Case{false, 100}}) {
        SCOPED_TRACE(c.updateBounds ? "with aUpdateBounds" : "without aUpdateBounds");
        int wed = -1, fri = -1, stop = -1, wedMark = -1, nextMon = -1;
        TDateTime at400 = 0;
        s->SetOnUserDrawForeground([&](TxoDateScaler* sc, TCanvas*, const TRect&) {
            if (!sc->IsPrinting()) return;
            wed = sc->DateToPixel(kMon + 2);
            fri = sc->DateToPixel(kMon + 4);
            stop = sc->DateToPixel(sc->Stop());
            at400 = sc->PixelToDate(400);
            const TScaleMark* m = Mark(sc->ShortScaleMarkDrawList(), kMon + 2);
            wedMark = m ? int(Round(m->Pixel)) : -1;
            const TScaleMark* l = Mark(sc->LongScaleMarkDrawList(), kMon + 7);
            nextMon = l ? int(Round(l->Pixel)) : -1;
            ExpectLinePosAgree("while printing");
        });
        TBitmap page(1700, 100);
        page.Canvas()->Brush()->SetColor(clWhite);
        page.Canvas()->FillRect(TRect(0, 0, 1700, 100));
        s->Print(page.Canvas()->Handle(), 0, 0, 2, 2, c.updateBounds);
        EXPECT_EQ(wed, 2 * c.dayPixels);
        EXPECT_EQ(wedMark, 2 * c.dayPixels);
        EXPECT_EQ(fri, 4 * c.dayPixels);
        EXPECT_EQ(stop, 8 * c.dayPixels);
        EXPECT_EQ(nextMon, 7 * c.dayPixels);
        EXPECT_NEAR(at400, kMon + 400.0 / c.dayPixels, 1e-6);
        // The ticks are on paper where the mapping puts them (short ticks from the bottom of the
        // printed control, 5 pixels high).
        const int bottom = c.updateBounds ? 89 : 44;
        EXPECT_EQ(page.Canvas()->Pixels(wed, bottom), clBlack);
        EXPECT_EQ(page.Canvas()->Pixels(wed + 1, bottom), clWhite);
        EXPECT_EQ(page.Canvas()->Pixels(nextMon, bottom - 12), clBlack);
        // The screen again afterwards, before any paint.
        s->SetOnUserDrawForeground(nullptr);
        EXPECT_EQ(s->DateToPixel(kMon + 2), 200);
        EXPECT_EQ(s->ShortLinePos().at(2), 200);
        ExpectLinePosAgree("after printing");
    }
}

TEST_F(Upkeep, LinePositionsAreCurrentBeforeTheScalerPaints) {
    ExpectLinePosAgree("shown");
    ASSERT_EQ(s->ShortLinePos().at(1), 100);
    // Moved by half a day: owners reading before the next paint see the new pixels.
    s->SetStart(kMon + 0.5);
    ExpectLinePosAgree("after SetStart");
    EXPECT_EQ(s->ShortLinePos().at(0), 50); // the first mark is Tuesday's
    EXPECT_EQ(s->DateToPixel(kMon + 1), 50);
    // Resized and hidden time changed, still unpainted.
    s->SetWidth(400);
    ExpectLinePosAgree("after a resize");
    EXPECT_EQ(s->ShortLinePos().back(), int(Round(s->ShortScaleMarkDrawList().back()->Pixel)));
    EXPECT_LE(s->ShortScaleMarkDrawList().back()->Pixel, 400 + 100);
    s->SetHiddenDays(TxoHiddenDays{thdSAT, thdSUN});
    ExpectLinePosAgree("after hiding the weekend");
    Pump();
    ExpectLinePosAgree("painted");
}

TEST_F(Upkeep, AZeroLengthAxisHasNoMarks) {
    ASSERT_FALSE(s->ShortScaleMarkDrawList().empty());
    s->SetWidth(0);
    EXPECT_TRUE(s->ShortScaleMarkDrawList().empty());
    EXPECT_TRUE(s->LongScaleMarkDrawList().empty());
    EXPECT_TRUE(s->ShortLinePos().empty());
    EXPECT_TRUE(s->LongLinePos().empty());
    EXPECT_EQ(s->DateToPixel(kMon + 2), 0);
    Pump();
    s->SetWidth(800);
    Pump();
    EXPECT_FALSE(s->ShortScaleMarkDrawList().empty());
    ExpectLinePosAgree("resized back");
}

TEST_F(Upkeep, MarksAreBuiltOncePerChangeOfTheWindow) {
    int labels = 0;
    s->SetOnUserStringShort([&](TDateTime, TDateTime, String&, TScalerFont&) { ++labels; });
    const size_t marks = s->ShortScaleMarkDrawList().size(); // relabelled when read
    EXPECT_EQ(size_t(labels), marks);
    labels = 0;
    s->Invalidate();
    Pump();
    ASSERT_EQ(labels, 0); // painted without a change: nothing rebuilt
    // What a pan mouse move does, and more: one build at the next paint.
    s->BeginUpdate();
    s->SetStart(kMon + 1);
    s->SetStop(kMon + 9);
    s->SetStart(kMon + 2);
    s->EndUpdate();
    s->SetStart(kMon + 3);
    EXPECT_EQ(labels, 0);
    Pump();
    EXPECT_EQ(size_t(labels), marks);
    labels = 0;
    (void)s->DateToPixel(kMon + 5);
    (void)s->ShortLinePos();
    EXPECT_EQ(labels, 0);
    s->Invalidate();
    Pump();
    EXPECT_EQ(labels, 0);
}

TEST_F(Upkeep, MarksAroundADateBracketIt) {
    const TScaleMarkList& L = s->ShortScaleMarkDrawList();
    ASSERT_GE(L.size(), 3u);
    const TDateTime first = L.front()->DateTime, last = L.back()->DateTime;
    const TDateTime dates[] = {first - 3, first, first + 0.25, last - 0.5, last, last + 0.25, last + 1000};
    for (TDateTime d : dates) {
        TScaleMark *prev, *next;
        s->FindScaleMarksFromDate(d, prev, next);
        if (prev) {
            EXPECT_LE(prev->DateTime, d) << d - first;
        }
        if (next) {
            EXPECT_GT(next->DateTime, d) << d - first;
        }
        EXPECT_EQ(prev == nullptr, d < first) << d - first;
        EXPECT_EQ(next == nullptr, d >= last) << d - first;
    }
}

TEST_F(Upkeep, AStopBeforeStartLeavesAPaintableWindow) {
    String shown;
    TShowMessageHandler old = SetShowMessageHandler([&](const String& text) { shown = text; });
    for (double stop : {-2e6, -std::numeric_limits<double>::infinity(), kMon - 30.0, kMon - 1e-9}) {
        s->SetStart(kMon);
        s->SetStop(kMon + 8);
        Pump();
        s->SetStop(stop);
        EXPECT_GE(s->Stop(), s->Start()) << stop;
        s->Invalidate();
        Pump();
        for (TIndicatorStyle style : {isNormal, isSober, isColorfull}) {
            s->SetIndicatorStyle(style);
            s->Invalidate();
            Pump();
        }
        s->SetIndicatorStyle(isNormal);
        EXPECT_EQ(shown, "") << stop;
        EXPECT_EQ(s->DateToPixel(kMon), 0);
        TBitmap page(900, 100);
        s->Print(page.Canvas()->Handle(), 0, 0, 2, 2, true);
    }
    SetShowMessageHandler(old);
    EXPECT_EQ(shown, "");
}
