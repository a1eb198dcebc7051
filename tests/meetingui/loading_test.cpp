// The loading screens, their Cancel actions and the joining limit, and the
// meeting's identity in the title bar.
#include <QFont>
#include <QFontMetrics>
#include <QSignalSpy>
#include <QTest>

#include "meetinguifixture.h"
#include "shell/vlsignaler.h"
#include "widgets/vllabel.h"
#include "widgets/vltitlebar.h"

namespace {

// Counts what the hub emits from the moment of construction, so a test creates it right before the
// action it measures. The hub pointer must stay declared first: members initialise in declaration
// order and the spies use it.
struct HubSpies {
    VLSignaler* hub = VLSignaler::getInstance();
    QSignalSpy cancelStart{hub, &VLSignaler::sig_meeting_cancelStart};
    QSignalSpy startResponse{hub, &VLSignaler::sig_meeting_startResponse};
    QSignalSpy joinResponse{hub, &VLSignaler::sig_meeting_joinResponse};
    QSignalSpy closeRequest{hub, &VLSignaler::sig_meeting_closeRequest};
};

// The outer index picks the emission, the inner one its first argument. Callers assert the count
// beforehand, because at() requires an existing index.
MeetingResponse responseAt(const QSignalSpy& spy, int i) { return spy.at(i).at(0).value<MeetingResponse>(); }

}  // namespace

// Each loading mode's screen, and what its Cancel button does.
TEST_F(MeetingUiTest, LoadingModesBuildTheirScreenAndCancel) {
    // One row per mode. Mode 1, for example, shows a button whose click must give one cancelStart
    // and one joinResponse with uiStatus 5, while mode 2 gives a single closeRequest and no
    // response at all.
    struct Case {
        int mode;
        QString label;
        bool buttonShown;
        int cancelStarts, startResponses, joinResponses, closeRequests;
        int uiStatus;  // of the response, -1 none
    } cases[] = {
        {0, QString(), true, 1, 1, 0, 0, 0},
        {1, QString(), true, 1, 0, 1, 0, 5},
        {2, QStringLiteral("网络连接中断，正在恢复连接..."), true, 0, 0, 0, 1, -1},
        {3, QString(), false, 0, 0, 0, 0, -1},
        {4, QStringLiteral("Bramble 加载中..."), false, 0, 0, 0, 0, -1},
        {5, QString(), false, 0, 0, 0, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        makeWindow();
        window->setLoadingMode(c.mode);
        window->fakeShow(true);
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(window->loadingWidget()->isVisible());
        EXPECT_EQ(loadingLabel()->text(), c.label);
        // isVisible also depends on the parents being visible, so this holds only because fakeShow
        // has put the window on screen.
        EXPECT_EQ(loadingButton()->isVisible(), c.buttonShown);
        // Modes 3 to 5 have no button to click and stop here, so the signal counts in their rows
        // are not compared.
        if (!c.buttonShown) continue;
        EXPECT_EQ(loadingButton()->text(), QStringLiteral("取消"));
        HubSpies spies;
        QTest::mouseClick(loadingButton(), Qt::LeftButton);
        EXPECT_FALSE(window->loadingWidget()->isVisible());
        EXPECT_EQ(spies.cancelStart.count(), c.cancelStarts);
        EXPECT_EQ(spies.startResponse.count(), c.startResponses);
        EXPECT_EQ(spies.joinResponse.count(), c.joinResponses);
        EXPECT_EQ(spies.closeRequest.count(), c.closeRequests);
        // Mode 2 also ends up with joinResponse here, but its uiStatus of -1 keeps it from being
        // read.
        const QSignalSpy& answered = c.startResponses ? spies.startResponse : spies.joinResponse;
        if (c.uiStatus >= 0) {
            // Must stop the test when nothing was answered, since responseAt reads index 0.
            ASSERT_EQ(answered.count(), 1);
            const MeetingResponse r = responseAt(answered, 0);
            EXPECT_FALSE(r.success);
            // A cancel by the user carries no message, unlike the joining limit, which explains
            // itself.
            EXPECT_TRUE(r.message.isEmpty());
            EXPECT_EQ(r.uiStatus, c.uiStatus);
            EXPECT_EQ(r.result, -1);
        }
    }
}

// Joining waits 90 s for an answer; showing the joining screen again keeps
// one timer and one set of connections, so the limit answers once.
TEST_F(MeetingUiTest, JoiningLimitAnswersOnceWithTheHostTimeoutText) {
    window->setLoadingMode(1);
    window->fakeShow(false);
    // Taken after the first show so that the second one can be compared with it.
    QTimer* timer = window->entryTimer();
    ASSERT_NE(timer, nullptr);
    window->fakeShow(false);
    EXPECT_EQ(window->entryTimer(), timer);
    // Finding the pointer among the children shows that the timer belongs to the window's object
    // tree and is deleted with it.
    EXPECT_EQ(window->findChildren<QTimer*>().count(timer), 1);
    EXPECT_TRUE(timer->isActive());
    EXPECT_TRUE(timer->isSingleShot());
    EXPECT_EQ(timer->interval(), 90000);

    HubSpies spies;
    // Emits the timer's signal by name, which runs the connected code at once instead of after 90
    // s. A connection doubled by the second fakeShow would make the counts below 2.
    ASSERT_TRUE(QMetaObject::invokeMethod(timer, "timeout"));
    EXPECT_EQ(spies.cancelStart.count(), 1);
    ASSERT_EQ(spies.joinResponse.count(), 1);
    const MeetingResponse r = responseAt(spies.joinResponse, 0);
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.message, QStringLiteral("主席长时间无响应，请稍后再试."));
    // The same uiStatus as a click on Cancel in mode 1; the message is what tells the two apart.
    EXPECT_EQ(r.uiStatus, 5);
    EXPECT_FALSE(window->loadingWidget()->isVisible());
}

// Two hub signals reach a window that is joining. The locked room swaps the label and leaves
// Cancel and the loading screen in place; a join answer then has to stop the timer, or the limit
// could still report a failure after a successful join.
TEST_F(MeetingUiTest, JoinAnswerStopsTheLimitAndLockedRoomOnlyChangesTheText) {
    window->setLoadingMode(1);
    window->fakeShow(false);
    emit VLSignaler::getInstance()->sig_meeting_roomIsLocked();
    EXPECT_EQ(loadingLabel()->text(), QStringLiteral("正在等待主席的批准进入..."));
    EXPECT_TRUE(loadingButton()->isVisible());
    EXPECT_TRUE(window->loadingWidget()->isVisible());
    emit VLSignaler::getInstance()->sig_meeting_joinResponse(MeetingResponse(true, QString()));
    EXPECT_FALSE(window->entryTimer()->isActive());
}

// Checked for starting and joining alike. The button must be visible before the signal, so that
// its disappearance can be put down to the signal, and its text has to be cleared as well.
TEST_F(MeetingUiTest, FrontLoginHidesCancel) {
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        // The old window is destroyed before the new one is built, so the hub's signal meets a
        // single window.
        makeWindow();
        window->setLoadingMode(mode);
        window->fakeShow(false);
        ASSERT_TRUE(loadingButton()->isVisible());
        emit VLSignaler::getInstance()->sig_meeting_frontUserLogining();
        EXPECT_FALSE(loadingButton()->isVisible());
        EXPECT_TRUE(loadingButton()->text().isEmpty());
    }
}

// Meeting numbers in groups of three, every digit kept.
TEST_F(MeetingUiTest, MeetingNumberIsGroupedThreeThreeRest) {
    // 12345678 splits into 123, 456 and the rest, 78. With 12345 the second group is just 45, and
    // 123 gets no dash.
    struct Case {
        int number;
        const char* shown;
    } cases[] = {
        {12345678, "123-456-78"}, {123456789, "123-456-789"}, {12345, "123-45"}, {123, "123"},
        {1234, "123-4"},          {1234567, "123-456-7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        container.room.LoginRoomNo = c.number;
        // The room record changed behind the window's back, so the title has to be loaded again
        // for each number.
        window->loadMeetingId();
        EXPECT_EQ(window->titleBar()->logoLabel()->text(), QStringLiteral("会议 ID:") + QString::fromLatin1(c.shown));
    }
    window->showMeetingId(false);
    // The window was never shown, so isVisible would be false in both states; isHidden reflects
    // the label's own flag.
    EXPECT_TRUE(window->titleBar()->logoLabel()->isHidden());
    window->showMeetingId(true);
    EXPECT_FALSE(window->titleBar()->logoLabel()->isHidden());
}

// A room name of any length arrives whole, and markup in it stays text.
TEST_F(MeetingUiTest, LongAndMarkedUpRoomNamesStayWholePlainText) {
    std::u16string name(3000, u'名');
    container.room.Name = u"<b>" + name + u"</b>";
    window->loadMeetingId();
    // 3000 characters plus 3 for the opening tag and 4 for the closing one; each is a single
    // UTF-16 unit, so size() counts them one by one.
    EXPECT_EQ(window->meetingTitle().size(), 3007);
    EXPECT_EQ(window->titleBar()->titleLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(window->titleBar()->logoLabel()->textFormat(), Qt::PlainText);
}

// The painted title is cut with an ellipsis at 300 px in the normal mode
// and at the maximised width when maximised.
TEST_F(MeetingUiTest, NoSeparatorStandsAloneBeforeTheRoomIsKnown) {
    // An empty title must paint as nothing, not as the bare separator that precedes a real title.
    window->setMeetingTitle(QString());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), 5000));
    window->repaint();
    EXPECT_EQ(window->titleBar()->titleLabel()->text(), QString());
}

TEST_F(MeetingUiTest, TitleIsElidedAtTheModesWidth) {
    VLLabel* label = window->titleBar()->titleLabel();
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(14);
    label->setFont(font);
    // 26 characters twelve times, less the trailing space, make 311, enough to overflow even the
    // wider limit.
    const QString title = QStringLiteral("Quarterly planning review ").repeated(12).trimmed();
    window->setMeetingTitle(title);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), 5000));
    // Measured with the font the label really has once shown, so the expected cut agrees with the
    // painted one.
    const QFontMetrics metrics(label->font());
    struct Case {
        bool maximised;
        int width;
    } cases[] = {{false, 300}, {true, 1570}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        if (c.maximised) window->maxBtnClicked();
        window->repaint();
        // The separator is part of the measured string, so it uses up some of the allowed width.
        const QString expected = metrics.elidedText(QStringLiteral(" |   ") + title, Qt::ElideRight, c.width);
        EXPECT_EQ(label->text(), expected);
        EXPECT_LE(metrics.horizontalAdvance(label->text()), c.width);
        // Proves that the title was really cut; a text that fitted would pass the width check too.
        EXPECT_TRUE(label->text().endsWith(QChar(0x2026)));
    }
}
