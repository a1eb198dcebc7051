// ScheduleMeetingImpl: the logic of the schedule form (QML type, one per
// form). Keeps the start and end as date texts and rows of the manager's hour
// and minute lists, works out the default start in a zone, checks the entries
// and sends the add or update request. Times are converted at the instant,
// so offsets are right on both sides of a daylight-saving change.
//
// Thread: the UI thread; wrapper results arrive queued.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariant>

class MeetingInfo;
class ScheduleMeetingNotificationModel;
class ScheduleMeetingImplPrivate;

class ScheduleMeetingImpl : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString startDate READ startDate WRITE setStartDate NOTIFY startDateChanged)
    Q_PROPERTY(QString endDate READ endDate WRITE setEndDate NOTIFY endDateChanged)
    Q_PROPERTY(int startHourIndex READ startHourIndex WRITE setStartHourIndex NOTIFY startHourIndexChanged)
    Q_PROPERTY(int startMinutesIndex READ startMinutesIndex WRITE setStartMinutesIndex NOTIFY startMinutesIndexChanged)
    Q_PROPERTY(int endHourIndex READ endHourIndex WRITE setEndHourIndex NOTIFY endHourIndexChanged)
    Q_PROPERTY(int endMinutesIndex READ endMinutesIndex WRITE setEndMinutesIndex NOTIFY endMinutesIndexChanged)
    Q_PROPERTY(int ianaIdIndex READ ianaIdIndex WRITE setIanaIdIndex NOTIFY ianaIdIndexChanged)
    Q_PROPERTY(bool loading READ loading WRITE setLoading NOTIFY loadingChanged)
    Q_PROPERTY(int addToCalendarType READ addToCalendarType WRITE setAddToCalendarType NOTIFY addToCalendarTypeChanged)
    Q_PROPERTY(int notificationIndex READ notificationIndex WRITE setNotificationIndex NOTIFY notificationIndexChanged)
    Q_PROPERTY(int durationMin READ durationMin WRITE setDurationMin NOTIFY durationMinChanged)
public:
    explicit ScheduleMeetingImpl(QObject* parent = nullptr);
    ~ScheduleMeetingImpl() override;

    QString startDate() const;
    QString endDate() const;
    int startHourIndex() const;
    int startMinutesIndex() const;
    int endHourIndex() const;
    int endMinutesIndex() const;
    int ianaIdIndex() const;
    bool loading() const;
    int addToCalendarType() const;
    int notificationIndex() const;
    int durationMin() const;

    // These announce only a change.
    void setStartDate(const QString& startDate);
    void setEndDate(const QString& endDate);
    void setStartHourIndex(int index);
    void setStartMinutesIndex(int index);
    void setEndHourIndex(int index);
    void setEndMinutesIndex(int index);
    void setIanaIdIndex(int ianaIdIndex);
    void setLoading(bool loading);
    // These announce every call.
    void setAddToCalendarType(int nType);
    void setNotificationIndex(int nIndex);
    void setDurationMin(int min);

    // nRoomId 0: a new meeting starting at the next half hour in the
    // computer's zone. Otherwise the meeting's times shown in its zone.
    Q_INVOKABLE bool initMeetingTime(qulonglong nRoomId, const QString& strTimeZoneCode, const QDateTime& dtStartTime,
                                     const QDateTime& dtEndTime);
    // Resets the start to the next half hour in the zone of that row.
    Q_INVOKABLE bool updateTimeToTimeZone(int nIndex);
    // Start and end as "yyyy-MM-dd HH:mm" wall-clock times in the zone.
    // False when refused (a message was emitted, or the description is too
    // long) or nothing could be sent.
    Q_INVOKABLE bool commit(const QString& strMeetingName, const QString& strStartTime, const QString& strEndTime,
                            const QString& strTimeZoneIana, const QString& strMeetingDesc, MeetingInfo* meetingInfo);
    Q_INVOKABLE ScheduleMeetingNotificationModel* notificatioModel() const;

signals:
    void startDateChanged(QString startDate);
    void endDateChanged(QString endDate);
    void startHourIndexChanged(int index);
    void startMinutesIndexChanged(int index);
    void endHourIndexChanged(int index);
    void endMinutesIndexChanged(int index);
    void ianaIdIndexChanged(int ianaIdIndex);
    void loadingChanged(bool loading);
    void addToCalendarTypeChanged(int nType);
    void notificationIndexChanged(int nIndex);
    void durationMinChanged(int min);
    void sigErrorMsg(QString strErrorMsg);
    void sigHttpSuccessed();

public slots:
    void slotScheduleMeetingResult(int nResult, QVariant varInfo);
    void slotMeetingUpdateResult(int nResult, QVariant varInfo);

private:
    friend class ScheduleMeetingImplPrivate;
    ScheduleMeetingImplPrivate* d;
};
