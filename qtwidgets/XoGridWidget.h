// The data grid as a Qt widget. Its column, sub-grid and cell-layout collections are properties
// as text, one "(Name=Value;...)" group per item, which Designer's "Columns" editor writes:
//
//   auto* grid = new XoGridWidget(parent);
//   grid->addColumn("Name", 200);
//   grid->setColumns("(HeaderText=Name;Width=200)(HeaderText=Due;Width=90;Kind=tckDate)");
//
// grid() gives the component (rows, cell contents, events). The widget listens to the grid's
// fOnSelectionChanged, fOnTopLeftChanged, OnColumnResized and OnRowResized to emit its signals:
// an application that sets one of those itself takes that signal's place.
#pragma once

#include "qtwidgets/XoComponentWidget.h"

#include "grid/xoGrid.h"

class XoGridWidget : public XoComponentWidget {
    Q_OBJECT
    Q_PROPERTY(QColor color READ color WRITE setColor)
    Q_PROPERTY(bool hasHeaders READ hasHeaders WRITE setHasHeaders)
    Q_PROPERTY(bool hasInfoCol READ hasInfoCol WRITE setHasInfoCol)
    Q_PROPERTY(QString columns READ columns WRITE setColumns)
    Q_PROPERTY(QString subGrids READ subGrids WRITE setSubGrids)
    Q_PROPERTY(QString cellLayouts READ cellLayouts WRITE setCellLayouts)
    Q_PROPERTY(bool rowSelect READ rowSelect WRITE setRowSelect)
    Q_PROPERTY(bool extendLastColumnToWidth READ extendLastColumnToWidth WRITE setExtendLastColumnToWidth)
    Q_PROPERTY(bool userSortEnable READ userSortEnable WRITE setUserSortEnable)
    Q_PROPERTY(bool multiSelect READ multiSelect WRITE setMultiSelect)
    Q_PROPERTY(bool autoEditMode READ autoEditMode WRITE setAutoEditMode)
    Q_PROPERTY(bool focusRectCell READ focusRectCell WRITE setFocusRectCell)
    Q_PROPERTY(bool focusRectGrid READ focusRectGrid WRITE setFocusRectGrid)
public:
    explicit XoGridWidget(QWidget* aParent = nullptr);
    ~XoGridWidget() override;

    TxoGrid* grid() const;

    // A column at the end with its header text and width (pixels).
    TxoGrid_Column* addColumn(const QString& aHeaderText, int aWidth = 100);

    QSize sizeHint() const override;

    XO_QT_COLOR(color, setColor, "Color")
    XO_QT_BOOL(hasHeaders, setHasHeaders, "HasHeaders")
    XO_QT_BOOL(hasInfoCol, setHasInfoCol, "HasInfoCol")
    // Text that is no collection leaves the collection as it was.
    XO_QT_STRING(columns, setColumns, "Columns")
    XO_QT_STRING(subGrids, setSubGrids, "SubGrids")
    XO_QT_STRING(cellLayouts, setCellLayouts, "CellLayouts")
    XO_QT_BOOL(rowSelect, setRowSelect, "RowSelect")
    XO_QT_BOOL(extendLastColumnToWidth, setExtendLastColumnToWidth, "ExtendLastColumnToWidth")
    XO_QT_BOOL(userSortEnable, setUserSortEnable, "UserSortEnable")
    XO_QT_BOOL(multiSelect, setMultiSelect, "MultiSelect")
    XO_QT_BOOL(autoEditMode, setAutoEditMode, "AutoEditMode")
    XO_QT_BOOL(focusRectCell, setFocusRectCell, "FocusRect_Cell")
    XO_QT_BOOL(focusRectGrid, setFocusRectGrid, "FocusRect_Grid")

Q_SIGNALS:
    void selectionChanged();
    // The grid scrolled.
    void topLeftChanged();
    // The user resized a column (its index among the scrolling columns) or a row.
    void columnResized(int index);
    void rowResized(int index);
};
