// Built against the installed headers and library only: a form with a date scale on it.
#include "design/xoRegStuff.h"
#include "platform/plDateUtils.h"
#include "platform/plForms.h"
#include "scaler/xoScaler.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    TApplication::Initialize(argc, argv);
    Register(); // the runtime library registers nothing, but has the entry point
    auto* form = new TForm(nullptr);
    form->SetBounds(0, 0, 640, 120);
    auto* scale = new TxoDateScaler(form);
    scale->SetParent(form);
    scale->SetHorizontal(true);
    scale->SetAlign(alClient);
    scale->SetStart(EncodeDate(2027, 1, 4));
    scale->SetStop(EncodeDate(2027, 1, 11));
    form->Show();
    Application()->ProcessMessages();
    const int left = scale->DateToPixel(EncodeDate(2027, 1, 5));
    const int right = scale->DateToPixel(EncodeDate(2027, 1, 9));
    const bool ok = scale->Start() == EncodeDate(2027, 1, 4) && left < right;
    delete form;
    std::printf("%s %d %d\n", ok ? "consumer ok" : "consumer FAILED", left, right);
    return ok ? 0 : 1;
}
