// Account sign-in ("/cli/user/login"). Its one result is sigRequestResult,
// emitted on the worker with the request and response records in QVariants.
// It refuses plain HTTP to a host that is not the loopback.
#pragma once

#include <QMetaType>
#include <QString>
#include <cstdint>

#include "rest/uchttpapiaction.h"

struct UserLoginBossHttpApiParam : HttpApiParam {
    UserLoginBossHttpApiParam() : HttpApiParam(27) {}
    QString type;
    QString loginName;
    QString password;  // sent as the caller prepared it; never logged
};

struct UserLoginBossHttpApiResponse : HttpApiResponse {
    int64_t userId = 0;
    QString keyCode;
    QString displayName;
    QString firstName;
    QString lastName;
    int serviceAppId = 0;
    QString serviceAddrs;
    QString time_key;
};

Q_DECLARE_METATYPE(UserLoginBossHttpApiParam)
Q_DECLARE_METATYPE(UserLoginBossHttpApiResponse)

class UserLoginBossHttpApiAction : public UcHttpApiAction {
    Q_OBJECT
public:
    explicit UserLoginBossHttpApiAction(QObject* parent = nullptr);
    ~UserLoginBossHttpApiAction() override;

    // The vendor signature every sign-in carries (the "VendorSign" setting).
    static void SetVendorSign(const QString& vendorSign);
    static QString VendorSign();

protected:
    std::unique_ptr<HttpApiParam> MallocRequestParam(const HttpApiParam* param) override;
    std::string InitRequestApiUrl(HttpApiParam* param) override;
    QMultiMap<QString, QString> InitRequestHeaders(HttpApiParam* param) override;
    std::string InitRequestBody(HttpApiParam* param) override;
    void ProcResultData(int taskId, HttpApiParam* param, const rapidjson::Value& reply) override;
    void ErrorNotify(int nResult, HttpApiParam* param) override;
    bool NeedsSecureTransport() const override { return true; }
};

// The sign-in body, Qt's indented JSON (exposed for tests).
std::string UserLoginRequestBody(const UserLoginBossHttpApiParam& param, const QString& vendorSign);
// The response read from a reply's "data".
UserLoginBossHttpApiResponse ReadUserLoginResponse(const rapidjson::Value& reply);
