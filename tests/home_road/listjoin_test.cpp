// Joining from the home window's upcoming list, end to end: the local REST
// server (with the demo meetings `make run` seeds) feeds the list, the
// user picks the running meeting of another host and its join action, and
// the meeting entry takes that number to the local conference server, whose
// observer sees this user log in to the room the list showed; the meeting
// controller ends up in the meeting with its window up.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "../support/collectedwrappers.h"
#include "../support/eventwait.h"
#include "../support/posttoui.h"
#include "../support/waitscale.h"
#include "actions/confdatacontainer.h"
#include "base/xmlhelpers.h"
#include "conference/confeventsink.h"
#include "conference/iusermanager.h"
#include "conferencepeer.h"
#include "config/confconfig.h"
#include "devices/r7bizservice.h"
#include "entry/entrymessagebox.h"
#include "home/meetinglistmodel.h"
#include "home/vlmeetinglistgroupmodel.h"
#include "home/vlmeetinglistmgr.h"
#include "home/vlmeetinglistscheduleimpl.h"
#include "im/homerestenv.h"
#include "im/vlmeetingstatus.h"
#include "login/loginimpl.h"
#include "meeting/cmeetingmanager.h"
#include "meeting/meetingprocess.h"
#include "meeting/meetingui.h"
#include "nexel32/host.h"
#include "rest/basehttprequest.h"
#include "rest/gcdisposal.h"
#include "rest/httpapiaction.h"
#include "rest/threadpool.h"
#include "rest/uchttpapikeymgr.h"
#include "rest/userloginbosshttpapiaction.h"
#include "restpeer.h"
#include "shell/loginusermgr.h"
#include "shell/vlsignaler.h"
#include "velmora_test_paths.h"

namespace {

using testsupport::PostToUi;
using testsupport::WaitUntil;

// What the conference server was sent: the command id, the sender's user id
// in its room, and the room fields a log-in carries (-1 when absent).
struct Seen {
    // Taken from the command's `id` attribute; 0 when there is none, so such a command does not
    // turn up under the ids the test looks for.
    int command;
    DWORD sender;
    int loginRoomNo;
    int roomId;
    int userId;
};

// One meeting of a list as the list's item delegate reads it.
struct Row {
    // The two identify the same meeting differently: the user joins by `number`, while the room
    // log-in, the member list and the REST report are checked against `roomId`.
    uint roomId;
    QString number;
    QString theme;
    int status;
    bool isHost;
};

// Reads one row through the model's roles. The row has to exist, so the test asserts the row count
// before it asks for row 0.
Row RowAt(const MeetingListModel* items, int row) {
    const QModelIndex at = items->index(row);
    // Filled by position, so the order has to follow the members of Row; number and theme are both
    // strings and would swap without a compile error.
    return {items->data(at, MeetingListModel::RoomIdRole).toUInt(),
            items->data(at, MeetingListModel::RoomNumRole).toString(),
            items->data(at, MeetingListModel::ThemeRole).toString(),
            items->data(at, MeetingListModel::MeetingStatusRole).toInt(),
            items->data(at, MeetingListModel::IsHostMeetingRole).toBool()};
}

// Fixture in two layers. The servers, component host, thread pool and singletons last for the
// whole suite and sit in statics; the client's config, sink, container and meeting process are
// built anew for each test. SetUp therefore clears what the shared part remembers before it wires
// the new client to the running servers.
class ListJoinRoadTest : public ::testing::Test {
protected:
    // A failed ASSERT returns from here at once and leaves the later pointers null; teardown copes
    // because delete accepts null and s_host is checked first.
    static void SetUpTestSuite() {
        QFile file(QString::fromStdString(testpaths::DemoConfig()));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // One text feeds both parsers, and the REST server also gets the conference config, so
        // accounts and rooms agree on both sides.
        const std::string text = file.readAll().toStdString();
        conferencepeer::ConferencePeerConfig config;
        restpeer::RestPeerOptions options;
        std::string error;
        ASSERT_TRUE(config.Parse(text, &error)) << error;
        ASSERT_TRUE(options.Parse(text, &error)) << error;
        // The seeding below takes accounts.front(), which is undefined on an empty vector.
        ASSERT_FALSE(config.accounts.empty());
        nexel32::HostOptions hostOptions;
        hostOptions.pluginFolders = {testpaths::BinDir()};
        ASSERT_TRUE(SUCCEEDED(nexel32::CreateComponentFactory(hostOptions, &s_host)));
        s_conference = new conferencepeer::ConferencePeer(s_host, config);
        conferencepeer::Options serverOptions;
        // Runs on the server's worker.
        serverOptions.observe = [](DWORD sender, const TiXmlElement& cmd) {
            // Attribute() gives null for a missing id, which atoi must not be handed. The other
            // fields start at -1 and keep that value when the command does not carry them.
            const char* id = cmd.Attribute("id");
            Seen seen{id ? std::atoi(id) : 0, sender, -1, -1, -1};
            XmlGetValueInt(&cmd, "LoginRoomId", &seen.loginRoomNo);
            XmlGetValueInt(&cmd, "RoomID", &seen.roomId);
            XmlGetValueInt(&cmd, "UserID", &seen.userId);
            // The worker appends here while the test thread reads through SeenBy; the entry is
            // filled in first, so the lock is held for the push alone.
            std::lock_guard<std::mutex> lock(s_seenMu);
            s_seen.push_back(seen);
        };
        ASSERT_TRUE(s_conference->Start(serverOptions));
        s_rest = new restpeer::RestPeer(config, options);
        // The meetings `make run` gives the first demo account.
        s_rest->SetSeededMeetings(
            restpeer::DemoSeedMeetings(config.accounts.front().id, config.accounts.front().displayName));
        ASSERT_TRUE(s_rest->Start(&error)) << error;
        // One pool serves the home lists, the sign-in and the meeting process.
        s_pool = new CThreadPool(4);
        UcHttpApiKeyMgr::createInstance();
        // The auth positions and the vendor sign come from the same options the REST server was
        // built with, so client and server hold equal values.
        UcHttpApiKeyMgr::setCryptoAuthPositions(options.cryptoAuthPos1, options.cryptoAuthPos2);
        UserLoginBossHttpApiAction::SetVendorSign(QString::fromStdString(options.vendorSign));
        LoginUserMgr::createInstance();
        VlMeetingStatus::createInstance();
        HomeRestEnv::setThreadPool(s_pool);
        HomeRestEnv::setCollector([](VelmoraGcData* data) { s_collected.push_back(data); });
        // The device service is never started here: meetings run on this PC.
        ASSERT_FALSE(R7::R7BizService::getInstance()->isConnected());
    }
    // Takes things down in dependency order: the REST environment lets go of the pool and the
    // collector first, the pool goes before the wrappers its work left behind, and the component
    // host is released only after the conference server that was built on it.
    static void TearDownTestSuite() {
        HomeRestEnv::setThreadPool(nullptr);
        HomeRestEnv::setCollector(nullptr);
        delete s_pool;
        s_pool = nullptr;
        testgc::DisposeCollected(s_collected);
        delete s_rest;
        s_rest = nullptr;
        delete s_conference;
        s_conference = nullptr;
        if (s_host) s_host->Release();
        s_host = nullptr;
        VlMeetingStatus::destroyInstance();
        LoginUserMgr::destroyInstance();
        UcHttpApiKeyMgr::destroyInstance();
    }

    void SetUp() override {
        s_rest->ClearRequests();
        {
            std::lock_guard<std::mutex> lock(s_seenMu);
            s_seen.clear();
        }
        // The client talks https to a server with its own CA, so it needs that CA file before the
        // first request.
        CBaseHttpRequest::SetTransportSettings(QString::fromStdString(s_rest->CaFile()), 16 * 1024 * 1024);
        const std::string base = "https://127.0.0.1:" + std::to_string(s_rest->TlsPort());
        // Both roots share one base: with port 8443 they end in `:8443/api` and `:8443/local`.
        CHttpApiAction::InitRootUrl(base + "/api", base + "/local");
        UcHttpApiKeyMgr::getInstance()->reset();
        // These singletons outlive a test, so a user or meeting left by an earlier one is cleared
        // here.
        LoginUserMgr::getInstance()->logout();
        VlMeetingStatus::getInstance()->reset();

        m_config.InitConfig();
        // Read, change, write back: only the four fields set below differ from what InitConfig
        // left.
        OldClientConfig client;
        m_config.ReadClientConfig(client);
        client.EnableAudio = 1;
        client.EnableVideo = 1;
        client.FrontSrvAppID = 20;
        client.RoomAppID = 11;
        m_config.WriteClientConfig(client);
        PointAtConferenceServer();
        // The sink needs its window and its container before Init, which is handed the sink; the
        // config must be written by then too.
        ASSERT_EQ(1, m_sink.CreateNotifyWnd(nullptr, u"VelmoraListJoinRoadWnd"));
        m_sink.SetContainer(&m_container);
        ASSERT_EQ(1, m_container.Init(s_host, &m_sink, &m_config, nullptr, nullptr, &PostToUi));

        m_process = std::make_unique<MeetingProcess>();
        m_process->init(&m_container, &m_sink, s_pool);
        // Ignores the delay and runs the call at once, inside the caller, so no step of the
        // meeting process waits on a timer.
        m_process->setDelayRunner([](int, std::function<void()> call) { call(); });
        // Message boxes are recorded instead of shown: id 5 with the text "Busy" is kept as "5
        // Busy". The reply callback is not called. The lambda holds `this`, so TearDown has to
        // replace it before the fixture goes.
        EntryMessageBox::setPresenter(
            [this](int id, const QString&, const QString& text, bool, EntryMessageBox::Reply) {
                m_boxes.push_back(QString::number(id) + " " + text);
            });
        m_lists = VlMeetingListMgr::createInstance();
    }

    void TearDown() override {
        if (m_container.IsInMeeting()) {
            // Has to precede the signal, since slots connected directly run inside the emit and
            // would still find the old setting.
            m_process->getMeetingManager()->setQuitAfterClose(false);
            emit VLSignaler::getInstance()->sig_meeting_closeRequest();
        }
        VlMeetingListMgr::destroyInstance();
        // The process was given pointers to the container and the sink, so it ends before either
        // of them is taken down.
        m_process.reset();
        EntryMessageBox::setPresenter({});
        m_sink.SetEventCallback(nullptr);
        m_container.Release();
        m_sink.DestroyNotifyWnd();
        LoginUserMgr::getInstance()->logout();
    }

    // Writes the running server's address and port into the client config, leaving other fields as
    // read. SetUp calls it before Init, and SignIn calls it again after the answer, so that
    // whatever the sign-in stored does not decide where the meeting entry connects.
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

    // Signs in over REST as the welcome window does.
    void SignIn(const char* email, const char* password) {
        LoginParam login;
        m_config.ReadLoginParam(login);
        login.SavePwd = 1;
        m_config.WriteLoginParam(login);
        m_login.bindLoginActions(&m_container, nullptr, s_pool);
        // The spy must exist before login() starts, or a quick answer would be missed. Its first
        // argument is the success flag, the second the message printed on failure.
        QSignalSpy answers(VLSignaler::getInstance(), &VLSignaler::sig_loginResponse);
        m_login.login(QString::fromUtf8(email), QString::fromUtf8(password));
        ASSERT_TRUE(WaitUntil([&] { return answers.count() > 0; }));
        ASSERT_TRUE(answers.at(0).at(0).toBool()) << answers.at(0).at(1).toString().toStdString();
        ASSERT_TRUE(LoginUserMgr::getInstance()->isLogin());
        PointAtConferenceServer();
    }

    VlMeetingListGroupModel* Upcoming() const { return m_lists->getScheduleImpl()->getScheduleGroupModel(); }

    // The group model hands out its item list as a QObject pointer in a variant; the cast yields
    // null when the role holds nothing or another type, so callers check the result.
    static MeetingListModel* ItemsOf(const VlMeetingListGroupModel* groups, int row) {
        return qobject_cast<MeetingListModel*>(
            groups->data(groups->index(row), VlMeetingListGroupModel::ItemModelRole).value<QObject*>());
    }

    // Copies the matches under the lock, in order of arrival, so callers can walk them while the
    // worker keeps adding. An empty result means not seen yet, which the waits rely on.
    static std::vector<Seen> SeenBy(int command) {
        std::lock_guard<std::mutex> lock(s_seenMu);
        std::vector<Seen> out;
        for (const Seen& s : s_seen)
            if (s.command == command) out.push_back(s);
        return out;
    }

    // The bodies the REST server received on `path`, as JSON objects.
    static std::vector<QJsonObject> Bodies(const std::string& path) {
        std::vector<QJsonObject> out;
        // Matches the end of the path, whatever root precedes it: "/api/cli/meeting/join" has 21
        // characters and "/cli/meeting/join" 17, so the comparison starts at 4. The size check
        // comes first because the unsigned subtraction would wrap on a shorter path.
        for (const restpeer::RecordedRequest& r : s_rest->Requests())
            if (r.path.size() >= path.size() && r.path.compare(r.path.size() - path.size(), path.size(), path) == 0)
                out.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(r.body)).object());
        return out;
    }

    static bool InRoom(DWORD roomId, DWORD userId) {
        const std::vector<DWORD> members = s_conference->RoomMembers(roomId);
        return std::find(members.begin(), members.end(), userId) != members.end();
    }

    static inline IComponentFactory* s_host = nullptr;
    static inline conferencepeer::ConferencePeer* s_conference = nullptr;
    static inline restpeer::RestPeer* s_rest = nullptr;
    static inline CThreadPool* s_pool = nullptr;
    // Guards s_seen, which the server's worker and the test thread both use.
    static inline std::mutex s_seenMu;
    static inline std::vector<Seen> s_seen;
    static inline std::vector<VelmoraGcData*> s_collected;

    CConfConfig m_config;
    CConfEventSink m_sink;
    CConfDataContainer m_container;
    LoginImpl m_login;
    // Held by pointer so that TearDown can end it ahead of the container and sink members.
    std::unique_ptr<MeetingProcess> m_process;
    // Not owned: TearDown destroys the manager through its singleton, after which this must not be
    // used.
    VlMeetingListMgr* m_lists = nullptr;
    QStringList m_boxes;
};

TEST_F(ListJoinRoadTest, RunningMeetingOfAnotherHostIsJoinedFromTheList) {
    // An ASSERT inside a helper only leaves the helper, so the wrapper is what stops the test
    // after a failed sign-in.
    ASSERT_NO_FATAL_FAILURE(SignIn("bob@demo.velmora.test", "bob-demo"));
    // The account's id, compared with the REST report only; the id used in the room is read from
    // the user manager after the join.
    const DWORD bob = 1002;

    // The list: the running group first, holding the demo room alice hosts.
    m_lists->getScheduleImpl()->load();
    ASSERT_TRUE(WaitUntil([&] { return Upcoming()->rowCount() > 0; }));
    ASSERT_EQ(QStringLiteral("meeting"),
              Upcoming()->data(Upcoming()->index(0), VlMeetingListGroupModel::TitleRole).toString());
    const MeetingListModel* running = ItemsOf(Upcoming(), 0);
    ASSERT_NE(nullptr, running);
    ASSERT_EQ(1, running->rowCount());
    // A copy, so the later checks compare with what was picked even if the list reloads meanwhile.
    const Row picked = RowAt(running, 0);
    EXPECT_EQ(QStringLiteral("Demo room"), picked.theme);
    EXPECT_EQ(1, picked.status);
    EXPECT_FALSE(picked.isHost) << "join is offered for a meeting of another host only";
    ASSERT_FALSE(picked.number.isEmpty());

    // The item's join action, as the list delegate calls it.
    QSignalSpy requested(VLSignaler::getInstance(), &VLSignaler::sig_meeting_joinRequest);
    QSignalSpy joined(VLSignaler::getInstance(), &VLSignaler::sig_meeting_joinResponse);
    ASSERT_TRUE(m_lists->getScheduleImpl()->join(picked.number));
    // Checked without waiting: join() has to emit the request before it returns.
    ASSERT_EQ(1, requested.count());
    const MeetingRequest request = requested.at(0).at(0).value<MeetingRequest>();
    EXPECT_EQ(picked.number.toInt(), request.roomNo);
    EXPECT_EQ(QStringLiteral("Bob Demo"), request.text1);
    EXPECT_EQ(QStringLiteral("bob@demo.velmora.test"), request.text2);

    ASSERT_TRUE(WaitUntil([&] { return joined.count() > 0; }));
    const MeetingResponse answer = joined.at(0).at(0).value<MeetingResponse>();
    ASSERT_TRUE(answer.success) << answer.message.toStdString() << " " << m_boxes.join('|').toStdString();

    // The server was asked for the listed number and logged this user in to
    // that number's room.
    bool askedForNumber = false;
    // Either command may carry the number, and `|=` keeps an earlier match. Commands without a
    // room number hold -1 and do not match.
    for (int command : {30012, 30014})
        for (const Seen& s : SeenBy(command)) askedForNumber |= s.loginRoomNo == picked.number.toInt();
    EXPECT_TRUE(askedForNumber);
    // A join by number goes in under the display name (the account only
    // owns the rooms it hosts), and the REST join report names the account.
    const DWORD me = m_container.GetUserManager()->GetLocalUserID();
    const std::vector<Seen> roomLogins = SeenBy(6501);
    // Exactly one log-in is expected; a second would mean the client entered a room twice. The
    // check also makes front() valid below.
    ASSERT_EQ(1u, roomLogins.size());
    EXPECT_EQ(static_cast<int>(picked.roomId), roomLogins.front().roomId);
    EXPECT_EQ(static_cast<int>(me), roomLogins.front().userId);
    EXPECT_TRUE(InRoom(picked.roomId, me));
    RoomUserInfo local;
    ASSERT_EQ(1, m_container.GetUserManager()->GetUser(me, local));
    EXPECT_EQ(u"Bob Demo", local.Name);
    // The report travels over REST, apart from the conference connection, and may arrive after the
    // join response.
    ASSERT_TRUE(WaitUntil([&] { return !Bodies("/cli/meeting/join").empty(); }));
    const QJsonObject report = Bodies("/cli/meeting/join").front();
    // Going through a variant accepts the id as a JSON number or as a numeric string.
    EXPECT_EQ(static_cast<qint64>(picked.roomId), report.value("roomId").toVariant().toLongLong());
    EXPECT_EQ(static_cast<qint64>(bob), report.value("userId").toVariant().toLongLong());

    // In the meeting: the shared state names the listed room and the
    // controller's window is up.
    EXPECT_TRUE(m_container.IsInMeeting());
    VlMeetingStatus* status = VlMeetingStatus::getInstance();
    EXPECT_TRUE(status->isInMeeting());
    EXPECT_EQ(picked.roomId, static_cast<uint>(status->curRoomId()));
    EXPECT_EQ(picked.number, status->curRoomNo());
    EXPECT_FALSE(status->isHost());
    MeetingUI* ui = m_process->getMeetingManager()->getMeetingUi();
    ASSERT_NE(nullptr, ui);
    EXPECT_TRUE(ui->isVisible());
    EXPECT_TRUE(WaitUntil([&] { return !SeenBy(6517).empty(); })) << "the window asks the room for its layout";
    // Checked last, so a box raised at any earlier stage of the test counts as well.
    EXPECT_TRUE(m_boxes.isEmpty()) << m_boxes.join('|').toStdString();
}

}  // namespace
