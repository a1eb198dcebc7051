/*
 * Keeps one device server running for the whole test program and gives each test a known starting
 * state on it. The server and the service's connection outlive single tests, so isolation comes
 * from restoring the devices from the stored configuration and from a mark into the server's
 * growing request log. Set-up installs the fakes, brings the line up, restores the server and then
 * sets the mark; reading the log starts at that mark and turns raw commands into comparable
 * records. Tear-down lets held answers out and gets the line working again before the fakes go.
 */
#include "r7testsupport.h"

#include <QString>
#include <algorithm>

#include "../support/eventwait.h"
#include "R7.User.pb.h"
#include "velmora_test_paths.h"

namespace r7test {

namespace {

// Owns the server; it goes before the application object does.
class ServerEnvironment : public ::testing::Environment {
public:
    void TearDown() override { peer.reset(); }
    std::unique_ptr<BramblePeer> peer;
    // Stays unchanged once the server is built, as the reference from which the devices are
    // restored for each test.
    BramblePeerConfig config;
};

// GoogleTest takes ownership of a registered environment and deletes it, so this pointer must not
// be deleted here.
ServerEnvironment* const g_environment =
    static_cast<ServerEnvironment*>(::testing::AddGlobalTestEnvironment(new ServerEnvironment));

bool waitFor(const std::function<bool()>& done) { return testsupport::WaitUntil(done, 10000); }

template <class M>
bool parsed(M* message, const QByteArray& body) {
    return message->ParseFromArray(body.constData(), body.size());
}

Request decode(const BramblePeer::Request& r);

// Puts the server's devices back as configured, with no grant standing.
void resetServer();

}  // namespace

BramblePeer& server() {
    if (!g_environment->peer) {
        BramblePeerConfig& config = g_environment->config;
        QString error;
        if (!config.Load(QString::fromStdString(testpaths::DemoConfig()), &error)) ADD_FAILURE() << error.toStdString();
        // On an empty list value(0) yields a default-built device, so a failed load is reported
        // above without an out-of-range access here.
        BramblePeerDevice wide = config.devices.value(0);
        wide.id = kWide;
        wide.name = QStringLiteral("Wide");
        config.devices.append(wide);
        g_environment->peer = std::make_unique<BramblePeer>(config);
        if (!g_environment->peer->start(0)) ADD_FAILURE() << "the local device server does not listen";
        R7::R7BizService::getInstance()->start(QStringLiteral("127.0.0.1"), g_environment->peer->port());
    }
    return *g_environment->peer;
}

namespace {

// Every id comes from the list the server was built with, so each lookup has a device to
// overwrite. A state a test changed, such as 3 for kA, returns to its configured value.
void resetServer() {
    BramblePeer& peer = server();
    for (const BramblePeerDevice& d : g_environment->config.devices) *peer.device(d.id) = d;
    peer.shaping() = BramblePeer::Shaping();
    peer.forgetGrant();
}

// A body that does not parse breaks out of the switch and becomes, for example, "unreadable 272",
// while a command without a case becomes "command N". Either way a mismatch shows up in the
// comparison instead of vanishing.
Request decode(const BramblePeer::Request& r) {
    switch (r.command) {
        case 318:
            return {"info", r.r7id, {}, 0};
        case 272: {
            R7::User::GetR7ControlReq req;
            if (!parsed(&req, r.body)) break;
            // The device id is taken from the message body here, unlike the other cases, which use
            // the id the server recorded with the request.
            return {"control", req.r7id(), QString::fromStdString(req.check_code()), req.userid()};
        }
        case 274:
            return {"drop", r.r7id, {}, 0};
        case 288: {
            R7::User::JoinMeetingReq req;
            if (!parsed(&req, r.body)) break;
            return {"join", r.r7id, {}, req.meetingid()};
        }
        case 290: {
            R7::User::LeaveMeetingReq req;
            if (!parsed(&req, r.body)) break;
            return {"exit", r.r7id, {}, req.meetingid()};
        }
        case 334: {
            R7::User::SetR7TimezoneReq req;
            if (!parsed(&req, r.body)) break;
            return {"timezone", r.r7id, QString::fromStdString(req.timezone()), 0};
        }
        default:
            return {QStringLiteral("command %1").arg(r.command), r.r7id, {}, 0};
    }
    return {QStringLiteral("unreadable %1").arg(r.command), r.r7id, {}, 0};
}

}  // namespace

void R7Fixture::SetUp() {
    R7AppContext::setDataContainer(&container);
    R7AppContext::setMeetingManager(&manager);
    R7AppContext::setInformationBox(&box);
    VlMeetingStatus::createInstance();
    MeetingStator::getInstance()->reset();
    HardwareDB* db = HardwareDB::createInstance();
    ASSERT_TRUE(db && db->isOpen());
    setLocalDevices({});
    server();
    ASSERT_TRUE(waitFor([] { return service()->isConnected(); })) << "the service reaches the local server";
    sync();
    // Runs after the round trip, so a leftover request from the previous test cannot alter the
    // restored devices.
    resetServer();
    m_mark = peer().requests().size();
}

void R7Fixture::TearDown() {
    // A cut connection's timers stop with the clock; the next test finds the
    // line up again, and no answer of this test reaches it.
    m_clock.reset();
    // Holding must be off before the round trip below, whose own answer would otherwise be held
    // too.
    peer().shaping() = BramblePeer::Shaping();
    peer().releaseHeld();
    if (service()->isConnected()) {
        sync();
    } else {
        goOnline();
    }
    // The container, manager and box are members of the fixture and die with it, so the context
    // must not keep pointing at them.
    R7AppContext::setDataContainer(nullptr);
    R7AppContext::setMeetingManager(nullptr);
    R7AppContext::setInformationBox(nullptr);
    MeetingStator::getInstance()->reset();
    VlMeetingStatus::destroyInstance();
    HardwareDB::destroyInstance();
}

std::vector<Request> R7Fixture::sent() const {
    std::vector<Request> out;
    const auto& all = server().requests();
    for (size_t i = std::min(m_mark, all.size()); i < all.size(); ++i) {
        // 260 is the command that sync() sends, so round trips never change what a test counts.
        const quint16 c = all[i].command;
        if (c != 2 && c != 256 && c != 260) out.push_back(decode(all[i]));
    }
    return out;
}

bool R7Fixture::waitSent(size_t n) const {
    return waitFor([&] { return sent().size() >= n; });
}

void R7Fixture::sync() {
    int done = 0;
    R7::R7MicroService* m = service()->microservice();
    m->setR7Id(kA);
    ASSERT_TRUE(m->request260([&](R7::R7ResponeStatus) { ++done; }));
    ASSERT_TRUE(waitFor([&] { return done == 1; }));
}

void R7Fixture::setLocalDevices(const std::vector<int>& ids) {
    HardwareDB* db = HardwareDB::getInstance();
    ASSERT_NE(nullptr, db);
    for (const HardwareDetail& d : db->devicesOfType(HardwareDetail::Bramble).values())
        db->remove(HardwareDetail::Bramble, d.hardwareId());
    for (int id : ids) {
        HardwareDetail d;
        d.setHardwareType(HardwareDetail::Bramble);
        d.setHardwareId(id);
        db->insert(d);
    }
}

// The slot captures a local by reference, so it is disconnected before the assertion, which may
// return early. Moving the mark at the end hides this control request from sent().
void R7Fixture::keepGrant(uint64_t id, const char* code) {
    bool granted = false;
    const QMetaObject::Connection c =
        QObject::connect(service(), &R7::R7BizService::signal_getR7Control,
                         [&](uint64_t r7id, bool ok, R7::User::GetR7ControlRsp) { granted = ok && r7id == id; });
    const bool asked = service()->getR7Control(id, false, QString::fromLatin1(code), 0);
    const bool answered = asked && waitFor([&] { return granted; });
    QObject::disconnect(c);
    ASSERT_TRUE(answered);
    MeetingStator::getInstance()->reset();
    m_mark = peer().requests().size();
}

void R7Fixture::holdTimers() {
    if (!m_clock) m_clock = std::make_unique<VLManualClock>();
}

void R7Fixture::goOffline() {
    // The clock must be in place before the cut, so that the reconnection timer starts on it and
    // cannot restore the line while the test waits for the loss.
    holdTimers();
    peer().cutAll();
    ASSERT_TRUE(waitFor([] { return !service()->isConnected(); }));
}

void R7Fixture::goOnline() {
    ASSERT_TRUE(service()->start(QStringLiteral("127.0.0.1"), peer().port()));
    ASSERT_TRUE(waitFor([] { return service()->isConnected(); }));
    sync();
}

}  // namespace r7test
