// Painting of the schema area: striped columns continuing past the last column, grid lines at
// the scale's marks, column borders, the today line, times with texts, the user draw hooks,
// selection and focus, and the flipped view's row header.
#include "SchemaTestKit.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace schematest;

namespace {
constexpr TColor kGreen = 0x008000, kOlive = 0x008080, kRed = 0x0000FF, kBlue = 0xFF0000, kYellow = 0x00FFFF;

class Painting : public SchemaFixture {
protected:
    // A row of pixels away from every line at the scale's marks.
    int QuietY() {
        const std::vector<int>& longs = s->Scaler()->LongLinePos();
        for (int y = 5; y < s->SchemaArea()->Height(); ++y)
            if (std::none_of(longs.begin(), longs.end(), [&](int p) { return std::abs(p - y) < 2; })) return y;
        return 5;
    }
    int Count(const TRect& r, TColor c) const {
        int n = 0;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x) n += Px(x, y) == c;
        return n;
    }
};
} // namespace

TEST_F(Painting, EverySecondColumnIsShadedAndTheStripesContinuePastTheLastColumn) {
    for (int i = 0; i < 3; ++i) Col("C");
    Paint();
    const int y = QuietY();
    const int W = s->SchemaArea()->Width();
    ASSERT_GT(W, 400);
    struct Case {
        TColor back, stripe;
    } cases[] = {{kGreen, kOlive}, {0xFFFFFF, 0xC0C0C0}};
    for (const Case& k : cases) {
        s->SetSchemaColor(k.back);
        s->SetSchemaPyjamasColor(k.stripe);
        Paint();
        for (int stripe = 0; stripe * 50 + 10 < W; ++stripe) {
            const int x = stripe * 50 + 10;
            if (stripe % 2 == 0) {
                EXPECT_EQ(Px(x, y), k.back) << stripe;
                EXPECT_EQ(Px(x + 1, y), k.back) << stripe;
            } else {
                // The checker of both colours.
                const TColor a = Px(x, y), b = Px(x + 1, y);
                EXPECT_NE(a, b) << stripe;
                EXPECT_TRUE((a == k.back && b == k.stripe) || (a == k.stripe && b == k.back)) << stripe;
            }
        }
    }
}

// The shaded columns share one checkerboard: the dither's phase follows the area's pixels across
// its whole width, whatever the size of the pattern the schedule tiles it from.
TEST_F(Painting, ShadedColumnsShareOneDitherPhaseAcrossTheWidth) {
    for (int i = 0; i < 3; ++i) Col("C");
    s->SetSchemaColor(kGreen);
    s->SetSchemaPyjamasColor(kOlive);
    Paint();
    const int y = QuietY();
    const int W = s->SchemaArea()->Width();
    ASSERT_GT(W, 600);
    // Inside each shaded column (2 pixels off its sides): kOlive where x + y has the phase of
    // the first one.
    const int phase = (Px(60, y) == kOlive ? 60 + y : 61 + y) % 2;
    int wrong = 0, probed = 0, last = 0;
    for (int stripe = 1; stripe * 50 + 48 < W; stripe += 2)
        for (int x = stripe * 50 + 2; x < stripe * 50 + 48; ++x) {
            wrong += Px(x, y) != ((x + y) % 2 == phase ? kOlive : kGreen);
            ++probed;
            last = x;
        }
    EXPECT_GT(probed, 200);
    EXPECT_GT(last, 520);
    EXPECT_EQ(wrong, 0);
}

TEST_F(Painting, ColumnBordersAndLinesAtTheMarks) {
    Col("A");
    Col("B");
    Window(At(8) - 1, At(18) + 1); // long marks at the days
    const int y = QuietY();
    EXPECT_NE(Px(50, y), Px(45, y)); // border at the far side of column 0
    const std::vector<int>& longs = s->Scaler()->LongLinePos();
    int drawn = 0;
    for (int p : longs)
        if (p > 0 && p < s->SchemaArea()->Height()) {
            EXPECT_NE(Px(30, p), kGreen) << p;
            ++drawn;
        }
    EXPECT_GT(drawn, 0);
    s->SetDrawShortLines(true);
    Paint();
    const std::vector<int>& shorts = s->Scaler()->ShortLinePos();
    ASSERT_GE(shorts.size(), 3u);
    const int k = std::abs(shorts[1] - shorts[0]) < 30 ? 2 : 1;
    for (size_t i = 0; i < shorts.size(); ++i) {
        const int p = shorts[i];
        if (p <= 0 || p >= s->SchemaArea()->Height() || std::find(longs.begin(), longs.end(), p) != longs.end()) continue;
        EXPECT_EQ(Px(30, p) == TColor(0xC0C0C0), i % size_t(k) == 0) << i;
    }
}

TEST_F(Painting, TimesWithTheirColoursTextsAndFrames) {
    Col("A");
    TxoDataEntity_SchemaTime* t = Time(0, At(10), At(12));
    t->SetFrameColor(kBlue);
    TFont f;
    f.SetColor(kYellow);
    f.SetSize(10);
    s->SetTextFont1(&f);
    t->AddText("Check-up", 2, 2, 1);
    t->AddText("Far away", 400, 400, 1); // clipped to nothing: not drawn
    Paint();
    const TRect r = RectOf(t);
    EXPECT_EQ(Px(r.Left, r.Top + 20), kBlue);
    EXPECT_EQ(Px(r.Right - 1, r.Top + 20), kBlue);
    EXPECT_EQ(Px(r.Left + 5, r.Bottom - 3), kRed);
    EXPECT_GT(Count(TRect(r.Left + 2, r.Top + 2, r.Right - 1, r.Top + 20), kYellow), 5);
    EXPECT_EQ(Count(TRect(r.Left, r.Top + 25, r.Right, r.Bottom), kYellow), 0);
}

// The frame is the outermost pixel of a time on every side and lies over its texts, wherever
// they start; inside it the back colour shows where no text is; a time of one or two pixels is
// all frame.
TEST_F(Painting, TheFrameLiesOverTheTextsWhereverTheyStart) {
    for (int i = 0; i < 6; ++i) Col("C");
    TFont f;
    f.SetColor(kYellow);
    f.SetSize(14);
    s->SetTextFont1(&f);
    struct Case {
        int x, y;       // the text's offset
        bool textShows; // some text inside the frame
    };
    const Case cases[] = {{3, 3, true}, {0, 4, true}, {4, 0, true}, {-6, -6, true}, {1, 1, true}, {400, 4, false}};
    std::vector<TxoDataEntity_SchemaTime*> times;
    for (int i = 0; i < 6; ++i) {
        TxoDataEntity_SchemaTime* t = Time(i, At(10), At(12));
        t->SetFrameColor(kBlue);
        t->AddText("WWWW", cases[i].x, cases[i].y, 1);
        times.push_back(t);
    }
    // Times of a few pixels and less: each in a column of its own, later in the day.
    std::vector<TxoDataEntity_SchemaTime*> thin;
    for (int m = 0; m < 4; ++m) {
        TxoDataEntity_SchemaTime* t = Time(m, At(15, 0), At(15, m));
        t->SetFrameColor(kBlue);
        t->AddText("W", 0, 0, 1);
        thin.push_back(t);
    }
    Paint();
    for (size_t i = 0; i < times.size(); ++i) {
        SCOPED_TRACE("text at " + std::to_string(cases[i].x) + ", " + std::to_string(cases[i].y));
        const TRect r = RectOf(times[i]);
        ASSERT_GT(r.Bottom - r.Top, 30);
        int notFrame = 0;
        for (int x = r.Left; x < r.Right; ++x) notFrame += (Px(x, r.Top) != kBlue) + (Px(x, r.Bottom - 1) != kBlue);
        for (int y = r.Top; y < r.Bottom; ++y) notFrame += (Px(r.Left, y) != kBlue) + (Px(r.Right - 1, y) != kBlue);
        EXPECT_EQ(notFrame, 0);
        const TRect in(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
        EXPECT_EQ(Count(in, kBlue), 0);
        const int back = Count(in, kRed), all = (in.Right - in.Left) * (in.Bottom - in.Top);
        EXPECT_GT(back, all / 2);
        EXPECT_EQ(back < all, cases[i].textShows);
    }
    for (size_t m = 0; m < thin.size(); ++m) {
        SCOPED_TRACE("minutes " + std::to_string(m));
        const TRect r = RectOf(thin[m]);
        if (r.Bottom - r.Top > 2 || r.Bottom <= r.Top) continue;
        const int all = (r.Right - r.Left) * (r.Bottom - r.Top);
        EXPECT_EQ(Count(r, kBlue), all);
    }
}

TEST_F(Painting, UserDrawnTimesAndHooks) {
    Col("A");
    TxoDataEntity_SchemaTime* t = Time(0, At(10), At(12));
    t->SetStyle(tssUser);
    Paint(); // without a handler: the default look
    const TRect r = RectOf(t);
    EXPECT_EQ(Px(r.Left + 5, r.Top + 10), kRed);
    int calls = 0;
    s->OnDrawTimeContent = [&](TxoSchema_ComBasic*, TxoDataEntity_SchemaTime* e, const TRect& rr, TCanvas* c) {
        EXPECT_EQ(e, t);
        ++calls;
        c->Brush()->SetColor(kYellow);
        c->FillRect(rr);
    };
    std::vector<char> order;
    s->OnDrawBackground = [&](TxoSchema_ComBasic*, const TRect&, TCanvas*) { order.push_back('b'); };
    s->OnDrawForeground = [&](TxoSchema_ComBasic*, const TRect& a, TCanvas* c) {
        order.push_back('f');
        c->Brush()->SetColor(kBlue);
        c->FillRect(TRect(a.Right - 3, 0, a.Right, 3));
    };
    s->SchemaArea()->Invalidate();
    Paint();
    EXPECT_GE(calls, 1);
    EXPECT_EQ(Px(r.Left + 5, r.Top + 10), kYellow);
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[0], 'b');
    EXPECT_EQ(order[1], 'f');
    EXPECT_EQ(Px(s->SchemaArea()->Width() - 1, 0), kBlue);
}

TEST_F(Painting, TimesOfScrolledOutOrInvalidColumnsAreNotDrawn) {
    Col("A");
    Col("B");
    TxoDataEntity_SchemaTime* a = Time(0, At(10), At(12));
    TxoDataEntity_SchemaTime* b = Time(1, At(10), At(12), 0, kBlue);
    Paint();
    const int y = Y(At(11));
    EXPECT_EQ(Px(20, y), kRed);
    EXPECT_EQ(Px(70, y), kBlue);
    s->Columns()->SetTopLeftCol(1);
    Paint();
    EXPECT_EQ(Px(20, y), kBlue); // column B is first now; A takes no room and is not drawn
    EXPECT_EQ(Count(TRect(0, 0, s->SchemaArea()->Width(), s->SchemaArea()->Height()), kRed), 0);
    s->Columns()->SetTopLeftCol(0);
    b->SetCol(5);
    Paint();
    EXPECT_EQ(Count(TRect(0, 0, s->SchemaArea()->Width(), s->SchemaArea()->Height()), kBlue), 0);
    EXPECT_EQ(Px(20, y), kRed);
    (void)a;
}

TEST_F(Painting, SelectionMarksAndFocus) {
    Col("A");
    TxoDataEntity_SchemaTime* t = Time(0, At(10), At(12));
    t->SetSelected(true);
    Paint();
    const TRect r = RectOf(t);
    EXPECT_EQ(Px(r.Left + 1, r.Top + 1), TColor(0));
    EXPECT_EQ(Px(r.Right - 2, r.Bottom - 2), TColor(0));
    EXPECT_EQ(Px(r.Left + 10, r.Top + 10), kRed);
    t->SetSelected(false);
    s->SetActiveDataEntity(t);
    Paint();
    int changed = 0;
    for (int x = r.Left + 2; x < r.Right - 2; ++x) changed += Px(x, r.Top + 2) != kRed;
    EXPECT_GT(changed, 3); // the dotted focus rectangle
}

TEST_F(Painting, TodayLineAtNoonOfToday) {
    Col("A");
    s->SetTodayLineOnOff(true);
    s->SetTodayLineColor(kBlue);
    s->SetToday(kMon);
    Window(At(8), At(18));
    const int y = Y(kMon + 0.5);
    EXPECT_EQ(Px(30, y), kBlue);
    EXPECT_EQ(Px(100, y), kBlue);
    s->SetToday(kMon + 3);
    Paint();
    EXPECT_EQ(Count(TRect(0, 0, s->SchemaArea()->Width(), s->SchemaArea()->Height()), kBlue), 0);
}

TEST_F(Painting, FlippedViewStripesRowsAndWritesRowCaptions) {
    TxoDataEntity_SchemaColumn* a = Col("Room 1");
    Col("Room 2\nsecond floor");
    s->Column(1)->SetWidth_FW(true, 40);
    TxoDataEntity_SchemaTime* t = Time(1, At(10), At(12));
    s->SetFlipView(true);
    Paint();
    const TRect r = RectOf(t);
    EXPECT_EQ(Px((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2), kRed);
    int x = 3;
    while (x < s->SchemaArea()->Width() &&
           std::find(s->Scaler()->LongLinePos().begin(), s->Scaler()->LongLinePos().end(), x) !=
               s->Scaler()->LongLinePos().end())
        ++x;
    EXPECT_EQ(Px(x, 5), kGreen); // row 0
    EXPECT_NE(Px(x, 25), Px(x + 1, 25)); // row 1: the checker
    // Captions: both lines of the second row's caption are written.
    TBitmap header;
    xo::test::Render(s->FlippedHeader(), &header);
    auto dark = [&](int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int xx = 0; xx < 68; ++xx) n += header.Canvas()->Pixels(xx, y) == TColor(0);
        return n;
    };
    EXPECT_GT(dark(0, 18), 5);
    EXPECT_GT(dark(19, 36), 5);
    EXPECT_GT(dark(36, 59), 5);
    (void)a;
}
