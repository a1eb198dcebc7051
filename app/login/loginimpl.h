// LoginImpl: the account login flow. The login issue gives it its actions;
// until then it keeps what start-up binds and logs out locally.
//
// Thread: the UI thread.
#pragma once

#include <QObject>
#include <QString>

#include "login/vlthirdloginwidgetprivate.h"

class CThreadPool;
class CWebService;
class IConfDataContainer;

class LoginImpl : public QObject {
    Q_OBJECT
public:
    explicit LoginImpl(QObject* parent = nullptr);
    void bindLoginActions(IConfDataContainer* container, CWebService* service, CThreadPool* pool);
    bool isBound() const { return m_pContainer != nullptr; }
    void loginWithSavedAccount();
    void startThirdLogin(const ThirdLoginInfo& info);
    void logout(bool keepAutoLogin);

private:
    IConfDataContainer* m_pContainer = nullptr;
    CWebService* m_pWebService = nullptr;
    CThreadPool* m_pPool = nullptr;
};
