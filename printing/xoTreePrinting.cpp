// Tree printing: walks the entities depth first (children of expanded entities, or of all with
// expand-all) from the start entity and draws one row per entity, indented by level, onto a
// canvas attached to the device context.
#include "printing/xoTreePrinting.h"

#include "foundation/xoGraphStuff.h"
#include "foundation/xoOffscreenPaint.h"
#include "gantt/xoGant.h"
#include "platform/plScopeGuard.h"
#include "tree/xoTree.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
int RoundClamped(double v) { return int(Round(std::clamp(v, -1e9, 1e9))); }

void CheckScale(double s) {
    if (!(s >= 0 && s <= TxoOffscreenPaint::kMaxPrintScale)) throw Exception("Invalid print scale");
}

TxoDataEntity_Tree* EntityAt(TxoDataList* aList, int i) { return dynamic_cast<TxoDataEntity_Tree*>(aList->Items(i)); }

// Depth-first walk over the entities from a point in the tree. Frames hold a list and the
// position of the next entity to look at in it; an explicit stack keeps deep trees off the call
// stack.
struct TWalkFrame {
    TxoDataList* list;
    int pos;
};
} // namespace

int TxoPrintTree::RowHeightOf(TxoTree_ComBasic* theTree) {
    if (!theTree) return 18;
    if (auto* g = dynamic_cast<TGantTree*>(theTree); g && g->Gant()) return std::max(1, g->Gant()->RowHeight());
    if (TCustomImageList* images = theTree->Images()) return std::max(1, images->Height() + 2);
    return 18;
}

void TxoPrintTree::Print(TxoTree_ComBasic* theTree, HDC aHDC, int x, int y, double xScale, double yScale, int theWidth,
                         TxoDataEntity_Tree* theStartRow, int& theRowsToPrint, bool theExpandAll, int& theUsedWidth,
                         int& theUsedHeight, bool theShownOnly, TxoDataEntity_Tree** theNextRow) {
    if (!theTree) throw Exception("No tree to print");
    if (!aHDC) throw Exception("Print needs a device context");
    CheckScale(xScale);
    CheckScale(yScale);
    if (theStartRow && theStartRow->Tree() != theTree) throw Exception("The start row is not an entity of this tree");
    TxoPrintTree printer;
    printer.fShownOnly = theShownOnly;
    printer.fBlockHeight = theNextRow != nullptr;
    printer.PrintDynamic(theTree, aHDC, x, y, xScale, yScale, theWidth, theStartRow, theRowsToPrint, theExpandAll,
                         theUsedWidth, theUsedHeight);
    if (theNextRow) *theNextRow = printer.fNextRow;
}

bool TxoPrintTree::ChildrenPrint(TxoDataEntity_Tree* anEntity) const {
    return (anEntity->Expanded() || fExpandAll) && anEntity->ChildCount() > 0;
}

int TxoPrintTree::CountList(TxoDataList* aList) {
    // Iterative, for deep trees; an int count saturates rather than overflowing.
    int64_t rows = 0;
    std::vector<TWalkFrame> stack{{aList, 0}};
    while (!stack.empty()) {
        TWalkFrame& f = stack.back();
        if (!f.list || f.pos >= f.list->Count()) {
            stack.pop_back();
            continue;
        }
        TxoDataEntity_Tree* e = EntityAt(f.list, f.pos++);
        if (!e || (fShownOnly && e->HideNode())) continue;
        ++rows;
        if (ChildrenPrint(e)) stack.push_back({e->SubDataList(), 0});
    }
    return int(std::min<int64_t>(rows, INT32_MAX));
}

int TxoPrintTree::CountRows(TxoTree_ComBasic* theTree, bool theExpandAll, bool theShownOnly) {
    if (!theTree) return 0;
    TxoPrintTree t;
    t.fTree = theTree;
    t.fExpandAll = theExpandAll;
    t.fShownOnly = theShownOnly;
    return t.CountList(theTree->RootDataEntities());
}

int TxoPrintTree::CalcRowsToPrint(int theRowsToPrint) {
    if (theRowsToPrint >= 0) return theRowsToPrint;
    return CountList(fTree->RootDataEntities());
}

void TxoPrintTree::PrintDynamic(TxoTree_ComBasic* theTree, HDC aHDC, int x, int y, double xScale, double yScale,
                                int theWidth, TxoDataEntity_Tree* theStartRow, int& theRowsToPrint, bool theExpandAll,
                                int& theUsedWidth, int& theUsedHeight) {
    FPrintx = x;
    FPrinty = y;
    FPrintScalex = xScale == 0 ? 1 : xScale;
    FPrintScaley = yScale == 0 ? 1 : yScale;
    fExpandAll = theExpandAll;
    fStartRow = theStartRow;
    fTree = theTree;
    fRowHeight = RowHeightOf(theTree);
    // Rows counted from the whole tree claim the height of all of them, as the caller asked for
    // all; the walk itself prints from the start row.
    const int rows = CalcRowsToPrint(theRowsToPrint);
    fRowsToPrint = theRowsToPrint;

    TCanvas canvas;
    TPoint oldOrigin;
    OffsetViewportOrgEx(aHDC, x, y, &oldOrigin);
    // The caller's clip comes back with the context's saved state; the canvas lets go of the
    // context before that.
    const int savedDC = SaveDC(aHDC);
    HRGN clip = nullptr;
    xo::ScopeExit restore([&] {
        canvas.SetHandle(nullptr);
        fTemporaryPrintingCanvas = nullptr;
        if (savedDC) RestoreDC(aHDC, savedDC);
        if (clip) DeleteObject(clip);
        SetViewportOrgEx(aHDC, oldOrigin.X, oldOrigin.Y);
    });
    canvas.SetHandle(aHDC);
    fTemporaryPrintingCanvas = &canvas;
    fFontScale = TxoOffscreenPaint::GetFontScale(&canvas);

    theUsedWidth = RoundClamped(double(std::max(0, theWidth)) * FPrintScalex);
    theUsedHeight = RoundClamped(double(fRowHeight) * rows * FPrintScaley);
    clip = CreateRectRgn(x, y, RoundClamped(double(x) + theUsedWidth), RoundClamped(double(y) + theUsedHeight));
    SelectClipRgn(aHDC, clip);

    PrintRows();
    theRowsToPrint = fRowCount;
    // A block layout ("all rows" from a start row) takes the rows printed: the rows before
    // the start row are not on this block.
    if (fRowsToPrint < 0 && fBlockHeight) theUsedHeight = RoundClamped(double(fRowHeight) * fRowCount * FPrintScaley);
}

void TxoPrintTree::PrintRows() {
    fRowCount = 0;
    fPrintStarted = false;
    fNextRow = nullptr;
    fDone = false;
    std::vector<TWalkFrame> stack;
    if (fStartRow) {
        // Straight to the start entity: it prints only when the walk from the roots would reach
        // it, that is when every ancestor shows its children.
        std::vector<TxoDataEntity_Tree*> path;
        for (TxoDataEntity_Tree* e = fStartRow; e; e = e->ParentNode()) path.push_back(e);
        for (size_t i = 1; i < path.size(); ++i)
            if (!ChildrenPrint(path[i])) return;
        if (fShownOnly)
            for (TxoDataEntity_Tree* e : path)
                if (e->HideNode()) return;
        for (auto it = path.rbegin(); it != path.rend(); ++it) {
            TxoDataEntity_Tree* e = *it;
            stack.push_back({e->GetDataList(), std::max(0, e->ListIndex()) + 1});
        }
        if (!printItem(fStartRow)) return;
        if (ChildrenPrint(fStartRow)) stack.push_back({fStartRow->SubDataList(), 0});
    } else {
        stack.push_back({fTree->RootDataEntities(), 0});
    }
    while (!stack.empty()) {
        TWalkFrame& f = stack.back();
        if (!f.list || f.pos >= f.list->Count()) {
            stack.pop_back();
            continue;
        }
        TxoDataEntity_Tree* e = EntityAt(f.list, f.pos++);
        if (!e || (fShownOnly && e->HideNode())) continue;
        if (!printItem(e)) return;
        if (ChildrenPrint(e)) stack.push_back({e->SubDataList(), 0});
    }
}

bool TxoPrintTree::CheckIfItemShouldPrint(TxoDataEntity_Tree* anEntity) {
    if (!fPrintStarted) {
        if (fStartRow && anEntity != fStartRow) return false;
        fPrintStarted = true;
    }
    return fRowsToPrint < 0 || fRowCount < fRowsToPrint;
}

bool TxoPrintTree::printItem(TxoDataEntity_Tree* anEntity) {
    if (CheckIfItemShouldPrint(anEntity)) {
        DrawRow(anEntity);
        ++fRowCount;
        return true;
    }
    // The first entity refused for the maximum is where a following block goes on; nothing
    // after it prints, so the walk ends.
    if (fPrintStarted) {
        fNextRow = anEntity;
        return false;
    }
    return true;
}

void TxoPrintTree::DrawRow(TxoDataEntity_Tree* anEntity) {
    TCanvas* c = fTemporaryPrintingCanvas;
    const int top = RoundClamped(double(fRowCount) * fRowHeight * FPrintScaley);
    int left = RoundClamped(double(anEntity->Level()) * fTree->Indent() * FPrintScalex);
    if (TCustomImageList* images = fTree->Images()) {
        const int w = RoundClamped(images->Width() * FPrintScalex), h = RoundClamped(images->Height() * FPrintScaley);
        PrintBitmap_ImageList(c, TRect(left, top, left + w, top + h), images, anEntity->ImageIndex());
        left += w + 3;
    }
    TFont* font = c->Font();
    font->Assign(fTree->Font());
    if (!anEntity->FontName().empty()) font->SetName(anEntity->FontName());
    font->SetStyle(anEntity->FontStyle());
    // The device's resolution is taken out of the size first, as the painted views do, so the
    // text keeps its size relative to the rows at any resolution.
    font->SetSize(std::max(1, RoundClamped(fTree->Font()->Size() * fFontScale * FPrintScaley)));
    c->Brush()->SetStyle(bsClear);
    c->TextOut(left, top, anEntity->Text());
}
