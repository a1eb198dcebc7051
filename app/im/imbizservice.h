// ImBizService: the one object through which the program talks to the IM
// service. Every request is one operation that says whether it went out; its
// reply, and every server push, comes back as a signal named "sgl_...".
// Constructing it also makes the contacts table and wires it to the signals.
//
// Thread: the UI thread; the connection delivers replies and pushes there,
// synchronously.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>

#include "Im.Base.pb.h"
#include "Im.User.pb.h"
#include "im/impkgheader.h"
#include "im/imsenddata.h"

class ImMicroservice;
class ImBizServicePrivate;

namespace Im {
// Presence as the program uses it: a negative value means "not an IM user".
enum ImUserStateType : int {
    ImUserStateNone = -1,
    ImUserStateOffline = 0,
    ImUserStateOnline = 1,
    ImUserStateMeeting = 2
};
enum ImMsgSource : int { ImMsgSourceUser = 0, ImMsgSourceGroup = 1 };
// Device type this client signs in and sends with.
constexpr int kImDeviceType = 3;
}  // namespace Im

class ImBizService : public QObject {
    Q_OBJECT
public:
    static ImBizService* getInstance();
    ~ImBizService() override;

    // Configures the connection from the login configuration and signs in.
    void init();
    // Sends the account's IM logout (device 3, type 1) and then drops the
    // connection for good: no reconnect, no re-login as this account.
    void logout();
    // The IM credential: the one the sign-in handed over, else the MD5 of the
    // saved login password, 32 lower-case hex digits; never logged.
    QByteArray loginPasswordDigest() const;
    // The credential of the account signing in, held in memory until logout:
    // the saved record keeps the password only while the user asked for it,
    // yet sign-in and every reconnect need it.
    void setLoginCredential(const QByteArray& credential);
    void setForceLogin(bool force);
    void cancelFriendImport(bool cancel);
    ImMicroservice* connection() const;

    bool userLogin(const QString& credential, int deviceType, bool forceLogin);
    bool userLoginOut(int deviceType, quint32 logoutType);
    bool queryUserIdByEmail(const QStringList& emails);
    bool queryUserInfo();
    bool modifyUserInfo(const QString& firstName, const QString& lastName, const QString& extraInfo);
    bool getUserState(const QList<quint64>& userIds);
    bool userSetState(int state);
    quint32 friendImport(const QList<Im::FriendImportInfo>& entries, bool flag, bool last);
    bool queryFriendRelation();
    bool modifyFriendRelation(const QList<quint64>& userIds, Im::Base::FriendStateType type);
    quint32 queryFriendInfo(const QList<quint64>& userIds);
    bool modifyFriendInfo(quint64 friendId, const QString& remarkName);
    bool getFriendList(quint64 timestamp, quint32 pageIndex, quint32 pageSize, int firstSync);
    bool createGroup(const QString& name, int type, const QList<quint64>& members);
    bool deleteGroup(quint64 groupId);
    bool modifyGroupMember(quint64 groupId, int operation, const QList<quint64>& members);
    bool modifyGroupInfo(quint64 groupId, const QString& name, quint64 value);
    bool getGroupInfo(quint64 groupId);
    bool getGroupMember(quint64 groupId, quint64 value);
    bool getGroupList(quint64 value);
    quint32 sendChatMsg(const ImSendMsgData* data);
    bool getUnreadMsg();
    bool setUnreadMsg2read(Im::ImMsgSource source, quint64 peerId);
    quint32 getChatMsg(Im::ImMsgSource source, quint64 peerId, quint64 maxMsgId, quint32 count);
    bool getNotifyMsg(int value1, quint64 value2, quint32 value3, quint32 value4);
    bool createMeeting(quint64 meetingId, const QVector<quint64>& userIds, int value);
    bool deleteMeeting(quint64 meetingId);
    bool modifyMeetingMember(quint64 meetingId, const QVector<quint64>& userIds, int value);
    bool inviteMeeting(const ImMeetingInviteData* data);
    // The same, and `done` runs once on the UI thread with this invitation's
    // own outcome and reply (matched by its package, never by another's).
    bool inviteMeeting(const ImMeetingInviteData* data,
                       std::function<void(bool success, const Im::User::IMMsgData& rsp)> done);

signals:
    void sgl_requestTimeout(uint32_t packageId, uint16_t commandId);
    void sgl_userLogin(bool sucess, Im::User::UserLoginRsp code, bool reconnect = false);
    void sgl_userLoginOut(bool sucess);
    void sgl_userKicked(bool sucess, Im::User::UserKickReq& rsp);
    void sgl_queryUserIdByEmail(bool sucess, Im::User::UserQueryIdRsp& rsp);
    void sgl_queryUserInfo(bool sucess, Im::User::UserGetInfoRsp& rsp);
    void sgl_modifyUserInfo(bool sucess);
    void sgl_userSetState(bool sucess);
    void sgl_getUserState(bool sucess, Im::User::UserStateInfos& rsp);
    void sgl_userSyncState(bool sucess, Im::User::UserStateInfos& rsp);
    void sgl_friendImport(uint32_t pkgId, Im::ImResponseStatus status, Im::User::FriendImportRsp& rsp, bool last);
    void sgl_queryFriendRelation(bool sucess, Im::User::FriendGetRelationRsp& rsp);
    void sgl_modifyFriendRelation(bool sucess, Im::User::FriendModRelationRsp& rsp, Im::Base::FriendStateType type);
    void sgl_queryFriendInfo(uint32_t pkgId, bool sucess, Im::User::FriendGetInfoRsp& rsp);
    void sgl_modifyFriendInfo(bool sucess, Im::ImResponsePkgHeader header);
    void sgl_getFriendList(bool sucess, Im::User::FriendGetListRsp& rsp);
    void sgl_modifyFriendList();
    void sgl_createGroup(bool sucess, Im::User::GroupCreateRsp& rsp);
    void sgl_deleteGroup(bool sucess);
    void sgl_modifyGroupMember(bool sucess);
    void sgl_modifyGroupInfo(bool sucess);
    void sgl_getGroupInfo(bool sucess, Im::User::GroupGetInfoRsp& rsp);
    void sgl_getGroupMember(bool sucess, Im::User::GroupGetMemberRsp& rsp);
    void sgl_getGroupList(bool sucess, Im::User::GroupGetListRsp& rsp);
    void sgl_sendMeetingMessage(bool sucess, Im::User::IMMsgData& rsp);
    void sgl_sendChatMsg(uint32_t pkgId, bool sucess, Im::User::IMMsgData& rsp);
    void sgl_reciveChatMsg(bool sucess, Im::User::IMMsgData& rsp, uint16_t commandId);
    void sgl_getUnreadMsg(bool sucess, Im::User::MsgGetUnreadRsp& rsp);
    void sgl_setUnreadMsg2read(bool sucess);
    void sgl_getChatMsg(uint32_t pkgId, bool sucess, Im::User::IMMsgDataList& rsp);
    void sgl_getNotifyMsg(bool sucess, Im::User::IMMsgDataList& rsp);
    void sgl_recvMeetingMsg(bool sucess, Im::Base::MsgType msgType, Im::User::Meeting2Info meeting2Info);
    void sgl_createMeetingNotify(bool sucess);
    void sgl_deleteMeetingNotify(bool sucess);
    void sgl_modifyMeetingMember(bool sucess);
    void sgl_inviteMeetingNotify(bool success, Im::User::IMMsgData& rsp);

private:
    ImBizService();
    std::unique_ptr<ImBizServicePrivate> d;
};
