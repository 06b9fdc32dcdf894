/*
 * Converts the library's times and colours to and from Qt's. Times are decoded and encoded field
 * by field. Values outside years 1 to 9999 give an invalid Qt result in one direction and an
 * Exception in the other.
 */
#include "qtwidgets/XoQtValues.h"

#include "platform/plDateUtils.h"

#include <cmath>

namespace XoQt {

namespace {
// Years 1 to 9999, the range of the date functions.
constexpr double kFirstDay = -693593.0;
constexpr double kLastDay = 2958466.0;
} // namespace

QDateTime toDateTime(TDateTime aTime) {
    // NaN and infinity fail isfinite. kLastDay is excluded, so values from it on return an invalid
    // QDateTime without reaching DecodeDateTime.
    if (!std::isfinite(aTime) || aTime < kFirstDay || aTime >= kLastDay) return {};
    uint16_t y, mo, d, h, mi, s, ms;
    DecodeDateTime(aTime, y, mo, d, h, mi, s, ms);
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

QDate toDate(TDateTime aTime) {
    const QDateTime t = toDateTime(aTime);
    return t.isValid() ? t.date() : QDate();
}

TDateTime fromDateTime(const QDateTime& aValue) {
    if (!aValue.isValid() || !aValue.date().isValid() || aValue.date().year() < 1 ||
        aValue.date().year() > 9999)
        throw Exception("Invalid date");
    const QDate d = aValue.date();
    const QTime t = aValue.time();
    // Only the wall-clock fields are used; the QDateTime's time zone or offset is ignored.
    return EncodeDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec());
}

TDateTime fromDate(const QDate& aValue) {
    if (!aValue.isValid()) throw Exception("Invalid date");
    return fromDateTime(QDateTime(aValue, QTime(0, 0)));
}

QColor toColor(TColor aColor) {
    const TColor c = ColorToRGB(aColor);
    // The resolved value holds red in byte 0, green in byte 1 and blue in byte 2. For example,
    // 0x00336699 gives red 0x99, green 0x66 and blue 0x33.
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

TColor fromColor(const QColor& aColor) {
    if (!aColor.isValid()) throw Exception("Invalid colour");
    const QColor c = aColor.toRgb();
    // This is the inverse of toColor's byte layout; alpha never enters the packed value.
    return TColor(uint32_t(c.red()) | (uint32_t(c.green()) << 8) | (uint32_t(c.blue()) << 16));
}

} // namespace XoQt
