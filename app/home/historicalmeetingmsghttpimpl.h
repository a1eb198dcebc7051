// HistoricalMeetingMsgHttpImpl: pages of one past meeting's chat, as MsgInfo
// rows with the time as local "dd/MM/yyyy hh:mm".
//
// Thread: request on the UI thread; results on a REST pool thread.
#pragma once

#include "home/historicalmeetingpagehttp.h"
#include "home/msglistmodel.h"

class HistoricalMeetingMsgHttpImpl : public HistoricalMeetingPageHttp {
    Q_OBJECT
public:
    explicit HistoricalMeetingMsgHttpImpl(QObject* parent = nullptr);
    ~HistoricalMeetingMsgHttpImpl() override;

    static MsgInfo toRow(const HttpApiMeetingChatMsg& item);
    // createTime in seconds, or milliseconds above 10^11, as local time.
    static QString timeText(uint64_t createTime);

protected:
    QVariant rows(const MeetingGetHttpApiResponse& response) const override;
};
