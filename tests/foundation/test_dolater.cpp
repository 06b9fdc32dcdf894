/*
 * Tests TDoLater, a queue of deferred calls in which each request pairs a bound method made by
 * MakeMethod with a data object. Equal pending pairs coalesce, and distinct ones run in request
 * order, either in an explicit DoAllNow pass or when delivered through the message loop on the
 * main thread. The fixture drains the queue before and after each test, then checks that nothing
 * is pending and no call is current. TWorker logs each call as "name.Method(data)" into a shared
 * Log and then runs an optional hook, which tests use to queue, withdraw, throw or delete the
 * worker from inside a running call. Later tests check failures, worker threads, a randomized
 * model of the queue, and fresh processes at their first request and at exit.
 */
#include "foundation/xoDoLater.h"
#include "platform/plMessages.h"
#include "platform/plThreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <thread>
#include <vector>
#include "tests/common/xoTestSeed.h"

namespace {

using Log = std::vector<String>;

// The name lets the log show which data object a call received.
struct TNamed : TObject {
    explicit TNamed(String aName) : name(std::move(aName)) {}
    String name;
};

// Null or unnamed data prints as "-", matching the "(-)" written in request strings.
String NameOf(TObject* o) {
    auto* n = dynamic_cast<TNamed*>(o);
    return n ? n->name : "-";
}

// An object with two deferrable methods that withdraws both when destroyed, as every user must.
// A hook runs inside a call (it may queue, withdraw, raise or destroy the object).
class TWorker : public TNamed {
public:
    using THook = std::function<void(TObject* theData)>;
    // Only a reference to the log is kept, so the log must outlive the worker.
    TWorker(String aName, Log& aLog) : TNamed(std::move(aName)), fLog(aLog) {}
    // Withdrawing both methods keeps the queue from calling into a destroyed worker. Tests that
    // delete a worker during a pass rely on this to drop its remaining requests.
    ~TWorker() override {
        TDoLater::NeverMind(A());
        TDoLater::NeverMind(B());
    }
    void A_Async(TObject* theData) { Run("A", theData, fOnA); }
    void B_Async(TObject* theData) { Run("B", theData, fOnB); }
    TDoLaterCall A() { return MakeMethod(this, &TWorker::A_Async); }
    TDoLaterCall B() { return MakeMethod(this, &TWorker::B_Async); }
    THook fOnA, fOnB;

private:
    // The entry is logged before the hook runs, so a call whose hook throws or deletes the worker
    // still shows in the log.
    void Run(const char* aMethod, TObject* theData, const THook& aHook) {
        fLog.push_back(name + "." + aMethod + "(" + NameOf(theData) + ")");
        if (THook hook = aHook) hook(theData); // a copy: the hook may free this object
    }
    Log& fLog;
};

// Joins the entries with single spaces, so a whole run compares as one string, e.g. "x.A(d1)
// y.A(d1)".
String Joined(const Log& aLog) {
    String s;
    for (const String& e : aLog)
        s += (s.empty() ? "" : " ") + e;
    return s;
}

// Runs the event loop until cond holds or about two seconds passed.
template <typename F> bool PumpUntil(F cond) {
    // At most 400 rounds with a 5 ms sleep each gives about two seconds. The check before sleeping
    // avoids a needless sleep once the condition holds.
    for (int i = 0; i < 400 && !cond(); ++i) {
        Application()->ProcessMessages();
        if (!cond()) Sleep(5);
    }
    return cond();
}

class DoLaterTest : public ::testing::Test {
protected:
    // Draining first keeps requests left by an earlier test from running, and being logged, in
    // this one.
    void SetUp() override { Drain(); }
    void TearDown() override {
        Drain();
        EXPECT_EQ(TDoLater::PendingCount(), 0);
        EXPECT_EQ(TDoLater::Current(), nullptr);
    }
    static void Drain() {
        // DoAllNow runs what is queued, and ProcessMessages then consumes any loop deliveries
        // already posted for those requests.
        TDoLater::DoAllNow();
        Application()->ProcessMessages();
    }
    // Only "d1" and "d2" name data objects; any other text, such as "-", means null data.
    TObject* Data(const String& n) { return n == "d1" ? &d1 : n == "d2" ? &d2 : nullptr; }
    TWorker& Who(char c) { return c == 'x' ? x : y; }
    // Queues the requests written as "x.A(d1) y.B(-) ...".
    void Request(const String& aRequests) {
        std::istringstream in(aRequests);
        for (String r; in >> r;) {
            TWorker& w = Who(r[0]);
            TDoLater::DoLater(r[2] == 'A' ? w.A() : w.B(), Data(r.substr(4, r.size() - 5)), nullptr);
        }
    }

    // The log is declared before the workers, so members are destroyed in reverse order with the
    // workers first. Their destructors withdraw their requests while the log, d1 and d2 still
    // exist.
    Log log;
    TNamed d1{"d1"}, d2{"d2"};
    TWorker x{"x", log}, y{"y", log};
};

} // namespace

// A request equal in object, method and data to a pending one is dropped, and the pending one
// keeps its place. So "x.A(d2) x.A(d1) x.A(d2) x.A(d1)" runs d2 and then d1, once each.
TEST_F(DoLaterTest, EqualRequestsCoalesceAndDistinctOnesRunInRequestOrder) {
    struct Case {
        const char* requests;
        const char* runs;
    };
    const Case cases[] = {
        {"x.A(d1) x.A(d1)", "x.A(d1)"},
        {"x.A(-) x.A(-) x.A(-)", "x.A(-)"},
        {"x.A(d1) x.A(d2)", "x.A(d1) x.A(d2)"},
        {"x.A(d2) x.A(d1) x.A(d2) x.A(d1)", "x.A(d2) x.A(d1)"},
        {"x.A(d1) x.B(d1) x.A(d1)", "x.A(d1) x.B(d1)"},
        {"x.A(d1) y.A(d1) x.A(d1)", "x.A(d1) y.A(d1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requests);
        log.clear();
        Request(c.requests);
        // DoLater only queues; nothing may run before the explicit pass.
        EXPECT_TRUE(log.empty()); // nothing runs at once
        TDoLater::DoAllNow();
        EXPECT_EQ(Joined(log), c.runs);
        EXPECT_EQ(TDoLater::PendingCount(), 0);
    }
}

// A match needs the same method, the same object and the same data. Null data is a value of its
// own, and an entry stops matching once it has run.
TEST_F(DoLaterTest, AlreadyInListComparesCallAndData) {
    Request("x.A(d1) y.B(-)");
    EXPECT_TRUE(TDoLater::AlreadyInList(x.A(), &d1));
    EXPECT_FALSE(TDoLater::AlreadyInList(x.A(), &d2));
    EXPECT_FALSE(TDoLater::AlreadyInList(x.A(), nullptr));
    EXPECT_FALSE(TDoLater::AlreadyInList(x.B(), &d1));
    EXPECT_FALSE(TDoLater::AlreadyInList(y.A(), &d1));
    EXPECT_TRUE(TDoLater::AlreadyInList(y.B(), nullptr));
    TDoLater::DoAllNow();
    EXPECT_FALSE(TDoLater::AlreadyInList(x.A(), &d1));
}

// Three of the five requests are x.A ones, with data d1, d2 and null. Withdrawing x.A removes all
// three, leaving 2.
TEST_F(DoLaterTest, NeverMindWithdrawsOneMethodForAllData) {
    Request("x.A(d1) x.A(d2) x.B(d1) y.A(d1) x.A(-)");
    TDoLater::NeverMind(x.A());
    TDoLater::NeverMind(y.B());          // nothing queued: no effect
    TDoLater::NeverMind(TDoLaterCall()); // empty: no effect
    EXPECT_EQ(TDoLater::PendingCount(), 2);
    TDoLater::DoAllNow();
    EXPECT_EQ(Joined(log), "x.B(d1) y.A(d1)");
}

namespace {
// F and G are virtual and H is a non-virtual const method. Each writes to *ran, so ran must be set
// before any call.
struct TBaseV : TObject {
    String* ran = nullptr;
    virtual void F(TObject*) { *ran = "base F"; }
    virtual void G(TObject*) { *ran = "base G"; }
    void H(TObject*) const { *ran = "const H"; }
};
struct TDerivedV : TBaseV {
    void F(TObject*) override { *ran = "derived F"; }
};
} // namespace

// Two calls compare equal when they have the same object and the same method. A virtual named
// through the base or the derived class counts as the same method. Each case is compared both ways
// to check the comparison is symmetric.
TEST(DoLaterMethod, SameMethodOfTheSameObjectCompareEqual) {
    String ran;
    TDerivedV o1, o2;
    o1.ran = o2.ran = &ran;
    auto F1 = MakeMethod(&o1, &TBaseV::F);
    struct Case {
        const char* what;
        TDoLaterCall a, b;
        bool equal;
    };
    const Case cases[] = {
        {"same object, same method", F1, MakeMethod(&o1, &TBaseV::F), true},
        {"virtual named through base and descendant", F1, MakeMethod(&o1, &TDerivedV::F), true},
        {"same object, other method", F1, MakeMethod(&o1, &TBaseV::G), false},
        {"other object, same method", F1, MakeMethod(&o2, &TBaseV::F), false},
        {"const method", MakeMethod(&o1, &TBaseV::H), MakeMethod(&o1, &TBaseV::H), true},
        {"const method against another", MakeMethod(&o1, &TBaseV::H), F1, false},
        {"empty and empty", TDoLaterCall(), TDoLaterCall(), true},
        {"empty and assigned", TDoLaterCall(), F1, false},
        {"null object is empty", MakeMethod(static_cast<TBaseV*>(nullptr), &TBaseV::F), TDoLaterCall(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TDoLater::CompareMethodPointer(c.a, c.b), c.equal);
        EXPECT_EQ(TDoLater::CompareMethodPointer(c.b, c.a), c.equal);
    }
    // F1 was made from &TBaseV::F on a TDerivedV, yet the override runs.
    F1(nullptr); // dispatches like a virtual call
    EXPECT_EQ(ran, "derived F");
    MakeMethod(&o2, &TBaseV::H)(nullptr);
    EXPECT_EQ(ran, "const H");
    // Object returns the bound object as the base type the method was taken from.
    EXPECT_EQ(F1.Object(), static_cast<TBaseV*>(&o1));
    // An empty call converts to false, and invoking it throws instead of doing nothing.
    EXPECT_FALSE(TDoLaterCall());
    EXPECT_THROW(TDoLaterCall()(nullptr), Exception);
}

// Neither an empty call nor a method bound to a null object is queued, and an empty call is never
// reported as pending.
TEST_F(DoLaterTest, EmptyCallsAreNotQueued) {
    TDoLater::DoLater(TDoLaterCall(), &d1, nullptr);
    TDoLater::DoLater(MakeMethod(static_cast<TWorker*>(nullptr), &TWorker::A_Async), &d1, nullptr);
    EXPECT_EQ(TDoLater::PendingCount(), 0);
    EXPECT_FALSE(TDoLater::AlreadyInList(TDoLaterCall(), &d1));
}

TEST_F(DoLaterTest, DoAllNowOnAnEmptyQueueDoesNothing) {
    TDoLater::DoAllNow();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(TDoLater::Current(), nullptr);
}

// While a call runs, Current describes it, and its request stays in the list until it returns. A
// repeat of the same pair is therefore dropped as a duplicate. The new pairs are appended and run
// later in the same pass, after x.B(d1).
TEST_F(DoLaterTest, ARunningCallQueuingItselfIsIgnoredButOtherRequestsRunInTheSamePass) {
    x.fOnA = [&](TObject* theData) {
        // x.A(d2) runs this hook too; the guard makes only the d1 call queue anything.
        if (theData != &d1) return;
        ASSERT_NE(TDoLater::Current(), nullptr);
        EXPECT_EQ(TDoLater::Current()->Data, &d1);
        EXPECT_TRUE(TDoLater::CompareMethodPointer(TDoLater::Current()->Method, x.A()));
        EXPECT_TRUE(TDoLater::AlreadyInList(x.A(), &d1)); // its own request is still queued
        TDoLater::DoLater(x.A(), &d1, nullptr);           // so this is dropped
        TDoLater::DoLater(x.A(), &d2, nullptr);
        TDoLater::DoLater(y.A(), &d1, nullptr);
    };
    Request("x.A(d1) x.B(d1)");
    TDoLater::DoAllNow();
    EXPECT_EQ(Joined(log), "x.A(d1) x.B(d1) x.A(d2) y.A(d1)");
}

// Deleting z inside its own call runs ~TWorker, which withdraws z.B(d1) and z.A(d2). The pass
// still goes on to y.A(d1).
TEST_F(DoLaterTest, AnObjectDestroyedDuringItsCallLosesItsOtherRequests) {
    auto* z = new TWorker("z", log);
    z->fOnA = [&](TObject*) { delete z; }; // its destructor withdraws both methods
    TDoLater::DoLater(z->A(), &d1, nullptr);
    TDoLater::DoLater(z->B(), &d1, nullptr);
    TDoLater::DoLater(y.A(), &d1, nullptr);
    TDoLater::DoLater(z->A(), &d2, nullptr);
    TDoLater::DoAllNow();
    EXPECT_EQ(Joined(log), "z.A(d1) y.A(d1)");
    EXPECT_EQ(TDoLater::PendingCount(), 0);
}

// Withdrawing the running call removes its own entry, so the same pair is accepted again and runs
// a second time in the same pass. The runs counter stops that second run from queuing a third.
TEST_F(DoLaterTest, ACallWithdrawnWhileRunningMayBeQueuedAgain) {
    int runs = 0;
    x.fOnA = [&](TObject*) {
        if (++runs > 1) return;
        TDoLater::NeverMind(x.A());
        EXPECT_FALSE(TDoLater::AlreadyInList(x.A(), &d1));
        TDoLater::DoLater(x.A(), &d1, nullptr);
    };
    Request("x.A(d1)");
    TDoLater::DoAllNow();
    EXPECT_EQ(Joined(log), "x.A(d1) x.A(d1)");
}

// The nested pass runs the other pending requests but not the one still running. When the outer
// pass resumes, nothing is left for it to run.
TEST_F(DoLaterTest, DoAllNowFromInsideACallRunsTheOthersButNotItself) {
    x.fOnA = [&](TObject*) {
        log.push_back("print");
        TDoLater::DoAllNow();
        log.push_back("printed");
    };
    Request("x.A(d1) y.A(d1) y.B(d2)");
    TDoLater::DoAllNow();
    EXPECT_EQ(Joined(log), "x.A(d1) print y.A(d1) y.B(d2) printed");
}

// An exception from a call ends the pass and reaches DoAllNow's caller. The failed request stays
// queued in first place, the requests behind it do not run, and Current is reset.
TEST_F(DoLaterTest, AFailingCallLeavesWithTheLockReleasedAndRunsAgainInTheNextPass) {
    bool fail = true;
    x.fOnA = [&](TObject*) {
        if (fail) {
            fail = false;
            throw Exception("boom");
        }
    };
    Request("x.A(d1) y.A(d1)");
    EXPECT_THROW(TDoLater::DoAllNow(), Exception);
    EXPECT_EQ(Joined(log), "x.A(d1)");
    EXPECT_TRUE(TDoLater::AlreadyInList(x.A(), &d1));
    EXPECT_EQ(TDoLater::Current(), nullptr);

    // Another thread can queue: the lock is free.
    std::atomic<bool> queued{false};
    // If the queue stayed locked after the throw, this thread's DoLater could not return. The loop
    // below waits at most 400 times 5 ms for it.
    std::thread other([&] {
        TDoLater::DoLater(y.B(), &d2, nullptr);
        queued = true;
    });
    for (int i = 0; i < 400 && !queued; ++i)
        Sleep(5);
    ASSERT_TRUE(queued);
    other.join();

    // The retried x.A(d1) now succeeds and runs first, followed by y.A(d1), and then by y.B(d2)
    // queued from the other thread.
    TDoLater::DoAllNow();
    EXPECT_EQ(Joined(log), "x.A(d1) x.A(d1) y.A(d1) y.B(d2)");
}

// A failed request stays queued, but deleting its object withdraws it, so z.A(d1) never runs
// again.
TEST_F(DoLaterTest, AFailedCallIsNotRunAgainOnceItsObjectIsGone) {
    // Destroyed after its call failed.
    auto* z = new TWorker("z", log);
    z->fOnA = [](TObject*) { throw Exception("failed"); };
    TDoLater::DoLater(z->A(), &d1, nullptr);
    TDoLater::DoLater(y.A(), &d1, nullptr);
    EXPECT_THROW(TDoLater::DoAllNow(), Exception);
    delete z;
    // Destroyed during its call, which then fails.
    auto* w = new TWorker("w", log);
    w->fOnA = [&](TObject*) {
        delete w;
        throw Exception("gone");
    };
    TDoLater::DoLater(w->A(), &d2, nullptr);
    // Clears y.A(d1), left pending by the failed first pass, so that only y.A(d2) remains for y.
    TDoLater::NeverMind(y.A());
    TDoLater::DoLater(y.A(), &d2, nullptr);
    // w's destructor, run inside the failing call, has already withdrawn w.A(d2). The next pass
    // therefore runs only y.A(d2).
    EXPECT_THROW(TDoLater::DoAllNow(), Exception);
    TDoLater::DoAllNow();
    EXPECT_EQ(Joined(log), "z.A(d1) w.A(d2) y.A(d2)");
}

// ---- Delivery through the message loop ------------------------------------------------------
TEST_F(DoLaterTest, ARequestMadeInAMessageHandlerRunsAfterItReturns) {
    // Requests made inside a message handler wait until the handler returns. They are then run
    // from the loop on the main thread, and the duplicate x.A(d1) is coalesced.
    bool onMain = false;
    x.fOnA = [&](TObject*) { onMain = IsMainThread(); };
    HWND w = AllocateHWnd([&](TMessage& m) {
        if (m.Msg != WM_APP) return;
        TDoLater::DoLater(x.A(), &d1, nullptr);
        TDoLater::DoLater(x.A(), &d1, nullptr);
        TDoLater::DoLater(y.A(), &d1, nullptr);
        log.push_back("handler ends");
    });
    PostMessage(w, WM_APP, 0, 0);
    // PostMessage only queues the message, so the handler has not run yet.
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(PumpUntil([&] { return log.size() == 3; }));
    EXPECT_EQ(Joined(log), "handler ends x.A(d1) y.A(d1)");
    EXPECT_TRUE(onMain);
    DeallocateHWnd(w);
}

// The deferred call runs only after the tick handler returns.
TEST_F(DoLaterTest, ARequestMadeInATimerTickRunsAfterTheTick) {
    TTimer timer(nullptr);
    timer.SetInterval(1);
    timer.SetOnTimer([&](TObject*) {
        // Disabling the timer in the first tick keeps later ticks from queuing again.
        timer.SetEnabled(false);
        TDoLater::DoLater(x.B(), &d2, nullptr);
        log.push_back("tick ends");
    });
    EXPECT_TRUE(PumpUntil([&] { return log.size() == 2; }));
    EXPECT_EQ(Joined(log), "tick ends x.B(d2)");
}

// A hundred requests alternate between d2 (even i) and d1 (odd i) and coalesce to 2, with d2 first
// because i = 0 is even. The main thread's loop runs them, never the worker.
TEST_F(DoLaterTest, RequestsFromAWorkerRunOnTheMainThread) {
    std::atomic<int> onMain{0}, offMain{0};
    x.fOnA = [&](TObject*) { (IsMainThread() ? onMain : offMain)++; };
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i)
            TDoLater::DoLater(x.A(), i % 2 ? &d1 : &d2, nullptr);
    });
    worker.join();
    EXPECT_EQ(TDoLater::PendingCount(), 2);
    EXPECT_TRUE(PumpUntil([&] { return onMain.load() == 2; }));
    EXPECT_EQ(offMain.load(), 0);
    EXPECT_EQ(Joined(log), "x.A(d2) x.A(d1)");
}

// When a call fails during a loop pass, the failure is passed once to the show-message handler and
// its request is dropped rather than kept for a retry. The previous handler is restored at the
// end.
TEST_F(DoLaterTest, AFailureInTheLoopIsShownOnceAndItsRequestDropped) {
    Log shown;
    TShowMessageHandler old = SetShowMessageHandler([&](const String& s) { shown.push_back(s); });
    bool fail = true;
    x.fOnA = [&](TObject*) {
        if (fail) {
            fail = false;
            throw Exception("boom");
        }
    };
    TDoLater::DoLater(x.A(), &d1, nullptr);
    EXPECT_TRUE(PumpUntil([&] { return !shown.empty(); }));
    EXPECT_EQ(shown, Log{"boom"});
    EXPECT_EQ(TDoLater::PendingCount(), 0);
    TDoLater::DoLater(y.A(), &d1, nullptr);
    EXPECT_TRUE(PumpUntil([&] { return log.size() == 2; }));
    EXPECT_EQ(Joined(log), "x.A(d1) y.A(d1)");
    SetShowMessageHandler(old);
}

TEST_F(DoLaterTest, ACallThatAlwaysFailsDoesNotHoldBackTheOthers) {
    Log shown;
    TShowMessageHandler old = SetShowMessageHandler([&](const String& s) { shown.push_back(s); });
    // The hook throws on every call, yet it is shown only once, because the dropped request is not
    // run again.
    x.fOnA = [&](TObject*) { throw Exception("always"); };
    Request("x.A(d1) y.A(d1) y.B(d2)");
    EXPECT_TRUE(PumpUntil([&] { return log.size() == 3; }));
    EXPECT_EQ(Joined(log), "x.A(d1) y.A(d1) y.B(d2)");
    // Later requests are served too, and the failing one is not run again by itself.
    Request("y.A(d2)");
    EXPECT_TRUE(PumpUntil([&] { return log.size() == 4; }));
    // An extra loop pass gives any stray rerun of x.A a chance to show up before the log is
    // checked.
    Application()->ProcessMessages();
    EXPECT_EQ(Joined(log), "x.A(d1) y.A(d1) y.B(d2) y.A(d2)");
    EXPECT_EQ(shown, Log{"always"});
    SetShowMessageHandler(old);
}

TEST_F(DoLaterTest, RequestsMadeWhileAFailureIsShownRunAfterTheBox) {
    // The box runs its own loop, which drops the deliveries that arrive meanwhile.
    Log shown;
    // The handler queues y.B(d2) and runs its own message pumping, as a message box would. y.B(d2)
    // must still run, but only after "box closed" is logged.
    TShowMessageHandler old = SetShowMessageHandler([&](const String& s) {
        shown.push_back(s);
        TDoLater::DoLater(y.B(), &d2, nullptr);
        for (int i = 0; i < 3; ++i) Application()->ProcessMessages();
        log.push_back("box closed");
    });
    x.fOnA = [&](TObject*) { throw Exception("boom"); };
    Request("x.A(d1)");
    EXPECT_TRUE(PumpUntil([&] { return log.size() == 3; }));
    EXPECT_EQ(Joined(log), "x.A(d1) box closed y.B(d2)");
    EXPECT_EQ(shown, Log{"boom"});
    SetShowMessageHandler(old);
}

TEST_F(DoLaterTest, AWorkerMayQueueWhileACallWaitsForIt) {
    // The call waits for a worker that queues a request: the queue must not stay locked
    // while the call runs. The wait is bounded so that a fault fails instead of hanging.
    std::thread worker;
    std::atomic<bool> workerDone{false};
    bool finishedInTime = false;
    // The hook starts a worker thread that queues a request, then waits at most 1000 times 5 ms
    // for it to finish. The worker can only finish if the queue is not locked during the call.
    x.fOnA = [&](TObject*) {
        worker = std::thread([&] {
            TDoLater::DoLater(y.B(), &d2, nullptr);
            workerDone = true;
        });
        for (int i = 0; i < 1000 && !workerDone; ++i) Sleep(5);
        finishedInTime = workerDone;
    };
    Request("x.A(d1)");
    TDoLater::DoAllNow();
    // The worker thread was started inside the hook, so it is joined only after the pass returns.
    worker.join();
    EXPECT_TRUE(finishedInTime);
    TDoLater::DoAllNow();
    EXPECT_EQ(Joined(log), "x.A(d1) y.B(d2)");
}

// Random requests, withdrawals, destroyed objects, failing calls, explicit passes and passes
// from the message loop, checked against a model of the queue: what runs, in which order,
// and what stays pending.
TEST_F(DoLaterTest, RandomOperationsMatchAModelOfTheQueue) {
    // The seed is printed and added to every failure trace, so a failing run can be repeated from
    // it.
    const unsigned seed = xo::test::TestSeed();
    std::printf("DoLaterRandom seed %u\n", seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    // pick(n) returns a uniform integer from 0 to n-1.
    auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rng)); };

    Log shown;
    TShowMessageHandler old = SetShowMessageHandler([&](const String& s) { shown.push_back(s); });
    TNamed bad{"bad"}; // calls with this data always fail
    TObject* datas[] = {&d1, &d2, &bad, nullptr};
    // Mirrors one pending request; model keeps them in queue order.
    struct Req {
        TWorker* w;
        bool a;
        TObject* data;
        String Text() const { return w->name + (a ? ".A(" : ".B(") + NameOf(data) + ")"; }
    };
    std::vector<Req> model;
    Log want;
    std::unique_ptr<TWorker> workers[3];
    // Each replacement worker gets a fresh name, w3, w4 and so on after the first three. This
    // keeps log entries from a destroyed worker and its replacement apart.
    int generation = 0;
    auto makeWorker = [&](int i) {
        workers[i] = std::make_unique<TWorker>("w" + std::to_string(generation++), log);
        auto fail = [&bad](TObject* d) {
            if (d == &bad) throw Exception("bad data");
        };
        workers[i]->fOnA = fail;
        workers[i]->fOnB = fail;
    };
    for (int i = 0; i < 3; ++i) makeWorker(i);
    // Removes from the model what NeverMind or a destructor removes from the queue: one method of
    // w for every data object, or both methods.
    auto withdraw = [&](TWorker* w, int method) { // method: 0 A, 1 B, 2 both
        std::erase_if(model, [&](const Req& r) { return r.w == w && (method == 2 || r.a == (method == 0)); });
    };

    for (int step = 0; step < 400; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        TWorker* w = workers[pick(3)].get();
        bool a = pick(2) == 0;
        // Of the ten outcomes, 0 to 3 queue a request, 4 withdraws, 5 replaces a worker, 6 runs an
        // explicit pass, 7 pumps the loop, and 8 or 9 only query.
        switch (pick(10)) {
        case 0: case 1: case 2: case 3: { // queue
            TObject* data = datas[pick(4)];
            TDoLater::DoLater(a ? w->A() : w->B(), data, nullptr);
            bool pending = std::any_of(model.begin(), model.end(),
                                       [&](const Req& r) { return r.w == w && r.a == a && r.data == data; });
            // The model copies the coalescing rule: an equal pending request makes the new one a
            // no-op.
            if (!pending) model.push_back({w, a, data});
            break;
        }
        case 4: // withdraw one method
            TDoLater::NeverMind(a ? w->A() : w->B());
            withdraw(w, a ? 0 : 1);
            break;
        case 5: { // the object goes; its destructor withdraws both methods
            int i = pick(3);
            // The model is updated before make_unique replaces the worker, whose destructor then
            // withdraws both methods from the real queue.
            withdraw(workers[i].get(), 2);
            makeWorker(i);
            break;
        }
        case 6: { // an explicit pass stops at the first failure, which stays first
            bool failed = false;
            try {
                TDoLater::DoAllNow();
            } catch (const Exception&) {
                failed = true;
            }
            size_t ran = 0;
            while (ran < model.size() && model[ran].data != &bad) want.push_back(model[ran++].Text());
            if (ran < model.size()) want.push_back(model[ran].Text());
            EXPECT_EQ(failed, ran < model.size());
            model.erase(model.begin(), model.begin() + std::ptrdiff_t(ran));
            break;
        }
        case 7: { // the message loop runs everything; each failure is shown and dropped
            size_t shownBefore = shown.size();
            int failures = 0;
            // Every request runs once in order, and each one carrying bad data adds exactly one
            // shown message.
            for (const Req& r : model) {
                want.push_back(r.Text());
                failures += r.data == &bad;
            }
            model.clear();
            EXPECT_TRUE(PumpUntil([&] { return TDoLater::PendingCount() == 0; }));
            EXPECT_EQ(int(shown.size() - shownBefore), failures);
            break;
        }
        default: // queries only
            EXPECT_EQ(TDoLater::AlreadyInList(a ? w->A() : w->B(), &d1),
                      std::any_of(model.begin(), model.end(),
                                  [&](const Req& r) { return r.w == w && r.a == a && r.data == &d1; }));
            break;
        }
        // After every step, the real pending count, log and current call must match the model.
        ASSERT_EQ(TDoLater::PendingCount(), int(model.size()));
        ASSERT_EQ(Joined(log), Joined(want));
        ASSERT_EQ(TDoLater::Current(), nullptr);
    }
    // Leave nothing failing behind for the fixture's drain.
    for (auto& w : workers) w.reset();
    Application()->ProcessMessages();
    SetShowMessageHandler(old);
}

// Two TThreadSyncInfo objects made on one thread compare equal, and comparing with null gives
// false. fThreadID holds the low 16 bits of the current thread ID, and an object made on another
// thread compares unequal.
TEST_F(DoLaterTest, TheThreadSyncInfoTellsThreadsApart) {
    TThreadSyncInfo here, again;
    EXPECT_TRUE(here.IsEqual(&again));
    EXPECT_FALSE(here.IsEqual(nullptr));
    EXPECT_EQ(here.fThreadID, uint16_t(GetCurrentThreadId() & 0xFFFF));
    bool equalOnWorker = true;
    std::thread([&] {
        TThreadSyncInfo there;
        equalOnWorker = there.IsEqual(&here);
    }).join();
    EXPECT_FALSE(equalOnWorker);
}

// ---- Fresh processes: the first request, and the end of the process -------------------------
namespace {
// Lives until the statics are destroyed, after the deferred calls' exit step.
struct TExitProbe : TObject {
    // Withdraws all four methods, so nothing queued on the probe is called after it is destroyed.
    ~TExitProbe() override {
        TDoLater::NeverMind(MakeMethod(this, &TExitProbe::Say));
        TDoLater::NeverMind(MakeMethod(this, &TExitProbe::Chain));
        TDoLater::NeverMind(MakeMethod(this, &TExitProbe::Fail));
        TDoLater::NeverMind(MakeMethod(this, &TExitProbe::Exit));
    }
    // The data is cast to TNamed, so Say must only be queued with one of the named members as
    // data.
    void Say(TObject* theData) { std::fprintf(stderr, "%s\n", static_cast<TNamed*>(theData)->name.c_str()); }
    void Fail(TObject*) { throw Exception("failing at exit"); }
    // Queues Say while the exit step is running; the exit test expects that request to be served
    // too.
    void Chain(TObject*) { TDoLater::DoLater(MakeMethod(this, &TExitProbe::Say), &chained, nullptr); }
    // Ends the process from inside a deferred call.
    void Exit(TObject*) { std::exit(0); }
    TNamed ran{"ran at exit"}, chained{"chained at exit"}, never{"never"};
};
// A function-local static is built on first use and destroyed during static destruction.
TExitProbe& Probe() {
    static TExitProbe probe;
    return probe;
}
} // namespace

// Runs in a child process, so this is the process's first request, and it is made from a worker
// thread. The child exits with 0 only if the call ran on the main thread, and its stderr line is
// matched as well.
TEST(DoLaterDeathTest, TheFirstRequestFromAWorkerIsStillServedOnTheMainThread) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Log log;
            TWorker w("w", log);
            std::atomic<bool> onMain{false};
            w.fOnA = [&](TObject*) { onMain = IsMainThread(); };
            std::thread([&] { TDoLater::DoLater(w.A(), nullptr, nullptr); }).join();
            PumpUntil([&] { return !log.empty(); });
            std::fprintf(stderr, "%s on main: %d\n", Joined(log).c_str(), int(onMain.load()));
            std::exit(onMain ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "w.A\\(-\\) on main: 1");
}

// At std::exit the pending calls run once in order. Fail's exception does not change the exit code
// of 0, Say prints its line, and the Say queued by Chain prints after it.
TEST(DoLaterDeathTest, CallsPendingAtExitRunOnceAndTheProcessEndsCleanly) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            TExitProbe& p = Probe();
            TDoLater::DoLater(MakeMethod(&p, &TExitProbe::Fail), nullptr, nullptr);
            TDoLater::DoLater(MakeMethod(&p, &TExitProbe::Say), &p.ran, nullptr);
            TDoLater::DoLater(MakeMethod(&p, &TExitProbe::Chain), nullptr, nullptr);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "ran at exit\nchained at exit");
}

// Exit calls std::exit(0) from inside a pass. The Say still pending then runs during the exit
// step, and the code after the pumping loop is never reached.
TEST(DoLaterDeathTest, TheProcessMayEndFromInsideADeferredCall) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            TExitProbe& p = Probe();
            TDoLater::DoLater(MakeMethod(&p, &TExitProbe::Exit), nullptr, nullptr);
            TDoLater::DoLater(MakeMethod(&p, &TExitProbe::Say), &p.ran, nullptr);
            for (int i = 0; i < 10; ++i)
                Application()->ProcessMessages();
            TDoLater::DoAllNow();
            std::fprintf(stderr, "never\n");
            std::exit(1);
        },
        ::testing::ExitedWithCode(0), "ran at exit");
}
