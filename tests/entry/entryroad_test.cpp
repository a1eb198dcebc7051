// Meeting entry end to end: the meeting controller and its driver over a core
// engine made through the real host and Kvlink32, against the local
// conference and REST servers on system-chosen loopback ports. Guests and
// signed-in users join, a host creates an instant meeting over REST and
// enters it, a launch link arrives at the published port, a host closes the
// meeting (stop report delayed, or at once when quitting) and a participant
// leaves without one.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFile>
#include <QFontMetrics>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>
#include <QUdpSocket>
#include <QUrl>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "../support/eventwait.h"
#include "../support/posttoui.h"
#include "actions/confdatacontainer.h"
#include "actions_join/meetingperson.h"
#include "conference/confeventsink.h"
#include "conference/iusermanager.h"
#include "conferencepeer.h"
#include "config/confconfig.h"
#include "devices/meetingstator.h"
#include "devices/r7bizservice.h"
#include "entry/entrymessagebox.h"
#include "entry/weburlmeet.h"
#include "entry/weburlmeethost.h"
#include "homewindowcloses.h"
#include "launchlink.h"
#include "login/loginimpl.h"
#include "meeting/cmeetingmanager.h"
#include "meeting/meetingprocess.h"
#include "meeting/meetingui.h"
#include "nexel32/host.h"
#include "rest/basehttprequest.h"
#include "rest/httpapiaction.h"
#include "rest/threadpool.h"
#include "rest/uchttpapikeymgr.h"
#include "rest/userloginbosshttpapiaction.h"
#include "restpeer.h"
#include "shell/cvllanguagemanager.h"
#include "shell/loginusermgr.h"
#include "shell/vlsignaler.h"
#include "velmora_test_paths.h"
#include "widgets/vlloadingwidget.h"

namespace {

// Drives the meeting controller from request to leave and checks each outcome from several sides:
// the signals it sends back, the local container's state, and what the conference and REST servers
// recorded. The component host, both servers and the thread pool are static and live for a whole
// suite, while configuration, sink, container and process belong to one test. SetUp points the
// client at the local servers, SignIn follows where an account is needed, and only then is a
// meeting requested. Answers that come over the network are polled for with WaitUntil. TearDown
// leaves an open meeting before taking the objects apart.
constexpr DWORD kDemoRoomId = 5001;
// Join requests and launch links carry this number, while server reports and RoomMembers go by
// kDemoRoomId. The two must name the same room of the demo configuration.
constexpr int kDemoRoomNumber = 88000001;

using testsupport::PostToUi;
using testsupport::WaitUntil;

// A launch-link host with nobody signed in and no meeting running.
class GuestHost : public LinkHost {
public:
    GuestHost() : LinkHost(false) {}
};

class EntryRoadTest : public ::testing::Test {
protected:
    // The order matters: the conference server is built on the host, and both servers receive the
    // same parsed config, so they agree on its contents. The static pointers start null and are
    // filled step by step, so a failed ASSERT leaves the later ones null for TearDownTestSuite.
    static void SetUpTestSuite() {
        QFile file(QString::fromStdString(testpaths::DemoConfig()));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const std::string text = file.readAll().toStdString();
        conferencepeer::ConferencePeerConfig config;
        restpeer::RestPeerOptions options;
        std::string error;
        ASSERT_TRUE(config.Parse(text, &error)) << error;
        ASSERT_TRUE(options.Parse(text, &error)) << error;
        nexel32::HostOptions hostOptions;
        hostOptions.pluginFolders = {testpaths::BinDir()};
        ASSERT_TRUE(SUCCEEDED(nexel32::CreateComponentFactory(hostOptions, &s_host)));
        s_conference = new conferencepeer::ConferencePeer(s_host, config);
        conferencepeer::Options serverOptions;
        // Runs on the server's worker: what each participant sent, by id.
        serverOptions.observe = [](DWORD sender, const TiXmlElement& cmd) {
            const char* id = cmd.Attribute("id");
            std::lock_guard<std::mutex> lock(s_seenMu);
            // A command without an id is stored as 0, and so is one whose id does not begin with a
            // number, since atoi then returns 0.
            s_seen.emplace_back(sender, id ? std::atoi(id) : 0);
        };
        ASSERT_TRUE(s_conference->Start(serverOptions));
        s_rest = new restpeer::RestPeer(config, options);
        ASSERT_TRUE(s_rest->Start(&error)) << error;
        s_pool = new CThreadPool(4);
        UcHttpApiKeyMgr::createInstance();
        // Taken from the same options the REST server was built with, so client and server work
        // with equal values. The vendor sign below follows the same rule.
        UcHttpApiKeyMgr::setCryptoAuthPositions(options.cryptoAuthPos1, options.cryptoAuthPos2);
        UserLoginBossHttpApiAction::SetVendorSign(QString::fromStdString(options.vendorSign));
        LoginUserMgr::createInstance();
        // The device service is never started here: meetings run on this PC.
        ASSERT_FALSE(R7::R7BizService::getInstance()->isConnected());
    }
    // Takes things down against the order of their making: the pool before the servers, and the
    // host only after the conference server built on it. Deleting null is harmless, but Release()
    // needs the check because a failed setup can leave s_host null. The pointers are nulled so a
    // following suite can fill them again.
    static void TearDownTestSuite() {
        delete s_pool;
        s_pool = nullptr;
        delete s_rest;
        s_rest = nullptr;
        delete s_conference;
        s_conference = nullptr;
        if (s_host) s_host->Release();
        s_host = nullptr;
        LoginUserMgr::destroyInstance();
        UcHttpApiKeyMgr::destroyInstance();
    }

    void SetUp() override {
        // The REST server lives on between tests, so its record is emptied here. Otherwise a check
        // such as "a guest sends no join report" would find an earlier test's report.
        s_rest->ClearRequests();
        CBaseHttpRequest::SetTransportSettings(QString::fromStdString(s_rest->CaFile()), 16 * 1024 * 1024);
        const std::string base = "https://127.0.0.1:" + std::to_string(s_rest->TlsPort());
        CHttpApiAction::InitRootUrl(base + "/api", base + "/local");
        // These two singletons outlive the fixture, so a sign-in from an earlier test has to be
        // undone before this one starts.
        UcHttpApiKeyMgr::getInstance()->reset();
        LoginUserMgr::getInstance()->logout();

        m_config.InitConfig();
        // The settings are read, changed in four fields and written back, so the rest keep the
        // values InitConfig left.
        OldClientConfig client;
        m_config.ReadClientConfig(client);
        client.EnableAudio = 1;
        client.EnableVideo = 1;
        client.FrontSrvAppID = 20;
        client.RoomAppID = 11;
        m_config.WriteClientConfig(client);
        PointAtConferenceServer();
        ASSERT_EQ(1, m_sink.CreateNotifyWnd(nullptr, u"VelmoraEntryRoadWnd"));
        m_sink.SetContainer(&m_container);
        ASSERT_EQ(1, m_container.Init(s_host, &m_sink, &m_config, nullptr, nullptr, &PostToUi));

        m_process = std::make_unique<MeetingProcess>();
        m_process->init(&m_container, &m_sink, s_pool);
        // Nothing waits for real: each delay goes to m_delays and its call to m_delayed, at the
        // same index. A test can check the milliseconds and then run the call itself.
        m_process->setDelayRunner([this](int ms, std::function<void()> call) {
            m_delays.push_back(ms);
            m_delayed.push_back(std::move(call));
        });
        // The presenter is shared by the whole process and captures this fixture, so TearDown must
        // clear it. A box is stored as its id and text, for example "4 nope", and its Reply is
        // dropped, so no box is ever answered here.
        EntryMessageBox::setPresenter(
            [this](int id, const QString&, const QString& text, bool, EntryMessageBox::Reply) {
                m_boxes.push_back(QString::number(id) + " " + text);
            });
        QObject::connect(VLSignaler::getInstance(), &VLSignaler::sig_ui_statusChange, &m_receiver,
                         [this](const StatusChange& sc) { m_statuses.push_back(sc.status); });
    }

    void TearDown() override {
        // Leave whatever meeting a case left open before the engine goes.
        if (m_container.IsInMeeting()) {
            // Makes this an ordinary close, even if the quitting case stopped early with the flag
            // still set.
            m_process->getMeetingManager()->setQuitAfterClose(false);
            emit VLSignaler::getInstance()->sig_meeting_closeRequest();
        }
        // The process holds pointers to the container and the sink, so it goes first. The sink's
        // callback is then cleared before the container is released, and its window is destroyed
        // last.
        m_process.reset();
        EntryMessageBox::setPresenter({});
        m_sink.SetEventCallback(nullptr);
        m_container.Release();
        m_sink.DestroyNotifyWnd();
        LoginUserMgr::getInstance()->logout();
    }

    // Runs in SetUp and again after each sign-in, so the stored address, link and port are the
    // local server's whatever the login wrote. Both records are read first to keep their other
    // fields.
    void PointAtConferenceServer() {
        LoginParam login;
        m_config.ReadLoginParam(login);
        login.SetServerAddr = 1;
        login.LastServerAddr = u"127.0.0.1";
        login.ServerAddrLink = s_conference->AddrLink();
        m_config.WriteLoginParam(login);
        NetworkParam net;
        m_config.ReadNetParam(net);
        net.UseProxy = 0;
        net.SetServerPort = 1;
        net.ServerPort = s_conference->Port();
        m_config.WriteNetParam(net);
    }

    // Signs the account in over REST as the welcome window does, keeping the
    // password for the conference server's account login.
    void SignIn(const char* email, const char* password) {
        LoginParam login;
        m_config.ReadLoginParam(login);
        login.SavePwd = 1;
        m_config.WriteLoginParam(login);
        m_login.bindLoginActions(&m_container, nullptr, s_pool);
        // The spy exists before the login starts, so the answer cannot slip past. Argument 0 is
        // the success flag and argument 1 the text printed on failure.
        QSignalSpy answers(VLSignaler::getInstance(), &VLSignaler::sig_loginResponse);
        m_login.login(QString::fromUtf8(email), QString::fromUtf8(password));
        ASSERT_TRUE(WaitUntil([&] { return answers.count() > 0; }));
        ASSERT_TRUE(answers.at(0).at(0).toBool()) << answers.at(0).at(1).toString().toStdString();
        ASSERT_TRUE(LoginUserMgr::getInstance()->isLogin());
        PointAtConferenceServer();
    }

    // The bodies the REST server received on `path`, as JSON objects.
    std::vector<QJsonObject> Bodies(const std::string& path) {
        std::vector<QJsonObject> out;
        // Matches by ending, because the recorded path may carry a root such as "/api". For
        // "/api/cli/meeting/join" (21 characters) and "/cli/meeting/join" (17) the comparison
        // starts at 4. The size check comes first because the unsigned subtraction would wrap for
        // a shorter recorded path. A body that is not a JSON object yields an empty one.
        for (const restpeer::RecordedRequest& r : s_rest->Requests())
            if (r.path.size() >= path.size() && r.path.compare(r.path.size() - path.size(), path.size(), path) == 0)
                out.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(r.body)).object());
        return out;
    }

    // Returns at once if the signal was already sent while the request was being emitted. The spy
    // must therefore be created before the request.
    bool WaitResponse(QSignalSpy& spy) {
        return WaitUntil([&] { return spy.count() > 0; });
    }

    // Asks the server rather than the client, so it can lag behind a local leave. Callers poll it
    // where that matters.
    bool InRoom(DWORD userId) {
        const std::vector<DWORD> members = s_conference->RoomMembers(kDemoRoomId);
        return std::find(members.begin(), members.end(), userId) != members.end();
    }

    DWORD LocalUserId() { return m_container.GetUserManager()->GetLocalUserID(); }

    static inline IComponentFactory* s_host = nullptr;
    static inline conferencepeer::ConferencePeer* s_conference = nullptr;
    // Guards s_seen, which the server's worker appends to while the test thread searches it.
    static inline std::mutex s_seenMu;
    static inline std::vector<std::pair<DWORD, int>> s_seen;
    static bool ServerSaw(DWORD sender, int command) {
        std::lock_guard<std::mutex> lock(s_seenMu);
        return std::find(s_seen.begin(), s_seen.end(), std::make_pair(sender, command)) != s_seen.end();
    }
    static inline restpeer::RestPeer* s_rest = nullptr;
    static inline CThreadPool* s_pool = nullptr;

    // Declared before the container that is given its address, and so destroyed after it.
    CConfConfig m_config;
    CConfEventSink m_sink;
    CConfDataContainer m_container;
    LoginImpl m_login;
    std::unique_ptr<MeetingProcess> m_process;
    std::vector<int> m_delays;
    std::vector<std::function<void()>> m_delayed;
    QStringList m_boxes;
    std::vector<int> m_statuses;
    // Context object of the status connection. As the last member it is destroyed first, which
    // cuts the connection while m_statuses still exists.
    QObject m_receiver;
};

TEST_F(EntryRoadTest, GuestJoinsWithoutAReportAndLeavesWithoutAStopReport) {
    // The home window closes once the meeting is entered.
    HomeWindowCloses homeCloses;
    QSignalSpy joined(VLSignaler::getInstance(), &VLSignaler::sig_meeting_joinResponse);
    emit VLSignaler::getInstance()->sig_meeting_joinRequest(MeetingRequest(kDemoRoomNumber, "Ann", QString()));
    ASSERT_TRUE(WaitResponse(joined));
    const MeetingResponse answer = joined.at(0).at(0).value<MeetingResponse>();
    ASSERT_TRUE(answer.success) << answer.message.toStdString();
    EXPECT_EQ(1, homeCloses.count());
    // The joining screen's Cancel has nothing left to cancel.
    MeetingUI* window = m_process->getMeetingManager()->getMeetingUi();
    ASSERT_NE(nullptr, window);
    // isHidden() asks whether the button itself was hidden. isVisible() would also be false merely
    // because a parent is not shown, and would prove nothing about the button.
    const auto* cancel = window->loadingWidget()->findChild<QAbstractButton*>();
    ASSERT_NE(nullptr, cancel);
    EXPECT_TRUE(cancel->isHidden());
    EXPECT_TRUE(m_container.IsInMeeting());
    EXPECT_NE(nullptr, m_process->confMainAction());
    EXPECT_TRUE(InRoom(LocalUserId()));
    ASSERT_FALSE(m_statuses.empty());
    EXPECT_EQ(4, m_statuses.front());  // the loading screen came first
    EXPECT_TRUE(Bodies("/cli/meeting/join").empty()) << "a guest sends no join report";
    // The in-meeting action asks the room for its layout once the window is up.
    EXPECT_TRUE(WaitUntil([&] { return ServerSaw(LocalUserId(), 6517); }));

    // A participant leaves: no stop report, and the welcome window next.
    std::vector<MeetingStopResponse> stopped;
    QObject listening;  // goes before `stopped`
    QObject::connect(VLSignaler::getInstance(), &VLSignaler::sig_meeting_stopResponse, &listening,
                     [&stopped](const MeetingStopResponse& r) { stopped.push_back(r); });
    // Copied before the leave, because the server's member list is checked for this id afterwards.
    const DWORD me = LocalUserId();
    m_statuses.clear();
    // Held on a device: leaving forgets it, so the next meeting runs here.
    MeetingStator* stator = MeetingStator::getInstance();
    stator->setR7Control(123456789);
    stator->setR7Meeting(123456789);
    // The close is handled before emit returns, so the local checks below follow without waiting.
    // Only the server's member list is polled.
    emit VLSignaler::getInstance()->sig_meeting_closeRequest();
    EXPECT_FALSE(stator->isR7Meeting());
    EXPECT_FALSE(stator->hasR7Control());
    ASSERT_EQ(1u, stopped.size());
    const MeetingStopResponse stop = stopped.front();
    EXPECT_EQ(static_cast<int>(kDemoRoomId), stop.roomId);
    EXPECT_EQ(kDemoRoomNumber, stop.roomNo);
    EXPECT_FALSE(m_container.IsInMeeting());
    EXPECT_EQ(nullptr, m_process->confMainAction());
    EXPECT_TRUE(m_delays.empty());
    EXPECT_EQ(std::vector<int>{3}, m_statuses);  // nobody signed in: the welcome window
    EXPECT_TRUE(WaitUntil([&] { return !InRoom(me); }));
    // An absent report cannot be waited for, so events are processed for up to 20 rounds of at
    // most 10 ms each, giving an unwanted one a chance to show up.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(Bodies("/cli/meeting/stop").empty());
    EXPECT_TRUE(m_boxes.isEmpty()) << m_boxes.join('|').toStdString();
}

TEST_F(EntryRoadTest, SignedInJoinReportsTheRoomAndTheUser) {
    SignIn("bob@demo.velmora.test", "bob-demo");
    QSignalSpy joined(VLSignaler::getInstance(), &VLSignaler::sig_meeting_joinResponse);
    emit VLSignaler::getInstance()->sig_meeting_joinRequest(MeetingRequest(kDemoRoomNumber, "Bob", QString()));
    ASSERT_TRUE(WaitResponse(joined));
    ASSERT_TRUE(joined.at(0).at(0).value<MeetingResponse>().success);
    ASSERT_TRUE(WaitUntil([&] { return !Bodies("/cli/meeting/join").empty(); }));
    const QJsonObject report = Bodies("/cli/meeting/join").front();
    // Going through QVariant accepts the id whether the JSON holds it as a number or as a string
    // of digits.
    EXPECT_EQ(static_cast<qint64>(kDemoRoomId), report.value("roomId").toVariant().toLongLong());
    EXPECT_EQ(1002, report.value("userId").toVariant().toLongLong());
    EXPECT_TRUE(InRoom(LocalUserId()));
}

// The host removes a signed-in participant: the participant is told who did
// it, then its meeting ends as a leave does, with no leave prompt, no stop
// report and no failed-reconnect box: the meeting window goes and the home
// window comes back. The host stays in the meeting and sees the participant
// go.
TEST_F(EntryRoadTest, RemovedParticipantIsToldThenGoesBackHome) {
    // A second engine in the same process plays the host. It enters first, so that it is in the
    // room to send the removal later.
    joinengine::Person host;
    ASSERT_TRUE(host.engine.Init(s_host, s_conference->AddrLink(), u"alice"));
    host.engine.SetAccount("alice-demo");
    ASSERT_TRUE(host.Enter(kDemoRoomNumber)) << host.engine.notify.Ending();

    SignIn("bob@demo.velmora.test", "bob-demo");
    QSignalSpy joined(VLSignaler::getInstance(), &VLSignaler::sig_meeting_joinResponse);
    emit VLSignaler::getInstance()->sig_meeting_joinRequest(MeetingRequest(kDemoRoomNumber, "Bob", QString()));
    ASSERT_TRUE(WaitResponse(joined));
    ASSERT_TRUE(joined.at(0).at(0).value<MeetingResponse>().success);
    const DWORD me = LocalUserId();
    // A QPointer turns null when its object is deleted, so the test can later prove the window is
    // gone without touching freed memory.
    QPointer<MeetingUI> window = m_process->getMeetingManager()->getMeetingUi();
    ASSERT_FALSE(window.isNull());
    std::vector<MessageBoxInfo> told;
    int asked = 0;
    // The first sink counts boxes that ask something, such as a leave prompt; the second keeps
    // those that only tell.
    window->setBoxSinks([&asked](MessageBoxInfo) { ++asked; },
                        [&told](MessageBoxInfo info) { told.push_back(std::move(info)); });
    RoomUserInfo remover;
    // The participant's client must know the host before the expected text can be built from the
    // host's display name.
    ASSERT_TRUE(WaitUntil([&] { return m_container.GetUserManager()->GetUser(host.id, remover) == 1; }));
    // Shortened to 100 pixels in the window's own font, as the message is expected to show it.
    // This has to happen now, since the window is gone once the removal is done.
    const QString name =
        QFontMetrics(window->font()).elidedText(QString::fromStdU16String(remover.DisplayName), Qt::ElideRight, 100);
    QSignalSpy ended(VLSignaler::getInstance(), &VLSignaler::sig_meeting_end);
    m_statuses.clear();

    IConfMsgWriter* writer = host.engine.container.GetMsgWriter();
    writer->SetSessionID(host.engine.container.GetMainSessionID());
    // The remover's id comes first and the removed participant's second. The session is set on the
    // writer beforehand.
    writer->WriteKickUser(host.id, me);
    ASSERT_TRUE(WaitUntil([&] { return !m_container.IsInMeeting(); }));

    ASSERT_EQ(1u, told.size());
    EXPECT_EQ(4, told[0].id);
    EXPECT_EQ(CVLLanguageManager::getInstance()
                  ->text(QStringLiteral("VL10107"), QStringLiteral("你已被%1请出会议室"))
                  .arg(name),
              told[0].text);
    // With an empty name the text comparison above could pass without showing that the remover was
    // named.
    EXPECT_FALSE(name.isEmpty());
    EXPECT_EQ(0, asked);
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(nullptr, m_process->confMainAction());
    EXPECT_EQ(0, m_process->getMeetingManager()->entryMode());
    EXPECT_EQ(1, ended.count());
    EXPECT_EQ(std::vector<int>{0}, m_statuses);  // signed in: the home window
    EXPECT_TRUE(m_delays.empty());
    EXPECT_TRUE(m_boxes.isEmpty()) << m_boxes.join('|').toStdString();
    EXPECT_TRUE(WaitUntil([&] { return host.heard.Has("Leave " + std::to_string(me)); }));
    EXPECT_FALSE(InRoom(me));
    EXPECT_TRUE(InRoom(host.id));
}

struct HostCloseCase {
    // Becomes the end of the test's name, as in ".../Later", so it must be unique and hold only
    // letters, digits or underscores.
    const char* name;
    bool quitting;
};

// Being a suite of its own, it runs the inherited SetUpTestSuite and TearDownTestSuite again and
// gets fresh servers.
class HostClose : public EntryRoadTest, public ::testing::WithParamInterface<HostCloseCase> {};

// The host creates an instant meeting over REST, enters it and closes it:
// the stop report goes one second later, or at once when the program quits.
TEST_P(HostClose, InstantMeetingIsCreatedEnteredAndClosed) {
    SignIn("alice@demo.velmora.test", "alice-demo");
    QSignalSpy started(VLSignaler::getInstance(), &VLSignaler::sig_meeting_startResponse);
    emit VLSignaler::getInstance()->sig_meeting_startRequest(MeetingRequest());
    ASSERT_TRUE(WaitResponse(started));
    const MeetingResponse answer = started.at(0).at(0).value<MeetingResponse>();
    ASSERT_TRUE(answer.success) << answer.message.toStdString();
    // Exactly one creation is expected, and it must carry a room name although the request gave
    // none.
    const std::vector<QJsonObject> created = Bodies("/room/create");
    ASSERT_EQ(1u, created.size());
    EXPECT_FALSE(created.front().value("room_name").toString().isEmpty());
    ASSERT_TRUE(WaitUntil([&] { return !Bodies("/cli/meeting/start").empty(); }));
    EXPECT_EQ(static_cast<qint64>(kDemoRoomId),
              Bodies("/cli/meeting/start").front().value("roomId").toVariant().toLongLong());
    EXPECT_EQ(1001u, LocalUserId());
    EXPECT_TRUE(InRoom(1001));

    QSignalSpy quit(VLSignaler::getInstance(), &VLSignaler::sig_system_userQuitApp);
    // Has to be set before the close request, which is handled inside the emit.
    m_process->getMeetingManager()->setQuitAfterClose(GetParam().quitting);
    emit VLSignaler::getInstance()->sig_meeting_closeRequest();
    EXPECT_FALSE(m_container.IsInMeeting());
    EXPECT_TRUE(WaitUntil([] { return s_conference->RoomMembers(kDemoRoomId).empty(); }));
    if (GetParam().quitting) {
        EXPECT_TRUE(m_delays.empty());
        EXPECT_EQ(1, quit.count());
    } else {
        EXPECT_EQ(std::vector<int>{MeetingProcess::kStopReportDelayMs}, m_delays);
        EXPECT_EQ(0, quit.count());
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_TRUE(Bodies("/cli/meeting/stop").empty()) << "not before the delay";
        // Running the kept calls stands for the delay having passed; only now may the stop report
        // go out.
        for (auto& call : m_delayed) call();
    }
    ASSERT_TRUE(WaitUntil([&] { return !Bodies("/cli/meeting/stop").empty(); }));
    const QJsonObject stop = Bodies("/cli/meeting/stop").front();
    EXPECT_EQ(static_cast<qint64>(kDemoRoomId), stop.value("roomId").toVariant().toLongLong());
    // Comparing the whole key list also fails on an extra field, which a check of roomId alone
    // would miss.
    EXPECT_EQ(QStringList{"roomId"}, stop.keys());  // the number stays with the client
}

INSTANTIATE_TEST_SUITE_P(Table, HostClose,
                         ::testing::Values(HostCloseCase{"Later", false}, HostCloseCase{"Quitting", true}),
                         [](const ::testing::TestParamInfo<HostCloseCase>& info) { return info.param.name; });

// A launch link handed over to the published port joins as the link says.
TEST_F(EntryRoadTest, LaunchLinkAtThePublishedPortJoinsTheMeeting) {
    WebUrlMeet links;
    // The host is in place before start(), so a link that arrives early already finds it.
    links.setHost(std::make_unique<GuestHost>());
    links.start();
    ASSERT_TRUE(links.listenerStarted());
    QSignalSpy joined(VLSignaler::getInstance(), &VLSignaler::sig_meeting_joinResponse);
    // Before encoding, the payload reads "cmd=1;roomNum=88000001;nickname=Ann".
    const QByteArray payload = QByteArray("cmd=1;roomNum=") + QByteArray::number(kDemoRoomNumber) + ";nickname=Ann";
    const QByteArray link = "velmora://" + payload.toBase64();
    QUdpSocket sender;
    // writeDatagram returns the bytes sent or -1, so equality means the whole link left in one
    // datagram. The spy above was created first to catch a quick answer.
    ASSERT_EQ(link.size(), sender.writeDatagram(link, QHostAddress::LocalHost, links.port()));
    ASSERT_TRUE(WaitResponse(joined));
    ASSERT_TRUE(joined.at(0).at(0).value<MeetingResponse>().success);
    RoomUserInfo me;
    // Reads the local user back from the meeting, which shows that the link's nickname was used
    // for the entry.
    ASSERT_EQ(1, m_container.GetUserManager()->GetUser(LocalUserId(), me));
    EXPECT_EQ(u"Ann", me.Name);
    EXPECT_TRUE(InRoom(LocalUserId()));
}

}  // namespace
