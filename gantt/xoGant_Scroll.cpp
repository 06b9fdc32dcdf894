// The tree on the left and the Gantt area kept vertically in step: the external vertical scroll
// bar at the far right, wheel scrolling, and setting the tree width and the scale in one go.
#include "gantt/xoGant.h"

#include "foundation/xoDoLater.h"
#include "platform/plScopeGuard.h"
#include "scaler/xoScaler.h"

#include <algorithm>

// ---- TGantTree: the external bar ------------------------------------------------------------
TGantTree::~TGantTree() {
    TDoLater::NeverMind(MakeMethod(this, &TGantTree::UpdateExternalScroll));
    SetVertScrollExternal(nullptr);
}

void TGantTree::SetVertScrollExternal(TScrollBar* Value) {
    if (fVertScrollExternal == Value) return;
    if (fVertScrollExternal) fVertScrollExternal->SetOnScroll(nullptr);
    fVertScrollExternal = Value;
    if (fVertScrollExternal)
        fVertScrollExternal->SetOnScroll(
            [this](TObject* s, TScrollCode code, int& pos) { OnExternalScroll(s, code, pos); });
    // The next check must see a change, whatever the new bar shows.
    fLastScrollInfo = TScrollInfo{};
    fLastScrollInfo.nMax = -1;
}

void TGantTree::ExternalScrollOutOfDate() {
    if (ComponentState().Contains(csDestroying) || !fGant || fGant->Destroying()) return;
    TDoLater::DoLater(MakeMethod(this, &TGantTree::UpdateExternalScroll), nullptr);
}

void TGantTree::UpdateExternalScroll(TObject*) {
    if (ComponentState().Contains(csDestroying) || !fGant || fGant->Destroying()) return;
    TScrollInfo si;
    si.fMask = SIF_ALL;
    if (!HandleAllocated() || !GetScrollInfo(Handle(), SB_VERT, &si)) {
        if (fVertScrollExternal) fVertScrollExternal->SetEnabled(false);
        fGant->RealignScrollbar();
        return;
    }
    if (si.nMin != fLastScrollInfo.nMin || si.nMax != fLastScrollInfo.nMax || si.nPos != fLastScrollInfo.nPos) {
        fLastScrollInfo = si;
        fGant->HandleTreeAlign(this);
        fGant->RefreshOthers(this);
    }
    if (!fVertScrollExternal || fVertScrolling) return;
    TScrollBar* bar = fVertScrollExternal;
    const int page = int(std::min<unsigned>(si.nPage, 1u << 30));
    // Rows nMin..nMax, page of them in view: the bar is needed while some row is out of view
    // (a page equal to nMax still hides the last row) or the view is not at the top.
    const bool enabled = si.nMax != 0 && page != 0 && (si.nMax - si.nMin + 1 > page || si.nPos != 0);
    bar->SetEnabled(enabled);
    if (enabled && si.nMax >= si.nMin) {
        // The page goes down first so the new range always holds it, then up to its value.
        bar->SetPageSize(std::clamp(std::min(page, bar->Max()), 0, bar->Max() - bar->Min() + 1));
        bar->SetParams(si.nPos, si.nMin, si.nMax);
        bar->SetPageSize(std::min(page, si.nMax - si.nMin + 1));
        bar->SetLargeChange(page);
    }
    fGant->RealignScrollbar();
}

void TGantTree::OnExternalScroll(TObject*, TScrollCode, int& ScrollPos) {
    if (ComponentState().Contains(csDestroying) || !fGant || fGant->Destroying()) return;
    fVertScrolling = true;
    xo::ScopeExit done([this] { fVertScrolling = false; });
    TScrollInfo si;
    si.fMask = SIF_ALL;
    if (!HandleAllocated() || !GetScrollInfo(Handle(), SB_VERT, &si)) return;
    if (ScrollPos == si.nPos) return;
    // The bar counts the tree's own rows: its position is the tree's top row, with no walk
    // of the entities to find the node at that row.
    TScrollInfo pos;
    pos.fMask = SIF_POS;
    pos.nPos = std::clamp(ScrollPos, si.nMin, si.nMax);
    SetScrollInfo(Handle(), SB_VERT, pos, true);
    Invalidate();
}

// ---- TGantTree: wheel -----------------------------------------------------------------------
void TGantTree::Scroll(int delta) {
    if (ComponentState().Contains(csDestroying)) return;
    TTreeNode* n = Selected();
    if (!n) n = TCustomTreeView::TopItem();
    if (!n || delta == 0) return;
    TTreeNode* next = delta < 0 ? n->GetPrevVisible() : n->GetNextVisible();
    if (!next) return;
    TCustomTreeView::SetSelected(next);
    // The new current node is the single selection.
    TxoDataEntity_Tree* e = GetDataEntityFromNode(Selected());
    if (!e) return;
    if (TxoDataList2lev* lists = ListOfDataListListInstances())
        for (int i = 0; i < lists->Count(); ++i)
            if (TxoDataList* l = lists->Items(i))
                if (l->SelectedCount() > 0) l->ClearSelections();
    e->SetSelected(true);
}

// ---- The component ------------------------------------------------------------------------
void TxoGant_ComBasic::RealignScrollbar() {
    if (!fPanelScrollHolder || !fPanelAboveScroll || !fScrollBarVertical || Destroying()) return;
    if (fUseGridNotTree) {
        // The grid keeps its own bar.
        fScrollBarVertical->SetVisible(false);
        if (RealignGridScrollbar()) return;
        fPanelScrollHolder->SetVisible(false);
        return;
    }
    const bool on = fScrollBarVertical->Enabled();
    fScrollBarVertical->SetVisible(on);
    fPanelAboveScroll->SetVisible(on);
    fPanelScrollHolder->SetVisible(on);
    if (fOnRealignScrollbar)
        fOnRealignScrollbar(this, fScrollBarVertical->Position(), fScrollBarVertical->Min(), fScrollBarVertical->Max(),
                            fScrollBarVertical->PageSize(), on);
}

void TxoGant_ComBasic::SetScaleAndTree(TDateTime theStart, TDateTime theStop, int theWidth) {
    fAligning = true;
    BeginUpdate();
    xo::ScopeExit done([this] {
        EndUpdate();
        fAligning = false;
    });
    SetTreeWidth(theWidth);
    if (fDateScaler) {
        fDateScaler->SetStart(theStart);
        fDateScaler->SetStop(theStop);
    }
}
