// The Gantt chart of a 10,000-row plan printed to a PDF, every page (A4 landscape at 96 and at
// 192 dots per inch, all nodes expanded, the plan's whole time range across the page): seconds
// per print and pages per second.
#include "BenchMain.h"
#include "GanttBenchPlan.h"

#include "platform/plPrinters.h"
#include "printing/xoGanttPrinting.h"

#include <filesystem>
#include <memory>
#include <unistd.h>

namespace {
std::unique_ptr<ganttbench::TPlanChart> gChart;

ganttbench::TPlanChart* Chart() {
    if (!gChart) {
        gChart = std::make_unique<ganttbench::TPlanChart>(1200, 700);
        gChart->Build(10000);
        xo::test::Pump();
    }
    return gChart.get();
}

void BM_PrintGanttToPdf(benchmark::State& state) {
    ganttbench::TPlanChart* chart = Chart();
    TxoGant* g = chart->gantt;
    const int dpi = int(state.range(0));
    const double scale = dpi / 96.0;
    const std::string file =
        (std::filesystem::temp_directory_path() / ("xo-bench-print-" + std::to_string(getpid()) + ".pdf")).string();
    int pages = 0;
    for (auto _ : state) {
        TPdfPrinter pdf(file, dpi, 297, 210);
        const int margin = int(0.4 * dpi);
        g->SetOnPrintToHdcNewPage([&](TxoGant_ComBasic*, int page, int& pageHeight, int&, bool&, bool&) {
            if (page > 1) pdf.NewPage();
            pageHeight = pdf.PageHeight() - margin;
            pages = page;
        });
        int w = 0, h = 0;
        const int length = int((pdf.PageWidth() - 2 * margin) / scale) - 260;
        TxoPrintGantt::Print(g, pdf.Handle(), margin, margin, scale, scale, 260, nullptr, -1, true,
                             ganttbench::kPlanStart, chart->last + 1, length, 45, w, h, -1, -1, nullptr);
        pdf.EndDoc();
        g->SetOnPrintToHdcNewPage(nullptr);
    }
    std::filesystem::remove(file);
    state.counters["pages"] = pages;
    state.counters["pages_per_s"] = benchmark::Counter(double(pages) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PrintGanttToPdf)->Arg(96)->Arg(192)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
} // namespace

int main(int argc, char** argv) {
    return xo::bench::RunOffscreenBenchmarks(argc, argv, [] { gChart.reset(); });
}
