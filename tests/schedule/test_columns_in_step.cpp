// The header and the area agree on where every column lies whatever is done to the columns
// around the first shown one (removed before it, moved in front of it, resized while scrolled
// out, inserted before it), and a click on a caption names the column drawn under it. A scaler
// collapsed to no room still has the view follow the time window.
#include "SchemaTestKit.h"

#include <functional>
#include <string>
#include <vector>

using namespace schematest;

namespace {
class ColumnsInStep : public SchemaFixture {
protected:
    void SetUp() override {
        SchemaFixture::SetUp();
        for (int i = 0; i < 6; ++i) Col("C" + std::to_string(i))->SetWidth(40 + 10 * i);
        Paint();
    }
    // Where the header draws each caption, read the way the header paints: sections side by
    // side from x = 0, skipping those without width.
    std::vector<std::pair<String, int>> HeaderCaptions() {
        std::vector<std::pair<String, int>> r;
        int x = 0;
        for (int i = 0; i < s->Header()->SectionCount(); ++i) {
            const int w = s->Header()->SectionWidth(i);
            if (w <= 0) continue;
            r.push_back({s->Header()->SectionText(i), x});
            x += w;
        }
        return r;
    }
    // Where the area puts each shown column (its near side), by the columns' geometry.
    std::vector<std::pair<String, int>> AreaColumns() {
        std::vector<std::pair<String, int>> r;
        for (int i = 0; i < s->ColumnCount(); ++i) {
            int a = 0, b = 0;
            s->ColumnToPixels(i, a, b);
            if (b - a > 0) r.push_back({s->Column(i)->Text(), a});
        }
        return r;
    }
    void ExpectInStep(const char* what) {
        EXPECT_EQ(HeaderCaptions(), AreaColumns()) << what;
        // A time in every column is drawn under its own caption, and a press on the caption
        // names that column.
        for (auto& [text, x] : HeaderCaptions()) {
            int col = -1;
            for (int i = 0; i < s->ColumnCount(); ++i)
                if (s->Column(i)->Text() == text) col = i;
            ASSERT_GE(col, 0) << what;
            if (x + 10 >= s->Header()->Width()) break;
            xo::test::MouseDown(s->Header(), mbRight, x + 10, 5);
            xo::test::MouseUp(s->Header(), mbRight, x + 10, 5);
            EXPECT_EQ(s->Columns()->DownHeaderCell(), col) << what << " caption " << text;
        }
    }
};
} // namespace

TEST_F(ColumnsInStep, ChangesAroundTheFirstShownColumn) {
    struct Case {
        const char* name;
        std::function<void(TxoSchema*)> change;
        String firstShown; // the column shown first afterwards
    } cases[] = {
        {"a column before the first shown one removed", [](TxoSchema* s) { s->RemoveColumn(s->Column(0)); }, "C2"},
        {"the first shown column removed", [](TxoSchema* s) { s->RemoveColumn(s->Column(2)); }, "C3"},
        {"a shown column moved to index 0", [](TxoSchema* s) { s->Column(4)->Move(0); }, "C1"},
        {"a scrolled-out column moved behind the first shown", [](TxoSchema* s) { s->Column(0)->Move(4); }, "C3"},
        {"a scrolled-out column given a width", [](TxoSchema* s) { s->Column(1)->SetWidth(80); }, "C2"},
        {"a scrolled-out column given a height", [](TxoSchema* s) { s->Column(0)->SetWidth_FW(true, 30); }, "C2"},
        {"a column inserted before the first shown one",
         [](TxoSchema* s) { static_cast<TxoDataEntity_SchemaColumn*>(s->Columns()->Insert(1))->SetText("new"); }, "C2"},
    };
    for (const Case& k : cases) {
        // Fresh columns for every case: C0..C5, scrolled so that C2 is shown first.
        s->ClearColumns();
        for (int i = 0; i < 6; ++i) Col("C" + std::to_string(i))->SetWidth(40 + 10 * i);
        s->Columns()->SetTopLeftCol(2);
        Paint();
        ExpectInStep("before");
        k.change(s);
        Paint();
        ASSERT_FALSE(AreaColumns().empty()) << k.name;
        EXPECT_EQ(AreaColumns().front().first, k.firstShown) << k.name;
        ExpectInStep(k.name);
        // The view's own rule: a column before the first shown one takes no room, the others
        // their remembered size.
        const int top = s->Columns()->TopLeftCol();
        for (int i = 0; i < s->ColumnCount(); ++i)
            EXPECT_EQ(s->Column(i)->GetWidth_FW(false), i < top ? 0 : s->Column(i)->VisibleWidth()) << k.name << " " << i;
        // Scrolled back to the start, every column shows at the size it was given.
        s->Columns()->SetTopLeftCol(0);
        ExpectInStep(k.name);
    }
    // The width given while scrolled out counts once the column shows again.
    EXPECT_EQ(s->Column(1)->GetWidth_FW(false), 50);
}

TEST_F(ColumnsInStep, TimesAreDrawnUnderTheirCaption) {
    s->Columns()->SetTopLeftCol(2);
    TxoDataEntity_SchemaTime* t = Time(3, At(9), At(11)); // C3, 70 pixels wide
    Paint();
    s->RemoveColumn(s->Column(0)); // C3 is now column 2, shown second
    t->SetCol(2);
    Paint();
    const auto captions = HeaderCaptions();
    ASSERT_GE(captions.size(), 2u);
    EXPECT_EQ(captions[1].first, "C3");
    const int x = captions[1].second + 35, y = (Y(At(9)) + Y(At(11))) / 2;
    EXPECT_EQ(Px(x, y), TColor(0x0000FF));
    EXPECT_EQ(s->GetDataEntityFromXY(x, y), t);
}

TEST_F(ColumnsInStep, ACollapsedScalerStillHasTheViewFollowTheWindow) {
    for (bool flip : {false, true}) {
        s->SetFlipView(flip);
        Paint();
        TxoDataEntity_SchemaTime* t = Time(0, At(10), At(12));
        Paint();
        // The sizer dragged until the scaler has no room left across the time axis.
        if (flip)
            s->SetFlippedQuadPoint(TPoint(s->FlippedQuadPoint().X, 0));
        else
            s->SetQuadPoint(TPoint(0, s->QuadPoint().Y));
        Paint();
        ASSERT_EQ(flip ? s->Scaler()->Height() : s->Scaler()->Width(), 0);
        int changes = 0;
        s->OnScalerChange = [&](TObject*) { ++changes; };
        const int paints = s->PaintCount();
        Window(At(11), At(15)); // the time now starts before the window
        Render();
        EXPECT_GT(changes, 0) << flip;
        EXPECT_GT(s->PaintCount(), paints) << flip;
        // The area shows the time where the new window puts it: from the area's start.
        TRect r = RectOf(t);
        EXPECT_LE(flip ? r.Left : r.Top, 1) << flip;
        const int mid = flip ? (r.Top + r.Bottom) / 2 : (r.Left + r.Right) / 2;
        EXPECT_EQ(flip ? Px(5, mid) : Px(mid, 5), TColor(0x0000FF)) << flip;
        // Two overlapping times that were outside the old window are laid out side by side
        // once the window shows them.
        TxoDataEntity_SchemaTime* a = Time(1, At(16), At(17));
        TxoDataEntity_SchemaTime* b = Time(1, At(16, 30), At(17, 30));
        Paint();
        EXPECT_FALSE(a->UseSubCol()) << flip;
        Window(At(14), At(18));
        EXPECT_TRUE(a->UseSubCol() && b->UseSubCol()) << flip;
        EXPECT_NE(a->SubCol(), b->SubCol()) << flip;
        s->RemoveSchemaTime(a);
        s->RemoveSchemaTime(b);
        s->OnScalerChange = nullptr;
        s->RemoveSchemaTime(t);
        s->SetQuadPoint(TPoint(50, s->QuadPoint().Y));
        s->SetFlippedQuadPoint(TPoint(s->FlippedQuadPoint().X, 50));
        Window(At(8), At(18));
    }
}
