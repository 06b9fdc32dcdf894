/*
 * Builds the splitter window: the breakdown tree on the left, a vertical splitter, and a
 * right-hand panel that holds the chart above a horizontal splitter and a details pane. Both
 * splitters report each move to ShowSizes. ShowSizes writes the breakdown's width and the pane's
 * height to the status bar and into the pane's sizes text, then repaints the pane so that its last
 * paragraph follows. The pane keeps a reference to the plan and reads its counts and dates on
 * every paint, so the plan must outlive the window.
 */
#include "demo/xoDemoSplitter.h"

#include "demo/xoDemoForms.h"

#include "demo/xoDemoTree.h"
#include "demo/xoDemoViews.h"

#include "gantt/xoGant.h"
#include "layoutcontrols/xoSplitter.h"
#include "platform/plDateUtils.h"

#include <algorithm>
#include <string>

namespace {

// The plan's figures in a few lines.
class TDetailsPane : public TCustomControl {
public:
    // Only a reference to the plan is kept. A tint of the highlight colour sets the pane apart
    // from the chart above it.
    TDetailsPane(TComponent* AOwner, const TDemoPlan& aPlan) : TCustomControl(AOwner), fPlan(aPlan) {
        SetColor(DemoTint(clWindow, clHighlight, 6));
    }
    // The pane's last paragraph, written by ShowSizes. It is empty only until that first call at
    // the end of the form's constructor.
    String sizes;

protected:
    void Paint() override {
        TCanvas* c = Canvas();
        c->Brush()->SetColor(Color());
        c->FillRect(ClientRect());
        c->Font()->SetName("Tahoma");
        c->Font()->SetSize(9);
        c->Font()->SetColor(clWindowText);
        // A clear brush keeps the background filled just above behind the text. The brush is set
        // back to solid once the text is drawn.
        c->Brush()->SetStyle(bsClear);
        // Paragraphs broken between words at the pane's width: they rewrap as it is resized.
        const String text = "Sample plan: " + std::to_string(fPlan.Tasks.size()) + " rows, " +
                            std::to_string(fPlan.Count(dttSummary)) + " phases and work packages, " +
                            std::to_string(fPlan.Count(dttMilestone)) + " milestones, " +
                            std::to_string(fPlan.Links.size()) + " links, from " +
                            FormatDateTime("yyyy-mm-dd", fPlan.First) + " to " +
                            FormatDateTime("yyyy-mm-dd", fPlan.Last) +
                            ".\nDrag the bars between the breakdown, the chart and this pane to share the room; "
                            "no pane gets smaller than 30 pixels, and a pane dragged down to that size folds "
                            "away.\n" +
                            sizes;
        // Insets of 10 pixels left and right and 8 at the top keep the wrapped text off the pane's
        // edges.
        TRect r = ClientRect();
        r.Left += 10;
        r.Top += 8;
        r.Right -= 10;
        c->TextRect(r, text, DT_WORDBREAK | DT_NOPREFIX | DT_LEFT | DT_TOP);
        c->Brush()->SetStyle(bsSolid);
    }

private:
    const TDemoPlan& fPlan;
};

} // namespace

TDemoSplitterForm::TDemoSplitterForm(TComponent* AOwner, const TDemoPlan& aPlan) : TForm(AOwner) {
    SetName("Splitters");
    SetCaption("xoStint demo: splitters");
    SetBounds(80, 80, 960, 560);

    fStatus = NewDemoStatusBar(this);

    // The breakdown on the left, the chart right of it, the figures below the chart.
    fRows = NewDemoPlanTree(this, this, aPlan);
    fRows->SetAlign(alLeft);
    fRows->SetWidth(280);

    fVertical = new TxoSplitter(this);
    fVertical->SetParent(this);
    fVertical->SetLeft(280);
    fVertical->SetWidth(5);
    fVertical->SetBeveled(true);
    fVertical->SetOnMoved([this](TObject*) { ShowSizes(); });

    fRight = new TPanel(this);
    fRight->SetParent(this);
    fRight->SetAlign(alClient);
    fRight->SetBevelOuter(bvNone);

    // The pane is created before the horizontal splitter, and both are aligned to the bottom of
    // fRight. The pane takes the bottom edge, the splitter sits above it, and the chart fills what
    // is left.
    auto* details = new TDetailsPane(this, aPlan);
    details->SetParent(fRight);
    details->SetAlign(alBottom);
    details->SetHeight(120);
    fDetails = details;

    fHorizontal = new TxoSplitter(this);
    fHorizontal->SetParent(fRight);
    fHorizontal->SetAlign(alBottom);
    fHorizontal->SetHeight(5);
    fHorizontal->SetBeveled(true);
    fHorizontal->SetResizeStyle(rsUpdate);
    fHorizontal->SetOnMoved([this](TObject*) { ShowSizes(); });

    auto* chart = new TxoGant(this);
    chart->SetParent(fRight);
    chart->SetAlign(alClient);
    chart->SetTreeWidth(170);
    chart->PanelAboveTree()->SetCaption("Rows");
    // The chart's status line falls 41 days after the plan's first date.
    FillDemoGantt(chart, aPlan, aPlan.First + 41);
    // Called once here so that the status bar and the pane show the sizes before any splitter is
    // moved.
    ShowSizes();
}

void TDemoSplitterForm::ShowSizes() {
    String text = "  Breakdown " + std::to_string(fRows->Width()) + " px wide, details pane " +
                  std::to_string(fDetails->Height()) + " px high";
    fStatus->SetCaption(text);
    // The cast holds because fDetails is always the TDetailsPane built in the constructor.
    static_cast<TDetailsPane*>(fDetails)->sizes = "Now:" + text;
    fDetails->Invalidate();
}
