// The schedule view as assistive technology sees it: an element named "Schedule".
#include "platform/plAccessible.h"
#include "schedule/xoSchema.h"

namespace {

const bool kRegistered = [] {
    xo::RegisterAccessibleContent([](TWinControl* c) -> std::unique_ptr<xo::TAccessibleContent> {
        if (!dynamic_cast<TxoSchema_ComBasic*>(c)) return nullptr;
        return xo::MakeNamedContent(xo::TAccessibleRole::Client, "Schedule");
    });
    return true;
}();

} // namespace
