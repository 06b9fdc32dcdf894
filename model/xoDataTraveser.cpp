/*
 * TDataListTrav walks the entities of one list, of a 2lev, or of a 3lev as one flat sequence. Each
 * constructor records the source and the mode. First and Last then call InitTravList to rebuild
 * itsTravList, the watched lists that had entities at that moment, and put the cursor (list index,
 * entity index) on an end. Next and Prev move the cursor, rereading each list's count live. Eof,
 * BOF and DataEntity read the cursor, so First or Last must run before walking.
 */
#include "model/xoDataTraveser.h"

#include <algorithm>

TDataListTrav::TDataListTrav(TxoDataList* theDataList) : itsDataList(theDataList), itsMode(trmSingle) {}

TDataListTrav::TDataListTrav(TxoDataList2lev* theDataListList)
    : itsDataListList(theDataListList), itsMode(trmMulti) {}

TDataListTrav::TDataListTrav(TxoDataList2lev* theDataListList, int theStart)
    : itsDataListList(theDataListList), itsMode(trmMulti), itsMidStart(theStart) {
    // Only a non-empty 2lev checks theStart; with a null or empty one any start is kept, and
    // InitTravList wraps it into range later.
    if (theDataListList && theDataListList->Count() > 0 &&
        (theStart < 0 || theStart >= theDataListList->Count()))
        xo::ListIndexError(theStart);
}

TDataListTrav::TDataListTrav(TxoDataList2lev* theDataListList, std::span<const int> theDrawingOrderArray)
    : itsDataListList(theDataListList), itsMode(trmMulti), itsUseDrawingOrderList(true) {
    const size_t lists = theDataListList ? size_t(theDataListList->Count()) : 0;
    // Entries beyond the list count at construction are dropped: five entries over three lists
    // keep the first three.
    const size_t n = std::min(theDrawingOrderArray.size(), lists);
    itsDrawingOrderArray.assign(theDrawingOrderArray.begin(), theDrawingOrderArray.begin() + n);
    itsDrawingOrderArrayCount = int(n);
}

TDataListTrav::TDataListTrav(TxoDataList3lev* theDataListListList)
    : itsDataListListList(theDataListListList), itsMode(trmMultiList) {}

void TDataListTrav::InitTravList() {
    itsTravList.clear();
    auto take = [this](TxoDataList* l) {
        if (l && l->Count() > 0) itsTravList.emplace_back(l);
    };
    switch (itsMode) {
    case trmMultiList:
        // GetDataList may run OnMissingIndex, which may free what is being walked.
        for (int i = 0; itsDataListListList && i < itsDataListListList->Count(); ++i) {
            // Watched, so that a 2lev freed by a callback ends its inner loop instead of being
            // read.
            xo::TWatch<TxoDataList2lev> l2(itsDataListListList->GetDataListList(i));
            for (int j = 0; l2 && j < l2->Count(); ++j)
                take(l2->GetDataList(j));
        }
        break;
    case trmMulti:
        if (!itsDataListList) break;
        if (itsUseDrawingOrderList) {
            for (int k = 0; itsDataListList && k < itsDrawingOrderArrayCount; ++k)
                if (itsDrawingOrderArray[size_t(k)] >= 0)
                    take(itsDataListList->GetDataList(itsDrawingOrderArray[size_t(k)]));
        } else {
            const int n = itsDataListList->Count();
            // The 2lev may have shrunk since construction: wrap the start into range.
            const int start = n > 0 ? ((itsMidStart % n) + n) % n : 0;
            // The bound rereads Count at every step, since GetDataList may shrink the 2lev or free
            // it, which nulls the watch.
            for (int s = 0; itsDataListList && s < n && s < itsDataListList->Count(); ++s)
                take(itsDataListList->GetDataList((start + s) % itsDataListList->Count()));
        }
        break;
    case trmSingle:
        take(itsDataList.Get());
        break;
    }
}

int TDataListTrav::GetObsCountInList(int i) const {
    if (i < 0 || i >= TravListCount()) xo::ListIndexError(i);
    TxoDataList* l = itsTravList[size_t(i)].Get();
    return l ? l->Count() : 0;
}

TxoDataList* TDataListTrav::CurrentList() const {
    if (itsCurrentListIndex < 0 || itsCurrentListIndex >= TravListCount()) return nullptr;
    return itsTravList[size_t(itsCurrentListIndex)].Get();
}

void TDataListTrav::First() {
    InitTravList();
    itsCurrentIndex = 0;
    itsCurrentListIndex = 0;
}

void TDataListTrav::Last() {
    InitTravList();
    itsCurrentListIndex = TravListCount() - 1;
    if (itsCurrentListIndex < 0) return;
    // If the last list has been emptied since it was taken, the index is -1 and the loop below
    // steps back to an earlier list.
    itsCurrentIndex = GetObsCountInList(itsCurrentListIndex) - 1;
    while (itsCurrentIndex < 0 && itsCurrentListIndex >= 0)
        Prev();
}

void TDataListTrav::Next() {
    if (itsCurrentListIndex < 0 || itsCurrentListIndex >= TravListCount())
        xo::ListIndexError(itsCurrentListIndex);
    ++itsCurrentIndex;
    if (itsCurrentIndex < GetObsCountInList(itsCurrentListIndex)) return;
    // Counts are read live: a list that has been emptied since First is passed over.
    ++itsCurrentListIndex;
    // Lists emptied since InitTravList are skipped.
    while (itsCurrentListIndex < TravListCount() && GetObsCountInList(itsCurrentListIndex) == 0)
        ++itsCurrentListIndex;
    // With no list left, the list index stays at TravListCount, which makes Eof true.
    if (itsCurrentListIndex < TravListCount()) itsCurrentIndex = 0;
}

void TDataListTrav::Prev() {
    if (itsCurrentListIndex < 0) return;
    if (itsCurrentListIndex >= TravListCount()) {
        // Back from past the end: onto the last entity.
        itsCurrentListIndex = TravListCount();
        itsCurrentIndex = 0;
    } else {
        --itsCurrentIndex;
        if (itsCurrentIndex >= 0) return;
    }
    // Reaching list index -1 leaves the cursor at BOF.
    while (--itsCurrentListIndex >= 0) {
        itsCurrentIndex = GetObsCountInList(itsCurrentListIndex) - 1;
        if (itsCurrentIndex >= 0) return;
    }
}

bool TDataListTrav::Eof() const {
    if (itsCurrentListIndex < 0 || itsCurrentListIndex >= TravListCount()) return true;
    return itsCurrentIndex >= GetObsCountInList(itsCurrentListIndex);
}

bool TDataListTrav::BOF() const {
    return itsCurrentListIndex < 0 || itsCurrentIndex < 0;
}

TxoDataEntity* TDataListTrav::DataEntity() {
    if (BOF() || Eof()) xo::ListIndexError(itsCurrentIndex);
    return itsTravList[size_t(itsCurrentListIndex)]->GetItems(itsCurrentIndex);
}
