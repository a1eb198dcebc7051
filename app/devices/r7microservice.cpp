#include "devices/r7microservice.h"

#include <QDebug>
#include <QHash>
#include <QTcpSocket>

#include "devices/meetingstator.h"
#include "shell/cvllanguagemanager.h"
#include "shell/logcategories.h"
#include "shell/velmoratrace.h"
#include "shell/vlpublicfunc.h"
#include "shell/vlsignaler.h"
#include "vlclock/vldelaytimer.h"

namespace R7 {

// The object's state. The socket and the timers are children of the owner;
// the pending requests' timers belong to their entries.
struct R7MicroServicePrivate {
    struct Pending {
        quint16 replyCommand = 0;
        std::unique_ptr<VLDelayTimer> timer;
    };

    explicit R7MicroServicePrivate(R7MicroService* o) : owner(o) {}

    R7MicroService* owner;
    // All bits set: no device.
    quint64 r7id = 0;
    quint32 serverId = 0;
    quint32 sessionId = 0;
    QString checkCode;
    quint64 userId = 0;
    int clientType = 3;
    int requestTimeout = 30000;
    // By packet id; each entry's timer reports the time-out.
    QHash<quint32, std::shared_ptr<Pending>> pending;
    int heartbeatInterval = 150000;
    int reconnectInterval = 3000;
    int port = -1;
    QString host;
    bool closing = false;
    QTcpSocket* socket = nullptr;
    VLDelayTimer* heartbeat = nullptr;
    VLDelayTimer* reconnect = nullptr;
    VLDelayTimer* lostNotice = nullptr;
    R7MicroService::ServerCallHandler serverCall;
    std::function<void(bool)> connectedState;
    std::function<void(quint64)> restoreControl;
    R7CallbackContainer dispatch;
    R7FrameReader reader{R7PkgHeaderCodec::kMaxBodyLength};
};

R7MicroService::R7MicroService() : d(std::make_unique<R7MicroServicePrivate>(this)) {
    d->socket = new QTcpSocket(this);
    d->heartbeat = new VLDelayTimer(this);
    d->reconnect = new VLDelayTimer(this);
    d->lostNotice = new VLDelayTimer(this);
    d->lostNotice->setSingleShot(true);
    connect(d->socket, &QTcpSocket::connected, this, &R7MicroService::slot_connected);
    connect(d->socket, &QTcpSocket::disconnected, this, &R7MicroService::slot_disConnected);
    connect(d->heartbeat, &VLDelayTimer::timeout, this, &R7MicroService::slot_heartBeat);
    connect(d->socket, &QTcpSocket::readyRead, this, &R7MicroService::slot_readyRead);
    connect(d->socket, &QAbstractSocket::errorOccurred, this, &R7MicroService::slot_error);
    connect(d->socket, &QAbstractSocket::stateChanged, this,
            [](QAbstractSocket::SocketState s) { qCDebug(velmoraTrace) << "R7 serve state change: " << s; });
    connect(d->reconnect, &VLDelayTimer::timeout, this, &R7MicroService::reconnectStep);
    // Announced only while the line is still down when the delay ends.
    connect(d->lostNotice, &VLDelayTimer::timeout, this, [this] {
        if (d->socket->state() != QAbstractSocket::ConnectedState) emit VLSignaler::getInstance()->sig_r7lostConnect();
    });
}

R7MicroService::~R7MicroService() {
    d->closing = true;
    d->pending.clear();
    d->socket->disconnect(this);
    d->socket->abort();
}

void R7MicroService::setR7Id(quint64 id) { d->r7id = id; }
quint64 R7MicroService::r7Id() const { return d->r7id; }
void R7MicroService::setServerId(quint32 id) { d->serverId = id; }
quint32 R7MicroService::serverId() const { return d->serverId; }
void R7MicroService::setSessionId(quint32 id) { d->sessionId = id; }
quint32 R7MicroService::sessionId() const { return d->sessionId; }
void R7MicroService::setCheckCode(const QString& code) { d->checkCode = code; }
QString R7MicroService::checkCode() const { return d->checkCode; }
void R7MicroService::setUserId(quint64 id) { d->userId = id; }
quint64 R7MicroService::userId() const { return d->userId; }
void R7MicroService::setServerCallHandler(ServerCallHandler handler) { d->serverCall = std::move(handler); }
void R7MicroService::setConnectedStateHandler(std::function<void(bool)> handler) {
    d->connectedState = std::move(handler);
}
void R7MicroService::setRestoreControlHandler(std::function<void(quint64)> handler) {
    d->restoreControl = std::move(handler);
}
void R7MicroService::setRequestTimeout(int ms) { d->requestTimeout = ms; }
void R7MicroService::setHeartbeatInterval(int ms) { d->heartbeatInterval = ms; }
void R7MicroService::setReconnectInterval(int ms) { d->reconnectInterval = ms; }
qint64 R7MicroService::bufferedBytes() const { return d->reader.buffered(); }
int R7MicroService::pendingRequests() const { return d->pending.size(); }
R7CallbackContainer& R7MicroService::dispatch() { return d->dispatch; }

QAbstractSocket::SocketState R7MicroService::socketState() const { return d->socket->state(); }

void R7MicroService::setServiceAddress(const QString& host, int port) {
    d->host = host;
    d->port = port;
}

void R7MicroService::connectService(int clientType) {
    d->clientType = clientType;
    if (d->socket->state() == QAbstractSocket::ConnectedState) return;
    qCDebug(velmoraTrace) << "r7 connecting...";
    d->socket->abort();
    d->reader.reset();
    d->socket->connectToHost(d->host, static_cast<quint16>(d->port));
}

// ---- writing ---------------------------------------------------------------

bool R7MicroService::write(quint16 command, quint32 packetid, const QByteArray& body) {
    R7PkgHeader h;
    h.command = command;
    h.packetid = packetid;
    h.r7id = d->r7id;
    const QByteArray packet = R7PkgHeaderCodec::packet(h, body);
    // Before the connection attempt opens the socket, a write would warn.
    const qint64 written = d->socket->isOpen() ? d->socket->write(packet) : -1;
    qCDebug(velmoraTrace) << "request data length ==" << written;
    if (written == -1) {
        qCWarning(lcMeeting, " ----ERROR: --- request data length == -1");
        return false;
    }
    auto pending = std::make_shared<R7MicroServicePrivate::Pending>();
    pending->replyCommand = static_cast<quint16>(command + 1);
    pending->timer = std::make_unique<VLDelayTimer>();
    pending->timer->setSingleShot(true);
    pending->timer->setTimerType(Qt::CoarseTimer);
    connect(pending->timer.get(), &VLDelayTimer::timeout, this, [this, packetid] { onRequestTimeout(packetid); });
    pending->timer->start(d->requestTimeout);
    d->pending.insert(packetid, pending);
    return true;
}

template <class Cb, class Add>
bool R7MicroService::send(quint16 command, Cb cb, Add add, const google::protobuf::MessageLite* msg, bool deviceTest) {
    if (deviceTest && d->r7id == kNoDevice) return false;
    QByteArray body;
    if (msg) {
        body.resize(static_cast<int>(msg->ByteSizeLong()));
        msg->SerializeWithCachedSizesToArray(reinterpret_cast<uint8_t*>(body.data()));
    }
    const quint32 packetid = (d->dispatch.*add)(std::move(cb));
    if (!write(command, packetid, body)) {
        // Nothing will answer it: the registration goes at once.
        d->dispatch.remove(packetid);
        return false;
    }
    return true;
}

bool R7MicroService::userLogin(StatusCallback cb) {
    User::UserLoginReq req;
    req.set_client_type(static_cast<Base::R7ClientType>(d->clientType));
    return send(256, std::move(cb), &R7CallbackContainer::addStatusCallback, &req, false);
}

bool R7MicroService::getR7Control(R7CallbackContainer::ControlCallback cb) {
    if (d->r7id == kNoDevice) return false;
    User::GetR7ControlReq req;
    req.set_r7id(d->r7id);
    req.set_pre_session(d->sessionId);
    req.set_pre_server(d->serverId);
    req.set_check_code(d->checkCode.toStdString());
    req.set_mac(VLPublicFunc::getInstance()->localMacAddress().toStdString());
    req.set_userid(d->userId);
    // The check code and the MAC address are never logged.
    qCDebug(velmoraTrace) << "GetR7ControlReq pre_server:" << req.pre_server();
    qCDebug(velmoraTrace) << "GetR7ControlReq pre_session:" << req.pre_session();
    return send(272, std::move(cb), &R7CallbackContainer::addGetR7ControlCallback, &req);
}

bool R7MicroService::dropR7Control(StatusCallback cb) {
    User::DropR7ControlReq req;
    req.set_r7id(d->r7id);
    return send(274, std::move(cb), &R7CallbackContainer::addStatusCallback, &req);
}

bool R7MicroService::inviteR7Control(StatusCallback cb) {
    User::InviteR7ControlReq req;
    req.set_r7id(d->r7id);
    req.set_sessionid(0);
    req.set_serverid(0);
    return send(276, std::move(cb), &R7CallbackContainer::addStatusCallback, &req);
}

bool R7MicroService::joinMeeting(quint64 userId, quint32 meetingId, StatusCallback cb) {
    User::JoinMeetingReq req;
    req.set_userid(userId);
    req.set_meetingid(meetingId);
    return send(288, std::move(cb), &R7CallbackContainer::addStatusCallback, &req);
}

bool R7MicroService::leaveMeeting(quint32 meetingId, StatusCallback cb) {
    User::LeaveMeetingReq req;
    req.set_meetingid(meetingId);
    return send(290, std::move(cb), &R7CallbackContainer::addStatusCallback, &req);
}

bool R7MicroService::setVolume(int volume, StatusCallback cb) {
    User::SetVolumeReq req;
    req.set_volume(volume);
    return send(306, std::move(cb), &R7CallbackContainer::addStatusCallback, &req);
}

bool R7MicroService::setLayout(int layout, StatusCallback cb) {
    if (!Base::R7LayoutType_IsValid(layout)) return false;
    User::SetLayoutReq req;
    req.set_layout(static_cast<Base::R7LayoutType>(layout));
    return send(308, std::move(cb), &R7CallbackContainer::addStatusCallback, &req);
}

bool R7MicroService::switchWindow(int window, StatusCallback cb) {
    if (!Base::R7WindowType_IsValid(window)) return false;
    User::SwitchWindowReq req;
    req.set_window(static_cast<Base::R7WindowType>(window));
    return send(310, std::move(cb), &R7CallbackContainer::addStatusCallback, &req);
}

bool R7MicroService::syncChatMessage(qint64 time, const QString& content, const QString& fromName,
                                     const QString& toName, StatusCallback cb) {
    User::SyncChatMessageReq req;
    req.set_time(time);
    req.set_content(content.toStdString());
    req.set_from_name(fromName.toStdString());
    req.set_to_name(toName.toStdString());
    return send(312, std::move(cb), &R7CallbackContainer::addStatusCallback, &req);
}

bool R7MicroService::syncChatWindow(qint64 time, StatusCallback cb) {
    User::SyncChatWindowReq req;
    req.set_time(time);
    return send(314, std::move(cb), &R7CallbackContainer::addStatusCallback, &req);
}

bool R7MicroService::syncWhiteBoardWindow(int value, int x, int y, StatusCallback cb) {
    User::SyncWhiteBoardWindowReq req;
    req.set_value(value);
    req.set_x(x);
    req.set_y(y);
    return send(316, std::move(cb), &R7CallbackContainer::addStatusCallback, &req);
}

bool R7MicroService::getR7Info(R7CallbackContainer::InfoCallback cb) {
    return send(318, std::move(cb), &R7CallbackContainer::addGetR7InfoCallback, nullptr);
}

bool R7MicroService::syncR7State(int state, StatusCallback cb) {
    if (!Base::R7StateType_IsValid(state)) return false;
    User::SyncR7StateReq req;
    req.set_state(static_cast<Base::R7StateType>(state));
    return send(320, std::move(cb), &R7CallbackContainer::addStatusCallback, &req);
}

bool R7MicroService::toR7Tips(int type, int value, const QString& content, StatusCallback cb) {
    User::ToR7TipsReq req;
    req.set_type(type);
    req.set_value(value);
    req.set_content(content.toStdString());
    return send(322, std::move(cb), &R7CallbackContainer::addStatusCallback, &req);
}

bool R7MicroService::controlR7SoundVideo(bool open, int type, StatusCallback cb) {
    if (!Base::R7SoundVideoType_IsValid(type)) return false;
    User::ControlR7SoundVideo req;
    req.set_open(open);
    req.set_type(static_cast<Base::R7SoundVideoType>(type));
    return send(324, std::move(cb), &R7CallbackContainer::addStatusCallback, &req);
}

bool R7MicroService::getR7State(R7CallbackContainer::StateCallback cb) {
    return send(326, std::move(cb), &R7CallbackContainer::addGetR7StateCallback, nullptr);
}

bool R7MicroService::setR7Name(quint64 r7id, const QString& name, StatusCallback cb) {
    User::SetR7NameReq req;
    req.set_r7id(r7id);
    req.set_name(name.toStdString());
    return send(328, std::move(cb), &R7CallbackContainer::addStatusCallback, &req);
}

bool R7MicroService::getR7Name(R7CallbackContainer::NameCallback cb) {
    return send(330, std::move(cb), &R7CallbackContainer::addGetR7NameCallback, nullptr);
}

bool R7MicroService::setR7Resolution(const QString& resolution, R7CallbackContainer::ResolutionCallback cb) {
    User::SetR7ResolutionReq req;
    req.set_resolution(resolution.toStdString());
    return send(332, std::move(cb), &R7CallbackContainer::addSetR7ResolutionCallback, &req);
}

bool R7MicroService::setR7Timezone(const QString& timeZone, StatusCallback cb) {
    User::SetR7TimezoneReq req;
    req.set_timezone(timeZone.toStdString());
    return send(334, std::move(cb), &R7CallbackContainer::addStatusCallback, &req);
}

bool R7MicroService::setR7ZoomCamera(int scaling, int x, int y, int width, int height, StatusCallback cb) {
    User::SetR7ZoomCameraReq req;
    req.set_scaling(scaling);
    req.set_x(x);
    req.set_y(y);
    req.set_width(width);
    req.set_height(height);
    return send(336, std::move(cb), &R7CallbackContainer::addStatusCallback, &req);
}

bool R7MicroService::testR7Device(int type, StatusCallback cb) {
    User::TestR7DeviceReq req;
    req.set_type(type);
    return send(338, std::move(cb), &R7CallbackContainer::addStatusCallback, &req);
}

bool R7MicroService::setR7Device(int mic, int speaker, R7CallbackContainer::DeviceListCallback cb) {
    User::SetR7DeviceReq req;
    req.set_cur_mic(mic);
    req.set_cur_speaker(speaker);
    return send(340, std::move(cb), &R7CallbackContainer::addSetR7DeviceInfoListCallback, &req);
}

bool R7MicroService::getR7DeviceInfoList(R7CallbackContainer::DeviceListCallback cb) {
    return send(342, std::move(cb), &R7CallbackContainer::addGetR7deviceInfoListCallback, nullptr);
}

bool R7MicroService::setR7VideoInfo(bool show, StatusCallback cb) {
    User::SetR7VideoInfoReq req;
    req.set_show(show ? 1 : 0);
    return send(348, std::move(cb), &R7CallbackContainer::addStatusCallback, &req);
}

bool R7MicroService::request260(StatusCallback cb) {
    return send(260, std::move(cb), &R7CallbackContainer::addStatusCallback, nullptr);
}

bool R7MicroService::request262(StatusCallback cb) {
    return send(262, std::move(cb), &R7CallbackContainer::addStatusCallback, nullptr);
}

bool R7MicroService::request304(StatusCallback cb) {
    return send(304, std::move(cb), &R7CallbackContainer::addStatusCallback, nullptr);
}

// ---- time-outs and reading -------------------------------------------------

void R7MicroService::onRequestTimeout(quint32 packetid) {
    const auto it = d->pending.find(packetid);
    if (it == d->pending.end()) return;
    const quint16 command = it.value()->replyCommand;
    // The timer is deleted later: this runs inside its timeout signal.
    it.value()->timer.release()->deleteLater();
    d->pending.erase(it);
    R7PkgHeader h;
    h.status = 1;
    h.packetid = packetid;
    h.command = command;
    qCDebug(velmoraTrace) << "R7 request timeout,pkgHeader.packetid=" << packetid << " pkgHeader.command=" << command
                          << " pkgHeader.status=" << h.status;
    d->dispatch.call(h, std::string_view());
    // Requests whose replies are never routed (320, 322) leave no entry.
    d->dispatch.remove(packetid);
}

void R7MicroService::forget(quint32 packetid) {
    // The answered request's timer stops with it.
    d->pending.remove(packetid);
}

void R7MicroService::setConnected(bool up) {
    if (d->connectedState) d->connectedState(up);
}

void R7MicroService::slot_readyRead() {
    qCDebug(velmoraTrace) << "r7 reading...";
    d->heartbeat->start(d->heartbeatInterval);
    setConnected(true);
    char chunk[16 * 1024];
    while (d->socket->bytesAvailable() > 0) {
        const qint64 n = d->socket->read(chunk, sizeof chunk);
        if (n <= 0) break;
        receiveBytes(chunk, n);
    }
}

void R7MicroService::receiveBytes(const char* data, qint64 size) {
    qint64 at = 0;
    while (at < size) {
        R7FrameReader::FrameView frame;
        at += d->reader.next(data + at, size - at, &frame);
        if (d->reader.failed()) {
            qCWarning(lcMeeting) << "R7 packet announces" << d->reader.rejectedLength()
                                 << "body bytes, over the limit; line reset";
            d->reader.reset();
            // The stream cannot be followed past a broken header: start over.
            if (d->socket->state() != QAbstractSocket::UnconnectedState) d->socket->abort();
            return;
        }
        if (frame.complete) dispatchPacket(frame.header, frame.body);
    }
}

bool R7MicroService::filterIfServerCall(const R7PkgHeader& h, std::string_view body) {
    if (h.packetid != 0 || (h.command != 273 && h.command != 276)) return false;
    qCDebug(velmoraTrace) << "filterIfServerCall " << h.packetid << h.command;
    if (d->serverCall) d->serverCall(h, QByteArray(body.data(), static_cast<int>(body.size())));
    return true;
}

void R7MicroService::dispatchPacket(const R7PkgHeader& h, std::string_view body) {
    forget(h.packetid);
    if (filterIfServerCall(h, body)) return;
    if (!d->dispatch.call(h, body)) {
        qCDebug(velmoraTrace).noquote() << "call response callback fail, header is " << R7PkgHeaderCodec::dump(h);
    }
}

// ---- connection ------------------------------------------------------------

void R7MicroService::slot_heartBeat() {
    send(2, StatusCallback([this](R7ResponeStatus status) {
             if (status == R7_RESPONSE_SUCCESS) return;
             // No answer on a socket that looks connected: it is half-open.
             // Start over; the reconnection logs in again.
             qCWarning(lcMeeting, "R7 heartbeat failed; reconnecting");
             d->socket->abort();
             d->reader.reset();
             startReconnect();
             d->socket->connectToHost(d->host, static_cast<quint16>(d->port));
         }),
         &R7CallbackContainer::addStatusCallback, nullptr, false);
}

void R7MicroService::relogin() {
    userLogin([this](R7ResponeStatus status) {
        if (status == R7_RESPONSE_SUCCESS) {
            d->reconnect->stop();
            if (MeetingStator::getInstance()->isR7Meeting()) {
                qCDebug(velmoraTrace) << "start get R7 control";
                if (d->restoreControl) d->restoreControl(d->r7id);
            }
        } else if (status == R7_RESPONSE_KICKED) {
            emit error(CVLLanguageManager::getInstance()->text("VL10026", QStringLiteral("Bramble用户被踢")));
        } else {
            emit error(CVLLanguageManager::getInstance()->text("VL10027", QStringLiteral("Bramble登录失败")));
        }
    });
}

void R7MicroService::startReconnect() {
    if (!d->reconnect->isActive()) d->reconnect->start(d->reconnectInterval);
}

void R7MicroService::reconnectStep() {
    qCDebug(velmoraTrace) << "reconnect r7 server";
    if (d->socket->state() == QAbstractSocket::UnconnectedState) {
        d->reader.reset();
        d->socket->connectToHost(d->host, static_cast<quint16>(d->port));
    }
    if (d->socket->state() == QAbstractSocket::ConnectedState) {
        d->reconnect->stop();
        relogin();
    }
}

void R7MicroService::slot_connected() {
    qCDebug(velmoraTrace) << "r7 connected...";
    setConnected(true);
    d->heartbeat->start(d->heartbeatInterval);
}

void R7MicroService::slot_disConnected() {
    qCDebug(velmoraTrace) << "r7 disconnected...";
    if (d->closing) {
        d->socket->close();
        return;
    }
    if (!d->lostNotice->isActive()) d->lostNotice->start(d->reconnectInterval);
    setConnected(false);
    startReconnect();
}

void R7MicroService::slot_error(QAbstractSocket::SocketError e) {
    qCDebug(lcMeeting) << "R7 serve error: " << e << "," << d->socket->errorString();
    emit error(d->socket->errorString());
    startReconnect();
}

}  // namespace R7
