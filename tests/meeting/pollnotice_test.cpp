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

#include "im/vlmeetingstatus.h"
#include "meetingservers.h"
#include "panels/qml/pollsimpl.h"
#include "panels/qml/pollslistmodel.h"
#include "panels/qml/pollstipswinmgr.h"
#include "panels/qml/qmlpanelsenv.h"
#include "rest/votinghttpapiactions.h"

using namespace meetingtest;
using joinengine::Person;
using joinengine::WaitUntil;

namespace {

class PollNoticeTest : public MeetingServersTest {
protected:
    void SetUp() override {
        if (!VlMeetingStatus::getInstance()) VlMeetingStatus::createInstance();
        PollsImpl::createInstance();
        PollsTipsWinMgr::createInstance();
        conferencepeer::Options options;
        options.observe = NoteMessages();
        ASSERT_NO_FATAL_FAILURE(StartServers(options));
        ASSERT_NO_FATAL_FAILURE(MakeHost());
        ASSERT_NO_FATAL_FAILURE(MakeGuest());
        ASSERT_TRUE(m_host->Enter(kNumber)) << m_host->engine.notify.Ending();
        ASSERT_TRUE(m_guest->Enter(kNumber)) << m_guest->engine.notify.Ending();
        // The polls service announces through the host's meeting.
        QmlPanelsEnv::setContainer(&m_host->engine.container);
    }
    void TearDown() override {
        QmlPanelsEnv::setContainer(nullptr);
        StopClients();
        StopServers();
        PollsTipsWinMgr::destroyInstance();
        PollsImpl::destroyInstance();
        VlMeetingStatus::destroyInstance();
    }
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
