// The meeting window's device button and device-mode answers: the device
// service down, the chooser closing, failed device switches, and the audio
// arrow following the device's audio lists.
#include "devices/meetingstator.h"
#include "devices/r7bizservice.h"
#include "meeting/microphonechooseui.h"
#include "meetinguifixture.h"
#include "tools/meetingtoolbar.h"
#include "widgets/vlpushbutton.h"
#include "widgets/vltoast.h"

// With the device service down the button says so and stays usable; the
// chooser's close always leaves it enabled in state 0.
TEST_F(MeetingUiTest, DeviceButtonWithTheServiceDown) {
    renewWindow();
    MeetingToolbar toolbar;
    window->setMeetingToolbar(&toolbar);
    VLPushButton* button = toolbar.getR7Btn();
    // Shown, or waiting behind a toast still on screen.
    const int before =
        VLToast::getInstance()->visibleCount(window.get()) + VLToast::getInstance()->waitingCount(window.get());
    window->R7BtnClicked();
    EXPECT_EQ(VLToast::getInstance()->visibleCount(window.get()) + VLToast::getInstance()->waitingCount(window.get()),
              before + 1);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->qssState(), 0);

    button->setEnabled(false);
    button->setQssState(1);
    window->slot_r7StartMeetingUIClosed();
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->qssState(), 0);

    for (auto answer :
         {+[](MeetingUI* w) { w->slot_r7joinMeeting(true, 42); },
          +[](MeetingUI* w) { w->slot_server_lostR7Control(42); }, +[](MeetingUI* w) { w->slot_getR7ControlBack(); }}) {
        button->setEnabled(false);
        answer(window.get());
        EXPECT_TRUE(button->isEnabled());
    }
    window->setMeetingToolbar(nullptr);
}

// A failed device camera or microphone switch is told; success is silent.
TEST_F(MeetingUiTest, FailedDeviceSwitchesAreTold) {
    // Shown or waiting behind a toast still on screen.
    auto toasts = [this] {
        return VLToast::getInstance()->visibleCount(window.get()) + VLToast::getInstance()->waitingCount(window.get());
    };
    const int before = toasts();
    window->onR7CameraOpen(42, true);
    window->onR7MicrophoneOpen(true);
    EXPECT_EQ(toasts(), before);
    window->onR7MicrophoneOpen(false);
    EXPECT_EQ(toasts(), before + 1);
    window->onR7CameraOpen(42, false);
    EXPECT_EQ(toasts(), before + 2);
}

// A device with at most one microphone and one speaker hides the audio
// arrow and closes the chooser; more shows the arrow unless a telephone is
// bound.
TEST_F(MeetingUiTest, AudioArrowFollowsTheDevicesLists) {
    container.addUser(7, 2, 0, true);
    enterDeviceMeeting();
    MicrophoneChooseUI chooser;
    window->initPopUpDialog(nullptr, &chooser);
    struct Case {
        QVector<int> mics, speakers;
        bool bound;
        bool arrow;
    } cases[] = {
        {{0}, {0}, false, false}, {{0, 2}, {0}, false, true}, {{0}, {0, 1}, true, false}, {{}, {}, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mics.size() * 10 + c.speakers.size());
        RoomUserInfo local = container.user(7);
        local.BindTerminal = c.bound ? 1 : 0;
        container.modify(local);
        chooser.show();
        R7::R7DeviceInfoList list;
        list.mics = c.mics;
        list.speakers = c.speakers;
        MeetingStator::getInstance()->slot_getR7DeviceInfoList(list);
        window->slot_flushR7DeviceInfo();
        EXPECT_EQ(!form()->audioArrowBtn->isHidden(), c.arrow);
        // Only lists of at most one entry close the chooser.
        EXPECT_EQ(chooser.isVisible(), c.mics.size() > 1 || c.speakers.size() > 1);
    }
    window->initPopUpDialog(nullptr, nullptr);
}

// A device added during the meeting brings the hidden device button back,
// only for a valid device in the right state.
TEST_F(MeetingUiTest, AnAddedDeviceShowsTheDeviceButton) {
    renewWindow();
    MeetingToolbar toolbar;
    window->setMeetingToolbar(&toolbar);
    const struct {
        bool state, valid, shown;
    } cases[] = {{true, false, false}, {false, true, false}, {false, false, false}, {true, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.state << c.valid);
        toolbar.getR7Btn()->hide();
        emit R7::R7BizService::getInstance()->signal_deviceAdded(42, c.state, c.valid);
        EXPECT_EQ(!toolbar.getR7Btn()->isHidden(), c.shown);
    }
    window->setMeetingToolbar(nullptr);
}
