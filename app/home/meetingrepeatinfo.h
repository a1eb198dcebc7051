// MeetingRepeatInfo: the repeat rule of a recurring meeting as QML reads it
// (frequency, interval, weekdays, day of month or ordinal weekday, month).
//
// Thread: the UI thread.
#pragma once

#include <QList>
#include <QObject>
#include <QVariantList>

class MeetingRepeatInfo : public QObject {
    Q_OBJECT
    Q_PROPERTY(int freq READ freq WRITE setFreq NOTIFY freqChanged)
    Q_PROPERTY(int interval READ interval WRITE setInterval NOTIFY intervalChanged)
    Q_PROPERTY(QVariantList byday READ byday WRITE setByday NOTIFY bydayChanged)
    Q_PROPERTY(int monthRepeatType READ monthRepeatType WRITE setMonthRepeatType NOTIFY monthRepeatTypeChanged)
    Q_PROPERTY(int bymonthday READ bymonthday WRITE setBymonthday NOTIFY bymonthdayChanged)
    Q_PROPERTY(int monthWeekNo READ monthWeekNo WRITE setMonthWeekNo NOTIFY monthWeekNoChanged)
    Q_PROPERTY(int monthWeekday READ monthWeekday WRITE setMonthWeekday NOTIFY monthWeekdayChanged)
    Q_PROPERTY(int bymonth READ bymonth WRITE setBymonth NOTIFY bymonthChanged)
public:
    enum Freq { DAILY = 0, WEEKLY = 1, MONTHLY = 2, YEARLY = 3 };
    Q_ENUM(Freq)

    explicit MeetingRepeatInfo(QObject* parent = nullptr);
    ~MeetingRepeatInfo() override;

    int freq() const { return m_freq; }
    int interval() const { return m_interval; }
    // One flag per weekday, index 0 Sunday.
    QVariantList byday() const { return m_byday; }
    // 0: on a day of the month; otherwise on an ordinal weekday.
    int monthRepeatType() const { return m_monthRepeatType; }
    int bymonthday() const { return m_bymonthday; }
    int monthWeekNo() const { return m_monthWeekNo; }
    int monthWeekday() const { return m_monthWeekday; }
    int bymonth() const { return m_bymonth; }

    // Each announces only a change.
    void setFreq(int freq);
    void setInterval(int interval);
    void setByday(const QVariantList& byday);
    void setMonthRepeatType(int type);
    void setBymonthday(int day);
    void setMonthWeekNo(int weekNo);
    void setMonthWeekday(int weekday);
    void setBymonth(int month);

signals:
    void freqChanged();
    void intervalChanged();
    void bydayChanged();
    void monthRepeatTypeChanged();
    void bymonthdayChanged();
    void monthWeekNoChanged();
    void monthWeekdayChanged();
    void bymonthChanged();

private:
    int m_freq = DAILY;
    int m_interval = 1;
    QVariantList m_byday;
    int m_monthRepeatType = 0;
    int m_bymonthday = 1;
    int m_monthWeekNo = 1;
    int m_monthWeekday = 0;
    int m_bymonth = 1;
};
