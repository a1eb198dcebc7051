// The event sink's draining of session events, against a scripted session
// manager: every borrowed event is given back, data reaches the right
// callback, and the writer's queue follows the session's state.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "conference/confeventsink.h"
#include "conference/confmsgprocessor.h"
#include "containerstub.h"
#include "fakesessionmanager.h"

namespace {

class ScriptedSessions : public FakeSessionManager {
public:
    std::deque<SESSION_EVENT> queued;
    std::vector<DWORD> released;  // kinds given back, in order
    std::vector<std::string> payloads;

    void Queue(DWORD kind, WORD id, const std::vector<BYTE>& data = {}) {
        payloads.emplace_back(data.begin(), data.end());
        SESSION_EVENT e{};
        e.kind = kind;
        e.sessionId = id;
        e.data = data.empty() ? nullptr : reinterpret_cast<const BYTE*>(payloads.back().data());
        e.length = static_cast<DWORD>(data.size());
        queued.push_back(e);
    }
    SESSION_EVENT* GetSessionEvent(WORD id) override {
        if (queued.empty() || queued.front().sessionId != id) return nullptr;
        lent_ = queued.front();
        queued.pop_front();
        return &lent_;
    }
    HRESULT ReleaseSessionEvent(WORD, SESSION_EVENT* e) override {
        released.push_back(e->kind);
        return S_OK;
    }

private:
    SESSION_EVENT lent_{};
};

class SinkContainer : public ContainerStub {
public:
    ScriptedSessions* sessions = nullptr;
    CConfMsgProcessor* writer = nullptr;
    WORD mainRoomSession = 0;
    ISessionManager2* GetSessionManager() override { return sessions; }
    IConfMsgWriter* GetMsgWriter() override { return writer; }
    WORD GetMainRoomSessionID() override { return mainRoomSession; }
};

class Recorder : public IConfEventCallback {
public:
    std::vector<std::string> calls;
    void OnSessionCreated(WORD id) override { calls.push_back("Created " + std::to_string(id)); }
    void OnSessionClosed(WORD id) override { calls.push_back("Closed " + std::to_string(id)); }
    void OnSessionReconnecting(WORD id) override { calls.push_back("Reconnecting " + std::to_string(id)); }
    void OnUserLeave(DWORD id) override { calls.push_back("UserLeave " + std::to_string(id)); }
};

class EventSinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The reads parse; the sends go to a second fake that tests script.
        ASSERT_EQ(1, writer_.Init(&sent_));
        container_.sessions = &sessions_;
        container_.writer = &writer_;
        sink_.SetContainer(&container_);
        sink_.SetEventCallback(&callback_);
    }
    int Notify(WORD id) { return sink_.OnMessage(WM_CONF_SESSION, 0, id); }

    ScriptedSessions sessions_;
    FakeSessionManager sent_;
    CConfMsgProcessor writer_;
    SinkContainer container_;
    CConfEventSink sink_;  // no window: messages are handed to OnMessage directly
    Recorder callback_;
};

TEST_F(EventSinkTest, QueuedEventsAreHandledInOrderAndAllGivenBack) {
    sessions_.Queue(SESSION_EVENT_CREATED, 4);
    sessions_.Queue(SESSION_EVENT_DATA, 4, PlainFrame("<cmd id=\"6605\"><UserID val=\"9\" /></cmd>"));
    sessions_.Queue(SESSION_EVENT_RECONNECTING, 4);
    sessions_.Queue(4200, 4);  // unknown kind: given back, nothing called
    EXPECT_EQ(1, Notify(4));
    EXPECT_EQ((std::vector<std::string>{"Created 4", "UserLeave 9", "Reconnecting 4"}), callback_.calls);
    EXPECT_EQ((std::vector<DWORD>{4097, 4100, 4101, 4200}), sessions_.released);
}

TEST_F(EventSinkTest, WithoutACallbackEventsWaitInTheManager) {
    sink_.SetEventCallback(nullptr);
    sessions_.Queue(SESSION_EVENT_CREATED, 4);
    EXPECT_EQ(1, Notify(4));
    EXPECT_EQ(1u, sessions_.queued.size());
}

TEST_F(EventSinkTest, MainRoomDataWithoutItsCallbackIsGivenBackUnread) {
    container_.mainRoomSession = 6;
    sessions_.Queue(SESSION_EVENT_DATA, 6, PlainFrame("<cmd id=\"6605\"><UserID val=\"9\" /></cmd>"));
    Notify(6);
    EXPECT_TRUE(callback_.calls.empty());
    EXPECT_EQ((std::vector<DWORD>{4100}), sessions_.released);
}

TEST_F(EventSinkTest, RefusedSendsGoOutOnCanSendAgainAndAreDroppedOnClose) {
    writer_.SetSessionID(5);
    sent_.results = {E_PENDING};
    EXPECT_EQ(E_PENDING, writer_.WriteRoomLock(1));
    EXPECT_EQ(E_PENDING, writer_.WriteRoomLock(0));  // waits behind the first
    ASSERT_EQ(2u, writer_.Framer().PendingCount(5));
    sessions_.Queue(SESSION_EVENT_WRITABLE, 5);
    Notify(5);
    EXPECT_EQ(0u, writer_.Framer().PendingCount(5));
    ASSERT_EQ(2u, sent_.sent.size());
    EXPECT_EQ(5, sent_.sent[0].session);

    sent_.results = {E_PENDING};
    EXPECT_EQ(E_PENDING, writer_.WriteRoomLock(1));
    sessions_.Queue(SESSION_EVENT_CLOSED, 5);
    Notify(5);
    EXPECT_EQ(0u, writer_.Framer().PendingCount(5));
    EXPECT_EQ(2u, sent_.sent.size());
    EXPECT_EQ((std::vector<std::string>{"Closed 5"}), callback_.calls);
}

TEST_F(EventSinkTest, FileListChangesKeepTheContainerAndTellTheCallback) {
    class Files : public SinkContainer {
    public:
        std::vector<std::string> edits;
        void AddRoomFile(const WFILELISTITEM*) override { edits.push_back("add"); }
        void DelRoomFile(const GUID*) override { edits.push_back("del"); }
        void RenameRoomFile(const GUID&, const char16_t*) override { edits.push_back("rename"); }
        void MoveFileW(const GUID&, const GUID&) override { edits.push_back("move"); }
    } files;
    sink_.SetContainer(&files);
    WFILELISTITEM item{};
    sink_.OnAddFile(&item);
    sink_.OnAddDir(&item);
    sink_.OnDelDir(&item.Guid);
    sink_.OnRenameRep(item.Guid, u"x", 3);  // refused rename: list unchanged
    sink_.OnRenameRep(item.Guid, u"x", 0);
    sink_.OnMoveFileRep(item.Guid, item.Guid, 1);
    sink_.OnAddFile(nullptr);
    EXPECT_EQ((std::vector<std::string>{"add", "add", "del", "rename"}), files.edits);
    // Device changes before a container is set are taken and do nothing.
    CConfEventSink bare;
    EXPECT_EQ(1, bare.OnMessage(WM_DEVICECHANGE, 7, 0));
}

}  // namespace
