// User-centre sign-in ("/uc/user/login") and the hand-over of an external
// account's profile ("/uc/user/thirdsync"). Both send no key pair, mark their
// task for the user-centre pair (an "S06" reply renews that pair) and report
// through IHttpApiActionNotify on the worker.
#pragma once

#include <string>

#include "rest/uchttpapiaction.h"

struct UserLoginHttpApiParam : HttpApiParam {
    UserLoginHttpApiParam() : HttpApiParam(26) {}
    std::string email;
    std::string password;  // sent as the service expects it; never logged
    std::string language;  // sent only when not empty
};

struct UserLoginHttpApiResponse : HttpApiResponse {
    std::string email;
    std::string first_name;
    std::string last_name;
    std::string country;
    std::string time_zone;
    std::string mobile_phone;
    std::string organization;
    std::string key_code;
    int organization_id = 0;
    std::string time_key;
};

struct UserThirdSyncHttpApiParam : HttpApiParam {
    UserThirdSyncHttpApiParam() : HttpApiParam(28) {}
    int type = 1;
    std::string email;
    std::string first_name;
    std::string last_name;
    std::string country;  // sent only when not empty
    std::string time_zone_gmt;
    // The external provider's token for this sign-in, sent as the
    // "X-Provider-Token" header so that the service can check who asks;
    // never logged, and not sent when empty.
    std::string provider_token;
};

struct UserThirdSyncHttpApiResponse : HttpApiResponse {
    std::string key_code;
    std::string email;
    // The account's password digest: for one sign-in, held in memory only.
    std::string md5_password;
    std::string first_name;
    std::string last_name;
    std::string country;
    std::string time_zone;
    std::string mobile_phone;
    std::string organization;
    bool is_first_login = true;
};

class CUserLoginHttpApiAction : public UcHttpApiAction {
    Q_OBJECT
public:
    explicit CUserLoginHttpApiAction(QObject* parent = nullptr);
    ~CUserLoginHttpApiAction() override;

protected:
    std::unique_ptr<HttpApiParam> MallocRequestParam(const HttpApiParam* param) override;
    std::string InitRequestApiUrl(HttpApiParam* param) override;
    QMultiMap<QString, QString> InitRequestHeaders(HttpApiParam* param) override;
    std::string InitRequestBody(HttpApiParam* param) override;
    void ProcResultData(int taskId, HttpApiParam* param, const rapidjson::Value& reply) override;
    void ErrorNotify(int nResult, HttpApiParam* param) override;
    bool NeedsSecureTransport() const override { return true; }
};

class CUserThirdSyncHttpApiAction : public UcHttpApiAction {
    Q_OBJECT
public:
    explicit CUserThirdSyncHttpApiAction(QObject* parent = nullptr);
    ~CUserThirdSyncHttpApiAction() override;

protected:
    std::unique_ptr<HttpApiParam> MallocRequestParam(const HttpApiParam* param) override;
    std::string InitRequestApiUrl(HttpApiParam* param) override;
    QMultiMap<QString, QString> InitRequestHeaders(HttpApiParam* param) override;
    std::string InitRequestBody(HttpApiParam* param) override;
    void ProcResultData(int taskId, HttpApiParam* param, const rapidjson::Value& reply) override;
    void ErrorNotify(int nResult, HttpApiParam* param) override;
    bool NeedsSecureTransport() const override { return true; }
};

// The request bodies and reply readers (exposed for tests, fuzzing and benches).
std::string UcUserLoginRequestBody(const UserLoginHttpApiParam& param);
std::string UcUserThirdSyncRequestBody(const UserThirdSyncHttpApiParam& param);
// The code of the rapidjson check; the response is read only when it is 0.
int ReadUcUserLoginReply(const rapidjson::Value& reply, UserLoginHttpApiResponse& response, std::string& message);
int ReadUcUserThirdSyncReply(const rapidjson::Value& reply, UserThirdSyncHttpApiResponse& response,
                             std::string& message);
