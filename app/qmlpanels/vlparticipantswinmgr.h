// VlParticipantsWinMgr: manager of the VlParticipantsWin window (context property); until
// the in-meeting panels issue lands, its document is a titled window.
//
// Thread: the UI thread.
#pragma once

#include "shell/vlquickwinmgr.h"

class VlParticipantsWinMgr : public VlQuickWinMgr {
    Q_OBJECT
public:
    static VlParticipantsWinMgr* createInstance();
    static VlParticipantsWinMgr* getInstance();
    // Does nothing when there is no instance.
    static void destroyInstance();
    ~VlParticipantsWinMgr() override;

    void onHidden() override {}
    void createWindow() override;

private:
    explicit VlParticipantsWinMgr(QObject* parent = nullptr);
};
