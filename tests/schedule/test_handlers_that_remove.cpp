// Application handlers that remove what they are asked about: column handlers during a header
// resize, a column move or a column's insert; time handlers during painting, the sub-column
// layout and the hit test; a new-page handler that frees the schedule being printed. The view
// carries on with what is left and never touches what went (the sanitizers watch).
#include "SchemaTestKit.h"

#include "platform/plPrinters.h"
#include "printing/xoSchemaPrinting.h"

#include <functional>
#include <string>

using namespace schematest;

namespace {
class HandlersThatRemove : public SchemaFixture {
protected:
    void SetUp() override {
        SchemaFixture::SetUp();
        for (int i = 0; i < 5; ++i) Col("C" + std::to_string(i))->SetWidth(60);
        Paint();
    }
    void CheckHeadersInStep() {
        const int n = s->ColumnCount();
        ASSERT_EQ(s->Header()->SectionCount(), n);
        ASSERT_EQ(s->FlippedHeader()->RowCount(), n);
        for (int i = 0; i < n; ++i) EXPECT_EQ(s->Header()->SectionText(i), s->Column(i)->Text()) << i;
    }
    // Drags the right border of the header's first section by dx.
    void DragFirstBorder(int dx) {
        const int border = s->Header()->SectionWidth(0);
        xo::test::MouseDown(s->Header(), mbLeft, border, 5);
        xo::test::MouseMove(s->Header(), border + dx, 5);
        xo::test::MouseUp(s->Header(), mbLeft, border + dx, 5);
    }
};

class DataObject : public TObject {
public:
    explicit DataObject(int& live) : fLive(live) { ++fLive; }
    ~DataObject() override { --fLive; }

private:
    int& fLive;
};
} // namespace

TEST_F(HandlersThatRemove, ColumnHandlersDuringAResize) {
    struct Case {
        const char* name;
        bool resizeAll;
        std::function<void(TxoSchema*, int& calls)> install;
    } cases[] = {
        {"size decided for each column removes the one being sized", true,
         [](TxoSchema* s, int& calls) {
             s->OnUserDecideColSize = [s, &calls](TxoSchema_ComBasic*, TxoDataEntity_SchemaColumn*,
                                                  TxoDataEntity_SchemaColumn* b, int, int& v) {
                 ++calls;
                 if (calls % 2 == 1) s->RemoveColumn(b);
                 v = 90;
             };
         }},
        {"size decided removes the resized column itself", false,
         [](TxoSchema* s, int& calls) {
             s->OnUserDecideColSize = [s, &calls](TxoSchema_ComBasic*, TxoDataEntity_SchemaColumn* a,
                                                  TxoDataEntity_SchemaColumn*, int, int& v) {
                 ++calls;
                 s->RemoveColumn(a);
                 v = 90;
             };
         }},
        {"captions fetched during the resize remove columns", true,
         [](TxoSchema* s, int& calls) {
             s->OnHeaderFromColumn = [s, &calls](int index) -> String {
                 ++calls;
                 if (s->ColumnCount() > 2) s->RemoveColumn(s->Column(index));
                 return "X" + std::to_string(index);
             };
         }},
        {"every column cleared from the size handler", true,
         [](TxoSchema* s, int& calls) {
             s->OnUserDecideColSize = [s, &calls](TxoSchema_ComBasic*, TxoDataEntity_SchemaColumn*,
                                                  TxoDataEntity_SchemaColumn*, int, int&) {
                 ++calls;
                 s->ClearColumns();
             };
         }},
    };
    for (const Case& k : cases) {
        s->ClearColumns();
        s->OnUserDecideColSize = nullptr;
        s->OnHeaderFromColumn = nullptr;
        for (int i = 0; i < 5; ++i) Col("C" + std::to_string(i))->SetWidth(60);
        s->SetResizeAllCol(k.resizeAll);
        Paint();
        int calls = 0;
        k.install(s, calls);
        DragFirstBorder(20);
        s->OnUserDecideColSize = nullptr;
        s->OnHeaderFromColumn = nullptr;
        Paint();
        EXPECT_GT(calls, 0) << k.name;
        EXPECT_LT(s->ColumnCount(), 5) << k.name;
        CheckHeadersInStep();
        // The columns left are where the header shows them.
        int x = 0;
        for (int i = 0; i < s->ColumnCount(); ++i) {
            int a = 0, b = 0;
            s->ColumnToPixels(i, a, b);
            EXPECT_EQ(a, x) << k.name << " " << i;
            x = b;
        }
    }
}

TEST_F(HandlersThatRemove, CaptionHandlerDuringAColumnMove) {
    int calls = 0;
    s->OnHeaderFromColumn = [&](int index) -> String {
        ++calls;
        if (s->ColumnCount() > 3) s->RemoveColumn(s->Column(index));
        return "M" + std::to_string(index);
    };
    s->Column(4)->Move(1);
    s->OnHeaderFromColumn = nullptr;
    Paint();
    EXPECT_GT(calls, 0);
    EXPECT_EQ(s->ColumnCount(), 3);
    CheckHeadersInStep();
}

TEST_F(HandlersThatRemove, ColumnRemovedByItsOwnInitHandler) {
    int live = 0;
    int asked = 0;
    s->OnInitColumnDataObject = [&](TxoSchema_ComBasic*, TxoDataEntity_SchemaColumn* c) -> TObject* {
        auto* o = new DataObject(live);
        if (++asked == 1) s->RemoveColumn(c);
        return o;
    };
    int inserted = 0;
    s->OnInsertItem_Column = [&](TObject*, TxoDataEntity*) { ++inserted; };
    // Five columns there: the sixth is removed at once (the answer is none), the seventh stays.
    EXPECT_EQ(s->AddColumn(), nullptr);
    EXPECT_EQ(s->ColumnCount(), 5);
    EXPECT_EQ(inserted, 0);
    EXPECT_EQ(live, 0); // what the handler made for the removed column went with it
    TxoDataEntity_SchemaColumn* kept = s->AddColumn();
    ASSERT_NE(kept, nullptr);
    kept->SetText("kept");
    EXPECT_EQ(inserted, 1);
    EXPECT_EQ(live, 1);
    ASSERT_NE(kept->DataObject(), nullptr);
    Paint();
    CheckHeadersInStep();
    // The sections kept their own sizes: the old ones 60, the new one the default.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(s->Column(i)->Width(), 60) << i;
    s->OnInitColumnDataObject = nullptr;
    s->RemoveColumn(kept);
    EXPECT_EQ(live, 0);
}

TEST_F(HandlersThatRemove, TimeHandlersRemoveTheTimeTheyAreAskedAbout) {
    struct Case {
        const char* name;
        bool visibility; // else the drawing-rectangle handler
        bool flip;
        bool answer; // what the handler answers about the time it removed
    } cases[] = {
        {"visibility, normal view", true, false, false},
        {"visibility, flipped view", true, true, false},
        {"visibility answering shown, normal view", true, false, true},
        {"visibility answering shown, flipped view", true, true, true},
        {"drawing rectangle, normal view", false, false, false},
        {"drawing rectangle, flipped view", false, true, false},
        {"drawing rectangle answering drawn", false, false, true},
    };
    for (const Case& k : cases) {
        s->SetFlipView(k.flip);
        std::vector<TxoDataEntity_SchemaTime*> doomed;
        for (int i = 0; i < 4; ++i) doomed.push_back(Time(i, At(9), At(12)));
        TxoDataEntity_SchemaTime* keeper = Time(4, At(9), At(12));
        Time(4, At(10), At(13)); // overlapping: the layout has work to do
        Paint();
        int removed = 0;
        auto remove = [&](TxoDataEntity_SchemaTime* e) {
            if (e == keeper || e->Col() == 4) return false;
            ++removed;
            s->RemoveSchemaTime(e);
            return true;
        };
        if (k.visibility)
            s->OnIsVisible = [&](TxoSchema_ComBasic*, TxoDataEntity_SchemaTime* e, bool&) {
                return !remove(e) || k.answer;
            };
        else
            s->OnGetDrawingRect = [&](TxoSchema_ComBasic*, TxoDataEntity_SchemaTime* e, TRect&) {
                return !remove(e) || k.answer;
            };
        // The hit test over a doomed time: nothing is hit (it went while asked about).
        TRect r = RectOf(keeper); // may itself be asked about: the keeper stays
        // Column 0 (a row 18 pixels high in the flipped view), at 10:30.
        const int hx = k.flip ? Y(At(10, 30)) : 30, hy = k.flip ? 9 : Y(At(10, 30));
        EXPECT_EQ(s->GetDataEntityFromXY(hx, hy), nullptr) << k.name;
        // A press there, the sub-column layout and a paint carry on with what is left.
        xo::test::Click(s->SchemaArea(), hx, hy);
        s->UpdateSubColumns();
        Paint();
        EXPECT_EQ(removed, 4) << k.name;
        EXPECT_EQ(s->GetDataEntityFromXY((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2) != nullptr, true) << k.name;
        s->OnIsVisible = nullptr;
        s->OnGetDrawingRect = nullptr;
        s->Layers()->GetDataList(0)->Clear();
        Paint();
    }
}

TEST_F(HandlersThatRemove, NewPageHandlerFreesTheSchedule) {
    for (int page : {1, 2}) {
        for (bool flip : {false, true}) {
            if (!s) {
                s = new TxoSchema(form.get());
                s->SetParent(form.get());
                s->SetAlign(alClient);
                for (int i = 0; i < 5; ++i) Col("C" + std::to_string(i))->SetWidth(60);
                Window(At(8), At(18));
            }
            Time(1, At(9), At(11));
            TImagePrinter printer(1000, 800, 96);
            int pages = 0;
            s->OnPrintToHdcNewPage = [&](TxoSchema_ComBasic* sender, int p, int& ph, int& pw, bool&, bool&) {
                ++pages;
                pw = 150; // two columns a page
                ph = 120;
                if (p == page) {
                    delete sender;
                    s = nullptr;
                }
            };
            int w = -1, h = -1;
            TxoPrintSchema::Print(s, printer.Handle(), 0, 0, 300, 40, 1, 1, 0, 4, At(8), At(18), flip, w, h, 0, 0,
                                  nullptr);
            EXPECT_EQ(s, nullptr) << page << flip;
            EXPECT_EQ(pages, page) << flip;
            xo::test::Pump(5);
        }
    }
}
