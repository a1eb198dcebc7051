#include "invite/googlecalendarimpl.h"

GoogleCalendarImpl::GoogleCalendarImpl(QObject* parent) : QObject(parent) {}

GoogleCalendarImpl::~GoogleCalendarImpl() = default;
