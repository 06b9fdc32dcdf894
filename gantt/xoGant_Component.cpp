// The component: construction of its children, the tree on the left, the Gantt area, the
// forwarded properties and the virtual factories.
#include "gantt/xoGant.h"

#include "layoutcontrols/xoSplitter.h"
#include "platform/plDateUtils.h"
#include "scaler/xoScaler.h"

#include <algorithm>
#include <cmath>

namespace {
TPanel* NewPanel(TComponent* aOwner, TWinControl* aParent, TAlign aAlign) {
    auto* p = new TPanel(aOwner);
    p->SetBevelOuter(bvNone);
    p->SetCaption("");
    p->SetAlign(aAlign);
    p->SetParent(aParent);
    return p;
}
} // namespace

// ---- TGantTree ------------------------------------------------------------------------------
TGantTree::TGantTree(TComponent* theOwner, TxoGant_ComBasic* theGant) : TxoTree_ComBasic(theOwner), fGant(theGant) {}

bool TGantTree::NeedsDummyNode(TxoDataEntity_Tree*) { return false; }

void TGantTree::_InsertItem(TxoDataEntity* theDataEntity) {
    TxoTree_ComBasic::_InsertItem(theDataEntity);
    if (!fGant || fGant->Destroying()) return;
    if (auto* node = dynamic_cast<TxoDataEntity_Tree*>(theDataEntity))
        if (fGant->RowList()) fGant->RowList()->AddRow(node, nullptr);
    fGant->InvalidateGA();
}

void TGantTree::_DeleteItem(TxoDataEntity* theDataEntity) {
    auto* node = dynamic_cast<TxoDataEntity_Tree*>(theDataEntity);
    if (!node) return;
    // The row's handlers (OnBeforeFreeGantRow, OnDeleteItem_Stint for its items) may remove the
    // node's parent, and with it the list the node is leaving.
    const xo::TWatch<TxoDataList> own(node->OwningDataList());
    const bool gone = !fGant || fGant->Destroying() || ComponentState().Contains(csDestroying);
    if (!gone && fGant->RowList()) fGant->RowList()->RemoveRow(node, nullptr);
    DeleteItemFrom(node, own);
    if (!gone) fGant->InvalidateGA();
}

void TGantTree::_OnVisibleChanged(TxoDataEntity* theDataEntity) {
    TxoTree_ComBasic::_OnVisibleChanged(theDataEntity);
    if (fGant && !fGant->Destroying()) fGant->InvalidateGA();
}

void TGantTree::WndProc(TMessage& Message) {
    const bool paint = Message.Msg == WM_PAINT;
    TxoTree_ComBasic::WndProc(Message);
    // The tree scrolled, expanded or collapsed: the area follows at its next paint.
    if (paint && fGant && !fGant->Destroying()) {
        fGant->RowNodeVisibilityMayHaveChanged();
        ExternalScrollOutOfDate();
    }
}

// ---- TxoOffscreenPaint_GA -------------------------------------------------------------------
TxoOffscreenPaint_GA::TxoOffscreenPaint_GA(TComponent* AOwner, TxoGant_ComBasic* theGantt)
    : TxoOffscreenPaint(AOwner), fGantt(theGantt) {}

void TxoOffscreenPaint_GA::PossibleScroll(TScrollDirection direction) { TxoOffscreenPaint::PossibleScroll(direction); }

// ---- Construction ---------------------------------------------------------------------------
TxoGant_ComBasic::TxoGant_ComBasic(TComponent* AOwner) : TCustomPanel(AOwner) {
    RegisterChart(true);
    InitializeInConstructor();
}

TxoGant_ComBasic::TxoGant_ComBasic(TComponent* AOwner, TDeferInitialize) : TCustomPanel(AOwner) { RegisterChart(true); }

void TxoGant_ComBasic::InitializeInConstructor() {
    if (fGA) return; // once only
    Initialize();
}

void TxoGant_ComBasic::Initialize() {
    SetBounds(Left(), Top(), 350, 250);
    SetCaption("");
    SetBevelOuter(bvNone);

    fPanelTreeHolder = NewPanel(this, this, alLeft);
    fPanelTreeHolder->SetBounds(1, 1, 100, Height());
    fPanelTreeHolder->SetOnResize([this](TObject* s) { HandleTreeAlign(s); });
    fSplitter = new TxoSplitter(this);
    fSplitter->SetParent(this);
    fSplitter->SetBounds(97, 1, 3, Height());
    fSplitter->SetAlign(alLeft);
    fPanelScaleAndGantHolder = NewPanel(this, this, alClient);
    fPanelScrollHolder = NewPanel(this, this, alRight);
    fPanelScrollHolder->SetWidth(16);
    // The external scroll bar shows only when the tree has more rows than fit.
    fPanelScrollHolder->SetVisible(false);

    fDateScaler = CreateDateScaler();
    fDateScaler->SetParent(fPanelScaleAndGantHolder);
    fDateScaler->SetTabStop(true);
    fDateScaler->SetBounds(0, 0, fPanelScaleAndGantHolder->Width(), 45);
    fDateScaler->SetAlign(alTop);
    fDateScaler->SetHorizontal(true);
    const TDateTime today = std::trunc(Date());
    fDateScaler->SetStart(today - 15);
    fDateScaler->SetStop(today + 15);
    fDateScaler->SetTimeFormat("HH:MM:SS");
    fDateScaler->SetDateFormat("YYMMDD");
    fDateScaler->SetShowHint(true);
    fDateScaler->SetName("DateScaler");
    fDateScaler->SetOnChange([this](TObject* s) { ScaleChanged(s); });

    fPanelAboveTree = NewPanel(this, fPanelTreeHolder, alTop);
    fPanelAboveTree->SetHeight(45);
    fPanelAboveTree->SetOnResize([this](TObject* s) { HandleTreeAlign(s); });
    fPanelAboveScroll = NewPanel(this, fPanelScrollHolder, alTop);
    fPanelAboveScroll->SetHeight(45);
    fScrollBarVertical = new TScrollBar(this);
    fScrollBarVertical->SetKind(sbVertical);
    fScrollBarVertical->SetParent(fPanelScrollHolder);
    fScrollBarVertical->SetBounds(0, 24, 16, 100);
    fScrollBarVertical->SetAlign(alClient);
    fScrollBarVertical->SetEnabled(false);
    fScrollBarVertical->SetTabStop(false);

    fTree = CreateTree();
    fTree->SetParent(fPanelTreeHolder);
    fTree->SetBorderStyle(bsNone);
    fTree->SetMultiSelect(true);
    // The bar at the far right stands in for the tree's own.
    fTree->SetScrollBarVert(false);
    fTree->SetVertScrollExternal(fScrollBarVertical);
    fTree->SetTabStop(true);
    fTree->SetVisible(false);
    fTree->SetAlign(alClient);
    fTree->SetName("Treeview");
    fTree->SetOnTopItemChanged([this](TObject*) { InvalidateGA(); });

    fGA = new TxoOffscreenPaint_GA(this, this);
    fGA->SetParent(fPanelScaleAndGantHolder);
    fGA->SetTabStop(true);
    fGA->SetAlign(alClient);
    fGA->SetName("GanttArea");
    fGA->SetOnPaint([this](TObject* s) { GantAreaPaint(s); });
    fGA->SetOnWheelScroll([this](TWMMouseWheel& m) { GantAreaWheelScroll(m); });
    fGA->SetOnPrintResizeFont([this](TxoOffscreenPaint* c, int& size, bool& def) { _OnPrintResizeFont(c, size, def); });
    fDateScaler->SetOnPrintResizeFont(
        [this](TxoOffscreenPaint* c, int& size, bool& def) { _OnPrintResizeFont(c, size, def); });

    fClassOfDataEntity_Stint = ClassOf<TxoDataEntity_Stint>();
    fRowList = CreateRowList();
    fFontTimeItemStyle1 = std::make_unique<TFont>();
    fFontTimeItemStyle2 = std::make_unique<TFont>();
    fFontTimeItemStyle3 = std::make_unique<TFont>();
    fAllDataEntities = CreateDataList3Lev();
    fGantBitMap = std::make_unique<TBitmap>(2, 2);
    ReInitBitmap();
    fBackGroundHeight = 18;
    fStartScaleWhenDrawn = fDateScaler->Start();
    fTree->SetTabOrder(0);
    fGA->SetTabOrder(1);
    fDateScaler->SetTabOrder(2);

    fStintListController = std::make_unique<TxoListController>();
    TxoListController* c = fStintListController.get();
    c->SetOnContentChanged([this](TxoDataList* l) { _ContentChanged_Stint(l); });
    c->SetOnSelectionChanged([this](TxoDataList* l, TxoDataEntity* e) { _SelectionChanged_Stint(l, e); });
    c->SetOnDeleteItem([this](TxoDataEntity* e) { _DeleteItem_Stint(e); });
    c->SetOnInsertItem([this](TxoDataEntity* e) { _InsertItem_Stint(e); });
    c->SetOnInfoPush([this](TxoDataEntity* e) { _OnInfoPush_Stint(e); });
    c->SetOnBeforeCanEditItem([this](TxoDataEntity* e) { _OnBeforeCanEditItem(e); });
    c->SetOnLoadItem([this](TxoDataEntity* e) { _OnVirtualLoad_Stint(e); });
    c->SetOnUnLoadItem([this](TxoDataEntity* e, bool& can) { _OnVirtualUnLoad_Stint(e, can); });

    InitializeTabSheets();
    InitializeGrid();
    InitializeTabSheets();
    SetUseGridNotTree(false);
    fTree->SetVisible(true);
    HandleTreeAlign(this);
    InitializeInteraction();
}

TxoGant_ComBasic::~TxoGant_ComBasic() {
    fDestroying = true;
    RegisterChart(false);
    FreeTabSheetRegistrations();
    FreeGrid();
    FreeTabSheetRegistrations();
    Destroying();
    StopListeningForLayoutThreads();
    // The list of all layers holds none of them: emptied first, the rows need not each look
    // themselves up in it as they go. Then the rows (their layers report their items'
    // removal), then the list itself.
    if (fAllDataEntities) fAllDataEntities->Clear();
    if (fRowList) {
        TGantRowList* rows = fRowList;
        fRowList = nullptr;
        rows->FreeWheneverPossible();
    }
    fRowsOnScreen.clear();
    if (fAllDataEntities) {
        TxoDataList3lev* all = fAllDataEntities;
        fAllDataEntities = nullptr;
        all->FreeWheneverPossible();
    }
    // The children hold callbacks into this object: silence them before they go.
    if (fGA) {
        fGA->SetOnPaint(nullptr);
        fGA->SetOnWheelScroll(nullptr);
    }
    if (fDateScaler) fDateScaler->SetOnChange(nullptr);
    if (fTree) fTree->SetOnTopItemChanged(nullptr);
    if (fTree) fTree->SetVertScrollExternal(nullptr);
}

// Also once the form (or a parent) was freed from one of the chart's handlers: the chart waits
// to go with it and does nothing more.
bool TxoGant_ComBasic::Destroying() const { return fDestroying || xo::TComponentHold::Ending(this); }

// ---- Factories ------------------------------------------------------------------------------
TxoDateScaler* TxoGant_ComBasic::CreateDateScaler() { return new TxoDateScaler(this); }
TGantTree* TxoGant_ComBasic::CreateTree() { return new TGantTree(this, this); }
TGantRowList* TxoGant_ComBasic::CreateRowList() { return new TGantRowList(this); }
TGantRow* TxoGant_ComBasic::CreateRow(TxoDataEntity_Tree* theTreeNode, TxoDataEntity_GridTreeNode* theGridTreeNode) {
    return new TGantRow(fRowList, theTreeNode, theGridTreeNode);
}
TxoDataList_GantRow* TxoGant_ComBasic::CreateDataList_GantRow() { return new TxoDataList_GantRow(); }
TxoDataList2lev* TxoGant_ComBasic::CreateDataList2Lev() {
    auto* l = new TxoDataList2lev();
    l->AfterCreate();
    return l;
}
TxoDataList3lev* TxoGant_ComBasic::CreateDataList3Lev() {
    auto* l = new TxoDataList3lev();
    l->AfterCreate();
    return l;
}

// ---- Nodes ----------------------------------------------------------------------------------
TxoDataEntity_Tree* TxoGant_ComBasic::AddRootDataEntityTree() { return AddDataEntityTree(nullptr); }

TxoDataEntity_Tree* TxoGant_ComBasic::AddDataEntityTree(TxoDataEntity_Tree* theOwningNode) {
    return fTree ? fTree->AddDataEntity(theOwningNode) : nullptr;
}

bool TxoGant_ComBasic::RowTypeCheckOK(TGantRow* row) const {
    if (!row) return false;
    return fUseGridNotTree ? row->GridTreeNode() != nullptr : row->TreeNode() != nullptr;
}

// ---- Properties -----------------------------------------------------------------------------
void TxoGant_ComBasic::SetUseGridNotTree(bool Value) {
    fUseGridNotTree = Value;
    if (fTree) fTree->SetVisible(!Value);
    if (fGrid) fGrid->SetVisible(Value);
    RealignScrollbar();
    ++fRectGeneration;
    fRowsOnScreen.clear();
    InvalidateGA();
}

void TxoGant_ComBasic::SetVerticalPyjamas(bool Value) {
    fVerticalPyjamas = Value;
    InvalidateGA();
}

void TxoGant_ComBasic::SetDrawShortLines(bool Value) {
    fDrawShortLines = Value;
    InvalidateGA();
}

void TxoGant_ComBasic::SetDrawLongLines(bool Value) {
    fDrawLongLines = Value;
    InvalidateGA();
}

void TxoGant_ComBasic::SetTodayLineOnOff(bool Value) {
    fTodayLineOnOff = Value;
    InvalidateGA();
}

void TxoGant_ComBasic::SetTodayLineColor(TColor Value) {
    fTodayLineColor = Value;
    InvalidateGA();
}

void TxoGant_ComBasic::SetRowDrawOffset(int Value) {
    fRowDrawOffset = Value;
    ++fRectGeneration;
    InvalidateGA();
}

void TxoGant_ComBasic::SetFontTimeItemStyle1(TFont* Value) {
    if (Value) fFontTimeItemStyle1->Assign(Value);
    InvalidateGA();
}
void TxoGant_ComBasic::SetFontTimeItemStyle2(TFont* Value) {
    if (Value) fFontTimeItemStyle2->Assign(Value);
    InvalidateGA();
}
void TxoGant_ComBasic::SetFontTimeItemStyle3(TFont* Value) {
    if (Value) fFontTimeItemStyle3->Assign(Value);
    InvalidateGA();
}

void TxoGant_ComBasic::SetImageList(TCustomImageList* Value) {
    fImageList = Value;
    if (fTree) fTree->SetImages(Value);
    InvalidateGA();
}

namespace {
// The largest tree width and scaler height: a pane is drawn through a picture of its size, and
// no screen is wider (a width set before the chart has its size must not be cut to it).
constexpr int kMaxPaneSize = 10000;
} // namespace

int TxoGant_ComBasic::TreeWidth() const { return fPanelTreeHolder ? fPanelTreeHolder->Width() : 0; }
void TxoGant_ComBasic::SetTreeWidth(int Value) {
    Value = std::clamp(Value, 0, kMaxPaneSize);
    if (fPanelTreeHolder) fPanelTreeHolder->SetWidth(Value);
}

int TxoGant_ComBasic::ScalerHeight() const { return fDateScaler ? fDateScaler->Height() : 0; }
void TxoGant_ComBasic::SetScalerHeight(int Value) {
    Value = std::clamp(Value, 0, kMaxPaneSize);
    // The panels above the tree and the scroll bar keep the tree's rows level with the area's.
    if (fPanelAboveTree) fPanelAboveTree->SetHeight(std::max(Value - GridHeaderHeight(), 0));
    if (fPanelAboveScroll) fPanelAboveScroll->SetHeight(Value);
    if (fDateScaler) fDateScaler->SetHeight(Value);
    // On a tab sheet the area starts lower than the scaler height alone says.
    if (GetTabSheetsONOFF()) AlignPanelAboveTreeWithArea();
    HandleTreeAlign(this);
}

TDateTime TxoGant_ComBasic::Start() const { return fDateScaler->Start(); }
void TxoGant_ComBasic::SetStart(TDateTime Value) { fDateScaler->SetStart(Value); }
TDateTime TxoGant_ComBasic::Stop() const { return fDateScaler->Stop(); }
void TxoGant_ComBasic::SetStop(TDateTime Value) { fDateScaler->SetStop(Value); }

TDateTime TxoGant_ComBasic::Today() const { return fToday != 0 ? fToday : std::trunc(Date()); }

// ---- Coordination ---------------------------------------------------------------------------
void TxoGant_ComBasic::InvalidateGA(TObject*) {
    if (fGA && !Destroying()) fGA->Invalidate();
}

void TxoGant_ComBasic::RefreshOthers(TObject* Sender) {
    if (Destroying()) return;
    if (fDateScaler && Sender != fDateScaler) fDateScaler->Invalidate();
    if (fTree && Sender != fTree) fTree->Invalidate();
    if (fGA && Sender != fGA) fGA->Invalidate();
}

void TxoGant_ComBasic::Repaint() {
    TCustomPanel::Repaint();
    RefreshOthers(this);
}

void TxoGant_ComBasic::BeginUpdate() {
    if (fDateScaler) fDateScaler->BeginUpdate();
    if (fGA) fGA->BeginUpdate();
    if (fTree) fTree->BeginUpdate();
}

void TxoGant_ComBasic::EndUpdate() {
    if (fTree) fTree->EndUpdate();
    if (fGA) fGA->EndUpdate();
    if (fDateScaler) fDateScaler->EndUpdate();
}

void TxoGant_ComBasic::ScaleChanged(TObject*) {
    if (Destroying()) return;
    const xo::TComponentHold hold(this); // either handler may free the chart
    RaiseAlignNeed();
    if (hold.Freed()) return;
    if (fOnScalerChange) {
        const TDateTime s = fDateScaler->Start(), e = fDateScaler->Stop();
        fOnScalerChange(this, s, e);
        if (hold.Freed()) return;
        if (fDateScaler->Start() != s || fDateScaler->Stop() != e) fDateScaler->StopStep();
    }
    InvalidateGA();
}

void TxoGant_ComBasic::GantAreaWheelScroll(TWMMouseWheel& Message) {
    if (fUseGridNotTree) {
        GridWheelScroll(Message);
        return;
    }
    if (Destroying() || fUseGridNotTree || !fTree || !fTree->Visible()) return;
    fTree->Perform(WM_MOUSEWHEEL, Message.Message.WParam, Message.Message.LParam);
}

void TxoGant_ComBasic::HandleTreeAlign(TObject*) {
    if (Destroying() || !fTree || !fPanelAboveTree) return;
    RaiseAlignNeed();
    fTree->ExternalScrollOutOfDate();
    InvalidateGA();
}

void TxoGant_ComBasic::_OnPrintResizeFont(TObject* caller, int& FontSize, bool& DefaultResize) {
    DefaultResize = true;
    // A chart freed by the handler is printed no further (its print stops at the next step):
    // the scale or area printing meanwhile asks for fonts without raising the event again.
    if (fOnPrintResizeFont && !Destroying()) fOnPrintResizeFont(caller, FontSize, DefaultResize);
}

void TxoGant_ComBasic::TimeItemTextStyleSet(TxoTimeItemTextCollection*, TCanvas* aCanvas, int aStyle) {
    if (!aCanvas) return;
    TFont* f = aStyle == 2 ? fFontTimeItemStyle2.get() : aStyle == 3 ? fFontTimeItemStyle3.get() : fFontTimeItemStyle1.get();
    aCanvas->Font()->Assign(f);
    if (fGA) fGA->PrintResizeFont();
}

// ---- Row bands ------------------------------------------------------------------------------
void TxoGant_ComBasic::ForgetRowOnScreen(TGantRow* row) {
    if (!row->fOnScreen) return;
    row->fOnScreen = false;
    std::erase(fRowsOnScreen, row);
}

void TxoGant_ComBasic::RowNodeVisibilityMayHaveChanged() {
    if (!fTree || fUseGridNotTree) return;
    TxoDataEntity_Tree* top = fTree->TopItem();
    int rows = fTree->VisibleRowCount();
    if (top != fPaintedTopItem || rows != fPaintedTreeRows) {
        InvalidateGA();
        return;
    }
    // Same top and row count, yet rows in view may have moved, swapped or gone (a node moved
    // to another parent, one branch collapsed while another expanded): compare their bands.
    for (TGantRow* row : fRowsOnScreen) {
        const TRect painted = row->fRect;
        row->UpdateRect();
        if (row->fRect.Top != painted.Top || row->fRect.Bottom != painted.Bottom) {
            InvalidateGA();
            return;
        }
    }
}

void TxoGant_ComBasic::UpdateRowRects() {
    // Every band from before this paint is stale; the rows on screen get theirs now, the
    // others work theirs out when asked (GetRect).
    ++fRectGeneration;
    for (TGantRow* row : fRowsOnScreen) row->fOnScreen = false;
    fRowsOnScreen.clear();
    if (!fRowList || !fGA) return;
    if (!fUseGridNotTree && fTree) {
        fPaintedTopItem = fTree->TopItem();
        fPaintedTreeRows = fTree->VisibleRowCount();
        // While printing, the area's height is in device pixels and the tree's bands in its own.
        const double ys = fGA->IsPrinting() && fGA->PrintScaley() > 0 ? fGA->PrintScaley() : 1.0;
        const int h = int(std::ceil(fGA->Height() / ys)) + std::abs(fRowDrawOffset);
        for (TxoDataEntity_Tree* n = fPaintedTopItem; n; n = fTree->GetNextVisible(n)) {
            TGantRow* row = fRowList->FindRowFromTreeNode(n);
            if (!row) continue;
            row->UpdateRect();
            if (row->fRect.Top == -1) continue;
            row->fOnScreen = true;
            fRowsOnScreen.push_back(row);
            if (row->fRect.Top + fRowDrawOffset >= h) break;
            if (fTree->GetNextVisible(n) == n) break;
        }
        std::sort(fRowsOnScreen.begin(), fRowsOnScreen.end(),
                  [](const TGantRow* a, const TGantRow* b) { return a->fListIndex < b->fListIndex; });
    }
    if (fUseGridNotTree) UpdateGridRowRects();
}
