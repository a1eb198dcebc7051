#include "home/historicalmeetinglisthttpimpl.h"

#include <QDebug>

#include "im/meetinghttptypes.h"
#include "shell/logcategories.h"

HistoricalMeetingListHttpImpl::HistoricalMeetingListHttpImpl(QObject* parent) : HistoricalMeetingHttp(parent) {
    m_action = std::make_unique<CMeetingRecordsHttpApiAction>();
    bindAction(m_action.get());
    m_pageSize = 100;
}

HistoricalMeetingListHttpImpl::~HistoricalMeetingListHttpImpl() {
    m_canceled = true;
    m_action->Cancel();
    // Waits for a worker still inside OnHttpApiActionResult before the
    // records go.
    m_action.reset();
    std::lock_guard<std::mutex> guard(m_recordsLock);
    m_records.clear();
}

bool HistoricalMeetingListHttpImpl::request(int pageNo) {
    if (m_busy || m_canceled) return false;
    std::lock_guard<std::mutex> guard(m_recordsLock);
    m_records.clear();
    m_pagesAsked = 0;
    m_param = MeetingRecordsHttpApiParam();
    m_param.keyCode = currentKeyCode();
    m_param.loginRoomNo = m_roomNo;
    m_busy = true;
    requestPage(pageNo);
    return true;
}

void HistoricalMeetingListHttpImpl::requestPage(int pageNo) {
    MeetingRecordsHttpApiParam param = m_param;
    param.loginRoomNo = m_param.loginRoomNo;
    param.pageNo = pageNo;
    param.pageSize = m_pageSize;
    ++m_pagesAsked;
    m_action->Execute(&param);
}

void HistoricalMeetingListHttpImpl::cancel() {
    std::lock_guard<std::mutex> guard(m_recordsLock);
    m_canceled = true;
    m_action->Cancel();
    m_records.clear();
    m_busy = false;
}

int HistoricalMeetingListHttpImpl::recordCount() const {
    std::lock_guard<std::mutex> guard(m_recordsLock);
    return m_records.size();
}

void HistoricalMeetingListHttpImpl::OnHttpApiActionResult(int nResult, const HttpApiParam& param,
                                                          const HttpApiResponse& resp) {
    // Emitting under the lock: cancel either comes first (nothing is
    // emitted) or after the result is already on its way to the receiver,
    // which drops results of a wrapper it no longer uses.
    std::lock_guard<std::mutex> guard(m_recordsLock);
    if (m_canceled) {
        qCDebug(lcHome) << "HistoricalMeetingListHttpImpl::OnHttpApiActionResult cancel";
        return;
    }
    const auto& request = static_cast<const MeetingRecordsHttpApiParam&>(param);
    const QVariant varParam = QVariant::fromValue(request);
    if (nResult != 0) {
        m_busy = false;
        emit httpApiActionResult(nResult, QVariant::fromValue(m_records), varParam);
        return;
    }
    const auto& page = static_cast<const MeetingRecordsHttpApiResponse&>(resp);
    storePage(page.pageNo, page.pageSize, page.dataTotal, page.pageTotal, page.prevPage, page.nextPage);
    for (const HttpApiRoomInfo& record : page.pageData) m_records.append(record);
    // The next page follows the one we asked for, whatever page number the
    // reply names. A pageTotal of 0 says nothing; the empty page and the
    // page cap still end the run.
    const bool more = page.nextPage && !page.pageData.empty() &&
                      (page.pageTotal <= 0 || request.pageNo < page.pageTotal) && m_pagesAsked < kMaxPages;
    if (more) {
        m_pageNo = request.pageNo + 1;
        requestPage(request.pageNo + 1);
        return;
    }
    if (page.nextPage)
        qCDebug(lcHome) << "HistoricalMeetingListHttpImpl::OnHttpApiActionResult stop at page" << request.pageNo
                        << " pageTotal=" << page.pageTotal << " rows=" << page.pageData.size();
    // Idle before the receiver can look: it copies the flag into its
    // loading state.
    m_busy = false;
    emit httpApiActionResult(0, QVariant::fromValue(m_records), varParam);
}
