// The offscreen painting surface on screens of any device pixel ratio and in the desktop's
// colours: the buffer has the screen's pixels, printing keeps its own resolution, and views in
// system colours turn dark with a dark palette.
#include "foundation/xoOffscreenPaint.h"
#include "gantt/xoGant.h"
#include "grid/xoGrid.h"
#include "platform/plDisplay.h"
#include "platform/plForms.h"
#include "platform/plTestInput.h"
#include "schedule/xoSchema.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

using namespace xo;
using namespace xo::test;

namespace {

constexpr TColor kRed = 0x0000FF, kBlue = 0xFF0000;

int Luma(TColor c) {
    c = ColorToRGB(c);
    return (GetRValue(c) * 30 + GetGValue(c) * 59 + GetBValue(c) * 11) / 100;
}

// Share of a control's shown pixels (logical, sampled every other pixel) that are dark or light.
double Share(TControl* aControl, bool aDark) {
    TBitmap shot;
    Render(aControl, &shot);
    int n = 0, hit = 0;
    for (int y = 0; y < shot.Height(); y += 2)
        for (int x = 0; x < shot.Width(); x += 2) {
            const int l = Luma(shot.Canvas()->Pixels(x, y));
            ++n;
            hit += aDark ? l < 100 : l > 150;
        }
    return n ? double(hit) / n : 0;
}

// Blue in the top-left 10 x 10, a red frame around the whole, a text.
class Surface : public TxoOffscreenPaint {
public:
    using TxoOffscreenPaint::TxoOffscreenPaint;
    int paints = 0;
    void OffscreenPaint() override {
        ++paints;
        TCanvas* c = OffscreenCanvas();
        c->Brush()->SetColor(clWhite);
        c->FillRect(TRect(0, 0, Width(), Height()));
        c->Brush()->SetColor(kBlue);
        c->FillRect(TRect(0, 0, 10, 10));
        c->Brush()->SetColor(kRed);
        c->FrameRect(TRect(0, 0, Width(), Height()));
        c->Brush()->SetStyle(bsClear);
        c->Font()->SetColor(clBlack);
        c->TextOut(14, 14, "30 Mar");
    }
};

std::string RatioName(const ::testing::TestParamInfo<double>& info) {
    return "x" + std::to_string(int(std::lround(info.param * 100)));
}

class SurfaceAtRatio : public ::testing::TestWithParam<double> {
protected:
    void SetUp() override {
        SetForcedPixelRatio(GetParam());
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(20, 20, 200, 120);
        surface = new Surface(form.get());
        surface->SetParent(form.get());
        surface->SetBounds(5, 5, 120, 80);
        ShowForm(form.get());
    }
    void TearDown() override {
        form.reset();
        SetForcedPixelRatio(0);
    }
    std::unique_ptr<TForm> form;
    Surface* surface = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Ratios, SurfaceAtRatio, ::testing::Values(1.0, 1.5, 2.0, 3.0), RatioName);

TEST_P(SurfaceAtRatio, TheBufferHasTheScreensPixelsAndTheGeometryStaysLogical) {
    TBitmap shot;
    Render(surface, &shot);
    EXPECT_EQ(PixelRatio(&shot), GetParam());
    EXPECT_EQ(shot.Width(), 120);
    EXPECT_EQ(shot.Height(), 80);
    const struct {
        int x, y;
        TColor c;
    } probes[] = {{0, 40, kRed}, {119, 40, kRed}, {60, 0, kRed}, {60, 79, kRed}, {1, 1, kBlue},
                  {9, 9, kBlue}, {10, 9, clWhite}, {9, 10, clWhite}, {118, 78, clWhite}};
    for (const auto& p : probes) {
        EXPECT_EQ(shot.Canvas()->Pixels(p.x, p.y), p.c) << p.x << "," << p.y;
        EXPECT_EQ(ShownPixel(surface, p.x, p.y), p.c) << p.x << "," << p.y;
    }
}

TEST_P(SurfaceAtRatio, PrintingKeepsItsOwnResolution) {
    // The same picture printed onto a page of ratio 1 whatever the screen's ratio.
    TBitmap page(130, 90), reference(130, 90);
    surface->Print(page.Canvas()->Handle(), 5, 5, 1, 1, false);
    EXPECT_EQ(PixelRatio(&page), 1);
    SetForcedPixelRatio(1);
    Pump();
    surface->Print(reference.Canvas()->Handle(), 5, 5, 1, 1, false);
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 130; ++x)
            ASSERT_EQ(page.Canvas()->Pixels(x, y), reference.Canvas()->Pixels(x, y)) << x << "," << y;
}

// ---- The desktop's colours ------------------------------------------------------------------
class DarkPalette : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(10, 10, 700, 500);
    }
    void TearDown() override {
        form.reset();
        UseDarkPalette(false);
        Pump();
    }
    // Shows the control alone on the form, client-aligned.
    void Show(TWinControl* aControl) {
        aControl->SetParent(form.get());
        aControl->SetAlign(alClient);
        ShowForm(form.get());
        Pump();
    }
    std::unique_ptr<TForm> form;
};

TEST_F(DarkPalette, GanttChartInSystemColoursIsDarkAndItsTreeFollowsThePalette) {
    // An application that follows the desktop gives the area the window's colour; its stripes
    // are built from the colours as they are set, so it sets them in the palette it starts in.
    UseDarkPalette(true);
    auto* g = new TxoGant(form.get());
    g->SetGantBackColor(clWindow);
    g->SetGantPyjamasColor(clBtnFace);
    for (int i = 0; i < 5; ++i) g->AddRootDataEntityTree()->SetText("Row " + std::to_string(i));
    Show(g);
    EXPECT_GT(Share(g->GA(), true), 0.8);
    EXPECT_GT(Share(g->TreeView(), true), 0.6);
    // The tree, the scale and the panels resolve their system colours at every paint: a light
    // palette again repaints them light.
    UseDarkPalette(false);
    Pump();
    EXPECT_GT(Share(g->TreeView(), false), 0.6);
    EXPECT_GT(Share(g->DateScaler(), false), 0.6);
}

TEST_F(DarkPalette, GridInItsDefaultColoursTurnsDark) {
    auto* grid = new TxoGrid(form.get());
    TxoGrid_Column* name = grid->AddColumn();
    name->SetHeaderText("Name");
    name->SetWidth(200);
    Show(grid);
    EXPECT_GT(Share(grid, false), 0.8);
    UseDarkPalette(true);
    Pump();
    EXPECT_GT(Share(grid, true), 0.8);
}

TEST_F(DarkPalette, ScheduleInSystemColoursIsDarkWhileExplicitColoursStay) {
    UseDarkPalette(true);
    auto* s = new TxoSchema(form.get());
    for (int i = 0; i < 4; ++i) s->AddColumn();
    Show(s);
    // Its own default, green, is a colour of its own: kept in any palette.
    TBitmap shot;
    Render(s->SchemaArea(), &shot);
    int green = 0, n = 0;
    for (int y = 0; y < shot.Height(); y += 2)
        for (int x = 0; x < shot.Width(); x += 2, ++n)
            green += shot.Canvas()->Pixels(x, y) == 0x008000u;
    EXPECT_GT(green * 4, n);
    // In the window's colour the area is dark, and so is the schedule with its headers and scale.
    s->SetSchemaColor(clWindow);
    s->SetSchemaPyjamasColor(clBtnFace);
    s->SchemaArea()->Invalidate();
    Pump();
    EXPECT_GT(Share(s->SchemaArea(), true), 0.8);
    EXPECT_GT(Share(s, true), 0.7);
}

// How many of a control's shown pixels (logical, every one) have exactly colour c.
int CountColour(TControl* aControl, TColor c) {
    TBitmap shot;
    Render(aControl, &shot);
    const TColor rgb = ColorToRGB(c);
    int n = 0;
    for (int y = 0; y < shot.Height(); ++y)
        for (int x = 0; x < shot.Width(); ++x)
            n += shot.Canvas()->Pixels(x, y) == rgb;
    return n;
}

TEST_F(DarkPalette, StripesInSystemColoursFollowAPaletteSwitch) {
    // The Gantt area and the schedule dither their stripes from a pattern made when the colours
    // are set; a palette switch afterwards must not leave the old stripes on screen.
    struct View {
        const char* name;
        std::function<TControl*(TForm*)> make; // answers the striped area
    };
    const View views[] = {
        {"Gantt area",
         [](TForm* f) -> TControl* {
             auto* g = new TxoGant(f);
             g->SetGantBackColor(clWindow);
             g->SetGantPyjamasColor(clBtnFace);
             for (int i = 0; i < 8; ++i)
                 g->AddRootDataEntityTree()->SetText("Row " + std::to_string(i));
             return g;
         }},
        {"schedule",
         [](TForm* f) -> TControl* {
             auto* s = new TxoSchema(f);
             for (int i = 0; i < 4; ++i)
                 s->AddColumn();
             s->SetSchemaColor(clWindow);
             s->SetSchemaPyjamasColor(clBtnFace);
             return s;
         }},
    };
    for (const View& v : views) {
        SCOPED_TRACE(v.name);
        UseDarkPalette(false);
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(10, 10, 700, 500);
        auto* control = static_cast<TWinControl*>(v.make(form.get()));
        Show(control);
        TControl* area = nullptr;
        if (auto* g = dynamic_cast<TxoGant*>(control)) area = g->GA();
        if (auto* s = dynamic_cast<TxoSchema*>(control)) area = s->SchemaArea();
        ASSERT_NE(area, nullptr);
        const TColor lightStripe = ColorToRGB(clBtnFace), lightBack = ColorToRGB(clWindow);
        const int lightCount = CountColour(area, clBtnFace);
        EXPECT_GT(lightCount, 1000) << "the stripes' dither in the light palette";

        UseDarkPalette(true);
        Pump();
        ASSERT_NE(ColorToRGB(clBtnFace), lightStripe);
        ASSERT_NE(ColorToRGB(clWindow), lightBack);
        EXPECT_EQ(CountColour(area, lightStripe), 0) << "no stripe left in the old colour";
        EXPECT_EQ(CountColour(area, lightBack), 0) << "nor background";
        EXPECT_GT(CountColour(area, clBtnFace), lightCount / 2) << "the stripes in the new one";

        // And back, the pattern made again once more.
        UseDarkPalette(false);
        Pump();
        EXPECT_EQ(CountColour(area, clBtnFace), lightCount);
        form.reset();
    }
}

} // namespace
