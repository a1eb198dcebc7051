#include "home/vlmeetinglisthistoricalimpl.h"

VlMeetingListHistoricalImpl::VlMeetingListHistoricalImpl(QObject* parent) : QObject(parent) {}

VlMeetingListHistoricalImpl::~VlMeetingListHistoricalImpl() = default;

void VlMeetingListHistoricalImpl::load() { emit loaded(); }
