// The Gantt chart as a Qt widget: a tree of rows beside a date scale and the chart area.
//
//   auto* gantt = new XoGanttWidget(parent);              // in a layout like any widget
//   gantt->setStart(QDateTime(QDate(2027, 1, 4), {}));
//   TxoDataEntity_Tree* row = gantt->addRow("Design");
//   gantt->addItem(row, QDateTime(QDate(2027, 1, 4), {}), QDateTime(QDate(2027, 1, 8), {}), Qt::blue);
//
// gantt() gives the component itself for everything else. The widget listens to the
// component's OnChangeDataEntity_Stint, OnSelectionChanged_Stint, OnClickGantArea,
// OnDblClickGantArea, OnTimeChangeRow and OnScalerChange to emit its signals: an application that
// sets one of those itself takes that signal's place.
#pragma once

#include "qtwidgets/XoComponentWidget.h"

#include "gantt/xoGant.h"

class XoGanttWidget : public XoComponentWidget {
    Q_OBJECT
    Q_PROPERTY(bool useGridNotTree READ useGridNotTree WRITE setUseGridNotTree)
    Q_PROPERTY(int treeWidth READ treeWidth WRITE setTreeWidth)
    Q_PROPERTY(int scalerHeight READ scalerHeight WRITE setScalerHeight)
    Q_PROPERTY(QDateTime start READ start WRITE setStart)
    Q_PROPERTY(QDateTime stop READ stop WRITE setStop)
    Q_PROPERTY(QColor gantBackColor READ gantBackColor WRITE setGantBackColor)
    Q_PROPERTY(QColor gantPyjamasColor READ gantPyjamasColor WRITE setGantPyjamasColor)
    Q_PROPERTY(bool verticalPyjamas READ verticalPyjamas WRITE setVerticalPyjamas)
    Q_PROPERTY(bool drawShortLines READ drawShortLines WRITE setDrawShortLines)
    Q_PROPERTY(bool drawLongLines READ drawLongLines WRITE setDrawLongLines)
    Q_PROPERTY(QColor todayLineColor READ todayLineColor WRITE setTodayLineColor)
    Q_PROPERTY(bool todayLineOnOff READ todayLineOnOff WRITE setTodayLineOnOff)
    Q_PROPERTY(bool moveInTimeWhenMoveRow READ moveInTimeWhenMoveRow WRITE setMoveInTimeWhenMoveRow)
    Q_PROPERTY(bool moveOver12Then24 READ moveOver12Then24 WRITE setMoveOver12Then24)
    Q_PROPERTY(LinkStyle defaultLinkStyle READ defaultLinkStyle WRITE setDefaultLinkStyle)
    Q_PROPERTY(QColor defaultLinkColor READ defaultLinkColor WRITE setDefaultLinkColor)
    Q_PROPERTY(int defaultLinkPenWidth READ defaultLinkPenWidth WRITE setDefaultLinkPenWidth)
    Q_PROPERTY(LinkShow linkShow READ linkShow WRITE setLinkShow)
    Q_PROPERTY(bool startDragWhenTimeMoveOutside READ startDragWhenTimeMoveOutside WRITE
                   setStartDragWhenTimeMoveOutside)
    Q_PROPERTY(TimeItemAutoScroll timeItemAutoScroll READ timeItemAutoScroll WRITE setTimeItemAutoScroll)
    Q_PROPERTY(int cursorGantArea READ cursorGantArea WRITE setCursorGantArea)
    Q_PROPERTY(QString dateFormat READ dateFormat WRITE setDateFormat)
    Q_PROPERTY(QString timeFormat READ timeFormat WRITE setTimeFormat)
    Q_PROPERTY(int firstDayOfWeekScaler READ firstDayOfWeekScaler WRITE setFirstDayOfWeekScaler)
    Q_PROPERTY(bool rescaleWithCtrl READ rescaleWithCtrl WRITE setRescaleWithCtrl)
    Q_PROPERTY(LookAndFeel lookAndFeel READ lookAndFeel WRITE setLookAndFeel)
    Q_PROPERTY(ScrollButtons scrollButtons READ scrollButtons WRITE setScrollButtons)
    Q_PROPERTY(QDateTime minStart READ minStart WRITE setMinStart)
    Q_PROPERTY(QDateTime maxStop READ maxStop WRITE setMaxStop)
    Q_PROPERTY(int hiddenHours READ hiddenHours WRITE setHiddenHours)
    Q_PROPERTY(int hiddenDays READ hiddenDays WRITE setHiddenDays)
    Q_PROPERTY(bool indicatorOn READ indicatorOn WRITE setIndicatorOn)
    Q_PROPERTY(int pixelsForModeSwitch READ pixelsForModeSwitch WRITE setPixelsForModeSwitch)
    Q_PROPERTY(double zoomFactor READ zoomFactor WRITE setZoomFactor)
    Q_PROPERTY(QFont fontTree READ fontTree WRITE setFontTree)
    Q_PROPERTY(QFont fontScaler READ fontScaler WRITE setFontScaler)
public:
    enum LinkStyle : int { tlsDefault, tlsMSProject, tlsUserDraw };
    Q_ENUM(LinkStyle)
    enum LinkShow : int { lsOneEndVisible, lsBothEndsVisible, lsAlways };
    Q_ENUM(LinkShow)
    enum TimeItemAutoScroll : int { ttiaHorzAndVert, ttiaHorz, ttiaVert, ttiaNone };
    Q_ENUM(TimeItemAutoScroll)
    enum LookAndFeel : int { tlfClassic, tlfBoxed };
    Q_ENUM(LookAndFeel)
    enum ScrollButtons : int { tsbClassic, tsbSmall, tsbOff };
    Q_ENUM(ScrollButtons)

    explicit XoGanttWidget(QWidget* aParent = nullptr);
    ~XoGanttWidget() override;

    TxoGant* gantt() const;

    // A row at the end of the root rows, or of aParent's children; aParent must be a row of
    // this chart (Exception otherwise).
    TxoDataEntity_Tree* addRow(const QString& aText, TxoDataEntity_Tree* aParent = nullptr);
    // A time item on the row's layer from aStart to aStop in aColor (none: the default), with
    // aText beside it, shown at once. Raises Exception for a row of another chart, an invalid
    // time or a stop before the start.
    TxoDataEntity_Stint* addItem(TxoDataEntity_Tree* aRow, const QDateTime& aStart, const QDateTime& aStop,
                                 const QColor& aColor = QColor(), const QString& aText = QString(),
                                 int aLayer = 0);

    QSize sizeHint() const override;

    XO_QT_BOOL(useGridNotTree, setUseGridNotTree, "UseGridNotTree")
    XO_QT_INT(treeWidth, setTreeWidth, "TreeWidth")
    XO_QT_INT(scalerHeight, setScalerHeight, "ScalerHeight")
    XO_QT_DATETIME(start, setStart, "Start")
    XO_QT_DATETIME(stop, setStop, "Stop")
    XO_QT_COLOR(gantBackColor, setGantBackColor, "GantBackColor")
    XO_QT_COLOR(gantPyjamasColor, setGantPyjamasColor, "GantPyjamasColor")
    XO_QT_BOOL(verticalPyjamas, setVerticalPyjamas, "VerticalPyjamas")
    XO_QT_BOOL(drawShortLines, setDrawShortLines, "DrawShortLines")
    XO_QT_BOOL(drawLongLines, setDrawLongLines, "DrawLongLines")
    XO_QT_COLOR(todayLineColor, setTodayLineColor, "TodayLineColor")
    XO_QT_BOOL(todayLineOnOff, setTodayLineOnOff, "TodayLineOnOff")
    XO_QT_BOOL(moveInTimeWhenMoveRow, setMoveInTimeWhenMoveRow, "MoveInTimeWhenMoveRow")
    XO_QT_BOOL(moveOver12Then24, setMoveOver12Then24, "MoveOver12Then24")
    XO_QT_ENUM(LinkStyle, defaultLinkStyle, setDefaultLinkStyle, "DefaultLinkStyle")
    XO_QT_COLOR(defaultLinkColor, setDefaultLinkColor, "DefaultLinkColor")
    XO_QT_INT(defaultLinkPenWidth, setDefaultLinkPenWidth, "DefaultLinkPenWidth")
    XO_QT_ENUM(LinkShow, linkShow, setLinkShow, "LinkShow")
    XO_QT_BOOL(startDragWhenTimeMoveOutside, setStartDragWhenTimeMoveOutside, "StartDragWhenTimeMoveOutside")
    XO_QT_ENUM(TimeItemAutoScroll, timeItemAutoScroll, setTimeItemAutoScroll, "TimeItemAutoScroll")
    XO_QT_INT(cursorGantArea, setCursorGantArea, "CursorGantArea")
    XO_QT_STRING(dateFormat, setDateFormat, "DateFormat")
    XO_QT_STRING(timeFormat, setTimeFormat, "TimeFormat")
    XO_QT_INT(firstDayOfWeekScaler, setFirstDayOfWeekScaler, "FirstDayOfWeekScaler")
    XO_QT_BOOL(rescaleWithCtrl, setRescaleWithCtrl, "RescaleWithCtrl")
    XO_QT_ENUM(LookAndFeel, lookAndFeel, setLookAndFeel, "LookAndFeel")
    XO_QT_ENUM(ScrollButtons, scrollButtons, setScrollButtons, "ScrollButtons")
    XO_QT_DATETIME(minStart, setMinStart, "MinStart")
    XO_QT_DATETIME(maxStop, setMaxStop, "MaxStop")
    XO_QT_INT(hiddenHours, setHiddenHours, "HiddenHours")
    XO_QT_INT(hiddenDays, setHiddenDays, "HiddenDays")
    XO_QT_BOOL(indicatorOn, setIndicatorOn, "IndicatorOn")
    XO_QT_INT(pixelsForModeSwitch, setPixelsForModeSwitch, "PixelsForModeSwitch")
    XO_QT_REAL(zoomFactor, setZoomFactor, "ZoomFactor")
    // The tree's and the scale's fonts; the chart's own is the widget's font.
    XO_QT_FONT(fontTree, setFontTree, "FontTree")
    XO_QT_FONT(fontScaler, setFontScaler, "FontScaler")

Q_SIGNALS:
    // A time item's times or values changed by the user (or pushed by the application).
    void itemChanged(TxoDataEntity_Stint* item);
    // The selection of time items changed; item is the one selected or deselected, if any.
    void selectionChanged(TxoDataEntity_Stint* item);
    void itemClicked(TxoDataEntity_Stint* item);
    void itemDoubleClicked(TxoDataEntity_Stint* item);
    // The user dropped item on another row, at the new times: the application moves it there
    // (or leaves it where it is).
    void itemDroppedOnRow(TxoDataEntity_Stint* item, TGantRow* fromRow, TGantRow* toRow,
                          const QDateTime& start, const QDateTime& stop);
    // The visible time changed (scrolling, zooming, setStart/setStop).
    void scaleChanged(const QDateTime& start, const QDateTime& stop);
};
