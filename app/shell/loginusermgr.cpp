/*
 * Keeps the one account record and runs the registered hooks around its changes. Sign-in copies
 * values into the existing LoginUser, so a pointer from loginUser() stays valid until
 * destroyInstance(). The signed-in hooks run after the values are stored and the signed-out hooks
 * before they are cleared, so both can read the account.
 */
#include "shell/loginusermgr.h"

#include <vector>

#include "rest/uchttpapikeymgr.h"

namespace {
LoginUserMgr* g_instance = nullptr;

struct SessionHooks {
    LoginUserMgr::SessionHook signedIn;
    LoginUserMgr::SessionHook signedOut;
};

// Filled by static initialisers of other libraries: made on first use.
std::vector<SessionHooks>& sessionHooks() {
    static std::vector<SessionHooks> hooks;
    return hooks;
}
}  // namespace

void LoginUserMgr::addSessionHooks(SessionHook signedIn, SessionHook signedOut) {
    // Either hook may be empty; both loops test before they call.
    sessionHooks().push_back({std::move(signedIn), std::move(signedOut)});
}

LoginUserMgr::LoginUserMgr() : m_pLoginUser(new LoginUser(this)) {}

LoginUserMgr* LoginUserMgr::createInstance() {
    if (!g_instance) g_instance = new LoginUserMgr;
    return g_instance;
}

// Creates nothing: the result is null before createInstance() and after destroyInstance().
LoginUserMgr* LoginUserMgr::getInstance() { return g_instance; }

void LoginUserMgr::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

bool LoginUserMgr::isLogin() const { return m_pLoginUser && m_pLoginUser->userId() != 0; }

void LoginUserMgr::setLoginUser(const LoginUser& user) {
    *m_pLoginUser = user;
    for (const SessionHooks& h : sessionHooks())
        if (h.signedIn) h.signedIn();
}

void LoginUserMgr::logout() {
    // What opened last closes first.
    const std::vector<SessionHooks>& hooks = sessionHooks();
    for (auto h = hooks.rbegin(); h != hooks.rend(); ++h)
        if (h->signedOut) h->signedOut();
    // From here isLogin() answers false, while the fields below are still being cleared.
    m_pLoginUser->setUserId(0);
    m_pLoginUser->setEmail(QString());
    m_pLoginUser->setKeyCode(QString());
    m_pLoginUser->setDisplayName(QString());
    m_pLoginUser->setPassword(QString());
    m_pLoginUser->setUcKeyCode(QString());
    if (UcHttpApiKeyMgr* keys = UcHttpApiKeyMgr::getInstance()) keys->reset();
    // Emitted last, so slots find the account's id, e-mail, name and password already cleared.
    emit sigUserLogout();
}
