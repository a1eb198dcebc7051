// The parts of a transfer's life that hang on time or on the owner's thread:
// the server's "not ready yet" answer repeated after 4 s and progress once a
// second, both on an injected clock; and a destroyed transfer freed only
// after the last node it handed to the owner's thread has run.
#include <atomic>

#include "ckvreelplay.h"
#include "filereceiver.h"
#include "transferharness.h"

using namespace reeltest;

namespace {

// Holds every handler until the test runs it.
struct Gate {
    static std::mutex& Mu() {
        static std::mutex mu;
        return mu;
    }
    static std::vector<std::pair<MsgHandler*, void*>>& Held() {
        static std::vector<std::pair<MsgHandler*, void*>> held;
        return held;
    }
    static void Marshal(MsgHandler* handler, void* param) {
        std::lock_guard<std::mutex> lk(Mu());
        Held().push_back({handler, param});
    }
    static size_t Count() {
        std::lock_guard<std::mutex> lk(Mu());
        return Held().size();
    }
    static std::vector<std::pair<MsgHandler*, void*>> Copy() {
        std::lock_guard<std::mutex> lk(Mu());
        return Held();
    }
    static void RunAll() {
        std::vector<std::pair<MsgHandler*, void*>> run;
        {
            std::lock_guard<std::mutex> lk(Mu());
            run.swap(Held());
        }
        for (auto& h : run) h.first->HandleMessage(h.second);
    }
};

// A receiver made directly, so that it takes a clock.
class ClockedReceiver {
public:
    explicit ClockedReceiver(Road& road) : m_road(road) {
        road.sessions->QueryInterface(IID_ISessionManager, reinterpret_cast<void**>(&m_sessions));
        road.factory->QueryInterface(IID_IWMsgBufferAllocator, reinterpret_cast<void**>(&m_buffers));
        receiver.SetClock([this] { return now.load(); });
        receiver.Bind(m_sessions, m_buffers, &RunOnQtLoop);
    }
    ~ClockedReceiver() {
        receiver.Retire();
        receiver.Stop();
        testsupport::FlushDeferredDeletes();
        if (m_sessions) m_sessions->Release();
        if (m_buffers) m_buffers->Release();
    }
    HRESULT Start(const GUID& guid, const std::string& folder) {
        return receiver.StartReceive(guid, 77, 1002, Road::kCheck, 31, m_road.address.c_str(), folder, u"", 0,
                                     m_road.owner.Record());
    }

    std::atomic<int64_t> now{1000000};
    kvreelplay::CFileReceiver receiver;

private:
    Road& m_road;
    ISessionManager* m_sessions = nullptr;
    IWMsgBufferAllocator* m_buffers = nullptr;
};

}  // namespace

// 8199 is asked again once 4 s have passed on the transfer's clock, and the
// file then arrives.
TEST(TransferClock, NotReadyIsAskedAgainAfterFourSeconds) {
    Road road(Marshal::QtLoop);
    ASSERT_TRUE(road.Ready());
    TempDir work;
    const GUID guid = MakeGuid(0xB00);
    ASSERT_TRUE(road.peer->AddSet(guid, Road::kCheck, "Late", {{"late.bin", "arrives late"}}));
    transferpeer::Script script;
    script.notReadyAnswers = 1;
    road.peer->SetScript(script);
    ClockedReceiver r(road);
    ASSERT_EQ(r.Start(guid, work / "dst"), S_OK);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return r.receiver.RetryPending(); }));
    EXPECT_EQ(road.peer->Received(5125), 1u);
    // Just short of 4 s: the transfer's loop looks at its clock (the progress
    // report of that pass shows it did) and asks nothing yet.
    r.now += kvreelplay::kNotReadyRetryMs - 1;
    ASSERT_TRUE(testsupport::WaitUntil([&] { return road.owner.Count(TRANSFER_PROGRESS, 77) >= 1; }));
    testsupport::FlushDeferredDeletes();
    EXPECT_EQ(road.peer->Received(5125), 1u);
    r.now += 1;
    ASSERT_TRUE(testsupport::WaitUntil([&] { return road.owner.Ended(77); }));
    EXPECT_EQ(road.peer->Received(5125), 2u);
    EXPECT_EQ(road.owner.Count(TRANSFER_COMPLETE, 77), 1u);
    EXPECT_EQ(ReadFile(work / "dst/late.bin"), "arrives late");
}

// Progress comes at most once per second of the transfer's clock, and only
// while the set's size is known and nothing failed.
TEST(TransferClock, ProgressOncePerSecond) {
    Road road(Marshal::QtLoop);
    ASSERT_TRUE(road.Ready());
    TempDir work;
    const GUID guid = MakeGuid(0xB01);
    ASSERT_TRUE(road.peer->AddSet(guid, Road::kCheck, "Slow", {{"slow.bin", Bytes(1000, 1)}}));
    transferpeer::Script script;
    script.stall = true;  // the data never comes
    road.peer->SetScript(script);
    ClockedReceiver r(road);
    ASSERT_EQ(r.Start(guid, work / "dst"), S_OK);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return r.receiver.GetFileCount() == 1; }));
    EXPECT_EQ(road.owner.Count(TRANSFER_PROGRESS, 77), 0u);
    r.now += 1000;
    ASSERT_TRUE(testsupport::WaitUntil([&] { return road.owner.Count(TRANSFER_PROGRESS, 77) == 1; }));
    r.now += 1000;
    ASSERT_TRUE(testsupport::WaitUntil([&] { return road.owner.Count(TRANSFER_PROGRESS, 77) == 2; }));
    EXPECT_EQ(road.owner.Count(TRANSFER_PROGRESS, 77), 2u);
    uint32_t total = 0, done = 9;
    ASSERT_TRUE(r.receiver.GetProgress(&total, &done));
    EXPECT_EQ(total, 1000u);
    EXPECT_EQ(done, 0u);
}

// A component of its own (its messages held at the gate) with one receiver
// started, whose first message waits at the gate.
class GatedTransfer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(road.Ready());
        HRESULT hr = E_FAIL;
        object = CKvreelplay::Create(nullptr, road.factory, &hr);
        ASSERT_EQ(hr, S_OK);
        object->NonDelegatingAddRef();
        component = static_cast<CKvreelplay*>(object);
        ASSERT_EQ(component->Init(road.sessions, &Gate::Marshal), S_OK);
        ASSERT_TRUE(road.peer->AddSet(guid, Road::kCheck, "S", {{"f.bin", "x"}}));
        id = StartReceiver();
        ASSERT_EQ(id, 1);
        ASSERT_TRUE(testsupport::WaitUntil([] { return Gate::Count() > 0; }));
    }

    int StartReceiver() {
        return component->CreateReceiver(&guid, 1, Road::kCheck, 31, road.address.c_str(), folder.c_str(), nullptr, 0,
                                         &record, nullptr);
    }

    Road road{Marshal::QtLoop};
    TempDir work;
    const GUID guid = MakeGuid(0xC00);
    const GRAIN_NOTIFY record = road.owner.Record();
    const std::u16string folder = Road::U16(work / "dst");
    FRAMEWORKSDK::INonDelegatingUnknown* object = nullptr;
    CKvreelplay* component = nullptr;
    int id = 0;
};

// A destroyed transfer stays while a node it handed to the owner's thread
// waits there, and is freed once that node has run.
TEST_F(GatedTransfer, FreesADestroyedTransferAfterItsLastQueuedNode) {
    EXPECT_EQ(component->Destroy(id), 0);
    EXPECT_EQ(component->DeadCount(), 1u);
    const uint32_t passes = component->ReaperPasses();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return component->ReaperPasses() >= passes + 2; }));
    EXPECT_EQ(component->DeadCount(), 1u);
    Gate::RunAll();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return component->DeadCount() == 0; }));
    // Queries on it give the neutral answers; its number is not given again.
    EXPECT_EQ(component->GetStatus(id), 0u);
    EXPECT_EQ(component->GetFileCount(id), 0);
    EXPECT_EQ(StartReceiver(), 2);
    // Released with a transfer running and its nodes still held: a node run
    // after the component is gone finds nothing.
    object->NonDelegatingRelease();
    Gate::RunAll();
}

// The owner's thread gets each node with the transfer's own handler: the
// node itself carries nothing of the transfer in its third parameter, and
// the handler refuses no node but a null one.
TEST_F(GatedTransfer, NodesReachTheOwnerWithTheTransfersHandler) {
    const auto held = Gate::Copy();
    for (const auto& [handler, message] : held) {
        ASSERT_NE(handler, nullptr);
        EXPECT_EQ(handler, held.front().first);
        EXPECT_EQ(static_cast<CMsgMpNode*>(message)->param3, 0u);
    }
    EXPECT_FALSE(held.front().first->HandleMessage(nullptr));
    Gate::RunAll();
    EXPECT_EQ(component->Destroy(id), 0);
    object->NonDelegatingRelease();
    Gate::RunAll();
}

// A sender whose source cannot be read does not start, and its number is
// used up; a receiver without a folder likewise.
TEST(TransferReaper, FailedStartsUseTheirNumbers) {
    Road road(Marshal::QtLoop);
    ASSERT_TRUE(road.Ready());
    const GUID guid = MakeGuid(0xC10);
    const GRAIN_NOTIFY record = road.owner.Record();
    EXPECT_EQ(road.reelplay->CreateSender(&guid, 1, 2, 31, road.address.c_str(), 0, u"/no/such/file", nullptr, &record,
                                          nullptr),
              0);
    EXPECT_EQ(
        road.reelplay->CreateSender(&guid, 1, 2, 31, road.address.c_str(), 0, u"nofolder", nullptr, &record, nullptr),
        0);
    EXPECT_EQ(
        road.reelplay->CreateReceiver(&guid, 1, 2, 31, road.address.c_str(), nullptr, nullptr, 0, &record, nullptr), 0);
    TempDir work;
    const std::u16string folder = Road::U16(work.path());
    EXPECT_EQ(road.reelplay->CreateReceiver(&guid, 1, 2, 31, road.address.c_str(), folder.c_str(), nullptr, 0, &record,
                                            nullptr),
              4);
}
