// Closing the meeting window: the question by role and count, the close
// request, and the cancels of the loading screens.
#include <QSignalSpy>

#include "meetinguifixture.h"
#include "shell/vlsignaler.h"

// Runs the four role and count cases against one fixture. Closing must fail and leave a recorded
// question, and the hub's close request must wait until that question's callback gets Yes. With
// two others the host's text carries the number 2, while a participant's text is the same for 0
// and 4 others.
TEST_F(MeetingUiTest, ClosingInAMeetingAsksByRoleAndCount) {
    struct Case {
        bool localIsHost;
        int others;
        const char* question;
    } cases[] = {
        {true, 0, "你确定结束此会议吗？"},
        {true, 2, "会议室还有 2 个与会者，你确定结束此会议吗？"},
        {false, 0, "确定退出会议吗？"},
        {false, 4, "确定退出会议吗？"},
    };
    container.inMeeting = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.others);
        // The container outlives the windows, so users of the previous case would otherwise be
        // counted in this one.
        container.users.Clear();
        // The participant gets an id of its own: the manager keeps the
        // last host id across Clear.
        const DWORD local = c.localIsHost ? kLocal : 30;
        container.addUser(local, c.localIsHost ? 3 : 2, 0, true);
        // Ids run from 20 to at most 23, clear of the local ids 7 and 30.
        for (int i = 0; i < c.others; ++i) container.addUser(20 + i, 2);
        // makeWindow replaces the window but leaves this list alone, and the checks below need
        // this case's question at index 0.
        questions.clear();
        makeWindow();
        window->show();
        QSignalSpy closeRequest(VLSignaler::getInstance(), &VLSignaler::sig_meeting_closeRequest);
        EXPECT_FALSE(window->close());
        EXPECT_TRUE(window->isVisible());
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_EQ(questions[0].id, 5);
        EXPECT_EQ(questions[0].title, QStringLiteral("Velmora"));
        EXPECT_EQ(questions[0].text, QString::fromUtf8(c.question));
        EXPECT_EQ(questions[0].focusButton, 0);
        EXPECT_EQ(closeRequest.count(), 0);
        // No comes first on the same callback, so the single request counted after Yes can come
        // from Yes alone.
        questions[0].callback(MessageBoxReplyNo);
        EXPECT_EQ(closeRequest.count(), 0);
        questions[0].callback(MessageBoxReplyYes);
        EXPECT_EQ(closeRequest.count(), 1);
    }
}

// A late answer, once the meeting ended or the window is gone, asks
// nothing more.
TEST_F(MeetingUiTest, LateAnswerAfterTheMeetingEndedDoesNothing) {
    container.inMeeting = true;
    container.addUser(kLocal, 2, 0, true);
    QSignalSpy closeRequest(VLSignaler::getInstance(), &VLSignaler::sig_meeting_closeRequest);
    // Two refused closes queue two separate callbacks, one for each way an answer can come too
    // late.
    window->close();
    window->close();
    ASSERT_EQ(questions.size(), 2u);
    container.inMeeting = false;
    questions[0].callback(MessageBoxReplyYes);
    // Back in the meeting, so the second answer can be stopped by nothing but the missing window.
    container.inMeeting = true;
    // The callback lives on in the fixture's list after its window is destroyed, and running it
    // must not touch that window.
    window.reset();
    questions[1].callback(MessageBoxReplyYes);
    EXPECT_EQ(closeRequest.count(), 0);
}

// The first pass sets only roomClosed, the second only closeRequested, so either flag alone must
// be enough. The close request still goes out once, just without a question before it.
TEST_F(MeetingUiTest, ClosedOrClosingRoomClosesWithoutAQuestion) {
    container.inMeeting = true;
    container.addUser(kLocal, 3, 0, true);
    for (int which = 0; which < 2; ++which) {
        host.roomClosed = which == 0;
        host.closeRequested = which == 1;
        makeWindow();
        window->show();
        QSignalSpy closeRequest(VLSignaler::getInstance(), &VLSignaler::sig_meeting_closeRequest);
        EXPECT_TRUE(window->close());
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(closeRequest.count(), 1);
        EXPECT_TRUE(questions.empty());
    }
}

// Here the close succeeds even though the container is in a meeting, and unlike the closed room it
// sends no close request.
TEST_F(MeetingUiTest, ClosingWhileCreatingClosesSilently) {
    container.inMeeting = true;
    host.creating = true;
    QSignalSpy closeRequest(VLSignaler::getInstance(), &VLSignaler::sig_meeting_closeRequest);
    window->show();
    EXPECT_TRUE(window->close());
    EXPECT_EQ(closeRequest.count(), 0);
    EXPECT_TRUE(questions.empty());
}

// Outside a meeting, by loading mode: start and join are cancelled, the
// reconnecting screen asks to end the meeting, mode 5 refuses.
TEST_F(MeetingUiTest, ClosingTheLoadingScreenCancelsByMode) {
    struct Case {
        int mode;
        bool closes;
        int startResponses, joinResponses, closeRequests;
    } cases[] = {
        {0, true, 1, 0, 0}, {1, true, 0, 1, 0}, {2, true, 0, 0, 1},
        {3, true, 0, 0, 1}, {4, true, 0, 0, 0}, {5, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        makeWindow();
        window->setLoadingMode(c.mode);
        window->show();
        VLSignaler* hub = VLSignaler::getInstance();
        // The spies start after show, so they count just what closing emits.
        QSignalSpy start(hub, &VLSignaler::sig_meeting_startResponse);
        QSignalSpy join(hub, &VLSignaler::sig_meeting_joinResponse);
        QSignalSpy closeRequest(hub, &VLSignaler::sig_meeting_closeRequest);
        EXPECT_EQ(window->close(), c.closes);
        EXPECT_EQ(start.count(), c.startResponses);
        EXPECT_EQ(join.count(), c.joinResponses);
        EXPECT_EQ(closeRequest.count(), c.closeRequests);
    }
}
