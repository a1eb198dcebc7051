// VlInvitationMgr: manager of the VlInvitationWin window (context property); until
// the invitations issue lands, its document is a titled window.
//
// Thread: the UI thread.
#pragma once

#include "shell/vlquickwinmgr.h"

class VlInvitationMgr : public VlQuickWinMgr {
    Q_OBJECT
    Q_PROPERTY(uint roomId READ roomId WRITE setRoomId NOTIFY roomIdChanged)
public:
    static VlInvitationMgr* createInstance();
    static VlInvitationMgr* getInstance();
    // Does nothing when there is no instance.
    static void destroyInstance();
    ~VlInvitationMgr() override;

    uint roomId() const { return m_roomId; }
    // The meeting to invite to; announces every call.
    void setRoomId(uint roomId);
    void onHidden() override { emit invitationClose(); }
    void createWindow() override;

signals:
    void roomIdChanged(uint roomId);
    // The window was hidden (closed by the user or the program).
    void invitationClose();

private:
    explicit VlInvitationMgr(QObject* parent = nullptr);
    uint m_roomId = 0;
};
