// What the chart forwards to its children: the tree's and the grid's properties by mode, the
// scaler's, the colours of the panels, and the events raised on alignment and scaler changes.
#include "GanttTestKit.h"

#include "layoutcontrols/xoSplitter.h"

#include <vector>

using namespace gantttest;

namespace {

class Forwarding : public GanttFixture {};

TEST_F(Forwarding, ANewChartsDefaults) {
    EXPECT_FALSE(g->UseGridNotTree());
    EXPECT_FALSE(g->UseTabSheets());
    EXPECT_TRUE(g->MultiSelectTree());
    EXPECT_TRUE(g->Grid_MultiSelect());
    EXPECT_EQ(g->DateFormat(), "YYMMDD");
    EXPECT_EQ(g->TimeFormat(), "HH:MM:SS");
    EXPECT_FALSE(g->GridVerticalScrollOutOfGrid());
    EXPECT_TRUE(g->GridFocusRects());
    EXPECT_TRUE(g->GridStopEditOnFocusChange());
    EXPECT_FALSE(g->Grid_HasHeaders());
    EXPECT_EQ(g->AcumDropOut(), 0);
    EXPECT_EQ(g->ScalerHeight(), 45);
}

TEST_F(Forwarding, TreePropertiesReachTheTreeAndTheGridByMode) {
    // Each row: set through the chart, read back from the tree (and the grid where it has it).
    g->SetHideSelectionTree(true);
    EXPECT_TRUE(g->TreeView()->HideSelection());
    g->SetIndentTree(27);
    EXPECT_EQ(g->TreeView()->Indent(), 27);
    g->SetToolTipsTree(false);
    EXPECT_FALSE(g->TreeView()->ToolTips());
    g->SetRightClickSelectTree(true);
    EXPECT_TRUE(g->TreeView()->RightClickSelect());
    g->SetMaxLevelsTree(3);
    EXPECT_EQ(g->TreeView()->MaxLevels(), 3);
    g->SetGridLinesTree(true);
    EXPECT_TRUE(g->TreeView()->DrawGridLines());

    g->SetMultiSelectTree(false);
    EXPECT_FALSE(g->TreeView()->MultiSelect());
    EXPECT_FALSE(g->Grid()->MultiSelect());
    g->SetShowLinesTree(false);
    EXPECT_FALSE(g->TreeView()->ShowLines());
    EXPECT_FALSE(g->Grid()->ShowLinesTree());
    g->SetCursorTree(crHandPoint);
    EXPECT_EQ(g->TreeView()->Cursor(), crHandPoint);
    EXPECT_EQ(g->Grid()->CursorGrid(), crHandPoint);
    g->SetDragModeTree(dmAutomatic);
    EXPECT_EQ(g->TreeView()->DragMode(), dmAutomatic);
    EXPECT_EQ(g->Grid()->DragModeOverride(), dmAutomatic);

    // Row select and buttons go to whichever view shows.
    g->SetRowSelectTree(true);
    EXPECT_TRUE(g->TreeView()->RowSelect());
    EXPECT_FALSE(g->Grid()->RowSelect());
    g->SetShowButtonsTree(false);
    EXPECT_FALSE(g->TreeView()->ShowButtons());
    g->SetUseGridNotTree(true);
    EXPECT_TRUE(g->ShowButtonsTree()) << "the grid's first column";
    g->SetShowButtonsTree(false);
    EXPECT_FALSE(g->Grid_Columns()->GetColumn(0)->TreeButton());
    g->SetRowSelectTree(true);
    EXPECT_TRUE(g->Grid()->RowSelect());
    g->SetCursorTree(crCross);
    EXPECT_EQ(g->CursorTree(), crCross);
}

TEST_F(Forwarding, ColoursPaintThePanelsAndTheTreeSide) {
    g->SetColorScaler(0x203040);
    EXPECT_EQ(g->DateScaler()->Color(), TColor(0x203040));
    EXPECT_EQ(g->PanelAboveTree()->Color(), TColor(0x203040));
    EXPECT_EQ(g->Color(), TColor(0x203040));
    g->PanelAboveTree()->SetCaption("");
    xo::test::Pump();
    TBitmap shot;
    xo::test::Render(g->PanelAboveTree(), &shot);
    EXPECT_EQ(shot.Canvas()->Pixels(10, 10), TColor(0x203040));

    g->SetColorTree(0xE0F0F0);
    EXPECT_EQ(g->TreeView()->Color(), TColor(0xE0F0F0));
    EXPECT_EQ(g->Grid()->Color(), TColor(0xE0F0F0));
    EXPECT_EQ(g->ColorTree(), TColor(0xE0F0F0));
}

TEST_F(Forwarding, ScalerPropertiesReachTheScaler) {
    g->SetDateFormat("d mmm");
    EXPECT_EQ(g->DateScaler()->DateFormat(), "d mmm");
    g->SetFirstDayOfWeekScaler(2);
    EXPECT_EQ(g->DateScaler()->FirstDayOfWeek(), 2);
    g->SetZoomFactor(1.5);
    EXPECT_EQ(g->DateScaler()->ZoomFactor(), 1.5);
    g->SetRescaleWithCtrl(true);
    EXPECT_TRUE(g->DateScaler()->RescaleWithCtrl());
    g->SetScrollButtons(tsbOff);
    EXPECT_EQ(g->DateScaler()->ScrollButtons(), tsbOff);
    TxoHiddenDays weekend;
    weekend.Include(thdSAT);
    weekend.Include(thdSUN);
    g->SetHiddenDays(weekend);
    EXPECT_EQ(g->DateScaler()->HiddenDays(), weekend);
    Paint();
    // A Saturday takes no pixels: Friday's end is Monday's start.
    EXPECT_EQ(X(kMon + 5), X(kMon + 7));
    TFont f;
    f.SetSize(11);
    g->SetFontScaler(&f);
    EXPECT_EQ(g->DateScaler()->TextFont1()->Size(), 11);
    g->SetFontScaler(nullptr); // ignored
    EXPECT_EQ(g->DateScaler()->TextFont1()->Size(), 11);
}

TEST_F(Forwarding, AlignNeedAndScalerChangeEvents) {
    struct Seen {
        TDateTime start, stop;
        int width;
    };
    std::vector<Seen> align;
    g->SetOnAlignNeed([&](TObject* caller, TDateTime s, TDateTime e, int w) {
        EXPECT_EQ(caller, g);
        align.push_back({s, e, w});
    });
    // A drag of the splitter resizes the tree holder: the application hears of the new width.
    const int x = g->TreeWidth() + 1;
    xo::test::MouseDown(g->Splitter(), mbLeft, 1, 20);
    xo::test::MouseMove(g->Splitter(), 41, 20);
    xo::test::MouseUp(g->Splitter(), mbLeft, 41, 20);
    Paint();
    ASSERT_FALSE(align.empty());
    EXPECT_EQ(align.back().width, g->TreeWidth());
    EXPECT_GT(g->TreeWidth(), x - 1);
    // SetScaleAndTree is one change the application made itself: no event.
    align.clear();
    g->SetScaleAndTree(kMon, kMon + 7, 200);
    EXPECT_TRUE(align.empty());
    EXPECT_EQ(g->TreeWidth(), 200);
    Paint();
    // A scaler change raises it too.
    Window(kMon + 1, kMon + 8);
    ASSERT_FALSE(align.empty());
    EXPECT_EQ(align.back().start, kMon + 1);

    // An OnScalerChange handler that moves the window stops the scaler's stepping; one that
    // leaves the window alone does not.
    for (bool moves : {false, true}) {
        SCOPED_TRACE(moves ? "handler moves the window" : "handler leaves it");
        g->SetOnScalerChange([moves](TxoGant_ComBasic* gant, TDateTime s, TDateTime e) {
            if (moves) gant->DateScaler()->SetStart(s - 1), gant->DateScaler()->SetStop(e - 1);
        });
        g->DateScaler()->StartStepUp();
        ASSERT_TRUE(g->DateScaler()->StepTimerEnabled());
        xo::test::Pump(400);
        EXPECT_EQ(g->DateScaler()->StepTimerEnabled(), !moves);
        g->DateScaler()->StopStep();
        g->SetOnScalerChange(nullptr);
        Paint();
    }
}

TEST_F(Forwarding, CountsOfVisibleTreeNodes) {
    TxoDataEntity_Tree* a = Node(nullptr, "a");
    TxoDataEntity_Tree* a1 = Node(a, "a1");
    Node(a1, "a11");
    TxoDataEntity_Tree* a2 = Node(a, "a2");
    Node(nullptr, "b");
    Paint();
    // Collapsed: only the top level shows.
    EXPECT_EQ(g->CountVisibleTreeViewItems(g->TreeView()), 2);
    EXPECT_EQ(g->CountVisibleTreeNode(a), 0);
    a->SetExpanded(true);
    a1->SetExpanded(true);
    Paint();
    EXPECT_EQ(g->CountVisibleTreeViewItems(g->TreeView()), 5);
    EXPECT_EQ(g->CountVisibleTreeNode(a), 3);
    EXPECT_EQ(g->CountVisibleTreeViewItems(g->TreeView()), g->TreeView()->VisibleRowCount());
    a2->SetHideNode(true);
    Paint();
    EXPECT_EQ(g->CountVisibleTreeNode(a), 2);
    EXPECT_EQ(g->CountVisibleTreeViewItems(g->TreeView()), 4);
    EXPECT_EQ(g->CountVisibleTreeNode(nullptr), 0);
    EXPECT_EQ(g->CountVisibleTreeViewItems(nullptr), 0);
}

} // namespace
