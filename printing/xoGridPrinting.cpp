// Grid printing: the grid is sized for the block, printed once outside the page to learn where
// each row ends at the print's scale, then sized to the rows that fit and printed in place.
#include "printing/xoGridPrinting.h"

#include "grid/xoGrid.h"
#include "platform/plScaledDC.h"
#include "platform/plScopeGuard.h"

#include <algorithm>
#include <cmath>

namespace {
// What a print changed, for ResetAfterPrint; one grid print at a time.
struct TSaved {
    TxoGrid* grid = nullptr;
    int top = 0, left = 0;
    int fontSize = 0;
    int canvasFontSize = 0;
    TRect bounds;
};
TSaved gSaved;

int Scaled(double v, double s) { return int(Round(std::clamp(v * s, -1e9, 1e9))); }

void CheckScale(double s) {
    if (!(s >= 0 && s <= TxoOffscreenPaint::kMaxPrintScale)) throw Exception("Invalid print scale");
}

// The grid, or a component it goes with (the chart it is part of), was freed by a handler of the
// print (OnPrintResizeFont): the print stops, and nothing is given back to a grid on its way out.
bool GridGoing(TComponent* c) {
    for (; c; c = c->Owner())
        if (c->ComponentState().Contains(csDestroying)) return true;
    return false;
}

// The first column that is not hidden, or -1.
int FirstShownColumn(TBabGridCellForViewer* root) {
    TAxisContentList* xs = root->AxisContentListX();
    for (int i = 0; i < xs->Count(); ++i)
        if (TAxisContentItem* it = xs->getAxisContentItem(i); it && !it->Hide()) return i;
    return -1;
}
} // namespace

void TxoGridPrinting::Print(TxoGrid* aGrid, HDC aHDC, int x, int y, double xScale, double yScale, TBabCell* aTopLeft,
                            int aNumOfRows, int aWidthInPixels, int& theUsedWidth, int& theUsedHeight,
                            int theCallBackRight, int theCallBackBottom, const TOnSizeCallBack& theSizeCallBackEvent,
                            int& OutPrintedRows) {
    const xo::TComponentHold hold(aGrid); // freed by a handler meanwhile, it goes after the reset
    xo::ScopeExit reset([&] { ResetAfterPrint(aGrid); });
    BeforePrintAndPrint(aGrid, aHDC, x, y, xScale, yScale, aTopLeft, aNumOfRows, aWidthInPixels, theUsedWidth,
                        theUsedHeight, theCallBackRight, theCallBackBottom, theSizeCallBackEvent, OutPrintedRows);
}

void TxoGridPrinting::BeforePrintAndPrint(TxoGrid* aGrid, HDC aHDC, int x, int y, double xScale, double yScale,
                                          TBabCell* aTopLeft, int aNumOfRows, int aWidthInPixels, int& theUsedWidth,
                                          int& theUsedHeight, int theCallBackRight, int theCallBackBottom,
                                          const TOnSizeCallBack& theSizeCallBackEvent, int& OutPrintedRows) {
    OutPrintedRows = 0;
    if (!aGrid) throw Exception("No grid to print");
    if (!aHDC) throw Exception("Print needs a device context");
    CheckScale(xScale);
    CheckScale(yScale);
    if (gSaved.grid && gSaved.grid != aGrid) throw Exception("Another grid is being printed");
    const double sx = xScale == 0 ? 1 : xScale, sy = yScale == 0 ? 1 : yScale;
    const xo::TComponentHold hold(aGrid);
    TBabGridCellForViewer* root = aGrid->MainGrid();
    if (aTopLeft && aTopLeft->GetViewerGridCell() != root) throw Exception("The cell is not a cell of this grid");

    const int w = Scaled(std::max(0, aWidthInPixels), sx);
    TAxisContentItem* lastFitting = nullptr;
    int H = 10000;
    bool limit = false;
    if (theSizeCallBackEvent) {
        H = std::max(10000, theCallBackBottom >= INT32_MAX - 100 ? INT32_MAX : theCallBackBottom + 100);
        limit = !(theCallBackRight == -1 && theCallBackBottom == -1);
    }
    // The measuring print stays within the coordinates a device takes.
    H = std::min(H, 1 << 26);

    if (!gSaved.grid) {
        aGrid->BeginPrint();
        gSaved.grid = aGrid;
        gSaved.top = root->Top();
        gSaved.left = root->Left();
        gSaved.fontSize = aGrid->Font()->Size();
        gSaved.canvasFontSize = aGrid->OffscreenCanvas()->Font()->Size();
        gSaved.bounds = aGrid->BoundsRect();
    }
    const TRect b = gSaved.bounds;

    if (aTopLeft)
        aGrid->SetTopLeftCell(aTopLeft);
    else {
        aGrid->EnsureFixed();
        root->SetLeft(root->FixedCols());
        root->SetTop(root->FixedRows());
    }
    // Laid out tall enough that the rows reach H device pixels also at a scale below 1 (rows
    // the measure does not reach would end the block without a report, and be lost between
    // pages).
    const int measureH = sy < 1 ? int(std::min(std::ceil(H / sy), double(1 << 26))) : H;
    aGrid->SetSizeDontTell(TRect(b.Left, b.Top, b.Left + w, b.Top + measureH));
    aGrid->InternalSetPrintScalex(sx);
    aGrid->InternalSetPrintScaley(sy);
    aGrid->PrintResizeFont();
    theUsedWidth = theUsedHeight = 0;
    if (GridGoing(aGrid)) {
        gSaved = TSaved{}; // nothing to give back to a grid on its way out
        return;
    }
    // In the grid's own coordinates: the root's cells are placed from its draw rectangle.
    root->CalcVisibleArea(TRect(0, 0, w, measureH));

    // Measuring print, off the page: afterwards every drawn cell knows its rectangle at the
    // print's scale.
    aGrid->Print(aHDC, -1000 - w, -measureH, sx, sy, false);
    if (GridGoing(aGrid)) {
        gSaved = TSaved{}; // nothing to give back to a grid on its way out
        return;
    }

    // The rows of the block: those the measuring print placed, up to the count and the limit.
    TAxisContentList* ys = root->AxisContentListY();
    const int rowCount = ys->Count();
    const int col = FirstShownColumn(root);
    TBabCell* topLeft = aGrid->TopLeftCell();
    const int start = topLeft && topLeft->AxisContentItemY() ? topLeft->AxisContentItemY()->ListIndex() : 0;
    int counted = 0, bottom = 0, previous = 0;
    for (int i = 0;; ++i) {
        if (aNumOfRows >= 0 ? counted >= aNumOfRows : start + i >= rowCount) break;
        const int r = start + i;
        if (r >= rowCount) {
            // Past the last row empty rows fill up the count, as far as the measured height.
            const int next = bottom + Scaled(20, sy);
            if (next > H || (limit && y + next > theCallBackBottom)) break;
            bottom = next;
            ++counted;
            continue;
        }
        TAxisContentItem* item = ys->getAxisContentItem(r);
        if (!item) break;
        if (item->Hide()) {
            ++counted;
            continue;
        }
        TBabCell* cell = col >= 0 ? root->CellMatris()->getCell(col, r) : nullptr;
        const int cellBottom = cell ? cell->VisibleRect_Untampered().Bottom : -1;
        // A row the measuring print did not reach (no rectangle, or one left from an earlier
        // paint above the rows before it) ends the block.
        if (cellBottom <= 0 || cellBottom <= bottom) break;
        bottom = cellBottom;
        ++counted;
        ++OutPrintedRows;
        if (limit && y + bottom > theCallBackBottom) {
            // The callback hears the bottom that did not fit; the block ends at the row before.
            limit = false;
            --OutPrintedRows;
            const int over = bottom;
            bottom = previous;
            theSizeCallBackEvent(false, over, lastFitting);
            break;
        }
        lastFitting = item;
        previous = bottom;
    }

    theUsedWidth = w;
    if (bottom < 1) {
        theUsedHeight = 0;
        return;
    }
    bottom += 1;
    theUsedHeight = bottom;
    if (w < 1) return; // nothing to show in a block without width
    const int gridW = Scaled(w, 1 / sx), gridH = Scaled(bottom, 1 / sy);
    if (sx >= 1 && sy >= 1) {
        // The grid lays out over its size in grid pixels and clips to it in device pixels: at a
        // scale of 1 or more the device size covers both.
        aGrid->SetSizeDontTell(TRect(b.Left, b.Top, b.Left + w, b.Top + bottom));
        root->CalcVisibleArea(TRect(0, 0, gridW, gridH));
        aGrid->Print(aHDC, x, y, sx, sy, false);
        return;
    }
    // Below a scale of 1 the grid's size in grid pixels is the larger, and the grid lays out
    // and clips in its own size: it prints at scale 1, at its size in grid pixels, through a
    // device context scaled to the print. Its clip then ends where the block ends on the
    // device, and its text stays text.
    aGrid->SetSizeDontTell(TRect(b.Left, b.Top, b.Left + gridW, b.Top + gridH));
    root->CalcVisibleArea(TRect(0, 0, gridW, gridH));
    TScaledDC scaled(aHDC, x, y, sx, sy);
    if (scaled.Handle()) aGrid->Print(scaled.Handle(), 0, 0, 1, 1, false);
}

void TxoGridPrinting::ResetAfterPrint(TxoGrid* aGrid) {
    if (!aGrid || gSaved.grid != aGrid) return;
    const TSaved s = gSaved;
    gSaved = TSaved{};
    if (GridGoing(aGrid)) return;
    TBabGridCellForViewer* root = aGrid->MainGrid();
    root->SetTop(s.top);
    root->SetLeft(s.left);
    aGrid->Font()->SetSize(s.fontSize);
    aGrid->OffscreenCanvas()->Font()->SetSize(s.canvasFontSize);
    aGrid->SetSizeDontTell(s.bounds);
    aGrid->EndPrint();
    root->CalcVisibleArea(TRect(0, 0, s.bounds.Right - s.bounds.Left, s.bounds.Bottom - s.bounds.Top));
    // The cells hold the rectangles the print drew them in until the grid draws for the screen:
    // it does so now (into its offscreen image), so that a click before the next paint hits
    // the cell that is on the screen there. A caller that keeps the grid in print mode (the
    // Gantt chart's print) gets this when it ends its own print.
    if (!aGrid->IsPrinting()) static_cast<TxoOffscreenPaint*>(aGrid)->OffscreenPaint();
    aGrid->Invalidate();
}
