#include "widgets/vlslider.h"

#include <QMouseEvent>
#include <QtGlobal>

VLSlider::VLSlider(QWidget* parent) : QSlider(parent) {}

bool VLSlider::valueAt(const QPoint& pos, int* value) const {
    const bool horizontal = orientation() == Qt::Horizontal;
    const int length = horizontal ? width() : height();
    if (length <= 0) return false;
    // Same sense as QSlider draws it: a vertical slider has its minimum at
    // the bottom, and inverted appearance or right-to-left flip the axis.
    const bool upsideDown =
        horizontal ? (invertedAppearance() != (layoutDirection() == Qt::RightToLeft)) : !invertedAppearance();
    int along = horizontal ? pos.x() : pos.y();
    along = qBound(0, along, length - 1);
    if (upsideDown) along = length - 1 - along;
    // 64-bit: the span of a full int range times a pixel offset overflows int.
    const qint64 span = qint64(maximum()) - qint64(minimum());
    *value = static_cast<int>(qint64(minimum()) + (qint64(along) + 1) * span / length);
    return true;
}

void VLSlider::mousePressEvent(QMouseEvent* event) {
    QSlider::mousePressEvent(event);
    int value = 0;
    if (!valueAt(event->pos(), &value)) return;
    setValue(value);
    emit sliderMoved(this->value());
    emit sliderMovedByClicked(this->value());
}

void VLSlider::wheelEvent(QWheelEvent* event) {
    QSlider::wheelEvent(event);
    emit sliderMoved(value());
    emit sliderMovedByWheel(value());
}

void VLSlider::keyPressEvent(QKeyEvent* event) {
    QSlider::keyPressEvent(event);
    emit sliderMoved(value());
}
