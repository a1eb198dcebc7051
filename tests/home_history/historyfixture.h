// The past-meeting tests' shared fixture: the local REST server with a room
// of 250 past meetings (attendees, invited users, chat), a signed-in user,
// the wrappers' pool and a collector that keeps wrappers until the suite
// ends.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <functional>
#include <string>
#include <vector>

#include "../support/collectedwrappers.h"
#include "../support/eventwait.h"
#include "../support/restpeerharness.h"
#include "../support/restsignin.h"
#include "im/homerestenv.h"
#include "rest/gcdisposal.h"
#include "rest/userloginbosshttpapiaction.h"
#include "restpeer.h"
#include "shell/loginuser.h"
#include "shell/loginusermgr.h"

namespace historytest {

// Gives the past-meeting tests a server, pool and collector shared by the suite, and brings every
// test to the same starting state. SetUpTestSuite builds the shared parts; SetUp resets the
// server, loads two rooms, signs in and forgets the requests made so far. A test then makes its
// calls, waits with waitUntil and looks at what was sent through sent. Collected wrappers stay
// alive until TearDownTestSuite.
constexpr int kWaitMs = 15000 * testsupport::kWaitScale;
constexpr uint32_t kFirstRoomId = 500001;
const char* const kRoomNo = "660001";
const char* const kEmptyRoomNo = "660002";

inline bool waitUntil(const std::function<bool()>& done) { return testsupport::WaitUntil(done, kWaitMs); }

// Only the number, the count of meetings and the paging vary between rooms; the other values are
// fixed so that tests can expect them.
inline restpeer::RoomHistory room(const char* number, int meetings,
                                  restpeer::RoomHistory::Paging paging = restpeer::RoomHistory::Paging::Honest) {
    restpeer::RoomHistory h;
    h.loginRoomNo = number;
    h.firstRoomId = kFirstRoomId;
    h.meetings = meetings;
    h.attendees = 45;
    h.invitees = 3;
    h.messages = 3;
    h.paging = paging;
    return h;
}

class HistoryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Leaves the set-up at once if the server did not start, since the next line uses the
        // harness's pool.
        ASSERT_NO_FATAL_FAILURE(resttest::RestPeerHarness::Start());
        HomeRestEnv::setThreadPool(resttest::RestPeerHarness::pool);
        HomeRestEnv::setCollector([](VelmoraGcData* data) { collected().push_back(data); });
        LoginUserMgr::createInstance();
    }
    static void TearDownTestSuite() {
        // Wrappers are disposed of before the pool is unset and the server stopped.
        testgc::DisposeCollected(collected());
        HomeRestEnv::setThreadPool(nullptr);
        HomeRestEnv::setCollector(nullptr);
        LoginUserMgr::destroyInstance();
        resttest::RestPeerHarness::Stop();
    }
    void SetUp() override {
        resttest::RestPeerHarness::Reset();
        peer()->SetRoomHistory({room(kRoomNo, 250), room(kEmptyRoomNo, 0)});
        ASSERT_EQ(signIn("alice", "alice-demo"), 0);
        // Signing in sends requests of its own. Clearing them lets a test count from zero.
        peer()->ClearRequests();
    }
    // Runs after a failed assertion too, so a fault set by one test does not reach the next.
    void TearDown() override { peer()->SetFault(restpeer::Fault::None); }

    static restpeer::RestPeer* peer() { return resttest::RestPeerHarness::peer; }
    // The static inside the function gives the header one list without a separate definition. It
    // is returned by reference, so the collector and the clean-up work on the same list.
    static std::vector<VelmoraGcData*>& collected() {
        static std::vector<VelmoraGcData*> list;
        return list;
    }

    static int signIn(const char* name, const char* password) {
        return resttest::SignIn(resttest::RestPeerHarness::pool, name, password);
    }

    // Matches the end of the path, so "/list" finds "/api/list" as well. The hits are copies and
    // stay valid after ClearRequests.
    static std::vector<restpeer::RecordedRequest> sent(const std::string& path) {
        std::vector<restpeer::RecordedRequest> hits;
        for (const auto& r : peer()->Requests())
            if (r.path.size() >= path.size() && r.path.compare(r.path.size() - path.size(), path.size(), path) == 0)
                hits.push_back(r);
        return hits;
    }
};

}  // namespace historytest
