// ImTblDevice: the signed-in user's local copy of the IM friend list (table
// CONTACTS in contacts_<id>.db under the per-user data folder's database/).
// Keeps it in step with the IM service (paged download of what changed since
// the greatest stored stamp, then a presence query), applies presence pushes
// and relation changes, and turns the IM login result and the kick push into
// prompts. The single reader and writer of CONTACTS.
//
// Thread: the UI thread.
#pragma once

#include <QHash>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QTimer>

#include "Im.Base.pb.h"
#include "Im.User.pb.h"
#include "im/imbizservice.h"

// One friend as stored; ids and stamps keep all 64 bits.
struct ContactInfo {
    quint64 userId = 0;
    QString email;
    QString firstName;
    QString lastName;
    QString remarkName;
    quint64 timestamp = 0;
    int friendState = 0;
    int userState = 0;
    QString lastMsg;
    int newMsgCount = 0;
    int newMsgTime = 0;
    int isHide = 0;
    quint64 createTime = 0;
};

using ImUserStateMap = QMap<quint64, Im::ImUserStateType>;
Q_DECLARE_METATYPE(ImUserStateMap)

class ImTblDevice : public QObject {
    Q_OBJECT
public:
    static constexpr int kPageSize = 100;
    static constexpr int kMaxTries = 3;
    static constexpr int kNoticeCooldownMs = 180000;

    static ImTblDevice* getInstance();
    ~ImTblDevice() override;

    QList<ContactInfo> getALLContantsDetailMsg();
    bool getContactDetailByUserID(quint64 userId, ContactInfo& out);
    // The friends (remark, names, stamps and states filled); false, with
    // `out` untouched, when the query fails.
    bool getFriendRows(QList<ContactInfo>& out);
    int getLinkmanCount(bool registeredOnly);
    bool existUserID(quint64 userId);
    // Greatest stored stamp; 0 on an empty table, -1 when the query fails.
    qint64 getMaxTimeStamp();

    bool openDataBase(const QString& path, const QString& connectionName);
    // Closes the signed-in user's file (logout, and when the application
    // object goes). The prepared statements go first: Qt can no longer free
    // them once its SQL module is being torn down at process exit.
    void closeDataBase();
    bool createContanctsTable();
    bool insertLinkman(Im::User::FriendInfo info);
    bool updateLinkman(Im::User::FriendInfo info);
    bool deleteFriendByUserID(quint64 userId);
    bool modifyRemarkName(const QString& remarkName, quint64 userId);
    bool queryUserState();
    bool syncFriendList();
    bool deleteFriend(quint64 userId);
    // Carries the phone book of an earlier client version over as friend
    // imports; only once the user has agreed to the upload.
    void checkOldVersionLinkman(bool userAgreed);

    // The folder of the contacts files: the per-user data folder's database/.
    static QString databaseFolder();
    static QString fileNameOf(quint64 userId);
    QSqlDatabase database() const { return m_db; }
    // First back-off delay of a repeated request; doubles per try.
    void setRetryBaseMs(int ms) { m_retryBaseMs = ms; }
    void setNoticeCooldownMs(int ms) { m_noticeCooldownMs = ms; }
    bool isSyncing(quint64 userId) const { return m_syncingUsers.contains(userId); }
    bool isPending(quint64 userId) const { return m_pendingUsers.contains(userId); }
    int firstSync() const { return m_firstSync; }
    qint64 syncTimeStamp() const { return m_syncTimeStamp; }

signals:
    void loginImSucess(bool success);
    void updateContantEnd();
    void modifyFriendRelation();
    void userStateChange(ImUserStateMap userstate);
    void deleteContactsFailed();
    void modifyRemarkNameByUserId(QString RemarkName, quint64 userId);

public slots:
    void slot_userLogin(bool sucess, Im::User::UserLoginRsp rsp, bool reconnect);
    void slot_getFriendList(bool sucess, Im::User::FriendGetListRsp& rsp);
    void slot_getUserState(bool sucess, Im::User::UserStateInfos& rsp);
    void slot_userSyncState(bool sucess, Im::User::UserStateInfos& rsp);
    void slot_modifyFriendRelation(bool sucess, Im::User::FriendModRelationRsp& rsp, Im::Base::FriendStateType type);
    void slot_userKicked(bool sucess, Im::User::UserKickReq& rsp);
    void slot_modifyFriendList();

private:
    ImTblDevice();
    quint64 currentUser() const;
    bool requestPage();
    void retryLater(const std::function<void()>& action);
    bool addCreateTimeColumn();
    bool writeFriend(const char* statement, const Im::User::FriendInfo& info);
    // The statement prepared once per connection (the per-row ones of a page).
    QSqlQuery& prepared(const char* statement);
    static void closeAtAppExit();

    ImUserStateMap m_userStateMap;
    qint64 m_syncTimeStamp = 0;
    quint32 m_pageIndex = 0;
    int m_firstSync = 0;
    QSqlDatabase m_db;
    QHash<const char*, QSqlQuery> m_prepared;
    bool m_closeAtAppExit = false;
    QSet<quint64> m_syncingUsers;
    QSet<quint64> m_pendingUsers;
    bool m_connectFailTipEnabled = true;
    int m_pageTries = 0;
    int m_loginTries = 0;
    bool m_loginRetry = false;
    int m_retryBaseMs = 1000;
    int m_noticeCooldownMs = kNoticeCooldownMs;
    QTimer m_retryTimer;
};
