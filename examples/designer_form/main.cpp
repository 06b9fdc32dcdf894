// A window drawn in Qt Designer: planwindow.ui holds a Gantt chart and a grid with its columns,
// and uic (AUTOUIC) turns it into Ui::PlanWindow. The program fills both components.
// With --quit-after-ms N it closes itself after N milliseconds (for automatic runs).
#include "ui_planwindow.h"

#include <QApplication>
#include <QTimer>

#include <memory>
#include <vector>

// The application's own objects, which the grid's rows stand for.
struct Task : TObject {
    QString Name;
    QDate Start;
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    Ui::PlanWindow ui;
    ui.setupUi(&window);

    std::vector<std::unique_ptr<Task>> tasks;
    for (int i = 0; i < 5; ++i) {
        auto task = std::make_unique<Task>();
        task->Name = QString("Task %1").arg(i + 1);
        task->Start = QDate(2027, 1, 4).addDays(3 * i);
        TxoDataEntity_Tree* row = ui.gantt->addRow(task->Name);
        ui.gantt->addItem(row, QDateTime(task->Start, QTime()), QDateTime(task->Start.addDays(4), QTime()),
                          QColor(64, 128, 208), task->Name);
        ui.grid->grid()->AddRow(task.get()); // a row that stands for the task
        tasks.push_back(std::move(task));
    }
    // Cells get their texts when they are made: the column's index picks the field.
    TxoGrid* grid = ui.grid->grid();
    grid->fInitContent = [grid](TBabGridView_Custom*, TBabSimpleCellStringData* d) {
        TBabCell* cell = d->BabCell();
        TxoGrid_Column* column = cell->IsFixed() ? nullptr : grid->CellToColumn(cell);
        auto* task = column ? dynamic_cast<Task*>(cell->AxisContentItemY()->Value()) : nullptr;
        if (!task) return;
        if (column->Index() == 0) d->SetString(XoQt::fromString(task->Name));
        if (column->Index() == 1) d->SetString(XoQt::fromString(task->Start.toString(Qt::ISODate)));
    };

    window.show();
    if (argc > 2 && QString(argv[1]) == "--quit-after-ms")
        QTimer::singleShot(QString(argv[2]).toInt(), &app, &QApplication::quit);
    const int rc = app.exec();
    return rc;
}
