// VlHistoricalMeetingInfoMgr: manager of the past-meeting window (context
// property O_HisMeetingMgr). It holds the room and the past meeting the
// window is to show and tells a shown window when to reload its room.
//
// Thread: the UI thread.
#pragma once

#include <QString>

#include "Im.Base.pb.h"
#include "Im.User.pb.h"
#include "shell/meetingrecords.h"
#include "shell/vlquickwinmgr.h"

class MeetingInfo;

class VlHistoricalMeetingInfoMgr : public VlQuickWinMgr {
    Q_OBJECT
    Q_PROPERTY(QString roomNo READ roomNo WRITE setRoomNo NOTIFY roomNoChanged)
    Q_PROPERTY(QString chairman READ chairman WRITE setChairman NOTIFY chairmanChanged)
    Q_PROPERTY(uint roomId READ roomId WRITE setRoomId NOTIFY roomIdChanged)
public:
    static VlHistoricalMeetingInfoMgr* createInstance();
    static VlHistoricalMeetingInfoMgr* getInstance();
    // Does nothing when there is no instance.
    static void destroyInstance();
    ~VlHistoricalMeetingInfoMgr() override;

    QString roomNo() const { return m_roomNo; }
    QString chairman() const { return m_chairman; }
    uint roomId() const { return m_roomId; }
    // Announces only a change.
    void setRoomNo(const QString& roomNo);
    // Announce every call.
    void setChairman(const QString& chairman);
    void setRoomId(uint roomId);
    // Keeps a copy of the past meeting, then sets chairman, roomId and
    // roomNo from it (null: nothing).
    void setMeetingInfo(MeetingInfo* info);
    // The record last handed to setMeetingInfo.
    const MeetingInfo* meetingInfo() const { return m_meetingInfo; }

    void onHidden() override;
    void createWindow() override;

public slots:
    // Reload a shown window of this room.
    void refresh(MeetingStopResponse resp);
    void refreshEx(bool sucess, Im::Base::MsgType msgType, Im::User::Meeting2Info meeting2Info);
    bool forceRefresh(QString strRoomNo, uint nRoomId);

signals:
    void roomNoChanged(QString str);
    void chairmanChanged(QString str);
    void roomIdChanged(uint rId);
    void signalRefresh(QString strRoomNo);

private:
    explicit VlHistoricalMeetingInfoMgr(QObject* parent = nullptr);

    QString m_roomNo;
    QString m_chairman;
    MeetingInfo* m_meetingInfo;  // child
    uint m_roomId = 0;
};
