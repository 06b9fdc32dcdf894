// Randomised use of the schedule: columns and times added, changed and removed, scrolling,
// flipping, resizing, window changes, clicks, paints, prints in both orientations and layouts
// interleaved, with the invariants checked after every step. Application handlers on every
// event the schedule raises (header captions and sizes, column insert, first shown column,
// visibility, drawing rectangle, drawing hooks, layout, changes, new page) now and then remove
// columns and times from inside the event. The seed is printed; XO_SEED=n repeats a run.
#include "SchemaTestKit.h"

#include "platform/plPrinters.h"
#include "printing/xoSchemaPrinting.h"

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
    s->OnDeleteItem_SchemaTime = [&](TObject*, TxoDataEntity* e) { std::erase(times, e); };
    TImagePrinter printer(800, 600, 96);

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
    s->OnIsVisible = [&](TxoSchema_ComBasic*, TxoDataEntity_SchemaTime* e, bool&) {
        if (chance(40)) removeSomething(e);
        return true;
    };
    s->OnGetDrawingRect = [&](TxoSchema_ComBasic*, TxoDataEntity_SchemaTime* e, TRect&) {
        if (chance(40)) removeSomething(e);
        return true;
    };
    s->OnDrawTimeContent = [&](TxoSchema_ComBasic*, TxoDataEntity_SchemaTime* e, const TRect&, TCanvas*) {
        if (chance(10)) removeSomething(e);
    };
    s->OnDrawBackground = [&](TxoSchema_ComBasic*, const TRect&, TCanvas*) {
        if (chance(6)) removeSomething(nullptr);
    };
    s->OnCollisionDetected = [&](TxoSchema_ComBasic*, TxoDataEntity_SchemaTime* e, int) {
        if (chance(8)) removeSomething(e);
    };
    s->OnChangeDataEntity_SchemaTime = [&](TxoSchema_ComBasic*, TxoDataEntity_SchemaTime* e) {
        if (chance(12)) removeSomething(e);
    };
    s->OnHeaderFromColumn = [&](int index) -> String {
        if (chance(6)) removeSomething(nullptr);
        return "H" + std::to_string(index);
    };
    s->OnUserDecideColSize = [&](TxoSchema_ComBasic*, TxoDataEntity_SchemaColumn*, TxoDataEntity_SchemaColumn* b,
                                 int, int& v) {
        if (chance(4)) {
            --budget;
            s->RemoveColumn(b);
        }
        v = 20 + int(handlerRng() % 80);
    };
    s->OnInitColumnDataObject = [&](TxoSchema_ComBasic*, TxoDataEntity_SchemaColumn* c) -> TObject* {
        auto* o = new TColumnObject(liveObjects);
        if (chance(5)) {
            --budget;
            s->RemoveColumn(c);
        }
        return o;
    };
    s->OnTopLeftColumnChange = [&](TObject*) {
        if (chance(6)) removeSomething(nullptr);
    };
    auto newPage = [&](TxoSchema_ComBasic*, int page, int&, int& pw, bool& go, bool&) {
        if (chance(3)) removeSomething(nullptr);
        pw = 100 + pick(400);
        go = page < 6;
    };

    for (int step = 0; step < 400; ++step) {
        budget = 3;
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
            t->SetCol(pick(n + 2) - 1);
            if (alive) s->SetStartStopDateAndCol(t, a, a + (pick(300) - 20) / 1440.0, t->Col());
            if (!alive) break;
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
            Window(At(pick(10)), At(pick(10) + 5 + pick(40)));
            break;
        case 12:
            xo::test::Click(s->SchemaArea(), pick(s->SchemaArea()->Width() + 1), pick(s->SchemaArea()->Height() + 1));
            break;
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
            s->SetCollisionDetectBetweenDataList(pick(2) == 1);
            break;
        case 15:
            if (s->ColumnUpDown()->Visible()) xo::test::Click(s->ColumnUpDown(), pick(24), pick(16));
            break;
        case 16: {
            // A drag that may start on a time or its grips and end anywhere, even outside.
            TControl* a = s->SchemaArea();
            const int x = pick(a->Width() + 1), y = pick(a->Height() + 1);
            const TShiftState shift = pick(3) == 0 ? TShiftState{ssShift} : TShiftState{};
            xo::test::MouseDown(a, mbLeft, x, y, shift);
            xo::test::MouseMove(a, x + pick(200) - 100, y + pick(200) - 100, shift);
            xo::test::MouseUp(a, mbLeft, pick(a->Width() + 40) - 20, pick(a->Height() + 40) - 20, shift);
            break;
        }
        case 17: {
            const uint16_t keys[] = {37, 38, 39, 40};
            TShiftState shift;
            if (pick(2)) shift.Include(ssCtrl);
            if (pick(3) == 0) shift.Include(ssShift);
            xo::test::PressKey(s->SchemaArea(), keys[pick(4)], shift);
            break;
        }
        case 18:
            if (n > 0) {
                xo::test::MouseDown(s->Header(), mbLeft, 50, 5);
                xo::test::MouseMove(s->Header(), 50 + pick(60) - 30, 5);
                xo::test::MouseUp(s->Header(), mbLeft, 50, 5);
            }
            break;
        }
        if (pick(3) == 0) Paint();
        CheckInvariants(step);
        if (HasFatalFailure()) return;
    }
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
