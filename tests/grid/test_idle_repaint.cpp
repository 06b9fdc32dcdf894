// A shown component with nothing to change paints nothing: after it has settled, an idle second
// passes without a single paint of any of its painted parts (grid view, grid, Gantt chart,
// schedule view, date scale). A view that marks itself out of date from inside its own paint
// repaints for ever and burns a core while the user does nothing.
#include "test_grid_kit.h"

#include "gantt/xoGant.h"
#include "platform/plDateUtils.h"
#include "scaler/xoScaler.h"
#include "schedule/xoSchema.h"

#include <algorithm>
#include <functional>
#include <string>

using namespace gridtest;
using namespace xo::test;

namespace {

// Every painted part of a control, the control itself included.
void CollectPainted(TControl* c, std::vector<TxoOffscreenPaint*>& out) {
    if (auto* p = dynamic_cast<TxoOffscreenPaint*>(c)) out.push_back(p);
    if (auto* w = dynamic_cast<TWinControl*>(c))
        for (int i = 0; i < w->ControlCount(); ++i)
            CollectPainted(w->Controls(i), out);
}

// Invalidations passed to the window system by every painted part of a control (each is at
// most one paint).
int PaintsAsked(TControl* c) {
    std::vector<TxoOffscreenPaint*> parts;
    CollectPainted(c, parts);
    int n = 0;
    for (TxoOffscreenPaint* p : parts)
        n += p->InvalidationsPassed();
    return n;
}

struct IdleCase {
    const char* name;
    std::function<void(TForm*)> build;
};

// The grid view of the demo's million-row window: virtual rows, a nested grid in every fourth
// row, a focused and selected cell, check boxes.
void BuildVirtualGridView(TForm* form) {
    auto* g = new TBabGridView(form);
    g->SetParent(form);
    g->SetAlign(alClient);
    g->fOnVirtualUnLoad = [](TBabGridCell*, TAxisContentItem*, bool, bool perform, bool& can) {
        if (!perform) can = true;
    };
    g->MainGrid()->SetOnCreateCell([g](TBabGridCell* caller, TAxisContentItem* x, TAxisContentItem* y) {
        return caller == g->MainGrid() && x->ListIndex() == 3 && y->ListIndex() % 4 == 1 ? babCellTypeGrid
                                                                                         : babCellTypeSimple;
    });
    g->fOninitSubGridContent = [](TBabGridView_Custom* v, TBabSubGridCellData* d) {
        TBabGridCell* sub = d->BabCell() ? d->BabCell()->AsGridCell() : nullptr;
        if (!sub || sub == v->MainGrid()) return;
        for (int i = 0; i < 2; ++i) {
            TAxisContentItem* c = sub->AxisContentListX()->AddNew(nullptr);
            c->SetUserSizeActive(true);
            c->SetUserSize(40);
            sub->AxisContentListY()->AddNew(nullptr);
        }
    };
    g->fInitContent = [](TBabGridView_Custom*, TBabSimpleCellStringData* d) {
        TBabCell* c = d->BabCell();
        const int x = c->AxisContentItemX()->ListIndex(), y = c->AxisContentItemY()->ListIndex();
        d->SetIsBoolean(x == 2);
        d->SetString(x == 2 ? (y % 3 ? "TRUE" : "FALSE") : std::to_string(x) + ":" + std::to_string(y));
    };
    TBabGridCellForViewer* root = g->MainGrid();
    root->SetFixedRows(1);
    root->SetFixedCols(1);
    for (int w : {60, 120, 40, 90}) {
        TAxisContentItem* it = root->AxisContentListX()->AddNew(nullptr);
        it->SetUserSizeActive(true);
        it->SetUserSize(w);
    }
    root->AxisContentListY()->AddNew(nullptr);
    root->AxisContentListY()->AddUnloaded(1000000);
    if (TBabCell* c = root->CellMatris()->getCell(1, 3)) {
        root->SetFocusedCell(c);
        root->UpdateMultiSelect(c, {});
    }
}

void BuildTreeGrid(TForm* form) {
    auto* g = new TxoGrid(form);
    g->SetParent(form);
    g->SetAlign(alClient);
    g->SetExtendLastColumnToWidth(true);
    for (const char* h : {"Name", "Done", "Due"}) {
        TxoGrid_Column* c = g->AddColumn();
        c->SetHeaderText(h);
        c->SetWidth(90);
    }
    g->Columns()->GetColumn(0)->SetTreeButton(true);
    g->Columns()->GetColumn(1)->SetKind(tckBool);
    g->SetUseTree(true);
    g->fInitContent = [](TBabGridView_Custom*, TBabSimpleCellStringData* d) { d->SetString("x"); };
    g->SetOnInitTreeSubDataList([](TxoGrid*, TxoGridTree* t, TNode* n) {
        for (int i = 0; i < 3; ++i)
            t->AddDataEntity(n);
    });
    for (int i = 0; i < 40; ++i)
        g->GetTree()->AddDataEntity(nullptr);
    dynamic_cast<TNode*>(g->GetTree()->RootDataEntities()->GetItems(1))->SetExpanded(true);
}

void BuildGantt(TForm* form) {
    auto* gantt = new TxoGant(form);
    gantt->SetParent(form);
    gantt->SetAlign(alClient);
    for (int i = 0; i < 30; ++i) {
        TxoDataEntity_Tree* row = gantt->AddRootDataEntityTree();
        row->SetText("Task " + std::to_string(i));
        TxoDataEntity_Stint* bar = gantt->AddStint(row, 0);
        bar->SetStart(EncodeDate(2027, 1, 4) + i);
        bar->SetStop(EncodeDate(2027, 1, 6) + i);
        bar->SetColor(0xD0A060);
        bar->DoInfoPush();
    }
}

void BuildSchedule(TForm* form) {
    auto* s = new TxoSchema(form);
    s->SetParent(form);
    s->SetAlign(alClient);
    const TDateTime monday = EncodeDate(2027, 1, 4);
    s->SetScalerStart(monday + 7 * kHour);
    s->SetScalerStop(monday + 19 * kHour);
    for (int c = 0; c < 6; ++c)
        s->AddColumn()->SetText("Room " + std::to_string(c));
    for (int c = 0; c < 6; ++c) {
        TxoDataEntity_SchemaTime* t = s->AddSchemaTime(0);
        t->SetCol(c);
        s->SetStartStopDateAndCol(t, monday + (8 + c) * kHour, monday + (9 + c) * kHour, c);
    }
}

void BuildScaler(TForm* form) {
    auto* scale = new TxoDateScaler(form);
    scale->SetParent(form);
    scale->SetHorizontal(true);
    scale->SetAlign(alClient);
    scale->SetStart(EncodeDate(2027, 1, 4));
    scale->SetScale(ScaleDayAndHour);
}

const IdleCase kCases[] = {
    {"grid view over a million virtual rows", BuildVirtualGridView},
    {"grid with a tree and a fill column", BuildTreeGrid},
    {"Gantt chart", BuildGantt},
    {"schedule view", BuildSchedule},
    {"date scale", BuildScaler},
};

// The case's form, shown and settled: first paints, deferred calls, the fill column, layouts of
// worker results.
std::unique_ptr<TForm> ShownSettled(const IdleCase& k) {
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 700, 420);
    k.build(form.get());
    ShowForm(form.get());
    Pump(400);
    return form;
}

} // namespace

TEST(IdleRepaint, AShownComponentWithNothingToChangePaintsNothing) {
    for (const IdleCase& k : kCases) {
        SCOPED_TRACE(k.name);
        std::unique_ptr<TForm> form = ShownSettled(k);
        const int before = PaintsAsked(form.get());
        Pump(1000);
        EXPECT_EQ(before, PaintsAsked(form.get())) << "paints during an idle second";
        form.reset();
        Pump();
    }
}

// The same grid view after the user scrolled far and clicked: once settled, it rests again.
TEST(IdleRepaint, AVirtualGridViewRestsAfterScrollingAndClicking) {
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 700, 420);
    BuildVirtualGridView(form.get());
    ShowForm(form.get());
    auto* g = dynamic_cast<TBabGridView*>(form->Controls(0));
    ASSERT_NE(nullptr, g);
    for (int top : {500000, 999990, 37}) {
        g->MainGrid()->SetTop(top);
        Pump(100);
        xo::test::Click(g, 150, 100);
        PressKey(g, VK_DOWN);
        Pump(300);
        const int before = PaintsAsked(form.get());
        const int layouts = g->LayoutPasses();
        Pump(700);
        EXPECT_EQ(before, PaintsAsked(form.get())) << top;
        EXPECT_EQ(layouts, g->LayoutPasses()) << top;
    }
}

// A change is one paint: a painted part asked to paint again (or a grid scrolled) paints once,
// and its paint asks for no other (a layout that marks the view out of date again would paint
// every frame twice).
TEST(IdleRepaint, AChangeCostsOnePaint) {
    for (const IdleCase& k : kCases) {
        SCOPED_TRACE(k.name);
        std::unique_ptr<TForm> form = ShownSettled(k);
        std::vector<TxoOffscreenPaint*> parts;
        CollectPainted(form.get(), parts);
        ASSERT_FALSE(parts.empty());
        for (TxoOffscreenPaint* p : parts) {
            SCOPED_TRACE(p->ClassName());
            bool shown = p->Width() > 0 && p->Height() > 0;
            for (TControl* c = p; c && shown; c = c->Parent())
                shown = c->Visible();
            if (!shown) continue; // a hidden part paints nothing
            const int before = PaintsAsked(form.get());
            p->Invalidate();
            Pump(100);
            EXPECT_EQ(before + 1, PaintsAsked(form.get()));
            if (auto* g = dynamic_cast<TBabGridView_Custom*>(p)) {
                for (int top : {5, 1, 30}) {
                    const int was = PaintsAsked(form.get());
                    g->MainGrid()->SetTop(std::min(top, g->MainGrid()->AxisContentListY()->Count() - 1));
                    Pump(100);
                    EXPECT_EQ(was + 1, PaintsAsked(form.get())) << top;
                }
            }
        }
        form.reset();
        Pump();
    }
}
