// Grid trees in the grid's cells: the tree of a grid cell's data, tree buttons, indentation and
// icons driven by the nodes, and saving and restoring which nodes are expanded.
#include "grid/xoGrid.h"

#include "foundation/xoDoLater.h"

#include <cstdint>
#include <unordered_set>

// ---- TBabSubGridCellDataTreeRef -------------------------------------------------------------

TxoGrid* TBabSubGridCellDataTreeRef::Grid() const {
    TBabCell* cell = BabCell();
    TBabGridCellForViewer* root = cell ? cell->GetViewerGridCell() : nullptr;
    return root ? dynamic_cast<TxoGrid*>(root->Viewer()) : nullptr;
}

TBabSubGridCellDataTreeRef::~TBabSubGridCellDataTreeRef() {
    TxoGrid* grid = Grid();
    if (grid && !grid->IsGridDestroying())
        if (TBabGridCell* g = BabCell() ? BabCell()->AsGridCell() : nullptr) grid->_DeletingGridCell(g);
    fGridTree.reset();
}

TxoGridTree* TBabSubGridCellDataTreeRef::CreateGridTree() {
    if (TxoGrid* grid = Grid()) return grid->CreateGridTree();
    return new TxoGridTree(nullptr);
}

void TBabSubGridCellDataTreeRef::SetUseGridTree(bool Value) {
    fUseGridTree = Value;
    if (Value) {
        if (!fGridTree) {
            fGridTree.reset(CreateGridTree());
            TBabCell* cell = BabCell();
            if (fGridTree && cell) fGridTree->SetGridCell(cell->AsGridCell());
        }
    } else {
        fGridTree.reset();
    }
}

// ---- the grid's trees -----------------------------------------------------------------------

TBabSubGridCellDataTreeRef* TxoGrid::TreeDataOf(TBabCell* aCell) const {
    if (!aCell || !aCell->AsGridCell()) return nullptr;
    return dynamic_cast<TBabSubGridCellDataTreeRef*>(aCell->BabCellData());
}

TxoGridTree* TxoGrid::GetTree() {
    return GetTreeInSubGrid(MainGrid());
}

TxoGridTree* TxoGrid::RootTree() const {
    TBabGridCellForViewer* root = MainGrid();
    TBabCellData* d = root ? root->BabCellData() : nullptr;
    if (d != fRootDataSeen) {
        fRootDataSeen = d;
        fRootTreeData = TreeDataOf(root);
    }
    return fRootTreeData ? fRootTreeData->GridTree() : nullptr;
}

TxoGridTree* TxoGrid::GetTreeInSubGrid(TBabCell* theBabCell) {
    TBabSubGridCellDataTreeRef* d = TreeDataOf(theBabCell);
    return d ? d->GridTree() : nullptr;
}

// Turning the tree on over rows of the grid's own that are unloaded loads them first: a grid with
// a tree does not unload its own rows (it would ask the tree for their nodes when they came
// back, and they have none).
void TxoGrid::SetUseTree(bool Value) {
    EnsureFixed();
    TAxisContentList* rows = MainGrid()->AxisContentListY();
    if (Value && !RootTree() && rows->KeepsValues() && rows->LoadedCount() < rows->Count()) {
        TAxisWindowHold hold(MainGrid());
        for (int i = rows->FixedItems(); i < rows->Count(); ++i)
            if (!rows->IsLoaded(i)) rows->LoadOne(i);
    }
    // The nodes' rows get their cells when shown, as the grid's own rows do.
    if (Value) {
        rows->SetCellsOnDemand();
        rows->SetKeepNewest(0); // the tree's rows come and go as the tree says
    }
    SetUseTreeInSubGrid(MainGrid(), Value);
}

void TxoGrid::SetUseTreeInSubGrid(TBabCell* theBabCell, bool Value) {
    if (TBabSubGridCellDataTreeRef* d = TreeDataOf(theBabCell)) {
        d->SetUseGridTree(Value);
        RecalcExtents();
    }
}

bool TxoGrid::GetUseTree() {
    return GetUseTreeInSubGrid(MainGrid());
}

bool TxoGrid::GetUseTreeInSubGrid(TBabCell* theBabCell) {
    TBabSubGridCellDataTreeRef* d = TreeDataOf(theBabCell);
    return d && d->UseGridTree();
}

TxoGridTree* TxoGrid::CreateGridTree() {
    return new TxoGridTree(
        [this](TxoGridTree* t, TxoDataEntity_GridTreeNode* n) { _InitTreeSubDataList(t, n); });
}

void TxoGrid::_InitTreeSubDataList(TxoGridTree* aTree, TxoDataEntity_GridTreeNode* aNode) {
    if (fOnInitTreeSubDataList) Raise([&] { fOnInitTreeSubDataList(this, aTree, aNode); });
}

TxoDataEntity_GridTreeNode* TxoGrid::AxisContentItemToGridTreeNode(TAxisContentItem* aItem) const {
    if (!aItem) return nullptr;
    if (auto* n = dynamic_cast<TxoDataEntity_GridTreeNode*>(aItem->Value2())) return n;
    // A row being inserted for a node creates its cells before the node is bound as Value2; the
    // tree gives the node as the row's Value, so that the cells' content can find it.
    return dynamic_cast<TxoDataEntity_GridTreeNode*>(aItem->Value());
}

TxoDataEntity_GridTreeNode* TxoGrid::CellToNode(TBabCell* theCell) const {
    if (!theCell || theCell->AsGridCell()) return nullptr;
    TBabSubGridCellDataTreeRef* d = TreeDataOf(theCell->getGridCell());
    if (!d || !d->GridTree()) return nullptr;
    return AxisContentItemToGridTreeNode(theCell->AxisContentItemY());
}

// ---- tree buttons ---------------------------------------------------------------------------

void TxoGrid::DoButtonAction(TBabCell* aCell) {
    TBabCell* cell = aCell;
    if (TBabGridCell* g = cell ? cell->AsGridCell() : nullptr) cell = g->FocusedCell();
    // The OnExpand or OnCollapse handler may scroll far and repaint, or remove rows: the cells
    // are held meanwhile, and OnButtonClick gets the cell only if it is still there.
    TBabCellGuard hold(aCell);
    hold.Add(cell);
    if (TxoDataEntity_GridTreeNode* node = CellToNode(cell)) {
        const bool was = fIsExpanding;
        fIsExpanding = true;
        struct TEnd {
            bool& f;
            bool was;
            ~TEnd() { f = was; }
        } end{fIsExpanding, was};
        node->SetExpanded(!node->Expanded());
    }
    TBabGridView_Custom::DoButtonAction(hold.Cell(0));
}

bool TxoGrid::IsButtonExpanded(TBabCell* aCell) {
    if (fOnIsButtonExpanded) return TBabGridView_Custom::IsButtonExpanded(aCell);
    TxoDataEntity_GridTreeNode* node = CellToNode(aCell);
    return node && node->Expanded();
}

bool TxoGrid::IsButtonTerminal(TBabCell* aCell) {
    if (fOnIsButtonTerminal) return TBabGridView_Custom::IsButtonTerminal(aCell);
    TxoDataEntity_GridTreeNode* node = CellToNode(aCell);
    return node && node->Expanded() && node->SubDataListCount() == 0;
}

TBabCell* TxoGrid::GetParentButtonCell(TBabCell* aCell) {
    if (fOnGetParentButtonCell) return TBabGridView_Custom::GetParentButtonCell(aCell);
    TxoDataEntity_GridTreeNode* node = CellToNode(aCell);
    TxoDataEntity_GridTreeNode* parent = node ? node->ParentNode() : nullptr;
    TAxisContentItem* row = parent ? parent->AxisContentItem() : nullptr;
    TBabGridCell* g = aCell ? aCell->getGridCell() : nullptr;
    if (!row || !g || !g->CellMatris() || row->AxisContentList() != g->AxisContentListY() ||
        !aCell->AxisContentItemX())
        return nullptr;
    return g->CellMatris()->getCell(aCell->AxisContentItemX()->ListIndex(), row->ListIndex());
}

bool TxoGrid::ButtonHasNonHiddenChildren(TBabCell* aCell) {
    if (fOnButtonHasNonHiddenChildren) return TBabGridView_Custom::ButtonHasNonHiddenChildren(aCell);
    TxoDataEntity_GridTreeNode* node = CellToNode(aCell);
    if (!node) return false;
    if (!node->SubDataListInitiated()) return true;
    if (node->SubDataListCount() == 0) return false;
    TxoDataList* sub = node->SubDataList();
    // Children not loaded are not known to be hidden.
    if (sub->LoadedCount() < sub->Count()) return true;
    for (int p = 0; p < sub->LoadedCount(); ++p)
        if (auto* c = dynamic_cast<TxoDataEntity_GridTreeNode*>(sub->GetLoaded(p)))
            if (!c->Get_HideNode()) return true;
    return false;
}

int TxoGrid::CellInset(TBabCell* aCell) {
    if (fOnCellInset) return TBabGridView_Custom::CellInset(aCell);
    TxoDataEntity_GridTreeNode* node = CellToNode(aCell);
    return node ? int(Round(node->GetLevel() * Scalex())) : 0;
}

// ---- icons ----------------------------------------------------------------------------------

int TxoGrid::CellIconIndex(TBabCell* aCell) {
    TxoGrid_Column* col = CellToColumn(aCell);
    if (!col) return -1;
    if (col->TreeButton())
        if (TxoDataEntity_GridTreeNode* node = CellToNode(aCell))
            return aCell->Selected() ? node->SelectedIndex() : node->ImageIndex();
    return col->OnGetIconIndex() ? Ask(-1, [&] { return col->OnGetIconIndex()(this, col, aCell); }) : -1;
}

bool TxoGrid::CellHasIcon(TBabCell* aCell) {
    TxoGrid_Column* col = CellToColumn(aCell);
    if (!col || !col->HasIcon()) return false;
    return CellIconIndex(aCell) != -1;
}

// ---- expanded state -------------------------------------------------------------------------

String TxoGrid::_DefaultNodeToString(TxoGrid*, TxoDataEntity_GridTreeNode* aNode) {
    String key;
    TAxisContentItem* row = aNode ? aNode->AxisContentItem() : nullptr;
    if (!row || row->AxisContentList() != MainGrid()->AxisContentListY()) return key;
    const int y = row->ListIndex();
    TAxisContentList* X = MainGrid()->AxisContentListX();
    for (int x = 0; x < X->Count(); ++x)
        key += "#" + GetText(MainGrid()->CellMatris()->getCell(x, y));
    return key;
}

void TxoGrid::ClearExpandedStateAlreadySavedFlag(TObject*) {
    fExpandedStateAlreadySaved = false;
}

void TxoGrid::ExpandedStateSave(TOnConvertNodeToStringKey aEvent) {
    if (fExpandedStateAlreadySaved) return;
    fExpandedStateAlreadySaved = true;
    TDoLater::DoLater(MakeMethod(this, &TxoGrid::ClearExpandedStateAlreadySavedFlag), nullptr);
    fExpandStateStringList->Clear();
    EnsureFixed();
    TAxisContentList* rows = MainGrid()->AxisContentListY();
    TAxisWindowHold hold(MainGrid());
    for (int y = 0; y < rows->Count(); ++y) {
        TxoDataEntity_GridTreeNode* node = AxisContentItemToGridTreeNode(rows->getAxisContentItem(y));
        if (!node || !node->Expanded()) continue;
        const String key = aEvent ? aEvent(this, node) : _DefaultNodeToString(this, node);
        // The level is kept as the entry's object, as a number, never as a pointer to follow.
        fExpandStateStringList->AddObject(key, reinterpret_cast<TObject*>(intptr_t(node->GetLevel())));
    }
}

void TxoGrid::ExpandedStateRestore(TOnConvertNodeToStringKey aEvent) {
    const bool was = fExpandedStateAlreadySaved;
    fExpandedStateAlreadySaved = true;
    struct TEnd {
        bool& f;
        bool was;
        ~TEnd() { f = was; }
    } end{fExpandedStateAlreadySaved, was};
    EnsureFixed();
    ExpandInGridFromStringList(aEvent, 0, fExpandStateStringList.get());
}

// Expands every row whose node has that level and a saved key, then goes on with the next level
// (whose rows are present once their parents are expanded).
void TxoGrid::ExpandInGridFromStringList(const TOnConvertNodeToStringKey& aEvent, int aLevel,
                                         TStringList* aList) {
    for (int level = aLevel; aList; ++level) {
        std::unordered_set<String> keys;
        for (int i = 0; i < aList->Count(); ++i)
            if (reinterpret_cast<intptr_t>(aList->Objects(i)) == level) keys.insert(aList->Strings(i));
        if (keys.empty()) return;
        bool found = false;
        TAxisContentList* rows = MainGrid()->AxisContentListY();
        for (int y = 0; y < rows->Count(); ++y) {
            TxoDataEntity_GridTreeNode* node = AxisContentItemToGridTreeNode(rows->getAxisContentItem(y));
            if (!node || node->GetLevel() != level) continue;
            if (!keys.count(aEvent ? aEvent(this, node) : _DefaultNodeToString(this, node))) continue;
            // A node already expanded still counts, so that its saved children are restored too.
            found = true;
            if (!node->Expanded()) node->SetExpanded(true);
        }
        if (!found) return;
    }
}
