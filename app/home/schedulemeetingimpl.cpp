#include "home/schedulemeetingimpl.h"

ScheduleMeetingImpl::ScheduleMeetingImpl(QObject* parent) : QObject(parent) {}

ScheduleMeetingImpl::~ScheduleMeetingImpl() = default;
