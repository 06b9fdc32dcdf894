// The demo's schedule window: a week of a clinic's rooms, each day of each room a column set
// against one shared working day by its offset date, with overlapping appointments side by
// side; the same week below in the flipped view.
#pragma once

#include "platform/plForms.h"

class TxoSchema;
class TPrinterDevice;

class TDemoScheduleForm : public TForm {
public:
    explicit TDemoScheduleForm(TComponent* AOwner);

    // Prints the week page by page after the printer's current page, normal view first, then
    // flipped: every page starts with the first column that did not fit on the one before.
    void PrintSchedule(TPrinterDevice* aPrinter);

    TxoSchema* Normal() const { return fNormal; }
    TxoSchema* Flipped() const { return fFlipped; }

private:
    void Fill(TxoSchema* s);
    TxoSchema* fNormal = nullptr;
    TxoSchema* fFlipped = nullptr;
};
