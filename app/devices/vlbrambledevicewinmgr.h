// VlBrambleDeviceWinMgr: manager of the VlBrambleDeviceWin window (context property); until
// the device management issue lands, its document is a titled window. It tells
// the signal hub when the window shows and hides (sig_r7DeviceShowed), so the
// tray does not offer My devices while the window is open.
//
// Thread: the UI thread.
#pragma once

#include "shell/vlquickwinmgr.h"

class VlBrambleDeviceWinMgr : public VlQuickWinMgr {
    Q_OBJECT
public:
    static VlBrambleDeviceWinMgr* createInstance();
    static VlBrambleDeviceWinMgr* getInstance();
    // Does nothing when there is no instance.
    static void destroyInstance();
    ~VlBrambleDeviceWinMgr() override;

    void onShown() override;
    void onHidden() override;
    void createWindow() override;

private:
    explicit VlBrambleDeviceWinMgr(QObject* parent = nullptr);
};
