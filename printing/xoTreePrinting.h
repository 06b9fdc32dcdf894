// Printing of a tree control's entities as indented rows (image and text per entity), at an
// origin and scale, from a start entity and for at most a number of rows, so that a long tree
// can be spread over pages. It prints from the entities, not from the native tree, so entities
// that are scrolled away or not yet mirrored print too.
//
//   int rows = -1, usedW = 0, usedH = 0;
//   TxoPrintTree::Print(tree, printer.Handle(), 0, 0, 2, 2, 200, nullptr, rows, false, usedW, usedH);
//   // rows: how many were printed; usedH: the device height they claim
#pragma once

#include "platform/plGraphics.h"
#include "platform/plTypes.h"

class TxoTree_ComBasic;
class TxoDataEntity_Tree;
class TxoDataList;

class TxoPrintTree : public TObject {
public:
    // Prints the rows of theTree at device (x, y), scaled by xScale and yScale (device pixels per
    // screen pixel), in a column theWidth screen pixels wide, starting at theStartRow (none: the
    // first root). theRowsToPrint is the most rows to print (negative: all) and answers the rows
    // printed. With theExpandAll, children of collapsed entities print too. theUsedWidth and
    // theUsedHeight answer the device area claimed (theWidth and the row height times the rows,
    // scaled). Raises Exception for a missing tree or context or a scale that is not a number
    // from 0 to 1000.
    //
    // Two choices beyond the plain print: theShownOnly leaves out entities hidden with HideNode
    // and their subtrees, as the screen does (the Gantt chart prints its tree so, level with its
    // rows); theNextRow, when given, answers the entity the rows would have gone on with after
    // the last one printed (none when the tree ended).
    //
    // With theRowsToPrint negative the claim is the rows of the whole tree, wherever the print
    // starts and however many rows it reaches. A caller that lays out blocks (it asks for
    // theNextRow) gets the height of the rows printed instead, which is where its next block goes.
    static void Print(TxoTree_ComBasic* theTree, HDC aHDC, int x, int y, double xScale, double yScale, int theWidth,
                      TxoDataEntity_Tree* theStartRow, int& theRowsToPrint, bool theExpandAll, int& theUsedWidth,
                      int& theUsedHeight, bool theShownOnly = false, TxoDataEntity_Tree** theNextRow = nullptr);

    // The row height the print uses for theTree, in screen pixels: 18, the image height + 2 with
    // images, the Gantt chart's row height for a Gantt chart's tree.
    static int RowHeightOf(TxoTree_ComBasic* theTree);
    // The rows of the whole tree, counting children of expanded entities (all with
    // theExpandAll).
    static int CountRows(TxoTree_ComBasic* theTree, bool theExpandAll, bool theShownOnly = false);

    int FPrintx = 0;
    int FPrinty = 0;
    double FPrintScalex = 1;
    double FPrintScaley = 1;
    TCanvas* fTemporaryPrintingCanvas = nullptr;
    bool fExpandAll = false;
    int fRowsToPrint = -1;
    TxoDataEntity_Tree* fStartRow = nullptr;
    TxoTree_ComBasic* fTree = nullptr;
    int fRowCount = 0;
    int fRowHeight = 18;
    bool fPrintStarted = false;

private:
    TxoPrintTree() = default;
    void PrintDynamic(TxoTree_ComBasic* theTree, HDC aHDC, int x, int y, double xScale, double yScale, int theWidth,
                      TxoDataEntity_Tree* theStartRow, int& theRowsToPrint, bool theExpandAll, int& theUsedWidth,
                      int& theUsedHeight);
    int CalcRowsToPrint(int theRowsToPrint);
    int CountList(TxoDataList* aList);
    void PrintRows();
    // False once the walk can stop: the maximum is reached and the next row is known.
    bool printItem(TxoDataEntity_Tree* anEntity);
    bool CheckIfItemShouldPrint(TxoDataEntity_Tree* anEntity);
    void DrawRow(TxoDataEntity_Tree* anEntity);
    bool ChildrenPrint(TxoDataEntity_Tree* anEntity) const;

    bool fShownOnly = false;
    // The caller lays out blocks: an "all rows" print claims the rows it printed.
    bool fBlockHeight = false;
    double fFontScale = 1;
    TxoDataEntity_Tree* fNextRow = nullptr;
    bool fDone = false;
};
