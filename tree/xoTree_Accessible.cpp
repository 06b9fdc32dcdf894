// The tree control as assistive technology sees it: the platform's tree view (see
// platform/plAccessible.h), its nodes brought up to date with the entities before each reading.
#include "platform/plAccessible.h"
#include "tree/xoTree.h"

namespace {

const bool kRegistered = [] {
    xo::RegisterAccessibleContent([](TWinControl* c) -> std::unique_ptr<xo::TAccessibleContent> {
        auto* tree = dynamic_cast<TxoTree_ComBasic*>(c);
        if (!tree) return nullptr;
        return xo::MakeTreeViewContent(tree, "Tree", [tree] { tree->EnsureDisplayUpToDate(); });
    });
    return true;
}();

} // namespace
