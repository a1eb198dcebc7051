// InviteByContactsImpl: the invite-by-contacts page's object (QML type
// InviteByContactsImpl): a search over the IM contact list, the picked
// contacts (mirrored into the lists' "selected" role), online states kept
// current, and the invitation of the picked contacts, in pick order.
//
// Thread: the UI thread.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <memory>

#include "im/imtbldevice.h"

class ImContactsModel;
class MeetingInviteUserImpl;

class InviteByContactsImpl : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool inviteLoading READ inviteLoading WRITE setInviteLoading NOTIFY inviteLoadingChanged)
public:
    explicit InviteByContactsImpl(QObject* parent = nullptr);
    ~InviteByContactsImpl() override;

    bool inviteLoading() const { return m_inviteLoading; }
    // Announces every call.
    void setInviteLoading(bool loading);

    Q_INVOKABLE ImContactsModel* searchContactsModel() const;
    Q_INVOKABLE ImContactsModel* selectContactsModel() const;
    Q_INVOKABLE void searchContacts(const QString& strKeyWord);
    Q_INVOKABLE void selectAllContacts(bool bSearch);
    Q_INVOKABLE void cancelAllSelectContacts(bool bSearch);
    Q_INVOKABLE bool loadInvitation();
    Q_INVOKABLE bool addSelectContacts(qulonglong nUserId);
    Q_INVOKABLE bool removeSelectContacts(qulonglong nUserId);
    Q_INVOKABLE bool invite(uint nRoomID, const QDateTime& dtStartTime, const QString& strTimeZone);

    // For tests: the list of all contacts (null: the contacts manager's).
    void setAllContactsModel(ImContactsModel* model);
    MeetingInviteUserImpl* inviter() const;

signals:
    void inviteFinish();
    void inviteLoadingChanged(bool loading);
    void sigToastMsg(QString toastMsg);
    void isSelectAllChanged(bool isSelectAll);

public slots:
    void slotInviteFinished();
    void slotErrorMsg(QString strError);
    void slotUpdateContantEnd();
    void slotContactsStateChange(ImUserStateMap mapState);

private:
    ImContactsModel* allContacts() const;
    void refreshSearchResult();
    void mirrorSelected(qulonglong userId, bool selected);

    struct Private;
    std::unique_ptr<Private> d;
    bool m_inviteLoading = false;
};
