// The meeting and the user's own Bramble devices: entering a meeting asks the
// device service about them, and the meeting window's device button shows
// while the user has any.
#include <QSignalSpy>
#include <algorithm>

#include "../support/eventwait.h"
#include "meeting/meetingui.h"
#include "r7testsupport.h"
#include "tools/meetingtoolbar.h"
#include "widgets/vlpushbutton.h"

using namespace r7test;

namespace {

class MeetingDevicesTest : public R7Fixture {
protected:
    void TearDown() override {
        if (manager.isMeetingInited()) manager.releaseMeeting();
        R7Fixture::TearDown();
    }
};

}  // namespace

// Entering a meeting with the service up asks it about each of the user's
// devices, and the answer lists them.
TEST_F(MeetingDevicesTest, EnteringAMeetingAsksAboutTheUsersDevices) {
    setLocalDevices({int(kA), int(kB)});
    // Building the meeting window can take longer than a query's time-out
    // (sanitizer builds): the answers must still count.
    holdTimers();
    QSignalSpy answered(service(), &R7::R7BizService::signal_localR7Device);
    manager.SetContainer(&container);
    manager.initMeeting();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return answered.count() == 1; }, 10000));
    QVector<uint64_t> known;
    for (const R7::R7DeviceInfo& d : answered.at(0).at(0).value<QVector<R7::R7DeviceInfo>>()) known << d.r7id;
    std::sort(known.begin(), known.end());
    EXPECT_EQ(known, (QVector<uint64_t>{kA, kB}));
}

// The device button of the meeting toolbar: shown while the user has a
// device of its own, when the toolbar is handed in, when a device is
// deleted and when the meeting number is shown again; hidden with the
// meeting number.
TEST_F(MeetingDevicesTest, TheDeviceButtonShowsWhileTheUserHasDevices) {
    const struct {
        std::vector<int> devices;
        bool shown;
    } cases[] = {{{}, false}, {{int(kA)}, true}, {{int(kA), int(kB)}, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.devices.size());
        setLocalDevices(c.devices);
        MeetingUI window;
        MeetingToolbar toolbar;
        VLPushButton* button = toolbar.getR7Btn();
        button->setVisible(!c.shown);
        window.setMeetingToolbar(&toolbar);
        EXPECT_EQ(!button->isHidden(), c.shown);
        button->setVisible(!c.shown);
        window.slot_deviceDeleted(kB);
        EXPECT_EQ(!button->isHidden(), c.shown);
        window.showMeetingId(false);
        EXPECT_TRUE(button->isHidden());
        window.showMeetingId(true);
        EXPECT_EQ(!button->isHidden(), c.shown);
        window.setMeetingToolbar(nullptr);
    }
}
