// MeetingInfo: one meeting as the home window's lists and windows hold it:
// number, title, host, planned and real times, recurrence. Every setter
// signals only a change. Lists keep copies; assignment copies through the
// setters so bound views follow.
//
// Thread: the UI thread.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <memory>

#include "rest/httpapimeetinginfo.h"

class MeetingRepeatInfo;

// One meeting of a list, records or detail reply.
using HttpApiRoomInfo = HttpApiMeetingInfo;

class MeetingInfo : public QObject {
    Q_OBJECT
    Q_PROPERTY(uint roomId READ roomId WRITE setRoomId NOTIFY roomIdChanged)
    Q_PROPERTY(qulonglong userId READ userId WRITE setUserId NOTIFY userIdChanged)
    // 1 running; in the past list 3 for a meeting that was never held.
    Q_PROPERTY(int meetingStatus READ meetingStatus WRITE setMeetingStatus NOTIFY meetingStatusChanged)
    Q_PROPERTY(QString num READ num WRITE setNum NOTIFY numChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QString desc READ desc WRITE setDesc NOTIFY descChanged)
    Q_PROPERTY(QString host READ host WRITE setHost NOTIFY hostChanged)
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(QString timeZone READ timeZone WRITE setTimeZone NOTIFY timeZoneChanged)
    Q_PROPERTY(QDateTime hopeStartTime READ hopeStartTime WRITE setHopeStartTime NOTIFY hopeStartTimeChanged)
    Q_PROPERTY(QDateTime hopeEndTime READ hopeEndTime WRITE setHopeEndTime NOTIFY hopeEndTimeChanged)
    Q_PROPERTY(QDateTime startTime READ startTime WRITE setStartTime NOTIFY startTimeChanged)
    Q_PROPERTY(QDateTime endTime READ endTime WRITE setEndTime NOTIFY endTimeChanged)
    Q_PROPERTY(bool isRepeat READ isRepeat WRITE setIsRepeat NOTIFY isRepeatChanged)
    // Writing copies the given rule into the owned one; the pointer stays.
    Q_PROPERTY(MeetingRepeatInfo* repeatRule READ repeatRule WRITE setRepeatRule NOTIFY repeatRuleChanged)
    Q_PROPERTY(bool isHostMeeting READ isHostMeeting WRITE setIsHostMeeting NOTIFY isHostMeetingChanged)
    Q_PROPERTY(GroupByStatus groupByStatus READ groupByStatus WRITE setGroupByStatus NOTIFY groupByStatusChanged)
public:
    // The group the lists file the meeting under.
    enum GroupByStatus { GBS_Ongoing = 0, GBS_Schedule = 1, GBS_Historial = 2 };
    Q_ENUM(GroupByStatus)

    explicit MeetingInfo(QObject* parent = nullptr);
    // Copies every value; the copy has no parent and a rule of its own.
    MeetingInfo(const MeetingInfo& other);
    // Through the setters (and the rule's own copy), so changes signal.
    MeetingInfo& operator=(const MeetingInfo& other);
    ~MeetingInfo() override;

    uint roomId() const { return m_roomId; }
    qulonglong userId() const { return m_userId; }
    int meetingStatus() const { return m_meetingStatus; }
    QString num() const { return m_num; }
    QString title() const { return m_title; }
    QString desc() const { return m_desc; }
    QString host() const { return m_host; }
    QString url() const { return m_url; }
    QString timeZone() const { return m_timeZone; }
    QDateTime hopeStartTime() const { return m_hopeStartTime; }
    QDateTime hopeEndTime() const { return m_hopeEndTime; }
    QDateTime startTime() const { return m_startTime; }
    QDateTime endTime() const { return m_endTime; }
    bool isRepeat() const { return m_isRepeat; }
    MeetingRepeatInfo* repeatRule() const { return m_repeatRule; }
    bool isHostMeeting() const { return m_isHostMeeting; }
    GroupByStatus groupByStatus() const { return m_groupByStatus; }

    void setRoomId(uint roomId);
    void setUserId(qulonglong userId);
    void setMeetingStatus(int meetingStatus);
    void setNum(const QString& num);
    void setTitle(const QString& title);
    void setDesc(const QString& desc);
    void setHost(const QString& host);
    void setUrl(const QString& url);
    void setTimeZone(const QString& timeZone);
    void setHopeStartTime(const QDateTime& time);
    void setHopeEndTime(const QDateTime& time);
    void setStartTime(const QDateTime& time);
    void setEndTime(const QDateTime& time);
    void setIsRepeat(bool isRepeat);
    // These three signal on every assignment, changed or not.
    void setRepeatRule(MeetingRepeatInfo* repeatRule);
    void setIsHostMeeting(bool isHostMeeting);
    void setGroupByStatus(GroupByStatus groupByStatus);

    // Fills every value from a server record: times from Unix seconds, the
    // host flag against the signed-in user (left alone while nobody is), the
    // group from the status (left alone for an unknown one), the rule when it
    // repeats.
    void loadFromDetail(const HttpApiRoomInfo& detail);

    // Unix seconds of a time value; 0 for an unset time.
    static qulonglong unixSeconds(const QDateTime& time);

signals:
    void roomIdChanged(uint roomId);
    void userIdChanged(qulonglong userId);
    void meetingStatusChanged(int meetingStatus);
    void numChanged(QString num);
    void titleChanged(QString title);
    void descChanged(QString desc);
    void hostChanged(QString host);
    void urlChanged(QString url);
    void timeZoneChanged(QString timeZone);
    void hopeStartTimeChanged(QDateTime hopeStartTime);
    void hopeEndTimeChanged(QDateTime hopeEndTime);
    void startTimeChanged(QDateTime startTime);
    void endTimeChanged(QDateTime endTime);
    void isRepeatChanged(bool isRepeat);
    void repeatRuleChanged(MeetingRepeatInfo* repeatRule);
    void groupByStatusChanged(MeetingInfo::GroupByStatus group);
    void isHostMeetingChanged(bool isHostMeeting);

private:
    uint m_roomId = 0;
    qulonglong m_userId = 0;
    int m_meetingStatus = 0;
    QString m_num;
    QString m_title;
    QString m_desc;
    QString m_host;
    QString m_url;
    QString m_timeZone;
    QDateTime m_hopeStartTime;
    QDateTime m_hopeEndTime;
    QDateTime m_startTime;
    QDateTime m_endTime;
    bool m_isRepeat = false;
    MeetingRepeatInfo* m_repeatRule;  // child
    bool m_isHostMeeting = false;
    GroupByStatus m_groupByStatus = GBS_Schedule;
};

// A new MeetingInfo (no parent) filled from the record.
std::unique_ptr<MeetingInfo> meetingInfoFromDetail(const HttpApiRoomInfo& detail);
