// The IM protocol engine: connects to the IM service, signs in, dispatches
// every reply to the callback of the request with its packageId, turns the
// server's pushes into signals, sends a heartbeat after a long silence and,
// while a user is signed in, reconnects every few seconds and signs in again.
// Lives on the UI thread; callbacks and signals run there, synchronously.
#pragma once

#include <QList>
#include <QStringList>
#include <QTimer>
#include <QVector>
#include <functional>

#include "Im.Base.pb.h"
#include "Im.User.pb.h"
#include "im/impkgheader.h"
#include "im/imsenddata.h"
#include "im/networkservice.h"

class ImMicroservice : public NetworkService {
    Q_OBJECT
public:
    using StatusCallback = std::function<void(Im::ImResponseStatus, const Im::ImResponsePkgHeader&)>;
    template <class T>
    using Callback = std::function<void(Im::ImResponseStatus, const T&)>;
    template <class T>
    using IdCallback = std::function<void(quint32 packageId, Im::ImResponseStatus, const T&)>;

    static constexpr int kDefaultReconnectIntervalMs = 3000;
    static constexpr int kDefaultDeviceType = 3;

    explicit ImMicroservice(ImServiceContext context, QObject* parent = nullptr);
    ~ImMicroservice() override;

    // Credential (the password digest), host and port of the IM service.
    void setServerInfo(const QString& credential, const QString& host, int port);
    // Connects unless connected; the login may be sent right after.
    void connectToServer(int deviceType);
    // Ends reconnecting, forgets host and credential and closes the connection.
    void stop();
    bool isReconnecting() const { return m_reconnecting; }
    const QString& host() const { return m_host; }
    int port() const { return m_port; }
    // The same wait before every attempt: the server may be back any moment.
    void setReconnectInterval(int ms);
    int reconnectInterval() const { return m_reconnectIntervalMs; }
    // The wait the pending attempt was scheduled with; 0 when none is pending.
    int scheduledReconnectMs() const { return m_reconnectTimer.isActive() ? m_reconnectTimer.interval() : 0; }

    // Registers the types this class's signals carry, for queued connections.
    static void registerMetaTypes();
    // Maps a reply header's status word to the callback status.
    static Im::ImResponseStatus mapStatus(qint16 status) {
        return status < 4 ? static_cast<Im::ImResponseStatus>(status) : statusOutOfRange();
    }

    // Request operations: true (or the packageId) when the request was written.
    quint32 userLogin(const QString& credential, int deviceType, bool forceLogin,
                      Callback<Im::User::UserLoginRsp> callback);
    bool userLoginOut(int deviceType, quint32 logoutType, StatusCallback callback);
    bool queryUserIdByEmail(const QStringList& emails, Callback<Im::User::UserQueryIdRsp> callback);
    bool queryUserInfo(Callback<Im::User::UserGetInfoRsp> callback);
    bool modifyUserInfo(const QString& firstName, const QString& lastName, const QString& extraInfo,
                        StatusCallback callback);
    bool userSetState(int ustate, StatusCallback callback);
    bool getUserState(const QList<quint64>& userIds, Callback<Im::User::UserStateInfos> callback);
    quint32 friendImport(const QList<Im::FriendImportInfo>& entries, bool flag,
                         IdCallback<Im::User::FriendImportRsp> callback);
    void stopFriendImport(bool stop) { m_stopImport = stop; }
    bool queryFriendRelation(Callback<Im::User::FriendGetRelationRsp> callback);
    bool modifyFriendRelation(const QList<quint64>& userIds, int fstate,
                              Callback<Im::User::FriendModRelationRsp> callback);
    quint32 queryFriendInfo(const QList<quint64>& userIds, IdCallback<Im::User::FriendGetInfoRsp> callback);
    bool modifyFriendInfo(quint64 friendUserId, const QString& remarkName, StatusCallback callback);
    bool getFriendList(quint64 timestamp, quint32 pageIndex, quint32 pageSize, int firstSync,
                       Callback<Im::User::FriendGetListRsp> callback);
    bool createGroup(const QString& text, int value, const QList<quint64>& ids,
                     Callback<Im::User::GroupCreateRsp> callback);
    bool deleteGroup(quint64 groupId, StatusCallback callback);
    bool modifyGroupMember(quint64 groupId, int value, const QList<quint64>& userIds, StatusCallback callback);
    bool modifyGroupInfo(quint64 groupId, const QString& text, quint64 value, StatusCallback callback);
    bool getGroupInfo(quint64 groupId, Callback<Im::User::GroupGetInfoRsp> callback);
    bool getGroupMember(quint64 groupId, quint64 value, Callback<Im::User::GroupGetMemberRsp> callback);
    bool getGroupList(quint64 value, Callback<Im::User::GroupGetListRsp> callback);
    quint32 sendChatMsg(const ImSendMsgData& data, IdCallback<Im::User::IMMsgData> callback);
    bool inviteMeeting(const ImMeetingInviteData& data, IdCallback<Im::User::IMMsgData> callback);
    bool getUnreadMsg(Callback<Im::User::MsgGetUnreadRsp> callback);
    bool setUnreadMsg2read(int msgSource, quint64 destId, StatusCallback callback);
    quint32 getChatMsg(int msgSource, quint64 destId, quint64 maxMsgId, quint32 msgCount,
                       IdCallback<Im::User::IMMsgDataList> callback);
    bool getNotifyMsg(int value1, quint64 value2, quint32 value3, quint32 value4,
                      IdCallback<Im::User::IMMsgDataList> callback);
    bool createMeeting(quint64 meetingId, const QVector<quint64>& userIds, int value, StatusCallback callback);
    bool deleteMeeting(quint64 meetingId, StatusCallback callback);
    bool modifyMeetingMember(quint64 meetingId, const QVector<quint64>& userIds, int value, StatusCallback callback);

    // The message body of an invitation, as inviteMeeting puts it into the
    // content of its IMMsgData.
    static Im::User::MeetingInviteReq makeInvite(const ImMeetingInviteData& data);
    static void fillEnvelope(Im::User::IMMsgData* msg, int msgType, quint64 msgId, quint64 srcUserId,
                             quint64 destUserId, quint64 groupId, int deviceType, int msgSource, quint64 meetingId);

signals:
    // The facade passes these on as its own signals.
    void sgl_userLogin(bool success, const Im::User::UserLoginRsp& rsp, bool reconnect);
    void sgl_requestTimeout(quint32 packageId, quint16 commandId);
    void sgl_userKicked(bool success, const Im::User::UserKickReq& msg);
    void sgl_userSyncState(bool success, const Im::User::UserStateInfos& msg);
    void sgl_recvMeetingMsg(bool success, Im::Base::MsgType msgType, const Im::User::Meeting2Info& info);
    void sgl_modifyFriendList();
    void sgl_reciveChatMsg(bool success, const Im::User::IMMsgData& msg, quint16 commandId);
    // The signed-in link dropped (false; once per loss) or is signed in
    // again (true).
    void sgl_linkChanged(bool up);

protected:
    void call(const Im::ImPkgHeader& header, std::string_view body) override;

private slots:
    // Sends the heartbeat after the receive watchdog found a long silence.
    void slt_loseHeartbeat();
    // Passes a request's time-out on as the facade's sgl_requestTimeout.
    void slt_requestTimeout(quint32 packageId, quint16 commandId);
    // The connection or the attempt ended: reconnect while a user is signed in.
    void slt_hostDisconnected();
    // Traced only: an error that ends the connection also ends in
    // sig_hostDisconnected, and one that does not needs no reconnect.
    void slt_socketError(QAbstractSocket::SocketError sockError);

private:
    static Im::ImResponseStatus statusOutOfRange();
    template <class T>
    quint32 send(quint16 command, const google::protobuf::MessageLite* req, quint64 destUserId, IdCallback<T> callback);
    quint32 sendStatus(quint16 command, const google::protobuf::MessageLite* req, quint64 destUserId,
                       StatusCallback callback);
    void onServerPush(const Im::ImPkgHeader& header, std::string_view body);
    // Parses a 0x402 body into `msg` and emits the signal its type calls for.
    void onChatPush(bool success, std::string_view body, Im::User::IMMsgData* msg);
    void initReconnectTimer();
    void onHostConnected();
    void scheduleReconnect();
    void reconnectTick();
    void sendReconnectLogin();
    void onHeartbeatReply(Im::ImResponseStatus status, const Im::ImResponsePkgHeader& header);
    void onReconnectLogin(Im::ImResponseStatus status, const Im::User::UserLoginRsp& rsp);
    bool shouldReconnect() const;

    QString m_credential;
    QString m_host;
    int m_port = -1;
    int m_deviceType = kDefaultDeviceType;
    bool m_stopImport = false;
    QTimer m_reconnectTimer;
    int m_reconnectIntervalMs = kDefaultReconnectIntervalMs;
    bool m_reconnecting = false;
    quint32 m_reconnectLoginId = 0;
    quint32 m_heartbeatId = 0;
};

Q_DECLARE_METATYPE(Im::User::UserLoginRsp)
Q_DECLARE_METATYPE(Im::User::Meeting2Info)
Q_DECLARE_METATYPE(Im::User::IMMsgData)
Q_DECLARE_METATYPE(Im::User::UserKickReq)
Q_DECLARE_METATYPE(Im::User::UserStateInfos)
Q_DECLARE_METATYPE(Im::Base::MsgType)
Q_DECLARE_METATYPE(Im::Base::FriendStateType)
