// The Gantt area's keyboard: moving the active item to its neighbours in its row (left, right,
// home, end), to the nearest item of the row above or below, space to toggle its selection,
// Escape to give up a drag; and bringing the active item or a row into the scaler's window.
#include "gantt/xoGant.h"

#include "scaler/xoScaler.h"

#include <cmath>

namespace {
constexpr TDateTime kNoStart = 268435455.0; // later than any date: "no reference item"
}

// The base class handles the key first; when it consumes the key by setting it to 0, or when no
// chart is attached, the chart never sees it.
void TxoOffscreenPaint_GA::KeyDown(uint16_t& Key, TShiftState Shift) {
    TxoOffscreenPaint::KeyDown(Key, Shift);
    if (Key != 0 && fGantt) fGantt->GantAreaKeyDown(this, Key, Shift);
}

// Runs the key as if it were pressed in the area, then clears the active item. This also clears
// the item that navigation has just made active. Key is a copy here, so consuming it has no effect
// on the caller.
void TxoGant_ComBasic::PerformGantAreaKeyfunction(uint16_t Key, TShiftState Shift) {
    GantAreaKeyDown(fGA, Key, Shift);
    SetActiveDataEntity(nullptr);
}

void TxoGant_ComBasic::GoToNavigationTarget(TxoDataEntity_Stint* theTarget, TShiftState Shift, bool toggle) {
    // Clearing or setting selections may reach the application, which may free the target. The
    // watch lets the checks below notice that.
    xo::TWatch<TxoDataEntity> watch(theTarget);
    // Without Shift or Ctrl, the new target becomes the only selection. With either key held, the
    // target is added to the existing selections.
    if (!Shift.Contains(ssShift) && !Shift.Contains(ssCtrl)) ClearSelections();
    auto* target = static_cast<TxoDataEntity_Stint*>(watch.Get());
    if (!target) return;
    // Space passes toggle, so it flips the item's selection. Every other key always selects the
    // item.
    target->SetSelected(toggle ? !target->Selected() : true);
    if (!watch.Get()) return;
    SetActiveDataEntity(target);
    InvalidateGA();
    MakeSureActiveInView();
}

void TxoGant_ComBasic::GantAreaKeyDown(TObject*, uint16_t& Key, TShiftState Shift) {
    if (Destroying()) return;
    if (Key == VK_ESCAPE) {
        // Gives up a drag in progress; the release then changes nothing.
        if (fLocalmmMode != TGantMouseMoveMode::mmNone) {
            MouseMoveModeCancel();
            // The key is consumed only when a drag was actually cancelled. Otherwise Escape passes
            // on unchanged.
            Key = 0;
        }
        return;
    }
    const bool navigation = Key == VK_SPACE || Key == VK_END || Key == VK_HOME || Key == VK_LEFT || Key == VK_UP ||
                            Key == VK_RIGHT || Key == VK_DOWN;
    // Any other key returns here with Key untouched.
    if (!navigation) return;
    const bool vertical = Key == VK_UP || Key == VK_DOWN;
    // With an active item, navigation is relative to it. Without one, it starts from the row that
    // the tree or grid marks as current.
    if (TxoDataEntity_Stint* active = fActiveDataEntity) {
        TGantRow* row = active->Row();
        if (!row) return;
        int layer = 0;
        // The handler below may free the chart, the row or the active item. The alive guard covers
        // all three.
        xo::TGantAlive alive(this, row, active);
        if (fOnKeyNavigateDataList) layer = fOnKeyNavigateDataList(this, row);
        // The handler's answer is used only if everything survived, the layer is not negative, and
        // the item still sits in the same row.
        if (!alive || layer < 0 || active->Row() != row) return;
        if (layer >= kGantRowMaxLayers && layer >= row->LayerCount()) return; // no such layer to walk
        TxoDataList* list = row->Layer(layer);
        TxoDataEntity_Stint* target = nullptr;
        switch (Key) {
        case VK_SPACE: target = active; break;
        case VK_END: target = FindNeighbourToRightLeft(list, nullptr, false); break;
        // With no reference item, Home walks rightwards from the earliest possible point. It
        // therefore lands on the visible item with the earliest start.
        case VK_HOME: target = FindNeighbourToRightLeft(list, nullptr, true); break;
        case VK_LEFT:
        case VK_RIGHT: target = FindNeighbourToRightLeft(list, active, Key == VK_RIGHT); break;
        // Up and Down move the tree or grid to the neighbouring row. They then pick the item of
        // the same layer closest to the active one.
        default: target = FindNeighbourToUpDown(layer, active, Key == VK_UP); break;
        }
        if (target) {
            GoToNavigationTarget(target, Shift, Key == VK_SPACE);
        } else if (vertical) {
            SetActiveDataEntity(nullptr);
            InvalidateGA();
        }
        return;
    }
    TGantRow* row = fUseGridNotTree ? GetActiveGantRow() : nullptr;
    // In tree mode, a row counts only when some sub-list holds a selection. The tree's current
    // node then gives the row.
    if (!fUseGridNotTree && fTree && fRowList) {
        bool anySelected = false;
        if (TxoDataList2lev* lists = fTree->AllSubLists())
            for (int l = 0; l < lists->Count() && !anySelected; ++l)
                if (TxoDataList* list = lists->GetDataList(l)) anySelected = list->SelectedCount() > 0;
        TxoDataEntity_Tree* current = anySelected ? fTree->CurrentDataEntity() : nullptr;
        if (current) row = fRowList->FindRowFromTreeNode(current);
    }
    if (!row) return;
    int layer = 0;
    if (fOnKeyNavigateDataList) {
        // The handler may remove the row (or free the chart): the key then does nothing more.
        xo::TGantAlive alive(this, row);
        layer = fOnKeyNavigateDataList(this, row);
        if (!alive) return;
    }
    // An out-of-range layer gives a null list, so Home, End, Left and Right find nothing. Up and
    // Down still move rows, because FindNeighbourToUpDown checks the layer only after moving.
    TxoDataList* list = layer >= 0 && layer < row->LayerCount() ? row->DataLists()->GetDataList(layer) : nullptr;
    TxoDataEntity_Stint* target = nullptr;
    switch (Key) {
    case VK_END: target = FindNeighbourToRightLeft(list, nullptr, false); break;
    case VK_HOME: target = FindNeighbourToRightLeft(list, nullptr, true); break;
    case VK_LEFT:
    // Without a reference item, Left and Right both pick the item nearest the middle of the
    // scaler's window.
    case VK_RIGHT: target = FindNeighbourClosest(list, nullptr); break;
    case VK_UP:
    case VK_DOWN: target = FindNeighbourToUpDown(layer, nullptr, Key == VK_UP); break;
    default: break;
    }
    // Space never reaches a target on this path, so without an active item it does nothing.
    if (target) GoToNavigationTarget(target, Shift, false);
}

// ---- Neighbours -----------------------------------------------------------------------------
TxoDataEntity_Stint* TxoGant_ComBasic::FindNeighbourClosest(TxoDataList* theList, TxoDataEntity_Stint* theDataEntity) {
    if (!theList || !fDateScaler) return nullptr;
    // The reference is a midpoint. For example, a window of 10..20 gives 15; items with midpoints
    // 12 and 17 are 3 and 2 away, so the 17 item wins.
    const TDateTime ref = theDataEntity ? (theDataEntity->Start() + theDataEntity->Stop()) / 2
                                        : (fDateScaler->Start() + fDateScaler->Stop()) / 2;
    TxoDataEntity_Stint* best = nullptr;
    double bestDist = 0;
    for (int i = 0; i < theList->LoadedCount(); ++i) {
        auto* e = dynamic_cast<TxoDataEntity_Stint*>(theList->GetLoaded(i));
        // Non-stint entities and items that IsVisible rejects are never chosen.
        if (!e || !IsVisible(e)) continue;
        const double dist = std::fabs((e->Start() + e->Stop()) / 2 - ref);
        // The comparison is strict, so on a tie the item earlier in the list stays.
        if (!best || dist < bestDist) {
            best = e;
            bestDist = dist;
        }
    }
    return best;
}

TxoDataEntity_Stint* TxoGant_ComBasic::FindNeighbourToRightLeft(TxoDataList* theList, TxoDataEntity_Stint* theDataEntity,
                                                                bool toRight) {
    if (!theList) return nullptr;
    const TDateTime refStart = theDataEntity ? theDataEntity->Start() : kNoStart;
    const TDateTime refStop = theDataEntity ? theDataEntity->Stop() : 0;
    TxoDataEntity_Stint* best = nullptr;
    for (int i = 0; i < theList->LoadedCount(); ++i) {
        auto* e = dynamic_cast<TxoDataEntity_Stint*>(theList->GetLoaded(i));
        // The reference item itself is skipped, so it can never be its own neighbour.
        if (!e || e == theDataEntity || !IsVisible(e)) continue;
        if (toRight) {
            // Only items starting at or after the reference's stop qualify, and the earliest start
            // wins. With the active item at 5..8, items at 8..9 and 10..12 both qualify, and 8..9
            // is chosen. Items overlapping the reference never qualify.
            if (refStop <= e->Start() && (!best || e->Start() < best->Start())) best = e;
        } else {
            // Only items stopping at or before the reference's start qualify. A later candidate
            // replaces the current best only when it starts after the best one stops.
            if (refStart >= e->Stop() && (!best || e->Start() > best->Stop())) best = e;
        }
    }
    return best;
}

TxoDataEntity_Stint* TxoGant_ComBasic::FindNeighbourToUpDown(int theLayer, TxoDataEntity_Stint* theDataEntity, bool up) {
    if (fUseGridNotTree) return GridNeighbourToUpDown(theLayer, theDataEntity, up);
    if (!fTree || !fRowList) return nullptr;
    TxoDataEntity_Tree* node = nullptr;
    if (theDataEntity) {
        TGantRow* row = theDataEntity->Row();
        node = row ? row->TreeNode() : nullptr;
    } else {
        node = fTree->CurrentDataEntity();
    }
    if (!node) return nullptr;
    TxoDataEntity_Tree* next = up ? fTree->GetPrevVisible(node) : fTree->GetNextVisible(node);
    // A null result, or the same node, means the top or bottom has been reached. In that case
    // nothing moves.
    if (!next || next == node) return nullptr;
    TGantRow* row = fRowList->FindRowFromTreeNode(next);
    if (!row) return nullptr;
    // The tree follows the keyboard: the new row becomes its only selection. The application
    // hears of it and may free the item we came from.
    xo::TWatch<TxoDataEntity> from(theDataEntity);
    xo::TWatch<TxoDataEntity> watch(next);
    if (TxoDataList2lev* lists = fTree->AllSubLists())
        for (int l = 0; l < lists->Count(); ++l)
            if (TxoDataList* list = lists->GetDataList(l))
                if (list->SelectedCount() > 0) list->ClearSelections();
    // Clearing selections may reach the application and free the next node.
    if (!watch.Get()) return nullptr;
    next->SetSelected(true);
    fTree->SetCurrentDataEntity(next);
    // Selecting and making the node current may rebuild rows. If the node is gone or maps to
    // another row, the result is abandoned.
    if (!watch.Get() || fRowList->FindRowFromTreeNode(next) != row) return nullptr;
    // The tree has already moved here even when the layer does not exist in the new row.
    if (theLayer < 0 || theLayer >= row->LayerCount()) return nullptr;
    // Once the reference item has been freed, it can no longer be measured against.
    if (theDataEntity && !from) return nullptr;
    return FindNeighbourClosest(row->DataLists()->GetDataList(theLayer), theDataEntity);
}

TxoDataEntity_Stint* TxoGant_ComBasic::GridNeighbourToUpDown(int theLayer, TxoDataEntity_Stint* theDataEntity,
                                                             bool up) {
    if (!fGrid || !fRowList || Destroying()) return nullptr;
    TxoDataEntity_GridTreeNode* node = nullptr;
    if (theDataEntity) {
        TGantRow* row = theDataEntity->Row();
        node = row ? row->GridTreeNode() : nullptr;
    } else {
        node = fGrid->CurrentNode();
    }
    TAxisContentItem* line = node ? node->AxisContentItem() : nullptr;
    TBabGridCellForViewer* root = fGrid->MainGrid();
    TAxisContentList* lines = root ? root->AxisContentListY() : nullptr;
    // The node's line must belong to the main grid's vertical list. Otherwise its index means
    // nothing there.
    if (!line || !lines || line->AxisContentList() != lines) return nullptr;
    // The lines in the order the grid shows them (a sort may differ from the tree's order);
    // collapsed and hidden nodes have hidden lines and are passed over.
    const int fixedRows = root->FixedRows();
    const int step = up ? -1 : 1;
    TxoDataEntity_GridTreeNode* nextNode = nullptr;
    int y = -1;
    // The walk stops before reaching the fixed header lines and at the end of the list.
    for (int i = line->ListIndex() + step; i >= fixedRows && i < lines->Count(); i += step) {
        TAxisContentItem* it = lines->getAxisContentItem(i);
        // Lines not loaded yet are loaded so they can be tested.
        if (!it) it = lines->EnsureLoadedItem(i);
        if (!it || it->Hide()) continue;
        TxoDataEntity_GridTreeNode* n = fGrid->AxisContentItemToGridTreeNode(it);
        if (!n || !n->IsVisible()) continue;
        nextNode = n;
        // The line index is kept to find the cell to focus.
        y = i;
        break;
    }
    if (!nextNode) return nullptr;
    TGantRow* row = fRowList->FindRowFromGridNode(nextNode);
    if (!row) return nullptr;
    // The line's first shown column that is not fixed.
    TAxisContentList* cols = root->AxisContentListX();
    TBabCell* cell = nullptr;
    for (int x = root->FixedCols(); cols && x < cols->Count() && !cell; ++x) {
        TAxisContentItem* c = cols->getAxisContentItem(x);
        if (c && !c->Hide()) cell = root->CellMatris()->getCell(x, y);
    }
    // When no non-fixed column is shown, there is no cell to focus, and the grid is left as it
    // was.
    if (!cell) return nullptr;
    // The grid follows the keyboard: the line gets the focus (the grid then scrolls it into
    // view) and becomes the only selection. Either may reach the application.
    xo::TWatch<TxoDataEntity> from(theDataEntity);
    xo::TWatch<TxoDataEntity> watch(nextNode);
    // Focusing may reach the application, which could free the cell, the node or the whole chart.
    // The guard, the watch and the checks after it catch each of these.
    TBabCellGuard guard(cell);
    fGrid->SetFocusedCell(cell);
    if (!watch.Get() || !guard.Cell() || Destroying() || !fGrid) return nullptr;
    fGrid->MainGrid()->UpdateMultiSelect(guard.Cell(), {});
    // Selecting may also rebuild rows. The node must still map to the row found above.
    if (!watch.Get() || Destroying() || !fRowList || fRowList->FindRowFromGridNode(nextNode) != row) return nullptr;
    if (theLayer < 0 || theLayer >= row->LayerCount()) return nullptr;
    if (theDataEntity && !from) return nullptr;
    return FindNeighbourClosest(row->DataLists()->GetDataList(theLayer), theDataEntity);
}

void TxoGant_ComBasic::MakeSureActiveInView() {
    TxoDataEntity_Stint* a = fActiveDataEntity;
    if (!a || !fDateScaler) return;
    const TDateTime S = fDateScaler->Start(), E = fDateScaler->Stop();
    // The item covers the whole window, so the window is set to the item's own span.
    if (a->Start() <= S && a->Stop() > E) {
        // An item of zero or negative length would give an empty window, so the window is left
        // unchanged.
        if (a->Stop() <= a->Start()) return;
        fDateScaler->SetStart(a->Start());
        fDateScaler->SetStop(a->Stop());
    } else if (a->Start() < S) {
        const TDateTime shift = a->Start() - S;
        fDateScaler->SetStart(S + shift);
        fDateScaler->SetStop(E + shift);
    } else if (a->Stop() > E) {
        const TDateTime shift = a->Stop() - E;
        fDateScaler->SetStart(S + shift);
        fDateScaler->SetStop(E + shift);
    }
}

void TxoGant_ComBasic::MakeSureRowInView(TGantRow* theRow) {
    if (!theRow || !fDateScaler) return;
    bool any = false;
    TDateTime lo = 0, hi = 0;
    // The span covers every loaded item of every layer, hidden ones included.
    for (int l = 0; l < theRow->LayerCount(); ++l) {
        TxoDataList* list = theRow->DataLists()->GetDataList(l);
        if (!list) continue;
        for (int i = 0; i < list->LoadedCount(); ++i) {
            auto* e = dynamic_cast<TxoDataEntity_Stint*>(list->GetLoaded(i));
            if (!e) continue;
            if (!any || e->Start() < lo) lo = e->Start();
            if (!any || e->Stop() > hi) hi = e->Stop();
            any = true;
        }
    }
    // Without items, or with a span of zero length, the window is unchanged.
    if (!any || hi <= lo) return;
    // The window fits the span exactly, with no margin at either side.
    fDateScaler->SetStart(lo);
    fDateScaler->SetStop(hi);
}
