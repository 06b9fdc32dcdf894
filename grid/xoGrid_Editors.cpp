// In-place editing by column kind: the editor of a cell follows its column's kind, the combo box
// is filled by the application just before it shows, and read-only columns are not edited.
#include "grid/xoGrid.h"

void TxoGrid::DoChooseEditor(TBabGridView_Custom*, TBabSimpleCellStringData* aData,
                             TBabEditorType& EditorChoise) {
    TxoGrid_Column* col = aData ? ColumnOfLeaf(aData->BabCell()) : nullptr;
    if (!col) return;
    // Sub-grid kinds leave the caller's editor choice unchanged.
    switch (col->Kind()) {
    case tckSimpleEdit:
        EditorChoise = babETEdit;
        break;
    case tckMemo:
        EditorChoise = babETMemo;
        break;
    case tckBool:
        EditorChoise = babETBool;
        break;
    case tckCombo:
        EditorChoise = babETCombo;
        break;
    case tckDate:
    case tckTime:
        EditorChoise = babETDateTime;
        if (InplaceDateTimeEditor()) InplaceDateTimeEditor()->SetShowCheckbox(col->CheckBoxOnDateTime());
        break;
    case tckSubGrid:
    case tckSubTree:
        break;
    }
}

String TxoGrid::InitEditor(TWinControl* editor, TBabCell* cell) {
    TxoGrid_Column* col = ColumnOfLeaf(cell);
    if (col) {
        if (editor && editor == InplaceComboEditor()) {
            // When Raise reports false for the combo handler, an empty string returns and the base
            // InitEditor is not run.
            if (fOnBeforeEditWithCombo && !Raise([&] { fOnBeforeEditWithCombo(this, col, cell); })) return String();
        } else if (editor && editor == InplaceDateTimeEditor()) {
            InplaceDateTimeEditor()->SetKind(col->Kind() == tckDate ? dtkDate : dtkTime);
        }
    }
    return TBabGridView_Custom::InitEditor(editor, cell);
}

bool TxoGrid::EditorCanModifyDefaultValue(TBabCell* cell) {
    TxoGrid_Column* col = ColumnOfLeaf(cell);
    return !(col && col->ReadOnly());
}

bool TxoGrid::EditorCanModify(TBabCell* cell) {
    // An assigned OnEditorCanModify handler hands the decision to the base; otherwise only a
    // read-only column blocks edits, and cells without a column stay editable.
    if (fOnEditorCanModify) return TBabGridView_Custom::EditorCanModify(cell);
    return EditorCanModifyDefaultValue(cell);
}

void TxoGrid::InitEditCombo(const std::vector<String>& aStrings, int aCurrentIndex) {
    TBabInplaceComboEditor* combo = InplaceComboEditor();
    if (!combo) return;
    combo->SetItems(aStrings);
    // An index outside the list leaves the selection as SetItems left it.
    if (aCurrentIndex != -1 && aCurrentIndex >= 0 && aCurrentIndex < int(aStrings.size()))
        combo->SetItemIndex(aCurrentIndex);
}
