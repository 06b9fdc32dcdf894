// A small square handle that the user drags in both directions at once inside its parent. Two
// thin guide bars across the parent follow it; on release it reports how far it moved.
#pragma once

#include "platform/plControls.h"

#include <functional>
#include <memory>

class TXYSizer;

// theNewPoint: the displacement (X, Y) of the sizer since the button went down, in pixels.
using TOnResize = std::function<void(TXYSizer* Sender, TPoint theNewPoint)>;

class TXYSizer : public TPanel {
public:
    explicit TXYSizer(TComponent* AOwner);
    ~TXYSizer() override;
    String ClassName() const override { return "TXYSizer"; }

    // ---- published
    // Reported at every button release (hides the framework's size-change event of the same
    // name: this one carries the displacement).
    TOnResize OnResize() const { return itsOnResize; }
    void SetOnResize(TOnResize Value) { itsOnResize = std::move(Value); }
    // The part of the parent within which a drag is followed.
    int TopMargin() const { return itsTopMargin; }
    void SetTopMargin(int Value) { itsTopMargin = Value; }
    int LeftMargin() const { return itsLeftMargin; }
    void SetLeftMargin(int Value) { itsLeftMargin = Value; }
    int RightMargin() const { return itsRightMargin; }
    void SetRightMargin(int Value) { itsRightMargin = Value; }
    int BottomMargin() const { return itsBottomMargin; }
    void SetBottomMargin(int Value) { itsBottomMargin = Value; }

    // The guide bars (nullptr once freed with their owner).
    TPanel* PanelX() const { return itsPanelX; }
    TPanel* PanelY() const { return itsPanelY; }

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void FreeDeferred() override;

private:
    TPanel* NewBar(TComponent* AOwner);

    TPanel* itsPanelX = nullptr; // the horizontal guide bar
    TPanel* itsPanelY = nullptr; // the vertical guide bar
    bool itsOwnsPanels = false;  // no owner to free them: the sizer does
    TPoint itsDownPoint;
    TPoint itsDownMemPoint;
    TOnResize itsOnResize;
    int itsTopMargin = 5;
    int itsLeftMargin = 5;
    int itsRightMargin = 5;
    int itsBottomMargin = 5;
    // Expires with the sizer: event handlers may free it.
    std::shared_ptr<char> itsAlive = std::make_shared<char>();
};
