/*
 * Passes mouse events on the strip to a separate overlay window, which tracks the drag and reports
 * the end point through moveEndSend; only then does moveEndRecv() move the real target. The drag
 * handlers ask moveTarget() afresh, so a strip that is not movable or has no target drags nothing
 * and keeps just the base handling.
 */
#include "widgets/titlebar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

#include "widgets/shaderdelegate.h"

TitleBar::TitleBar(QWidget* parent) : QWidget(parent), m_overlay(new ShaderDelegate(nullptr)) {
    m_overlay->hide();
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    connect(m_overlay, &VlShaderDelegate::moveEndSend, this, &TitleBar::moveEndRecv);
}

TitleBar::~TitleBar() { delete m_overlay; }

QWidget* TitleBar::moveTarget() const { return m_target ? m_target : parentWidget(); }

QWidget* ContainerTitleBar::moveTarget() const {
    QWidget* parent = parentWidget();
    return parent ? parent->parentWidget() : nullptr;
}

void TitleBar::moveEndRecv(QPoint endPoint) {
    if (!m_movable) return;
    QWidget* target = moveTarget();
    if (!target) return;
    // The overlay took the client area (geometry); move() places the frame.
    target->move(endPoint - (target->geometry().topLeft() - target->pos()));
}

void TitleBar::mousePressEvent(QMouseEvent* event) {
    QWidget* target = moveTarget();
    if (m_movable && target) {
        m_overlay->setGeometry(target->geometry());
        m_overlay->setLastPosition(event->globalPos());
        m_overlay->mousePressEvent(event);
    }
    QWidget::mousePressEvent(event);
}

void TitleBar::mouseMoveEvent(QMouseEvent* event) {
    if (m_movable && moveTarget()) {
        // Shown on a move rather than on the press, so a plain click flashes no frame.
        m_overlay->show();
        m_overlay->mouseMoveEvent(event);
    }
    QWidget::mouseMoveEvent(event);
}

void TitleBar::mouseReleaseEvent(QMouseEvent* event) {
    if (m_movable && moveTarget()) m_overlay->mouseReleaseEvent(event);
    QWidget::mouseReleaseEvent(event);
}

void TitleBar::mouseDoubleClickEvent(QMouseEvent* event) {
    emit doubleClick();
    QWidget::mouseDoubleClickEvent(event);
}

void TitleBar::paintEvent(QPaintEvent*) {
    QStyleOption option;
    // A QWidget subclass shows its style sheet background only when it draws PE_Widget itself.
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
