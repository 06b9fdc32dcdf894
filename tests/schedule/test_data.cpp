// Columns and times: header sections kept in step with the columns, the first shown column
// and far-side offsets, writing times through SetStartStopDateAndCol (clamping, snapping,
// column switching, one notification), visibility, texts and look-ups, and bad input.
#include "SchemaTestKit.h"

#include <string>
#include <vector>

using namespace schematest;

namespace {
// The fixture adds nothing of its own; each test starts from what SchemaFixture sets up.
class Data : public SchemaFixture {};

// TOwned keeps a live count in the caller's int: it adds one when constructed and takes one away
// when destroyed. A test can then see whether the objects handed to the schedule were freed.
struct TOwned : TObject {
    // aCount must outlive the object, because both the constructor and the destructor dereference
    // it.
    explicit TOwned(int* aCount) : count(aCount) { ++*count; }
    ~TOwned() override { --*count; }
    int* count;
};
} // namespace

TEST_F(Data, ColumnsKeepTheirHeaderSectionsInStep) {
    int alive = 0;
    s->OnInitColumnDataObject = [&](TxoSchema_ComBasic*, TxoDataEntity_SchemaColumn*) -> TObject* {
        return new TOwned(&alive);
    };
    TxoDataEntity_SchemaColumn* a = Col("A");
    TxoDataEntity_SchemaColumn* b = Col("B");
    TxoDataEntity_SchemaColumn* c = Col("C");
    EXPECT_EQ(alive, 3);
    THeaderControl_MouseControl* h = s->Header();
    ASSERT_EQ(h->SectionCount(), 3);
    // A new column is expected to be 50 wide, and each row of the flipped header 18 high.
    EXPECT_EQ(h->SectionWidth(0), 50);
    EXPECT_EQ(h->SectionText(1), "B");
    EXPECT_EQ(s->FlippedHeader()->RowCount(), 3);
    EXPECT_EQ(s->FlippedHeader()->RowHeights(2), 18);
    // SetWidth must reach the header section at the same index: column B, at index 1, makes
    // section 1 80 wide.
    b->SetWidth(80);
    EXPECT_EQ(b->Width(), 80);
    EXPECT_EQ(h->SectionWidth(1), 80);
    // Removing a column takes its own section: the others keep their widths and texts.
    s->RemoveColumn(a);
    EXPECT_EQ(alive, 2);
    ASSERT_EQ(h->SectionCount(), 2);
    // After A goes, B moves from index 1 to 0 and keeps its 80, and C's ListIndex drops from 2 to
    // 1.
    EXPECT_EQ(h->SectionWidth(0), 80);
    EXPECT_EQ(h->SectionText(0), "B");
    EXPECT_EQ(h->SectionText(1), "C");
    EXPECT_EQ(c->ListIndex(), 1);
    // ClearColumns empties both headers and brings the live count down to 0.
    s->ClearColumns();
    EXPECT_EQ(h->SectionCount(), 0);
    EXPECT_EQ(s->FlippedHeader()->RowCount(), 0);
    EXPECT_EQ(alive, 0);
}

TEST_F(Data, HeaderFromColumn) {
    Col("Room 1");
    Col("Room 2");
    EXPECT_EQ(s->HeaderFromColumn(-1), "???");
    EXPECT_EQ(s->HeaderFromColumn(2), "???");
    EXPECT_EQ(s->HeaderFromColumn(1), "Room 2");
    s->OnHeaderFromColumn = [](int i) { return "#" + std::to_string(i); };
    EXPECT_EQ(s->HeaderFromColumn(0), "#0");
    EXPECT_EQ(s->HeaderFromColumn(5), "???");
}

// There are five columns of 50, with column 2 set to 70. The far side of column k is the sum of
// the widths of columns 0..k, so k=0 gives 50 and k=2 gives 50+50+70 = 170.
TEST_F(Data, FirstShownColumnAndFarSides) {
    for (int i = 0; i < 5; ++i) Col("C" + std::to_string(i));
    s->Column(2)->SetWidth(70);
    TDataListColumns* cols = s->Columns();
    EXPECT_EQ(cols->GetFarSideOffset(0), 50);
    EXPECT_EQ(cols->GetFarSideOffset(2), 170);
    int changes = 0;
    s->OnTopLeftColumnChange = [&](TObject*) { ++changes; };
    // SetTopLeftCol raises one change event, and the columns before the first shown one then
    // report width 0. Offsets then count from the shown column: 2 gives 70 and 3 gives 70+50 =
    // 120.
    cols->SetTopLeftCol(2);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(cols->TopLeftCol(), 2);
    EXPECT_EQ(s->Column(0)->Width(), 0);
    EXPECT_EQ(s->Column(1)->Width(), 0);
    EXPECT_EQ(cols->GetFarSideOffset(0), 0);
    EXPECT_EQ(cols->GetFarSideOffset(2), 70);
    EXPECT_EQ(cols->GetFarSideOffset(3), 120);
    // The flipped view counts one pixel of grid line per row.
    EXPECT_EQ(cols->GetFarSideOffset_FW(true, 3), 2 * 19);
    // Going back to column 0 restores the hidden widths, so column 4's far side is 50+50+70+50+50
    // = 270.
    cols->SetTopLeftCol(0);
    EXPECT_EQ(s->Column(2)->Width(), 70);
    EXPECT_EQ(cols->GetFarSideOffset(4), 270);
}

// Column 2 has an offset of 7 days. Writing 22 Sept 10:00 into it stores 29 Sept 10:00, and
// GetStartStopDateAndCol takes the 7 days off again to give the scale's date.
TEST_F(Data, TimesOnTheScaleSubtractTheColumnsOffset) {
    Col("A");
    Col("B");
    TxoDataEntity_SchemaColumn* c = Col("Next week");
    c->SetOffsetDate(7);
    TxoDataEntity_SchemaTime* t = s->AddSchemaTime(0);
    t->SetCol(2);
    s->SetStartStopDateAndCol(t, EncodeDate(2014, 9, 22) + 10.0 / 24, EncodeDate(2014, 9, 22) + 11.0 / 24, 2);
    EXPECT_DOUBLE_EQ(t->Start(), EncodeDate(2014, 9, 29) + 10.0 / 24);
    TDateTime a, b;
    int col;
    s->GetStartStopDateAndCol(t, a, b, col);
    EXPECT_EQ(col, 2);
    EXPECT_NEAR(a, EncodeDate(2014, 9, 22) + 10.0 / 24, 1e-9);
    EXPECT_NEAR(b, EncodeDate(2014, 9, 22) + 11.0 / 24, 1e-9);
    // An invalid column gives zero dates.
    t->SetCol(7);
    s->GetStartStopDateAndCol(t, a, b, col);
    // The column is reported as stored, 7, even though it is invalid; only the dates fall to zero.
    EXPECT_EQ(col, 7);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
}

// Each case writes a one-hour time at the given minute into the given column. With three columns,
// column 9 clamps to 2 and -4 to 0. The expected starts land on multiples of five (3 to 5, 2 to 0,
// 7 to 5, 58 to 60), and the length stays one hour.
TEST_F(Data, SetStartStopDateAndColClampsSnapsAndTellsOnce) {
    for (int i = 0; i < 3; ++i) Col("C" + std::to_string(i));
    int changes = 0, values = 0;
    s->OnChangeDataEntity_SchemaTime = [&](TxoSchema_ComBasic*, TxoDataEntity_SchemaTime*) { ++changes; };
    s->OnValueChanged_SchemaTime = [&](TObject*, TxoDataEntity*) { ++values; };
    struct Case {
        int minute;
        int col;
        int wantMinute;
        int wantCol;
    } cases[] = {{3, 9, 5, 2}, {2, 1, 0, 1}, {7, -4, 5, 0}, {58, 0, 60, 0}};
    // Moving in time on a column switch is turned on, so the dates are written even when the
    // column also changes.
    s->SetMoveInTimeWhenColSwitch(true);
    for (const Case& k : cases) {
        TxoDataEntity_SchemaTime* t = s->AddSchemaTime(0);
        // The counters are reset for each case, so each write must raise each event exactly once.
        changes = values = 0;
        s->SetStartStopDateAndCol(t, At(10, k.minute), At(11, k.minute), k.col);
        EXPECT_NEAR(t->Start(), At(10) + k.wantMinute / 1440.0, 1e-9) << k.minute;
        EXPECT_NEAR(t->Stop() - t->Start(), 1.0 / 24, 1e-9);
        EXPECT_EQ(t->Col(), k.wantCol);
        EXPECT_EQ(changes, 1);
        EXPECT_EQ(values, 1);
    }
}

TEST_F(Data, SwitchingColumnsMovesInTimeOnlyWhenAllowed) {
    for (int i = 0; i < 3; ++i) Col("C" + std::to_string(i));
    TxoDataEntity_SchemaTime* t = Time(0, At(10), At(11));
    // Another column without MoveInTimeWhenColSwitch: only the column changes.
    s->SetStartStopDateAndCol(t, At(12), At(13), 1);
    EXPECT_EQ(t->Col(), 1);
    // Only the column moved; the start stays 10:00 and the 12:00 asked for is dropped.
    EXPECT_DOUBLE_EQ(t->Start(), At(10));
    s->SetMoveInTimeWhenColSwitch(true);
    s->SetStartStopDateAndCol(t, At(12), At(13), 2);
    EXPECT_EQ(t->Col(), 2);
    EXPECT_NEAR(t->Start(), At(12), 1e-9);
    // A handler that keeps the time in its column: the dates move.
    s->SetMoveInTimeWhenColSwitch(false);
    // OnSwitchCol may rewrite newCol. Setting it back to oldCol keeps the time in column 2, and
    // since no switch happens, 14:00 to 15:00 is written even with moving in time turned off.
    s->OnSwitchCol = [](TxoSchema_ComBasic*, TxoDataEntity_SchemaTime*, int oldCol, int& newCol) { newCol = oldCol; };
    s->SetStartStopDateAndCol(t, At(14), At(15), 0);
    EXPECT_EQ(t->Col(), 2);
    EXPECT_NEAR(t->Start(), At(14), 1e-9);
}

// A handler that clears CanEdit makes SetStartStopDateAndCol leave the time alone: the start stays
// 10:00 instead of 12:00.
TEST_F(Data, ATimeThatCannotBeEditedIsNotWritten) {
    Col("A");
    TxoDataEntity_SchemaTime* t = Time(0, At(10), At(11));
    s->OnBeforeCanEditItem_SchemaTime = [](TObject*, TxoDataEntity* e) { e->SetCanEdit(false); };
    s->SetStartStopDateAndCol(t, At(12), At(13), 0);
    EXPECT_DOUBLE_EQ(t->Start(), At(10));
}

// Snap steps of 0 turn snapping off, so 10:03 and 10:50 are kept exactly as given.
TEST_F(Data, ZeroSnapStepsDoNotSnap) {
    Col("A");
    s->SetStartSnap(0);
    s->SetLengthSnap(0);
    TxoDataEntity_SchemaTime* t = Time(0, At(10, 3), At(10, 50));
    EXPECT_NEAR(t->Start(), At(10, 3), 1e-9);
    EXPECT_NEAR(t->Stop(), At(10, 50), 1e-9);
}

// A time inside the scale's shown window is visible. One that lies wholly before it, or a million
// days after it, is not.
TEST_F(Data, VisibilityFollowsTheScaleAndTheHandler) {
    Col("A");
    TxoDataEntity_SchemaTime* in = Time(0, At(9), At(10));
    TxoDataEntity_SchemaTime* before = Time(0, At(5), At(7));
    TxoDataEntity_SchemaTime* far = Time(0, At(9) + 1e6, At(10) + 1e6);
    EXPECT_TRUE(s->IsVisible(in));
    EXPECT_FALSE(s->IsVisible(before));
    EXPECT_FALSE(s->IsVisible(far));
    in->SetCol(4); // an invalid column gives dates 0: outside the window
    EXPECT_FALSE(s->IsVisible(in));
    // runDefault is cleared only for before, and the handler's true is then the answer, so before
    // turns visible. For the other times the scale check still runs.
    s->OnIsVisible = [&](TxoSchema_ComBasic*, TxoDataEntity_SchemaTime* e, bool& runDefault) {
        runDefault = e != before;
        return true;
    };
    EXPECT_TRUE(s->IsVisible(before));
}

// Texts are addressed by index. AlterText(1) replaces "two", while indices 2 and -1 are out of
// range and leave the count at 2.
TEST_F(Data, TextsAndLookUps) {
    Col("A");
    TxoDataEntity_SchemaTime* t = Time(0, At(9), At(10));
    t->AddText("one", 1, 2, 1);
    t->AddText("two", 3, 4, 2);
    t->AlterText(1, "TWO", 5, 6, 3);
    t->AlterText(2, "none", 0, 0, 0);
    t->AlterText(-1, "none", 0, 0, 0);
    String text = "keep";
    int x = -1, y = -1, style = -1;
    // GetText with an index out of range leaves every out-parameter untouched, so the caller's
    // "keep" and -1 survive.
    t->GetText(7, text, x, y, style);
    EXPECT_EQ(text, "keep");
    EXPECT_EQ(x, -1);
    t->GetText(1, text, x, y, style);
    EXPECT_EQ(text, "TWO");
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 6);
    EXPECT_EQ(style, 3);
    EXPECT_EQ(t->TextCount(), 2);

    int ref = 0;
    TxoDataEntity_SchemaTime* a = Time(0, At(9), At(10), 0);
    TxoDataEntity_SchemaTime* b = Time(0, At(9), At(10), 2);
    a->SetUserReference(&ref);
    b->SetUserReference(&ref);
    // Both times hold the same reference, and the lookup is expected to return b. A pointer that
    // no time holds gives nullptr.
    EXPECT_EQ(s->FindSchemaTimeObjectFromUserReference(&ref), b);
    EXPECT_EQ(s->FindSchemaTimeObjectFromUserReference(&x), nullptr);
    EXPECT_EQ(s->Layers()->Count(), 3);
    // DataEntity_Schema returns null for null, but throws Exception when given a column.
    EXPECT_EQ(TxoSchema_ComBasic::DataEntity_Schema(nullptr), nullptr);
    EXPECT_THROW(TxoSchema_ComBasic::DataEntity_Schema(s->Column(0)), Exception);
}

// A negative or huge argument to AddSchemaTime throws, and no layer is left behind.
TEST_F(Data, BadInputIsRefusedOrHarmless) {
    EXPECT_THROW(s->AddSchemaTime(-1), Exception);
    EXPECT_THROW(s->AddSchemaTime(1 << 30), Exception);
    EXPECT_EQ(s->Layers()->Count(), 0);
    // Times without any column, a removed column's times: kept, not drawn, not lost.
    TxoDataEntity_SchemaTime* t = Time(5, At(9), At(10));
    // With no columns at all, the time asked for column 5 ends up in column 0.
    EXPECT_EQ(t->Col(), 0);
    TxoDataEntity_SchemaColumn* a = Col("A");
    Col("B");
    TxoDataEntity_SchemaTime* u = Time(1, At(9), At(10));
    // Removing A moves B's times down by one index and gives A's own times column -1. Both kinds
    // stay in layer 0, which still holds 2.
    s->RemoveColumn(a);
    // A null column and a null time are ignored.
    s->RemoveColumn(nullptr);
    s->RemoveSchemaTime(nullptr);
    Paint();
    EXPECT_EQ(u->Col(), 0); // still in B, now the first column
    EXPECT_EQ(t->Col(), -1); // A's time: no column
    EXPECT_EQ(s->Layers()->GetDataList(0)->Count(), 2);
    EXPECT_EQ(s->ColumnCount(), 1);
    // First-shown indices out of range, Column lookups out of range (nullptr) and a negative width
    // (read back as 0) must all leave the next paint working.
    s->Columns()->SetTopLeftCol(99);
    s->Columns()->SetTopLeftCol(-3);
    EXPECT_EQ(s->Column(-1), nullptr);
    EXPECT_EQ(s->Column(1), nullptr);
    s->Column(0)->SetWidth(-20);
    EXPECT_EQ(s->Column(0)->Width(), 0);
    Paint();
}

// Removing the active time clears ActiveDataEntity, so the paint that follows does not reach the
// removed entity.
TEST_F(Data, DeletingTheActiveTimeForgetsIt) {
    Col("A");
    TxoDataEntity_SchemaTime* t = Time(0, At(9), At(10));
    s->SetActiveDataEntity(t);
    s->RemoveSchemaTime(t);
    EXPECT_EQ(s->ActiveDataEntity(), nullptr);
    Paint();
}
