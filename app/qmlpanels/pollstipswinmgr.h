// PollsTipsWinMgr: manager of the PollsTipsWin window (context property); until
// the in-meeting panels issue lands, its document is a titled window.
//
// Thread: the UI thread.
#pragma once

#include "shell/vlquickwinmgr.h"

class PollsTipsWinMgr : public VlQuickWinMgr {
    Q_OBJECT
public:
    static PollsTipsWinMgr* createInstance();
    static PollsTipsWinMgr* getInstance();
    // Does nothing when there is no instance.
    static void destroyInstance();
    ~PollsTipsWinMgr() override;

    void onHidden() override {}
    void createWindow() override;

private:
    explicit PollsTipsWinMgr(QObject* parent = nullptr);
};
