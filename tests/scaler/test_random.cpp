// The date scaler under a random sequence of its public operations interleaved with paints,
// prints, resizes, clicks and drags; after each step its invariants are checked: a window that
// never ends before it starts nor leaves the years it may show, marks in order whose line
// positions and mapping agree (also while printing), and no error reaching the user.
#include "scaler/xoScaler.h"

#include "platform/plDateUtils.h"
#include "platform/plForms.h"
#include "platform/plMessages.h"
#include "platform/plTestInput.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>

namespace {
using xo::test::Pump;

// Describes the first broken invariant, or answers "".
std::string Broken(TxoDateScaler* s) {
    // The checks run in order and only the first failure is reported. Writing this one as a
    // negated comparison means a NaN Start or Stop is also reported, because every comparison with
    // NaN is false.
    if (!(s->Stop() >= s->Start())) return "Stop before Start";
    if (s->Start() < 0) return "Start below 0";
    if (s->Stop() > EncodeDate(4000, 1, 1)) return "Stop after 4000-01-01";
    const TScaleMarkList& shorts = s->ShortScaleMarkDrawList();
    const TScaleMarkList& longs = s->LongScaleMarkDrawList();
    // Sizes are compared before the loops so that indexing ShortLinePos and LongLinePos below
    // stays in range.
    if (s->ShortLinePos().size() != shorts.size() || s->LongLinePos().size() != longs.size())
        return "line positions and marks differ in number";
    for (size_t i = 0; i < shorts.size(); ++i) {
        // Dates must rise strictly, so two marks with the same date fail. Pixels need only not
        // fall, so equal pixels pass.
        if (i > 0 && !(shorts[i]->DateTime > shorts[i - 1]->DateTime)) return "short marks out of date order";
        if (i > 0 && shorts[i]->Pixel < shorts[i - 1]->Pixel) return "short marks out of pixel order";
        if (s->ShortLinePos()[i] != int(Round(shorts[i]->Pixel))) return "short line position";
        // The mapping must round a mark's date to the very line position stored for it.
        if (s->DateToPixel(shorts[i]->DateTime) != s->ShortLinePos()[i])
            return "DateToPixel of short mark " + std::to_string(i);
    }
    // Long marks are checked only for their line positions, not for order or mapping.
    for (size_t i = 0; i < longs.size(); ++i)
        if (s->LongLinePos()[i] != int(Round(longs[i]->Pixel))) return "long line position";
    return "";
}

void RunRandomScaler(unsigned seed, int steps) {
    // The seed is printed so that a failing run can be replayed through the environment variable
    // read by the test below.
    std::printf("random date scaler sequence, seed %u (XO_SCALER_SEED=%u repeats it)\n", seed, seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rnd(seed);
    // pick(n) draws from 0 to n-1 inclusive, so n must be at least 1. real(a, b) draws from [a,
    // b).
    auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rnd)); };
    auto real = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rnd); };
    String shown;
    // Any message shown to the user is captured in shown, and each step asserts that it stays
    // empty.
    TShowMessageHandler old = SetShowMessageHandler([&](const String& text) { shown = text; });
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 900, 300);
    auto* s = new TxoDateScaler(form.get());
    s->SetParent(form.get());
    s->SetHorizontal(true);
    s->SetBounds(0, 0, 800, 45);
    xo::test::ShowForm(form.get());
    const TDateTime base = EncodeDate(2020, 1, 1);
    s->SetStart(base);
    s->SetScale(ScaleWeekAndDay);
    Pump();
    // Only the first breakage seen while printing is kept, because the callback writes only while
    // printBroken is empty.
    std::string printBroken;
    s->SetOnUserDrawForeground([&](TxoDateScaler* sc, TCanvas*, const TRect&) {
        if (sc->IsPrinting() && printBroken.empty()) printBroken = Broken(sc);
    });
    const double scales[] = {Scale10SecAndSec,  ScaleMinuteAnd10Sec, ScaleHourAnd10Minute, ScaleDayAndHour,
                             ScaleWeekAndDay,   ScaleMonthAndWeek,   ScaleQuorterAndMonth, ScaleYearAndQuorter,
                             ScaleDecadesAndYear, 60.0};
    for (int step = 0; step < steps; ++step) {
        std::string did;
        // The 12 choices match cases 0 to 11.
        switch (pick(12)) {
        case 0:
            s->SetStart(base + real(-30000, 30000));
            did = "start";
            break;
        case 1:
            // One stop in five is drawn from ±3e6 days. The rest lie from 5 days before Start to
            // 400 after. Both ranges can give a stop before Start, which Broken then requires the
            // scaler to refuse or correct.
            s->SetStop(pick(5) == 0 ? real(-3e6, 3e6) : s->Start() + real(-5, 400));
            did = "stop";
            break;
        case 2:
            // A listed scale is multiplied by a random factor between 0.5 and 1.5.
            s->SetScale(scales[pick(int(std::size(scales)))] * real(0.5, 1.5));
            did = "scale";
            break;
        case 3:
            s->SetCenterScale(scales[pick(int(std::size(scales)))], s->PixelToDate(pick(800)), pick(800));
            did = "center scale";
            break;
        case 4: {
            TxoHiddenDays days;
            for (int d = 0; d < 7; ++d)
                if (pick(4) == 0) days.Include(TxoHiddenDaysEnum(d));
            s->SetHiddenDays(days);
            TxoHiddenHours hours;
            for (int h = 0; h < 24; ++h)
                if (pick(5) == 0) hours.Include(TxoHiddenHoursEnum(h));
            s->SetHiddenHours(hours);
            did = "hidden time";
            break;
        }
        case 5:
            // One resize in six gives zero width; the others give 50 to 899 pixels.
            s->SetWidth(pick(6) == 0 ? 0 : 50 + pick(850));
            did = "resize";
            break;
        case 6: {
            TBitmap page(1900, 120);
            // The print uses random offsets and factors and a random last flag, so it runs both
            // with and without resizing the control.
            s->Print(page.Canvas()->Handle(), pick(50), pick(20), real(0.5, 2.5), real(0.5, 2.5), pick(2) == 0);
            did = "print";
            break;
        }
        case 7: {
            // A drag: zoom, or pan with Ctrl.
            TShiftState shift = pick(2) ? TShiftState{ssCtrl} : TShiftState{};
            // The press lands at least 30 pixels in from each end. std::max keeps pick's argument
            // at 1 or more, so a width of 0 gives pick(1) and x = 30.
            int x = 30 + pick(std::max(1, s->Width() - 60));
            xo::test::MouseDown(s, mbLeft, x, 30, shift);
            // The move and the release each land within 20 pixels of the press.
            xo::test::MouseMove(s, x + pick(41) - 20, 30, shift);
            xo::test::MouseUp(s, mbLeft, x + pick(41) - 20, 30, shift);
            did = "drag";
            break;
        }
        case 8:
            s->SetLookAndFeel(pick(2) ? tlfBoxed : tlfClassic);
            s->SetIndicatorStyle(TIndicatorStyle(pick(4)));
            s->SetLongDatesToLeftEnd(pick(2) == 0);
            did = "look";
            break;
        case 9:
            s->SetWeekNumbers(pick(2) == 0);
            s->SetFirstDayOfWeek(pick(9));
            s->SetPixelsForModeSwitch(5 + pick(40));
            did = "labels";
            break;
        case 10:
            s->BeginUpdate();
            // Inside the update bracket, the two shifts can leave Stop before Start until
            // EndUpdate.
            s->SetStart(s->Start() + real(-2, 2));
            s->SetStop(s->Stop() + real(-2, 2));
            s->EndUpdate();
            did = "bracket";
            break;
        case 11:
            (void)s->DateToPixel(s->Start() + real(-100, 100));
            (void)s->PixelToDate(pick(2000) - 1000);
            did = "mapping";
            break;
        }
        // Pumping in only a third of the steps checks the invariants both before and after a
        // paint.
        if (pick(3) == 0) Pump();
        ASSERT_EQ(Broken(s), "") << "after step " << step << " (" << did << ")";
        ASSERT_EQ(printBroken, "") << "while printing at step " << step;
        ASSERT_EQ(shown, "") << "after step " << step << " (" << did << ")";
    }
    xo::test::ReleaseButtons();
    form.reset();
    SetShowMessageHandler(old);
}
} // namespace

TEST(ScalerRandom, InvariantsHoldThroughARandomSequence) {
    // Two fixed seeds run by default, and the environment variable replaces them with one. A
    // non-numeric value parses as 0.
    std::vector<unsigned> seeds{1u, 20261213u};
    if (const char* own = std::getenv("XO_SCALER_SEED")) seeds = {unsigned(std::strtoul(own, nullptr, 10))};
    for (unsigned seed : seeds) {
        RunRandomScaler(seed, 600);
        // ASSERT only returns from RunRandomScaler, so this check stops the remaining seeds after
        // a failure.
        if (::testing::Test::HasFatalFailure()) return;
    }
}
