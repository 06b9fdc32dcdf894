// A plan in an SQLite file: tasks (a tree: parent and position among siblings), links and
// resources, indexed for what a chart asks while it scrolls: the k-th child of a task, the
// children of a task in order, the links that touch a task. Every write is one transaction;
// a write that fails leaves the file as it was and raises EPlanDbError.
#pragma once

#include "demo/xoDemoPlanDbGen.h"

#include "platform/plTypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace xo::plandb {

class EPlanDbError : public Exception {
public:
    using Exception::Exception;
};

struct TTaskRec {
    int Id = 0;
    int Parent = 0;   // 0: a top-level task
    int Position = 0; // among the parent's children, from 0, without gaps
    String Name;
    TDateTime Start = 0;  // the moment the task starts
    TDateTime Finish = 0; // the moment it ends (a milestone: its start)
    double Progress = 0;  // 0 to 1
    TPlanKind Kind = pkTask;
    int Resource = 0; // 0: none
};

struct TLinkRec {
    int Id = 0;
    int Source = 0, Target = 0; // task ids; finish to start
};

// Stage and done fraction (0..1) of a file being made.
using TPlanDbProgress = std::function<void(const char* aStage, double aDone)>;

class TPlanDb {
public:
    // Opens a plan file made by Create. aReadOnly opens it without write access. Raises
    // EPlanDbError when the file is missing or is not a plan.
    explicit TPlanDb(const String& aPath, bool aReadOnly = false);
    ~TPlanDb();
    TPlanDb(const TPlanDb&) = delete;
    TPlanDb& operator=(const TPlanDb&) = delete;

    // Makes a plan file of aRows rows with the demo's generator (size, seed 42, start
    // 2020-01-06: the sample plans' rules). The file is written beside aPath and renamed into
    // place at the end, so that an interrupted run leaves no half-made plan.
    static void Create(const String& aPath, int aRows, const TPlanDbProgress& aProgress = {});

    const String& Path() const { return fPath; }
    int TaskCount();
    int ChildCount(int aParent); // aParent 0: the top-level tasks
    // The task at aPosition among aParent's children; false when there is none.
    bool ChildAt(int aParent, int aPosition, TTaskRec& aTask);
    void Children(int aParent, std::vector<TTaskRec>& aTasks);
    bool Task(int aId, TTaskRec& aTask);
    // Links whose source or target is aTask.
    void LinksOf(int aTask, std::vector<TLinkRec>& aLinks);
    bool LinkExists(int aSource, int aTarget);
    String ResourceName(int aId);

    // ---- writes (one transaction each)
    void SetDates(int aTask, TDateTime aStart, TDateTime aFinish);
    // aTask goes to aPosition among aNewParent's children (counted without it), with new dates.
    // A task cannot go below itself.
    void MoveTask(int aTask, int aNewParent, int aPosition, TDateTime aStart, TDateTime aFinish);
    // A finish-to-start link; answers its id.
    int AddLink(int aSource, int aTarget);

    // Lets no write through (PRAGMA query_only): what a file without write access does.
    void SetQueryOnly(bool aValue);

    // Reads between BeginReads and EndReads (nested pairs count once) share one read
    // transaction: the file is locked and checked once instead of once a query. A write in
    // between ends it first and starts it again afterwards.
    void BeginReads();
    void EndReads();
    bool InReads() const { return fReads > 0; }

private:
    class TStmt;
    sqlite3* fDb = nullptr;
    String fPath;
    int fReads = 0;
    std::unique_ptr<TStmt> fChildCount, fChildAt, fChildren, fTask, fLinksFrom, fLinksTo, fLinkExists,
        fTaskCount, fResource;

    void Exec(const char* aSql);
    [[noreturn]] void Fail(const String& aWhat);
    void Close();
    template <typename F> void Transaction(F&& aBody);
};

} // namespace xo::plandb
