/*
 * Restores a window by clearing only its minimised bit, so a maximised one stays maximised, then
 * raises, activates and focuses it; a null widget is ignored.
 */
#include "widgetkit/focuser.h"

#include <QWidget>

Focuser::Focuser(QWidget* widget) : m_pWidget(widget) {}

void Focuser::show() {
    if (!m_pWidget) return;
    if (m_pWidget->windowState() & Qt::WindowMinimized)
        m_pWidget->setWindowState(m_pWidget->windowState() & ~Qt::WindowMinimized);
    m_pWidget->show();
    m_pWidget->raise();
    m_pWidget->activateWindow();
    focus();
}

void Focuser::focus() {
    if (!m_pWidget) return;
    m_pWidget->setFocus(Qt::ActiveWindowFocusReason);
}
