// Tree printing: rows in walk order with their indentation (probed through a solid-coloured
// image per entity), start entity and row maximum, expand-all, hidden entities, the scaled used
// size, text placement without images, the context's origin and clip given back, and bad input.
#include "platform/plForms.h"
#include "platform/plPrinters.h"
#include "platform/plTestInput.h"
#include "printing/xoTreePrinting.h"
#include "tree/xoTree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {
const TColor kColors[] = {0x0000FF, 0x00C000, 0xFF0000, 0x00FFFF, 0xFF00FF, 0xFFFF00, 0x008080, 0x800080};
constexpr TColor kWhite = 0xFFFFFF;

class TreePrinting : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 300, 300);
        tree = new TxoTree(form.get());
        tree->SetParent(form.get());
        tree->SetAlign(alClient);
        xo::test::ShowForm(form.get());
        // root 1, root 2 (expanded: child 1, child 2), root 3; a grandchild under child 2, collapsed.
        r1 = Add(nullptr, "root 1", 0);
        r2 = Add(nullptr, "root 2", 1);
        c1 = Add(r2, "child 1", 2);
        c2 = Add(r2, "child 2", 3);
        gc = Add(c2, "grandchild", 4);
        r3 = Add(nullptr, "root 3", 5);
        r2->SetExpanded(true);
        xo::test::Pump();
    }
    void TearDown() override { form.reset(); }
    TxoDataEntity_Tree* Add(TxoDataEntity_Tree* parent, const String& text, int image) {
        TxoDataEntity_Tree* e = tree->AddDataEntity(parent);
        e->SetText(text);
        e->SetImageIndex(image);
        return e;
    }
    // Solid images 16 x 16, one colour each.
    void UseImages() {
        images = new TCustomImageList(form.get(), 16, 16);
        for (TColor c : kColors) {
            TBitmap b(16, 16);
            b.Canvas()->Brush()->SetColor(c);
            b.Canvas()->FillRect(TRect(0, 0, 16, 16));
            images->Add(&b);
        }
        tree->SetImages(images);
    }
    // The colour of the image printed at row i (18 high with 16-pixel images) at the scale, and
    // where it starts.
    struct Seen {
        TColor color;
        int left;
    };
    Seen RowImage(TImagePrinter& p, int row, double s, int x0 = 0, int y0 = 0) {
        const int y = y0 + int(Round(row * 18 * s + 8 * s));
        for (int x = x0; x < x0 + 400; ++x)
            if (TColor c = p.Pixels(x, y); c != kWhite) return {c, x - x0};
        return {kWhite, -1};
    }
    std::unique_ptr<TForm> form;
    TxoTree* tree = nullptr;
    TCustomImageList* images = nullptr;
    TxoDataEntity_Tree *r1, *r2, *c1, *c2, *gc, *r3;
};
} // namespace

TEST_F(TreePrinting, RowsInWalkOrderIndentedByLevel) {
    UseImages();
    struct Case {
        const char* name;
        double scale;
        TxoDataEntity_Tree* start;
        int rows;
        bool expandAll;
        std::vector<int> images; // image index per printed row
        std::vector<int> levels;
    } cases[] = {
        {"all", 1, nullptr, -1, false, {0, 1, 2, 3, 5}, {0, 0, 1, 1, 0}},
        {"from child 1, two rows", 1, c1, 2, false, {2, 3}, {1, 1}},
        {"expand all", 1, nullptr, -1, true, {0, 1, 2, 3, 4, 5}, {0, 0, 1, 1, 2, 0}},
        {"scale two", 2, nullptr, -1, false, {0, 1, 2, 3, 5}, {0, 0, 1, 1, 0}},
        {"from the grandchild with expand all", 1, gc, -1, true, {4, 5}, {2, 0}},
        {"a start under a collapsed node prints nothing", 1, gc, -1, false, {}, {}},
        {"no rows", 1, nullptr, 0, false, {}, {}},
        {"more rows than the tree has", 1, r3, 10, false, {5}, {0}},
    };
    for (const Case& k : cases) {
        TImagePrinter p(800, 600, 96);
        int rows = k.rows, w = 0, h = 0;
        TxoPrintTree::Print(tree, p.Handle(), 0, 0, k.scale, k.scale, 150, k.start, rows, k.expandAll, w, h);
        EXPECT_EQ(rows, int(k.images.size())) << k.name;
        EXPECT_EQ(w, int(Round(150 * k.scale))) << k.name;
        for (size_t i = 0; i < k.images.size(); ++i) {
            Seen s = RowImage(p, int(i), k.scale);
            EXPECT_EQ(s.color, kColors[k.images[i]]) << k.name << " row " << i;
            EXPECT_EQ(s.left, int(Round(k.levels[i] * tree->Indent() * k.scale))) << k.name << " row " << i;
        }
        // Nothing below the printed rows.
        EXPECT_EQ(RowImage(p, int(k.images.size()), k.scale).color, kWhite) << k.name;
    }
}

TEST_F(TreePrinting, UsedSizeClaimsTheRowsAskedFor) {
    // 18-pixel rows without images; the maximum claims its rows even where the tree ends
    // earlier, "all" claims the rows of the whole tree, also from a start row and from one
    // inside a collapsed entity (which prints nothing).
    struct Case {
        TxoDataEntity_Tree* start;
        int rows;
        bool expandAll;
        double sx, sy;
        int width, usedW, usedH, printed;
    } cases[] = {
        {nullptr, -1, false, 1, 1, 100, 100, 5 * 18, 5},
        {nullptr, -1, true, 2, 1, 100, 200, 6 * 18, 6},
        {c1, -1, false, 1, 2, 100, 100, 5 * 36, 3},
        {gc, -1, false, 1, 1, 100, 100, 5 * 18, 0},
        {gc, -1, true, 1, 1, 100, 100, 6 * 18, 2},
        {r3, -1, false, 1, 1, 100, 100, 5 * 18, 1},
        {r3, 4, false, 1, 1, 50, 50, 4 * 18, 1},
        {nullptr, 0, false, 1, 1, 100, 100, 0, 0},
        {nullptr, -1, false, 0.5, 0.5, 100, 50, 45, 5},
    };
    for (const Case& k : cases) {
        TImagePrinter p(400, 400, 96);
        int rows = k.rows, w = -1, h = -1;
        TxoPrintTree::Print(tree, p.Handle(), 0, 0, k.sx, k.sy, k.width, k.start, rows, k.expandAll, w, h);
        EXPECT_EQ(w, k.usedW) << k.rows << " " << k.usedH;
        EXPECT_EQ(h, k.usedH) << k.rows << " " << k.usedH;
        EXPECT_EQ(rows, k.printed) << k.rows << " " << k.usedH;
    }
    EXPECT_EQ(TxoPrintTree::CountRows(tree, false), 5);
    EXPECT_EQ(TxoPrintTree::CountRows(tree, true), 6);
}

TEST_F(TreePrinting, TextStartsAtTheIndentationWithoutImages) {
    TImagePrinter p(400, 200, 96);
    int rows = -1, w = 0, h = 0;
    TxoPrintTree::Print(tree, p.Handle(), 10, 20, 1, 1, 200, nullptr, rows, false, w, h);
    // Dark text pixels of each row begin at the row's indentation (plus the glyph's bearing).
    const int levels[] = {0, 0, 1, 1, 0};
    for (int row = 0; row < 5; ++row) {
        int first = -1;
        for (int x = 10; x < 210 && first < 0; ++x)
            for (int y = 20 + row * 18; y < 20 + row * 18 + 18; ++y)
                if (p.Pixels(x, y) != kWhite) {
                    first = x - 10;
                    break;
                }
        const int indent = levels[row] * tree->Indent();
        EXPECT_GE(first, indent) << row;
        EXPECT_LE(first, indent + 4) << row;
    }
    // Outside the block: nothing.
    for (int x = 0; x < 400; x += 3) EXPECT_EQ(p.Pixels(x, 15), kWhite);
}

TEST_F(TreePrinting, HiddenEntitiesPrintUnlessOnlyTheShownAreAsked) {
    UseImages();
    r2->SetHideNode(true);
    xo::test::Pump();
    for (bool shownOnly : {false, true}) {
        TImagePrinter p(400, 200, 96);
        int rows = -1, w = 0, h = 0;
        TxoDataEntity_Tree* next = r1;
        TxoPrintTree::Print(tree, p.Handle(), 0, 0, 1, 1, 200, nullptr, rows, false, w, h, shownOnly, &next);
        const std::vector<int> want = shownOnly ? std::vector<int>{0, 5} : std::vector<int>{0, 1, 2, 3, 5};
        EXPECT_EQ(rows, int(want.size()));
        for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(RowImage(p, int(i), 1).color, kColors[want[i]]) << i;
        EXPECT_EQ(next, nullptr); // the tree ended
    }
}

TEST_F(TreePrinting, NextRowIsWhereAFollowingBlockGoesOn) {
    UseImages();
    // Blocks of two rows, each from where the one before stopped, make up the whole tree.
    std::vector<TColor> seen;
    TxoDataEntity_Tree* start = nullptr;
    int blocks = 0;
    do {
        TImagePrinter p(400, 200, 96);
        int rows = 2, w = 0, h = 0;
        TxoDataEntity_Tree* next = nullptr;
        TxoPrintTree::Print(tree, p.Handle(), 0, 0, 1, 1, 200, start, rows, true, w, h, false, &next);
        for (int i = 0; i < rows; ++i) seen.push_back(RowImage(p, i, 1).color);
        start = next;
        ++blocks;
    } while (start && blocks < 10);
    EXPECT_EQ(blocks, 3);
    ASSERT_EQ(seen.size(), 6u);
    const int order[] = {0, 1, 2, 3, 4, 5};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(seen[size_t(i)], kColors[order[i]]) << i;
}

TEST_F(TreePrinting, ContextOriginAndClipAreGivenBack) {
    TImagePrinter p(400, 300, 96);
    HDC dc = p.Handle();
    SetViewportOrgEx(dc, 5, 7);
    HRGN mine = CreateRectRgn(0, 0, 300, 250);
    SelectClipRgn(dc, mine);
    int rows = -1, w = 0, h = 0;
    TxoPrintTree::Print(tree, dc, 20, 30, 1, 1, 100, nullptr, rows, false, w, h);
    TPoint o;
    GetViewportOrgEx(dc, &o);
    EXPECT_EQ(o.X, 5);
    EXPECT_EQ(o.Y, 7);
    HRGN now = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetClipRgn(dc, now), 1); // the caller's clip is still selected
    DeleteObject(now);
    DeleteObject(mine);
}

TEST_F(TreePrinting, BadInputRaisesOrPrintsNothing) {
    TImagePrinter p(100, 100, 96);
    int rows = -1, w = 0, h = 0;
    EXPECT_THROW(TxoPrintTree::Print(nullptr, p.Handle(), 0, 0, 1, 1, 100, nullptr, rows, false, w, h), Exception);
    EXPECT_THROW(TxoPrintTree::Print(tree, nullptr, 0, 0, 1, 1, 100, nullptr, rows, false, w, h), Exception);
    EXPECT_THROW(TxoPrintTree::Print(tree, p.Handle(), 0, 0, -1, 1, 100, nullptr, rows, false, w, h), Exception);
    EXPECT_THROW(TxoPrintTree::Print(tree, p.Handle(), 0, 0, 1, std::nan(""), 100, nullptr, rows, false, w, h),
                 Exception);
    // An entity of another tree.
    auto* other = new TxoTree(form.get());
    other->SetParent(form.get());
    TxoDataEntity_Tree* foreign = other->AddDataEntity(nullptr);
    EXPECT_THROW(TxoPrintTree::Print(tree, p.Handle(), 0, 0, 1, 1, 100, foreign, rows, false, w, h), Exception);
    // A negative width claims nothing; huge positions stay within the coordinates.
    rows = -1;
    TxoPrintTree::Print(tree, p.Handle(), INT32_MAX - 10, INT32_MAX - 10, 1, 1, -50, nullptr, rows, false, w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(rows, 5);
    // An empty tree.
    auto* empty = new TxoTree(form.get());
    empty->SetParent(form.get());
    rows = -1;
    TxoPrintTree::Print(empty, p.Handle(), 0, 0, 1, 1, 100, nullptr, rows, false, w, h);
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(h, 0);
}

TEST_F(TreePrinting, DeepTreePrintsWithoutRecursion) {
    // A chain 2,000 levels deep, all expanded, walks and counts without deep recursion.
    TxoDataEntity_Tree* parent = nullptr;
    tree->BeginUpdate();
    for (int i = 0; i < 2000; ++i) {
        parent = tree->AddDataEntity(parent);
        parent->SetText("n");
    }
    tree->EndUpdate();
    EXPECT_EQ(TxoPrintTree::CountRows(tree, true), 2000 + 6);
    TImagePrinter p(200, 200, 96);
    int rows = 8, w = 0, h = 0;
    TxoPrintTree::Print(tree, p.Handle(), 0, 0, 1, 1, 100, nullptr, rows, true, w, h);
    EXPECT_EQ(rows, 8);
}
