/*
 * Queries two paged meeting lists: one filtered by type and keyword, the other by room number. The
 * actions differ in URL, body and param type, while their replies share one page layout, so both
 * hand over to the ReportPage template. The result code is taken from the reply separately and
 * does not decide whether the page is read.
 */
#include "rest/meetinglisthttpapiaction.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "rest/httpapijson.h"
#include "rest/httpapirecordcopy.h"

namespace {

std::string IndentedJson(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Indented).toStdString();
}

// P is the request type to copy back and R the response type to fill. Neither can be deduced from
// the arguments, so callers must name both. The notify call is then resolved by the types of the
// copied param and the response.
template <class P, class R>
void ReportPage(IHttpApiActionNotify* notify, bool canceled, int code, const HttpApiParam* param,
                const rapidjson::Value& reply) {
    R response;
    // A canceled task returns before the page is read. The flag is a value computed by the caller,
    // not a live query.
    if (canceled) return;
    // Runs for nonzero codes as well, so a receiver may get page fields together with a failure
    // code.
    ReadHttpApiMeetingPage(ReplyDataObject(reply), response);
    if (notify != nullptr) notify->OnHttpApiActionResult(code, CopyHttpApiParam<P>(param), response);
}

}  // namespace

// Here the type is inserted as it stands, not turned into text as in the room type of an add
// request. An empty keyword drops the "keyWord" key, which leaves the list without a text filter.
std::string MeetingListRequestBody(const MeetingListHttpApiParam& param) {
    QJsonObject body;
    body.insert(QStringLiteral("pageNo"), param.pageNo);
    body.insert(QStringLiteral("pageSize"), param.pageSize);
    body.insert(QStringLiteral("type"), param.type);
    if (!param.keyWord.isEmpty()) body.insert(QStringLiteral("keyWord"), param.keyWord);
    return IndentedJson(body);
}

// The room number is sent even when empty; nothing here rejects a request without one.
std::string MeetingRecordsRequestBody(const MeetingRecordsHttpApiParam& param) {
    QJsonObject body;
    body.insert(QStringLiteral("loginRoomNo"), param.loginRoomNo);
    body.insert(QStringLiteral("pageNo"), param.pageNo);
    body.insert(QStringLiteral("pageSize"), param.pageSize);
    return IndentedJson(body);
}

CMeetingListHttpApiAction::CMeetingListHttpApiAction(QObject* parent) : UcHttpApiAction(parent) {}
CMeetingListHttpApiAction::~CMeetingListHttpApiAction() { FinishTasks(); }

std::unique_ptr<HttpApiParam> CMeetingListHttpApiAction::MallocRequestParam(const HttpApiParam* param) {
    return MallocHttpApiParam<MeetingListHttpApiParam>(param);
}

std::string CMeetingListHttpApiAction::InitRequestApiUrl(HttpApiParam*) { return ApiRootUrl() + "/cli/meeting/list"; }

// A null param gives an empty body, not an empty JSON object.
std::string CMeetingListHttpApiAction::InitRequestBody(HttpApiParam* param) {
    if (param == nullptr) return std::string();
    return MeetingListRequestBody(CopyHttpApiParam<MeetingListHttpApiParam>(param));
}

void CMeetingListHttpApiAction::ProcResultData(int taskId, HttpApiParam* param, const rapidjson::Value& reply) {
    const int code = ResultCode(reply);
    ReportPage<MeetingListHttpApiParam, MeetingListHttpApiResponse>(Notify(), IsTaskCanceled(taskId), code, param,
                                                                    reply);
}

void CMeetingListHttpApiAction::ErrorNotify(int nResult, HttpApiParam* param) {
    if (IHttpApiActionNotify* notify = Notify())
        notify->OnHttpApiActionResult(nResult, CopyHttpApiParam<MeetingListHttpApiParam>(param),
                                      MeetingListHttpApiResponse());
}

CMeetingRecordsHttpApiAction::CMeetingRecordsHttpApiAction(QObject* parent) : UcHttpApiAction(parent) {}
CMeetingRecordsHttpApiAction::~CMeetingRecordsHttpApiAction() { FinishTasks(); }

std::unique_ptr<HttpApiParam> CMeetingRecordsHttpApiAction::MallocRequestParam(const HttpApiParam* param) {
    return MallocHttpApiParam<MeetingRecordsHttpApiParam>(param);
}

std::string CMeetingRecordsHttpApiAction::InitRequestApiUrl(HttpApiParam*) {
    return ApiRootUrl() + "/cli/meeting/records";
}

std::string CMeetingRecordsHttpApiAction::InitRequestBody(HttpApiParam* param) {
    if (param == nullptr) return std::string();
    return MeetingRecordsRequestBody(CopyHttpApiParam<MeetingRecordsHttpApiParam>(param));
}

// Only the template arguments separate this from the meeting list's handler; a change to how pages
// are reported belongs in ReportPage, where it reaches both.
void CMeetingRecordsHttpApiAction::ProcResultData(int taskId, HttpApiParam* param, const rapidjson::Value& reply) {
    const int code = ResultCode(reply);
    ReportPage<MeetingRecordsHttpApiParam, MeetingRecordsHttpApiResponse>(Notify(), IsTaskCanceled(taskId), code, param,
                                                                          reply);
}

void CMeetingRecordsHttpApiAction::ErrorNotify(int nResult, HttpApiParam* param) {
    if (IHttpApiActionNotify* notify = Notify())
        notify->OnHttpApiActionResult(nResult, CopyHttpApiParam<MeetingRecordsHttpApiParam>(param),
                                      MeetingRecordsHttpApiResponse());
}
