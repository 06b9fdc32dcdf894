// The grid view's life, layout and scrolling: when the layout runs, the draw rectangle, the
// scroll bars in step with the root's scroll position, the wheel and edge scrolling.
#include "gridengine/xoBabGridView.h"

#include "foundation/xoDoLater.h"
#include "platform/plAccessible.h"
#include "platform/plGraphics.h"
#include "platform/plMessages.h"

#include <algorithm>
#include <string>

// ---- cell data ------------------------------------------------------------------------------

namespace {
// Walks from the cell data to its cell, then to the root viewer grid cell, then to that root's
// viewer. It returns null when the data has no cell, the cell has no root, or the viewer is not a
// TBabGridView_Custom.
TBabGridView_Custom* ViewOf(TBabCellData* theData) {
    if (!theData->BabCell()) return nullptr;
    TBabGridCellForViewer* root = theData->BabCell()->GetViewerGridCell();
    return root ? dynamic_cast<TBabGridView_Custom*>(root->Viewer()) : nullptr;
}
} // namespace

// Hands the new string data to its view, which applies the default content layout and raises
// fInitContent. Data not attached to a view is left untouched.
void TBabSimpleCellStringData::InitContent() {
    if (TBabGridView_Custom* v = ViewOf(this)) v->InitContent(this);
}

// Stores the text and marks the cell altered. Only cells whose layout wraps text to fit go
// further: their height is cleared and the view's extents are marked out of date, so the next
// layout measures them again.
void TBabSimpleCellStringData::SetString(const String& v) {
    fString = v;
    TBabCell* cell = BabCell();
    if (cell) cell->MarkAltered();
    if (cell && cell->LayoutProp() && cell->LayoutProp()->WrapTextAndFit) {
        cell->SetCurrentHeight(0);
        if (TBabGridView_Custom* view = ViewOf(this)) view->RecalcExtents();
    }
}

// Sub-grid data goes to the view's initSubGridContent, which raises the application's
// fOninitSubGridContent; without a view nothing is raised.
void TBabSubGridCellData::InitContent() {
    if (TBabGridView_Custom* v = ViewOf(this)) v->initSubGridContent(this);
}

// ---- construction ---------------------------------------------------------------------------

TBabGridView_Custom::TBabGridView_Custom(TComponent* AOwner) : TxoOffscreenPaint(AOwner) {
    // Sets up the frame and colour, then lets Construct build everything else from the class's own
    // data classes.
    SetBorderStyle(bsSingle);
    SetBevelOuter(bvNone);
    SetBevelInner(bvNone);
    SetColor(clWindow);
    Construct(GetSimpleCellDataClass(), GetGridCellDataClass());
    // Must come after Construct, which is what creates fDefaultContentLayoutProperty. Content
    // cells then get at least 20 by 20 pixels, black front and font on the window colour, and no
    // font info.
    TLayoutProp* d = fDefaultContentLayoutProperty.get();
    d->MinHeight = 20;
    d->MinWidth = 20;
    d->FrontColor = clBlack;
    d->BackColor = clWindow;
    d->FontColor = clBlack;
    d->UseFontInfo = false;
}

// Same set-up as the other constructor but with caller-given data classes. The default content
// layout property keeps TLayoutProp's own initial values here, since none are assigned.
TBabGridView_Custom::TBabGridView_Custom(TComponent* AOwner, TBabSimpleCellDataClass theBabSimpleCellDataClass,
                                         TBabGridCellDataClass theBabGridCellDataClass)
    : TxoOffscreenPaint(AOwner) {
    SetBorderStyle(bsSingle);
    SetBevelOuter(bvNone);
    SetBevelInner(bvNone);
    SetColor(clWindow);
    Construct(theBabSimpleCellDataClass, theBabGridCellDataClass);
}

void TBabGridView_Custom::Construct(TBabSimpleCellDataClass simpleClass, TBabGridCellDataClass gridClass) {
    // Created first so that InitContent calls reached during the rest of the set-up find a default
    // layout. fDoFirstGridInit stays false until Init is called.
    fDefaultContentLayoutProperty = std::make_unique<TLayoutProp>();
    fDoFirstGridInit = false;
    CreateEditors();
    TCharSet keys;
    // These key codes are handed to SetCatchSpecialChars as the keys the view catches for itself.
    for (unsigned char k : {13, 37, 38, 39, 40, 43, 113}) keys.Include(k);
    SetCatchSpecialChars(keys);
    fBabGridCellForViewer = std::make_unique<TBabGridCellForViewer>(this, simpleClass, gridClass);
    SetTabStop(true);
    TBabGridCellForViewer* root = fBabGridCellForViewer.get();
    // Each subscription is kept in fListeners. The destructor clears that list before it frees the
    // root, so no root event can reach a half-destroyed view.
    auto listen = [this](TEvent* e, TOnEvent h) {
        fListeners.push_back(std::make_unique<TSingleEventListener>(e, std::move(h), false));
    };
    listen(root->AxisChangeEvent(), [this](TSingleEventListener* l) { OnAxisChange(l); });
    listen(root->TopLeftChangedEvent(), [this](TSingleEventListener*) { TopLeftChanged(); });
    listen(root->FocusedCellChangeEvent(), [this](TSingleEventListener* l) { OnFocusedCellChange(l); });
    listen(root->UserSizeEvent(), [this](TSingleEventListener* l) {
        UserSizeChanged(dynamic_cast<TAxisContentItem*>(l->CallingMessage()));
    });
    // Checks Gone again after the accessibility notification, because the view may be freed during
    // it. When Raise reports false for the cell-selection handler, the general selection handler
    // is not called.
    listen(root->SelectionChangeEvent(), [this](TSingleEventListener* l) {
        if (Gone()) return;
        Invalidate();
        xo::NotifyAccessibleSelection(this);
        if (Gone()) return;
        if (fOnCellSelectionChanged &&
            !Raise([&] { fOnCellSelectionChanged(this, dynamic_cast<TBabCell*>(l->CallingMessage())); }))
            return;
        if (fOnSelectionChanged) Raise([&] { fOnSelectionChanged(this); });
    });
    // Two bars are made, horizontal first, both hidden and parented to the view. They have no
    // owner, so the destructor deletes them itself. Each bar's scroll goes to OnScrollBar together
    // with its orientation.
    for (bool horizontal : {true, false}) {
        auto* bar = new TScrollbar_xo(nullptr);
        bar->SetTabStop(false);
        bar->SetKind(horizontal ? sbHorizontal : sbVertical);
        bar->SetVisible(false);
        bar->SetParent(this);
        bar->SetOnScroll([this, horizontal](TObject*, TScrollCode code, int& pos) { OnScrollBar(horizontal, code, pos); });
        (horizontal ? fHorz : fVert) = bar;
    }
    // Both parts of the layout start out of date, so the first paint runs a full layout.
    fHardViewParamsOutOfDate = true;
    fSoftViewParamsOutOfDate = true;
    // Created disabled with a 750 ms interval and owned by the view; the destructor deletes it.
    fSlowStartTimer = new TTimer(nullptr);
    fSlowStartTimer->SetEnabled(false);
    fSlowStartTimer->SetInterval(750);
    fSlowStartTimer->SetOnTimer([this](TObject* s) { SlowStartTest(s); });
    // The root's measuring and rectangle hooks are forwarded to the view's own members, which
    // descendants can override.
    root->SetOnMeasureHeight([this](TBabGridCell* c, TBabCell* cell, int& h) { _OnMeasureHeight(c, cell, h); });
    root->SetOnCellRectTampering([this](TBabGridCell* c, TBabCell* cell, TRect& r) { OnCellRectTampering(c, cell, r); });
    root->SetOnScaleRect([this](TRect& r) { _OnScaleRect(r); });
    // The calls of the engine that may reach the application's handlers hold the view: a handler
    // that frees it (or its form) leaves it whole until the engine's operation has unwound (it
    // goes from the event loop), and once it is gone they reach the application no more.
    root->SetOnCheckCellGrouping([this](TBabCell* a, TBabCell* b) {
        xo::TComponentHold hold(this);
        return !Gone() && _OnCheckCellGrouping(a, b);
    });
    root->SetOnVirtualLoad([this](TBabGridCell* c, TAxisContentItem* i, bool r) {
        xo::TComponentHold hold(this);
        _OnVirtualLoad(c, i, r);
    });
    root->SetOnVirtualUnLoad([this](TBabGridCell* c, TAxisContentItem* i, bool r, bool p, bool& can) {
        xo::TComponentHold hold(this);
        _OnVirtualUnLoad(c, i, r, p, can);
    });
    root->SetOnKeepAfterUnloadCheck([this](TBabGridCell* c, TAxisContentItem* i, bool r, bool& k) {
        xo::TComponentHold hold(this);
        _OnKeepAfterUnLoad(c, i, r, k);
    });
    root->SetOnUnloadIntervall([this](TBabGridCell* c, TAxisContentItem* i, bool r, int& a, int& b) {
        xo::TComponentHold hold(this);
        _OnUnloadIntervall(c, i, r, a, b);
    });
    root->SetOnDeleteOfUnloaded([this](TBabGridCell* c, bool r, int& a, int& b) {
        xo::TComponentHold hold(this);
        _OnDeleteOfUnloaded(c, r, a, b);
    });
    // A descendant's OnCellDeInit is the application's: once the view is gone only the view's
    // own part runs.
    root->SetOnCellDeInit([this](TBabCell* cell) {
        // The qualified call skips virtual dispatch, so only the base part runs, clearing the
        // view's own references to the cell.
        if (fDestroying || Gone()) return TBabGridView_Custom::OnCellDeInit(cell);
        xo::TComponentHold hold(this);
        OnCellDeInit(cell);
    });
    // Lets the root ask whether the view is ending, so it can stop calling into it.
    root->SetOnViewerGone([this] { return Gone(); });
    Invalidate();
}

TBabGridView_Custom::~TBabGridView_Custom() {
    // Set first: callbacks set off while the view tears itself down, such as OnAxisChange and
    // OnCellDeInit, test it and return early.
    fDestroying = true;
    delete fSlowStartTimer;
    fSlowStartTimer = nullptr;
    // Cancels posted calls so that they never run on a freed view.
    TDoLater::NeverMind(MakeMethod(this, &TBabGridView_Custom::MakeSureFocusedIsVisible_Async));
    TDoLater::NeverMind(MakeMethod(this, &TBabGridView_Custom::NavigateKey_Async));
    fMouseDownCell.Release();
    fMouseUp_Selection_Cell.Release();
    fFocusGuard.Release();
    fEditing = false;
    fEditBabSimpleCell.Release();
    for (TWinControl* e : std::initializer_list<TWinControl*>{fInplaceEditor, fInplaceComboEditor, fInplaceMemoEditor,
                                                              fInplaceBooleanEditor, fInplaceDateTimeEditor})
        delete e;
    fInplaceEditor = nullptr;
    fInplaceComboEditor = nullptr;
    fInplaceMemoEditor = nullptr;
    fInplaceBooleanEditor = nullptr;
    fInplaceDateTimeEditor = nullptr;
    fCurrentEditor = nullptr;
    // Listeners go before the root, and the root before the bars, so events raised while the root
    // is freed reach no listener.
    fListeners.clear();
    fBabGridCellForViewer.reset();
    delete fHorz;
    delete fVert;
    fHorz = fVert = nullptr;
}

// Drops the view's references to a cell that is being de-initialised: the sort column pointer, and
// the pending mouse-up selection when its held cell is this one.
void TBabGridView_Custom::OnCellDeInit(TBabCell* cell) {
    if (cell == fCurrentSortCol) fCurrentSortCol = nullptr;
    if (cell == fMouseUp_Selection_Cell.Cell()) fMouseUp_Selection = false;
}

// ---- marking --------------------------------------------------------------------------------

void TBabGridView_Custom::Init() {
    // The flag is used once by the next LayOut, which then calls initSubGridContent for the root's
    // sub-grid data.
    fDoFirstGridInit = true;
    Invalidate();
}

void TBabGridView_Custom::RecalcExtents() {
    // Marks sizes as stale. The next LayOut recalculates them and then also redoes the visible
    // area and the bars.
    fHardViewParamsOutOfDate = true;
    Invalidate();
}

void TBabGridView_Custom::SetImageList(TCustomImageList* v) {
    // Images change cell sizes, so the extents are recalculated.
    fImageList = v;
    RecalcExtents();
}

void TBabGridView_Custom::OnAxisChange(TSingleEventListener*) {
    if (fDestroying || Gone()) return;
    xo::NotifyAccessibleRowsChanged(this);
    if (Gone()) return;
    if (fInPaint) {
        // Rows and columns the layout itself loads or unloads (and the content of nested grids
        // made for them) are measured by that same pass: marking the layout out of date again
        // here would repaint for ever, and stop every edit at the next paint.
        if (fOnAxisChanged) Raise([&] { fOnAxisChanged(this); });
        return;
    }
    // Rows added one after another: the first change stops an edit, marks the layout out of date
    // and asks for a paint; the ones after it, until the next layout, have nothing more to do.
    if (fAxisChangePending && fHardViewParamsOutOfDate && !fEditing) {
        if (fOnAxisChanged) Raise([&] { fOnAxisChanged(this); });
        return;
    }
    {
        // The hold keeps the view whole while StopEditing may reach application code that frees
        // it.
        xo::TComponentHold hold(this);
        StopEditing();
        if (Gone()) return;
    }
    fHardViewParamsOutOfDate = true;
    Invalidate();
    fAxisChangePending = true;
    // Last: the handler may free the view.
    if (fOnAxisChanged) Raise([&] { fOnAxisChanged(this); });
}

// Scrolling changes only what is visible, not the sizes, so only the soft part is marked. A false
// result from the handler's Raise skips the repaint.
void TBabGridView_Custom::TopLeftChanged() {
    if (IsPrinting() || fDestroying || Gone()) return;
    fSoftViewParamsOutOfDate = true;
    if (fOnTopLeftChanged && !Raise([&] { fOnTopLeftChanged(this); })) return;
    Invalidate();
}

// A resize changes the draw rectangle but not the cell sizes, so only the visible area and the
// bars are redone.
void TBabGridView_Custom::DoGridResize() {
    if (Gone()) return;
    fSoftViewParamsOutOfDate = true;
    Invalidate();
    if (fOnGridResize) Raise([&] { fOnGridResize(this); });
}

// True once the component hold reports this view as ending.
bool TBabGridView_Custom::Gone() const {
    return xo::TComponentHold::Ending(this);
}

void TBabGridView_Custom::WMSize(TWMSize& Message) {
    TxoOffscreenPaint::WMSize(Message);
    // The root is null before Construct creates it and after the destructor frees it; resizes
    // outside that span are ignored.
    if (fBabGridCellForViewer) DoGridResize();
}

// Keeps fFocusGuard holding the cell that is focused down the nested grids. The same cell is kept
// as is; otherwise the old hold is released and the new cell, if there is one, is held.
void TBabGridView_Custom::HoldFocusedCell() {
    TBabCell* f = MainGrid()->FocusedCellDownTrack();
    if (f && f == fFocusGuard.Cell()) return;
    fFocusGuard.Release();
    if (f) fFocusGuard.Add(f);
}

void TBabGridView_Custom::OnFocusedCellChange(TSingleEventListener*) {
    if (fDestroying || Gone()) return;
    xo::TComponentHold hold(this);
    HoldFocusedCell();
    StopEditing();
    if (Gone()) return;
    // Posted rather than run here, so it happens after this event unwinds. The posted call lays
    // out first, so the bars reflect the current page.
    TDoLater::DoLater(MakeMethod(this, &TBabGridView_Custom::MakeSureFocusedIsVisible_Async), nullptr);
    if (fOnTopLeftChanged && !Raise([&] { fOnTopLeftChanged(this); })) return;
    Invalidate();
    FocusChanged(MainGrid()->FocusedCell());
    if (!Gone()) xo::NotifyAccessibleFocus(this);
}

void TBabGridView_Custom::MakeSureFocusedIsVisible_Async(TObject*) {
    // The layout must know the current page before the bars can be positioned.
    LayOutNow();
    MakeSureFocusedIsVisible();
}

void TBabGridView_Custom::BeginUpdate() {
    TxoOffscreenPaint::BeginUpdate();
    MainGrid()->BeginUpdate();
}

void TBabGridView_Custom::EndUpdate() {
    MainGrid()->EndUpdate();
    TxoOffscreenPaint::EndUpdate();
}

// ---- layout ---------------------------------------------------------------------------------

void TBabGridView_Custom::ClampLeftToShown(int from) {
    // Moves Left onto a shown column, searching forward from `from` first and then backward.
    // Example: for columns 0 to 4 with from = 2 and column 2 hidden, Left becomes 3; if 2, 3 and 4
    // are all hidden and 1 is shown, Left becomes 1. When `from` is out of range or every column
    // is hidden, Left is left unchanged.
    TBabGridCellForViewer* root = MainGrid();
    TAxisContentList* x = root->AxisContentListX();
    const int n = x->Count();
    if (from < 0 || from >= n) return;
    for (int i = from; i < n; ++i) {
        TAxisContentItem* it = x->Items(i);
        if (it && !it->Hide()) {
            root->SetLeft(i);
            return;
        }
    }
    for (int i = from; i >= 0; --i) {
        TAxisContentItem* it = x->Items(i);
        if (it && !it->Hide()) {
            root->SetLeft(i);
            return;
        }
    }
}

void TBabGridView_Custom::HardViewParamsUpdate() {
    // Recalculates all sizes, then re-clamps Left, since the column at Left may now be hidden.
    ++fSizePasses;
    TBabGridCellForViewer* root = MainGrid();
    root->CalculateSizes();
    ClampLeftToShown(root->Left());
}

void TBabGridView_Custom::SoftViewParamsUpdate() {
    ++fLayoutPasses;
    // Any open editor would sit over stale cell rectangles, so editing stops first. Updating the
    // bars may then show or hide them, which changes the draw rectangle.
    StopEditing();
    MainGrid()->CalcVisibleArea(GetDrawRect());
    UpdateScrollbars();
}

void TBabGridView_Custom::LayOut() {
    TBabGridCellForViewer* root = MainGrid();
    if (fDoFirstGridInit) {
        fDoFirstGridInit = false;
        if (auto* d = dynamic_cast<TBabSubGridCellData*>(root->BabCellData())) initSubGridContent(d);
    }
    // Cleared so that the first axis change after this layout again takes OnAxisChange's full
    // path.
    fAxisChangePending = false;
    if (fHardViewParamsOutOfDate) {
        fHardViewParamsOutOfDate = false;
        HardViewParamsUpdate();
        // New sizes change what fits in the draw rectangle, so the visible area must be redone
        // too.
        fSoftViewParamsOutOfDate = true;
    }
    // The bars may change the draw rectangle once (a bar appears): lay out again then, so that the
    // cells never run under a bar. Two rounds settle it, as each bar only appears once.
    for (int round = 0; round < 3 && fSoftViewParamsOutOfDate; ++round) {
        fSoftViewParamsOutOfDate = false;
        const TRect before = GetDrawRect();
        SoftViewParamsUpdate();
        if (GetDrawRect() != before) fSoftViewParamsOutOfDate = true;
    }
    // Cleared even when the last round still moved the rectangle, so that the next paint does not
    // start the rounds again.
    fSoftViewParamsOutOfDate = false;
}

void TBabGridView_Custom::LayOutNow() {
    // Skips re-entry while a layout or paint is running, and skips printing, destruction and a
    // layout with nothing out of date.
    if (fInPaint || IsPrinting() || fDestroying) return;
    if (!fHardViewParamsOutOfDate && !fSoftViewParamsOutOfDate && !fDoFirstGridInit) return;
    // Setting fInPaint makes axis changes raised by this layout take OnAxisChange's in-paint
    // branch. The TEnd guard clears it again even if the layout throws.
    fInPaint = true;
    struct TEnd {
        bool& f;
        ~TEnd() { f = false; }
    } end{fInPaint};
    LayOut();
    // The cells' rectangles come from the drawing walk: walk without drawing; the paint follows.
    MainGrid()->Draw(GetDrawRect(), [](const TRect&, TBabCell*, TBabDrawStateSet) {});
    Invalidate();
}

void TBabGridView_Custom::OffscreenPaint() {
    // Same re-entry guard as LayOutNow; a paint raised from inside the layout or drawing does
    // nothing.
    if (fInPaint) return;
    fInPaint = true;
    struct TEnd {
        bool& f;
        ~TEnd() { f = false; }
    } end{fInPaint};
    TBabGridCellForViewer* root = MainGrid();
    LayOut();
    // Per-paint state is reset before the draw, so that nothing from an earlier paint carries
    // over.
    fCellsThatNeedButtonsAndLines.clear();
    fLastSeenLayoutProp = nullptr;
    fFontChanges = 0;
    if (IsPrinting()) PrintResizeFont();
    root->Draw(GetDrawRect(), [this](const TRect& r, TBabCell* c, TBabDrawStateSet s) { OnDrawBabCell(r, c, s); });
    DrawButtonsAndLines();
    if (IsPrinting()) {
        // The printed draw left the cells' rectangles at the print's scale: lay out again for the
        // screen before the next hit test or paint.
        fSoftViewParamsOutOfDate = true;
        Invalidate();
    }
    // The focus frame is drawn 1 pixel inside the draw rectangle on every side. This happens only
    // on screen, while the view has focus and fFocusRect_Grid is set.
    if (HasFocusNow() && !IsPrinting() && fFocusRect_Grid) {
        TRect r = GetDrawRect();
        r.Left += 1;
        r.Top += 1;
        r.Right -= 1;
        r.Bottom -= 1;
        DrawFocusRect(r);
    }
}

TRect TBabGridView_Custom::GetDrawRect() {
    // The client area (inside the border) is where the cells go.
    TRect r(0, 0, ClientWidth(), ClientHeight());
    // Example: with a 300 by 200 client area and both bars 17 pixels thick, the rectangle is
    // 0,0,283,183. A hijacked vertical bar takes no width, and a print uses the whole client area.
    if (!IsPrinting()) {
        if (fHorz && fHorz->Visible()) r.Bottom -= fHorz->Height();
        if (fVert && fVert->Visible() && !fHijackVerticalScroll) r.Right -= fVert->Width();
    }
    // Keeps the rectangle from going negative when the client area is smaller than a bar.
    r.Right = std::max(r.Right, 0);
    r.Bottom = std::max(r.Bottom, 0);
    return r;
}

bool TBabGridView_Custom::DecideScrollVisible(TScrollBar* bar) {
    // Example: with Max 10, a page of 8 gives true and a page of 9 gives false; a page of 0 always
    // gives false.
    return bar->PageSize() > 0 && bar->PageSize() < bar->Max() - 1;
}

bool TBabGridView_Custom::GridScrollVisibleHorizontal() const { return fHorz && fHorz->Visible(); }
bool TBabGridView_Custom::GridScrollVisibleVertical() const { return fVert && fVert->Visible(); }

void TBabGridView_Custom::HijackVerticalScroll(bool theTruth) {
    fHijackVerticalScroll = theTruth;
    // When released, the vertical bar is parented back to the view in case it was moved elsewhere.
    if (!theTruth && fVert->Parent() != this) fVert->SetParent(this);
    UpdateScrollbars();
}

void TBabGridView_Custom::UpdateOneBar(bool horizontal, int H0, int W0) {
    (void)H0;
    (void)W0;
    TBabGridCellForViewer* root = MainGrid();
    TScrollbar_xo* bar = horizontal ? fHorz : fVert;
    TAxisContentList* axis = horizontal ? root->AxisContentListX() : root->AxisContentListY();
    const int fixed = horizontal ? root->FixedCols() : root->FixedRows();
    const int visibleCount = horizontal ? root->VisibleColCount() : root->VisibleRowCount();
    const int scroll = horizontal ? root->Left() : root->Top();
    // Bar values count only items that are not hidden. Example: 12 items, 2 hidden and 1 fixed
    // give n = 10, mn = 1 and mx = 9. With 5 visible items, the page is 4 and the page size is
    // min(4, 9) = 4.
    const int n = axis->Count() - axis->HiddenRowCount();
    const int mn = fixed;
    const int mx = std::max(n - 1, mn);
    const int page = std::max(visibleCount - fixed, 1);
    const int position = std::clamp(root->Convert_TrueIndexToVisible(axis, scroll), mn, mx);
    bar->SetParams(position, mn, mx);
    bar->SetPageSize(std::min(page, mx - mn + 1));
    if (bar->Max() != mx || bar->Min() != mn || bar->Position() != position)
        throw Exception(std::to_string(mx) + std::to_string(bar->Max()));
    bool lastShown;
    if (horizontal)
        lastShown = root->LastColumnShow() ||
                    (GetExpandLastColumnIfShort() && root->BrokenColumn() == root->VisibleColCount() - 1);
    else
        lastShown = root->LastRowShow();
    // The bar is hidden only when the view is scrolled to the start and the last item is shown,
    // that is, when everything fits.
    const bool visible = !(position <= mn && lastShown);
    bar->SetLargeChange(visibleCount <= 0 ? 1 : page);
    const bool was = bar->Visible();
    // While the vertical scroll is hijacked, this bar's visibility is not changed here.
    if (!(horizontal == false && fHijackVerticalScroll)) bar->SetVisible(visible);
    // A shown bar is moved so that the scroll index lies in its page. A hidden bar resets
    // scrolling to the first non-fixed item; for columns this goes through ClampLeftToShown so
    // that Left lands on a shown column.
    if (visible) {
        SetScrollbarPosition(bar, position);
    } else if (horizontal) {
        ClampLeftToShown(fixed);
    } else {
        root->SetTop(fixed);
    }
    // Only the vertical bar reports a change of visibility, and only when it actually changed.
    if (!horizontal && was != bar->Visible() && fOnVerticalScrollVisibilityChanged)
        Raise([&] { fOnVerticalScrollVisibilityChanged(this); });
}

void TBabGridView_Custom::UpdateScrollbars() {
    if (IsPrinting() || !fHorz || !fVert) return;
    // H0 and W0 are where the bars start: the client area less the default bar thickness. Both
    // bars are first decided, then placed.
    const int cw = ClientWidth(), ch = ClientHeight();
    const int hh = TScrollBar::DefaultExtent(), vw = TScrollBar::DefaultExtent();
    const int H0 = ch - hh, W0 = cw - vw;
    UpdateOneBar(true, H0, W0);
    UpdateOneBar(false, H0, W0);
    // Placement: the bars share the corner only when both show.
    const bool vertShown = fVert->Visible() && !fHijackVerticalScroll;
    const bool horzShown = fHorz->Visible();
    // Example: with a 300 by 200 client area and a thickness of 17, the horizontal bar sits at
    // 0,183 and is 283 wide when the vertical bar shows, otherwise 300. The vertical bar sits at
    // 283,0 and is 183 high when the horizontal bar shows, otherwise 200.
    fHorz->SetBounds(0, H0, vertShown ? W0 : cw, hh);
    SetHorzInset(vertShown ? vw : 0);
    SetVertInset(horzShown ? hh : 0);
    if (!fHijackVerticalScroll) fVert->SetBounds(W0, 0, vw, horzShown ? H0 : ch);
}

// ---- scrolling ------------------------------------------------------------------------------

void TBabGridView_Custom::OnScrollBar(bool horizontal, TScrollCode, int& pos) {
    TScrollbar_xo* bar = horizontal ? fHorz : fVert;
    // Keeps the page from running past Max. Example: with Max 9 and a page of 4, pos is limited to
    // 6. The visible index is then turned back into a true index for the root.
    const int page = std::max(bar->PageSize(), 1);
    if (pos + page - 1 > bar->Max()) pos = std::max(bar->Min(), bar->Max() - page + 1);
    TBabGridCellForViewer* root = MainGrid();
    if (horizontal)
        root->SetLeft(root->Convert_VisibleIndexToTrue(root->AxisContentListX(), pos));
    else
        root->SetTop(root->Convert_VisibleIndexToTrue(root->AxisContentListY(), pos));
}

void TBabGridView_Custom::SetScrollbarPosition(TScrollBar* theBar, int theIndex) {
    // Scrolls just enough that theIndex is in the page. Example with pos 3 and page 5: an index of
    // 2 gives 2; an index of 9 gives 9 - 5 + 2 = 6; an index of 5 changes nothing. Without an
    // OnScroll handler it does nothing.
    if (!theBar || !theBar->OnScroll()) return;
    const int pos = theBar->Position();
    const int page = std::max(theBar->PageSize(), 1);
    int newPos;
    if (pos >= theIndex)
        newPos = std::max(theIndex, theBar->Min());
    else if (theIndex >= pos + page - 1)
        newPos = theIndex - page + 2;
    else
        return;
    newPos = std::clamp(newPos, theBar->Min(), theBar->Max());
    if (newPos == pos) {
        // Still tell the handler: the grid's scroll position may lag behind the bar's.
    }
    // The handler may adjust p, as OnScrollBar does to keep the page inside Max; the bar then
    // takes the adjusted value.
    int p = newPos;
    theBar->OnScroll()(theBar, scPosition, p);
    theBar->SetPosition(p);
}

void TBabGridView_Custom::MakeSureFocusedIsVisible() {
    TBabGridCellForViewer* root = MainGrid();
    // Needs a focused cell with both axis items. Only bars that are shown are moved.
    TBabCell* f = root->FocusedCell();
    if (!f || !f->AxisContentItemX() || !f->AxisContentItemY()) return;
    if (fHorz->Visible())
        SetScrollbarPosition(fHorz, root->Convert_TrueIndexToVisible(root->AxisContentListX(), f->AxisContentItemX()->ListIndex()));
    if (fVert->Visible())
        SetScrollbarPosition(fVert, root->Convert_TrueIndexToVisible(root->AxisContentListY(), f->AxisContentItemY()->ListIndex()));
}

void TBabGridView_Custom::WMMouseWheel(TWMMouseWheel& Message) {
    TxoOffscreenPaint::WMMouseWheel(Message);
    HandleExternalWheelScroll(Message);
}

void TBabGridView_Custom::HandleExternalWheelScroll(TWMMouseWheel& Message) {
    // Each notch moves one item. Up passes Position - 1; down passes Position + page - 1, which
    // SetScrollbarPosition turns into Position + 1 (with pos 3 and page 5: 7 - 5 + 2 = 4). Without
    // a vertical bar the view scrolls by direction instead. The result of 1 marks the message as
    // handled.
    const int delta = Message.WheelDelta();
    if (delta > 0) {
        if (fVert->Visible())
            SetScrollbarPosition(fVert, fVert->Position() - 1);
        else
            Scroll(babdirUp);
    } else if (delta < 0) {
        if (fVert->Visible())
            SetScrollbarPosition(fVert, fVert->Position() + std::max(fVert->PageSize(), 1) - 1);
        else
            Scroll(babdirDown);
    }
    Message.SetResult(1);
}

void TBabGridView_Custom::PossibleScroll(TScrollDirection direction) {
    // Edge scrolling uses the same single-item steps as PublicScroll.
    PublicScroll(direction);
}

void TBabGridView_Custom::PublicScroll(TScrollDirection direction) {
    // Steps one item with the same arithmetic as the wheel. A direction whose bar is hidden does
    // nothing.
    TScrollBar* bar = (direction == tsdUp || direction == tsdDown) ? fVert : fHorz;
    if (!bar->Visible()) return;
    if (direction == tsdUp || direction == tsdLeft)
        SetScrollbarPosition(bar, bar->Position() - 1);
    else
        SetScrollbarPosition(bar, bar->Position() + std::max(bar->PageSize(), 1) - 1);
}

// ---- texts and application hooks ------------------------------------------------------------

String TBabGridView_Custom::GetText(TBabCell* aBabCell) {
    // Only string cell data has text; a null cell or any other kind gives an empty string.
    if (!aBabCell) return String();
    auto* d = dynamic_cast<TBabSimpleCellStringData*>(aBabCell->BabCellData());
    return d ? d->Value() : String();
}

void TBabGridView_Custom::SetText(TBabCell* aBabCell, const String& Value) {
    if (!aBabCell) return;
    // Other kinds of cell data are ignored and nothing is repainted.
    if (auto* d = dynamic_cast<TBabSimpleCellStringData*>(aBabCell->BabCellData())) {
        d->SetString(Value);
        Invalidate();
    }
}

void TBabGridView_Custom::initSubGridContent(TBabSubGridCellData* data) {
    if (fOninitSubGridContent) Raise([&] { fOninitSubGridContent(this, data); });
}

void TBabGridView_Custom::InitContent(TBabSimpleCellStringData* data) {
    TBabCell* cell = data->BabCell();
    // Non-fixed cells all share the one view-owned default layout; fixed cells keep their own.
    if (cell && !cell->IsFixed()) cell->SetLayoutProp(fDefaultContentLayoutProperty.get());
    if (fInitContent) Raise([&] { fInitContent(this, data); });
}

void TBabGridView_Custom::_OnVirtualLoad(TBabGridCell* caller, TAxisContentItem* item, bool isRow) {
    if (fOnVirtualLoad) Raise([&] { fOnVirtualLoad(caller, item, isRow); });
}

void TBabGridView_Custom::_OnVirtualUnLoad(TBabGridCell* caller, TAxisContentItem* item, bool isRow, bool perform,
                                           bool& canUnload) {
    if (fOnVirtualUnLoad) Raise([&] { fOnVirtualUnLoad(caller, item, isRow, perform, canUnload); });
}

int TBabGridView_Custom::GetWidthOffAxisContentItemForHeightCalculation(TBabGridCell*, TAxisContentItem* item) {
    // The height of wrapped content is measured against the item's user size, or 0 without an
    // item.
    return item ? item->UserSize() : 0;
}

void TBabGridView_Custom::SetGridCursor(TCursor cursor) {
    if (Cursor() != cursor) SetCursor(cursor);
}

void TBabGridView_Custom::DoButtonAction(TBabCell* cell) {
    if (!cell) return;
    // For a grid cell the action goes to its focused cell; a grid with no focused cell gets no
    // action.
    if (TBabGridCell* g = cell->AsGridCell()) cell = g->FocusedCell();
    if (!cell) return;
    if (fOnButtonClick && !Raise([&] { fOnButtonClick(this, cell); })) return;
    Invalidate();
}

// Without a handler, each hook gives a fixed answer: not expanded, terminal, no parent, has
// children, inset 0, and may modify.
bool TBabGridView_Custom::IsButtonExpanded(TBabCell* cell) {
    return fOnIsButtonExpanded ? Ask(false, [&] { return fOnIsButtonExpanded(this, cell); }) : false;
}
bool TBabGridView_Custom::IsButtonTerminal(TBabCell* cell) {
    return fOnIsButtonTerminal ? Ask(true, [&] { return fOnIsButtonTerminal(this, cell); }) : true;
}
TBabCell* TBabGridView_Custom::GetParentButtonCell(TBabCell* cell) {
    return fOnGetParentButtonCell ? Ask<TBabCell*>(nullptr, [&] { return fOnGetParentButtonCell(this, cell); }) : nullptr;
}
bool TBabGridView_Custom::ButtonHasNonHiddenChildren(TBabCell* cell) {
    return fOnButtonHasNonHiddenChildren ? Ask(true, [&] { return fOnButtonHasNonHiddenChildren(this, cell); }) : true;
}
int TBabGridView_Custom::CellInset(TBabCell* cell) {
    return fOnCellInset ? Ask(0, [&] { return fOnCellInset(this, cell); }) : 0;
}
bool TBabGridView_Custom::EditorCanModify(TBabCell* cell) {
    return fOnEditorCanModify ? Ask(false, [&] { return fOnEditorCanModify(this, cell); }) : true;
}

