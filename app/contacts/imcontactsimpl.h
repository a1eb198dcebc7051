// ImContactsImpl: the contacts pages' controller (QML type ImContactsImpl,
// reached as O_ImContactsMgr.contactsImpl()). It searches the contact lists
// (the home search too), starts a meeting that invites a contact once it has
// started, opens a chat, the detail window or the add-contact window, and
// deletes a contact after a question. A remembered contact is forgotten on
// the first start answer, success or not, so that it never joins a meeting
// started later from elsewhere. Ids are 64-bit end to end.
//
// Thread: the UI thread.
#pragma once

#include <QObject>
#include <QString>
#include <memory>

#include "shell/meetingrecords.h"

class IConfDataContainer;
class ImContactsModel;
class MeetingInviteUserImpl;

class ImContactsImpl : public QObject {
    Q_OBJECT
public:
    explicit ImContactsImpl(QObject* parent = nullptr);
    ~ImContactsImpl() override;

    Q_INVOKABLE ImContactsModel* searchContactsModel() const { return m_searchModel; }
    Q_INVOKABLE void startMeeting(qulonglong nUserId);
    Q_INVOKABLE void joinVelmora(qulonglong nUserId);
    Q_INVOKABLE void showDetail(qulonglong nUserId);
    Q_INVOKABLE void edit(qulonglong nUserId);
    Q_INVOKABLE void removeContacts(qulonglong nUserId);
    Q_INVOKABLE void addContacts();
    // nGroupType: 0 all contacts, 1 the product's contacts.
    Q_INVOKABLE void searchContacts(int nGroupType, QString strKeyWord);
    Q_INVOKABLE void clearSearchData();
    Q_INVOKABLE void startChat(qlonglong nUserId);

    // The address a meeting invitation goes to: the contact's, else the one
    // the chat store knows, else empty.
    static QString inviteeAddress(quint64 userId);
    // For tests: the container of the room record (null: the application's).
    void setContainer(IConfDataContainer* container) { m_container = container; }
    quint64 rememberedContact() const { return m_rememberedUser; }
    MeetingInviteUserImpl* invitation() const { return m_invite.get(); }

signals:
    void sigErrorMsg(QString errorMsg);

public slots:
    void slotStartMeetingResponse(MeetingResponse response);
    void slotUpdateImContacts();

private:
    void runSearch();
    void deleteAnswered(quint64 userId, int reply);

    struct InviteDeleter {
        void operator()(MeetingInviteUserImpl* p) const;
    };
    quint64 m_rememberedUser = 0;
    std::unique_ptr<MeetingInviteUserImpl, InviteDeleter> m_invite;
    ImContactsModel* m_searchModel;
    QString m_keyword;
    int m_groupType = 0;
    IConfDataContainer* m_container = nullptr;
    QMetaObject::Connection m_startConnection;
};
