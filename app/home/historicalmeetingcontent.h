// HistoricalMeetingContent: the past meeting shown on the right of the
// past-meeting window: a copy of its record, the totals of its three tabs
// and the rows of attendees, invited users and chat messages.
//
// Thread: the UI thread.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

// Only pointers to these types appear here, so declarations are enough; code that calls into the
// models includes their headers itself.
class AttendeesListModel;
class InviterListModel;
class MsgListModel;
class MeetingInfo;

// HistoricalMeetingInfoImpl fills this object in two steps. Choosing a meeting copies its record
// at once; the totals and rows follow separately as the first page of each tab arrives, so for a
// while they can still belong to the meeting shown before.
class HistoricalMeetingContent : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString theme READ theme WRITE setTheme NOTIFY themeChanged)
    Q_PROPERTY(QString day READ day WRITE setDay NOTIFY dayChanged)
    Q_PROPERTY(QString time READ time WRITE setTime NOTIFY timeChanged)
    Q_PROPERTY(QString content READ content WRITE setContent NOTIFY contentChanged)
    Q_PROPERTY(QDateTime startTime READ startTime WRITE setStartTime NOTIFY startTimeChanged)
    Q_PROPERTY(QDateTime endTime READ endTime WRITE setEndTime NOTIFY endTimeChanged)
    Q_PROPERTY(int attendeesCount READ attendeesCount WRITE setAttendeesCount NOTIFY attendeesCountChanged)
    Q_PROPERTY(int inviterCount READ inviterCount WRITE setInviterCount NOTIFY inviterCountChanged)
    Q_PROPERTY(int msgCount READ msgCount WRITE setMsgCount NOTIFY msgCountChanged)
    Q_PROPERTY(int durationMin READ durationMin WRITE setDurationMin NOTIFY durationMinChanged)
    Q_PROPERTY(MeetingInfo* meetingInfo READ meetingInfo WRITE setMeetingInfo NOTIFY meetingInfoChanged)
public:
    explicit HistoricalMeetingContent(QObject* parent = nullptr);
    ~HistoricalMeetingContent() override;

    QString theme() const { return m_theme; }
    QString day() const { return m_day; }
    QString time() const { return m_time; }
    QString content() const { return m_content; }
    QDateTime startTime() const { return m_startTime; }
    QDateTime endTime() const { return m_endTime; }
    int attendeesCount() const { return m_attendeesCount; }
    int inviterCount() const { return m_inviterCount; }
    int msgCount() const { return m_msgCount; }
    int durationMin() const { return m_durationMin; }
    // Returns the same object for the whole life of the content; only the values in it change.
    MeetingInfo* meetingInfo() const { return m_meetingInfo; }

    // Every setter stores and announces, changed or not.
    void setTheme(const QString& value);
    void setDay(const QString& value);
    void setTime(const QString& value);
    void setContent(const QString& value);
    void setStartTime(const QDateTime& value);
    void setEndTime(const QDateTime& value);
    // Takes the total the server reports, not the number of rows loaded: with 75 attendees and a
    // first page of 30 rows, this is 75.
    void setAttendeesCount(int value);
    void setInviterCount(int value);
    void setMsgCount(int value);
    void setDurationMin(int value);
    // Copies the meeting into the content's own record (null: nothing).
    void setMeetingInfo(MeetingInfo* info);

    // The three models have this object as parent, so QML does not take ownership of what these
    // calls return.
    Q_INVOKABLE AttendeesListModel* attendeesModel() const { return m_attendees; }
    Q_INVOKABLE InviterListModel* inviterModel() const { return m_inviters; }
    Q_INVOKABLE MsgListModel* msgModel() const { return m_msgs; }

signals:
    void themeChanged(QString str);
    void dayChanged(QString str);
    void timeChanged(QString str);
    void contentChanged(QString str);
    void startTimeChanged(QDateTime time);
    void endTimeChanged(QDateTime time);
    void attendeesCountChanged(int val);
    void inviterCountChanged(int val);
    void msgCountChanged(int val);
    void durationMinChanged(int val);
    // Carries the same pointer each time, so a receiver has to read the fields again instead of
    // comparing pointers.
    void meetingInfoChanged(MeetingInfo* info);

private:
    QString m_theme;
    QString m_day;
    QString m_time;
    QString m_content;
    QDateTime m_startTime;
    QDateTime m_endTime;
    // The totals stay 0 until a first page has been answered.
    int m_attendeesCount = 0;
    int m_inviterCount = 0;
    int m_msgCount = 0;
    int m_durationMin = 0;
    MeetingInfo* m_meetingInfo;  // child
    // Like the record, the models are children created in the constructor and not replaced later,
    // so a view may keep the pointer as long as the content lives.
    AttendeesListModel* m_attendees;
    InviterListModel* m_inviters;
    MsgListModel* m_msgs;
};
