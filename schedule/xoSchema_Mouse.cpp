// What the user does in the schedule: selecting times, moving them in time and across columns,
// stretching either end, scrolling the time axis and the columns while dragging near the
// edges, the hint with start, stop and length, keyboard moves and selection, and resizing
// columns in the headers. Every change to a time goes through SetStartStopDateAndCol.
#include "schedule/xoSchema.h"

#include "foundation/xoDoLater.h"
#include "model/xoWatch.h"
#include "platform/plDateUtils.h"
#include "platform/plHintWindow.h"
#include "platform/plMenus.h"
#include "platform/plMessages.h"
#include "platform/plScopeGuard.h"
#include "scaler/xoScaler.h"

#include <algorithm>
#include <vector>

namespace {
// The selected times of every layer, layer 0 first, watched so that a handler that frees one
// while the others are changed cannot leave a dangling pointer behind.
std::vector<xo::TWatch<TxoDataEntity>> SelectedTimes(TxoDataList2lev* layers) {
    std::vector<xo::TWatch<TxoDataEntity>> r;
    for (int l = 0; layers && l < layers->Count(); ++l) {
        TxoDataList* layer = layers->GetDataList(l);
        if (!layer || layer->SelectedCount() == 0) continue;
        for (int i = 0; i < layer->LoadedCount(); ++i)
            if (layer->GetLoaded(i)->Selected()) r.emplace_back(layer->GetLoaded(i));
    }
    return r;
}
} // namespace

// ---- TxoSchema_ComBasicHintWindow -----------------------------------------------------------
void TxoSchema_ComBasicHintWindow::Paint() {
    if (!OnPaintContent) {
        THintWindow::Paint();
        return;
    }
    TCanvas* c = Canvas();
    c->Brush()->SetColor(Color());
    c->FillRect(TRect(0, 0, Width(), Height()));
    OnPaintContent(c, TRect(0, 0, ClientWidth() - 2, ClientHeight() - 2));
}

void TxoSchema_ComBasicHintWindow::TextChanged() {
    THintWindow::TextChanged();
    Invalidate();
}

// ---- Selection ------------------------------------------------------------------------------
void TxoSchema_ComBasic::UpdateMultiSelect(TxoDataEntity_SchemaTime* e, TShiftState Shift, bool onPress) {
    if (Destroying()) return;
    xo::TComponentHold hold(this); // the selection handlers may free the schedule
    // On press the time becomes the active one. Pressing a time that is already selected only
    // marks the selection as deferred and returns, so a drag of it keeps the other selected times.
    // On release nothing is done unless the press deferred.
    if (onPress) {
        if (e) itsActiveDataEntity = e;
        itsDeferedSelection = false;
        if (e && e->Selected()) {
            itsDeferedSelection = true;
            return;
        }
    } else if (!itsDeferedSelection) {
        return;
    }
    // Shift or Ctrl toggles only this time and keeps the rest of the selection. A modifier with no
    // time changes nothing but still repaints.
    if (Shift.Contains(ssShift) || Shift.Contains(ssCtrl)) {
        if (e) e->SetSelected(!e->Selected());
    } else {
        // Clearing raises handlers that may free the time, and the watch tells whether it can
        // still be selected afterwards. A plain click on an empty spot only clears.
        xo::TWatch<TxoDataEntity> alive(e);
        itsxoLayers->ClearSelections();
        if (Destroying()) return;
        if (e && alive) e->SetSelected(true);
    }
    InvalidateTA();
}

bool TxoSchema_ComBasic::InGrowArea(TxoDataEntity_SchemaTime* e, int X, int Y, bool& dir, TRect& r) {
    // The grips are three pixel bands at the two ends of the shown rectangle along the time axis:
    // the left and right edges when flipped, the top and bottom otherwise. Example unflipped,
    // r.Top 100 and r.Bottom 160: Y 101 gives dir true (start end), Y 158 gives dir false (stop
    // end), Y 130 is no grip. r is filled whenever the time is shown, grip or not.
    if (!ShownRect(e, r, false)) return false;
    const TPoint p(X, Y);
    const TRect startBand = itsFlipView ? TRect(r.Left, r.Top, r.Left + 3, r.Bottom) : TRect(r.Left, r.Top, r.Right, r.Top + 3);
    const TRect stopBand =
        itsFlipView ? TRect(r.Right - 3, r.Top, r.Right, r.Bottom) : TRect(r.Left, r.Bottom - 3, r.Right, r.Bottom);
    if (startBand.Contains(p)) {
        dir = true;
        return true;
    }
    if (stopBand.Contains(p)) {
        dir = false;
        return true;
    }
    return false;
}

void TxoSchema_ComBasic::CollectMoveRects() {
    // Holds the shown rectangles of the selected editable times as they are at press time. The
    // drag outlines are these rectangles moved by the mouse offset, so times that are not shown or
    // not editable get no outline.
    fMoveRectsArray.clear();
    if (Destroying()) return;
    xo::TComponentHold hold(this);
    for (auto& w : SelectedTimes(itsxoLayers)) {
        auto* e = dynamic_cast<TxoDataEntity_SchemaTime*>(w.Get());
        TRect r;
        const bool shown = e && e->CanEdit() && ShownRect(e, r, false);
        if (Destroying()) return;
        if (shown) fMoveRectsArray.push_back(r);
    }
}

// ---- Mouse ----------------------------------------------------------------------------------
void TxoSchema_ComBasic::EndMoveAndGrow() {
    // An outline is drawn straight onto the canvas, so repainting the area is what removes it.
    if (itsLocalEraseOutline) InvalidateTA();
    itsLocalDrag = false;
    itsLocalGrow = false;
    itsLocalGrowDataEntity = nullptr;
    fMoveRectsArray.clear();
    // Both kinds of edge scrolling stop, so no timer goes on moving the axis or the columns after
    // the gesture.
    if (itsScaler) itsScaler->StopStep();
    StopColumnStep();
}

void TxoSchema_ComBasic::MouseMoveModeCancel() {
    // The flag makes the running press, or the next mouse move, end the gesture, also when the
    // cancel comes from a handler raised during the press.
    itsMouseMoveCancelCalled = true;
    EndMoveAndGrow();
    InvalidateTA();
}

void TxoSchema_ComBasic::SchemaMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Destroying()) return;
    // Every handler asked below may free the schedule: then the press ends where it is.
    xo::TComponentHold hold(this);
    // Cleared on each press. A handler that calls MouseMoveModeCancel during the press sets it
    // again, and the gesture then ends at the bottom of this method.
    itsMouseMoveCancelCalled = false;
    if (itsTA->CanFocus()) itsTA->SetFocus();
    fAutoScrollHasBeenAppliedDuringMove = false;
    int col = -1;
    // The time and column under the press are kept so that, after auto scroll, a drag can be
    // measured in time and columns rather than in pixels.
    GetPositionDateTimeAndCol(X, Y, itsMouseDownDateTime, col);
    itsMouseDownColumn = col == -1 ? nullptr : Column(col);
    TxoDataEntity_SchemaTime* e = GetDataEntityFromXY(X, Y);
    if (Destroying()) return;
    itsMouseDownDataEntity = e;
    xo::TWatch<TxoDataEntity> alive(e);
    UpdateMultiSelect(e, Shift, true);
    if (Destroying()) return;
    // The selection handlers may have freed the pressed time. From here on a freed time is treated
    // like a press on empty space.
    if (!alive) e = nullptr;
    // The right button opens the schedule popup when a time was pressed, else the control's own
    // popup menu if there is one. Either menu opens at the press point in screen coordinates.
    if (Button == mbRight) {
        itsPopupSelectedDataEntity = e;
        const TPoint p = itsTA->ClientToScreen(TPoint(X, Y));
        if (e && itsSchemaPopupMenu) {
            itsSchemaPopupMenu->SetPopupComponent(itsTA);
            itsSchemaPopupMenu->Popup(p.X, p.Y);
        } else if (auto* menu = dynamic_cast<TPopupMenu*>(PopupMenu())) {
            menu->Popup(p.X, p.Y);
        }
        if (Destroying()) return;
        if (!alive) e = nullptr;
    }
    // A left press on a time prepares a gesture with a zero offset and no outline drawn yet. Only
    // editable times get a drag or a stretch; a press on a time that cannot be edited only selects
    // it.
    if (Button == mbLeft && e) {
        itsLocalMouseDownStart = TPoint(X, Y);
        itsLocalMouseDownOffset = TPoint(0, 0);
        itsLocalEraseOutline = false;
        itsLocalGrow = false;
        itsLocalDrag = false;
        const bool canEdit = e->CanEdit();
        if (Destroying()) return;
        if (canEdit && alive) {
            // The rectangles are taken before the grip test, so a drag started anywhere on the
            // time outlines every selected time.
            CollectMoveRects();
            if (Destroying()) return;
            bool dir = false;
            TRect r;
            // The drawing-rectangle handler may remove the pressed time meanwhile.
            const bool grow = alive && InGrowArea(e, X, Y, dir, r);
            if (Destroying()) return;
            if (!alive) {
                e = nullptr;
                itsMouseDownDataEntity = nullptr;
            } else if (grow) {
                itsLocalGrow = true;
                itsLocalGrowDataEntity = e;
                itsLocalGrowDir = dir;
                itsLocalGrowOrgRect = r;
                itsLocalGrowRect = r;
            } else {
                itsLocalDrag = true;
            }
        }
    }
    // When Raise returns false the method ends here, and a cancel set during the press is not
    // applied until the next mouse move checks the flag.
    if (OnSchemaMouseDown && !Raise([&] { OnSchemaMouseDown(Sender, Button, Shift, X, Y); })) return;
    if (itsMouseMoveCancelCalled) EndMoveAndGrow();
}

void TxoSchema_ComBasic::SchemaMouseMove(TObject* Sender, TShiftState Shift, int X, int Y) {
    if (Destroying()) return;
    xo::TComponentHold hold(this);
    // The hint about the time under the mouse appears only when no gesture runs, or when a drag
    // has just left the area and become a drag and drop.
    bool infoWanted = true;
    TCursor cursor = crArrow;
    if (itsMouseMoveCancelCalled) EndMoveAndGrow();
    // During a drag the outlines follow the mouse, and at or past the edges the time axis and the
    // columns start scrolling.
    if (itsLocalDrag) {
        HandleLocalDrag(X, Y);
        if (Destroying()) return;
        infoWanted = false;
        DoScaleStartStopAdjust(X, Y);
        DoColumnAdjust(X, Y);
        const bool outside = X < 0 || Y < 0 || X >= itsTA->Width() || Y >= itsTA->Height();
        // With fStartDragWhenTimeMoveOutside set, leaving the area ends the local drag and its
        // outlines and hands over to the control's drag and drop.
        if (outside && fStartDragWhenTimeMoveOutside) {
            infoWanted = true;
            EndMoveAndGrow();
            InvalidateTA();
            itsTA->BeginDrag(true, -1);
            if (Destroying()) return;
        }
    } else if (itsLocalGrow) {
        cursor = itsFlipView ? crHSplit : crVSplit;
        HandleLocalGrow(X, Y);
        if (Destroying()) return;
        infoWanted = false;
    }
    if (infoWanted) {
        TxoDataEntity_SchemaTime* e = GetDataEntityFromXY(X, Y);
        if (Destroying()) return;
        if (e) {
            // The enlarge timer restarts only when the mouse has really moved, so the big view
            // appears only after the mouse rests on a time for the timer's interval.
            if (itsShowMeBigXY != TPoint(X, Y) && itsShowBigONOFF && itsShowMeBigTimer) {
                itsShowMeBigXY = TPoint(X, Y);
                itsShowMeBigDataEntity = e;
                itsShowMeBigTimer->SetEnabled(false);
                itsShowMeBigTimer->SetEnabled(true);
            }
            bool dir;
            TRect r;
            xo::TWatch<TxoDataEntity> alive(e);
            // Over a grip of an editable time the cursor becomes a split cursor, showing that a
            // press there stretches the time.
            const bool grip = InGrowArea(e, X, Y, dir, r) && alive && e->CanEdit();
            if (Destroying()) return;
            if (grip) cursor = itsFlipView ? crHSplit : crVSplit;
            if (alive) DoMoveInfo(e, e->Start(), e->Stop() - e->Start(), X, Y);
        } else {
            // Off any time the big view and the hints are hidden. DoMoveInfo gets a zero start and
            // length, which shows no built in hint but still reaches OnSchemaHintInfo.
            itsShowMeBigDataEntity = nullptr;
            DoHideShowMeBig();
            DoMoveInfo(nullptr, 0, 0, X, Y);
        }
        if (Destroying()) return;
    } else if (itsShowMeBigTimer) {
        // During a gesture the enlarge timer is stopped, so the big view does not pop up under a
        // dragged outline.
        itsShowMeBigTimer->SetEnabled(false);
    }
    itsTA->SetCursor(cursor);
    if (OnSchemaMouseMove) Raise([&] { OnSchemaMouseMove(Sender, Shift, X, Y); });
}

void TxoSchema_ComBasic::SchemaMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Destroying()) return;
    // Applying the gesture raises the change handlers, which may free the schedule: then the
    // release ends where it is.
    xo::TComponentHold hold(this);
    // The total offset from the press, in pixels. The drag and the stretch apply this total, not
    // the last step of the mouse.
    const TPoint offset(X - itsLocalMouseDownStart.X, Y - itsLocalMouseDownStart.Y);
    // Edge scrolling stops before the gesture is applied, so the axis does not scroll while times
    // are being set.
    itsScaler->StopStep();
    StopColumnStep();
    {
        // The gesture ends whatever applying it does.
        xo::ScopeExit end([&] {
            // The guard runs on every way out of the block, the early returns included, and does
            // nothing once the schedule is being destroyed.
            if (Destroying()) return;
            EndMoveAndGrow();
            if (itsHintWindow) itsHintWindow->ReleaseHandle();
            DoMoveInfo(nullptr, 0, 0, X, Y);
        });
        // moved stays false for a stretch and for a drag that came back to its start, so those
        // releases still settle a deferred selection.
        bool moved = false;
        if (itsLocalDrag && Button == mbLeft) {
            moved = offset.X != 0 || offset.Y != 0;
            HandleMoveOfSelected(offset, X, Y);
            InvalidateTA();
        } else if (itsLocalGrow && Button == mbLeft) {
            HandleGrow(offset);
            InvalidateTA();
        }
        // The selection of a pressed selected time is decided here so that a drag keeps the
        // others: after times were really dragged together they all stay selected.
        if (Destroying()) return;
        auto* pressed = dynamic_cast<TxoDataEntity_SchemaTime*>(itsMouseDownDataEntity);
        // Example: three times are selected, and the user presses one of them and releases without
        // moving. The press was deferred, so a plain release now selects only that time, and a
        // Ctrl release deselects it.
        if (!moved) UpdateMultiSelect(pressed, Shift, false);
        if (Destroying()) return;
        itsDeferedSelection = false;
    }
    if (Destroying()) return;
    if (OnSchemaMouseUp) Raise([&] { OnSchemaMouseUp(Sender, Button, Shift, X, Y); });
}

// ---- Outlines -------------------------------------------------------------------------------
void TxoSchema_ComBasic::DrawOutline(const TRect& r, bool withInfo, TCanvas* aCanvas) {
    if (Destroying()) return;
    xo::TComponentHold hold(this);
    // Only outlines asked for with info feed the hint. The rectangle is turned into a start and a
    // length, snapped, and shown at its top right corner.
    if (withInfo) {
        TDateTime start, length;
        StartAndLengthFromRect(r, start, length);
        Snap(start, length);
        DoMoveInfo(nullptr, start, length, r.Right, r.Top);
        if (Destroying()) return;
    }
    // With no canvas given, it paints directly on the area, outside the normal paint cycle.
    TCanvas* c = aCanvas ? aCanvas : itsTA->DirectCanvas();
    // The not pen inverts pixels, so drawing the same outline twice restores them. This is how the
    // previous outline is erased. Mode and style are set back afterwards for other painting.
    c->Pen()->SetMode(pmNot);
    c->Pen()->SetStyle(psDot);
    c->Pen()->SetWidth(1);
    c->MoveTo(r.Left, r.Top);
    c->LineTo(r.Left, r.Bottom - 1);
    c->LineTo(r.Right - 1, r.Bottom - 1);
    c->LineTo(r.Right - 1, r.Top);
    c->LineTo(r.Left, r.Top);
    c->Pen()->SetMode(pmCopy);
    c->Pen()->SetStyle(psSolid);
}

void TxoSchema_ComBasic::DrawOutlineOfSelected(TPoint offset, TCanvas* aCanvas) {
    if (Destroying()) return;
    xo::TComponentHold hold(this);
    // Only the first rectangle sends the hint, so the hint shows the new position of the first
    // collected time.
    bool first = true;
    // A copy: the hint handler may end the gesture (or free the schedule) meanwhile.
    const std::vector<TRect> rects = fMoveRectsArray;
    for (const TRect& r : rects) {
        DrawOutline(TRect(r.Left + offset.X, r.Top + offset.Y, r.Right + offset.X, r.Bottom + offset.Y), first, aCanvas);
        if (Destroying()) return;
        first = false;
    }
}

void TxoSchema_ComBasic::HandleLocalDrag(int X, int Y) {
    if (Destroying()) return;
    xo::TComponentHold hold(this);
    // The outline at the last offset is drawn again to erase it before the new one is drawn. On
    // the first move the flag is false and nothing is drawn yet.
    if (itsLocalEraseOutline) DrawOutlineOfSelected(itsLocalMouseDownOffset, nullptr);
    if (Destroying()) return;
    itsLocalMouseDownOffset = TPoint(X - itsLocalMouseDownStart.X, Y - itsLocalMouseDownStart.Y);
    DrawOutlineOfSelected(itsLocalMouseDownOffset, nullptr);
    if (Destroying()) return;
    itsLocalEraseOutline = true;
}

void TxoSchema_ComBasic::HandleLocalGrow(int X, int Y) {
    if (Destroying()) return;
    xo::TComponentHold hold(this);
    // Erasing redraws the last stretched rectangle without the hint.
    if (itsLocalEraseOutline) DrawOutline(itsLocalGrowRect, false, nullptr);
    itsLocalMouseDownOffset = TPoint(X - itsLocalMouseDownStart.X, Y - itsLocalMouseDownStart.Y);
    // Each move starts again from the original rectangle, so only the total offset counts. Example
    // unflipped, stop end, Top 100 and Bottom 160, mouse 25 pixels below the press: r becomes 100
    // to 185.
    TRect r = itsLocalGrowOrgRect;
    if (itsFlipView) {
        if (itsLocalGrowDir)
            r.Left += itsLocalMouseDownOffset.X;
        else
            r.Right += itsLocalMouseDownOffset.X;
    } else if (itsLocalGrowDir) {
        r.Top += itsLocalMouseDownOffset.Y;
    } else {
        r.Bottom += itsLocalMouseDownOffset.Y;
    }
    itsLocalGrowRect = r;
    DrawOutline(r, true, nullptr);
    if (Destroying()) return;
    itsLocalEraseOutline = true;
}

// ---- Applying moves and stretches -----------------------------------------------------------
void TxoSchema_ComBasic::HandleMoveOfSelected(TPoint offset, int X, int Y) {
    // A release at the press point moves nothing and raises no handlers.
    if ((offset.X == 0 && offset.Y == 0) || Destroying()) return;
    // Each time's change is raised to the application, which may free the schedule: the move
    // ends there.
    xo::TComponentHold hold(this);
    // Once anything has scrolled, the move is the time and column under the release minus those
    // under the press. That difference is applied to every selected time alike.
    if (fAutoScrollHasBeenAppliedDuringMove) {
        // The axis or the columns scrolled: pixel offsets no longer tell the move.
        TDateTime d;
        int col;
        GetPositionDateTimeAndCol(X, Y, d, col);
        const int downCol = itsMouseDownColumn ? itsMouseDownColumn->ListIndex() : -1;
        // colDiff is zero when the press or the release was not over a column. Example: a press in
        // column 2 and a release in column 4 move every time two columns on.
        const int colDiff = itsMouseDownColumn && col != -1 ? col - downCol : 0;
        HandleMoveOfSelectedFromTimeDiff(d - itsMouseDownDateTime, colDiff);
        return;
    }
    // Without scrolling, the time shift is read from the scaler at each time's own leading edge.
    // Times that are not shown are skipped here.
    for (auto& w : SelectedTimes(itsxoLayers)) {
        auto* e = dynamic_cast<TxoDataEntity_SchemaTime*>(w.Get());
        TRect r;
        const bool shown = e && ShownRect(e, r, false);
        if (Destroying()) return;
        if (!shown) continue;
        TDateTime s, t;
        int c;
        GetStartStopDateAndCol(e, s, t, c);
        TDateTime d;
        int newCol;
        // The new column is the one under the middle of the moved rectangle, across the columns.
        // Example unflipped, r.Left 200, r.Right 300, offset.X 120: the column at pixel 370.
        if (itsFlipView) {
            d = itsScaler->PixelToDate(r.Left + offset.X) - itsScaler->PixelToDate(r.Left);
            newCol = PixelToColumn(r.Top + offset.Y + (r.Bottom - r.Top) / 2);
        } else {
            d = itsScaler->PixelToDate(r.Top + offset.Y) - itsScaler->PixelToDate(r.Top);
            newCol = PixelToColumn(r.Left + offset.X + (r.Right - r.Left) / 2);
        }
        // Both ends shift by the same d, so the length is kept.
        SetStartStopDateAndCol(e, s + d, t + d, newCol);
        if (Destroying()) return;
    }
    // Sub columns are laid out once, after all the times have changed.
    UpdateSubColumns();
}

void TxoSchema_ComBasic::HandleMoveOfSelectedFromTimeDiff(TDateTime timeDiff, int colDiff) {
    // Unlike the pixel path, times that are not shown move too. Each column index is shifted from
    // that time's own column.
    if ((timeDiff == 0 && colDiff == 0) || Destroying()) return;
    xo::TComponentHold hold(this);
    for (auto& w : SelectedTimes(itsxoLayers)) {
        auto* e = dynamic_cast<TxoDataEntity_SchemaTime*>(w.Get());
        if (!e) continue;
        TDateTime s, t;
        int c;
        GetStartStopDateAndCol(e, s, t, c);
        SetStartStopDateAndCol(e, s + timeDiff, t + timeDiff, c + colDiff);
        if (Destroying()) return;
    }
    UpdateSubColumns();
}

void TxoSchema_ComBasic::HandleGrow(TPoint offset) {
    // Only the end chosen at press changes, and the column stays.
    TxoDataEntity_SchemaTime* e = itsLocalGrowDataEntity;
    if (!e || Destroying()) return;
    xo::TComponentHold hold(this);
    TDateTime s, t;
    int c;
    GetStartStopDateAndCol(e, s, t, c);
    const TRect& r = itsLocalGrowOrgRect;
    const int edge = itsFlipView ? (itsLocalGrowDir ? r.Left : r.Right) : (itsLocalGrowDir ? r.Top : r.Bottom);
    const int o = itsFlipView ? offset.X : offset.Y;
    // Example unflipped, stop end, r.Bottom 160, offset.Y 20: d is the date at pixel 180 minus the
    // date at 160, and it is added to the stop.
    const TDateTime d = itsScaler->PixelToDate(edge + o) - itsScaler->PixelToDate(edge);
    if (itsLocalGrowDir)
        s += d;
    else
        t += d;
    SetStartStopDateAndCol(e, s, t, c);
    if (Destroying()) return;
    UpdateSubColumns();
}

// ---- Scrolling while dragging ---------------------------------------------------------------
void TxoSchema_ComBasic::DoScaleStartStopAdjust(int X, int Y) {
    if (!fTimeItemAutoScroll) return;
    // The axis scrolls only when the mouse is past either end of the scale along the axis: below 0
    // it steps down, beyond the scale length it steps up. Any scroll sets
    // fAutoScrollHasBeenAppliedDuringMove for the rest of the gesture, which makes the release use
    // the time based move.
    const int p = itsFlipView ? X : Y;
    if (p < 0) {
        itsScaler->StartStepDown();
        fAutoScrollHasBeenAppliedDuringMove = true;
    } else if (p > itsScaler->GetScaleLen()) {
        itsScaler->StartStepUp();
        fAutoScrollHasBeenAppliedDuringMove = true;
    } else {
        itsScaler->StopStep();
    }
}

void TxoSchema_ComBasic::DoColumnAdjust(int X, int Y) {
    if (!fTimeItemAutoScroll) {
        StopColumnStep();
        return;
    }
    // Columns scroll inside a five pixel margin at either side, not only outside the area.
    // Example: in an area 500 wide, X 3 steps down, X 497 steps up, and X 495 stops.
    const int q = itsFlipView ? Y : X;
    const int extent = itsFlipView ? itsTA->Height() : itsTA->Width();
    if (q < 5) {
        StartColumnStepDown();
        fAutoScrollHasBeenAppliedDuringMove = true;
    } else if (q > extent - 5) {
        StartColumnStepUp();
        fAutoScrollHasBeenAppliedDuringMove = true;
    } else {
        StopColumnStep();
    }
}

void TxoSchema_ComBasic::StartColumnStepUp() {
    // The timer does the scrolling; these methods only set the direction and start it.
    fColScrollUp = true;
    fColScrollTimer->SetEnabled(true);
}

void TxoSchema_ComBasic::StartColumnStepDown() {
    fColScrollUp = false;
    fColScrollTimer->SetEnabled(true);
}

void TxoSchema_ComBasic::StopColumnStep() {
    if (fColScrollTimer) fColScrollTimer->SetEnabled(false);
}

void TxoSchema_ComBasic::OnColScrollTimer(TObject*) {
    if (Destroying()) return;
    // The tick holds the timer only: the first shown column's handler may free the schedule.
    xo::TComponentHold hold(this);
    // Each tick moves the first shown column by one in the chosen direction and stops at either
    // end. Example: with top left column 3, stepping up shows column 4 only if there are more than
    // 4 columns.
    const int next = itsDataListColumns->GetTopLeftCol() + (fColScrollUp ? 1 : -1);
    if (next >= 0 && next < ColumnCount()) ScrollAccordingToUpDown(next);
}

// ---- The hint -------------------------------------------------------------------------------
void TxoSchema_ComBasic::DoMoveInfo(TxoDataEntity_SchemaTime* theTime, TDateTime theStart, TDateTime theLength, int X,
                                    int Y) {
    if (Destroying()) return;
    // A hint handler set by the application replaces the built in hint entirely.
    if (OnSchemaHintInfo) {
        Raise([&] { OnSchemaHintInfo(this, theTime, theStart, theLength, X, Y); });
        return;
    }
    // With a zero start or length the built in hint is left as it is, neither updated nor hidden.
    if (!itsHintWindow || theStart == 0 || theLength == 0) return;
    // The scaler's time format is used for all three lines; without one, hours and minutes are
    // shown.
    const String& f = itsScaler->TimeFormat().empty() ? String("hh:nn") : itsScaler->TimeFormat();
    // The three lines are the start, the stop (start plus length) and the length, each formatted
    // as a time of day.
    const String text = FormatDateTime(f, theStart) + "\r" + FormatDateTime(f, theStart + theLength) + "\r" +
                        FormatDateTime(f, theLength);
    const TPoint origin = itsTA->ClientToScreen(TPoint(0, 0));
    // The hint sits 4 pixels under the area, at the mouse's horizontal position, and is 120 by 50
    // pixels. A negative top is moved to 5.
    int top = origin.Y + itsTA->Height() + 4;
    if (top < 0) top = 5;
    const int left = origin.X + X;
    // While the big view is open, the small hint is not shown over it.
    if (itsShowMeBigWindow && itsShowMeBigWindow->Visible()) return;
    itsHintWindow->ActivateHint(TRect(left, top, left + 120, top + 50), text);
    (void)Y;
}

void TxoSchema_ComBasic::DoShowMeBig(TObject*) {
    if (Destroying()) return;
    // The tick holds the timer only: the handlers asked here may free the schedule.
    xo::TComponentHold hold(this);
    // The time is looked up again at the rested position, because the one seen when the timer
    // started may be gone.
    TxoDataEntity_SchemaTime* e = GetDataEntityFromXY(itsShowMeBigXY.X, itsShowMeBigXY.Y);
    if (Destroying()) return;
    xo::TWatch<TxoDataEntity> alive(e);
    TRect r;
    const bool shown = itsShowMeBigWindow && e && ShownRect(e, r, false);
    if (Destroying()) return;
    if (shown) {
        itsShowMeBigDataEntity = e;
        const int w = itsShowMeBigWindow->Width(), h = itsShowMeBigWindow->Height();
        // The big view goes 10 pixels left of the time, or right of it when it would pass the
        // area's left edge, and 10 pixels above its top. Example: r.Left 50 and width 200 give
        // -160, so it goes to r.Right plus 10.
        int left = r.Left - w - 10;
        if (left < 0) left = r.Right + 10;
        const TPoint p = itsTA->ClientToScreen(TPoint(left, r.Top - 10));
        itsShowMeBigWindow->ActivateHint(TRect(p.X, p.Y, p.X + w, p.Y + h), String());
        itsShowMeBigWindow->Invalidate();
    }
    // The enlarge timer fires once per rest. The hide timer is restarted, so the big view closes
    // after that timer's interval.
    itsShowMeBigTimer->SetEnabled(false);
    itsHideShowMeBigTimer->SetEnabled(false);
    itsHideShowMeBigTimer->SetEnabled(true);
    if (e && alive) DoMoveInfo(e, e->Start(), e->Stop() - e->Start(), itsShowMeBigXY.X, itsShowMeBigXY.Y);
}

void TxoSchema_ComBasic::DoHideShowMeBig(TObject*) {
    // Each window and timer is checked for presence, so this hides whatever exists.
    if (itsHintWindow && itsHintWindow->Visible()) itsHintWindow->ReleaseHandle();
    if (itsShowMeBigWindow && itsShowMeBigWindow->Visible()) itsShowMeBigWindow->ReleaseHandle();
    if (itsShowMeBigTimer) itsShowMeBigTimer->SetEnabled(false);
    if (itsHideShowMeBigTimer) itsHideShowMeBigTimer->SetEnabled(false);
}

void TxoSchema_ComBasic::HandleDataEntityPopup(TxoDataEntity_SchemaTime* e, const TRect& r) {
    // Opens the schedule popup at the rectangle's top left corner, with the time as the popup's
    // selected one, then gives focus back to the area.
    if (!e || !itsSchemaPopupMenu) return;
    itsPopupSelectedDataEntity = e;
    itsSchemaPopupMenu->SetPopupComponent(itsTA);
    const TPoint p = itsTA->ClientToScreen(TPoint(r.Left, r.Top));
    itsSchemaPopupMenu->Popup(p.X, p.Y);
    if (itsTA->CanFocus()) itsTA->SetFocus();
}

// ---- Keys -----------------------------------------------------------------------------------
void TxoSchema_ComBasic::SchemaKeyDown(TObject*, uint16_t& Key, TShiftState Shift) {
    if (Destroying()) return;
    // The handlers raised by a key may free the schedule: the key ends there.
    xo::TComponentHold hold(this);
    const bool ctrl = Shift.Contains(ssCtrl), shift = Shift.Contains(ssShift);
    // Gives the first selected schedule time in layer order, worked out afresh at each call.
    auto firstSelected = [&]() -> TxoDataEntity_SchemaTime* {
        for (auto& w : SelectedTimes(itsxoLayers))
            if (auto* e = dynamic_cast<TxoDataEntity_SchemaTime*>(w.Get())) return e;
        return nullptr;
    };
    // Key 93 opens the popup at the shown rectangle of the first selected time. Key is then set to
    // 0, so OnKeyDown does not see it.
    if (Key == 93) {
        if (TxoDataEntity_SchemaTime* e = firstSelected()) {
            TRect r;
            xo::TWatch<TxoDataEntity> alive(e);
            ShownRect(e, r, false);
            if (Destroying()) return;
            if (alive) HandleDataEntityPopup(e, r);
        }
        Key = 0;
    } else if (ctrl) {
        // With Ctrl, keys 37 and 39 move the selected times one column back or forward, and 38 and
        // 40 move them one step earlier or later. The step is one minute, or with Shift the start
        // snap when that is longer than a minute and ten minutes when not. Example: a 15 minute
        // snap gives 15 minutes, a zero snap gives 10.
        const TDateTime minute = EncodeTime(0, 1, 0, 0);
        const TDateTime step = shift ? (itsStartSnap > minute ? itsStartSnap : 10 * minute) : minute;
        switch (Key) {
        case 37:
            HandleMoveOfSelectedFromTimeDiff(0, -1);
            break;
        case 39:
            HandleMoveOfSelectedFromTimeDiff(0, 1);
            break;
        case 38:
            HandleMoveOfSelectedFromTimeDiff(-step, 0);
            break;
        case 40:
            HandleMoveOfSelectedFromTimeDiff(step, 0);
            break;
        default:
            break;
        }
    } else if (!shift && Key >= 37 && Key <= 40) {
        if (Key == 37 || Key == 38)
            itsxoLayers->SelectPrev();
        else
            itsxoLayers->SelectNext();
        if (Destroying()) return;
        InvalidateTA();
        if (OnSchemaHintInfo && !Raise([&] { OnSchemaHintInfo(this, firstSelected(), 0, 0, 0, 0); })) return;
    }
    if (Destroying()) return;
    // Ctrl moves and selection keys still reach OnKeyDown, since only key 93 clears Key.
    if (Key != 0 && OnKeyDown()) Raise([&] { OnKeyDown()(this, Key, Shift); });
}

// ---- Column resizing in the headers ---------------------------------------------------------
void TDataListColumns::HeaderControlSectionResize(int index) {
    // Both header paths record the resized cell, apply its new size, and hand the column scroller
    // update to TDoLater rather than running it here.
    if (!itsSchema || itsSchema->Destroying() || !itsHeaderControl) return;
    TxoSchema_ComBasic* schema = itsSchema;
    xo::TComponentHold hold(schema);
    itsInResizeArea = true;
    itsResizeCell = index;
    HeaderCellReSize(itsHeaderControl->SectionWidth(index));
    if (schema->Destroying()) return;
    TDoLater::DoLater(MakeMethod(itsSchema, &TxoSchema_ComBasic::UpdateColumnScroller), itsSchema);
}

void TDataListColumns::FlippedHeaderResize(int row) {
    if (!itsSchema || itsSchema->Destroying() || !itsFlippedHeader) return;
    TxoSchema_ComBasic* schema = itsSchema;
    xo::TComponentHold hold(schema);
    itsResizeCell = row;
    // A row number past the header's rows is read at the header's top row instead.
    const int r = itsResizeCell >= itsFlippedHeader->RowCount() ? itsFlippedHeader->TopRow() : itsResizeCell;
    HeaderCellReSize(itsFlippedHeader->RowHeights(r));
    if (schema->Destroying()) return;
    TDoLater::DoLater(MakeMethod(itsSchema, &TxoSchema_ComBasic::UpdateColumnScroller), itsSchema);
}

void TDataListColumns::HeaderCellReSize(int v) {
    // Nothing is done while itsSettingTopLeft is set, so a resize reached again from inside the
    // walk over all columns is ignored.
    if (itsSettingTopLeft || !itsSchema || itsSchema->Destroying()) return;
    TxoSchema_ComBasic* s = itsSchema;
    // The application's handlers (captions, sizes) may remove columns, the resized one
    // included: every column is reached through a weak reference and found again by its
    // place after each handler. They may free the schedule as well: it stays whole until this
    // is done, and nothing more is done then.
    xo::TComponentHold hold(s);
    xo::TWatch<TxoDataList> listAlive(this);
    auto there = [&] { return listAlive && !s->Destroying(); };
    // Updates are batched. The guard ends the batch and repaints on every way out, unless the list
    // or the schedule is gone.
    BeginUpdate();
    xo::ScopeExit end([&] {
        if (!there()) return;
        EndUpdate();
        s->InvalidateTA();
    });
    const int n = Count();
    // A cell past the end is clamped to the last column. An empty list or a negative cell ends the
    // resize here.
    if (itsResizeCell > n) itsResizeCell = n - 1;
    if (itsResizeCell < 0 || itsResizeCell >= n) return;
    const bool flip = s->FlipView();
    xo::TWatch<TxoDataEntity> a(GetCol(itsResizeCell));
    auto setSize = [&](TxoDataEntity_SchemaColumn* column, int value) {
        xo::TWatch<TxoDataEntity> b(column);
        const int current = flip ? column->itsVisibleHeight : column->itsVisibleWidth;
        // OnUserDecideColSize sees the resized column, the column about to change, its current
        // size and the proposed one. When Raise returns false, the column keeps its size.
        if (s->OnUserDecideColSize &&
            !s->Raise([&] {
                s->OnUserDecideColSize(s, static_cast<TxoDataEntity_SchemaColumn*>(a.Get()), column, current, value);
            }))
            return;
        // The column is sized only while it still exists and still belongs to this list.
        if (!there() || !b || column->GetDataList() != this) return;
        // Sizes under 7 pixels become 7. The size also becomes the list's visible default in that
        // direction.
        value = std::max(7, value);
        const int i = column->ListIndex();
        if (flip) {
            column->itsVisibleHeight = value;
            if (itsFlippedHeader) itsFlippedHeader->SetRowHeights(i, value);
            itsVisibleDefaultHeight = value;
        } else {
            column->itsVisibleWidth = value;
            if (itsHeaderControl) itsHeaderControl->SetSectionWidth(i, value);
            itsVisibleDefaultWidth = value;
        }
    };
    // The caption comes from the application first, then goes to the column found at i.
    auto refreshCaption = [&](int i) -> TxoDataEntity_SchemaColumn* {
        const String text = s->HeaderFromColumn(i);
        if (!there()) return nullptr;
        TxoDataEntity_SchemaColumn* c = GetCol(i);
        if (c) c->SetText(text);
        return c;
    };
    // ResizeAllCol gives every column the new size. Otherwise only the resized column is sized,
    // and only if the caption handler left it in its place.
    if (s->ResizeAllCol()) {
        {
            itsSettingTopLeft = true;
            xo::ScopeExit clear([&] {
                if (listAlive) itsSettingTopLeft = false;
            });
            // Each column once: columns a handler adds meanwhile keep the size they came with.
            const int walk = Count();
            // visited caps the walk at the column count at its start, even if handlers keep adding
            // columns.
            for (int i = 0, visited = 0; there() && i < Count() && visited < walk; ++i, ++visited) {
                TxoDataEntity_SchemaColumn* b = refreshCaption(i);
                if (!b) break;
                xo::TWatch<TxoDataEntity> bAlive(b);
                setSize(b, v);
                // Example: while sizing column 2, a handler removes it. i becomes min(2, Count) -
                // 1 = 1, and the loop step makes column 2, the one that moved into its place, the
                // next.
                if (!there()) break;
                // Go on after the column just sized, wherever the handlers left it; when they
                // removed it, the column that took its place is next.
                if (bAlive && b->GetDataList() == this)
                    i = b->ListIndex();
                else
                    i = std::min(i, Count()) - 1;
            }
        }
        // Columns scrolled out of view stay out.
        if (there()) SetTopLeftCol(GetTopLeftCol());
    } else if (a) {
        // a is the weak reference to the resized column, taken before any handler ran.
        auto* column = static_cast<TxoDataEntity_SchemaColumn*>(a.Get());
        const int i = column->ListIndex();
        TxoDataEntity_SchemaColumn* c = refreshCaption(i);
        if (c && c == column) setSize(c, v);
    }
}
