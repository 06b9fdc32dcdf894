// The tab sheets: the page control that can hold the scale and area on a sheet "Gant", the
// application's sheets registered with AddTabSheet, and their notifications; the tree's
// selection and expansion reaching the component.
#include "gantt/xoGant.h"

#include "scaler/xoScaler.h"

#include <algorithm>

// ---- TGantTree: selection and expansion -----------------------------------------------------
void TGantTree::RefreshSelection() {
    if (!fGant || fGant->Destroying() || ComponentState().Contains(csDestroying)) return;
    TTreeNode* sel = Selected();
    if (sel == fLastSelected) return;
    fLastSelected = sel;
    // A node without a row is no row to report: the next selection of it counts again.
    TxoDataEntity_Tree* e = GetDataEntityFromNode(sel);
    if (!e || !fGant->RowList() || !fGant->RowList()->FindRowFromTreeNode(e)) fLastSelected = nullptr;
    fGant->ChangeInTree();
}

void TGantTree::Change(TTreeNode* Node) {
    TxoTree_ComBasic::Change(Node);
    RefreshSelection();
}

void TGantTree::Expand(TTreeNode* Node) {
    TxoTree_ComBasic::Expand(Node);
    if (fGant && !fGant->Destroying()) fGant->RefreshOthers(this);
}

void TGantTree::Collapse(TTreeNode* Node) {
    TxoTree_ComBasic::Collapse(Node);
    if (fGant && !fGant->Destroying()) fGant->RefreshOthers(this);
}

// ---- The component: page control -----------------------------------------------------------
void TxoGant_ComBasic::InitializeTabSheets() {
    fPageControl = new TPageControl(this);
    fPageControl->SetParent(this);
    fPageControl->SetVisible(false);
    fPageControl->SetAlign(alClient);
    fPageControl->SetOnChange([this](TObject* s) { PageChange(s); });
    fPageControl->SetOnChanging([this](TObject* s, bool& allow) { PageChanging(s, allow); });
    fGantTabSheet = new TTabSheet(this);
    fGantTabSheet->SetCaption("Gant");
    fPageControl->SetTabOrder(3);
}

void TxoGant_ComBasic::FreeTabSheetRegistrations() {
    for (auto& r : fTreeChangeNotifyList)
        if (r->TabSheet) r->TabSheet->RemoveFreeNotification(this);
    fTreeChangeNotifyList.clear();
}

void TxoGant_ComBasic::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomPanel::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    for (auto& r : fTreeChangeNotifyList)
        if (r->TabSheet == AComponent) r->TabSheet = nullptr;
    if (AComponent == fGantTabSheet) fGantTabSheet = nullptr;
    if (AComponent == fPageControl) fPageControl = nullptr;
}

bool TxoGant_ComBasic::GetTabSheetsONOFF() const { return fPageControl && fPageControl->Visible(); }

void TxoGant_ComBasic::SetTabSheetsONOFF(bool Value) {
    if (Destroying() || !fPageControl || !fPanelScaleAndGantHolder || !fPanelScrollHolder) return;
    DisableAlign();
    if (Value && fGantTabSheet) {
        fGantTabSheet->SetCaption("Gant");
        fGantTabSheet->SetPageControl(fPageControl);
        fPanelScaleAndGantHolder->SetParent(fGantTabSheet);
        fPanelScrollHolder->SetParent(fGantTabSheet);
        fPageControl->SetVisible(true);
        fGantTabSheet->SetVisible(true);
        fPageControl->SetActivePage(fGantTabSheet);
    } else {
        fPanelScaleAndGantHolder->SetParent(this);
        fPanelScrollHolder->SetParent(this);
        fPageControl->SetVisible(false);
    }
    EnableAlign();
    if (fGantTabSheet) fGantTabSheet->Realign();
    AlignPanelAboveTreeWithArea();
    InvalidateGA();
}

void TxoGant_ComBasic::AlignPanelAboveTreeWithArea() {
    // The area on a sheet that is not shown has no place to be level with.
    if (!fPanelAboveTree || !fGA || (GetTabSheetsONOFF() && fPageControl->ActivePage() != fGantTabSheet)) return;
    // The tree's first row sits level with the area's first row: below the grid's header in
    // grid mode.
    const int h = fGA->ClientOrigin().Y - fPanelAboveTree->ClientOrigin().Y - fCurrentGridHeaderHeight;
    fPanelAboveTree->SetHeight(std::max(h, 0));
}

void TxoGant_ComBasic::AddTabSheet(TTabSheet* theTabSheet, TChangeInTreeNotify theChangeInTreeNotify,
                                   TTabSheetChanging theNotifyChanging, TNotifyEvent thePageShow,
                                   TNotifyEvent thePageHide) {
    if (!theTabSheet) throw Exception("AddTabSheet needs a tab sheet");
    if (!fPageControl) return;
    theTabSheet->SetPageControl(fPageControl);
    auto r = std::make_unique<TMyContainer>();
    r->Notify = std::move(theChangeInTreeNotify);
    r->NotifyChanging = std::move(theNotifyChanging);
    r->TabSheet = theTabSheet;
    r->NotifyShow = std::move(thePageShow);
    r->NotifyHide = std::move(thePageHide);
    theTabSheet->FreeNotification(this);
    fTreeChangeNotifyList.push_back(std::move(r));
}

TMyContainer* TxoGant_ComBasic::TabSheetRegistration(int index) const {
    return index >= 0 && size_t(index) < fTreeChangeNotifyList.size() ? fTreeChangeNotifyList[size_t(index)].get()
                                                                      : nullptr;
}

namespace {
// The registrations as they are now: a callback may add sheets (growing the list) while the
// walk goes on.
std::vector<TMyContainer*> Snapshot(const std::vector<std::unique_ptr<TMyContainer>>& list) {
    std::vector<TMyContainer*> out;
    out.reserve(list.size());
    for (auto& r : list) out.push_back(r.get());
    return out;
}
} // namespace

void TxoGant_ComBasic::PageChanging(TObject* Sender, bool& AllowChange) {
    AllowChange = true;
    if (Destroying() || ComponentState().Contains(csDesigning) || !fPageControl) return;
    TTabSheet* active = fPageControl->ActivePage();
    if (!active) return;
    const auto regs = Snapshot(fTreeChangeNotifyList);
    const xo::TComponentHold hold(this); // the handlers may free the chart
    for (TMyContainer* r : regs) {
        if (hold.Freed()) return;
        if (r->TabSheet == active && r->NotifyChanging) r->NotifyChanging(Sender, AllowChange);
    }
    // The page is left only when every handler let it go: only then is it hidden.
    if (!AllowChange) return;
    for (TMyContainer* r : regs) {
        if (hold.Freed()) return;
        if (r->TabSheet == active && r->NotifyHide) r->NotifyHide(Sender);
    }
}

void TxoGant_ComBasic::PageChange(TObject* Sender) {
    if (Destroying() || ComponentState().Contains(csDesigning) || !fPageControl) return;
    TTabSheet* active = fPageControl->ActivePage();
    if (active && active == fGantTabSheet) AlignPanelAboveTreeWithArea();
    const xo::TComponentHold hold(this); // the handlers may free the chart
    for (TMyContainer* r : Snapshot(fTreeChangeNotifyList)) {
        if (hold.Freed()) return;
        if (active && r->TabSheet == active && r->NotifyShow) r->NotifyShow(Sender);
    }
    if (hold.Freed()) return;
    ChangeInTree();
}

void TxoGant_ComBasic::ChangeInTree() {
    if (Destroying() || ComponentState().Contains(csDesigning)) return;
    if (fTreeChangeNotifyList.empty()) return;
    TGantRow* row = GetActiveGantRow();
    const xo::TComponentHold hold(this); // the handlers may free the chart
    xo::TWatch<TGantRow> watched(row);
    for (TMyContainer* r : Snapshot(fTreeChangeNotifyList)) {
        if (hold.Freed()) return;
        if (r->TabSheet && r->TabSheet->Visible() && r->Notify) r->Notify(watched.Get());
    }
}
