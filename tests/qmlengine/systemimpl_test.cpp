// The system object: the shared commands, and taking the QML windows off the
// screen and back with what they showed.
#include "top/systemimpl.h"

#include <set>

#include "home/vlhistoricalmeetinginfomgr.h"
#include "home/vlschedulemeetingwinmgr.h"
#include "invite/vlgooglecalendarwinmgr.h"
#include "invite/vllocalcalendarwinmgr.h"
#include "invite/vloutlookcalendarwinmgr.h"
#include "qmlfixture.h"
#include "settings/vlsystemsettingmgr.h"
#include "shell/meetingrecords.h"
#include "shell/settingsside.h"
#include "shell/vlsignaler.h"
#include "tools/moremenu.h"
#include "top/velmoraapp.h"
#include "top/vlmainwinmgr.h"

namespace {

// Fixture for SystemImpl's hide and restore of the QML windows. The window managers are shared
// singletons, while m_system is new in each test, so its record of hidden windows starts empty. No
// test here calls makeEngine, so the tests play the document's part: they set the show state by
// hand and read the managers' signals to see what was asked of the window.
class SystemImplTest : public QmlSingletonsTest {
protected:
    // What a window manager was asked to do: open (show or activate) or close.
    struct Requests {
        // The spies count from construction on, so where a test builds this decides which requests
        // it sees.
        explicit Requests(VlQuickWinMgr* mgr)
            : shown(mgr, &VlQuickWinMgr::signalShow),
              activated(mgr, &VlQuickWinMgr::signalActive),
              closed(mgr, &VlQuickWinMgr::signalImmediateClose) {}
        // Adds both signals because a show request for a window already shown arrives as an
        // activation.
        int opened() const { return shown.count() + activated.count(); }
        QSignalSpy shown, activated, closed;
    };
    // A window the document has reported shown.
    static void markShown(VlQuickWinMgr* mgr) { mgr->setShowState(true); }
    // Copied into a std::set so that comparisons do not depend on the order in which the container
    // lists its keys.
    static std::set<int> keys(const SystemImpl& system) {
        std::set<int> out;
        for (int k : system.hiddenWindows().keys()) out.insert(k);
        return out;
    }

    SystemImpl m_system;
};

TEST_F(SystemImplTest, RestoreWithoutHideDoesNothing) {
    Requests main(VlMainWinMgr::getInstance());
    m_system.restoreQuickWindows();
    EXPECT_EQ(main.opened(), 0);
    EXPECT_TRUE(m_system.hiddenWindows().isEmpty());
}

TEST_F(SystemImplTest, OnlyTheMainWindowShownIsRecordedAsEightAndComesBack) {
    VlMainWinMgr* main = VlMainWinMgr::getInstance();
    markShown(main);
    Requests requests(main);
    m_system.hideQuickWindows();
    EXPECT_EQ(requests.closed.count(), 1);
    EXPECT_EQ(keys(m_system), std::set<int>{SystemImpl::HiddenMainWindow});
    // Hiding only asks the window to close; the state stays true until the document reports back.
    // It has to be false here so that restoring asks for a show, counted below, and not for an
    // activation.
    main->setShowState(false);  // the document closed

    m_system.restoreQuickWindows();
    EXPECT_EQ(requests.shown.count(), 1);
    EXPECT_TRUE(m_system.hiddenWindows().isEmpty());
}

TEST_F(SystemImplTest, HistoricalMeetingInfoReopensOnTheSameMeeting) {
    VlHistoricalMeetingInfoMgr* his = VlHistoricalMeetingInfoMgr::getInstance();
    his->setRoomId(9001);
    his->setRoomNo("123 456 789");
    his->setChairman("Grace");
    markShown(his);
    // The room id, number and chairman have to be saved at this point, because the manager's own
    // values are overwritten before the restore.
    m_system.hideQuickWindows();
    his->setShowState(false);
    // Another meeting is looked at meanwhile.
    his->setRoomId(1);
    his->setRoomNo("1");
    his->setChairman("Someone else");

    // Built after the hide, so the single show counted below can only come from the restore.
    Requests requests(his);
    m_system.restoreQuickWindows();
    EXPECT_EQ(requests.shown.count(), 1);
    EXPECT_EQ(his->roomId(), 9001u);
    EXPECT_EQ(his->roomNo(), "123 456 789");
    EXPECT_EQ(his->chairman(), "Grace");
    EXPECT_TRUE(m_system.hiddenWindows().isEmpty());
}

// Calendars are recorded under their own keys, but restoring neither reopens them nor drops their
// entries, unlike the main window, whose entry is gone after a restore.
TEST_F(SystemImplTest, CalendarsAreClosedAndStayClosed) {
    VlQuickWinMgr* calendars[] = {VlLocalCalendarWinMgr::getInstance(), VlOutlookCalendarWinMgr::getInstance(),
                                  VlGoogleCalendarWinMgr::getInstance()};
    for (VlQuickWinMgr* mgr : calendars) markShown(mgr);
    Requests local(calendars[0]), outlook(calendars[1]), google(calendars[2]);
    m_system.hideQuickWindows();
    EXPECT_EQ(local.closed.count() + outlook.closed.count() + google.closed.count(), 3);
    const std::set<int> recorded = {SystemImpl::HiddenLocalCalendar, SystemImpl::HiddenOutlookCalendar,
                                    SystemImpl::HiddenGoogleCalendar};
    EXPECT_EQ(keys(m_system), recorded);

    m_system.restoreQuickWindows();
    EXPECT_EQ(local.opened() + outlook.opened() + google.opened(), 0);
    EXPECT_EQ(keys(m_system), recorded);
}

// Scheduling clears a leftover room id, here 777 to 0, while a restore brings back the id held
// when the window was hidden: 888, not the 5 set in between.
TEST_F(SystemImplTest, ScheduleAlwaysOpensANewMeetingAndTheRestoredOneKeepsItsId) {
    VlScheduleMeetingWinMgr* schedule = VlScheduleMeetingWinMgr::getInstance();
    schedule->setRoomId(777);
    Requests requests(schedule);
    m_system.scheduleMeeting();
    EXPECT_EQ(schedule->roomId(), 0u);
    EXPECT_EQ(requests.opened(), 1);

    schedule->setRoomId(888);
    // The window is not marked shown by hand in this test; the opening by scheduleMeeting has to
    // count as shown for the hide to record it.
    m_system.hideQuickWindows();
    schedule->setShowState(false);
    schedule->setRoomId(5);
    m_system.restoreQuickWindows();
    EXPECT_EQ(schedule->roomId(), 888u);
}

TEST_F(SystemImplTest, CommandsReachTheHubAndTheSettingsWindow) {
    // QSignalSpy keeps arguments as QVariants, which needs the metatypes of these structs, so they
    // are registered before the spies are built.
    qRegisterMetaType<MeetingRequest>("MeetingRequest");
    qRegisterMetaType<StatusChange>("StatusChange");
    VLSignaler* hub = VLSignaler::getInstance();
    QSignalSpy starts(hub, &VLSignaler::sig_meeting_startRequest);
    QSignalSpy changes(hub, &VLSignaler::sig_ui_statusChange);
    m_system.startMeeting();
    m_system.joinMeeting();
    // Starting and joining take different signals: one start request and one status change show
    // that neither command also sends the other's.
    ASSERT_EQ(starts.count(), 1);
    EXPECT_EQ(starts.at(0).at(0).value<MeetingRequest>().flag, MeetingRequest().flag);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).value<StatusChange>().status, UiJoinMeeting);

    VlSystemSettingMgr* settings = VlSystemSettingMgr::getInstance();
    Requests requests(settings);
    m_system.showSystemSetting();
    EXPECT_EQ(settings->initPageKey(), "Page_NormalSetting");
    EXPECT_EQ(settings->audioInitPageKey(), "PhoneCallContent");
    EXPECT_EQ(requests.opened(), 1);
}

// The meeting side reaches the settings window only through the base kit:
// the More menu and the device choosers open it at their own page.
TEST_F(SystemImplTest, TheMeetingSideOpensTheSettingsWindowAtItsPage) {
    // Has to come before the menu and SettingsSide are used, since their calls below are expected
    // to end in VlSystemSettingMgr.
    VelmoraApp::installServices();
    VlSystemSettingMgr* settings = VlSystemSettingMgr::getInstance();
    Requests requests(settings);
    MoreMenu menu;
    menu.settingsAction()->trigger();
    EXPECT_EQ(settings->initPageKey(), "Page_VideoSetting");
    EXPECT_EQ(settings->audioInitPageKey(), "PhoneCallContent");
    EXPECT_EQ(requests.opened(), 1);

    SettingsSide::showSettingsPage("Page_AudioSettingContainer", "Page_AudioSetting");
    EXPECT_EQ(settings->initPageKey(), "Page_AudioSettingContainer");
    EXPECT_EQ(settings->audioInitPageKey(), "Page_AudioSetting");
    // The count is cumulative: one opening from the menu and one from this call, which may be only
    // an activation as the window was already asked to open.
    EXPECT_EQ(requests.opened(), 2);
}

}  // namespace
