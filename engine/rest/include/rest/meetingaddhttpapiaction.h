// Scheduling on the service: a new meeting ("/cli/meeting/add") and changes
// to one ("/cli/meeting/update"), each with its repeat rule as rule text.
// Results go to IHttpApiActionNotify on the REST worker that ran the request.
#pragma once

#include <QString>
#include <cstdint>
#include <string>

#include "rest/httpapimeetinginfo.h"
#include "rest/uchttpapiaction.h"

struct MeetingAddHttpApiParam : HttpApiParam {
    MeetingAddHttpApiParam() : HttpApiParam(5) {}
    QString roomName;
    QString roomDesc;
    int32_t roomType = 0;  // 0 single, 2 repeating; 1 sends no times
    QString startTime;
    QString endTime;
    QString timeZoneCode;
    bool isRepeatRule = false;
    HttpApiRepeatRule repeatRule;
};

struct MeetingUpdateHttpApiParam : HttpApiParam {
    MeetingUpdateHttpApiParam() : HttpApiParam(17) {}
    uint32_t roomId = 0;
    QString roomName;  // each of these four is sent only when not empty
    QString roomDesc;  // always sent
    QString startTime;
    QString endTime;
    QString timeZoneCode;
    bool isRepeatRule = false;
    HttpApiRepeatRule repeatRule;
};

struct MeetingAddHttpApiResponse : HttpApiResponse {
    uint32_t roomId = 0;
    std::string loginRoomNo = "0";
    std::string attendURL;
};

struct MeetingUpdateHttpApiResponse : HttpApiResponse {};

class CMeetingAddHttpApiAction : public UcHttpApiAction {
public:
    explicit CMeetingAddHttpApiAction(QObject* parent = nullptr);
    ~CMeetingAddHttpApiAction() override;

protected:
    std::unique_ptr<HttpApiParam> MallocRequestParam(const HttpApiParam* param) override;
    std::string InitRequestApiUrl(HttpApiParam* param) override;
    std::string InitRequestBody(HttpApiParam* param) override;
    void ProcResultData(int taskId, HttpApiParam* param, const rapidjson::Value& reply) override;
    void ErrorNotify(int nResult, HttpApiParam* param) override;
};

class CMeetingUpdateHttpApiAction : public UcHttpApiAction {
public:
    explicit CMeetingUpdateHttpApiAction(QObject* parent = nullptr);
    ~CMeetingUpdateHttpApiAction() override;

protected:
    std::unique_ptr<HttpApiParam> MallocRequestParam(const HttpApiParam* param) override;
    std::string InitRequestApiUrl(HttpApiParam* param) override;
    std::string InitRequestBody(HttpApiParam* param) override;
    void ProcResultData(int taskId, HttpApiParam* param, const rapidjson::Value& reply) override;
    void ErrorNotify(int nResult, HttpApiParam* param) override;
};

// The request bodies, Qt's indented JSON (exposed for tests).
std::string MeetingAddRequestBody(const MeetingAddHttpApiParam& param);
std::string MeetingUpdateRequestBody(const MeetingUpdateHttpApiParam& param);
// Checks an add reply and reads "data"; returns 0, the service's code or -3.
int ReadMeetingAddResponse(const rapidjson::Value& reply, MeetingAddHttpApiResponse& response, std::string& message);
