// The host renames and re-describes a running meeting: the local REST server
// takes the meeting record's update, and the local conference server then
// hears the new name and description from the host's engine.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <QFile>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "../support/collectedwrappers.h"
#include "../support/restpeerharness.h"
#include "../support/restsignin.h"
#include "actions_join/meetingperson.h"
#include "home/meetinginfoimpl.h"
#include "im/homerestenv.h"
#include "rest/gcdisposal.h"
#include "rest/userloginbosshttpapiaction.h"
#include "shell/loginuser.h"
#include "shell/loginusermgr.h"
#include "velmora_test_paths.h"

namespace {

using joinengine::Person;
using joinengine::WaitUntil;

// A rename or description command as the server received it: who sent it, its id attribute, and
// the tag and val of its first child element. A missing child or val leaves an empty string.
struct Heard {
    DWORD sender;
    int id;
    std::string child;
    std::string value;
};

class MeetingInfoConferenceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_NO_FATAL_FAILURE(resttest::RestPeerHarness::Start());
        HomeRestEnv::setThreadPool(resttest::RestPeerHarness::pool);
        HomeRestEnv::setCollector([](VelmoraGcData* data) { s_collected.push_back(data); });
        if (LoginUserMgr::getInstance() == nullptr) LoginUserMgr::createInstance();
    }
    static void TearDownTestSuite() {
        // Stopping comes first so that no running request can still reach a collected object when
        // it is disposed of.
        resttest::RestPeerHarness::Stop();
        testgc::DisposeCollected(s_collected);
        HomeRestEnv::setThreadPool(nullptr);
        HomeRestEnv::setCollector(nullptr);
        LoginUserMgr::destroyInstance();
    }

    void SetUp() override {
        resttest::RestPeerHarness::Reset();
        ASSERT_TRUE(restSignIn());
        QFile file(QString::fromStdString(testpaths::DemoConfig()));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        conferencepeer::ConferencePeerConfig config;
        std::string error;
        ASSERT_TRUE(config.Parse(file.readAll().toStdString(), &error)) << error;
        m_host = joinengine::MakePluginHost(testpaths::BinDir());
        ASSERT_NE(nullptr, m_host);
        m_peer = std::make_unique<conferencepeer::ConferencePeer>(m_host, config);
        conferencepeer::Options options;
        // The callback captures this and appends to m_heard while the test body polls it, hence
        // the lock. TearDown destroys the peer while both members still exist.
        options.observe = [this](DWORD sender, const TiXmlElement& cmd) {
            int id = 0;
            cmd.QueryIntAttribute("id", &id);
            // Other commands, such as those of joining, would upset the exact count and the
            // indexes the test checks.
            if (id != 6527 && id != 6528) return;
            const TiXmlElement* child = cmd.FirstChildElement();
            const char* val = child ? child->Attribute("val") : nullptr;
            std::lock_guard<std::mutex> lock(m_heardMu);
            m_heard.push_back({sender, id, child ? child->Value() : "", val ? val : ""});
        };
        ASSERT_TRUE(m_peer->Start(options));
        m_alice = std::make_unique<Person>();
        // The engine needs the address of a started peer, so this cannot move above Start.
        ASSERT_TRUE(m_alice->engine.Init(m_host, m_peer->AddrLink(), u"alice"));
        m_alice->engine.SetAccount("alice-demo");
    }
    void TearDown() override {
        // The override is a raw pointer into alice's engine, so it is cleared before she is
        // destroyed. The host goes last because the peer and the engine were both set up with it;
        // it is still null if SetUp stopped early.
        MeetingInfoImpl::setContainerOverride(nullptr);
        m_alice.reset();
        m_peer.reset();
        if (m_host) m_host->Release();
    }

    static bool restSignIn() { return resttest::SignIn(resttest::RestPeerHarness::pool, "alice", "alice-demo") == 0; }

    // Hands out a copy made under the lock, so callers can index it without holding the mutex.
    std::vector<Heard> heard() {
        std::lock_guard<std::mutex> lock(m_heardMu);
        return m_heard;
    }

    static inline std::vector<VelmoraGcData*> s_collected;
    IComponentFactory* m_host = nullptr;
    std::unique_ptr<conferencepeer::ConferencePeer> m_peer;
    std::unique_ptr<Person> m_alice;
    std::mutex m_heardMu;
    std::vector<Heard> m_heard;
};

TEST_F(MeetingInfoConferenceTest, TheServerHearsTheNewNameAndDescriptionFromTheHost) {
    Person& alice = *m_alice;
    ASSERT_TRUE(alice.Enter(88000001)) << alice.engine.notify.Ending();
    IConfDataContainer* container = &alice.engine.container;
    // The saves write through this container's message writer, which has to be given the main
    // session's id. That id is read here, after alice has entered.
    container->GetMsgWriter()->SetSessionID(container->GetMainSessionID());
    MeetingInfoImpl::setContainerOverride(container);

    MeetingInfoImpl impl;
    impl.load();
    ASSERT_TRUE(impl.titleEditable());
    EXPECT_EQ(5001u, impl.roomId());
    EXPECT_EQ(QStringLiteral("88000001"), impl.num());
    EXPECT_EQ(QStringLiteral("Demo room"), impl.title());

    // The title filter drops the brackets, so the server should hear "Quarterly review".
    impl.onTitleChanged(QStringLiteral("Quarterly [review]"));
    impl.saveMeetingTitle();
    // A title save leads to two commands, the name and then the current description. Waiting for
    // both before touching the description makes the third entry certain to belong to the second
    // save.
    ASSERT_TRUE(WaitUntil([&] { return heard().size() >= 2; }, 10000));
    impl.setDesc(QStringLiteral("Numbers first"));
    impl.saveMeetingDesc();
    ASSERT_TRUE(WaitUntil([&] { return heard().size() >= 3; }, 10000));

    const std::vector<Heard> got = heard();
    ASSERT_EQ(3u, got.size());
    // The title save is expected to have sent the room's own description. It is read from the
    // container rather than from impl, whose desc is "Numbers first" by now.
    const std::string desc = container->GetCurrentRoomInfo()->RoomDesc;
    const struct {
        int id;
        const char* child;
        std::string value;
    } expected[] = {{6527, "Name", "Quarterly review"}, {6528, "RoomDesc", desc}, {6528, "RoomDesc", "Numbers first"}};
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(alice.id, got[i].sender);
        EXPECT_EQ(expected[i].id, got[i].id);
        EXPECT_EQ(expected[i].child, got[i].child);
        EXPECT_EQ(expected[i].value, got[i].value);
    }
}

}  // namespace
