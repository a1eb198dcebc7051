/*
 * Plays the server side of an instant-messaging protocol on loopback TCP, plain or TLS, with
 * users, friends and first messages read from a JSON config. Bytes from a connection pass through
 * its session's frame reader to handle, which answers with reply and reaches other signed-in users
 * with push; both end in writeShaped, where test settings can reorder, join, delay or split the
 * output. Friend rows, history and unread counts live in memory and change as commands arrive. A
 * session belongs to a user from login on, and a push to a user without a session is dropped. No
 * locks guard this state, so calls belong on the event loop's thread.
 */
#include "impeer.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>

#include "Im.User.pb.h"
#include "im/imcommand.h"
#include "im/impkgheadercodec.h"
#include "peerproto.h"

using peerproto::bytesOf;
using peerproto::parse;

// One connection, signed in or not. userId is 0 until a login succeeds and returns to 0 on log-out
// or when the user signs in on another connection, while the socket may stay open. Output still
// waiting in held or reorderPending is lost with the session.
struct ImPeer::Session {
    QPointer<QTcpSocket> socket;
    // The reader fails on a package over this limit of 1 MiB (1048576 bytes), and onReadyRead then
    // cuts the connection.
    ImFrameReader reader{1024 * 1024};
    quint64 userId = 0;
    QList<QByteArray> held;     // joined replies waiting
    QByteArray reorderPending;  // first of a pair waiting for the second
};

// ---- configuration ---------------------------------------------------------

bool ImPeerConfig::Load(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = "cannot read " + path;
        return false;
    }
    return Parse(file.readAll(), error);
}

// Reads the same text twice: base takes the accounts, then the "im" object is read against them,
// so base has to come first. Missing lists count as empty. Entries are appended while reading, so
// a false return leaves those read before the bad one in the config.
bool ImPeerConfig::Parse(const QByteArray& json, QString* error) {
    std::string baseError;
    if (!base.Parse(json.toStdString(), &baseError)) {
        *error = QString::fromStdString(baseError);
        return false;
    }
    const QJsonObject im = QJsonDocument::fromJson(json).object().value("im").toObject();
    // Turns an account name into its id, with 0 for an unknown name; each list below refuses an
    // entry whose id is 0.
    auto idOf = [this](const QString& name) -> quint64 {
        const auto* a = base.FindAccount(name.toStdString());
        return a ? a->id : 0;
    };
    for (const QJsonValue& v : im.value("friends").toArray()) {
        const QJsonObject o = v.toObject();
        ImPeerFriend f;
        f.userId = idOf(o.value("user").toString());
        f.friendId = idOf(o.value("friend").toString());
        const double stamp = o.value("timestamp").toDouble(0);
        const int fstate = o.value("fstate").toInt(1);
        // JSON numbers arrive as doubles, which hold whole numbers exactly up to 2^53, about
        // 9.007e15; the bound of 9e15 keeps stamps below that. A missing fstate counts as 1.
        if (!f.userId || !f.friendId || stamp < 0 || stamp > 9e15 || fstate < 0 || fstate > 3) {
            *error = "im.friends: unknown account or bad value";
            return false;
        }
        f.timestamp = static_cast<quint64>(stamp);
        f.fstate = fstate;
        f.remarkName = o.value("remarkName").toString();
        friends.append(f);
    }
    const QJsonValue limit = im.value("contactLimit");
    if (!limit.isUndefined()) {
        // toInt gives its default of -1 for a fraction or a number too big for int, so 2.5 is
        // refused like a negative limit. A limit of 0 passes and means no limit when contacts are
        // imported.
        if (!limit.isDouble() || limit.toInt(-1) < 0) {
            *error = "im.contactLimit: not a count";
            return false;
        }
        contactLimit = limit.toInt();
    }
    const QJsonObject presenceObj = im.value("presence").toObject();
    for (auto it = presenceObj.begin(); it != presenceObj.end(); ++it) {
        const quint64 id = idOf(it.key());
        // The default of -2 lies outside the accepted range of -1 to 2, so a value that is not a
        // whole number is refused by the same test.
        const int state = it.value().toInt(-2);
        if (!id || state < -1 || state > 2) {
            *error = "im.presence: unknown account or bad state";
            return false;
        }
        presence.insert(id, state);
    }
    for (const QJsonValue& v : im.value("inMeetingElsewhere").toArray()) {
        const quint64 id = idOf(v.toString());
        if (!id) {
            *error = "im.inMeetingElsewhere: unknown account";
            return false;
        }
        inMeetingElsewhere.append(id);
    }
    for (const QJsonValue& v : im.value("answering").toArray()) {
        const quint64 id = idOf(v.toString());
        if (!id) {
            *error = "im.answering: unknown account";
            return false;
        }
        answering.append(id);
    }
    for (const QJsonValue& v : im.value("messages").toArray()) {
        const QJsonObject o = v.toObject();
        Seed seed;
        seed.from = idOf(o.value("from").toString());
        seed.to = idOf(o.value("to").toString());
        seed.text = o.value("text").toString();
        if (!seed.from || !seed.to || seed.text.isEmpty()) {
            *error = "im.messages: unknown account or empty text";
            return false;
        }
        messages.append(seed);
    }
    return true;
}

// ---- server ----------------------------------------------------------------

ImPeer::ImPeer(ImPeerConfig config, QObject* parent) : QObject(parent), m_config(std::move(config)) {
    // Plain and TLS connections share one handler and one session list, so what follows does not
    // depend on how a client connected.
    connect(&m_server, &QTcpServer::newConnection, this, [this] { onNewConnection(&m_server); });
    connect(&m_tlsServer, &QTcpServer::newConnection, this, [this] { onNewConnection(&m_tlsServer); });
    // No one is connected yet, so the push inside injectMessage finds no session. The seeds land
    // in the history and the unread counts, where a user finds them after signing in. The
    // parameter was moved from, hence m_config.
    for (const ImPeerConfig::Seed& seed : m_config.messages) injectMessage(seed.from, seed.to, seed.text);
}

// Both directions of a direct chat must give one key, so the ids are ordered: 7 to 3 and 3 to 7
// both give {3, 7}. A group has the largest quint64 as its second half, which keeps group 3 apart
// from the chats of user 3.
ImPeer::ConvKey ImPeer::convKey(const Im::User::IMMsgData& msg) {
    if (msg.msg_source() == 1) return {msg.group_id(), ~quint64(0)};
    return {qMin(msg.src_user_id(), msg.dest_user_id()), qMax(msg.src_user_id(), msg.dest_user_id())};
}

// Numbers the message within its conversation, starting at 1, and files it in the history. The id
// is set before serializing, so the returned bytes carry it; callers send those bytes, and the
// client sees exactly what the history holds.
QByteArray ImPeer::storeMessage(Im::User::IMMsgData& msg) {
    const ConvKey key = convKey(msg);
    const quint64 id = m_lastMsgId.value(key) + 1;
    m_lastMsgId.insert(key, id);
    msg.set_msg_id(id);
    const QByteArray stored = bytesOf(msg);
    m_history[key].insert(id, stored);
    // Unread counts are kept for direct messages with a recipient, under the recipient and then
    // the sender. Group messages and invitations without a recipient add none.
    if (msg.msg_source() == 0 && msg.dest_user_id() != 0) {
        Unread& unread = m_unread[msg.dest_user_id()][{0, msg.src_user_id()}];
        unread.count += 1;
        unread.last = stored;
    }
    return stored;
}

quint32 ImPeer::unreadCount(quint64 userId, quint64 peerId) const {
    return m_unread.value(userId).value({0, peerId}).count;
}

// Stores and pushes a direct text message as if the sender had written it, without passing through
// handle. It therefore never sets off an automatic answer, and two answering accounts cannot keep
// each other talking.
quint64 ImPeer::injectMessage(quint64 from, quint64 to, const QString& text) {
    Im::User::IMMsgData msg;
    msg.set_msg_type(0);
    msg.set_msg_source(0);
    msg.set_src_user_id(from);
    msg.set_dest_user_id(to);
    msg.set_msg_content(text.toStdString());
    msg.set_msg_time(static_cast<quint64>(QDateTime::currentSecsSinceEpoch()));
    const QByteArray stored = storeMessage(msg);
    push(to, ImCommand::ChatMsgPush, stored);
    return msg.msg_id();
}

ImPeer::~ImPeer() {
    for (auto& s : m_sessions) {
        if (s->socket) {
            // Without this, abort would emit disconnected and run removeSession, which erases from
            // the list this loop is walking.
            s->socket->disconnect(this);
            s->socket->abort();
        }
    }
}

// Listens on loopback; port 0 lets the system pick a free port, which port() then tells.
bool ImPeer::start(quint16 port) { return m_server.listen(QHostAddress::LocalHost, port); }

quint16 ImPeer::port() const { return m_server.serverPort(); }

bool ImPeer::startTls(quint16 port, const QString& keyFile, QString* error) {
    // The key is loaded before listening, so no client can connect while the server still lacks
    // it.
    if (!m_tlsServer.loadKeyFile(keyFile, error)) return false;
    if (!m_tlsServer.listen(QHostAddress::LocalHost, port)) {
        *error = m_tlsServer.errorString();
        return false;
    }
    return true;
}

quint16 ImPeer::tlsPort() const { return m_tlsServer.serverPort(); }

int ImPeer::sessionCount() const { return static_cast<int>(m_sessions.size()); }

bool ImPeer::isSignedIn(quint64 userId) const { return sessionOf(userId) != nullptr; }

// Compares the lower-case hex digest the client sent. A known account is judged by its password
// alone; the rule for external users applies when no account has the id.
bool ImPeer::credentialMatches(const conferencepeer::Account* account, quint64 userId,
                               const std::string& credential) const {
    const QByteArray given = QByteArray::fromStdString(credential);
    if (account != nullptr) {
        // A password sign-in sends the digest of the password; an external
        // (Google, Facebook) sign-in the digest of the password digest the
        // REST server handed over for the account.
        const QByteArray digest = md5Hex(QByteArray::fromStdString(account->password));
        return given == digest || given == md5Hex(digest);
    }
    // An external user the REST server made an account for.
    if (userId < conferencepeer::ConferencePeerConfig::kFirstExternalId || userId > 0xFFFFFFFFull) return false;
    // Ids above 32 bits were refused because the cast would cut them down to another id:
    // 0x100000005 would become 5. The digest is hashed once more, as in the external sign-in of a
    // known account.
    const std::string digest = m_config.base.ExternalAccountDigest(static_cast<DWORD>(userId));
    return given == md5Hex(QByteArray::fromStdString(digest));
}

QByteArray ImPeer::md5Hex(const QByteArray& password) {
    return QCryptographicHash::hash(password, QCryptographicHash::Md5).toHex();
}

// Builds one package: a header that carries the body's size, then the body. The status is set
// afterwards because makeHeader does not take one.
QByteArray ImPeer::frame(quint16 command, quint32 packageId, quint64 userId, quint64 destUserId, qint16 status,
                         const QByteArray& body) {
    Im::ImPkgHeader h =
        ImPkgHeaderCodec::makeHeader(packageId, command, static_cast<quint32>(body.size()), userId, destUserId);
    h.status = status;
    QByteArray out;
    ImPkgHeaderCodec::writeHeader(h, &out);
    out.append(body);
    return out;
}

void ImPeer::log(const QString& line) {
    if (m_log) m_log(line);
}

void ImPeer::onNewConnection(QTcpServer* server) {
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QTcpSocket* socket = server->nextPendingConnection()) {
        socket->setParent(this);
        auto session = std::make_unique<Session>();
        session->socket = socket;
        // The lambdas below keep this raw pointer. It stays valid while the list grows, because
        // the Session itself is on the heap and only its unique_ptr moves; removeSession ends its
        // life.
        Session* raw = session.get();
        m_sessions.push_back(std::move(session));
        connect(socket, &QTcpSocket::readyRead, this, [this, raw] { onReadyRead(raw); });
        connect(socket, &QTcpSocket::disconnected, this, [this, raw] { removeSession(raw); });
    }
}

void ImPeer::removeSession(Session* session) {
    for (auto it = m_sessions.begin(); it != m_sessions.end(); ++it) {
        if (it->get() == session) {
            // Copied out because the erase below frees the session. Presence is worked out after
            // the erase, so that the lost connection no longer counts as being online.
            const quint64 userId = session->userId;
            // This runs inside a signal of the socket itself, so the socket must not be deleted on
            // the spot.
            if (session->socket) session->socket->deleteLater();
            m_sessions.erase(it);
            // A dropped connection takes its user offline for the friends.
            if (userId != 0 && sessionOf(userId) == nullptr) pushPresenceToFriends(userId, presenceOf(userId));
            return;
        }
    }
}

// Compares addresses without reading through the pointer, so it can be asked about a session that
// may already be freed.
bool ImPeer::hasSession(const Session* session) const {
    for (const auto& s : m_sessions) {
        if (s.get() == session) return true;
    }
    return false;
}

// Id 0 finds nothing: it marks connections that have not signed in, and a lookup of 0 would
// otherwise return one of them.
ImPeer::Session* ImPeer::sessionOf(quint64 userId) const {
    for (const auto& s : m_sessions) {
        if (s->userId == userId && userId != 0) return s.get();
    }
    return nullptr;
}

void ImPeer::onReadyRead(Session* session) {
    // Kept apart from the session, which may be freed during the loop; the socket is deleted
    // later, and the QPointer turns null when that happens.
    QPointer<QTcpSocket> socket = session->socket;
    const QByteArray bytes = socket->readAll();
    m_receivedBytes += bytes.size();
    qint64 at = 0;
    while (at < bytes.size()) {
        // feed reports how many bytes it took. Finished frames are taken out before it gets the
        // rest, so one read may hold several packages or only part of one.
        at += session->reader.feed(bytes.constData() + at, bytes.size() - at);
        if (session->reader.failed()) {
            log("package over the limit; connection cut");
            // abort emits disconnected, and removeSession frees the session during this call, so
            // nothing may touch the session afterwards.
            socket->abort();
            return;
        }
        while (session->reader.hasFrame()) {
            const ImFrameReader::Frame f = session->reader.takeFrame();
            // Handling a frame writes to sockets, and a write that finds the connection gone can
            // lead to removeSession. The session is therefore checked again before the reader is
            // asked for the next frame.
            handle(session, f.header, f.body);
            // A log-out ends the session while its socket still lives.
            if (!socket || !hasSession(session)) return;
        }
    }
}

// A state from the config or from SetUserState wins over the connection, so such a user keeps it
// after signing out. Others are 1 with a session and 0 without.
int ImPeer::presenceOf(quint64 userId) const {
    if (m_config.presence.contains(userId)) return m_config.presence.value(userId);
    return sessionOf(userId) ? 1 : 0;
}

// Returns the serialized entry, which callers parse back into their reply. The name and address
// come from the account, the rest from the friend row.
QByteArray ImPeer::friendInfo(quint64, const ImPeerFriend& f) const {
    Im::User::FriendInfo info;
    info.set_user_id(f.friendId);
    for (const auto& a : m_config.base.accounts) {
        if (a.id == f.friendId) {
            info.set_email(a.email);
            info.set_first_name(a.displayName);
        }
    }
    info.set_remark_name(f.remarkName.toStdString());
    info.set_timestamp(f.timestamp);
    info.set_fstate(f.fstate);
    info.set_ustate(presenceOf(f.friendId));
    // Contacts imported without an account have their name and address here, and the state set
    // above gives way to -1.
    const auto outsider = m_outsiders.constFind(f.friendId);
    if (outsider != m_outsiders.constEnd()) {
        info.set_email(outsider->email.toStdString());
        info.set_first_name(outsider->name.toStdString());
        info.set_ustate(-1);  // not registered
    }
    return bytesOf(info);
}

quint64 ImPeer::nextStamp(quint64 userId) const {
    // Newer than every row the user has: a sync asks for the rows newer than
    // the newest it holds.
    quint64 stamp = 0;
    // With rows stamped 100 and 250 the next stamp is 251; a user without rows gets 1.
    for (const ImPeerFriend& f : m_config.friends) {
        if (f.userId == userId) stamp = std::max(stamp, f.timestamp);
    }
    return stamp + 1;
}

// Rows are one-way: this looks for rows that name the user as the friend and tells their owners.
// Of these, owners with fstate 1 or 3 who are signed in are told.
void ImPeer::pushPresenceToFriends(quint64 userId, int ustate) {
    for (const ImPeerFriend& f : m_config.friends) {
        if (f.friendId == userId && (f.fstate == 1 || f.fstate == 3) && sessionOf(f.userId) != nullptr)
            pushPresence(f.userId, userId, ustate);
    }
}

// Gives the user a contact for an address: an account if one has it, whatever the case of its
// letters, otherwise an outsider with a new id. Outsiders are not searched for the address, so two
// users who import the same one get different ids; repeats by one user are held back by the
// caller.
void ImPeer::addImportedFriend(quint64 me, const QString& address, const QString& name) {
    quint64 friendId = 0;
    for (const auto& a : m_config.base.accounts) {
        if (QString::fromStdString(a.email).compare(address, Qt::CaseInsensitive) == 0) friendId = a.id;
    }
    // One's own address makes no contact, though the import still counts it as added.
    if (friendId == me) return;
    if (friendId == 0) {
        friendId = m_nextOutsiderId++;
        m_outsiders.insert(friendId, {address, name.isEmpty() ? address : name});
    }
    const quint64 stamp = nextStamp(me);
    // A contact already in the list is revived instead of doubled: fstate returns to 1, and the
    // new stamp makes the next sync fetch it.
    for (ImPeerFriend& f : m_config.friends) {
        if (f.userId == me && f.friendId == friendId) {
            f.fstate = 1;
            f.timestamp = stamp;
            return;
        }
    }
    ImPeerFriend f;
    f.userId = me;
    f.friendId = friendId;
    f.timestamp = stamp;
    f.fstate = 1;
    f.imported = true;
    m_config.friends.append(f);
}

// Answers one package. Heartbeat and login work on any connection; the second switch needs a
// signed-in one. Most refusals travel in the header's status, but a failed login has status 0 and
// its reason in the body's result code.
void ImPeer::handle(Session* session, const Im::ImPkgHeader& h, const QByteArray& body) {
    // Recorded before the silence test, so a test can see what arrived even when nothing is
    // answered. In silence no state changes either: a login is counted but signs no one in.
    m_requestCounts[h.commandId] += 1;
    m_lastBodies[h.commandId] = body;
    m_lastDest[h.commandId] = h.destUserId;
    if (m_shaping.silent) return;
    const quint64 me = session->userId;
    switch (h.commandId) {
        case ImCommand::Heartbeat:
            reply(session, h, 0, {});
            return;
        case ImCommand::Login: {
            Im::User::UserLoginReq req;
            Im::User::UserLoginRsp rsp;
            const conferencepeer::Account* account = nullptr;
            for (const auto& a : m_config.base.accounts) {
                if (a.id == h.userId) account = &a;
            }
            // account may be null here; credentialMatches then tries the id as an external user.
            if (!parse(&req, body) || !credentialMatches(account, h.userId, req.credential())) {
                rsp.set_result_code(1);
            } else if (m_config.inMeetingElsewhere.contains(h.userId) && !req.force_login()) {
                rsp.set_result_code(257);
            } else {
                // A user has one session at a time. The old connection gets the kick at once, past
                // any reordering, joining or delay, and stays open but signed out. Its id must be
                // cleared, or sessionOf could still return it and pushes would go to the old
                // client.
                if (Session* old = sessionOf(h.userId); old && old != session) {
                    Im::User::UserKickReq kick;
                    kick.set_result_code(0);
                    kick.set_device_type(req.device_type());
                    writeNow(old->socket, frame(ImCommand::KickPush, 0, h.userId, 0, 0, bytesOf(kick)));
                    old->userId = 0;
                }
                session->userId = h.userId;
                rsp.set_id(h.userId);
                rsp.set_result_code(0);
            }
            reply(session, h, 0, bytesOf(rsp));
            // The friends signed in see the user come online.
            if (rsp.result_code() == 0) pushPresenceToFriends(h.userId, presenceOf(h.userId));
            return;
        }
        default:
            break;
    }
    if (me == 0) {  // everything else needs a signed-in session
        reply(session, h, 1, {});
        return;
    }
    switch (h.commandId) {
        case ImCommand::Logout:
            // Cleared before presence is worked out, so that the user no longer counts as online
            // through this session. The connection stays open and may log in again.
            session->userId = 0;
            reply(session, h, 0, {});
            if (sessionOf(me) == nullptr) pushPresenceToFriends(me, presenceOf(me));
            return;
        case ImCommand::QueryUserId: {
            Im::User::UserQueryIdReq req;
            Im::User::UserQueryIdRsp rsp;
            parse(&req, body);
            for (const auto& e : req.email()) {
                // The address must match letter for letter; one without an account gets no entry
                // in the reply.
                for (const auto& a : m_config.base.accounts) {
                    if (a.email == e) {
                        auto* info = rsp.add_query_id_info();
                        info->set_email(e);
                        info->set_user_id(a.id);
                        info->set_flag(true);
                    }
                }
            }
            reply(session, h, 0, bytesOf(rsp));
            return;
        }
        case ImCommand::QueryUserInfo: {
            Im::User::UserGetInfoRsp rsp;
            for (const auto& a : m_config.base.accounts) {
                if (a.id == me) rsp.set_first_name(a.displayName);
            }
            reply(session, h, 0, bytesOf(rsp));
            return;
        }
        case ImCommand::SetUserState: {
            Im::User::UserSetStateReq req;
            if (!parse(&req, body)) {
                reply(session, h, 1, {});
                return;
            }
            // Kept in the config's presence map, so it overrides what the connection would say
            // from now on. The push goes to owners of rows naming this user, whatever their
            // fstate.
            m_config.presence.insert(me, req.ustate());
            reply(session, h, 0, {});
            for (const ImPeerFriend& f : m_config.friends) {
                if (f.friendId == me) pushPresence(f.userId, me, req.ustate());
            }
            return;
        }
        case ImCommand::GetUserState: {
            Im::User::UserGetStateReq req;
            Im::User::UserStateInfos rsp;
            parse(&req, body);
            for (quint64 id : req.user_id()) {
                auto* s = rsp.add_state_info();
                s->set_userid(id);
                s->set_ustate(presenceOf(id));
            }
            reply(session, h, 0, bytesOf(rsp));
            return;
        }
        case ImCommand::FriendImport: {
            Im::User::FriendImportReq req;
            Im::User::FriendImportRsp rsp;
            const bool ok = parse(&req, body);
            // Logs the size of each batch for tests, with -1 for a body that could not be parsed.
            m_importBatches << (ok ? req.import_info_size() : -1);
            // Each new address becomes a contact; a repeat or an empty one
            // is counted as not added. Over the contact limit nothing is.
            QSet<QString>& mine = m_imported[me];
            int friends = 0;
            // Rows made by an import are left out, since the set of imported addresses counts
            // them.
            for (const ImPeerFriend& f : m_config.friends)
                if (f.userId == me && !f.imported && (f.fstate == 1 || f.fstate == 3)) ++friends;
            quint32 added = 0;
            quint32 failed = 0;
            // The whole batch counts, repeats included, and is taken or refused as one. With a
            // limit of 10, 4 friends and 3 imported addresses, a batch of 3 fits, while a batch of
            // 4 makes 11 and gets result 512 with nothing added.
            const bool full =
                m_config.contactLimit > 0 && friends + mine.size() + req.import_info_size() > m_config.contactLimit;
            for (int i = 0; ok && !full && i < req.import_info_size(); ++i) {
                const QString address = QString::fromStdString(req.import_info(i).email()).toLower();
                if (address.isEmpty() || mine.contains(address)) {
                    ++failed;
                } else {
                    mine.insert(address);
                    // With a scripted result the address is remembered and counted but no contact
                    // is made, and no list change is pushed below.
                    if (m_importResult < 0)
                        addImportedFriend(me, address, QString::fromStdString(req.import_info(i).display_name()));
                    ++added;
                }
            }
            rsp.set_success_count(added);
            rsp.set_fail_count(failed);
            rsp.set_number3(0);
            rsp.set_result(!ok ? 1 : full ? 512 : 0);
            if (m_importResult >= 0) {
                rsp.set_result(m_importResult);
                rsp.set_success_count(m_importSuccess);
            }
            reply(session, h, 0, bytesOf(rsp));
            // The client fetches the new friends with its next sync.
            if (added > 0 && m_importResult < 0) pushFriendListChange(me);
            return;
        }
        case ImCommand::FriendRelation: {
            Im::User::FriendGetRelationRsp rsp;
            rsp.set_relation(0);
            reply(session, h, 0, bytesOf(rsp));
            return;
        }
        case ImCommand::FriendModifyRelation: {
            Im::User::FriendModRelationReq req;
            Im::User::FriendModRelationRsp rsp;
            parse(&req, body);
            for (quint64 id : req.user_id()) {
                bool found = false;
                // Taken anew for each id, so every changed row is newer than the one before: after
                // 250, two ids get 251 and 252.
                const quint64 stamp = nextStamp(me);
                for (ImPeerFriend& f : m_config.friends) {
                    if (f.userId == me && f.friendId == id) {
                        f.fstate = req.fstate();
                        f.timestamp = stamp;
                        found = true;
                    }
                }
                // The two lists run in parallel: the result at a position belongs to the id at
                // that position, and 1 marks an id that is not in the asker's list.
                rsp.add_user_id(id);
                rsp.add_result(found ? 0 : 1);
            }
            reply(session, h, 0, bytesOf(rsp));
            // The changed entries are the asker's: its client fetches them with
            // its next sync (a removed friend then leaves its lists).
            pushFriendListChange(me);
            for (quint64 id : req.user_id()) pushFriendListChange(id);
            return;
        }
        case ImCommand::FriendGetInfo: {
            Im::User::FriendGetInfoReq req;
            QByteArray out;
            parse(&req, body);
            Im::User::FriendGetInfoRsp rsp;
            for (quint64 id : req.user_id()) {
                for (const ImPeerFriend& f : m_config.friends) {
                    if (f.userId == me && f.friendId == id) {
                        rsp.add_friend_info()->ParseFromString(friendInfo(me, f).toStdString());
                    }
                }
            }
            reply(session, h, 0, bytesOf(rsp));
            return;
        }
        case ImCommand::FriendModifyInfo: {
            Im::User::FriendModInfoReq req;
            if (!parse(&req, body)) {
                reply(session, h, 1, {});
                return;
            }
            // Only a friend can be renamed: another user is refused.
            bool renamed = false;
            const quint64 stamp = nextStamp(me);
            for (ImPeerFriend& f : m_config.friends) {
                // The friend to rename is named by the header's destination, not by the body.
                if (f.userId == me && f.friendId == h.destUserId) {
                    f.remarkName = QString::fromStdString(req.remark_name());
                    f.timestamp = stamp;
                    renamed = true;
                }
            }
            reply(session, h, renamed ? 0 : 1, {});
            // The renaming client takes the new name with its next sync.
            if (renamed) pushFriendListChange(me);
            return;
        }
        case ImCommand::FriendGetList: {
            Im::User::FriendGetListReq req;
            Im::User::FriendGetListRsp rsp;
            rsp.set_number1(0);
            if (parse(&req, body) && req.page_size() > 0) {
                quint32 index = 0;
                // Pages count from 0: page 1 of size 50 covers matching rows 50 to 99. The cast
                // comes first so that the product is not cut to 32 bits.
                const quint64 first = quint64(req.page_index()) * req.page_size();
                for (const ImPeerFriend& f : m_config.friends) {
                    // A first sync takes all the user's rows; a later one takes those with a stamp
                    // above the client's. Skipped rows do not raise index, so pages count matching
                    // rows only.
                    if (f.userId != me || (req.first_sync() == 0 && f.timestamp <= req.timestamp())) continue;
                    if (index >= first && index < first + req.page_size()) {
                        rsp.add_friend_info()->ParseFromString(friendInfo(me, f).toStdString());
                    }
                    ++index;
                }
            }
            reply(session, h, 0, bytesOf(rsp));
            return;
        }
        case ImCommand::GroupCreate: {
            Im::User::GroupCreateRsp rsp;
            rsp.set_number2(1);
            reply(session, h, 0, bytesOf(rsp));
            return;
        }
        case ImCommand::GroupGetInfo: {
            Im::User::GroupGetInfoReq req;
            Im::User::GroupGetInfoRsp rsp;
            parse(&req, body);
            rsp.mutable_group_info()->set_group_id(req.group_id());
            reply(session, h, 0, bytesOf(rsp));
            return;
        }
        case ImCommand::GroupGetMember: {
            Im::User::GroupGetMemberReq req;
            Im::User::GroupGetMemberRsp rsp;
            parse(&req, body);
            rsp.set_group_id(req.group_id());
            reply(session, h, 0, bytesOf(rsp));
            return;
        }
        case ImCommand::GroupGetList:
            reply(session, h, 0, bytesOf(Im::User::GroupGetListRsp()));
            return;
        case ImCommand::ChatMsg: {
            Im::User::IMMsgData msg;
            if (!parse(&msg, body)) {
                reply(session, h, 1, {});
                return;
            }
            // Time and sender are set here, whatever the client wrote, so a message always carries
            // the user of its session.
            msg.set_msg_time(static_cast<quint64>(QDateTime::currentSecsSinceEpoch()));
            msg.set_src_user_id(me);
            const QByteArray stored = storeMessage(msg);
            // The sender gets the stored message back and learns its id and time from it, before
            // an automatic answer can reach it.
            reply(session, h, 0, stored);
            if (msg.dest_user_id() != 0) push(msg.dest_user_id(), ImCommand::ChatMsgPush, stored);
            if (msg.dest_user_id() != 0 && msg.msg_source() == 0 && m_config.answering.contains(msg.dest_user_id()))
                injectMessage(msg.dest_user_id(), me, "Re: " + QString::fromStdString(msg.msg_content()));
            if (msg.dest_user_id() == 0 && msg.msg_type() == 256) {  // meeting invitation
                // An invitation goes to each invitee, addressed to them.
                Im::User::MeetingInviteReq invite;
                if (invite.ParseFromString(msg.msg_content())) {
                    // The copies keep the id of the stored invitation but are not stored for the
                    // invitees. An invitee who is not signed in gets nothing, now or through the
                    // unread list.
                    for (quint64 invitee : invite.invitee_id()) {
                        Im::User::IMMsgData copy = msg;
                        copy.set_dest_user_id(invitee);
                        push(invitee, ImCommand::ChatMsgPush, bytesOf(copy));
                    }
                }
            }
            return;
        }
        case ImCommand::GetUnreadMsg: {
            Im::User::MsgGetUnreadRsp rsp;
            const auto mine = m_unread.value(me);
            for (auto it = mine.begin(); it != mine.end(); ++it) {
                if (it.value().count == 0) continue;
                Im::User::IMUnreadData* entry = rsp.add_unread_data();
                entry->set_new_msg_count(it.value().count);
                entry->mutable_last_msg()->ParseFromString(it.value().last.toStdString());
            }
            reply(session, h, 0, bytesOf(rsp));
            return;
        }
        case ImCommand::SetUnreadMsgRead: {
            Im::User::MsgSetUnreadReq req;
            // dest_id is the other side as the reader sees it, which matches the sender's id under
            // which storeMessage counted. A body that cannot be parsed changes nothing but is
            // still answered with status 0.
            if (parse(&req, body)) m_unread[me].remove({req.msg_source(), req.dest_id()});
            reply(session, h, 0, {});
            return;
        }
        case ImCommand::GetChatMsg: {
            Im::User::MsgGetMsgReq req;
            Im::User::IMMsgDataList rsp;
            if (parse(&req, body)) {
                // A made-up message lets convKey find the conversation, so that reading and
                // storing share one rule for the key.
                Im::User::IMMsgData probe;
                probe.set_msg_source(req.msg_source());
                probe.set_group_id(req.dest_id());
                probe.set_src_user_id(me);
                probe.set_dest_user_id(req.dest_id());
                const QMap<quint64, QByteArray> conv = m_history.value(convKey(probe));
                // Walks from the newest id down. max_msg_id is included, and 0 means no upper
                // bound: with ids 1 to 5, a maximum of 4 and a count of 2, the reply holds 4 and
                // then 3.
                for (auto it = conv.end(); it != conv.begin();) {
                    --it;
                    if (req.max_msg_id() != 0 && it.key() > req.max_msg_id()) continue;
                    if (static_cast<quint32>(rsp.msg_data_size()) >= req.msg_count()) break;
                    rsp.add_msg_data()->ParseFromString(it.value().toStdString());
                }
            }
            reply(session, h, 0, bytesOf(rsp));
            return;
        }
        case ImCommand::GetNotifyMsg:
            reply(session, h, 0, bytesOf(Im::User::IMMsgDataList()));
            return;
        // These are acknowledged without any effect: no state is kept that a later query could
        // show.
        case ImCommand::ModifyUserInfo:
        case ImCommand::GroupDelete:
        case ImCommand::GroupModifyMember:
        case ImCommand::GroupModifyInfo:
        case ImCommand::MeetingCreate:
        case ImCommand::MeetingDelete:
        case ImCommand::MeetingModifyMember:
            reply(session, h, 0, {});
            return;
        default:
            // No reply is sent, so the client sees silence and not a refusal.
            log(QString("unknown command 0x%1").arg(h.commandId, 0, 16));
            return;
    }
}

// Echoes the request's package id and user ids, by which the client can match the answer to its
// request.
void ImPeer::reply(Session* session, const Im::ImPkgHeader& request, qint16 status, const QByteArray& body) {
    const QByteArray bytes = frame(ImCommand::replyOf(request.commandId), request.packageId, request.userId,
                                   request.destUserId, status, body);
    // Counts down, so with 2 the next two replies vanish and the third goes out. The request has
    // already taken effect by then.
    if (m_shaping.dropReplies > 0) {
        --m_shaping.dropReplies;
        return;
    }
    writeShaped(session, bytes, true);
    if (m_shaping.repeatReplies) writeShaped(session, bytes, true);
}

// Pushes have package id 0, as they answer no request. Nothing is queued for a user who is not
// signed in.
void ImPeer::push(quint64 userId, quint16 command, const QByteArray& body) {
    Session* s = sessionOf(userId);
    if (!s) return;
    writeShaped(s, frame(command, 0, userId, 0, 0, body), false);
}

// The room travels as a serialized Meeting2Info inside the message content. The notice is not
// stored, so it appears in neither history nor unread counts.
void ImPeer::pushMeetingNotice(quint64 toUserId, int msgType, quint64 roomId) {
    Im::User::Meeting2Info info;
    info.set_room_id(roomId);
    Im::User::IMMsgData msg;
    msg.set_msg_type(msgType);
    msg.set_msg_content(info.SerializeAsString());
    push(toUserId, ImCommand::ChatMsgPush, bytesOf(msg));
}

// Opens a plain text port through which another process can trigger notices, one per line:
// "meeting 1024 77 5" sends type 1024 for room 77 to user 5. A bad line is skipped, and no line is
// answered.
bool ImPeer::startEvents(quint16 port) {
    if (!m_events.listen(QHostAddress::LocalHost, port)) return false;
    connect(&m_events, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_events.nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                // Several lines may arrive in one read, and the signal may not come again for
                // those already buffered. A last line without its end stays in the buffer for the
                // next read.
                while (socket->canReadLine()) {
                    const QList<QByteArray> words = socket->readLine(256).trimmed().split(' ');
                    bool ok[3] = {false, false, false};
                    if (words.size() != 4 || words[0] != "meeting") continue;
                    const int type = words[1].toInt(&ok[0]);
                    const quint64 roomId = words[2].toULongLong(&ok[1]);
                    const quint64 userId = words[3].toULongLong(&ok[2]);
                    if (ok[0] && ok[1] && ok[2] && type >= 1024 && type <= 1030)
                        pushMeetingNotice(userId, type, roomId);
                }
                // A line longer than any notice is no notice: the sender is cut off.
                if (socket->bytesAvailable() > 256) socket->abort();
            });
        }
    });
    return true;
}

quint16 ImPeer::eventsPort() const { return m_events.serverPort(); }

// Only sends the notice: the session stays signed in and connected, unlike the one replaced at
// login.
void ImPeer::pushKick(quint64 userId, int resultCode) {
    Im::User::UserKickReq kick;
    kick.set_result_code(resultCode);
    push(userId, ImCommand::KickPush, bytesOf(kick));
}

void ImPeer::pushPresence(quint64 toUserId, quint64 userId, int ustate) {
    Im::User::UserStateInfos infos;
    auto* s = infos.add_state_info();
    s->set_userid(userId);
    s->set_ustate(ustate);
    push(toUserId, ImCommand::UserStatePush, bytesOf(infos));
}

void ImPeer::pushFriendListChange(quint64 toUserId) {
    Im::User::IMMsgData msg;
    msg.set_msg_type(769);
    push(toUserId, ImCommand::ChatMsgPush, bytesOf(msg));
}

// Sends bytes as they are, without a header, so a test can send broken packages. Reordering,
// joining and delay are passed over; splitting still applies.
void ImPeer::sendRaw(quint64 userId, const QByteArray& bytes) {
    if (Session* s = sessionOf(userId)) writeNow(s->socket, bytes);
}

void ImPeer::cutAll() {
    for (auto& s : m_sessions) {
        if (s->socket) s->socket->abort();
    }
    m_sessions.clear();
}

// Applies the shaping in a fixed order: reorder, join, delay, then split in writeNow. Pushes skip
// reordering and delay, so a push can overtake a delayed reply.
void ImPeer::writeShaped(Session* session, const QByteArray& bytes, bool isReply) {
    QPointer<QTcpSocket> socket = session->socket;
    QByteArray out = bytes;
    if (isReply && m_shaping.reorderReplies) {
        // Replies go out in swapped pairs: A waits, and when B comes the write is B followed by A.
        // A lone reply stays held until another one follows.
        if (session->reorderPending.isEmpty()) {
            session->reorderPending = bytes;
            return;
        }
        out = bytes + session->reorderPending;
        session->reorderPending.clear();
    }
    if (m_shaping.joinCount > 1) {
        // Waits for joinCount pieces and sends them as one write. A swapped pair counts as one
        // piece, so reordering with a joinCount of 2 sends four replies together. No timer
        // releases a batch that stays short.
        session->held.append(out);
        if (session->held.size() < m_shaping.joinCount) return;
        out = session->held.join();
        session->held.clear();
    }
    if (m_shaping.delayMs > 0 && isReply) {
        // The timer holds the socket and not the session, which may be freed before it fires;
        // writeNow does nothing when the socket is gone by then.
        QTimer::singleShot(m_shaping.delayMs, this, [this, socket, out] { writeNow(socket, out); });
        return;
    }
    writeNow(socket, out);
}

void ImPeer::writeNow(const QPointer<QTcpSocket>& socket, const QByteArray& bytes) {
    if (!socket) return;
    if (m_shaping.splitBytes > 0) {
        writeSplit(socket, bytes, 0);
        return;
    }
    socket->write(bytes);
    socket->flush();
}

// One piece per event-loop turn, so that the pieces reach the client apart.
void ImPeer::writeSplit(const QPointer<QTcpSocket>& socket, const QByteArray& bytes, int at) {
    // Checked on every turn, since the socket may have been deleted while the timer ran.
    if (!socket || at >= bytes.size()) return;
    // Ten bytes with splitBytes 4 go out as 4, 4 and 2. If splitting is turned off between turns,
    // the rest goes out in one piece.
    const int n = qMin(m_shaping.splitBytes > 0 ? m_shaping.splitBytes : bytes.size(), bytes.size() - at);
    socket->write(bytes.constData() + at, n);
    socket->flush();
    if (at + n < bytes.size()) {
        QTimer::singleShot(1, this, [this, socket, bytes, at, n] { writeSplit(socket, bytes, at + n); });
    }
}
