// The tray follows the device window: My devices is not offered while that
// window is shown.
#include <QAction>
#include <QMetaObject>

#include "devices/vlbrambledevicewinmgr.h"
#include "qmlfixture.h"
#include "shell/systemimpl.h"
#include "shell/vlsystemtray.h"

namespace {

class TrayWindowsTest : public QmlSingletonsTest {};

TEST_F(TrayWindowsTest, MyDevicesIsOffWhileTheDeviceWindowShows) {
    makeEngine();
    VLSystemTray tray;
    tray.init();
    QAction* devices = tray.action(VLSystemTray::MyDevices);
    ASSERT_NE(devices, nullptr);
    EXPECT_TRUE(devices->isEnabled());

    // The device window has no content yet: the tray's command leaves it
    // closed, and My devices stays offered.
    SystemImpl system;
    system.showBrambleDevices();
    VlBrambleDeviceWinMgr* mgr = VlBrambleDeviceWinMgr::getInstance();
    EXPECT_TRUE(mgr->isPlaceholder());
    EXPECT_FALSE(mgr->showState());
    EXPECT_TRUE(devices->isEnabled());

    // While the window reports itself shown, My devices is not offered; once
    // it reports itself hidden, it is again.
    mgr->setShowState(true);
    EXPECT_FALSE(devices->isEnabled());
    mgr->setShowState(false);
    EXPECT_TRUE(devices->isEnabled());
}

}  // namespace
