// The schedule component: construction of its parts (scaler, header, row header, schema area,
// corner sizer, column scroller), their layout in both views, the deferred scaler sizes, the
// column scroller, the forwarded properties and the virtual factories.
#include "schedule/xoSchema.h"

#include "foundation/xoDoLater.h"
#include "gantt/xoTimeDistinctGeneric.h"
#include "layoutcontrols/xoXYSizer.h"
#include "platform/plDateUtils.h"
#include "platform/plHintWindow.h"
#include "platform/plMessages.h"
#include "platform/plScopeGuard.h"
#include "scaler/xoScaler.h"

#include <algorithm>
#include <cmath>

namespace {
// The schedule's date scale: a scaler that tells the schedule whenever it asks to be repainted,
// so that the schedule follows its window also when it has no room and never paints (its change
// notification comes only after a paint).
class TxoDateScaler_Schema : public TxoDateScaler {
public:
    TxoDateScaler_Schema(TComponent* AOwner, TxoSchema_ComBasic* theSchema) : TxoDateScaler(AOwner), fSchema(theSchema) {}
    // The base class invalidates first. The schedule is then told, unless its destructor has
    // cleared the pointer. ScalerInvalidated ignores the call while the scaler has a non-empty
    // size, since the scaler's own paint reports the change then.
    void Invalidate() override {
        TxoDateScaler::Invalidate();
        if (fSchema) fSchema->ScalerInvalidated();
    }
    TxoSchema_ComBasic* fSchema;
};
} // namespace

// ---- TxoOffscreenPaint_Schema ---------------------------------------------------------------
TxoOffscreenPaint_Schema::TxoOffscreenPaint_Schema(TComponent* AOwner, TxoSchema_ComBasic* theSchema)
    : TxoOffscreenPaint(AOwner), fSchema(theSchema) {}

void TxoOffscreenPaint_Schema::KeyDown(uint16_t& Key, TShiftState Shift) {
    TxoOffscreenPaint::KeyDown(Key, Shift);
    // Key is tested after the base handler has run. When a handler sets it to 0, the key counts as
    // consumed and the schedule's own key handling is skipped. It is also skipped once the
    // schedule has cleared the pointer or is being destroyed.
    if (fSchema && Key != 0 && !fSchema->Destroying()) fSchema->SchemaKeyDown(this, Key, Shift);
}

// ---- Construction ---------------------------------------------------------------------------
TxoSchema_ComBasic::TxoSchema_ComBasic(TComponent* AOwner) : TCustomPanel(AOwner) {
    // Initialize runs here, before the component has a parent.
    SetParent(nullptr);
    InitializeInConstructor();
}

void TxoSchema_ComBasic::InitializeInConstructor() { Initialize(); }

void TxoSchema_ComBasic::Initialize() {
    // Only the default size of 400 by 300 is set here; the current left and top stay.
    SetBounds(Left(), Top(), 400, 300);
    SetCaption(" ");
    // The time list's content, selection, insert, delete, info and edit events are all routed to
    // the schedule's own underscore handlers. The lambdas capture this, so they must not fire
    // after the schedule is gone.
    itsSchemaTimeListController = std::make_unique<TxoListController>();
    TxoListController* tc = itsSchemaTimeListController.get();
    tc->SetOnContentChanged([this](TxoDataList* l) { _OnContentChanged(l); });
    tc->SetOnSelectionChanged([this](TxoDataList* l, TxoDataEntity* e) { _OnSelectionChanged(l, e); });
    tc->SetOnDeleteItem([this](TxoDataEntity* e) { _OnDeleteItem(e); });
    tc->SetOnInsertItem([this](TxoDataEntity* e) { _OnInsertItem(e); });
    tc->SetOnInfoPush([this](TxoDataEntity* e) { _OnInfoPush(e); });
    tc->SetOnBeforeCanEditItem([this](TxoDataEntity* e) { _OnBeforeCanEditItem(e); });

    // The 2-by-2 bitmap is filled only later, by ReInitBitmap, after both colours are set.
    itsPyjamasBitMap = std::make_unique<TBitmap>(2, 2);
    itsxoLayers = Create2LevList();
    itsxoLayers->SetOnMissingIndex([this](TxoExposable* c, int i, bool& fixable) { MissingLayer(c, i, fixable); });
    fTextFont1 = std::make_unique<TFont>();
    fTextFont2 = std::make_unique<TFont>();
    fTextFont3 = std::make_unique<TFont>();

    itsColumnsListController = std::make_unique<TxoListController>();
    // AfterCreate receives the columns controller and the column class before any other field of
    // the collection is set.
    itsDataListColumns = CreateColumnsCollection();
    itsDataListColumns->AfterCreate(itsColumnsListController.get(), ClassOfDataEntity_SchemaColumn());
    itsDataListColumns->itsSchema = this;
    itsDataListColumns->itsVisibleDefaultWidth = 50;
    itsDataListColumns->itsVisibleDefaultHeight = 18;
    itsDataListColumns->itsSettingTopLeft = false;
    TDataListColumns* cols = itsDataListColumns;
    TxoListController* cc = itsColumnsListController.get();
    // These lambdas capture the columns collection, not the schedule. Column events therefore go
    // straight to the collection's handlers.
    cc->SetOnContentChanged([cols](TxoDataList* l) { cols->_OnColumnsContentChanged(l); });
    cc->SetOnSelectionChanged([cols](TxoDataList* l, TxoDataEntity* e) { cols->_OnColumnsSelectionChanged(l, e); });
    cc->SetOnDeleteItem([cols](TxoDataEntity* e) { cols->_OnColumnsDeleteItem(e); });
    cc->SetOnInsertItem([cols](TxoDataEntity* e) { cols->_OnColumnsInsertItem(e); });
    cc->SetOnInfoPush([cols](TxoDataEntity* e) { cols->_OnColumnsInfoPush(e); });
    cc->SetOnHandlePerformedMove([cols](TxoDataEntity* e, int a, int b) { cols->_OnHandlePerformedMove(e, a, b); });

    // EncodeTime takes hours, minutes, seconds and milliseconds. Starts therefore snap to 5
    // minutes and lengths to 1 minute, which is 5/1440 and 1/1440 of a day.
    itsStartSnap = EncodeTime(0, 5, 0, 0);
    itsLengthSnap = EncodeTime(0, 1, 0, 0);
    itsStartSnapONOFF = true;
    itsLengthSnapONOFF = true;
    itsShowBigONOFF = true;
    itsResizeAllCol = true;
    SetBevelOuter(bvNone);

    // The scaler comes from the virtual factory. An override may return a scaler of another class;
    // the destructor's cast then yields null and no back pointer is cleared.
    itsScaler = CreateDateScaler();
    itsScaler->SetParent(this);
    itsScaler->SetVisible(true);
    itsScaler->SetName("Scaler");
    itsBackColor = 0x008000;
    itsPyjamasColor = 0x008080;
    // ReInitBitmap runs only after the background and pyjamas colours are set, because it follows
    // them.
    ReInitBitmap();

    // The schema area is owned by this component and keeps a back pointer used by its KeyDown. The
    // destructor clears that pointer.
    itsTA = new TxoOffscreenPaint_Schema(this, this);
    itsTA->SetParent(this);
    itsTA->SetVisible(true);
    itsTA->SetName("SchemaArea");

    itsHeader = new THeaderControl_MouseControl(this);
    itsHeader->itsDataListColumns = itsDataListColumns;
    itsHeader->SetParent(this);
    itsHeader->SetVisible(true);
    itsHeader->SetName("Header");
    itsHeader->SetBounds(0, 0, 200, 20);
    itsHeader->SetOnResize([this](TObject* s) { HeaderChanged(s); });
    itsHeader->OnExtentChange = [this](TObject*) { InvalidateTA(); };
    // The section-resize handler goes to the columns collection. It is captured through the same
    // pointer as the column events above.
    itsHeader->OnSectionResize = [cols](int i) { cols->HeaderControlSectionResize(i); };
    itsDataListColumns->itsHeaderControl = itsHeader;

    // The flipped header starts hidden. UpdatePartSize shows it only in the flipped view.
    itsFlippedHeader = new TDrawGrid_Schema(this);
    itsFlippedHeader->itsDataListColumns = itsDataListColumns;
    itsFlippedHeader->SetParent(this);
    itsFlippedHeader->SetVisible(false);
    itsFlippedHeader->SetName("FlippedHeader");
    itsFlippedHeader->SetDefaultRowHeight(18);
    itsFlippedHeader->SetColor(clBtnFace);
    itsDataListColumns->itsFlippedHeader = itsFlippedHeader;
    itsFlippedHeader->OnDrawCell = [cols](TObject* s, int c, int r, const TRect& rect, int st) {
        cols->DrawFlippedCell(s, c, r, rect, st);
    };
    itsFlippedHeader->itsOnCellExtentChange = [this](TObject*) { InvalidateTA(); };
    itsFlippedHeader->OnTopLeftChanged = [cols](TObject* s) { cols->ChangeTopLeft(s); };
    itsFlippedHeader->OnRowResize = [cols](int r) { cols->FlippedHeaderResize(r); };
    // A left of -11 with a width of 10 puts the right edge at -1. The flipped header therefore
    // sits wholly outside the component until the first flipped layout.
    itsFlippedHeader->SetBounds(-11, -11, 10, 10);

    // The change handler is installed before the first range is set. The start and stop are then
    // set as one update, which the scope guard closes even if a setter throws. The initial window
    // runs from now to 31 days later.
    itsScaler->SetOnChange([this](TObject* s) { ScaleChanged(s); });
    {
        itsScaler->BeginUpdate();
        xo::ScopeExit end([&] { itsScaler->EndUpdate(); });
        const TDateTime now = Now();
        itsScaler->SetStart(now);
        itsScaler->SetStop(now + 31);
    }

    itsXYSizer = new TXYSizer(this);
    itsXYSizer->SetParent(this);
    itsXYSizer->SetVisible(true);
    itsXYSizer->SetName("itsXYSizer");
    itsXYSizer->BringToFront();
    itsXYSizer->SetOnResize([this](TXYSizer* s, TPoint d) { PartResize(s, d); });
    // The 5-by-5 sizer is placed over the corner where the parts meet. Dragging it moves the quad
    // point of the current view through PartResize.
    itsXYSizer->SetBounds(0, 0, 5, 5);

    // Drag events from the schema area reach the application's handlers only when one is set and
    // the schedule is not being destroyed. Each call goes through Raise.
    itsTA->SetOnDragDrop([this](TObject* Sender, TObject* Source, int X, int Y) {
        if (OnDragDrop() && !Destroying()) Raise([&] { OnDragDrop()(Sender, Source, X, Y); });
    });
    itsTA->SetOnDragOver([this](TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept) {
        // Accept is reset first, so no drop is accepted when the application has no drag-over
        // handler.
        Accept = false;
        if (OnDragOver() && !Destroying()) Raise([&] { OnDragOver()(Sender, Source, X, Y, State, Accept); });
    });
    itsTA->SetOnEndDrag([this](TObject* Sender, TObject* Target, int X, int Y) {
        if (OnEndDrag() && !Destroying()) Raise([&] { OnEndDrag()(Sender, Target, X, Y); });
    });
    itsTA->SetOnStartDrag([this](TObject* Sender, TDragObject*& DragObject) {
        if (OnStartDrag() && !Destroying()) Raise([&] { OnStartDrag()(Sender, DragObject); });
    });
    itsTA->SetOnMouseDown([this](TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
        SchemaMouseDown(Sender, Button, Shift, X, Y);
    });
    itsTA->SetOnMouseMove([this](TObject* Sender, TShiftState Shift, int X, int Y) { SchemaMouseMove(Sender, Shift, X, Y); });
    itsTA->SetOnMouseUp([this](TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
        SchemaMouseUp(Sender, Button, Shift, X, Y);
    });
    itsTA->SetOnPaint([this](TObject* s) { SchemaPaint(s); });
    // A resize of the area goes through ScaleChanged, just as a scale change does. The sub-columns
    // and the repaint then follow the new length.
    itsTA->SetOnResize([this](TObject* s) { ScaleChanged(s); });
    itsTA->SetTabStop(true);
    TCharSet keys;
    for (unsigned char k = 33; k <= 40; ++k) keys.Include(k);
    keys.Include(93);
    itsTA->SetCatchSpecialChars(keys);

    // This 70 is the scaler width until the deferred SetScalerWidth(50) below runs. The height
    // follows the header's current height.
    itsQuadPoint = TPoint(70, itsHeader->Height());
    itsFlippedQuadPoint = TPoint(70, 50);

    itsColumnUpDown = new TUpDown_Schema(this);
    itsColumnUpDown->SetHorizontal(true);
    itsColumnUpDown->OnChanging = [this](TObject* s, bool& allow, int pos) { ColumnUpDownOnClick(s, allow, pos); };
    itsColumnUpDown->SetParent(this);
    itsColumnUpDown->BringToFront();
    itsDrawShortLines = false;
    // SetScalerWidth only records 50 and defers the layout. The quad point keeps 70 until the
    // deferred call runs.
    SetScalerWidth(50);
    itsCollisionDetectBetweenDataList = false;
    itsCollisionDetect = true;
    // The draw layer array holds 11 entries, 0 through 10, in order.
    itsDrawLayerArray.resize(11);
    for (int i = 0; i < 11; ++i) itsDrawLayerArray[size_t(i)] = i;

    // UpdatePartSizePerform returns early until fInitialized is set. Every resize raised by the
    // SetBounds calls above is therefore ignored, and this call makes the first layout.
    fInitialized = true;
    UpdatePartSize();

    // The hint and show-big windows exist only at run time. In design mode they stay unset, so any
    // code that uses them must test them first.
    if (!ComponentState().Contains(csDesigning)) {
        itsHintWindow = new TxoSchema_ComBasicHintWindow(this);
        itsHintWindow->SetBounds(0, 0, 120, 30);
        itsHintWindow->SetVisible(false);
        itsShowMeBigWindow = new TxoSchema_ComBasicHintWindow(this);
        itsShowMeBigWindow->SetBounds(0, 0, 120, 230);
        itsShowMeBigWindow->SetVisible(false);
        itsShowMeBigWindow->OnPaintContent = [this](TCanvas* c, const TRect& r) {
            // The show-big window draws the entity remembered in itsShowMeBigDataEntity. It draws
            // nothing when that is unset or the schedule is being destroyed.
            if (itsShowMeBigDataEntity && !Destroying()) DrawContent(itsShowMeBigDataEntity, r, c);
        };
    }
    // These timers have no owner component and are held by smart pointers. The hide timer's
    // interval of 5000 ms closes the big view after 5 seconds.
    itsShowMeBigTimer = std::make_unique<TTimer>(nullptr);
    itsShowMeBigTimer->SetEnabled(false);
    itsShowMeBigTimer->SetOnTimer([this](TObject* s) { DoShowMeBig(s); });
    itsHideShowMeBigTimer = std::make_unique<TTimer>(nullptr);
    itsHideShowMeBigTimer->SetEnabled(false);
    itsHideShowMeBigTimer->SetInterval(5000);
    itsHideShowMeBigTimer->SetOnTimer([this](TObject* s) { DoHideShowMeBig(s); });
    itsScrollVisibility = svWhenNeeded;
    // The first column scroller update is deferred until the component has settled. The destructor
    // cancels it if it has not yet run.
    TDoLater::DoLater(MakeMethod(this, &TxoSchema_ComBasic::UpdateColumnScroller), this);
    itsTA->SetOnPrintResizeFont([this](TxoOffscreenPaint* c, int& size, bool& def) {
        // The default flag is set before the application's handler runs. Without a handler the
        // font size stays the default.
        def = true;
        if (OnPrintResizeFont && !Destroying()) Raise([&] { OnPrintResizeFont(c, size, def); });
    });
    fTimeItemAutoScroll = true;
    fColScrollTimer = std::make_unique<TTimer>(nullptr);
    fColScrollTimer->SetEnabled(false);
    // The column auto-scroll timer starts disabled and ticks every 500 ms once enabled.
    fColScrollTimer->SetInterval(500);
    fColScrollTimer->SetOnTimer([this](TObject* s) { OnColScrollTimer(s); });
}

TxoSchema_ComBasic::~TxoSchema_ComBasic() {
    // Setting fDestroying first makes every Destroying() check below, and in any callback still
    // reached, return early. Each deferred call on this object is then cancelled.
    fDestroying = true;
    TDoLater::NeverMind(MakeMethod(this, &TxoSchema_ComBasic::UpdatePartSizePerform));
    TDoLater::NeverMind(MakeMethod(this, &TxoSchema_ComBasic::UpdateSubColumns_DoLater));
    TDoLater::NeverMind(MakeMethod(this, &TxoSchema_ComBasic::UpdateColumnScroller));
    TDoLater::NeverMind(MakeMethod(this, &TxoSchema_ComBasic::SetScalerWidth_Perform));
    TDoLater::NeverMind(MakeMethod(this, &TxoSchema_ComBasic::SetScalerHeight_Perform));
    TDoLater::NeverMind(MakeMethod(this, &TxoSchema_ComBasic::UpdateScrollPos));
    TDoLater::NeverMind(MakeMethod(this, &TxoSchema_ComBasic::SubColThreadDone));
    TTimeDistinctGenericThread::RemoveThreadsAvailableListener(this);
    CleanUpThread();
    // The parts hold callbacks into this object: silence them before anything goes.
    if (itsTA) {
        itsTA->SetOnPaint(nullptr);
        itsTA->SetOnResize(nullptr);
        itsTA->fSchema = nullptr;
    }
    if (itsScaler) itsScaler->SetOnChange(nullptr);
    // The scaler's back pointer is cleared before ScalerWindowCheck is cancelled. After that no
    // scaler invalidation can schedule a new check.
    if (auto* own = dynamic_cast<TxoDateScaler_Schema*>(itsScaler)) own->fSchema = nullptr;
    TDoLater::NeverMind(MakeMethod(this, &TxoSchema_ComBasic::ScalerWindowCheck));
    if (itsHeader) {
        itsHeader->SetOnResize(nullptr);
        itsHeader->OnExtentChange = nullptr;
        itsHeader->itsDataListColumns = nullptr;
    }
    if (itsFlippedHeader) {
        itsFlippedHeader->OnDrawCell = nullptr;
        itsFlippedHeader->OnTopLeftChanged = nullptr;
        itsFlippedHeader->itsOnCellExtentChange = nullptr;
        itsFlippedHeader->itsDataListColumns = nullptr;
    }
    if (itsColumnUpDown) itsColumnUpDown->OnChanging = nullptr;
    // Each timer is disabled and its callback cleared, so no tick reaches the object while it is
    // destroyed.
    for (TTimer* t : {fColScrollTimer.get(), itsShowMeBigTimer.get(), itsHideShowMeBigTimer.get()})
        if (t) {
            t->SetEnabled(false);
            t->SetOnTimer(nullptr);
        }
    if (itsShowMeBigWindow) itsShowMeBigWindow->OnPaintContent = nullptr;
    if (itsTA) {
        itsTA->SetOnMouseDown(nullptr);
        itsTA->SetOnMouseMove(nullptr);
        itsTA->SetOnMouseUp(nullptr);
    }
    if (itsHeader) itsHeader->OnSectionResize = nullptr;
    if (itsFlippedHeader) itsFlippedHeader->OnRowResize = nullptr;
    if (itsXYSizer) itsXYSizer->SetOnResize(nullptr);
    // The lists are collected while the 2-level list can still be read. The member is cleared
    // before the 2-level list and each collected list are freed.
    if (itsxoLayers) {
        TxoDataList2lev* layers = itsxoLayers;
        std::vector<TxoDataList*> lists;
        for (int i = 0; i < layers->Count(); ++i)
            if (TxoDataList* l = layers->GetDataList(i)) lists.push_back(l);
        itsxoLayers = nullptr;
        layers->FreeWheneverPossible();
        for (TxoDataList* l : lists) l->FreeWheneverPossible();
    }
    // The collection's pointers to both headers are cleared before it is freed. The schedule's
    // member is cleared before that.
    if (itsDataListColumns) {
        TDataListColumns* cols = itsDataListColumns;
        itsDataListColumns = nullptr;
        cols->itsHeaderControl = nullptr;
        cols->itsFlippedHeader = nullptr;
        cols->FreeWheneverPossible();
    }
}

// True once the destructor has started, or while a component hold reports that this object is
// ending.
bool TxoSchema_ComBasic::Destroying() const { return fDestroying || xo::TComponentHold::Ending(this); }

// ---- Factories ------------------------------------------------------------------------------
TxoDataList* TxoSchema_ComBasic::CreateDataList() { return new TxoDataList(); }
// The default scaler reports its invalidations back to this schedule.
TxoDateScaler* TxoSchema_ComBasic::CreateDateScaler() { return new TxoDateScaler_Schema(this, this); }
TDataListColumns* TxoSchema_ComBasic::CreateColumnsCollection() { return new TDataListColumns(); }
// AfterCreate must follow the construction before the list is used.
TxoDataList2lev* TxoSchema_ComBasic::Create2LevList() {
    auto* l = new TxoDataList2lev();
    l->AfterCreate();
    return l;
}
TxoDataEntityClass TxoSchema_ComBasic::ClassOfDataEntity_SchemaColumn() { return ClassOf<TxoDataEntity_SchemaColumn>(); }
TxoDataEntityClass TxoSchema_ComBasic::ClassOfDataEntity_SchemaTime() { return ClassOf<TxoDataEntity_SchemaTime>(); }

// ---- Layout ---------------------------------------------------------------------------------
void TxoSchema_ComBasic::UpdatePartSize() { UpdatePartSizePerform(this); }

void TxoSchema_ComBasic::UpdatePartSizePerform(TObject*) {
    // The depth counter is static per thread. It is shared by every schedule on that thread, so
    // any layout nested inside another returns at once.
    static thread_local int depth = 0;
    // Laying out moves the header, whose resize asks for a layout again: once is enough.
    if (!fInitialized || Destroying() || depth > 0) return;
    // The parts' new sizes raise the scaler's change to the application, which may free the
    // schedule: the layout ends there.
    xo::TComponentHold hold(this);
    ++depth;
    xo::ScopeExit leave([&] { --depth; });
    BeginUpdate();
    xo::ScopeExit end([&] {
        if (!Destroying()) EndUpdate();
    });
    const int W = std::max(0, Width()), H = std::max(0, Height());
    // No part is wider or taller than the component, whatever the quad point says.
    auto within = [W, H](TPoint p) { return TPoint(std::clamp(p.X, 0, W), std::clamp(p.Y, 0, H)); };
    if (!itsFlipView) {
        const TPoint Q = within(itsQuadPoint);
        itsHeader->SetVisible(true);
        itsScaler->SetHorizontal(false);
        itsFlippedHeader->SetVisible(false);
        itsFlippedHeader->SendToBack();
        // Normal view: the scaler runs down the left below the corner, the header runs along the
        // top right of it, and the area fills the rest. With 400 by 300 and corner (70, 20), the
        // scaler gets (0, 20, 70, 280), the area (70, 20, 330, 280) and the sizer (67, 17, 5, 5).
        itsScaler->SetBounds(0, Q.Y, std::max(0, Q.X), std::max(0, H - Q.Y));
        itsHeader->SetBounds(Q.X, 0, std::max(0, W - Q.X), std::max(0, Q.Y - itsHeader->Top()));
        itsTA->SetBounds(Q.X, Q.Y, std::max(0, W - Q.X), std::max(0, H - Q.Y));
        itsXYSizer->SetBounds(Q.X - 3, Q.Y - 3, 5, 5);
    } else {
        const TPoint F = within(itsFlippedQuadPoint);
        itsHeader->SetVisible(false);
        itsHeader->SendToBack();
        itsScaler->SetHorizontal(true);
        itsFlippedHeader->SetVisible(true);
        // Flipped view: the scaler runs across the top right of the corner, and the flipped header
        // runs down the left. The header's default column width equals the corner's X.
        itsScaler->SetBounds(F.X, 0, std::max(0, W - F.X), std::max(0, F.Y));
        itsFlippedHeader->SetBounds(0, F.Y, std::max(0, F.X), std::max(0, H - F.Y));
        itsFlippedHeader->SetDefaultColWidth(F.X);
        itsTA->SetBounds(F.X, F.Y, std::max(0, W - F.X), std::max(0, H - F.Y));
        itsXYSizer->SetBounds(F.X - 3, F.Y - 3, 5, 5);
    }
    // The SetBounds calls above may have freed the schedule; nothing more is touched then.
    if (Destroying()) return;
    itsXYSizer->BringToFront();
    UpdateColumnScroller();
}

// Only the quad point of the view now shown moves by the drag delta. The other view keeps its
// corner.
void TxoSchema_ComBasic::PartResize(TXYSizer*, TPoint theDelta) {
    if (itsFlipView) {
        itsFlippedQuadPoint.X += theDelta.X;
        itsFlippedQuadPoint.Y += theDelta.Y;
    } else {
        itsQuadPoint.X += theDelta.X;
        itsQuadPoint.Y += theDelta.Y;
    }
    UpdatePartSize();
}

void TxoSchema_ComBasic::SetFlipView(bool Value) {
    if (Value == itsFlipView || Destroying()) return;
    // The hold lets the code see whether the layout freed the schedule. The column scroller is
    // then rebuilt on a deferred call, and the area is repainted.
    xo::TComponentHold hold(this);
    itsFlipView = Value;
    UpdatePartSize();
    if (Destroying()) return;
    TDoLater::DoLater(MakeMethod(this, &TxoSchema_ComBasic::UpdateColumnScroller), this);
    InvalidateTA();
}

void TxoSchema_ComBasic::SetQuadPoint(TPoint Value) {
    itsQuadPoint = Value;
    UpdatePartSize();
}

void TxoSchema_ComBasic::SetFlippedQuadPoint(TPoint Value) {
    itsFlippedQuadPoint = Value;
    UpdatePartSize();
}

void TxoSchema_ComBasic::SetScalerWidth(int v) {
    // The width is clamped to 0 through kMaxScalerSize. It is stored along with the view in force
    // at this call. The deferred step applies the latest stored value.
    fLatestKnownScalerWidth = std::clamp(v, 0, kMaxScalerSize);
    fScalerWidthForFlipView = itsFlipView;
    TDoLater::DoLater(MakeMethod(this, &TxoSchema_ComBasic::SetScalerWidth_Perform), this);
}

void TxoSchema_ComBasic::SetScalerWidth_Perform(TObject*) {
    if (Destroying()) return;
    // A width given in one view, and the view switched before it took effect, is not the
    // other view's: the flipped view's scaler runs across, the normal view's along the side.
    if (fScalerWidthForFlipView)
        itsFlippedQuadPoint.X = Width() - fLatestKnownScalerWidth;
    else
        itsQuadPoint.X = fLatestKnownScalerWidth;
    UpdatePartSize();
}

// This matches the perform step: in the flipped view the scaler spans from the corner's X to the
// right edge.
int TxoSchema_ComBasic::GetScalerWidth() const { return itsFlipView ? Width() - itsFlippedQuadPoint.X : itsQuadPoint.X; }

void TxoSchema_ComBasic::SetScalerHeight(int v) {
    fLatestKnownScalerHeight = std::clamp(v, 0, kMaxScalerSize);
    fScalerHeightForFlipView = itsFlipView;
    TDoLater::DoLater(MakeMethod(this, &TxoSchema_ComBasic::SetScalerHeight_Perform), this);
}

void TxoSchema_ComBasic::SetScalerHeight_Perform(TObject*) {
    if (Destroying()) return;
    // For example, in a component 300 high, a height of 280 puts the normal corner's Y at 20. The
    // flipped corner's Y becomes 280 itself.
    if (fScalerHeightForFlipView)
        itsFlippedQuadPoint.Y = fLatestKnownScalerHeight;
    else
        itsQuadPoint.Y = Height() - fLatestKnownScalerHeight;
    UpdatePartSize();
}

int TxoSchema_ComBasic::GetScalerHeight() const { return itsFlipView ? itsFlippedQuadPoint.Y : Height() - itsQuadPoint.Y; }

void TxoSchema_ComBasic::HeaderChanged(TObject*) { UpdatePartSize(); }

void TxoSchema_ComBasic::Resize() {
    TCustomPanel::Resize();
    UpdatePartSize();
}

void TxoSchema_ComBasic::ScalerInvalidated() {
    if (!fInitialized || Destroying() || !itsScaler) return;
    if (itsScaler->Width() > 0 && itsScaler->Height() > 0) return; // its own paint will tell
    TDoLater::DoLater(MakeMethod(this, &TxoSchema_ComBasic::ScalerWindowCheck), this);
}

// The check compares the scaler's start, stop and length with what ScaleChanged last recorded. It
// calls ScaleChanged only when one of them differs.
void TxoSchema_ComBasic::ScalerWindowCheck(TObject*) {
    if (Destroying() || !itsScaler) return;
    const int length = itsScaler->Horizontal() ? itsScaler->Width() : itsScaler->Height();
    if (itsScaler->Start() == fSeenScalerStart && itsScaler->Stop() == fSeenScalerStop && length == fSeenScalerLength)
        return;
    ScaleChanged(itsScaler);
}

void TxoSchema_ComBasic::ScaleChanged(TObject* Sender) {
    if (Destroying()) return;
    if (itsScaler) {
        // The values recorded here let ScalerWindowCheck skip changes that have already been
        // handled.
        fSeenScalerStart = itsScaler->Start();
        fSeenScalerStop = itsScaler->Stop();
        fSeenScalerLength = itsScaler->Horizontal() ? itsScaler->Width() : itsScaler->Height();
    }
    InvalidateTA();
    // When Raise reports false for the application's handler, the sub-columns are not updated.
    if (OnScalerChange && !Raise([&] { OnScalerChange(Sender); })) return;
    UpdateSubColumns();
}

void TxoSchema_ComBasic::BeginUpdate() {
    if (itsTA) itsTA->BeginUpdate();
    if (itsScaler) itsScaler->BeginUpdate();
    if (itsDataListColumns) itsDataListColumns->BeginUpdate();
}

void TxoSchema_ComBasic::EndUpdate() {
    // The parts are closed in the reverse order of BeginUpdate.
    if (itsDataListColumns) itsDataListColumns->EndUpdate();
    if (itsScaler) itsScaler->EndUpdate();
    if (itsTA) itsTA->EndUpdate();
}

// Besides the panel itself, the scaler, both headers and the area are invalidated, unless the
// panel's repaint led to destruction.
void TxoSchema_ComBasic::Repaint() {
    TCustomPanel::Repaint();
    if (Destroying()) return;
    if (itsScaler) itsScaler->Invalidate();
    if (itsHeader) itsHeader->Invalidate();
    if (itsFlippedHeader) itsFlippedHeader->Invalidate();
    InvalidateTA();
}

void TxoSchema_ComBasic::InvalidateTA() {
    if (itsTA && !Destroying()) itsTA->Invalidate();
}

// ---- Column scroller ------------------------------------------------------------------------
int TxoSchema_ComBasic::GetColumnSpace() {
    // The widths of the current view are summed in 64 bits, and the result is capped at INT32_MAX,
    // so many wide columns cannot overflow.
    int64_t sum = 0;
    for (int i = 0; i < ColumnCount(); ++i) sum += Column(i)->GetWidth_FW(itsFlipView);
    return int(std::min<int64_t>(sum, INT32_MAX));
}

void TxoSchema_ComBasic::UpdateColumnScroller(TObject*) {
    if (Destroying() || !itsColumnUpDown) return;
    itsColumnUpDown->SetHorizontal(!itsFlipView);
    bool show = false;
    switch (itsScrollVisibility) {
    case svAlways:
        show = true;
        break;
    case svNever:
        show = false;
        break;
    case svWhenNeeded:
        // When shown as needed, the scroller appears only if the columns need more room than the
        // component leaves after the scaler. For example, columns totalling 500 in a component 400
        // wide with a 70-wide scaler show it.
        show = itsFlipView ? GetColumnSpace() > Height() - GetScalerHeight()
                           : GetColumnSpace() > Width() - GetScalerWidth();
        break;
    }
    itsColumnUpDown->SetMax(std::max(0, ColumnCount() - 1));
    const int pos = itsDataListColumns ? itsDataListColumns->GetTopLeftCol() : 0;
    // A schedule already scrolled past its first column always shows the scroller unless it is set
    // to never show. This lets the user scroll back.
    if (pos > 0 && itsScrollVisibility != svNever) show = true;
    itsColumnUpDown->SetPosition(pos);
    itsColumnUpDown->SetVisible(show);
    TDoLater::DoLater(MakeMethod(this, &TxoSchema_ComBasic::UpdateScrollPos), this);
}

void TxoSchema_ComBasic::UpdateScrollPos(TObject*) {
    if (Destroying() || !itsColumnUpDown) return;
    // In the flipped view the columns run down the side, so the step is reversed. The scroller
    // sits vertically at the right edge from the flipped corner's Y; otherwise it lies
    // horizontally at the normal corner's Y.
    itsColumnUpDown->SetIncrement(itsFlipView ? -1 : 1);
    if (itsFlipView)
        itsColumnUpDown->SetBounds(Width() - 16, itsFlippedQuadPoint.Y, 16, 24);
    else
        itsColumnUpDown->SetBounds(Width() - 24, itsQuadPoint.Y, 24, 16);
    itsColumnUpDown->SetPosition(itsDataListColumns ? itsDataListColumns->GetTopLeftCol() : 0);
    itsColumnUpDown->BringToFront();
}

void TxoSchema_ComBasic::ColumnUpDownOnClick(TObject*, bool& AllowChange, int NewPosition) {
    // The flag stops a position change caused by this scroll from starting another scroll. The
    // scope guard clears it on every exit.
    if (fCurrentlyUpdatingScroller || Destroying()) return;
    xo::TComponentHold hold(this);
    fCurrentlyUpdatingScroller = true;
    xo::ScopeExit done([&] { fCurrentlyUpdatingScroller = false; });
    AllowChange = true;
    ScrollAccordingToUpDown(NewPosition);
}

void TxoSchema_ComBasic::ScrollAccordingToUpDown(int theIndex) {
    if (Destroying()) return;
    const int n = ColumnCount();
    // For example, with 5 columns, 7 becomes 4 and -2 becomes 0. Exactly 5 is not applied at all.
    // With no columns nothing is applied.
    if (theIndex > n) theIndex = n - 1;
    if (theIndex < 0) theIndex = 0;
    if (theIndex < n) itsDataListColumns->SetTopLeftCol(theIndex);
}

void TxoSchema_ComBasic::SetScrollVisibility(TScrollVisibility Value) {
    itsScrollVisibility = Value;
    UpdateColumnScroller();
}

// ---- Properties -----------------------------------------------------------------------------
TDateTime TxoSchema_ComBasic::ScalerStart() const { return itsScaler->Start(); }
// These forward straight to the scaler, which Initialize always creates.
void TxoSchema_ComBasic::SetScalerStart(TDateTime Value) { itsScaler->SetStart(Value); }
TDateTime TxoSchema_ComBasic::ScalerStop() const { return itsScaler->Stop(); }
void TxoSchema_ComBasic::SetScalerStop(TDateTime Value) { itsScaler->SetStop(Value); }
String TxoSchema_ComBasic::ScalerDateFormat() const { return itsScaler->DateFormat(); }
void TxoSchema_ComBasic::SetScalerDateFormat(const String& Value) { itsScaler->SetDateFormat(Value); }
String TxoSchema_ComBasic::ScalerTimeFormat() const { return itsScaler->TimeFormat(); }
void TxoSchema_ComBasic::SetScalerTimeFormat(const String& Value) { itsScaler->SetTimeFormat(Value); }

void TxoSchema_ComBasic::SetDrawShortLines(bool Value) {
    itsDrawShortLines = Value;
    InvalidateTA();
}

void TxoSchema_ComBasic::SetTodayLineOnOff(bool Value) {
    fTodayLineOnOff = Value;
    InvalidateTA();
}

void TxoSchema_ComBasic::SetTodayLineColor(TColor Value) {
    fTodayLineColor = Value;
    InvalidateTA();
}

void TxoSchema_ComBasic::SetTextFont1(TFont* Value) {
    // The font's settings are copied into the owned font. A null value leaves the font unchanged
    // but still repaints.
    if (Value) fTextFont1->Assign(Value);
    InvalidateTA();
}
void TxoSchema_ComBasic::SetTextFont2(TFont* Value) {
    if (Value) fTextFont2->Assign(Value);
    InvalidateTA();
}
void TxoSchema_ComBasic::SetTextFont3(TFont* Value) {
    if (Value) fTextFont3->Assign(Value);
    InvalidateTA();
}

void TxoSchema_ComBasic::SetDrawLayerArray(const TDrawLayerArray& Value) {
    itsDrawLayerArray = Value;
    InvalidateTA();
}

// A zero fToday means that today is the current date cut to the start of the day.
TDateTime TxoSchema_ComBasic::Today() const { return fToday != 0 ? fToday : std::trunc(Date()); }

// The getter reads only the normal header. Each setter gives the same handler to both headers, so
// it works in either view.
TStartDragEvent TxoSchema_ComBasic::OnHeaderStartDrag() const { return itsHeader->OnStartDrag(); }
void TxoSchema_ComBasic::SetOnHeaderStartDrag(TStartDragEvent Value) {
    itsHeader->SetOnStartDrag(Value);
    itsFlippedHeader->SetOnStartDrag(std::move(Value));
}
TEndDragEvent TxoSchema_ComBasic::OnHeaderEndDrag() const { return itsHeader->OnEndDrag(); }
void TxoSchema_ComBasic::SetOnHeaderEndDrag(TEndDragEvent Value) {
    itsHeader->SetOnEndDrag(Value);
    itsFlippedHeader->SetOnEndDrag(std::move(Value));
}
TDragOverEvent TxoSchema_ComBasic::OnHeaderDragOver() const { return itsHeader->OnDragOver(); }
void TxoSchema_ComBasic::SetOnHeaderDragOver(TDragOverEvent Value) {
    itsHeader->SetOnDragOver(Value);
    itsFlippedHeader->SetOnDragOver(std::move(Value));
}
TDragDropEvent TxoSchema_ComBasic::OnHeaderDragDrop() const { return itsHeader->OnDragDrop(); }
void TxoSchema_ComBasic::SetOnHeaderDragDrop(TDragDropEvent Value) {
    itsHeader->SetOnDragDrop(Value);
    itsFlippedHeader->SetOnDragDrop(std::move(Value));
}
TComponent* TxoSchema_ComBasic::HeaderPopupmenu() const { return itsHeader->PopupMenu(); }
// The popup menu is shared by both headers. The getter reports the normal header's menu.
void TxoSchema_ComBasic::SetHeaderPopupmenu(TComponent* Value) {
    itsHeader->SetPopupMenu(Value);
    itsFlippedHeader->SetPopupMenu(Value);
}
