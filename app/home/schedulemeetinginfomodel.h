// ScheduleMeetingInfoModel: a plain record of one scheduled meeting for
// QML; every setter stores and announces, also an unchanged value.
//
// Thread: the UI thread.
#pragma once

#include <QObject>
#include <QString>

// Holds values only: it loads nothing, checks nothing and derives no field from another, so
// whoever fills it must keep the fields consistent. Nothing ties the setters to an order.
class ScheduleMeetingInfoModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(long roomId READ roomId WRITE setRoomId NOTIFY roomIdChanged)
    Q_PROPERTY(long userId READ userId WRITE setUserId NOTIFY userIdChanged)
    Q_PROPERTY(long meetingStatus READ meetingStatus WRITE setMeetingStatus NOTIFY meetingStatusChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QString num READ num WRITE setNum NOTIFY numChanged)
    Q_PROPERTY(QString host READ host WRITE setHost NOTIFY hostChanged)
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(QString desc READ desc WRITE setDesc NOTIFY descChanged)
    Q_PROPERTY(QString startTime READ startTime WRITE setStartTime NOTIFY startTimeChanged)
    Q_PROPERTY(QString endTime READ endTime WRITE setEndTime NOTIFY endTimeChanged)
public:
    // A parent owns the record in the usual QObject way; without one, the creator has to see to
    // its deletion.
    explicit ScheduleMeetingInfoModel(QObject* parent = nullptr);
    ~ScheduleMeetingInfoModel() override;

    // Getters return the stored member directly and strings by value, so a caller's copy does not
    // follow later changes; listen to the signal for those.
    long roomId() const { return m_roomId; }
    void setRoomId(long value);
    long userId() const { return m_userId; }
    void setUserId(long value);
    long meetingStatus() const { return m_meetingStatus; }
    void setMeetingStatus(long value);
    QString title() const { return m_title; }
    void setTitle(const QString& value);
    QString num() const { return m_num; }
    void setNum(const QString& value);
    QString host() const { return m_host; }
    void setHost(const QString& value);
    QString url() const { return m_url; }
    void setUrl(const QString& value);
    QString desc() const { return m_desc; }
    void setDesc(const QString& value);
    QString startTime() const { return m_startTime; }
    void setStartTime(const QString& value);
    QString endTime() const { return m_endTime; }
    void setEndTime(const QString& value);

signals:
    // Each signal carries the new value, which equals what the getter returns at the time of the
    // emit.
    void roomIdChanged(long roomId);
    void userIdChanged(long userId);
    void meetingStatusChanged(long meetingStatus);
    void titleChanged(QString str);
    void numChanged(QString str);
    void hostChanged(QString str);
    void urlChanged(QString str);
    void descChanged(QString str);
    void startTimeChanged(QString str);
    void endTimeChanged(QString str);

private:
    // Numbers start at 0 and texts empty, so a fresh record cannot be told from one set to these
    // values. The range is that of the platform's long: 32 bits on Windows, 64 on 64-bit Linux and
    // macOS.
    long m_roomId = 0;
    long m_userId = 0;
    long m_meetingStatus = 0;
    QString m_title;
    QString m_num;
    QString m_host;
    QString m_url;
    QString m_desc;
    // Kept as ready text; the class neither parses nor formats it, so zone and format are the
    // caller's choice.
    QString m_startTime;
    QString m_endTime;
};
