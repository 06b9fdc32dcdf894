// Sorting by a header click: a stable, type-aware sort key per row (dates as YYYY-MM-DD, numbers
// padded, the row index last), rows without a tree sorted as one list, rows of a tree sorted
// list by list with every subtree kept directly under its node.
#include "grid/xoGrid.h"

#include "platform/plDateUtils.h"
#include "platform/plStdCtrls.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <memory>
#include <numeric>
#include <unordered_map>

namespace xo {
String PlainUpperCase(const String& S);
} // namespace xo

namespace {

// Puts the items of an axis from index theFirst on into theOrder, in one pass. Items of
// theOrder that are not there (or come twice) are passed over; those it leaves out follow in
// their order.
void ApplyRowOrder(TAxisContentList* theRows, int theFirst, const std::vector<TAxisContentItem*>& theOrder) {
    const int n = std::max(theRows->Count() - theFirst, 0);
    std::vector<char> taken(size_t(n), 0);
    std::vector<int> oldIndexes;
    oldIndexes.reserve(size_t(n));
    for (TAxisContentItem* item : theOrder) {
        if (!item || item->AxisContentList() != theRows) continue;
        const int i = item->ListIndex();
        if (i < theFirst || i >= theFirst + n || theRows->IndexConvert_RealToLoaded(i) < 0 ||
            theRows->Loaded(theRows->IndexConvert_RealToLoaded(i)) != item || taken[size_t(i - theFirst)])
            continue;
        taken[size_t(i - theFirst)] = 1;
        oldIndexes.push_back(i);
    }
    for (int k = 0; k < n; ++k)
        if (!taken[size_t(k)]) oldIndexes.push_back(theFirst + k);
    theRows->Permute(theFirst, oldIndexes);
}

struct TSortKey {
    String Text;
    bool Negative = false;
};

// The first eight code units of a key as one number that orders as the text does (a shorter
// key is padded with zeros, which orders it before any longer key it starts: right, as a prefix
// orders first). Keys whose heads differ are then told apart without reading their texts.
uint64_t KeyHead(const String& theText) {
    uint64_t head = 0;
    const size_t n = std::min<size_t>(theText.size(), 8);
    for (size_t i = 0; i < 8; ++i)
        head = (head << 8) | (i < n ? uint64_t(static_cast<unsigned char>(theText[i])) : 0u);
    return head;
}

// The stable order of the keys: positions into theKeys, the first in the new order first. Keys
// are compared code unit by code unit (the text order of the whole key); a descending sort
// negates the comparison, and so does a pair of negative numbers (their digits order the other
// way). Equal keys keep their order when ascending and are reversed when descending.
std::vector<size_t> SortedOrder(const std::vector<TSortKey>& theKeys, bool theUp) {
    struct TEntry {
        uint64_t Head;
        uint32_t Pos;
        bool Negative;
    };
    std::vector<TEntry> entries(theKeys.size());
    for (size_t i = 0; i < theKeys.size(); ++i)
        entries[i] = {KeyHead(theKeys[i].Text), uint32_t(i), theKeys[i].Negative};
    // The comparison, negated for a descending sort and for two negative numbers; ties keep the
    // order of the input (stable), as the text comparison gives 0 for them.
    auto compare = [&theKeys, theUp](const TEntry& a, const TEntry& b) {
        int r = 0;
        if (a.Head != b.Head) {
            r = a.Head < b.Head ? -1 : 1;
        } else {
            const String& ta = theKeys[a.Pos].Text;
            const String& tb = theKeys[b.Pos].Text;
            const int c = ta.compare(tb);
            r = c < 0 ? -1 : c > 0 ? 1 : 0;
        }
        if (theUp) r = -r;
        if (a.Negative && b.Negative) r = -r;
        return r < 0;
    };
    std::stable_sort(entries.begin(), entries.end(), compare);
    std::vector<size_t> order(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        order[i] = entries[i].Pos;
    return order;
}

// A date written as the short date format orders day, month and year: three numbers with any
// separators between them (month names already replaced by their numbers).
bool ParseShortDate(const String& theText, const String& theFormat, TDateTime& theResult) {
    std::vector<char> order;
    for (char c : theFormat) {
        const char u = char(std::toupper(static_cast<unsigned char>(c)));
        if ((u == 'D' || u == 'M' || u == 'Y') && (order.empty() || order.back() != u)) order.push_back(u);
    }
    if (order.size() != 3) return false;
    std::vector<int> numbers;
    std::vector<int> digits;
    for (size_t i = 0; i < theText.size();) {
        if (std::isdigit(static_cast<unsigned char>(theText[i]))) {
            size_t j = i;
            long v = 0;
            while (j < theText.size() && std::isdigit(static_cast<unsigned char>(theText[j])) && j - i < 6)
                v = v * 10 + (theText[j++] - '0');
            numbers.push_back(int(v));
            digits.push_back(int(j - i));
            i = j;
        } else {
            ++i;
        }
    }
    if (numbers.size() != 3) return false;
    int y = 0, m = 0, d = 0;
    for (size_t k = 0; k < 3; ++k) {
        if (order[k] == 'Y') {
            y = numbers[k];
            if (digits[k] <= 2) y += y < 50 ? 2000 : 1900;
        } else if (order[k] == 'M') {
            m = numbers[k];
        } else {
            d = numbers[k];
        }
    }
    return TryEncodeDate(y, m, d, theResult);
}

} // namespace

bool TxoGrid::CheckSortAllow(TBabCell* aCell) {
    TxoGrid_Column* col = CellToColumn(aCell);
    return col && col->SortEnable();
}

// A handler may free the grid (or its form): the sort then stops where it is.
void TxoGrid::DoSortCell(TBabCell* aCell, bool upNotDown) {
    if (!aCell || !aCell->AxisContentItemX() || Gone()) return;
    xo::TComponentHold hold(this);
    EnsureFixed();
    const int index = aCell->AxisContentItemX()->ListIndex() - MainGrid()->FixedCols();
    if (index >= 0 && index < fxoGrid_Columns->Count()) {
        fSortingColumn = fxoGrid_Columns->GetColumn(index);
        fSortUpNotDown = upNotDown;
    }
    bool goOn = true;
    if (fOnColumnSort && !Raise([&] { fOnColumnSort(this, fSortingColumn, fSortUpNotDown, goOn); })) return;
    if (!goOn) return;
    if (RowsLoadedOnDemand()) {
        // Nothing has moved: no sort symbol either.
        if (aCell == fCurrentSortCol) {
            fCurrentSortCol = nullptr;
            fCurrentSortUpNotDown = false;
        }
        Invalidate();
        throw Exception("The rows of this grid are loaded on demand: the grid cannot sort them. Sort the "
                        "application's data in OnColumnSort (setting GoOnInternalSort to false)");
    }
    DoInternalResortOfContent();
}

// Rows that the application loads on demand (unloaded rows now, or virtual root nodes of the
// tree) are bound by their index whenever they load again: an order the grid gave them would be
// lost at the next load, and reading every row to sort it would load them all. The application,
// which holds the data, sorts it instead.
bool TxoGrid::RowsLoadedOnDemand() {
    TAxisContentList* rows = MainGrid()->AxisContentListY();
    // The grid's own rows come back with their objects in any order.
    if (OwnRowsUnload(MainGrid())) return false;
    if (rows->Count() != rows->LoadedCount()) return true;
    if (TxoGridTree* tree = GetTree())
        if (tree->RootDataEntities()->Count() != tree->RootDataEntities()->LoadedCount()) return true;
    return false;
}

void TxoGrid::SortColumn(int aColIndex, bool aUpToDown) {
    if (aColIndex < 0 || Gone()) return;
    xo::TComponentHold hold(this);
    EnsureFixed();
    if (TBabCell* c = MainGrid()->CellMatris()->getCell(aColIndex + MainGrid()->FixedCols(), 0))
        DoSortCell(c, aUpToDown);
}

TDateTime TxoGrid::SafeStrToDate(const String& aText) {
    static const std::vector<String> months = [] {
        std::vector<String> m;
        for (int i = 1; i <= 12; ++i)
            m.push_back(FormatDateTime("mmm", EncodeDate(2003, i, 1)));
        return m;
    }();
    String text = aText;
    if (AnsiUpperCase(FormatSettings().ShortDateFormat).find("MMM") != String::npos)
        for (int i = 0; i < 12; ++i) {
            const String& name = months[size_t(i)];
            if (name.empty()) continue;
            const size_t at = text.find(name);
            if (at != String::npos) text.replace(at, name.size(), std::to_string(i + 1));
        }
    TDateTime d = 0;
    if (!ParseShortDate(text, FormatSettings().ShortDateFormat, d) && !TryStrToDate(text, d))
        throw EConvertError("'" + aText + "' is not a valid date");
    return double(Trunc(d));
}

namespace {
// While one sort reads its keys, the date keys found so far by the text they came from: a
// column of dates repeats few distinct texts, each parsed once.
std::unordered_map<String, String>* gDateKeys = nullptr;

struct TDateKeyCache {
    std::unordered_map<String, String> Keys;
    std::unordered_map<String, String>* Saved;
    // A sort inside another one (a tree's lists) keeps the cache of the outer one.
    TDateKeyCache() : Saved(gDateKeys) {
        if (!gDateKeys) gDateKeys = &Keys;
    }
    ~TDateKeyCache() { gDateKeys = Saved; }
    TDateKeyCache(const TDateKeyCache&) = delete;
    TDateKeyCache& operator=(const TDateKeyCache&) = delete;
};

// The key text of a date: as yyyy-mm-dd, or the text itself when it is no date.
String DateKeyText(const String& theText) {
    if (gDateKeys) {
        const auto it = gDateKeys->find(theText);
        if (it != gDateKeys->end()) return it->second;
    }
    String key = theText;
    try {
        key = FormatDateTime("yyyy-mm-dd", TxoGrid::SafeStrToDate(theText));
    } catch (const Exception&) {
        // The text stays when it is no date.
    }
    if (gDateKeys && gDateKeys->size() < 100000) gDateKeys->emplace(theText, key);
    return key;
}

// The sort key of a row from the text of its cell in the sorting column (raw, as the cell shows
// it; empty for a nested grid): type-aware, then the row index.
String SortKeyOfText(TxoGrid* theGrid, String theText, int theRow, TBabCell* theCell, bool& isNegative) {
    isNegative = false;
    TxoGrid_Column* sorting = theGrid->SortingColumn();
    TxoGrid_Column* col = theGrid->Columns()->GetColumn(sorting->Index());
    String text;
    switch (col ? col->Kind() : tckSubGrid) {
    case tckSimpleEdit:
    case tckMemo:
    case tckBool:
    case tckCombo:
    case tckTime:
        text = theText;
        break;
    case tckDate:
        text = theText.empty() ? theText : DateKeyText(theText);
        break;
    default:
        break;
    }
    text = xo::PlainUpperCase(text);
    if (sorting->NumericSort()) {
        isNegative = !text.empty() && text[0] == '-';
        if (isNegative) text.erase(0, 1);
        text = "00000000000000000" + text;
        text = text.substr(text.size() - 17);
        text = (isNegative ? "A" : "B") + text;
    }
    // The row index as 11 digits with leading zeros (its last 11 digits past that).
    char index[12];
    unsigned long long v = theRow < 0 ? 0ull : static_cast<unsigned long long>(theRow);
    for (int k = 10; k >= 0; --k, v /= 10)
        index[k] = char('0' + v % 10);
    index[11] = 0;
    text.reserve(text.size() + 14);
    text += "###";
    text.append(index, 11);
    if (theGrid->OnGetUserSortCompareString())
        theGrid->Raise([&] { theGrid->OnGetUserSortCompareString()(theGrid, sorting, theCell, text); });
    return text;
}
} // namespace

String TxoGrid::GetSortString(TAxisContentItem* aItem, bool& isNegative) {
    isNegative = false;
    if (!aItem || !fSortingColumn) return String();
    TAxisContentList* rows = aItem->AxisContentList();
    TBabGridCell* g = rows ? rows->getGridCell() : nullptr;
    const int sortIndex = fSortingColumn->Index();
    if (!g || !g->CellMatris() || sortIndex < 0) return String();
    const int row = aItem->ListIndex();
    TBabCell* cell = g->CellMatris()->getCell(sortIndex + g->FixedCols(), row);
    return SortKeyOfText(this, cell && !cell->AsGridCell() ? GetText(cell) : String(), row, cell, isNegative);
}

void TxoGrid::InternalSortList(std::vector<TAxisContentItem*>& aList) {
    bool doDefault = true;
    if (fOnUserSort && !Raise([&] { fOnUserSort(this, fSortingColumn, aList, doDefault); })) return;
    if (!doDefault) return;
    TDateKeyCache dates;
    std::vector<TSortKey> keys(aList.size());
    for (size_t i = 0; i < aList.size(); ++i) {
        if (Gone()) return;
        keys[i].Text = GetSortString(aList[i], keys[i].Negative);
    }
    const std::vector<size_t> order = SortedOrder(keys, fSortUpNotDown);
    std::vector<TAxisContentItem*> sorted(aList.size());
    for (size_t i = 0; i < order.size(); ++i)
        sorted[i] = aList[order[i]];
    aList.swap(sorted);
}

void TxoGrid::DoInternalResortOfContent() {
    if (!fSortingColumn) return;
    if (RowsLoadedOnDemand())
        throw Exception("The rows of this grid are loaded on demand: the grid cannot sort them");
    StopEditing();
    if (Gone()) return;
    TDateKeyCache dates;
    TBabGridCellForViewer* root = MainGrid();
    TAxisContentList* rows = root->AxisContentListY();
    if (OwnRowsUnload(root) && !fOnUserSort) {
        SortOwnRows();
        if (!Gone()) RecalcExtents();
        return;
    }
    // Every row takes part: nothing is unloaded while the rows are read and moved.
    TAxisWindowHold hold(root);
    const int first = root->FixedRows();
    std::vector<TAxisContentItem*> items;
    items.reserve(size_t(std::max(rows->Count() - first, 0)));
    for (int i = first; i < rows->Count(); ++i)
        if (TAxisContentItem* it = rows->getAxisContentItem(i)) items.push_back(it);
    TxoGridTree* tree = GetTree();
    if (!tree) {
        InternalSortList(items);
        if (Gone()) return;
        ApplyRowOrder(rows, first, items);
    } else {
        ResortList(tree->RootDataEntities(), rows, first);
        // The rows follow the new order of the nodes, depth first; rows without a node stay
        // behind them in their order.
        std::vector<TAxisContentItem*> order;
        order.reserve(items.size());
        std::vector<std::pair<TxoDataList*, int>> walk{{tree->RootDataEntities(), 0}};
        while (!walk.empty()) {
            auto& [list, p] = walk.back();
            if (!list || p >= list->LoadedCount()) {
                walk.pop_back();
                continue;
            }
            auto* node = dynamic_cast<TxoDataEntity_GridTreeNode*>(list->GetLoaded(p++));
            if (!node) continue;
            if (TAxisContentItem* row = node->AxisContentItem())
                if (row->AxisContentList() == rows) order.push_back(row);
            if (node->SubDataListCount() > 0) walk.push_back({node->SubDataList(), 0});
        }
        std::unordered_map<const TAxisContentItem*, bool> placed;
        placed.reserve(order.size());
        for (TAxisContentItem* r : order)
            placed[r] = true;
        for (TAxisContentItem* r : items)
            if (!placed.count(r)) order.push_back(r);
        if (order.size() == items.size()) ApplyRowOrder(rows, first, order);
    }
    RecalcExtents();
}

// The grid's own rows, most of them unloaded: each row's key is read in one sweep (for a row
// that is not loaded, a cell of the sorting column is made by InitContent on its own, outside
// the matrix, and freed), then the rows take the sorted order in one permutation.
void TxoGrid::SortOwnRows() {
    TBabGridCellForViewer* root = MainGrid();
    TAxisContentList* rows = root->AxisContentListY();
    const int first = root->FixedRows();
    int n = 0;
    std::vector<TSortKey> keys;
    {
        TDateKeyCache dates;
        // Few rows stay loaded meanwhile, so that the permutation moves few loaded rows and cells
        // (the rows on screen load again at the next layout).
        fSortingOwnRows = true;
        struct TDone {
            bool& f;
            ~TDone() { f = false; }
        } done{fSortingOwnRows};
        rows->UnloadDownTo(0, nullptr);
        // A handler told of the unloading may have changed the rows, or freed the grid.
        if (Gone()) return;
        n = std::max(rows->Count() - first, 0);
        keys.resize(static_cast<size_t>(n));
        // An unloaded row's text is read through OnGetRowText when the application gives it
        // (its cell handler, if any, needs the cell: then that cell is made on its own).
        const int sortX = fSortingColumn ? fSortingColumn->Index() + root->FixedCols() : -1;
        const bool byRowText = fOnGetRowText && !fOnGetUserSortCompareString && fSortingColumn &&
                               fSortingColumn->Index() >= 0 && root->AxisContentListX()->IsLoaded(sortX);
        String text;
        for (int k = 0; k < n; ++k) {
            const int i = first + k;
            if (Gone()) return;
            if (rows->Count() != first + n) throw Exception("The rows changed while they were sorted");
            const bool loaded = rows->IsLoaded(i);
            if (!loaded && byRowText) {
                text.clear();
                if (Ask(false, [&] { return fOnGetRowText(this, sortX, i, text); })) {
                    keys[size_t(k)].Text = SortKeyOfText(this, text, i, nullptr, keys[size_t(k)].Negative);
                    continue;
                }
            }
            if (loaded) {
                keys[size_t(k)].Text = GetSortString(rows->getAxisContentItem(i), keys[size_t(k)].Negative);
                continue;
            }
            // An unloaded row: its cell of the sorting column alone, made for the key and freed.
            TBabCell* made = sortX >= 0 ? root->CreateDetachedLeaf(sortX, i) : nullptr;
            std::unique_ptr<TAxisContentItem> row(made ? made->AxisContentItemY() : nullptr);
            std::unique_ptr<TBabCell> cell(made); // freed before its row item
            if (Gone()) return;
            if (rows->Count() != first + n) throw Exception("The rows changed while they were sorted");
            keys[size_t(k)].Text = SortKeyOfText(this, cell ? GetText(cell.get()) : String(), i, cell.get(),
                                                 keys[size_t(k)].Negative);
            cell.reset();
        }
    }
    if (Gone()) return;
    const std::vector<size_t> order = SortedOrder(keys, fSortUpNotDown);
    std::vector<int> oldIndexes(order.size());
    for (size_t k = 0; k < order.size(); ++k)
        oldIndexes[k] = first + int(order[k]);
    rows->Permute(first, oldIndexes);
}

// Sorts the nodes of one list of the tree by the sort keys of their rows, then each node's
// children. The list is reordered in one step; the rows are moved afterwards, all at once.
void TxoGrid::ResortList(TxoDataList* aList, TAxisContentList* aRows, int aFirstRow) {
    if (!aList) return;
    std::vector<TAxisContentItem*> items;
    std::vector<TxoDataEntity_GridTreeNode*> nodes;
    for (int p = 0; p < aList->LoadedCount(); ++p) {
        auto* node = dynamic_cast<TxoDataEntity_GridTreeNode*>(aList->GetLoaded(p));
        if (!node) continue;
        nodes.push_back(node);
        if (TAxisContentItem* row = node->AxisContentItem())
            if (row->AxisContentList() == aRows) items.push_back(row);
    }
    if (items.size() > 1 && items.size() == size_t(aList->Count())) {
        InternalSortList(items);
        std::unordered_map<const TxoDataEntity*, int> rank;
        rank.reserve(items.size());
        for (size_t i = 0; i < items.size(); ++i)
            if (auto* n = AxisContentItemToGridTreeNode(items[i])) rank[n] = int(i);
        if (TxoListController* c = aList->ListController()) {
            // The list's own stable sort with this order; the tree is not asked to move the
            // rows node by node (they follow in one pass).
            const TOnEntityCompare saved = c->OnSortCompare();
            c->SetOnSortCompare([&rank](TxoDataEntity* a, TxoDataEntity* b) {
                const auto ia = rank.find(a), ib = rank.find(b);
                const int ra = ia == rank.end() ? 0 : ia->second, rb = ib == rank.end() ? 0 : ib->second;
                return ra < rb ? -1 : ra > rb ? 1 : 0;
            });
            struct TRestore {
                TxoListController* c;
                const TOnEntityCompare& f;
                ~TRestore() { c->SetOnSortCompare(f); }
            } restore{c, saved};
            aList->Sort(false);
        }
        nodes.clear();
        for (int p = 0; p < aList->LoadedCount(); ++p)
            if (auto* node = dynamic_cast<TxoDataEntity_GridTreeNode*>(aList->GetLoaded(p)))
                nodes.push_back(node);
    }
    for (TxoDataEntity_GridTreeNode* n : nodes)
        if (n->SubDataListCount() > 0) ResortList(n->SubDataList(), aRows, aFirstRow);
}
