// VlScheduleMeetingWinMgr: manager of the schedule window (context property
// O_vlScheduleMeetingWinMgr). Holds the meeting being edited (0: a new one)
// and the form's three choice lists, filled once at start-up. IM meeting
// notices about the edited meeting reload or close the window.
//
// Thread: the UI thread.
#pragma once

#include "Im.Base.pb.h"
#include "Im.User.pb.h"
#include "shell/vlquickwinmgr.h"

class ScheduleMeetingTimeModel;

class VlScheduleMeetingWinMgr : public VlQuickWinMgr {
    Q_OBJECT
    Q_PROPERTY(qulonglong roomId READ roomId WRITE setRoomId NOTIFY roomIdChanged)
public:
    static VlScheduleMeetingWinMgr* createInstance();
    static VlScheduleMeetingWinMgr* getInstance();
    // Does nothing when there is no instance.
    static void destroyInstance();
    ~VlScheduleMeetingWinMgr() override;

    qulonglong roomId() const { return m_roomId; }
    // 0 for a new meeting; announces only a change.
    void setRoomId(qulonglong roomId);

    // Zones of the shipped table that this computer knows, in table order,
    // then "00".."23" and "00".."59". Called once, after the set of
    // available zone ids is built.
    void fillModels();

    Q_INVOKABLE ScheduleMeetingTimeModel* timeZoneModel() const { return m_timeZoneModel; }
    Q_INVOKABLE ScheduleMeetingTimeModel* hourModel() const { return m_hourModel; }
    Q_INVOKABLE ScheduleMeetingTimeModel* minutesModel() const { return m_minutesModel; }

    void onHidden() override {}
    void createWindow() override;

signals:
    void roomIdChanged(qulonglong roomId);
    // The edited meeting was changed elsewhere; the form reloads it.
    void meetingInfoChanged(qulonglong roomId);

public slots:
    void slotRecvMeetingMsg(bool sucess, Im::Base::MsgType msgType, Im::User::Meeting2Info meeting2Info);

private:
    explicit VlScheduleMeetingWinMgr(QObject* parent = nullptr);
    qulonglong m_roomId = 0;
    ScheduleMeetingTimeModel* m_timeZoneModel;  // children
    ScheduleMeetingTimeModel* m_hourModel;
    ScheduleMeetingTimeModel* m_minutesModel;
};
