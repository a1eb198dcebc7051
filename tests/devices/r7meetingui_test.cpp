// The PC's page of a device-held meeting, offscreen.
#include "entry/r7meetingui.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "r7testsupport.h"
#include "shell/vlsignaler.h"
#include "widgets/vldelaytimer.h"
#include "widgets/vllabel.h"
#include "widgets/vltoast.h"

using namespace r7test;

namespace {

const uint64_t kA = 123456789, kB = 987654321;

class DevicePage : public R7Fixture {
protected:
    void SetUp() override {
        R7Fixture::SetUp();
        MeetingStator* s = MeetingStator::getInstance();
        s->setR7DeviceInfos({device(kA, "Room A", "10.1.2.3")});
        s->setR7Control(kA);
        s->setR7Meeting(kA);
        page.setDeviceId(kA);
        page.setDeviceName(QStringLiteral("Room A"));
    }
    QString name() { return page.findChild<QLabel*>("R7DeviceNamelabel")->text(); }
    int logoState() { return page.findChild<VLLabel*>("R7Logo")->qssState(); }
    int toasts() {
        return VLToast::getInstance()->visibleCount(nullptr) + VLToast::getInstance()->waitingCount(nullptr);
    }
    R7::R7BizService* service = R7::R7BizService::getInstance();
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
    EXPECT_EQ(10, page.signalerConnections());
    auto* back = page.findChild<QPushButton*>("returnPCBtn");
    EXPECT_EQ(QString::fromUtf8("返回PC"), back->text());
    loadTestLanguage();
    TestLanguage::use(true);
    EXPECT_EQ(QStringLiteral("T:VL10467"), back->text());
    TestLanguage::use(false);
    page.setDeviceIp(QStringLiteral("10.1.2.3"));
    EXPECT_EQ(QStringLiteral("IP:10.1.2.3"), page.findChild<QLabel*>("R7IPLabel")->text());
}

TEST_F(DevicePage, LayoutPicture) {
    EXPECT_EQ(0, logoState());
    page.setVideoLayout(2);
    EXPECT_EQ(1, logoState());
    page.setVideoLayout(3);
    EXPECT_EQ(1, logoState());
    page.setVideoLayout(1);
    EXPECT_EQ(0, logoState());
}

TEST_F(DevicePage, NameSources) {
    emit service->signal_deviceNameSeted(kB, QStringLiteral("Other"), true);
    EXPECT_EQ(QStringLiteral("Room A"), name());
    emit service->signal_deviceNameSeted(kA, QStringLiteral("Failed"), false);
    EXPECT_EQ(QStringLiteral("Room A"), name());
    // Same low bits, other device.
    emit service->signal_deviceNameSeted(kA | (1ull << 40), QStringLiteral("Wide"), true);
    EXPECT_EQ(QStringLiteral("Room A"), name());
    emit service->signal_deviceNameSeted(kA, QStringLiteral("Renamed"), true);
    EXPECT_EQ(QStringLiteral("Renamed"), name());
    emit VLSignaler::getInstance()->sig_r7DeviceNameChanged(QStringLiteral("Hub"));
    EXPECT_EQ(QStringLiteral("Hub"), name());
    emit service->signal_localR7Device(QVariant::fromValue(QVector<R7::R7DeviceInfo>{device(kB, "B")}));
    EXPECT_EQ(QStringLiteral("Hub"), name());
    emit service->signal_localR7Device(
        QVariant::fromValue(QVector<R7::R7DeviceInfo>{device(kB, "B"), device(kA, "First"), device(kA, "Second")}));
    EXPECT_EQ(QStringLiteral("First"), name());
}

TEST_F(DevicePage, SettingAnswers) {
    const int before = toasts();
    emit service->signal_setVolumn(true, 35);
    EXPECT_EQ(35, MeetingStator::getInstance()->currentR7DeviceInfo().volume);
    EXPECT_EQ(before, toasts());
    emit service->signal_setVolumn(false, 80);
    EXPECT_EQ(35, MeetingStator::getInstance()->currentR7DeviceInfo().volume);
    EXPECT_EQ(before + 1, toasts());
    emit service->signal_r7SwitchVideoLayout(false);
    emit service->signal_r7SyncTimeZoon(false);
    EXPECT_EQ(before + 1, toasts());
    emit service->signal_setR7Resolution(false);
    emit service->signal_setR7ZoomCamera(false);
    EXPECT_EQ(before + 3, toasts());
    QSignalSpy flush(MeetingStator::getInstance(), &MeetingStator::sig_flushR7DeviceInfo);
    R7::R7DeviceInfoList list;
    list.mics = {0, 2};
    list.cur_mic = 2;
    list.cur_speaker = 1;
    emit service->signal_setR7audioDevice(false, list);
    EXPECT_EQ(0, flush.count());
    EXPECT_EQ(before + 4, toasts());
    emit service->signal_setR7audioDevice(true, list);
    EXPECT_EQ(1, flush.count());
    EXPECT_EQ(2, MeetingStator::getInstance()->currentR7DeviceInfo().cur_mic);
    EXPECT_EQ(1, MeetingStator::getInstance()->currentR7DeviceInfo().cur_speaker);
    EXPECT_EQ(QVector<int>({0, 2}), MeetingStator::getInstance()->r7DeviceInfoList().mics);
}

TEST_F(DevicePage, ToastTextAndTime) {
    // Every toast of this program comes from the page: the text, on the
    // primary screen (no anchor), each held for 500 ms.
    emit service->signal_setR7Resolution(false);
    const QList<QLabel*> shown = VLToast::getInstance()->visibleLabels(nullptr);
    ASSERT_FALSE(shown.isEmpty());
    for (QLabel* l : shown) EXPECT_TRUE(l->text().contains(QString::fromUtf8("设置视频失败，请重试!")));
    const auto clocks = VLToast::getInstance()->findChildren<VLDelayTimer*>();
    ASSERT_FALSE(clocks.isEmpty());
    for (VLDelayTimer* c : clocks) EXPECT_EQ(500, c->interval());
}

struct StateCase {
    const char* name;
    uint64_t id;
    int state;
    bool r7Meeting;
    bool exits;
};

class DevicePageState : public DevicePage, public ::testing::WithParamInterface<StateCase> {};

TEST_P(DevicePageState, EndsDeviceModeOnlyForTheControlledDeviceLeavingTheMeeting) {
    if (!GetParam().r7Meeting) MeetingStator::getInstance()->clearR7();
    QSignalSpy exited(&manager, &CMeetingManager::sgl_r7Exit);
    emit VLSignaler::getInstance()->sig_r7StateChanged(GetParam().id, R7::Base::R7StateType(GetParam().state));
    EXPECT_EQ(GetParam().exits ? 1 : 0, exited.count());
    EXPECT_TRUE(channel.requests.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, DevicePageState,
    ::testing::Values(StateCase{"InMeetingKeeps", kA, 3, true, false}, StateCase{"OfflineEnds", kA, 0, true, true},
                      StateCase{"FreeEnds", kA, 1, true, true}, StateCase{"UsedEnds", kA, 2, true, true},
                      StateCase{"AbnormalEnds", kA, 4, true, true}, StateCase{"OtherDevice", kB, 0, true, false},
                      StateCase{"NotADeviceMeeting", kA, 0, false, false}),
    [](const ::testing::TestParamInfo<StateCase>& i) { return std::string(i.param.name); });

TEST_F(DevicePage, ReturnToPc) {
    container.room.LoginRoomNo = 777888;
    QSignalSpy exited(&manager, &CMeetingManager::sgl_r7Exit);
    QTest::mouseClick(page.findChild<QPushButton*>("returnPCBtn"), Qt::LeftButton);
    ASSERT_EQ(1u, channel.requests.size());
    EXPECT_EQ((Request{"exit", kA, "", 777888}), channel.requests[0]);
    EXPECT_EQ(1, exited.count());
    EXPECT_FALSE(MeetingStator::getInstance()->isR7Meeting());
}

TEST_F(DevicePage, ReturnToPcWithTheServiceDown) {
    R7::R7BizService::getInstance()->setChannel(nullptr);
    QSignalSpy exited(&manager, &CMeetingManager::sgl_r7Exit);
    QTest::mouseClick(page.findChild<QPushButton*>("returnPCBtn"), Qt::LeftButton);
    EXPECT_EQ(1, exited.count());
    EXPECT_FALSE(MeetingStator::getInstance()->hasR7Control());
}

TEST_F(DevicePage, DestroyedPageHearsNothing) {
    {
        R7MeetingUI other;
        other.setDeviceId(kA);
    }
    emit service->signal_deviceNameSeted(kA, QStringLiteral("After"), true);
    EXPECT_EQ(QStringLiteral("After"), name());
}

}  // namespace
