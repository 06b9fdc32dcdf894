// Printing of a Gantt chart through its own paint code: for a while the scaler gets the printed
// time range and length, the area the printed size and the tree's first row, the tree column is
// printed from the entities, the scaler and the area print themselves (the offscreen paint's
// print path), and everything is put back.
#include "printing/xoGanttPrinting.h"

#include "foundation/xoDoLater.h"
#include "gantt/xoGant.h"
#include "model/xoWatch.h"
#include "platform/plScopeGuard.h"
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
    if (!expandAll || !theGantt || !theGantt->RowList()) return;
    // Only nodes that show more once expanded change: a childless node left marked expanded
    // would open by itself when it gets children later.
    TGantRowList* rows = theGantt->RowList();
    bool changed = false;
    for (int i = 0; i < rows->Count(); ++i) {
        TGantRow* row = rows->Items(i);
        TxoDataEntity_Tree* n = row ? row->TreeNode() : nullptr;
        if (!n || n->Expanded() || n->ChildCount() == 0) continue;
        list.push_back(n);
        n->SetExpanded(true);
        changed = true;
    }
    if (changed && theGantt->TreeView()) theGantt->TreeView()->EnsureDisplayUpToDate();
}

void TxoPrintGantt::Collapse(TxoGant_ComBasic* theGantt, bool, std::vector<TObject*>& list) {
    if (!theGantt) return;
    // Nodes are watched by the list only as long as they live: one freed meanwhile (by a
    // handler) is no longer a node of the tree's rows.
    TGantRowList* rows = theGantt->RowList();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        auto* n = static_cast<TxoDataEntity_Tree*>(*it);
        if (rows && rows->FindRowFromTreeNode(n)) n->SetExpanded(false);
    }
    list.clear();
    if (theGantt->TreeView()) theGantt->TreeView()->EnsureDisplayUpToDate();
}

void TxoPrintGantt::Print(TxoGant_ComBasic* theGantt, HDC aHDC, int x, int y, double xScale, double yScale,
                          int theTreewidth, TxoDataEntity_Tree* theStartRow, int theCountOfRowsToPrint,
                          bool theExpandAll, TDateTime theStartDate, TDateTime theStopDate, int thePixLengthOfScale,
                          int thePixHeightOfScale, int& theUsedWidth, int& theUsedHeight, int theCallBackRight,
                          int theCallBackBottom, const TOnSizeCallBack& theSizeCallBackEvent) {
    TxoGant_ComBasic* g = theGantt;
    if (!g) throw Exception("No Gantt chart to print");
    if (!aHDC) throw Exception("Print needs a device context");
    CheckScale(xScale);
    CheckScale(yScale);
    if (!(std::isfinite(theStartDate) && std::isfinite(theStopDate) && theStopDate > theStartDate))
        throw Exception("Print needs a time range that ends after it starts");
    if (theStartRow && TreeNodeOf(g, theStartRow) != theStartRow)
        throw Exception("The start row is not a node of this chart's tree");
    gPrintedRows = 0;
    gPrintedPages = 0;
    // The measuring context of pages printed without output.
    TBitmap measure(1, 1);
    HDC measureDC = measure.Canvas()->Handle();
    const HDC oldHdc = g->HdcToUseOnNewPage();
    g->SetHdcToUseOnNewPage(aHDC);
    xo::ScopeExit hdc([&] { g->SetHdcToUseOnNewPage(oldHdc); });

    if (!g->OnPrintToHdcNewPage()) {
        int rows = 0;
        InternalPrintLoop(g, aHDC, x, y, xScale, yScale, theTreewidth, theStartRow, theCountOfRowsToPrint,
                          theExpandAll, theStartDate, theStopDate, thePixLengthOfScale, thePixHeightOfScale,
                          theUsedWidth, theUsedHeight, theCallBackRight, theCallBackBottom, theSizeCallBackEvent, rows);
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
        if (tree && oldTopAlive.Get() && TreeNodeOf(g, oldTop)) tree->SetTopItem(oldTop);
    });
    std::vector<TObject*> expanded;
    xo::ScopeExit collapse([&] { Collapse(g, theExpandAll, expanded); });
    {
        g->BeginUpdate();
        xo::ScopeExit endUpdate([&] { g->EndUpdate(); });
        Expand(g, theExpandAll, expanded);
    }
    gExpandedForPages = true;
    xo::ScopeExit expandedForPages([&] { gExpandedForPages = false; });
    int page = 1, pageHeight = -1, pageWidht = -1;
    bool goahead = true, render = true;
    int rowsToPrint = theCountOfRowsToPrint;
    TxoDataEntity_Tree* startRow = theStartRow;
    for (;; ++page) {
        if (page > 1) {
            if (!gBottomOverflow) break;
            TxoDataEntity_Tree* next = TreeNodeOf(g, gBottomObject);
            // A report that does not move on would print the same page for ever.
            if (!next || next == startRow) break;
            startRow = next;
        }
        OnSizeCallbackInit();
        const TOnPrintToHdcNewPageGant handler = g->OnPrintToHdcNewPage();
        const xo::TWatch<TxoDataEntity> startAlive(startRow);
        handler(g, page, pageHeight, pageWidht, goahead, render);
        if (!goahead) break;
        // A handler that freed the row the page starts with ends the print.
        if (startRow && (!startAlive.Get() || !TreeNodeOf(g, startRow))) break;
        HDC dc = render ? g->HdcToUseOnNewPage() : measureDC;
        if (!dc) throw Exception("Print needs a device context");
        int rows = 0;
        InternalPrintLoop(g, dc, x, y, xScale, yScale, theTreewidth, startRow, rowsToPrint, theExpandAll, theStartDate,
                          theStopDate, thePixLengthOfScale, thePixHeightOfScale, theUsedWidth, theUsedHeight,
                          pageWidht, pageHeight, [](bool w, int v, TObject* o) { OnSizeCallback(w, v, o); }, rows);
        ++gPrintedPages;
        if (render) {
            gPrintedRows += rows;
            if (rowsToPrint >= 0) rowsToPrint = std::max(0, rowsToPrint - rows);
        }
        if (rowsToPrint == 0) break;
    }
}

void TxoPrintGantt::InternalPrintLoop(TxoGant_ComBasic* theGantt, HDC aHDC, int x, int y, double xScale,
                                      double yScale, int theWidth, TxoDataEntity_Tree* theTreeStartRow,
                                      int theRowsToPrint, bool theExpandAll, TDateTime theStartDate,
                                      TDateTime theStopDate, int theScaleLength, int theScaleHeight, int& theUsedWidth,
                                      int& theUsedHeight, int, int theCallBackBottom,
                                      const TOnSizeCallBack& theSizeCallBack, int& rowsPrinted) {
    TxoGant_ComBasic* g = theGantt;
    if (!g || !aHDC) throw Exception("Print needs a Gantt chart and a device context");
    TxoDateScaler* scaler = g->DateScaler();
    TxoOffscreenPaint* area = g->GA();
    TGantTree* tree = g->TreeView();
    if (!scaler || !area || !tree) throw Exception("The Gantt chart has no scale, area or tree to print");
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
    std::vector<TObject*> expanded;

    g->BeginUpdate();
    xo::ScopeExit restore([&] {
        Collapse(g, theExpandAll, expanded);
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
        g->EndUpdate();
        scaler->Invalidate();
    });

    scaler->SetStart(theStartDate);
    scaler->SetStop(theStopDate);
    if (g->UseGridNotTree()) g->SetUseGridNotTree(false);
    scaler->SetSizeDontTell(TRect(oldScalerBounds.Left, oldScalerBounds.Top, oldScalerBounds.Left + theScaleLength,
                                  oldScalerBounds.Top + theScaleHeight));
    // The window again at the printed length: the limits of its start and stop depend on it.
    scaler->SetStart(theStartDate);
    scaler->SetStop(theStopDate);
    scaler->BeginUpdate();
    scaler->EndUpdate();
    TDoLater::DoAllNow();

    // Left side: the tree's rows, as many as fit above the bottom limit when there is one.
    if (!gExpandedForPages) Expand(g, theExpandAll, expanded);
    const int scaleH = Scaled(theScaleHeight, sy);
    int rows = theRowsToPrint;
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
    rowsPrinted = rows;
    // A page cut by the limit is as high as the rows on it; the last page of a tree has fewer.
    if (limited) treeH = Scaled(double(TxoPrintTree::RowHeightOf(tree)) * rows, sy);

    // Scale.
    const int left = x + Scaled(theWidth, sx);
    if (theScaleLength > 0 && theScaleHeight > 0) scaler->Print(aHDC, left, y, sx, sy, true);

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

    theUsedWidth = Scaled(theScaleLength, sx) + treeW;
    theUsedHeight = scaleH + treeH;
    if (limited && next && theSizeCallBack) theSizeCallBack(false, y + theUsedHeight, next);
}
