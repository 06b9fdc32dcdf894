// What a released drag changes: items moved or copied in time and between rows, an item
// resized at one end. Times snap through the chart's snap handler.
#include "gantt/xoGant.h"

#include "foundation/xoGraphStuff.h"
#include "scaler/xoScaler.h"

bool TxoGant_ComBasic::TimeCopy(TxoDataEntity_Stint* theDataEntity, TGantRow* theRow, TGantRow* theNewRow,
                                TDateTime theStart, TDateTime theStop) {
    if (!fOnTimeCopy) return false;
    fOnTimeCopy(this, theDataEntity, theRow, theNewRow, theStart, theStop);
    return true;
}

bool TxoGant_ComBasic::TimeMoveRow(TxoDataEntity_Stint* theDataEntity, TGantRow* theRow, TGantRow* theNewRow,
                                   TDateTime theStart, TDateTime theStop) {
    if (!fOnTimeChangeRow) return false;
    fOnTimeChangeRow(this, theDataEntity, theRow, theNewRow, theStart, theStop);
    return true;
}

void TxoGant_ComBasic::LandingTimes(TxoDataEntity_Stint* theDataEntity, int pointX, bool inTime, TDateTime& start,
                                    TDateTime& stop) {
    start = theDataEntity->Start();
    stop = theDataEntity->Stop();
    if (!inTime || !fDateScaler) return;
    // The item moves by the time between the press and the pointer, whatever hidden time lies
    // between them, so that it lands at the same times however the pointer got there.
    const TDateTime diff = fDateScaler->PixelToDate(pointX) - fMouseDownDateTime;
    const TDateTime orgStart = start, orgStop = stop;
    start += diff;
    stop += diff;
    if (fSnap) {
        fSnap->SetCurrentScreenResolution(fDateScaler->PixelLenToDate(1));
        fSnap->SnapMove(start, stop);
        if (fMoveOver12Then24) fSnap->SnapMoveTo24HIfMoveOver12H(orgStart, orgStop, start, stop);
    }
}

void TxoGant_ComBasic::HandleMoveOfSelected(TPoint point, TPoint d, bool copy) {
    // The scaler may have stepped while the item was dragged: the same pixel then stands for
    // other times, and the item follows the pointer in time although d.X is 0.
    const bool inTime = d.X != 0 || (!fReleaseKeepsTime && ScaleMovedSincePress() && fMouseDown == false);
    if ((d.X == 0 && d.Y == 0 && !inTime) || fScrollabeMoveSnapShot.empty() || !fDateScaler || !fRowList) return;
    // The handlers below may add or remove items, which must not disturb the walk.
    const std::vector<TDrawRect> snapshot = fScrollabeMoveSnapShot;
    // The handlers may also free the chart (and its area with it).
    const xo::TGantAlive alive(this);
    struct Bracket {
        TxoOffscreenPaint* area;
        const xo::TGantAlive& alive;
        Bracket(TxoOffscreenPaint* a, const xo::TGantAlive& l) : area(a), alive(l) {
            if (area) area->BeginUpdate();
        }
        ~Bracket() {
            if (area && alive.Chart()) area->EndUpdate();
        }
    } bracket(fGA, alive);
    for (size_t i = 0; i < snapshot.size(); ++i) {
        if (!alive) return;
        auto* item = static_cast<TxoDataEntity_Stint*>(snapshot[i].DataEntity.Get());
        TGantRow* row = item ? item->Row() : nullptr;
        if (!row) continue; // gone, or taken out of its row by an earlier handler
        const TRect& r = snapshot[i].Rect;
        // A move between rows only keeps the times as they are: nothing snaps.
        TDateTime start, stop;
        LandingTimes(item, point.X, inTime, start, stop);
        TGantRow* target = nullptr;
        if (r.Top != -1 || r.Bottom != -1) target = fRowList->FindRowFromY(d.Y + r.Top + (r.Bottom - r.Top) / 2);
        if (!target || !RowTypeCheckOK(target)) target = row;
        if (copy) {
            TimeCopy(item, row, target, start, stop);
            continue;
        }
        if (fMoveInTimeWhenMoveRow || target == row) {
            item->SetStart(start);
            item->SetStop(stop);
            // The change handlers may remove the item, its row or the row it is dropped on:
            // the row change is offered only with both rows live.
            xo::TWatch<TxoDataEntity> watch(item);
            xo::TWatch<TGantRow> rowAlive(row), targetAlive(target);
            item->DoInfoPush();
            if (!watch.Get() || !rowAlive.Get() || !targetAlive.Get()) continue;
        }
        if (target != row) TimeMoveRow(item, row, target, start, stop);
    }
}

void TxoGant_ComBasic::HandleGrow(TPoint d) {
    const bool scrolled = !fReleaseKeepsTime && ScaleMovedSincePress();
    if ((d.X == 0 && !scrolled) || !fDateScaler) return;
    auto* item = static_cast<TxoDataEntity_Stint*>(fLocalmmDataEntity.Get());
    if (!item || !item->Row()) return;
    TDateTime start = item->Start(), stop = item->Stop();
    if (fLocalmmMode == TGantMouseMoveMode::mmGrowLeft) {
        start = fDateScaler->PixelToDate(fLocalmmOrgRect.Left + d.X);
        if (start > stop) start = stop;
    } else {
        stop = fDateScaler->PixelToDate(fLocalmmOrgRect.Right + d.X);
        if (start > stop) stop = start;
    }
    if (fSnap) {
        fSnap->SetCurrentScreenResolution(fDateScaler->PixelLenToDate(1));
        fSnap->Snap(start, stop);
    }
    // Snapping both ends may cross them again when they were equal or close.
    if (start > stop) {
        if (fLocalmmMode == TGantMouseMoveMode::mmGrowLeft)
            start = stop;
        else
            stop = start;
    }
    item->SetStart(start);
    item->SetStop(stop);
    item->DoInfoPush();
}
