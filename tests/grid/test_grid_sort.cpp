// Sorting by a header click: numbers, dates and texts as keys, equal keys keeping their order,
// the direction flipping on a second click, the application's say, and trees sorted list by list
// with every subtree under its node.
#include "test_grid_kit.h"

#include "platform/plDateUtils.h"

#include <algorithm>
#include <cstdio>

using namespace gridtest;
using namespace xo::test;

namespace {
struct GridSort : GridFixture {
    // Clicks the header of column index i (the sort zone is the header cell's right part).
    void ClickHeader(int i) {
        TBabCell* h = Cell(i + Grid->MainGrid()->FixedCols(), 0);
        const TRect r = h->VisibleRect_Untampered();
        ASSERT_TRUE(Grid->InSortZone(r.Right - 6, (r.Top + r.Bottom) / 2, h));
        xo::test::Click(Grid, r.Right - 6, (r.Top + r.Bottom) / 2);
        Pump();
    }
};
} // namespace

TEST_F(GridSort, NumericSortPutsNegativesFirstAndKeepsEqualRowsInOrder) {
    Make();
    TxoGrid_Column* n = AddColumn("N", 80);
    n->SetNumericSort(true);
    n->SetSortEnable(true);
    AddColumn("Tag", 80);
    for (auto [v, t] : std::vector<std::pair<const char*, const char*>>{
             {"10", "a"}, {"9", "b"}, {"-3", "c"}, {"-12", "d"}, {"9", "e"}})
        AddRow({v, t});
    Grid->SortColumn(0, false);
    EXPECT_EQ((std::vector<String>{"-12", "-3", "9", "9", "10"}), ColumnTexts(1));
    EXPECT_EQ((std::vector<String>{"d", "c", "b", "e", "a"}), ColumnTexts(2));
    EXPECT_EQ(n, Grid->SortingColumn());
    Grid->SortColumn(0, true);
    EXPECT_EQ((std::vector<String>{"10", "9", "9", "-3", "-12"}), ColumnTexts(1));
    // A decimal text is no number: "3.5" pads to a longer key than "10".
    AddRow({"3.5", "f"});
    Grid->SortColumn(0, false);
    EXPECT_EQ("3.5", ColumnTexts(1).back());
}

TEST_F(GridSort, TextsSortByUpperCasedCodeUnitsAndDatesByTheirDay) {
    Make();
    AddColumn("T", 80);
    AddColumn("D", 80, tckDate);
    const String fmt = FormatSettings().ShortDateFormat;
    FormatSettings().ShortDateFormat = "dd/mm/yyyy";
    AddRow({"beta", "01/01/2014"});
    AddRow({"Alpha", "31/12/2013"});
    AddRow({"alpha", "15/06/2013"});
    AddRow({"Gamma", "no date"});
    Grid->SortColumn(0, false);
    EXPECT_EQ((std::vector<String>{"Alpha", "alpha", "beta", "Gamma"}), ColumnTexts(1));
    Grid->SortColumn(1, false);
    // "NO DATE" stays a text; digits sort before letters.
    EXPECT_EQ((std::vector<String>{"15/06/2013", "31/12/2013", "01/01/2014", "no date"}), ColumnTexts(2));
    // The same days written month first, and with month names.
    struct Case {
        const char* format;
        std::vector<String> texts, sorted;
    };
    for (const Case& k : {Case{"mm/dd/yyyy",
                               {"01/01/2014", "12/31/2013", "06/15/2013"},
                               {"06/15/2013", "12/31/2013", "01/01/2014"}},
                          Case{"dd mmm yyyy",
                               {"01 Jan 2014", "31 Dec 2013", "15 Jun 2013"},
                               {"15 Jun 2013", "31 Dec 2013", "01 Jan 2014"}}}) {
        FormatSettings().ShortDateFormat = k.format;
        Grid->MainGrid()->AxisContentListY()->ClearKeepFixedItems();
        Objects.clear();
        for (const String& t : k.texts)
            AddRow({"", t});
        Grid->SortColumn(1, false);
        EXPECT_EQ(k.sorted, ColumnTexts(2)) << k.format;
    }
    FormatSettings().ShortDateFormat = fmt;
}

TEST_F(GridSort, HeaderClicksFlipTheDirectionAndTheApplicationMayStopTheSort) {
    Make();
    TxoGrid_Column* c = AddColumn("T", 120);
    c->SetSortEnable(true);
    AddColumn("U", 80); // not sortable
    for (const char* t : {"b", "c", "a"})
        AddRow({t, t});
    Show();
    std::vector<bool> seen;
    bool goOn = true;
    Grid->SetOnColumnSort([&](TxoGrid*, TxoGrid_Column* col, bool up, bool& go) {
        EXPECT_EQ(c, col);
        seen.push_back(up);
        go = goOn;
    });
    ClickHeader(0);
    EXPECT_EQ((std::vector<String>{"a", "b", "c"}), ColumnTexts(1));
    ClickHeader(0);
    EXPECT_EQ((std::vector<String>{"c", "b", "a"}), ColumnTexts(1));
    EXPECT_EQ((std::vector<bool>{false, true}), seen);
    goOn = false;
    ClickHeader(0);
    EXPECT_EQ((std::vector<String>{"c", "b", "a"}), ColumnTexts(1));
    // A header that does not allow sorting is not a sort zone.
    TBabCell* h = Cell(2, 0);
    const TRect r = h->VisibleRect_Untampered();
    EXPECT_FALSE(Grid->InSortZone(r.Right - 6, (r.Top + r.Bottom) / 2, h));
}

TEST_F(GridSort, UserSortAndCompareStringsReplaceTheDefault) {
    Make();
    AddColumn("T", 80);
    for (const char* t : {"bb", "a", "ccc"})
        AddRow({t});
    // By length, longest first, through the compare string.
    Grid->SetOnGetUserSortCompareString([&](TxoGrid*, TxoGrid_Column*, TBabCell* cell, String& s) {
        s = std::to_string(9 - Grid->GetText(cell).size());
    });
    Grid->SortColumn(0, false);
    EXPECT_EQ((std::vector<String>{"ccc", "bb", "a"}), ColumnTexts(1));
    Grid->SetOnUserSort([](TxoGrid*, TxoGrid_Column*, std::vector<TAxisContentItem*>& list, bool& def) {
        std::reverse(list.begin(), list.end());
        def = false;
    });
    Grid->SortColumn(0, false);
    EXPECT_EQ((std::vector<String>{"a", "bb", "ccc"}), ColumnTexts(1));
    // Bad column indexes do nothing.
    Grid->SortColumn(-1, false);
    Grid->SortColumn(7, false);
    EXPECT_EQ((std::vector<String>{"a", "bb", "ccc"}), ColumnTexts(1));
}

TEST_F(GridSort, TreeSortsEachListAndKeepsSubtreesUnderTheirNodes) {
    Make();
    AddColumn("Name", 120)->SetTreeButton(true);
    Grid->SetUseTree(true);
    TNode* b = AddNode(nullptr, {"B"});
    TNode* a = AddNode(nullptr, {"A"});
    TNode* c = AddNode(nullptr, {"C"});
    for (TNode* p : {b, a, c})
        for (const char* s : {"3", "1", "2"})
            AddNode(p, {NodeTexts[size_t(p->UserIntegerReference())][0] + s});
    AddNode(b->SubDataList()->GetItems(0) ? dynamic_cast<TNode*>(b->SubDataList()->GetItems(0)) : nullptr,
            {"B3z"});
    Grid->GetTree()->ExpandAll();
    Grid->SortColumn(0, false);
    EXPECT_EQ(
        (std::vector<String>{"A", "A1", "A2", "A3", "B", "B1", "B2", "B3", "B3z", "C", "C1", "C2", "C3"}),
        ColumnTexts(1));
    EXPECT_EQ(a, Grid->GetTree()->RootDataEntities()->GetItems(0));
    Grid->SortColumn(0, true);
    EXPECT_EQ(
        (std::vector<String>{"C", "C3", "C2", "C1", "B", "B3", "B3z", "B2", "B1", "A", "A3", "A2", "A1"}),
        ColumnTexts(1));
    // Every row is still bound to its node, and hidden exactly when collapsed away.
    b->SetExpanded(false);
    Show();
    for (int y = 1; y < Grid->CellCountY(); ++y) {
        TNode* n = Grid->AxisContentItemToGridTreeNode(Grid->MainGrid()->AxisContentListY()->Items(y));
        ASSERT_NE(nullptr, n);
        EXPECT_EQ(n->AxisContentItem(), Grid->MainGrid()->AxisContentListY()->Items(y));
        EXPECT_EQ(!n->IsVisible(), Grid->MainGrid()->AxisContentListY()->Items(y)->Hide());
    }
}

// The keys of a long grid (most rows unloaded) order as their whole texts: texts alike in their
// first eight characters, a text that starts another (the index appended behind it decides),
// bytes past ASCII, empty texts, and dates repeated many times, in both directions.
TEST_F(GridSort, LongGridOrdersAsTheWholeKeys) {
    Make(400, 300);
    AddColumn("T", 80)->SetSortEnable(true);
    AddColumn("D", 80, tckDate)->SetSortEnable(true);
    const String fmt = FormatSettings().ShortDateFormat;
    FormatSettings().ShortDateFormat = "dd/mm/yyyy";
    const std::vector<String> texts = {"abcdefgh",  "ABCDEFGH I", "abcdefghij", "abcdefg", "",
                                       "abcdefgh#", "\xc3\xa9t\xc3\xa9", "zzz",  "abcdefgi", "ABCDEFGH"};
    const int n = 1500;
    // The key of each row by the documented rule: upper-cased text (dates as yyyy-mm-dd), then
    // "###" and the row's index in 11 digits.
    std::vector<std::pair<String, String>> keys;
    for (int r = 0; r < n; ++r) {
        String t = texts[size_t((r * 7) % int(texts.size()))];
        const int d = 1 + (r * 5) % 28, m = 1 + (r * 3) % 12, y = 2020 + r % 3;
        char date[16], dateKey[16];
        std::snprintf(date, sizeof date, "%02d/%02d/%04d", d, m, y);
        std::snprintf(dateKey, sizeof dateKey, "%04d-%02d-%02d", y, m, d);
        String dt = r % 97 == 0 ? String("no date") : String(date);
        String dk = r % 97 == 0 ? String("NO DATE") : String(dateKey);
        AddRow({t, dt});
        for (char& c : t)
            if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        char index[16];
        std::snprintf(index, sizeof index, "###%011d", r + 1);
        keys.emplace_back(t + index, dk + index);
    }
    Show();
    for (int col : {0, 1})
        for (bool down : {false, true}) {
            SCOPED_TRACE(testing::Message() << "column " << col << (down ? " down" : " up"));
            std::vector<int> order(static_cast<size_t>(n));
            for (int r = 0; r < n; ++r)
                order[size_t(r)] = r;
            // Each sort starts from the rows in the order they were added in.
            Grid->MainGrid()->AxisContentListY()->ClearKeepFixedItems();
            std::vector<std::unique_ptr<TRowObject>> objects = std::move(Objects);
            Objects.clear();
            for (auto& o : objects)
                AddRow(o->Texts);
            Grid->SortColumn(col, down);
            auto key = [&](int r) { return col == 0 ? keys[size_t(r)].first : keys[size_t(r)].second; };
            std::sort(order.begin(), order.end(), [&](int a, int b) { return key(a) < key(b); });
            if (down) std::reverse(order.begin(), order.end());
            for (int y = 1; y <= n; ++y) {
                auto* o = dynamic_cast<TRowObject*>(Grid->MainGrid()->AxisContentListY()->ValueAt(y));
                ASSERT_NE(o, nullptr) << "row " << y;
                ASSERT_EQ(o, Objects[size_t(order[size_t(y - 1)])].get()) << "row " << y;
            }
        }
    FormatSettings().ShortDateFormat = fmt;
}
