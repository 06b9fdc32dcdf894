// A plain Qt application with a Gantt chart in its main window, in a layout next to ordinary Qt
// widgets. With --quit-after-ms N it closes itself after N milliseconds (for automatic runs).
#include "qtwidgets/XoGanttWidget.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QStatusBar>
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

    auto* gantt = new XoGanttWidget(central); // owned by its parent, like any widget
    row->addWidget(gantt, 1);
    gantt->setStart(QDateTime(QDate(2027, 1, 1), QTime()));
    gantt->setStop(QDateTime(QDate(2027, 2, 1), QTime()));
    TxoDataEntity_Tree* project = gantt->addRow("Project");
    int tasks = 0;
    auto addTask = [&] {
        const QString name = QString("Task %1").arg(++tasks);
        TxoDataEntity_Tree* node = gantt->addRow(name, project);
        const QDateTime start(QDate(2027, 1, 4).addDays(3 * tasks), QTime());
        gantt->addItem(node, start, start.addDays(5), QColor(240, 160, 64), name);
        project->SetExpanded(true);
        list->addItem(name);
    };
    for (int i = 0; i < 4; ++i)
        addTask();
    QObject::connect(add, &QPushButton::clicked, addTask);
    QObject::connect(gantt, &XoGanttWidget::itemChanged, &window, [&window](TxoDataEntity_Stint* item) {
        window.statusBar()->showMessage(
            QString("Moved to %1").arg(XoQt::toDateTime(item->Start()).toString()));
    });

    window.setCentralWidget(central);
    window.resize(900, 400);
    window.show();
    if (argc > 2 && QString(argv[1]) == "--quit-after-ms")
        QTimer::singleShot(QString(argv[2]).toInt(), &app, &QApplication::quit);
    return app.exec();
}
