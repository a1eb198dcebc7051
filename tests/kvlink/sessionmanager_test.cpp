// The session manager component on its own: creation through the host,
// identifiers, settings, queues and pools.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sessionclient.h"
#include "sessionidtable.h"
#include "sessionpeer.h"
#include "simplemsgqueue.h"
#include "velmora_test_paths.h"

namespace {

// Checks the session manager in three settings. It is first made through the host's factory and
// through its own Create, then the id table and the message queue are driven alone, without host
// or network. The last tests work on a live session between a client and a test peer that share
// one host and one clock. There a fixture starts the peer, connects, and waits for the created
// event before the test body changes settings or reads events. Events are borrowed from the
// manager and have to be given back to it.
TEST(SessionManagerPlugin, HostCreatesItAsBothInterfaces) {
    nexel32::HostOptions options;
    options.pluginFolders.push_back(testpaths::BinDir());
    IComponentFactory* host = nullptr;
    ASSERT_EQ(nexel32::CreateComponentFactory(options, &host), S_OK);
    ISessionManager2* sm2 = nullptr;
    ASSERT_EQ(
        host->CreateComponent(CLSID_SessionManager2, IID_ISessionManager2, nullptr, reinterpret_cast<void**>(&sm2)),
        S_OK);
    ISessionManager* sm1 = nullptr;
    ASSERT_EQ(sm2->QueryInterface(IID_ISessionManager, reinterpret_cast<void**>(&sm1)), S_OK);
    EXPECT_EQ(sm2->Start(0), S_OK);
    EXPECT_EQ(sm1->CreateSession(nullptr, 0, 7, nullptr), 0);
    EXPECT_EQ(sm2->Stop(), S_OK);
    sm1->Release();
    sm2->Release();
    host->Release();
}

// hr starts as S_OK, so finding E_POINTER proves that Create wrote the reason as well as returning
// null.
TEST(SessionManagerPlugin, NullHostIsRefused) {
    HRESULT hr = S_OK;
    EXPECT_EQ(CWSessionManager::Create(nullptr, nullptr, &hr), nullptr);
    EXPECT_EQ(hr, E_POINTER);
}

class SessionManagerTest : public ::testing::Test {
protected:
    void SetUp() override { m_host = MakeHost(); }
    void TearDown() override { m_host->Release(); }
    IComponentFactory* m_host = nullptr;
    TestClock m_clock;
};

TEST_F(SessionManagerTest, IdentifiersStartAfterTheTickAndAtOneAfterRestart) {
    SessionClient c(m_host, &m_clock);
    // Just a lower bound is checked here, while after Stop and Start(0) the next id is exactly 1.
    const WORD first = c.mgr->PeekNextSessionId();
    EXPECT_GE(first, 2);
    c.sm->Stop();
    ASSERT_EQ(c.sm->Start(0), S_OK);
    EXPECT_EQ(c.mgr->PeekNextSessionId(), 1);
    // Creation needs an address link and a notify record; neither takes an id.
    EXPECT_EQ(c.sm->CreateSession(nullptr, 0, 7, &c.notify), 0);
    EXPECT_EQ(c.sm->CreateSession("TCP:127.0.0.1:1", 0, 7, nullptr), 0);
    EXPECT_EQ(c.mgr->PeekNextSessionId(), 1);
}

// Reset(n) makes n + 1 the next candidate, so 65533 leads to 65534. Id 0 is left out when the
// count wraps, because Alloc returns 0 to say that the table is full.
TEST(SessionIdTable, SkipsUsedIdsWrapsAndRunsOut) {
    CSessionIdTable t;
    t.Reset(65533);
    EXPECT_EQ(t.Alloc(), 65534);
    EXPECT_EQ(t.Alloc(), 65535);
    EXPECT_EQ(t.Alloc(), 1);  // wrapped
    ASSERT_TRUE(t.Take(2));
    EXPECT_EQ(t.Alloc(), 3);  // 2 is in use
    t.Reset(0);
    for (DWORD i = 0; i < CSessionIdTable::kCount; ++i) ASSERT_NE(t.Alloc(), 0);
    EXPECT_EQ(t.Alloc(), 0);
    // With the table full, 40000 is the one free id, so Alloc has to find it wherever its search
    // last stopped.
    t.Free(40000);
    EXPECT_EQ(t.Alloc(), 40000);
}

// The queue holds pointers and gives the same addresses back in the order they went in, so the
// pointed-to items must outlive their stay in it.
TEST(SimpleMsgQueue, RefusesWhenFullUnlessDataMustBeKept) {
    GRAINLIB::SimpleMsgQueue<int> q(3);
    int v[5] = {0, 1, 2, 3, 4};
    EXPECT_FALSE(q.Push(&v[0]));  // closed until opened
    q.Open(nullptr);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(q.Push(&v[i]));
    // The refused push must leave nothing behind: with capacity 3, the forced push that follows
    // brings the count to 4, and &v[3] comes out once.
    EXPECT_FALSE(q.Push(&v[3]));
    EXPECT_TRUE(q.PushOverCapacity(&v[3]));
    EXPECT_EQ(q.Count(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(q.Pop(), &v[i]);
    EXPECT_EQ(q.Pop(), nullptr);
    q.Close();
    // Closing outranks the over-capacity path, which gets past the size limit but not past a
    // closed queue.
    EXPECT_FALSE(q.PushOverCapacity(&v[4]));
}

class SessionSettingsTest : public ::testing::Test {
protected:
    // The peer has to be started before its address link is used. A failed ASSERT here skips the
    // test body, yet TearDown still runs, possibly with m_client still null, which reset()
    // accepts.
    void SetUp() override {
        m_host = MakeHost();
        m_peer = std::make_unique<sessionpeer::SessionPeer>(m_host);
        sessionpeer::Options o;
        o.clock = m_clock.Fn();
        ASSERT_TRUE(m_peer->Start(o));
        m_client = std::make_unique<SessionClient>(m_host, &m_clock);
        m_id = m_client->Connect(m_peer->AddrLink());
        ASSERT_TRUE(m_client->WaitEvent(m_id, SESSION_EVENT_CREATED));
    }
    // Client and peer were built on the host, so both go before its reference is released. Left to
    // the destructors of the members, they would go after it.
    void TearDown() override {
        m_client.reset();
        m_peer.reset();
        m_host->Release();
    }
    IComponentFactory* m_host = nullptr;
    TestClock m_clock;
    std::unique_ptr<sessionpeer::SessionPeer> m_peer;
    std::unique_ptr<SessionClient> m_client;
    WORD m_id = 0;
};

// The cases fit a quarter of the time-out, capped at 15000: 20000 gives 5000, 60000 just reaches
// the cap, and 100000 would give 25000 but stays at 15000.
TEST_F(SessionSettingsTest, TimeoutSetsTheKeepAliveInterval) {
    struct Case {
        DWORD timeout;
        DWORD keepAlive;
    };
    for (const Case& c : {Case{100000, 15000}, Case{20000, 5000}, Case{60000, 15000}}) {
        ASSERT_EQ(m_client->sm->SetSessionTimeout(m_id, c.timeout), S_OK);
        EXPECT_EQ(m_client->Session(m_id)->KeepAliveInterval(), c.keepAlive) << c.timeout;
        DWORD got = 0, len = 4;
        ASSERT_EQ(m_client->sm->GetSessionOption(m_id, SESSION_OPT_TIMEOUT, &got, &len), S_OK);
        EXPECT_EQ(got, c.timeout);
    }
    EXPECT_EQ(m_client->sm->SetSessionTimeout(999, 1000), E_FAIL);
}

TEST_F(SessionSettingsTest, OptionsCheckTheirArguments) {
    // len starts at 0, so the 4 found after the refused call came from it: a null buffer still
    // reports the size needed.
    DWORD len = 0;
    EXPECT_EQ(m_client->sm->GetSessionOption(m_id, SESSION_OPT_TIMEOUT, nullptr, &len), E_INVALIDARG);
    EXPECT_EQ(len, 4u);
    DWORD v = 77;
    EXPECT_EQ(m_client->sm->GetSessionOption(m_id, SESSION_OPT_TIMEOUT, &v, nullptr), E_INVALIDARG);
    EXPECT_EQ(m_client->sm->SetSessionOption(m_id, SESSION_OPT_TIMEOUT, nullptr, 4), E_INVALIDARG);
    // The call answers S_OK even with a length of 2, so success alone does not tell a caller that
    // v was filled. The preset 77 makes the difference visible.
    len = 2;
    EXPECT_EQ(m_client->sm->GetSessionOption(m_id, SESSION_OPT_TIMEOUT, &v, &len), S_OK);
    EXPECT_EQ(v, 77u);  // a length other than 4 reads nothing
    const LONG limit = 4096;
    EXPECT_EQ(m_client->sm->SetSessionOption(m_id, SESSION_OPT_ACKBUF_LIMIT, &limit, 4), S_OK);
    EXPECT_EQ(m_client->Session(m_id)->BufferLimit(), 4096);
    EXPECT_EQ(m_client->sm->SetSessionOption(m_id, 1234, &limit, 4), S_OK);
    EXPECT_EQ(m_client->sm->GetSessionInfo(m_id, nullptr), E_POINTER);
}

TEST_F(SessionSettingsTest, UserWordsTravelWithEveryEvent) {
    ASSERT_EQ(m_client->sm->SetSessionUserData(m_id, 11, 22), S_OK);
    ASSERT_EQ(m_client->Send(m_id, "ping"), S_OK);
    SESSION_EVENT* e = nullptr;
    // Whichever event comes first is taken, without a look at its kind, since the two words were
    // set before the send.
    ASSERT_TRUE(WaitFor([&] { return (e = m_client->sm->GetSessionEvent(m_id)) != nullptr; }));
    EXPECT_EQ(e->userData1, 11u);
    EXPECT_EQ(e->userData2, 22u);
    m_client->sm->ReleaseSessionEvent(m_id, e);
}

TEST_F(SessionSettingsTest, EventsAfterCloseAreGoneButBorrowedOnesStayValid) {
    ASSERT_EQ(m_client->Send(m_id, "payload"), S_OK);
    SESSION_EVENT* e = nullptr;
    // Each round gives back the event of the round before, then fetches the next. A null result
    // overwrites e, so nothing is released twice, and the loop ends still holding the data event.
    ASSERT_TRUE(WaitFor([&] {
        if (e) m_client->sm->ReleaseSessionEvent(m_id, e);
        e = m_client->sm->GetSessionEvent(m_id);
        return e && e->kind == SESSION_EVENT_DATA;
    }));
    // Closing comes while e is still borrowed. Its data must stay readable until the release,
    // which still succeeds for the closed session.
    m_client->sm->CloseSession(m_id);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(e->data), e->length), "payload");
    EXPECT_EQ(m_client->sm->ReleaseSessionEvent(m_id, e), S_OK);
    EXPECT_EQ(m_client->sm->GetSessionEvent(m_id), nullptr);
    EXPECT_EQ(m_client->Send(m_id, "x"), E_FAIL);
}

}  // namespace
