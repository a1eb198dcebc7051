// The PC's page of a device-held meeting, offscreen.
#include "entry/r7meetingui.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "../support/eventwait.h"
#include "r7testsupport.h"
#include "shell/vlsignaler.h"
#include "vlclock/vldelaytimer.h"
#include "widgets/vllabel.h"
#include "widgets/vltoast.h"

using namespace r7test;

namespace {

// Checks the page of a device-held meeting against the local device server. A test calls a service
// operation, the server answers or refuses, the service emits its signal, and the test then reads
// what changed: the page's labels, the MeetingStator record or the toasts. SetUp puts the
// singleton in a meeting on kA and gives the page the same id, because answers for other devices
// must leave the page alone. Toasts and device state live in singletons outside the page, so toast
// counts are taken relative to a starting value. DevicePageState reuses this setup for states the
// device pushes by itself.
class DevicePage : public R7Fixture {
protected:
    void SetUp() override {
        R7Fixture::SetUp();
        MeetingStator* s = MeetingStator::getInstance();
        // The record goes in first, then control, then the meeting: setR7Meeting has no effect for
        // a device that is not yet under control.
        s->setR7DeviceInfos({device(kA, "Room A", "10.1.2.3")});
        s->setR7Control(kA);
        s->setR7Meeting(kA);
        page.setDeviceId(kA);
        page.setDeviceName(QStringLiteral("Room A"));
    }
    QString name() { return page.findChild<QLabel*>("R7DeviceNamelabel")->text(); }
    int logoState() { return page.findChild<VLLabel*>("R7Logo")->qssState(); }
    // Counts waiting toasts as well as visible ones, so a toast that is queued behind another is
    // not missed.
    int toasts() {
        return VLToast::getInstance()->visibleCount(nullptr) + VLToast::getInstance()->waitingCount(nullptr);
    }
    // Calls an operation and waits until its answer (one emission of
    // `signal`) has come back from the local server.
    template <class Signal>
    void answered(Signal signal, const std::function<bool()>& call) {
        // The spy exists before the call, so the answer cannot slip by unheard. A failed ASSERT
        // leaves only this helper; the calling test goes on to its own checks.
        QSignalSpy spy(service(), signal);
        ASSERT_TRUE(call());
        ASSERT_TRUE(testsupport::WaitUntil([&] { return spy.count() == 1; }, 10000));
    }
    // The device refuses the next `n` requests.
    void refuse(int n) { peer().shaping().refuseReplies = n; }
    // As a member of the derived fixture the page is destroyed before anything R7Fixture itself
    // holds.
    R7MeetingUI page;
};

TEST_F(DevicePage, FormAndTexts) {
    EXPECT_EQ(QSize(928, 548), page.size());
    for (const char* n : {"containerWidget", "controlWidget", "widget_3", "widget"})
        EXPECT_NE(nullptr, page.findChild<QWidget*>(n)) << n;
    EXPECT_EQ(150, page.findChild<QWidget*>("controlWidget")->maximumHeight());
    EXPECT_EQ(800, page.findChild<QWidget*>("widget_3")->minimumWidth());
    EXPECT_EQ(20, page.findChild<QWidget*>("widget")->maximumHeight());
    EXPECT_EQ(Qt::AlignCenter, page.findChild<QLabel*>("R7IPLabel")->alignment());
    // The number is exact, so a change to the connections this method counts has to be matched
    // here.
    EXPECT_EQ(10, page.signalerConnections());
    auto* back = page.findChild<QPushButton*>("returnPCBtn");
    EXPECT_EQ(QString::fromUtf8("返回PC"), back->text());
    // The language is loaded and switched after the page was built, so the button must rewrite its
    // text on the switch. It is switched back before the test goes on.
    loadTestLanguage();
    TestLanguage::use(true);
    EXPECT_EQ(QStringLiteral("T:VL10467"), back->text());
    TestLanguage::use(false);
    page.setDeviceIp(QStringLiteral("10.1.2.3"));
    EXPECT_EQ(QStringLiteral("IP:10.1.2.3"), page.findChild<QLabel*>("R7IPLabel")->text());
}

// Layout 1 gives picture state 0, and layouts 2 and 3 share state 1. Ending on layout 1 shows that
// the state also goes back.
TEST_F(DevicePage, LayoutPicture) {
    EXPECT_EQ(0, logoState());
    page.setVideoLayout(2);
    EXPECT_EQ(1, logoState());
    page.setVideoLayout(3);
    EXPECT_EQ(1, logoState());
    page.setVideoLayout(1);
    EXPECT_EQ(0, logoState());
}

// Follows the name label through rename answers, the VLSignaler signal and the user's device list.
// Each accepted source brings a name not used before, so a stale label cannot pass for an update.
TEST_F(DevicePage, NameSources) {
    using Svc = R7::R7BizService;
    // The answer for kB arrives on the same signal as one for kA, so the page has to tell them
    // apart by id.
    answered(&Svc::signal_deviceNameSeted, [] { return service()->setR7DeviceName(kB, QStringLiteral("Other")); });
    EXPECT_EQ(QStringLiteral("Room A"), name());
    // A refused request still emits its signal, which is why answered() returns; the page must
    // look at the result before taking the name.
    refuse(1);
    answered(&Svc::signal_deviceNameSeted, [] { return service()->setR7DeviceName(kA, QStringLiteral("Failed")); });
    EXPECT_EQ(QStringLiteral("Room A"), name());
    // Same low bits, other device.
    answered(&Svc::signal_deviceNameSeted, [] { return service()->setR7DeviceName(kWide, QStringLiteral("Wide")); });
    EXPECT_EQ(QStringLiteral("Room A"), name());
    answered(&Svc::signal_deviceNameSeted, [] { return service()->setR7DeviceName(kA, QStringLiteral("Renamed")); });
    EXPECT_EQ(QStringLiteral("Renamed"), name());
    // This signal carries a name and no id, so there is nothing to compare and the page takes it
    // as it comes.
    emit VLSignaler::getInstance()->sig_r7DeviceNameChanged(QStringLiteral("Hub"));
    EXPECT_EQ(QStringLiteral("Hub"), name());
    // The user's device list: the page's device missing, then in it.
    setLocalDevices({int(kB)});
    answered(&Svc::signal_localR7Device, [] { return service()->getLocalR7Device(); });
    EXPECT_EQ(QStringLiteral("Hub"), name());
    // Renamed at the server only, so "First" can reach the label only through the list answer.
    peer().device(kA)->name = QStringLiteral("First");
    setLocalDevices({int(kB), int(kA)});
    answered(&Svc::signal_localR7Device, [] { return service()->getLocalR7Device(); });
    EXPECT_EQ(QStringLiteral("First"), name());
    // A list naming the device twice (the service gives one record per
    // device): the first record counts.
    emit service()->signal_localR7Device(
        QVariant::fromValue(QVector<R7::R7DeviceInfo>{device(kB, "B"), device(kA, "Once"), device(kA, "Twice")}));
    EXPECT_EQ(QStringLiteral("Once"), name());
}

// Refused volume, resolution, zoom and audio requests each add one toast; refused layout and
// time-zone requests add none. The running total is therefore 1 after the volume, still 1 after
// the two silent ones, 3 after resolution and zoom, and 4 after audio.
TEST_F(DevicePage, SettingAnswers) {
    using Svc = R7::R7BizService;
    // The toasts counted below stay up however long the answers take.
    holdTimers();
    const int before = toasts();
    answered(&Svc::signal_setVolumn, [] { return service()->setVolumn(kA, 35); });
    EXPECT_EQ(35, MeetingStator::getInstance()->currentR7DeviceInfo().volume);
    EXPECT_EQ(before, toasts());
    refuse(1);
    answered(&Svc::signal_setVolumn, [] { return service()->setVolumn(kA, 80); });
    // The refused 80 must not be left in the record: it still reads 35 from the accepted request.
    EXPECT_EQ(35, MeetingStator::getInstance()->currentR7DeviceInfo().volume);
    EXPECT_EQ(before + 1, toasts());
    // The number has to match the operations that follow, here two; a refusal left over would hit
    // a later request that is meant to succeed.
    refuse(2);
    answered(&Svc::signal_r7SwitchVideoLayout, [] { return service()->r7SwitchVideoTileLayout(kA); });
    answered(&Svc::signal_r7SyncTimeZoon, [] { return service()->r7SyncTimeZone(QStringLiteral("GMT+08:00"), kA); });
    EXPECT_EQ(before + 1, toasts());
    refuse(2);
    answered(&Svc::signal_setR7Resolution,
             [] { return service()->setR7ResolutionReq(kA, QStringLiteral("1280,720")); });
    answered(&Svc::signal_setR7ZoomCamera, [] { return service()->setR7ZoomCamera(kA, 100, 2500, 0, 0, 0); });
    EXPECT_EQ(before + 3, toasts());
    // Created only now, so it counts nothing but the two audio answers: none for the refused one,
    // one for the accepted one.
    QSignalSpy flush(MeetingStator::getInstance(), &MeetingStator::sig_flushR7DeviceInfo);
    refuse(1);
    answered(&Svc::signal_setR7audioDevice, [] { return service()->setR7audioDevice(kA, 2, 1); });
    EXPECT_EQ(0, flush.count());
    EXPECT_EQ(before + 4, toasts());
    // The server answers with the device's lists and the new choice
    // (microphones 0 and 2, microphone 2, speaker 1).
    answered(&Svc::signal_setR7audioDevice, [] { return service()->setR7audioDevice(kA, 2, 1); });
    EXPECT_EQ(1, flush.count());
    EXPECT_EQ(2, MeetingStator::getInstance()->currentR7DeviceInfo().cur_mic);
    EXPECT_EQ(1, MeetingStator::getInstance()->currentR7DeviceInfo().cur_speaker);
    EXPECT_EQ(QVector<int>({0, 2}), MeetingStator::getInstance()->r7DeviceInfoList().mics);
}

TEST_F(DevicePage, ToastTextAndTime) {
    // Every toast of this program comes from the page: the text, on the
    // primary screen (no anchor), each held for 500 ms.
    refuse(1);
    answered(&R7::R7BizService::signal_setR7Resolution,
             [] { return service()->setR7ResolutionReq(kA, QStringLiteral("1280,720")); });
    const QList<QLabel*> shown = VLToast::getInstance()->visibleLabels(nullptr);
    // An empty list would let the loop below pass without checking anything; the timers are
    // guarded the same way.
    ASSERT_FALSE(shown.isEmpty());
    for (QLabel* l : shown) EXPECT_TRUE(l->text().contains(QString::fromUtf8("设置视频失败，请重试!")));
    const auto clocks = VLToast::getInstance()->findChildren<VLDelayTimer*>();
    ASSERT_FALSE(clocks.isEmpty());
    for (VLDelayTimer* c : clocks) EXPECT_EQ(500, c->interval());
}

// r7Meeting says whether the device meeting is still on when the state arrives, and exits whether
// sgl_r7Exit must follow.
struct StateCase {
    const char* name;
    uint64_t id;
    int state;
    bool r7Meeting;
    bool exits;
};

class DevicePageState : public DevicePage, public ::testing::WithParamInterface<StateCase> {};

TEST_P(DevicePageState, EndsDeviceModeOnlyForTheControlledDeviceLeavingTheMeeting) {
    // SetUp has already started a device meeting, so the case without one has to undo it here.
    if (!GetParam().r7Meeting) MeetingStator::getInstance()->clearR7();
    QSignalSpy exited(&manager, &CMeetingManager::sgl_r7Exit);
    QSignalSpy pushed(VLSignaler::getInstance(), &VLSignaler::sig_r7StateChanged);
    peer().pushState(GetParam().id, GetParam().state);
    // Waiting for the pushed state to arrive makes a count of zero exits mean a decision, not a
    // look taken too early.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return pushed.count() == 1; }, 10000));
    EXPECT_EQ(GetParam().exits ? 1 : 0, exited.count());
    // Unlike the return button, a pushed state must send the device neither an exit nor a drop
    // request.
    sync();
    EXPECT_TRUE(sent().empty());
}

// Of the states 0 to 4 only 3 keeps the device meeting. The last two rows push state 0, which ends
// it in OfflineEnds, so only the other id or the missing meeting can explain why nothing exits.
INSTANTIATE_TEST_SUITE_P(
    Table, DevicePageState,
    ::testing::Values(StateCase{"InMeetingKeeps", kA, 3, true, false}, StateCase{"OfflineEnds", kA, 0, true, true},
                      StateCase{"FreeEnds", kA, 1, true, true}, StateCase{"UsedEnds", kA, 2, true, true},
                      StateCase{"AbnormalEnds", kA, 4, true, true}, StateCase{"OtherDevice", kB, 0, true, false},
                      StateCase{"NotADeviceMeeting", kA, 0, false, false}),
    [](const ::testing::TestParamInfo<StateCase>& i) { return std::string(i.param.name); });

TEST_F(DevicePage, ReturnToPc) {
    // The exit request must carry this room number; the drop request after it carries 0.
    container.room.LoginRoomNo = 777888;
    QSignalSpy exited(&manager, &CMeetingManager::sgl_r7Exit);
    QTest::mouseClick(page.findChild<QPushButton*>("returnPCBtn"), Qt::LeftButton);
    EXPECT_EQ(1, exited.count());
    // The device leaves the room, then control of it is given up.
    ASSERT_TRUE(waitSent(2));
    EXPECT_EQ((std::vector<Request>{{"exit", kA, "", 777888}, {"drop", kA, "", 0}}), sent());
    EXPECT_FALSE(MeetingStator::getInstance()->isR7Meeting());
}

// Leaving device mode on the PC must not depend on reaching the service: the exit signal comes and
// control is gone even offline.
TEST_F(DevicePage, ReturnToPcWithTheServiceDown) {
    goOffline();
    QSignalSpy exited(&manager, &CMeetingManager::sgl_r7Exit);
    QTest::mouseClick(page.findChild<QPushButton*>("returnPCBtn"), Qt::LeftButton);
    EXPECT_EQ(1, exited.count());
    EXPECT_FALSE(MeetingStator::getInstance()->hasR7Control());
    goOnline();
    // The requests that could not go out are not kept and sent after reconnecting.
    EXPECT_TRUE(sent().empty());
}

TEST_F(DevicePage, DestroyedPageHearsNothing) {
    {
        // Has the same id as the fixture's page, so the answer below would concern it too if a
        // connection outlived it. The fixture's page taking the new name shows that the signal
        // really went out.
        R7MeetingUI other;
        other.setDeviceId(kA);
    }
    answered(&R7::R7BizService::signal_deviceNameSeted,
             [] { return service()->setR7DeviceName(kA, QStringLiteral("After")); });
    EXPECT_EQ(QStringLiteral("After"), name());
}

}  // namespace
