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

// The draining tests queue events in ScriptedSessions and call Notify once; the sink then takes
// events one by one until it gets null. SinkContainer tells the sink which manager, writer and
// main-room session to use. Two session managers are at work: m_sessions supplies events, while
// m_sent takes the frames the writer sends, so scripted send results never disturb the reads.
// Recorder turns callbacks into strings, so one comparison covers content and order.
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
        // An event without data carries a null pointer and length 0. Otherwise it points at the
        // copy in payloads, since the caller's vector may be a temporary.
        e.data = data.empty() ? nullptr : reinterpret_cast<const BYTE*>(payloads.back().data());
        e.length = static_cast<DWORD>(data.size());
        queued.push_back(e);
    }
    SESSION_EVENT* GetSessionEvent(WORD id) override {
        // Only the front event is looked at, so one for another session hides those behind it. The
        // null ends the sink's loop.
        if (queued.empty() || queued.front().sessionId != id) return nullptr;
        // The loan is a single slot that the next call overwrites, so the sink must finish with
        // one event before asking for another.
        m_lent = queued.front();
        queued.pop_front();
        return &m_lent;
    }
    HRESULT ReleaseSessionEvent(WORD, SESSION_EVENT* e) override {
        released.push_back(e->kind);
        return S_OK;
    }

private:
    SESSION_EVENT m_lent{};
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
        ASSERT_EQ(1, m_writer.Init(&m_sent));
        m_container.sessions = &m_sessions;
        m_container.writer = &m_writer;
        m_sink.SetContainer(&m_container);
        m_sink.SetEventCallback(&m_callback);
    }
    int Notify(WORD id) { return m_sink.OnMessage(WM_CONF_SESSION, 0, id); }

    ScriptedSessions m_sessions;
    FakeSessionManager m_sent;
    CConfMsgProcessor m_writer;
    SinkContainer m_container;
    CConfEventSink m_sink;  // no window: messages are handed to OnMessage directly
    Recorder m_callback;
};

TEST_F(EventSinkTest, QueuedEventsAreHandledInOrderAndAllGivenBack) {
    m_sessions.Queue(SESSION_EVENT_CREATED, 4);
    m_sessions.Queue(SESSION_EVENT_DATA, 4, PlainFrame("<cmd id=\"6605\"><UserID val=\"9\" /></cmd>"));
    m_sessions.Queue(SESSION_EVENT_RECONNECTING, 4);
    m_sessions.Queue(4200, 4);  // unknown kind: given back, nothing called
    EXPECT_EQ(1, Notify(4));
    EXPECT_EQ((std::vector<std::string>{"Created 4", "UserLeave 9", "Reconnecting 4"}), m_callback.calls);
    // The literals pin the values of the kinds: 4097 created, 4100 data, 4101 reconnecting. The
    // unknown 4200 appears here but not in calls.
    EXPECT_EQ((std::vector<DWORD>{4097, 4100, 4101, 4200}), m_sessions.released);
}

// The sink has to look for a callback before it takes an event; once taken, the event would be
// gone and the count 0.
TEST_F(EventSinkTest, WithoutACallbackEventsWaitInTheManager) {
    m_sink.SetEventCallback(nullptr);
    m_sessions.Queue(SESSION_EVENT_CREATED, 4);
    EXPECT_EQ(1, Notify(4));
    EXPECT_EQ(1u, m_sessions.queued.size());
}

// The same frame on session 4 gives "UserLeave 9" in the first test. Here session 6 is the main
// room, and its data must not fall through to the ordinary callback.
TEST_F(EventSinkTest, MainRoomDataWithoutItsCallbackIsGivenBackUnread) {
    m_container.mainRoomSession = 6;
    m_sessions.Queue(SESSION_EVENT_DATA, 6, PlainFrame("<cmd id=\"6605\"><UserID val=\"9\" /></cmd>"));
    Notify(6);
    EXPECT_TRUE(m_callback.calls.empty());
    EXPECT_EQ((std::vector<DWORD>{4100}), m_sessions.released);
}

TEST_F(EventSinkTest, RefusedSendsGoOutOnCanSendAgainAndAreDroppedOnClose) {
    m_writer.SetSessionID(5);
    // One scripted refusal is enough. The second write returns E_PENDING although the script is
    // empty by then and SendData would answer S_OK, so it was queued without being tried.
    m_sent.results = {E_PENDING};
    EXPECT_EQ(E_PENDING, m_writer.WriteRoomLock(1));
    EXPECT_EQ(E_PENDING, m_writer.WriteRoomLock(0));  // waits behind the first
    ASSERT_EQ(2u, m_writer.Framer().PendingCount(5));
    m_sessions.Queue(SESSION_EVENT_WRITABLE, 5);
    Notify(5);
    EXPECT_EQ(0u, m_writer.Framer().PendingCount(5));
    // The fake stores only frames it answered with S_OK, so the refused first try is not counted
    // and 2 means both queued frames went out.
    ASSERT_EQ(2u, m_sent.sent.size());
    EXPECT_EQ(5, m_sent.sent[0].session);

    m_sent.results = {E_PENDING};
    EXPECT_EQ(E_PENDING, m_writer.WriteRoomLock(1));
    m_sessions.Queue(SESSION_EVENT_CLOSED, 5);
    Notify(5);
    EXPECT_EQ(0u, m_writer.Framer().PendingCount(5));
    // Still 2: the frame that was waiting at the close was discarded, not sent.
    EXPECT_EQ(2u, m_sent.sent.size());
    EXPECT_EQ((std::vector<std::string>{"Closed 5"}), m_callback.calls);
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
    m_sink.SetContainer(&files);
    WFILELISTITEM item{};
    m_sink.OnAddFile(&item);
    m_sink.OnAddDir(&item);
    // Folders go through the same container calls as files, hence the second "add" and the "del"
    // expected below.
    m_sink.OnDelDir(&item.Guid);
    m_sink.OnRenameRep(item.Guid, u"x", 3);  // refused rename: list unchanged
    m_sink.OnRenameRep(item.Guid, u"x", 0);
    m_sink.OnMoveFileRep(item.Guid, item.Guid, 1);
    m_sink.OnAddFile(nullptr);
    EXPECT_EQ((std::vector<std::string>{"add", "add", "del", "rename"}), files.edits);
    // Device changes before a container is set are taken and do nothing.
    CConfEventSink bare;
    EXPECT_EQ(1, bare.OnMessage(WM_DEVICECHANGE, 7, 0));
}

}  // namespace
