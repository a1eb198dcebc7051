// The device choice that the meeting controller runs before a start or join:
// the free-device query, the dialog in a nested event loop, and what ends it.
#include "entry/r7devicechooser.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include "entry/r7checkui.h"
#include "entry/r7startmeetingui.h"
#include "r7testsupport.h"

using namespace r7test;

namespace {

struct ChoiceCase {
    const char* name;
    bool querySent;  // the channel takes the free-device query
    // Run inside the dialog's loop: what the service or the user does.
    std::function<void(R7StartMeetingUI&)> act;
    bool goesOn;
    bool shown;
};

class DeviceChoice : public R7Fixture, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(DeviceChoice, EndsAsTheDialogAnswers) {
    const ChoiceCase& c = GetParam();
    R7StartMeetingUI dialog;
    manager.setR7StartMeetingUi(&dialog);
    channel.sendOk = c.querySent;
    bool shown = false;
    QTimer::singleShot(0, &dialog, [&] {
        shown = dialog.isVisible();
        if (c.act) c.act(dialog);
    });
    EXPECT_EQ(c.goesOn, R7DeviceChooser::choose(&dialog));
    if (!c.querySent) {
        QCoreApplication::processEvents();  // the timer above, outside any choice
        EXPECT_TRUE(channel.requests.empty());
    } else {
        ASSERT_FALSE(channel.requests.empty());
        EXPECT_EQ((Request{"free", 0, {}, 1}), channel.requests.front());
    }
    EXPECT_EQ(c.shown, shown);
    EXPECT_FALSE(dialog.isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Table, DeviceChoice,
    ::testing::Values(
        // The service cannot be asked: the meeting runs here, no dialog.
        ChoiceCase{"QueryNotSent", false, {}, true, false},
        // No free device at a start: the dialog confirms this PC by itself.
        ChoiceCase{"NoFreeDeviceConfirmsThePc", true,
                   [](R7StartMeetingUI&) { emit R7::R7BizService::getInstance()->signal_localFreeR7Device({}, true); },
                   true, true},
        ChoiceCase{"CancelGivesUp", true, [](R7StartMeetingUI& d) { d.findChild<QPushButton*>("cancelBtn")->click(); },
                   false, true},
        // Another window closing the dialog sends no answer, yet ends the
        // choice as given up (it used to wait for ever).
        ChoiceCase{"ClosedByOther", true, [](R7StartMeetingUI& d) { d.closeByOther(); }, false, true},
        // Confirmed before the device list came: the dialog just closes.
        ChoiceCase{"ConfirmBeforeTheList", true,
                   [](R7StartMeetingUI& d) { d.findChild<QPushButton*>("confirmBtn")->click(); }, false, true},
        // A device that asks for its check code: the chooser closes for the
        // check-code dialog, the choice goes on and the code's answer counts.
        ChoiceCase{"CheckCodeStepKeepsTheChoice", true,
                   [](R7StartMeetingUI& d) {
                       R7::R7DeviceInfo device;
                       device.r7id = 123456789;
                       emit R7::R7BizService::getInstance()->signal_localFreeR7Device({device}, true);
                       auto* list = d.findChild<QListWidget*>("listWidget");
                       list->setCurrentRow(1);
                       d.findChild<QPushButton*>("confirmBtn")->click();
                       R7::User::GetR7ControlRsp askCode;
                       askCode.set_state(R7::Base::R7_STATE_FREE);
                       emit R7::R7BizService::getInstance()->signal_getR7Control(123456789, true, askCode);
                       QTimer::singleShot(0, &d, [&d] {
                           // Still choosing, with the check-code dialog up.
                           if (!d.checkUi()->isVisible()) return;
                           R7::User::GetR7ControlRsp granted;
                           emit R7::R7BizService::getInstance()->signal_getR7Control(123456789, true, granted);
                       });
                   },
                   true, true}),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) { return info.param.name; });

}  // namespace
