// The meeting defaults against the local conference server: saving as the
// host of the meeting under way sends the room one 6530 with the new
// arguments; as a participant, or outside a meeting, only the stored flags
// change; Cancel changes nothing.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <QSettings>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "actions_join/meetingperson.h"
#include "conferencepeer.h"
#include "im/vlmeetingstatus.h"
#include "settings/meetingsettingimpl.h"
#include "settings/settingsenv.h"
#include "shell/configmgr.h"
#include "shell/meetingsetting.h"
#include "velmora_test_paths.h"

namespace {

using joinengine::Person;
using joinengine::WaitUntil;

// Two numbers name the one room: people enter by 88000001, while RoomArgsOf asks by id 5001. Alice
// has the account and is listed as a host. Bob has no account here and enters by name alone, which
// makes him the participant.
const char kConfig[] = R"({
  "accounts": [ { "id": 1001, "name": "alice", "password": "alice-pw", "displayName": "Alice" } ],
  "rooms": [ { "id": 5001, "number": 88000001, "name": "Main", "hosts": [ "alice" ] } ]
})";

// Puts two engines, Alice's and Bob's, into one room of an in-process server. Save drives a
// settings page as one of them, the server's observer writes down what arrived, and RoomArgs tells
// what the room now holds.
class MeetingDefaultsPeerTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_host = joinengine::MakePluginHost(testpaths::BinDir());
        ASSERT_NE(nullptr, m_host);
        conferencepeer::ConferencePeerConfig config;
        std::string error;
        ASSERT_TRUE(config.Parse(kConfig, &error)) << error;
        m_peer = std::make_unique<conferencepeer::ConferencePeer>(m_host, config);
        conferencepeer::Options options;
        // The observer turns a command into one comparable line: sender, command id, then
        // name=value for the child elements in document order. With sender 7 it would read "7 6530
        // AutoBrdAudio=0 EnableBrdSelfAudio=1". A command without an id attribute leaves id at 0
        // and is dropped.
        options.observe = [this](DWORD sender, const TiXmlElement& cmd) {
            int id = 0;
            cmd.QueryIntAttribute("id", &id);
            if (id != 6530) return;
            std::string line = std::to_string(sender) + " 6530";
            for (const TiXmlElement* c = cmd.FirstChildElement(); c; c = c->NextSiblingElement()) {
                line += std::string(" ") + c->Value();
                if (const char* v = c->Attribute("val")) line += std::string("=") + v;
            }
            // The line is finished before the lock is taken, so m_mu covers just the shared
            // vector. Seen() takes the same lock and returns a copy, which a test can compare
            // while the server goes on.
            std::lock_guard<std::mutex> lk(m_mu);
            m_seen.push_back(line);
        };
        ASSERT_TRUE(m_peer->Start(options));
        m_alice = std::make_unique<Person>();
        m_bob = std::make_unique<Person>();
        ASSERT_TRUE(m_alice->engine.Init(m_host, m_peer->AddrLink(), u"alice"));
        m_alice->engine.SetAccount("alice-pw");
        ASSERT_TRUE(m_bob->engine.Init(m_host, m_peer->AddrLink(), u"Bob"));
        for (Person* p : {m_alice.get(), m_bob.get()}) {
            ASSERT_TRUE(p->Enter(88000001)) << p->engine.notify.Ending();
            p->engine.container.GetMsgWriter()->SetSessionID(p->engine.container.GetMainSessionID());
        }
        ConfigMgr::createInstance();
        VlMeetingStatus::createInstance();
    }
    // The shared container pointer points into one of the two persons, so it is cleared before
    // they are destroyed. The persons go before the server they are connected to, and the plugin
    // host is released last. It can still be null when SetUp stopped at its first check.
    void TearDown() override {
        SettingsEnv::setContainer(nullptr);
        VlMeetingStatus::destroyInstance();
        ConfigMgr::destroyInstance();
        m_alice.reset();
        m_bob.reset();
        m_peer.reset();
        if (m_host) m_host->Release();
    }
    std::vector<std::string> Seen() {
        std::lock_guard<std::mutex> lk(m_mu);
        return m_seen;
    }
    // The room's arguments after a round trip through the server.
    std::pair<int, int> RoomArgs() {
        // Neither expected pair contains -1, so a lookup that fills in nothing cannot be taken for
        // an answer.
        int a = -1;
        int b = -1;
        m_peer->RoomArgsOf(5001, &a, &b);
        return {a, b};
    }
    // Plays one visit to the page. The container decides whose connection a save would use, and
    // the two status flags decide whether that person counts as host in a meeting, so both are set
    // before the page loads. With ok false the edits end in reset() instead of save().
    void Save(Person& who, bool inMeeting, bool host, bool joinMute, bool applyTalk, bool ok = true) {
        SettingsEnv::setContainer(&who.engine.container);
        VlMeetingStatus* status = VlMeetingStatus::getInstance();
        status->setIsInMeeting(inMeeting);
        status->setIsHost(host);
        MeetingSettingImpl impl;
        impl.load();
        impl.setJoinMute(joinMute);
        impl.setApplyTalk(applyTalk);
        if (ok)
            impl.save();
        else
            impl.reset();
    }

    IComponentFactory* m_host = nullptr;
    std::unique_ptr<conferencepeer::ConferencePeer> m_peer;
    std::unique_ptr<Person> m_alice;
    std::unique_ptr<Person> m_bob;
    std::mutex m_mu;
    std::vector<std::string> m_seen;
};

TEST_F(MeetingDefaultsPeerTest, OnlyTheHostsSaveInAMeetingReachesTheRoom) {
    MeetingSetting* stored = ConfigMgr::getInstance()->meetingSetting();
    const std::string alice = std::to_string(m_alice->id);

    // As host: one 6530, joined muted and speaking without a grant.
    Save(*m_alice, true, true, true, false);
    // Both arguments are the inverse of their boxes: join muted true gives AutoBrdAudio 0, and ask
    // to speak false gives EnableBrdSelfAudio 1. The wait is needed because the change has to
    // travel to the server first.
    ASSERT_TRUE(WaitUntil([&] { return RoomArgs() == std::make_pair(0, 1); })) << Seen().size();
    EXPECT_EQ((std::vector<std::string>{alice + " 6530 AutoBrdAudio=0 EnableBrdSelfAudio=1"}), Seen());
    EXPECT_TRUE(stored->audioDefaultMute());
    EXPECT_FALSE(stored->audioNeedGranted());

    struct Case {
        const char* what;
        Person* who;
        bool inMeeting;
        bool host;
        bool ok;
        bool joinMute;
        bool applyTalk;
        bool storedMute;
        bool storedGrant;
    };
    // The rows depend on their order, since they share the stored flags. Bob's save leaves false
    // and true, the save outside a meeting leaves true and true, and Cancel, which was given false
    // and false, must still find true and true.
    const Case cases[] = {
        {"a participant", m_bob.get(), true, false, true, false, true, false, true},
        {"outside a meeting", m_alice.get(), false, true, true, true, true, true, true},
        {"cancel as host", m_alice.get(), true, true, false, false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Save(*c.who, c.inMeeting, c.host, c.joinMute, c.applyTalk, c.ok);
        EXPECT_EQ(c.storedMute, stored->audioDefaultMute());
        EXPECT_EQ(c.storedGrant, stored->audioNeedGranted());
        // A QSettings object opened on the path itself checks the value through the ini file as
        // well as through the stored object, which holds it in memory. The flag is expected there
        // as the text 1 or 0.
        QSettings ini(ConfigMgr::getInstance()->iniPath(), QSettings::IniFormat);
        EXPECT_EQ(c.storedMute ? "1" : "0", ini.value("Meeting/AudioDefaultMute").toString().toStdString());
    }
    // A last host save is the barrier: nothing else came before it.
    Save(*m_alice, true, true, false, true);
    ASSERT_TRUE(WaitUntil([&] { return RoomArgs() == std::make_pair(1, 0); }));
    // The whole list is compared, so a line from Bob, from outside the meeting or from Cancel
    // would show up between these two and fail the test.
    EXPECT_EQ((std::vector<std::string>{alice + " 6530 AutoBrdAudio=0 EnableBrdSelfAudio=1",
                                        alice + " 6530 AutoBrdAudio=1 EnableBrdSelfAudio=0"}),
              Seen());
}

}  // namespace
