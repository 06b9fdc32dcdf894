// The schedule view as assistive technology sees it: a table named "Schedule" whose columns are
// the schedule's columns (their headers as the schedule shows them) and whose cells down a
// column are the times in it, earliest first, each read as its texts and its start and stop
// ("Meeting, 04/01/2027 09:00 to 10:00"). A column with fewer times leaves its lower cells empty.
#include "model/xoWatch.h"
#include "platform/plAccessible.h"
#include "platform/plClasses.h"
#include "platform/plDateUtils.h"
#include "platform/plStdCtrls.h"
#include "schedule/xoSchema.h"

#include <algorithm>

namespace {

class TSchemaContent : public xo::TAccessibleContent {
public:
    explicit TSchemaContent(TxoSchema_ComBasic* aSchema) : fSchema(aSchema) {}
    xo::TAccessibleRole Role() override { return xo::TAccessibleRole::Table; }
    String DefaultName() override { return "Schedule"; }
    int RowCount() override {
        std::vector<int> counts(size_t(std::max(0, fSchema->ColumnCount())), 0);
        int most = 0;
        ForEachTime([&](TxoDataEntity_SchemaTime* e) {
            const int c = e->Col();
            if (c >= 0 && c < int(counts.size())) most = std::max(most, ++counts[size_t(c)]);
        });
        return most;
    }
    int ColumnCount() override { return std::max(0, fSchema->ColumnCount()); }
    bool HasColumnHeaders() override { return true; }
    // The header the schedule draws: the application's OnHeaderFromColumn may answer it, and
    // may free the schedule meanwhile (then nothing).
    String ColumnHeader(int aColumn) override {
        if (aColumn < 0 || aColumn >= ColumnCount()) return String();
        xo::TComponentHold hold(fSchema);
        String h = fSchema->HeaderFromColumn(aColumn);
        return hold.Freed() ? String() : h;
    }
    String CellText(int aRow, int aColumn) override {
        TxoDataEntity_SchemaTime* e = TimeAt(aRow, aColumn);
        return e ? TimeText(e) : String();
    }
    xo::TAccessibleCellState CellState(int aRow, int aColumn) override {
        xo::TAccessibleCellState s;
        TxoDataEntity_SchemaTime* e = TimeAt(aRow, aColumn);
        if (!e) {
            s.Selectable = false;
            return s;
        }
        s.Selected = e->Selected();
        s.Current = e == fSchema->ActiveDataEntity();
        s.Offscreen = ShownRect(e).IsEmpty();
        return s;
    }
    TRect CellRect(int aRow, int aColumn) override {
        TxoDataEntity_SchemaTime* e = TimeAt(aRow, aColumn);
        return e ? ShownRect(e) : TRect();
    }
    bool CellAt(TPoint aPos, int& aRow, int& aColumn) override {
        TxoOffscreenPaint* area = fSchema->SchemaArea();
        if (!area) return false;
        const TPoint p = area->ScreenToClient(fSchema->ClientToScreen(aPos));
        xo::TComponentHold hold(fSchema);
        TxoDataEntity_SchemaTime* e = fSchema->GetDataEntityFromXY(p.X, p.Y);
        return e && !hold.Freed() && Place(e, aRow, aColumn);
    }
    bool CurrentCell(int& aRow, int& aColumn) override {
        auto* active = dynamic_cast<TxoDataEntity_SchemaTime*>(fSchema->ActiveDataEntity());
        return active && Place(active, aRow, aColumn);
    }
    std::vector<std::pair<int, int>> SelectedCells(int aMax) override {
        std::vector<std::pair<int, int>> cells;
        for (int c = 0; c < ColumnCount(); ++c) {
            const std::vector<TxoDataEntity_SchemaTime*> times = TimesIn(c);
            for (size_t r = 0; r < times.size(); ++r)
                if (times[r]->Selected()) cells.emplace_back(int(r), c);
        }
        std::sort(cells.begin(), cells.end());
        if (aMax >= 0 && cells.size() > size_t(aMax)) cells.resize(size_t(aMax));
        return cells;
    }
    bool SetCurrentCell(int aRow, int aColumn) override {
        TxoDataEntity_SchemaTime* e = TimeAt(aRow, aColumn);
        if (!e) return false;
        fSchema->SetActiveDataEntity(e);
        return true;
    }

private:
    void ForEachTime(const std::function<void(TxoDataEntity_SchemaTime*)>& aVisit) {
        TxoDataList2lev* layers = fSchema->Layers();
        for (int l = 0; layers && l < layers->Count(); ++l)
            if (TxoDataList* layer = layers->GetDataList(l))
                for (int i = 0; i < layer->LoadedCount(); ++i)
                    if (auto* e = dynamic_cast<TxoDataEntity_SchemaTime*>(layer->GetLoaded(i))) aVisit(e);
    }
    // The times of a column, earliest start first (then earliest stop, then layer order).
    std::vector<TxoDataEntity_SchemaTime*> TimesIn(int aColumn) {
        std::vector<TxoDataEntity_SchemaTime*> times;
        ForEachTime([&](TxoDataEntity_SchemaTime* e) {
            if (e->Col() == aColumn) times.push_back(e);
        });
        std::stable_sort(
            times.begin(), times.end(), [](TxoDataEntity_SchemaTime* a, TxoDataEntity_SchemaTime* b) {
                return a->Start() != b->Start() ? a->Start() < b->Start() : a->Stop() < b->Stop();
            });
        return times;
    }
    TxoDataEntity_SchemaTime* TimeAt(int aRow, int aColumn) {
        if (aRow < 0 || aColumn < 0 || aColumn >= ColumnCount()) return nullptr;
        const std::vector<TxoDataEntity_SchemaTime*> times = TimesIn(aColumn);
        return size_t(aRow) < times.size() ? times[size_t(aRow)] : nullptr;
    }
    bool Place(TxoDataEntity_SchemaTime* e, int& aRow, int& aColumn) {
        const int c = e->Col();
        if (c < 0 || c >= ColumnCount()) return false;
        const std::vector<TxoDataEntity_SchemaTime*> times = TimesIn(c);
        auto it = std::find(times.begin(), times.end(), e);
        if (it == times.end()) return false;
        aRow = int(it - times.begin());
        aColumn = c;
        return true;
    }
    // Where the schedule draws a time, in its client coordinates, cut to its area; empty when
    // it is not drawn or out of view. The application's handlers asked (visibility, drawing
    // rectangle) may remove the time or free the schedule: empty then.
    TRect ShownRect(TxoDataEntity_SchemaTime* e) {
        TxoOffscreenPaint* area = fSchema->SchemaArea();
        if (!area) return TRect();
        xo::TComponentHold hold(fSchema);
        xo::TWatch<TxoDataEntity> alive(e);
        TRect r;
        const bool drawn = fSchema->IsVisible(e) && alive && !hold.Freed() &&
                           fSchema->RectFromDataEntity(fSchema->FlipView(), e, r) && alive && !hold.Freed();
        if (!drawn) return TRect();
        r = TRect(std::max(r.Left, 0), std::max(r.Top, 0), std::min(r.Right, area->ClientWidth()),
                  std::min(r.Bottom, area->ClientHeight()));
        if (r.Right <= r.Left || r.Bottom <= r.Top) return TRect();
        const TPoint o = fSchema->ScreenToClient(area->ClientToScreen(TPoint(r.Left, r.Top)));
        return TRect(o.X, o.Y, o.X + r.Width(), o.Y + r.Height());
    }
    // The texts of a time and its start and stop; the stop's date is left out on the
    // start's day.
    static String TimeText(TxoDataEntity_SchemaTime* e) {
        String text;
        for (int i = 0; i < e->TextCount(); ++i) {
            const TxoSchemaText* t = e->Texts(i);
            if (!t || t->Text().empty()) continue;
            if (!text.empty()) text += " ";
            text += t->Text();
        }
        const String start = DateToStr(e->Start()) + " " + FormatDateTime("hh:nn", e->Start());
        String stop = FormatDateTime("hh:nn", e->Stop());
        if (DateToStr(e->Stop()) != DateToStr(e->Start())) stop = DateToStr(e->Stop()) + " " + stop;
        return (text.empty() ? String() : text + ", ") + start + " to " + stop;
    }

    TxoSchema_ComBasic* fSchema;
};

const bool kRegistered = [] {
    xo::RegisterAccessibleContent([](TWinControl* c) -> std::unique_ptr<xo::TAccessibleContent> {
        auto* s = dynamic_cast<TxoSchema_ComBasic*>(c);
        if (!s) return nullptr;
        return std::make_unique<TSchemaContent>(s);
    });
    return true;
}();

} // namespace
