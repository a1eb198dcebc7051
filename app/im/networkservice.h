// The IM transport: one TCP connection (TLS when configured) carrying
// 38-byte-header packages, reassembled from whatever pieces TCP delivers
// without ever blocking, the requests that await a reply (matched by
// packageId), their time-outs and the receive watchdog that drives the
// heartbeat. Knows no commands: the subclass dispatches what arrives. Lives on
// the UI thread; no locks.
#pragma once

#include <QAbstractSocket>
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <string_view>

#include "im/imframereader.h"
#include "im/impkgheader.h"
#include "im/imservicecontext.h"

class QSslSocket;
class QTcpSocket;

namespace google::protobuf {
class MessageLite;
}

class NetworkService : public QObject {
    Q_OBJECT
public:
    // A reply to one request, or its time-out (then header and body are empty).
    struct Reply {
        quint32 packageId = 0;
        quint16 commandId = 0;  // the reply command
        bool timeout = false;
        Im::ImPkgHeader header;
        std::string_view body;  // valid while the handler runs
    };
    using ReplyHandler = std::function<void(const Reply&)>;

    static constexpr int kDefaultHeartbeatTimeoutMs = 150000;
    static constexpr int kDefaultRequestTimeoutMs = 30000;

    // TLS for the connections made from now on. The server's certificate is
    // checked against the system's authorities and those of the CA file; a
    // certificate that fails ends the attempt like a refused connection.
    struct TlsSettings {
        bool enabled = false;
        QString caFile;  // PEM; empty: the system's authorities only
    };

    explicit NetworkService(ImServiceContext context, QObject* parent = nullptr);
    ~NetworkService() override;

    QTcpSocket* socket() const;
    void setTls(const TlsSettings& tls) { m_tls = tls; }
    const TlsSettings& tls() const { return m_tls; }
    void setHeartbeatTimeout(int ms) { m_heartbeatTimeoutMs = ms; }
    void setRequestTimeout(int ms) { m_requestTimeoutMs = ms; }
    void setMaxBodyLength(quint32 bytes) { m_reader.setMaxBodyLength(bytes); }
    quint32 maxBodyLength() const { return m_reader.maxBodyLength(); }

    // Drops any connection and starts a new one; requests may be written at
    // once, the socket sends them when connected (over TLS: once the
    // handshake has checked the server).
    void connectToHost(const QString& host, quint16 port);
    // Drops the connection; `reportLoss` tells whether listeners of
    // sig_hostDisconnected hear of it.
    void abortConnection(bool reportLoss);
    bool isConnected() const;

    // Sends one request; the handler runs once, with the reply of this
    // packageId or with its time-out. Returns the packageId (1, 2, 3...,
    // never 0), or 0 when nothing was written.
    quint32 request(quint16 commandId, const google::protobuf::MessageLite* message, quint64 destUserId,
                    ReplyHandler handler);
    bool isPending(quint32 packageId) const { return m_pending.contains(packageId); }
    int pendingCount() const { return m_pending.size(); }
    // Bytes held by the reassembly (at most 38 + the length cap).
    qint64 bufferedBytes() const { return m_reader.buffered(); }

    // Feeds bytes as if they had come from the socket (tests, fuzzing).
    void receiveBytes(const char* data, qint64 size);

signals:
    void sig_hostConnected();
    // The connection, or the attempt to make one, ended; once per attempt.
    void sig_hostDisconnected();
    void sig_socketError(QAbstractSocket::SocketError sockError);
    void sig_loseHeartbeatTimeout();
    void sig_requestTimeout(quint32 packageId, quint16 commandId);

protected:
    // Every complete received package, replies and pushes alike.
    // The body is valid only during the call.
    virtual void call(const Im::ImPkgHeader& header, std::string_view body) = 0;
    // Removes the pending request of a reply and hands back its handler;
    // false when no request of that packageId awaits this reply command.
    bool takePending(quint32 packageId, quint16 replyCommandId, ReplyHandler* handler);
    void trace(const char* format, ...) Q_ATTRIBUTE_FORMAT_PRINTF(2, 3);
    const ImServiceContext& context() const { return m_context; }
    void timerEvent(QTimerEvent* event) override;

private:
    struct Pending {
        quint16 replyCommandId = 0;
        int timerId = 0;
        ReplyHandler handler;
    };

    void slt_readRead();
    void restartHeartbeatWatchdog() { m_heartbeatWatchdog.start(m_heartbeatTimeoutMs); }
    void onSocketGone();
    void onEncrypted();
    void readAvailable();
    bool consume(const char* data, qint64 size);
    bool writeOut(const QByteArray& bytes);

    ImServiceContext m_context;
    QSslSocket* m_socket;
    QTimer m_heartbeatWatchdog;
    ImFrameReader m_reader;
    QByteArray m_scratch;
    TlsSettings m_tls;
    bool m_tlsAttempt = false;  // the current attempt speaks TLS
    QByteArray m_held;          // written before the TLS handshake completed
    bool m_reading = false;
    bool m_attemptActive = false;
    quint64 m_generation = 0;  // grows whenever the connection is dropped or remade
    quint32 m_nextPackageId = 1;
    int m_heartbeatTimeoutMs = kDefaultHeartbeatTimeoutMs;
    int m_requestTimeoutMs = kDefaultRequestTimeoutMs;
    QHash<quint32, Pending> m_pending;
    QHash<int, quint32> m_pendingByTimer;
};
