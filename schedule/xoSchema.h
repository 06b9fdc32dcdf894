// The schedule view: a timetable of columns (resources, rooms, days) side by side with a date
// scale along them; the times of a column are blocks, and times that overlap share their
// column side by side. The flipped view swaps the axes: time runs across and the columns
// become rows.
//
//   auto* s = new TxoSchema(form);
//   s->SetParent(form);
//   s->SetAlign(alClient);
//   s->SetScalerStart(EncodeDate(2027, 1, 4) + 7.0 / 24);
//   s->SetScalerStop(EncodeDate(2027, 1, 4) + 19.0 / 24);
//   TxoDataEntity_SchemaColumn* room = s->AddColumn();
//   room->SetText("Room 1");
//   TxoDataEntity_SchemaTime* t = s->AddSchemaTime(0);     // layer 0
//   s->SetStartStopDateAndCol(t, start, stop, 0);            // one change notification
//   t->AddText("Check-up", 2, 2, 1);
//
// The unit is one component split by concern: xoSchema_Data.cpp (columns, times, their
// notifications and the sub-column layout), xoSchema_Component.cpp (construction, layout of
// the parts, column scroller, properties), xoSchema_Geometry.cpp (where columns and times lie,
// what lies under a point), xoSchema_Paint.cpp (the schema area and the row header),
// xoSchema_Headers.cpp (the header, row header and up-down controls).
#pragma once

#include "foundation/xoOffscreenPaint.h"
#include "platform/plHintWindow.h"
#include "model/xoDataEntityPack.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

class TxoDateScaler;
class TXYSizer;
class TTimeDistinctGenericThread;
class TxoSchema_ComBasic;
class TDataListColumns;
class TTimer;
class TPopupMenu;
class THintWindow;

// ---- Header controls ------------------------------------------------------------------------
// The column header of the normal view: one section per column, each with a width (0 = takes
// no room) and a text, drawn as raised cells side by side.
class THeaderControl_MouseControl : public TCustomControl {
public:
    explicit THeaderControl_MouseControl(TComponent* AOwner);
    String ClassName() const override { return "THeaderControl_MouseControl"; }

    int SectionCount() const { return int(fSections.size()); }
    void AddSection(int aWidth, const String& aText = String());
    // index is clamped into 0..SectionCount.
    void InsertSection(int index, int aWidth, const String& aText = String());
    // Moves a section with its width and text; nothing for indexes outside the sections.
    void MoveSection(int fromIndex, int toIndex);
    // Removes section index; nothing outside 0..SectionCount-1.
    void DeleteSection(int index);
    void ClearSections();
    // 0 outside the sections.
    int SectionWidth(int index) const;
    // Negative widths count as 0; nothing outside the sections.
    void SetSectionWidth(int index, int aWidth);
    String SectionText(int index) const;
    void SetSectionText(int index, const String& aText);
    // Brackets several changes into one repaint.
    void BeginUpdate() { ++fUpdate; }
    void EndUpdate();
    // Raised when the user dragged a section's right border (the width is already set).
    std::function<void(int index)> OnSectionResize;
    // Raised after any section was added, removed or resized.
    TNotifyEvent OnExtentChange;
    TDataListColumns* itsDataListColumns = nullptr;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
    // The section whose right border lies within 3 pixels of X, or -1.
    int BorderAt(int X) const;
    int fDragSection = -1;
    int fDragStartX = 0;
    int fDragStartWidth = 0;
    void Changed();
    struct TSection {
        int Width;
        String Text;
    };
    std::vector<TSection> fSections;
    int fUpdate = 0;
};

using TDrawCellEvent = std::function<void(TObject* Sender, int ACol, int ARow, const TRect& aRect, int aState)>;

// The row header of the flipped view: a grid of one fixed column and one row per schedule
// column, each row with its own height, shown from TopRow on (rows above it take no room).
class TDrawGrid_Schema : public TCustomControl {
public:
    explicit TDrawGrid_Schema(TComponent* AOwner);
    String ClassName() const override { return "TDrawGrid_Schema"; }

    int RowCount() const { return int(fRowHeights.size()); }
    // Negative counts as 0; new rows take DefaultRowHeight.
    void SetRowCount(int Value);
    // index is clamped into 0..RowCount.
    void InsertRow(int index, int aHeight);
    // Nothing outside the rows.
    void DeleteRow(int index);
    void MoveRow(int fromIndex, int toIndex);
    int DefaultRowHeight() const { return fDefaultRowHeight; }
    void SetDefaultRowHeight(int Value) { fDefaultRowHeight = std::max(0, Value); }
    int DefaultColWidth() const { return fDefaultColWidth; }
    void SetDefaultColWidth(int Value);
    // 0 outside the rows.
    int RowHeights(int index) const;
    // Negative heights count as 0; nothing outside the rows.
    void SetRowHeights(int index, int Value);
    int TopRow() const { return fTopRow; }
    // Clamped into 0..RowCount-1 (0 without rows); raises OnTopLeftChanged when it changed.
    void SetTopRow(int Value);
    void BeginUpdate() { ++fUpdate; }
    void EndUpdate();

    TDrawCellEvent OnDrawCell;
    TNotifyEvent OnTopLeftChanged;
    // Raised after a row height or the column width changed.
    TNotifyEvent itsOnCellExtentChange;
    // Raised when the user dragged a row's bottom border (the height is already set).
    std::function<void(int row)> OnRowResize;
    TDataListColumns* itsDataListColumns = nullptr;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
    // The row whose bottom border lies within 3 pixels of Y, or -1.
    int BorderAt(int Y) const;
    int fDragRow = -1;
    int fDragStartY = 0;
    int fDragStartHeight = 0;
    void Changed();
    std::vector<int> fRowHeights;
    int fDefaultRowHeight = 18;
    int fDefaultColWidth = 64;
    int fTopRow = 0;
    int fUpdate = 0;
};

// A pair of arrow buttons stepping a position between Min and Max.
class TUpDown_Schema : public TCustomControl {
public:
    explicit TUpDown_Schema(TComponent* AOwner);
    String ClassName() const override { return "TUpDown_Schema"; }
    bool Horizontal() const { return fHorizontal; }
    void SetHorizontal(bool Value);
    int Min() const { return fMin; }
    int Max() const { return fMax; }
    void SetMax(int Value);
    int Position() const { return fPosition; }
    // Clamped into Min..Max; no notification.
    void SetPosition(int Value);
    int Increment() const { return fIncrement; }
    void SetIncrement(int Value) { fIncrement = Value; }
    // A click on a button: the new position is offered first (AllowChange false refuses).
    std::function<void(TObject* Sender, bool& AllowChange, int NewPosition)> OnChanging;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
    bool fHorizontal = true;
    int fMin = 0;
    int fMax = 0;
    int fPosition = 0;
    int fIncrement = 1;
};

// ---- Columns --------------------------------------------------------------------------------
// One column (a row in the flipped view): a caption, an offset date for its times, a free
// integer, an object of the application and its remembered sizes.
class TxoDataEntity_SchemaColumn : public TxoDataEntity {
public:
    TxoDataEntity_SchemaColumn() = default;

    TDateTime OffsetDate() const { return itsOffsetDate; }
    void SetOffsetDate(TDateTime Value) { itsOffsetDate = Value; }
    int Data() const { return itsData; }
    void SetData(int Value) { itsData = Value; }
    // Supplied by OnInitColumnDataObject at the insert; freed with the column.
    TObject* DataObject() const { return itsDataObject; }
    int SubColCount() const { return itsSubColCount; }
    void SetSubColCount(int Value) { itsSubColCount = Value; }
    // The header section's width (normal view) or the row header's row height (flipped view).
    int GetWidth_FW(bool theFlipView);
    int GetWidth();
    int Width() { return GetWidth(); }
    // Sets that width or height and remembers it for the view.
    void SetWidth_FW(bool theFlipView, int Value);
    void SetWidth(int Value);
    const String& GetText() const { return itsText; }
    const String& Text() const { return itsText; }
    void SetText(const String& Value);
    int VisibleWidth() const { return itsVisibleWidth; }
    int VisibleHeight() const { return itsVisibleHeight; }
    TDataListColumns* Columns() const;

protected:
    ~TxoDataEntity_SchemaColumn() override;

private:
    friend class TDataListColumns;
    friend class TxoSchema_ComBasic;
    friend class TxoPrintSchema;
    int itsData = 0;
    TDateTime itsOffsetDate = 0;
    TObject* itsDataObject = nullptr;
    int itsSubColCount = 1;
    int itsVisibleWidth = 0;
    int itsVisibleHeight = 0;
    String itsText;
};

// The columns of a schedule, kept in step with the header sections and the row header rows.
class TDataListColumns : public TxoDataList {
public:
    TDataListColumns() = default;

    // None outside 0..Count-1.
    TxoDataEntity_SchemaColumn* GetCol(int index);
    TxoDataEntity_SchemaColumn* Items(int index) { return GetCol(index); }
    // Removes every column and every header section.
    void ClearColumns();
    void BeginUpdate();
    void EndUpdate();

    // The first shown column; the columns before it take no room.
    int GetTopLeftCol() const;
    int TopLeftCol() const { return GetTopLeftCol(); }
    void SetTopLeftCol(int theIndex);
    // Pixel offset of the far edge of column theCol from the near edge of the first shown
    // column (0 for a column before it).
    int GetFarSideOffset_FW(bool theFlipView, int theCol);
    int GetFarSideOffset(int theCol);
    // Whether theText fits the column's header cell with 2 pixels either side.
    bool WillFit(const String& theText, int theCol);
    // The flipped header's cell drawing.
    void DrawFlippedCell(TObject* Sender, int ACol, int ARow, const TRect& aRect, int aState);
    void ChangeTopLeft(TObject* Sender);
    // A user resize of a header section (normal view) or a row (flipped view).
    void HeaderControlSectionResize(int index);
    void FlippedHeaderResize(int row);
    // Gives the column being resized (and, with ResizeAllCol, every column) the size v, at
    // least 7 pixels, through OnUserDecideColSize.
    void HeaderCellReSize(int v);

    THeaderControl_MouseControl* Header() const { return itsHeaderControl; }
    TDrawGrid_Schema* FlippedHeader() const { return itsFlippedHeader; }
    TxoSchema_ComBasic* Schema() const { return itsSchema; }
    int DownHeaderCell() const { return itsDownHeaderCell; }
    int ResizeCell() const { return itsResizeCell; }
    bool InResizeArea() const { return itsInResizeArea; }
    TPoint MouseDownPoint() const { return itsMouseDownPoint; }
    void SetMouseDownPoint(TPoint Value) { itsMouseDownPoint = Value; }
    int VisibleDefaultWidth() const { return itsVisibleDefaultWidth; }
    void SetVisibleDefaultWidth(int Value) { itsVisibleDefaultWidth = std::max(0, Value); }
    int VisibleDefaultHeight() const { return itsVisibleDefaultHeight; }
    void SetVisibleDefaultHeight(int Value) { itsVisibleDefaultHeight = std::max(0, Value); }

    // ---- the controller's receivers
    virtual void _OnColumnsContentChanged(TxoDataList* theDataList);
    virtual void _OnColumnsSelectionChanged(TxoDataList* theDataList, TxoDataEntity* theDataEntity);
    virtual void _OnColumnsDeleteItem(TxoDataEntity* theDataEntity);
    virtual void _OnColumnsInsertItem(TxoDataEntity* theDataEntity);
    virtual void _OnColumnsInfoPush(TxoDataEntity* theDataEntity);
    void _OnHandlePerformedMove(TxoDataEntity* theDataEntity, int theOldIndex, int theNewIndex);

protected:
    ~TDataListColumns() override = default;

private:
    friend class TxoSchema_ComBasic;
    friend class TxoDataEntity_SchemaColumn;
    friend class THeaderControl_MouseControl;
    friend class TDrawGrid_Schema;
    // Far-side offsets of every column for the current sizes, rebuilt after any change.
    const std::vector<int>& FarOffsets(bool theFlipView);
    void ExtentsChanged() { fFarValid[0] = fFarValid[1] = false; }
    // Gives every section and row its size by the rule of the first shown column theTop (0
    // before it, the remembered size from it on) and makes theTop the first shown row, without
    // raising anything: the header and the area then agree on where each column lies.
    void SyncShownExtents(int theTop);

    THeaderControl_MouseControl* itsHeaderControl = nullptr;
    TDrawGrid_Schema* itsFlippedHeader = nullptr;
    TxoSchema_ComBasic* itsSchema = nullptr;
    int itsDownHeaderCell = -1;
    TPoint itsMouseDownPoint;
    int itsResizeCell = 0;
    bool itsInResizeArea = false;
    bool itsSettingTopLeft = false;
    // ClearColumns is under way: the times keep their column indexes for the columns to come.
    bool itsClearing = false;
    int itsVisibleDefaultWidth = 50;
    int itsVisibleDefaultHeight = 18;

    std::vector<int> fFar[2];
    bool fFarValid[2] = {false, false};
};

// ---- Times ----------------------------------------------------------------------------------
enum TTimeStyle_Schema { tssNormal, tssUser };

// A text inside a time: style 1..3 picks TextFont1..3 of the component, any other its Font;
// Pos is the offset from the time's top-left corner.
class TxoSchemaText : public TObject {
public:
    const String& Text() const { return FText; }
    void SetText(const String& Value) { FText = Value; }
    TPoint Pos() const { return FPos; }
    void SetPos(TPoint Value) { FPos = Value; }
    int Style() const { return FStyle; }
    void SetStyle(int Value) { FStyle = Value; }

private:
    int FStyle = 0;
    String FText;
    TPoint FPos;
};

// A block of time in a column. Start and Stop are true times (the column's offset included).
// The setters of Start, Stop and Col report the change at once; SetStartStopDateAndCol of the
// component writes all three with one report.
class TxoDataEntity_SchemaTime : public TxoDataEntity {
public:
    TxoDataEntity_SchemaTime() = default;
    void AfterCreate(TxoDataList* thexoDataList) override;

    TTimeStyle_Schema Style() const { return fStyle; }
    void SetStyle(TTimeStyle_Schema Value) { fStyle = Value; }
    int SubCol() const { return itsSubCol; }
    void SetSubCol(int Value) { itsSubCol = Value; }
    bool UseSubCol() const { return itsUseSubCol; }
    void SetUseSubCol(bool Value) { itsUseSubCol = Value; }
    TDateTime Start() const { return itsStartDateTime; }
    void SetStartDateTime(TDateTime x);
    void SetStart(TDateTime x) { SetStartDateTime(x); }
    TDateTime Stop() const { return itsStopDateTime; }
    void SetStopDateTime(TDateTime x);
    void SetStop(TDateTime x) { SetStopDateTime(x); }
    int Col() const { return itsCol; }
    // Another column: clears UseSubCol until the next layout.
    void SetCol(int i);
    int LeftInset() const { return itsLeftInset; }
    void SetLeftInset(int Value) { itsLeftInset = Value; }
    int RightInset() const { return itsRightInset; }
    void SetRightInset(int Value) { itsRightInset = Value; }
    TColor BackColor() const { return itsBackColor; }
    void SetBackColor(TColor Value) { itsBackColor = Value; }
    TColor FrameColor() const { return itsFrameColor; }
    void SetFrameColor(TColor Value) { itsFrameColor = Value; }

    void AddText(const String& theText, int x, int y, int style);
    // Replaces text index; nothing outside the texts.
    void AlterText(int index, const String& theText, int x, int y, int style);
    void SetText(int index, const String& theText, int x, int y, int style) { AlterText(index, theText, x, y, style); }
    // Text index's values; outputs untouched outside the texts.
    void GetText(int index, String& theText, int& x, int& y, int& style) const;
    int TextCount() const { return int(itsTexts.size()); }
    const TxoSchemaText* Texts(int index) const;

protected:
    ~TxoDataEntity_SchemaTime() override;

private:
    friend class TxoSchema_ComBasic;
    TTimeStyle_Schema fStyle = tssNormal;
    int itsSubCol = 0;
    bool itsUseSubCol = false;
    TDateTime itsStartDateTime = 0;
    TDateTime itsStopDateTime = 0;
    int itsCol = 0;
    int itsLeftInset = 0;
    int itsRightInset = 0;
    TColor itsBackColor = 0xFFFFFF;
    TColor itsFrameColor = 0;
    std::vector<std::unique_ptr<TxoSchemaText>> itsTexts;
};

class TxoDataList_Schema : public TxoDataList {
protected:
    ~TxoDataList_Schema() override = default;
};

// ---- The schema area ------------------------------------------------------------------------
class TxoOffscreenPaint_Schema : public TxoOffscreenPaint {
public:
    TxoOffscreenPaint_Schema(TComponent* AOwner, TxoSchema_ComBasic* theSchema);
    String ClassName() const override { return "TxoOffscreenPaint_Schema"; }
    TxoSchema_ComBasic* Schema() const { return fSchema; }

protected:
    void KeyDown(uint16_t& Key, TShiftState Shift) override;

private:
    friend class TxoSchema_ComBasic;
    TxoSchema_ComBasic* fSchema;
};

// The hint and the enlarged view of a time: a hint window that repaints when its text changes
// and can paint content of its own.
class TxoSchema_ComBasicHintWindow : public THintWindow {
public:
    using THintWindow::THintWindow;
    String ClassName() const override { return "TxoSchema_ComBasicHintWindow"; }
    // When set, paints the window's client area instead of the caption.
    std::function<void(TCanvas* aCanvas, const TRect& aRect)> OnPaintContent;

protected:
    void Paint() override;
    void TextChanged() override;
};

// ---- Event types ----------------------------------------------------------------------------
enum TScrollVisibility { svAlways, svWhenNeeded, svNever };

using THeaderFromColumn = std::function<String(int index)>;
using TOnChangeDataEntity_SchemaTime =
    std::function<void(TxoSchema_ComBasic* theSchema, TxoDataEntity_SchemaTime* theDataEntity)>;
using TOnInitColumnDataObject =
    std::function<TObject*(TxoSchema_ComBasic* theSchema, TxoDataEntity_SchemaColumn* theDataEntity_SchemaColumn)>;
using TOnSwitchCol = std::function<void(TxoSchema_ComBasic* theSchema, TxoDataEntity_SchemaTime* theDataEntity,
                                        int theOldCol, int& theNewCol)>;
using TOnIsVisible =
    std::function<bool(TxoSchema_ComBasic* theSchema, TxoDataEntity_SchemaTime* theDataEntity, bool& RunDefault)>;
using TOnCollisionDetected_Schema =
    std::function<void(TxoSchema_ComBasic* theSchema, TxoDataEntity_SchemaTime* theDataEntity, int theNewSubColPosition)>;
using TOnGetDrawingRect =
    std::function<bool(TxoSchema_ComBasic* theSchema, TxoDataEntity_SchemaTime* theDataEntity, TRect& theReturnRect)>;
using TDrawBackAndForeEvent = std::function<void(TxoSchema_ComBasic* theSchema, const TRect& aRect, TCanvas* aCanvas)>;
using TOnDrawTimeContent = std::function<void(TxoSchema_ComBasic* theSchema, TxoDataEntity_SchemaTime* theDataEntity,
                                              const TRect& theRect, TCanvas* theCanvas)>;
using TOnPrintToHdcNewPage = std::function<void(TxoSchema_ComBasic* Sender, int aPageNo, int& pageHeight,
                                                int& pageWidht, bool& goahead, bool& render)>;
using TOnSchemaHintInfo = std::function<void(TxoSchema_ComBasic* theSchema, TxoDataEntity_SchemaTime* theObject,
                                             TDateTime theStart, TDateTime theLength, int X, int Y)>;
using TUserDecideColSize =
    std::function<void(TxoSchema_ComBasic* theSchema, TxoDataEntity_SchemaColumn* theInitiatingColumn,
                       TxoDataEntity_SchemaColumn* theColumnToSet, int theCurrentSize, int& theSizeToSet)>;
using TDrawLayerArray = std::vector<int>;

// ---- The component --------------------------------------------------------------------------
class TxoSchema_ComBasic : public TCustomPanel {
public:
    explicit TxoSchema_ComBasic(TComponent* AOwner);
    ~TxoSchema_ComBasic() override;
    String ClassName() const override { return "TxoSchema_ComBasic"; }
    void Repaint() override;

    // ---- columns
    // Appends a column (its header section comes with the insert notification).
    TxoDataEntity_SchemaColumn* AddColumn();
    void RemoveColumn(TxoDataEntity_SchemaColumn* theDataEntity_SchemaColumn);
    void ClearColumns();
    // "???" outside the columns; else OnHeaderFromColumn's answer or the column's Text.
    String HeaderFromColumn(int index);
    int ColumnCount() const;
    TxoDataEntity_SchemaColumn* Column(int index) const;

    // ---- times
    TxoDataList* AddDataList();
    // A new time in layer theLayer (layers made on demand); raises Exception for a negative
    // layer.
    TxoDataEntity_SchemaTime* AddSchemaTime(int theLayer);
    void RemoveSchemaTime(TxoDataEntity_SchemaTime* theDataEntity_Schema);
    // The time with that user reference in the last layer that holds one; none if none.
    TxoDataEntity_SchemaTime* FindSchemaTimeObjectFromUserReference(void* theUserReference);
    // Checked cast ("Invalid class typecast"); none stays none.
    static TxoDataEntity_SchemaTime* DataEntity_Schema(TObject* obj);
    // Scaler dates (the column's offset removed) and column of a time; 0 dates for an invalid
    // column.
    void GetStartStopDateAndCol(TxoDataEntity_SchemaTime* theDataEntity, TDateTime& theStartDate,
                                TDateTime& theStopDate, int& theCol);
    // Writes scaler dates and a column into a time, snapped, with one change notification.
    void SetStartStopDateAndCol(TxoDataEntity_SchemaTime* theDataEntity, TDateTime theStartDate,
                                TDateTime theStopDate, int theCol);
    void Snap(TDateTime& theStart, TDateTime& theLength);
    void SwitchCol(TxoDataEntity_SchemaTime* theDataEntity, int theOldCol, int& theNewCol);
    virtual bool IsVisible(TxoDataEntity_SchemaTime* theDataEntity);
    TxoDataEntity* GetActiveDataEntity() const { return itsActiveDataEntity; }
    TxoDataEntity* ActiveDataEntity() const { return itsActiveDataEntity; }
    void SetActiveDataEntity(TxoDataEntity* Value);
    // Asks for a sub-column layout once the main thread is idle (a burst costs one).
    void UpdateSubColumns();
    void UpdateSubColumns_DoLater(TObject* Sender);
    void UpdateSubColumns_Perform();
    void SubColThreadDone(TObject* Sender);
    void CleanUpThread();
    TTimeDistinctGenericThread* TimeDistinctGenericThread() const { return itsTimeDistinctGenericThread; }

    // ---- layout
    void UpdatePartSize();
    void UpdatePartSizePerform(TObject* Sender = nullptr);
    void PartResize(TXYSizer* Sender, TPoint theDelta);
    bool FlipView() const { return itsFlipView; }
    void SetFlipView(bool Value);
    TPoint QuadPoint() const { return itsQuadPoint; }
    void SetQuadPoint(TPoint Value);
    TPoint FlippedQuadPoint() const { return itsFlippedQuadPoint; }
    void SetFlippedQuadPoint(TPoint Value);
    // Applied by a deferred call, so that a value set before the component has its size counts.
    // Kept within 0..kMaxScalerSize; the parts are laid out within the component's size.
    static constexpr int kMaxScalerSize = 10000;
    void SetScalerWidth(int v);
    int GetScalerWidth() const;
    int ScalerWidth() const { return GetScalerWidth(); }
    void SetScalerHeight(int v);
    int GetScalerHeight() const;
    int ScalerHeight() const { return GetScalerHeight(); }
    void SetScalerWidth_Perform(TObject* Sender = nullptr);
    void SetScalerHeight_Perform(TObject* Sender = nullptr);
    virtual void HeaderChanged(TObject* Sender);
    virtual void ScaleChanged(TObject* Sender);
    // The scaler asked to be repainted. A scaler without room never paints, so its change
    // notification never comes: the window is then followed from here (ScalerWindowCheck).
    void ScalerInvalidated();
    void ScalerWindowCheck(TObject* Sender = nullptr);
    void BeginUpdate();
    void EndUpdate();

    // ---- column scroller
    void UpdateColumnScroller(TObject* Sender = nullptr);
    void UpdateScrollPos(TObject* Sender = nullptr);
    void ColumnUpDownOnClick(TObject* Sender, bool& AllowChange, int NewPosition);
    void ScrollAccordingToUpDown(int theIndex);
    // Sum of the columns' current widths (heights in the flipped view).
    int GetColumnSpace();
    TScrollVisibility ScrollVisibility() const { return itsScrollVisibility; }
    void SetScrollVisibility(TScrollVisibility Value);

    // ---- geometry
    // Near and far pixel of a column along the column axis; (-1, -1) for an invalid column.
    void ColumnToPixels(int theCol, int& nearSide, int& farSide);
    void ColumnToPixels_fw(bool theFlipView, int theCol, int& nearSide, int& farSide);
    // The column holding pixel X along the column axis; 0 for X < 0, the last column past them
    // all, -1 without columns.
    int PixelToColumn(int X);
    void HeaderPixelsFromStartStopFromDataEntity(bool theFlipView, TxoDataEntity_SchemaTime* theDataEntity,
                                                 int& nearSide, int& farSide);
    void ScalerPixelsFromStartStopFromDataEntity(TxoDataEntity_SchemaTime* theDataEntity, int& p1, int& p2);
    void XStartStopFromDataEntity(bool theFlipView, TxoDataEntity_SchemaTime* theDataEntity, int& x1, int& x2);
    void YStartStopFromDataEntity(bool theFlipView, TxoDataEntity_SchemaTime* theDataEntity, int& y1, int& y2);
    bool RectFromDataEntity(bool theFlipView, TxoDataEntity_SchemaTime* theDataEntity, TRect& theReturnRect);
    // The time drawn on top at a point of the schema area; none if none.
    TxoDataEntity_SchemaTime* GetDataEntityFromXY(int X, int Y);
    TxoDataEntity_SchemaColumn* ColumnFromXY(TPoint aPoint);
    void GetPositionDateTimeAndCol(int X, int Y, TDateTime& theTime, int& theCol);
    void StartAndLengthFromRect(const TRect& theRect, TDateTime& theStart, TDateTime& theLength);

    // ---- painting
    void SchemaPaint(TObject* Sender);
    void DoBackground(TCanvas* aCanvas, int x, int y, int w, int h);
    void DoTodayLine();
    void DoForeGround();
    void DrawContent(TxoDataEntity_SchemaTime* e, const TRect& r, TCanvas* aCanvas);
    virtual void DefaultDrawContent(TxoDataEntity_SchemaTime* e, const TRect& r, TCanvas* aCanvas);
    void EnterTextStyle(TCanvas* aCanvas, int style);
    void ReInitBitmap();
    // The date of "today" for the today line; the clock's date unless set (tests, demos).
    TDateTime Today() const;
    void SetToday(TDateTime Value) {
        fToday = Value;
        InvalidateTA();
    }
    int PaintCount() const { return fPaintCount; }

    // ---- parts
    TxoDateScaler* Scaler() const { return itsScaler; }
    TxoOffscreenPaint* SchemaArea() const { return itsTA; }
    THeaderControl_MouseControl* Header() const { return itsHeader; }
    TDrawGrid_Schema* FlippedHeader() const { return itsFlippedHeader; }
    TXYSizer* XYSizer() const { return itsXYSizer; }
    TUpDown_Schema* ColumnUpDown() const { return itsColumnUpDown; }
    TDataListColumns* Columns() const { return itsDataListColumns; }
    TxoDataList2lev* Layers() const { return itsxoLayers; }
    TxoListController* SchemaTimeListController() const { return itsSchemaTimeListController.get(); }
    TDrawLayerArray& DrawLayerArray() { return itsDrawLayerArray; }
    void SetDrawLayerArray(const TDrawLayerArray& Value);
    TxoDataEntity_SchemaColumn* MouseDownColumn() const { return itsMouseDownColumn; }

    // ---- properties
    TDateTime ScalerStart() const;
    void SetScalerStart(TDateTime Value);
    TDateTime ScalerStop() const;
    void SetScalerStop(TDateTime Value);
    String ScalerDateFormat() const;
    void SetScalerDateFormat(const String& Value);
    String ScalerTimeFormat() const;
    void SetScalerTimeFormat(const String& Value);
    TColor SchemaColor() const { return itsBackColor; }
    void SetBackColor(TColor Value);
    void SetSchemaColor(TColor Value) { SetBackColor(Value); }
    TColor SchemaPyjamasColor() const { return itsPyjamasColor; }
    void SetPyjamasColor(TColor Value);
    void SetSchemaPyjamasColor(TColor Value) { SetPyjamasColor(Value); }
    bool DrawShortLines() const { return itsDrawShortLines; }
    void SetDrawShortLines(bool Value);
    bool TodayLineOnOff() const { return fTodayLineOnOff; }
    void SetTodayLineOnOff(bool Value);
    TColor TodayLineColor() const { return fTodayLineColor; }
    void SetTodayLineColor(TColor Value);
    bool StartSnapONOFF() const { return itsStartSnapONOFF; }
    void SetStartSnapONOFF(bool Value) { itsStartSnapONOFF = Value; }
    bool LengthSnapONOFF() const { return itsLengthSnapONOFF; }
    void SetLengthSnapONOFF(bool Value) { itsLengthSnapONOFF = Value; }
    TDateTime StartSnap() const { return itsStartSnap; }
    void SetStartSnap(TDateTime Value) { itsStartSnap = Value; }
    TDateTime LengthSnap() const { return itsLengthSnap; }
    void SetLengthSnap(TDateTime Value) { itsLengthSnap = Value; }
    TFont* TextFont1() const { return fTextFont1.get(); }
    TFont* TextFont2() const { return fTextFont2.get(); }
    TFont* TextFont3() const { return fTextFont3.get(); }
    void SetTextFont1(TFont* Value);
    void SetTextFont2(TFont* Value);
    void SetTextFont3(TFont* Value);
    bool CollisionDetect() const { return itsCollisionDetect; }
    void SetCollisionDetect(bool Value);
    bool CollisionDetectBetweenDataList() const { return itsCollisionDetectBetweenDataList; }
    void SetCollisionDetectBetweenDataList(bool Value);
    bool ShowBigONOFF() const { return itsShowBigONOFF; }
    void SetShowBigONOFF(bool Value) { itsShowBigONOFF = Value; }
    bool ResizeAllCol() const { return itsResizeAllCol; }
    void SetResizeAllCol(bool Value) { itsResizeAllCol = Value; }
    bool MoveInTimeWhenColSwitch() const { return itsMoveInTimeWhenColSwitch; }
    void SetMoveInTimeWhenColSwitch(bool Value) { itsMoveInTimeWhenColSwitch = Value; }
    bool StartDragWhenTimeMoveOutside() const { return fStartDragWhenTimeMoveOutside; }
    void SetStartDragWhenTimeMoveOutside(bool Value) { fStartDragWhenTimeMoveOutside = Value; }
    bool TimeItemAutoScroll() const { return fTimeItemAutoScroll; }
    void SetTimeItemAutoScroll(bool Value) { fTimeItemAutoScroll = Value; }
    bool DragEnable() const { return fDragEnable; }
    void SetDragEnable(bool Value) { fDragEnable = Value; }
    // The drag events of both headers (a press on a caption starts a drag of the header; the
    // application decides what dropping a column means) and their popup menu.
    TStartDragEvent OnHeaderStartDrag() const;
    void SetOnHeaderStartDrag(TStartDragEvent Value);
    TEndDragEvent OnHeaderEndDrag() const;
    void SetOnHeaderEndDrag(TEndDragEvent Value);
    TDragOverEvent OnHeaderDragOver() const;
    void SetOnHeaderDragOver(TDragOverEvent Value);
    TDragDropEvent OnHeaderDragDrop() const;
    void SetOnHeaderDragDrop(TDragDropEvent Value);
    TComponent* HeaderPopupmenu() const;
    void SetHeaderPopupmenu(TComponent* Value);
    bool HeaderTabStop() const { return itsFlippedHeader->TabStop(); }
    void SetHeaderTabStop(bool Value) { itsFlippedHeader->SetTabStop(Value); }
    bool SchemaTabStop() const { return itsTA->TabStop(); }
    void SetSchemaTabStop(bool Value) { itsTA->SetTabStop(Value); }
    TPopupMenu* PopupSchema() const { return itsSchemaPopupMenu; }
    void SetPopupSchema(TPopupMenu* Value) { itsSchemaPopupMenu = Value; }
    // Whether the schedule is on its way out: freed itself, or with its form or a parent (freed
    // by a handler while a call into it was under way, it is destroyed when that call is done).
    bool Destroying() const;

    // ---- events
    THeaderFromColumn OnHeaderFromColumn;
    TOnInitColumnDataObject OnInitColumnDataObject;
    TOnGetDrawingRect OnGetDrawingRect;
    TOnSchemaHintInfo OnSchemaHintInfo;
    TUserDecideColSize OnUserDecideColSize;
    TNotifyEvent OnScalerChange;
    TOnSwitchCol OnSwitchCol;
    TOnChangeDataEntity_SchemaTime OnChangeDataEntity_SchemaTime;
    TOnIsVisible OnIsVisible;
    TOnContentChanged OnContentChanged_SchemaTime;
    TOnSelectionChanged OnSelectionChanged_SchemaTime;
    TNotifyEvent OnSelectionChanged;
    TOnDeleteItem OnDeleteItem_SchemaTime;
    TOnInsertItem OnInsertItem_SchemaTime;
    TOnInfoPush OnValueChanged_SchemaTime;
    TOnBeforeCanEditItem OnBeforeCanEditItem_SchemaTime;
    TOnContentChanged OnContentChanged_Column;
    TOnSelectionChanged OnSelectionChanged_Column;
    TOnDeleteItem OnDeleteItem_Column;
    TOnInsertItem OnInsertItem_Column;
    TOnInfoPush OnValueChanged_Column;
    TOnBeforeCanEditItem OnBeforeCanEditItem_Column;
    TOnCollisionDetected_Schema OnCollisionDetected;
    TNotifyEvent OnTopLeftColumnChange;
    TDrawBackAndForeEvent OnDrawBackground;
    TDrawBackAndForeEvent OnDrawForeground;
    TOnDrawTimeContent OnDrawTimeContent;
    TOnPrintToHdcNewPage OnPrintToHdcNewPage;
    TOnPrintResizeFont OnPrintResizeFont;
    TMouseEvent OnSchemaMouseDown;
    TMouseEvent OnSchemaMouseUp;
    TMouseMoveEvent OnSchemaMouseMove;

    // ---- virtual factories
    virtual TxoDataList* CreateDataList();
    virtual TxoDateScaler* CreateDateScaler();
    virtual TDataListColumns* CreateColumnsCollection();
    virtual TxoDataList2lev* Create2LevList();
    virtual TxoDataEntityClass ClassOfDataEntity_SchemaColumn();
    virtual TxoDataEntityClass ClassOfDataEntity_SchemaTime();

    // ---- interaction (xoSchema_Mouse.cpp)
    // The schema area's mouse handlers; X, Y in its client coordinates.
    void SchemaMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void SchemaMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void SchemaMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    // Selection at a press (onPress) or a release; a press on a selected time defers the
    // decision to the release, so that dragging several selected times keeps them selected.
    void UpdateMultiSelect(TxoDataEntity_SchemaTime* e, TShiftState Shift, bool onPress);
    // Whether (X, Y) lies in a stretch band of e: the start edge (dir true) or the stop edge.
    virtual bool InGrowArea(TxoDataEntity_SchemaTime* e, int X, int Y, bool& dir, TRect& r);
    void CollectMoveRects();
    // An inverted dotted outline on the screen (drawing it again removes it); withInfo shows
    // the dates it stands for.
    virtual void DrawOutline(const TRect& r, bool withInfo, TCanvas* aCanvas);
    void DrawOutlineOfSelected(TPoint offset, TCanvas* aCanvas);
    void HandleLocalDrag(int X, int Y);
    void HandleLocalGrow(int X, int Y);
    void HandleMoveOfSelected(TPoint offset, int X, int Y);
    void HandleMoveOfSelectedFromTimeDiff(TDateTime timeDiff, int colDiff);
    void HandleGrow(TPoint offset);
    void DoScaleStartStopAdjust(int X, int Y);
    void DoColumnAdjust(int X, int Y);
    void StartColumnStepUp();
    void StartColumnStepDown();
    void StopColumnStep();
    void OnColScrollTimer(TObject* Sender);
    void DoMoveInfo(TxoDataEntity_SchemaTime* theTime, TDateTime theStart, TDateTime theLength, int X, int Y);
    // Ends a move or stretch without applying it (for the application's mouse handlers).
    void MouseMoveModeCancel();
    void HandleDataEntityPopup(TxoDataEntity_SchemaTime* e, const TRect& r);
    bool Moving() const { return itsLocalDrag; }
    bool Stretching() const { return itsLocalGrow; }
    TxoDataEntity* PopupSelectedDataEntity() const { return itsPopupSelectedDataEntity; }
    TDateTime MouseDownDateTime() const { return itsMouseDownDateTime; }
    TTimer* ColScrollTimer() const { return fColScrollTimer.get(); }
    THintWindow* HintWindow() const { return itsHintWindow; }
    THintWindow* ShowMeBigWindow() const { return itsShowMeBigWindow; }
    TTimer* ShowMeBigTimer() const { return itsShowMeBigTimer.get(); }
    TTimer* HideShowMeBigTimer() const { return itsHideShowMeBigTimer.get(); }
    // The enlarged view of the time under the hovered point, and its hiding.
    void DoShowMeBig(TObject* Sender = nullptr);
    void DoHideShowMeBig(TObject* Sender = nullptr);
    // Key handling of the schema area after its own: moves with Ctrl, selection without.
    virtual void SchemaKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);

protected:
    virtual void InitializeInConstructor();
    virtual void Initialize();
    void Resize() override;

    virtual void _OnContentChanged(TxoDataList* theDataList);
    virtual void _OnSelectionChanged(TxoDataList* theDataList, TxoDataEntity* theDataEntity);
    virtual void _OnDeleteItem(TxoDataEntity* theDataEntity);
    virtual void _OnInsertItem(TxoDataEntity* theDataEntity);
    virtual void _OnInfoPush(TxoDataEntity* theDataEntity);
    virtual void _OnBeforeCanEditItem(TxoDataEntity* theDataEntity);

private:
    friend class TDataListColumns;
    friend class TxoDataEntity_SchemaColumn;
    friend class TxoPrintSchema;
    void InvalidateTA();
    // Raises an event of the application (raise calls the handler) under a hold on the schedule
    // and answers whether the schedule is still there: false once the handler freed it, or its
    // form. The caller then unwinds at once, touching nothing of the schedule and raising
    // nothing more. Every event the schedule raises goes through here.
    template <class F> bool Raise(F&& raise) {
        xo::TComponentHold hold(this);
        raise();
        return !hold.Freed() && !Destroying();
    }
    // Whether theDataEntity is shown (IsVisible, when asked for) and has a drawing rectangle r.
    // False as well when one of the application's handlers removed it meanwhile: the caller
    // must not touch it then.
    bool ShownRect(TxoDataEntity_SchemaTime* theDataEntity, TRect& r, bool checkVisible = true);
    // The layer's index among the layers, for the layout key.
    int LayerIndexOf(TxoDataList* layer) const;
    // Calls visit(time, layerIndex) for every loaded time of every layer, layer 0 first.
    void ForEachTime(const std::function<void(TxoDataEntity_SchemaTime*)>& visit);
    // Gives every loaded time the column index renumber answers for its own, without a change
    // notification: columns were removed, inserted or moved, and each time stays with its
    // column. A time left without one (-1) is not drawn, hit or laid out with a column.
    void RenumberTimeColumns(const std::function<int(int)>& renumber);
    void MissingLayer(TxoExposable* theCaller, int theIndex, bool& theFixable);

    bool fDragEnable = false;
    bool fCurrentlyUpdatingScroller = false;
    bool fStartDragWhenTimeMoveOutside = false;
    int fLatestKnownScalerWidth = 0;
    int fLatestKnownScalerHeight = 0;
    // The view a pending scaler width or height was given for: it applies to that view.
    bool fScalerWidthForFlipView = false;
    bool fScalerHeightForFlipView = false;
    bool fTodayLineOnOff = false;
    TColor fTodayLineColor = 0;
    bool fTimeItemAutoScroll = true;
    TxoDateScaler* itsScaler = nullptr;
    TXYSizer* itsXYSizer = nullptr;
    THeaderControl_MouseControl* itsHeader = nullptr;
    TDrawGrid_Schema* itsFlippedHeader = nullptr;
    TxoOffscreenPaint_Schema* itsTA = nullptr;
    TxoDataList2lev* itsxoLayers = nullptr;
    TUpDown_Schema* itsColumnUpDown = nullptr;
    TScrollVisibility itsScrollVisibility = svWhenNeeded;
    TxoDataEntity_SchemaColumn* itsMouseDownColumn = nullptr;
    TxoDataEntity* itsMouseDownDataEntity = nullptr;
    TPopupMenu* itsSchemaPopupMenu = nullptr;
    TDataListColumns* itsDataListColumns = nullptr;
    TColor itsBackColor = 0x008000;
    TColor itsPyjamasColor = 0x008080;
    std::unique_ptr<TBitmap> itsPyjamasBitMap;
    bool itsStartSnapONOFF = true;
    bool itsLengthSnapONOFF = true;
    TDateTime itsStartSnap = 0;
    TDateTime itsLengthSnap = 0;
    bool itsShowBigONOFF = true;
    bool itsResizeAllCol = true;
    bool itsCollisionDetectBetweenDataList = false;
    bool itsCollisionDetect = true;
    bool itsFlipView = false;
    TPoint itsQuadPoint;
    TPoint itsFlippedQuadPoint;
    bool itsDrawShortLines = false;
    TTimeDistinctGenericThread* itsTimeDistinctGenericThread = nullptr;
    std::unique_ptr<TxoListController> itsSchemaTimeListController;
    std::unique_ptr<TxoListController> itsColumnsListController;
    bool itsMoveInTimeWhenColSwitch = false;
    TxoDataEntity* itsActiveDataEntity = nullptr;
    std::unique_ptr<TFont> fTextFont1;
    std::unique_ptr<TFont> fTextFont2;
    std::unique_ptr<TFont> fTextFont3;
    TDrawLayerArray itsDrawLayerArray;
    bool itsWaitForAllValues = false;

    // Interaction.
    bool itsLocalDrag = false;
    bool itsLocalEraseOutline = false;
    TPoint itsLocalMouseDownStart;
    TPoint itsLocalMouseDownOffset;
    TDateTime itsMouseDownDateTime = 0;
    bool itsDeferedSelection = false;
    bool itsLocalGrow = false;
    TxoDataEntity_SchemaTime* itsLocalGrowDataEntity = nullptr;
    bool itsLocalGrowDir = false;
    TRect itsLocalGrowRect;
    TRect itsLocalGrowOrgRect;
    TxoDataEntity* itsPopupSelectedDataEntity = nullptr;
    TxoSchema_ComBasicHintWindow* itsHintWindow = nullptr;
    TxoSchema_ComBasicHintWindow* itsShowMeBigWindow = nullptr;
    std::unique_ptr<TTimer> itsShowMeBigTimer;
    std::unique_ptr<TTimer> itsHideShowMeBigTimer;
    TPoint itsShowMeBigXY{-1, -1};
    TxoDataEntity_SchemaTime* itsShowMeBigDataEntity = nullptr;
    std::unique_ptr<TTimer> fColScrollTimer;
    bool fColScrollUp = false;
    std::vector<TRect> fMoveRectsArray;
    bool fAutoScrollHasBeenAppliedDuringMove = false;
    bool itsMouseMoveCancelCalled = false;
    void EndMoveAndGrow();

    // Our own bookkeeping.
    bool fDestroying = false;
    bool fInitialized = false;
    TDateTime fToday = 0;
    int fPaintCount = 0;
    // The scaler's window as last handed on to ScaleChanged.
    TDateTime fSeenScalerStart = 0;
    TDateTime fSeenScalerStop = 0;
    int fSeenScalerLength = -1;
    // The text style the area's canvas holds during a paint (-1: unknown); setting a font
    // costs more than drawing a short text, and most texts share one style.
    int fCanvasTextStyle = -1;
};

// The published form of the component.
class TxoSchema : public TxoSchema_ComBasic {
public:
    using TxoSchema_ComBasic::TxoSchema_ComBasic;
    String ClassName() const override { return "TxoSchema"; }
};
