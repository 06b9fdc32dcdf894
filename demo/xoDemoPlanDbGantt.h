// A Gantt chart over a plan database, in grid mode, with virtual content end to end: the
// top-level tasks are announced as unloaded rows and read one by one as the grid loads their
// rows; a task's children are read when its node is first expanded; the grid's purge lets rows
// go again as they leave the screen, and their nodes, bars and links with them. Links are shown
// between tasks that are both loaded. Edits with the mouse (move, resize, a drop on another
// row, a new link) are written back in one transaction each; a write that fails leaves the
// chart and the file as they were and tells the user.
//
//   TPlanDb db("plan.db");
//   auto* gantt = new TxoGant(form);
//   TPlanDbGantt binding(gantt, &db);   // from now on the chart shows the plan
//
// A drop on another row moves the task to just after the task of that row, under the same
// parent, with the dates of the drop.
#pragma once

#include "demo/xoDemoPlanDbStore.h"

#include "platform/plTypes.h"

#include <functional>
#include <unordered_map>
#include <vector>

class TxoGant;
class TxoGrid;
class TxoGridTree;
class TxoDataEntity;
class TxoDataEntity_GridTreeNode;
class TxoDataEntity_Stint;
class TxoDataEntity_Link;
class TBabCell;

namespace xo::plandb {

class TPlanDbGantt : public TObject {
public:
    // Binds aGantt (switched to grid mode, given the plan's columns) to aDb. Both must outlive
    // the binding; the binding's destructor leaves the chart's events unassigned.
    TPlanDbGantt(TxoGant* aGantt, TPlanDb* aDb);
    ~TPlanDbGantt() override;
    TPlanDbGantt(const TPlanDbGantt&) = delete;
    TPlanDbGantt& operator=(const TPlanDbGantt&) = delete;

    TxoGant* Gantt() const { return fGantt; }
    TPlanDb* Db() const { return fDb; }

    // Rows the chart counts (the grid's header excepted), and those loaded now.
    int RowCount() const;
    int LoadedRowCount() const;
    // Tasks read from the file and shown now (each with its node and bar).
    int LoadedTaskCount() const { return int(fTasks.size()); }
    int ShownLinkCount() const { return int(fShownLinks.size()); }

    // The task a node, a bar or a link stands for (0: none yet).
    static int TaskOf(const TxoDataEntity* aEntity);
    // The node and the bar of a loaded task; none when the task is not loaded.
    TxoDataEntity_GridTreeNode* NodeOf(int aTask) const;
    TxoDataEntity_Stint* ItemOf(int aTask) const;
    // The task as the chart holds it (the file's values when it was read or last written).
    const TTaskRec* LoadedTask(int aTask) const;

    // The next press on a bar starts a new link, which ends on the bar where the button is
    // released.
    void ArmLink();
    // Runs the structural changes that drops on other rows have queued (they run by themselves
    // after the mouse event that caused them).
    void ApplyPendingMoves();

    // Told when a write or a read fails, with the reason. Unassigned: ShowMessage.
    std::function<void(const String& aMessage)> OnFailure;
    // After the binding changed the chart from the file (rows read, an edit written).
    std::function<void()> OnChanged;

private:
    struct TLoaded {
        TTaskRec Rec;
        TxoDataEntity_GridTreeNode* Node = nullptr;
        TxoDataEntity_Stint* Item = nullptr;
        std::vector<int> Links; // ids of shown links that touch it
    };
    struct TMove {
        int Task, OldParent, OldPosition, NewParent, NewPosition;
    };

    TxoGant* fGantt;
    TPlanDb* fDb;
    TxoGrid* fGrid;
    TxoGridTree* fTree;
    std::unordered_map<int, TLoaded> fTasks;
    std::unordered_map<int, TxoDataEntity_Link*> fShownLinks; // by link id
    std::vector<TMove> fPendingMoves;
    std::vector<TLinkRec> fLinkBuf;
    int fPendingTask = 0; // the task of a node being added (its cells are made before it knows)
    int fQuiet = 0;       // the binding is changing the chart itself: its change events are not edits

    void Fail(const String& aMessage);
    void Changed();
    // Fills a new node with its task: the node's reference, its bar, the links to loaded tasks.
    void Fill(TxoDataEntity_GridTreeNode* aNode, const TTaskRec& aTask);
    void FillRoot(TxoDataEntity_GridTreeNode* aNode);
    void FillChildren(TxoDataEntity_GridTreeNode* aNode);
    void ShowLink(const TLinkRec& aLink);
    void ItemDeleted(TxoDataEntity* aItem);
    void RefreshCells(TxoDataEntity_GridTreeNode* aNode);
    String CellText(TBabCell* aCell);
    TLoaded* Find(int aTask);
    const TLoaded* Find(int aTask) const;

    // ---- edits
    void ItemChanged(TxoDataEntity_Stint* aItem);
    void DroppedOnRow(TxoDataEntity_Stint* aItem, TxoDataEntity_GridTreeNode* aTarget, TDateTime aStart,
                      TDateTime aStop);
    void NewLink(TxoDataEntity_Stint* aFrom, TxoDataEntity_Stint* aTo);
    void ApplyMoves_Async(TObject* aData);
    // The reads of one event share a read transaction, ended after the event.
    void ReadsStarting();
    void EndReads_Async(TObject* aData);
    bool fReadsOpen = false;
    void ApplyMove(const TMove& aMove);
};

} // namespace xo::plandb
