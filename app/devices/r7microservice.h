// R7::R7MicroService: the client end of the Bramble device service. Owns one
// TCP connection; writes requests (30-byte header plus body, one write), arms
// a time-out per request, reassembles what arrives without ever blocking and
// hands each packet to the reply dispatch, sends a heartbeat when the line is
// quiet, and re-establishes the connection and the login when it is lost.
// Every timer is a VLDelayTimer, so tests move time with a VLManualClock.
//
// Thread: the UI thread (the business service's).
#pragma once

#include <QAbstractSocket>
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "devices/r7callbackcontainer.h"
#include "devices/r7pkgheader.h"

class QTcpSocket;
class VLDelayTimer;

namespace R7 {

struct R7MicroServicePrivate;

class R7MicroService : public QObject {
    Q_OBJECT
public:
    using StatusCallback = R7CallbackContainer::StatusCallback;
    using ServerCallHandler = std::function<void(R7::R7PkgHeader, const QByteArray&)>;
    static constexpr quint64 kNoDevice = ~quint64(0);

    R7MicroService();
    ~R7MicroService() override;

    // Settings.
    void setServiceAddress(const QString& host, int port);
    void connectService(int clientType);
    void setR7Id(quint64 id);
    quint64 r7Id() const;
    void setServerId(quint32 id);
    quint32 serverId() const;
    void setSessionId(quint32 id);
    quint32 sessionId() const;
    void setCheckCode(const QString& code);
    QString checkCode() const;
    void setUserId(quint64 id);
    quint64 userId() const;
    void setServerCallHandler(ServerCallHandler handler);
    // Told true when the socket connects and whenever data arrives, false when
    // it disconnects (the business service's connected flag).
    void setConnectedStateHandler(std::function<void(bool)> handler);
    // Called after a successful re-login while a meeting runs on a device,
    // with the stored device id: the business service takes control again.
    void setRestoreControlHandler(std::function<void(quint64)> handler);

    // Time-outs (ms); the defaults are the service's.
    void setRequestTimeout(int ms);
    void setHeartbeatInterval(int ms);
    void setReconnectInterval(int ms);

    // Send operations: true when the request was written (its callback then
    // runs exactly once), false when not (the callback never runs).
    bool userLogin(StatusCallback cb);
    bool getR7Control(R7CallbackContainer::ControlCallback cb);
    bool dropR7Control(StatusCallback cb);
    bool inviteR7Control(StatusCallback cb);
    bool joinMeeting(quint64 userId, quint32 meetingId, StatusCallback cb);
    bool leaveMeeting(quint32 meetingId, StatusCallback cb);
    bool setVolume(int volume, StatusCallback cb);
    bool setLayout(int layout, StatusCallback cb);
    bool switchWindow(int window, StatusCallback cb);
    bool syncChatMessage(qint64 time, const QString& content, const QString& fromName, const QString& toName,
                         StatusCallback cb);
    bool syncChatWindow(qint64 time, StatusCallback cb);
    bool syncWhiteBoardWindow(int value, int x, int y, StatusCallback cb);
    bool getR7Info(R7CallbackContainer::InfoCallback cb);
    bool syncR7State(int state, StatusCallback cb);
    bool toR7Tips(int type, int value, const QString& content, StatusCallback cb);
    bool controlR7SoundVideo(bool open, int type, StatusCallback cb);
    bool getR7State(R7CallbackContainer::StateCallback cb);
    bool setR7Name(quint64 r7id, const QString& name, StatusCallback cb);
    bool getR7Name(R7CallbackContainer::NameCallback cb);
    bool setR7Resolution(const QString& resolution, R7CallbackContainer::ResolutionCallback cb);
    bool setR7Timezone(const QString& timeZone, StatusCallback cb);
    bool setR7ZoomCamera(int scaling, int x, int y, int width, int height, StatusCallback cb);
    bool testR7Device(int type, StatusCallback cb);
    bool setR7Device(int mic, int speaker, R7CallbackContainer::DeviceListCallback cb);
    bool getR7DeviceInfoList(R7CallbackContainer::DeviceListCallback cb);
    bool setR7VideoInfo(bool show, StatusCallback cb);
    bool request260(StatusCallback cb);
    bool request262(StatusCallback cb);
    bool request304(StatusCallback cb);

    // Feeds received bytes through reassembly and dispatch (the read step;
    // also the fuzz targets' entry).
    void receiveBytes(const char* data, qint64 size);
    qint64 bufferedBytes() const;
    int pendingRequests() const;
    R7CallbackContainer& dispatch();
    QAbstractSocket::SocketState socketState() const;

signals:
    void error(QString text);

public slots:
    void slot_connected();
    void slot_disConnected();
    void slot_heartBeat();
    void slot_readyRead();
    void slot_error(QAbstractSocket::SocketError e);

private:
    bool sendHeaderOnly(quint16 command, quint32 packetid);
    bool sendMessage(quint16 command, quint32 packetid, const google::protobuf::MessageLite& msg);
    bool write(quint16 command, quint32 packetid, const QByteArray& body);
    template <class Cb, class Add>
    bool send(quint16 command, Cb cb, Add add, const google::protobuf::MessageLite* msg, bool deviceTest = true);
    void onRequestTimeout(quint32 packetid);
    void forget(quint32 packetid);
    void dispatchPacket(const R7::R7PkgHeader& header, std::string_view body);
    bool filterIfServerCall(const R7::R7PkgHeader& header, std::string_view body);
    void reconnectStep();
    void relogin();
    void startReconnect();
    void setConnected(bool up);

    // All state; see r7microservice.cpp.
    std::unique_ptr<R7MicroServicePrivate> d;
};

}  // namespace R7
