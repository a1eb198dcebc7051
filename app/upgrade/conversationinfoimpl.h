// ConversationInfoImpl: the online-support page's companion. At every IM
// sign-in it signs in to the user centre once more with this run's
// credential, stores the answer's key code and private authorisation as the
// process-wide user-centre pair, starts the Bramble device-list sync and asks
// for the user's account details, which it hands to the support page. It is
// made at start-up (it needs no web engine), so the chain runs whether the
// page was ever opened or not; the application's collector deletes it.
//
// Nothing it sends or receives is logged with its value: no password, key
// code or token reaches a log line.
//
// Thread: the UI thread; OnHttpApiActionResult runs on a REST worker and only
// emits signals, queued to the UI thread.
#pragma once

#include <QObject>
#include <QString>
#include <ctime>
#include <functional>
#include <memory>

#include "config/velmoragcdata.h"

class CThreadPool;
class ConversationInfoImplPrivate;

// The account details of one "/uc/setting/userinfo" answer, as the support
// page's account-details update takes them.
struct SupportAccountDetails {
    QString userName;  // the login name the request was sent for
    QString keyCode;
    QString email;
    QString displayName;
    QString phone;
    QString companyName;
    QString companyIndustry;
    QString companySize;
    QString companyWebSite;
    QString meetingsPlan;
    QString roomsPlan;
    long userId = 0;
    long companyId = 0;
    time_t signUpTime = 0;
    time_t activeTime = 0;
};

class ConversationInfoImpl : public QObject, public VelmoraGcData {
    Q_OBJECT
public:
    using Collector = std::function<void(VelmoraGcData*)>;

    // The process-wide object, made at start-up on the application's REST
    // pool and handed to `collector` (which then owns it); without a
    // collector destroyInstance deletes it.
    static ConversationInfoImpl* createInstance(CThreadPool* pool, const Collector& collector = Collector());
    static ConversationInfoImpl* getInstance();
    // Marks the object for the collector (or deletes it) and forgets it.
    static void destroyInstance();
    // What starts the Bramble device-list sync once the user-centre key code
    // is known: the meeting side's, asked through the base kit, unless set
    // (null puts that back).
    static void setDeviceListSync(std::function<void()> sync);

    explicit ConversationInfoImpl(CThreadPool* pool, QObject* parent = nullptr);
    ~ConversationInfoImpl() override;

    // Keeps the support access token and starts the chain: the user-centre
    // login with the first stored login name and this run's password. An
    // external account (no password) or a record without a name starts
    // nothing.
    void requestUserInfo(const QString& accessToken);
    // At logout: answers still on their way are dropped, the details of the
    // user before are forgotten.
    void userLoggedOut();
    // The login name last sent (empty before the first login and after a logout).
    QString userName() const;
    // The details of the last answer for the current login name, or null.
    const SupportAccountDetails* lastAccountDetails() const;

signals:
    void sigUserLoginResult(QString qstrUserName, QString qstrKeyCode, int nCompanyID, QString strKeyTime);
    void sigUserInfoResult(QString qstrUserName, QString qstrKeyCode, QString qstrEmail, QString qstrDisplayName,
                           QString qstrPhone, QString qstrCompanyName, QString qstrCompanyIndustry,
                           QString qstrCompanySize, QString qstrCompanyWebSite, QString qstrMeetingsPlan,
                           QString qstrRoomsPlan, long lUserID, long lCompanyID, time_t tSignUpTime,
                           time_t tActiveTime);

public slots:
    // A user-centre login answer for the remembered login name with a key
    // code: the key pair is stored, the device-list sync started and the
    // account details asked for. Any other answer is dropped.
    void slotUserLoginResult(QString qstrUserName, QString qstrKeyCode, int nCompanyID, QString strKeyTime);

private:
    friend class ConversationInfoImplPrivate;
    std::unique_ptr<ConversationInfoImplPrivate> d;
};
