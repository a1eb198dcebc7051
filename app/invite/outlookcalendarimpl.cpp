#include "invite/outlookcalendarimpl.h"

OutlookCalendarImpl::OutlookCalendarImpl(QObject* parent) : QObject(parent) {}

OutlookCalendarImpl::~OutlookCalendarImpl() = default;
