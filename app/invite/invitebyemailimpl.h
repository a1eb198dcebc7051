// InviteByEmailImpl: the invite-by-e-mail page's object (QML type
// InviteByEmailImpl): service invitations to typed addresses, the invitation
// text opened in the mail client or the web mailer, or copied.
//
// Thread: the UI thread.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <memory>

class CWebService;
class DynamicTemplateContentImpl;
class MeetingInviteEmailImpl;

class InviteByEmailImpl : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool inviteLoading READ inviteLoading WRITE setInviteLoading NOTIFY inviteLoadingChanged)
public:
    enum Purpose { OpenMailClient = 0, OpenWebMail = 1, CopyText = 2 };

    explicit InviteByEmailImpl(QObject* parent = nullptr);
    ~InviteByEmailImpl() override;

    bool inviteLoading() const { return m_inviteLoading; }
    // Announces every call.
    void setInviteLoading(bool loading);

    // strEmails: comma-separated; empty parts and repeats are dropped.
    Q_INVOKABLE bool sendInviteEmail(uint nRoomId, const QString& strEmails, const QDateTime& dtStartTime,
                                     const QString& strTimeZone);
    Q_INVOKABLE bool openDefaultEmail(bool bHopeMeeting, const QString& strMeetingNo, const QString& strMeetingName,
                                      const QString& strMeetingUrl, const QDateTime& dtStartTime,
                                      const QDateTime& dtEndTime, const QString& strTimeZoneCode);
    Q_INVOKABLE bool openGMail(bool bHopeMeeting, const QString& strMeetingNo, const QString& strMeetingName,
                               const QString& strMeetingUrl, const QDateTime& dtStartTime, const QDateTime& dtEndTime,
                               const QString& strTimeZoneCode);
    Q_INVOKABLE bool copyInfo(bool bHopeMeeting, const QString& strMeetingNo, const QString& strMeetingName,
                              const QString& strMeetingUrl, const QDateTime& dtStartTime, const QDateTime& dtEndTime,
                              const QString& strTimeZoneCode);
    Q_INVOKABLE bool copy(const QString& strCopyContent);

    // The start as invitation text, in the meeting's zone (unknown: London).
    static QString formatInviteTime(const QDateTime& start, const QString& timeZoneCode);

    // For tests: the web service of the template requests (null: the
    // application's) and the sender.
    void setWebService(CWebService* webService);
    DynamicTemplateContentImpl* templates() const;
    MeetingInviteEmailImpl* sender() const;

signals:
    void sigToastMsg(QString toastMsg);
    void sigOpenEmailSuccessed();
    void sigInviteFinish(bool success);
    void inviteLoadingChanged(bool loading);

public slots:
    void slotEmailTemplate(uint nID, bool success, QString strContent);
    void slotCopyTemplate(uint nID, bool success, QString strContent);
    void slotInviteFinished(bool bSuccess);
    void slotErrorMsg(QString strError);

private:
    void templateFailed();
    bool requestTemplate(Purpose purpose, const QString& number, const QString& name, const QString& url,
                         const QDateTime& start, const QString& zoneCode);
    void makeTemplates(CWebService* webService);

    struct Private;
    std::unique_ptr<Private> d;
    bool m_inviteLoading = false;
};
