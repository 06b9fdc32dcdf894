// A plain Qt application with a Gantt chart in its main window, next to ordinary Qt widgets.
// With --quit-after-ms N it closes itself after N milliseconds (for automatic runs).
#include "gantt/xoGant.h"
#include "platform/plDateUtils.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    auto* central = new QWidget(&window);
    auto* row = new QHBoxLayout(central);
    auto* side = new QVBoxLayout;
    auto* list = new QListWidget(central);
    auto* add = new QPushButton("Add a task", central);
    side->addWidget(new QLabel("Tasks", central));
    side->addWidget(list);
    side->addWidget(add);
    row->addLayout(side);

    auto* gantt = new TxoGant(nullptr); // a control without a parent, hosted by a Qt widget
    gantt->SetParentWidget(central);
    row->addWidget(gantt->Widget(), 1);
    gantt->SetStart(EncodeDate(2027, 1, 1));
    gantt->SetStop(EncodeDate(2027, 2, 1));
    TxoDataEntity_Tree* project = gantt->AddRootDataEntityTree();
    project->SetText("Project");
    int tasks = 0;
    auto addTask = [&] {
        TxoDataEntity_Tree* node = gantt->AddDataEntityTree(project);
        node->SetText("Task " + std::to_string(++tasks));
        TxoDataEntity_Stint* item = gantt->AddStint(node, 0);
        item->SetStart(EncodeDate(2027, 1, 4) + 3 * tasks);
        item->SetStop(item->Start() + 5);
        item->SetColor(0x40A0F0);
        item->DoInfoPush();
        project->SetExpanded(true);
        list->addItem(QString::fromStdString(node->Text()));
    };
    for (int i = 0; i < 4; ++i) addTask();
    QObject::connect(add, &QPushButton::clicked, addTask);

    window.setCentralWidget(central);
    window.resize(900, 400);
    window.show();
    if (argc > 2 && QString(argv[1]) == "--quit-after-ms") QTimer::singleShot(QString(argv[2]).toInt(), &app, &QApplication::quit);
    const int rc = app.exec();
    delete gantt; // before the Qt widgets that host it
    return rc;
}
