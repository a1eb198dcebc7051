#include "home/schedulemeetingdetailimpl.h"

ScheduleMeetingDetailImpl::ScheduleMeetingDetailImpl(QObject* parent) : QObject(parent) {}

ScheduleMeetingDetailImpl::~ScheduleMeetingDetailImpl() = default;
