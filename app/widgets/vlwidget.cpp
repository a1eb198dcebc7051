/*
 * Draws four lines one pixel wide along the outermost pixels of rect(), whose last column is width
 * - 1, so the border stays inside the widget.
 */
#include "widgets/vlwidget.h"

#include <QPainter>

vlWidget::vlWidget(QWidget* parent) : QDialog(parent) {}

void vlWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(QPen(QColor(77, 77, 77, 255), 1, Qt::SolidLine));
    const QRect r = rect();
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topRight(), r.bottomRight());
    painter.drawLine(r.bottomLeft(), r.bottomRight());
}
