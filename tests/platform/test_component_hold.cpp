// A component freed while a call into it is under way (a handler of one of its events frees it,
// or its form) stays whole until the call is done and goes from the event loop right after.
#include "platform/plClasses.h"
#include "platform/plControls.h"
#include "platform/plForms.h"
#include "platform/plMessages.h"
#include "platform/plTestInput.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Records its own destruction, and whether it was whole when a handler's caller looked again.
struct Probe : TComponent {
    explicit Probe(TComponent* anOwner, std::vector<Probe*>& aLog) : TComponent(anOwner), log(aLog) {}
    ~Probe() override { log.push_back(this); }
    std::vector<Probe*>& log;
    int value = 7;
};

} // namespace

TEST(ComponentHold, AComponentFreedWhileHeldGoesWhenTheHoldAndTheEventLoopAreDone) {
    std::vector<Probe*> gone;
    auto* owner = new Probe(nullptr, gone);
    auto* p = new Probe(owner, gone);
    {
        xo::TComponentHold hold(p);
        EXPECT_TRUE(xo::TComponentHold::Held(p));
        EXPECT_TRUE(xo::TComponentHold::Held(owner)); // its end would end p too
        delete p;
        EXPECT_TRUE(hold.Freed());
        EXPECT_TRUE(p->FreePending());
        EXPECT_EQ(p->value, 7); // whole, and readable under the sanitizers
        EXPECT_TRUE(gone.empty());
        {
            xo::TComponentHold inner(p); // a nested call into the freed component
            delete p;                    // freed twice from inside: still one destruction
        }
        EXPECT_TRUE(gone.empty());
    }
    EXPECT_TRUE(gone.empty()); // library code that took no hold may still be below
    xo::test::Pump();
    ASSERT_EQ(gone.size(), 1u);
    EXPECT_EQ(gone[0], p);
    EXPECT_EQ(owner->ComponentCount(), 0);
    delete owner;
    EXPECT_EQ(gone.size(), 2u);
}

TEST(ComponentHold, AnOwnerFreedWhileAnOwnedOneIsHeldTakesItAlongOnce) {
    std::vector<Probe*> gone;
    auto* owner = new Probe(nullptr, gone);
    auto* a = new Probe(owner, gone);
    auto* b = new Probe(owner, gone);
    {
        xo::TComponentHold hold(b);
        delete b;     // b first, then its owner: both wait
        delete owner; // b is destroyed once, with or before its owner
        EXPECT_TRUE(hold.Freed());
        EXPECT_TRUE(gone.empty());
        EXPECT_EQ(a->value, 7);
    }
    xo::TComponentHold::FlushFrees();
    EXPECT_EQ(gone.size(), 3u);
    xo::test::Pump(); // the queued flush finds nothing left
    EXPECT_EQ(gone.size(), 3u);
}

TEST(ComponentHold, AFormFreedFromAMouseHandlerOfItsPanelGoesAfterTheEvent) {
    // The panel's handler frees the whole form; the event that called it still finds the panel.
    auto* form = new TForm(nullptr);
    form->SetBounds(0, 0, 200, 100);
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    panel->SetAlign(alClient);
    xo::test::ShowForm(form);
    bool formGone = false, downs = false, ups = false;
    struct Watch : TComponent {
        bool& flag;
        Watch(bool& f) : TComponent(nullptr), flag(f) {}
        void Notification(TComponent*, TOperation op) override {
            if (op == opRemove) flag = true;
        }
    } watch(formGone);
    form->FreeNotification(&watch);
    panel->SetOnMouseDown([&](TObject*, TMouseButton, TShiftState, int, int) {
        downs = true;
        delete form;
        EXPECT_TRUE(formGone);            // told at once
        EXPECT_TRUE(form->ComponentState().Contains(csDestroying));
        EXPECT_TRUE(xo::TComponentHold::Ending(panel)); // with its form
    });
    panel->SetOnMouseUp([&](TObject*, TMouseButton, TShiftState, int, int) { ups = true; });
    // Press and release: the release reaches the window while the form waits to go, or after
    // it went; either way nothing of it is raised.
    xo::test::DblClick(panel, 20, 20);
    EXPECT_TRUE(downs);
    EXPECT_FALSE(ups);
    xo::test::Pump();
    EXPECT_TRUE(formGone);
}

TEST(ComponentHold, ATimerThatFreesItsOwnerFromItsTick) {
    std::vector<Probe*> gone;
    auto* owner = new Probe(nullptr, gone);
    auto* t = new TTimer(owner);
    int ticks = 0;
    t->SetInterval(1);
    t->SetOnTimer([&](TObject*) {
        ++ticks;
        delete owner;
    });
    t->SetEnabled(true);
    for (int i = 0; i < 50 && gone.empty(); ++i) xo::test::Pump(5);
    EXPECT_EQ(ticks, 1);
    ASSERT_EQ(gone.size(), 1u);
    EXPECT_EQ(gone[0], owner);
}
