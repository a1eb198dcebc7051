#include "shell/loginusermgr.h"

#include "rest/uchttpapikeymgr.h"

namespace {
LoginUserMgr* g_instance = nullptr;

struct SessionHooks {
    LoginUserMgr::SessionHook signedIn;
    LoginUserMgr::SessionHook signedOut;
};

// Filled by a static initialiser of another source: made on first use.
SessionHooks& sessionHooks() {
    static SessionHooks hooks;
    return hooks;
}
}  // namespace

void LoginUserMgr::setSessionHooks(SessionHook signedIn, SessionHook signedOut) {
    sessionHooks().signedIn = std::move(signedIn);
    sessionHooks().signedOut = std::move(signedOut);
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
    if (sessionHooks().signedIn) sessionHooks().signedIn();
}

void LoginUserMgr::logout() {
    if (sessionHooks().signedOut) sessionHooks().signedOut();
    m_pLoginUser->setUserId(0);
    m_pLoginUser->setEmail(QString());
    m_pLoginUser->setKeyCode(QString());
    m_pLoginUser->setDisplayName(QString());
    m_pLoginUser->setPassword(QString());
    m_pLoginUser->setUcKeyCode(QString());
    if (UcHttpApiKeyMgr* keys = UcHttpApiKeyMgr::getInstance()) keys->reset();
    emit sigUserLogout();
}
