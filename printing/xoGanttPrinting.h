// Printing of a Gantt chart: the tree on the left, the date scale for a chosen time range and
// pixel length, and the Gantt area with its rows, items and links, scaled, through the same
// paint code as the screen.
//
//   int usedW = 0, usedH = 0;
//   TxoPrintGantt::Print(gantt, printer.Handle(), 0, 0, 2, 2, 200, nullptr, -1, false, start, stop,
//                        700, 45, usedW, usedH, -1, -1, nullptr);
//
// Page by page: assign the chart's OnPrintToHdcNewPage. It is raised before every page with the
// page number; it sets the page's bottom limit (pageHeight, a device y coordinate), may set
// HdcToUseOnNewPage to the page's context, start a new page on its printer, print without
// output to measure (render false) or stop (goahead false). Rows never break across pages: a
// page takes the rows that fit below the scale, at least one, and the next page goes on from
// the first row left over, with the scale printed again at its top.
#pragma once

#include "platform/plGraphics.h"
#include "platform/plTypes.h"

#include <functional>
#include <vector>

class TxoGant_ComBasic;
class TxoDataEntity_Tree;
class TxoDataEntity_GridTreeNode;

// Output passed the right (IsWidthNotHeight) or bottom limit; theContextObject is where the
// next block goes on (a tree node). The same callback type as the schedule's printing.
using TOnSizeCallBack = std::function<void(bool IsWidthNotHeight, int theRightOrBottomValue, TObject* theContextObject)>;

class TxoPrintGantt : public TObject {
public:
    TxoPrintGantt() = delete;

    // Prints the chart in tree mode at device (x, y), scaled by xScale and yScale (device pixels
    // per screen pixel): the tree theTreewidth screen pixels wide from theStartRow (none: the
    // first row), theCountOfRowsToPrint rows (negative: all), children of collapsed nodes too
    // with theExpandAll; the scale and area for theStartDate..theStopDate, thePixLengthOfScale
    // long and the scale thePixHeightOfScale high (screen pixels). theUsedWidth and theUsedHeight
    // answer the device extent used from (x, y) (of the last page, page by page). With a size
    // callback and a bottom limit theCallBackBottom (> 0, device y), a block takes the rows that
    // fit and reports the first row left over. Everything it changes on the chart is restored,
    // also when printing or a handler raises. Raises Exception for a missing chart or context, a
    // start row of another chart, an empty or inverted time range, or an invalid scale.
    static void Print(TxoGant_ComBasic* theGantt, HDC aHDC, int x, int y, double xScale, double yScale,
                      int theTreewidth, TxoDataEntity_Tree* theStartRow, int theCountOfRowsToPrint, bool theExpandAll,
                      TDateTime theStartDate, TDateTime theStopDate, int thePixLengthOfScale, int thePixHeightOfScale,
                      int& theUsedWidth, int& theUsedHeight, int theCallBackRight, int theCallBackBottom,
                      const TOnSizeCallBack& theSizeCallBackEvent);

    // The same in grid mode: the grid theGridwidth screen pixels wide from theStartRow's line
    // (none: the first line), its header ending level with the scale. Page by page, each page
    // goes on from the first line after the last one that fitted. Afterwards the chart hears
    // of the grid's first line again (OnGridTopLeftChanged) and repaints its area.
    static void PrintWithGrid(TxoGant_ComBasic* theGantt, HDC aHDC, int x, int y, double xScale, double yScale,
                              int theGridwidth, TxoDataEntity_GridTreeNode* theStartRow, int theCountOfRowsToPrint,
                              bool theExpandAll, TDateTime theStartDate, TDateTime theStopDate, int thePixLengthOfScale,
                              int thePixHeightOfScale, int& theUsedWidth, int& theUsedHeight, int theCallBackRight,
                              int theCallBackBottom, const TOnSizeCallBack& theSizeCallBackEvent);

    // Tree mode (grid mode: grid-tree nodes): every collapsed node with children is expanded
    // and put in list (nothing without expandAll). Collapse collapses the nodes of list again.
    static void Expand(TxoGant_ComBasic* theGantt, bool expandAll, std::vector<TObject*>& list);
    static void Collapse(TxoGant_ComBasic* theGantt, bool expandAll, std::vector<TObject*>& list);

    static void OnSizeCallbackInit();
    static void OnSizeCallback(bool IsWidthNotHeight, int theRightOrBottomValue, TObject* theContextObject);

    // Of the last Print: the rows printed (on rendered pages) and the pages printed (rendered or
    // measured).
    static int PrintedRows();
    static int PrintedPages();

    // One block; rowsPrinted answers the rows of the left side printed.
    static void InternalPrintLoop(TxoGant_ComBasic* theGantt, HDC aHDC, int x, int y, double xScale, double yScale,
                                  int theWidth, TxoDataEntity_Tree* theTreeStartRow, int theRowsToPrint,
                                  bool theExpandAll, TDateTime theStartDate, TDateTime theStopDate, int theScaleLength,
                                  int theScaleHeight, int& theUsedWidth, int& theUsedHeight, int theCallBackRight,
                                  int theCallBackBottom, const TOnSizeCallBack& theSizeCallBack, int& rowsPrinted);
};
