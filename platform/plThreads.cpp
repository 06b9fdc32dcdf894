#include "platform/plThreads.h"
#include "platform/internal/plQtGlue.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QSocketNotifier>

#include <chrono>
#include <deque>
#include <vector>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
// A call waiting for the main thread. Synchronised calls live on the caller's stack and are
// signalled when done; queued calls are owned by the queue.
struct SyncRequest {
    TThread* thread = nullptr;
    TThreadMethod method;
    uint64_t seq = 0; // arrival order, so a pass of CheckSynchronize knows where it ends
    bool waits = false;
    bool done = false;
    std::exception_ptr error;
};

// Shared between the main thread and the workers. Allocated once and never freed: a
// detached worker may still run (or wait) while the process's statics are destroyed.
struct SyncState {
    std::mutex lock;
    std::condition_variable arrived; // main thread waits: a call arrived or a thread finished
    std::condition_variable done;    // workers wait for their synchronised call
    std::deque<SyncRequest*> queue;
    uint64_t nextSeq = 1;
};

SyncState& Sync() {
    static SyncState* state = new SyncState;
    return *state;
}

// Wakes the main thread's event loop when calls arrive: a counter file descriptor that the
// loop watches. Workers only write to it (no Qt object is touched off the main thread), and a
// wake-up that is still pending is not repeated.
struct Waker {
    std::atomic<int> fd{-1};
    std::atomic<bool> pending{false};
    bool setUp = false; // main thread only
};

Waker& TheWaker() {
    static Waker* waker = new Waker; // outlives detached workers, like SyncState
    return *waker;
}

// Main thread: creates the watched descriptor once the application exists.
void EnsureWaker() {
    Waker& w = TheWaker();
    if (w.setUp) return;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    w.setUp = true;
    const int fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (fd < 0) return; // workers fall back to posting through Qt
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, app);
    QObject::connect(notifier, &QSocketNotifier::activated, app, [fd] {
        uint64_t count = 0;
        if (::read(fd, &count, sizeof count) < 0) {
            // nothing to read: another pass already took the wake-up
        }
        TheWaker().pending.store(false); // before the pass: a call pushed after it wakes again
        CheckSynchronize(0);
    });
    w.fd.store(fd);
}

// Asks the main thread's event loop to run the pending calls soon.
void WakeMainThread() {
    Waker& w = TheWaker();
    if (const int fd = w.fd.load(); fd >= 0) {
        if (w.pending.exchange(true)) return;
        const uint64_t one = 1;
        if (::write(fd, &one, sizeof one) == sizeof one) return;
        w.pending.store(false);
    }
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [] { CheckSynchronize(0); }, Qt::QueuedConnection);
}

void Push(SyncRequest* r) {
    SyncState& s = Sync();
    {
        std::lock_guard<std::mutex> g(s.lock);
        r->seq = s.nextSeq++;
        s.queue.push_back(r);
    }
    s.arrived.notify_all();
    WakeMainThread();
}

void ReportQueuedFailure(const std::exception_ptr& aError) {
    try {
        try {
            std::rethrow_exception(aError);
        } catch (const Exception& e) {
            ShowMessage(e.Message());
        } catch (const std::exception& e) {
            ShowMessage(e.what());
        } catch (...) {
            ShowMessage("Exception");
        }
    } catch (...) {
        // a failing message box must not take the main loop down
    }
}
} // namespace

bool CheckSynchronize(int aTimeout) {
    if (!IsMainThread()) return false;
    EnsureWaker();
    SyncState& s = Sync();
    uint64_t last = 0;
    {
        std::unique_lock<std::mutex> g(s.lock);
        if (s.queue.empty() && aTimeout > 0)
            s.arrived.wait_for(g, std::chrono::milliseconds(aTimeout), [&] { return !s.queue.empty(); });
        if (s.queue.empty()) return false;
        last = s.queue.back()->seq;
    }
    // One request at a time, straight from the shared queue: a call that frees a thread
    // withdraws that thread's later calls of this same pass (RemoveQueuedEvents).
    bool ran = false;
    for (;;) {
        SyncRequest* r = nullptr;
        {
            std::lock_guard<std::mutex> g(s.lock);
            if (s.queue.empty() || s.queue.front()->seq > last) break;
            r = s.queue.front();
            s.queue.pop_front();
        }
        ran = true;
        std::exception_ptr error;
        try {
            if (r->method) r->method();
        } catch (...) {
            error = std::current_exception();
        }
        if (r->waits) {
            {
                std::lock_guard<std::mutex> g(s.lock);
                r->error = std::move(error); // the worker holds the only reference from here on
                r->done = true;
            }
            s.done.notify_all();
        } else {
            delete r;
            if (error) ReportQueuedFailure(error);
        }
    }
    return ran;
}

void TThread::Synchronize(TThread* aThread, const TThreadMethod& aMethod) {
    if (IsMainThread()) {
        aMethod();
        return;
    }
    SyncRequest r;
    r.thread = aThread;
    r.method = aMethod;
    r.waits = true;
    Push(&r);
    SyncState& s = Sync();
    std::unique_lock<std::mutex> g(s.lock);
    s.done.wait(g, [&] { return r.done; });
    if (r.error) std::rethrow_exception(r.error);
}

void TThread::Queue(TThread* aThread, TThreadMethod aMethod) {
    auto* r = new SyncRequest;
    r->thread = aThread;
    r->method = std::move(aMethod);
    Push(r);
}

void TThread::RemoveQueuedEvents(TThread* aThread) {
    SyncState& s = Sync();
    std::vector<SyncRequest*> dropped;
    {
        std::lock_guard<std::mutex> g(s.lock);
        for (auto it = s.queue.begin(); it != s.queue.end();) {
            if ((*it)->thread == aThread && !(*it)->waits) {
                dropped.push_back(*it);
                it = s.queue.erase(it);
            } else {
                ++it;
            }
        }
    }
    // The methods' captured state is destroyed outside the lock: it may queue again.
    for (SyncRequest* r : dropped) delete r;
}

// ---- TThread --------------------------------------------------------------------------------
TThread::TThread() {
    Application(); // the main thread is the one that creates the first objects
    if (IsMainThread()) EnsureWaker();
}

TThread::~TThread() {
    if (fThread.joinable()) {
        if (std::this_thread::get_id() == fThread.get_id()) {
            fThread.detach(); // freeing itself at the end of its own run
        } else {
            Terminate();
            WaitUntilFinished();
            if (fThread.joinable()) fThread.join();
        }
    }
    RemoveQueuedEvents(this);
}

void TThread::Start() {
    if (fStarted) return;
    // The new thread waits until fThread is assigned: a short Execute on a thread that frees
    // itself would otherwise delete the object under this assignment.
    std::lock_guard<std::mutex> g(fStartLock);
    {
        std::lock_guard<std::mutex> s(Sync().lock); // Detach reads fStarted under this lock
        fStarted = true;
    }
    try {
        fThread = std::thread([this] {
            { std::lock_guard<std::mutex> wait(fStartLock); }
            Run();
        });
    } catch (...) {
        std::lock_guard<std::mutex> s(Sync().lock);
        fStarted = false;
        throw;
    }
    fThreadId = fThread.get_id();
}

void TThread::Run() {
    try {
        Execute();
    } catch (...) {
        fFatalException = std::current_exception();
    }
    Finish();
}

void TThread::DoTerminate() {
    if (fOnTerminate) Synchronize([this] { fOnTerminate(this); });
}

void TThread::Finish() {
    try {
        DoTerminate();
    } catch (...) {
        if (!fFatalException) fFatalException = std::current_exception();
    }
    SyncState& s = Sync();
    bool freeSelf;
    {
        std::lock_guard<std::mutex> g(s.lock);
        fFinished.store(true);
        freeSelf = fFreeOnTerminate.load();
    }
    // Wakes a WaitFor on the main thread. After the lock is left the owner may free this
    // object at once (when it does not free itself): nothing below touches it then.
    s.arrived.notify_all();
    if (freeSelf) delete this;
}

void TThread::SetFreeOnTerminate(bool Value) {
    std::lock_guard<std::mutex> g(Sync().lock);
    fFreeOnTerminate.store(Value);
}

void TThread::Detach() {
    bool freeNow;
    {
        std::lock_guard<std::mutex> g(Sync().lock);
        freeNow = !fStarted || fFinished.load();
        if (!freeNow) fFreeOnTerminate.store(true);
    }
    if (freeNow) delete this;
}

void TThread::WaitUntilFinished() {
    SyncState& s = Sync();
    if (!IsMainThread()) {
        fThread.join();
        return;
    }
    // Keep serving Synchronize while waiting, or a worker that synchronises would never end.
    // A thread that has already ended needs nothing served.
    for (;;) {
        {
            std::unique_lock<std::mutex> g(s.lock);
            s.arrived.wait(g, [&] { return !s.queue.empty() || fFinished.load(); });
            if (fFinished.load()) return;
        }
        CheckSynchronize(0);
    }
}

int TThread::WaitFor() {
    if (fFreeOnTerminate.load()) throw Exception("Cannot wait for a thread that frees itself");
    if (!fThread.joinable()) return fReturnValue;
    if (std::this_thread::get_id() == fThread.get_id()) throw Exception("Thread cannot wait for itself");
    WaitUntilFinished();
    if (fThread.joinable()) fThread.join();
    return fReturnValue;
}

// ---- Ids and time ---------------------------------------------------------------------------
uint32_t GetCurrentThreadId() { return uint32_t(::syscall(SYS_gettid)); }

int64_t GetCurrentThreadCreationTime() {
    // Taken the first time a thread asks, which is after it was created and before any
    // later thread with the same id could ask: enough to tell such threads apart.
    thread_local int64_t created =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count() /
        100;
    return created;
}

void Sleep(unsigned aMilliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(aMilliseconds)); }

int64_t QueryPerformanceCounter() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int64_t QueryPerformanceFrequency() { return 1000000000; }

uint64_t GetTickCount64() {
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}
