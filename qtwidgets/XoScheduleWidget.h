// The schedule view as a Qt widget: columns (resources, rooms, days) beside a date scale, the
// times of a column as blocks.
//
//   auto* schedule = new XoScheduleWidget(parent);
//   schedule->setScalerStart(QDateTime(QDate(2027, 1, 4), QTime(7, 0)));
//   schedule->setScalerStop(QDateTime(QDate(2027, 1, 4), QTime(19, 0)));
//   schedule->addColumn("Room 1");
//   schedule->addTime(0, QDateTime(QDate(2027, 1, 4), QTime(9, 0)), QDateTime(QDate(2027, 1, 4), QTime(10,
//   0)));
//
// The widget listens to the component's OnChangeDataEntity_SchemaTime, OnSelectionChanged and
// OnScalerChange to emit its signals: an application that sets one of those itself takes that
// signal's place.
#pragma once

#include "qtwidgets/XoComponentWidget.h"

#include "schedule/xoSchema.h"

class XoScheduleWidget : public XoComponentWidget {
    Q_OBJECT
    Q_PROPERTY(QColor color READ color WRITE setColor)
    Q_PROPERTY(bool flipView READ flipView WRITE setFlipView)
    Q_PROPERTY(QString scalerDateFormat READ scalerDateFormat WRITE setScalerDateFormat)
    Q_PROPERTY(QString scalerTimeFormat READ scalerTimeFormat WRITE setScalerTimeFormat)
    Q_PROPERTY(QDateTime scalerStart READ scalerStart WRITE setScalerStart)
    Q_PROPERTY(QDateTime scalerStop READ scalerStop WRITE setScalerStop)
    Q_PROPERTY(int scalerWidth READ scalerWidth WRITE setScalerWidth)
    Q_PROPERTY(QColor schemaColor READ schemaColor WRITE setSchemaColor)
    Q_PROPERTY(QColor schemaPyjamasColor READ schemaPyjamasColor WRITE setSchemaPyjamasColor)
    Q_PROPERTY(QColor todayLineColor READ todayLineColor WRITE setTodayLineColor)
    Q_PROPERTY(bool todayLineOnOff READ todayLineOnOff WRITE setTodayLineOnOff)
    Q_PROPERTY(bool drawShortLines READ drawShortLines WRITE setDrawShortLines)
    Q_PROPERTY(bool startSnapOnOff READ startSnapOnOff WRITE setStartSnapOnOff)
    Q_PROPERTY(bool lengthSnapOnOff READ lengthSnapOnOff WRITE setLengthSnapOnOff)
    Q_PROPERTY(double startSnap READ startSnap WRITE setStartSnap)
    Q_PROPERTY(double lengthSnap READ lengthSnap WRITE setLengthSnap)
    Q_PROPERTY(bool collisionDetectBetweenDataList READ collisionDetectBetweenDataList WRITE
                   setCollisionDetectBetweenDataList)
    Q_PROPERTY(bool collisionDetect READ collisionDetect WRITE setCollisionDetect)
    Q_PROPERTY(bool showBigOnOff READ showBigOnOff WRITE setShowBigOnOff)
    Q_PROPERTY(bool resizeAllCol READ resizeAllCol WRITE setResizeAllCol)
    Q_PROPERTY(bool moveInTimeWhenColSwitch READ moveInTimeWhenColSwitch WRITE setMoveInTimeWhenColSwitch)
    Q_PROPERTY(bool startDragWhenTimeMoveOutside READ startDragWhenTimeMoveOutside WRITE
                   setStartDragWhenTimeMoveOutside)
    Q_PROPERTY(bool timeItemAutoScroll READ timeItemAutoScroll WRITE setTimeItemAutoScroll)
    Q_PROPERTY(bool rescaleWithCtrl READ rescaleWithCtrl WRITE setRescaleWithCtrl)
    Q_PROPERTY(LookAndFeel lookAndFeel READ lookAndFeel WRITE setLookAndFeel)
    Q_PROPERTY(ScrollButtons scrollButtons READ scrollButtons WRITE setScrollButtons)
    Q_PROPERTY(QDateTime minStart READ minStart WRITE setMinStart)
    Q_PROPERTY(QDateTime maxStop READ maxStop WRITE setMaxStop)
    Q_PROPERTY(int hiddenHours READ hiddenHours WRITE setHiddenHours)
    Q_PROPERTY(int hiddenDays READ hiddenDays WRITE setHiddenDays)
    Q_PROPERTY(bool verticalText READ verticalText WRITE setVerticalText)
public:
    enum LookAndFeel : int { tlfClassic, tlfBoxed };
    Q_ENUM(LookAndFeel)
    enum ScrollButtons : int { tsbClassic, tsbSmall, tsbOff };
    Q_ENUM(ScrollButtons)

    explicit XoScheduleWidget(QWidget* aParent = nullptr);
    ~XoScheduleWidget() override;

    TxoSchema* schedule() const;

    // A column at the end, with its header text.
    TxoDataEntity_SchemaColumn* addColumn(const QString& aText);
    // A time in column aColumn from aStart to aStop in aColor (none: the default), with aText in
    // it. Raises Exception for a column out of range, an invalid time or a stop before the start.
    TxoDataEntity_SchemaTime* addTime(int aColumn, const QDateTime& aStart, const QDateTime& aStop,
                                      const QColor& aColor = QColor(), const QString& aText = QString(),
                                      int aLayer = 0);

    QSize sizeHint() const override;

    XO_QT_COLOR(color, setColor, "Color")
    XO_QT_BOOL(flipView, setFlipView, "FlipView")
    XO_QT_STRING(scalerDateFormat, setScalerDateFormat, "ScalerDateFormat")
    XO_QT_STRING(scalerTimeFormat, setScalerTimeFormat, "ScalerTimeFormat")
    XO_QT_DATETIME(scalerStart, setScalerStart, "ScalerStart")
    XO_QT_DATETIME(scalerStop, setScalerStop, "ScalerStop")
    XO_QT_INT(scalerWidth, setScalerWidth, "ScalerWidth")
    XO_QT_COLOR(schemaColor, setSchemaColor, "SchemaColor")
    XO_QT_COLOR(schemaPyjamasColor, setSchemaPyjamasColor, "SchemaPyjamasColor")
    XO_QT_COLOR(todayLineColor, setTodayLineColor, "TodayLineColor")
    XO_QT_BOOL(todayLineOnOff, setTodayLineOnOff, "TodayLineOnOff")
    XO_QT_BOOL(drawShortLines, setDrawShortLines, "DrawShortLines")
    XO_QT_BOOL(startSnapOnOff, setStartSnapOnOff, "StartSnapONOFF")
    XO_QT_BOOL(lengthSnapOnOff, setLengthSnapOnOff, "LengthSnapONOFF")
    XO_QT_REAL(startSnap, setStartSnap, "StartSnap")
    XO_QT_REAL(lengthSnap, setLengthSnap, "LengthSnap")
    XO_QT_BOOL(collisionDetectBetweenDataList, setCollisionDetectBetweenDataList,
               "CollisionDetectBetweenDataList")
    XO_QT_BOOL(collisionDetect, setCollisionDetect, "CollisionDetect")
    XO_QT_BOOL(showBigOnOff, setShowBigOnOff, "ShowBigONOFF")
    XO_QT_BOOL(resizeAllCol, setResizeAllCol, "ResizeAllCol")
    XO_QT_BOOL(moveInTimeWhenColSwitch, setMoveInTimeWhenColSwitch, "MoveInTimeWhenColSwitch")
    XO_QT_BOOL(startDragWhenTimeMoveOutside, setStartDragWhenTimeMoveOutside, "StartDragWhenTimeMoveOutside")
    XO_QT_BOOL(timeItemAutoScroll, setTimeItemAutoScroll, "TimeItemAutoScroll")
    XO_QT_BOOL(rescaleWithCtrl, setRescaleWithCtrl, "RescaleWithCtrl")
    XO_QT_ENUM(LookAndFeel, lookAndFeel, setLookAndFeel, "LookAndFeel")
    XO_QT_ENUM(ScrollButtons, scrollButtons, setScrollButtons, "ScrollButtons")
    XO_QT_DATETIME(minStart, setMinStart, "MinStart")
    XO_QT_DATETIME(maxStop, setMaxStop, "MaxStop")
    XO_QT_INT(hiddenHours, setHiddenHours, "HiddenHours")
    XO_QT_INT(hiddenDays, setHiddenDays, "HiddenDays")
    XO_QT_BOOL(verticalText, setVerticalText, "VerticalText")

Q_SIGNALS:
    // A time's times, column or values changed by the user (or pushed by the application).
    void timeChanged(TxoDataEntity_SchemaTime* time);
    void selectionChanged();
    // The visible time changed.
    void scaleChanged(const QDateTime& start, const QDateTime& stop);
};
