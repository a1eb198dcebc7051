// LoginImpl: signs the user in (own e-mail account, saved account, external
// Google or Facebook account, one-time link account) and out. Every login
// attempt ends with one VLSignaler::sig_loginResponse unless a newer attempt
// or a logout replaced it; results of a replaced attempt are dropped.
//
// Thread: the UI thread. The REST actions run on the given pool; their
// results come back to the UI thread as queued signals.
#pragma once

#include <QObject>
#include <QPair>
#include <QString>
#include <QVariant>
#include <memory>

#include "login/vlthirdloginwidgetprivate.h"
#include "rest/ihttpapiactionnotify.h"

class CThreadPool;
class CWebService;
class IConfDataContainer;
class LoginImplPrivate;

class LoginImpl : public QObject, public IHttpApiActionNotify {
    Q_OBJECT
public:
    explicit LoginImpl(QObject* parent = nullptr);
    ~LoginImpl() override;

    void bindLoginActions(IConfDataContainer* container, CWebService* service, CThreadPool* pool);
    bool isBound() const;

    // Checks the input, saves the account and signs in with it.
    void login(const QString& user, const QString& password);
    // Signs in once with an account that a launch link carried: the password
    // serves this sign-in from memory and the saved login record stays as it is.
    void loginOnce(const QString& user, const QString& password);
    // Signs in with the saved login record.
    void loginWithSaved();
    // (first saved user name, saved password when SavePwd is set).
    QPair<QString, QString> lastLoginAccount() const;
    void startThirdLogin(const QString& email, const QString& firstName, const QString& lastName,
                         const QString& country, int accountType, const QString& providerToken = QString());
    void startThirdLogin(const ThirdLoginInfo& info);
    void logout(bool autoLogin);
    bool saveLoginAccount(const QString& user, const QString& password);

    // The upper-case hexadecimal MD5 of the text's UTF-8 bytes.
    static QString passwordDigest(const QString& password);

    // From the third-sync action, on a pool thread: only emits.
    void OnHttpApiActionResult(int nResult, const HttpApiParam& param, const HttpApiResponse& resp) override;

signals:
    void thirdLoginSuccess(int nAccountType, QString username, QString password);
    // Carries a third-sync result from the pool thread to the UI thread.
    void thirdSyncFinished(QString attempt, int nResult, int nAccountType, QString email, QString digest);

public slots:
    void slotThirdLoginSuccess(int nAccountType, QString username, QString password);
    void slotLoginBossResult(int nResult, QVariant reqVar, QVariant respVar);

private slots:
    void slotThirdSyncFinished(QString attempt, int nResult, int nAccountType, QString email, QString digest);

private:
    friend class LoginImplPrivate;
    std::unique_ptr<LoginImplPrivate> d;
};
