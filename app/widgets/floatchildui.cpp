/*
 * Frameless, stay-on-top popup; showPopup and hidePopup emit their signal first, so directly
 * connected slots run before visibility changes.
 */
#include "widgets/floatchildui.h"

FloatChildUi::FloatChildUi(QWidget* parent) : QWidget(parent) {
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Popup);
    setAttribute(Qt::WA_AlwaysShowToolTips);
}

void FloatChildUi::showPopup() {
    emit signalShow();
    show();
    setFocus();
}

void FloatChildUi::hidePopup() {
    emit signalHide();
    hide();
}
