// VlInvitationMgr: manager of the meeting invitation window (context property
// O_InvitationMgr): the room whose invitations it shows, and closing or
// reloading the window when that meeting stops or changes.
//
// Thread: the UI thread.
#pragma once

#include "Im.Base.pb.h"
#include "Im.User.pb.h"
#include "shell/meetingrecords.h"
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
    // The meeting to invite to; announces every call, also an unchanged id,
    // so that the window reloads and returns to its first page.
    void setRoomId(uint roomId);
    void onHidden() override;
    void createWindow() override;

public slots:
    void slotMeetingStopResponse(MeetingStopResponse resp);
    void slotRecvMeetingMsg(bool sucess, Im::Base::MsgType msgType, Im::User::Meeting2Info meeting2Info);

signals:
    void roomIdChanged(uint roomId);
    // The window has been hidden.
    void invitationClose();

private:
    explicit VlInvitationMgr(QObject* parent = nullptr);
    uint m_roomId = 0;
};
