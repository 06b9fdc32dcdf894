// A Gantt chart bound to a plan file: rows read as they come into view and let go as they
// leave, children read on expansion, mouse edits written back, failed writes undone and told.
#include "PlanDbTestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace plandbtest;

namespace {

constexpr int kRows = 4000;

// Drags with the left button from a to b in a few steps, as a hand does.
void Drag(TControl* c, TPoint a, TPoint b, TShiftState shift = {}) {
    xo::test::MouseDown(c, mbLeft, a.X, a.Y, shift);
    for (int s = 1; s <= 4; ++s)
        xo::test::MouseMove(c, a.X + (b.X - a.X) * s / 4, a.Y + (b.Y - a.Y) * s / 4, shift);
    xo::test::MouseUp(c, mbLeft, b.X, b.Y, shift);
    xo::test::Pump();
}

// The thumb of the grid's vertical bar dragged to a fraction of the track (0: top, 1: end).
void JumpTo(TChart& c, double aFraction) {
    TScrollBar* bar = c.Grid()->VertScrollBar();
    ASSERT_TRUE(bar && bar->Visible());
    int s = 0, len = 0;
    bar->ThumbExtent(s, len);
    const int track0 = bar->ArrowLength(), track1 = bar->Height() - bar->ArrowLength();
    const int y = track0 + int(aFraction * (track1 - track0 - len)) + len / 2;
    Drag(bar, TPoint(bar->Width() / 2, s + len / 2), TPoint(bar->Width() / 2, std::clamp(y, 0, bar->Height() - 1)));
    c.Settle();
}

TxoDataEntity_GridTreeNode* FirstShownSummary(TChart& c, bool aExpanded) {
    for (TxoDataEntity_GridTreeNode* n : c.ShownNodes()) {
        const TTaskRec* t = c.bind->LoadedTask(TPlanDbGantt::TaskOf(n));
        if (t && t->Kind == pkSummary && n->Expanded() == aExpanded) return n;
    }
    return nullptr;
}

} // namespace

TEST(PlanGantt, TopLevelTasksAreUnloadedRowsReadAsTheyComeIntoView) {
    TChart c(PlanFile(kRows));
    const int roots = c.db->ChildCount(0);
    EXPECT_EQ(c.bind->RowCount(), roots);
    // Only what is on screen (and the grid's window around it) has been read.
    const size_t shown = c.ShownNodes().size();
    ASSERT_GT(shown, 5u);
    EXPECT_LE(c.bind->LoadedTaskCount(), int(2 * shown + 2));
    EXPECT_EQ(Verify(c), "");
    // The end and back: the rows left behind go again.
    for (double f : {1.0, 0.5, 0.0, 0.9}) {
        SCOPED_TRACE(f);
        JumpTo(c, f);
        EXPECT_EQ(Verify(c), "");
        EXPECT_LE(c.bind->LoadedTaskCount(), int(3 * shown + 2));
        EXPECT_LE(c.bind->LoadedRowCount(), int(3 * shown + 2));
    }
    JumpTo(c, 1.0);
    const auto nodes = c.ShownNodes();
    ASSERT_FALSE(nodes.empty());
    TTaskRec last;
    ASSERT_TRUE(c.db->ChildAt(0, roots - 1, last));
    EXPECT_EQ(TPlanDbGantt::TaskOf(nodes.back()), last.Id);
    EXPECT_TRUE(c.failures.empty());
}

TEST(PlanGantt, ExpandingReadsTheChildrenOnceAndTheirLinks) {
    TChart c(PlanFile(kRows));
    TxoDataEntity_GridTreeNode* phase = FirstShownSummary(c, false);
    ASSERT_NE(phase, nullptr);
    const int id = TPlanDbGantt::TaskOf(phase);
    const int before = c.bind->RowCount();
    phase->SetExpanded(true);
    c.Settle();
    EXPECT_EQ(c.bind->RowCount(), before + c.db->ChildCount(id));
    EXPECT_EQ(Verify(c), "");
    // The sub-phases too, down to the tasks: their links to each other are shown.
    for (int k = 0; k < c.db->ChildCount(id); ++k)
        if (auto* sub = dynamic_cast<TxoDataEntity_GridTreeNode*>(phase->SubDataList()->GetItems(k))) sub->SetExpanded(true);
    c.Settle();
    EXPECT_EQ(Verify(c), "");
    EXPECT_GT(c.bind->ShownLinkCount(), 0);
    // Collapsing and expanding again reads nothing new: the nodes are there.
    const int loaded = c.bind->LoadedTaskCount();
    phase->SetExpanded(false);
    phase->SetExpanded(true);
    c.Settle();
    EXPECT_EQ(c.bind->LoadedTaskCount(), loaded);
    EXPECT_EQ(Verify(c), "");
}

TEST(PlanGantt, MouseEditsAreWrittenAndSurviveReopening) {
    const std::string file = FreshPlanFile(kRows, "edits");
    int moved = 0, resized = 0;
    TTaskRec movedWas, resizedWas;
    {
        TChart c(file);
        FirstShownSummary(c, false)->SetExpanded(true);
        c.Settle();
        for (auto* n : c.ShownNodes())
            if (!n->Expanded() && c.bind->LoadedTask(TPlanDbGantt::TaskOf(n))->Kind == pkSummary) n->SetExpanded(true);
        c.Settle();
        auto bars = c.EditableBars(true);
        ASSERT_GE(bars.size(), 2u);
        // A move by three days and a resize of another bar's right end by two.
        const auto [e1, r1] = bars[0];
        moved = TPlanDbGantt::TaskOf(e1);
        movedWas = *c.bind->LoadedTask(moved);
        const int day = c.g->DateScaler()->DateToPixel(movedWas.Start + 1) - c.g->DateScaler()->DateToPixel(movedWas.Start);
        Drag(c.g->GA(), TPoint((r1.Left + r1.Right) / 2, (r1.Top + r1.Bottom) / 2),
             TPoint((r1.Left + r1.Right) / 2 + 3 * day, (r1.Top + r1.Bottom) / 2));
        c.Settle();
        const auto [e2, r2] = c.EditableBars(true)[1];
        resized = TPlanDbGantt::TaskOf(e2);
        resizedWas = *c.bind->LoadedTask(resized);
        Drag(c.g->GA(), TPoint(r2.Right - 2, (r2.Top + r2.Bottom) / 2), TPoint(r2.Right - 2 + 2 * day, (r2.Top + r2.Bottom) / 2));
        c.Settle();
        EXPECT_TRUE(c.failures.empty());
        EXPECT_EQ(Verify(c), "");
    }
    TPlanDb db(file);
    TTaskRec t;
    ASSERT_TRUE(db.Task(moved, t));
    EXPECT_NEAR(t.Start - movedWas.Start, 3.0, 0.5);
    EXPECT_NEAR(t.Finish - t.Start, movedWas.Finish - movedWas.Start, 1e-6);
    ASSERT_TRUE(db.Task(resized, t));
    EXPECT_EQ(t.Start, resizedWas.Start);
    EXPECT_NEAR(t.Finish - resizedWas.Finish, 2.0, 0.5);
    // A new chart on the file shows the bars where they were left.
    TChart again(file);
    FirstShownSummary(again, false)->SetExpanded(true);
    again.Settle();
    EXPECT_EQ(Verify(again), "");
}

TEST(PlanGantt, ADropOnAnotherRowMovesTheTaskAfterThatRowsTask) {
    const std::string file = FreshPlanFile(kRows, "drops");
    TChart c(file);
    FirstShownSummary(c, false)->SetExpanded(true);
    c.Settle();
    for (auto* n : c.ShownNodes())
        if (!n->Expanded() && c.bind->LoadedTask(TPlanDbGantt::TaskOf(n))->Kind == pkSummary) n->SetExpanded(true);
    c.Settle();
    auto bars = c.EditableBars();
    ASSERT_GE(bars.size(), 4u);
    const auto [e, r] = bars[0];
    const auto [target, tr] = bars[3];
    const int task = TPlanDbGantt::TaskOf(e), after = TPlanDbGantt::TaskOf(target);
    const TTaskRec targetRec = *c.bind->LoadedTask(after);
    Drag(c.g->GA(), TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2),
         TPoint((r.Left + r.Right) / 2, (tr.Top + tr.Bottom) / 2));
    c.Settle();
    EXPECT_TRUE(c.failures.empty());
    TTaskRec t;
    ASSERT_TRUE(c.db->Task(task, t));
    EXPECT_EQ(t.Parent, targetRec.Parent);
    TTaskRec now;
    ASSERT_TRUE(c.db->Task(after, now));
    EXPECT_EQ(t.Position, now.Position + 1);
    EXPECT_EQ(Verify(c), "");
    // The moved task's row is right below the target's.
    const auto nodes = c.ShownNodes();
    auto at = std::find_if(nodes.begin(), nodes.end(), [&](auto* n) { return TPlanDbGantt::TaskOf(n) == after; });
    ASSERT_NE(at, nodes.end());
    ASSERT_NE(at + 1, nodes.end());
    EXPECT_EQ(TPlanDbGantt::TaskOf(*(at + 1)), task);
}

TEST(PlanGantt, ANewLinkIsWrittenAndShown) {
    const std::string file = FreshPlanFile(kRows, "links");
    TChart c(file);
    FirstShownSummary(c, false)->SetExpanded(true);
    c.Settle();
    for (auto* n : c.ShownNodes())
        if (!n->Expanded() && c.bind->LoadedTask(TPlanDbGantt::TaskOf(n))->Kind == pkSummary) n->SetExpanded(true);
    c.Settle();
    auto bars = c.EditableBars();
    ASSERT_GE(bars.size(), 3u);
    // From the last bar to the first: a pair the generator never links (links go downwards).
    const auto [a, ra] = bars.back();
    const auto [b, rb] = bars.front();
    const int from = TPlanDbGantt::TaskOf(a), to = TPlanDbGantt::TaskOf(b);
    ASSERT_FALSE(c.db->LinkExists(from, to));
    const int links = c.bind->ShownLinkCount();
    c.bind->ArmLink();
    Drag(c.g->GA(), TPoint((ra.Left + ra.Right) / 2, (ra.Top + ra.Bottom) / 2),
         TPoint((rb.Left + rb.Right) / 2, (rb.Top + rb.Bottom) / 2));
    c.Settle();
    EXPECT_TRUE(c.db->LinkExists(from, to));
    EXPECT_EQ(c.bind->ShownLinkCount(), links + 1);
    EXPECT_EQ(Verify(c), "");
}

// A write that fails (the file opened without write access, simulated by the connection's
// query_only switch, since CI runs as root and root writes read-only files) leaves the chart
// and the file as they were, and the user is told.
TEST(PlanGantt, AFailedWriteChangesNothingAndIsTold) {
    const std::string file = FreshPlanFile(kRows, "failed");
    TChart c(file);
    FirstShownSummary(c, false)->SetExpanded(true);
    c.Settle();
    for (auto* n : c.ShownNodes())
        if (!n->Expanded() && c.bind->LoadedTask(TPlanDbGantt::TaskOf(n))->Kind == pkSummary) n->SetExpanded(true);
    c.Settle();
    c.db->SetQueryOnly(true);
    struct Case {
        const char* what;
        std::function<void(const std::vector<std::pair<TxoDataEntity_Stint*, TRect>>&)> act;
    } cases[] = {
        {"move", [&](auto& bars) {
             const TRect r = bars[0].second;
             Drag(c.g->GA(), TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2),
                  TPoint((r.Left + r.Right) / 2 + 25, (r.Top + r.Bottom) / 2));
         }},
        {"resize", [&](auto& bars) {
             const TRect r = bars[1].second;
             Drag(c.g->GA(), TPoint(r.Right - 2, (r.Top + r.Bottom) / 2), TPoint(r.Right + 30, (r.Top + r.Bottom) / 2));
         }},
        {"drop on another row", [&](auto& bars) {
             const TRect r = bars[0].second, t = bars[2].second;
             Drag(c.g->GA(), TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2),
                  TPoint((r.Left + r.Right) / 2, (t.Top + t.Bottom) / 2));
         }},
        {"new link", [&](auto& bars) {
             const TRect a = bars.back().second, b = bars.front().second;
             c.bind->ArmLink();
             Drag(c.g->GA(), TPoint((a.Left + a.Right) / 2, (a.Top + a.Bottom) / 2),
                  TPoint((b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2));
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        auto bars = c.EditableBars(true);
        ASSERT_GE(bars.size(), 3u);
        std::vector<std::pair<int, TTaskRec>> was;
        for (auto& [e, r] : bars) {
            TTaskRec t;
            c.db->Task(TPlanDbGantt::TaskOf(e), t);
            was.emplace_back(t.Id, t);
        }
        const int links = c.bind->ShownLinkCount(), rows = c.bind->RowCount();
        const size_t told = c.failures.size();
        k.act(bars);
        c.Settle();
        EXPECT_EQ(c.failures.size(), told + 1);
        for (auto& [id, t] : was) {
            TTaskRec now;
            ASSERT_TRUE(c.db->Task(id, now));
            EXPECT_TRUE(now.Start == t.Start && now.Finish == t.Finish && now.Parent == t.Parent && now.Position == t.Position)
                << "task " << id;
        }
        EXPECT_EQ(c.bind->ShownLinkCount(), links);
        EXPECT_EQ(c.bind->RowCount(), rows);
        EXPECT_EQ(Verify(c), "");
    }
}

TEST(PlanGantt, BarsAreDrawnWhereTheFileSays) {
    TChart c(PlanFile(kRows));
    FirstShownSummary(c, false)->SetExpanded(true);
    c.Settle();
    for (auto* n : c.ShownNodes())
        if (!n->Expanded() && c.bind->LoadedTask(TPlanDbGantt::TaskOf(n))->Kind == pkSummary) n->SetExpanded(true);
    c.Settle();
    TBitmap shot;
    xo::test::Render(c.g->GA(), &shot);
    int probed = 0;
    for (auto& [e, r] : c.EditableBars(true)) {
        if (e->Selected()) continue;
        ++probed;
        // The row's background just left of a bar that starts inside the area.
        EXPECT_NE(shot.Canvas()->Pixels(r.Left - 3, (r.Top + r.Bottom) / 2), ColorToRGB(e->Color())) << TPlanDbGantt::TaskOf(e);
    }
    ASSERT_GT(probed, 3);
    EXPECT_EQ(BarsNotFilled(c, shot), "");
}

TEST(PlanGantt, ABindingWithoutChartOrPlanIsAClearError) {
    TPlanDb db(PlanFile(kRows));
    TForm form(nullptr);
    auto* g = new TxoGant(&form);
    EXPECT_THROW(TPlanDbGantt(nullptr, &db), Exception);
    EXPECT_THROW(TPlanDbGantt(g, nullptr), Exception);
    // A binding that goes leaves a chart that goes on working without it.
    {
        TPlanDbGantt bind(g, &db);
        EXPECT_EQ(bind.RowCount(), db.ChildCount(0));
    }
    g->SetParent(&form);
    g->SetAlign(alClient);
    form.SetBounds(0, 0, 600, 300);
    xo::test::ShowForm(&form);
    xo::test::Pump();
    g->Repaint();
    xo::test::Pump();
}
