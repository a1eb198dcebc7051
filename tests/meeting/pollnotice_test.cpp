// A poll's notice between two participants on the local conference server:
// the launcher's client announces the poll (6529 with its id), the server
// relays it to the room with the launcher's user id, and the other client's
// meeting controller reloads its poll list and shows the tip with the
// launcher's name.
#include <QSignalSpy>
#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "actions_join/meetingperson.h"
#include "conferencepeer.h"
#include "home/vlmeetingstatus.h"
#include "mediapeer.h"
#include "meetingclient.h"
#include "qmlpanels/pollsimpl.h"
#include "qmlpanels/pollslistmodel.h"
#include "qmlpanels/pollstipswinmgr.h"
#include "qmlpanels/qmlpanelsenv.h"
#include "rest/votinghttpapiactions.h"
#include "velmora_test_paths.h"

using namespace meetingtest;
using joinengine::Person;
using joinengine::WaitUntil;

namespace {

class PollNoticeTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!VlMeetingStatus::getInstance()) VlMeetingStatus::createInstance();
        PollsImpl::createInstance();
        PollsTipsWinMgr::createInstance();
        m_factory = joinengine::MakePluginHost(testpaths::BinDir());
        ASSERT_NE(nullptr, m_factory);
        ASSERT_TRUE(m_media.Start(0));
        conferencepeer::ConferencePeerConfig config;
        std::string error;
        ASSERT_TRUE(config.Parse(kConfig, &error)) << error;
        m_peer = std::make_unique<conferencepeer::ConferencePeer>(m_factory, config);
        conferencepeer::Options options;
        options.mediaAddr = "MEDIA:127.0.0.1:" + std::to_string(m_media.Port());
        options.observe = [this](DWORD sender, const TiXmlElement& cmd) {
            std::lock_guard<std::mutex> guard(m_seenMu);
            m_seen.push_back(std::to_string(sender) + " " + std::to_string(joinengine::CmdId(cmd)));
        };
        ASSERT_TRUE(m_peer->Start(options));
        m_host = std::make_unique<Client>();
        ASSERT_TRUE(m_host->engine.Init(m_factory, m_peer->AddrLink(), u"alice"));
        m_host->engine.SetAccount("alice-pw");
        m_guest = std::make_unique<Person>();
        ASSERT_TRUE(m_guest->engine.Init(m_factory, m_peer->AddrLink(), u"Bob"));
        ASSERT_TRUE(m_host->Enter(kNumber)) << m_host->engine.notify.Ending();
        ASSERT_TRUE(m_guest->Enter(kNumber)) << m_guest->engine.notify.Ending();
        // The polls service announces through the host's meeting.
        QmlPanelsEnv::setContainer(&m_host->engine.container);
    }
    void TearDown() override {
        QmlPanelsEnv::setContainer(nullptr);
        m_guest.reset();
        m_host.reset();
        m_peer.reset();
        m_media.Stop();
        if (m_factory) m_factory->Release();
        PollsTipsWinMgr::destroyInstance();
        PollsImpl::destroyInstance();
        VlMeetingStatus::destroyInstance();
    }
    bool Seen(const std::string& line) {
        return WaitUntil([&] {
            std::lock_guard<std::mutex> guard(m_seenMu);
            return std::find(m_seen.begin(), m_seen.end(), line) != m_seen.end();
        });
    }
    DWORD HostId() { return m_host->engine.container.GetUserManager()->GetLocalUserID(); }

    IComponentFactory* m_factory = nullptr;
    mediapeer::MediaPeer m_media;
    std::unique_ptr<conferencepeer::ConferencePeer> m_peer;
    std::unique_ptr<Client> m_host;
    std::unique_ptr<Person> m_guest;
    std::mutex m_seenMu;
    std::vector<std::string> m_seen;  // "<sender> <message number>"
};

TEST_F(PollNoticeTest, TheOthersClientShowsTheTipOfALaunchedPoll) {
    Person& guest = *m_guest;
    PollsTipsWinMgr* tips = PollsTipsWinMgr::getInstance();
    QSignalSpy shown(tips, &VlQuickWinMgr::signalShow);
    IConfMsgWriter* writer = guest.engine.container.GetMsgWriter();
    writer->SetSessionID(guest.engine.container.GetMainSessionID());
    ASSERT_EQ(S_OK, writer->WriteMeetingVoting(57));
    ASSERT_TRUE(Seen(std::to_string(guest.id) + " 6529"));
    ASSERT_TRUE(WaitUntil([&] { return tips->pollId() == 57; }));
    EXPECT_EQ(QStringLiteral("Bob"), tips->content());
    EXPECT_EQ(1, shown.count());
}

TEST_F(PollNoticeTest, ALaunchAnsweredByTheServiceIsRelayedWithTheLaunchersId) {
    Person& guest = *m_guest;
    PollsImpl* polls = PollsImpl::getInstance();
    PollsTipsWinMgr* tips = PollsTipsWinMgr::getInstance();
    m_host->engine.container.GetMsgWriter()->SetSessionID(m_host->engine.container.GetMainSessionID());
    VotingAddHttpApiResponse reply;
    reply.voting_topic_id = 58;
    polls->slotLaunchPollResult(0, QVariant(), QVariant::fromValue(reply));
    ASSERT_TRUE(Seen(std::to_string(HostId()) + " 6529"));
    const std::string heard = "OnMeetingVoting 58 " + std::to_string(HostId());
    ASSERT_TRUE(WaitUntil([&] { return guest.heard.Has(heard); })) << heard;
    EXPECT_NE(nullptr, polls->pollsListModel()->findModelInfo(58));
    EXPECT_EQ(0, tips->pollId());  // the launcher gets no tip of its own poll
}

}  // namespace
