// Plan files for the plan database tests: one generated file per size per test program, and a
// fresh copy of it for every test that writes.
#pragma once

#include "demo/xoDemoPlanDbStore.h"

#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>

namespace plandbtest {

// A folder of this test program's own, removed at exit.
inline const std::filesystem::path& TempDir() {
    struct TDir {
        std::filesystem::path p;
        TDir() {
            p = std::filesystem::temp_directory_path() / ("xo_plandb_" + std::to_string(getpid()));
            std::filesystem::create_directories(p);
        }
        ~TDir() {
            std::error_code ec;
            std::filesystem::remove_all(p, ec);
        }
    };
    static TDir dir;
    return dir.p;
}

// A generated plan of aRows rows, made once.
inline std::string PlanFile(int aRows) {
    static std::map<int, std::string> made;
    auto& f = made[aRows];
    if (f.empty()) {
        f = (TempDir() / ("plan_" + std::to_string(aRows) + ".db")).string();
        xo::plandb::TPlanDb::Create(f, aRows);
    }
    return f;
}

// A copy of that plan for a test to change.
inline std::string FreshPlanFile(int aRows, const std::string& aName) {
    const std::string to = (TempDir() / (aName + ".db")).string();
    std::filesystem::copy_file(PlanFile(aRows), to, std::filesystem::copy_options::overwrite_existing);
    return to;
}

} // namespace plandbtest

// ---- a chart bound to a plan file ------------------------------------------------------------------
#include "demo/xoDemoPlanDbGantt.h"
#include "gantt/xoGant.h"
#include "grid/xoGrid.h"
#include "grid/xoGridTree.h"
#include "platform/plForms.h"
#include "platform/plStdCtrls.h"
#include "platform/plTestInput.h"
#include "scaler/xoScaler.h"

#include <memory>
#include <set>
#include <vector>

namespace plandbtest {

using namespace xo::plandb;

struct TChart {
    std::unique_ptr<TPlanDb> db;
    std::unique_ptr<TForm> form;
    TxoGant* g = nullptr;
    std::unique_ptr<TPlanDbGantt> bind;
    std::vector<String> failures;

    explicit TChart(const std::string& aFile, int aWidth = 1100, int aHeight = 560) {
        db = std::make_unique<TPlanDb>(aFile);
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, aWidth, aHeight);
        g = new TxoGant(form.get());
        g->SetParent(form.get());
        g->SetAlign(alClient);
        g->SetTreeWidth(420);
        bind = std::make_unique<TPlanDbGantt>(g, db.get());
        bind->OnFailure = [this](const String& m) { failures.push_back(m); };
        // About ten pixels a day: bars of one to twenty working days are easy to grab.
        g->DateScaler()->SetStart(TPlanGenerator::DefaultStart() - 3);
        g->DateScaler()->SetStop(TPlanGenerator::DefaultStart() + 60);
        xo::test::ShowForm(form.get());
        xo::test::Pump();
    }
    ~TChart() {
        xo::test::ReleaseButtons();
        bind.reset(); // the chart's events unassigned before the chart goes
        form.reset();
        xo::test::Pump();
    }
    TxoGrid* Grid() const { return g->Grid(); }
    TAxisContentList* Lines() const { return Grid()->MainGrid()->AxisContentListY(); }
    int Fixed() const { return Grid()->MainGrid()->FixedRows(); }

    // The nodes on screen, top to bottom.
    std::vector<TxoDataEntity_GridTreeNode*> ShownNodes() const {
        std::vector<TxoDataEntity_GridTreeNode*> out;
        TAxisContentList* lines = Lines();
        for (int k = 0; k < lines->VisibleCount(); ++k) {
            TAxisContentItem* line = lines->Visibles(k);
            if (!line || line->ListIndex() < Fixed() || line->Hide() || !line->IsOnScreen()) continue;
            if (TxoDataEntity_GridTreeNode* n = Grid()->AxisContentItemToGridTreeNode(line)) out.push_back(n);
        }
        return out;
    }
    // The shown bars that the mouse may edit, whole inside the area, with their rectangles.
    std::vector<std::pair<TxoDataEntity_Stint*, TRect>> EditableBars(bool aResizable = false) {
        std::vector<std::pair<TxoDataEntity_Stint*, TRect>> out;
        for (TxoDataEntity_GridTreeNode* n : ShownNodes()) {
            TxoDataEntity_Stint* e = bind->ItemOf(TPlanDbGantt::TaskOf(n));
            if (!e || !e->CanEdit()) continue;
            if (aResizable && e->FixedSize() > 0) continue;
            const TRect r = g->RectFromDataEntity(e);
            // The bar in its row's band as the grid shows the row now.
            const TRect band = g->GridRowBand(n);
            if (band.Top == -1 || r.Top < band.Top || r.Bottom > band.Bottom) continue;
            if (r.Left < 40 || r.Right > g->GA()->Width() - 40 || r.Top < 4 || r.Bottom > g->GA()->Height() - 6) continue;
            if (r.Right - r.Left < (aResizable ? 16 : 6)) continue;
            out.emplace_back(e, r);
        }
        return out;
    }
    // Pending events, then a complete paint.
    void Settle() {
        xo::test::Pump();
        g->Repaint();
        xo::test::Pump();
    }
};

// The task ids of the chart's rows, in row order, as the file and the chart's expansions say:
// the children of a node that has been expanded keep their rows, hidden, while it is collapsed.
inline void ExpectedRows(TChart& c, int aParent, std::vector<int>& aOut) {
    std::vector<TTaskRec> children;
    c.db->Children(aParent, children);
    for (const TTaskRec& t : children) {
        aOut.push_back(t.Id);
        TxoDataEntity_GridTreeNode* n = c.bind->NodeOf(t.Id);
        if (n && n->SubDataListInitiated()) ExpectedRows(c, t.Id, aOut);
    }
}

inline void LoadedNodes(TxoDataList* aList, std::vector<TxoDataEntity_GridTreeNode*>& aOut) {
    for (int p = 0; p < aList->LoadedCount(); ++p) {
        auto* n = dynamic_cast<TxoDataEntity_GridTreeNode*>(aList->GetLoaded(p));
        if (!n) continue;
        aOut.push_back(n);
        if (n->SubDataListInitiated() && n->SubDataListCount() > 0) LoadedNodes(n->SubDataList(), aOut);
    }
}

inline String CellString(TChart& c, TxoDataEntity_GridTreeNode* aNode, int aColumn) {
    TBabGridCellForViewer* root = c.Grid()->MainGrid();
    TAxisContentItem* y = aNode->AxisContentItem();
    if (!y) return "<no row>";
    for (int lx = 0; lx < root->AxisContentListX()->LoadedCount(); ++lx) {
        TBabCell* cell = root->CellMatris()->LoadedCell(lx, y->LoadedListIndex());
        TxoGrid_Column* col = cell ? c.Grid()->CellToColumn(cell) : nullptr;
        if (!col || col->Index() != aColumn) continue;
        auto* d = dynamic_cast<TBabSimpleCellStringData*>(cell->BabCellData());
        return d ? d->Value() : "<no data>";
    }
    return "<no cell>";
}

// The bars shown (not selected) whose fill does not run along most of a line a third of the way
// down: links run along the bars' middles and cross them upright, a focus frame edges them.
inline std::string BarsNotFilled(TChart& c, TBitmap& aShot) {
    std::string bad;
    for (auto& [e, r] : c.EditableBars(true)) {
        if (e->Selected()) continue;
        const int y = r.Top + (r.Bottom - r.Top) / 3;
        int n = 0, filled = 0;
        for (int x = r.Left + 2; x < r.Right - 2; ++x, ++n) filled += aShot.Canvas()->Pixels(x, y) == ColorToRGB(e->Color());
        if (n > 0 && filled * 2 < n) bad += std::to_string(TPlanDbGantt::TaskOf(e)) + " ";
    }
    return bad;
}

// "" when the chart shows what the file holds: its rows in the file's order, each loaded row's
// node standing for the right task, each shown row with its name and its bar at the file's
// dates, and exactly the file's links between the tasks loaded.
inline std::string Verify(TChart& c) {
    std::vector<int> rows;
    ExpectedRows(c, 0, rows);
    if (int(rows.size()) != c.bind->RowCount())
        return "the chart counts " + std::to_string(c.bind->RowCount()) + " rows, the file " +
               std::to_string(rows.size());
    TAxisContentList* lines = c.Lines();
    for (int k = 0; k < lines->LoadedCount(); ++k) {
        TAxisContentItem* line = lines->Loaded(k);
        const int r = line->ListIndex() - c.Fixed();
        if (r < 0) continue;
        TxoDataEntity_GridTreeNode* n = c.Grid()->AxisContentItemToGridTreeNode(line);
        const int task = TPlanDbGantt::TaskOf(n);
        if (task != 0 && task != rows[size_t(r)])
            return "row " + std::to_string(r) + " shows task " + std::to_string(task) + ", the file has " +
                   std::to_string(rows[size_t(r)]);
    }
    for (TxoDataEntity_GridTreeNode* n : c.ShownNodes()) {
        const int task = TPlanDbGantt::TaskOf(n);
        TTaskRec t;
        if (task == 0 || !c.db->Task(task, t)) return "a shown row without its task";
        TxoDataEntity_Stint* e = c.bind->ItemOf(task);
        if (!e || c.bind->NodeOf(task) != n) return "task " + std::to_string(task) + " is shown without its bar";
        if (e->Start() != t.Start || e->Stop() != t.Finish)
            return "task " + std::to_string(task) + "'s bar is not at the file's dates";
        if (!e->Row() || e->Row()->GridTreeNode() != n) return "task " + std::to_string(task) + "'s bar is in another row";
        if (CellString(c, n, 0) != t.Name)
            return "task " + std::to_string(task) + " is named \"" + CellString(c, n, 0) + "\", the file says \"" + t.Name + "\"";
    }
    // The loaded tasks, and the links between them.
    std::vector<TxoDataEntity_GridTreeNode*> nodes;
    LoadedNodes(c.g->Grid()->GetTree()->RootDataEntities(), nodes);
    std::set<int> loaded;
    for (TxoDataEntity_GridTreeNode* n : nodes)
        if (TPlanDbGantt::TaskOf(n) && c.bind->ItemOf(TPlanDbGantt::TaskOf(n))) loaded.insert(TPlanDbGantt::TaskOf(n));
    if (int(loaded.size()) != c.bind->LoadedTaskCount())
        return "the binding holds " + std::to_string(c.bind->LoadedTaskCount()) + " tasks, the chart " +
               std::to_string(loaded.size());
    std::set<int> want, have;
    std::vector<TLinkRec> links;
    for (int t : loaded) {
        c.db->LinksOf(t, links);
        for (const TLinkRec& l : links)
            if (loaded.count(l.Source) && loaded.count(l.Target)) want.insert(l.Id);
    }
    TxoDataList* list = c.g->Links();
    for (int p = 0; p < list->LoadedCount(); ++p) {
        auto* l = dynamic_cast<TxoDataEntity_Link*>(list->GetLoaded(p));
        if (!l || !l->LinkOwner() || !l->LinkedTo()) continue;
        if (TPlanDbGantt::TaskOf(l->LinkOwner()) == 0 || TPlanDbGantt::TaskOf(l->LinkedTo()) == 0)
            return "a link between bars of no task";
        if (!have.insert(l->UserIntegerReference()).second) return "a link shown twice";
    }
    if (want != have)
        return "links: the chart shows " + std::to_string(have.size()) + ", the file has " + std::to_string(want.size()) +
               " between the loaded tasks";
    return "";
}

} // namespace plandbtest
