#include "demo/xoDemoSplitter.h"

#include "layoutcontrols/xoSplitter.h"
#include "platform/plDateUtils.h"

#include <algorithm>
#include <string>

namespace {

constexpr int kRowHeight = 18;

// The plan's rows, indented by depth.
class TRowsPane : public TCustomControl {
public:
    TRowsPane(TComponent* AOwner, const TDemoPlan& aPlan) : TCustomControl(AOwner), fPlan(aPlan) {
        SetColor(clWindow);
    }

protected:
    void Paint() override {
        TCanvas* c = Canvas();
        c->Brush()->SetColor(clWindow);
        c->FillRect(ClientRect());
        c->Font()->SetName("Tahoma");
        c->Font()->SetSize(8);
        for (size_t i = 0; i < fPlan.Tasks.size() && int(i) * kRowHeight < Height(); ++i) {
            const TDemoTask& t = fPlan.Tasks[i];
            int y = int(i) * kRowHeight;
            TFontStyles style;
            if (t.Type == dttSummary) style.Include(fsBold);
            c->Font()->SetStyle(style);
            c->Brush()->SetStyle(bsClear);
            c->TextRect(TRect(0, y, Width(), y + kRowHeight), 6 + 14 * t.Depth, y + 2, t.Text);
            c->Brush()->SetStyle(bsSolid);
            c->Brush()->SetColor(0x00EEEEEE);
            c->FillRect(TRect(0, y + kRowHeight - 1, Width(), y + kRowHeight));
        }
    }

private:
    const TDemoPlan& fPlan;
};

// The same rows as bars over the plan's dates, scaled to the pane's width.
class TBarsPane : public TCustomControl {
public:
    TBarsPane(TComponent* AOwner, const TDemoPlan& aPlan) : TCustomControl(AOwner), fPlan(aPlan) {
        SetColor(clWhite);
    }

protected:
    void Paint() override {
        TCanvas* c = Canvas();
        c->Brush()->SetColor(clWhite);
        c->FillRect(ClientRect());
        double days = std::max(1.0, fPlan.Last - fPlan.First);
        auto x = [&](TDateTime d) { return 8 + int((d - fPlan.First) / days * std::max(1, Width() - 16)); };
        for (size_t i = 0; i < fPlan.Tasks.size() && int(i) * kRowHeight < Height(); ++i) {
            const TDemoTask& t = fPlan.Tasks[i];
            int y = int(i) * kRowHeight;
            c->Brush()->SetColor(0x00F4F4F4);
            c->FillRect(TRect(0, y + kRowHeight - 1, Width(), y + kRowHeight));
            int l = x(t.Start), r = std::max(x(t.End), l + 2);
            if (t.Type == dttMilestone) {
                c->Brush()->SetColor(clBlack);
                c->Pen()->SetColor(clBlack);
                TPoint diamond[] = {TPoint(l, y + 3), TPoint(l + 6, y + 9), TPoint(l, y + 15),
                                    TPoint(l - 6, y + 9)};
                c->Polygon(diamond, 4);
            } else if (t.Type == dttSummary) {
                c->Brush()->SetColor(0x00404040);
                c->FillRect(TRect(l, y + 5, r, y + 10));
            } else {
                c->Brush()->SetColor(0x00D08040);
                c->FillRect(TRect(l, y + 4, r, y + 14));
            }
        }
    }

private:
    const TDemoPlan& fPlan;
};

// The plan's figures in a few lines.
class TDetailsPane : public TCustomControl {
public:
    TDetailsPane(TComponent* AOwner, const TDemoPlan& aPlan) : TCustomControl(AOwner), fPlan(aPlan) {
        SetColor(0x00F8F0E8);
    }
    String sizes;

protected:
    void Paint() override {
        TCanvas* c = Canvas();
        c->Brush()->SetColor(Color());
        c->FillRect(ClientRect());
        c->Font()->SetName("Tahoma");
        c->Font()->SetSize(9);
        c->Brush()->SetStyle(bsClear);
        const String lines[] = {
            "Sample plan: " + std::to_string(fPlan.Tasks.size()) + " rows, " +
                std::to_string(fPlan.Count(dttSummary)) + " phases and work packages, " +
                std::to_string(fPlan.Count(dttMilestone)) + " milestones, " +
                std::to_string(fPlan.Links.size()) + " links",
            "From " + FormatDateTime("yyyy-mm-dd", fPlan.First) + " to " +
                FormatDateTime("yyyy-mm-dd", fPlan.Last),
            "Drag the bars between the panes to share the room; no pane gets smaller than 30 pixels,",
            "and a pane dragged down to that size folds away.",
            sizes,
        };
        int y = 8;
        for (const String& s : lines) {
            c->TextOut(10, y, s);
            y += 18;
        }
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

    fStatus = new TPanel(this);
    fStatus->SetParent(this);
    fStatus->SetAlign(alBottom);
    fStatus->SetHeight(22);
    fStatus->SetBevelOuter(bvLowered);
    fStatus->SetAlignment(taLeftJustify);

    auto* rows = new TRowsPane(this, aPlan);
    rows->SetParent(this);
    rows->SetAlign(alLeft);
    rows->SetWidth(280);
    fRows = rows;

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

    auto* bars = new TBarsPane(this, aPlan);
    bars->SetParent(fRight);
    bars->SetAlign(alClient);
    ShowSizes();
}

void TDemoSplitterForm::ShowSizes() {
    String text = "  Rows pane " + std::to_string(fRows->Width()) + " px wide, details pane " +
                  std::to_string(fDetails->Height()) + " px high";
    fStatus->SetCaption(text);
    static_cast<TDetailsPane*>(fDetails)->sizes = "Now:" + text;
    fDetails->Invalidate();
}
