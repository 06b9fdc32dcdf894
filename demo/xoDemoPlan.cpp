// Reading the sample plan: a small JSON reader for the generator's output.
#include "demo/xoDemoPlan.h"

#include "platform/plDateUtils.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>

// This is the JSON text that DemoPlan parses on first use.
extern const char* const kDemoPlanJson;

namespace {

// A parsed JSON value in which only the member matching Kind is filled: Number for numbers and
// booleans (1 for true), Text, Items or Fields.
struct TJson {
    enum TKind { jNull, jBool, jNumber, jString, jArray, jObject } Kind = jNull;
    double Number = 0;
    String Text;
    std::vector<TJson> Items;
    std::map<String, TJson> Fields;

    // A missing field returns a shared empty null value, so doc["tasks"].Items or t["id"].Int()
    // give an empty list or 0 instead of throwing.
    const TJson& operator[](const String& aName) const {
        static const TJson none;
        auto it = Fields.find(aName);
        return it == Fields.end() ? none : it->second;
    }
    // Truncates toward zero, so 2.9 gives 2.
    int Int() const { return int(Number); }
};

// A recursive-descent reader over a NUL-terminated string: p only moves forward, and every syntax
// error throws through Fail.
class TJsonReader {
public:
    explicit TJsonReader(const char* aText) : p(aText) {}

    // Only whitespace may follow the top value, so "[1] x" fails.
    TJson Document() {
        TJson v = Value();
        Space();
        if (*p) Fail();
        return v;
    }

private:
    [[noreturn]] void Fail() { throw Exception("The sample plan is not valid JSON"); }
    void Space() {
        while (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t')
            ++p;
    }
    void Expect(char c) {
        Space();
        if (*p != c) Fail();
        ++p;
    }
    TJson Value() {
        Space();
        TJson v;
        switch (*p) {
        case '{':
            ++p;
            v.Kind = TJson::jObject;
            Space();
            if (*p == '}') {
                ++p;
                return v;
            }
            for (;;) {
                Space();
                String name = StringValue();
                Expect(':');
                // A repeated name keeps its last value, because the map entry is overwritten.
                v.Fields[name] = Value();
                Space();
                // After a comma another member must follow; a trailing comma fails in StringValue,
                // which expects a quote.
                if (*p == ',') {
                    ++p;
                    continue;
                }
                Expect('}');
                return v;
            }
        case '[':
            ++p;
            v.Kind = TJson::jArray;
            Space();
            if (*p == ']') {
                ++p;
                return v;
            }
            for (;;) {
                // A trailing comma before ']' fails here, since ']' does not start a number.
                v.Items.push_back(Value());
                Space();
                if (*p == ',') {
                    ++p;
                    continue;
                }
                Expect(']');
                return v;
            }
        case '"':
            v.Kind = TJson::jString;
            v.Text = StringValue();
            return v;
        case 't':
        case 'f':
        case 'n': {
            // Matches the whole word letter by letter; the terminating NUL fails any comparison,
            // so "tru" at the end of input is rejected.
            const char* word = *p == 't' ? "true" : *p == 'f' ? "false" : "null";
            for (const char* w = word; *w; ++w, ++p)
                if (*p != *w) Fail();
            v.Kind = *word == 'n' ? TJson::jNull : TJson::jBool;
            v.Number = *word == 't' ? 1 : 0;
            return v;
        }
        default: {
            char* end = nullptr;
            // Anything else must start a number: strtod reads as much as it can, and reading
            // nothing is an error.
            v.Number = std::strtod(p, &end);
            if (end == p) Fail();
            p = end;
            v.Kind = TJson::jNumber;
            return v;
        }
        }
    }
    String StringValue() {
        if (*p != '"') Fail();
        ++p;
        String s;
        // The loop stops at the closing quote or at the end of input, and the check after the loop
        // turns the end of input into an error.
        while (*p && *p != '"') {
            if (*p == '\\') {
                ++p;
                switch (*p) {
                case 'n':
                    s += '\n';
                    break;
                case 't':
                    s += '\t';
                    break;
                // Skips the four hex digits, stopping early at the end of input, so that the ++p
                // below steps past the last one.
                case 'u': {
                    // The generator writes ASCII only; other escapes become '?'.
                    for (int i = 0; i < 4 && p[1]; ++i)
                        ++p;
                    s += '?';
                    break;
                }
                default:
                    if (!*p) Fail();
                    s += *p;
                    break;
                }
                ++p;
            } else {
                s += *p++;
            }
        }
        if (*p != '"') Fail();
        ++p;
        return s;
    }
    const char* p;
};

// Takes year, month and day from positions 0-3, 5-6 and 8-9 of a 10-character string; any other
// kind or length throws.
TDateTime IsoDate(const TJson& v) {
    const String& s = v.Text;
    if (v.Kind != TJson::jString || s.size() != 10) throw Exception("The sample plan has a malformed date");
    return EncodeDate(std::atoi(s.substr(0, 4).c_str()), std::atoi(s.substr(5, 2).c_str()),
                      std::atoi(s.substr(8, 2).c_str()));
}

} // namespace

// Counts the tasks of one type in a single pass over the list.
int TDemoPlan::Count(TDemoTaskType aType) const {
    return int(
        std::count_if(Tasks.begin(), Tasks.end(), [&](const TDemoTask& t) { return t.Type == aType; }));
}

// Bits from 8 up choose the first name. When (h >> 20) % 3 is 0, a second name is added 1 to
// kTeamSize - 1 places further round the list, so it is never the first name again.
String DemoAssignees(const TDemoTask& aTask) {
    static const char* const kTeam[] = {"Ana Ruiz",      "Ben Okafor", "Chen Wei",   "Dora Nagy",
                                        "Emil Sørensen", "Farah Aziz", "Greta Lind", "Hugo Martin",
                                        "Ines Costa",    "Jonas Weber"};
    constexpr unsigned kTeamSize = sizeof(kTeam) / sizeof(kTeam[0]);
    // Summaries, milestones and ids of 0 or less get an empty string.
    if (aTask.Type != dttTask || aTask.Id <= 0) return {};
    const unsigned h = unsigned(aTask.Id) * 2654435761u;
    const unsigned first = (h >> 8) % kTeamSize;
    String names = kTeam[first];
    if ((h >> 20) % 3 == 0)
        names += String(", ") + kTeam[(first + 1 + (h >> 4) % (kTeamSize - 1)) % kTeamSize];
    return names;
}

TDemoPlan ParseDemoPlan(const char* aJson) {
    // A null pointer is read as empty text, which then fails as invalid JSON.
    TJson doc = TJsonReader(aJson ? aJson : "").Document();
    TDemoPlan plan;
    // A missing "tasks" array gives a plan with no tasks.
    for (const TJson& t : doc["tasks"].Items) {
        TDemoTask task;
        task.Id = t["id"].Int();
        task.Parent = t["parent"].Int();
        task.Text = t["text"].Text;
        const String& type = t["type"].Text;
        // Any other type, including a missing one, becomes a plain task.
        task.Type = type == "summary" ? dttSummary : type == "milestone" ? dttMilestone : dttTask;
        task.Start = IsoDate(t["start"]);
        task.Finish = IsoDate(t["finish"]);
        task.End = IsoDate(t["end"]);
        task.DurationDays = t["duration_days"].Int();
        // Ids must run 1, 2, 3, … in file order, and each parent must come earlier, so the
        // parent's depth is already known: task 3 under task 1 of depth 0 gets depth 1.
        if (task.Id != int(plan.Tasks.size()) + 1 || task.Parent < 0 || task.Parent >= task.Id)
            throw Exception("The sample plan's rows are out of order");
        task.Depth = task.Parent ? plan.Tasks[size_t(task.Parent - 1)].Depth + 1 : 0;
        plan.Tasks.push_back(task);
    }
    for (const TJson& l : doc["links"].Items)
        plan.Links.push_back(TDemoLink{l["source"].Int(), l["target"].Int()});
    // First and Last stay 0 when the plan has no tasks.
    if (!plan.Tasks.empty()) {
        plan.First = plan.Tasks.front().Start;
        plan.Last = plan.Tasks.front().End;
        for (const TDemoTask& t : plan.Tasks) {
            plan.First = std::min(plan.First, t.Start);
            plan.Last = std::max(plan.Last, t.End);
        }
    }
    return plan;
}

const TDemoPlan& DemoPlan() {
    // Parsed once, on the first call; if parsing throws, the next call tries again, because a
    // static whose initialisation throws is not initialised.
    static const TDemoPlan plan = ParseDemoPlan(kDemoPlanJson);
    return plan;
}
