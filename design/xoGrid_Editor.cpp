// The grid's component editor and the published properties of the grid and its columns.
#include "design/xoGrid_Editor.h"

#include "design/xoRegStuff_Tables.h"
#include "grid/xoGrid.h"
#include "platform/plGraphics.h"
#include "platform/plStdCtrls.h"

// The designer reads this count before asking for verbs, so GetVerb and ExecuteVerb are only ever
// expected to see index 0.
int TxoGridEditorWakeUpGlue::GetVerbCount() { return 1; }

String TxoGridEditorWakeUpGlue::GetVerb(int Index) {
    // Any index other than 0 raises, with the index in the message; for example, GetVerb(1) raises
    // "List index out of bounds (1)".
    if (Index != 0) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    return "Columns";
}

// The index is ignored because there is only one verb.
void TxoGridEditorWakeUpGlue::ExecuteVerb(int) {
    // The selection holds only this grid, so the properties enumerated are its own and not those
    // of other selected components.
    TDesignerSelections selection;
    selection.Add(Component());
    // Every property kind except methods is enumerated, and each property editor is handed to
    // Props, which picks out the one to open.
    GetComponentProperties(&selection, AllDesignKindsButMethods(), Designer(),
                           [this](TPropertyEditor* Prop) { Props(Prop); });
}

void TxoGridEditorWakeUpGlue::Props(TPropertyEditor* Prop) {
    // The name is uppercased before the comparison, so "Columns" and "columns" both match; a null
    // editor and every other property are passed over without effect.
    if (Prop && AnsiUpperCase(Prop->GetName()) == "COLUMNS") Prop->Edit();
}

namespace xo {

namespace {

// Built once, on the first call, by a function-local static filled from a lambda. Later calls
// return the same table, so its address can be kept as ItemProperties by both the grid's column
// collection and each sub-grid's.
const TPropertyTable& ColumnProperties() {
    static const TPropertyTable table = [] {
        using C = TxoGrid_Column;
        // The Kind names must follow the order of TColumnKind's enumerators, because the enum
        // property stores a position: eight names accept 0..7, and 8 raises.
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
        // The table is returned by value into the static, and only the static's address is handed
        // out.
        return t;
    }();
    return table;
}

// A sub-grid's columns, stored in the sub-grid's text as a collection of its own.
const TPublishedProperty& SubGridColumnsProperty() {
    // The property is built once; its items use the same column table as the grid's own Columns.
    static const TPublishedProperty prop = [] {
        TPublishedProperty p;
        p.Name = "Columns";
        p.Kind = dkCollection;
        // DesignCast raises Exception when the object handed in is not a sub-grid.
        p.Collection = [](TPersistent* o) -> TCollection* { return DesignCast<TxoGrid_SubGrid>(o)->Columns(); };
        p.ItemProperties = &ColumnProperties();
        return p;
    }();
    return prop;
}

const TPropertyTable& SubGridProperties() {
    static const TPropertyTable table = [] {
        using C = TxoGrid_SubGrid;
        TPropertyTable t{
            XO_DESIGN_STRING(C, Name),
            XO_DESIGN_BOOL(C, HasInfoCol),
            XO_DESIGN_BOOL(C, HasHeaders),
            XO_DESIGN_BOOL(C, ExtendLastColumnToWidth),
        };
        // A sub-grid publishes its columns as one string: the getter renders the nested collection
        // as text through SubGridColumnsProperty, and the setter parses that text back into it.
        TPublishedProperty columns = DesignProp<C>(
            "Columns", dkString,
            [](C* c) -> TDesignValue { return GetPropertyText(c, SubGridColumnsProperty()); },
            [](C* c, const TDesignValue& v) { SetPropertyText(c, SubGridColumnsProperty(), DesignString(v)); });
        // The check sees only the text and no sub-grid, so it can reject a bad value before any
        // setter runs.
        columns.Check = [](const TDesignValue& v) { CheckPropertyText(SubGridColumnsProperty(), DesignString(v)); };
        // Columns is added after the initializer list, so it is listed after the four simple
        // sub-grid properties.
        t.Add(columns);
        return t;
    }();
    return table;
}

const TPropertyTable& CellLayoutProperties() {
    static const TPropertyTable table = [] {
        using C = TxoCellLayout;
        TPropertyTable t{
            XO_DESIGN_STRING(C, Name),
            XO_DESIGN_COLOR(C, BackColor),
            XO_DESIGN_COLOR(C, FrontColor),
            XO_DESIGN_BOOL(C, UseFontInfo),
        };
        // The layout's font is stored as text in the FontToText form.
        TPublishedProperty font = DesignFontProp<C>("Font", [](C* c) { return c->Font(); });
        // A font text is read in full before the layout changes.
        font.Check = [](const TDesignValue& v) {
            // The text is parsed into a throwaway font. SetFontText raises for text that is not a
            // font, so the check fails while the layout's own font stays as it was.
            TFont probe;
            SetFontText(&probe, DesignString(v));
        };
        t.Add(font);
        t.Add(XO_DESIGN_INT(C, MinWidth));
        t.Add(XO_DESIGN_INT(C, MinHeight));
        t.Add(XO_DESIGN_BOOL(C, WrapTextAndFit));
        t.Add(XO_DESIGN_BOOL(C, WindowsFlagDraw));
        // The flags are read as an unsigned 32-bit value widened to int64. A write accepts
        // 0..0xFFFFFFFF before narrowing, so 4294967296 raises instead of wrapping to 0.
        t.Add(DesignProp<C>("WindowsFlags", dkInteger, [](C* c) -> TDesignValue { return int64_t(c->WindowsFlags()); },
                            [](C* c, const TDesignValue& v) { c->SetWindowsFlags(uint32_t(DesignInt(v, 0, 0xFFFFFFFFLL))); }));
        t.Add(XO_DESIGN_BOOL(C, FrameOptionsUse));
        // Bit i of the value is the i-th name: 5 is foLeft plus foTop. Values are limited to
        // 0..15, the four bits.
        t.Add(DesignProp<C>(
            "FrameOptions", dkSet, [](C* c) -> TDesignValue { return SetBits(c->FrameOptions()); },
            [](C* c, const TDesignValue& v) { c->SetFrameOptions(BitsSet<TFrameOption, 4>(DesignInt(v, 0, 15))); },
            {"foLeft", "foRight", "foTop", "foBottom"}));
        // Only two names exist here, so a write accepts just 0 or 1.
        t.Add(XO_DESIGN_ENUM(C, FrameKind, TFrameKind, "fkNormal", "fk3d"));
        t.Add(XO_DESIGN_COLOR(C, FrameColor));
        t.Add(XO_DESIGN_BOOL(C, HorzAlignRight));
        t.Add(XO_DESIGN_BOOL(C, HorzAlignCenter));
        t.Add(XO_DESIGN_BOOL(C, VertAlignCenter));
        t.Add(XO_DESIGN_BOOL(C, EndEllipsis));
        return t;
    }();
    return table;
}

} // namespace

// Public table, built once like the private ones and returned by reference to the same static on
// every call.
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
        // The designer edits the grid's own column collection through this pointer, and its items
        // use the shared column table.
        columns.Collection = [](TPersistent* o) -> TCollection* { return DesignCast<C>(o)->Columns(); };
        columns.ItemProperties = &ColumnProperties();
        // A column moves its cells' axis items with it.
        columns.MoveItem = [](TCollectionItem* item, int index) { DesignCast<TxoGrid_Column>(item)->SetIndex(index); };
        t.Add(columns);
        // Unlike Columns, SubGrids has no MoveItem hook, so reordering sub-grids does nothing
        // beyond whatever the collection itself does.
        TPublishedProperty subGrids;
        subGrids.Name = "SubGrids";
        subGrids.Kind = dkCollection;
        subGrids.Collection = [](TPersistent* o) -> TCollection* { return DesignCast<C>(o)->SubGrids(); };
        subGrids.ItemProperties = &SubGridProperties();
        t.Add(subGrids);
        // Cell layouts are a collection whose items use the layout table, including its font text
        // check.
        TPublishedProperty layouts;
        layouts.Name = "CellLayouts";
        layouts.Kind = dkCollection;
        layouts.Collection = [](TPersistent* o) -> TCollection* { return DesignCast<C>(o)->CellLayouts(); };
        layouts.ItemProperties = &CellLayoutProperties();
        t.Add(layouts);
        // The grid's font is stored as text, like the layout fonts.
        t.Add(DesignFontProp<C>("Font", [](C* c) { return c->Font(); }));
        t.Add(XO_DESIGN_BOOL(C, RowSelect));
        t.Add(XO_DESIGN_BOOL(C, ExtendLastColumnToWidth));
        t.Add(XO_DESIGN_BOOL(C, UserSortEnable));
        t.Add(XO_DESIGN_BOOL(C, MultiSelect));
        t.Add(XO_DESIGN_BOOL(C, AutoEditMode));
        t.Add(XO_DESIGN_BOOL(C, FocusRect_Cell));
        t.Add(XO_DESIGN_BOOL(C, FocusRect_Grid));
        // The table lists the collections before the font and the later booleans, in the order the
        // properties were added.
        return t;
    }();
    return table;
}

} // namespace xo
