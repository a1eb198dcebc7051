// The device choice that the meeting controller runs before a start or join:
// the free-device query, the dialog in a nested event loop, and what ends it.
#include "entry/r7devicechooser.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "../support/eventwait.h"
#include "entry/r7checkui.h"
#include "entry/r7startmeetingui.h"
#include "r7testsupport.h"

using namespace r7test;

namespace {

struct ChoiceCase {
    const char* name;
    std::vector<int> localDevices;  // the Hardware table's devices (none: nothing to ask)
    int stateA;                     // device A's state at the server
    // Run inside the dialog's loop: what the user does.
    std::function<void(R7StartMeetingUI&)> act;
    bool goesOn;
    bool shown;
};

class DeviceChoice : public R7Fixture, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(DeviceChoice, EndsAsTheDialogAnswers) {
    const ChoiceCase& c = GetParam();
    setLocalDevices(c.localDevices);
    peer().device(kA)->state = c.stateA;
    R7StartMeetingUI dialog;
    manager.setR7StartMeetingUi(&dialog);
    bool shown = false;
    QTimer::singleShot(0, &dialog, [&] {
        shown = dialog.isVisible();
        if (c.act) c.act(dialog);
    });
    EXPECT_EQ(c.goesOn, R7DeviceChooser::choose(&dialog));
    if (c.localDevices.empty()) {
        QCoreApplication::processEvents();  // the timer above, outside any choice
        sync();
        EXPECT_TRUE(sent().empty());
    } else {
        ASSERT_TRUE(waitSent(1));
        EXPECT_EQ((Request{"info", kA, {}, 0}), sent().front());
    }
    EXPECT_EQ(c.shown, shown);
    EXPECT_FALSE(dialog.isVisible());
}

// Waits inside the dialog's loop (the user looks before acting).
void waitUntil(const std::function<bool()>& done) { ASSERT_TRUE(testsupport::WaitUntil(done, 10000)); }

INSTANTIATE_TEST_SUITE_P(
    Table, DeviceChoice,
    ::testing::Values(
        // No local device to ask: the meeting runs here, no dialog.
        ChoiceCase{"NoLocalDevice", {}, 1, {}, true, false},
        // No free device at a start (the only one is in a meeting): the
        // dialog confirms this PC by itself.
        ChoiceCase{"NoFreeDeviceConfirmsThePc", {int(kA)}, 3, {}, true, true},
        ChoiceCase{"CancelGivesUp",
                   {int(kA)},
                   1,
                   [](R7StartMeetingUI& d) { d.findChild<QPushButton*>("cancelBtn")->click(); },
                   false,
                   true},
        // Another window closing the dialog sends no answer, yet ends the
        // choice as given up (it used to wait for ever).
        ChoiceCase{"ClosedByOther", {int(kA)}, 1, [](R7StartMeetingUI& d) { d.closeByOther(); }, false, true},
        // Confirmed before the device list came: the dialog just closes.
        ChoiceCase{"ConfirmBeforeTheList",
                   {int(kA)},
                   1,
                   [](R7StartMeetingUI& d) { d.findChild<QPushButton*>("confirmBtn")->click(); },
                   false,
                   true},
        // A device that asks for its check code: the chooser closes for the
        // check-code dialog, the choice goes on and the code's answer counts.
        ChoiceCase{"CheckCodeStepKeepsTheChoice",
                   {int(kA)},
                   1,
                   [](R7StartMeetingUI& d) {
                       auto* list = d.findChild<QListWidget*>("listWidget");
                       waitUntil([list] { return list->count() == 2; });
                       list->setCurrentRow(1);
                       d.findChild<QPushButton*>("confirmBtn")->click();
                       // Still choosing, with the check-code dialog up.
                       waitUntil([&d] { return d.checkUi()->isVisible(); });
                       QTest::keyClicks(d.checkUi()->findChild<QLineEdit*>("lineEdit"), QStringLiteral("1234"));
                       d.checkUi()->findChild<QPushButton*>("confirmBtn")->click();
                   },
                   true,
                   true}),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) { return info.param.name; });

}  // namespace
