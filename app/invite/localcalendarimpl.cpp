#include "invite/localcalendarimpl.h"

LocalCalendarImpl::LocalCalendarImpl(QObject* parent) : QObject(parent) {}

LocalCalendarImpl::~LocalCalendarImpl() = default;
