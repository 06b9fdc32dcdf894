// Shared fixture of the Gantt chart tests: a shown form holding a chart whose scale starts on
// a Monday, with helpers to add rows and items and to read the area's pixels.
#pragma once

#include "gantt/xoGant.h"
#include "platform/plDateUtils.h"
#include "platform/plForms.h"
#include "platform/plTestInput.h"
#include "scaler/xoScaler.h"

#include <gtest/gtest.h>

#include <memory>

namespace gantttest {

inline const TDateTime kMon = EncodeDate(2027, 1, 4); // a Monday

inline std::ostream& operator<<(std::ostream& os, const TRect& r) {
    return os << "(" << r.Left << ", " << r.Top << ", " << r.Right << ", " << r.Bottom << ")";
}

class GanttFixture : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 900, 400);
        g = new TxoGant(form.get());
        g->SetParent(form.get());
        g->SetAlign(alClient);
        g->SetTreeWidth(150);
        xo::test::ShowForm(form.get());
        Window(kMon, kMon + 14);
    }
    void TearDown() override {
        xo::test::ReleaseButtons();
        form.reset();
    }
    void Window(TDateTime a, TDateTime b) {
        g->DateScaler()->SetStart(a);
        g->DateScaler()->SetStop(b);
        Paint();
    }
    // Handles pending events; the area repaints what is out of date.
    void Paint() {
        xo::test::Pump();
        Render();
    }
    void Render() {
        shot = std::make_unique<TBitmap>();
        xo::test::Render(g->GA(), shot.get());
    }
    TColor At(int x, int y) const { return shot->Canvas()->Pixels(x, y); }
    TxoDataEntity_Tree* Node(TxoDataEntity_Tree* parent, const String& text) {
        TxoDataEntity_Tree* n = g->AddDataEntityTree(parent);
        n->SetText(text);
        return n;
    }
    TxoDataEntity_Stint* Item(TxoDataEntity_Tree* node, TDateTime a, TDateTime b, int layer = 0, TColor c = 0x0000FF) {
        TxoDataEntity_Stint* e = g->AddStint(node, layer);
        e->SetStart(a);
        e->SetStop(b);
        e->SetColor(c);
        e->DoInfoPush();
        return e;
    }
    TGantRow* RowOf(TxoDataEntity_Tree* node) { return g->RowList()->FindRowFromTreeNode(node); }
    int X(TDateTime d) { return g->DateScaler()->DateToPixel(d); }

    std::unique_ptr<TForm> form;
    TxoGant* g = nullptr;
    std::unique_ptr<TBitmap> shot;
};

} // namespace gantttest
