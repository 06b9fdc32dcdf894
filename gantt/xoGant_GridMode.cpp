// Grid mode: the grid with its grid tree on the left in place of the tree.
#include "gantt/xoGant.h"

// ---- the grid's side of the forwarded properties --------------------------------------------
void TxoGant_ComBasic::GridSetColor(TColor) {}
void TxoGant_ComBasic::GridSetDragCursor(TCursor) {}
void TxoGant_ComBasic::GridSetDragMode(TDragMode) {}
void TxoGant_ComBasic::GridSetBorderStyle(TBorderStyle) {}
void TxoGant_ComBasic::GridSetMultiSelect(bool) {}
bool TxoGant_ComBasic::GridGetRowSelect(bool&) const { return false; }
bool TxoGant_ComBasic::GridSetRowSelect(bool) { return false; }
bool TxoGant_ComBasic::GridGetShowButtons() const { return false; }
void TxoGant_ComBasic::GridSetShowButtons(bool) {}
void TxoGant_ComBasic::GridSetShowLines(bool) {}
bool TxoGant_ComBasic::GridGetCursor(TCursor&) const { return false; }
void TxoGant_ComBasic::GridSetCursor(TCursor) {}
void TxoGant_ComBasic::GridSetPopupMenu(TComponent*) {}
