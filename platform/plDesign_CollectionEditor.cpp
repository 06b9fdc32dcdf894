// The designer's collection editor: the items of a collection property in a list (add, delete,
// move up and down) and the published properties of the chosen item in a table, edited as text.
#include "platform/plDesign.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A modal editor for one collection property of fOwner that re-fetches the collection through
// Coll() on every action and rebuilds the item list and property table after each structural
// change, so the display never holds item pointers between actions.
class TCollectionEditorDialog : public QDialog {
public:
    TCollectionEditorDialog(TFormDesigner* aDesigner, TPersistent* aOwner, const TPublishedProperty& aProp)
        : fDesigner(aDesigner), fOwner(aOwner), fProp(aProp) {
        setObjectName("xoCollectionEditor");
        setWindowTitle(QString::fromStdString("Editing " + aOwner->ClassName() + "." + aProp.Name));
        auto* top = new QVBoxLayout(this);
        auto* row = new QHBoxLayout;
        top->addLayout(row);

        fList = new QListWidget(this);
        fList->setObjectName("xoCollectionItems");
        row->addWidget(fList, 1);
        auto* buttons = new QVBoxLayout;
        row->addLayout(buttons);
        // Captures buttons by reference, which is only valid while the constructor runs; each
        // button calls the given member through the pointer-to-member slot.
        auto addButton = [&](const char* name, const char* text, void (TCollectionEditorDialog::*slot)()) {
            auto* b = new QPushButton(QString::fromLatin1(text), this);
            b->setObjectName(name);
            // Not auto-default, so pressing Enter while editing a table cell does not also press
            // Add or another button.
            b->setAutoDefault(false);
            QObject::connect(b, &QPushButton::clicked, this, [this, slot] { (this->*slot)(); });
            buttons->addWidget(b);
        };
        addButton("xoCollectionAdd", "Add", &TCollectionEditorDialog::AddItem);
        addButton("xoCollectionDelete", "Delete", &TCollectionEditorDialog::DeleteItem);
        addButton("xoCollectionUp", "Move up", &TCollectionEditorDialog::MoveUp);
        addButton("xoCollectionDown", "Move down", &TCollectionEditorDialog::MoveDown);
        buttons->addStretch(1);

        fTable = new QTableWidget(0, 2, this);
        fTable->setObjectName("xoCollectionProperties");
        fTable->setHorizontalHeaderLabels({"Property", "Value"});
        fTable->horizontalHeader()->setStretchLastSection(true);
        fTable->verticalHeader()->hide();
        row->addWidget(fTable, 2);

        fError = new QLabel(this);
        fError->setObjectName("xoCollectionError");
        top->addWidget(fError);
        auto* box = new QDialogButtonBox(QDialogButtonBox::Close, this);
        QObject::connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
        top->addWidget(box);

        // Row changes rebuild the table; FillList blocks the list's signals while refilling and
        // calls FillTable itself instead.
        QObject::connect(fList, &QListWidget::currentRowChanged, this, [this](int) { FillTable(); });
        // Fires for user edits only in practice: FillTable and RefreshRow block the table's
        // signals while they set texts, so their own writes do not re-enter ValueEdited.
        QObject::connect(fTable, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* it) { ValueEdited(it); });
        resize(640, 360);
        FillList(0);
    }

private:
    // nullptr when the property has no collection getter; every caller checks for it.
    TCollection* Coll() const { return fProp.Collection ? fProp.Collection(fOwner) : nullptr; }

    void FillList(int current) {
        QSignalBlocker block(fList);
        fList->clear();
        TCollection* c = Coll();
        const int n = c ? c->Count() : 0;
        for (int i = 0; i < n; ++i)
            fList->addItem(QString::number(i) + " - " + QString::fromStdString(c->Items(i)->DisplayName()));
        // Keeps the selection near the old index: after deleting index 2 of three items, n is 2
        // and clamp(2, 0, 1) selects index 1, the new last item; an empty collection gets -1 and
        // an empty table.
        fList->setCurrentRow(n == 0 ? -1 : std::clamp(current, 0, n - 1));
        FillTable();
    }

    void FillTable() {
        QSignalBlocker block(fTable);
        fTable->setRowCount(0);
        TCollection* c = Coll();
        const int i = fList->currentRow();
        if (!c || !fProp.ItemProperties || i < 0 || i >= c->Count()) return;
        const TPropertyTable& t = *fProp.ItemProperties;
        for (int k = 0; k < t.Count(); ++k) {
            const TPublishedProperty& p = t.Items(k);
            // Events and nested collections have no single-line text form here, so they get no
            // row.
            if (p.Kind == dkMethod || p.Kind == dkCollection) continue;
            const int r = fTable->rowCount();
            fTable->insertRow(r);
            auto* name = new QTableWidgetItem(QString::fromStdString(p.Name));
            // Enabled but not editable, since ValueEdited and RefreshRow look the property up by
            // this cell's text.
            name->setFlags(Qt::ItemIsEnabled);
            fTable->setItem(r, 0, name);
            String text;
            // A property whose getter throws shows as an empty value rather than aborting the
            // whole table.
            try {
                text = GetPropertyText(c->Items(i), p);
            } catch (const std::exception&) {
            }
            fTable->setItem(r, 1, new QTableWidgetItem(QString::fromStdString(text)));
        }
    }

    void ValueEdited(QTableWidgetItem* it) {
        TCollection* c = Coll();
        const int i = fList->currentRow();
        if (!c || !fProp.ItemProperties || !it || it->column() != 1 || i < 0 || i >= c->Count()) return;
        const QTableWidgetItem* nameItem = fTable->item(it->row(), 0);
        // Find is case-insensitive, and a row whose name no longer matches any property is
        // ignored.
        const TPublishedProperty* p = nameItem ? fProp.ItemProperties->Find(nameItem->text().toStdString()) : nullptr;
        if (!p) return;
        try {
            SetPropertyText(c->Items(i), *p, it->text().toStdString());
            fError->clear();
            Changed();
        } catch (const std::exception& e) {
            // The refused value stays in the cell until the queued RefreshRow puts the item's real
            // value back.
            fError->setText(QString::fromStdString(p->Name + ": " + e.what()));
        }
        // Shows what the item holds now (a refused value goes back to the old one), once the
        // table has finished with the edit that is still on its stack.
        QMetaObject::invokeMethod(this, [this, i, row = it->row()] { RefreshRow(i, row); }, Qt::QueuedConnection);
    }

    // The value of one property row and the item's name in the list, as the item has them now.
    void RefreshRow(int i, int row) {
        TCollection* c = Coll();
        // The selection may have changed before this queued call runs; the table rows then belong
        // to another item and must not be overwritten.
        if (!c || !fProp.ItemProperties || i < 0 || i >= c->Count() || fList->currentRow() != i) return;
        // The list text is updated because DisplayName may depend on the property just edited.
        if (i < fList->count())
            fList->item(i)->setText(QString::number(i) + " - " + QString::fromStdString(c->Items(i)->DisplayName()));
        QTableWidgetItem* name = fTable->item(row, 0);
        QTableWidgetItem* value = fTable->item(row, 1);
        const TPublishedProperty* p = name ? fProp.ItemProperties->Find(name->text().toStdString()) : nullptr;
        if (!p || !value) return;
        // Without the blocker, setText would emit itemChanged and call ValueEdited again for the
        // same value.
        QSignalBlocker block(fTable);
        try {
            value->setText(QString::fromStdString(GetPropertyText(c->Items(i), *p)));
        } catch (const std::exception&) {
        }
    }

    void AddItem() {
        TCollection* c = Coll();
        if (!c) return;
        // Add appends, so the new item is selected at Count() - 1.
        c->Add();
        Changed();
        FillList(c->Count() - 1);
    }
    void DeleteItem() {
        TCollection* c = Coll();
        const int i = fList->currentRow();
        if (!c || i < 0 || i >= c->Count()) return;
        c->Delete(i);
        Changed();
        // Selects the item that moved into the deleted index, or the new last item when the
        // deleted one was last.
        FillList(i);
    }
    void Move(int delta) {
        TCollection* c = Coll();
        const int i = fList->currentRow();
        // Moving the first item up or the last item down does nothing.
        if (!c || i < 0 || i >= c->Count() || i + delta < 0 || i + delta >= c->Count()) return;
        // MoveItem takes precedence for classes that must move more than the item itself.
        if (fProp.MoveItem) fProp.MoveItem(c->Items(i), i + delta);
        else c->Items(i)->SetIndex(i + delta);
        Changed();
        FillList(i + delta);
    }
    void MoveUp() { Move(-1); }
    void MoveDown() { Move(1); }
    // The designer may be null, in which case changes are made but not reported.
    void Changed() {
        if (fDesigner) fDesigner->Modified();
    }

    TFormDesigner* fDesigner;
    TPersistent* fOwner;
    // A reference, so the TPublishedProperty must outlive the dialog; EditCollection guarantees
    // this by running the dialog modally on its own stack.
    const TPublishedProperty& fProp;
    QListWidget* fList;
    QTableWidget* fTable;
    QLabel* fError;
};

} // namespace

void EditCollection(TFormDesigner* Designer, TPersistent* Owner, const TPublishedProperty& Prop) {
    // Opens nothing unless Owner is set, the property is a collection with a getter, and that
    // getter returns a collection.
    if (!Owner || Prop.Kind != dkCollection || !Prop.Collection || !Prop.Collection(Owner)) return;
    TCollectionEditorDialog dialog(Designer, Owner, Prop);
    // Blocks until the dialog is closed; edits have already been applied to the items as they were
    // made.
    dialog.exec();
}
