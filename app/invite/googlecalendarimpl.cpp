/*
 * Constructs the shared calendar export with a newly allocated VlGoogleCalendarHttp.
 */
#include "invite/googlecalendarimpl.h"

#include "invite/vlcalendareventhttp.h"

GoogleCalendarImpl::GoogleCalendarImpl(QObject* parent) : CalendarSyncImpl(0, new VlGoogleCalendarHttp, parent) {}

GoogleCalendarImpl::~GoogleCalendarImpl() = default;
