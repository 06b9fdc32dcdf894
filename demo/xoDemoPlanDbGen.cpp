// The plan generator: gen_plan.py's rules step by step, every random number drawn in the same
// order, so that both make the same plan from the same size, seed and start.
#include "demo/xoDemoPlanDbGen.h"

#include "platform/plDateUtils.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <unordered_set>

namespace xo::plandb {

namespace {

// SplitMix64 generator; every draw advances one 64-bit state, so the order of calls below fixes
// the whole plan.
class TSplitMix64 {
public:
    explicit TSplitMix64(uint64_t aSeed) : s(aSeed) {}
    uint64_t Next() {
        s += 0x9E3779B97F4A7C15ull;
        uint64_t z = s;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Takes the remainder of a full 64-bit draw; n must be positive.
    int64_t Below(int64_t n) { return int64_t(Next() % uint64_t(n)); }
    int64_t Between(int64_t a, int64_t b) { return a + Below(b - a + 1); }
    // Maps the top 53 bits to a double in [0, 1), so Chance(0.25) succeeds about one draw in four.
    bool Chance(double p) { return double(Next() >> 11) * (1.0 / double(1ull << 53)) < p; }

private:
    uint64_t s;
};

// Seventeen durations picked by Below(17); the repeats weight the short ones, and the largest, 20,
// fits in the six low bits of KindDur.
constexpr int kDurations[] = {1, 1, 2, 2, 3, 3, 4, 5, 5, 5, 6, 8, 10, 10, 12, 15, 20};

// Day numbers: 0 is 1899-12-30, a Saturday; 2 is a Monday.
int DayOfWeekMon0(int64_t d) { return int(((d - 2) % 7 + 7) % 7); }
// Counts the workdays before day d, counting from the Monday of day 2, with floor division so days
// before it work too: d = 9 (the next Monday) gives 5, and d = 7 or 8 (the weekend) also gives 5.
int64_t WorkdaysBefore(int64_t d) {
    const int64_t x = d - 2;
    const int64_t q = x >= 0 ? x / 7 : -((-x + 6) / 7);
    return 5 * q + std::min<int64_t>(x - 7 * q, 5);
}

// Formats a date as zero-padded year-month-day for the JSON output.
std::string Iso(TDateTime d) {
    uint16_t y = 0, m = 0, day = 0;
    DecodeDate(d, y, m, day);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04u-%02u-%02u", unsigned(y), unsigned(m), unsigned(day));
    return buf;
}

} // namespace

TDateTime TPlanGenerator::DefaultStart() { return EncodeDate(2020, 1, 6); }

bool TPlanGenerator::IsWorkday(TDateTime d) { return DayOfWeekMon0(int64_t(d)) < 5; }

// A weekend start first moves on to Monday; the step then counts whole weeks from that Monday: a
// Friday (dow 4) plus 1 gives weeks 1, rest 0, the next Monday.
TDateTime TPlanGenerator::AddWorkdays(TDateTime aWorkday, int n) {
    int64_t d = int64_t(aWorkday);
    while (DayOfWeekMon0(d) >= 5) ++d;
    const int dow = DayOfWeekMon0(d);
    const int64_t weeks = (dow + int64_t(n)) / 5, rest = (dow + int64_t(n)) % 5;
    return TDateTime(d - dow + weeks * 7 + rest);
}

// Counts inclusively: Monday to Friday of one week gives WorkdaysBefore(Saturday) 5 minus
// WorkdaysBefore(Monday) 0, that is 5; b before a gives 0.
int TPlanGenerator::WorkdaysBetween(TDateTime a, TDateTime b) {
    if (b < a) return 0;
    return int(WorkdaysBefore(int64_t(b) + 1) - WorkdaysBefore(int64_t(a)));
}

TPlanGenerator::TPlanGenerator(int aRows, uint64_t aSeed, TDateTime aStart) {
    if (aRows < 1) throw std::invalid_argument("a plan needs at least one row");
    const int64_t n = aRows;
    // The row count is mixed into the seed, so one seed makes unrelated plans at different sizes.
    TSplitMix64 rng(aSeed * 0x2545F4914F6CDD1Dull + uint64_t(n));
    fProjectStart = aStart;
    while (!IsWorkday(fProjectStart)) fProjectStart += 1;
    // Top-level groups are spread over about 60 + n/40 working days, at most 1200: 1000 rows give
    // 85.
    const int64_t spread = std::min<int64_t>(1200, 60 + n / 40);

    fRows.reserve(size_t(n));
    fPosition.reserve(size_t(n));
    // Indexed by parent id (0 being the top level), hence n + 1 slots.
    std::vector<int32_t> childCount(size_t(n) + 1, 0);
    struct TGroup {
        int32_t First, Count;
    };
    std::vector<TGroup> groups;

    // Appends one packed row and records its place among its parent's earlier children; the
    // 1-based id it returns is the row count after the push.
    auto add = [&](int parent, TPlanKind kind, int label, int sub, int wp, int leaf, int off, int dur) {
        fRows.push_back(TGenRow{parent, off, label, uint8_t(sub), uint8_t(wp), uint8_t(leaf),
                                uint8_t((int(kind) << 6) | dur)});
        fPosition.push_back(childCount[size_t(parent)]++);
        return int(fRows.size()); // the id
    };
    // Adds up to k leaves under one parent, stopping when n rows exist, with offsets rising by 0
    // to 4 working days; the leaves made form one group for the links.
    auto fillGroup = [&](int parent, int label, int sub, int wp, int64_t baseOff, int64_t k) {
        const int first = int(fRows.size());
        int64_t off = baseOff + rng.Between(0, 5);
        int count = 0;
        for (int64_t j = 0; j < k; ++j) {
            if (int64_t(fRows.size()) >= n) break;
            // The Chance in this condition is drawn only for the last leaf of a group of more than
            // three, so the draw sequence depends on k.
            if (j == k - 1 && k > 3 && rng.Chance(0.5))
                add(parent, pkMilestone, label, sub, wp, int(j + 1), int(off), 0);
            else if (rng.Chance(0.04))
                add(parent, pkMilestone, label, sub, wp, int(j + 1), int(off), 0);
            else
                add(parent, pkTask, label, sub, wp, int(j + 1), int(off), kDurations[rng.Below(17)]);
            ++count;
            off += rng.Between(0, 4);
        }
        if (count) groups.push_back(TGroup{first, count});
    };

    int p = 0;
    while (int64_t(fRows.size()) < n) {
        ++p;
        const int64_t remaining = n - int64_t(fRows.size());
        // Fewer than three rows cannot hold a phase with a sub-phase and a child, so the rest go
        // to the top level as plain leaves.
        if (remaining < 3) { // too few rows left for a phase: plain tasks
            fillGroup(0, p, 0, 0, rng.Below(spread), remaining);
            continue;
        }
        // Later phases start in proportion to how far through the rows the plan is, plus 0 to 10
        // days of jitter.
        const int64_t phaseOff = p == 1 ? 0 : (spread * int64_t(fRows.size())) / n + rng.Between(0, 10);
        const int ph = add(0, pkSummary, p, 0, 0, 0, 0, 0);
        const int64_t subs = rng.Between(3, 8);
        for (int64_t s = 0; s < subs; ++s) {
            // Leaves room for the sub-phase summary and at least two children.
            if (n - int64_t(fRows.size()) < 3) break;
            const int sub = add(ph, pkSummary, p, int(s + 1), 0, 0, 0, 0);
            const int64_t subOff = phaseOff + rng.Between(0, 40);
            if (rng.Chance(0.25)) { // nested work packages
                const int64_t wps = rng.Between(2, 4);
                for (int64_t w = 0; w < wps; ++w) {
                    if (n - int64_t(fRows.size()) < 3) break;
                    const int wp = add(sub, pkSummary, p, int(s + 1), int(w + 1), 0, 0, 0);
                    const int64_t base = subOff + rng.Between(0, 20);
                    fillGroup(wp, p, int(s + 1), int(w + 1), base, rng.Between(3, 15));
                }
            } else {
                fillGroup(sub, p, int(s + 1), 0, subOff, rng.Between(5, 40));
            }
        }
    }
    // Frees the per-parent counters before the link stage.
    childCount = {};

    // ---- links ---------------------------------------------------------------------------------
    std::vector<int32_t> leafGroup(size_t(n), -1);
    for (size_t g = 0; g < groups.size(); ++g)
        for (int32_t i = 0; i < groups[g].Count; ++i) leafGroup[size_t(groups[g].First + i)] = int32_t(g);
    std::vector<int32_t> allLeaves;
    for (int32_t i = 0; i < int32_t(n); ++i)
        if (leafGroup[size_t(i)] >= 0) allLeaves.push_back(i);
    std::vector<int32_t> posInLeaves(size_t(n), -1);
    for (size_t k = 0; k < allLeaves.size(); ++k) posInLeaves[size_t(allLeaves[k])] = int32_t(k);

    // About a third as many links as rows, four fifths of them inside a group: 1000 rows want 333,
    // 266 local.
    const int64_t want = n / 3, wantLocal = (want * 4) / 5;
    std::unordered_set<uint64_t> pairs;
    pairs.reserve(size_t(want) + 16);
    auto key = [](int64_t a, int64_t b) { return (uint64_t(a) << 32) | uint64_t(b); };
    std::vector<std::pair<int, int>> links; // row indices
    links.reserve(size_t(want));
    int64_t attempts = 0;
    // Attempts are capped so small or single-leaf groups cannot loop forever.
    while (int64_t(links.size()) < wantLocal && attempts < want * 20 && !groups.empty()) {
        ++attempts;
        const TGroup& g = groups[size_t(rng.Below(int64_t(groups.size())))];
        if (g.Count < 2) continue;
        // The source is any leaf but the group's last; the target lies 1 to 6 leaves after it
        // within the group (Count 3, a 1 gives b 2).
        const int64_t a = rng.Below(g.Count - 1);
        const int64_t b = a + 1 + rng.Below(std::min<int64_t>(6, g.Count - 1 - a));
        // Packs source and target row indices into one key; a pair already drawn is skipped.
        if (!pairs.insert(key(g.First + a, g.First + b)).second) continue;
        links.emplace_back(int(g.First + a), int(g.First + b));
    }
    // The working-day offset just after row r's last day (a milestone's own offset).
    auto succStart = [&](int r) { return int64_t(fRows[size_t(r)].Off) + DurOf(fRows[size_t(r)]); };
    {
        // Row order is a topological order: a successor starts no earlier than its predecessors'
        // ends, each predecessor being final when its successors are reached.
        std::vector<std::pair<int, int>> byTarget(links);
        // Sorting by target, then source, handles every incoming link of a row together, after all
        // links into its predecessors.
        std::sort(byTarget.begin(), byTarget.end(),
                  [](const auto& x, const auto& y) { return x.second != y.second ? x.second < y.second : x.first < y.first; });
        for (const auto& [s, t] : byTarget)
            fRows[size_t(t)].Off = int32_t(std::max<int64_t>(fRows[size_t(t)].Off, succStart(s)));
    }
    attempts = 0;
    // Cross-group links pair a leaf with one up to 60 leaves later; unlike the local ones they
    // never shift a date, so a target that starts before the source ends is rejected.
    while (int64_t(links.size()) < want && attempts < want * 40 && !allLeaves.empty()) {
        ++attempts;
        const int a = allLeaves[size_t(rng.Below(int64_t(allLeaves.size())))];
        const int64_t k = int64_t(posInLeaves[size_t(a)]) + 1 + rng.Below(60);
        if (k >= int64_t(allLeaves.size())) continue;
        const int b = allLeaves[size_t(k)];
        if (leafGroup[size_t(a)] == leafGroup[size_t(b)] || pairs.count(key(a, b))) continue;
        if (fRows[size_t(b)].Off < succStart(a)) continue;
        pairs.insert(key(a, b));
        links.emplace_back(a, b);
    }
    pairs = {};
    std::sort(links.begin(), links.end());
    fLinks.reserve(links.size());
    // Row indices become ids by adding one.
    for (const auto& [s, t] : links) fLinks.emplace_back(s + 1, t + 1);

    // ---- the summaries' spans, from the last row up (children come after their parent) ----------
    constexpr int32_t kNone = std::numeric_limits<int32_t>::min();
    // Each summary span is built from its children's dates, the smaller start and the larger end
    // winning.
    fSpanStart.assign(size_t(n), kNone);
    fSpanEnd.assign(size_t(n), kNone);
    // Going from the last row up, every child of a summary is seen before the summary itself, so a
    // summary's own Dates call already reads its complete span.
    for (int64_t i = n - 1; i >= 0; --i) {
        TDateTime s, f, e;
        Dates(int(i), s, f, e);
        const int par = fRows[size_t(i)].Parent;
        if (par <= 0) continue;
        const size_t pi = size_t(par - 1);
        if (fSpanStart[pi] == kNone) {
            fSpanStart[pi] = int32_t(s);
            fSpanEnd[pi] = int32_t(e);
        } else {
            fSpanStart[pi] = std::min(fSpanStart[pi], int32_t(s));
            fSpanEnd[pi] = std::max(fSpanEnd[pi], int32_t(e));
        }
    }
}

void TPlanGenerator::Dates(int i, TDateTime& s, TDateTime& f, TDateTime& e) const {
    const TGenRow& r = fRows[size_t(i)];
    switch (KindOf(r)) {
    case pkMilestone:
        // A milestone has no length: start, finish and end are the same day.
        s = f = e = AddWorkdays(fProjectStart, r.Off);
        return;
    case pkTask:
        s = AddWorkdays(fProjectStart, r.Off);
        // A three-day task at offset 0 from a Monday runs Monday to Wednesday and ends on
        // Thursday; End is a calendar day, so a Friday finish ends on Saturday.
        f = AddWorkdays(fProjectStart, r.Off + DurOf(r) - 1);
        e = f + 1;
        return;
    case pkSummary:
        break;
    }
    // A summary spans its children; one left without children (a plan of three rows) stands at
    // the project start.
    if (fSpanStart.empty() || fSpanStart[size_t(i)] == std::numeric_limits<int32_t>::min()) {
        s = f = e = fProjectStart;
        return;
    }
    s = fSpanStart[size_t(i)];
    e = fSpanEnd[size_t(i)];
    // Finish is the last workday before End, but never before Start.
    f = e - 1;
    while (f > s && !IsWorkday(f)) f -= 1;
    f = std::max(s, f);
}

String TPlanGenerator::TextOf(const TGenRow& r) const {
    // Label 2, Sub 3, Leaf 4 makes "Task 2.3.4"; a sub-phase summary without a work package is
    // "Phase 2.3".
    std::string label = std::to_string(r.Label);
    if (r.Sub) label += "." + std::to_string(r.Sub);
    if (r.Wp) label += "." + std::to_string(r.Wp);
    switch (KindOf(r)) {
    case pkSummary: return (r.Wp ? "Work package " : "Phase ") + label;
    case pkTask: return "Task " + label + "." + std::to_string(r.Leaf);
    case pkMilestone: return "Milestone " + label + "." + std::to_string(r.Leaf);
    }
    return label;
}

TPlanRow TPlanGenerator::Row(int i) const {
    if (i < 0 || i >= RowCount()) throw std::out_of_range("plan row " + std::to_string(i));
    const TGenRow& r = fRows[size_t(i)];
    TPlanRow out;
    out.Id = i + 1;
    out.Parent = r.Parent;
    out.Position = fPosition[size_t(i)];
    out.Kind = KindOf(r);
    out.Text = TextOf(r);
    Dates(i, out.Start, out.Finish, out.End);
    // Counts the workdays from Start to the day before End; milestones, and summaries standing at
    // the project start, get 0.
    out.DurationDays = out.End == out.Start ? 0 : WorkdaysBetween(out.Start, out.End - 1);
    return out;
}

void TPlanGenerator::WriteJsonBody(const std::function<void(const std::string&)>& aOut) const {
    static const char* const kTypes[] = {"summary", "task", "milestone"};
    aOut("\"tasks\":[\n");
    std::string line;
    for (int i = 0; i < RowCount(); ++i) {
        const TPlanRow t = Row(i);
        // Every element except the first is preceded by a comma and a line break, so the arrays
        // close without a trailing comma.
        line = i ? ",\n" : "";
        line += "{\"id\":" + std::to_string(t.Id) + ",\"parent\":" + std::to_string(t.Parent) + ",\"text\":\"" + t.Text +
                "\",\"type\":\"" + kTypes[t.Kind] + "\",\"start\":\"" + Iso(t.Start) +
                "\",\"duration_days\":" + std::to_string(t.DurationDays) + ",\"finish\":\"" + Iso(t.Finish) +
                "\",\"end\":\"" + Iso(t.End) + "\"}";
        aOut(line);
    }
    aOut("\n],\n\"links\":[\n");
    for (size_t k = 0; k < fLinks.size(); ++k) {
        line = k ? ",\n" : "";
        // Link ids are 1-based in the sorted order, and every link is written as finish-to-start.
        line += "{\"id\":" + std::to_string(k + 1) + ",\"source\":" + std::to_string(fLinks[k].first) +
                ",\"target\":" + std::to_string(fLinks[k].second) + ",\"type\":\"FS\"}";
        aOut(line);
    }
    aOut("\n]}\n");
}

} // namespace xo::plandb
