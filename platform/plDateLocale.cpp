// Day and month names of the system locale, through Qt.
#include "platform/plDateUtils.h"
#include "platform/internal/plQtGlue.h"

#include <QLocale>

namespace {
// Qt's date format in FormatDateTime's letters: days and years are written alike, months are
// "M" in Qt; any other letter is literal in Qt and is quoted here, where it may have a meaning.
String FromQtDateFormat(const QString& aFormat) {
    String in = xo::qt::FromQString(aFormat), out;
    for (size_t i = 0; i < in.size();) {
        char c = in[i];
        if (c == '\'') { // quoted text; '' is a quote character
            size_t end = in.find('\'', i + 1);
            if (end == String::npos) end = in.size();
            out += end == i + 1 ? String("\"'\"") : '"' + in.substr(i + 1, end - i - 1) + '"';
            i = end + 1;
            continue;
        }
        if (c == 'd' || c == 'y')
            out += c;
        else if (c == 'M')
            out += 'm';
        else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '/' || c == ':')
            out += String("\"") + c + '"';
        else
            out += c;
        ++i;
    }
    return out;
}
} // namespace

TFormatSettings TFormatSettings::FromSystemLocale() {
    TFormatSettings s = Invariant();
    QLocale loc = QLocale::system();
    if (loc.language() == QLocale::C) return s;
    auto set = [](String& target, const QString& name) {
        if (!name.isEmpty()) target = xo::qt::FromQString(name);
    };
    for (int i = 0; i < 7; ++i) {
        int qtDay = i == 0 ? 7 : i; // Qt: 1 = Monday .. 7 = Sunday
        set(s.ShortDayNames[size_t(i)], loc.dayName(qtDay, QLocale::ShortFormat));
        set(s.LongDayNames[size_t(i)], loc.dayName(qtDay, QLocale::LongFormat));
    }
    for (int i = 0; i < 12; ++i) {
        set(s.ShortMonthNames[size_t(i)], loc.standaloneMonthName(i + 1, QLocale::ShortFormat));
        set(s.LongMonthNames[size_t(i)], loc.standaloneMonthName(i + 1, QLocale::LongFormat));
    }
    if (String f = FromQtDateFormat(loc.dateFormat(QLocale::LongFormat)); !f.empty()) s.LongDateFormat = f;
    set(s.TimeAMString, loc.amText());
    set(s.TimePMString, loc.pmText());
    return s;
}
