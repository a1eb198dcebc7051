// MeetingRepeatInfo: the recurrence rule of one meeting, as QML reads and the
// schedule form edits it. Converts to and from the REST client's record and
// writes the iCalendar RRULE line of the calendar exports.
//
// Thread: the UI thread.
#pragma once

#include <QObject>
#include <QString>
#include <QVector>
#include <memory>

#include "rest/httpapimeetinginfo.h"

// The REST client's plain record of a rule (frequency, interval, weekday map,
// month and day of month).
using RepeatRuleData = HttpApiRepeatRule;

class MeetingRepeatInfoPrivate;

class MeetingRepeatInfo : public QObject {
    Q_OBJECT
    Q_PROPERTY(MeetingFreq freq READ freq WRITE setFreq NOTIFY freqChanged)
    Q_PROPERTY(int interval READ interval WRITE setInterval NOTIFY intervalChanged)
    Q_PROPERTY(QVector<bool> byday READ byday WRITE setByday NOTIFY bydayChanged)
    Q_PROPERTY(int monthRepeatType READ monthRepeatType WRITE setMonthRepeatType NOTIFY monthRepeatTypeChanged)
    Q_PROPERTY(int bymonth READ bymonth WRITE setBymonth NOTIFY bymonthChanged)
    Q_PROPERTY(int bymonthday READ bymonthday WRITE setBymonthday NOTIFY bymonthdayChanged)
    Q_PROPERTY(int monthWeekNo READ monthWeekNo WRITE setMonthWeekNo NOTIFY monthWeekNoChanged)
    Q_PROPERTY(int monthWeekday READ monthWeekday WRITE setMonthWeekday NOTIFY monthWeekdayChanged)

public:
    // Fixed type: a value set from outside the four stays defined until rejected.
    enum MeetingFreq : int { DAILY = 0, WEEKLY = 1, MONTHLY = 2, YEARLY = 3 };
    Q_ENUM(MeetingFreq)
    enum MeetingWeek { SU = 0, MO = 1, TU = 2, WE = 3, TH = 4, FR = 5, SA = 6 };
    Q_ENUM(MeetingWeek)

    explicit MeetingRepeatInfo(QObject* parent = nullptr);
    ~MeetingRepeatInfo() override;

    // Copies every field through its setter, so each changed field signals.
    MeetingRepeatInfo& operator=(const MeetingRepeatInfo& other);

    MeetingFreq freq() const;
    int interval() const;
    // One flag per weekday, indexed by MeetingWeek (0 Sunday).
    QVector<bool> byday() const;
    // Monthly: 0 on the same day of the month, 1 on the same weekday of the
    // same week of the month.
    int monthRepeatType() const;
    int bymonth() const;
    int bymonthday() const;
    // 1 to 4, or -1 for the last week.
    int monthWeekNo() const;
    int monthWeekday() const;

    // Each stores and signals only a change.
    void setFreq(MeetingFreq freq);
    void setInterval(int interval);
    void setByday(const QVector<bool>& byday);
    void setMonthRepeatType(int monthRepeatType);
    void setBymonth(int bymonth);
    void setBymonthday(int bymonthday);
    void setMonthWeekNo(int monthWeekNo);
    void setMonthWeekday(int monthWeekday);

    // The iCalendar line "RRULE:...". A monthly rule by weekday writes the
    // week in BYDAY ("BYDAY=-1FR") when weekNoInByDay is set, else BYDAY with
    // the day alone plus BYSETPOS. Values outside their range are left out.
    QString toString(bool weekNoInByDay) const;
    RepeatRuleData toRepeatRule() const;
    // Takes the rule of a server record; out-of-range values are logged and
    // dropped (an interval below 1 becomes 1).
    void fromRepeatRule(const RepeatRuleData& rule);

signals:
    void freqChanged(MeetingRepeatInfo::MeetingFreq freq);
    void intervalChanged(int interval);
    void bydayChanged(QVector<bool> byday);
    void monthRepeatTypeChanged(int monthRepeatType);
    void bymonthChanged(int bymonth);
    void bymonthdayChanged(int bymonthday);
    void monthWeekNoChanged(int monthWeekNo);
    void monthWeekdayChanged(int monthWeekday);

private:
    QString buildString(bool weekNoInByDay) const;

    std::unique_ptr<MeetingRepeatInfoPrivate> m_d;
};
