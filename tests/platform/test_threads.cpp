/*
 * Tests the TThread layer against the main thread's event loop. Worker and CountedWorker run a
 * body callback as Execute. A thread does nothing until Start, Synchronize blocks the worker while
 * the main thread runs the call, and Queue leaves calls for a later ProcessMessages or
 * CheckSynchronize. WaitFor on the main thread serves such calls while it waits. gCountedAlive
 * lets later tests show that threads freed by Detach, FreeOnTerminate or a queued call are freed
 * exactly once and lose their pending calls, and that failures in Execute, OnTerminate or queued
 * calls are kept or shown.
 */
#include "platform/plMessages.h"
#include "platform/plThreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <iostream>
#include <random>
#include "tests/common/xoTestSeed.h"

namespace {
// Exposes Synchronize and runs body in Execute, so each test supplies the thread's work as a
// lambda that gets the thread itself.
class Worker : public TThread {
public:
    std::function<void(Worker*)> body;
    using TThread::Synchronize;

protected:
    void Execute() override {
        if (body) body(this);
    }
};

// The same bounded pump as in the message tests: up to 400 rounds of ProcessMessages with 5 ms
// sleeps, returning whether cond finally held.
template <typename F>
bool PumpUntil(F cond) {
    for (int i = 0; i < 400 && !cond(); ++i) {
        Application()->ProcessMessages();
        if (!cond()) Sleep(5);
    }
    return cond();
}
} // namespace

TEST(Threads, CreatedSuspendedAndStartedLater) {
    std::atomic<bool> ran{false};
    Worker w;
    w.body = [&](Worker*) { ran = true; };
    // The 20 ms pause before Start shows that a constructed thread does not run its body.
    Sleep(20);
    EXPECT_FALSE(ran.load());
    w.Start();
    w.WaitFor();
    EXPECT_TRUE(ran.load());
    EXPECT_TRUE(w.Finished());
}

TEST(Threads, SynchronizeRunsOnTheMainThreadWhileTheWorkerWaits) {
    std::atomic<int> step{0};
    bool ranOnMain = false;
    int seenStepInside = -1;
    Worker w;
    w.body = [&](Worker* self) {
        step = 1;
        // The main thread sees step 1, sleeps 30 ms and sets 2; the worker turns 2 into 3 only if
        // it stayed blocked through that sleep, otherwise step becomes -1.
        self->Synchronize([&] {
            ranOnMain = IsMainThread();
            seenStepInside = step.load();
            Sleep(30); // the worker must still be waiting after this
            step = 2;
        });
        step = step.load() == 2 ? 3 : -1; // only reached after the main thread's call ended
    };
    w.Start();
    // The worker blocks until the main thread's loop serves it.
    Sleep(30);
    // Nothing has pumped yet, so the worker is still blocked in Synchronize with step at 1.
    EXPECT_EQ(step.load(), 1);
    ASSERT_TRUE(PumpUntil([&] { return step.load() == 3; }));
    EXPECT_TRUE(ranOnMain);
    EXPECT_EQ(seenStepInside, 1);
    w.WaitFor();
}

TEST(Threads, WaitForOnTheMainThreadServesSynchronize) {
    int value = 0;
    Worker w;
    w.body = [&](Worker* self) {
        for (int i = 0; i < 10; ++i) self->Synchronize([&] { ++value; });
    };
    w.Start();
    w.WaitFor(); // would dead-lock if it did not run the synchronised calls
    EXPECT_EQ(value, 10);
}

TEST(Threads, ExceptionsInsideSynchronizeReachTheWorker) {
    bool caught = false;
    Worker w;
    w.body = [&](Worker* self) {
        try {
            // The exception thrown on the main thread is expected to be carried back and rethrown
            // in the worker, where it is caught by type and message.
            self->Synchronize([] { throw Exception("boom"); });
        } catch (const Exception& e) {
            caught = e.Message() == "boom";
        }
    };
    w.Start();
    w.WaitFor();
    EXPECT_TRUE(caught);
}

TEST(Threads, TerminateOnlySetsTheFlag) {
    Worker w;
    std::atomic<int> loops{0};
    w.body = [&](Worker* self) {
        // Terminate only sets this flag, so the thread ends because the body polls it.
        while (!self->Terminated()) {
            ++loops;
            Sleep(1);
        }
    };
    w.Start();
    ASSERT_TRUE(PumpUntil([&] { return loops.load() > 2; }));
    // Loops have run and the body has not returned, so the thread is not finished before
    // Terminate.
    EXPECT_FALSE(w.Finished());
    w.Terminate();
    w.WaitFor();
    EXPECT_TRUE(w.Finished());
}

TEST(Threads, FreeOnTerminateFreesTheThreadAfterOnTerminateOnTheMainThread) {
    bool terminatedOnMain = false;
    std::atomic<bool> done{false};
    auto* w = new Worker;
    w->body = [](Worker*) {};
    w->SetFreeOnTerminate(true);
    w->SetOnTerminate([&](TObject*) {
        terminatedOnMain = IsMainThread();
        done = true;
    });
    w->Start(); // no access to w after this
    ASSERT_TRUE(PumpUntil([&] { return done.load(); }));
    Sleep(20); // let it finish freeing itself (AddressSanitizer watches)
    EXPECT_TRUE(terminatedOnMain);
}

TEST(Threads, ExecuteThatRaisesKeepsTheException) {
    Worker w;
    w.body = [](Worker*) { throw Exception("inside"); };
    w.Start();
    w.WaitFor();
    // An exception escaping Execute is kept as an exception_ptr, and rethrowing it gives back the
    // Exception type.
    ASSERT_TRUE(w.FatalException());
    EXPECT_THROW(std::rethrow_exception(w.FatalException()), Exception);
}

TEST(Threads, QueuedCallsRunLaterOnTheMainThread) {
    std::vector<int> order;
    Worker w;
    w.body = [&](Worker*) {
        // The static Queue with a null thread is used; i is captured by value so each call pushes
        // its own index.
        for (int i = 0; i < 3; ++i) TThread::Queue(nullptr, [&order, i] { order.push_back(i); });
    };
    w.Start();
    w.WaitFor();
    ASSERT_TRUE(PumpUntil([&] { return order.size() == 3; }));
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    // After the pump ran all three calls, no call is left pending.
    EXPECT_FALSE(CheckSynchronize(0));
}

TEST(Threads, CriticalSectionIsRecursiveAndExcludesOthers) {
    TCriticalSection cs;
    cs.Enter();
    // Entered twice by one thread; after one Leave the other thread still waits, and it gets in
    // only after the second.
    cs.Enter();
    std::atomic<bool> otherGot{false};
    std::thread t([&] {
        TCriticalSectionGuard g(cs);
        otherGot = true;
    });
    Sleep(20);
    EXPECT_FALSE(otherGot.load());
    cs.Leave();
    Sleep(10);
    EXPECT_FALSE(otherGot.load());
    cs.Leave();
    t.join();
    EXPECT_TRUE(otherGot.load());
}

TEST(Threads, IdsDifferBetweenThreadsAndTheCounterAdvances) {
    uint32_t mine = GetCurrentThreadId();
    uint32_t other = 0;
    std::thread t([&] { other = GetCurrentThreadId(); });
    t.join();
    EXPECT_NE(mine, other);
    // Two reads on one thread give the same creation time.
    EXPECT_EQ(GetCurrentThreadCreationTime(), GetCurrentThreadCreationTime());
    int64_t a = QueryPerformanceCounter();
    Sleep(2);
    // After a 2 ms sleep the counter must have moved by more than one millisecond's worth of
    // ticks, that is frequency / 1000.
    EXPECT_GT(QueryPerformanceCounter() - a, QueryPerformanceFrequency() / 1000);
}

// ---- Queued calls withdrawn with their thread, safe hand-over, failures kept -------------------
namespace {
// Counts its own destruction, so a test can tell "freed exactly once" from a leak.
std::atomic<int> gCountedAlive{0};

// Body-driven thread that keeps gCountedAlive at its number of live instances and exposes Queue as
// a member.
class CountedWorker : public TThread {
public:
    CountedWorker() { ++gCountedAlive; }
    ~CountedWorker() override {
        WaitForEnd(); // Execute reads members of this class
        --gCountedAlive;
    }
    std::function<void(CountedWorker*)> body;
    int payload = 42;
    using TThread::Queue;

protected:
    void Execute() override {
        if (body) body(this);
    }

private:
    void WaitForEnd() {
        // A thread that was never started has nothing to wait for, and a self-freeing one is not
        // waited for.
        if (Started() && !FreeOnTerminate()) WaitFor();
    }
};

// Polls Finished without pumping, so queued calls stay pending for the test to serve in one
// CheckSynchronize pass.
void WaitUntilFinishedWithoutServing(TThread* t) {
    while (!t->Finished()) Sleep(1);
}

} // namespace

TEST(Threads, AThreadFreedByItsFirstQueuedCallNeverRunsItsSecond) {
    bool secondRan = false;
    int seen = 0;
    auto* w = new CountedWorker;
    w->body = [&](CountedWorker* self) {
        self->Queue([self] { delete self; });
        // The first call frees the thread; this second call, which reads payload, must be
        // withdrawn with it, so seen stays 0.
        self->Queue([self, &secondRan, &seen] {
            secondRan = true;
            seen = self->payload; // would read the freed thread
        });
    };
    w->Start();
    WaitUntilFinishedWithoutServing(w); // both calls are pending in one pass now
    // One pass runs the pending calls and reports true; the next finds none left.
    EXPECT_TRUE(CheckSynchronize(0));
    EXPECT_FALSE(secondRan);
    EXPECT_EQ(seen, 0);
    EXPECT_FALSE(CheckSynchronize(0));
}

TEST(Threads, AThreadFreedByAnotherThreadsCallLosesItsCallsOfTheSamePass) {
    bool victimRan = false;
    auto* victim = new CountedWorker;
    victim->body = [&](CountedWorker* self) { self->Queue([&victimRan] { victimRan = true; }); };
    CountedWorker killer;
    // The killer's call is queued first, so it frees the victim earlier in the same pass, and the
    // victim's own call must be dropped.
    killer.body = [&](CountedWorker* self) { self->Queue([victim] { delete victim; }); };
    killer.Start();
    WaitUntilFinishedWithoutServing(&killer);
    victim->Start(); // queues after the killer's call
    WaitUntilFinishedWithoutServing(victim);
    EXPECT_TRUE(CheckSynchronize(0));
    EXPECT_FALSE(victimRan);
}

TEST(Threads, DetachFreesExactlyOnceInEveryState) {
    struct Case {
        const char* name;
        bool start;
        bool waitForEnd;
        bool blockWhileDetached;
    };
    // Detach in three states: never started, already finished, and still running, where freeing
    // waits for the body to return.
    const Case cases[] = {
        {"never started", false, false, false},
        {"finished", true, true, false},
        {"running", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = gCountedAlive.load();
        std::atomic<bool> release{false};
        auto* w = new CountedWorker;
        w->body = [&](CountedWorker*) {
            while (!release.load()) Sleep(1);
        };
        // Without blocking, the body returns as soon as it starts.
        if (!c.blockWhileDetached) release = true;
        if (c.start) w->Start();
        if (c.waitForEnd) WaitUntilFinishedWithoutServing(w);
        w->Detach(); // no access to w after this
        if (c.blockWhileDetached) {
            EXPECT_EQ(gCountedAlive.load(), before + 1); // still running: not freed yet
            release = true;
        }
        // Each case must bring gCountedAlive back to its starting count, one destruction per
        // thread.
        ASSERT_TRUE(PumpUntil([&] { return gCountedAlive.load() == before; }));
    }
}

TEST(Threads, DetachRacingTheEndOfTheThreadNeverLeaksNorFreesTwice) {
    // The seed is printed and traced so that a failing order can be repeated.
    const unsigned seed = xo::test::TestSeed();
    std::cout << "DetachRace seed " << seed << std::endl;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    const int before = gCountedAlive.load();
    for (int i = 0; i < 300; ++i) {
        auto* w = new CountedWorker;
        // Random spin and delay of 0 to 1999 iterations vary whether the body's end, an optional
        // Terminate or Detach comes first.
        const int spin = int(rng() % 2000);
        w->body = [spin](CountedWorker* self) {
            volatile int x = 0;
            // volatile keeps the busy loop from being optimised away.
            for (int k = 0; k < spin && !self->Terminated(); ++k) x = x + k;
        };
        w->Start();
        const int delay = int(rng() % 2000);
        volatile int y = 0;
        for (int k = 0; k < delay; ++k) y = y + k;
        if (rng() % 2) w->Terminate();
        w->Detach();
    }
    // All 300 threads must be freed once, returning the count to its start.
    ASSERT_TRUE(PumpUntil([&] { return gCountedAlive.load() == before; }));
}

TEST(Threads, WaitForWakesForEveryEndAndEveryCall) {
    // Many short threads, each synchronising once, some ending before WaitFor begins and some
    // after: a lost wake-up would hang here.
    int calls = 0;
    for (int i = 0; i < 200; ++i) {
        Worker w;
        w.body = [&calls, i](Worker* self) {
            // Every third body sleeps before synchronising and every odd round makes the main
            // thread sleep before WaitFor, mixing which side arrives first.
            if (i % 3 == 0) Sleep(1);
            self->Synchronize([&calls] { ++calls; });
        };
        w.Start();
        if (i % 2) Sleep(1);
        w.WaitFor();
    }
    EXPECT_EQ(calls, 200);
}

TEST(Threads, WaitForServesOtherThreadsQueuedCalls) {
    std::atomic<bool> queued{false};
    bool ran = false;
    Worker other;
    other.body = [&](Worker*) {
        TThread::Queue(nullptr, [&ran] { ran = true; });
        queued = true;
    };
    Worker slow;
    slow.body = [&](Worker*) {
        while (!queued.load()) Sleep(1);
        // slow runs on 20 ms past other's Queue, so ran can be true only if slow's WaitFor served
        // another thread's queued call.
        Sleep(20);
    };
    slow.Start();
    other.Start();
    slow.WaitFor();
    EXPECT_TRUE(ran);
    other.WaitFor();
}

TEST(Threads, FailuresInsideAThreadNeverEndTheProcess) {
    struct Case {
        const char* name;
        std::function<void()> execute;
        std::function<void()> onTerminate;
    };
    // Failures thrown from Execute, as a non-exception value, from OnTerminate, or from both.
    const Case cases[] = {
        {"Execute raises Exception", [] { throw Exception("inside"); }, nullptr},
        {"Execute raises a non-exception", [] { throw 7; }, nullptr},
        {"OnTerminate raises", [] {}, [] { throw Exception("at the end"); }},
        {"both raise", [] { throw Exception("first"); }, [] { throw Exception("second"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Worker w;
        w.body = [&](Worker*) { c.execute(); };
        if (c.onTerminate) w.SetOnTerminate([&](TObject*) { c.onTerminate(); });
        w.Start();
        w.WaitFor();
        EXPECT_TRUE(w.Finished());
        // Expected even when only OnTerminate threw, so that failure is kept in the same way.
        EXPECT_TRUE(w.FatalException());
    }
    // A thread that frees itself and fails, with nobody left to ask.
    std::atomic<bool> done{false};
    auto* w = new CountedWorker;
    w->body = [&](CountedWorker*) {
        done = true;
        throw Exception("lost");
    };
    const int before = gCountedAlive.load();
    // Detach before Start frees the thread without running its body.
    w->Detach();
    EXPECT_EQ(gCountedAlive.load(), before - 1); // never started: freed at once
    w = new CountedWorker;
    w->body = [&](CountedWorker*) {
        done = true;
        throw Exception("lost");
    };
    w->Start();
    w->Detach();
    // before was read while the first worker lived, so before-1 means both workers are gone.
    ASSERT_TRUE(PumpUntil([&] { return gCountedAlive.load() == before - 1; }));
    EXPECT_TRUE(done.load());
}

TEST(Threads, AQueuedCallThatRaisesIsShownAndTheRestStillRun) {
    std::vector<String> shown;
    TShowMessageHandler previous = SetShowMessageHandler([&](const String& t) { shown.push_back(t); });
    int after = 0;
    Worker w;
    w.body = [&](Worker*) {
        TThread::Queue(nullptr, [] { throw Exception("queued failure"); });
        // Queued behind the failing call, it must still run in the same pass.
        TThread::Queue(nullptr, [&after] { ++after; });
    };
    w.Start();
    WaitUntilFinishedWithoutServing(&w);
    // One pass serves both calls: the failure goes to the handler set above and the next call
    // still runs.
    CheckSynchronize(0);
    SetShowMessageHandler(previous);
    EXPECT_EQ(shown, (std::vector<String>{"queued failure"}));
    EXPECT_EQ(after, 1);
    w.WaitFor();
}
