// The demo's project breakdown: the sample plan's phases, work packages, tasks and milestones
// in the library's tree view.
#pragma once

#include "demo/xoDemoPlan.h"

#include "platform/plForms.h"

class TxoTree;

// A tree view over the plan's breakdown (phases bold, task durations, milestone dates), the
// first two levels expanded, on aParent.
TxoTree* NewDemoPlanTree(TComponent* aOwner, TWinControl* aParent, const TDemoPlan& aPlan);

class TDemoTreeForm : public TForm {
public:
    TDemoTreeForm(TComponent* AOwner, const TDemoPlan& aPlan);

private:
    TxoTree* fTree;
    TPanel* fStatus;
};
