// The "Plan database" window: a tool bar, the chart bound to the plan file, a progress bar while
// the default plan is made, and a status line with the rows, the loaded rows and the memory.
#include "demo/xoDemoPlanDb.h"

#include "demo/xoDemoForms.h"
#include "demo/xoDemoPlanDbGantt.h"
#include "demo/xoDemoPlanDbStore.h"
#include "demo/xoDemoViews.h"

#include "gantt/xoGant.h"
#include "platform/plMessages.h"
#include "scaler/xoScaler.h"

#include <malloc.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace xo::plandb;

namespace {

// The size of the generated plan, which is also part of the default file's name, so a different
// size means a different file.
constexpr int kDefaultTasks = 1000000;

// Reads the resident size from the kernel's per-process status file, where it is given in kB, and
// converts it to MB; returns 0 when the file or the line is absent.
double ProcessMemoryMb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

// 1234567 -> "1,234,567"
String Thousands(long long n) {
    // Inserts commas 3, 6, … places from the end: for "12345", i = 2 gives "12,345", and then i =
    // -1 stops the loop. The sign is removed first and put back at the end.
    String s = std::to_string(n < 0 ? -n : n);
    for (int i = int(s.size()) - 3; i > 0; i -= 3) s.insert(size_t(i), ",");
    return n < 0 ? "-" + s : s;
}

} // namespace

// Lives in the system's temporary folder, with kDefaultTasks in the name.
String TDemoPlanDbForm::DefaultFile() {
    return (std::filesystem::temp_directory_path() / ("xostint-demo-plan-" + std::to_string(kDefaultTasks) + ".db")).string();
}

// An empty name means the default generated plan.
TDemoPlanDbForm::TDemoPlanDbForm(TComponent* AOwner, const String& aFile)
    : TForm(AOwner), fFile(aFile.empty() ? DefaultFile() : aFile) {
    SetName("PlanDbForm");
    SetCaption("Plan database: " + fFile);
    SetBounds(100, 80, 1200, 680);

    auto* bar = new TPanel(this);
    bar->SetBevelOuter(bvRaised);
    bar->SetHeight(36);
    bar->SetBorderWidth(4);
    bar->SetAlign(alTop);
    bar->SetParent(this);
    fStatus = NewDemoStatusBar(this);

    // The progress of a plan being made: a frame with a fill that grows.
    fProgress = new TPanel(this);
    fProgress->SetBevelOuter(bvLowered);
    fProgress->SetHeight(24);
    fProgress->SetAlign(alTop);
    fProgress->SetParent(this);
    fProgress->SetVisible(false);
    // The fill is a left-aligned child of the frame, and ShowProgress sets its width as a share of
    // the frame's width.
    fProgressFill = new TPanel(this);
    fProgressFill->SetBevelOuter(bvNone);
    fProgressFill->SetColor(RGB(0x6A, 0x9F, 0xD8));
    fProgressFill->SetAlign(alLeft);
    fProgressFill->SetWidth(0);
    fProgressFill->SetParent(fProgress);

    // Aligned to the client area, the chart takes whatever space the tool bar, progress frame and
    // status line leave.
    fGantt = new TxoGant(this);
    fGantt->SetAlign(alClient);
    fGantt->SetParent(this);
    fGantt->SetTreeWidth(460);
    fGantt->SetGantBackColor(clWhite);
    fGantt->SetGantPyjamasColor(RGB(0xE4, 0xEA, 0xF2));
    fGantt->SetMoveOver12Then24(true); // on a scale of weeks, drags move by whole days
    TxoHiddenDays weekend;
    weekend.Include(thdSAT);
    weekend.Include(thdSUN);
    fGantt->SetHiddenDays(weekend);
    fGantt->SetDateFormat("d mmm");

    // Each button is preceded by a 6-pixel spacer in the bar.
    auto button = [&](const String& caption, TNotifyEvent click) {
        auto* gap = new TPanel(this);
        gap->SetBevelOuter(bvNone);
        gap->SetWidth(6);
        gap->SetAlign(alLeft);
        gap->SetParent(bar);
        auto* b = new TDemoButton(this);
        b->SetCaption(caption);
        b->SetAlign(alLeft);
        b->SetParent(bar);
        b->SetOnClick(std::move(click));
    };
    // Scales the visible span about its middle: a 100-day view becomes 70 days on zoom in and
    // about 143 on zoom out, so zooming in and then out restores the span.
    auto zoom = [this](double f) {
        TxoDateScaler* s = fGantt->DateScaler();
        const TDateTime mid = (s->Start() + s->Stop()) / 2, half = (s->Stop() - s->Start()) / 2 * f;
        s->SetStart(mid - half);
        s->SetStop(mid + half);
    };
    button("Zoom in", [zoom](TObject*) { zoom(0.7); });
    button("Zoom out", [zoom](TObject*) { zoom(1.0 / 0.7); });
    // Does nothing until a plan is open, because the binding exists only after OpenPlan succeeds.
    button("Link", [this](TObject*) {
        if (fBind) fBind->ArmLink();
    });

    // The memory figure moves on its own: the status line is read again twice a second.
    fTimer = new TTimer(this);
    fTimer->SetInterval(500);
    fTimer->SetOnTimer([this](TObject*) { UpdateStatus(); });
    fTimer->SetEnabled(true);
    fStatus->SetCaption("   No plan open");
}

TDemoPlanDbForm::~TDemoPlanDbForm() {
    // Stopped first, so no tick runs UpdateStatus while the binding and the file are being
    // released.
    fTimer->SetEnabled(false);
    // The binding leaves the chart's events before the chart and the file go.
    fBind.reset();
    // The file goes after the binding, which was given a raw pointer to it.
    fDb.reset();
}

void TDemoPlanDbForm::ShowProgress(const String& aStage, double aDone) {
    fProgress->SetVisible(true);
    fProgress->SetCaption(aStage + " " + std::to_string(int(aDone * 100)) + "%");
    // aDone is a fraction: 0.25 on a frame 400 pixels wide shows "stage 25%" and a 100-pixel fill.
    fProgressFill->SetWidth(int(fProgress->ClientWidth() * aDone));
    fStatus->SetCaption("   Making a plan of " + Thousands(kDefaultTasks) + " tasks (once): " + fFile);
    // Handles pending messages so the window repaints while TPlanDb::Create is still running.
    Application()->ProcessMessages();
}

bool TDemoPlanDbForm::OpenPlan() {
    // When a plan is already open this returns at once, so the method can be called again.
    if (fBind) return true;
    try {
        if (!std::filesystem::exists(fFile)) {
            // Only the default plan is made when missing; any other missing file is reported as an
            // error.
            if (fFile != DefaultFile()) throw EPlanDbError("There is no plan " + fFile);
            TPlanDb::Create(fFile, kDefaultTasks, [this](const char* stage, double done) { ShowProgress(stage, done); });
            fProgress->SetVisible(false);
            // The generator's memory goes back to the system: the status line shows the chart's.
            malloc_trim(0);
        }
        fDb = std::make_unique<TPlanDb>(fFile);
        fBind = std::make_unique<TPlanDbGantt>(fGantt, fDb.get());
    } catch (const Exception& e) {
        // A failure while making, opening or binding leaves no plan open, hides the progress and
        // puts the reason in the status line.
        fProgress->SetVisible(false);
        fBind.reset();
        fDb.reset();
        fLastProblem = e.Message();
        fStatus->SetCaption("   " + fLastProblem);
        return false;
    }
    // Failures the binding reports later are kept in fLastProblem, so every later status refresh
    // repeats them, and each is also shown in a message box.
    fBind->OnFailure = [this](const String& m) {
        fLastProblem = m;
        UpdateStatus();
        ShowMessage(m);
    };
    fBind->OnChanged = [this] { UpdateStatus(); };
    // The plan's first weeks.
    TTaskRec first;
    // Starts on the first top-level task, showing three days before its start to sixty days after.
    if (fDb->ChildAt(0, 0, first)) {
        fGantt->SetStart(first.Start - 3);
        fGantt->SetStop(first.Start + 60);
    }
    UpdateStatus();
    return true;
}

void TDemoPlanDbForm::UpdateStatus() {
    // With no plan open, the status line keeps its last text: either "No plan open" or the error.
    if (!fBind) return;
    String s = "   " + Thousands(fBind->RowCount()) + " rows, " + Thousands(fBind->LoadedRowCount()) + " loaded, " +
               Thousands(fBind->LoadedTaskCount()) + " tasks read   |   memory " +
               std::to_string(int(ProcessMemoryMb() + 0.5)) + " MB";
    if (!fLastProblem.empty()) s += "   |   " + fLastProblem;
    // Set only when the text differs, so a tick with nothing new leaves the caption alone.
    if (fStatus->Caption() != s) fStatus->SetCaption(s);
}
