/*
 * Wraps a TxoTree component in a Qt widget and forwards its current-node, selection and
 * value-change callbacks as signals. Each callback captures a QPointer, so it is ignored once the
 * widget is gone. The destructor unhooks the callbacks before deleteComponent unless a signal is
 * being emitted.
 */
#include "qtwidgets/XoTreeWidget.h"

#include "qtwidgets/XoQtValues.h"

XoTreeWidget::XoTreeWidget(QWidget* aParent) : XoComponentWidget(new TxoTree(nullptr), "TxoTree", aParent) {
    TxoTree* t = tree();
    t->SetOnCurrentDataEntityChange(
        [w = QPointer<XoTreeWidget>(this)](TxoTree_ComBasic*, TxoDataEntity_Tree* e) {
            if (w) w->emitFromComponent([=] { Q_EMIT w->currentChanged(e); });
        });
    // The callback reports a general data entity. dynamic_cast turns it into a tree entity, or
    // into nullptr when e is null or of another kind, and the signal then carries nullptr.
    t->SetOnSelectionChanged([w = QPointer<XoTreeWidget>(this)](TObject*, TxoDataList*, TxoDataEntity* e) {
        if (w)
            w->emitFromComponent([=] { Q_EMIT w->selectionChanged(dynamic_cast<TxoDataEntity_Tree*>(e)); });
    });
    t->SetOnValueChanged([w = QPointer<XoTreeWidget>(this)](TObject*, TxoDataEntity* e) {
        if (w) w->emitFromComponent([=] { Q_EMIT w->nodeChanged(dynamic_cast<TxoDataEntity_Tree*>(e)); });
    });
}

XoTreeWidget::~XoTreeWidget() {
    // Nothing the component reports while it goes reaches the widget (unless a slot deletes the
    // widget from inside a signal: the component goes later, and finds no widget then).
    if (!emitting()) {
        // When skipped during an emission, the callbacks stay installed, but their QPointers read
        // null once the widget has gone.
        TxoTree* t = tree();
        t->SetOnCurrentDataEntityChange(nullptr);
        t->SetOnSelectionChanged(nullptr);
        t->SetOnValueChanged(nullptr);
    }
    deleteComponent();
}

TxoTree* XoTreeWidget::tree() const {
    return static_cast<TxoTree*>(component());
}

TxoDataEntity_Tree* XoTreeWidget::addNode(const QString& aText, TxoDataEntity_Tree* aParent) {
    // A null aParent adds a root node. A null result throws before any text is set.
    TxoDataEntity_Tree* n = tree()->AddDataEntity(aParent);
    if (!n) throw Exception("The parent is no node of this tree");
    n->SetText(XoQt::fromString(aText));
    return n;
}

QSize XoTreeWidget::sizeHint() const {
    return QSize(240, 320);
}
