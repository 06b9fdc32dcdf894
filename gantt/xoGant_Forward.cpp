// Properties and events of the component that live on its children: the tree (and, in grid
// mode, the grid), the date scaler and the Gantt area.
#include "gantt/xoGant.h"

#include "scaler/xoScaler.h"

#include <algorithm>

// ---- the tree -------------------------------------------------------------------------------
TColor TxoGant_ComBasic::ColorTree() const { return fTree->Color(); }
// The colour goes to the tree, to the panel holding it (when there is one) and, through
// GridSetColor, to the grid. Both left-hand views therefore match whichever of them is shown;
// GridSetColor does nothing while no grid exists.
void TxoGant_ComBasic::SetColorTree(TColor Value) {
    fTree->SetColor(Value);
    if (fPanelTreeHolder) fPanelTreeHolder->SetColor(Value);
    GridSetColor(Value);
}

TCursor TxoGant_ComBasic::DragCursorTree() const { return fTree->DragCursor(); }
// The drag cursor is set on the tree and on the grid alike, so switching modes keeps it.
void TxoGant_ComBasic::SetDragCursorTree(TCursor Value) {
    fTree->SetDragCursor(Value);
    GridSetDragCursor(Value);
}

TDragMode TxoGant_ComBasic::DragModeTree() const { return fTree->DragMode(); }
// The drag mode reaches the grid as an override through GridSetDragMode, so both views drag the
// same way.
void TxoGant_ComBasic::SetDragModeTree(TDragMode Value) {
    fTree->SetDragMode(Value);
    GridSetDragMode(Value);
}

TFont* TxoGant_ComBasic::FontTree() const { return fTree->Font(); }
// A null font is ignored and the tree keeps its current one; the grid does not receive this font.
void TxoGant_ComBasic::SetFontTree(TFont* Value) {
    if (Value) fTree->SetFont(Value);
}

TBorderStyle TxoGant_ComBasic::BorderStyleTree() const { return fTree->BorderStyle(); }
void TxoGant_ComBasic::SetBorderStyleTree(TBorderStyle Value) {
    // Border style is mirrored to the grid so the lines of either view stay level with the area's
    // rows.
    fTree->SetBorderStyle(Value);
    GridSetBorderStyle(Value);
}

bool TxoGant_ComBasic::HideSelectionTree() const { return fTree->HideSelection(); }
// The setters from here to SetGridLinesTree reach only the tree; the grid keeps its own values for
// them.
void TxoGant_ComBasic::SetHideSelectionTree(bool Value) { fTree->SetHideSelection(Value); }
bool TxoGant_ComBasic::HotTrackTree() const { return fTree->HotTrack(); }
void TxoGant_ComBasic::SetHotTrackTree(bool Value) { fTree->SetHotTrack(Value); }
int TxoGant_ComBasic::IndentTree() const { return fTree->Indent(); }
void TxoGant_ComBasic::SetIndentTree(int Value) { fTree->SetIndent(Value); }
bool TxoGant_ComBasic::ToolTipsTree() const { return fTree->ToolTips(); }
void TxoGant_ComBasic::SetToolTipsTree(bool Value) { fTree->SetToolTips(Value); }
int TxoGant_ComBasic::AutoExpandLevelsTree() const { return fTree->AutoExpandLevels(); }
void TxoGant_ComBasic::SetAutoExpandLevelsTree(int Value) { fTree->SetAutoExpandLevels(Value); }
int TxoGant_ComBasic::MaxLevelsTree() const { return fTree->MaxLevels(); }
void TxoGant_ComBasic::SetMaxLevelsTree(int Value) { fTree->SetMaxLevels(Value); }
bool TxoGant_ComBasic::RightClickSelectTree() const { return fTree->RightClickSelect(); }
void TxoGant_ComBasic::SetRightClickSelectTree(bool Value) { fTree->SetRightClickSelect(Value); }
bool TxoGant_ComBasic::GridLinesTree() const { return fTree->DrawGridLines(); }
void TxoGant_ComBasic::SetGridLinesTree(bool Value) { fTree->SetDrawGridLines(Value); }

bool TxoGant_ComBasic::MultiSelectTree() const { return fTree->MultiSelect(); }
void TxoGant_ComBasic::SetMultiSelectTree(bool Value) {
    // Multi-selection is set on both views, so the selection rules do not change with the mode.
    fTree->SetMultiSelect(Value);
    GridSetMultiSelect(Value);
}

bool TxoGant_ComBasic::RowSelectTree() const {
    bool v = false;
    // In grid mode the grid's setting is reported. GridGetRowSelect returns false when no grid
    // exists, and then the tree's value is the answer.
    if (fUseGridNotTree && GridGetRowSelect(v)) return v;
    return fTree->RowSelect();
}
void TxoGant_ComBasic::SetRowSelectTree(bool Value) {
    // In grid mode only the grid is changed and the tree keeps its old value; without a grid the
    // call falls through to the tree.
    if (fUseGridNotTree && GridSetRowSelect(Value)) return;
    fTree->SetRowSelect(Value);
}

bool TxoGant_ComBasic::ShowButtonsTree() const {
    // In grid mode the answer is the first grid column's tree button, with no fallback to the
    // tree. It is false when there is no grid or the grid has no columns.
    if (fUseGridNotTree) return GridGetShowButtons();
    return fTree->ShowButtons();
}
void TxoGant_ComBasic::SetShowButtonsTree(bool Value) {
    // Only the view of the current mode changes, so the other view keeps its own button setting.
    if (fUseGridNotTree) GridSetShowButtons(Value);
    else fTree->SetShowButtons(Value);
}

bool TxoGant_ComBasic::ShowLinesTree() const { return fTree->ShowLines(); }
void TxoGant_ComBasic::SetShowLinesTree(bool Value) {
    // Tree lines are set on both views.
    fTree->SetShowLines(Value);
    GridSetShowLines(Value);
}

TCursor TxoGant_ComBasic::CursorTree() const {
    TCursor c = crDefault;
    // In grid mode the grid's cursor wins when a grid exists; otherwise the tree's cursor is
    // returned. The setter below always writes both.
    if (fUseGridNotTree && GridGetCursor(c)) return c;
    return fTree->Cursor();
}
void TxoGant_ComBasic::SetCursorTree(TCursor Value) {
    fTree->SetCursor(Value);
    GridSetCursor(Value);
}

TComponent* TxoGant_ComBasic::PopupMenuTreeview() const { return fTree->PopupMenu(); }
void TxoGant_ComBasic::SetPopupMenuTreeview(TComponent* Value) {
    // One popup menu serves the tree and the grid.
    fTree->SetPopupMenu(Value);
    GridSetPopupMenu(Value);
}
// Each child (the area and the scaler) has its own popup menu, independent of the tree's.
TComponent* TxoGant_ComBasic::PopupMenuGantArea() const { return fGA->PopupMenu(); }
void TxoGant_ComBasic::SetPopupMenuGantArea(TComponent* Value) { fGA->SetPopupMenu(Value); }
TComponent* TxoGant_ComBasic::PopupMenuScaler() const { return fDateScaler->PopupMenu(); }
void TxoGant_ComBasic::SetPopupMenuScaler(TComponent* Value) { fDateScaler->SetPopupMenu(Value); }

// These event setters reach only the tree. Events of the grid in grid mode are set elsewhere, so
// these handlers do not fire for grid rows.
void TxoGant_ComBasic::SetOnTreeStartDrag(TStartDragEvent Value) { fTree->SetOnStartDrag(std::move(Value)); }
void TxoGant_ComBasic::SetOnTreeEndDrag(TEndDragEvent Value) { fTree->SetOnEndDrag(std::move(Value)); }
void TxoGant_ComBasic::SetOnTreeDragDrop(TDragDropEvent Value) { fTree->SetOnDragDrop(std::move(Value)); }
void TxoGant_ComBasic::SetOnTreeDragOver(TDragOverEvent Value) { fTree->SetOnDragOver(std::move(Value)); }
void TxoGant_ComBasic::SetOnTreeMouseMove(TMouseMoveEvent Value) { fTree->SetOnMouseMove(std::move(Value)); }
void TxoGant_ComBasic::SetOnTreeMouseDown(TMouseEvent Value) { fTree->SetOnMouseDown(std::move(Value)); }
void TxoGant_ComBasic::SetOnContentChanged_Tree(TOnContentChanged Value) { fTree->SetOnContentChanged(std::move(Value)); }
void TxoGant_ComBasic::SetOnSelectionChanged_Tree(TOnSelectionChanged Value) {
    fTree->SetOnSelectionChanged(std::move(Value));
}
void TxoGant_ComBasic::SetOnDeleteItem_Tree(TOnDeleteItem Value) { fTree->SetOnDeleteItem(std::move(Value)); }
void TxoGant_ComBasic::SetOnInsertItem_Tree(TOnInsertItem Value) { fTree->SetOnInsertItem(std::move(Value)); }
void TxoGant_ComBasic::SetOnValueChanged_Tree(TOnInfoPush Value) { fTree->SetOnValueChanged(std::move(Value)); }
void TxoGant_ComBasic::SetOnBeforeCanEditItem_Tree(TOnBeforeCanEditItem Value) {
    fTree->SetOnBeforeCanEditItem(std::move(Value));
}
// A node's value push reaches the tree's value event: the same slot as OnValueChanged_Tree.
void TxoGant_ComBasic::SetOnChangeDataEntity_Tree(TOnInfoPush Value) { fTree->SetOnValueChanged(std::move(Value)); }

void TxoGant_ComBasic::MakeSureAllVisibleInTree() {
    // The tree must have a window handle for the scroll query, and a holder panel, since the
    // tree's width is set through it.
    if (!fTree || !fTree->HandleAllocated() || !fPanelTreeHolder) return;
    TScrollInfo si;
    // Only the scroll range is requested; nMax is the width in pixels of the widest line.
    si.fMask = SIF_RANGE;
    // The call fails or the range is zero when nothing overflows horizontally, and then the width
    // stays. Otherwise the tree is widened to nMax so no horizontal scrolling is needed.
    if (GetScrollInfo(fTree->Handle(), SB_HORZ, &si) && si.nMax > 0) SetTreeWidth(si.nMax);
}

// Every root is counted, visible or not, plus its visible descendants. For example, a root with
// two visible children, one of which has a hidden child, counts 1 + 2 = 3.
int TxoGant_ComBasic::CountVisibleTreeViewItems(TGantTree* treeView) {
    if (!treeView) return 0;
    TxoDataList* roots = treeView->RootDataEntities();
    if (!roots) return 0;
    int n = 0;
    // Entries of any other class in the root list are skipped and add nothing.
    for (int i = 0; i < roots->Count(); ++i)
        if (auto* e = dynamic_cast<TxoDataEntity_Tree*>(roots->Items(i))) n += 1 + CountVisibleTreeNode(e);
    return n;
}

// The result excludes the node itself. A hidden child is neither counted nor walked, so its whole
// subtree is left out even if its own children are visible.
int TxoGant_ComBasic::CountVisibleTreeNode(TxoDataEntity_Tree* node) {
    if (!node) return 0;
    // An explicit stack: a deep outline must not exhaust the call stack.
    int n = 0;
    std::vector<TxoDataEntity_Tree*> todo{node};
    while (!todo.empty()) {
        TxoDataEntity_Tree* e = todo.back();
        todo.pop_back();
        // SubDataList is only asked for when ChildCount reports children.
        TxoDataList* kids = e->ChildCount() > 0 ? e->SubDataList() : nullptr;
        if (!kids) continue;
        for (int i = 0; i < kids->Count(); ++i)
            if (auto* c = dynamic_cast<TxoDataEntity_Tree*>(kids->Items(i)); c && c->Visible()) {
                ++n;
                todo.push_back(c);
            }
    }
    return n;
}

// These adapters fit the notify-event shape (a sender argument, ignored) and forward to
// BeginUpdate and EndUpdate. Each begin needs its matching end.
void TxoGant_ComBasic::BeginUpdateNotifyCompatible(TObject*) { BeginUpdate(); }
void TxoGant_ComBasic::EndUpdateNotifyCompatible(TObject*) { EndUpdate(); }

// ---- the scaler -----------------------------------------------------------------------------
String TxoGant_ComBasic::DateFormat() const { return fDateScaler->DateFormat(); }
// The date and time format setters below hand the value to the scaler and repaint nothing
// themselves.
void TxoGant_ComBasic::SetDateFormat(const String& Value) { fDateScaler->SetDateFormat(Value); }
String TxoGant_ComBasic::TimeFormat() const { return fDateScaler->TimeFormat(); }
void TxoGant_ComBasic::SetTimeFormat(const String& Value) { fDateScaler->SetTimeFormat(Value); }
bool TxoGant_ComBasic::IndicatorOn() const { return fDateScaler->IndicatorOn(); }
void TxoGant_ComBasic::SetIndicatorOn(bool Value) {
    // The scaler is invalidated at once so the indicator appears or disappears without waiting for
    // another repaint.
    fDateScaler->SetIndicatorOn(Value);
    fDateScaler->Invalidate();
}
int TxoGant_ComBasic::PixelsForModeSwitch() const { return fDateScaler->PixelsForModeSwitch(); }
void TxoGant_ComBasic::SetPixelsForModeSwitch(int Value) { fDateScaler->SetPixelsForModeSwitch(Value); }
double TxoGant_ComBasic::ZoomFactor() const { return fDateScaler->ZoomFactor(); }
void TxoGant_ComBasic::SetZoomFactor(double Value) { fDateScaler->SetZoomFactor(Value); }
int TxoGant_ComBasic::FirstDayOfWeekScaler() const { return fDateScaler->FirstDayOfWeek(); }
void TxoGant_ComBasic::SetFirstDayOfWeekScaler(int Value) { fDateScaler->SetFirstDayOfWeek(Value); }
TDateTime TxoGant_ComBasic::MinStart() const { return fDateScaler->MinStart(); }
void TxoGant_ComBasic::SetMinStart(TDateTime Value) { fDateScaler->SetMinStart(Value); }
TDateTime TxoGant_ComBasic::MaxStop() const { return fDateScaler->MaxStop(); }
void TxoGant_ComBasic::SetMaxStop(TDateTime Value) { fDateScaler->SetMaxStop(Value); }
double TxoGant_ComBasic::Scale() const { return fDateScaler->Scale(); }
void TxoGant_ComBasic::SetScale(double Value) { fDateScaler->SetScale(Value); }

TColor TxoGant_ComBasic::ColorScaler() const { return fDateScaler->Color(); }
void TxoGant_ComBasic::SetColorScaler(TColor Value) {
    // The scaler's colour also fills the panels around the scale and the scroll area (only those
    // that exist) and the component itself. This keeps the gaps between children in the same
    // colour.
    fDateScaler->SetColor(Value);
    for (TPanel* p : {fPanelScaleAndGantHolder, fPanelAboveTree, fPanelAboveScroll})
        if (p) p->SetColor(Value);
    SetColor(Value);
}

TFont* TxoGant_ComBasic::FontScaler() const { return fDateScaler->TextFont1(); }
void TxoGant_ComBasic::SetFontScaler(TFont* Value) {
    // A null font is ignored; the scaler's first text font is the one set.
    if (Value) fDateScaler->SetTextFont1(Value);
}
TCursor TxoGant_ComBasic::CursorScaler() const { return fDateScaler->Cursor(); }
void TxoGant_ComBasic::SetCursorScaler(TCursor Value) { fDateScaler->SetCursor(Value); }
TLookAndFeel TxoGant_ComBasic::LookAndFeel() const { return fDateScaler->LookAndFeel(); }
void TxoGant_ComBasic::SetLookAndFeel(TLookAndFeel Value) { fDateScaler->SetLookAndFeel(Value); }
TScrollButtons TxoGant_ComBasic::ScrollButtons() const { return fDateScaler->ScrollButtons(); }
void TxoGant_ComBasic::SetScrollButtons(TScrollButtons Value) { fDateScaler->SetScrollButtons(Value); }
TxoHiddenHours TxoGant_ComBasic::HiddenHours() const { return fDateScaler->HiddenHours(); }
void TxoGant_ComBasic::SetHiddenHours(TxoHiddenHours Value) {
    // Hidden hours change which times the area draws, so the area is repainted as well as the
    // scaler.
    fDateScaler->SetHiddenHours(Value);
    InvalidateGA();
}
TxoHiddenDays TxoGant_ComBasic::HiddenDays() const { return fDateScaler->HiddenDays(); }
void TxoGant_ComBasic::SetHiddenDays(TxoHiddenDays Value) {
    // Hidden days change the area's columns, so the area is repainted too.
    fDateScaler->SetHiddenDays(Value);
    InvalidateGA();
}
bool TxoGant_ComBasic::RescaleWithCtrl() const { return fDateScaler->RescaleWithCtrl(); }
void TxoGant_ComBasic::SetRescaleWithCtrl(bool Value) { fDateScaler->SetRescaleWithCtrl(Value); }

// ---- alignment with the application ---------------------------------------------------------
void TxoGant_ComBasic::RaiseAlignNeed() {
    // No event is raised without a handler, while an alignment is already under way (which
    // prevents re-entry from the handler), during destruction, or before the scaler exists.
    if (!fOnAlignNeed || fAligning || Destroying() || !fDateScaler) return;
    // The handler receives the visible time span and the tree's width, which is what another view
    // needs to line up with this one.
    fOnAlignNeed(this, fDateScaler->Start(), fDateScaler->Stop(), TreeWidth());
}
