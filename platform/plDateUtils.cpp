/*
 * Converts between calendar fields and TDateTime values counted in days from 1899-12-30, using the
 * std::chrono civil calendar, and formats them through a letter-driven formatter. Every path that
 * needs a calendar date goes through DayNumber or DateOfDay, which reject NaN, infinities and days
 * outside the years 1 to 9999 with EConvertError. FormatDateTime decodes the value once into
 * Fields, then Format walks the format string and recurses through FormatPart for letters that
 * expand to other formats. The default settings live in one static object, built from the system
 * locale on first use and shared by every call that passes none.
 */
#include "platform/plDateUtils.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cmath>
#include <cstdio>

namespace {
using namespace std::chrono;

// A day's fraction times this is milliseconds into the day: 0.5 gives 43,200,000, which is 12:00.
constexpr int64_t kMSecsPerDay = 86400000;
// Day 0 of TDateTime.
constexpr sys_days kEpoch = sys_days(year(1899) / December / 30);

// Inclusive day limits relative to kEpoch; ValueToText in plDesign.cpp repeats these numbers as
// literals, so both places must change together.
constexpr int64_t kFirstDay = -693593; // 0001-01-01
constexpr int64_t kLastDay = 2958465;   // 9999-12-31

// Runs before any truncation, so NaN and infinities raise EConvertError instead of reaching an
// integer conversion.
void CheckFinite(TDateTime aDateTime) {
    if (!std::isfinite(aDateTime)) throw EConvertError("Invalid date: not a finite number");
}

// Both limits are inclusive: kLastDay itself passes and kLastDay + 1 throws.
int64_t CheckedDay(int64_t aDays) {
    if (aDays < kFirstDay || aDays > kLastDay)
        throw EConvertError("Invalid date: " + std::to_string(aDays) + " is outside the years 1 to 9999");
    return aDays;
}

// The day part of a date: truncated toward zero, so -1.25 is day -1 (1899-12-29) at 06:00.
int64_t DayNumber(TDateTime aDateTime) {
    CheckFinite(aDateTime);
    return CheckedDay(Trunc(aDateTime));
}

sys_days ToSysDays(int64_t aDays) { return kEpoch + days(aDays); }

// Checks the range itself, so a day number moved by arithmetic, like DecodeDateTime's ++day, is
// still checked before it becomes a date.
year_month_day DateOfDay(int64_t aDays) { return year_month_day(ToSysDays(CheckedDay(aDays))); }

// A day and a time of day (0 <= aTime < 1) as one value. The fraction is the time of day
// whatever the sign: before day 0 it is subtracted, so the day part truncates back to aDay.
TDateTime Compose(TDateTime aDay, TDateTime aTime) { return aDay < 0 ? aDay - aTime : aDay + aTime; }

// Milliseconds into the day, rounded, never a whole day.
int64_t TimeMSecs(TDateTime aDateTime) {
    // fabs gives -1.25 and 1.25 the same result: 0.25 × 86,400,000 = 21,600,000 ms, which is
    // 06:00.
    double f = std::fabs(Frac(aDateTime));
    int64_t ms = Round(f * double(kMSecsPerDay));
    // A fraction such as 0.9999999999 rounds to 86,400,000; clamping to 86,399,999 (23:59:59.999)
    // keeps DecodeTime from ever producing hour 24.
    if (ms >= kMSecsPerDay) ms = kMSecsPerDay - 1;
    return ms;
}

// Zero-pads to at least width digits and never truncates: width 2 turns 5 into "05" and leaves
// 2024 as "2024".
String Pad(int v, int width) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*d", width, v);
    return buf;
}
} // namespace

// Proleptic Gregorian rule, which also answers for years outside 1..9999.
bool IsLeapYear(int aYear) { return year(aYear).is_leap(); }

int DaysInMonth(int aYear, int aMonth) {
    // A month outside 1..12 gives 0, which also makes IsValidDate reject any day number.
    if (aMonth < 1 || aMonth > 12) return 0;
    // The last day of the month, for example 29 for February 2024 and 28 for February 2023.
    auto last = year_month_day_last(year(aYear), month_day_last(month(unsigned(aMonth))));
    return int(unsigned(last.day()));
}

bool IsValidDate(int aYear, int aMonth, int aDay) {
    // The year has to be within MinYear..MaxYear, so EncodeDate never produces a day outside
    // kFirstDay..kLastDay.
    return aYear >= MinYear && aYear <= MaxYear && aMonth >= 1 && aMonth <= 12 && aDay >= 1 &&
           aDay <= DaysInMonth(aYear, aMonth);
}

bool IsValidTime(int aHour, int aMin, int aSec, int aMSec) {
    // Seconds stop at 59, with no leap second; Now clamps tm_sec for that reason.
    return aHour >= 0 && aHour < 24 && aMin >= 0 && aMin < 60 && aSec >= 0 && aSec < 60 && aMSec >= 0 &&
           aMSec < 1000;
}

bool TryEncodeDate(int aYear, int aMonth, int aDay, TDateTime& aResult) {
    if (!IsValidDate(aYear, aMonth, aDay)) return false;
    sys_days d = sys_days(year(aYear) / month(unsigned(aMonth)) / day(unsigned(aDay)));
    // The result is whole days from kEpoch: 1900-01-01 gives 2 and 1899-12-29 gives -1.
    aResult = double((d - kEpoch).count());
    return true;
}

bool TryEncodeTime(int aHour, int aMin, int aSec, int aMSec, TDateTime& aResult) {
    if (!IsValidTime(aHour, aMin, aSec, aMSec)) return false;
    // Computed in 64 bits, so the largest valid time, 86,399,999 ms, cannot overflow.
    int64_t ms = ((int64_t(aHour) * 60 + aMin) * 60 + aSec) * 1000 + aMSec;
    aResult = double(ms) / double(kMSecsPerDay);
    return true;
}

TDateTime EncodeDate(int aYear, int aMonth, int aDay) {
    TDateTime r;
    if (!TryEncodeDate(aYear, aMonth, aDay, r))
        throw EConvertError("Invalid date: " + std::to_string(aYear) + "-" + std::to_string(aMonth) + "-" +
                            std::to_string(aDay));
    return r;
}

TDateTime EncodeTime(int aHour, int aMin, int aSec, int aMSec) {
    TDateTime r;
    if (!TryEncodeTime(aHour, aMin, aSec, aMSec, r))
        throw EConvertError("Invalid time: " + std::to_string(aHour) + ":" + std::to_string(aMin) + ":" +
                            std::to_string(aSec) + "." + std::to_string(aMSec));
    return r;
}

TDateTime EncodeDateTime(int aYear, int aMonth, int aDay, int aHour, int aMin, int aSec, int aMSec) {
    // Compose applies the sign rule: 1899-12-29 06:00 is -1 - 0.25 = -1.25.
    return Compose(EncodeDate(aYear, aMonth, aDay), EncodeTime(aHour, aMin, aSec, aMSec));
}

void DecodeDate(TDateTime aDateTime, uint16_t& aYear, uint16_t& aMonth, uint16_t& aDay) {
    // DayNumber truncates, so 2.9999999 is still day 2 here, while DecodeDateTime rounds it into
    // day 3.
    year_month_day ymd = DateOfDay(DayNumber(aDateTime));
    aYear = uint16_t(int(ymd.year()));
    aMonth = uint16_t(unsigned(ymd.month()));
    aDay = uint16_t(unsigned(ymd.day()));
}

void DecodeTime(TDateTime aDateTime, uint16_t& aHour, uint16_t& aMin, uint16_t& aSec, uint16_t& aMSec) {
    // Only finiteness is checked, so a value outside the calendar range still gives its time of
    // day.
    if (!std::isfinite(aDateTime)) throw EConvertError("Invalid time: not a finite number");
    int64_t ms = TimeMSecs(aDateTime);
    // Splitting 45,296,789 ms gives 789 ms, then 45,296 s gives 56 s, then 754 min gives 34 min
    // and 12 h, so 12:34:56.789.
    aMSec = uint16_t(ms % 1000);
    ms /= 1000;
    aSec = uint16_t(ms % 60);
    ms /= 60;
    aMin = uint16_t(ms % 60);
    aHour = uint16_t(ms / 60);
}

void DecodeDateTime(TDateTime aDateTime, uint16_t& aYear, uint16_t& aMonth, uint16_t& aDay, uint16_t& aHour,
                    uint16_t& aMin, uint16_t& aSec, uint16_t& aMSec) {
    int64_t day = DayNumber(aDateTime);
    // Round the time to milliseconds first, so 23:59:59.9999 is the next midnight rather than
    // a day with a time that cannot be shown (the last day of the range keeps 23:59:59.999).
    int64_t ms = Round(std::fabs(aDateTime - double(day)) * double(kMSecsPerDay));
    // A day whose rounded time reaches a full day rolls over to the next day.
    if (ms >= kMSecsPerDay) {
        if (day < kLastDay) {
            ms = 0;
            ++day; // the next calendar day, also before day 0 (-1.9999999 rounds to day 0)
        } else {
            // Day 9999-12-31 has no next day, so its time stays at 23:59:59.999 and DateOfDay does
            // not throw.
            ms = kMSecsPerDay - 1;
        }
    }
    year_month_day ymd = DateOfDay(day);
    aYear = uint16_t(int(ymd.year()));
    aMonth = uint16_t(unsigned(ymd.month()));
    aDay = uint16_t(unsigned(ymd.day()));
    aMSec = uint16_t(ms % 1000);
    ms /= 1000;
    aSec = uint16_t(ms % 60);
    ms /= 60;
    aMin = uint16_t(ms % 60);
    aHour = uint16_t(ms / 60);
}

int DayOfWeek(TDateTime aDateTime) {
    // Day 0, 1899-12-30, is a Saturday: c_encoding 6, returned as 7.
    weekday wd(ToSysDays(DayNumber(aDateTime)));
    return int(wd.c_encoding()) + 1; // c_encoding: 0 = Sunday
}

int DayOfTheYear(TDateTime aDateTime) {
    uint16_t y, m, d;
    DecodeDate(aDateTime, y, m, d);
    // The distance from January 1 of the same year plus one: February 1 gives 31 + 1 = 32.
    return int(DayNumber(aDateTime) - Trunc(EncodeDate(y, 1, 1))) + 1;
}

int YearOf(TDateTime aDateTime) {
    uint16_t y, m, d;
    DecodeDate(aDateTime, y, m, d);
    return y;
}

int MonthOf(TDateTime aDateTime) {
    uint16_t y, m, d;
    DecodeDate(aDateTime, y, m, d);
    return m;
}

int DayOf(TDateTime aDateTime) {
    uint16_t y, m, d;
    DecodeDate(aDateTime, y, m, d);
    return d;
}

TDateTime IncMonth(TDateTime aDateTime, int aMonths) {
    uint16_t y, m, d;
    DecodeDate(aDateTime, y, m, d);
    // The date as a count of months since year 0: 2024-01-31 plus 1 month is 2024 × 12 + 0 + 1 =
    // 24,289.
    int64_t total = int64_t(y) * 12 + (m - 1) + aMonths;
    // Accepts counts from 12 to 119,999, which are years 1 to 9999. Since this keeps total
    // positive, the division and remainder below are plain.
    if (total < int64_t(MinYear) * 12 || total >= (int64_t(MaxYear) + 1) * 12)
        throw EConvertError("Invalid date: " + std::to_string(aMonths) + " months from " + std::to_string(y) +
                            "-" + std::to_string(m) + " is outside the years 1 to 9999");
    // 24,289 / 12 = 2024 and 24,289 % 12 + 1 = 2, so February; the day becomes min(31, 29) = 29.
    int ny = int(total / 12);
    int nm = int(total % 12) + 1;
    int nd = std::min<int>(d, DaysInMonth(ny, nm));
    // The time of day is taken without its sign, and Compose applies the sign the new date needs.
    return Compose(EncodeDate(ny, nm, nd), std::fabs(Frac(aDateTime)));
}

TDateTime Now() {
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    std::tm tm{};
    // Breaks the same instant down into local time; the milliseconds below come from that instant
    // too, so all fields agree.
    localtime_r(&t, &tm);
    int ms = int(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    // tm_sec can be 60 during a leap second, which EncodeTime would reject.
    return EncodeDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                          std::min(tm.tm_sec, 59), ms);
}

// Date and Time each read the clock on their own, so two calls do not share one instant.
TDateTime Date() { return double(Trunc(Now())); }
TDateTime Time() { return Frac(Now()); }

// ---- FormatDateTime -------------------------------------------------------------------------
namespace {
// Works on ASCII letters only and ignores the C locale.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Only the text at s is lowered, so what must be written in lower case.
bool StartsWithNoCase(const String& s, size_t pos, const char* what) {
    for (size_t i = 0; what[i]; ++i)
        if (pos + i >= s.size() || Lower(s[pos + i]) != what[i]) return false;
    return true;
}

// The decoded fields of one value, computed once so that nested formats all show the same instant.
struct Fields {
    uint16_t y, mo, d, h, mi, s, ms;
    int dow; // 1 = Sunday
};

// Declared ahead because Format and FormatPart call each other.
void Format(String& out, const String& fmt, const Fields& f, const TFormatSettings& fs, int depth);

void FormatPart(String& out, const String& fmt, const Fields& f, const TFormatSettings& fs, int depth) {
    if (depth > 2) return; // "c" inside the short date format, and so on: stop recursing
    // Each level adds one. A top-level format at depth 0 can expand composites at depths 1, 2 and
    // 3; anything nested deeper produces no output.
    Format(out, fmt, f, fs, depth + 1);
}

void Format(String& out, const String& fmt, const Fields& f, const TFormatSettings& fs, int depth) {
    // Decided separately for each format string. When "t" expands to "hh:nn" inside "h:nn am/pm",
    // the inner string has no marker and so uses 24 hours.
    bool use12 = false;
    // A 12-hour clock applies when the format has an am/pm marker anywhere.
    for (size_t i = 0; i < fmt.size(); ++i)
        if (StartsWithNoCase(fmt, i, "am/pm") || StartsWithNoCase(fmt, i, "a/p") ||
            StartsWithNoCase(fmt, i, "ampm")) {
            use12 = true;
            break;
        }
    // Set by h and cleared by every other field letter. Separators, quotes and literals leave it
    // alone, so in "hh:mm" the ':' keeps it and "mm" is minutes.
    bool lastWasHour = false;
    size_t i = 0;
    while (i < fmt.size()) {
        char c = fmt[i];
        char lc = Lower(c);
        // Counts case-insensitively, so "yyYY" is one run of 4.
        auto runOf = [&](char ch) {
            size_t n = 0;
            while (i + n < fmt.size() && Lower(fmt[i + n]) == ch) ++n;
            return n;
        };
        if (c == '"' || c == '\'') {
            size_t end = fmt.find(c, i + 1);
            // An unclosed quote copies the rest of the format; i then passes the end and the loop
            // stops.
            if (end == String::npos) end = fmt.size();
            out.append(fmt, i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        // Tried before "a/p" and "ampm", so "am/pm" is never read as "a/p" followed by "m".
        if (lc == 'a' && StartsWithNoCase(fmt, i, "am/pm")) {
            out += f.h < 12 ? fs.TimeAMString : fs.TimePMString;
            i += 5;
            continue;
        }
        if (lc == 'a' && StartsWithNoCase(fmt, i, "a/p")) {
            // Only the case of the first letter counts: "A/p" gives "A" or "P".
            out += f.h < 12 ? (c == 'A' ? "A" : "a") : (c == 'A' ? "P" : "p");
            i += 3;
            continue;
        }
        if (lc == 'a' && StartsWithNoCase(fmt, i, "ampm")) {
            out += f.h < 12 ? fs.TimeAMString : fs.TimePMString;
            i += 4;
            continue;
        }
        switch (lc) {
        case 'y': {
            size_t n = runOf('y');
            // One or two letters give two digits (2024 becomes "24"); three or more give four
            // digits.
            if (n <= 2)
                out += Pad(f.y % 100, 2);
            else
                out += Pad(f.y, 4);
            i += n;
            lastWasHour = false;
            break;
        }
        case 'm': {
            size_t n = runOf('m');
            // Minutes only for "m" or "mm"; "mmm" after an hour is still a month name.
            if (lastWasHour && n <= 2) {
                out += n == 1 ? std::to_string(f.mi) : Pad(f.mi, 2);
            } else if (n == 1) {
                out += std::to_string(f.mo);
            } else if (n == 2) {
                out += Pad(f.mo, 2);
            } else if (n == 3) {
                out += fs.ShortMonthNames[f.mo - 1];
            } else {
                out += fs.LongMonthNames[f.mo - 1];
            }
            i += n;
            lastWasHour = false;
            break;
        }
        case 'd': {
            // Five letters expand ShortDateFormat, and six or more expand LongDateFormat.
            size_t n = runOf('d');
            if (n == 1)
                out += std::to_string(f.d);
            else if (n == 2)
                out += Pad(f.d, 2);
            else if (n == 3)
                out += fs.ShortDayNames[f.dow - 1];
            else if (n == 4)
                out += fs.LongDayNames[f.dow - 1];
            else
                FormatPart(out, n == 5 ? fs.ShortDateFormat : fs.LongDateFormat, f, fs, depth);
            i += n;
            lastWasHour = false;
            break;
        }
        case 'h': {
            size_t n = runOf('h');
            int h = f.h;
            // 12-hour clock: 0 becomes 12, 13 becomes 1, and 12 stays 12.
            if (use12) {
                h %= 12;
                if (h == 0) h = 12;
            }
            out += n == 1 ? std::to_string(h) : Pad(h, 2);
            i += n;
            lastWasHour = true;
            break;
        }
        case 'n': {
            size_t n = runOf('n');
            out += n == 1 ? std::to_string(f.mi) : Pad(f.mi, 2);
            i += n;
            lastWasHour = false;
            break;
        }
        case 's': {
            size_t n = runOf('s');
            out += n == 1 ? std::to_string(f.s) : Pad(f.s, 2);
            i += n;
            lastWasHour = false;
            break;
        }
        case 'z': {
            size_t n = runOf('z');
            // "z" and "zz" give no padding while "zzz" pads to three digits, so 7 ms prints as "7"
            // or "007".
            out += n < 3 ? std::to_string(f.ms) : Pad(f.ms, 3);
            i += n;
            lastWasHour = false;
            break;
        }
        case 't': {
            size_t n = runOf('t');
            // A single "t" uses a fixed "hh:nn"; "tt" or more uses LongTimeFormat.
            FormatPart(out, n == 1 ? String("hh:nn") : fs.LongTimeFormat, f, fs, depth);
            i += n;
            lastWasHour = false;
            break;
        }
        case 'c': {
            FormatPart(out, fs.ShortDateFormat, f, fs, depth);
            // The time is appended only when the value is not exactly midnight.
            if (f.h || f.mi || f.s || f.ms) {
                out += ' ';
                FormatPart(out, fs.LongTimeFormat, f, fs, depth);
            }
            i += 1;
            lastWasHour = false;
            break;
        }
        // The literal separator is replaced by the setting: with the default '-', "yyyy/mm/dd"
        // gives "2024-01-05".
        case '/':
            out += fs.DateSeparator;
            ++i;
            break;
        case ':':
            out += fs.TimeSeparator;
            ++i;
            break;
        // Anything without a meaning, such as digits, spaces or letters like 'q', is copied as it
        // is.
        default:
            out += c;
            ++i;
            break;
        }
    }
}
} // namespace

String FormatDateTime(const String& aFormat, TDateTime aDateTime, const TFormatSettings& aSettings) {
    Fields f{};
    // Rounding may move the value to the next day, so the weekday below comes from the decoded
    // date and not from aDateTime.
    DecodeDateTime(aDateTime, f.y, f.mo, f.d, f.h, f.mi, f.s, f.ms);
    TDateTime day;
    // This cannot fail, because the fields come from DecodeDateTime and so form a valid date.
    TryEncodeDate(f.y, f.mo, f.d, day);
    f.dow = DayOfWeek(day);
    String out;
    // An empty format means "c", the short date plus the time when there is one.
    Format(out, aFormat.empty() ? String("c") : aFormat, f, aSettings, 0);
    return out;
}

String FormatDateTime(const String& aFormat, TDateTime aDateTime) {
    return FormatDateTime(aFormat, aDateTime, FormatSettings());
}

// Only the name arrays are filled here; the marker, format and separator fields keep their
// declared defaults.
TFormatSettings TFormatSettings::Invariant() {
    TFormatSettings s;
    s.ShortDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    s.LongDayNames = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    s.ShortMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    s.LongMonthNames = {"January", "February", "March",     "April",   "May",      "June",
                        "July",    "August",   "September", "October", "November", "December"};
    return s;
}

TFormatSettings& FormatSettings() {
    // Built from the locale on the first call. The reference is mutable, so changes affect every
    // later call that passes no settings.
    static TFormatSettings settings = TFormatSettings::FromSystemLocale();
    return settings;
}
