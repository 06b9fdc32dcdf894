// The marks of the date scaler: the steps and their ladder, snapping to step boundaries, week
// numbers and quarters, and the two mark lists built for the window.
#include "scaler/xoScaler.h"

#include "platform/plDateUtils.h"

#include <cmath>

namespace {
// Pairs a step length in days with the name that StepFork hands back together with it.
struct TStepEntry {
    TDateTime step;
    const char* name;
};

// In increasing order.
const TStepEntry kSteps[] = {
    {kScale10Hun, "1 tiondel"},  {kScale1Sec, "1 sek"},     {kScale10Sec, "10 sek"},
    {kScale1Min, "1 min"},       {kScale10Min, "10 min"},   {kScale1Hour, "1 timme"},
    {kScale1Day, "1 dag"},       {kScale1Week, "1 vecka"},  {kScale1Month, "1 månad"},
    {kScale3Month, "3 månader"}, {kScale1Year, "1 år"},     {kScale10Year, "10 år"},
    {kScale20Year, "20 år"},     {kScale100Year, "100 år"},
};

// The ladder of zoom levels, coarsest first.
const double kThresholds[] = {
    ScaleDoubleDecadesAndDecades,
    ScaleDecadesAndYear,
    ScaleYearAndQuorter,
    ScaleQuorterAndMonth,
    ScaleMonthAndWeek,
    ScaleWeekAndDay,
    ScaleDayAndHour,
    ScaleHourAnd10Minute,
    Scale10MinuteAndMinute,
    ScaleMinuteAnd10Sec,
    Scale10SecAndSec,
};
// Tolerance for comparing a scale with a threshold, so a scale that sits on a threshold apart from
// rounding is not treated as past it.
constexpr double kHalfFinestThreshold = 0.0000003;

// A mark row never holds more marks than this, whatever the settings (a guard, not a limit
// any real axis reaches: marks are at least PixelsForModeSwitch pixels apart).
constexpr size_t kMaxMarksPerRow = 200000;

// Keeps year arithmetic in 1..9999, for example y + 100 in GetAdaptiveStep, or year 50 with a
// 100-year step, where 50 / 100 * 100 gives 0 and becomes 1.
int ClampYear(int y) {
    return y < 1 ? 1 : (y > 9999 ? 9999 : y);
}

// Months above 12 roll into the following years, so (2023, 13) gives 1 January 2024; the callers
// pass at most 15 (quarter start + 3) and never less than 1.
TDateTime FirstOfMonth(int y, int m) {
    while (m > 12) {
        m -= 12;
        ++y;
    }
    return EncodeDate(ClampYear(y), m, 1);
}

TDateTime FirstOfYear(int y) {
    return EncodeDate(ClampYear(y), 1, 1);
}

int YearOfDate(TDateTime d) {
    uint16_t y, m, dd;
    DecodeDate(d, y, m, dd);
    return y;
}
} // namespace

// Scans the ladder in its listed order and returns the first threshold that x exceeds by more than
// the tolerance, or 0 when none does; ZoomIn animates to it, and an end scale of 0 makes the
// animation do nothing.
double GetPrevScale(double x) {
    for (double t : kThresholds)
        if (x > t + kHalfFinestThreshold) return t;
    return 0;
}

// Scans the ladder from its end and returns the first threshold that lies above x by more than the
// tolerance, or 0 when none does.
double GetNextScale(double x) {
    for (int i = int(std::size(kThresholds)) - 1; i >= 0; --i)
        if (kThresholds[i] - kHalfFinestThreshold > x) return kThresholds[i];
    return 0;
}

// Returns the smallest step strictly longer than time, together with its name; for example, a time
// equal to kScale1Day gives kScale1Week. From the 20-year step upward the answer is always 100
// years, so StepFork(kScale100Year) returns the same step, which CalcDrawMode checks for.
TDateTime TxoDateScaler::StepFork(TDateTime time, String& name) {
    if (time < kScale20Year) {
        for (const TStepEntry& e : kSteps)
            if (e.step > time) {
                name = e.name;
                return e.step;
            }
    }
    name = kSteps[std::size(kSteps) - 1].name;
    return kScale100Year;
}

void TxoDateScaler::SnapFailed() {
    // The span is too small to divide into steps: fall back to a window of one day and end
    // any drag before telling the caller.
    fStop = fStart + 1;
    MouseUp(mbLeft, TShiftState(), -1, -1);
    throw Exception("To small span");
}

// Calendar steps go to the first day of their month, quarter, year, decade, 20 years or century;
// weeks go to the first day of the week; other steps round to the nearest multiple of the step.
// Steps below kScale10Hun, or NaN, leave the date as it is.
TDateTime TxoDateScaler::Snap(TDateTime theDate, TDateTime theStep) {
    if (theStep == kScale3Month || theStep == kScale1Month || theStep == kScale1Year ||
        theStep == kScale10Year || theStep == kScale20Year || theStep == kScale100Year) {
        uint16_t y, m, d;
        DecodeDate(theDate, y, m, d);
        // Month 5 gives 3 * (4 / 3) + 1 = 4, which is 1 April.
        if (theStep == kScale3Month) return FirstOfMonth(y, 3 * ((m - 1) / 3) + 1);
        if (theStep == kScale1Month) return FirstOfMonth(y, m);
        if (theStep == kScale1Year) return FirstOfYear(y);
        if (theStep == kScale10Year) return FirstOfYear(y / 10 * 10);
        if (theStep == kScale20Year) return FirstOfYear(y / 20 * 20);
        return FirstOfYear(y / 100 * 100);
    }
    if (theStep == kScale1Week) return TruncToFirstDayOfWeek(theDate);
    if (!(theStep >= kScale10Hun)) return theDate;
    // Adding 0.5 before Trunc rounds to the nearest multiple for positive dates; a quotient too
    // large for an integer goes to SnapFailed, which throws.
    double q = theDate / theStep + 0.5;
    if (!std::isfinite(q) || std::fabs(q) > 9.0e15) SnapFailed();
    return double(Trunc(q)) * theStep;
}

// For calendar steps, returns the days from theDate to the next boundary, so a 1-month step from
// 15 Feb 2024 gives 1 Mar 2024 − 15 Feb = 15. Fixed steps come back unchanged.
TDateTime TxoDateScaler::GetAdaptiveStep(TDateTime theDate, TDateTime theStep) {
    if (theStep == kScale1Month || theStep == kScale3Month || theStep == kScale1Year ||
        theStep == kScale10Year || theStep == kScale20Year || theStep == kScale100Year) {
        uint16_t y, m, d;
        DecodeDate(theDate, y, m, d);
        if (theStep == kScale1Month) return FirstOfMonth(y, m + 1) - theDate;
        // Month 11 gives 3 * 3 + 4 = 13, and FirstOfMonth turns that into January of the next
        // year.
        if (theStep == kScale3Month) return FirstOfMonth(y, 3 * ((m - 1) / 3) + 4) - theDate;
        if (theStep == kScale1Year) return FirstOfYear(y + 1) - theDate;
        if (theStep == kScale10Year) return FirstOfYear(y + 10) - theDate;
        if (theStep == kScale20Year) return FirstOfYear(y + 20) - theDate;
        return FirstOfYear(y + 100) - theDate;
    }
    return theStep;
}

// ---- Weeks and quarters ---------------------------------------------------------------------

TDateTime TxoDateScaler::TruncToFirstDayOfWeek(TDateTime theDate) {
    // A first day outside 1..7 is taken modulo 7, so the step back always ends.
    int first = ((fFirstDayOfWeek - 1) % 7 + 7) % 7 + 1;
    // Dropping the time of day makes the result midnight; back counts the days since the first day
    // of the week, 0..6.
    TDateTime day = std::floor(theDate);
    int back = (DayOfWeek(day) - first + 7) % 7;
    return day - back;
}

// Week one is the week holding 1 January when 1 January falls 0 to 3 days after the first weekday,
// so that week has at least four days in the new year. Otherwise week one is the next week: with
// first = 2, a DayOfWeek of 5 gives diff 3 and the week is kept, while 6 gives diff 4 and moves to
// the next week.
TDateTime TxoDateScaler::FirstWeekOfYear(TDateTime theDate, bool& weekOneHoldsJanuaryFirst) {
    int first = ((fFirstDayOfWeek - 1) % 7 + 7) % 7 + 1;
    TDateTime j = FirstOfYear(YearOfDate(theDate));
    int diff = DayOfWeek(j) - first;
    weekOneHoldsJanuaryFirst = diff >= 0 && diff <= 3;
    return weekOneHoldsJanuaryFirst ? TruncToFirstDayOfWeek(j) : TruncToFirstDayOfWeek(j + 7);
}

// Counts whole weeks since the start of week one and adds one. A 53rd week (w == 52) is reported
// as week 1 when, 365 days on, the year's week one holds its 1 January; GetWeekString then formats
// the year from that date as well.
int TxoDateScaler::GetWeekNum(TDateTime theDate, bool& theReturnedWeekBelongsInNextYear) {
    theReturnedWeekBelongsInNextYear = false;
    bool holds;
    int w = int(Trunc((theDate - FirstWeekOfYear(theDate, holds)) / 7));
    if (w == 52) {
        FirstWeekOfYear(theDate + 365, holds);
        if (holds) {
            theReturnedWeekBelongsInNextYear = true;
            return 1;
        }
    }
    return w + 1;
}

int TxoDateScaler::DateToQuarter(TDateTime theDate) {
    uint16_t y, m, d;
    // The 15-day shift counts a date shortly before a quarter's start in the next quarter: 20
    // March becomes 4 April, which is quarter 2.
    DecodeDate(theDate + 15, y, m, d);
    if (m >= 1 && m <= 3) return 1;
    if (m >= 4 && m <= 6) return 2;
    if (m >= 7 && m <= 9) return 3;
    if (m >= 10 && m <= 12) return 4;
    throw Exception("Internal error - impossible return value");
}

// ---- Mark lists -------------------------------------------------------------------------------

void TxoDateScaler::ClearMarks() {
    fShortScaleMarkDrawList.clear();
    fLongScaleMarkDrawList.clear();
}

// Starts at fStart snapped to the step, which can lie before fStart and so get a negative pixel.
// Each mark's pixel adds DateDiffToPixelLength to the previous one, and the loop ends once a pixel
// reaches the axis length or the row reaches kMaxMarksPerRow. The label functions, and so the user
// callbacks, run while fBuildingMarks is set.
void TxoDateScaler::BuildMarkRow(TScaleMarkList& list, TDateTime s, bool longRow) {
    TDateTime prevDate = fStart;
    double prevPix = 0;
    TDateTime d = Snap(fStart, s);
    double limit = ScalePixel(AxisLen());
    while (prevPix < limit && list.size() < kMaxMarksPerRow) {
        auto mark = std::make_unique<TScaleMark>();
        mark->DateTime = d;
        mark->LongNotShort = longRow;
        mark->Pixel = prevPix + DateDiffToPixelLength(prevDate, d);
        if (longRow) {
            mark->PresString = GetApprioateStringLong(d, s, mark->ScalerFont);
        } else {
            mark->PresString = GetApprioateStringShort(d, s, mark->ScalerFont, 0, mark->SubShortStr,
                                                       mark->SubShortScalerFont);
        }
        prevPix = mark->Pixel;
        prevDate = d;
        // Snapping the sum again puts each mark back on a calendar or week boundary.
        TDateTime next = Snap(d + GetAdaptiveStep(d, s), s);
        // A mark whose interval up to the next mark has no visible time is hidden.
        mark->Hidden = DateDiffToVisibleTime(d, next) == 0;
        if (mark->Hidden) {
            // Skip long hidden stretches, keeping marks on the last three steps before the
            // visible time.
            // (A whole number of steps computed from dates: a hair is added before truncating.)
            double k = double(Trunc((VisibleTimeToTrueTime_High(next) - next) / s + 1e-6));
            if ((k - 3) * s > s) next = next + (k - 3) * s;
        }
        list.push_back(std::move(mark));
        if (!(next > d)) break; // no progress possible (a guard; steps always advance)
        d = next;
    }
}

// Called on every paint; rebuilds only when the marks were made dirty or the start, stop, axis
// length, pixel scale or orientation changed.
void TxoDateScaler::UpdateMarks() {
    if (fBuildingMarks) return; // a label callback reading the marks gets those being built
    TMarksKey key{fStart, fStop, AxisLen(), ScalePixel(1), fHorizontal};
    if (!fMarksDirty && key == fMarksKey) return;
    CalcDrawMode();
}

// TBuilding clears fBuildingMarks on every exit, including a throw from Snap.
void TxoDateScaler::CalcDrawMode() {
    struct TBuilding {
        bool& flag;
        ~TBuilding() { flag = false; }
    } building{fBuildingMarks};
    fBuildingMarks = true;
    fMarksDirty = false;
    fMarksKey = TMarksKey{fStart, fStop, AxisLen(), ScalePixel(1), fHorizontal};
    ClearMarks();
    fShortLinePos.clear();
    fLongLinePos.clear();
    // t is the time that fPixelsForModeSwitch pixels span, and the short step is the first step
    // longer than t; when t is not positive, or is NaN, both rows stay empty.
    TDateTime t = PixelLenToDate(fPixelsForModeSwitch);
    if (!(t > 1e-50)) {
        CalcOddOrEventStartForVerticalBack();
        return;
    }
    fSmallStep = StepFork(t, fSmallStepName);
    fLongStep = StepFork(fSmallStep, fLongStepName);
    // The time of 10 pixels.
    fCtrlStep = PixelLenToDate(10);
    BuildMarkRow(fShortScaleMarkDrawList, fSmallStep, false);
    // At the coarsest step there is no coarser one: the long row stays empty rather than
    // repeat the short row.
    if (fLongStep != fSmallStep) BuildMarkRow(fLongScaleMarkDrawList, fLongStep, true);
    CalcOddOrEventStartForVerticalBack();
    FillLinePos();
}

// Holds the rounded pixel of every mark, hidden ones too, in the same order as the mark lists.
void TxoDateScaler::FillLinePos() {
    fShortLinePos.reserve(fShortScaleMarkDrawList.size());
    for (const auto& m : fShortScaleMarkDrawList)
        fShortLinePos.push_back(int(Round(m->Pixel)));
    fLongLinePos.reserve(fLongScaleMarkDrawList.size());
    for (const auto& m : fLongScaleMarkDrawList)
        fLongLinePos.push_back(int(Round(m->Pixel)));
}

// Sets a counter from the first long mark in units of the long step, for example 199 for 1990 with
// a 10-year step, or the day index within the year for a 1-day step; it stays 0 when the long row
// is empty.
void TxoDateScaler::CalcOddOrEventStartForVerticalBack() {
    fOddOrEven = 0;
    if (fLongScaleMarkDrawList.empty()) return;
    TDateTime d = fLongScaleMarkDrawList.front()->DateTime;
    uint16_t y, mo, dd, h, mi, s, ms;
    DecodeDateTime(d, y, mo, dd, h, mi, s, ms);
    TDateTime st = fLongStep;
    if (st == kScale1Sec)
        fOddOrEven = s;
    else if (st == kScale10Sec)
        fOddOrEven = s / 10;
    else if (st == kScale1Min)
        fOddOrEven = mi;
    else if (st == kScale10Min)
        fOddOrEven = mi / 10;
    else if (st == kScale1Hour)
        fOddOrEven = h;
    else if (st == kScale1Day)
        fOddOrEven = int(Round(d - FirstOfYear(YearOfDate(d))));
    else if (st == kScale1Week) {
        bool next;
        fOddOrEven = GetWeekNum(d, next);
    } else if (st == kScale1Month)
        fOddOrEven = mo;
    else if (st == kScale3Month)
        fOddOrEven = DateToQuarter(d);
    else if (st == kScale1Year)
        fOddOrEven = y;
    else if (st == kScale10Year)
        fOddOrEven = y / 10;
    else if (st == kScale20Year)
        fOddOrEven = y / 20;
    else if (st == kScale100Year)
        fOddOrEven = y / 100;
}
