// VlMeetingStatus: the state of the meeting the user is in, which QML
// (context property O_vlMeetingStatus), the meeting lists and widgets read.
// The meeting entry flow, the meeting window and the device code write it.
// Most setters store and emit on every call; hostUserId, meetingAccessId and
// isBindTerminal emit only a change.
//
// Thread: the UI thread.
#pragma once

#include <QObject>
#include <QString>

class VlMeetingStatus : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isInMeeting READ isInMeeting WRITE setIsInMeeting NOTIFY isInMeetingChanged)
    Q_PROPERTY(uint hostUserId READ hostUserId WRITE setHostUserId NOTIFY hostUserIdChanged)
    Q_PROPERTY(uint curRoomId READ curRoomId WRITE setCurRoomId NOTIFY curRoomIdChanged)
    Q_PROPERTY(QString curRoomNo READ curRoomNo WRITE setCurRoomNo NOTIFY curRoomNoChanged)
    Q_PROPERTY(bool isMarking READ isMarking WRITE setIsMarking NOTIFY isMarkingChanged)
    // 0 normal, 1 sharing with the whiteboard flag set, 2 sharing the screen.
    Q_PROPERTY(int meetingType READ meetingType WRITE setMeetingType NOTIFY meetingTypeChanged)
    // True while no meeting window runs: the home buttons are enabled.
    Q_PROPERTY(bool meetingUIStatus READ meetingUIStatus WRITE setMeetingUIStatus NOTIFY meetingUIStatusChanged)
    Q_PROPERTY(bool isR7Meeting READ isR7Meeting WRITE setIsR7Meeting NOTIFY isR7MeetingChanged)
    Q_PROPERTY(bool isHost READ isHost WRITE setIsHost NOTIFY isHostChanged)
    Q_PROPERTY(bool isPresenter READ isPresenter WRITE setIsPresenter NOTIFY isPresenterChanged)
    Q_PROPERTY(int meetingAccessId READ meetingAccessId WRITE setMeetingAccessId NOTIFY meetingAccessIdChanged)
    Q_PROPERTY(bool isBindTerminal READ isBindTerminal WRITE setIsBindTerminal NOTIFY isBindTerminalChanged)
public:
    static VlMeetingStatus* createInstance();
    // The instance, or null before createInstance.
    static VlMeetingStatus* getInstance();
    // Does nothing when there is no instance.
    static void destroyInstance();
    ~VlMeetingStatus() override;

    bool isInMeeting() const { return m_isInMeeting; }
    uint hostUserId() const { return m_hostUserId; }
    uint curRoomId() const { return m_curRoomId; }
    QString curRoomNo() const { return m_curRoomNo; }
    bool isMarking() const { return m_isMarking; }
    int meetingType() const { return m_meetingType; }
    bool meetingUIStatus() const { return m_meetingUIStatus; }
    bool isR7Meeting() const { return m_isR7Meeting; }
    bool isHost() const { return m_isHost; }
    bool isPresenter() const { return m_isPresenter; }
    int meetingAccessId() const { return m_meetingAccessId; }
    bool isBindTerminal() const { return m_isBindTerminal; }

    void setIsInMeeting(bool inMeeting);
    void setHostUserId(uint hostUserId);
    void setCurRoomId(uint roomId);
    void setCurRoomNo(const QString& roomNo);
    void setIsMarking(bool isMarking);
    void setMeetingType(int type);
    void setMeetingUIStatus(bool status);
    void setIsR7Meeting(bool r7Meeting);
    void setIsHost(bool isHost);
    void setIsPresenter(bool isPre);
    void setMeetingAccessId(int meetingAccessId);
    void setIsBindTerminal(bool isBindTerminal);
    // Left the meeting: not in one, no room, no host, no roles. Sharing mode,
    // the window flag, the device flag and the access id stay.
    void reset();

signals:
    void isInMeetingChanged(bool inMeeting);
    void hostUserIdChanged(uint hostUserId);
    void curRoomIdChanged(uint roomId);
    void curRoomNoChanged(QString roomNo);
    void isMarkingChanged(bool isMarking);
    void meetingTypeChanged(int type);
    void meetingUIStatusChanged(bool status);
    void isR7MeetingChanged(bool r7Meeting);
    void isHostChanged(bool isHost);
    void isPresenterChanged(bool isPre);
    void meetingAccessIdChanged(int meetingAccessId);
    void isBindTerminalChanged(bool isBindTerminal);

private:
    explicit VlMeetingStatus(QObject* parent = nullptr);
    bool m_isInMeeting = false;
    uint m_hostUserId = 0;
    uint m_curRoomId = 0;
    QString m_curRoomNo;
    bool m_isMarking = false;
    int m_meetingType = 0;
    bool m_meetingUIStatus = true;
    bool m_isR7Meeting = false;
    bool m_isHost = false;
    bool m_isPresenter = false;
    int m_meetingAccessId = 0;
    bool m_isBindTerminal = false;
};
