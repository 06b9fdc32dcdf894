// The data entity model: entities held in owning data lists with virtual (unloaded) content,
// the list controller through which every change reaches the owning component, and the
// non-owning lists of lists that a component shows together.
#pragma once

#include "foundation/xoExposable.h"
#include "model/xoSlotSeq.h"
#include "model/xoSmallSeq.h"
#include "model/xoWatch.h"
#include "platform/plClassRef.h"
#include "platform/plTypes.h"

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TxoDataEntity;
class TxoDataList;
class TxoListController;
class TxoDataList2lev;
class TxoDataList3lev;

using TxoDataEntityClass = TClassRef<TxoDataEntity>;
using TxoDataListClass = TClassRef<TxoDataList>;

// ---- Callback types -------------------------------------------------------------------------
using TOnDataEntityNotify = std::function<void(TxoDataEntity* theDataEntity)>;
using TOnDataEntityUnloadNotify = std::function<void(TxoDataEntity* theDataEntity, bool& CanUnload)>;
using TOnDataListNotify = std::function<void(TxoDataList* thexoDataList)>;
using TOnDataListDataEntityNotify =
    std::function<void(TxoDataList* thexoDataList, TxoDataEntity* theDataEntity)>;
// Negative when the1 sorts first, 0 when equal, positive when the2 sorts first.
using TOnEntityCompare = std::function<int(TxoDataEntity* the1, TxoDataEntity* the2)>;
using TOnHandlePerformedMove =
    std::function<void(TxoDataEntity* thexoDataEntity, int theOldIndex, int theNewIndex)>;
using TOnMissingIndex = std::function<void(TxoExposable* theCaller, int theIndex, bool& theFixable)>;
// Asked before an entity changes owner into a list of this controller; Allow false refuses.
using TOnCanChangeOwner =
    std::function<void(TxoDataEntity* theDataEntity, TxoDataList* theNewOwner, bool& Allow)>;
using TSelectedDataEntityEvent = std::function<void(TxoDataList* theDataList, TxoDataEntity* theDataEntity)>;
using TFindFunc = std::function<bool(TxoDataEntity* thexoDataEntity)>;
// The components' public events that pass the controllers' notifications on to the application.
using TOnContentChanged = std::function<void(TObject* Caller, TxoDataList* thexoDataList)>;
using TOnSelectionChanged =
    std::function<void(TObject* Caller, TxoDataList* thexoDataList, TxoDataEntity* theDataEntity)>;
using TOnDeleteItem = std::function<void(TObject* Caller, TxoDataEntity* theDataEntity)>;
using TOnInsertItem = std::function<void(TObject* Caller, TxoDataEntity* theDataEntity)>;
using TOnInfoPush = std::function<void(TObject* Caller, TxoDataEntity* theDataEntity)>;
using TOnBeforeCanEditItem = std::function<void(TObject* Caller, TxoDataEntity* theDataEntity)>;

namespace xo {
class TSlotIndex;  // a list of lists' map from a list to its slots
class TSlotIndex3; // a list of lists of lists' map from a list of lists to its slots
} // namespace xo

// ---- TxoDataEntity --------------------------------------------------------------------------
// One item of a data list. Created only by its list (through the list's entity class and then
// AfterCreate), and freed only through the list or FreeWheneverPossible.
class TxoDataEntity : public TxoExposable {
public:
    TxoDataEntity();
    // Entities come by the million: their memory comes from the model's pool (see xoModelPool.h).
    static void* operator new(size_t n);
    static void operator delete(void* p, size_t n);

    // Reports OnDeleteItem and OnContentChanged while the entity still knows its list, then
    // forgets the list. An entity that is still in its list's window leaves it first.
    void CleanForFree() override;
    // False while the entity is being cleaned, so that a second free request from inside its own
    // removal callbacks cannot free it under its first one.
    bool CanDelete() override;
    virtual void SetVisible(bool Value);
    virtual bool GetVisible() const;
    // The entity's constructor as far as the list is concerned: remembers the list, then makes
    // the entity visible (reporting OnVisibleChanged). Descendants call the base first.
    virtual void AfterCreate(TxoDataList* thexoDataList);

    bool GetSelected() const { return fSelected; }
    // Reports OnSelectionChanged (list, entity) when the value changes and the entity has a list.
    void SetSelected(bool Value);
    bool Selected() const { return fSelected; }
    // Reports OnBeforeCanEditItem first (the component may change CanEdit there).
    bool GetCanEdit();
    bool CanEdit() { return GetCanEdit(); }
    void SetCanEdit(bool Value) { fCanEdit = Value; }
    bool Visible() const { return GetVisible(); }

    TxoDataList* GetDataList() const { return fDataList; }
    TxoDataList* OwningDataList() const { return fDataList; }
    void* GetUserReference() const { return fUserReference; }
    void SetUserReference(void* Value) { fUserReference = Value; }
    void* UserReference() const { return fUserReference; }
    int UserIntegerReference() const { return fUserIntegerReference; }
    void SetUserIntegerReference(int Value) { fUserIntegerReference = Value; }
    const std::any& UserVariantReference() const { return fVariantReference ? *fVariantReference : NoVariant(); }
    void SetUserVariantReference(std::any Value);

    // Reports OnInfoPush; descendants call it after their values changed.
    void DoInfoPush();
    // True while the entity is being freed because its list unloads it (its OnDeleteItem then
    // reports an unload: the list still counts the entity, as an unloaded one).
    bool BeingUnloaded() const { return fUnloading; }
    // The entity's index in its list, counting the unloaded entities in front. An entity that
    // is not in a list's window (being created or removed) answers the last index it had, or -1.
    int ListIndex();
    // Moves the entity to list index theNewIndex of its own list and reports
    // OnHandlePerformedMove. An index outside 0..Count-1 raises EListError.
    void Move(int theNewIndex);
    // Moves the entity to position theIndex of theNewOwner's loaded window (past it: list index
    // theIndex, 0..Count, loading what it needs), keeping the object, payload and references.
    // Does nothing for none, the same list, no list or another entity class. Any other index
    // raises EListError; a move that theNewOwner's OnCanChangeOwner refuses raises EListError
    // before anything changes.
    void ChangeOwner(TxoDataList* theNewOwner, int theIndex);

protected:
    ~TxoDataEntity() override;

    // The flags first, in one byte: they fit the padding behind the base class's fields. An
    // application may hold millions of entities, so every field counts.
    bool fVisible : 1 = false;
    bool fCanEdit : 1 = false;

private:
    friend class TxoDataList;
    template <class> friend class xo::TWatch;

    bool fSelected : 1 = false; // only through SetSelected: the list counts its selected entities
    bool fInWindow : 1 = false; // in fDataList's loaded window
    bool fCleaning : 1 = false;
    bool fUnloading : 1 = false;

protected:
    TxoDataList* fDataList = nullptr;

    void* fUserReference = nullptr;
    int fUserIntegerReference = 0;

private:
    static const std::any& NoVariant();

    // Cached list index: in a window relative to the list's index bias (see TxoDataList),
    // outside one the last index the entity had (-1 before it joined a list).
    int64_t fListIndex = -1;
    // The variant reference, rarely set, is made when it is first given a value.
    std::unique_ptr<std::any> fVariantReference;
    xo::TWatchAnchor fWatchAnchor;
};

// ---- TxoListController ----------------------------------------------------------------------
// The callbacks of one owning component, shared by all the lists it creates. Unassigned
// callbacks are skipped.
class TxoListController : public TObject {
public:
    const TOnDataEntityNotify& OnDeleteItem() const { return fDeleteItem; }
    void SetOnDeleteItem(TOnDataEntityNotify Value) { fDeleteItem = std::move(Value); }
    const TOnDataEntityNotify& OnInsertItem() const { return fInsertItem; }
    void SetOnInsertItem(TOnDataEntityNotify Value) { fInsertItem = std::move(Value); }
    const TOnDataEntityNotify& OnEnterOwnerAfterChange() const { return fOnEnterOwnerAfterChange; }
    void SetOnEnterOwnerAfterChange(TOnDataEntityNotify Value) {
        fOnEnterOwnerAfterChange = std::move(Value);
    }
    const TOnDataEntityNotify& OnLeaveOwnerBeforeChange() const { return fOnLeaveOwnerBeforeChange; }
    void SetOnLeaveOwnerBeforeChange(TOnDataEntityNotify Value) {
        fOnLeaveOwnerBeforeChange = std::move(Value);
    }
    const TOnCanChangeOwner& OnCanChangeOwner() const { return fOnCanChangeOwner; }
    void SetOnCanChangeOwner(TOnCanChangeOwner Value) { fOnCanChangeOwner = std::move(Value); }
    const TOnEntityCompare& OnSortCompare() const { return fOnSortCompare; }
    void SetOnSortCompare(TOnEntityCompare Value) { fOnSortCompare = std::move(Value); }
    const TOnHandlePerformedMove& OnHandlePerformedMove() const { return fOnHandlePerformedMove; }
    void SetOnHandlePerformedMove(TOnHandlePerformedMove Value) { fOnHandlePerformedMove = std::move(Value); }
    const TOnDataListDataEntityNotify& OnSelectionChanged() const { return fOnSelectionChanged; }
    void SetOnSelectionChanged(TOnDataListDataEntityNotify Value) { fOnSelectionChanged = std::move(Value); }
    const TOnDataListNotify& OnContentChanged() const { return fOnContentChanged; }
    void SetOnContentChanged(TOnDataListNotify Value) { fOnContentChanged = std::move(Value); }
    const TOnDataEntityNotify& OnVisibleChanged() const { return fOnVisibleChanged; }
    void SetOnVisibleChanged(TOnDataEntityNotify Value) { fOnVisibleChanged = std::move(Value); }
    const TOnDataEntityNotify& OnBeforeCanEditItem() const { return fBeforeCanEditItem; }
    void SetOnBeforeCanEditItem(TOnDataEntityNotify Value) { fBeforeCanEditItem = std::move(Value); }
    const TOnDataEntityNotify& OnInfoPush() const { return fOnInfoPush; }
    void SetOnInfoPush(TOnDataEntityNotify Value) { fOnInfoPush = std::move(Value); }
    const TOnDataEntityNotify& OnLoadItem() const { return fOnLoadItem; }
    void SetOnLoadItem(TOnDataEntityNotify Value) { fOnLoadItem = std::move(Value); }
    const TOnDataEntityUnloadNotify& OnUnLoadItem() const { return fOnUnLoadItem; }
    void SetOnUnLoadItem(TOnDataEntityUnloadNotify Value) { fOnUnLoadItem = std::move(Value); }
    const TOnDataListNotify& OnUnLoadedContentChanged() const { return fOnUnLoadedContentChanged; }
    void SetOnUnLoadedContentChanged(TOnDataListNotify Value) {
        fOnUnLoadedContentChanged = std::move(Value);
    }

private:
    TOnDataEntityNotify fDeleteItem;
    TOnDataEntityNotify fInsertItem;
    TOnDataEntityNotify fOnEnterOwnerAfterChange;
    TOnDataEntityNotify fOnLeaveOwnerBeforeChange;
    TOnEntityCompare fOnSortCompare;
    TOnCanChangeOwner fOnCanChangeOwner;
    TOnHandlePerformedMove fOnHandlePerformedMove;
    TOnDataListDataEntityNotify fOnSelectionChanged;
    TOnDataListNotify fOnContentChanged;
    TOnDataEntityNotify fOnVisibleChanged;
    TOnDataEntityNotify fBeforeCanEditItem;
    TOnDataEntityNotify fOnInfoPush;
    TOnDataEntityNotify fOnLoadItem;
    TOnDataEntityUnloadNotify fOnUnLoadItem;
    TOnDataListNotify fOnUnLoadedContentChanged;
};

// ---- TxoDataList ----------------------------------------------------------------------------
// An ordered, owning list of entities of one entity class. Count entities exist as far as the
// application is concerned; only some of them are in memory ("loaded"), with fUnloadedPreCount
// unloaded entities in front of the first loaded one and fUnloadedPostCount behind the last.
// The loaded entities (the "window") are usually one run of consecutive indexes; when entities
// whose unloading was refused stay loaded, an entity asked for far from them is loaded on its own,
// as a further run, instead of loading everything in between (UnloadedGapCount counts the
// unloaded entities between runs).
// Created through a class reference, then AfterCreate; freed through FreeWheneverPossible.
// Every change is reported through the list controller; callbacks may raise or free entities
// (or the list) and the list stays consistent.
class TxoDataList : public TxoExposable {
public:
    TxoDataList();
    // A tree holds a list per parent: from the model's pool, as entities.
    static void* operator new(size_t n);
    static void operator delete(void* p, size_t n);

    // Frees every loaded entity, first to last (each reporting OnDeleteItem and
    // OnContentChanged), then resets both unloaded counts without a further callback. The
    // entities still waiting keep their indexes meanwhile.
    void CleanForFree() override;
    // Disposes of an entity that has been taken out of the window; the base frees it.
    virtual void FreeDataEntity(TxoDataEntity* theDataEntity);
    virtual void AfterCreate(TxoListController* theListController, TxoDataEntityClass theDataEntityClass);
    // Announces count more unloaded entities behind the window (virtual content).
    virtual void AddUnloaded(int count);

    int Count() const { return fUnloadedPreCount + LoadedCount() + fGapCount + fUnloadedPostCount; }
    int LoadedCount() const { return int(fItems.size()); }
    bool IsLoaded(int index) const {
        if (fGaps.empty()) return index >= fUnloadedPreCount && index - fUnloadedPreCount < LoadedCount();
        return FindIndex(index).loaded;
    }
    // Unloaded entities between loaded runs (0 while the window is one run).
    int UnloadedGapCount() const { return fGapCount; }
    // Runs of consecutive loaded indexes.
    int LoadedRunCount() const { return fItems.empty() ? 0 : int(fGaps.size()) + 1; }
    // Selected entities among the loaded ones.
    int SelectedCount() const { return fSelectedCount; }
    // Selected entities that are unloaded at the moment.
    int UnloadedSelectedCount() const { return int(fUnloadedSelected.size()); }
    int UnloadedPreCount() const { return fUnloadedPreCount; }
    int UnloadedPostCount() const { return fUnloadedPostCount; }
    // The entity at a position of the loaded window, without loading; EListError outside it.
    TxoDataEntity* GetLoaded(int position) const;
    TxoDataEntity* Loaded(int position) const { return GetLoaded(position); }
    // The entity at a list index, loaded on demand; none outside 0..Count-1.
    TxoDataEntity* GetItems(int index) {
        if (fGaps.empty() && IsLoaded(index)) return fItems[size_t(index - fUnloadedPreCount)];
        return EnsureLoadedItem(index);
    }
    TxoDataEntity* Items(int index) { return GetItems(index); }
    // Returns the entity at a list index, loading it (and the gap up to the nearest loaded run)
    // first when needed. When the window would grow past 501 entities, everything unloadable is
    // unloaded first and the window moves to the index; when refused entities stay loaded and
    // the gap would still grow it past 501, only the index is loaded, as a run of its own.
    TxoDataEntity* EnsureLoadedItem(int index);

    // A new entity of the entity class, after its AfterCreate; not yet in the list.
    TxoDataEntity* CreateItem();
    // A new entity at a position of the loaded window (0..LoadedCount, else EListError): directly
    // behind the loaded entity before that position (position 0: in front of the first one).
    TxoDataEntity* InsertItem(int position);
    // A new entity at a list index (0..Count, else EListError).
    TxoDataEntity* Insert(int theIndex);
    TxoDataEntity* Add() { return Insert(Count()); }
    // Removes the entity at a list index; nothing outside 0..Count-1. An unloaded entity is
    // uncounted and reported through OnUnLoadedContentChanged.
    void Delete(int theIndex);
    // Removes an entity of this list; nothing for none or an entity that is not in the list.
    void Remove(TxoDataEntity* theDataEntity);
    // Removes every loaded entity, last first, and forgets the unloaded ones.
    void Clear();

    // Loads list indexes start..stop, which must be unloaded and adjoin a loaded run (in front of
    // it when inFront, else behind it) or may be anywhere when nothing is loaded; EListError
    // otherwise.
    void LoadItems(int start, int stop, bool inFront);
    // Unloads the entity at index, which must be the first loaded one (inFront) or the last
    // (EListError otherwise; nothing when index is not loaded). Does not ask the controller.
    void Unload(int index, bool inFront);
    // Asks the controller's OnUnLoadItem; false without that callback.
    bool CanUnload(TxoDataEntity* theDataEntity);
    // Unloads from the front while the controller agrees, then from the back likewise. A selected
    // entity that is unloaded comes back selected when it is loaded again.
    void Purge();
    void UnloadAll();
    // Unloads theDataEntity, a loaded entity of this list, wherever it lies (a gap opens when it
    // was inside a run; no index changes) when the controller agrees: for an owner whose view
    // lets go of one entity while others it holds keep the list's ends loaded. False when it
    // stays (refused, not loaded here, being moved, or unloading suspended).
    bool UnloadEntity(TxoDataEntity* theDataEntity);

    void EnsureListIndexes();
    // Marks the cached indexes from list index from on as possibly stale.
    void ListIndexesOutOfDate(int from);
    void UpdateListIndexesFrom(int from);

    // The entity's ListIndex, or -1 for none or an entity of another list.
    int IndexOf(TxoDataEntity* theDataEntity);
    // Sorts all entities through the controller's OnSortCompare (nothing without it), equal
    // ones keeping their order. Loads every unloaded entity first and keeps them loaded. A
    // comparison that changes the list raises Exception and leaves the order as it was.
    void Sort(bool theDescending);
    void ClearSelections();
    void IteratorOfSelectedDataEntities(const TSelectedDataEntityEvent& theCall);
    TxoDataEntity* FindDataEntity(const TFindFunc& theFindFunc);
    void SelectionChanged(TxoDataList* thexoDataList, TxoDataEntity* theDataEntity);
    int VisibleCount() const;
    bool ValidIndexDataEntity(int theDataEntityIndex) const {
        return theDataEntityIndex >= 0 && theDataEntityIndex < Count();
    }
    bool VisibleIndexDataEntity(int theDataEntityIndex);
    int ListIndexToVisibleIndex(int theIndex);
    int VisibleIndexToListIndex(int theIndex);

    TxoListController* ListController() const { return fListController; }
    TxoDataEntityClass DataEntityClass() const { return fDataEntityClass; }
    TObject* MiscObjectPointer() const { return fMiscObjectPointer; }
    void SetMiscObjectPointer(TObject* Value) { fMiscObjectPointer = Value; }

protected:
    ~TxoDataList() override;

    // The loaded window, owning. A few entities in one array, many in block storage (inserting
    // or erasing anywhere costs one block plus a counter per block, so middle inserts into long
    // lists stay cheap).
    xo::TSmallSeq<TxoDataEntity*> fItems;
    TObject* fMiscObjectPointer = nullptr;
    TxoListController* fListController = nullptr;
    TxoDataEntityClass fDataEntityClass;
    bool fListIndexesOutOfDate = false;
    int fOutOfDateFromIndex = 0;
    int fUnloadedPreCount = 0;
    int fUnloadedPostCount = 0;

private:
    friend class TxoDataEntity;
    friend class TxoDataList2lev;
    template <class> friend class xo::TWatch;
    enum class TTakeOut { Remove, UnloadFront, UnloadBack };
    struct TRun {
        int start, stop;
        bool inFront;
    };
    // Unloaded entities between two loaded runs: count of them directly in front of loaded
    // position at (1..LoadedCount-1).
    struct TGap {
        int at, count;
    };
    // Where a list index lies: at loaded position pos (loaded), or in an unloaded stretch whose
    // next loaded entity is at pos (LoadedCount when none follows).
    struct TPlace {
        int pos;
        bool loaded;
    };

    // Index bookkeeping. An entity's true list index is its fListIndex + fIndexBias.
    // Invariant: while fListIndexesOutOfDate, every entity at an index below fOutOfDateFromIndex
    // has its right value, and every entity at or after it has a value whose sum is at or above
    // fOutOfDateFromIndex (a change at index i marks from i and only ever moves the entities
    // after i), so a sum below fOutOfDateFromIndex is right and any other one is renumbered
    // first. Shifts of the whole window (changes at its front) only move the bias, and
    // fOutOfDateFromIndex with it.
    int TrueIndex(const TxoDataEntity* e);
    void IndexesShifted(int delta);
    void ResetIndexState();
    int PositionOf(TxoDataEntity* e) { return FindIndex(TrueIndex(e)).pos; }

    // The runs' layout. Invariants: fGaps is sorted by at, every at lies in 1..LoadedCount-1 and
    // every count is positive (two runs never touch), fGapCount is the sum of the counts, and
    // fGaps is empty when at most one entity is loaded. The list index of loaded position p is
    // fUnloadedPreCount + p + the counts of the gaps at or before p. Unloading never changes an
    // index; only inserting, deleting and moving do.
    TPlace FindIndex(int64_t index) const;
    int IndexAtPosition(int p) const;
    // The layout after n unloaded entities from start are loaded at positions at..at+n-1.
    void LayoutLoad(int at, int start, int n);
    // The layout after a new entity with list index theIndex joins at position at, directly
    // behind position at-1 or in front of position at.
    void LayoutInsert(int at, int theIndex);
    // The layout after the entity at position at leaves: it is unloaded (keepSlot) or gone.
    void LayoutErase(int at, bool keepSlot);
    void ShiftGaps(size_t from, int delta);
    // The list index a new entity at a position of the window gets (see InsertItem).
    int IndexForPosition(int position) const;
    // Loads start..stop, unloaded entities of one unloaded stretch, wherever they lie.
    void LoadRun(int start, int stop, bool inFront);

    TRun ChooseRun(int index) const;
    // InsertItem at a position, with the new entity's list index (-1: IndexForPosition).
    TxoDataEntity* InsertAt(int position, int theIndex);
    void PutAt(int position, int theIndex, TxoDataEntity* e);
    TxoDataEntity* TakeOut(int position, TTakeOut how);
    void FreeTakenOut(TxoDataEntity* e, bool throughFreeDataEntity);
    static void DiscardUnplaced(TxoDataEntity* e);
    void CheckRoomFor(int64_t more) const;
    // Visits the loaded entities first to last while visit answers true, surviving callbacks
    // that change the window or free entities (and the list itself).
    void WalkLoaded(bool selectedOnly, const std::function<bool(TxoDataEntity*)>& visit);

    std::vector<TGap> fGaps;
    int fGapCount = 0;
    int64_t fIndexBias = 0;
    uint64_t fWindowStamp = 0; // changes with every change of the window or of the counts
    int fSelectedCount = 0;    // selected entities in the window
    int fUnloadSuspended = 0;  // while sorting nothing is unloaded
    bool fSorting = false;
    TxoDataEntity* fPinned = nullptr;       // the entity being moved is never unloaded
    // List indexes of the selected entities that were unloaded, ascending: an entity loaded at
    // one of them comes back selected, so that the selection survives scrolling and window jumps.
    // Kept in step with every change of index (RememberedShift).
    xo::TLazyVector<int> fUnloadedSelected;
    void RememberedShift(int theIndex, int delta);
    xo::THoldings<TxoDataList2lev> fHeld; // the lists of lists holding this list
    xo::TWatchAnchor fWatchAnchor;
};

// ---- Lists of lists -------------------------------------------------------------------------
// A non-owning list of data lists (the layers of a row, the sub-lists of a tree). A data list
// that is freed while held leaves an empty slot (none) rather than shifting the others.
class TxoDataList2lev : public TxoExposable {
public:
    TxoDataList2lev();
    // Empties the list; the data lists themselves are not freed.
    void CleanForFree() override;
    void AfterCreate();

    // Appends unless already present (or none). Add, Remove, Delete and IndexOf take constant
    // or logarithmic time in the number of lists.
    void Add(TxoDataList* theDataList);
    void Remove(TxoDataList* theDataList);
    // EListError outside 0..Count-1.
    void Delete(int theIndex);
    // The first index holding the list; -1 for none or a list that is not held.
    int IndexOf(TxoDataList* theDataList) const;
    int Count() const { return fSlots.Count(); }
    void Clear();
    // The list at index; for a missing index OnMissingIndex may add lists and set theFixable.
    // None when the index stays missing.
    TxoDataList* GetDataList(int index);
    TxoDataList* Items(int index) { return GetDataList(index); }
    // Replaces the list at index (EListError outside 0..Count-1).
    void SetDataList(int index, TxoDataList* theDataList);
    void SetItems(int index, TxoDataList* theDataList) { SetDataList(index, theDataList); }

    // Selection over the entities of all lists, list by list, index by index (loading them).
    void ClearSelections();
    TxoDataEntity* FindSelected();
    void SelectDataEntity(TxoDataEntity* theElement);
    void SelectNext();
    void SelectPrev();

    const TOnMissingIndex& OnMissingIndex() const { return fOnMissingIndex; }
    void SetOnMissingIndex(TOnMissingIndex Value) { fOnMissingIndex = std::move(Value); }

protected:
    ~TxoDataList2lev() override;

    TOnMissingIndex fOnMissingIndex;

private:
    friend class TxoDataList;
    friend class TxoDataList3lev;
    template <class> friend class xo::TWatch;
    void Forget(TxoDataList* theDataList); // the list is being destroyed
    void SelectStep(bool forward);

    // The lists live in slots that never move (see TSlotSeq), so index, add and delete take
    // logarithmic time. Invariant: fSlotsOf holds one entry (list, slot) for every live slot
    // holding a list, except the slot the list itself records (list->fHeld.HeldIn(this, slot)), and no
    // other; a list without further holdings (fHeld.fMore) has none.
    TxoDataList* At(int theIndex) const { return fSlots.At(theIndex); }
    void KillSlot(int theSlot);
    bool Holds(TxoDataList* theDataList) const;
    void TakeSlot(TxoDataList* theDataList, int theSlot);
    void ReleaseSlot(TxoDataList* theDataList, int theSlot);

    xo::TSlotSeq<TxoDataList> fSlots;
    xo::TSlotIndex* fSlotsOf = nullptr; // owned
    xo::THoldings<TxoDataList3lev> fHeld; // the lists of lists of lists holding this one
    xo::TWatchAnchor fWatchAnchor;
};

// A non-owning list of lists of data lists (the layer groups of all Gantt rows); duplicates
// are allowed. A held list of lists that is freed leaves an empty slot.
class TxoDataList3lev : public TxoExposable {
public:
    TxoDataList3lev();
    void CleanForFree() override;
    void AfterCreate();

    // Add, Remove, Delete and IndexOf take constant or logarithmic time in the number of lists.
    void Add(TxoDataList2lev* thexoDataListList);
    void Remove(TxoDataList2lev* thexoDataListList);
    void Delete(int theIndex);
    // The first index holding the list of lists; -1 for none or one that is not held.
    int IndexOf(TxoDataList2lev* thexoDataListList) const;
    int Count() const { return fSlots.Count(); }
    void Clear();
    // None outside 0..Count-1.
    TxoDataList2lev* GetDataListList(int index) const;
    TxoDataList2lev* Items(int index) const { return GetDataListList(index); }
    // EListError outside 0..Count-1.
    void SetDataListList(int index, TxoDataList2lev* theDataListList);
    void SetItems(int index, TxoDataList2lev* theDataListList) { SetDataListList(index, theDataListList); }

protected:
    ~TxoDataList3lev() override;

private:
    friend class TxoDataList2lev;
    template <class> friend class xo::TWatch;
    void Forget(TxoDataList2lev* theDataListList);
    void TakeSlot(TxoDataList2lev* theDataListList, int theSlot);
    void ReleaseSlot(TxoDataList2lev* theDataListList, int theSlot);

    // As in TxoDataList2lev: fSlotsOf holds one entry (list of lists, slot) for every live slot
    // holding one, except the slot it records itself (fHeld.HeldIn(this, slot)), and no other.
    xo::TSlotSeq<TxoDataList2lev> fSlots;
    xo::TSlotIndex3* fSlotsOf = nullptr; // owned
    xo::TWatchAnchor fWatchAnchor;
};

namespace xo {
// Raises EListError "List index out of bounds (index)".
[[noreturn]] void ListIndexError(int index);
// A list of class theListClass, ready for use (created, then AfterCreate).
TxoDataList* NewDataList(TxoDataListClass theListClass, TxoListController* theListController,
                         TxoDataEntityClass theDataEntityClass);
} // namespace xo
