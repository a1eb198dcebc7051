// Invitation of users to a meeting ("/cli/meeting/invite"); the result goes
// to IHttpApiActionNotify on the worker.
#pragma once

#include <QVector>

#include "rest/uchttpapiaction.h"

// One invitation request: the record names the room, the invited users and the start time with its
// zone, and the action's overrides turn it into a URL and a JSON body before the reply is read
// into the response.
struct MeetingInviteHttpApiParam : HttpApiParam {
    MeetingInviteHttpApiParam() : HttpApiParam(9) {}
    qint64 roomId = 0;
    QVector<QString> users;
    QString startTime;
    QString timeZoneInfo;
};

struct MeetingInviteHttpApiResponse : HttpApiResponse {
    int data = 0;
};

class CMeetingInviteHttpApiAction : public UcHttpApiAction {
    Q_OBJECT
public:
    explicit CMeetingInviteHttpApiAction(QObject* parent = nullptr);
    ~CMeetingInviteHttpApiAction() override;

protected:
    std::unique_ptr<HttpApiParam> MallocRequestParam(const HttpApiParam* param) override;
    std::string InitRequestApiUrl(HttpApiParam* param) override;
    std::string InitRequestBody(HttpApiParam* param) override;
    void ProcResultData(int taskId, HttpApiParam* param, const rapidjson::Value& reply) override;
    void ErrorNotify(int nResult, HttpApiParam* param) override;
};

// Depends on the record alone, so the body can be built without an action or a running exchange.
std::string MeetingInviteRequestBody(const MeetingInviteHttpApiParam& param);
