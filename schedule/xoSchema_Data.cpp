// The schedule's data: columns with their header sections, times with their texts, the
// component's operations on them, the notifications passed on to the application, and the
// sub-column layout of overlapping times on a worker thread.
#include "schedule/xoSchema.h"

#include "foundation/xoDoLater.h"
#include "gantt/xoTimeDistinctGeneric.h"
#include "model/xoWatch.h"
#include "platform/plAccessible.h"
#include "platform/plDateUtils.h"
#include "platform/plMessages.h"
#include "platform/plScopeGuard.h"
#include "scaler/xoScaler.h"

#include <cmath>
#include <string>

namespace {
// Far more layers than any timetable uses; a larger index is a mistake, not a request for
// millions of empty lists.
constexpr int kMaxLayers = 4096;
} // namespace

// ---- TxoDataEntity_SchemaColumn --------------------------------------------------------------
TxoDataEntity_SchemaColumn::~TxoDataEntity_SchemaColumn() { delete itsDataObject; }

TDataListColumns* TxoDataEntity_SchemaColumn::Columns() const { return dynamic_cast<TDataListColumns*>(fDataList); }

// The width in the flipped view is the flipped header's row height at the column's list index, and
// in the normal view it is the header section width. This method reads the control, not the stored
// size, so a scrolled-out column reports 0 here even though its itsVisibleWidth or
// itsVisibleHeight still holds its size. It returns 0 when the column is in no column list or the
// control is absent.
int TxoDataEntity_SchemaColumn::GetWidth_FW(bool theFlipView) {
    TDataListColumns* list = Columns();
    if (!list) return 0;
    const int i = ListIndex();
    if (theFlipView) return list->itsFlippedHeader ? list->itsFlippedHeader->RowHeights(i) : 0;
    return list->itsHeaderControl ? list->itsHeaderControl->SectionWidth(i) : 0;
}

// The view comes from the schedule's FlipView. Without a list or a schedule, the normal, unflipped
// width is read.
int TxoDataEntity_SchemaColumn::GetWidth() {
    TDataListColumns* list = Columns();
    return GetWidth_FW(list && list->itsSchema && list->itsSchema->FlipView());
}

// Negative sizes are clamped to 0. Without a list, the index is -1 and the column counts as shown,
// so only the stored size changes.
void TxoDataEntity_SchemaColumn::SetWidth_FW(bool theFlipView, int Value) {
    Value = std::max(0, Value);
    TDataListColumns* list = Columns();
    const int i = list ? ListIndex() : -1;
    // A column scrolled out keeps taking no room; it shows at this size when scrolled back.
    const bool shown = !list || i >= list->GetTopLeftCol();
    // Example: the first shown column is 3 and column 1 is set to 80. Only itsVisibleWidth becomes
    // 80 and the section stays 0. A later SetTopLeftCol(0) gives the section its 80.
    if (!shown) {
        if (theFlipView)
            itsVisibleHeight = Value;
        else
            itsVisibleWidth = Value;
        return;
    }
    // For a shown column, the stored size and the control are updated together, so both agree
    // until the column is scrolled out.
    if (theFlipView) {
        itsVisibleHeight = Value;
        if (list && list->itsFlippedHeader) list->itsFlippedHeader->SetRowHeights(i, Value);
    } else {
        itsVisibleWidth = Value;
        if (list && list->itsHeaderControl) list->itsHeaderControl->SetSectionWidth(i, Value);
    }
}

void TxoDataEntity_SchemaColumn::SetWidth(int Value) {
    TDataListColumns* list = Columns();
    SetWidth_FW(list && list->itsSchema && list->itsSchema->FlipView(), Value);
}

// The text is always stored, even when the column is in no list. The header section is written
// only when the index is a valid section and its text differs. The flipped header is only
// invalidated so that it repaints.
void TxoDataEntity_SchemaColumn::SetText(const String& Value) {
    itsText = Value;
    TDataListColumns* list = Columns();
    if (!list) return;
    const int i = ListIndex();
    if (list->itsHeaderControl && i >= 0 && i < list->itsHeaderControl->SectionCount() &&
        list->itsHeaderControl->SectionText(i) != Value)
        list->itsHeaderControl->SetSectionText(i, Value);
    if (list->itsFlippedHeader) list->itsFlippedHeader->Invalidate();
}

// ---- TDataListColumns -----------------------------------------------------------------------
TxoDataEntity_SchemaColumn* TDataListColumns::GetCol(int index) {
    // Out-of-range indexes give null. The static_cast relies on every item of this list being a
    // schedule column.
    if (index < 0 || index >= Count()) return nullptr;
    return static_cast<TxoDataEntity_SchemaColumn*>(GetItems(index));
}

// While Clear runs, itsClearing is set so that the delete notifications leave the times' column
// indexes alone. The TWatch detects a handler that frees this list: then the flag is not written
// back and the method returns without touching any member. The inner block restores the flag
// before the header sections and rows are emptied.
void TDataListColumns::ClearColumns() {
    {
        const bool was = itsClearing;
        itsClearing = true;
        xo::TWatch<TxoDataList> alive(this);
        xo::ScopeExit restore([&] {
            if (alive) itsClearing = was;
        });
        Clear();
        if (!alive) return;
    }
    if (itsHeaderControl) itsHeaderControl->ClearSections();
    if (itsFlippedHeader) itsFlippedHeader->SetRowCount(0);
    ExtentsChanged();
}

// Only the header control is batched here; the flipped header is not.
void TDataListColumns::BeginUpdate() {
    if (itsHeaderControl) itsHeaderControl->BeginUpdate();
}

void TDataListColumns::EndUpdate() {
    if (itsHeaderControl) itsHeaderControl->EndUpdate();
}

// The first shown column is the flipped header's top row in both views. Without a flipped header
// it is always 0.
int TDataListColumns::GetTopLeftCol() const { return itsFlippedHeader ? itsFlippedHeader->TopRow() : 0; }

// itsSettingTopLeft keeps ChangeTopLeft from re-entering while the flipped header's top row is
// set. Columns before theIndex get size 0 in both controls, and the rest get their stored visible
// sizes. Example: with 5 columns and theIndex 2, columns 0 and 1 get 0 and columns 2 to 4 keep
// their sizes. The two ScopeExits end the updates in reverse order of their begin.
void TDataListColumns::SetTopLeftCol(int theIndex) {
    {
        const bool was = itsSettingTopLeft;
        itsSettingTopLeft = true;
        xo::ScopeExit restore([&] { itsSettingTopLeft = was; });
        if (itsHeaderControl) itsHeaderControl->BeginUpdate();
        if (itsFlippedHeader) itsFlippedHeader->BeginUpdate();
        xo::ScopeExit endUpdate([&] {
            if (itsFlippedHeader) itsFlippedHeader->EndUpdate();
            if (itsHeaderControl) itsHeaderControl->EndUpdate();
        });
        const int n = Count();
        for (int i = 0; i < n; ++i) {
            TxoDataEntity_SchemaColumn* c = GetCol(i);
            const bool shown = i >= theIndex;
            if (itsFlippedHeader) itsFlippedHeader->SetRowHeights(i, shown ? c->itsVisibleHeight : 0);
            if (itsHeaderControl) itsHeaderControl->SetSectionWidth(i, shown ? c->itsVisibleWidth : 0);
        }
        if (itsFlippedHeader) itsFlippedHeader->SetTopRow(theIndex);
        if (itsSchema && itsSchema->itsColumnUpDown) itsSchema->itsColumnUpDown->SetPosition(theIndex);
        itsResizeCell = theIndex;
        ExtentsChanged();
    }
    // The application is told only after the guard block has closed. When Raise reports false,
    // nothing is repainted.
    TxoSchema_ComBasic* schema = itsSchema;
    if (!schema || schema->Destroying()) return;
    if (schema->OnTopLeftColumnChange && !schema->Raise([&] { schema->OnTopLeftColumnChange(schema); })) return;
    schema->InvalidateTA();
}

// This does the same size work as SetTopLeftCol, but it clamps the index, skips null columns and
// does not touch itsResizeCell or notify the application. Example: with 3 columns, theTop 7
// becomes 2; with no columns it becomes 0.
void TDataListColumns::SyncShownExtents(int theTop) {
    const int n = Count();
    theTop = std::clamp(theTop, 0, std::max(0, n - 1));
    const bool was = itsSettingTopLeft;
    itsSettingTopLeft = true;
    xo::ScopeExit restore([&] { itsSettingTopLeft = was; });
    if (itsHeaderControl) itsHeaderControl->BeginUpdate();
    if (itsFlippedHeader) itsFlippedHeader->BeginUpdate();
    xo::ScopeExit endUpdate([&] {
        if (itsFlippedHeader) itsFlippedHeader->EndUpdate();
        if (itsHeaderControl) itsHeaderControl->EndUpdate();
    });
    if (itsFlippedHeader) itsFlippedHeader->SetTopRow(theTop);
    for (int i = 0; i < n; ++i) {
        TxoDataEntity_SchemaColumn* c = GetCol(i);
        if (!c) continue;
        const bool shown = i >= theTop;
        if (itsFlippedHeader) itsFlippedHeader->SetRowHeights(i, shown ? c->itsVisibleHeight : 0);
        if (itsHeaderControl) itsHeaderControl->SetSectionWidth(i, shown ? c->itsVisibleWidth : 0);
    }
    if (itsSchema && itsSchema->itsColumnUpDown) itsSchema->itsColumnUpDown->SetPosition(theTop);
    ExtentsChanged();
}

// Reacts to the user scrolling the flipped header itself. It is ignored while this class is
// setting the top row.
void TDataListColumns::ChangeTopLeft(TObject*) {
    if (!itsSettingTopLeft && itsFlippedHeader) SetTopLeftCol(itsFlippedHeader->TopRow());
}

// Far-side offsets are cached per view: slot 0 for normal and slot 1 for flipped. The cache is
// reused while fFarValid is set for that slot and the size still equals the column count. Columns
// before the first shown one stay 0, and from it on each entry is the running sum of sizes, plus
// one per row in the flipped view. Example: first shown column 1, widths 50, 60 and 70 give [0,
// 60, 130].
const std::vector<int>& TDataListColumns::FarOffsets(bool theFlipView) {
    const int k = theFlipView ? 1 : 0;
    std::vector<int>& far = fFar[k];
    if (fFarValid[k] && int(far.size()) == Count()) return far;
    const int n = Count();
    far.assign(size_t(n), 0);
    const int t = GetTopLeftCol();
    int64_t sum = 0;
    for (int c = std::max(0, t); c < n; ++c) {
        if (theFlipView)
            sum += (itsFlippedHeader ? itsFlippedHeader->RowHeights(c) : 0) + 1;
        else
            sum += itsHeaderControl ? itsHeaderControl->SectionWidth(c) : 0;
        // The sum is held in 64 bits and capped at a quarter of INT32_MAX, so it fits an int when
        // callers add to it.
        far[size_t(c)] = int(std::min<int64_t>(sum, INT32_MAX / 4));
    }
    fFarValid[k] = true;
    return far;
}

// Returns the far edge of a column, measured from the first shown column. Scrolled-out and
// negative columns give 0, and an index past the end reads the last entry.
int TDataListColumns::GetFarSideOffset_FW(bool theFlipView, int theCol) {
    if (theCol < GetTopLeftCol() || theCol < 0) return 0;
    const std::vector<int>& far = FarOffsets(theFlipView);
    if (far.empty()) return 0;
    return far[size_t(std::min<int>(theCol, int(far.size()) - 1))];
}

int TDataListColumns::GetFarSideOffset(int theCol) {
    return GetFarSideOffset_FW(itsSchema && itsSchema->FlipView(), theCol);
}

// The text fits when it is narrower than the space less a margin of 4. The flipped view measures
// against the flipped header's default column width; the normal view measures against theCol's
// section width. Example: width 100 and text 95 gives 95 < 96, so it fits; text 96 does not.
// Without the control, nothing fits.
bool TDataListColumns::WillFit(const String& theText, int theCol) {
    if (itsSchema && itsSchema->FlipView()) {
        if (!itsFlippedHeader) return false;
        return itsFlippedHeader->Canvas()->TextWidth(theText) < itsFlippedHeader->DefaultColWidth() - 4;
    }
    if (!itsHeaderControl) return false;
    return itsHeaderControl->Canvas()->TextWidth(theText) < itsHeaderControl->SectionWidth(theCol) - 4;
}

// The TComponentHold keeps the schedule alive through the application's handlers below. A new
// column starts with the list's default visible width and height.
void TDataListColumns::_OnColumnsInsertItem(TxoDataEntity* theDataEntity) {
    auto* c = dynamic_cast<TxoDataEntity_SchemaColumn*>(theDataEntity);
    if (!c || !itsSchema || itsSchema->Destroying()) return;
    TxoSchema_ComBasic* schema = itsSchema;
    xo::TComponentHold hold(schema);
    c->itsVisibleWidth = itsVisibleDefaultWidth;
    c->itsVisibleHeight = itsVisibleDefaultHeight;
    // The new column's section and row go where the column went, so that every column keeps
    // its own size when columns are inserted before others. They come before the application
    // hears of the column: a handler that removes it again takes its own section with it.
    const int i = std::clamp(c->ListIndex(), 0, Count() - 1);
    // Example: 4 columns with the first shown column at 2, and a column inserted at 0. The new row
    // and section get size 0, and SyncShownExtents(3) keeps the column that was at 2, now at 3,
    // first shown.
    const int top = GetTopLeftCol();
    // A column inserted before the first shown one is scrolled out with those around it, and
    // the first shown column stays the same column.
    const bool before = i < top && Count() > 1;
    if (itsFlippedHeader) itsFlippedHeader->InsertRow(i, before ? 0 : itsVisibleDefaultHeight);
    if (itsHeaderControl) itsHeaderControl->InsertSection(i, before ? 0 : itsVisibleDefaultWidth, c->itsText);
    if (before) SyncShownExtents(top + 1);
    ExtentsChanged();
    // A column inserted among others: the times of the columns after it move along with them.
    const int at = c->ListIndex(), existing = Count() - 1;
    if (at >= 0 && at < existing)
        schema->RenumberTimeColumns([&](int col) { return col >= at && col < existing ? col + 1 : col; });
    xo::TWatch<TxoDataEntity> alive(c);
    if (schema->OnInitColumnDataObject) {
        TObject* o = nullptr;
        const bool there = schema->Raise([&] { o = schema->OnInitColumnDataObject(schema, c); });
        if (!alive) {
            // The handler removed the column it was asked about: what it made for it goes with it.
            delete o;
            return;
        }
        // The column owns its data object (its destructor deletes it). An old object other than
        // the one returned is deleted before it is replaced. When Raise reports false,
        // OnInsertItem_Column is not raised.
        if (o != c->itsDataObject) delete c->itsDataObject;
        c->itsDataObject = o;
        if (!there) return;
    }
    if (schema->OnInsertItem_Column) schema->Raise([&] { schema->OnInsertItem_Column(schema, c); });
}

// Nothing is done while the schedule is absent or being destroyed.
void TDataListColumns::_OnColumnsDeleteItem(TxoDataEntity* theDataEntity) {
    if (!itsSchema || itsSchema->Destroying()) return;
    // The section and row of the column that goes, not simply the first: the others keep
    // their sizes.
    int i = theDataEntity ? theDataEntity->ListIndex() : -1;
    // Its times are left without a column; the times of the columns after it stay with theirs.
    // ClearColumns leaves every index as it is, for a set of columns built again.
    if (const int gone = i; gone >= 0 && !itsClearing)
        itsSchema->RenumberTimeColumns([gone](int col) { return col == gone ? -1 : col > gone ? col - 1 : col; });
    // Example of the renumbering above: deleting column 2 sets the times of column 2 to -1 and
    // moves those of column 3 to 2; column 1 stays.
    const int top = GetTopLeftCol();
    if (itsHeaderControl) {
        // An entity index outside the sections falls back to section 0, and that same index is
        // then used for the flipped header's row.
        if (i < 0 || i >= itsHeaderControl->SectionCount()) i = 0;
        itsHeaderControl->DeleteSection(i);
    }
    if (itsFlippedHeader) itsFlippedHeader->DeleteRow(i < 0 ? 0 : i);
    // The first shown column stays the same column when one before it goes; when it goes
    // itself, the one after it (or, at the end, the one before) is shown first.
    SyncShownExtents(i >= 0 && i < top ? top - 1 : top);
    ExtentsChanged();
    TxoSchema_ComBasic* schema = itsSchema;
    // The schedule's mouse-down column must not point at the removed column.
    if (theDataEntity == schema->itsMouseDownColumn) schema->itsMouseDownColumn = nullptr;
    if (schema->OnDeleteItem_Column &&
        !schema->Raise([&] { schema->OnDeleteItem_Column(schema, theDataEntity); }))
        return;
    schema->InvalidateTA();
}

// The hold keeps the schedule alive while handlers run. The ScopeExit ends the update and repaints
// when the block is left, including by an exception.
void TDataListColumns::_OnColumnsContentChanged(TxoDataList* theDataList) {
    TxoSchema_ComBasic* schema = itsSchema;
    if (!schema || schema->Destroying()) return;
    xo::TComponentHold hold(schema);
    {
        BeginUpdate();
        xo::ScopeExit end([&] {
            // A handler of the first shown column freed the schedule: nothing is left to update.
            if (schema->Destroying()) return;
            EndUpdate();
            if (itsFlippedHeader) itsFlippedHeader->Invalidate();
            schema->Invalidate();
            schema->InvalidateTA();
        });
        // Section texts are copied from the columns only for indexes that both the list and the
        // header control have.
        const int n = Count();
        for (int i = 0; i < n && itsHeaderControl && i < itsHeaderControl->SectionCount(); ++i)
            itsHeaderControl->SetSectionText(i, GetCol(i)->itsText);
        // A removed column leaves the topmost shown one past the end.
        if (itsFlippedHeader && GetTopLeftCol() > std::max(0, n - 1)) SetTopLeftCol(std::max(0, n - 1));
    }
    if (schema->Destroying()) return;
    // The scroller and the sub-column layout run only after the update block has closed, and the
    // application hears of the change last.
    schema->UpdateColumnScroller();
    // Times name their column by index: another set of columns may put them together.
    schema->UpdateSubColumns();
    if (schema->OnContentChanged_Column) schema->Raise([&] { schema->OnContentChanged_Column(schema, theDataList); });
}

// Passes the selection change on to the application when the schedule is alive and a handler is
// set.
void TDataListColumns::_OnColumnsSelectionChanged(TxoDataList* theDataList, TxoDataEntity* theDataEntity) {
    TxoSchema_ComBasic* schema = itsSchema;
    if (schema && !schema->Destroying() && schema->OnSelectionChanged_Column)
        schema->Raise([&] { schema->OnSelectionChanged_Column(schema, theDataList, theDataEntity); });
}

// Passes a column's value change on to the application, under the same conditions.
void TDataListColumns::_OnColumnsInfoPush(TxoDataEntity* theDataEntity) {
    TxoSchema_ComBasic* schema = itsSchema;
    if (schema && !schema->Destroying() && schema->OnValueChanged_Column)
        schema->Raise([&] { schema->OnValueChanged_Column(schema, theDataEntity); });
}

// The hold keeps the schedule alive through the caption handlers below.
void TDataListColumns::_OnHandlePerformedMove(TxoDataEntity*, int theOldIndex, int theNewIndex) {
    if (!itsSchema || itsSchema->Destroying()) return;
    xo::TComponentHold hold(itsSchema);
    // The times go with their columns: the moved one's to its new place, those in between
    // one place towards its old one.
    if (theOldIndex != theNewIndex)
        itsSchema->RenumberTimeColumns([&](int col) {
            if (col == theOldIndex) return theNewIndex;
            if (theOldIndex < theNewIndex && col > theOldIndex && col <= theNewIndex) return col - 1;
            if (theNewIndex < theOldIndex && col >= theNewIndex && col < theOldIndex) return col + 1;
            return col;
        });
    // The sizes travel with the column.
    if (itsHeaderControl) itsHeaderControl->MoveSection(theOldIndex, theNewIndex);
    if (itsFlippedHeader) itsFlippedHeader->MoveRow(theOldIndex, theNewIndex);
    // A column moved in front of the first shown one is scrolled out, one moved behind it
    // shows: the sizes follow the rule of the first shown column again.
    SyncShownExtents(GetTopLeftCol());
    TxoSchema_ComBasic* schema = itsSchema;
    xo::TWatch<TxoDataList> alive(this);
    // The caption first: the application's handler may remove columns.
    for (int i = 0; alive && i < Count(); ++i) {
        // HeaderFromColumn may call the application, so the list and the schedule are checked
        // again before the text is written.
        const String text = schema->HeaderFromColumn(i);
        if (!alive || schema->Destroying()) return;
        if (TxoDataEntity_SchemaColumn* c = GetCol(i)) c->SetText(text);
    }
    if (!alive || schema->Destroying()) return;
    if (itsFlippedHeader) itsFlippedHeader->Invalidate();
    schema->UpdateSubColumns();
    schema->InvalidateTA();
}

// ---- TxoDataEntity_SchemaTime ---------------------------------------------------------------
void TxoDataEntity_SchemaTime::AfterCreate(TxoDataList* thexoDataList) {
    // After the base setup, every field of the time gets its starting value: normal style, column
    // 0, zero start and stop, no sub-column, no insets and no texts.
    TxoDataEntity::AfterCreate(thexoDataList);
    fStyle = tssNormal;
    itsSubCol = 0;
    itsUseSubCol = false;
    itsStartDateTime = 0;
    itsStopDateTime = 0;
    itsCol = 0;
    itsLeftInset = 0;
    itsRightInset = 0;
    itsBackColor = 0xFFFFFF;
    itsFrameColor = 0;
    itsTexts.clear();
}

TxoDataEntity_SchemaTime::~TxoDataEntity_SchemaTime() = default;

// DoInfoPush runs only when the value changes, so setting the same start again raises nothing.
void TxoDataEntity_SchemaTime::SetStartDateTime(TDateTime x) {
    if (x == itsStartDateTime) return;
    itsStartDateTime = x;
    DoInfoPush();
}

void TxoDataEntity_SchemaTime::SetStopDateTime(TDateTime x) {
    if (x == itsStopDateTime) return;
    itsStopDateTime = x;
    DoInfoPush();
}

// A new column invalidates the old sub-column, so the time spans the whole column until a layout
// sets it again.
void TxoDataEntity_SchemaTime::SetCol(int i) {
    if (i == itsCol) return;
    itsCol = i;
    itsUseSubCol = false;
    DoInfoPush();
}

// The time owns its texts through unique_ptr. The new text gets index TextCount() - 1.
void TxoDataEntity_SchemaTime::AddText(const String& theText, int x, int y, int style) {
    auto t = std::make_unique<TxoSchemaText>();
    t->SetText(theText);
    t->SetPos(TPoint(x, y));
    t->SetStyle(style);
    itsTexts.push_back(std::move(t));
}

// An out-of-range index is ignored.
void TxoDataEntity_SchemaTime::AlterText(int index, const String& theText, int x, int y, int style) {
    if (index < 0 || index >= TextCount()) return;
    TxoSchemaText* t = itsTexts[size_t(index)].get();
    t->SetText(theText);
    t->SetPos(TPoint(x, y));
    t->SetStyle(style);
}

// An out-of-range index leaves every output unchanged, so callers see whatever values they passed
// in.
void TxoDataEntity_SchemaTime::GetText(int index, String& theText, int& x, int& y, int& style) const {
    if (index < 0 || index >= TextCount()) return;
    const TxoSchemaText* t = itsTexts[size_t(index)].get();
    theText = t->Text();
    x = t->Pos().X;
    y = t->Pos().Y;
    style = t->Style();
}

// Gives null out of range. The pointer stays valid only while the text stays in the time's vector.
const TxoSchemaText* TxoDataEntity_SchemaTime::Texts(int index) const {
    if (index < 0 || index >= TextCount()) return nullptr;
    return itsTexts[size_t(index)].get();
}

// ---- The component: columns -----------------------------------------------------------------
TxoDataEntity_SchemaColumn* TxoSchema_ComBasic::AddColumn() {
    if (Destroying()) return nullptr;
    xo::TComponentHold hold(this);
    auto* c = static_cast<TxoDataEntity_SchemaColumn*>(itsDataListColumns->Add());
    xo::TWatch<TxoDataEntity> alive(c);
    // None when a handler of the insert freed the schedule, or removed the column again.
    if (Destroying()) return nullptr;
    // The column scroller update is deferred through TDoLater rather than run inside this call.
    TDoLater::DoLater(MakeMethod(this, &TxoSchema_ComBasic::UpdateColumnScroller), this);
    return alive ? c : nullptr;
}

// Only a column of this schedule's own list is removed. Null, a foreign column, or a schedule
// being destroyed does nothing.
void TxoSchema_ComBasic::RemoveColumn(TxoDataEntity_SchemaColumn* theDataEntity_SchemaColumn) {
    if (!theDataEntity_SchemaColumn || Destroying() || theDataEntity_SchemaColumn->GetDataList() != itsDataListColumns)
        return;
    xo::TComponentHold hold(this);
    itsDataListColumns->Remove(theDataEntity_SchemaColumn);
    if (Destroying()) return;
    TDoLater::DoLater(MakeMethod(this, &TxoSchema_ComBasic::UpdateColumnScroller), this);
}

// The list clears itself with itsClearing set, so the times keep their column indexes. Afterwards
// the scroller update is deferred.
void TxoSchema_ComBasic::ClearColumns() {
    if (Destroying()) return;
    xo::TComponentHold hold(this);
    itsDataListColumns->ClearColumns();
    if (Destroying()) return;
    TDoLater::DoLater(MakeMethod(this, &TxoSchema_ComBasic::UpdateColumnScroller), this);
}

int TxoSchema_ComBasic::ColumnCount() const { return itsDataListColumns ? itsDataListColumns->Count() : 0; }

TxoDataEntity_SchemaColumn* TxoSchema_ComBasic::Column(int index) const {
    return itsDataListColumns ? itsDataListColumns->GetCol(index) : nullptr;
}

String TxoSchema_ComBasic::HeaderFromColumn(int index) {
    TxoDataEntity_SchemaColumn* c = Column(index);
    if (!c) return "???";
    if (!OnHeaderFromColumn) return c->Text();
    String text;
    Raise([&] { text = OnHeaderFromColumn(index); });
    return text;
}

// ---- The component: times -------------------------------------------------------------------
TxoDataList* TxoSchema_ComBasic::AddDataList() {
    // Each layer is a time list driven by itsSchemaTimeListController whose entities are schedule
    // times. It is appended as the next layer index.
    TxoDataList* l = CreateDataList();
    l->AfterCreate(itsSchemaTimeListController.get(), ClassOfDataEntity_SchemaTime());
    itsxoLayers->Add(l);
    return l;
}

void TxoSchema_ComBasic::MissingLayer(TxoExposable*, int theIndex, bool& theFixable) {
    // Missing layers up to theIndex are created and the out-flag is set to true. Negative indexes
    // and those at or above kMaxLayers leave the flag as it was.
    if (theIndex < 0 || theIndex >= kMaxLayers) return;
    while (itsxoLayers->Count() <= theIndex) AddDataList();
    theFixable = true;
}

TxoDataEntity_SchemaTime* TxoSchema_ComBasic::AddSchemaTime(int theLayer) {
    // Example: asking for layer 2 while there are no layers creates layers 0, 1 and 2 before the
    // time is added.
    if (theLayer < 0 || theLayer >= kMaxLayers) throw Exception("Layer index out of range");
    while (itsxoLayers->Count() <= theLayer) AddDataList();
    TxoDataList* layer = itsxoLayers->GetDataList(theLayer);
    return static_cast<TxoDataEntity_SchemaTime*>(layer->Add());
}

void TxoSchema_ComBasic::RemoveSchemaTime(TxoDataEntity_SchemaTime* theDataEntity_Schema) {
    // A time that is in no list is ignored.
    if (!theDataEntity_Schema || !theDataEntity_Schema->GetDataList()) return;
    xo::TComponentHold hold(this);
    theDataEntity_Schema->GetDataList()->Remove(theDataEntity_Schema);
}

TxoDataEntity_SchemaTime* TxoSchema_ComBasic::FindSchemaTimeObjectFromUserReference(void* theUserReference) {
    TxoDataEntity_SchemaTime* found = nullptr;
    // The break leaves only the inner loop, so later layers keep searching. With matches in
    // several layers, the one in the highest-numbered layer is returned. Only loaded times are
    // searched.
    for (int l = 0; l < itsxoLayers->Count(); ++l) {
        TxoDataList* layer = itsxoLayers->GetDataList(l);
        if (!layer) continue;
        for (int i = 0; i < layer->LoadedCount(); ++i)
            if (layer->GetLoaded(i)->UserReference() == theUserReference) {
                found = static_cast<TxoDataEntity_SchemaTime*>(layer->GetLoaded(i));
                break;
            }
    }
    return found;
}

TxoDataEntity_SchemaTime* TxoSchema_ComBasic::DataEntity_Schema(TObject* obj) {
    // Null gives null, and any other class throws.
    if (!obj) return nullptr;
    auto* t = dynamic_cast<TxoDataEntity_SchemaTime*>(obj);
    if (!t) throw Exception("Invalid class typecast");
    return t;
}

// itsCol is written directly, not through SetCol, so no notification runs for each time. A time
// left with no column, marked -1, also stops using a sub-column.
void TxoSchema_ComBasic::RenumberTimeColumns(const std::function<int(int)>& renumber) {
    ForEachTime([&](TxoDataEntity_SchemaTime* e) {
        const int col = renumber(e->itsCol);
        if (col == e->itsCol) return;
        e->itsCol = col;
        if (col < 0) e->itsUseSubCol = false;
    });
}

// Only loaded times are visited. A layer that a visit frees ends that layer's walk.
void TxoSchema_ComBasic::ForEachTime(const std::function<void(TxoDataEntity_SchemaTime*)>& visit) {
    for (int l = 0; itsxoLayers && l < itsxoLayers->Count(); ++l) {
        TxoDataList* layer = itsxoLayers->GetDataList(l);
        if (!layer) continue;
        xo::TWatch<TxoDataList> alive(layer);
        for (int i = 0; alive && i < layer->LoadedCount(); ++i)
            visit(static_cast<TxoDataEntity_SchemaTime*>(layer->GetLoaded(i)));
    }
}

// Gives -1 when there are no layers or the list is not one of them.
int TxoSchema_ComBasic::LayerIndexOf(TxoDataList* layer) const { return itsxoLayers ? itsxoLayers->IndexOf(layer) : -1; }

void TxoSchema_ComBasic::GetStartStopDateAndCol(TxoDataEntity_SchemaTime* theDataEntity, TDateTime& theStartDate,
                                                TDateTime& theStopDate, int& theCol) {
    // Outputs are zeroed first, and the column is -1 for a null time. A time whose column does not
    // exist reports 0 and 0.
    theStartDate = 0;
    theStopDate = 0;
    theCol = theDataEntity ? theDataEntity->Col() : -1;
    if (!theDataEntity) return;
    TxoDataEntity_SchemaColumn* c = Column(theCol);
    if (!c) return;
    // Times are reported relative to their column's offset. Example: OffsetDate 7 and a start of
    // 10.25 give 3.25.
    theStartDate = theDataEntity->Start() - c->OffsetDate();
    theStopDate = theDataEntity->Stop() - c->OffsetDate();
}

void TxoSchema_ComBasic::SetStartStopDateAndCol(TxoDataEntity_SchemaTime* theDataEntity, TDateTime theStartDate,
                                                TDateTime theStopDate, int theCol) {
    if (!theDataEntity || Destroying()) return;
    // The application's handlers may free the schedule: it stays whole until this is done.
    xo::TComponentHold hold(this);
    // CanEdit is checked after the hold so that a handler freeing the schedule is seen.
    if (!theDataEntity->CanEdit() || Destroying()) return;
    xo::TWatch<TxoDataEntity> alive(theDataEntity);
    {
        // itsWaitForAllValues makes _OnInfoPush ignore the pushes of the setters below. The single
        // DoInfoPush after the block then reports the whole change once.
        itsWaitForAllValues = true;
        xo::ScopeExit clear([&] { itsWaitForAllValues = false; });
        bool moveInTime = true;
        const int n = ColumnCount();
        // The column is clamped into range, and SwitchCol lets the application change the target.
        theCol = std::clamp(theCol, 0, std::max(0, n - 1));
        if (theCol != theDataEntity->Col()) {
            SwitchCol(theDataEntity, theDataEntity->Col(), theCol);
            if (!alive || Destroying()) return;
            theCol = std::clamp(theCol, 0, std::max(0, n - 1));
            // When the column still differs from the time's own after the handler and
            // itsMoveInTimeWhenColSwitch is off, only the column changes and the times are kept.
            if (theCol != theDataEntity->Col() && !itsMoveInTimeWhenColSwitch) moveInTime = false;
        }
        const TxoDataEntity_SchemaColumn* c = Column(theCol);
        const TDateTime offset = c ? c->OffsetDate() : 0;
        // The column's offset is added back. Example: offset 7 and a start of 3.25 give 10.25. The
        // stop is written as start plus the snapped length.
        TDateTime s = theStartDate + offset;
        TDateTime t = theStopDate + offset;
        TDateTime length = t - s;
        Snap(s, length);
        if (moveInTime) {
            theDataEntity->SetStartDateTime(s);
            theDataEntity->SetStopDateTime(s + length);
        }
        theDataEntity->SetCol(theCol);
    }
    if (alive) theDataEntity->DoInfoPush();
}

void TxoSchema_ComBasic::Snap(TDateTime& theStart, TDateTime& theLength) {
    // A snap step of 0 (or less, or not a number) would divide by nothing: no snapping then.
    if (itsLengthSnapONOFF && itsLengthSnap > 0 && std::isfinite(theLength))
        theLength = itsLengthSnap * double(Round(theLength / itsLengthSnap));
    // The start snaps within its day: the whole-day part is kept and the fraction is rounded to
    // the step. Example: step 0.25 and start 5.3 give 5 + 0.25 × Round(1.2) = 5.25.
    if (itsStartSnapONOFF && itsStartSnap > 0 && std::isfinite(theStart)) {
        const TDateTime d = double(Trunc(theStart));
        theStart = d + itsStartSnap * double(Round((theStart - d) / itsStartSnap));
    }
}

void TxoSchema_ComBasic::SwitchCol(TxoDataEntity_SchemaTime* theDataEntity, int theOldCol, int& theNewCol) {
    // The handler may change theNewCol through its reference.
    if (OnSwitchCol) Raise([&] { OnSwitchCol(this, theDataEntity, theOldCol, theNewCol); });
}

bool TxoSchema_ComBasic::IsVisible(TxoDataEntity_SchemaTime* theDataEntity) {
    if (!theDataEntity) return false;
    bool runDefault = true;
    bool result = true;
    // The handler may clear runDefault, and then its result stands alone.
    if (OnIsVisible) {
        xo::TWatch<TxoDataEntity> alive(theDataEntity);
        // Nothing is shown of a time the handler removed, or of a schedule it freed.
        if (!Raise([&] { result = OnIsVisible(this, theDataEntity, runDefault); })) return false;
        if (!alive) return false;
    }
    // By default, a time is visible unless it lies wholly before or after the scaler's range.
    // Example: scaler 1 to 2 and a time of 0.5 to 1.5 gives visible. The times compared are
    // column-relative, so a time with no column compares as 0 to 0.
    if (runDefault && result) {
        TDateTime s, t;
        int c;
        GetStartStopDateAndCol(theDataEntity, s, t, c);
        result = !(itsScaler->Start() > t || itsScaler->Stop() < s);
    }
    return result;
}

void TxoSchema_ComBasic::SetActiveDataEntity(TxoDataEntity* Value) {
    // Accessibility focus is announced only when a different, non-null entity becomes active.
    const bool moved = itsActiveDataEntity != Value;
    itsActiveDataEntity = Value;
    InvalidateTA();
    if (moved && Value) xo::NotifyAccessibleFocus(this);
}

// ---- The times' notifications ---------------------------------------------------------------
void TxoSchema_ComBasic::_OnContentChanged(TxoDataList* theDataList) {
    // A new or removed time can change overlaps, so the sub-column layout is requested before the
    // repaint and the notifications.
    if (Destroying()) return;
    UpdateSubColumns();
    InvalidateTA();
    xo::NotifyAccessibleRowsChanged(this);
    if (OnContentChanged_SchemaTime) Raise([&] { OnContentChanged_SchemaTime(this, theDataList); });
}

void TxoSchema_ComBasic::_OnSelectionChanged(TxoDataList* theDataList, TxoDataEntity* theDataEntity) {
    // When Raise reports false for the general selection handler, the time-specific handler is not
    // raised.
    if (Destroying()) return;
    InvalidateTA();
    if (OnSelectionChanged && !Raise([&] { OnSelectionChanged(this); })) return;
    if (OnSelectionChanged_SchemaTime)
        Raise([&] { OnSelectionChanged_SchemaTime(this, theDataList, theDataEntity); });
}

void TxoSchema_ComBasic::_OnDeleteItem(TxoDataEntity* theDataEntity) {
    // Every schedule pointer to the deleted time is cleared before the Destroying check, so none
    // is left pointing at it even during destruction.
    if (theDataEntity == itsActiveDataEntity) itsActiveDataEntity = nullptr;
    if (theDataEntity == itsMouseDownDataEntity) itsMouseDownDataEntity = nullptr;
    if (theDataEntity == itsPopupSelectedDataEntity) itsPopupSelectedDataEntity = nullptr;
    if (theDataEntity == itsShowMeBigDataEntity) itsShowMeBigDataEntity = nullptr;
    if (theDataEntity == itsLocalGrowDataEntity) {
        // The time being stretched went away: the gesture ends.
        itsLocalGrowDataEntity = nullptr;
        itsLocalGrow = false;
    }
    if (Destroying()) return;
    UpdateSubColumns();
    InvalidateTA();
    xo::NotifyAccessibleRowsChanged(this);
    if (OnDeleteItem_SchemaTime) Raise([&] { OnDeleteItem_SchemaTime(this, theDataEntity); });
}

void TxoSchema_ComBasic::_OnInsertItem(TxoDataEntity* theDataEntity) {
    // Same order as the content change: layout first, then repaint, accessibility and the
    // application.
    if (Destroying()) return;
    UpdateSubColumns();
    InvalidateTA();
    xo::NotifyAccessibleRowsChanged(this);
    if (OnInsertItem_SchemaTime) Raise([&] { OnInsertItem_SchemaTime(this, theDataEntity); });
}

void TxoSchema_ComBasic::_OnInfoPush(TxoDataEntity* theDataEntity) {
    // Pushes are swallowed while SetStartStopDateAndCol writes its values, and its final push
    // comes through.
    if (itsWaitForAllValues || Destroying()) return;
    // The watch lets OnValueChanged_SchemaTime be skipped when an earlier handler removed the
    // time.
    xo::TWatch<TxoDataEntity> alive(theDataEntity);
    if (OnChangeDataEntity_SchemaTime)
        if (auto* t = dynamic_cast<TxoDataEntity_SchemaTime*>(theDataEntity))
            if (!Raise([&] { OnChangeDataEntity_SchemaTime(this, t); })) return;
    UpdateSubColumns();
    InvalidateTA();
    if (OnValueChanged_SchemaTime && alive) Raise([&] { OnValueChanged_SchemaTime(this, theDataEntity); });
}

void TxoSchema_ComBasic::_OnBeforeCanEditItem(TxoDataEntity* theDataEntity) {
    // Each time starts editable, and the application's handler may then forbid editing.
    if (!theDataEntity) return;
    theDataEntity->SetCanEdit(true);
    if (OnBeforeCanEditItem_SchemaTime && !Destroying())
        Raise([&] { OnBeforeCanEditItem_SchemaTime(this, theDataEntity); });
}

// ---- Sub-column layout ----------------------------------------------------------------------
void TxoSchema_ComBasic::UpdateSubColumns() {
    // The layout is only asked for here and runs later through TDoLater, and only while collision
    // detection is on.
    if (!itsCollisionDetect || Destroying()) return;
    TDoLater::DoLater(MakeMethod(this, &TxoSchema_ComBasic::UpdateSubColumns_DoLater), this);
}

void TxoSchema_ComBasic::UpdateSubColumns_DoLater(TObject*) { UpdateSubColumns_Perform(); }

void TxoSchema_ComBasic::UpdateSubColumns_Perform() {
    if (Destroying()) return;
    // Visibility handlers may free the schedule: it stays whole until the walk is left.
    xo::TComponentHold hold(this);
    try {
        // Any previous job is freed first, so at most one job belongs to this schedule.
        CleanUpThread();
        if (Destroying() || !itsCollisionDetect) return;
        if (TTimeDistinctGenericThread::ThreadCount() >= TTimeDistinctGenericThread::MaxThreads()) {
            // No thread to spare: ask again once layout threads have gone.
            TTimeDistinctGenericThread::AddThreadsAvailableListener(this, [this](TObject*) {
                TTimeDistinctGenericThread::RemoveThreadsAvailableListener(this);
                UpdateSubColumns();
            });
            return;
        }
        // The job is owned through itsTimeDistinctGenericThread and freed by CleanUpThread. The
        // snapshot is filled here and the overlap work runs after Start.
        auto* job = new TTimeDistinctGenericThread();
        itsTimeDistinctGenericThread = job;
        job->SetOnDone([this](TObject* Sender) { SubColThreadDone(Sender); });
        TDistinctTimeHolderList* snapshot = job->DistinctTimeHolderList();
        for (int l = 0; l < itsxoLayers->Count(); ++l) {
            TxoDataList* layer = itsxoLayers->GetDataList(l);
            if (!layer) continue;
            // The key groups times that may collide. With itsCollisionDetectBetweenDataList on, it
            // is the column alone, so all layers share it; otherwise it is the layer, "*" and the
            // column, such as "2*5".
            const String layerKey = std::to_string(l) + "*";
            xo::TWatch<TxoDataList> layerAlive(layer);
            // Each time of the layer once: times a handler adds meanwhile wait for the layout
            // their insert asks for.
            const int walk = layer->LoadedCount();
            for (int i = 0, visited = 0; layerAlive && i < layer->LoadedCount() && visited < walk; ++i, ++visited) {
                auto* e = static_cast<TxoDataEntity_SchemaTime*>(layer->GetLoaded(i));
                xo::TWatch<TxoDataEntity> alive(e);
                // OnIsVisible may remove this time or others: a removed one takes no part.
                const bool visible = IsVisible(e);
                if (Destroying()) return; // or free the schedule
                if (!visible || !alive) {
                    // The removed time's place is taken by the next one, so the index steps back
                    // to read that place again.
                    if (!alive) --i;
                    continue;
                }
                if (itsTimeDistinctGenericThread != job) return; // a handler asked for a new layout
                const String col = std::to_string(e->Col());
                TDateTime s, t;
                try {
                    // Start and stop are rounded to whole seconds before they go to the layout.
                    s = xo::RoundToWholeSeconds(e->Start());
                    t = xo::RoundToWholeSeconds(e->Stop());
                } catch (const EConvertError&) {
                    continue; // a date outside the calendar takes no part in the layout
                }
                snapshot->Add(s, t, itsCollisionDetectBetweenDataList ? col : layerKey + col, e);
            }
        }
        // A handler may have started another layout during the walk, and then this job is not
        // started.
        if (itsTimeDistinctGenericThread != job) return;
        job->Start();
    } catch (const std::exception& e) {
        ShowMessage(String("UpdateSubColumns exception:") + e.what());
    }
}

void TxoSchema_ComBasic::SubColThreadDone(TObject* Sender) {
    if (Destroying()) return;
    // The layout's handlers may free the schedule: it stays whole until this is done, and
    // then nothing more is done.
    xo::TComponentHold hold(this);
    try {
        auto* job = dynamic_cast<TTimeDistinctGenericThread*>(Sender);
        // Only the result of the current job is applied; results of older jobs are dropped.
        if (job && job == itsTimeDistinctGenericThread && !Destroying()) {
            // Every column first counts one sub-column, and the count is raised below from the
            // positions found.
            for (int i = 0; i < ColumnCount(); ++i) Column(i)->itsSubColCount = 1;
            const TDistinctTimeHolderList* result = job->DistinctTimeHolderList();
            xo::TWatch<TxoDataList2lev> layers(itsxoLayers);
            // A handler that asks for another layout (or ends this one) ends the walk.
            auto current = [&] { return layers && itsTimeDistinctGenericThread == job && !Destroying(); };
            for (int l = 0; current() && l < itsxoLayers->Count(); ++l) {
                TxoDataList* layer = itsxoLayers->GetDataList(l);
                if (!layer) continue;
                xo::TWatch<TxoDataList> watch(layer);
                const int walk = layer->LoadedCount();
                // Only as many times as the layer held at the start are visited, and a removed
                // time steps the index back.
                for (int i = 0, visited = 0; watch && i < layer->LoadedCount() && visited < walk; ++i, ++visited) {
                    auto* e = static_cast<TxoDataEntity_SchemaTime*>(layer->GetLoaded(i));
                    const TDistinctTimeHolder* h = result->FindFromReference(e);
                    if (!h) continue;
                    xo::TWatch<TxoDataEntity> alive(e);
                    const bool visible = IsVisible(e);
                    if (!watch || !current()) break;
                    if (!alive) {
                        --i; // the handler removed it: the next time took its place
                        continue;
                    }
                    if (!visible) continue;
                    // Position 0 means no overlap, so the time spans the column. Position p from 1
                    // on is sub-column p - 1. Example: p 3 gives sub-column 2 and makes that
                    // column count at least 3 sub-columns.
                    const int p = h->DistinctPosition();
                    // The application hears of a time only when its sub-column changes. When Raise
                    // reports false, the rest is left undone, including the repaint and the
                    // cleanup below.
                    if (p - 1 != e->SubCol() && OnCollisionDetected) {
                        xo::TWatch<TxoDataEntity> item(e);
                        if (!Raise([&] { OnCollisionDetected(this, e, p); })) return;
                        if (!watch || !current()) break;
                        if (!item) {
                            --i;
                            continue;
                        }
                    }
                    e->SetUseSubCol(p != 0);
                    e->SetSubCol(p - 1);
                    if (TxoDataEntity_SchemaColumn* c = Column(e->Col()))
                        if (c->itsSubColCount - 1 < e->SubCol()) c->itsSubColCount = e->SubCol() + 1;
                }
            }
        }
    } catch (const std::exception& e) {
        ShowMessage(String("SubColThreadDone:") + e.what());
    }
    // The finished job is freed after the repaint request.
    if (Destroying()) return;
    InvalidateTA();
    CleanUpThread();
}

void TxoSchema_ComBasic::CleanUpThread() { TTimeDistinctGenericThread::FreeAndCleanUp(itsTimeDistinctGenericThread); }

// Setting the same value does nothing.
void TxoSchema_ComBasic::SetCollisionDetect(bool Value) {
    if (Value == itsCollisionDetect) return;
    itsCollisionDetect = Value;
    if (Value) {
        UpdateSubColumns();
    } else {
        // Off: every time spans its column again.
        CleanUpThread();
        // Off: the running job is freed and every loaded time stops using a sub-column.
        ForEachTime([](TxoDataEntity_SchemaTime* e) { e->SetUseSubCol(false); });
    }
    InvalidateTA();
}

// The grouping key changes, so a new layout is asked for. That happens only when collision
// detection is on.
void TxoSchema_ComBasic::SetCollisionDetectBetweenDataList(bool Value) {
    if (Value == itsCollisionDetectBetweenDataList) return;
    itsCollisionDetectBetweenDataList = Value;
    UpdateSubColumns();
}
