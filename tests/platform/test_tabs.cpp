// Page control and tab sheets: pages and the active page, the tab row on screen, and changing
// the page by clicks and keys with the changing/change events.
#include "platform/plComCtrls.h"
#include "platform/plForms.h"
#include "platform/plTestInput.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace xo::test;

namespace {

class PageControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 400, 300);
        pc = new TPageControl(form.get());
        pc->SetParent(form.get());
        pc->SetAlign(alClient);
        pc->SetOnChanging([this](TObject*, bool& allow) {
            log.push_back("changing " + ActiveName());
            allow = allowChange;
        });
        pc->SetOnChange([this](TObject*) { log.push_back("change " + ActiveName()); });
        for (const char* name : {"First", "Second", "Third"}) {
            auto* s = new TTabSheet(form.get());
            s->SetCaption(name);
            s->SetPageControl(pc);
            // A coloured face on each page shows which one is on screen.
            auto* face = new TPanel(form.get());
            face->SetParent(s);
            face->SetAlign(alClient);
            face->SetBevelOuter(bvNone);
            face->SetColor(sheets.empty() ? 0x0000C0 : sheets.size() == 1 ? 0x00C000 : 0xC00000);
            sheets.push_back(s);
        }
        ShowForm(form.get());
    }
    void TearDown() override {
        ReleaseButtons();
        form.reset();
    }
    std::string ActiveName() const { return pc->ActivePage() ? pc->ActivePage()->Caption() : "none"; }
    TPoint TabCentre(int i) {
        TRect r = pc->TabRect(i);
        return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    }
    TColor PageFace() {
        Pump();
        TBitmap shot;
        Render(pc, &shot);
        TRect d = pc->DisplayRect();
        return shot.Canvas()->Pixels((d.Left + d.Right) / 2, (d.Top + d.Bottom) / 2);
    }

    std::unique_ptr<TForm> form;
    TPageControl* pc = nullptr;
    std::vector<TTabSheet*> sheets;
    std::vector<std::string> log;
    bool allowChange = true;
};

TEST_F(PageControlTest, PagesJoinInOrderAndTheFirstIsShown) {
    ASSERT_EQ(pc->PageCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pc->Pages(i), sheets[size_t(i)]);
        EXPECT_EQ(sheets[size_t(i)]->PageIndex(), i);
        EXPECT_EQ(sheets[size_t(i)]->TabIndex(), i);
    }
    EXPECT_EQ(pc->Pages(-1), nullptr);
    EXPECT_EQ(pc->Pages(3), nullptr);
    EXPECT_EQ(pc->ActivePage(), sheets[0]);
    EXPECT_TRUE(sheets[0]->Visible());
    EXPECT_FALSE(sheets[1]->Visible());
    EXPECT_FALSE(sheets[2]->Visible());
    // The page fills the area below the tabs.
    const TRect d = pc->DisplayRect();
    EXPECT_EQ(sheets[0]->BoundsRect(), d);
    EXPECT_GE(d.Top, pc->TabHeight());
    EXPECT_EQ(PageFace(), TColor(0x0000C0));
    EXPECT_TRUE(log.empty()) << "the program's own change raises no events";
}

TEST_F(PageControlTest, ClickingATabAsksThenChangesThePage) {
    const TPoint p = TabCentre(1);
    Click(pc, p.X, p.Y);
    EXPECT_EQ(pc->ActivePage(), sheets[1]);
    EXPECT_EQ(log, (std::vector<std::string>{"changing First", "change Second"}));
    EXPECT_TRUE(sheets[1]->Visible());
    EXPECT_FALSE(sheets[0]->Visible());
    EXPECT_EQ(PageFace(), TColor(0x00C000));
    // Two quick clicks on two tabs are two changes, not a double click.
    const TPoint t2 = TabCentre(2);
    Click(pc, t2.X, t2.Y);
    const TPoint t1 = TabCentre(1);
    Click(pc, t1.X, t1.Y);
    EXPECT_EQ(pc->ActivePage(), sheets[1]);
    // A click on the active tab changes nothing.
    log.clear();
    const TPoint q = TabCentre(1);
    Click(pc, q.X, q.Y);
    EXPECT_TRUE(log.empty());
}

TEST_F(PageControlTest, ARefusedChangeKeepsThePage) {
    allowChange = false;
    const TPoint p = TabCentre(2);
    Click(pc, p.X, p.Y);
    EXPECT_EQ(pc->ActivePage(), sheets[0]);
    EXPECT_EQ(log, (std::vector<std::string>{"changing First"}));
    EXPECT_EQ(PageFace(), TColor(0x0000C0));
}

TEST_F(PageControlTest, ArrowKeysStepThroughVisibleTabsAndWrap) {
    sheets[1]->SetTabVisible(false);
    EXPECT_EQ(pc->TabCount(), 2);
    EXPECT_EQ(sheets[1]->TabIndex(), -1);
    EXPECT_EQ(sheets[2]->TabIndex(), 1);
    PressKey(pc, VK_RIGHT);
    EXPECT_EQ(pc->ActivePage(), sheets[2]);
    PressKey(pc, VK_RIGHT);
    EXPECT_EQ(pc->ActivePage(), sheets[0]);
    PressKey(pc, VK_LEFT);
    EXPECT_EQ(pc->ActivePage(), sheets[2]);
    EXPECT_EQ(log.size(), 6u);
}

TEST_F(PageControlTest, TheTabRowShowsCaptionsAndTheActiveTabStandsTaller) {
    TBitmap shot;
    Pump();
    Render(pc, &shot);
    const TRect active = pc->TabRect(0), other = pc->TabRect(1);
    EXPECT_LT(active.Top, other.Top);
    EXPECT_LE(active.Right, other.Left + 2) << "tabs follow each other";
    // Highlighted top edges; some caption ink (dark) inside each tab.
    EXPECT_EQ(ColorToRGB(shot.Canvas()->Pixels((active.Left + active.Right) / 2, active.Top)), ColorToRGB(clBtnHighlight));
    EXPECT_EQ(ColorToRGB(shot.Canvas()->Pixels((other.Left + other.Right) / 2, other.Top)), ColorToRGB(clBtnHighlight));
    for (TRect r : {active, other}) {
        int dark = 0;
        for (int y = r.Top + 2; y < r.Bottom - 1; ++y)
            for (int x = r.Left + 2; x < r.Right - 2; ++x)
                if ((ColorToRGB(shot.Canvas()->Pixels(x, y)) & 0xFF) < 0x60) ++dark;
        EXPECT_GT(dark, 5);
    }
    // Nothing is hit outside the tabs.
    EXPECT_EQ(pc->IndexOfTabAt(pc->Width() - 3, 5), -1);
    EXPECT_EQ(pc->IndexOfTabAt(10, pc->Height() - 5), -1);
}

TEST_F(PageControlTest, PagesMoveLeaveAndEndSafely) {
    struct Case {
        const char* what;
        int leaving;
        int expectedActive; // index in sheets after the change, -1 for none
    };
    // Removing the active page shows the next one; removing another keeps the active one.
    for (Case c : {Case{"active leaves", 0, 1}, Case{"other leaves", 2, 0}}) {
        SCOPED_TRACE(c.what);
        pc->SetActivePage(sheets[0]);
        sheets[size_t(c.leaving)]->SetPageControl(nullptr);
        EXPECT_EQ(pc->PageCount(), 2);
        EXPECT_EQ(pc->ActivePage(), sheets[size_t(c.expectedActive)]);
        sheets[size_t(c.leaving)]->SetPageControl(pc);
        EXPECT_EQ(sheets[size_t(c.leaving)]->PageIndex(), 2) << "a page joins last";
    }
    sheets[2]->SetPageIndex(0);
    EXPECT_EQ(pc->Pages(0), sheets[2]);
    sheets[2]->SetPageIndex(99);
    EXPECT_EQ(pc->Pages(2), sheets[2]);

    // A sheet of another page control, or an index out of range, shows no sheet.
    auto* other = new TPageControl(form.get());
    auto* foreign = new TTabSheet(form.get());
    foreign->SetPageControl(other);
    pc->SetActivePage(foreign);
    EXPECT_EQ(pc->ActivePage(), nullptr);
    pc->SetActivePageIndex(7);
    EXPECT_EQ(pc->ActivePageIndex(), -1);
    pc->SetActivePageIndex(1);
    EXPECT_EQ(pc->ActivePageIndex(), 1);

    // A page freed by its owner leaves the control; a page control freed takes its pages along
    // and leaves no page pointing at it.
    delete pc->ActivePage();
    EXPECT_EQ(pc->PageCount(), 2);
    EXPECT_NE(pc->ActivePage(), nullptr);
    delete other;
    sheets.clear();
    delete pc;
    pc = nullptr;
    Pump();
}

TEST_F(PageControlTest, AChangingHandlerThatFreesTheTargetPageStopsTheChange) {
    pc->SetOnChanging([this](TObject*, bool& allow) {
        allow = true;
        delete sheets[1];
    });
    const TPoint p = TabCentre(1);
    Click(pc, p.X, p.Y);
    EXPECT_EQ(pc->ActivePage(), sheets[0]);
    EXPECT_EQ(pc->PageCount(), 2);
}

} // namespace
