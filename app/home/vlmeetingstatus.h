// VlMeetingStatus: whether the user is in a meeting, as the home windows see
// it (context property O_vlMeetingStatus). The meeting-entry issue sets it.
//
// Thread: the UI thread.
#pragma once

#include <QObject>

class VlMeetingStatus : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isInMeeting READ isInMeeting NOTIFY isInMeetingChanged)
    Q_PROPERTY(bool meetingUIStatus READ meetingUIStatus NOTIFY meetingUIStatusChanged)
    Q_PROPERTY(int meetingType READ meetingType NOTIFY meetingTypeChanged)
public:
    static VlMeetingStatus* createInstance();
    static VlMeetingStatus* getInstance();
    // Does nothing when there is no instance.
    static void destroyInstance();
    ~VlMeetingStatus() override;

    bool isInMeeting() const { return m_inMeeting; }
    // True while a meeting may be started or joined.
    bool meetingUIStatus() const { return m_meetingUiStatus; }
    int meetingType() const { return m_meetingType; }

    // Each announces only a change.
    void setInMeeting(bool inMeeting);
    void setMeetingUIStatus(bool status);
    void setMeetingType(int type);

signals:
    void isInMeetingChanged();
    void meetingUIStatusChanged();
    void meetingTypeChanged();

private:
    explicit VlMeetingStatus(QObject* parent = nullptr);
    bool m_inMeeting = false;
    bool m_meetingUiStatus = true;
    int m_meetingType = 0;
};
