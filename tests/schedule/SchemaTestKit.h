// Shared fixture of the schedule view tests: a shown form holding a schedule whose scale shows
// one Monday from 08:00 to 18:00, with helpers to add columns and times, wait for layouts and
// read the schema area's pixels.
#pragma once

#include "foundation/xoDoLater.h"
#include "platform/plDateUtils.h"
#include "platform/plForms.h"
#include "platform/plTestInput.h"
#include "scaler/xoScaler.h"
#include "schedule/xoSchema.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <ostream>

namespace schematest {

inline const TDateTime kMon = EncodeDate(2027, 1, 4); // a Monday
inline TDateTime At(int h, int m = 0) { return kMon + h / 24.0 + m / 1440.0; }

inline std::ostream& operator<<(std::ostream& os, const TRect& r) {
    return os << "(" << r.Left << ", " << r.Top << ", " << r.Right << ", " << r.Bottom << ")";
}

class SchemaFixture : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 700, 500);
        s = new TxoSchema(form.get());
        s->SetParent(form.get());
        s->SetAlign(alClient);
        xo::test::ShowForm(form.get());
        Window(At(8), At(18));
    }
    void TearDown() override {
        xo::test::ReleaseButtons();
        form.reset();
    }
    void Window(TDateTime a, TDateTime b) {
        s->Scaler()->SetStart(a);
        s->Scaler()->SetStop(b);
        Paint();
    }
    // Runs deferred calls and layout jobs until nothing is pending, then renders the area.
    void Paint() {
        Settle();
        Render();
    }
    void Settle() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        do {
            xo::test::Pump(2);
        } while ((s->TimeDistinctGenericThread() || TDoLater::PendingCount() > 0) &&
                 std::chrono::steady_clock::now() < until);
        xo::test::Pump();
    }
    void Render() {
        shot = std::make_unique<TBitmap>();
        xo::test::Render(s->SchemaArea(), shot.get());
    }
    TColor Px(int x, int y) const { return shot->Canvas()->Pixels(x, y); }
    TxoDataEntity_SchemaColumn* Col(const String& text) {
        TxoDataEntity_SchemaColumn* c = s->AddColumn();
        c->SetText(text);
        return c;
    }
    // A time in column col and layer. A new time is in column 0, and a write that changes its
    // column moves it in time only with MoveInTimeWhenColSwitch: the column goes first.
    TxoDataEntity_SchemaTime* Time(int col, TDateTime a, TDateTime b, int layer = 0, TColor back = 0x0000FF) {
        TxoDataEntity_SchemaTime* t = s->AddSchemaTime(layer);
        t->SetBackColor(back);
        t->SetCol(col);
        s->SetStartStopDateAndCol(t, a, b, col);
        return t;
    }
    TRect RectOf(TxoDataEntity_SchemaTime* t) {
        TRect r(-1, -1, -1, -1);
        s->RectFromDataEntity(s->FlipView(), t, r);
        return r;
    }
    int Y(TDateTime d) { return s->Scaler()->DateToPixel(d); }

    std::unique_ptr<TForm> form;
    TxoSchema* s = nullptr;
    std::unique_ptr<TBitmap> shot;
};

} // namespace schematest
