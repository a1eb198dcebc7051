#include "im/meetingrepeatinfo.h"

#include <QDebug>
#include <QStringList>
#include <exception>

#include "shell/logcategories.h"

namespace {

const char* const kFreqNames[] = {"DAILY", "WEEKLY", "MONTHLY", "YEARLY"};
const char* const kDayCodes[] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};
// Longest month lengths; 29 for February, which has that day in leap years.
const int kMonthDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

bool validFreq(int freq) { return freq >= MeetingRepeatInfo::DAILY && freq <= MeetingRepeatInfo::YEARLY; }
bool validWeekday(int day) { return day >= MeetingRepeatInfo::SU && day <= MeetingRepeatInfo::SA; }
// Week of the month: 1 to 4, or -1 for the last; 0 names no week.
bool validWeekNo(int week) { return week == -1 || (week >= 1 && week <= 4); }
bool validMonth(int month) { return month >= 1 && month <= 12; }
// Day of the month, checked against the month when one is known.
bool validMonthDay(int day, int month) {
    const int last = validMonth(month) ? kMonthDays[month - 1] : 31;
    return day >= 1 && day <= last;
}

QVector<bool> sevenDays(QVector<bool> days) {
    days.resize(7);
    return days;
}

}  // namespace

class MeetingRepeatInfoPrivate {
public:
    MeetingRepeatInfo::MeetingFreq freq = MeetingRepeatInfo::DAILY;
    int interval = 1;
    QVector<bool> byday = QVector<bool>(7, false);
    int monthRepeatType = 0;
    int bymonth = 0;
    int bymonthday = 0;
    int monthWeekNo = 0;
    int monthWeekday = 0;
};

MeetingRepeatInfo::MeetingRepeatInfo(QObject* parent)
    : QObject(parent), m_d(std::make_unique<MeetingRepeatInfoPrivate>()) {
    // Queued connections, spies and QML read the signals' argument types by name.
    static const bool registered = [] {
        qRegisterMetaType<MeetingRepeatInfo::MeetingFreq>("MeetingRepeatInfo::MeetingFreq");
        qRegisterMetaType<QVector<bool>>("QVector<bool>");
        return true;
    }();
    (void)registered;
}

MeetingRepeatInfo::~MeetingRepeatInfo() = default;

MeetingRepeatInfo& MeetingRepeatInfo::operator=(const MeetingRepeatInfo& other) {
    if (this == &other) return *this;
    setFreq(other.freq());
    setInterval(other.interval());
    setByday(other.byday());
    setMonthRepeatType(other.monthRepeatType());
    setBymonth(other.bymonth());
    setBymonthday(other.bymonthday());
    setMonthWeekNo(other.monthWeekNo());
    setMonthWeekday(other.monthWeekday());
    return *this;
}

MeetingRepeatInfo::MeetingFreq MeetingRepeatInfo::freq() const { return m_d->freq; }
int MeetingRepeatInfo::interval() const { return m_d->interval; }
QVector<bool> MeetingRepeatInfo::byday() const { return m_d->byday; }
int MeetingRepeatInfo::monthRepeatType() const { return m_d->monthRepeatType; }
int MeetingRepeatInfo::bymonth() const { return m_d->bymonth; }
int MeetingRepeatInfo::bymonthday() const { return m_d->bymonthday; }
int MeetingRepeatInfo::monthWeekNo() const { return m_d->monthWeekNo; }
int MeetingRepeatInfo::monthWeekday() const { return m_d->monthWeekday; }

void MeetingRepeatInfo::setFreq(MeetingFreq freq) {
    if (m_d->freq == freq) return;
    m_d->freq = freq;
    emit freqChanged(freq);
}

void MeetingRepeatInfo::setInterval(int interval) {
    if (m_d->interval == interval) return;
    m_d->interval = interval;
    emit intervalChanged(interval);
}

void MeetingRepeatInfo::setByday(const QVector<bool>& byday) {
    // Always one entry per weekday, whatever length the caller hands over.
    const QVector<bool> days = sevenDays(byday);
    if (m_d->byday == days) return;
    m_d->byday = days;
    emit bydayChanged(days);
}

void MeetingRepeatInfo::setMonthRepeatType(int monthRepeatType) {
    if (m_d->monthRepeatType == monthRepeatType) return;
    m_d->monthRepeatType = monthRepeatType;
    emit monthRepeatTypeChanged(monthRepeatType);
}

void MeetingRepeatInfo::setBymonth(int bymonth) {
    if (m_d->bymonth == bymonth) return;
    m_d->bymonth = bymonth;
    emit bymonthChanged(bymonth);
}

void MeetingRepeatInfo::setBymonthday(int bymonthday) {
    if (m_d->bymonthday == bymonthday) return;
    m_d->bymonthday = bymonthday;
    emit bymonthdayChanged(bymonthday);
}

void MeetingRepeatInfo::setMonthWeekNo(int monthWeekNo) {
    if (m_d->monthWeekNo == monthWeekNo) return;
    m_d->monthWeekNo = monthWeekNo;
    emit monthWeekNoChanged(monthWeekNo);
}

void MeetingRepeatInfo::setMonthWeekday(int monthWeekday) {
    if (m_d->monthWeekday == monthWeekday) return;
    m_d->monthWeekday = monthWeekday;
    emit monthWeekdayChanged(monthWeekday);
}

QString MeetingRepeatInfo::toString(bool weekNoInByDay) const {
    try {
        return buildString(weekNoInByDay);
    } catch (const std::exception& e) {
        qCWarning(lcHome).noquote() << "MeetingRepeatInfo::toString " << e.what();
        return QString();
    }
}

QString MeetingRepeatInfo::buildString(bool weekNoInByDay) const {
    const MeetingRepeatInfoPrivate& d = *m_d;
    if (!validFreq(d.freq)) {
        qCWarning(lcHome) << "MeetingRepeatInfo::toString unknown freq" << d.freq;
        return QString();
    }
    QStringList parts;
    parts.append(QStringLiteral("FREQ=%1").arg(QLatin1String(kFreqNames[d.freq])));
    int interval = d.interval;
    if (interval < 1) {
        qCWarning(lcHome) << "MeetingRepeatInfo::toString interval" << interval << "written as 1";
        interval = 1;
    }
    parts.append(QStringLiteral("INTERVAL=%1").arg(interval));
    switch (d.freq) {
        case WEEKLY: {
            QStringList days;
            for (int day = SU; day <= SA; ++day) {
                if (d.byday.value(day)) days.append(QLatin1String(kDayCodes[day]));
            }
            if (!days.isEmpty()) parts.append(QStringLiteral("BYDAY=%1").arg(days.join(QLatin1Char(','))));
            break;
        }
        case MONTHLY:
            if (d.monthRepeatType == 0) {
                if (validMonthDay(d.bymonthday, 0))
                    parts.append(QStringLiteral("BYMONTHDAY=%1").arg(d.bymonthday));
                else
                    qCWarning(lcHome) << "MeetingRepeatInfo::toString day of month" << d.bymonthday << "left out";
            } else if (!validWeekNo(d.monthWeekNo) || !validWeekday(d.monthWeekday)) {
                qCWarning(lcHome) << "MeetingRepeatInfo::toString week" << d.monthWeekNo << "weekday" << d.monthWeekday
                                  << "left out";
            } else if (weekNoInByDay) {
                parts.append(
                    QStringLiteral("BYDAY=%1%2").arg(d.monthWeekNo).arg(QLatin1String(kDayCodes[d.monthWeekday])));
            } else {
                parts.append(QStringLiteral("BYDAY=%1").arg(QLatin1String(kDayCodes[d.monthWeekday])));
                parts.append(QStringLiteral("BYSETPOS=%1").arg(d.monthWeekNo));
            }
            break;
        case YEARLY:
            if (validMonth(d.bymonth))
                parts.append(QStringLiteral("BYMONTH=%1").arg(d.bymonth));
            else
                qCWarning(lcHome) << "MeetingRepeatInfo::toString month" << d.bymonth << "left out";
            if (validMonthDay(d.bymonthday, d.bymonth))
                parts.append(QStringLiteral("BYMONTHDAY=%1").arg(d.bymonthday));
            else
                qCWarning(lcHome) << "MeetingRepeatInfo::toString day of month" << d.bymonthday << "left out";
            break;
        case DAILY:
            break;
    }
    return QStringLiteral("RRULE:%1").arg(parts.join(QLatin1Char(';')));
}

RepeatRuleData MeetingRepeatInfo::toRepeatRule() const {
    const MeetingRepeatInfoPrivate& d = *m_d;
    RepeatRuleData rule;
    rule.freq = d.freq;
    rule.interval = d.interval;
    rule.byDay.clear();
    rule.byMonth = 0;
    rule.byMonthDay = 0;
    switch (d.freq) {
        case WEEKLY:
            for (int day = SU; day <= SA; ++day) {
                if (d.byday.value(day)) rule.byDay.insert(day, 0);
            }
            break;
        case MONTHLY:
            if (d.monthRepeatType != 0)
                rule.byDay.insert(d.monthWeekday, d.monthWeekNo);
            else
                rule.byMonthDay = d.bymonthday;
            break;
        case YEARLY:
            rule.byMonth = d.bymonth;
            rule.byMonthDay = d.bymonthday;
            break;
        case DAILY:
            break;
    }
    return rule;
}

void MeetingRepeatInfo::fromRepeatRule(const RepeatRuleData& rule) {
    MeetingFreq freq = DAILY;
    if (validFreq(rule.freq))
        freq = static_cast<MeetingFreq>(rule.freq);
    else
        qCWarning(lcHome) << "MeetingRepeatInfo::fromRepeatRule unknown freq" << rule.freq << "taken as DAILY";
    int interval = rule.interval;
    if (interval < 1) {
        qCWarning(lcHome) << "MeetingRepeatInfo::fromRepeatRule interval" << interval << "taken as 1";
        interval = 1;
    }
    setFreq(freq);
    setInterval(interval);

    // Only weekdays the rule can name, and for a monthly rule only weeks of
    // the month, go any further.
    QMap<int, int> days;
    for (auto it = rule.byDay.constBegin(); it != rule.byDay.constEnd(); ++it) {
        if (!validWeekday(it.key())) {
            qCWarning(lcHome) << "MeetingRepeatInfo::fromRepeatRule unknown day" << it.key() << "dropped";
        } else if (freq == MONTHLY && !validWeekNo(it.value())) {
            qCWarning(lcHome) << "MeetingRepeatInfo::fromRepeatRule week" << it.value() << "of day" << it.key()
                              << "dropped";
        } else {
            days.insert(it.key(), it.value());
        }
    }

    QVector<bool> byday(7, false);
    if (freq == WEEKLY) {
        for (auto it = days.constBegin(); it != days.constEnd(); ++it) byday[it.key()] = true;
    }
    if (freq == MONTHLY && !days.isEmpty()) {
        setMonthRepeatType(1);
        setMonthWeekNo(days.constBegin().value());
        setMonthWeekday(days.constBegin().key());
    } else {
        setMonthRepeatType(0);
    }

    int bymonth = rule.byMonth;
    if (bymonth != 0 && !validMonth(bymonth)) {
        qCWarning(lcHome) << "MeetingRepeatInfo::fromRepeatRule month" << bymonth << "dropped";
        bymonth = 0;
    }
    int bymonthday = rule.byMonthDay;
    if (bymonthday != 0 && !validMonthDay(bymonthday, bymonth)) {
        qCWarning(lcHome) << "MeetingRepeatInfo::fromRepeatRule day of month" << bymonthday << "dropped";
        bymonthday = 0;
    }
    setByday(byday);
    setBymonth(bymonth);
    setBymonthday(bymonthday);
}
