/*
 * Sends a user's profile to the configured users endpoint as hand-built JSON, authorized by the
 * bearer token in the request record. The endpoint is one process-wide value behind a mutex and
 * has to be set before a request is built, since an empty one produces no address. Replies are not
 * processed; the receiver hears from this class only through ErrorNotify.
 */
#include "rest/intercomuserhttpapiaction.h"

#include <QMutex>
#include <QMutexLocker>
#include <QUrl>

#include "rest/httpapirecordcopy.h"
#include "rest/ucreplyreaders.h"

namespace {

QMutex g_endpointLock;
QString g_usersEndpoint;

// "name":"value", with the value escaped.
std::string Pair(const char* key, const std::string& value) {
    return std::string("\"") + key + "\":\"" + ucjson::EscapeText(value) + "\"";
}

}  // namespace

// Ids, times and other numbers are written as quoted text, and apart from user_id, empty or zero
// fields are left out. A record with only user_id 7 gives {"user_id":"7"}.
std::string IntercomUserRequestBody(const IntercomUserHttpApiParam& param) {
    std::string body = "{\"user_id\":\"" + std::to_string(param.user_id) + "\"";
    if (!param.name.empty()) body += "," + Pair("name", param.name);
    if (!param.email.empty()) body += "," + Pair("email", param.email);
    if (!param.phone.empty()) body += "," + Pair("phone", param.phone);
    if (param.signed_up_at != 0) body += ",\"signed_up_at\":\"" + std::to_string(param.signed_up_at) + "\"";
    // The block needs the active time and both plans; if one is missing, the company industry,
    // size and website are left out with it.
    if (param.active_time != 0 && !param.meetings_plan.empty() && !param.rooms_plan.empty()) {
        std::string attributes = ",\"custom_attributes\": {";
        attributes += "\"active_time\":\"" + std::to_string(param.active_time) + "\",";
        attributes += Pair("meetings_plan", param.meetings_plan) + ",";
        attributes += Pair("rooms_plan", param.rooms_plan) + ",";
        if (!param.company_industry.empty()) attributes += Pair("company_industry", param.company_industry) + ",";
        if (!param.company_size.empty()) attributes += Pair("company_size", param.company_size) + ",";
        if (!param.company_website.empty()) attributes += Pair("company_website", param.company_website) + ",";
        // Each attribute was added with a trailing comma, so the last one is removed here. The
        // text cannot be empty, since active_time is always written first.
        attributes.pop_back();
        body += attributes + "}";
    }
    if (!param.company_name.empty()) {
        body += ",\"companies\": [{\"company_id\" : \"" + std::to_string(param.company_id) + "\",\"name\" : \"" +
                ucjson::EscapeText(param.company_name) + "\" }]";
    }
    body += "}";
    return body;
}

CIntercomUserHttpApiAction::CIntercomUserHttpApiAction(QObject* parent) : CHttpApiAction(parent) {}
CIntercomUserHttpApiAction::~CIntercomUserHttpApiAction() { FinishTasks(); }

void CIntercomUserHttpApiAction::SetUsersEndpoint(const QString& url) {
    QMutexLocker locker(&g_endpointLock);
    g_usersEndpoint = url;
}

// Returns a copy made under the lock, so the caller can use it while another thread sets a new
// endpoint.
QString CIntercomUserHttpApiAction::UsersEndpoint() {
    QMutexLocker locker(&g_endpointLock);
    return g_usersEndpoint;
}

std::unique_ptr<HttpApiParam> CIntercomUserHttpApiAction::MallocRequestParam(const HttpApiParam* param) {
    return MallocHttpApiParam<IntercomUserHttpApiParam>(param);
}

std::string CIntercomUserHttpApiAction::InitRequestApiUrl(HttpApiParam*) {
    // The bearer token goes only to an https endpoint; any other address is
    // left empty, which the transport refuses unsent.
    const QString endpoint = UsersEndpoint();
    const QUrl url(endpoint, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 ||
        url.host().isEmpty())
        return std::string();
    return endpoint.toStdString();
}

QMultiMap<QString, QString> CIntercomUserHttpApiAction::InitRequestHeaders(HttpApiParam* param) {
    const IntercomUserHttpApiParam record = CopyHttpApiParam<IntercomUserHttpApiParam>(param);
    QMultiMap<QString, QString> headers;
    headers.insert(QStringLiteral("Authorization"),
                   QStringLiteral("Bearer ") + QString::fromUtf8(record.access_token.c_str()));
    headers.insert(QStringLiteral("Accept"), QStringLiteral("application/json"));
    headers.insert(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
    return headers;
}

std::string CIntercomUserHttpApiAction::InitRequestBody(HttpApiParam* param) {
    return IntercomUserRequestBody(CopyHttpApiParam<IntercomUserHttpApiParam>(param));
}

// Deliberately empty body: a completed response triggers no notification from here.
void CIntercomUserHttpApiAction::ProcResponseData(int, HttpApiParam*, CBaseHttpRequest&) {}

void CIntercomUserHttpApiAction::ErrorNotify(int nResult, HttpApiParam* param) {
    if (IHttpApiActionNotify* notify = Notify())
        notify->OnHttpApiActionResult(nResult, CopyHttpApiParam<IntercomUserHttpApiParam>(param),
                                      IntercomUserHttpApiResponse());
}
