// Gantt rows: layers of time items, the row band and the item geometry inside it, hit testing,
// and the row list with its lookups.
#include "gantt/xoGant.h"

#include "grid/xoGridTree.h"
#include "scaler/xoScaler.h"

#include <algorithm>

namespace {
// Keeps a value a quarter of the int range away from either end, so sums done on clamped values
// afterwards (such as the five-pixel minimum width added to a rectangle's left) stay inside int;
// for example a pixel of 10,000,000,000 becomes INT32_MAX / 4.
int Clamp32(int64_t v) { return int(std::clamp<int64_t>(v, INT32_MIN / 4, INT32_MAX / 4)); }
} // namespace

// ---- TxoDataList_GantRow --------------------------------------------------------------------
void TxoDataList_GantRow::CleanForFree() {
    // The layer drops its back pointer to the row before the base cleanup runs, so nothing reached
    // through this layer during that cleanup finds the row.
    fRow = nullptr;
    TxoDataList::CleanForFree();
}

// ---- TGantRow -------------------------------------------------------------------------------
TGantRow::TGantRow(TGantRowList* theGantRowList, TxoDataEntity_Tree* theTreeNode,
                   TxoDataEntity_GridTreeNode* theDataEntity_GridTreeNode)
    : fGridTreeNode(theDataEntity_GridTreeNode), fTreeNode(theTreeNode), fGantRowList(theGantRowList),
      fGant(theGantRowList ? theGantRowList->Gant() : nullptr) {
    // Every later method relies on fGant being set from here until CleanForFree clears it.
    if (!fGant) throw Exception("A Gantt row needs a row list of a component");
    fDataListList = fGant->CreateDataList2Lev();
    // Layers are created on demand: an index asked for past Count goes through MissingIndex, which
    // appends layers.
    fDataListList->SetOnMissingIndex(
        [this](TxoExposable* theCaller, int theIndex, bool& theFixable) { MissingIndex(theCaller, theIndex, theFixable); });
    fGant->AllDataEntities()->Add(fDataListList);
}

TGantRow::~TGantRow() {
    // A row freed without CleanForFree still lets go of its layers and its layout job.
    if (fDataListList) CleanForFree();
    WithdrawLayout();
}

// Indexes below kGantRowMaxLayers are made fixable by appending layers until the index exists; for
// example with Count 2 and index 4, layers 2, 3 and 4 are added. Higher indexes leave theFixable
// untouched.
void TGantRow::MissingIndex(TxoExposable*, int theIndex, bool& theFixable) {
    if (theIndex >= kGantRowMaxLayers) return; // stays missing: none
    theFixable = true;
    while (fDataListList && fDataListList->Count() <= theIndex) AddDataList();
}

// Each layer gets the component's stint controller and entity class, and a pointer back to this
// row that CleanForFree of the layer clears.
TxoDataList_GantRow* TGantRow::AddDataList() {
    if (!fGant || !fDataListList) return nullptr;
    TxoDataList_GantRow* layer = fGant->CreateDataList_GantRow();
    layer->AfterCreate(fGant->StintListController(), fGant->ClassOfDataEntity_Stint());
    layer->fRow = this;
    fDataListList->Add(layer);
    return layer;
}

TxoDataList_GantRow* TGantRow::Layer(int index) {
    if (index < 0 || !fDataListList) return nullptr;
    // Only an index at or past kGantRowMaxLayers and past Count throws; a smaller one past Count
    // is still passed on, where the missing-index hook can add the layers.
    if (index >= kGantRowMaxLayers && index >= fDataListList->Count()) throw Exception("Layer index out of range");
    return static_cast<TxoDataList_GantRow*>(fDataListList->GetDataList(index));
}

int TGantRow::LayerCount() const { return fDataListList ? fDataListList->Count() : 0; }

// Order matters: the row leaves the on-screen list and its layout job before its layers go, and it
// is unregistered from AllDataEntities before the layers are freed.
void TGantRow::CleanForFree() {
    if (fGant) fGant->ForgetRowOnScreen(this);
    WithdrawLayout();
    if (fDataListList) {
        if (fGant && fGant->AllDataEntities()) fGant->AllDataEntities()->Remove(fDataListList);
        // Layers go last first; each reports its items' removal through the controller.
        for (int i = fDataListList->Count() - 1; i >= 0; --i) {
            // Freeing a layer may shrink the list, so each index is checked again before use.
            if (i >= fDataListList->Count()) continue;
            TxoDataList* layer = fDataListList->GetDataList(i);
            if (layer) layer->FreeWheneverPossible();
            if (fDataListList && i < fDataListList->Count()) fDataListList->Delete(i);
        }
        TxoDataList2lev* l = fDataListList;
        // The member is cleared and the hook removed before the list is freed, so the destructor
        // sees no list and freeing cannot call back into MissingIndex.
        fDataListList = nullptr;
        l->SetOnMissingIndex(nullptr);
        l->FreeWheneverPossible();
    }
    // With every back pointer null, GetVisible answers false and UpdateRect, SetRect's stamp and
    // the setters below do nothing.
    fTreeNode = nullptr;
    fGridTreeNode = nullptr;
    fGantRowList = nullptr;
    fGant = nullptr;
}

bool TGantRow::GetVisible() {
    if (!fGant) return false;
    if (!fGant->UseGridNotTree()) return fTreeNode && fTreeNode->Visible();
    // Grid mode: the node's line must be on screen; without a grid control nothing is.
    return fGridTreeNode && fGridTreeNode->Visible() && GetRect().Top != -1;
}

void TGantRow::SetRect(const TRect& r) {
    fRect = r;
    // The stamp records the component's generation; GetRect recomputes when the two differ.
    if (fGant) fRectGeneration = fGant->fRectGeneration;
}

void TGantRow::UpdateRect() {
    if (!fGant) return;
    // A band of -1 everywhere means the row has no place on screen.
    TRect r(-1, -1, -1, -1);
    TxoOffscreenPaint* ga = fGant->GA();
    if (!fGant->UseGridNotTree()) {
        TGantTree* tree = fGant->TreeView();
        if (tree && fTreeNode && fTreeNode->TreeNode() && fTreeNode->TreeNode()->IsVisible()) {
            r = tree->GetRect(fTreeNode);
            // An all-zero rectangle from the tree is taken as no place at all.
            if (r.Bottom == r.Top && r.Top == 0 && r.Left == 0 && r.Right == 0) r = TRect(-1, -1, -1, -1);
        }
    }
    else if (fGridTreeNode) r = fGant->GridRowBand(fGridTreeNode);
    // Grid mode: the grid control reports its lines' rectangles; until it does, no row of a
    // grid-tree node is on screen.
    if (r.Bottom != -1) {
        r.Left = 0;
        r.Right = ga ? ga->Width() : 0;
        // In tree mode the row's height becomes the stripe height that DefaultBackGround paints
        // with.
        if (!fGant->UseGridNotTree() && r.Bottom - r.Top > 0) fGant->fBackGroundHeight = r.Bottom - r.Top;
        if (fGant->RowDrawOffset() != 0) {
            // The band moves up by the draw offset; for example Top 40 with offset 10 becomes 30.
            r.Top -= fGant->RowDrawOffset();
            r.Bottom -= fGant->RowDrawOffset();
        }
    }
    SetRect(r);
}

TRect TGantRow::GetRect() {
    // A band older than the last paint is worked out now (rows off screen are not refreshed
    // by the paint, which only looks at the rows it shows).
    if (fGant && fRectGeneration != fGant->fRectGeneration) UpdateRect();
    return fRect;
}

void TGantRow::XStartStopFromDataEntity(TxoDataEntity_Stint* theDataEntity, int& x1, int& x2) {
    x1 = x2 = 0;
    if (!theDataEntity || !fGant || !fGant->DateScaler()) return;
    TxoDateScaler* s = fGant->DateScaler();
    int64_t a, b;
    // Resizable items span start to stop; others are FixedSize pixels centred on the start, so
    // start at pixel 100 with FixedSize 10 gives 95 to 105.
    if (theDataEntity->IsResizable()) {
        a = s->DateToPixel(theDataEntity->Start());
        b = s->DateToPixel(theDataEntity->Stop());
    } else {
        int64_t c = s->DateToPixel(theDataEntity->Start());
        a = c - theDataEntity->FixedSize() / 2;
        b = a + theDataEntity->FixedSize();
    }
    TxoOffscreenPaint* ga = fGant->GA();
    // Only while printing are the pixels scaled by the print scale, before clamping.
    if (ga && ga->IsPrinting()) {
        a = Round(double(a) * ga->PrintScalex());
        b = Round(double(b) * ga->PrintScalex());
    }
    x1 = Clamp32(a);
    x2 = Clamp32(b);
}

// Answers -1 for the whole band, otherwise a zero-based slice. SubCol counts from 1 (SubCol 1 is
// slice 0, 0 is the whole band) when collision detection is on or no per-layer table is used;
// otherwise the item's layer picks its slice from the table.
int TGantRow::SliceOf(TxoDataEntity_Stint* theDataEntity) {
    if (fNumOfSubCols <= 1) return -1;
    if (fCollisionDetection || !fDataListOnSubColUse) return theDataEntity->SubCol() >= 1 ? theDataEntity->SubCol() - 1 : -1;
    int layer = fDataListList ? fDataListList->IndexOf(theDataEntity->GetDataList()) : -1;
    // Layers beyond the slice table draw in the whole band.
    if (layer < 0 || layer >= kGantRowSliceLayers) return -1;
    return fDataListIndexSubColArray[layer];
}

bool TGantRow::YStartStopFromDataEntity(TxoDataEntity_Stint* theDataEntity, int& y1, int& y2) {
    y1 = y2 = -1;
    if (!theDataEntity || !fGant) return false;
    TRect r = GetRect();
    if (r.Top == -1 || !GetVisible()) return false;
    // One pixel is kept free at the band's top and bottom; for example Top 20, Bottom 62 gives 21
    // to 61, and with 4 slices h is 10, so slice 2 spans 41 to 51.
    int64_t a = int64_t(r.Top) + 1, b = int64_t(r.Bottom) - 1;
    int k = SliceOf(theDataEntity);
    if (k >= 0) {
        int64_t h = (b - a) / fNumOfSubCols;
        b = a + h * (int64_t(k) + 1);
        a = a + h * k;
    }
    TxoOffscreenPaint* ga = fGant->GA();
    // Grid mode bands are not print-scaled, matching the scale of 1 that the tree-mode row walk
    // uses for grid mode.
    if (ga && ga->IsPrinting() && !fGant->UseGridNotTree()) {
        a = Round(double(a) * ga->PrintScaley());
        b = Round(double(b) * ga->PrintScaley());
    }
    y1 = Clamp32(a);
    y2 = Clamp32(b);
    return true;
}

bool TGantRow::RectFromDataEntity(TxoDataEntity_Stint* theDataEntity, TRect& theRect) {
    if (!theDataEntity || theDataEntity->Row() != this || !theDataEntity->Visible()) return false;
    int y1, y2;
    if (!YStartStopFromDataEntity(theDataEntity, y1, y2)) return false;
    int x1, x2;
    XStartStopFromDataEntity(theDataEntity, x1, x2);
    TxoOffscreenPaint* ga = fGant->GA();
    // Insets scale with the print just as the band did.
    double s = ga && ga->IsPrinting() ? ga->PrintScaley() : 1.0;
    theRect.Left = x1;
    theRect.Right = x2;
    theRect.Top = Clamp32(int64_t(y1) + Round(theDataEntity->TopInset() * s));
    // An inset larger than the band leaves a zero-height rectangle, never an inverted one.
    theRect.Bottom = std::max(Clamp32(int64_t(y2) - Round(theDataEntity->BottomInset() * s)), theRect.Top);
    // Very short items are widened to five pixels so they still show and can be hit.
    if (theRect.Right - theRect.Left < 5) theRect.Right = theRect.Left + 5;
    return true;
}

TxoDataEntity_Stint* TGantRow::FindDataEntityFromXY(int X, int Y) {
    if (!fDataListList) return nullptr;
    // The search runs top layer first and last item first, the reverse of DrawContent's order, so
    // the item drawn on top wins; layers below fDrawLayerStart are skipped as in drawing.
    for (int l = fDataListList->Count() - 1; l >= std::max(fDrawLayerStart, 0); --l) {
        TxoDataList* layer = fDataListList->GetDataList(l);
        if (!layer) continue;
        for (int i = layer->LoadedCount() - 1; i >= 0; --i) {
            auto* e = static_cast<TxoDataEntity_Stint*>(layer->GetLoaded(i));
            TRect r;
            if (RectFromDataEntity(e, r) && r.Left <= X && X < r.Right && r.Top <= Y && Y < r.Bottom) return e;
        }
    }
    return nullptr;
}

// The point is the band's first inner pixel, so items in lower slices or with a top inset are not
// found.
TxoDataEntity_Stint* TGantRow::FindDataEntityFromX(int X) { return FindDataEntityFromXY(X, GetRect().Top + 1); }

void TGantRow::DrawContent() {
    if (!fDataListList || !fGant) return;
    // The draw hook can free the layer list or a layer, so both are watched and Count and
    // LoadedCount are read again at every step.
    xo::TWatch<TxoDataList2lev> layers(fDataListList);
    for (int l = std::max(fDrawLayerStart, 0); layers && l < layers->Count(); ++l) {
        TxoDataList* layer = layers->GetDataList(l);
        if (!layer) continue;
        xo::TWatch<TxoDataList> watch(layer);
        for (int i = 0; watch && i < layer->LoadedCount(); ++i) {
            auto* e = static_cast<TxoDataEntity_Stint*>(layer->GetLoaded(i));
            TRect r;
            if (fGant->IsVisible(e) && RectFromDataEntity(e, r)) fGant->DrawContent(e, r);
        }
    }
}

void TGantRow::SetUseSubCols(int n) {
    fNumOfSubCols = n;
    if (fGant) fGant->InvalidateGA();
}

void TGantRow::DataListOnSubCol(int theDataListIndex, int theSubColIndex) {
    // Only the first kGantRowSliceLayers layers have a slot; out-of-range or negative input is
    // ignored.
    if (theDataListIndex < 0 || theDataListIndex >= kGantRowSliceLayers || theSubColIndex < 0) return;
    fDataListIndexSubColArray[theDataListIndex] = theSubColIndex;
    if (fGant) fGant->InvalidateGA();
}

void TGantRow::SetDrawLayerStart(int Value) {
    fDrawLayerStart = std::max(Value, 0);
    if (fGant) fGant->InvalidateGA();
}

// ---- TGantRowIndex --------------------------------------------------------------------------
TGantRow* TGantRowIndex::First(const void* key) const {
    // Among the rows stored under the key, the one earliest in the list wins.
    TGantRow* best = nullptr;
    fIndex.ForEach(key, [&](TGantRow* row) {
        if (!best || row->fListIndex < best->fListIndex) best = row;
    });
    return best;
}

// ---- TGantRowList ---------------------------------------------------------------------------
TGantRowList::TGantRowList(TxoGant_ComBasic* theGant) : fGant(theGant) {}

TGantRowList::~TGantRowList() {
    if (!fList.empty()) CleanForFree();
}

TGantRow* TGantRowList::GetGantRow(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    // Holes are closed first, so the index counts only live rows.
    Compact();
    return fList[size_t(index)];
}

// One pass moves the live rows down and renumbers them; for example [A, hole, B] becomes [A, B]
// and B's index goes from 2 to 1.
void TGantRowList::Compact() const {
    if (fHoles == 0) return;
    size_t k = 0;
    for (TGantRow* row : fList)
        if (row) {
            row->fListIndex = int(k);
            fList[k++] = row;
        }
    fList.resize(k);
    fHoles = 0;
}

TGantRow* TGantRowList::AddRow(TxoDataEntity_Tree* theNode, TxoDataEntity_GridTreeNode* theDataEntity_GridTreeNode) {
    if (!fGant) return nullptr;
    TGantRow* row = nullptr;
    if (fGant->OnUserCreateGantRow())
        fGant->OnUserCreateGantRow()(this, theNode, theDataEntity_GridTreeNode, row);
    else
        row = fGant->CreateRow(theNode, theDataEntity_GridTreeNode);
    // A hook that leaves the row null throws rather than adding nothing.
    if (!row) throw Exception("OnUserCreateGantRow did not create a row");
    row->fListIndex = int(fList.size());
    fList.push_back(row);
    fByTreeNode.Add(row->TreeNode(), row);
    fByGridNode.Add(row->GridTreeNode(), row);
    if (fGant->OnAfterAddGantRow()) {
        xo::TGantAlive alive(fGant, row);
        fGant->OnAfterAddGantRow()(this, row);
        // The handler may have removed the row (or freed the chart): there is none to answer.
        if (!alive) return nullptr;
    }
    return row;
}

void TGantRowList::Detach(TGantRow* row) {
    fByTreeNode.Remove(row->TreeNode(), row);
    fByGridNode.Remove(row->GridTreeNode(), row);
    // The slot becomes a hole, closed at the next look-up by index: removing many rows in a
    // row costs one pass, not one pass each.
    const int i = row->fListIndex;
    // A row not found at its recorded slot stays where it is; only the indexes forget it.
    if (i < 0 || i >= int(fList.size()) || fList[size_t(i)] != row) return;
    fList[size_t(i)] = nullptr;
    ++fHoles;
    row->fListIndex = -1;
}

void TGantRowList::RemoveRow(TxoDataEntity_Tree* theNode, TxoDataEntity_GridTreeNode* theDataEntity_GridTreeNode) {
    // The tree node is tried first, the grid node only when that finds nothing.
    TGantRow* row = theNode ? FindRowFromTreeNode(theNode) : nullptr;
    if (!row && theDataEntity_GridTreeNode) row = FindRowFromGridNode(theDataEntity_GridTreeNode);
    if (!row) return;
    // A removal asked for from inside the row's own OnBeforeFreeGantRow is not announced again:
    // it frees the row, and the announcing call then finds nothing left to do.
    if (fGant && fGant->OnBeforeFreeGantRow() && !row->fRemovalAnnounced) {
        xo::TGantAlive alive(fGant, row);
        row->fRemovalAnnounced = true;
        fGant->OnBeforeFreeGantRow()(this, row);
        if (!alive) return; // the handler freed the row, or the chart with its rows
        row->fRemovalAnnounced = false;
    }
    // The handler may have removed the row itself, leaving it out of its slot.
    if (row->fListIndex < 0 || row->fListIndex >= int(fList.size()) || fList[size_t(row->fListIndex)] != row) return;
    Detach(row);
    row->FreeWheneverPossible();
}

TGantRow* TGantRowList::FindRowFromY(int theYCoord) {
    if (!fGant) return nullptr;
    // Inside the area only the rows on screen can hold the point; they are few.
    TxoOffscreenPaint* ga = fGant->GA();
    // Inside the area only current bands of rows on screen are checked, with strict edges: a point
    // on a row's top or bottom line matches none.
    if (ga && theYCoord >= 0 && theYCoord < ga->Height()) {
        for (TGantRow* row : fGant->RowsOnScreen()) {
            if (row->fRectGeneration != fGant->fRectGeneration) continue;
            if (fGant->RowTypeCheckOK(row) && row->fRect.Top < theYCoord && theYCoord < row->fRect.Bottom) return row;
        }
        // After the first generation a miss among the rows on screen is final; otherwise every row
        // is tried, and GetRect refreshes stale bands.
        if (fGant->fRectGeneration > 1) return nullptr;
    }
    for (TGantRow* row : fList) {
        if (!row || !fGant->RowTypeCheckOK(row)) continue;
        TRect r = row->GetRect();
        if (r.Top < theYCoord && theYCoord < r.Bottom) return row;
    }
    return nullptr;
}

TGantRow* TGantRowList::FindRowFromTreeNode(TxoDataEntity_Tree* node) const {
    // The first in list order among the rows of that node.
    return fByTreeNode.First(node);
}

TGantRow* TGantRowList::FindRowFromGridNode(TxoDataEntity_GridTreeNode* node) const {
    if (!node) return nullptr;
    // The node's cookie is used only when it is a row of this list.
    if (TObject* cookie = node->IntegrationCookie()) {
        auto* row = dynamic_cast<TGantRow*>(cookie);
        if (row && row->fGantRowList == this) return row;
    }
    return fByGridNode.First(node);
}

TGantRow* TGantRowList::FindRowFromUntypedNode(TObject* node) const {
    if (auto* t = dynamic_cast<TxoDataEntity_Tree*>(node)) return FindRowFromTreeNode(t);
    if (auto* g = dynamic_cast<TxoDataEntity_GridTreeNode*>(node)) return FindRowFromGridNode(g);
    return nullptr;
}

TGantRow* TGantRowList::FindRowFromTreeNodeDataEntityUserReference(void* theUserReference) const {
    TGantRow* result = nullptr;
    for (TGantRow* row : fList) {
        if (!row) continue;
        TxoDataEntity* node = row->TreeNode();
        if (!node) node = row->GridTreeNode();
        // The last match in list order is kept, unlike the node lookups that answer the first.
        if (node && node->UserReference() == theUserReference) result = row;
    }
    return result;
}

void TGantRowList::CleanForFree() {
    // Indexes are cleared first, then rows are freed from the end with their index reset.
    fByTreeNode.Clear();
    fByGridNode.Clear();
    while (!fList.empty()) {
        TGantRow* row = fList.back();
        fList.pop_back();
        if (!row) continue;
        row->fListIndex = -1;
        row->FreeWheneverPossible();
    }
    fHoles = 0;
}
