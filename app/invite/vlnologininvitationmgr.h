// VlNoLoginInvitationMgr: manager of the guest's invitation window (context
// property O_NoLoginInvitationMgr): the room it serves, and closing or
// reloading the window when that meeting stops or changes.
//
// Thread: the UI thread.
#pragma once

#include "Im.Base.pb.h"
#include "Im.User.pb.h"
#include "shell/meetingrecords.h"
#include "shell/vlquickwinmgr.h"

class VlNoLoginInvitationMgr : public VlQuickWinMgr {
    Q_OBJECT
    Q_PROPERTY(uint roomId READ roomId WRITE setRoomId NOTIFY roomIdChanged)
public:
    static VlNoLoginInvitationMgr* createInstance();
    static VlNoLoginInvitationMgr* getInstance();
    // Does nothing when there is no instance.
    static void destroyInstance();
    ~VlNoLoginInvitationMgr() override;

    uint roomId() const { return m_roomId; }
    // Announces every call, also an unchanged id.
    void setRoomId(uint roomId);
    void onHidden() override;
    void createWindow() override;

public slots:
    void slotMeetingStopResponse(MeetingStopResponse resp);
    void slotRecvMeetingMsg(bool sucess, Im::Base::MsgType msgType, Im::User::Meeting2Info meeting2Info);

signals:
    void roomIdChanged(uint roomId);
    // The window has been hidden.
    void noLoginInvitationClose();

private:
    explicit VlNoLoginInvitationMgr(QObject* parent = nullptr);
    uint m_roomId = 0;
};
