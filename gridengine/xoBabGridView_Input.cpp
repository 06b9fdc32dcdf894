// The grid view under the mouse and the keyboard: focus and selection, navigation through
// nested grids, type-ahead search, sorting by a header click, sizing header rows and columns by
// dragging their boundary and fitting a column to its text by a double click.
#include "gridengine/xoBabGridView.h"

#include "foundation/xoDoLater.h"
#include "platform/plDateUtils.h"
#include "platform/plGraphics.h"
#include "platform/plMessages.h"

#include <algorithm>
#include <cstdlib>

namespace {
// Half-open test: a point on the Left or Top edge is inside, one on the Right or Bottom edge is
// not, so adjacent rectangles never both claim a point.
bool PtIn(const TRect& r, int X, int Y) { return X >= r.Left && X < r.Right && Y >= r.Top && Y < r.Bottom; }
} // namespace

// ---- hit zones ------------------------------------------------------------------------------

bool TBabGridView_Custom::InSortZone(int X, int Y, TBabCell* cell) {
    // Sorting is offered only in header rows, whose index lies below the grid's FixedRows count.
    if (!cell || !cell->getGridCell() || !cell->AxisContentItemY()) return false;
    if (cell->AxisContentItemY()->ListIndex() >= cell->getGridCell()->FixedRows()) return false;
    const TRect v = cell->getVisibleRect();
    // The 2 px inset matches the ±2 px reach of the boundary test in ResizeZoneIn, so a click near
    // a boundary is not taken as a sort click.
    if (!PtIn(TRect(v.Left + 2, v.Top + 2, v.Right - 2, v.Bottom - 2), X, Y)) return false;
    return CheckSortAllow(cell);
}

// For a nested grid cell, the test applies to that grid's focused cell, because that is the cell
// whose button is drawn.
bool TBabGridView_Custom::InButtonZone(int X, int Y, TBabCell* cell) {
    if (!cell) return false;
    if (TBabGridCell* g = cell->AsGridCell()) cell = g->FocusedCell();
    if (!cell || cell->AsGridCell()) return false;
    const TRect b = GetButtonDrawRect(cell);
    // A draw rect with both Left and Right negative means the cell has no button.
    if (b.Left < 0 && b.Right < 0) return false;
    return PtIn(GetButtonRectFromButtonDrawRect(b), X, Y);
}

// True only for a simple string cell whose editor is a check box, and only when the point lies in
// the cell's visible rect.
bool TBabGridView_Custom::InCheckBox(int X, int Y, TBabCell* cell) {
    if (!cell || cell->AsGridCell()) return false;
    auto* d = dynamic_cast<TBabSimpleCellStringData*>(cell->BabCellData());
    if (!d) return false;
    // The application may change the editor type through OnChooseEditor; if Raise returns false,
    // the test ends with no check box.
    TBabEditorType type = d->IsBoolean() ? babETBool : babETEdit;
    if (fOnChooseEditor && !Raise([&] { fOnChooseEditor(this, d, type); })) return false;
    return type == babETBool && PtIn(cell->getVisibleRect(), X, Y);
}

namespace {
// The boundary test in one grid cell; a nested grid cell under the point answers first.
bool ResizeZoneIn(TBabGridCell* g, int X, int Y, TBabCell*& cell, bool& isColumn, int depth) {
    // The depth cap of 64 limits recursion through nested grids.
    if (!g || depth > 64) return false;
    // The two probes, 2 px up-left and 2 px down-right of the point, fall in different cells only
    // when a boundary lies between them. Example: with a column boundary at x=101 and X=100, a is
    // in column 3 and b in column 4.
    const TPoint a = g->GridCoordsFromPix(X - 2, Y - 2);
    const TPoint b = g->GridCoordsFromPix(X + 2, Y + 2);
    if (a.X < 0 || a.Y < 0) return false;
    TBabCell* at = g->CellMatris()->getCell(a.X, a.Y);
    if (!at) return false;
    if (TBabGridCell* inner = at->AsGridCell())
        if (ResizeZoneIn(inner, X, Y, cell, isColumn, depth + 1)) return true;
    // Only header (fixed) cells can be resized.
    if (!g->IsFixedCell(a.X, a.Y)) return false;
    // A negative b means the second probe fell outside the grid, at its far edge; otherwise both
    // probes must land on different fixed cells.
    const bool farEdge = b.X < 0 || b.Y < 0;
    const bool otherFixed = !farEdge && (b.X != a.X || b.Y != a.Y) && g->IsFixedCell(b.X, b.Y);
    if (!farEdge && !otherFixed) return false;
    cell = at;
    // The answer is the cell before the boundary (a). A differing column means a column boundary;
    // otherwise only the row differs.
    isColumn = b.X != a.X;
    return true;
}
} // namespace

// The outputs are reset first, so on a false result they hold null and false.
bool TBabGridView_Custom::InResizeZone(int X, int Y, TBabCell*& cell, bool& isColumn) {
    cell = nullptr;
    isColumn = false;
    return ResizeZoneIn(MainGrid(), X, Y, cell, isColumn, 0);
}

// ---- sizing ---------------------------------------------------------------------------------

void TBabGridView_Custom::DoResize(int delta, TBabCell* cell, bool isColumn) {
    // delta is the pointer travel since the press. Example: a column of 80 px dragged 15 px left
    // gives delta −15 and a user size of 65.
    if (!cell) return;
    TAxisContentItem* item = isColumn ? cell->AxisContentItemX() : cell->AxisContentItemY();
    if (!item) return;
    item->SetUserSizeActive(true);
    // A boundary dragged past the item's start leaves it empty rather than negative.
    item->SetUserSize(std::max(item->CalculatedSize() + delta, 0));
    // If Raise returns false, the method returns before the layout is marked stale and the view is
    // repainted.
    if (fOnAfterUserSize && !Raise([&] { fOnAfterUserSize(this, cell, isColumn, item); })) return;
    fHardViewParamsOutOfDate = true;
    Invalidate();
}

// Only columns are fitted; a row boundary double-click does nothing. The width becomes the widest
// need among the visible rows of this grid.
void TBabGridView_Custom::HandleAutoSize(TBabCell* cell, bool isColumn) {
    if (!cell || !isColumn) return;
    TBabGridCell* g = cell->getGridCell();
    TAxisContentItem* col = cell->AxisContentItemX();
    if (!g || !col) return;
    TAxisContentList* ys = g->AxisContentListY();
    int need = 0;
    for (int k = 0; k < ys->VisibleCount(); ++k) {
        TAxisContentItem* row = ys->Visibles(k);
        TBabCell* c = g->CellMatris()->getCell(col->ListIndex(), row->ListIndex());
        // Nested grids, cells that wrap their text to fit, and boolean cells are left out of the
        // measurement.
        if (!c || c->AsGridCell()) continue;
        TLayoutProp* l = c->LayoutProp();
        if (l && l->WrapTextAndFit) continue;
        auto* d = dynamic_cast<TBabSimpleCellStringData*>(c->BabCellData());
        if (d && d->IsBoolean()) continue;
        String text;
        bool checked = false, isString = true;
        SetRenderAttributes(c, {}, text, checked, isString);
        const uint32_t format = GetFlags(c);
        const TRect v = c->VisibleRect_Untampered();
        // The rect goes through the same 1 px inset, tampering hook and section split as painting,
        // so the measured text section matches what is drawn.
        TRect r(v.Left + 1, v.Top + 1, v.Right - 1, v.Bottom - 1);
        OnCellRectTampering(g, c, r);
        TRect b, i, t;
        DivideTheRectIntoSections(c, {}, false, r, b, i, t);
        const int before = t.Width();
        TRect m = t;
        OffscreenCanvas()->TextRect(m, text, format | 0x400);
        // Need is the measured text width plus the part of the cell that is not text, plus 2.
        // Example: cell 60 wide (58 inside), text section 40, text measuring 70 gives 70 + 58 − 40
        // + 2 = 90.
        need = std::max(need, m.Width() + (v.Width() - 2) - before + 2);
    }
    fLastSeenLayoutProp = nullptr;
    // Under 5 px, such as when every row was skipped, the column keeps its calculated size.
    const int size = need < 5 ? col->CalculatedSize() : need;
    col->SetUserSizeActive(true);
    col->SetUserSize(size);
    if (fOnAfterUserSize && !Raise([&] { fOnAfterUserSize(this, cell, true, col); })) return;
    fHardViewParamsOutOfDate = true;
    Invalidate();
}

// Draws the drag guide straight on the screen canvas in not-mode, where drawing the same line
// twice restores the pixels. The previous line is therefore redrawn to erase it before the new one
// is drawn.
void TBabGridView_Custom::TrackWLine(int x1, int y1, int x2, int y2) {
    TCanvas* c = DirectCanvas();
    c->Pen()->SetMode(pmNot);
    c->Pen()->SetStyle(psDot);
    c->Pen()->SetWidth(2);
    // The (-1,-1) rect is the "no line drawn yet" marker that MouseDown and MouseUp set.
    if (fOldTrack.Left != -1 || fOldTrack.Top != -1) {
        c->MoveTo(fOldTrack.Left, fOldTrack.Top);
        c->LineTo(fOldTrack.Right, fOldTrack.Bottom);
    }
    c->MoveTo(x1, y1);
    c->LineTo(x2, y2);
    fOldTrack = TRect(x1, y1, x2, y2);
    // The pen is put back to copy mode, solid style and width 1 so that other painting on this
    // canvas is not inverted.
    c->Pen()->SetMode(pmCopy);
    c->Pen()->SetStyle(psSolid);
    c->Pen()->SetWidth(1);
}

// ---- mouse ----------------------------------------------------------------------------------

void TBabGridView_Custom::ClearDeferredSelection() {
    // The deferred selection is a pressed, already selected cell whose selection change waits for
    // the mouse-up or the drop.
    fMouseUp_Selection = false;
    fMouseUp_Selection_Cell.Release();
}

// Every step that raises an application event may free the view (or its form): the click then
// ends there (the view is held until the event is done).
void TBabGridView_Custom::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Gone()) return;
    xo::TComponentHold alive(this);
    ClearDeferredSelection();
    TxoOffscreenPaint::MouseDown(Button, Shift, X, Y);
    if (Gone()) return;
    // Focus is not taken while editing, so the editor keeps it, nor on a double click.
    if (!fEditing && !Shift.Contains(ssDouble) && CanFocus() && !Focused()) SetFocus();
    if (Button == mbLeft) {
        fLeftDown = true;
        // SlowStart arms the timer that may open the editor when the button is held still.
        SlowStart(X, Y);
    }
    if (Button == mbRight && fEditing) StopEditing();
    if (Gone()) return;
    TBabGridCellForViewer* root = MainGrid();
    // The layout must be current for hit tests (a click may come before the first paint).
    LayOutNow();
    if (Gone()) return;
    TBabCell* cell = root->CellFromPix(X, Y, true);
    if (Button == mbRight && fOnRightClick) {
        if (!Raise([&] { fOnRightClick(this, cell); })) return;
        // The right-click handler may have changed the grid, so the cell under the point is looked
        // up again.
        cell = root->CellFromPix(X, Y, true);
    }
    const bool fixed = cell && cell->IsFixed();
    if (cell && !fixed) {
        // The focus change runs the application's OnTopLeftChanged, which may remove the row:
        // the click then ends here.
        TBabCellGuard hold(cell);
        root->SetFocusedCell(cell);
        if (Gone() || !hold.Cell()) return;
    }
    if (!fEditing && cell && !fixed) {
        // A right click with no other key selects the focused cell only if it is not selected yet,
        // so right-clicking inside a multi-selection keeps it.
        if (Button == mbRight && Shift == TShiftState{ssRight}) {
            TBabCell* f = root->FocusedCellDownTrack();
            if (f && !f->Selected() && f->getGridCell()) f->getGridCell()->UpdateMultiSelect(f, Shift);
            if (Gone()) return;
        } else if (Button == mbLeft) {
            TBabCellGuard hold(cell);
            if (InCheckBox(X, Y, cell)) CheckBoxEditWithoutEditMode(cell);
            if (Gone() || !hold.Cell()) return;
            // Pressing an already selected cell defers the change to mouse-up or drop, so dragging
            // a multi-selection does not first collapse it.
            if (cell->Selected()) {
                fMouseUp_Selection = true;
                fMouseUp_Selection_Cell.Add(cell);
                fMouseUp_Selection_Shift = Shift;
            } else if (cell->getGridCell()) {
                cell->getGridCell()->UpdateMultiSelect(cell, Shift);
                if (Gone()) return;
            }
        }
    }
    fMouseDownPoint = TPoint(X, Y);
    fMouseMoveMode = mmNone;
    if (fEditing) return;
    TBabCell* zoneCell = nullptr;
    bool isColumn = false;
    // Resize boundaries win over sorting and buttons; outside them, the sort test uses the
    // outermost cell (CellFromPix with false).
    if (!InResizeZone(X, Y, zoneCell, isColumn)) {
        TBabCell* top = root->CellFromPix(X, Y, false);
        if (Button == mbLeft && top && InSortZone(X, Y, top)) {
            // The direction alternates on repeated clicks of the same header. The first click
            // gives dir false; the next gives !false = true; the next gives false again. Any other
            // column starts again at false.
            const bool dir = (top == fCurrentSortCol) && !fCurrentSortUpNotDown;
            fCurrentSortCol = top;
            fCurrentSortUpNotDown = dir;
            DoSortCell(top, dir);
            if (Gone()) return;
            Invalidate();
            return;
        }
        // The button test uses the cell that has focus after the click handling above.
        if (root->FocusedCell() && InButtonZone(X, Y, root->FocusedCellDownTrack())) DoButtonAction(root->FocusedCellDownTrack());
        return;
    }
    if (Gone()) return;
    // A double click on a boundary fits the column instead of starting a drag.
    if (Shift.Contains(ssDouble)) {
        HandleAutoSize(zoneCell, isColumn);
        return;
    }
    // The boundary cell is held in fMouseDownCell until MouseUp applies the size; the guide line
    // starts undrawn.
    fMouseDownCell.Release();
    fMouseDownCell.Add(zoneCell);
    fMouseMoveMode = isColumn ? mmResizeCols : mmResizeRows;
    fOldTrack = TRect(-1, -1, -1, -1);
}

void TBabGridView_Custom::MouseMove(TShiftState Shift, int X, int Y) {
    if (Gone()) return;
    xo::TComponentHold alive(this);
    TxoOffscreenPaint::MouseMove(Shift, X, Y);
    if (Gone()) return;
    fLatestKnownMousePos = TPoint(X, Y);
    TCursor cursor = fCursorGrid;
    if (fMouseMoveMode == mmNone) {
        TBabCell* cell = nullptr;
        bool isColumn = false;
        // The split cursor is shown only while the layout is current, since the boundary test
        // reads it.
        if (!fEditing && !fHardViewParamsOutOfDate && InResizeZone(X, Y, cell, isColumn)) cursor = isColumn ? crHSplit : crVSplit;
    } else if (fMouseMoveMode == mmResizeCols) {
        cursor = crHSplit;
        TrackWLine(X, 0, X, Height());
    } else {
        cursor = crVSplit;
        TrackWLine(0, Y, Width(), Y);
    }
    // An automatic drag starts once the held left button has moved past the threshold on either
    // axis, but not while resizing or editing. fLeftDown is cleared so it starts only once per
    // press.
    if (fLeftDown && fMouseMoveMode == mmNone && fDragModeOverride == dmAutomatic && !fEditing &&
        (std::abs(X - fMouseDownPoint.X) > DragThreshold() || std::abs(Y - fMouseDownPoint.Y) > DragThreshold())) {
        fLeftDown = false;
        BeginAutoDrag();
    }
    SetGridCursor(cursor);
}

void TBabGridView_Custom::BeginAutoDrag() {
    // The deferred selection survives the start of the drag: the drop decides.
    const bool keep = fMouseUp_Selection;
    TxoOffscreenPaint::BeginAutoDrag();
    fMouseUp_Selection = keep;
}

// The deferred selection is applied with the Shift state saved at the press, not the state at the
// drop.
void TBabGridView_Custom::DoEndDrag(TObject* Target, int X, int Y) {
    if (fMouseUp_Selection) {
        // The platform gives the drop point in the target's client coordinates: a drop back on
        // this view at the pressed cell applies the deferred selection.
        TBabCell* cell = fMouseUp_Selection_Cell.Cell();
        const TShiftState shift = fMouseUp_Selection_Shift;
        ClearDeferredSelection();
        if (Target == this && cell && PtIn(cell->getVisibleRect(), X, Y) && cell->getGridCell())
            cell->getGridCell()->UpdateMultiSelect(cell, shift);
    }
    // Any other drop, such as one elsewhere, on another control or cancelled, drops the deferred
    // selection too.
    ClearDeferredSelection();
    TxoOffscreenPaint::DoEndDrag(Target, X, Y);
}

// The timer starts only in auto-edit mode, and is not restarted while it is already running.
void TBabGridView_Custom::SlowStart(int X, int Y) {
    if (!fAutoEditMode || !fSlowStartTimer || fSlowStartTimer->Enabled()) return;
    fSlowStartPoint = TPoint(X, Y);
    fLatestKnownMousePos = fSlowStartPoint;
    fSlowStartTimer->SetEnabled(true);
}

void TBabGridView_Custom::SlowStartTest(TObject*) {
    fSlowStartTimer->SetEnabled(false);
    const TPoint p = fLatestKnownMousePos, s = fSlowStartPoint;
    // Editing starts only if the pointer stayed within 3 px of the press on both axes and the left
    // button is still down. Example: pressed at (100,50) and last seen at (102,53) starts editing;
    // last seen at (104,50) does not.
    if (p.X >= s.X - 3 && p.X <= s.X + 3 && p.Y >= s.Y - 3 && p.Y <= s.Y + 3 && fLeftDown) StartEditing();
}

void TBabGridView_Custom::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Gone()) return;
    xo::TComponentHold alive(this);
    TxoOffscreenPaint::MouseUp(Button, Shift, X, Y);
    if (Gone()) return;
    if (Button == mbLeft) fLeftDown = false;
    // The mode is cleared before the resize is applied, so events raised from DoResize see no
    // active drag.
    const TMMode mode = fMouseMoveMode;
    fMouseMoveMode = mmNone;
    if (mode != mmNone) {
        // Take the tracking line away before the new layout paints.
        if (fOldTrack.Left != -1 || fOldTrack.Top != -1) {
            const TRect old = fOldTrack;
            // Drawing at the stored position erases the guide line; the (-1,-1) line drawn next
            // lies off the client area.
            TrackWLine(-1, -1, -1, -1);
            (void)old;
        }
        TBabCell* cell = fMouseDownCell.Cell();
        // The size change is the pointer travel on the dragged axis between press and release.
        if (mode == mmResizeCols)
            DoResize(X - fMouseDownPoint.X, cell, true);
        else
            DoResize(Y - fMouseDownPoint.Y, cell, false);
        if (Gone()) return;
        fOldTrack = TRect(-1, -1, -1, -1);
        fMouseDownCell.Release();
    }
    if (fMouseUp_Selection) {
        TBabCell* cell = fMouseUp_Selection_Cell.Cell();
        ClearDeferredSelection();
        // On a plain click, with no drag, the deferred selection is applied here with the Shift
        // state of the release.
        if (cell && cell->getGridCell()) cell->getGridCell()->UpdateMultiSelect(cell, Shift);
    }
}

void TBabGridView_Custom::DblClick() {
    if (Gone()) return;
    xo::TComponentHold alive(this);
    TxoOffscreenPaint::DblClick();
    if (Gone()) return;
    TBabGridCellForViewer* root = MainGrid();
    // DblClick carries no coordinates, so the last position seen by MouseMove or a press is used.
    // A double click on a button leaves the button's own handling alone.
    const TPoint p = fLatestKnownMousePos;
    if (InButtonZone(p.X, p.Y, root->FocusedCellDownTrack())) return;
    TBabCell* cell = root->CellFromPix(p.X, p.Y, true);
    if (cell && !cell->IsFixed() && !fEditing) StartEditing();
}

// ---- keyboard -------------------------------------------------------------------------------

void TBabGridView_Custom::KeyDown(uint16_t& Key, TShiftState Shift) {
    if (Gone()) return;
    xo::TComponentHold alive(this);
    TxoOffscreenPaint::KeyDown(Key, Shift);
    if (Gone()) return;
    TBabDirection dir = babdirNone;
    switch (Key) {
    case VK_RETURN: dir = babdirInwards; break;
    case 33: dir = babdirPageUp; break;
    case 34: dir = babdirPageDown; break;
    // With Ctrl, these two keys move by row rather than by cell. Ctrl is then removed so the
    // selection update in Scroll does not treat the move as Ctrl-extended.
    case 35:
        dir = Shift.Contains(ssCtrl) ? babdirEndRow : babdirEndCell;
        Shift.Exclude(ssCtrl);
        break;
    case 36:
        dir = Shift.Contains(ssCtrl) ? babdirHomeRow : babdirHomeCell;
        Shift.Exclude(ssCtrl);
        break;
    case 37: dir = babdirLeft; break;
    case 38: dir = babdirUp; break;
    case 39: dir = babdirRight; break;
    case 40: dir = babdirDown; break;
    default: break;
    }
    if (dir != babdirNone) {
        TBabGridCellForViewer* root = MainGrid();
        // With no focused cell, the cell at the grid's Left/Top position is focused first, giving
        // the move a starting point.
        if (!root->FocusedCell()) {
            const int l = root->Left(), t = root->Top();
            if (l >= 0 && t >= 0 && l < root->AxisContentListX()->Count() && t < root->AxisContentListY()->Count())
                if (TBabCell* c = root->CellMatris()->getCell(l, t)) root->SetFocusedCell(c);
            if (Gone()) return;
        }
        Scroll(dir, Shift);
        if (Gone()) return;
    }
    if (Key == 113) StartEditing();
}

// Moves focus to the neighbour in the given direction, which may lie in a nested grid. Focus and
// selection are set in that cell's own grid.
void TBabGridView_Custom::Scroll(TBabDirection theDirection, TShiftState Shift) {
    TBabGridCellForViewer* root = MainGrid();
    TBabCell* focused = root->FocusedCell();
    if (!focused || theDirection == babdirNone) return;
    TBabCell* target = root->FindNeighbourCell(focused, theDirection, true);
    if (!target || !target->getGridCell()) return;
    TBabGridCell* g = target->getGridCell();
    // A move that finds no new cell, such as at an edge, changes nothing.
    if (g->FocusedCell() == target) return;
    xo::TComponentHold alive(this);
    TBabCellGuard hold(target);
    g->SetFocusedCell(target);
    if (Gone() || !hold.Cell()) return;
    g->UpdateMultiSelect(target, Shift);
    if (Gone() || !hold.Cell()) return;
    // For page and row home/end moves in the outer grid, the scrollbar is set directly. The list
    // index is converted to a visible index so that hidden rows do not count.
    if ((theDirection == babdirPageUp || theDirection == babdirPageDown || theDirection == babdirHomeRow ||
         theDirection == babdirEndRow) &&
        g == root && target->AxisContentItemY())
        SetScrollbarPosition(fVert, root->Convert_TrueIndexToVisible(root->AxisContentListY(), target->AxisContentItemY()->ListIndex()));
}

void TBabGridView_Custom::KeyPress(char32_t& Key) {
    if (Gone()) return;
    xo::TComponentHold alive(this);
    TxoOffscreenPaint::KeyPress(Key);
    if (Key == 0 || Gone()) return;
    if (fForwardingChar) {
        // The editor just opened refused the character it was sent (a check box takes no
        // letters): it ends here instead of stopping and restarting the edit for ever.
        Key = 0;
        return;
    }
    if (fEditing) StopEditing();
    if (Gone()) return;
    // Enter presses the focused cell's button when it has one; otherwise it opens the editor only
    // if fStartEditOnEnter is set.
    if (Key == 13) {
        TBabCell* f = MainGrid()->FocusedCellDownTrack();
        if (f && CellHasButton(f)) {
            TBabCellGuard hold(f);
            DoButtonAction(f);
        } else if (fStartEditOnEnter) {
            StartEditing();
        }
        return;
    }
    // Only letters, digits, Space and the listed character codes start editing or type-ahead; any
    // other character is left alone.
    const bool typing = Key == ' ' || (Key >= '0' && Key <= '9') || (Key >= 'A' && Key <= 'Z') || (Key >= 'a' && Key <= 'z') ||
                        Key == 196 || Key == 197 || Key == 214 || Key == 228 || Key == 229 || Key == 246;
    if (!typing) return;
    StartEditing();
    if (Gone()) return;
    if (fEditing) {
        if (fEditorChoise == babETBool) {
            // A check box only answers Space, by toggling; other characters leave it as it was.
            if (Key == ' ' && fCurrentEditor == fInplaceBooleanEditor)
                fInplaceBooleanEditor->SetChecked(!fInplaceBooleanEditor->Checked());
        } else if (auto* e = dynamic_cast<TNativeControl*>(fCurrentEditor)) {
            fForwardingChar = true;
            // The guard clears fForwardingChar when the scope ends, even if SendChar exits by an
            // exception, so later keys are not swallowed.
            struct TEnd {
                bool& f;
                ~TEnd() { f = false; }
            } end{fForwardingChar};
            e->SendChar(Key);
        }
    } else if (fAllowKeyNavigation) {
        // When no editor opened, the character goes to type-ahead search, if key navigation is
        // allowed.
        const TDateTime now = Now();
        // A pause longer than the fixed gap since the last key clears the search text, so a new
        // burst of typing starts a new search.
        if (now - fNaviStringEditTime > 0.000011574074074074073) fNaviString.clear();
        fNaviStringEditTime = now;
        // The character as UTF-8.
        char32_t ch = Key;
        // The character is appended as one byte below 0x80, otherwise as a two-byte sequence.
        if (ch < 0x80) {
            fNaviString += char(ch);
        } else {
            fNaviString += char(0xC0 | (ch >> 6));
            fNaviString += char(0x80 | (ch & 0x3F));
        }
        // The search runs later, out of this key event; each key queues one search.
        TDoLater::DoLater(MakeMethod(this, &TBabGridView_Custom::NavigateKey_Async), nullptr);
    }
    // The key is consumed, so no other handling sees it.
    Key = 0;
}

namespace {
// Whether theText begins with theUpper (upper-cased already), upper-casing only as much of the
// text as the comparison needs: ASCII letters directly, the rest through the platform's
// locale-aware upper-casing. Most texts differ in their first character, so a search over a
// million rows costs about one comparison per row.
bool BeginsWithUpper(const String& theText, const String& theUpper) {
    size_t i = 0;
    for (; i < theUpper.size(); ++i) {
        if (i >= theText.size()) return false;
        const unsigned char a = static_cast<unsigned char>(theText[i]), b = static_cast<unsigned char>(theUpper[i]);
        // At the first byte at or above 0x80, the ASCII fast path stops and the rest is compared
        // after locale-aware upper-casing.
        if (a >= 0x80 || b >= 0x80) break;
        if ((a >= 'a' && a <= 'z' ? a - 32 : a) != b) return false;
    }
    if (i == theUpper.size()) return true;
    // From a character outside ASCII on (both texts are at a character boundary here): as many
    // characters of the text as the search text still has.
    size_t wanted = 0;
    // Counts the characters still to match by counting the lead bytes in the search remainder;
    // continuation bytes have the form 10xxxxxx.
    for (size_t k = i; k < theUpper.size(); ++k)
        if ((static_cast<unsigned char>(theUpper[k]) & 0xC0) != 0x80) ++wanted;
    size_t end = i;
    // end stops at the lead byte of character number wanted+1, so the substring covers exactly
    // wanted characters. If the text is shorter, it runs to the end.
    for (size_t seen = 0; end < theText.size(); ++end) {
        if ((static_cast<unsigned char>(theText[end]) & 0xC0) != 0x80 && seen++ == wanted) break;
    }
    const String rest = AnsiUpperCase(theText.substr(i, end - i));
    // A remainder shorter than the search text compares unequal, so the result is false.
    return rest.compare(0, theUpper.size() - i, theUpper, i, String::npos) == 0;
}
} // namespace

// Returns the first row at or after theFrom whose text in theColumn begins with theUpperText,
// wrapping round to the first row past the headers. Returns -1 when no row matches.
int TBabGridView_Custom::FindTypeAheadRow(int theColumn, int theFrom, const String& theUpperText) {
    TBabGridCellForViewer* root = MainGrid();
    TAxisContentList* xs = root->AxisContentListX();
    TAxisContentList* ys = root->AxisContentListY();
    const int n = ys->Count();
    const int first = std::min(root->FixedRows(), n);
    if (theColumn < 0 || theColumn >= xs->Count()) return -1;
    // Clamping keeps the start in [first, n]. Example: 2 header rows, 10 rows and from 7 check
    // rows 7–9, then rows 2–6.
    theFrom = std::clamp(theFrom, first, n);
    String text;
    // A loaded row shows its cell's text; an unloaded one is read through OnGetRowText when the
    // application gives it, and loaded otherwise (the window moves along, the focus stays held).
    auto matches = [&](int r) {
        if (ys->IsLoaded(r) && xs->IsLoaded(theColumn)) {
            TBabCell* c = root->CellMatris()->getCell(theColumn, r);
            return c && BeginsWithUpper(GetText(c), theUpperText);
        }
        text.clear();
        if (fOnGetRowText && Ask(false, [&] { return fOnGetRowText(this, theColumn, r, text); }))
            return BeginsWithUpper(text, theUpperText);
        if (Gone()) return false;
        TBabCell* c = root->CellMatris()->getCell(theColumn, r);
        return c && BeginsWithUpper(GetText(c), theUpperText);
    };
    // The search starts at the focused row itself, so typing more letters that it still matches
    // keeps it focused.
    for (int r = theFrom; r < n; ++r)
        if (matches(r)) return r;
    // This loop re-reads the row count on each step.
    for (int r = first; r < theFrom && r < ys->Count(); ++r)
        if (matches(r)) return r;
    return -1;
}

void TBabGridView_Custom::NavigateKey_Async(TObject*) {
    // This runs after the key event, so a view being destroyed in the meantime is checked for.
    if (fDestroying || Gone()) return;
    xo::TComponentHold alive(this);
    TBabGridCellForViewer* root = MainGrid();
    TAxisContentList* xs = root->AxisContentListX();
    TAxisContentList* ys = root->AxisContentListY();
    if (xs->Count() == 0 || ys->Count() == 0) return;
    if (!root->FocusedCell()) {
        int col = root->Left();
        // With no focused cell, the search column is the current sort column when it belongs to
        // the outer grid, otherwise the grid's Left column.
        if (fCurrentSortCol && fCurrentSortCol->getGridCell() == root && fCurrentSortCol->AxisContentItemX())
            col = fCurrentSortCol->AxisContentItemX()->ListIndex();
        if (col < 0 || col >= xs->Count() || root->Top() < 0 || root->Top() >= ys->Count()) return;
        if (TBabCell* c = root->CellMatris()->getCell(col, root->Top()); c && !c->IsFixed()) root->SetFocusedCell(c);
        if (Gone()) return;
    }
    TBabCell* f = root->FocusedCell();
    if (!f || !f->AxisContentItemX() || !f->AxisContentItemY()) return;
    const int col = f->AxisContentItemX()->ListIndex();
    const int from = f->AxisContentItemY()->ListIndex();
    // The search text is upper-cased once here; BeginsWithUpper upper-cases only as much of each
    // row's text as it needs.
    const String want = AnsiUpperCase(fNaviString);
    if (want.empty()) return;
    const int row = FindTypeAheadRow(col, from, want);
    if (Gone() || row < 0) return; // nothing matches: the focus stays where it was
    TBabCell* hit = root->CellMatris()->getCell(col, row);
    if (!hit) return;
    TBabCellGuard hold(hit);
    // The selection moves to the found cell before it takes focus; then it is scrolled into view.
    root->UpdateMultiSelect(hit, {});
    if (Gone() || !hold.Cell()) return;
    root->SetFocusedCell(hit);
    if (Gone() || !hold.Cell()) return;
    MakeSureFocusedIsVisible();
    if (Gone()) return;
    Invalidate();
}

// The view repaints on gaining focus, and DoExit does the same on losing it.
void TBabGridView_Custom::DoEnter() {
    TxoOffscreenPaint::DoEnter();
    Invalidate();
}

void TBabGridView_Custom::DoExit() {
    TxoOffscreenPaint::DoExit();
    Invalidate();
}

// Copies the displayed text of the outer grid's focused cell; the focused cell of a nested grid is
// not consulted.
void TBabGridView_Custom::Copy() {
    TBabCell* f = MainGrid()->FocusedCell();
    if (!f) return;
    SetClipboardText(GetText(f));
}

// WM_COPY is answered here and not passed to the base class.
void TBabGridView_Custom::WndProc(TMessage& Message) {
    if (Message.Msg == WM_COPY) {
        Copy();
        return;
    }
    TxoOffscreenPaint::WndProc(Message);
}
