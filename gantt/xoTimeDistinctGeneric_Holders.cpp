// Holders and holder lists of the sub-row layout.
#include "gantt/xoTimeDistinctGeneric.h"

#include "platform/plDateUtils.h"

// Only a list that received Add frees its holders here; sub-row lists filled through
// AppendNotOwned leave them to the owning list.
TDistinctTimeHolderList::~TDistinctTimeHolderList() { Clear(); }

TDistinctTimeHolder* TDistinctTimeHolderList::Get(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return fList[size_t(index)];
}

void TDistinctTimeHolderList::Clear() {
    // Swapping first empties the list before any holder is deleted, so fList never holds freed
    // pointers.
    std::vector<TDistinctTimeHolder*> old;
    old.swap(fList);
    fByReference.clear();
    fByReferenceValid = false;
    if (fIsOwnerOfTimeHolders)
        for (TDistinctTimeHolder* h : old) delete h;
}

TDistinctTimeHolder* TDistinctTimeHolderList::Add(TDateTime theStart, TDateTime theStop, const String& theQuantityID,
                                                  TObject* theReference) {
    fIsOwnerOfTimeHolders = true;
    static const TDateTime kOneSecond = EncodeTime(0, 0, 1, 0);
    // A zero-length span gets a positive length: a start and stop both at 09:00:00 become 09:00:00
    // to 09:00:01.
    if (theStart == theStop) theStop = theStop + kOneSecond;
    // If push_back throws, the unique_ptr still frees the new holder; the holder is released only
    // once the list holds it.
    auto h = std::make_unique<TDistinctTimeHolder>(theStart, theStop, theQuantityID, theReference);
    fList.push_back(h.get());
    fByReferenceValid = false;
    return h.release();
}

void TDistinctTimeHolderList::AppendNotOwned(TDistinctTimeHolder* aHolder) {
    fList.push_back(aHolder);
    fByReferenceValid = false;
}

TDistinctTimeHolder* TDistinctTimeHolderList::FindFromReference(const TObject* theRef) const {
    if (!fByReferenceValid) {
        fByReference.clear();
        fByReference.reserve(fList.size());
        // emplace never overwrites, so a reference held twice maps to its earliest holder.
        for (TDistinctTimeHolder* h : fList) fByReference.emplace(h->Reference(), h); // keeps the first
        fByReferenceValid = true;
    }
    auto it = fByReference.find(theRef);
    return it == fByReference.end() ? nullptr : it->second;
}
