// VlChoseSharingScreenMgr: manager of the VlChoseSharingScreenWin window (context property); until
// the in-meeting tools issue lands, its document is a titled window.
//
// Thread: the UI thread.
#pragma once

#include "shell/vlquickwinmgr.h"

class ChoseSharingScreenImpl;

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
    // The picker's view-model: its selectScreenIndex reports the choice.
    ChoseSharingScreenImpl* getImpl() const { return m_impl; }

private:
    explicit VlChoseSharingScreenMgr(QObject* parent = nullptr);
    ChoseSharingScreenImpl* m_impl;
};
