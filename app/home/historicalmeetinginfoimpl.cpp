#include "home/historicalmeetinginfoimpl.h"

HistoricalMeetingInfoImpl::HistoricalMeetingInfoImpl(QObject* parent) : QObject(parent) {}

HistoricalMeetingInfoImpl::~HistoricalMeetingInfoImpl() = default;
