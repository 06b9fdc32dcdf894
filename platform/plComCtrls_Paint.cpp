// Painting of the tree view: one row per visible node, with its lines, expand button, images
// and text, through the custom-draw notifications; the border and the scroll bars.
#include "platform/internal/plComCtrlsGlue.h"
#include "platform/internal/plPaintDraw.h"
#include "platform/plComCtrls.h"

#include <QPainter>

namespace {
constexpr int kTextPad = 2; // as in the layout: inside the text rectangle, on both sides
} // namespace

void TCustomTreeView::Paint() {
    EnsureLayout();
    TCanvas* c = Canvas();
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(Color());
    c->FillRect(TRect(0, 0, fClientWidth, fClientHeight));
    const int ih = ItemHeight();
    auto alive = fTreeImpl->alive;
    xo::TTreeRows& rows = fTreeImpl->rows;
    for (int row = fTopRow, top = 0; top < fClientHeight && row < rows.Count(); ++row, top += ih) {
        DrawNode(rows.At(row), row, top);
        if (!*alive) return;
        if (!fRowsValid) {
            // A handler changed the nodes while they were drawn: the next paint shows them.
            NeedRepaint();
            break;
        }
    }
}

void TCustomTreeView::DrawNode(TTreeNode* Node, int, int aTop) {
    xo::TTreeViewImpl& im = *fTreeImpl;
    TCanvas* c = Canvas();
    const int ih = ItemHeight();
    const TRect rowRect(0, aTop, fClientWidth, aTop + ih);
    xo::TNodeWatch node(im, Node);
    {
        // The native control asks for each node's display information as it draws it.
        TNMTreeView n;
        n.code = TVN_GETDISPINFOW;
        n.itemNew = Node;
        Notify(n);
        if (!node || !fRowsValid) return;
    }
    const bool selected = Node == fSelected;
    const bool focused = Focused();
    const bool showSel = selected && (focused || (Style() & TVS_SHOWSELALWAYS));
    TCustomDrawState state;
    if (showSel) state.Include(cdsSelected);
    if (selected && focused) state.Include(cdsFocused);

    c->Font()->Assign(Font());
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(showSel ? (focused ? clHighlight : clBtnFace) : Color());
    c->Font()->SetColor(showSel && focused ? clHighlightText : Font()->Color());
    c->Pen()->SetStyle(psSolid);
    c->Pen()->SetMode(pmCopy);
    c->Pen()->SetWidth(1);
    c->Pen()->SetColor(clBlack);

    bool paintImages = true;
    bool defaultDraw = true;
    const bool prePaint = IsCustomDrawn(dtItem, cdPrePaint);
    if (prePaint) {
        TNMTreeView n;
        n.code = NM_CUSTOMDRAW;
        n.dwDrawStage = CDDS_ITEMPREPAINT;
        n.hdc = c->Handle();
        n.rc = rowRect;
        n.itemNew = Node;
        n.uItemState = state;
        LRESULT r = Notify(n);
        if (!node || !fRowsValid) return;
        defaultDraw = !(r & CDRF_SKIPDEFAULT);
        paintImages = n.paintImages;
    }
    if (defaultDraw) {
        // The text is measured in the font it is drawn with (a pre-paint handler may have
        // chosen another one), as the native control does; the node's rectangle follows.
        // Without a handler that is the tree's font, in which a node measured on screen is
        // known already.
        const int dpi = c->Handle()->dpiY;
        const xo::TFontData& font = c->Font()->Data(dpi);
        const int width = !prePaint && dpi == kScreenPixelsPerInch && Node->fTextWidth >= 0
                              ? Node->fTextWidth
                              : c->TextWidth(Node->Text());
        if (width != Node->fTextWidth) {
            if (width < Node->fTextWidth) WidthDropping(Node);
            Node->fTextWidth = width;
            InvalidateExtent();
        }
        const TRowGeometry g = GeometryOf(Node);
        DrawTreeLines(Node, g, aTop);
        if (paintImages) {
            if (fStateImages && Node->StateIndex() >= 0)
                fStateImages->Draw(c, g.stateLeft, aTop + (ih - fStateImages->Height()) / 2,
                                   Node->StateIndex());
            if (fImages) {
                int index = selected && Node->SelectedIndex() >= 0 ? Node->SelectedIndex() : Node->ImageIndex();
                if (index >= 0) fImages->Draw(c, g.imageLeft, aTop + (ih - fImages->Height()) / 2, index);
            }
        }
        // The text's background leaves the row's first and last pixel lines to the row's owner
        // (grid lines drawn in the pre-paint stage stay).
        const TRect textRect(g.textLeft, aTop + 1, fRowSelect ? fClientWidth : g.textRight, aTop + ih - 1);
        if (c->Brush()->Style() == bsSolid) c->FillRect(textRect);
        const int th = font.height;
        const TBrushStyle bs = c->Brush()->Style();
        c->Brush()->SetStyle(bsClear);
        c->TextOut(g.textLeft + kTextPad, aTop + (ih - th) / 2, Node->Text());
        c->Brush()->SetStyle(bs);
        if (selected && focused) c->DrawFocusRect(textRect);
    }
    if (IsCustomDrawn(dtItem, cdPostPaint)) {
        TNMTreeView n;
        n.code = NM_CUSTOMDRAW;
        n.dwDrawStage = CDDS_ITEMPOSTPAINT;
        n.hdc = c->Handle();
        n.rc = rowRect;
        n.itemNew = Node;
        n.uItemState = state;
        n.paintImages = paintImages;
        Notify(n);
    }
}

namespace {
// The lines and buttons of a row: straight one-pixel lines and boxes filled on the painter
// directly, pixel for pixel what the canvas draws for them (a line leaves its end undrawn),
// without the canvas's general line path per segment, which cost more than the row's text.
class TRowInk {
public:
    explicit TRowInk(TCanvas* aCanvas) : fCanvas(aCanvas), fDC(aCanvas->Handle()) {
        fPainter = xo::paint::ActivePainter(fDC);
        if (fPainter) xo::paint::SetMode(fPainter, QPainter::CompositionMode_SourceOver);
    }
    ~TRowInk() {
        // The canvas's pen ends where the last line did, as if the canvas had drawn them.
        if (fMoved) fCanvas->MoveTo(fPenPos.X, fPenPos.Y);
        if (fPainter && fDrew) xo::paint::Drawn(fDC);
    }
    bool Ready() const { return fPainter != nullptr; }
    // From a to b along one row or one column.
    void Line(TPoint a, TPoint b, const QColor& aColor) {
        fPenPos = b;
        fMoved = true;
        QRect r;
        if (a.Y == b.Y && a.X != b.X)
            r = a.X < b.X ? QRect(a.X, a.Y, b.X - a.X, 1) : QRect(b.X + 1, a.Y, a.X - b.X, 1);
        else if (a.X == b.X && a.Y != b.Y)
            r = a.Y < b.Y ? QRect(a.X, a.Y, 1, b.Y - a.Y) : QRect(a.X, b.Y + 1, 1, a.Y - b.Y);
        else
            return;
        Fill(r, aColor);
    }
    void Fill(const QRect& r, const QColor& aColor) {
        fPainter->fillRect(r, aColor);
        fDrew = true;
    }
    void Frame(const QRect& r, const QColor& aColor) {
        Fill(QRect(r.left(), r.top(), r.width(), 1), aColor);
        Fill(QRect(r.left(), r.bottom(), r.width(), 1), aColor);
        Fill(QRect(r.left(), r.top() + 1, 1, r.height() - 2), aColor);
        Fill(QRect(r.right(), r.top() + 1, 1, r.height() - 2), aColor);
    }

private:
    TCanvas* fCanvas;
    HDC fDC;
    QPainter* fPainter = nullptr;
    TPoint fPenPos;
    bool fMoved = false;
    bool fDrew = false;
};
} // namespace

void TCustomTreeView::DrawTreeLines(TTreeNode* Node, const TRowGeometry& g, int aTop) {
    TCanvas* c = Canvas();
    TRowInk ink(c);
    if (!ink.Ready()) return;
    const uint32_t style = Style();
    const bool rootLines = style & TVS_LINESATROOT;
    const int ih = ItemHeight();
    const int mid = aTop + ih / 2;
    const int bottom = aTop + ih;
    if ((style & TVS_HASLINES) && (Node->fParent || rootLines)) {
        const QColor gray = xo::paint::ToQColor(clGray);
        const int x = g.buttonCenter;
        if (Node->fPrev || Node->fParent) ink.Line(TPoint(x, aTop), TPoint(x, mid + 1), gray);
        if (Node->fNext) ink.Line(TPoint(x, mid), TPoint(x, bottom), gray);
        ink.Line(TPoint(x, mid), TPoint(g.stateLeft - 1, mid), gray);
        // The lines of the ancestors that have siblings below them pass through this row.
        int ax = x - fIndent;
        for (TTreeNode* a = Node->fParent; a; a = a->fParent, ax -= fIndent) {
            if (!a->fParent && !rootLines) break;
            if (a->fNext) ink.Line(TPoint(ax, aTop), TPoint(ax, bottom), gray);
        }
    }
    if (HasButton(Node)) {
        const int cx = g.buttonCenter;
        const QRect box(cx - 4, mid - 4, 9, 9);
        ink.Fill(box, xo::paint::ToQColor(Color()));
        ink.Frame(box, xo::paint::ToQColor(clGray));
        const QColor sign = xo::paint::ToQColor(clWindowText);
        ink.Line(TPoint(cx - 2, mid), TPoint(cx + 3, mid), sign);
        if (!Node->fExpanded) ink.Line(TPoint(cx, mid - 2), TPoint(cx, mid + 3), sign);
    }
}

void TCustomTreeView::PaintNonClient(HDC DC) {
    TCanvas canvas;
    canvas.SetHandle(DC);
    TRect r(0, 0, Width(), Height());
    if (fBorderStyle == bsSingle) {
        Frame3D(&canvas, r, clBtnShadow, clBtnHighlight, 1);
        Frame3D(&canvas, r, cl3DDkShadow, cl3DLight, 1);
    }
    if (fBorderWidth > 0) {
        canvas.Brush()->SetColor(Color());
        const int b = fBorderWidth;
        canvas.FillRect(TRect(r.Left, r.Top, r.Right, r.Top + b));
        canvas.FillRect(TRect(r.Left, r.Bottom - b, r.Right, r.Bottom));
        canvas.FillRect(TRect(r.Left, r.Top, r.Left + b, r.Bottom));
        canvas.FillRect(TRect(r.Right - b, r.Top, r.Right, r.Bottom));
    }
    canvas.SetHandle(nullptr);
    PaintScrollBars(DC);
}
