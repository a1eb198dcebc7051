/*
 * Emits clicked on the left press itself, not on the release, and repaints when the button is
 * released or the pointer enters or leaves.
 */
#include "widgets/cclicklabel.h"

#include <QMouseEvent>

CClickLabel::CClickLabel(QWidget* parent) : QLabel(parent) {
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setAlignment(Qt::AlignCenter);
}

void CClickLabel::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) emit clicked();
}

void CClickLabel::mouseReleaseEvent(QMouseEvent*) { update(); }

void CClickLabel::enterEvent(QEvent*) { update(); }

void CClickLabel::leaveEvent(QEvent*) { update(); }
