// The Gantt chart: a tree of rows on the left, a date scale above the Gantt area on the right,
// and in every row time items (bars with a start and a stop) drawn in one of nine shapes with
// their texts.
//
//   auto* gantt = new TxoGant(form);
//   gantt->SetParent(form);
//   gantt->SetAlign(alClient);
//   TxoDataEntity_Tree* node = gantt->AddRootDataEntityTree();   // the tree's insert makes the row
//   node->SetText("Design");
//   TxoDataEntity_Stint* item = gantt->AddStint(node, 0);         // layer 0 of that row
//   item->SetStart(EncodeDate(2027, 1, 4));
//   item->SetStop(EncodeDate(2027, 1, 8));
//   item->SetColor(0x40A0F0);
//   item->TextCollection()->AddText("Design", 3, 1, 1);
//   item->DoInfoPush();                                           // tells the chart
//
// The unit is one class split by concern: xoGant_Rows.cpp (rows and the row list),
// xoGant_Items.cpp (time items and the component's operations on them), xoGant_Component.cpp
// (construction, children, properties), xoGant_Paint.cpp (the Gantt area's paint),
// xoGant_TimeDraw.cpp (the shapes).
#pragma once

#include "foundation/xoOffscreenPaint.h"
#include "grid/xoGrid.h"
#include "gantt/xoStintItemTexts.h"
#include "gantt/xoPtrMultiIndex.h"
#include "model/xoDataEntityPack.h"
#include "model/xoWatch.h"
#include "platform/plStdCtrls.h"
#include "scaler/xoScaler.h"
#include "tree/xoTree.h"

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class TxoDateScaler;
class TxoDataEntity_GridTreeNode;
class TxoGant_ComBasic;
class TGantRow;
class TGantRowList;
class TGantTree;
class TxoDataList_GantRow;
class TCustomImageList;
class TTimeDistinctGenericThread;
class TxoSplitter;
namespace xo {
class TGantAlive;
}

// ---- Time items -----------------------------------------------------------------------------
// Shapes of a time item (how each is drawn: TxoTimeDraw).
enum TStintStyle : uint8_t { stsSquare, stsSpan, stsUser, stsLine, stsLineWEnd, stsWave, stsRomb, stsImage, stsPipe };

// A bar of a Gantt row. Setters only store: callers push a change with DoInfoPush.
class TxoDataEntity_Stint : public TxoDataEntity {
public:
    TxoDataEntity_Stint() = default;

    TDateTime Start() const { return fStartDateTime; }
    void SetStart(TDateTime Value) { fStartDateTime = Value; }
    TDateTime Stop() const { return fStopDateTime; }
    void SetStop(TDateTime Value) { fStopDateTime = Value; }
    // The row of the item's layer; none for an item without a list.
    TGantRow* Row() const;
    TStintStyle Style() const { return fStyle; }
    void SetStyle(TStintStyle Value) { fStyle = Value; }
    TColor Color() const { return fColor; }
    void SetColor(TColor Value) { fColor = Value; }
    int TopInset() const { return fTopInset; }
    void SetTopInset(int Value) { fTopInset = Value; }
    int BottomInset() const { return fBottomInset; }
    void SetBottomInset(int Value) { fBottomInset = Value; }
    // Above 0: a marker this many pixels wide centred on Start; else a Start-to-Stop bar.
    int FixedSize() const { return fFixedSize; }
    void SetFixedSize(int Value) { fFixedSize = Value; }
    int ImageIndex() const { return fImageIndex; }
    void SetImageIndex(int Value) { fImageIndex = Value; }
    // 0: the whole row band; n >= 1: the n-th slice of the row.
    int SubCol() const { return fSubCol; }
    void SetSubCol(int Value) { fSubCol = Value; }
    // The item's texts; made when the item joins a row, none before.
    TxoTimeItemTextCollection* TextCollection() const { return fTimeItemTextCollection.get(); }
    bool IsResizable() const { return fFixedSize <= 0; }

protected:
    ~TxoDataEntity_Stint() override;

private:
    friend class TxoGant_ComBasic;
    TDateTime fStartDateTime = 0;
    TDateTime fStopDateTime = 0;
    TStintStyle fStyle = stsSquare;
    TColor fColor = 0;
    int fTopInset = 0;
    int fBottomInset = 0;
    int fFixedSize = 0;
    int fImageIndex = 0;
    int fSubCol = 0;
    std::unique_ptr<TxoTimeItemTextCollection> fTimeItemTextCollection;
};

// Checked cast: raises Exception "Invalid class typecast" for an object that is not a time
// item (none stays none).
TxoDataEntity_Stint* TimeDataEntity(TObject* obj);

// One layer of a row: a data list of time items.
class TxoDataList_GantRow : public TxoDataList {
public:
    TxoDataList_GantRow() = default;
    TGantRow* Row() const { return fRow; }
    void CleanForFree() override;

protected:
    ~TxoDataList_GantRow() override = default;

private:
    friend class TGantRow;
    TGantRow* fRow = nullptr;
};

// ---- Rows -----------------------------------------------------------------------------------
// Layers that can be given a slice of their own (DataListOnSubCol). Layers from this index
// on always draw in the whole row band, whatever slicing is set.
constexpr int kGantRowSliceLayers = 10;
// Layers a row makes on demand. A row's missing layers are made up to the one asked for, so an
// absurd index would make millions of lists: beyond this bound the layer is refused.
constexpr int kGantRowMaxLayers = 4096;

// One row of the chart: the layers of time items of one tree node (tree mode) or grid-tree
// node (grid mode), and the row's band in Gantt-area pixels.
class TGantRow : public TxoExposable {
public:
    TGantRow(TGantRowList* theGantRowList, TxoDataEntity_Tree* theTreeNode,
             TxoDataEntity_GridTreeNode* theDataEntity_GridTreeNode);
    void CleanForFree() override;

    // Appends a new, empty layer and answers it.
    TxoDataList_GantRow* AddDataList();
    // The layer at index, made (with the layers before it) when missing; none for a negative
    // index. Raises Exception "Layer index out of range" for a missing layer at or beyond
    // kGantRowMaxLayers.
    TxoDataList_GantRow* Layer(int index);
    int LayerCount() const;

    // Tree mode: the tree node is shown; grid mode: the node's line is on screen and visible.
    virtual bool GetVisible();
    bool Visible() { return GetVisible(); }

    // Refreshes the row's band from the left-hand view (run by the area's paint).
    void UpdateRect();
    // The band from the last refresh; (-1, -1, -1, -1) when the row is not on screen.
    TRect GetRect();
    TRect Rect() { return GetRect(); }
    // Pixels of the item's start and end along the area (always succeeds).
    void XStartStopFromDataEntity(TxoDataEntity_Stint* theDataEntity, int& x1, int& x2);
    // The item's band inside the row (its slice); false when the row is off screen or hidden.
    bool YStartStopFromDataEntity(TxoDataEntity_Stint* theDataEntity, int& y1, int& y2);
    // The item's rectangle in Gantt-area pixels; false when it has none.
    bool RectFromDataEntity(TxoDataEntity_Stint* theDataEntity, TRect& theRect);
    // The item drawn on top at the point (layers from DrawLayerStart); none if there is none.
    TxoDataEntity_Stint* FindDataEntityFromXY(int X, int Y);
    TxoDataEntity_Stint* FindDataEntityFromX(int X);
    // Draws the row's visible items through the component, layers from DrawLayerStart.
    void DrawContent();

    // Slicing of the row band: n slices (0 or 1: none), and the slice of layer theDataListIndex.
    void SetUseSubCols(int n);
    // Layers 0..9 can be given a slice; for other layers (and negative slices) this does nothing.
    void DataListOnSubCol(int theDataListIndex, int theSubColIndex);
    int GetDrawLayerStart() const { return fDrawLayerStart; }
    void SetDrawLayerStart(int Value);
    int DrawLayerStart() const { return fDrawLayerStart; }

    // ---- sub-row layout (collision detection)
    // Asks for a new layout once the main thread is idle (a burst of changes costs one);
    // nothing while collision detection is off.
    void UpdateSubColumns();
    // The deferred start: snapshots the visible items and starts a layout job, or pauses the
    // row when the jobs alive have reached their limit.
    void UpdateSubColumnsAsync(TObject* Sender);
    // The job's result, on the main thread: every item's SubCol and the row's sub-row count.
    void TimeDistinctThreadDone(TObject* Sender);
    void SetCollisionDetection(bool Value);
    void SetCollisionDetectionPause(bool pause);
    // Releases the running job; resumes paused rows when few jobs are left.
    void CleanUpThread();
    TTimeDistinctGenericThread* TimeDistinctGenericThread() const { return fTimeDistinctGenericThread; }

    // ---- properties
    bool DataListOnSubColUse() const { return fDataListOnSubColUse; }
    void SetDataListOnSubColUse(bool Value) { fDataListOnSubColUse = Value; }
    TxoGant_ComBasic* Gant() const { return fGant; }
    TxoDataList2lev* DataLists() const { return fDataListList; }
    TxoDataEntity_Tree* TreeNode() const { return fTreeNode; }
    TxoDataEntity_GridTreeNode* GridTreeNode() const { return fGridTreeNode; }
    TGantRowList* GantRowList() const { return fGantRowList; }
    bool CollisionDetection() const { return fCollisionDetection; }
    bool CollitionDetection() const { return fCollisionDetection; }
    void SetCollitionDetection(bool Value) { SetCollisionDetection(Value); }
    bool CollisionDetectionBetweenLayers() const { return fCollisionDetectionBetweenLayers; }
    void SetCollisionDetectionBetweenLayers(bool Value) { fCollisionDetectionBetweenLayers = Value; }
    bool CollitionDetectionBetweenLayers() const { return fCollisionDetectionBetweenLayers; }
    void SetCollitionDetectionBetweenLayers(bool Value) { SetCollisionDetectionBetweenLayers(Value); }
    bool CollisionDetectionPause() const { return fCollisionDetectionPause; }
    bool DragEnable() const { return fDragEnable; }
    void SetDragEnable(bool Value) { fDragEnable = Value; }
    bool TimeItems_CanMove() const { return fTimeItems_CanMove; }
    void SetTimeItems_CanMove(bool Value) { fTimeItems_CanMove = Value; }
    bool TimeItems_CanChangeRow() const { return fTimeItems_CanChangeRow; }
    void SetTimeItems_CanChangeRow(bool Value) { fTimeItems_CanChangeRow = Value; }
    bool TimeItems_CanResize() const { return fTimeItems_CanResize; }
    void SetTimeItems_CanResize(bool Value) { fTimeItems_CanResize = Value; }
    TColor TimeItems_SelectionColor() const { return fTimeItems_SelectionColor; }
    void SetTimeItems_SelectionColor(TColor Value) { fTimeItems_SelectionColor = Value; }
    bool Time_ItemsHasSelectHandles() const { return fTime_ItemsHasSelectHandles; }
    void SetTime_ItemsHasSelectHandles(bool Value) { fTime_ItemsHasSelectHandles = Value; }
    bool Time_ItemsHasFocusRect() const { return fTime_ItemsHasFocusRect; }
    void SetTime_ItemsHasFocusRect(bool Value) { fTime_ItemsHasFocusRect = Value; }
    int SubColCount() const { return fNumOfSubCols; }
    int IncreaseRowHeightOnCollision_SuggestedHeightPerItem() const {
        return fIncreaseRowHeightOnCollision_SuggestedHeightPerItem;
    }
    void SetIncreaseRowHeightOnCollision_SuggestedHeightPerItem(int Value) {
        fIncreaseRowHeightOnCollision_SuggestedHeightPerItem = Value;
    }
    bool IncreaseRowHeightOnCollision() const { return fIncreaseRowHeightOnCollision; }
    void SetIncreaseRowHeightOnCollision(bool Value) { fIncreaseRowHeightOnCollision = Value; }

protected:
    ~TGantRow() override;
    // Appends layers until theIndex exists (the layer list's missing-index handler).
    void MissingIndex(TxoExposable* theCaller, int theIndex, bool& theFixable);

private:
    friend class TGantRowList;
    friend class TGantRowIndex;
    friend class TxoGant_ComBasic;
    // The slice (0-based) of the item, or -1 for the whole band.
    int SliceOf(TxoDataEntity_Stint* theDataEntity);
    // Withdraws a pending layout request and releases the job.
    void WithdrawLayout();
    void SetRect(const TRect& r);

    bool fDragEnable = false;
    TxoDataEntity_GridTreeNode* fGridTreeNode = nullptr;
    bool fTimeItems_CanMove = true;
    bool fTimeItems_CanChangeRow = true;
    bool fTimeItems_CanResize = true;
    TColor fTimeItems_SelectionColor = 0;
    bool fTime_ItemsHasSelectHandles = true;
    bool fTime_ItemsHasFocusRect = true;
    bool fCollisionDetectionPause = false;
    bool fDataListOnSubColUse = true;
    TxoDataList2lev* fDataListList = nullptr;
    TxoDataEntity_Tree* fTreeNode = nullptr;
    TGantRowList* fGantRowList = nullptr;
    TxoGant_ComBasic* fGant = nullptr;
    int fDrawLayerStart = 0;
    TRect fRect{-1, -1, -1, -1};
    int fNumOfSubCols = 0;
    int fDataListIndexSubColArray[kGantRowSliceLayers] = {};
    bool fCollisionDetection = false;
    bool fCollisionDetectionBetweenLayers = false;
    TTimeDistinctGenericThread* fTimeDistinctGenericThread = nullptr;
    int fIncreaseRowHeightOnCollision_SuggestedHeightPerItem = 0;
    bool fIncreaseRowHeightOnCollision = false;

    // Bookkeeping of our own: the position in the row list, the paint whose rectangle fRect
    // holds, and whether the row is in the component's list of rows on screen.
    int fListIndex = -1;
    uint64_t fRectGeneration = 0;
    bool fOnScreen = false;
    // Set while OnBeforeFreeGantRow runs for this row: a RemoveRow from inside the handler frees
    // the row without announcing it again.
    bool fRemovalAnnounced = false;
    // Rows are watched (xo::TWatch<TGantRow>) across the application's callbacks, which may
    // free them.
    template <class> friend class xo::TWatch;
    xo::TWatchAnchor fWatchAnchor;
};

using TUserCreateGantRow = std::function<void(TGantRowList* theGantRowList, TxoDataEntity_Tree* theNode,
                                              TxoDataEntity_GridTreeNode* theDataEntity_GridTreeNode,
                                              TGantRow*& result)>;
using TGantRowNotify = std::function<void(TGantRowList* theGantRowList, TGantRow* theGantRow)>;

// Rows by the node they show, several rows per node allowed; no allocation per row, so a plan
// of 100,000 rows is indexed in one array.
class TGantRowIndex {
public:
    void Add(const void* key, TGantRow* row) { fIndex.Add(key, row); }
    // Drops that pair; nothing when it is not there.
    void Remove(const void* key, TGantRow* row) { fIndex.Remove(key, row); }
    // Of the rows of key, the one first in the row list; none for none.
    TGantRow* First(const void* key) const;
    void Clear() { fIndex.Clear(); }

private:
    xo::TPtrMultiIndex<TGantRow*> fIndex;
};

// The component's rows in insertion order, with lookups by node.
class TGantRowList : public TxoExposable {
public:
    explicit TGantRowList(TxoGant_ComBasic* theGant);
    void CleanForFree() override;

    int Count() const { return int(fList.size()) - fHoles; }
    // None outside 0..Count-1.
    TGantRow* GetGantRow(int index) const;
    TGantRow* Items(int index) const { return GetGantRow(index); }
    // Makes the row of a node (through OnUserCreateGantRow or CreateRow), appends it, raises
    // OnAfterAddGantRow and answers the row.
    TGantRow* AddRow(TxoDataEntity_Tree* theNode, TxoDataEntity_GridTreeNode* theDataEntity_GridTreeNode);
    // Frees the row of whichever node is given (the tree node first); nothing for an unknown node.
    void RemoveRow(TxoDataEntity_Tree* theNode, TxoDataEntity_GridTreeNode* theDataEntity_GridTreeNode);
    // The first row (in list order) of the current mode whose band has Top < y < Bottom.
    TGantRow* FindRowFromY(int theYCoord);
    TGantRow* FindRowFromTreeNode(TxoDataEntity_Tree* node) const;
    TGantRow* FindRowFromGridNode(TxoDataEntity_GridTreeNode* node) const;
    TGantRow* FindRowFromUntypedNode(TObject* node) const;
    // The last row whose node has that user reference; none if none.
    TGantRow* FindRowFromTreeNodeDataEntityUserReference(void* theUserReference) const;
    TxoGant_ComBasic* Gant() const { return fGant; }

protected:
    ~TGantRowList() override;

private:
    friend class TGantRow;
    friend class TxoGant_ComBasic;
    void Detach(TGantRow* row);
    // Closes the holes that removed rows left.
    void Compact() const;

    TxoGant_ComBasic* fGant = nullptr;
    // In insertion order; a removed row leaves a hole (none) until the next look-up by index.
    mutable std::vector<TGantRow*> fList;
    mutable int fHoles = 0;
    // Lookups by node, kept with the list: a plan of 100,000 rows must not be scanned per row.
    TGantRowIndex fByTreeNode;
    TGantRowIndex fByGridNode;
};

// ---- The tree on the left -------------------------------------------------------------------
class TGantTree : public TxoTree_ComBasic {
public:
    TGantTree(TComponent* theOwner, TxoGant_ComBasic* theGant);
    String ClassName() const override { return "TGantTree"; }
    TxoGant_ComBasic* Gant() const { return fGant; }
    // Every node has a row: a childless node gets no placeholder child, which would show as
    // a row without a Gantt row.
    bool NeedsDummyNode(TxoDataEntity_Tree* theDataEntity) override;
    ~TGantTree() override;

    // ---- the external vertical scroll bar (the tree's own bar is off)
    TScrollBar* VertScrollExternal() const { return fVertScrollExternal; }
    // Unhooks the previous bar's scroll event and hooks the new bar's.
    void SetVertScrollExternal(TScrollBar* Value);
    // Queues a check of the tree's scroll state once the main thread is idle.
    void ExternalScrollOutOfDate();
    // Copies the tree's scroll state to the external bar (not while the user drags it).
    void UpdateExternalScroll(TObject* Sender);
    // The bar's scroll event: the node at row ScrollPos becomes the top row.
    void OnExternalScroll(TObject* Sender, TScrollCode ScrollCode, int& ScrollPos);
    // Moves the current node to the previous (delta < 0) or next (delta > 0) visible node and
    // makes it the single selection; the top row becomes current when there is none.
    void Scroll(int delta);
    // When the selected node changed since the last call: remember it (forgotten again when
    // the node has no row) and tell the registered tab sheets (ChangeInTree).
    void RefreshSelection();

protected:
    void _InsertItem(TxoDataEntity* theDataEntity) override;
    void _DeleteItem(TxoDataEntity* theDataEntity) override;
    void _OnVisibleChanged(TxoDataEntity* theDataEntity) override;
    void WndProc(TMessage& Message) override;
    // The tree's own handling, then the component hears of it.
    void Change(TTreeNode* Node) override;
    void Expand(TTreeNode* Node) override;
    void Collapse(TTreeNode* Node) override;

private:
    TxoGant_ComBasic* fGant;
    TScrollBar* fVertScrollExternal = nullptr;
    TScrollInfo fLastScrollInfo{};
    bool fVertScrolling = false;
    TTreeNode* fLastSelected = nullptr;
};

// ---- Links ----------------------------------------------------------------------------------
// How a link is drawn: a connector bent through the horizontal middle with an open head; one
// that leaves the owner horizontally and drops onto the target's top or bottom edge with a filled
// head; or by the application (OnUserDrawLinks).
enum TLinkStyle : uint8_t { tlsDefault, tlsMSProject, tlsUserDraw };
// Which ends the connector joins: chosen by position, start to start, start to finish, finish to
// start, finish to finish.
enum TLinkStartFinishOption : uint8_t { tlsfNormal, tlsfSS, tlsfSF, tlsfFS, tlsfFF };
// When a link is drawn: one end in view, both ends in view, or whenever an end has a position.
enum TLinkShow : uint8_t { lsOneEndVisible, lsBothEndsVisible, lsAlways };

namespace xo {
struct TGantLinkIndex;
struct TGantLinkIndexFree {
    void operator()(TGantLinkIndex* p) const;
};
struct TGantLinkListFree {
    void operator()(TxoDataList* p) const;
};
} // namespace xo

// A dependency arrow from one time item (its owner) to another. It refers to both items without
// owning them; deleting either item deletes the link.
class TxoDataEntity_Link : public TxoDataEntity {
public:
    TxoDataEntity_Link() = default;
    // The item the link starts from; none once that item has been freed.
    TxoDataEntity_Stint* LinkOwner() const { return fLinkOwnerAlive ? fLinkOwner : nullptr; }
    void SetLinkOwner(TxoDataEntity_Stint* Value);
    // The item the link points to; none once that item has been freed.
    TxoDataEntity_Stint* LinkedTo() const { return fLinkedToAlive ? fLinkedTo : nullptr; }
    void SetLinkedTo(TxoDataEntity_Stint* Value);
    TLinkStyle LinkStyle() const { return fLinkStyle; }
    void SetLinkStyle(TLinkStyle Value) { fLinkStyle = Value; }
    TColor LinkColor() const { return fLinkColor; }
    void SetLinkColor(TColor Value) { fLinkColor = Value; }
    int LinkPenWidth() const { return FLinkPenWidth; }
    void SetLinkPenWidth(int Value) { FLinkPenWidth = Value; }
    TLinkStartFinishOption StartFinishOption() const { return fStartFinishOption; }
    // Stores the value and repaints the Gantt area of the owner's row.
    void SetStartFinishOption(TLinkStartFinishOption Value);

private:
    friend class TxoGant_ComBasic;
    friend struct xo::TGantLinkIndex;
    TxoGant_ComBasic* Gant() const;
    TLinkStartFinishOption fStartFinishOption = tlsfNormal;
    // The ends as given, the keys of the component's index of links by item; the watches read
    // none once an end is freed (an item of another chart may go without this chart hearing).
    TxoDataEntity_Stint* fLinkOwner = nullptr;
    TxoDataEntity_Stint* fLinkedTo = nullptr;
    xo::TWatch<TxoDataEntity> fLinkOwnerAlive;
    xo::TWatch<TxoDataEntity> fLinkedToAlive;
    TLinkStyle fLinkStyle = tlsDefault;
    TColor fLinkColor = 0;
    int FLinkPenWidth = 0;
};

// ---- The Gantt area -------------------------------------------------------------------------
class TxoOffscreenPaint_GA : public TxoOffscreenPaint {
public:
    TxoOffscreenPaint_GA(TComponent* AOwner, TxoGant_ComBasic* theGantt);
    String ClassName() const override { return "TxoOffscreenPaint_GA"; }
    void PossibleScroll(TScrollDirection direction) override;
    TxoGant_ComBasic* Gantt() const { return fGantt; }

protected:
    // The base's key handling, then the component's navigation between items.
    void KeyDown(uint16_t& Key, TShiftState Shift) override;
    // Notes that a screen paint has just cleared the bitmap in the area's colour.
    void OffscreenPaint() override;

private:
    friend class TxoGant_ComBasic;
    TxoGant_ComBasic* fGantt;
    bool fCleared = false;
};

// ---- Shapes ---------------------------------------------------------------------------------
// The drawing routines of the nine shapes, selection handles and images. Never instantiated.
class TxoTimeDraw {
public:
    TxoTimeDraw() = delete;
    // R, except that a rectangle from below -500 to beyond 2000 is cut to -500..2000.
    static TRect W95Safe(const TRect& R);
    static void DrawTime(TCanvas* aCanvas, TColor C, const TRect& R);
    static void DrawPipe(TCanvas* aCanvas, TColor C, const TRect& R);
    static void CoolOutline(TCanvas* aCanvas, TColor C, const TRect& R, double yScale);
    static void DrawTimeHollow(TCanvas* aCanvas, TColor C, const TRect& R);
    static void LineOutline(TCanvas* aCanvas, TColor C, const TRect& R, bool withEndPieces, double yScale);
    static void WaveOutline(TCanvas* aCanvas, TColor C, const TRect& R);
    static void RombOutline(TCanvas* aCanvas, TColor C, const TRect& R);
    static void DoSelectContent(TCanvas* aCanvas, const TRect& R, TColor C);
    static void DrawImage(TCanvas* aCanvas, TCustomImageList* images, int index, const TRect& R, bool stretchDraw);
};

// ---- The component --------------------------------------------------------------------------
// Lines at the scale's long marks are drawn in the desktop's system colour (index 1); on this
// platform that is a dark grey, which reads on both light and dark backgrounds.
constexpr TColor kGantLongLineColor = 0x606060;

using TOnUserDrawTime =
    std::function<void(TxoGant_ComBasic* theGant, TxoDataEntity_Stint* theDataEntity, TCanvas* theCanvas, const TRect& theRect)>;
using TOnUserDrawContent = std::function<void(TxoGant_ComBasic* theGant, const TRect& aRect, TCanvas* theCanvas)>;
using TOnChangeDataEntity_Stint = std::function<void(TxoGant_ComBasic* theGant, TxoDataEntity_Stint* theDataEntity)>;
using TOnScalerChange = std::function<void(TxoGant_ComBasic* theGant, TDateTime theStart, TDateTime theStop)>;
using TOnVirtualLoad_Stint = std::function<void(TxoGant_ComBasic* theGant, TxoDataEntity* theDataEntity)>;
using TOnVirtualUnLoad_Stint =
    std::function<void(TxoGant_ComBasic* theGant, TxoDataEntity* theDataEntity, bool& CanUnload)>;
using TOnCollisionDetected =
    std::function<void(TxoGant_ComBasic* theGant, TxoDataEntity_Stint* theDataEntity, int theNewSubColPosition)>;
using TOnPrintResizeFontGant = std::function<void(TObject* caller, int& FontSize, bool& DefaultResize)>;
using TOnRealignScrollbar =
    std::function<void(TxoGant_ComBasic* theGant, int Position, int Min, int Max, int PageSize, bool Enabled)>;
// Raised before every page of a page-by-page print (TxoPrintGantt): the handler may set the
// page's bottom and right limits (device pixels), HdcToUseOnNewPage to the page's context,
// print without output (render false) or stop (goahead false).
using TOnPrintToHdcNewPageGant = std::function<void(TxoGant_ComBasic* theGant, int aPageNo, int& pageHeight,
                                                    int& pageWidht, bool& goahead, bool& render)>;
using TOnUserDrawLinks = std::function<void(TxoGant_ComBasic* theGant, TxoDataEntity_Link* theDataEntity_Link,
                                            TCanvas* theCanvas, TPoint theStart, TPoint theStop)>;

// ---- Mouse and keys on the Gantt area (xoGant_Mouse.cpp, xoGant_Drag.cpp, xoGant_Keys.cpp)
// What a drag with the left button does. Scoped: the grid view has an unscoped mmNone of its own.
enum class TGantMouseMoveMode : uint8_t { mmNone, mmMove, mmCopy, mmGrowLeft, mmGrowRight, mmDependency };
// smDependency: the next press on an item starts drawing a dependency from it.
enum TGantStickyMode : uint8_t { smNone, smDependency };
// Which ways the chart scrolls by itself while an item is dragged near or past its edges.
enum TTimeItemAutoScroll : uint8_t { ttiaHorzAndVert, ttiaHorz, ttiaVert, ttiaNone };
class TSnapHandler;
class TGraphHintWindow;
class TTimer;
namespace xo {
struct TGantSnapFree {
    void operator()(TSnapHandler* p) const;
};
struct TGantTimerFree {
    void operator()(TTimer* p) const;
};
} // namespace xo
// A selected item and its rectangle when a move or copy started.
struct TDrawRect {
    TRect Rect;
    xo::TWatch<TxoDataEntity> DataEntity;
};
using TOnGantItemEvent = std::function<void(TxoGant_ComBasic* theGant, TxoDataEntity_Stint* theDataEntity)>;
// theObject none: times of a dragged outline; else the item's own times.
using TOnHintInfo = std::function<void(TObject* theObject, TDateTime theStart, TDateTime theStop, TDateTime theLength)>;
using TOnDependencyAction = std::function<void(TxoDataEntity_Stint* theFirst, TxoDataEntity_Stint* theSecond)>;
using TOnTimeChangeRow = std::function<void(TxoGant_ComBasic* theGant, TxoDataEntity_Stint* theDataEntity, TGantRow* theRow,
                                            TGantRow* theNewRow, TDateTime theStartDate, TDateTime theStopDate)>;
// Answers the layer of the row that the arrow keys walk.
using TOnKeyNavigateDataList = std::function<int(TxoGant_ComBasic* theGant, TGantRow* theGantRow)>;

// ---- Tab sheets (xoGant_Tabs.cpp) ----------------------------------------------------------
// The row of the tree's (or grid's) current node, none when there is none.
using TChangeInTreeNotify = std::function<void(TGantRow* theGantRow)>;
using TTabSheetChanging = std::function<void(TObject* Sender, bool& AllowChange)>;
// A tab sheet added with AddTabSheet and its callbacks. TabSheet becomes none when the
// sheet is freed before the component.
class TMyContainer : public TObject {
public:
    TChangeInTreeNotify Notify;
    TTabSheetChanging NotifyChanging;
    TTabSheet* TabSheet = nullptr;
    TNotifyEvent NotifyShow;
    TNotifyEvent NotifyHide;
};
using TOnAlignNeed = std::function<void(TObject* caller, TDateTime theStart, TDateTime theStop, int theWidth)>;
using TOnGridTopLeftChanged = std::function<void(TObject* Sender)>;

class TxoGant_ComBasic : public TCustomPanel {
public:
    explicit TxoGant_ComBasic(TComponent* AOwner);
    // For descendants that override the factories of the children (CreateDateScaler,
    // CreateTree, CreateRowList, CreateDataList3Lev): a constructor cannot reach a
    // descendant's overrides, so such a descendant constructs with this tag and calls
    // InitializeInConstructor() at the end of its own constructor.
    struct TDeferInitialize {};
    TxoGant_ComBasic(TComponent* AOwner, TDeferInitialize);
    ~TxoGant_ComBasic() override;
    String ClassName() const override { return "TxoGant_ComBasic"; }
    void Repaint() override;

    // ---- rows and nodes
    // A new root node of the tree (its row is made by the tree's insert handler).
    TxoDataEntity_Tree* AddRootDataEntityTree();
    // A new child of theOwningNode (a root for none).
    TxoDataEntity_Tree* AddDataEntityTree(TxoDataEntity_Tree* theOwningNode);
    // Whether the row belongs to the left-hand view that is shown.
    bool RowTypeCheckOK(TGantRow* row) const;
    // Grid mode: the row of the grid's current node; tree mode: of the tree's current node.
    TGantRow* GetActiveGantRow();
    TGantRow* ActiveGantRow() { return GetActiveGantRow(); }

    // ---- time items
    // A new item in layer theLayer of the row of a tree node (layers made on demand); none for
    // a node without a row or a negative layer; Exception for a missing layer at or beyond
    // kGantRowMaxLayers.
    TxoDataEntity_Stint* AddStint(TxoDataEntity_Tree* theDataEntity_Tree, int theLayer);
    TxoDataEntity_Stint* GridNode_AddStint(TxoDataEntity_GridTreeNode* theDataEntity_GridTreeNode, int theLayer);
    // A new white stsSquare item, editable, in layer theLayer of row; none for no row.
    TxoDataEntity_Stint* AddStintToGantRow(TGantRow* row, int theLayer);
    // Removes the item from its layer; nothing for none or an item without a list.
    void RemoveStint(TxoDataEntity_Stint* theDataEntity_Stint);
    // The item with that user reference in the last row and layer that holds one.
    TxoDataEntity_Stint* FindStintObjectFromUserReference(void* theUserReference);
    // The item drawn on top at a point of the Gantt area, or none.
    TxoDataEntity_Stint* GetDataEntityFromXY(int X, int Y);
    // The item's rectangle, or (-1, -1, -1, -1) when it has none.
    TRect RectFromDataEntity(TxoDataEntity_Stint* theDataEntity);
    // Whether the item overlaps the scaler's visible window.
    bool IsVisible(TxoDataEntity_Stint* theDataEntity);
    void GetStartStopLenFromRect(const TRect& rect, TDateTime& start, TDateTime& stop, TDateTime& len);
    // Copies start, stop and selection.
    void CopyDataEntity(TxoDataEntity_Stint* source, TxoDataEntity_Stint* target);
    void ClearSelections();
    // Switches collision detection on again for every row paused for lack of layout threads.
    void UnPauseCollisionDetectionRows();
    bool PausedCollisionDetectionRows() const { return fPausedCollisionDetectionRows; }

    // ---- painting
    // The paint of the Gantt area (its paint hook).
    void GantAreaPaint(TObject* Sender);
    virtual void DoBackground();
    void DefaultBackGround();
    void DrawRowBackgound(const TRect& rect, int index);
    void DoVerticalPyjamas();
    void DoTodayLine();
    void ReInitBitmap();
    // Draws one item at its rectangle: shape, texts, handles and focus rectangle.
    void DrawContent(TxoDataEntity_Stint* theDataEntity, const TRect& theRect);
    virtual void UserDrawTime(TxoDataEntity_Stint* theDataEntity, const TRect& theRect);
    // Pixels of the scaler's short and long marks in the area, for the current window.
    std::vector<int> ShortLinePositions();
    std::vector<int> LongLinePositions();
    void InvalidateGA(TObject* Sender = nullptr);
    void RefreshOthers(TObject* Sender);
    void BeginUpdate();
    void EndUpdate();
    // The date of "today" for the today line; the clock's date unless set (tests, demos).
    TDateTime Today() const;
    void SetToday(TDateTime Value) { fToday = Value; }

    // ---- children
    TGantTree* TreeView() const { return fTree; }
    TxoOffscreenPaint* GA() const { return fGA; }
    TxoDateScaler* DateScaler() const { return fDateScaler; }
    TPanel* PanelAboveTree() const { return fPanelAboveTree; }
    TxoSplitter* Splitter() const { return fSplitter; }
    // The external vertical scroll bar at the far right, in step with the tree.
    TScrollBar* ScrollBarVertical() const { return fScrollBarVertical; }
    TPanel* PanelScrollHolder() const { return fPanelScrollHolder; }
    // Tree mode: the bar and its panels show exactly when the bar is enabled, then
    // OnRealignScrollbar; grid mode: all hidden. Nothing until the panels exist.
    void RealignScrollbar();
    const TOnRealignScrollbar& OnRealignScrollbar() const { return fOnRealignScrollbar; }
    void SetOnRealignScrollbar(TOnRealignScrollbar Value) { fOnRealignScrollbar = std::move(Value); }
    // Sets the tree width and the scaler's window as one change, without OnAlignNeed.
    void SetScaleAndTree(TDateTime theStart, TDateTime theStop, int theWidth);
    TGantRowList* RowList() const { return fRowList; }
    TxoDataList3lev* AllDataEntities() const { return fAllDataEntities; }
    TxoListController* StintListController() const { return fStintListController.get(); }

    // ---- properties
    bool UseGridNotTree() const { return fUseGridNotTree; }
    void SetUseGridNotTree(bool Value);
    TColor GantBackColor() const { return fBackColor; }
    void SetBackColor(TColor Value);
    void SetGantBackColor(TColor Value) { SetBackColor(Value); }
    TColor GantPyjamasColor() const { return fPyjamasColor; }
    void SetPyjamasColor(TColor Value);
    void SetGantPyjamasColor(TColor Value) { SetPyjamasColor(Value); }
    bool VerticalPyjamas() const { return fVerticalPyjamas; }
    void SetVerticalPyjamas(bool Value);
    bool DrawShortLines() const { return fDrawShortLines; }
    void SetDrawShortLines(bool Value);
    bool DrawLongLines() const { return fDrawLongLines; }
    void SetDrawLongLines(bool Value);
    bool TodayLineOnOff() const { return fTodayLineOnOff; }
    void SetTodayLineOnOff(bool Value);
    TColor TodayLineColor() const { return fTodayLineColor; }
    void SetTodayLineColor(TColor Value);
    int RowHeight() const { return fBackGroundHeight; }
    int RowDrawOffset() const { return fRowDrawOffset; }
    void SetRowDrawOffset(int Value);
    TFont* FontTimeItemStyle1() const { return fFontTimeItemStyle1.get(); }
    TFont* FontTimeItemStyle2() const { return fFontTimeItemStyle2.get(); }
    TFont* FontTimeItemStyle3() const { return fFontTimeItemStyle3.get(); }
    void SetFontTimeItemStyle1(TFont* Value);
    void SetFontTimeItemStyle2(TFont* Value);
    void SetFontTimeItemStyle3(TFont* Value);
    TCustomImageList* ImageList() const { return fImageList; }
    void SetImageList(TCustomImageList* Value);
    // The tree's width and the scaler's height, each kept within 0..10000 pixels.
    int TreeWidth() const;
    void SetTreeWidth(int Value);
    int ScalerHeight() const;
    void SetScalerHeight(int Value);
    TDateTime Start() const;
    void SetStart(TDateTime Value);
    TDateTime Stop() const;
    void SetStop(TDateTime Value);
    TxoDataEntityClass ClassOfDataEntity_Stint() const { return fClassOfDataEntity_Stint; }
    // Raises Exception for a class that is not a time item class.
    void SetClassOfDataEntity_Stint(TxoDataEntityClass Value);
    // The focused item (drawn with a focus rectangle); none when there is none.
    TxoDataEntity_Stint* ActiveDataEntity() const { return fActiveDataEntity; }
    void SetActiveDataEntity(TxoDataEntity_Stint* Value);
    int CurrentGridHeaderHeight() const { return fCurrentGridHeaderHeight; }
    TDateTime StartScaleWhenDrawn() const { return fStartScaleWhenDrawn; }
    // Paints of the Gantt area so far.
    int PaintCount() const { return fPaintCount; }

    // ---- events
    const TUserCreateGantRow& OnUserCreateGantRow() const { return fOnUserCreateGantRow; }
    void SetOnUserCreateGantRow(TUserCreateGantRow Value) { fOnUserCreateGantRow = std::move(Value); }
    const TGantRowNotify& OnAfterAddGantRow() const { return fOnAfterAddGantRow; }
    void SetOnAfterAddGantRow(TGantRowNotify Value) { fOnAfterAddGantRow = std::move(Value); }
    const TGantRowNotify& OnBeforeFreeGantRow() const { return fOnBeforeFreeGantRow; }
    void SetOnBeforeFreeGantRow(TGantRowNotify Value) { fOnBeforeFreeGantRow = std::move(Value); }
    const TOnUserDrawTime& OnUserDrawTime() const { return fOnUserDrawTime; }
    void SetOnUserDrawTime(TOnUserDrawTime Value) { fOnUserDrawTime = std::move(Value); }
    const TOnUserDrawContent& OnUserDrawBackground() const { return fOnUserDrawBackground; }
    void SetOnUserDrawBackground(TOnUserDrawContent Value) { fOnUserDrawBackground = std::move(Value); }
    const TOnUserDrawContent& OnUserDrawForeground() const { return fOnUserDrawForeground; }
    void SetOnUserDrawForeground(TOnUserDrawContent Value) { fOnUserDrawForeground = std::move(Value); }
    const TOnChangeDataEntity_Stint& OnChangeDataEntity_Stint() const { return fOnInfoPush; }
    void SetOnChangeDataEntity_Stint(TOnChangeDataEntity_Stint Value) { fOnInfoPush = std::move(Value); }
    const TOnInfoPush& OnValueChanged_Stint() const { return fOnInfoPush_Stint; }
    void SetOnValueChanged_Stint(TOnInfoPush Value) { fOnInfoPush_Stint = std::move(Value); }
    const TOnContentChanged& OnContentChanged_Stint() const { return fOnContentChanged_Stint; }
    void SetOnContentChanged_Stint(TOnContentChanged Value) { fOnContentChanged_Stint = std::move(Value); }
    const TOnSelectionChanged& OnSelectionChanged_Stint() const { return fOnSelectionChanged_Stint; }
    void SetOnSelectionChanged_Stint(TOnSelectionChanged Value) { fOnSelectionChanged_Stint = std::move(Value); }
    const TOnDeleteItem& OnDeleteItem_Stint() const { return fOnDeleteItem_Stint; }
    void SetOnDeleteItem_Stint(TOnDeleteItem Value) { fOnDeleteItem_Stint = std::move(Value); }
    const TOnInsertItem& OnInsertItem_Stint() const { return fOnInsertItem_Stint; }
    void SetOnInsertItem_Stint(TOnInsertItem Value) { fOnInsertItem_Stint = std::move(Value); }
    const TOnBeforeCanEditItem& OnBeforeCanEditItem_Stint() const { return fOnBeforeCanEditItem_Stint; }
    void SetOnBeforeCanEditItem_Stint(TOnBeforeCanEditItem Value) { fOnBeforeCanEditItem_Stint = std::move(Value); }
    const TOnVirtualLoad_Stint& OnVirtualLoad_Stint() const { return fOnVirtualLoad_Stint; }
    void SetOnVirtualLoad_Stint(TOnVirtualLoad_Stint Value) { fOnVirtualLoad_Stint = std::move(Value); }
    const TOnVirtualUnLoad_Stint& OnVirtualUnLoad_Stint() const { return fOnVirtualUnLoad_Stint; }
    void SetOnVirtualUnLoad_Stint(TOnVirtualUnLoad_Stint Value) { fOnVirtualUnLoad_Stint = std::move(Value); }
    const TOnScalerChange& OnScalerChange() const { return fOnScalerChange; }
    void SetOnScalerChange(TOnScalerChange Value) { fOnScalerChange = std::move(Value); }
    // Raised when a layout moves an item to another sub-row; the handler may set the item's
    // SubCol to choose the position itself.
    const TOnCollisionDetected& OnCollisionDetected() const { return fOnCollisionDetected; }
    void SetOnCollisionDetected(TOnCollisionDetected Value) { fOnCollisionDetected = std::move(Value); }
    const TOnPrintResizeFontGant& OnPrintResizeFont() const { return fOnPrintResizeFont; }
    void SetOnPrintResizeFont(TOnPrintResizeFontGant Value) { fOnPrintResizeFont = std::move(Value); }
    const TOnPrintToHdcNewPageGant& OnPrintToHdcNewPage() const { return fOnPrintToHdcNewPage; }
    void SetOnPrintToHdcNewPage(TOnPrintToHdcNewPageGant Value) { fOnPrintToHdcNewPage = std::move(Value); }
    // The device context printing draws on; a page handler may change it for its page.
    HDC HdcToUseOnNewPage() const { return fOnPrintHdc; }
    void SetHdcToUseOnNewPage(HDC Value) { fOnPrintHdc = Value; }

    // ---- links
    // A new link at the end of the link list with the default style, colour and pen width; the
    // caller sets its owner, target and start/finish option.
    TxoDataEntity_Link* AddLink();
    // All links, in creation order.
    TxoDataList* GetLinks();
    TxoDataList* Links() { return GetLinks(); }
    // Deletes every link that starts or ends at the item, last first.
    void DropAllLinks(TxoDataEntity_Stint* theDataEntity);
    // Draws the links on the area's canvas (the paint calls it after the rows).
    void RenderLinks();
    // One connector from theStartPoint to theStopPoint with its head; the link may be none.
    void DrawLink(TPoint theStartPoint, TPoint theStopPoint, TCanvas* theCanvas, TLinkStyle theLinkStyle,
                  TColor theLinkColor, int theLinkPenWidth, TxoDataEntity_Link* aDataEntity_Link);
    // False when both items lie before the visible window, or both after it.
    bool LinePassesThroughWindow(TxoDataEntity_Stint* first, TxoDataEntity_Stint* second);
    TxoDataEntityClass ClassOfDataEntity_Link() const { return fClassOfDataEntity_Link; }
    // Raises Exception for a class that is not a link class.
    void SetClassOfDataEntity_Link(TxoDataEntityClass Value);
    TLinkStyle DefaultLinkStyle() const { return fDefaultLinkStyle; }
    void SetDefaultLinkStyle(TLinkStyle Value) { fDefaultLinkStyle = Value; }
    TColor DefaultLinkColor() const { return fDefaultLinkColor; }
    void SetDefaultLinkColor(TColor Value) { fDefaultLinkColor = Value; }
    int DefaultLinkPenWidth() const { return FDefaultLinkPenWidth; }
    void SetDefaultLinkPenWidth(int Value) { FDefaultLinkPenWidth = Value; }
    TCursor DefaultLinkCursor() const { return FDefaultLinkCursor; }
    void SetDefaultLinkCursor(TCursor Value) { FDefaultLinkCursor = Value; }
    TLinkShow LinkShow() const { return fLinkShow; }
    void SetLinkShow(TLinkShow Value);
    const TOnUserDrawLinks& OnUserDrawLinks() const { return fOnUserDrawLinks; }
    void SetOnUserDrawLinks(TOnUserDrawLinks Value) { fOnUserDrawLinks = std::move(Value); }
    virtual TxoDataList* CreateLinkList();

    // ---- mouse and keys on the Gantt area
    // The handlers bound to the area's events.
    void GantAreaMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void GantAreaMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void GantAreaMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void GantAreaKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void OnGADblClick(TObject* Sender);
    // Whether (X, Y) is on a grip of the item (3 pixels inside either end); rect gets the
    // item's rectangle.
    virtual bool InGrowArea(TxoDataEntity_Stint* theDataEntity, int X, int Y, bool& isLeft, TRect& rect);
    // The inverted dotted outline of a dragged item on the area's screen (drawing it twice
    // removes it); withHint raises OnHintInfo with its snapped times. A canvas of none draws
    // on the screen.
    virtual void DrawOutline(const TRect& rect, bool withHint, TCanvas* canvas = nullptr);
    void UpdateMultiSelect(TxoDataEntity_Stint* theDataEntity, TShiftState Shift, bool isMouseDown);
    // With no item at (X, Y), the item ending up to 5 pixels to the left (for its right grip).
    void DoProximityCheck(TxoDataEntity_Stint*& theDataEntity, int X, int Y);
    // Gives up the current drag without applying it; from OnGantAreaMouseDown it vetoes the
    // drag that press started.
    void MouseMoveModeCancel();
    TGantMouseMoveMode GetMouseMoveMode() const { return fLocalmmMode; }
    // Runs the area's key navigation with the key, then clears the active item.
    void PerformGantAreaKeyfunction(uint16_t Key, TShiftState Shift);
    TxoDataEntity_Stint* FindNeighbourClosest(TxoDataList* theList, TxoDataEntity_Stint* theDataEntity);
    TxoDataEntity_Stint* FindNeighbourToRightLeft(TxoDataList* theList, TxoDataEntity_Stint* theDataEntity, bool toRight);
    TxoDataEntity_Stint* FindNeighbourToUpDown(int theLayer, TxoDataEntity_Stint* theDataEntity, bool up);
    void MakeSureActiveInView();
    void MakeSureRowInView(TGantRow* theRow);
    // Raise OnTimeCopy / OnTimeChangeRow; answer whether the event is assigned.
    bool TimeCopy(TxoDataEntity_Stint* theDataEntity, TGantRow* theRow, TGantRow* theNewRow, TDateTime theStart,
                  TDateTime theStop);
    bool TimeMoveRow(TxoDataEntity_Stint* theDataEntity, TGantRow* theRow, TGantRow* theNewRow, TDateTime theStart,
                     TDateTime theStop);
    // Applies a move or copy of the snapshot by d pixels, the pointer being at point.
    void HandleMoveOfSelected(TPoint point, TPoint d, bool copy);
    // Applies a resize by d.x pixels.
    void HandleGrow(TPoint d);
    // Auto-scroll checks while dragging: the scaler steps past the left or right edge; the
    // scroll timer runs near the top or bottom edge.
    void DoScaleStartStopAdjust(int X);
    void DoGridTopBotAdjust(int Y);
    // The scroll timer's tick: the rows scroll one step in fScrollDir.
    void OnVerticalScroll(TObject* Sender);
    // The hint window's text for an item: start, stop and length on three lines.
    void HintWantsNewText(TGraphHintWindow* theWindow, TObject* theObject);
    TGraphHintWindow* Hint() const { return fHint; }
    TSnapHandler* Snap() const { return fSnap.get(); }
    TDateTime MouseDownDateTime() const { return fMouseDownDateTime; }
    TPoint GantMousePosition() const { return fGantMousePosition; }
    TPoint LastMouseUpPos() const { return fLastMouseUpPos; }
    TxoDataEntity_Stint* MouseDownDataEntity() const { return fMouseDownDataEntity; }
    // Whether move or resize feedback is on the screen now.
    bool OutlineOnScreen() const { return fLocalEraseOutline; }
    bool ScrollTimerRunning() const;
    TGantStickyMode StickyMode() const { return fLocalStickyMode; }
    void SetStickyMode(TGantStickyMode Value) { fLocalStickyMode = Value; }
    TCursor CursorGantArea() const { return fCursorGantArea; }
    void SetCursorGantArea(TCursor Value) { fCursorGantArea = Value; }
    TTimeItemAutoScroll TimeItemAutoScroll() const { return fTimeItemAutoScroll; }
    void SetTimeItemAutoScroll(TTimeItemAutoScroll Value) { fTimeItemAutoScroll = Value; }
    bool StartDragWhenTimeMoveOutside() const { return fStartDragWhenTimeMoveOutside; }
    void SetStartDragWhenTimeMoveOutside(bool Value) { fStartDragWhenTimeMoveOutside = Value; }
    bool FavourMoveOverResizeOnSmallTimeItems() const { return fFavourMoveOverResizeOnSmallTimeItems; }
    void SetFavourMoveOverResizeOnSmallTimeItems(bool Value) { fFavourMoveOverResizeOnSmallTimeItems = Value; }
    bool MoveInTimeWhenMoveRow() const { return fMoveInTimeWhenMoveRow; }
    void SetMoveInTimeWhenMoveRow(bool Value) { fMoveInTimeWhenMoveRow = Value; }
    bool MoveOver12Then24() const { return fMoveOver12Then24; }
    void SetMoveOver12Then24(bool Value) { fMoveOver12Then24 = Value; }
    const TOnGantItemEvent& OnClickGantArea() const { return fOnClickGantArea; }
    void SetOnClickGantArea(TOnGantItemEvent Value) { fOnClickGantArea = std::move(Value); }
    const TOnGantItemEvent& OnRightClickGantArea() const { return fOnRightClickGantArea; }
    void SetOnRightClickGantArea(TOnGantItemEvent Value) { fOnRightClickGantArea = std::move(Value); }
    const TOnGantItemEvent& OnDblClickGantArea() const { return fOnDblClickGantArea; }
    void SetOnDblClickGantArea(TOnGantItemEvent Value) { fOnDblClickGantArea = std::move(Value); }
    const TOnHintInfo& OnHintInfo() const { return fOnHintInfo; }
    void SetOnHintInfo(TOnHintInfo Value) { fOnHintInfo = std::move(Value); }
    const TOnDependencyAction& OnDependencyAction() const { return fOnDependencyAction; }
    void SetOnDependencyAction(TOnDependencyAction Value) { fOnDependencyAction = std::move(Value); }
    const TOnTimeChangeRow& OnTimeChangeRow() const { return fOnTimeChangeRow; }
    void SetOnTimeChangeRow(TOnTimeChangeRow Value) { fOnTimeChangeRow = std::move(Value); }
    const TOnTimeChangeRow& OnTimeCopy() const { return fOnTimeCopy; }
    void SetOnTimeCopy(TOnTimeChangeRow Value) { fOnTimeCopy = std::move(Value); }
    const TOnKeyNavigateDataList& OnKeyNavigateDataList() const { return fOnKeyNavigateDataList; }
    void SetOnKeyNavigateDataList(TOnKeyNavigateDataList Value) { fOnKeyNavigateDataList = std::move(Value); }
    const TMouseEvent& OnGantAreaMouseDown() const { return fOnGantAreaMouseDown; }
    void SetOnGantAreaMouseDown(TMouseEvent Value) { fOnGantAreaMouseDown = std::move(Value); }
    const TMouseMoveEvent& OnGantAreaMouseMove() const { return fOnGantAreaMouseMove; }
    void SetOnGantAreaMouseMove(TMouseMoveEvent Value) { fOnGantAreaMouseMove = std::move(Value); }
    const TMouseEvent& OnGantAreaMouseUp() const { return fOnGantAreaMouseUp; }
    void SetOnGantAreaMouseUp(TMouseEvent Value) { fOnGantAreaMouseUp = std::move(Value); }

    // ---- grid mode (xoGant_GridMode.cpp)
    // The grid on the left in grid mode, and its tree: every grid-tree node is a row.
    TxoGrid* Grid() const { return fGrid; }
    TxoGridTree* GridTree() const { return fGridTree; }
    virtual TxoGrid* CreateGrid();
    // A new node of the grid tree under theOwningNode (a root for none); its row comes with it
    // through the tree's insert event.
    TxoDataEntity_GridTreeNode* GridNode_Add(TxoDataEntity_GridTreeNode* theOwningNode);
    // Removes the node (its subtree and their rows with it); nothing for none.
    void GridNode_Remove(TxoDataEntity_GridTreeNode* theNode);
    // The grid tree's integration events: rows made and freed with their nodes.
    void GridTreeIntegrationEvents(TIntegrationEventKind aKind, TxoDataEntity* aDataEntity);
    // 0 unless grid mode with headers: then the height of the grid's row 0 (scaled while
    // printing).
    int GridHeaderHeight();
    // The panels above tree and scroll bar follow the scaler height and the grid's header.
    void UpdateGridAlign();
    void GridtopLeftChanged(TObject* Sender);
    // The grid's row-resized event: the header line (index 0) realigns; the area repaints.
    void OnRowResized(TxoGrid* aGrid, int index);
    void OnGridVerticalScrollVisibilityChanged(TObject* Sender);
    // The band of a grid-tree node's line in Gantt-area pixels; (-1, -1, -1, -1) when the line
    // is not on screen.
    TRect GridRowBand(TxoDataEntity_GridTreeNode* theNode);
    bool GridVerticalScrollOutOfGrid() const { return fGridVerticalScrollOutOfGrid; }
    // On: the grid's vertical scroll bar moves to the far right of the component.
    void SetGridVerticalScrollOutOfGrid(bool Value);
    TScrollBar* GridVerticalScroll() const { return fGridVerticalScroll; }
    bool GridFocusRects() const;
    void SetGridFocusRects(bool Value);
    bool GridStopEditOnFocusChange() const;
    void SetGridStopEditOnFocusChange(bool Value);
    TxoGrid_Columns* Grid_Columns() const;
    TxoGrid_SubGrids* Grid_SubGrids() const;
    TxoCellLayouts* Grid_CellLayouts() const;
    bool Grid_HasHeaders() const;
    void SetGrid_HasHeaders(bool Value);
    bool Grid_HasInfoCol() const;
    void SetGrid_HasInfoCol(bool Value);
    bool Grid_RowSelect() const;
    void SetGrid_RowSelect(bool Value);
    bool Grid_ExtendLastColumnToWidth() const;
    void SetGrid_ExtendLastColumnToWidth(bool Value);
    bool Grid_UserSortEnable() const;
    void SetGrid_UserSortEnable(bool Value);
    bool Grid_MultiSelect() const;
    void SetGrid_MultiSelect(bool Value);
    const TOnGridTopLeftChanged& OnGridTopLeftChanged() const { return fOnGridTopLeftChanged; }
    void SetOnGridTopLeftChanged(TOnGridTopLeftChanged Value) { fOnGridTopLeftChanged = std::move(Value); }
    // Stored on the grid.
    void SetOnVirtualLoad_Grid(TOnVirtualLoad Value);
    void SetOnVirtualUnLoad_Grid(TOnVirtualUnLoad Value);
    void SetOnColumnSort_Grid(TOnColumnSort Value);

    // ---- tab sheets (xoGant_Tabs.cpp)
    TPageControl* PageControl() const { return fPageControl; }
    TTabSheet* GantTabSheet() const { return fGantTabSheet; }
    // On: scale and area (with the external scroll bar) move onto the sheet "Gant" of the page
    // control, which shows; off: back onto the component, the page control hidden.
    void SetTabSheetsONOFF(bool Value);
    bool GetTabSheetsONOFF() const;
    bool UseTabSheets() const { return GetTabSheetsONOFF(); }
    void SetUseTabSheets(bool Value) { SetTabSheetsONOFF(Value); }
    // Adds an application's sheet to the page control with its callbacks: NotifyChanging and
    // thePageHide when the user leaves it, thePageShow when the user opens it, and
    // theChangeInTreeNotify with the current row while the sheet is visible. Raises
    // Exception for no sheet.
    void AddTabSheet(TTabSheet* theTabSheet, TChangeInTreeNotify theChangeInTreeNotify,
                     TTabSheetChanging theNotifyChanging, TNotifyEvent thePageShow, TNotifyEvent thePageHide);
    int TabSheetRegistrationCount() const { return int(fTreeChangeNotifyList.size()); }
    TMyContainer* TabSheetRegistration(int index) const;
    // The page control's events.
    void PageChange(TObject* Sender);
    void PageChanging(TObject* Sender, bool& AllowChange);
    // Tells every registration whose sheet is visible the row of the current node.
    void ChangeInTree();

    // ---- forwarded to the tree, the grid and the scaler (xoGant_Forward.cpp)
    TColor ColorTree() const;
    void SetColorTree(TColor Value);
    TCursor DragCursorTree() const;
    void SetDragCursorTree(TCursor Value);
    TDragMode DragModeTree() const;
    void SetDragModeTree(TDragMode Value);
    TFont* FontTree() const;
    void SetFontTree(TFont* Value);
    TBorderStyle BorderStyleTree() const;
    void SetBorderStyleTree(TBorderStyle Value);
    bool HideSelectionTree() const;
    void SetHideSelectionTree(bool Value);
    bool HotTrackTree() const;
    void SetHotTrackTree(bool Value);
    int IndentTree() const;
    void SetIndentTree(int Value);
    bool ToolTipsTree() const;
    void SetToolTipsTree(bool Value);
    // Kept for the form; the tree does not expand by itself on selection.
    bool AutoExpandTree() const { return fAutoExpandTree; }
    void SetAutoExpandTree(bool Value) { fAutoExpandTree = Value; }
    int AutoExpandLevelsTree() const;
    void SetAutoExpandLevelsTree(int Value);
    int MaxLevelsTree() const;
    void SetMaxLevelsTree(int Value);
    bool RightClickSelectTree() const;
    void SetRightClickSelectTree(bool Value);
    bool GridLinesTree() const;
    void SetGridLinesTree(bool Value);
    bool MultiSelectTree() const;
    void SetMultiSelectTree(bool Value);
    bool RowSelectTree() const;
    void SetRowSelectTree(bool Value);
    bool ShowButtonsTree() const;
    void SetShowButtonsTree(bool Value);
    bool ShowLinesTree() const;
    void SetShowLinesTree(bool Value);
    TCursor CursorTree() const;
    void SetCursorTree(TCursor Value);
    TComponent* PopupMenuTreeview() const;
    void SetPopupMenuTreeview(TComponent* Value);
    TComponent* PopupMenuGantArea() const;
    void SetPopupMenuGantArea(TComponent* Value);
    TComponent* PopupMenuScaler() const;
    void SetPopupMenuScaler(TComponent* Value);
    String DateFormat() const;
    void SetDateFormat(const String& Value);
    String TimeFormat() const;
    void SetTimeFormat(const String& Value);
    bool IndicatorOn() const;
    void SetIndicatorOn(bool Value);
    int PixelsForModeSwitch() const;
    void SetPixelsForModeSwitch(int Value);
    double ZoomFactor() const;
    void SetZoomFactor(double Value);
    int FirstDayOfWeekScaler() const;
    void SetFirstDayOfWeekScaler(int Value);
    TDateTime MinStart() const;
    void SetMinStart(TDateTime Value);
    TDateTime MaxStop() const;
    void SetMaxStop(TDateTime Value);
    double Scale() const;
    void SetScale(double Value);
    TColor ColorScaler() const;
    // The scaler, the scale-and-area panel, the panels above tree and scroll bar, and the
    // component itself.
    void SetColorScaler(TColor Value);
    TFont* FontScaler() const;
    void SetFontScaler(TFont* Value);
    TCursor CursorScaler() const;
    void SetCursorScaler(TCursor Value);
    TLookAndFeel LookAndFeel() const;
    void SetLookAndFeel(TLookAndFeel Value);
    TScrollButtons ScrollButtons() const;
    void SetScrollButtons(TScrollButtons Value);
    TxoHiddenHours HiddenHours() const;
    void SetHiddenHours(TxoHiddenHours Value);
    TxoHiddenDays HiddenDays() const;
    void SetHiddenDays(TxoHiddenDays Value);
    bool RescaleWithCtrl() const;
    void SetRescaleWithCtrl(bool Value);
    // Always 0.
    int AcumDropOut() const { return 0; }
    // Tree events, stored on the tree.
    void SetOnTreeStartDrag(TStartDragEvent Value);
    void SetOnTreeEndDrag(TEndDragEvent Value);
    void SetOnTreeDragDrop(TDragDropEvent Value);
    void SetOnTreeDragOver(TDragOverEvent Value);
    void SetOnTreeMouseMove(TMouseMoveEvent Value);
    void SetOnTreeMouseDown(TMouseEvent Value);
    void SetOnContentChanged_Tree(TOnContentChanged Value);
    void SetOnSelectionChanged_Tree(TOnSelectionChanged Value);
    void SetOnDeleteItem_Tree(TOnDeleteItem Value);
    void SetOnInsertItem_Tree(TOnInsertItem Value);
    void SetOnValueChanged_Tree(TOnInfoPush Value);
    void SetOnBeforeCanEditItem_Tree(TOnBeforeCanEditItem Value);
    void SetOnChangeDataEntity_Tree(TOnInfoPush Value);
    const TOnAlignNeed& OnAlignNeed() const { return fOnAlignNeed; }
    void SetOnAlignNeed(TOnAlignNeed Value) { fOnAlignNeed = std::move(Value); }
    // Begin/EndUpdate with a sender, for handlers of the platform's notify shape.
    void BeginUpdateNotifyCompatible(TObject* Sender);
    void EndUpdateNotifyCompatible(TObject* Sender);
    // Widens the tree holder to the tree's horizontal extent when it has one.
    void MakeSureAllVisibleInTree();
    // Rows the tree shows: its top-level nodes and every descendant that is visible (every
    // ancestor expanded, not hidden); of a node, its visible descendants.
    int CountVisibleTreeViewItems(TGantTree* treeView);
    int CountVisibleTreeNode(TxoDataEntity_Tree* node);

    // ---- virtual factories (a descendant may override them)
    virtual TxoDateScaler* CreateDateScaler();
    virtual TGantTree* CreateTree();
    virtual TGantRowList* CreateRowList();
    virtual TGantRow* CreateRow(TxoDataEntity_Tree* theTreeNode, TxoDataEntity_GridTreeNode* theGridTreeNode);
    virtual TxoDataList_GantRow* CreateDataList_GantRow();
    virtual TxoDataList2lev* CreateDataList2Lev();
    virtual TxoDataList3lev* CreateDataList3Lev();

protected:
    virtual void InitializeInConstructor();
    virtual void Initialize();

    // ---- receivers of the time item controller's callbacks
    virtual void _InsertItem_Stint(TxoDataEntity* theDataEntity);
    virtual void _DeleteItem_Stint(TxoDataEntity* theDataEntity);
    virtual void _OnInfoPush_Stint(TxoDataEntity* theDataEntity);
    virtual void _ContentChanged_Stint(TxoDataList* theDataList);
    virtual void _SelectionChanged_Stint(TxoDataList* theDataList, TxoDataEntity* theDataEntity);
    virtual void _OnBeforeCanEditItem(TxoDataEntity* theDataEntity);
    virtual void _OnVirtualLoad_Stint(TxoDataEntity* theDataEntity);
    virtual void _OnVirtualUnLoad_Stint(TxoDataEntity* theDataEntity, bool& CanUnload);
    // The style callback of every item's texts: the font of the text style.
    void TimeItemTextStyleSet(TxoTimeItemTextCollection* aCollection, TCanvas* aCanvas, int aStyle);
    void ScaleChanged(TObject* Sender);
    // The wheel over the area turns the tree, so rows and bars move together.
    void GantAreaWheelScroll(TWMMouseWheel& Message);
    void HandleTreeAlign(TObject* Sender);
    void _OnPrintResizeFont(TObject* caller, int& FontSize, bool& DefaultResize);
    // The link controller's before-edit notification; does nothing.
    virtual void _OnBeforeCanEditItem_Link(TxoDataEntity* theDataEntity);

private:
    friend class TGantRow;
    friend class TGantRowList;
    friend class TGantTree;
    friend class TxoOffscreenPaint_GA;

    bool Destroying() const;
    // Brings the row bands up to date for this paint: the rows on screen get their band, the
    // others work theirs out when asked.
    void UpdateRowRects();
    // Rows that got a band on screen at the last refresh, in row-list order.
    const std::vector<TGantRow*>& RowsOnScreen() const { return fRowsOnScreen; }
    void ForgetRowOnScreen(TGantRow* row);
    void RowNodeVisibilityMayHaveChanged();
    void DrawRowsTreeMode();
    // An item's texts, selection handles and focus rectangle, drawn over its shape at R (texts
    // inside T).
    void DrawItemDecorations(TxoDataEntity_Stint* theDataEntity, const TRect& R, const TRect& T);
    // During the area's paint the items' texts wait until the links are drawn, so that no
    // connector runs across a text: the items in drawing order with their rectangles.
    struct TDeferredTexts {
        xo::TWatch<TxoDataEntity> item;
        TRect R, T;
    };
    std::vector<TDeferredTexts> fDeferredTexts;
    bool fDeferTexts = false;
    // The connectors' lines drawn by this paint (while fRecordLinkLines): a text they cross is
    // set on a plate of its background, so that no line runs through its letters.
    std::vector<TRect> fLinkLines;
    bool fRecordLinkLines = false;
    bool fLinksDrawn = false;
    bool CrossedByLink(const TRect& r) const;

    // Children.
    TPanel* fPanelTreeHolder = nullptr;
    TPanel* fPanelAboveTree = nullptr;
    TPanel* fPanelScaleAndGantHolder = nullptr;
    TPanel* fPanelScrollHolder = nullptr;
    TPanel* fPanelAboveScroll = nullptr;
    TGantTree* fTree = nullptr;
    TxoDateScaler* fDateScaler = nullptr;
    TxoSplitter* fSplitter = nullptr;
    TScrollBar* fScrollBarVertical = nullptr;
    TOnRealignScrollbar fOnRealignScrollbar;
    bool fAligning = false;
    TxoOffscreenPaint_GA* fGA = nullptr;

    // Model.
    TGantRowList* fRowList = nullptr;
    TxoDataList3lev* fAllDataEntities = nullptr;
    std::unique_ptr<TxoListController> fStintListController;
    TxoDataEntityClass fClassOfDataEntity_Stint;
    TxoDataEntity_Stint* fActiveDataEntity = nullptr;
    TxoDataEntity_Stint* fMouseDownDataEntity = nullptr;

    // Painting.
    int fRowDrawOffset = 0;
    bool fUseGridNotTree = false;
    std::unique_ptr<TFont> fFontTimeItemStyle1;
    std::unique_ptr<TFont> fFontTimeItemStyle2;
    std::unique_ptr<TFont> fFontTimeItemStyle3;
    bool fVerticalPyjamas = false;
    int fCurrentGridHeaderHeight = 0;
    bool fDrawLongLines = true;
    bool fDrawShortLines = false;
    bool fTodayLineOnOff = false;
    TColor fTodayLineColor = 0;
    TColor fBackColor = 0xC0C0C0;
    TColor fPyjamasColor = 0x808080;
    std::unique_ptr<TBitmap> fGantBitMap;
    int fBackGroundHeight = 18;
    TDateTime fStartScaleWhenDrawn = 0;
    TCustomImageList* fImageList = nullptr;
    TDateTime fToday = 0;
    int fPaintCount = 0;
    bool fDestroying = false;

    // Row bands: the paint generation, the rows on screen and the tree's scroll state that the
    // area last painted with (a tree that scrolled repaints the area).
    uint64_t fRectGeneration = 1;
    std::vector<TGantRow*> fRowsOnScreen;
    TxoDataEntity_Tree* fPaintedTopItem = nullptr;
    int fPaintedTreeRows = -1;

    // Events.
    TUserCreateGantRow fOnUserCreateGantRow;
    TGantRowNotify fOnAfterAddGantRow;
    TGantRowNotify fOnBeforeFreeGantRow;
    TOnUserDrawTime fOnUserDrawTime;
    TOnUserDrawContent fOnUserDrawBackground;
    TOnUserDrawContent fOnUserDrawForeground;
    TOnChangeDataEntity_Stint fOnInfoPush;
    TOnContentChanged fOnContentChanged_Stint;
    TOnSelectionChanged fOnSelectionChanged_Stint;
    TOnDeleteItem fOnDeleteItem_Stint;
    TOnInsertItem fOnInsertItem_Stint;
    TOnInfoPush fOnInfoPush_Stint;
    TOnBeforeCanEditItem fOnBeforeCanEditItem_Stint;
    TOnVirtualLoad_Stint fOnVirtualLoad_Stint;
    TOnVirtualUnLoad_Stint fOnVirtualUnLoad_Stint;
    TOnScalerChange fOnScalerChange;
    TOnPrintResizeFontGant fOnPrintResizeFont;
    TOnCollisionDetected fOnCollisionDetected;
    TOnPrintToHdcNewPageGant fOnPrintToHdcNewPage;
    HDC fOnPrintHdc = nullptr;

    // Links. The list is made on first use (a descendant's factory is reachable then); the index
    // of links by item goes last, after the controller and the list that report to it.
    friend class TxoDataEntity_Link;
    void EnsureLinkList();
    // Drops the links to the item of this chart and of every other chart in the process (a
    // link may join items of two charts).
    void DropLinksOfItemEverywhere(TxoDataEntity_Stint* theDataEntity);
    // Whether a row's items can be ends of drawn links: tree mode, the row is shown; grid mode,
    // its node is visible (its line may be scrolled out of view).
    bool RowShownForLinks(TGantRow* row);
    // The row's line in the grid, -1 when it has none.
    int GridLineOf(TGantRow* row);
    // Joins (or leaves) the charts of the process that hear of each other's deleted items.
    void RegisterChart(bool on);
    std::vector<TxoDataEntity_Link*> LinksToDraw();
    TxoDataEntityClass fClassOfDataEntity_Link = ClassOf<TxoDataEntity_Link>();
    TLinkStyle fDefaultLinkStyle = tlsDefault;
    TColor fDefaultLinkColor = 0xFF0000;
    int FDefaultLinkPenWidth = 1;
    TCursor FDefaultLinkCursor = crHandPoint;
    TLinkShow fLinkShow = lsOneEndVisible;
    TOnUserDrawLinks fOnUserDrawLinks;
    std::unique_ptr<xo::TGantLinkIndex, xo::TGantLinkIndexFree> fLinkIndex;
    std::unique_ptr<TxoListController> fLinkDataListController;
    std::unique_ptr<TxoDataList, xo::TGantLinkListFree> fLinksDataList;
    bool fPausedCollisionDetectionRows = false;

    // A row paused for lack of layout threads.
    void PauseCollisionDetectionRow();
    void StopListeningForLayoutThreads();

    // Tab sheets and the page control (xoGant_Tabs.cpp).
    void InitializeTabSheets();
    void FreeTabSheetRegistrations();
    // The panel above the tree gets the height that puts the tree's rows level with the area's.
    void AlignPanelAboveTreeWithArea();
    // OnAlignNeed with the scale's window and the tree width, unless inside SetScaleAndTree.
    void RaiseAlignNeed();
    // The grid's side of the forwarded properties (xoGant_GridMode.cpp); the getters answer
    // false when there is no grid to ask.
    void GridSetColor(TColor Value);
    void GridSetDragCursor(TCursor Value);
    void GridSetDragMode(TDragMode Value);
    void GridSetBorderStyle(TBorderStyle Value);
    void GridSetMultiSelect(bool Value);
    bool GridGetRowSelect(bool& Value) const;
    bool GridSetRowSelect(bool Value);
    bool GridGetShowButtons() const;
    void GridSetShowButtons(bool Value);
    void GridSetShowLines(bool Value);
    bool GridGetCursor(TCursor& Value) const;
    void GridSetCursor(TCursor Value);
    void GridSetPopupMenu(TComponent* Value);
    TPageControl* fPageControl = nullptr;
    TTabSheet* fGantTabSheet = nullptr;
    std::vector<std::unique_ptr<TMyContainer>> fTreeChangeNotifyList;
    bool fAutoExpandTree = false;
    TOnAlignNeed fOnAlignNeed;

protected:
    // A registered tab sheet that is freed is forgotten by its registration.
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    // Grid mode (xoGant_GridMode.cpp).
    void InitializeGrid();
    void FreeGrid();
    // The bands of the grid lines on screen, for this paint.
    void UpdateGridRowRects();
    void DrawRowsGridMode();
    // Stripes behind the grid lines on screen; i and last go on below them.
    void StripeGridLines(int& i, int& last);
    // A layout's sub-row count sets the height of the row's grid line.
    void GridRowHeightFromSubRows(TGantRow* row);
    TGantRow* GridActiveGantRow();
    // Up/down in grid mode: the next or previous shown grid line from the item's node (or the
    // focused cell's) gets the focus and the selection; the nearest item of its row, if any.
    TxoDataEntity_Stint* GridNeighbourToUpDown(int theLayer, TxoDataEntity_Stint* theDataEntity, bool up);
    // Grid mode with the grid's bar taken over: shows it at the far right when the grid shows
    // it; answers whether it was taken over.
    bool RealignGridScrollbar();
    void GridWheelScroll(TWMMouseWheel& Message);
    TxoGrid* fGrid = nullptr;
    TxoGridTree* fGridTree = nullptr;
    bool fGridVerticalScrollOutOfGrid = false;
    TScrollBar* fGridVerticalScroll = nullptr;
    TOnGridTopLeftChanged fOnGridTopLeftChanged;
    // The grid's current node when the tab sheets last heard of it (compared, never followed).
    const void* fLastGridNode = nullptr;

    // Mouse and keys on the area. Made by InitializeInteraction (from Initialize); the unhook
    // goes first at destruction, while everything it touches is still there.
    void InitializeInteraction();
    void RaiseHintInfo(TxoDataEntity_Stint* theDataEntity);
    void EraseFeedback();
    void DrawMoveOutlines();
    // Every selected item with its rectangle, at the start of a move or copy.
    void TakeMoveSnapshot();
    void DrawDependencyBand();
    void StopAutoScroll();
    // The scaler stepped since the press: the pointer is over other times at the same pixel.
    bool ScaleMovedSincePress() const;
    // Where a move with the pointer at pointX puts an item (snapped), as the release applies it.
    void LandingTimes(TxoDataEntity_Stint* theDataEntity, int pointX, bool inTime, TDateTime& start, TDateTime& stop);
    void GoToNavigationTarget(TxoDataEntity_Stint* theTarget, TShiftState Shift, bool toggle);
    TGantMouseMoveMode fLocalmmMode = TGantMouseMoveMode::mmNone;
    TGantStickyMode fLocalStickyMode = smNone;
    TPoint fLocalMouseDownStart;
    TPoint fLocalMouseDownOffset;
    bool fLocalEraseOutline = false;
    TRect fLocalmmOrgRect;
    TRect fLocalmmRect;
    xo::TWatch<TxoDataEntity> fLocalmmDataEntity;
    bool fDeferedSelection = false;
    TPoint fLastMouseUpPos;
    bool fMouseDown = false;
    TDateTime fMouseDownDateTime = 0;
    TDateTime fMouseDownScaleStart = 0;
    TDateTime fMouseDownScaleStop = 0;
    // The release found the row forbidding moves in time (HandleMoveOfSelected then keeps times).
    bool fReleaseKeepsTime = false;
    TPoint fGantMousePosition;
    bool fMouseMoveModeCancelWasCalled = false;
    std::vector<TDrawRect> fScrollabeMoveSnapShot;
    // Where the selection may be, so that clearing it and taking the move snapshot cost the
    // selection rather than every row. Supersets, pruned when read: the items reported
    // selected (found in their list even after a change of owner) and their layers (a layer
    // gives back a selected item that it unloaded when it loads it again, unreported).
    std::unordered_map<const TxoDataEntity*, xo::TWatch<TxoDataEntity>> fSelectedItemIndex;
    std::unordered_map<const TxoDataList*, xo::TWatch<TxoDataList>> fSelectedLayerIndex;
    // Entries of freed items and layers stay until pruned: when an index has doubled since.
    size_t fSelectionIndexLimit = 1024;
    void NoteSelection(TxoDataList* theDataList, TxoDataEntity* theDataEntity);
    void PruneSelectionIndex();
    // The layers of the chart's rows holding loaded selected items, in the order of the rows
    // in AllDataEntities and of the layers in their row.
    std::vector<TxoDataList*> SelectedLayersInOrder();
    bool fOnlyResizeRightDueToProximity = false;
    TCursor fCursorGantArea = crArrow;
    TTimeItemAutoScroll fTimeItemAutoScroll = ttiaHorzAndVert;
    TScrollDirection fScrollDir = tsdDown;
    bool fStartDragWhenTimeMoveOutside = false;
    bool fFavourMoveOverResizeOnSmallTimeItems = false;
    bool fMoveInTimeWhenMoveRow = false;
    bool fMoveOver12Then24 = false;
    TGraphHintWindow* fHint = nullptr;
    std::unique_ptr<TSnapHandler, xo::TGantSnapFree> fSnap;
    std::unique_ptr<TTimer, xo::TGantTimerFree> fScrollTimer;
    TOnGantItemEvent fOnClickGantArea;
    TOnGantItemEvent fOnRightClickGantArea;
    TOnGantItemEvent fOnDblClickGantArea;
    TOnHintInfo fOnHintInfo;
    TOnDependencyAction fOnDependencyAction;
    TOnTimeChangeRow fOnTimeChangeRow;
    TOnTimeChangeRow fOnTimeCopy;
    TOnKeyNavigateDataList fOnKeyNavigateDataList;
    TMouseEvent fOnGantAreaMouseDown;
    TMouseMoveEvent fOnGantAreaMouseMove;
    TMouseEvent fOnGantAreaMouseUp;
    struct TInteractionUnhook {
        TxoGant_ComBasic* fGant;
        ~TInteractionUnhook();
    } fInteractionUnhook{this};

    // The chart is watched (xo::TWatch<TxoGant_ComBasic>) across the application's callbacks,
    // which may free it; after such a call the chart carries on only while it is there.
    template <class> friend class xo::TWatch;
    friend class xo::TGantAlive;
    xo::TWatchAnchor fWatchAnchor;
};

namespace xo {
// What a call into the application may free, taken before the call and asked after it: the
// chart and, when given, a row and an item. The chart, its rows and items carry on after an
// event only while this answers true; every event that can free goes through one.
class TGantAlive {
public:
    explicit TGantAlive(TxoGant_ComBasic* theGant, TGantRow* theRow = nullptr, TxoDataEntity* theItem = nullptr)
        : fHold(theGant), fGant(theGant), fRow(theRow), fItem(theItem), fHasRow(theRow != nullptr),
          fHasItem(theItem != nullptr) {}
    // The chart is there and not on its way out.
    bool Chart() const { return fGant.Get() && !fGant.Get()->Destroying(); }
    // The row given (if any) is there, and so is the chart.
    bool Row() const { return Chart() && (!fHasRow || fRow.Get()); }
    // The item given (if any) is there, and so is the chart.
    bool Item() const { return Chart() && (!fHasItem || fItem.Get()); }
    explicit operator bool() const { return Row() && Item(); }

private:
    // The chart (and its form) freed meanwhile is destroyed only when this lets go.
    TComponentHold fHold;
    TWatch<TxoGant_ComBasic> fGant;
    TWatch<TGantRow> fRow;
    TWatch<TxoDataEntity> fItem;
    bool fHasRow, fHasItem;
};
} // namespace xo

// The published form of the component.
class TxoGant : public TxoGant_ComBasic {
public:
    using TxoGant_ComBasic::TxoGant_ComBasic;
    String ClassName() const override { return "TxoGant"; }
};
