// VlChoseSharingScreenMgr: manager of the screen picker window (context
// property O_ChoseShringScreenMgr); its impl grabs the screens and reports
// the confirmed one.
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
    Q_INVOKABLE ChoseSharingScreenImpl* getImpl() const { return m_impl; }

private:
    explicit VlChoseSharingScreenMgr(QObject* parent = nullptr);
    ChoseSharingScreenImpl* m_impl;
};
