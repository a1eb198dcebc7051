#include "widgets/vlshaderdelegate.h"

#include <QMouseEvent>
#include <QPainter>

#include "widgets/vltranslucency.h"

class VlShaderDelegatePrivate {
public:
    QPoint lastPosition;
    QColor outlineColor{77, 77, 77, 255};
    QPen pen{outlineColor, 2};
};

VlShaderDelegate::VlShaderDelegate(QWidget* parent) : QWidget(parent), d(std::make_unique<VlShaderDelegatePrivate>()) {
    Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
#ifdef Q_OS_WIN
    // Left out elsewhere: on X11 it stops keyboard input to the program.
    flags |= Qt::BypassWindowManagerHint;
#endif
    setWindowFlags(flags);
    // Where clear pixels would show black, the outline is filled instead: it
    // still takes the pointer while the drag lasts.
    VlTranslucency::apply(this, QColor(240, 240, 240));
}

VlShaderDelegate::~VlShaderDelegate() = default;

QColor VlShaderDelegate::outlineColor() const { return d->outlineColor; }

void VlShaderDelegate::setPen(const QPen& pen) {
    d->pen = pen;
    update();
}

QPen VlShaderDelegate::pen() const { return d->pen; }

void VlShaderDelegate::setLastPosition(const QPoint& globalPos) { d->lastPosition = globalPos; }

void VlShaderDelegate::mousePressEvent(QMouseEvent* event) { QWidget::mousePressEvent(event); }

void VlShaderDelegate::mouseMoveEvent(QMouseEvent* event) {
    move(pos() + (event->globalPos() - d->lastPosition));
    d->lastPosition = event->globalPos();
}

void VlShaderDelegate::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint end = pos() + (event->globalPos() - d->lastPosition);
    emit moveEndSend(end);
    hide();
}

void VlShaderDelegate::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(d->pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(0, 0, width(), height());
}
