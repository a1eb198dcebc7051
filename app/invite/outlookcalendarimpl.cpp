/*
 * Constructs the shared calendar export with a sender that produces Outlook-shaped events.
 */
#include "invite/outlookcalendarimpl.h"

#include "invite/vlcalendareventhttp.h"

OutlookCalendarImpl::OutlookCalendarImpl(QObject* parent) : CalendarSyncImpl(1, new VlOutlookCalendarHttp, parent) {}

OutlookCalendarImpl::~OutlookCalendarImpl() = default;
