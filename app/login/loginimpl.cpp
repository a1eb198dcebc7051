#include "login/loginimpl.h"

#include <QDebug>

#include "shell/vlmainwinmgr.h"
#include "shell/vlsignaler.h"

LoginImpl::LoginImpl(QObject* parent) : QObject(parent) {}

void LoginImpl::bindLoginActions(IConfDataContainer* container, CWebService* service, CThreadPool* pool) {
    m_pContainer = container;
    m_pWebService = service;
    m_pPool = pool;
}

void LoginImpl::loginWithSavedAccount() { qDebug() << "LoginImpl: automatic login waits for the login flow"; }

void LoginImpl::startThirdLogin(const ThirdLoginInfo&) {
    qDebug() << "LoginImpl: external-account login waits for the login flow";
}

void LoginImpl::logout(bool keepAutoLogin) {
    qDebug() << "start logout";
    if (VlMainWinMgr* mainWin = VlMainWinMgr::getInstance()) mainWin->userAboutQuickWinClose();
    emit VLSignaler::getInstance()->sig_logoutResponse(true, keepAutoLogin);
}
