// The device chooser, offscreen, against a recording device channel.
#include "entry/r7startmeetingui.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "entry/r7checkui.h"
#include "entry/r7startmeetingcell.h"
#include "home/vlmeetingstatus.h"
#include "r7testsupport.h"
#include "shell/vlsignaler.h"
#include "widgets/vllabel.h"
#include "widgets/vlloadingwidget.h"
#include "widgets/vltitlebar.h"

using namespace r7test;

namespace {

const uint64_t kAll = UINT64_MAX;
const uint64_t kA = 123456789, kB = 987654321;

R7::User::GetR7ControlRsp rspState(int s) {
    R7::User::GetR7ControlRsp r;
    r.set_state(R7::Base::R7StateType(s));
    return r;
}

class Chooser : public R7Fixture {
protected:
    void SetUp() override {
        R7Fixture::SetUp();
        manager.setR7StartMeetingUi(&ui);
    }
    R7StartMeetingCell* row(int i) { return qobject_cast<R7StartMeetingCell*>(list->itemWidget(list->item(i))); }
    void offer(QVector<R7::R7DeviceInfo> devices, bool start) {
        emit R7::R7BizService::getInstance()->signal_localFreeR7Device(devices, start);
    }
    void choose(int i) {
        list->setCurrentRow(i);
        emit list->itemClicked(list->item(i));
        QTest::mouseClick(ui.findChild<QPushButton*>("confirmBtn"), Qt::LeftButton);
    }
    void answer(uint64_t id, bool ok, int state = 0) {
        emit R7::R7BizService::getInstance()->signal_getR7Control(id, ok, rspState(state));
    }
    R7StartMeetingUI ui;
    QListWidget* list = ui.findChild<QListWidget*>("listWidget");
    QSignalSpy requested{&ui, &R7StartMeetingUI::requestMeeting};
    QSignalSpy cancelled{&ui, &R7StartMeetingUI::cancelMeeting};
};

TEST_F(Chooser, FormFlagsAndTexts) {
    EXPECT_EQ(QSize(450, 455), ui.size());
    EXPECT_EQ(QRect(1, 1, 448, 38), ui.findChild<VlTitleBar*>("titileWidget")->geometry());
    EXPECT_EQ(QRect(30, 100, 390, 280), list->geometry());
    EXPECT_EQ(QSizePolicy::Expanding, list->sizePolicy().horizontalPolicy());
    EXPECT_EQ(QSizePolicy::Fixed, list->sizePolicy().verticalPolicy());
    auto* ok = ui.findChild<QPushButton*>("confirmBtn");
    auto* cancel = ui.findChild<QPushButton*>("cancelBtn");
    auto* caption = ui.findChild<QLabel*>("lbl_devicelist");
    EXPECT_EQ(QRect(200, 410, 100, 30), ok->geometry());
    EXPECT_EQ(QRect(310, 410, 100, 30), cancel->geometry());
    EXPECT_EQ(QRect(30, 60, 151, 25), caption->geometry());
    EXPECT_EQ(QStringLiteral("left"), ok->property("type").toString());
    EXPECT_EQ(QStringLiteral("right"), cancel->property("type").toString());
    const Qt::WindowFlags f = ui.windowFlags();
    EXPECT_TRUE(f & Qt::FramelessWindowHint);
    EXPECT_TRUE(f & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(f & Qt::BypassWindowManagerHint);
    EXPECT_NE(Qt::SubWindow, f & Qt::WindowType_Mask);
    EXPECT_EQ(QString::fromUtf8("选择会议设备"), ui.windowTitle());
    EXPECT_EQ(QString::fromUtf8("设备列表"), caption->text());
    EXPECT_EQ(QString::fromUtf8("确定"), ok->text());
    EXPECT_EQ(QString::fromUtf8("取消"), cancel->text());

    loadTestLanguage();
    ui.resetDeviceList();
    TestLanguage::use(true);
    EXPECT_EQ(QStringLiteral("T:VL10479"), ui.windowTitle());
    EXPECT_EQ(QStringLiteral("T:VL10479"), ui.findChild<VlTitleBar*>("titileWidget")->titleLabel()->text());
    EXPECT_EQ(QStringLiteral("T:VL10429"), caption->text());
    EXPECT_EQ(QStringLiteral("T:VL10372"), ok->text());
    EXPECT_EQ(QStringLiteral("T:VL10170"), cancel->text());
    EXPECT_EQ(QStringLiteral("T:VL10239"), row(0)->findChild<QLabel*>("deviceNameLabel")->text());
    TestLanguage::use(false);
}

TEST_F(Chooser, PcRowFirstAndMarkedThenDevicesInOrder) {
    ui.show();
    // A wide id is logged and left out; an id of 0 would read as the PC.
    offer({device(kA, "A"), device(0x1'0000'0001ull, "Wide"), device(0, "Zero"), device(kB, "B")}, false);
    ASSERT_EQ(3, list->count());
    EXPECT_EQ(0, row(0)->deviceId());
    EXPECT_EQ(int32_t(kA), row(1)->deviceId());
    EXPECT_EQ(int32_t(kB), row(2)->deviceId());
    EXPECT_EQ(list->item(0), list->currentItem());
    EXPECT_EQ(QSize(375, 70), list->item(1)->sizeHint());
    EXPECT_FALSE(row(0)->findChild<QLabel*>("label_checkImg")->isHidden());
    EXPECT_TRUE(row(1)->findChild<QLabel*>("label_checkImg")->isHidden());
    emit list->itemClicked(list->item(2));
    EXPECT_TRUE(row(0)->findChild<QLabel*>("label_checkImg")->isHidden());
    EXPECT_FALSE(row(2)->findChild<QLabel*>("label_checkImg")->isHidden());
    EXPECT_TRUE(requested.isEmpty());
}

TEST_F(Chooser, NoFreeDeviceAtStartConfirmsThePc) {
    ui.show();
    offer({}, true);
    ASSERT_EQ(1, requested.count());
    EXPECT_FALSE(requested[0][0].toBool());
    EXPECT_EQ(kAll, requested[0][1].value<uint64_t>());
    EXPECT_TRUE(ui.isConfirmed());
    EXPECT_TRUE(ui.isPcChosen());
    EXPECT_FALSE(ui.isVisible());
    // Outside a start, an empty list just shows the PC.
    ui.show();
    EXPECT_FALSE(ui.isConfirmed());  // a new use starts unconfirmed
    offer({}, false);
    EXPECT_EQ(1, requested.count());
    EXPECT_TRUE(ui.isVisible());
}

TEST_F(Chooser, DeviceBeforeAMeetingTakesControlAndRequestsTheMeetingThere) {
    manager.setEntryMode(1);
    ui.show();
    offer({device(kA, "A")}, true);
    choose(1);
    ASSERT_EQ(1u, channel.requests.size());
    EXPECT_EQ((Request{"control", kA, "", 0}), channel.requests[0]);
    EXPECT_TRUE(ui.isVisible());
    EXPECT_FALSE(ui.spinner()->isHidden());
    answer(kA, true);
    EXPECT_FALSE(ui.isVisible());
    ASSERT_EQ(1, requested.count());
    EXPECT_TRUE(requested[0][0].toBool());
    EXPECT_EQ(kA, requested[0][1].value<uint64_t>());
    EXPECT_TRUE(ui.isConfirmed());
    EXPECT_FALSE(ui.isPcChosen());
}

TEST_F(Chooser, CheckCodeFirstWithoutTipThenWithTip) {
    ui.show();
    offer({device(kA, "A")}, false);
    choose(1);
    answer(kA, false, R7::Base::R7_STATE_FREE);
    R7CheckUI* check = ui.checkUi();
    EXPECT_TRUE(check->isVisible());
    EXPECT_FALSE(ui.isVisible());
    EXPECT_EQ(int32_t(kA), check->deviceId());
    auto* tips = check->findChild<QLabel*>("labelTips");
    EXPECT_TRUE(tips->text().isEmpty());
    // The user sends a code; the device asks again.
    QTest::keyClicks(check->findChild<QLineEdit*>("lineEdit"), QStringLiteral("1111"));
    QTest::mouseClick(check->findChild<QPushButton*>("confirmBtn"), Qt::LeftButton);
    ASSERT_EQ(2u, channel.requests.size());
    EXPECT_EQ(QStringLiteral("1111"), channel.requests[1].text);
    answer(kA, false, R7::Base::R7_STATE_USED);
    EXPECT_EQ(QString::fromUtf8("校验码错误，请重新输入"), tips->text());
    EXPECT_TRUE(check->isVisible());
    answer(kA, true);
    EXPECT_FALSE(check->isVisible());
    EXPECT_EQ(1, requested.count());
    EXPECT_TRUE(cancelled.isEmpty());
}

struct FailureCase {
    const char* name;
    int state;
    const char* boxText;  // null: no box
};

class ChooserFailure : public Chooser, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ChooserFailure, ShowsTheBoxClosesAndCancels) {
    ui.show();
    offer({device(kA, "A")}, false);
    choose(1);
    answer(kA, false, GetParam().state);
    EXPECT_FALSE(ui.isVisible());
    EXPECT_FALSE(ui.checkUi()->isVisible());
    EXPECT_EQ(1, cancelled.count());
    EXPECT_TRUE(requested.isEmpty());
    if (GetParam().boxText) {
        ASSERT_EQ(1u, box.shown.size());
        EXPECT_EQ(4, box.shown[0].id);
        EXPECT_EQ(QStringLiteral("Velmora"), box.shown[0].title);
        EXPECT_EQ(QString::fromUtf8(GetParam().boxText), box.shown[0].text);
        box.shown[0].reply();
        EXPECT_FALSE(ui.isVisible());
    } else {
        EXPECT_TRUE(box.shown.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(States, ChooserFailure,
                         ::testing::Values(FailureCase{"Offline", 0, "Bramble离线"},
                                           FailureCase{"Busy", 3, "Bramble忙碌中"},
                                           FailureCase{"Abnormal", 4, nullptr}),
                         [](const ::testing::TestParamInfo<FailureCase>& i) { return std::string(i.param.name); });

TEST_F(Chooser, UnsentControlRequestShowsNetworkBoxThenCancels) {
    channel.sendOk = false;
    ui.show();
    offer({device(kA, "A")}, false);
    choose(1);
    ASSERT_EQ(1u, box.shown.size());
    EXPECT_EQ(QString::fromUtf8("网络异常"), box.shown[0].text);
    EXPECT_TRUE(cancelled.isEmpty());
    box.shown[0].reply();
    EXPECT_FALSE(ui.isVisible());
    EXPECT_EQ(1, cancelled.count());
}

TEST_F(Chooser, LateOrForeignAnswersMoveNothing) {
    QSignalSpy ended(VLSignaler::getInstance(), &VLSignaler::sig_meeting_end);
    VlMeetingStatus::getInstance()->setMeetingUIStatus(false);
    ui.show();
    offer({device(kA, "A"), device(kB, "B")}, false);
    choose(1);
    // An answer for another device is not ours.
    answer(kB, true);
    EXPECT_TRUE(requested.isEmpty());
    EXPECT_TRUE(ui.isVisible());
    // The user cancels; the answer arriving afterwards is dropped.
    QTest::keyClick(&ui, Qt::Key_Escape);
    EXPECT_EQ(1, cancelled.count());
    EXPECT_EQ(1, ended.count());
    EXPECT_TRUE(VlMeetingStatus::getInstance()->meetingUIStatus());
    answer(kA, true);
    EXPECT_TRUE(requested.isEmpty());
    // A new use starts with cleared flags.
    EXPECT_TRUE(ui.isConfirmed());
    ui.show();
    EXPECT_FALSE(ui.isConfirmed());
    EXPECT_FALSE(ui.isPcChosen());
}

TEST_F(Chooser, InAMeetingOnThePc) {
    container.inMeeting = true;
    container.room.LoginRoomNo = 654321;
    ui.show();
    offer({device(kA, "A")}, false);
    choose(0);  // PC again: nothing but closing
    EXPECT_FALSE(ui.isVisible());
    EXPECT_FALSE(ui.isConfirmed());
    EXPECT_TRUE(channel.requests.empty());
    ui.show();
    offer({device(kA, "A")}, false);
    choose(1);
    MeetingStator::getInstance()->setR7Control(kA);  // the service does this before it reports
    answer(kA, true);
    ASSERT_EQ(3u, channel.requests.size());
    EXPECT_EQ("timezone", channel.requests[1].name.toStdString());
    EXPECT_EQ(kA, channel.requests[1].r7id);
    EXPECT_EQ((Request{"join", kA, "", 654321}), channel.requests[2]);
    EXPECT_TRUE(requested.isEmpty());
}

TEST_F(Chooser, InAMeetingOnADevice) {
    container.inMeeting = true;
    MeetingStator* s = MeetingStator::getInstance();
    s->setR7Control(kA);
    s->setR7Meeting(kA);
    QSignalSpy exited(&manager, &CMeetingManager::sgl_r7Exit);
    ui.show();
    offer({device(kA, "A"), device(kB, "B")}, false);
    choose(1);  // the device that holds it: only closes
    EXPECT_FALSE(ui.isVisible());
    EXPECT_TRUE(channel.requests.empty());
    // Back to the PC: the device leaves with room 0, the window returns at once.
    ui.show();
    offer({device(kA, "A"), device(kB, "B")}, false);
    choose(0);
    ASSERT_EQ(1u, channel.requests.size());
    EXPECT_EQ((Request{"exit", kA, "", 0}), channel.requests[0]);
    EXPECT_EQ(1, exited.count());
    EXPECT_FALSE(s->isR7Meeting());
    EXPECT_TRUE(ui.isConfirmed());
    EXPECT_TRUE(ui.isPcChosen());
    // To another device: leave, then ask for the new one.
    s->setR7Control(kA);
    s->setR7Meeting(kA);
    channel.requests.clear();
    ui.show();
    offer({device(kA, "A"), device(kB, "B")}, false);
    choose(2);
    ASSERT_EQ(2u, channel.requests.size());
    EXPECT_EQ((Request{"exit", kA, "", 0}), channel.requests[0]);
    EXPECT_EQ((Request{"control", kB, "", 0}), channel.requests[1]);
}

TEST_F(Chooser, CloseByOtherAndSignalsOnShowAndClose) {
    QSignalSpy tray(VLSignaler::getInstance(), &VLSignaler::sig_systemTrayMenuShow);
    QSignalSpy closed(VLSignaler::getInstance(), &VLSignaler::sig_r7StartMeetingUIClosed);
    ui.show();
    ASSERT_EQ(1, tray.count());
    EXPECT_FALSE(tray[0][0].toBool());
    ui.closeByOther();
    EXPECT_TRUE(ui.isClosedByOther());
    EXPECT_FALSE(ui.isVisible());
    EXPECT_EQ(1, closed.count());
    EXPECT_TRUE(tray[1][0].toBool());
    ui.clearClosedByOther();
    EXPECT_FALSE(ui.isClosedByOther());
}

}  // namespace
