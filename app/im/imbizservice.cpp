/*
 * Turns requests of the UI into calls on one IM connection and its answers into Qt signals. A
 * request method passes its arguments to the ImMicroservice with a callback; the callback emits
 * the matching signal, with status 0 reported as success. Messages the server sends unasked come
 * in as signals of the connection and are emitted again here. Some of both also feed ImTblDevice,
 * which is connected in the constructor. init() configures the connection, connects and logs in;
 * logout() undoes this, and the account and credential kept between the two decide whether an old
 * session is dropped and what the login sends.
 */
#include "im/imbizservice.h"

#include <QDebug>
#include <QTcpSocket>

#include "base/md5digest.h"
#include "config/iconfconfig.h"
#include "im/immicroservice.h"
#include "im/imshellhooks.h"
#include "im/imtbldevice.h"
#include "shell/logcategories.h"
#include "shell/shellservices.h"
#include "shell/uithread.h"

namespace {

// False without a configuration or when reading reports a negative result; *param then must not be
// taken as filled in.
bool readLoginParam(LoginParam* param) {
    IConfConfig* config = ShellServices::coreConfig();
    return config != nullptr && config->ReadLoginParam(*param) >= 0;
}

// The lambdas look the hooks up at the moment of each call instead of copying them here, so a hook
// installed after this service was created still takes effect. A hook that is not set gives "not
// logged in", account 0 or an empty MAC address.
ImServiceContext makeContext() {
    ImServiceContext ctx;
    // The record goes in as an argument of "%s", never as the format itself, so a percent sign in
    // it is printed as it is.
    ctx.trace = [](const QByteArray& record) { ShellServices::trace("%s", record.constData()); };
    ctx.isLogin = [] { return ImShellHooks::instance().isLogin && ImShellHooks::instance().isLogin(); };
    ctx.userId = []() -> quint64 { return ImShellHooks::instance().userId ? ImShellHooks::instance().userId() : 0; };
    ctx.macAddress = [] {
        const ImShellHooks& h = ImShellHooks::instance();
        return h.macAddress ? h.macAddress() : QString();
    };
    return ctx;
}

// The package id of the received reply; a time-out received none.
quint32 replyId(quint32 id, Im::ImResponseStatus status) { return status == Im::ImResponseTimeout ? 0 : id; }

}  // namespace

// State behind the singleton: the connection, plus what has to survive from one init() to the
// next.
class ImBizServicePrivate {
public:
    ImBizServicePrivate() : microservice(makeContext()) {}
    ImMicroservice microservice;
    // Good for one login: init() passes it on and clears it. A direct call of userLogin() takes
    // its own argument and leaves this one alone.
    bool forceLogin = false;
    quint64 signedInAs = 0;  // the account of the last init, 0 after logout
    QByteArray credential;   // of the current sign-in; empty after logout
};

// Built on the first call, which also makes the connections to ImTblDevice, and kept until the
// program exits. Callers do not own the pointer.
ImBizService* ImBizService::getInstance() {
    static ImBizService instance;
    return &instance;
}

ImBizService::ImBizService() : d(std::make_unique<ImBizServicePrivate>()) {
    // Done before any signal is connected or emitted: a queued connection can carry only argument
    // types that Qt knows.
    ImMicroservice::registerMetaTypes();
    ImMicroservice* m = &d->microservice;
    connect(m, &ImMicroservice::sgl_requestTimeout, this,
            [this](quint32 id, quint16 command) { emit sgl_requestTimeout(id, command); });
    // sgl_userLogin has two sources: this one, which passes on the connection's reconnect flag,
    // and the callback in userLogin(), which reports false for it.
    connect(
        m, &ImMicroservice::sgl_userLogin, this,
        [this](bool ok, const Im::User::UserLoginRsp& rsp, bool reconnect) { emit sgl_userLogin(ok, rsp, reconnect); });
    connect(m, &ImMicroservice::sgl_userKicked, this, [this](bool ok, const Im::User::UserKickReq& msg) {
        // The message is received as a const reference, so the signal gets a local copy. That copy
        // ends with this lambda: a slot that is called directly must not keep a reference to it.
        // The same holds for the other copies below.
        Im::User::UserKickReq copy = msg;
        emit sgl_userKicked(ok, copy);
    });
    connect(m, &ImMicroservice::sgl_userSyncState, this, [this](bool ok, const Im::User::UserStateInfos& msg) {
        Im::User::UserStateInfos copy = msg;
        emit sgl_userSyncState(ok, copy);
    });
    connect(m, &ImMicroservice::sgl_recvMeetingMsg, this,
            [this](bool ok, Im::Base::MsgType type, const Im::User::Meeting2Info& info) {
                emit sgl_recvMeetingMsg(ok, type, info);
            });
    connect(m, &ImMicroservice::sgl_modifyFriendList, this, [this] { emit sgl_modifyFriendList(); });
    connect(m, &ImMicroservice::sgl_reciveChatMsg, this,
            [this](bool ok, const Im::User::IMMsgData& msg, quint16 command) {
                Im::User::IMMsgData copy = msg;
                emit sgl_reciveChatMsg(ok, copy, command);
            });

    // Connected before getInstance() hands out the object, so the table comes ahead of receivers
    // added later: Qt calls directly connected slots in the order of connection. A later receiver
    // can thus count on the table's slot having run, as long as both are direct.
    ImTblDevice* table = ImTblDevice::getInstance();
    connect(this, &ImBizService::sgl_userLogin, table, &ImTblDevice::slot_userLogin);
    connect(this, &ImBizService::sgl_getFriendList, table, &ImTblDevice::slot_getFriendList);
    connect(this, &ImBizService::sgl_getUserState, table, &ImTblDevice::slot_getUserState);
    connect(this, &ImBizService::sgl_userSyncState, table, &ImTblDevice::slot_userSyncState);
    connect(this, &ImBizService::sgl_modifyFriendRelation, table, &ImTblDevice::slot_modifyFriendRelation);
    connect(this, &ImBizService::sgl_userKicked, table, &ImTblDevice::slot_userKicked);
    connect(this, &ImBizService::sgl_modifyFriendList, table, &ImTblDevice::slot_modifyFriendList);
    // A failed logout is only logged; logout() does not wait for this answer before it closes the
    // connection.
    connect(this, &ImBizService::sgl_userLoginOut, this, [](bool ok) {
        if (!ok) qCWarning(lcHome, "login out Im server failed.");
    });
}

// Defined here because the unique_ptr needs the complete ImBizServicePrivate to delete it.
ImBizService::~ImBizService() = default;

// Still owned by this service; callers must neither delete it nor keep it beyond the service's
// life.
ImMicroservice* ImBizService::connection() const { return &d->microservice; }

// Order matters: the old session is stopped first, then server and TLS settings are put in place,
// and only then does the connection start and the login follow. Settings made after
// connectToServer() would come too late for this connection.
void ImBizService::init() {
    VL_ASSERT_UI_THREAD();
    ImMicroservice& m = d->microservice;
    LoginParam login;
    readLoginParam(&login);
    const quint64 account = ImShellHooks::instance().userId ? ImShellHooks::instance().userId() : 0;
    // Another account than the connection's: never carry the old session over.
    if (d->signedInAs != 0 && account != d->signedInAs) m.stop();
    // Example: after a sign-in as 7, another init() for 7 leaves the connection running, while one
    // for 9 stops it first. After logout() the value is 0, so nothing is stopped a second time.
    d->signedInAs = account;

    QString address = QString::fromStdU16String(login.ImServiceAddr);
    // The limit counts UTF-8 bytes, not characters, so text outside ASCII reaches it sooner.
    if (address.toUtf8().size() > 1023) address = QString::fromUtf8(address.toUtf8().left(1023));
    // The last colon parts host and port: "host:8443" has it at 4, giving "host" and 8443. A port
    // that is not a decimal number becomes 0. Without a colon setServerInfo() is not called.
    const int colon = address.lastIndexOf(QLatin1Char(':'));
    if (colon >= 0) {
        const QString host = address.left(colon);
        bool ok = false;
        int port = address.mid(colon + 1).toInt(&ok, 10);
        if (!ok) port = 0;
        m.setServerInfo(QString::fromLatin1(loginPasswordDigest()), host, port);
    } else {
        ShellServices::trace("ImBizService::init failed to set the IM service address %s.\r\n",
                             address.toUtf8().constData());
    }
    NetworkService::TlsSettings tls;
    tls.enabled = login.ImUseTls != 0;
    tls.caFile = QString::fromStdString(login.ImCaFile);
    if (!tls.enabled) {
        // Plain TCP is a setting for servers without TLS; the digest the login
        // sends stands for the password, so say that it travels unprotected.
        ShellServices::trace(
            "ImBizService: the IM connection to %s is plain TCP: the login digest is sent in clear.\r\n",
            address.toUtf8().constData());
    }
    m.setTls(tls);
    m.connectToServer(Im::kImDeviceType);
    userLogin(QString::fromLatin1(loginPasswordDigest()), Im::kImDeviceType, d->forceLogin);
    // Used up: the next init() logs in without force unless setForceLogin() is called again.
    d->forceLogin = false;
}

// The request has to be written while the socket still exists, hence the order: log out, flush,
// stop. Only then are account, credential and the local database let go.
void ImBizService::logout() {
    VL_ASSERT_UI_THREAD();
    userLoginOut(Im::kImDeviceType, 1);
    // The logout must leave before the connection goes.
    if (QTcpSocket* s = d->microservice.socket()) s->flush();
    d->microservice.stop();
    // With 0 here the next init() treats any account as new and has no old session to stop.
    d->signedInAs = 0;
    // From now on loginPasswordDigest() falls back to the configured password, so a credential
    // meant for the next sign-in must be set after this point.
    d->credential.clear();
    ImTblDevice::getInstance()->closeDataBase();
}

// A credential that was set wins over the configuration; otherwise the MD5 hex text of the
// configured password is used. Empty when the login parameters cannot be read. The fallback is
// computed anew on each call, so a changed password is picked up by the next one.
QByteArray ImBizService::loginPasswordDigest() const {
    if (!d->credential.isEmpty()) return d->credential;
    LoginParam login;
    if (!readLoginParam(&login)) return QByteArray();
    const std::string digest = MD5HexString(login.UserPwd.c_str());
    return QByteArray::fromStdString(digest);
}

// Takes effect when the digest is next asked for; a login already sent is not repeated. An empty
// value brings back the configured password.
void ImBizService::setLoginCredential(const QByteArray& credential) { d->credential = credential; }

void ImBizService::setForceLogin(bool force) { d->forceLogin = force; }

void ImBizService::cancelFriendImport(bool cancel) { d->microservice.stopFriendImport(cancel); }

// Listeners hear of a failure even when the request could not be started: id 0 emits a failed
// result at once, before this returns false. Receivers must therefore be connected before the call
// and be ready for a signal from inside it.
bool ImBizService::userLogin(const QString& credential, int deviceType, bool forceLogin) {
    VL_ASSERT_UI_THREAD();
    const quint32 id = d->microservice.userLogin(
        credential, deviceType, forceLogin, [this](Im::ImResponseStatus status, const Im::User::UserLoginRsp& rsp) {
            emit sgl_userLogin(status == 0, rsp, false);
        });
    if (id != 0) return true;
    Im::User::UserLoginRsp failed;
    failed.set_result_code(Im::Base::RESULT_FAILED);
    emit sgl_userLogin(false, failed, false);
    return false;
}

// The return value tells how handing over the request went; the server's answer comes separately
// through the signal. The other bool requests below work the same way.
bool ImBizService::userLoginOut(int deviceType, quint32 logoutType) {
    return d->microservice.userLoginOut(
        deviceType, logoutType,
        [this](Im::ImResponseStatus s, const Im::ImResponsePkgHeader&) { emit sgl_userLoginOut(s == 0); });
}

bool ImBizService::queryUserIdByEmail(const QStringList& emails) {
    return d->microservice.queryUserIdByEmail(emails,
                                              [this](Im::ImResponseStatus s, const Im::User::UserQueryIdRsp& r) {
                                                  Im::User::UserQueryIdRsp copy = r;
                                                  emit sgl_queryUserIdByEmail(s == 0, copy);
                                              });
}

bool ImBizService::queryUserInfo() {
    return d->microservice.queryUserInfo([this](Im::ImResponseStatus s, const Im::User::UserGetInfoRsp& r) {
        Im::User::UserGetInfoRsp copy = r;
        emit sgl_queryUserInfo(s == 0, copy);
    });
}

bool ImBizService::modifyUserInfo(const QString& firstName, const QString& lastName, const QString& extraInfo) {
    return d->microservice.modifyUserInfo(
        firstName, lastName, extraInfo,
        [this](Im::ImResponseStatus s, const Im::ImResponsePkgHeader&) { emit sgl_modifyUserInfo(s == 0); });
}

bool ImBizService::getUserState(const QList<quint64>& userIds) {
    return d->microservice.getUserState(userIds, [this](Im::ImResponseStatus s, const Im::User::UserStateInfos& r) {
        Im::User::UserStateInfos copy = r;
        emit sgl_getUserState(s == 0, copy);
    });
}

bool ImBizService::userSetState(int state) {
    return d->microservice.userSetState(
        state, [this](Im::ImResponseStatus s, const Im::ImResponsePkgHeader&) { emit sgl_userSetState(s == 0); });
}

// The returned id lets a caller match the answer to its batch. `last` is not passed to the
// connection; it is captured and handed back with the answer, so the receiver knows when the final
// batch is done. The signal carries the status itself rather than a bool. Example: a final batch
// that times out is reported with id 0, ImResponseTimeout and last = true.
quint32 ImBizService::friendImport(const QList<Im::FriendImportInfo>& entries, bool flag, bool last) {
    return d->microservice.friendImport(
        entries, flag, [this, last](quint32 id, Im::ImResponseStatus s, const Im::User::FriendImportRsp& r) {
            Im::User::FriendImportRsp copy = r;
            emit sgl_friendImport(replyId(id, s), s, copy, last);
        });
}

bool ImBizService::queryFriendRelation() {
    return d->microservice.queryFriendRelation([this](Im::ImResponseStatus s, const Im::User::FriendGetRelationRsp& r) {
        Im::User::FriendGetRelationRsp copy = r;
        emit sgl_queryFriendRelation(s == 0, copy);
    });
}

// The type is captured so that the signal can name the requested change next to the reply;
// ImTblDevice receives both.
bool ImBizService::modifyFriendRelation(const QList<quint64>& userIds, Im::Base::FriendStateType type) {
    return d->microservice.modifyFriendRelation(
        userIds, type, [this, type](Im::ImResponseStatus s, const Im::User::FriendModRelationRsp& r) {
            Im::User::FriendModRelationRsp copy = r;
            emit sgl_modifyFriendRelation(s == 0, copy, type);
        });
}

// On a time-out the signal carries id 0 and false, not the id returned here, so a receiver that
// waits for its own id must treat 0 as well.
quint32 ImBizService::queryFriendInfo(const QList<quint64>& userIds) {
    return d->microservice.queryFriendInfo(
        userIds, [this](quint32 id, Im::ImResponseStatus s, const Im::User::FriendGetInfoRsp& r) {
            Im::User::FriendGetInfoRsp copy = r;
            emit sgl_queryFriendInfo(replyId(id, s), s == 0, copy);
        });
}

// Unlike the other requests answered by a bare header, this one passes the header on to the
// receiver.
bool ImBizService::modifyFriendInfo(quint64 friendId, const QString& remarkName) {
    return d->microservice.modifyFriendInfo(
        friendId, remarkName,
        [this](Im::ImResponseStatus s, const Im::ImResponsePkgHeader& h) { emit sgl_modifyFriendInfo(s == 0, h); });
}

// Asks for one page only; fetching further pages is up to whoever receives the signal. ImTblDevice
// gets the page too.
bool ImBizService::getFriendList(quint64 timestamp, quint32 pageIndex, quint32 pageSize, int firstSync) {
    return d->microservice.getFriendList(timestamp, pageIndex, pageSize, firstSync,
                                         [this](Im::ImResponseStatus s, const Im::User::FriendGetListRsp& r) {
                                             Im::User::FriendGetListRsp copy = r;
                                             emit sgl_getFriendList(s == 0, copy);
                                         });
}

bool ImBizService::createGroup(const QString& name, int type, const QList<quint64>& members) {
    return d->microservice.createGroup(name, type, members,
                                       [this](Im::ImResponseStatus s, const Im::User::GroupCreateRsp& r) {
                                           Im::User::GroupCreateRsp copy = r;
                                           emit sgl_createGroup(s == 0, copy);
                                       });
}

bool ImBizService::deleteGroup(quint64 groupId) {
    return d->microservice.deleteGroup(
        groupId, [this](Im::ImResponseStatus s, const Im::ImResponsePkgHeader&) { emit sgl_deleteGroup(s == 0); });
}

bool ImBizService::modifyGroupMember(quint64 groupId, int operation, const QList<quint64>& members) {
    return d->microservice.modifyGroupMember(
        groupId, operation, members,
        [this](Im::ImResponseStatus s, const Im::ImResponsePkgHeader&) { emit sgl_modifyGroupMember(s == 0); });
}

bool ImBizService::modifyGroupInfo(quint64 groupId, const QString& name, quint64 value) {
    return d->microservice.modifyGroupInfo(
        groupId, name, value,
        [this](Im::ImResponseStatus s, const Im::ImResponsePkgHeader&) { emit sgl_modifyGroupInfo(s == 0); });
}

bool ImBizService::getGroupInfo(quint64 groupId) {
    return d->microservice.getGroupInfo(groupId, [this](Im::ImResponseStatus s, const Im::User::GroupGetInfoRsp& r) {
        Im::User::GroupGetInfoRsp copy = r;
        emit sgl_getGroupInfo(s == 0, copy);
    });
}

bool ImBizService::getGroupMember(quint64 groupId, quint64 value) {
    return d->microservice.getGroupMember(groupId, value,
                                          [this](Im::ImResponseStatus s, const Im::User::GroupGetMemberRsp& r) {
                                              Im::User::GroupGetMemberRsp copy = r;
                                              emit sgl_getGroupMember(s == 0, copy);
                                          });
}

bool ImBizService::getGroupList(quint64 value) {
    return d->microservice.getGroupList(value, [this](Im::ImResponseStatus s, const Im::User::GroupGetListRsp& r) {
        Im::User::GroupGetListRsp copy = r;
        emit sgl_getGroupList(s == 0, copy);
    });
}

// Null data gives 0 and no signal. Otherwise the returned id is the one the signal repeats when a
// reply arrives; after a time-out it reports 0 and false.
quint32 ImBizService::sendChatMsg(const ImSendMsgData* data) {
    VL_ASSERT_UI_THREAD();
    if (data == nullptr) return 0;
    return d->microservice.sendChatMsg(*data, [this](quint32 id, Im::ImResponseStatus s, const Im::User::IMMsgData& r) {
        Im::User::IMMsgData copy = r;
        emit sgl_sendChatMsg(replyId(id, s), s == 0, copy);
    });
}

bool ImBizService::getUnreadMsg() {
    return d->microservice.getUnreadMsg([this](Im::ImResponseStatus s, const Im::User::MsgGetUnreadRsp& r) {
        Im::User::MsgGetUnreadRsp copy = r;
        emit sgl_getUnreadMsg(s == 0, copy);
    });
}

// The signal tells only the outcome, not the source or peer, so answers to overlapping calls
// cannot be told apart.
bool ImBizService::setUnreadMsg2read(Im::ImMsgSource source, quint64 peerId) {
    return d->microservice.setUnreadMsg2read(
        source, peerId,
        [this](Im::ImResponseStatus s, const Im::ImResponsePkgHeader&) { emit sgl_setUnreadMsg2read(s == 0); });
}

quint32 ImBizService::getChatMsg(Im::ImMsgSource source, quint64 peerId, quint64 maxMsgId, quint32 count) {
    return d->microservice.getChatMsg(source, peerId, maxMsgId, count,
                                      [this](quint32 id, Im::ImResponseStatus s, const Im::User::IMMsgDataList& r) {
                                          Im::User::IMMsgDataList copy = r;
                                          emit sgl_getChatMsg(replyId(id, s), s == 0, copy);
                                      });
}

// The id of the answer is dropped here: unlike getChatMsg(), a caller cannot match the result to
// one of several requests.
bool ImBizService::getNotifyMsg(int value1, quint64 value2, quint32 value3, quint32 value4) {
    return d->microservice.getNotifyMsg(value1, value2, value3, value4,
                                        [this](quint32, Im::ImResponseStatus s, const Im::User::IMMsgDataList& r) {
                                            Im::User::IMMsgDataList copy = r;
                                            emit sgl_getNotifyMsg(s == 0, copy);
                                        });
}

bool ImBizService::createMeeting(quint64 meetingId, const QVector<quint64>& userIds, int value) {
    return d->microservice.createMeeting(
        meetingId, userIds, value,
        [this](Im::ImResponseStatus s, const Im::ImResponsePkgHeader&) { emit sgl_createMeetingNotify(s == 0); });
}

bool ImBizService::deleteMeeting(quint64 meetingId) {
    return d->microservice.deleteMeeting(meetingId, [this](Im::ImResponseStatus s, const Im::ImResponsePkgHeader&) {
        emit sgl_deleteMeetingNotify(s == 0);
    });
}

bool ImBizService::modifyMeetingMember(quint64 meetingId, const QVector<quint64>& userIds, int value) {
    return d->microservice.modifyMeetingMember(
        meetingId, userIds, value,
        [this](Im::ImResponseStatus s, const Im::ImResponsePkgHeader&) { emit sgl_modifyMeetingMember(s == 0); });
}

// Reports the answer twice: to all listeners by the signal, then to this caller through `done`,
// which may be empty. With null data it returns false and neither happens.
bool ImBizService::inviteMeeting(const ImMeetingInviteData* data,
                                 std::function<void(bool success, const Im::User::IMMsgData& rsp)> done) {
    VL_ASSERT_UI_THREAD();
    if (data == nullptr) return false;
    return d->microservice.inviteMeeting(*data,
                                         [this, done](quint32, Im::ImResponseStatus s, const Im::User::IMMsgData& r) {
                                             Im::User::IMMsgData copy = r;
                                             emit sgl_inviteMeetingNotify(s == 0, copy);
                                             // Runs after the signal and gets the reply as
                                             // received, not the copy the listeners were given.
                                             // `done` is captured by value, so it outlives the
                                             // caller's own variable.
                                             if (done) done(s == 0, r);
                                         });
}

// For callers that need no answer of their own; the result is reported by the signal alone.
bool ImBizService::inviteMeeting(const ImMeetingInviteData* data) {
    VL_ASSERT_UI_THREAD();
    if (data == nullptr) return false;
    return d->microservice.inviteMeeting(*data, [this](quint32, Im::ImResponseStatus s, const Im::User::IMMsgData& r) {
        Im::User::IMMsgData copy = r;
        emit sgl_inviteMeetingNotify(s == 0, copy);
    });
}
