// Randomised runs of the grid's and the tree's printing interleaved with edits, scrolls, clicks
// and paints: blocks that go on from where the one before stopped print every row once, the
// counts agree with the content, and the controls are as before after every print (the grid's
// cells in their screen rectangles at once, before any paint).
#include "../common/xoTestSeed.h"
#include "../grid/test_grid_kit.h"

#include "platform/plPrinters.h"
#include "printing/xoGridPrinting.h"
#include "printing/xoTreePrinting.h"
#include "tree/xoTree.h"

#include <cstdio>
#include <random>
#include <utility>
#include <vector>

using namespace gridtest;

namespace {
struct PrintingRandomGrid : GridFixture {};
} // namespace

TEST_F(PrintingRandomGrid, BlocksCoverEveryShownRowOnceAndGiveTheGridBack) {
    const unsigned seed = xo::test::TestSeed(7u);
    std::printf("seed %u (XO_SEED=%u repeats this run)\n", seed, seed);
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return n <= 0 ? 0 : int(rng() % unsigned(n)); };
    Make(500, 300);
    AddColumn("A", 80);
    AddColumn("B", 120);
    for (int i = 0; i < 60; ++i) AddRow({"a" + std::to_string(i), "b"});
    Show();
    TAxisContentList* ys = Grid->MainGrid()->AxisContentListY();
    for (int step = 0; step < 50; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        switch (pick(6)) {
        case 0:
            AddRow({"new", std::to_string(step)});
            break;
        case 1: { // hide or show a row
            TAxisContentItem* it = ys->Items(1 + pick(ys->Count() - 1));
            it->SetHide(!it->Hide());
            break;
        }
        case 2:
            Grid->SetTopLeftCell(Cell(1, 1 + pick(Grid->CellCountY() - 1)));
            break;
        case 3:
            xo::test::Click(Grid, 5 + pick(Grid->Width() - 10), 5 + pick(Grid->Height() - 10));
            break;
        default: { // print every row in blocks, each going on after the last row that fitted
            Paint();
            const int top = Grid->MainGrid()->Top(), left = Grid->MainGrid()->Left();
            const TRect bounds = Grid->BoundsRect();
            // The screen rectangles of the cells, which the print must give back at once.
            // (The rows on the screen: the first shown row and those below it.)
            std::vector<std::pair<int, TRect>> screen;
            for (int r = Grid->MainGrid()->Top(); r < Grid->MainGrid()->Top() + 8 && r < Grid->CellCountY(); ++r)
                if (TBabCell* c = Cell(1, r); c && !ys->Items(r)->Hide()) screen.push_back({r, c->VisibleRect_Untampered()});
            int shown = 0;
            for (int r = 1; r < ys->Count(); ++r) shown += !ys->Items(r)->Hide();
            const double s = std::uniform_real_distribution<double>(0.4, 2.5)(rng);
            const int limit = int(60 * s) + pick(int(400 * s));
            TBabCell* start = nullptr;
            int total = 0, blocks = 0;
            for (;;) {
                TImagePrinter p(int(300 * s) + 10, limit + 10, 96);
                TAxisContentItem* last = nullptr;
                int w = 0, h = 0, printed = 0;
                TxoGridPrinting::Print(Grid, p.Handle(), 0, 0, s, s, start, -1, 220, w, h, -1, limit,
                                       [&](bool, int, TObject* o) { last = dynamic_cast<TAxisContentItem*>(o); },
                                       printed);
                EXPECT_LE(h, limit + 1);
                total += printed;
                ++blocks;
                if (!last || printed == 0) break;
                TBabCell* next = nullptr;
                for (int r = last->ListIndex() + 1; r < Grid->CellCountY() && !next; ++r)
                    if (!ys->Items(r)->Hide()) next = Cell(1, r);
                if (!next) break;
                start = next;
                ASSERT_LT(blocks, 200);
            }
            EXPECT_EQ(total, shown) << "scale " << s << " limit " << limit;
            EXPECT_EQ(Grid->MainGrid()->Top(), top);
            EXPECT_EQ(Grid->MainGrid()->Left(), left);
            EXPECT_EQ(Grid->BoundsRect(), bounds);
            EXPECT_FALSE(Grid->IsPrinting());
            for (auto& [r, rect] : screen)
                if (TBabCell* c = Cell(1, r)) { EXPECT_EQ(c->VisibleRect_Untampered(), rect) << "scale " << s << " row " << r; }
            break;
        }
        }
        Paint();
    }
}

TEST(PrintingRandomTree, BlocksFromTheNextRowMakeUpTheWholeTree) {
    const unsigned seed = xo::test::TestSeed(11u);
    std::printf("seed %u (XO_SEED=%u repeats this run)\n", seed, seed);
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return n <= 0 ? 0 : int(rng() % unsigned(n)); };
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 300, 300);
    auto* tree = new TxoTree(form.get());
    tree->SetParent(form.get());
    tree->SetAlign(alClient);
    xo::test::ShowForm(form.get());
    std::vector<TxoDataEntity_Tree*> all;
    for (int step = 0; step < 80; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        switch (pick(5)) {
        case 0:
        case 1: { // a new entity
            TxoDataEntity_Tree* parent = all.empty() || pick(3) == 0 ? nullptr : all[size_t(pick(int(all.size())))];
            TxoDataEntity_Tree* e = tree->AddDataEntity(parent);
            e->SetText("e" + std::to_string(step));
            all.push_back(e);
            break;
        }
        case 2:
            if (!all.empty()) {
                TxoDataEntity_Tree* e = all[size_t(pick(int(all.size())))];
                e->SetExpanded(!e->Expanded());
            }
            break;
        case 3:
            if (!all.empty()) tree->SetTopItem(all[size_t(pick(int(all.size())))]);
            xo::test::Click(tree, 5 + pick(200), 5 + pick(200));
            break;
        default: {
            const bool expandAll = pick(2);
            const int per = 1 + pick(6);
            const double s = std::uniform_real_distribution<double>(0.5, 2)(rng);
            int total = 0, blocks = 0;
            TxoDataEntity_Tree* start = nullptr;
            do {
                TImagePrinter p(300, 300, 96);
                int rows = per, w = 0, h = 0;
                TxoDataEntity_Tree* next = nullptr;
                TxoPrintTree::Print(tree, p.Handle(), 0, 0, s, s, 100, start, rows, expandAll, w, h, false, &next);
                EXPECT_LE(rows, per);
                EXPECT_EQ(h, int(Round(TxoPrintTree::RowHeightOf(tree) * per * s)));
                total += rows;
                start = next;
                ASSERT_LT(++blocks, 1000);
            } while (start);
            EXPECT_EQ(total, TxoPrintTree::CountRows(tree, expandAll));
            break;
        }
        }
        xo::test::Pump();
    }
}
