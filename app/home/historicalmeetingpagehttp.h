// HistoricalMeetingPageHttp: one page at a time of a past meeting's
// attendees, invited users or chat messages ("/cli/meeting/get"), turned
// into row records. A first page replaces a request still out; any other
// page is refused while one is out. A result that answers a request other
// than the latest (one that was replaced) is dropped here.
//
// Thread: request on the UI thread; OnHttpApiActionResult on a pool thread.
#pragma once

#include <QMutex>
#include <memory>

#include "home/historicalmeetinghttp.h"

class HistoricalMeetingPageHttp : public HistoricalMeetingHttp {
    Q_OBJECT
public:
    // type: 1 attendees, 2 invited users, 3 chat messages.
    HistoricalMeetingPageHttp(int type, const char* className, QObject* parent = nullptr);
    ~HistoricalMeetingPageHttp() override;

    bool request(int pageNo) override;
    void OnHttpApiActionResult(int nResult, const HttpApiParam& param, const HttpApiResponse& resp) override;

protected:
    // The rows of this wrapper's kind, as a QVariant of a QVector.
    virtual QVariant rows(const MeetingGetHttpApiResponse& response) const = 0;

private:
    const int m_type;
    const char* const m_className;
    std::unique_ptr<CMeetingGetHttpApiAction> m_action;
    // The latest request sent; results of any other are stale.
    QMutex m_expectLock;
    int m_expectPage = 0;
    uint32_t m_expectRoomId = 0;
};
