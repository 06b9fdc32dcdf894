// Editing through each column kind by real keys and clicks: the editor follows the column's kind,
// the combo box is filled just before it shows, dates and times get their picker, and read-only
// columns are not edited.
#include "test_grid_kit.h"

#include "platform/plDateUtils.h"

using namespace gridtest;
using namespace xo::test;

namespace {
// Fixture that builds one grid with a column of each kind, in cell order x 1 to 7 after the info
// column at x 0.
struct GridEditors : GridFixture {
    // Counts calls of the combo handler; the combo test expects exactly one per F2.
    int ComboAsked = 0;
    void MakeKinds() {
        Make(760, 300);
        AddColumn("Text", 90, tckSimpleEdit);
        AddColumn("Memo", 90, tckMemo);
        AddColumn("Bool", 60, tckBool);
        AddColumn("Combo", 90, tckCombo);
        AddColumn("Date", 110, tckDate)->SetCheckBoxOnDateTime(true);
        AddColumn("Time", 90, tckTime);
        AddColumn("Fixed", 90, tckSimpleEdit)->SetReadOnly(true);
        Grid->SetOnBeforeEditWithCombo([this](TxoGrid* g, TxoGrid_Column* col, TBabCell*) {
            ++ComboAsked;
            // Columns are counted without the info column, so column 3 is the Combo column, shown
            // at cell x 4.
            EXPECT_EQ(g->Columns()->GetColumn(3), col);
            g->InitEditCombo({"Low", "Mid", "High"}, 1);
        });
        // Four data rows under the header row, so rows 1 to 4 each hold these texts in column
        // order.
        for (int i = 0; i < 4; ++i)
            AddRow({"t", "m", "TRUE", "Low", "2027-01-04", "08:30:00", "ro"});
        Show();
    }
    // Pumping after the click lets queued messages settle before the test presses keys.
    void Focus(int x, int y) {
        Click(Cell(x, y));
        Pump();
    }
};
} // namespace

TEST_F(GridEditors, EachKindOpensItsEditor) {
    MakeKinds();
    struct Case {
        int x;
        TBabEditorType type;
    };
    // The Date and Time columns share the date-time editor and are told apart by its Kind.
    for (Case k : {Case{1, babETEdit}, Case{2, babETMemo}, Case{3, babETBool}, Case{4, babETCombo},
                   Case{5, babETDateTime}, Case{6, babETDateTime}}) {
        EXPECT_EQ(k.type, Grid->InternalGetEditorType(Cell(k.x, 1))) << k.x;
    }
    // The info column's cells have no column and keep the plain editor.
    EXPECT_EQ(babETEdit, Grid->InternalGetEditorType(Cell(0, 1)));
}

TEST_F(GridEditors, TextAndMemoCommitWhatIsTyped) {
    MakeKinds();
    Focus(1, 1);
    PressKey(Grid, VK_F2);
    ASSERT_TRUE(Grid->Editing());
    ASSERT_EQ(Grid->InplaceEditor(), Grid->CurrentEditor());
    TypeText(Grid->InplaceEditor(), "typed");
    PressKey(Grid->InplaceEditor(), VK_RETURN);
    EXPECT_EQ("typed", Text(1, 1));
    Focus(2, 2);
    PressKey(Grid, VK_F2);
    ASSERT_EQ(Grid->InplaceMemoEditor(), Grid->CurrentEditor());
    TypeText(Grid->InplaceMemoEditor(), "a");
    // In the memo, Enter adds a line break instead of committing; Tab commits, which gives "a\nb".
    PressKey(Grid->InplaceMemoEditor(), VK_RETURN);
    TypeText(Grid->InplaceMemoEditor(), "b");
    PressKey(Grid->InplaceMemoEditor(), VK_TAB);
    EXPECT_EQ("a\nb", Text(2, 2));
}

TEST_F(GridEditors, CheckBoxColumnTogglesOnAClick) {
    MakeKinds();
    EXPECT_TRUE(dynamic_cast<TBabSimpleCellStringData*>(Cell(3, 1)->BabCellData())->IsBoolean());
    // The row starts at "TRUE", so each click on the bool cell flips it: first to FALSE, then back
    // to TRUE.
    Focus(1, 2);
    Click(Cell(3, 2));
    EXPECT_EQ("FALSE", Text(3, 2));
    Click(Cell(3, 2));
    EXPECT_EQ("TRUE", Text(3, 2));
}

TEST_F(GridEditors, ComboIsFilledByTheApplicationBeforeItShows) {
    MakeKinds();
    Focus(4, 1);
    PressKey(Grid, VK_F2);
    ASSERT_TRUE(Grid->Editing());
    // The handler has run once, as the editor opened.
    EXPECT_EQ(1, ComboAsked);
    TBabInplaceComboEditor* c = Grid->InplaceComboEditor();
    ASSERT_EQ(c, Grid->CurrentEditor());
    EXPECT_EQ((std::vector<String>{"Low", "Mid", "High"}), c->Items());
    PressKey(c, VK_DOWN);
    PressKey(c, VK_RETURN);
    EXPECT_FALSE(Grid->Editing());
    // Down moves off the first item; the test checks only that some item other than Low was
    // committed.
    EXPECT_NE("Low", Text(4, 1));
    EXPECT_NE("", Text(4, 1));
}

TEST_F(GridEditors, DateAndTimeColumnsGetTheirPicker) {
    MakeKinds();
    Focus(5, 1);
    PressKey(Grid, VK_F2);
    ASSERT_TRUE(Grid->Editing());
    TBabInplaceDateTimeEditor* p = Grid->InplaceDateTimeEditor();
    ASSERT_EQ(p, Grid->CurrentEditor());
    EXPECT_EQ(dtkDate, p->Kind());
    // Only the Date column was given SetCheckBoxOnDateTime(true), so the Time picker shows no
    // checkbox.
    EXPECT_TRUE(p->ShowCheckbox());
    // Casting to int drops the time part, so only whole days are compared.
    EXPECT_EQ(int(EncodeDate(2027, 1, 4)), int(p->DateTime()));
    PressKey(p, VK_ESCAPE);
    EXPECT_EQ("2027-01-04", Text(5, 1));
    Focus(6, 1);
    PressKey(Grid, VK_F2);
    ASSERT_TRUE(Grid->Editing());
    // The same picker object serves the time column.
    EXPECT_EQ(dtkTime, p->Kind());
    EXPECT_FALSE(p->ShowCheckbox());
    // 08:30 is 8.5 hours, which is 8.5/24 ≈ 0.354 of a day; Trunc removes the date and leaves that
    // fraction.
    EXPECT_NEAR(8.5 / 24, p->DateTime() - Trunc(p->DateTime()), 1e-6);
    PressKey(p, VK_RETURN);
    EXPECT_FALSE(Grid->Editing());
    EXPECT_EQ("08:30:00", Text(6, 1));
}

TEST_F(GridEditors, ReadOnlyColumnsAreNotEdited) {
    MakeKinds();
    Focus(7, 1);
    PressKey(Grid, VK_F2);
    EXPECT_FALSE(Grid->Editing());
    // Typing a character does not start an edit either.
    TypeChar(Grid, 'x');
    EXPECT_FALSE(Grid->Editing());
    EXPECT_EQ("ro", Text(7, 1));
}
