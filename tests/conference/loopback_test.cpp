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

class ConferenceLoopback : public ::testing::Test {
protected:
    void SetUp() override {
        host_ = MakeHost();
        ASSERT_NE(host_, nullptr);
        peer_ = std::make_unique<sessionpeer::SessionPeer>(host_);
        sessionpeer::Options options;
        options.clock = peerClock_.Fn();
        ASSERT_TRUE(peer_->Start(options));
        client_ = std::make_unique<SessionClient>(host_, &clientClock_);
        id_ = client_->Connect(peer_->AddrLink());
        ASSERT_NE(id_, 0);
        ASSERT_TRUE(client_->WaitEvent(id_, SESSION_EVENT_CREATED));
        ASSERT_TRUE(peer_->WaitFor([&] { return peer_->Sessions().size() == 1; }, 5000));
        peerId_ = peer_->Sessions().front();
        ASSERT_EQ(1, processor_.Init(client_->sm));
        processor_.SetSessionID(id_);
    }
    void TearDown() override {
        processor_.Release();
        client_.reset();
        peer_.reset();
        if (host_) host_->Release();
    }

    // Reads every frame that came back on the session.
    void ReadAll() {
        for (const std::string& data : client_->Data(id_))
            processor_.ProcessMsg(reinterpret_cast<const BYTE*>(data.data()), static_cast<DWORD>(data.size()),
                                  &callback_);
    }

    IComponentFactory* host_ = nullptr;
    TestClock peerClock_;
    TestClock clientClock_;
    std::unique_ptr<sessionpeer::SessionPeer> peer_;
    std::unique_ptr<SessionClient> client_;
    WORD id_ = 0;
    WORD peerId_ = 0;
    CConfMsgProcessor processor_;
    RecordingCallback callback_;
};

TEST_F(ConferenceLoopback, PlainAndCompressedMessagesComeBackWhole) {
    CVoteInfo vote;
    vote.ID = 5;
    vote.Name = u"Big";
    for (int i = 0; i < 20; ++i) {
        VoteItem item;
        item.Type = 1;
        item.Content = u"Question " + std::u16string(1, char16_t(u'A' + i));
        item.Options = {{u"yes", 0, 0}, {u"no", 0, 0}};
        vote.Items.push_back(item);
    }
    std::list<DWORD> users = {3};
    ASSERT_EQ(S_OK, processor_.WriteAllowKnockNotify(5, 1));
    ASSERT_EQ(S_OK, processor_.WriteStartVote(1, users, vote));
    ASSERT_TRUE(client_->WaitUntil(id_, [&] { return client_->Data(id_).size() == 2; }));

    const std::vector<std::string> received = peer_->Received(peerId_);
    ASSERT_EQ(2u, received.size());
    EXPECT_EQ(std::string("\0<cmd id=\"6504\"><UserID val=\"5\" /><Allow val=\"1\" /></cmd>", 57), received[0]);
    EXPECT_EQ(1, received[1][0]);  // long enough to travel compressed

    ReadAll();
    ASSERT_EQ(2u, callback_.calls.size());
    EXPECT_EQ("OnAllowKnockUserNotify(5,1)", callback_.calls[0]);
    EXPECT_EQ(0u, callback_.calls[1].find("OnStartVote(1,{id=5 creator=0 name='Big'"));
    EXPECT_NE(std::string::npos, callback_.calls[1].find("1:'Question T'('yes'#0,'no'#0,);]})"));
}

TEST_F(ConferenceLoopback, RefusedWritesWaitForTheSessionAndGoOutInOrder) {
    const LONG limit = 1000;
    ASSERT_EQ(S_OK, client_->sm->SetSessionOption(id_, SESSION_OPT_ACKBUF_LIMIT, &limit, 4));
    peer_->SetMode(sessionpeer::Mode::Drop);
    peer_->Command(peerId_, "pause");

    std::vector<HRESULT> results;
    for (int i = 0; i < 60; ++i) results.push_back(processor_.WriteMeetingVoting(static_cast<DWORD>(i)));
    const auto firstRefused = std::find(results.begin(), results.end(), E_PENDING);
    ASSERT_NE(results.end(), firstRefused) << "the session never refused";
    // Once one write waits, every later one waits behind it.
    for (auto it = firstRefused; it != results.end(); ++it) EXPECT_EQ(E_PENDING, *it);
    const size_t waiting = static_cast<size_t>(results.end() - firstRefused);
    EXPECT_EQ(waiting, processor_.Framer().PendingCount(id_));

    peer_->Command(peerId_, "resume");
    HRESULT flushed = E_PENDING;
    for (int round = 0; round < 50 && flushed == E_PENDING; ++round) {
        const size_t writable = client_->Count(id_, SESSION_EVENT_WRITABLE);
        // Acknowledgements of a short tail come with the peer's timer.
        peerClock_.Advance(5000);
        peer_->Manager()->RunTimers();
        ASSERT_TRUE(client_->WaitUntil(id_, [&] { return client_->Count(id_, SESSION_EVENT_WRITABLE) > writable; }));
        flushed = processor_.FlushPending(id_);
    }
    EXPECT_EQ(S_OK, flushed);
    EXPECT_EQ(0u, processor_.Framer().PendingCount(id_));

    ASSERT_TRUE(peer_->WaitFor([&] { return peer_->Received(peerId_).size() == 60; }, 5000));
    const std::vector<std::string> received = peer_->Received(peerId_);
    for (int i = 0; i < 60; ++i) {
        const std::string expected = "<cmd id=\"6529\"><VoteID val=\"" + std::to_string(i) + "\" /></cmd>";
        EXPECT_EQ(expected, received[i].substr(1)) << i;
    }
}

}  // namespace
