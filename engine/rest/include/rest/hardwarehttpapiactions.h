// The account's hardware on the user centre: list ("/uc/setting/hardware/list"),
// add and delete. Each result goes out only as sigRequestResult, emitted on the
// worker with the request and response records in QVariants, so that a
// receiver on another thread gets its own copies queued.
#pragma once

#include <QMap>
#include <QMetaType>
#include <QVector>

#include "rest/hardwaredetail.h"
#include "rest/qobjectvaluecopy.h"
#include "rest/uchttpapiaction.h"

// Copies of the records copy their devices one by one (see qobjectvaluecopy.h).
struct HardwareAddHttpApiParam : HttpApiParam {
    HardwareAddHttpApiParam() : HttpApiParam(2) {}
    HardwareAddHttpApiParam(const HardwareAddHttpApiParam& other)
        : HttpApiParam(other), hardwares(DeepCopyValues(other.hardwares)) {}
    HardwareAddHttpApiParam& operator=(const HardwareAddHttpApiParam& other) {
        HttpApiParam::operator=(other);
        hardwares = DeepCopyValues(other.hardwares);
        return *this;
    }
    QVector<HardwareDetail> hardwares;
};

struct HardwareAddHttpApiResponse : HttpApiResponse {
    int data = 1;
};

struct HardwareDelHttpApiParam : HttpApiParam {
    HardwareDelHttpApiParam() : HttpApiParam(3) {}
    HardwareDelHttpApiParam(const HardwareDelHttpApiParam& other)
        : HttpApiParam(other), hardwares(DeepCopyValues(other.hardwares)) {}
    HardwareDelHttpApiParam& operator=(const HardwareDelHttpApiParam& other) {
        HttpApiParam::operator=(other);
        hardwares = DeepCopyValues(other.hardwares);
        return *this;
    }
    QVector<HardwareDetail> hardwares;
};

struct HardwareDelHttpApiResponse : HttpApiResponse {
    int data = 1;
};

struct HardwareListHttpApiParam : HttpApiParam {
    HardwareListHttpApiParam() : HttpApiParam(4) {}
};

struct HardwareListHttpApiResponse : HttpApiResponse {
    HardwareListHttpApiResponse() = default;
    HardwareListHttpApiResponse(const HardwareListHttpApiResponse& other)
        : HttpApiResponse(other), hardwares(DeepCopyValues(other.hardwares)) {}
    HardwareListHttpApiResponse& operator=(const HardwareListHttpApiResponse& other) {
        hardwares = DeepCopyValues(other.hardwares);
        return *this;
    }
    // By hardware type, then by hardware id.
    QMap<HardwareDetail::HardwareType, QMap<int, HardwareDetail>> hardwares;
};

Q_DECLARE_METATYPE(HardwareAddHttpApiParam)
Q_DECLARE_METATYPE(HardwareAddHttpApiResponse)
Q_DECLARE_METATYPE(HardwareDelHttpApiParam)
Q_DECLARE_METATYPE(HardwareDelHttpApiResponse)
Q_DECLARE_METATYPE(HardwareListHttpApiParam)
Q_DECLARE_METATYPE(HardwareListHttpApiResponse)

class HardwareListHttpApiAction : public UcHttpApiAction {
    Q_OBJECT
public:
    explicit HardwareListHttpApiAction(QObject* parent = nullptr);
    ~HardwareListHttpApiAction() override;

protected:
    std::unique_ptr<HttpApiParam> MallocRequestParam(const HttpApiParam* param) override;
    std::string InitRequestApiUrl(HttpApiParam* param) override;
    void ProcResultData(int taskId, HttpApiParam* param, const rapidjson::Value& reply) override;
    void ErrorNotify(int nResult, HttpApiParam* param) override;
};

class HardwareAddHttpApiAction : public UcHttpApiAction {
    Q_OBJECT
public:
    explicit HardwareAddHttpApiAction(QObject* parent = nullptr);
    ~HardwareAddHttpApiAction() override;

protected:
    std::unique_ptr<HttpApiParam> MallocRequestParam(const HttpApiParam* param) override;
    std::string InitRequestApiUrl(HttpApiParam* param) override;
    std::string InitRequestBody(HttpApiParam* param) override;
    void ProcResultData(int taskId, HttpApiParam* param, const rapidjson::Value& reply) override;
    void ErrorNotify(int nResult, HttpApiParam* param) override;
};

class HardwareDelHttpApiAction : public UcHttpApiAction {
    Q_OBJECT
public:
    explicit HardwareDelHttpApiAction(QObject* parent = nullptr);
    ~HardwareDelHttpApiAction() override;

protected:
    std::unique_ptr<HttpApiParam> MallocRequestParam(const HttpApiParam* param) override;
    std::string InitRequestApiUrl(HttpApiParam* param) override;
    std::string InitRequestBody(HttpApiParam* param) override;
    void ProcResultData(int taskId, HttpApiParam* param, const rapidjson::Value& reply) override;
    void ErrorNotify(int nResult, HttpApiParam* param) override;
};

// The add and delete body: Qt's indented JSON array of
// {"hardware_id", "hardware_type"} objects (exposed for tests).
std::string HardwareRequestBody(const QVector<HardwareDetail>& hardwares);
// "data" of an add or delete reply: 2 only for the number 2, else 1.
int ReadHardwareChangeData(const rapidjson::Value& reply);
// The devices of a list reply; `nowMs` stamps each record.
void ReadHardwareList(const rapidjson::Value& reply, qint64 nowMs, HardwareListHttpApiResponse& response);
