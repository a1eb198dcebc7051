// The tray follows the device window: My devices is not offered while that
// window is shown.
#include <QAction>
#include <QMetaObject>

#include "../support/eventwait.h"
#include "devices/vlbrambledevicewinmgr.h"
#include "qmlfixture.h"
#include "top/systemimpl.h"
#include "top/vlsystemtray.h"

namespace {

class TrayWindowsTest : public QmlSingletonsTest {};

TEST_F(TrayWindowsTest, MyDevicesIsOffWhileTheDeviceWindowShows) {
    makeEngine();
    VLSystemTray tray;
    tray.init();
    QAction* devices = tray.action(VLSystemTray::MyDevices);
    ASSERT_NE(devices, nullptr);
    EXPECT_TRUE(devices->isEnabled());

    // The tray's command opens the device window; while it shows, My
    // devices is not offered; once it reports itself hidden, it is again.
    SystemImpl system;
    system.showBrambleDevices();
    VlBrambleDeviceWinMgr* mgr = VlBrambleDeviceWinMgr::getInstance();
    EXPECT_FALSE(mgr->isPlaceholder());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return mgr->showState(); }, 10000));
    EXPECT_FALSE(devices->isEnabled());
    mgr->setShowState(false);
    EXPECT_TRUE(devices->isEnabled());
}

}  // namespace
