// Links between time items: routing and arrow heads of every start/finish option and style probed
// at the pixels the items' rectangles give, ends outside the visible window under each show rule,
// links dropped with their items, the application's own drawing, defaults, and a randomised run.
#include "GanttTestKit.h"

#include "platform/plPrinters.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>
#include "tests/common/xoTestSeed.h"

using namespace gantttest;

namespace {
constexpr TColor kRed = 0x0000FF, kLink = 0x00A000;

class Links : public GanttFixture {
protected:
    void SetUp() override {
        GanttFixture::SetUp();
        g->SetDrawLongLines(false);
        for (int i = 0; i < 8; ++i) rows.push_back(Node(nullptr, "Row " + std::to_string(i)));
        Paint();
    }
    TxoDataEntity_Link* Link(TxoDataEntity_Stint* a, TxoDataEntity_Stint* b, TLinkStyle s,
                             TLinkStartFinishOption o = tlsfNormal) {
        TxoDataEntity_Link* l = g->AddLink();
        l->SetLinkOwner(a);
        l->SetLinkedTo(b);
        l->SetLinkStyle(s);
        l->SetLinkColor(kLink);
        l->SetStartFinishOption(o);
        return l;
    }
    int CountLink() const {
        int n = 0;
        for (int y = 0; y < shot->Height(); ++y)
            for (int x = 0; x < shot->Width(); ++x) n += At(x, y) == kLink;
        return n;
    }
    std::vector<TxoDataEntity_Tree*> rows;
};

struct Pt {
    int x, y;
};

std::string Str(const TRect& r) {
    return "(" + std::to_string(r.Left) + ", " + std::to_string(r.Top) + ", " + std::to_string(r.Right) + ", " +
           std::to_string(r.Bottom) + ")";
}
} // namespace

// One link per case, owner in row 1; probes are relative to the owner's (A) and the target's (B)
// rectangles: `on` must show the link's colour, `off` must not.
TEST_F(Links, RoutingAndHeadsForEachOptionAndStyle) {
    struct Case {
        const char* name;
        TLinkStyle style;
        TLinkStartFinishOption option;
        int targetRow;
        double targetDay; // start of the target, in days from the window's Monday
        std::function<std::vector<Pt>(const TRect& A, const TRect& B)> on, off;
    };
    auto midY = [](const TRect& R) { return R.Top + (R.Bottom - R.Top) / 2; };
    auto midX = [](int a, int b) { return a + (b - a) / 2; };
    const Case cases[] = {
        {"normal default, target right and below", tlsDefault, tlsfNormal, 3, 8,
         [&](const TRect& A, const TRect& B) {
             const int ey = midY(B), ex = B.Left - 1, mx = midX(A.Right, ex);
             return std::vector<Pt>{{A.Right, midY(A)}, {mx - 1, midY(A)}, {mx, midY(A) + 5}, {mx, ey - 2},
                                    {ex - 1, ey}, {ex, ey}, {ex - 3, ey - 3}, {ex - 3, ey + 3}, {ex - 3, ey}};
         },
         [&](const TRect& A, const TRect& B) {
             const int ey = midY(B), ex = B.Left - 1;
             return std::vector<Pt>{{A.Left - 2, midY(A)}, {ex - 5, ey - 3}, {ex + 1 + 3, ey}};
         }},
        {"normal default, target left: from the owner's start to the target's finish", tlsDefault, tlsfNormal, 3, 1.5,
         [&](const TRect& A, const TRect& B) {
             const int ey = midY(B), ex = B.Right + 1, mx = midX(A.Left, ex);
             return std::vector<Pt>{{A.Left, midY(A)}, {mx + 1, midY(A)}, {mx, ey - 2}, {ex, ey}, {ex + 3, ey - 3},
                                    {ex + 3, ey + 3}};
         },
         [&](const TRect& A, const TRect& B) {
             const int ey = midY(B), ex = B.Right + 1;
             return std::vector<Pt>{{A.Right + 2, midY(A)}, {ex - 3 - 2, ey - 3}};
         }},
        {"finish to start, project style, target below: drop onto its top edge", tlsMSProject, tlsfFS, 3, 8,
         [&](const TRect& A, const TRect& B) {
             const int ex = B.Left + 3 + 3, ey = B.Top - 1;
             return std::vector<Pt>{{A.Right, midY(A)}, {ex - 1, midY(A)}, {ex, midY(A) + 3}, {ex, ey - 4},
                                    {ex, ey}, {ex, ey - 2}, {ex - 2, ey - 3}, {ex + 2, ey - 3}};
         },
         [&](const TRect& A, const TRect& B) {
             const int ex = B.Left + 6;
             return std::vector<Pt>{{ex + 2, midY(A)}, {ex, B.Top}};
         }},
        {"finish to start, project style, target above: rise to its bottom edge", tlsMSProject, tlsfFS, 0, 8,
         [&](const TRect& A, const TRect& B) {
             const int ex = B.Left + 6, ey = B.Bottom + 1;
             return std::vector<Pt>{{A.Right, midY(A)}, {ex, midY(A) - 3}, {ex, ey + 4}, {ex, ey}, {ex, ey + 2},
                                    {ex - 2, ey + 3}, {ex + 2, ey + 3}};
         },
         [&](const TRect&, const TRect& B) { return std::vector<Pt>{{B.Left + 6, B.Bottom - 1}}; }},
        {"finish to finish, project style, target right: lands 3 pixels inside, then the head's width", tlsMSProject,
         tlsfFF, 3, 8,
         [&](const TRect&, const TRect& B) {
             const int ex = B.Right - 3 + 3, ey = B.Top - 1;
             return std::vector<Pt>{{ex, ey}, {ex, ey - 6}, {ex - 3, ey - 3}};
         },
         [&](const TRect&, const TRect&) { return std::vector<Pt>{}; }},
        {"start to finish, project style, target left", tlsMSProject, tlsfSF, 3, 1.5,
         [&](const TRect& A, const TRect& B) {
             const int ex = B.Right - 3 - 3, ey = B.Top - 1;
             return std::vector<Pt>{{A.Left, midY(A)}, {ex + 1, midY(A)}, {ex, ey}, {ex, ey - 6}};
         },
         [&](const TRect&, const TRect&) { return std::vector<Pt>{}; }},
        {"start to start rounds the left, 7 pixels out, open head whatever the style", tlsMSProject, tlsfSS, 3, 3.5,
         [&](const TRect& A, const TRect& B) {
             const int xg = std::min(A.Left, B.Left) - 7, ey = midY(B);
             return std::vector<Pt>{{A.Left, midY(A)}, {xg, midY(A)}, {xg, ey - 1}, {xg, ey}, {B.Left - 1, ey},
                                    {B.Left - 3, ey - 3}, {B.Left - 3, ey + 3}};
         },
         [&](const TRect& A, const TRect& B) {
             const int xg = std::min(A.Left, B.Left) - 7;
             return std::vector<Pt>{{xg - 1, midY(A)}, {xg - 1, midY(B)}};
         }},
        {"project style within one row is drawn as the default style", tlsMSProject, tlsfNormal, 1, 8,
         [&](const TRect& A, const TRect& B) {
             const int y = midY(A), ex = B.Left - 1;
             return std::vector<Pt>{{A.Right, y}, {ex - 1, y}, {ex - 3, y - 3}, {ex - 3, y + 3}};
         },
         [&](const TRect&, const TRect& B) {
             return std::vector<Pt>{{B.Left + 6, B.Top - 1}, {B.Left + 6, B.Top - 3}};
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TxoDataEntity_Stint* a = Item(rows[1], kMon + 5, kMon + 6, 0, kRed);
        TxoDataEntity_Stint* b = Item(rows[size_t(k.targetRow)], kMon + k.targetDay, kMon + k.targetDay + 1, 0, kRed);
        TxoDataEntity_Link* l = Link(a, b, k.style, k.option);
        Paint();
        const TRect A = g->RectFromDataEntity(a), B = g->RectFromDataEntity(b);
        ASSERT_GT(A.Top, -1);
        ASSERT_GT(B.Top, -1);
        for (Pt p : k.on(A, B)) EXPECT_EQ(At(p.x, p.y), kLink) << "at " << p.x << "," << p.y << " A " << Str(A) << " B " << Str(B);
        for (Pt p : k.off(A, B)) EXPECT_NE(At(p.x, p.y), kLink) << "at " << p.x << "," << p.y << " A " << Str(A) << " B " << Str(B);
        g->GetLinks()->Remove(l);
        g->RemoveStint(a);
        g->RemoveStint(b);
        Paint();
        EXPECT_EQ(CountLink(), 0);
    }
}

TEST_F(Links, PenWidthAndNoHeadOutsideTheCanvas) {
    TxoDataEntity_Stint* a = Item(rows[1], kMon + 1, kMon + 2, 0, kRed);
    TxoDataEntity_Stint* b = Item(rows[4], kMon + 4, kMon + 5, 0, kRed);
    TxoDataEntity_Link* l = Link(a, b, tlsDefault);
    l->SetLinkPenWidth(3);
    Paint();
    const TRect A = g->RectFromDataEntity(a);
    const int y = A.Top + (A.Bottom - A.Top) / 2;
    // A 3-pixel pen covers the row above and below the centre line.
    EXPECT_EQ(At(A.Right + 4, y - 1), kLink);
    EXPECT_EQ(At(A.Right + 4, y + 1), kLink);
    // Silly widths are drawn within reason and leave the canvas's pen as it was.
    for (int w : {0, -5, 1 << 30}) {
        l->SetLinkPenWidth(w);
        g->GA()->Invalidate();
        Paint();
        EXPECT_EQ(At(A.Right + 1, y), kLink) << w;
        EXPECT_EQ(g->GA()->OffscreenCanvas()->Pen()->Width(), 1) << w;
    }
    // A head whose tip is off the canvas is not drawn; the connector still is, up to the edge.
    TBitmap small(200, 200);
    small.Canvas()->Brush()->SetColor(0xFFFFFF);
    small.Canvas()->FillRect(TRect(0, 0, 200, 200));
    g->DrawLink(TPoint(10, 10), TPoint(250, 100), small.Canvas(), tlsDefault, kLink, 1, nullptr);
    EXPECT_EQ(small.Canvas()->Pixels(129, 50), kLink);
    EXPECT_EQ(small.Canvas()->Pixels(199, 100), kLink);
    g->DrawLink(TPoint(10, 10), TPoint(190, 100), small.Canvas(), tlsDefault, kLink, 1, nullptr);
    EXPECT_EQ(small.Canvas()->Pixels(189 - 3, 100 - 3), kLink);
}

// An owner in view, its target after the window; and both ends before the window.
TEST_F(Links, EndsOutsideTheWindowUnderEachShowRule) {
    TxoDataEntity_Stint* a = Item(rows[1], kMon + 10, kMon + 11, 0, kRed);
    TxoDataEntity_Stint* b = Item(rows[3], kMon + 30, kMon + 31, 0, kRed);
    TxoDataEntity_Stint* c = Item(rows[2], kMon - 10, kMon - 9, 0, kRed);
    TxoDataEntity_Stint* d = Item(rows[5], kMon - 5, kMon - 4, 0, kRed);
    Link(a, b, tlsDefault);
    Link(c, d, tlsDefault);
    Paint();
    const TRect A = g->RectFromDataEntity(a);
    const int y = A.Top + (A.Bottom - A.Top) / 2;
    const struct {
        TLinkShow show;
        bool drawn;
    } cases[] = {{lsOneEndVisible, true}, {lsBothEndsVisible, false}, {lsAlways, true}};
    for (auto k : cases) {
        SCOPED_TRACE(int(k.show));
        const int paints = g->PaintCount();
        g->SetLinkShow(k.show);
        Paint();
        EXPECT_GT(g->PaintCount(), paints); // the rule repaints
        // Drawn towards the target's position on the time axis, past the area's right edge.
        EXPECT_EQ(At(A.Right + 1, y) == kLink, k.drawn);
        EXPECT_EQ(At(g->GA()->Width() - 1, y) == kLink, k.drawn);
        // The link before the window never shows: only the first link's pixels are there.
        const TRect C = g->RectFromDataEntity(c);
        EXPECT_NE(At(1, C.Top + (C.Bottom - C.Top) / 2), kLink);
        if (!k.drawn) {
            EXPECT_EQ(CountLink(), 0);
        }
    }
}

// Rows scrolled out of view keep their positions: a link to one runs off the area's edge; a link
// whose ends are both above or both below the area draws nothing; one between a row above and a
// row below crosses the area only when shown always. An end in a collapsed row hides the link.
TEST_F(Links, EndsInRowsOutOfView) {
    std::vector<TxoDataEntity_Tree*> more;
    for (int i = 0; i < 60; ++i) more.push_back(Node(nullptr, "More " + std::to_string(i)));
    TxoDataEntity_Tree* folded = Node(rows[2], "Folded child");
    TxoDataEntity_Stint* a = Item(rows[1], kMon + 2, kMon + 3, 0, kRed);
    TxoDataEntity_Stint* below = Item(more[50], kMon + 6, kMon + 7, 0, kRed);
    TxoDataEntity_Stint* below2 = Item(more[40], kMon + 8, kMon + 9, 0, kRed);
    TxoDataEntity_Stint* top = Item(more[0], kMon + 4, kMon + 5, 0, kRed);
    TxoDataEntity_Stint* hidden = Item(folded, kMon + 6, kMon + 7, 0, kRed);
    Link(a, below, tlsDefault);
    Paint();
    const TRect A = g->RectFromDataEntity(a);
    const int y = A.Top + (A.Bottom - A.Top) / 2, h = g->GA()->Height();
    const TRect Bl = g->RectFromDataEntity(below);
    ASSERT_GT(Bl.Top, h);
    const int mx = A.Right + (Bl.Left - 1 - A.Right) / 2;
    EXPECT_EQ(At(A.Right + 1, y), kLink);
    EXPECT_EQ(At(mx, h - 1), kLink);
    g->SetLinkShow(lsBothEndsVisible);
    Paint();
    EXPECT_EQ(CountLink(), 0);

    // Both ends below the area, under every rule.
    g->GetLinks()->Clear();
    Link(below2, below, tlsDefault);
    for (TLinkShow show : {lsOneEndVisible, lsBothEndsVisible, lsAlways}) {
        g->SetLinkShow(show);
        Paint();
        EXPECT_EQ(CountLink(), 0) << int(show);
    }

    // One end above the area, the other below.
    g->GetLinks()->Clear();
    g->TreeView()->SetTopItem(more[10]);
    Link(top, below, tlsDefault);
    g->SetLinkShow(lsOneEndVisible);
    Paint();
    ASSERT_LT(g->RectFromDataEntity(top).Bottom, 0);
    EXPECT_EQ(CountLink(), 0);
    g->SetLinkShow(lsAlways);
    Paint();
    const TRect T = g->RectFromDataEntity(top), B2 = g->RectFromDataEntity(below);
    const int mx2 = T.Right + (B2.Left - 1 - T.Right) / 2;
    EXPECT_EQ(At(mx2, h / 2), kLink);

    // An end in a collapsed row: its row is not shown, nor is the link, until the row is.
    g->GetLinks()->Clear();
    g->TreeView()->SetTopItem(rows[0]);
    g->SetLinkShow(lsOneEndVisible);
    Link(a, hidden, tlsDefault);
    Paint();
    ASSERT_EQ(g->RectFromDataEntity(hidden).Top, -1);
    EXPECT_EQ(CountLink(), 0);
    rows[2]->SetExpanded(true);
    Paint();
    const TRect H = g->RectFromDataEntity(hidden);
    ASSERT_GT(H.Top, -1);
    EXPECT_EQ(At(H.Left - 2, H.Top + (H.Bottom - H.Top) / 2), kLink);
}

// Grid mode: an end on a line scrolled out of view stands in just below (or above) the area at its
// times, so the connector runs to that edge, as in tree mode.
TEST_F(Links, EndsOnGridLinesOutOfView) {
    g->SetUseGridNotTree(true);
    std::vector<TxoDataEntity_GridTreeNode*> lines;
    std::vector<TxoDataEntity_Stint*> items;
    for (int i = 0; i < 60; ++i) {
        lines.push_back(g->GridNode_Add(nullptr));
        TxoDataEntity_Stint* e = g->GridNode_AddStint(lines.back(), 0);
        e->SetStart(kMon + (i == 50 ? 6 : i == 0 ? 4 : 2));
        e->SetStop(e->Start() + 1);
        e->SetColor(kRed);
        e->DoInfoPush();
        items.push_back(e);
    }
    Paint();
    const int h = g->GA()->Height();
    TxoDataEntity_Stint* a = items[1];
    TxoDataEntity_Stint* below = items[50];
    ASSERT_EQ(g->RectFromDataEntity(below).Top, -1) << "line 50 is out of view";
    const TRect A = g->RectFromDataEntity(a);
    ASSERT_NE(A.Top, -1);
    for (bool outgoing : {true, false}) {
        SCOPED_TRACE(outgoing ? "to the line below" : "from the line below");
        g->GetLinks()->Clear();
        if (outgoing)
            Link(a, below, tlsDefault);
        else
            Link(below, a, tlsDefault);
        Paint();
        // The vertical leg runs halfway between the two ends, down to the area's bottom edge.
        const int px = outgoing ? A.Right : X(below->Start());
        const int ex = outgoing ? X(below->Start()) - 1 : A.Right + 1;
        const int mx = px + (ex - px) / 2;
        EXPECT_EQ(At(mx, h - 1), kLink);
        EXPECT_EQ(At(mx, (A.Top + A.Bottom) / 2 + 4), kLink);
        EXPECT_EQ(At(A.Right + 2, (A.Top + A.Bottom) / 2), kLink);
    }
    // Scrolled down: line 0 is above the view, its end stands in above the area.
    g->GetLinks()->Clear();
    g->Grid()->MainGrid()->SetTop(20);
    Paint();
    ASSERT_GE(g->Grid()->MainGrid()->Top(), 10);
    TxoDataEntity_Stint* shown = items[size_t(g->Grid()->MainGrid()->Top() + 2)];
    const TRect S = g->RectFromDataEntity(shown);
    ASSERT_NE(S.Top, -1);
    ASSERT_EQ(g->RectFromDataEntity(items[0]).Top, -1);
    Link(shown, items[0], tlsDefault);
    Paint();
    const int bx = X(items[0]->Start()) - 1;
    const int mx = S.Right + (bx - S.Right) / 2;
    EXPECT_EQ(At(mx, 0), kLink);
    EXPECT_EQ(At(mx, (S.Top + S.Bottom) / 2 - 4), kLink);
    EXPECT_NE(At(mx, (S.Top + S.Bottom) / 2 + 4), kLink);
    // Under "both ends visible" neither is drawn.
    g->SetLinkShow(lsBothEndsVisible);
    Paint();
    EXPECT_EQ(CountLink(), 0);
}

TEST_F(Links, DeletingAnItemDropsItsLinks) {
    TxoDataEntity_Stint* a = Item(rows[1], kMon + 1, kMon + 2, 0, kRed);
    TxoDataEntity_Stint* b = Item(rows[3], kMon + 4, kMon + 5, 0, kRed);
    TxoDataEntity_Stint* c = Item(rows[5], kMon + 6, kMon + 7, 0, kRed);
    TxoDataEntity_Stint* d = Item(rows[6], kMon + 8, kMon + 9, 0, kRed);
    Link(a, b, tlsDefault);
    Link(b, c, tlsMSProject);
    TxoDataEntity_Link* ca = Link(c, a, tlsDefault);
    Link(b, b, tlsDefault);
    TxoDataEntity_Link* cd = Link(c, d, tlsDefault);
    TxoDataEntity_Link* loose = g->AddLink(); // no ends: stays, never drawn
    loose->SetLinkOwner(d);
    Paint();
    TxoDataList* links = g->GetLinks();
    ASSERT_EQ(links->Count(), 6);
    g->RemoveStint(b);
    // ab, bc and bb are gone (freed: only the survivors are looked at).
    ASSERT_EQ(links->Count(), 3);
    EXPECT_EQ(links->Items(0), ca);
    EXPECT_EQ(links->Items(1), cd);
    EXPECT_EQ(links->Items(2), loose);
    Paint();
    // The whole row of c goes with its node.
    g->TreeView()->RemoveDataEntity(rows[5]);
    EXPECT_EQ(links->Count(), 1);
    EXPECT_EQ(links->Items(0), loose);
    Paint();
    EXPECT_EQ(CountLink(), 0);
    g->DropAllLinks(nullptr);
    g->DropAllLinks(d);
    EXPECT_EQ(links->Count(), 0);
}

TEST_F(Links, RetargetedLinksFollowTheirNewEnds) {
    TxoDataEntity_Stint* a = Item(rows[1], kMon + 1, kMon + 2, 0, kRed);
    TxoDataEntity_Stint* b = Item(rows[3], kMon + 4, kMon + 5, 0, kRed);
    TxoDataEntity_Stint* c = Item(rows[6], kMon + 8, kMon + 9, 0, kRed);
    TxoDataEntity_Link* l = Link(a, b, tlsDefault);
    l->SetLinkedTo(c);
    g->RemoveStint(b); // no longer an end of l
    EXPECT_EQ(g->GetLinks()->Count(), 1);
    Paint();
    const TRect C = g->RectFromDataEntity(c);
    EXPECT_EQ(At(C.Left - 2, C.Top + (C.Bottom - C.Top) / 2), kLink);
    g->RemoveStint(c);
    EXPECT_EQ(g->GetLinks()->Count(), 0);
}

TEST_F(Links, UserDrawnLinks) {
    TxoDataEntity_Stint* a = Item(rows[1], kMon + 1, kMon + 2, 0, kRed);
    TxoDataEntity_Stint* b = Item(rows[3], kMon + 4, kMon + 5, 0, kRed);
    TxoDataEntity_Link* l = Link(a, b, tlsUserDraw, tlsfFS);
    Link(b, a, tlsDefault);
    Paint();
    EXPECT_GT(CountLink(), 0); // the second link; the first draws nothing without a handler
    std::vector<std::pair<TPoint, TPoint>> calls;
    g->SetOnUserDrawLinks([&](TxoGant_ComBasic* gg, TxoDataEntity_Link* link, TCanvas* c, TPoint p, TPoint q) {
        EXPECT_EQ(gg, g);
        EXPECT_EQ(link, l);
        EXPECT_EQ(c, g->GA()->OffscreenCanvas());
        calls.push_back({p, q});
        // A handler may remove links, even the ones still to be drawn.
        gg->GetLinks()->Clear();
    });
    g->GA()->Invalidate();
    Paint();
    ASSERT_EQ(calls.size(), 1u);
    const TRect A = g->RectFromDataEntity(a), B = g->RectFromDataEntity(b);
    EXPECT_EQ(calls[0].first.X, A.Right);
    EXPECT_EQ(calls[0].first.Y, A.Top + (A.Bottom - A.Top) / 2);
    EXPECT_EQ(calls[0].second.X, B.Left);
    EXPECT_EQ(calls[0].second.Y, B.Top + (B.Bottom - B.Top) / 2);
    EXPECT_EQ(g->GetLinks()->Count(), 0);
}

TEST_F(Links, Defaults) {
    EXPECT_EQ(g->DefaultLinkStyle(), tlsDefault);
    EXPECT_EQ(g->DefaultLinkColor(), 0xFF0000u);
    EXPECT_EQ(g->DefaultLinkPenWidth(), 1);
    EXPECT_EQ(g->DefaultLinkCursor(), crHandPoint);
    EXPECT_EQ(g->LinkShow(), lsOneEndVisible);
    EXPECT_TRUE(g->ClassOfDataEntity_Link() == ClassOf<TxoDataEntity_Link>());
    ASSERT_NE(g->GetLinks(), nullptr);
    EXPECT_EQ(g->GetLinks()->Count(), 0);
    TxoDataEntity_Link* l = g->AddLink();
    EXPECT_EQ(l->LinkStyle(), tlsDefault);
    EXPECT_EQ(l->LinkColor(), 0xFF0000u);
    EXPECT_EQ(l->LinkPenWidth(), 1);
    EXPECT_EQ(l->StartFinishOption(), tlsfNormal);
    EXPECT_EQ(l->LinkOwner(), nullptr);
    EXPECT_EQ(l->LinkedTo(), nullptr);
    g->SetDefaultLinkStyle(tlsMSProject);
    g->SetDefaultLinkColor(0x123456);
    g->SetDefaultLinkPenWidth(2);
    TxoDataEntity_Link* m = g->AddLink();
    EXPECT_EQ(m->LinkStyle(), tlsMSProject);
    EXPECT_EQ(m->LinkColor(), 0x123456u);
    EXPECT_EQ(m->LinkPenWidth(), 2);
    EXPECT_EQ(g->GetLinks()->Count(), 2);
    EXPECT_THROW(g->SetClassOfDataEntity_Link(ClassOf<TxoDataEntity_Stint>()), Exception);
    Paint(); // links without ends draw nothing
    EXPECT_EQ(CountLink(), 0);
}

// Printed at twice the size: the connector at the printed positions, the start-to-start detour
// and the heads scaled with the print.
// A connector runs beneath the texts of the items it crosses: every pixel of a text reads the
// same with the link as without it, the text's lines are kept clear of the connector, and the
// connector still shows above and below the crossed bar.
TEST_F(Links, ConnectorsPassBeneathTexts) {
    TxoDataEntity_Stint* a = Item(rows[1], kMon + 1, kMon + 2, 0, kRed);
    TxoDataEntity_Stint* crossed = Item(rows[3], kMon, kMon + 8, 0, 0xE0E0E0);
    crossed->TextCollection()->AddText("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", 2, 1, 1);
    TxoDataEntity_Stint* b = Item(rows[5], kMon + 6, kMon + 7, 0, kRed);
    Paint();
    const TRect C = g->RectFromDataEntity(crossed);
    std::vector<TColor> without;
    for (int y = C.Top; y < C.Bottom; ++y)
        for (int x = C.Left; x < C.Right; ++x) without.push_back(At(x, y));
    Link(a, b, tlsDefault);
    Paint();
    const TRect A = g->RectFromDataEntity(a), B = g->RectFromDataEntity(b);
    const int mx = A.Right + (B.Left - 1 - A.Right) / 2;
    int textPixels = 0;
    size_t k = 0;
    for (int y = C.Top; y < C.Bottom; ++y) {
        bool textRow = false;
        for (int x = C.Left; x < C.Right; ++x, ++k) {
            const TColor before = without[k];
            const bool frame = y == C.Top || y == C.Bottom - 1 || x == C.Left || x == C.Right - 1;
            if (frame || before == TColor(0xE0E0E0)) continue; // the bar's own outline and fill
            textRow = true;
            ++textPixels;
            EXPECT_EQ(At(x, y), before) << "text pixel (" << x << ", " << y << ")";
        }
        if (textRow) { EXPECT_NE(At(mx, y), kLink) << "the connector runs through the text's line " << y; }
    }
    EXPECT_GT(textPixels, 20);
    EXPECT_EQ(At(mx, C.Top - 2), kLink);
    EXPECT_EQ(At(mx, C.Bottom + 1), kLink);
}

TEST_F(Links, PrintedAtScaleTwo) {
    TxoDataEntity_Stint* a = Item(rows[1], kMon + 5, kMon + 6, 0, kRed);
    TxoDataEntity_Stint* b = Item(rows[4], kMon + 3, kMon + 4, 0, kRed);
    Link(a, b, tlsDefault, tlsfSS);
    Paint();
    const TRect A = g->RectFromDataEntity(a), B = g->RectFromDataEntity(b);
    const int w = g->GA()->Width(), H = g->GA()->Height();
    TImagePrinter printer(2 * w, 2 * H, 96);
    g->GA()->Print(printer.Handle(), 0, 0, 2, 2, true);
    auto column = [&](int x, int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y) n += printer.Pixels(x, y) == kLink;
        return n;
    };
    // The detour runs 14 printed pixels left of the target's start, from row 1 down to row 4.
    const int xg = 2 * B.Left - 14;
    EXPECT_GT(column(xg, 2 * A.Bottom, 2 * B.Top), 2 * (B.Top - A.Bottom) - 2);
    EXPECT_EQ(column(xg - 2, 0, 2 * H), 0);
    // The head's back is 6 printed pixels left of its tip, 13 pixels tall.
    const int tip = 2 * B.Left;
    EXPECT_GE(column(tip - 6, 2 * B.Top, 2 * B.Bottom), 13);
    EXPECT_EQ(column(tip - 8, 2 * B.Top, 2 * B.Bottom), 1); // only the connector
}

// Random edits of items and links interleaved with scrolls, show rules and paints: no link ever
// refers to a deleted item, and the paint never fails.
TEST_F(Links, Randomised) {
    const unsigned seed = std::getenv("XO_SEED") ? unsigned(std::atoi(std::getenv("XO_SEED"))) : xo::test::TestSeed();
    std::printf("Links.Randomised seed %u (XO_SEED to repeat)\n", seed);
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return int(rng() % unsigned(std::max(n, 1))); };
    for (int i = 0; i < 30; ++i) rows.push_back(Node(nullptr, "R" + std::to_string(i)));
    std::vector<TxoDataEntity_Stint*> items;
    std::set<TxoDataEntity_Stint*> alive;
    TxoDataList* links = g->GetLinks();
    for (int step = 0; step < 400; ++step) {
        switch (pick(10)) {
        case 0:
        case 1: {
            TDateTime s = kMon + pick(40) - 10;
            auto* e = Item(rows[size_t(pick(int(rows.size())))], s, s + 0.5 + pick(3), 0, kRed);
            items.push_back(e);
            alive.insert(e);
            break;
        }
        case 2:
        case 3:
            if (!items.empty()) {
                TxoDataEntity_Link* l = g->AddLink();
                l->SetLinkOwner(items[size_t(pick(int(items.size())))]);
                if (pick(8)) l->SetLinkedTo(items[size_t(pick(int(items.size())))]);
                l->SetLinkStyle(TLinkStyle(pick(3)));
                l->SetStartFinishOption(TLinkStartFinishOption(pick(5)));
                l->SetLinkColor(kLink);
            }
            break;
        case 4:
            if (!items.empty()) {
                size_t k = size_t(pick(int(items.size())));
                alive.erase(items[k]);
                g->RemoveStint(items[k]);
                items.erase(items.begin() + long(k));
            }
            break;
        case 5:
            if (links->Count() > 0) links->Delete(pick(links->Count()));
            break;
        case 6: {
            TDateTime s = kMon + pick(20) - 5;
            Window(s, s + 3 + pick(20));
            break;
        }
        case 7:
            g->SetLinkShow(TLinkShow(pick(3)));
            break;
        case 8:
            if (links->Count() > 0 && !items.empty()) {
                auto* l = static_cast<TxoDataEntity_Link*>(links->Items(pick(links->Count())));
                l->SetLinkedTo(items[size_t(pick(int(items.size())))]);
            }
            break;
        default:
            g->TreeView()->SetTopItem(rows[size_t(pick(int(rows.size())))]);
            break;
        }
        if (step % 7 == 0) Paint();
        if (step % 50 == 0) {
            TImagePrinter printer(2 * g->GA()->Width(), 2 * g->GA()->Height(), 96);
            g->GA()->Print(printer.Handle(), 0, 0, 2, 2, true);
        }
        for (int i = 0; i < links->Count(); ++i) {
            auto* l = static_cast<TxoDataEntity_Link*>(links->Items(i));
            ASSERT_TRUE(!l->LinkOwner() || alive.count(l->LinkOwner())) << "seed " << seed << " step " << step;
            ASSERT_TRUE(!l->LinkedTo() || alive.count(l->LinkedTo())) << "seed " << seed << " step " << step;
        }
    }
    Paint();
}

// A text that a connector crosses is printed too, on its plate, at the printed place.
TEST_F(Links, CrossedTextsArePrinted) {
    TxoDataEntity_Stint* a = Item(rows[1], kMon + 1, kMon + 2, 0, kRed);
    TxoDataEntity_Stint* crossed = Item(rows[3], kMon, kMon + 1, 0, kRed);
    crossed->TextCollection()->AddTextEx("WWWWWWWWWWWWWWWWWWWWWWWW", 4, 1, 1, trpOutsideFar, trpInside);
    TxoDataEntity_Stint* b = Item(rows[5], kMon + 6, kMon + 7, 0, kRed);
    Link(a, b, tlsDefault);
    Paint();
    const TRect C = g->RectFromDataEntity(crossed);
    const int w = g->GA()->Width(), H = g->GA()->Height();
    // Dark pixels of the text right of the crossed bar, on the screen and printed at twice the size.
    auto ink = [](TColor c) { return GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 100; };
    int screen = 0;
    for (int y = C.Top; y < C.Bottom; ++y)
        for (int x = C.Right + 2; x < std::min(C.Right + 200, w); ++x)
            screen += ink(At(x, y));
    ASSERT_GT(screen, 50) << "the text on the screen";
    TImagePrinter printer(2 * w, 2 * H, 96);
    g->GA()->Print(printer.Handle(), 0, 0, 2, 2, true);
    int printed = 0;
    for (int y = 2 * C.Top; y < 2 * C.Bottom; ++y)
        for (int x = 2 * C.Right + 4; x < std::min(2 * C.Right + 400, 2 * w); ++x)
            printed += ink(printer.Pixels(x, y));
    EXPECT_GT(printed, 2 * screen) << "the text printed at twice the size";
}
