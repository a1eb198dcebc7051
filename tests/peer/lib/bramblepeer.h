// The local Bramble device server: speaks the device service's packet format
// on loopback for tests and `make run`. Its devices come from the top-level
// "devices" list of the shared demo configuration:
//
//   "devices": [ { "id": 123456789, "owner": "alice", "name": "Room A",
//                  "state": 1, "checkCode": "1234", "ip": "10.0.0.7",
//                  "volume": 40, "resolutions": "1920,1080;1280,720",
//                  "speakers": [0, 1], "mics": [0, 2] } ]
//
// It answers every request command, records every request, grants control
// for the right check code or the last grant's ids (never to an offline or
// faulty device, nor to one in a meeting without those ids), and pushes state
// and device-list changes. On command it pushes, makes server calls, kicks,
// refuses requests, holds replies (to release them late, reordered or not at
// all), repeats them, splits or joins what it writes, stays silent, cuts
// connections and writes raw bytes. Runs on the thread that creates it.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QVector>
#include <functional>
#include <memory>
#include <vector>

#include "devices/r7pkgheader.h"

class QTcpSocket;

struct BramblePeerDevice {
    quint64 id = 0;
    QString owner;
    QString name;
    int state = 1;
    QString checkCode;
    QString ip;
    int volume = 0;
    QString resolutions;
    QString resolution;
    QVector<int> speakers;
    QVector<int> mics;
    int curMic = 0;
    int curSpeaker = 0;
};

struct BramblePeerConfig {
    QList<BramblePeerDevice> devices;

    bool Load(const QString& path, QString* error);
    bool Parse(const QByteArray& json, QString* error);
};

class BramblePeer : public QObject {
    Q_OBJECT
public:
    struct Request {
        quint16 command = 0;
        quint32 packetid = 0;
        quint64 r7id = 0;
        QByteArray body;
    };
    struct Shaping {
        int splitBytes = 0;        // > 0: each packet written in pieces of this size, one per event-loop turn
        int joinCount = 0;         // > 1: packets held until this many are due, then written at once
        bool holdReplies = false;  // replies kept until releaseHeld()
        int dropReplies = 0;       // the next n replies are not sent
        int refuseReplies = 0;     // the next n requests (not logins or heartbeats) are answered with status 1
        bool repeatReplies = false;
        bool silent = false;     // nothing is answered, not even the heartbeat
        qint16 loginStatus = 0;  // 2: the user is kicked
    };

    explicit BramblePeer(BramblePeerConfig config, QObject* parent = nullptr);
    ~BramblePeer() override;

    bool start(quint16 port);
    quint16 port() const;
    void setLog(std::function<void(const QString&)> log) { m_log = std::move(log); }

    Shaping& shaping() { return m_shaping; }
    int sessionCount() const { return static_cast<int>(m_sessions.size()); }
    const std::vector<Request>& requests() const { return m_requests; }
    int requestCount(quint16 command) const;
    const BramblePeerDevice* device(quint64 id) const;
    BramblePeerDevice* device(quint64 id);
    quint32 lastGrantSession() const { return m_grantSession; }
    quint32 lastGrantServer() const { return m_grantServer; }
    // No grant stands any more: the next control request needs the code.
    void forgetGrant() { m_grantSession = m_grantServer = 0; }

    // Server-side actions, to every session.
    void pushState(quint64 r7id, int state, qint16 status = 0);
    void pushDeviceList(quint64 r7id);
    void pushSoundLevel(quint64 r7id, int level);
    // A server call: command 273 (control taken away) or 276 (invitation),
    // packet id 0.
    void serverCall(quint16 command, quint64 r7id, qint16 status);
    // Releases held replies, in order or last first.
    void releaseHeld(bool reversed = false);
    int heldCount() const { return m_held.size(); }
    void sendRaw(const QByteArray& bytes);
    void cutAll();

    static QByteArray packet(quint16 command, quint32 packetid, quint64 r7id, qint16 status, const QByteArray& body,
                             quint32 sessionid = 0, quint32 serverid = 0);

private:
    struct Session;
    void onNewConnection();
    void onReadyRead(Session* session);
    void handle(Session* session, const R7::R7PkgHeader& h, const QByteArray& body);
    void reply(Session* session, const QByteArray& bytes);
    void broadcast(const QByteArray& bytes);
    void writeShaped(Session* session, const QByteArray& bytes);
    void writeNow(const QPointer<QTcpSocket>& socket, const QByteArray& bytes);
    void writeSplit(const QPointer<QTcpSocket>& socket, const QByteArray& bytes, int at);
    void drainSplit(const QPointer<QTcpSocket>& socket);
    void removeSession(Session* session);
    QByteArray deviceList(const BramblePeerDevice& d) const;
    void log(const QString& line);

    BramblePeerConfig m_config;
    QTcpServer m_server;
    std::vector<std::unique_ptr<Session>> m_sessions;
    std::vector<Request> m_requests;
    Shaping m_shaping;
    QList<QPair<QPointer<QTcpSocket>, QByteArray>> m_held;
    QHash<QTcpSocket*, QByteArray> m_splitQueue;
    quint32 m_grantSession = 0;
    quint32 m_grantServer = 0;
    quint32 m_nextGrant = 11;
    std::function<void(const QString&)> m_log;
};
