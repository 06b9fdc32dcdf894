#include "qtwidgets/XoGridWidget.h"

#include "qtwidgets/XoQtValues.h"

XoGridWidget::XoGridWidget(QWidget* aParent) : XoComponentWidget(new TxoGrid(nullptr), "TxoGrid", aParent) {
    TxoGrid* g = grid();
    g->fOnSelectionChanged = [this](TObject*) { Q_EMIT selectionChanged(); };
    g->fOnTopLeftChanged = [this](TObject*) { Q_EMIT topLeftChanged(); };
    g->SetOnColumnResized([this](TxoGrid*, int i) { Q_EMIT columnResized(i); });
    g->SetOnRowResized([this](TxoGrid*, int i) { Q_EMIT rowResized(i); });
}

XoGridWidget::~XoGridWidget() { deleteComponent(); }

TxoGrid* XoGridWidget::grid() const { return static_cast<TxoGrid*>(component()); }

TxoGrid_Column* XoGridWidget::addColumn(const QString& aHeaderText, int aWidth) {
    if (aWidth < 0) throw Exception("Invalid column width");
    TxoGrid_Column* c = grid()->AddColumn();
    c->SetHeaderText(XoQt::fromString(aHeaderText));
    c->SetWidth(aWidth);
    return c;
}

QSize XoGridWidget::sizeHint() const { return QSize(360, 240); }
