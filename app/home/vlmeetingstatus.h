// VlMeetingStatus: the state of the running meeting that QML (context
// property O_vlMeetingStatus) and widgets read. The meeting entry and the
// meeting window set it; each setter stores its value and emits the
// property's change signal.
//
// Thread: the UI thread.
#pragma once

#include <QObject>
#include <QString>

class VlMeetingStatus : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isInMeeting READ isInMeeting WRITE setIsInMeeting NOTIFY isInMeetingChanged)
    Q_PROPERTY(uint curRoomId READ curRoomId WRITE setCurRoomId NOTIFY curRoomIdChanged)
    Q_PROPERTY(QString curRoomNo READ curRoomNo WRITE setCurRoomNo NOTIFY curRoomNoChanged)
    Q_PROPERTY(qulonglong hostUserId READ hostUserId WRITE setHostUserId NOTIFY hostUserIdChanged)
    Q_PROPERTY(bool isR7Meeting READ isR7Meeting WRITE setIsR7Meeting NOTIFY isR7MeetingChanged)
    // True while a meeting may be started or joined.
    Q_PROPERTY(bool meetingUIStatus READ meetingUIStatus WRITE setMeetingUIStatus NOTIFY meetingUIStatusChanged)
    Q_PROPERTY(int meetingType READ meetingType WRITE setMeetingType NOTIFY meetingTypeChanged)
public:
    static VlMeetingStatus* createInstance();
    // The instance, or null before createInstance.
    static VlMeetingStatus* getInstance();
    // Does nothing when there is no instance.
    static void destroyInstance();
    ~VlMeetingStatus() override;

    bool isInMeeting() const { return m_isInMeeting; }
    uint curRoomId() const { return m_curRoomId; }
    QString curRoomNo() const { return m_curRoomNo; }
    qulonglong hostUserId() const { return m_hostUserId; }
    bool isR7Meeting() const { return m_isR7Meeting; }
    bool meetingUIStatus() const { return m_meetingUIStatus; }
    int meetingType() const { return m_meetingType; }
    bool isHost() const { return m_isHost; }
    bool isPresenter() const { return m_isPresenter; }
    bool isTerminalBound() const { return m_isTerminalBound; }

    void setIsInMeeting(bool inMeeting);
    void setCurRoomId(uint roomId);
    void setCurRoomNo(const QString& roomNo);
    void setHostUserId(qulonglong userId);
    void setIsR7Meeting(bool r7Meeting);
    void setMeetingUIStatus(bool status);
    void setMeetingType(int type);
    void setIsHost(bool host);
    void setIsPresenter(bool presenter);
    void setIsTerminalBound(bool bound);
    // Not in a meeting: no room, no host, no roles.
    void reset();

signals:
    void isInMeetingChanged();
    void curRoomIdChanged();
    void curRoomNoChanged();
    void hostUserIdChanged();
    void isR7MeetingChanged();
    void meetingUIStatusChanged();
    void meetingTypeChanged();
    void isHostChanged();
    void isPresenterChanged();
    void isTerminalBoundChanged();

private:
    explicit VlMeetingStatus(QObject* parent = nullptr);
    bool m_isInMeeting = false;
    uint m_curRoomId = 0;
    QString m_curRoomNo;
    qulonglong m_hostUserId = 0;
    bool m_isR7Meeting = false;
    bool m_meetingUIStatus = true;
    int m_meetingType = 0;
    bool m_isHost = false;
    bool m_isPresenter = false;
    bool m_isTerminalBound = false;
};
