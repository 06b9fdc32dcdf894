#include "qtwidgets/XoScheduleWidget.h"

#include "qtwidgets/XoQtValues.h"

#include "platform/plClasses.h"
#include "scaler/xoScaler.h"

XoScheduleWidget::XoScheduleWidget(QWidget* aParent)
    : XoComponentWidget(new TxoSchema(nullptr), "TxoSchema", aParent) {
    TxoSchema* s = schedule();
    // The keys of the schedule are its area's.
    setFocusControl(s->SchemaArea());
    s->OnChangeDataEntity_SchemaTime = [w = QPointer<XoScheduleWidget>(this)](TxoSchema_ComBasic*,
                                                                              TxoDataEntity_SchemaTime* t) {
        if (w) w->emitFromComponent([=] { Q_EMIT w->timeChanged(t); });
    };
    s->OnSelectionChanged = [w = QPointer<XoScheduleWidget>(this)](TObject*) {
        if (w) w->emitFromComponent([=] { Q_EMIT w->selectionChanged(); });
    };
    s->OnScalerChange = [w = QPointer<XoScheduleWidget>(this)](TObject*) {
        TxoDateScaler* sc = w ? w->schedule()->Scaler() : nullptr;
        if (sc && w)
            w->emitFromComponent(
                [=] { Q_EMIT w->scaleChanged(XoQt::toDateTime(sc->Start()), XoQt::toDateTime(sc->Stop())); });
    };
}

XoScheduleWidget::~XoScheduleWidget() {
    // Nothing the component reports while it goes reaches the widget (unless a slot deletes the
    // widget from inside a signal: the component goes later, and finds no widget then).
    if (!emitting()) {
        TxoSchema* s = schedule();
        s->OnChangeDataEntity_SchemaTime = nullptr;
        s->OnSelectionChanged = nullptr;
        s->OnScalerChange = nullptr;
    }
    deleteComponent();
}

TxoSchema* XoScheduleWidget::schedule() const {
    return static_cast<TxoSchema*>(component());
}

TxoDataEntity_SchemaColumn* XoScheduleWidget::addColumn(const QString& aText) {
    TxoDataEntity_SchemaColumn* c = schedule()->AddColumn();
    if (!c) throw Exception("The schedule has no column list");
    c->SetText(XoQt::fromString(aText));
    return c;
}

TxoDataEntity_SchemaTime* XoScheduleWidget::addTime(int aColumn, const QDateTime& aStart,
                                                    const QDateTime& aStop, const QColor& aColor,
                                                    const QString& aText, int aLayer) {
    const TDateTime start = XoQt::fromDateTime(aStart);
    const TDateTime stop = XoQt::fromDateTime(aStop);
    if (stop < start) throw Exception("Incorrect intervall");
    if (aColor.isValid()) XoQt::fromColor(aColor);
    if (aColumn < 0 || aColumn >= schedule()->ColumnCount()) throw Exception("No such column");
    if (aLayer < 0) throw Exception("No such layer");
    TxoDataEntity_SchemaTime* t = schedule()->AddSchemaTime(aLayer);
    if (!t) throw Exception("No such layer");
    if (aColor.isValid()) t->SetBackColor(XoQt::fromColor(aColor));
    if (!aText.isEmpty()) t->AddText(XoQt::fromString(aText), 2, 2, 1);
    // A new time starts in the first column: it takes its times in the column it is put in,
    // whatever MoveInTimeWhenColSwitch says of the user's moves between columns.
    TxoSchema* s = schedule();
    xo::TComponentHold hold(s);
    const bool moveInTime = s->MoveInTimeWhenColSwitch();
    s->SetMoveInTimeWhenColSwitch(true);
    s->SetStartStopDateAndCol(t, start, stop, aColumn);
    s->SetMoveInTimeWhenColSwitch(moveInTime);
    return t;
}

QSize XoScheduleWidget::sizeHint() const {
    return QSize(480, 360);
}
