// Times name their column by index, and keep their column when columns are removed, inserted
// or moved: each time is found, drawn and hit in the column it was put in; the times of a
// removed column are left without one (kept, not drawn, not hit).
#include "SchemaTestKit.h"

#include <functional>
#include <string>
#include <vector>

using namespace schematest;

namespace {
class ColumnsKeepTheirTimes : public SchemaFixture {
protected:
    // Columns A..D, each with a time of its own at its own hour (A 9-10, B 10-11, ...), each
    // time in a colour of its own.
    void Build() {
        s->ClearColumns();
        if (s->Layers()->Count() > 0) s->Layers()->GetDataList(0)->Clear();
        times.clear();
        for (int i = 0; i < 4; ++i) {
            Col(std::string(1, char('A' + i)))->SetWidth(80);
            times.push_back(Time(i, At(9 + i), At(10 + i), 0, kColours[i]));
        }
        Paint();
    }
    // The caption of the column a time is in now, "-" for none.
    String ColumnOf(TxoDataEntity_SchemaTime* t) {
        TxoDataEntity_SchemaColumn* c = s->Column(t->Col());
        return c ? c->Text() : String("-");
    }
    static constexpr TColor kColours[4] = {0x0000FF, 0x00FFFF, 0xFF0000, 0xFF00FF};
    std::vector<TxoDataEntity_SchemaTime*> times;
};
} // namespace

TEST_F(ColumnsKeepTheirTimes, RemovedInsertedAndMovedColumns) {
    struct Case {
        const char* name;
        std::function<void(TxoSchema*)> change;
        const char* columns; // captions in order afterwards
        const char* timesIn; // the column each of A's, B's, C's and D's times is in afterwards
    } cases[] = {
        {"remove B", [](TxoSchema* s) { s->RemoveColumn(s->Column(1)); }, "ACD", "A-CD"},
        {"remove A", [](TxoSchema* s) { s->RemoveColumn(s->Column(0)); }, "BCD", "-BCD"},
        {"remove D", [](TxoSchema* s) { s->RemoveColumn(s->Column(3)); }, "ABC", "ABC-"},
        {"move A behind C", [](TxoSchema* s) { s->Column(0)->Move(2); }, "BCAD", "ABCD"},
        {"move D in front of B", [](TxoSchema* s) { s->Column(3)->Move(1); }, "ADBC", "ABCD"},
        {"insert before C",
         [](TxoSchema* s) { static_cast<TxoDataEntity_SchemaColumn*>(s->Columns()->Insert(2))->SetText("X"); },
         "ABXCD", "ABCD"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Build();
        k.change(s);
        Paint();
        String captions;
        for (int i = 0; i < s->ColumnCount(); ++i) captions += s->Column(i)->Text();
        EXPECT_EQ(captions, k.columns);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(std::string("time of ") + char('A' + i));
            TxoDataEntity_SchemaTime* t = times[size_t(i)];
            const String in = ColumnOf(t);
            EXPECT_EQ(in, String(1, k.timesIn[i]));
            if (in == "-") {
                EXPECT_EQ(t->Col(), -1);
                // Not drawn and not hit anywhere along its hour.
                for (int x = 5; x < s->SchemaArea()->Width(); x += 20) {
                    EXPECT_NE(s->GetDataEntityFromXY(x, Y(At(9 + i, 30))), t) << x;
                    EXPECT_NE(Px(x, Y(At(9 + i, 30))), kColours[i]) << x;
                }
                continue;
            }
            // Drawn and hit in that column, at its own hour.
            int nearSide = 0, farSide = 0;
            s->ColumnToPixels(t->Col(), nearSide, farSide);
            const int x = (nearSide + farSide) / 2, y = Y(At(9 + i, 30));
            EXPECT_EQ(s->GetDataEntityFromXY(x, y), t);
            EXPECT_EQ(Px(x, y), kColours[i]);
        }
    }
}

TEST_F(ColumnsKeepTheirTimes, ClearedColumnsLeaveTheIndexesForTheNextSet) {
    Build();
    s->ClearColumns();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(times[size_t(i)]->Col(), i);
    for (int i = 0; i < 4; ++i) Col(std::string(1, char('E' + i)))->SetWidth(80);
    Paint();
    for (int i = 0; i < 4; ++i) {
        int nearSide = 0, farSide = 0;
        s->ColumnToPixels(i, nearSide, farSide);
        EXPECT_EQ(s->GetDataEntityFromXY((nearSide + farSide) / 2, Y(At(9 + i, 30))), times[size_t(i)]) << i;
    }
}
