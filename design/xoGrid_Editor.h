// The grid's component editor in the designer: one verb, "Columns", which opens the editor of
// the grid's column collection. Design-time library only.
#pragma once

#include "platform/plDesign.h"

class TxoGridEditorWakeUpGlue : public TComponentEditor {
public:
    using TComponentEditor::TComponentEditor;
    int GetVerbCount() override;
    // "Columns" for 0; raises EListError for any other index.
    String GetVerb(int Index) override;
    // Enumerates the grid's properties but its events and opens the editor of its Columns.
    void ExecuteVerb(int Index) override;
    // Opens the property's editor when it is the column collection (by name, in any case).
    virtual void Props(TPropertyEditor* Prop);
};

namespace xo {
// The grid's published properties, its column, sub-grid and cell layout collections included.
const TPropertyTable& GridProperties();
} // namespace xo
