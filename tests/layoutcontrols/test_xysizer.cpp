// The two-axis sizer through real mouse input: it follows the mouse within the margins, its
// guide bars cross at the grab point, and the release reports the displacement on both axes.
#include "layoutcontrols/xoXYSizer.h"
#include "platform/plForms.h"
#include "platform/plTestInput.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace xo::test;

namespace {

struct SizerForm {
    std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
    TXYSizer* sizer;
    std::vector<TPoint> reports;
    SizerForm() {
        form->SetBounds(20, 20, 400, 300);
        form->SetClientWidth(400);
        form->SetClientHeight(300);
        form->SetColor(clWhite);
        sizer = new TXYSizer(form.get());
        sizer->SetParent(form.get());
        sizer->SetLeft(100);
        sizer->SetTop(80);
        sizer->SetOnResize([this](TXYSizer* s, TPoint p) {
            EXPECT_EQ(s, sizer);
            reports.push_back(p);
        });
        ShowForm(form.get());
    }
};

} // namespace

TEST(XYSizer, CreatedAsAFivePixelSquareWithHiddenBars) {
    TForm owner(nullptr);
    auto* s = new TXYSizer(&owner);
    EXPECT_EQ(s->Width(), 5);
    EXPECT_EQ(s->Height(), 5);
    EXPECT_EQ(s->TopMargin(), 5);
    EXPECT_EQ(s->LeftMargin(), 5);
    EXPECT_EQ(s->RightMargin(), 5);
    EXPECT_EQ(s->BottomMargin(), 5);
    for (TPanel* bar : {s->PanelX(), s->PanelY()}) {
        ASSERT_NE(bar, nullptr);
        EXPECT_FALSE(bar->Visible());
        EXPECT_EQ(bar->Caption(), "");
        EXPECT_EQ(bar->Owner(), &owner); // freed with the owner
    }
    TXYSizer alone(nullptr); // no owner: the sizer frees its bars itself (checked by ASan)
    EXPECT_NE(alone.PanelX(), nullptr);
}

TEST(XYSizer, PaintsItselfBlack) {
    SizerForm f;
    TBitmap b;
    Render(f.sizer, &b);
    for (int x = 0; x < 5; ++x)
        for (int y = 0; y < 5; ++y)
            EXPECT_EQ(b.Canvas()->Pixels(x, y), clBlack) << x << "," << y;
}

TEST(XYSizer, ADragMovesTheSizerShowsCrossingBarsAndReportsBothAxes) {
    SizerForm f;
    MouseDown(f.sizer, mbLeft, 2, 3);
    MouseMove(f.sizer, 32, 13); // 30 right, 10 down
    EXPECT_EQ(f.sizer->BoundsRect(), TRect(130, 90, 135, 95));
    TPanel* x = f.sizer->PanelX();
    TPanel* y = f.sizer->PanelY();
    EXPECT_TRUE(x->Visible());
    EXPECT_TRUE(y->Visible());
    EXPECT_EQ(x->Parent(), f.form.get());
    EXPECT_EQ(x->BoundsRect(), TRect(5, 93, 395, 95)); // through the grab point
    EXPECT_EQ(y->BoundsRect(), TRect(132, 5, 134, 295));
    // The bars show across the form, away from the sizer: raised panels two pixels thick.
    const TColor shadow = ColorToRGB(clBtnShadow);
    EXPECT_EQ(ScreenPixel(f.form.get(), 50, 94), shadow);
    EXPECT_EQ(ShownPixel(x, 45, 1), shadow);
    EXPECT_EQ(ScreenPixel(f.form.get(), 133, 250), shadow);
    EXPECT_EQ(ScreenPixel(f.form.get(), 50, 95), clWhite);
    EXPECT_EQ(ScreenPixel(f.form.get(), 134, 250), clWhite);
    EXPECT_TRUE(f.reports.empty());
    MouseUp(f.sizer, mbLeft, 2, 3);
    EXPECT_EQ(f.reports, (std::vector<TPoint>{TPoint(30, 10)}));
    EXPECT_FALSE(x->Visible());
    EXPECT_FALSE(y->Visible());
    EXPECT_EQ(ScreenPixel(f.form.get(), 50, 94), clWhite);
}

TEST(XYSizer, ReleasesReportTheDisplacementWhateverTheButton) {
    const struct {
        TMouseButton button;
        int dx, dy;      // where the pointer goes, from the grab point
        TPoint expected; // what the release reports
    } cases[] = {
        {mbLeft, 0, 0, TPoint(0, 0)}, // a click
        {mbLeft, -40, 25, TPoint(-40, 25)},
        {mbRight, 30, 30, TPoint(0, 0)}, // only the left button drags; the right one reports too
        {mbMiddle, 0, 0, TPoint(0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "button " << c.button << " to " << c.dx << "," << c.dy);
        SizerForm f;
        MouseDown(f.sizer, c.button, 2, 2);
        MouseMove(f.sizer, 2 + c.dx, 2 + c.dy);
        TPoint at = f.sizer->ScreenToClient(f.form->ClientToScreen(TPoint(102 + c.dx, 82 + c.dy)));
        MouseUp(f.sizer, c.button, at.X, at.Y);
        EXPECT_EQ(f.reports, (std::vector<TPoint>{c.expected}));
    }
}

TEST(XYSizer, OutsideTheMarginsTheSizerStopsFollowing) {
    SizerForm f;
    f.sizer->SetRightMargin(20);
    MouseDown(f.sizer, mbLeft, 2, 2); // parent point (102, 82)
    MouseMove(f.sizer, 2 + 270, 2);   // (372, 82): inside
    EXPECT_EQ(f.sizer->Left(), 370);
    MouseMove(f.sizer, 2 + 10, 2); // (382, 82): beyond 400 - 20, ignored
    EXPECT_EQ(f.sizer->Left(), 370);
    MouseMove(f.sizer, 2 + 8, 2); // (380, 82): the right edge is excluded
    EXPECT_EQ(f.sizer->Left(), 370);
    MouseMove(f.sizer, 2 + 7, 2); // (379, 82)
    EXPECT_EQ(f.sizer->Left(), 377);
    MouseMove(f.sizer, 2, -80); // (379, 0): above the top margin
    EXPECT_EQ(f.sizer->Top(), 80);
    MouseUp(f.sizer, mbLeft, 2, -80);
    EXPECT_EQ(f.reports, (std::vector<TPoint>{TPoint(277, 0)}));
}

TEST(XYSizer, BarsFreedWithTheirOwnerAreForgotten) {
    SizerForm f;
    delete f.sizer->PanelX();
    EXPECT_EQ(f.sizer->PanelX(), nullptr);
    MouseDown(f.sizer, mbLeft, 2, 2);
    MouseMove(f.sizer, 12, 12);
    MouseUp(f.sizer, mbLeft, 2, 2);
    EXPECT_EQ(f.reports, (std::vector<TPoint>{TPoint(10, 10)}));
    EXPECT_TRUE(f.sizer->PanelY() && !f.sizer->PanelY()->Visible());
}

TEST(XYSizer, AReceiverMayFreeTheSizer) {
    SizerForm f;
    TPanel* x = f.sizer->PanelX();
    f.sizer->SetOnResize([&](TXYSizer* s, TPoint p) {
        f.reports.push_back(p);
        f.sizer = nullptr;
        delete s; // this handler goes with it: nothing after
    });
    TXYSizer* s = f.sizer;
    MouseDown(s, mbLeft, 2, 2);
    MouseMove(s, 12, 12);
    MouseUp(s, mbLeft, 2, 2);
    Pump(); // a sizer freed inside its own handler goes once that is done
    EXPECT_EQ(f.reports, (std::vector<TPoint>{TPoint(10, 10)}));
    EXPECT_EQ(f.sizer, nullptr);
    EXPECT_TRUE(x->Visible()); // the bars are the owner's, left as they were
}
