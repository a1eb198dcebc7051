#include "home/vlmeetinglisthttp.h"

#include <QDebug>

#include "im/meetinghttptypes.h"
#include "rest/meetinglisthttpapiaction.h"

namespace {

// A list request that remembers which request of its wrapper it is.
struct NumberedListParam : MeetingListHttpApiParam {
    quint64 requestId = 0;
};

// The id of the request whose result the worker is reporting right now; the
// engine's callback does not carry it, and both run on the same worker.
thread_local quint64 t_reportingRequestId = 0;

quint64 requestIdOf(const HttpApiParam* param) {
    const auto* numbered = dynamic_cast<const NumberedListParam*>(param);
    return numbered != nullptr ? numbered->requestId : 0;
}

class NumberedListAction : public CMeetingListHttpApiAction {
public:
    ~NumberedListAction() override { FinishTasks(); }

protected:
    std::unique_ptr<HttpApiParam> MallocRequestParam(const HttpApiParam* param) override {
        if (const auto* numbered = dynamic_cast<const NumberedListParam*>(param))
            return std::make_unique<NumberedListParam>(*numbered);
        return CMeetingListHttpApiAction::MallocRequestParam(param);
    }
    void ProcResultData(int taskId, HttpApiParam* param, const rapidjson::Value& reply) override {
        t_reportingRequestId = requestIdOf(param);
        CMeetingListHttpApiAction::ProcResultData(taskId, param, reply);
        t_reportingRequestId = 0;
    }
    void ErrorNotify(int nResult, HttpApiParam* param) override {
        t_reportingRequestId = requestIdOf(param);
        CMeetingListHttpApiAction::ErrorNotify(nResult, param);
        t_reportingRequestId = 0;
    }
};

}  // namespace

VlMeetingListHttp::VlMeetingListHttp(int listType, QObject* parent)
    : VlHomeHttp(parent), m_action(std::make_unique<NumberedListAction>()), m_listType(listType) {
    bindAction(m_action.get());
}

VlMeetingListHttp::~VlMeetingListHttp() {
    // No task may outlive the wrapper it reports to.
    m_action->Cancel();
    m_action.reset();
}

bool VlMeetingListHttp::request(int page) {
    // Without a pool nothing would ever answer and clear the flag.
    if (m_inFlight || !hasPool()) return false;
    m_inFlight = true;
    m_currentRequestId = ++m_lastRequestId;
    NumberedListParam param;
    param.requestId = m_currentRequestId;
    param.keyCode = currentKeyCode();
    param.type = m_listType;
    param.pageNo = page;
    param.pageSize = m_paging.pageSize;
    m_action->Execute(&param);
    return true;
}

void VlMeetingListHttp::clearInFlight() {
    m_inFlight = false;
    m_currentRequestId = 0;
    m_action->Cancel();
}

void VlMeetingListHttp::OnHttpApiActionResult(int nResult, const HttpApiParam& param, const HttpApiResponse& resp) {
    // Worker thread: copy and hand over, nothing else.
    MeetingListHttpApiParam request;
    if (const auto* list = dynamic_cast<const MeetingListHttpApiParam*>(&param)) request = *list;
    request.keyCode = param.keyCode;
    MeetingRecordsHttpApiResponse reply;
    if (const auto* page = dynamic_cast<const HttpApiMeetingPage*>(&resp))
        static_cast<HttpApiMeetingPage&>(reply) = *page;
    emit workerResult(nResult, QVariant::fromValue(request), QVariant::fromValue(reply), param.keyCode,
                      t_reportingRequestId);
}

void VlMeetingListHttp::onResult(int nResult, const QVariant& param, const QVariant& response, const QString& keyCode,
                                 quint64 requestId) {
    // A result of a request that no longer counts leaves the current one alone.
    if (requestId == 0 || requestId != m_currentRequestId) return;
    m_inFlight = false;
    m_currentRequestId = 0;
    if (keyCode != currentKeyCode()) return;  // an earlier login's
    const MeetingRecordsHttpApiResponse reply = response.value<MeetingRecordsHttpApiResponse>();
    if (nResult == 0) {
        // The page and size asked for: a reply naming another page must not
        // make paging start over.
        m_paging.pageNo = param.value<MeetingListHttpApiParam>().pageNo;
        m_paging.dataTotal = reply.dataTotal;
        m_paging.pageTotal = reply.pageTotal;
        m_paging.prevPage = reply.prevPage;
        m_paging.nextPage = reply.nextPage;
    }
    emit httpApiActionResult(nResult, QVariant::fromValue(reply));
}
