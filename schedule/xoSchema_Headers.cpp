// The schedule's own header controls: the column header of the normal view (sections), the row
// header of the flipped view (a one-column grid of rows with their own heights) and the small
// up-down that scrolls the columns. They keep sizes and texts, paint themselves, and tell the
// columns list when an extent changed.
#include "schedule/xoSchema.h"

#include "platform/plTypes.h"

#include <algorithm>
#include <cstdlib>

namespace {
// A raised cell: button face, light top-left edges, shadow bottom-right edges.
void RaisedCell(TCanvas* c, const TRect& r) {
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(clBtnFace);
    c->FillRect(r);
    // Cells under two pixels wide or tall get only the fill, with no edges.
    if (r.Width() < 2 || r.Height() < 2) return;
    c->Pen()->SetMode(pmCopy);
    c->Pen()->SetWidth(1);
    c->Pen()->SetColor(clBtnHighlight);
    c->MoveTo(r.Left, r.Bottom - 1);
    c->LineTo(r.Left, r.Top);
    c->LineTo(r.Right - 1, r.Top);
    c->Pen()->SetColor(clBtnShadow);
    c->MoveTo(r.Right - 1, r.Top);
    c->LineTo(r.Right - 1, r.Bottom - 1);
    // LineTo stops one pixel short of its end point, so ending at Left - 1 draws the bottom edge
    // all the way to Left.
    c->LineTo(r.Left - 1, r.Bottom - 1);
}

// Does nothing for an index out of range or when both indexes are equal. The element is erased
// first and then inserted, so it ends up at index to. For example, {A, B, C, D} moved from 0 to 2
// becomes {B, C, A, D}.
template <class V> void MoveElement(std::vector<V>& v, int from, int to) {
    const int n = int(v.size());
    if (from < 0 || from >= n || to < 0 || to >= n || from == to) return;
    V x = std::move(v[size_t(from)]);
    v.erase(v.begin() + from);
    v.insert(v.begin() + to, std::move(x));
}
} // namespace

// ---- THeaderControl_MouseControl ------------------------------------------------------------
THeaderControl_MouseControl::THeaderControl_MouseControl(TComponent* AOwner) : TCustomControl(AOwner) {
    SetColor(clBtnFace);
    SetBounds(0, 0, 200, 17);
}

// Tells the columns list that extents changed, then raises OnExtentChange, and repaints only when
// no update batch is open.
void THeaderControl_MouseControl::Changed() {
    if (itsDataListColumns) itsDataListColumns->ExtentsChanged();
    if (OnExtentChange) OnExtentChange(this);
    if (fUpdate == 0) Invalidate();
}

// Extra calls leave the count at zero, and the control repaints once the last open batch closes.
void THeaderControl_MouseControl::EndUpdate() {
    if (fUpdate > 0) --fUpdate;
    if (fUpdate == 0) Invalidate();
}

void THeaderControl_MouseControl::AddSection(int aWidth, const String& aText) {
    InsertSection(SectionCount(), aWidth, aText);
}

// The index is clamped into 0..count, so any index inserts somewhere, and a negative width is
// stored as 0.
void THeaderControl_MouseControl::InsertSection(int index, int aWidth, const String& aText) {
    index = std::clamp(index, 0, SectionCount());
    fSections.insert(fSections.begin() + index, TSection{std::max(0, aWidth), aText});
    Changed();
}

void THeaderControl_MouseControl::DeleteSection(int index) {
    if (index < 0 || index >= SectionCount()) return;
    fSections.erase(fSections.begin() + index);
    Changed();
}

// Changed runs even when MoveElement moved nothing.
void THeaderControl_MouseControl::MoveSection(int fromIndex, int toIndex) {
    MoveElement(fSections, fromIndex, toIndex);
    Changed();
}

void THeaderControl_MouseControl::ClearSections() {
    fSections.clear();
    Changed();
}

// Gives 0 for an index out of range.
int THeaderControl_MouseControl::SectionWidth(int index) const {
    return index >= 0 && index < SectionCount() ? fSections[size_t(index)].Width : 0;
}

void THeaderControl_MouseControl::SetSectionWidth(int index, int aWidth) {
    if (index < 0 || index >= SectionCount()) return;
    aWidth = std::max(0, aWidth);
    // Nothing is raised when the width, after clamping, is unchanged.
    if (fSections[size_t(index)].Width == aWidth) return;
    fSections[size_t(index)].Width = aWidth;
    Changed();
}

String THeaderControl_MouseControl::SectionText(int index) const {
    return index >= 0 && index < SectionCount() ? fSections[size_t(index)].Text : String();
}

void THeaderControl_MouseControl::SetSectionText(int index, const String& aText) {
    if (index < 0 || index >= SectionCount() || fSections[size_t(index)].Text == aText) return;
    fSections[size_t(index)].Text = aText;
    // Only a repaint is done: the text does not change any extent, so Changed is not called.
    if (fUpdate == 0) Invalidate();
}

// Sections are laid out left to right from x = 0. Zero-width sections take no space, and painting
// stops at the control's right edge. Each caption is inset 4 pixels on the left and 2 on the
// right, and is cut with an ellipsis.
void THeaderControl_MouseControl::Paint() {
    TCanvas* c = Canvas();
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(clBtnFace);
    c->FillRect(TRect(0, 0, Width(), Height()));
    c->Font()->Assign(Font());
    int x = 0;
    for (const TSection& s : fSections) {
        if (x >= Width()) break;
        if (s.Width <= 0) continue;
        TRect r(x, 0, x + s.Width, Height());
        RaisedCell(c, r);
        TRect t(r.Left + 4, r.Top, r.Right - 2, r.Bottom);
        if (t.Right > t.Left) {
            // A clear brush keeps the text from painting a box over the raised face.
            c->Brush()->SetStyle(bsClear);
            c->TextRect(t, s.Text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
            c->Brush()->SetStyle(bsSolid);
        }
        x += s.Width;
    }
}

// Returns the section whose right edge lies within 3 pixels of X; when several match, the last one
// wins. For example, widths 50 and 4 give right edges 50 and 54, so X = 52 gives section 1. The
// scan stops once an edge lies more than 3 pixels past X.
int THeaderControl_MouseControl::BorderAt(int X) const {
    int right = 0, found = -1;
    for (int i = 0; i < SectionCount(); ++i) {
        if (fSections[size_t(i)].Width <= 0) continue;
        right += fSections[size_t(i)].Width;
        if (std::abs(X - right) <= 3) found = i;
        if (right > X + 3) break;
    }
    return found;
}

void THeaderControl_MouseControl::MouseMove(TShiftState Shift, int X, int Y) {
    if (fDragSection >= 0) {
        // The width follows the mouse from the press. For example, a width of 80 pressed at X =
        // 200 and moved to X = 230 becomes 110. Negative results are clamped to 0.
        SetSectionWidth(fDragSection, fDragStartWidth + X - fDragStartX);
        if (OnSectionResize) OnSectionResize(fDragSection);
        // The resize's handlers freed the schedule: this header goes with it.
        if (itsDataListColumns && itsDataListColumns->Schema() && itsDataListColumns->Schema()->Destroying()) return;
    } else {
        SetCursor(BorderAt(X) >= 0 ? crHSplit : crDefault);
    }
    TCustomControl::MouseMove(Shift, X, Y);
}

void THeaderControl_MouseControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // Any release ends a section resize.
    fDragSection = -1;
    TCustomControl::MouseUp(Button, Shift, X, Y);
}

void THeaderControl_MouseControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // A press on a section's right border resizes that section while the mouse moves.
    fDragSection = Button == mbLeft ? BorderAt(X) : -1;
    if (fDragSection >= 0) {
        fDragStartX = X;
        fDragStartWidth = SectionWidth(fDragSection);
    }
    // Records for the columns list the column under the press, the press point, whether the press
    // lies within 5 pixels of that column's sides, and the column 5 pixels to the left. That last
    // one is the cell a press just right of a border would resize. The geometry used is the normal
    // view's, where columns run along X. For example, a column spanning 100..200 pressed at X =
    // 103 is in the resize area, while a press at X = 150 is not.
    if (TDataListColumns* l = itsDataListColumns) {
        if (TxoSchema_ComBasic* s = l->itsSchema) {
            l->itsDownHeaderCell = s->PixelToColumn(X);
            l->itsMouseDownPoint = TPoint(X, Y);
            int nearSide = -1, farSide = -1;
            s->ColumnToPixels_fw(false, l->itsDownHeaderCell, nearSide, farSide);
            l->itsInResizeArea = X < nearSide + 5 || X > farSide - 5;
            l->itsResizeCell = s->PixelToColumn(X - 5);
        }
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
    // A press on a caption drags the column's header; what a drop means is the application's.
    if (Button == mbLeft && fDragSection < 0 && itsDataListColumns && !itsDataListColumns->itsInResizeArea &&
        itsDataListColumns->itsDownHeaderCell >= 0)
        BeginDrag(true, -1);
}

// ---- TDrawGrid_Schema -----------------------------------------------------------------------
TDrawGrid_Schema::TDrawGrid_Schema(TComponent* AOwner) : TCustomControl(AOwner) {
    SetColor(clBtnFace);
    // The grid starts just outside its parent's visible area until it is placed.
    SetBounds(-11, -11, 10, 10);
}

// Works like the header's Changed, but raises itsOnCellExtentChange.
void TDrawGrid_Schema::Changed() {
    if (itsDataListColumns) itsDataListColumns->ExtentsChanged();
    if (itsOnCellExtentChange) itsOnCellExtentChange(this);
    if (fUpdate == 0) Invalidate();
}

void TDrawGrid_Schema::EndUpdate() {
    if (fUpdate > 0) --fUpdate;
    if (fUpdate == 0) Invalidate();
}

// New rows take the default row height. When rows are removed, the top row is pulled back to the
// last row: for example, 10 rows with top row 8 set to 5 rows give top row 4.
void TDrawGrid_Schema::SetRowCount(int Value) {
    Value = std::max(0, Value);
    if (Value == RowCount()) return;
    fRowHeights.resize(size_t(Value), fDefaultRowHeight);
    if (fTopRow > std::max(0, Value - 1)) fTopRow = std::max(0, Value - 1);
    Changed();
}

// Unlike a deletion, an insertion leaves the top row as it is.
void TDrawGrid_Schema::InsertRow(int index, int aHeight) {
    index = std::clamp(index, 0, RowCount());
    fRowHeights.insert(fRowHeights.begin() + index, std::max(0, aHeight));
    Changed();
}

void TDrawGrid_Schema::DeleteRow(int index) {
    if (index < 0 || index >= RowCount()) return;
    fRowHeights.erase(fRowHeights.begin() + index);
    if (fTopRow > std::max(0, RowCount() - 1)) fTopRow = std::max(0, RowCount() - 1);
    Changed();
}

void TDrawGrid_Schema::MoveRow(int fromIndex, int toIndex) {
    MoveElement(fRowHeights, fromIndex, toIndex);
    Changed();
}

// The default column width is also the width the rows are painted at.
void TDrawGrid_Schema::SetDefaultColWidth(int Value) {
    Value = std::max(0, Value);
    if (Value == fDefaultColWidth) return;
    fDefaultColWidth = Value;
    Changed();
}

int TDrawGrid_Schema::RowHeights(int index) const {
    return index >= 0 && index < RowCount() ? fRowHeights[size_t(index)] : 0;
}

void TDrawGrid_Schema::SetRowHeights(int index, int Value) {
    if (index < 0 || index >= RowCount()) return;
    Value = std::max(0, Value);
    if (fRowHeights[size_t(index)] == Value) return;
    fRowHeights[size_t(index)] = Value;
    Changed();
}

// The value is clamped to an existing row. Only ExtentsChanged and OnTopLeftChanged are raised,
// not itsOnCellExtentChange.
void TDrawGrid_Schema::SetTopRow(int Value) {
    Value = std::clamp(Value, 0, std::max(0, RowCount() - 1));
    if (Value == fTopRow) return;
    fTopRow = Value;
    if (itsDataListColumns) itsDataListColumns->ExtentsChanged();
    if (fUpdate == 0) Invalidate();
    if (OnTopLeftChanged) OnTopLeftChanged(this);
}

// Rows are painted downward from the top row, each followed by a one-pixel line, and a shadow line
// closes the right side. OnDrawCell is called only for rows taller than zero.
void TDrawGrid_Schema::Paint() {
    TCanvas* c = Canvas();
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(clBtnFace);
    c->FillRect(TRect(0, 0, Width(), Height()));
    c->Font()->Assign(Font());
    // The painted width never exceeds the control's own width.
    const int w = std::min(fDefaultColWidth, Width());
    int y = 0;
    for (int r = fTopRow; r < RowCount() && y < Height(); ++r) {
        const int h = fRowHeights[size_t(r)];
        TRect cell(0, y, w, y + h);
        if (h > 0) {
            c->Brush()->SetColor(clBtnFace);
            c->FillRect(cell);
            if (OnDrawCell) OnDrawCell(this, 0, r, cell, 0);
        }
        // One pixel of grid line under every row.
        c->Brush()->SetColor(clBtnShadow);
        c->FillRect(TRect(0, y + h, w, y + h + 1));
        y += h + 1;
    }
    c->Brush()->SetColor(clBtnShadow);
    c->FillRect(TRect(w - 1, 0, w, Height()));
}

// The running bottom includes the one-pixel line under each row, and zero-height rows never match.
// For example, heights 20 and 20 from row 0 give bottoms 20 and 41, so Y = 40 gives row 1.
int TDrawGrid_Schema::BorderAt(int Y) const {
    int bottom = 0, found = -1;
    for (int r = fTopRow; r < RowCount(); ++r) {
        bottom += fRowHeights[size_t(r)];
        if (fRowHeights[size_t(r)] > 0 && std::abs(Y - bottom) <= 3) found = r;
        bottom += 1;
        if (bottom > Y + 3) break;
    }
    return found;
}

void TDrawGrid_Schema::MouseMove(TShiftState Shift, int X, int Y) {
    // Works like the header's resize drag, but along Y and with row heights.
    if (fDragRow >= 0) {
        SetRowHeights(fDragRow, fDragStartHeight + Y - fDragStartY);
        if (OnRowResize) OnRowResize(fDragRow);
        if (itsDataListColumns && itsDataListColumns->Schema() && itsDataListColumns->Schema()->Destroying()) return;
    } else {
        SetCursor(BorderAt(Y) >= 0 ? crVSplit : crDefault);
    }
    TCustomControl::MouseMove(Shift, X, Y);
}

void TDrawGrid_Schema::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    fDragRow = -1;
    TCustomControl::MouseUp(Button, Shift, X, Y);
}

// Works like the header's press, but reads Y and uses the flipped geometry, where columns run
// along Y.
void TDrawGrid_Schema::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    fDragRow = Button == mbLeft ? BorderAt(Y) : -1;
    if (fDragRow >= 0) {
        fDragStartY = Y;
        fDragStartHeight = RowHeights(fDragRow);
    }
    if (TDataListColumns* l = itsDataListColumns) {
        if (TxoSchema_ComBasic* s = l->itsSchema) {
            l->itsDownHeaderCell = s->PixelToColumn(Y);
            l->itsMouseDownPoint = TPoint(X, Y);
            int nearSide = -1, farSide = -1;
            s->ColumnToPixels_fw(true, l->itsDownHeaderCell, nearSide, farSide);
            l->itsInResizeArea = Y < nearSide + 5 || Y > farSide - 5;
            l->itsResizeCell = s->PixelToColumn(Y - 5);
        }
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button == mbLeft && fDragRow < 0 && itsDataListColumns && !itsDataListColumns->itsInResizeArea &&
        itsDataListColumns->itsDownHeaderCell >= 0)
        BeginDrag(true, -1);
}

// ---- TUpDown_Schema -------------------------------------------------------------------------
TUpDown_Schema::TUpDown_Schema(TComponent* AOwner) : TCustomControl(AOwner) {
    SetColor(clBtnFace);
    SetBounds(0, 0, 24, 16);
}

void TUpDown_Schema::SetHorizontal(bool Value) {
    if (Value == fHorizontal) return;
    fHorizontal = Value;
    Invalidate();
}

// The maximum never drops below the minimum, and the position is pulled down to it.
void TUpDown_Schema::SetMax(int Value) {
    fMax = std::max(fMin, Value);
    if (fPosition > fMax) fPosition = fMax;
    Invalidate();
}

// The position is clamped into range, with no repaint and no event.
void TUpDown_Schema::SetPosition(int Value) { fPosition = std::clamp(Value, fMin, fMax); }

// The control is split in half, left and right when horizontal and top and bottom otherwise, with
// a raised cell and a filled arrow in each half.
void TUpDown_Schema::Paint() {
    TCanvas* c = Canvas();
    const int w = Width(), h = Height();
    TRect a = fHorizontal ? TRect(0, 0, w / 2, h) : TRect(0, 0, w, h / 2);
    TRect b = fHorizontal ? TRect(w / 2, 0, w, h) : TRect(0, h / 2, w, h);
    RaisedCell(c, a);
    RaisedCell(c, b);
    c->Brush()->SetColor(clBtnText);
    c->Pen()->SetColor(clBtnText);
    // Draws a small triangle centred in the cell, with a tip 2 pixels from the centre and a base 3
    // pixels to each side.
    auto arrow = [&](const TRect& r, int dir) { // 0 left, 1 right, 2 up, 3 down
        const int cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
        std::vector<TPoint> p;
        if (dir == 0) p = {TPoint(cx - 2, cy), TPoint(cx + 1, cy - 3), TPoint(cx + 1, cy + 3)};
        if (dir == 1) p = {TPoint(cx + 2, cy), TPoint(cx - 1, cy - 3), TPoint(cx - 1, cy + 3)};
        if (dir == 2) p = {TPoint(cx, cy - 2), TPoint(cx - 3, cy + 1), TPoint(cx + 3, cy + 1)};
        if (dir == 3) p = {TPoint(cx, cy + 2), TPoint(cx - 3, cy - 1), TPoint(cx + 3, cy - 1)};
        c->Polygon(p);
    };
    arrow(a, fHorizontal ? 0 : 2);
    arrow(b, fHorizontal ? 1 : 3);
}

void TUpDown_Schema::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    // Right or top button: one increment; left or bottom: one back.
    const bool second = fHorizontal ? X >= Width() / 2 : Y < Height() / 2;
    // The step is clamped into range. For example, position 4, maximum 5 and increment 2 give 5;
    // at the maximum already, nothing happens.
    const int next = std::clamp(fPosition + (second ? fIncrement : -fIncrement), fMin, fMax);
    if (next == fPosition) return;
    bool allow = true;
    // OnChanging receives the proposed position and can veto it by clearing allow.
    if (OnChanging) OnChanging(this, allow, next);
    if (allow) fPosition = next;
}
