// The data grid component: a grid view whose columns, nested sub-grids and cell layouts come from
// three collections, whose rows are bound to application objects or to the nodes of a grid tree,
// with editors chosen by column kind, a stable type-aware sort by a header click, tree buttons
// and indentation, merged equal cells, a last column that fills the width, and saving and
// restoring which tree nodes are expanded.
//
//   auto* grid = new TxoGrid(form);
//   grid->SetParent(form);
//   grid->SetAlign(alClient);
//   TxoGrid_Column* name = grid->AddColumn();
//   name->SetHeaderText("Name");
//   name->SetWidth(160);
//   name->SetTreeButton(true);
//   grid->SetUseTree(true);
//   TxoDataEntity_GridTreeNode* node = grid->GetTree()->AddDataEntity(nullptr);
//   grid->fInitContent = [](TBabGridView_Custom* g, TBabSimpleCellStringData* d) { ... }; // cell texts
//
// Columns, fixed items and layouts are rebuilt lazily: a change marks the grid, and the root's
// axes are brought up to date at the next paint or cell access (EnsureFixed).
#pragma once

#include "grid/xoGridTree.h"
#include "gridengine/xoBabGridView.h"
#include "platform/plClasses.h"

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class TFont;
class TxoGrid;
class TxoGrid_Column;
class TxoGrid_Columns;
class TxoGrid_SubGrid;
class TxoGrid_SubGrids;
class TxoCellLayout;
class TxoCellLayouts;

// ---- Types ----------------------------------------------------------------------------------
enum TColumnKind { tckSimpleEdit, tckMemo, tckBool, tckCombo, tckDate, tckTime, tckSubGrid, tckSubTree };

using TOnGetIconIndex = std::function<int(TxoGrid* aGrid, TxoGrid_Column* aColumn, TBabCell* aBabCell)>;
// True when the two cells belong to one merged group.
using TOnGroupcellCompare =
    std::function<bool(TxoGrid* aGrid, TxoGrid_Column* aColumn, TBabCell* aBabCell1, TBabCell* aBabCell2)>;
// May replace the sub-grid name for one row.
using TOnContextSensitiveSubGrid = std::function<void(TxoGrid* aGrid, TAxisContentItem* aAxisContentItemY,
                                                      TxoGrid_Column* aColumn, String& SubGrid)>;

using TOnColumnSort =
    std::function<void(TxoGrid* aGrid, TxoGrid_Column* aColumn, bool aUpNotDown, bool& GoOnInternalSort)>;
using TOnUserSort = std::function<void(TxoGrid* aGrid, TxoGrid_Column* aSortingColumn,
                                       std::vector<TAxisContentItem*>& aList, bool& aDoDefaultSort)>;
using TOnGetUserSortCompareString = std::function<void(TxoGrid* aGrid, TxoGrid_Column* aSortingColumn,
                                                       TBabCell* aBabcell, String& aCompareStr)>;
using TOnInitTreeSubDataList = std::function<void(TxoGrid* aGrid, TxoGridTree* aGridTree,
                                                  TxoDataEntity_GridTreeNode* aDataEntity_GridTreeNode)>;
// index counts from the first non-fixed column or row.
using TOnResizeEvent = std::function<void(TxoGrid* aGrid, int index)>;
using TOnCellEvent = std::function<void(TxoGrid* aGrid, TxoGrid_Column* aColumn, TBabCell* aBabCell)>;
// A key that identifies a node across reloads.
using TOnConvertNodeToStringKey =
    std::function<String(TxoGrid* aGrid, TxoDataEntity_GridTreeNode* aDataEntity_GridTreeNode)>;

// ---- TxoGrid_Column -------------------------------------------------------------------------
// One column of the grid or of a sub-grid definition. A new column is a 0-pixel wide simple text
// column; its axis item (one per grid cell built from its collection) has the column as Value.
class TxoGrid_Column : public TCollectionItem {
public:
    explicit TxoGrid_Column(TCollection* aCollection);
    ~TxoGrid_Column() override;

    void Assign(TPersistent* Source) override;
    String ClassName() const override { return "TxoGrid_Column"; }
    // HeaderText, or "Column" and the index when it is empty.
    virtual String GetDisplayName() const;
    String DisplayName() const override { return GetDisplayName(); }
    // Moves the column and the matching X axis item of every grid cell built from its collection.
    void SetIndex(int Value);

    TColumnKind Kind() const { return fKind; }
    // Takes effect for cells created afterwards.
    virtual void SetKind(TColumnKind Value) { fKind = Value; }
    const String& HeaderText() const { return fHeaderText; }
    void SetHeaderText(const String& Value);
    // Kept within 0..kMaxWidth pixels, so that the widths of many columns add up safely.
    static constexpr int kMaxWidth = 100000;
    int Width() const { return fWidth; }
    void SetWidth(int Value);
    bool SortEnable() const { return fSortEnable; }
    void SetSortEnable(bool Value) { fSortEnable = Value; }
    bool ReadOnly() const { return fReadOnly; }
    void SetReadOnly(bool Value) { fReadOnly = Value; }
    bool TreeButton() const { return fButton; }
    bool Button() const { return fButton; }
    void SetTreeButton(bool Value) { SetButton(Value); }
    void SetButton(bool Value);
    bool HasIcon() const { return fHasIcon; }
    void SetHasIcon(bool Value);
    const TOnGetIconIndex& OnGetIconIndex() const { return fOnGetIconIndex; }
    void SetOnGetIconIndex(TOnGetIconIndex Value) { fOnGetIconIndex = std::move(Value); }
    bool Hidden() const { return fHidden; }
    virtual void SetHidden(bool Value);
    const String& LayoutName() const { return fLayoutName; }
    void SetLayoutName(const String& Value);
    bool Groupcells() const { return fGroupcells; }
    void SetGroupcells(bool Value);
    const TOnGroupcellCompare& OnGroupcellCompare() const { return fOnGroupcellCompare; }
    void SetOnGroupcellCompare(TOnGroupcellCompare Value);
    bool NumericSort() const { return fNumericSort; }
    void SetNumericSort(bool Value) { fNumericSort = Value; }
    const TOnContextSensitiveSubGrid& OnContextSensitiveSubGrid() const { return fOnContextSensitiveSubGrid; }
    void SetOnContextSensitiveSubGrid(TOnContextSensitiveSubGrid Value) {
        fOnContextSensitiveSubGrid = std::move(Value);
    }
    bool CheckBoxOnDateTime() const { return fCheckBoxOnDateTime; }
    void SetCheckBoxOnDateTime(bool Value) { fCheckBoxOnDateTime = Value; }
    const String& SubGridName() const { return fSubGridName; }
    // Takes effect for cells created afterwards.
    virtual void SetSubGridName(const String& Value) { fSubGridName = Value; }

    // The cell layout named LayoutName (the last of that name, ignoring case a-z), looked up again
    // after LayoutName changed; none when no layout has that name.
    TLayoutProp* GetLayoutProp();
    TLayoutProp* LayoutProp() { return GetLayoutProp(); }
    void SetLayoutProp(TLayoutProp* Value);
    // The width on screen: the user size of the column's X item in the root (Width without one);
    // for a column that fills the width, the width it gets.
    int GetRunTimeWidth();
    int RunTimeWidth() { return GetRunTimeWidth(); }
    void SetRunTimeWidth(int Value);
    // Drops every X axis item whose Value is this column (the root's, or every spawned grid cell's
    // for a sub-grid column).
    void CleanUpCells();

    TxoGrid* Grid() const { return fGrid; }
    // The sub-grid definition this column belongs to; none for the grid's own columns.
    TxoGrid_SubGrid* SubGrid() const { return fSubGrid; }
    TxoGrid_Columns* Columns() const;

private:
    friend class TxoGrid;
    friend class TxoCellLayouts;
    // The grid cells whose X axis is built from this column's collection.
    std::vector<TBabGridCell*> GridCellsOfCollection() const;
    void ColumnsChanged();

    TColumnKind fKind = tckSimpleEdit;
    String fHeaderText;
    int fWidth = 0;
    bool fSortEnable = false;
    bool fReadOnly = false;
    bool fButton = false;
    bool fHasIcon = false;
    TOnGetIconIndex fOnGetIconIndex;
    bool fHidden = false;
    String fLayoutName;
    bool fLayoutPropertyOutOfDate = false;
    bool fGroupcells = false;
    TOnGroupcellCompare fOnGroupcellCompare;
    bool fNumericSort = false;
    TOnContextSensitiveSubGrid fOnContextSensitiveSubGrid;
    bool fCheckBoxOnDateTime = false;
    TxoGrid* fGrid = nullptr;
    TxoGrid_SubGrid* fSubGrid = nullptr;
    String fSubGridName;
    TLayoutProp* fLayoutProp = nullptr; // not owned
};

// ---- TxoGrid_Columns ------------------------------------------------------------------------
class TxoGrid_Columns : public TCollection {
public:
    // Items are made by aItemFactory (TxoGrid_Column by default).
    TxoGrid_Columns(TxoGrid* aGrid, TxoGrid_SubGrid* aSubGrid, TItemFactory aItemFactory = nullptr);
    ~TxoGrid_Columns() override;
    String ClassName() const override { return "TxoGrid_Columns"; }

    // Item i; none out of range.
    TxoGrid_Column* GetColumn(int i) const;
    TxoGrid_Column* Column(int i) const { return GetColumn(i); }
    TxoGrid_Column* Add();
    TxoGrid* GetOwner() const { return fGrid; }
    TxoGrid* Grid() const { return fGrid; }
    TxoGrid_SubGrid* SubGrid() const { return fSubGrid; }
    // The hidden flags must be copied to the axes (at the grid's next hard update).
    bool CellVisibiltyOutOfDate() const { return fCellVisibiltyOutOfDate; }
    void SetCellVisibiltyOutOfDate(bool Value) { fCellVisibiltyOutOfDate = Value; }

private:
    bool fCellVisibiltyOutOfDate = false;
    TxoGrid* fGrid;
    TxoGrid_SubGrid* fSubGrid;
};

// ---- TxoGrid_SubGrid ------------------------------------------------------------------------
// A named definition of a small grid with its own columns. Every grid cell built from it is
// remembered, so that changes of its columns reach all of them.
class TxoGrid_SubGrid : public TCollectionItem {
public:
    explicit TxoGrid_SubGrid(TCollection* aCollection);
    ~TxoGrid_SubGrid() override;

    void Assign(TPersistent* Source) override;
    String ClassName() const override { return "TxoGrid_SubGrid"; }
    // Name, or "SubGrid" and the index when it is empty.
    virtual String GetDisplayName() const;
    String DisplayName() const override { return GetDisplayName(); }
    virtual void DestroyColumns();

    TxoGrid_Columns* Columns() const { return fxoGrid_Columns.get(); }
    // Assigns into the own collection.
    void SetColumns(TxoGrid_Columns* Value);
    const String& Name() const { return fName; }
    void SetName(const String& Value) { fName = Value; }
    // Changing either rebuilds the fixed items of every spawned grid cell.
    bool HasInfoCol() const { return fHasInfoCol; }
    void SetHasInfoCol(bool Value);
    bool HasHeaders() const { return fHasHeaders; }
    void SetHasHeaders(bool Value);
    bool ExtendLastColumnToWidth() const { return fExtendLastColumnToWidth; }
    void SetExtendLastColumnToWidth(bool Value);
    // Every grid cell built from this definition (not owned).
    const std::vector<TBabGridCell*>& SpawnedGridCells() const { return fSpawnedGridCells; }
    TxoGrid* Grid() const { return fGrid; }

private:
    friend class TxoGrid;
    friend class TxoGrid_Column;
    std::unique_ptr<TxoGrid_Columns> fxoGrid_Columns;
    String fName;
    bool fHasInfoCol = false;
    bool fHasHeaders = false;
    bool fExtendLastColumnToWidth = false;
    std::vector<TBabGridCell*> fSpawnedGridCells;
    // Where each spawned cell stands in fSpawnedGridCells: a grid of many rows spawns and
    // forgets cells one at a time, each in constant time.
    std::unordered_map<TBabGridCell*, size_t> fSpawnedIndex;
    void AddSpawned(TBabGridCell* aCell);
    void RemoveSpawned(TBabGridCell* aCell);
    TxoGrid* fGrid = nullptr;
    // The spawned grid cells must be rebuilt from the columns (a column came, or its width or
    // header changed), at the grid's next EnsureFixed.
    bool fSpawnedOutOfDate = false;
};

class TxoGrid_SubGrids : public TCollection {
public:
    TxoGrid_SubGrids(TxoGrid* aGrid, TItemFactory aItemFactory = nullptr);
    ~TxoGrid_SubGrids() override;
    String ClassName() const override { return "TxoGrid_SubGrids"; }
    // Item i; none out of range.
    TxoGrid_SubGrid* GetSubGrid(int i) const;
    TxoGrid_SubGrid* SubGrid(int i) const { return GetSubGrid(i); }
    TxoGrid_SubGrid* Add();
    // The sub-grid of that name ignoring case (a-z); the last of several; none if none.
    TxoGrid_SubGrid* SubGridByName(const String& aName) const;
    TxoGrid* GetOwner() const { return fGrid; }
    TxoGrid* Grid() const { return fGrid; }

private:
    TxoGrid* fGrid;
};

// ---- TxoCellLayout --------------------------------------------------------------------------
// A named set of layout properties. Every setter also writes the value into LayoutProperty, so
// that the cells that point to it follow at once.
class TxoCellLayout : public TCollectionItem {
public:
    explicit TxoCellLayout(TCollection* aCollection);
    // Takes the layout off every cell and column that uses it.
    ~TxoCellLayout() override;

    // From another cell layout only its Font is copied.
    void Assign(TPersistent* Source) override;
    String ClassName() const override { return "TxoCellLayout"; }
    String DisplayName() const override;
    void Apply(TBabCell* aCell);
    void Remove(TBabCell* aCell);
    TxoGrid* GetOwningGrid() const;
    TxoGrid* OwningGrid() const { return GetOwningGrid(); }
    TLayoutProp* LayoutProperty() const { return fLayoutProperty.get(); }

    const String& Name() const { return fName; }
    void SetName(const String& Value);
    TColor BackColor() const { return fBackColor; }
    void SetBackColor(TColor Value);
    TColor FrontColor() const { return fFrontColor; }
    void SetFrontColor(TColor Value);
    bool UseFontInfo() const { return fUseFontInfo; }
    void SetUseFontInfo(bool Value);
    TFont* Font() const { return fFont.get(); }
    void SetFont(TFont* Value);
    int MinWidth() const { return fMinWidth; }
    void SetMinWidth(int Value);
    int MinHeight() const { return fMinHeight; }
    void SetMinHeight(int Value);
    bool WrapTextAndFit() const { return fWrapTextAndFit; }
    void SetWrapTextAndFit(bool Value);
    bool WindowsFlagDraw() const { return fWindowsFlagDraw; }
    void SetWindowsFlagDraw(bool Value);
    uint32_t WindowsFlags() const { return fWindowsFlags; }
    void SetWindowsFlags(uint32_t Value);
    bool FrameOptionsUse() const { return fFrameOptionsUse; }
    void SetFrameOptionsUse(bool Value);
    TFrameOptions FrameOptions() const { return fFrameOptions; }
    void SetFrameOptions(TFrameOptions Value);
    TFrameKind FrameKind() const { return fFrameKind; }
    void SetFrameKind(TFrameKind Value);
    TColor FrameColor() const { return fFrameColor; }
    void SetFrameColor(TColor Value);
    bool HorzAlignRight() const { return fHorzAlignRight; }
    void SetHorzAlignRight(bool Value);
    bool HorzAlignCenter() const { return fHorzAlignCenter; }
    void SetHorzAlignCenter(bool Value);
    bool VertAlignCenter() const { return fVertAlignCenter; }
    void SetVertAlignCenter(bool Value);
    bool EndEllipsis() const { return fEndEllipsis; }
    void SetEndEllipsis(bool Value);
    const TOnLineDraw& OnFrameLineDraw() const { return fOnFrameLineDraw; }
    void SetOnFrameLineDraw(TOnLineDraw Value);

private:
    void FontChanged();
    void Changed();

    std::unique_ptr<TLayoutProp> fLayoutProperty;
    bool fWrapTextAndFit = false;
    bool fUseFontInfo = false;
    bool fWindowsFlagDraw = false;
    uint32_t fWindowsFlags = 0;
    int fMinHeight = 0;
    int fMinWidth = 0;
    String fName;
    TColor fFrontColor = 0;
    TColor fBackColor = 0;
    std::unique_ptr<TFont> fFont;
    TColor fFrameColor = 0;
    TFrameKind fFrameKind = fkNormal;
    TFrameOptions fFrameOptions;
    bool fFrameOptionsUse = false;
    TOnLineDraw fOnFrameLineDraw;
    bool fHorzAlignCenter = false;
    bool fHorzAlignRight = false;
    bool fVertAlignCenter = false;
    bool fEndEllipsis = false;
    TxoGrid* fGrid = nullptr;
};

class TxoCellLayouts : public TCollection {
public:
    TxoCellLayouts(TxoGrid* aGrid, TItemFactory aItemFactory = nullptr);
    ~TxoCellLayouts() override;
    String ClassName() const override { return "TxoCellLayouts"; }
    // Item i; none out of range.
    TxoCellLayout* GetCellLayout(int i) const;
    TxoCellLayout* CellLayout(int i) const { return GetCellLayout(i); }
    TxoCellLayout* Add();
    TxoGrid* GetOwner() const { return fGrid; }
    TxoGrid* OwningGrid() const { return fGrid; }
    // Applies the first layout named aName (ignoring case a-z) to aCell; nothing when none is.
    void ApplyFromLayoutName(const String& aName, TBabCell* aCell);

private:
    TxoGrid* fGrid;
};

// ---- Grid cell data -------------------------------------------------------------------------
// The data of every grid cell of a TxoGrid, the root included: optionally a grid tree whose
// nodes are the cell's rows.
class TBabSubGridCellDataTreeRef : public TBabSubGridCellData {
public:
    TBabSubGridCellDataTreeRef() = default;
    // Tells the grid that the cell goes, and frees the tree.
    ~TBabSubGridCellDataTreeRef() override;

    bool UseGridTree() const { return fUseGridTree; }
    // On: creates the tree (through the grid) if there is none and gives it this cell's rows.
    // Off: frees the tree; the rows stay, without nodes.
    void SetUseGridTree(bool Value);
    TxoGridTree* GridTree() const { return fGridTree.get(); }
    virtual TxoGridTree* CreateGridTree();

private:
    TxoGrid* Grid() const;
    bool fUseGridTree = false;
    std::unique_ptr<TxoGridTree> fGridTree;
};

// ---- TxoGrid --------------------------------------------------------------------------------
class TxoGrid : public TBabGridView_Custom {
public:
    explicit TxoGrid(TComponent* AOwner);
    ~TxoGrid() override;
    String ClassName() const override { return "TxoGrid"; }

    // ---- published properties
    bool HasHeaders() const { return fHasHeaders; }
    virtual void SetHasHeaders(bool Value);
    bool HasInfoCol() const { return fHasInfoCol; }
    virtual void SetHasInfoCol(bool Value);
    TxoGrid_Columns* Columns() const { return fxoGrid_Columns.get(); }
    void SetColumns(TxoGrid_Columns* Value);
    TxoGrid_SubGrids* SubGrids() const { return fSubGrids.get(); }
    void SetSubGrids(TxoGrid_SubGrids* Value);
    TxoCellLayouts* CellLayouts() const { return fCellLayouts.get(); }
    void SetCellLayouts(TxoCellLayouts* Value);
    bool ExtendLastColumnToWidth() const { return fExtendLastColumnToWidth; }
    void SetExtendLastColumnToWidth(bool Value);
    bool UserSortEnable() const { return fUserSortEnable; }
    void SetUserSortEnable(bool Value) { fUserSortEnable = Value; }

    // ---- events (the grid view's events are its public fields: fOnButtonClick, fOnVirtualLoad, ...)
    const TOnColumnSort& OnColumnSort() const { return fOnColumnSort; }
    void SetOnColumnSort(TOnColumnSort Value) { fOnColumnSort = std::move(Value); }
    const TOnInitTreeSubDataList& OnInitTreeSubDataList() const { return fOnInitTreeSubDataList; }
    void SetOnInitTreeSubDataList(TOnInitTreeSubDataList Value) { fOnInitTreeSubDataList = std::move(Value); }
    const TOnResizeEvent& OnColumnResized() const { return fOnColumnResized; }
    void SetOnColumnResized(TOnResizeEvent Value) { fOnColumnResized = std::move(Value); }
    const TOnResizeEvent& OnRowResized() const { return fOnRowResized; }
    void SetOnRowResized(TOnResizeEvent Value) { fOnRowResized = std::move(Value); }
    const TOnGetUserSortCompareString& OnGetUserSortCompareString() const {
        return fOnGetUserSortCompareString;
    }
    void SetOnGetUserSortCompareString(TOnGetUserSortCompareString Value) {
        fOnGetUserSortCompareString = std::move(Value);
    }
    const TOnUserSort& OnUserSort() const { return fOnUserSort; }
    void SetOnUserSort(TOnUserSort Value) { fOnUserSort = std::move(Value); }
    const TOnCellEvent& OnBeforeEditWithCombo() const { return fOnBeforeEditWithCombo; }
    void SetOnBeforeEditWithCombo(TOnCellEvent Value) { fOnBeforeEditWithCombo = std::move(Value); }

    // ---- public properties
    // The root's axis counts, after EnsureFixed.
    int CellCountX();
    int CellCountY();
    TxoGrid_Column* SortingColumn() const { return fSortingColumn; }
    // True reverses the sort order.
    bool SortUpNotDown() const { return fSortUpNotDown; }
    TObject* IntegrationOwner() const { return fIntegrationOwner; }
    void SetIntegrationOwner(TObject* Value) { fIntegrationOwner = Value; }
    // The deepest focused cell; setting focuses the path from the cell up to the root (none clears
    // the root's focus).
    TBabCell* GetFocusedCell() const;
    TBabCell* FocusedCell() const { return GetFocusedCell(); }
    void SetFocusedCell(TBabCell* Value);
    // The cell at the root's Top and the first shown column at or after Left.
    TBabCell* GetTopLeftCell();
    TBabCell* TopLeftCell() { return GetTopLeftCell(); }
    void SetTopLeftCell(TBabCell* Value);
    // The tree node of the focused cell.
    TxoDataEntity_GridTreeNode* CurrentNode() const;

    // ---- rows and cells
    // A new row at the end of the root with the object as Value. In a grid of more than 1,000
    // rows (without virtual-row handlers or a tree) the rows off screen may be unloaded and are
    // made again from their objects when shown: the item returned stands for the row while it is
    // loaded. It stays loaded through at least the next 500 AddRow and InsertRow calls, whatever
    // else is called meanwhile (scrolling, sorting, reading other rows), unless the grid is laid
    // out first (the next paint, or LayOutNow), which may unload it when it is off screen. It
    // stays loaded for good while it is on screen, focused, selected or changed by the
    // application (a text set on one of its cells, a height, hidden). Removing the row (dropping
    // it, clearing the rows) frees it. The row's object is always
    // AxisContentListY()->ValueAt(index). None when a handler of the application freed the grid
    // meanwhile.
    TAxisContentItem* AddRow(TObject* theReferenceObject);
    // A new row at axis index theIndex (raises EListError outside 0..count).
    TAxisContentItem* InsertRow(int theIndex, TObject* theReferenceObject);
    // The same in a grid cell; none for a leaf or none.
    TAxisContentItem* AddRowInSubGrid(TBabCell* theBabCell, TObject* theReferenceObject);
    TAxisContentItem* InsertRowInSubGrid(TBabCell* theBabCell, int theIndex, TObject* theReferenceObject);
    // The root's cell (after EnsureFixed); none out of range.
    TBabCell* GetCell(int x, int y);
    // The deepest cell under the point, inside nested grids; none outside the cells.
    TBabCell* GetCellAtPixel(int x, int y);
    // A new column at the end of Columns.
    TxoGrid_Column* AddColumn();
    // 0 past the last row.
    int GetRowHeight(int y);
    void SetRowHeight(int y, int aNewHeight);
    // Sorts by the column as a header click does (aUpToDown as the direction flag).
    void SortColumn(int aColIndex, bool aUpToDown);
    // Repaints now when the columns or the layout are out of date.
    void RedrawIfNeeded();
    // Fills the combo editor (for OnBeforeEditWithCombo) and selects aCurrentIndex unless -1.
    void InitEditCombo(const std::vector<String>& aStrings, int aCurrentIndex);
    // Marks the root's axes for rebuilding from the columns.
    void NeedEnsureFixed();
    // Rebuilds them now when marked.
    void EnsureFixed();
    bool NeedsEnsureFixed() const { return fNeedEnsureFixed; }

    // ---- columns to axis items
    // Builds the X axis (and the fixed column and header row) of a grid cell from a collection.
    void InitColumnsAndFixed(TBabGridCell* aGridCell, TxoGrid_Columns* aColumns, bool hasInfoCol,
                             bool hasHeaders);
    // Copies each column's Hidden to its X axis items.
    void UpdateColumnsVisibility(TxoGrid_Columns* aColumns);
    // The column stored as the cell's X item's Value, or none.
    TxoGrid_Column* CellToColumn(TBabCell* aCell) const;
    TxoGrid_Column* AxisContentItemToColumn(TAxisContentItem* aItem) const;
    // The first X axis item of the root whose Value is the column, or none.
    TAxisContentItem* ColumnToAxisContentItem(TxoGrid_Column* aColumn);
    // The sub-grid definition a column shows in a row (OnContextSensitiveSubGrid may choose).
    TxoGrid_SubGrid* ColumnToSubGrid(TAxisContentItem* aAxisContentItemY, TxoGrid_Column* aColumn);
    // Gives a spawned grid cell its columns and fixed items from its sub-grid definition.
    void InitSubGrid(TBabCell* aCell);
    void UpdateSubGridColumnSizes(TxoGrid_SubGrid* aSubGrid);

    // ---- tree
    TxoGridTree* GetTree();
    TxoGridTree* GetTreeInSubGrid(TBabCell* theBabCell);
    void SetUseTree(bool Value);
    void SetUseTreeInSubGrid(TBabCell* theBabCell, bool Value);
    bool GetUseTree();
    bool UseTree() { return GetUseTree(); }
    bool GetUseTreeInSubGrid(TBabCell* theBabCell);
    // The tree node of a leaf's row when its grid cell uses a tree; else none.
    TxoDataEntity_GridTreeNode* CellToNode(TBabCell* theCell) const;
    TxoDataEntity_GridTreeNode* AxisContentItemToGridTreeNode(TAxisContentItem* aItem) const;
    // Remembers the keys of the expanded nodes (once per message cycle).
    void ExpandedStateSave(TOnConvertNodeToStringKey aConvertNodeToStringKeyEvent = nullptr);
    // Expands the nodes whose keys were saved, level by level.
    void ExpandedStateRestore(TOnConvertNodeToStringKey aConvertNodeToStringKeyEvent = nullptr);
    TStringList* ExpandStateStringList() const { return fExpandStateStringList.get(); }
    bool ExpandedStateAlreadySaved() const { return fExpandedStateAlreadySaved; }
    // "#" and the text of each of the node's cells, for every column.
    String _DefaultNodeToString(TxoGrid* aGrid, TxoDataEntity_GridTreeNode* aNode);

    // ---- fill column
    // Marks the last column of the grid cell as the one that fills the rest of the width.
    void SetLastColumnSizeToFillSpace(int aWidth, TBabGridCell* aGridCell);
    void ExtendLastColumnToWidth_Async(TObject* aData);
    void ClearExpandedStateAlreadySavedFlag(TObject* aData);
    // The user size a column item stands for: the fill column's is what remains of the width.
    int GetWidthOffAxisContentItemForHeightCalculation(TBabGridCell* aGridCell,
                                                       TAxisContentItem* aItem) override;
    bool GetExpandLastColumnIfShort() override;

    // ---- sorting
    void DoSortCell(TBabCell* aCell, bool upNotDown) override;
    bool CheckSortAllow(TBabCell* aCell) override;
    virtual void DoInternalResortOfContent();
    // The sort key of a row: the type-aware text of its cell in the sorting column, then the row
    // index so that equal keys keep their order.
    virtual String GetSortString(TAxisContentItem* aItem, bool& isNegative);
    // Whether the root's rows are loaded on demand (a virtual grid): such a grid is not sorted
    // by the grid itself; a sort raises Exception before anything moves.
    bool RowsLoadedOnDemand();
    void InternalSortList(std::vector<TAxisContentItem*>& aList);
    // The date of a text in the short date format (month names allowed); raises EConvertError
    // when the text is no date.
    static TDateTime SafeStrToDate(const String& aText);

    // ---- collection notifications and creators
    virtual void _ColumnDestroy(TxoGrid_Column*) {}
    virtual void _ColumnCreated(TxoGrid_Column*) {}
    virtual void _CellLayoutDestroy(TxoCellLayout*) {}
    virtual void _CellLayoutCreated(TxoCellLayout*) {}
    virtual void DestroyColumns();
    virtual TxoGrid_Columns* CreateColumnsCollection(TxoGrid_SubGrid* aSubGrid);
    virtual TxoGrid_SubGrids* CreateSubGridsCollection();
    virtual TxoCellLayouts* CreateCellLayoutsCollection();
    virtual void _InitTreeSubDataList(TxoGridTree* aTree, TxoDataEntity_GridTreeNode* aNode);
    virtual TxoGridTree* CreateGridTree();
    // A grid cell goes: it leaves its sub-grid's list of spawned cells.
    void _DeletingGridCell(TBabGridCell* aCell);
    bool IsGridDestroying() const { return fGridDestroying; }
    bool IsExpanding() const { return fIsExpanding; }

    // ---- overridden from the grid view
    void HardViewParamsUpdate() override;
    void SoftViewParamsUpdate() override;
    void TopLeftChanged() override;
    void UserSizeChanged(TAxisContentItem* aItem) override;
    void DoButtonAction(TBabCell* aCell) override;
    bool IsButtonExpanded(TBabCell* aCell) override;
    bool IsButtonTerminal(TBabCell* aCell) override;
    TBabCell* GetParentButtonCell(TBabCell* aCell) override;
    bool ButtonHasNonHiddenChildren(TBabCell* aCell) override;
    int CellInset(TBabCell* aCell) override;
    bool CellHasIcon(TBabCell* aCell) override;
    int CellIconIndex(TBabCell* aCell) override;
    bool _OnCheckCellGrouping(TBabCell* a, TBabCell* b) override;
    void _OnVirtualLoad(TBabGridCell* caller, TAxisContentItem* item, bool isRow) override;
    void _OnVirtualUnLoad(TBabGridCell* caller, TAxisContentItem* item, bool isRow, bool perform,
                          bool& canUnload) override;
    void _OnKeepAfterUnLoad(TBabGridCell* caller, TAxisContentItem* item, bool isRow, bool& keep) override;
    void _OnUnloadIntervall(TBabGridCell* caller, TAxisContentItem* item, bool isRow, int& start,
                            int& stop) override;
    void _OnDeleteOfUnloaded(TBabGridCell* caller, bool isRow, int& start, int& stop) override;
    String InitEditor(TWinControl* editor, TBabCell* cell) override;
    bool EditorCanModifyDefaultValue(TBabCell* cell) override;
    // The application's OnEditorCanModify when assigned, else the column's default.
    bool EditorCanModify(TBabCell* cell) override;
    void initSubGridContent(TBabSubGridCellData* data) override;
    void InitContent(TBabSimpleCellStringData* data) override;
    void PreDrawGetStringAndSetAttributes(TBabCell* cell, String& text, bool& checked,
                                          bool& isString) override;
    TBabGridCellDataClass GetGridCellDataClass() override {
        return TBabGridCellDataClass::Of<TBabSubGridCellDataTreeRef>();
    }
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    // The editor of a cell by its column's kind (installed as the view's OnChooseEditor).
    void DoChooseEditor(TBabGridView_Custom* aView, TBabSimpleCellStringData* aData,
                        TBabEditorType& EditorChoise);

protected:
    void OffscreenPaint() override;

private:
    TBabSubGridCellDataTreeRef* TreeDataOf(TBabCell* aCell) const;
    // The root's rows made by AddRow / InsertRow: up to this many stay loaded; the others are
    // unloaded off screen and made again from their objects when they come back.
    static constexpr int OwnRowsLoaded = TAxisContentList::MaxLoadWindow / 2;
    // The item of an AddRow / InsertRow call stays loaded through this many more (see AddRow).
    static constexpr int OwnRowsNewest = 500;
    // AddRow and InsertRow trim the loaded rows past this many (the newest, a half batch of others
    // and a batch): no more stay loaded between paints.
    static constexpr int OwnRowsTrimAt = OwnRowsNewest + 1 + OwnRowsLoaded;
    // Turns on value keeping of the root's rows and answers true when the grid may unload them
    // (no virtual-row handlers of the application, no tree).
    bool KeepOwnRows();
    bool OwnRowsUnload(TBabGridCell* aCaller) const;
    // AddRow (theIndex < 0) and InsertRow.
    TAxisContentItem* AddOwnRow(int theIndex, TObject* theReferenceObject);
    // Unloads the own rows past the batch (AddOwnRow), passing over the newest; stops when a
    // handler frees the grid.
    void TrimOwnRows();
    bool OwnRowMayGo(TAxisContentItem* aRow) const;
    void SortOwnRows();
    // The grid's own rows on screen after the latest layout pass stay loaded until the next one
    // (a window jump, say for a far InsertRow or GetCell, does not take the cells shown).
    TBabCellGuard fShownRows;
    // While a sort reads the keys of the own rows: every row that may go is unloaded.
    bool fSortingOwnRows = false;
    // The root's tree, looked up again only when the root's data object changes (AddRow asks
    // for it on every call).
    TxoGridTree* RootTree() const;
    mutable TBabCellData* fRootDataSeen = nullptr;
    mutable TBabSubGridCellDataTreeRef* fRootTreeData = nullptr;
    TBabCellType _OnCreateCell(TBabGridCell* theCaller, TAxisContentItem* xItem, TAxisContentItem* yItem);
    TxoGrid_Column* ColumnOfLeaf(TBabCell* aCell) const;
    void RebuildSpawnedSubGrids();
    void ResortList(TxoDataList* aList, TAxisContentList* aRows, int aFirstRow);
    void ExpandInGridFromStringList(const TOnConvertNodeToStringKey& aEvent, int aLevel, TStringList* aList);
    friend class TxoGrid_Column;
    friend class TxoGrid_SubGrid;
    friend class TxoCellLayout;
    // A cell layout goes: no cell or column may keep pointing to it.
    void ForgetLayout(TLayoutProp* aLayout);

    bool fHasInfoCol = true;
    bool fHasHeaders = true;
    bool fExtendLastColumnToWidth = false;
    bool fUserSortEnable = false;
    TOnColumnSort fOnColumnSort;
    TOnInitTreeSubDataList fOnInitTreeSubDataList;
    std::unique_ptr<TxoCellLayouts> fCellLayouts;
    TOnResizeEvent fOnColumnResized;
    TOnResizeEvent fOnRowResized;
    TObject* fIntegrationOwner = nullptr;
    TOnGetUserSortCompareString fOnGetUserSortCompareString;
    TOnUserSort fOnUserSort;
    TOnCellEvent fOnBeforeEditWithCombo;
    std::unique_ptr<TStringList> fExpandStateStringList;
    bool fExpandedStateAlreadySaved = false;
    std::unique_ptr<TxoGrid_Columns> fxoGrid_Columns;
    bool fNeedEnsureFixed = false;
    TxoGrid_Column* fSortingColumn = nullptr;
    bool fSortUpNotDown = false;
    int fLastKnownLeft = 0;
    std::unique_ptr<TxoGrid_SubGrids> fSubGrids;
    bool fIsExpanding = false;
    bool fGridDestroying = false;
    bool fInEnsureFixed = false;
};
