/*
 * The Gantt chart as a Qt widget. The constructor creates the chart component and gives keyboard
 * focus to its area. It then hooks each component handler to a signal emitted through
 * emitFromComponent. Each handler holds the widget by QPointer, so one that fires after the widget
 * is gone does nothing. The destructor takes the handlers off before freeing the component, unless
 * a signal is being emitted. addRow and addItem build the chart's data and throw an Exception when
 * their input is refused.
 */
#include "qtwidgets/XoGanttWidget.h"

#include "qtwidgets/XoQtValues.h"

XoGanttWidget::XoGanttWidget(QWidget* aParent) : XoComponentWidget(new TxoGant(nullptr), "TxoGant", aParent) {
    TxoGant* g = gantt();
    // The keys of the chart are the area's (its items, then its rows).
    setFocusControl(g->GA());
    g->SetOnChangeDataEntity_Stint(
        [w = QPointer<XoGanttWidget>(this)](TxoGant_ComBasic*, TxoDataEntity_Stint* e) {
            // The emitting lambda captures by value, as emitFromComponent may keep it until a
            // layout pass ends.
            if (w) w->emitFromComponent([=] { Q_EMIT w->itemChanged(e); });
        });
    g->SetOnSelectionChanged_Stint([w = QPointer<XoGanttWidget>(this)](TObject*, TxoDataList*,
                                                                       TxoDataEntity* e) {
        // dynamic_cast yields null when the selected entity is no stint, so selectionChanged then
        // carries null.
        if (w)
            w->emitFromComponent([=] { Q_EMIT w->selectionChanged(dynamic_cast<TxoDataEntity_Stint*>(e)); });
    });
    g->SetOnClickGantArea([w = QPointer<XoGanttWidget>(this)](TxoGant_ComBasic*, TxoDataEntity_Stint* e) {
        if (w) w->emitFromComponent([=] { Q_EMIT w->itemClicked(e); });
    });
    g->SetOnDblClickGantArea([w = QPointer<XoGanttWidget>(this)](TxoGant_ComBasic*, TxoDataEntity_Stint* e) {
        if (w) w->emitFromComponent([=] { Q_EMIT w->itemDoubleClicked(e); });
    });
    g->SetOnTimeChangeRow([w = QPointer<XoGanttWidget>(this)](TxoGant_ComBasic*, TxoDataEntity_Stint* e,
                                                              TGantRow* from, TGantRow* to, TDateTime start,
                                                              TDateTime stop) {
        if (w)
            w->emitFromComponent([=] {
                Q_EMIT w->itemDroppedOnRow(e, from, to, XoQt::toDateTime(start), XoQt::toDateTime(stop));
            });
    });
    g->SetOnScalerChange(
        [w = QPointer<XoGanttWidget>(this)](TxoGant_ComBasic*, TDateTime start, TDateTime stop) {
            if (w)
                w->emitFromComponent(
                    [=] { Q_EMIT w->scaleChanged(XoQt::toDateTime(start), XoQt::toDateTime(stop)); });
        });
}

XoGanttWidget::~XoGanttWidget() {
    // Nothing the component reports while it goes reaches the widget (unless a slot deletes the
    // widget from inside a signal: the component goes later, and finds no widget then).
    if (!emitting()) {
        TxoGant* g = gantt();
        g->SetOnChangeDataEntity_Stint(nullptr);
        g->SetOnSelectionChanged_Stint(nullptr);
        g->SetOnClickGantArea(nullptr);
        g->SetOnDblClickGantArea(nullptr);
        g->SetOnTimeChangeRow(nullptr);
        g->SetOnScalerChange(nullptr);
    }
    deleteComponent();
}

TxoGant* XoGanttWidget::gantt() const {
    return static_cast<TxoGant*>(component());
}

TxoDataEntity_Tree* XoGanttWidget::addRow(const QString& aText, TxoDataEntity_Tree* aParent) {
    TxoGant* g = gantt();
    // A parent must be a row of this chart: with no RowList, any parent is refused. A null parent
    // adds a root row instead.
    if (aParent && (!g->RowList() || !g->RowList()->FindRowFromTreeNode(aParent)))
        throw Exception("The parent is no row of this chart");
    TxoDataEntity_Tree* row = aParent ? g->AddDataEntityTree(aParent) : g->AddRootDataEntityTree();
    // A chart without a tree gives null here, which turns into an exception rather than a null
    // return.
    if (!row) throw Exception("The chart has no tree to add the row to");
    row->SetText(XoQt::fromString(aText));
    return row;
}

TxoDataEntity_Stint* XoGanttWidget::addItem(TxoDataEntity_Tree* aRow, const QDateTime& aStart,
                                            const QDateTime& aStop, const QColor& aColor,
                                            const QString& aText, int aLayer) {
    const TDateTime start = XoQt::fromDateTime(aStart);
    const TDateTime stop = XoQt::fromDateTime(aStop);
    // Equal start and stop pass this check and give a zero-length item.
    if (stop < start) throw Exception("Incorrect intervall");
    if (aColor.isValid()) XoQt::fromColor(aColor);
    TxoDataEntity_Stint* item = gantt()->AddStint(aRow, aLayer);
    // AddStint gives null for a row it does not know, so no item exists to clean up.
    if (!item) throw Exception("The row is no row of this chart");
    item->SetStart(start);
    item->SetStop(stop);
    if (aColor.isValid()) item->SetColor(XoQt::fromColor(aColor));
    if (!aText.isEmpty())
        item->TextCollection()->AddTextEx(XoQt::fromString(aText), 4, 1, 1, trpOutsideFar, trpInside);
    item->DoInfoPush();
    return item;
}

QSize XoGanttWidget::sizeHint() const {
    // A fixed hint, whatever the chart holds.
    return QSize(640, 320);
}
