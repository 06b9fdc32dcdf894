// Standard controls of the platform: the scroll bar. It is drawn by the platform itself (like
// every other control here), so that it looks and reacts the same on every Qt style and shows
// in the controls' pictures and snapshots.
#pragma once

#include "platform/plControls.h"

#include <functional>
#include <memory>
#include <vector>

// Upper case by the platform's locale-aware rules ("ä" becomes "Ä"), for type-ahead and
// case-blind comparisons of user text.
String AnsiUpperCase(const String& S);

// The system clipboard as plain text.
void SetClipboardText(const String& Text);
String ClipboardText();

enum TScrollBarKind { sbHorizontal, sbVertical };
enum TScrollCode { scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom, scEndScroll };
// ScrollPos comes in as the position the user asked for; the handler may change it, and the bar
// then takes it as its position.
using TScrollEvent = std::function<void(TObject* Sender, TScrollCode ScrollCode, int& ScrollPos)>;

// A scroll bar: a range Min..Max, a position and a page (the thumb's share of the range; 0
// gives a small square thumb). Arrows step by SmallChange, the track by LargeChange, and the
// thumb can be dragged. Values are kept consistent: Max >= Min and Position within Min..Max.
class TScrollBar : public TCustomControl {
public:
    explicit TScrollBar(TComponent* AOwner);
    ~TScrollBar() override;

    // The width of a vertical bar and the height of a horizontal one.
    static int DefaultExtent() { return 16; }

    TScrollBarKind Kind() const { return fKind; }
    // Swaps the width and height when the kind changes.
    void SetKind(TScrollBarKind Value);
    int Min() const { return fMin; }
    int Max() const { return fMax; }
    int Position() const { return fPosition; }
    int PageSize() const { return fPageSize; }
    void SetMin(int Value) { SetParams(fPosition, Value, std::max(Value, fMax)); }
    // Raises EInvalidOperation when the page would be larger than the range (as the framework
    // does), else keeps Min <= Max.
    void SetMax(int Value) { SetParams(fPosition, std::min(fMin, Value), Value); }
    void SetPosition(int Value) { SetParams(Value, fMin, fMax); }
    // A page beyond the range (Max - Min + 1) raises EInvalidOperation; below 0 counts as 0.
    void SetPageSize(int Value);
    // Position is clamped into the range; AMax below AMin is taken as AMin.
    void SetParams(int APosition, int AMin, int AMax);
    int SmallChange() const { return fSmallChange; }
    void SetSmallChange(int Value) { fSmallChange = std::max(Value, 1); }
    int LargeChange() const { return fLargeChange; }
    void SetLargeChange(int Value) { fLargeChange = std::max(Value, 1); }

    TScrollEvent OnScroll() const { return fOnScroll; }
    void SetOnScroll(TScrollEvent Value) { fOnScroll = std::move(Value); }
    TNotifyEvent OnChange() const { return fOnChange; }
    void SetOnChange(TNotifyEvent Value) { fOnChange = std::move(Value); }

    // Geometry, in client pixels along the bar: the arrow length and the thumb.
    int ArrowLength() const;
    // The thumb's first pixel and length along the bar.
    void ThumbExtent(int& aStart, int& aLength) const;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    // Runs OnScroll for a user's request, then stores the (possibly changed) position.
    virtual void Scroll(TScrollCode ScrollCode, int& ScrollPos);

private:
    int Along(int X, int Y) const { return fKind == sbHorizontal ? X : Y; }
    int Length() const { return fKind == sbHorizontal ? Width() : Height(); }
    int Thickness() const { return fKind == sbHorizontal ? Height() : Width(); }
    void DoScroll(TScrollCode ScrollCode, int ScrollPos);
    int PositionOfThumbStart(int aStart) const;

    TScrollBarKind fKind = sbHorizontal;
    int fMin = 0;
    int fMax = 100;
    int fPosition = 0;
    int fPageSize = 0;
    int fSmallChange = 1;
    int fLargeChange = 1;
    TScrollEvent fOnScroll;
    TNotifyEvent fOnChange;
    bool fTracking = false;
    int fTrackOffset = 0; // from the thumb's start to the press point
    bool* fAlive = nullptr; // cleared when the bar is freed inside its scroll handler
};

// ---- Editing controls over Qt's own widgets --------------------------------------------------
// Each lives in the native Qt widget, which draws itself and edits its text as Qt does. Keys
// reach the control's KeyDown and KeyPress first (the framework's order); a key they set to 0
// never reaches the widget. Focus changes reach DoEnter and DoExit.
class TNativeControl : public TWinControl {
public:
    explicit TNativeControl(TComponent* AOwner);
    ~TNativeControl() override;
    TNotifyEvent OnChange() const { return fOnChange; }
    void SetOnChange(TNotifyEvent Value) { fOnChange = std::move(Value); }
    // Keys the control handles itself instead of dialog navigation (Tab, Enter, arrows).
    void SetWantKeys(std::initializer_list<uint16_t> aKeys);
    // Fired from the widget's change signal, not while the program sets the value.
    void Change();
    // The platform's key path, called by the widget's event filter: false stops the key.
    bool FilterKey(uint16_t aVirtualKey, TShiftState aShift, char32_t aChar, bool aRelease);
    void FilterFocus(bool aIn);
    // Types a character into the widget as the keyboard would (through KeyPress first).
    void SendChar(char32_t aChar);

protected:
    void CreateWnd() override;
    void CMWantSpecialKey(TCMWantSpecialKey& Message) override;
    int fSetting = 0; // the program is setting the value: no OnChange
    TNotifyEvent fOnChange;

private:
    std::vector<uint16_t> fWantKeys;
    // Shared with the widget's event filter, which may outlive the control for a moment.
    std::shared_ptr<TNativeControl*> fSelf;
};

class TCustomEdit : public TNativeControl {
public:
    explicit TCustomEdit(TComponent* AOwner);
    String EditText() const;
    void SetEditText(const String& Value);
    void SelectAll();
    int SelStart() const;
    int SelLength() const;
    // bsNone draws no frame.
    void SetBorderStyle(TBorderStyle Value);

protected:
    QWidget* CreateWidget(QWidget* aParentWidget) override;
};

class TCustomMemo : public TNativeControl {
public:
    explicit TCustomMemo(TComponent* AOwner);
    String EditText() const;
    void SetEditText(const String& Value);
    void SelectAll();
    void SetBorderStyle(TBorderStyle Value);

protected:
    QWidget* CreateWidget(QWidget* aParentWidget) override;
};

enum TComboBoxStyle { csDropDown, csDropDownList };

class TCustomComboBox : public TNativeControl {
public:
    explicit TCustomComboBox(TComponent* AOwner);
    // csDropDownList: only list items can be chosen.
    void SetStyle(TComboBoxStyle Value);
    TComboBoxStyle Style() const { return fStyle; }
    void SetItems(const std::vector<String>& Items);
    std::vector<String> Items() const;
    // -1: none chosen.
    int ItemIndex() const;
    void SetItemIndex(int Value);
    // The chosen item's text (a drop-down list), or the edited text.
    String EditText() const;
    // In a drop-down list, chooses the item with that text (none when it is not in the list).
    void SetEditText(const String& Value);
    void DroppedDown(bool Value);

protected:
    QWidget* CreateWidget(QWidget* aParentWidget) override;

private:
    TComboBoxStyle fStyle = csDropDown;
};

class TCustomCheckBox : public TNativeControl {
public:
    explicit TCustomCheckBox(TComponent* AOwner);
    bool Checked() const;
    void SetChecked(bool Value);

protected:
    QWidget* CreateWidget(QWidget* aParentWidget) override;
};

enum TDateTimeKind { dtkDate, dtkTime };

class TDateTimePicker : public TNativeControl {
public:
    explicit TDateTimePicker(TComponent* AOwner);
    TDateTimeKind Kind() const { return fKind; }
    void SetKind(TDateTimeKind Value);
    TDateTime DateTime() const;
    void SetDateTime(TDateTime Value);
    // With ShowCheckbox the value can be switched off (unchecked).
    bool ShowCheckbox() const { return fShowCheckbox; }
    void SetShowCheckbox(bool Value) { fShowCheckbox = Value; }
    bool Checked() const { return fChecked; }
    void SetChecked(bool Value) { fChecked = Value; }
    bool WeekNumbers() const { return fWeekNumbers; }
    void SetWeekNumbers(bool Value);

protected:
    QWidget* CreateWidget(QWidget* aParentWidget) override;

private:
    TDateTimeKind fKind = dtkDate;
    bool fShowCheckbox = false;
    bool fChecked = true;
    bool fWeekNumbers = false;
};

// Dates and times as editors show them: the short date format and hours:minutes:seconds.
String DateToStr(TDateTime aDate);
String TimeToStr(TDateTime aTime);
// False for a text that is not a date (or a time); aResult is then left as it was.
bool TryStrToDate(const String& S, TDateTime& aResult);
bool TryStrToTime(const String& S, TDateTime& aResult);
