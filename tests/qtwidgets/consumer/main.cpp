// Built against the installed package only: a form of every widget class compiled by uic, shown
// offscreen and probed; then the same form loaded through QUiLoader with the installed Designer
// plug-in. Prints "consumer ok" when everything took effect.
#include "ui_all_widgets.h"

#include "platform/plDateUtils.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QUiLoader>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Shared by both passes: CheckForm adds to it, and main turns a nonzero count into the failure
// message and exit code 1.
int failures = 0;

// Records and prints a failure but never stops, so every later check still runs and reports.
void Check(bool ok, const char* what) {
    if (!ok) {
        ++failures;
        std::printf("FAILED: %s\n", what);
    }
}

// The values the form sets, as the components hold them.
void CheckForm(XoGanttWidget* gantt, XoGridWidget* grid, XoScheduleWidget* schedule, XoTreeWidget* tree,
               XoDateScalerWidget* scale, const char* how) {
    std::printf("checking the form made by %s\n", how);
    Check(gantt && grid && schedule && tree && scale, "every widget of its class");
    // A missing or wrongly typed widget arrives as null; returning here keeps the probes below
    // from dereferencing it.
    if (!(gantt && grid && schedule && tree && scale)) return;
    Check(gantt->gantt()->TreeWidth() == 160, "gantt tree width");
    Check(gantt->gantt()->Start() == EncodeDate(2027, 1, 4), "gantt start");
    Check(gantt->gantt()->Stop() == EncodeDate(2027, 2, 1) + 0.5, "gantt stop");
    Check(gantt->gantt()->GantBackColor() == TColor(0xC8F0FA), "gantt back colour");
    Check(gantt->gantt()->LinkShow() == lsAlways, "gantt link show");
    Check(grid->grid()->Columns()->Count() == 2, "grid column count");
    // Columns 0 and 1 are read only when exactly two exist, so a wrong count cannot index past the
    // list.
    if (grid->grid()->Columns()->Count() == 2) {
        Check(grid->grid()->Columns()->Column(0)->HeaderText() == "Task", "grid column 0 header");
        Check(grid->grid()->Columns()->Column(0)->Width() == 120, "grid column 0 width");
        Check(grid->grid()->Columns()->Column(1)->Kind() == tckDate, "grid column 1 kind");
    }
    Check(grid->grid()->CellLayouts()->Count() == 1, "grid cell layouts");
    Check(schedule->schedule()->FlipView(), "schedule flipped");
    Check(schedule->schedule()->ScalerWidth() == 60, "schedule scaler width");
    Check(!tree->tree()->ShowLines() && tree->tree()->MultiSelect(), "tree options");
    Check(scale->scaler()->Horizontal() && scale->scaler()->WeekNumbers(), "scale options");
    Check(scale->height() == 45, "the horizontal scale keeps its height in the grid layout");
    // The chart paints its background in the colour of the form, below its rows.
    const QImage shot = gantt->grab().toImage();
    // Samples a point 8 pixels in from the bottom-right corner, where no row is drawn and only the
    // background shows.
    const QColor corner = shot.pixelColor(shot.width() - 8, shot.height() - 8);
    Check(corner == QColor(250, 240, 200), "gantt background pixel");
    // The component takes rows.
    TxoDataEntity_Tree* row = gantt->addRow("Row");
    // addItem gives null when the item is not created, so a non-null result shows the chart took
    // it.
    Check(gantt->addItem(row, QDateTime(QDate(2027, 1, 5), {}), QDateTime(QDate(2027, 1, 7), {})) != nullptr,
          "an item");
}

} // namespace

int main(int argc, char** argv) {
    // Set before QApplication is constructed, which is when the platform is chosen; the last
    // argument 1 overwrites any existing value.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    {
        // Scoped so the uic-built form is destroyed before the QUiLoader pass builds its own.
        QWidget form;
        Ui::PlanForm ui;
        ui.setupUi(&form);
        form.show();
        // Five passes of the event loop let showing, layout and painting finish before the grab
        // and size checks.
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        CheckForm(ui.gantt, ui.grid, ui.schedule, ui.tree, ui.scale, "uic");
    }
    {
        QUiLoader loader;
        // Dropping the default search paths makes the loader find the widget classes only through
        // the installed plug-in directory.
        loader.clearPluginPaths();
        loader.addPluginPath(QString::fromUtf8(XO_PLUGIN_DIR));
        QFile file(QString::fromUtf8(XO_FORM));
        Check(file.open(QIODevice::ReadOnly), "the form file opens");
        // QUiLoader::load returns a parentless top-level widget; the unique_ptr deletes it at the
        // end of this block.
        std::unique_ptr<QWidget> form(loader.load(&file));
        Check(form != nullptr, "QUiLoader loads the form");
        if (form) {
            form->show();
            for (int i = 0; i < 5; ++i)
                QApplication::processEvents();
            // findChild looks up each widget by object name and qobject_cast gives null on a wrong
            // class; CheckForm's guard reports either case.
            CheckForm(qobject_cast<XoGanttWidget*>(form->findChild<QWidget*>("gantt")),
                      qobject_cast<XoGridWidget*>(form->findChild<QWidget*>("grid")),
                      qobject_cast<XoScheduleWidget*>(form->findChild<QWidget*>("schedule")),
                      qobject_cast<XoTreeWidget*>(form->findChild<QWidget*>("tree")),
                      qobject_cast<XoDateScalerWidget*>(form->findChild<QWidget*>("scale")), "QUiLoader");
        }
    }
    std::printf("%s\n", failures == 0 ? "consumer ok" : "consumer FAILED");
    return failures == 0 ? 0 : 1;
}
