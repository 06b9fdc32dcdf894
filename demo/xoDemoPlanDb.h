// The "Plan database" window: a Gantt chart over a plan in an SQLite file, with virtual content
// end to end (the binding of demo/xoDemoPlanDbGantt.h). Without a file of its own it shows a
// generated plan of 1,000,000 tasks, made on first use with a progress bar.
#pragma once

#include "platform/plForms.h"

#include <memory>

class TxoGant;
class TTimer;
namespace xo::plandb {
class TPlanDb;
class TPlanDbGantt;
} // namespace xo::plandb

class TDemoPlanDbForm : public TForm {
public:
    // aFile: the plan to show; empty for the default generated plan (DefaultFile).
    TDemoPlanDbForm(TComponent* AOwner, const String& aFile);
    ~TDemoPlanDbForm() override;

    // The generated plan of 1,000,000 tasks, in the system's temporary folder.
    static String DefaultFile();
    // Opens the plan, making the default one first when it is missing (the window shows the
    // progress). False when it could not be opened; the status line says why.
    bool OpenPlan();
    TxoGant* Gantt() const { return fGantt; }
    xo::plandb::TPlanDbGantt* Binding() const { return fBind.get(); }

private:
    void UpdateStatus();
    void ShowProgress(const String& aStage, double aDone);

    String fFile;
    TxoGant* fGantt = nullptr;
    TPanel* fStatus = nullptr;
    TPanel* fProgress = nullptr;
    TPanel* fProgressFill = nullptr;
    TTimer* fTimer = nullptr;
    String fLastProblem;
    std::unique_ptr<xo::plandb::TPlanDb> fDb;
    std::unique_ptr<xo::plandb::TPlanDbGantt> fBind;
};
