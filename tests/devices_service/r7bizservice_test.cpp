// The device business service against the local device server: a row per
// operation (command, header device, exact body, signal), the controlled-
// device check, control and its ids, leaving a device's meeting, the device
// list of the controlled device, and the server calls.
#include "devices/r7bizservice.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <functional>
#include <memory>

#include "../support/eventwait.h"
#include "bramblepeer.h"
#include "config/confconfig.h"
#include "database/hardwaredb.h"
#include "devices/meetingstator.h"
#include "servicewait.h"
#include "shell/cvllanguagemanager.h"
#include "shell/shellservices.h"
#include "shell/vlsignaler.h"
#include "top/velmoraappprivate.h"
#include "velmora_test_paths.h"
#include "vlclock/vlmanualclock.h"
#include "widgets/messageboxmanage.h"

namespace {

// Both ids must exist in the demo configuration, since SetUp dereferences device(id) for them.
// Both also stay below 2147483647, which lets the local list tests cast them to int without
// changing the value.
constexpr uint64_t kA = 123456789;
constexpr uint64_t kB = 987654321;

// The service is a singleton and the peer is shared by the whole suite, so connection, login count
// and request log carry over from test to test. Tests therefore note the log size or login count
// first and compare against it, instead of expecting absolute numbers.
class R7Biz : public ::testing::Test {
protected:
    // R7BizLocal inherits this function, so it runs again for that suite: a new peer is made and
    // the service is started again on the new peer's port.
    static void SetUpTestSuite() {
        VelmoraAppPrivate::registerMetaTypes();
        // QSignalSpy keeps signal arguments as QVariant, so an enum carried by a signal has to be
        // known to the meta type system before a spy can record it.
        qRegisterMetaType<R7::R7MediaType>();
        BramblePeerConfig config;
        QString error;
        ASSERT_TRUE(config.Load(QString::fromStdString(testpaths::DemoConfig()), &error));
        s_peer = new BramblePeer(std::move(config));
        // Port 0 lets the system pick a free port; the next line asks the peer which one it got.
        ASSERT_TRUE(s_peer->start(0));
        ASSERT_TRUE(service()->start("127.0.0.1", s_peer->port()));
    }
    static void TearDownTestSuite() { StopDeviceServer(s_peer); }
    // Puts back what an earlier test may have changed: the controlled device, the device states (0
    // or 3 in some tests) and the reply shaping. Waiting for a 256 request as well as the
    // connection makes sure the login is already in the log, so it cannot slip in between a test's
    // log mark and its own request.
    void SetUp() override {
        MeetingStator::getInstance()->reset();
        ASSERT_TRUE(waitFor([] { return service()->isConnected() && s_peer->requestCount(256) >= 1; }));
        for (uint64_t id : {kA, kB}) s_peer->device(id)->state = 1;
        s_peer->shaping() = BramblePeer::Shaping();
    }
    void TearDown() override { MeetingStator::getInstance()->reset(); }

    static R7::R7BizService* service() { return R7::R7BizService::getInstance(); }
    static BramblePeer& peer() { return *s_peer; }
    static QByteArray hexOf(const QByteArray& b) { return b.toHex(' ').toUpper(); }
    // A round trip through the server: everything it wrote before is in.
    static void sync() {
        // The reply to this 260 request works as a fence: what the server wrote on the connection
        // before it has been handled once it arrives. Tests use it to show that a signal did not
        // come, which cannot be waited for directly. It has side effects: it adds one request to
        // the peer's log and leaves kA as the addressed device.
        int done = 0;
        service()->microservice()->setR7Id(kA);
        ASSERT_TRUE(service()->microservice()->request260([&](R7::R7ResponeStatus) { ++done; }));
        ASSERT_TRUE(waitFor([&] { return done == 1; }));
    }

    // Time-outs and reconnection delays run on this clock, so a test moves 30 s forward with
    // advance() instead of waiting for them.
    VLManualClock clock;
    static BramblePeer* s_peer;
};

BramblePeer* R7Biz::s_peer = nullptr;

// Runs a table of operations through one loop. For each row it checks the first request sent after
// the call, byte for byte, and then that exactly one signal came back.
TEST_F(R7Biz, EachOperationSendsItsRequestAndSignals) {
    using Svc = R7::R7BizService;
    // call returns whether the request went out, body is the expected payload as upper case hex,
    // and okArg is needed because signals carry the success flag at different positions: 1 for the
    // camera, 2 for the device name, 0 for the volume.
    struct Row {
        const char* what;
        std::function<bool()> call;
        quint16 command;
        uint64_t headerId;
        const char* body;
        std::function<std::unique_ptr<QSignalSpy>()> spy;
        int okArg;  // index of the success flag, -1: none
    };
    // Returns a factory, not a spy, so that the spy starts counting when its row runs. The tile
    // and normal rows share one signal; spies made up front would count each other's emissions and
    // break the check for exactly one.
    auto spyOf = [](auto signal) { return [signal] { return std::make_unique<QSignalSpy>(service(), signal); }; };
    // Bodies are in protobuf wire format: a tag byte, then the value, with seven bits per byte and
    // the low bits first. Zoom's 2500 is 19 * 128 + 68, so it becomes C4 (68 with the continuation
    // bit) and 13 (19 in hex). Text has its length in front: "GMT+08:00" has 9 characters, hence
    // 0A 09. Zero values are written out too, as in 18 00.
    const Row rows[] = {
        {"volume", [] { return service()->setVolumn(kA, 40); }, 306, kA, "08 28", spyOf(&Svc::signal_setVolumn), 0},
        {"tile", [] { return service()->r7SwitchVideoTileLayout(kA); }, 308, kA, "08 04",
         spyOf(&Svc::signal_r7SwitchVideoLayout), 0},
        {"normal", [] { return service()->r7SwitchVideoNormalLayout(kB); }, 308, kB, "08 00",
         spyOf(&Svc::signal_r7SwitchVideoLayout), 0},
        {"camera", [] { return service()->openR7Camera(kA, true); }, 324, kA, "08 01 10 01",
         spyOf(&Svc::signal_openR7Camera), 1},
        {"microphone", [] { return service()->openR7Microphone(kA, false); }, 324, kA, "08 00 10 00",
         spyOf(&Svc::signal_openR7Microphone), 0},
        {"time zone", [] { return service()->r7SyncTimeZone("GMT+08:00", kA); }, 334, kA,
         "0A 09 47 4D 54 2B 30 38 3A 30 30", spyOf(&Svc::signal_r7SyncTimeZoon), 0},
        {"resolution", [] { return service()->setR7ResolutionReq(kA, "1280,720"); }, 332, kA,
         "0A 08 31 32 38 30 2C 37 32 30", spyOf(&Svc::signal_setR7Resolution), 0},
        {"zoom", [] { return service()->setR7ZoomCamera(kA, 100, 2500, 0, 0, 0); }, 336, kA,
         "08 64 10 C4 13 18 00 20 00 28 00", spyOf(&Svc::signal_setR7ZoomCamera), 0},
        {"microphone test", [] { return service()->testR7deviceAudio(kA, R7::R7_MEDIA_MICROPHONE); }, 338, kA, "08 02",
         spyOf(&Svc::signal_testR7deviceAudio), 0},
        {"video info", [] { return service()->setShowAllVideoInfo(kA, true); }, 348, kA, "08 01",
         spyOf(&Svc::signal_setShowAllVideoInfo), 0},
        {"chat window", [] { return service()->r7SyncWindow(kA, 5); }, 314, kA, "08 05",
         spyOf(&Svc::signal_r7SyncWindow), 0},
        {"chat message", [] { return service()->r7SyncMessage(kA, 1, "hi", "a", "all"); }, 312, kA,
         "08 01 12 02 68 69 1A 01 61 22 03 61 6C 6C", spyOf(&Svc::signal_r7SyncMessage), 0},
        // The header names the renamed device, whatever was addressed before.
        {"name", [] { return service()->setR7DeviceName(kB, "X"); }, 328, kB, "08 B1 D1 F9 D6 03 12 01 58",
         spyOf(&Svc::signal_deviceNameSeted), 2},
        {"audio devices", [] { return service()->setR7audioDevice(kA, 2, 1); }, 340, kA, "08 02 10 01",
         spyOf(&Svc::signal_setR7audioDevice), 0},
        {"join", [] { return service()->r7joinMeeting(kA, 1001, 3721); }, 288, kA, "08 E9 07 10 89 1D",
         spyOf(&Svc::signal_r7joinMeeting), 0},
    };
    // SetUp left no device controlled, so replies for kA and kB both get through. With kA
    // controlled, the rows for kB would send their request but never signal.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const auto spy = row.spy();
        ASSERT_TRUE(spy->isValid());
        const size_t before = peer().requests().size();
        ASSERT_TRUE(row.call());
        ASSERT_TRUE(waitFor([&] { return spy->count() == 1; }));
        ASSERT_GT(peer().requests().size(), before);
        // Taken by the index noted before the call, not with back(), so the row looks at the
        // request the call sent first even if others follow it.
        const BramblePeer::Request& r = peer().requests()[before];
        EXPECT_EQ(r.command, row.command);
        EXPECT_EQ(r.r7id, row.headerId);
        EXPECT_EQ(hexOf(r.body), QByteArray(row.body));
        if (row.okArg >= 0) {
            EXPECT_TRUE(spy->at(0).at(row.okArg).toBool());
        }
    }
}

// The volume is always set on kA while the controlled device varies. With none (0) or kA itself
// the reply is signalled; with kB controlled the request still goes out, but its reply is
// discarded.
TEST_F(R7Biz, RepliesForAnotherDeviceAreDropped) {
    QSignalSpy volume(service(), &R7::R7BizService::signal_setVolumn);
    const struct {
        uint64_t controlled;
        bool emits;
    } rows[] = {{0, true}, {kB, false}, {kA, true}};
    for (const auto& row : rows) {
        MeetingStator::getInstance()->reset();
        if (row.controlled) MeetingStator::getInstance()->setR7Control(row.controlled);
        volume.clear();
        ASSERT_TRUE(service()->setVolumn(kA, 40));
        // The kB row expects no signal, so there is nothing to wait for. After the round trip the
        // volume reply has been handled, and a count of 0 means it was dropped rather than late.
        sync();
        EXPECT_EQ(volume.count(), row.emits ? 1 : 0) << row.controlled;
        if (row.emits) {
            // Argument 1 is the volume that was asked for, next to the success flag at 0.
            EXPECT_EQ(volume.at(0).at(1).toInt(), 40);
        }
    }
}

// Walks one device through four control requests: wrong code, right code, device offline, and no
// code with the ids of the earlier grant. The signal carries success at argument 1 and the whole
// response at 2, whose state tells the refusals apart: 1 for the code, 0 for offline.
TEST_F(R7Biz, ControlKeepsAndSendsBackItsIds) {
    QSignalSpy control(service(), &R7::R7BizService::signal_getR7Control);
    ASSERT_TRUE(service()->getR7Control(kA, false, "0000", 1001));
    ASSERT_TRUE(waitFor([&] { return control.count() == 1; }));
    EXPECT_FALSE(control.at(0).at(1).toBool());
    EXPECT_EQ(control.at(0).at(2).value<R7::User::GetR7ControlRsp>().state(), 1) << "asks for the code";
    EXPECT_EQ(MeetingStator::getInstance()->currentR7Id64(), 0u);

    ASSERT_TRUE(service()->getR7Control(kA, false, "1234", 1001));
    ASSERT_TRUE(waitFor([&] { return control.count() == 2; }));
    EXPECT_TRUE(control.at(1).at(1).toBool());
    EXPECT_EQ(MeetingStator::getInstance()->currentR7Id64(), kA);
    // Read straight after the grant, because a later grant by the peer may replace them; the last
    // request is compared with these copies.
    const quint32 grantSession = peer().lastGrantSession();
    const quint32 grantServer = peer().lastGrantServer();
    R7::User::GetR7ControlReq sent;
    ASSERT_TRUE(sent.ParseFromString(peer().requests().back().body.toStdString()));
    EXPECT_EQ(sent.check_code(), "1234");
    EXPECT_EQ(sent.userid(), 1001u);

    // A refused request (the device went offline) leaves the ids; the next
    // one sends the grant's back, and they stand for the code.
    peer().device(kA)->state = 0;
    ASSERT_TRUE(service()->getR7Control(kA, false, "1234", 0));
    ASSERT_TRUE(waitFor([&] { return control.count() == 3; }));
    EXPECT_FALSE(control.at(2).at(1).toBool());
    EXPECT_EQ(control.at(2).at(2).value<R7::User::GetR7ControlRsp>().state(), 0);
    peer().device(kA)->state = 1;
    ASSERT_TRUE(service()->getR7Control(kA, false, "", 0));
    ASSERT_TRUE(waitFor([&] { return control.count() == 4; }));
    // ParseFromString clears the message first, so nothing from the earlier parse can pass for a
    // field of this request.
    ASSERT_TRUE(sent.ParseFromString(peer().requests().back().body.toStdString()));
    EXPECT_EQ(sent.pre_session(), grantSession);
    EXPECT_EQ(sent.pre_server(), grantServer);
    EXPECT_TRUE(control.at(3).at(1).toBool());
}

// Covers both ways out: taking control just to leave, which the service turns into requests 272,
// 290 and 274 by itself, and an ordinary exit from a known meeting.
TEST_F(R7Biz, LeavingADeviceMeeting) {
    QSignalSpy control(service(), &R7::R7BizService::signal_getR7Control);
    QSignalSpy exit(service(), &R7::R7BizService::signal_r7exitMeeting);
    // Control taken only to leave: no control signal, a leave for meeting 0
    // and a drop straight after it.
    const size_t before = peer().requests().size();
    ASSERT_TRUE(service()->getR7Control(kA, true, "1234", 0));
    ASSERT_TRUE(waitFor([&] { return exit.count() == 1; }));
    // The exit signal answers the 290 request, so the 274 behind it may not have reached the peer
    // yet. The round trip makes sure it has, and also gives an unwanted control signal time to
    // show.
    sync();
    EXPECT_EQ(control.count(), 0);
    ASSERT_GE(peer().requests().size(), before + 3);
    EXPECT_EQ(peer().requests()[before].command, 272);
    EXPECT_EQ(peer().requests()[before + 1].command, 290);
    EXPECT_EQ(hexOf(peer().requests()[before + 1].body), "08 00");
    EXPECT_EQ(peer().requests()[before + 2].command, 274);
    // The drop names the device in its body: 95 9A EF 3A is 123456789 in seven-bit groups, low
    // group first.
    EXPECT_EQ(hexOf(peer().requests()[before + 2].body), "08 95 9A EF 3A");
    EXPECT_EQ(MeetingStator::getInstance()->currentR7Id64(), 0u);

    MeetingStator::getInstance()->setR7Meeting(kA);
    ASSERT_TRUE(service()->r7exitMeeting(kA, 77));
    ASSERT_TRUE(waitFor([&] { return exit.count() == 2; }));
    EXPECT_TRUE(exit.at(1).at(0).toBool());
    EXPECT_EQ(MeetingStator::getInstance()->currentR7Id64(), 0u);
}

// The list request takes its device from the stator, so it fails at once when none is controlled
// and is not misled by the device addressed last.
TEST_F(R7Biz, DeviceListOfTheControlledDevice) {
    QSignalSpy lists(service(), &R7::R7BizService::signal_getR7DeviceInfoList);
    EXPECT_FALSE(service()->getR7DeviceInfoList()) << "no device controlled";
    MeetingStator::getInstance()->setR7Control(kA);
    // Leaves kB as the last header device. If the list call did not set the id itself, its request
    // would go to kB and the header check below would fail.
    ASSERT_TRUE(service()->setVolumn(kB, 10));  // addresses another device last
    ASSERT_TRUE(service()->getR7DeviceInfoList());
    ASSERT_TRUE(waitFor([&] { return lists.count() == 1; }));
    EXPECT_EQ(peer().requests().back().r7id, kA);
    EXPECT_EQ(lists.at(0).at(0).value<R7::R7DeviceInfoList>().speakers, (QVector<int>{0, 1}));
    // Times out: still reported, empty.
    peer().shaping().silent = true;
    ASSERT_TRUE(service()->getR7DeviceInfoList());
    ASSERT_TRUE(waitFor([&] { return peer().requests().back().command == 342; }));
    // The time-out fires inside advance(), so the count is checked right after it without waiting.
    // The empty list is still signalled, which lets a receiver finish instead of waiting for good.
    clock.advance(30000);
    ASSERT_EQ(lists.count(), 2);
    EXPECT_TRUE(lists.at(1).at(0).value<R7::R7DeviceInfoList>().speakers.isEmpty());
}

// A 273 call is passed on as lost control only if its status is 1 and it names the controlled
// device. An invitation (276) is not tied to that device: kB's arrives while kA is controlled.
TEST_F(R7Biz, ServerCalls) {
    QSignalSpy lost(service(), &R7::R7BizService::signal_server_lostR7Control);
    QSignalSpy invite(service(), &R7::R7BizService::signal_server_inviteR7Control);
    peer().serverCall(273, kA, 1);  // no device controlled
    sync();
    MeetingStator::getInstance()->setR7Control(kA);
    peer().serverCall(273, kA, 0);  // status 0: nothing
    peer().serverCall(273, kB, 1);  // another device
    peer().serverCall(276, kB, 0);
    sync();
    // Covers three calls that must stay quiet: one with no device controlled, one with status 0
    // and one for kB.
    EXPECT_EQ(lost.count(), 0);
    ASSERT_EQ(invite.count(), 1);
    EXPECT_EQ(invite.at(0).at(0).value<uint64_t>(), kB);
    peer().serverCall(273, kA, 1);
    sync();
    ASSERT_EQ(lost.count(), 1);
    EXPECT_EQ(lost.at(0).at(0).value<uint64_t>(), kA);
}

// After a cut connection the service has to log in again and take control back without the user,
// using the session and server ids of the last grant in place of the code.
TEST_F(R7Biz, ControlComesBackAfterAReconnection) {
    QSignalSpy control(service(), &R7::R7BizService::signal_getR7Control);
    QSignalSpy join(service(), &R7::R7BizService::signal_r7joinMeeting);
    ASSERT_TRUE(service()->getR7Control(kA, false, "1234", 1001));
    ASSERT_TRUE(waitFor([&] { return control.count() == 1; }));
    ASSERT_TRUE(service()->r7joinMeeting(kA, 1001, 3721));
    ASSERT_TRUE(waitFor([&] { return join.count() == 1; }));
    ASSERT_TRUE(MeetingStator::getInstance()->isR7Meeting());
    const quint32 session = peer().lastGrantSession();
    const quint32 server = peer().lastGrantServer();
    // Earlier tests have logged in on the same peer, so the check below looks for one more login
    // than this, not for a total.
    const int logins = peer().requestCount(256);

    peer().cutAll();
    ASSERT_TRUE(waitFor([] { return !service()->isConnected(); }));
    // Time moves in two steps. The first 3 s bring the socket back, and the real connection has to
    // be up before the clock moves again; the second 3 s let the service go on to ask for control.
    clock.advance(3000);
    ASSERT_TRUE(waitFor([] { return service()->microservice()->socketState() == QAbstractSocket::ConnectedState; }));
    clock.advance(3000);
    // One login, then control asked again with the kept ids and no code.
    ASSERT_TRUE(waitFor([&] { return control.count() == 2; }));
    EXPECT_EQ(peer().requestCount(256), logins + 1);
    EXPECT_TRUE(control.at(1).at(1).toBool());
    const BramblePeer::Request& r = peer().requests()[peer().requests().size() - 1];
    ASSERT_EQ(r.command, 272);
    R7::User::GetR7ControlReq sent;
    ASSERT_TRUE(sent.ParseFromString(r.body.toStdString()));
    EXPECT_EQ(sent.r7id(), kA);
    EXPECT_EQ(sent.check_code(), "");
    // The user id of the first request (1001) is not repeated; the service asks with 0.
    EXPECT_EQ(sent.userid(), 0u);
    EXPECT_EQ(sent.pre_session(), session);
    EXPECT_EQ(sent.pre_server(), server);
}

// An address without a usable port is reported once and tried never: the
// running connection is left as it is.
TEST_F(R7Biz, UnusableAddressIsReportedNotTried) {
    CConfConfig config;
    config.LoadConfig(nullptr);
    // The provider captures the local config by reference, so the reset at the end of the test
    // must run before config goes out of scope. The checks in this body are EXPECTs, which do not
    // return early and skip it.
    ShellServices::setCoreConfigProvider([&config] { return &config; });
    const QString expected =
        CVLLanguageManager::getInstance()->text("VL10434", QString::fromUtf8("设置Bramble服务信息失败"));
    // One address for each way a port can be unusable: missing, zero, above 65535 and not a
    // number.
    for (const char16_t* address : {u"localhost", u"127.0.0.1:0", u"127.0.0.1:70000", u"127.0.0.1:port"}) {
        LoginParam login;
        // Read first and written back whole, so the other login settings stay as they were.
        config.ReadLoginParam(login);
        login.R7ServiceAddr = address;
        config.WriteLoginParam(login);
        const size_t before = peer().requests().size();
        service()->init();
        bool shown = false;
        // The box is found by its text among the visible top-level windows, as init() returns
        // nothing here that would tell of the failure.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            for (QLabel* label : w->findChildren<QLabel*>())
                shown = shown || (w->isVisible() && label->text() == expected);
        }
        EXPECT_TRUE(shown) << QString::fromStdU16String(address).toStdString();
        // Without this a box left from one address would satisfy the search for the next, and the
        // last one would fail the check below that no box is shown.
        MessageboxManage::getInstance()->closeAll();
        sync();
        EXPECT_EQ(peer().requests().size(), before + 1) << "no login: nothing but the round trip";
        EXPECT_EQ(service()->microservice()->socketState(), QAbstractSocket::ConnectedState);
    }
    // None configured: no box, no attempt.
    LoginParam login;
    config.ReadLoginParam(login);
    login.R7ServiceAddr.clear();
    config.WriteLoginParam(login);
    service()->init();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        for (QLabel* label : w->findChildren<QLabel*>()) EXPECT_FALSE(w->isVisible() && label->text() == expected);
    }
    EXPECT_EQ(service()->microservice()->socketState(), QAbstractSocket::ConnectedState);
    ShellServices::reset();
}

// The call itself refuses kNoDevice by returning false, so a caller must not wait for a signal;
// the round trip confirms that none comes.
TEST_F(R7Biz, NoDeviceIsRefused) {
    QSignalSpy volume(service(), &R7::R7BizService::signal_setVolumn);
    EXPECT_FALSE(service()->setVolumn(R7::R7MicroService::kNoDevice, 1));
    EXPECT_FALSE(service()->getR7Control(R7::R7MicroService::kNoDevice, false, "1234", 0));
    EXPECT_FALSE(service()->r7exitMeeting(R7::R7MicroService::kNoDevice, 1));
    sync();
    EXPECT_EQ(volume.count(), 0);
}

}  // namespace

namespace {

// The local device list: queries report what answered, in reply order, the
// free query only devices in state 1 or 2; adding asks state, then (after the
// caller's check) the information.
class R7BizLocal : public R7Biz {
protected:
    // The base goes first, since it waits for the connection. Devices left in the database would
    // change the counts and ids the tests expect, so they are removed; values() gives a separate
    // list, which keeps the loop valid while entries are deleted.
    void SetUp() override {
        R7Biz::SetUp();
        HardwareDB* db = HardwareDB::createInstance();
        ASSERT_TRUE(db && db->isOpen());
        for (const HardwareDetail& d : db->devicesOfType(HardwareDetail::Bramble).values()) {
            db->remove(HardwareDetail::Bramble, d.hardwareId());
        }
    }
    // Reverse order of SetUp: the database goes before the base resets the stator.
    void TearDown() override {
        HardwareDB::destroyInstance();
        R7Biz::TearDown();
    }
    // Writes straight to the database with just type and id, so no request is sent and the peer's
    // log stays as it was.
    static void add(int id) {
        HardwareDetail d;
        d.setHardwareType(HardwareDetail::Bramble);
        d.setHardwareId(id);
        HardwareDB::getInstance()->insert(d);
    }
};

TEST_F(R7BizLocal, QueriesReportWhatAnswered) {
    QSignalSpy all(service(), &R7::R7BizService::signal_localR7Device);
    // The signal is given by its text signature, which the compiler does not check. If its
    // argument types change, the spy becomes invalid and stays at 0, and the wait for it fails.
    QSignalSpy free(service(), SIGNAL(signal_localFreeR7Device(QVector<R7::R7DeviceInfo>, bool)));
    EXPECT_FALSE(service()->getLocalFreeR7Device(true)) << "no local devices";
    // Inserted in descending order on purpose: the ascending ids below then show sorting, not the
    // order of insertion.
    add(int(kB));
    add(int(kA));
    EXPECT_EQ(service()->localR7DeviceIds(), (QVector<int>{int(kA), int(kB)}));
    const size_t before = peer().requests().size();
    ASSERT_TRUE(service()->getLocalR7Device());
    ASSERT_TRUE(waitFor([&] { return all.count() == 1; }));
    EXPECT_EQ(peer().requests()[before].r7id, kA) << "ascending ids";
    EXPECT_EQ(peer().requests()[before + 1].r7id, kB);
    EXPECT_EQ(all.at(0).at(0).value<QVector<R7::R7DeviceInfo>>().size(), 2);

    // State 3 is neither 1 nor 2, so kB answers the query but is left out of the free list.
    peer().device(kB)->state = 3;
    ASSERT_TRUE(service()->getLocalFreeR7Device(true));
    ASSERT_TRUE(waitFor([&] { return free.count() == 1; }));
    const auto devices = free.at(0).at(0).value<QVector<R7::R7DeviceInfo>>();
    ASSERT_EQ(devices.size(), 1);
    EXPECT_EQ(devices[0].r7id, kA);
    EXPECT_EQ(devices[0].name, "Room A");
    EXPECT_TRUE(free.at(0).at(1).toBool());

    // One device silent: the result comes with the time-out, without it.
    peer().shaping().dropReplies = 1;
    ASSERT_TRUE(service()->getLocalR7Device());
    // Three queries to two devices make 6 requests since the mark. Once the sixth is in and the
    // round trip is done, the one reply that was not dropped has been handled, yet the result is
    // still held back for the silent device.
    ASSERT_TRUE(waitFor([&] { return peer().requests().size() >= before + 6; }));
    sync();
    EXPECT_EQ(all.count(), 1);
    clock.advance(30000);
    ASSERT_EQ(all.count(), 2);
    EXPECT_EQ(all.at(1).at(0).value<QVector<R7::R7DeviceInfo>>().size(), 1);

    EXPECT_TRUE(service()->deleteLocalR7Device(kB));
    EXPECT_EQ(service()->localR7DeviceIds(), (QVector<int>{int(kA)}));
}

TEST_F(R7BizLocal, AddingADevice) {
    QSignalSpy added(service(), &R7::R7BizService::signal_deviceAdded);
    QSignalSpy info(service(), &R7::R7BizService::signal_deviceInfo);
    ASSERT_TRUE(service()->addR7Device(kB)) << "returns once the state request is out";
    ASSERT_TRUE(waitFor([&] { return added.count() == 1; }));
    EXPECT_EQ(added.at(0).at(0).toLongLong(), qlonglong(kB));
    EXPECT_TRUE(added.at(0).at(1).toBool());
    EXPECT_TRUE(added.at(0).at(2).toBool());
    sync();
    EXPECT_EQ(info.count(), 0) << "waits for the caller's check";
    // The test plays the caller here by emitting the service's own signal; that releases the
    // information request held since the state reply.
    emit service()->signal_deviceAddedCheck();
    ASSERT_TRUE(waitFor([&] { return info.count() == 1; }));
    EXPECT_TRUE(info.at(0).at(0).toBool());
    EXPECT_EQ(info.at(0).at(1).value<R7::R7DeviceInfo>().name, "Room B");

    // An unknown id: not valid; without a check the information follows 30 s on.
    ASSERT_TRUE(service()->addR7Device(42));
    ASSERT_TRUE(waitFor([&] { return added.count() == 2; }));
    EXPECT_FALSE(added.at(1).at(2).toBool());
    clock.advance(30000);
    // Unlike a time-out, which signals inside advance(), the elapsed 30 s only send the
    // information request here, so its reply has to be waited for.
    ASSERT_TRUE(waitFor([&] { return info.count() == 2; }));
    EXPECT_FALSE(info.at(1).at(0).toBool());
    // A check that comes after the 30 s have already sent the request must not send a second one.
    emit service()->signal_deviceAddedCheck();
    sync();
    EXPECT_EQ(info.count(), 2) << "one information request per add";
}

}  // namespace
