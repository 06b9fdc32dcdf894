// The demo's plan generator in C++: the same deterministic rules and the same numbers as
// demo/gen_plan.py (SplitMix64, working-day calendar, phases of sub-phases and work packages,
// finish-to-start links), made for plans of millions of rows. A row costs 16 bytes while the
// plan is being made; texts and dates are produced when a row is read.
#pragma once

#include "platform/plTypes.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace xo::plandb {

enum TPlanKind : int { pkSummary = 0, pkTask = 1, pkMilestone = 2 };

// One row of a generated plan, as the demo's sample format describes it.
struct TPlanRow {
    int Id = 0;       // 1..N in row order
    int Parent = 0;   // 0: top level
    int Position = 0; // among its parent's children, from 0
    TPlanKind Kind = pkTask;
    String Text;
    TDateTime Start = 0;  // first working day
    TDateTime Finish = 0; // last working day (milestones: Start)
    TDateTime End = 0;    // the day after Finish (milestones: Start; summaries: the latest child's End)
    int DurationDays = 0; // working days
};

class TPlanGenerator {
public:
    // Rows 1..aRows (at least 1); the project starts on the first working day from aStart.
    explicit TPlanGenerator(int aRows, uint64_t aSeed = 42, TDateTime aStart = DefaultStart());
    static TDateTime DefaultStart(); // 2020-01-06, a Monday, as gen_plan.py's default

    int RowCount() const { return int(fRows.size()); }
    // Row i (0-based: the row with Id i + 1).
    TPlanRow Row(int i) const;
    const std::vector<std::pair<int, int>>& Links() const { return fLinks; } // (source, target) ids, sorted

    // The plan in gen_plan.py's JSON text after its first line (the tasks and links, byte for byte).
    void WriteJsonBody(const std::function<void(const std::string&)>& aOut) const;

    // Working-day calendar, Monday to Friday.
    static bool IsWorkday(TDateTime d);
    static TDateTime AddWorkdays(TDateTime aWorkday, int n); // the n-th working day after a working day
    static int WorkdaysBetween(TDateTime a, TDateTime b);    // working days in [a, b]

private:
    struct TGenRow {
        int32_t Parent;
        int32_t Off;     // working-day offset from the project start
        int32_t Label;   // phase number
        uint8_t Sub, Wp; // sub-phase and work-package numbers (0: none)
        uint8_t Leaf;    // position in its group + 1 (0: a summary)
        uint8_t KindDur; // kind in the top two bits, duration (at most 20) below
    };
    std::vector<TGenRow> fRows;
    std::vector<int32_t> fPosition;
    std::vector<std::pair<int, int>> fLinks;
    std::vector<int32_t> fSpanStart, fSpanEnd; // summaries: day numbers of the children's span
    TDateTime fProjectStart = 0;

    TPlanKind KindOf(const TGenRow& r) const { return TPlanKind(r.KindDur >> 6); }
    int DurOf(const TGenRow& r) const { return r.KindDur & 63; }
    String TextOf(const TGenRow& r) const;
    void Dates(int i, TDateTime& s, TDateTime& f, TDateTime& e) const;
};

} // namespace xo::plandb
