// ImChatImpl: where the chats meet the IM service client and the logged-in
// user's chat store. Operations become ImBizService requests and ImDatabase
// statements; requests that expect an answer stay pending under their
// package id until the reply comes; replies and pushes are stored and then
// reported as ImChatMsgDetail / ImNewChatMsg records in QVariants. A chat is
// keyed by (64-bit peer id, source: 0 one-to-one, 1 group).
//
// A request the service does not answer in time fails like a refused one.
//
// Pending requests belong to the login that made them: logout (stopUserTimer)
// forgets them, and a reply arriving for another login than the one that
// asked is dropped (a history page is reported as failed).
//
// Thread: the UI thread (ImBizService delivers its signals there).
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVector>
#include <memory>

#include "Im.User.pb.h"
#include "database/imchatmsgdetail.h"
#include "database/imnewchatmsg.h"
#include "im/imbizservice.h"
#include "im/impkgheader.h"

class ImChatImplPrivate;

class ImChatImpl : public QObject {
    Q_OBJECT
public:
    static constexpr int kPageSize = 20;

    explicit ImChatImpl(QObject* parent = nullptr);
    ~ImChatImpl() override;

    bool getUnreadMsg();
    // Stops the idle timer and forgets every pending request (at logout).
    void stopUserTimer();
    bool readNewChatMsgs(QVector<ImNewChatMsg>& chats, QVector<ImChatMsgDetail>& lastMsgs);
    bool deleteChat(qulonglong peerId, Im::ImMsgSource source);
    bool sendChatMsg(qulonglong peerId, Im::ImMsgSource source, const QString& localMsgUuid, qulonglong msgTime,
                     const QString& content);
    bool setChatRead(qulonglong peerId, Im::ImMsgSource source);
    bool loadChatMsgs(int flag, qulonglong peerId, Im::ImMsgSource source, qulonglong beforeMsgId, int count);
    bool removeLocalMsg(Im::ImMsgSource source, const QString& localMsgUuid);
    bool addContacts(qulonglong userId);
    bool queryUserInfo(qulonglong userId, bool notify);
    bool requestUserInfos(const QList<quint64>& userIds);
    void refreshUserNames();

    // The name shown for a user: remark name; else first and last name; else
    // the e-mail before its at sign (a leading at sign keeps it whole).
    static QString friendDisplayName(const Im::User::FriendInfo& info);
    static void registerMetaTypes();

signals:
    void sigUnreadChatMsg(QVariant newChatMsgVar, QVariant chatMsgDetailVar);
    void sigSendSuccess(bool bResult, QVariant chatMsgDetailVar);
    void sigNewChatMsg(QVariant newChatMsgVar, QVariant chatMsgDetailVar);
    void sigChatMsgFinished(int nFlag, bool bResult, qulonglong nDestId, Im::ImMsgSource msgSource,
                            QVariant chatMsgDetailVar);
    void sigChatUser(QVector<quint64> vecDestId, QVector<QString> vecName, QVector<Im::ImUserStateType> vecState);
    void sigAddContactsFinished(bool bResult, qulonglong nUserId, QString strName, QString strErrorMsg);
    void sigUserInfo(bool bResult, QVariant userInfoVar);

public slots:
    void slotSendChatMsgResult(uint32_t pkgId, bool bResult, Im::User::IMMsgData& rsp);
    void slotGetUnreadMsgResult(bool bResult, Im::User::MsgGetUnreadRsp& rsp);
    void slotRecvChatMsgResult(bool bResult, Im::User::IMMsgData& rsp, uint16_t nCommandId);
    void slotGetChatMsgResult(uint32_t pkgId, bool bResult, Im::User::IMMsgDataList& rsp);
    void slotQueryFriendInfoResult(uint32_t pkgId, bool bResult, Im::User::FriendGetInfoRsp& rsp);
    void slotAddContactsResult(uint32_t pkgId, Im::ImResponseStatus status, Im::User::FriendImportRsp& rsp, bool last);
    void slotUserTimerTimeout();
    // A request the service did not answer in time: its reply comes without
    // a package id, so the pending entry is answered as failed from here.
    void slotRequestTimeout(uint32_t pkgId, uint16_t commandId);

private:
    void resolveChatName(ImNewChatMsg& chat);
    std::unique_ptr<ImChatImplPrivate> d;
};

Q_DECLARE_METATYPE(Im::ImMsgSource)
Q_DECLARE_METATYPE(Im::ImUserStateType)
