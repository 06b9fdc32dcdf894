// Grid mode: the grid with its grid tree on the left in place of the tree. Every grid-tree node
// is a row; a row's band is the node's grid line; the grid's vertical bar can stand at the far
// right of the component; a row's sub-row count can set its line's height.
#include "gantt/xoGant.h"

#include "platform/plScopeGuard.h"
#include "scaler/xoScaler.h"

#include <algorithm>

namespace {
// A grid line taller than this is surely a runaway product of sub-rows and height per sub-row.
constexpr int64_t kMaxGridLineHeight = 1 << 20;
} // namespace

// ---- construction and teardown --------------------------------------------------------------
TxoGrid* TxoGant_ComBasic::CreateGrid() { return new TxoGrid(this); }

void TxoGant_ComBasic::InitializeGrid() {
    fGrid = CreateGrid();
    fGrid->SetParent(fPanelTreeHolder);
    fGrid->SetHasHeaders(false);
    fGrid->SetHasInfoCol(false);
    fGrid->AddColumn()->SetTreeButton(true);
    fGrid->SetExtendLastColumnToWidth(true);
    fGrid->SetUseTree(true);
    fGridTree = fGrid->GetTree();
    if (fGridTree)
        fGridTree->SetOnIntegrationEvents(
            [this](TIntegrationEventKind k, TxoDataEntity* e) { GridTreeIntegrationEvents(k, e); });
    fGrid->SetIntegrationOwner(this);
    fGrid->SetAlign(alClient);
    // Like the tree, no frame: the lines stay level with the area's rows.
    fGrid->SetBorderStyle(bsNone);
    fGrid->SetTabStop(true);
    fGrid->SetMultiSelect(true);
    fGrid->SetOnRowResized([this](TxoGrid* g, int i) { OnRowResized(g, i); });
    fGrid->fOnTopLeftChanged = [this](TObject* s) { GridtopLeftChanged(s); };
    fGrid->fOnAxisChanged = [this](TObject* s) { InvalidateGA(s); };
    fGrid->fOnVerticalScrollVisibilityChanged = [this](TObject* s) { OnGridVerticalScrollVisibilityChanged(s); };
    // The grid's current line is the current row: the tab sheets hear of it.
    fGrid->fOnSelectionChanged = [this](TObject*) {
        const void* node = fGrid ? fGrid->CurrentNode() : nullptr;
        if (node == fLastGridNode) return;
        fLastGridNode = node;
        if (fUseGridNotTree) ChangeInTree();
    };
    fGrid->SetOnPrintResizeFont([this](TxoOffscreenPaint* c, int& size, bool& def) { _OnPrintResizeFont(c, size, def); });
    fGrid->SetName("Grid");
    fGrid->SetTabOrder(0);
    fGrid->SetVisible(false);
}

void TxoGant_ComBasic::FreeGrid() {
    if (!fGrid) return;
    // The grid goes first; nothing it reports on its way out reaches the rows, which go with
    // the row list afterwards.
    if (fGridTree) fGridTree->SetOnIntegrationEvents(nullptr);
    fGrid->fOnTopLeftChanged = nullptr;
    fGrid->fOnAxisChanged = nullptr;
    fGrid->fOnVerticalScrollVisibilityChanged = nullptr;
    fGrid->fOnSelectionChanged = nullptr;
    fGrid->SetOnRowResized(nullptr);
    fGrid->SetOnPrintResizeFont(nullptr);
    if (fGridVerticalScroll) fGrid->HijackVerticalScroll(false);
    fGridVerticalScroll = nullptr;
    TxoGrid* g = fGrid;
    fGrid = nullptr;
    fGridTree = nullptr;
    delete g;
}

// ---- nodes and rows -------------------------------------------------------------------------
TxoDataEntity_GridTreeNode* TxoGant_ComBasic::GridNode_Add(TxoDataEntity_GridTreeNode* theOwningNode) {
    return fGridTree ? fGridTree->AddDataEntity(theOwningNode) : nullptr;
}

void TxoGant_ComBasic::GridNode_Remove(TxoDataEntity_GridTreeNode* theNode) {
    if (fGridTree && theNode) fGridTree->RemoveDataEntity(theNode);
}

void TxoGant_ComBasic::GridTreeIntegrationEvents(TIntegrationEventKind aKind, TxoDataEntity* aDataEntity) {
    if (Destroying()) return;
    auto* node = dynamic_cast<TxoDataEntity_GridTreeNode*>(aDataEntity);
    switch (aKind) {
    case ieInsert:
    case ieLoad:
        // A node loaded again after its insert keeps the one row it has.
        if (node && fRowList && !fRowList->FindRowFromGridNode(node))
            node->SetIntegrationCookie(fRowList->AddRow(nullptr, node));
        break;
    case ieRemove:
    case ieUnload:
        if (node && fRowList) {
            fRowList->RemoveRow(nullptr, node);
            node->SetIntegrationCookie(nullptr);
        }
        break;
    default:
        break;
    }
    InvalidateGA();
}

TGantRow* TxoGant_ComBasic::GridActiveGantRow() {
    if (!fGrid || !fRowList) return nullptr;
    TxoDataEntity_GridTreeNode* node = fGrid->CurrentNode();
    return node ? fRowList->FindRowFromGridNode(node) : nullptr;
}

// ---- geometry -------------------------------------------------------------------------------
int TxoGant_ComBasic::GridHeaderHeight() {
    if (!fUseGridNotTree || !fGrid || !fGrid->HasHeaders()) return 0;
    const int h = fGrid->GetRowHeight(0);
    if (fGA && fGA->IsPrinting()) return int(Round(h * fGA->PrintScaley()));
    return h;
}

void TxoGant_ComBasic::UpdateGridAlign() { SetScalerHeight(ScalerHeight()); }

TRect TxoGant_ComBasic::GridRowBand(TxoDataEntity_GridTreeNode* theNode) {
    const TRect none(-1, -1, -1, -1);
    if (!fGrid || !theNode || !fGA || Destroying()) return none;
    TBabGridCellForViewer* root = fGrid->MainGrid();
    TAxisContentItem* y = theNode->AxisContentItem();
    if (!root || !y || y->Hide() || !y->IsOnScreen() || !theNode->IsVisible()) return none;
    if (y->AxisContentList() != root->AxisContentListY()) return none;
    // The line's cell in the column of the top-left cell, as the grid last drew it.
    int lx = root->FixedCols();
    if (TBabCell* tl = fGrid->GetTopLeftCell(); tl && tl->AxisContentItemX())
        lx = tl->AxisContentItemX()->LoadedListIndex();
    TBabCell* cell = root->CellMatris()->LoadedCell(lx, y->LoadedListIndex());
    if (!cell) return none;
    TRect r = cell->VisibleRect_Untampered();
    if (r.Top == -1 && r.Bottom == -1) return none;
    if (fGA->IsPrinting()) {
        // The printed grid's lines start below its printed header.
        if (fCurrentGridHeaderHeight > 0) {
            r.Top -= fCurrentGridHeaderHeight;
            r.Bottom -= fCurrentGridHeaderHeight;
        }
    } else {
        // From the grid's client pixels to the area's: the header, a frame the application
        // gave the grid and the panels between them are all in the two origins.
        const int dy = fGrid->ClientOrigin().Y - fGA->ClientOrigin().Y;
        r.Top += dy;
        r.Bottom += dy;
    }
    // A line cut by the area's bottom edge keeps its whole height.
    if (!fGA->IsPrinting() && r.Bottom == fGA->Height()) r.Bottom = r.Top + fGrid->GetRowHeight(y->ListIndex());
    return TRect(0, r.Top, fGA->Width(), r.Bottom);
}

void TxoGant_ComBasic::UpdateGridRowRects() {
    if (!fGrid || !fRowList) return;
    TAxisContentList* lines = fGrid->MainGrid()->AxisContentListY();
    const int fixed = fGrid->MainGrid()->FixedRows();
    for (int k = 0; k < lines->VisibleCount(); ++k) {
        TAxisContentItem* line = lines->Visibles(k);
        if (!line || line->ListIndex() < fixed) continue;
        TxoDataEntity_GridTreeNode* node = fGrid->AxisContentItemToGridTreeNode(line);
        TGantRow* row = node ? fRowList->FindRowFromGridNode(node) : nullptr;
        if (!row || row->fOnScreen) continue;
        row->UpdateRect();
        if (row->fRect.Top == -1) continue;
        row->fOnScreen = true;
        fRowsOnScreen.push_back(row);
    }
    // The grid may have shown or hidden its bar with this layout.
    RealignScrollbar();
}

void TxoGant_ComBasic::DrawRowsGridMode() { DrawRowsTreeMode(); }

void TxoGant_ComBasic::StripeGridLines(int& i, int& last) {
    last = fGA->Height();
    if (!fGrid) return;
    TAxisContentList* lines = fGrid->MainGrid()->AxisContentListY();
    const int fixed = fGrid->MainGrid()->FixedRows();
    const int w = fGA->Width();
    for (int k = 0; k < lines->VisibleCount(); ++k) {
        TAxisContentItem* line = lines->Visibles(k);
        if (!line || line->ListIndex() < fixed) continue;
        TxoDataEntity_GridTreeNode* node = fGrid->AxisContentItemToGridTreeNode(line);
        TRect r = node ? GridRowBand(node) : TRect(-1, -1, -1, -1);
        if (r.Top == -1 && r.Bottom == -1) continue;
        r.Left = 0;
        r.Right = w;
        DrawRowBackgound(r, i);
        ++i;
        last = r.Bottom;
    }
}

void TxoGant_ComBasic::GridRowHeightFromSubRows(TGantRow* row) {
    if (!fUseGridNotTree || !fGrid || !row || !row->IncreaseRowHeightOnCollision()) return;
    const int perSubRow = row->IncreaseRowHeightOnCollision_SuggestedHeightPerItem();
    TxoDataEntity_GridTreeNode* node = row->GridTreeNode();
    TAxisContentItem* line = node ? node->AxisContentItem() : nullptr;
    if (perSubRow <= 0 || !line) return;
    // A row without overlaps (no sub-rows) keeps the height of one: a zero-high line would
    // take the row and its items off the screen.
    const int64_t h = int64_t(std::max(row->SubColCount(), 1)) * perSubRow;
    fGrid->SetRowHeight(line->ListIndex(), int(std::min(h, kMaxGridLineHeight)));
}

// ---- events of the grid ---------------------------------------------------------------------
void TxoGant_ComBasic::GridtopLeftChanged(TObject*) {
    if (Destroying()) return;
    InvalidateGA();
    if (!fOnGridTopLeftChanged) return;
    const xo::TComponentHold hold(this); // the handler may free the chart
    fOnGridTopLeftChanged(this);
}

void TxoGant_ComBasic::OnRowResized(TxoGrid* aGrid, int index) {
    if (Destroying()) return;
    if (index == 0 && aGrid && aGrid->HasHeaders()) UpdateGridAlign();
    InvalidateGA();
}

void TxoGant_ComBasic::OnGridVerticalScrollVisibilityChanged(TObject*) { RealignScrollbar(); }

void TxoGant_ComBasic::GridWheelScroll(TWMMouseWheel& Message) {
    if (Destroying() || !fGrid) return;
    fGrid->HandleExternalWheelScroll(Message);
}

// ---- the grid's vertical bar at the far right -----------------------------------------------
void TxoGant_ComBasic::SetGridVerticalScrollOutOfGrid(bool Value) {
    fGridVerticalScrollOutOfGrid = Value;
    if (fGrid && fPanelScrollHolder) {
        if (Value && !fGridVerticalScroll) {
            fGridVerticalScroll = fGrid->VertScrollBar();
            fGrid->HijackVerticalScroll(true);
            if (fGridVerticalScroll) fGridVerticalScroll->SetParent(fPanelScrollHolder);
        } else if (!Value && fGridVerticalScroll) {
            fGrid->HijackVerticalScroll(false);
            fGridVerticalScroll = nullptr;
        }
    }
    RealignScrollbar();
}

bool TxoGant_ComBasic::RealignGridScrollbar() {
    if (!fGridVerticalScrollOutOfGrid || !fGridVerticalScroll || !fGrid) return false;
    TScrollBar* bar = fGridVerticalScroll;
    // Taken over, the bar is ours to show: it shows while some line is out of view.
    const bool needed = fGrid->Visible() && (int64_t(bar->PageSize()) < int64_t(bar->Max()) - bar->Min() + 1 ||
                                             bar->Position() > bar->Min());
    const int top = (fPanelAboveTree ? fPanelAboveTree->Height() : 0) + fCurrentGridHeaderHeight;
    const int height = std::max(fGrid->Height() - fCurrentGridHeaderHeight -
                                    (fGrid->GridScrollVisibleHorizontal() ? TScrollBar::DefaultExtent() : 0),
                                0);
    bar->SetBounds(0, top, fPanelScrollHolder->Width(), height);
    bar->SetVisible(needed);
    fPanelAboveScroll->SetVisible(needed);
    fPanelScrollHolder->SetVisible(needed);
    return true;
}

// ---- forwarded to the grid ------------------------------------------------------------------
bool TxoGant_ComBasic::GridFocusRects() const { return fGrid && fGrid->FocusRect_Cell(); }
void TxoGant_ComBasic::SetGridFocusRects(bool Value) {
    if (!fGrid) return;
    fGrid->SetFocusRect_Cell(Value);
    fGrid->SetFocusRect_Grid(Value);
}
bool TxoGant_ComBasic::GridStopEditOnFocusChange() const { return fGrid && fGrid->StopEditOnFocusChange(); }
void TxoGant_ComBasic::SetGridStopEditOnFocusChange(bool Value) {
    if (fGrid) fGrid->SetStopEditOnFocusChange(Value);
}
TxoGrid_Columns* TxoGant_ComBasic::Grid_Columns() const { return fGrid ? fGrid->Columns() : nullptr; }
TxoGrid_SubGrids* TxoGant_ComBasic::Grid_SubGrids() const { return fGrid ? fGrid->SubGrids() : nullptr; }
TxoCellLayouts* TxoGant_ComBasic::Grid_CellLayouts() const { return fGrid ? fGrid->CellLayouts() : nullptr; }
bool TxoGant_ComBasic::Grid_HasHeaders() const { return fGrid && fGrid->HasHeaders(); }
void TxoGant_ComBasic::SetGrid_HasHeaders(bool Value) {
    if (!fGrid) return;
    fGrid->SetHasHeaders(Value);
    // The header's height is known once the grid has laid it out.
    if (fUseGridNotTree) fGrid->RedrawIfNeeded();
    UpdateGridAlign();
    InvalidateGA();
}
bool TxoGant_ComBasic::Grid_HasInfoCol() const { return fGrid && fGrid->HasInfoCol(); }
void TxoGant_ComBasic::SetGrid_HasInfoCol(bool Value) {
    if (fGrid) fGrid->SetHasInfoCol(Value);
}
bool TxoGant_ComBasic::Grid_RowSelect() const { return fGrid && fGrid->RowSelect(); }
void TxoGant_ComBasic::SetGrid_RowSelect(bool Value) {
    if (fGrid) fGrid->SetRowSelect(Value);
}
bool TxoGant_ComBasic::Grid_ExtendLastColumnToWidth() const { return fGrid && fGrid->ExtendLastColumnToWidth(); }
void TxoGant_ComBasic::SetGrid_ExtendLastColumnToWidth(bool Value) {
    if (fGrid) fGrid->SetExtendLastColumnToWidth(Value);
}
bool TxoGant_ComBasic::Grid_UserSortEnable() const { return fGrid && fGrid->UserSortEnable(); }
void TxoGant_ComBasic::SetGrid_UserSortEnable(bool Value) {
    if (fGrid) fGrid->SetUserSortEnable(Value);
}
bool TxoGant_ComBasic::Grid_MultiSelect() const { return fGrid && fGrid->MultiSelect(); }
void TxoGant_ComBasic::SetGrid_MultiSelect(bool Value) {
    if (fGrid) fGrid->SetMultiSelect(Value);
}
void TxoGant_ComBasic::SetOnVirtualLoad_Grid(TOnVirtualLoad Value) {
    if (fGrid) fGrid->fOnVirtualLoad = std::move(Value);
}
void TxoGant_ComBasic::SetOnVirtualUnLoad_Grid(TOnVirtualUnLoad Value) {
    if (fGrid) fGrid->fOnVirtualUnLoad = std::move(Value);
}
void TxoGant_ComBasic::SetOnColumnSort_Grid(TOnColumnSort Value) {
    if (fGrid) fGrid->SetOnColumnSort(std::move(Value));
}

// ---- the grid's side of the tree's properties -----------------------------------------------
void TxoGant_ComBasic::GridSetColor(TColor Value) {
    if (!fGrid) return;
    fGrid->SetColor(Value);
    if (TLayoutProp* l = fGrid->DefaultContentLayoutProperty()) l->BackColor = Value;
    fGrid->Invalidate();
}
void TxoGant_ComBasic::GridSetDragCursor(TCursor Value) {
    if (fGrid) fGrid->SetDragCursor(Value);
}
void TxoGant_ComBasic::GridSetDragMode(TDragMode Value) {
    if (fGrid) fGrid->SetDragModeOverride(Value);
}
void TxoGant_ComBasic::GridSetBorderStyle(TBorderStyle Value) {
    if (fGrid) fGrid->SetBorderStyle(Value);
}
void TxoGant_ComBasic::GridSetMultiSelect(bool Value) {
    if (fGrid) fGrid->SetMultiSelect(Value);
}
bool TxoGant_ComBasic::GridGetRowSelect(bool& Value) const {
    if (!fGrid) return false;
    Value = fGrid->RowSelect();
    return true;
}
bool TxoGant_ComBasic::GridSetRowSelect(bool Value) {
    if (!fGrid) return false;
    fGrid->SetRowSelect(Value);
    return true;
}
bool TxoGant_ComBasic::GridGetShowButtons() const {
    TxoGrid_Columns* cols = fGrid ? fGrid->Columns() : nullptr;
    if (!cols || cols->Count() == 0) return false;
    auto* first = dynamic_cast<TxoGrid_Column*>(cols->Items(0));
    return first && first->TreeButton();
}
void TxoGant_ComBasic::GridSetShowButtons(bool Value) {
    TxoGrid_Columns* cols = fGrid ? fGrid->Columns() : nullptr;
    if (!cols || cols->Count() == 0) return;
    if (auto* first = dynamic_cast<TxoGrid_Column*>(cols->Items(0))) first->SetButton(Value);
}
void TxoGant_ComBasic::GridSetShowLines(bool Value) {
    if (fGrid) fGrid->SetShowLinesTree(Value);
}
bool TxoGant_ComBasic::GridGetCursor(TCursor& Value) const {
    if (!fGrid) return false;
    Value = fGrid->CursorGrid();
    return true;
}
void TxoGant_ComBasic::GridSetCursor(TCursor Value) {
    if (fGrid) fGrid->SetCursorGrid(Value);
}
void TxoGant_ComBasic::GridSetPopupMenu(TComponent* Value) {
    if (fGrid) fGrid->SetPopupMenu(Value);
}
