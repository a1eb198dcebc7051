// The host's room commands as the local conference server receives them:
// a host and two participants join one room through the real engine and
// Kvlink32; the attendee panel and the knock window of the host send, and the
// server names the sender of everything it gets. A participant's knock answer
// is refused by the server.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "actions_join/meetingperson.h"
#include "attendees/attendeeservices.h"
#include "attendees/joinrequestui.h"
#include "attendees/presentlistui.h"
#include "conferencepeer.h"
#include "velmora_test_paths.h"
#include "widgets/vlpushbutton.h"

namespace {

using joinengine::Person;
using joinengine::WaitUntil;

// Only alice has an account, and she is the room's host; Bob and Cleo enter without one. The room
// has two numbers: people enter by 88000001, while the server's member list is asked for by id
// 5001.
const char kConfig[] = R"({
  "accounts": [ { "id": 1001, "name": "alice", "password": "alice-pw", "displayName": "Alice" } ],
  "rooms": [ { "id": 5001, "number": 88000001, "name": "Main", "hosts": [ "alice" ] } ]
})";

// Runs a server and three engines in one process. The server's observer writes each room command
// into m_seen as a line of text, and the tests act through one person's engine and compare the
// lines that come out of Seen().
class RoomPeerTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_host = joinengine::MakePluginHost(testpaths::BinDir());
        ASSERT_NE(nullptr, m_host);
        conferencepeer::ConferencePeerConfig config;
        std::string error;
        ASSERT_TRUE(config.Parse(kConfig, &error)) << error;
        m_peer = std::make_unique<conferencepeer::ConferencePeer>(m_host, config);
        conferencepeer::Options options;
        // Builds one line per command: sender, command id, then every child with its value and its
        // own children. A child without a value adds only its name, so an audio change reads
        // "<sender> 6509 UserID=<id> Audio ID=0 State=0".
        options.observe = [this](DWORD sender, const TiXmlElement& cmd) {
            int id = 0;
            cmd.QueryIntAttribute("id", &id);
            // A command without a numeric id keeps the 0 set above and is dropped here too.
            if (id < 6504 || id > 6519 || id == 6508 || id == 6517) return;  // log-ins and channels
            std::string line = std::to_string(sender) + " " + std::to_string(id);
            for (const TiXmlElement* c = cmd.FirstChildElement(); c; c = c->NextSiblingElement()) {
                line += std::string(" ") + c->Value();
                if (const char* v = c->Attribute("val")) line += std::string("=") + v;
                for (const TiXmlElement* g = c->FirstChildElement(); g; g = g->NextSiblingElement())
                    line += std::string(" ") + g->Value() + "=" + (g->Attribute("val") ? g->Attribute("val") : "");
            }
            std::lock_guard<std::mutex> lk(m_mu);
            m_seen.push_back(line);
        };
        ASSERT_TRUE(m_peer->Start(options));
        for (auto* p : {&m_alice, &m_bob, &m_cleo}) *p = std::make_unique<Person>();
        ASSERT_TRUE(m_alice->engine.Init(m_host, m_peer->AddrLink(), u"alice"));
        // Only the host logs in with a password; it has to be set before Enter.
        m_alice->engine.SetAccount("alice-pw");
        ASSERT_TRUE(m_bob->engine.Init(m_host, m_peer->AddrLink(), u"Bob"));
        ASSERT_TRUE(m_cleo->engine.Init(m_host, m_peer->AddrLink(), u"Cleo"));
        for (Person* p : {m_alice.get(), m_bob.get(), m_cleo.get()}) {
            ASSERT_TRUE(p->Enter(88000001)) << p->engine.notify.Ending();
            // Done after Enter, so that the writer gets the session the person has just joined.
            p->engine.container.GetMsgWriter()->SetSessionID(p->engine.container.GetMainSessionID());
        }
        // Everyone has heard of everyone.
        for (Person* p : {m_alice.get(), m_bob.get(), m_cleo.get()})
            ASSERT_TRUE(WaitUntil([&] { return p->engine.container.GetUserManager()->GetOnlineUserCount() == 3; }));
    }
    // Also runs after a failed SetUp, so each pointer may still be null. The order matters: the
    // services let go of the container before alice's engine, which owns it, is destroyed; the
    // people go before the server they are connected to; and the plugin host is released last.
    void TearDown() override {
        AttendeeServices::setContainer(nullptr);
        m_alice.reset();
        m_bob.reset();
        m_cleo.reset();
        m_peer.reset();
        if (m_host) m_host->Release();
    }
    // Waits for n lines, then hands them over.
    std::vector<std::string> Seen(size_t n) {
        // The result is ignored on purpose: after a timeout the lines that did arrive are
        // returned, and the caller's comparison shows what is lacking. The lock is taken anew for
        // each try and freed before the one below, as this mutex can't be locked twice by one
        // thread.
        WaitUntil([&] {
            std::lock_guard<std::mutex> lk(m_mu);
            return m_seen.size() >= n;
        });
        std::lock_guard<std::mutex> lk(m_mu);
        std::vector<std::string> out;
        // The swap empties m_seen, so each call returns only lines since the last one, and
        // possibly more than n.
        out.swap(m_seen);
        return out;
    }
    // Sets a participant's audio state as the room knows it.
    void SetAudio(Person& p, BYTE state) {
        IConfMsgWriter* w = p.engine.container.GetMsgWriter();
        // The participant reports the state through their own writer; the wait then ends when the
        // host's engine has it, since the host's panel works from that engine's user list.
        w->WriteUserAudioState(p.id, 0, state);
        ASSERT_TRUE(WaitUntil([&] {
            RoomUserInfo r;
            return m_alice->engine.container.GetUserManager()->GetUser(p.id, r) == 1 && r.Audio.State == state;
        }));
    }

    // Held as a counted reference and given back in TearDown.
    IComponentFactory* m_host = nullptr;
    std::unique_ptr<conferencepeer::ConferencePeer> m_peer;
    std::unique_ptr<Person> m_alice;
    std::unique_ptr<Person> m_bob;
    std::unique_ptr<Person> m_cleo;
    // Guards m_seen, which the observer fills while a test reads it.
    std::mutex m_mu;
    std::vector<std::string> m_seen;
};

TEST_F(RoomPeerTest, HostPanelCommandsReachTheServerFromTheHost) {
    SetAudio(*m_bob, 2);
    // Takes Bob's own audio report out of the list, so the next comparison sees the panel's
    // command alone.
    Seen(1);
    // Comes before the panel and the knock window are made, since both act for the person whose
    // container is set here.
    AttendeeServices::setContainer(&m_alice->engine.container);
    PresentListUI panel;
    panel.connectMeetingSignals();
    const std::string alice = std::to_string(m_alice->id);
    const std::string bob = std::to_string(m_bob->id);

    panel.muteAllButton()->click();  // only Bob's microphone is on
    EXPECT_EQ((std::vector<std::string>{alice + " 6509 UserID=" + bob + " Audio ID=0 State=0"}), Seen(1));
    panel.lockButton()->click();
    EXPECT_EQ((std::vector<std::string>{alice + " 6510 Lock=1"}), Seen(1));
    // The observer sees commands whether or not they are accepted, so the refusal count is
    // compared as well.
    const uint64_t refusedBefore = m_peer->Refused();
    JoinRequestUI knocks;
    ASSERT_TRUE(knocks.addKnockUser(424242, u"Knocker"));
    knocks.rows().value(424242)->setChecked(true);
    knocks.agreeButton()->click();
    EXPECT_EQ((std::vector<std::string>{alice + " 6504 UserID=424242 Allow=1"}), Seen(1));
    EXPECT_EQ(refusedBefore, m_peer->Refused());
}

TEST_F(RoomPeerTest, TheServerTakesKnockAnswersKicksAndLocksOnlyFromTheHost) {
    IConfMsgWriter* bob = m_bob->engine.container.GetMsgWriter();
    const uint64_t before = m_peer->Refused();
    bob->WriteAllowKnockNotify(424242, 1);
    bob->WriteKickUser(m_bob->id, m_cleo->id);
    bob->WriteRoomLock(1);
    // All three commands must be refused, one count each. Waiting for the third also makes sure
    // the kick has been dealt with before the members are counted.
    ASSERT_TRUE(WaitUntil([&] { return m_peer->Refused() == before + 3; }));
    // Cleo is still there: the kick had no effect.
    EXPECT_EQ(3u, m_peer->RoomMembers(5001).size());
}

}  // namespace
