// Application handlers that free the schedule, or its form, from inside the event they handle:
// from a call of the application (a write of a time, a column removed or added, the first
// shown column set), from the user's mouse and keys, from a paint, from the sub-column layout.
// What was running stops there quietly: no event is raised afterwards, nothing of the freed
// schedule is read (the sanitizers watch), and the application goes on.
#include "SchemaTestKit.h"

#include <functional>
#include <string>

using namespace schematest;

namespace {
// Build makes a fresh schedule and Spy hooks every event. FreeFromHandler is what the handler
// under test calls, and CheckTheApplicationGoesOn checks the late count and that a new schedule
// still works. The flags decide when the free happens and what is freed.
class HandlersThatFree : public SchemaFixture {
protected:
    // A schedule of four columns with a time in column 1, and two overlapping times in
    // column 2 (the first drawn by the application), in the view asked for.
    void Build(bool flip) {
        // The form is made only when missing: a case that frees the form leaves it empty, and the
        // next Build needs a new one.
        if (!form) {
            form = std::make_unique<TForm>(nullptr);
            form->SetBounds(0, 0, 700, 500);
            xo::test::ShowForm(form.get());
        }
        s = new TxoSchema(form.get());
        s->SetParent(form.get());
        s->SetAlign(alClient);
        s->SetFlipView(flip);
        for (int i = 0; i < 4; ++i) Col("C" + std::to_string(i))->SetWidth(60);
        // Window shows 8:00 to 18:00, so every time built here falls inside the scale.
        Window(At(8), At(18));
        t0 = Time(1, At(9), At(11));
        t1 = Time(2, At(10), At(12));
        t1->SetStyle(tssUser);
        Time(2, At(10, 30), At(12, 30));
        Paint();
        // Each new schedule starts with nothing freed, FreeFromHandler inert until armed, and no
        // late calls counted.
        freed = false;
        armed = false;
        after = 0;
        Spy();
    }
    // Every event of the schedule counts the calls that come after it was freed.
    void Spy() {
        // spy returns a generic lambda that takes any arguments, so one helper fits every event
        // signature. The events whose handlers must return a value are written out below.
        auto spy = [this](const char* name) {
            return [this, name](auto&&...) { Late(name); };
        };
        s->OnChangeDataEntity_SchemaTime = spy("change");
        s->OnSchemaMouseDown = spy("mouse down");
        s->OnSchemaMouseMove = spy("mouse move");
        s->OnSchemaMouseUp = spy("mouse up");
        s->OnSelectionChanged_SchemaTime = spy("selection of a time");
        s->OnSelectionChanged = spy("selection");
        s->OnSchemaHintInfo = spy("hint");
        s->OnScalerChange = spy("scaler");
        s->OnTopLeftColumnChange = spy("first shown column");
        s->OnDrawBackground = spy("background");
        s->OnDrawForeground = spy("foreground");
        s->OnDrawTimeContent = spy("time content");
        s->OnCollisionDetected = spy("collision");
        s->OnDeleteItem_Column = spy("column deleted");
        s->OnInsertItem_Column = spy("column inserted");
        s->OnContentChanged_Column = spy("columns changed");
        s->OnSwitchCol = spy("switch");
        s->OnValueChanged_SchemaTime = spy("value");
        s->OnContentChanged_SchemaTime = spy("times changed");
        s->OnDeleteItem_SchemaTime = spy("time deleted");
        s->OnInsertItem_SchemaTime = spy("time inserted");
        // It returns true and leaves runDefault as it was.
        s->OnIsVisible = [this](TxoSchema_ComBasic*, TxoDataEntity_SchemaTime*, bool&) {
            Late("visibility");
            return true;
        };
        s->OnGetDrawingRect = [this](TxoSchema_ComBasic*, TxoDataEntity_SchemaTime*, TRect&) {
            Late("drawing rectangle");
            return true;
        };
        s->OnHeaderFromColumn = [this](int i) {
            Late("caption");
            return "C" + std::to_string(i);
        };
    }
    // Calls before the free are expected and ignored; only those after it are counted and named.
    void Late(const char* name) {
        if (!freed) return;
        ++after;
        lateNames += std::string(name) + " ";
    }
    // Called by the handler under test: once armed, frees the schedule or its form.
    void FreeFromHandler() {
        // A second call after the free means the schedule raised the same event again once it was
        // gone, so it counts as late.
        if (freed) {
            Late("the freeing handler");
            return;
        }
        // While unarmed it does nothing, so setup steps that raise the same event do not free the
        // schedule early.
        if (!armed) return;
        freed = true;
        // s is cleared before the free, so the test never reads the freed pointer. With freeForm
        // only the form is reset, and the schedule, made with the form as its owner, is expected
        // to go with it.
        TxoSchema* gone = s;
        s = nullptr;
        if (freeForm)
            form.reset();
        else
            delete gone;
    }
    // Deferred calls and layouts run, also when the schedule goes meanwhile.
    void SettleSafely() {
        // Pumping goes on while TimeDistinctGenericThread reports work (asked only while the
        // schedule exists) or deferred calls are pending. The wait is capped at 10 seconds so a
        // stuck case cannot hang the run, and 5 more pumps follow.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        do {
            xo::test::Pump(2);
        } while (((s && s->TimeDistinctGenericThread()) || TDoLater::PendingCount() > 0) &&
                 std::chrono::steady_clock::now() < until);
        xo::test::Pump(5);
    }
    // A press and, when the control is still there, its release.
    void Press(int X, int Y) {
        // The area is taken before the press, because the press may free it. After a free,
        // ReleaseButtons is used instead of a MouseUp sent to the freed control.
        TControl* area = s->SchemaArea();
        xo::test::MouseDown(area, mbLeft, X, Y);
        if (freed)
            xo::test::ReleaseButtons();
        else
            xo::test::MouseUp(area, mbLeft, X, Y);
    }
    void Key(uint16_t aKey, TShiftState aShift = {}) {
        TWinControl* area = s->SchemaArea();
        xo::test::KeyDown(area, aKey, aShift);
        // KeyUp is sent only while the schedule still exists.
        if (!freed) xo::test::KeyUp(area, aKey, aShift);
    }
    // This is the middle of the time's rectangle, halved by integer division.
    TPoint Middle(TxoDataEntity_SchemaTime* t) {
        const TRect r = RectOf(t);
        return TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    // The application goes on: a new schedule on the form (a new form when that went) takes
    // a time and a click, and paints it.
    void CheckTheApplicationGoesOn(const std::string& name) {
        // If the handler never fired, the schedule is deleted here, so the next Build starts on a
        // form of its own.
        EXPECT_TRUE(freed) << name;
        if (!freed) delete s; // the next case gets the whole form
        EXPECT_EQ(after, 0) << name << ": events raised after the schedule was freed: " << lateNames;
        lateNames.clear();
        s = nullptr;
        Build(false);
        s->OnChangeDataEntity_SchemaTime = nullptr;
        // The click at t0's middle must select it, which shows that the new schedule takes mouse
        // input after the old one was freed.
        xo::test::Click(s->SchemaArea(), Middle(t0).X, Middle(t0).Y);
        Paint();
        EXPECT_TRUE(t0->Selected()) << name;
        delete s;
        s = nullptr;
    }

    // Set by Build: t0 is in column 1, and t1 is the first of the two overlapping times in column
    // 2.
    TxoDataEntity_SchemaTime* t0 = nullptr;
    TxoDataEntity_SchemaTime* t1 = nullptr;
    // freed is set once the free has happened, and armed decides whether FreeFromHandler acts at
    // all.
    bool freed = false;
    bool armed = false;
    bool freeForm = false;
    int after = 0;
    std::string lateNames;
};

// The application's object whose deferred call adds a column.
class TColumnAdder : public TObject {
public:
    // The test sets this before the deferred call runs; while it is null, Add does nothing.
    TxoSchema* fSchema = nullptr;
    // MakeMethod binds this member as the deferred call, and its argument is unused.
    void Add(TObject*) {
        if (fSchema) fSchema->AddColumn();
    }
};
} // namespace

TEST_F(HandlersThatFree, FreedFromEachOfItsHandlersTheScheduleStopsQuietly) {
    // The test starts without the fixture's form and schedule, and Build makes its own.
    form.reset();
    s = nullptr;
    using TInstall = std::function<void(TxoSchema*, const std::function<void()>& free)>;
    auto onChange = [](TxoSchema* s, const std::function<void()>& free) {
        s->OnChangeDataEntity_SchemaTime = [free](TxoSchema_ComBasic*, TxoDataEntity_SchemaTime*) { free(); };
    };
    auto onPaintHooks = [](TxoSchema* s, const std::function<void()>& free) {
        s->OnDrawBackground = [free](TxoSchema_ComBasic*, const TRect&, TCanvas*) { free(); };
    };
    struct Case {
        const char* name;
        TInstall install;
        std::function<void()> trigger;
    };
    TColumnAdder adder;
    const Case cases[] = {
        {"change, from SetStartStopDateAndCol", onChange,
         [this] { s->SetStartStopDateAndCol(t0, At(13), At(14), 1); }},
        {"change, from a drag's release", onChange,
         [this] {
             const TPoint p = Middle(t0);
             // The drag moves 40 pixels along the time axis, down in the normal view and right in
             // the flipped one, through a midpoint in two moves.
             const TPoint q = s->FlipView() ? TPoint(p.X + 40, p.Y) : TPoint(p.X, p.Y + 40);
             xo::test::MouseDown(s->SchemaArea(), mbLeft, p.X, p.Y);
             xo::test::MouseMove(s->SchemaArea(), (p.X + q.X) / 2, (p.Y + q.Y) / 2);
             xo::test::MouseMove(s->SchemaArea(), q.X, q.Y);
             xo::test::MouseUp(s->SchemaArea(), mbLeft, q.X, q.Y);
         }},
        {"change, from a stretch", onChange,
         [this] {
             TRect r;
             s->RectFromDataEntity(s->FlipView(), t0, r);
             // The press lands 2 pixels inside the time's end edge (the bottom normally, the right
             // when flipped), and the drag pulls that edge 40 pixels further.
             const TPoint p = s->FlipView() ? TPoint(r.Right - 2, (r.Top + r.Bottom) / 2)
                                            : TPoint((r.Left + r.Right) / 2, r.Bottom - 2);
             const TPoint q = s->FlipView() ? TPoint(p.X + 40, p.Y) : TPoint(p.X, p.Y + 40);
             xo::test::MouseDown(s->SchemaArea(), mbLeft, p.X, p.Y);
             xo::test::MouseMove(s->SchemaArea(), q.X, q.Y);
             xo::test::MouseUp(s->SchemaArea(), mbLeft, q.X, q.Y);
         }},
        {"change, from Ctrl+arrow", onChange,
         [this] {
             t0->SetSelected(true);
             // 40 is the down-arrow key code; Ctrl+down on the selected t0 is expected to write a
             // change.
             Key(40, {ssCtrl});
         }},
        {"mouse down",
         [](TxoSchema* s, const std::function<void()>& free) {
             s->OnSchemaMouseDown = [free](TObject*, TMouseButton, TShiftState, int, int) { free(); };
         },
         [this] {
             const TPoint p = Middle(t0);
             Press(p.X, p.Y);
         }},
        {"selection, on a press",
         [](TxoSchema* s, const std::function<void()>& free) {
             s->OnSelectionChanged_SchemaTime = [free](TObject*, TxoDataList*, TxoDataEntity*) { free(); };
         },
         [this] {
             const TPoint p = Middle(t0);
             Press(p.X, p.Y);
         }},
        {"selection, on an arrow key",
         [](TxoSchema* s, const std::function<void()>& free) {
             s->OnSelectionChanged_SchemaTime = [free](TObject*, TxoDataList*, TxoDataEntity*) { free(); };
         },
         [this] {
             // Disarmed while t0 is selected, since selecting raises the same event; only the
             // arrow key's own selection change may free.
             armed = false;
             t0->SetSelected(true);
             armed = true;
             Key(40);
         }},
        {"hint, on a hover",
         [](TxoSchema* s, const std::function<void()>& free) {
             s->OnSchemaHintInfo = [free](TxoSchema_ComBasic*, TxoDataEntity_SchemaTime*, TDateTime, TDateTime, int,
                                          int) { free(); };
         },
         [this] {
             const TPoint p = Middle(t0);
             // The first move goes, disarmed, to a point away from the times, so the move onto t0
             // that follows is a new hover.
             armed = false;
             xo::test::MouseMove(s->SchemaArea(), 2, 2);
             armed = true;
             xo::test::MouseMove(s->SchemaArea(), p.X, p.Y);
         }},
        {"hint, on an arrow key",
         [](TxoSchema* s, const std::function<void()>& free) {
             s->OnSchemaHintInfo = [free](TxoSchema_ComBasic*, TxoDataEntity_SchemaTime*, TDateTime, TDateTime, int,
                                          int) { free(); };
         },
         [this] { Key(39); }},
        {"scaler change",
         [](TxoSchema* s, const std::function<void()>& free) {
             s->OnScalerChange = [free](TObject*) { free(); };
         },
         [this] {
             // The scale's stop changes, and the queue is drained so that a deferred scaler-change
             // event also runs.
             s->Scaler()->SetStop(At(20));
             SettleSafely();
         }},
        {"first shown column, set by the application",
         [](TxoSchema* s, const std::function<void()>& free) {
             s->OnTopLeftColumnChange = [free](TObject*) { free(); };
         },
         [this] { s->Columns()->SetTopLeftCol(1); }},
        {"background hook", onPaintHooks,
         [this] {
             s->SchemaArea()->Invalidate();
             xo::test::Pump(5);
         }},
        {"visibility, in a paint",
         [](TxoSchema* s, const std::function<void()>& free) {
             s->OnIsVisible = [free](TxoSchema_ComBasic*, TxoDataEntity_SchemaTime*, bool&) {
                 free();
                 return true;
             };
         },
         [this] {
             s->SchemaArea()->Invalidate();
             xo::test::Pump(5);
         }},
        {"visibility, in the layout",
         [](TxoSchema* s, const std::function<void()>& free) {
             s->OnIsVisible = [free](TxoSchema_ComBasic*, TxoDataEntity_SchemaTime*, bool&) {
                 free();
                 return true;
             };
         },
         [this] {
             s->UpdateSubColumns();
             SettleSafely();
         }},
        {"foreground hook",
         [](TxoSchema* s, const std::function<void()>& free) {
             s->OnDrawForeground = [free](TxoSchema_ComBasic*, const TRect&, TCanvas*) { free(); };
         },
         [this] {
             s->SchemaArea()->Invalidate();
             xo::test::Pump(5);
         }},
        {"time content hook",
         [](TxoSchema* s, const std::function<void()>& free) {
             s->OnDrawTimeContent = [free](TxoSchema_ComBasic*, TxoDataEntity_SchemaTime*, const TRect&, TCanvas*) {
                 free();
             };
         },
         [this] {
             s->SchemaArea()->Invalidate();
             xo::test::Pump(5);
         }},
        {"collision",
         [](TxoSchema* s, const std::function<void()>& free) {
             s->OnCollisionDetected = [free](TxoSchema_ComBasic*, TxoDataEntity_SchemaTime*, int) { free(); };
         },
         [this] {
             // The two overlapping times in column 3 are added unarmed. The wait then pumps until
             // the handler frees the schedule, or until 10 seconds pass.
             armed = false;
             Time(3, At(9), At(11));
             Time(3, At(10), At(12));
             armed = true;
             // The layout may wait for a thread of its own to be free.
             const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
             while (!freed && std::chrono::steady_clock::now() < until) xo::test::Pump(5);
         }},
        {"column deleted",
         [](TxoSchema* s, const std::function<void()>& free) {
             s->OnDeleteItem_Column = [free](TObject*, TxoDataEntity*) { free(); };
         },
         [this] { s->RemoveColumn(s->Column(1)); }},
        {"column inserted, from a deferred call",
         [](TxoSchema* s, const std::function<void()>& free) {
             s->OnInsertItem_Column = [free](TObject*, TxoDataEntity*) { free(); };
         },
         [this, &adder] {
             adder.fSchema = s;
             // The column is added from the deferred-call queue, not from the test's own call.
             TDoLater::DoLater(MakeMethod(&adder, &TColumnAdder::Add), nullptr);
             SettleSafely();
         }},
        {"column switch",
         [](TxoSchema* s, const std::function<void()>& free) {
             // Moving t0 from column 1 to column 3 raises OnSwitchCol.
             s->OnSwitchCol = [free](TxoSchema_ComBasic*, TxoDataEntity_SchemaTime*, int, int&) { free(); };
         },
         [this] { s->SetStartStopDateAndCol(t0, At(9), At(11), 3); }},
    };
    // Each case runs four times: in the normal and the flipped view, freeing either the schedule
    // alone or its form.
    for (const Case& k : cases) {
        for (bool flip : {false, true}) {
            for (bool whole : {false, true}) {
                const std::string name = std::string(k.name) + (flip ? ", flipped" : "") + (whole ? ", form" : "");
                SCOPED_TRACE(name);
                Build(flip);
                freeForm = whole;
                // The free lambda captures the fixture, so it reaches FreeFromHandler without
                // going through the schedule it frees.
                k.install(s, [this] { FreeFromHandler(); });
                // Arming comes only after Build and install, so neither can trigger the free.
                armed = true;
                k.trigger();
                SettleSafely();
                CheckTheApplicationGoesOn(name);
                // A fatal failure ends the loop, because later cases would build on a broken
                // state.
                if (HasFatalFailure()) return;
            }
        }
    }
}
