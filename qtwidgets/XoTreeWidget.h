// The tree view over data entities as a Qt widget.
//
//   auto* tree = new XoTreeWidget(parent);
//   TxoDataEntity_Tree* phase = tree->addNode("Phase 1");
//   tree->addNode("Design", phase);
//
// tree() gives the component. The widget listens to the tree's OnCurrentDataEntityChange,
// OnSelectionChanged and OnValueChanged to emit its signals: an application that sets one of
// those itself takes that signal's place.
#pragma once

#include "qtwidgets/XoComponentWidget.h"

#include "tree/xoTree.h"

class XoTreeWidget : public XoComponentWidget {
    Q_OBJECT
    Q_PROPERTY(QColor color READ color WRITE setColor)
    Q_PROPERTY(bool scrollBarHorz READ scrollBarHorz WRITE setScrollBarHorz)
    Q_PROPERTY(bool scrollBarVert READ scrollBarVert WRITE setScrollBarVert)
    Q_PROPERTY(bool drawGridLines READ drawGridLines WRITE setDrawGridLines)
    Q_PROPERTY(int autoExpandLevels READ autoExpandLevels WRITE setAutoExpandLevels)
    Q_PROPERTY(int maxLevels READ maxLevels WRITE setMaxLevels)
    Q_PROPERTY(bool multiSelect READ multiSelect WRITE setMultiSelect)
    Q_PROPERTY(bool showButtons READ showButtons WRITE setShowButtons)
    Q_PROPERTY(bool showLines READ showLines WRITE setShowLines)
    Q_PROPERTY(bool showRoot READ showRoot WRITE setShowRoot)
    Q_PROPERTY(bool readOnly READ readOnly WRITE setReadOnly)
    Q_PROPERTY(bool hideSelection READ hideSelection WRITE setHideSelection)
public:
    explicit XoTreeWidget(QWidget* aParent = nullptr);
    ~XoTreeWidget() override;

    TxoTree* tree() const;

    // A node at the end of the roots, or of aParent's children.
    TxoDataEntity_Tree* addNode(const QString& aText, TxoDataEntity_Tree* aParent = nullptr);

    QSize sizeHint() const override;

    XO_QT_COLOR(color, setColor, "Color")
    XO_QT_BOOL(scrollBarHorz, setScrollBarHorz, "ScrollBarHorz")
    XO_QT_BOOL(scrollBarVert, setScrollBarVert, "ScrollBarVert")
    XO_QT_BOOL(drawGridLines, setDrawGridLines, "DrawGridLines")
    XO_QT_INT(autoExpandLevels, setAutoExpandLevels, "AutoExpandLevels")
    XO_QT_INT(maxLevels, setMaxLevels, "MaxLevels")
    XO_QT_BOOL(multiSelect, setMultiSelect, "MultiSelect")
    XO_QT_BOOL(showButtons, setShowButtons, "ShowButtons")
    XO_QT_BOOL(showLines, setShowLines, "ShowLines")
    XO_QT_BOOL(showRoot, setShowRoot, "ShowRoot")
    XO_QT_BOOL(readOnly, setReadOnly, "ReadOnly")
    XO_QT_BOOL(hideSelection, setHideSelection, "HideSelection")

Q_SIGNALS:
    // The focused node changed.
    void currentChanged(TxoDataEntity_Tree* node);
    void selectionChanged(TxoDataEntity_Tree* node);
    // A node's values changed (pushed by the application or edited).
    void nodeChanged(TxoDataEntity_Tree* node);
};
