// In-place editing through real keys and clicks: each editor kind commits with its keys and
// Escape always restores the value the cell had.
#include "xoGridViewTestKit.h"

#include "platform/plDateUtils.h"

using namespace gridviewtest;
using namespace xo::test;

namespace {

// Chooses the editor per column: 0 text, 1 memo, 2 combo, 3 check box, 4 date.
class TEditGridView : public TTestGridView {
public:
    using TTestGridView::TTestGridView;
    // Items handed to the combo editor each time it is initialised; the tests clear or replace
    // this vector between openings, so the next F2 shows the new list.
    std::vector<String> ComboItems{"Red", "Green", "Blue"};
    // Fills the combo's items only when the editor being initialised is the combo one, then
    // returns whatever start text the base class gives.
    String InitEditor(TWinControl* editor, TBabCell* cell) override {
        if (editor == InplaceComboEditor()) InplaceComboEditor()->SetItems(ComboItems);
        return TTestGridView::InitEditor(editor, cell);
    }
};

// Fixture for a 5 by 6 grid whose editor depends on the column; EditStops counts edit-stop
// callbacks, so each test can check how many commits reached the handler.
struct GridViewEditors : GridViewFixture {
    TEditGridView* EView = nullptr;
    int EditStops = 0;
    // Must run first in each test: it replaces Form and View, so Cell, Click and Text all act on
    // this editing view.
    void MakeEditing() {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 600, 300);
        EView = new TEditGridView(Form.get());
        View = EView;
        View->SetParent(Form.get());
        View->SetAlign(alClient);
        ColumnWidth = 100;
        View->fInitContent = [](TBabGridView_Custom*, TBabSimpleCellStringData* d) {
            // Only column 3 becomes boolean, which gives it the check-box editor and the drawn
            // tick tested below.
            if (d->BabCell()->AxisContentItemX()->ListIndex() == 3) d->SetIsBoolean(true);
        };
        // Columns not listed keep the type t already holds, so columns 0 and 3 stay on their
        // default editors.
        View->fOnChooseEditor = [](TBabGridView_Custom*, TBabSimpleCellStringData* d, TBabEditorType& t) {
            switch (d->BabCell()->AxisContentItemX()->ListIndex()) {
            case 1: t = babETMemo; break;
            case 2: t = babETCombo; break;
            case 4: t = babETDateTime; break;
            default: break;
            }
        };
        // Escape must leave this at 0; each commit adds exactly 1.
        View->fOnEditStop = [this](TBabGridView_Custom*, TObject*, TBabSimpleCellStringData*, String&) { ++EditStops; };
        Fill(5, 6);
        Show();
    }
    // Clicks the cell's middle and pumps messages so focus and selection settle before a key is
    // sent.
    void Focus(int x, int y) {
        Click(View, Mid(Cell(x, y)).X, Mid(Cell(x, y)).Y);
        Pump();
    }
    // Reads through the view, so it shows what a commit stored, not what an open editor displays.
    String Text(int x, int y) { return View->GetText(Cell(x, y)); }
};
} // namespace

TEST_F(GridViewEditors, TextEditorCommitsOnEnterTabAndFocusLossAndEscapeRestores) {
    MakeEditing();
    View->SetText(Cell(0, 2), "before");
    struct Case {
        uint16_t end; // VK_RETURN, VK_TAB, VK_ESCAPE, 0: a click elsewhere
        const char* expect;
        int stops;
    };
    // The Escape case starts from "before" and types "zzz"; the others start from "x", so their
    // expected text can only come from the typed word.
    for (Case k : {Case{VK_ESCAPE, "before", 0}, Case{VK_RETURN, "one", 1}, Case{VK_TAB, "two", 1}, Case{0, "three", 1}}) {
        View->SetText(Cell(0, 2), k.end == VK_ESCAPE ? "before" : "x");
        EditStops = 0;
        Focus(0, 2);
        // F2 opens the editor on the focused cell.
        PressKey(View, VK_F2);
        Pump();
        ASSERT_TRUE(View->Editing());
        TBabInplaceEditor* e = View->InplaceEditor();
        ASSERT_TRUE(e->Visible());
        ASSERT_TRUE(e->Focused());
        // The editor must line up with the cell's visible rectangle on the left.
        EXPECT_EQ(e->BoundsRect().Left, Cell(0, 2)->getVisibleRect().Left);
        const String typed = k.end == VK_RETURN ? "one" : k.end == VK_TAB ? "two" : k.end == 0 ? "three" : "zzz";
        TypeText(e, typed); // replaces the whole text, which starts selected
        // An end key of 0 commits by clicking another cell of the same column, which takes focus
        // from the editor.
        if (k.end)
            PressKey(e, k.end);
        else
            Click(View, Mid(Cell(0, 4)).X, Mid(Cell(0, 4)).Y);
        Pump();
        EXPECT_FALSE(View->Editing());
        EXPECT_FALSE(e->Visible());
        EXPECT_EQ(Text(0, 2), k.expect) << k.end;
        EXPECT_EQ(EditStops, k.stops) << k.end;
    }
}

// A typed character on a focused editable cell opens the editor with just that character in place
// of the old text.
TEST_F(GridViewEditors, TypingALetterOpensTheEditorWithThatLetter) {
    MakeEditing();
    View->SetText(Cell(0, 3), "old");
    Focus(0, 3);
    TypeChar(View, 'q');
    Pump();
    ASSERT_TRUE(View->Editing());
    EXPECT_EQ(View->InplaceEditor()->EditText(), "q");
    PressKey(View->InplaceEditor(), VK_RETURN);
    // Read without a Pump, so Enter must store the text while the key is handled.
    EXPECT_EQ(Text(0, 3), "q");
    // After the commit the focus returns to the view itself.
    EXPECT_TRUE(View->Focused());
}

// Column 1 chooses the memo editor.
TEST_F(GridViewEditors, MemoTakesEnterAsANewLineAndCommitsOnTab) {
    MakeEditing();
    Focus(1, 2);
    PressKey(View, VK_F2);
    ASSERT_TRUE(View->Editing());
    TBabInplaceMemoEditor* m = View->InplaceMemoEditor();
    ASSERT_TRUE(m->Visible());
    TypeText(m, "a");
    // Enter inside the memo adds a line break and editing goes on; only Tab ends it, storing both
    // lines joined by "\n".
    PressKey(m, VK_RETURN);
    TypeText(m, "b");
    EXPECT_TRUE(View->Editing());
    PressKey(m, VK_TAB);
    EXPECT_FALSE(View->Editing());
    EXPECT_EQ(Text(1, 2), "a\nb");
}

TEST_F(GridViewEditors, DropDownListChoosesAnItemAndAnEmptyListKeepsTheValue) {
    MakeEditing();
    View->SetText(Cell(2, 2), "Green");
    Focus(2, 2);
    PressKey(View, VK_F2);
    ASSERT_TRUE(View->Editing());
    TBabInplaceComboEditor* c = View->InplaceComboEditor();
    EXPECT_EQ(c->EditText(), "Green");
    // Down moves one item from "Green" to "Blue" in ComboItems order.
    PressKey(c, VK_DOWN);
    PressKey(c, VK_RETURN);
    EXPECT_FALSE(View->Editing());
    EXPECT_EQ(Text(2, 2), "Blue");
    // No items to choose from: committing leaves the text as it was.
    EView->ComboItems.clear();
    // Focus is still on cell (2, 2) after the commit, so F2 reopens the same cell.
    PressKey(View, VK_F2);
    ASSERT_TRUE(View->Editing());
    PressKey(c, VK_RETURN);
    EXPECT_FALSE(View->Editing());
    EXPECT_EQ(Text(2, 2), "Blue");
    // Escape restores.
    EView->ComboItems = {"Red", "Blue"};
    PressKey(View, VK_F2);
    // Up would move from "Blue" to "Red"; Escape discards that.
    PressKey(c, VK_UP);
    PressKey(c, VK_ESCAPE);
    EXPECT_EQ(Text(2, 2), "Blue");
}

TEST_F(GridViewEditors, CheckBoxCellsToggleOnAClickAndCommitInCapitals) {
    MakeEditing();
    View->SetText(Cell(3, 2), "true");
    Pump();
    // The tick is drawn for "true" in any case: black strokes inside the box.
    const TRect r = Cell(3, 2)->VisibleRect_Untampered();
    const TPoint o(r.Left + 2 + 3, r.Top + 2 + 5);
    EXPECT_EQ(Pixel(o.X + 4, o.Y + 6), ColorToRGB(clBlack));
    // With the focus elsewhere, one click on the check-box cell toggles "true" to "FALSE" without
    // leaving an editor open, and counts one edit stop.
    Focus(0, 3); // moves the focus off the cell first
    Click(View, Mid(Cell(3, 2)).X, Mid(Cell(3, 2)).Y);
    Pump();
    EXPECT_FALSE(View->Editing());
    EXPECT_EQ(Text(3, 2), "FALSE");
    EXPECT_EQ(EditStops, 1);
    // The second click toggles back, stored in capitals again.
    Click(View, Mid(Cell(3, 2)).X, Mid(Cell(3, 2)).Y);
    EXPECT_EQ(Text(3, 2), "TRUE");
    // F2 opens the box checked; space toggles it; Escape keeps the value, Enter stores it.
    PressKey(View, VK_F2);
    ASSERT_TRUE(View->Editing());
    TBabInplaceBoolEditor* b = View->InplaceBooleanEditor();
    EXPECT_TRUE(b->Checked());
    // The check-box editor is at most 22 pixels high.
    EXPECT_LE(b->Height(), 22);
    PressKey(b, VK_SPACE);
    EXPECT_FALSE(b->Checked());
    PressKey(b, VK_ESCAPE);
    // Escape leaves the stored "TRUE" untouched even though the box was unchecked.
    EXPECT_EQ(Text(3, 2), "TRUE");
    PressKey(View, VK_F2);
    PressKey(b, VK_SPACE);
    PressKey(b, VK_RETURN);
    EXPECT_EQ(Text(3, 2), "FALSE");
}

TEST_F(GridViewEditors, DatePickerOpensOnTodayOrTheCellsDateAndDeleteStoresTheZeroDate) {
    MakeEditing();
    Focus(4, 2);
    PressKey(View, VK_F2);
    ASSERT_TRUE(View->Editing());
    TBabInplaceDateTimeEditor* p = View->InplaceDateTimeEditor();
    // The cell in column 4 is empty, so the picker opens on today; int() drops the time of day, so
    // only the day must match.
    EXPECT_EQ(int(p->DateTime()), int(Date()));
    // Delete ends editing at once and stores the zero date as text.
    PressKey(p, VK_DELETE);
    EXPECT_FALSE(View->Editing());
    EXPECT_EQ(Text(4, 2), "1899-12-30");
    struct Case {
        const char* text;
        uint16_t end;
        const char* expect;
    };
    // Enter on a valid date stores it in the same format; Escape leaves both a date and a non-date
    // text as they were.
    for (Case k : {Case{"2027-01-04", VK_RETURN, "2027-01-04"}, Case{"2027-01-04", VK_ESCAPE, "2027-01-04"},
                   Case{"no date", VK_ESCAPE, "no date"}}) {
        View->SetText(Cell(4, 3), k.text);
        Focus(4, 3);
        PressKey(View, VK_F2);
        ASSERT_TRUE(View->Editing());
        PressKey(p, k.end);
        EXPECT_FALSE(View->Editing());
        EXPECT_EQ(Text(4, 3), k.expect);
    }
    // A text that is no date opens on today.
    View->SetText(Cell(4, 3), "no date");
    PressKey(View, VK_F2);
    EXPECT_EQ(int(p->DateTime()), int(Date()));
    PressKey(p, VK_ESCAPE);
}

TEST_F(GridViewEditors, CommittingRemovesTheSortSymbolAndRefusedCellsOpenNothing) {
    MakeEditing();
    // A click on header (0, 0) makes it the sort column; the committed edit below must clear it.
    Click(View, Mid(Cell(0, 0)).X, Mid(Cell(0, 0)).Y);
    ASSERT_EQ(View->CurrentSortCol(), Cell(0, 0));
    Focus(0, 2);
    PressKey(View, VK_F2);
    PressKey(View->InplaceEditor(), VK_RETURN);
    EXPECT_EQ(View->CurrentSortCol(), nullptr);
    // Refuses every cell, so neither F2 nor the double click may open an editor.
    View->fOnEditorCanModify = [](TBabGridView_Custom*, TBabCell*) { return false; };
    PressKey(View, VK_F2);
    DblClick(View, Mid(Cell(0, 3)).X, Mid(Cell(0, 3)).Y);
    EXPECT_FALSE(View->Editing());
}

TEST_F(GridViewEditors, ScrollingOrAnAxisChangeWhileEditingCommits) {
    MakeEditing();
    Focus(0, 2);
    PressKey(View, VK_F2);
    TypeText(View->InplaceEditor(), "kept");
    // Adding a row while the editor is open must first commit the typed text.
    View->MainGrid()->AxisContentListY()->AddNew(nullptr);
    Pump();
    EXPECT_FALSE(View->Editing());
    EXPECT_EQ(Text(0, 2), "kept");
    // The edited row goes away while editing: nothing is written anywhere.
    Focus(0, 3);
    PressKey(View, VK_F2);
    ASSERT_TRUE(View->Editing());
    // Only the end of editing is checked here; no cell is read afterwards.
    View->MainGrid()->SetTop(2);
    Pump();
    EXPECT_FALSE(View->Editing());
}
