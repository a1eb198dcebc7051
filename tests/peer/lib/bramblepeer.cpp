/*
 * Plays a device server on the loopback address for clients that speak the R7 packet protocol.
 * Bytes from a socket go through the session's frame reader to handle(), which records the
 * request, reads or changes the device records and answers through reply(). Answers and pushes
 * then pass the m_shaping settings, which can drop, hold, repeat, join or split them, so that a
 * client can be tried against awkward delivery. Device records and the control grant are shared by
 * the connections, so a change made through one is seen by the others. The configuration must be
 * parsed before the peer is built from it.
 */
#include "bramblepeer.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTimer>

#include "R7.User.pb.h"
#include "peerproto.h"

using peerproto::bytesOf;
using peerproto::parse;

// State of one connection: the reader keeps an incomplete frame between reads, and joined collects
// packets until writeShaped() has enough for one write.
struct BramblePeer::Session {
    QPointer<QTcpSocket> socket;
    R7::R7FrameReader reader{R7::R7PkgHeaderCodec::kMaxBodyLength};
    QList<QByteArray> joined;
};

// ---- configuration ---------------------------------------------------------

bool BramblePeerConfig::Load(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = "cannot read " + path;
        return false;
    }
    return Parse(file.readAll(), error);
}

// Devices are appended one by one, so after a failure those before the bad entry are still in the
// list. A missing "devices" key gives no devices and still succeeds.
bool BramblePeerConfig::Parse(const QByteArray& json, QString* error) {
    QJsonParseError jsonError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &jsonError);
    if (!doc.isObject()) {
        *error = "not a JSON object: " + jsonError.errorString();
        return false;
    }
    auto kinds = [](const QJsonValue& v, QVector<int>* out) {
        for (const QJsonValue& k : v.toArray()) {
            // toInt(-1) gives -1 for a number with a fraction as well, so 1.5 is refused like -1.
            // A missing list has no elements and passes as empty.
            if (!k.isDouble() || k.toInt(-1) < 0) return false;
            out->append(k.toInt());
        }
        return true;
    };
    for (const QJsonValue& v : doc.object().value("devices").toArray()) {
        const QJsonObject o = v.toObject();
        BramblePeerDevice d;
        // Ids above 2^53 do not survive a JSON number; the text form is read too.
        bool ok = false;
        // As text, 9007199254740993 is read exactly; as a JSON number it would become
        // 9007199254740992.
        const QJsonValue id = o.value("id");
        d.id = id.isString() ? id.toString().toULongLong(&ok) : static_cast<quint64>(id.toDouble(-1));
        // The limit 9e15 lies just under 2^53 (about 9.007e15), so a numeric id accepted here was
        // not rounded as a large integer. An id that is neither text nor number leaves ok false.
        if (id.isDouble()) ok = id.toDouble(-1) > 0 && id.toDouble() < 9e15;
        d.owner = o.value("owner").toString();
        d.name = o.value("name").toString();
        // The default -1 lies outside the range checked below, so a missing state is refused;
        // volume works the same way.
        d.state = o.value("state").toInt(-1);
        d.checkCode = o.value("checkCode").toString();
        d.ip = o.value("ip").toString();
        d.volume = o.value("volume").toInt(-1);
        d.resolutions = o.value("resolutions").toString();
        // The first entry is the current resolution at the start: "1920x1080;1280x720" gives
        // "1920x1080".
        d.resolution = d.resolutions.section(';', 0, 0);
        if (!ok || d.id == 0 || d.id == UINT64_MAX || d.state < 0 || d.state > 4 || d.volume < 0 || d.volume > 100 ||
            !kinds(o.value("speakers"), &d.speakers) || !kinds(o.value("mics"), &d.mics)) {
            *error = "devices: bad id, state, volume or audio kinds";
            return false;
        }
        // value(0) gives the first kind, or 0 when the list is empty.
        d.curMic = d.mics.value(0);
        d.curSpeaker = d.speakers.value(0);
        devices.append(d);
    }
    return true;
}

// ---- server ----------------------------------------------------------------

BramblePeer::BramblePeer(BramblePeerConfig config, QObject* parent) : QObject(parent), m_config(std::move(config)) {
    connect(&m_server, &QTcpServer::newConnection, this, &BramblePeer::onNewConnection);
}

BramblePeer::~BramblePeer() {
    for (auto& s : m_sessions) {
        if (s->socket) {
            // abort() emits disconnected, which would run removeSession() and erase from
            // m_sessions during this loop, so the signals are cut first.
            s->socket->disconnect(this);
            s->socket->abort();
        }
    }
}

// Port 0 lets the system choose; port() then gives the real number.
bool BramblePeer::start(quint16 port) { return m_server.listen(QHostAddress::LocalHost, port); }

quint16 BramblePeer::port() const { return m_server.serverPort(); }

int BramblePeer::requestCount(quint16 command) const {
    int n = 0;
    for (const Request& r : m_requests) n += r.command == command;
    return n;
}

// Gives null for an unknown id. The pointer leads into the configuration's own list, so what is
// written through the non-const form lasts for later requests.
const BramblePeerDevice* BramblePeer::device(quint64 id) const {
    for (const BramblePeerDevice& d : m_config.devices) {
        if (d.id == id) return &d;
    }
    return nullptr;
}

BramblePeerDevice* BramblePeer::device(quint64 id) {
    for (BramblePeerDevice& d : m_config.devices) {
        if (d.id == id) return &d;
    }
    return nullptr;
}

QByteArray BramblePeer::packet(quint16 command, quint32 packetid, quint64 r7id, qint16 status, const QByteArray& body,
                               quint32 sessionid, quint32 serverid) {
    R7::R7PkgHeader h;
    h.command = command;
    h.packetid = packetid;
    h.r7id = r7id;
    h.status = status;
    h.sessionid = sessionid;
    h.serverid = serverid;
    return R7::R7PkgHeaderCodec::packet(h, body);
}

void BramblePeer::log(const QString& line) {
    if (m_log) m_log(line);
}

void BramblePeer::onNewConnection() {
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        auto session = std::make_unique<Session>();
        session->socket = socket;
        // The session stays at the same address when its unique_ptr moves into the list, so the
        // handlers below can hold this pointer until removeSession() destroys it.
        Session* raw = session.get();
        m_sessions.push_back(std::move(session));
        connect(socket, &QTcpSocket::readyRead, this, [this, raw] { onReadyRead(raw); });
        connect(socket, &QTcpSocket::disconnected, this, [this, raw] { removeSession(raw); });
    }
}

void BramblePeer::removeSession(Session* session) {
    for (auto it = m_sessions.begin(); it != m_sessions.end(); ++it) {
        if (it->get() == session) {
            if (session->socket) {
                // The split queue is keyed by the socket's address, which a later socket could get
                // again, so the entry goes before the socket does.
                m_splitQueue.remove(session->socket.data());
                // This runs inside the socket's own disconnected signal, so the deletion waits for
                // the event loop.
                session->socket->deleteLater();
            }
            m_sessions.erase(it);
            return;
        }
    }
}

void BramblePeer::onReadyRead(Session* session) {
    QPointer<QTcpSocket> socket = session->socket;
    const QByteArray bytes = socket->readAll();
    qint64 at = 0;
    while (at < bytes.size()) {
        // feed() reports how many bytes it took, and finished frames are taken out before the rest
        // is fed. One read may hold several frames, or only part of one.
        at += session->reader.feed(bytes.constData() + at, bytes.size() - at);
        if (session->reader.failed()) {
            log("packet over the limit; connection cut");
            // abort() emits disconnected, which destroys the session and its reader, so nothing of
            // the session may be touched after it.
            socket->abort();
            return;
        }
        while (session->reader.hasFrame()) {
            const R7::R7FrameReader::Frame f = session->reader.takeFrame();
            handle(session, f.header, f.body);
            if (!socket) return;
        }
    }
}

QByteArray BramblePeer::deviceList(const BramblePeerDevice& d) const {
    R7::User::R7DeviceInfoList list;
    for (int k : d.speakers) list.add_speakers(k);
    for (int k : d.mics) list.add_mics(k);
    list.set_cur_mic(d.curMic);
    list.set_cur_speaker(d.curSpeaker);
    return bytesOf(list);
}

void BramblePeer::handle(Session* session, const R7::R7PkgHeader& h, const QByteArray& body) {
    // Recorded before any shaping, so requestCount() also counts requests that are left unanswered
    // or refused.
    m_requests.push_back({h.command, h.packetid, h.r7id, body});
    if (m_shaping.silent) return;
    // A reply carries the request's command plus one, 272 being answered by 273, and the request's
    // packetid, by which the client can match it.
    const quint16 rc = static_cast<quint16>(h.command + 1);
    BramblePeerDevice* d = device(h.r7id);
    auto status = [&](qint16 s) { reply(session, packet(rc, h.packetid, h.r7id, s, {})); };
    // Commands 2 and 256 are spared and do not use up the count. A refused request returns before
    // the switch, so it changes no device.
    if (m_shaping.refuseReplies > 0 && h.command != 2 && h.command != 256) {
        --m_shaping.refuseReplies;
        return status(1);
    }
    switch (h.command) {
        case 2:
            status(0);
            return;
        case 256: {
            R7::User::UserLoginReq req;
            status(parse(&req, body) ? m_shaping.loginStatus : 1);
            return;
        }
        case 272: {
            R7::User::GetR7ControlReq req;
            R7::User::GetR7ControlRsp rsp;
            const bool parsed = parse(&req, body);
            // The device is the one named in the body, not the one in the packet header.
            BramblePeerDevice* target = parsed ? device(req.r7id()) : nullptr;
            rsp.set_r7id(parsed ? req.r7id() : h.r7id);
            if (!target) {
                rsp.set_state(R7::Base::R7_STATE_OFFLINE);
                reply(session, packet(rc, h.packetid, h.r7id, 1, bytesOf(rsp)));
                return;
            }
            rsp.set_state(static_cast<R7::Base::R7StateType>(target->state));
            // A client that shows the session and server numbers of the latest grant is taken for
            // its holder. 0 means none was given yet, so empty fields do not match.
            const bool sameGrant =
                m_grantSession != 0 && req.pre_session() == m_grantSession && req.pre_server() == m_grantServer;
            const bool codeOk = !target->checkCode.isEmpty() && req.check_code() == target->checkCode.toStdString();
            // States 0 and 4 refuse everyone; state 3, set by command 288, lets in only the holder
            // of the grant. The reply tells the state that stood in the way.
            if (target->state == 0 || target->state == 4 || (target->state == 3 && !sameGrant)) {
                reply(session, packet(rc, h.packetid, h.r7id, 1, bytesOf(rsp)));
                return;
            }
            // An empty check code in the configuration matches nothing, so such a device can be
            // had only with an existing grant.
            if (!codeOk && !sameGrant) {
                rsp.set_state(R7::Base::R7_STATE_FREE);
                reply(session, packet(rc, h.packetid, h.r7id, 1, bytesOf(rsp)));
                return;
            }
            // Both numbers come from one counter: if it stands at 100, the session is 100 and the
            // server 101. There is one grant for the whole peer, so a new one replaces the last,
            // even for another device. The numbers travel in the packet header.
            m_grantSession = m_nextGrant++;
            m_grantServer = m_nextGrant++;
            rsp.set_result_code(0);
            reply(session, packet(rc, h.packetid, h.r7id, 0, bytesOf(rsp), m_grantSession, m_grantServer));
            return;
        }
        case 288:
        case 290: {
            if (!d) return status(1);
            // 288 takes the device (state 3) and 290 frees it (state 1). The requester is answered
            // first; then every connection, its own included, gets the push.
            d->state = h.command == 288 ? 3 : 1;
            status(0);
            pushState(d->id, d->state);
            return;
        }
        case 306: {
            R7::User::SetVolumeReq req;
            if (!d || !parse(&req, body) || req.volume() < 0 || req.volume() > 100) return status(1);
            d->volume = req.volume();
            return status(0);
        }
        case 318: {
            if (!d) return status(1);
            R7::User::GetR7InfoRsp rsp;
            rsp.set_r7id(d->id);
            rsp.set_name(d->name.toStdString());
            rsp.set_resolution_list(d->resolutions.toStdString());
            rsp.set_resolution(d->resolution.toStdString());
            rsp.set_ip(d->ip.toStdString());
            rsp.set_state(static_cast<R7::Base::R7StateType>(d->state));
            rsp.set_volume(d->volume);
            rsp.set_cur_mic(d->curMic);
            rsp.set_cur_speaker(d->curSpeaker);
            reply(session, packet(rc, h.packetid, h.r7id, 0, bytesOf(rsp)));
            return;
        }
        // An unknown device is no error here: the status is 0, with valid false and state 0 in the
        // body.
        case 326: {
            R7::User::GetR7StateRsp rsp;
            rsp.set_r7id(h.r7id);
            rsp.set_valid(d != nullptr);
            rsp.set_state(static_cast<R7::Base::R7StateType>(d ? d->state : 0));
            reply(session, packet(rc, h.packetid, h.r7id, 0, bytesOf(rsp)));
            return;
        }
        case 328: {
            R7::User::SetR7NameReq req;
            BramblePeerDevice* named = parse(&req, body) ? device(req.r7id()) : nullptr;
            if (!named) return status(1);
            named->name = QString::fromStdString(req.name());
            return status(0);
        }
        case 330: {
            if (!d) return status(1);
            R7::User::GetR7NameRsp rsp;
            rsp.set_r7id(d->id);
            rsp.set_name(d->name.toStdString());
            reply(session, packet(rc, h.packetid, h.r7id, 0, bytesOf(rsp)));
            return;
        }
        case 332: {
            R7::User::SetR7ResolutionReq req;
            if (!d || !parse(&req, body)) return status(1);
            // The text is stored as sent, without a look at the device's resolution list, and sent
            // back in the reply.
            d->resolution = QString::fromStdString(req.resolution());
            R7::User::SetR7ResolutionRsp rsp;
            rsp.set_resolution(req.resolution());
            reply(session, packet(rc, h.packetid, h.r7id, 0, bytesOf(rsp)));
            return;
        }
        case 340: {
            R7::User::SetR7DeviceReq req;
            if (!d || !parse(&req, body)) return status(1);
            d->curMic = req.cur_mic();
            d->curSpeaker = req.cur_speaker();
            // The requester gets the new list as its reply and again as push 344, which goes to
            // all connections.
            reply(session, packet(rc, h.packetid, h.r7id, 0, deviceList(*d)));
            pushDeviceList(d->id);
            return;
        }
        case 342:
            if (!d) return status(1);
            reply(session, packet(rc, h.packetid, h.r7id, 0, deviceList(*d)));
            return;
        case 260:
        case 262:
        case 274:
        case 276:
        case 304:
        case 308:
        case 310:
        case 312:
        case 314:
        case 316:
        case 320:
        case 322:
        case 324:
        case 334:
        case 336:
        case 338:
        case 348:
            // These commands are acknowledged with an empty body and change nothing; only an
            // unknown device gives status 1.
            return status(d ? 0 : 1);
        default:
            log(QString("unknown command %1").arg(h.command));
            return;
    }
}

// The order matters: a dropped reply is neither held nor repeated. With repeatReplies and
// joinCount 2, both copies leave in one write.
void BramblePeer::reply(Session* session, const QByteArray& bytes) {
    if (m_shaping.dropReplies > 0) {
        --m_shaping.dropReplies;
        return;
    }
    if (m_shaping.holdReplies) {
        m_held.append({session->socket, bytes});
        return;
    }
    writeShaped(session, bytes);
    if (m_shaping.repeatReplies) writeShaped(session, bytes);
}

// Held replies go straight to writeNow(), so they are not joined or repeated, though they may be
// split. holdReplies itself stays as it is, and later replies are held again while it is set.
void BramblePeer::releaseHeld(bool reversed) {
    auto held = m_held;
    m_held.clear();
    if (reversed) std::reverse(held.begin(), held.end());
    for (const auto& p : held) writeNow(p.first, p.second);
}

// Pushes do not pass reply(), so they are not dropped, held or repeated; joining and splitting
// still apply.
void BramblePeer::broadcast(const QByteArray& bytes) {
    for (auto& s : m_sessions) writeShaped(s.get(), bytes);
}

void BramblePeer::pushState(quint64 r7id, int state, qint16 status) {
    R7::User::SyncR7StateReq push;
    push.set_state(static_cast<R7::Base::R7StateType>(state));
    // Packetid 0, because the push answers no request; the other pushes do the same.
    broadcast(packet(320, 0, r7id, status, bytesOf(push)));
}

void BramblePeer::pushDeviceList(quint64 r7id) {
    const BramblePeerDevice* d = device(r7id);
    if (d) broadcast(packet(344, 0, r7id, 0, deviceList(*d)));
}

void BramblePeer::pushSoundLevel(quint64 r7id, int level) {
    R7::User::R7SoundDigitalReq push;
    push.set_digital(level);
    broadcast(packet(346, 0, r7id, 0, bytesOf(push)));
}

void BramblePeer::serverCall(quint16 command, quint64 r7id, qint16 status) {
    broadcast(packet(command, 0, r7id, status, {}));
}

// Sends the bytes as given to each connection, past the joining but still subject to splitting.
void BramblePeer::sendRaw(const QByteArray& bytes) {
    for (auto& s : m_sessions) writeNow(s->socket, bytes);
}

void BramblePeer::cutAll() {
    for (auto& s : m_sessions) {
        if (s->socket) s->socket->abort();
    }
}

void BramblePeer::writeShaped(Session* session, const QByteArray& bytes) {
    QByteArray out = bytes;
    if (m_shaping.joinCount > 1) {
        session->joined.append(out);
        // With joinCount 3 the first two packets wait and the third sends all three in one write.
        // Pushes count too, and an incomplete group stays until more packets come.
        if (session->joined.size() < m_shaping.joinCount) return;
        out = session->joined.join();
        session->joined.clear();
    }
    writeNow(session->socket, out);
}

void BramblePeer::writeNow(const QPointer<QTcpSocket>& socket, const QByteArray& bytes) {
    if (!socket) return;
    if (m_shaping.splitBytes > 0) {
        writeSplit(socket, bytes, 0);
        return;
    }
    socket->write(bytes);
    socket->flush();
}

// One piece per event-loop turn, so that the pieces reach the client apart;
// later packets queue behind earlier ones.
void BramblePeer::writeSplit(const QPointer<QTcpSocket>& socket, const QByteArray& bytes, int) {
    QByteArray& queue = m_splitQueue[socket.data()];
    // Must be read before the bytes are added: a queue with content already has a drain under way,
    // and a second one would send its pieces too soon.
    const bool idle = queue.isEmpty();
    queue += bytes;
    if (idle) drainSplit(socket);
}

void BramblePeer::drainSplit(const QPointer<QTcpSocket>& socket) {
    if (!socket) return;
    QByteArray& queue = m_splitQueue[socket.data()];
    // With splitBytes 4 a packet of 10 bytes leaves as 4, 4 and 2. The lower bound of 1 keeps the
    // queue moving if splitBytes is set to 0 meanwhile.
    const int n = qMin(qMax(m_shaping.splitBytes, 1), queue.size());
    socket->write(queue.constData(), n);
    socket->flush();
    queue.remove(0, n);
    if (queue.isEmpty()) {
        m_splitQueue.remove(socket.data());
        return;
    }
    // With this as the context, the call is dropped if the peer is destroyed first; the captured
    // QPointer turns null if the socket is.
    QTimer::singleShot(0, this, [this, socket] { drainSplit(socket); });
}
