// The demo's plan grid: the sample plan as a tree grid (name with tree buttons, start, finish,
// duration, progress, a done check box and a nested grid of the task's resources), sortable by
// a header click and editable in place. The same window loads a 100,000-row plan (the sample plan
// repeated) from its status line or with the demo's --grid-rows option.
#pragma once

#include "demo/xoDemoPlan.h"

#include "platform/plForms.h"

#include <memory>
#include <vector>

class TxoGrid;
class TDemoAssignment;
class TxoDataEntity_GridTreeNode;

class TDemoGridForm : public TForm {
public:
    TDemoGridForm(TComponent* AOwner, const TDemoPlan& aPlan);
    ~TDemoGridForm() override;
    TxoGrid* Grid() const { return fGrid; }
    // Shows the sample plan repeated to at least aRows rows (the plan itself for 0).
    void LoadPlan(int aRows);
    int RowCount() const { return int(fTasks.size()); }

private:
    void BuildGrid();
    void FillGrid();
    // The task of a node (its reference less one), or the one being added.
    int TaskOf(TxoDataEntity_GridTreeNode* aNode) const;
    int fPendingTask = -1;
    const TDemoPlan& fPlan;
    TxoGrid* fGrid = nullptr;
    TPanel* fStatus = nullptr;
    std::vector<TDemoTask> fTasks;
    std::vector<int> fProgress;
    // The resources of each task: indexes into fAssignments, [first, first + count).
    std::vector<std::pair<int, int>> fResources;
    std::vector<std::unique_ptr<TDemoAssignment>> fAssignments;
};
