// The palette of the design-time library: the five components on the library's own page, in
// the order the palette shows them, each with its published properties; and the grid's
// component editor.
#include "design/xoRegStuff.h"

#include "design/xoGrid_Editor.h"
#include "design/xoRegStuff_Tables.h"
#include "platform/plDesign.h"

#include "gantt/xoGant.h"
#include "grid/xoGrid.h"
#include "scaler/xoScaler.h"
#include "schedule/xoSchema.h"
#include "tree/xoTree.h"

namespace xo {
// All five components registered below go to this single palette page.
const char* const kPalettePage = "xoStint";
}

// Each entry names the class and its header, gives a factory that creates the control with the
// given owner, and points at the class's property table. The tables are function-local statics, so
// these pointers stay valid after registration.
void Register() {
    using namespace xo;
    RegisterComponents(kPalettePage, {{"TxoSchema", "schedule/xoSchema.h",
                                       [](TComponent* o) -> TWinControl* { return new TxoSchema(o); },
                                       &SchemaProperties()}});
    RegisterComponents(kPalettePage, {{"TxoGant", "gantt/xoGant.h",
                                       [](TComponent* o) -> TWinControl* { return new TxoGant(o); },
                                       &GantProperties()}});
    RegisterComponents(kPalettePage, {{"TxoDateScaler", "scaler/xoScaler.h",
                                       [](TComponent* o) -> TWinControl* { return new TxoDateScaler(o); },
                                       &DateScalerProperties()}});
    RegisterComponents(kPalettePage, {{"TxoTree", "tree/xoTree.h",
                                       [](TComponent* o) -> TWinControl* { return new TxoTree(o); },
                                       &TreeProperties()}});
    RegisterComponents(kPalettePage, {{"TxoGrid", "grid/xoGrid.h",
                                       [](TComponent* o) -> TWinControl* { return new TxoGrid(o); },
                                       &GridProperties()}});
    // The editor is looked up by class name. Each call of the factory creates a new editor for the
    // given component and designer, and the caller owns it through the unique_ptr.
    RegisterComponentEditor("TxoGrid", [](TComponent* c, TFormDesigner* d) -> std::unique_ptr<TComponentEditor> {
        return std::make_unique<TxoGridEditorWakeUpGlue>(c, d);
    });
}
