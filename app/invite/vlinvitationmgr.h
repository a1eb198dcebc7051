// VlInvitationMgr: manager of the VlInvitationWin window (context property); until
// the invitations issue lands, its document is a titled window.
//
// Thread: the UI thread.
#pragma once

#include "shell/vlquickwinmgr.h"

class VlInvitationMgr : public VlQuickWinMgr {
    Q_OBJECT
public:
    static VlInvitationMgr* createInstance();
    static VlInvitationMgr* getInstance();
    // Does nothing when there is no instance.
    static void destroyInstance();
    ~VlInvitationMgr() override;

    void onHidden() override {}
    void createWindow() override;

private:
    explicit VlInvitationMgr(QObject* parent = nullptr);
};
