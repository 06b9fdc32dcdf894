// The demo's prints of the sample plan: its Gantt chart and its project breakdown, page by page
// after the printer's current page.
#pragma once

#include "demo/xoDemoPlan.h"

class TPrinterDevice;
class TxoGant;
class TxoTree_ComBasic;

// The whole plan in the chart, every node expanded for the print, its whole time range across
// the page, as many pages as the rows take, the scale on each. The chart is left as it was.
void PrintDemoGantt(TPrinterDevice* aPrinter, TxoGant* aGantt, const TDemoPlan& aPlan);
// The plan in a chart of its own in grid mode (a grid with a header on the left instead of the
// tree), every node expanded for the print, page by page.
void PrintDemoGanttGridMode(TPrinterDevice* aPrinter, const TDemoPlan& aPlan);
// Every row of the tree, expanded or not, page after page.
void PrintDemoTree(TPrinterDevice* aPrinter, TxoTree_ComBasic* aTree);
// The plan as a table in a grid (task, start, finish, working days), page by page, the header on
// every page.
void PrintDemoPlanGrid(TPrinterDevice* aPrinter, const TDemoPlan& aPlan);
// The plan's breakdown in a tree of its own (as the demo's tree window shows it), printed so.
void PrintDemoPlanTree(TPrinterDevice* aPrinter, const TDemoPlan& aPlan);
