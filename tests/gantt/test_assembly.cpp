// The chart as one component: its children and defaults, the splitter, the external vertical
// scroll bar in step with the tree, and destruction while layouts run.
#include "GanttTestKit.h"

#include "layoutcontrols/xoSplitter.h"
#include "platform/plComCtrls.h"
#include "platform/plStdCtrls.h"

#include <cmath>
#include <cstdlib>
#include <random>
#include <set>
#include "tests/common/xoTestSeed.h"

using namespace gantttest;

namespace {

TScrollInfo TreeScroll(TGantTree* t) {
    TScrollInfo si;
    si.fMask = SIF_ALL;
    GetScrollInfo(t->Handle(), SB_VERT, &si);
    return si;
}

// Point on the bar's track just past the thumb (down) or just before it (up).
int TrackY(TScrollBar* bar, bool down) {
    int start = 0, len = 0;
    bar->ThumbExtent(start, len);
    return down ? start + len + 3 : start - 3;
}

class Assembly : public GanttFixture {
protected:
    std::vector<TxoDataEntity_Tree*> Rows(int n) {
        std::vector<TxoDataEntity_Tree*> v;
        for (int i = 0; i < n; ++i) v.push_back(Node(nullptr, "R" + std::to_string(i)));
        Paint();
        return v;
    }
    // The bar shows what the tree's own bar would, and shows exactly when it is enabled.
    void ExpectBarInStep(const char* where) {
        TScrollBar* bar = g->ScrollBarVertical();
        TScrollInfo si = TreeScroll(g->TreeView());
        const bool needed = si.nMax != 0 && si.nPage != 0;
        EXPECT_EQ(bar->Enabled(), needed) << where;
        EXPECT_EQ(bar->Visible(), needed) << where;
        EXPECT_EQ(g->PanelScrollHolder()->Visible(), needed) << where;
        if (!needed) return;
        EXPECT_EQ(bar->Max(), si.nMax) << where;
        EXPECT_EQ(bar->PageSize(), int(si.nPage)) << where;
        EXPECT_EQ(bar->Position(), si.nPos) << where;
    }
};

} // namespace

TEST(AssemblyDefaults, ANewComponent) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 600, 300);
    auto* g = new TxoGant(&form);
    EXPECT_EQ(g->Width(), 350);
    EXPECT_EQ(g->Height(), 250);
    g->SetParent(&form);
    xo::test::ShowForm(&form);
    xo::test::Pump();
    EXPECT_FALSE(g->UseGridNotTree());
    EXPECT_TRUE(g->TreeView()->Visible());
    EXPECT_EQ(g->TreeWidth(), 100);
    EXPECT_EQ(g->ScalerHeight(), 45);
    EXPECT_EQ(g->DateScaler()->Height(), 45);
    const TDateTime today = std::trunc(Date());
    EXPECT_DOUBLE_EQ(g->Start(), today - 15);
    EXPECT_DOUBLE_EQ(g->Stop(), today + 15);
    EXPECT_EQ(g->RowHeight(), 18);
    EXPECT_EQ(g->GantBackColor(), TColor(0xC0C0C0));
    EXPECT_EQ(g->GantPyjamasColor(), TColor(0x808080));
    // The splitter sits between the tree and the scale, with the horizontal-split cursor.
    ASSERT_NE(g->Splitter(), nullptr);
    EXPECT_EQ(g->Splitter()->Parent(), g);
    EXPECT_EQ(g->Splitter()->Left(), g->TreeWidth());
    EXPECT_EQ(g->Splitter()->Cursor(), crHSplit);
    EXPECT_GE(g->GA()->ClientOrigin().X, g->Splitter()->ClientOrigin().X + g->Splitter()->Width());
    // No rows: the external bar is disabled and its panels are hidden.
    EXPECT_FALSE(g->ScrollBarVertical()->Enabled());
    EXPECT_FALSE(g->PanelScrollHolder()->Visible());
    // The empty area is striped in the two colours.
    TBitmap shot;
    xo::test::Render(g->GA(), &shot);
    std::set<TColor> seen;
    for (int y = 1; y < g->GA()->Height() - 1; ++y) seen.insert(shot.Canvas()->Pixels(3, y));
    EXPECT_TRUE(seen.count(0xC0C0C0)) << "silver";
    EXPECT_TRUE(seen.count(0x808080)) << "gray";
}

TEST_F(Assembly, TheSplitterResizesTheTreeByDragging) {
    TxoSplitter* s = g->Splitter();
    const int before = g->TreeWidth();
    xo::test::MouseDown(s, mbLeft, 1, 40);
    xo::test::MouseMove(s, 31, 40);
    xo::test::MouseMove(s, 61, 40);
    xo::test::MouseUp(s, mbLeft, 61, 40);
    Paint();
    EXPECT_EQ(g->TreeWidth(), before + 60);
    EXPECT_EQ(s->Left(), g->TreeWidth());
    EXPECT_GE(g->GA()->ClientOrigin().X, s->ClientOrigin().X + s->Width());
}

TEST_F(Assembly, TheBarStaysDisabledWhileTheTreeFits) {
    auto nodes = Rows(3);
    ExpectBarInStep("three rows");
    EXPECT_FALSE(g->ScrollBarVertical()->Enabled());
    Rows(60);
    ExpectBarInStep("sixty-three rows");
    EXPECT_TRUE(g->ScrollBarVertical()->Enabled());
    // The bar took its room from the area, not from the tree.
    EXPECT_EQ(g->PanelScrollHolder()->Left() + g->PanelScrollHolder()->Width(), g->ClientWidth());
}

TEST_F(Assembly, TheBarFollowsTheTreeAndTheTreeFollowsTheBar) {
    auto nodes = Rows(80);
    TScrollBar* bar = g->ScrollBarVertical();
    ExpectBarInStep("start");
    struct Step {
        const char* what;
        int wheel;      // a wheel turn over the tree, or 0
        int trackDown;  // a click on the bar's track: 1 below the thumb, -1 above it, 0 none
    } steps[] = {
        {"page down on the bar", 0, 1},     {"page down again", 0, 1},  {"wheel up over the tree", 120, 0},
        {"page up on the bar", 0, -1},      {"wheel down", -360, 0},    {"wheel down over the area", 0, 0},
        {"page down to the end", 0, 1},
    };
    for (const Step& st : steps) {
        const int topBefore = TreeScroll(g->TreeView()).nPos;
        if (st.trackDown != 0) {
            xo::test::Click(bar, bar->Width() / 2, TrackY(bar, st.trackDown > 0));
        } else if (st.wheel != 0) {
            xo::test::Wheel(g->TreeView(), 20, 20, st.wheel);
        } else {
            xo::test::Wheel(g->GA(), 100, 60, -120);
        }
        Paint();
        const int top = TreeScroll(g->TreeView()).nPos;
        if (st.trackDown > 0) {
            EXPECT_GT(top, topBefore) << st.what;
        }
        if (st.trackDown < 0) {
            EXPECT_LT(top, topBefore) << st.what;
        }
        EXPECT_EQ(g->TreeView()->TopItem(), nodes[size_t(top)]) << st.what;
        ExpectBarInStep(st.what);
        // The area's rows stay level with the tree's.
        TRect t = g->TreeView()->GetRect(g->TreeView()->TopItem());
        EXPECT_EQ(RowOf(g->TreeView()->TopItem())->Rect().Top, t.Top) << st.what;
    }
}

TEST_F(Assembly, RealignReportsTheBar) {
    struct Seen {
        int pos, min, max, page;
        bool enabled;
    };
    std::vector<Seen> seen;
    g->SetOnRealignScrollbar([&](TxoGant_ComBasic* who, int pos, int mn, int mx, int page, bool on) {
        EXPECT_EQ(who, g);
        seen.push_back({pos, mn, mx, page, on});
    });
    Rows(70);
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(seen.back().enabled);
    EXPECT_EQ(seen.back().max, 69);
    EXPECT_EQ(seen.back().page, g->ScrollBarVertical()->PageSize());
}

TEST_F(Assembly, GridModeHidesTheExternalBar) {
    Rows(70);
    ASSERT_TRUE(g->PanelScrollHolder()->Visible());
    g->SetUseGridNotTree(true);
    Paint();
    EXPECT_FALSE(g->TreeView()->Visible());
    EXPECT_FALSE(g->ScrollBarVertical()->Visible());
    EXPECT_FALSE(g->PanelScrollHolder()->Visible());
    g->SetUseGridNotTree(false);
    Paint();
    ExpectBarInStep("back in tree mode");
    EXPECT_TRUE(g->PanelScrollHolder()->Visible());
}

TEST_F(Assembly, ScalerHeightKeepsTreeRowsLevelWithTheArea) {
    auto nodes = Rows(5);
    for (int h : {60, 30, 45}) {
        g->SetScalerHeight(h);
        Paint();
        EXPECT_EQ(g->ScalerHeight(), h);
        EXPECT_EQ(g->PanelAboveTree()->Height(), h);
        EXPECT_EQ(g->TreeView()->ClientOrigin().Y, g->GA()->ClientOrigin().Y) << h;
    }
}

TEST_F(Assembly, SetScaleAndTreeIsOneChange) {
    int changes = 0;
    g->SetOnScalerChange([&](TxoGant_ComBasic*, TDateTime, TDateTime) { ++changes; });
    g->SetScaleAndTree(kMon + 7, kMon + 21, 220);
    Paint();
    EXPECT_EQ(g->TreeWidth(), 220);
    EXPECT_DOUBLE_EQ(g->Start(), kMon + 7);
    EXPECT_DOUBLE_EQ(g->Stop(), kMon + 21);
    EXPECT_GE(changes, 1);
}

TEST_F(Assembly, TheTreesScrollMovesTheCurrentNodeOneVisibleNode) {
    auto nodes = Rows(10);
    TGantTree* t = g->TreeView();
    t->Scroll(1); // no current node: the top row becomes current, then the next one
    EXPECT_EQ(t->CurrentDataEntity(), nodes[1]);
    for (int d : {1, 1, -1, 0}) t->Scroll(d);
    EXPECT_EQ(t->CurrentDataEntity(), nodes[2]);
    EXPECT_TRUE(nodes[2]->Selected());
    EXPECT_FALSE(nodes[1]->Selected());
    for (int i = 0; i < 20; ++i) t->Scroll(-1); // stops at the first node
    EXPECT_EQ(t->CurrentDataEntity(), nodes[0]);
}

// Layout jobs still running and deferred checks still queued when the chart goes.
TEST(AssemblyLifetime, DestructionWithLayoutsRunning) {
    for (int round = 0; round < 3; ++round) {
        auto form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 700, 300);
        auto* g = new TxoGant(form.get());
        g->SetParent(form.get());
        g->SetAlign(alClient);
        xo::test::ShowForm(form.get());
        for (int i = 0; i < 40; ++i) {
            TxoDataEntity_Tree* n = g->AddRootDataEntityTree();
            TGantRow* row = g->RowList()->FindRowFromTreeNode(n);
            row->SetCollisionDetection(true);
            for (int k = 0; k < 6; ++k) {
                TxoDataEntity_Stint* e = g->AddStint(n, k % 2);
                e->SetStart(kMon + k);
                e->SetStop(kMon + k + 3);
                e->DoInfoPush();
            }
        }
        if (round > 0) xo::test::Pump(); // layouts started, checks queued by the paints
        if (round == 2) g->TreeView()->ExternalScrollOutOfDate();
        form.reset();
        xo::test::Pump(20);
    }
}

// Random rows, wheel turns, bar clicks, splitter drags, mode switches and scaler heights; after
// every step the external bar is in step with the tree.
TEST_F(Assembly, RandomisedBarInStep) {
    const char* fixed = std::getenv("XO_SEED"); // replays a printed seed
    const unsigned seed = fixed ? unsigned(std::strtoul(fixed, nullptr, 10)) : xo::test::TestSeed();
    std::printf("RandomisedBarInStep seed %u\n", seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::vector<TxoDataEntity_Tree*> nodes;
    for (int step = 0; step < 80; ++step) {
        const int op = int(rng() % 8);
        switch (op) {
        case 0: {
            const int n = int(rng() % 15);
            for (int i = 0; i < n; ++i)
                nodes.push_back(Node(nodes.empty() || rng() % 3 ? nullptr : nodes[rng() % nodes.size()], "n"));
            break;
        }
        case 1:
            if (!nodes.empty()) {
                // Only leaves, so no pointer to a freed child stays behind.
                TxoDataEntity_Tree* n = nodes.back();
                nodes.pop_back();
                if (n->ChildCount() == 0) g->TreeView()->RemoveDataEntity(n);
                else nodes.insert(nodes.begin(), n);
            }
            break;
        case 2: xo::test::Wheel(g->TreeView(), 20, 20, rng() % 2 ? 120 : -240); break;
        case 3: xo::test::Wheel(g->GA(), 80, 40, rng() % 2 ? 120 : -120); break;
        case 4:
            if (g->ScrollBarVertical()->Visible())
                xo::test::Click(g->ScrollBarVertical(), 8, TrackY(g->ScrollBarVertical(), rng() % 2));
            break;
        case 5: g->SetTreeWidth(60 + int(rng() % 200)); break;
        case 6: g->SetScalerHeight(30 + int(rng() % 40)); break;
        case 7:
            g->SetUseGridNotTree(true);
            Paint();
            EXPECT_FALSE(g->PanelScrollHolder()->Visible());
            g->SetUseGridNotTree(false);
            break;
        }
        Paint();
        ExpectBarInStep(("step " + std::to_string(step) + " op " + std::to_string(op)).c_str());
    }
}
