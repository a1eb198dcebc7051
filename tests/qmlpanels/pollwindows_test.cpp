// The polls window's and tip's managers: the start page, the poll a tip's
// view button opens, the tip's two actions, and closing the polls window when
// the meeting ends or the IM service says this room's meeting is over.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "im/imbizservice.h"
#include "im/vlmeetingstatus.h"
#include "panels/qml/pollsimpl.h"
#include "panels/qml/pollslistmodel.h"
#include "panels/qml/pollstipsimpl.h"
#include "panels/qml/pollstipswinmgr.h"
#include "panels/qml/pollswinmgr.h"
#include "shell/vlsignaler.h"

namespace {

// The tests run the window managers and the poll service without loading QML, so showing and
// closing are observed as signals of the managers. The tip's actions go through PollsTipsImpl,
// which reaches the singletons created in SetUp and takes no pointers to them. SetUp also fixes
// the current room as 5001, the number that decides whether an IM message concerns this window.
// TearDown destroys the singletons in the reverse order of their creation.
class PollWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        VlMeetingStatus::createInstance();
        VlMeetingStatus::getInstance()->setCurRoomId(5001);
        win = PollsWinMgr::createInstance();
        tips = PollsTipsWinMgr::createInstance();
        polls = PollsImpl::createInstance();
    }
    void TearDown() override {
        PollsImpl::destroyInstance();
        PollsTipsWinMgr::destroyInstance();
        PollsWinMgr::destroyInstance();
        VlMeetingStatus::destroyInstance();
    }

    // These point to the singletons and do not own them; TearDown frees the objects through their
    // classes.
    PollsWinMgr* win = nullptr;
    PollsTipsWinMgr* tips = nullptr;
    PollsImpl* polls = nullptr;
};

TEST_F(PollWindowsTest, TheIMServiceClosesThePollsWindowForThisRoomOnly) {
    struct Case {
        const char* name;
        bool success;
        int type;
        // A message without a room id is a case of its own, different from one that names another
        // room: the first closes the window, while 6001 leaves it open.
        bool hasRoom;
        uint64_t room;
        bool closes;
    };
    const Case cases[] = {
        {"meeting over, this room", true, 1027, true, 5001, true}, {"1028, this room", true, 1028, true, 5001, true},
        {"1030, this room", true, 1030, true, 5001, true},         {"no room named", true, 1027, false, 0, true},
        {"another room", true, 1027, true, 6001, false},           {"failed message", false, 1027, true, 5001, false},
        {"another type", true, 1029, true, 5001, false},
    };
    for (const Case& c : cases) {
        // The spies are made anew for each case, so the counts start from zero and an earlier
        // close is not carried over.
        QSignalSpy closed(win, &VlQuickWinMgr::signalClose);
        QSignalSpy tipClosed(tips, &VlQuickWinMgr::signalClose);
        Im::User::Meeting2Info info;
        if (c.hasRoom) info.set_room_id(c.room);
        // The handlers run within the emit, so the counts can be read on the next lines without
        // waiting.
        emit ImBizService::getInstance()->sgl_recvMeetingMsg(c.success, static_cast<Im::Base::MsgType>(c.type), info);
        EXPECT_EQ(c.closes ? 1 : 0, closed.count()) << c.name;
        EXPECT_EQ(0, tipClosed.count()) << c.name;
    }
}

TEST_F(PollWindowsTest, TheMeetingsEndClosesThePollsWindow) {
    QSignalSpy closed(win, &VlQuickWinMgr::signalClose);
    // An empty response is enough: the window closes whatever the message holds.
    emit VLSignaler::getInstance()->sig_meeting_stopResponse(MeetingStopResponse());
    EXPECT_EQ(1, closed.count());
}

TEST_F(PollWindowsTest, ViewOpensAClosedWindowOnThePollAndAShownOneOnItsList) {
    QSignalSpy ids(win, &PollsWinMgr::voteNowPollIdChanged);
    QSignalSpy shown(win, &VlQuickWinMgr::signalShow);
    EXPECT_EQ(QStringLiteral("PollsList"), win->initPageKey());
    PollsTipsImpl impl;
    // For a closed window this one call sets the page and the poll id, asks for the window to be
    // shown and adds a row for the poll.
    EXPECT_TRUE(impl.voteNow(57));
    EXPECT_EQ(QStringLiteral("Polling"), win->initPageKey());
    EXPECT_EQ(57, win->voteNowPollId());
    EXPECT_EQ(1, shown.count());
    ASSERT_NE(nullptr, polls->pollsListModel()->findModelInfo(57));  // a row for the detail to fill
    EXPECT_EQ(1, polls->pollsListModel()->count());

    // Shown: the page switches, the window is not opened again.
    EXPECT_TRUE(impl.voteNow(58));
    EXPECT_EQ(58, win->voteNowPollId());
    EXPECT_EQ(1, shown.count());
    // The id was announced for 57 and again for 58, while the window was shown only for the first.
    EXPECT_EQ(2, ids.count());

    // Closing resets the start page and tells the toolbar.
    QSignalSpy pollWinClose(win, &PollsWinMgr::pollWinClose);
    // The show state is lowered directly, in place of a real window being closed.
    win->setShowState(false);
    EXPECT_EQ(QStringLiteral("PollsList"), win->initPageKey());
    EXPECT_EQ(1, pollWinClose.count());
}

TEST_F(PollWindowsTest, LaterListsThePollAndClosesTheTip) {
    QSignalSpy tipClosed(tips, &VlQuickWinMgr::signalClose);
    QSignalSpy counts(polls, &PollsImpl::noPollCountChanged);
    PollsTipsImpl impl;
    EXPECT_TRUE(impl.later(61));
    EXPECT_EQ(1, tipClosed.count());
    EXPECT_NE(nullptr, polls->pollsListModel()->findModelInfo(61));
    EXPECT_EQ(1, polls->noPollCount());
    EXPECT_TRUE(impl.later(61));  // known already: still one row
    EXPECT_EQ(1, polls->pollsListModel()->count());
    // The signal comes once for each call, even though the second leaves the count at 1, so a
    // listener must not take it as proof of a change.
    EXPECT_EQ(2, counts.count());
}

TEST_F(PollWindowsTest, TipValuesNotifyOnEverySet) {
    QSignalSpy contents(tips, &PollsTipsWinMgr::contentChanged);
    QSignalSpy ids(tips, &PollsTipsWinMgr::pollIdChanged);
    tips->setContent("Bob");
    // The repeated text is deliberate: the setter announces it again although the value stays the
    // same.
    tips->setContent("Bob");
    tips->setPollId(0);
    EXPECT_EQ(2, contents.count());
    EXPECT_EQ(1, ids.count());
}

}  // namespace
