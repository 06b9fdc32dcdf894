// The demo's windows.
#pragma once

#include "demo/xoDemoPlan.h"

#include "platform/plForms.h"

class TDemoButton;
class TxoGant;

// A status line along the bottom of a demo window, its text left-aligned.
TPanel* NewDemoStatusBar(TForm* aForm);

// aBase moved aPercent of the way towards aTowards, system colours resolved through the
// application's palette as it is now: the demo's quiet fills follow a light or a dark palette.
TColor DemoTint(TColor aBase, TColor aTowards, int aPercent);

// The main window: a tool bar, the plan in a Gantt chart and a status bar, laid out by
// alignment.
class TDemoMainForm : public TForm {
public:
    TDemoMainForm(TComponent* AOwner, const TDemoPlan& aPlan);

    // Called by the About button.
    TNotifyEvent OnAbout() const { return fOnAbout; }
    void SetOnAbout(TNotifyEvent Value) { fOnAbout = std::move(Value); }
    TxoGant* Gantt() const { return fGantt; }

private:
    TDemoButton* AddButton(TWinControl* aBar, const String& aCaption, TNotifyEvent aClick);
    void UpdateStatus();

    void Zoom(double aFactor);

    const TDemoPlan& fPlan;
    TxoGant* fGantt;
    TPanel* fStatus;
    TNotifyEvent fOnAbout;
};

// What the library is.
class TDemoAboutForm : public TForm {
public:
    explicit TDemoAboutForm(TComponent* AOwner);
};
