/*
 * Logs a user in through "/cli/user/login" and reports the outcome with the sigRequestResult
 * signal. The body combines the request record with a vendor sign shared by the whole process,
 * which is read at the moment the body is built. A new sign therefore affects bodies built after
 * SetVendorSign, not those already made. Replies and errors leave through the same signal, each
 * with a code, a copy of the request and a response.
 */
#include "rest/userloginbosshttpapiaction.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>

#include "config/configrecords.h"
#include "rest/httpapijson.h"
#include "rest/httpapirecordcopy.h"

namespace {

// Guards g_vendorSign. SetVendorSign and VendorSign both take it, and other code here should go
// through them rather than touch the string.
QMutex g_signLock;
// Bodies built before the first SetVendorSign call carry this default.
QString g_vendorSign = QString::fromLatin1(kDefaultVendorSign);

void RegisterTypes() {
    // A local static is initialized once, even if two threads construct actions at the same time,
    // so later calls cost only a check.
    static const bool registered = [] {
        qRegisterMetaType<UserLoginBossHttpApiParam>("UserLoginBossHttpApiParam");
        qRegisterMetaType<UserLoginBossHttpApiResponse>("UserLoginBossHttpApiResponse");
        return true;
    }();
    (void)registered;
}

}  // namespace

// QJsonObject keeps its keys sorted, so the text lists loginName, password, type and venderSign in
// that order, whatever the order of the inserts. QJsonDocument does the escaping of user text.
std::string UserLoginRequestBody(const UserLoginBossHttpApiParam& param, const QString& vendorSign) {
    QJsonObject body;
    body.insert(QStringLiteral("venderSign"), vendorSign);
    body.insert(QStringLiteral("loginName"), param.loginName);
    body.insert(QStringLiteral("password"), param.password);
    body.insert(QStringLiteral("type"), param.type);
    return QJsonDocument(body).toJson(QJsonDocument::Indented).toStdString();
}

// Reads only the data part; the result code is taken separately by ProcResultData. The names are
// matched as written, and time_key is spelled with an underscore, unlike the camel-case names
// around it.
UserLoginBossHttpApiResponse ReadUserLoginResponse(const rapidjson::Value& reply) {
    UserLoginBossHttpApiResponse response;
    const rapidjson::Value& data = ReplyDataObject(reply);
    GetJsonMemberInt64(data, "userId", response.userId);
    GetJsonMemberString(data, "keyCode", response.keyCode);
    GetJsonMemberString(data, "displayName", response.displayName);
    GetJsonMemberString(data, "firstName", response.firstName);
    GetJsonMemberString(data, "lastName", response.lastName);
    GetJsonMemberString(data, "serviceAddrs", response.serviceAddrs);
    GetJsonMemberInt(data, "serviceAppId", response.serviceAppId);
    GetJsonMemberString(data, "time_key", response.time_key);
    return response;
}

// Registering in the constructor makes the record types known to Qt before this object can emit a
// signal that carries them.
UserLoginBossHttpApiAction::UserLoginBossHttpApiAction(QObject* parent) : UcHttpApiAction(parent) { RegisterTypes(); }

UserLoginBossHttpApiAction::~UserLoginBossHttpApiAction() { FinishTasks(); }

void UserLoginBossHttpApiAction::SetVendorSign(const QString& vendorSign) {
    QMutexLocker locker(&g_signLock);
    g_vendorSign = vendorSign;
}

QString UserLoginBossHttpApiAction::VendorSign() {
    QMutexLocker locker(&g_signLock);
    // The copy is made before locker releases the mutex, so the caller can use it while another
    // thread sets a new sign.
    return g_vendorSign;
}

std::unique_ptr<HttpApiParam> UserLoginBossHttpApiAction::MallocRequestParam(const HttpApiParam* param) {
    return MallocHttpApiParam<UserLoginBossHttpApiParam>(param);
}

// Ignores the record and leaves it unchanged.
std::string UserLoginBossHttpApiAction::InitRequestApiUrl(HttpApiParam*) { return ApiRootUrl() + "/cli/user/login"; }

// A null record gets no headers, in step with InitRequestBody, which returns an empty body for it.
QMultiMap<QString, QString> UserLoginBossHttpApiAction::InitRequestHeaders(HttpApiParam* param) {
    QMultiMap<QString, QString> headers;
    if (param != nullptr) headers.insert(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
    return headers;
}

std::string UserLoginBossHttpApiAction::InitRequestBody(HttpApiParam* param) {
    if (param == nullptr) return std::string();
    return UserLoginRequestBody(CopyHttpApiParam<UserLoginBossHttpApiParam>(param), VendorSign());
}

// The cancel check sits just before the signal, so a task cancelled while its reply is being read
// still emits nothing.
void UserLoginBossHttpApiAction::ProcResultData(int taskId, HttpApiParam* param, const rapidjson::Value& reply) {
    const int code = ResultCode(reply);
    const UserLoginBossHttpApiResponse response = ReadUserLoginResponse(reply);
    if (IsTaskCanceled(taskId)) return;
    // The variants hold their own copies, so a receiver on a queued connection does not depend on
    // param or response still being alive.
    emit sigRequestResult(code, QVariant::fromValue(CopyHttpApiParam<UserLoginBossHttpApiParam>(param)),
                          QVariant::fromValue(response));
}

// Receivers tell this from a reply by the code alone, since the signal is the same and the
// response is a default-made one.
void UserLoginBossHttpApiAction::ErrorNotify(int nResult, HttpApiParam* param) {
    emit sigRequestResult(nResult, QVariant::fromValue(CopyHttpApiParam<UserLoginBossHttpApiParam>(param)),
                          QVariant::fromValue(UserLoginBossHttpApiResponse()));
}
