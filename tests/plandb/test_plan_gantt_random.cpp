// A randomised walk over a chart bound to a plan file: scrolls, jumps, expansions, mouse edits
// (some of them on a file that refuses writes), new links, paints and prints; after every step the rows,
// bars and links shown are the file's. XO_SEED=n repeats a walk.
#include "PlanDbTestKit.h"

#include "printing/xoGanttPrinting.h"
#include "platform/plPrinters.h"
#include "tests/common/xoTestSeed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <sstream>

using namespace plandbtest;

namespace {

void Drag(TControl* c, TPoint a, TPoint b) {
    xo::test::MouseDown(c, mbLeft, a.X, a.Y);
    for (int s = 1; s <= 3; ++s) xo::test::MouseMove(c, a.X + (b.X - a.X) * s / 3, a.Y + (b.Y - a.Y) * s / 3);
    xo::test::MouseUp(c, mbLeft, b.X, b.Y);
    xo::test::Pump();
}

TPoint Mid(const TRect& r) { return TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2); }

} // namespace

TEST(PlanGanttRandom, WhatIsShownIsWhatTheFileHoldsAtEveryStep) {
    const unsigned seed = xo::test::TestSeed();
    std::printf("PlanGanttRandom seed %u (XO_SEED=%u repeats it)\n", seed, seed);
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return int(rng() % unsigned(std::max(n, 1))); };
    const std::string file = FreshPlanFile(5000, "random");
    TChart c(file);
    std::ostringstream log;
    int told = 0, edits = 0;

    for (int step = 0; step < 120; ++step) {
        int op = pick(14);
        auto shown = c.ShownNodes();
        auto bars = c.EditableBars(op == 5);
        // Edits want bars in view: open a summary first, or bring the shown rows' dates in.
        if (op >= 4 && op <= 8 && bars.empty()) op = pick(2) ? 2 : 12;
        log << step << ":" << op << " ";
        switch (op) {
        case 0: // wheel over the area
            xo::test::Wheel(c.g->GA(), 200, 100, (pick(2) ? 120 : -120) * (1 + pick(6)));
            break;
        case 1: { // the bar's thumb to anywhere, the ends included
            TScrollBar* bar = c.Grid()->VertScrollBar();
            if (!bar || !bar->Visible()) break;
            int s = 0, len = 0;
            bar->ThumbExtent(s, len);
            const int y = pick(4) == 0 ? (pick(2) ? bar->Height() - 1 : 0) : pick(bar->Height());
            Drag(bar, TPoint(bar->Width() / 2, s + len / 2), TPoint(bar->Width() / 2, y));
            break;
        }
        case 2:
        case 3: { // expand or collapse a shown summary
            std::vector<TxoDataEntity_GridTreeNode*> summaries;
            for (auto* n : shown) {
                const TTaskRec* t = c.bind->LoadedTask(TPlanDbGantt::TaskOf(n));
                if (t && t->Kind == pkSummary && n->Expanded() == (op == 3)) summaries.push_back(n);
            }
            if (!summaries.empty()) summaries[size_t(pick(int(summaries.size())))]->SetExpanded(op == 2);
            break;
        }
        case 4:
        case 5: { // move or resize a bar by a few days
            if (bars.empty()) break;
            const TRect r = bars[size_t(pick(int(bars.size())))].second;
            const int dx = (pick(2) ? 1 : -1) * (6 + pick(40));
            const TPoint from = op == 4 ? Mid(r) : TPoint(r.Right - 2, Mid(r).Y);
            Drag(c.g->GA(), from, TPoint(from.X + dx, from.Y));
            ++edits;
            break;
        }
        case 6: { // drop on another shown row
            if (bars.empty() || shown.size() < 2) break;
            const TRect r = bars[size_t(pick(int(bars.size())))].second;
            TxoDataEntity_GridTreeNode* to = shown[size_t(pick(int(shown.size())))];
            const TRect band = c.g->GridRowBand(to);
            if (band.Top < 2 || band.Bottom > c.g->GA()->Height() - 6) break;
            Drag(c.g->GA(), Mid(r), TPoint(Mid(r).X, (band.Top + band.Bottom) / 2));
            ++edits;
            break;
        }
        case 7: { // a new link
            if (bars.size() < 2) break;
            const TRect a = bars[size_t(pick(int(bars.size())))].second, b = bars[size_t(pick(int(bars.size())))].second;
            c.bind->ArmLink();
            Drag(c.g->GA(), Mid(a), Mid(b));
            ++edits;
            break;
        }
        case 8: { // any edit on a file that refuses writes: told, nothing changes
            if (bars.size() < 2) break;
            c.db->SetQueryOnly(true);
            const TRect a = bars[0].second, b = bars.back().second;
            const size_t before = c.failures.size();
            switch (pick(3)) {
            case 0: Drag(c.g->GA(), Mid(a), TPoint(Mid(a).X + 30, Mid(a).Y)); break;
            case 1: Drag(c.g->GA(), Mid(a), TPoint(Mid(a).X, Mid(b).Y)); break;
            default:
                c.bind->ArmLink();
                Drag(c.g->GA(), Mid(b), Mid(a));
            }
            c.Settle();
            // A drop on its own row or a link that exists already writes nothing, and says nothing.
            told += int(c.failures.size() - before);
            EXPECT_LE(c.failures.size(), before + 1) << log.str();
            c.db->SetQueryOnly(false);
            break;
        }
        case 9: { // a paint, probed: the bars shown have their fill where the file says
            TBitmap shot;
            xo::test::Render(c.g->GA(), &shot);
            EXPECT_EQ(BarsNotFilled(c, shot), "") << log.str();
            break;
        }
        case 10: // a click on a bar, or on the empty area
            if (!bars.empty()) xo::test::Click(c.g->GA(), Mid(bars[0].second).X, Mid(bars[0].second).Y);
            else xo::test::Click(c.g->GA(), 5, 5);
            break;
        case 12: // the scale moved to the dates of a shown row
            if (!shown.empty()) {
                if (TxoDataEntity_Stint* e = c.bind->ItemOf(TPlanDbGantt::TaskOf(shown[size_t(pick(int(shown.size())))]))) {
                    c.g->DateScaler()->SetStart(e->Start() - 10);
                    c.g->DateScaler()->SetStop(e->Start() + 50);
                }
            }
            break;
        case 13: // thirty lines printed from the first one shown, on an image page
            if (!shown.empty()) {
                TImagePrinter page(1400, 1600, 96);
                int w = 0, h = 0;
                const TDateTime from = c.g->DateScaler()->Start();
                TxoPrintGantt::PrintWithGrid(c.g, page.Handle(), 0, 0, 1, 1, 300, shown.front(), 30, false, from, from + 40,
                                             900, 45, w, h, -1, -1, nullptr);
                page.EndDoc();
                EXPECT_GT(TxoPrintGantt::PrintedRows(), 0) << log.str();
            }
            break;
        default: // page down or up through the grid's bar
            if (TScrollBar* bar = c.Grid()->VertScrollBar(); bar && bar->Visible()) {
                int s = 0, len = 0;
                bar->ThumbExtent(s, len);
                const int y = pick(2) ? std::min(s + len + 3, bar->Height() - bar->ArrowLength() - 1)
                                      : std::max(s - 3, bar->ArrowLength());
                xo::test::Click(bar, bar->Width() / 2, y);
            }
        }
        c.Settle();
        const std::string v = Verify(c);
        ASSERT_EQ(v, "") << "seed " << seed << ", steps " << log.str();
        ASSERT_TRUE(c.failures.size() == size_t(told)) << "seed " << seed << ": " << c.failures.back();
        // What is loaded stays about what the screen shows, however far the walk went.
        ASSERT_LE(c.bind->LoadedRowCount(), 600) << log.str();
    }
    std::printf("PlanGanttRandom: %d edits, %d refused writes told, %d tasks loaded at the end\n", edits, told,
                c.bind->LoadedTaskCount());
}
