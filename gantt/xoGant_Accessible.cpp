// The Gantt chart as assistive technology sees it: a chart named "Gantt chart" around its tree
// (or grid), its scale and its area. The area is a table of the rows shown, top to bottom, whose
// cells along a row are the row's time items, earliest first, each read as its texts (the row's
// text when it has none) and its start and stop in the short date format ("Task 1.1.1,
// 06/01/2020 to 12/01/2020, 100%"); a row with fewer items leaves its last cells empty. The
// chart's scale is static text that names the range shown.
#include "gantt/xoGant.h"
#include "gantt/xoStintItemTexts.h"
#include "platform/plAccessible.h"
#include "platform/plClasses.h"
#include "platform/plDateUtils.h"
#include "platform/plStdCtrls.h"
#include "scaler/xoScaler.h"
#include "tree/xoTree.h"

#include <algorithm>
#include <cmath>

namespace {

// A date, with its time of day when it has one.
String DateText(TDateTime aDate) {
    const double d = double(aDate);
    if (d == std::floor(d)) return DateToStr(aDate);
    return DateToStr(aDate) + " " + FormatDateTime("hh:nn", aDate);
}

String RangeText(TDateTime aStart, TDateTime aStop) {
    return DateText(aStart) + " to " + DateText(aStop);
}

class TGantAreaContent : public xo::TAccessibleContent {
public:
    explicit TGantAreaContent(TxoGant_ComBasic* aGantt) : fGantt(aGantt) {}
    xo::TAccessibleRole Role() override { return xo::TAccessibleRole::Table; }
    String DefaultName() override { return "Time items"; }
    int RowCount() override { return int(Rows().size()); }
    int ColumnCount() override {
        size_t most = 0;
        for (TGantRow* r : Rows()) most = std::max(most, ItemsOf(r).size());
        return int(most);
    }
    String CellText(int aRow, int aColumn) override {
        TGantRow* row = nullptr;
        TxoDataEntity_Stint* e = ItemAt(aRow, aColumn, &row);
        if (!e) return String();
        String text;
        if (TxoTimeItemTextCollection* texts = e->TextCollection())
            for (int i = 0; i < texts->Count(); ++i)
                if (TxoTimeItemText* t = texts->GetTimeItemText(i); t && !t->Text().empty()) {
                    if (!text.empty()) text += ", ";
                    text += t->Text();
                }
        String name = row && row->TreeNode() ? row->TreeNode()->Text() : String();
        String dates = RangeText(e->Start(), e->Stop());
        if (text.empty()) return name.empty() ? dates : name + ", " + dates;
        // Texts after the first (a percentage, a resource) follow the dates.
        const size_t comma = text.find(", ");
        if (comma == String::npos) return text + ", " + dates;
        return text.substr(0, comma) + ", " + dates + text.substr(comma);
    }
    xo::TAccessibleCellState CellState(int aRow, int aColumn) override {
        xo::TAccessibleCellState s;
        TxoDataEntity_Stint* e = ItemAt(aRow, aColumn);
        if (!e) {
            s.Selectable = false;
            return s;
        }
        s.Selected = e->Selected();
        s.Current = e == fGantt->ActiveDataEntity();
        const TRect r = fGantt->RectFromDataEntity(e);
        s.Offscreen = r.IsEmpty() || r.Right <= 0 || r.Left >= fGantt->GA()->ClientWidth() || r.Bottom <= 0 ||
                      r.Top >= fGantt->GA()->ClientHeight();
        return s;
    }
    TRect CellRect(int aRow, int aColumn) override {
        TxoDataEntity_Stint* e = ItemAt(aRow, aColumn);
        if (!e) return TRect();
        return CellState(aRow, aColumn).Offscreen ? TRect() : fGantt->RectFromDataEntity(e);
    }
    bool CurrentCell(int& aRow, int& aColumn) override {
        TxoDataEntity_Stint* active = fGantt->ActiveDataEntity();
        return active && Place(active, aRow, aColumn);
    }
    bool CellAt(TPoint aPos, int& aRow, int& aColumn) override {
        xo::TComponentHold hold(fGantt);
        TxoDataEntity_Stint* e = fGantt->GetDataEntityFromXY(aPos.X, aPos.Y);
        return e && !hold.Freed() && Place(e, aRow, aColumn);
    }
    std::vector<std::pair<int, int>> SelectedCells(int aMax) override {
        std::vector<std::pair<int, int>> cells;
        const std::vector<TGantRow*> rows = Rows();
        for (size_t r = 0; r < rows.size(); ++r) {
            const std::vector<TxoDataEntity_Stint*> items = ItemsOf(rows[r]);
            for (size_t c = 0; c < items.size(); ++c)
                if (items[c]->Selected()) {
                    if (aMax >= 0 && cells.size() >= size_t(aMax)) return cells;
                    cells.emplace_back(int(r), int(c));
                }
        }
        return cells;
    }
    bool SetCurrentCell(int aRow, int aColumn) override {
        TxoDataEntity_Stint* e = ItemAt(aRow, aColumn);
        if (!e) return false;
        fGantt->SetActiveDataEntity(e);
        return true;
    }

private:
    // The rows shown, top to bottom: in tree mode the tree's visible nodes in their order, in
    // grid mode the rows of the grid's lines shown, in the chart's order.
    std::vector<TGantRow*> Rows() {
        std::vector<TGantRow*> rows;
        TGantRowList* list = fGantt->RowList();
        if (!list) return rows;
        if (TGantTree* tree = fGantt->TreeView(); tree && !fGantt->UseGridNotTree()) {
            tree->EnsureDisplayUpToDate();
            for (TxoDataEntity_Tree* e = tree->GetDataEntityFromRow(0); e; e = e->GetNextVisible())
                if (TGantRow* r = list->FindRowFromTreeNode(e)) rows.push_back(r);
            return rows;
        }
        for (int i = 0; i < list->Count(); ++i)
            if (TGantRow* r = list->GetGantRow(i); r && r->GetVisible()) rows.push_back(r);
        return rows;
    }
    // A row's items over its layers, earliest start first (then earliest stop, then layer).
    static std::vector<TxoDataEntity_Stint*> ItemsOf(TGantRow* aRow) {
        std::vector<TxoDataEntity_Stint*> items;
        for (int l = 0; l < aRow->LayerCount(); ++l)
            if (TxoDataList* layer = aRow->Layer(l))
                for (int i = 0; i < layer->LoadedCount(); ++i)
                    if (auto* e = dynamic_cast<TxoDataEntity_Stint*>(layer->GetLoaded(i))) items.push_back(e);
        std::stable_sort(items.begin(), items.end(), [](TxoDataEntity_Stint* a, TxoDataEntity_Stint* b) {
            return a->Start() != b->Start() ? a->Start() < b->Start() : a->Stop() < b->Stop();
        });
        return items;
    }
    // The cell of an item among the rows shown; false when its row is not shown.
    bool Place(TxoDataEntity_Stint* e, int& aRow, int& aColumn) {
        const std::vector<TGantRow*> rows = Rows();
        for (size_t r = 0; r < rows.size(); ++r) {
            const std::vector<TxoDataEntity_Stint*> items = ItemsOf(rows[r]);
            auto it = std::find(items.begin(), items.end(), e);
            if (it == items.end()) continue;
            aRow = int(r);
            aColumn = int(it - items.begin());
            return true;
        }
        return false;
    }
    TxoDataEntity_Stint* ItemAt(int aRow, int aColumn, TGantRow** aRowOut = nullptr) {
        if (aRow < 0 || aColumn < 0) return nullptr;
        const std::vector<TGantRow*> rows = Rows();
        if (size_t(aRow) >= rows.size()) return nullptr;
        const std::vector<TxoDataEntity_Stint*> items = ItemsOf(rows[size_t(aRow)]);
        if (size_t(aColumn) >= items.size()) return nullptr;
        if (aRowOut) *aRowOut = rows[size_t(aRow)];
        return items[size_t(aColumn)];
    }

    TxoGant_ComBasic* fGantt;
};

// The chart's scale: static text whose name is the range it shows.
class TGantScaleContent : public xo::TAccessibleContent {
public:
    explicit TGantScaleContent(TxoDateScaler* aScaler) : fScaler(aScaler) {}
    xo::TAccessibleRole Role() override { return xo::TAccessibleRole::StaticText; }
    String DefaultName() override { return RangeText(fScaler->Start(), fScaler->Stop()); }
    String Description() override { return "Date scale"; }
    String ValueText() override { return DefaultName(); }

private:
    TxoDateScaler* fScaler;
};

// The chart that a control belongs to as its area or its scale, or none.
TxoGant_ComBasic* GanttOf(TWinControl* c) {
    for (TWinControl* p = c ? c->Parent() : nullptr; p; p = p->Parent())
        if (auto* g = dynamic_cast<TxoGant_ComBasic*>(p)) return g->GA() == c || g->DateScaler() == c ? g : nullptr;
    return nullptr;
}

const bool kRegistered = [] {
    xo::RegisterAccessibleContent([](TWinControl* c) -> std::unique_ptr<xo::TAccessibleContent> {
        if (!dynamic_cast<TxoGant_ComBasic*>(c)) return nullptr;
        return xo::MakeNamedContent(xo::TAccessibleRole::Chart, "Gantt chart");
    });
    // The chart's parts, before the factories of their own classes.
    xo::RegisterAccessibleContent(
        [](TWinControl* c) -> std::unique_ptr<xo::TAccessibleContent> {
            TxoGant_ComBasic* g = GanttOf(c);
            if (!g) return nullptr;
            if (c == g->GA()) return std::make_unique<TGantAreaContent>(g);
            return std::make_unique<TGantScaleContent>(g->DateScaler());
        },
        1);
    return true;
}();

} // namespace
