#include "home/recurringmeetingdetailimpl.h"

RecurringMeetingDetailImpl::RecurringMeetingDetailImpl(QObject* parent) : QObject(parent) {}

RecurringMeetingDetailImpl::~RecurringMeetingDetailImpl() = default;
