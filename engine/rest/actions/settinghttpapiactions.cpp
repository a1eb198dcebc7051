/*
 * Runs four queries about settings: company detail, user profile, user info and the dial-in phone
 * list. For each, InitRequestApiUrl marks the param through ucKey and gives a URL, with ids placed
 * in the query string where the query takes any. A Read function then validates the reply and
 * fills the response, and the Report and ReportError templates pass it on with a copy of the
 * param. The phone list differs in two ways: its "data" is an array, and its response type is
 * registered with Qt's meta-type system.
 */
#include "rest/settinghttpapiactions.h"

#include "rest/httpapijson.h"
#include "rest/httpapirecordcopy.h"
#include "rest/resttrace.h"
#include "rest/ucreplyreaders.h"

namespace {

// Qt needs a type registered at run time before it can carry it through a queued signal. The
// initializer of a function-local static runs once, even with several threads, so constructing
// many actions registers the type a single time. The cast to void only keeps the compiler from
// warning about the unused variable.
void RegisterTypes() {
    static const bool registered = [] {
        qRegisterMetaType<SettingPhoneListHttpApiResponse>("SettingPhoneListHttpApiResponse");
        return true;
    }();
    (void)registered;
}

// "data" of a reply that passed the check, as an object.
const rapidjson::Value& DataObject(const rapidjson::Value& reply) {
    return ucjson::AsObject(*ucjson::Member(reply, "data"));
}

// The receiver pattern's steps shared by the four queries.
template <class P, class R>
void Report(IHttpApiActionNotify* notify, bool canceled, int code, const HttpApiParam* param, const R& response) {
    if (notify != nullptr && !canceled) notify->OnHttpApiActionResult(code, CopyHttpApiParam<P>(param), response);
}

// R appears in no parameter, so callers must name it along with P. It supplies the default
// response that goes with the error code. There is no cancel flag here, so an error is reported
// whenever a notify object exists.
template <class P, class R>
void ReportError(IHttpApiActionNotify* notify, int code, const HttpApiParam* param) {
    if (notify != nullptr) notify->OnHttpApiActionResult(code, CopyHttpApiParam<P>(param), R());
}

}  // namespace

// The id is a number, so it needs no percent-encoding: company 42 gives
// "/uc/setting/company/detail?company_id=42". A text value added to the query would need encoding.
std::string SettingCompanyDetailPath(const SettingCompanyDetailHttpApiParam& param) {
    return "/uc/setting/company/detail?company_id=" + std::to_string(param.company_id);
}

// Both ids are always sent, also when they are zero. User 7 and room 9 give
// "/uc/setting/phone/list?user_id=7&room_id=9".
std::string SettingPhoneListPath(const SettingPhoneListHttpApiParam& param) {
    return "/uc/setting/phone/list?user_id=" + std::to_string(param.user_id) +
           "&room_id=" + std::to_string(param.room_id);
}

// A failed check returns its code and message and leaves response untouched. Once the check has
// passed, no single field can turn the result into a failure, because the field reads do not
// affect code.
int ReadSettingCompanyDetailReply(const rapidjson::Value& reply, SettingCompanyDetailHttpApiResponse& response,
                                  std::string& message) {
    int code = -3;
    if (!ValidateReplyData(reply, code, message)) return code;
    const rapidjson::Value& data = DataObject(reply);
    ucjson::ReadText(data, "company_name", response.company_name);
    ucjson::ReadText(data, "web_site", response.web_site);
    ucjson::ReadText(data, "office_number", response.office_number);
    ucjson::ReadText(data, "address", response.address);
    ucjson::ReadText(data, "company_size", response.company_size);
    ucjson::ReadText(data, "industry", response.industry);
    // This reply's company id is read as a signed integer, whereas the user info reply reads the
    // same key as unsigned.
    ucjson::ReadInt(data, "company_id", response.company_id);
    return code;
}

int ReadSettingProfileDetailReply(const rapidjson::Value& reply, SettingProfileDetailHttpApiResponse& response,
                                  std::string& message) {
    int code = -3;
    if (!ValidateReplyData(reply, code, message)) return code;
    const rapidjson::Value& data = DataObject(reply);
    ucjson::ReadText(data, "email", response.email);
    ucjson::ReadText(data, "first_name", response.first_name);
    ucjson::ReadText(data, "last_name", response.last_name);
    ucjson::ReadText(data, "country_area_code", response.country_area_code);
    ucjson::ReadText(data, "timezone_code", response.timezone_code);
    ucjson::ReadText(data, "mobile_phone", response.mobile_phone);
    ucjson::ReadText(data, "organization", response.organization);
    ucjson::ReadText(data, "user_type", response.user_type);
    ucjson::ReadInt(data, "agent_id", response.agent_id);
    ucjson::ReadInt(data, "organization_id", response.organization_id);
    ucjson::ReadInt(data, "pid", response.pid);
    ucjson::ReadInt(data, "status", response.status);
    // The key is spelled "userId" here, among keys written with underscores, while the user info
    // reply uses "user_id". The spellings must match the reply of each query and cannot be
    // unified.
    ucjson::ReadUInt(data, "userId", response.userId);
    ucjson::ReadI64(data, "create_time", response.create_time);
    ucjson::ReadI64(data, "last_login_time", response.last_login_time);
    return code;
}

// Follows the same steps as the other object readers: check, take "data", copy the fields. The two
// times are read as 64-bit values and stored without any conversion.
int ReadSettingUserInfoReply(const rapidjson::Value& reply, SettingUserInfoHttpApiResponse& response,
                             std::string& message) {
    int code = -3;
    if (!ValidateReplyData(reply, code, message)) return code;
    const rapidjson::Value& data = DataObject(reply);
    ucjson::ReadText(data, "email", response.email);
    ucjson::ReadText(data, "name", response.name);
    ucjson::ReadText(data, "phone", response.phone);
    ucjson::ReadUInt(data, "company_id", response.company_id);
    ucjson::ReadText(data, "company_industry", response.company_industry);
    ucjson::ReadText(data, "company_size", response.company_size);
    ucjson::ReadText(data, "company_website", response.company_website);
    ucjson::ReadText(data, "company_name", response.company_name);
    ucjson::ReadText(data, "meetings_plan", response.meetings_plan);
    ucjson::ReadText(data, "rooms_plan", response.rooms_plan);
    ucjson::ReadUInt(data, "user_id", response.user_id);
    ucjson::ReadI64(data, "signed_up_at", response.signed_up_at);
    ucjson::ReadI64(data, "active_time", response.active_time);
    return code;
}

// Here "data" itself is the list, so DataObject is not used. If it is no array, the validated code
// is returned with no countries added. Entries are appended in reply order to what response
// already holds, so callers pass a fresh response.
int ReadSettingPhoneListReply(const rapidjson::Value& reply, SettingPhoneListHttpApiResponse& response,
                              std::string& message) {
    int code = -3;
    if (!ValidateReplyData(reply, code, message)) return code;
    const rapidjson::Value* data = ucjson::Member(reply, "data");
    if (data == nullptr || !data->IsArray()) return code;
    for (const rapidjson::Value& element : data->GetArray()) {
        // Only objects describe a country; anything else is skipped.
        if (!element.IsObject()) continue;
        SettingPhoneListItem item;
        ucjson::ReadText(element, "country_code", item.country_code);
        ucjson::ReadText(element, "country_name", item.country_name);
        const rapidjson::Value* numbers = ucjson::Member(element, "phone_num_list");
        // A country whose "phone_num_list" is missing or no array is still added, with an empty
        // number list.
        if (numbers != nullptr && numbers->IsArray()) {
            for (const rapidjson::Value& number : numbers->GetArray()) {
                // A number that is not a string is not a dial-in number.
                if (number.IsString()) item.phone_num_list.emplace_back(number.GetString(), number.GetStringLength());
            }
        }
        response.countries.push_back(std::move(item));
    }
    return code;
}

CSettingCompanyDetailHttpApiAction::CSettingCompanyDetailHttpApiAction(QObject* parent) : UcHttpApiAction(parent) {}
// FinishTasks is called in each derived destructor because the object still has its own type
// there. Once the base destructor runs, virtual calls no longer reach this class's overrides.
CSettingCompanyDetailHttpApiAction::~CSettingCompanyDetailHttpApiAction() { FinishTasks(); }

std::unique_ptr<HttpApiParam> CSettingCompanyDetailHttpApiAction::MallocRequestParam(const HttpApiParam* param) {
    return MallocHttpApiParam<SettingCompanyDetailHttpApiParam>(param);
}

std::string CSettingCompanyDetailHttpApiAction::InitRequestApiUrl(HttpApiParam* param) {
    // Written to the param itself, before the copy on the next line is taken to build the query
    // string.
    if (param != nullptr) param->ucKey = 1;
    return ApiRootUrl() + SettingCompanyDetailPath(CopyHttpApiParam<SettingCompanyDetailHttpApiParam>(param));
}

void CSettingCompanyDetailHttpApiAction::ProcResultData(int taskId, HttpApiParam* param,
                                                        const rapidjson::Value& reply) {
    SettingCompanyDetailHttpApiResponse response;
    std::string message;
    const int code = ReadSettingCompanyDetailReply(reply, response, message);
    // Only failures are traced. The notify call below is made for both outcomes, so the trace is
    // extra information and not the error path.
    if (code != 0)
        RestTrace("CSettingCompanyDetailHttpApiAction::ProcResponseData failed. Result code = %d, msg = %s\n", code,
                  message.c_str());
    Report<SettingCompanyDetailHttpApiParam>(Notify(), IsTaskCanceled(taskId), code, param, response);
}

// The response type is spelled out because the receiver's overload depends on it; naming that of
// another query would call a different overload or fail to compile.
void CSettingCompanyDetailHttpApiAction::ErrorNotify(int nResult, HttpApiParam* param) {
    ReportError<SettingCompanyDetailHttpApiParam, SettingCompanyDetailHttpApiResponse>(Notify(), nResult, param);
}

CSettingProfileDetailHttpApiAction::CSettingProfileDetailHttpApiAction(QObject* parent) : UcHttpApiAction(parent) {}
CSettingProfileDetailHttpApiAction::~CSettingProfileDetailHttpApiAction() { FinishTasks(); }

std::unique_ptr<HttpApiParam> CSettingProfileDetailHttpApiAction::MallocRequestParam(const HttpApiParam* param) {
    return MallocHttpApiParam<SettingProfileDetailHttpApiParam>(param);
}

// The profile query puts no id into the URL, so param serves only to carry ucKey and to be copied
// back to the receiver.
std::string CSettingProfileDetailHttpApiAction::InitRequestApiUrl(HttpApiParam* param) {
    if (param != nullptr) param->ucKey = 1;
    return ApiRootUrl() + "/uc/setting/profile/detail";
}

void CSettingProfileDetailHttpApiAction::ProcResultData(int taskId, HttpApiParam* param,
                                                        const rapidjson::Value& reply) {
    SettingProfileDetailHttpApiResponse response;
    std::string message;
    // The reader requires a message argument, but its text goes no further here; the receiver
    // learns of a failure through the code alone.
    const int code = ReadSettingProfileDetailReply(reply, response, message);
    Report<SettingProfileDetailHttpApiParam>(Notify(), IsTaskCanceled(taskId), code, param, response);
}

void CSettingProfileDetailHttpApiAction::ErrorNotify(int nResult, HttpApiParam* param) {
    ReportError<SettingProfileDetailHttpApiParam, SettingProfileDetailHttpApiResponse>(Notify(), nResult, param);
}

CSettingUserInfoHttpApiAction::CSettingUserInfoHttpApiAction(QObject* parent) : UcHttpApiAction(parent) {}
CSettingUserInfoHttpApiAction::~CSettingUserInfoHttpApiAction() { FinishTasks(); }

std::unique_ptr<HttpApiParam> CSettingUserInfoHttpApiAction::MallocRequestParam(const HttpApiParam* param) {
    return MallocHttpApiParam<SettingUserInfoHttpApiParam>(param);
}

// As with the profile, the path is fixed and nothing from the param enters it.
std::string CSettingUserInfoHttpApiAction::InitRequestApiUrl(HttpApiParam* param) {
    if (param != nullptr) param->ucKey = 1;
    return ApiRootUrl() + "/uc/setting/userinfo";
}

void CSettingUserInfoHttpApiAction::ProcResultData(int taskId, HttpApiParam* param, const rapidjson::Value& reply) {
    SettingUserInfoHttpApiResponse response;
    std::string message;
    const int code = ReadSettingUserInfoReply(reply, response, message);
    if (code != 0)
        RestTrace("CSettingUserInfoHttpApiAction::ProcResponseData failed. Result code = %d, msg = %s\n", code,
                  message.c_str());
    Report<SettingUserInfoHttpApiParam>(Notify(), IsTaskCanceled(taskId), code, param, response);
}

void CSettingUserInfoHttpApiAction::ErrorNotify(int nResult, HttpApiParam* param) {
    ReportError<SettingUserInfoHttpApiParam, SettingUserInfoHttpApiResponse>(Notify(), nResult, param);
}

CSettingPhoneListHttpApiAction::CSettingPhoneListHttpApiAction(QObject* parent) : UcHttpApiAction(parent) {
    // Done in the constructor so that the type is registered before this action can deliver its
    // first response.
    RegisterTypes();
}
CSettingPhoneListHttpApiAction::~CSettingPhoneListHttpApiAction() { FinishTasks(); }

std::unique_ptr<HttpApiParam> CSettingPhoneListHttpApiAction::MallocRequestParam(const HttpApiParam* param) {
    return MallocHttpApiParam<SettingPhoneListHttpApiParam>(param);
}

std::string CSettingPhoneListHttpApiAction::InitRequestApiUrl(HttpApiParam* param) {
    if (param != nullptr) param->ucKey = 1;
    return ApiRootUrl() + SettingPhoneListPath(CopyHttpApiParam<SettingPhoneListHttpApiParam>(param));
}

// An empty country list can mean a failed check, a "data" that is no array or a list without
// objects. Only the first shows in the code passed along, as far as this reader decides it.
void CSettingPhoneListHttpApiAction::ProcResultData(int taskId, HttpApiParam* param, const rapidjson::Value& reply) {
    SettingPhoneListHttpApiResponse response;
    std::string message;
    const int code = ReadSettingPhoneListReply(reply, response, message);
    Report<SettingPhoneListHttpApiParam>(Notify(), IsTaskCanceled(taskId), code, param, response);
}

void CSettingPhoneListHttpApiAction::ErrorNotify(int nResult, HttpApiParam* param) {
    ReportError<SettingPhoneListHttpApiParam, SettingPhoneListHttpApiResponse>(Notify(), nResult, param);
}
