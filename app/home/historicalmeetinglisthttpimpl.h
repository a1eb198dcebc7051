// HistoricalMeetingListHttpImpl: every past meeting of one room number
// ("/cli/meeting/records", 100 to a page). It fetches page after page on the
// pool thread and reports once, with all records in server order. The run
// ends at the last page the server names (nextPage false or pageTotal
// reached), at an empty page, or after 100 pages, so that a server that
// always claims a next page cannot keep it busy for ever. A cancelled wrapper
// reports nothing more and is not used again.
//
// Thread: request/cancel on the UI thread; OnHttpApiActionResult and the
// follow-up requests on pool threads. The collected records are under a lock.
#pragma once

#include <QVector>
#include <atomic>
#include <memory>
#include <mutex>

#include "home/historicalmeetinghttp.h"
#include "im/meetinginfo.h"

class HistoricalMeetingListHttpImpl : public HistoricalMeetingHttp {
    Q_OBJECT
public:
    static constexpr int kMaxPages = 100;

    explicit HistoricalMeetingListHttpImpl(QObject* parent = nullptr);
    ~HistoricalMeetingListHttpImpl() override;

    // varInfo of the result: QVector<HttpApiRoomInfo>; varReqParam: the
    // MeetingRecordsHttpApiParam of the last page asked for.
    bool request(int pageNo) override;
    void cancel();
    bool isCanceled() const { return m_canceled.load(); }
    // Records collected so far in the current run.
    int recordCount() const;

    void OnHttpApiActionResult(int nResult, const HttpApiParam& param, const HttpApiResponse& resp) override;

private:
    // Caller holds m_recordsLock.
    void requestPage(int pageNo);

    std::unique_ptr<CMeetingRecordsHttpApiAction> m_action;
    mutable std::mutex m_recordsLock;
    QVector<HttpApiRoomInfo> m_records;
    MeetingRecordsHttpApiParam m_param;  // this run's request, under the lock
    int m_pagesAsked = 0;                // under the lock
    std::atomic<bool> m_canceled{false};
};
