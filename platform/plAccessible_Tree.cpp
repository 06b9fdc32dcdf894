// The platform's tree view as assistive technology sees it (a tree of one column whose rows are
// the nodes shown), and controls seen as a single named element.
#include "platform/plAccessible.h"

#include "platform/internal/plComCtrlsGlue.h"
#include "platform/plComCtrls.h"

namespace xo {

namespace {

// Presents a tree view as a grid of one column whose rows are tree nodes. Every row lookup goes
// through TTreeViewAccess (RowCount, RowNode, RowOf), and fBeforeRead runs before each such
// lookup.
class TTreeViewContent : public TAccessibleContent {
public:
    TTreeViewContent(TCustomTreeView* aTree, String aName, std::function<void()> aBeforeRead)
        : fTree(aTree), fName(std::move(aName)), fBeforeRead(std::move(aBeforeRead)) {}

    TAccessibleRole Role() override { return TAccessibleRole::Tree; }
    String DefaultName() override { return fName; }
    int RowCount() override {
        Prepare();
        return TTreeViewAccess::RowCount(fTree);
    }
    int ColumnCount() override { return 1; }
    String CellText(int aRow, int aColumn) override {
        TTreeNode* n = Node(aRow, aColumn);
        return n ? n->Text() : String();
    }
    TAccessibleCellState CellState(int aRow, int aColumn) override {
        TAccessibleCellState s;
        TTreeNode* n = Node(aRow, aColumn);
        if (!n) return s;
        s.Selected = n->Selected();
        s.Current = fTree->Selected() == n;
        s.Editable = !fTree->ReadOnly();
        s.Expandable = n->HasChildren();
        s.Expanded = n->Expanded();
        s.Level = n->Level();
        // A row is reported offscreen when the node has no display rectangle or when its rectangle
        // lies wholly above or below the client area.
        s.Offscreen = n->DisplayRect(false).IsEmpty() || !RowShown(n);
        return s;
    }
    TRect CellRect(int aRow, int aColumn) override {
        TTreeNode* n = Node(aRow, aColumn);
        // Rows scrolled out of the client area get an empty rectangle rather than their off-view
        // position.
        return n && RowShown(n) ? n->DisplayRect(false) : TRect();
    }
    // The selected node is the current cell. The result is false when nothing is selected or when
    // RowOf finds no row for the selected node.
    bool CurrentCell(int& aRow, int& aColumn) override {
        Prepare();
        TTreeNode* n = fTree->Selected();
        const int r = n ? TTreeViewAccess::RowOf(fTree, n) : -1;
        if (r < 0) return false;
        aRow = r;
        aColumn = 0;
        return true;
    }
    // The result is false when no node lies at the point, or when that node has no row.
    bool CellAt(TPoint aPos, int& aRow, int& aColumn) override {
        Prepare();
        TTreeNode* n = fTree->GetNodeAt(aPos.X, aPos.Y);
        const int r = n ? TTreeViewAccess::RowOf(fTree, n) : -1;
        if (r < 0) return false;
        aRow = r;
        aColumn = 0;
        return true;
    }
    // Only the current cell is reported, so the list holds at most one entry. It is empty when
    // aMax is zero or less, or when nothing is selected.
    std::vector<std::pair<int, int>> SelectedCells(int aMax) override {
        int r = -1, c = -1;
        if (aMax > 0 && CurrentCell(r, c)) return {{r, c}};
        return {};
    }
    bool SetCurrentCell(int aRow, int aColumn) override {
        TTreeNode* n = Node(aRow, aColumn);
        if (!n) return false;
        fTree->SetSelected(n);
        // Success is read back from the tree instead of being assumed from the call.
        return fTree->Selected() == n;
    }
    bool SetExpanded(int aRow, bool aExpanded) override {
        TTreeNode* n = Node(aRow, 0);
        // Leaf nodes and rows that have no node report false, and nothing changes.
        if (!n || !n->HasChildren()) return false;
        n->SetExpanded(aExpanded);
        return true;
    }

private:
    // Runs the caller's hook, if one was given, before rows are read. RowCount, CurrentCell,
    // CellAt and Node all go through here.
    void Prepare() {
        if (fBeforeRead) fBeforeRead();
    }
    TTreeNode* Node(int aRow, int aColumn) {
        // Only column 0 exists. Negative rows are rejected before the hook runs, and the upper
        // bound is left to RowNode.
        if (aColumn != 0 || aRow < 0) return nullptr;
        Prepare();
        return TTreeViewAccess::RowNode(fTree, aRow);
    }
    // Whether the node's row lies within the client area.
    bool RowShown(TTreeNode* n) {
        const TRect r = n->DisplayRect(false);
        // Partly visible rows count as shown. With ClientHeight 200, a row with Top 190 and Bottom
        // 210 is shown, but one with Top 200 is not.
        return !r.IsEmpty() && r.Bottom > 0 && r.Top < fTree->ClientHeight();
    }

    TCustomTreeView* fTree;
    String fName;
    std::function<void()> fBeforeRead;
};

} // namespace

std::unique_ptr<TAccessibleContent> MakeTreeViewContent(TCustomTreeView* aTree, String aDefaultName,
                                                         std::function<void()> aBeforeRead) {
    // A null tree yields no content at all.
    if (!aTree) return nullptr;
    return std::make_unique<TTreeViewContent>(aTree, std::move(aDefaultName), std::move(aBeforeRead));
}

namespace {
// Role and name are fixed at construction. The value is fetched from the callback on each read,
// and it is an empty string when there is no callback.
class TNamedContent : public TAccessibleContent {
public:
    TNamedContent(TAccessibleRole aRole, String aName, std::function<String()> aValue)
        : fRole(aRole), fName(std::move(aName)), fValue(std::move(aValue)) {}
    TAccessibleRole Role() override { return fRole; }
    String DefaultName() override { return fName; }
    String ValueText() override { return fValue ? fValue() : String(); }

private:
    TAccessibleRole fRole;
    String fName;
    std::function<String()> fValue;
};
} // namespace

std::unique_ptr<TAccessibleContent> MakeNamedContent(TAccessibleRole aRole, String aDefaultName,
                                                     std::function<String()> aValue) {
    return std::make_unique<TNamedContent>(aRole, std::move(aDefaultName), std::move(aValue));
}

// The platform's own controls, asked after the factories of the layers above.
std::unique_ptr<TAccessibleContent> PlatformAccessibleContent(TWinControl* aControl) {
    auto* tree = dynamic_cast<TCustomTreeView*>(aControl);
    // Only tree views are handled here; any other control gets nullptr.
    return tree ? MakeTreeViewContent(tree, "Tree") : nullptr;
}

} // namespace xo
