// The local IM server: speaks the IM service's package format on loopback for
// tests and `make run`. Accounts come from the shared demo configuration (the
// login credential is the lower-case MD5 of the password); friends, their
// change stamps and presence from its "im" object:
//
//   "im": { "friends": [ { "user": "alice", "friend": "bob", "timestamp": 3,
//                          "fstate": 1, "remarkName": "Bobby" } ],
//           "presence": { "carol": 2 }, "inMeetingElsewhere": [ "carol" ],
//           "answering": [ "bob" ],
//           "messages": [ { "from": "bob", "to": "alice", "text": "Hello" } ],
//           "contactLimit": 512 }
//
// Messages are numbered per conversation from 1 (a one-to-one pair or a
// group). Each user's unread messages are counted per conversation for the
// unread summary (0x408) until that user marks the conversation read
// (0x40A). A user named in "answering" replies to every one-to-one message
// with "Re: " and the text; "messages" are on the server, unread, at start.
//
// It answers every command of the table, relays sent messages (0x400) as
// pushes (0x402) and confirms them (0x401) with the message id and time, and
// pushes kicks, presence and friend-list changes. On command it shapes its
// output: split or joined packages, delays, dropped, repeated or reordered
// replies, silence, a cut connection or garbage. Optionally it also listens
// for TLS. Runs on the thread that creates it (its own program's, or a test's event loop).
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTcpServer>
#include <functional>
#include <memory>

#include "conferencepeerconfig.h"
#include "im/imframereader.h"
#include "impeertlsserver.h"

class QTcpSocket;
namespace Im::User {
class IMMsgData;
}

struct ImPeerFriend {
    quint64 userId = 0;
    quint64 friendId = 0;
    quint64 timestamp = 0;
    int fstate = 1;
    QString remarkName;
    bool imported = false;  // made a friend by an import
};

struct ImPeerConfig {
    conferencepeer::ConferencePeerConfig base;
    QList<ImPeerFriend> friends;
    QHash<quint64, int> presence;  // set presence before anyone signs in
    QList<quint64> inMeetingElsewhere;
    QList<quint64> answering;
    // Friends plus imported addresses a user may have; 0: no limit. An
    // import over it is answered with result 512 and nothing added.
    int contactLimit = 0;
    struct Seed {
        quint64 from = 0;
        quint64 to = 0;
        QString text;
    };
    QList<Seed> messages;

    bool Load(const QString& path, QString* error);
    bool Parse(const QByteArray& json, QString* error);
};

class ImPeer : public QObject {
    Q_OBJECT
public:
    struct Shaping {
        int splitBytes = 0;   // > 0: each package written in pieces of this size, one per event-loop turn
        int joinCount = 0;    // > 1: packages held until this many are due, then written at once
        int delayMs = 0;      // replies written after this delay
        int dropReplies = 0;  // the next n replies are not sent
        bool repeatReplies = false;
        bool reorderReplies = false;  // replies go out in pairs, the second first
        bool silent = false;          // nothing is answered, not even the heartbeat
    };

    explicit ImPeer(ImPeerConfig config, QObject* parent = nullptr);
    ~ImPeer() override;

    bool start(quint16 port);
    quint16 port() const;
    // Also listens for TLS on `port` with the key and certificates of one
    // PEM file; sessions over it behave as plain ones.
    bool startTls(quint16 port, const QString& keyFile, QString* error);
    quint16 tlsPort() const;
    // A loopback listener for the other local servers' news, one line each:
    // "meeting TYPE ROOMID USERID" pushes a meeting notice (TYPE 1024 to
    // 1030) about the room to that user.
    bool startEvents(quint16 port);
    quint16 eventsPort() const;
    // Connections accepted on the TLS listener, handshake done or not.
    int tlsConnectionCount() const { return m_tlsServer.acceptedCount(); }
    // Bytes received from clients after any TLS layer, all sessions.
    qint64 receivedBytes() const { return m_receivedBytes; }
    void setLog(std::function<void(const QString&)> log) { m_log = std::move(log); }

    Shaping& shaping() { return m_shaping; }
    int sessionCount() const;
    bool isSignedIn(quint64 userId) const;
    int requestCount(quint16 command) const { return m_requestCounts.value(command); }
    QByteArray lastRequestBody(quint16 command) const { return m_lastBodies.value(command); }
    quint64 lastDestUserId(quint16 command) const { return m_lastDest.value(command); }
    // Unread messages of a user in a one-to-one conversation with a peer.
    quint32 unreadCount(quint64 userId, quint64 peerId) const;
    // Stores a message from one user to another as if sent (numbered, unread,
    // pushed to a signed-in receiver); returns its id.
    quint64 injectMessage(quint64 from, quint64 to, const QString& text);
    // Friend imports answer with this result code and success count from
    // now on (result -1: as usual, every entry added).
    void setImportAnswer(int result, quint32 successCount) {
        m_importResult = result;
        m_importSuccess = successCount;
    }

    void setContactLimit(int limit) { m_config.contactLimit = limit; }
    // The number of entries of each friend import received, in order.
    QList<int> importBatches() const { return m_importBatches; }
    // The addresses imported by a user (lower case).
    QSet<QString> importedAddresses(quint64 userId) const { return m_imported.value(userId); }

    // Server-side actions.
    void cutAll();
    void sendRaw(quint64 userId, const QByteArray& bytes);
    void pushKick(quint64 userId, int resultCode);
    void pushPresence(quint64 toUserId, quint64 userId, int ustate);
    void pushFriendListChange(quint64 toUserId);
    void pushMeetingNotice(quint64 toUserId, int msgType, quint64 roomId);

    static QByteArray md5Hex(const QByteArray& password);
    // Whether a login credential signs the user in: the account's, or for an
    // unlisted user one of the external accounts the REST server makes.
    bool credentialMatches(const conferencepeer::Account* account, quint64 userId, const std::string& credential) const;
    static QByteArray frame(quint16 command, quint32 packageId, quint64 userId, quint64 destUserId, qint16 status,
                            const QByteArray& body);

private:
    struct Session;
    void onNewConnection(QTcpServer* server);
    void onReadyRead(Session* session);
    void handle(Session* session, const Im::ImPkgHeader& header, const QByteArray& body);
    void reply(Session* session, const Im::ImPkgHeader& request, qint16 status, const QByteArray& body);
    void push(quint64 userId, quint16 command, const QByteArray& body);
    void writeShaped(Session* session, const QByteArray& bytes, bool isReply);
    void writeNow(const QPointer<QTcpSocket>& socket, const QByteArray& bytes);
    void writeSplit(const QPointer<QTcpSocket>& socket, const QByteArray& bytes, int at);
    void removeSession(Session* session);
    Session* sessionOf(quint64 userId) const;
    bool hasSession(const Session* session) const;
    QByteArray friendInfo(quint64 owner, const ImPeerFriend& f) const;
    // An imported address becomes the user's friend: the account that has
    // it, else a made-up user that has no account.
    void addImportedFriend(quint64 me, const QString& address, const QString& name);
    quint64 nextStamp(quint64 userId) const;
    // Tells the user's signed-in friends the user's state.
    void pushPresenceToFriends(quint64 userId, int ustate);
    int presenceOf(quint64 userId) const;
    void log(const QString& line);

    ImPeerConfig m_config;
    QTcpServer m_server;
    QTcpServer m_events;
    ImPeerTlsServer m_tlsServer;
    qint64 m_receivedBytes = 0;
    std::vector<std::unique_ptr<Session>> m_sessions;
    Shaping m_shaping;
    QHash<quint16, int> m_requestCounts;
    QHash<quint16, QByteArray> m_lastBodies;
    QHash<quint16, quint64> m_lastDest;
    // A conversation: (lower, higher user id) one to one; (group id, ~0) a group.
    using ConvKey = QPair<quint64, quint64>;
    static ConvKey convKey(const Im::User::IMMsgData& msg);
    // Numbers, stores and counts one message as unread for its receiver.
    QByteArray storeMessage(Im::User::IMMsgData& msg);
    struct Unread {
        quint32 count = 0;
        QByteArray last;
    };
    QHash<ConvKey, quint64> m_lastMsgId;
    QHash<ConvKey, QMap<quint64, QByteArray>> m_history;  // msg id -> serialized IMMsgData
    // Receiver -> (source, peer or group id) -> unread messages.
    QHash<quint64, QMap<QPair<int, quint64>, Unread>> m_unread;
    std::function<void(const QString&)> m_log;
    QList<int> m_importBatches;
    QHash<quint64, QSet<QString>> m_imported;
    struct Outsider {
        QString email;
        QString name;
    };
    QHash<quint64, Outsider> m_outsiders;  // imported addresses without an account
    quint64 m_nextOutsiderId = 7000001;
    int m_importResult = -1;
    quint32 m_importSuccess = 0;
};
