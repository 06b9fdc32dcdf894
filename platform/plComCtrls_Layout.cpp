// The tree view's layout: the rows (visible nodes) rebuilt lazily, the geometry of a row, the
// scroll positions, hit tests, and the scroll information of its scroll bars.
#include "platform/internal/plComCtrlsGlue.h"
#include "platform/internal/plControlGlue.h"
#include "platform/internal/plPaintGlue.h"
#include "platform/plComCtrls.h"

#include <algorithm>
#include <vector>

namespace {
// Counted twice in a row's width: RowFixedWidth includes it on the left, and the extent adds it
// again after the widest row as a right margin.
constexpr int kLeftMargin = 2; // left of the first indent column
constexpr int kImageGap = 2;   // after an image
constexpr int kTextPad = 2;    // on both sides of the text, inside its rectangle
// Horizontal SB_LINEUP/SB_LINEDOWN step in pixels; the vertical line step is one row.
constexpr int kLinePixels = 8; // one horizontal line step
} // namespace

// ---- Out of date ----------------------------------------------------------------------------
void TCustomTreeView::InvalidateRows() {
    // Drops the row list outright; with rowsCurrent false, RowsIncremental refuses in-place edits
    // and the next EnsureLayout rebuilds every row.
    xo::TTreeViewImpl& im = *fTreeImpl;
    im.rowsCurrent = false;
    im.rows.Reset();
    RowsChanged();
}

// Marks rows and extent stale but keeps the row list; incremental edits call this so EnsureLayout
// only re-measures instead of rebuilding.
void TCustomTreeView::RowsChanged() {
    fRowsValid = false;
    fExtentValid = false;
    NeedRepaint();
}

void TCustomTreeView::InvalidateExtent() {
    fExtentValid = false;
    NeedRepaint();
}

// extentFull makes the next EnsureLayout walk every shown node again, so the extent can shrink as
// well as grow.
void TCustomTreeView::InvalidateWholeExtent() {
    fExtentValid = false;
    fTreeImpl->extentFull = true;
    NeedRepaint();
}

void TCustomTreeView::NeedRepaint() {
    // No repaint while the items are being updated, before the window exists or while the control
    // is being destroyed.
    if (fItems->Updating() || !HandleAllocated() || ComponentState().Contains(csDestroying)) return;
    // Changes come in bursts: one invalidation of the whole window is enough until it is painted.
    const xo::TWinControlImpl& im = xo::TControlAccess::Impl(this);
    if (im.widget && im.invalid.contains(QRect(QPoint(0, 0), im.widget->size()))) return;
    Invalidate();
}

void TCustomTreeView::RequestRepaint() {
    NeedRepaint();
}

// ---- Rows -----------------------------------------------------------------------------------
namespace {
// The last row of a node's shown subtree.
TTreeNode* LastShown(TTreeNode* n) {
    // Descends through last children only while expanded; a collapsed or childless node is its own
    // last shown row.
    while (n->Expanded() && n->GetLastChild())
        n = n->GetLastChild();
    return n;
}
} // namespace

// The part of a row's width that depends on neither depth nor text. Example: indent 19,
// TVS_LINESATROOT, 16-pixel images and no state images gives 2 + 19 + 4 + 16 + 2 = 43.
int TCustomTreeView::RowFixedWidth() {
    int fixed = kLeftMargin + ((Style() & TVS_LINESATROOT) ? fIndent : 0) + 2 * kTextPad;
    if (fStateImages) fixed += fStateImages->Width() + kImageGap;
    if (fImages) fixed += fImages->Width() + kImageGap;
    return fixed;
}

// Every visible node, depth first; the same walk finds the widest row measured so far (the
// extent then only grows to the rows in view, which EnsureLayout measures).
void TCustomTreeView::RebuildRows() {
    xo::TTreeViewImpl& im = *fTreeImpl;
    im.rows.Reset();
    const int fixed = RowFixedWidth();
    int extent = 0;
    int depth = 0;
    // Iterative depth-first walk over sibling and parent links; depth tracks the indent of n.
    for (TTreeNode* n = fItems->fRoots.first; n;) {
        im.rows.Append(n);
        // A negative fTextWidth means never measured, so that row does not count toward the extent
        // yet.
        if (n->fTextWidth >= 0) extent = std::max(extent, fixed + depth * fIndent + n->fTextWidth);
        if (n->fExpanded && n->fChildren.first) {
            n = n->fChildren.first;
            ++depth;
            continue;
        }
        // Climbs until an ancestor has a next sibling, one level per step; past the last root n
        // becomes null and the walk ends.
        while (n && !n->fNext) {
            n = n->fParent;
            --depth;
        }
        if (n) n = n->fNext;
    }
    im.rowsCurrent = true;
    // The walk has just seen every measured row, so no full re-walk is pending.
    im.extentFull = false;
    fExtent = extent + kLeftMargin;
    // Left invalid so EnsureLayout still measures the rows of the current page.
    fExtentValid = false;
}

// Answers whether the caller may edit the row list in place; false means a full rebuild is already
// pending or has just been forced.
bool TCustomTreeView::RowsIncremental() {
    xo::TTreeViewImpl& im = *fTreeImpl;
    if (!im.rowsCurrent) {
        RowsChanged();
        return false;
    }
    // Each change costs up to a block and a pass over the blocks; a burst of them between two
    // layouts costs no more than building the rows once.
    if (++im.rowChanges > 8 + im.rows.Count() / 2048) {
        InvalidateRows();
        return false;
    }
    return true;
}

// Appends aNode's shown subtree (aNode at aDepth) to aOut; answers its widest measured row.
static int CollectShown(TTreeNode* aNode, int aDepth, int aFixed, int aIndent, std::vector<TTreeNode*>& aOut) {
    // Reads only the cached widths through TextWidthCache and measures no text, so collecting a
    // subtree never shapes strings.
    int widest = 0;
    int depth = aDepth;
    for (TTreeNode* n = aNode; n;) {
        aOut.push_back(n);
        const int w = xo::TTreeViewAccess::TextWidthCache(n);
        if (w >= 0) widest = std::max(widest, aFixed + depth * aIndent + w);
        if (n->Expanded() && n->getFirstChild()) {
            n = n->getFirstChild();
            ++depth;
            continue;
        }
        // The climb stops at aNode, so the walk never leaves its subtree.
        while (n != aNode && !n->GetNextSibling()) {
            n = n->Parent();
            --depth;
        }
        // Back at aNode means the subtree is done; aNode's own siblings are not collected.
        n = n == aNode ? nullptr : n->GetNextSibling();
    }
    return widest;
}

void TCustomTreeView::RowsJoined(TTreeNode* Node) {
    xo::TTreeViewImpl& im = *fTreeImpl;
    TTreeNode* p = Node->fParent;
    // A node under a collapsed parent, or under a parent with no row, gets no row; only the
    // parent's button may need redrawing.
    if (im.rowsCurrent && p && !(p->fExpanded && im.rows.Contains(p))) {
        NeedRepaint(); // the parent's button may have changed
        return;
    }
    if (!RowsIncremental()) return;
    // Insert position: after the last shown row of the previous sibling, else right after the
    // parent, else row 0 for a first root.
    const int at = Node->fPrev ? im.rows.RowOf(LastShown(Node->fPrev)) + 1 : p ? im.rows.RowOf(p) + 1 : 0;
    std::vector<TTreeNode*> nodes;
    const int widest = CollectShown(Node, Node->Level(), RowFixedWidth(), fIndent, nodes);
    im.rows.Insert(at, nodes);
    // The extent only grows here; widest 0 means no row of the subtree had been measured.
    if (widest > 0) fExtent = std::max(fExtent, widest + kLeftMargin);
    RowsChanged();
}

void TCustomTreeView::RowsLeaving(TTreeNode* Node) {
    xo::TTreeViewImpl& im = *fTreeImpl;
    // A node without a row takes no rows with it; only a repaint is needed.
    if (im.rowsCurrent && !im.rows.Contains(Node)) {
        NeedRepaint();
        return;
    }
    if (!RowsIncremental()) return;
    // The node's row through its last shown descendant form one contiguous block, erased together.
    const int first = im.rows.RowOf(Node);
    const int last = im.rows.RowOf(LastShown(Node));
    // Works through the node links rather than the row list, so it may run before the rows are
    // erased.
    ExtentAfterRemoval(Node, false);
    im.rows.Erase(first, last - first + 1);
    RowsChanged();
}

void TCustomTreeView::RowsChildrenShown(TTreeNode* Parent) {
    xo::TTreeViewImpl& im = *fTreeImpl;
    // Expects Parent->fExpanded already set; an unexpanded or rowless parent adds no rows.
    if (im.rowsCurrent && Parent && !(Parent->fExpanded && im.rows.Contains(Parent))) {
        NeedRepaint();
        return;
    }
    TTreeNode* first = Parent ? Parent->fChildren.first : fItems->fRoots.first;
    // Expanding a parent with no children adds no rows, but its button may change.
    if (!first) {
        NeedRepaint();
        return;
    }
    if (!RowsIncremental()) return;
    // The children's rows start right after the parent's row, or at row 0 for the roots.
    const int at = Parent ? im.rows.RowOf(Parent) + 1 : 0;
    const int fixed = RowFixedWidth();
    const int depth = Parent ? Parent->Level() + 1 : 0;
    std::vector<TTreeNode*> nodes;
    int widest = 0;
    // Each child is collected with its own shown subtree, in sibling order, into one block.
    for (TTreeNode* c = first; c; c = c->fNext)
        widest = std::max(widest, CollectShown(c, depth, fixed, fIndent, nodes));
    im.rows.Insert(at, nodes);
    if (widest > 0) fExtent = std::max(fExtent, widest + kLeftMargin);
    RowsChanged();
}

void TCustomTreeView::RowsChildrenHiding(TTreeNode* Parent, bool aKeepExtent) {
    xo::TTreeViewImpl& im = *fTreeImpl;
    // Nothing to remove when the parent shows no children; unlike the other cases there is no
    // repaint here.
    if (im.rowsCurrent && Parent && !(Parent->fExpanded && im.rows.Contains(Parent))) return;
    TTreeNode* last = Parent ? Parent->fChildren.last : fItems->fRoots.last;
    if (!last) return;
    if (!RowsIncremental()) return;
    const int from = Parent ? im.rows.RowOf(Parent) + 1 : 0;
    // The block ends at the last shown row of the last child, so the children's expansion state
    // must still match the rows.
    const int to = im.rows.RowOf(LastShown(last));
    // aKeepExtent skips the re-check; the roots (null Parent) are never re-checked here.
    if (!aKeepExtent && Parent) ExtentAfterRemoval(Parent, true);
    im.rows.Erase(from, to - from + 1);
    RowsChanged();
}

// Decides whether removing rows may have removed the widest one. Example: fExtent 300 and a
// removed row of 298 gives 298 + 2 >= 300, so the next layout re-walks every row.
void TCustomTreeView::ExtentAfterRemoval(TTreeNode* Node, bool aChildrenOnly) {
    xo::TTreeViewImpl& im = *fTreeImpl;
    // A full re-walk is already scheduled; nothing more to decide.
    if (im.extentFull) return;
    const int fixed = RowFixedWidth();
    const int depth = Node->Level();
    // Only the rows measured so far count; one of them as wide as the extent may have been
    // the widest.
    auto widest = [&](TTreeNode* n, int d) {
        std::vector<TTreeNode*> nodes;
        return CollectShown(n, d, fixed, fIndent, nodes);
    };
    int w = 0;
    if (aChildrenOnly) {
        for (TTreeNode* c = Node->fChildren.first; c; c = c->fNext)
            w = std::max(w, widest(c, depth + 1));
    } else {
        w = widest(Node, depth);
    }
    if (w > 0 && w + kLeftMargin >= fExtent) {
        im.extentFull = true;
        fExtentValid = false;
    }
}

void TCustomTreeView::WidthDropping(TTreeNode* Node) {
    xo::TTreeViewImpl& im = *fTreeImpl;
    // Only a measured node that has a row can have set the extent.
    if (im.extentFull || Node->fTextWidth < 0 || !im.rowsCurrent || !im.rows.Contains(Node)) return;
    // Compares the node's present cached width with the extent; a row reaching it may be the
    // widest, so a full re-walk is scheduled.
    if (RowFixedWidth() + Node->Level() * fIndent + Node->fTextWidth + kLeftMargin >= fExtent) {
        im.extentFull = true;
        fExtentValid = false;
    }
}

int TCustomTreeView::RowCount() {
    EnsureLayout();
    return fTreeImpl->rows.Count();
}

TTreeNode* TCustomTreeView::RowNode(int Row) {
    EnsureLayout();
    return fTreeImpl->rows.At(Row);
}

int TCustomTreeView::TextWidthOf(TTreeNode* Node) {
    // Measured once with screen-resolution font metrics and cached in fTextWidth; later calls
    // return the cache.
    if (Node->fTextWidth < 0) {
        const xo::TFontData& f = Font()->Data(kScreenPixelsPerInch);
        const String& text = Node->Text();
        Node->fTextWidth = f.metrics.horizontalAdvance(QString::fromUtf8(text.data(), qsizetype(text.size())));
    }
    return Node->fTextWidth;
}

// Positions are relative to the client area, shifted left by fHorzPos. Example: level 1,
// TVS_LINESATROOT, indent 19, scroll 0 gives base 40 and button centre 30; 16-pixel state images
// put imageLeft at 58, 16-pixel images put textLeft at 76, and a 50-pixel text gives textRight 76
// + 50 + 4 = 130.
TCustomTreeView::TRowGeometry TCustomTreeView::GeometryOf(TTreeNode* Node) {
    int levels = Node->Level() + ((Style() & TVS_LINESATROOT) ? 1 : 0);
    int base = kLeftMargin + levels * fIndent - fHorzPos;
    TRowGeometry g;
    g.buttonCenter = base - (fIndent + 1) / 2;
    g.stateLeft = base;
    int x = base;
    if (fStateImages) x += fStateImages->Width() + kImageGap;
    g.imageLeft = x;
    if (fImages) x += fImages->Width() + kImageGap;
    g.textLeft = x;
    g.textRight = x + TextWidthOf(Node) + 2 * kTextPad;
    return g;
}

int TCustomTreeView::ItemHeight() {
    // A positive fItemHeight overrides; otherwise it is the font height plus 4, raised to fit
    // either image list plus 2, and at least 1.
    if (fItemHeight > 0) return fItemHeight;
    int h = Font()->Data(kScreenPixelsPerInch).height + 4;
    if (fImages) h = std::max(h, fImages->Height() + 2);
    if (fStateImages) h = std::max(h, fStateImages->Height() + 2);
    return std::max(h, 1);
}

void TCustomTreeView::SetItemHeight(int Value) {
    // Negative values become 0, which selects the automatic height.
    Value = std::max(Value, 0);
    if (Value == fItemHeight) return;
    fItemHeight = Value;
    NeedRepaint();
}

int TCustomTreeView::PageRows() const {
    // Whole rows only: a client height of 100 with 18-pixel rows gives 5.
    return fClientHeight / std::max(1, const_cast<TCustomTreeView*>(this)->ItemHeight());
}

int TCustomTreeView::MaxTopRow() const {
    // Example: 20 rows and a page of 5 give 15. A page of 0 counts as 1, so the last row can still
    // reach the top.
    return std::max(0, fTreeImpl->rows.Count() - std::max(1, PageRows()));
}

int TCustomTreeView::RowOf(const TTreeNode* Node) {
    // Answers -1 without any layout for null, a node of another tree, or a node that is not
    // visible.
    if (!Node || Node->fOwner != fItems.get() || !Node->IsVisible()) return -1;
    EnsureLayout();
    return fTreeImpl->rows.RowOf(Node);
}

int TCustomTreeView::VisibleRowCount() {
    return RowCount();
}

TTreeNode* TCustomTreeView::FirstRowNode() {
    return RowNode(0);
}

TTreeNode* TCustomTreeView::LastRowNode() {
    return RowNode(RowCount() - 1);
}

int TCustomTreeView::NonClientInset() const {
    // Per side: 2 pixels for bsSingle plus the border width.
    return (fBorderStyle == bsSingle ? 2 : 0) + fBorderWidth;
}

TRect TCustomTreeView::ClientRect() const {
    // Before the first layout, an estimate from the window size minus the borders, with no scroll
    // bars; afterwards the laid-out client size.
    if (fLayoutReady) {
        const_cast<TCustomTreeView*>(this)->EnsureLayout();
        return TRect(0, 0, fClientWidth, fClientHeight);
    }
    int nc = NonClientInset();
    return TRect(0, 0, std::max(0, Width() - 2 * nc), std::max(0, Height() - 2 * nc));
}

// Decides the rows, the scroll bars, the client area and the positions; cheap when nothing
// changed.
void TCustomTreeView::EnsureLayout() {
    // Re-entrant calls return at once; the guard is cleared before ApplyScrollBars runs.
    if (fLayingOut) return;
    fLayingOut = true;
    // From now on ClientRect and HideScrollBar use the laid-out sizes.
    fLayoutReady = true;
    xo::TTreeViewImpl& rim = *fTreeImpl;
    if (!rim.rowsCurrent) RebuildRows();
    fRowsValid = true;
    rim.rowChanges = 0;
    if (!fExtentValid) {
        // The widest row whose text has been measured: the rows of the page from the top row
        // are measured now, others when they are painted. (Measuring every row's text shapes
        // every string of a large tree for a scroll range; a row out of view counts once it
        // has been seen.)
        const int rowCount = rim.rows.Count();
        const int topRow = fTopNode ? rim.rows.RowOf(fTopNode) : -1;
        // First row to measure: the top node's row, else fTopRow, clamped into the rows; with no
        // rows it is 0 and the loop measures nothing.
        const int firstRow = std::clamp(topRow >= 0 ? topRow : fTopRow, 0, std::max(0, rowCount - 1));
        // Uses the whole window height plus two rows for partly visible rows; Height 100 with
        // 18-pixel rows measures 7 rows.
        const int pageEnd = std::min(rowCount, firstRow + Height() / std::max(1, ItemHeight()) + 2);
        int saved = fHorzPos;
        // GeometryOf subtracts fHorzPos, so it is zeroed to get unscrolled widths and restored
        // afterwards.
        fHorzPos = 0;
        // Starts from the current extent without its right margin, so this pass can only widen it.
        int extent = fExtent - kLeftMargin;
        for (int i = firstRow; i < pageEnd; ++i) {
            TTreeNode* n = rim.rows.At(i);
            TextWidthOf(n);
            extent = std::max(extent, GeometryOf(n).textRight);
        }
        fHorzPos = saved;
        fExtent = extent + kLeftMargin;
        if (rim.extentFull) {
            // Every measured row again (after a change of the geometry, or when the widest
            // row may have gone).
            const int fixed = RowFixedWidth();
            int widest = 0;
            for (TTreeNode* r = fItems->fRoots.first; r; r = r->fNext) {
                std::vector<TTreeNode*> nodes;
                widest = std::max(widest, CollectShown(r, 0, fixed, fIndent, nodes));
            }
            // Replaces the extent, so it may shrink; the page rows just measured are included
            // because their widths are now cached.
            fExtent = widest + kLeftMargin;
            rim.extentFull = false;
        }
        fExtentValid = true;
    }
    const int nc = NonClientInset();
    const int width = std::max(0, Width() - 2 * nc);
    const int height = std::max(0, Height() - 2 * nc);
    const int ext = ScrollBarExtent();
    const int ih = std::max(1, ItemHeight());
    const uint32_t style = Style();
    const bool allowV = !fVertBarHidden && (style & WS_VSCROLL);
    const bool allowH = !fHorzBarHidden && (style & WS_HSCROLL);
    const int rows = rim.rows.Count();
    bool needV = false, needH = false;
    int cw = width, ch = height;
    // A horizontal bar takes height, which may call for a vertical bar, which takes width; a
    // second pass lets each bar react to the other.
    for (int pass = 0; pass < 2; ++pass) {
        // A vertical bar is needed when there are more rows than whole rows fit in the client
        // height.
        needV = allowV && rows > ch / ih;
        cw = std::max(0, width - (needV ? ext : 0));
        needH = allowH && fExtent > cw;
        ch = std::max(0, height - (needH ? ext : 0));
    }
    if (cw != fClientWidth || ch != fClientHeight || needV != fVertBarShown || needH != fHorzBarShown) {
        fClientWidth = cw;
        fClientHeight = ch;
        fVertBarShown = needV;
        fHorzBarShown = needH;
        NeedRepaint();
    }
    // The top row follows its node; a node that went out of sight hands over to its nearest
    // visible ancestor, a deleted one leaves its row number.
    if (fTopNode && !fTopNode->IsVisible()) {
        TTreeNode* p = fTopNode->fParent;
        while (p && !p->IsVisible())
            p = p->fParent;
        fTopNode = p;
    }
    // A top node without a row falls back to the previous row number.
    int top = fTopNode ? rim.rows.RowOf(fTopNode) : fTopRow;
    if (top < 0) top = fTopRow;
    top = std::clamp(top, 0, MaxTopRow());
    if (top != fTopRow) NeedRepaint();
    fTopRow = top;
    // Re-anchors the top to the node now in that row, so later row changes keep the same node at
    // the top.
    fTopNode = rim.rows.At(top);
    // Horizontal position stays within 0 to extent minus client width.
    int horz = std::clamp(fHorzPos, 0, std::max(0, fExtent - fClientWidth));
    if (horz != fHorzPos) {
        fHorzPos = horz;
        NeedRepaint();
    }
    fLayingOut = false;
    ApplyScrollBars();
}

void TCustomTreeView::SetTopRow(int Row) {
    EnsureLayout();
    Row = std::clamp(Row, 0, MaxTopRow());
    if (Row == fTopRow) return;
    fTopRow = Row;
    // The position is anchored to the node, not just the row number.
    fTopNode = fTreeImpl->rows.At(Row);
    NeedRepaint();
    ApplyScrollBars();
}

void TCustomTreeView::SetHorzPos(int Pos) {
    EnsureLayout();
    Pos = std::clamp(Pos, 0, std::max(0, fExtent - fClientWidth));
    if (Pos == fHorzPos) return;
    fHorzPos = Pos;
    NeedRepaint();
    ApplyScrollBars();
}

void TCustomTreeView::ScrollIntoView(TTreeNode* Node) {
    int row = RowOf(Node);
    if (row < 0) return;
    int page = std::max(1, PageRows());
    // Example: top 10, page 5, row 17 gives SetTopRow(13), showing rows 13 to 17.
    if (row < fTopRow)
        SetTopRow(row);
    else if (row >= fTopRow + page)
        SetTopRow(row - page + 1);
}

// ---- Hit tests ------------------------------------------------------------------------------
TTreeNode* TCustomTreeView::GetNodeAt(int X, int Y) {
    EnsureLayout();
    if (X < 0 || Y < 0 || X >= fClientWidth || Y >= fClientHeight) return nullptr;
    // Row index is the top row plus whole row heights: Y 40 with 18-pixel rows and top 3 gives row
    // 5.
    return fTreeImpl->rows.At(fTopRow + Y / std::max(1, ItemHeight()));
}

THitTests TCustomTreeView::GetHitTestInfoAt(int X, int Y) {
    EnsureLayout();
    THitTests ht;
    if (X < 0) ht.Include(htToLeft);
    if (X >= fClientWidth) ht.Include(htToRight);
    if (Y < 0) ht.Include(htAbove);
    if (Y >= fClientHeight) ht.Include(htBelow);
    // Outside the client area only the direction flags are reported, possibly two at once, such as
    // above and to the left.
    if (!ht.Empty()) return ht;
    TTreeNode* node = GetNodeAt(X, Y);
    if (!node) return THitTests{htNowhere};
    TRowGeometry g = GeometryOf(node);
    // The button band is the fIndent-wide column just left of stateLeft; the later bands are
    // tested left to right, each ending at the next left edge.
    if (HasButton(node) && X >= g.stateLeft - fIndent && X < g.stateLeft)
        ht.Include(htOnButton);
    else if (X < g.stateLeft)
        ht.Include(htOnIndent);
    else if (fStateImages && X < g.imageLeft)
        ht += THitTests{htOnStateIcon, htOnItem};
    else if (fImages && X < g.textLeft)
        ht += THitTests{htOnIcon, htOnItem};
    else if (X < g.textRight)
        ht += THitTests{htOnLabel, htOnItem};
    else
        ht.Include(htOnRight);
    return ht;
}

// ---- Scrolling ------------------------------------------------------------------------------
bool TCustomTreeView::ReadScrollInfo(int BarFlag, TScrollInfo& Info) {
    EnsureLayout();
    TScrollInfo r;
    const xo::TTreeViewImpl& im = *fTreeImpl;
    if (BarFlag == SB_VERT) {
        int rows = fTreeImpl->rows.Count();
        int page = PageRows();
        // When every row fits, r is left as constructed and no range is reported.
        if (rows > page && rows > 0) {
            r.nMax = rows - 1;
            r.nPage = unsigned(page);
            r.nPos = fTopRow;
            // During a drag this reports the value stored by ScrollBarMoved rather than the
            // applied position.
            r.nTrackPos = im.tracking[SB_VERT] ? im.trackPos[SB_VERT] : fTopRow;
        }
    } else if (BarFlag == SB_HORZ) {
        if (fExtent > fClientWidth) {
            r.nMax = fExtent - 1;
            r.nPage = unsigned(fClientWidth);
            r.nPos = fHorzPos;
            r.nTrackPos = im.tracking[SB_HORZ] ? im.trackPos[SB_HORZ] : fHorzPos;
        }
    } else {
        return false;
    }
    // Only the fields requested in fMask are written; any other bar flag, including SB_BOTH,
    // answers false.
    if (Info.fMask & SIF_RANGE) {
        Info.nMin = r.nMin;
        Info.nMax = r.nMax;
    }
    if (Info.fMask & SIF_PAGE) Info.nPage = r.nPage;
    if (Info.fMask & SIF_POS) Info.nPos = r.nPos;
    if (Info.fMask & SIF_TRACKPOS) Info.nTrackPos = r.nTrackPos;
    return true;
}

int TCustomTreeView::WriteScrollInfo(int BarFlag, const TScrollInfo& Info) {
    if (BarFlag == SB_VERT) {
        // Only SIF_POS is honoured, since range and page follow from the layout; the answer is the
        // position after clamping.
        if (Info.fMask & SIF_POS) SetTopRow(Info.nPos);
        return fTopRow;
    }
    if (BarFlag == SB_HORZ) {
        if (Info.fMask & SIF_POS) SetHorzPos(Info.nPos);
        return fHorzPos;
    }
    return 0;
}

void TCustomTreeView::HideScrollBar(int BarFlag, bool Hide) {
    if (BarFlag == SB_VERT || BarFlag == SB_BOTH) fVertBarHidden = Hide;
    if (BarFlag == SB_HORZ || BarFlag == SB_BOTH) fHorzBarHidden = Hide;
    NeedRepaint();
    // Lays out again only if layout has already happened once.
    if (fLayoutReady) EnsureLayout();
}

void TCustomTreeView::ScrollMessage(uint32_t Msg, int Code, int Pos) {
    EnsureLayout();
    const xo::TTreeViewImpl& im = *fTreeImpl;
    const bool vert = Msg == WM_VSCROLL;
    const int bar = vert ? SB_VERT : SB_HORZ;
    const int current = vert ? fTopRow : fHorzPos;
    const int line = vert ? 1 : kLinePixels;
    // Vertical steps are in rows, one row per line; horizontal steps are in pixels, with a page
    // equal to the client width.
    const int page = vert ? std::max(1, PageRows()) : std::max(1, fClientWidth);
    int target = current;
    switch (Code) {
    case SB_LINEUP:
        target = current - line;
        break;
    case SB_LINEDOWN:
        target = current + line;
        break;
    case SB_PAGEUP:
        target = current - page;
        break;
    case SB_PAGEDOWN:
        target = current + page;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        // The stored track position is preferred because the message carries at most 0xFFFF; a
        // drag to 70000 arrives as 65535 but trackPos keeps 70000.
        target = im.tracking[bar] ? im.trackPos[bar] : Pos;
        break;
    case SB_TOP:
        target = 0;
        break;
    case SB_BOTTOM:
        // Horizontal bottom passes fExtent, which SetHorzPos clamps to fExtent minus the client
        // width.
        target = vert ? MaxTopRow() : fExtent;
        break;
    default:
        // Unknown codes leave the position unchanged.
        return;
    }
    if (vert)
        SetTopRow(target);
    else
        SetHorzPos(target);
}

void TCustomTreeView::ScrollBarMoved(bool aVertical, int aValue) {
    xo::TTreeViewImpl& im = *fTreeImpl;
    // Changes made while settingBars is set are not treated as user moves.
    if (im.settingBars) return;
    const int bar = aVertical ? SB_VERT : SB_HORZ;
    // A handler of the message may destroy the control; the copied alive flag is checked before im
    // is touched again.
    auto alive = im.alive;
    im.trackPos[bar] = aValue;
    im.tracking[bar] = true;
    Perform(aVertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, std::min(aValue, 0xFFFF)), 0);
    if (!*alive) return;
    im.tracking[bar] = false;
    // A handler may have refused the move: the bar shows where the view is.
    for (int& v : im.applied[bar])
        v = -1;
    ApplyScrollBars();
}

// ---- The window calls -----------------------------------------------------------------------
namespace {
TCustomTreeView* TreeOf(HWND Wnd) {
    // Null when the window is not a tree view.
    return dynamic_cast<TCustomTreeView*>(FindControl(Wnd));
}
} // namespace

bool GetScrollInfo(HWND Wnd, int BarFlag, TScrollInfo* ScrollInfo) {
    TCustomTreeView* tv = TreeOf(Wnd);
    // Fails for windows that are not tree views and for a null structure.
    if (!tv || !ScrollInfo) return false;
    return xo::TTreeViewAccess::ReadScrollInfo(tv, BarFlag, *ScrollInfo);
}

// The redraw flag is ignored.
int SetScrollInfo(HWND Wnd, int BarFlag, const TScrollInfo& ScrollInfo, bool) {
    TCustomTreeView* tv = TreeOf(Wnd);
    if (!tv) return 0;
    return xo::TTreeViewAccess::WriteScrollInfo(tv, BarFlag, ScrollInfo);
}

bool ShowScrollBar(HWND Wnd, int BarFlag, bool Show) {
    TCustomTreeView* tv = TreeOf(Wnd);
    // Only SB_HORZ, SB_VERT and SB_BOTH are accepted; SB_BOTH changes both bars.
    if (!tv || (BarFlag != SB_HORZ && BarFlag != SB_VERT && BarFlag != SB_BOTH)) return false;
    xo::TTreeViewAccess::HideScrollBar(tv, BarFlag, !Show);
    return true;
}
