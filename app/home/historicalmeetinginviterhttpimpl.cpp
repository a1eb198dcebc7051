/*
 * Turns one reply page of invited people into InviterInfo rows. Paging, the busy state and the
 * check for stale replies stay in HistoricalMeetingPageHttp, which calls rows for each result it
 * accepts.
 */
#include "home/historicalmeetinginviterhttpimpl.h"

#include <QDateTime>
#include <QVector>

HistoricalMeetingInviterHttpImpl::HistoricalMeetingInviterHttpImpl(QObject* parent)
    : HistoricalMeetingPageHttp(2, "HistoricalMeetingInviterHttpImpl", parent) {}

HistoricalMeetingInviterHttpImpl::~HistoricalMeetingInviterHttpImpl() = default;

InviterInfo HistoricalMeetingInviterHttpImpl::toRow(const HttpApiMeetingInviter& item) {
    InviterInfo row;
    row.name = QString::fromStdString(item.remarkName);
    row.email = QString::fromStdString(item.email);
    return row;
}

// A failed request comes here with a default-built response, so the receiver still gets a vector
// of this type.
QVariant HistoricalMeetingInviterHttpImpl::rows(const MeetingGetHttpApiResponse& response) const {
    QVector<InviterInfo> list;
    list.reserve(static_cast<int>(response.inviterList.size()));
    for (const auto& item : response.inviterList) list.append(toRow(item));
    return QVariant::fromValue(list);
}
