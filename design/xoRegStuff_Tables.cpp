// The published properties of the schedule view, Gantt chart, date scaler and tree view.
// Properties of a component's children that it publishes as its own read and write the child.
#include "design/xoRegStuff_Tables.h"

#include "gantt/xoGant.h"
#include "scaler/xoScaler.h"
#include "schedule/xoSchema.h"
#include "tree/xoTree.h"

#include "platform/plGraphics.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace xo {

// A bool is taken as it is and any nonzero integer counts as true; doubles and strings raise.
bool DesignBool(const TDesignValue& v) {
    if (auto* b = std::get_if<bool>(&v)) return *b;
    if (auto* i = std::get_if<int64_t>(&v)) return *i != 0;
    throw Exception("Invalid property value");
}

// Accepts an int64, a bool as 0 or 1, or a double truncated toward zero. For example, 2.9 against
// 0..15 gives 2, while -0.5 against 0..15 raises because the range is checked before truncation.
int64_t DesignInt(const TDesignValue& v, int64_t Min, int64_t Max) {
    int64_t r = 0;
    if (auto* i = std::get_if<int64_t>(&v)) r = *i;
    else if (auto* b = std::get_if<bool>(&v)) r = *b ? 1 : 0;
    else if (auto* d = std::get_if<double>(&v)) {
        // NaN, infinities and out-of-range doubles are rejected before the cast, since converting
        // them to int64 would be undefined.
        if (!std::isfinite(*d) || *d < double(Min) || *d > double(Max)) throw Exception("Invalid property value");
        r = int64_t(*d);
    } else
        throw Exception("Invalid property value");
    // This second check covers int64 and bool inputs; a double already passed its own check.
    if (r < Min || r > Max) throw Exception("Invalid property value");
    return r;
}

// Limits the value to the 32-bit range so the narrowing to int cannot wrap.
int DesignInt32(const TDesignValue& v) { return int(DesignInt(v, INT32_MIN, INT32_MAX)); }

// Unlike DesignInt, this does not accept a bool; an int64 is simply converted.
double DesignFloat(const TDesignValue& v) {
    if (auto* d = std::get_if<double>(&v)) {
        if (!std::isfinite(*d)) throw Exception("Invalid property value");
        return *d;
    }
    if (auto* i = std::get_if<int64_t>(&v)) return double(*i);
    throw Exception("Invalid property value");
}

// Only a string is accepted; numbers are not converted to text.
String DesignString(const TDesignValue& v) {
    if (auto* s = std::get_if<String>(&v)) return *s;
    throw Exception("Invalid property value");
}

namespace {

// The order follows TFontStyle, because both FontToText and SetFontText use the array index as the
// style value.
const char* const kFontStyleNames[] = {"bold", "italic", "underline", "strikeout"};

// Removes leading and trailing whitespace; text made only of spaces becomes empty.
String TrimText(const String& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

// Compares case-insensitively and requires both words to end together: "Bold" matches "bold",
// while "bol" and "bolder" do not.
bool SameWord(const String& a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return i == a.size() && !b[i];
}

[[noreturn]] void BadFont() { throw Exception("Invalid property value"); }

} // namespace

// A null font gives empty text. Colour is written only when it differs from clWindowText, as eight
// hex digits: for example "Arial,10,bold,italic,$000000FF".
String FontToText(const TFont* Font) {
    if (!Font) return "";
    String r = Font->Name() + "," + std::to_string(Font->Size());
    for (int i = 0; i < 4; ++i)
        if (Font->Style().Contains(TFontStyle(i))) r += String(",") + kFontStyleNames[i];
    if (Font->Color() != clWindowText) {
        char buf[16];
        std::snprintf(buf, sizeof buf, ",$%08X", unsigned(Font->Color()));
        r += buf;
    }
    return r;
}

// The text is split on every comma and each part is trimmed. The four setters run only after every
// part has parsed, so any failure throws before the font changes.
void SetFontText(TFont* Font, const String& Text) {
    if (!Font) BadFont();
    std::vector<String> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = Text.find(',', start);
        // A trailing comma produces an empty last part, which is neither a colour nor a style, so
        // "Arial,10," raises.
        parts.push_back(TrimText(Text.substr(start, comma == String::npos ? String::npos : comma - start)));
        if (comma == String::npos) break;
        start = comma + 1;
    }
    // At least a name and a size are required, and a name made only of spaces trims to empty and
    // raises.
    if (parts.size() < 2 || parts[0].empty()) BadFont();
    int size = 0;
    {
        const String& t = parts[1];
        // from_chars must consume the whole size text, so "10pt" raises; zero raises, and negative
        // sizes down to -4096 are accepted.
        auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), size);
        // Sizes a screen font can have; beyond them the pixel height overflows.
        if (t.empty() || ec != std::errc() || p != t.data() + t.size() || size == 0 || size < -4096 || size > 4096)
            BadFont();
    }
    TFontStyles style;
    TColor color = clWindowText;
    bool hasColor = false;
    // Each part after the size is either the single colour or a style name; a repeated style
    // simply includes the same style again.
    for (std::size_t k = 2; k < parts.size(); ++k) {
        const String& t = parts[k];
        if (!t.empty() && t[0] == '$') {
            uint32_t u = 0;
            auto [p, ec] = std::from_chars(t.data() + 1, t.data() + t.size(), u, 16);
            // "$" alone, a second colour, a non-hex character or a value above 32 bits each raise.
            if (hasColor || t.size() == 1 || ec != std::errc() || p != t.data() + t.size()) BadFont();
            color = TColor(u);
            hasColor = true;
            continue;
        }
        int found = -1;
        // Finds the style index by name; a part matching no name raises.
        for (int i = 0; i < 4; ++i)
            if (SameWord(t, kFontStyleNames[i])) found = i;
        if (found < 0) BadFont();
        style.Include(TFontStyle(found));
    }
    // Reached only when the whole text has parsed.
    Font->SetName(parts[0]);
    Font->SetSize(size);
    Font->SetStyle(style);
    Font->SetColor(color);
}

namespace {

// Bit i of a HiddenDays value is the i-th name, starting from Sunday, so 65 means Sunday and
// Saturday (1 + 64).
const std::vector<String> kHiddenDays{"thdSUN", "thdMON", "thdTUE", "thdWED", "thdTHU", "thdFRI", "thdSAT"};
// Builds the 24 names with two-digit hours: 0 gives "thh00" and 10 gives "thh10".
std::vector<String> HiddenHourNames() {
    std::vector<String> r;
    for (int h = 0; h < 24; ++h) r.push_back((h < 10 ? "thh0" : "thh") + std::to_string(h));
    return r;
}

// The scaler's properties that a component publishes under its own (or another) name,
// reached through Scaler(c).
template <class C, class F> void AddScalerProperties(TPropertyTable& t, F Scaler, bool AllOfThem) {
    // Each accessor keeps the Scaler callable and calls it on every read and write, so the scaler
    // is reached through the component at access time and is not stored when the table is built.
    t.Add(DesignProp<C>("RescaleWithCtrl", dkBool, [Scaler](C* c) -> TDesignValue { return Scaler(c)->RescaleWithCtrl(); },
                        [Scaler](C* c, const TDesignValue& v) { Scaler(c)->SetRescaleWithCtrl(DesignBool(v)); }));
    // The enum and set writes below bound the value by the number of names: 0..1, 0..2, 24 bits
    // and 7 bits.
    t.Add(DesignProp<C>(
        "LookAndFeel", dkEnum, [Scaler](C* c) -> TDesignValue { return int64_t(Scaler(c)->LookAndFeel()); },
        [Scaler](C* c, const TDesignValue& v) { Scaler(c)->SetLookAndFeel(TLookAndFeel(DesignInt(v, 0, 1))); },
        {"tlfClassic", "tlfBoxed"}));
    t.Add(DesignProp<C>(
        "ScrollButtons", dkEnum, [Scaler](C* c) -> TDesignValue { return int64_t(Scaler(c)->ScrollButtons()); },
        [Scaler](C* c, const TDesignValue& v) { Scaler(c)->SetScrollButtons(TScrollButtons(DesignInt(v, 0, 2))); },
        {"tsbClassic", "tsbSmall", "tsbOff"}));
    t.Add(DesignProp<C>("MinStart", dkDateTime, [Scaler](C* c) -> TDesignValue { return Scaler(c)->MinStart(); },
                        [Scaler](C* c, const TDesignValue& v) { Scaler(c)->SetMinStart(DesignFloat(v)); }));
    t.Add(DesignProp<C>("MaxStop", dkDateTime, [Scaler](C* c) -> TDesignValue { return Scaler(c)->MaxStop(); },
                        [Scaler](C* c, const TDesignValue& v) { Scaler(c)->SetMaxStop(DesignFloat(v)); }));
    t.Add(DesignProp<C>(
        "HiddenHours", dkSet, [Scaler](C* c) -> TDesignValue { return SetBits(Scaler(c)->HiddenHours()); },
        [Scaler](C* c, const TDesignValue& v) {
            // The 24 hour bits allow values up to (1 << 24) - 1 = 16777215; anything larger
            // raises.
            Scaler(c)->SetHiddenHours(BitsSet<TxoHiddenHoursEnum, 24>(DesignInt(v, 0, (int64_t(1) << 24) - 1)));
        },
        HiddenHourNames()));
    t.Add(DesignProp<C>(
        "HiddenDays", dkSet, [Scaler](C* c) -> TDesignValue { return SetBits(Scaler(c)->HiddenDays()); },
        [Scaler](C* c, const TDesignValue& v) {
            Scaler(c)->SetHiddenDays(BitsSet<TxoHiddenDaysEnum, 7>(DesignInt(v, 0, 127)));
        },
        kHiddenDays));
    // With AllOfThem false, only the seven properties above are added, so a component built that
    // way does not publish IndicatorOn, PixelsForModeSwitch or ZoomFactor.
    if (!AllOfThem) return;
    t.Add(DesignProp<C>("IndicatorOn", dkBool, [Scaler](C* c) -> TDesignValue { return Scaler(c)->IndicatorOn(); },
                        [Scaler](C* c, const TDesignValue& v) { Scaler(c)->SetIndicatorOn(DesignBool(v)); }));
    t.Add(DesignProp<C>("PixelsForModeSwitch", dkInteger,
                        [Scaler](C* c) -> TDesignValue { return int64_t(Scaler(c)->PixelsForModeSwitch()); },
                        [Scaler](C* c, const TDesignValue& v) { Scaler(c)->SetPixelsForModeSwitch(DesignInt32(v)); }));
    t.Add(DesignProp<C>("ZoomFactor", dkFloat, [Scaler](C* c) -> TDesignValue { return Scaler(c)->ZoomFactor(); },
                        [Scaler](C* c, const TDesignValue& v) { Scaler(c)->SetZoomFactor(DesignFloat(v)); }));
}

} // namespace

// The schedule view publishes its own properties first and then the scaler's, reached through
// c->Scaler().
const TPropertyTable& SchemaProperties() {
    static const TPropertyTable table = [] {
        using C = TxoSchema;
        TPropertyTable t{
            XO_DESIGN_COLOR(C, Color),
            XO_DESIGN_BOOL(C, FlipView),
            XO_DESIGN_STRING(C, ScalerDateFormat),
            XO_DESIGN_STRING(C, ScalerTimeFormat),
            XO_DESIGN_DATE(C, ScalerStart),
            XO_DESIGN_DATE(C, ScalerStop),
            XO_DESIGN_INT(C, ScalerWidth),
            XO_DESIGN_COLOR(C, SchemaColor),
            XO_DESIGN_COLOR(C, SchemaPyjamasColor),
            XO_DESIGN_COLOR(C, TodayLineColor),
            XO_DESIGN_BOOL(C, TodayLineOnOff),
            XO_DESIGN_BOOL(C, DrawShortLines),
            XO_DESIGN_BOOL(C, StartSnapONOFF),
            XO_DESIGN_BOOL(C, LengthSnapONOFF),
            XO_DESIGN_FLOAT(C, StartSnap),
            XO_DESIGN_FLOAT(C, LengthSnap),
            XO_DESIGN_BOOL(C, CollisionDetectBetweenDataList),
            XO_DESIGN_BOOL(C, CollisionDetect),
            XO_DESIGN_BOOL(C, ShowBigONOFF),
            XO_DESIGN_BOOL(C, ResizeAllCol),
            XO_DESIGN_BOOL(C, MoveInTimeWhenColSwitch),
            XO_DESIGN_BOOL(C, StartDragWhenTimeMoveOutside),
            XO_DESIGN_BOOL(C, TimeItemAutoScroll),
        };
        t.Add(DesignFontProp<C>("Font", [](C* c) { return c->Font(); }));
        // The seven shared scaler properties are added here, without the extra three.
        AddScalerProperties<C>(t, [](C* c) { return c->Scaler(); }, false);
        // VerticalText also lives on the scaler, but is published by the schedule view under its
        // own name.
        t.Add(DesignProp<C>("VerticalText", dkBool, [](C* c) -> TDesignValue { return c->Scaler()->VerticalText(); },
                            [](C* c, const TDesignValue& v) { c->Scaler()->SetVerticalText(DesignBool(v)); }));
        return t;
    }();
    return table;
}

const TPropertyTable& GantProperties() {
    static const TPropertyTable table = [] {
        using C = TxoGant;
        TPropertyTable t{
            XO_DESIGN_BOOL(C, UseGridNotTree),
            XO_DESIGN_INT(C, TreeWidth),
            XO_DESIGN_INT(C, ScalerHeight),
            XO_DESIGN_DATE(C, Start),
            XO_DESIGN_DATE(C, Stop),
            XO_DESIGN_COLOR(C, GantBackColor),
            XO_DESIGN_COLOR(C, GantPyjamasColor),
            XO_DESIGN_BOOL(C, VerticalPyjamas),
            XO_DESIGN_BOOL(C, DrawShortLines),
            XO_DESIGN_BOOL(C, DrawLongLines),
            XO_DESIGN_COLOR(C, TodayLineColor),
            XO_DESIGN_BOOL(C, TodayLineOnOff),
            XO_DESIGN_BOOL(C, MoveInTimeWhenMoveRow),
            XO_DESIGN_BOOL(C, MoveOver12Then24),
            XO_DESIGN_ENUM(C, DefaultLinkStyle, TLinkStyle, "tlsDefault", "tlsMSProject", "tlsUserDraw"),
            XO_DESIGN_COLOR(C, DefaultLinkColor),
            XO_DESIGN_INT(C, DefaultLinkPenWidth),
            XO_DESIGN_ENUM(C, LinkShow, TLinkShow, "lsOneEndVisible", "lsBothEndsVisible", "lsAlways"),
            XO_DESIGN_BOOL(C, StartDragWhenTimeMoveOutside),
            XO_DESIGN_ENUM(C, TimeItemAutoScroll, TTimeItemAutoScroll, "ttiaHorzAndVert", "ttiaHorz", "ttiaVert",
                           "ttiaNone"),
        };
        // The cursor value is limited to the signed 16-bit range before it is cast to TCursor.
        t.Add(DesignProp<C>("CursorGantArea", dkInteger, [](C* c) -> TDesignValue { return int64_t(c->CursorGantArea()); },
                            [](C* c, const TDesignValue& v) { c->SetCursorGantArea(TCursor(DesignInt(v, INT16_MIN, INT16_MAX))); }));
        // The date and time formats are stored on the chart's date scaler, though they are listed
        // as properties of the chart.
        t.Add(DesignProp<C>("DateFormat", dkString, [](C* c) -> TDesignValue { return c->DateScaler()->DateFormat(); },
                            [](C* c, const TDesignValue& v) { c->DateScaler()->SetDateFormat(DesignString(v)); }));
        t.Add(DesignProp<C>("TimeFormat", dkString, [](C* c) -> TDesignValue { return c->DateScaler()->TimeFormat(); },
                            [](C* c, const TDesignValue& v) { c->DateScaler()->SetTimeFormat(DesignString(v)); }));
        // Published here under a different name from the scaler's own FirstDayOfWeek, with the
        // same range of 1..7.
        t.Add(DesignProp<C>("FirstDayOfWeekScaler", dkInteger,
                            [](C* c) -> TDesignValue { return int64_t(c->DateScaler()->FirstDayOfWeek()); },
                            [](C* c, const TDesignValue& v) { c->DateScaler()->SetFirstDayOfWeek(int(DesignInt(v, 1, 7))); }));
        // The chart publishes all ten scaler properties, reached through its DateScaler.
        AddScalerProperties<C>(t, [](C* c) { return c->DateScaler(); }, true);
        t.Add(DesignFontProp<C>("Font", [](C* c) { return c->Font(); }));
        t.Add(DesignFontProp<C>("FontTree", [](C* c) { return c->FontTree(); }));
        t.Add(DesignFontProp<C>("FontScaler", [](C* c) { return c->FontScaler(); }));
        return t;
    }();
    return table;
}

// The scaler publishes its own scaler properties directly.
const TPropertyTable& DateScalerProperties() {
    static const TPropertyTable table = [] {
        using C = TxoDateScaler;
        TPropertyTable t{
            XO_DESIGN_COLOR(C, Color),
            XO_DESIGN_BOOL(C, Horizontal),
            XO_DESIGN_DATE(C, Start),
            XO_DESIGN_DATE(C, Stop),
            XO_DESIGN_STRING(C, DateFormat),
            XO_DESIGN_STRING(C, TimeFormat),
            XO_DESIGN_BOOL(C, WeekNumbers),
            XO_DESIGN_STRING(C, WeekPrefix),
            XO_DESIGN_STRING(C, WeekYearFormat),
            XO_DESIGN_STRING(C, QuarterPrefix),
            XO_DESIGN_ENUM(C, IndicatorStyle, TIndicatorStyle, "isNone", "isNormal", "isColorfull", "isSober"),
            XO_DESIGN_BOOL(C, LongDatesToLeftEnd),
            XO_DESIGN_BOOL(C, VerticalText),
        };
        t.Add(DesignProp<C>("FirstDayOfWeek", dkInteger, [](C* c) -> TDesignValue { return int64_t(c->FirstDayOfWeek()); },
                            [](C* c, const TDesignValue& v) { c->SetFirstDayOfWeek(int(DesignInt(v, 1, 7))); }));
        // An identity lambda, so the shared scaler properties read and write the date scaler
        // itself.
        AddScalerProperties<C>(t, [](C* c) { return c; }, true);
        t.Add(DesignFontProp<C>("Font", [](C* c) { return c->Font(); }));
        return t;
    }();
    return table;
}

// The tree's table has no collections or scaler properties, only simple values and a font.
const TPropertyTable& TreeProperties() {
    static const TPropertyTable table = [] {
        using C = TxoTree;
        TPropertyTable t{
            XO_DESIGN_COLOR(C, Color),
            XO_DESIGN_BOOL(C, ScrollBarHorz),
            XO_DESIGN_BOOL(C, ScrollBarVert),
            XO_DESIGN_BOOL(C, DrawGridLines),
            XO_DESIGN_INT(C, AutoExpandLevels),
            XO_DESIGN_INT(C, MaxLevels),
            XO_DESIGN_BOOL(C, MultiSelect),
            XO_DESIGN_BOOL(C, ShowButtons),
            XO_DESIGN_BOOL(C, ShowLines),
            XO_DESIGN_BOOL(C, ShowRoot),
            XO_DESIGN_BOOL(C, ReadOnly),
            XO_DESIGN_BOOL(C, HideSelection),
        };
        // The font is added last, after the initializer list, so it appears after the simple
        // properties.
        t.Add(DesignFontProp<C>("Font", [](C* c) { return c->Font(); }));
        return t;
    }();
    return table;
}

} // namespace xo
