// Printing of a schedule view: the column captions, the date scale for a chosen time range and
// the schema area with its times, scaled, in one block or page by page.
//
//   int usedW = 0, usedH = 0;
//   TxoPrintSchema::Print(schema, printer.Handle(), 0, 0, 600, 50, 2, 2, 0, 9, start, stop,
//                         false, usedW, usedH, 0, 0, nullptr);
//
// Page by page: assign the schedule's OnPrintToHdcNewPage; it is raised before every page with
// the page number and may set the page's width and height limits (device pixels from the
// block's origin), print without output to measure (render false) or stop (goahead false).
// Each page continues with the first column that did not fit on the one before; a page always
// takes at least one column, however narrow it is.
#pragma once

#include "platform/plGraphics.h"
#include "platform/plTypes.h"

#include <functional>

class TxoSchema_ComBasic;

// A column would pass the right limit (IsWidthNotHeight, normal view) or the bottom limit
// (flipped view); theRightOrBottomValue is where it would start, theContextObject the column.
using TOnSizeCallBack = std::function<void(bool IsWidthNotHeight, int theRightOrBottomValue, TObject* theContextObject)>;

class TxoPrintSchema : public TObject {
public:
    TxoPrintSchema() = delete;

    // Prints theStartCol..theStopCol of the schedule for theStartDate..theStopDate at (x, y):
    // thePixLengthOfScale screen pixels of time axis, a scale thePixWidthOfScale thick, scaled by
    // xScale and yScale (device pixels per screen pixel). theUsedWidth and theUsedHeight answer
    // the device extent used from (x, y). Everything it changes on the schedule is restored,
    // also when printing raises.
    static void Print(TxoSchema_ComBasic* theSchema, HDC aHDC, int x, int y, int thePixLengthOfScale,
                      int thePixWidthOfScale, double xScale, double yScale, int theStartCol, int theStopCol,
                      TDateTime theStartDate, TDateTime theStopDate, bool theFlippedView, int& theUsedWidth,
                      int& theUsedHeight, int theCallBackRight, int theCallBackBottom,
                      const TOnSizeCallBack& theSizeCallBackEvent);
    // One block.
    static void PrintLoop(TxoSchema_ComBasic* theSchema, HDC aHDC, int x, int y, int thePixLengthOfScale,
                          int thePixWidthOfScale, double xScale, double yScale, int theStartCol, int theStopCol,
                          TDateTime theStartDate, TDateTime theStopDate, bool theFlippedView, int& theUsedWidth,
                          int& theUsedHeight, int theCallBackRight, int theCallBackBottom,
                          const TOnSizeCallBack& theSizeCallBackEvent);
    // The column captions; usedLength answers their length along the column axis in screen
    // pixels.
    static void PrintColumns(TxoSchema_ComBasic* theSchema, HDC aHDC, int x, int y, double xScale, double yScale,
                             int theStartCol, int theStopCol, bool theFlippedView, int& usedLength,
                             int theCallBackRight, int theCallBackBottom, const TOnSizeCallBack& theSizeCallBackEvent);
    static void OnSizeCallbackInit();
    static void OnSizeCallback(bool IsWidthNotHeight, int theRightOrBottomValue, TObject* theContextObject);
};
