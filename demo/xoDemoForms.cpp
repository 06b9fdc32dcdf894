// The demo's windows, built at run time the way an application builds its forms.
#include "demo/xoDemoForms.h"

#include "demo/xoDemoViews.h"

#include "gantt/xoGant.h"
#include "platform/plDateUtils.h"
#include "scaler/xoScaler.h"

namespace {

TPanel* NewPanel(TComponent* aOwner, TWinControl* aParent, TAlign aAlign, int aSize, TBevelCut aBevel) {
    auto* p = new TPanel(aOwner);
    p->SetBevelOuter(aBevel);
    if (aAlign == alLeft || aAlign == alRight)
        p->SetWidth(aSize);
    else if (aSize > 0)
        p->SetHeight(aSize);
    p->SetAlign(aAlign);
    p->SetParent(aParent);
    return p;
}

} // namespace

TPanel* NewDemoStatusBar(TForm* aForm) {
    TPanel* p = NewPanel(aForm, aForm, alBottom, 22, bvLowered);
    p->SetAlignment(taLeftJustify);
    return p;
}

TColor DemoTint(TColor aBase, TColor aTowards, int aPercent) {
    const TColor a = ColorToRGB(aBase), b = ColorToRGB(aTowards);
    auto mix = [aPercent](int x, int y) { return uint8_t(x + (y - x) * aPercent / 100); };
    return RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)), mix(GetBValue(a), GetBValue(b)));
}

TDemoMainForm::TDemoMainForm(TComponent* AOwner, const TDemoPlan& aPlan) : TForm(AOwner), fPlan(aPlan) {
    SetName("MainForm");
    SetCaption("xoStint demo");
    SetBounds(60, 40, 1120, 700);

    // Tool bar along the top, status bar along the bottom.
    TPanel* bar = NewPanel(this, this, alTop, 36, bvRaised);
    bar->SetBorderWidth(4);
    fStatus = NewDemoStatusBar(this);

    // The chart fills the rest: the breakdown on the left, the scale and the bars right of it.
    fGantt = new TxoGant(this);
    fGantt->SetAlign(alClient);
    fGantt->SetParent(this);
    fGantt->SetTreeWidth(250);
    fGantt->PanelAboveTree()->SetCaption("Work breakdown");
    // Items never lie over one another: one dropped onto a busy row moves into a sub-row of
    // its own instead of covering that row's bar and text.
    fGantt->SetOnAfterAddGantRow([](TGantRowList*, TGantRow* row) {
        if (row) row->SetCollisionDetection(true);
    });
    // The status date lies inside the plan, so that the status line and the progress show.
    FillDemoGantt(fGantt, fPlan, fPlan.First + 41);
    fGantt->TreeView()->SetOnCurrentDataEntityChange([this](TxoTree_ComBasic*, TxoDataEntity_Tree*) { UpdateStatus(); });

    AddButton(bar, "Zoom in", [this](TObject*) { Zoom(0.7); });
    AddButton(bar, "Zoom out", [this](TObject*) { Zoom(1.0 / 0.7); });
    AddButton(bar, "Status date", [this](TObject*) {
        TxoDateScaler* s = fGantt->DateScaler();
        const TDateTime span = s->Stop() - s->Start();
        s->SetStart(fGantt->Today() - span / 3);
        s->SetStop(fGantt->Today() - span / 3 + span);
    });
    // Items move, resize, copy (Ctrl) and link with the mouse; the status bar tells the times.
    std::function<void()> armLink = MakeDemoGanttInteractive(fGantt, [this](const String& line) {
        if (line.empty())
            UpdateStatus();
        else
            fStatus->SetCaption("   " + line);
    });
    AddButton(bar, "Link", [armLink](TObject*) { armLink(); });
    AddButton(bar, "About", [this](TObject*) {
        if (fOnAbout) fOnAbout(this);
    });
    UpdateStatus();
    SetActiveControl(fGantt->TreeView());
}

void TDemoMainForm::Zoom(double aFactor) {
    TxoDateScaler* s = fGantt->DateScaler();
    const TDateTime mid = (s->Start() + s->Stop()) / 2, half = (s->Stop() - s->Start()) / 2 * aFactor;
    s->SetStart(mid - half);
    s->SetStop(mid + half);
}

TDemoButton* TDemoMainForm::AddButton(TWinControl* aBar, const String& aCaption, TNotifyEvent aClick) {
    // Each button goes right of the previous ones: alLeft keeps creation order, with a gap.
    auto* gap = new TPanel(this);
    gap->SetBevelOuter(bvNone);
    gap->SetWidth(6);
    gap->SetAlign(alLeft);
    gap->SetParent(aBar);
    auto* b = new TDemoButton(this);
    b->SetCaption(aCaption);
    b->SetAlign(alLeft);
    b->SetParent(aBar);
    b->SetOnClick(std::move(aClick));
    return b;
}

void TDemoMainForm::UpdateStatus() {
    String s = "   " + std::to_string(fPlan.Tasks.size()) +
               " rows: " + std::to_string(fPlan.Count(dttSummary)) + " summaries, " +
               std::to_string(fPlan.Count(dttTask)) + " tasks, " + std::to_string(fPlan.Count(dttMilestone)) +
               " milestones, " + std::to_string(fPlan.Links.size()) + " links, " +
               FormatDateTime("yyyy-mm-dd", fPlan.First) + " to " + FormatDateTime("yyyy-mm-dd", fPlan.Last);
    if (TxoDataEntity_Tree* cur = fGantt->TreeView()->CurrentDataEntity()) {
        TGantRow* row = fGantt->RowList()->FindRowFromTreeNode(cur);
        TxoDataList* layer = row ? row->DataLists()->GetDataList(0) : nullptr;
        if (layer && layer->Count() > 0) {
            auto* e = static_cast<TxoDataEntity_Stint*>(layer->Items(0));
            s += "   |   " + cur->Text() + ": " + FormatDateTime("ddd d mmm", e->Start());
            if (e->Stop() > e->Start()) s += " to " + FormatDateTime("ddd d mmm", e->Stop() - 1);
        }
    }
    fStatus->SetCaption(s);
}

TDemoAboutForm::TDemoAboutForm(TComponent* AOwner) : TForm(AOwner) {
    SetName("AboutForm");
    SetCaption("About xoStint");
    SetBounds(200, 160, 480, 300);
    SetBorderStyle(bsDialog);
    auto* buttons = new TPanel(this);
    buttons->SetBevelOuter(bvNone);
    buttons->SetHeight(40);
    buttons->SetAlign(alBottom);
    buttons->SetParent(this);
    auto* ok = new TDemoButton(this);
    ok->SetCaption("OK");
    ok->SetBounds(480 - 84 - 12, 7, 84, 26);
    ok->SetParent(buttons);
    ok->SetOnClick([this](TObject*) { Close(); });
    auto* text = new TAboutView(this);
    text->SetAlign(alClient);
    text->SetParent(this);
}
