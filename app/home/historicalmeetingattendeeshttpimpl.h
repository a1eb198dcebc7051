// HistoricalMeetingAttendeesHttpImpl: pages of the people who took part in
// one past meeting, as AttendeesInfo rows.
//
// Thread: request on the UI thread; results on a REST pool thread.
#pragma once

#include "home/attendeeslistmodel.h"
#include "home/historicalmeetingpagehttp.h"

class HistoricalMeetingAttendeesHttpImpl : public HistoricalMeetingPageHttp {
    Q_OBJECT
public:
    explicit HistoricalMeetingAttendeesHttpImpl(QObject* parent = nullptr);
    ~HistoricalMeetingAttendeesHttpImpl() override;

    static AttendeesInfo toRow(const HttpApiMeetingAttendee& item);

protected:
    QVariant rows(const MeetingGetHttpApiResponse& response) const override;
};
