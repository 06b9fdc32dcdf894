/*
 * Wraps a TxoGrid component in a Qt widget and turns the grid's selection, scroll and resize
 * callbacks into Qt signals. The constructor installs four callbacks, each holding a QPointer to
 * the widget rather than a raw pointer, so a callback that fires after the widget is destroyed
 * does nothing. The destructor clears those callbacks before deleteComponent, except while a
 * signal is being emitted.
 */
#include "qtwidgets/XoGridWidget.h"

#include "qtwidgets/XoQtValues.h"

XoGridWidget::XoGridWidget(QWidget* aParent) : XoComponentWidget(new TxoGrid(nullptr), "TxoGrid", aParent) {
    TxoGrid* g = grid();
    // The QPointer is checked first; once the widget is gone it reads as null and the callback
    // returns without touching it.
    g->fOnSelectionChanged = [w = QPointer<XoGridWidget>(this)](TObject*) {
        if (w) w->emitFromComponent([=] { Q_EMIT w->selectionChanged(); });
    };
    g->fOnTopLeftChanged = [w = QPointer<XoGridWidget>(this)](TObject*) {
        if (w) w->emitFromComponent([=] { Q_EMIT w->topLeftChanged(); });
    };
    // The resized index is captured by value, so the queued emission still sees it after the
    // callback returns.
    g->SetOnColumnResized([w = QPointer<XoGridWidget>(this)](TxoGrid*, int i) {
        if (w) w->emitFromComponent([=] { Q_EMIT w->columnResized(i); });
    });
    g->SetOnRowResized([w = QPointer<XoGridWidget>(this)](TxoGrid*, int i) {
        if (w) w->emitFromComponent([=] { Q_EMIT w->rowResized(i); });
    });
}

XoGridWidget::~XoGridWidget() {
    // Nothing the component reports while it goes reaches the widget (unless a slot deletes the
    // widget from inside a signal: the component goes later, and finds no widget then).
    if (!emitting()) {
        TxoGrid* g = grid();
        g->fOnSelectionChanged = nullptr;
        g->fOnTopLeftChanged = nullptr;
        g->SetOnColumnResized(nullptr);
        g->SetOnRowResized(nullptr);
    }
    deleteComponent();
}

TxoGrid* XoGridWidget::grid() const {
    return static_cast<TxoGrid*>(component());
}

TxoGrid_Column* XoGridWidget::addColumn(const QString& aHeaderText, int aWidth) {
    // A zero width is accepted; a negative one throws before AddColumn, so a failed call leaves
    // the grid without an extra column.
    if (aWidth < 0) throw Exception("Invalid column width");
    TxoGrid_Column* c = grid()->AddColumn();
    c->SetHeaderText(XoQt::fromString(aHeaderText));
    c->SetWidth(aWidth);
    return c;
}

QSize XoGridWidget::sizeHint() const {
    return QSize(360, 240);
}
