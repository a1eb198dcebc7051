/*
 * Frames requests onto one socket and pairs what comes back with the handlers waiting for it.
 * connectToHost() opens an attempt, request() writes a package and files its handler under the
 * packageId with a timer, and received bytes pass through readAvailable() and consume() to the
 * subclass's call(), which can claim the handler with takePending(). m_attemptActive makes the end
 * of an attempt count once, and m_generation tells loops further up the stack that their stream is
 * gone. Callbacks may drop the connection or delete the service, so code after them checks before
 * touching members.
 */
#include "im/networkservice.h"

#include <google/protobuf/message_lite.h>

#include <QPointer>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimerEvent>
#include <cstdarg>
#include <cstdio>

#include "im/impkgheadercodec.h"
#include "shell/logcategories.h"

namespace {
constexpr qint64 kReadChunk = 64 * 1024;
}

NetworkService::NetworkService(ImServiceContext context, QObject* parent)
    : QObject(parent), m_context(std::move(context)), m_socket(new QSslSocket(this)) {
    // Repeating, so continued silence signals again after each further period until bytes arrive
    // or the connection is dropped.
    m_heartbeatWatchdog.setSingleShot(false);
    connect(m_socket, &QTcpSocket::connected, this, [this] {
        // Over TLS the watchdog also bounds a handshake that never ends.
        restartHeartbeatWatchdog();
        // Over TLS a TCP connection is not yet usable; onEncrypted() emits the signal instead.
        if (!m_tlsAttempt) emit sig_hostConnected();
    });
    connect(m_socket, &QSslSocket::encrypted, this, &NetworkService::onEncrypted);
    connect(m_socket, QOverload<const QList<QSslError>&>::of(&QSslSocket::sslErrors), this,
            [this](const QList<QSslError>& errors) {
                // Not ignored: the socket ends the handshake and the attempt.
                for (const QSslError& e : errors) {
                    trace("NetworkService TLS: server certificate refused: %s\r\n", qPrintable(e.errorString()));
                }
            });
    connect(m_socket, &QTcpSocket::disconnected, this, &NetworkService::onSocketGone);
    connect(m_socket, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        emit sig_socketError(error);
        // A connection that was refused does not emit disconnected, so its end is noticed here. If
        // both signals come, the second finds m_attemptActive cleared and does nothing.
        if (m_socket->state() == QAbstractSocket::UnconnectedState) onSocketGone();
    });
    connect(m_socket, &QTcpSocket::readyRead, this, &NetworkService::slt_readRead);
    connect(&m_heartbeatWatchdog, &QTimer::timeout, this, &NetworkService::sig_loseHeartbeatTimeout);
}

QTcpSocket* NetworkService::socket() const { return m_socket; }

NetworkService::~NetworkService() {
    for (const Pending& p : qAsConst(m_pending)) killTimer(p.timerId);
    // The socket is a child object, destroyed by the QObject base after this class's members are
    // gone; a signal from it then would reach a half-destroyed service.
    m_socket->disconnect(this);
}

void NetworkService::connectToHost(const QString& host, quint16 port) {
    abortConnection(false);
    m_attemptActive = true;
    // Copied for the whole attempt, so a setTls() call during it affects only the next connection.
    m_tlsAttempt = m_tls.enabled;
    if (!m_tlsAttempt) {
        m_socket->connectToHost(host, port, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
        return;
    }
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!m_tls.caFile.isEmpty()) {
        const QList<QSslCertificate> extra = QSslCertificate::fromPath(m_tls.caFile, QSsl::Pem);
        if (extra.isEmpty()) {
            trace("NetworkService TLS: no certificate read from the CA file setting.\r\n");
        } else {
            // The extra certificates join the default ones; setting them alone would replace the
            // system's authorities.
            QList<QSslCertificate> all = ssl.caCertificates();
            all.append(extra);
            ssl.setCaCertificates(all);
        }
    }
    m_socket->setSslConfiguration(ssl);
    m_socket->connectToHostEncrypted(host, port, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
}

void NetworkService::onEncrypted() {
    if (!m_attemptActive || !m_tlsAttempt) return;
    // Only now, with the server checked, do the requests made meanwhile go out.
    const QByteArray held = std::move(m_held);
    m_held.clear();
    // Held requests are written before the signal, so they keep their order ahead of requests a
    // listener makes on hearing it.
    if (!held.isEmpty() && m_socket->write(held) == -1) {
        trace("NetworkService::request held requests could not be written.\r\n");
    }
    restartHeartbeatWatchdog();
    emit sig_hostConnected();
}

bool NetworkService::writeOut(const QByteArray& bytes) {
    if (m_tlsAttempt && !m_socket->isEncrypted()) {
        // Held bytes count as written: the request gets its packageId and its time-out already
        // runs during the handshake.
        m_held.append(bytes);
        return true;
    }
    return m_socket->write(bytes) != -1;
}

// Pending requests are left alone here; without a reply, their own timers end them.
void NetworkService::abortConnection(bool reportLoss) {
    ++m_generation;
    const bool wasActive = m_attemptActive;
    // Cleared before abort(), which can emit disconnected at once; onSocketGone() then returns
    // early and the loss is not reported twice.
    m_attemptActive = false;
    m_reader.reset();
    m_held.clear();
    m_heartbeatWatchdog.stop();
    m_socket->abort();
    // Emitted last, when all state is reset, so a listener may call connectToHost() straight away.
    if (reportLoss && wasActive) emit sig_hostDisconnected();
}

bool NetworkService::isConnected() const {
    return m_socket->state() == QAbstractSocket::ConnectedState && (!m_tlsAttempt || m_socket->isEncrypted());
}

void NetworkService::onSocketGone() {
    if (!m_attemptActive) return;
    m_attemptActive = false;
    // Stops a consume() or readAvailable() loop still running further up the stack from reading on
    // in the old stream.
    ++m_generation;
    m_reader.reset();
    m_held.clear();
    m_heartbeatWatchdog.stop();
    emit sig_hostDisconnected();
}

quint32 NetworkService::request(quint16 commandId, const google::protobuf::MessageLite* message, quint64 destUserId,
                                ReplyHandler handler) {
    const auto state = m_socket->state();
    // Requests are accepted from host lookup onwards. In other states the result is 0, no entry is
    // filed and the handler does not run.
    if (!m_attemptActive || (state != QAbstractSocket::HostLookupState && state != QAbstractSocket::ConnectingState &&
                             state != QAbstractSocket::ConnectedState)) {
        return 0;
    }
    size_t bodySize = 0;
    if (message) {
        bodySize = message->ByteSizeLong();
        // The limit for received bodies applies to sent ones too, and it keeps the size within the
        // quint32 cast for the header.
        if (bodySize > m_reader.maxBodyLength()) {
            qCWarning(lcIm, "serialize failed...");
            trace("NetworkService::request commandId = %d. serialize failed.\r\n", commandId);
            return 0;
        }
    }
    const quint32 packageId = m_nextPackageId;
    const quint64 userId = m_context.userId ? m_context.userId() : 0;
    QByteArray bytes;
    bytes.reserve(ImPkgHeaderCodec::kHeaderSize + static_cast<int>(bodySize));
    ImPkgHeaderCodec::writeHeader(
        ImPkgHeaderCodec::makeHeader(packageId, commandId, static_cast<quint32>(bodySize), userId, destUserId), &bytes);
    if (message && bodySize > 0) {
        // The body goes directly behind the header: with 38 header bytes and a 100-byte body the
        // array grows to 138 and out points at offset 38.
        bytes.resize(ImPkgHeaderCodec::kHeaderSize + static_cast<int>(bodySize));
        auto* out = reinterpret_cast<quint8*>(bytes.data() + ImPkgHeaderCodec::kHeaderSize);
        // Relies on the sizes cached by ByteSizeLong() above, so the message must not change in
        // between. A correct run ends exactly bodySize bytes after out.
        if (message->SerializeWithCachedSizesToArray(out) != out + bodySize) {
            qCWarning(lcIm, "serialize failed...");
            trace("NetworkService::request commandId = %d. serialize failed.\r\n", commandId);
            return 0;
        }
    }
    if (!writeOut(bytes)) {
        trace("NetworkService::request commandId = %d. request data length = -1.\r\n", commandId);
        return 0;
    }
    // One id per written request; 0 stays free to mean "nothing sent".
    m_nextPackageId = m_nextPackageId == 0xFFFFFFFFu ? 1 : m_nextPackageId + 1;
    Pending pending;
    // A reply carries the request's command plus one: request 10 waits for 11. The cast wraps
    // 65535 to 0.
    pending.replyCommandId = static_cast<quint16>(commandId + 1);
    pending.timerId = startTimer(m_requestTimeoutMs, Qt::CoarseTimer);
    pending.handler = std::move(handler);
    auto old = m_pending.find(packageId);
    if (old != m_pending.end()) {
        // Only after 2^32 requests; the older one can no longer be told apart.
        killTimer(old->timerId);
        m_pendingByTimer.remove(old->timerId);
        m_pending.erase(old);
    }
    // The two maps must stay in step: replies find a request by packageId, time-outs by timer id,
    // and both paths remove both entries.
    m_pendingByTimer.insert(pending.timerId, packageId);
    m_pending.insert(packageId, std::move(pending));
    return packageId;
}

bool NetworkService::takePending(quint32 packageId, quint16 replyCommandId, ReplyHandler* handler) {
    auto it = m_pending.find(packageId);
    // A matching packageId with another command leaves the request waiting, its timer still
    // running.
    if (it == m_pending.end() || it->replyCommandId != replyCommandId) return false;
    killTimer(it->timerId);
    m_pendingByTimer.remove(it->timerId);
    *handler = std::move(it->handler);
    m_pending.erase(it);
    return true;
}

void NetworkService::timerEvent(QTimerEvent* event) {
    const int timerId = event->timerId();
    auto byTimer = m_pendingByTimer.find(timerId);
    if (byTimer == m_pendingByTimer.end()) {
        QObject::timerEvent(event);
        return;
    }
    // QObject timers repeat, so without this the time-out would fire again.
    killTimer(timerId);
    const quint32 packageId = byTimer.value();
    m_pendingByTimer.erase(byTimer);
    // Both entries are gone before the handler runs, so it can send new requests without
    // disturbing the maps, and a late reply finds nothing to claim.
    Pending pending = m_pending.take(packageId);
    trace("NetworkService::timerEvent packageId = %u, commandId = %d.\r\n", packageId, pending.replyCommandId);
    QPointer<NetworkService> self(this);
    if (pending.handler) {
        Reply reply;
        reply.packageId = packageId;
        reply.commandId = pending.replyCommandId;
        reply.timeout = true;
        pending.handler(reply);
    }
    // The handler may have deleted the service; the signal is sent only if it still exists.
    if (self) emit sig_requestTimeout(packageId, pending.replyCommandId);
}

void NetworkService::slt_readRead() {
    // Any received bytes count as life, not just whole packages. This comes before reading because
    // an abort while reading stops the watchdog, and a later restart would leave it running
    // without a connection.
    restartHeartbeatWatchdog();
    readAvailable();
}

void NetworkService::readAvailable() {
    // Bytes already read are handed out before more are read; a callback that
    // re-enters the event loop leaves the rest to this loop.
    if (m_reading) return;
    QPointer<NetworkService> self(this);
    const quint64 generation = m_generation;
    // A body handed to call() may point into m_scratch; a nested read would overwrite it while the
    // handler still uses it.
    m_reading = true;
    while (m_socket->bytesAvailable() > 0) {
        if (m_scratch.size() < kReadChunk) m_scratch.resize(static_cast<int>(kReadChunk));
        const qint64 got = m_socket->read(m_scratch.data(), kReadChunk);
        if (got <= 0) break;
        if (!consume(m_scratch.constData(), got)) break;
        if (!self || generation != m_generation) break;
    }
    // After a callback deleted the service, this write would touch freed memory.
    if (self) m_reading = false;
}

void NetworkService::receiveBytes(const char* data, qint64 size) { consume(data, size); }

// Hands every complete package on, the body in place where it lies whole in
// `data`; false when the connection was dropped meanwhile (then nothing more
// of the old stream is read).
bool NetworkService::consume(const char* data, qint64 size) {
    QPointer<NetworkService> self(this);
    const quint64 generation = m_generation;
    qint64 at = 0;
    while (at < size) {
        ImFrameReader::FrameView frame;
        const qint64 taken = m_reader.next(data + at, size - at, &frame);
        // If the first call takes 50 of 100 bytes, the next starts at offset 50 with 50 left.
        at += taken;
        if (frame.complete) {
            call(frame.header, frame.body);
            // Checked before m_reader is used again, since call() may have deleted the service or
            // dropped the connection, which resets the reader.
            if (!self || generation != m_generation) return false;
        }
        if (m_reader.failed()) {
            // Traced first, because abortConnection() resets the reader. With the body refused,
            // the start of the next package is unknown, so the stream cannot go on.
            trace("NetworkService::slt_readRead ERROR: package length %u over the limit %u, connection dropped.\r\n",
                  m_reader.rejectedLength(), m_reader.maxBodyLength());
            abortConnection(true);
            return false;
        }
        // Without progress the loop would repeat the same call for ever.
        if (taken == 0) break;
    }
    return true;
}

void NetworkService::trace(const char* format, ...) {
    if (!m_context.trace) return;
    char buffer[512];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0) return;
    // vsnprintf returns the full length even when it cuts the text: for 600 characters the buffer
    // holds 511 and a terminator, so 511 are passed on.
    m_context.trace(QByteArray(buffer, qMin(n, static_cast<int>(sizeof buffer) - 1)));
}
