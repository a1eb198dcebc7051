// The join road of `make run`: the application object started as the program
// starts it, with a demo launch link as its argument, against the local
// conference server (with its media server), REST and IM servers and the
// scripted participant of `make run` already in the demo meeting.
// - A guest link joins the demo meeting; the meeting window shows its number;
//   the user presses End, answers the question and leaves: the window goes,
//   the server sees the room log-out and the session end, and the participant
//   stays.
// - A link of the demo host, handed to the running client, asks for the
//   sign-in, starts the demo meeting with the participant in it; End asks the
//   host whether to end it for the other participant, and the meeting ends
//   for everyone; the participant comes back for the next user.
// The cases run in this order, as one user's session: the program's own link
// first.
#include <gtest/gtest.h>
#include <signal.h>
#include <tinyxml.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QUdpSocket>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "../roadprofile.h"
#include "../shellwindows.h"
#include "../welcomeinput.h"
#include "conference/iconfdatacontainer.h"
#include "conference/iusermanager.h"
#include "conferencepeer.h"
#include "config/confconfig.h"
#include "entry/roompassworddialog.h"
#include "entry/weburlmeet.h"
#include "impeer.h"
#include "login/welcomecontainer.h"
#include "mediapeer.h"
#include "meeting/cmeetingmanager.h"
#include "meeting/meetingprocess.h"
#include "meeting/meetingui.h"
#include "nexel32/host.h"
#include "qml/qmlresources.h"
#include "restpeer.h"
#include "shell/cvllanguagemanager.h"
#include "shell/vlsignaler.h"
#include "support/eventwait.h"
#include "support/privateenv.h"
#include "top/quitsignals.h"
#include "top/velmoraapp.h"
#include "velmora_test_paths.h"
#include "video/cmultivideoui.h"
#include "video/cvideoui.h"
#include "waitscale.h"
#include "widgets/meessageboxcell.h"
#include "widgets/vllabel.h"
#include "widgets/vlpushbutton.h"
#include "widgets/vltitlebar.h"

namespace {

constexpr int kWaitMs = 20000 * testsupport::kWaitScale;
constexpr DWORD kDemoRoomId = 5001;

const char* const kHostEmail = "alice@demo.velmora.test";
const char* const kHostPassword = "alice-demo";

conferencepeer::ConferencePeer* g_conference = nullptr;
QProcess* g_participant = nullptr;
ImPeer* g_im = nullptr;
int g_demoNumber = 0;
DWORD g_hostId = 0;

// What the conference server was sent: the command id and the sender's user
// id in its room. Written on the server's worker.
std::mutex g_seenMutex;
std::vector<std::pair<DWORD, int>> g_seen;
std::vector<std::string> g_serverLog;

bool ServerSaw(DWORD sender, int command) {
    std::lock_guard<std::mutex> lock(g_seenMutex);
    return std::find(g_seen.begin(), g_seen.end(), std::make_pair(sender, command)) != g_seen.end();
}

bool ServerLogged(const std::string& line) {
    std::lock_guard<std::mutex> lock(g_seenMutex);
    return std::find(g_serverLog.begin(), g_serverLog.end(), line) != g_serverLog.end();
}

using roadtest::ClickWidget;
using testsupport::WaitUntil;

bool InRoom(DWORD userId) {
    const std::vector<DWORD> members = g_conference->RoomMembers(kDemoRoomId);
    return std::find(members.begin(), members.end(), userId) != members.end();
}

MeetingUI* MeetingWindow() {
    CMeetingManager* manager = VelmoraApp::meetingProcess()->getMeetingManager();
    return manager ? manager->getMeetingUi() : nullptr;
}

// The links a web page hands the launcher: join the demo meeting as "Ann",
// or start a meeting as the demo host.
QByteArray DemoLaunchLink(int number) {
    const QByteArray payload = "cmd=1;roomNum=" + QByteArray::number(number) + ";nickname=Ann";
    return "velmora://" + payload.toBase64();
}

// A guest's link with a room password (empty: none).
QByteArray GuestLaunchLink(int number, const QByteArray& roomPwd) {
    QByteArray payload = "cmd=1;roomNum=" + QByteArray::number(number) + ";nickname=Ann";
    if (!roomPwd.isEmpty()) payload += ";roomPwd=" + roomPwd;
    return "velmora://" + payload.toBase64();
}

// The launcher hands a link to the running client at its published port.
bool SendLink(const QByteArray& link) {
    WebUrlMeet* links = VelmoraApp::webUrlMeet();
    if (links == nullptr || !links->listenerStarted()) return false;
    QUdpSocket launcher;
    const int before = links->processedLinks();
    if (launcher.writeDatagram(link, QHostAddress::LocalHost, links->port()) != link.size()) return false;
    // The listener asks whose socket sent a link while the link waits in its
    // queue: the sender stays until it is taken, as the launcher does.
    return WaitUntil([links, before] { return links->processedLinks() > before; });
}

// The room password prompt on screen, or null.
RoomPasswordDialog* ShownPasswordPrompt() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<RoomPasswordDialog*>(w))
            if (d->isVisible()) return d;
    return nullptr;
}

QByteArray HostLaunchLink() {
    const QByteArray payload = QByteArray("cmd=2;account=") + kHostEmail + ";accountPwd=" + kHostPassword;
    return "velmora://" + payload.toBase64();
}

// The sign-in as the user types it on the welcome window's login page.
void SignInOnTheWelcomeWindow(WelcomeContainer* welcome, const QString& email, const QString& password) {
    if (welcome->page() == WelcomeContainer::JoinMeetingPage) {
        // Back to the first page with the title bar's back button.
        auto* back = welcome->findChild<QWidget*>(QStringLiteral("back_btn"));
        ASSERT_NE(nullptr, back);
        ASSERT_TRUE(back->isVisible());
        ClickWidget(back);
        ASSERT_EQ(WelcomeContainer::WelcomePage, welcome->page());
    }
    ASSERT_NO_FATAL_FAILURE(roadtest::OpenLoginPage(welcome));
    ASSERT_NO_FATAL_FAILURE(roadtest::FillSignInFields(welcome, email, password));
    // Not asked to remember the password: the conference server's account
    // log-in still takes it from this run's record.
    auto* remember = welcome->findChild<QAbstractButton*>(QStringLiteral("login_rememberPwd"));
    ASSERT_NE(nullptr, remember);
    if (remember->isChecked()) {
        // On its box, at the left end.
        QWidget* top = remember->window();
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          remember->mapTo(top, QPoint(remember->height() / 2, remember->height() / 2)));
    }
    ASSERT_FALSE(remember->isChecked());
    QTest::keyClick(welcome->windowHandle(), Qt::Key_Return);
}

// The audio test window: its document holds the audio settings' loader.
bool IsAudioTest(QQuickWindow* window) {
    std::function<bool(QQuickItem*)> holds = [&](QQuickItem* item) {
        if (item->objectName() == QLatin1String("meetingAudioLoader")) return true;
        for (QQuickItem* child : item->childItems())
            if (holds(child)) return true;
        return false;
    };
    return holds(window->contentItem());
}

// The meeting window up, in the meeting and on screen.
bool MeetingWindowShown(IConfDataContainer* container) {
    MeetingUI* ui = MeetingWindow();
    return container->IsInMeeting() && ui != nullptr && ui->isVisible() && ui->windowHandle() != nullptr &&
           ui->windowHandle()->isExposed();
}

// Presses the window's End button and returns the question it asked.
QString PressEnd(MeetingUI* ui) {
    auto* end = ui->findChild<QPushButton*>(QStringLiteral("shutdownBtn"));
    if (end == nullptr || !end->isVisible()) return QStringLiteral("<no End button>");
    EXPECT_EQ(Tr("VL10387", "结束会议"), end->toolTip());
    ClickWidget(end);
    if (!WaitUntil([] { return ShownBox() != nullptr; })) return QStringLiteral("<no question>");
    return ShownBox()->textLabel()->text();
}

// The scripted participant's open camera has a visible tile in the meeting
// window's video area.
bool ParticipantTileShown(IUserManager* users, MeetingUI* ui) {
    std::vector<RoomUserInfo> others;
    users->GetUserList(others, 0);
    if (others.size() != 1) return false;
    const DWORD camera = others.front().UserID;
    CMultiVideoUI* video = VelmoraApp::meetingManager()->getMainVideoUi();
    if (video == nullptr) return false;
    RoomUserInfo info;
    if (!users->GetUser(camera, info)) return false;
    for (const auto& channel : info.VideoChannels.GetChannelMap()) {
        CVideoUI* tile = channel.second.State == 2 ? video->findVideoUi(camera, channel.second.MediaID) : nullptr;
        if (tile != nullptr && tile->isVisible() && ui->isAncestorOf(tile)) return true;
    }
    return false;
}

// A guest leaves: End, yes; the window goes and the server sees the user
// leave.
void LeaveAsGuest(IConfDataContainer* container) {
    QPointer<MeetingUI> ui = MeetingWindow();
    ASSERT_FALSE(ui.isNull());
    const DWORD me = container->GetUserManager()->GetLocalUserID();
    ASSERT_EQ(Tr("VL10375", "确定退出会议吗？"), PressEnd(ui));
    ClickWidget(ShownBox()->yesButton());
    ASSERT_TRUE(WaitUntil([&] { return ui.isNull() && !container->IsInMeeting(); })) << "the meeting did not end";
    ASSERT_TRUE(WaitUntil([me] { return !InRoom(me); }));
}

}  // namespace

TEST(JoinRoad, DemoLinkJoinsTheDemoMeetingAndEndLeavesIt) {
    IConfDataContainer* container = VelmoraApp::dataContainer();
    ASSERT_NE(nullptr, container);

    // The link joins: the window is up, in the meeting, on screen.
    ASSERT_TRUE(WaitUntil([container] { return MeetingWindowShown(container); })) << "the meeting window never came up";
    QPointer<MeetingUI> ui = MeetingWindow();
    IUserManager* users = container->GetUserManager();
    const DWORD me = users->GetLocalUserID();
    ASSERT_NE(0u, me);
    EXPECT_TRUE(InRoom(me));
    EXPECT_EQ(Tr("VL10077", "会议 ID:") + QStringLiteral("880-000-01"), ui->titleBar()->logoLabel()->text());
    EXPECT_EQ(QStringLiteral("Demo room"), ui->meetingTitle());
    RoomUserInfo local;
    ASSERT_EQ(1, users->GetUser(me, local));
    EXPECT_EQ(u"Ann", local.DisplayName);
    // The scripted participant of `make run` is in the meeting with the user,
    // and its open camera has a tile in the window's video area.
    ASSERT_TRUE(WaitUntil([users] { return users->GetOnlineUserCount() == 2; })) << users->GetOnlineUserCount();
    std::vector<RoomUserInfo> others;
    users->GetUserList(others, 0);
    ASSERT_EQ(1u, others.size());
    EXPECT_EQ(u"Demo Camera", others.front().DisplayName);
    const DWORD camera = others.front().UserID;
    CMultiVideoUI* video = VelmoraApp::meetingManager()->getMainVideoUi();
    ASSERT_NE(nullptr, video);
    ASSERT_TRUE(WaitUntil([&] {
        RoomUserInfo info;
        if (!users->GetUser(camera, info)) return false;
        for (const auto& channel : info.VideoChannels.GetChannelMap()) {
            CVideoUI* tile = channel.second.State == 2 ? video->findVideoUi(camera, channel.second.MediaID) : nullptr;
            if (tile != nullptr && tile->isVisible() && ui->isAncestorOf(tile)) return true;
        }
        return false;
    })) << "no tile for the participant's camera; tiles: "
        << video->tileCount();

    // End, as the user presses it: a guest is asked whether to leave.
    ASSERT_EQ(Tr("VL10375", "确定退出会议吗？"), PressEnd(ui));
    // Still in the meeting while the question is open.
    EXPECT_TRUE(container->IsInMeeting());
    EXPECT_TRUE(InRoom(me));
    ClickWidget(ShownBox()->yesButton());

    // The client leaves: the window goes, the server sees the room log-out
    // and the session end; the participant stays in the room.
    ASSERT_TRUE(WaitUntil([&] { return ui.isNull() && !container->IsInMeeting(); })) << "the meeting did not end";
    EXPECT_EQ(nullptr, MeetingWindow());
    EXPECT_TRUE(WaitUntil([me] { return ServerSaw(me, 6505); })) << "the server saw no room log-out";
    EXPECT_TRUE(WaitUntil([me] { return !InRoom(me); }));
    EXPECT_TRUE(ServerLogged("user " + std::to_string(me) + " left room " + std::to_string(kDemoRoomId)));
    EXPECT_TRUE(WaitUntil([] { return g_conference->SessionCount() == 1; }))
        << g_conference->SessionCount() << " sessions still open";
    EXPECT_EQ(1u, g_conference->RoomMembers(kDemoRoomId).size());
    EXPECT_EQ(0, container->GetMainSessionID());
    EXPECT_EQ(nullptr, ShownBox());
    EXPECT_EQ(QProcess::Running, g_participant->state());
}

// The same client joins the demo meeting again: the participant, who stayed
// in the room meanwhile, has its tile again.
TEST(JoinRoad, ASecondJoinShowsTheParticipantsTileAgain) {
    IConfDataContainer* container = VelmoraApp::dataContainer();
    ASSERT_FALSE(container->IsInMeeting());
    ASSERT_EQ(1u, g_conference->RoomMembers(kDemoRoomId).size());
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(SendLink(DemoLaunchLink(g_demoNumber)));
        ASSERT_TRUE(WaitUntil([container] { return MeetingWindowShown(container); }))
            << "round " << round << ": the meeting window never came up";
        IUserManager* users = container->GetUserManager();
        ASSERT_TRUE(WaitUntil([users] { return ParticipantTileShown(users, MeetingWindow()); }))
            << "round " << round << ": no tile for the participant's camera; online " << users->GetOnlineUserCount();
        // No other window covers the meeting but the audio test, which the
        // default settings open half a second after the meeting window.
        for (QWindow* w : QGuiApplication::topLevelWindows()) {
            auto* quick = qobject_cast<QQuickWindow*>(w);
            if (quick && w->isVisible() && w != MeetingWindow()->windowHandle() && !IsAudioTest(quick))
                ADD_FAILURE() << "a QML window opened over the meeting: " << w->title().toStdString();
        }
        ASSERT_NO_FATAL_FAILURE(LeaveAsGuest(container));
    }
    EXPECT_EQ(1u, g_conference->RoomMembers(kDemoRoomId).size());
}

struct PasswordRoad {
    const char* name;
    const char* linkPassword;        // the link's roomPwd ("" none)
    std::vector<const char*> typed;  // answers typed at the prompts; "<cancel>" cancels
    enum { Joined, Cancelled, Refused } end;
};

// The demo room with a password, joined from a link: the link's password is
// the first answer, the prompt asks for the others without blocking, a
// cancel goes straight back, and after the last retry the wrong-password
// text is shown.
TEST(JoinRoad, APasswordRoomAsksForItsPassword) {
    IConfDataContainer* container = VelmoraApp::dataContainer();
    roadtest::DemoConfig demo;
    ASSERT_TRUE(roadtest::ReadDemoConfig(demo));
    ASSERT_GE(demo.conference.rooms.size(), 2u);
    const auto& room = demo.conference.rooms[1];
    ASSERT_FALSE(room.password.empty());
    const char* right = room.password.c_str();
    const PasswordRoad cases[] = {
        {"link's password", right, {}, PasswordRoad::Joined},
        {"typed after a wrong one", "", {"wrong", right}, PasswordRoad::Joined},
        {"cancelled", "", {"<cancel>"}, PasswordRoad::Cancelled},
        {"three wrong", "bad-1", {"bad-2", "bad-3"}, PasswordRoad::Refused},
    };
    for (const PasswordRoad& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(container->IsInMeeting());
        ASSERT_TRUE(SendLink(GuestLaunchLink(room.number, c.linkPassword)));
        for (size_t i = 0; i < c.typed.size(); ++i) {
            const char* answer = c.typed[i];
            ASSERT_TRUE(WaitUntil([] { return ShownPasswordPrompt() != nullptr; })) << "no prompt for " << answer;
            RoomPasswordDialog* prompt = ShownPasswordPrompt();
            // It says the last password was wrong when there was one.
            auto* wrong = prompt->findChild<QLabel*>(QStringLiteral("roomPasswordWrong"));
            ASSERT_NE(nullptr, wrong);
            EXPECT_EQ(i > 0 || *c.linkPassword != '\0', wrong->isVisible()) << answer;
            // The UI thread answers meanwhile: the meeting window is up, waiting.
            EXPECT_NE(nullptr, MeetingWindow());
            if (std::string(answer) == "<cancel>") {
                ClickWidget(prompt->cancelButton());
            } else {
                prompt->passwordField()->setFocus();
                QTest::keyClicks(prompt->passwordField(), QString::fromUtf8(answer));
                ClickWidget(prompt->okButton());
            }
            ASSERT_TRUE(WaitUntil([prompt] { return ShownPasswordPrompt() != prompt; }));
        }
        switch (c.end) {
            case PasswordRoad::Joined:
                ASSERT_TRUE(WaitUntil([container] { return MeetingWindowShown(container); }));
                EXPECT_EQ(nullptr, ShownPasswordPrompt());
                ASSERT_NO_FATAL_FAILURE(LeaveAsGuest(container));
                break;
            case PasswordRoad::Cancelled:
                // Straight back, without a message.
                ASSERT_TRUE(WaitUntil([] { return MeetingWindow() == nullptr; }));
                EXPECT_FALSE(container->IsInMeeting());
                EXPECT_EQ(nullptr, ShownBox());
                EXPECT_FALSE(VelmoraApp::meetingProcess()->isEntryBusy());
                break;
            case PasswordRoad::Refused:
                ASSERT_TRUE(WaitUntil([] { return ShownBox() != nullptr; }));
                EXPECT_EQ(Tr("VL10088", "会议室密码错误!"), ShownBox()->textLabel()->text());
                EXPECT_EQ(nullptr, ShownPasswordPrompt());
                ClickWidget(ShownBox()->yesButton());
                ASSERT_TRUE(WaitUntil([] { return ShownBox() == nullptr && MeetingWindow() == nullptr; }));
                break;
        }
        EXPECT_TRUE(WaitUntil([&] { return g_conference->RoomMembers(room.id).empty(); }));
    }
}

TEST(JoinRoad, HostLinkSignsInStartsTheDemoMeetingAndEndEndsItForEveryone) {
    IConfDataContainer* container = VelmoraApp::dataContainer();
    ASSERT_FALSE(container->IsInMeeting());
    ASSERT_EQ(QProcess::Running, g_participant->state());
    ASSERT_EQ(1u, g_conference->RoomMembers(kDemoRoomId).size());

    // The launcher hands the link to the running client at its published port.
    WebUrlMeet* links = VelmoraApp::webUrlMeet();
    ASSERT_NE(nullptr, links);
    ASSERT_TRUE(links->listenerStarted());
    const QByteArray link = HostLaunchLink();
    QUdpSocket launcher;
    ASSERT_EQ(link.size(), launcher.writeDatagram(link, QHostAddress::LocalHost, links->port()));

    // Nobody is signed in: the welcome window asks for it, and the link's
    // command waits for it.
    WelcomeContainer* welcome = VelmoraApp::welcomeContainer();
    ASSERT_TRUE(WaitUntil([welcome] { return welcome->isVisible(); }));
    EXPECT_FALSE(container->IsInMeeting());
    ASSERT_NO_FATAL_FAILURE(
        SignInOnTheWelcomeWindow(welcome, QString::fromLatin1(kHostEmail), QString::fromLatin1(kHostPassword)));
    ASSERT_TRUE(WaitUntil([] { return VelmoraApp::isLogin(); })) << "the host did not sign in";
    ASSERT_TRUE(WaitUntil([] { return g_im->isSignedIn(g_hostId); })) << "the IM server saw no sign-in";

    // Then the link's start: the demo host's meeting, with the participant.
    ASSERT_TRUE(WaitUntil([container] { return MeetingWindowShown(container); })) << "the meeting window never came up";
    QPointer<MeetingUI> ui = MeetingWindow();
    IUserManager* users = container->GetUserManager();
    const DWORD me = users->GetLocalUserID();
    EXPECT_EQ(g_hostId, me);
    EXPECT_EQ(me, users->GetHostUserID());
    EXPECT_TRUE(InRoom(me));
    EXPECT_EQ(Tr("VL10077", "会议 ID:") + QStringLiteral("880-000-01"), ui->titleBar()->logoLabel()->text());
    ASSERT_TRUE(WaitUntil([users] { return users->GetOnlineUserCount() == 2; })) << users->GetOnlineUserCount();

    // End: the host is asked whether to end the meeting for the one other
    // participant, and ends it.
    ASSERT_EQ(Tr("VL10092", "会议室还有 %1 个与会者，你确定结束此会议吗？").arg(1), PressEnd(ui));
    EXPECT_TRUE(container->IsInMeeting());
    ClickWidget(ShownBox()->yesButton());

    // The meeting ends for everyone: the window goes, the server closes the
    // room, and the scripted participant leaves with everyone and comes back
    // for the next user, alone in the room with its session.
    ASSERT_TRUE(WaitUntil([&] { return ui.isNull() && !container->IsInMeeting(); })) << "the meeting did not end";
    EXPECT_TRUE(WaitUntil([me] { return ServerSaw(me, 6507); })) << "the server was not asked to close the room";
    EXPECT_TRUE(WaitUntil([me] {
        const std::vector<DWORD> members = g_conference->RoomMembers(kDemoRoomId);
        return members.size() == 1 && members.front() != me;
    })) << "the participant did not come back";
    EXPECT_TRUE(WaitUntil([] { return g_conference->SessionCount() == 1; }))
        << g_conference->SessionCount() << " sessions open";
    EXPECT_EQ(QProcess::Running, g_participant->state());
    EXPECT_EQ(0, container->GetMainSessionID());
    EXPECT_EQ(nullptr, ShownBox());
}

// SIGTERM in a meeting, as a session ending sends it: the client leaves the
// meeting without asking and quits. Runs last: the program ends here.
TEST(JoinRoad, TerminateInAMeetingLeavesWithoutAskingAndQuits) {
    IConfDataContainer* container = VelmoraApp::dataContainer();
    ASSERT_FALSE(container->IsInMeeting());
    ASSERT_TRUE(VelmoraApp::isLogin());
    {
        std::lock_guard<std::mutex> lock(g_seenMutex);
        g_seen.clear();
    }
    WebUrlMeet* links = VelmoraApp::webUrlMeet();
    const QByteArray link = DemoLaunchLink(g_demoNumber);
    QUdpSocket launcher;
    ASSERT_EQ(link.size(), launcher.writeDatagram(link, QHostAddress::LocalHost, links->port()));
    ASSERT_TRUE(WaitUntil([container] { return MeetingWindowShown(container); })) << "the meeting window never came up";
    const DWORD me = container->GetUserManager()->GetLocalUserID();
    ASSERT_TRUE(InRoom(me));

    QSignalSpy quitting(VLSignaler::getInstance(), &VLSignaler::sig_userAboutQuickWinClose);
    ASSERT_EQ(0, ::kill(::getpid(), SIGTERM));
    bool asked = false;
    ASSERT_TRUE(WaitUntil([&] {
        asked = asked || ShownBox() != nullptr;
        return !container->IsInMeeting() && quitting.count() > 0;
    })) << "the meeting was not left, or the program did not quit";
    EXPECT_FALSE(asked) << "a question waited for a click";
    EXPECT_EQ(nullptr, MeetingWindow());
    EXPECT_TRUE(WaitUntil([me] { return ServerSaw(me, 6505) || ServerSaw(me, 6507); }))
        << "the server saw no room log-out";
    EXPECT_TRUE(WaitUntil([me] { return !InRoom(me); }));
}

int main(int argc, char** argv) {
    if (!UseScratchHome()) return 2;
    const QByteArray scratch = qgetenv("VELMORA_TEST_HOME");

    roadtest::DemoConfig demo;
    if (!roadtest::ReadDemoConfig(demo)) return 2;
    const conferencepeer::ConferencePeerConfig& config = demo.conference;
    std::string error;
    g_demoNumber = config.rooms.front().number;
    g_hostId = config.accounts.front().id;

    // The local servers as `make run` starts them: conference with its media
    // server, and REST over TLS.
    nexel32::HostOptions hostOptions;
    hostOptions.pluginFolders = {testpaths::BinDir()};
    IComponentFactory* host = nullptr;
    if (FAILED(nexel32::CreateComponentFactory(hostOptions, &host))) return 2;
    auto media = std::make_unique<mediapeer::MediaPeer>();
    if (!media->Start(0)) return 2;
    auto conference = std::make_unique<conferencepeer::ConferencePeer>(host, config);
    conferencepeer::Options serverOptions;
    serverOptions.mediaAddr = "MEDIA:127.0.0.1:" + std::to_string(media->Port());
    serverOptions.observe = [](DWORD sender, const TiXmlElement& cmd) {
        const char* id = cmd.Attribute("id");
        std::lock_guard<std::mutex> lock(g_seenMutex);
        g_seen.emplace_back(sender, id ? std::atoi(id) : 0);
    };
    serverOptions.log = [](const std::string& line) {
        fprintf(stderr, "peer_conference: %s\n", line.c_str());
        const size_t at = line.find(": ");
        std::lock_guard<std::mutex> lock(g_seenMutex);
        g_serverLog.push_back(at == std::string::npos ? line : line.substr(at + 2));
    };
    if (!conference->Start(serverOptions)) return 2;
    g_conference = conference.get();
    auto rest = std::make_unique<restpeer::RestPeer>(config, demo.rest);
    if (!rest->Start(&error)) {
        fprintf(stderr, "REST server: %s\n", error.c_str());
        return 2;
    }

    // The program's argument: the demo launch link.
    const QByteArray link = DemoLaunchLink(g_demoNumber);
    std::vector<char> linkArg(link.begin(), link.end());
    linkArg.push_back('\0');
    std::vector<char*> appArgv{argv[0], linkArg.data(), nullptr};
    int appArgc = 2;

    ::testing::InitGoogleTest(&argc, argv);
    int rc = 1;
    {
        // As the program's main starts it.
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, true);
        QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
        initQmlResources();
        VelmoraApp app(appArgc, appArgv.data());

        // The IM server over TLS with the build's test key, on this thread.
        std::unique_ptr<ImPeer> im = roadtest::StartTlsImPeer(demo.text);
        if (!im) return 2;
        g_im = im.get();

        // The scripted participant joins the demo meeting first, in a home
        // of its own.
        QProcess participant;
        if (!roadtest::StartParticipant(participant, QString::fromLocal8Bit(scratch) + "/participant",
                                        conference->Port(), g_demoNumber, kWaitMs))
            return 2;
        g_participant = &participant;

        // The profile `make run` writes through velmora-profile.
        if (!roadtest::WriteLocalProfile(*rest, *im, conference->Port())) return 2;

        if (!app.init()) return 3;
        QuitSignals::watch(&app);
        rc = RUN_ALL_TESTS();

        // Nothing is left behind: a participant still in a meeting leaves
        // when stopped.
        g_participant = nullptr;
        if (participant.state() != QProcess::NotRunning) {
            participant.terminate();
            participant.waitForFinished(kWaitMs);
        }
        if (participant.state() != QProcess::NotRunning || participant.exitStatus() != QProcess::NormalExit ||
            participant.exitCode() != 0) {
            fprintf(stderr, "the scripted participant did not end cleanly\n");
            rc = rc ? rc : 5;
        }
        g_im = nullptr;
        im.reset();
    }
    g_conference = nullptr;
    rest.reset();
    conference->Stop();
    conference.reset();
    media->Stop();
    media.reset();
    host->Release();
    return rc;
}
