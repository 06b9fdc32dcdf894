// The published properties of the schedule view, Gantt chart, date scaler and tree view.
// Properties of a component's children that it publishes as its own read and write the child.
#include "design/xoRegStuff_Tables.h"

#include "gantt/xoGant.h"
#include "scaler/xoScaler.h"
#include "schedule/xoSchema.h"
#include "tree/xoTree.h"

#include <cmath>

namespace xo {

bool DesignBool(const TDesignValue& v) {
    if (auto* b = std::get_if<bool>(&v)) return *b;
    if (auto* i = std::get_if<int64_t>(&v)) return *i != 0;
    throw Exception("Invalid property value");
}

int64_t DesignInt(const TDesignValue& v, int64_t Min, int64_t Max) {
    int64_t r = 0;
    if (auto* i = std::get_if<int64_t>(&v)) r = *i;
    else if (auto* b = std::get_if<bool>(&v)) r = *b ? 1 : 0;
    else if (auto* d = std::get_if<double>(&v)) {
        if (!std::isfinite(*d) || *d < double(Min) || *d > double(Max)) throw Exception("Invalid property value");
        r = int64_t(*d);
    } else
        throw Exception("Invalid property value");
    if (r < Min || r > Max) throw Exception("Invalid property value");
    return r;
}

int DesignInt32(const TDesignValue& v) { return int(DesignInt(v, INT32_MIN, INT32_MAX)); }

double DesignFloat(const TDesignValue& v) {
    if (auto* d = std::get_if<double>(&v)) return *d;
    if (auto* i = std::get_if<int64_t>(&v)) return double(*i);
    throw Exception("Invalid property value");
}

String DesignString(const TDesignValue& v) {
    if (auto* s = std::get_if<String>(&v)) return *s;
    throw Exception("Invalid property value");
}

namespace {

const std::vector<String> kHiddenDays{"thdSUN", "thdMON", "thdTUE", "thdWED", "thdTHU", "thdFRI", "thdSAT"};
std::vector<String> HiddenHourNames() {
    std::vector<String> r;
    for (int h = 0; h < 24; ++h) r.push_back((h < 10 ? "thh0" : "thh") + std::to_string(h));
    return r;
}

// The scaler's properties that a component publishes under its own (or another) name,
// reached through Scaler(c).
template <class C, class F> void AddScalerProperties(TPropertyTable& t, F Scaler, bool AllOfThem) {
    t.Add(DesignProp<C>("RescaleWithCtrl", dkBool, [Scaler](C* c) -> TDesignValue { return Scaler(c)->RescaleWithCtrl(); },
                        [Scaler](C* c, const TDesignValue& v) { Scaler(c)->SetRescaleWithCtrl(DesignBool(v)); }));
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
            Scaler(c)->SetHiddenHours(BitsSet<TxoHiddenHoursEnum, 24>(DesignInt(v, 0, (int64_t(1) << 24) - 1)));
        },
        HiddenHourNames()));
    t.Add(DesignProp<C>(
        "HiddenDays", dkSet, [Scaler](C* c) -> TDesignValue { return SetBits(Scaler(c)->HiddenDays()); },
        [Scaler](C* c, const TDesignValue& v) {
            Scaler(c)->SetHiddenDays(BitsSet<TxoHiddenDaysEnum, 7>(DesignInt(v, 0, 127)));
        },
        kHiddenDays));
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
        AddScalerProperties<C>(t, [](C* c) { return c->Scaler(); }, false);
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
        t.Add(DesignProp<C>("CursorGantArea", dkInteger, [](C* c) -> TDesignValue { return int64_t(c->CursorGantArea()); },
                            [](C* c, const TDesignValue& v) { c->SetCursorGantArea(TCursor(DesignInt(v, INT16_MIN, INT16_MAX))); }));
        t.Add(DesignProp<C>("DateFormat", dkString, [](C* c) -> TDesignValue { return c->DateScaler()->DateFormat(); },
                            [](C* c, const TDesignValue& v) { c->DateScaler()->SetDateFormat(DesignString(v)); }));
        t.Add(DesignProp<C>("TimeFormat", dkString, [](C* c) -> TDesignValue { return c->DateScaler()->TimeFormat(); },
                            [](C* c, const TDesignValue& v) { c->DateScaler()->SetTimeFormat(DesignString(v)); }));
        t.Add(DesignProp<C>("FirstDayOfWeekScaler", dkInteger,
                            [](C* c) -> TDesignValue { return int64_t(c->DateScaler()->FirstDayOfWeek()); },
                            [](C* c, const TDesignValue& v) { c->DateScaler()->SetFirstDayOfWeek(int(DesignInt(v, 1, 7))); }));
        AddScalerProperties<C>(t, [](C* c) { return c->DateScaler(); }, true);
        return t;
    }();
    return table;
}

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
        AddScalerProperties<C>(t, [](C* c) { return c; }, true);
        return t;
    }();
    return table;
}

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
        return t;
    }();
    return table;
}

} // namespace xo
