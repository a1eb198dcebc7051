// VlMeetingListHttp: one user's meeting list ("/cli/meeting/list") page by
// page, for list type 1 (scheduled), 2 (past) or 3 (recurring). One request
// at a time: a request while another is in flight is refused. Each request
// carries an id, so that a result that no longer counts (after the flag was
// cleared at logout) changes nothing. A good reply records the page that was
// asked for, whatever page the reply names.
//
// Thread: the UI thread; the engine calls OnHttpApiActionResult on a worker.
#pragma once

#include <memory>

#include "im/vlhomehttp.h"

class CMeetingListHttpApiAction;

// The paging state of the last good reply.
struct VlPaging {
    int pageNo = 1;
    int pageSize = 30;
    int dataTotal = 0;
    int pageTotal = 0;
    bool prevPage = false;
    bool nextPage = true;
};

class VlMeetingListHttp : public VlHomeHttp {
    Q_OBJECT
public:
    explicit VlMeetingListHttp(int listType, QObject* parent = nullptr);
    ~VlMeetingListHttp() override;

    // False, sending nothing, while a request is in flight.
    bool request(int page);
    // Lets the next request go at once; an outstanding result is dropped.
    void clearInFlight();
    bool inFlight() const { return m_inFlight; }
    int listType() const { return m_listType; }
    const VlPaging& paging() const { return m_paging; }

    void OnHttpApiActionResult(int nResult, const HttpApiParam& param, const HttpApiResponse& resp) override;

signals:
    // varInfo: a MeetingRecordsHttpApiResponse.
    void httpApiActionResult(int nResult, QVariant varInfo);

protected:
    void onResult(int nResult, const QVariant& param, const QVariant& response, const QString& keyCode,
                  quint64 requestId) override;

private:
    std::unique_ptr<CMeetingListHttpApiAction> m_action;
    VlPaging m_paging;
    bool m_inFlight = false;
    int m_listType;
    quint64 m_lastRequestId = 0;
    quint64 m_currentRequestId = 0;  // 0: none counts
};
