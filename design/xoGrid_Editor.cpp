// The grid's component editor and the published properties of the grid and its columns.
#include "design/xoGrid_Editor.h"

#include "design/xoRegStuff_Tables.h"
#include "grid/xoGrid.h"
#include "platform/plStdCtrls.h"

int TxoGridEditorWakeUpGlue::GetVerbCount() { return 1; }

String TxoGridEditorWakeUpGlue::GetVerb(int Index) {
    if (Index != 0) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    return "Columns";
}

void TxoGridEditorWakeUpGlue::ExecuteVerb(int) {
    TDesignerSelections selection;
    selection.Add(Component());
    GetComponentProperties(&selection, AllDesignKindsButMethods(), Designer(),
                           [this](TPropertyEditor* Prop) { Props(Prop); });
}

void TxoGridEditorWakeUpGlue::Props(TPropertyEditor* Prop) {
    if (Prop && AnsiUpperCase(Prop->GetName()) == "COLUMNS") Prop->Edit();
}

namespace xo {

namespace {

const TPropertyTable& ColumnProperties() {
    static const TPropertyTable table = [] {
        using C = TxoGrid_Column;
        TPropertyTable t{
            XO_DESIGN_STRING(C, HeaderText),
            XO_DESIGN_INT(C, Width),
            XO_DESIGN_ENUM(C, Kind, TColumnKind, "tckSimpleEdit", "tckMemo", "tckBool", "tckCombo", "tckDate",
                           "tckTime", "tckSubGrid", "tckSubTree"),
            XO_DESIGN_BOOL(C, SortEnable),
            XO_DESIGN_BOOL(C, ReadOnly),
            XO_DESIGN_BOOL(C, TreeButton),
            XO_DESIGN_BOOL(C, HasIcon),
            XO_DESIGN_BOOL(C, Hidden),
            XO_DESIGN_STRING(C, LayoutName),
            XO_DESIGN_BOOL(C, Groupcells),
            XO_DESIGN_BOOL(C, NumericSort),
            XO_DESIGN_BOOL(C, CheckBoxOnDateTime),
            XO_DESIGN_STRING(C, SubGridName),
        };
        return t;
    }();
    return table;
}

} // namespace

const TPropertyTable& GridProperties() {
    static const TPropertyTable table = [] {
        using C = TxoGrid;
        TPropertyTable t{
            XO_DESIGN_COLOR(C, Color),
            XO_DESIGN_BOOL(C, HasHeaders),
            XO_DESIGN_BOOL(C, HasInfoCol),
        };
        TPublishedProperty columns;
        columns.Name = "Columns";
        columns.Kind = dkCollection;
        columns.Collection = [](TPersistent* o) -> TCollection* { return DesignCast<C>(o)->Columns(); };
        columns.ItemProperties = &ColumnProperties();
        // A column moves its cells' axis items with it.
        columns.MoveItem = [](TCollectionItem* item, int index) { DesignCast<TxoGrid_Column>(item)->SetIndex(index); };
        t.Add(columns);
        t.Add(XO_DESIGN_BOOL(C, RowSelect));
        t.Add(XO_DESIGN_BOOL(C, ExtendLastColumnToWidth));
        t.Add(XO_DESIGN_BOOL(C, UserSortEnable));
        t.Add(XO_DESIGN_BOOL(C, MultiSelect));
        t.Add(XO_DESIGN_BOOL(C, AutoEditMode));
        t.Add(XO_DESIGN_BOOL(C, FocusRect_Cell));
        t.Add(XO_DESIGN_BOOL(C, FocusRect_Grid));
        return t;
    }();
    return table;
}

} // namespace xo
