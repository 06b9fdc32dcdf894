#include "qtwidgets/XoScheduleWidget.h"

#include "qtwidgets/XoQtValues.h"

#include "scaler/xoScaler.h"

XoScheduleWidget::XoScheduleWidget(QWidget* aParent)
    : XoComponentWidget(new TxoSchema(nullptr), "TxoSchema", aParent) {
    TxoSchema* s = schedule();
    s->OnChangeDataEntity_SchemaTime = [this](TxoSchema_ComBasic*, TxoDataEntity_SchemaTime* t) { Q_EMIT timeChanged(t); };
    s->OnSelectionChanged = [this](TObject*) { Q_EMIT selectionChanged(); };
    s->OnScalerChange = [this](TObject*) {
        TxoDateScaler* sc = schedule()->Scaler();
        if (sc) Q_EMIT scaleChanged(XoQt::toDateTime(sc->Start()), XoQt::toDateTime(sc->Stop()));
    };
}

XoScheduleWidget::~XoScheduleWidget() { deleteComponent(); }

TxoSchema* XoScheduleWidget::schedule() const { return static_cast<TxoSchema*>(component()); }

TxoDataEntity_SchemaColumn* XoScheduleWidget::addColumn(const QString& aText) {
    TxoDataEntity_SchemaColumn* c = schedule()->AddColumn();
    if (!c) throw Exception("The schedule has no column list");
    c->SetText(XoQt::fromString(aText));
    return c;
}

TxoDataEntity_SchemaTime* XoScheduleWidget::addTime(int aColumn, const QDateTime& aStart, const QDateTime& aStop,
                                                    const QColor& aColor, const QString& aText, int aLayer) {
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
    schedule()->SetStartStopDateAndCol(t, start, stop, aColumn);
    return t;
}

QSize XoScheduleWidget::sizeHint() const { return QSize(480, 360); }
