/*
 * Builds the requests for the "/uc/user/login" and "/uc/user/thirdsync" calls and turns their
 * replies into response records. The free functions hold the JSON format of both calls, while the
 * two action classes supply the URL, headers and body and pass a reply on to the matching reader.
 * A parsed reply ends in ProcResultData and a failure in ErrorNotify; both report to the object
 * that Notify() returns, with a code, a copy of the request and a response. The request record is
 * passed from step to step, and building the URL also writes to it.
 */
#include "rest/useraccounthttpapiactions.h"

#include "rest/httpapijson.h"
#include "rest/httpapirecordcopy.h"
#include "rest/resttrace.h"
#include "rest/ucreplyreaders.h"

namespace {

// Returns a new map by value, so the third-party sync action can add its own header without
// changing what the login action sends.
QMultiMap<QString, QString> JsonOnlyHeaders() {
    QMultiMap<QString, QString> headers;
    headers.insert(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
    return headers;
}

}  // namespace

// Leaves out the language member altogether when it is empty. With email u, password p and
// language en the result is {"email":"u", "password":"p","language":"en"}.
std::string UcUserLoginRequestBody(const UserLoginHttpApiParam& param) {
    // User text is escaped so that it cannot end its string or add members.
    std::string body = "{\"email\":\"" + ucjson::EscapeText(param.email);
    // The first quote here closes the email value that the line above left open, so the two lines
    // must change together.
    body += "\", \"password\":\"" + ucjson::EscapeText(param.password) + "\"";
    if (!param.language.empty()) body += ",\"language\":\"" + ucjson::EscapeText(param.language) + "\"";
    body += "}";
    return body;
}

// The members before the last each bring their own trailing comma, so country can drop out without
// leaving a stray one. time_zone_gmt closes the object and has to stay last.
std::string UcUserThirdSyncRequestBody(const UserThirdSyncHttpApiParam& param) {
    std::string body = "{\"email\":\"" + ucjson::EscapeText(param.email) + "\",";
    // The number is sent as a JSON string: a type of 2 becomes "type":"2".
    body += "\"type\":\"" + std::to_string(param.type) + "\",";
    body += "\"first_name\":\"" + ucjson::EscapeText(param.first_name) + "\",";
    body += "\"last_name\":\"" + ucjson::EscapeText(param.last_name) + "\",";
    if (!param.country.empty()) body += "\"country\":\"" + ucjson::EscapeText(param.country) + "\",";
    body += "\"time_zone_gmt\":\"" + ucjson::EscapeText(param.time_zone_gmt) + "\"}";
    return body;
}

// Fills response only when ValidateReplyData accepts the reply; otherwise it returns early with
// response untouched and the code and message as the check left them.
int ReadUcUserLoginReply(const rapidjson::Value& reply, UserLoginHttpApiResponse& response, std::string& message) {
    // This value is what the caller gets if the check fails without setting a code. It is not 0,
    // so ProcResultData treats it as a failure.
    int code = -3;
    if (!ValidateReplyData(reply, code, message)) return code;
    // The pointer from Member is dereferenced directly, which relies on the check above having
    // turned away a reply with no data member. Keep the check first.
    const rapidjson::Value& data = ucjson::AsObject(*ucjson::Member(reply, "data"));
    ucjson::ReadText(data, "email", response.email);
    ucjson::ReadText(data, "first_name", response.first_name);
    ucjson::ReadText(data, "last_name", response.last_name);
    ucjson::ReadText(data, "country", response.country);
    ucjson::ReadText(data, "time_zone", response.time_zone);
    ucjson::ReadText(data, "mobile_phone", response.mobile_phone);
    ucjson::ReadText(data, "organization", response.organization);
    ucjson::ReadText(data, "key_code", response.key_code);
    ucjson::ReadInt(data, "organization_id", response.organization_id);
    ucjson::ReadText(data, "time_key", response.time_key);
    return code;
}

// Follows the same steps as ReadUcUserLoginReply, but also takes md5_password and the first-login
// flag, and reads no organization_id or time_key.
int ReadUcUserThirdSyncReply(const rapidjson::Value& reply, UserThirdSyncHttpApiResponse& response,
                             std::string& message) {
    int code = -3;
    if (!ValidateReplyData(reply, code, message)) return code;
    const rapidjson::Value& data = ucjson::AsObject(*ucjson::Member(reply, "data"));
    ucjson::ReadText(data, "email", response.email);
    ucjson::ReadText(data, "md5_password", response.md5_password);
    ucjson::ReadText(data, "first_name", response.first_name);
    ucjson::ReadText(data, "last_name", response.last_name);
    ucjson::ReadText(data, "country", response.country);
    ucjson::ReadText(data, "time_zone", response.time_zone);
    ucjson::ReadText(data, "mobile_phone", response.mobile_phone);
    ucjson::ReadText(data, "organization", response.organization);
    ucjson::ReadText(data, "key_code", response.key_code);
    // The flag arrives as a number and only 1 counts as true, so both 0 and 2 give false.
    int firstLogin = 0;
    ucjson::ReadInt(data, "is_first_login", firstLogin);
    response.is_first_login = firstLogin == 1;
    return code;
}

CUserLoginHttpApiAction::CUserLoginHttpApiAction(QObject* parent) : UcHttpApiAction(parent) {}
// Tasks are finished here, while the object is still a full CUserLoginHttpApiAction. Once a base
// destructor runs, virtual calls no longer reach the functions of this class.
CUserLoginHttpApiAction::~CUserLoginHttpApiAction() { FinishTasks(); }

// Names the concrete record type of this action, the same type that the later steps ask
// CopyHttpApiParam for.
std::unique_ptr<HttpApiParam> CUserLoginHttpApiAction::MallocRequestParam(const HttpApiParam* param) {
    return MallocHttpApiParam<UserLoginHttpApiParam>(param);
}

std::string CUserLoginHttpApiAction::InitRequestApiUrl(HttpApiParam* param) {
    // Writes into the record it was given, so later steps that read the same record see the key. A
    // null record is skipped and the URL stays the same.
    if (param != nullptr) param->ucKey = 1;
    return ApiRootUrl() + "/uc/user/login";
}

QMultiMap<QString, QString> CUserLoginHttpApiAction::InitRequestHeaders(HttpApiParam*) { return JsonOnlyHeaders(); }

std::string CUserLoginHttpApiAction::InitRequestBody(HttpApiParam* param) {
    return UcUserLoginRequestBody(CopyHttpApiParam<UserLoginHttpApiParam>(param));
}

// Delivers failed replies as well as good ones, so the listener has to look at the code before
// using the response. The trace comes before the cancel check, so a failed reply is logged even
// for a cancelled task.
void CUserLoginHttpApiAction::ProcResultData(int taskId, HttpApiParam* param, const rapidjson::Value& reply) {
    UserLoginHttpApiResponse response;
    std::string message;
    const int code = ReadUcUserLoginReply(reply, response, message);
    if (code != 0)
        RestTrace("CUserLoginHttpApiAction::ProcResponseData failed. Result code = %d, msg = %s\n", code,
                  message.c_str());
    // Fetched once into a local, so the pointer that is tested is also the one that is called.
    IHttpApiActionNotify* notify = Notify();
    if (notify != nullptr && !IsTaskCanceled(taskId))
        notify->OnHttpApiActionResult(code, CopyHttpApiParam<UserLoginHttpApiParam>(param), response);
}

// Gets no task id and so makes no cancel check. The default-made response lets the listener handle
// errors through the same callback as results.
void CUserLoginHttpApiAction::ErrorNotify(int nResult, HttpApiParam* param) {
    if (IHttpApiActionNotify* notify = Notify())
        notify->OnHttpApiActionResult(nResult, CopyHttpApiParam<UserLoginHttpApiParam>(param),
                                      UserLoginHttpApiResponse());
}

CUserThirdSyncHttpApiAction::CUserThirdSyncHttpApiAction(QObject* parent) : UcHttpApiAction(parent) {}
CUserThirdSyncHttpApiAction::~CUserThirdSyncHttpApiAction() { FinishTasks(); }

std::unique_ptr<HttpApiParam> CUserThirdSyncHttpApiAction::MallocRequestParam(const HttpApiParam* param) {
    return MallocHttpApiParam<UserThirdSyncHttpApiParam>(param);
}

std::string CUserThirdSyncHttpApiAction::InitRequestApiUrl(HttpApiParam* param) {
    if (param != nullptr) param->ucKey = 1;
    return ApiRootUrl() + "/uc/user/thirdsync";
}

// The provider token travels only as a header; UcUserThirdSyncRequestBody does not put it in the
// body. With an empty token the header is left out rather than sent blank.
QMultiMap<QString, QString> CUserThirdSyncHttpApiAction::InitRequestHeaders(HttpApiParam* param) {
    QMultiMap<QString, QString> headers = JsonOnlyHeaders();
    const UserThirdSyncHttpApiParam record = CopyHttpApiParam<UserThirdSyncHttpApiParam>(param);
    if (!record.provider_token.empty())
        headers.insert(QStringLiteral("X-Provider-Token"), QString::fromStdString(record.provider_token));
    return headers;
}

std::string CUserThirdSyncHttpApiAction::InitRequestBody(HttpApiParam* param) {
    return UcUserThirdSyncRequestBody(CopyHttpApiParam<UserThirdSyncHttpApiParam>(param));
}

// A cancelled task or a missing listener drops the result after the reply has been read and any
// failure traced.
void CUserThirdSyncHttpApiAction::ProcResultData(int taskId, HttpApiParam* param, const rapidjson::Value& reply) {
    UserThirdSyncHttpApiResponse response;
    std::string message;
    const int code = ReadUcUserThirdSyncReply(reply, response, message);
    if (code != 0)
        RestTrace("CUserThirdSyncHttpApiAction::ProcResponseData failed. Result code = %d, msg = %s\n", code,
                  message.c_str());
    IHttpApiActionNotify* notify = Notify();
    if (notify != nullptr && !IsTaskCanceled(taskId))
        notify->OnHttpApiActionResult(code, CopyHttpApiParam<UserThirdSyncHttpApiParam>(param), response);
}

void CUserThirdSyncHttpApiAction::ErrorNotify(int nResult, HttpApiParam* param) {
    if (IHttpApiActionNotify* notify = Notify())
        notify->OnHttpApiActionResult(nResult, CopyHttpApiParam<UserThirdSyncHttpApiParam>(param),
                                      UserThirdSyncHttpApiResponse());
}
