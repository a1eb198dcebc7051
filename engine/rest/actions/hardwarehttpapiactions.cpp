/*
 * Lists, adds and deletes hardware entries over the REST interface, with one action class for each
 * operation. Add and delete share the same body builder and reply reader, while the list action
 * fills a map nested by type and id. Results and errors leave through sigRequestResult as a code
 * plus the request and response records wrapped in QVariant. A canceled task emits nothing from
 * ProcResultData.
 */
#include "rest/hardwarehttpapiactions.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "rest/httpapijson.h"
#include "rest/httpapirecordcopy.h"
#include "rest/ucreplyreaders.h"

namespace {

// Each action constructor calls this, but the function-local static runs the registrations only
// once, even when constructors race on several threads.
void RegisterTypes() {
    static const bool registered = [] {
        qRegisterMetaType<HardwareAddHttpApiParam>("HardwareAddHttpApiParam");
        qRegisterMetaType<HardwareAddHttpApiResponse>("HardwareAddHttpApiResponse");
        qRegisterMetaType<HardwareDelHttpApiParam>("HardwareDelHttpApiParam");
        qRegisterMetaType<HardwareDelHttpApiResponse>("HardwareDelHttpApiResponse");
        qRegisterMetaType<HardwareListHttpApiParam>("HardwareListHttpApiParam");
        qRegisterMetaType<HardwareListHttpApiResponse>("HardwareListHttpApiResponse");
        return true;
    }();
    (void)registered;
}

}  // namespace

// Only type and id are sent; the name and timestamp stay local. An entry of type 1 and id 7
// becomes an object with hardware_type 1 and hardware_id 7, and an empty vector gives an empty
// JSON array rather than an empty body.
std::string HardwareRequestBody(const QVector<HardwareDetail>& hardwares) {
    QJsonArray array;
    for (const HardwareDetail& hardware : hardwares) {
        QJsonObject object;
        object.insert(QStringLiteral("hardware_type"), static_cast<int>(hardware.hardwareType()));
        object.insert(QStringLiteral("hardware_id"), hardware.hardwareId());
        array.append(object);
    }
    return QJsonDocument(array).toJson().toStdString();
}

// The result is 2 only when data converts to 2; a missing member or another number, such as 3,
// gives 1. The caller therefore cannot tell a missing member from a real 1 by this value.
int ReadHardwareChangeData(const rapidjson::Value& reply) {
    const rapidjson::Value* data = ucjson::Member(reply, "data");
    if (data == nullptr) return 1;
    return ucjson::QtInt(*data) == 2 ? 2 : 1;
}

// Entries are added to whatever the response already holds, and a reply without a data array
// leaves it unchanged. The time is passed in, so all entries from one reply carry the same
// timestamp.
void ReadHardwareList(const rapidjson::Value& reply, qint64 nowMs, HardwareListHttpApiResponse& response) {
    const rapidjson::Value* data = ucjson::Member(reply, "data");
    if (data == nullptr || !data->IsArray()) return;
    for (const rapidjson::Value& element : data->GetArray()) {
        // Starts from the defaults, so an entry lacking a type or an id is filed under UnKnow or 0
        // instead of being dropped.
        HardwareDetail hardware;
        hardware.setAddTimestamp(nowMs);
        const rapidjson::Value& object = ucjson::AsObject(element);
        if (const rapidjson::Value* type = ucjson::Member(object, "hardware_type")) {
            int value = 0;
            // The type may come as text or as a number. Text that does not parse becomes 0, and
            // the number is cast without a range check, so a value the enum does not name is kept
            // as it is and becomes a map key.
            if (type->IsString()) {
                if (!ParseDecimalInt(QString::fromStdString(ucjson::QtString(*type)), value)) value = 0;
            } else {
                value = ucjson::QtInt(*type);
            }
            hardware.setHardwareType(static_cast<HardwareDetail::HardwareType>(value));
        }
        if (const rapidjson::Value* id = ucjson::Member(object, "hardware_id"))
            hardware.setHardwareId(ucjson::QtInt(*id));
        if (const rapidjson::Value* name = ucjson::Member(object, "hardware_name"))
            hardware.setHardwareName(QString::fromStdString(ucjson::QtString(*name)));
        // A later entry of the same type and id replaces an earlier one.
        response.hardwares[hardware.hardwareType()][hardware.hardwareId()] = hardware;
    }
}

HardwareListHttpApiAction::HardwareListHttpApiAction(QObject* parent) : UcHttpApiAction(parent) { RegisterTypes(); }
HardwareListHttpApiAction::~HardwareListHttpApiAction() { FinishTasks(); }

std::unique_ptr<HttpApiParam> HardwareListHttpApiAction::MallocRequestParam(const HttpApiParam* param) {
    return MallocHttpApiParam<HardwareListHttpApiParam>(param);
}

// Besides building the address, this sets ucKey on the request record, so calling it changes
// param. The add and delete actions do the same.
std::string HardwareListHttpApiAction::InitRequestApiUrl(HttpApiParam* param) {
    if (param != nullptr) param->ucKey = 1;
    return ApiRootUrl() + "/uc/setting/hardware/list";
}

void HardwareListHttpApiAction::ProcResultData(int taskId, HttpApiParam* param, const rapidjson::Value& reply) {
    HardwareListHttpApiResponse response;
    const int code = ResultCode(reply);
    // The list is read whatever the code is, so an error reply that carries a data array still
    // delivers its entries; receivers have to look at the code.
    ReadHardwareList(reply, QDateTime::currentMSecsSinceEpoch(), response);
    if (IsTaskCanceled(taskId)) return;
    emit sigRequestResult(code, QVariant::fromValue(CopyHttpApiParam<HardwareListHttpApiParam>(param)),
                          QVariant::fromValue(response));
}

// Unlike ProcResultData, this has no task id and so makes no cancellation test before emitting.
void HardwareListHttpApiAction::ErrorNotify(int nResult, HttpApiParam* param) {
    emit sigRequestResult(nResult, QVariant::fromValue(CopyHttpApiParam<HardwareListHttpApiParam>(param)),
                          QVariant::fromValue(HardwareListHttpApiResponse()));
}

HardwareAddHttpApiAction::HardwareAddHttpApiAction(QObject* parent) : UcHttpApiAction(parent) { RegisterTypes(); }
HardwareAddHttpApiAction::~HardwareAddHttpApiAction() { FinishTasks(); }

std::unique_ptr<HttpApiParam> HardwareAddHttpApiAction::MallocRequestParam(const HttpApiParam* param) {
    return MallocHttpApiParam<HardwareAddHttpApiParam>(param);
}

std::string HardwareAddHttpApiAction::InitRequestApiUrl(HttpApiParam* param) {
    if (param != nullptr) param->ucKey = 1;
    return ApiRootUrl() + "/uc/setting/hardware/add";
}

std::string HardwareAddHttpApiAction::InitRequestBody(HttpApiParam* param) {
    // A null param or a record of another type makes the cast yield null, and the body is then an
    // empty array. The delete action follows the same rule with its own record type.
    const auto* record = dynamic_cast<const HardwareAddHttpApiParam*>(param);
    return HardwareRequestBody(record != nullptr ? record->hardwares : QVector<HardwareDetail>());
}

void HardwareAddHttpApiAction::ProcResultData(int taskId, HttpApiParam* param, const rapidjson::Value& reply) {
    HardwareAddHttpApiResponse response;
    const int code = ResultCode(reply);
    // The value is filled in for failed replies too, as 1 when data is missing, so success has to
    // be judged by code.
    response.data = ReadHardwareChangeData(reply);
    if (IsTaskCanceled(taskId)) return;
    emit sigRequestResult(code, QVariant::fromValue(CopyHttpApiParam<HardwareAddHttpApiParam>(param)),
                          QVariant::fromValue(response));
}

void HardwareAddHttpApiAction::ErrorNotify(int nResult, HttpApiParam* param) {
    emit sigRequestResult(nResult, QVariant::fromValue(CopyHttpApiParam<HardwareAddHttpApiParam>(param)),
                          QVariant::fromValue(HardwareAddHttpApiResponse()));
}

HardwareDelHttpApiAction::HardwareDelHttpApiAction(QObject* parent) : UcHttpApiAction(parent) { RegisterTypes(); }
HardwareDelHttpApiAction::~HardwareDelHttpApiAction() { FinishTasks(); }

std::unique_ptr<HttpApiParam> HardwareDelHttpApiAction::MallocRequestParam(const HttpApiParam* param) {
    return MallocHttpApiParam<HardwareDelHttpApiParam>(param);
}

std::string HardwareDelHttpApiAction::InitRequestApiUrl(HttpApiParam* param) {
    if (param != nullptr) param->ucKey = 1;
    return ApiRootUrl() + "/uc/setting/hardware/del";
}

std::string HardwareDelHttpApiAction::InitRequestBody(HttpApiParam* param) {
    const auto* record = dynamic_cast<const HardwareDelHttpApiParam*>(param);
    return HardwareRequestBody(record != nullptr ? record->hardwares : QVector<HardwareDetail>());
}

// Same sequence as for adding: read code and data first, test cancellation last, just before the
// signal goes out.
void HardwareDelHttpApiAction::ProcResultData(int taskId, HttpApiParam* param, const rapidjson::Value& reply) {
    HardwareDelHttpApiResponse response;
    const int code = ResultCode(reply);
    response.data = ReadHardwareChangeData(reply);
    if (IsTaskCanceled(taskId)) return;
    emit sigRequestResult(code, QVariant::fromValue(CopyHttpApiParam<HardwareDelHttpApiParam>(param)),
                          QVariant::fromValue(response));
}

void HardwareDelHttpApiAction::ErrorNotify(int nResult, HttpApiParam* param) {
    emit sigRequestResult(nResult, QVariant::fromValue(CopyHttpApiParam<HardwareDelHttpApiParam>(param)),
                          QVariant::fromValue(HardwareDelHttpApiResponse()));
}
