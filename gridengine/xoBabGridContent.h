// The grid engine's model: two axes of rows and columns per grid cell that keep only a window of
// items loaded, a matrix of cells for the loaded rows and columns, nested grid cells, merging of
// equal cells, the layout pass, the drawing walk, hit testing, focus and selection.
//
// The engine knows nothing of painting: the grid view binds its callbacks on the root cell
// (TBabGridCellForViewer) and listens to the root's events.
#pragma once

#include "foundation/xoEventHandling.h"
#include "gridengine/xoBlockSeq.h"
#include "gridengine/xoPointerArray.h"
#include "gridengine/xoWindowRuns.h"
#include "model/xoWatch.h"
#include "platform/plClassRef.h"
#include "platform/plTypes.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class TCanvas; // the view's; the engine only passes it through to frame-line handlers

class TAxisContentItem;
class TAxisContentList;
class TUserSizeItem;
class TBabCell;
class TBabSimpleCell;
class TBabGridCell;
class TBabGridCellForViewer;
class TBabCellData;
class TBabSimpleCellData;
class TBabGridCellData;
class TCellMatris;
class TLayoutProp;

// ---- Enumerations ---------------------------------------------------------------------------
enum TBabCellType { babCellTypeSimple, babCellTypeGrid };
enum TBabDrawState { babFixed, babSelected, babFocused };
using TBabDrawStateSet = TSet<TBabDrawState, 4>;
enum TBabDirection {
    babdirNone,
    babdirLeft,
    babdirRight,
    babdirUp,
    babdirDown,
    babdirInwards,
    babdirPageUp,
    babdirPageDown,
    babdirHomeRow,
    babdirEndRow,
    babdirHomeCell,
    babdirEndCell
};
enum TFrameOption { foLeft, foRight, foTop, foBottom };
using TFrameOptions = TSet<TFrameOption, 4>;
enum TFrameKind { fkNormal, fk3d };

// ---- Callback types -------------------------------------------------------------------------
// Virtual axis protocol: theCaller is the grid cell that owns the axis, theRowNotColumn is true
// for its Y axis.
using TOnVirtualLoad =
    std::function<void(TBabGridCell* theCaller, TAxisContentItem* theAxisItem, bool theRowNotColumn)>;
using TOnVirtualUnLoad = std::function<void(TBabGridCell* theCaller, TAxisContentItem* theAxisItem,
                                            bool theRowNotColumn, bool UnloadPerform, bool& CanUnload)>;
using TOnKeepAfterUnloadCheck = std::function<void(TBabGridCell* theCaller, TAxisContentItem* theAxisItem,
                                                   bool theRowNotColumn, bool& KeepAfterUnload)>;
using TOnUnloadIntervall = std::function<void(TBabGridCell* theCaller, TAxisContentItem* theAxisItem,
                                              bool theRowNotColumn, int& Start, int& Stop)>;
using TOnDeleteOfUnloaded =
    std::function<void(TBabGridCell* theCaller, bool theRowNotColumn, int& Start, int& Stop)>;

using TOnInternalSelectionChanged =
    std::function<void(TBabGridCell* theCaller, TBabCell* theBabCell, bool theValue)>;
using TOnCellRectTampering =
    std::function<void(TBabGridCell* theCaller, TBabCell* theBabCell, TRect& theRect)>;
using TOnScaleRect = std::function<void(TRect& theRect)>;
using TOnDeInitCell = std::function<void(TBabCell* theCell)>;
using TOnCheckCellGrouping = std::function<bool(TBabCell* aGroupingCell, TBabCell* aTestCell)>;
using TOnCreateCell = std::function<TBabCellType(TBabGridCell* theCaller, TAxisContentItem* theXAxisItem,
                                                 TAxisContentItem* theYAxisItem)>;
using TOnMeasureHeight = std::function<void(TBabGridCell* theCaller, TBabCell* theBabCell, int& theHeight)>;
using TOnDrawBabCell =
    std::function<void(const TRect& theDrawRect, TBabCell* theBabCell, TBabDrawStateSet theBabDrawState)>;
using TOnInitCellData = std::function<void(TBabGridCell* theCaller, TBabCellData* theCellData)>;
using TOnLineDraw = std::function<void(TLayoutProp* aLayoutProp, TFrameOption aFrameOption, TBabCell* aCell,
                                       const TRect& aDrawRect, TPoint aStartPix, TPoint aStopPix,
                                       bool& aDoDefaultDraw, TCanvas* aCanvas)>;

// ---- Axis content ---------------------------------------------------------------------------

// A dragged size that several axis items share.
class TUserSizeItem : public TObject {
public:
    bool UserSizeActive() const { return fUserSizeActive; }
    void SetUserSizeActive(bool Value) { fUserSizeActive = Value; }
    int UserSize() const { return fUserSize; }
    void SetUserSize(int Value) { fUserSize = Value; }

private:
    bool fUserSizeActive = false;
    int fUserSize = 0;
};

// One row or column of a grid cell: the application object it stands for, its size and place in
// the latest layout pass, a user size and whether it is hidden. Cells live in the cell matrix.
class TAxisContentItem : public TObject {
public:
    TAxisContentItem(TAxisContentList* theAxisContentList, TObject* theValue);

    TObject* Value() const { return fValue; }
    void SetValue(TObject* aValue) { fValue = aValue; }
    TObject* Value2() const { return fValue2; }
    void SetValue2(TObject* aValue) { fValue2 = aValue; }
    TAxisContentList* AxisContentList() const { return fAxisContentList; }
    // Size and offset from the latest layout pass; meaningful only while IsOnScreen.
    int CalculatedSize() const { return fCalculatedSize; }
    int AcumSize() const { return fAcumSize; }
    bool IsOnScreen() const { return fIsOnScreen; }

    // Index in the whole axis (unloaded items counted), brought up to date on demand.
    int ListIndex();
    int LoadedListIndex();

    // Read from the shared holder when one is assigned.
    int GetUserSize() const;
    bool GetUserSizeActive() const;
    int UserSize() const { return GetUserSize(); }
    bool UserSizeActive() const { return GetUserSizeActive(); }
    // Writes the holder (if any) and the item, then tells the viewer's UserSizeEvent.
    void SetUserSize(int Value);
    void SetUserSizeActive(bool Value);
    TUserSizeItem* UserSizeItem() const { return fUserSizeItem; }
    void SetUserSizeItem(TUserSizeItem* Value) { fUserSizeItem = Value; }

    bool Hide() const { return fHide; }
    // Hidden items take no space; a change is reported through the viewer's AxisChangeEvent.
    void SetHide(bool Value);
    // Held by a TBabCellGuard: the item is not unloaded until every guard over it has gone.
    bool Pinned() const { return fPinCount > 0; }

private:
    friend class TAxisContentList;
    friend class TBabGridCell;
    friend class TBabCellGuard;
    template <class> friend class xo::TWatch;
    TObject* fValue = nullptr;
    TObject* fValue2 = nullptr;
    TAxisContentList* fAxisContentList;
    int fCalculatedSize = 0;
    int fAcumSize = 0;
    int fUserSize = 0;
    bool fUserSizeActive = false;
    TUserSizeItem* fUserSizeItem = nullptr;
    bool fHide = false;
    // The count of the list's AddNew / InsertNew calls that made it (0: loaded, not added).
    uint32_t fAddedAt = 0;
    // Relative to the list's index bias while loaded (see TAxisContentList).
    int64_t fListIndex = 0;
    bool fIsOnScreen = false;
    int fPinCount = 0;
    xo::TWatchAnchor fWatchAnchor;
};

// Hidden items are counted per block of an axis window, so that a layout pass passes over a run
// of them a block at a time.
struct THiddenMarks {
    static bool Marked(TAxisContentItem* const& theItem) { return theItem->Hide(); }
};

// The items of one axis. Only some runs of consecutive items are loaded (usually one, the window;
// more while items held by guards lie far from it); the items in front of, between and behind
// the runs exist only as counts:
//   0..F-1 fixed | P unloaded | run | gap | run | ... | run | Q unloaded
// (F fixed items, L loaded items including the fixed ones). The loaded items, the hidden marks
// and the cell matrix's rows or columns are kept by loaded position (0..L-1, in axis order); the
// layout of runs and gaps (xo::TWindowRuns) maps loaded positions to axis indexes and back.
class TAxisContentList : public TObject {
public:
    // The runs grow by contiguous loading while the loaded items stay within this many; beyond
    // it everything that may go is unloaded and the window restarts at the requested item (a run
    // of its own when it lies far from everything that stayed).
    static constexpr int MaxLoadWindow = 500;

    explicit TAxisContentList(TBabGridCell* theBabGridCell);
    ~TAxisContentList() override;

    int Count() const { return fRuns.Count(); }
    int LoadedCount() const { return int(fList.size()); }
    int VisibleCount() const { return int(fVisibleList.size()); }
    // Unloaded items in front of the first run, behind the last one and between runs.
    int UnloadedPreCount() const { return fRuns.Pre(); }
    int UnloadedPostCount() const { return fRuns.Post(); }
    int UnloadedGapCount() const { return fRuns.GapCount(); }
    // Runs of loaded items after the fixed ones (0 when none is loaded), and the loaded positions
    // of the first and the last item of run r.
    int LoadedRunCount() const { return fRuns.RunCount(); }
    int RunFirstLoaded(int r) const { return fRuns.RunFirst(r); }
    int RunLastLoaded(int r) const { return fRuns.RunLast(r); }
    // The loaded position of the last item of the run holding loaded position j (j for a fixed
    // item).
    int RunEndOf(int j) const { return j < fRuns.Fixed() ? j : fRuns.RunLast(fRuns.RunOf(j)); }

    // The item at axis index i, loading it when it is unloaded (with everything between it and
    // the nearer run when that stays within MaxLoadWindow); none out of range.
    TAxisContentItem* getAxisContentItem(int i) {
        const int j = fRuns.PositionOf(i);
        if (j >= 0) return fList[size_t(j)];
        return LoadAxisContentItem(i);
    }
    TAxisContentItem* Items(int i) { return getAxisContentItem(i); }
    // By loaded index, never loads; raises EListError out of range.
    TAxisContentItem* getLoadedAxisContentItem(int j) const;
    TAxisContentItem* Loaded(int j) const { return getLoadedAxisContentItem(j); }
    // The k-th item placed on screen by the latest layout pass; raises EListError out of range.
    TAxisContentItem* getVisibleAxisContentItem(int k) const;
    TAxisContentItem* Visibles(int k) const { return getVisibleAxisContentItem(k); }
    // Loaded hidden items only.
    int GetHiddenRowCount() const { return fHiddenCount; }
    int HiddenRowCount() const { return GetHiddenRowCount(); }
    TBabGridCell* getGridCell() const { return fBabGridCell; }

    // A new item at axis index i (0..Count). Raises "Not allowed to add items during load" from
    // inside a load callback and EListError outside 0..Count.
    TAxisContentItem* InsertNew(int i, TObject* theValue);
    // A new item at the end of the axis (the tail is loaded first).
    TAxisContentItem* AddNew(TObject* theValue);
    // Grows the axis by n unloaded items at its end; creates nothing.
    void AddUnloaded(int n);
    // Grows the axis by n unloaded items at axis index i, among the unloaded items that hold i,
    // or in front of the run that starts at i, or behind the run that ends at i-1 (any index
    // after the fixed items when no item is loaded); creates nothing. EListError for an index
    // inside a run or among the fixed items. Items from i on move up by n.
    void InsertUnloaded(int i, int n);
    // Removes item i for good (loaded or not); nothing out of range.
    void Drop(int i);
    // Moves the item at curIndex to newIndex; raises EListError out of range.
    void Move(int curIndex, int newIndex);
    // Reorders the items from theFirst on (theFirst >= FixedItems) in one pass: the item at old
    // index theOldIndexes[k] goes to theFirst + k. Loaded items keep their cells, unloaded ones
    // their kept values; nothing is loaded or unloaded. EListError when theOldIndexes is no
    // permutation of theFirst..Count-1, or when unloaded items are among them and the axis keeps
    // no values (they would have nothing to be told apart by).
    void Permute(int theFirst, const std::vector<int>& theOldIndexes);
    void Clear();
    void ClearKeepFixedItems();
    void ClearVisibles();
    bool IsLoaded(int i) const { return fRuns.IsLoaded(i); }
    // Unloads everything that may go (the selection stays, with the rows and columns it needs);
    // nothing while the window is held.
    void UnloadAll();
    // Unloads from both ends of every run what may be unloaded (never what is on screen, was
    // loaded by the latest load, is guarded or holds a selected cell); nothing while held.
    void Purge();
    // Unloads the loaded rows at positions theFirst..theLast (scrolled ones of one run), from the
    // back, at once: for an owner that knows nothing of them need stay but their Value. Each must
    // hold nothing else: no cell, no Value2, no user size, and be neither on screen, held by a
    // guard, hidden, protected nor one of the newest (SetKeepNewest); the first one (from the
    // back) that does ends it. No handler is asked or told; the axis reports one change. Only for
    // a row axis that keeps values; answers how many went.
    int UnloadBare(int theFirst, int theLast);
    // Unloads loaded items, from the back of the runs on, until no more than theMax are loaded,
    // one item at a time (no unload intervals), passing over theKeep and every item that may
    // not go (as Purge); nothing while the window is held.
    void UnloadDownTo(int theMax, const TAxisContentItem* theKeep);
    // Loads item i alone (none of its unloaded neighbours, no window jump); none out of range.
    TAxisContentItem* LoadOne(int i);
    // Unloads item i when it is loaded and may go (as Purge asks); answers whether it went.
    bool UnloadOne(int i);
    // The newest items: an item made by AddNew or InsertNew stays loaded through the next
    // theCount calls of theirs, until the next layout pass (ForgetNewest) or until it leaves the
    // axis: no unloading pass takes it (Purge, UnloadAll, UnloadDownTo, UnloadOne, UnloadBare),
    // and it counts for no window jump. For an owner that hands out the items it adds. 0 (the
    // start) keeps none.
    void SetKeepNewest(int theCount) { fKeepNewest = std::max(0, theCount); }
    int KeepNewest() const { return fKeepNewest; }
    bool IsNewest(const TAxisContentItem* theItem) const {
        const uint32_t age = fAddedCount - theItem->fAddedAt;
        return fKeepNewest > 0 && theItem->fAddedAt != 0 && age <= uint32_t(fKeepNewest) &&
               age < fAddedCount - fNewestFrom;
    }
    // The items made so far are no longer the newest (a layout pass: what it does not show may go).
    void ForgetNewest() {
        fNewestFrom = fAddedCount;
        fNewestAfterJump = 0;
    }

    // Value keeping: the axis remembers the Value of every item it unloads and gives it back to
    // the item when it is loaded again (before its cells are made), so that items an owner adds
    // with their values can go while off screen and come back the same. Unloaded items added
    // with AddUnloaded / InsertUnloaded have none. Turning it on is for good.
    bool KeepsValues() const { return fKeepsValues; }
    void SetKeepsValues();
    // Cells on demand: a new loaded row gets no cells (they are made when asked for, as the
    // layout asks for those on screen), so that rows never shown cost none. Value keeping turns
    // it on too. For good.
    bool CellsOnDemand() const { return fCellsOnDemand; }
    void SetCellsOnDemand() { fCellsOnDemand = true; }
    // The Value of item i whether it is loaded or not (none out of range); never loads.
    TObject* ValueAt(int i) const;
    // Gives the unloaded item i its Value (nothing when it is loaded: SetValue on the item).
    void SetUnloadedValue(int i, TObject* theValue);

    bool LoadOperationInFront() const { return fLoadOperationInFront; }
    TObject* NextItemReferenceMailbox() const { return fNextItemReferenceMailbox; }
    void SetNextItemReferenceMailbox(TObject* Value) { fNextItemReferenceMailbox = Value; }
    int FixedItems() const { return fRuns.Fixed(); }
    // Changes how many leading items are fixed without moving any item: the items that change
    // between fixed and scrolled keep their axis indexes (the items that change sides, and the
    // first scrolled one, are loaded first when needed).
    void SetFixedItems(int Value);
    int UnloadProtectedStart() const { return fUnloadProtectedStart; }
    int UnloadProtectedStop() const { return fUnloadProtectedStop; }

    // Used by the cells and the layout pass.
    TAxisContentItem* EnsureLoadedItem(int i);
    // Loaded position of axis index i, -1 when i is not loaded.
    int IndexConvert_RealToLoaded(int i) const { return fRuns.PositionOf(i); }
    // Axis index of loaded position j; for j == LoadedCount() the index after the last loaded item.
    int IndexConvert_LoadedToReal(int j) const { return fRuns.IndexOf(j); }
    void AddToVisible(TAxisContentItem* theItem);
    void EnsureListIndexes();
    void ListIndexesOutOfDate(int i);
    // True when this list is its owner's Y axis.
    bool IsRowAxis() const;
    // True while a TAxisWindowHold of the tree of cells is alive: nothing is unloaded (runs grow,
    // and a far item is loaded as a run of its own).
    bool WindowHeld() const;

private:
    friend class TAxisContentItem;
    friend class TBabGridCell;
    TAxisContentItem* LoadAxisContentItem(int i);
    TAxisContentItem* EnsureLoaded(int i, bool allowJump);
    // The loaded position of the first loaded item at or after axis index i (LoadedCount when none).
    int PositionFrom(int i) const;
    int TrueIndex(const TAxisContentItem* theItem);
    void IndexesShifted(int delta);
    void SetIndexOf(TAxisContentItem* theItem, int theIndex);
    // Tells the owner that real indexes from i on moved by delta (an item came or left for good).
    void ItemsShifted(int i, int delta);
    // The items to load for unloaded index i: from the nearer run up to i (or only i when no run
    // borders its unloaded stretch).
    void RangeToLoad(int i, int& start, int& stop, bool& inFront) const;
    void LoadItems(int start, int stop, bool inFront);
    // Unloads the group of loaded position p (the application's interval, cut to p's run) when
    // every member may go: from its first member up (fromFront) or its last one down. Answers
    // whether anything was unloaded; theGroupFirst and theGroupLast get the group's loaded
    // positions, theHeld whether it stays because a guard or the selection holds a member (as
    // opposed to being on screen, just loaded, or kept by the application).
    bool UnloadGroupAt(int p, bool fromFront, int* theGroupFirst = nullptr, int* theGroupLast = nullptr,
                       bool* theHeld = nullptr);
    bool CanUnload(TAxisContentItem* theItem);
    bool KeepsAfterUnload(TAxisContentItem* theItem);
    void UnloadIntervall(TAxisContentItem* theItem, int& Start, int& Stop);
    // Unloads (or, when the application does not keep it, removes) the loaded item at axis index i.
    void Unload(int i);
    void CommonClear(int theFromLoadedIndex);
    bool FixedItemMayGo();
    bool IsProtected(int i) const;
    int FindLoaded(const TAxisContentItem* theItem) const;
    void ForgetItem(TAxisContentItem* theItem);
    TBabGridCellForViewer* Viewer() const;
    bool ViewerGone() const;
    // Items are made and freed here: the memory of freed ones is kept for the next (a long axis
    // filled at its end makes and frees an item per row).
    TAxisContentItem* NewItem(TObject* theValue);
    void FreeItem(TAxisContentItem* theItem);
    std::vector<void*> fSpareItems;
    std::vector<TAxisContentItem*> fGoingItems; // UnloadBare's, kept for its capacity

    bool fLoadOperationInFront = false;
    bool fKeepsValues = false;
    bool fCellsOnDemand = false;
    // With value keeping, one entry per axis index; only those of unloaded items are meaningful.
    xo::TPointerArray<TObject*> fKeptValues;
    int fInLoadItems = 0;
    bool fUnloading = false;  // in Unload, around the owner's DroppingAxisItem
    bool fUnloadKeeps = false; // and whether the item stays in the axis
    bool fUnloadingAll = false; // in UnloadAll (a window jump)
    // AddNew / InsertNew calls so far (never 0 once one was made), and how many of the newest
    // items stay (SetKeepNewest); the newest items that stayed loaded through the latest jump.
    uint32_t fAddedCount = 0;
    uint32_t fNewestFrom = 0; // the count at the latest ForgetNewest
    int fKeepNewest = 0;
    int fNewestAfterJump = 0;
    // Stamps a new item of AddNew / InsertNew.
    void Added(TAxisContentItem* theItem) {
        if (++fAddedCount == 0) ++fAddedCount;
        theItem->fAddedAt = fAddedCount;
    }
    // Loaded items that count for the window (the newest that stayed through a jump do not).
    int WindowLoadedCount() const { return LoadedCount() - std::min(fNewestAfterJump, LoadedCount()); }
    TObject* fNextItemReferenceMailbox = nullptr;
    xo::TBlockSeq<TAxisContentItem*, THiddenMarks> fList; // the loaded items, fixed ones first
    std::vector<TAxisContentItem*> fVisibleList;
    int fHiddenCount = 0; // loaded items with Hide
    TBabGridCell* fBabGridCell;
    // Index bookkeeping. A loaded item's axis index is its fListIndex + fIndexBias. Invariant:
    // every item at a loaded position below fCorrectBelow has its right value. A value is used
    // only once the item is found at the position it names (fList[that position] == item), so a
    // stale value can never be taken for a right one; a stale item is put right by renumbering
    // from fCorrectBelow up to the item (not to the end), so that a change followed by a read
    // close after it costs little however long the window is. Changes at the front of the
    // window only move the bias (the fixed items, which never move, take the opposite change),
    // so that removing or inserting at the front costs nothing per loaded item. Loading and
    // unloading change positions, never indexes.
    int64_t fIndexBias = 0;
    int fCorrectBelow = 0;
    void StaleFrom(int thePosition) { fCorrectBelow = std::min(fCorrectBelow, std::max(thePosition, 0)); }
    // Items from a position on moved by delta positions with their values right (a bias change,
    // a load or unload at the front).
    void PositionsShifted(int theFrom, int delta) {
        if (fCorrectBelow > theFrom) fCorrectBelow = std::max(theFrom, fCorrectBelow + delta);
    }
    // Invariant: fRuns.Loaded() == fList.size(); fRuns.Fixed() is the fixed count.
    xo::TWindowRuns fRuns;
    int fUnloadProtectedStart = 0;
    int fUnloadProtectedStop = 0;
};

// Walks the indices a layout pass may place on screen: the fixed items, then the items from
// the scroll position on. Hidden items are not skipped here.
class TVisibleIterator {
public:
    TVisibleIterator(int theCountFromZero, int theCountFromMiddle, int theEndCount);
    void Reset();
    void Next();
    // (EOF is a C library macro, hence the spelling.)
    bool Eof() const { return fIndex >= fEndCount; }
    int Index() const { return fIndex; }
    // Goes on from theIndex (the next Next gives theIndex + 1); never backwards.
    void SkipTo(int theIndex) { fIndex = std::max(fIndex, theIndex); }

private:
    int fCountFromZero;
    int fCountFromMiddle;
    int fEndCount;
    int fIndex = 0;
};

// ---- Cell data ------------------------------------------------------------------------------

// The application side's value of a cell; the classes are chosen by the viewer.
class TBabCellData : public TObject {
public:
    TBabCellData() = default;
    // Fills the data once the cell sits in its row and column (the view's classes do it).
    virtual void InitContent() {}

    TBabCell* BabCell() const { return fBabCell; }
    TObject* UserReference() const { return fUserReference; }
    // Counts as a change of the cell's content (see TBabCell::Altered).
    void SetUserReference(TObject* Value);
    TAxisContentItem* AxisContentItemX() const;
    TAxisContentItem* AxisContentItemY() const;
    TBabCellType CellType() const;

private:
    friend class TBabCell;
    TBabCell* fBabCell = nullptr;
    TObject* fUserReference = nullptr;
};

class TBabSimpleCellData : public TBabCellData {};
class TBabGridCellData : public TBabCellData {};

// Class references to the cell data classes the viewer chooses (unassigned by default):
// TBabSimpleCellDataClass::Of<TMyData>() or ClassOf<TMyData>().
using TBabSimpleCellDataClass = TClassRef<TBabSimpleCellData>;
using TBabGridCellDataClass = TClassRef<TBabGridCellData>;

// ---- Layout properties ----------------------------------------------------------------------

// Layout shared by all cells that point to it; values only (the view makes fonts of them).
class TLayoutProp : public TObject {
public:
    String Name;
    TColor BackColor = 0;
    TColor FrontColor = 0;
    bool UseFontInfo = false;
    TColor FontColor = 0;
    String FontName;
    int FontSize = 0;
    TFontStyles FontStyle;
    int MinWidth = 0;
    int MinHeight = 0;
    bool WrapTextAndFit = false;
    bool FlagDraw = false;
    uint32_t Flags = 0;
    TFrameOptions FrameOptions;
    TFrameKind FrameKind = fkNormal;
    TColor FrameColor = 0;
    bool FrameOptionsUse = false;
    bool HorzAlignRight = false;
    bool HorzAlignCenter = false;
    bool VertAlignCenter = false;
    bool EndEllipsis = false;
    TOnLineDraw OnFrameLineDraw;
};

// ---- Cells ----------------------------------------------------------------------------------

// A cell of a grid cell's matrix: a leaf (TBabSimpleCell) or a nested grid (TBabGridCell).
class TBabCell : public TObject {
public:
    explicit TBabCell(TBabGridCell* theBabGridCell);
    // Reports the cell to the viewer's OnCellDeInit, frees its data and clears every focus and
    // anchor up the tree that points to it.
    ~TBabCell() override;

    virtual int GetCalculatedHeight();
    virtual int GetCalculatedWidth();
    virtual bool GetSelected();
    // Tells the viewer before and after; with RowSelect the whole row follows.
    virtual void SetSelected(bool Value);
    // The latest drawn rectangle passed through the viewer's OnCellRectTampering.
    virtual TRect getVisibleRect();
    virtual void BeginUpdate() {}
    virtual void EndUpdate() {}
    // Asks for a new measurement and grows the cell to its minimum size.
    virtual void CalculateSizes();

    bool IsGroupedCell() const { return fIsGroupedCell; }
    bool IsMasterGroupCell() const { return fIsMasterGroupCell; }
    TAxisContentItem* AxisContentItemX() const { return fAxisContentItemX; }
    void SetAxisContentItemX(TAxisContentItem* Value) { fAxisContentItemX = Value; }
    TAxisContentItem* AxisContentItemY() const { return fAxisContentItemY; }
    void SetAxisContentItemY(TAxisContentItem* Value) { fAxisContentItemY = Value; }
    TEvent* CellChangeEvent() { return &fCellChangeEvent; }
    int CurrentHeight() const { return fCurrentHeight; }
    void SetCurrentHeight(int Value) { fCurrentHeight = Value; }
    int CurrentWidth() const { return fCurrentWidth; }
    void SetCurrentWidth(int Value) { fCurrentWidth = Value; }
    bool Selected() { return GetSelected(); }
    // (-1, -1, -1, -1) when the latest draw found the cell off screen.
    TRect VisibleRect_Untampered() const { return fLastDrawnRect; }
    TBabCellData* BabCellData() const { return fBabCellData; }
    TLayoutProp* LayoutProp() const { return fLayoutProp; }
    void SetLayoutProp(TLayoutProp* Value) {
        fLayoutProp = Value;
        MarkAltered();
    }
    // Whether something changed the cell's content after its data was initialised (a text, the
    // user reference, the layout): such a cell is not the one InitContent would make again, so
    // a viewer that frees and remakes the cells of rows off screen keeps its row.
    bool Altered() const { return fAltered; }
    void MarkAltered() { fAltered = fAltered || fContentReady; }

    // 20 without a layout; with a wrapping layout and a measuring viewer, the measured height.
    int GetMinHeight();
    int GetMinWidth();
    // Write into the layout, so every cell sharing it changes.
    void SetMinHeight(int Value);
    void SetMinWidth(int Value);
    int MinHeight() { return GetMinHeight(); }
    int MinWidth() { return GetMinWidth(); }
    int CalculatedHeight() { return GetCalculatedHeight(); }
    int CalculatedWidth() { return GetCalculatedWidth(); }
    bool GetIsFixed();
    bool IsFixed() { return GetIsFixed(); }

    // The root of the tree of cells (the root answers itself); none for a detached grid cell.
    TBabGridCellForViewer* GetViewerGridCell() const;
    TBabGridCell* getGridCell() const { return fBabGridCell; }
    // The lowest cell of the merged group this cell belongs to (itself when not merged).
    TBabCell* GetGroupMaster();
    // This cell as a grid cell, or none for a leaf.
    TBabGridCell* AsGridCell() const;

protected:
    // Creates the cell's data through the parent; called by the constructors of the concrete
    // cells, once the cell's class is known.
    void CreateOwnData();
    void LinkData(TBabCellData* theData);
    // Tells the viewer and frees the data; does nothing the second time.
    void ReleaseData();
    // The kind of cell, known without a dynamic_cast on the paths that visit every cell.
    bool fIsSimpleCell = false;
    bool fIsGridCell = false;

private:
    friend class TBabGridCell;
    friend class TCellMatris;
    bool fIsGroupedCell = false;
    bool fIsMasterGroupCell = false;
    TBabGridCell* fBabGridCell;
    TAxisContentItem* fAxisContentItemX = nullptr;
    TAxisContentItem* fAxisContentItemY = nullptr;
    TEvent fCellChangeEvent{nullptr};
    int fCurrentHeight = 0;
    int fCurrentWidth = 0;
    bool fSelected = false;
    TRect fLastDrawnRect{-1, -1, -1, -1};
    TBabCellData* fBabCellData = nullptr;
    TLayoutProp* fLayoutProp = nullptr;
    bool fReEvalSize = false;
    int fCachedMinHeight = 0;
    bool fDataReleased = false;
    bool fContentReady = false; // the data's InitContent has run
    bool fAltered = false;
    xo::TWatchAnchor fWatchAnchor;
    template <class> friend class xo::TWatch;
};

// A leaf cell that shows one value.
class TBabSimpleCell : public TBabCell {
public:
    explicit TBabSimpleCell(TBabGridCell* theBabGridCell);
};

// The matrix of a grid cell: one column list per loaded column, each with one entry per loaded
// row, in loaded order. Every operation takes axis indices.
class TCellMatris : public TObject {
public:
    explicit TCellMatris(TBabGridCell* theBabGridCell);
    ~TCellMatris() override;

    int CountX() const;
    int CountY() const;
    int LoadedCountX() const;
    int LoadedCountY() const;
    // Loads the column and the row, creates the cell when its entry is empty; none out of range.
    TBabCell* getCell(int x, int y);
    // The cell at loaded indices, never loading or creating; none when empty or out of range.
    TBabCell* LoadedCell(int lx, int ly) const;
    void InsertX(int x);
    // theLoaded: y's loaded position when the caller knows it.
    void InsertY(int y, int theLoaded = -1);
    void DropX(int x);
    // Takes row y's cells and entries out of the matrix at once, in step with the axis; the cells
    // are freed (and reported to the viewer's OnCellDeInit) by FreeDroppedCells, once the axis
    // has taken the row out too, so that a handler of theirs finds matrix and axes in step.
    void DropY(int y);
    // Frees the cells taken out by DropY since; those a handler drops meanwhile go too.
    void FreeDroppedCells();
    void MoveX(int a, int b);
    void MoveY(int a, int b);
    // The same by loaded positions: the column or row at la goes to lb.
    void MoveLoadedX(int la, int lb);
    void MoveLoadedY(int la, int lb);
    // The rows at loaded positions theFrom + r take the entries of theOldPositions[r] (a
    // permutation of theFrom..LoadedCountY-1).
    void PermuteLoadedY(int theFrom, const std::vector<int>& theOldPositions);
    // Frees the cells of a column or row and leaves empty entries (recreated on demand).
    void UnloadX(int x);
    void UnloadY(int y);
    bool HasColumnSelections(int x);
    bool HasRowSelections(int y);
    // Loaded rows at or past this position have no cell in any column.
    int LoadedRowExtent() const { return fRowExtent; }
    // Whether loaded row ly has no cell in any column.
    bool LoadedRowEmpty(int ly) const;
    // Takes out the entries of loaded row ly (freeing any cell in them) without calling the axes:
    // for an axis that has taken the row out of its loaded list itself.
    void EraseLoadedY(int ly);

private:
    TBabCell* CreateAndStore(int x, int y);
    // Grows a column list with empty entries to at least theSize.
    void Reach(xo::TBlockSeq<TBabCell*>& theColumn, int theSize);
    void RecountExtent();
    static void FreeCells(xo::TBlockSeq<TBabCell*>& theColumn);
    TBabGridCell* fBabGridCell;
    std::vector<xo::TBlockSeq<TBabCell*>> fCellListList;
    std::vector<TBabCell*> fDroppedCells; // DropY's, waiting for FreeDroppedCells
    // The length of the longest column list (LoadedRowExtent).
    int fRowExtent = 0;
};

// A grid nested in a cell of its parent (or, as TBabGridCellForViewer, the root): two axes, a
// cell matrix, a scroll position, focus and selection.
class TBabGridCell : public TBabCell {
public:
    explicit TBabGridCell(TBabGridCell* theBabGridCell);
    ~TBabGridCell() override;

    // max(minimum, sum of the loaded items' CalculatedSize).
    int GetCalculatedHeight() override;
    int GetCalculatedWidth() override;
    // Also (de)selects every loaded non-fixed cell.
    void SetSelected(bool Value) override;
    void CalculateSizes() override {}
    // Data of a new cell, of the viewer's class for its kind; raises "CreateBabCellData" when no
    // class is set up to the root.
    virtual TBabCellData* CreateBabCellData(TBabCell* theCell);

    bool MultiSelect() const { return fMultiSelect; }
    void SetMultiSelect(bool Value) { fMultiSelect = Value; }
    TAxisContentList* AxisContentListX() const { return fAxisContentListX.get(); }
    TAxisContentList* AxisContentListY() const { return fAxisContentListY.get(); }
    TCellMatris* CellMatris() const { return fCellMatris.get(); }
    TEvent* TopLeftChangedEvent() { return &fTopLeftChangedEvent; }
    TEvent* FocusedCellChangeEvent() { return &fFocusedCellChangeEvent; }
    int Top() const { return fTop; }
    int Left() const { return fLeft; }
    void SetTop(int v);
    void SetLeft(int v);
    int GetTop_ScrollVal();
    int GetLeft_ScrollVal();
    void SetTop_ScrollVal(int v);
    void SetLeft_ScrollVal(int v);
    int Top_ScrollVal() { return GetTop_ScrollVal(); }
    int Left_ScrollVal() { return GetLeft_ScrollVal(); }
    int GetFixedRows() const;
    int GetFixedCols() const;
    void SetFixedRows(int Value);
    void SetFixedCols(int Value);
    int FixedRows() const { return GetFixedRows(); }
    int FixedCols() const { return GetFixedCols(); }
    TBabCell* FocusedCell() const { return fFocusedCell; }
    void SetFocusedCell(TBabCell* Value);
    // The deepest focused cell down the nested grids.
    TBabCell* GetFocusedCellDownTrack() const;
    TBabCell* FocusedCellDownTrack() const { return GetFocusedCellDownTrack(); }
    TBabCell* Anchor() const { return fAnchor; }
    int VisibleColCount() const { return fVisibleColCount; }
    int VisibleRowCount() const { return fVisibleRowCount; }
    bool LastColumnShow() const { return fLastColumnShow; }
    bool LastRowShow() const { return fLastRowShow; }
    int BrokenColumn() const { return fBrokenColumn; }
    bool RowSelect() const { return fRowSelect; }
    void SetRowSelect(bool Value) { fRowSelect = Value; }
    // The rectangle of the latest layout pass or draw.
    TRect DrawRect() const { return fDrawRect; }

    // A new leaf or grid cell for column x and row y, with its data initialised.
    TBabCell* CreateCell(int x, int y);
    // A leaf cell for column x and row y while row y is not loaded, to read what InitContent
    // gives it: made outside the matrix, on a row item of its own that names y's index and the
    // object the axis keeps for y. Nothing is loaded and the axes report no change. None when y
    // is loaded or out of range, x is not loaded, or the cell would be a grid cell. The caller
    // frees the cell, then its row item (AxisContentItemY()).
    TBabCell* CreateDetachedLeaf(int x, int y);

    // Calls of the axes (theList is one of this cell's two axes).
    // theLoaded: the new item's loaded position when the axis knows it.
    void InsertingAxisItem(TAxisContentList* theList, int i, int theLoaded = -1);
    // The cells of a dropped row are freed by FreeDroppedCells, which the axis calls once the
    // item has left its loaded list (before the item itself is freed).
    void DroppingAxisItem(TAxisContentList* theList, int i);
    void FreeDroppedCells();
    // With the loaded positions the item left and took, when the axis knows them (a move between
    // runs changes the positions of other indexes).
    void MowingAxisItem(TAxisContentList* theList, int curIndex, int newIndex, int fromLoaded = -1,
                        int toLoaded = -1);
    void ChangeInUnloaded(TAxisContentList* theList);
    // After TAxisContentList::Permute: the loaded rows' cells follow (theOldPositions as in
    // PermuteLoadedY), remembered selections take the new indexes (theNewIndexOf[i - theFirst]
    // for old index i).
    void PermutedAxisItems(TAxisContentList* theList, int theFrom, const std::vector<int>& theOldPositions,
                           int theFirst, const std::vector<int>& theNewIndexOf);

    bool IsFixedCell(int x, int y);
    void CellExtents(TAxisContentItem* theItem, int theFixedCount, int theOrigin, int& theStart,
                     int& theStop);
    // Axis indices (X = column, Y = row) of the on-screen column and row under the point, -1
    // for either when none.
    TPoint GridCoordsFromPix(int X, int Y);
    // The cell under the point (the group master of a merged cell); with recurse, the deepest
    // cell inside nested grids.
    TBabCell* CellFromPix(int X, int Y, bool recurse);
    // Selects every matrix cell of the column and row range (either order, inclusive).
    void AreaSelect(bool Value, const TRect& theRect);
    // Click and key selection: plain selects one cell, shift the rectangle from the anchor,
    // control toggles.
    void UpdateMultiSelect(TBabCell* theBabCell, TShiftState Shift);
    // The cell keyboard navigation moves to from theBabCell, through nested grids.
    TBabCell* FindNeighbourCell(TBabCell* theBabCell, TBabDirection theDirection, bool recurse);
    TBabCell* ClosestVisibleNeighbour(int theStartRow, TAxisContentList* theList, TBabCell* theCell);
    int Convert_TrueIndexToVisible(TAxisContentList* theList, int i);
    int Convert_VisibleIndexToTrue(TAxisContentList* theList, int v);

    // Layout pass: measures what fits in theDrawRect from the scroll position, places it and
    // unloads what is no longer on screen.
    void CalcVisibleArea(const TRect& theDrawRect);
    // The measuring and placing of CalcVisibleArea, under its hold.
    void PlaceVisibleArea(const TRect& theDrawRect);
    // After a hidden loaded row, moves the iterator past the loaded hidden rows that follow it.
    static void SkipHiddenRun(TAxisContentList* theList, TVisibleIterator& theIterator);
    // Calls theOnDrawBabCell for every on-screen cell, column by column, nested grids right
    // after their own cell; merged cells are drawn growing, the master last.
    void Draw(const TRect& theDrawRect, const TOnDrawBabCell& theOnDrawBabCell);

    bool Destroying() const { return fDestroying; }

protected:
    // Frees the cells and both axes; used by the destructors.
    void DestroyContent();
    bool fDestroying = false;
    // The root, taken from the parent at creation (every cell asks for it on its hot paths).
    TBabGridCellForViewer* fViewerGridCell = nullptr;

private:
    friend class TBabCell;
    friend class TAxisContentItem;
    friend class TAxisContentList;
    TAxisContentList* AxisOf(TAxisContentList* theList, bool& isRow) const;
    void TriggerAxisChange();
    // Keeps the scroll position on the same item when items before it come or go.
    void AxisItemsShifted(TAxisContentList* theList, int i, int delta);
    // Drops the remembered selections whose item of theList is not loaded (after a clear).
    void ForgetUnloadedSelection(TAxisContentList* theList);
    void CheckScrollPosition(TAxisContentList* theList);
    int StepIndex(TBabDirection theDirection, bool theColumn, int theIndex);
    TBabCell* StepCell(TBabCell* theFrom, TBabDirection theDirection);
    bool CellIsHidden(TBabCell* theCell) const;

    bool fMultiSelect = true;
    std::unique_ptr<TAxisContentList> fAxisContentListX;
    std::unique_ptr<TAxisContentList> fAxisContentListY;
    std::unique_ptr<TCellMatris> fCellMatris;
    TEvent fTopLeftChangedEvent{this};
    TEvent fFocusedCellChangeEvent{this};
    int fTop = 0;
    int fLeft = 0;
    TRect fDrawRect;
    int fVisibleColCount = 0;
    int fVisibleRowCount = 0;
    bool fLastColumnShow = true;
    int fBrokenColumn = 0;
    bool fLastRowShow = true;
    TBabCell* fFocusedCell = nullptr;
    TBabCell* fAnchor = nullptr;
    bool fRowSelect = false;
    // Axis indexes (column, row) of the selected cells whose row or column has been unloaded:
    // they come back selected when loaded again, so that the selection survives scrolling and
    // window jumps. Kept in step with the indexes of both axes (AxisItemsShifted).
    std::vector<std::pair<int, int>> fUnloadedSelection;
    void RememberSelection(TAxisContentList* theList, int i);
    bool TakeRememberedSelection(int x, int y);
    friend class TCellMatris;
    friend class TAxisWindowHold;
    int fWindowHolds = 0; // on the root: the live TAxisWindowHolds of the tree of cells
};

// While it lives, no axis of the tree of cells jumps its window or unloads anything: every item
// and cell reached stays where it is (runs only grow, or a far item opens a run of its own). Layout passes, navigation steps and
// area selections hold the window; the jump, if one is due, happens at the next load after.
class TAxisWindowHold {
public:
    explicit TAxisWindowHold(TBabCell* theCell);
    ~TAxisWindowHold();
    TAxisWindowHold(const TAxisWindowHold&) = delete;
    TAxisWindowHold& operator=(const TAxisWindowHold&) = delete;

private:
    xo::TWatch<TBabCell> fRoot;
};

// Keeps cells (their rows and columns, up through the nested grids) and axis items loaded while
// it lives, through any window jump: the grid view, its editors and the selection hold cells
// across calls with it. A guarded item that is removed for good (Drop, Clear) still goes; Cell
// and Item then answer none.
class TBabCellGuard {
public:
    TBabCellGuard() = default;
    explicit TBabCellGuard(TBabCell* theCell) { Add(theCell); }
    explicit TBabCellGuard(TAxisContentItem* theItem) { Add(theItem); }
    ~TBabCellGuard() { Release(); }
    TBabCellGuard(const TBabCellGuard&) = delete;
    TBabCellGuard& operator=(const TBabCellGuard&) = delete;

    void Add(TBabCell* theCell);
    void Add(TAxisContentItem* theItem);
    // Lets go of everything held.
    void Release();
    // The k-th cell added, or none once it has been freed.
    TBabCell* Cell(int k = 0) const;
    int CellCount() const { return int(fCells.size()); }

private:
    std::vector<xo::TWatch<TAxisContentItem>> fItems;
    std::vector<xo::TWatch<TBabCell>> fCells;
};

inline TBabGridCell* TBabCell::AsGridCell() const {
    return fIsGridCell ? static_cast<TBabGridCell*>(const_cast<TBabCell*>(this)) : nullptr;
}

// The root of a tree of cells, owned by one viewer (the grid view). It holds the viewer's
// callbacks and the events that tell the viewer what changed anywhere in the tree.
class TBabGridCellForViewer : public TBabGridCell {
public:
    // createByViewer: the root with its own grid-cell data (InitContent already called).
    TBabGridCellForViewer(TObject* theViewer, TBabSimpleCellDataClass theBabSimpleCellDataClass,
                          TBabGridCellDataClass theBabGridCellDataClass);
    ~TBabGridCellForViewer() override;

    // False when unassigned or when either cell is none.
    bool CheckCellGrouping(TBabCell* aGroupingCell, TBabCell* aTestCell);
    void CellRectTampering(TBabCell* theCell, TRect& theRect);
    void ScaleRect(TRect& theRect);
    void InternalSelectionChanged(TBabCell* theCell, bool theValue);
    TObject* GetViewer() const { return fViewer; }
    TObject* Viewer() const { return fViewer; }
    virtual void DoLoadAxisContentItem(TAxisContentItem*) {}

    // Triggered after any cell's selection changed (message: the cell), on any change of any
    // axis of the tree (no message) and when an item's user size is set (message: the item).
    TEvent* SelectionChangeEvent() { return &fSelectionChangeEvent; }
    TEvent* AxisChangeEvent() { return &fAxisChangeEvent; }
    TEvent* UserSizeEvent() { return &fUserSizeEvent; }

    const TOnInternalSelectionChanged& OnInternalSelectionChanged() const {
        return fOnInternalSelectionChanged;
    }
    void SetOnInternalSelectionChanged(TOnInternalSelectionChanged h) {
        fOnInternalSelectionChanged = std::move(h);
    }
    const TOnCellRectTampering& OnCellRectTampering() const { return fOnCellRectTampering; }
    void SetOnCellRectTampering(TOnCellRectTampering h) { fOnCellRectTampering = std::move(h); }
    const TOnScaleRect& OnScaleRect() const { return fOnScaleRect; }
    void SetOnScaleRect(TOnScaleRect h) { fOnScaleRect = std::move(h); }
    const TOnDeInitCell& OnCellDeInit() const { return fOnDeInitCell; }
    void SetOnCellDeInit(TOnDeInitCell h) { fOnDeInitCell = std::move(h); }
    const TOnCheckCellGrouping& OnCheckCellGrouping() const { return fOnCheckCellGrouping; }
    void SetOnCheckCellGrouping(TOnCheckCellGrouping h) { fOnCheckCellGrouping = std::move(h); }
    const TOnVirtualLoad& OnVirtualLoad() const { return fOnVirtualLoad; }
    void SetOnVirtualLoad(TOnVirtualLoad h) { fOnVirtualLoad = std::move(h); }
    const TOnVirtualUnLoad& OnVirtualUnLoad() const { return fOnVirtualUnLoad; }
    void SetOnVirtualUnLoad(TOnVirtualUnLoad h) { fOnVirtualUnLoad = std::move(h); }
    const TOnKeepAfterUnloadCheck& OnKeepAfterUnloadCheck() const { return fOnKeepAfterUnloadCheck; }
    void SetOnKeepAfterUnloadCheck(TOnKeepAfterUnloadCheck h) { fOnKeepAfterUnloadCheck = std::move(h); }
    const TOnUnloadIntervall& OnUnloadIntervall() const { return fOnUnloadIntervall; }
    void SetOnUnloadIntervall(TOnUnloadIntervall h) { fOnUnloadIntervall = std::move(h); }
    const TOnDeleteOfUnloaded& OnDeleteOfUnloaded() const { return fOnDeleteOfUnloaded; }
    void SetOnDeleteOfUnloaded(TOnDeleteOfUnloaded h) { fOnDeleteOfUnloaded = std::move(h); }
    const TOnCreateCell& OnCreateCell() const { return fOnCreateCell; }
    void SetOnCreateCell(TOnCreateCell h) { fOnCreateCell = std::move(h); }
    const TOnMeasureHeight& OnMeasureHeight() const { return fOnMeasureHeight; }
    void SetOnMeasureHeight(TOnMeasureHeight h) { fOnMeasureHeight = std::move(h); }
    // Whether the viewer has been freed (by a handler of the application, its end put off
    // until the call under way returns): long operations of the axes stop between steps.
    void SetOnViewerGone(std::function<bool()> h) { fOnViewerGone = std::move(h); }
    bool ViewerGone() const { return fOnViewerGone && fOnViewerGone(); }
    TBabSimpleCellDataClass BabSimpleCellDataClass() const { return fBabSimpleCellDataClass; }
    void SetBabSimpleCellDataClass(TBabSimpleCellDataClass c) { fBabSimpleCellDataClass = c; }
    TBabGridCellDataClass BabGridCellDataClass() const { return fBabGridCellDataClass; }
    void SetBabGridCellDataClass(TBabGridCellDataClass c) { fBabGridCellDataClass = c; }

private:
    friend class TBabCell;
    TOnInternalSelectionChanged fOnInternalSelectionChanged;
    TOnCellRectTampering fOnCellRectTampering;
    TOnScaleRect fOnScaleRect;
    TEvent fSelectionChangeEvent{this};
    TOnDeInitCell fOnDeInitCell;
    TOnCheckCellGrouping fOnCheckCellGrouping;
    TOnVirtualLoad fOnVirtualLoad;
    TOnVirtualUnLoad fOnVirtualUnLoad;
    TOnKeepAfterUnloadCheck fOnKeepAfterUnloadCheck;
    TOnUnloadIntervall fOnUnloadIntervall;
    TOnDeleteOfUnloaded fOnDeleteOfUnloaded;
    TEvent fAxisChangeEvent{this};
    TEvent fUserSizeEvent{this};
    TBabSimpleCellDataClass fBabSimpleCellDataClass;
    TBabGridCellDataClass fBabGridCellDataClass;
    TObject* fViewer;
    TOnCreateCell fOnCreateCell;
    TOnMeasureHeight fOnMeasureHeight;
    std::function<bool()> fOnViewerGone;
};
