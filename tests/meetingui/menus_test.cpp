// The share menu's entries by the recorder's state and the right to record,
// its split-screen entry by the screens, its record entry, the hide signal,
// and the recording menu's saved tip for 2000 ms.
#include <QAction>
#include <QLabel>
#include <QSignalSpy>

#include "meetinguifixture.h"
#include "panels/qml/meetingfunction.h"
#include "shell/cvllanguagemanager.h"
#include "shell/vlsignaler.h"
#include "tools/moremenu.h"
#include "tools/recordmenu.h"
#include "tools/sharemenu.h"
#include "vlclock/vlmanualclock.h"

namespace {

class MenusTest : public ::testing::Test {
protected:
    void SetUp() override {
        MeetingStator::getInstance()->reset();
        MeetingScreens::setScreensOverride({QRect(0, 0, 1920, 1080), QRect(1920, 0, 1920, 1080)}, 0);
        container.addUser(kLocal, 3, 2, true);
        container.users.SetLocalHostID(kLocal);
        menu.setDataContainer(&container);
        menu.setMeetingServices(&host, &checks);
    }
    void TearDown() override {
        MeetingScreens::setScreensOverride({}, 0);
        MeetingStator::getInstance()->reset();
    }
    void reopen() {
        menu.show();
        menu.hide();
    }
    bool shown(QAction* a) const { return a->isVisible(); }

    MeetingContainer container;
    FakeHost host;
    MeetingFunction checks;
    ShareMenu menu;
};

// Which recording entries an opening shows: by the right to record and the
// recorder's state; a device under control takes the right away.
TEST_F(MenusTest, ShareMenuRecordEntries) {
    struct Case {
        bool host;
        bool deviceControl;
        int state;
        bool record, pause, stop;
        QString pauseText;
    } cases[] = {
        {true, false, 0, true, false, false, {}},
        {true, false, 2, false, true, true, QStringLiteral("VL10036")},
        {true, false, 1, false, true, true, QStringLiteral("VL10389")},
        {false, false, 0, false, false, false, {}},
        {true, true, 0, false, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state + (c.host ? 10 : 0) + (c.deviceControl ? 100 : 0));
        container.users.SetLocalHostID(c.host ? kLocal : kLocal + 1);
        MeetingStator::getInstance()->reset();
        if (c.deviceControl) MeetingStator::getInstance()->setR7Control(42);
        container.recorder.state = c.state;
        // A fresh menu for each case: entries keep what they had when the
        // right is missing.
        ShareMenu fresh;
        fresh.setDataContainer(&container);
        fresh.show();
        EXPECT_EQ(shown(fresh.recordAction()), c.record);
        EXPECT_EQ(shown(fresh.pauseAction()), c.pause);
        EXPECT_EQ(shown(fresh.stopAction()), c.stop);
        if (!c.pauseText.isEmpty()) {
            const QString expected = CVLLanguageManager::getInstance()->text(c.pauseText, QString());
            if (!expected.isEmpty()) {
                EXPECT_EQ(fresh.pauseAction()->text(), expected);
            }
        }
        fresh.hide();
    }
}

// Record while idle starts the recorder, announces, then marks the tip
// pending; while paused it starts nothing but still updates and announces;
// stop shows record again at the next opening. A refused screen starts
// nothing.
TEST_F(MenusTest, ShareMenuRecording) {
    QSignalSpy tips(VLSignaler::getInstance(), &VLSignaler::sig_flustRecordTip);
    bool pendingAtSignal = true;
    QObject::connect(VLSignaler::getInstance(), &VLSignaler::sig_flustRecordTip, &menu,
                     [&] { pendingAtSignal = host.recordTipPending; });

    MeetingScreens::setScreensOverride({QRect(0, 0, 3840, 2160)}, 0);
    menu.recordAction()->trigger();
    EXPECT_EQ(container.recorder.state, 0);
    EXPECT_EQ(tips.count(), 0);
    MeetingScreens::setScreensOverride({QRect(0, 0, 1920, 1080), QRect(1920, 0, 1920, 1080)}, 0);

    menu.recordAction()->trigger();
    EXPECT_EQ(container.recorder.state, 2);
    EXPECT_EQ(tips.count(), 1);
    EXPECT_FALSE(pendingAtSignal);  // set after the signal
    EXPECT_TRUE(host.recordTipPending);
    EXPECT_FALSE(shown(menu.recordAction()));
    EXPECT_TRUE(shown(menu.stopAction()));

    menu.pauseAction()->trigger();
    EXPECT_EQ(container.recorder.state, 1);
    menu.recordAction()->trigger();  // already recording: no new start
    EXPECT_EQ(container.recorder.state, 1);
    EXPECT_EQ(tips.count(), 3);

    menu.stopAction()->trigger();
    EXPECT_EQ(container.recorder.stops, 1);
    EXPECT_EQ(tips.count(), 4);
    reopen();
    EXPECT_TRUE(shown(menu.recordAction()));
    EXPECT_FALSE(shown(menu.pauseAction()));
    EXPECT_FALSE(shown(menu.stopAction()));

    // Without the right, the recording entries do nothing.
    container.recorder.state = 2;
    container.users.SetLocalHostID(kLocal + 1);
    menu.pauseAction()->trigger();
    menu.stopAction()->trigger();
    EXPECT_EQ(container.recorder.state, 2);
    EXPECT_EQ(container.recorder.stops, 1);
}

// The split-screen entry shows only with two screens and off a device.
TEST_F(MenusTest, ShareMenuSplitScreenEntry) {
    struct Case {
        int screens;
        bool deviceMeeting;
        bool visible;
    } cases[] = {{2, false, true}, {1, false, false}, {2, true, false}, {3, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screens * 10 + c.deviceMeeting);
        QVector<QRect> screens;
        for (int i = 0; i < c.screens; ++i) screens << QRect(i * 1920, 0, 1920, 1080);
        MeetingScreens::setScreensOverride(screens, 0);
        MeetingStator::getInstance()->reset();
        if (c.deviceMeeting) {
            MeetingStator::getInstance()->setR7Control(42);
            MeetingStator::getInstance()->setR7Meeting(42);
        }
        reopen();
        EXPECT_EQ(shown(menu.extraScreenAction()), c.visible);
    }
}

// Every hide, also one Qt makes by itself, emits sig_hide once; the chosen
// entries come out as the menu's signals.
TEST_F(MenusTest, ShareMenuSignals) {
    QSignalSpy hides(&menu, &MeetingMenu::sig_hide);
    QSignalSpy invites(&menu, &ShareMenu::sig_clickInvite);
    QSignalSpy polls(&menu, &ShareMenu::sig_clickPoll);
    QSignalSpy splits(&menu, &ShareMenu::sig_extralScreenAction);
    QSignalSpy ends(&menu, &ShareMenu::sig_endAction);
    reopen();
    EXPECT_EQ(hides.count(), 1);
    menu.inviteAction()->trigger();
    menu.pollAction()->trigger();
    menu.extraScreenAction()->trigger();
    menu.endAction()->trigger();
    EXPECT_EQ(invites.count() + polls.count() + splits.count() + ends.count(), 4);
    EXPECT_EQ(menu.moreMenu()->actions().size(), 5);
    EXPECT_EQ(menu.moreMenu()->actions().at(0), menu.moreMenu()->meetingInfoAction());
    EXPECT_EQ(menu.moreMenu()->actions().at(1), menu.moreMenu()->documentsAction());
    EXPECT_EQ(menu.moreMenu()->actions().at(2), menu.moreMenu()->settingsAction());
}

// Stop in the recording menu shows the saved tip for 2000 ms; its link
// hides it at once.
TEST_F(MenusTest, RecordMenuSavedTip) {
    VLManualClock clock;
    RecordMenu records;
    records.setDataContainer(&container);
    QSignalSpy ended(&records, &RecordMenu::sig_endRecord);
    container.recorder.state = 2;
    records.stopAction()->trigger();
    EXPECT_EQ(container.recorder.stops, 1);
    EXPECT_EQ(ended.count(), 1);
    EXPECT_TRUE(records.tipLabel()->isVisible());
    clock.advance(1999);
    EXPECT_TRUE(records.tipLabel()->isVisible());
    clock.advance(1);
    EXPECT_FALSE(records.tipLabel()->isVisible());

    container.recorder.state = 2;
    records.stopAction()->trigger();
    ASSERT_TRUE(records.tipLabel()->isVisible());
    container.recorder.path.clear();
    emit records.tipLabel()->linkActivated(QStringLiteral("folder"));
    EXPECT_FALSE(records.tipLabel()->isVisible());
    EXPECT_EQ(clock.activeTimers(), 0);
}

}  // namespace
