// Shared fixture of the grid component tests: a shown form with a TxoGrid, helpers to reach a
// cell's pixels and to drive the grid through real input.
#pragma once

#include "grid/xoGrid.h"
#include "platform/plForms.h"
#include "platform/plTestInput.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gridtest {

using TNode = TxoDataEntity_GridTreeNode;

// An application object a row stands for.
class TRowObject : public TObject {
public:
    std::vector<String> Texts;
};

struct GridFixture : ::testing::Test {
    std::unique_ptr<TForm> Form;
    TxoGrid* Grid = nullptr;
    // The rows' objects; a cell's text is its row object's text for the column.
    std::vector<std::unique_ptr<TRowObject>> Objects;
    // With a tree, the text of a node's cell: Texts[node's UserIntegerReference][column].
    std::vector<std::vector<String>> NodeTexts;

    void Make(int w = 500, int h = 300) {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, w, h);
        Grid = new TxoGrid(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetAlign(alClient);
        Grid->fInitContent = [this](TBabGridView_Custom*, TBabSimpleCellStringData* d) { FillText(d); };
    }

    void FillText(TBabSimpleCellStringData* d) {
        TBabCell* c = d->BabCell();
        if (c->IsFixed()) return;
        TxoGrid_Column* col = Grid->CellToColumn(c);
        if (!col) return;
        const int ci = col->Index();
        if (TNode* n = Grid->CellToNode(c)) {
            const int id = n->UserIntegerReference();
            if (id >= 0 && id < int(NodeTexts.size()) && ci < int(NodeTexts[size_t(id)].size()))
                d->SetString(NodeTexts[size_t(id)][size_t(ci)]);
            return;
        }
        if (auto* o = dynamic_cast<TRowObject*>(c->AxisContentItemY()->Value()))
            if (ci < int(o->Texts.size())) d->SetString(o->Texts[size_t(ci)]);
    }

    TxoGrid_Column* AddColumn(const String& header, int width, TColumnKind kind = tckSimpleEdit) {
        TxoGrid_Column* c = Grid->AddColumn();
        c->SetHeaderText(header);
        c->SetWidth(width);
        c->SetKind(kind);
        return c;
    }

    TAxisContentItem* AddRow(std::vector<String> texts) {
        Objects.push_back(std::make_unique<TRowObject>());
        Objects.back()->Texts = std::move(texts);
        return Grid->AddRow(Objects.back().get());
    }

    // A node of the grid's tree with the texts of its cells.
    TNode* AddNode(TNode* parent, std::vector<String> texts) {
        TNode* n = Grid->GetTree()->AddDataEntity(parent);
        n->SetUserIntegerReference(int(NodeTexts.size()));
        NodeTexts.push_back(texts);
        // The row's cells were made with the node; they take its texts now.
        if (TAxisContentItem* row = n->AxisContentItem())
            if (row->AxisContentList() == Grid->MainGrid()->AxisContentListY())
                for (size_t x = 0; x < texts.size(); ++x)
                    Grid->SetText(Grid->GetCell(int(x) + Grid->MainGrid()->FixedCols(), row->ListIndex()),
                                  texts[x]);
        return n;
    }

    void Show() {
        xo::test::ShowForm(Form.get());
        xo::test::Pump();
    }
    void Paint() {
        Grid->Invalidate();
        xo::test::Pump();
    }
    void TearDown() override {
        xo::test::ReleaseButtons();
        Form.reset();
        xo::test::Pump();
    }

    TBabCell* Cell(int x, int y) { return Grid->GetCell(x, y); }
    String Text(int x, int y) { return Grid->GetText(Cell(x, y)); }
    // The texts of column x of the root, row by row after the header.
    std::vector<String> ColumnTexts(int x) {
        std::vector<String> r;
        for (int y = Grid->MainGrid()->FixedRows(); y < Grid->CellCountY(); ++y)
            r.push_back(Text(x, y));
        return r;
    }
    static TPoint Mid(TBabCell* c) {
        const TRect r = c->VisibleRect_Untampered();
        return TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    TColor Pixel(int x, int y) { return xo::test::ShownPixel(Grid, x, y); }
    void Click(TBabCell* c) {
        const TPoint p = Mid(c);
        xo::test::Click(Grid, p.X, p.Y);
        xo::test::Pump();
    }
};

} // namespace gridtest
