/*
 * Converts the attendees of a REST reply into rows for AttendeesListModel and passes them on
 * inside a QVariant.
 */
#include "home/historicalmeetingattendeeshttpimpl.h"

#include <QDateTime>
#include <QVector>

HistoricalMeetingAttendeesHttpImpl::HistoricalMeetingAttendeesHttpImpl(QObject* parent)
    : HistoricalMeetingPageHttp(1, "HistoricalMeetingAttendeesHttpImpl", parent) {}

HistoricalMeetingAttendeesHttpImpl::~HistoricalMeetingAttendeesHttpImpl() = default;

AttendeesInfo HistoricalMeetingAttendeesHttpImpl::toRow(const HttpApiMeetingAttendee& item) {
    AttendeesInfo row;
    row.name = QString::fromStdString(item.name);
    // Taken over unchanged, so the value 1 marks the host in the row as well.
    row.role = item.isHost;
    row.email = QString::fromStdString(item.email);
    return row;
}

QVariant HistoricalMeetingAttendeesHttpImpl::rows(const MeetingGetHttpApiResponse& response) const {
    QVector<AttendeesInfo> list;
    list.reserve(static_cast<int>(response.attendeeList.size()));
    for (const auto& item : response.attendeeList) list.append(toRow(item));
    // The receiver has to unpack exactly this vector type; asking the QVariant for an unrelated
    // type gives an empty list.
    return QVariant::fromValue(list);
}
