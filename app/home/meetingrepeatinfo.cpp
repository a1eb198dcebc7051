/*
 * Stores the repeat rule field by field, with all setters going through assign(). Values are kept
 * as given, with no range check and no adjustment of the other fields.
 */
#include "home/meetingrepeatinfo.h"

MeetingRepeatInfo::MeetingRepeatInfo(QObject* parent) : QObject(parent) {
    // Gives each weekday index from 0 to 6 a false entry before setByday() is first called.
    for (int i = 0; i < 7; ++i) m_byday.append(false);
}

MeetingRepeatInfo::~MeetingRepeatInfo() = default;

namespace {
template <typename T, typename Signal>
void assign(MeetingRepeatInfo* self, T& field, const T& value, Signal signal) {
    // An equal value emits nothing: on a new object setInterval(1) returns here, while
    // setInterval(2) stores 2 and then emits, so a handler reading the property sees the new
    // value.
    if (field == value) return;
    field = value;
    emit(self->*signal)();
}
}  // namespace

void MeetingRepeatInfo::setFreq(int freq) { assign(this, m_freq, freq, &MeetingRepeatInfo::freqChanged); }
void MeetingRepeatInfo::setInterval(int interval) {
    assign(this, m_interval, interval, &MeetingRepeatInfo::intervalChanged);
}
void MeetingRepeatInfo::setByday(const QVariantList& byday) {
    assign(this, m_byday, byday, &MeetingRepeatInfo::bydayChanged);
}
void MeetingRepeatInfo::setMonthRepeatType(int type) {
    assign(this, m_monthRepeatType, type, &MeetingRepeatInfo::monthRepeatTypeChanged);
}
void MeetingRepeatInfo::setBymonthday(int day) {
    assign(this, m_bymonthday, day, &MeetingRepeatInfo::bymonthdayChanged);
}
void MeetingRepeatInfo::setMonthWeekNo(int weekNo) {
    assign(this, m_monthWeekNo, weekNo, &MeetingRepeatInfo::monthWeekNoChanged);
}
void MeetingRepeatInfo::setMonthWeekday(int weekday) {
    assign(this, m_monthWeekday, weekday, &MeetingRepeatInfo::monthWeekdayChanged);
}
void MeetingRepeatInfo::setBymonth(int month) { assign(this, m_bymonth, month, &MeetingRepeatInfo::bymonthChanged); }
