// Threads, cross-thread synchronisation with the main thread, locks and timing.
#pragma once

#include "platform/plClasses.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

using TThreadMethod = std::function<void()>;

// A worker thread, always created suspended (a thread started from the base constructor
// would run Execute before the descendant exists): call Start. Execute runs on the new
// thread; Terminate only sets the flag that Execute polls. An exception that leaves Execute
// or DoTerminate is kept in FatalException: it never ends the process.
//
// Lifetime. Either the owner frees the thread (the destructor terminates and waits), or the
// owner hands it over with Detach, or it is marked FreeOnTerminate before Start. A
// descendant whose Execute reads its own members must wait for the thread in its own
// destructor (the base destructor runs after those members are gone). Never free a thread
// from inside one of its own Synchronize calls: the thread waits for that call to end.
class TThread : public TObject {
public:
    TThread();
    // Terminates and waits for the thread unless it frees itself; withdraws its queued calls.
    ~TThread() override;

    // Starts Execute on a new thread; a second call does nothing. Raises when the operating
    // system refuses a thread (the object stays unstarted).
    void Start();
    void Terminate() { fTerminated.store(true); }
    bool Terminated() const { return fTerminated.load(); }
    // True once Execute and DoTerminate have ended.
    bool Finished() const { return fFinished.load(); }
    bool Started() const { return fStarted; }
    // Waits until Execute has ended; answers ReturnValue. On the main thread it keeps running
    // the synchronised and queued calls of all threads while it waits. Raises Exception when
    // called on a thread that frees itself, or from the thread itself.
    int WaitFor();

    // Hands the thread over to itself, whatever state it is in: a thread that was never
    // started, or has finished, is freed now; a running one frees itself when it ends. Safe
    // against the thread ending at the same moment: exactly one side frees it. The caller
    // must not touch the object afterwards.
    void Detach();

    bool FreeOnTerminate() const { return fFreeOnTerminate.load(); }
    // Meant to be set before Start. Set on a running thread it takes effect only when the
    // thread has not yet ended; use Detach to hand over a running thread safely.
    void SetFreeOnTerminate(bool Value);
    TNotifyEvent OnTerminate() const { return fOnTerminate; }
    void SetOnTerminate(TNotifyEvent Value) { fOnTerminate = std::move(Value); }
    int ReturnValue() const { return fReturnValue; }
    void SetReturnValue(int Value) { fReturnValue = Value; }
    // The exception that ended Execute, if any.
    std::exception_ptr FatalException() const { return fFatalException; }
    std::thread::id ThreadID() const { return fThreadId; }

    // Runs aMethod on the main thread while the calling thread waits; runs it directly
    // when called on the main thread. An exception of aMethod is raised in the caller.
    static void Synchronize(TThread* aThread, const TThreadMethod& aMethod);
    // Runs aMethod on the main thread later, without waiting. An exception of aMethod is
    // shown with ShowMessage (nobody waits for it).
    static void Queue(TThread* aThread, TThreadMethod aMethod);
    // Drops the queued (not yet running) calls of aThread, also those of a pass of
    // CheckSynchronize that is running now.
    static void RemoveQueuedEvents(TThread* aThread);

protected:
    virtual void Execute() = 0;
    void Synchronize(const TThreadMethod& aMethod) { Synchronize(this, aMethod); }
    void Queue(TThreadMethod aMethod) { Queue(this, std::move(aMethod)); }
    virtual void DoTerminate();

private:
    void Run();
    void Finish();
    void WaitUntilFinished();

    std::thread fThread;
    std::mutex fStartLock;
    std::thread::id fThreadId;
    std::atomic<bool> fTerminated{false};
    // fFinished and fFreeOnTerminate change together under the synchronisation lock, so the
    // worker's "free myself?" and the owner's Detach never both decide to free (or neither).
    std::atomic<bool> fFinished{false};
    std::atomic<bool> fFreeOnTerminate{false};
    bool fStarted = false;
    int fReturnValue = 0;
    std::exception_ptr fFatalException;
    TNotifyEvent fOnTerminate;
};

// Runs the pending synchronised and queued calls on the main thread, those that were
// pending when it began; waits up to aTimeout milliseconds for one to arrive when none is
// pending. Answers whether any call ran. Does nothing (false) on other threads.
bool CheckSynchronize(int aTimeout = 0);

// A recursive lock.
class TCriticalSection : public TObject {
public:
    void Enter() { fMutex.lock(); }
    void Leave() { fMutex.unlock(); }
    bool TryEnter() { return fMutex.try_lock(); }
    void Acquire() { Enter(); }
    void Release() { Leave(); }

private:
    std::recursive_mutex fMutex;
};

// Holds a TCriticalSection for a scope.
class TCriticalSectionGuard {
public:
    explicit TCriticalSectionGuard(TCriticalSection& aLock) : fLock(aLock) { fLock.Enter(); }
    ~TCriticalSectionGuard() { fLock.Leave(); }
    TCriticalSectionGuard(const TCriticalSectionGuard&) = delete;
    TCriticalSectionGuard& operator=(const TCriticalSectionGuard&) = delete;

private:
    TCriticalSection& fLock;
};

// The operating system's id of the calling thread.
uint32_t GetCurrentThreadId();
// When the calling thread started, in 100-nanosecond ticks (identifies a thread together
// with its id, since ids are reused).
int64_t GetCurrentThreadCreationTime();
void Sleep(unsigned aMilliseconds);
// A monotonic high-resolution counter and its ticks per second.
int64_t QueryPerformanceCounter();
int64_t QueryPerformanceFrequency();
// Milliseconds since some fixed point, monotonic.
uint64_t GetTickCount64();
