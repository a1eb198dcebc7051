#include "home/historicalmeetingcontent.h"

HistoricalMeetingContent::HistoricalMeetingContent(QObject* parent) : QObject(parent) {}

HistoricalMeetingContent::~HistoricalMeetingContent() = default;
