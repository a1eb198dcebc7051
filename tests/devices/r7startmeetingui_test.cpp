// The device chooser, offscreen, with the service on the local device server.
#include "entry/r7startmeetingui.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "../support/eventwait.h"
#include "entry/r7checkui.h"
#include "entry/r7startmeetingcell.h"
#include "im/vlmeetingstatus.h"
#include "meeting/meetingui.h"
#include "r7testsupport.h"
#include "shell/guicommon.h"
#include "shell/vlsignaler.h"
#include "widgets/vllabel.h"
#include "widgets/vlloadingwidget.h"
#include "widgets/vltitlebar.h"

using namespace r7test;

namespace {

const uint64_t kAll = UINT64_MAX;

bool waitFor(const std::function<bool()>& done) { return testsupport::WaitUntil(done, 10000); }

class Chooser : public R7Fixture {
protected:
    void SetUp() override {
        R7Fixture::SetUp();
        manager.setR7StartMeetingUi(&ui);
    }
    R7StartMeetingCell* row(int i) { return qobject_cast<R7StartMeetingCell*>(list->itemWidget(list->item(i))); }
    // The free devices among the user's `ids`, as the service finds them.
    void offer(const std::vector<int>& ids, bool start) {
        setLocalDevices(ids);
        QSignalSpy offered(service(), SIGNAL(signal_localFreeR7Device(QVector<R7::R7DeviceInfo>, bool)));
        ASSERT_TRUE(service()->getLocalFreeR7Device(start));
        ASSERT_TRUE(waitFor([&] { return offered.count() == 1; }));
    }
    void choose(int i) {
        list->setCurrentRow(i);
        emit list->itemClicked(list->item(i));
        QTest::mouseClick(ui.findChild<QPushButton*>("confirmBtn"), Qt::LeftButton);
    }
    // The control requests the server received since the test began.
    std::vector<Request> controls() const {
        std::vector<Request> out;
        for (const Request& r : sent())
            if (r.name != "info") out.push_back(r);
        return out;
    }
    // Types `code` into the check-code dialog and confirms it.
    void enterCode(const char* code) {
        R7CheckUI* check = ui.checkUi();
        QTest::keyClicks(check->findChild<QLineEdit*>("lineEdit"), QString::fromLatin1(code));
        QTest::mouseClick(check->findChild<QPushButton*>("confirmBtn"), Qt::LeftButton);
    }
    // Waits for the next control answer from the server.
    void awaitAnswer() {
        const int before = answers.count();
        ASSERT_TRUE(waitFor([&] { return answers.count() > before; }));
    }
    R7StartMeetingUI ui;
    QListWidget* list = ui.findChild<QListWidget*>("listWidget");
    QSignalSpy requested{&ui, &R7StartMeetingUI::requestMeeting};
    QSignalSpy cancelled{&ui, &R7StartMeetingUI::cancelMeeting};
    QSignalSpy answers{service(), &R7::R7BizService::signal_getR7Control};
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
    // (Records the local server cannot hold, so the list comes by hand.)
    emit service()->signal_localFreeR7Device(
        {device(kA, "A"), device(0x1'0000'0001ull, "Wide"), device(0, "Zero"), device(kB, "B")}, false);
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
    // The user's only device is in a meeting: no free device.
    peer().device(kA)->state = 3;
    ui.show();
    offer({int(kA)}, true);
    ASSERT_EQ(1, requested.count());
    EXPECT_FALSE(requested[0][0].toBool());
    EXPECT_EQ(kAll, requested[0][1].value<uint64_t>());
    EXPECT_TRUE(ui.isConfirmed());
    EXPECT_TRUE(ui.isPcChosen());
    EXPECT_FALSE(ui.isVisible());
    // Outside a start, an empty list just shows the PC.
    ui.show();
    EXPECT_FALSE(ui.isConfirmed());  // a new use starts unconfirmed
    offer({int(kA)}, false);
    EXPECT_EQ(1, requested.count());
    EXPECT_TRUE(ui.isVisible());
}

TEST_F(Chooser, DeviceBeforeAMeetingTakesControlAndRequestsTheMeetingThere) {
    keepGrant(kA, "1234");  // an earlier grant stands for the code
    manager.setEntryMode(1);
    ui.show();
    offer({int(kA)}, true);
    choose(1);
    EXPECT_TRUE(ui.isVisible());
    EXPECT_FALSE(ui.spinner()->isHidden());
    awaitAnswer();
    EXPECT_EQ((std::vector<Request>{{"control", kA, "", 0}}), controls());
    EXPECT_FALSE(ui.isVisible());
    ASSERT_EQ(1, requested.count());
    EXPECT_TRUE(requested[0][0].toBool());
    EXPECT_EQ(kA, requested[0][1].value<uint64_t>());
    EXPECT_TRUE(ui.isConfirmed());
    EXPECT_FALSE(ui.isPcChosen());
}

TEST_F(Chooser, CheckCodeFirstWithoutTipThenWithTip) {
    ui.show();
    offer({int(kA)}, false);
    choose(1);
    awaitAnswer();  // the device asks for its code
    R7CheckUI* check = ui.checkUi();
    EXPECT_TRUE(check->isVisible());
    EXPECT_FALSE(ui.isVisible());
    EXPECT_EQ(int32_t(kA), check->deviceId());
    auto* tips = check->findChild<QLabel*>("labelTips");
    EXPECT_TRUE(tips->text().isEmpty());
    // The user sends a wrong code; the device asks again.
    enterCode("1111");
    awaitAnswer();
    EXPECT_EQ(QString::fromUtf8("校验码错误，请重新输入"), tips->text());
    EXPECT_TRUE(check->isVisible());
    enterCode("1234");
    awaitAnswer();
    EXPECT_EQ((std::vector<Request>{{"control", kA, "", 0}, {"control", kA, "1111", 0}, {"control", kA, "1234", 0}}),
              controls());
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
    offer({int(kA)}, false);
    // The device's state changes before the user confirms.
    peer().device(kA)->state = GetParam().state;
    choose(1);
    awaitAnswer();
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

// The request cannot go out once the service has lost its connection.
TEST_F(Chooser, UnsentControlRequestShowsNetworkBoxThenCancels) {
    ui.show();
    offer({int(kA)}, false);
    goOffline();
    choose(1);
    ASSERT_EQ(1u, box.shown.size());
    EXPECT_EQ(QString::fromUtf8("网络异常"), box.shown[0].text);
    EXPECT_TRUE(cancelled.isEmpty());
    box.shown[0].reply();
    EXPECT_FALSE(ui.isVisible());
    EXPECT_EQ(1, cancelled.count());
    EXPECT_TRUE(controls().empty());
}

TEST_F(Chooser, LateOrForeignAnswersMoveNothing) {
    QSignalSpy ended(VLSignaler::getInstance(), &VLSignaler::sig_meeting_end);
    keepGrant(kA, "1234");  // the chooser's request will be granted
    VlMeetingStatus::getInstance()->setMeetingUIStatus(false);
    ui.show();
    offer({int(kA), int(kB)}, false);
    // The server holds its answer to the chooser's request.
    peer().shaping().holdReplies = true;
    choose(1);
    ASSERT_TRUE(waitFor([&] { return peer().heldCount() == 1; }));
    peer().shaping().holdReplies = false;
    // An answer for another device (asked by someone else) is not ours.
    ASSERT_TRUE(service()->getR7Control(kB, false, QStringLiteral("5678"), 0));
    awaitAnswer();
    EXPECT_EQ(kB, answers.last().at(0).value<uint64_t>());
    EXPECT_TRUE(requested.isEmpty());
    EXPECT_TRUE(ui.isVisible());
    // The user cancels; the grant arriving afterwards is dropped.
    QTest::keyClick(&ui, Qt::Key_Escape);
    EXPECT_EQ(1, cancelled.count());
    EXPECT_EQ(1, ended.count());
    EXPECT_TRUE(VlMeetingStatus::getInstance()->meetingUIStatus());
    peer().releaseHeld();
    awaitAnswer();
    EXPECT_EQ(kA, answers.last().at(0).value<uint64_t>());
    EXPECT_TRUE(answers.last().at(1).toBool());
    EXPECT_TRUE(requested.isEmpty());
    EXPECT_FALSE(ui.checkUi()->isVisible());
    // A new use starts with cleared flags.
    EXPECT_TRUE(ui.isConfirmed());
    ui.show();
    EXPECT_FALSE(ui.isConfirmed());
    EXPECT_FALSE(ui.isPcChosen());
}

TEST_F(Chooser, InAMeetingOnThePc) {
    keepGrant(kA, "1234");
    container.inMeeting = true;
    container.room.LoginRoomNo = 654321;
    ui.show();
    offer({int(kA)}, false);
    choose(0);  // PC again: nothing but closing
    EXPECT_FALSE(ui.isVisible());
    EXPECT_FALSE(ui.isConfirmed());
    sync();
    EXPECT_TRUE(controls().empty());
    manager.createMeetingUi();
    ui.show();
    offer({int(kA)}, false);
    choose(1);
    // Granted: the device takes this PC's time zone and joins its room, and
    // the meeting window waits for the device.
    ASSERT_TRUE(waitFor([&] { return controls().size() >= 3; }));
    ASSERT_NE(nullptr, manager.getMeetingUi());
    EXPECT_EQ(4, manager.getMeetingUi()->loadingMode());
    EXPECT_TRUE(manager.getMeetingUi()->isVisible());
    manager.releaseMeetingUi();
    EXPECT_EQ(kA, MeetingStator::getInstance()->currentR7Id64());
    EXPECT_EQ((std::vector<Request>{
                  {"control", kA, "", 0}, {"timezone", kA, GuiCommon::timeZoneName(), 0}, {"join", kA, "", 654321}}),
              controls());
    EXPECT_TRUE(requested.isEmpty());
}

TEST_F(Chooser, InAMeetingOnADevice) {
    container.inMeeting = true;
    MeetingStator* s = MeetingStator::getInstance();
    s->setR7Control(kA);
    s->setR7Meeting(kA);
    QSignalSpy exited(&manager, &CMeetingManager::sgl_r7Exit);
    ui.show();
    offer({int(kA), int(kB)}, false);
    choose(1);  // the device that holds it: only closes
    EXPECT_FALSE(ui.isVisible());
    sync();
    EXPECT_TRUE(controls().empty());
    // Back to the PC: the device leaves with room 0 and is let go, the window
    // returns at once.
    ui.show();
    offer({int(kA), int(kB)}, false);
    choose(0);
    EXPECT_EQ(1, exited.count());
    EXPECT_FALSE(s->isR7Meeting());
    EXPECT_TRUE(ui.isConfirmed());
    EXPECT_TRUE(ui.isPcChosen());
    ASSERT_TRUE(waitFor([&] { return controls().size() >= 2; }));
    EXPECT_EQ((std::vector<Request>{{"exit", kA, "", 0}, {"drop", kA, "", 0}}), controls());
    sync();  // the leave's answer is in before the next step
    // To another device: leave, then ask for the new one.
    s->setR7Control(kA);
    s->setR7Meeting(kA);
    const size_t before = controls().size();
    ui.show();
    offer({int(kA), int(kB)}, false);
    choose(2);
    ASSERT_TRUE(waitFor([&] { return controls().size() >= before + 3; }));
    const std::vector<Request> all = controls();
    EXPECT_EQ((std::vector<Request>{{"exit", kA, "", 0}, {"drop", kA, "", 0}, {"control", kB, "", 0}}),
              std::vector<Request>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()));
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
