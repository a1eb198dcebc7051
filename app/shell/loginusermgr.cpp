#include "shell/loginusermgr.h"

#include "contacts/chatsdatamgr.h"
#include "database/imdatabase.h"
#include "rest/uchttpapikeymgr.h"

namespace {
LoginUserMgr* g_instance = nullptr;
}

LoginUserMgr::LoginUserMgr() : m_pLoginUser(new LoginUser(this)) {}

LoginUserMgr* LoginUserMgr::createInstance() {
    if (!g_instance) g_instance = new LoginUserMgr;
    return g_instance;
}

LoginUserMgr* LoginUserMgr::getInstance() { return g_instance; }

void LoginUserMgr::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

bool LoginUserMgr::isLogin() const { return m_pLoginUser && m_pLoginUser->userId() != 0; }

void LoginUserMgr::setLoginUser(const LoginUser& user) {
    *m_pLoginUser = user;
    if (ImDatabase* db = ImDatabase::getInstance()) db->open();
    ChatsDataMgr::loadChats();
}

void LoginUserMgr::logout() {
    if (ImDatabase* db = ImDatabase::getInstance()) db->close();
    ChatsDataMgr::clearChats();
    m_pLoginUser->setUserId(0);
    m_pLoginUser->setEmail(QString());
    m_pLoginUser->setKeyCode(QString());
    m_pLoginUser->setDisplayName(QString());
    m_pLoginUser->setPassword(QString());
    m_pLoginUser->setUcKeyCode(QString());
    if (UcHttpApiKeyMgr* keys = UcHttpApiKeyMgr::getInstance()) keys->reset();
    emit sigUserLogout();
}
