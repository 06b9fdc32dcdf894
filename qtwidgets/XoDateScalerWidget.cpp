#include "qtwidgets/XoDateScalerWidget.h"

#include "qtwidgets/XoQtValues.h"

#include <QEvent>

namespace {
constexpr int kThickness = 45;
}

XoDateScalerWidget::XoDateScalerWidget(QWidget* aParent)
    : XoComponentWidget(new TxoDateScaler(nullptr), "TxoDateScaler", aParent) {
    scaler()->SetOnChange([w = QPointer<XoDateScalerWidget>(this)](TObject*) {
        if (w)
            w->emitFromComponent([=] {
                Q_EMIT w->scaleChanged(XoQt::toDateTime(w->scaler()->Start()),
                                       XoQt::toDateTime(w->scaler()->Stop()));
            });
    });
    UpdateSizePolicy();
}

XoDateScalerWidget::~XoDateScalerWidget() {
    // Nothing the component reports while it goes reaches the widget (unless a slot deletes the
    // widget from inside a signal: the component goes later, and finds no widget then).
    if (!emitting()) {
        scaler()->SetOnChange(nullptr);
    }
    deleteComponent();
}

TxoDateScaler* XoDateScalerWidget::scaler() const {
    return static_cast<TxoDateScaler*>(component());
}

void XoDateScalerWidget::setHorizontal(bool aValue) {
    setPropValue("Horizontal", aValue);
    UpdateSizePolicy();
}

void XoDateScalerWidget::UpdateSizePolicy() {
    const bool h = !component() || scaler()->Horizontal();
    setSizePolicy(h ? QSizePolicy::Expanding : QSizePolicy::Fixed,
                  h ? QSizePolicy::Fixed : QSizePolicy::Expanding);
    updateGeometry();
}

QSize XoDateScalerWidget::sizeHint() const {
    return component() && !scaler()->Horizontal() ? QSize(kThickness, 320) : QSize(320, kThickness);
}

QSize XoDateScalerWidget::minimumSizeHint() const {
    return component() && !scaler()->Horizontal() ? QSize(kThickness, 40) : QSize(40, kThickness);
}

bool XoDateScalerWidget::event(QEvent* e) {
    const bool r = XoComponentWidget::event(e);
    // A form of the first Designer plug-in may turn the scale through the component's own name.
    if (e->type() == QEvent::DynamicPropertyChange && component()) {
        const bool h = scaler()->Horizontal();
        if ((sizePolicy().verticalPolicy() == QSizePolicy::Fixed) != h) UpdateSizePolicy();
    }
    return r;
}
