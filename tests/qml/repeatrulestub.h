// A meeting repeat rule with the fields the recurrence texts read, for the
// QML tests (registered as VlImpl's MeetingRepeatInfo).
#pragma once

#include <QObject>
#include <QVariantList>

class RepeatRuleStub : public QObject {
    Q_OBJECT
    Q_PROPERTY(int freq MEMBER m_freq)
    Q_PROPERTY(int interval MEMBER m_interval)
    Q_PROPERTY(QVariantList byday MEMBER m_byday)
    Q_PROPERTY(int monthRepeatType MEMBER m_monthRepeatType)
    Q_PROPERTY(int bymonthday MEMBER m_bymonthday)
    Q_PROPERTY(int monthWeekNo MEMBER m_monthWeekNo)
    Q_PROPERTY(int monthWeekday MEMBER m_monthWeekday)
    Q_PROPERTY(int bymonth MEMBER m_bymonth)

public:
    enum Freq { NONE, DAILY, WEEKLY, MONTHLY, YEARLY };
    Q_ENUM(Freq)

    explicit RepeatRuleStub(QObject* parent = nullptr) : QObject(parent) {}

private:
    int m_freq = NONE;
    int m_interval = 1;
    QVariantList m_byday;
    int m_monthRepeatType = 0;
    int m_bymonthday = 0;
    int m_monthWeekNo = 1;
    int m_monthWeekday = 0;
    int m_bymonth = 0;
};
