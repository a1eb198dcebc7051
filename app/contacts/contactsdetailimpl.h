// ContactsDetailImpl: the contact detail window's view-model (QML type
// ContactsDetailImpl, made by the window's content): the invitation texts
// for the mail program, Gmail's compose page or the clipboard, the service's
// invitation mail, renaming the contact on the IM service and adding a user
// to the contacts. Only its own requests' answers are acted on. Mail links
// are built by EmailService, the recipient included, the web-mail host from
// its one setting.
//
// Thread: the UI thread.
#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include "im/impkgheader.h"

class UserInviteContentImpl;

class ContactsDetailImpl : public QObject {
    Q_OBJECT
public:
    explicit ContactsDetailImpl(QObject* parent = nullptr);
    ~ContactsDetailImpl() override;

    Q_INVOKABLE void openDefaultEmail(QString strEmail);
    Q_INVOKABLE void openGmail(QString strEmail);
    Q_INVOKABLE void copyInfo(QString strEmail);
    Q_INVOKABLE void velmora(QString strEmail, QString strNickName);
    Q_INVOKABLE void modifyRemarkName(qulonglong nUserId, QString strRemarkName);
    Q_INVOKABLE void addToContacts(qlonglong nUserId);

    // The mail links of an invitation text: "\n" (backslash and n) in the
    // text is a line break.
    static QUrl defaultMailUrl(const QString& to, const QString& subject, const QString& text);
    static QUrl gmailUrl(const QString& to, const QString& subject, const QString& text);
    UserInviteContentImpl* inviteContent() const { return m_content; }

signals:
    void sigToastMsg(QString toastMsg);
    void sigEmailToastMsg(QString email, QString toastMsg);
    void sigModifyRemarkNameFailed();

public slots:
    void slotCopyContentResult(uint nID, bool success, QString strContent);
    void slotEmailContentResult(uint nID, bool success, QString strEmail, QString strContent);
    void slotModifyFriendInfo(bool success, Im::ImResponsePkgHeader header);
    void slotAddContactsFinished(bool bResult, qulonglong nUserId, QString strName, QString strErrorMsg);

private:
    void askText(int use, const QString& email);

    UserInviteContentImpl* m_content;
    QHash<uint, int> m_pendingTexts;  // request id -> 0 mail program, 1 Gmail, 2 copy
    QSet<quint64> m_pendingRenames;
    QSet<quint64> m_pendingAdds;
    QList<QMetaObject::Connection> m_connections;
};
