/*
 * Out-of-line constructor and destructor of a QObject with no state.
 */
#include "home/meetinginfo.h"

MeetingInfo::MeetingInfo(QObject* parent) : QObject(parent) {}

MeetingInfo::~MeetingInfo() = default;
