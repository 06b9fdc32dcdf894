// Time items: the entity, the component's operations on items and the receivers of the time
// item controller's notifications.
#include "gantt/xoGant.h"

#include "grid/xoGridTree.h"
#include "platform/plAccessible.h"
#include "scaler/xoScaler.h"

#include <algorithm>

// ---- TxoDataEntity_Stint --------------------------------------------------------------------
TxoDataEntity_Stint::~TxoDataEntity_Stint() = default; // the texts go with the item

// Only an item whose list is a row layer has a row. An item in a list of another class, or in no
// list, gives null.
TGantRow* TxoDataEntity_Stint::Row() const {
    auto* layer = dynamic_cast<TxoDataList_GantRow*>(GetDataList());
    return layer ? layer->Row() : nullptr;
}

// A null object gives null, but a non-null object of another class throws instead of returning
// null. Callers therefore see a wrong type as an exception.
TxoDataEntity_Stint* TimeDataEntity(TObject* obj) {
    if (!obj) return nullptr;
    auto* e = dynamic_cast<TxoDataEntity_Stint*>(obj);
    if (!e) throw Exception("Invalid class typecast");
    return e;
}

// ---- Component operations -------------------------------------------------------------------
TxoDataEntity_Stint* TxoGant_ComBasic::AddStint(TxoDataEntity_Tree* theDataEntity_Tree, int theLayer) {
    // The tree node is mapped to its row. Without a row list or a matching row, a null row reaches
    // AddStintToGantRow, which then returns null.
    return AddStintToGantRow(fRowList ? fRowList->FindRowFromTreeNode(theDataEntity_Tree) : nullptr, theLayer);
}

// Grid-mode counterpart: the row is found from the grid node instead of the tree node.
TxoDataEntity_Stint* TxoGant_ComBasic::GridNode_AddStint(TxoDataEntity_GridTreeNode* theDataEntity_GridTreeNode,
                                                        int theLayer) {
    return AddStintToGantRow(fRowList ? fRowList->FindRowFromGridNode(theDataEntity_GridTreeNode) : nullptr,
                             theLayer);
}

TxoDataEntity_Stint* TxoGant_ComBasic::AddStintToGantRow(TGantRow* row, int theLayer) {
    // This rejects a null row, a negative layer and a row that belongs to another chart, so an
    // item is never added to a foreign chart. Layer returns null for a layer the row lacks.
    if (!row || theLayer < 0 || row->Gant() != this) return nullptr;
    TxoDataList_GantRow* layer = row->Layer(theLayer);
    if (!layer) return nullptr;
    // The watch empties if the layer is freed while Add raises its insert notifications.
    xo::TWatch<TxoDataList> watch(layer);
    // TimeDataEntity throws if Add returns an object that is not a time item.
    auto* e = TimeDataEntity(layer->Add());
    // An insert handler may have removed the item again.
    if (!watch || layer->IndexOf(e) < 0) return nullptr;
    // These defaults are applied after Add and its insert handlers have run. They therefore
    // replace any colour, style or edit flag a handler set during the insert.
    e->SetColor(0xFFFFFF);
    e->SetStyle(stsSquare);
    e->SetCanEdit(true);
    return e;
}

void TxoGant_ComBasic::RemoveStint(TxoDataEntity_Stint* theDataEntity_Stint) {
    // An item that is in no list is left alone; otherwise its own list removes it and raises that
    // list's notifications.
    if (!theDataEntity_Stint) return;
    if (TxoDataList* list = theDataEntity_Stint->GetDataList()) list->Remove(theDataEntity_Stint);
}

// All rows, all layers and only loaded items are scanned. An item not loaded at the time is not
// found.
TxoDataEntity_Stint* TxoGant_ComBasic::FindStintObjectFromUserReference(void* theUserReference) {
    TxoDataEntity_Stint* result = nullptr;
    if (!fRowList) return nullptr;
    for (int r = 0; r < fRowList->Count(); ++r) {
        TGantRow* row = fRowList->GetGantRow(r);
        for (int l = 0; l < row->LayerCount(); ++l) {
            TxoDataList* layer = row->DataLists()->GetDataList(l);
            if (!layer) continue;
            for (int i = 0; i < layer->LoadedCount(); ++i) {
                TxoDataEntity* e = layer->GetLoaded(i);
                if (e->UserReference() == theUserReference) {
                    // The cast assumes every loaded item in a row layer is a time item.
                    result = static_cast<TxoDataEntity_Stint*>(e);
                    break; // the first in a layer; a later layer or row replaces it
                }
            }
        }
    }
    return result;
}

// Hit test: the row is picked by Y alone, then the row finds the item at X and Y. It gives null
// outside every row or when the point hits no item.
TxoDataEntity_Stint* TxoGant_ComBasic::GetDataEntityFromXY(int X, int Y) {
    TGantRow* row = fRowList ? fRowList->FindRowFromY(Y) : nullptr;
    return row ? row->FindDataEntityFromXY(X, Y) : nullptr;
}

// Returns (-1, -1, -1, -1) when the item is null, has no row, or the row reports no rectangle for
// it.
TRect TxoGant_ComBasic::RectFromDataEntity(TxoDataEntity_Stint* theDataEntity) {
    TRect r;
    TGantRow* row = theDataEntity ? theDataEntity->Row() : nullptr;
    if (row && row->RectFromDataEntity(theDataEntity, r)) return r;
    return TRect(-1, -1, -1, -1);
}

bool TxoGant_ComBasic::IsVisible(TxoDataEntity_Stint* theDataEntity) {
    if (!theDataEntity || !fDateScaler) return false;
    const TDateTime S = fDateScaler->Start(), E = fDateScaler->Stop();
    const TDateTime a = theDataEntity->Start(), b = theDataEntity->Stop();
    // The test is overlap in time only, not row visibility. With the scaler at 10..20, an item
    // 5..25 passes the third clause, 15..30 the first, and 5..15 the second. An item 5..10 passes
    // because it touches Start.
    return (S <= a && a <= E) || (S <= b && b <= E) || (a < S && b > E);
}

void TxoGant_ComBasic::GetStartStopLenFromRect(const TRect& rect, TDateTime& start, TDateTime& stop,
                                               TDateTime& len) {
    // The scaler must exist, since it is not checked here. Only the rectangle's left and right
    // edges are used; len is stop minus start in date units.
    start = fDateScaler->PixelToDate(rect.Left);
    stop = fDateScaler->PixelToDate(rect.Right);
    len = stop - start;
}

void TxoGant_ComBasic::CopyDataEntity(TxoDataEntity_Stint* source, TxoDataEntity_Stint* target) {
    if (!source || !target) return;
    // Only start, stop and selection are copied; colour, style, texts and the user reference stay
    // as they were.
    target->SetStart(source->Start());
    target->SetStop(source->Stop());
    target->SetSelected(source->Selected());
}

void TxoGant_ComBasic::ClearSelections() {
    if (!fAllDataEntities) return;
    // Handlers of the deselections may free layers that come later.
    const std::vector<TxoDataList*> found = SelectedLayersInOrder();
    std::vector<xo::TWatch<TxoDataList>> layers(found.size());
    for (size_t i = 0; i < found.size(); ++i) layers[i].Watch(found[i]);
    for (const auto& w : layers)
        if (TxoDataList* layer = w.Get())
            if (layer->SelectedCount() > 0) layer->ClearSelections();
}

void TxoGant_ComBasic::NoteSelection(TxoDataList* theDataList, TxoDataEntity* theDataEntity) {
    if (!theDataEntity) return;
    // A deselected item leaves the item index at once. Its layer's entry stays until
    // PruneSelectionIndex finds the layer without any selection.
    if (!theDataEntity->Selected()) {
        fSelectedItemIndex.erase(theDataEntity);
        return;
    }
    auto& item = fSelectedItemIndex[theDataEntity];
    // A watch is attached only on first entry, so repeated selection notices do not replace it.
    if (!item) item.Watch(theDataEntity);
    if (!theDataList) return;
    auto& layer = fSelectedLayerIndex[theDataList];
    if (!layer) layer.Watch(theDataList);
    // An application that selects and frees items without ever clearing the selection would
    // otherwise grow the index for good.
    if (fSelectedItemIndex.size() + fSelectedLayerIndex.size() > fSelectionIndexLimit) PruneSelectionIndex();
}

void TxoGant_ComBasic::PruneSelectionIndex() {
    // An item entry is dropped when its item is gone, no longer selected or no longer in a list.
    // After this, every remaining item entry has a live item with a list.
    std::erase_if(fSelectedItemIndex, [](const auto& kv) {
        TxoDataEntity* e = kv.second.Get();
        return !e || !e->Selected() || !e->GetDataList();
    });
    std::erase_if(fSelectedLayerIndex, [](const auto& kv) {
        // A layer entry is dropped when the layer is gone or has no selected items, loaded or
        // unloaded.
        TxoDataList* l = kv.second.Get();
        return !l || (l->SelectedCount() == 0 && l->UnloadedSelectedCount() == 0);
    });
    // The next prune waits until the index doubles, with a floor of 1024. For example, 700
    // surviving entries set the limit to 1400, while 100 set it to 1024.
    fSelectionIndexLimit = std::max<size_t>(1024, 2 * (fSelectedItemIndex.size() + fSelectedLayerIndex.size()));
}

std::vector<TxoDataList*> TxoGant_ComBasic::SelectedLayersInOrder() {
    // Pruning first guarantees that each item entry's Get() and its list are non-null for the loop
    // below.
    PruneSelectionIndex();
    std::vector<TxoDataList*> lists;
    lists.reserve(fSelectedItemIndex.size() + fSelectedLayerIndex.size());
    for (const auto& kv : fSelectedItemIndex) lists.push_back(kv.second.Get()->GetDataList());
    for (const auto& kv : fSelectedLayerIndex) lists.push_back(kv.second.Get());
    // Sorting and removing duplicates leaves each layer once, however many of its items are
    // indexed.
    std::sort(lists.begin(), lists.end());
    lists.erase(std::unique(lists.begin(), lists.end()), lists.end());

    // Each layer's place: its row's index among all rows' layer lists, then its own index.
    struct TPlaced {
        TxoDataList2lev* rowLayers;
        int row, layer;
        TxoDataList* list;
    };
    std::vector<TPlaced> placed;
    // Layers that are not where their row says (a list the application made or moved itself):
    // found by a walk of every row's layers, as rare as such lists are.
    std::vector<TxoDataList*> elsewhere;
    for (TxoDataList* l : lists) {
        // A layer holding only unloaded selected items is left out, since there is nothing loaded
        // to clear or report.
        if (l->SelectedCount() == 0) continue;
        auto* gl = dynamic_cast<TxoDataList_GantRow*>(l);
        TGantRow* row = gl ? gl->Row() : nullptr;
        TxoDataList2lev* rowLayers = row ? row->DataLists() : nullptr;
        const int layer = rowLayers ? rowLayers->IndexOf(l) : -1;
        // The row is left at -1 here and filled in once all rows' indexes are known.
        if (layer >= 0)
            placed.push_back({rowLayers, -1, layer, l});
        else
            elsewhere.push_back(l);
    }
    // Without the list of all rows there is no order to give, and the result is empty.
    if (!fAllDataEntities) return {};
    std::vector<TxoDataList2lev*> rows;
    for (const TPlaced& p : placed) rows.push_back(p.rowLayers);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::vector<int> rowIndex(rows.size(), -1);
    // With eight rows or fewer a lookup per row is used. Beyond that, a single pass over all rows
    // is made, with a binary search into the sorted rows.
    if (rows.size() <= 8) {
        for (size_t i = 0; i < rows.size(); ++i) rowIndex[i] = fAllDataEntities->IndexOf(rows[i]);
    } else {
        // Many rows: one pass over all of them beats a search per row.
        size_t left = rows.size();
        for (int r = 0; r < fAllDataEntities->Count() && left > 0; ++r) {
            TxoDataList2lev* x = fAllDataEntities->GetDataListList(r);
            auto at = std::lower_bound(rows.begin(), rows.end(), x);
            // The rowIndex check keeps a row's first position if the same layer list appears twice
            // among all rows.
            if (at == rows.end() || *at != x || rowIndex[size_t(at - rows.begin())] >= 0) continue;
            rowIndex[size_t(at - rows.begin())] = r;
            --left;
        }
    }
    for (TPlaced& p : placed)
        p.row = rowIndex[size_t(std::lower_bound(rows.begin(), rows.end(), p.rowLayers) - rows.begin())];
    // A row that is not among all rows' layers (taken out by the application) is no place either.
    for (const TPlaced& p : placed)
        if (p.row < 0) elsewhere.push_back(p.list);
    // Only entries with a known row index remain in the placed list.
    std::erase_if(placed, [](const TPlaced& p) { return p.row < 0; });
    if (!elsewhere.empty()) {
        std::sort(elsewhere.begin(), elsewhere.end());
        std::vector<char> found(elsewhere.size(), 0);
        // Each stray layer takes the first row and layer position where the walk meets it. Found
        // keeps it from being placed twice, and a layer met nowhere is dropped.
        for (int r = 0; r < fAllDataEntities->Count(); ++r) {
            TxoDataList2lev* layers = fAllDataEntities->GetDataListList(r);
            if (!layers) continue;
            for (int l = 0; l < layers->Count(); ++l) {
                TxoDataList* x = layers->GetDataList(l);
                auto at = std::lower_bound(elsewhere.begin(), elsewhere.end(), x);
                if (!x || at == elsewhere.end() || *at != x || found[size_t(at - elsewhere.begin())]) continue;
                found[size_t(at - elsewhere.begin())] = 1;
                placed.push_back({layers, r, l, x});
            }
        }
    }
    // The result runs in chart order: by row index, then by layer index within the row.
    std::sort(placed.begin(), placed.end(),
              [](const TPlaced& a, const TPlaced& b) { return a.row != b.row ? a.row < b.row : a.layer < b.layer; });
    std::vector<TxoDataList*> result;
    result.reserve(placed.size());
    for (const TPlaced& p : placed) result.push_back(p.list);
    return result;
}

TGantRow* TxoGant_ComBasic::GetActiveGantRow() {
    // In grid mode the row of the grid's current node is returned; otherwise the row of the tree's
    // current node, or null without a tree or row list.
    if (fUseGridNotTree) return GridActiveGantRow();
    if (fUseGridNotTree || !fTree || !fRowList) return nullptr; // grid mode: the grid's current node
    return fRowList->FindRowFromTreeNode(fTree->CurrentDataEntity());
}

void TxoGant_ComBasic::SetActiveDataEntity(TxoDataEntity_Stint* Value) {
    // A repaint and the accessibility focus notice happen only on a real change, and the focus
    // notice only for a non-null item.
    if (Value != fActiveDataEntity) {
        fActiveDataEntity = Value;
        InvalidateGA();
        if (Value) xo::NotifyAccessibleFocus(fGA);
    }
    // The hint is raised on every call, even when the item did not change.
    RaiseHintInfo(Value);
}

void TxoGant_ComBasic::SetClassOfDataEntity_Stint(TxoDataEntityClass Value) {
    // A class that does not derive from TxoDataEntity_Stint is refused with an exception and the
    // old class stays.
    if (!Value.InheritsFrom(ClassOf<TxoDataEntity_Stint>()))
        throw Exception("The class of time items must be TxoDataEntity_Stint or derive from it");
    fClassOfDataEntity_Stint = Value;
}

// ---- Receivers of the time item controller --------------------------------------------------
void TxoGant_ComBasic::_InsertItem_Stint(TxoDataEntity* theDataEntity) {
    // TimeDataEntity throws for an object of another class. A null object reaches the return
    // below.
    auto* e = TimeDataEntity(theDataEntity);
    if (!e) return;
    // The text collection is made only once, so an item inserted again keeps its texts. Its style
    // hook routes to TimeItemTextStyleSet.
    if (!e->fTimeItemTextCollection) {
        e->fTimeItemTextCollection = std::make_unique<TxoTimeItemTextCollection>();
        e->fTimeItemTextCollection->SetOnStyleSet(
            [this](TxoTimeItemTextCollection* c, TCanvas* aCanvas, int aStyle) { TimeItemTextStyleSet(c, aCanvas, aStyle); });
    }
    InvalidateGA();
    // The row's sub-columns are recomputed because the new item may overlap others.
    if (TGantRow* row = e->Row()) row->UpdateSubColumns();
    xo::NotifyAccessibleRowsChanged(fGA);
    if (fOnInsertItem_Stint) fOnInsertItem_Stint(this, e);
}

void TxoGant_ComBasic::_DeleteItem_Stint(TxoDataEntity* theDataEntity) {
    auto* e = dynamic_cast<TxoDataEntity_Stint*>(theDataEntity);
    if (!e) return;
    const bool wasActive = fActiveDataEntity == e;
    // The chart's pointers to the item are cleared before the destruction check, so none of them
    // is left pointing at the item even during teardown.
    if (wasActive) fActiveDataEntity = nullptr;
    if (fMouseDownDataEntity == e) fMouseDownDataEntity = nullptr;
    if (Destroying()) return;
    // Links of this chart and of any other that end at the item go with it.
    DropLinksOfItemEverywhere(e);
    InvalidateGA();
    if (TGantRow* row = e->Row()) row->UpdateSubColumns();
    // The alive guard watches both the chart and the item across the hint handler.
    xo::TGantAlive alive(this, nullptr, e);
    // The active item is gone: whoever shows its times hears that there is none.
    if (wasActive) RaiseHintInfo(nullptr);
    // If the hint handler freed the chart or the item, the delete event is not raised.
    if (!alive) return;
    if (fOnDeleteItem_Stint) fOnDeleteItem_Stint(this, e);
}

void TxoGant_ComBasic::_OnInfoPush_Stint(TxoDataEntity* theDataEntity) {
    auto* e = dynamic_cast<TxoDataEntity_Stint*>(theDataEntity);
    if (!e) return;
    InvalidateGA();
    // Changed times can change overlaps, so the row's sub-columns are recomputed before the
    // handlers see the item.
    if (TGantRow* row = e->Row()) row->UpdateSubColumns();
    // A handler of the first event may remove the item (or free the chart): the second is
    // raised only for an item that is still there.
    xo::TGantAlive alive(this, nullptr, e);
    if (fOnInfoPush) fOnInfoPush(this, e);
    if (!alive) return;
    if (fOnInfoPush_Stint) fOnInfoPush_Stint(this, e);
}

// Any change to a row layer's contents recomputes that row's sub-columns. Lists that are not row
// layers only cause a repaint.
void TxoGant_ComBasic::_ContentChanged_Stint(TxoDataList* theDataList) {
    if (Destroying()) return;
    if (auto* layer = dynamic_cast<TxoDataList_GantRow*>(theDataList))
        if (layer->Row()) layer->Row()->UpdateSubColumns();
    InvalidateGA();
    xo::NotifyAccessibleRowsChanged(fGA);
    if (!fOnContentChanged_Stint) return;
    const xo::TComponentHold hold(this); // the handler may free the chart
    fOnContentChanged_Stint(this, theDataList);
}

void TxoGant_ComBasic::_SelectionChanged_Stint(TxoDataList* theDataList, TxoDataEntity* theDataEntity) {
    if (Destroying()) return;
    // The selection index is updated before the handler runs, so ClearSelections called from the
    // handler already sees this item.
    NoteSelection(theDataList, theDataEntity);
    InvalidateGA();
    xo::NotifyAccessibleSelection(fGA);
    if (!fOnSelectionChanged_Stint) return;
    const xo::TComponentHold hold(this); // the handler may free the chart
    fOnSelectionChanged_Stint(this, theDataList, theDataEntity);
}

void TxoGant_ComBasic::_OnBeforeCanEditItem(TxoDataEntity* theDataEntity) {
    // Nothing is raised during destruction or without a handler.
    if (!fOnBeforeCanEditItem_Stint || Destroying()) return;
    const xo::TComponentHold hold(this); // the handler may free the chart
    fOnBeforeCanEditItem_Stint(this, theDataEntity);
}

// Load and unload are passed on without any repaint.
void TxoGant_ComBasic::_OnVirtualLoad_Stint(TxoDataEntity* theDataEntity) {
    if (fOnVirtualLoad_Stint) fOnVirtualLoad_Stint(this, theDataEntity);
}

// CanUnload is passed by reference so the handler can refuse the unload; without a handler it
// keeps the value the caller gave.
void TxoGant_ComBasic::_OnVirtualUnLoad_Stint(TxoDataEntity* theDataEntity, bool& CanUnload) {
    if (fOnVirtualUnLoad_Stint) fOnVirtualUnLoad_Stint(this, theDataEntity, CanUnload);
}
