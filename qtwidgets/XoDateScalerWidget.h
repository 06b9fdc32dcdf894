// The date scale as a Qt widget. Horizontal, it has a fixed height and takes the width it is
// given; upright (as the component starts), a fixed width and the height it is given.
//
//   auto* scale = new XoDateScalerWidget(parent);
//   scale->setHorizontal(true);
//   scale->setStart(QDateTime(QDate(2027, 1, 4), {}));
//   scale->setStop(QDateTime(QDate(2027, 1, 11), {}));
//
// The widget listens to the scaler's OnChange to emit scaleChanged: an application that sets
// OnChange itself takes that signal's place.
#pragma once

#include "qtwidgets/XoComponentWidget.h"

#include "scaler/xoScaler.h"

class XoDateScalerWidget : public XoComponentWidget {
    Q_OBJECT
    Q_PROPERTY(QColor color READ color WRITE setColor)
    Q_PROPERTY(bool horizontal READ horizontal WRITE setHorizontal)
    Q_PROPERTY(QDateTime start READ start WRITE setStart)
    Q_PROPERTY(QDateTime stop READ stop WRITE setStop)
    Q_PROPERTY(QString dateFormat READ dateFormat WRITE setDateFormat)
    Q_PROPERTY(QString timeFormat READ timeFormat WRITE setTimeFormat)
    Q_PROPERTY(bool weekNumbers READ weekNumbers WRITE setWeekNumbers)
    Q_PROPERTY(QString weekPrefix READ weekPrefix WRITE setWeekPrefix)
    Q_PROPERTY(QString weekYearFormat READ weekYearFormat WRITE setWeekYearFormat)
    Q_PROPERTY(QString quarterPrefix READ quarterPrefix WRITE setQuarterPrefix)
    Q_PROPERTY(IndicatorStyle indicatorStyle READ indicatorStyle WRITE setIndicatorStyle)
    Q_PROPERTY(bool longDatesToLeftEnd READ longDatesToLeftEnd WRITE setLongDatesToLeftEnd)
    Q_PROPERTY(bool verticalText READ verticalText WRITE setVerticalText)
    Q_PROPERTY(int firstDayOfWeek READ firstDayOfWeek WRITE setFirstDayOfWeek)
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
public:
    enum IndicatorStyle : int { isNone, isNormal, isColorfull, isSober };
    Q_ENUM(IndicatorStyle)
    enum LookAndFeel : int { tlfClassic, tlfBoxed };
    Q_ENUM(LookAndFeel)
    enum ScrollButtons : int { tsbClassic, tsbSmall, tsbOff };
    Q_ENUM(ScrollButtons)

    explicit XoDateScalerWidget(QWidget* aParent = nullptr);
    ~XoDateScalerWidget() override;

    TxoDateScaler* scaler() const;

    // 45 pixels high (wide, when vertical), as the Gantt chart's scale.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    XO_QT_COLOR(color, setColor, "Color")
    bool horizontal() const { return propValue("Horizontal").toBool(); }
    // Also turns the size policy: fixed across the scale, expanding along it.
    void setHorizontal(bool aValue);
    XO_QT_DATETIME(start, setStart, "Start")
    XO_QT_DATETIME(stop, setStop, "Stop")
    XO_QT_STRING(dateFormat, setDateFormat, "DateFormat")
    XO_QT_STRING(timeFormat, setTimeFormat, "TimeFormat")
    XO_QT_BOOL(weekNumbers, setWeekNumbers, "WeekNumbers")
    XO_QT_STRING(weekPrefix, setWeekPrefix, "WeekPrefix")
    XO_QT_STRING(weekYearFormat, setWeekYearFormat, "WeekYearFormat")
    XO_QT_STRING(quarterPrefix, setQuarterPrefix, "QuarterPrefix")
    XO_QT_ENUM(IndicatorStyle, indicatorStyle, setIndicatorStyle, "IndicatorStyle")
    XO_QT_BOOL(longDatesToLeftEnd, setLongDatesToLeftEnd, "LongDatesToLeftEnd")
    XO_QT_BOOL(verticalText, setVerticalText, "VerticalText")
    XO_QT_INT(firstDayOfWeek, setFirstDayOfWeek, "FirstDayOfWeek")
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

Q_SIGNALS:
    // The visible time changed (scrolling, zooming, setStart/setStop), after the repaint.
    void scaleChanged(const QDateTime& start, const QDateTime& stop);

protected:
    bool event(QEvent* e) override;

private:
    void UpdateSizePolicy();
};
