/*
 * Implements object assignment, component ownership with two-way free notification, deferred
 * destruction of held components, owning collections and string lists. Deleting a TComponent goes
 * through its destroying operator delete. An unheld component is destroyed at once. A held one is
 * marked, announced and stopped, then parked in a static set; the last TComponentHold to let go
 * schedules FlushFrees, which deletes it again from the event loop. Collections and string lists
 * report changes only while their update count is zero.
 */
#include "platform/plClasses.h"

#include <algorithm>
#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

#include <QCoreApplication>
#include <QTimer>
#include <unordered_set>

// ---- TPersistent ----------------------------------------------------------------------------
String TPersistent::ClassName() const {
    // typeid of *this gives the dynamic class. If demangling fails, the mangled name is returned,
    // and the buffer is freed in either case.
    const char* mangled = typeid(*this).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    String r = (status == 0 && demangled) ? String(demangled) : String(mangled);
    std::free(demangled);
    return r;
}

// The base AssignTo always throws. So unless Source's class overrides AssignTo, or this class
// overrides Assign, assignment raises an error naming both classes.
void TPersistent::Assign(TPersistent* Source) {
    if (Source) {
        Source->AssignTo(this);
        return;
    }
    throw Exception("Cannot assign a nil to a " + ClassName());
}

void TPersistent::AssignTo(TPersistent* Dest) {
    throw Exception("Cannot assign a " + ClassName() + " to a " + (Dest ? Dest->ClassName() : String("nil")));
}

// ---- TComponent -----------------------------------------------------------------------------
TComponent::TComponent(TComponent* AOwner) {
    // The new component is appended to its owner's list, so owned components are listed in
    // creation order.
    if (AOwner) AOwner->InsertComponent(this);
}

namespace {
// Components freed while held, waiting for their last hold to let go.
std::unordered_set<TComponent*>& PendingFrees() {
    static std::unordered_set<TComponent*> pending;
    return pending;
}
} // namespace

// Destroying delete receives the object still intact. When it is held, the first delete marks it,
// records it in the pending set, announces its end and stops it, then returns without destroying
// it. Any later delete while it is still held does nothing.
void TComponent::operator delete(TComponent* p, std::destroying_delete_t) {
    if (p->fHolds > 0) {
        if (p->fFreePending) return;
        p->fFreePending = true;
        PendingFrees().insert(p);
        p->BeforeDestruction();
        p->FreeDeferred();
        return;
    }
    // Reached from FlushFrees once holds are gone. The entry leaves the pending set before
    // destruction. The repeated BeforeDestruction finds fFreeNotifies already emptied, so only
    // components that asked again since then are told.
    if (p->fFreePending) {
        PendingFrees().erase(p);
        p->fFreePending = false;
    }
    p->BeforeDestruction();
    p->~TComponent(); // virtual: the whole chain of destructors
    ::operator delete(p);
}

// ---- xo::TComponentHold -----------------------------------------------------------------------
void xo::TComponentHold::Spill(TComponent* c) {
    // On the first overflow, the inline entries are copied into fMore. fHeld is re-pointed after
    // every push_back because the vector may reallocate. For example, the 13th component copies
    // the 12 inline entries and then appends itself.
    if (fHeld == fInline) {
        fMore.assign(fInline, fInline + fCount);
    }
    fMore.push_back(c);
    fHeld = fMore.data();
}

void xo::TComponentHold::ScheduleFreeFlush() {
    // Code of the library that holds nothing may still be on the stack below the last hold (an
    // application's call that raised the event, a list reporting a change): the components go
    // once control is back in the event loop, as Qt's deleteLater has it.
    static bool queued = false;
    // At most one flush waits in the event loop at a time.
    if (queued) return;
    // Without an application object there is no event loop, so the flush runs immediately.
    if (!QCoreApplication::instance()) {
        FlushFrees();
        return;
    }
    queued = true;
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        queued = false;
        FlushFrees();
    });
}

void xo::TComponentHold::FlushFrees() {
    // Destroying one may destroy another (a parent its children) or free more: take one at a
    // time. Components held again meanwhile wait for that hold.
    auto& pending = PendingFrees();
    // The set is rescanned after each delete, because a destruction can erase other entries and
    // invalidate iteration. Each delete of a component with zero holds erases it from the set, so
    // the loop ends.
    for (;;) {
        TComponent* next = nullptr;
        for (TComponent* c : pending)
            if (c->fHolds == 0) {
                next = c;
                break;
            }
        if (!next) return;
        delete next;
    }
}

bool xo::TComponentHold::Freed() const {
    // Checks every component the hold took, so ending an owner or parent also counts.
    for (int i = 0; i < fCount; ++i)
        if (fHeld[i]->ComponentState().Contains(csDestroying)) return true;
    return false;
}

bool xo::TComponentHold::Ending(const TComponent* aComponent) {
    // Owners and parents, without the list a hold keeps: chains are a few components long.
    if (!aComponent) return false;
    if (aComponent->ComponentState().Contains(csDestroying)) return true;
    const TComponent* parent = aComponent->HoldingParent();
    // The parent chain is walked separately only when it differs from the owner, so the common
    // case walks one chain.
    return Ending(aComponent->Owner()) || (parent != aComponent->Owner() && Ending(parent));
}

void TComponent::FreeDeferred() {
    const std::vector<TComponent*> owned = fComponents; // a descendant's hook may change the list
    // Recurses through the ownership tree, so every owned descendant is stopped too.
    for (TComponent* c : owned) c->FreeDeferred();
}

void TComponent::BeforeDestruction() {
    Destroying();
    // Tell everyone who asked, then forget them (they remove themselves from our list
    // through RemoveFreeNotification, so walk a copy). Whoever asks again later, while the
    // destructors run, is told by ~TComponent.
    std::vector<TComponent*> notifies;
    notifies.swap(fFreeNotifies);
    for (TComponent* c : notifies) {
        auto& theirs = c->fFreeNotifies;
        // Each listener first loses its link back to this component, so the two-way link is gone
        // before its Notification runs.
        theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
        c->Notification(this, opRemove);
    }
}

TComponent::~TComponent() {
    // This call is qualified because derived parts are already destroyed at this point. It tells
    // those who asked after delete's BeforeDestruction, or anyone at all for a component not freed
    // with delete. Owned components go next, then this component leaves its owner, which notifies
    // the owner of opRemove.
    TComponent::BeforeDestruction();
    DestroyComponents();
    if (fOwner) fOwner->RemoveComponent(this);
}

void TComponent::Destroying() { fComponentState.Include(csDestroying); }

TComponent* TComponent::Components(int Index) const {
    if (Index < 0 || Index >= int(fComponents.size())) return nullptr;
    return fComponents[size_t(Index)];
}

int TComponent::ComponentIndex() const {
    if (!fOwner) return -1;
    auto& list = fOwner->fComponents;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : int(it - list.begin());
}

TComponent* TComponent::FindComponent(const String& AName) const {
    // An empty name never matches, even though unnamed components have empty names.
    if (AName.empty()) return nullptr;
    for (TComponent* c : fComponents)
        if (c->fName == AName) return c;
    return nullptr;
}

void TComponent::SetDesigning(bool Value) {
    if (Value)
        fComponentState.Include(csDesigning);
    else
        fComponentState.Exclude(csDesigning);
    // Design state is propagated through the whole ownership tree.
    for (TComponent* c : fComponents) c->SetDesigning(Value);
}

void TComponent::BeginLoading() { fComponentState.Include(csLoading); }

void TComponent::EndLoading() {
    fComponentState.Exclude(csLoading);
    // csLoading is cleared before Loaded runs, so Loaded sees the component as no longer loading.
    Loaded();
}

void TComponent::Loaded() {}

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
    // A removal also drops the departing component from this component's free-notification list.
    if (Operation == opRemove && AComponent) RemoveNotification(AComponent);
    // Owned components hear of every removal among their siblings, as in the framework.
    for (TComponent* c : std::vector<TComponent*>(fComponents))
        if (c != AComponent) c->Notification(AComponent, Operation);
}

void TComponent::RemoveNotification(TComponent* AComponent) {
    fFreeNotifies.erase(std::remove(fFreeNotifies.begin(), fFreeNotifies.end(), AComponent),
                        fFreeNotifies.end());
}

void TComponent::FreeNotification(TComponent* AComponent) {
    // Links are kept in both directions without duplicates. Null and self are ignored.
    if (!AComponent || AComponent == this) return;
    if (std::find(fFreeNotifies.begin(), fFreeNotifies.end(), AComponent) == fFreeNotifies.end())
        fFreeNotifies.push_back(AComponent);
    if (std::find(AComponent->fFreeNotifies.begin(), AComponent->fFreeNotifies.end(), this) ==
        AComponent->fFreeNotifies.end())
        AComponent->fFreeNotifies.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
    if (!AComponent) return;
    RemoveNotification(AComponent);
    AComponent->RemoveNotification(this);
}

void TComponent::InsertComponent(TComponent* AComponent) {
    // Re-inserting into the current owner does nothing. Otherwise the old owner is told of the
    // removal first.
    if (!AComponent || AComponent->fOwner == this) return;
    if (AComponent->fOwner) AComponent->fOwner->RemoveComponent(AComponent);
    Insert(AComponent);
    // A component moved under a designing owner becomes designing too, along with its own
    // children.
    if (fComponentState.Contains(csDesigning)) AComponent->SetDesigning(true);
    Notification(AComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
    if (!AComponent || AComponent->fOwner != this) return;
    // Listeners are notified while the component is still owned, before it is removed from the
    // list.
    Notification(AComponent, opRemove);
    Remove(AComponent);
}

void TComponent::Insert(TComponent* AComponent) {
    fComponents.push_back(AComponent);
    AComponent->fOwner = this;
}

void TComponent::Remove(TComponent* AComponent) {
    auto it = std::find(fComponents.begin(), fComponents.end(), AComponent);
    if (it != fComponents.end()) fComponents.erase(it);
    // fOwner is cleared even when the component was not found in the list.
    AComponent->fOwner = nullptr;
}

void TComponent::DestroyComponents() {
    // Last created first; each destructor takes itself out of our list.
    while (!fComponents.empty()) {
        TComponent* c = fComponents.back();
        // Remove clears c's owner before the delete, so c's destructor does not call
        // RemoveComponent and the owner gets no opRemove from this path.
        Remove(c);
        delete c;
    }
}

// ---- TCollectionItem ------------------------------------------------------------------------
TCollectionItem::TCollectionItem(TCollection* aCollection) { SetCollection(aCollection); }

TCollectionItem::~TCollectionItem() {
    // Leaving the collection triggers that collection's Changed through RemoveItem.
    if (fCollection) fCollection->RemoveItem(this);
}

void TCollectionItem::SetCollection(TCollection* aCollection) {
    if (fCollection == aCollection) return;
    if (fCollection) fCollection->RemoveItem(this);
    // The item joins at the end of the collection and receives a new ID there.
    if (aCollection) aCollection->InsertItem(this, aCollection->Count());
}

int TCollectionItem::Index() const {
    if (!fCollection) return -1;
    auto& items = fCollection->fItems;
    auto it = std::find(items.begin(), items.end(), this);
    return it == items.end() ? -1 : int(it - items.begin());
}

void TCollectionItem::SetIndex(int Value) {
    int cur = Index();
    // Items outside a collection, or already at the requested index, are left as they are.
    if (cur < 0 || cur == Value) return;
    fCollection->MoveItem(cur, Value);
}

String TCollectionItem::DisplayName() const { return ClassName(); }

void TCollectionItem::Changed(bool AllItems) {
    // Passing nullptr tells Update that all items changed. Nothing is reported while the
    // collection is inside BeginUpdate.
    if (fCollection && fCollection->fUpdateCount == 0) fCollection->Update(AllItems ? nullptr : this);
}

// ---- TCollection ----------------------------------------------------------------------------
TCollection::TCollection(TItemFactory aItemFactory) : fItemFactory(std::move(aItemFactory)) {
    // The default factory builds a plain item, whose constructor attaches it to the collection.
    if (!fItemFactory) fItemFactory = [](TCollection* c) { return new TCollectionItem(c); };
}

TCollection::~TCollection() {
    // Clear's BeginUpdate and EndUpdate take the count from 1 to 2 and back to 1, never reaching
    // zero, so Changed never fires.
    fUpdateCount = 1; // no Update calls while tearing down
    Clear();
}

TCollectionItem* TCollection::Add() {
    TCollectionItem* item = fItemFactory(this);
    // A factory that did not attach its item gets it attached here. A null item still triggers
    // Changed and is returned as null.
    if (item && item->fCollection != this) item->SetCollection(this);
    Changed();
    return item;
}

TCollectionItem* TCollection::Insert(int Index) {
    TCollectionItem* item = Add();
    // The item is added last, then moved. With 2 items, Insert(10) gives Count 3 and index 2, so
    // it stays last; Insert(-5) moves it to 0.
    item->SetIndex(std::clamp(Index, 0, Count() - 1));
    return item;
}

void TCollection::Delete(int Index) {
    // Items throws on a bad index before Notify is called. The item's destructor then removes it
    // from fItems.
    TCollectionItem* item = Items(Index);
    Notify(item, cnDeleting);
    delete item;
}

void TCollection::Clear() {
    if (fItems.empty()) return;
    BeginUpdate();
    // Items are deleted last first, and each destructor shrinks fItems, which ends the loop.
    // Update fires once, at EndUpdate.
    while (!fItems.empty()) {
        TCollectionItem* item = fItems.back();
        Notify(item, cnDeleting);
        delete item;
    }
    EndUpdate();
}

TCollectionItem* TCollection::Items(int Index) const {
    if (Index < 0 || Index >= int(fItems.size()))
        throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    return fItems[size_t(Index)];
}

TCollectionItem* TCollection::FindItemID(int ID) const {
    // IDs come from fNextID and are handed out on every insertion, so an item that moves to
    // another collection gets a new ID there.
    for (TCollectionItem* i : fItems)
        if (i->fID == ID) return i;
    return nullptr;
}

void TCollection::Assign(TPersistent* Source) {
    auto* src = dynamic_cast<TCollection*>(Source);
    if (!src) {
        TPersistent::Assign(Source);
        return;
    }
    // Without this check, Clear would empty the source before copying from it.
    if (src == this) return;
    BeginUpdate();
    Clear();
    // Copying each item relies on the item class's Assign. The base class throws, naming both
    // classes.
    for (TCollectionItem* i : src->fItems) Add()->Assign(i);
    EndUpdate();
}

void TCollection::BeginUpdate() { ++fUpdateCount; }

void TCollection::EndUpdate() {
    // An unmatched EndUpdate is ignored, so the count never goes negative.
    if (fUpdateCount <= 0) return;
    if (--fUpdateCount == 0) Changed();
}

void TCollection::Update(TCollectionItem*) {}
void TCollection::Notify(TCollectionItem*, TCollectionNotification) {}

void TCollection::Changed() {
    if (fUpdateCount == 0) Update(nullptr);
}

void TCollection::InsertItem(TCollectionItem* Item, int Index) {
    fItems.insert(fItems.begin() + std::clamp(Index, 0, Count()), Item);
    Item->fCollection = this;
    Item->fID = fNextID++;
    Notify(Item, cnAdded);
}

void TCollection::RemoveItem(TCollectionItem* Item) {
    auto it = std::find(fItems.begin(), fItems.end(), Item);
    if (it != fItems.end()) fItems.erase(it);
    Item->fCollection = nullptr;
    Changed();
}

void TCollection::MoveItem(int From, int To) {
    To = std::clamp(To, 0, Count() - 1);
    // From comes from Index(), so it is valid. With 5 items, moving from 1 to 9 clamps To to 4,
    // which makes the item last.
    TCollectionItem* item = fItems[size_t(From)];
    fItems.erase(fItems.begin() + From);
    fItems.insert(fItems.begin() + To, item);
    Changed();
}

// ---- TStrings -------------------------------------------------------------------------------
void TStrings::InsertObject(int Index, const String& S, TObject* AObject) {
    // SetObjects is called at the index Insert used, so the object lands with its string.
    Insert(Index, S);
    SetObjects(Index, AObject);
}

int TStrings::Add(const String& S) { return AddObject(S, nullptr); }

int TStrings::AddObject(const String& S, TObject* AObject) {
    // Add and AddObject append at Count and return that index.
    int idx = Count();
    InsertObject(idx, S, AObject);
    return idx;
}

int TStrings::IndexOf(const String& S) const {
    for (int i = 0; i < Count(); ++i)
        if (Strings(i) == S) return i;
    return -1;
}

int TStrings::IndexOfObject(TObject* AObject) const {
    for (int i = 0; i < Count(); ++i)
        if (Objects(i) == AObject) return i;
    return -1;
}

String TStrings::Text() const {
    // Every line, the last included, is followed by a newline. ["a","b"] gives "a\nb\n", and an
    // empty list gives an empty string.
    String r;
    for (int i = 0; i < Count(); ++i) {
        r += Strings(i);
        r += '\n';
    }
    return r;
}

void TStrings::SetText(const String& Value) {
    // A trailing newline adds no empty line. "a\r\n\nb" gives "a", "" and "b", and "" gives an
    // empty list. TStrings::EndUpdate only lowers the count, so no change event is raised here.
    BeginUpdate();
    Clear();
    size_t start = 0;
    while (start < Value.size()) {
        size_t nl = Value.find('\n', start);
        size_t end = nl == String::npos ? Value.size() : nl;
        size_t len = end - start;
        if (len > 0 && Value[end - 1] == '\r') --len;
        Add(Value.substr(start, len));
        if (nl == String::npos) break;
        start = nl + 1;
    }
    EndUpdate();
}

void TStrings::Assign(TPersistent* Source) {
    auto* src = dynamic_cast<TStrings*>(Source);
    if (!src) {
        TPersistent::Assign(Source);
        return;
    }
    // Assigning a list to itself is a no-op, since Clear would otherwise empty the source.
    if (src == this) return;
    BeginUpdate();
    Clear();
    // Object pointers are copied as they are, so the objects themselves are shared with the source
    // list.
    for (int i = 0; i < src->Count(); ++i) AddObject(src->Strings(i), src->Objects(i));
    EndUpdate();
}

// ---- TStringList ----------------------------------------------------------------------------
TStringList::~TStringList() {
    // The handler is dropped first, so the final Clear, which frees owned objects, calls no
    // handler.
    fOnChange = nullptr;
    Clear();
}

void TStringList::CheckIndex(int Index) const {
    if (Index < 0 || Index >= int(fItems.size()))
        throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
}

void TStringList::Changed() {
    if (fUpdateCount == 0 && fOnChange) fOnChange(this);
}

String TStringList::Strings(int Index) const {
    CheckIndex(Index);
    return fItems[size_t(Index)].S;
}

void TStringList::SetStrings(int Index, const String& S) {
    // Setting a string could break the sort order, so sorted lists refuse it. SetObjects stays
    // allowed on them.
    if (fSorted) throw EListError("Operation not allowed on sorted list");
    CheckIndex(Index);
    fItems[size_t(Index)].S = S;
    Changed();
}

TObject* TStringList::Objects(int Index) const {
    CheckIndex(Index);
    return fItems[size_t(Index)].Obj;
}

void TStringList::SetObjects(int Index, TObject* AObject) {
    CheckIndex(Index);
    fItems[size_t(Index)].Obj = AObject;
    Changed();
}

void TStringList::Insert(int Index, const String& S) { InsertObject(Index, S, nullptr); }

void TStringList::InsertObject(int Index, const String& S, TObject* AObject) {
    if (fSorted) throw EListError("Operation not allowed on sorted list");
    // Index equal to Count is accepted and appends.
    if (Index < 0 || Index > int(fItems.size()))
        throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    fItems.insert(fItems.begin() + Index, Item{S, AObject});
    Changed();
}

int TStringList::AddObject(const String& S, TObject* AObject) {
    if (!fSorted) {
        fItems.push_back(Item{S, AObject});
        Changed();
        return int(fItems.size()) - 1;
    }
    int idx;
    // Find gives the insertion point. For ["a","c"], adding "b" goes at 1. With dupAccept a
    // duplicate goes before the equal string already there. With dupIgnore the existing index is
    // returned with no change and no event.
    if (Find(S, idx)) {
        if (fDuplicates == dupIgnore) return idx;
        if (fDuplicates == dupError) throw EListError("String list does not allow duplicates");
    }
    fItems.insert(fItems.begin() + idx, Item{S, AObject});
    Changed();
    return idx;
}

void TStringList::Delete(int Index) {
    CheckIndex(Index);
    TObject* obj = fItems[size_t(Index)].Obj;
    fItems.erase(fItems.begin() + Index);
    // The object is freed after its entry is erased, so the list is consistent while its
    // destructor runs.
    if (fOwnsObjects) delete obj;
    Changed();
}

void TStringList::Clear() {
    if (fItems.empty()) return;
    std::vector<Item> old;
    // The list is emptied by the swap before any object is freed.
    old.swap(fItems);
    if (fOwnsObjects)
        for (auto& i : old) delete i.Obj;
    Changed();
}

int TStringList::IndexOf(const String& S) const {
    if (!fSorted) return TStrings::IndexOf(S);
    int idx;
    return Find(S, idx) ? idx : -1;
}

bool TStringList::Find(const String& S, int& Index) const {
    // This uses a byte-wise binary search, which is only meaningful on a sorted list. IndexOf
    // calls it only when fSorted is set.
    auto it = std::lower_bound(fItems.begin(), fItems.end(), S,
                               [](const Item& a, const String& b) { return a.S < b; });
    Index = int(it - fItems.begin());
    return it != fItems.end() && it->S == S;
}

void TStringList::Sort() {
    // The sort is stable, so equal strings keep their relative order.
    std::stable_sort(fItems.begin(), fItems.end(), [](const Item& a, const Item& b) { return a.S < b.S; });
    Changed();
}

void TStringList::SetSorted(bool Value) {
    if (fSorted == Value) return;
    // The list is sorted before the flag is set. Clearing the flag leaves the current order in
    // place.
    if (Value) Sort();
    fSorted = Value;
}
