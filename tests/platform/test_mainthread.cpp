// Main-thread-only state of the platform stops a debug build at once when a worker thread
// touches it, instead of racing with the main thread.
#include "platform/plControls.h"
#include "platform/plGraphics.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

// Runs the work on a new thread and joins it, so the caller goes on only after the work has ended,
// and a death inside the work kills the whole statement under test.
void OnWorker(const std::function<void()>& aWork) {
    std::thread worker(aWork);
    worker.join();
}

TEST(MainThreadOnly, TheMainThreadMayUseEverything) {
    EXPECT_TRUE(xo::OnMainThread());
    xo::AssertMainThread("test state");
    HBRUSH b = CreateSolidBrush(clRed);
    EXPECT_TRUE(DeleteObject(b));
    bool onWorker = true;
    // The lambda writes through a reference and join orders that write before the check, so
    // onWorker holds the worker's own answer.
    OnWorker([&] { onWorker = xo::OnMainThread(); });
    EXPECT_FALSE(onWorker);
}

#ifndef NDEBUG
TEST(MainThreadOnlyDeathTest, WorkersThatTouchMainThreadStateStop) {
    // The "threadsafe" style runs each death check by re-running the test binary, which suits
    // checks that start threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* what;
        std::function<void()> work;
    };
    const Case cases[] = {
        {"the registry of live regions and brushes", [] { DeleteObject(CreateSolidBrush(clRed)); }},
        {"the font cache", [] {
             TFont f;
             f.SetSize(31);
             TCanvas c;
             c.SetFont(&f);
             c.TextWidth("x");
         }},
        {"the registry of live bitmaps", [] { TBitmap b(2, 2); }},
        {"the mouse capture", [] {
             TPanel p(nullptr);
             p.SetMouseCapture(true);
         }},
    };
    // Each case must die with output matching its what text, so the failure names the state that
    // was touched.
    for (const Case& k : cases)
        EXPECT_DEATH(OnWorker(k.work), k.what) << k.what;
}
#endif

} // namespace
