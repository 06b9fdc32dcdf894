// The grid component's life, properties, rows and cells, the content of new cells, painting and
// the virtual-row protocol forwarded to the grid trees.
#include "grid/xoGrid.h"
#include "platform/plScopeGuard.h"

#include "foundation/xoDoLater.h"

#include <algorithm>
#include <optional>

// ---- construction ---------------------------------------------------------------------------

TxoGrid::TxoGrid(TComponent* AOwner)
    : TBabGridView_Custom(AOwner, TBabSimpleCellDataClass::Of<TBabSimpleCellStringData>(),
                          TBabGridCellDataClass::Of<TBabSubGridCellDataTreeRef>()) {
    // The defaults of non-fixed cells, as the plain grid view has them.
    TLayoutProp* d = DefaultContentLayoutProperty();
    d->MinHeight = 20;
    d->MinWidth = 20;
    d->FrontColor = clBlack;
    d->BackColor = clWindow;
    d->FontColor = clBlack;
    d->UseFontInfo = false;

    fxoGrid_Columns.reset(CreateColumnsCollection(nullptr));
    fSubGrids.reset(CreateSubGridsCollection());
    fCellLayouts.reset(CreateCellLayoutsCollection());
    fExpandStateStringList = std::make_unique<TStringList>();
    fHasHeaders = true;
    fHasInfoCol = true;
    NeedEnsureFixed();
    fOnChooseEditor = [this](TBabGridView_Custom* v, TBabSimpleCellStringData* d, TBabEditorType& t) {
        DoChooseEditor(v, d, t);
    };
    MainGrid()->SetOnCreateCell(
        [this](TBabGridCell* c, TAxisContentItem* x, TAxisContentItem* y) { return _OnCreateCell(c, x, y); });
    fOnCellHasButton = [this](TBabGridView_Custom*, TBabCell* cell) {
        TxoGrid_Column* col = CellToColumn(cell);
        return col && col->TreeButton();
    };
}

TxoGrid::~TxoGrid() {
    fGridDestroying = true;
    fShownRows.Release();
    TDoLater::NeverMind(MakeMethod(this, &TxoGrid::ExtendLastColumnToWidth_Async));
    TDoLater::NeverMind(MakeMethod(this, &TxoGrid::ClearExpandedStateAlreadySavedFlag));
    // The root's tree goes while this grid is whole; nested grid cells free theirs with the cells.
    if (TBabSubGridCellDataTreeRef* d = TreeDataOf(MainGrid())) d->SetUseGridTree(false);
    fSortingColumn = nullptr;
    DestroyColumns();
    fSubGrids.reset();
    fCellLayouts.reset();
    fExpandStateStringList.reset();
}

void TxoGrid::DestroyColumns() {
    fxoGrid_Columns.reset();
}

TxoGrid_Columns* TxoGrid::CreateColumnsCollection(TxoGrid_SubGrid* aSubGrid) {
    return new TxoGrid_Columns(this, aSubGrid);
}

TxoGrid_SubGrids* TxoGrid::CreateSubGridsCollection() {
    return new TxoGrid_SubGrids(this);
}

TxoCellLayouts* TxoGrid::CreateCellLayoutsCollection() {
    return new TxoCellLayouts(this);
}

// ---- properties -----------------------------------------------------------------------------

void TxoGrid::SetHasHeaders(bool Value) {
    if (Value == fHasHeaders) return;
    fHasHeaders = Value;
    NeedEnsureFixed();
    EnsureFixed();
}

void TxoGrid::SetHasInfoCol(bool Value) {
    if (Value == fHasInfoCol) return;
    fHasInfoCol = Value;
    NeedEnsureFixed();
    EnsureFixed();
}

void TxoGrid::SetColumns(TxoGrid_Columns* Value) {
    if (Value && fxoGrid_Columns && Value != fxoGrid_Columns.get()) fxoGrid_Columns->Assign(Value);
}

void TxoGrid::SetSubGrids(TxoGrid_SubGrids* Value) {
    if (Value && fSubGrids && Value != fSubGrids.get()) fSubGrids->Assign(Value);
}

void TxoGrid::SetCellLayouts(TxoCellLayouts* Value) {
    if (Value && fCellLayouts && Value != fCellLayouts.get()) fCellLayouts->Assign(Value);
}

void TxoGrid::SetExtendLastColumnToWidth(bool Value) {
    if (Value == fExtendLastColumnToWidth) return;
    fExtendLastColumnToWidth = Value;
    RecalcExtents();
}

int TxoGrid::CellCountX() {
    EnsureFixed();
    return MainGrid()->AxisContentListX()->Count();
}

int TxoGrid::CellCountY() {
    EnsureFixed();
    return MainGrid()->AxisContentListY()->Count();
}

TBabCell* TxoGrid::GetFocusedCell() const {
    return MainGrid()->FocusedCellDownTrack();
}

void TxoGrid::SetFocusedCell(TBabCell* Value) {
    if (!Value) {
        MainGrid()->SetFocusedCell(nullptr);
        return;
    }
    if (Value->GetViewerGridCell() != MainGrid() || !Value->getGridCell())
        throw Exception("The cell is not a cell of this grid");
    Value->getGridCell()->SetFocusedCell(Value);
}

TBabCell* TxoGrid::GetTopLeftCell() {
    EnsureFixed();
    TBabGridCellForViewer* root = MainGrid();
    TAxisContentList* x = root->AxisContentListX();
    for (int i = std::max(root->Left(), 0); i < x->Count(); ++i) {
        TAxisContentItem* it = x->getAxisContentItem(i);
        if (it && !it->Hide()) return root->CellMatris()->getCell(i, root->Top());
    }
    return nullptr;
}

void TxoGrid::SetTopLeftCell(TBabCell* Value) {
    if (!Value) return;
    if (Value->GetViewerGridCell() != MainGrid()) throw Exception("The cell is not a cell of this grid");
    // A cell inside a nested grid stands for the root cell that holds it.
    TBabCell* c = Value;
    while (c && c->getGridCell() && c->getGridCell() != MainGrid())
        c = c->getGridCell();
    if (!c || !c->AxisContentItemX() || !c->AxisContentItemY()) return;
    TBabGridCellForViewer* root = MainGrid();
    TAxisContentList* x = root->AxisContentListX();
    const int col = c->AxisContentItemX()->ListIndex();
    const int row = c->AxisContentItemY()->ListIndex();
    int best = -1;
    for (int d = 0; d < x->Count() && best < 0; ++d)
        for (int i : {col + d, col - d})
            if (best < 0 && i >= root->FixedCols() && i < x->Count()) {
                TAxisContentItem* it = x->getAxisContentItem(i);
                if (it && !it->Hide()) best = i;
            }
    if (best >= 0) root->SetLeft(best);
    root->SetTop(row);
}

TxoDataEntity_GridTreeNode* TxoGrid::CurrentNode() const {
    return CellToNode(GetFocusedCell());
}

// ---- rows and cells -------------------------------------------------------------------------

namespace {
// A grid of no more of its own rows than this keeps them all loaded (as they were added): only
// longer grids let rows off screen go.
constexpr int OwnRowsAlwaysLoaded = 2 * TAxisContentList::MaxLoadWindow;
} // namespace

// Rows added with AddRow and InsertRow keep their object in the axis: off screen they may be
// unloaded (their cells freed) and are made again, with the same object and so the same texts
// from InitContent, when they come back. The returned item is the row while it is loaded: the
// axis keeps it loaded through the next OwnRowsNewest calls or until the next layout pass
// (nothing unloads it; the trim below takes the bare rows in front of the newest), and for good
// while it is on screen, focused, selected or changed by the application. A grid of up to 1,000
// rows keeps them all loaded.
TAxisContentItem* TxoGrid::AddRow(TObject* theReferenceObject) {
    return AddOwnRow(-1, theReferenceObject);
}

TAxisContentItem* TxoGrid::InsertRow(int theIndex, TObject* theReferenceObject) {
    if (theIndex < 0) throw EListError("List index out of bounds (" + std::to_string(theIndex) + ")");
    return AddOwnRow(theIndex, theReferenceObject);
}

// The axis tells the view (and the application's handlers) of each change: a handler may free
// the grid (or its form), and then nothing more is done and no item is answered.
TAxisContentItem* TxoGrid::AddOwnRow(int theIndex, TObject* theReferenceObject) {
    if (Gone()) return nullptr;
    // The view and the grid raise the application's handlers under holds of their own, which
    // keep a grid freed there whole until control is back in the event loop. Listeners of the
    // application on the axis change hear of it directly: for them the grid is held here (a
    // hold costs about a tenth of adding a row, so it is taken only then).
    std::optional<xo::TComponentHold> hold;
    if (MainGrid()->AxisChangeEvent()->ListenerCount() > 1) hold.emplace(this);
    if (theIndex >= 0 || fNeedEnsureFixed || (fSubGrids && fSubGrids->Count() > 0)) {
        EnsureFixed();
        if (Gone()) return nullptr;
    }
    TAxisContentList* rows = MainGrid()->AxisContentListY();
    const bool own = KeepOwnRows();
    TAxisContentItem* item = theIndex < 0 ? rows->AddNew(theReferenceObject) : rows->InsertNew(theIndex, theReferenceObject);
    if (Gone()) return nullptr;
    // Trimmed in batches, so that passing over the rows that stay (the newest, on screen, held)
    // is paid rarely.
    if (!own || rows->LoadedCount() <= OwnRowsTrimAt) return item;
    const xo::TComponentHold trimming(this);
    xo::TWatch<TAxisContentItem> watch(item);
    TrimOwnRows();
    return Gone() ? nullptr : watch.Get();
}

bool TxoGrid::KeepOwnRows() {
    TAxisContentList* rows = MainGrid()->AxisContentListY();
    if (fOnVirtualLoad || fOnVirtualUnLoad || RootTree()) {
        if (rows->KeepNewest() != 0) rows->SetKeepNewest(0); // the application's unloading decides
        return false;
    }
    if (!rows->KeepsValues()) rows->SetKeepsValues();
    if (rows->KeepNewest() != OwnRowsNewest) rows->SetKeepNewest(OwnRowsNewest);
    return true;
}

bool TxoGrid::OwnRowsUnload(TBabGridCell* aCaller) const {
    return aCaller && aCaller == MainGrid() && aCaller->AxisContentListY()->KeepsValues() && !fOnVirtualLoad &&
           !fOnVirtualUnLoad && !RootTree();
}

// Called when the loaded rows are past the batch (AddOwnRow): down to a half batch besides the
// newest.
void TxoGrid::TrimOwnRows() {
    TAxisContentList* rows = MainGrid()->AxisContentListY();
    if (rows->Count() - rows->FixedItems() <= OwnRowsAlwaysLoaded) return;
    const int target = OwnRowsNewest + 1 + OwnRowsLoaded / 2;
    // Rows added and never asked for hold nothing but their object: those right in front of the
    // newest at the back (rows added at the end) go at once. The others (with cells, changed by
    // the application, or added elsewhere) are asked one by one.
    // Rows added at the end put the newest at the back, all of them: the first look finds that.
    const int F = rows->FixedItems();
    int last = rows->LoadedCount() - 2 - OwnRowsNewest;
    if (last < F || rows->IsNewest(rows->Loaded(last)) || !rows->IsNewest(rows->Loaded(last + 1)))
        for (last = rows->LoadedCount() - 1; last >= F && rows->IsNewest(rows->Loaded(last));)
            --last;
    rows->UnloadBare(last - (rows->LoadedCount() - target) + 1, last);
    // A handler told of the change may have freed the grid.
    if (!Gone() && rows->LoadedCount() > OwnRowsTrimAt) rows->UnloadDownTo(target, nullptr);
}

// A row the grid may free and make again: nothing the application set on it or on its cells
// would be lost (InitContent makes the same cells from the row's object).
bool TxoGrid::OwnRowMayGo(TAxisContentItem* aRow) const {
    if (!aRow || aRow->Hide() || aRow->UserSizeActive() || aRow->UserSizeItem() || aRow->Value2()) return false;
    TBabGridCellForViewer* root = MainGrid();
    TAxisContentList* rows = root->AxisContentListY();
    const int ly = rows->IndexConvert_RealToLoaded(aRow->ListIndex());
    if (ly < 0) return false;
    TCellMatris* m = root->CellMatris();
    for (int lx = 0; lx < m->LoadedCountX(); ++lx) {
        TBabCell* c = m->LoadedCell(lx, ly);
        if (!c) continue;
        if (c->Altered()) return false;
        // A nested grid with rows of its own holds what the application put there.
        if (TBabGridCell* g = c->AsGridCell())
            if (g->AxisContentListY() && g->AxisContentListY()->Count() > g->FixedRows()) return false;
    }
    return true;
}

TAxisContentItem* TxoGrid::AddRowInSubGrid(TBabCell* theBabCell, TObject* theReferenceObject) {
    TBabGridCell* g = theBabCell ? theBabCell->AsGridCell() : nullptr;
    if (!g || !g->AxisContentListY()) return nullptr;
    return g->AxisContentListY()->AddNew(theReferenceObject);
}

TAxisContentItem* TxoGrid::InsertRowInSubGrid(TBabCell* theBabCell, int theIndex,
                                              TObject* theReferenceObject) {
    TBabGridCell* g = theBabCell ? theBabCell->AsGridCell() : nullptr;
    if (!g || !g->AxisContentListY()) return nullptr;
    return g->AxisContentListY()->InsertNew(theIndex, theReferenceObject);
}

TBabCell* TxoGrid::GetCell(int x, int y) {
    EnsureFixed();
    return MainGrid()->CellMatris()->getCell(x, y);
}

TBabCell* TxoGrid::GetCellAtPixel(int x, int y) {
    EnsureFixed();
    return MainGrid()->CellFromPix(x, y, true);
}

TxoGrid_Column* TxoGrid::AddColumn() {
    const bool first = fxoGrid_Columns->Count() == 0;
    TxoGrid_Column* c = fxoGrid_Columns->Add();
    NeedEnsureFixed();
    if (first) EnsureFixed();
    return c;
}

int TxoGrid::GetRowHeight(int y) {
    TAxisContentList* rows = MainGrid()->AxisContentListY();
    if (y < 0 || y >= rows->Count()) return 0;
    TAxisContentItem* it = rows->getAxisContentItem(y);
    return it ? std::max(it->UserSize(), it->CalculatedSize()) : 0;
}

void TxoGrid::SetRowHeight(int y, int aNewHeight) {
    TAxisContentList* rows = MainGrid()->AxisContentListY();
    if (y < 0 || y >= rows->Count()) return;
    TAxisContentItem* it = rows->getAxisContentItem(y);
    if (!it) return;
    it->SetUserSizeActive(true);
    it->SetUserSize(std::max(aNewHeight, 0));
    RecalcExtents();
}

void TxoGrid::RedrawIfNeeded() {
    if (fNeedEnsureFixed || HardViewParamsOutOfDate() || SoftViewParamsOutOfDate()) {
        Invalidate();
        Update();
    }
}

void TxoGrid::NeedEnsureFixed() {
    fNeedEnsureFixed = true;
    if (!fGridDestroying) Invalidate();
}

void TxoGrid::EnsureFixed() {
    if (fInEnsureFixed || fGridDestroying) return;
    fInEnsureFixed = true;
    struct TEnd {
        bool& f;
        ~TEnd() { f = false; }
    } end{fInEnsureFixed};
    if (fNeedEnsureFixed) {
        InitColumnsAndFixed(MainGrid(), fxoGrid_Columns.get(), fHasInfoCol, fHasHeaders);
        RecalcExtents();
    }
    fNeedEnsureFixed = false;
    RebuildSpawnedSubGrids();
}

// ---- painting and layout --------------------------------------------------------------------

void TxoGrid::OffscreenPaint() {
    ForgetLastSeenLayout();
    if (fNeedEnsureFixed) EnsureFixed();
    TBabGridView_Custom::OffscreenPaint();
}

void TxoGrid::HardViewParamsUpdate() {
    auto visibility = [this](TxoGrid_Columns* cols) {
        if (cols && cols->CellVisibiltyOutOfDate()) {
            cols->SetCellVisibiltyOutOfDate(false);
            UpdateColumnsVisibility(cols);
        }
    };
    visibility(fxoGrid_Columns.get());
    for (int i = 0; i < fSubGrids->Count(); ++i)
        if (TxoGrid_SubGrid* s = fSubGrids->GetSubGrid(i)) visibility(s->Columns());
    if (TxoGridTree* tree = GetTree()) tree->IntegrationTargetInvalidate();
    TDoLater::DoLater(MakeMethod(this, &TxoGrid::ExtendLastColumnToWidth_Async), nullptr);
    TBabGridView_Custom::HardViewParamsUpdate();
}

void TxoGrid::SoftViewParamsUpdate() {
    fShownRows.Release();
    TBabGridView_Custom::SoftViewParamsUpdate();
    TBabGridCellForViewer* root = MainGrid();
    if (!OwnRowsUnload(root)) return;
    TAxisContentList* rows = root->AxisContentListY();
    for (int k = 0; k < rows->VisibleCount(); ++k)
        fShownRows.Add(rows->Visibles(k));
}

void TxoGrid::TopLeftChanged() {
    if (Gone()) return;
    xo::TComponentHold hold(this);
    TBabGridView_Custom::TopLeftChanged();
    if (Gone()) return;
    if (fExtendLastColumnToWidth && MainGrid()->Left() != fLastKnownLeft) {
        RecalcExtents();
        fLastKnownLeft = MainGrid()->Left();
    }
}

void TxoGrid::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    if (ALeft == Left() && ATop == Top() && AWidth == Width() && AHeight == Height()) return;
    TBabGridView_Custom::SetBounds(ALeft, ATop, AWidth, AHeight);
    if (fExtendLastColumnToWidth) RecalcExtents();
}

void TxoGrid::UserSizeChanged(TAxisContentItem* aItem) {
    if (!aItem || fInEnsureFixed || fGridDestroying || Gone()) return;
    TBabGridCellForViewer* root = MainGrid();
    if (aItem->AxisContentList() == root->AxisContentListX()) {
        for (int i = 0; i < fSubGrids->Count(); ++i)
            if (TxoGrid_SubGrid* s = fSubGrids->GetSubGrid(i))
                if (s->ExtendLastColumnToWidth()) UpdateSubGridColumnSizes(s);
        RecalcExtents();
        if (fOnColumnResized) Raise([&] { fOnColumnResized(this, aItem->ListIndex() - root->FixedCols()); });
    } else if (aItem->AxisContentList() == root->AxisContentListY()) {
        if (fOnRowResized && !Raise([&] { fOnRowResized(this, aItem->ListIndex() - root->FixedRows()); })) return;
        RecalcExtents();
    }
}

// ---- content of new cells -------------------------------------------------------------------

TBabCellType TxoGrid::_OnCreateCell(TBabGridCell* theCaller, TAxisContentItem* xItem,
                                    TAxisContentItem* yItem) {
    TxoGrid_Column* col = AxisContentItemToColumn(xItem);
    if (!col || !theCaller || !yItem) return babCellTypeSimple;
    if (col->Kind() != tckSubGrid && col->Kind() != tckSubTree) return babCellTypeSimple;
    if (xItem->ListIndex() < theCaller->FixedCols() || yItem->ListIndex() < theCaller->FixedRows())
        return babCellTypeSimple;
    return babCellTypeGrid;
}

TxoGrid_Column* TxoGrid::ColumnOfLeaf(TBabCell* aCell) const {
    if (!aCell || !aCell->AxisContentItemX()) return nullptr;
    if (TxoGrid_Column* c = CellToColumn(aCell)) return c;
    TBabGridCell* g = aCell->getGridCell();
    // Only the root's columns are the grid's own; a nested grid's items name their columns.
    if (!g || g != MainGrid() || aCell->AxisContentItemX()->Value()) return nullptr;
    const int x = aCell->AxisContentItemX()->ListIndex();
    if (x < g->FixedCols()) return nullptr;
    return fxoGrid_Columns ? fxoGrid_Columns->GetColumn(x - g->FixedCols()) : nullptr;
}

void TxoGrid::InitContent(TBabSimpleCellStringData* data) {
    TBabGridView_Custom::InitContent(data);
    TBabCell* cell = data->BabCell();
    TxoGrid_Column* col = ColumnOfLeaf(cell);
    if (!col) return;
    if (!cell->IsFixed())
        if (TLayoutProp* l = col->GetLayoutProp()) cell->SetLayoutProp(l);
    data->SetIsBoolean(col->Kind() == tckBool);
}

void TxoGrid::initSubGridContent(TBabSubGridCellData* data) {
    TBabGridView_Custom::initSubGridContent(data);
    TBabCell* cell = data->BabCell();
    if (!cell || cell == MainGrid()) return;
    InitSubGrid(cell);
    if (!cell->IsFixed())
        if (TxoGrid_Column* col = CellToColumn(cell))
            if (TLayoutProp* l = col->GetLayoutProp()) cell->SetLayoutProp(l);
}

void TxoGrid::PreDrawGetStringAndSetAttributes(TBabCell* cell, String& text, bool& checked, bool& isString) {
    TBabGridView_Custom::PreDrawGetStringAndSetAttributes(cell, text, checked, isString);
    if (!cell || !cell->IsFixed()) return;
    if (TxoGrid_Column* col = CellToColumn(cell)) {
        text = col->HeaderText();
        isString = true;
    }
}

// ---- virtual rows ---------------------------------------------------------------------------

namespace {
// The tree whose rows are theCaller's Y axis, or none.
TxoGridTree* RowTreeOf(TBabGridCell* theCaller) {
    if (!theCaller) return nullptr;
    auto* d = dynamic_cast<TBabSubGridCellDataTreeRef*>(theCaller->BabCellData());
    TxoGridTree* t = d ? d->GridTree() : nullptr;
    return t && t->GridCell() == theCaller ? t : nullptr;
}
} // namespace

void TxoGrid::_OnVirtualLoad(TBabGridCell* caller, TAxisContentItem* item, bool isRow) {
    if (isRow)
        if (TxoGridTree* t = RowTreeOf(caller)) t->_OnGridRowReload(item);
    TBabGridView_Custom::_OnVirtualLoad(caller, item, isRow);
}

void TxoGrid::_OnVirtualUnLoad(TBabGridCell* caller, TAxisContentItem* item, bool isRow, bool perform,
                               bool& canUnload) {
    TBabGridView_Custom::_OnVirtualUnLoad(caller, item, isRow, perform, canUnload);
    // The grid's own rows: a window of them stays loaded, the others go when nothing of them
    // would be lost.
    if (isRow && !perform && OwnRowsUnload(caller)) {
        TAxisContentList* rows = caller->AxisContentListY();
        canUnload = rows->Count() - rows->FixedItems() > OwnRowsAlwaysLoaded &&
                    (fSortingOwnRows || rows->LoadedCount() > OwnRowsLoaded) && OwnRowMayGo(item);
        return;
    }
    if (isRow && canUnload)
        if (TxoGridTree* t = RowTreeOf(caller)) t->_OnGridRowUnload(item, perform, canUnload);
}

void TxoGrid::_OnKeepAfterUnLoad(TBabGridCell* caller, TAxisContentItem* item, bool isRow, bool& keep) {
    TBabGridView_Custom::_OnKeepAfterUnLoad(caller, item, isRow, keep);
    if (isRow && keep)
        if (TxoGridTree* t = RowTreeOf(caller)) t->_OnKeepGridRowAfterUnload(item, keep);
}

void TxoGrid::_OnUnloadIntervall(TBabGridCell* caller, TAxisContentItem* item, bool isRow, int& start,
                                 int& stop) {
    TBabGridView_Custom::_OnUnloadIntervall(caller, item, isRow, start, stop);
    if (isRow)
        if (TxoGridTree* t = RowTreeOf(caller)) t->_OnUnloadIntervall(item, start, stop);
}

void TxoGrid::_OnDeleteOfUnloaded(TBabGridCell* caller, bool isRow, int& start, int& stop) {
    TBabGridView_Custom::_OnDeleteOfUnloaded(caller, isRow, start, stop);
    if (isRow)
        if (TxoGridTree* t = RowTreeOf(caller))
            t->_OnDeleteOfUnloaded(caller->AxisContentListY(), start, stop);
}
