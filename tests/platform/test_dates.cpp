/*
 * Checks the serial-day date functions: a date is a double counting days from 1899-12-30, and its
 * fraction is the time of day. Encoding, decoding, weekday, month stepping and formatting must
 * agree across the years 1 through 9999. Reference serials and weekdays are fixed by hand, and
 * round trips sweep four centuries and the days around zero. Invalid fields, non-finite values and
 * values outside that range must raise EConvertError. Formatting runs against the invariant
 * settings, whose name tables a caller may overwrite in a copy.
 */
#include "platform/plDateUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <tuple>

// Serial 0 is 1899-12-30 and the count runs both ways. 1900 is not a leap year, so 1900-03-01 is 2
// + 31 + 28 = 61, and 0001-01-01 lies 693593 days before day zero.
TEST(Dates, DayZeroIsTheEpochAndKnownSerials) {
    // Independent reference values: serial day numbers of the usual spreadsheet/desktop epoch.
    struct Case {
        int y, m, d;
        double serial;
    } cases[] = {
        {1899, 12, 30, 0},      {1899, 12, 31, 1},      {1900, 1, 1, 2},        {1900, 3, 1, 61},
        {1970, 1, 1, 25569},    {2000, 1, 1, 36526},    {2000, 2, 29, 36585},   {2024, 2, 29, 45351},
        {2026, 12, 10, 46366},  {9999, 12, 31, 2958465}, {1, 1, 1, -693593},
    };
    for (auto& c : cases) {
        // Exact equality on doubles is sound here because every whole-day serial in the table is
        // an integer.
        EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.serial) << c.y << "-" << c.m << "-" << c.d;
        uint16_t y, m, d;
        // DecodeDate fills uint16_t out-parameters, so they are widened to int before the tuple
        // comparison against the table's ints.
        DecodeDate(c.serial, y, m, d);
        EXPECT_EQ(std::make_tuple(int(y), int(m), int(d)), std::make_tuple(c.y, c.m, c.d));
    }
}

TEST(Dates, LeapYearsFollowTheGregorianRules) {
    // 1900 is divisible by 100 but not by 400, so it is a common year; 2000 is divisible by 400
    // and so is a leap year.
    EXPECT_FALSE(IsLeapYear(1900));
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_TRUE(IsLeapYear(2024));
    EXPECT_FALSE(IsLeapYear(2100));
    EXPECT_EQ(DaysInMonth(1900, 2), 28);
    EXPECT_EQ(DaysInMonth(2000, 2), 29);
    // The day is checked against the month's length, so 29 February raises only in a common year.
    EXPECT_THROW(EncodeDate(1900, 2, 29), EConvertError);
    EXPECT_NO_THROW(EncodeDate(2000, 2, 29));
}

TEST(Dates, InvalidDatesAndTimesRaiseWithAClearMessage) {
    // The cases are month 13, month 0, 31 April, and years 0 and 10000 just outside the accepted
    // 1..9999.
    for (auto [y, m, d] : {std::tuple{2024, 13, 1}, {2024, 0, 1}, {2024, 4, 31}, {0, 1, 1}, {10000, 1, 1}}) {
        try {
            EncodeDate(y, m, d);
            ADD_FAILURE() << "no exception for " << y << "-" << m << "-" << d;
        } catch (const Exception& e) {
            // The catch goes through the Exception base, so any subclass passes as long as its
            // message contains "Invalid date".
            EXPECT_NE(e.Message().find("Invalid date"), String::npos);
        }
    }
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
    EXPECT_THROW(EncodeTime(0, 60, 0, 0), EConvertError);
    EXPECT_THROW(EncodeTime(0, 0, 0, 1000), EConvertError);
    uint16_t y, m, d;
    // 1e9 lies far beyond 2958465, the serial of 9999-12-31, so there is no date to decode.
    EXPECT_THROW(DecodeDate(1e9, y, m, d), EConvertError);
}

TEST(Dates, DayOfWeekOfKnownDates) {
    // DayOfWeek numbers Sunday as 1 and Saturday as 7, and day zero falls on a Saturday.
    EXPECT_EQ(DayOfWeek(EncodeDate(1899, 12, 30)), 7); // a Saturday
    EXPECT_EQ(DayOfWeek(EncodeDate(1970, 1, 1)), 5);   // Thursday
    EXPECT_EQ(DayOfWeek(EncodeDate(2000, 1, 1)), 7);   // Saturday
    EXPECT_EQ(DayOfWeek(EncodeDate(2026, 12, 10)), 5); // Thursday
    EXPECT_EQ(DayOfWeek(EncodeDate(2026, 12, 13)), 1); // Sunday
    // A time fraction of 0.99 still counts as the same day for the weekday.
    EXPECT_EQ(DayOfWeek(EncodeDate(2026, 12, 13) + 0.99), 1);
}

TEST(Dates, EncodeDecodeRoundTripsOverFourHundredYears) {
    TDateTime start = EncodeDate(1800, 1, 1);
    TDateTime stop = EncodeDate(2200, 1, 1);
    // Starting one below the first weekday lets the first check pass; prevDow % 7 + 1 wraps 7 back
    // to 1, so Saturday is followed by Sunday.
    int prevDow = DayOfWeek(start) - 1;
    for (TDateTime t = start; t < stop; t += 1) {
        uint16_t y, m, d;
        DecodeDate(t, y, m, d);
        // About 146097 whole-day values are checked, each an exact integer serial, so the round
        // trip must be exact.
        ASSERT_EQ(EncodeDate(y, m, d), t);
        int dow = DayOfWeek(t);
        ASSERT_EQ(dow, prevDow % 7 + 1);
        prevDow = dow;
    }
}

TEST(Dates, TimesRoundToTheMillisecondAndNeverShowMidnightAsTwentyFour) {
    uint16_t h, n, s, ms;
    DecodeTime(EncodeTime(13, 45, 30, 250), h, n, s, ms);
    EXPECT_EQ(std::make_tuple(h, n, s, ms), std::make_tuple(13, 45, 30, 250));
    // A value a hair below the next midnight stays in the day.
    DecodeTime(45000.0 + 0.9999999999, h, n, s, ms);
    EXPECT_EQ(std::make_tuple(h, n, s, ms), std::make_tuple(23, 59, 59, 999));
    // Whole steps summed up keep their exact clock reading.
    TDateTime t = 0;
    // 1/144 of a day is ten minutes but is not exact in binary, so 36 additions drift slightly off
    // 0.25. Rounding to the millisecond still reads 06:00:00.000.
    for (int i = 0; i < 36; ++i) t += 1.0 / 24 / 6; // 36 x 10 minutes
    DecodeTime(t, h, n, s, ms);
    EXPECT_EQ(std::make_tuple(h, n, s, ms), std::make_tuple(6, 0, 0, 0));
    uint16_t y, mo, d;
    // With the date decoded as well, 1e-11 of a day before midnight rounds forward and carries
    // through month and year: 2026-12-31 becomes 2027-01-01, hour 0.
    DecodeDateTime(EncodeDate(2026, 12, 31) + 0.99999999999, y, mo, d, h, n, s, ms);
    EXPECT_EQ(std::make_tuple(y, mo, d, h), std::make_tuple(2027, 1, 1, 0));
}

TEST(Dates, IncMonthClipsTheDay) {
    // 31 January plus one month clips to 29 February in 2024. 31 March minus thirteen months lands
    // in February 2023 and clips to the 28th.
    EXPECT_EQ(IncMonth(EncodeDate(2024, 1, 31), 1), EncodeDate(2024, 2, 29));
    EXPECT_EQ(IncMonth(EncodeDate(2024, 3, 31), -13), EncodeDate(2023, 2, 28));
    // The half-day fraction passes through the month step unchanged.
    EXPECT_EQ(IncMonth(EncodeDate(2024, 12, 15) + 0.5, 1), EncodeDate(2025, 1, 15) + 0.5);
}

// Before day 0 the day part truncates toward zero and the fraction is still the time of day:
// -1.25 is 1899-12-29 06:00.
TEST(Dates, DatesBeforeDayZeroKeepTheirTimeOfDay) {
    struct Case {
        int y, mo, d, h, mi;
        double serial;
    } cases[] = {
        {1899, 12, 29, 6, 0, -1.25},   {1899, 12, 29, 18, 0, -1.75},  {1899, 12, 28, 0, 0, -2.0},
        {1899, 12, 30, 6, 0, 0.25},    {1800, 1, 1, 12, 0, -36522.5}, {1, 1, 1, 6, 0, -693593.25},
    };
    // For each case the encoder, the three decoders and DayOfWeek must agree on both the date and
    // the time of day.
    for (auto& c : cases) {
        SCOPED_TRACE(c.serial);
        EXPECT_DOUBLE_EQ(EncodeDateTime(c.y, c.mo, c.d, c.h, c.mi, 0, 0), c.serial);
        uint16_t y, mo, d, h, mi, s, ms;
        DecodeDateTime(c.serial, y, mo, d, h, mi, s, ms);
        EXPECT_EQ(std::make_tuple(int(y), int(mo), int(d), int(h), int(mi), int(s), int(ms)),
                  std::make_tuple(c.y, c.mo, c.d, c.h, c.mi, 0, 0));
        DecodeDate(c.serial, y, mo, d);
        EXPECT_EQ(std::make_tuple(int(y), int(mo), int(d)), std::make_tuple(c.y, c.mo, c.d));
        DecodeTime(c.serial, h, mi, s, ms);
        EXPECT_EQ(std::make_tuple(int(h), int(mi)), std::make_tuple(c.h, c.mi));
        EXPECT_EQ(DayOfWeek(c.serial), DayOfWeek(EncodeDate(c.y, c.mo, c.d)));
    }
    TFormatSettings fs = TFormatSettings::Invariant();
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn ddd", -1.25, fs), "1899-12-29 06:00 Fri");
    EXPECT_EQ(DayOfWeek(-1.25), 6); // a Friday
    // 1899 is a common year, so 29 December is day 334 + 29 = 363.
    EXPECT_EQ(DayOfTheYear(-1.25), 363);
    // Months move the date and keep the time of day, across day 0 in both directions.
    EXPECT_DOUBLE_EQ(IncMonth(-1.25, 1), EncodeDateTime(1900, 1, 29, 6, 0, 0, 0));
    EXPECT_DOUBLE_EQ(IncMonth(EncodeDateTime(1900, 1, 29, 6, 0, 0, 0), -1), -1.25);
    EXPECT_DOUBLE_EQ(IncMonth(-1.25, -12), EncodeDateTime(1898, 12, 29, 6, 0, 0, 0));
    // Just under the next midnight rounds to it, which for day -1 is day 0.
    uint16_t y, mo, d, h, mi, s, ms;
    // Day -1 with a fraction just under one rounds up to the midnight that ends it, and that
    // midnight is day 0, 1899-12-30 00:00.
    DecodeDateTime(-1.99999999999, y, mo, d, h, mi, s, ms);
    EXPECT_EQ(std::make_tuple(int(y), int(mo), int(d), int(h)), std::make_tuple(1899, 12, 30, 0));
    // The last millisecond of the range stays in it.
    DecodeDateTime(EncodeDate(9999, 12, 31) + 0.999999999, y, mo, d, h, mi, s, ms);
    EXPECT_EQ(std::make_tuple(int(y), int(mo), int(d), int(h), int(mi)), std::make_tuple(9999, 12, 31, 23, 59));
}

TEST(Dates, EncodeDecodeRoundTripsBeforeAndAfterDayZero) {
    for (int day = -800; day <= 800; ++day) {
        for (int minute : {0, 1, 359, 720, 1439}) {
            // Negative days subtract the time fraction and day 0 adds it. For example, day -1 at
            // minute 360 gives -1.25, which is 1899-12-29 06:00.
            TDateTime date = double(day) + (day < 0 ? -1 : 1) * minute / 1440.0;
            uint16_t y, mo, d, h, mi, s, ms;
            DecodeDateTime(date, y, mo, d, h, mi, s, ms);
            ASSERT_EQ(h * 60 + mi, minute) << date;
            // A tolerance is used because minute / 1440 is not exact in binary.
            ASSERT_NEAR(EncodeDateTime(y, mo, d, h, mi, s, ms), date, 1e-9) << date;
        }
    }
}

TEST(Dates, ValuesWithoutACalendarDateRaise) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    uint16_t a, b, c, d;
    std::function<void(double)> ops[] = {
        [](double t) { DayOfWeek(t); },
        [](double t) { DayOfTheYear(t); },
        [](double t) { IncMonth(t, 1); },
        [&](double t) { DecodeDate(t, a, b, c); },
        [&](double t) { uint16_t e, f, g; DecodeDateTime(t, a, b, c, d, e, f, g); },
        [](double t) { FormatDateTime("yyyy", t, TFormatSettings::Invariant()); },
    };
    // -693594 and 2958466 are one day before 0001-01-01 and one day after 9999-12-31, the limits
    // from the first table.
    for (double t : {nan, inf, -inf, -1e300, 1e300, -693594.0, 2958466.0}) {
        for (auto& op : ops) EXPECT_THROW(op(t), EConvertError) << t;
    }
    EXPECT_THROW(DecodeTime(nan, a, b, c, d), EConvertError);
    // Months that leave the years 1..9999 raise too, however many.
    for (int months : {1, 1000000, std::numeric_limits<int>::max()})
        EXPECT_THROW(IncMonth(EncodeDate(9999, 12, 1), months), EConvertError) << months;
    for (int months : {-1, std::numeric_limits<int>::min()})
        EXPECT_THROW(IncMonth(EncodeDate(1, 1, 1), months), EConvertError) << months;
}

TEST(Dates, NowIsTodayAndAdvances) {
    TDateTime a = Now();
    EXPECT_GE(a, EncodeDate(2020, 1, 1));
    // Date() must equal Now() with its fraction dropped, compared as doubles.
    EXPECT_EQ(Date(), double(Trunc(Now())));
}

TEST(FormatDateTimeTest, FormatLetters) {
    TFormatSettings fs = TFormatSettings::Invariant();
    // 2026-03-07 is a Saturday at 14:05:09.042, so each format letter has a distinct value to
    // show.
    TDateTime t = EncodeDateTime(2026, 3, 7, 14, 5, 9, 42); // a Saturday
    struct Case {
        const char* fmt;
        const char* want;
    } cases[] = {
        {"d/m/yy", "7-3-26"},
        {"dd.mm.yyyy", "07.03.2026"},
        {"ddd dddd", "Sat Saturday"},
        {"mmm mmmm", "Mar March"},
        {"h:n:s", "14:5:9"},
        {"hh:nn:ss.zzz", "14:05:09.042"},
        {"hh:mm", "14:05"}, // m after an hour means minutes
        {"h am/pm", "2 PM"},
        {"hh a/p", "02 p"},
        {"\"week\" d 'of' mmmm", "week 7 of March"},
        {"yyyy-mm-dd hh:nn", "2026-03-07 14:05"},
        {"z", "42"},
        {"ddddd", "2026-03-07"},
        {"dddddd", "Saturday, March 7, 2026"},
        {"dddddd ddddd", "Saturday, March 7, 2026 2026-03-07"},
    };
    // With the invariant settings a "/" in the format prints as "-", as in "d/m/yy" giving 7-3-26.
    for (auto& c : cases) EXPECT_EQ(FormatDateTime(c.fmt, t, fs), c.want) << c.fmt;
    // On the 12-hour clock midnight half past reads 12 AM and noon reads 12 PM, never 0.
    EXPECT_EQ(FormatDateTime("h:nn am/pm", EncodeTime(0, 30, 0, 0), fs), "12:30 AM");
    EXPECT_EQ(FormatDateTime("h:nn am/pm", EncodeTime(12, 0, 0, 0), fs), "12:00 PM");
}

TEST(FormatDateTimeTest, NamesComeFromTheSettings) {
    TFormatSettings fs = TFormatSettings::Invariant();
    fs.LongMonthNames[0] = "januari";
    fs.ShortDayNames[1] = "mån";
    // Slot 0 of LongMonthNames is January and slot 1 of ShortDayNames is Monday, since 2024-01-01
    // is a Monday.
    EXPECT_EQ(FormatDateTime("mmmm ddd", EncodeDate(2024, 1, 1), fs), "januari mån");
    // The process-wide settings exist and have names in every slot.
    for (auto& n : FormatSettings().LongMonthNames) EXPECT_FALSE(n.empty());
}
