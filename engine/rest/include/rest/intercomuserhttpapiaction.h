// Posts the signed-in user's record to the support chat's user-analytics
// service ("/users" on its HTTPS API host), authorised with the support-chat
// access token. One-way: the reply is not read; only a failed exchange is
// reported (-1), to a receiver when one is set. The endpoint is a setting,
// empty by default, and only an https address is used: otherwise nothing is
// sent and a receiver gets -1. The token is never logged.
#pragma once

#include <QString>
#include <cstdint>
#include <string>

#include "rest/httpapiaction.h"

struct IntercomUserHttpApiParam : HttpApiParam {
    IntercomUserHttpApiParam() : HttpApiParam(33) {}
    std::string access_token;  // the "Bearer" token; never logged
    int user_id = 0;
    int company_id = 0;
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

struct IntercomUserHttpApiResponse : HttpApiResponse {};

class CIntercomUserHttpApiAction : public CHttpApiAction {
    Q_OBJECT
public:
    explicit CIntercomUserHttpApiAction(QObject* parent = nullptr);
    ~CIntercomUserHttpApiAction() override;

    // The users endpoint (the support-chat settings' "UsersEndpoint"); any
    // thread. Empty or not https: nothing is posted.
    static void SetUsersEndpoint(const QString& url);
    static QString UsersEndpoint();

protected:
    std::unique_ptr<HttpApiParam> MallocRequestParam(const HttpApiParam* param) override;
    std::string InitRequestApiUrl(HttpApiParam* param) override;
    QMultiMap<QString, QString> InitRequestHeaders(HttpApiParam* param) override;
    std::string InitRequestBody(HttpApiParam* param) override;
    void ProcResponseData(int taskId, HttpApiParam* param, CBaseHttpRequest& request) override;
    void ErrorNotify(int nResult, HttpApiParam* param) override;
};

// The posted body (exposed for tests).
std::string IntercomUserRequestBody(const IntercomUserHttpApiParam& param);
