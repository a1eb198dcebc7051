#include "home/meetingdetailimpl.h"

MeetingDetailImpl::MeetingDetailImpl(QObject* parent) : QObject(parent) {}

MeetingDetailImpl::~MeetingDetailImpl() = default;
