// Cells, their data and the root cell that holds the viewer's callbacks and events.
#include "gridengine/xoBabGridContent.h"

#include <algorithm>

// ---- TBabCellData ---------------------------------------------------------------------------

TAxisContentItem* TBabCellData::AxisContentItemX() const {
    // A data object detached from its cell has no axis item and gets null; otherwise it takes the
    // item from its cell.
    return fBabCell ? fBabCell->AxisContentItemX() : nullptr;
}

TAxisContentItem* TBabCellData::AxisContentItemY() const {
    return fBabCell ? fBabCell->AxisContentItemY() : nullptr;
}

void TBabCellData::SetUserReference(TObject* Value) {
    fUserReference = Value;
    // The owning cell is marked altered, so a change of reference counts as a change of the cell.
    if (fBabCell) fBabCell->MarkAltered();
}

TBabCellType TBabCellData::CellType() const {
    // The type follows the owning cell: grid when that cell converts to a grid cell, simple
    // otherwise, including when no cell is linked.
    return fBabCell && fBabCell->AsGridCell() ? babCellTypeGrid : babCellTypeSimple;
}

// ---- TBabCell -------------------------------------------------------------------------------

TBabCell::TBabCell(TBabGridCell* theBabGridCell) : fBabGridCell(theBabGridCell) {}

TBabCell::~TBabCell() {
    // Data is released while fBabGridCell is still set, so ReleaseData can still reach the viewer
    // to report OnCellDeInit.
    ReleaseData();
    // Focus and anchor may be held by any grid cell up the tree (a click selects in the root).
    for (TBabGridCell* p = fBabGridCell; p; p = p->fBabGridCell) {
        if (p->fFocusedCell == this) p->fFocusedCell = nullptr;
        if (p->fAnchor == this) p->fAnchor = nullptr;
    }
}

void TBabCell::CreateOwnData() {
    if (!fBabGridCell) return;
    try {
        // When the data factory throws, nothing is linked and fDataReleased is set, so the
        // destructor's ReleaseData reports nothing and deletes nothing.
        LinkData(fBabGridCell->CreateBabCellData(this));
    } catch (...) {
        // The cell never existed for the viewer: do not report it on the way out.
        fDataReleased = true;
        throw;
    }
}

void TBabCell::LinkData(TBabCellData* theData) {
    fBabCellData = theData;
    if (theData) theData->fBabCell = this;
}

void TBabCell::ReleaseData() {
    // The flag makes release happen at most once, whether it comes from a failed constructor, a
    // destructor or an earlier direct call.
    if (fDataReleased) return;
    fDataReleased = true;
    if (TBabGridCellForViewer* viewer = GetViewerGridCell())
        if (viewer->OnCellDeInit()) {
            const TOnDeInitCell& handler = viewer->OnCellDeInit();
            // The handler runs before the data is unlinked and deleted, so it can still read the
            // cell's data.
            handler(this);
        }
    TBabCellData* data = fBabCellData;
    fBabCellData = nullptr;
    delete data;
}

TBabGridCellForViewer* TBabCell::GetViewerGridCell() const {
    // A cell inside a grid uses its parent's viewer; the root has no parent and falls back to its
    // own fViewerGridCell when it is a grid cell.
    if (fBabGridCell) return fBabGridCell->fViewerGridCell;
    TBabGridCell* grid = AsGridCell();
    return grid ? grid->fViewerGridCell : nullptr;
}

int TBabCell::GetMinHeight() {
    // Without layout properties the minimum is 20 pixels for either size.
    int result = 20;
    if (fLayoutProp) {
        TBabGridCellForViewer* viewer = GetViewerGridCell();
        if (fLayoutProp->WrapTextAndFit && viewer && viewer->OnMeasureHeight()) {
            // The current height is reset to MinHeight, and the measured height is asked for only
            // when fReEvalSize is set; otherwise the cached measurement is reused.
            fCurrentHeight = fLayoutProp->MinHeight;
            if (fReEvalSize) {
                const TOnMeasureHeight& handler = viewer->OnMeasureHeight();
                handler(viewer, this, fCachedMinHeight);
            }
            result = fCachedMinHeight;
        } else {
            result = fLayoutProp->MinHeight;
        }
    }
    // Cleared on every call, so the next call reuses the cache unless CalculateSizes sets the flag
    // again.
    fReEvalSize = false;
    return result;
}

int TBabCell::GetMinWidth() {
    return fLayoutProp ? fLayoutProp->MinWidth : 20;
}

void TBabCell::SetMinHeight(int Value) {
    if (fLayoutProp) fLayoutProp->MinHeight = Value;
}

void TBabCell::SetMinWidth(int Value) {
    if (fLayoutProp) fLayoutProp->MinWidth = Value;
}

void TBabCell::CalculateSizes() {
    // Forces a fresh measurement; std::max binds fCurrentHeight by reference, so it is read after
    // GetMinHeight has reset it: old 60, MinHeight 20, measured 45 gives 45, not 60.
    fReEvalSize = true;
    fCurrentHeight = std::max(fCurrentHeight, GetMinHeight());
    fCurrentWidth = std::max(fCurrentWidth, GetMinWidth());
}

int TBabCell::GetCalculatedHeight() {
    return fCurrentHeight;
}

int TBabCell::GetCalculatedWidth() {
    return fCurrentWidth;
}

bool TBabCell::GetSelected() {
    return fSelected;
}

void TBabCell::SetSelected(bool Value) {
    // Setting the same value again calls no handler and fires no event.
    if (Value == fSelected) return;
    TBabGridCellForViewer* viewer = GetViewerGridCell();
    // The viewer hears of the change before fSelected changes, so fSelected still holds the old
    // value during the handler.
    if (viewer) viewer->InternalSelectionChanged(this, Value);
    fSelected = Value;
    TBabGridCell* parent = fBabGridCell;
    if (parent && parent->RowSelect() && fAxisContentItemY && parent->AxisContentListX()) {
        const int y = fAxisContentItemY->ListIndex();
        // In row select, a change to one cell selects or clears its whole row, from the first
        // non-fixed column to the last column.
        parent->AreaSelect(Value, TRect(parent->FixedCols(), y, parent->AxisContentListX()->Count() - 1, y));
    }
    // No event is fired while the root viewer is being destroyed.
    if (viewer && !viewer->Destroying()) viewer->SelectionChangeEvent()->TriggerEvent(this);
}

TRect TBabCell::getVisibleRect() {
    TRect r = fLastDrawnRect;
    // The callback adjusts a copy; fLastDrawnRect itself stays as drawn.
    if (TBabGridCellForViewer* viewer = GetViewerGridCell()) viewer->CellRectTampering(this, r);
    return r;
}

bool TBabCell::GetIsFixed() {
    if (!fBabGridCell) return false;
    // A missing axis item is passed as -1.
    const int x = fAxisContentItemX ? fAxisContentItemX->ListIndex() : -1;
    const int y = fAxisContentItemY ? fAxisContentItemY->ListIndex() : -1;
    return fBabGridCell->IsFixedCell(x, y);
}

// A grouped cell that is not the master belongs to the group continued by the cell of its
// column in the next visible row below; the master is the lowest cell of the group.
TBabCell* TBabCell::GetGroupMaster() {
    TBabCell* cell = this;
    for (;;) {
        if (!cell->fIsGroupedCell || cell->fIsMasterGroupCell) return cell;
        TBabGridCell* parent = cell->fBabGridCell;
        if (!parent || !cell->fAxisContentItemX || !cell->fAxisContentItemY) return cell;
        TAxisContentList* rows = parent->AxisContentListY();
        const int y = cell->fAxisContentItemY->ListIndex();
        const int next =
            parent->Convert_VisibleIndexToTrue(rows, parent->Convert_TrueIndexToVisible(rows, y) + 1);
        // When there is no later visible row, the search stops and the current cell stands as the
        // master.
        if (next <= y) return cell;
        TBabCell* below = parent->CellMatris()->getCell(cell->fAxisContentItemX->ListIndex(), next);
        if (!below) return cell;
        cell = below;
    }
}

// ---- TBabSimpleCell -------------------------------------------------------------------------

TBabSimpleCell::TBabSimpleCell(TBabGridCell* theBabGridCell) : TBabCell(theBabGridCell) {
    // The flag is set before the data is created, so the data factory already sees a simple cell.
    fIsSimpleCell = true;
    CreateOwnData();
}

// ---- TBabGridCellForViewer ------------------------------------------------------------------

TBabGridCellForViewer::TBabGridCellForViewer(TObject* theViewer,
                                             TBabSimpleCellDataClass theBabSimpleCellDataClass,
                                             TBabGridCellDataClass theBabGridCellDataClass)
    : TBabGridCell(nullptr), fBabSimpleCellDataClass(theBabSimpleCellDataClass),
      fBabGridCellDataClass(theBabGridCellDataClass), fViewer(theViewer) {
    // Set before the data is created, so the root resolves itself as the viewer while InitContent
    // runs.
    fViewerGridCell = this;
    try {
        LinkData(CreateBabCellData(this));
        if (BabCellData()) BabCellData()->InitContent();
    } catch (...) {
        // The base destructors that run now must not take this half-made object for a root.
        fDestroying = true;
        ReleaseData();
        DestroyContent();
        fViewerGridCell = nullptr;
        throw;
    }
}

TBabGridCellForViewer::~TBabGridCellForViewer() {
    // The tree goes while the viewer's callbacks and the events still exist; nothing is
    // reported to the viewer through the events any more.
    fDestroying = true;
    // The root's own data is released before the tree's content is destroyed.
    ReleaseData();
    DestroyContent();
    fViewerGridCell = nullptr; // no longer one once this destructor is left
}

bool TBabGridCellForViewer::CheckCellGrouping(TBabCell* aGroupingCell, TBabCell* aTestCell) {
    // Without a handler, or with either cell null, cells are not grouped.
    if (!fOnCheckCellGrouping || !aGroupingCell || !aTestCell) return false;
    const TOnCheckCellGrouping& handler = fOnCheckCellGrouping;
    return handler(aGroupingCell, aTestCell);
}

void TBabGridCellForViewer::CellRectTampering(TBabCell* theCell, TRect& theRect) {
    // Without a handler the rectangle is left unchanged; the same holds for ScaleRect and
    // selection reporting below.
    if (!fOnCellRectTampering) return;
    const TOnCellRectTampering& handler = fOnCellRectTampering;
    handler(this, theCell, theRect);
}

void TBabGridCellForViewer::ScaleRect(TRect& theRect) {
    if (!fOnScaleRect) return;
    const TOnScaleRect& handler = fOnScaleRect;
    handler(theRect);
}

void TBabGridCellForViewer::InternalSelectionChanged(TBabCell* theCell, bool theValue) {
    if (!fOnInternalSelectionChanged) return;
    const TOnInternalSelectionChanged& handler = fOnInternalSelectionChanged;
    handler(this, theCell, theValue);
}
