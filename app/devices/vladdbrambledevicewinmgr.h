// VlAddBrambleDeviceWinMgr: manager of the VlAddBrambleDeviceWin window (context property); until
// the device management issue lands, its document is a titled window.
//
// Thread: the UI thread.
#pragma once

#include "shell/vlquickwinmgr.h"

class VlAddBrambleDeviceWinMgr : public VlQuickWinMgr {
    Q_OBJECT
public:
    static VlAddBrambleDeviceWinMgr* createInstance();
    static VlAddBrambleDeviceWinMgr* getInstance();
    // Does nothing when there is no instance.
    static void destroyInstance();
    ~VlAddBrambleDeviceWinMgr() override;

    void onHidden() override {}
    void createWindow() override;

private:
    explicit VlAddBrambleDeviceWinMgr(QObject* parent = nullptr);
};
