/*
 * Wraps a single join page in a window and ties its lifetime to the meeting signals. prepareShow
 * readies the page and starts listening for the meeting's begin, and prepareClose stops listening.
 * Two ways of closing are kept apart: a beginning meeting just closes the window, while the user's
 * own exit also announces the normal state.
 */
#include "login/joinmeetingdialog.h"

#include <QKeyEvent>
#include <QStackedWidget>

#include "login/joinmeetingwidget.h"
#include "shell/appservices.h"
#include "shell/cvllanguagemanager.h"
#include "shell/vlsignaler.h"

JoinMeetingDialog::JoinMeetingDialog(QWidget* parent) : WelcomeBaseDlg(parent), m_pJoin(nullptr) {
    // Qt::BypassWindowManagerHint is left out: on X11 it stops keyboard input.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_AlwaysShowToolTips);
    // Runs while m_pJoin is still null, so onLanguageChanged must not touch the page.
    onLanguageChanged();
    setObjectName(QStringLiteral("JoinMeetingDialog"));
    setMinVisible(false);
    m_pJoin = new JoinMeetingWidget(this);
    m_pJoin->setBackVisible(false);
    m_pJoin->setHostWindow(this);
    excludeFromDrag(m_pJoin->buttons());
    stackedWidget()->addWidget(m_pJoin);
}

void JoinMeetingDialog::prepareShow() {
    ++m_prepared;
    m_pJoin->init();
    m_pJoin->activate();
    setCloseHandler([this] { closeAndReturn(); });
    // UniqueConnection keeps a repeated prepareShow from connecting the slot twice. It works for
    // member functions, not for lambdas.
    connect(VLSignaler::getInstance(), &VLSignaler::sig_meeting_begin, this, &JoinMeetingDialog::slot_meeting_begin,
            Qt::UniqueConnection);
}

void JoinMeetingDialog::prepareClose() {
    disconnect(VLSignaler::getInstance(), &VLSignaler::sig_meeting_begin, this, &JoinMeetingDialog::slot_meeting_begin);
}

void JoinMeetingDialog::defaultAction() { m_pJoin->defaultAction(); }

void JoinMeetingDialog::onLanguageChanged() {
    const QString title =
        CVLLanguageManager::getInstance()->text(QStringLiteral("VL10156"), QStringLiteral("加入会议"));
    setWindowTitle(title);
    setTitleText(title);
}

void JoinMeetingDialog::slot_meeting_begin() { rejectAndClose(); }

void JoinMeetingDialog::closeAndReturn() {
    rejectAndClose();
    // Without a login no status change is announced and the window merely closes.
    if (AppServices::isLogin()) emit VLSignaler::getInstance()->sig_ui_statusChange(StatusChange(UiNormal));
}

void JoinMeetingDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Escape is fully handled here and not passed on to the base class.
        event->accept();
        closeAndReturn();
        return;
    }
    WelcomeBaseDlg::keyPressEvent(event);
}
