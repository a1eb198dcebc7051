// Conference messages over a real session: a session manager of the test
// connects to the session server of tests/peer on loopback, the processor
// writes through it, and what comes back is read by ProcessMsg.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "conference/confmsgprocessor.h"
#include "fakesessionmanager.h"
#include "kvlink/sessionclient.h"
#include "recordingcallback.h"
#include "sessionpeer.h"

namespace {

// The client and the peer share one component factory but have separate clocks, so a test can move
// the peer's timers without touching the client's.
class ConferenceLoopback : public ::testing::Test {
protected:
    void SetUp() override {
        m_host = MakeHost();
        ASSERT_NE(m_host, nullptr);
        m_peer = std::make_unique<sessionpeer::SessionPeer>(m_host);
        sessionpeer::Options options;
        options.clock = m_peerClock.Fn();
        ASSERT_TRUE(m_peer->Start(options));
        m_client = std::make_unique<SessionClient>(m_host, &m_clientClock);
        m_id = m_client->Connect(m_peer->AddrLink());
        ASSERT_NE(m_id, 0);
        ASSERT_TRUE(m_client->WaitEvent(m_id, SESSION_EVENT_CREATED));
        // The client may see its session created before the peer lists it, so both sides are
        // awaited before the peer's id is read.
        ASSERT_TRUE(m_peer->WaitFor([&] { return m_peer->Sessions().size() == 1; }, 5000));
        m_peerId = m_peer->Sessions().front();
        ASSERT_EQ(1, m_processor.Init(m_client->sm));
        m_processor.SetSessionID(m_id);
    }
    // Teardown runs even when an assertion in SetUp failed, hence the check on the host. The
    // processor goes first because it writes through the client's session manager, and the factory
    // goes last because client and peer were built from it.
    void TearDown() override {
        m_processor.Release();
        m_client.reset();
        m_peer.reset();
        if (m_host) m_host->Release();
    }

    // Reads every frame that came back on the session.
    void ReadAll() {
        for (const std::string& data : m_client->Data(m_id))
            m_processor.ProcessMsg(reinterpret_cast<const BYTE*>(data.data()), static_cast<DWORD>(data.size()),
                                   &m_callback);
    }

    IComponentFactory* m_host = nullptr;
    TestClock m_peerClock;
    TestClock m_clientClock;
    std::unique_ptr<sessionpeer::SessionPeer> m_peer;
    std::unique_ptr<SessionClient> m_client;
    // The two ends number the same session separately: this id is for calls on the client, the
    // next one for calls on the peer.
    WORD m_id = 0;
    WORD m_peerId = 0;
    CConfMsgProcessor m_processor;
    RecordingCallback m_callback;
};

TEST_F(ConferenceLoopback, PlainAndCompressedMessagesComeBackWhole) {
    CVoteInfo vote;
    vote.ID = 5;
    vote.Name = u"Big";
    // Twenty questions, from A to T, make the vote long enough to exceed the plain limit, while
    // the knock message before it stays plain.
    for (int i = 0; i < 20; ++i) {
        VoteItem item;
        item.Type = 1;
        item.Content = u"Question " + std::u16string(1, char16_t(u'A' + i));
        item.Options = {{u"yes", 0, 0}, {u"no", 0, 0}};
        vote.Items.push_back(item);
    }
    std::list<DWORD> users = {3};
    ASSERT_EQ(S_OK, m_processor.WriteAllowKnockNotify(5, 1));
    ASSERT_EQ(S_OK, m_processor.WriteStartVote(1, users, vote));
    ASSERT_TRUE(m_client->WaitUntil(m_id, [&] { return m_client->Data(m_id).size() == 2; }));

    const std::vector<std::string> received = m_peer->Received(m_peerId);
    ASSERT_EQ(2u, received.size());
    // The length covers the zero flag byte and 56 characters of XML.
    EXPECT_EQ(std::string("\0<cmd id=\"6504\"><UserID val=\"5\" /><Allow val=\"1\" /></cmd>", 57), received[0]);
    EXPECT_EQ(1, received[1][0]);  // long enough to travel compressed

    ReadAll();
    ASSERT_EQ(2u, m_callback.calls.size());
    EXPECT_EQ("OnAllowKnockUserNotify(5,1)", m_callback.calls[0]);
    // Position 0 means the line starts with this text. The search below looks for the last
    // question together with the closing brackets, so losing the tail of the inflated message
    // would show.
    EXPECT_EQ(0u, m_callback.calls[1].find("OnStartVote(1,{id=5 creator=0 name='Big'"));
    EXPECT_NE(std::string::npos, m_callback.calls[1].find("1:'Question T'('yes'#0,'no'#0,);]})"));
}

TEST_F(ConferenceLoopback, RefusedWritesWaitForTheSessionAndGoOutInOrder) {
    const LONG limit = 1000;
    // The sixty frames sent below add up to 2450 bytes, ten of 40 and fifty of 41, so a small
    // limit makes the session refuse while the peer is paused.
    ASSERT_EQ(S_OK, m_client->sm->SetSessionOption(m_id, SESSION_OPT_ACKBUF_LIMIT, &limit, 4));
    m_peer->SetMode(sessionpeer::Mode::Drop);
    m_peer->Command(m_peerId, "pause");

    std::vector<HRESULT> results;
    for (int i = 0; i < 60; ++i) results.push_back(m_processor.WriteMeetingVoting(static_cast<DWORD>(i)));
    const auto firstRefused = std::find(results.begin(), results.end(), E_PENDING);
    ASSERT_NE(results.end(), firstRefused) << "the session never refused";
    // Once one write waits, every later one waits behind it.
    for (auto it = firstRefused; it != results.end(); ++it) EXPECT_EQ(E_PENDING, *it);
    // The refused write itself is queued too, so it counts along with those behind it.
    const size_t waiting = static_cast<size_t>(results.end() - firstRefused);
    EXPECT_EQ(waiting, m_processor.Framer().PendingCount(m_id));

    m_peer->Command(m_peerId, "resume");
    HRESULT flushed = E_PENDING;
    // One flush may fill the session again, so flushing repeats until nothing waits; the bound
    // keeps a stalled session from hanging the test.
    for (int round = 0; round < 50 && flushed == E_PENDING; ++round) {
        // The count is taken before the timers run, so an event raised by them is seen as new.
        const size_t writable = m_client->Count(m_id, SESSION_EVENT_WRITABLE);
        // Acknowledgements of a short tail come with the peer's timer.
        m_peerClock.Advance(5000);
        m_peer->Manager()->RunTimers();
        ASSERT_TRUE(
            m_client->WaitUntil(m_id, [&] { return m_client->Count(m_id, SESSION_EVENT_WRITABLE) > writable; }));
        flushed = m_processor.FlushPending(m_id);
    }
    EXPECT_EQ(S_OK, flushed);
    EXPECT_EQ(0u, m_processor.Framer().PendingCount(m_id));

    ASSERT_TRUE(m_peer->WaitFor([&] { return m_peer->Received(m_peerId).size() == 60; }, 5000));
    const std::vector<std::string> received = m_peer->Received(m_peerId);
    for (int i = 0; i < 60; ++i) {
        const std::string expected = "<cmd id=\"6529\"><VoteID val=\"" + std::to_string(i) + "\" /></cmd>";
        // The flag byte is skipped; comparing by index proves that queued frames kept their order
        // and that none was lost or doubled.
        EXPECT_EQ(expected, received[i].substr(1)) << i;
    }
}

}  // namespace
