// The chart's tab sheets: scale and area on the sheet "Gant", the application's sheets with
// their show, hide, changing and row notifications, all driven by clicks on tabs and rows.
#include "GanttTestKit.h"

#include <string>
#include <vector>

using namespace gantttest;

namespace {

class GanttTabsTest : public GanttFixture {
protected:
    void SetUp() override {
        GanttFixture::SetUp();
        a = Node(nullptr, "Alpha");
        b = Node(nullptr, "Beta");
        Item(a, kMon, kMon + 2);
        Item(b, kMon + 3, kMon + 5);
        Paint();
    }
    // A sheet of the application, registered with callbacks that write to the log.
    TTabSheet* AddSheet(const std::string& name, bool* allow = nullptr) {
        auto* s = new TTabSheet(form.get());
        s->SetCaption(name);
        g->AddTabSheet(
            s,
            [this, name](TGantRow* row) {
                log.push_back(name + " row " +
                              (row ? (row->TreeNode() ? row->TreeNode()->Text() : std::string("?")) : "none"));
            },
            [this, name, allow](TObject*, bool& ok) {
                log.push_back(name + " changing");
                if (allow) ok = *allow;
            },
            [this, name](TObject*) { log.push_back(name + " show"); },
            [this, name](TObject*) { log.push_back(name + " hide"); });
        return s;
    }
    void ClickTab(int tab) {
        TRect r = g->PageControl()->TabRect(tab);
        xo::test::Click(g->PageControl(), (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    void ClickRow(TxoDataEntity_Tree* node) {
        TRect r = g->TreeView()->GetRect(node);
        xo::test::Click(g->TreeView(), r.Left + 30, (r.Top + r.Bottom) / 2);
    }
    bool OnSheet(TControl* c, TTabSheet* sheet) {
        for (TControl* p = c; p; p = p->Parent())
            if (p == sheet) return true;
        return false;
    }

    TxoDataEntity_Tree* a = nullptr;
    TxoDataEntity_Tree* b = nullptr;
    std::vector<std::string> log;
};

TEST_F(GanttTabsTest, ANewChartHasItsPageControlHiddenWithTheSheetGant) {
    EXPECT_FALSE(g->UseTabSheets());
    ASSERT_NE(g->PageControl(), nullptr);
    EXPECT_FALSE(g->PageControl()->Visible());
    ASSERT_NE(g->GantTabSheet(), nullptr);
    EXPECT_EQ(g->GantTabSheet()->Caption(), "Gant");
    EXPECT_FALSE(OnSheet(g->GA(), g->GantTabSheet()));
    EXPECT_EQ(g->TabSheetRegistrationCount(), 0);
}

TEST_F(GanttTabsTest, WithTabSheetsOnScaleAndAreaLieOnTheSheetAndRowsStayLevel) {
    g->SetUseTabSheets(true);
    Paint();
    EXPECT_TRUE(g->UseTabSheets());
    EXPECT_TRUE(g->PageControl()->Visible());
    EXPECT_EQ(g->PageControl()->ActivePage(), g->GantTabSheet());
    EXPECT_TRUE(OnSheet(g->GA(), g->GantTabSheet()));
    EXPECT_TRUE(OnSheet(g->DateScaler(), g->GantTabSheet()));
    EXPECT_TRUE(g->GA()->Showing());
    // The tree's first row starts where the area does.
    EXPECT_EQ(g->PanelAboveTree()->ClientOrigin().Y + g->PanelAboveTree()->Height(), g->GA()->ClientOrigin().Y);
    // The area's bar of Alpha is drawn level with Alpha's row in the tree.
    TRect row = g->TreeView()->GetRect(a);
    const int yScreen = g->TreeView()->ClientOrigin().Y + (row.Top + row.Bottom) / 2;
    const int y = yScreen - g->GA()->ClientOrigin().Y;
    EXPECT_EQ(At(X(kMon + 1), y), TColor(0x0000FF));
    // The tab "Gant" is on screen above the scale.
    TBitmap shot;
    xo::test::Render(g->PageControl(), &shot);
    TRect tab = g->PageControl()->TabRect(0);
    EXPECT_EQ(ColorToRGB(shot.Canvas()->Pixels((tab.Left + tab.Right) / 2, tab.Top)), ColorToRGB(clBtnHighlight));

    g->SetUseTabSheets(false);
    Paint();
    EXPECT_FALSE(g->PageControl()->Visible());
    EXPECT_FALSE(OnSheet(g->GA(), g->GantTabSheet()));
    EXPECT_TRUE(g->GA()->Showing());
    EXPECT_EQ(g->PanelAboveTree()->ClientOrigin().Y + g->PanelAboveTree()->Height(), g->GA()->ClientOrigin().Y);
}

TEST_F(GanttTabsTest, SheetsHearOfShowHideChangingAndTheCurrentRow) {
    g->SetUseTabSheets(true);
    AddSheet("Details");
    Paint();
    ASSERT_EQ(g->PageControl()->PageCount(), 2);
    ClickRow(a);
    EXPECT_TRUE(log.empty()) << "the sheet is not visible yet";

    ClickTab(1);
    EXPECT_EQ(log, (std::vector<std::string>{"Details show", "Details row Alpha"}));
    log.clear();
    // Selecting rows in the tree tells the visible sheet each time.
    ClickRow(b);
    ClickRow(a);
    EXPECT_EQ(log, (std::vector<std::string>{"Details row Beta", "Details row Alpha"}));
    log.clear();

    ClickTab(0);
    EXPECT_EQ(log, (std::vector<std::string>{"Details changing", "Details hide"}));
    EXPECT_EQ(g->PageControl()->ActivePage(), g->GantTabSheet());
    log.clear();
    ClickRow(b);
    EXPECT_TRUE(log.empty());
}

TEST_F(GanttTabsTest, ARefusedChangeKeepsThePageAndHidesNothing) {
    g->SetUseTabSheets(true);
    bool allow = true;
    TTabSheet* details = AddSheet("Details", &allow);
    Paint();
    ClickTab(1);
    log.clear();
    allow = false;
    ClickTab(0);
    EXPECT_EQ(g->PageControl()->ActivePage(), details);
    EXPECT_EQ(log, (std::vector<std::string>{"Details changing"}));
}

TEST_F(GanttTabsTest, ASheetFreedBeforeTheChartIsForgotten) {
    g->SetUseTabSheets(true);
    TTabSheet* details = AddSheet("Details");
    AddSheet("Notes");
    Paint();
    ClickTab(1);
    delete details;
    Paint();
    ASSERT_EQ(g->TabSheetRegistrationCount(), 2);
    EXPECT_EQ(g->TabSheetRegistration(0)->TabSheet, nullptr);
    EXPECT_NE(g->TabSheetRegistration(1)->TabSheet, nullptr);
    // The page control went on to the next page, "Notes": it hears of rows from now on.
    EXPECT_EQ(g->PageControl()->ActivePage()->Caption(), "Notes");
    log.clear();
    ClickRow(b);
    ClickTab(0);
    EXPECT_EQ(log, (std::vector<std::string>{"Notes row Beta", "Notes changing", "Notes hide"}));
    EXPECT_THROW(g->AddTabSheet(nullptr, nullptr, nullptr, nullptr, nullptr), Exception);
    EXPECT_EQ(g->TabSheetRegistration(2), nullptr);
    EXPECT_EQ(g->TabSheetRegistration(-1), nullptr);
}

TEST_F(GanttTabsTest, TheChartFreedWithSheetsAndHandlersLeavesNothingBehind) {
    g->SetUseTabSheets(true);
    AddSheet("Details");
    ClickTab(1);
    ClickRow(a);
    // The form frees the chart (its children, the page control and the sheets among them)
    // with the registrations; no handler is called on the way.
    log.clear();
    delete g;
    g = nullptr;
    xo::test::Pump();
    EXPECT_TRUE(log.empty());
}

} // namespace
