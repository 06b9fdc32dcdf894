// In-place editing: the five editors laid over a leaf cell, chosen per cell, ended by Enter,
// Tab, focus loss, cursor keys (commit) or Escape (cancel: the cell keeps its value).
#include "gridengine/xoBabGridView.h"

#include "platform/plAccessible.h"
#include "platform/plDateUtils.h"

#include <algorithm>

namespace {
// Class-wide start and end events shared by every view. Both are set only by InstallClassEvents,
// and an empty one is skipped.
TBabClassEditEvent gStartEditClassEvent;
TBabClassEditEvent gEndEditClassEvent;

// Keeps a flag set for the length of a scope.
struct TFlagScope {
    bool& f;
    // The destructor sets the flag false, whatever it held before the scope began.
    explicit TFlagScope(bool& aFlag) : f(aFlag) { f = true; }
    ~TFlagScope() { f = false; }
};

// Whether the latest layout placed the cell on screen (its row and column, and those of every
// grid cell it lies in); a cell's last drawn rectangle stays behind when its row scrolls away.
bool OnScreen(TBabCell* theCell) {
    // Walks from the cell up through the grid cells that enclose it. The loop stops at the cell
    // without an enclosing grid, which itself is not checked.
    for (TBabCell* c = theCell; c && c->getGridCell(); c = c->getGridCell())
        if (!c->AxisContentItemX() || !c->AxisContentItemY() || !c->AxisContentItemX()->IsOnScreen() ||
            !c->AxisContentItemY()->IsOnScreen())
            return false;
    return true;
}

template <class E> void SetUpEditor(E* e, TBabGridView_Custom* view) {
    e->fBabGridView = view;
    // In the designer the editor gets no parent. Otherwise it starts hidden and out of the tab
    // order until Start places it.
    if (!view->ComponentState().Contains(csDesigning)) e->SetParent(view);
    e->SetVisible(false);
    e->SetTabStop(false);
}
} // namespace

// Replaces both class events for all views at once.
void TBabGridView_Custom::InstallClassEvents(TBabClassEditEvent aStartEditClassEvent, TBabClassEditEvent aEndEditClassEvent) {
    gStartEditClassEvent = std::move(aStartEditClassEvent);
    gEndEditClassEvent = std::move(aEndEditClassEvent);
}

void TBabGridView_Custom::CreateEditors() {
    fInplaceEditor = new TBabInplaceEditor(this);
    fInplaceComboEditor = new TBabInplaceComboEditor(this);
    fInplaceMemoEditor = new TBabInplaceMemoEditor(this);
    fInplaceBooleanEditor = new TBabInplaceBoolEditor(this);
    fInplaceDateTimeEditor = new TBabInplaceDateTimeEditor(this);
    // One change handler is shared by the text, memo, combo and picker editors; the boolean editor
    // gets none. A picker whose check box is unchecked reports DateToStr(0).
    auto changed = [this](TObject* s) {
        if (auto* e = dynamic_cast<TCustomEdit*>(s)) HandleInplaceEditOnChange(e->EditText());
        else if (auto* m = dynamic_cast<TCustomMemo*>(s)) HandleInplaceEditOnChange(m->EditText());
        else if (auto* c = dynamic_cast<TCustomComboBox*>(s)) HandleInplaceEditOnChange(c->EditText());
        else if (auto* d = dynamic_cast<TDateTimePicker*>(s)) {
            if (d->ShowCheckbox() && !d->Checked()) HandleInplaceEditOnChange(DateToStr(0));
            else HandleInplaceEditOnChange(d->Kind() == dtkTime ? TimeToStr(d->DateTime()) : DateToStr(d->DateTime()));
        }
    };
    fInplaceEditor->SetOnChange(changed);
    fInplaceComboEditor->SetOnChange(changed);
    fInplaceMemoEditor->SetOnChange(changed);
    fInplaceDateTimeEditor->SetOnChange(changed);
}

// Keeps the kind and the shared change handler, which is taken from the plain editor. If the old
// picker was the current editor, fCurrentEditor is pointed at the new one, so StopEditing reads
// the new picker. Other settings of the old picker are not carried over.
void TBabGridView_Custom::ReCreateTBabInplaceDateTimeEditor() {
    const bool wasCurrent = fCurrentEditor == fInplaceDateTimeEditor;
    const TDateTimeKind kind = fInplaceDateTimeEditor->Kind();
    delete fInplaceDateTimeEditor;
    fInplaceDateTimeEditor = new TBabInplaceDateTimeEditor(this);
    fInplaceDateTimeEditor->SetKind(kind);
    fInplaceDateTimeEditor->SetOnChange(fInplaceEditor->OnChange());
    if (wasCurrent) fCurrentEditor = fInplaceDateTimeEditor;
}

void TBabGridView_Custom::HandleInplaceEditOnChange(const String& text) {
    if (fOnInplaceEditOnChange) Raise([&] { fOnInplaceEditOnChange(this, text); });
}

// Defaults to a check box for boolean string data and a plain edit otherwise. The choose-editor
// handler may change the choice only for cells whose data is TBabSimpleCellStringData.
TBabEditorType TBabGridView_Custom::InternalGetEditorType(TBabCell* cell) {
    auto* d = cell ? dynamic_cast<TBabSimpleCellStringData*>(cell->BabCellData()) : nullptr;
    TBabEditorType t = d && d->IsBoolean() ? babETBool : babETEdit;
    if (d && fOnChooseEditor) Raise([&] { fOnChooseEditor(this, d, t); });
    return t;
}

TRect TBabGridView_Custom::GetEditRect(TBabCell* cell) {
    TRect r = cell->getVisibleRect();
    if (CellHasButton(cell)) {
        const TRect b = GetButtonDrawRect(cell);
        // The editor starts right of an overlapping button. For a cell spanning 10–100 with the
        // button ending at 25, Left becomes 26; a button reaching past 100 leaves a zero width.
        if (b.Right > r.Left) r.Left = std::min(b.Right + 1, r.Right);
    }
    return r;
}

String TBabGridView_Custom::InitEditor(TWinControl*, TBabCell* cell) {
    return GetText(cell);
}

// Commits only when not cancelled and the cell holds TBabSimpleCellStringData. The stop handler
// may rewrite t, and when Raise returns false nothing is stored.
void TBabGridView_Custom::DeInitEditor(TWinControl* editor, TBabCell* cell, const String& text, bool cancelled) {
    if (cancelled || !cell) return;
    auto* d = dynamic_cast<TBabSimpleCellStringData*>(cell->BabCellData());
    if (!d) return;
    // Any commit clears the current sort column and its direction.
    fCurrentSortCol = nullptr;
    fCurrentSortUpNotDown = false;
    String t = text;
    if (fOnEditStop) {
        // The handler may remove the row being edited (an emptied name meaning "delete this
        // record"): the text then goes nowhere.
        TBabCellGuard hold(cell);
        if (!Raise([&] { fOnEditStop(this, editor, d, t); })) return;
        if (!hold.Cell()) return;
    }
    d->SetString(t);
}

void TBabGridView_Custom::HideEditors() {
    for (TWinControl* e : std::initializer_list<TWinControl*>{fInplaceEditor, fInplaceComboEditor, fInplaceMemoEditor,
                                                              fInplaceBooleanEditor, fInplaceDateTimeEditor}) {
        if (!e) continue;
        // The view takes the focus back before a focused editor is hidden, so the focus stays
        // within the grid.
        if (e->Focused() && CanFocus()) SetFocus();
        e->SetVisible(false);
    }
}

void TBabGridView_Custom::StartEditing() {
    // Editing works on the focused leaf cell, skipping cells that are grids themselves and cells
    // of no grid.
    if (fEditing || fDestroying) return;
    TBabCell* cell = MainGrid()->FocusedCellDownTrack();
    if (!cell || cell->AsGridCell() || !cell->getGridCell()) return;
    if (!EditorCanModify(cell)) return;
    // The editor needs the cell's place on screen: a focused cell scrolled away is brought into
    // view, and the layout runs when marked. Either may unload rows (or a handler may remove
    // them): the cell is held meanwhile and read again afterwards.
    {
        TBabCellGuard hold(cell);
        // At most two rounds. The first lays out and, if the cell is off screen, scrolls to it;
        // the second lays out once more and stops whatever the outcome.
        for (int round = 0; round < 2; ++round) {
            LayOutNow();
            TBabCell* c = hold.Cell();
            if (!c || MainGrid()->FocusedCellDownTrack() != c) break;
            if (round > 0 || OnScreen(c)) break;
            MakeSureFocusedIsVisible();
        }
        cell = hold.Cell();
        if (!cell || fEditing || fDestroying || MainGrid()->FocusedCellDownTrack() != cell || !cell->getGridCell()) return;
    }
    const TRect v = cell->getVisibleRect();
    // A cell still off screen, or with an empty visible rectangle, opens no editor.
    if (!OnScreen(cell) || v.Right <= v.Left || v.Bottom <= v.Top) return;
    // fEditBabSimpleCell tracks the edited cell; later checks find it empty once a handler has
    // removed the cell.
    fEditBabSimpleCell.Release();
    fEditBabSimpleCell.Add(cell);
    const TBabEditorType type = InternalGetEditorType(cell);
    // A start event that fails through Raise stops the edit before fEditing is set.
    if (gStartEditClassEvent && !Raise([&] { gStartEditClassEvent(this, cell); })) return;
    if (!fEditBabSimpleCell.Cell()) return;
    fEditing = true;
    fEditorOpen = false;
    fEditorChoise = type;
    // Until the editor holds the cell's text, a stop (a handler that adds, removes or hides a
    // row stops the edit) drops the edit: it commits nothing.
    cell->getGridCell()->SetFocusedCell(cell);
    if (Gone()) return;
    if (fEditing && fEditBabSimpleCell.Cell()) cell->getGridCell()->UpdateMultiSelect(cell, {});
    if (Gone()) return;
    if (!fEditing || !fEditBabSimpleCell.Cell()) {
        if (fEditing) BreakEditing();
        return;
    }
    // The editor is picked from the type chosen above, and InitEditor supplies the opening text.
    const String text = InitEditor(type == babETMemo ? (TWinControl*)fInplaceMemoEditor
                                   : type == babETCombo ? (TWinControl*)fInplaceComboEditor
                                   : type == babETBool ? (TWinControl*)fInplaceBooleanEditor
                                   : type == babETDateTime ? (TWinControl*)fInplaceDateTimeEditor
                                                           : (TWinControl*)fInplaceEditor,
                                   cell);
    if (Gone()) return;
    if (!fEditing || fEditBabSimpleCell.Cell() != cell) {
        if (fEditing) BreakEditing();
        return;
    }
    // The text at the start is kept so that a drop-down left without a choice can give the value
    // back on stop.
    fEditStartText = GetText(cell);
    auto useFont = [&](TWinControl* e) {
        TLayoutProp* l = cell->LayoutProp();
        if (l && l->UseFontInfo) {
            if (!l->FontName.empty()) e->Font()->SetName(l->FontName);
            e->Font()->SetColor(l->FontColor);
            if (l->FontSize > 0) e->Font()->SetSize(l->FontSize);
            e->Font()->SetStyle(l->FontStyle);
        }
    };
    switch (type) {
    case babETEdit:
        fCurrentEditor = fInplaceEditor;
        useFont(fInplaceEditor);
        fInplaceEditor->SetEditText(text);
        fEditorOpen = true;
        fInplaceEditor->Start();
        break;
    case babETMemo:
        fCurrentEditor = fInplaceMemoEditor;
        useFont(fInplaceMemoEditor);
        fInplaceMemoEditor->SetEditText(text);
        fEditorOpen = true;
        fInplaceMemoEditor->Start();
        break;
    case babETCombo:
        fCurrentEditor = fInplaceComboEditor;
        useFont(fInplaceComboEditor);
        fInplaceComboEditor->SetEditText(text);
        fEditorOpen = true;
        fInplaceComboEditor->Start();
        break;
    case babETBool:
        fCurrentEditor = fInplaceBooleanEditor;
        // The text is compared in upper case: "true", "True" and "TRUE" all check the box.
        fInplaceBooleanEditor->SetChecked(AnsiUpperCase(text) == "TRUE");
        fEditorOpen = true;
        fInplaceBooleanEditor->Start();
        // Set only by CheckBoxEditWithoutEditMode: the box is flipped and committed at once,
        // storing "TRUE" or "FALSE".
        if (fToggleCheckBoxAndEndEdit) {
            fInplaceBooleanEditor->SetChecked(!fInplaceBooleanEditor->Checked());
            StopEditing();
        }
        break;
    case babETDateTime: {
        // The picker is rebuilt before each edit so that nothing from the last edit carries over.
        if (fInplaceDateTimeClearStatesBetweenEdits) ReCreateTBabInplaceDateTimeEditor();
        TBabInplaceDateTimeEditor* p = fInplaceDateTimeEditor;
        fCurrentEditor = p;
        useFont(p);
        p->SetDateTime(0);
        TDateTime v = 0;
        if (!text.empty()) {
            // A text that is no date (or time) opens on today (or midnight) instead of failing.
            if (p->Kind() == dtkTime)
                v = TryStrToTime(text, v) ? v : 0;
            else
                v = TryStrToDate(text, v) ? v : Date();
        } else {
            // An empty text opens a time picker on 0 (midnight) and a date picker on today.
            v = p->Kind() == dtkTime ? 0 : Date();
        }
        p->SetDateTime(v);
        fEditorOpen = true;
        p->Start();
        break;
    }
    }
    // Assistive technology is told only once an editor is open and the view is still there.
    if (fEditing && !Gone()) xo::NotifyAccessibleEditing(this, true);
}

void TBabGridView_Custom::StopEditing() {
    // Re-entry is refused: hiding editors or refocusing moves the focus, and an editor's DoExit
    // would call back here.
    if (fInsideStopEditing) return;
    TFlagScope guard(fInsideStopEditing);
    const bool was = fEditing;
    const bool open = fEditorOpen;
    fEditorOpen = false;
    // Runs on every return, even when nothing was being edited. It clears the editing state and
    // refocuses the view; when an edit was under way it also fires the end event and notifies
    // assistive technology.
    struct TAfter {
        TBabGridView_Custom* v;
        bool was;
        ~TAfter() {
            TBabCell* cell = v->fEditBabSimpleCell.Cell();
            if (was && gEndEditClassEvent) gEndEditClassEvent(v, cell);
            v->fEditing = false;
            v->fEditBabSimpleCell.Release();
            if (was && !v->fDestroying && v->CanFocus()) v->SetFocus();
            // The layout of a paint stops editing each time; when nothing was being edited the
            // paint under way draws all there is, and asking for another would draw it twice.
            if (was || !v->fInPaint) v->Invalidate();
            if (was && !v->fDestroying && !v->Gone()) xo::NotifyAccessibleEditing(v, false);
        }
    } after{this, was};
    if (!was) return;
    // Declared after TAfter, so it is destroyed first: the editors are hidden before TAfter's
    // cleanup. Both run after DeInitEditor.
    struct THide {
        TBabGridView_Custom* v;
        ~THide() { v->HideEditors(); }
    } hide{this};
    TBabCell* cell = fEditBabSimpleCell.Cell();
    String text;
    switch (fEditorChoise) {
    case babETEdit: text = fInplaceEditor->EditText(); break;
    case babETMemo: text = fInplaceMemoEditor->EditText(); break;
    case babETCombo:
        // A drop-down with nothing chosen (no items, or the value not among them) keeps the value.
        text = fInplaceComboEditor->ItemIndex() < 0 && fInplaceComboEditor->Style() == csDropDownList ? fEditStartText
                                                                                                     : fInplaceComboEditor->EditText();
        break;
    // The boolean editor commits the literal strings "TRUE" or "FALSE", which StartEditing reads
    // back case-insensitively.
    case babETBool: text = fInplaceBooleanEditor->Checked() ? "TRUE" : "FALSE"; break;
    case babETDateTime: {
        if (CanFocus()) SetFocus();
        TBabInplaceDateTimeEditor* p = fInplaceDateTimeEditor;
        if (p->ShowCheckbox() && !p->Checked())
            text = DateToStr(0);
        else
            text = p->Kind() == dtkTime ? TimeToStr(p->DateTime()) : DateToStr(p->DateTime());
        break;
    }
    }
    // An editor stopped before it was filled holds no text of the cell: the edit is dropped.
    DeInitEditor(fCurrentEditor, cell, open ? text : String("ESCAPED"), !open);
}

// Cancels the edit, leaving the cell's value untouched. fEditing is cleared, and the stop flag
// held, before the editors are hidden, so the focus change from hiding commits nothing.
void TBabGridView_Custom::BreakEditing() {
    const bool was = fEditing;
    fEditorOpen = false;
    DeInitEditor(fCurrentEditor, fEditBabSimpleCell.Cell(), "ESCAPED", true);
    fEditing = false;
    {
        TFlagScope guard(fInsideStopEditing); // hiding moves the focus: no commit then
        HideEditors();
    }
    // Unlike StopEditing, the end event is sent here whether or not an edit was under way.
    if (gEndEditClassEvent) gEndEditClassEvent(this, fEditBabSimpleCell.Cell());
    fEditBabSimpleCell.Release();
    if (was && !fDestroying && CanFocus()) SetFocus();
    Invalidate();
    if (was && !fDestroying && !Gone()) xo::NotifyAccessibleEditing(this, false);
}

void TBabGridView_Custom::CheckBoxEditWithoutEditMode(TBabCell* cell) {
    if (!cell || fEditing) return;
    // The toggle flag lasts only through StartEditing, which starts on the focused cell; a boolean
    // editor then flips and commits at once.
    TFlagScope toggle(fToggleCheckBoxAndEndEdit);
    StartEditing();
}

void TBabGridView_Custom::EditorKeyPress(char32_t& key, bool isMemo) {
    // A key-press handler that fails through Raise swallows the key.
    if (fOnInplaceEditKeyPress && !Raise([&] { fOnInplaceEditKeyPress(this, key); })) {
        key = 0;
        return;
    }
    // Keys 32–255 must pass EditorValidKey or are dropped.
    if (key >= 32 && key <= 255 && !EditorValidKey(key)) key = 0;
    TBabCell* f = MainGrid()->FocusedCellDownTrack();
    const bool canModify = f && EditorCanModify(f);
    // Backspace (8), Ctrl+V (22), Ctrl+X (24) and printable keys are dropped when the focused cell
    // cannot be modified.
    if (key == 8 || key == 22 || key == 24 || key >= 32) {
        if (!canModify) key = 0;
    } else if (key == 13) {
        // In a memo, Enter goes on to the widget as a line break; elsewhere it commits.
        if (!isMemo) {
            key = 0;
            StopEditing();
        }
    } else if (key == 9) {
        key = 0;
        StopEditing();
    } else if (key == 27) {
        key = 0;
        BreakEditing();
    }
}

// ---- the editors ----------------------------------------------------------------------------

namespace {
// Start: over the edit rectangle (check box and picker at most 21 high), shown and focused.
void StartOver(TWinControl* e, TBabGridView_Custom* view, bool small, bool inset) {
    // Places the editor over the cell's edit rectangle, one pixel taller than the rectangle. With
    // small set, a rectangle with Top 100 and Bottom 140 is cut to Bottom 121, giving a height of
    // 22. Inset moves the top-left corner by one pixel.
    TBabCell* cell = view->EditCell();
    if (!cell) return;
    TRect r = view->GetEditRect(cell);
    if (inset) {
        r.Left += 1;
        r.Top += 1;
    }
    if (small && r.Bottom > r.Top + 21) r.Bottom = r.Top + 21;
    e->SetBounds(r.Left, r.Top, std::max(r.Right - r.Left, 0), std::max(r.Bottom - r.Top + 1, 0));
    e->SetVisible(true);
    if (e->CanFocus()) e->SetFocus();
}

void StopEditor(TWinControl* e, TBabGridView_Custom* view) {
    // The view takes the focus first if the editor holds it, so hiding leaves the focus in the
    // grid.
    if (e->Focused() && view->CanFocus()) view->SetFocus();
    e->SetVisible(false);
}

// Editors may lose focus while the view is being torn down; no commit is attempted then.
bool Live(TBabGridView_Custom* v) { return v && !v->IsDestroying(); }

// Escape cancels in every editor, before the widget sees it.
bool CommonKey(TBabGridView_Custom* v, uint16_t& Key) {
    // Escape cancels only while editing; otherwise it is left to the widget.
    if (Key == VK_ESCAPE && v->Editing()) {
        Key = 0;
        v->BreakEditing();
        return true;
    }
    return false;
}
} // namespace

TBabInplaceEditor::TBabInplaceEditor(TBabGridView_Custom* aView) : TCustomEdit(aView) {
    SetUpEditor(this, aView);
    SetBorderStyle(bsNone);
    // Tab, Enter, Escape and the up and down arrows are requested so that they reach KeyDown
    // instead of moving the focus.
    SetWantKeys({VK_TAB, VK_RETURN, VK_ESCAPE, VK_UP, VK_DOWN});
}
void TBabInplaceEditor::Start() {
    SelectAll();
    StartOver(this, fBabGridView, false, false);
    SelectAll();
}
void TBabInplaceEditor::Stop() { StopEditor(this, fBabGridView); }
// The widget sees the key first. Escape then cancels, and Tab, Enter and the up and down arrows
// commit.
void TBabInplaceEditor::KeyDown(uint16_t& Key, TShiftState Shift) {
    TCustomEdit::KeyDown(Key, Shift);
    if (CommonKey(fBabGridView, Key)) return;
    if ((Key == VK_TAB || Key == VK_RETURN || Key == VK_UP || Key == VK_DOWN) && fBabGridView->Editing()) {
        Key = 0;
        fBabGridView->StopEditing();
    }
}
void TBabInplaceEditor::KeyPress(char32_t& Key) {
    fBabGridView->EditorKeyPress(Key, false);
    // A key zeroed by the view's filtering never reaches the widget.
    if (Key) TCustomEdit::KeyPress(Key);
}
void TBabInplaceEditor::DoExit() {
    TCustomEdit::DoExit();
    // Leaving the editor commits the edit.
    if (Live(fBabGridView) && fBabGridView->Editing()) fBabGridView->StopEditing();
}

TBabInplaceMemoEditor::TBabInplaceMemoEditor(TBabGridView_Custom* aView) : TCustomMemo(aView) {
    SetUpEditor(this, aView);
    SetBorderStyle(bsNone);
    SetWantKeys({VK_TAB, VK_RETURN, VK_ESCAPE, VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT});
}
void TBabInplaceMemoEditor::Start() {
    StartOver(this, fBabGridView, false, false);
    SelectAll();
}
void TBabInplaceMemoEditor::Stop() { StopEditor(this, fBabGridView); }
// Enter and the arrows stay within the memo; only Tab commits from KeyDown.
void TBabInplaceMemoEditor::KeyDown(uint16_t& Key, TShiftState Shift) {
    TCustomMemo::KeyDown(Key, Shift);
    if (CommonKey(fBabGridView, Key)) return;
    if (Key == VK_TAB && fBabGridView->Editing()) {
        Key = 0;
        fBabGridView->StopEditing();
    }
}
void TBabInplaceMemoEditor::KeyPress(char32_t& Key) {
    fBabGridView->EditorKeyPress(Key, true);
    if (Key) TCustomMemo::KeyPress(Key);
}
void TBabInplaceMemoEditor::DoExit() {
    TCustomMemo::DoExit();
    if (Live(fBabGridView) && fBabGridView->Editing()) fBabGridView->StopEditing();
}

TBabInplaceComboEditor::TBabInplaceComboEditor(TBabGridView_Custom* aView) : TCustomComboBox(aView) {
    SetUpEditor(this, aView);
    // A drop-down list accepts only listed items; StopEditing keeps the starting value when none
    // is chosen.
    SetStyle(csDropDownList);
    SetWantKeys({VK_TAB, VK_RETURN, VK_ESCAPE});
}
void TBabInplaceComboEditor::Start() { StartOver(this, fBabGridView, false, false); }
void TBabInplaceComboEditor::Stop() { StopEditor(this, fBabGridView); }
void TBabInplaceComboEditor::KeyDown(uint16_t& Key, TShiftState Shift) {
    TCustomComboBox::KeyDown(Key, Shift);
    if (CommonKey(fBabGridView, Key)) return;
    if ((Key == VK_TAB || Key == VK_RETURN) && fBabGridView->Editing()) {
        Key = 0;
        fBabGridView->StopEditing();
    }
}
void TBabInplaceComboEditor::KeyPress(char32_t& Key) {
    fBabGridView->EditorKeyPress(Key, false);
    if (Key) TCustomComboBox::KeyPress(Key);
}
void TBabInplaceComboEditor::DoExit() {
    TCustomComboBox::DoExit();
    // Leaving commits only when the view is set to stop editing on focus change.
    if (Live(fBabGridView) && fBabGridView->Editing() && fBabGridView->StopEditOnFocusChange()) fBabGridView->StopEditing();
}

TBabInplaceBoolEditor::TBabInplaceBoolEditor(TBabGridView_Custom* aView) : TCustomCheckBox(aView) {
    SetUpEditor(this, aView);
    SetColor(clWindow);
    // Space is requested so that it toggles the box.
    SetWantKeys({VK_TAB, VK_RETURN, VK_ESCAPE, VK_SPACE});
}
void TBabInplaceBoolEditor::Start() { StartOver(this, fBabGridView, true, true); }
void TBabInplaceBoolEditor::Stop() { StopEditor(this, fBabGridView); }
void TBabInplaceBoolEditor::KeyDown(uint16_t& Key, TShiftState Shift) {
    TCustomCheckBox::KeyDown(Key, Shift);
    // Only Escape is handled here; Enter and Tab commit through EditorKeyPress.
    CommonKey(fBabGridView, Key);
}
void TBabInplaceBoolEditor::KeyPress(char32_t& Key) {
    fBabGridView->EditorKeyPress(Key, false);
    if (Key) TCustomCheckBox::KeyPress(Key);
}
void TBabInplaceBoolEditor::DoExit() {
    TCustomCheckBox::DoExit();
    if (Live(fBabGridView) && fBabGridView->Editing()) fBabGridView->StopEditing();
}

TBabInplaceDateTimeEditor::TBabInplaceDateTimeEditor(TBabGridView_Custom* aView) : TDateTimePicker(aView) {
    SetUpEditor(this, aView);
    SetWantKeys({VK_TAB, VK_DELETE, VK_RETURN, VK_ESCAPE});
}
void TBabInplaceDateTimeEditor::Start() { StartOver(this, fBabGridView, true, false); }
void TBabInplaceDateTimeEditor::Stop() { StopEditor(this, fBabGridView); }
void TBabInplaceDateTimeEditor::KeyDown(uint16_t& Key, TShiftState Shift) {
    TDateTimePicker::KeyDown(Key, Shift);
    if (CommonKey(fBabGridView, Key)) return;
    if (!fBabGridView->Editing()) return;
    if (Key == VK_TAB || Key == VK_RETURN) {
        Key = 0;
        fBabGridView->StopEditing();
    } else if (Key == VK_DELETE) {
        Key = 0;
        SetDateTime(0);
        fBabGridView->StopEditing();
    }
}
void TBabInplaceDateTimeEditor::KeyPress(char32_t& Key) {
    fBabGridView->EditorKeyPress(Key, false);
    if (Key) TDateTimePicker::KeyPress(Key);
}
void TBabInplaceDateTimeEditor::DoExit() {
    TDateTimePicker::DoExit();
    // The picker's own calendar popup takes the focus for a while: that is no leaving.
    if (Live(fBabGridView) && fBabGridView->Editing() && fBabGridView->StopEditOnFocusChange() && !Focused())
        fBabGridView->StopEditing();
}
