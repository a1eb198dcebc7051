// The meeting driver and the process controller without meeting servers:
// argument checks, request time-outs on a hand-driven timer, refused nested
// entries (the device service on the local device server) and the close of a
// meeting.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <algorithm>
#include <memory>

#include "../support/eventwait.h"
#include "../support/qtmessagecapture.h"
#include "bramblepeer.h"
#include "devices/meetingstator.h"
#include "devices/r7bizservice.h"
#include "entry/entrymessagebox.h"
#include "entry/meetingimpl.h"
#include "entry/meetingrequesttimer.h"
#include "entry/r7startmeetingui.h"
#include "homewindowcloses.h"
#include "meeting/cmeetingmanager.h"
#include "meeting/meetingprocess.h"
#include "shell/cvllanguagemanager.h"
#include "shell/vlsignaler.h"
#include "velmora_test_paths.h"
#include "vlclock/vlmanualclock.h"
#include "widgets/vltoast.h"

namespace {

// Timers that fire only when the test says so.
class ManualTimer : public MeetingRequestTimer {
public:
    explicit ManualTimer(std::vector<int>* live) : m_live(live) {}
    int start(int ms) override {
        lastMs = ms;
        m_live->push_back(++m_next);
        return m_next;
    }
    void kill(int id) override { m_live->erase(std::remove(m_live->begin(), m_live->end(), id), m_live->end()); }
    int lastMs = 0;

private:
    std::vector<int>* m_live;
    int m_next = 100;
};

// The local device server, with the device service connected to it.
void ConnectToLocalDeviceServer(R7::R7BizService* service, std::unique_ptr<BramblePeer>* peer) {
    BramblePeerConfig config;
    QString error;
    ASSERT_TRUE(config.Load(QString::fromStdString(testpaths::DemoConfig()), &error)) << error.toStdString();
    *peer = std::make_unique<BramblePeer>(config);
    ASSERT_TRUE((*peer)->start(0));
    ASSERT_TRUE(service->start(QStringLiteral("127.0.0.1"), (*peer)->port()));
    ASSERT_TRUE(testsupport::WaitUntil([service] { return service->isConnected(); }, 10000));
}

class DriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        impl.setRequestTimer(std::make_unique<ManualTimer>(&live));
        impl.initActions();
    }
    std::vector<int> live;
    MeetingImpl impl;
    QSignalSpy startResponses{VLSignaler::getInstance(), &VLSignaler::sig_meeting_startResponse};
    QSignalSpy joinResponses{VLSignaler::getInstance(), &VLSignaler::sig_meeting_joinResponse};
};

TEST_F(DriverTest, JoinWithBadArgumentsAnswersVL10078AndChangesNothing) {
    impl.join(0, "Ann", QString());
    impl.join(5, QString(), QString());
    ASSERT_EQ(2, joinResponses.count());
    for (const auto& args : joinResponses) {
        const MeetingResponse r = args.at(0).value<MeetingResponse>();
        EXPECT_FALSE(r.success);
        EXPECT_EQ(QStringLiteral("会议ID为空或者用户名为空"), r.message);
    }
    EXPECT_EQ(MeetingImpl::kRequestNone, impl.requestType());
}

TEST_F(DriverTest, InstantMeetingTimesOutOnceAndALateRoomIsIgnored) {
    impl.start();
    EXPECT_EQ(MeetingImpl::kRequestStart, impl.requestType());
    ASSERT_EQ(1u, live.size());
    impl.requestTimedOut(live.front());
    ASSERT_EQ(1, startResponses.count());
    EXPECT_EQ(QStringLiteral("服务器超时"), startResponses.at(0).at(0).value<MeetingResponse>().message);
    EXPECT_EQ(MeetingImpl::kRequestNone, impl.requestType());
    impl.OnActionResult(0, 3);  // the room arrives late
    impl.requestTimedOut(101);
    EXPECT_EQ(1, startResponses.count());
}

// The core's word that the media server could not be reached holds for the
// entry it came in (the meeting window then says so) and not for the next.
TEST_F(DriverTest, MediaUnavailableHoldsForItsEntryOnly) {
    EXPECT_FALSE(impl.mediaUnavailable());
    impl.OnMediaUnavailable(4097);
    EXPECT_TRUE(impl.mediaUnavailable());
    impl.join(88000001, QStringLiteral("Ann"), QString());
    EXPECT_FALSE(impl.mediaUnavailable());
}

// Without a prompt open, an answer is dropped and nothing is reported.
TEST_F(DriverTest, PasswordAnswerWithoutAPromptDoesNothing) {
    EXPECT_FALSE(impl.isAwaitingRoomPassword());
    impl.answerRoomPassword(true, QStringLiteral("secret"));
    impl.answerRoomPassword(false, QString());
    EXPECT_EQ(0, joinResponses.count());
    EXPECT_EQ(0, startResponses.count());
}

TEST_F(DriverTest, DefaultTimeoutIsSixtySeconds) {
    auto timer = std::make_unique<ManualTimer>(&live);
    ManualTimer* raw = timer.get();
    impl.setRequestTimer(std::move(timer));
    impl.start();
    EXPECT_EQ(60000, raw->lastMs);
}

TEST_F(DriverTest, AFinishedRequestEndsEveryTimerAndStaleFiresAreIgnored) {
    impl.start();
    impl.start();
    ASSERT_EQ(2u, live.size());
    const int older = live.front();
    // The older start's time-out fires while the newer one is pending.
    impl.requestTimedOut(older);
    EXPECT_EQ(0, startResponses.count());
    EXPECT_EQ(MeetingImpl::kRequestStart, impl.requestType());
    // The room creation fails: the request finishes and no timer is left.
    impl.OnActionResult(-1, 3);
    EXPECT_EQ(1, startResponses.count());
    EXPECT_TRUE(live.empty());
    EXPECT_EQ(0, impl.pendingTimerCount());
}

TEST_F(DriverTest, CancelStopsTheTimerWithoutAnswer) {
    impl.start();
    impl.cancelStart();
    EXPECT_TRUE(live.empty());
    impl.OnActionResult(0, 3);
    EXPECT_EQ(0, startResponses.count());
    EXPECT_EQ(MeetingImpl::kRequestNone, impl.requestType());
}

TEST_F(DriverTest, StartOfCurrentRoomThatCannotRunAnswersOnceWithoutTimer) {
    impl.simpleStart();
    EXPECT_EQ(1, startResponses.count());
    EXPECT_TRUE(live.empty());
}

TEST_F(DriverTest, LockedRoomIsAnnouncedAndNeverTimedOut) {
    QSignalSpy locked(VLSignaler::getInstance(), &VLSignaler::sig_meeting_roomIsLocked);
    impl.join(5, "Ann", QString());
    impl.OnState(4);
    EXPECT_EQ(1, locked.count());
    EXPECT_TRUE(live.empty());
}

// The device service, never started here, is down; then connected to the
// local device server while a device is chosen.
TEST(ProcessTest, DeviceServiceDownSkipsTheChoiceAndNestedEntriesAreRefused) {
    R7::R7BizService* service = R7::R7BizService::getInstance();
    ASSERT_FALSE(service->isConnected());
    MeetingProcess process;
    QSignalSpy begins(VLSignaler::getInstance(), &VLSignaler::sig_meeting_begin);
    QSignalSpy joinResponses(VLSignaler::getInstance(), &VLSignaler::sig_meeting_joinResponse);
    std::vector<int> boxes;
    EntryMessageBox::setPresenter(
        [&](int id, const QString&, const QString&, bool, EntryMessageBox::Reply) { boxes.push_back(id); });
    // An invalid join answers at once; the entry is released by the answer.
    emit VLSignaler::getInstance()->sig_meeting_joinRequest(MeetingRequest(0, "Ann", QString()));
    EntryMessageBox::setPresenter({});
    EXPECT_EQ(1, begins.count());
    EXPECT_EQ(1, joinResponses.count());
    EXPECT_EQ(std::vector<int>{5}, boxes);  // the failure is told
    EXPECT_FALSE(process.isEntryBusy());
    EXPECT_EQ(0, process.getMeetingManager()->entryMode());  // sig_meeting_end after the failure

    // While a device is being chosen a second request is refused.
    std::unique_ptr<BramblePeer> peer;
    ASSERT_NO_FATAL_FAILURE(ConnectToLocalDeviceServer(service, &peer));
    int choices = 0;
    process.setDeviceChooser([&] {
        ++choices;
        emit VLSignaler::getInstance()->sig_meeting_startRequest(MeetingRequest());
        return false;
    });
    emit VLSignaler::getInstance()->sig_meeting_joinRequest(MeetingRequest(5, "Ann", QString()));
    EXPECT_EQ(1, choices);
    EXPECT_EQ(2, begins.count());  // the nested start never began
    EXPECT_FALSE(process.isEntryBusy());
    // Down again for the tests after this one; its retries wait on a clock
    // that never moves.
    VLManualClock clock;
    peer.reset();
    EXPECT_TRUE(testsupport::WaitUntil([service] { return !service->isConnected(); }, 10000));
}

// A device choice given up returns home (or to the welcome window for a
// join without a sign-in), unless another window closed the dialog: that
// window has already put the client where it belongs.
TEST(ProcessTest, GivenUpChoiceMovesOnlyWhenNoOtherWindowClosedTheDialog) {
    R7::R7BizService* service = R7::R7BizService::getInstance();
    std::unique_ptr<BramblePeer> peer;
    ASSERT_NO_FATAL_FAILURE(ConnectToLocalDeviceServer(service, &peer));

    struct Case {
        bool join;
        bool closedByOther;
        std::vector<int> statuses;
    };
    const Case cases[] = {
        {false, false, {0}},
        {true, false, {5}},  // nobody signed in
        {false, true, {}},
        {true, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.join ? "join" : "start") + (c.closedByOther ? ", closed by other" : ""));
        MeetingProcess process;
        R7StartMeetingUI dialog;
        process.getMeetingManager()->setR7StartMeetingUi(&dialog);
        process.setDeviceChooser([&] {
            dialog.clearClosedByOther();
            if (c.closedByOther) dialog.closeByOther();
            return false;
        });
        std::vector<int> statuses;
        QObject receiver;
        QObject::connect(VLSignaler::getInstance(), &VLSignaler::sig_ui_statusChange, &receiver,
                         [&statuses](const StatusChange& s) { statuses.push_back(s.status); });
        if (c.join)
            emit VLSignaler::getInstance()->sig_meeting_joinRequest(MeetingRequest(5, "Ann", QString()));
        else
            emit VLSignaler::getInstance()->sig_meeting_startRequest(MeetingRequest());
        EXPECT_EQ(c.statuses, statuses);
        EXPECT_EQ(0, process.getMeetingManager()->entryMode());
        process.getMeetingManager()->setR7StartMeetingUi(nullptr);
    }

    VLManualClock clock;
    peer.reset();
    EXPECT_TRUE(testsupport::WaitUntil([service] { return !service->isConnected(); }, 10000));
}

// A start or join that fails forgets the device it was to be held on (the
// next meeting runs on this PC unless a device is chosen again) and leaves
// the home window where it is.
TEST(ProcessTest, FailedEntryForgetsTheControlledDeviceAndKeepsTheHomeWindow) {
    HomeWindowCloses homeCloses;
    MeetingProcess process;
    MeetingStator* stator = MeetingStator::getInstance();
    for (const bool join : {false, true}) {
        SCOPED_TRACE(join ? "join" : "start");
        stator->setR7Control(123456789);
        stator->setR7Meeting(123456789);
        ASSERT_TRUE(stator->isR7Meeting());
        if (join)
            emit VLSignaler::getInstance()->sig_meeting_joinResponse(MeetingResponse(false, QString()));
        else
            emit VLSignaler::getInstance()->sig_meeting_startResponse(MeetingResponse(false, QString()));
        EXPECT_FALSE(stator->hasR7Control());
        EXPECT_FALSE(stator->isR7Meeting());
        EXPECT_EQ(0, stator->currentR7Id());
    }
    EXPECT_EQ(0, homeCloses.count());
}

// The device service's answer to leaving a meeting reaches the process,
// which notes a device that failed to leave.
TEST(ProcessTest, TheDevicesExitAnswerReachesTheProcess) {
    MeetingProcess process;
    testsupport::QtMessageCapture messages;
    // The answer's arrival is a debug line, the failure a warning.
    QLoggingCategory::setFilterRules(QStringLiteral("velmora.meeting.debug=true"));
    emit R7::R7BizService::getInstance()->signal_r7exitMeeting(true);
    QLoggingCategory::setFilterRules(QString());
    EXPECT_EQ(1, messages.lines(QStringLiteral("slot_r7exitMeeting")).size());
    EXPECT_TRUE(messages.lines(QStringLiteral("faild to exit")).isEmpty());
    emit R7::R7BizService::getInstance()->signal_r7exitMeeting(false);
    EXPECT_EQ(1, messages.lines(QStringLiteral("r7 faild to exit meeting")).size());
}

TEST(ProcessTest, FailedScheduleShowsBoxFourAndEmptyFailureShowsNone) {
    MeetingProcess process;
    std::vector<std::pair<int, QString>> shown;
    EntryMessageBox::setPresenter([&](int id, const QString&, const QString& text, bool, EntryMessageBox::Reply) {
        shown.emplace_back(id, text);
    });
    emit VLSignaler::getInstance()->sig_meeting_scheduleResponse(false, false, "nope", 1, false);
    emit VLSignaler::getInstance()->sig_meeting_scheduleResponse(true, false, "fine", 1, false);
    emit VLSignaler::getInstance()->sig_meeting_startResponse(MeetingResponse(false, QString()));
    emit VLSignaler::getInstance()->sig_meeting_startResponse(MeetingResponse(false, "bad"));
    EntryMessageBox::setPresenter({});
    ASSERT_EQ(2u, shown.size());
    EXPECT_EQ(4, shown[0].first);
    EXPECT_EQ(QStringLiteral("nope"), shown[0].second);
    EXPECT_EQ(5, shown[1].first);
}

// A reconnect stops sharing and shows the reconnecting screen; its success
// turns the same sharing back on and says so for 1500 ms.
struct ReconnectCase {
    int shareMode;  // 0 none, 1 whiteboard, 2 screen
};

class ReconnectTest : public ::testing::TestWithParam<ReconnectCase> {};

TEST_P(ReconnectTest, SuccessRestoresSharingAndToastsVL10397) {
    VLManualClock clock;
    MeetingProcess process;
    CMeetingManager* manager = process.getMeetingManager();
    manager->createMeetingUi();
    const int mode = GetParam().shareMode;
    if (mode != 0) manager->switchToShareMode(true, mode == 1);
    emit VLSignaler::getInstance()->sig_meeting_reconnectRequest();
    EXPECT_EQ(0, manager->getShareMode());
    EXPECT_EQ(2, manager->loadingMode());

    emit VLSignaler::getInstance()->sig_meeting_reconnectResponse(MeetingResponse(true, QString()));
    EXPECT_EQ(mode, manager->getShareMode());
    EXPECT_EQ(-1, manager->loadingMode());
    VLToast* toast = VLToast::getInstance();
    const QList<QLabel*> shown = toast->visibleLabels(nullptr);
    ASSERT_EQ(1, shown.size());
    const QString back =
        CVLLanguageManager::getInstance()->text(QStringLiteral("VL10397"), QStringLiteral("网络连接已恢复！"));
    EXPECT_TRUE(shown.first()->text().contains(back.toHtmlEscaped())) << shown.first()->text().toStdString();
    clock.advance(1499);
    EXPECT_EQ(1, toast->visibleCount(nullptr));
    clock.advance(1);
    EXPECT_EQ(0, toast->visibleCount(nullptr));
}

INSTANTIATE_TEST_SUITE_P(Table, ReconnectTest, ::testing::Values(ReconnectCase{0}, ReconnectCase{1}, ReconnectCase{2}));

// A failed reconnect shows box 4 "VL10399"; its answer gives the start up and
// closes the meeting, in that order, without the leave prompt.
TEST(ProcessTest, FailedReconnectBoxClosesTheMeeting) {
    MeetingProcess process;
    std::vector<std::pair<int, QString>> shown;
    EntryMessageBox::Reply reply;
    EntryMessageBox::setPresenter([&](int id, const QString&, const QString& text, bool, EntryMessageBox::Reply r) {
        shown.emplace_back(id, text);
        reply = std::move(r);
    });
    std::vector<std::string> order;
    QObject receiver;
    QObject::connect(VLSignaler::getInstance(), &VLSignaler::sig_meeting_cancelStart, &receiver,
                     [&] { order.push_back("cancelStart"); });
    QObject::connect(VLSignaler::getInstance(), &VLSignaler::sig_meeting_closeRequest, &receiver,
                     [&] { order.push_back("closeRequest"); });
    emit VLSignaler::getInstance()->sig_meeting_reconnectRequest();
    emit VLSignaler::getInstance()->sig_meeting_reconnectResponse(MeetingResponse(false, QString()));
    EntryMessageBox::setPresenter({});
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ(4, shown[0].first);
    EXPECT_EQ(CVLLanguageManager::getInstance()->text(QStringLiteral("VL10399"), QStringLiteral("网络重连失败!")),
              shown[0].second);
    EXPECT_TRUE(order.empty()) << "nothing before the answer";
    EXPECT_FALSE(process.getMeetingManager()->isCloseRequested());
    ASSERT_TRUE(reply);
    reply(0);
    EXPECT_TRUE(process.getMeetingManager()->isCloseRequested());
    EXPECT_EQ((std::vector<std::string>{"cancelStart", "closeRequest"}), order);
}

}  // namespace
