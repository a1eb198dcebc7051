// HistoricalMeetingInviterHttpImpl: pages of the people invited to one past
// meeting, as InviterInfo rows (the display name the REST client composed).
//
// Thread: request on the UI thread; results on a REST pool thread.
#pragma once

#include "home/historicalmeetingpagehttp.h"
#include "home/inviterlistmodel.h"

class HistoricalMeetingInviterHttpImpl : public HistoricalMeetingPageHttp {
    Q_OBJECT
public:
    explicit HistoricalMeetingInviterHttpImpl(QObject* parent = nullptr);
    ~HistoricalMeetingInviterHttpImpl() override;

    static InviterInfo toRow(const HttpApiMeetingInviter& item);

protected:
    QVariant rows(const MeetingGetHttpApiResponse& response) const override;
};
