// The demo's second view of the plan: the Gantt chart in grid mode, the breakdown as a grid
// with the columns name, start, finish and duration.
#pragma once

#include <vector>

#include "demo/xoDemoPlan.h"

#include "platform/plForms.h"

class TxoGant;

class TxoDataEntity_Stint;

class TDemoGanttGridForm : public TForm {
public:
    TDemoGanttGridForm(TComponent* AOwner, const TDemoPlan& aPlan);
    TxoGant* Gantt() const { return fGantt; }

private:
    const TDemoPlan& fPlan;
    TxoGant* fGantt;
    int fPendingTask = 0; // the task whose node is being added
    std::vector<TxoDataEntity_Stint*> fItems; // each task's bar, by task id
    // Fills the cells of the task's row again (its bar moved or was resized).
    void RefreshRow(int aTaskId);
};
