#include "demo/xoDemoSchedule.h"

#include "demo/xoDemoForms.h"

#include "platform/plDateUtils.h"
#include "platform/plPrinters.h"
#include "platform/plTestInput.h"
#include "foundation/xoDoLater.h"
#include "printing/xoSchemaPrinting.h"
#include "scaler/xoScaler.h"
#include "schedule/xoSchema.h"

#include <cstdint>
#include <string>

namespace {
const char* const kDays[] = {"Mon", "Tue", "Wed", "Thu", "Fri"};
const char* const kPatients[] = {"Andersson", "Berg", "Carlsson", "Dahl", "Ek", "Falk", "Gustafsson", "Holm",
                                 "Isaksson", "Jansson", "Karlsson", "Lund", "Malm", "Nilsson", "Olsson", "Persson"};
struct TKind {
    const char* name;
    TColor color;
};
const TKind kKinds[] = {{"Check-up", 0xB0E0FF}, {"Vaccination", 0xC0FFC0}, {"Consultation", 0xFFE0B0},
                        {"Surgery", 0xC0C0FF}, {"Follow-up", 0xF0D0F0}};
constexpr int kRooms = 4;

// A small deterministic generator: the demo shows the same week on every run.
struct TRng {
    uint32_t s;
    int Next(int n) {
        s = s * 1664525u + 1013904223u;
        return int((s >> 8) % uint32_t(n));
    }
};
} // namespace

TDemoScheduleForm::TDemoScheduleForm(TComponent* AOwner) : TForm(AOwner) {
    SetName("Schedule");
    SetCaption("xoStint demo: a week of the clinic's rooms");
    SetBounds(80, 80, 1200, 860);
    fNormal = new TxoSchema(this);
    fNormal->SetParent(this);
    fNormal->SetBounds(0, 0, 1200, 470);
    fNormal->SetAlign(alTop);
    Fill(fNormal);
    fFlipped = new TxoSchema(this);
    fFlipped->SetParent(this);
    fFlipped->SetAlign(alClient);
    fFlipped->SetFlipView(true);
    fFlipped->SetFlippedQuadPoint(TPoint(90, 40));
    Fill(fFlipped);
}

void TDemoScheduleForm::Fill(TxoSchema* s) {
    const TDateTime monday = Date() - (DayOfWeek(Date()) + 5) % 7;
    s->SetScalerStart(monday + 7 * kHour);
    s->SetScalerStop(monday + 19 * kHour);
    s->SetScalerTimeFormat("hh:nn");
    // Quiet greys of the window's colour, light or dark as the palette is.
    s->SetSchemaColor(DemoTint(clWindow, clWindowText, 4));
    s->SetSchemaPyjamasColor(DemoTint(clWindow, clWindowText, 11));
    s->SetTodayLineOnOff(true);
    s->SetTodayLineColor(0x0000C0);
    s->SetDrawShortLines(true);
    // Appointments move between rooms and in time in one drag; 5-minute steps.
    s->SetMoveInTimeWhenColSwitch(true);
    TFont bold;
    bold.SetStyle(TFontStyles{fsBold});
    bold.SetSize(8);
    bold.SetColor(0x202020); // on the appointments' pale fills, in a light or a dark palette
    s->SetTextFont1(&bold);
    TFont small;
    small.SetSize(7);
    small.SetColor(0x404040);
    s->SetTextFont2(&small);
    s->Columns()->SetVisibleDefaultWidth(84);
    s->Columns()->SetVisibleDefaultHeight(26);
    // One column per room and day; the day's offset puts every day on the same working hours.
    for (int d = 0; d < 5; ++d)
        for (int r = 0; r < kRooms; ++r) {
            TxoDataEntity_SchemaColumn* c = s->AddColumn();
            c->SetText(std::string(kDays[d]) + " room " + std::to_string(r + 1));
            c->SetOffsetDate(d);
        }
    TRng rng{20270104u};
    for (int col = 0; col < s->ColumnCount(); ++col) {
        const TDateTime day = monday + s->Column(col)->OffsetDate();
        int minute = 7 * 60 + 30 + 15 * rng.Next(3);
        while (minute < 18 * 60) {
            const int length = 15 * (1 + rng.Next(6));
            // Now and then the next patient is booked before this one is done.
            const bool overlap = rng.Next(6) == 0;
            const TKind& kind = kKinds[rng.Next(5)];
            TxoDataEntity_SchemaTime* t = s->AddSchemaTime(0);
            t->SetCol(col);
            t->SetBackColor(kind.color);
            t->SetFrameColor(0x606060);
            t->SetLeftInset(2);
            t->SetRightInset(2);
            t->AddText(kPatients[rng.Next(16)], 3, 1, 1);
            t->AddText(kind.name, 3, 14, 2);
            s->SetStartStopDateAndCol(t, monday + minute / 1440.0, monday + (minute + length) / 1440.0, col);
            (void)day;
            minute += overlap ? length / 2 : length + 15 * rng.Next(3);
        }
    }
}

void TDemoScheduleForm::PrintSchedule(TPrinterDevice* aPrinter) {
    // The sub-column layouts run on worker threads: let them finish first.
    for (int i = 0; i < 500 && (fNormal->TimeDistinctGenericThread() || fFlipped->TimeDistinctGenericThread() ||
                                TDoLater::PendingCount() > 0);
         ++i)
        xo::test::Pump(5);
    const double scale = double(aPrinter->DotsPerInch()) / 96.0;
    const int margin = int(Round(0.4 * aPrinter->DotsPerInch()));
    for (TxoSchema* s : {fNormal, fFlipped}) {
        const bool flipped = s->FlipView();
        s->OnPrintToHdcNewPage = [&](TxoSchema_ComBasic*, int, int& pageHeight, int& pageWidht, bool&, bool&) {
            aPrinter->NewPage();
            pageWidht = aPrinter->PageWidth() - 2 * margin;
            pageHeight = aPrinter->PageHeight() - 2 * margin;
        };
        // The time axis fills the page along its direction.
        const int length = int(((flipped ? aPrinter->PageWidth() : aPrinter->PageHeight()) - 2 * margin) / scale) - 110;
        int w = 0, h = 0;
        TxoPrintSchema::Print(s, aPrinter->Handle(), margin, margin, length, 50, scale, scale, 0, s->ColumnCount() - 1,
                              s->ScalerStart(), s->ScalerStop(), flipped, w, h, 0, 0, nullptr);
        s->OnPrintToHdcNewPage = nullptr;
    }
}
