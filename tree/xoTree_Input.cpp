// The tree control's side of the native tree view: window messages, the notifications it lets
// through, expansion, label editing, multi-selection with anchor, shift and control, and the
// drawing of each node.
#include "foundation/xoDoLater.h"
#include "platform/plDateUtils.h"
#include "tree/xoTree.h"

#include <deque>

namespace {
// Keeps a tree view and its mirrored data entities in step with the user: it handles selection,
// expansion, label editing and per-row drawing. Key and mouse messages go through
// UpdateMultiSelect, which picks range, toggle or single selection from shift and control and
// keeps an anchor node. CNNotify drops notifications outside a fixed set before the base class
// sees them. Most handlers copy the alive flag first and check it after any call that can run
// application code, returning at once if the control went away meanwhile. Expansion swaps a
// placeholder child for the real children.
constexpr TDateTime kEditGuard = 1.0 / (24 * 60 * 60); // one second
// Counted in code points, not bytes, and checked in Edit before the node takes new text.
constexpr size_t kMaxTextChars = 255;

// Counts UTF-8 code points by skipping continuation bytes (top bits 10): a two-byte character C3
// A9 counts once, because A9 & C0 is 0x80.
size_t CodePoints(const String& s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// The modifier keys of a key message: shift and control as they are held, alt from its data.
TShiftState KeyDataToShiftState(LPARAM aKeyData) {
    TShiftState s;
    // A negative GetKeyState means the key was down when this message was queued.
    if (GetKeyState(VK_SHIFT) < 0) s.Include(ssShift);
    if (GetKeyState(VK_CONTROL) < 0) s.Include(ssCtrl);
    // Bit 29 of the key data is the context code, set while alt is held.
    if (aKeyData & (LPARAM(1) << 29)) s.Include(ssAlt);
    return s;
}

// The mouse key flags carry shift and control only, so alt is never included here.
TShiftState MouseKeys(WPARAM aKeys) {
    TShiftState s;
    if (aKeys & MK_SHIFT) s.Include(ssShift);
    if (aKeys & MK_CONTROL) s.Include(ssCtrl);
    return s;
}
} // namespace

// fNodeFor, with fNodeForPlaceholder, names the entity the next node is made for; it is consumed
// and reset, so later nodes do not inherit it.
TTreeNode* TxoTree_ComBasic::CreateNode() {
    // Nodes made outside a display update were not made by the control (a recreated window,
    // the application's own): the next update starts the mirror afresh.
    if (!fUpdating) fRealoadOfTreeNodesDetected = true;
    auto* n = new TTreeNode_xoSub(Items());
    n->fxoOf = fNodeFor;
    n->fxoPlaceholder = fNodeFor && fNodeForPlaceholder;
    if (fNodeFor && !fNodeForPlaceholder) {
        // The entity's images from the start (the node is not linked yet: nothing to redraw).
        n->SetImageIndex(fNodeFor->fImageIndex);
        n->SetSelectedIndex(fNodeFor->fSelectedIndex);
    }
    fNodeFor = nullptr;
    return n;
}

// ---- Messages -------------------------------------------------------------------------------
void TxoTree_ComBasic::WndProc(TMessage& Message) {
    // Local copy of the alive flag, read after each call that may destroy the control.
    auto alive = fAlive;
    switch (Message.Msg) {
    case WM_KEYDOWN: {
        // The base handler runs first, so the native selection has already moved when the new
        // current entity is read.
        TCustomTreeView::WndProc(Message);
        if (!*alive) return;
        const uintptr_t key = Message.WParam;
        // Modifier keys alone and the menu key leave the selection as it is.
        if (key != VK_SHIFT && key != VK_CONTROL && key != VK_APPS) {
            UpdateMultiSelect(CurrentDataEntity(), KeyDataToShiftState(Message.LParam));
            if (!*alive) return;
            // Queued, so the check runs after this message has been fully processed.
            TDoLater::DoLater(
                MakeMethod(this, &TxoTree_ComBasic::MakeSure_SelectedAndFocusedAreTheSame_Async), nullptr);
        }
        return;
    }
    case WM_LBUTTONDOWN: {
        fDragging = false;
        TWMMouse m(Message);
        TxoDataEntity_Tree* e = GetDataEntityAt(m.XPos(), m.YPos());
        TShiftState keys = MouseKeys(m.Keys());
        // Kept for the button-up handling, which reuses the keys held at press time.
        fSelectionsWasDoneWithKeys = keys;
        if (e && GetHitTestInfoAt(m.XPos(), m.YPos()).Contains(htOnButton)) {
            // The expand button only expands or collapses: the selection stays, also on release.
            fSelectionsWasDoneOnDownButton = true;
        } else if (!e || e->Selected()) {
            // Empty space or an entity that is already selected: selection is settled on release
            // instead.
            fSelectionsWasDoneOnDownButton = false;
        } else {
            // An unselected entity is selected at once, so a drag starting here carries it.
            UpdateMultiSelect(e, keys);
            if (!*alive) return;
            fSelectionsWasDoneOnDownButton = true;
        }
        TCustomTreeView::WndProc(Message);
        return;
    }
    case WM_LBUTTONUP: {
        TCustomTreeView::WndProc(Message);
        if (!*alive) return;
        if (!fDragging && !fSelectionsWasDoneOnDownButton) {
            // A click inside a selection selects on release, so that a multi-selection can be
            // dragged.
            TWMMouse m(Message);
            TxoDataEntity_Tree* e = GetDataEntityAt(m.XPos(), m.YPos());
            if (e && e->Selected()) UpdateMultiSelect(e, fSelectionsWasDoneWithKeys);
        }
        return;
    }
    case WM_RBUTTONDOWN: {
        TWMMouse m(Message);
        // With right-click selection on, the current entity is made selected unless it already is,
        // and only then does the entity under the cursor become current.
        if (RightClickSelect()) {
            TxoDataEntity_Tree* cur = CurrentDataEntity();
            if (!cur || !cur->Selected()) UpdateMultiSelect(cur, MouseKeys(m.Keys()));
            if (!*alive) return;
        }
        SetCurrentDataEntity(GetDataEntityAt(m.XPos(), m.YPos()));
        TCustomTreeView::WndProc(Message);
        return;
    }
    case WM_VSCROLL:
        TCustomTreeView::WndProc(Message);
        // The scroll may have moved the top row.
        if (*alive) ReportTopItemChanged();
        return;
    case WM_WINDOWPOSCHANGING:
        // Scroll bar settings are applied before the size or position change reaches the base
        // class.
        ApplyScrollBarSwitches();
        TCustomTreeView::WndProc(Message);
        return;
    case WM_PAINT:
        // Bringing the mirror up to date can run application code that destroys the control, hence
        // the check before painting.
        EnsureDisplayUpToDate();
        if (!*alive) return;
        TCustomTreeView::WndProc(Message);
        return;
    default:
        TCustomTreeView::WndProc(Message);
    }
}

void TxoTree_ComBasic::CNNotify(TWMNotifyTV& Message) {
    // At design time every notification goes straight to the base class.
    if (ComponentState().Contains(csDesigning)) {
        TCustomTreeView::CNNotify(Message);
        return;
    }
    TNMTreeView* n = Message.NMTreeView();
    if (!n) return;
    switch (n->code) {
    case TVN_SELCHANGINGA:
    case TVN_SELCHANGINGW:
    case TVN_SELCHANGEDA:
    case TVN_SELCHANGEDW:
    case TVN_GETDISPINFOW:
    case TVN_SETDISPINFOW:
    case TVN_ITEMEXPANDINGW:
    case TVN_ITEMEXPANDEDW:
    case TVN_BEGINDRAGW:
    case TVN_DELETEITEMW:
    case TVN_BEGINLABELEDITW:
    case TVN_ENDLABELEDITW:
    case NM_CUSTOMDRAW:
    case NM_RCLICK:
        break;
    default:
        return; // the others are dropped
    }
    // Code and action are copied before the base handler runs and are used after it.
    const int code = n->code;
    const unsigned action = n->action;
    auto alive = fAlive;
    if (code == TVN_BEGINDRAGW) fDragging = true;
    if (code == TVN_ENDLABELEDITW) fEditNode = nullptr; // also when cancelled
    TCustomTreeView::CNNotify(Message);
    if (!*alive) return;
    // Selection reports are skipped while the control is being destroyed.
    if ((code == TVN_SELCHANGEDA || code == TVN_SELCHANGEDW) && !ComponentState().Contains(csDestroying)) {
        ReportTopItemChanged();
        if (!*alive) return;
        // The user's choice wins over a pending programmatic one.
        if (action == TVC_BYMOUSE || action == TVC_BYKEYBOARD)
            TDoLater::NeverMind(MakeMethod(this, &TxoTree_ComBasic::SetCurrentDataEntity_Async));
        // Remembered after each selection change that reaches this point.
        fLastSelectedItem = Selected();
    }
}

void TxoTree_ComBasic::Change(TTreeNode* Node) {
    auto alive = fAlive;
    // The application's handler runs before the base class and may destroy the control.
    if (fOnCurrentDataEntityChange) fOnCurrentDataEntityChange(this, GetDataEntityFromNode(Node));
    if (*alive) TCustomTreeView::Change(Node);
}

// ---- Expansion ------------------------------------------------------------------------------
void TxoTree_ComBasic::Expand(TTreeNode* Node) {
    if (ComponentState().Contains(csDesigning)) {
        TCustomTreeView::Expand(Node);
        return;
    }
    auto alive = fAlive;
    // The outer value is saved so that nested expansions restore it; the Restore destructor writes
    // it back on every exit, but only while the control lives.
    const bool wasExpanding = fExpanding;
    fExpanding = true;
    struct Restore {
        TxoTree_ComBasic* t;
        const TAliveFlag& alive; // declared before: outlives this
        bool was;
        ~Restore() {
            if (*alive) t->fExpanding = was;
        }
    } restore{this, alive, wasExpanding};
    TxoDataEntity_Tree* e = GetDataEntityFromNode(Node);
    // The watch shows afterwards whether the entity survived the base Expand.
    xo::TWatch<TxoDataEntity> entity(e);
    if (e) {
        if (e->ChildCount() == 0) {
            // Nothing behind the expand button: the placeholder goes and no children show.
            if (TTreeNode* ph = e->fExpanderSubNode) {
                e->fExpanderSubNode = nullptr;
                static_cast<TTreeNode_xoSub*>(ph)->SetPlaceholderOf(nullptr);
            }
            Node->DeleteChildren();
            RequestRepaint();
        } else if (TTreeNode* ph = e->fExpanderSubNode) {
            e->fExpanderSubNode = nullptr;
            static_cast<TTreeNode_xoSub*>(ph)->SetPlaceholderOf(nullptr);
            // The placeholder is unlinked from the entity before deletion, so no link outlives the
            // node.
            ph->Delete();
            // The children behind the placeholder are mirrored now (by the running update, or
            // by the next one).
            if (!fUpdating) ListOutOfDate(e->fSubDataList);
        }
    }
    TCustomTreeView::Expand(Node);
    if (!*alive) return;
    // The entity records the expansion only if it still exists.
    if (entity) e->SetExpanded(true);
}

void TxoTree_ComBasic::Collapse(TTreeNode* Node) {
    auto alive = fAlive;
    TCustomTreeView::Collapse(Node);
    if (!*alive || ComponentState().Contains(csDesigning)) return;
    // The node's real state is stored, which may still be expanded if the base class did not
    // collapse it.
    if (TxoDataEntity_Tree* e = GetDataEntityFromNode(Node)) e->SetExpanded(Node->Expanded());
}

// ---- Label editing --------------------------------------------------------------------------
bool TxoTree_ComBasic::CanEdit(TTreeNode* Node) {
    bool result = TCustomTreeView::CanEdit(Node);
    // A slow double click on a node that just became current does not start editing.
    if (Now() - fFocusSwitchTime < kEditGuard) result = false;
    if (!result) return false;
    if (TxoDataEntity_Tree* e = GetDataEntityFromNode(Node)) {
        result = e->CanEdit();
        if (result) {
            // Node and original text are kept for the edit; CNNotify clears fEditNode when editing
            // ends.
            fEditNode = Node;
            fOrgString = Node->Text();
        }
    }
    return result;
}

void TxoTree_ComBasic::Edit(TTreeNode* Node, String& S) {
    TxoDataEntity_Tree* e = GetDataEntityFromNode(Node);
    // Checked before the node takes the text, so that node and entity stay alike.
    if (e && CodePoints(S) > kMaxTextChars)
        throw Exception("Treenodes only allow strings smaller than 255 chars");
    xo::TWatch<TxoDataEntity> entity(e);
    TCustomTreeView::Edit(Node, S);
    // Nothing is pushed if the entity is gone or now belongs to another node.
    if (!entity || e->fTreeNode != Node) return;
    e->SetText(Node->Text());
    e->DoInfoPush();
}

void TxoTree_ComBasic::KeyDown(uint16_t& Key, TShiftState Shift) {
    auto alive = fAlive;
    TCustomTreeView::KeyDown(Key, Shift);
    if (!*alive) return;
    // F2 starts editing the selected node when no edit is open.
    if (Key == VK_F2 && Selected() && !IsEditing()) Selected()->EditText();
}

void TxoTree_ComBasic::KeyPress(char32_t& Key) {
    auto alive = fAlive;
    TCustomTreeView::KeyPress(Key);
    // Only while an edit is open: the node's text is copied to the entity after each key press.
    if (!*alive || !fEditNode) return;
    if (TxoDataEntity_Tree* e = GetDataEntityFromNode(fEditNode)) {
        e->SetText(fEditNode->Text());
        e->DoInfoPush();
    }
}

void TxoTree_ComBasic::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    auto alive = fAlive;
    // The right-click handler gets the entity under the cursor, or null, before base handling.
    if (Button == mbRight && fOnRightClick) fOnRightClick(this, GetDataEntityAt(X, Y));
    if (*alive) TCustomTreeView::MouseDown(Button, Shift, X, Y);
}

// ---- Multi-selection ------------------------------------------------------------------------
void TxoTree_ComBasic::ClearAllSelections() {
    xo::TWatch<TxoDataList2lev> lists(fListOfDataListListInstances);
    // The watch is tested on every pass, since clearing a list may run code that frees the list of
    // lists.
    for (int i = 0; lists && i < lists->Count(); ++i)
        if (TxoDataList* l = lists->Items(i))
            if (l->SelectedCount() > 0) l->ClearSelections();
}

void TxoTree_ComBasic::UpdateMultiSelect(TxoDataEntity_Tree* theDataEntity, TShiftState theShift) {
    auto alive = fAlive;
    xo::TWatch<TxoDataEntity> entity(theDataEntity);
    TxoDataEntity_Tree* current = CurrentDataEntity();
    if (!*alive) return;
    if (theDataEntity && !entity) return;
    // This time feeds the editing guard in CanEdit.
    if (theDataEntity != current) fFocusSwitchTime = Now();
    // A null entity clears the anchor and every selection.
    if (!theDataEntity) {
        fAnchor = nullptr;
        ClearAllSelections();
        return;
    }
    TTreeNode* node = theDataEntity->fTreeNode;
    if (fMultiSelect && node && theShift.Contains(ssShift)) {
        // Without an anchor the range starts and ends at this node.
        if (!fAnchor) fAnchor = node;
        // Every entity whose row the user sees between the anchor and this one: children of
        // collapsed nodes are not in the range (an anchor since hidden counts as the visible
        // row that holds it).
        auto shown = [](TTreeNode* n) {
            // Climbs to the highest collapsed ancestor: a node inside collapsed B, with B under
            // expanded A, yields B.
            TTreeNode* v = n;
            for (TTreeNode* p = n->Parent(); p; p = p->Parent())
                if (!p->Expanded()) v = p;
            return v;
        };
        TTreeNode* a = shown(fAnchor);
        TTreeNode* b = shown(node);
        // AbsoluteIndex orders the two rows, so the walk always runs top to bottom.
        bool anchorFirst = a->AbsoluteIndex() <= b->AbsoluteIndex();
        TTreeNode* from = anchorFirst ? a : b;
        TTreeNode* to = anchorFirst ? b : a;
        // Entities are gathered into watches before any is selected, because SetSelected may run
        // code that removes entities; a freed one reads as null and is skipped.
        std::deque<xo::TWatch<TxoDataEntity>> range;
        for (TTreeNode* n = from; n; n = n->GetNextVisible()) {
            if (TxoDataEntity_Tree* e = GetDataEntityFromNode(n)) range.emplace_back(e);
            if (n == to) break;
        }
        // With control also held, the range is added to the existing selection.
        if (!theShift.Contains(ssCtrl)) ClearAllSelections();
        for (auto& w : range) {
            if (!*alive) return;
            if (TxoDataEntity* e = w.Get()) e->SetSelected(true);
        }
    } else if (fMultiSelect && node && theShift.Contains(ssCtrl)) {
        // Control alone toggles this entity and moves the anchor here, leaving other selections as
        // they are.
        fAnchor = node;
        theDataEntity->SetSelected(!theDataEntity->Selected());
    } else {
        // A plain click or key makes this entity the only selection, the anchor and the current
        // entity.
        fAnchor = node;
        ClearAllSelections();
        if (!*alive || !entity) return;
        theDataEntity->SetSelected(true);
        if (!*alive || !entity) return;
        SetCurrentDataEntity(theDataEntity);
    }
}

// ---- Drawing --------------------------------------------------------------------------------
void TxoTree_ComBasic::xoCustomDrawItem(TCustomTreeView*, TTreeNode* Node, TCustomDrawState, bool&) {
    TCanvas* c = Canvas();
    // Style and colours are reset for each item before the entity's own values apply.
    c->Font()->SetStyle(TFontStyles());
    c->Brush()->SetColor(Color());
    c->Font()->SetColor(clWindowText);
    TxoDataEntity_Tree* e = GetDataEntityFromNode(Node);
    if (e && e->Selected()) {
        if (Focused()) {
            c->Brush()->SetColor(clHighlight);
            c->Font()->SetColor(clHighlightText);
        } else {
            // A selection in an unfocused tree is drawn in the button face colour, with default
            // text colour.
            c->Brush()->SetColor(clBtnFace);
        }
    }
    if (e) {
        // An empty entity font name falls back to the control's font.
        c->Font()->SetName(e->FontName().empty() ? Font()->Name() : e->FontName());
        c->Font()->SetStyle(e->FFontStyle);
    }
    if (FDrawGridLines) {
        const TRect text = Node->DisplayRect(true);
        const TRect row = Node->DisplayRect(false);
        const TColor pen = c->Pen()->Color();
        c->Pen()->SetColor(clBtnShadow);
        // The first node gets no top line, so none is drawn at the top edge; the bottom line sits
        // at Bottom - 1, inside the row, and the pen colour is restored afterwards.
        if (Node != Items()->GetFirstNode()) {
            c->MoveTo(text.Left, text.Top);
            c->LineTo(row.Right, text.Top);
        }
        c->MoveTo(text.Left, text.Bottom - 1);
        c->LineTo(row.Right, text.Bottom - 1);
        c->Pen()->SetColor(pen);
    }
}

void TxoTree_ComBasic::xoAdvancedCustomDrawItem(TCustomTreeView*, TTreeNode*, TCustomDrawState,
                                                TCustomDrawStage, bool&, bool&) {}
