#include "home/vlmeetinglistscheduleimpl.h"

VlMeetingListScheduleImpl::VlMeetingListScheduleImpl(QObject* parent) : QObject(parent) {}

VlMeetingListScheduleImpl::~VlMeetingListScheduleImpl() = default;

void VlMeetingListScheduleImpl::load() { emit loaded(); }
