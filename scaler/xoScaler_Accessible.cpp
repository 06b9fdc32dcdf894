// The date scale as assistive technology sees it: a slider named "Date scale" whose value is
// the range it shows, in the short date format ("06/01/2020 to 12/01/2020").
#include "platform/plAccessible.h"
#include "platform/plStdCtrls.h"
#include "scaler/xoScaler.h"

namespace {

const bool kRegistered = [] {
    xo::RegisterAccessibleContent([](TWinControl* c) -> std::unique_ptr<xo::TAccessibleContent> {
        auto* s = dynamic_cast<TxoDateScaler*>(c);
        if (!s) return nullptr;
        return xo::MakeNamedContent(xo::TAccessibleRole::Slider, "Date scale",
                                    [s] { return DateToStr(s->Start()) + " to " + DateToStr(s->Stop()); });
    });
    return true;
}();

} // namespace
