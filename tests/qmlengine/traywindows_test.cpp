// The tray follows the device window: My devices is not offered while that
// window is open, however it was opened or closed.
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

    // Opened as the tray's command opens it.
    SystemImpl system;
    system.showBrambleDevices();
    QQuickWindow* win = window("VlBrambleDeviceWin");
    ASSERT_NE(win, nullptr);
    EXPECT_TRUE(win->isVisible());
    EXPECT_FALSE(devices->isEnabled());

    // Closed from its title bar.
    ASSERT_TRUE(QMetaObject::invokeMethod(win, "preClose"));
    EXPECT_FALSE(win->isVisible());
    EXPECT_TRUE(devices->isEnabled());

    // Opened again, then closed by the program.
    VlBrambleDeviceWinMgr* mgr = VlBrambleDeviceWinMgr::getInstance();
    mgr->show();
    EXPECT_FALSE(devices->isEnabled());
    mgr->immediateClose();
    EXPECT_FALSE(win->isVisible());
    EXPECT_TRUE(devices->isEnabled());
}

}  // namespace
