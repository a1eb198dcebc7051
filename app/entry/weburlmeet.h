// WebUrlMeet: launch links, from the first program argument or as UDP
// datagrams from the launcher on 127.0.0.1. A link is decoded, checked
// against upgrades and a running meeting, signs its account in when it names
// another one (after asking), and becomes a meeting request on the hub.
//
// Thread: the UI thread.
#pragma once

#include <QHostAddress>
#include <QNetworkDatagram>
#include <QObject>
#include <QString>
#include <QUdpSocket>
#include <QVector>
#include <memory>
#include <string>

#include "entry/weburlparam.h"

class LoginImpl;
class WebUrlMeetHost;

class WebUrlMeet : public QObject {
    Q_OBJECT
public:
    // Settings of the published port: organisation, empty application, key.
    static constexpr const char* kSettingsOrganisation = "WebUrl";
    static constexpr const char* kSettingsKey = "port";

    explicit WebUrlMeet(QObject* parent = nullptr);
    ~WebUrlMeet() override;

    // Binds the loopback socket on a port the system chooses and publishes it.
    void start();
    void startListener() { start(); }
    void setLoginImpl(LoginImpl* login);
    // Takes ownership; null restores the application's host.
    void setHost(std::unique_ptr<WebUrlMeetHost> host);

    void webUrlProcess(const QString& link);
    // True when the link was accepted; the record holds what was decoded
    // (untouched when the link has no "://").
    bool parseLaunchLink(const QString& link);

    // Runs the command that waited for a sign-in, when the account that is
    // now signed in is the link's; otherwise the command is dropped.
    void runPendingCommand();
    void resumePending() { runPendingCommand(); }
    // The sign-in failed: the waiting command is dropped.
    void dropPendingCommand();
    bool isPendingLogin() const { return m_pendingLogin; }

    bool isWebUrlMeeting() const { return m_webUrlMeeting; }
    void clearWebUrlMeeting() { m_webUrlMeeting = false; }
    WebUrlParam webUrlParam() const { return m_param; }

    quint16 port() const { return m_socket.localPort(); }
    // The address the listener is bound to: 127.0.0.1 once started.
    QHostAddress listenAddress() const;
    // What the listener does with the datagrams read at once: those from
    // another computer are dropped, of the rest only the last one counts.
    void handleDatagrams(const QVector<QNetworkDatagram>& datagrams);
    bool listenerStarted() const { return m_socket.state() == QAbstractSocket::BoundState; }
    int processedLinks() const { return m_processed; }
    // The folder of the kernel's UDP socket tables that tell which user sent
    // a datagram (tests point it at fixtures).
    void setUdpTableFolder(const std::string& folder) { m_udpTableFolder = folder; }

public slots:
    void readSlot();

private:
    void handleCommand(const WebUrlParam& param);
    void runCommand(const WebUrlParam& param);
    void signInFirst(const WebUrlParam& param);
    void information(const QString& key, const QString& defaultText);
    // Whether the datagram waiting at the head of the queue comes from a
    // socket of this user; read before it is taken, while its sender still
    // waits for the queue to empty.
    bool nextSenderIsThisUser() const;

    QUdpSocket m_socket;
    WebUrlParam m_param;
    bool m_pendingLogin = false;
    WebUrlParam m_pendingParam;
    bool m_webUrlMeeting = false;
    LoginImpl* m_pLoginImpl = nullptr;
    std::unique_ptr<WebUrlMeetHost> m_host;
    int m_processed = 0;
    std::string m_udpTableFolder = "/proc/net";
};
