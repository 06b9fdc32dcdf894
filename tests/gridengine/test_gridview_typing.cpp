// Typing into the grid view: a character opens the cell's editor and goes into it (or, when the
// editor refuses it, nowhere), an edit starts on a focused cell that scrolled away, and the
// type-ahead search runs over every row of a virtual axis without loading them all.
#include "xoGridViewTestKit.h"

#include "foundation/xoDoLater.h"

#include <map>
#include <string>

using namespace gridviewtest;
using namespace xo::test;

namespace {

// A grid with one column per editor kind: text, memo, combo, check box, date.
struct GridViewTyping : GridViewFixture {
    static constexpr TBabEditorType kKinds[] = {babETEdit, babETMemo, babETCombo, babETBool, babETDateTime};
    void MakeKinds() {
        Make(520, 260);
        View->fInitContent = [](TBabGridView_Custom*, TBabSimpleCellStringData* d) {
            TBabCell* c = d->BabCell();
            const int x = c->AxisContentItemX()->ListIndex(), y = c->AxisContentItemY()->ListIndex();
            d->SetIsBoolean(x == 3);
            d->SetString(x == 3 ? "TRUE" : x == 4 ? "2027-01-04" : "v" + std::to_string(x) + "," + std::to_string(y));
        };
        View->fOnChooseEditor = [](TBabGridView_Custom*, TBabSimpleCellStringData* d, TBabEditorType& t) {
            t = kKinds[d->BabCell()->AxisContentItemX()->ListIndex()];
        };
        Fill(5, 6);
        Show();
    }
    void Focus(int x, int y) {
        TBabCell* c = Cell(x, y);
        View->MainGrid()->SetFocusedCell(c);
        View->MainGrid()->UpdateMultiSelect(c, {});
        Pump();
    }
};

// A virtual grid of rows rows: the cell of column 1 says "r<row>", except where Texts says more.
struct VirtualGrid : GridViewFixture {
    int Rows = 0;
    int InitContents = 0;
    std::map<int, String> Texts;
    String TextOf(int row) const {
        auto it = Texts.find(row);
        return it != Texts.end() ? it->second : "r" + std::to_string(row);
    }
    void MakeVirtual(int rows, bool withRowTexts) {
        Rows = rows;
        Make(300, 220);
        View->fInitContent = [this](TBabGridView_Custom*, TBabSimpleCellStringData* d) {
            ++InitContents;
            TBabCell* c = d->BabCell();
            const int y = c->AxisContentItemY()->ListIndex();
            d->SetString(y == 0 ? "head" : TextOf(y));
        };
        View->fOnVirtualUnLoad = [](TBabGridCell*, TAxisContentItem*, bool isRow, bool perform, bool& can) {
            if (isRow && !perform) can = true;
        };
        if (withRowTexts)
            View->fOnGetRowText = [this](TBabGridView_Custom*, int, int row, String& text) {
                text = TextOf(row);
                return true;
            };
        // Letters are never edited here: they go to the type-ahead search.
        View->fOnEditorCanModify = [](TBabGridView_Custom*, TBabCell*) { return false; };
        TBabGridCellForViewer* root = View->MainGrid();
        root->SetFixedRows(1);
        for (int i = 0; i < 2; ++i) {
            TAxisContentItem* it = root->AxisContentListX()->AddNew(nullptr);
            it->SetUserSizeActive(true);
            it->SetUserSize(100);
        }
        root->AxisContentListY()->AddNew(nullptr);
        root->AxisContentListY()->AddUnloaded(rows);
        Show();
    }
    TAxisContentList* Ys() { return View->MainGrid()->AxisContentListY(); }
    int FocusedRow() {
        TBabCell* f = View->MainGrid()->FocusedCell();
        return f ? f->AxisContentItemY()->ListIndex() : -1;
    }
    void FocusRow(int row) {
        TBabCell* c = Cell(1, row);
        View->MainGrid()->SetFocusedCell(c);
        View->MainGrid()->UpdateMultiSelect(c, {});
        Pump();
    }
    // Types the characters within the second that makes them one search, then lets it run.
    void Search(const String& text) {
        TypeText(View, text);
        TDoLater::DoAllNow();
        Pump();
    }
};

} // namespace

// A letter or a digit on a check-box cell opens the check box and leaves the value as it was;
// Space toggles it. The other editors take the character; none of them sends it back to the
// grid to be typed again.
TEST_F(GridViewTyping, TypingOnEveryEditorKindNeverLoops) {
    MakeKinds();
    struct Case {
        int x;
        char32_t key;
        const char* committed; // the cell's text after Enter in the editor (none: not checked)
    };
    const Case cases[] = {
        {0, 'q', "q"},         {0, '7', "7"},          {1, 'q', nullptr}, {2, 'q', nullptr}, {3, 'q', "TRUE"},
        {3, '7', "TRUE"},      {3, ' ', "FALSE"},      {4, 'q', nullptr}, {4, '5', nullptr},
    };
    int row = 1;
    for (const Case& k : cases) {
        SCOPED_TRACE("column " + std::to_string(k.x) + " key " + std::to_string(int(k.key)));
        const String before = View->GetText(Cell(k.x, row));
        Focus(k.x, row);
        TypeChar(View, k.key);
        Pump();
        ASSERT_TRUE(View->Editing());
        EXPECT_EQ(kKinds[k.x], View->EditorChoise());
        if (k.x == 3) { EXPECT_EQ(String(k.committed) == "TRUE", View->InplaceBooleanEditor()->Checked()); }
        if (k.committed) {
            PressKey(static_cast<TWinControl*>(View->CurrentEditor()), VK_RETURN);
            Pump();
            EXPECT_FALSE(View->Editing());
            EXPECT_EQ(k.committed, View->GetText(Cell(k.x, row)));
        } else {
            PressKey(static_cast<TWinControl*>(View->CurrentEditor()), VK_ESCAPE);
            Pump();
            EXPECT_FALSE(View->Editing());
            EXPECT_EQ(before, View->GetText(Cell(k.x, row)));
        }
        row = row % 5 + 1;
    }
}

// The application focused a row far from the one shown (or the user scrolled away from it), and
// an edit starts before the next paint: the focused row is still loaded, is brought into view
// and edited; the rows scrolled over were unloaded meanwhile.
TEST_F(VirtualGrid, EditingStartsOnAFocusedRowThatIsOffScreen) {
    MakeVirtual(5000, false);
    View->fOnEditorCanModify = nullptr;
    struct Case {
        const char* name;
        uint16_t key;  // a key, or 0 for the letter x
        bool paintFirst; // the view painted the far rows before the key
    };
    for (Case k : {Case{"F2 before a paint", VK_F2, false}, Case{"a letter before a paint", 0, false},
                   Case{"F2 after a paint", VK_F2, true}}) {
        SCOPED_TRACE(k.name);
        FocusRow(5);
        View->MainGrid()->SetTop(2000);
        if (k.paintFirst) Paint();
        // Focus survives scrolling: the focused row is kept loaded like a selected one.
        ASSERT_TRUE(Ys()->IsLoaded(5));
        ASSERT_EQ(5, FocusedRow());
        if (k.key)
            PressKey(View, k.key);
        else
            TypeChar(View, 'x');
        Pump();
        ASSERT_TRUE(View->Editing());
        TBabCell* edited = View->EditCell();
        ASSERT_NE(nullptr, edited);
        EXPECT_EQ(5, edited->AxisContentItemY()->ListIndex());
        EXPECT_TRUE(edited->AxisContentItemY()->IsOnScreen());
        PressKey(static_cast<TWinControl*>(View->CurrentEditor()), VK_ESCAPE);
        Pump();
        EXPECT_FALSE(View->Editing());
        EXPECT_LT(Ys()->LoadedCount(), 600);
    }
}

// The focused row stays loaded whatever is scrolled to: focus comes back with it.
TEST_F(VirtualGrid, FocusSurvivesScrollingFarAndBack) {
    MakeVirtual(100000, false);
    FocusRow(3);
    TBabCell* focused = View->MainGrid()->FocusedCell();
    for (int top : {400, 60000, 99990, 1}) {
        View->MainGrid()->SetTop(top);
        Paint();
        EXPECT_EQ(focused, View->MainGrid()->FocusedCell()) << top;
        EXPECT_LT(Ys()->LoadedCount(), 600) << top;
    }
    EXPECT_EQ(3, FocusedRow());
}

// Type-ahead from the focused row to the last and then from the first: every row counts,
// however many, only the winner is focused and selected, and nothing matching leaves the focus
// where it was. Unloaded rows are read through OnGetRowText, so rows are not made for them.
TEST_F(VirtualGrid, TypeAheadSearchesEveryRowAndWraps) {
    MakeVirtual(300000, true);
    Texts[150000] = "Zeta";
    Texts[7] = "zebra";
    Texts[250000] = "Zulu";
    struct Case {
        const char* name;
        int from;
        const char* typed;
        int expected; // -1: the focus stays
    };
    const Case cases[] = {
        {"far behind the window", 10, "ze", 150000},
        {"wrapping past the end to the front", 200000, "ze", 7},
        {"from the focused row itself", 150000, "zet", 150000},
        {"several letters", 1, "zu", 250000},
        {"upper and lower case alike", 1, "ZEB", 7},
        {"nothing matches", 42, "q", -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        FocusRow(k.from);
        Pump(1100); // a new search text
        InitContents = 0;
        Search(k.typed);
        const int expected = k.expected < 0 ? k.from : k.expected;
        EXPECT_EQ(expected, FocusedRow());
        TBabCell* f = View->MainGrid()->FocusedCell();
        ASSERT_NE(nullptr, f);
        EXPECT_TRUE(f->Selected());
        // Rows were not loaded one by one to read their texts.
        EXPECT_LT(InitContents, 2000);
        EXPECT_LT(Ys()->LoadedCount(), 1200);
        Paint();
        EXPECT_EQ(expected, FocusedRow());
        // The winner is shown.
        if (k.expected >= 0) { EXPECT_TRUE(View->MainGrid()->FocusedCell()->AxisContentItemY()->IsOnScreen()); }
    }
}

// Without OnGetRowText the rows are loaded to read them, window by window; the search still
// reaches every row and the focused row stays loaded and focused when nothing matches.
TEST_F(VirtualGrid, TypeAheadWithoutRowTextsLoadsRowsAndKeepsTheFocus) {
    MakeVirtual(4000, false);
    Texts[3500] = "Omega";
    FocusRow(20);
    Search("om");
    EXPECT_EQ(3500, FocusedRow());
    Pump(1100);
    FocusRow(30);
    Search("qq");
    EXPECT_EQ(30, FocusedRow());
    EXPECT_TRUE(Ys()->IsLoaded(30));
    Paint();
    EXPECT_EQ(30, FocusedRow());
    EXPECT_LT(Ys()->LoadedCount(), 1200);
}
