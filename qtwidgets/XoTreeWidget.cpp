#include "qtwidgets/XoTreeWidget.h"

#include "qtwidgets/XoQtValues.h"

XoTreeWidget::XoTreeWidget(QWidget* aParent) : XoComponentWidget(new TxoTree(nullptr), "TxoTree", aParent) {
    TxoTree* t = tree();
    t->SetOnCurrentDataEntityChange([this](TxoTree_ComBasic*, TxoDataEntity_Tree* e) { Q_EMIT currentChanged(e); });
    t->SetOnSelectionChanged([this](TObject*, TxoDataList*, TxoDataEntity* e) {
        Q_EMIT selectionChanged(dynamic_cast<TxoDataEntity_Tree*>(e));
    });
    t->SetOnValueChanged([this](TObject*, TxoDataEntity* e) { Q_EMIT nodeChanged(dynamic_cast<TxoDataEntity_Tree*>(e)); });
}

XoTreeWidget::~XoTreeWidget() { deleteComponent(); }

TxoTree* XoTreeWidget::tree() const { return static_cast<TxoTree*>(component()); }

TxoDataEntity_Tree* XoTreeWidget::addNode(const QString& aText, TxoDataEntity_Tree* aParent) {
    TxoDataEntity_Tree* n = tree()->AddDataEntity(aParent);
    if (!n) throw Exception("The parent is no node of this tree");
    n->SetText(XoQt::fromString(aText));
    return n;
}

QSize XoTreeWidget::sizeHint() const { return QSize(240, 320); }
