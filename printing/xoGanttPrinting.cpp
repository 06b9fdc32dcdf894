// Printing of a Gantt chart through its own paint code: for a while the scaler gets the printed
// time range and length, the area the printed size and the tree's first row, the tree column is
// printed from the entities, the scaler and the area print themselves (the offscreen paint's
// print path), and everything is put back.
#include "printing/xoGanttPrinting.h"

#include "foundation/xoDoLater.h"
#include "gantt/xoGant.h"
#include "grid/xoGrid.h"
#include "grid/xoGridTree.h"
#include "model/xoWatch.h"
#include "platform/plScopeGuard.h"
#include "printing/xoGridPrinting.h"
#include "printing/xoTreePrinting.h"
#include "scaler/xoScaler.h"

#include <algorithm>
#include <cmath>

namespace {
// Multi-page printing's overflow record; prints must not overlap.
bool gRightOverflow = false;
bool gBottomOverflow = false;
TObject* gRightObject = nullptr;
TObject* gBottomObject = nullptr;
int gPrintedRows = 0;
int gPrintedPages = 0;
// Set while a page-by-page print holds the nodes expanded: the blocks need not look again (a
// walk over every row per page).
bool gExpandedForPages = false;

int Scaled(double v, double scale) { return int(Round(std::clamp(v * (scale == 0 ? 1.0 : scale), -1e9, 1e9))); }

void CheckScale(double s) {
    if (!(s >= 0 && s <= TxoOffscreenPaint::kMaxPrintScale)) throw Exception("Invalid print scale");
}

// The tree node a report names, when it is a node of this chart's tree.
TxoDataEntity_Tree* TreeNodeOf(TxoGant_ComBasic* g, TObject* o) {
    auto* n = dynamic_cast<TxoDataEntity_Tree*>(o);
    return n && n->Tree() == g->TreeView() ? n : nullptr;
}

// A grid-tree node that is a row of this chart.
bool IsGridRow(TxoGant_ComBasic* g, TxoDataEntity_GridTreeNode* n) {
    return n && g->RowList() && g->RowList()->FindRowFromGridNode(n);
}

// The node of the first shown line after a reported line of the chart's grid, or none.
TxoDataEntity_GridTreeNode* GridNodeAfter(TxoGant_ComBasic* g, TObject* o) {
    TxoGrid* grid = g->Grid();
    auto* item = dynamic_cast<TAxisContentItem*>(o);
    if (!grid || !item || item->AxisContentList() != grid->MainGrid()->AxisContentListY()) return nullptr;
    TAxisContentList* lines = grid->MainGrid()->AxisContentListY();
    for (int r = item->ListIndex() + 1; r < lines->Count(); ++r) {
        TAxisContentItem* line = lines->Items(r);
        if (!line || line->Hide()) continue;
        TxoDataEntity_GridTreeNode* n = grid->AxisContentItemToGridTreeNode(line);
        if (IsGridRow(g, n)) return n;
    }
    return nullptr;
}

// The first shown line at or after a node's place in the chart's grid: the node's own line, or
// for a hidden line (or a node under a collapsed one, which has none) the first shown line after
// it (after its nearest ancestor with a line). None when no shown line follows; the node itself
// when neither it nor an ancestor has a line of the grid.
TxoDataEntity_GridTreeNode* ShownGridRowFrom(TxoGant_ComBasic* g, TxoDataEntity_GridTreeNode* n) {
    TxoGrid* grid = g->Grid();
    if (!grid || !n) return n;
    TAxisContentList* lines = grid->MainGrid()->AxisContentListY();
    auto lined = [&](TxoDataEntity_GridTreeNode* a) {
        return a->AxisContentItem() && a->AxisContentItem()->AxisContentList() == lines;
    };
    TxoDataEntity_GridTreeNode* a = n;
    while (a && !lined(a)) a = a->ParentNode();
    if (!a) return n;
    if (a == n && !n->AxisContentItem()->Hide()) return n;
    return GridNodeAfter(g, a->AxisContentItem());
}

// Where a page of a page-by-page print ended, watched: a handler raised after the page was
// measured (a draw hook of the page, the next page's new-page handler) may free the rows it
// names. Grid mode keeps the nodes of the page's lines, the last one that fitted at the back,
// and the node of the line after them; tree mode the first row left over.
struct TPageEnd {
    bool reported = false;
    std::vector<xo::TWatch<TxoDataEntity>> printed;
    xo::TWatch<TxoDataEntity> after;
    void Clear() {
        reported = false;
        printed.clear();
        after.Watch(nullptr);
    }
};

// Records a bottom report of a grid page that started with the line of pageStart (none: the
// first line): the report names the line item of the last line that fitted, alive while the
// report is made.
void RecordGridPageEnd(TxoGant_ComBasic* g, TxoDataEntity_GridTreeNode* pageStart, TObject* o, TPageEnd& end) {
    end.Clear();
    TxoGrid* grid = g->Grid();
    auto* item = dynamic_cast<TAxisContentItem*>(o);
    if (!grid || !item || item->AxisContentList() != grid->MainGrid()->AxisContentListY()) return;
    TAxisContentList* lines = grid->MainGrid()->AxisContentListY();
    const int last = item->ListIndex();
    int first = grid->MainGrid()->FixedRows();
    if (pageStart && pageStart->AxisContentItem() && pageStart->AxisContentItem()->AxisContentList() == lines)
        first = std::min(last, pageStart->AxisContentItem()->ListIndex());
    for (int r = std::max(0, first); r <= last; ++r) {
        TAxisContentItem* line = lines->getAxisContentItem(r);
        if (!line || line->Hide()) continue;
        if (TxoDataEntity_GridTreeNode* n = grid->AxisContentItemToGridTreeNode(line); IsGridRow(g, n))
            end.printed.emplace_back(n);
    }
    end.after.Watch(GridNodeAfter(g, item));
    end.reported = true;
}

// The node of the first shown line after the node's place in the chart's grid: after its own
// line, or, for a node without one (under a collapsed node), after its nearest ancestor's line.
// None when no shown line follows or the node has no place in the grid.
TxoDataEntity_GridTreeNode* GridNodeAfterNode(TxoGant_ComBasic* g, TxoDataEntity_GridTreeNode* n) {
    TxoGrid* grid = g->Grid();
    if (!grid) return nullptr;
    TAxisContentList* lines = grid->MainGrid()->AxisContentListY();
    while (n && !(n->AxisContentItem() && n->AxisContentItem()->AxisContentList() == lines)) n = n->ParentNode();
    return n ? GridNodeAfter(g, n->AxisContentItem()) : nullptr;
}

// The node the next grid page starts with, from what is left of the page that ended: the first
// shown line after the last of its lines still in the chart, else the line that was to follow
// (or the first shown one after its place), else none.
TxoDataEntity_GridTreeNode* NextGridPageStart(TxoGant_ComBasic* g, const TPageEnd& end) {
    for (auto it = end.printed.rbegin(); it != end.printed.rend(); ++it)
        if (auto* n = dynamic_cast<TxoDataEntity_GridTreeNode*>(it->Get()); n && IsGridRow(g, n))
            return GridNodeAfterNode(g, n);
    if (auto* n = dynamic_cast<TxoDataEntity_GridTreeNode*>(end.after.Get()); n && IsGridRow(g, n))
        return ShownGridRowFrom(g, n);
    return nullptr;
}

// The first entity at or after e in the tree's order whose row shows: none of its entities up
// to the root hidden (HideNode), and every ancestor showing its children (every one does with
// expandAll). None when no such entity follows.
TxoDataEntity_Tree* ShownTreeRowFrom(TxoDataEntity_Tree* e, bool expandAll) {
    if (!e) return nullptr;
    std::vector<TxoDataEntity_Tree*> path;
    for (TxoDataEntity_Tree* a = e; a; a = a->ParentNode()) path.push_back(a);
    // The highest entity of the path that keeps e from showing: the rows go on after its
    // subtree.
    TxoDataEntity_Tree* blocking = nullptr;
    for (auto it = path.rbegin(); it != path.rend() && !blocking; ++it)
        if ((*it)->HideNode() || (*it != e && !expandAll && !(*it)->Expanded())) blocking = *it;
    if (!blocking) return e;
    // The next sibling that is not hidden, of the blocking entity or else of the nearest
    // ancestor that has one; every ancestor above the blocking entity shows.
    for (TxoDataEntity_Tree* a = blocking; a; a = a->ParentNode()) {
        TxoDataList* list = a->GetDataList();
        if (!list) return nullptr;
        for (int i = std::max(0, a->ListIndex()) + 1; i < list->Count(); ++i)
            if (auto* next = dynamic_cast<TxoDataEntity_Tree*>(list->Items(i)); next && !next->HideNode()) return next;
    }
    return nullptr;
}

// The nodes a print expanded, watched: a handler (a draw hook, a new-page handler) may free them
// before they are collapsed again.
using TExpanded = std::vector<xo::TWatch<TxoDataEntity>>;

void ExpandNodes(TxoGant_ComBasic* g, bool expandAll, TExpanded& list, bool grid) {
    if (!expandAll || !g || !g->RowList()) return;
    // Only nodes that show more once expanded change: a childless node left marked expanded
    // would open by itself when it gets children later.
    TGantRowList* rows = g->RowList();
    bool changed = false;
    for (int i = 0; i < rows->Count(); ++i) {
        TGantRow* row = rows->Items(i);
        if (!row) continue;
        if (grid) {
            TxoDataEntity_GridTreeNode* n = row->GridTreeNode();
            if (!n || n->Expanded() || n->SubDataListCount() == 0) continue;
            list.emplace_back(n);
            n->SetExpanded(true);
        } else {
            TxoDataEntity_Tree* n = row->TreeNode();
            if (!n || n->Expanded() || n->ChildCount() == 0) continue;
            list.emplace_back(n);
            n->SetExpanded(true);
        }
        changed = true;
    }
    if (changed && !grid && g->TreeView()) g->TreeView()->EnsureDisplayUpToDate();
}

void CollapseNodes(TxoGant_ComBasic* g, TExpanded& list, bool grid) {
    if (!g) return;
    // A node freed meanwhile, or no longer a row of the chart, is left alone.
    TGantRowList* rows = g->RowList();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        TxoDataEntity* e = it->Get();
        if (!e || !rows) continue;
        if (grid) {
            if (auto* n = dynamic_cast<TxoDataEntity_GridTreeNode*>(e); n && rows->FindRowFromGridNode(n))
                n->SetExpanded(false);
        } else {
            if (auto* n = dynamic_cast<TxoDataEntity_Tree*>(e); n && rows->FindRowFromTreeNode(n)) n->SetExpanded(false);
        }
    }
    const bool any = !list.empty();
    list.clear();
    if (any && !grid && g->TreeView()) g->TreeView()->EnsureDisplayUpToDate();
}

void PrintBlock(TxoGant_ComBasic* g, HDC aHDC, int x, int y, double xScale, double yScale, int theWidth, bool withGrid,
                TxoDataEntity_Tree* treeStart, TxoDataEntity_GridTreeNode* gridStart, int theRowsToPrint,
                bool theExpandAll, TDateTime theStartDate, TDateTime theStopDate, int theScaleLength,
                int theScaleHeight, int& theUsedWidth, int& theUsedHeight, int theCallBackRight,
                int theCallBackBottom, const TOnSizeCallBack& theSizeCallBack, int& rowsPrinted);

void InternalPrint(TxoGant_ComBasic* g, HDC aHDC, int x, int y, double xScale, double yScale, int theWidth,
                   bool withGrid, TxoDataEntity_Tree* treeStart, TxoDataEntity_GridTreeNode* gridStart,
                   int theCountOfRowsToPrint, bool theExpandAll, TDateTime theStartDate, TDateTime theStopDate,
                   int thePixLengthOfScale, int thePixHeightOfScale, int& theUsedWidth, int& theUsedHeight,
                   int theCallBackRight, int theCallBackBottom, const TOnSizeCallBack& theSizeCallBackEvent);
} // namespace

void TxoPrintGantt::OnSizeCallbackInit() {
    gRightOverflow = gBottomOverflow = false;
    gRightObject = gBottomObject = nullptr;
}

void TxoPrintGantt::OnSizeCallback(bool IsWidthNotHeight, int, TObject* theContextObject) {
    if (IsWidthNotHeight) {
        gRightOverflow = true;
        gRightObject = theContextObject;
    } else {
        gBottomOverflow = true;
        gBottomObject = theContextObject;
    }
}

int TxoPrintGantt::PrintedRows() { return gPrintedRows; }
int TxoPrintGantt::PrintedPages() { return gPrintedPages; }

void TxoPrintGantt::Expand(TxoGant_ComBasic* theGantt, bool expandAll, std::vector<TObject*>& list) {
    TExpanded expanded;
    ExpandNodes(theGantt, expandAll, expanded, theGantt && theGantt->UseGridNotTree());
    for (const auto& w : expanded) list.push_back(w.Get());
}

void TxoPrintGantt::Collapse(TxoGant_ComBasic* theGantt, bool, std::vector<TObject*>& list) {
    if (!theGantt) return;
    // The nodes are the caller's: a node that is no longer a row of the chart is left alone.
    const bool grid = theGantt->UseGridNotTree();
    TGantRowList* rows = theGantt->RowList();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (grid) {
            auto* n = static_cast<TxoDataEntity_GridTreeNode*>(*it);
            if (rows && rows->FindRowFromGridNode(n)) n->SetExpanded(false);
        } else {
            auto* n = static_cast<TxoDataEntity_Tree*>(*it);
            if (rows && rows->FindRowFromTreeNode(n)) n->SetExpanded(false);
        }
    }
    const bool any = !list.empty();
    list.clear();
    if (any && !grid && theGantt->TreeView()) theGantt->TreeView()->EnsureDisplayUpToDate();
}

void TxoPrintGantt::Print(TxoGant_ComBasic* theGantt, HDC aHDC, int x, int y, double xScale, double yScale,
                          int theTreewidth, TxoDataEntity_Tree* theStartRow, int theCountOfRowsToPrint,
                          bool theExpandAll, TDateTime theStartDate, TDateTime theStopDate, int thePixLengthOfScale,
                          int thePixHeightOfScale, int& theUsedWidth, int& theUsedHeight, int theCallBackRight,
                          int theCallBackBottom, const TOnSizeCallBack& theSizeCallBackEvent) {
    if (theGantt && theStartRow && TreeNodeOf(theGantt, theStartRow) != theStartRow)
        throw Exception("The start row is not a node of this chart's tree");
    InternalPrint(theGantt, aHDC, x, y, xScale, yScale, theTreewidth, false, theStartRow, nullptr,
                  theCountOfRowsToPrint, theExpandAll, theStartDate, theStopDate, thePixLengthOfScale,
                  thePixHeightOfScale, theUsedWidth, theUsedHeight, theCallBackRight, theCallBackBottom,
                  theSizeCallBackEvent);
}

void TxoPrintGantt::PrintWithGrid(TxoGant_ComBasic* theGantt, HDC aHDC, int x, int y, double xScale, double yScale,
                                  int theGridwidth, TxoDataEntity_GridTreeNode* theStartRow, int theCountOfRowsToPrint,
                                  bool theExpandAll, TDateTime theStartDate, TDateTime theStopDate,
                                  int thePixLengthOfScale, int thePixHeightOfScale, int& theUsedWidth,
                                  int& theUsedHeight, int theCallBackRight, int theCallBackBottom,
                                  const TOnSizeCallBack& theSizeCallBackEvent) {
    if (theGantt && !theGantt->Grid()) throw Exception("The Gantt chart has no grid to print");
    if (theGantt && theStartRow && !IsGridRow(theGantt, theStartRow))
        throw Exception("The start row is not a node of this chart's grid");
    const xo::TGantAlive chart(theGantt);
    InternalPrint(theGantt, aHDC, x, y, xScale, yScale, theGridwidth, true, nullptr, theStartRow,
                  theCountOfRowsToPrint, theExpandAll, theStartDate, theStopDate, thePixLengthOfScale,
                  thePixHeightOfScale, theUsedWidth, theUsedHeight, theCallBackRight, theCallBackBottom,
                  theSizeCallBackEvent);
    if (!chart.Chart()) return; // a new-page handler freed the chart
    // The grid's first line is the screen's again: whoever follows it hears so.
    theGantt->GridtopLeftChanged(theGantt->Grid());
    theGantt->InvalidateGA();
}

void TxoPrintGantt::InternalPrintLoop(TxoGant_ComBasic* theGantt, HDC aHDC, int x, int y, double xScale,
                                      double yScale, int theWidth, TxoDataEntity_Tree* theTreeStartRow,
                                      int theRowsToPrint, bool theExpandAll, TDateTime theStartDate,
                                      TDateTime theStopDate, int theScaleLength, int theScaleHeight, int& theUsedWidth,
                                      int& theUsedHeight, int theCallBackRight, int theCallBackBottom,
                                      const TOnSizeCallBack& theSizeCallBack, int& rowsPrinted) {
    PrintBlock(theGantt, aHDC, x, y, xScale, yScale, theWidth, false, theTreeStartRow, nullptr, theRowsToPrint,
               theExpandAll, theStartDate, theStopDate, theScaleLength, theScaleHeight, theUsedWidth, theUsedHeight,
               theCallBackRight, theCallBackBottom, theSizeCallBack, rowsPrinted);
}

namespace {
void InternalPrint(TxoGant_ComBasic* g, HDC aHDC, int x, int y, double xScale, double yScale, int theWidth,
                   bool withGrid, TxoDataEntity_Tree* treeStart, TxoDataEntity_GridTreeNode* gridStart,
                   int theCountOfRowsToPrint, bool theExpandAll, TDateTime theStartDate, TDateTime theStopDate,
                   int thePixLengthOfScale, int thePixHeightOfScale, int& theUsedWidth, int& theUsedHeight,
                   int theCallBackRight, int theCallBackBottom, const TOnSizeCallBack& theSizeCallBackEvent) {
    if (!g) throw Exception("No Gantt chart to print");
    if (!aHDC) throw Exception("Print needs a device context");
    CheckScale(xScale);
    CheckScale(yScale);
    if (!(std::isfinite(theStartDate) && std::isfinite(theStopDate) && theStopDate > theStartDate))
        throw Exception("Print needs a time range that ends after it starts");
    gPrintedRows = 0;
    gPrintedPages = 0;
    // The measuring context of pages printed without output.
    TBitmap measure(1, 1);
    HDC measureDC = measure.Canvas()->Handle();
    const HDC oldHdc = g->HdcToUseOnNewPage();
    g->SetHdcToUseOnNewPage(aHDC);
    // A new-page handler may free the chart: then the print ends, and nothing of it is put back.
    const xo::TGantAlive chart(g);
    xo::ScopeExit hdc([&] {
        if (chart.Chart()) g->SetHdcToUseOnNewPage(oldHdc);
    });

    if (!g->OnPrintToHdcNewPage()) {
        int rows = 0;
        PrintBlock(g, aHDC, x, y, xScale, yScale, theWidth, withGrid, treeStart, gridStart, theCountOfRowsToPrint,
                   theExpandAll, theStartDate, theStopDate, thePixLengthOfScale, thePixHeightOfScale, theUsedWidth,
                   theUsedHeight, theCallBackRight, theCallBackBottom, theSizeCallBackEvent, rows);
        gPrintedRows = rows;
        gPrintedPages = 1;
        return;
    }

    // Page by page. The nodes expanded for the print stay expanded over all pages and are
    // collapsed on every way out; then the tree's first row is put back, which the expansion
    // above it may have moved.
    TGantTree* tree = g->TreeView();
    TxoDataEntity_Tree* const oldTop = tree ? tree->TopItem() : nullptr;
    const xo::TWatch<TxoDataEntity> oldTopAlive(oldTop);
    xo::ScopeExit top([&] {
        // Set again even where it reads the same: the tree may not have laid out the collapse yet.
        if (chart.Chart() && tree && oldTopAlive.Get() && TreeNodeOf(g, oldTop)) tree->SetTopItem(oldTop);
    });
    TExpanded expanded;
    xo::ScopeExit collapse([&] {
        if (chart.Chart()) CollapseNodes(g, expanded, withGrid);
    });
    {
        g->BeginUpdate();
        xo::ScopeExit endUpdate([&] { g->EndUpdate(); });
        ExpandNodes(g, theExpandAll, expanded, withGrid);
    }
    gExpandedForPages = true;
    xo::ScopeExit expandedForPages([&] { gExpandedForPages = false; });
    int page = 1, pageHeight = -1, pageWidht = -1;
    bool goahead = true, render = true;
    int rowsToPrint = theCountOfRowsToPrint;
    // Where the last page ended, taken when the page reports it (its rows alive then) and
    // watched from there on: the report's own object is not read again after the page.
    TPageEnd end;
    TOnSizeCallBack onSize = [&](bool isWidth, int value, TObject* o) {
        TxoPrintGantt::OnSizeCallback(isWidth, value, o);
        if (isWidth) return;
        if (withGrid) {
            RecordGridPageEnd(g, gridStart, o, end);
        } else {
            end.Clear();
            end.after.Watch(TreeNodeOf(g, o));
            end.reported = true;
        }
    };
    for (;; ++page) {
        if (page > 1) {
            if (!gBottomOverflow || !end.reported) break;
            // A report that does not move on would print the same page for ever.
            if (withGrid) {
                TxoDataEntity_GridTreeNode* next = NextGridPageStart(g, end);
                if (!next || next == gridStart) break;
                gridStart = next;
            } else {
                auto* next = dynamic_cast<TxoDataEntity_Tree*>(end.after.Get());
                if (!next || !TreeNodeOf(g, next) || next == treeStart) break;
                treeStart = next;
            }
        }
        TxoPrintGantt::OnSizeCallbackInit();
        end.Clear();
        const TOnPrintToHdcNewPageGant handler = g->OnPrintToHdcNewPage();
        const xo::TWatch<TxoDataEntity> treeStartAlive(treeStart), gridStartAlive(gridStart);
        handler(g, page, pageHeight, pageWidht, goahead, render);
        if (!chart.Chart()) return; // the handler freed the chart
        if (!goahead) break;
        // A handler that freed the row the page starts with ends the print.
        if (treeStart && (!treeStartAlive.Get() || !TreeNodeOf(g, treeStart))) break;
        if (gridStart && (!gridStartAlive.Get() || !IsGridRow(g, gridStart))) break;
        HDC dc = render ? g->HdcToUseOnNewPage() : measureDC;
        if (!dc) throw Exception("Print needs a device context");
        int rows = 0;
        PrintBlock(g, dc, x, y, xScale, yScale, theWidth, withGrid, treeStart, gridStart, rowsToPrint, theExpandAll,
                   theStartDate, theStopDate, thePixLengthOfScale, thePixHeightOfScale, theUsedWidth, theUsedHeight,
                   pageWidht, pageHeight, onSize, rows);
        if (!chart.Chart()) return; // a handler of the page's drawing freed the chart
        ++gPrintedPages;
        if (render) {
            gPrintedRows += rows;
            if (rowsToPrint >= 0) rowsToPrint = std::max(0, rowsToPrint - rows);
        }
        if (rowsToPrint == 0) break;
    }
}
void PrintBlock(TxoGant_ComBasic* g, HDC aHDC, int x, int y, double xScale, double yScale, int theWidth, bool withGrid,
                TxoDataEntity_Tree* theTreeStartRow, TxoDataEntity_GridTreeNode* gridStart, int theRowsToPrint,
                bool theExpandAll, TDateTime theStartDate, TDateTime theStopDate, int theScaleLength,
                int theScaleHeight, int& theUsedWidth, int& theUsedHeight, int theCallBackRight,
                int theCallBackBottom, const TOnSizeCallBack& theSizeCallBack, int& rowsPrinted) {
    if (!g || !aHDC) throw Exception("Print needs a Gantt chart and a device context");
    TxoDateScaler* scaler = g->DateScaler();
    TxoOffscreenPaint* area = g->GA();
    TGantTree* tree = g->TreeView();
    TxoGrid* grid = g->Grid();
    if (!scaler || !area || !tree) throw Exception("The Gantt chart has no scale, area or tree to print");
    if (withGrid && !grid) throw Exception("The Gantt chart has no grid to print");
    rowsPrinted = 0;
    theWidth = std::max(0, theWidth);
    theScaleLength = std::max(0, theScaleLength);
    theScaleHeight = std::max(0, theScaleHeight);
    const double sx = xScale == 0 ? 1 : xScale, sy = yScale == 0 ? 1 : yScale;

    // Everything below is put back on every exit, in reverse order of change.
    const TDateTime oldStart = scaler->Start(), oldStop = scaler->Stop();
    const bool oldMode = g->UseGridNotTree();
    const TRect oldScalerBounds = scaler->BoundsRect(), oldAreaBounds = area->BoundsRect();
    const int oldOffset = g->RowDrawOffset();
    TxoDataEntity_Tree* const oldTop = tree->TopItem();
    const xo::TWatch<TxoDataEntity> oldTopAlive(oldTop); // a drawing handler may free rows
    TExpanded expanded;
    bool gridPrinted = false;
    // A handler raised while printing (a draw hook, OnPrintResizeFont) may free the chart: the
    // block then ends where it is, and nothing is put back on the chart on its way out.
    const xo::TGantAlive chart(g);

    g->BeginUpdate();
    if (withGrid) grid->BeginPrint();
    xo::ScopeExit restore([&] {
        if (!chart.Chart()) {
            // The grid print's record is let go of; the grid goes with the chart.
            if (gridPrinted) TxoGridPrinting::ResetAfterPrint(grid);
            return;
        }
        // The grid first: the area's rows in grid mode were its printed lines.
        if (gridPrinted) TxoGridPrinting::ResetAfterPrint(grid);
        CollapseNodes(g, expanded, withGrid);
        area->SetSizeDontTell(oldAreaBounds);
        g->SetRowDrawOffset(oldOffset);
        if (oldTopAlive.Get() && TreeNodeOf(g, oldTop)) tree->SetTopItem(oldTop);
        // The size first: the scaler's limits on its window depend on its length.
        scaler->SetSizeDontTell(oldScalerBounds);
        scaler->SetStart(oldStart);
        scaler->SetStop(oldStop);
        scaler->BeginUpdate();
        scaler->EndUpdate();
        if (g->UseGridNotTree() != oldMode) g->SetUseGridNotTree(oldMode);
        if (withGrid) grid->EndPrint();
        // The grid's cells hold the rectangles the print drew them in until the grid draws for
        // the screen: it does so now, so that a click before the next paint hits the cell shown.
        if (gridPrinted && !grid->IsPrinting()) static_cast<TxoOffscreenPaint*>(grid)->OffscreenPaint();
        g->EndUpdate();
        scaler->Invalidate();
    });

    scaler->SetStart(theStartDate);
    scaler->SetStop(theStopDate);
    if (g->UseGridNotTree() != withGrid) g->SetUseGridNotTree(withGrid);
    scaler->SetSizeDontTell(TRect(oldScalerBounds.Left, oldScalerBounds.Top, oldScalerBounds.Left + theScaleLength,
                                  oldScalerBounds.Top + theScaleHeight));
    // The window again at the printed length: the limits of its start and stop depend on it.
    scaler->SetStart(theStartDate);
    scaler->SetStop(theStopDate);
    scaler->BeginUpdate();
    scaler->EndUpdate();
    TDoLater::DoAllNow();
    if (!chart.Chart()) return;

    if (!gExpandedForPages) ExpandNodes(g, theExpandAll, expanded, withGrid);
    const int scaleH = Scaled(theScaleHeight, sy);
    const int left = x + Scaled(theWidth, sx);
    if (withGrid) {
        // Left side: the grid from the start row's line, its header ending level with the scale;
        // the grid reports the last line that fitted above the limit.
        TBabGridCellForViewer* root = grid->MainGrid();
        grid->EnsureFixed();
        const int fixed = root->FixedRows();
        TBabCell* topLeft = nullptr;
        int startLine = fixed;
        // A start row that does not show prints from the next one that does.
        bool nothingShown = false;
        if (gridStart) {
            gridStart = ShownGridRowFrom(g, gridStart);
            nothingShown = !gridStart;
        }
        if (gridStart && gridStart->AxisContentItem()) {
            startLine = gridStart->AxisContentItem()->ListIndex();
            topLeft = grid->GetCell(root->FixedCols(), startLine);
            if (!topLeft) topLeft = grid->GetCell(0, startLine);
        }
        int rows = theRowsToPrint;
        if (rows < 0) rows = std::max(0, root->AxisContentListY()->Count() - fixed - (startLine - fixed));
        if (nothingShown) rows = 0;
        const int header = grid->HasHeaders() ? grid->GetRowHeight(0) : 0;
        int gridW = 0, gridH = 0, printed = 0;
        gridPrinted = true;
        const int gridY = y + Scaled(theScaleHeight - header, sy);
        // A first line taller than the page fits nowhere: reported as "nothing fitted", it would
        // end a page-by-page print with every line after it lost. It is held back, and the line
        // printed alone on this page, cut by the page's edge, as the tree's rows are.
        bool nothingFitted = false;
        TOnSizeCallBack report;
        if (theSizeCallBack)
            report = [&](bool isWidth, int value, TObject* context) {
                if (!isWidth && !context) {
                    nothingFitted = true;
                    return;
                }
                theSizeCallBack(isWidth, value, context);
            };
        TxoGridPrinting::BeforePrintAndPrint(grid, aHDC, x, gridY, sx, sy, topLeft, rows, theWidth, gridW, gridH,
                                             theCallBackRight, theCallBackBottom, report, printed);
        if (!chart.Chart()) return;
        if (nothingFitted && printed == 0 && rows != 0) {
            TAxisContentList* lines = root->AxisContentListY();
            TAxisContentItem* first = nullptr;
            for (int r = startLine; r < lines->Count() && !first; ++r)
                if (TAxisContentItem* line = lines->getAxisContentItem(r); line && !line->Hide()) first = line;
            if (first) {
                TxoGridPrinting::BeforePrintAndPrint(grid, aHDC, x, gridY, sx, sy, topLeft, 1, theWidth, gridW, gridH,
                                                     -1, -1, [](bool, int, TObject*) {}, printed);
                if (!chart.Chart()) return;
                // The next page goes on after this line.
                theSizeCallBack(false, gridY + gridH, first);
            } else {
                theSizeCallBack(false, 0, nullptr);
            }
        }
        gridH = std::max(0, gridH - Scaled(header, sy));
        rowsPrinted = printed;
        if (theScaleLength > 0 && theScaleHeight > 0) scaler->Print(aHDC, left, y, sx, sy, true);
        if (!chart.Chart()) return;
        const int areaH = int(Round(double(gridH) / sy));
        area->SetSizeDontTell(TRect(oldAreaBounds.Left, oldAreaBounds.Top, oldAreaBounds.Left + theScaleLength,
                                    oldAreaBounds.Top + areaH));
        if (theScaleLength > 0 && areaH > 0) area->Print(aHDC, left, y + scaleH, sx, sy, true);
        theUsedWidth = Scaled(theScaleLength, sx) + gridW;
        theUsedHeight = scaleH + gridH;
        return;
    }

    // Left side: the tree's rows, as many as fit above the bottom limit when there is one. A
    // start row that does not show prints from the next one that does.
    int rows = theRowsToPrint;
    if (theTreeStartRow) {
        theTreeStartRow = ShownTreeRowFrom(theTreeStartRow, theExpandAll);
        if (!theTreeStartRow) rows = 0;
    }
    bool limited = false;
    if (theSizeCallBack && theCallBackBottom > 0) {
        const double rowH = double(TxoPrintTree::RowHeightOf(tree)) * sy;
        const double room = double(theCallBackBottom) - y - scaleH;
        // Every block takes at least one row, or a page lower than a row would never end.
        int fit = int(std::clamp(std::floor(room / rowH), 1.0, 1e9));
        while (fit > 1 && Round(double(fit) * rowH) > room) --fit;
        while (fit < 1000000000 && Round(double(fit + 1) * rowH) <= room) ++fit;
        if (rows < 0 || rows > fit) {
            rows = fit;
            limited = true;
        }
    }
    int treeW = 0, treeH = 0;
    TxoDataEntity_Tree* next = nullptr;
    TxoPrintTree::Print(tree, aHDC, x, y + scaleH, sx, sy, theWidth, theTreeStartRow, rows, theExpandAll, treeW, treeH,
                        true, &next);
    // The scale's and the area's handlers (draw hooks) may free the row left over: it is
    // reported only while it lives.
    const xo::TWatch<TxoDataEntity> nextAlive(next);
    rowsPrinted = rows;
    if (!chart.Chart()) return;
    // A page cut by the limit is as high as the rows on it; the last page of a tree has fewer.
    if (limited) treeH = Scaled(double(TxoPrintTree::RowHeightOf(tree)) * rows, sy);

    // Scale.
    if (theScaleLength > 0 && theScaleHeight > 0) scaler->Print(aHDC, left, y, sx, sy, true);
    if (!chart.Chart()) return;

    // Area: the rows from the start row, drawn from its top.
    const int areaH = int(Round(double(treeH) / sy));
    area->SetSizeDontTell(TRect(oldAreaBounds.Left, oldAreaBounds.Top, oldAreaBounds.Left + theScaleLength,
                                oldAreaBounds.Top + areaH));
    if (theTreeStartRow && theTreeStartRow->TreeNode()) {
        // The start row on top keeps the walk over the rows short; at the end of the tree the
        // tree may not scroll that far, which the offset takes up.
        tree->SetTopItem(theTreeStartRow);
        g->SetRowDrawOffset(tree->GetRect(theTreeStartRow).Top);
    } else if (!theTreeStartRow) {
        TxoDataEntity_Tree* first = nullptr;
        if (TxoDataList* roots = tree->RootDataEntities())
            for (int i = 0; i < roots->Count() && !first; ++i)
                if (auto* e = dynamic_cast<TxoDataEntity_Tree*>(roots->Items(i)); e && !e->HideNode()) first = e;
        if (first && first->TreeNode()) {
            tree->SetTopItem(first);
            g->SetRowDrawOffset(tree->GetRect(first).Top);
        }
    }
    if (theScaleLength > 0 && areaH > 0) area->Print(aHDC, left, y + scaleH, sx, sy, true);
    if (!chart.Chart()) return;

    theUsedWidth = Scaled(theScaleLength, sx) + treeW;
    theUsedHeight = scaleH + treeH;
    if (limited && next && nextAlive.Get() && theSizeCallBack) theSizeCallBack(false, y + theUsedHeight, next);
}
} // namespace
