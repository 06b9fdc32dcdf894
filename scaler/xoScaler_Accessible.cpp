// The date scale as assistive technology sees it: a slider named "Date scale" whose value is
// the range it shows, in the short date format ("06/01/2020 to 12/01/2020"), with actions that
// zoom in and out around the middle and scroll by half the range shown.
#include "platform/plAccessible.h"
#include "platform/plClasses.h"
#include "platform/plStdCtrls.h"
#include "scaler/xoScaler.h"

namespace {

const String kZoomIn = "Zoom in";
const String kZoomOut = "Zoom out";
const String kScrollEarlier = "Scroll earlier";
const String kScrollLater = "Scroll later";

class TScalerContent : public xo::TAccessibleContent {
public:
    explicit TScalerContent(TxoDateScaler* aScaler) : fScaler(aScaler) {}
    xo::TAccessibleRole Role() override { return xo::TAccessibleRole::Slider; }
    String DefaultName() override { return "Date scale"; }
    String ValueText() override { return DateToStr(fScaler->Start()) + " to " + DateToStr(fScaler->Stop()); }
    std::vector<String> ActionNames() override { return {kZoomIn, kZoomOut, kScrollEarlier, kScrollLater}; }

    // Runs an action as the scale's own buttons and wheel do it; true when the range shown
    // changed (the scale tells of that change itself). The scale's handlers may free it
    // meanwhile: then nothing more is done.
    bool DoAction(const String& aName) override {
        const TDateTime start = fScaler->Start(), stop = fScaler->Stop();
        xo::TComponentHold hold(fScaler);
        if (aName == kZoomIn || aName == kZoomOut) {
            const int middle = fScaler->GetScaleLen() / 2;
            if (aName == kZoomIn)
                fScaler->ZoomIn(middle);
            else
                fScaler->ZoomOut(middle);
        } else if (aName == kScrollEarlier || aName == kScrollLater) {
            const TDateTime half = fScaler->VisibleTimeAmount() / 2;
            if (!(half > 0)) return false;
            const TDateTime s =
                fScaler->VisibleTimeDiffToTrueTime(start, aName == kScrollLater ? half : -half);
            if (s == start || !fScaler->CheckIfOkStartStop(s, s + fScaler->VisibleTimeAmount())) return false;
            fScaler->SetStart(s);
        } else {
            return false;
        }
        if (hold.Freed()) return false;
        return fScaler->Start() != start || fScaler->Stop() != stop;
    }

private:
    TxoDateScaler* fScaler;
};

const bool kRegistered = [] {
    xo::RegisterAccessibleContent([](TWinControl* c) -> std::unique_ptr<xo::TAccessibleContent> {
        auto* s = dynamic_cast<TxoDateScaler*>(c);
        if (!s) return nullptr;
        return std::make_unique<TScalerContent>(s);
    });
    return true;
}();

} // namespace
