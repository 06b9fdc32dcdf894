// The designer services of the platform and the grid's component editor, as units.
#include "design/xoGrid_Editor.h"
#include "design/xoRegStuff_Tables.h"
#include "grid/xoGrid.h"
#include "platform/plDesign.h"
#include "tree/xoTree.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <cmath>

namespace {

// Counts Modified notifications, so a test can tell whether an editor reported a change to the
// designer.
struct TCountingDesigner : TFormDesigner {
    int modified = 0;
    void Modified() override { ++modified; }
};

// A property editor that records Edit instead of opening anything.
struct TRecordingEditor : TPropertyEditor {
    using TPropertyEditor::TPropertyEditor;
    // Incremented once per Edit call; the Props test expects 1 when the property is the columns
    // collection and 0 otherwise.
    int edits = 0;
    void Edit() override { ++edits; }
};

// Registers the grid and a tree whose table has an event property, for the enumeration tests.
struct TRegistered {
    // Kept as a member so the table lives as long as the registration that is handed its address.
    TPropertyTable treeTable;
    TRegistered() {
        // Clears first so registrations left by another test do not add to the two classes
        // registered here.
        ClearRegistrations();
        // A method-kind property stands for an event. The enumeration test expects it only under a
        // dkMethod filter and never under AllDesignKindsButMethods.
        TPublishedProperty onChange;
        onChange.Name = "OnChange";
        onChange.Kind = dkMethod;
        treeTable.Add(onChange);
        treeTable.Add(XO_DESIGN_INT(TxoTree, MaxLevels));
        // Each entry gives a class name, its header, a factory that builds the control on the
        // given owner, and the property table for that class. The grid uses the shared table from
        // xo::GridProperties.
        RegisterComponents("xoStint", {{"TxoGrid", "grid/xoGrid.h", [](TComponent* o) -> TWinControl* { return new TxoGrid(o); },
                                        &xo::GridProperties()}});
        RegisterComponents("xoStint", {{"TxoTree", "tree/xoTree.h", [](TComponent* o) -> TWinControl* { return new TxoTree(o); },
                                        &treeTable}});
    }
    // Clears again so later tests start with no registered classes.
    ~TRegistered() { ClearRegistrations(); }
};

// Collects, in the order reported, the name of every property editor GetComponentProperties yields
// for the selection under the given filter.
std::vector<String> Names(TDesignerSelections& sel, TDesignKinds filter) {
    std::vector<String> r;
    GetComponentProperties(&sel, filter, nullptr, [&](TPropertyEditor* p) { r.push_back(p->GetName()); });
    return r;
}

} // namespace

// The grid editor offers exactly one verb. Both index 1 and index -1 are out of range and throw
// EListError. The component and designer passed to the constructor are handed back unchanged.
TEST(DesignEditor, GridEditorHasOneVerbColumns) {
    TxoGrid grid(nullptr);
    TCountingDesigner designer;
    TxoGridEditorWakeUpGlue editor(&grid, &designer);
    EXPECT_EQ(editor.GetVerbCount(), 1);
    EXPECT_EQ(editor.GetVerb(0), "Columns");
    EXPECT_THROW(editor.GetVerb(1), EListError);
    EXPECT_THROW(editor.GetVerb(-1), EListError);
    EXPECT_EQ(editor.Component(), &grid);
    EXPECT_EQ(editor.Designer(), &designer);
}

// Props calls Edit only when the property's name equals "Columns" ignoring case. Near misses such
// as a shorter name, a trailing space or an empty name open nothing.
TEST(DesignEditor, PropsOpensOnlyTheColumnsWhateverTheCase) {
    TxoGrid grid(nullptr);
    TxoGridEditorWakeUpGlue editor(&grid, nullptr);
    struct Case {
        const char* name;
        int edits;
    } cases[] = {{"Columns", 1}, {"columns", 1}, {"COLUMNS", 1}, {"cOlUmNs", 1},
                 {"Column", 0},  {"SubGrids", 0}, {"Columns ", 0}, {"", 0}};
    for (const Case& c : cases) {
        TPublishedProperty p;
        p.Name = c.name;
        p.Kind = dkCollection;
        // A fresh recording editor per case makes edits count only that case's Props call.
        TRecordingEditor prop(nullptr, &grid, p);
        editor.Props(&prop);
        EXPECT_EQ(prop.edits, c.edits) << "'" << c.name << "'";
    }
    // A null property editor must be accepted without throwing.
    editor.Props(nullptr); // nothing to open
}

TEST(DesignEditor, EnumerationSkipsEventsAndKeepsToOneClass) {
    TRegistered reg;
    TxoGrid grid(nullptr);
    TxoTree tree(nullptr);
    TDesignerSelections sel;
    // An empty selection yields no properties at all.
    EXPECT_TRUE(Names(sel, AllDesignKindsButMethods()).empty()); // nothing selected
    sel.Add(&tree);
    EXPECT_EQ(Names(sel, AllDesignKindsButMethods()), std::vector<String>{"MaxLevels"});
    EXPECT_EQ(Names(sel, TDesignKinds{dkMethod}), std::vector<String>{"OnChange"});
    TDesignerSelections gridSel;
    gridSel.Add(&grid);
    // The three collection properties must come back in this order, so the order of the grid's
    // table is part of what is checked.
    EXPECT_EQ(Names(gridSel, TDesignKinds{dkCollection}), (std::vector<String>{"Columns", "SubGrids", "CellLayouts"}));
    const auto all = Names(gridSel, AllDesignKindsButMethods());
    EXPECT_NE(std::find(all.begin(), all.end(), "HasHeaders"), all.end());
    // Components of different classes share no properties here.
    TDesignerSelections mixed;
    mixed.Add(&grid);
    mixed.Add(&tree);
    EXPECT_TRUE(Names(mixed, AllDesignKindsButMethods()).empty());
    // sel holds one component, so index 5 is out of range and throws.
    EXPECT_THROW(sel.Items(5), EListError);
}

// ExecuteVerb blocks in a modal dialog until it closes. The zero-delay single-shot timer fires
// inside that dialog's loop, finds the dialog as the active modal widget, records its title and
// closes it.
TEST(DesignEditor, ExecuteVerbOpensTheColumnsEditorAndReportsChanges) {
    TRegistered reg;
    TxoGrid grid(nullptr);
    TCountingDesigner designer;
    TxoGridEditorWakeUpGlue editor(&grid, &designer);
    QString title;
    int opened = 0;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        ++opened;
        title = d->windowTitle();
        // Rejecting closes the dialog without accepting, so the designer must not be told of a
        // modification.
        d->reject();
    });
    editor.ExecuteVerb(0);
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(title.contains("Columns")) << title.toStdString();
    EXPECT_EQ(designer.modified, 0); // nothing changed
    // A verb of a component of a class the designer does not know opens nothing.
    ClearRegistrations();
    editor.ExecuteVerb(0);
    EXPECT_EQ(opened, 1);
}

// Each case parses its text with TextToValue. Then it prints the value with ValueToText, parses
// that output again and prints it once more. Both printed forms must equal back, so the printed
// form is stable. For example, the integer text "$FF" parses to 255, which prints as "255", and "
// -7 " loses its spaces. A colour given as "255" prints as "$000000FF", and the set text "[c, a]"
// prints in declared order without spaces as "[a,c]". A back of nullptr means TextToValue must
// throw.
TEST(DesignValues, TextRoundTripsAndRefusals) {
    TPublishedProperty b{"B", dkBool}, i{"I", dkInteger}, f{"F", dkFloat}, s{"S", dkString}, c{"C", dkColor},
        d{"D", dkDateTime}, e{"E", dkEnum, {"eaOne", "eaTwo"}}, set{"X", dkSet, {"a", "b", "c"}};
    struct Case {
        const TPublishedProperty* p;
        const char* text;
        const char* back; // nullptr: refused
    } cases[] = {
        {&b, "true", "true"}, {&b, "FALSE", "false"}, {&b, "1", "true"}, {&b, "yes", nullptr},
        {&i, "42", "42"}, {&i, " -7 ", "-7"}, {&i, "$FF", "255"}, {&i, "4x", nullptr}, {&i, "", nullptr},
        {&f, "0.1", "0.1"}, {&f, "-2.5e3", "-2500"}, {&f, "nanx", nullptr},
        {&s, " a;b ", " a;b "},
        {&c, "$00FF8000", "$00FF8000"}, {&c, "255", "$000000FF"}, {&c, "$", nullptr},
        {&d, "2027-01-04 06:00:00.000", "2027-01-04 06:00:00.000"}, {&d, "2027-01-04", "2027-01-04 00:00:00.000"},
        {&d, "1899-12-29 12:00:00.000", "1899-12-29 12:00:00.000"},
        {&d, "2027-02-29", nullptr}, {&d, "2027-01-04 25:00:00", nullptr}, {&d, "1e9", "1e+09"},
        {&e, "eaTwo", "eaTwo"}, {&e, "EATWO", "eaTwo"}, {&e, "eaThree", nullptr}, {&e, "1", nullptr},
        {&set, "[]", "[]"}, {&set, "[c, a]", "[a,c]"}, {&set, "[a,,b]", nullptr}, {&set, "[d]", nullptr},
        {&set, "a", nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.p->Name + " '" + k.text + "'");
        if (!k.back) {
            EXPECT_THROW(TextToValue(*k.p, k.text), Exception);
            continue;
        }
        const TDesignValue v = TextToValue(*k.p, k.text);
        EXPECT_EQ(ValueToText(*k.p, v), k.back);
        // Reparsing the printed text must give the same text again. For example, "255" parses back
        // to 255 and prints as "255".
        EXPECT_EQ(ValueToText(*k.p, TextToValue(*k.p, ValueToText(*k.p, v))), k.back);
    }
    // A method-kind property has no text form, so any text given for it is refused.
    EXPECT_THROW(TextToValue(TPublishedProperty{"M", dkMethod}, "x"), Exception);
    // Times outside the calendar keep their number.
    EXPECT_EQ(ValueToText(d, std::nan("")), "nan");
}

// Collection text is a run of items in parentheses. Inside an item, name=value pairs are split by
// ';', and a backslash keeps a following ';', '(' or ')' as part of the value. An empty "()" still
// adds an item with default values, which is why the count is 3.
TEST(DesignValues, CollectionsAsTextKeepTheirItemsOrRefuseWhole) {
    TxoGrid grid(nullptr);
    // The lowercase name finds the "Columns" entry, so the lookup ignores case.
    const TPublishedProperty* columns = xo::GridProperties().Find("columns");
    ASSERT_NE(columns, nullptr);
    SetPropertyText(&grid, *columns, "(HeaderText=A\\;1;Width=10)(HeaderText=B\\)\\(;Kind=tckBool)()");
    ASSERT_EQ(grid.Columns()->Count(), 3);
    EXPECT_EQ(static_cast<TxoGrid_Column*>(grid.Columns()->Items(0))->HeaderText(), "A;1");
    EXPECT_EQ(static_cast<TxoGrid_Column*>(grid.Columns()->Items(0))->Width(), 10);
    EXPECT_EQ(static_cast<TxoGrid_Column*>(grid.Columns()->Items(1))->HeaderText(), "B)(");
    EXPECT_EQ(static_cast<TxoGrid_Column*>(grid.Columns()->Items(1))->Kind(), tckBool);
    // The text is saved after a valid assignment. Each bad input must throw and leave this text
    // unchanged, so a refused string applies none of its items.
    const String text = GetPropertyText(&grid, *columns);
    // The refused inputs are, in order: an unclosed item, a missing ')', text before or after an
    // item, a non-numeric width, a stray '(' inside an item, a pair with no name and a pair with
    // two '='.
    for (const char* bad : {"(", "(Width=1", "x(Width=1)", "(Width=1)x", "(Width=a)", "(Width=1(", "(=1)", "(Width=1=2)"}) {
        EXPECT_THROW(SetPropertyText(&grid, *columns, bad), Exception) << bad;
        EXPECT_EQ(GetPropertyText(&grid, *columns), text) << bad;
    }
    // Unknown names (a later version's properties) are passed over.
    SetPropertyText(&grid, *columns, "(HeaderText=Z;Colour=red)");
    EXPECT_EQ(grid.Columns()->Count(), 1);
    // Empty text is accepted and empties the collection.
    SetPropertyText(&grid, *columns, "");
    EXPECT_EQ(grid.Columns()->Count(), 0);
}
