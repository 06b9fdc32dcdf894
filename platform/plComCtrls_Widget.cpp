// The Qt parts of the tree view: its scroll bars (Qt's, placed along the client area inside
// the border) and the label editor (a Qt line editor over the node's text).
#include "platform/internal/plComCtrlsGlue.h"
#include "platform/internal/plControlGlue.h"
#include "platform/internal/plPaintGlue.h"
#include "platform/plComCtrls.h"
#include "platform/plDisplay.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleHints>
#include <QStyleOptionSlider>

#include <algorithm>

using xo::TControlAccess;
using xo::TTreeViewAccess;

namespace {
// Lines of a vertical scroll bar's picture drawn at a time (see PaintScrollBars).
constexpr int kBarBand = 64;

// Answers null until the control's window exists, so callers here return early without a widget.
QWidget* WidgetOf(TCustomTreeView* c) {
    return TControlAccess::Impl(c).widget;
}

// Only Shift, Control and Alt are carried over; other Qt modifiers are dropped.
TShiftState ShiftOf(Qt::KeyboardModifiers m) {
    TShiftState s;
    if (m & Qt::ShiftModifier) s.Include(ssShift);
    if (m & Qt::ControlModifier) s.Include(ssCtrl);
    if (m & Qt::AltModifier) s.Include(ssAlt);
    return s;
}

// Hands the editor's keys to the tree first and ends the edit when the editor loses the focus.
class EditorFilter : public QObject {
public:
    EditorFilter(TCustomTreeView* aTree, QObject* aParent) : QObject(aParent), fTree(aTree) {}
    TCustomTreeView* fTree;

protected:
    // Acts only on the editor the tree currently records, so events of an editor already closed
    // and awaiting deletion pass straight through.
    bool eventFilter(QObject* aObject, QEvent* aEvent) override {
        auto* editor = qobject_cast<QLineEdit*>(aObject);
        if (!editor || TTreeViewAccess::Impl(fTree).editor != editor) return false;
        try {
            switch (aEvent->type()) {
            case QEvent::KeyPress:
            case QEvent::KeyRelease: {
                auto* e = static_cast<QKeyEvent*>(aEvent);
                bool release = aEvent->type() == QEvent::KeyRelease;
                // Auto-repeat releases are ignored, so a held key reports a single release.
                if (release && e->isAutoRepeat()) return false;
                std::u32string chars;
                // Characters go with presses only: control codes below 0x20 and DEL are dropped,
                // so Enter or Escape reach EditorKey as keys with no text.
                if (!release) {
                    for (char32_t c : e->text().toUcs4())
                        if (c >= 0x20 && c != 0x7F) chars.push_back(c);
                }
                bool consumed = false;
                TTreeViewAccess::EditorKey(fTree, xo::qt::VirtualKeyOf(e), chars, ShiftOf(e->modifiers()),
                                           release, consumed);
                // A consumed key never reaches the line editor.
                return consumed;
            }
            case QEvent::FocusOut:
                if (TTreeViewAccess::EditNode(fTree)) TTreeViewAccess::FinishEdit(fTree, false);
                // Returns false so the editor still handles the focus loss after the edit is
                // finished.
                return false;
            default:
                return false;
            }
        } catch (const std::exception& ex) {
            xo::qt::ReportException(ex.what());
            // Qt does not support exceptions thrown through its event handlers, so they are
            // reported here and the event is treated as handled.
            return true;
        } catch (...) {
            xo::qt::ReportException("Unknown exception");
            return true;
        }
    }
};

// A scroll bar that tells what its look depends on.
class TreeScrollBar : public QScrollBar {
public:
    using QScrollBar::QScrollBar;
    // Collects every style-option value that changes how the bar is drawn, plus the palette's
    // cache key and the style's address; PaintScrollBars re-renders only when this key differs.
    void LookKey(std::vector<qint64>& aKey) const {
        QStyleOptionSlider o;
        initStyleOption(&o);
        aKey = {o.rect.width(),
                o.rect.height(),
                qint64(o.state.toInt()),
                qint64(o.subControls.toInt()),
                qint64(o.activeSubControls.toInt()),
                o.minimum,
                o.maximum,
                o.sliderPosition,
                o.sliderValue,
                o.pageStep,
                o.singleStep,
                qint64(o.orientation),
                o.upsideDown ? 1 : 0,
                qint64(o.palette.cacheKey()),
                qint64(reinterpret_cast<quintptr>(style())),
                qint64(o.direction)};
    }
};

} // namespace

// ---- Scroll bars ----------------------------------------------------------------------------
int TCustomTreeView::ScrollBarExtent() {
    // Computed once per process, on first use; the application object must exist before its style
    // can be asked.
    static int extent = [] {
        xo::qt::EnsureQtApplication();
        return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    }();
    return extent;
}

void TCustomTreeView::CreateWnd() {
    // The style is asked for when the window is made, once the control is complete.
    fParamsValid = false;
    fLayoutReady = true;
    TCustomControl::CreateWnd();
    QWidget* w = WidgetOf(this);
    // Without a widget no bars are made.
    if (!w) return;
    xo::TTreeViewImpl& im = *fTreeImpl;
    // Bars are children of the tree's widget. They take no focus, so clicking them leaves the
    // focus on the tree, and they stay hidden until ApplyScrollBars shows them. The connection's
    // context is the bar, so it ends with the bar.
    auto makeBar = [this, w](Qt::Orientation o) {
        auto* bar = new TreeScrollBar(o, w);
        bar->setFocusPolicy(Qt::NoFocus);
        bar->hide();
        const bool vertical = o == Qt::Vertical;
        QObject::connect(bar, &QScrollBar::valueChanged, bar,
                         [this, vertical](int v) { TTreeViewAccess::ScrollBarMoved(this, vertical, v); });
        return bar;
    };
    if (!im.vbar) im.vbar = makeBar(Qt::Vertical);
    if (!im.hbar) im.hbar = makeBar(Qt::Horizontal);
    // -1 never equals a stored value, so the next ApplyScrollBars sets both bars in full.
    for (auto& a : im.applied)
        for (int& v : a)
            v = -1;
    EnsureLayout();
}

void TCustomTreeView::DestroyWnd() {
    // The editor and bar links go before the base class tears down the widget that holds them.
    ReleaseWidgetParts();
    TCustomControl::DestroyWnd();
}

void TCustomTreeView::ReleaseWidgetParts() {
    xo::TTreeViewImpl& im = *fTreeImpl;
    fEditNode = nullptr;
    xo::CloseTreeEditor(this);
    // Disconnected so value changes during teardown no longer call ScrollBarMoved.
    for (QScrollBar* bar : {im.vbar.data(), im.hbar.data()})
        if (bar) QObject::disconnect(bar, nullptr, nullptr, nullptr);
    im.vbar = nullptr;
    im.hbar = nullptr;
}

void TCustomTreeView::ApplyScrollBars() {
    xo::TTreeViewImpl& im = *fTreeImpl;
    // Skipped while a layout is in progress.
    if (!im.vbar || !im.hbar || fLayingOut) return;
    const int nc = NonClientInset();
    const int ext = ScrollBarExtent();
    struct Want {
        QScrollBar* bar;
        bool shown;
        QRect geometry;
        int max, page, value;
    };
    // Index 0 is horizontal and 1 vertical; the SB_VERT tests below rely on SB_VERT being 1. With
    // inset 2, a 200x100 client and extent 16, the horizontal bar sits at (2,102) sized 200x16 and
    // the vertical at (202,2) sized 16x100. A content extent of 350 gives a horizontal maximum of
    // 150 with page 200.
    const Want wants[2] = {
        {im.hbar, fHorzBarShown, QRect(nc, nc + fClientHeight, fClientWidth, ext),
         std::max(0, fExtent - fClientWidth), std::max(1, fClientWidth), fHorzPos},
        {im.vbar, fVertBarShown, QRect(nc + fClientWidth, nc, ext, fClientHeight), MaxTopRow(),
         std::max(1, PageRows()), fTopRow},
    };
    // Raised around the updates below, which make the bars emit valueChanged.
    im.settingBars = true;
    for (int b = 0; b < 2; ++b) {
        const Want& w = wants[b];
        int* a = im.applied[b];
        const int now[6] = {w.shown ? 1 : 0, w.geometry.x(), w.geometry.y(), w.max, w.page, w.value};
        // The live geometry is also compared, so a bar moved from elsewhere is put back even when
        // the stored values match.
        if (std::equal(now, now + 6, a) && w.bar->geometry() == w.geometry) continue;
        std::copy(now, now + 6, a);
        // A hidden bar keeps its old range and geometry; only its visibility changes.
        if (w.shown) {
            w.bar->setGeometry(w.geometry);
            w.bar->setRange(0, w.max);
            w.bar->setPageStep(w.page);
            // A vertical step is one row; a horizontal step is 8 pixels.
            w.bar->setSingleStep(b == SB_VERT ? 1 : 8);
            w.bar->setValue(w.value);
        }
        w.bar->setVisible(w.shown);
    }
    im.settingBars = false;
}

// Each bar is rendered into a cached image that is drawn onto DC, and rendered again only when its
// look key, the pixel ratio or its size changes.
void TCustomTreeView::PaintScrollBars(HDC DC) {
    xo::TTreeViewImpl& im = *fTreeImpl;
    if (!fVertBarShown && !fHorzBarShown) return;
    QPainter* p = xo::paint::ActivePainter(DC);
    if (!p) return;
    const int nc = NonClientInset();
    const int ext = ScrollBarExtent();
    std::vector<qint64> key;
    for (int b = 0; b < 2; ++b) {
        QScrollBar* bar = b == SB_VERT ? im.vbar.data() : im.hbar.data();
        if (!bar || !bar->isVisibleTo(bar->parentWidget())) continue;
        xo::TTreeViewImpl::TBarPicture& pic = im.barPictures[b];
        static_cast<TreeScrollBar*>(bar)->LookKey(key);
        // At the picture's own device pixel ratio, as Qt draws the bar on such a screen.
        const double ratio = xo::PixelRatio(DC);
        // The ratio is stored in thousandths, so 1.5 becomes 1500.
        key.push_back(qint64(ratio * 1000));
        if (key != pic.key || xo::paint::LogicalSize(pic.image) != bar->size()) {
            pic.image = xo::paint::NewPicture(bar->size(), ratio, QImage::Format_ARGB32_Premultiplied);
            if (!pic.image.isNull()) {
                pic.image.fill(Qt::transparent);
                QPainter bp(&pic.image);
                // Qt spreads a fill of more than about a hundred lines over its thread pool;
                // for a bar a few pixels wide, waking those threads costs far more than the
                // fill. Bands of fewer lines keep each fill on this thread (the style draws the
                // whole bar clipped to each band: the same pixels).
                const int w = bar->width(), h = bar->height();
                // A vertical bar is drawn in bands of 64 lines. For example, a 16x300 bar is drawn
                // at y = 0, 64, 128, 192 and 256, the last band 44 lines high. A horizontal bar is
                // drawn in one pass.
                const int band = w < h ? kBarBand : h;
                for (int y = 0; y < h; y += band)
                    bar->render(&bp, QPoint(0, y), QRegion(0, y, w, std::min(band, h - y)),
                                QWidget::DrawChildren);
            }
            // The key is stored even when the image could not be made, so a failed picture is not
            // retried until the look changes.
            pic.key = key;
        }
        if (pic.image.isNull()) continue;
        p->save();
        // Source-over lets the tree show through the transparent parts of the bar's image.
        p->setCompositionMode(QPainter::CompositionMode_SourceOver);
        p->drawImage(bar->pos(), pic.image);
        p->restore();
    }
    // When both bars show, the square where they meet is filled with the button face.
    if (fVertBarShown && fHorzBarShown) {
        HBRUSH face = CreateSolidBrush(clBtnFace);
        FillRect(
            DC,
            TRect(nc + fClientWidth, nc + fClientHeight, nc + fClientWidth + ext, nc + fClientHeight + ext),
            face);
        DeleteObject(face);
    }
}

// The tree counts as focused while its label editor holds the focus.
bool TCustomTreeView::Focused() const {
    if (TCustomControl::Focused()) return true;
    const xo::TTreeViewImpl& im = *fTreeImpl;
    return im.editor && im.editor->hasFocus();
}

void TCustomTreeView::StartEditTimer() {
    TTimer* t = fTreeImpl->editTimer.get();
    // Disabling first restarts the count from now.
    t->SetEnabled(false);
    // At least 1 ms, even if the style reports zero.
    t->SetInterval(unsigned(std::max(1, QGuiApplication::styleHints()->mouseDoubleClickInterval())));
    t->SetEnabled(true);
}

// ---- The label editor -----------------------------------------------------------------------
namespace xo {

// Replaces any open editor. The editor is 24 pixels wider than the node's rectangle, at least 48,
// starts one pixel up and left, is two taller, and is clipped to the client area. For a node
// rectangle (10,20)-(60,36) with inset 2, the editor is at (11,21) sized 74x18.
void StartTreeEditor(TCustomTreeView* aTree, const TRect& aRect, const String& aText) {
    QWidget* w = WidgetOf(aTree);
    if (!w) return;
    CloseTreeEditor(aTree);
    TTreeViewImpl& im = TTreeViewAccess::Impl(aTree);
    const int nc = TControlAccess::NonClientInset(aTree);
    const TRect client = aTree->ClientRect();
    auto* e = new QLineEdit(w);
    e->setFont(paint::ToQFont(*aTree->Font()));
    e->setText(QString::fromUtf8(aText.data(), qsizetype(aText.size())));
    const int width = std::max(aRect.Width() + 24, 48);
    QRect r(aRect.Left + nc - 1, aRect.Top + nc - 1, width, aRect.Height() + 2);
    r = r.intersected(QRect(nc, nc, client.Width(), client.Height()));
    e->setGeometry(r);
    e->selectAll();
    // The filter is parented to the editor, so it is deleted along with it.
    auto* filter = new EditorFilter(aTree, e);
    e->installEventFilter(filter);
    im.editor = e;
    im.editorFilter = filter;
    e->show();
    e->setFocus(Qt::OtherFocusReason);
}

String TreeEditorText(TCustomTreeView* aTree) {
    TTreeViewImpl& im = TTreeViewAccess::Impl(aTree);
    // The text comes back as UTF-8; the result is empty when no editor is open.
    return im.editor ? im.editor->text().toStdString() : String();
}

void CloseTreeEditor(TCustomTreeView* aTree) {
    TTreeViewImpl& im = TTreeViewAccess::Impl(aTree);
    QLineEdit* e = im.editor;
    if (!e) return;
    // Cleared first, so the filter ignores anything the editor sends while it is hidden below.
    im.editor = nullptr;
    if (im.editorFilter) e->removeEventFilter(im.editorFilter);
    im.editorFilter = nullptr;
    const bool hadFocus = e->hasFocus();
    e->hide();
    // Deferred, since this can run from inside the editor's own event handling.
    e->deleteLater();
    QWidget* w = WidgetOf(aTree);
    // The focus returns to the tree only if the editor had it and the tree is not being destroyed.
    if (hadFocus && w && !aTree->ComponentState().Contains(csDestroying)) w->setFocus(Qt::OtherFocusReason);
}

} // namespace xo
