// Shared set-up of the schedule-form tests: the shipped time-zone tables, the
// window managers, the local REST server with a signed-in user, a fixed clock
// and a chosen computer zone.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <functional>
#include <vector>

#include "../support/collectedwrappers.h"
#include "../support/eventwait.h"
#include "../support/restpeerharness.h"
#include "../support/restsignin.h"
#include "database/cvelmoradb.h"
#include "database/timezonetables.h"
#include "home/schedulemeetingtimemodel.h"
#include "home/vlschedulemeetingdetailmgr.h"
#include "home/vlschedulemeetingwinmgr.h"
#include "im/homerestenv.h"
#include "rest/gcdisposal.h"
#include "rest/userloginbosshttpapiaction.h"
#include "restpeer.h"
#include "shell/loginuser.h"
#include "shell/loginusermgr.h"
#include "velmora_test_paths.h"

namespace scheduletest {

constexpr int kWaitMs = 10000;

inline bool waitUntil(const std::function<bool()>& done) { return testsupport::WaitUntil(done, kWaitMs); }

// Unix seconds of a UTC "yyyy-MM-dd HH:mm".
inline int64_t utc(const char* text) {
    // fromString() yields local time. setTimeSpec() keeps the digits and relabels them as UTC,
    // whereas converting with toUTC() would shift them by the offset of the machine running the
    // tests.
    QDateTime t = QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm"));
    t.setTimeSpec(Qt::UTC);
    return t.toSecsSinceEpoch();
}

// CTest runs the cases side by side: each process copies the shipped store
// into a home of its own.
inline void ownHomePerProcess() {
    // The static makes this run once per process although each suite calls it. A second run would
    // append another "/p<pid>" to the HOME already changed. The XDG variables move along because
    // they take precedence over HOME when Qt looks up its directories.
    static const bool done = [] {
        const QByteArray home = qgetenv("HOME") + "/p" + QByteArray::number(QCoreApplication::applicationPid());
        QDir().mkpath(QString::fromLocal8Bit(home));
        qputenv("HOME", home);
        qputenv("XDG_CONFIG_HOME", home + "/.config");
        qputenv("XDG_DATA_HOME", home + "/.local/share");
        return true;
    }();
    (void)done;
}

// Keeps the managers, the database and the hooks for a whole suite, and resets clock, zone and
// room id before each test. State that a test leaves in the shared managers beyond these carries
// over to the next.
class ScheduleTest : public ::testing::Test {
protected:
    // The order matters: the home is moved before the database opens, and the available zone ids
    // are filled before fillModels(), whose zone list holds available ids only.
    static void SetUpTestSuite() {
        ownHomePerProcess();
        CVelmoraDb::setShippedPath(QString::fromStdString(testpaths::BinDir("/database/velmora.db")));
        ASSERT_TRUE(CVelmoraDb::getInstance()->open());
        fillAvailableTimeZoneIds();
        VlScheduleMeetingWinMgr::createInstance()->fillModels();
        VlScheduleMeetingDetailMgr::createInstance();
        HomeRestEnv::setCollector([](VelmoraGcData* data) { s_collected.push_back(data); });
        // The hook reads s_now at each call, so a test moves the clock by plain assignment.
        HomeRestEnv::setClock([] { return s_now; });
        LoginUserMgr::createInstance();
    }
    // Collected objects are disposed of first, then the hooks are cleared. The managers go in
    // reverse order of creation, and the database closes last.
    static void TearDownTestSuite() {
        testgc::DisposeCollected(s_collected);
        HomeRestEnv::setThreadPool(nullptr);
        HomeRestEnv::setCollector(nullptr);
        HomeRestEnv::setClock(nullptr);
        setSystemTimeZoneIdProvider(nullptr);
        LoginUserMgr::destroyInstance();
        VlScheduleMeetingDetailMgr::destroyInstance();
        VlScheduleMeetingWinMgr::destroyInstance();
        CVelmoraDb::getInstance()->close();
    }
    // For the cases that talk to the server.
    static void startPeer() {
        // A failed start returns here, so the pool of a server that is not running is not
        // installed.
        ASSERT_NO_FATAL_FAILURE(resttest::RestPeerHarness::Start());
        HomeRestEnv::setThreadPool(resttest::RestPeerHarness::pool);
    }
    static void stopPeer() {
        // Objects are disposed of and the pool is detached before Stop(), so the environment is
        // not left pointing at a pool that has ended.
        testgc::DisposeCollected(s_collected);
        HomeRestEnv::setThreadPool(nullptr);
        resttest::RestPeerHarness::Stop();
    }

    void SetUp() override {
        // 10:07 UTC is also 10:07 in London in January, so a new meeting starts at 10:30 unless a
        // test changes clock or zone.
        s_now = utc("2030-01-15 10:07");
        setComputerZone("Europe/London");
        VlScheduleMeetingWinMgr::getInstance()->setRoomId(0);
    }

    static void setComputerZone(const char* zone) {
        // Copies the characters, and the lambda captures that copy by value, so the provider stays
        // valid after the caller's pointer is gone.
        const QByteArray id(zone);
        setSystemTimeZoneIdProvider([id] { return id; });
    }

    static VlScheduleMeetingWinMgr* mgr() { return VlScheduleMeetingWinMgr::getInstance(); }
    static int zoneRow(const char* iana) { return mgr()->timeZoneModel()->indexOf(QString::fromLatin1(iana)); }

    static int signIn(const char* name, const char* password) {
        return resttest::SignIn(resttest::RestPeerHarness::pool, name, password);
    }

    // Bodies of the requests to a path, as JSON objects.
    static std::vector<QJsonObject> bodies(const std::string& path) {
        std::vector<QJsonObject> hits;
        // Matches the end of the recorded path, so a prefix before it does not matter. The size
        // check must come first: the unsigned subtraction would wrap for a shorter path, and
        // compare() would throw. A body that is not a JSON object still counts, as an empty one.
        for (const auto& r : resttest::RestPeerHarness::peer->Requests())
            if (r.path.size() >= path.size() && r.path.compare(r.path.size() - path.size(), path.size(), path) == 0)
                hits.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(r.body)).object());
        return hits;
    }

    // Gathers what the collector hook receives until DisposeCollected() is called in stopPeer() or
    // TearDownTestSuite().
    static inline std::vector<VelmoraGcData*> s_collected;
    static inline int64_t s_now = 0;
};

}  // namespace scheduletest
