// Sub-grids spawned per row: a column of kind sub-grid shows, in every non-fixed cell, a nested
// grid built from the named definition, and every such grid follows the definition's changes.
#include "test_grid_kit.h"

using namespace gridtest;
using namespace xo::test;

namespace {
struct GridSubGrids : GridFixture {
    TxoGrid_SubGrid* Def = nullptr;
    std::vector<TBabGridCell*> Spawned;
    int RowsPerNested = 2;

    void MakeWithSubGrid(TColumnKind kind = tckSubGrid) {
        Make(600, 400);
        Def = Grid->SubGrids()->Add();
        Def->SetName("Resources");
        Def->SetHasHeaders(true);
        for (auto [h, w] : std::vector<std::pair<const char*, int>>{{"Who", 60}, {"Units", 40}}) {
            TxoGrid_Column* c = Def->Columns()->Add();
            c->SetHeaderText(h);
            c->SetWidth(w);
        }
        AddColumn("Name", 100);
        TxoGrid_Column* sub = AddColumn("Resources", 120, kind);
        sub->SetSubGridName("resources"); // names match ignoring case
        Grid->fOninitSubGridContent = [this](TBabGridView_Custom*, TBabSubGridCellData* d) {
            TBabCell* c = d->BabCell();
            if (!c || c == Grid->MainGrid()) return;
            Spawned.push_back(c->AsGridCell());
            if (Grid->CellToColumn(c)->Kind() == tckSubTree) return; // the tree fills those
            for (int i = 0; i < RowsPerNested; ++i)
                Grid->AddRowInSubGrid(c, nullptr);
        };
    }
    TBabGridCell* Nested(int row) { return Cell(2, row) ? Cell(2, row)->AsGridCell() : nullptr; }
};
} // namespace

TEST_F(GridSubGrids, EveryNonFixedCellOfTheColumnIsANestedGridOfTheDefinition) {
    MakeWithSubGrid();
    for (int i = 0; i < 3; ++i)
        AddRow({"row" + std::to_string(i)});
    EXPECT_EQ(nullptr, Cell(2, 0)->AsGridCell()); // the header stays a leaf
    for (int y = 1; y <= 3; ++y) {
        TBabGridCell* g = Nested(y);
        ASSERT_NE(nullptr, g) << y;
        EXPECT_EQ(0, g->FixedCols());
        EXPECT_EQ(1, g->FixedRows());
        ASSERT_EQ(2, g->AxisContentListX()->Count());
        EXPECT_EQ(Def->Columns()->GetColumn(0), g->AxisContentListX()->Items(0)->Value());
        EXPECT_EQ(60, g->AxisContentListX()->Items(0)->UserSize());
        EXPECT_EQ(1 + RowsPerNested, g->AxisContentListY()->Count());
        String header;
        bool checked = false, isString = false;
        Grid->PreDrawGetStringAndSetAttributes(g->CellMatris()->getCell(0, 0), header, checked, isString);
        EXPECT_EQ("Who", header);
    }
    EXPECT_EQ(3u, Def->SpawnedGridCells().size());
    // A leaf has no rows to add.
    EXPECT_EQ(nullptr, Grid->AddRowInSubGrid(Cell(1, 1), nullptr));
    EXPECT_EQ(nullptr, Grid->AddRowInSubGrid(nullptr, nullptr));
    Show();
    EXPECT_GT(Nested(1)->DrawRect().Width(), 0);
}

TEST_F(GridSubGrids, NestedGridsFollowTheDefinition) {
    MakeWithSubGrid();
    for (int i = 0; i < 2; ++i)
        AddRow({"r"});
    ASSERT_NE(nullptr, Nested(1));
    ASSERT_NE(nullptr, Nested(2));
    // A new column reaches every nested grid.
    TxoGrid_Column* extra = Def->Columns()->Add();
    extra->SetWidth(30);
    Show();
    for (int y : {1, 2}) {
        ASSERT_EQ(3, Nested(y)->AxisContentListX()->Count());
        EXPECT_EQ(extra, Nested(y)->AxisContentListX()->Items(2)->Value());
    }
    // Moving a sub-grid column reorders the nested grids only.
    TxoGrid_Column* who = Def->Columns()->GetColumn(0);
    who->SetIndex(2);
    for (int y : {1, 2})
        EXPECT_EQ(who, Nested(y)->AxisContentListX()->Items(2)->Value());
    EXPECT_EQ(Grid->Columns()->GetColumn(0), Grid->MainGrid()->AxisContentListX()->Items(1)->Value());
    // Hiding and removing.
    who->SetHidden(true);
    Paint();
    for (int y : {1, 2})
        EXPECT_TRUE(Nested(y)->AxisContentListX()->Items(2)->Hide());
    Def->Columns()->Delete(0);
    for (int y : {1, 2})
        EXPECT_EQ(2, Nested(y)->AxisContentListX()->Count());
    // An info column and no headers.
    Def->SetHasInfoCol(true);
    Def->SetHasHeaders(false);
    Paint();
    for (int y : {1, 2}) {
        EXPECT_EQ(1, Nested(y)->FixedCols());
        EXPECT_EQ(0, Nested(y)->FixedRows());
        EXPECT_EQ(3, Nested(y)->AxisContentListX()->Count());
        EXPECT_EQ(RowsPerNested, Nested(y)->AxisContentListY()->Count());
    }
}

TEST_F(GridSubGrids, RemovedRowsAndDefinitionsLeaveNothingBehind) {
    MakeWithSubGrid();
    for (int i = 0; i < 3; ++i)
        AddRow({"r"});
    ASSERT_NE(nullptr, Nested(3));
    Show();
    Grid->MainGrid()->AxisContentListY()->Drop(2);
    EXPECT_EQ(2u, Def->SpawnedGridCells().size());
    // The definition goes: the nested grids lose its columns, no item names a freed column.
    Grid->SubGrids()->Delete(0);
    for (int y : {1, 2}) {
        TBabGridCell* g = Nested(y);
        ASSERT_NE(nullptr, g);
        EXPECT_EQ(0, g->AxisContentListX()->Count());
    }
    Paint();
    // A name that matches no definition gives an empty nested grid.
    AddRow({"late"});
    EXPECT_EQ(0, Nested(3)->AxisContentListX()->Count());
    Paint();
}

TEST_F(GridSubGrids, ContextSensitiveNamesAndSubTrees) {
    MakeWithSubGrid(tckSubTree);
    TxoGrid_SubGrid* other = Grid->SubGrids()->Add();
    other->SetName("Other");
    other->Columns()->Add()->SetWidth(25);
    Grid->Columns()->GetColumn(1)->SetOnContextSensitiveSubGrid(
        [](TxoGrid*, TAxisContentItem* y, TxoGrid_Column*, String& name) {
            if (y->ListIndex() == 2) name = "other";
        });
    AddRow({"a"});
    AddRow({"b"});
    ASSERT_NE(nullptr, Nested(1));
    EXPECT_EQ(2, Nested(1)->AxisContentListX()->Count());
    EXPECT_EQ(1, Nested(2)->AxisContentListX()->Count());
    EXPECT_EQ(other->Columns()->GetColumn(0), Nested(2)->AxisContentListX()->Items(0)->Value());
    // The nested grids of a sub-tree column show trees.
    TxoGridTree* tree = Grid->GetTreeInSubGrid(Nested(1));
    ASSERT_NE(nullptr, tree);
    EXPECT_TRUE(Grid->GetUseTreeInSubGrid(Nested(1)));
    TNode* n = tree->AddDataEntity(nullptr);
    EXPECT_EQ(2, Nested(1)->AxisContentListY()->Count()); // header and the node's row
    TBabCell* leaf = Nested(1)->CellMatris()->getCell(0, 1);
    EXPECT_EQ(n, Grid->CellToNode(leaf));
    EXPECT_EQ(nullptr, Grid->GetTreeInSubGrid(Cell(1, 1)));
    Show();
}
