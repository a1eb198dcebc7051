#include "home/meetinginfoimpl.h"

MeetingInfoImpl::MeetingInfoImpl(QObject* parent) : QObject(parent) {}

MeetingInfoImpl::~MeetingInfoImpl() = default;
