// VlScheduleMeetingDetailMgr: manager of the scheduled-meeting detail window
// (context property O_ScheduleMeetingDetailMgr). Holds the room id of the
// meeting shown and closes or reloads the window when the server or the
// program reports a change of that meeting. The meeting-list manager must
// exist before this one is created.
//
// Thread: the UI thread.
#pragma once

#include "Im.Base.pb.h"
#include "Im.User.pb.h"
#include "shell/meetingrecords.h"
#include "shell/vlquickwinmgr.h"

class VlScheduleMeetingDetailMgr : public VlQuickWinMgr {
    Q_OBJECT
    Q_PROPERTY(uint roomId READ roomId WRITE setRoomId NOTIFY roomIdChanged)
public:
    static VlScheduleMeetingDetailMgr* createInstance();
    static VlScheduleMeetingDetailMgr* getInstance();
    // Does nothing when there is no instance.
    static void destroyInstance();
    ~VlScheduleMeetingDetailMgr() override;

    uint roomId() const { return m_roomId; }
    // Announces every call, also an unchanged id, so that the window reloads.
    void setRoomId(uint roomId);
    // Reloads the shown window of this room; always true.
    bool refreshIfShowing(uint roomId);
    void onHidden() override;
    void createWindow() override;

public slots:
    void slotMeetingStopResponse(MeetingStopResponse resp);
    void slotRecvMeetingMsg(bool sucess, Im::Base::MsgType msgType, Im::User::Meeting2Info meeting2Info);
    void slotCancelMeeting(uint nRoomId);
    void slotRefuseMeeting(uint nRoomId);

signals:
    void roomIdChanged(uint roomId);

private:
    explicit VlScheduleMeetingDetailMgr(QObject* parent = nullptr);
    uint m_roomId = 0;
};
