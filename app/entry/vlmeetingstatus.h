// VlMeetingStatus: the current meeting as QML and widgets read it: whether a
// meeting runs, its room id and number, the host, whether a Bramble device
// holds it and whether the meeting window may be shown.
//
// Thread: the UI thread.
#pragma once

#include <QObject>
#include <QString>

class VlMeetingStatus : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isInMeeting READ isInMeeting WRITE setIsInMeeting NOTIFY isInMeetingChanged)
    Q_PROPERTY(quint32 curRoomId READ curRoomId WRITE setCurRoomId NOTIFY curRoomIdChanged)
    Q_PROPERTY(QString curRoomNo READ curRoomNo WRITE setCurRoomNo NOTIFY curRoomNoChanged)
    Q_PROPERTY(qulonglong hostUserId READ hostUserId WRITE setHostUserId NOTIFY hostUserIdChanged)
    Q_PROPERTY(bool isR7Meeting READ isR7Meeting WRITE setIsR7Meeting NOTIFY isR7MeetingChanged)
    Q_PROPERTY(bool meetingUIStatus READ meetingUIStatus WRITE setMeetingUIStatus NOTIFY meetingUIStatusChanged)
public:
    static VlMeetingStatus* getInstance();

    bool isInMeeting() const { return m_isInMeeting; }
    quint32 curRoomId() const { return m_curRoomId; }
    QString curRoomNo() const { return m_curRoomNo; }
    qulonglong hostUserId() const { return m_hostUserId; }
    bool isR7Meeting() const { return m_isR7Meeting; }
    bool meetingUIStatus() const { return m_meetingUIStatus; }
    bool isHost() const { return m_isHost; }
    bool isPresenter() const { return m_isPresenter; }
    bool isTerminalBinding() const { return m_isTerminalBinding; }

    void setIsInMeeting(bool value);
    void setCurRoomId(quint32 value);
    void setCurRoomNo(const QString& value);
    void setHostUserId(qulonglong value);
    // Emits its change signal every time.
    void setIsR7Meeting(bool value);
    void setMeetingUIStatus(bool value);
    // Not in a meeting, room 0, no number, no host; host, presenter and
    // terminal-binding flags false.
    void reset();

signals:
    void isInMeetingChanged();
    void curRoomIdChanged();
    void curRoomNoChanged();
    void hostUserIdChanged();
    void isR7MeetingChanged();
    void meetingUIStatusChanged();

private:
    VlMeetingStatus() = default;
    bool m_isInMeeting = false;
    quint32 m_curRoomId = 0;
    QString m_curRoomNo;
    qulonglong m_hostUserId = 0;
    bool m_isR7Meeting = false;
    bool m_meetingUIStatus = true;
    bool m_isHost = false;
    bool m_isPresenter = false;
    bool m_isTerminalBinding = false;
};
