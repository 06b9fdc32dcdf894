// Where columns and times lie in the schema area, and what lies under a point. Shared by
// painting, printing and interaction.
#include "schedule/xoSchema.h"

#include "model/xoWatch.h"
#include "scaler/xoScaler.h"

#include <algorithm>
#include <cmath>

namespace {
// Pixels scaled for printing, kept inside the range a device takes.
int Scaled(double v, double scale) { return int(Round(std::clamp(v * scale, -1e9, 1e9))); }
} // namespace

// Uses the schedule's current flip state for the orientation.
void TxoSchema_ComBasic::ColumnToPixels(int theCol, int& nearSide, int& farSide) {
    ColumnToPixels_fw(itsFlipView, theCol, nearSide, farSide);
}

// The far side comes from the columns list for the given orientation, and the near side is the far
// side minus the column's width. For example, a far side of 120 with a width of 40 gives a near
// side of 80. An unknown column gives -1 for both.
void TxoSchema_ComBasic::ColumnToPixels_fw(bool theFlipView, int theCol, int& nearSide, int& farSide) {
    TxoDataEntity_SchemaColumn* c = Column(theCol);
    if (!c) {
        nearSide = farSide = -1;
        return;
    }
    farSide = itsDataListColumns->GetFarSideOffset_FW(theFlipView, theCol);
    nearSide = farSide - c->GetWidth_FW(theFlipView);
}

// Returns -1 when there are no columns and 0 for a negative pixel. A pixel past every far side
// gives the last column. A pixel lying exactly on a far side belongs to the next column, because
// upper_bound looks for the first far side greater than X.
int TxoSchema_ComBasic::PixelToColumn(int X) {
    const int n = ColumnCount();
    if (n == 0) return -1;
    if (X < 0) return 0;
    // Far sides grow with the column index (the columns before the first shown one are 0):
    // the column holding X is the first whose far side lies beyond it.
    const std::vector<int>& far = itsDataListColumns->FarOffsets(itsFlipView);
    // The search starts at the top-left column, clamped into 0..n-1. With far sides {0, 0, 100,
    // 150}, a top-left of 2 and X = 120, the search finds 150 at index 3, so the pixel is in
    // column 3.
    const int t = std::clamp(itsDataListColumns->GetTopLeftCol(), 0, n - 1);
    auto it = std::upper_bound(far.begin() + t, far.end(), X);
    if (it == far.end()) return n - 1;
    return int(it - far.begin());
}

// Gives the span of the time's column along the header axis, or -1 for both sides when there is no
// entity. With sub-columns, the column is cut into equal parts and the time takes part SubCol. For
// example, near 100, far 190, three sub-columns and SubCol 2 give w = 30, so the span becomes
// 160..190.
void TxoSchema_ComBasic::HeaderPixelsFromStartStopFromDataEntity(bool theFlipView,
                                                                 TxoDataEntity_SchemaTime* theDataEntity,
                                                                 int& nearSide, int& farSide) {
    nearSide = farSide = -1;
    if (!theDataEntity) return;
    const int col = theDataEntity->Col();
    ColumnToPixels_fw(theFlipView, col, nearSide, farSide);
    TxoDataEntity_SchemaColumn* c = Column(col);
    if (theDataEntity->UseSubCol() && c) {
        // A column that reports zero sub-columns is treated as having one, which avoids a division
        // by zero.
        const int n = std::max(1, c->SubColCount());
        const int w = int(Round(double(farSide - nearSide) / n));
        nearSide = nearSide + w * theDataEntity->SubCol();
        farSide = nearSide + w;
    }
}

// Converts the time's start and stop into pixels along the time axis through the scaler.
void TxoSchema_ComBasic::ScalerPixelsFromStartStopFromDataEntity(TxoDataEntity_SchemaTime* theDataEntity, int& p1,
                                                                 int& p2) {
    TDateTime s, t;
    int c;
    GetStartStopDateAndCol(theDataEntity, s, t, c);
    p1 = itsScaler->DateToPixel(s);
    p2 = itsScaler->DateToPixel(t);
    // A time is never shorter than 5 pixels.
    if (int64_t(p2) - p1 < 5) p2 = p1 + 5;
}

// In the flipped view x runs along time; otherwise x is the column span, narrowed by the time's
// insets. Both ends are then multiplied by the print scale.
void TxoSchema_ComBasic::XStartStopFromDataEntity(bool theFlipView, TxoDataEntity_SchemaTime* theDataEntity, int& x1,
                                                  int& x2) {
    const double sx = itsTA->Scalex();
    if (theFlipView) {
        ScalerPixelsFromStartStopFromDataEntity(theDataEntity, x1, x2);
    } else {
        HeaderPixelsFromStartStopFromDataEntity(false, theDataEntity, x1, x2);
        x1 += theDataEntity->LeftInset();
        x2 -= theDataEntity->RightInset();
    }
    // Scaling comes after the insets, so insets are given in unscaled pixels.
    x1 = Scaled(x1, sx);
    x2 = Scaled(x2, sx);
}

// This mirrors XStartStopFromDataEntity: in the flipped view y is the column span, otherwise it
// runs along time.
void TxoSchema_ComBasic::YStartStopFromDataEntity(bool theFlipView, TxoDataEntity_SchemaTime* theDataEntity, int& y1,
                                                  int& y2) {
    const double sy = itsTA->Scaley();
    if (theFlipView) {
        HeaderPixelsFromStartStopFromDataEntity(true, theDataEntity, y1, y2);
        y1 += theDataEntity->LeftInset();
        y2 -= theDataEntity->RightInset();
    } else {
        ScalerPixelsFromStartStopFromDataEntity(theDataEntity, y1, y2);
    }
    y1 = Scaled(y1, sy);
    y2 = Scaled(y2, sy);
}

bool TxoSchema_ComBasic::RectFromDataEntity(bool theFlipView, TxoDataEntity_SchemaTime* theDataEntity,
                                            TRect& theReturnRect) {
    if (!theDataEntity) return false;
    int x1, x2, y1, y2;
    XStartStopFromDataEntity(theFlipView, theDataEntity, x1, x2);
    YStartStopFromDataEntity(theFlipView, theDataEntity, y1, y2);
    // The rectangle's left edge starts one pixel inside x1.
    theReturnRect = TRect(x1 + 1, y1, x2, y2);
    // Without a drawing-rect handler, the computed rectangle always counts as drawn. With one, the
    // handler's answer decides, and it may also change the rectangle.
    if (!OnGetDrawingRect) return true;
    bool drawn = false;
    // Not drawn when the handler freed the schedule.
    return Raise([&] { drawn = OnGetDrawingRect(this, theDataEntity, theReturnRect); }) && drawn;
}

// Gives false when there is no entity, while the schedule is being destroyed, or when the entity
// was freed by a handler run during the visibility test or the rect lookup.
bool TxoSchema_ComBasic::ShownRect(TxoDataEntity_SchemaTime* theDataEntity, TRect& r, bool checkVisible) {
    if (!theDataEntity || Destroying()) return false;
    xo::TWatch<TxoDataEntity> alive(theDataEntity);
    if (checkVisible && (!IsVisible(theDataEntity) || !alive)) return false;
    // IsVisible answers false, without touching the schedule again, when its handler freed it.
    if (Destroying()) return false;
    // A rectangle found for an entity that the drawing handler freed is still reported as not
    // shown.
    return RectFromDataEntity(itsFlipView, theDataEntity, r) && alive;
}

// Walks the layers in draw-layer order and returns the first time whose shown rectangle contains
// the point.
TxoDataEntity_SchemaTime* TxoSchema_ComBasic::GetDataEntityFromXY(int X, int Y) {
    if (Destroying()) return nullptr;
    // The handlers asked about each time may free the schedule: none is hit then.
    xo::TComponentHold hold(this);
    const TPoint p(X, Y);
    // Loops over a copy, so a handler that reorders the layers does not disturb this walk.
    const TDrawLayerArray order = itsDrawLayerArray;
    for (int layerIndex : order) {
        // The layer bounds are checked again for every entry, because handlers may have changed
        // the layer list.
        if (!itsxoLayers || layerIndex < 0 || layerIndex >= itsxoLayers->Count()) continue;
        TxoDataList* layer = itsxoLayers->GetDataList(layerIndex);
        if (!layer) continue;
        xo::TWatch<TxoDataList> layerAlive(layer);
        // The layer's liveness and its loaded count are read again on each pass, because handlers
        // may free the layer or change its contents.
        for (int i = 0; layerAlive && i < layer->LoadedCount(); ++i) {
            auto* e = static_cast<TxoDataEntity_SchemaTime*>(layer->GetLoaded(i));
            TxoDataEntity_SchemaColumn* c = Column(e->Col());
            // A time in a missing or zero-width column can never be hit.
            if (!c || c->GetWidth_FW(itsFlipView) <= 0) continue;
            TRect r;
            // A time that a handler removed while asked about it is not hit.
            const bool shown = ShownRect(e, r);
            if (Destroying()) return nullptr;
            if (shown && r.Contains(p)) return e;
        }
    }
    return nullptr;
}

// Across the columns, the coordinate is Y in the flipped view and X otherwise. An exception raised
// by the lookup yields no column.
TxoDataEntity_SchemaColumn* TxoSchema_ComBasic::ColumnFromXY(TPoint aPoint) {
    try {
        return Column(PixelToColumn(itsFlipView ? aPoint.Y : aPoint.X));
    } catch (const std::exception&) {
        return nullptr;
    }
}

void TxoSchema_ComBasic::GetPositionDateTimeAndCol(int X, int Y, TDateTime& theTime, int& theCol) {
    // Time is read along Y in the normal view and along X in the flipped view; the column is read
    // along the other axis.
    theTime = itsScaler->PixelToDate(itsFlipView ? X : Y);
    theCol = PixelToColumn(itsFlipView ? Y : X);
}

// Turns a rectangle back into a start and length. The column is picked at the midpoint of the
// rectangle's extent across the columns. For example, Left 100 and Right 140 in the normal view
// give 120. The column's OffsetDate shifts the start only, not the length.
void TxoSchema_ComBasic::StartAndLengthFromRect(const TRect& theRect, TDateTime& theStart, TDateTime& theLength) {
    int first, second, middle;
    if (itsFlipView) {
        middle = (theRect.Top + theRect.Bottom) / 2;
        first = theRect.Left;
        second = theRect.Right;
    } else {
        middle = (theRect.Left + theRect.Right) / 2;
        first = theRect.Top;
        second = theRect.Bottom;
    }
    TxoDataEntity_SchemaColumn* c = Column(PixelToColumn(middle));
    const TDateTime a = itsScaler->PixelToDate(first);
    theStart = a + (c ? c->OffsetDate() : 0);
    theLength = itsScaler->PixelToDate(second) - a;
}
