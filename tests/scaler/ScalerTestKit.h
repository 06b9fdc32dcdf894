// Shared set-up of the scaler tests.
#pragma once

#include "platform/plForms.h"
#include "platform/plTestInput.h"
#include "scaler/xoScaler.h"

#include <memory>

namespace scalertest {

// Makes aForm (900 pixels wide, aFormHeight high) with a horizontal scaler of aWidth x 45 in its
// top-left corner, shows it and answers the scaler.
inline TxoDateScaler* ShowHorizontalScaler(std::unique_ptr<TForm>& aForm, int aWidth, int aFormHeight = 100) {
    aForm = std::make_unique<TForm>(nullptr);
    aForm->SetBounds(0, 0, 900, aFormHeight);
    auto* s = new TxoDateScaler(aForm.get());
    s->SetParent(aForm.get());
    s->SetHorizontal(true);
    s->SetBounds(0, 0, aWidth, 45);
    xo::test::ShowForm(aForm.get());
    return s;
}

} // namespace scalertest
