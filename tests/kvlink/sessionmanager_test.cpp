// The session manager component on its own: creation through the host,
// identifiers, settings, queues and pools.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kvlink/elementallocator.h"
#include "kvlink/sessionidtable.h"
#include "kvlink/simplemsgqueue.h"
#include "sessionclient.h"
#include "sessionpeer.h"

namespace {

TEST(SessionManagerPlugin, HostCreatesItAsBothInterfaces) {
    nexel32::HostOptions options;
    options.pluginFolders.push_back(VELMORA_BIN_DIR);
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

TEST(SessionManagerPlugin, NullHostIsRefused) {
    HRESULT hr = S_OK;
    EXPECT_EQ(CWSessionManager::Create(nullptr, nullptr, &hr), nullptr);
    EXPECT_EQ(hr, E_POINTER);
}

class SessionManagerTest : public ::testing::Test {
protected:
    void SetUp() override { host_ = MakeHost(); }
    void TearDown() override { host_->Release(); }
    IComponentFactory* host_ = nullptr;
    TestClock clock_;
};

TEST_F(SessionManagerTest, IdentifiersStartAfterTheTickAndAtOneAfterRestart) {
    SessionClient c(host_, &clock_);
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
    t.Free(40000);
    EXPECT_EQ(t.Alloc(), 40000);
}

TEST(SimpleMsgQueue, RefusesWhenFullUnlessDataMustBeKept) {
    GRAINLIB::SimpleMsgQueue<int> q(3);
    int v[5] = {0, 1, 2, 3, 4};
    EXPECT_FALSE(q.Push(&v[0]));  // closed until opened
    q.Open(nullptr);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(q.Push(&v[i]));
    EXPECT_FALSE(q.Push(&v[3]));
    EXPECT_TRUE(q.PushOverCapacity(&v[3]));
    EXPECT_EQ(q.Count(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(q.Pop(), &v[i]);
    EXPECT_EQ(q.Pop(), nullptr);
    q.Close();
    EXPECT_FALSE(q.PushOverCapacity(&v[4]));
}

TEST(ElementAllocator, GrowsInBlocksOfTenAndRecycles) {
    GRAINLIB::WElementAllocator<int> pool(10);
    std::vector<int*> got;
    for (int i = 0; i < 10; ++i) got.push_back(pool.Get());
    EXPECT_EQ(pool.BlockCount(), 1u);
    got.push_back(pool.Get());
    EXPECT_EQ(pool.BlockCount(), 2u);
    for (int* p : got) pool.Put(p);
    for (int i = 0; i < 11; ++i) pool.Get();
    EXPECT_EQ(pool.BlockCount(), 2u);
}

class SessionSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        host_ = MakeHost();
        peer_ = std::make_unique<sessionpeer::SessionPeer>(host_);
        sessionpeer::Options o;
        o.clock = clock_.Fn();
        ASSERT_TRUE(peer_->Start(o));
        client_ = std::make_unique<SessionClient>(host_, &clock_);
        id_ = client_->Connect(peer_->AddrLink());
        ASSERT_TRUE(client_->WaitEvent(id_, SESSION_EVENT_CREATED));
    }
    void TearDown() override {
        client_.reset();
        peer_.reset();
        host_->Release();
    }
    IComponentFactory* host_ = nullptr;
    TestClock clock_;
    std::unique_ptr<sessionpeer::SessionPeer> peer_;
    std::unique_ptr<SessionClient> client_;
    WORD id_ = 0;
};

TEST_F(SessionSettingsTest, TimeoutSetsTheKeepAliveInterval) {
    struct Case {
        DWORD timeout;
        DWORD keepAlive;
    };
    for (const Case& c : {Case{100000, 15000}, Case{20000, 5000}, Case{60000, 15000}}) {
        ASSERT_EQ(client_->sm->SetSessionTimeout(id_, c.timeout), S_OK);
        EXPECT_EQ(client_->Session(id_)->KeepAliveInterval(), c.keepAlive) << c.timeout;
        DWORD got = 0, len = 4;
        ASSERT_EQ(client_->sm->GetSessionOption(id_, SESSION_OPT_TIMEOUT, &got, &len), S_OK);
        EXPECT_EQ(got, c.timeout);
    }
    EXPECT_EQ(client_->sm->SetSessionTimeout(999, 1000), E_FAIL);
}

TEST_F(SessionSettingsTest, OptionsCheckTheirArguments) {
    DWORD len = 0;
    EXPECT_EQ(client_->sm->GetSessionOption(id_, SESSION_OPT_TIMEOUT, nullptr, &len), E_INVALIDARG);
    EXPECT_EQ(len, 4u);
    DWORD v = 77;
    EXPECT_EQ(client_->sm->GetSessionOption(id_, SESSION_OPT_TIMEOUT, &v, nullptr), E_INVALIDARG);
    EXPECT_EQ(client_->sm->SetSessionOption(id_, SESSION_OPT_TIMEOUT, nullptr, 4), E_INVALIDARG);
    len = 2;
    EXPECT_EQ(client_->sm->GetSessionOption(id_, SESSION_OPT_TIMEOUT, &v, &len), S_OK);
    EXPECT_EQ(v, 77u);  // a length other than 4 reads nothing
    const LONG limit = 4096;
    EXPECT_EQ(client_->sm->SetSessionOption(id_, SESSION_OPT_ACKBUF_LIMIT, &limit, 4), S_OK);
    EXPECT_EQ(client_->Session(id_)->BufferLimit(), 4096);
    EXPECT_EQ(client_->sm->SetSessionOption(id_, 1234, &limit, 4), S_OK);
    EXPECT_EQ(client_->sm->GetSessionInfo(id_, nullptr), E_POINTER);
}

TEST_F(SessionSettingsTest, UserWordsTravelWithEveryEvent) {
    ASSERT_EQ(client_->sm->SetSessionUserData(id_, 11, 22), S_OK);
    ASSERT_EQ(client_->Send(id_, "ping"), S_OK);
    SESSION_EVENT* e = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (e = client_->sm->GetSessionEvent(id_)) != nullptr; }));
    EXPECT_EQ(e->userData1, 11u);
    EXPECT_EQ(e->userData2, 22u);
    client_->sm->ReleaseSessionEvent(id_, e);
}

TEST_F(SessionSettingsTest, EventsAfterCloseAreGoneButBorrowedOnesStayValid) {
    ASSERT_EQ(client_->Send(id_, "payload"), S_OK);
    SESSION_EVENT* e = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        if (e) client_->sm->ReleaseSessionEvent(id_, e);
        e = client_->sm->GetSessionEvent(id_);
        return e && e->kind == SESSION_EVENT_DATA;
    }));
    client_->sm->CloseSession(id_);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(e->data), e->length), "payload");
    EXPECT_EQ(client_->sm->ReleaseSessionEvent(id_, e), S_OK);
    EXPECT_EQ(client_->sm->GetSessionEvent(id_), nullptr);
    EXPECT_EQ(client_->Send(id_, "x"), E_FAIL);
}

}  // namespace
