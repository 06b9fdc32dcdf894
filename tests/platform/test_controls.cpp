// Controls: alignment, input in the framework's order, capture, messages, focus and keys.
#include "platform/plControls.h"
#include "platform/plForms.h"
#include "platform/plTestInput.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace xo::test;

namespace {

using Log = std::vector<std::string>;

// Maps a button to the letter used in the logs; any button other than left or right, the middle
// one included, reads "M".
std::string ButtonName(TMouseButton b) {
    return b == mbLeft ? "L" : b == mbRight ? "R" : "M";
}

// A custom control that records every handler it reaches, and its On... events after them.
class TProbe : public TCustomControl {
public:
    // Every On... handler is installed here, so an override's entry is followed by its matching
    // "On..." entry whenever the base method raises that event. The expected logs in the tests
    // rely on this pairing.
    TProbe(TComponent* AOwner, Log& aLog, const std::string& aName = "")
        : TCustomControl(AOwner), log(aLog), name(aName) {
        SetOnMouseDown([this](TObject*, TMouseButton b, TShiftState s, int x, int y) {
            // ssDouble marks the second press of a double click, which the tests see as
            // "OnMouseDown L double".
            Add("OnMouseDown " + ButtonName(b) + (s.Contains(ssDouble) ? " double" : "") + " " + Pos(x, y));
        });
        SetOnMouseUp([this](TObject*, TMouseButton b, TShiftState, int x, int y) {
            Add("OnMouseUp " + ButtonName(b) + " " + Pos(x, y));
        });
        SetOnMouseMove([this](TObject*, TShiftState s, int x, int y) {
            // Only moves with the left button held are logged, so plain hovering between steps
            // leaves no entries while a captured drag still shows up.
            if (s.Contains(ssLeft)) Add("OnMouseMove " + Pos(x, y));
        });
        SetOnClick([this](TObject*) { Add("OnClick"); });
        SetOnDblClick([this](TObject*) { Add("OnDblClick"); });
        SetOnKeyDown([this](TObject*, uint16_t& k, TShiftState) { Add("OnKeyDown " + std::to_string(k)); });
        // The character is logged as its number: 'a' gives 97 and U'ä' gives 228.
        SetOnKeyPress([this](TObject*, char32_t& c) { Add("OnKeyPress " + std::to_string(unsigned(c))); });
        SetOnKeyUp([this](TObject*, uint16_t& k, TShiftState) { Add("OnKeyUp " + std::to_string(k)); });
        SetOnMouseWheel([this](TObject*, TShiftState, int d, TPoint, bool& handled) {
            Add("OnMouseWheel " + std::to_string(d));
            // Marking the wheel as handled stops the message here, so this entry ends the wheel
            // log.
            handled = true;
        });
        SetOnEnter([this](TObject*) { Add("OnEnter"); });
        SetOnExit([this](TObject*) { Add("OnExit"); });
    }
    // Counts Paint calls; tests reset it to zero to measure only the paints caused by later
    // requests.
    int paints = 0;
    // Fill colour used by Paint; setting it before the control is shown decides what the first
    // paint leaves.
    TColor face = clWhite;
    // Returned by WMGetDlgCode. With 0 the probe wants no special keys, so the form handles Tab
    // and the arrows itself. DLGC_WANTARROWS or DLGC_WANTTAB lets those keys reach the probe.
    LRESULT dlgCode = 0;
    // Copies of the messages with Msg 3022 caught by Dispatch, in the order they arrived.
    std::vector<TMessage> custom;

    using TCustomControl::Canvas;

protected:
    // Each override logs and then calls the base, which is where the matching On... event is
    // raised. Dropping the base call would drop that entry along with the framework's own
    // handling.
    void MouseDown(TMouseButton b, TShiftState s, int x, int y) override {
        Add("MouseDown " + ButtonName(b) + " " + Pos(x, y));
        TCustomControl::MouseDown(b, s, x, y);
    }
    void MouseUp(TMouseButton b, TShiftState s, int x, int y) override {
        Add("MouseUp " + ButtonName(b));
        TCustomControl::MouseUp(b, s, x, y);
    }
    void Click() override {
        Add("Click");
        TCustomControl::Click();
    }
    void DblClick() override {
        Add("DblClick");
        TCustomControl::DblClick();
    }
    void KeyDown(uint16_t& k, TShiftState s) override {
        Add("KeyDown " + std::to_string(k));
        TCustomControl::KeyDown(k, s);
    }
    void KeyPress(char32_t& c) override {
        Add("KeyPress " + std::to_string(unsigned(c)));
        TCustomControl::KeyPress(c);
    }
    void KeyUp(uint16_t& k, TShiftState s) override {
        Add("KeyUp " + std::to_string(k));
        TCustomControl::KeyUp(k, s);
    }
    bool DoMouseWheel(TShiftState s, int d, TPoint p) override {
        Add("DoMouseWheel " + std::to_string(d));
        return TCustomControl::DoMouseWheel(s, d, p);
    }
    // Fills the whole client rectangle, so any pixel drawn outside Paint returns to face after the
    // next paint.
    void Paint() override {
        ++paints;
        Canvas()->Brush()->SetColor(face);
        Canvas()->FillRect(ClientRect());
    }
    void WMGetDlgCode(TWMGetDlgCode& m) override { m.SetResult(dlgCode); }
    // 3022 is WM_USER (1024) + 1998, the number posted in the messages test. It is stored and
    // returned before the base Dispatch, so no framework handler sees it.
    void Dispatch(TMessage& m) override {
        if (m.Msg == 3022) {
            custom.push_back(m);
            return;
        }
        TCustomControl::Dispatch(m);
    }

private:
    // A non-empty name prefixes each entry, as in "a: OnEnter", so several probes can share one
    // log.
    void Add(const std::string& s) { log.push_back(name.empty() ? s : name + ": " + s); }
    static std::string Pos(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
    Log& log;
    std::string name;
};

// A form shown offscreen, freed with the test.
struct Shown {
    std::unique_ptr<TForm> form;
    // Bounds are set before showing. The form has no owner and is freed when this object goes.
    Shown(int w = 300, int h = 200) : form(std::make_unique<TForm>(nullptr)) {
        form->SetBounds(40, 30, w, h);
    }
    // ShowForm is what puts the form on screen; the repaint test shows that form->Show() alone
    // does not.
    void Show() { ShowForm(form.get()); }
};

// Turns left, top, width and height into edges: R(40, 50, 210, 125) is TRect(40, 50, 250, 175).
TRect R(int l, int t, int w, int h) {
    return TRect(l, t, l + w, t + h);
}

} // namespace

// ---- Alignment ------------------------------------------------------------------------------
TEST(Controls, ChildrenAlignTopBottomLeftRightThenClientWhateverTheirCreationOrder) {
    // With no outer bevel the parent's full 300 x 200 is available to its children.
    TPanel parent(nullptr);
    parent.SetBevelOuter(bvNone);
    parent.SetBounds(0, 0, 300, 200);
    struct Case {
        const char* name;
        TAlign align;
        int size;
        TRect before; // in the 300 x 200 parent
        TRect after;  // once the parent is 400 x 300
    };
    // top1 and top2 take 20 + 30 rows and bottom takes the last 25 (y 175), leaving 125 rows from
    // y 50. Left takes x 0-39, right takes x 250-299, and client gets 40..250, width 210. At 400 x
    // 300 the middle band is 300 - 75 = 225 high, right moves to 350, and client width is 400 - 90
    // = 310.
    const Case cases[] = {
        // Created first, but placed last: the client takes what the others leave.
        {"client", alClient, 0, R(40, 50, 210, 125), R(40, 50, 310, 225)},
        {"right", alRight, 50, R(250, 50, 50, 125), R(350, 50, 50, 225)},
        {"left", alLeft, 40, R(0, 50, 40, 125), R(0, 50, 40, 225)},
        {"bottom", alBottom, 25, R(0, 175, 300, 25), R(0, 275, 400, 25)},
        {"top1", alTop, 20, R(0, 0, 300, 20), R(0, 0, 400, 20)},
        {"top2", alTop, 30, R(0, 20, 300, 30), R(0, 20, 400, 30)}, // after top1: created later
    };
    std::vector<TPanel*> made;
    for (const Case& c : cases) {
        auto* p = new TPanel(&parent);
        // The size comes before the align, so the aligned extent (height for top and bottom, width
        // for left and right) is c.size; client ignores it.
        p->SetBounds(0, 0, c.size, c.size);
        p->SetAlign(c.align);
        // The parent is set last, after the align, and each child is still placed by its kind
        // whatever order it was created in.
        p->SetParent(&parent);
        made.push_back(p);
    }
    for (size_t i = 0; i < made.size(); ++i)
        EXPECT_EQ(made[i]->BoundsRect(), cases[i].before) << cases[i].name;
    // Resizing the parent realigns every child at once.
    parent.SetBounds(0, 0, 400, 300);
    for (size_t i = 0; i < made.size(); ++i)
        EXPECT_EQ(made[i]->BoundsRect(), cases[i].after) << cases[i].name;
}

TEST(Controls, AlignmentFollowsPositionsAndVisibility) {
    TPanel parent(nullptr);
    parent.SetBevelOuter(bvNone);
    parent.SetBounds(0, 0, 200, 100);
    auto* a = new TPanel(&parent);
    auto* b = new TPanel(&parent);
    for (TPanel* p : {a, b}) {
        p->SetHeight(10);
        p->SetAlign(alTop);
        p->SetParent(&parent);
    }
    EXPECT_EQ(a->Top(), 0);
    EXPECT_EQ(b->Top(), 10);
    // Moved by the application to the other's place, or shown again there: it goes first.
    b->SetTop(0);
    EXPECT_EQ(b->Top(), 0);
    EXPECT_EQ(a->Top(), 10);
    // A hidden control leaves its place to the others.
    b->Hide();
    EXPECT_EQ(a->Top(), 0);
    b->Show();
    EXPECT_EQ(b->Top(), 0);
    EXPECT_EQ(a->Top(), 10);
    // A left-aligned splitter-like bar placed right of a left pane stays right of it.
    auto* pane = new TPanel(&parent);
    pane->SetWidth(60);
    pane->SetAlign(alLeft);
    pane->SetParent(&parent);
    auto* bar = new TPanel(&parent);
    bar->SetWidth(3);
    bar->SetAlign(alLeft);
    bar->SetParent(&parent);
    // Left 57 falls inside the pane's span, so the parent keeps the bar after the pane: x 0-59 for
    // the pane and 60-62 for the bar. Both start at y 20, below the 10 + 10 rows of a and b, and
    // get 100 - 20 = 80 rows.
    bar->SetLeft(57);
    EXPECT_EQ(pane->BoundsRect(), R(0, 20, 60, 80));
    EXPECT_EQ(bar->BoundsRect(), R(60, 20, 3, 80));
    pane->SetWidth(100); // a splitter resizing its pane
    // Widening the pane pushes the bar right, to x 100.
    EXPECT_EQ(bar->Left(), 100);
}

TEST(Controls, PanelAlignsInsideItsBevelsAndBorder) {
    TPanel parent(nullptr);
    // The default raised outer bevel of 1, the border of 2 and the lowered inner bevel of 1 inset
    // children by 4 on every side, so 100 x 80 gives TRect(4, 4, 96, 76).
    parent.SetBounds(0, 0, 100, 80); // raised outer bevel of 1
    parent.SetBorderWidth(2);
    parent.SetBevelInner(bvLowered);
    auto* c = new TPanel(&parent);
    c->SetAlign(alClient);
    c->SetParent(&parent);
    EXPECT_EQ(c->BoundsRect(), TRect(4, 4, 96, 76));
    // The single border's frame of 2 shrinks the client area to 96 x 76, and the child is inset 4
    // within it: 96 - 4 = 92 and 76 - 4 = 72.
    parent.SetBorderStyle(bsSingle); // a sunken frame of 2 around the client area
    EXPECT_EQ(parent.ClientRect(), TRect(0, 0, 96, 76));
    EXPECT_EQ(c->BoundsRect(), TRect(4, 4, 92, 72));
}

TEST(Controls, DisabledAlignmentRealignsOnceWhenEnabled) {
    TPanel parent(nullptr);
    parent.SetBevelOuter(bvNone);
    parent.SetBounds(0, 0, 200, 100);
    auto* c = new TPanel(&parent);
    c->SetParent(&parent);
    int resizes = 0;
    // Counts resizes to show that changes made while alignment is disabled move the child once,
    // not once per change.
    c->SetOnResize([&](TObject*) { ++resizes; });
    // Between DisableAlign and EnableAlign neither the new align nor the parent's resize moves the
    // child; EnableAlign applies both in one pass.
    parent.DisableAlign();
    c->SetAlign(alClient);
    parent.SetBounds(0, 0, 300, 100);
    EXPECT_EQ(resizes, 0);
    parent.EnableAlign();
    EXPECT_EQ(c->BoundsRect(), R(0, 0, 300, 100));
    EXPECT_EQ(resizes, 1);
}

// ---- Input ----------------------------------------------------------------------------------
TEST(Controls, MouseReachesTheHandlersInTheFrameworksOrder) {
    Log log;
    Shown s;
    auto* p = new TProbe(s.form.get(), log);
    p->SetBounds(10, 10, 100, 80);
    p->SetParent(s.form.get());
    s.Show();

    // The framework's order puts Click and OnClick after the press handlers and before MouseUp.
    Click(p, 10, 12);
    EXPECT_EQ(log, (Log{"MouseDown L 10,12", "OnMouseDown L 10,12", "Click", "OnClick", "MouseUp L",
                        "OnMouseUp L 10,12"}));
    log.clear();
    // A double click is one full click, then DblClick and a second press flagged ssDouble; there
    // is no second Click.
    DblClick(p, 5, 6);
    EXPECT_EQ(log, (Log{"MouseDown L 5,6", "OnMouseDown L 5,6", "Click", "OnClick", "MouseUp L",
                        "OnMouseUp L 5,6", "DblClick", "OnDblClick", "MouseDown L 5,6",
                        "OnMouseDown L double 5,6", "MouseUp L", "OnMouseUp L 5,6"}));
    log.clear();
    // A release outside the control is no click; the right button clicks nothing.
    MouseDown(p, mbLeft, 20, 20);
    // The helper moves the pointer to 150,20 first, outside the 100-wide probe. That is why a move
    // is logged and no Click follows.
    MouseUp(p, mbLeft, 150, 20); // the pointer moves there first
    // The right button logs only its down and up, with no Click.
    Click(p, 30, 30, mbRight);
    EXPECT_EQ(log, (Log{"MouseDown L 20,20", "OnMouseDown L 20,20", "OnMouseMove 150,20", "MouseUp L",
                        "OnMouseUp L 150,20", "MouseDown R 30,30", "OnMouseDown R 30,30", "MouseUp R",
                        "OnMouseUp R 30,30"}));
    log.clear();
    // One notch down is -WHEEL_DELTA, logged as -120; DoMouseWheel runs first and then raises
    // OnMouseWheel.
    Wheel(p, 50, 40, -WHEEL_DELTA);
    EXPECT_EQ(log, (Log{"DoMouseWheel -120", "OnMouseWheel -120"}));
}

TEST(Controls, KeysReachTheFocusedControlAsDownPressUp) {
    Log log;
    Shown s;
    auto* p = new TProbe(s.form.get(), log);
    p->SetBounds(10, 10, 100, 80);
    p->SetParent(s.form.get());
    s.Show();
    // Showing the form gave the probe the focus, hence the leading OnEnter. 'A' without Shift
    // gives key 65 and character 97; with Shift, 'B' gives 66 as both key and character.
    PressKey(p, 'A');
    PressKey(p, 'B', {ssShift});
    // With dlgCode 0 the key-down goes to the form, which navigates, so only KeyUp 37 reaches the
    // probe. VK_DELETE makes no character, so it has no KeyPress.
    PressKey(p, VK_LEFT); // not wanted by the control: the form navigates and nothing arrives
    PressKey(p, VK_DELETE);
    EXPECT_EQ(log, (Log{"OnEnter", "KeyDown 65", "OnKeyDown 65", "KeyPress 97", "OnKeyPress 97", "KeyUp 65",
                        "OnKeyUp 65", "KeyDown 66", "OnKeyDown 66", "KeyPress 66", "OnKeyPress 66",
                        "KeyUp 66", "OnKeyUp 66", "KeyUp 37", "OnKeyUp 37", "KeyDown 46", "OnKeyDown 46",
                        "KeyUp 46", "OnKeyUp 46"}));
    log.clear();
    // Once the probe claims the arrows, the key-down of VK_LEFT reaches it; there is still no
    // KeyPress.
    p->dlgCode = DLGC_WANTARROWS;
    PressKey(p, VK_LEFT);
    // The test expects key code 222 for this character and a KeyPress of 228, its code point.
    TypeChar(p, U'ä');
    EXPECT_EQ(log, (Log{"KeyDown 37", "OnKeyDown 37", "KeyUp 37", "OnKeyUp 37", "KeyDown 222",
                        "OnKeyDown 222", "KeyPress 228", "OnKeyPress 228", "KeyUp 222", "OnKeyUp 222"}));
}

TEST(Controls, TabMovesTheFocusInTabOrderUnlessTheControlWantsIt) {
    Log log;
    Shown s;
    TProbe* p[3];
    for (int i = 0; i < 3; ++i) {
        // Named a, b and c so each log entry shows which probe got it.
        p[i] = new TProbe(s.form.get(), log, std::string(1, char('a' + i)));
        p[i]->SetBounds(10 + 60 * i, 10, 50, 50);
        p[i]->SetTabStop(true);
        p[i]->SetParent(s.form.get());
    }
    // Moving b to tab order 0 gives the order b, a, c.
    p[1]->SetTabOrder(0); // b, a, c
    s.Show();
    EXPECT_TRUE(p[1]->Focused()); // the first in tab order, when the form is activated
    log.clear();
    // Tab's key-down goes to the form, which moves the focus: b gets OnExit, a gets OnEnter, and
    // the key-up then lands on a, the new focus.
    PressKey(p[1], VK_TAB);
    EXPECT_TRUE(p[0]->Focused());
    // Shift+Tab moves the focus back from a to b in the same way.
    PressKey(p[0], VK_TAB, {ssShift});
    EXPECT_TRUE(p[1]->Focused());
    EXPECT_EQ(log, (Log{"b: OnExit", "a: OnEnter", "a: KeyUp 9", "a: OnKeyUp 9", "a: OnExit", "b: OnEnter",
                        "b: KeyUp 9", "b: OnKeyUp 9"}));
    // The form's ActiveControl follows these keyboard focus changes.
    EXPECT_EQ(s.form->ActiveControl(), p[1]);
    log.clear();
    // Wanting Tab makes it an ordinary key for b: down, press (character 9) and up, and the focus
    // stays put.
    p[1]->dlgCode = DLGC_WANTTAB;
    PressKey(p[1], VK_TAB);
    EXPECT_TRUE(p[1]->Focused());
    EXPECT_EQ(log, (Log{"b: KeyDown 9", "b: OnKeyDown 9", "b: KeyPress 9", "b: OnKeyPress 9", "b: KeyUp 9",
                        "b: OnKeyUp 9"}));
    // Hidden or disabled controls cannot take the focus.
    p[2]->SetEnabled(false);
    // A disabled control cannot take the focus: CanFocus is false and SetFocus throws instead of
    // doing nothing.
    EXPECT_FALSE(p[2]->CanFocus());
    EXPECT_THROW(p[2]->SetFocus(), Exception);
}

TEST(Controls, MouseCaptureKeepsMovesOutsideTheControl) {
    Log log;
    Shown s;
    auto* a = new TProbe(s.form.get(), log, "a");
    a->SetBounds(10, 10, 100, 80);
    a->SetParent(s.form.get());
    auto* b = new TProbe(s.form.get(), log, "b");
    b->SetBounds(150, 10, 100, 80);
    b->SetParent(s.form.get());
    s.Show();
    // Pressing the left button captures the mouse to a, and releasing it ends the capture.
    MouseDown(a, mbLeft, 50, 40);
    EXPECT_TRUE(a->MouseCapture());
    // Both moves go to a, in a's coordinates, even over b and outside the window; b logs nothing.
    MouseMove(a, 160, 40);  // over b
    MouseMove(a, 400, -20); // outside the window
    MouseUp(a, mbLeft, 400, -20);
    EXPECT_FALSE(a->MouseCapture());
    EXPECT_EQ(log, (Log{"a: MouseDown L 50,40", "a: OnMouseDown L 50,40", "a: OnMouseMove 160,40",
                        "a: OnMouseMove 400,-20", "a: MouseUp L", "a: OnMouseUp L 400,-20"}));
}

namespace {
// A windowless control that records its mouse messages.
class TGraphicProbe : public TGraphicControl {
public:
    // Its handlers do not call the base, so no On... events fire and only these entries appear.
    TGraphicProbe(TComponent* AOwner, Log& aLog) : TGraphicControl(AOwner), log(aLog) {}
    int paints = 0;

protected:
    void MouseDown(TMouseButton, TShiftState, int x, int y) override {
        log.push_back("g down " + std::to_string(x) + "," + std::to_string(y));
    }
    void MouseMove(TShiftState s, int x, int y) override {
        if (s.Contains(ssLeft)) log.push_back("g move " + std::to_string(x) + "," + std::to_string(y));
    }
    void MouseUp(TMouseButton, TShiftState, int x, int y) override {
        log.push_back("g up " + std::to_string(x) + "," + std::to_string(y));
    }
    void Click() override { log.push_back("g click"); }
    void Paint() override {
        ++paints;
        Canvas()->Brush()->SetColor(clRed);
        Canvas()->FillRect(TRect(0, 0, Width(), Height()));
        Canvas()->Brush()->SetColor(clBlue);
        // Only the 5 x 5 corner at 0..4 falls inside the control; the rest is clipped.
        Canvas()->FillRect(TRect(-50, -50, 5, 5)); // clipped to the control
    }

private:
    Log& log;
};
} // namespace

TEST(Controls, WindowlessControlsGetTheMouseThroughTheirParentAndPaintOnIt) {
    Log log;
    Shown s;
    auto* host = new TProbe(s.form.get(), log, "host");
    // The host probe is the windowed parent; g has no window and is drawn onto the host.
    host->SetBounds(0, 0, 200, 150);
    host->SetParent(s.form.get());
    auto* g = new TGraphicProbe(s.form.get(), log);
    g->SetBounds(20, 30, 40, 20);
    g->SetParent(host);
    s.Show();
    // The helpers take g's own coordinates, and g receives its mouse input in those same
    // coordinates.
    Click(g, 5, 6);
    MouseDown(g, mbLeft, 1, 1);
    // 100,50 lies outside g (40 x 20), yet the capture from the press keeps the move with g.
    MouseMove(g, 100, 50); // captured: still the windowless control
    MouseUp(g, mbLeft, 100, 50);
    // A click on the host away from g reaches the host itself.
    Click(host, 150, 100);
    EXPECT_EQ(log, (Log{"g down 5,6", "g click", "g up 5,6", "g down 1,1", "g move 100,50", "g up 100,50",
                        "host: MouseDown L 150,100", "host: OnMouseDown L 150,100", "host: Click",
                        "host: OnClick", "host: MouseUp L", "host: OnMouseUp L 150,100"}));
    // g covers host pixels 20..59 by 30..49. Columns 19 and 60 are the host's white, the blue
    // corner covers 20..24 by 30..34, and the rest is red.
    EXPECT_EQ(ShownPixel(host, 19, 30), clWhite);
    EXPECT_EQ(ShownPixel(host, 20, 30), clBlue);
    EXPECT_EQ(ShownPixel(host, 25, 35), clRed);
    EXPECT_EQ(ShownPixel(host, 59, 49), clRed);
    EXPECT_EQ(ShownPixel(host, 60, 49), clWhite);
    EXPECT_EQ(ShownPixel(g, 0, 0), clBlue);
}

// ---- Messages -------------------------------------------------------------------------------
TEST(Controls, AMessagePostedToTheHandleReachesWndProcFromTheLoop) {
    Log log;
    TProbe p(nullptr, log);
    // The window handle is created on the first call to Handle, not at construction.
    EXPECT_FALSE(p.HandleAllocated());
    HWND h = p.Handle();
    EXPECT_TRUE(p.HandleAllocated());
    // FindControl maps the handle back to its control.
    EXPECT_EQ(FindControl(h), &p);
    ASSERT_TRUE(PostMessage(h, WM_USER + 1998, 7, 8));
    // Posting only queues the message; nothing is delivered until the loop runs.
    EXPECT_TRUE(p.custom.empty());
    Pump();
    ASSERT_EQ(p.custom.size(), 1u);
    EXPECT_EQ(p.custom[0].Msg, 3022u);
    EXPECT_EQ(p.custom[0].WParam, 7u);
    EXPECT_EQ(p.custom[0].LParam, 8);
    // Perform delivers at once and returns the handler's result, here dlgCode 0.
    EXPECT_EQ(p.Perform(WM_GETDLGCODE, 0, 0), 0);
}

TEST(Controls, MessagesPostedToAFreedControlAreDropped) {
    Log log;
    auto* p = new TProbe(nullptr, log);
    HWND h = p->Handle();
    // One message is queued before the control is freed.
    PostMessage(h, 3022, 0, 0);
    delete p;
    // Deleting the control destroys its window, so later posts fail and Pump must drop the queued
    // message instead of delivering it to the freed object.
    EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(PostMessage(h, 3022, 0, 0));
    Pump();
}

// ---- Painting -------------------------------------------------------------------------------
TEST(Controls, InvalidateLeadsToExactlyOnePaintWhenTheLoopRuns) {
    Log log;
    Shown s;
    auto* p = new TProbe(s.form.get(), log);
    p->SetBounds(10, 10, 50, 50);
    p->SetParent(s.form.get());
    s.Show();
    // Pump(20) turns the loop enough for the first paint; at least one is expected.
    Pump(20);
    EXPECT_GE(p->paints, 1);
    p->paints = 0;
    // Three invalidations are merged: they cost no paint until the loop runs, and then exactly
    // one.
    p->Invalidate();
    p->Invalidate();
    p->Invalidate();
    EXPECT_EQ(p->paints, 0);
    Pump(20);
    EXPECT_EQ(p->paints, 1);
    // Update paints what is marked at once; Repaint marks and paints.
    p->Invalidate();
    // Update paints the pending region at once without the loop, and Repaint invalidates and
    // paints at once, so the later Pump finds nothing left to paint.
    p->Update();
    EXPECT_EQ(p->paints, 2);
    p->Repaint();
    EXPECT_EQ(p->paints, 3);
    Pump(20);
    EXPECT_EQ(p->paints, 3);
}

TEST(Controls, DrawingOutsideAPaintShowsAtOnceAndTwiceInPenModeNotRestores) {
    Log log;
    Shown s;
    auto* p = new TProbe(s.form.get(), log);
    p->SetBounds(10, 10, 60, 40);
    p->SetParent(s.form.get());
    s.Show();
    ASSERT_EQ(ShownPixel(p, 5, 5), clWhite);
    TCanvas* c = p->Canvas();
    // pmNot inverts whatever lies under the pen and bsClear leaves the inside untouched. Only the
    // outline over 2..19 by 2..9 turns from white to black, and 5,5 stays white.
    c->Pen()->SetMode(pmNot);
    c->Brush()->SetStyle(bsClear);
    c->Rectangle(2, 2, 20, 10);
    EXPECT_EQ(ShownPixel(p, 2, 2), clBlack);
    EXPECT_EQ(ShownPixel(p, 19, 9), clBlack);
    EXPECT_EQ(ShownPixel(p, 5, 5), clWhite);
    Pump();
    TBitmap screen;
    // Render reads the form's shown composition, which checks that drawing outside Paint reached
    // the screen; the offset 10 is the probe's position on the form.
    Render(s.form.get(), &screen);
    EXPECT_EQ(screen.Canvas()->Pixels(10 + 2, 10 + 2), clBlack); // shown, not only drawn
    // Inverting the same outline again brings it back to white.
    c->Rectangle(2, 2, 20, 10);
    EXPECT_EQ(ShownPixel(p, 2, 2), clWhite);
    EXPECT_EQ(ShownPixel(p, 19, 9), clWhite);
    // The next paint replaces what was drawn outside it.
    c->Pen()->SetMode(pmCopy);
    c->Brush()->SetColor(clGreen);
    c->FillRect(TRect(0, 0, 10, 10));
    EXPECT_EQ(ShownPixel(p, 1, 1), clGreen);
    // Invalidating repaints with face, which covers the green drawn outside Paint.
    p->Invalidate();
    Pump(20);
    EXPECT_EQ(ShownPixel(p, 1, 1), clWhite);
}

TEST(Controls, TheParentsDeviceContextInvertsTwiceToNothing) {
    Log log;
    Shown s;
    auto* p = new TProbe(s.form.get(), log);
    p->SetBounds(0, 0, 100, 100);
    // Silver is set before Show, so the first paint fills with it.
    p->face = clSilver;
    p->SetParent(s.form.get());
    s.Show();
    // A device context taken straight from the window, outside any paint.
    HDC dc = GetDCEx(p->Handle(), nullptr, DCX_CACHE | DCX_CLIPSIBLINGS | DCX_LOCKWINDOWUPDATE);
    ASSERT_NE(dc, nullptr);
    // DSTINVERT over columns 40..42 turns silver C0C0C0 into 3F3F3F and leaves column 43 alone;
    // the second identical PatBlt restores silver.
    PatBlt(dc, 40, 0, 3, 100, DSTINVERT);
    EXPECT_EQ(ShownPixel(p, 41, 50), RGB(0x3F, 0x3F, 0x3F));
    EXPECT_EQ(ShownPixel(p, 43, 50), clSilver);
    PatBlt(dc, 40, 0, 3, 100, DSTINVERT);
    EXPECT_EQ(ShownPixel(p, 41, 50), clSilver);
    // The first ReleaseDC returns 1, and releasing the same context again returns 0.
    EXPECT_EQ(ReleaseDC(p->Handle(), dc), 1);
    EXPECT_EQ(ReleaseDC(p->Handle(), dc), 0);
}

TEST(Controls, PanelsDrawBevelsAndACentredCaption) {
    // The first panel keeps the default raised outer bevel; the second is lowered and has a
    // caption.
    Shown s(200, 100);
    auto* panel = new TPanel(s.form.get());
    panel->SetBounds(0, 0, 120, 40);
    panel->SetParent(s.form.get());
    auto* lowered = new TPanel(s.form.get());
    lowered->SetBounds(0, 50, 120, 40);
    lowered->SetBevelOuter(bvLowered);
    lowered->SetCaption("Caption");
    lowered->SetParent(s.form.get());
    s.Show();
    TColor light = ColorToRGB(clBtnHighlight), dark = ColorToRGB(clBtnShadow), face = ColorToRGB(clBtnFace);
    struct Probe {
        TPanel* panel;
        int x, y;
        TColor expected;
    };
    // A raised bevel of 1 has highlight on the top row and left column and shadow on the bottom
    // row and right column; the corners 0,39 and 119,0 go to the shadow, and the inside is face. A
    // lowered bevel swaps highlight and shadow.
    const Probe probes[] = {
        {panel, 0, 0, light},  {panel, 0, 38, light},     {panel, 0, 39, dark},  {panel, 118, 0, light},
        {panel, 119, 0, dark}, {panel, 119, 39, dark},    {panel, 1, 1, face},   {panel, 60, 20, face},
        {lowered, 0, 0, dark}, {lowered, 119, 39, light}, {lowered, 1, 1, face},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(ShownPixel(p.panel, p.x, p.y), p.expected) << p.x << "," << p.y;
    // The caption: ink in the middle rows, none near the top and bottom bevels.
    TBitmap b;
    Render(lowered, &b);
    // The starting values lie outside the panel, so a missing caption leaves inkBottom at -1 and
    // fails the assert below.
    int inkTop = 40, inkBottom = -1, inkLeft = 120, inkRight = -1;
    // Columns 0, 1, 118 and 119 are skipped so that bevel pixels never count as ink.
    for (int y = 0; y < 40; ++y)
        for (int x = 2; x < 118; ++x)
            if (b.Canvas()->Pixels(x, y) == clBlack) {
                inkTop = std::min(inkTop, y);
                inkBottom = std::max(inkBottom, y);
                inkLeft = std::min(inkLeft, x);
                inkRight = std::max(inkRight, x);
            }
    ASSERT_GE(inkBottom, 0);
    // The centre of the ink box must lie within 3 rows of 19.5 and within 2 columns of 59.5, the
    // middle of the 120 x 40 panel.
    EXPECT_NEAR((inkTop + inkBottom) / 2.0, 19.5, 3);
    EXPECT_NEAR((inkLeft + inkRight) / 2.0, 59.5, 2);
}

namespace {
// Paints every pixel itself: never erases, invalidates instead (as the offscreen surface does),
// claims the arrow keys through CM_WANTCONTROLKEY and records focus notices.
class TNoErase : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    // Counters and the Sender list read by the tests below.
    int paints = 0;
    int erases = 0;
    std::vector<TWinControl*> focusNotices;

protected:
    void Paint() override {
        ++paints;
        Canvas()->Brush()->SetColor(clNavy);
        Canvas()->FillRect(ClientRect());
    }
    // Instead of filling the background, it marks the client area for painting without erasing and
    // returns 1 to report the erase as done; the test checks this causes no second paint.
    void WMEraseBkgnd(TWMEraseBkgnd& m) override {
        ++erases;
        TRect r = ClientRect();
        InvalidateRect(Handle(), &r, false);
        m.SetResult(1);
    }
    void CMWantSpecialKey(TCMWantSpecialKey& m) override {
        // Claims VK_LEFT through VK_DOWN, the four arrow keys, and refuses every other key.
        m.SetResult(m.CharCode() >= VK_LEFT && m.CharCode() <= VK_DOWN ? 1 : 0);
    }
    void CMFocusChanged(TCMFocusChanged& m) override {
        // Records the sender of every focus notice, then lets the base handle it.
        focusNotices.push_back(m.Sender());
        TCustomControl::CMFocusChanged(m);
    }
};
} // namespace

TEST(Controls, AnEraseHandlerThatInvalidatesInsteadCostsNoSecondPaint) {
    Shown s;
    auto* c = new TNoErase(s.form.get());
    c->SetBounds(0, 0, 80, 60);
    c->SetParent(s.form.get());
    s.Show();
    Pump(20);
    // The first show gives one erase and one paint; the resize adds one of each, and the new
    // corner 119,59 is navy.
    EXPECT_EQ(c->erases, 1);
    EXPECT_EQ(c->paints, 1);
    c->SetBounds(0, 0, 120, 60); // a new size erases and paints once more
    Pump(20);
    EXPECT_EQ(c->erases, 2);
    EXPECT_EQ(c->paints, 2);
    EXPECT_EQ(ShownPixel(c, 119, 59), clNavy);
}

// As with Qt's repaint, a window shown but not yet on screen is painted when it appears, once,
// whatever was asked of it in between (a Repaint right after Show would otherwise paint it
// twice). A hidden window still paints its picture when asked.
TEST(Controls, ARepaintBeforeTheWindowIsOnScreenWaitsForIt) {
    Shown s;
    auto* c = new TNoErase(s.form.get());
    c->SetBounds(0, 0, 80, 60);
    c->SetParent(s.form.get());
    // Show alone leaves the window off screen, so Repaint and Update paint nothing yet; ShowForm
    // and the loop then give exactly one paint.
    s.form->Show(); // on screen once the window system says so, at the next turn of the loop
    c->Repaint();
    c->Update();
    EXPECT_EQ(c->paints, 0);
    ShowForm(s.form.get());
    Pump(20);
    EXPECT_EQ(c->paints, 1);
    EXPECT_EQ(ShownPixel(c, 79, 59), clNavy);
    // Once the window is on screen, Repaint paints at once.
    c->Repaint(); // on screen: at once
    EXPECT_EQ(c->paints, 2);
    s.form->Hide();
    // A hidden form still paints at once, into the picture it keeps.
    c->Repaint(); // hidden: at once too, into the picture it keeps
    EXPECT_EQ(c->paints, 3);
}

TEST(Controls, EveryControlOfTheFormHearsWhereTheFocusWent) {
    Log log;
    Shown s;
    auto* watcher = new TNoErase(s.form.get());
    watcher->SetBounds(0, 0, 50, 50);
    watcher->SetParent(s.form.get());
    auto* p = new TProbe(s.form.get(), log);
    p->SetBounds(60, 0, 50, 50);
    p->SetTabStop(true);
    p->SetParent(s.form.get());
    auto* q = new TProbe(s.form.get(), log);
    q->SetBounds(120, 0, 50, 50);
    q->SetTabStop(true);
    q->SetParent(s.form.get());
    s.Show();
    // Notices from showing are cleared; focusing q must then give the watcher exactly one notice
    // naming q, once the loop runs.
    watcher->focusNotices.clear();
    q->SetFocus();
    Pump();
    EXPECT_EQ(watcher->focusNotices, std::vector<TWinControl*>{q});
    // The arrows it claims reach it; the form does not navigate with them.
    watcher->SetTabStop(true);
    watcher->SetFocus();
    Pump();
    log.clear();
    PressKey(watcher, VK_RIGHT);
    EXPECT_TRUE(watcher->Focused());
}

TEST(Controls, AnExceptionInAHandlerIsReportedAndTheLoopGoesOn) {
    Shown s;
    auto* p = new TPanel(s.form.get());
    p->SetBounds(0, 0, 100, 100);
    p->SetParent(s.form.get());
    int clicks = 0;
    // Each click counts, then throws; the exception's message ends up with the show-message
    // handler.
    p->SetOnClick([&](TObject*) {
        ++clicks;
        throw Exception("Handler failed");
    });
    s.Show();
    std::vector<String> shown;
    // The replacement collects messages instead of showing them, and the old handler it returns is
    // restored before the assertions.
    TShowMessageHandler old = SetShowMessageHandler([&](const String& m) { shown.push_back(m); });
    Click(p, 10, 10);
    Click(p, 10, 10);
    SetShowMessageHandler(old);
    // Both clicks ran, so the first exception did not stop the second click from being delivered.
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(shown, (std::vector<String>{"Handler failed", "Handler failed"}));
}

TEST(Controls, BadRequestsAreRefusedOrClamped) {
    TPanel a(nullptr);
    auto* b = new TPanel(&a);
    b->SetParent(&a);
    auto* c = new TPanel(&a);
    c->SetParent(b);
    // Making a the child of its own grandchild, or of itself, would form a cycle; both throw and
    // leave the tree as it was.
    EXPECT_THROW(a.SetParent(c), Exception);
    EXPECT_THROW(a.SetParent(&a), Exception);
    EXPECT_EQ(c->Parent(), b);
    // Controls holds direct children only. a has b alone (c belongs to b), so index 0 is b and
    // indices -1 and 1 give nullptr.
    EXPECT_EQ(a.Controls(-1), nullptr);
    EXPECT_EQ(a.Controls(1), nullptr);
    EXPECT_EQ(a.Controls(0), b);
    // Negative width and height are clamped to zero, giving the empty TRect(5, 5, 5, 5).
    c->SetBounds(5, 5, -10, -20);
    EXPECT_EQ(c->BoundsRect(), TRect(5, 5, 5, 5));
    auto* d = new TPanel(&a);
    d->SetParent(&a);
    // The tab order is clamped to 0..count-1 among a's two children b and d, so 99 becomes 1 and
    // -5 becomes 0.
    d->SetTabOrder(99);
    EXPECT_EQ(d->TabOrder(), 1);
    d->SetTabOrder(-5);
    EXPECT_EQ(d->TabOrder(), 0);
    // Null handles are refused without a crash, giving null, false or 0.
    EXPECT_EQ(FindControl(nullptr), nullptr);
    EXPECT_EQ(GetDC(nullptr), nullptr);
    EXPECT_FALSE(InvalidateRect(nullptr, nullptr, true));
    EXPECT_EQ(ReleaseDC(nullptr, nullptr), 0);
    // a was never shown and has no window, so ShownPixel gives CLR_INVALID.
    EXPECT_EQ(ShownPixel(&a, 0, 0), CLR_INVALID); // no window yet, nothing shown
}

// ---- Drawing over the child windows ---------------------------------------------------------

// A form with two plain panes side by side, as a splitter sits between them.
struct TwoPanes {
    Shown s{300, 200};
    TPanel* left;
    TPanel* right;
    // A white form with a red pane at x 0..99, a white gap at 100..102 and a blue pane at
    // 103..299, all full height.
    TwoPanes() {
        s.form->SetColor(clWhite);
        left = Pane(R(0, 0, 100, 200), clRed);
        right = Pane(R(103, 0, 197, 200), clBlue);
        s.Show();
    }
    TPanel* Pane(const TRect& r, TColor color) {
        auto* p = new TPanel(s.form.get());
        // No bevel, so every pane pixel is its colour and probes need no margin.
        p->SetBevelOuter(bvNone);
        p->SetColor(color);
        p->SetBoundsRect(r);
        p->SetParent(s.form.get());
        return p;
    }
    HWND Wnd() { return s.form->Handle(); }
    // What the user sees at a point of the form: our composition, the shown picture with the
    // overlays, and Qt's own composition of the widgets must agree.
    TColor Seen(int x, int y) {
        TBitmap b;
        Render(s.form.get(), &b);
        TColor rendered = b.Canvas()->Pixels(x, y);
        // Picks the control under x: the left pane below 100, the right pane from 103, and the
        // form in the gap.
        TControl* at = x < 100 ? static_cast<TControl*>(left) : x >= 103 ? static_cast<TControl*>(right) : s.form.get();
        // Only x is offset, because both panes start at y 0.
        int ox = at == s.form.get() ? 0 : at->Left();
        EXPECT_EQ(ShownPixel(at, x - ox, y), rendered) << "at " << x << "," << y;
        // The screen is the third source; all three must agree with the rendered colour.
        EXPECT_EQ(ScreenPixel(s.form.get(), x, y), rendered) << "at " << x << "," << y;
        return rendered;
    }
};

TColor Inverted(TColor c) {
    // XOR with 0x00FFFFFF flips the red, green and blue bytes, as DSTINVERT does to a pixel, and
    // keeps the top byte zero.
    return ColorToRGB(c) ^ 0x00FFFFFF;
}

TEST(Controls, AContextThatDoesNotClipChildrenInvertsOverThePanes) {
    TwoPanes f;
    // Without DCX_CLIPCHILDREN the context draws over the child panes too.
    HDC dc = GetDCEx(f.Wnd(), nullptr, DCX_CACHE | DCX_CLIPSIBLINGS | DCX_LOCKWINDOWUPDATE);
    ASSERT_NE(dc, nullptr);
    // Columns 95..106 are the last five of the left pane, the three-column gap and the first four
    // of the right pane; 94 and 107 stay untouched.
    PatBlt(dc, 95, 0, 12, 200, DSTINVERT); // over the left pane, the gap and the right pane
    struct Probe {
        int x, y;
        TColor expected;
    };
    const Probe drawn[] = {{94, 50, clRed},           {95, 50, Inverted(clRed)},   {99, 199, Inverted(clRed)},
                           {101, 50, Inverted(clWhite)}, {103, 0, Inverted(clBlue)}, {106, 50, Inverted(clBlue)},
                           {107, 50, clBlue}};
    for (const Probe& p : drawn)
        EXPECT_EQ(f.Seen(p.x, p.y), ColorToRGB(p.expected)) << p.x << "," << p.y;
    // The second inversion removes every trace, over the panes and the gap alike.
    PatBlt(dc, 95, 0, 12, 200, DSTINVERT);
    for (const Probe& p : drawn)
        EXPECT_EQ(f.Seen(p.x, p.y), ColorToRGB(p.x < 100 ? clRed : p.x < 103 ? clWhite : clBlue));
    // ReleaseDC returns 1 for a held context.
    EXPECT_EQ(ReleaseDC(f.Wnd(), dc), 1);
}

TEST(Controls, AnInvertedFigureOverAPaneSurvivesThePanesRepaint) {
    TwoPanes f;
    // Clips siblings but not children, so the figure covers the end of the left pane, the gap and
    // the start of the right pane.
    HDC dc = GetDCEx(f.Wnd(), nullptr, DCX_CACHE | DCX_CLIPSIBLINGS);
    PatBlt(dc, 90, 10, 20, 5, DSTINVERT);
    // The pane repaints green under the figure. Rows 10..14 must show inverted green, so the
    // figure stays over the fresh paint, while row 20 below it is plain green.
    f.left->SetColor(clGreen); // the pane repaints under the figure
    f.left->Invalidate();
    Pump(20);
    EXPECT_EQ(f.Seen(92, 12), ColorToRGB(Inverted(clGreen)));
    EXPECT_EQ(f.Seen(92, 20), ColorToRGB(clGreen));
    // The second inversion, over the repainted pane, leaves plain green and blue.
    PatBlt(dc, 90, 10, 20, 5, DSTINVERT); // drawn again: no trace left
    EXPECT_EQ(f.Seen(92, 12), ColorToRGB(clGreen));
    EXPECT_EQ(f.Seen(105, 12), ColorToRGB(clBlue));
    ReleaseDC(f.Wnd(), dc);
}

TEST(Controls, WhatWasDrawnOverThePanesGoesWithTheLastContext) {
    TwoPanes f;
    // Two cached contexts on the same window share one overlay over the panes.
    HDC a = GetDCEx(f.Wnd(), nullptr, DCX_CACHE);
    HDC b = GetDCEx(f.Wnd(), nullptr, DCX_CACHE);
    HBRUSH green = CreateSolidBrush(clGreen);
    // FillRect draws in copy mode across both panes, over x 10..209 and rows 10..14.
    FillRect(a, R(10, 10, 200, 5), green); // copy mode too
    EXPECT_EQ(f.Seen(50, 12), ColorToRGB(clGreen));
    EXPECT_EQ(f.Seen(150, 12), ColorToRGB(clGreen));
    // Context b inverts rows 100..103 from x 20 to 219 into the same overlay.
    PatBlt(b, 20, 100, 200, 4, DSTINVERT); // a second context sees and adds to the same overlay
    EXPECT_EQ(f.Seen(50, 101), ColorToRGB(Inverted(clRed)));
    // Releasing a while b is held keeps everything drawn, a's green included. Only releasing the
    // last context drops the overlay and leaves plain red and blue panes.
    EXPECT_EQ(ReleaseDC(f.Wnd(), a), 1);
    EXPECT_EQ(f.Seen(50, 12), ColorToRGB(clGreen)); // b still holds it
    EXPECT_EQ(ReleaseDC(f.Wnd(), b), 1);
    EXPECT_EQ(f.Seen(50, 12), ColorToRGB(clRed));
    EXPECT_EQ(f.Seen(150, 101), ColorToRGB(clBlue));
    DeleteObject(green);
}

TEST(Controls, AContextThatClipsChildrenDrawsUnderThem) {
    TwoPanes f;
    // DCX_CLIPCHILDREN keeps the drawing off the panes: column 97 of the left pane stays red, and
    // only the gap at 101 shows inverted white.
    HDC dc = GetDCEx(f.Wnd(), nullptr, DCX_CACHE | DCX_CLIPCHILDREN);
    PatBlt(dc, 95, 0, 12, 200, DSTINVERT);
    EXPECT_EQ(f.Seen(97, 50), ColorToRGB(clRed));
    EXPECT_EQ(f.Seen(101, 50), ColorToRGB(Inverted(clWhite)));
    ReleaseDC(f.Wnd(), dc);
}

TEST(Controls, AContextOverChildrenOutlivesItsWindowSafely) {
    auto f = std::make_unique<TwoPanes>();
    HWND wnd = f->Wnd();
    HDC dc = GetDCEx(wnd, nullptr, DCX_CACHE);
    PatBlt(dc, 0, 0, 300, 200, DSTINVERT);
    // The window shrinks to 150 x 120 while the context is held; the second full inversion then
    // leaves no trace, so 50,50 on the left pane is red.
    f->s.form->SetBounds(40, 30, 150, 120); // the window shrinks while the context is held
    Pump(20);
    PatBlt(dc, 0, 0, 300, 200, DSTINVERT);
    EXPECT_EQ(f->Seen(50, 50), ColorToRGB(clRed));
    // Once the window is destroyed, drawing through the held context fails. Releasing it still
    // returns 1, and the dead handle gives no new context.
    f.reset(); // the window goes while the context is held
    EXPECT_FALSE(PatBlt(dc, 0, 0, 10, 10, DSTINVERT));
    EXPECT_EQ(ReleaseDC(wnd, dc), 1);
    EXPECT_EQ(GetDCEx(wnd, nullptr, DCX_CACHE), nullptr);
}
