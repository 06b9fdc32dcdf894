// The designer's registries, property tables, property values as text and the component editor
// base. Nothing here needs Qt: the plug-in (plDesign_Plugin.cpp) puts it on Qt Designer.
#include "platform/plDesign.h"

#include "platform/plControls.h"
#include "platform/plDateUtils.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

// Converts byte by byte; the unsigned char cast keeps bytes above 127 valid arguments for toupper.
String Upper(const String& s) {
    String r = s;
    for (char& c : r) c = char(std::toupper(static_cast<unsigned char>(c)));
    return r;
}

bool SameText(const String& a, const String& b) { return Upper(a) == Upper(b); }

String Trim(const String& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

// Marked noreturn, so callers such as ToInt and TextToValue may end a path with it instead of a
// return.
[[noreturn]] void Invalid() { throw Exception("Invalid property value"); }

// Accepts integers, booleans and finite doubles, and throws for anything else, strings included.
int64_t ToInt(const TDesignValue& v) {
    if (auto* i = std::get_if<int64_t>(&v)) return *i;
    if (auto* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
    if (auto* d = std::get_if<double>(&v)) {
        // 9.2e18 lies below 2^63, so the conversion that follows is defined. It truncates toward
        // zero: 2.9 gives 2 and -2.9 gives -2.
        if (!std::isfinite(*d) || std::fabs(*d) > 9.2e18) Invalid();
        return int64_t(*d);
    }
    Invalid();
}

// Decimal text, or hexadecimal after '$'. from_chars accepts no '+' and no "0x", and trailing
// characters are rejected.
int64_t ParseInt(const String& t) {
    const String s = Trim(t);
    int64_t v = 0;
    if (!s.empty() && s[0] == '$') {
        uint64_t u = 0;
        auto [p, ec] = std::from_chars(s.data() + 1, s.data() + s.size(), u, 16);
        if (ec != std::errc() || p != s.data() + s.size() || s.size() == 1) Invalid();
        // Read as unsigned 64 bits, so "$FF" is 255 and "$FFFFFFFFFFFFFFFF" becomes -1.
        return int64_t(u);
    }
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || s.empty()) Invalid();
    return v;
}

// The whole trimmed text must be a number; from_chars also accepts "inf" and "nan".
double ParseFloat(const String& t) {
    const String s = Trim(t);
    double v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || s.empty()) Invalid();
    return v;
}

String FloatText(double v) {
    char buf[64];
    // The shortest text that reads back as the same double.
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
    // If conversion fails, the fallback text is "0".
    return ec == std::errc() ? String(buf, p) : String("0");
}

// Compares case-insensitively and returns the first matching index, or -1 when no name matches.
int EnumIndex(const TPublishedProperty& prop, const String& name) {
    for (std::size_t i = 0; i < prop.Names.size(); ++i)
        if (SameText(prop.Names[i], name)) return int(i);
    return -1;
}

// Escapes the characters ParseItems treats as structure; it reads a backslash back as "take the
// next character literally".
String Escape(const String& s) {
    String r;
    for (char c : s) {
        if (c == ';' || c == '(' || c == ')' || c == '=' || c == '\\') r += '\\';
        r += c;
    }
    return r;
}

// Splits "(a=1;b=x\;y)(c=2)" into items of name/value pairs, unescaping values.
using TPairs = std::vector<std::pair<String, String>>;
// The text must be a series of parenthesised items separated by optional whitespace; empty text
// gives no items and "()" gives one item with no pairs.
std::vector<TPairs> ParseItems(const String& text) {
    std::vector<TPairs> items;
    std::size_t i = 0;
    const std::size_t n = text.size();
    auto skipSpace = [&] { while (i < n && std::isspace(static_cast<unsigned char>(text[i]))) ++i; };
    skipSpace();
    while (i < n) {
        if (text[i] != '(') Invalid();
        ++i;
        TPairs pairs;
        String cur, name;
        bool inValue = false, closed = false;
        while (i < n) {
            char c = text[i++];
            // An escaped character is literal in names and in values alike; a backslash at the
            // very end is invalid.
            if (c == '\\') {
                if (i >= n) Invalid();
                cur += text[i++];
            } else if (c == '=' && !inValue) {
                name = Trim(cur);
                cur.clear();
                inValue = true;
            } else if (c == ';' || c == ')') {
                if (inValue) {
                    if (name.empty()) Invalid();
                    pairs.emplace_back(name, cur);
                }
                else if (!Trim(cur).empty()) Invalid();
                cur.clear();
                name.clear();
                inValue = false;
                if (c == ')') {
                    closed = true;
                    break;
                }
            } else if (c == '(' || (c == '=' && inValue)) {
                Invalid();
            } else {
                cur += c;
            }
        }
        if (!closed) Invalid();
        items.push_back(std::move(pairs));
        skipSpace();
    }
    return items;
}

// Components are kept in a deque, so the pointers FindRegisteredComponent returns stay valid as
// more classes are appended, until ClearRegistrations.
struct TRegistry {
    std::deque<TRegisteredComponent> components;
    std::vector<std::pair<String, TComponentEditorClass>> editors;
};
// A function-local static is built on first use, so registrations made during other files' static
// initialisation find it ready.
TRegistry& Registry() {
    static TRegistry r;
    return r;
}

} // namespace

// Every kind except dkMethod.
TDesignKinds AllDesignKindsButMethods() {
    return {dkBool, dkInteger, dkFloat, dkString, dkColor, dkDateTime, dkEnum, dkSet, dkCollection};
}

const TPublishedProperty& TPropertyTable::Items(int Index) const {
    if (Index < 0 || Index >= Count()) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    return fProps[std::size_t(Index)];
}

// Compares names case-insensitively; the first match wins.
const TPublishedProperty* TPropertyTable::Find(const String& Name) const {
    for (const auto& p : fProps)
        if (SameText(p.Name, Name)) return &p;
    return nullptr;
}

String TPublishedProperty::DisplayText(TPersistent* Obj) const { return GetPropertyText(Obj, *this); }

String ValueToText(const TPublishedProperty& Prop, const TDesignValue& Value) {
    switch (Prop.Kind) {
    case dkBool:
        // Any nonzero value is true.
        return ToInt(Value) ? "true" : "false";
    case dkInteger:
        return std::to_string(ToInt(Value));
    case dkColor: {
        char buf[16];
        // Writes the low 32 bits: 255 gives "$000000FF" and -1 gives "$FFFFFFFF". ParseInt reads
        // the '$' form back.
        std::snprintf(buf, sizeof buf, "$%08X", unsigned(uint32_t(ToInt(Value))));
        return buf;
    }
    case dkFloat:
        // A float property that holds an integer is written as that integer.
        if (auto* d = std::get_if<double>(&Value)) return FloatText(*d);
        return std::to_string(ToInt(Value));
    case dkDateTime: {
        // An integer is taken as a whole number of days.
        const double d = std::holds_alternative<double>(Value) ? std::get<double>(Value) : double(ToInt(Value));
        uint16_t y, mo, da, h, mi, s, ms;
        // Times outside the calendar keep their number.
        if (!std::isfinite(d) || d < -693593 || d > 2958465) return FloatText(d);
        DecodeDateTime(d, y, mo, da, h, mi, s, ms);
        char buf[64];
        // For example, 2.5 gives "1900-01-01 12:00:00.000".
        std::snprintf(buf, sizeof buf, "%04u-%02u-%02u %02u:%02u:%02u.%03u", unsigned(y), unsigned(mo), unsigned(da),
                      unsigned(h), unsigned(mi), unsigned(s), unsigned(ms));
        return buf;
    }
    case dkEnum: {
        const int64_t i = ToInt(Value);
        // An index outside Names is written as a number, which TextToValue does not accept, since
        // it takes names only.
        if (i >= 0 && uint64_t(i) < Prop.Names.size()) return Prop.Names[std::size_t(i)];
        return std::to_string(i);
    }
    case dkSet: {
        // With Names {a, b, c}, bits 5 (binary 101) give "[a,c]".
        const uint64_t bits = uint64_t(ToInt(Value));
        String r = "[";
        for (std::size_t i = 0; i < Prop.Names.size() && i < 64; ++i)
            if (bits & (uint64_t(1) << i)) {
                if (r.size() > 1) r += ",";
                r += Prop.Names[i];
            }
        return r + "]";
    }
    case dkString:
        if (auto* s = std::get_if<String>(&Value)) return *s;
        return "";
    case dkCollection:
    case dkMethod:
        return "";
    }
    return "";
}

TDesignValue TextToValue(const TPublishedProperty& Prop, const String& Text) {
    switch (Prop.Kind) {
    case dkBool: {
        const String t = Upper(Trim(Text));
        if (t == "TRUE" || t == "1") return true;
        if (t == "FALSE" || t == "0") return false;
        Invalid();
    }
    case dkInteger:
    case dkColor:
        // Integers and colors both accept "255" or "$FF".
        return ParseInt(Text);
    case dkFloat:
        return ParseFloat(Text);
    case dkDateTime: {
        const String t = Trim(Text);
        unsigned y = 0, mo = 0, da = 0, h = 0, mi = 0, s = 0, ms = 0;
        int used = 0;
        // The date part must be exactly ten characters, as in "2024-01-05"; any other text is read
        // as a number of days, so "2.5" works and "24-1-5" fails.
        if (std::sscanf(t.c_str(), "%4u-%2u-%2u%n", &y, &mo, &da, &used) == 3 && used == 10) {
            const String rest = t.substr(std::size_t(used));
            int used2 = 0;
            // The time is optional but needs hours, minutes and seconds together; text like "
            // 12:30" is invalid.
            if (!rest.empty() && std::sscanf(rest.c_str(), " %2u:%2u:%2u%n", &h, &mi, &s, &used2) >= 3) {
                const String frac = rest.substr(std::size_t(used2));
                // The digits are a millisecond count, so ".5" means 5 ms; ValueToText always
                // writes three digits.
                if (!frac.empty() && std::sscanf(frac.c_str(), ".%3u", &ms) != 1) Invalid();
            } else if (!Trim(rest).empty()) {
                Invalid();
            }
            TDateTime d = 0, tm = 0;
            if (!TryEncodeDate(int(y), int(mo), int(da), d) || !TryEncodeTime(int(h), int(mi), int(s), int(ms), tm))
                Invalid();
            // Applies the same sign rule as Compose in plDateUtils.cpp: day -1 at 06:00 gives
            // -1.25.
            return d < 0 ? d - tm : d + tm;
        }
        return ParseFloat(t);
    }
    case dkEnum: {
        // The trimmed text is matched case-insensitively against Names.
        const int i = EnumIndex(Prop, Trim(Text));
        if (i < 0) Invalid();
        return int64_t(i);
    }
    case dkSet: {
        String t = Trim(Text);
        if (t.size() < 2 || t.front() != '[' || t.back() != ']') Invalid();
        t = t.substr(1, t.size() - 2);
        uint64_t bits = 0;
        std::size_t start = 0;
        // The loop runs once past the last comma, so a final empty element is still seen. "[]"
        // passes, while "[a,]" and "[a,,b]" are invalid.
        while (start <= t.size()) {
            std::size_t comma = t.find(',', start);
            if (comma == String::npos) comma = t.size();
            const String name = Trim(t.substr(start, comma - start));
            if (!name.empty()) {
                const int i = EnumIndex(Prop, name);
                // Only the first 64 names can be set, the width of the bit mask.
                if (i < 0 || i >= 64) Invalid();
                bits |= uint64_t(1) << i;
            } else if (comma != t.size() || start != 0) {
                Invalid(); // an empty element between commas
            }
            start = comma + 1;
        }
        return int64_t(bits);
    }
    case dkString:
        // Kept exactly as given, without trimming.
        return Text;
    case dkCollection:
    case dkMethod:
        Invalid();
    }
    Invalid();
}

namespace {
using TItemValues = std::vector<std::vector<std::pair<const TPublishedProperty*, TDesignValue>>>;
// Converts every pair through the item property table and runs each property's Check, so any bad
// value throws before a caller changes anything.
TItemValues CollectionValues(const TPublishedProperty& Prop, const String& Text) {
    if (!Prop.ItemProperties) Invalid();
    const std::vector<TPairs> items = ParseItems(Text);
    TItemValues values;
    for (const TPairs& pairs : items) {
        values.emplace_back();
        for (const auto& [name, text] : pairs) {
            const TPublishedProperty* p = Prop.ItemProperties->Find(name);
            if (!p || !p->Set) continue; // a property this version does not know
            TDesignValue v = TextToValue(*p, text);
            // A Check that throws stops the whole conversion.
            if (p->Check) p->Check(v);
            values.back().emplace_back(p, std::move(v));
        }
    }
    return values;
}
} // namespace

// Validates text without an object; for collections it runs the full parse and conversion, then
// discards the result.
void CheckPropertyText(const TPublishedProperty& Prop, const String& Text) {
    if (Prop.Kind == dkCollection) {
        CollectionValues(Prop, Text);
        return;
    }
    const TDesignValue v = TextToValue(Prop, Text);
    if (Prop.Check) Prop.Check(v);
}

// A collection is written as one "(Name=value;...)" group per item, with values escaped. Nested
// collections, methods and properties without Get are left out.
String GetPropertyText(TPersistent* Obj, const TPublishedProperty& Prop) {
    if (!Obj) throw Exception("No object");
    if (Prop.Kind == dkCollection) {
        TCollection* coll = Prop.Collection ? Prop.Collection(Obj) : nullptr;
        if (!coll || !Prop.ItemProperties) return "";
        String r;
        for (int i = 0; i < coll->Count(); ++i) {
            TCollectionItem* item = coll->Items(i);
            r += "(";
            const TPropertyTable& t = *Prop.ItemProperties;
            bool first = true;
            for (int k = 0; k < t.Count(); ++k) {
                const TPublishedProperty& p = t.Items(k);
                if (p.Kind == dkMethod || p.Kind == dkCollection || !p.Get) continue;
                if (!first) r += ";";
                first = false;
                // Only values are escaped, not names.
                r += p.Name + "=" + Escape(ValueToText(p, p.Get(item)));
            }
            r += ")";
        }
        return r;
    }
    // A property without Get reads as empty text.
    if (!Prop.Get) return "";
    return ValueToText(Prop, Prop.Get(Obj));
}

void SetPropertyText(TPersistent* Obj, const TPublishedProperty& Prop, const String& Text) {
    if (!Obj) throw Exception("No object");
    if (Prop.Kind == dkCollection) {
        TCollection* coll = Prop.Collection ? Prop.Collection(Obj) : nullptr;
        if (!coll || !Prop.ItemProperties) Invalid();
        // Everything is read and checked before the collection changes, so a bad text leaves it as it was.
        const auto values = CollectionValues(Prop, Text);
        // A value only its item refuses (out of its range) is found while the items are rebuilt:
        // then they are rebuilt again from what they published before.
        TItemValues previous;
        try {
            // If the current text cannot be read back, previous stays empty, and a failed rebuild
            // then leaves the collection empty.
            previous = CollectionValues(Prop, GetPropertyText(Obj, Prop));
        } catch (const Exception&) {
        }
        // Each rebuild clears the collection and adds one item per entry. The strict rebuild lets
        // a refused value throw; the lenient one skips it and sets the rest.
        auto rebuild = [coll](const TItemValues& from, bool strict) {
            coll->Clear();
            for (const auto& item : from) {
                TCollectionItem* it = coll->Add();
                for (const auto& [p, v] : item) {
                    if (strict) {
                        p->Set(it, v);
                        continue;
                    }
                    try {
                        p->Set(it, v);
                    } catch (const Exception&) {
                    }
                }
            }
        };
        // Every path below pairs BeginUpdate with exactly one EndUpdate.
        coll->BeginUpdate();
        try {
            rebuild(values, true);
        } catch (...) {
            try {
                rebuild(previous, false);
            } catch (...) {
            }
            coll->EndUpdate();
            throw;
        }
        coll->EndUpdate();
        return;
    }
    // Checked before parsing, so any text for a read-only property reports it as read only.
    if (!Prop.Set) throw Exception("Property is read only");
    Prop.Set(Obj, TextToValue(Prop, Text));
}

// ---- Palette and editors ----------------------------------------------------------------------
TComponentEditor::TComponentEditor(TComponent* AComponent, TFormDesigner* ADesigner)
    : fComponent(AComponent), fDesigner(ADesigner) {}

// The base editor has no verbs; subclasses override the count, names and actions together.
int TComponentEditor::GetVerbCount() { return 0; }

String TComponentEditor::GetVerb(int Index) {
    // With no verbs, any index is out of bounds.
    throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
}

void TComponentEditor::ExecuteVerb(int) {}

void TComponentEditor::Edit() {
    // Double-clicking runs the first verb when there is one.
    if (GetVerbCount() > 0) ExecuteVerb(0);
}

// Classes are checked and added in order. If a later one is invalid or a duplicate, the earlier
// ones stay registered. Names are compared exactly, so a repeat within one call is also rejected.
void RegisterComponents(const String& Page, const std::vector<TComponentClass>& Classes) {
    for (const TComponentClass& c : Classes) {
        if (c.Name.empty() || !c.Create) throw Exception("Invalid component class");
        if (FindRegisteredComponent(c.Name)) throw Exception("Component class " + c.Name + " already registered");
        Registry().components.push_back({Page, c});
    }
}

void RegisterComponentEditor(const String& ComponentClass, TComponentEditorClass EditorClass) {
    // Class names for editors are compared case-insensitively, unlike component names.
    for (auto& e : Registry().editors)
        if (SameText(e.first, ComponentClass)) {
            e.second = std::move(EditorClass); // the last registration wins
            return;
        }
    Registry().editors.emplace_back(ComponentClass, std::move(EditorClass));
}

const std::deque<TRegisteredComponent>& RegisteredComponents() { return Registry().components; }

const TRegisteredComponent* FindRegisteredComponent(const String& ClassName) {
    for (const auto& c : Registry().components)
        if (c.Class.Name == ClassName) return &c;
    return nullptr;
}

// Entries holding an empty function are skipped, so registering one hides any editor for that
// class.
const TComponentEditorClass* FindComponentEditor(const String& ClassName) {
    for (const auto& e : Registry().editors)
        if (SameText(e.first, ClassName) && e.second) return &e.second;
    return nullptr;
}

// Invalidates every pointer FindRegisteredComponent and FindComponentEditor have returned.
void ClearRegistrations() {
    Registry().components.clear();
    Registry().editors.clear();
}

// ---- Property enumeration ---------------------------------------------------------------------
TPersistent* TDesignerSelections::Items(int Index) const {
    if (Index < 0 || Index >= Count()) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    return fItems[std::size_t(Index)];
}

String TPropertyEditor::GetValue() const { return GetPropertyText(fObject, fProp); }

void TPropertyEditor::SetValue(const String& Value) {
    SetPropertyText(fObject, fProp, Value);
    // The designer is notified only after the value was set, because SetPropertyText throws before
    // any change on bad text.
    if (fDesigner) fDesigner->Modified();
}

void TPropertyEditor::Edit() {
    // Only collection properties have an editing action here.
    if (fProp.Kind == dkCollection) EditCollection(fDesigner, fObject, fProp);
}

const TPropertyTable* PublishedPropertiesOf(TPersistent* Obj) {
    if (!Obj) return nullptr;
    // Found by exact class name, so only registered classes publish properties.
    const TRegisteredComponent* r = FindRegisteredComponent(Obj->ClassName());
    return r ? r->Class.Properties : nullptr;
}

void GetComponentProperties(TDesignerSelections* Components, TDesignKinds Filter, TFormDesigner* Designer,
                            const TGetPropProc& Proc) {
    // A missing selection, an empty selection or an empty callback reports nothing.
    if (!Components || Components->Count() == 0 || !Proc) return;
    TPersistent* first = Components->Items(0);
    const TPropertyTable* table = PublishedPropertiesOf(first);
    if (!table) return;
    // Only what every selected component publishes: the same class, here.
    for (int i = 1; i < Components->Count(); ++i)
        if (PublishedPropertiesOf(Components->Items(i)) != table) return;
    // Properties are reported in table order, filtered by kind.
    for (int k = 0; k < table->Count(); ++k) {
        const TPublishedProperty& p = table->Items(k);
        if (!Filter.Contains(p.Kind)) continue;
        // The editor is built for the first selected object and lives only during the callback, so
        // Proc must not keep the pointer.
        TPropertyEditor editor(Designer, first, p);
        Proc(&editor);
    }
}
