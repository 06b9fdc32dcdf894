// A Gantt chart over a plan database, measured as a user meets it: bench_plandb_chart
// [--rows N[,N...]] [--goals] [--dir DIR]. For every size, a plan file is made once (kept in DIR,
// default the system's temporary folder, named by size) with a "Backlog" phase of 1,000 tasks
// added at its end, and a fresh process opens it and prints one JSON line:
//   open_ms / open_cpu_ms     opening the file, binding a 1600 x 900 chart and its first paint
//   page_cpu_ms / page_cpu_max_ms   20 page-downs on the grid's bar, with the paints they cause
//   jump_cpu_ms / jump_cpu_max_ms   the bar's thumb dragged to 12 places, the end included
//   expand_cpu_ms             expanding the Backlog (1,000 children) and painting
//   repaint_cpu_ms            a complete repaint of the chart where it stands, for comparison
//   rss_mb, peak_rss_mb       the process's memory at the end, and its peak
// CPU figures are this thread's CPU time. Without arguments one small plan (10,000 tasks);
// --goals runs 10,000, 1,000,000 and 10,000,000 tasks (the largest file takes a few minutes to
// make the first time) and prints the goals beside the figures. Google Benchmark's flags are
// accepted and ignored.
#include "demo/xoDemoPlanDbGantt.h"
#include "demo/xoDemoPlanDbStore.h"
#include "gantt/xoGant.h"
#include "grid/xoGrid.h"
#include "grid/xoGridTree.h"
#include "platform/plForms.h"
#include "platform/plMessages.h"
#include "platform/plStdCtrls.h"
#include "platform/plTestInput.h"
#include "scaler/xoScaler.h"

#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace xo::plandb;

namespace {

using Clock = std::chrono::steady_clock;
double MsSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }
double CpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}
double RssMb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}
double PeakRssMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

constexpr int kBacklog = 1000;

// The plan file of aRows tasks plus the Backlog phase, made once.
std::string PlanFile(const std::string& aDir, int aRows) {
    const std::string path = aDir + "/xostint-bench-plan-" + std::to_string(aRows) + ".db";
    if (std::filesystem::exists(path)) return path;
    const std::string part = path + ".making";
    std::fprintf(stderr, "making %s ...\n", path.c_str());
    const auto t0 = Clock::now();
    TPlanDb::Create(part, aRows, [&](const char* stage, double done) {
        static std::string last;
        if (last != stage) std::fprintf(stderr, "  %s (%.0f%%, %.1f s)\n", stage, done * 100, MsSince(t0) / 1000);
        last = stage;
    });
    // The Backlog: one more top-level summary with 1,000 tasks under it.
    sqlite3* db = nullptr;
    if (sqlite3_open(part.c_str(), &db) != SQLITE_OK) throw std::runtime_error("cannot open " + part);
    TTaskRec first;
    int roots = 0, id = 0;
    {
        TPlanDb plan(part);
        roots = plan.ChildCount(0);
        id = plan.TaskCount() + 1;
        plan.ChildAt(0, 0, first);
    }
    sqlite3_stmt* ins = nullptr;
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO tasks(id, parent, position, name, start, finish, progress, kind, resource) "
                       "VALUES(?, ?, ?, ?, ?, ?, 0, ?, 1)",
                       -1, &ins, nullptr);
    auto add = [&](int aId, int aParent, int aPosition, const std::string& aName, double aStart, double aFinish, int aKind) {
        sqlite3_bind_int(ins, 1, aId);
        sqlite3_bind_int(ins, 2, aParent);
        sqlite3_bind_int(ins, 3, aPosition);
        sqlite3_bind_text(ins, 4, aName.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(ins, 5, aStart);
        sqlite3_bind_double(ins, 6, aFinish);
        sqlite3_bind_int(ins, 7, aKind);
        const int rc = sqlite3_step(ins);
        sqlite3_reset(ins);
        if (rc != SQLITE_DONE) throw std::runtime_error(std::string("backlog: ") + sqlite3_errmsg(db));
    };
    const int backlog = id;
    add(backlog, 0, roots, "Backlog", first.Start, first.Start + 30, pkSummary);
    for (int k = 0; k < kBacklog; ++k)
        add(backlog + 1 + k, backlog, k, "Backlog item " + std::to_string(k + 1), first.Start + k % 20,
            first.Start + k % 20 + 3, pkTask);
    sqlite3_finalize(ins);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    std::filesystem::rename(part, path);
    std::fprintf(stderr, "  made in %.1f s, %.0f MB\n", MsSince(t0) / 1000,
                 double(std::filesystem::file_size(path)) / 1048576.0);
    return path;
}

void DragThumb(TScrollBar* bar, double aFraction) {
    int s = 0, len = 0;
    bar->ThumbExtent(s, len);
    const int track0 = bar->ArrowLength(), track1 = bar->Height() - bar->ArrowLength();
    const int y = std::clamp(track0 + int(aFraction * (track1 - track0 - len)) + len / 2, 0, bar->Height() - 1);
    xo::test::MouseDown(bar, mbLeft, bar->Width() / 2, s + len / 2);
    xo::test::MouseMove(bar, bar->Width() / 2, y);
    xo::test::MouseUp(bar, mbLeft, bar->Width() / 2, y);
}

// One size, in this (fresh) process.
int Measure(const std::string& aFile, int aRows) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 1600 + 420, 900 + 45);
    auto* g = new TxoGant(&form);
    g->SetParent(&form);
    g->SetAlign(alClient);
    g->SetTreeWidth(420);
    xo::test::ShowForm(&form);
    xo::test::Pump();

    // Open + first paint.
    TBitmap shot;
    auto t0 = Clock::now();
    double c0 = CpuMs();
    TPlanDb db(aFile);
    TPlanDbGantt bind(g, &db);
    bind.OnFailure = [](const String& m) { std::fprintf(stderr, "failure: %s\n", m.c_str()); };
    g->DateScaler()->SetStart(TPlanGenerator::DefaultStart() - 7);
    g->DateScaler()->SetStop(TPlanGenerator::DefaultStart() + 120);
    xo::test::Pump();
    g->Repaint();
    xo::test::Pump();
    xo::test::Render(g, &shot);
    const double openMs = MsSince(t0), openCpu = CpuMs() - c0;

    // A frame: the input and everything it causes, the paints included, until the queue is empty.
    auto frame = [&](auto&& act) {
        const double c = CpuMs();
        act();
        xo::test::Pump();
        return CpuMs() - c;
    };
    TScrollBar* bar = g->Grid()->VertScrollBar();
    double pageSum = 0, pageMax = 0;
    for (int i = 0; i < 20; ++i) {
        const double ms = frame([&] {
            int s = 0, len = 0;
            bar->ThumbExtent(s, len);
            xo::test::Click(bar, bar->Width() / 2, std::min(s + len + 3, bar->Height() - bar->ArrowLength() - 1));
        });
        pageSum += ms;
        pageMax = std::max(pageMax, ms);
    }
    double jumpSum = 0, jumpMax = 0;
    const double places[] = {1.0, 0.5, 0.0, 0.93, 0.17, 0.71, 0.33, 1.0, 0.05, 0.61, 0.87, 1.0};
    for (double f : places) {
        const double ms = frame([&] { DragThumb(bar, f); });
        jumpSum += ms;
        jumpMax = std::max(jumpMax, ms);
    }
    // At the end: the Backlog is the last row.
    double expandCpu = -1;
    int children = 0;
    TxoDataList* roots = g->Grid()->GetTree()->RootDataEntities();
    if (auto* backlog = dynamic_cast<TxoDataEntity_GridTreeNode*>(roots->GetItems(roots->Count() - 1))) {
        expandCpu = frame([&] { backlog->SetExpanded(true); });
        children = backlog->SubDataListCount();
    }
    // For comparison: a complete repaint of the whole chart where it stands.
    double repaintCpu = 0;
    for (int i = 0; i < 5; ++i) repaintCpu += frame([&] { g->Repaint(); }) / 5;
    std::printf("{\"tasks\":%d,\"rows\":%d,\"open_ms\":%.1f,\"open_cpu_ms\":%.1f,\"page_cpu_ms\":%.2f,\"page_cpu_max_ms\":%.2f,"
                "\"jump_cpu_ms\":%.2f,\"jump_cpu_max_ms\":%.2f,\"expand_children\":%d,\"expand_cpu_ms\":%.1f,"
                "\"repaint_cpu_ms\":%.2f,\"loaded_rows\":%d,\"loaded_tasks\":%d,\"rss_mb\":%.1f,\"peak_rss_mb\":%.1f}\n",
                aRows, bind.RowCount(), openMs, openCpu, pageSum / 20, pageMax, jumpSum / std::size(places), jumpMax,
                children, expandCpu, repaintCpu, bind.LoadedRowCount(), bind.LoadedTaskCount(), RssMb(), PeakRssMb());
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::vector<int> sizes;
    std::string dir = std::filesystem::temp_directory_path().string();
    bool goals = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--benchmark_", 12) == 0) continue;
        if (std::strcmp(argv[i], "--measure") == 0 && i + 2 < argc) {
            // The child: one file, one size.
            TApplication::Initialize(argc, argv);
            Application();
            try {
                return Measure(argv[i + 1], std::atoi(argv[i + 2]));
            } catch (const std::exception& e) {
                std::fprintf(stderr, "%s\n", e.what());
                return 1;
            }
        }
        if (std::strcmp(argv[i], "--rows") == 0 && i + 1 < argc) {
            for (const char* p = argv[++i]; *p;) {
                char* end = nullptr;
                const long n = std::strtol(p, &end, 10);
                if (end == p || n < 1 || n > 50000000) {
                    std::fprintf(stderr, "%s: --rows wants counts from 1 to 50,000,000\n", argv[0]);
                    return 2;
                }
                sizes.push_back(int(n));
                p = *end == ',' ? end + 1 : end;
            }
        } else if (std::strcmp(argv[i], "--dir") == 0 && i + 1 < argc)
            dir = argv[++i];
        else if (std::strcmp(argv[i], "--goals") == 0)
            goals = true;
        else {
            std::fprintf(stderr, "usage: %s [--rows N[,N...]] [--goals] [--dir DIR]\n", argv[0]);
            return 2;
        }
    }
    if (goals) sizes = {10000, 1000000, 10000000};
    if (sizes.empty()) sizes = {10000};
    if (goals)
        std::printf("goals: open_ms < 200, page/jump cpu < 16 ms a frame, expand_cpu_ms < 50 (1,000 children), "
                    "rss_mb < 150 at 10,000,000 and within 20%% of the 10,000 figure\n");
    int rc = 0;
    for (int n : sizes) {
        std::string file;
        try {
            file = PlanFile(dir, n);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            rc = 1;
            continue;
        }
        std::fflush(stdout);
        // A fresh process for each size: its memory is that size's alone.
        const pid_t pid = fork();
        if (pid == 0) {
            const std::string rows = std::to_string(n);
            execl("/proc/self/exe", argv[0], "--measure", file.c_str(), rows.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        if (pid < 0 || waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) rc = 1;
    }
    return rc;
}
