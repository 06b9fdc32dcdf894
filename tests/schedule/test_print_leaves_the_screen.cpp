// After a print the screen shows exactly what it showed before: the whole schedule rendered
// before and after prints in either orientation (from either view) is the same picture, the
// parts stand where they stood, and columns keep their own widths also when a handler removes
// a column while the schedule prints.
#include "SchemaTestKit.h"

#include "platform/plPrinters.h"
#include "printing/xoSchemaPrinting.h"

#include <string>

using namespace schematest;

namespace {
class PrintLeavesTheScreen : public SchemaFixture {
protected:
    void SetUp() override {
        SchemaFixture::SetUp();
        // Each column gets its own normal width and its own flipped width (18 + 4 * i, so Room 0
        // is 18 and Room 5 is 38), so a column that ends up with another column's width after a
        // print changes the picture.
        const int widths[] = {40, 100, 70, 55, 90, 65};
        for (int i = 0; i < 6; ++i) {
            TxoDataEntity_SchemaColumn* c = Col("Room " + std::to_string(i));
            c->SetWidth(widths[i]);
            c->SetWidth_FW(true, 18 + 4 * i);
        }
        Time(1, At(9), At(11));
        Time(2, At(10), At(14), 0, 0x00A000);
        Time(4, At(13), At(16), 1, 0xA00000);
        // Paint after the times are added, so the first picture already shows them laid out.
        Paint();
    }
    std::unique_ptr<TBitmap> Whole() {
        // Settle before rendering, so work still pending from the print is finished and does not
        // show up as a difference.
        Settle();
        auto b = std::make_unique<TBitmap>();
        xo::test::Render(s, b.get());
        return b;
    }
    // The first differing pixel, or (-1, -1).
    static TPoint FirstDifference(TBitmap* a, TBitmap* b) {
        // A size mismatch returns (-2, -2), which is neither "no difference" nor a real pixel, so
        // the test's check for X == -1 fails on it as well.
        if (a->Width() != b->Width() || a->Height() != b->Height()) return TPoint(-2, -2);
        // The scan goes row by row, so the point reported is the topmost, and then leftmost,
        // differing pixel.
        for (int y = 0; y < a->Height(); ++y)
            for (int x = 0; x < a->Width(); ++x)
                if (a->Canvas()->Pixels(x, y) != b->Canvas()->Pixels(x, y)) return TPoint(x, y);
        return TPoint(-1, -1);
    }
    void PrintOnce(bool flipped, double scale) {
        // Prints columns 0 to 5 from 9:00 to 15:00 at the given scale; the width and height it
        // reports back are not used.
        TImagePrinter printer(1200, 900, 96);
        int w = 0, h = 0;
        TxoPrintSchema::Print(s, printer.Handle(), 5, 5, 350, 45, scale, scale, 0, 5, At(9), At(15), flipped, w, h, 0,
                              0, nullptr);
    }
};
} // namespace

TEST_F(PrintLeavesTheScreen, TheSamePictureAfterPrintsInBothOrientations) {
    struct Case {
        const char* name;
        bool screenFlipped, printFlipped;
        // The first shown column is set before the prints and must be unchanged after each of
        // them; the scrolled cases start at columns 2 and 3.
        int firstShown;
    } cases[] = {
        {"normal view printed normal", false, false, 0},
        {"normal view printed flipped", false, true, 0},
        {"flipped view printed normal", true, false, 0},
        {"flipped view printed flipped", true, true, 0},
        {"scrolled normal view printed flipped", false, true, 2},
        {"scrolled flipped view printed normal", true, false, 3},
    };
    for (const Case& k : cases) {
        s->SetFlipView(k.screenFlipped);
        s->Columns()->SetTopLeftCol(k.firstShown);
        auto before = Whole();
        // What Qt itself shows of the window, at points over every part.
        std::vector<TColor> screenBefore;
        // Samples a grid of screen points, stepping 97 down and 131 across from (2, 2), so every
        // part of the window gets some probes.
        for (int y = 2; y < s->Height(); y += 97)
            for (int x = 2; x < s->Width(); x += 131) screenBefore.push_back(xo::test::ScreenPixel(s, x, y));
        const TRect scaler = s->Scaler()->BoundsRect(), area = s->SchemaArea()->BoundsRect();
        // The header measured is the one that matches the screen orientation.
        TControl* header = k.screenFlipped ? static_cast<TControl*>(s->FlippedHeader()) : s->Header();
        const TRect headerBounds = header->BoundsRect();
        // Prints at three scales without taking a new reference picture, so a print that leaves
        // any change behind shows up at the next comparison.
        for (double scale : {1.0, 0.5, 2.0}) {
            PrintOnce(k.printFlipped, scale);
            auto after = Whole();
            const TPoint d = FirstDifference(before.get(), after.get());
            EXPECT_EQ(d.X, -1) << k.name << " at " << scale << ": first difference at (" << d.X << ", " << d.Y << ")";
            EXPECT_EQ(s->Scaler()->BoundsRect(), scaler) << k.name;
            EXPECT_EQ(s->SchemaArea()->BoundsRect(), area) << k.name;
            EXPECT_EQ(header->BoundsRect(), headerBounds) << k.name;
            EXPECT_EQ(s->FlipView(), k.screenFlipped) << k.name;
            EXPECT_EQ(s->Columns()->TopLeftCol(), k.firstShown) << k.name;
            if (scale != 1.0) continue; // each probe grabs the window: once a case
            size_t i = 0;
            int differences = 0;
            for (int y = 2; y < s->Height(); y += 97)
                for (int x = 2; x < s->Width(); x += 131) differences += xo::test::ScreenPixel(s, x, y) != screenBefore[i++];
            EXPECT_EQ(differences, 0) << k.name << " at " << scale;
        }
    }
}

TEST_F(PrintLeavesTheScreen, ColumnsKeepTheirOwnWidthsWhenOneIsRemovedWhilePrinting) {
    for (bool flipped : {false, true}) {
        // Room 1 (100 wide, 22 high) goes while the area prints; the others keep their sizes.
        s->ClearColumns();
        const int widths[] = {40, 100, 70, 55, 90, 65};
        for (int i = 0; i < 6; ++i) {
            TxoDataEntity_SchemaColumn* c = Col("Room " + std::to_string(i));
            c->SetWidth(widths[i]);
            c->SetWidth_FW(true, 18 + 4 * i);
        }
        s->Columns()->SetTopLeftCol(0);
        Paint();
        TxoDataEntity_SchemaColumn* doomed = s->Column(1);
        // The handler removes Room 1 only on its first call while the area prints, then sets
        // doomed to nullptr so later draw calls leave the columns alone.
        s->OnDrawBackground = [&](TxoSchema_ComBasic*, const TRect&, TCanvas*) {
            if (doomed && s->SchemaArea()->IsPrinting()) {
                s->RemoveColumn(doomed);
                doomed = nullptr;
            }
        };
        PrintOnce(flipped, 1);
        // Cleared before the next paint because the handler refers to doomed, a local that goes
        // out of scope at the end of this pass.
        s->OnDrawBackground = nullptr;
        Paint();
        ASSERT_EQ(s->ColumnCount(), 5);
        // Original room numbers of the survivors: with Room 1 gone, column 1 is Room 2, so its
        // expected widths are 70 and 26.
        const int left[] = {0, 2, 3, 4, 5};
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(s->Column(i)->Text(), "Room " + std::to_string(left[i]));
            EXPECT_EQ(s->Column(i)->GetWidth_FW(false), widths[left[i]]) << flipped << " " << i;
            EXPECT_EQ(s->Column(i)->GetWidth_FW(true), 18 + 4 * left[i]) << flipped << " " << i;
            EXPECT_EQ(s->Column(i)->VisibleWidth(), widths[left[i]]) << flipped << " " << i;
        }
    }
}
