// The demo's splitter window: the sample plan's breakdown in a tree view on the left, its Gantt
// chart on the right and a details pane below, with splitters between them that the user drags
// to share the room.
#pragma once

#include "demo/xoDemoPlan.h"

#include "platform/plForms.h"

class TxoSplitter;

class TDemoSplitterForm : public TForm {
public:
    TDemoSplitterForm(TComponent* AOwner, const TDemoPlan& aPlan);

private:
    void ShowSizes();
    TPanel* fRight;
    TWinControl* fRows;
    TWinControl* fDetails;
    TxoSplitter* fVertical;
    TxoSplitter* fHorizontal;
    TPanel* fStatus;
};
