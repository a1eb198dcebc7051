// VlChoseSharingScreenMgr: manager of the VlChoseSharingScreenWin window (context property); until
// the in-meeting tools issue lands, its document is a titled window.
//
// Thread: the UI thread.
#pragma once

#include "shell/vlquickwinmgr.h"

class VlChoseSharingScreenMgr : public VlQuickWinMgr {
    Q_OBJECT
public:
    static VlChoseSharingScreenMgr* createInstance();
    static VlChoseSharingScreenMgr* getInstance();
    // Does nothing when there is no instance.
    static void destroyInstance();
    ~VlChoseSharingScreenMgr() override;

    void onHidden() override {}
    void createWindow() override;

private:
    explicit VlChoseSharingScreenMgr(QObject* parent = nullptr);
};
