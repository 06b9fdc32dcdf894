// Printing of a grid: a block of rows from a start cell, at a position and scale, as wide as
// asked, reporting the device size used, the rows printed and, through a callback, the last row
// that fitted above a bottom limit. The grid lays itself out and paints through its own code
// (the offscreen paint's print path); its size, scroll position and font are given back.
//
//   int usedW = 0, usedH = 0, rows = 0;
//   TxoGridPrinting::Print(grid, printer.Handle(), 0, 0, 2, 2, nullptr, -1, 400, usedW, usedH,
//                          -1, -1, nullptr, rows);
#pragma once

#include "platform/plGraphics.h"
#include "platform/plTypes.h"

#include <functional>

class TxoGrid;
class TBabCell;

// Output passed the bottom limit; theContextObject is the row item (TAxisContentItem) of the
// last row that fitted. The same callback type as the other printing units.
using TOnSizeCallBack = std::function<void(bool IsWidthNotHeight, int theRightOrBottomValue, TObject* theContextObject)>;

class TxoGridPrinting : public TObject {
public:
    TxoGridPrinting() = delete;

    // Prints aNumOfRows rows (negative: all from aTopLeft's row on, as far as the measuring print
    // reaches) from aTopLeft (none: the first cell after the fixed ones) at device (x, y), scaled
    // by xScale and yScale (device pixels per grid pixel), aWidthInPixels grid pixels wide.
    // theUsedWidth and theUsedHeight answer the device size used, OutPrintedRows the rows printed.
    // With a size callback and limits other than (-1, -1), a row whose bottom passes
    // theCallBackBottom (device y) is not printed and the callback gets the last row that
    // fitted. The grid is given back as it was, also when printing raises. Raises Exception for
    // a missing grid or context, a cell of another grid or a scale that is not a number from 0 to
    // 1000.
    static void Print(TxoGrid* aGrid, HDC aHDC, int x, int y, double xScale, double yScale, TBabCell* aTopLeft,
                      int aNumOfRows, int aWidthInPixels, int& theUsedWidth, int& theUsedHeight, int theCallBackRight,
                      int theCallBackBottom, const TOnSizeCallBack& theSizeCallBackEvent, int& OutPrintedRows);
    // The same, leaving the grid in its print state: the caller calls ResetAfterPrint, also
    // when this raises.
    static void BeforePrintAndPrint(TxoGrid* aGrid, HDC aHDC, int x, int y, double xScale, double yScale,
                                    TBabCell* aTopLeft, int aNumOfRows, int aWidthInPixels, int& theUsedWidth,
                                    int& theUsedHeight, int theCallBackRight, int theCallBackBottom,
                                    const TOnSizeCallBack& theSizeCallBackEvent, int& OutPrintedRows);
    // Gives the grid back its scroll position, font size and bounds and ends its print state;
    // nothing for a grid that is not in a print of this unit.
    static void ResetAfterPrint(TxoGrid* aGrid);
};
