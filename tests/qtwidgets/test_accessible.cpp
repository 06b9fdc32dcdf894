// The components as assistive technology reads them, in-process through Qt's accessibility API:
// roles, names, child counts, cell texts and states, the events that focus, selection and edit
// changes raise (through an installed update handler), and questions a client may ask about
// rows that went, places out of range or a component freed while it holds its interfaces.
#include "qtwidgets/XoDateScalerWidget.h"
#include "qtwidgets/XoGanttWidget.h"
#include "qtwidgets/XoGridWidget.h"
#include "qtwidgets/XoScheduleWidget.h"
#include "qtwidgets/XoTreeWidget.h"

#include "platform/plAccessible.h"
#include "platform/plDateUtils.h"
#include "platform/plForms.h"
#include "platform/plStdCtrls.h"
#include "platform/plTestInput.h"

#include <QAccessible>
#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

QAccessibleInterface* Iface(QObject* o) {
    return QAccessible::queryAccessibleInterface(o);
}
QAccessibleInterface* Iface(TWinControl* c) {
    return c && c->Widget() ? QAccessible::queryAccessibleInterface(c->Widget()) : nullptr;
}
String Name(QAccessibleInterface* i) {
    return i ? i->text(QAccessible::Name).toStdString() : String("<none>");
}

// The events an assistive client would hear, recorded by an installed update handler.
struct TEventLog {
    struct TEvent {
        QAccessible::Event Type;
        QAccessible::Role Role;
        int Row = -2, Column = -2;
        String Name;
    };
    static std::vector<TEvent>*& Current() {
        static std::vector<TEvent>* c = nullptr;
        return c;
    }
    std::vector<TEvent> Events;
    QAccessible::UpdateHandler Saved;
    TEventLog() {
        Current() = &Events;
        Saved = QAccessible::installUpdateHandler([](QAccessibleEvent* e) {
            TEvent ev{e->type(), QAccessible::NoRole};
            if (QAccessibleInterface* i = e->accessibleInterface()) {
                ev.Role = i->role();
                ev.Name = Name(i);
                if (QAccessibleTableCellInterface* c = i->tableCellInterface()) {
                    ev.Row = c->rowIndex();
                    ev.Column = c->columnIndex();
                }
            }
            if (Current()) Current()->push_back(ev);
        });
    }
    ~TEventLog() {
        QAccessible::installUpdateHandler(Saved);
        Current() = nullptr;
    }
    int Count(QAccessible::Event t) const {
        int n = 0;
        for (const TEvent& e : Events) n += e.Type == t;
        return n;
    }
    const TEvent* Last(QAccessible::Event t) const {
        for (auto it = Events.rbegin(); it != Events.rend(); ++it)
            if (it->Type == t) return &*it;
        return nullptr;
    }
};

// A grid of rows "r<row> c<column>" under the headers "Name" and "Due", on a form of its own.
struct GridOnForm {
    std::unique_ptr<TForm> Form;
    TxoGrid* Grid = nullptr;
    explicit GridOnForm(int aRows, bool aVirtual = false) {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 400, 260);
        Grid = new TxoGrid(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetAlign(alClient);
        for (const char* h : {"Name", "Due"}) {
            TxoGrid_Column* c = Grid->AddColumn();
            c->SetHeaderText(h);
            c->SetWidth(120);
        }
        Grid->fInitContent = [this](TBabGridView_Custom*, TBabSimpleCellStringData* d) {
            TBabCell* c = d->BabCell();
            if (c->IsFixed()) return;
            TxoGrid_Column* col = Grid->CellToColumn(c);
            const int y = c->AxisContentItemY()->ListIndex() - Grid->MainGrid()->FixedRows();
            if (col) d->SetString("r" + std::to_string(y) + " c" + std::to_string(col->Index()));
        };
        Grid->EnsureFixed();
        if (aVirtual) {
            Grid->fOnVirtualUnLoad = [](TBabGridCell*, TAxisContentItem*, bool isRow, bool perform, bool& can) {
                if (isRow && !perform) can = true;
            };
            Grid->MainGrid()->AxisContentListY()->AddUnloaded(aRows);
        } else {
            for (int i = 0; i < aRows; ++i) Grid->AddRow(nullptr);
        }
        xo::test::ShowForm(Form.get());
    }
    TBabCell* Cell(int aRow, int aColumn) {
        return Grid->GetCell(aColumn + Grid->MainGrid()->FixedCols(), aRow + Grid->MainGrid()->FixedRows());
    }
};

} // namespace

// Each component, through its Qt widget class: the widget is a named group, the component's own
// element inside it has the role of what it shows and the same name; a name set by the
// application replaces the default one on both.
TEST(Accessible, RolesAndNamesOfTheWidgetClasses) {
    struct TCase {
        const char* Name;
        std::function<XoComponentWidget*()> Make;
        QAccessible::Role InnerRole;
    };
    const std::vector<TCase> cases{
        {"Grid", [] { return new XoGridWidget; }, QAccessible::Table},
        {"Tree", [] { return new XoTreeWidget; }, QAccessible::Tree},
        {"Gantt chart", [] { return new XoGanttWidget; }, QAccessible::Chart},
        {"Schedule", [] { return new XoScheduleWidget; }, QAccessible::Table},
        {"Date scale", [] { return new XoDateScalerWidget; }, QAccessible::Slider},
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.Name);
        std::unique_ptr<XoComponentWidget> w(k.Make());
        w->resize(300, 200);
        w->show();
        QAccessibleInterface* outer = Iface(w.get());
        ASSERT_NE(nullptr, outer);
        EXPECT_EQ(QAccessible::Grouping, outer->role());
        EXPECT_EQ(k.Name, Name(outer));
        QAccessibleInterface* inner = Iface(w->component());
        ASSERT_NE(nullptr, inner);
        EXPECT_EQ(outer, inner->parent());
        if (k.InnerRole != QAccessible::NoRole) {
            EXPECT_EQ(k.InnerRole, inner->role());
            EXPECT_EQ(k.Name, Name(inner));
        }
        if (k.InnerRole == QAccessible::Slider) {
            // The range shown, as dates.
            auto* s = static_cast<TxoDateScaler*>(w->component());
            EXPECT_EQ(DateToStr(s->Start()) + " to " + DateToStr(s->Stop()),
                      inner->text(QAccessible::Value).toStdString());
        }
        w->setAccessibleName("Plan of the week");
        EXPECT_EQ("Plan of the week", Name(outer));
        if (k.InnerRole != QAccessible::NoRole) EXPECT_EQ("Plan of the week", Name(inner));
    }
}

// A grid placed on a form as a table: rows and columns as the grid counts them, headers, texts,
// the states of selected, current and check-box cells; out-of-range places answer nothing.
TEST(Accessible, GridIsATable) {
    GridOnForm g(5);
    QAccessibleInterface* t = Iface(g.Grid);
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(QAccessible::Table, t->role());
    EXPECT_EQ("Grid", Name(t));
    QAccessibleTableInterface* table = t->tableInterface();
    ASSERT_NE(nullptr, table);
    EXPECT_EQ(5, table->rowCount());
    EXPECT_EQ(2, table->columnCount());
    EXPECT_EQ(12, t->childCount()); // the header row and five rows of two cells
    EXPECT_EQ("Name", table->columnDescription(0).toStdString());
    EXPECT_EQ("Due", table->columnDescription(1).toStdString());
    QAccessibleInterface* h = t->child(1);
    ASSERT_NE(nullptr, h);
    EXPECT_EQ(QAccessible::ColumnHeader, h->role());
    EXPECT_EQ("Due", Name(h));
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 2; ++c) {
            QAccessibleInterface* cell = table->cellAt(r, c);
            ASSERT_NE(nullptr, cell);
            EXPECT_EQ(QAccessible::Cell, cell->role());
            EXPECT_EQ("r" + std::to_string(r) + " c" + std::to_string(c), Name(cell));
            EXPECT_EQ(cell, t->child(2 + r * 2 + c));
            EXPECT_EQ(2 + r * 2 + c, t->indexOfChild(cell));
            EXPECT_EQ(t, cell->parent());
            EXPECT_EQ(r, cell->tableCellInterface()->rowIndex());
            ASSERT_EQ(1, cell->tableCellInterface()->columnHeaderCells().size());
            EXPECT_EQ(t->child(c), cell->tableCellInterface()->columnHeaderCells()[0]);
        }
    // Out of range: nothing, never a crash.
    for (auto [r, c] : std::vector<std::pair<int, int>>{{-1, 0}, {5, 0}, {0, 2}, {0, -1}, {INT_MAX, INT_MAX}})
        EXPECT_EQ(nullptr, table->cellAt(r, c)) << r << "," << c;
    for (int i : {-1, 12, INT_MAX}) EXPECT_EQ(nullptr, t->child(i)) << i;

    // The current and selected cell.
    g.Grid->SetFocusedCell(g.Cell(2, 1));
    g.Grid->MainGrid()->UpdateMultiSelect(g.Cell(2, 1), {});
    QAccessibleInterface* focus = t->focusChild();
    ASSERT_NE(nullptr, focus);
    EXPECT_EQ(2, focus->tableCellInterface()->rowIndex());
    EXPECT_EQ(1, focus->tableCellInterface()->columnIndex());
    EXPECT_TRUE(focus->state().active);
    EXPECT_TRUE(focus->state().selected);
    EXPECT_TRUE(focus->state().editable);
    EXPECT_FALSE(table->cellAt(0, 0)->state().selected);
    EXPECT_EQ(QList<int>{2}, table->selectedRows());
    EXPECT_EQ(1, table->selectedCellCount());
}

// The events a client hears: focus moves to the new current cell, selection changes within the
// table, an edit focuses the in-place editor (the table's focused child meanwhile) and its end
// the cell again.
TEST(Accessible, GridRaisesFocusSelectionAndEditEvents) {
    GridOnForm g(6);
    QAccessibleInterface* t = Iface(g.Grid);
    ASSERT_NE(nullptr, t);
    TEventLog log;
    g.Grid->SetFocus();
    xo::test::Click(g.Grid, 10, 10); // on the header row: no cell
    log.Events.clear();
    g.Grid->SetFocusedCell(g.Cell(3, 0));
    const TEventLog::TEvent* f = log.Last(QAccessible::Focus);
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(QAccessible::Cell, f->Role);
    EXPECT_EQ(3, f->Row);
    EXPECT_EQ(0, f->Column);
    EXPECT_EQ("r3 c0", f->Name);

    log.Events.clear();
    xo::test::PressKey(g.Grid, VK_DOWN);
    f = log.Last(QAccessible::Focus);
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(4, f->Row);
    EXPECT_GE(log.Count(QAccessible::SelectionWithin), 1);

    log.Events.clear();
    g.Grid->StartEditing();
    ASSERT_TRUE(g.Grid->Editing());
    f = log.Last(QAccessible::Focus);
    ASSERT_NE(nullptr, f);
    EXPECT_NE(QAccessible::Cell, f->Role);
    QAccessibleInterface* focus = t->focusChild();
    ASSERT_NE(nullptr, focus);
    EXPECT_EQ(g.Grid->CurrentEditor()->Widget(), focus->object());
    QAccessibleInterface* cell = t->tableInterface()->cellAt(4, 0);
    EXPECT_EQ(1, cell->childCount());
    EXPECT_EQ(focus, cell->child(0));

    log.Events.clear();
    g.Grid->StopEditing();
    f = log.Last(QAccessible::Focus);
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(QAccessible::Cell, f->Role);
    EXPECT_EQ(4, f->Row);
    EXPECT_EQ(0, cell->childCount());
}

// Rows removed under a cell a client holds: the cell turns invalid (or reads the row now at its
// place), and the table tells of the new count.
TEST(Accessible, GridRowsRemovedUnderHeldCells) {
    GridOnForm g(6);
    QAccessibleInterface* t = Iface(g.Grid);
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(6, t->tableInterface()->rowCount());
    QAccessibleInterface* last = t->tableInterface()->cellAt(5, 1);
    ASSERT_NE(nullptr, last);
    const QAccessible::Id lastId = QAccessible::uniqueId(last);
    TEventLog log;
    TAxisContentList* ys = g.Grid->MainGrid()->AxisContentListY();
    ys->Drop(ys->Count() - 1);
    ys->Drop(ys->Count() - 1);
    EXPECT_GE(log.Count(QAccessible::TableModelChanged), 1);
    EXPECT_EQ(4, t->tableInterface()->rowCount());
    if (QAccessibleInterface* held = QAccessible::accessibleInterface(lastId)) {
        EXPECT_FALSE(held->isValid());
        EXPECT_EQ("", Name(held));
        EXPECT_TRUE(held->state().invalid);
        EXPECT_EQ(QRect(), held->rect());
        held->tableCellInterface()->table(); // still answers
        EXPECT_TRUE(held->actionInterface()->actionNames().isEmpty());
    }
    EXPECT_EQ(nullptr, t->tableInterface()->cellAt(5, 1));
    EXPECT_EQ("r3 c1", Name(t->tableInterface()->cellAt(3, 1)));
}

// A grid freed while a client holds its interfaces: freed from a handler while held (the
// component only marked), then destroyed. Nothing held answers, nothing crashes.
TEST(Accessible, GridFreedWhileInterfacesAreHeld) {
    auto g = std::make_unique<GridOnForm>(4);
    QAccessibleInterface* t = Iface(g->Grid);
    ASSERT_NE(nullptr, t);
    QAccessibleInterface* cell = t->tableInterface()->cellAt(1, 1);
    ASSERT_NE(nullptr, cell);
    const QAccessible::Id tableId = QAccessible::uniqueId(t), cellId = QAccessible::uniqueId(cell);
    {
        xo::TComponentHold hold(g->Grid);
        delete g->Grid; // only marked while held
        ASSERT_TRUE(hold.Freed());
        EXPECT_FALSE(t->isValid());
        EXPECT_EQ(0, t->childCount());
        EXPECT_EQ(0, t->tableInterface()->rowCount());
        EXPECT_EQ(nullptr, t->tableInterface()->cellAt(1, 1));
        EXPECT_EQ(nullptr, t->focusChild());
        EXPECT_FALSE(cell->isValid());
        EXPECT_EQ("", Name(cell));
        cell->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
        TEventLog log; // no event about a freed grid
        xo::NotifyAccessibleFocus(g->Grid);
        EXPECT_TRUE(log.Events.empty());
    }
    xo::test::Pump(); // destroyed now
    g.reset();
    QAccessibleInterface* t2 = QAccessible::accessibleInterface(tableId);
    if (t2) EXPECT_FALSE(t2->isValid());
    QAccessibleInterface* c2 = QAccessible::accessibleInterface(cellId);
    if (c2) EXPECT_FALSE(c2->isValid());
}

// A million virtual rows: counted as the grid counts them; a client walking cells reads their
// texts without the grid loading any row; a huge walk keeps a bounded number of interfaces.
TEST(Accessible, MillionRowGridIsReadWithoutLoading) {
    GridOnForm g(1000000, true);
    QAccessibleInterface* t = Iface(g.Grid);
    ASSERT_NE(nullptr, t);
    TAxisContentList* ys = g.Grid->MainGrid()->AxisContentListY();
    const int loaded = ys->LoadedCount();
    EXPECT_EQ(1000000, t->tableInterface()->rowCount());
    EXPECT_EQ((1000000 + 1) * 2, t->childCount());
    EXPECT_EQ("r999999 c1", Name(t->tableInterface()->cellAt(999999, 1)));
    EXPECT_EQ("r500000 c0", Name(t->tableInterface()->cellAt(500000, 0)));
    for (int r = 700000; r < 720000; ++r) {
        QAccessibleInterface* c = t->child(2 + r * 2 + 1);
        ASSERT_NE(nullptr, c);
        if (r % 4999 == 0) EXPECT_EQ("r" + std::to_string(r) + " c1", Name(c));
        EXPECT_FALSE(c->state().selected);
    }
    EXPECT_EQ(loaded, ys->LoadedCount());
    EXPECT_EQ(nullptr, t->tableInterface()->cellAt(1000000, 0));
}

// The tree widget as a tree: the rows it shows, levels and expanded state; expanding changes
// the rows and tells so; the current node raises focus.
TEST(Accessible, TreeIsATree) {
    XoTreeWidget w;
    w.resize(240, 300);
    TxoDataEntity_Tree* phase = w.addNode("Phase 1");
    TxoDataEntity_Tree* design = w.addNode("Design", phase);
    w.addNode("Build", phase);
    w.addNode("Phase 2");
    w.show();
    xo::test::Pump();
    QAccessibleInterface* t = Iface(w.tree());
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(QAccessible::Tree, t->role());
    EXPECT_EQ("Tree", Name(t));
    EXPECT_EQ(2, t->childCount());
    QAccessibleInterface* first = t->child(0);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(QAccessible::TreeItem, first->role());
    EXPECT_EQ("Phase 1", Name(first));
    EXPECT_TRUE(first->state().expandable);
    EXPECT_TRUE(first->state().collapsed);
    EXPECT_EQ("Phase 2", Name(t->child(1)));
    EXPECT_EQ(nullptr, t->child(2));
    EXPECT_EQ(nullptr, t->child(-1));

    TEventLog log;
    phase->SetExpanded(true);
    xo::test::Pump();
    EXPECT_EQ(4, t->childCount());
    EXPECT_TRUE(t->child(0)->state().expanded);
    EXPECT_EQ("Design", Name(t->child(1)));
    EXPECT_EQ("Build", Name(t->child(2)));
    std::unique_ptr<xo::TAccessibleContent> content = xo::MakeAccessibleContent(w.tree());
    ASSERT_NE(nullptr, content);
    EXPECT_EQ(1, content->CellState(1, 0).Level);
    EXPECT_EQ(0, content->CellState(3, 0).Level);

    log.Events.clear();
    w.tree()->SetCurrentDataEntity(design);
    xo::test::Pump();
    const TEventLog::TEvent* f = log.Last(QAccessible::Focus);
    ASSERT_NE(nullptr, f);
    EXPECT_EQ("Design", f->Name);
    EXPECT_EQ(1, f->Row);
    EXPECT_TRUE(t->child(1)->state().selected);
    EXPECT_EQ(t->child(1), t->focusChild());

    // The collapse action of a client: the rows follow.
    t->child(0)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    xo::test::Pump();
    EXPECT_EQ(2, t->childCount());
}

namespace {

QDateTime At(int aHour, int aMinute) {
    return QDateTime(QDate(2027, 1, 4), QTime(aHour, aMinute));
}
// The day of At, as the locale's short date.
String Day() {
    return DateToStr(EncodeDate(2027, 1, 4));
}

// A schedule of two rooms: "Room A" with a review at 10:00 and a stand-up at 9:00 (added in
// that order), "Room B" with a talk at 13:00.
struct ScheduleOfTwoRooms {
    XoScheduleWidget W;
    TxoDataEntity_SchemaTime* Review = nullptr;
    TxoDataEntity_SchemaTime* Standup = nullptr;
    TxoDataEntity_SchemaTime* Talk = nullptr;
    ScheduleOfTwoRooms() {
        W.resize(500, 400);
        W.setScalerStart(At(7, 0));
        W.setScalerStop(At(19, 0));
        W.addColumn("Room A");
        W.addColumn("Room B");
        Review = W.addTime(0, At(10, 0), At(11, 0), QColor(), "Review");
        Standup = W.addTime(0, At(9, 0), At(9, 30), QColor(), "Stand-up");
        Talk = W.addTime(1, At(13, 0), At(14, 0), QColor(), "Talk");
        W.show();
        xo::test::Pump();
    }
};

} // namespace

// The schedule as a table: its columns with their headers, the times of each column down it,
// earliest first, read with their texts and times; empty cells below a shorter column; places
// out of range answer nothing.
TEST(Accessible, ScheduleColumnsHoldTheirTimes) {
    ScheduleOfTwoRooms s;
    QAccessibleInterface* t = Iface(s.W.schedule());
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(QAccessible::Table, t->role());
    EXPECT_EQ("Schedule", Name(t));
    QAccessibleTableInterface* table = t->tableInterface();
    ASSERT_NE(nullptr, table);
    EXPECT_EQ(2, table->columnCount());
    EXPECT_EQ(2, table->rowCount());
    EXPECT_EQ(6, t->childCount()); // the header row and two rows of two cells
    EXPECT_EQ("Room A", Name(t->child(0)));
    EXPECT_EQ("Room B", table->columnDescription(1).toStdString());
    const std::vector<std::tuple<int, int, String>> cells{
        {0, 0, "Stand-up, " + Day() + " 09:00 to 09:30"},
        {1, 0, "Review, " + Day() + " 10:00 to 11:00"},
        {0, 1, "Talk, " + Day() + " 13:00 to 14:00"},
        {1, 1, ""},
    };
    for (const auto& [r, c, text] : cells) {
        SCOPED_TRACE(std::to_string(r) + "," + std::to_string(c));
        QAccessibleInterface* cell = table->cellAt(r, c);
        ASSERT_NE(nullptr, cell);
        EXPECT_EQ(QAccessible::Cell, cell->role());
        EXPECT_EQ(text, Name(cell));
        EXPECT_EQ(cell, t->child(2 + r * 2 + c));
        EXPECT_EQ(t, cell->parent());
    }
    for (auto [r, c] : std::vector<std::pair<int, int>>{{-1, 0}, {2, 0}, {0, 2}, {0, -1}, {INT_MAX, INT_MAX}})
        EXPECT_EQ(nullptr, table->cellAt(r, c)) << r << "," << c;
    for (int i : {-1, 6, INT_MAX}) EXPECT_EQ(nullptr, t->child(i)) << i;

    // Where each time is drawn: the point at the middle of its cell hits that cell; the empty
    // cell has no place.
    for (auto [r, c] : std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {0, 1}}) {
        SCOPED_TRACE(std::to_string(r) + "," + std::to_string(c));
        QAccessibleInterface* cell = table->cellAt(r, c);
        const QRect box = cell->rect();
        ASSERT_FALSE(box.isEmpty());
        EXPECT_FALSE(cell->state().offscreen);
        EXPECT_EQ(cell, t->childAt(box.center().x(), box.center().y()));
    }
    EXPECT_EQ(QRect(), table->cellAt(1, 1)->rect());
}

// The active time is the focused cell and raises focus as it moves; a client's focus action
// makes a time the active one.
TEST(Accessible, ScheduleActiveTimeRaisesFocus) {
    ScheduleOfTwoRooms s;
    QAccessibleInterface* t = Iface(s.W.schedule());
    ASSERT_NE(nullptr, t);
    TEventLog log;
    s.W.schedule()->SetActiveDataEntity(s.Review);
    const TEventLog::TEvent* f = log.Last(QAccessible::Focus);
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(1, f->Row);
    EXPECT_EQ(0, f->Column);
    EXPECT_EQ("Review, " + Day() + " 10:00 to 11:00", f->Name);
    QAccessibleInterface* focus = t->focusChild();
    ASSERT_NE(nullptr, focus);
    EXPECT_TRUE(focus->state().active);

    t->tableInterface()->cellAt(0, 1)->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
    EXPECT_EQ(s.Talk, s.W.schedule()->ActiveDataEntity());
    f = log.Last(QAccessible::Focus);
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(1, f->Column);
}

// A time removed under a cell a client holds: the cell turns invalid, the table tells of the
// new row count and the rest read the times now at their places.
TEST(Accessible, ScheduleTimeRemovedUnderAHeldCell) {
    ScheduleOfTwoRooms s;
    QAccessibleInterface* t = Iface(s.W.schedule());
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(2, t->tableInterface()->rowCount());
    QAccessibleInterface* review = t->tableInterface()->cellAt(1, 0);
    ASSERT_NE(nullptr, review);
    const QAccessible::Id reviewId = QAccessible::uniqueId(review);
    TEventLog log;
    s.W.schedule()->SetActiveDataEntity(s.Review);
    s.W.schedule()->RemoveSchemaTime(s.Review);
    xo::test::Pump();
    EXPECT_GE(log.Count(QAccessible::TableModelChanged), 1);
    EXPECT_EQ(1, t->tableInterface()->rowCount());
    if (QAccessibleInterface* held = QAccessible::accessibleInterface(reviewId)) {
        EXPECT_FALSE(held->isValid());
        EXPECT_EQ("", Name(held));
        EXPECT_TRUE(held->state().invalid);
        EXPECT_TRUE(held->actionInterface()->actionNames().isEmpty());
    }
    EXPECT_EQ(nullptr, t->tableInterface()->cellAt(1, 0));
    EXPECT_EQ(nullptr, t->focusChild()); // the active time went with it
    EXPECT_EQ("Stand-up, " + Day() + " 09:00 to 09:30", Name(t->tableInterface()->cellAt(0, 0)));
}

// The date scale's actions: zooming in shows less time around the middle, zooming out more,
// scrolling moves the range by half of it; each change raises a value change with the new range.
TEST(Accessible, DateScaleZoomsAndScrollsOnActions) {
    XoDateScalerWidget w;
    w.resize(600, 60);
    w.show();
    xo::test::Pump();
    auto* scaler = static_cast<TxoDateScaler*>(w.component());
    scaler->SetStart(EncodeDate(2027, 1, 4));
    scaler->SetStop(EncodeDate(2027, 1, 18));
    QAccessibleInterface* i = Iface(w.component());
    ASSERT_NE(nullptr, i);
    QAccessibleActionInterface* a = i->actionInterface();
    ASSERT_NE(nullptr, a);
    for (const char* n : {"Zoom in", "Zoom out", "Scroll earlier", "Scroll later"})
        EXPECT_TRUE(a->actionNames().contains(n)) << n;
    auto span = [&] { return double(scaler->Stop() - scaler->Start()); };

    TEventLog log;
    const double before = span();
    const TDateTime start = scaler->Start();
    a->doAction("Scroll later");
    EXPECT_GT(double(scaler->Start()), double(start));
    EXPECT_NEAR(before, span(), 1e-6);
    const TEventLog::TEvent* v = log.Last(QAccessible::ValueChanged);
    ASSERT_NE(nullptr, v);
    EXPECT_EQ(DateToStr(scaler->Start()) + " to " + DateToStr(scaler->Stop()),
              i->text(QAccessible::Value).toStdString());

    const TDateTime later = scaler->Start();
    a->doAction("Scroll earlier");
    EXPECT_LT(double(scaler->Start()), double(later));

    log.Events.clear();
    a->doAction("Zoom in");
    EXPECT_LT(span(), before);
    EXPECT_GE(log.Count(QAccessible::ValueChanged), 1);
    const double zoomed = span();
    a->doAction("Zoom out");
    EXPECT_GT(span(), zoomed);

    // Unknown names change nothing.
    const TDateTime s0 = scaler->Start(), s1 = scaler->Stop();
    a->doAction("Zoom sideways");
    a->doAction("");
    EXPECT_EQ(s0, scaler->Start());
    EXPECT_EQ(s1, scaler->Stop());
}

// A schedule and a date scale freed while a client holds their interfaces (freed from a
// handler while held, then destroyed): nothing held answers, actions do nothing.
TEST(Accessible, ScheduleAndScaleFreedWhileInterfacesAreHeld) {
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 500, 400);
    auto* schedule = new TxoSchema(form.get());
    schedule->SetParent(form.get());
    schedule->SetBounds(0, 0, 500, 300);
    schedule->AddColumn()->SetText("Room A");
    TxoDataEntity_SchemaTime* time = schedule->AddSchemaTime(0);
    schedule->SetStartStopDateAndCol(time, schedule->ScalerStart(), schedule->ScalerStart() + 1.0 / 24, 0);
    auto* scaler = new TxoDateScaler(form.get());
    scaler->SetParent(form.get());
    scaler->SetBounds(0, 300, 500, 60);
    xo::test::ShowForm(form.get());

    QAccessibleInterface* t = Iface(schedule);
    QAccessibleInterface* sc = Iface(scaler);
    ASSERT_NE(nullptr, t);
    ASSERT_NE(nullptr, sc);
    QAccessibleInterface* cell = t->tableInterface()->cellAt(0, 0);
    ASSERT_NE(nullptr, cell);
    EXPECT_NE("", Name(cell));
    const QAccessible::Id ids[] = {QAccessible::uniqueId(t), QAccessible::uniqueId(sc), QAccessible::uniqueId(cell)};
    {
        xo::TComponentHold holdSchedule(schedule), holdScaler(scaler);
        delete schedule; // only marked while held
        delete scaler;
        ASSERT_TRUE(holdSchedule.Freed());
        ASSERT_TRUE(holdScaler.Freed());
        EXPECT_FALSE(t->isValid());
        EXPECT_EQ(0, t->childCount());
        EXPECT_EQ(nullptr, t->tableInterface()->cellAt(0, 0));
        EXPECT_EQ(nullptr, t->focusChild());
        EXPECT_FALSE(cell->isValid());
        EXPECT_EQ("", Name(cell));
        EXPECT_FALSE(sc->isValid());
        EXPECT_EQ("", sc->text(QAccessible::Value).toStdString());
        EXPECT_TRUE(sc->actionInterface()->actionNames().isEmpty());
        TEventLog log;
        sc->actionInterface()->doAction("Zoom in");
        sc->actionInterface()->doAction("Scroll later");
        EXPECT_TRUE(log.Events.empty());
    }
    xo::test::Pump(); // destroyed now
    form.reset();
    for (QAccessible::Id id : ids)
        if (QAccessibleInterface* i = QAccessible::accessibleInterface(id)) EXPECT_FALSE(i->isValid());
}

namespace {

TDateTime Jan2020(int aDay) {
    return EncodeDate(2020, 1, aDay);
}

// A chart of two rows over January 2020: "Design" with an item on 2-3 Jan and "Task 1.1.1"
// (with "100%") on 6-12 Jan, "Build" with an item on 20-24 Jan.
struct ChartOfTwoRows {
    XoGanttWidget* W;
    TxoDataEntity_Stint* Task = nullptr;
    explicit ChartOfTwoRows(XoGanttWidget* w) : W(w) {
        W->resize(800, 300);
        W->setStart(QDateTime(QDate(2020, 1, 1), {}));
        W->setStop(QDateTime(QDate(2020, 2, 1), {}));
        TxoDataEntity_Tree* design = W->addRow("Design");
        TxoDataEntity_Tree* build = W->addRow("Build");
        Task = W->addItem(design, QDateTime(QDate(2020, 1, 6), {}), QDateTime(QDate(2020, 1, 12), {}), QColor(),
                          "Task 1.1.1");
        Task->TextCollection()->AddText("100%", 4, 12, 1);
        W->addItem(design, QDateTime(QDate(2020, 1, 2), {}), QDateTime(QDate(2020, 1, 3), {}));
        W->addItem(build, QDateTime(QDate(2020, 1, 20), {}), QDateTime(QDate(2020, 1, 24), {}));
        W->show();
        xo::test::Pump();
    }
};

} // namespace

// The Gantt chart's parts: its tree of rows, its area as a table whose rows are the chart's rows
// and whose cells are each row's time items, earliest first, named with their texts and dates;
// its scale as static text naming the range shown. Places out of range answer nothing.
TEST(Accessible, GanttRowsHoldTheirTimeItems) {
    XoGanttWidget w;
    ChartOfTwoRows chart(&w);
    TxoGant* g = w.gantt();
    QAccessibleInterface* tree = Iface(g->TreeView());
    ASSERT_NE(nullptr, tree);
    EXPECT_EQ(QAccessible::Tree, tree->role());
    EXPECT_EQ(2, tree->childCount());
    EXPECT_EQ("Design", Name(tree->child(0)));

    QAccessibleInterface* area = Iface(g->GA());
    ASSERT_NE(nullptr, area);
    EXPECT_EQ(QAccessible::Table, area->role());
    EXPECT_EQ("Time items", Name(area));
    QAccessibleTableInterface* table = area->tableInterface();
    ASSERT_NE(nullptr, table);
    EXPECT_EQ(2, table->rowCount());
    EXPECT_EQ(2, table->columnCount());
    EXPECT_EQ(4, area->childCount());
    const std::vector<std::tuple<int, int, String>> cells{
        {0, 0, "Design, " + DateToStr(Jan2020(2)) + " to " + DateToStr(Jan2020(3))},
        {0, 1, "Task 1.1.1, " + DateToStr(Jan2020(6)) + " to " + DateToStr(Jan2020(12)) + ", 100%"},
        {1, 0, "Build, " + DateToStr(Jan2020(20)) + " to " + DateToStr(Jan2020(24))},
        {1, 1, ""},
    };
    for (const auto& [r, c, text] : cells) {
        SCOPED_TRACE(std::to_string(r) + "," + std::to_string(c));
        QAccessibleInterface* cell = table->cellAt(r, c);
        ASSERT_NE(nullptr, cell);
        EXPECT_EQ(text, Name(cell));
        EXPECT_EQ(cell, area->child(r * 2 + c));
    }
    for (auto [r, c] : std::vector<std::pair<int, int>>{{-1, 0}, {2, 0}, {0, 2}, {0, -1}, {INT_MAX, INT_MAX}})
        EXPECT_EQ(nullptr, table->cellAt(r, c)) << r << "," << c;
    // Where each item is drawn: the point at the middle of its cell hits that cell.
    for (auto [r, c] : std::vector<std::pair<int, int>>{{0, 0}, {0, 1}, {1, 0}}) {
        SCOPED_TRACE(std::to_string(r) + "," + std::to_string(c));
        QAccessibleInterface* cell = table->cellAt(r, c);
        const QRect box = cell->rect();
        ASSERT_FALSE(box.isEmpty());
        EXPECT_FALSE(cell->state().offscreen);
        EXPECT_EQ(cell, area->childAt(box.center().x(), box.center().y()));
    }
    EXPECT_EQ(QRect(), table->cellAt(1, 1)->rect());

    QAccessibleInterface* scale = Iface(g->DateScaler());
    ASSERT_NE(nullptr, scale);
    EXPECT_EQ(QAccessible::StaticText, scale->role());
    const String shown = Name(scale);
    EXPECT_EQ(0u, shown.find(DateToStr(g->DateScaler()->Start()) + " to ")) << shown;

    // Scrolled, the scale tells of its new range.
    TEventLog log;
    g->DateScaler()->SetStart(Jan2020(8));
    const TEventLog::TEvent* v = log.Last(QAccessible::ValueChanged);
    ASSERT_NE(nullptr, v);
    EXPECT_EQ(QAccessible::StaticText, v->Role);
    EXPECT_EQ(0u, v->Name.find(DateToStr(Jan2020(8)) + " to ")) << v->Name;
    EXPECT_EQ(v->Name, Name(scale));
}

// The active item is the area's focused cell and raises focus, a selected item a selection
// change; an item removed under a cell a client holds leaves it invalid and the table tells of
// its new size.
TEST(Accessible, GanttActiveItemRaisesFocusAndRemovedItemsGo) {
    XoGanttWidget w;
    ChartOfTwoRows chart(&w);
    TxoGant* g = w.gantt();
    QAccessibleInterface* area = Iface(g->GA());
    ASSERT_NE(nullptr, area);
    QAccessibleInterface* task = area->tableInterface()->cellAt(0, 1);
    ASSERT_NE(nullptr, task);
    const QAccessible::Id taskId = QAccessible::uniqueId(task);
    TEventLog log;
    g->SetActiveDataEntity(chart.Task);
    const TEventLog::TEvent* f = log.Last(QAccessible::Focus);
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(0, f->Row);
    EXPECT_EQ(1, f->Column);
    EXPECT_EQ(0u, f->Name.find("Task 1.1.1, ")) << f->Name;
    EXPECT_EQ(task, area->focusChild());

    // A row added under the first one, shown once that is expanded, comes between the two.
    TxoDataEntity_Tree* design = chart.Task->Row()->TreeNode();
    ASSERT_NE(nullptr, design);
    w.addItem(w.addRow("Review", design), QDateTime(QDate(2020, 1, 14), {}), QDateTime(QDate(2020, 1, 15), {}));
    design->SetExpanded(true);
    xo::test::Pump();
    EXPECT_EQ(3, area->tableInterface()->rowCount());
    EXPECT_EQ("Review, " + DateToStr(Jan2020(14)) + " to " + DateToStr(Jan2020(15)),
              Name(area->tableInterface()->cellAt(1, 0)));
    EXPECT_EQ(0u, Name(area->tableInterface()->cellAt(2, 0)).find("Build, "));
    EXPECT_EQ(task, area->focusChild());

    log.Events.clear();
    chart.Task->SetSelected(true);
    EXPECT_GE(log.Count(QAccessible::SelectionWithin), 1);
    EXPECT_TRUE(task->state().selected);
    EXPECT_EQ(QList<int>{0}, area->tableInterface()->selectedRows());

    EXPECT_EQ(2, area->tableInterface()->columnCount());
    log.Events.clear();
    g->RemoveStint(chart.Task);
    xo::test::Pump();
    EXPECT_GE(log.Count(QAccessible::TableModelChanged), 1);
    EXPECT_EQ(1, area->tableInterface()->columnCount());
    EXPECT_EQ(nullptr, area->focusChild());
    if (QAccessibleInterface* held = QAccessible::accessibleInterface(taskId)) {
        EXPECT_FALSE(held->isValid());
        EXPECT_EQ("", Name(held));
        EXPECT_TRUE(held->actionInterface()->actionNames().isEmpty());
    }
    EXPECT_EQ(nullptr, area->tableInterface()->cellAt(0, 1));
}

// A chart freed (with its widget) while a client holds the interfaces of its area, its cells
// and its scale: nothing held answers, then or after the chart is destroyed.
TEST(Accessible, GanttFreedWhileInterfacesAreHeld) {
    auto* w = new XoGanttWidget;
    ChartOfTwoRows chart(w);
    TxoGant* g = w->gantt();
    QAccessibleInterface* area = Iface(g->GA());
    QAccessibleInterface* scale = Iface(g->DateScaler());
    ASSERT_NE(nullptr, area);
    ASSERT_NE(nullptr, scale);
    QAccessibleInterface* cell = area->tableInterface()->cellAt(0, 1);
    ASSERT_NE(nullptr, cell);
    const QAccessible::Id ids[] = {QAccessible::uniqueId(area), QAccessible::uniqueId(scale),
                                   QAccessible::uniqueId(cell)};
    {
        xo::TComponentHold hold(g);
        delete w; // the chart only marked while held
        ASSERT_TRUE(hold.Freed());
        for (QAccessible::Id id : ids)
            if (QAccessibleInterface* i = QAccessible::accessibleInterface(id)) {
                EXPECT_FALSE(i->isValid());
                EXPECT_EQ("", Name(i));
                EXPECT_EQ(0, i->childCount());
            }
        TEventLog log;
        xo::NotifyAccessibleFocus(g->GA());
        EXPECT_TRUE(log.Events.empty());
    }
    xo::test::Pump();
    for (QAccessible::Id id : ids)
        if (QAccessibleInterface* i = QAccessible::accessibleInterface(id)) EXPECT_FALSE(i->isValid());
}

// A chart in grid mode: its grid is a table beside the area, the area a table without rows.
TEST(Accessible, GanttInGridModeShowsItsGrid) {
    XoGanttWidget w;
    w.resize(800, 300);
    w.setUseGridNotTree(true);
    w.show();
    xo::test::Pump();
    TxoGant* g = w.gantt();
    ASSERT_NE(nullptr, g->Grid());
    QAccessibleInterface* grid = Iface(g->Grid());
    ASSERT_NE(nullptr, grid);
    EXPECT_EQ(QAccessible::Table, grid->role());
    QAccessibleInterface* area = Iface(g->GA());
    ASSERT_NE(nullptr, area);
    EXPECT_EQ(QAccessible::Table, area->role());
    EXPECT_EQ(0, area->tableInterface()->rowCount());
    EXPECT_EQ(0, area->childCount());
    EXPECT_EQ(nullptr, area->tableInterface()->cellAt(0, 0));
}
