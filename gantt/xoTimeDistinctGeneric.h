// Layout of overlapping time spans into sub-rows ("distinct positions"), computed on worker
// threads. Used by the Gantt rows and by the schedule view's columns: nothing here knows
// either of them.
//
// How an owner (a Gantt row, a schedule column) runs a layout — all on the main thread:
//
//   Start (the owner's deferred UpdateSubColumnsAsync):
//     CleanUpThread();                                  // releases the previous job, if any
//     if (TTimeDistinctGenericThread::ThreadCount() < TTimeDistinctGenericThread::MaxThreads()) {
//         fThread = new TTimeDistinctGenericThread;     // suspended
//         fThread->SetOnDone([this](TObject* s) { TimeDistinctThreadDone(s); });
//         for (each visible item)                       // the snapshot: copies only
//             fThread->DistinctTimeHolderList()->Add(xo::RoundToWholeSeconds(item->Start()),
//                 xo::RoundToWholeSeconds(item->Stop()), layerKey, item);
//         fThread->Start();
//     } else {
//         pause the owner (its component resumes it later, see below)
//     }
//
//   Result (TimeDistinctThreadDone(Sender), run through Synchronize while the worker waits):
//     auto* t = static_cast<TTimeDistinctGenericThread*>(Sender);
//     for (each item) if (auto* h = t->DistinctTimeHolderList()->FindFromReference(item))
//         item->SetSubCol(h->DistinctPosition());       // and the owner's bookkeeping
//     ... then always CleanUpThread().
//     The callback is called only while the owner's job is current: a job released by
//     FreeAndCleanUp never calls back, so an old result is never applied.
//
//   Release (CleanUpThread, also from the owner's destructor and on every change):
//     TTimeDistinctGenericThread::FreeAndCleanUp(fThread); // terminates, clears the callback,
//                                                        // frees now or when it ends; fThread = nullptr
//
//   Threads running out: a component with paused owners registers a listener with
//     TTimeDistinctGenericThread::AddThreadsAvailableListener(this, handler) (and removes it in
//   its destructor); the handler runs on the main thread whenever a layout thread has gone
//   and fewer than ResumeBelow() remain, and resumes the paused owners. This is in addition to
//   the check in CleanUpThread: released threads end a little later, on their own thread, so
//   a check at release time alone can miss the moment the count falls.
//
// The worker reads only its snapshot (holders with copied times and identifiers; references
// are compared, never dereferenced) and writes only the holders' positions.
#pragma once

#include "platform/plClasses.h"
#include "platform/plThreads.h"
#include "platform/plTypes.h"

#include <atomic>
#include <memory>
#include <unordered_map>
#include <vector>

class TThreadSyncInfo;

// One time span handed to the layout.
class TDistinctTimeHolder : public TObject {
public:
    TDistinctTimeHolder(TDateTime theStart, TDateTime theStop, const String& theQuantityID, TObject* theReference)
        : fStart(theStart), fStop(theStop), fQuantityID(theQuantityID), fReference(theReference) {}

    TDateTime Start() const { return fStart; }
    TDateTime Stop() const { return fStop; }
    // Spans conflict only with spans of the same quantity identifier.
    const String& QuantityID() const { return fQuantityID; }
    // The result: 0 = overlaps nothing (not placed), n >= 1 = sub-row n.
    int DistinctPosition() const { return fDistinctPosition; }
    // The object the span stands for; an identity only.
    TObject* Reference() const { return fReference; }

private:
    friend class TTimeDistinctGeneric;
    TDateTime fStart;
    TDateTime fStop;
    String fQuantityID;
    int fDistinctPosition = 0;
    TObject* fReference;
};

// Holders in insertion order. A list that received Add owns its holders (Clear and the
// destructor free them); the sub-row lists of a layout only point at holders.
class TDistinctTimeHolderList : public TObject {
public:
    TDistinctTimeHolderList() = default;
    ~TDistinctTimeHolderList() override;
    TDistinctTimeHolderList(const TDistinctTimeHolderList&) = delete;
    TDistinctTimeHolderList& operator=(const TDistinctTimeHolderList&) = delete;

    int Count() const { return int(fList.size()); }
    // The holder at index, nullptr outside 0..Count-1.
    TDistinctTimeHolder* Get(int index) const;
    void Clear();
    // Appends a new holder at position 0 and makes the list the owner of its holders. A span
    // with theStart equal to theStop is stored one second long.
    TDistinctTimeHolder* Add(TDateTime theStart, TDateTime theStop, const String& theQuantityID,
                             TObject* theReference);
    // The first holder whose reference is theRef, else nullptr. Constant time on average (an
    // index built at the first look-up after a change), so applying a result is linear.
    TDistinctTimeHolder* FindFromReference(const TObject* theRef) const;
    bool IsOwnerOfTimeHolders() const { return fIsOwnerOfTimeHolders; }

private:
    friend class TTimeDistinctGeneric;
    void AppendNotOwned(TDistinctTimeHolder* aHolder);

    std::vector<TDistinctTimeHolder*> fList;
    bool fIsOwnerOfTimeHolders = false;
    mutable std::unordered_map<const TObject*, TDistinctTimeHolder*> fByReference;
    mutable bool fByReferenceValid = false;
};

namespace xo {
class TDistinctLayoutEngine; // the fast conflict walk, private to the unit
}

// Spreads the holders of a list over sub-rows: every holder that conflicts with another gets
// the first sub-row (in creation order) where it conflicts with nothing, in the order in which
// a walk over all pairs (i, j), i and j from the last holder to the first, meets them.
class TTimeDistinctGeneric : public TObject {
public:
    // theDistinctTimeHolderList is not owned; theCallerThread (may be none) stops the work
    // early when it is told to terminate.
    explicit TTimeDistinctGeneric(TDistinctTimeHolderList* theDistinctTimeHolderList,
                                  TThread* theCallerThread = nullptr);
    ~TTimeDistinctGeneric() override;
    TTimeDistinctGeneric(const TTimeDistinctGeneric&) = delete;
    TTimeDistinctGeneric& operator=(const TTimeDistinctGeneric&) = delete;

    // Same quantity identifier, different holders, and the spans overlap (for spans of
    // positive length: half-open overlap, so touching spans do not conflict).
    static bool InConflict(const TDistinctTimeHolder* a, const TDistinctTimeHolder* b);
    // Puts h into the first sub-row where it conflicts with no member (a new one if none).
    void MoveToConflictFreePosition(TDistinctTimeHolder* h);
    // Without resolve: whether any two holders conflict. With resolve: places every holder
    // that conflicts with another and still has position 0; answers false. Answers false at
    // once when the caller thread has been told to terminate. Runs in O(n log n) for the
    // spans of a plan (see the unit's code for the exact bound).
    bool ConflictLoop(bool resolve);
    bool HasConflicts() { return ConflictLoop(false); }
    bool ResolveConflicts() { return ConflictLoop(true); }

    // The sub-rows: list i - 1 holds the holders at position i, in placement order.
    int ListOfListsCount() const { return int(fListOfLists.size()); }
    const TDistinctTimeHolderList* ListOfLists(int index) const;
    TDistinctTimeHolderList* DistinctTimeHolderList() const { return fDistinctTimeHolderList; }
    TThread* CallerThread() const { return fCallerThread; }

private:
    friend class xo::TDistinctLayoutEngine;
    bool Stopped() const { return fCallerThread && fCallerThread->Terminated(); }
    void AppendToSubRow(TDistinctTimeHolder* h, int position);

    TDistinctTimeHolderList* fDistinctTimeHolderList;
    std::vector<std::unique_ptr<TDistinctTimeHolderList>> fListOfLists;
    TThread* fCallerThread;
};

// One layout job: owns a snapshot, lays it out on its own thread and hands the result to the
// main thread through Synchronize (see the top of this header for the owner's side).
class TTimeDistinctGenericThread : public TThread {
public:
    // Suspended; fill DistinctTimeHolderList, set OnDone, then Start.
    TTimeDistinctGenericThread();
    ~TTimeDistinctGenericThread() override;

    // Layout threads alive now (constructed and not yet destroyed), in the whole process.
    static int ThreadCount() { return fThreadCount.load(); }
    static int MaxThreads() { return 50; }
    // Below this many live threads, owners paused for lack of threads may resume.
    static int ResumeBelow() { return 5; }

    TDistinctTimeHolderList* DistinctTimeHolderList() const { return fDistinctTimeHolderList.get(); }
    TThreadSyncInfo* ThreadSyncInfo() const { return fThreadSyncInfo.get(); }
    // Called on the main thread with the thread as Sender when the layout is done, unless the
    // thread was told to terminate first. Set and cleared on the main thread only.
    TNotifyEvent OnDone() const { return fOnDone; }
    void SetOnDone(TNotifyEvent Value) { fOnDone = std::move(Value); }
    bool IsTerminated() const { return Terminated(); }
    // Set by DoTerminate, when the job has nothing left to do.
    bool IsFinished() const { return fFinished.load(); }

    // Main thread: tells the thread to terminate, clears its done callback, frees it now when
    // it never started or has ended, otherwise lets it free itself when it ends (an atomic
    // hand-over: never both, never neither); sets thread to nullptr. nullptr is ignored.
    static void FreeAndCleanUp(TTimeDistinctGenericThread*& thread);

    // Listeners called on the main thread whenever a layout thread has gone and fewer than
    // ResumeBelow() are alive. One listener per owner; adding again replaces it.
    static void AddThreadsAvailableListener(TObject* theOwner, TNotifyEvent theHandler);
    static void RemoveThreadsAvailableListener(TObject* theOwner);

protected:
    void Execute() override;
    void DoTerminate() override;
    void DoOnDone();

private:
    // Counts the thread from its first member to its last, so a failing constructor
    // leaves the count as it was.
    struct TLiveCount {
        TLiveCount();
        ~TLiveCount();
    };
    static inline std::atomic<int> fThreadCount{0};

    TLiveCount fLiveCount;
    std::unique_ptr<TDistinctTimeHolderList> fDistinctTimeHolderList;
    TNotifyEvent fOnDone;
    std::unique_ptr<TThreadSyncInfo> fThreadSyncInfo;
    std::atomic<bool> fFinished{false};
};

namespace xo {
// The snapshot's rounding: the time of day to the nearest whole second (halves to even),
// measured from the start of t's day. Raises EConvertError for dates outside the calendar.
TDateTime RoundToWholeSeconds(TDateTime t);
} // namespace xo
