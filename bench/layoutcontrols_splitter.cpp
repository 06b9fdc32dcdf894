// A splitter drag on a screen-sized window: the cost of one mouse move (the old line inverted
// away, the new one inverted over the panes, Qt repainting what changed), and of one inverted
// line drawn over child windows on the parent's device context by itself.
#include "BenchMain.h"
#include "layoutcontrols/xoSplitter.h"
#include "platform/plForms.h"
#include "platform/plTestInput.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

struct Window {
    std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
    TxoSplitter* splitter;
    Window() {
        form->SetBounds(0, 0, 1920, 1080);
        auto* left = new TPanel(form.get());
        left->SetParent(form.get());
        left->SetAlign(alLeft);
        left->SetWidth(600);
        splitter = new TxoSplitter(form.get());
        splitter->SetParent(form.get());
        splitter->SetLeft(600);
        auto* right = new TPanel(form.get());
        right->SetParent(form.get());
        right->SetAlign(alClient);
        right->SetColor(clWhite);
        xo::test::ShowForm(form.get());
    }
};

} // namespace

static void BM_SplitterDragMove1920x1080(benchmark::State& state) {
    Window w;
    xo::test::MouseDown(w.splitter, mbLeft, 1, 500);
    int x = 0;
    for (auto _ : state) {
        x = (x + 7) % 600;
        xo::test::MouseMove(w.splitter, 1 + x - 300, 500); // events, line moved, Qt's repaint
    }
    xo::test::MouseUp(w.splitter, mbLeft, 1, 500);
}
BENCHMARK(BM_SplitterDragMove1920x1080)->Unit(benchmark::kMillisecond)->MinTime(2.0);

static void BM_InvertedLineOverChildren1920x1080(benchmark::State& state) {
    Window w;
    HDC dc = GetDCEx(w.form->Handle(), nullptr, DCX_CACHE | DCX_CLIPSIBLINGS | DCX_LOCKWINDOWUPDATE);
    for (auto _ : state)
        PatBlt(dc, 900, 0, 3, 1080, DSTINVERT); // drawn, then drawn away
    ReleaseDC(w.form->Handle(), dc);
}
BENCHMARK(BM_InvertedLineOverChildren1920x1080)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv) {
    return xo::bench::RunOffscreenBenchmarks(argc, argv);
}
