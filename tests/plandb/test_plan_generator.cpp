// The C++ plan generator makes the demo's sample plans: byte for byte what gen_plan.py writes
// for the same size, and the same rules at sizes where running the script would be slow.
#include "demo/xoDemoPlanDbGen.h"

#include "platform/plDateUtils.h"

#include "PlanDbTestKit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

using namespace xo::plandb;

namespace {

bool HavePython() { return std::system("python3 -c 'pass' >/dev/null 2>&1") == 0; }

std::string ReadAll(const std::string& aPath) {
    std::ifstream in(aPath, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST(PlanGenerator, WritesWhatTheDemosScriptWrites) {
    if (!HavePython()) GTEST_SKIP() << "python3 is not installed";
    // Sizes that take every branch: a lone task, two tasks, a phase closed early, the demo's
    // sample, a plan with work packages and cross-group links in plenty.
    for (int rows : {1, 2, 4, 17, 240, 5000}) {
        SCOPED_TRACE(rows);
        const std::string out = (plandbtest::TempDir() / ("gen_" + std::to_string(rows) + ".json")).string();
        const std::string cmd = "python3 " XO_SOURCE_DIR "/demo/gen_plan.py " + std::to_string(rows) + " -o " + out +
                                " 2>/dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        const std::string script = ReadAll(out);
        // The first line is the script's meta record; the tasks and links follow it.
        const size_t body = script.find('\n');
        ASSERT_NE(body, std::string::npos);
        std::string mine;
        TPlanGenerator(rows).WriteJsonBody([&](const std::string& s) { mine += s; });
        EXPECT_EQ(mine, script.substr(body + 1));
    }
}

TEST(PlanGenerator, KeepsThePlansRulesAtLargerSizes) {
    const TPlanGenerator gen(60000, 7);
    const int n = gen.RowCount();
    ASSERT_EQ(n, 60000);
    std::vector<TPlanRow> rows;
    for (int i = 0; i < n; ++i) rows.push_back(gen.Row(i));
    std::map<int, std::vector<int>> children;
    for (const TPlanRow& r : rows) {
        ASSERT_TRUE(r.Parent == 0 || r.Parent < r.Id) << r.Id;
        ASSERT_TRUE(r.Parent == 0 || rows[size_t(r.Parent - 1)].Kind == pkSummary) << r.Id;
        ASSERT_TRUE(TPlanGenerator::IsWorkday(r.Start)) << r.Id;
        ASSERT_EQ(r.Position, int(children[r.Parent].size())) << r.Id;
        children[r.Parent].push_back(r.Id);
        if (r.Kind == pkTask) {
            ASSERT_EQ(r.End, r.Finish + 1) << r.Id;
            ASSERT_EQ(TPlanGenerator::WorkdaysBetween(r.Start, r.Finish), r.DurationDays) << r.Id;
        }
        if (r.Kind == pkMilestone) {
            ASSERT_TRUE(r.Start == r.Finish && r.Finish == r.End) << r.Id;
        }
    }
    for (const TPlanRow& r : rows) {
        if (r.Kind != pkSummary) continue;
        const auto& ch = children[r.Id];
        ASSERT_FALSE(ch.empty()) << r.Id;
        TDateTime s = 1e9, e = -1e9;
        for (int c : ch) {
            s = std::min(s, rows[size_t(c - 1)].Start);
            e = std::max(e, rows[size_t(c - 1)].End);
        }
        ASSERT_EQ(r.Start, s) << r.Id;
        ASSERT_EQ(r.End, e) << r.Id;
    }
    // About one link for three rows, each from a row to a later one and satisfied by the dates.
    EXPECT_GT(gen.Links().size(), size_t(n / 3 * 9 / 10));
    std::set<std::pair<int, int>> seen;
    for (const auto& [s, t] : gen.Links()) {
        const TPlanRow &a = rows[size_t(s - 1)], &b = rows[size_t(t - 1)];
        ASSERT_LT(s, t);
        ASSERT_TRUE(seen.insert({s, t}).second);
        ASSERT_NE(a.Kind, pkSummary);
        ASSERT_NE(b.Kind, pkSummary);
        ASSERT_GE(b.Start, a.Kind == pkTask ? a.End : a.Start) << s << " -> " << t;
    }
}

TEST(PlanGenerator, CalendarArithmetic) {
    const TDateTime mon = EncodeDate(2027, 1, 4), fri = EncodeDate(2027, 1, 8), sat = EncodeDate(2027, 1, 9);
    struct Case {
        TDateTime from;
        int n;
        TDateTime want;
    } adds[] = {{mon, 0, mon}, {mon, 4, fri}, {mon, 5, mon + 7}, {fri, 1, mon + 7}, {sat, 0, mon + 7}, {mon, 10, mon + 14}};
    for (const Case& c : adds) EXPECT_EQ(TPlanGenerator::AddWorkdays(c.from, c.n), c.want) << c.from << " + " << c.n;
    EXPECT_EQ(TPlanGenerator::WorkdaysBetween(mon, fri), 5);
    EXPECT_EQ(TPlanGenerator::WorkdaysBetween(mon, sat + 1), 5);
    EXPECT_EQ(TPlanGenerator::WorkdaysBetween(fri, mon + 7), 2);
    EXPECT_EQ(TPlanGenerator::WorkdaysBetween(fri, mon), 0);
    EXPECT_FALSE(TPlanGenerator::IsWorkday(sat));
}

TEST(PlanGenerator, RefusesAnEmptyPlanAndAnswersRowsInRangeOnly) {
    EXPECT_THROW(TPlanGenerator(0), std::invalid_argument);
    EXPECT_THROW(TPlanGenerator(-5), std::invalid_argument);
    const TPlanGenerator gen(10);
    EXPECT_THROW(gen.Row(-1), std::out_of_range);
    EXPECT_THROW(gen.Row(10), std::out_of_range);
    EXPECT_EQ(gen.Row(9).Id, 10);
}
