/*
 * Checks the platform's message and timer layer from the main thread. Windows made by AllocateHWnd
 * get posted messages only when the event loop runs and sent messages at once, and after
 * DeallocateHWnd they refuse both. Messages posted by a worker are handled on the main thread.
 * Timers tick on the main thread, survive being freed or failing in their own tick, and go with
 * their owner. PumpUntil drives Application()->ProcessMessages for tests that wait for later
 * delivery.
 */
#include "platform/plForms.h"
#include "platform/plMessages.h"
#include "platform/plThreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include <sys/resource.h>
#include <vector>

namespace {
// Runs the event loop until cond holds or about two seconds passed.
template <typename F>
bool PumpUntil(F cond) {
    // The sleep comes only while cond still fails, so a met condition costs no wait, and 400
    // rounds of 5 ms give the two seconds.
    for (int i = 0; i < 400 && !cond(); ++i) {
        Application()->ProcessMessages();
        if (!cond()) Sleep(5);
    }
    // Checked once more, so the caller can tell a met condition from the rounds running out.
    return cond();
}
} // namespace

TEST(Messages, PostedMessagesArriveLaterInOrder) {
    std::vector<uint32_t> got;
    HWND w = AllocateHWnd([&](TMessage& m) { got.push_back(m.Msg); });
    // Message i carries i in WParam and -i in LParam, but the handler records only Msg, so the
    // order check rests on WM_APP to WM_APP+4.
    for (uint32_t i = 0; i < 5; ++i) EXPECT_TRUE(PostMessage(w, WM_APP + i, i, -LPARAM(i)));
    EXPECT_TRUE(got.empty()); // nothing runs before the loop does
    // One pass is expected to deliver all five queued messages in posting order.
    Application()->ProcessMessages();
    EXPECT_EQ(got, (std::vector<uint32_t>{WM_APP, WM_APP + 1, WM_APP + 2, WM_APP + 3, WM_APP + 4}));
    DeallocateHWnd(w);
}

TEST(Messages, AMessagePostedInsideAHandlerRunsAfterThatHandlerReturns) {
    std::vector<String> log;
    HWND w = nullptr;
    w = AllocateHWnd([&](TMessage& m) {
        if (m.Msg == WM_APP) {
            // Posted while this handler runs, so it is expected to be queued rather than
            // dispatched nested inside it, which the log order proves.
            PostMessage(w, WM_APP + 1, 0, 0);
            log.push_back("first handler ends");
        } else {
            log.push_back("second");
        }
    });
    PostMessage(w, WM_APP, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return log.size() == 2; }));
    EXPECT_EQ(log, (std::vector<String>{"first handler ends", "second"}));
    DeallocateHWnd(w);
}

TEST(Messages, SendMessageAnswersTheResultAndDeadWindowsAreRefused) {
    // The result is WParam*2+LParam, so 20 and 2 give 42.
    HWND w = AllocateHWnd([](TMessage& m) { m.Result = LRESULT(m.WParam * 2 + m.LParam); });
    EXPECT_EQ(SendMessage(w, WM_USER, 20, 2), 42);
    // Queued before the window dies; the later ProcessMessages must drop it instead of calling the
    // freed handler.
    PostMessage(w, WM_USER, 1, 1);
    DeallocateHWnd(w);
    EXPECT_FALSE(IsWindow(w));
    EXPECT_FALSE(PostMessage(w, WM_USER, 0, 0));
    EXPECT_EQ(SendMessage(w, WM_USER, 1, 1), 0);
    EXPECT_FALSE(PostMessage(nullptr, WM_USER, 0, 0));
    Application()->ProcessMessages(); // the message queued before destruction is dropped
    // A null handle is expected to be ignored.
    DeallocateHWnd(nullptr);
}

TEST(Messages, AWindowMayDestroyItselfInItsHandler) {
    int calls = 0;
    HWND w = nullptr;
    w = AllocateHWnd([&](TMessage&) {
        ++calls;
        // The handler frees its own window, so the second queued message must be dropped and calls
        // stays at 1 across two passes.
        DeallocateHWnd(w);
    });
    PostMessage(w, WM_APP, 0, 0);
    PostMessage(w, WM_APP, 0, 0);
    Application()->ProcessMessages();
    Application()->ProcessMessages();
    EXPECT_EQ(calls, 1);
}

TEST(Messages, MessagesPostedFromAWorkerArriveOnTheMainThread) {
    std::atomic<int> onMain{0}, offMain{0};
    // The handler counts by the thread it runs on, so all 100 posts from the worker must land in
    // onMain.
    HWND w = AllocateHWnd([&](TMessage&) { (IsMainThread() ? onMain : offMain)++; });
    std::thread t([&] {
        for (int i = 0; i < 100; ++i) PostMessage(w, WM_APP, 0, 0);
    });
    t.join();
    // Waits for all 100, since delivery may take several pump passes.
    ASSERT_TRUE(PumpUntil([&] { return onMain.load() == 100; }));
    EXPECT_EQ(offMain.load(), 0);
    DeallocateHWnd(w);
}

TEST(Timers, TickOnTheMainThreadUntilDisabled) {
    TTimer timer(nullptr);
    int ticks = 0;
    bool allOnMain = true;
    timer.SetInterval(10);
    timer.SetOnTimer([&](TObject* sender) {
        EXPECT_EQ(sender, &timer);
        allOnMain = allOnMain && IsMainThread();
        // Disabling inside the third tick must stop the timer; the five later rounds, each
        // sleeping 12 ms against a 10 ms interval, give it room to tick again if it did not stop.
        if (++ticks == 3) timer.SetEnabled(false);
    });
    ASSERT_TRUE(PumpUntil([&] { return ticks >= 3; }));
    for (int i = 0; i < 5; ++i) {
        Sleep(12);
        Application()->ProcessMessages();
    }
    EXPECT_EQ(ticks, 3);
    EXPECT_TRUE(allOnMain);
}

TEST(Timers, ATimerFreedInItsOwnTickDoesNotCrash) {
    auto* timer = new TTimer(nullptr);
    bool fired = false;
    timer->SetInterval(5);
    timer->SetOnTimer([&](TObject*) {
        fired = true;
        // The timer is freed inside its own tick; the extra pass checks that no pending tick
        // reaches the freed timer.
        delete timer;
    });
    ASSERT_TRUE(PumpUntil([&] { return fired; }));
    Application()->ProcessMessages();
}

TEST(Timers, AnExceptionInATickIsShownAndTheTimerGoesOn) {
    std::vector<String> shown;
    auto old = SetShowMessageHandler([&](const String& s) { shown.push_back(s); });
    TTimer timer(nullptr);
    int ticks = 0;
    timer.SetInterval(2);
    timer.SetOnTimer([&](TObject*) {
        ++ticks;
        // An Exception is expected to be shown by its message and any other thrown value by a
        // fixed text, while the timer keeps ticking into the third call.
        if (ticks == 1) throw Exception("first tick failed");
        if (ticks == 2) throw 42; // not even a std::exception
        timer.SetEnabled(false);
    });
    EXPECT_TRUE(PumpUntil([&] { return ticks >= 3; }));
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(shown, (std::vector<String>{"first tick failed", "Unknown exception in a timer"}));

    // A timer that frees itself in a tick that then fails.
    auto* selfFreeing = new TTimer(nullptr);
    bool fired = false;
    selfFreeing->SetInterval(2);
    selfFreeing->SetOnTimer([&](TObject*) {
        fired = true;
        // The timer is gone before the throw, so the shown text must come from the exception
        // alone.
        delete selfFreeing;
        throw Exception("freed and failed");
    });
    EXPECT_TRUE(PumpUntil([&] { return fired; }));
    Application()->ProcessMessages();
    EXPECT_EQ(shown.back(), "freed and failed");
    SetShowMessageHandler(old);
}

TEST(Timers, OwnedTimerGoesWithItsOwner) {
    auto* owner = new TComponent(nullptr);
    auto* timer = new TTimer(owner);
    timer->SetInterval(1);
    timer->SetOnTimer([](TObject*) {});
    delete owner; // frees the timer; AddressSanitizer checks that nothing leaks or runs later
    // Sleeping past the 1 ms interval makes a tick due, so a timer that outlived its owner would
    // fire in the next pass.
    Sleep(5);
    Application()->ProcessMessages();
}

TEST(ModalLoops, AModalFormSleepsUntilAnEventArrives) {
    // A loop that polls for events without blocking never gives up the processor by itself;
    // one that sleeps in the event dispatcher does, while it waits for the timer.
    auto voluntarySwitches = [] {
        rusage u{};
        // RUSAGE_THREAD limits the count to this thread, so switches made by other threads cannot
        // pass the check.
        getrusage(RUSAGE_THREAD, &u);
        return u.ru_nvcsw;
    };
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 100, 60);
    TTimer timer(nullptr);
    // The 300 ms interval gives the modal loop time to block; the tick disables the timer and ends
    // the loop with mrOk, which ShowModal returns.
    timer.SetInterval(300);
    timer.SetOnTimer([&](TObject*) {
        timer.SetEnabled(false);
        form->SetModalResult(mrOk);
    });
    const long before = voluntarySwitches();
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_GE(voluntarySwitches() - before, 1);
}

TEST(ShowMessageTest, AHandlerCapturesTheText) {
    std::vector<String> shown;
    auto old = SetShowMessageHandler([&](const String& s) { shown.push_back(s); });
    ShowMessage("UpdateSubColumns exception: boom");
    SetShowMessageHandler(old);
    EXPECT_EQ(shown, std::vector<String>{"UpdateSubColumns exception: boom"});
}

TEST(ApplicationTest, HeadlessTestsRunOnTheOffscreenPlatform) {
    EXPECT_EQ(Application()->PlatformName(), "offscreen");
    EXPECT_FALSE(Application()->HasDisplay());
    EXPECT_TRUE(IsMainThread());
}
