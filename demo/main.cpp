// The demo application: the library's components on a sample plan. With --snapshot DIR, or
// when there is no display, it renders each window to DIR/<name>.png and exits.
#include "demo/xoDemoForms.h"
#include "demo/xoDemoGanttGrid.h"
#include "demo/xoDemoGrid.h"
#include "demo/xoDemoGridView.h"
#include "demo/xoDemoPlan.h"
#include "demo/xoDemoPrint.h"
#include "demo/xoDemoScalers.h"
#include "demo/xoDemoSchedule.h"
#include "demo/xoDemoSplitter.h"
#include "demo/xoDemoTree.h"
#ifdef XO_DEMO_PLAN_DB
#include "demo/xoDemoPlanDb.h"
#endif

#include "platform/plDisplay.h"
#include "platform/plForms.h"
#include "platform/plMessages.h"
#include "platform/plPrinters.h"
#include "platform/plTestInput.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

namespace {

int Usage() {
    std::fprintf(stderr, "usage: xoStintDemo [--snapshot DIR] [--print FILE.pdf] [--grid-rows N] [--scale-factor N] "
                         "[--dark]\n");
    std::fprintf(stderr, "       [--plan-db FILE]   the plan database window's plan (default: a generated plan)\n");
    return 2;
}

// Renders every window, headless, into aDir; answers the exit code.
int Snapshots(const String& aDir, TForm* const* aForms, int aCount) {
    std::error_code ec;
    std::filesystem::create_directories(aDir, ec);
    if (ec) {
        std::fprintf(stderr, "Cannot create %s: %s\n", aDir.c_str(), ec.message().c_str());
        return 1;
    }
    for (int i = 0; i < aCount; ++i) {
        TForm* f = aForms[i];
        xo::test::ShowForm(f);
        String file = (std::filesystem::path(aDir) / (f->Name() + ".png")).string();
        try {
            xo::test::SaveSnapshot(f, file);
        } catch (const Exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
        std::printf("%s\n", file.c_str());
        f->Hide();
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    String snapshotDir, printFile;
    String planDbFile; // the plan database window's file (empty: the generated plan of a million tasks)
    int gridRows = 0; // the plan grid's rows: the sample plan repeated (0: the plan itself)
    bool dark = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--plan-db") == 0 && i + 1 < argc)
            planDbFile = argv[++i];
        else if (std::strcmp(argv[i], "--snapshot") == 0 && i + 1 < argc)
            snapshotDir = argv[++i];
        else if (std::strcmp(argv[i], "--print") == 0 && i + 1 < argc)
            printFile = argv[++i];
        else if (std::strcmp(argv[i], "--grid-rows") == 0 && i + 1 < argc)
            gridRows = std::max(0, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--scale-factor") == 0 && i + 1 < argc) {
            // The screens' device pixel ratio (as QT_SCALE_FACTOR sets it): snapshots at 2 have
            // twice as many pixels each way, drawn at that resolution.
            const double f = std::atof(argv[++i]);
            if (!(f >= 1 && f <= 8)) return Usage();
            setenv("QT_SCALE_FACTOR", argv[i], 1);
        } else if (std::strcmp(argv[i], "--dark") == 0)
            dark = true;
        else
            return Usage();
    }
    // Snapshots and prints never open windows, also on a desktop.
    if (!snapshotDir.empty() || !printFile.empty()) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    TApplication::Initialize(argc, argv);
    TApplication* app = Application();
    app->SetTitle("xoStint demo");
    if (dark) xo::UseDarkPalette(true);
    if (snapshotDir.empty() && printFile.empty() && !app->HasDisplay()) {
        snapshotDir = "snapshots";
        std::printf("No display: rendering the demo's windows to %s/ instead.\n", snapshotDir.c_str());
    }

    const TDemoPlan& plan = DemoPlan();
    auto mainForm = std::make_unique<TDemoMainForm>(nullptr, plan);
    auto about = std::make_unique<TDemoAboutForm>(nullptr);
    mainForm->SetCaption("xoStint demo: a sample plan of " + std::to_string(plan.Tasks.size()) + " rows");
    mainForm->SetOnAbout([&](TObject*) { about->Show(); });
    auto scalers = std::make_unique<TDemoScalerForm>(nullptr);
    auto tree = std::make_unique<TDemoTreeForm>(nullptr, plan);
    auto splitters = std::make_unique<TDemoSplitterForm>(nullptr, plan);
    auto schedule = std::make_unique<TDemoScheduleForm>(nullptr);
    auto ganttGrid = std::make_unique<TDemoGanttGridForm>(nullptr, plan);
    auto gridView = std::make_unique<TDemoGridViewForm>(nullptr);
    auto planGrid = std::make_unique<TDemoGridForm>(nullptr, plan);
    if (gridRows > 0) planGrid->LoadPlan(gridRows);
#ifdef XO_DEMO_PLAN_DB
    auto planDb = std::make_unique<TDemoPlanDbForm>(nullptr, planDbFile);
#endif

    if (!printFile.empty()) {
        try {
            xo::test::ShowForm(scalers.get());
            TPdfPrinter printer(printFile, 192, 297.0, 210.0); // A4 landscape, twice the screen scale
            scalers->PrintScalers(&printer);
            xo::test::ShowForm(schedule.get());
            schedule->PrintSchedule(&printer); // its pages after the scalers' page
            xo::test::ShowForm(mainForm.get());
            PrintDemoGantt(&printer, mainForm->Gantt(), plan); // the whole plan, page by page
            PrintDemoGanttGridMode(&printer, plan);
            PrintDemoPlanGrid(&printer, plan);
            PrintDemoPlanTree(&printer, plan);
            printer.EndDoc();
        } catch (const Exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
        std::printf("%s\n", printFile.c_str());
        return 0;
    }
    if (!snapshotDir.empty()) {
        TForm* const forms[] = {mainForm.get(), ganttGrid.get(), scalers.get(), tree.get(), splitters.get(), schedule.get(), about.get(),
                                gridView.get(), planGrid.get()};
        int rc = Snapshots(snapshotDir, forms, int(sizeof(forms) / sizeof(forms[0])));
#ifdef XO_DEMO_PLAN_DB
        // The plan database window only for a plan given: the default one takes a while to make.
        if (rc == 0 && !planDbFile.empty()) {
            xo::test::ShowForm(planDb.get());
            if (!planDb->OpenPlan()) return 1;
            TForm* const db[] = {planDb.get()};
            rc = Snapshots(snapshotDir, db, 1);
        }
#endif
        return rc;
    }
    scalers->Show();
    tree->Show();
    splitters->Show();
    schedule->Show();
    ganttGrid->Show();
    gridView->Show();
    planGrid->Show();
#ifdef XO_DEMO_PLAN_DB
    // Opened once shown: the default plan is made on first use, its progress in the window.
    planDb->Show();
    planDb->OpenPlan();
#endif
    app->SetMainForm(mainForm.get());
    mainForm->Show();
    return app->Run();
}
