/*
 * Stores each value before emitting its signal, so a slot that reads the property back already
 * sees the new one. The setters are independent: filling a record emits one signal per field, and
 * a listener may see new and old fields mixed until the last setter has run.
 */
#include "home/schedulemeetinginfomodel.h"

ScheduleMeetingInfoModel::ScheduleMeetingInfoModel(QObject* parent) : QObject(parent) {}

ScheduleMeetingInfoModel::~ScheduleMeetingInfoModel() = default;

// With no check for equality, two objects that feed each other's setters through these signals
// would call back and forth without end.
void ScheduleMeetingInfoModel::setRoomId(long value) {
    m_roomId = value;
    emit roomIdChanged(value);
}

void ScheduleMeetingInfoModel::setUserId(long value) {
    m_userId = value;
    emit userIdChanged(value);
}

void ScheduleMeetingInfoModel::setMeetingStatus(long value) {
    m_meetingStatus = value;
    emit meetingStatusChanged(value);
}

void ScheduleMeetingInfoModel::setTitle(const QString& value) {
    m_title = value;
    emit titleChanged(value);
}

void ScheduleMeetingInfoModel::setNum(const QString& value) {
    m_num = value;
    emit numChanged(value);
}

void ScheduleMeetingInfoModel::setHost(const QString& value) {
    m_host = value;
    emit hostChanged(value);
}

void ScheduleMeetingInfoModel::setUrl(const QString& value) {
    m_url = value;
    emit urlChanged(value);
}

void ScheduleMeetingInfoModel::setDesc(const QString& value) {
    m_desc = value;
    emit descChanged(value);
}

void ScheduleMeetingInfoModel::setStartTime(const QString& value) {
    m_startTime = value;
    emit startTimeChanged(value);
}

void ScheduleMeetingInfoModel::setEndTime(const QString& value) {
    m_endTime = value;
    emit endTimeChanged(value);
}
