// A project plan loaded into the Gantt chart the way an application loads one, measured end to
// end: bench_gantt_plan [PLAN.json...] [--rows N]  (plan files as written by gen_plan.py; without
// files, a plan of N rows, 10,000 by default, made by the same generator in process; Google
// Benchmark's --benchmark_* flags are accepted and ignored). For every plan it prints one JSON line: load_ms (reading and parsing the file), render_ms (from the first node
// added to the end of the first complete paint of tree, scale and area), scroll_frame_ms and
// scroll_frame_ms_max (20 page-downs on the scroll bar, each repainted completely and the window's
// pixels copied out), scroll_paint_ms (the same frames without that copy), page_down_ms
// (the page-down and the paints it causes, without the forced repaint) and rss_mb
// (peak resident memory of the process so far: run one plan per process for its own figure).
#include "demo/xoDemoPlanDbGen.h"
#include "gantt/xoGant.h"
#include "platform/plComCtrls.h"
#include "platform/plDateUtils.h"
#include "platform/plForms.h"
#include "platform/plStdCtrls.h"
#include "platform/plTestInput.h"
#include "scaler/xoScaler.h"

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
double MsSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// ---- the plan file ----------------------------------------------------------------------------
enum class Kind : uint8_t { task, summary, milestone };
struct Task {
    int id = 0, parent = 0;
    std::string text;
    Kind kind = Kind::task;
    TDateTime start = 0, end = 0;
};
struct Link {
    int source = 0, target = 0;
};
struct Plan {
    std::vector<Task> tasks;
    std::vector<Link> links;
};

// A small reader for this format: the tasks and links are flat objects of strings and
// numbers; everything else is skipped.
class Reader {
public:
    explicit Reader(const std::string& s) : p(s.data()), e(s.data() + s.size()) {}

    Plan Read() {
        Plan plan;
        Expect('{');
        if (Peek() == '}') return plan;
        for (;;) {
            const std::string key = String();
            Expect(':');
            if (key == "tasks") Array([&] { plan.tasks.push_back(TaskObject()); });
            else if (key == "links") Array([&] { plan.links.push_back(LinkObject()); });
            else Skip();
            if (Peek() == ',') { ++p; continue; }
            Expect('}');
            return plan;
        }
    }

private:
    const char* p;
    const char* e;

    [[noreturn]] void Fail(const char* what) { throw std::runtime_error(std::string("plan file: ") + what); }
    char Peek() {
        while (p < e && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t')) ++p;
        if (p >= e) Fail("unexpected end");
        return *p;
    }
    void Expect(char c) {
        if (Peek() != c) Fail("unexpected character");
        ++p;
    }
    std::string String() {
        Expect('"');
        std::string out;
        while (p < e && *p != '"') {
            // Runs without escapes are copied whole.
            const char* q = p;
            while (q < e && *q != '"' && *q != '\\') ++q;
            out.append(p, size_t(q - p));
            p = q;
            if (p >= e || *p == '"') break;
            // An escape.
            if (++p >= e) Fail("bad escape");
            switch (*p) {
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'u': // this format writes ASCII only; keep the code point's low byte
                if (e - p < 5) Fail("bad escape");
                out += char(std::strtol(std::string(p + 1, p + 5).c_str(), nullptr, 16) & 0x7F);
                p += 4;
                break;
            default: out += *p;
            }
            ++p;
        }
        if (p >= e) Fail("unterminated string");
        ++p;
        return out;
    }
    double Number() {
        Peek();
        char* end = nullptr;
        const double v = std::strtod(p, &end);
        if (end == p) Fail("bad number");
        p = end;
        return v;
    }
    template <typename F> void Array(F each) {
        Expect('[');
        if (Peek() == ']') { ++p; return; }
        for (;;) {
            each();
            if (Peek() == ',') { ++p; continue; }
            Expect(']');
            return;
        }
    }
    // Calls f(key) for every member; f reads the value.
    template <typename F> void Object(F f) {
        Expect('{');
        if (Peek() == '}') { ++p; return; }
        for (;;) {
            const std::string key = String();
            Expect(':');
            f(key);
            if (Peek() == ',') { ++p; continue; }
            Expect('}');
            return;
        }
    }
    void Skip() {
        const char c = Peek();
        if (c == '{') Object([&](const std::string&) { Skip(); });
        else if (c == '[') Array([&] { Skip(); });
        else if (c == '"') String();
        else if (c == 't' || c == 'f' || c == 'n') { while (p < e && std::isalpha(uint8_t(*p))) ++p; }
        else Number();
    }
    // YYYY-MM-DD, anything after the day ignored.
    static TDateTime IsoDate(const std::string& s) {
        auto digits = [&](size_t at, size_t n) {
            int v = 0;
            for (size_t i = at; i < at + n; ++i) {
                if (i >= s.size() || !std::isdigit(uint8_t(s[i]))) throw std::runtime_error("plan file: bad date " + s);
                v = v * 10 + (s[i] - '0');
            }
            return v;
        };
        if (s.size() < 10 || s[4] != '-' || s[7] != '-') throw std::runtime_error("plan file: bad date " + s);
        const int y = digits(0, 4), m = digits(5, 2), d = digits(8, 2);
        if (y < 1 || m < 1 || m > 12 || d < 1 || d > 31) throw std::runtime_error("plan file: bad date " + s);
        return EncodeDate(uint16_t(y), uint16_t(m), uint16_t(d));
    }
    Task TaskObject() {
        Task t;
        Object([&](const std::string& k) {
            if (k == "id") t.id = int(Number());
            else if (k == "parent") t.parent = int(Number());
            else if (k == "text") t.text = String();
            else if (k == "type") {
                const std::string type = String();
                t.kind = type == "milestone" ? Kind::milestone : type == "summary" ? Kind::summary : Kind::task;
            }
            else if (k == "start") t.start = IsoDate(String());
            else if (k == "end") t.end = IsoDate(String());
            else Skip();
        });
        return t;
    }
    Link LinkObject() {
        Link l;
        Object([&](const std::string& k) {
            if (k == "source") l.source = int(Number());
            else if (k == "target") l.target = int(Number());
            else Skip();
        });
        return l;
    }
};

double PeakRssMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

// A generated plan of aRows rows, as gen_plan.py would write it.
Plan GeneratedPlan(int aRows) {
    const xo::plandb::TPlanGenerator gen(aRows);
    Plan plan;
    plan.tasks.reserve(size_t(gen.RowCount()));
    for (int i = 0; i < gen.RowCount(); ++i) {
        const xo::plandb::TPlanRow r = gen.Row(i);
        Task t;
        t.id = r.Id;
        t.parent = r.Parent;
        t.text = r.Text;
        t.kind = r.Kind == xo::plandb::pkSummary ? Kind::summary : r.Kind == xo::plandb::pkMilestone ? Kind::milestone : Kind::task;
        t.start = r.Start;
        t.end = r.End;
        plan.tasks.push_back(std::move(t));
    }
    for (const auto& [s, t] : gen.Links()) plan.links.push_back(Link{s, t});
    return plan;
}

// ---- one plan -----------------------------------------------------------------------------------
// A plan file, or a generated plan of aRows rows when path is null.
void RunPlan(const char* path, int aRows) {
    auto t0 = Clock::now();
    // The file's text lives only while it is parsed: the chart's memory is what is measured.
    Plan plan;
    if (!path) plan = GeneratedPlan(aRows);
    else {
        std::ifstream in(path, std::ios::binary);
        if (!in) throw std::runtime_error(std::string("cannot open ") + path);
        in.seekg(0, std::ios::end);
        const std::streamoff size = in.tellg();
        if (size < 0) throw std::runtime_error(std::string("cannot read ") + path);
        std::string text(size_t(size), '\0');
        in.seekg(0);
        in.read(text.data(), size);
        if (!in) throw std::runtime_error(std::string("cannot read ") + path);
        plan = Reader(text).Read();
        plan.tasks.shrink_to_fit();
        plan.links.shrink_to_fit();
    }
    const double loadMs = MsSince(t0);

    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 1600, 900);
    auto* g = new TxoGant(form.get());
    g->SetParent(form.get());
    g->SetAlign(alClient);
    g->SetTreeWidth(300);
    g->TreeView()->SetItemHeight(36);
    TxoHiddenDays weekend;
    weekend.Include(thdSAT);
    weekend.Include(thdSUN);
    g->DateScaler()->SetHiddenDays(weekend);
    xo::test::ShowForm(form.get());
    xo::test::Pump();

    // From the first node to the first complete paint.
    t0 = Clock::now();
    const size_t n = plan.tasks.size();
    std::vector<TxoDataEntity_Tree*> nodes(n + 1, nullptr);
    std::vector<TxoDataEntity_Stint*> items(n + 1, nullptr);
    TDateTime first = 0;
    // XO_BENCH_PHASES=1 prints where render_ms goes (to stderr, apart from the JSON line).
    const bool phases = std::getenv("XO_BENCH_PHASES") != nullptr;
    // CPU time of this thread beside the wall time: other processes on the machine inflate
    // the wall time only.
    auto cpuMs = [] {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
    };
    auto tp = Clock::now();
    double cp = cpuMs();
    const double cpu0 = cp;
    auto phase = [&](const char* name) {
        const double c = cpuMs();
        if (phases) std::fprintf(stderr, "  %-10s %8.1f ms wall %8.1f ms cpu\n", name, MsSince(tp), c - cp);
        tp = Clock::now();
        cp = c;
    };
    g->BeginUpdate();
    for (const Task& t : plan.tasks) {
        if (t.id <= 0 || size_t(t.id) > n) continue;
        TxoDataEntity_Tree* owner = t.parent > 0 && size_t(t.parent) <= n ? nodes[size_t(t.parent)] : nullptr;
        TxoDataEntity_Tree* node = g->AddDataEntityTree(owner);
        node->SetText(t.text);
        nodes[size_t(t.id)] = node;
        TxoDataEntity_Stint* it = g->AddStint(node, 0);
        it->SetStart(t.start);
        if (t.kind == Kind::milestone) {
            it->SetStop(t.start);
            it->SetStyle(stsRomb);
            it->SetFixedSize(13);
            it->SetColor(0x202020);
        } else if (t.kind == Kind::summary) {
            it->SetStop(t.end);
            it->SetStyle(stsSpan);
            it->SetColor(0x404040);
        } else {
            it->SetStop(t.end);
            it->SetColor(0xE0A040);
            it->TextCollection()->AddTextEx(t.text, 4, 1, 1, trpOutsideFar, trpInside);
        }
        it->DoInfoPush();
        items[size_t(t.id)] = it;
        if (first == 0 || t.start < first) first = t.start;
    }
    phase("rows");
    for (const Link& l : plan.links) {
        if (l.source <= 0 || l.target <= 0 || size_t(l.source) > n || size_t(l.target) > n) continue;
        if (!items[size_t(l.source)] || !items[size_t(l.target)]) continue;
        TxoDataEntity_Link* link = g->AddLink();
        link->SetLinkOwner(items[size_t(l.source)]);
        link->SetLinkedTo(items[size_t(l.target)]);
        link->SetStartFinishOption(tlsfFS);
    }
    phase("links");
    for (TxoDataEntity_Tree* node : nodes)
        if (node && node->ChildCount() > 0) node->SetExpanded(true);
    phase("expand");
    g->EndUpdate();
    phase("endupdate");
    g->SetStart(first - 1);
    g->DateScaler()->SetScale(1.0 / 7.0);
    phase("scale");
    TBitmap shot;
    xo::test::Pump();
    phase("pump");
    xo::test::Render(g, &shot);
    phase("paint");
    if (phases) std::fprintf(stderr, "  render cpu %8.1f ms\n", cpuMs() - cpu0);
    const double renderMs = MsSince(t0);

    // 20 page-downs on the external bar, each with a complete repaint.
    double sum = 0, worst = 0;
    int frames = 0;
    TScrollBar* bar = g->ScrollBarVertical();
    // XO_BENCH_FRAMES=n scrolls n pages instead (for profiling the frames); the figures are
    // over the first 20 as always.
    const int steps = std::getenv("XO_BENCH_FRAMES") ? std::max(20, std::atoi(std::getenv("XO_BENCH_FRAMES"))) : 20;
    double frameCpu = 0, pageSum = 0, pageCpu = 0, paintSum = 0, paintCpu = 0;
    for (int i = 0; i < steps; ++i) {
        auto f0 = Clock::now();
        const double c0 = cpuMs();
        if (bar->Visible()) {
            int s = 0, len = 0;
            bar->ThumbExtent(s, len);
            const int y = std::min(s + len + 4, bar->Height() - bar->ArrowLength() - 1);
            xo::test::Click(bar, bar->Width() / 2, y);
        }
        // What the page-down itself costs: the click and the paints it causes.
        xo::test::Pump();
        const double pageMs = MsSince(f0), pageCpuMs = cpuMs() - c0;
        g->Repaint();
        xo::test::Pump();
        const double paintMs = MsSince(f0), paintCpuMs = cpuMs() - c0;
        xo::test::Render(g, &shot);
        const double ms = MsSince(f0);
        if (i >= 20) continue;
        frameCpu += cpuMs() - c0;
        paintSum += paintMs;
        paintCpu += paintCpuMs;
        pageSum += pageMs;
        pageCpu += pageCpuMs;
        sum += ms;
        worst = std::max(worst, ms);
        ++frames;
    }
    if (phases)
        std::fprintf(stderr, "  frame cpu  %8.2f ms, page-down only %.2f ms cpu, without the copy %.2f ms cpu\n",
                     frames ? frameCpu / frames : 0.0, frames ? pageCpu / frames : 0.0,
                     frames ? paintCpu / frames : 0.0);
    // scroll_frame_ms: the page-down, a forced repaint of the whole chart and a copy of the
    // window's pixels; scroll_paint_ms: the same without that copy (what the chart itself does
    // for a frame); page_down_ms: the page-down and the repaint it causes alone.
    std::printf("{\"rows\":%zu,\"links\":%zu,\"load_ms\":%.1f,\"render_ms\":%.1f,\"scroll_frame_ms\":%.2f,"
                "\"scroll_frame_ms_max\":%.2f,\"scroll_paint_ms\":%.2f,\"page_down_ms\":%.2f,\"rss_mb\":%.1f,\"top_row\":%d}\n",
                n, plan.links.size(), loadMs, renderMs, frames ? sum / frames : 0.0, worst,
                frames ? paintSum / frames : 0.0, frames ? pageSum / frames : 0.0, PeakRssMb(), bar->Position());
    std::fflush(stdout);
    form.reset();
    xo::test::Pump();
}

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::vector<const char*> files;
    int rows = 10000;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--benchmark_", 12) == 0) continue; // one figure per plan: no repetitions
        if (std::strcmp(argv[i], "--rows") == 0 && i + 1 < argc) {
            rows = std::atoi(argv[++i]);
            if (rows < 1) {
                std::fprintf(stderr, "%s: --rows wants a count of at least 1\n", argv[0]);
                return 2;
            }
        } else if (argv[i][0] == '-' && argv[i][1] == '-') {
            std::fprintf(stderr, "usage: %s [PLAN.json...] [--rows N] [--benchmark_...]\n", argv[0]);
            return 2;
        } else
            files.push_back(argv[i]);
    }
    TApplication::Initialize(argc, argv);
    Application();
    if (files.empty()) files.push_back(nullptr);
    int rc = 0;
    for (const char* f : files) {
        try {
            RunPlan(f, rows);
        } catch (const std::exception& ex) {
            std::fprintf(stderr, "%s: %s\n", f ? f : "generated plan", ex.what());
            rc = 1;
        }
    }
    return rc;
}
