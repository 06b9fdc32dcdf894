// A thin bar aligned to a side of its parent that the user drags to resize the sibling on that
// side. While the mouse moves, the new position shows as an inverted line drawn on the parent's
// device context over the panes on either side; the size is applied when the button is released
// (or at once, with rsUpdate).
#pragma once

#include "platform/plControls.h"

#include <functional>
#include <memory>

enum TResizeStyle { rsNone, rsLine, rsUpdate, rsPattern };

using TSplitterCanResizeEvent = std::function<void(TObject* Sender, int& NewSize, bool& Accept)>;

class TxoSplitter : public TGraphicControl {
public:
    explicit TxoSplitter(TComponent* AOwner);
    ~TxoSplitter() override;
    String ClassName() const override { return "TxoSplitter"; }

    // ---- published
    // Also gives the bar the cursor of its axis (unless the application chose another one).
    void SetAlign(TAlign Value) override;
    bool Beveled() const { return FBeveled; }
    void SetBeveled(bool Value);
    // Smallest size of the resized control; a drag that would make it smaller stops there.
    unsigned MinSize() const { return FMinSize; }
    void SetMinSize(unsigned Value) { FMinSize = Value; }
    TResizeStyle ResizeStyle() const { return FResizeStyle; }
    void SetResizeStyle(TResizeStyle Value) { FResizeStyle = Value; }
    // Asked at every mouse move with the size the control would get; may change it or refuse.
    TSplitterCanResizeEvent OnCanResize() const { return FOnCanResize; }
    void SetOnCanResize(TSplitterCanResizeEvent Value) { FOnCanResize = std::move(Value); }
    // After a size is applied, and once more when a drag ends.
    TNotifyEvent OnMoved() const { return FOnMoved; }
    void SetOnMoved(TNotifyEvent Value) { FOnMoved = std::move(Value); }
    // After the bar has painted itself.
    TNotifyEvent OnPaint() const { return FOnPaint; }
    void SetOnPaint(TNotifyEvent Value) { FOnPaint = std::move(Value); }

    // ---- run time (read-only views of the drag state)
    // The sibling being resized; nullptr when no drag is under way.
    TControl* ResizeControl() const { return FControl; }
    // The inverted drag line is shown now.
    bool LineVisible() const { return FLineVisible; }

    // Accept starts true; OnCanResize may change NewSize and Accept. Answers Accept.
    virtual bool CanResize(int& NewSize);
    // CanResize; an accepted size at or below MinSize becomes 0 (the control collapses).
    virtual bool DoCanResize(int& NewSize);

protected:
    void RequestAlign() override;
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void VisibleChanged() override;
    // Ends a drag: removes the line, forgets the control, gives the device context back.
    virtual void StopSizing();

private:
    // The visible, enabled sibling just outside the aligned side (nullptr: none).
    TControl* FindControl() const;
    void CalcSplitSize(int X, int Y, int& NewSize, int& Split) const;
    // Inverts the line at the split position: drawing it twice removes it.
    void DrawLine();
    void RemoveLine();
    void UpdateControlSize();
    bool ShowsLine() const { return FResizeStyle == rsLine || FResizeStyle == rsPattern; }
    // The drag's resources go back (line, brush, device context); no event.
    void FinishDrag();
    void Moved();
    void UpdateCursor();
    int Min() const; // MinSize as an int
    // The resized control's size along the splitter's axis.
    int ControlSize() const;

    TWinControl* FActiveControl = nullptr; // never set: no key handler is hooked
    bool FBeveled = false;
    HBRUSH FBrush = nullptr; // owned; the checker pattern during a pattern drag
    TControl* FControl = nullptr;
    TPoint FDownPos;
    HDC FLineDC = nullptr;
    HWND FLineWnd = nullptr; // the window FLineDC belongs to
    bool FLineVisible = false;
    unsigned FMinSize = 30;
    int FMaxSize = 0;
    int FNewSize = 0;
    int FOldSize = -1;
    HBRUSH FPrevBrush = nullptr;
    bool FBrushSelected = false;
    TResizeStyle FResizeStyle = rsPattern;
    int FSplit = 0;
    TSplitterCanResizeEvent FOnCanResize;
    TNotifyEvent FOnMoved;
    TNotifyEvent FOnPaint;
    // Expires with the splitter: event handlers may free it, and the drag code must know.
    std::shared_ptr<char> FAlive = std::make_shared<char>();
};
