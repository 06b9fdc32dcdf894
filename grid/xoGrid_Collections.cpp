// The grid's design-time collections: columns, sub-grid definitions and cell layouts, with the
// notifications that make the grid follow their changes.
#include "grid/xoGrid.h"

#include "platform/plGraphics.h"

#include <algorithm>
#include <string>

namespace xo {
// Upper-cases the letters a-z only; every other character (accented letters included) stays.
String PlainUpperCase(const String& S) {
    // Only ASCII a-z change, so "Sub1grid" becomes "SUB1GRID" while other bytes are kept; every
    // case-insensitive name match in these files (sub-grids, cell layouts, column layout names)
    // compares two strings upper-cased this way.
    String r = S;
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return r;
}
} // namespace xo

// ---- TxoGrid_Column -------------------------------------------------------------------------

TxoGrid_Column::TxoGrid_Column(TCollection* aCollection) : TCollectionItem(aCollection) {
    // The grid and sub-grid come from the owning TxoGrid_Columns; in any other collection they are
    // not set here, and ColumnsChanged and the create notice are then skipped.
    if (auto* cols = dynamic_cast<TxoGrid_Columns*>(aCollection)) {
        fGrid = cols->Grid();
        fSubGrid = cols->SubGrid();
    }
    // A new column changes the column count, so the axis built from this collection is marked for
    // a rebuild.
    ColumnsChanged();
    if (fGrid && !fGrid->IsGridDestroying()) fGrid->_ColumnCreated(this);
}

// Every cleanup step is skipped while the grid itself is being destroyed; otherwise the grid is
// told first, then the column's axis items are dropped and the axis is marked for a rebuild.
TxoGrid_Column::~TxoGrid_Column() {
    if (fGrid && !fGrid->IsGridDestroying()) {
        fGrid->_ColumnDestroy(this);
        // The grid must not keep pointing to a column that is gone.
        if (fGrid->fSortingColumn == this) fGrid->fSortingColumn = nullptr;
        CleanUpCells();
        ColumnsChanged();
    }
}

// Null when the column sits in a collection that is not a TxoGrid_Columns.
TxoGrid_Columns* TxoGrid_Column::Columns() const {
    return dynamic_cast<TxoGrid_Columns*>(Collection());
}

// No rebuild happens here, only marks: the sub-grid's fSpawnedOutOfDate is read later by
// TxoGrid::RebuildSpawnedSubGrids, and NeedEnsureFixed covers the root grid.
void TxoGrid_Column::ColumnsChanged() {
    if (!fGrid || fGrid->IsGridDestroying()) return;
    if (fSubGrid) fSubGrid->fSpawnedOutOfDate = true;
    fGrid->NeedEnsureFixed();
}

// Returned by value, so callers walk a copy of the spawned list. A sub-grid column maps to every
// cell spawned from its sub-grid, a root column to the main grid alone, and a column without a
// grid to nothing.
std::vector<TBabGridCell*> TxoGrid_Column::GridCellsOfCollection() const {
    if (!fGrid) return {};
    if (fSubGrid) return fSubGrid->fSpawnedGridCells;
    return {fGrid->MainGrid()};
}

void TxoGrid_Column::CleanUpCells() {
    for (TBabGridCell* g : GridCellsOfCollection()) {
        TAxisContentList* x = g ? g->AxisContentListX() : nullptr;
        if (!x) continue;
        // Walks backwards so that Drop(i) only shifts items already visited: if items 2 and 3 both
        // name this column, 3 goes first and 2 is still at 2.
        for (int i = x->Count() - 1; i >= 0; --i) {
            TAxisContentItem* it = x->getAxisContentItem(i);
            if (it && it->Value() == this) x->Drop(i);
        }
    }
}

String TxoGrid_Column::GetDisplayName() const {
    if (!fHeaderText.empty()) return fHeaderText;
    // With an empty header the third column (index 2) shows as "Column2".
    return "Column" + std::to_string(Index());
}

void TxoGrid_Column::SetIndex(int Value) {
    const int old = Index();
    if (Value == old || !Collection()) return;
    // The axis is brought up to date before the move, so its items line up with the collection's
    // current order.
    if (fGrid) fGrid->EnsureFixed();
    TCollectionItem::SetIndex(Value);
    const int now = Index();
    // The collection may not move the item (for example to an out-of-range index); the axes are
    // then left as they are.
    if (now == old) return;
    for (TBabGridCell* g : GridCellsOfCollection()) {
        TAxisContentList* x = g ? g->AxisContentListX() : nullptr;
        if (!x) continue;
        const int f = g->FixedCols();
        // Axis indexes sit after the fixed info column: with FixedCols 1, moving column 0 to index
        // 2 moves axis item 1 to 3. Cells whose axis is shorter than either index are skipped.
        if (old + f < x->Count() && now + f < x->Count()) x->Move(old + f, now + f);
    }
    if (fGrid) fGrid->Invalidate();
}

// Values go through the setters so each one fires its own notification; a source that is not a
// column falls back to the base Assign.
void TxoGrid_Column::Assign(TPersistent* Source) {
    auto* c = dynamic_cast<TxoGrid_Column*>(Source);
    if (!c) {
        TCollectionItem::Assign(Source);
        return;
    }
    SetWidth(c->fWidth);
    SetKind(c->fKind);
    SetHeaderText(c->fHeaderText);
    SetSortEnable(c->fSortEnable);
    SetReadOnly(c->fReadOnly);
    SetSubGridName(c->fSubGridName);
    SetButton(c->fButton);
    SetHasIcon(c->fHasIcon);
    SetOnGetIconIndex(c->fOnGetIconIndex);
    SetHidden(c->fHidden);
}

void TxoGrid_Column::SetHeaderText(const String& Value) {
    fHeaderText = Value;
    ColumnsChanged();
}

void TxoGrid_Column::SetWidth(int Value) {
    // Negative widths become 0 and widths above kMaxWidth become kMaxWidth; an unchanged result
    // marks nothing.
    Value = std::clamp(Value, 0, kMaxWidth);
    if (Value == fWidth) return;
    fWidth = Value;
    ColumnsChanged();
}

void TxoGrid_Column::SetButton(bool Value) {
    // Only a repaint is needed; the axis items do not change.
    fButton = Value;
    if (fGrid) fGrid->Invalidate();
}

void TxoGrid_Column::SetHasIcon(bool Value) {
    fHasIcon = Value;
    if (fGrid) fGrid->Invalidate();
}

void TxoGrid_Column::SetHidden(bool Value) {
    fHidden = Value;
    // The axis is not rebuilt; the collection's visibility mark lets UpdateColumnsVisibility set
    // the items' Hide flags later.
    if (auto* cols = Columns()) cols->SetCellVisibiltyOutOfDate(true);
    if (fGrid) fGrid->RecalcExtents();
}

void TxoGrid_Column::SetLayoutName(const String& Value) {
    fLayoutName = Value;
    // The lookup is lazy; GetLayoutProp resolves the name on its next call.
    fLayoutPropertyOutOfDate = true;
}

TLayoutProp* TxoGrid_Column::GetLayoutProp() {
    // The mark is cleared before the search, so a name that matches no layout gives null and is
    // not searched again until SetLayoutName or ForgetLayout marks it again.
    if (fLayoutPropertyOutOfDate) {
        fLayoutPropertyOutOfDate = false;
        fLayoutProp = nullptr;
        if (fGrid && fGrid->CellLayouts()) {
            const String key = xo::PlainUpperCase(fLayoutName);
            TxoCellLayouts* layouts = fGrid->CellLayouts();
            for (int i = 0; i < layouts->Count(); ++i) {
                TxoCellLayout* l = layouts->GetCellLayout(i);
                // There is no break, so with layouts named "Red" and "red" the later one wins.
                if (l && xo::PlainUpperCase(l->Name()) == key) fLayoutProp = l->LayoutProperty();
            }
        }
    }
    return fLayoutProp;
}

void TxoGrid_Column::SetLayoutProp(TLayoutProp* Value) {
    // A pointer set directly stands until a new layout name is set or ForgetLayout drops it.
    fLayoutProp = Value;
    fLayoutPropertyOutOfDate = false;
}

void TxoGrid_Column::SetGroupcells(bool Value) {
    fGroupcells = Value;
    if (fGrid) fGrid->RecalcExtents();
}

void TxoGrid_Column::SetOnGroupcellCompare(TOnGroupcellCompare Value) {
    fOnGroupcellCompare = std::move(Value);
    if (fGrid) fGrid->RecalcExtents();
}

int TxoGrid_Column::GetRunTimeWidth() {
    if (!fGrid) return fWidth;
    // Only the main grid's axis is searched, so a sub-grid column gets its design width here.
    TAxisContentItem* it = fGrid->ColumnToAxisContentItem(this);
    if (!it) return fWidth;
    const int size = it->UserSize();
    // Size 1000 is the value SetLastColumnSizeToFillSpace writes; the filled width is computed
    // instead, and a result of 1 or less returns the 1000 itself.
    if (size == 1000) {
        const int w = fGrid->GetWidthOffAxisContentItemForHeightCalculation(fGrid->MainGrid(), it);
        if (w > 1) return w;
    }
    return size;
}

void TxoGrid_Column::SetRunTimeWidth(int Value) {
    if (!fGrid) return;
    if (TAxisContentItem* it = fGrid->ColumnToAxisContentItem(this)) {
        // Negative values become 0. fInEnsureFixed is not raised here, unlike in
        // InitColumnsAndFixed and SetLastColumnSizeToFillSpace.
        it->SetUserSizeActive(true);
        it->SetUserSize(std::max(Value, 0));
        fGrid->RecalcExtents();
    }
}

// ---- TxoGrid_Columns ------------------------------------------------------------------------

TxoGrid_Columns::TxoGrid_Columns(TxoGrid* aGrid, TxoGrid_SubGrid* aSubGrid, TItemFactory aItemFactory)
    : TCollection(aItemFactory ? std::move(aItemFactory)
                               : [](TCollection* c) -> TCollectionItem* { return new TxoGrid_Column(c); }),
      fGrid(aGrid), fSubGrid(aSubGrid) {}

TxoGrid_Columns::~TxoGrid_Columns() {
    // The items go while this object (their collection) is still whole.
    Clear();
}

TxoGrid_Column* TxoGrid_Columns::GetColumn(int i) const {
    // Out of range gives null, as does an item made by a factory that is not a TxoGrid_Column.
    if (i < 0 || i >= Count()) return nullptr;
    return dynamic_cast<TxoGrid_Column*>(Items(i));
}

TxoGrid_Column* TxoGrid_Columns::Add() {
    return dynamic_cast<TxoGrid_Column*>(TCollection::Add());
}

// ---- TxoGrid_SubGrid ------------------------------------------------------------------------

TxoGrid_SubGrid::TxoGrid_SubGrid(TCollection* aCollection) : TCollectionItem(aCollection) {
    if (auto* subs = dynamic_cast<TxoGrid_SubGrids*>(aCollection)) fGrid = subs->Grid();
    // The grid may supply its own columns collection type; otherwise a plain TxoGrid_Columns with
    // the default column factory is owned here.
    if (fGrid) fxoGrid_Columns.reset(fGrid->CreateColumnsCollection(this));
    if (!fxoGrid_Columns) fxoGrid_Columns = std::make_unique<TxoGrid_Columns>(fGrid, this);
}

TxoGrid_SubGrid::~TxoGrid_SubGrid() {
    // The columns go first, while the spawned cells are still known: each takes its axis items
    // out of every spawned cell, so that no cell keeps an item that names a freed column.
    DestroyColumns();
    fSpawnedGridCells.clear();
    fSpawnedIndex.clear();
    // After the columns and lists are gone the grid's extents are recalculated, unless the grid
    // itself is going.
    if (fGrid && !fGrid->IsGridDestroying()) fGrid->RecalcExtents();
}

void TxoGrid_SubGrid::AddSpawned(TBabGridCell* aCell) {
    // Null and already listed cells are ignored, so every rebuild of the same cell may call this.
    // The map keeps each cell's position in the vector.
    if (!aCell || fSpawnedIndex.count(aCell)) return;
    fSpawnedIndex[aCell] = fSpawnedGridCells.size();
    fSpawnedGridCells.push_back(aCell);
}

// Removal swaps in the last cell, so order is not kept: removing A from [A,B,C] gives [C,B] with
// C's index set to 0. Removing the last cell only pops it. Unknown cells are ignored.
void TxoGrid_SubGrid::RemoveSpawned(TBabGridCell* aCell) {
    auto it = fSpawnedIndex.find(aCell);
    if (it == fSpawnedIndex.end()) return;
    const size_t at = it->second;
    fSpawnedIndex.erase(it);
    TBabGridCell* last = fSpawnedGridCells.back();
    fSpawnedGridCells.pop_back();
    if (at < fSpawnedGridCells.size()) {
        fSpawnedGridCells[at] = last;
        fSpawnedIndex[last] = at;
    }
}

void TxoGrid_SubGrid::DestroyColumns() {
    // Deleting the collection clears its columns; afterwards Assign and SetColumns skip the
    // columns, as the pointer is null.
    fxoGrid_Columns.reset();
}

String TxoGrid_SubGrid::GetDisplayName() const {
    if (!fName.empty()) return fName;
    // With no name, the second sub-grid shows as "SubGrid1".
    return "SubGrid" + std::to_string(Index());
}

void TxoGrid_SubGrid::Assign(TPersistent* Source) {
    auto* s = dynamic_cast<TxoGrid_SubGrid*>(Source);
    if (!s) {
        TCollectionItem::Assign(Source);
        return;
    }
    // The setters below mark the spawned cells out of date only where a value really changes.
    if (fxoGrid_Columns && s->fxoGrid_Columns) fxoGrid_Columns->Assign(s->fxoGrid_Columns.get());
    SetName(s->fName);
    SetHasHeaders(s->fHasHeaders);
    SetHasInfoCol(s->fHasInfoCol);
    SetExtendLastColumnToWidth(s->fExtendLastColumnToWidth);
}

void TxoGrid_SubGrid::SetColumns(TxoGrid_Columns* Value) {
    // The contents of Value are copied into the owned collection; Value itself stays the caller's,
    // and null is ignored.
    if (fxoGrid_Columns && Value) fxoGrid_Columns->Assign(Value);
}

void TxoGrid_SubGrid::SetHasInfoCol(bool Value) {
    // An unchanged value marks nothing; a change needs every spawned cell's fixed column rebuilt.
    if (Value == fHasInfoCol) return;
    fHasInfoCol = Value;
    fSpawnedOutOfDate = true;
    if (fGrid) fGrid->NeedEnsureFixed();
}

void TxoGrid_SubGrid::SetHasHeaders(bool Value) {
    if (Value == fHasHeaders) return;
    fHasHeaders = Value;
    fSpawnedOutOfDate = true;
    if (fGrid) fGrid->NeedEnsureFixed();
}

void TxoGrid_SubGrid::SetExtendLastColumnToWidth(bool Value) {
    fExtendLastColumnToWidth = Value;
    // Only turning it on resizes; turning it off leaves the last column's current size.
    if (Value && fGrid) fGrid->UpdateSubGridColumnSizes(this);
}

// ---- TxoGrid_SubGrids -----------------------------------------------------------------------

TxoGrid_SubGrids::TxoGrid_SubGrids(TxoGrid* aGrid, TItemFactory aItemFactory)
    : TCollection(aItemFactory ? std::move(aItemFactory)
                               : [](TCollection* c) -> TCollectionItem* { return new TxoGrid_SubGrid(c); }),
      fGrid(aGrid) {}

TxoGrid_SubGrids::~TxoGrid_SubGrids() {
    Clear();
}

TxoGrid_SubGrid* TxoGrid_SubGrids::GetSubGrid(int i) const {
    if (i < 0 || i >= Count()) return nullptr;
    return dynamic_cast<TxoGrid_SubGrid*>(Items(i));
}

TxoGrid_SubGrid* TxoGrid_SubGrids::Add() {
    return dynamic_cast<TxoGrid_SubGrid*>(TCollection::Add());
}

TxoGrid_SubGrid* TxoGrid_SubGrids::SubGridByName(const String& aName) const {
    const String key = xo::PlainUpperCase(aName);
    TxoGrid_SubGrid* found = nullptr;
    for (int i = 0; i < Count(); ++i) {
        TxoGrid_SubGrid* s = GetSubGrid(i);
        // No break: of several names equal after PlainUpperCase, the last one is returned, unlike
        // ApplyFromLayoutName, which takes the first.
        if (s && xo::PlainUpperCase(s->Name()) == key) found = s;
    }
    return found;
}

// ---- TxoCellLayout --------------------------------------------------------------------------

TxoCellLayout::TxoCellLayout(TCollection* aCollection) : TCollectionItem(aCollection) {
    if (auto* ls = dynamic_cast<TxoCellLayouts*>(aCollection)) fGrid = ls->OwningGrid();
    // The layout property must exist before the setters below, which write into it, and the font
    // before SetUseFontInfo, which reads it through FontChanged.
    fLayoutProperty = std::make_unique<TLayoutProp>();
    fFont = std::make_unique<TFont>();
    // Every font change is copied into the layout property.
    fFont->SetOnChange([this](TObject*) { FontChanged(); });
    SetName(String());
    SetBackColor(clWindow);
    SetFrontColor(0);
    SetUseFontInfo(false);
    SetMinWidth(20);
    SetMinHeight(20);
    SetWrapTextAndFit(false);
    SetWindowsFlagDraw(false);
    SetWindowsFlags(0);
    SetFrameOptionsUse(false);
    SetFrameOptions(TFrameOptions{foRight});
    SetFrameKind(fkNormal);
    SetFrameColor(clBtnFace);
    SetHorzAlignRight(false);
    SetHorzAlignCenter(false);
    SetVertAlignCenter(false);
    SetEndEllipsis(false);
    if (fGrid && !fGrid->IsGridDestroying()) fGrid->_CellLayoutCreated(this);
}

TxoCellLayout::~TxoCellLayout() {
    if (fGrid && !fGrid->IsGridDestroying()) {
        fGrid->_CellLayoutDestroy(this);
        // Columns and loaded cells drop this layout's property while it still exists; the owned
        // members are destroyed only after this body.
        fGrid->ForgetLayout(fLayoutProperty.get());
    }
    // The callback is removed so the font no longer calls back into this layout.
    if (fFont) fFont->SetOnChange(nullptr);
}

void TxoCellLayout::Assign(TPersistent* Source) {
    auto* l = dynamic_cast<TxoCellLayout*>(Source);
    if (!l) {
        TCollectionItem::Assign(Source);
        return;
    }
    // The font is copied through SetFont, which also refreshes the font fields of the layout
    // property.
    SetFont(l->fFont.get());
}

String TxoCellLayout::DisplayName() const {
    return fName.empty() ? TCollectionItem::DisplayName() : fName;
}

void TxoCellLayout::Apply(TBabCell* aCell) {
    // The extents are recalculated even when no cell is given.
    if (aCell) aCell->SetLayoutProp(fLayoutProperty.get());
    Changed();
}

void TxoCellLayout::Remove(TBabCell* aCell) {
    if (aCell) aCell->SetLayoutProp(nullptr);
    Changed();
}

TxoGrid* TxoCellLayout::GetOwningGrid() const {
    return fGrid;
}

void TxoCellLayout::Changed() {
    // A layout change can change cell sizes, so the grid's extents are recalculated unless the
    // grid is going.
    if (fGrid && !fGrid->IsGridDestroying()) fGrid->RecalcExtents();
}

void TxoCellLayout::FontChanged() {
    TLayoutProp* p = fLayoutProperty.get();
    if (!p || !fFont) return;
    // The four font fields are copied whatever UseFontInfo is.
    p->FontName = fFont->Name();
    p->FontSize = fFont->Size();
    p->FontStyle = fFont->Style();
    p->FontColor = fFont->Color();
    Changed();
}

// Each generated setter keeps the field and the layout property equal and recalculates; there is
// no check for an unchanged value.
#define XO_LAYOUT_SETTER(Setter, Type, field, prop)                                                          \
    void TxoCellLayout::Setter(Type Value) {                                                                 \
        field = Value;                                                                                       \
        fLayoutProperty->prop = Value;                                                                       \
        Changed();                                                                                           \
    }

void TxoCellLayout::SetName(const String& Value) {
    fName = Value;
    // Only the names are updated; no recalculation follows.
    fLayoutProperty->Name = Value;
}
XO_LAYOUT_SETTER(SetBackColor, TColor, fBackColor, BackColor)
XO_LAYOUT_SETTER(SetFrontColor, TColor, fFrontColor, FrontColor)
XO_LAYOUT_SETTER(SetMinWidth, int, fMinWidth, MinWidth)
XO_LAYOUT_SETTER(SetMinHeight, int, fMinHeight, MinHeight)
XO_LAYOUT_SETTER(SetWrapTextAndFit, bool, fWrapTextAndFit, WrapTextAndFit)
XO_LAYOUT_SETTER(SetWindowsFlagDraw, bool, fWindowsFlagDraw, FlagDraw)
XO_LAYOUT_SETTER(SetWindowsFlags, uint32_t, fWindowsFlags, Flags)
XO_LAYOUT_SETTER(SetFrameOptionsUse, bool, fFrameOptionsUse, FrameOptionsUse)
XO_LAYOUT_SETTER(SetFrameOptions, TFrameOptions, fFrameOptions, FrameOptions)
XO_LAYOUT_SETTER(SetFrameKind, TFrameKind, fFrameKind, FrameKind)
XO_LAYOUT_SETTER(SetFrameColor, TColor, fFrameColor, FrameColor)
XO_LAYOUT_SETTER(SetHorzAlignRight, bool, fHorzAlignRight, HorzAlignRight)
XO_LAYOUT_SETTER(SetHorzAlignCenter, bool, fHorzAlignCenter, HorzAlignCenter)
XO_LAYOUT_SETTER(SetVertAlignCenter, bool, fVertAlignCenter, VertAlignCenter)
XO_LAYOUT_SETTER(SetEndEllipsis, bool, fEndEllipsis, EndEllipsis)
#undef XO_LAYOUT_SETTER

void TxoCellLayout::SetUseFontInfo(bool Value) {
    fUseFontInfo = Value;
    fLayoutProperty->UseFontInfo = Value;
    FontChanged();
}

void TxoCellLayout::SetFont(TFont* Value) {
    // The font is copied into the owned one, never taken over; a null or identical font skips the
    // copy but still refreshes the property.
    if (Value && Value != fFont.get()) fFont->Assign(Value);
    FontChanged();
}

void TxoCellLayout::SetOnFrameLineDraw(TOnLineDraw Value) {
    fOnFrameLineDraw = Value;
    // The field keeps a copy; the original handler is moved into the layout property.
    fLayoutProperty->OnFrameLineDraw = std::move(Value);
    Changed();
}

// ---- TxoCellLayouts -------------------------------------------------------------------------

TxoCellLayouts::TxoCellLayouts(TxoGrid* aGrid, TItemFactory aItemFactory)
    : TCollection(aItemFactory ? std::move(aItemFactory)
                               : [](TCollection* c) -> TCollectionItem* { return new TxoCellLayout(c); }),
      fGrid(aGrid) {}

TxoCellLayouts::~TxoCellLayouts() {
    Clear();
}

TxoCellLayout* TxoCellLayouts::GetCellLayout(int i) const {
    if (i < 0 || i >= Count()) return nullptr;
    return dynamic_cast<TxoCellLayout*>(Items(i));
}

TxoCellLayout* TxoCellLayouts::Add() {
    return dynamic_cast<TxoCellLayout*>(TCollection::Add());
}

// The first layout whose name matches (case rule of PlainUpperCase) is applied; with no match the
// cell keeps its current layout.
void TxoCellLayouts::ApplyFromLayoutName(const String& aName, TBabCell* aCell) {
    const String key = xo::PlainUpperCase(aName);
    for (int i = 0; i < Count(); ++i) {
        TxoCellLayout* l = GetCellLayout(i);
        if (l && xo::PlainUpperCase(l->Name()) == key) {
            l->Apply(aCell);
            return;
        }
    }
}
