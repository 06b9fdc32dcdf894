// The demo's own controls, written on the platform layer the way an application would: a
// tool button and a sheet of the painting primitives; and the sample plan put into a Gantt
// chart the way an application fills one.
#pragma once

#include "demo/xoDemoPlan.h"

#include "platform/plControls.h"

#include <functional>

class TxoGant;

// A flat tool button: raised under the pointer, sunken while pressed.
class TDemoButton : public TCustomControl {
public:
    explicit TDemoButton(TComponent* AOwner);

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseEnter() override;
    void MouseLeave() override;

private:
    bool fHot = false;
    bool fDown = false;
};

// A sheet of labelled cells, one per painting primitive of the canvas.
class TPrimitivesView : public TCustomControl {
public:
    explicit TPrimitivesView(TComponent* AOwner);

protected:
    void Paint() override;
};

// The About window's text.
class TAboutView : public TCustomControl {
public:
    explicit TAboutView(TComponent* AOwner);

protected:
    void Paint() override;
};

// Puts the plan into a Gantt chart the way an application fills one: the breakdown as the
// chart's tree, one time item per row in the shape that suits the entry (summary bars,
// milestones, tasks with progress, review windows, buffers), a text beside every item, a
// working-day calendar and a status date.
void FillDemoGantt(TxoGant* aGantt, const TDemoPlan& aPlan, TDateTime aStatusDate);

// Makes the chart editable with the mouse the way an application does it: items move and resize
// by dragging, a drop on another row moves the item there, a Ctrl-drag copies it, and after
// aArmLink (the returned call) a drag from one item to another links them. aOnHint gets a line
// describing the item under the mouse or the times a drag would give.
std::function<void()> MakeDemoGanttInteractive(TxoGant* aGantt, std::function<void(const String&)> aOnHint);
