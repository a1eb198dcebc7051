/*
 * Sends one page request at a time and passes the reply on as rows built by the subclass. request
 * notes the page and room id it expects; OnHttpApiActionResult compares each reply with that note
 * under the same lock and drops a mismatch before it touches the paging values or the busy flag.
 */
#include "home/historicalmeetingpagehttp.h"

#include <QDebug>

#include "shell/logcategories.h"

HistoricalMeetingPageHttp::HistoricalMeetingPageHttp(int type, const char* className, QObject* parent)
    : HistoricalMeetingHttp(parent), m_type(type), m_className(className) {
    m_action = std::make_unique<CMeetingGetHttpApiAction>();
    bindAction(m_action.get());
}

HistoricalMeetingPageHttp::~HistoricalMeetingPageHttp() {
    // Waits for a worker still inside OnHttpApiActionResult.
    m_action.reset();
}

bool HistoricalMeetingPageHttp::request(int pageNo) {
    if (pageNo == 1 && m_busy) {
        m_action->Cancel();
        m_busy = false;
    }
    if (m_busy) return false;
    MeetingGetHttpApiParam param;
    param.keyCode = currentKeyCode();
    // A room id that does not parse as a number becomes 0, and the request still goes out.
    param.roomId = m_roomId.toUInt();
    param.type = m_type;
    param.pageNo = pageNo;
    param.pageSize = m_pageSize;
    {
        // Noted before Execute, because a fast reply on the pool thread would otherwise be
        // compared with the previous request.
        QMutexLocker guard(&m_expectLock);
        m_expectPage = pageNo;
        m_expectRoomId = param.roomId;
    }
    m_busy = true;
    m_action->Execute(&param);
    return true;
}

void HistoricalMeetingPageHttp::OnHttpApiActionResult(int nResult, const HttpApiParam& param,
                                                      const HttpApiResponse& resp) {
    const auto& request = static_cast<const MeetingGetHttpApiParam&>(param);
    QMutexLocker guard(&m_expectLock);
    if (request.pageNo != m_expectPage || request.roomId != m_expectRoomId) {
        // Answer to a request that a first page replaced.
        qCDebug(lcHome) << m_className << "::OnHttpApiActionResult stale page=" << request.pageNo
                        << " roomId=" << request.roomId;
        return;
    }
    QVariant rowsVar;
    if (nResult == 0) {
        const auto& page = static_cast<const MeetingGetHttpApiResponse&>(resp);
        storePage(page.pageNo, page.pageSize, page.dataTotal, page.pageTotal, page.prevPage, page.nextPage);
        rowsVar = rows(page);
    } else {
        // The paging values of the last good page stay as they were.
        rowsVar = rows(MeetingGetHttpApiResponse());
    }
    // Idle before the receiver can look: it copies the flag into its
    // loading state.
    m_busy = false;
    // m_expectLock is still held, so a slot run directly on this thread must not call request: it
    // would deadlock.
    emit httpApiActionResult(nResult, rowsVar, QVariant::fromValue(request));
}
