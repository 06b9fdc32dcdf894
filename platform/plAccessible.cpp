/*
 * Presents the controls that paint themselves through Qt's accessibility interfaces. Qt calls
 * Factory for a widget, which asks the registered content factories (highest precedence first) and
 * then the platform tree content, and wraps the answer in a TAccessibleControl that records itself
 * in LiveInterfaces under its widget. For table and tree roles, that interface makes
 * TAccessibleCell children on demand, registers them with Qt and caches their ids by position. The
 * Notify functions find the live interface, check that its control still answers, and pass events
 * to Deliver. fToldRows and fToldColumns hold the counts last reported, so a row change sends a
 * model reset only when those counts no longer match.
 */
#include "platform/plAccessible.h"

#include "platform/internal/plControlGlue.h"
#include "platform/plControls.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <map>
#include <unordered_map>
#include <vector>

namespace xo {

// The last fallback of MakeAccessibleContent, asked only after every registered factory answered
// none.
std::unique_ptr<TAccessibleContent> PlatformAccessibleContent(TWinControl* aControl); // plAccessible_Tree.cpp

namespace {

// The factories, by precedence and then in the order registered.
std::vector<std::pair<int, TAccessibleContentFactory>>& Factories() {
    // A function-local static is built on first call, so a registration from another unit's static
    // object finds it ready whatever the order of static initialization.
    static std::vector<std::pair<int, TAccessibleContentFactory>> f;
    return f;
}

class TAccessibleControl;
class TAccessibleCell;

// The interfaces Qt holds for our controls' widgets, so that a change can reach the one that
// exists without making one.
std::unordered_map<const QWidget*, TAccessibleControl*>& LiveInterfaces() {
    // Filled by the TAccessibleControl constructor; the destructor removes an entry only while it
    // still points at that interface.
    static std::unordered_map<const QWidget*, TAccessibleControl*> m;
    return m;
}

QString Q(const String& s) {
    return qt::ToQString(s);
}

// Client, and any role not listed, falls to QAccessible::Client.
QAccessible::Role RoleOf(TAccessibleRole r) {
    switch (r) {
    case TAccessibleRole::Table: return QAccessible::Table;
    case TAccessibleRole::Tree: return QAccessible::Tree;
    case TAccessibleRole::Chart: return QAccessible::Chart;
    case TAccessibleRole::Slider: return QAccessible::Slider;
    case TAccessibleRole::StaticText: return QAccessible::StaticText;
    case TAccessibleRole::Client: break;
    }
    return QAccessible::Client;
}

// Hands an event to Qt's accessibility bridge, or, on a platform without one (offscreen), to
// the update handler an in-process client installed.
void Deliver(QAccessibleEvent& ev) {
    if (QAccessible::isActive()) {
        QAccessible::updateAccessibility(&ev);
        return;
    }
    // Qt has no getter for the update handler: installing null returns the previous one, which is
    // put back at once.
    QAccessible::UpdateHandler h = QAccessible::installUpdateHandler(nullptr);
    QAccessible::installUpdateHandler(h);
    if (h) h(&ev);
}

// A table or tree control (or a control with a name only). Cells are made when first asked
// for and kept by position: after rows come or go a cell answers for the row now at its place,
// and for a place past the rows it is invalid. The control may be freed while a client holds
// these interfaces: every answer first checks that the widget and its control are still there.
class TAccessibleControl : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    // The base gets role Client, but role() answers from fRole. A newer interface for the same
    // widget replaces the older one's entry in LiveInterfaces.
    TAccessibleControl(QWidget* aWidget, TWinControl* aControl, std::unique_ptr<TAccessibleContent> aContent)
        : QAccessibleWidget(aWidget, QAccessible::Client), fControl(aControl), fContent(std::move(aContent)),
          fWidget(aWidget) {
        // Factory builds this only with a non-null content, so Role() can be called without a
        // test.
        fRole = fContent->Role();
        LiveInterfaces()[aWidget] = this;
    }
    ~TAccessibleControl() override {
        // The cells hold a raw pointer to this interface, so they are deleted before it goes.
        ClearCells();
        auto it = LiveInterfaces().find(fWidget);
        // Another interface may have taken the widget's entry since, and that entry must stay.
        if (it != LiveInterfaces().end() && it->second == this) LiveInterfaces().erase(it);
    }

    // The content while the control is alive; none once it is freed (or being freed).
    TAccessibleContent* Content() const {
        // The QPointer turns null once the widget is destroyed; a widget now mapped to another
        // control also means this control is gone.
        QWidget* w = fWidgetPtr.data();
        if (!w || qt::ControlOfWidget(w) != fControl) return nullptr;
        if (TComponentHold::Ending(fControl)) return nullptr;
        return fContent.get();
    }
    TWinControl* Control() const { return Content() ? fControl : nullptr; }
    // Only tables and trees get cell children and the table interface; other roles keep the
    // widget's children.
    bool IsGrid() const { return fRole == TAccessibleRole::Table || fRole == TAccessibleRole::Tree; }

    // ---- geometry of the children: one header row (when there is one), then the rows
    int HeaderRows() const {
        TAccessibleContent* c = Content();
        return c && c->HasColumnHeaders() ? 1 : 0;
    }
    int Columns() const {
        TAccessibleContent* c = Content();
        // Negative counts from the content are clamped to 0.
        return c ? std::max(0, c->ColumnCount()) : 0;
    }
    int Rows() const {
        TAccessibleContent* c = Content();
        return c ? std::max(0, c->RowCount()) : 0;
    }
    // The child index of a cell (row -1: the header), or -1.
    int IndexOf(int aRow, int aColumn) const {
        const int cols = Columns();
        if (aColumn < 0 || aColumn >= cols) return -1;
        // 64-bit arithmetic, so a huge row count answers -1 instead of overflowing. With a header
        // and 3 columns, cell (0,2) gives (0+1)*3+2 = 5 and header (-1,1) gives 0*3+1 = 1.
        const int64_t i = (int64_t(aRow) + HeaderRows()) * cols + aColumn;
        return i < 0 || i >= INT_MAX ? -1 : int(i);
    }
    // The interface of a cell (row -1: its column header); none out of range.
    QAccessibleInterface* Cell(int aRow, int aColumn) const;
    void ClearCells();

    // ---- QAccessibleInterface
    bool isValid() const override { return QAccessibleWidget::isValid() && Content(); }
    QAccessible::Role role() const override { return RoleOf(fRole); }
    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        if (!Content()) s.invalid = true;
        return s;
    }
    int childCount() const override {
        if (!IsGrid()) return QAccessibleWidget::childCount();
        // Goes through Told, so the counts a client was given are recorded for
        // NotifyAccessibleRowsChanged; the total is capped at INT_MAX.
        const int cols = Told();
        const int64_t n = (int64_t(fToldRows) + HeaderRows()) * cols;
        return n >= INT_MAX ? INT_MAX : int(n);
    }
    QAccessibleInterface* child(int index) const override {
        if (!IsGrid()) return QAccessibleWidget::child(index);
        const int cols = Columns();
        if (index < 0 || cols == 0 || index >= childCount()) return nullptr;
        // Inverse of IndexOf: with a header and 3 columns, index 5 gives row 5/3-1 = 0 and column
        // 5%3 = 2.
        return Cell(index / cols - HeaderRows(), index % cols);
    }
    int indexOfChild(const QAccessibleInterface* aChild) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;
    void* interface_cast(QAccessible::InterfaceType t) override {
        // The table interface is offered only for grids, so other roles look like plain widgets.
        if (t == QAccessible::TableInterface && IsGrid()) return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // ---- QAccessibleActionInterface: the widget's actions, then the content's own
    QStringList actionNames() const override {
        TAccessibleContent* c = Content();
        if (!c) return {};
        QStringList l = QAccessibleWidget::actionNames();
        for (const String& n : c->ActionNames()) l << Q(n);
        return l;
    }
    void doAction(const QString& aName) override {
        TAccessibleContent* c = Content();
        if (!c) return;
        // Content actions are matched first; a match runs and returns without reaching the
        // widget's own action.
        for (const String& n : c->ActionNames())
            if (Q(n) == aName) {
                c->DoAction(n);
                return;
            }
        // Content is tested again before the widget's action, since the calls into the content may
        // have freed the control.
        if (Content()) QAccessibleWidget::doAction(aName);
    }
    QStringList keyBindingsForAction(const QString& aName) const override {
        return Content() ? QAccessibleWidget::keyBindingsForAction(aName) : QStringList();
    }

    // ---- QAccessibleTableInterface
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override {
        // Negative rows are refused here, so header cells are reached only through child() and
        // columnHeaderCells.
        return row < 0 ? nullptr : Cell(row, column);
    }
    // At most kMaxSelectedAnswered, because Selected asks for no more.
    int selectedCellCount() const override { return int(Selected().size()); }
    QList<QAccessibleInterface*> selectedCells() const override {
        QList<QAccessibleInterface*> l;
        for (auto [r, c] : Selected())
            if (QAccessibleInterface* i = Cell(r, c)) l.append(i);
        return l;
    }
    QString columnDescription(int column) const override {
        TAccessibleContent* c = Content();
        return c && column >= 0 && column < Columns() ? Q(c->ColumnHeader(column)) : QString();
    }
    QString rowDescription(int) const override { return QString(); }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return int(selectedRows().size()); }
    // Both counts go through Told, so rowCount reports the row count recorded by the same call.
    int columnCount() const override { return Told(); }
    int rowCount() const override {
        Told();
        return fToldRows;
    }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override {
        QList<int> l;
        // Relies on SelectedCells being in row order and collapses consecutive repeats:
        // (2,0),(2,1),(5,0) gives rows 2 and 5.
        for (auto [r, c] : Selected())
            if (l.isEmpty() || l.back() != r) l.append(r);
        return l;
    }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override {
        for (auto [r, c] : Selected())
            if (r == row) return true;
        return false;
    }
    bool selectRow(int row) override {
        TAccessibleContent* c = Content();
        // Selecting a row moves the current cell to its first column; the result is the content's
        // answer.
        return c && row >= 0 && row < Rows() && Columns() > 0 && c->SetCurrentCell(row, 0);
    }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    // Drops the cached cells, so the next request builds cells for the rows as they are now.
    void modelChange(QAccessibleTableModelChangeEvent*) override { ClearCells(); }

    TAccessibleRole fRole;
    TWinControl* fControl; // valid only while Content() answers
    std::unique_ptr<TAccessibleContent> fContent;
    const QWidget* fWidget; // the key in LiveInterfaces
    // fWidget is declared before this member and so is initialised first, which this initialiser
    // needs.
    QPointer<QWidget> fWidgetPtr{const_cast<QWidget*>(fWidget)};
    // Keeps Qt's ids rather than pointers, so that an interface Qt has deleted is detected by
    // looking the id up again.
    mutable std::map<std::pair<int, int>, QAccessible::Id> fCells;
    // The counts last answered to a client (-1: none since the last change was told).
    mutable int fToldRows = -1;
    // Reset to -1 by NotifyAccessibleRowsChanged after it reports a change.
    mutable int fToldColumns = -1;
    // Answers the column count, remembering both counts.
    int Told() const {
        fToldRows = Rows();
        fToldColumns = Columns();
        return fToldColumns;
    }

private:
    // Caps the selection read per question, so a selection of a million cells does not build a
    // million-entry list.
    static constexpr int kMaxSelectedAnswered = 10000;
    std::vector<std::pair<int, int>> Selected() const {
        TAccessibleContent* c = Content();
        return c ? c->SelectedCells(kMaxSelectedAnswered) : std::vector<std::pair<int, int>>();
    }
};

// One cell of a table or tree control, or (row -1) a column header.
class TAccessibleCell : public QAccessibleInterface,
                        public QAccessibleTableCellInterface,
                        public QAccessibleActionInterface {
public:
    // Holds a raw pointer to its table; the table deletes its cells in ClearCells and in its
    // destructor before going.
    TAccessibleCell(const TAccessibleControl* aTable, int aRow, int aColumn)
        : fTable(aTable), fRow(aRow), fColumn(aColumn) {}

    TAccessibleContent* Content() const {
        TAccessibleContent* c = fTable->Content();
        // Checked against the current counts on every call, so a cell for a removed row or column
        // turns invalid. A header cell turns invalid once the headers are gone.
        if (!c || fColumn >= c->ColumnCount()) return nullptr;
        if (fRow < 0 ? !c->HasColumnHeaders() : fRow >= c->RowCount()) return nullptr;
        return c;
    }
    bool Header() const { return fRow < 0; }

    bool isValid() const override { return Content() != nullptr; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return fTable->window(); }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return const_cast<TAccessibleControl*>(fTable); }
    // The in-place editor, while it edits this cell.
    QAccessibleInterface* EditorChild() const {
        TAccessibleContent* c = Content();
        if (!c || Header()) return nullptr;
        TWinControl* e = c->Editor();
        int r = -1, col = -1;
        if (!e || !e->HandleAllocated() || !c->CurrentCell(r, col) || r != fRow || col != fColumn) return nullptr;
        return QAccessible::queryAccessibleInterface(e->Widget());
    }
    QAccessibleInterface* child(int index) const override { return index == 0 ? EditorChild() : nullptr; }
    int childCount() const override { return EditorChild() ? 1 : 0; }
    int indexOfChild(const QAccessibleInterface* aChild) const override {
        QAccessibleInterface* e = EditorChild();
        return e && e == aChild ? 0 : -1;
    }
    QAccessibleInterface* focusChild() const override { return EditorChild(); }
    QString text(QAccessible::Text t) const override {
        TAccessibleContent* c = Content();
        // A body cell answers the same text for Name and Value; a header cell answers only a Name.
        if (!c || (t != QAccessible::Name && t != QAccessible::Value)) return QString();
        if (Header()) return t == QAccessible::Name ? Q(c->ColumnHeader(fColumn)) : QString();
        return Q(c->CellText(fRow, fColumn));
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        TAccessibleContent* c = Content();
        TWinControl* control = fTable->Control();
        if (!c || !control) return QRect();
        const TRect r = Header() ? c->HeaderRect(fColumn) : c->CellRect(fRow, fColumn);
        if (r.IsEmpty()) return QRect();
        // Converts from the control's client coordinates to screen coordinates: a cell at client
        // (10,20), 50x18, in a control whose client origin is at screen (100,200), gives
        // QRect(110,220,50,18).
        const TPoint o = control->ClientToScreen(TPoint(r.Left, r.Top));
        return QRect(o.X, o.Y, r.Width(), r.Height());
    }
    QAccessible::Role role() const override {
        if (Header()) return QAccessible::ColumnHeader;
        return fTable->fRole == TAccessibleRole::Tree ? QAccessible::TreeItem : QAccessible::Cell;
    }
    QAccessible::State state() const override {
        QAccessible::State s;
        TAccessibleContent* c = Content();
        if (!c) {
            s.invalid = true;
            return s;
        }
        // A header answers an empty state, without selection or focus flags.
        if (Header()) return s;
        const TAccessibleCellState cs = c->CellState(fRow, fColumn);
        if (!Content()) { // a handler asked freed the control or removed the row
            s.invalid = true;
            return s;
        }
        s.selectable = cs.Selectable;
        s.selected = cs.Selected;
        // Every body cell is focusable, since the focus action can make it current.
        s.focusable = true;
        TWinControl* control = fTable->Control();
        // Focused only while the control itself has the keyboard focus; active marks the current
        // cell either way.
        s.focused = cs.Current && control && control->Focused();
        s.active = cs.Current;
        s.checkable = cs.Checkable;
        s.checked = cs.Checked;
        s.editable = cs.Editable;
        s.readOnly = !cs.Editable;
        s.expandable = cs.Expandable;
        // Expanded and collapsed are both false for a cell that cannot expand.
        s.expanded = cs.Expandable && cs.Expanded;
        s.collapsed = cs.Expandable && !cs.Expanded;
        s.offscreen = cs.Offscreen;
        // A cell scrolled out of view is reported as invisible as well as offscreen.
        s.invisible = cs.Offscreen;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TableCellInterface) return static_cast<QAccessibleTableCellInterface*>(this);
        if (t == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    // ---- QAccessibleTableCellInterface
    bool isSelected() const override {
        TAccessibleContent* c = Content();
        return c && !Header() && c->CellState(fRow, fColumn).Selected;
    }
    // A header cell lists none; Cell answers null when the control has no headers.
    QList<QAccessibleInterface*> columnHeaderCells() const override {
        QList<QAccessibleInterface*> l;
        if (!Header())
            if (QAccessibleInterface* h = fTable->Cell(-1, fColumn)) l.append(h);
        return l;
    }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return fColumn; }
    int rowIndex() const override { return fRow; }
    // No cell spans more than one row or column.
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return const_cast<TAccessibleControl*>(fTable); }

    // ---- QAccessibleActionInterface
    QStringList actionNames() const override {
        QStringList l;
        TAccessibleContent* c = Content();
        if (!c || Header()) return l;
        l << setFocusAction();
        // The focus action is offered on every body cell; the toggle action only on expandable
        // ones.
        if (c->CellState(fRow, fColumn).Expandable) l << toggleAction();
        return l;
    }
    void doAction(const QString& name) override {
        TAccessibleContent* c = Content();
        if (!c || Header()) return;
        if (name == setFocusAction()) {
            c->SetCurrentCell(fRow, fColumn);
        } else if (name == toggleAction()) {
            const TAccessibleCellState cs = c->CellState(fRow, fColumn);
            // CellState runs code in the content, so the content is checked again before the
            // expanded state is flipped.
            if (Content() && cs.Expandable) c->SetExpanded(fRow, !cs.Expanded);
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    const TAccessibleControl* fTable;
    int fRow, fColumn;
};

// Cells kept at most: a client walking a huge table cell by cell does not pile them up.
constexpr size_t kMaxCells = 4096;

QAccessibleInterface* TAccessibleControl::Cell(int aRow, int aColumn) const {
    if (!Content() || !IsGrid() || aColumn < 0 || aColumn >= Columns()) return nullptr;
    // Row -1 is valid only when there is a header row; rows below -1 and rows past the end are
    // refused.
    if (aRow < 0 ? (aRow != -1 || !HeaderRows()) : aRow >= Rows()) return nullptr;
    auto it = fCells.find({aRow, aColumn});
    if (it != fCells.end())
        if (QAccessibleInterface* i = QAccessible::accessibleInterface(it->second)) return i;
    // At the limit every cached cell is dropped at once and the map starts over; const_cast is
    // needed because ClearCells changes more than the mutable map.
    if (fCells.size() >= kMaxCells) const_cast<TAccessibleControl*>(this)->ClearCells();
    auto* cell = new TAccessibleCell(this, aRow, aColumn);
    fCells[{aRow, aColumn}] = QAccessible::registerAccessibleInterface(cell);
    return cell;
}

void TAccessibleControl::ClearCells() {
    std::map<std::pair<int, int>, QAccessible::Id> cells;
    // Swapping first leaves fCells empty before any interface is deleted, and the loop walks a
    // local map.
    cells.swap(fCells);
    for (auto& [key, id] : cells) QAccessible::deleteAccessibleInterface(id);
}

QString TAccessibleControl::text(QAccessible::Text t) const {
    QWidget* w = fWidgetPtr.data();
    TAccessibleContent* c = Content();
    // Without a widget every text is empty, even the content's default name.
    if (!w) return QString();
    switch (t) {
    case QAccessible::Name: {
        // Precedence: the widget's own accessible name, then the host widget's name, then the
        // content's default.
        if (!w->accessibleName().isEmpty()) return w->accessibleName();
        // A control placed in a widget of its own (the Qt widget classes) takes that
        // widget's name.
        if (QWidget* host = w->parentWidget(); c && host && host == TControlAccess::Impl(fControl).host.data() &&
                                                 !host->accessibleName().isEmpty())
            return host->accessibleName();
        return c ? Q(c->DefaultName()) : QString();
    }
    case QAccessible::Description:
        // The widget's own description wins over the content's.
        if (!w->accessibleDescription().isEmpty()) return w->accessibleDescription();
        return c ? Q(c->Description()) : QString();
    case QAccessible::Value: return c ? Q(c->ValueText()) : QString();
    default: return QAccessibleWidget::text(t);
    }
}

int TAccessibleControl::indexOfChild(const QAccessibleInterface* aChild) const {
    if (!IsGrid()) return QAccessibleWidget::indexOfChild(aChild);
    // Only cached cells are searched, so a child not yet made answers -1; the walk is bounded by
    // kMaxCells.
    for (auto& [key, id] : fCells)
        if (QAccessible::accessibleInterface(id) == aChild) return IndexOf(key.first, key.second);
    return -1;
}

QAccessibleInterface* TAccessibleControl::childAt(int x, int y) const {
    TAccessibleContent* c = Content();
    if (!c || !IsGrid()) return c ? QAccessibleWidget::childAt(x, y) : nullptr;
    // Qt hands screen coordinates and the content expects client ones; Content is checked again
    // after CellAt runs content code.
    const TPoint p = fControl->ScreenToClient(TPoint(x, y));
    int r = -1, col = -1;
    if (!c->CellAt(p, r, col) || !Content()) return nullptr;
    return Cell(r, col);
}

QAccessibleInterface* TAccessibleControl::focusChild() const {
    TAccessibleContent* c = Content();
    if (!c || !IsGrid()) return c ? QAccessibleWidget::focusChild() : nullptr;
    int r = -1, col = -1;
    if (!c->CurrentCell(r, col) || !Content()) return nullptr;
    QAccessibleInterface* cell = Cell(r, col);
    // While an editor edits the current cell, the editor, not the cell, is reported as focused.
    if (cell && cell->childCount() > 0) return cell->child(0); // the in-place editor
    return cell;
}

QAccessibleInterface* Factory(const QString&, QObject* aObject) {
    // Answering null for objects that are not widgets of a live control lets Qt try its other
    // factories and its defaults.
    if (!aObject || !aObject->isWidgetType()) return nullptr;
    auto* w = static_cast<QWidget*>(aObject);
    TWinControl* control = qt::ControlOfWidget(w);
    if (!control || TComponentHold::Ending(control)) return nullptr;
    std::unique_ptr<TAccessibleContent> content = MakeAccessibleContent(control);
    if (!content) return nullptr;
    return new TAccessibleControl(w, control, std::move(content));
}

// The interface of a control's widget when it has one and someone listens.
TAccessibleControl* InterfaceOf(TWinControl* aControl) {
    // Nothing is looked up or created while no client listens.
    if (!aControl || !AccessibleEventsWanted() || !aControl->HandleAllocated()) return nullptr;
    QWidget* w = aControl->Widget();
    if (!w) return nullptr;
    auto it = LiveInterfaces().find(w);
    // A known interface is reused; one whose control is gone answers none.
    if (it != LiveInterfaces().end()) return it->second->Content() ? it->second : nullptr;
    // Querying may create the interface through Factory; the cast fails when another factory
    // answered for the widget.
    auto* i = dynamic_cast<TAccessibleControl*>(QAccessible::queryAccessibleInterface(w));
    return i && i->Content() ? i : nullptr;
}

} // namespace

void RegisterAccessibleContent(TAccessibleContentFactory aFactory, int aPrecedence) {
    // An empty function is ignored, so every entry can be called.
    if (!aFactory) return;
    auto& f = Factories();
    // Inserts after every entry of equal precedence: registering A(0), B(0), C(5) gives [A, B, C],
    // and MakeAccessibleContent walking backwards asks C, B, A.
    auto at = std::upper_bound(f.begin(), f.end(), aPrecedence,
                               [](int p, const std::pair<int, TAccessibleContentFactory>& e) { return p < e.first; });
    f.insert(at, {aPrecedence, std::move(aFactory)});
}

std::unique_ptr<TAccessibleContent> MakeAccessibleContent(TWinControl* aControl) {
    if (!aControl) return nullptr;
    auto& f = Factories();
    // Walks from the back, so higher precedence and then newer come first; the form i-- > 0 also
    // handles an empty list.
    for (size_t i = f.size(); i-- > 0;)
        if (auto c = f[i].second(aControl)) return c;
    return PlatformAccessibleContent(aControl);
}

namespace qt {
// Installs the factory of the controls' interfaces, once, after the application's own (Qt asks
// the newest first).
void InstallAccessibleFactory() {
    // A second install would put the factory in Qt's list twice.
    static bool installed = false;
    if (installed) return;
    installed = true;
    QAccessible::installFactory(&Factory);
}
} // namespace qt

bool AccessibleEventsWanted() {
    if (QAccessible::isActive()) return true;
    // Same handler probe as in Deliver: an installed handler counts as a listener.
    QAccessible::UpdateHandler h = QAccessible::installUpdateHandler(nullptr);
    QAccessible::installUpdateHandler(h);
    return h != nullptr;
}

void NotifyAccessibleFocus(TWinControl* aControl) {
    TAccessibleControl* t = InterfaceOf(aControl);
    if (!t) return;
    // focusChild calls into the content, so Content is checked again before the event is sent.
    QAccessibleInterface* f = t->focusChild();
    if (!f || !t->Content()) return;
    QAccessibleEvent ev(f, QAccessible::Focus);
    Deliver(ev);
}

void NotifyAccessibleSelection(TWinControl* aControl) {
    TAccessibleControl* t = InterfaceOf(aControl);
    if (!t) return;
    // Sent on the control itself; the client asks for the selected cells itself.
    QAccessibleEvent ev(t, QAccessible::SelectionWithin);
    Deliver(ev);
}

void NotifyAccessibleRowsChanged(TWinControl* aControl) {
    // Only a table a client has looked at, and only when what it was told no longer holds.
    if (!aControl || !AccessibleEventsWanted() || !aControl->HandleAllocated()) return;
    auto it = LiveInterfaces().find(aControl->Widget());
    if (it == LiveInterfaces().end() || !it->second->Content() || !it->second->IsGrid()) return;
    TAccessibleControl* t = it->second;
    // -1 means no count has been told since the last reset, so no client holds counts that could
    // now be wrong.
    if (t->fToldRows < 0) return;
    const int rows = t->fToldRows, cols = t->fToldColumns;
    // Told 10 rows and 3 columns, now 12 rows: a reset is sent. With the same counts nothing is
    // sent, even if rows were reordered.
    if (t->Rows() == rows && t->Columns() == cols) return;
    // Cleared before delivering, so further changes send nothing until a client asks for the
    // counts again.
    t->fToldRows = -1;
    QAccessibleTableModelChangeEvent ev(t, QAccessibleTableModelChangeEvent::ModelReset);
    Deliver(ev);
}

void NotifyAccessibleStateChanged(TWinControl* aControl, int aRow, int aColumn) {
    TAccessibleControl* t = InterfaceOf(aControl);
    if (!t) return;
    // A cell request makes the cell's interface if needed, so the event has an interface to name.
    QAccessibleInterface* i = aRow < 0 ? t : t->Cell(aRow, aColumn);
    if (!i) return;
    QAccessible::State changed;
    // Marks every flag this file reports that can change on a cell, without saying which changed;
    // the client reads the state again.
    changed.expanded = true;
    changed.collapsed = true;
    changed.checked = true;
    changed.selected = true;
    QAccessibleStateChangeEvent ev(i, changed);
    Deliver(ev);
}

void NotifyAccessibleValueChanged(TWinControl* aControl) {
    TAccessibleControl* t = InterfaceOf(aControl);
    if (!t) return;
    // Carries the current ValueText, read through text().
    QAccessibleValueChangeEvent ev(t, t->text(QAccessible::Value));
    Deliver(ev);
}

void NotifyAccessibleEditing(TWinControl* aControl, bool aEditing) {
    TAccessibleControl* t = InterfaceOf(aControl);
    if (!t) return;
    QAccessibleInterface* f = t->focusChild();
    if (!f) return;
    // While editing, a focus event goes out only when focusChild has already moved to the editor;
    // a cell or tree item still reported means no editor interface yet.
    if (aEditing && f->role() != QAccessible::Cell && f->role() != QAccessible::TreeItem) {
        QAccessibleEvent ev(f, QAccessible::Focus);
        Deliver(ev);
    } else if (!aEditing) {
        // On closing, focus returns to whatever focusChild now reports, normally the cell.
        QAccessibleEvent ev(f, QAccessible::Focus);
        Deliver(ev);
    }
}

} // namespace xo
