/*
 * Sends a request that the caller has written out in full, and hands the reply back as unparsed
 * text. The overrides get the URL, headers and body out of the RawHttpApiParam by dynamic_cast,
 * and give an empty value for null or another record type. Results and errors both go to the
 * IHttpApiActionNotify, if there is one, with a copy of the request record.
 */
#include "rest/rawhttpapiaction.h"

#include "rest/basehttprequest.h"
#include "rest/httpapirecordcopy.h"

RawHttpApiAction::RawHttpApiAction(QObject* parent) : CHttpApiAction(parent) {}

RawHttpApiAction::~RawHttpApiAction() { FinishTasks(); }

std::unique_ptr<HttpApiParam> RawHttpApiAction::MallocRequestParam(const HttpApiParam* param) {
    return MallocHttpApiParam<RawHttpApiParam>(param);
}

std::string RawHttpApiAction::InitRequestApiUrl(HttpApiParam* param) {
    const auto* raw = dynamic_cast<const RawHttpApiParam*>(param);
    return raw != nullptr ? raw->url : std::string();
}

QMultiMap<QString, QString> RawHttpApiAction::InitRequestHeaders(HttpApiParam* param) {
    const auto* raw = dynamic_cast<const RawHttpApiParam*>(param);
    return raw != nullptr ? raw->headers : QMultiMap<QString, QString>();
}

std::string RawHttpApiAction::InitRequestBody(HttpApiParam* param) {
    const auto* raw = dynamic_cast<const RawHttpApiParam*>(param);
    return raw != nullptr ? raw->body : std::string();
}

void RawHttpApiAction::ProcResponseData(int taskId, HttpApiParam* param, CBaseHttpRequest& request) {
    IHttpApiActionNotify* notify = Notify();
    // A cancelled task ends silently: its reply is dropped and no result is reported.
    if (notify == nullptr || IsTaskCanceled(taskId)) return;
    RawHttpApiResponse response;
    const QByteArray bytes = request.responseData().toUtf8();
    // The length is passed explicitly, so a zero byte in the reply does not cut the text short.
    response.text.assign(bytes.constData(), static_cast<size_t>(bytes.size()));
    notify->OnHttpApiActionResult(0, CopyHttpApiParam<RawHttpApiParam>(param), response);
}

void RawHttpApiAction::ErrorNotify(int nResult, HttpApiParam* param) {
    if (IHttpApiActionNotify* notify = Notify())
        notify->OnHttpApiActionResult(nResult, CopyHttpApiParam<RawHttpApiParam>(param), RawHttpApiResponse());
}
