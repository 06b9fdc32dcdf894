// What the controls that paint themselves tell assistive technology (screen readers, keyboard
// access tools): a control describes its content as a table or a tree of cells (or as a single
// element with a name), and the platform presents that through Qt's accessibility interfaces,
// which Qt hands on to the desktop's accessibility bus.
//
// A layer above the platform (the grid, the chart) registers a factory that answers a content
// description for its controls. Descriptions are made only when an assistive client asks for a
// control, and they read the control's state on every question: nothing is copied or kept up to
// date in between. A control tells of its changes through the Notify calls below; they cost a
// test of AccessibleEventsWanted while no client listens.
#pragma once

#include "platform/plTypes.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class TWinControl;
class TCustomTreeView;

namespace xo {

enum class TAccessibleRole { Client, Table, Tree, Chart, Slider, StaticText };

// The state of one cell (row, column) of a table or tree.
struct TAccessibleCellState {
    bool Selectable = true;
    bool Selected = false;
    bool Current = false; // the cell with the keyboard focus (when the control has it)
    bool Checkable = false;
    bool Checked = false;
    bool Editable = false;
    bool Expandable = false;
    bool Expanded = false;
    bool Offscreen = false; // not scrolled into view
    int Level = 0;          // depth in a tree (0: a root)
};

// The content of one control as assistive technology sees it. Every call reads the control as
// it is now; rows and columns out of range answer empty values (never raise). The platform
// calls it only while the control is alive (not freed, not being destroyed).
class TAccessibleContent {
public:
    virtual ~TAccessibleContent() = default;
    virtual TAccessibleRole Role() = 0;
    // The name used while the application set none ("Grid", "Gantt chart").
    virtual String DefaultName() = 0;
    virtual String Description() { return String(); }
    // A value as text (the range a scale shows, for instance); empty when none.
    virtual String ValueText() { return String(); }

    // ---- tables and trees: rows (as the control counts them, also those not loaded), columns
    // (those shown) and one header row when HasColumnHeaders.
    virtual int RowCount() { return 0; }
    virtual int ColumnCount() { return 0; }
    virtual bool HasColumnHeaders() { return false; }
    virtual String ColumnHeader(int aColumn) { (void)aColumn; return String(); }
    virtual String CellText(int aRow, int aColumn) { (void)aRow; (void)aColumn; return String(); }
    virtual TAccessibleCellState CellState(int aRow, int aColumn) {
        (void)aRow;
        (void)aColumn;
        return {};
    }
    // Client coordinates of the control; empty when the cell is not on screen.
    virtual TRect CellRect(int aRow, int aColumn) { (void)aRow; (void)aColumn; return TRect(); }
    virtual TRect HeaderRect(int aColumn) { (void)aColumn; return TRect(); }
    // The current (focused) cell; false when there is none.
    virtual bool CurrentCell(int& aRow, int& aColumn) { (void)aRow; (void)aColumn; return false; }
    // The cell at a client point; false outside the cells.
    virtual bool CellAt(TPoint aPos, int& aRow, int& aColumn) { (void)aPos; (void)aRow; (void)aColumn; return false; }
    // Up to aMax selected cells (row, column), in row order: a control keeps its selection among
    // the rows it has loaded, so this never walks every row.
    virtual std::vector<std::pair<int, int>> SelectedCells(int aMax) { (void)aMax; return {}; }
    // The windowed control that edits the current cell in place, while it does.
    virtual TWinControl* Editor() { return nullptr; }

    // ---- actions of assistive technology (false when refused or not possible). They run as
    // the keyboard would do them, so the control raises its usual events.
    virtual bool SetCurrentCell(int aRow, int aColumn) { (void)aRow; (void)aColumn; return false; }
    virtual bool SetExpanded(int aRow, bool aExpanded) { (void)aRow; (void)aExpanded; return false; }
    // Actions of the control itself ("Zoom in", "Scroll later"), offered besides the focus
    // action; DoAction answers false for a name it does not know or an action refused.
    virtual std::vector<String> ActionNames() { return {}; }
    virtual bool DoAction(const String& aName) { (void)aName; return false; }
};

// Makes the content description of a control, or none when the factory does not know it.
using TAccessibleContentFactory = std::function<std::unique_ptr<TAccessibleContent>(TWinControl* aControl)>;
// Factories of a higher precedence are asked first, and among equals the newest first. A
// component that describes the controls inside it otherwise than they describe themselves (a
// chart's own scale) registers with a precedence above 0. Register from a static object of the
// layer's unit.
void RegisterAccessibleContent(TAccessibleContentFactory aFactory, int aPrecedence = 0);
// The content of a control as the factories describe it (none when no factory knows it).
std::unique_ptr<TAccessibleContent> MakeAccessibleContent(TWinControl* aControl);

// The content of the platform's tree view: one column, a row per node shown (ancestors
// expanded), levels and expanded state. aBeforeRead runs before every reading (a control that
// mirrors its nodes lazily brings them up to date there).
std::unique_ptr<TAccessibleContent> MakeTreeViewContent(TCustomTreeView* aTree, String aDefaultName,
                                                         std::function<void()> aBeforeRead = nullptr);

// A control seen as one element: its role, its default name and (when aValue is given) a value
// as text, read when asked.
std::unique_ptr<TAccessibleContent> MakeNamedContent(TAccessibleRole aRole, String aDefaultName,
                                                     std::function<String()> aValue = nullptr);

// Whether an assistive client (or an installed Qt update handler) listens for changes. The
// Notify calls test it first; callers with work to do for an event test it themselves.
bool AccessibleEventsWanted();
// The current cell (or item) of a control moved.
void NotifyAccessibleFocus(TWinControl* aControl);
// The selection inside a control changed.
void NotifyAccessibleSelection(TWinControl* aControl);
// Rows came or went (or were reordered): answers given before may be out of date.
void NotifyAccessibleRowsChanged(TWinControl* aControl);
// A cell's state changed (expanded, checked); aRow -1 for the control itself.
void NotifyAccessibleStateChanged(TWinControl* aControl, int aRow, int aColumn);
// The control's value (ValueText) or a text it shows changed.
void NotifyAccessibleValueChanged(TWinControl* aControl);
// An in-place editor opened (aEditing) or closed over the current cell.
void NotifyAccessibleEditing(TWinControl* aControl, bool aEditing);

namespace qt {
// Platform internal: installs the factory of the controls' interfaces (once, when the first
// control's widget is made, after the application's own factory).
void InstallAccessibleFactory();
} // namespace qt

} // namespace xo
