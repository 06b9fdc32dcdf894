// The Gantt area's mouse: selecting, the press that starts a drag, the feedback drawn while the
// mouse moves (inverted, so drawing it again removes it), automatic scrolling near the edges and
// the release that applies the drag. The changes themselves are in xoGant_Drag.cpp.
#include "gantt/xoGant.h"

#include "foundation/xoGraphStuff.h"
#include "grid/xoGrid.h"
#include "platform/plDateUtils.h"
#include "platform/plMessages.h"
#include "scaler/xoScaler.h"

namespace {
// With a grip width of 3, an item drawn from x=100 to x=120 has its left grip at 100..102 and its
// right grip at 117..119.
constexpr int kGripWidth = 3;       // grips inside either end of an item
constexpr int kProximity = 5;       // a press this far right of an item's end grabs its right grip
constexpr int kSmallItem = 9;       // narrower items have no grips when moves are favoured
// Checked only while a move or copy is in progress, and only when fStartDragWhenTimeMoveOutside is
// set.
constexpr int kDragOutMargin = 25;  // this far outside the area a move becomes drag and drop
constexpr int kVertScrollZone = 4;  // rows scroll when the pointer is this close to the top
// Interval of fScrollTimer. Each tick scrolls the rows by one step in OnVerticalScroll.
constexpr unsigned kScrollTickMs = 50;

// A copy counts as a move: both draw the snapshot outlines and both end in HandleMoveOfSelected,
// which is told which of the two it is.
bool ModeMoves(TGantMouseMoveMode m) {
    return m == TGantMouseMoveMode::mmMove || m == TGantMouseMoveMode::mmCopy;
}
bool ModeGrows(TGantMouseMoveMode m) {
    return m == TGantMouseMoveMode::mmGrowLeft || m == TGantMouseMoveMode::mmGrowRight;
}
// False only when all four sides are -1, the value an item without a place on screen is given in
// the snapshot.
bool ValidRect(const TRect& r) { return !(r.Left == -1 && r.Top == -1 && r.Right == -1 && r.Bottom == -1); }
} // namespace

// Deleters for the owning pointers of the snap handler and the scroll timer.
void xo::TGantSnapFree::operator()(TSnapHandler* p) const { delete p; }
void xo::TGantTimerFree::operator()(TTimer* p) const { delete p; }

// ---- Set-up and tear-down -------------------------------------------------------------------
void TxoGant_ComBasic::InitializeInteraction() {
    // Starts snap to five minutes and stops to one minute, and stops do not snap while an item is
    // moved.
    fSnap.reset(new TSnapHandler());
    fSnap->SetStartSnap(EncodeTime(0, 5, 0, 0));
    fSnap->SetStopSnap(EncodeTime(0, 1, 0, 0));
    fSnap->SetStartSnapONOFF(true);
    fSnap->SetStopSnapONOFF(true);
    fSnap->SetStopSnapOnMoveONOFF(false);
    // The hint window exists only at run time. At design time fHint stays null, which the teardown
    // checks for.
    if (!ComponentState().Contains(csDesigning)) {
        fHint = new TGraphHintWindow(this);
        fHint->SetOnUpdateTextEvent([this](TGraphHintWindow* w, TObject* o) { HintWantsNewText(w, o); });
        fHint->SetStaticPos(true);
        fHint->SetStaticPosRect(TRect(1, 1, 120, 45));
    }
    // Created disabled. DoGridTopBotAdjust switches it on and off as the pointer nears or leaves
    // the top and bottom of the area.
    fScrollTimer.reset(new TTimer(nullptr));
    fScrollTimer->SetEnabled(false);
    fScrollTimer->SetInterval(kScrollTickMs);
    fScrollTimer->SetOnTimer([this](TObject* s) { OnVerticalScroll(s); });
    // Without a Gantt area the snap handler, hint and timer are still set up, but no mouse
    // handlers are hooked.
    if (!fGA) return;
    fGA->SetOnMouseDown([this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { GantAreaMouseDown(s, b, sh, x, y); });
    fGA->SetOnMouseMove([this](TObject* s, TShiftState sh, int x, int y) { GantAreaMouseMove(s, sh, x, y); });
    fGA->SetOnMouseUp([this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { GantAreaMouseUp(s, b, sh, x, y); });
    fGA->SetOnDblClick([this](TObject* s) { OnGADblClick(s); });
    TCharSet keys;
    keys.Include(13);
    keys.Include(18);
    // Adds the nine codes 32 through 40, so twelve codes are caught in all.
    for (unsigned char k = 32; k <= 40; ++k) keys.Include(k);
    keys.Include(93);
    fGA->SetCatchSpecialChars(keys);
}

// Detaches every callback that captured the chart, so none can fire into a chart being torn down.
// It also drops the snapshot's weak watches.
TxoGant_ComBasic::TInteractionUnhook::~TInteractionUnhook() {
    TxoGant_ComBasic* g = fGant;
    if (g->fScrollTimer) {
        g->fScrollTimer->SetEnabled(false);
        g->fScrollTimer->SetOnTimer(nullptr);
    }
    if (g->fHint) g->fHint->SetOnUpdateTextEvent(nullptr);
    if (g->fGA) {
        g->fGA->SetOnMouseDown(nullptr);
        g->fGA->SetOnMouseMove(nullptr);
        g->fGA->SetOnMouseUp(nullptr);
        g->fGA->SetOnDblClick(nullptr);
    }
    g->fScrollabeMoveSnapShot.clear();
}

// ---- Hints ----------------------------------------------------------------------------------
void TxoGant_ComBasic::RaiseHintInfo(TxoDataEntity_Stint* theDataEntity) {
    // Given no item, it reports zero start, stop and length.
    if (!fOnHintInfo || Destroying()) return;
    const xo::TComponentHold hold(this); // the handler may free the chart
    if (theDataEntity)
        fOnHintInfo(theDataEntity, theDataEntity->Start(), theDataEntity->Stop(),
                    theDataEntity->Stop() - theDataEntity->Start());
    else
        fOnHintInfo(nullptr, 0, 0, 0);
}

// Fills the caption with three lines, start, stop and duration, each in the scaler's date format
// followed by its time format. Anything that is not a stint, or a missing scaler, gives an empty
// caption.
void TxoGant_ComBasic::HintWantsNewText(TGraphHintWindow* theWindow, TObject* theObject) {
    if (!theWindow) return;
    auto* e = dynamic_cast<TxoDataEntity_Stint*>(theObject);
    if (!e || !fDateScaler) {
        theWindow->SetCaption("");
        return;
    }
    const String fmt = fDateScaler->DateFormat() + " " + fDateScaler->TimeFormat();
    theWindow->SetCaption(FormatDateTime(fmt, e->Start()) + "\r" + FormatDateTime(fmt, e->Stop()) + "\r" +
                          FormatDateTime(fmt, e->Stop() - e->Start()));
}

// ---- Selection and grips --------------------------------------------------------------------
void TxoGant_ComBasic::UpdateMultiSelect(TxoDataEntity_Stint* theDataEntity, TShiftState Shift, bool isMouseDown) {
    if (isMouseDown) {
        fDeferedSelection = false;
        if (theDataEntity && theDataEntity->Selected()) {
            // Maybe the start of a drag of every selected item: decided at the release.
            fDeferedSelection = true;
            return;
        }
    } else if (!fDeferedSelection) {
        return;
    }
    // Shift or Ctrl toggles the one item. Otherwise only this item stays selected, and a press on
    // empty space clears every selection.
    if (Shift.Contains(ssShift) || Shift.Contains(ssCtrl)) {
        if (theDataEntity) theDataEntity->SetSelected(!theDataEntity->Selected());
    } else {
        // Held weakly across ClearSelections, so if the item is gone afterwards nothing is
        // selected.
        xo::TWatch<TxoDataEntity> watch(theDataEntity);
        ClearSelections();
        if (auto* e = static_cast<TxoDataEntity_Stint*>(watch.Get())) e->SetSelected(true);
    }
    InvalidateGA();
}

// A press on no item retries 5 pixels to the left. For an item ending at x=140, a press at 143
// tests 138 and hits it, while a press at 146 tests 141 and misses. A hit found this way may only
// have its right end resized.
void TxoGant_ComBasic::DoProximityCheck(TxoDataEntity_Stint*& theDataEntity, int X, int Y) {
    fOnlyResizeRightDueToProximity = false;
    if (theDataEntity) return;
    theDataEntity = GetDataEntityFromXY(X - kProximity, Y);
    fOnlyResizeRightDueToProximity = theDataEntity != nullptr;
}

// Always sets rect, even for a null item. isLeft is meaningful only when the result is true.
bool TxoGant_ComBasic::InGrowArea(TxoDataEntity_Stint* theDataEntity, int X, int Y, bool& isLeft, TRect& rect) {
    rect = RectFromDataEntity(theDataEntity);
    if (!theDataEntity) return false;
    if (fOnlyResizeRightDueToProximity) {
        isLeft = false;
        return true;
    }
    // With the favour flag set, an item narrower than 9 pixels, e.g. 8 wide, has no grips, so a
    // press anywhere on it starts a move.
    if (fFavourMoveOverResizeOnSmallTimeItems && rect.Right - rect.Left < kSmallItem) return false;
    if (Y >= rect.Top && Y < rect.Bottom) {
        if (X >= rect.Left && X < rect.Left + kGripWidth) {
            isLeft = true;
            return true;
        }
        if (X >= rect.Right - kGripWidth && X < rect.Right) {
            isLeft = false;
            return true;
        }
    }
    return false;
}

// ---- Press ----------------------------------------------------------------------------------
void TxoGant_ComBasic::TakeMoveSnapshot() {
    // Reads only loaded items, each recorded with its current rectangle and a weak watch.
    fScrollabeMoveSnapShot.clear();
    if (!fAllDataEntities) return;
    // Every selected item of the chart, in the order of its rows and layers, with where it is
    // drawn now. Only layers holding a selection are read: a press on a plan of many rows must
    // neither walk every row nor load a virtual layer's items.
    for (TxoDataList* layer : SelectedLayersInOrder()) {
        for (int i = 0; i < layer->LoadedCount(); ++i) {
            auto* e = dynamic_cast<TxoDataEntity_Stint*>(layer->GetLoaded(i));
            if (!e || !e->Selected()) continue;
            TDrawRect dr;
            dr.Rect = RectFromDataEntity(e);
            dr.DataEntity.Watch(e);
            fScrollabeMoveSnapShot.push_back(dr);
        }
    }
}

// Order matters here: earlier feedback is erased and scrolling stopped before the mode is reset,
// then the application handlers run, and only then is a drag mode chosen.
void TxoGant_ComBasic::GantAreaMouseDown(TObject*, TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Destroying() || !fGA || !fDateScaler) return;
    fMouseMoveModeCancelWasCalled = false;
    fMouseDown = true;
    // A press that interrupts a drag (a second button) ends the first one's feedback.
    EraseFeedback();
    StopAutoScroll();
    fLocalmmMode = TGantMouseMoveMode::mmNone;
    if (fGA->CanFocus() && !fGA->Focused()) fGA->SetFocus();
    RefreshOthers(fGA);

    // The press time and the scale's range are kept so the release can tell if the scale scrolled
    // during the drag (ScaleMovedSincePress).
    fMouseDownDateTime = fDateScaler->PixelToDate(X);
    fMouseDownScaleStart = fDateScaler->Start();
    fMouseDownScaleStop = fDateScaler->Stop();
    fLocalMouseDownStart = TPoint(X, Y);
    TxoDataEntity_Stint* hit = GetDataEntityFromXY(X, Y);
    DoProximityCheck(hit, X, Y);
    fMouseDownDataEntity = hit;
    // The application's handlers below may delete the item: hold it weakly.
    xo::TWatch<TxoDataEntity> item(hit);
    auto current = [&item]() { return static_cast<TxoDataEntity_Stint*>(item.Get()); };

    // Read before the handlers and before it is reset below. A sticky mode lasts for exactly one
    // press.
    const TGantStickyMode sticky = fLocalStickyMode;
    const xo::TGantAlive alive(this); // the handlers may free the chart
    // In a sticky mode the press does not change the selection.
    if (sticky == smNone) UpdateMultiSelect(current(), Shift, true);
    if (!alive) return;
    if (fOnClickGantArea) fOnClickGantArea(this, current());
    if (!alive) return;
    if (Button == mbRight && fOnRightClickGantArea) fOnRightClickGantArea(this, current());
    if (!alive) return;
    SetActiveDataEntity(current());

    // Only a left press on an item can start a drag. Other presses just report to the handlers.
    if (Button == mbLeft && current()) {
        fLocalMouseDownOffset = TPoint(0, 0);
        fLocalEraseOutline = false;
        fLocalmmMode = TGantMouseMoveMode::mmNone;
        fScrollabeMoveSnapShot.clear();
        if (sticky == smDependency) {
            fLocalmmMode = TGantMouseMoveMode::mmDependency;
            fLocalmmDataEntity.Watch(current());
        } else {
            bool isLeft = false;
            TRect r;
            // Reading CanEdit asks the application first, which may change or drop the item.
            const bool canEdit = current() && current()->CanEdit();
            if (!alive) return;
            if (canEdit && current() && current()->IsResizable() && InGrowArea(current(), X, Y, isLeft, r)) {
                fLocalmmOrgRect = fLocalmmRect = r;
                fLocalmmMode = isLeft ? TGantMouseMoveMode::mmGrowLeft : TGantMouseMoveMode::mmGrowRight;
                fLocalmmDataEntity.Watch(current());
            } else if (canEdit && current()) {
                // A double-click press does not start a move, but Ctrl still makes it a copy.
                if (!Shift.Contains(ssDouble)) fLocalmmMode = TGantMouseMoveMode::mmMove;
                if (Shift.Contains(ssCtrl)) fLocalmmMode = TGantMouseMoveMode::mmCopy;
                // Moves and copies snapshot every selected item, so the feedback and the release
                // act on all of them.
                if (ModeMoves(fLocalmmMode)) TakeMoveSnapshot();
            }
        }
    }
    fLocalStickyMode = smNone;
    if (fOnGantAreaMouseDown) fOnGantAreaMouseDown(fGA, Button, Shift, X, Y);
    if (!alive) return;
    // If the application called MouseMoveModeCancel from its handler, the mode set above is
    // dropped.
    if (fMouseMoveModeCancelWasCalled) fLocalmmMode = TGantMouseMoveMode::mmNone;
}

// Callable from the application's handlers. Sets the flag that GantAreaMouseDown checks after its
// last handler.
void TxoGant_ComBasic::MouseMoveModeCancel() {
    fMouseMoveModeCancelWasCalled = true;
    EraseFeedback();
    StopAutoScroll();
    fLocalmmMode = TGantMouseMoveMode::mmNone;
}

// ---- Feedback -------------------------------------------------------------------------------
void TxoGant_ComBasic::DrawOutline(const TRect& rect, bool withHint, TCanvas* canvas) {
    if (!fGA) return;
    if (withHint && fDateScaler) {
        TDateTime start = fDateScaler->PixelToDate(rect.Left);
        TDateTime stop = fDateScaler->PixelToDate(rect.Right);
        if (fSnap) {
            // One pixel in date units, so snapping does not go finer than the screen can show.
            fSnap->SetCurrentScreenResolution(fDateScaler->PixelLenToDate(1));
            fSnap->Snap(start, stop);
        }
        if (fOnHintInfo) {
            const xo::TComponentHold hold(this); // the handler may free the chart
            fOnHintInfo(nullptr, start, stop, stop - start);
            if (hold.Freed()) return;
        }
    }
    TCanvas* c = canvas ? canvas : fGA->DirectCanvas();
    if (!c) return;
    TPen* pen = c->Pen();
    const TPenMode oldMode = pen->Mode();
    const TPenStyle oldStyle = pen->Style();
    const int oldWidth = pen->Width();
    pen->SetMode(pmNot);
    pen->SetStyle(psDot);
    pen->SetWidth(1);
    c->MoveTo(rect.Left, rect.Top);
    c->LineTo(rect.Left, rect.Bottom);
    c->LineTo(rect.Right, rect.Bottom);
    c->LineTo(rect.Right, rect.Top);
    c->LineTo(rect.Left, rect.Top);
    pen->SetMode(oldMode);
    pen->SetStyle(oldStyle);
    pen->SetWidth(oldWidth);
}

// Called both to draw and, through EraseFeedback, to erase. The hint is raised only when drawing,
// that is, while fLocalEraseOutline is still false.
void TxoGant_ComBasic::DrawMoveOutlines() {
    // The hint tells the times the first item will get at the release. Across hidden time
    // those differ from the times under the shifted outline, which keeps its width on screen.
    if (!fLocalEraseOutline && fOnHintInfo && !fScrollabeMoveSnapShot.empty())
        if (auto* first = static_cast<TxoDataEntity_Stint*>(fScrollabeMoveSnapShot.front().DataEntity.Get())) {
            TDateTime start, stop;
            // The last argument is true once the pointer has moved sideways or the scale has
            // scrolled since the press.
            LandingTimes(first, fLocalMouseDownStart.X + fLocalMouseDownOffset.X,
                         fLocalMouseDownOffset.X != 0 || ScaleMovedSincePress(), start, stop);
            const xo::TComponentHold hold(this); // the handler may free the chart
            fOnHintInfo(nullptr, start, stop, stop - start);
            if (hold.Freed()) return;
        }
    // Each outline is the item's rectangle at the press shifted by the current offset. Erasing
    // therefore needs the same offset as the drawing did.
    for (const TDrawRect& dr : fScrollabeMoveSnapShot) {
        if (!ValidRect(dr.Rect)) continue; // an item off screen has no outline to show
        TRect r = dr.Rect;
        r.Left += fLocalMouseDownOffset.X;
        r.Right += fLocalMouseDownOffset.X;
        r.Top += fLocalMouseDownOffset.Y;
        r.Bottom += fLocalMouseDownOffset.Y;
        DrawOutline(r, false, nullptr);
    }
}

// A dotted link from the press point to the pointer, inverted like the outlines. A user-drawn link
// style is replaced by tlsMSProject for the band.
void TxoGant_ComBasic::DrawDependencyBand() {
    if (!fGA) return;
    TCanvas* c = fGA->DirectCanvas();
    if (!c) return;
    TPen* pen = c->Pen();
    const TPenMode oldMode = pen->Mode();
    const TPenStyle oldStyle = pen->Style();
    pen->SetMode(pmNot);
    pen->SetStyle(psDot);
    const TPoint to(fLocalMouseDownStart.X + fLocalMouseDownOffset.X, fLocalMouseDownStart.Y + fLocalMouseDownOffset.Y);
    TLinkStyle style = fDefaultLinkStyle == tlsUserDraw ? tlsMSProject : fDefaultLinkStyle;
    DrawLink(fLocalMouseDownStart, to, c, style, 0, 1, nullptr);
    pen->SetMode(oldMode);
    pen->SetStyle(oldStyle);
}

// Draws the current feedback once more, which inverts it away. Callers must call this before
// changing fLocalMouseDownOffset or fLocalmmRect, or the old feedback stays on screen.
void TxoGant_ComBasic::EraseFeedback() {
    if (!fLocalEraseOutline) return;
    if (fLocalmmMode == TGantMouseMoveMode::mmDependency)
        DrawDependencyBand();
    else if (ModeMoves(fLocalmmMode))
        DrawMoveOutlines();
    else if (ModeGrows(fLocalmmMode))
        DrawOutline(fLocalmmRect, false, nullptr);
    fLocalEraseOutline = false;
}

// ---- Automatic scrolling --------------------------------------------------------------------
void TxoGant_ComBasic::DoScaleStartStopAdjust(int X) {
    if (!fDateScaler || !fGA) return;
    if (fTimeItemAutoScroll != ttiaHorzAndVert && fTimeItemAutoScroll != ttiaHorz) return;
    if (X < 0)
        fDateScaler->StartStepDown();
    else if (X > fGA->Width())
        fDateScaler->StartStepUp();
    else if (fDateScaler->StepTimerEnabled())
        fDateScaler->StopStep();
}

void TxoGant_ComBasic::DoGridTopBotAdjust(int Y) {
    if (!fScrollTimer || !fGA) return;
    if (fTimeItemAutoScroll != ttiaHorzAndVert && fTimeItemAutoScroll != ttiaVert) return;
    // With a height of 300, Y at or below 4 (negative Y included) scrolls up, Y above 295 scrolls
    // down, and anything between stops the timer.
    if (Y <= kVertScrollZone || Y > fGA->Height() - 5) {
        fScrollDir = Y > kVertScrollZone ? tsdDown : tsdUp;
        fScrollTimer->SetEnabled(true);
    } else {
        fScrollTimer->SetEnabled(false);
    }
}

void TxoGant_ComBasic::OnVerticalScroll(TObject*) {
    if (Destroying()) return;
    // Also stops the timer when a release was missed.
    if (!fMouseDown || fLocalmmMode == TGantMouseMoveMode::mmNone) {
        // Nothing is being dragged any more (the button went up outside our view of it).
        fScrollTimer->SetEnabled(false);
        return;
    }
    if (fUseGridNotTree) {
        if (!fGrid) return;
        EraseFeedback();
        fGrid->PublicScroll(fScrollDir);
        InvalidateGA();
        return;
    }
    if (!fTree) return;
    TxoDataEntity_Tree* top = fTree->TopItem();
    if (!top) return;
    // At the first or last visible item there is nothing to scroll to and the tick does nothing.
    TxoDataEntity_Tree* next = fScrollDir == tsdUp ? fTree->GetPrevVisible(top) : fTree->GetNextVisible(top);
    if (!next || next == top) return;
    // The feedback was drawn over rows that now move: take it away first, the next mouse move
    // draws it again.
    EraseFeedback();
    fTree->SetTopItem(next);
    InvalidateGA();
}

bool TxoGant_ComBasic::ScrollTimerRunning() const { return fScrollTimer && fScrollTimer->Enabled(); }

void TxoGant_ComBasic::StopAutoScroll() {
    if (fScrollTimer) fScrollTimer->SetEnabled(false);
    if (fDateScaler && fDateScaler->StepTimerEnabled()) fDateScaler->StopStep();
}

// True if either end of the scale differs from its value at the press.
bool TxoGant_ComBasic::ScaleMovedSincePress() const {
    return fDateScaler && (fDateScaler->Start() != fMouseDownScaleStart || fDateScaler->Stop() != fMouseDownScaleStop);
}

// ---- Move -----------------------------------------------------------------------------------
void TxoGant_ComBasic::GantAreaMouseMove(TObject*, TShiftState Shift, int X, int Y) {
    if (Destroying() || !fGA || !fRowList) return;
    TCursor cursor = fCursorGantArea;
    fGantMousePosition = TPoint(X, Y);
    // While the button is down, the row under the press, not the pointer, decides what the drag
    // may do.
    TGantRow* row = fRowList->FindRowFromY(fMouseDown ? fLocalMouseDownStart.Y : Y);
    if (fLocalStickyMode != smNone) cursor = FDefaultLinkCursor;

    const TGantMouseMoveMode mode = fLocalmmMode;
    if (mode == TGantMouseMoveMode::mmDependency) {
        cursor = FDefaultLinkCursor;
        DoScaleStartStopAdjust(X);
        DoGridTopBotAdjust(Y);
        EraseFeedback();
        fLocalMouseDownOffset = TPoint(X - fLocalMouseDownStart.X, Y - fLocalMouseDownStart.Y);
        DrawDependencyBand();
        fLocalEraseOutline = true;
    } else if (ModeMoves(mode)) {
        if (row && (row->TimeItems_CanMove() || row->TimeItems_CanChangeRow())) {
            cursor = fCursorGantArea;
            DoScaleStartStopAdjust(X);
            DoGridTopBotAdjust(Y);
            EraseFeedback();
            // Each axis follows the pointer only if the row allows it. Otherwise that offset stays
            // at its earlier value, zero unless it was set before.
            if (row->TimeItems_CanMove()) fLocalMouseDownOffset.X = X - fLocalMouseDownStart.X;
            if (row->TimeItems_CanChangeRow()) fLocalMouseDownOffset.Y = Y - fLocalMouseDownStart.Y;
            DrawMoveOutlines();
            fLocalEraseOutline = true;
            // If the pointer is more than 25 pixels outside the area on any side, the feedback is
            // erased and the chart's own drag ends before the platform's starts. The later release
            // then finds mmNone and moves nothing.
            if (fStartDragWhenTimeMoveOutside &&
                (X < -kDragOutMargin || Y < -kDragOutMargin || X > fGA->Width() + kDragOutMargin ||
                 Y > fGA->Height() + kDragOutMargin)) {
                // The item leaves the chart: hand it to the platform's drag and drop.
                EraseFeedback();
                fLocalmmMode = TGantMouseMoveMode::mmNone;
                fMouseDown = false;
                StopAutoScroll();
                InvalidateGA();
                fGA->BeginDrag(true);
            }
        }
    } else if (ModeGrows(mode)) {
        // Resizes scroll only sideways. Only the X offset is applied, to the grabbed edge of the
        // rectangle recorded at the press.
        if (row && row->TimeItems_CanResize()) {
            cursor = crHSplit;
            DoScaleStartStopAdjust(X);
            EraseFeedback();
            fLocalMouseDownOffset = TPoint(X - fLocalMouseDownStart.X, Y - fLocalMouseDownStart.Y);
            fLocalmmRect = fLocalmmOrgRect;
            if (mode == TGantMouseMoveMode::mmGrowLeft)
                fLocalmmRect.Left += fLocalMouseDownOffset.X;
            else
                fLocalmmRect.Right += fLocalMouseDownOffset.X;
            DrawOutline(fLocalmmRect, true, nullptr);
            fLocalEraseOutline = true;
        }
    } else {
        // Without a drag, the mouse reports the item under it as a hint and shows the resize
        // cursor over a grip the item and its row allow.
        TxoDataEntity_Stint* hit = GetDataEntityFromXY(X, Y);
        DoProximityCheck(hit, X, Y);
        xo::TWatch<TxoDataEntity> item(hit);
        RaiseHintInfo(hit);
        auto* e = static_cast<TxoDataEntity_Stint*>(item.Get());
        bool isLeft = false;
        TRect r;
        // CanEdit may drop the item, so the watch is checked again after it.
        if (e && e->IsResizable() && InGrowArea(e, X, Y, isLeft, r) && e->CanEdit() && item.Get()) {
            TGantRow* itemRow = e->Row();
            if (itemRow && itemRow->TimeItems_CanResize()) cursor = crHSplit;
        }
    }
    // A hint handler may have started destroying the chart.
    if (Destroying()) return;
    fGA->SetCursor(cursor);
    if (fOnGantAreaMouseMove) fOnGantAreaMouseMove(fGA, Shift, X, Y);
}

// ---- Release --------------------------------------------------------------------------------
void TxoGant_ComBasic::GantAreaMouseUp(TObject*, TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Destroying() || !fGA || !fRowList) return;
    if (fScrollTimer) fScrollTimer->SetEnabled(false);
    TGantRow* row = fRowList->FindRowFromY(fMouseDown ? fLocalMouseDownStart.Y : Y);
    fMouseDown = false;
    // d is the pointer's distance from the press point. It is also kept in fLastMouseUpPos.
    TPoint d(X - fLocalMouseDownStart.X, Y - fLocalMouseDownStart.Y);
    fLastMouseUpPos = d;
    const TGantMouseMoveMode mode = fLocalmmMode;
    // The handlers below may free the chart.
    const xo::TGantAlive alive(this);
    // Whatever happens below, the mode ends and the release is reported.
    struct Finally {
        TxoGant_ComBasic* g;
        const xo::TGantAlive& alive;
        TMouseButton button;
        TShiftState shift;
        int x, y;
        ~Finally() noexcept(false) {
            if (!alive.Chart()) return;
            g->fLocalmmMode = TGantMouseMoveMode::mmNone;
            g->fScrollabeMoveSnapShot.clear();
            g->fReleaseKeepsTime = false;
            g->RaiseHintInfo(g->fMouseDownDataEntity);
            if (g->fOnGantAreaMouseUp) g->fOnGantAreaMouseUp(g->fGA, button, shift, x, y);
        }
    } finally{this, alive, Button, Shift, X, Y};

    EraseFeedback();
    if (mode == TGantMouseMoveMode::mmDependency) {
        if (fDateScaler && fDateScaler->StepTimerEnabled()) fDateScaler->StopStep();
        TxoDataEntity_Stint* target = GetDataEntityFromXY(X, Y);
        auto* source = static_cast<TxoDataEntity_Stint*>(fLocalmmDataEntity.Get());
        if (target && source && fOnDependencyAction) fOnDependencyAction(source, target);
        if (alive) InvalidateGA();
    } else if (ModeMoves(mode)) {
        if (fDateScaler) fDateScaler->StopStep();
        const bool canMove = row && row->TimeItems_CanMove();
        const bool canChangeRow = row && row->TimeItems_CanChangeRow();
        // A press at (100,50) released at (130,50) in a row that cannot move gives d=(0,0), so the
        // items keep their time and changed is false.
        if (!canMove) d.X = 0;
        if (!canChangeRow) d.Y = 0;
        fReleaseKeepsTime = !canMove;
        // With a zero pixel offset, a scrolled scale still counts as a change, because the same
        // screen place now maps to another time.
        const bool changed = d.X != 0 || d.Y != 0 || (canMove && ScaleMovedSincePress());
        HandleMoveOfSelected(TPoint(X, Y), d, mode == TGantMouseMoveMode::mmCopy);
        if (!alive) return;
        // A drag that changed something keeps the whole selection. Without this the deferred
        // selection would collapse it to the pressed item.
        if (changed) fDeferedSelection = false;
        InvalidateGA();
    } else if (ModeGrows(mode)) {
        if (fDateScaler) fDateScaler->StopStep();
        if (!(row && row->TimeItems_CanResize())) d.X = 0;
        // Same as for moves: when the row forbids resizing, d.X is zeroed and the release keeps
        // the item's times.
        fReleaseKeepsTime = !(row && row->TimeItems_CanResize());
        HandleGrow(d);
        if (alive) InvalidateGA();
    }
    if (!alive) return;
    // Applies a deferred selection, the only case the release changes it.
    UpdateMultiSelect(fMouseDownDataEntity, Shift, false);
}

// Reports the item under the last press, not a new hit test.
void TxoGant_ComBasic::OnGADblClick(TObject*) {
    if (Destroying() || !fOnDblClickGantArea) return;
    const xo::TComponentHold hold(this); // the handler may free the chart
    fOnDblClickGantArea(this, fMouseDownDataEntity);
}
