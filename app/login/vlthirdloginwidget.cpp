/*
 * Forwards the dialog's timer and close events to VLThirdLoginWidgetPrivate, which runs the
 * sign-in, and keeps the window title in the current language.
 */
#include "login/vlthirdloginwidget.h"

#include <QCloseEvent>
#include <QTimerEvent>

#include "shell/cvllanguagemanager.h"

VLThirdLoginWidget::VLThirdLoginWidget(QWidget* parent) : QDialog(parent) {
    CVLLanguageManager::getInstance()->addListener(this);
    m_private = std::make_unique<VLThirdLoginWidgetPrivate>(this);
    setFixedSize(500, 600);
    onLanguageChanged();
}

VLThirdLoginWidget::~VLThirdLoginWidget() { CVLLanguageManager::getInstance()->removeListener(this); }

void VLThirdLoginWidget::onLanguageChanged() {
    setWindowTitle(CVLLanguageManager::getInstance()->text(QStringLiteral("VL10522"), QStringLiteral("Velmora")));
}

void VLThirdLoginWidget::timerEvent(QTimerEvent* event) { m_private->onTimer(event->timerId()); }

// The private object hears of the close first, so an unfinished attempt is marked as cancelled and
// signalled before the dialog goes.
void VLThirdLoginWidget::closeEvent(QCloseEvent* event) {
    m_private->onClose();
    QDialog::closeEvent(event);
}
