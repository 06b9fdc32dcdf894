// Randomised use of the schedule: columns and times added, changed and removed, scrolling,
// flipping, resizing, window changes, clicks, paints, prints in both orientations and layouts
// interleaved, with the invariants checked after every step. Application handlers on every
// event the schedule raises (header captions and sizes, column insert, first shown column,
// visibility, drawing rectangle, drawing hooks, layout, changes, new page) now and then remove
// columns and times from inside the event, and now and then one of them frees the schedule or
// its form. The seed is printed; XO_SEED=n repeats a run.
#include "SchemaTestKit.h"

#include "platform/plPrinters.h"
#include "printing/xoSchemaPrinting.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>
#include "model/xoWatch.h"
#include "tests/common/xoTestSeed.h"

using namespace schematest;

namespace {
class Random : public SchemaFixture {
protected:
    void CheckInvariants(int step) {
        const int n = s->ColumnCount();
        ASSERT_EQ(s->Header()->SectionCount(), n) << step;
        ASSERT_EQ(s->FlippedHeader()->RowCount(), n) << step;
        for (int i = 0; i < n; ++i) ASSERT_EQ(s->Header()->SectionText(i), s->Column(i)->Text()) << step;
        const int t = s->Columns()->TopLeftCol();
        ASSERT_TRUE(n == 0 ? t == 0 : (t >= 0 && t < n)) << step;
        for (int x : {-3, 0, 7, 120, 5000}) {
            const int c = s->PixelToColumn(x);
            ASSERT_TRUE(n == 0 ? c == -1 : (c >= 0 && c < n)) << step;
        }
        int prev = 0;
        for (int i = 0; i < n; ++i) {
            const int far = s->Columns()->GetFarSideOffset(i);
            ASSERT_GE(far, prev) << step;
            prev = far;
        }
        // The header and the area agree: sections before the first shown column take no room,
        // and the others lie where the area puts their columns.
        int x = 0;
        for (int i = 0; i < n; ++i) {
            const int w = s->Header()->SectionWidth(i);
            if (i < t) {
                ASSERT_EQ(w, 0) << step << " column " << i;
                ASSERT_EQ(s->FlippedHeader()->RowHeights(i), 0) << step << " column " << i;
                continue;
            }
            x += w;
            ASSERT_EQ(s->Columns()->GetFarSideOffset_FW(false, i), x) << step << " column " << i;
        }
    }
};
} // namespace

TEST_F(Random, OperationsInterleavedWithPaintsPrintsAndClicks) {
    unsigned seed = xo::test::TestSeed();
    if (const char* e = std::getenv("XO_SEED")) seed = unsigned(std::strtoul(e, nullptr, 10));
    std::printf("schedule random seed: %u\n", seed);
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    std::vector<TxoDataEntity_SchemaTime*> times;
    TImagePrinter printer(800, 600, 96);

    // Now and then one handler, picked at random, frees the schedule or its form the next time
    // it is raised. What was running stops there: no event of the freed schedule is raised
    // afterwards (late counts them), and nothing of it is read (the sanitizers watch). The
    // application then goes on with a new schedule (on a new form when the form went).
    enum THandler {
        hVisible, hDrawingRect, hTimeContent, hBackground, hCollision, hChange, hCaption, hColSize, hColumnObject,
        hTopLeft, hMouseDown, hSelection, hHint, hScaler, hForeground, hColumnDeleted, hColumnInserted, hSwitchCol,
        hNewPage, kHandlers
    };
    int doomed = -1; // the handler that frees, when armed
    bool doomForm = false;
    bool gone = false;
    int late = 0;
    int frees = 0;
    auto doom = [&](int handler) {
        if (gone) {
            ++late;
            return true;
        }
        if (handler != doomed) return false;
        doomed = -1;
        gone = true;
        ++frees;
        if (doomForm)
            form.reset();
        else
            delete s;
        return true;
    };

    // Handlers that remove things from inside the events. Each step allows a few removals, so
    // that a handler asked about every time cannot empty the schedule at once.
    std::mt19937 handlerRng(seed ^ 0x5eedu);
    int budget = 0;
    int liveObjects = 0;
    struct TColumnObject : TObject {
        int& live;
        explicit TColumnObject(int& l) : live(l) { ++live; }
        ~TColumnObject() override { --live; }
    };
    auto chance = [&](int oneIn) { return budget > 0 && handlerRng() % unsigned(oneIn) == 0; };
    auto removeSomething = [&](TxoDataEntity_SchemaTime* asked) {
        if (gone) return;
        --budget;
        const unsigned what = handlerRng() % 3;
        if (what == 0 && asked) {
            s->RemoveSchemaTime(asked);
        } else if (what == 1 && !times.empty()) {
            s->RemoveSchemaTime(times[handlerRng() % times.size()]);
        } else if (s->ColumnCount() > 0) {
            s->RemoveColumn(s->Column(int(handlerRng() % unsigned(s->ColumnCount()))));
        }
    };
    // The handlers of the schedule (of each new one after a free).
    auto install = [&] {
        s->OnIsVisible = [&](TxoSchema_ComBasic*, TxoDataEntity_SchemaTime* e, bool&) {
            if (doom(hVisible)) return true;
            if (chance(40)) removeSomething(e);
            return true;
        };
        s->OnGetDrawingRect = [&](TxoSchema_ComBasic*, TxoDataEntity_SchemaTime* e, TRect&) {
            if (doom(hDrawingRect)) return true;
            if (chance(40)) removeSomething(e);
            return true;
        };
        s->OnDrawTimeContent = [&](TxoSchema_ComBasic*, TxoDataEntity_SchemaTime* e, const TRect&, TCanvas*) {
            if (doom(hTimeContent)) return;
            if (chance(10)) removeSomething(e);
        };
        s->OnDrawBackground = [&](TxoSchema_ComBasic*, const TRect&, TCanvas*) {
            if (doom(hBackground)) return;
            if (chance(6)) removeSomething(nullptr);
        };
        s->OnCollisionDetected = [&](TxoSchema_ComBasic*, TxoDataEntity_SchemaTime* e, int) {
            if (doom(hCollision)) return;
            if (chance(8)) removeSomething(e);
        };
        s->OnChangeDataEntity_SchemaTime = [&](TxoSchema_ComBasic*, TxoDataEntity_SchemaTime* e) {
            if (doom(hChange)) return;
            if (chance(12)) removeSomething(e);
        };
        s->OnHeaderFromColumn = [&](int index) -> String {
            if (doom(hCaption)) return "gone";
            if (chance(6)) removeSomething(nullptr);
            return "H" + std::to_string(index);
        };
        s->OnUserDecideColSize = [&](TxoSchema_ComBasic*, TxoDataEntity_SchemaColumn*, TxoDataEntity_SchemaColumn* b,
                                     int, int& v) {
            if (doom(hColSize)) return;
            if (chance(4)) {
                --budget;
                s->RemoveColumn(b);
            }
            v = 20 + int(handlerRng() % 80);
        };
        s->OnInitColumnDataObject = [&](TxoSchema_ComBasic*, TxoDataEntity_SchemaColumn* c) -> TObject* {
            auto* o = new TColumnObject(liveObjects);
            if (doom(hColumnObject)) return o;
            if (chance(5)) {
                --budget;
                s->RemoveColumn(c);
            }
            return o;
        };
        s->OnTopLeftColumnChange = [&](TObject*) {
            if (doom(hTopLeft)) return;
            if (chance(6)) removeSomething(nullptr);
        };
        s->OnDeleteItem_SchemaTime = [&](TObject*, TxoDataEntity* e) {
            std::erase(times, e);
            doom(-2); // counts a late call only
        };
        s->OnSchemaMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { doom(hMouseDown); };
        s->OnSelectionChanged_SchemaTime = [&](TObject*, TxoDataList*, TxoDataEntity*) { doom(hSelection); };
        s->OnSchemaHintInfo = [&](TxoSchema_ComBasic*, TxoDataEntity_SchemaTime*, TDateTime, TDateTime, int, int) {
            doom(hHint);
        };
        s->OnScalerChange = [&](TObject*) { doom(hScaler); };
        s->OnDrawForeground = [&](TxoSchema_ComBasic*, const TRect&, TCanvas*) { doom(hForeground); };
        s->OnDeleteItem_Column = [&](TObject*, TxoDataEntity*) { doom(hColumnDeleted); };
        s->OnInsertItem_Column = [&](TObject*, TxoDataEntity*) { doom(hColumnInserted); };
        s->OnSwitchCol = [&](TxoSchema_ComBasic*, TxoDataEntity_SchemaTime*, int, int&) { doom(hSwitchCol); };
    };
    install();
    // Paint of the fixture, ending where a handler frees the schedule.
    auto paint = [&] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        do {
            xo::test::Pump(2);
        } while (!gone && (s->TimeDistinctGenericThread() || TDoLater::PendingCount() > 0) &&
                 std::chrono::steady_clock::now() < until);
        if (!gone) xo::test::Pump();
        if (!gone) Render();
    };
    auto newPage = [&](TxoSchema_ComBasic*, int page, int&, int& pw, bool& go, bool&) {
        if (doom(hNewPage)) return;
        if (chance(3)) removeSomething(nullptr);
        pw = 100 + pick(400);
        go = page < 6;
    };

    for (int step = 0; step < 400; ++step) {
        budget = 3;
        if (doomed < 0 && pick(25) == 0) {
            doomed = pick(kHandlers);
            doomForm = pick(2) == 1;
        }
        const int n = s->ColumnCount();
        switch (pick(19)) {
        case 0:
        case 1:
            if (TxoDataEntity_SchemaColumn* c = s->AddColumn()) c->SetText("C" + std::to_string(step));
            break;
        case 2:
            if (n > 0) s->RemoveColumn(s->Column(pick(n)));
            break;
        case 3:
        case 4:
        case 5: {
            TxoDataEntity_SchemaTime* t = s->AddSchemaTime(pick(3));
            // The change handlers may remove the new time at once.
            xo::TWatch<TxoDataEntity> alive(t);
            const TDateTime a = At(6) + pick(16 * 60) / 1440.0;
            if (alive && !gone) t->SetCol(pick(n + 2) - 1);
            if (alive && !gone) s->SetStartStopDateAndCol(t, a, a + (pick(300) - 20) / 1440.0, t->Col());
            if (!alive || gone) break;
            if (pick(4) == 0) t->AddText("T" + std::to_string(step), pick(20), pick(20), pick(5));
            t->SetStyle(pick(3) == 0 ? tssUser : tssNormal);
            times.push_back(t);
            break;
        }
        case 6:
            if (!times.empty()) s->RemoveSchemaTime(times[size_t(pick(int(times.size())))]);
            break;
        case 7:
            if (!times.empty())
                s->SetStartStopDateAndCol(times[size_t(pick(int(times.size())))], At(pick(20)), At(pick(20)),
                                          pick(n + 4) - 2);
            break;
        case 8:
            s->Columns()->SetTopLeftCol(pick(n + 3) - 1);
            break;
        case 9:
            s->SetFlipView(!s->FlipView());
            break;
        case 10:
            if (n > 0) s->Column(pick(n))->SetWidth(pick(120) - 10);
            break;
        case 11:
            s->Scaler()->SetStart(At(pick(10)));
            if (!gone) s->Scaler()->SetStop(At(pick(10) + 5 + pick(40)));
            if (!gone) paint();
            break;
        case 12: {
            TControl* a = s->SchemaArea();
            const int x = pick(a->Width() + 1), y = pick(a->Height() + 1);
            const TMouseButton button = pick(4) == 0 ? mbRight : mbLeft;
            xo::test::MouseDown(a, button, x, y);
            if (gone)
                xo::test::ReleaseButtons();
            else
                xo::test::MouseUp(a, button, x, y);
            break;
        }
        case 13: {
            int w = 0, h = 0;
            s->OnPrintToHdcNewPage = pick(2) ? TOnPrintToHdcNewPage() : TOnPrintToHdcNewPage(newPage);
            TxoPrintSchema::Print(s, printer.Handle(), pick(20), pick(20), 200 + pick(300), 30 + pick(40),
                                  0.5 + pick(4) * 0.5, 0.5 + pick(4) * 0.5, pick(n + 2) - 1, pick(n + 2) - 1, At(7),
                                  At(7 + 1 + pick(12)), pick(2) == 1, w, h, 0, 0, nullptr);
            break;
        }
        case 14:
            s->SetCollisionDetect(pick(5) != 0);
            if (!gone) s->SetCollisionDetectBetweenDataList(pick(2) == 1);
            break;
        case 15:
            if (s->ColumnUpDown()->Visible()) {
                TControl* u = s->ColumnUpDown();
                const int x = pick(24), y = pick(16);
                xo::test::MouseDown(u, mbLeft, x, y);
                if (gone)
                    xo::test::ReleaseButtons();
                else
                    xo::test::MouseUp(u, mbLeft, x, y);
            }
            break;
        case 16: {
            // A drag that may start on a time or its grips and end anywhere, even outside.
            TControl* a = s->SchemaArea();
            const int x = pick(a->Width() + 1), y = pick(a->Height() + 1);
            const TShiftState shift = pick(3) == 0 ? TShiftState{ssShift} : TShiftState{};
            const int mx = x + pick(200) - 100, my = y + pick(200) - 100;
            const int ux = pick(a->Width() + 40) - 20, uy = pick(a->Height() + 40) - 20;
            xo::test::MouseDown(a, mbLeft, x, y, shift);
            if (!gone) xo::test::MouseMove(a, mx, my, shift);
            if (gone)
                xo::test::ReleaseButtons();
            else
                xo::test::MouseUp(a, mbLeft, ux, uy, shift);
            break;
        }
        case 17: {
            const uint16_t keys[] = {37, 38, 39, 40};
            TShiftState shift;
            if (pick(2)) shift.Include(ssCtrl);
            if (pick(3) == 0) shift.Include(ssShift);
            const uint16_t key = keys[pick(4)];
            TWinControl* a = s->SchemaArea();
            xo::test::KeyDown(a, key, shift);
            if (!gone) xo::test::KeyUp(a, key, shift);
            break;
        }
        case 18:
            if (n > 0) {
                TControl* h = s->FlipView() ? static_cast<TControl*>(s->FlippedHeader()) : s->Header();
                const int d = pick(60) - 30;
                const int x = s->FlipView() ? 5 : 50, y = s->FlipView() ? 18 : 5;
                xo::test::MouseDown(h, mbLeft, x, y);
                if (!gone) xo::test::MouseMove(h, s->FlipView() ? x : x + d, s->FlipView() ? y + d : y);
                if (gone)
                    xo::test::ReleaseButtons();
                else
                    xo::test::MouseUp(h, mbLeft, x, y);
            }
            break;
        }
        if (!gone && pick(3) == 0) paint();
        if (gone) {
            // The freed schedule is destroyed once control is back in the event loop; nothing
            // of it may be raised or read meanwhile. The application goes on with a new one.
            s = nullptr;
            times.clear();
            xo::test::Pump(5);
            ASSERT_EQ(late, 0) << step;
            if (!form) {
                form = std::make_unique<TForm>(nullptr);
                form->SetBounds(0, 0, 700, 500);
                xo::test::ShowForm(form.get());
            }
            s = new TxoSchema(form.get());
            s->SetParent(form.get());
            s->SetAlign(alClient);
            s->SetFlipView(pick(2) == 1);
            gone = false;
            install();
            Window(At(8), At(18));
            continue;
        }
        CheckInvariants(step);
        if (HasFatalFailure()) return;
    }
    std::printf("schedule freed from its handlers %d times\n", frees);
    doomed = -1;
    // Every column's object is freed with its column (and the ones removed at their insert).
    EXPECT_EQ(liveObjects, s->ColumnCount());
    budget = 0;
    Paint();
    // After the last layout every shown time that shares its column lies in a slice of it.
    for (TxoDataEntity_SchemaTime* t : times) {
        if (TxoDataEntity_SchemaColumn* c = s->Column(t->Col()); c && t->UseSubCol() && s->IsVisible(t)) {
            EXPECT_LT(t->SubCol(), c->SubColCount());
        }
    }
}
