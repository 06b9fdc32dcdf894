// Conversions between the library's values and Qt's: times (TDateTime, days since 1899-12-30
// with the time of day as the fraction) and QDateTime/QDate, colours (TColor, 0x00BBGGRR or a
// system colour) and QColor, text (String, UTF-8) and QString.
#pragma once

#include "platform/plTypes.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QString>

namespace XoQt {

// A QDateTime of the same wall-clock date and time (local time); an invalid one for a time
// that is not finite or outside the years 1 to 9999.
QDateTime toDateTime(TDateTime aTime);
// Midnight of the date; an invalid QDate as above.
QDate toDate(TDateTime aTime);
// The wall-clock date and time of Value, to the millisecond. Raises Exception ("Invalid date")
// for an invalid QDateTime or QDate.
TDateTime fromDateTime(const QDateTime& aValue);
TDateTime fromDate(const QDate& aValue);

// The colour as shown: a system colour is resolved through the application's palette.
QColor toColor(TColor aColor);
// Red, green and blue of the colour (its alpha is dropped). Raises Exception ("Invalid colour")
// for an invalid QColor.
TColor fromColor(const QColor& aColor);

inline QString toString(const String& aText) {
    return QString::fromStdString(aText);
}
inline String fromString(const QString& aText) {
    return aText.toStdString();
}

} // namespace XoQt
