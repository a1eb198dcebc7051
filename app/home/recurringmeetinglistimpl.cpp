#include "home/recurringmeetinglistimpl.h"

RecurringMeetingListImpl::RecurringMeetingListImpl(QObject* parent) : QObject(parent) {}

RecurringMeetingListImpl::~RecurringMeetingListImpl() = default;

void RecurringMeetingListImpl::load() { emit loaded(); }
