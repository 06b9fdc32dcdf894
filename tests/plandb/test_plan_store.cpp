// The plan file: what the generator made is what the queries answer; writes keep the tree's
// positions without gaps, and a write that fails changes nothing.
#include "demo/xoDemoPlanDbStore.h"

#include "PlanDbTestKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <set>

using namespace xo::plandb;
using plandbtest::FreshPlanFile;
using plandbtest::PlanFile;

namespace {

// Every test here opens a plan of this many rows; since the generator numbers rows from 1, ids
// above kRows (kRows + 1, kRows + 5) name tasks that are not in the file.
constexpr int kRows = 3000;

// Every task's (parent, position), and whether each parent's positions run 0..k-1.
std::map<int, std::pair<int, int>> Places(TPlanDb& db, std::string& aGaps) {
    // Maps each task id to its (parent, position), collected by walking down from the root id 0.
    std::map<int, std::pair<int, int>> places;
    // Collects the positions seen under each parent, so that two children sharing a position
    // collapse into one entry.
    std::map<int, std::set<int>> byParent;
    std::vector<int> parents{0};
    std::vector<TTaskRec> children;
    // The loop indexes parents instead of iterating it because the walk appends to it. Each
    // summary found is queued and visited later, so the walk reaches every task below the root
    // without recursion.
    for (size_t k = 0; k < parents.size(); ++k) {
        db.Children(parents[k], children);
        for (const TTaskRec& t : children) {
            places[t.Id] = {t.Parent, t.Position};
            byParent[t.Parent].insert(t.Position);
            if (t.Kind == pkSummary) parents.push_back(t.Id);
        }
    }
    // A parent passes only when it has as many distinct positions as ChildCount reports and the
    // largest is one less than that count. For example, {0,1,3} fails on the largest, and two
    // children both at position 1 leave {1} and fail on the count.
    for (const auto& [parent, positions] : byParent)
        if (int(positions.size()) != db.ChildCount(parent) || *positions.rbegin() != int(positions.size()) - 1)
            aGaps += "parent " + std::to_string(parent) + " ";
    return places;
}

} // namespace

TEST(PlanStore, AnswersWhatTheGeneratorMade) {
    TPlanDb db(PlanFile(kRows));
    const TPlanGenerator gen(kRows);
    EXPECT_EQ(db.TaskCount(), kRows);
    std::map<int, int> children;
    // Counts the generator's children per parent id, which gives the expected ChildCount for the
    // root and for each sampled row.
    for (int i = 0; i < gen.RowCount(); ++i) children[gen.Row(i).Parent]++;
    EXPECT_EQ(db.ChildCount(0), children[0]);
    // The sample covers the first rows, a middle one and the last one.
    for (int i : {0, 1, 2, 57, 1499, kRows - 1}) {
        SCOPED_TRACE(i);
        const TPlanRow r = gen.Row(i);
        TTaskRec t;
        ASSERT_TRUE(db.Task(r.Id, t));
        EXPECT_EQ(t.Parent, r.Parent);
        EXPECT_EQ(t.Position, r.Position);
        EXPECT_EQ(t.Name, r.Text);
        EXPECT_EQ(t.Kind, r.Kind);
        EXPECT_EQ(t.Start, r.Start);
        // A milestone's stored Finish is its Start. For other rows it is the generator's End,
        // which for a task is one day after the generator's Finish.
        EXPECT_EQ(t.Finish, r.Kind == pkMilestone ? r.Start : r.End);
        EXPECT_GE(t.Progress, 0);
        EXPECT_LE(t.Progress, 1);
        TTaskRec same;
        // Looking a row up by (parent, position) must give back the same id, so the position index
        // agrees with each task's own fields.
        ASSERT_TRUE(db.ChildAt(r.Parent, r.Position, same));
        EXPECT_EQ(same.Id, r.Id);
        EXPECT_EQ(db.ChildCount(r.Id), children[r.Id]);
    }
    // Links: every generated link is found from both of its ends.
    std::vector<TLinkRec> links;
    // Checks every 97th link, so the check stays short while still covering links from the whole
    // file.
    for (size_t k = 0; k < gen.Links().size(); k += 97) {
        const auto [s, t] = gen.Links()[k];
        db.LinksOf(s, links);
        bool found = false;
        // LinksOf must list the link from its source as well as from its target.
        for (const TLinkRec& l : links) found |= l.Source == s && l.Target == t;
        EXPECT_TRUE(found) << s << " -> " << t;
        db.LinksOf(t, links);
        found = false;
        for (const TLinkRec& l : links) found |= l.Source == s && l.Target == t;
        EXPECT_TRUE(found) << s << " -> " << t;
        EXPECT_TRUE(db.LinkExists(s, t));
    }
    TTaskRec none;
    EXPECT_FALSE(db.Task(kRows + 1, none));
    // Position ChildCount is one past the last child, so it and -1 both fall outside the children
    // and find nothing.
    EXPECT_FALSE(db.ChildAt(0, db.ChildCount(0), none));
    EXPECT_FALSE(db.ChildAt(0, -1, none));
    EXPECT_FALSE(db.ResourceName(1).empty());
}

TEST(PlanStore, MovesKeepEveryParentsPositionsWithoutGaps) {
    const std::string file = FreshPlanFile(kRows, "moves");
    TPlanDb db(file);
    std::string gaps;
    auto before = Places(db, gaps);
    ASSERT_EQ(gaps, "");
    // A task and its first and second child, a root far down.
    const TTaskRec phase = [&] { TTaskRec t; db.ChildAt(0, 1, t); return t; }();
    TTaskRec sub, sub2, task, lastRoot;
    ASSERT_TRUE(db.ChildAt(phase.Id, 0, sub));
    ASSERT_TRUE(db.ChildAt(phase.Id, 1, sub2));
    ASSERT_TRUE(db.ChildAt(sub.Id, 2, task));
    ASSERT_TRUE(db.ChildAt(0, db.ChildCount(0) - 1, lastRoot));
    struct Case {
        const char* what;
        int task, parent, position;
    } cases[] = {
        {"forward among its siblings", task.Id, sub.Id, 4},
        {"back to the front", task.Id, sub.Id, 0},
        {"to another parent", task.Id, sub2.Id, 1},
        {"to the top level", task.Id, 0, 3},
        {"a whole sub-phase to another phase", sub.Id, lastRoot.Id, 0},
        {"a phase to the end of the top level", phase.Id, 0, db.ChildCount(0) - 1},
        {"past the end: at the end", task.Id, sub2.Id, 100000},
    };
    // The cases run in order on one file, so each move starts from where the previous one left the
    // task. For example, "back to the front" starts from position 4.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db.MoveTask(c.task, c.parent, c.position, 100, 101);
        TTaskRec t;
        ASSERT_TRUE(db.Task(c.task, t));
        EXPECT_EQ(t.Parent, c.parent);
        // A position past the end lands on the last slot. The moved task already counts among the
        // new parent's children, so 100000 becomes ChildCount - 1.
        EXPECT_EQ(t.Position, std::min(c.position, db.ChildCount(c.parent) - 1));
        EXPECT_EQ(t.Start, 100);
        EXPECT_EQ(t.Finish, 101);
        gaps.clear();
        auto after = Places(db, gaps);
        EXPECT_EQ(gaps, "");
        EXPECT_EQ(after.size(), before.size()); // every task still in the tree, once
    }
}

TEST(PlanStore, RefusedAndFailedWritesChangeNothing) {
    const std::string file = FreshPlanFile(kRows, "refused");
    TTaskRec phase, sub, task;
    std::string gaps;
    {
        TPlanDb db(file);
        ASSERT_TRUE(db.ChildAt(0, 0, phase));
        ASSERT_TRUE(db.ChildAt(phase.Id, 0, sub));
        ASSERT_TRUE(db.ChildAt(sub.Id, 0, task));
    }
    // Each snapshot opens a fresh connection, so it shows what is stored in the file. It renders
    // every task's place, the task's link count and its two dates as one string, so any change
    // shows up as a mismatch.
    auto snapshot = [&] {
        TPlanDb db(file);
        std::vector<TLinkRec> links;
        db.LinksOf(task.Id, links);
        TTaskRec t;
        db.Task(task.Id, t);
        std::string s;
        for (auto& [id, place] : Places(db, gaps))
            s += std::to_string(id) + ":" + std::to_string(place.first) + "/" + std::to_string(place.second) + " ";
        return s + std::to_string(links.size()) + " " + std::to_string(t.Start) + " " + std::to_string(t.Finish);
    };
    const std::string was = snapshot();
    struct Case {
        const char* what;
        bool queryOnly;
        std::function<void(TPlanDb&)> write;
    } cases[] = {
        {"a phase below its own sub-phase", false, [&](TPlanDb& db) { db.MoveTask(phase.Id, sub.Id, 0, 1, 2); }},
        {"a task below itself", false, [&](TPlanDb& db) { db.MoveTask(task.Id, task.Id, 0, 1, 2); }},
        {"below a task that does not exist", false, [&](TPlanDb& db) { db.MoveTask(task.Id, kRows + 5, 0, 1, 2); }},
        {"a task that does not exist", false, [&](TPlanDb& db) { db.SetDates(kRows + 5, 1, 2); }},
        {"an end before the start", false, [&](TPlanDb& db) { db.SetDates(task.Id, 5, 4); }},
        {"a start that is not a number", false, [&](TPlanDb& db) { db.SetDates(task.Id, std::nan(""), 4); }},
        {"a link of a task to itself", false, [&](TPlanDb& db) { db.AddLink(task.Id, task.Id); }},
        {"a link to nothing", false, [&](TPlanDb& db) { db.AddLink(task.Id, 0); }},
        // A file without write access: as root (CI) a read-only file can still be written, so
        // the connection itself refuses writes.
        {"dates on a read-only file", true, [&](TPlanDb& db) { db.SetDates(task.Id, 1, 2); }},
        {"a move on a read-only file", true, [&](TPlanDb& db) { db.MoveTask(task.Id, 0, 0, 1, 2); }},
        {"a link on a read-only file", true, [&](TPlanDb& db) { db.AddLink(task.Id, phase.Id); }},
    };
    // Each case gets its own connection. Closing it at the end of the block must leave the file
    // equal to the first snapshot.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            TPlanDb db(file);
            if (c.queryOnly) db.SetQueryOnly(true);
            EXPECT_THROW(c.write(db), EPlanDbError);
            // The connection is usable after the failure.
            TTaskRec t;
            EXPECT_TRUE(db.Task(task.Id, t));
        }
        EXPECT_EQ(snapshot(), was);
    }
    {
        // A connection opened with the second argument true must also throw on a date write and
        // leave the file unchanged.
        TPlanDb ro(file, true);
        EXPECT_THROW(ro.SetDates(task.Id, 1, 2), EPlanDbError);
    }
    EXPECT_EQ(snapshot(), was);
}

TEST(PlanStore, WritesSurviveReopening) {
    const std::string file = FreshPlanFile(kRows, "reopen");
    int link = 0;
    TTaskRec a, b;
    {
        TPlanDb db(file);
        ASSERT_TRUE(db.Task(10, a));
        ASSERT_TRUE(db.Task(20, b));
        // 1.25 is exact in binary, so the exact comparisons after reopening hold only if the
        // fractional start is stored as it was given.
        db.SetDates(a.Id, a.Start + 1.25, a.Finish + 2);
        // AddLink returns the new link's id, expected to be above 0.
        link = db.AddLink(b.Id, a.Id);
        EXPECT_GT(link, 0);
    }
    TPlanDb db(file);
    TTaskRec t;
    ASSERT_TRUE(db.Task(a.Id, t));
    EXPECT_EQ(t.Start, a.Start + 1.25);
    EXPECT_EQ(t.Finish, a.Finish + 2);
    EXPECT_TRUE(db.LinkExists(b.Id, a.Id));
}

TEST(PlanStore, OpeningSomethingElseIsAClearError) {
    const std::string junk = (plandbtest::TempDir() / "junk.db").string();
    // Opening text that is not a database, a zero-length file, or a path with no file must each
    // throw EPlanDbError from the constructor.
    std::ofstream(junk) << "not a database at all, but long enough to have a header of sorts......";
    const std::string empty = (plandbtest::TempDir() / "empty.db").string();
    std::ofstream(empty).flush();
    for (const std::string& f : {junk, empty, (plandbtest::TempDir() / "missing.db").string()}) {
        SCOPED_TRACE(f);
        EXPECT_THROW(TPlanDb db(f), EPlanDbError);
    }
    // A zero-row plan is refused, as the generator refuses one. A file in a folder that does not
    // exist cannot be created.
    EXPECT_THROW(TPlanDb::Create((plandbtest::TempDir() / "none.db").string(), 0), EPlanDbError);
    EXPECT_THROW(TPlanDb::Create("/nonexistent-folder/x.db", 10), EPlanDbError);
}
