/*
 * Receives launch links as UDP datagrams on a loopback port and turns them into meeting commands.
 * start() binds the socket and saves its port in the settings; readSlot() filters the datagrams by
 * sender, and handleDatagrams() passes one link to webUrlProcess(). A parsed link then goes
 * through handleCommand(), which runs it at once, asks the user, or keeps it in m_pendingParam
 * until runPendingCommand() is called after a sign-in. Join and start commands leave as VLSignaler
 * signals, while sign-in, window and room work goes through m_host.
 */
#include "entry/weburlmeet.h"

#include <unistd.h>

#include <QDebug>
#include <QNetworkDatagram>
#include <QSettings>

#include "entry/entrymessagebox.h"
#include "entry/weburlmeethost.h"
#include "platform/udptable.h"
#include "shell/cvllanguagemanager.h"
#include "shell/logcategories.h"
#include "shell/shellservices.h"
#include "shell/singletonreciver.h"
#include "shell/vlsignaler.h"

namespace {
constexpr int kBoxId = 4;

QString textOf(const char* key, const QString& defaultText) {
    return CVLLanguageManager::getInstance()->text(QString::fromLatin1(key), defaultText);
}
}  // namespace

WebUrlMeet::WebUrlMeet(QObject* parent) : QObject(parent), m_host(std::make_unique<WebUrlMeetHost>()) {}

// Disconnects before closing, so the socket cannot call readSlot() during destruction.
WebUrlMeet::~WebUrlMeet() {
    disconnect(&m_socket, &QUdpSocket::readyRead, this, &WebUrlMeet::readSlot);
    m_socket.close();
}

// The pointer is also kept here so that setHost() can pass it to a replacement host.
void WebUrlMeet::setLoginImpl(LoginImpl* login) {
    m_pLoginImpl = login;
    m_host->setLoginImpl(login);
}

// A null host is replaced by a default one, so m_host can be used everywhere without a null check.
void WebUrlMeet::setHost(std::unique_ptr<WebUrlMeetHost> host) {
    m_host = host ? std::move(host) : std::make_unique<WebUrlMeetHost>();
    m_host->setLoginImpl(m_pLoginImpl);
}

// Port 0 lets the system pick a free port. A repeated call keeps a bound socket and its port, and
// only writes the setting again and clears m_param.
void WebUrlMeet::start() {
    if (m_socket.state() != QAbstractSocket::BoundState) {
        // Only the launcher on this computer hands links over.
        if (!m_socket.bind(QHostAddress(QHostAddress::LocalHost), quint16(0)))
            qCDebug(lcMeeting) << "WebUrlMeet::start bind failed:" << m_socket.errorString();
        // This also runs after a failed bind, so a second start() could connect twice;
        // UniqueConnection keeps readSlot() to one call per signal.
        connect(&m_socket, &QUdpSocket::readyRead, this, &WebUrlMeet::readSlot, Qt::UniqueConnection);
    }
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QString::fromLatin1(kSettingsOrganisation),
                       QString());
    settings.setValue(QString::fromLatin1(kSettingsKey), static_cast<int>(m_socket.localPort()));
    settings.sync();
    m_param.reset();
}

// Judges the datagram at the head of the queue without taking it out. The answer is false when the
// sender cannot be read, when this user is not found holding the port, or when another user holds
// it as well.
bool WebUrlMeet::nextSenderIsThisUser() const {
    uint8_t address[4] = {};
    uint16_t port = 0;
    if (!platform::PeekDatagramSender(static_cast<int>(m_socket.socketDescriptor()), address, &port)) return false;
    const platform::PortHolders holders =
        platform::HoldersOfPort(platform::ReadUdpTable(m_udpTableFolder), address, port, getuid());
    return holders.user && !holders.others;
}

void WebUrlMeet::readSlot() {
    QVector<QNetworkDatagram> datagrams;
    while (m_socket.hasPendingDatagrams()) {
        // Another user on this computer could send links too (a link may
        // carry passwords and starts meetings): only this user's count.
        const bool thisUser = nextSenderIsThisUser();
        // Must come after the check: receiving removes the datagram. With A and B queued,
        // receiving A first would make the check judge B's sender.
        QNetworkDatagram datagram = m_socket.receiveDatagram();
        if (!thisUser) {
            qCWarning(lcMeeting) << "WebUrlMeet: dropped a launch link from a socket of another user";
            continue;
        }
        datagrams.append(datagram);
    }
    handleDatagrams(datagrams);
}

// Only the newest accepted datagram counts. Of three, where the third is not from loopback, the
// second is used. Its text ends at the first zero byte, so "abc\0xyz" becomes "abc"; if nothing is
// left, no older datagram takes its place.
void WebUrlMeet::handleDatagrams(const QVector<QNetworkDatagram>& datagrams) {
    QByteArray last;
    bool any = false;
    for (const QNetworkDatagram& datagram : datagrams) {
        // Only programs of this computer hand links over.
        if (!datagram.senderAddress().isLoopback()) {
            qCWarning(lcMeeting) << "WebUrlMeet: dropped a launch link from" << datagram.senderAddress().toString();
            continue;
        }
        last = datagram.data();
        any = true;
    }
    if (!any) return;
    const int zero = last.indexOf('\0');
    if (zero >= 0) last.truncate(zero);
    if (last.isEmpty()) return;
    webUrlProcess(QString::fromUtf8(last));
}

QHostAddress WebUrlMeet::listenAddress() const { return m_socket.localAddress(); }

namespace {
// A link's join: its room password answers the room's first password prompt.
MeetingRequest joinRequestOf(const WebUrlParam& param) {
    MeetingRequest request(param.roomNum, param.nickname, param.email);
    request.roomPassword = param.roomPwd;
    return request;
}
}  // namespace

bool WebUrlMeet::parseLaunchLink(const QString& link) {
    // The leading :: is needed, since the member of the same name would otherwise hide the free
    // function. It fills m_param, which the callers read afterwards.
    const LaunchLinkResult result = ::parseLaunchLink(link, m_host->webAddress(), m_param);
    if (result == LaunchLinkResult::NoMarker) return false;
    qCDebug(lcMeeting) << "WebUrlMeet::parseLaunchLink" << m_param.describe();
    return result == LaunchLinkResult::Accepted;
}

void WebUrlMeet::information(const QString& key, const QString& defaultText) {
    EntryMessageBox::showInformation(kBoxId, CVLLanguageManager::getInstance()->text(key, defaultText));
}

// The order of the checks matters. A required update drops the link silently, and a running
// upgrade drops it with a message, both before parsing. Commands 4 and 6 are answered before the
// meeting check, so they never offer to end a running meeting.
void WebUrlMeet::webUrlProcess(const QString& link) {
    // The link itself carries passwords and is never logged.
    qCDebug(lcMeeting) << "WebUrlMeet::webUrlProcess";
    ++m_processed;
    singletonReciver* upgrade = singletonReciver::getInstance();
    if (upgrade->mustUpdate()) return;
    if (upgrade->isUpgrading()) {
        information(QStringLiteral("VL10559"), QStringLiteral("程序升级中，不能进行会议"));
        return;
    }
    if (!parseLaunchLink(link)) {
        ShellServices::trace("%s parse param failed\r\n!", "WebUrlMeet::webUrlProcess");
        information(QStringLiteral("VL10401"), QStringLiteral("网页参数解析错误!"));
        return;
    }
    if (m_param.cmd == 4) {
        information(QStringLiteral("VL10195"), QStringLiteral("客户端已启动!"));
        return;
    }
    if (m_param.cmd == 6) {
        if (!m_host->isLogin())
            emit VLSignaler::getInstance()->sig_ui_statusChange(StatusChange(UiWelcome, true, false));
        m_host->showMyDevices();
        return;
    }
    if (m_host->isInMeeting()) {
        // The reply acts on this link, not on one that arrives meanwhile.
        const WebUrlParam param = m_param;
        EntryMessageBox::showQuestion(kBoxId, textOf("VL10289", QStringLiteral("是否结束当前会议，加入新的会议？")),
                                      [this, param](int reply) {
                                          // Reply 0 is consent; any other reply leaves the meeting
                                          // running and drops the link.
                                          if (reply != 0) return;
                                          m_host->closeMeetingWindow();
                                          handleCommand(param);
                                      });
        return;
    }
    handleCommand(m_param);
}

// Stores the command before the sign-in is started, so that it is already waiting when the sign-in
// completes. A newer link overwrites an older waiting one.
void WebUrlMeet::signInFirst(const WebUrlParam& param) {
    m_pendingLogin = true;
    m_pendingParam = param;
    m_host->cancelStartupShow();
}

// Signed out, a link with an account signs in first and waits; without one, only command 1 goes
// on, as a join without sign-in, and commands 2 and 3 end here. Signed in, a link with no account
// or the current one runs at once.
void WebUrlMeet::handleCommand(const WebUrlParam& param) {
    if (!m_host->isLogin()) {
        if (!param.account.isEmpty()) {
            signInFirst(param);
            m_host->signInOnce(param.account, param.accountPwd);
        } else if (param.cmd == 1) {
            m_host->cancelStartupShow();
            dropPendingCommand();
            emit VLSignaler::getInstance()->sig_meeting_joinRequest(joinRequestOf(param));
        }
        return;
    }
    if (!param.account.isEmpty() && param.account != m_host->signedInAccount()) {
        // Another account: the user decides, knowing which one.
        const QString text = textOf("VL10290", QStringLiteral("是否退出当前账号，并以%1登录？")).arg(param.account);
        EntryMessageBox::showQuestion(kBoxId, text, [this, param](int reply) {
            if (reply != 0) return;
            // The command is stored first, then the old account is logged out, then the new
            // sign-in begins.
            signInFirst(param);
            m_host->logoutKeepAutoLogin();
            m_host->signInOnce(param.account, param.accountPwd);
        });
        return;
    }
    runCommand(param);
}

// Copies the command before dropping it, because dropPendingCommand() resets m_pendingParam. If
// the link named account A but B signed in, the command is dropped rather than run under B.
void WebUrlMeet::runPendingCommand() {
    if (!m_pendingLogin) return;
    const WebUrlParam param = m_pendingParam;
    dropPendingCommand();
    if (param.account != m_host->signedInAccount()) {
        qCDebug(lcMeeting) << "WebUrlMeet::runPendingCommand another account signed in; the link's command is dropped";
        return;
    }
    runCommand(param);
}

void WebUrlMeet::dropPendingCommand() {
    m_pendingLogin = false;
    m_pendingParam.reset();
}

// The parameter must not refer to m_pendingParam, which the first step clears; runPendingCommand()
// passes a copy for this reason.
void WebUrlMeet::runCommand(const WebUrlParam& param) {
    // Any command that runs ends an older one's wait for a sign-in.
    dropPendingCommand();
    m_webUrlMeeting = true;
    VLSignaler* hub = VLSignaler::getInstance();
    switch (param.cmd) {
        case 1:
            emit hub->sig_meeting_joinRequest(joinRequestOf(param));
            break;
        case 2:
            if (!m_host->isLogin()) {
                qCDebug(lcMeeting) << "not login";
                break;
            }
            emit hub->sig_meeting_startRequest(MeetingRequest());
            break;
        case 3: {
            if (!m_host->isLogin()) {
                qCDebug(lcMeeting) << "not login";
                break;
            }
            // The room is given to the host before the signal, as the request itself carries only
            // the flag and no room number.
            m_host->setCurrentRoomByNumber(param.roomNum);
            MeetingRequest request;
            request.flag = true;
            emit hub->sig_meeting_startRequest(request);
            break;
        }
        default:
            qCDebug(lcMeeting) << "web url param cmd error!";
            break;
    }
}
