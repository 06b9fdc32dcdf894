// A Gantt chart over a plan kept in an SQLite file: what an application writes to show its own
// database in the chart with virtual content, and to have the user's edits written back.
//   example_plan_database [FILE] [--quit-after-ms N]
// A FILE that does not exist yet, or without FILE one in the temporary folder, is made first: a
// generated plan of 100,000 tasks.
#include "demo/xoDemoPlanDbGantt.h" // the binding: tasks as virtual rows, edits in transactions
#include "demo/xoDemoPlanDbStore.h" // the plan file: tasks, links, resources
#include "gantt/xoGant.h"
#include "platform/plForms.h"
#include "platform/plMessages.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <memory>

int main(int argc, char** argv) {
    String file;
    int quitAfterMs = -1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quit-after-ms") == 0 && i + 1 < argc) quitAfterMs = std::atoi(argv[++i]);
        else file = argv[i];
    }
    TApplication::Initialize(argc, argv);
    try {
        if (file.empty()) file = (std::filesystem::temp_directory_path() / "xostint-example-plan.db").string();
        if (!std::filesystem::exists(file)) xo::plandb::TPlanDb::Create(file, 100000);
        xo::plandb::TPlanDb db(file); // the application's database

        auto form = std::make_unique<TForm>(nullptr);
        form->SetCaption("Plan: " + file);
        form->SetBounds(100, 100, 1100, 600);
        auto* gantt = new TxoGant(form.get()); // owned by the form
        gantt->SetParent(form.get());
        gantt->SetAlign(alClient);
        gantt->SetTreeWidth(440);

        // From here on the chart shows the plan: rows are read as they come into view and let go
        // as they leave; a bar moved, resized, dropped on another row or linked is written back.
        xo::plandb::TPlanDbGantt binding(gantt, &db);
        binding.OnFailure = [](const String& why) { ShowMessage("Your change was not saved.\n" + why); };
        xo::plandb::TTaskRec first;
        if (db.ChildAt(0, 0, first)) {
            gantt->SetStart(first.Start - 3);
            gantt->SetStop(first.Start + 60);
        }

        TTimer quit(nullptr);
        if (quitAfterMs >= 0) {
            quit.SetInterval(unsigned(std::max(quitAfterMs, 1)));
            quit.SetOnTimer([](TObject*) { Application()->Terminate(); });
            quit.SetEnabled(true);
        }
        Application()->SetMainForm(form.get());
        form->Show();
        return Application()->Run();
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
