// RecurringMeetingDetailWinMgr: manager of the recurring-meeting detail
// window (context property O_RecurringMeetingDetailWinMgr). Holds the
// meeting's number, id and host and tells the shown window when to reload.
// Reacts to notices only while the window is shown.
//
// Thread: the UI thread.
#pragma once

#include <QString>

#include "Im.Base.pb.h"
#include "Im.User.pb.h"
#include "shell/meetingrecords.h"
#include "shell/vlquickwinmgr.h"

class RecurringMeetingDetailWinMgr : public VlQuickWinMgr {
    Q_OBJECT
    Q_PROPERTY(QString roomNo READ roomNo WRITE setRoomNo NOTIFY roomNoChanged)
    Q_PROPERTY(QString chairman READ chairman WRITE setChairman NOTIFY chairmanChanged)
    Q_PROPERTY(uint roomId READ roomId WRITE setRoomId NOTIFY roomIdChanged)
public:
    static RecurringMeetingDetailWinMgr* createInstance();
    static RecurringMeetingDetailWinMgr* getInstance();
    // Does nothing when there is no instance.
    static void destroyInstance();
    ~RecurringMeetingDetailWinMgr() override;

    QString roomNo() const { return m_roomNo; }
    void setRoomNo(const QString& roomNo);  // announces only a change
    QString chairman() const { return m_chairman; }
    void setChairman(const QString& chairman);  // announces every call
    uint roomId() const { return m_roomId; }
    void setRoomId(uint roomId);  // announces every call
    // Host, then id, then number.
    void setMeeting(const QString& roomNo, uint roomId, const QString& chairman);

    void onHidden() override;
    void createWindow() override;

public slots:
    void refresh(MeetingStopResponse resp);
    void refreshEx(bool sucess, Im::Base::MsgType msgType, Im::User::Meeting2Info meeting2Info);
    bool forceRefresh(QString strRoomNo, uint nRoomId);
    void slotCancelRepeateMeeting(uint nRoomId);

signals:
    void roomNoChanged(QString str);
    void chairmanChanged(QString str);
    void roomIdChanged(uint rId);
    void signalRefresh(QString strRoomNo);
    void signalCancelRepeat(uint roomId);

private:
    explicit RecurringMeetingDetailWinMgr(QObject* parent = nullptr);
    QString m_roomNo;
    QString m_chairman;
    uint m_roomId = 0;
};
