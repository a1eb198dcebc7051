/*
 * Sends the IM requests and routes what the server returns. An operation fills a protobuf message
 * and passes it to send() or sendStatus(), which wrap the caller's callback in a reply handler;
 * call() later finds that handler by package id and command, while pushes leave as signals through
 * onServerPush(). After a lost link the timer, the new connection and a repeated login follow one
 * another until the login is accepted or refused. setServerInfo() has to come before
 * connectToServer(), and the credential it stores keeps reconnecting possible until stop() clears
 * it.
 */
#include "im/immicroservice.h"

#include <QDebug>
#include <QTcpSocket>
#include <memory>

#include "im/imcommand.h"
#include "shell/logcategories.h"

namespace {

// The size is passed along, so a zero character inside the text does not cut it short.
std::string utf8(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

template <class T>
bool parseFrom(T* msg, std::string_view body) {
    return msg->ParseFromArray(body.data(), static_cast<int>(body.size()));
}

// Parses a reply body; a failure is logged and the callback still gets the
// partly filled message.
template <class T>
void parseBody(T* msg, std::string_view body) {
    if (!parseFrom(msg, body)) {
        qCWarning(lcIm).noquote() << "parse" << QString::fromStdString(msg->GetTypeName()) << "failed";
    }
}

// A timed-out reply has no server header, so the fields keep their defaults and the status passed
// beside it must be consulted. The status copied here is the one from the package, not the result
// of mapStatus().
Im::ImResponsePkgHeader responseHeader(const NetworkService::Reply& reply) {
    Im::ImResponsePkgHeader h;
    if (!reply.timeout) {
        h.userId = reply.header.userId;
        h.destUserId = reply.header.destUserId;
        h.status = reply.header.status;
    }
    return h;
}

// The timeout is tested first because the header of such a reply says nothing about the server's
// answer.
Im::ImResponseStatus replyStatus(const NetworkService::Reply& reply) {
    return reply.timeout ? Im::ImResponseTimeout : ImMicroservice::mapStatus(reply.header.status);
}

// Chat pushes come in bursts of small packages: parsing each into the same
// message keeps its content buffer and saves allocations per package. The
// message belongs to the thread, not to a service, so it outlives a slot that
// deletes the service; a push dispatched while it is in use (a slot that feeds
// more bytes) and a large body get a message of their own.
struct ReusedChatMessage {
    Im::User::IMMsgData msg;
    // True while slots may still be reading msg; parsing another push into it then would change
    // the message under them.
    bool inUse = false;
};
// A reused protobuf message keeps its buffers, so one huge body would hold its memory for as long
// as the thread lives.
constexpr size_t kReusedChatBodyLimit = 64 * 1024;

ReusedChatMessage& reusedChatMessage() {
    thread_local ReusedChatMessage reused;
    return reused;
}

}  // namespace

// The base class reports link events and this class acts on them: a loss arms the timer, a new
// link sends the login again. Nothing connects until connectToServer() is called.
ImMicroservice::ImMicroservice(ImServiceContext context, QObject* parent) : NetworkService(std::move(context), parent) {
    connect(this, &NetworkService::sig_loseHeartbeatTimeout, this, &ImMicroservice::slt_loseHeartbeat);
    connect(this, &NetworkService::sig_requestTimeout, this, &ImMicroservice::slt_requestTimeout);
    connect(this, &NetworkService::sig_hostDisconnected, this, &ImMicroservice::slt_hostDisconnected);
    connect(this, &NetworkService::sig_socketError, this, &ImMicroservice::slt_socketError);
    connect(this, &NetworkService::sig_hostConnected, this, &ImMicroservice::onHostConnected);
    initReconnectTimer();
}

void ImMicroservice::initReconnectTimer() {
    // Single shot, so each further attempt has to be armed through scheduleReconnect().
    m_reconnectTimer.setSingleShot(true);
    connect(&m_reconnectTimer, &QTimer::timeout, this, &ImMicroservice::reconnectTick);
}

ImMicroservice::~ImMicroservice() = default;

// Stores the values without checking them or touching an open link. connectToServer() tests host
// and port, and an empty credential turns reconnecting off.
void ImMicroservice::setServerInfo(const QString& credential, const QString& host, int port) {
    m_credential = credential;
    m_host = host;
    m_port = port;
}

void ImMicroservice::connectToServer(int deviceType) {
    // Kept even when the link is already up, because the login after a reconnect sends it.
    m_deviceType = deviceType;
    if (isConnected()) return;
    // The range is tested while the port is still an int: cast to quint16, 65536 would become 0.
    if (m_host.isEmpty() || m_port <= 0 || m_port > 65535) {
        trace("ImMicroservice::connectToServer no valid IM service address.\r\n");
        return;
    }
    qCDebug(lcIm, "Connect to Im server...");
    connectToHost(m_host, static_cast<quint16>(m_port));
}

// Ends the session for good. The credential and host are cleared before the abort, so a disconnect
// reported during it finds shouldReconnect() false and arms no timer. With m_reconnectLoginId at
// 0, a late result of a reconnect login is ignored too. A new session needs setServerInfo() again.
void ImMicroservice::stop() {
    m_reconnectTimer.stop();
    m_reconnecting = false;
    m_reconnectLoginId = 0;
    m_heartbeatId = 0;
    m_credential.clear();
    m_host.clear();
    m_port = -1;
    abortConnection(false);
}

// Zero or a negative value becomes 1 ms, as a timer of 0 would fire on each pass of the event
// loop. A timer already running keeps its old interval.
void ImMicroservice::setReconnectInterval(int ms) { m_reconnectIntervalMs = qMax(1, ms); }

// Queued connections copy their arguments and can do so only for registered types, so this has to
// run before such a connection is used.
void ImMicroservice::registerMetaTypes() {
    qRegisterMetaType<Im::ImResponsePkgHeader>("ImResponsePkgHeader");
    qRegisterMetaType<Im::User::UserLoginRsp>("Im::User::UserLoginRsp");
    qRegisterMetaType<Im::User::Meeting2Info>("Im::User::Meeting2Info");
    qRegisterMetaType<Im::User::IMMsgData>("Im::User::IMMsgData");
    qRegisterMetaType<Im::User::UserKickReq>("Im::User::UserKickReq");
    qRegisterMetaType<Im::User::UserStateInfos>("Im::User::UserStateInfos");
    qRegisterMetaType<Im::Base::MsgType>("Im::Base::MsgType");
    qRegisterMetaType<Im::Base::FriendStateType>("Im::Base::FriendStateType");
    qRegisterMetaType<Im::FriendImportInfo>("Im::FriendImportInfo");
}

Im::ImResponseStatus ImMicroservice::statusOutOfRange() {
    qCWarning(lcIm, "ImMicroservice call pakage's status ERROR----");
    return Im::ImResponseFailed;
}

// ---- dispatch -------------------------------------------------------------

void ImMicroservice::call(const Im::ImPkgHeader& header, std::string_view body) {
    // Pushes are sorted out first: no request waits for them, and isReply() does not know their
    // numbers.
    if (ImCommand::isPush(header.commandId)) {
        onServerPush(header, body);
        return;
    }
    if (!ImCommand::isReply(header.commandId)) {
        qCDebug(lcIm) << "cannot resolve the command:" << header.commandId;
        return;
    }
    ReplyHandler handler;
    // Package id and command both go into the match. A reply that fits no waiting request ends
    // here, without running a callback.
    if (!takePending(header.packageId, header.commandId, &handler)) {
        trace("ImMicroservice::call reply commandId = 0x%x, packageId = %u matches no pending request, dropped.\r\n",
              header.commandId, header.packageId);
        return;
    }
    Reply reply;
    reply.packageId = header.packageId;
    reply.commandId = header.commandId;
    reply.header = header;
    // The body is a view of the received bytes, so a handler must parse or copy it before it
    // returns.
    reply.body = body;
    // An empty handler means that nobody asked for the result. This is the last step, so no member
    // is used after the callback has run.
    if (handler) handler(reply);
}

// Turns a push into a signal. The status of the package travels as the success flag, so a push
// with a failed status is still reported; one whose body does not parse is only logged. Replies
// differ: their callback runs even after a failed parse.
void ImMicroservice::onServerPush(const Im::ImPkgHeader& header, std::string_view body) {
    const bool success = mapStatus(header.status) == Im::ImResponseSuccess;
    switch (header.commandId) {
        case ImCommand::KickPush: {
            Im::User::UserKickReq msg;
            if (parseFrom(&msg, body)) {
                emit sgl_userKicked(success, msg);
            } else {
                qCWarning(lcIm, "parse User::UserKickReq failed");
            }
            break;
        }
        case ImCommand::UserStatePush: {
            Im::User::UserStateInfos msg;
            if (parseFrom(&msg, body)) {
                emit sgl_userSyncState(success, msg);
            } else {
                qCWarning(lcIm, "parse User::UserStateInfos failed");
            }
            break;
        }
        case ImCommand::ChatMsgPush: {
            ReusedChatMessage& reused = reusedChatMessage();
            // A nested push must not parse into the message an outer slot is still reading. A body
            // of exactly 65536 bytes still uses the shared message, one of 65537 gets its own.
            if (reused.inUse || body.size() > kReusedChatBodyLimit) {
                Im::User::IMMsgData own;
                onChatPush(success, body, &own);
            } else {
                reused.inUse = true;
                onChatPush(success, body, &reused.msg);
                // Cleared after the slots have returned. It goes through the thread's object, not
                // through a member, as a slot may have deleted the service by now.
                reused.inUse = false;
            }
            break;
        }
        default:
            break;
    }
}

// Sorts a chat push by its message type: meeting notices, friend list changes, and the rest as
// ordinary chat. One push emits at most one signal.
void ImMicroservice::onChatPush(bool success, std::string_view body, Im::User::IMMsgData* msg) {
    if (!parseFrom(msg, body)) {
        qCWarning(lcIm, "parse User::IMMsgData failed");
        return;
    }
    const int type = msg->msg_type();
    // Both ends of the range count as meeting messages. Their content is itself a serialized
    // Meeting2Info, so a second parse is needed; if that one fails, the push is logged and no
    // signal goes out.
    if (type >= Im::Base::MSG_TYPE_MEETING_1024 && type <= Im::Base::MSG_TYPE_MEETING_1030) {
        Im::User::Meeting2Info info;
        const std::string& content = msg->msg_content();
        if (info.ParseFromArray(content.data(), static_cast<int>(content.size()))) {
            emit sgl_recvMeetingMsg(success, static_cast<Im::Base::MsgType>(type), info);
        } else {
            qCWarning(lcIm) << "pasre meeting recv msg error msgtype:" << type;
        }
    } else if (type == Im::Base::MSG_TYPE_FRIEND_LIST_768 || type == Im::Base::MSG_TYPE_FRIEND_LIST_769) {
        // The signal carries nothing from the push, so a receiver that wants the new list has to
        // request it.
        emit sgl_modifyFriendList();
    } else {
        // The message may be the shared one that the next push overwrites, so a slot taking it by
        // reference must copy what it wants to keep.
        emit sgl_reciveChatMsg(success, *msg, ImCommand::ChatMsgPush);
    }
}

// ---- heartbeat and reconnect -----------------------------------------------

void ImMicroservice::slt_loseHeartbeat() {
    // Both tests are needed: 0 means that nothing was sent, and an id that is no longer pending
    // must not hold back the next heartbeat.
    if (m_heartbeatId != 0 && isPending(m_heartbeatId)) return;  // one in flight
    m_heartbeatId = sendStatus(ImCommand::Heartbeat, nullptr, 0,
                               [this](Im::ImResponseStatus status, const Im::ImResponsePkgHeader& header) {
                                   onHeartbeatReply(status, header);
                               });
}

// Any answer, even one with an error status, proves that the link works, so a timeout alone leads
// to the abort. Without a signed-in user the link is left as it is.
void ImMicroservice::onHeartbeatReply(Im::ImResponseStatus status, const Im::ImResponsePkgHeader&) {
    m_heartbeatId = 0;
    if (status != Im::ImResponseTimeout) return;
    if (!context().isLogin || !context().isLogin()) return;
    trace("Im lost heart beat ...\r\n");
    // The link is half-open: drop it and reconnect.
    abortConnection(true);
}

void ImMicroservice::slt_requestTimeout(quint32 packageId, quint16 commandId) {
    emit sgl_requestTimeout(packageId, commandId);
}

// Only traces the error; the reconnect is started from slt_hostDisconnected().
void ImMicroservice::slt_socketError(QAbstractSocket::SocketError sockError) {
    trace("ImMicroservice::slt_socketError error = %d.\r\n", static_cast<int>(sockError));
}

// Asked again at each step of a reconnect, since a logout can come in between. An isLogin function
// that is not set counts as not signed in.
bool ImMicroservice::shouldReconnect() const {
    return !m_credential.isEmpty() && !m_host.isEmpty() && m_port > 0 && context().isLogin && context().isLogin();
}

void ImMicroservice::slt_hostDisconnected() {
    // Ids from the lost link are forgotten, so a late login result no longer matches and the new
    // link may send its own heartbeat.
    m_reconnectLoginId = 0;
    m_heartbeatId = 0;
    if (!shouldReconnect()) return;
    // Further losses during the same outage find m_reconnecting already set, so
    // sgl_linkChanged(false) goes out once per outage.
    const bool firstLoss = !m_reconnecting;
    // Armed before the signal is emitted: a slot that calls stop() then also stops this timer.
    scheduleReconnect();
    if (firstLoss) emit sgl_linkChanged(false);
}

void ImMicroservice::scheduleReconnect() {
    m_reconnecting = true;
    // A running timer is not restarted, otherwise repeated losses could keep pushing the attempt
    // back.
    if (m_reconnectTimer.isActive()) return;
    m_reconnectTimer.start(m_reconnectIntervalMs);
}

void ImMicroservice::reconnectTick() {
    qCDebug(lcIm, "Reconnect to Im server...");
    // The user may have signed out while the timer ran; clearing the flag lets a later loss count
    // as a first one again.
    if (!shouldReconnect()) {
        m_reconnecting = false;
        return;
    }
    // The link can be up with the login still missing, for example after a login that timed out.
    // Then just the login is repeated; otherwise onHostConnected() sends it once the link stands.
    if (isConnected()) {
        sendReconnectLogin();
    } else {
        connectToHost(m_host, static_cast<quint16>(m_port));
    }
}

void ImMicroservice::onHostConnected() {
    // On a first connection m_reconnecting is false, and the sign-in is left to the caller of
    // userLogin().
    if (m_reconnecting && m_reconnectLoginId == 0) sendReconnectLogin();
}

// Repeats the sign-in with the stored credential and device type. It passes forceLogin as false,
// whatever the first login used.
void ImMicroservice::sendReconnectLogin() {
    if (m_reconnectLoginId != 0 && isPending(m_reconnectLoginId)) return;  // one in flight
    // The callback has to know its own package id, which exists only after userLogin() returns, so
    // both share it. Say login 7 is out when the link drops and login 9 follows: a late result of
    // 7 finds 7 != 9 and is ignored.
    auto id = std::make_shared<quint32>(0);
    *id = userLogin(m_credential, m_deviceType, false,
                    [this, id](Im::ImResponseStatus status, const Im::User::UserLoginRsp& rsp) {
                        if (*id != m_reconnectLoginId) return;  // from a dropped connection
                        onReconnectLogin(status, rsp);
                    });
    m_reconnectLoginId = *id;
    // An id of 0 means the request did not go out, so no reply will come and the timer must bring
    // the next attempt.
    if (*id == 0) scheduleReconnect();
}

// Success and a plain refusal both end the reconnect, as the same credential would be refused
// again. Any other status, such as a timeout, arms the timer if the user is still signed in.
void ImMicroservice::onReconnectLogin(Im::ImResponseStatus status, const Im::User::UserLoginRsp& rsp) {
    m_reconnectLoginId = 0;
    if (status == Im::ImResponseSuccess || status == Im::ImResponseFailed) {
        m_reconnecting = false;
        m_reconnectTimer.stop();
    } else if (shouldReconnect()) {
        scheduleReconnect();
    }
    // Emitted for each outcome, also for one that will be retried; the last argument marks it as a
    // reconnect. After a refusal sgl_linkChanged(true) stays out.
    emit sgl_userLogin(status == Im::ImResponseSuccess, rsp, true);
    if (status == Im::ImResponseSuccess) emit sgl_linkChanged(true);
}

// ---- request operations ----------------------------------------------------

template <class T>
quint32 ImMicroservice::send(quint16 command, const google::protobuf::MessageLite* req, quint64 destUserId,
                             IdCallback<T> callback) {
    // The body is parsed whatever the status says, so the callback must look at the status before
    // it trusts the message. The message is a local and ends with the callback. The returned
    // package id is 0 if nothing was sent.
    return request(command, req, destUserId, [callback = std::move(callback)](const Reply& reply) {
        T msg;
        parseBody(&msg, reply.body);
        if (callback) callback(reply.packageId, replyStatus(reply), msg);
    });
}

quint32 ImMicroservice::sendStatus(quint16 command, const google::protobuf::MessageLite* req, quint64 destUserId,
                                   StatusCallback callback) {
    // For replies whose status is all that counts: the body is not parsed, and the callback gets
    // the mapped status and the user ids of the header.
    return request(command, req, destUserId, [callback = std::move(callback)](const Reply& reply) {
        if (callback) callback(replyStatus(reply), responseHeader(reply));
    });
}

namespace {
// Adapts a callback that does not care about the package id to the form send() expects; an empty
// callback stays allowed.
template <class T>
ImMicroservice::IdCallback<T> withoutId(ImMicroservice::Callback<T> callback) {
    return [callback = std::move(callback)](quint32, Im::ImResponseStatus status, const T& msg) {
        if (callback) callback(status, msg);
    };
}
}  // namespace

quint32 ImMicroservice::userLogin(const QString& credential, int deviceType, bool forceLogin,
                                  Callback<Im::User::UserLoginRsp> callback) {
    // Remembered for sendReconnectLogin(), so a later reconnect signs in as the same device type.
    m_deviceType = deviceType;
    Im::User::UserLoginReq req;
    req.set_credential(utf8(credential));
    req.set_device_type(deviceType);
    req.set_force_login(forceLogin);
    // Without a macAddress function the field is set to an empty text.
    req.set_mac_address(utf8(context().macAddress ? context().macAddress() : QString()));
    return send<Im::User::UserLoginRsp>(ImCommand::Login, &req, 0, withoutId(std::move(callback)));
}

// Only sends the request. The credential stays stored, so unless stop() follows, a link closed by
// the server is reconnected for as long as isLogin() says yes.
bool ImMicroservice::userLoginOut(int deviceType, quint32 logoutType, StatusCallback callback) {
    Im::User::UserLogoutReq req;
    req.set_device_type(deviceType);
    req.set_logout_type(logoutType);
    return sendStatus(ImCommand::Logout, &req, 0, std::move(callback)) != 0;
}

bool ImMicroservice::queryUserIdByEmail(const QStringList& emails, Callback<Im::User::UserQueryIdRsp> callback) {
    Im::User::UserQueryIdReq req;
    for (const QString& e : emails) req.add_email(utf8(e));
    return send<Im::User::UserQueryIdRsp>(ImCommand::QueryUserId, &req, 0, withoutId(std::move(callback))) != 0;
}

// The request has no body, hence the null message; the header and command say it all.
bool ImMicroservice::queryUserInfo(Callback<Im::User::UserGetInfoRsp> callback) {
    return send<Im::User::UserGetInfoRsp>(ImCommand::QueryUserInfo, nullptr, 0, withoutId(std::move(callback))) != 0;
}

// All three texts are set on each call; there is no way here to leave one of them out.
bool ImMicroservice::modifyUserInfo(const QString& firstName, const QString& lastName, const QString& extraInfo,
                                    StatusCallback callback) {
    Im::User::UserModInfoReq req;
    req.set_first_name(utf8(firstName));
    req.set_last_name(utf8(lastName));
    req.set_extra_info(utf8(extraInfo));
    return sendStatus(ImCommand::ModifyUserInfo, &req, 0, std::move(callback)) != 0;
}

bool ImMicroservice::userSetState(int ustate, StatusCallback callback) {
    Im::User::UserSetStateReq req;
    req.set_ustate(ustate);
    return sendStatus(ImCommand::SetUserState, &req, 0, std::move(callback)) != 0;
}

bool ImMicroservice::getUserState(const QList<quint64>& userIds, Callback<Im::User::UserStateInfos> callback) {
    Im::User::UserGetStateReq req;
    for (quint64 id : userIds) req.add_user_id(id);
    return send<Im::User::UserStateInfos>(ImCommand::GetUserState, &req, 0, withoutId(std::move(callback))) != 0;
}

// Returns the package id, so that a caller sending a list in several parts can tell which part a
// reply belongs to.
quint32 ImMicroservice::friendImport(const QList<Im::FriendImportInfo>& entries, bool flag,
                                     IdCallback<Im::User::FriendImportRsp> callback) {
    Im::User::FriendImportReq req;
    for (const Im::FriendImportInfo& e : entries) {
        // A cancel is used up by the call that meets it: that call sends nothing, drops the
        // entries added so far, returns 0 and never runs the callback. The flag is read inside the
        // loop, so a call with no entries leaves it set for the next one.
        if (m_stopImport) {
            m_stopImport = false;
            return 0;
        }
        Im::User::FriendImportReqInfo* info = req.add_import_info();
        info->set_email(utf8(e.email));
        info->set_display_name(utf8(e.displayName));
        info->set_mobile_phone(utf8(e.mobilePhone));
        info->set_business_phone(utf8(e.workPhone));
        info->set_home_phone(utf8(e.homePhone));
        info->set_text6(utf8(e.spare));
        info->set_company_name(utf8(e.company));
        info->set_job_title(utf8(e.jobTitle));
        info->set_birthday(utf8(e.birthday));
    }
    req.set_flag2(flag);
    return send<Im::User::FriendImportRsp>(ImCommand::FriendImport, &req, 0, std::move(callback));
}

bool ImMicroservice::queryFriendRelation(Callback<Im::User::FriendGetRelationRsp> callback) {
    return send<Im::User::FriendGetRelationRsp>(ImCommand::FriendRelation, nullptr, 0,
                                                withoutId(std::move(callback))) != 0;
}

// One request applies the same fstate to all the given users.
bool ImMicroservice::modifyFriendRelation(const QList<quint64>& userIds, int fstate,
                                          Callback<Im::User::FriendModRelationRsp> callback) {
    Im::User::FriendModRelationReq req;
    for (quint64 id : userIds) req.add_user_id(id);
    req.set_fstate(fstate);
    return send<Im::User::FriendModRelationRsp>(ImCommand::FriendModifyRelation, &req, 0,
                                                withoutId(std::move(callback))) != 0;
}

// The id is returned because several of these queries can be under way at once, and their replies
// need telling apart.
quint32 ImMicroservice::queryFriendInfo(const QList<quint64>& userIds,
                                        IdCallback<Im::User::FriendGetInfoRsp> callback) {
    Im::User::FriendGetInfoReq req;
    for (quint64 id : userIds) req.add_user_id(id);
    return send<Im::User::FriendGetInfoRsp>(ImCommand::FriendGetInfo, &req, 0, std::move(callback));
}

bool ImMicroservice::modifyFriendInfo(quint64 friendUserId, const QString& remarkName, StatusCallback callback) {
    Im::User::FriendModInfoReq req;
    req.set_remark_name(utf8(remarkName));
    // The body does not name the friend: the header's destUserId does.
    return sendStatus(ImCommand::FriendModifyInfo, &req, friendUserId, std::move(callback)) != 0;
}

// Fetches one page per call. The values go out unchecked, and asking for further pages is up to
// the caller.
bool ImMicroservice::getFriendList(quint64 timestamp, quint32 pageIndex, quint32 pageSize, int firstSync,
                                   Callback<Im::User::FriendGetListRsp> callback) {
    Im::User::FriendGetListReq req;
    req.set_timestamp(timestamp);
    req.set_page_index(pageIndex);
    req.set_page_size(pageSize);
    req.set_first_sync(firstSync);
    return send<Im::User::FriendGetListRsp>(ImCommand::FriendGetList, &req, 0, withoutId(std::move(callback))) != 0;
}

bool ImMicroservice::createGroup(const QString& text, int value, const QList<quint64>& ids,
                                 Callback<Im::User::GroupCreateRsp> callback) {
    Im::User::GroupCreateReq req;
    req.set_text1(utf8(text));
    req.set_number2(value);
    for (quint64 id : ids) req.add_number3(id);
    return send<Im::User::GroupCreateRsp>(ImCommand::GroupCreate, &req, 0, withoutId(std::move(callback))) != 0;
}

bool ImMicroservice::deleteGroup(quint64 groupId, StatusCallback callback) {
    Im::User::GroupDeleteReq req;
    req.set_group_id(groupId);
    return sendStatus(ImCommand::GroupDelete, &req, 0, std::move(callback)) != 0;
}

bool ImMicroservice::modifyGroupMember(quint64 groupId, int value, const QList<quint64>& userIds,
                                       StatusCallback callback) {
    Im::User::GroupModUserReq req;
    req.set_group_id(groupId);
    req.set_number2(value);
    for (quint64 id : userIds) req.add_user_id(id);
    return sendStatus(ImCommand::GroupModifyMember, &req, 0, std::move(callback)) != 0;
}

bool ImMicroservice::modifyGroupInfo(quint64 groupId, const QString& text, quint64 value, StatusCallback callback) {
    Im::User::GroupModInfoReq req;
    req.set_group_id(groupId);
    req.set_text2(utf8(text));
    req.set_number3(value);
    return sendStatus(ImCommand::GroupModifyInfo, &req, 0, std::move(callback)) != 0;
}

bool ImMicroservice::getGroupInfo(quint64 groupId, Callback<Im::User::GroupGetInfoRsp> callback) {
    Im::User::GroupGetInfoReq req;
    req.set_group_id(groupId);
    return send<Im::User::GroupGetInfoRsp>(ImCommand::GroupGetInfo, &req, 0, withoutId(std::move(callback))) != 0;
}

bool ImMicroservice::getGroupMember(quint64 groupId, quint64 value, Callback<Im::User::GroupGetMemberRsp> callback) {
    Im::User::GroupGetMemberReq req;
    req.set_group_id(groupId);
    req.set_number2(value);
    return send<Im::User::GroupGetMemberRsp>(ImCommand::GroupGetMember, &req, 0, withoutId(std::move(callback))) != 0;
}

bool ImMicroservice::getGroupList(quint64 value, Callback<Im::User::GroupGetListRsp> callback) {
    Im::User::GroupGetListReq req;
    req.set_number1(value);
    return send<Im::User::GroupGetListRsp>(ImCommand::GroupGetList, &req, 0, withoutId(std::move(callback))) != 0;
}

// Fills the part that chat messages and invitations share. A target id of 0 means "not used" and
// leaves its field unset: with destUserId 0 and groupId 42 just group_id is written. The other
// fields are set even when they are 0.
void ImMicroservice::fillEnvelope(Im::User::IMMsgData* msg, int msgType, quint64 msgId, quint64 srcUserId,
                                  quint64 destUserId, quint64 groupId, int deviceType, int msgSource,
                                  quint64 meetingId) {
    if (destUserId != 0) msg->set_dest_user_id(destUserId);
    if (groupId != 0) msg->set_group_id(groupId);
    if (meetingId != 0) msg->set_meeting_id(meetingId);
    msg->set_msg_type(msgType);
    msg->set_msg_id(msgId);
    msg->set_src_user_id(srcUserId);
    msg->set_src_user_device_type(deviceType);
    msg->set_msg_source(msgSource);
}

quint32 ImMicroservice::sendChatMsg(const ImSendMsgData& data, IdCallback<Im::User::IMMsgData> callback) {
    Im::User::IMMsgData msg;
    fillEnvelope(&msg, data.msgType, data.msgId, data.srcUserId, data.destUserId, data.groupId, data.srcUserDeviceType,
                 data.msgSource, data.meetingId);
    // Copied by size, so the content may be binary and contain zero bytes.
    msg.set_msg_content(data.msgContent.constData(), static_cast<size_t>(data.msgContent.size()));
    // The receiver stands in the message and also in the package header; for a message without a
    // single receiver the header gets 0.
    return send<Im::User::IMMsgData>(ImCommand::ChatMsg, &msg, data.destUserId, std::move(callback));
}

// Builds the invitation that inviteMeeting() packs into a chat message. The topic is written
// twice, in the request itself and in its meeting info, so a change to one must be made to both.
Im::User::MeetingInviteReq ImMicroservice::makeInvite(const ImMeetingInviteData& data) {
    Im::User::MeetingInviteReq req;
    req.set_email(utf8(data.inviterEmail));
    req.set_inviter_name(utf8(data.inviterName));
    req.set_meeting_topic(utf8(data.meetingTopic));
    Im::User::MeetingInfo* info = req.mutable_meeting_info();
    info->set_inviter_id(data.inviterId);
    info->set_start_time(data.startTime);
    info->set_extra_value(data.extraValue);
    info->set_meeting_topic(utf8(data.meetingTopic));
    for (quint64 id : data.inviteeIds) req.add_invitee_id(id);
    return req;
}

// An invitation has no command of its own: it travels as ChatMsg, and its reply is therefore an
// IMMsgData. The envelope names the receiver of this message, while the list of invitees is inside
// the content.
bool ImMicroservice::inviteMeeting(const ImMeetingInviteData& data, IdCallback<Im::User::IMMsgData> callback) {
    Im::User::IMMsgData msg;
    fillEnvelope(&msg, data.msgType, data.msgId, data.srcUserId, data.destUserId, data.groupId, data.srcUserDeviceType,
                 data.msgSource, data.meetingId);
    // The partial form skips the check for missing required fields, so an incomplete invitation is
    // still serialized.
    msg.set_msg_content(makeInvite(data).SerializePartialAsString());
    return send<Im::User::IMMsgData>(ImCommand::ChatMsg, &msg, data.destUserId, std::move(callback)) != 0;
}

bool ImMicroservice::getUnreadMsg(Callback<Im::User::MsgGetUnreadRsp> callback) {
    return send<Im::User::MsgGetUnreadRsp>(ImCommand::GetUnreadMsg, nullptr, 0, withoutId(std::move(callback))) != 0;
}

// destId has no meaning alone: msgSource says whether it is a user or a group, as in
// Im::ImMsgSource.
bool ImMicroservice::setUnreadMsg2read(int msgSource, quint64 destId, StatusCallback callback) {
    Im::User::MsgSetUnreadReq req;
    req.set_msg_source(msgSource);
    req.set_dest_id(destId);
    return sendStatus(ImCommand::SetUnreadMsgRead, &req, 0, std::move(callback)) != 0;
}

// Sends a single history query with maxMsgId and msgCount as given. The returned id lets the
// caller assign the reply to the right conversation when several are loading.
quint32 ImMicroservice::getChatMsg(int msgSource, quint64 destId, quint64 maxMsgId, quint32 msgCount,
                                   IdCallback<Im::User::IMMsgDataList> callback) {
    Im::User::MsgGetMsgReq req;
    req.set_msg_source(msgSource);
    req.set_dest_id(destId);
    req.set_max_msg_id(maxMsgId);
    req.set_msg_count(msgCount);
    return send<Im::User::IMMsgDataList>(ImCommand::GetChatMsg, &req, 0, std::move(callback));
}

// Unlike getChatMsg() it reports just whether the request went out; the package id reaches the
// caller through the callback.
bool ImMicroservice::getNotifyMsg(int value1, quint64 value2, quint32 value3, quint32 value4,
                                  IdCallback<Im::User::IMMsgDataList> callback) {
    Im::User::MsgGetNotifyReq req;
    req.set_number1(value1);
    req.set_number2(value2);
    req.set_number3(value3);
    req.set_number4(value4);
    return send<Im::User::IMMsgDataList>(ImCommand::GetNotifyMsg, &req, 0, std::move(callback)) != 0;
}

bool ImMicroservice::createMeeting(quint64 meetingId, const QVector<quint64>& userIds, int value,
                                   StatusCallback callback) {
    Im::User::MeetingCreateReq req;
    req.set_meeting_id(meetingId);
    for (quint64 id : userIds) req.add_user_id(id);
    req.set_number3(value);
    return sendStatus(ImCommand::MeetingCreate, &req, 0, std::move(callback)) != 0;
}

bool ImMicroservice::deleteMeeting(quint64 meetingId, StatusCallback callback) {
    Im::User::MeetingDeleteReq req;
    req.set_meeting_id(meetingId);
    return sendStatus(ImCommand::MeetingDelete, &req, 0, std::move(callback)) != 0;
}

// The value goes into number2 here but into number3 in createMeeting(), so the two requests cannot
// share their filling code as it stands.
bool ImMicroservice::modifyMeetingMember(quint64 meetingId, const QVector<quint64>& userIds, int value,
                                         StatusCallback callback) {
    Im::User::MeetingModUserReq req;
    req.set_meeting_id(meetingId);
    for (quint64 id : userIds) req.add_user_id(id);
    req.set_number2(value);
    return sendStatus(ImCommand::MeetingModifyMember, &req, 0, std::move(callback)) != 0;
}
