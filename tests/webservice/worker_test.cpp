// The worker: ids, queueing order, posts from callbacks, stop and restart,
// destruction with queued tasks, retries; and commands' clones.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "config/testtracelogger.h"
#include "soapfixture.h"
#include "webservice/webservicecommands.h"

namespace {

using namespace std::chrono_literals;

// Collects results; wakes waiters on each.
class Recorder : public IWebServiceCallback {
public:
    struct Entry {
        uint32_t id;
        int result;
        int type;
        std::string code;
    };
    void OnRequestResult(uint32_t id, int result, CCMDBase* cmd) override {
        std::string code;
        if (result == 0 && cmd->m_nCmdType == WS_CMD_GETCLIENTVERSION) {
            auto* v = static_cast<CCMDGetClientVersion*>(cmd);
            if (v->m_rsp.out != nullptr && v->m_rsp.out->code != nullptr) code = v->m_rsp.out->code;
        }
        if (onResult) onResult(id);
        std::lock_guard<std::mutex> lock(m_mu);
        m_entries.push_back({id, result, cmd->m_nCmdType, code});
        m_cv.notify_all();
    }
    bool WaitFor(size_t n, std::chrono::milliseconds bound = 20s) {
        std::unique_lock<std::mutex> lock(m_mu);
        return m_cv.wait_for(lock, bound, [&] { return m_entries.size() >= n; });
    }
    std::vector<Entry> Entries() {
        std::lock_guard<std::mutex> lock(m_mu);
        return m_entries;
    }
    std::function<void(uint32_t)> onResult;

private:
    std::mutex m_mu;
    std::condition_variable m_cv;
    std::vector<Entry> m_entries;
};

uint32_t Post(CWebService& ws, IWebServiceCallback* cb, int build = 5) {
    CCMDGetClientVersion cmd;
    std::string language = "en";
    cmd.m_req.language = &language[0];
    cmd.m_req.versionBuildNum = build;
    cmd.m_req.keyCode = const_cast<char*>("");
    return ws.AsyncRequest(&cmd, cb);
}

TEST(WebServiceWorker, NullAndBareCommands) {
    CWebService ws;
    EXPECT_EQ(0u, ws.AsyncRequest(nullptr, nullptr));
    EXPECT_EQ(-1, ws.SyncRequest(nullptr));
    CCMDBase bare;
    EXPECT_EQ(0u, ws.AsyncRequest(&bare, nullptr));
    // The bare post spent one id.
    Recorder rec;
    const uint32_t a = Post(ws, &rec);
    const uint32_t b = Post(ws, &rec);
    EXPECT_EQ(b, a % 2049 + 1);
}

TEST(WebServiceWorker, IdsRunOneTo2049ThenOneAgain) {
    CWebService ws;
    uint32_t previous = Post(ws, nullptr);
    bool wrapped = false;
    for (int i = 0; i < 2050; ++i) {
        const uint32_t id = Post(ws, nullptr);
        ASSERT_NE(0u, id);
        ASSERT_LE(id, 2049u);
        EXPECT_EQ(previous % 2049 + 1, id);
        if (previous == 2049 && id == 1) wrapped = true;
        previous = id;
    }
    EXPECT_TRUE(wrapped);
}

TEST(WebServiceWorker, PostBeforeInitReportsMinusOneWithTheClone) {
    CWebService ws;
    ws.m_dwRetryCount = 2;
    Recorder rec;
    const uint32_t id = Post(ws, &rec);
    ASSERT_TRUE(rec.WaitFor(1));
    EXPECT_EQ(id, rec.Entries()[0].id);
    EXPECT_EQ(-1, rec.Entries()[0].result);
    EXPECT_EQ(WS_CMD_GETCLIENTVERSION, rec.Entries()[0].type);
}

TEST(WebServiceWorker, InitTwiceKeepsTheFirstAndCutsLongEndpoints) {
    CWebService ws;
    const std::string longUrl = "http://127.0.0.1/" + std::string(1500, 'a');
    EXPECT_EQ(1, ws.Init(longUrl));
    EXPECT_EQ(1, ws.Init("http://127.0.0.1:1/other"));
    EXPECT_EQ(longUrl.substr(0, 1023), ws.GetEndpoint());
}

class WorkerPeerTest : public SoapPeerFixture {
protected:
    void SetUp() override {
        SoapPeerFixture::SetUp();
        ws.m_dwRetryCount = 2;
        ASSERT_EQ(1, ws.Init(Endpoint()));
    }
    CWebService ws;
};

TEST_F(WorkerPeerTest, VersionCodesThroughTheWorker) {
    struct Case {
        int build;
        std::string forced;
        std::string code;
    };
    for (const Case& c : {Case{5, "", "0"}, Case{config.offeredBuild, "", "666"}, Case{5, "999", "999"}}) {
        peer.SetVersionCode(c.forced);
        Recorder rec;
        Post(ws, &rec, c.build);
        ASSERT_TRUE(rec.WaitFor(1));
        EXPECT_EQ(0, rec.Entries()[0].result);
        EXPECT_EQ(c.code, rec.Entries()[0].code);
    }
}

TEST_F(WorkerPeerTest, OrderAThenBAndPostFromCallback) {
    Recorder rec;
    std::atomic<uint32_t> inner{0};
    std::atomic<int> countAtInner{-1};
    // A's callback waits until B is queued: otherwise a descheduled test
    // thread lets A end and C be posted before B.
    std::promise<void> bQueued;
    std::future<void> bQueuedSeen = bQueued.get_future();
    rec.onResult = [&](uint32_t) {
        if (inner == 0) {
            // A's callback: B must not have started yet; post C from here.
            bQueuedSeen.wait_for(20s);
            countAtInner = peer.Count("getClientVersion");
            inner = Post(ws, &rec);
        }
    };
    const uint32_t a = Post(ws, &rec);
    const uint32_t b = Post(ws, &rec);
    bQueued.set_value();
    ASSERT_TRUE(rec.WaitFor(3));
    const auto e = rec.Entries();
    EXPECT_EQ(a, e[0].id);
    EXPECT_EQ(b, e[1].id);
    EXPECT_EQ(inner.load(), e[2].id);
    EXPECT_EQ(1, countAtInner.load());
}

TEST_F(WorkerPeerTest, SilentServerIsReportedAfterOneReceiveTimeoutAndNotRetried) {
    peer.SetMode(soappeer::Mode::Never);
    Recorder rec;
    Post(ws, &rec);
    ASSERT_TRUE(rec.WaitFor(1, 15s));
    EXPECT_NE(0, rec.Entries()[0].result);
    EXPECT_EQ(1, peer.Count("getClientVersion"));  // sent once: a lost reply is never sent again
    peer.Stop();
}

TEST_F(WorkerPeerTest, RefusedConnectionIsTriedThreeTimesAndGives28) {
    const std::string endpoint = Endpoint();
    peer.Stop();
    CCMDGetClientVersion cmd;
    EXPECT_EQ(28, ws.SyncRequest(&cmd));
}

TEST_F(WorkerPeerTest, StopCutsABlockedCallAndRestartRunsWhatIsLeft) {
    TestTraceFactory factory;
    ASSERT_EQ(S_OK, CreateCoreTraceLogger(&factory));
    peer.SetMode(soappeer::Mode::Never);
    Recorder rec;
    Post(ws, &rec);
    // Wait until the request has reached the server.
    ASSERT_TRUE(peer.WaitCount("getClientVersion", 1));
    ASSERT_EQ(1, peer.Count("getClientVersion"));
    const uint32_t queued = Post(ws, &rec);
    ws.StopAsyncThread();
    // The worker ended within the stop's own wait: the call was cut, not
    // waited out.
    ReleaseCoreTraceLogger();
    EXPECT_EQ(std::string::npos, factory.AllText().find("still busy")) << factory.AllText();
    EXPECT_TRUE(rec.Entries().empty());  // the cut task is dropped unreported
    peer.SetMode(soappeer::Mode::Normal);
    const uint32_t fresh = Post(ws, &rec);
    ASSERT_TRUE(rec.WaitFor(2));
    EXPECT_EQ(queued, rec.Entries()[0].id);
    EXPECT_EQ(fresh, rec.Entries()[1].id);
    EXPECT_EQ(0, rec.Entries()[0].result);
}

size_t OpenDescriptors() {
    size_t n = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        (void)entry;
        ++n;
    }
    return n;
}

// A hand-moved clock for the worker's idle close.
class ManualClock {
public:
    CWebService::Clock Fn() {
        return [this] { return std::chrono::steady_clock::time_point(std::chrono::milliseconds(m_ms.load())); };
    }
    void Advance(int ms) { m_ms += ms; }

private:
    std::atomic<int64_t> m_ms{1000};
};

// Looks at a state another thread changes until it holds; false after 5 s.
bool Eventually(const std::function<bool()>& pred) {
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// The worker closes each call's connection after its callback: the last
// one once no request followed for a while (on the worker's clock), or on
// a stop. Whatever the answer, none is left open.
TEST_F(WorkerPeerTest, EveryCallClosesItsConnection) {
    struct Case {
        const char* name;
        soappeer::Mode mode;
        bool ok;
    };
    const Case cases[] = {
        {"answer", soappeer::Mode::Normal, true},     {"fault", soappeer::Mode::FaultServer, false},
        {"http 500", soappeer::Mode::Http500, false}, {"bad xml", soappeer::Mode::BadXml, false},
        {"cut", soappeer::Mode::Cut, false},
    };
    ManualClock clock;
    ws.SetClock(clock.Fn());
    const size_t before = OpenDescriptors();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        peer.SetMode(c.mode);
        Recorder rec;
        for (int i = 0; i < 3; ++i) Post(ws, &rec);
        ASSERT_TRUE(rec.WaitFor(3));
        for (const Recorder::Entry& e : rec.Entries()) EXPECT_EQ(c.ok, e.result == 0) << e.result;
        // The last socket waits for a next request until its time is up.
        EXPECT_TRUE(ws.HoldsFinishedSocket());
        clock.Advance(CWebService::kIdleCloseMs - 1);
        ws.WakeWorker();
        EXPECT_TRUE(ws.HoldsFinishedSocket());
        clock.Advance(1);
        ws.WakeWorker();
        ASSERT_TRUE(Eventually([&] { return !ws.HoldsFinishedSocket(); }));
        ASSERT_TRUE(peer.WaitConnectionsClosed());
        EXPECT_EQ(before, OpenDescriptors());
    }
    Recorder rec;
    Post(ws, &rec);
    ASSERT_TRUE(rec.WaitFor(1));
    EXPECT_TRUE(ws.HoldsFinishedSocket());
    ws.StopAsyncThread();
    EXPECT_FALSE(ws.HoldsFinishedSocket());
    ASSERT_TRUE(peer.WaitConnectionsClosed());
    EXPECT_EQ(before, OpenDescriptors());
}

TEST(WebServiceWorker, StopWithoutThreadThenPost) {
    CWebService ws;
    ws.StopAsyncThread();
    Recorder rec;
    Post(ws, &rec);
    EXPECT_TRUE(rec.WaitFor(1));
}

TEST_F(WorkerPeerTest, DestructionWithThreeQueuedWritesThreeRecordsAndNoCallback) {
    TestTraceFactory factory;
    ASSERT_EQ(S_OK, CreateCoreTraceLogger(&factory));
    peer.SetMode(soappeer::Mode::Never);
    Recorder rec;
    std::vector<uint32_t> ids;
    {
        CWebService worker;
        ASSERT_EQ(1, worker.Init(Endpoint()));
        Post(worker, &rec);  // hangs on the silent server
        ASSERT_TRUE(peer.WaitCount("getClientVersion", 1));
        for (int i = 0; i < 3; ++i) ids.push_back(Post(worker, &rec));
    }
    ReleaseCoreTraceLogger();
    std::string expected;
    for (uint32_t id : ids) {
        expected += "CWebService::~CWebService delete task cmd [Task=" + std::to_string(id) + "].\n\n";
    }
    EXPECT_EQ(expected, factory.AllText());
    EXPECT_TRUE(rec.Entries().empty());
}

TEST(WebServiceCommands, CloneOwnsItsTextsAndKeepsNumbers) {
    std::string language = "en";
    CCMDGetClientVersion cmd;
    cmd.m_req.clientType = 1;
    cmd.m_req.language = &language[0];
    cmd.m_req.versionBuildNum = 77;
    cmd.m_req.keyCode = const_cast<char*>("");
    auto clone = cmd.Clone();
    auto* v = static_cast<CCMDGetClientVersion*>(clone.get());
    language[0] = 'x';
    EXPECT_STREQ("en", v->m_req.language);
    EXPECT_EQ(nullptr, v->m_req.keyCode);
    EXPECT_EQ(1, v->m_req.clientType);
    EXPECT_EQ(77, v->m_req.versionBuildNum);
    EXPECT_EQ(1, v->m_bClone);
    EXPECT_EQ(nullptr, v->m_rsp.out);
}

TEST(WebServiceCommands, TypeNumbersAndNullProxy) {
    std::vector<std::unique_ptr<CCMDBase>> all;
    all.push_back(std::make_unique<CCMDRegUser>());
    all.push_back(std::make_unique<CCMDLoginUser>());
    all.push_back(std::make_unique<CCMDAddRoom>());
    all.push_back(std::make_unique<CCMDAddRoomV2>());
    all.push_back(std::make_unique<CCMDUpdateRoom>());
    all.push_back(std::make_unique<CCMDDelRoom>());
    all.push_back(std::make_unique<CCMDGetRoomInfo>());
    all.push_back(std::make_unique<CCMDGetMyProduct>());
    all.push_back(std::make_unique<CCMDReSendMail>());
    all.push_back(std::make_unique<CCMDInviteMeeting>());
    all.push_back(std::make_unique<CCMDThirdLoginUser>());
    all.push_back(std::make_unique<CCMDGetUserInviteContentV2>());
    all.push_back(std::make_unique<CCMDSendGeneralEmail>());
    all.push_back(std::make_unique<CCMDGetClientVersion>());
    all.push_back(std::make_unique<CCMDGetDynamicTempContent>());
    const std::vector<int> types = {1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 14, 15, 16, 17};
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(types[i], all[i]->m_nCmdType);
        EXPECT_EQ(types[i], all[i]->Clone()->m_nCmdType);
        EXPECT_EQ(-1, all[i]->SendReq(nullptr));
    }
}

}  // namespace
