// Collision detection of a row: the deferred start of a layout job on the row's visible items,
// the result applied to the items' SubCol, and pausing rows when layout threads run out.
#include "gantt/xoGant.h"

#include "foundation/xoDoLater.h"
#include "gantt/xoTimeDistinctGeneric.h"
#include "platform/plMessages.h"

#include <cstdint>
#include <string>

void TGantRow::UpdateSubColumns() {
    if (!fCollisionDetection || !fGant) return;
    TDoLater::DoLater(MakeMethod(this, &TGantRow::UpdateSubColumnsAsync), this);
}

void TGantRow::WithdrawLayout() {
    TDoLater::NeverMind(MakeMethod(this, &TGantRow::UpdateSubColumnsAsync));
    TTimeDistinctGenericThread::FreeAndCleanUp(fTimeDistinctGenericThread);
}

void TGantRow::UpdateSubColumnsAsync(TObject*) {
    try {
        CleanUpThread();
        if (!fGant || !fDataListList || !fCollisionDetection) return;
        if (TTimeDistinctGenericThread::ThreadCount() >= TTimeDistinctGenericThread::MaxThreads()) {
            SetCollisionDetectionPause(true);
            return;
        }
        auto* job = new TTimeDistinctGenericThread();
        fTimeDistinctGenericThread = job;
        job->SetOnDone([this](TObject* Sender) { TimeDistinctThreadDone(Sender); });
        TDistinctTimeHolderList* snapshot = job->DistinctTimeHolderList();
        for (int l = 0; l < fDataListList->Count(); ++l) {
            TxoDataList* layer = fDataListList->GetDataList(l);
            if (!layer) continue;
            // Items conflict only within their layer unless the row says otherwise.
            const String key =
                fCollisionDetectionBetweenLayers ? String() : std::to_string(reinterpret_cast<uintptr_t>(layer));
            for (int i = 0; i < layer->LoadedCount(); ++i) {
                auto* e = static_cast<TxoDataEntity_Stint*>(layer->GetLoaded(i));
                if (!e->Visible()) continue;
                snapshot->Add(xo::RoundToWholeSeconds(e->Start()), xo::RoundToWholeSeconds(e->Stop()), key, e);
            }
        }
        job->Start();
    } catch (const std::exception& e) {
        // A snapshot that failed (an item's time is not a date) leaves a job that never runs:
        // it is released here, or it would hold one of the limited thread slots for good.
        CleanUpThread();
        ShowMessage(String("UpdateSubColumns exception:") + e.what());
    }
}

void TGantRow::TimeDistinctThreadDone(TObject* Sender) {
    // OnCollisionDetected may remove this row's node (freeing the row) or free the whole chart:
    // after every call the row goes on only while both are there.
    xo::TGantAlive alive(fGant, this);
    try {
        auto* job = dynamic_cast<TTimeDistinctGenericThread*>(Sender);
        if (job && job == fTimeDistinctGenericThread && fGant && fDataListList) {
            fNumOfSubCols = 0;
            int max = 0;
            // The job is released only by this row; a row freed meanwhile detaches it, and a
            // detached job lives until its thread ends, after this call: its result stays readable.
            const TDistinctTimeHolderList* result = job->DistinctTimeHolderList();
            xo::TWatch<TxoDataList2lev> layers(fDataListList);
            for (int l = 0; alive && layers && l < layers->Count(); ++l) {
                TxoDataList* layer = layers->GetDataList(l);
                if (!layer) continue;
                xo::TWatch<TxoDataList> watch(layer);
                for (int i = 0; watch && i < layer->LoadedCount(); ++i) {
                    auto* e = static_cast<TxoDataEntity_Stint*>(layer->GetLoaded(i));
                    const TDistinctTimeHolder* h = result->FindFromReference(e);
                    if (!h) continue; // invisible items keep their SubCol
                    int p = h->DistinctPosition();
                    if (p != e->SubCol() && fGant->OnCollisionDetected()) {
                        e->SetSubCol(-1);
                        xo::TWatch<TxoDataEntity> item(e);
                        const TOnCollisionDetected handler = fGant->OnCollisionDetected();
                        handler(fGant, e, p);
                        if (!alive) return; // nothing of the row or the chart may be touched
                        if (!item || !watch || !layers) break;
                        if (e->SubCol() != -1) p = e->SubCol();
                    }
                    e->SetSubCol(p);
                    if (p > max) max = p;
                }
            }
            if (!alive) return;
            fNumOfSubCols = max;
            if (fGant) fGant->GridRowHeightFromSubRows(this);
        }
    } catch (const std::exception& e) {
        if (alive) {
            if (fGant) fGant->InvalidateGA();
            CleanUpThread();
        }
        ShowMessage(String("TimeDistinctThreadDone:") + e.what());
        return;
    }
    if (!alive) return;
    if (fGant) fGant->InvalidateGA();
    CleanUpThread();
}

void TGantRow::CleanUpThread() {
    if (!fTimeDistinctGenericThread) return;
    TTimeDistinctGenericThread::FreeAndCleanUp(fTimeDistinctGenericThread);
    if (fGant && fGant->PausedCollisionDetectionRows() &&
        TTimeDistinctGenericThread::ThreadCount() < TTimeDistinctGenericThread::ResumeBelow())
        fGant->UnPauseCollisionDetectionRows();
}

void TGantRow::SetCollisionDetection(bool Value) {
    if (Value == fCollisionDetection) return;
    fCollisionDetection = Value;
    UpdateSubColumns();
    // Switched off: no slicing by SubCol any more (the items keep their values).
    if (!Value) fNumOfSubCols = 0;
    if (fGant) fGant->InvalidateGA();
}

void TGantRow::SetCollisionDetectionPause(bool pause) {
    if (pause && fCollisionDetection && !fCollisionDetectionPause) {
        SetCollisionDetection(false);
        fCollisionDetectionPause = true;
        if (fGant) fGant->PauseCollisionDetectionRow();
    } else if (!pause && fCollisionDetectionPause) {
        SetCollisionDetection(true);
        fCollisionDetectionPause = false;
    }
}

// ---- The component's bookkeeping of paused rows ----------------------------------------------
void TxoGant_ComBasic::PauseCollisionDetectionRow() {
    fPausedCollisionDetectionRows = true;
    // Released threads end on their own threads, a little later: listen for the moment the
    // count falls, besides the check when a row releases its job.
    TTimeDistinctGenericThread::AddThreadsAvailableListener(this, [this](TObject*) {
        if (fPausedCollisionDetectionRows) UnPauseCollisionDetectionRows();
    });
}

void TxoGant_ComBasic::UnPauseCollisionDetectionRows() {
    fPausedCollisionDetectionRows = false;
    TTimeDistinctGenericThread::RemoveThreadsAvailableListener(this);
    if (!fRowList) return;
    for (int i = 0; i < fRowList->Count(); ++i)
        if (TGantRow* row = fRowList->GetGantRow(i)) row->SetCollisionDetectionPause(false);
}

void TxoGant_ComBasic::StopListeningForLayoutThreads() { TTimeDistinctGenericThread::RemoveThreadsAvailableListener(this); }
