/*
 * Adds the service's key headers to each request and sorts its replies. A normal reply goes on to
 * the subclass through ProcResultData, and one that fails the envelope check becomes
 * ErrorNotify(-3). A reply with code "S06" brings new keys: they are stored in UcHttpApiKeyMgr and
 * the same task is sent again.
 */
#include "rest/uchttpapiaction.h"

#include "rest/basehttprequest.h"
#include "rest/httpapijson.h"
#include "rest/resttrace.h"
#include "rest/uchttpapikeymgr.h"

UcHttpApiAction::UcHttpApiAction(QObject* parent) : CHttpApiAction(parent) {}

UcHttpApiAction::~UcHttpApiAction() { FinishTasks(); }

QMultiMap<QString, QString> UcHttpApiAction::InitRequestHeaders(HttpApiParam* param) {
    QMultiMap<QString, QString> headers;
    headers.insert(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
    if (param == nullptr) return headers;
    UcHttpApiKeyMgr* keys = UcHttpApiKeyMgr::getInstance();
    if (keys == nullptr) return headers;
    // Both halves are taken in one call, so the key code and its PrivateAuth belong together even
    // if another thread renews the keys meanwhile.
    const UcHttpApiKeyMgr::KeyPair pair = param->ucKey == 1 ? keys->ucKeyPair() : keys->keyPair();
    if (!pair.keyCode.isEmpty()) headers.insert(QStringLiteral("Authorization"), pair.keyCode);
    if (!pair.privateAuth.isEmpty()) headers.insert(QStringLiteral("PrivateAuth"), pair.privateAuth);
    return headers;
}

void UcHttpApiAction::ProcResponseData(int taskId, HttpApiParam* param, CBaseHttpRequest& request) {
    try {
        const QByteArray bytes = request.responseData().toUtf8();
        const std::string text(bytes.constData(), static_cast<size_t>(bytes.size()));
        rapidjson::Document reply;
        if (text.empty()) {
            // An empty body skips the envelope check and reaches the subclass as a JSON null.
            ProcResultData(taskId, param, reply);
            return;
        }
        QString message;
        if (!ValidateReplyEnvelope(reply, text, message)) {
            RestTrace("UcHttpApiAction ProcResponseData %s\n", message.toUtf8().constData());
            ErrorNotify(-3, param);
            return;
        }
        QString code;
        GetJsonMemberString(reply, "code", code);
        if (code != QLatin1String("S06")) {
            ProcResultData(taskId, param, reply);
            return;
        }
        // Limits renewal for a task, so a service that keeps answering "S06" cannot cause an
        // endless loop of requests.
        if (!TakeKeyRenewal(taskId)) {
            RestTrace("UcHttpApiAction: key renewal asked again for one request; given up\n");
            ErrorNotify(-3, param);
            return;
        }
        QString keyCode;
        QString timeKey;
        GetJsonMemberString(reply, "key_code", keyCode);
        GetJsonMemberString(reply, "time_key", timeKey);
        timeKey = timeKey.toUpper();
        UcHttpApiKeyMgr* keys = UcHttpApiKeyMgr::getInstance();
        if (keys == nullptr) {
            RestTrace("UcHttpApiAction: no key manager for a key renewal\n");
            ErrorNotify(-3, param);
            return;
        }
        // Checked here because the setters below would only return false, and the request would go
        // out again with the old pair.
        if (UcHttpApiKeyMgr::hasControlCharacter(keyCode) || UcHttpApiKeyMgr::hasControlCharacter(timeKey)) {
            RestTrace("UcHttpApiAction: renewed key with control characters refused\n");
            ErrorNotify(-3, param);
            return;
        }
        // Gives an empty string when the user id is 0 or a key is empty; InitRequestHeaders then
        // leaves PrivateAuth out.
        const QString auth = UcHttpApiKeyMgr::cryptoAuth(keys->userId(), keyCode, timeKey);
        if (param != nullptr && param->ucKey == 1)
            keys->setUcKeyPair(keyCode, auth);
        else
            keys->setKeyPair(keyCode, auth);
        // Comes after the new pair is stored, since InitRequestHeaders reads the keys from the
        // manager.
        SendRequest(taskId, param, request);
    } catch (const std::exception& e) {
        RestTrace("UcHttpApiAction exceptoin: %s\n", e.what());
    }
}

void UcHttpApiAction::ProcResultData(int, HttpApiParam*, const rapidjson::Value&) {}

int UcHttpApiAction::ResultCode(const rapidjson::Value& reply) { return ReplyResultCode(reply); }
