// The page control and its tab sheets: pages in order, the active page, the tab row drawn by
// the platform, and the user's change of page by mouse and keys.
#include "platform/internal/plPaintGlue.h"
#include "platform/plComCtrls.h"

#include "platform/plGraphics.h"

#include <algorithm>

namespace {
constexpr int kTabPadding = 6; // each side of a caption
constexpr int kTabRise = 2;    // the active tab stands this much taller and wider
// Left edge, in pixels, of the first tab in the tab row.
constexpr int kFirstTabLeft = 2;
constexpr int kPageFrame = 2; // the raised frame around the page area
} // namespace

// ---- TPageControl ---------------------------------------------------------------------------
TPageControl::TPageControl(TComponent* AOwner) : TCustomControl(AOwner) {
    // No double clicks: a quick second click on another tab is a click of its own.
    SetControlStyle({csAcceptsControls, csCaptureMouse, csClickEvents, csOpaque});
    // The default size of a new page control.
    fWidth = 289;
    fHeight = 193;
    SetColor(clBtnFace);
    SetTabStop(true);
}

TPageControl::~TPageControl() {
    Destroying();
    // The sheets are children and go with the window; they must not report back to a page
    // control that is ending.
    for (TTabSheet* p : fPages) p->fPageControl = nullptr;
    // With the list empty and no active page, nothing can reach the sheets while the control goes.
    fPages.clear();
    fActivePage = nullptr;
}

TTabSheet* TPageControl::Pages(int Index) const {
    // An out-of-range index gives nullptr, so SetActivePageIndex(-1) leaves no page active.
    return Index >= 0 && size_t(Index) < fPages.size() ? fPages[size_t(Index)] : nullptr;
}

int TPageControl::ActivePageIndex() const {
    auto it = std::find(fPages.begin(), fPages.end(), fActivePage);
    // -1 when no page is active.
    return it == fPages.end() ? -1 : int(it - fPages.begin());
}

void TPageControl::SetActivePageIndex(int Value) { SetActivePage(Pages(Value)); }

void TPageControl::SetActivePage(TTabSheet* Page) {
    // A page of another control counts as nullptr, which hides the current page. This path fires
    // no OnChanging or OnChange events; ChangeActivePage does.
    if (Page && Page->fPageControl != this) Page = nullptr;
    if (Page == fActivePage) return;
    TTabSheet* old = fActivePage;
    // The new page shows before the old one hides, so the area is never empty in between.
    fActivePage = Page;
    if (Page) {
        // The sheets overlap in the same area, so the new one is raised above its siblings.
        Page->BringToFront();
        Page->ShowAsPage(true);
    }
    if (old) old->ShowAsPage(false);
    Invalidate();
}

// Searches the pages cyclically from CurPage's index. For example, with 3 pages and CurPage at
// index 2, forward gives index 0.
TTabSheet* TPageControl::FindNextPage(TTabSheet* CurPage, bool GoForward, bool CheckTabVisible) const {
    const int n = int(fPages.size());
    if (n == 0) return nullptr;
    auto it = std::find(fPages.begin(), fPages.end(), CurPage);
    // When CurPage is not in the list, the search starts just outside the ends, so the first step
    // lands on index 0 going forward, or n - 1 going back.
    int start = it == fPages.end() ? (GoForward ? n - 1 : 0) : int(it - fPages.begin());
    int i = start;
    // The n-th step comes back to the start itself. A page that is the only visible one is
    // therefore returned, and nullptr comes only when no tab passes the check.
    for (int k = 0; k < n; ++k) {
        i = GoForward ? (i + 1) % n : (i + n - 1) % n;
        TTabSheet* p = fPages[size_t(i)];
        if (!CheckTabVisible || p->fTabVisible) return p;
    }
    return nullptr;
}

void TPageControl::SelectNextPage(bool GoForward) {
    TTabSheet* next = FindNextPage(fActivePage, GoForward, true);
    // Only visible tabs are candidates, and the change goes through the handlers, which can veto
    // it.
    if (next && next != fActivePage) ChangeActivePage(next);
}

bool TPageControl::CanChange() {
    bool allow = true;
    // The handler vetoes a change by setting allow to false.
    if (fOnChanging) fOnChanging(this, allow);
    return allow;
}

void TPageControl::Change() {
    if (fOnChange) fOnChange(this);
}

// The user's path for changing the page. It returns false for nullptr, the page that is already
// active, a page of another control, a vetoed change, or a page that is gone.
bool TPageControl::ChangeActivePage(TTabSheet* Page) {
    if (!Page || Page == fActivePage || Page->fPageControl != this) return false;
    if (!CanChange()) return false;
    // A changing handler may have freed or moved the page.
    if (std::find(fPages.begin(), fPages.end(), Page) == fPages.end()) return false;
    SetActivePage(Page);
    Change();
    return true;
}

// ---- pages ----------------------------------------------------------------------------------
void TPageControl::InsertPage(TTabSheet* Page) {
    // New pages go at the end.
    fPages.push_back(Page);
    // A page control shows a page whenever it has one.
    if (!fActivePage) SetActivePage(Page);
    else Page->ShowAsPage(false);
    TabsChanged();
}

void TPageControl::RemovePage(TTabSheet* Page) {
    auto it = std::find(fPages.begin(), fPages.end(), Page);
    if (it == fPages.end()) return;
    const bool wasActive = Page == fActivePage;
    // The next page is found before the erase, because FindNextPage needs the page in the list.
    // When no other tab is visible, it returns Page itself, and the control is left with no active
    // page.
    TTabSheet* next = wasActive ? FindNextPage(Page, true, true) : nullptr;
    fPages.erase(it);
    if (wasActive) {
        fActivePage = nullptr;
        if (next && next != Page && !ComponentState().Contains(csDestroying)) SetActivePage(next);
    }
    TabsChanged();
}

void TPageControl::MovePage(TTabSheet* Page, int NewIndex) {
    auto it = std::find(fPages.begin(), fPages.end(), Page);
    if (it == fPages.end()) return;
    fPages.erase(it);
    // The index is clamped after the removal. For example, 10 with four remaining pages puts the
    // page last. The active page does not change.
    NewIndex = std::clamp(NewIndex, 0, int(fPages.size()));
    fPages.insert(fPages.begin() + NewIndex, Page);
    TabsChanged();
}

void TPageControl::TabsChanged() {
    // The layout in fTabs is rebuilt by LayoutTabs the next time it is needed.
    fTabsValid = false;
    Invalidate();
}

void TPageControl::FontChanged() {
    TCustomControl::FontChanged();
    // The tab row's height follows the font: the pages move.
    fTabsValid = false;
    Realign();
    Invalidate();
}

// ---- geometry -------------------------------------------------------------------------------
int TPageControl::TabHeight() { return Font()->Data(kScreenPixelsPerInch).height + 8; }

int TPageControl::TabCount() const {
    // Hidden tabs take no place, so tab indices run from 0 to TabCount() - 1.
    return int(std::count_if(fPages.begin(), fPages.end(), [](TTabSheet* p) { return p->fTabVisible; }));
}

// Fills fTabs with one (left, width) pair per visible tab, left to right, in page order. For
// example, captions 40 and 60 pixels wide give (2, 52) and (54, 72).
void TPageControl::LayoutTabs() {
    if (fTabsValid) return;
    fTabs.clear();
    const xo::TFontData& f = Font()->Data(kScreenPixelsPerInch);
    int x = kFirstTabLeft;
    for (TTabSheet* p : fPages) {
        if (!p->fTabVisible) continue;
        const String& s = p->Caption();
        // Each tab is its caption's width in the control's font plus kTabPadding on both sides.
        const int w = f.Width(QString::fromUtf8(s.data(), qsizetype(s.size()))) + 2 * kTabPadding;
        fTabs.emplace_back(x, w);
        x += w;
    }
    fTabsValid = true;
}

// A tab spans from kTabRise down to TabHeight(). The active one grows kTabRise to the left, to the
// right and up, reaching the top at 0.
TRect TPageControl::TabRect(int TabIndex) {
    LayoutTabs();
    // An unknown index gives an empty rect, which Paint skips.
    if (TabIndex < 0 || size_t(TabIndex) >= fTabs.size()) return TRect(0, 0, 0, 0);
    const int h = TabHeight();
    TRect r(fTabs[size_t(TabIndex)].first, kTabRise, fTabs[size_t(TabIndex)].first + fTabs[size_t(TabIndex)].second, h);
    if (fActivePage && fActivePage->TabIndex() == TabIndex) {
        r.Left -= kTabRise;
        r.Right += kTabRise;
        r.Top -= kTabRise;
    }
    return r;
}

int TPageControl::IndexOfTabAt(int X, int Y) {
    // The active tab is drawn over its neighbours: it wins where they overlap.
    const int active = fActivePage ? fActivePage->TabIndex() : -1;
    if (active >= 0 && TabRect(active).Contains(TPoint{X, Y})) return active;
    for (int i = 0; i < TabCount(); ++i)
        if (TabRect(i).Contains(TPoint{X, Y})) return i;
    return -1;
}

// The area under the tab row, less the page frame. For example, a client rect of (0, 0, 100, 30)
// with a tab height of 24 gives (2, 26, 98, 28). The last two steps keep the size from going
// negative when the control is small.
TRect TPageControl::DisplayRect() {
    TRect r = ClientRect();
    r.Top = std::min(r.Bottom, r.Top + TabHeight());
    InflateRect(r, -kPageFrame, -kPageFrame);
    if (r.Right < r.Left) r.Right = r.Left;
    if (r.Bottom < r.Top) r.Bottom = r.Top;
    return r;
}

void TPageControl::AdjustClientRect(TRect& Rect) {
    TCustomControl::AdjustClientRect(Rect);
    // Aligned children, such as the alClient sheets, are placed inside the display rect rather
    // than over the tabs.
    Rect = DisplayRect();
}

// ---- painting -------------------------------------------------------------------------------
void TPageControl::Paint() {
    TCanvas* c = Canvas();
    const TRect all = ClientRect();
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(Color());
    c->FillRect(all);
    const int h = TabHeight();
    // The page area starts at the tab row's bottom, or at the control's bottom when the control is
    // shorter than the tab row.
    TRect page(all.Left, std::min(all.Bottom, h), all.Right, all.Bottom);
    Frame3D(c, page, clBtnHighlight, clBtnShadow, 1);

    c->SetFont(Font());
    const int active = fActivePage ? fActivePage->TabIndex() : -1;
    auto drawTab = [&](int i) {
        TRect r = TabRect(i);
        if (r.Width() <= 0) return;
        TTabSheet* p = nullptr;
        // The sheet is found by tab index; hidden sheets report -1 and never match.
        for (TTabSheet* s : fPages)
            if (s->TabIndex() == i) p = s;
        c->Brush()->SetStyle(bsSolid);
        c->Brush()->SetColor(Color());
        // The tab opens into the page: its face runs one pixel over the page's top edge.
        c->FillRect(TRect(r.Left, r.Top, r.Right, r.Bottom + (i == active ? 1 : 0)));
        c->Pen()->SetStyle(psSolid);
        c->Pen()->SetMode(pmCopy);
        c->Pen()->SetColor(clBtnHighlight);
        // The active tab's highlight edge runs one pixel lower, and its shadow edge two pixels
        // lower, so its sides join the page frame.
        c->MoveTo(r.Left, r.Bottom - (i == active ? 0 : 1));
        c->LineTo(r.Left, r.Top);
        c->LineTo(r.Right - 1, r.Top);
        c->Pen()->SetColor(clBtnShadow);
        c->MoveTo(r.Right - 1, r.Top + 1);
        c->LineTo(r.Right - 1, r.Bottom - (i == active ? -1 : 0));
        if (!p) return;
        c->Brush()->SetStyle(bsClear);
        const int th = c->TextHeight("Wg");
        const int tw = c->TextWidth(p->Caption());
        // Captions are centred, and inactive ones sit one pixel lower.
        c->TextOut((r.Left + r.Right - tw) / 2, (r.Top + r.Bottom - th) / 2 + (i == active ? 0 : 1), p->Caption());
        if (i == active && Focused()) {
            TRect f(r.Left + 3, r.Top + 3, r.Right - 3, r.Bottom - 2);
            c->DrawFocusRect(f);
        }
    };
    // Inactive tabs are drawn first and the active one last, so it covers its neighbours where
    // they overlap.
    for (int i = 0; i < TabCount(); ++i)
        if (i != active) drawTab(i);
    if (active >= 0) drawTab(active);
}

// ---- input ----------------------------------------------------------------------------------
void TPageControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseDown(Button, Shift, X, Y);
    // Only the left button changes the page. The control takes focus before the change, and the
    // tab index is mapped back to its sheet.
    if (Button != mbLeft) return;
    const int i = IndexOfTabAt(X, Y);
    if (i < 0) return;
    if (CanFocus() && !Focused()) SetFocus();
    for (TTabSheet* p : fPages)
        if (p->TabIndex() == i) {
            ChangeActivePage(p);
            break;
        }
}

void TPageControl::KeyDown(uint16_t& Key, TShiftState Shift) {
    TCustomControl::KeyDown(Key, Shift);
    if (Key == VK_LEFT || Key == VK_RIGHT) {
        SelectNextPage(Key == VK_RIGHT);
        // Zeroing Key stops any further handling of the arrow.
        Key = 0;
    }
}

// Arrow keys come to the control rather than to dialog navigation.
void TPageControl::WMGetDlgCode(TWMGetDlgCode& Message) { Message.SetResult(DLGC_WANTARROWS); }

// ---- TTabSheet ------------------------------------------------------------------------------
TTabSheet::TTabSheet(TComponent* AOwner) : TWinControl(AOwner) {
    SetControlStyle({csAcceptsControls, csClickEvents, csDoubleClicks});
    SetColor(clBtnFace);
    fWidth = 281;
    fHeight = 165;
}

TTabSheet::~TTabSheet() {
    Destroying();
    // BeforeDestruction usually detaches the sheet already, so here fPageControl is null and
    // nothing runs twice.
    if (fPageControl) fPageControl->RemovePage(this);
    fPageControl = nullptr;
}

void TTabSheet::BeforeDestruction() {
    TWinControl::BeforeDestruction();
    if (fPageControl) fPageControl->RemovePage(this);
    fPageControl = nullptr;
}

// The sheet leaves its old control first, so RemovePage can still find it there. It is then
// parented, made to fill the display rect, and listed; the first page becomes active.
void TTabSheet::SetPageControl(TPageControl* APageControl) {
    if (APageControl == fPageControl) return;
    if (fPageControl) fPageControl->RemovePage(this);
    fPageControl = APageControl;
    if (!APageControl) {
        SetParent(nullptr);
        return;
    }
    SetParent(APageControl);
    SetAlign(alClient);
    APageControl->InsertPage(this);
}

// The place in the list counts hidden pages too. TabIndex, by contrast, counts only visible tabs.
int TTabSheet::PageIndex() const {
    if (!fPageControl) return -1;
    const auto& pages = fPageControl->fPages;
    auto it = std::find(pages.begin(), pages.end(), this);
    return it == pages.end() ? -1 : int(it - pages.begin());
}

void TTabSheet::SetPageIndex(int Value) {
    if (fPageControl) fPageControl->MovePage(this, Value);
}

// For pages A, B (hidden) and C, C has tab index 1 but page index 2.
int TTabSheet::TabIndex() const {
    if (!fPageControl || !fTabVisible) return -1;
    int i = 0;
    for (TTabSheet* p : fPageControl->fPages) {
        if (p == this) return i;
        if (p->fTabVisible) ++i;
    }
    return -1;
}

void TTabSheet::SetTabVisible(bool Value) {
    if (Value == fTabVisible) return;
    fTabVisible = Value;
    if (fPageControl) fPageControl->TabsChanged();
}

void TTabSheet::TextChanged() {
    TWinControl::TextChanged();
    // A caption's width sets its tab's width, so the tab layout is rebuilt.
    if (fPageControl) fPageControl->TabsChanged();
}

void TTabSheet::ShowAsPage(bool Value) {
    // OnShow and OnHide fire only when the visibility actually changes.
    if (Value == Visible()) return;
    SetVisible(Value);
    if (Value ? bool(fOnShow) : bool(fOnHide)) (Value ? fOnShow : fOnHide)(this);
}
