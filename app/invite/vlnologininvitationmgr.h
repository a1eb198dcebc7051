// VlNoLoginInvitationMgr: manager of the VlNoLoginInvitationWin window (context property); until
// the invitations issue lands, its document is a titled window.
//
// Thread: the UI thread.
#pragma once

#include "shell/vlquickwinmgr.h"

class VlNoLoginInvitationMgr : public VlQuickWinMgr {
    Q_OBJECT
public:
    static VlNoLoginInvitationMgr* createInstance();
    static VlNoLoginInvitationMgr* getInstance();
    // Does nothing when there is no instance.
    static void destroyInstance();
    ~VlNoLoginInvitationMgr() override;

    void onHidden() override { emit noLoginInvitationClose(); }
    void createWindow() override;

signals:
    // The window was hidden (closed by the user or the program).
    void noLoginInvitationClose();

private:
    explicit VlNoLoginInvitationMgr(QObject* parent = nullptr);
};
