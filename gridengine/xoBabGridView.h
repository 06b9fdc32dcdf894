// The grid view: the control that turns the grid engine's tree of cells into pixels and input.
// It owns the root cell (with every cell and axis below it) and two scroll bars, lays the cells
// out at most once per paint (only when a change marked it), keeps the bars in step with the
// root's scroll position, paints every on-screen cell, and handles selection, keyboard
// navigation through nested grids, type-ahead, sorting by a header click and the sizing of
// header rows and columns with the mouse.
#pragma once

#include "foundation/xoOffscreenPaint.h"
#include "gridengine/xoBabGridContent.h"
#include "platform/plStdCtrls.h"

#include <functional>
#include <memory>
#include <vector>

class TBabGridView_Custom;
class TBabSimpleCellStringData;
class TBabSubGridCellData;
class TCustomImageList;
class TTimer;

// The scroll bar of the grid view: a platform scroll bar that lets dialog navigation into the
// view (the framework's control-parent style).
class TScrollbar_xo : public TScrollBar {
public:
    using TScrollBar::TScrollBar;
};

enum TBabEditorType { babETEdit, babETMemo, babETCombo, babETBool, babETDateTime };
enum TMMode { mmNone, mmResizeCols, mmResizeRows };

using TCellEvent = std::function<void(TBabGridView_Custom* theBabGridView, TBabCell* theBabCell)>;
using TOnCellBooleanEvent = std::function<bool(TBabGridView_Custom* theBabGridView, TBabCell* theBabCell)>;
using TOnCellInset = std::function<int(TBabGridView_Custom* theBabGridView, TBabCell* theBabCell)>;
using TOnCellGetCellEvent = std::function<TBabCell*(TBabGridView_Custom* theBabGridView, TBabCell* theBabCell)>;
using TOnRenderButton =
    std::function<void(TBabGridView_Custom* theBabGridView, TCanvas* theCanvas, TBabCell* theBabCell, const TRect& theRect)>;
using TOnUserRenderCell = std::function<void(TBabGridView_Custom* theBabGridView, TCanvas* theCanvas, TBabCell* theBabCell,
                                             const String& theString, bool theBoolean, bool theIsStringEdit,
                                             TBabDrawStateSet theDrawState, const TRect& theDrawRect, bool& aDefaultDraw)>;
using TOninitSubGridContent = std::function<void(TBabGridView_Custom* theBabGridView, TBabSubGridCellData* theData)>;
using TOnInitContent = std::function<void(TBabGridView_Custom* theBabGridView, TBabSimpleCellStringData* theData)>;
using TOnAfterUserSize = std::function<void(TBabGridView_Custom* theBabGridView, TBabCell* theBabCell, bool theIsHorz,
                                            TAxisContentItem* theAxisContentItem)>;
using TOnChooseEditor =
    std::function<void(TBabGridView_Custom* theBabGridView, TBabSimpleCellStringData* theData, TBabEditorType& EditorChoise)>;
using TOnEditStop = std::function<void(TBabGridView_Custom* theBabGridView, TObject* theEditComponent,
                                       TBabSimpleCellStringData* theData, String& theText)>;
// The text the root's cell at (theColumn, theRow) would show, for a row that is not loaded; true
// when theText was given. Type-ahead search reads unloaded rows through it instead of loading them.
using TOnGetRowText =
    std::function<bool(TBabGridView_Custom* theBabGridView, int theColumn, int theRow, String& theText)>;

// The text of a leaf cell; IsBoolean cells show a check box, ticked for "TRUE" in any case.
class TBabSimpleCellStringData : public TBabSimpleCellData {
public:
    void InitContent() override;
    const String& Value() const { return fString; }
    // Stores the text; a cell whose layout wraps text is measured again.
    void SetString(const String& v);
    void SetValue(const String& v) { SetString(v); }
    bool IsBoolean() const { return fIsBoolean; }
    void SetIsBoolean(bool v) {
        fIsBoolean = v;
        if (BabCell()) BabCell()->MarkAltered();
    }

private:
    String fString;
    bool fIsBoolean = false;
};

class TBabSubGridCellData : public TBabGridCellData {
public:
    void InitContent() override;
};

// The five in-place editors: platform controls laid over the cell being edited, one shown at a
// time. Start shows the editor over the focused cell and gives it the focus; Stop hides it.
#define XO_BAB_EDITOR_COMMON                                                                       \
public:                                                                                            \
    void Start();                                                                                  \
    void Stop();                                                                                   \
    TBabGridView_Custom* fBabGridView = nullptr;                                                   \
                                                                                                   \
protected:                                                                                         \
    void KeyDown(uint16_t& Key, TShiftState Shift) override;                                       \
    void KeyPress(char32_t& Key) override;                                                         \
    void DoExit() override;

class TBabInplaceEditor : public TCustomEdit {
public:
    explicit TBabInplaceEditor(TBabGridView_Custom* aView);
    XO_BAB_EDITOR_COMMON
};
class TBabInplaceMemoEditor : public TCustomMemo {
public:
    explicit TBabInplaceMemoEditor(TBabGridView_Custom* aView);
    XO_BAB_EDITOR_COMMON
};
class TBabInplaceComboEditor : public TCustomComboBox {
public:
    explicit TBabInplaceComboEditor(TBabGridView_Custom* aView);
    XO_BAB_EDITOR_COMMON
};
class TBabInplaceBoolEditor : public TCustomCheckBox {
public:
    explicit TBabInplaceBoolEditor(TBabGridView_Custom* aView);
    XO_BAB_EDITOR_COMMON
};
class TBabInplaceDateTimeEditor : public TDateTimePicker {
public:
    explicit TBabInplaceDateTimeEditor(TBabGridView_Custom* aView);
    XO_BAB_EDITOR_COMMON
};
#undef XO_BAB_EDITOR_COMMON

using TOnInplaceEditOnChange = std::function<void(TBabGridView_Custom* theBabGridView, const String& theValue)>;
using TOnInplaceEditKeyPress = std::function<void(TBabGridView_Custom* aBabGrid, char32_t& Key)>;
// Class-level callbacks common to every grid view: an edit starts, an edit ends.
using TBabClassEditEvent = std::function<void(TBabGridView_Custom* theBabGridView, TBabCell* theBabCell)>;

class TBabGridView_Custom : public TxoOffscreenPaint {
public:
    explicit TBabGridView_Custom(TComponent* AOwner);
    TBabGridView_Custom(TComponent* AOwner, TBabSimpleCellDataClass theBabSimpleCellDataClass,
                        TBabGridCellDataClass theBabGridCellDataClass);
    ~TBabGridView_Custom() override;

    // ---- the cell tree
    TBabGridCellForViewer* BabGridCellForViewer() const { return fBabGridCellForViewer.get(); }
    TBabGridCellForViewer* MainGrid() const { return fBabGridCellForViewer.get(); }
    TLayoutProp* DefaultContentLayoutProperty() const { return fDefaultContentLayoutProperty.get(); }
    // Asks for the first-time content initialisation of the root at the next paint.
    void Init();
    // Sizes must be measured again before the next paint.
    void RecalcExtents();
    void UpdateScrollbars();
    void HijackVerticalScroll(bool theTruth);
    bool GridScrollVisibleHorizontal() const;
    bool GridScrollVisibleVertical() const;
    TScrollBar* HorzScrollBar() const { return fHorz; }
    TScrollBar* VertScrollBar() const { return fVert; }
    // The area the cells are laid out in: the client less the visible scroll bars.
    TRect GetDrawRect();
    // The value of a leaf cell's text data; empty for a grid cell or none.
    String GetText(TBabCell* aBabCell);
    void SetText(TBabCell* aBabCell, const String& Value);
    void PublicScroll(TScrollDirection direction);
    void HandleExternalWheelScroll(TWMMouseWheel& Message);
    // Moves the focus as a key would (Part of the keyboard handling; public for applications).
    void Scroll(TBabDirection theDirection, TShiftState Shift = {});
    void MakeSureFocusedIsVisible();
    // Runs the layout now when it is out of date (as the next paint would) and gives every
    // on-screen cell its rectangle, without painting; the paint follows.
    void LayOutNow();
    // Puts the text of the root's focused cell on the clipboard; nothing without one.
    void Copy();
    // Scrolls so that visible index theIndex of the bar's axis is in view.
    void SetScrollbarPosition(TScrollBar* theBar, int theIndex);

    // ---- properties
    bool RowSelect() const { return MainGrid()->RowSelect(); }
    void SetRowSelect(bool v) { MainGrid()->SetRowSelect(v); Invalidate(); }
    bool MultiSelect() const { return MainGrid()->MultiSelect(); }
    void SetMultiSelect(bool v) { MainGrid()->SetMultiSelect(v); }
    bool AutoEditMode() const { return fAutoEditMode; }
    void SetAutoEditMode(bool v) { fAutoEditMode = v; }
    TCustomImageList* ImageList() const { return fImageList; }
    void SetImageList(TCustomImageList* v);
    bool FocusRect_Cell() const { return fFocusRect_Cell; }
    void SetFocusRect_Cell(bool v) { fFocusRect_Cell = v; Invalidate(); }
    bool FocusRect_Grid() const { return fFocusRect_Grid; }
    void SetFocusRect_Grid(bool v) { fFocusRect_Grid = v; Invalidate(); }
    bool StopEditOnFocusChange() const { return fStopEditOnFocusChange; }
    void SetStopEditOnFocusChange(bool v) { fStopEditOnFocusChange = v; }
    bool StartEditOnEnter() const { return fStartEditOnEnter; }
    void SetStartEditOnEnter(bool v) { fStartEditOnEnter = v; }
    bool ShowLinesTree() const { return fShowLinesTree; }
    void SetShowLinesTree(bool v) { fShowLinesTree = v; Invalidate(); }
    bool AllowKeyNavigation() const { return fAllowKeyNavigation; }
    void SetAllowKeyNavigation(bool v) { fAllowKeyNavigation = v; }
    TCursor CursorGrid() const { return fCursorGrid; }
    void SetCursorGrid(TCursor v) { fCursorGrid = v; SetCursor(v); }
    TDragMode DragModeOverride() const { return fDragModeOverride; }
    void SetDragModeOverride(TDragMode v) { fDragModeOverride = v; }
    bool Editing() const { return fEditing; }
    TBabCell* CurrentSortCol() const { return fCurrentSortCol; }
    bool CurrentSortUpNotDown() const { return fCurrentSortUpNotDown; }
    TMMode MouseMoveMode() const { return fMouseMoveMode; }
    // Whether the layout must run again before the next paint (tests and benchmarks).
    bool HardViewParamsOutOfDate() const { return fHardViewParamsOutOfDate; }
    bool SoftViewParamsOutOfDate() const { return fSoftViewParamsOutOfDate; }
    int LayoutPasses() const { return fLayoutPasses; }
    int SizePasses() const { return fSizePasses; }
    // Fonts set on the canvas by the latest paint (a new one only where the layout changes).
    int FontChangesInLastPaint() const { return fFontChanges; }

    // ---- events
    TNotifyEvent fOnTopLeftChanged;
    TNotifyEvent fOnSelectionChanged;
    TCellEvent fOnBeforeRenderCell;
    TOnUserRenderCell fOnUserRenderCell;
    TOnCellBooleanEvent fOnCellHasButton;
    TOnRenderButton fOnRenderButton;
    TCellEvent fOnButtonClick;
    TOnCellInset fOnCellInset;
    TOnCellBooleanEvent fOnIsButtonExpanded;
    TOnCellBooleanEvent fOnIsButtonTerminal;
    TOnCellGetCellEvent fOnGetParentButtonCell;
    TOnCellBooleanEvent fOnButtonHasNonHiddenChildren;
    TNotifyEvent fOnGridResize;
    TOnCellBooleanEvent fOnEditorCanModify;
    TCellEvent fOnRightClick;
    TCellEvent fOnCellSelectionChanged;
    TOnVirtualLoad fOnVirtualLoad;
    TOnVirtualUnLoad fOnVirtualUnLoad;
    TNotifyEvent fOnAxisChanged;
    TOninitSubGridContent fOninitSubGridContent;
    TOnInitContent fInitContent;
    TOnChooseEditor fOnChooseEditor;
    TOnEditStop fOnEditStop;
    TOnAfterUserSize fOnAfterUserSize;
    TNotifyEvent fOnVerticalScrollVisibilityChanged;
    TOnGetRowText fOnGetRowText;

    // ---- overridable operations
    virtual void OnCellDeInit(TBabCell* cell);
    virtual bool GetExpandLastColumnIfShort() { return false; }
    virtual void FocusChanged(TBabCell*) {}
    virtual void SetGridCursor(TCursor cursor);
    virtual void HardViewParamsUpdate();
    virtual void SoftViewParamsUpdate();
    virtual void TopLeftChanged();
    virtual void DoGridResize();
    virtual void UserSizeChanged(TAxisContentItem*) {}
    virtual void DoButtonAction(TBabCell* cell);
    virtual bool IsButtonExpanded(TBabCell* cell);
    virtual bool IsButtonTerminal(TBabCell* cell);
    virtual TBabCell* GetParentButtonCell(TBabCell* cell);
    virtual bool ButtonHasNonHiddenChildren(TBabCell* cell);
    virtual int CellInset(TBabCell* cell);
    virtual bool CellHasIcon(TBabCell*) { return false; }
    virtual int CellIconIndex(TBabCell*) { return 0; }
    virtual void _OnMeasureHeight(TBabGridCell* caller, TBabCell* cell, int& height);
    virtual bool _OnCheckCellGrouping(TBabCell*, TBabCell*) { return false; }
    virtual void _OnVirtualLoad(TBabGridCell* caller, TAxisContentItem* item, bool isRow);
    virtual void _OnVirtualUnLoad(TBabGridCell* caller, TAxisContentItem* item, bool isRow, bool perform, bool& canUnload);
    virtual void _OnKeepAfterUnLoad(TBabGridCell*, TAxisContentItem*, bool, bool& keep) { keep = true; }
    virtual void _OnUnloadIntervall(TBabGridCell*, TAxisContentItem*, bool, int&, int&) {}
    virtual void _OnDeleteOfUnloaded(TBabGridCell*, bool, int&, int&) {}
    virtual bool EditorCanModifyDefaultValue(TBabCell*) { return true; }
    virtual bool EditorCanModify(TBabCell* cell);
    virtual void DoSortCell(TBabCell*, bool) {}
    virtual bool CheckSortAllow(TBabCell*) { return false; }
    virtual void initSubGridContent(TBabSubGridCellData* data);
    virtual void InitContent(TBabSimpleCellStringData* data);
    virtual void PreDrawGetStringAndSetAttributes(TBabCell* cell, String& text, bool& checked, bool& isString);
    virtual void PostDrawGetStringAndSetAttributes(TBabCell*, String&, bool&, bool&) {}
    virtual bool DecideScrollVisible(TScrollBar* bar);
    virtual int GetFullyVisibleColumns() { return MainGrid()->VisibleColCount(); }
    virtual TBabSimpleCellDataClass GetSimpleCellDataClass() { return TBabSimpleCellDataClass::Of<TBabSimpleCellStringData>(); }
    virtual TBabGridCellDataClass GetGridCellDataClass() { return TBabGridCellDataClass::Of<TBabSubGridCellData>(); }
    virtual int GetWidthOffAxisContentItemForHeightCalculation(TBabGridCell*, TAxisContentItem* item);
    // In-place editing of the deepest focused cell.
    virtual void StartEditing();
    // Commits the editor's text into the cell (through OnEditStop).
    virtual void StopEditing();
    // Cancels: the cell keeps its value.
    virtual void BreakEditing();
    // The text to edit (the cell's value); descendants also fill the combo box's items here.
    virtual String InitEditor(TWinControl* editor, TBabCell* cell);
    virtual void DeInitEditor(TWinControl* editor, TBabCell* cell, const String& text, bool cancelled);
    virtual bool EditorValidKey(char32_t) { return true; }
    // The shared key rules of every editor (Enter, Tab, Escape, modifying keys); Key 0 stops it.
    void EditorKeyPress(char32_t& key, bool isMemo);
    TRect GetEditRect(TBabCell* cell);
    TBabEditorType InternalGetEditorType(TBabCell* cell);
    void CheckBoxEditWithoutEditMode(TBabCell* cell);
    void HandleInplaceEditOnChange(const String& text);
    void ReCreateTBabInplaceDateTimeEditor();
    static void InstallClassEvents(TBabClassEditEvent aStartEditClassEvent, TBabClassEditEvent aEndEditClassEvent);
    TBabInplaceEditor* InplaceEditor() const { return fInplaceEditor; }
    TBabInplaceMemoEditor* InplaceMemoEditor() const { return fInplaceMemoEditor; }
    TBabInplaceComboEditor* InplaceComboEditor() const { return fInplaceComboEditor; }
    TBabInplaceBoolEditor* InplaceBooleanEditor() const { return fInplaceBooleanEditor; }
    TBabInplaceDateTimeEditor* InplaceDateTimeEditor() const { return fInplaceDateTimeEditor; }
    TWinControl* CurrentEditor() const { return fCurrentEditor; }
    TBabEditorType EditorChoise() const { return fEditorChoise; }
    TBabCell* EditCell() const { return fEditBabSimpleCell.Cell(); }
    bool InplaceDateTimeClearStatesBetweenEdits() const { return fInplaceDateTimeClearStatesBetweenEdits; }
    void SetInplaceDateTimeClearStatesBetweenEdits(bool v) { fInplaceDateTimeClearStatesBetweenEdits = v; }
    bool IsDestroying() const { return fDestroying; }
    // The view, its form or a parent has been freed (by a handler of the application, while a
    // call into the view was under way): nothing more is done, no event is raised.
    bool Gone() const;
    // Raises an application event (aCall calls the handler) with the view held: nothing once the
    // view is gone; false when the handler freed it, and then the caller stops quietly.
    template <class F> bool Raise(F&& aCall) {
        if (Gone()) return false;
        xo::TComponentHold hold(this);
        aCall();
        return !Gone();
    }
    // Asks an application handler for an answer with the view held; aDefault once it is gone.
    template <class R, class F> R Ask(R aDefault, F&& aCall) {
        if (Gone()) return aDefault;
        xo::TComponentHold hold(this);
        R r = aCall();
        return Gone() ? aDefault : r;
    }
    TOnInplaceEditOnChange fOnInplaceEditOnChange;
    TOnInplaceEditKeyPress fOnInplaceEditKeyPress;

    // ---- painting pieces (shared with printing and the grid component)
    void OnDrawBabCell(const TRect& rect, TBabCell* cell, TBabDrawStateSet state);
    uint32_t GetFlags(TBabCell* cell);
    bool CellHasButton(TBabCell* cell);
    void DivideTheRectIntoSections(TBabCell* cell, TBabDrawStateSet state, bool doDraw, const TRect& rect,
                                   TRect& buttonRect, TRect& iconRect, TRect& textRect);
    void DrawCheckBox(TCanvas* canvas, const TRect& rect, bool checked);
    void DrawSortingSymbol(TBabCell* cell, bool upNotDown, const TRect& rect);
    void DrawFocusRect(const TRect& rect);
    TColor GetHighLightColor();
    // The 9 x 9 box of a button section and its middle.
    static TRect GetButtonRectFromButtonDrawRect(const TRect& b) { return TRect(b.Left + 2, b.Top + 4, b.Left + 11, b.Top + 13); }
    static TPoint GetMiddleOfButton(const TRect& b) { return TPoint(b.Left + 6, b.Top + 8); }
    // The tree-button section of a leaf cell as last drawn, (-1,-1,-1,-1) without one.
    TRect GetButtonDrawRect(TBabCell* cell);
    void ForgetLastSeenLayout() { fLastSeenLayoutProp = nullptr; }

    // ---- hit zones
    bool InResizeZone(int X, int Y, TBabCell*& cell, bool& isColumn);
    bool InSortZone(int X, int Y, TBabCell* cell);
    bool InButtonZone(int X, int Y, TBabCell* cell);
    bool InCheckBox(int X, int Y, TBabCell* cell);
    void HandleAutoSize(TBabCell* cell, bool isColumn);
    void DoResize(int delta, TBabCell* cell, bool isColumn);

protected:
    void OffscreenPaint() override;
    void PossibleScroll(TScrollDirection direction) override;
    void BeginUpdate() override;
    void EndUpdate() override;
    void WMSize(TWMSize& Message) override;
    // WM_COPY: the focused cell's text to the clipboard.
    void WndProc(TMessage& Message) override;
    void WMMouseWheel(TWMMouseWheel& Message) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void DblClick() override;
    void KeyDown(uint16_t& Key, TShiftState Shift) override;
    void KeyPress(char32_t& Key) override;
    void DoEnter() override;
    void DoExit() override;

    void SetRenderAttributes(TBabCell* cell, TBabDrawStateSet state, String& text, bool& checked, bool& isString);
    void OnCellRectTampering(TBabGridCell* caller, TBabCell* cell, TRect& rect);
    void _OnScaleRect(TRect& rect);
    void DrawButtonsAndLines();
    void RenderButton(TBabCell* cell, const TRect& b);
    void DoLines(const TRect& rect, TBabCell* cell, TBabDrawStateSet state);
    void DefaultLines(const TRect& rect, TBabCell* cell);
    void LayoutPropertyLines(const TRect& rect, TBabCell* cell);
    bool HasFocusNow();
    void TrackWLine(int x1, int y1, int x2, int y2);
    void NavigateKey_Async(TObject* data);
    // The row of the type-ahead search's winner in column theColumn of the root, searching from
    // theFrom to the last row and then from the first row to theFrom - 1; -1 when none matches.
    int FindTypeAheadRow(int theColumn, int theFrom, const String& theUpperText);
    // Press and hold: with AutoEditMode, the left button held still for 750 ms starts editing.
    void SlowStart(int X, int Y);
    void SlowStartTest(TObject* Sender);
    void BeginAutoDrag() override;
    void DoEndDrag(TObject* Target, int X, int Y) override;
    void MakeSureFocusedIsVisible_Async(TObject* data);

    TBabCell* fCurrentSortCol = nullptr;
    bool fCurrentSortUpNotDown = false;
    bool fEditing = false;

private:
    void Construct(TBabSimpleCellDataClass simpleClass, TBabGridCellDataClass gridClass);
    void OnAxisChange(TSingleEventListener*);
    void OnFocusedCellChange(TSingleEventListener*);
    void OnScrollBar(bool horizontal, TScrollCode code, int& pos);
    void UpdateOneBar(bool horizontal, int H0, int W0);
    void ClampLeftToShown(int from);
    void ClearDeferredSelection();
    // The layout part of a paint: first content, sizes, placing and the scroll bars.
    void LayOut();
    // Keeps the deepest focused cell loaded (its row and column), as the selection is kept.
    void HoldFocusedCell();

    std::unique_ptr<TLayoutProp> fDefaultContentLayoutProperty;
    std::unique_ptr<TBabGridCellForViewer> fBabGridCellForViewer;
    std::vector<std::unique_ptr<TSingleEventListener>> fListeners;
    TScrollbar_xo* fHorz = nullptr;
    TScrollbar_xo* fVert = nullptr;
    bool fHijackVerticalScroll = false;
    bool fHardViewParamsOutOfDate = true;
    bool fSoftViewParamsOutOfDate = true;
    bool fDoFirstGridInit = false;
    bool fDestroying = false;
    bool fInPaint = false;
    // An axis change has been handled (edit stopped, paint asked for) since the latest layout.
    bool fAxisChangePending = false;
    int fLayoutPasses = 0;
    int fSizePasses = 0;
    int fFontChanges = 0;

    TCustomImageList* fImageList = nullptr;
    bool fFocusRect_Grid = true;
    bool fFocusRect_Cell = true;
    bool fStartEditOnEnter = true;
    bool fStopEditOnFocusChange = true;
    bool fShowLinesTree = true;
    bool fAllowKeyNavigation = true;
    bool fAutoEditMode = false;
    TCursor fCursorGrid = crDefault;
    TDragMode fDragModeOverride = dmManual;
    TLayoutProp* fLastSeenLayoutProp = nullptr;
    std::vector<TBabCell*> fCellsThatNeedButtonsAndLines;

    // Mouse and keyboard state.
    TMMode fMouseMoveMode = mmNone;
    TPoint fMouseDownPoint;
    TBabCellGuard fMouseDownCell;
    TRect fOldTrack{-1, -1, -1, -1};
    TPoint fLatestKnownMousePos;
    TTimer* fSlowStartTimer = nullptr;
    TPoint fSlowStartPoint;
    bool fLeftDown = false;
    bool fMouseUp_Selection = false;
    TBabCellGuard fMouseUp_Selection_Cell;
    TShiftState fMouseUp_Selection_Shift;
    // The focused cell, held loaded so that focus survives scrolling away and back.
    TBabCellGuard fFocusGuard;
    // A typed character is on its way to the editor just opened: if the editor refuses it and
    // it comes back to the view, it goes no further.
    bool fForwardingChar = false;
    String fNaviString;
    TDateTime fNaviStringEditTime = 0;
    bool fVertWasVisible = false;

    // In-place editing.
    void CreateEditors();
    void HideEditors();
    TBabInplaceEditor* fInplaceEditor = nullptr;
    TBabInplaceComboEditor* fInplaceComboEditor = nullptr;
    TBabInplaceMemoEditor* fInplaceMemoEditor = nullptr;
    TBabInplaceBoolEditor* fInplaceBooleanEditor = nullptr;
    TBabInplaceDateTimeEditor* fInplaceDateTimeEditor = nullptr;
    TWinControl* fCurrentEditor = nullptr;
    TBabEditorType fEditorChoise = babETEdit;
    TBabCellGuard fEditBabSimpleCell;
    String fEditStartText;
    bool fInsideStopEditing = false;
    // The editor holds the cell's text (StartEditing filled it): only then may a stop commit it.
    bool fEditorOpen = false;
    bool fToggleCheckBoxAndEndEdit = false;
    bool fInplaceDateTimeClearStatesBetweenEdits = false;
};

// The grid view with its published properties; no behaviour of its own.
class TBabGridView : public TBabGridView_Custom {
public:
    using TBabGridView_Custom::TBabGridView_Custom;
};
