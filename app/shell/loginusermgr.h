// LoginUserMgr: owner of the signed-in account (LoginUser); QML reaches it
// as "O_LoginUserMgr".
//
// Thread: the UI thread.
#pragma once

#include <QObject>
#include <functional>

#include "shell/loginuser.h"

class LoginUserMgr : public QObject {
    Q_OBJECT
public:
    static LoginUserMgr* createInstance();
    static LoginUserMgr* getInstance();
    static void destroyInstance();

    Q_INVOKABLE LoginUser* loginUser() const { return m_pLoginUser; }
    // A non-zero 64-bit user id.
    bool isLogin() const;
    // Takes over the account, opens its chat database and loads its chats.
    void setLoginUser(const LoginUser& user);
    void logout();

    // What opens the account's own stores after sign-in and closes them at
    // sign-out: the chat database installs its pair and the contacts theirs
    // (the chats) when their libraries load, so the account record needs no
    // store. Sign-in runs them in the order added, sign-out in reverse.
    using SessionHook = std::function<void()>;
    static void addSessionHooks(SessionHook signedIn, SessionHook signedOut);

signals:
    void sigUserLogout();

private:
    LoginUserMgr();
    LoginUser* m_pLoginUser;
};
