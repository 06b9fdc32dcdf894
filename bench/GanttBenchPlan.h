// A plan for the Gantt chart benchmarks, shaped like the sample plans: phases (summary rows)
// of sub-phases (summary rows) of tasks and milestones, one row per entry, one time item per
// row, dates on a working-day calendar starting on a Monday.
#pragma once

#include "gantt/xoGant.h"
#include "platform/plDateUtils.h"
#include "platform/plForms.h"
#include "platform/plTestInput.h"
#include "scaler/xoScaler.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ganttbench {

inline const TDateTime kPlanStart = EncodeDate(2027, 1, 4); // a Monday

// The n-th working day after d (Mondays to Fridays).
inline TDateTime AddWorkingDays(TDateTime d, int n) {
    const int dow = (int(d) + 5) % 7; // 0 = Monday
    const int weeks = (dow + n) / 5, rest = (dow + n) % 5;
    return d - dow + weeks * 7 + rest;
}

struct TPlanChart {
    std::unique_ptr<TForm> form;
    TxoGant* gantt = nullptr;
    std::vector<TxoDataEntity_Tree*> nodes;
    std::vector<TxoDataEntity_Stint*> items;
    TDateTime last = kPlanStart;

    TPlanChart(int aWidth, int aHeight) {
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, aWidth, aHeight);
        gantt = new TxoGant(form.get());
        gantt->SetParent(form.get());
        gantt->SetAlign(alClient);
        gantt->SetTreeWidth(260);
        TxoHiddenDays weekend;
        weekend.Include(thdSAT);
        weekend.Include(thdSUN);
        gantt->DateScaler()->SetHiddenDays(weekend);
        xo::test::ShowForm(form.get());
        xo::test::Pump();
    }

    // rows entries: phases of 8 sub-phases of 24 entries (every 8th a milestone).
    void Build(int rows, bool withItems = true) {
        nodes.reserve(size_t(rows));
        if (withItems) items.reserve(size_t(rows));
        int day = 0, n = 0;
        TxoDataEntity_Tree *phase = nullptr, *sub = nullptr;
        while (n < rows) {
            TxoDataEntity_Tree* owner;
            int kind; // 0 phase, 1 sub-phase, 2 task, 3 milestone
            if (n == 0 || (sub && sub->ChildCount() == 24 && phase->ChildCount() == 8)) {
                owner = nullptr;
                kind = 0;
            } else if (!sub || sub->ChildCount() == 24) {
                owner = phase;
                kind = 1;
            } else {
                owner = sub;
                kind = sub->ChildCount() % 8 == 7 ? 3 : 2;
            }
            TxoDataEntity_Tree* e = gantt->AddDataEntityTree(owner);
            e->SetText((kind == 0 ? "Phase " : kind == 1 ? "Sub-phase " : kind == 2 ? "Task " : "Milestone ") +
                       std::to_string(n));
            if (kind == 0) phase = e, sub = nullptr;
            if (kind == 1) sub = e;
            nodes.push_back(e);
            if (withItems) {
                TxoDataEntity_Stint* it = gantt->AddStint(e, 0);
                const TDateTime a = AddWorkingDays(kPlanStart, day);
                const int len = kind == 3 ? 0 : kind == 2 ? 1 + n % 7 : 10;
                it->SetStart(a);
                it->SetStop(kind == 3 ? a : AddWorkingDays(a, len));
                it->SetStyle(kind == 3 ? stsRomb : kind < 2 ? stsSpan : stsSquare);
                it->SetColor(kind == 2 ? 0xE0A040 : 0x404040);
                if (kind == 3) it->SetFixedSize(11);
                it->TextCollection()->AddTextEx(e->Text(), 4, 1, 1, trpOutsideFar, trpInside);
                items.push_back(it);
                if (it->Stop() > last) last = it->Stop();
            }
            if (kind >= 2) day += (n % 3 == 0);
            ++n;
        }
    }

    void ExpandAll() {
        for (TxoDataEntity_Tree* e : nodes)
            if (e->ChildCount() > 0) e->SetExpanded(true);
    }

    // Shows the middle row at the top, twelve weeks around its item, and paints once.
    void ScrollToMiddle() {
        const size_t mid = nodes.size() / 2;
        const TDateTime at = items[mid]->Start();
        gantt->DateScaler()->SetStart(at - 14);
        gantt->DateScaler()->SetStop(at + 70);
        gantt->TreeView()->SetTopItem(nodes[mid]);
        gantt->GA()->Repaint();
    }
};

// The charts of one benchmark program, one per plan size, built on first use: the area gets
// 1600 x 900 (the tree's width and the scale's height come on top), every node expanded, then
// the program's own preparation, then scrolled to the middle. Clear() them in main while the
// application still exists.
class TPlanChartCache {
public:
    explicit TPlanChartCache(std::function<void(TPlanChart&)> prepare = {}) : fPrepare(std::move(prepare)) {}

    TPlanChart& Get(int rows) {
        auto& c = fCharts[rows];
        if (!c) {
            c = std::make_unique<TPlanChart>(1600 + 260, 900 + 45);
            c->Build(rows);
            c->ExpandAll();
            if (fPrepare) fPrepare(*c);
            c->ScrollToMiddle();
            xo::test::Pump();
        }
        return *c;
    }
    void Clear() { fCharts.clear(); }

private:
    std::function<void(TPlanChart&)> fPrepare;
    std::map<int, std::unique_ptr<TPlanChart>> fCharts;
};

} // namespace ganttbench
