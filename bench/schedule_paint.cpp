// A schedule of 200 columns with 100 times each, a fifth of them overlapping another: adding
// everything, the sub-column layout, and one full paint of a 1600x900 schema area, with the
// first columns on screen and scrolled to the middle (the columns off screen must cost
// nothing); the paint also at device pixel ratio 1 and 2.
#include "BenchMain.h"
#include "foundation/xoDoLater.h"
#include "platform/plDateUtils.h"
#include "platform/plDisplay.h"
#include "platform/plForms.h"
#include "platform/plMessages.h"
#include "platform/plTestInput.h"
#include "scaler/xoScaler.h"
#include "schedule/xoSchema.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

namespace {
const TDateTime kDay = EncodeDate(2027, 1, 4);
constexpr int kColumns = 200, kTimesPerColumn = 100;

struct TPlan {
    std::unique_ptr<TForm> form;
    TxoSchema* s = nullptr;
};

// The schedule shown on a form whose schema area is 1600 x 900.
std::unique_ptr<TPlan> NewSchedule() {
    auto p = std::make_unique<TPlan>();
    p->form = std::make_unique<TForm>(nullptr);
    p->form->SetBounds(0, 0, 1600 + 50, 900 + 20);
    p->s = new TxoSchema(p->form.get());
    p->s->SetParent(p->form.get());
    p->s->SetAlign(alClient);
    p->s->SetScrollVisibility(svNever);
    xo::test::ShowForm(p->form.get());
    p->s->SetScalerStart(kDay + 6.0 / 24);
    p->s->SetScalerStop(kDay + 20.0 / 24);
    return p;
}

// 100 times of 8 minutes a column, 8 minutes apart; every fifth overlaps the one before.
void Fill(TxoSchema* s) {
    for (int c = 0; c < kColumns; ++c) s->AddColumn()->SetText("Room " + std::to_string(c + 1));
    for (int c = 0; c < kColumns; ++c)
        for (int i = 0; i < kTimesPerColumn; ++i) {
            TxoDataEntity_SchemaTime* t = s->AddSchemaTime(0);
            TDateTime a = kDay + 7.0 / 24 + i * 8.0 / 1440;
            if (i % 5 == 4) a -= 4.0 / 1440;
            t->SetCol(c);
            s->SetStartStopDateAndCol(t, a, a + 8.0 / 1440, c);
            t->SetBackColor(0x80C0FF);
            t->AddText("Patient " + std::to_string(i), 2, 1, 0);
        }
}

void Settle(TxoSchema* s) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    do {
        xo::test::Pump(1);
    } while ((s->TimeDistinctGenericThread() || TDoLater::PendingCount() > 0) && std::chrono::steady_clock::now() < until);
}

std::unique_ptr<TPlan> gPlan;
TxoSchema* Shown() {
    if (!gPlan) {
        gPlan = NewSchedule();
        Fill(gPlan->s);
        Settle(gPlan->s);
    }
    return gPlan->s;
}
} // namespace

static void BM_AddColumnsAndTimes(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto p = NewSchedule();
        state.ResumeTiming();
        Fill(p->s);
        state.PauseTiming();
        p.reset();
        TDoLater::DoAllNow();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AddColumnsAndTimes)->Unit(benchmark::kMillisecond)->Iterations(3);

// From the request to the result applied to every time.
static void BM_SubColumnLayout(benchmark::State& state) {
    TxoSchema* s = Shown();
    for (auto _ : state) {
        s->UpdateSubColumns();
        Settle(s);
    }
    state.counters["subcols_col0"] = s->Column(0)->SubColCount();
}
BENCHMARK(BM_SubColumnLayout)->Unit(benchmark::kMillisecond)->Iterations(5);

static void BM_PaintSchemaArea(benchmark::State& state) {
    TxoSchema* s = Shown();
    s->Columns()->SetTopLeftCol(int(state.range(0)));
    s->SchemaArea()->Repaint();
    const int before = s->PaintCount();
    for (auto _ : state) s->SchemaArea()->Repaint();
    state.counters["area_width"] = s->SchemaArea()->Width();
    state.counters["area_height"] = s->SchemaArea()->Height();
    state.counters["paints"] = double(s->PaintCount() - before) / double(state.iterations());
}
BENCHMARK(BM_PaintSchemaArea)->ArgName("first_column")->Arg(0)->Arg(100)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The full paint at a device pixel ratio (x 100), first columns on screen; text antialiased as on
// a desktop.
static void BM_PaintSchemaAreaAtRatio(benchmark::State& state) {
    const double ratio = double(state.range(0)) / 100;
    xo::SetForcedPixelRatio(ratio);
    TxoSchema* s = Shown();
    s->Columns()->SetTopLeftCol(0);
    s->SchemaArea()->Repaint(); // the picture made anew at the ratio
    for (auto _ : state) s->SchemaArea()->Repaint();
    state.counters["device_pixels"] = double(s->SchemaArea()->Width()) * s->SchemaArea()->Height() * ratio * ratio;
    xo::SetForcedPixelRatio(0);
}
BENCHMARK(BM_PaintSchemaAreaAtRatio)->ArgName("ratio_x100")->Arg(100)->Arg(150)->Arg(200)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The paint hook alone (into the area's offscreen bitmap, without the copy to the screen).
static void BM_SchemaPaintHook(benchmark::State& state) {
    TxoSchema* s = Shown();
    s->Columns()->SetTopLeftCol(int(state.range(0)));
    s->SchemaArea()->Repaint();
    for (auto _ : state) s->SchemaPaint(s->SchemaArea());
}
BENCHMARK(BM_SchemaPaintHook)->ArgName("first_column")->Arg(0)->Arg(100)->Unit(benchmark::kMillisecond)->MinTime(1.0);

int main(int argc, char** argv) {
    return xo::bench::RunOffscreenBenchmarks(argc, argv, [] { gPlan.reset(); });
}
