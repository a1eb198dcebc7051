// The device service connection against the local device server: requests
// and replies, time-outs moved by a manual clock, refused writes, pushes and
// server calls, reassembly of shaped output, the heartbeat, reconnection and
// re-login, and the end of the object.
#include <gtest/gtest.h>

#include <QTcpSocket>
#include <memory>

#include "../support/eventwait.h"
#include "bramblepeer.h"
#include "devices/r7microservice.h"
#include "servicewait.h"
#include "shell/cvllanguagemanager.h"
#include "shell/vlsignaler.h"
#include "velmora_test_paths.h"
#include "vlclock/vlmanualclock.h"

namespace {

// Both ids fit in 32 bits and differ in their low halves, so a reply that reaches the wrong device
// shows up in a plain comparison.
constexpr quint64 kDeviceA = 123456789;
constexpr quint64 kDeviceB = 987654321;
// Shares its low 32 bits with kDeviceA.
constexpr quint64 kHigh = (quint64(1) << 32) | kDeviceA;

// Reads the demo configuration each fixture starts its peer with. The function returns a value, so
// a failed load can only be noted with EXPECT: the test is marked failed, the error text is
// printed and the configuration goes back as it stands.
BramblePeerConfig demoConfig() {
    BramblePeerConfig config;
    QString error;
    EXPECT_TRUE(config.Load(QString::fromStdString(testpaths::DemoConfig()), &error)) << error.toStdString();
    return config;
}

// Puts a real service and a local peer on either end of a socket, while time moves only through
// clock. Members are destroyed in reverse order: guard goes first and cuts the signal connections,
// the service goes before the peer, and the clock outlives them both.
struct Fixture {
    VLManualClock clock;  // before any timer is made
    BramblePeer peer;
    std::unique_ptr<R7::R7MicroService> service = std::make_unique<R7::R7MicroService>();
    QStringList errors;
    QList<bool> connectedStates;
    int lostNotices = 0;
    // Context object for the signal connections below. The signaler is shared by the whole process
    // and outlives the fixture, so without this object its signals would still reach a lambda
    // holding a dead this.
    QObject guard;

    explicit Fixture(BramblePeerConfig config = demoConfig()) : peer(std::move(config)) {
        EXPECT_TRUE(peer.start(0));
        // The port is asked for only after start has run, because the peer is started with 0 and
        // its real port is not known earlier.
        service->setServiceAddress("127.0.0.1", peer.port());
        QObject::connect(service.get(), &R7::R7MicroService::error, &guard, [this](QString e) { errors << e; });
        service->setConnectedStateHandler([this](bool up) { connectedStates << up; });
        QObject::connect(VLSignaler::getInstance(), &VLSignaler::sig_r7lostConnect, &guard, [this] { ++lostNotices; });
    }
    // Connects and logs in; the login goes out while the socket connects.
    void start() {
        service->connectService(3);
        // -9 stands for "not called yet". No status expected in these tests has that value, so the
        // wait ends exactly when the callback has run, whatever it reports.
        int login = -9;
        EXPECT_TRUE(service->userLogin([&](R7::R7ResponeStatus s) { login = s; }));
        EXPECT_TRUE(waitFor([&] { return login != -9; }));
        EXPECT_EQ(login, 0);
    }
    // Counts from the start of the peer, the login included: waiting for the first request after
    // start() means passing 2.
    bool waitRequests(int n) {
        return waitFor([&] { return int(peer.requests().size()) >= n; });
    }
    // A round trip: every packet the server wrote before its reply is in.
    void sync() {
        // Needs a peer that answers, so tests that hold replies switch that off before calling
        // this. A failed ASSERT here leaves only this helper, not the test that called it.
        int done = 0;
        ASSERT_TRUE(service->request260([&](R7::R7ResponeStatus) { ++done; }));
        ASSERT_TRUE(waitFor([&] { return done == 1; }));
    }
};

// Sends one request per row and compares what the peer recorded: the command, the device id in the
// header, the body byte for byte and the packet id. Rows run one after the other, each waiting for
// its reply, so the last recorded request is the row's own.
TEST(R7Connection, RequestsCarryTheirDeviceAndBody) {
    Fixture f;
    f.start();
    f.service->setR7Id(kDeviceA);
    const struct {
        const char* what;
        std::function<bool(R7::R7MicroService&, R7::R7MicroService::StatusCallback)> send;
        quint16 command;
        // Expected protobuf bytes. In "08 28" the 08 is field 1 as a varint and 28 is 40. Larger
        // numbers take seven bits per byte, lowest first: 1001 is E9 07, as 105 + 7 * 128, and
        // 3721 is 89 1D, as 9 + 29 * 128.
        const char* body;
    } rows[] = {
        {"volume", [](auto& s, auto cb) { return s.setVolume(40, cb); }, 306, "08 28"},
        {"tile layout", [](auto& s, auto cb) { return s.setLayout(4, cb); }, 308, "08 04"},
        {"camera on", [](auto& s, auto cb) { return s.controlR7SoundVideo(true, 1, cb); }, 324, "08 01 10 01"},
        {"time zone", [](auto& s, auto cb) { return s.setR7Timezone("GMT+08:00", cb); }, 334,
         "0A 09 47 4D 54 2B 30 38 3A 30 30"},
        {"zoom", [](auto& s, auto cb) { return s.setR7ZoomCamera(100, 2500, 0, 0, 0, cb); }, 336,
         "08 64 10 C4 13 18 00 20 00 28 00"},
        {"speaker test", [](auto& s, auto cb) { return s.testR7Device(0, cb); }, 338, "08 00"},
        {"video info", [](auto& s, auto cb) { return s.setR7VideoInfo(true, cb); }, 348, "08 01"},
        {"join", [](auto& s, auto cb) { return s.joinMeeting(1001, 3721, cb); }, 288, "08 E9 07 10 89 1D"},
        {"leave", [](auto& s, auto cb) { return s.leaveMeeting(3721, cb); }, 290, "08 89 1D"},
        {"drop", [](auto& s, auto cb) { return s.dropR7Control(cb); }, 274, "08 95 9A EF 3A"},
    };
    // Taken from the last request of the login, so the first row must carry exactly the next
    // number.
    quint32 lastId = f.peer.requests().back().packetid;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        int status = -9;
        // Taken before sending, so that the size check below catches a row that sends nothing as
        // well as one that sends twice.
        const size_t before = f.peer.requests().size();
        ASSERT_TRUE(row.send(*f.service, [&](R7::R7ResponeStatus s) { status = s; }));
        ASSERT_TRUE(waitFor([&] { return status != -9; }));
        EXPECT_EQ(status, 0);
        ASSERT_EQ(f.peer.requests().size(), before + 1);
        const BramblePeer::Request& r = f.peer.requests().back();
        EXPECT_EQ(r.command, row.command);
        EXPECT_EQ(r.r7id, kDeviceA);
        EXPECT_EQ(r.body.toHex(' ').toUpper(), QByteArray(row.body));
        EXPECT_EQ(r.packetid, lastId + 1) << "one counter for every request";
        lastId = r.packetid;
    }
    // Every reply has come in, so neither the pending count nor the callback tables may keep an
    // entry.
    EXPECT_EQ(f.service->pendingRequests(), 0);
    EXPECT_EQ(f.service->dispatch().size(), 0);
}

// Asks two devices for their information whose ids are equal in the low 32 bits. An id cut to 32
// bits anywhere on the way would turn 4418424085 into 123456789 and bring back "Room A" for both.
TEST(R7Connection, TypedRepliesAndAnIdAbove32Bits) {
    BramblePeerConfig config = demoConfig();
    // value(0) hands back a copy, so the new id and name leave the first device of the list
    // unchanged.
    BramblePeerDevice high = config.devices.value(0);
    high.id = kHigh;
    high.name = "Room High";
    config.devices.append(high);
    Fixture f(config);
    f.start();
    for (const quint64 id : {kDeviceA, kHigh}) {
        f.service->setR7Id(id);
        R7::User::GetR7InfoRsp info;
        int status = -9;
        ASSERT_TRUE(f.service->getR7Info([&](R7::R7ResponeStatus s, R7::User::GetR7InfoRsp r) {
            status = s;
            info = r;
        }));
        ASSERT_TRUE(waitFor([&] { return status != -9; }));
        EXPECT_EQ(status, 0);
        EXPECT_EQ(info.r7id(), id);
        EXPECT_EQ(info.name(), id == kDeviceA ? "Room A" : "Room High");
    }
    f.service->setR7Id(kDeviceA);
    R7::R7DeviceInfoList list;
    int status = -9;
    ASSERT_TRUE(f.service->setR7Device(2, 1, [&](R7::R7ResponeStatus s, R7::User::R7DeviceInfoList l) {
        status = s;
        R7::toR7DeviceInfoList(l, list);
    }));
    std::vector<R7::R7DeviceInfoList> pushed;
    // Connected after the request was sent but before the event loop runs again in waitFor, so the
    // push cannot slip by unseen.
    QObject::connect(VLSignaler::getInstance(), &VLSignaler::sig_syncR7DeviceList, &f.guard,
                     [&](uint64_t id, R7::R7DeviceInfoList& l) {
                         EXPECT_EQ(id, kDeviceA);
                         pushed.push_back(l);
                     });
    // Only the push is waited for. The status and the list are read straight after it, so this
    // also expects the reply to arrive no later than the push.
    ASSERT_TRUE(waitFor([&] { return pushed.size() == 1; }));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(list.cur_mic, 2);
    EXPECT_EQ(list.cur_speaker, 1);
    EXPECT_EQ(list.speakers, (QVector<int>{0, 1}));
    EXPECT_EQ(pushed[0].mics, (QVector<int>{0, 2}));
}

TEST(R7Connection, ControlNeedsTheCodeOrTheLastGrant) {
    Fixture f;
    f.start();
    f.service->setR7Id(kDeviceA);
    struct Answer {
        int status = -9;
        int state = -1;
        unsigned session = 0, server = 0;
    };
    // Sets the code and both ids anew for each request, so nothing is carried over from the
    // previous one; zero ids stand for no earlier grant. If no answer comes, status stays -9 and
    // the caller's comparison fails.
    auto ask = [&](const QString& code, quint32 preSession, quint32 preServer) {
        f.service->setCheckCode(code);
        f.service->setSessionId(preSession);
        f.service->setServerId(preServer);
        Answer a;
        EXPECT_TRUE(
            f.service->getR7Control([&](R7::R7ResponeStatus s, R7::User::GetR7ControlRsp r, unsigned se, unsigned sv) {
                a = {s, r.state(), se, sv};
            }));
        EXPECT_TRUE(waitFor([&] { return a.status != -9; }));
        return a;
    };
    const Answer wrong = ask("0000", 0, 0);
    EXPECT_EQ(wrong.status, 1);
    EXPECT_EQ(wrong.state, 1);
    const Answer granted = ask("1234", 0, 0);
    EXPECT_EQ(granted.status, 0);
    EXPECT_NE(granted.session, 0u);
    EXPECT_NE(granted.server, 0u);
    R7::User::GetR7ControlReq sent;
    // Looks at the request as the peer received it. This has to happen before the next ask, which
    // would put another request at the back of the list.
    ASSERT_TRUE(sent.ParseFromString(f.peer.requests().back().body.toStdString()));
    EXPECT_EQ(sent.r7id(), kDeviceA);
    EXPECT_EQ(sent.check_code(), "1234");
    EXPECT_TRUE(sent.has_mac());
    EXPECT_TRUE(sent.has_userid());
    // Without a code, the last grant's ids get control back.
    const Answer again = ask("", granted.session, granted.server);
    EXPECT_EQ(again.status, 0);
    // The state in the reply follows the peer's device record: with 3 there, the same correct code
    // brings back state 3, and after the record is set to 0 it brings back 0.
    f.peer.device(kDeviceA)->state = 3;
    EXPECT_EQ(ask("1234", 0, 0).state, 3);
    f.peer.device(kDeviceA)->state = 0;
    EXPECT_EQ(ask("1234", 0, 0).state, 0);
}

// Checks both sides of the 30-second limit: nothing at 29999 ms, the callback with status 1 at
// 30000 ms, and no second call when the real reply turns up afterwards.
TEST(R7Connection, TimeOutOnceThenLateReplyDropped) {
    Fixture f;
    f.start();
    f.service->setR7Id(kDeviceA);
    f.peer.shaping().holdReplies = true;
    int calls = 0;
    int status = -9;
    R7::User::GetR7StateRsp got;
    ASSERT_TRUE(f.service->getR7State([&](R7::R7ResponeStatus s, R7::User::GetR7StateRsp r) {
        ++calls;
        status = s;
        got = r;
    }));
    // The clock moves only once the peer holds the request. That proves it went out and was left
    // unanswered, rather than never sent.
    ASSERT_TRUE(waitFor([&] { return f.peer.heldCount() == 1; }));
    f.clock.advance(29999);
    EXPECT_EQ(calls, 0);
    f.clock.advance(1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(status, 1);
    EXPECT_FALSE(got.has_r7id()) << "an empty message";
    // The time-out has removed the callback's entry. This is why the late reply released below
    // finds nothing to call.
    EXPECT_EQ(f.service->dispatch().size(), 0);
    f.peer.shaping().holdReplies = false;
    f.peer.releaseHeld();
    // The late reply was written before the reply to this round trip, so once sync returns it has
    // been read and a wrong second call would already be counted.
    f.sync();
    EXPECT_EQ(calls, 1);
    f.clock.advance(60000);
    EXPECT_EQ(calls, 1);
    // A reply in time stops its timer: no second call later.
    int beat = 0;
    ASSERT_TRUE(f.service->request262([&](R7::R7ResponeStatus) { ++beat; }));
    ASSERT_TRUE(waitFor([&] { return beat == 1; }));
    f.clock.advance(30000);
    EXPECT_EQ(beat, 1);
}

TEST(R7Connection, ReorderedAndRepeatedRepliesFindTheirCallbacks) {
    Fixture f;
    f.start();
    f.service->setR7Id(kDeviceA);
    f.peer.shaping().holdReplies = true;
    // Records which callback ran and in what order. The peer lets the held replies go last first
    // and sends them twice, so {2, 1} shows that each reply was matched by its packet id and that
    // its duplicate was ignored.
    QList<int> order;
    ASSERT_TRUE(f.service->setVolume(10, [&](R7::R7ResponeStatus) { order << 1; }));
    ASSERT_TRUE(f.service->setVolume(20, [&](R7::R7ResponeStatus) { order << 2; }));
    ASSERT_TRUE(waitFor([&] { return f.peer.heldCount() == 2; }));
    f.peer.shaping().holdReplies = false;
    f.peer.shaping().repeatReplies = true;
    f.peer.releaseHeld(true);
    f.sync();
    EXPECT_EQ(order, (QList<int>{2, 1}));
}

TEST(R7Connection, RefusedRequests) {
    Fixture f;
    // Not connected and no attempt under way: nothing goes out, nothing stays.
    EXPECT_FALSE(f.service->setVolume(3, [](R7::R7ResponeStatus) { ADD_FAILURE(); }));
    // A refused request must take its callback back out of the tables; otherwise it would wait
    // there for a reply that cannot come.
    EXPECT_EQ(f.service->dispatch().size(), 0);
    EXPECT_EQ(f.service->pendingRequests(), 0);
    f.start();
    // No device: refused, also typed and header-only ones; the heartbeat goes.
    f.service->setR7Id(R7::R7MicroService::kNoDevice);
    const size_t before = f.peer.requests().size();
    EXPECT_FALSE(f.service->setVolume(3, [](R7::R7ResponeStatus) {}));
    EXPECT_FALSE(f.service->getR7Info([](R7::R7ResponeStatus, R7::User::GetR7InfoRsp) {}));
    EXPECT_FALSE(f.service->getR7Control([](R7::R7ResponeStatus, R7::User::GetR7ControlRsp, unsigned, unsigned) {}));
    EXPECT_FALSE(f.service->getR7DeviceInfoList([](R7::R7ResponeStatus, R7::User::R7DeviceInfoList) {}));
    EXPECT_EQ(f.service->dispatch().size(), 0);
    // After 150 seconds the heartbeat is due. It is command 2 and needs no device, so it must be
    // the one new request; had a refused request gone out after all, the last command or its
    // device id would differ.
    f.clock.advance(150000);
    ASSERT_TRUE(f.waitRequests(int(before) + 1));
    EXPECT_EQ(f.peer.requests().back().command, 2);
    EXPECT_EQ(f.peer.requests().back().r7id, R7::R7MicroService::kNoDevice);
}

// Repeats the same small exchange with the peer's output cut or joined in four ways. The header is
// 30 bytes long, so a cut at 13 falls inside it, one byte into the device id.
TEST(R7Connection, ShapedOutputIsReassembled) {
    const struct {
        const char* what;
        int split;
        int join;
    } shapes[] = {{"a byte per read", 1, 0}, {"split header", 13, 0}, {"two per read", 0, 2}, {"ten per read", 0, 10}};
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.what);
        Fixture f;
        f.start();
        f.service->setR7Id(kDeviceB);
        // Set only after the login, which therefore travels unshaped; the requests of the loop
        // below are the ones that meet the cuts and joins.
        f.peer.shaping().splitBytes = shape.split;
        f.peer.shaping().joinCount = shape.join;
        // When replies are joined, exactly as many are asked for as go into one write; otherwise
        // three are enough to have packet boundaries inside the stream.
        const int n = shape.join > 0 ? shape.join : 3;
        QList<quint64> ids;
        for (int i = 0; i < n; ++i) {
            ASSERT_TRUE(f.service->getR7Info([&](R7::R7ResponeStatus s, R7::User::GetR7InfoRsp r) {
                EXPECT_EQ(s, 0);
                ids << r.r7id();
            }));
        }
        ASSERT_TRUE(waitFor([&] { return ids.size() == n; }));
        for (quint64 id : ids) EXPECT_EQ(id, kDeviceB);
        // With all replies delivered, no byte of a packet may be left over, or the next header
        // would be read from the wrong place.
        EXPECT_EQ(f.service->bufferedBytes(), 0);
    }
}

TEST(R7Connection, ServerCallsGoToTheHandler) {
    Fixture f;
    f.start();
    QList<R7::R7PkgHeader> calls;
    // The handler gets the header whole. Below, the status of the first call and the 64-bit device
    // id of the second are checked to come through unchanged.
    f.service->setServerCallHandler([&](R7::R7PkgHeader h, const QByteArray&) { calls << h; });
    f.peer.serverCall(273, kDeviceA, 1);
    f.peer.serverCall(276, kHigh, 0);
    f.sync();
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].command, 273);
    EXPECT_EQ(calls[0].status, 1);
    EXPECT_EQ(calls[1].command, 276);
    EXPECT_EQ(calls[1].r7id, kHigh);
}

// Sets two kinds of bad input apart. A well-framed packet with an unknown command is skipped and
// the line stays up; a header announcing too long a body closes it, since the start of the next
// packet can no longer be found.
TEST(R7Connection, GarbageAndOversizeResetTheLine) {
    Fixture f;
    f.start();
    f.peer.sendRaw(BramblePeer::packet(999, 0, 1, 0, "junk"));
    f.sync();
    EXPECT_EQ(f.service->socketState(), QAbstractSocket::ConnectedState);
    R7::R7PkgHeader over;
    over.command = 319;
    over.length = R7::R7PkgHeaderCodec::kMaxBodyLength + 1;
    QByteArray head;
    R7::R7PkgHeaderCodec::writeHeader(over, &head);
    // Only 64 bytes follow the header, far fewer than it announces, so the line must close on the
    // header alone without waiting for the body.
    f.peer.sendRaw(head + QByteArray(64, 'x'));
    ASSERT_TRUE(waitFor([&] { return f.service->socketState() == QAbstractSocket::UnconnectedState; }));
    EXPECT_LE(f.service->bufferedBytes(), 30);
    // The reconnection logs in again.
    f.clock.advance(3000);
    ASSERT_TRUE(waitFor([&] { return f.service->socketState() == QAbstractSocket::ConnectedState; }));
    // The first 3 seconds bring the socket back, and the login follows 3 seconds later. The wait
    // in between is needed because the connection is made by real sockets, which the manual clock
    // does not move.
    f.clock.advance(3000);
    ASSERT_TRUE(waitFor([&] { return f.peer.requestCount(256) == 2; }));
}

// Cuts the line with one request unanswered and follows it through the lost notice, the new
// connection, the single login and the time-out of the old request.
TEST(R7Connection, ReconnectsAndLogsInOnce) {
    Fixture f;
    f.start();
    f.service->setR7Id(kDeviceA);
    int pending = -9;
    ASSERT_TRUE(f.service->setVolume(5, [&](R7::R7ResponeStatus s) { pending = s; }));
    ASSERT_TRUE(waitFor([&] { return pending == 0; }));
    f.peer.shaping().holdReplies = true;
    ASSERT_TRUE(f.service->setVolume(6, [&](R7::R7ResponeStatus s) { pending = s; }));
    ASSERT_TRUE(waitFor([&] { return f.peer.heldCount() == 1; }));
    f.peer.shaping().holdReplies = false;
    f.peer.cutAll();
    ASSERT_TRUE(waitFor([&] { return f.connectedStates.contains(false); }));
    // The id of the last request before the cut, the unanswered volume change. The new login must
    // carry the number right after it.
    const quint32 lastId = f.peer.requests().back().packetid;
    EXPECT_EQ(f.lostNotices, 0);
    f.clock.advance(3000);
    EXPECT_EQ(f.lostNotices, 1) << "announced while the line is down";
    ASSERT_TRUE(waitFor([&] { return f.service->socketState() == QAbstractSocket::ConnectedState; }));
    // The socket is up, but the second login has not gone out: the count still holds only the one
    // from start().
    EXPECT_EQ(f.peer.requestCount(256), 1);
    f.clock.advance(3000);
    ASSERT_TRUE(waitFor([&] { return f.peer.requestCount(256) == 2; }));
    EXPECT_EQ(f.peer.requests().back().packetid, lastId + 1) << "ids go on across reconnections";
    f.sync();
    // Gives a wrongly repeated login time to show; the round trip afterwards makes sure it would
    // have been seen.
    f.clock.advance(9000);
    f.sync();
    EXPECT_EQ(f.peer.requestCount(256), 2) << "one login";
    EXPECT_EQ(f.lostNotices, 1);
    // The request cut off with the line still gets its time-out.
    f.clock.advance(30000);
    // The request was sent 15 seconds of clock time before the last step (3 + 3 + 9), so its
    // 30-second limit runs out during that step and pending goes from 0 to 1.
    EXPECT_EQ(pending, 1);
    // Only the socket's own words: the login did not fail.
    EXPECT_FALSE(
        f.errors.contains(CVLLanguageManager::getInstance()->text("VL10027", QString::fromUtf8("Bramble登录失败"))));
    EXPECT_FALSE(
        f.errors.contains(CVLLanguageManager::getInstance()->text("VL10026", QString::fromUtf8("Bramble用户被踢"))));
}

TEST(R7Connection, FailedReloginsSayWhy) {
    const struct {
        qint16 loginStatus;
        const char* key;
        const char* text;
    } rows[] = {{2, "VL10026", "Bramble用户被踢"}, {1, "VL10027", "Bramble登录失败"}};
    for (const auto& row : rows) {
        Fixture f;
        f.start();
        // Changed only after start(), whose own login must still succeed. The refusal then meets
        // the login that follows the reconnection, status 2 giving the first text and status 1 the
        // second.
        f.peer.shaping().loginStatus = row.loginStatus;
        f.peer.cutAll();
        ASSERT_TRUE(waitFor([&] { return f.connectedStates.contains(false); }));
        f.clock.advance(3000);
        ASSERT_TRUE(waitFor([&] { return f.service->socketState() == QAbstractSocket::ConnectedState; }));
        f.clock.advance(3000);
        const QString expected = CVLLanguageManager::getInstance()->text(row.key, QString::fromUtf8(row.text));
        EXPECT_TRUE(waitFor([&] { return f.errors.contains(expected); })) << f.errors.join(";").toStdString();
    }
}

TEST(R7Connection, UnansweredHeartbeatStartsOver) {
    Fixture f;
    f.start();
    f.peer.shaping().silent = true;
    f.clock.advance(150000);
    ASSERT_TRUE(f.waitRequests(2));
    EXPECT_EQ(f.peer.requests().back().command, 2);
    // The peer speaks again before the heartbeat's 30 seconds run out, so that the login after the
    // new connection gets its answer.
    f.peer.shaping().silent = false;
    f.clock.advance(30000);
    // The half-open line is dropped and opened again, then the login follows.
    ASSERT_TRUE(waitFor([&] {
        // The recorded false is what proves the line went down. Without it the other two
        // conditions could hold at once, on the old connection.
        return f.peer.sessionCount() == 1 && f.service->socketState() == QAbstractSocket::ConnectedState &&
               f.connectedStates.contains(false);
    }));
    f.clock.advance(3000);
    ASSERT_TRUE(waitFor([&] { return f.peer.requestCount(256) == 2; }));
}

TEST(R7Connection, DestroyedWhileConnected) {
    Fixture f;
    f.start();
    f.service->setR7Id(kDeviceA);
    f.peer.shaping().holdReplies = true;
    ASSERT_TRUE(f.service->setVolume(1, [](R7::R7ResponeStatus) { ADD_FAILURE() << "called after the end"; }));
    ASSERT_TRUE(waitFor([&] { return f.peer.heldCount() == 1; }));
    // Ends the service with a reply outstanding. Its timers must go with it, so the 60 seconds
    // below, twice the request limit, call nothing, and an end made on purpose raises no lost
    // notice.
    f.service.reset();
    EXPECT_EQ(f.clock.activeTimers(), 0);
    f.clock.advance(60000);
    ASSERT_TRUE(waitFor([&] { return f.peer.sessionCount() == 0; }));
    EXPECT_EQ(f.lostNotices, 0);
}

}  // namespace
