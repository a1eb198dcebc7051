// The user centre's read-only settings queries: company detail, profile
// detail, user information and the dial-in numbers of a meeting. GET requests
// with the user-centre key pair, reported through IHttpApiActionNotify on the
// worker.
#pragma once

#include <QMetaType>
#include <cstdint>
#include <string>
#include <vector>

#include "rest/uchttpapiaction.h"

// Fetches account and meeting settings with four actions that share one pattern. A request record
// goes in, the action forms the URL from it, and a matching reader function checks the parsed
// reply and fills a typed response. None of the actions overrides the body step, so whatever a
// query has to say travels in its URL or headers. The readers and the two path builders are free
// functions that work without an action object.
struct SettingCompanyDetailHttpApiParam : HttpApiParam {
    SettingCompanyDetailHttpApiParam() : HttpApiParam(22) {}
    int company_id = 0;
};

// Has no fields: nothing in the record selects an account, so the caller cannot ask for another
// user's profile through it.
struct SettingProfileDetailHttpApiParam : HttpApiParam {
    SettingProfileDetailHttpApiParam() : HttpApiParam(24) {}
};

struct SettingUserInfoHttpApiParam : HttpApiParam {
    SettingUserInfoHttpApiParam() : HttpApiParam(25) {}
    // Not sent: handed back with the result so that the caller knows its request.
    int company_id = 0;
    std::string email;
};

// Both ids are inputs of SettingPhoneListPath, so they reach the service as part of the URL.
struct SettingPhoneListHttpApiParam : HttpApiParam {
    SettingPhoneListHttpApiParam() : HttpApiParam(23) {}
    int room_id = 0;
    int user_id = 0;
};

struct SettingCompanyDetailHttpApiResponse : HttpApiResponse {
    int company_id = 0;
    std::string company_name;
    std::string web_site;
    std::string office_number;
    std::string address;
    std::string company_size;
    std::string industry;
};

struct SettingProfileDetailHttpApiResponse : HttpApiResponse {
    std::string email;
    std::string first_name;
    std::string last_name;
    std::string country_area_code;
    std::string timezone_code;
    std::string mobile_phone;
    std::string organization;
    std::string user_type;
    int agent_id = 0;
    int organization_id = 0;
    int pid = 0;
    int status = 0;
    uint32_t userId = 0;
    int64_t create_time = 0;
    int64_t last_login_time = 0;
};

// Has the same data fields as IntercomUserHttpApiParam, which adds only the access token, so a
// change to one set usually concerns the other.
struct SettingUserInfoHttpApiResponse : HttpApiResponse {
    // Unsigned here but int in IntercomUserHttpApiParam: an id of 3000000000 copied there would
    // turn into -1294967296.
    uint32_t user_id = 0;
    uint32_t company_id = 0;
    int64_t signed_up_at = 0;
    int64_t active_time = 0;
    std::string email;
    std::string name;
    std::string phone;
    std::string company_industry;
    std::string company_size;
    std::string company_website;
    std::string company_name;
    std::string meetings_plan;
    std::string rooms_plan;
};

// One country with its dial-in numbers; a country can have several, hence the nested list.
struct SettingPhoneListItem {
    std::string country_code;
    std::string country_name;
    std::vector<std::string> phone_num_list;
};

struct SettingPhoneListHttpApiResponse : HttpApiResponse {
    std::vector<SettingPhoneListItem> countries;
};

// Lets the response be stored in a QVariant. The macro must stay at global scope and after the
// complete type, which has to remain default-constructible and copyable. Passing it by name
// through a queued connection may also need a run-time registration.
Q_DECLARE_METATYPE(SettingPhoneListHttpApiResponse)

class CSettingCompanyDetailHttpApiAction : public UcHttpApiAction {
    Q_OBJECT
public:
    explicit CSettingCompanyDetailHttpApiAction(QObject* parent = nullptr);
    ~CSettingCompanyDetailHttpApiAction() override;

protected:
    std::unique_ptr<HttpApiParam> MallocRequestParam(const HttpApiParam* param) override;
    std::string InitRequestApiUrl(HttpApiParam* param) override;
    // The reply is a JSON null when the service sent an empty one, so it must be checked before
    // any member is looked up: rapidjson asserts on member access to a value that is not an
    // object.
    void ProcResultData(int taskId, HttpApiParam* param, const rapidjson::Value& reply) override;
    void ErrorNotify(int nResult, HttpApiParam* param) override;
};

class CSettingProfileDetailHttpApiAction : public UcHttpApiAction {
    Q_OBJECT
public:
    explicit CSettingProfileDetailHttpApiAction(QObject* parent = nullptr);
    ~CSettingProfileDetailHttpApiAction() override;

protected:
    std::unique_ptr<HttpApiParam> MallocRequestParam(const HttpApiParam* param) override;
    std::string InitRequestApiUrl(HttpApiParam* param) override;
    void ProcResultData(int taskId, HttpApiParam* param, const rapidjson::Value& reply) override;
    void ErrorNotify(int nResult, HttpApiParam* param) override;
};

class CSettingUserInfoHttpApiAction : public UcHttpApiAction {
    Q_OBJECT
public:
    explicit CSettingUserInfoHttpApiAction(QObject* parent = nullptr);
    ~CSettingUserInfoHttpApiAction() override;

protected:
    std::unique_ptr<HttpApiParam> MallocRequestParam(const HttpApiParam* param) override;
    std::string InitRequestApiUrl(HttpApiParam* param) override;
    void ProcResultData(int taskId, HttpApiParam* param, const rapidjson::Value& reply) override;
    // Receives the request record but no reply, so a failure can be matched to its request only
    // through what the caller put in, such as the company id and email.
    void ErrorNotify(int nResult, HttpApiParam* param) override;
};

class CSettingPhoneListHttpApiAction : public UcHttpApiAction {
    Q_OBJECT
public:
    explicit CSettingPhoneListHttpApiAction(QObject* parent = nullptr);
    ~CSettingPhoneListHttpApiAction() override;

protected:
    std::unique_ptr<HttpApiParam> MallocRequestParam(const HttpApiParam* param) override;
    std::string InitRequestApiUrl(HttpApiParam* param) override;
    void ProcResultData(int taskId, HttpApiParam* param, const rapidjson::Value& reply) override;
    void ErrorNotify(int nResult, HttpApiParam* param) override;
};

// URL paths after the API root, and the readers (code of the rapidjson check;
// the response is read only when it is 0). Exposed for tests and fuzzing.
std::string SettingCompanyDetailPath(const SettingCompanyDetailHttpApiParam& param);
std::string SettingPhoneListPath(const SettingPhoneListHttpApiParam& param);
// Test the returned code before using the response. After a non-zero code the fields keep what
// they held before the call, so in a fresh response a company_id of 0 means "not read" and not an
// id from the service.
int ReadSettingCompanyDetailReply(const rapidjson::Value& reply, SettingCompanyDetailHttpApiResponse& response,
                                  std::string& message);
int ReadSettingProfileDetailReply(const rapidjson::Value& reply, SettingProfileDetailHttpApiResponse& response,
                                  std::string& message);
int ReadSettingUserInfoReply(const rapidjson::Value& reply, SettingUserInfoHttpApiResponse& response,
                             std::string& message);
// An empty country list is ambiguous by itself: with code 0 the reply was accepted but gave no
// countries, with another code the list was not read.
int ReadSettingPhoneListReply(const rapidjson::Value& reply, SettingPhoneListHttpApiResponse& response,
                              std::string& message);
