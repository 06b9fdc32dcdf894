// The published properties of the palette's components, as the designer lists and stores them.
// Design-time library only.
#pragma once

#include "platform/plDesign.h"

class TFont;

namespace xo {

const TPropertyTable& SchemaProperties();
const TPropertyTable& GantProperties();
const TPropertyTable& DateScalerProperties();
const TPropertyTable& TreeProperties();

// Casts a designer's object to the class of the table; raises Exception for another class.
template <class C> C* DesignCast(TPersistent* Obj) {
    C* c = dynamic_cast<C*>(Obj);
    if (!c) throw Exception("Property of another class");
    return c;
}

bool DesignBool(const TDesignValue& v);
// Raises Exception outside Min..Max.
int64_t DesignInt(const TDesignValue& v, int64_t Min, int64_t Max);
// Raises Exception for a number that is not finite (NaN, an infinity).
double DesignFloat(const TDesignValue& v);
String DesignString(const TDesignValue& v);
int DesignInt32(const TDesignValue& v);

// A property read with Get(C*) and written with Set(C*, const TDesignValue&).
template <class C, class G, class S>
TPublishedProperty DesignProp(String Name, TDesignKind Kind, G Get, S Set, std::vector<String> Names = {}) {
    TPublishedProperty p;
    p.Name = std::move(Name);
    p.Kind = Kind;
    p.Names = std::move(Names);
    p.Get = [Get](TPersistent* o) -> TDesignValue { return Get(DesignCast<C>(o)); };
    p.Set = [Set](TPersistent* o, const TDesignValue& v) { Set(DesignCast<C>(o), v); };
    return p;
}

// A font as text: "Name,Size" in points, then its styles (bold, italic, underline, strikeout) and
// its colour as "$00BBGGRR" when it is not the window text colour, e.g. "DejaVu Sans,9,bold".
String FontToText(const TFont* Font);
// Reads the whole text before the font changes: raises Exception and leaves it as it was when
// the text is not a font.
void SetFontText(TFont* Font, const String& Text);
// A font property read through Get(C*) -> TFont*, stored as text.
template <class C, class G> TPublishedProperty DesignFontProp(String Name, G Get) {
    return DesignProp<C>(
        std::move(Name), dkString, [Get](C* c) -> TDesignValue { return FontToText(Get(c)); },
        [Get](C* c, const TDesignValue& v) { SetFontText(Get(c), DesignString(v)); });
}

// Set bits to and from TSet values.
template <class E, std::size_t N> int64_t SetBits(const TSet<E, N>& s) {
    int64_t bits = 0;
    for (std::size_t i = 0; i < N && i < 63; ++i)
        if (s.Contains(E(i))) bits |= int64_t(1) << i;
    return bits;
}
template <class E, std::size_t N> TSet<E, N> BitsSet(int64_t bits) {
    TSet<E, N> s;
    for (std::size_t i = 0; i < N && i < 63; ++i)
        if (bits & (int64_t(1) << i)) s.Include(E(i));
    return s;
}

} // namespace xo

// Property of a simple type read with Obj->Name() and written with Obj->SetName(value).
#define XO_DESIGN_BOOL(C, N)                                                                    \
    ::xo::DesignProp<C>(#N, dkBool, [](C* c) -> TDesignValue { return bool(c->N()); },            \
                        [](C* c, const TDesignValue& v) { c->Set##N(::xo::DesignBool(v)); })
#define XO_DESIGN_INT(C, N)                                                                     \
    ::xo::DesignProp<C>(#N, dkInteger, [](C* c) -> TDesignValue { return int64_t(c->N()); },      \
                        [](C* c, const TDesignValue& v) { c->Set##N(::xo::DesignInt32(v)); })
#define XO_DESIGN_COLOR(C, N)                                                                   \
    ::xo::DesignProp<C>(#N, dkColor, [](C* c) -> TDesignValue { return int64_t(c->N()); },        \
                        [](C* c, const TDesignValue& v) { c->Set##N(TColor(::xo::DesignInt(v, 0, 0xFFFFFFFFLL))); })
#define XO_DESIGN_FLOAT(C, N)                                                                   \
    ::xo::DesignProp<C>(#N, dkFloat, [](C* c) -> TDesignValue { return double(c->N()); },         \
                        [](C* c, const TDesignValue& v) { c->Set##N(::xo::DesignFloat(v)); })
#define XO_DESIGN_DATE(C, N)                                                                    \
    ::xo::DesignProp<C>(#N, dkDateTime, [](C* c) -> TDesignValue { return double(c->N()); },      \
                        [](C* c, const TDesignValue& v) { c->Set##N(::xo::DesignFloat(v)); })
#define XO_DESIGN_STRING(C, N)                                                                  \
    ::xo::DesignProp<C>(#N, dkString, [](C* c) -> TDesignValue { return String(c->N()); },        \
                        [](C* c, const TDesignValue& v) { c->Set##N(::xo::DesignString(v)); })
// An enumeration E whose enumerators are the names, in order.
#define XO_DESIGN_ENUM(C, N, E, ...)                                                            \
    ::xo::DesignProp<C>(                                                                        \
        #N, dkEnum, [](C* c) -> TDesignValue { return int64_t(c->N()); },                       \
        [](C* c, const TDesignValue& v) {                                                       \
            c->Set##N(E(::xo::DesignInt(v, 0, int64_t(std::vector<String>{__VA_ARGS__}.size()) - 1))); \
        },                                                                                      \
        {__VA_ARGS__})
