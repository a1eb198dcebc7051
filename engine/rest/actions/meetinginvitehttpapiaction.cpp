/*
 * Invites a list of users to a meeting and reports the service's answer. The param supplies the
 * JSON body, and the reply is reduced to its result code plus an optional integer from "data".
 * Transport errors go through ErrorNotify with a default response.
 */
#include "rest/meetinginvitehttpapiaction.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "rest/httpapijson.h"
#include "rest/httpapirecordcopy.h"

// "users" is always present, as an empty array when the list is empty, and keeps the order and any
// duplicates of param.users. Start time and time zone are each left out on their own when empty.
std::string MeetingInviteRequestBody(const MeetingInviteHttpApiParam& param) {
    QJsonObject body;
    body.insert(QStringLiteral("roomId"), param.roomId);
    QJsonArray users;
    for (const QString& user : param.users) users.append(user);
    body.insert(QStringLiteral("users"), users);
    if (!param.startTime.isEmpty()) body.insert(QStringLiteral("startTime"), param.startTime);
    if (!param.timeZoneInfo.isEmpty()) body.insert(QStringLiteral("timeZoneInfo"), param.timeZoneInfo);
    return QJsonDocument(body).toJson(QJsonDocument::Indented).toStdString();
}

CMeetingInviteHttpApiAction::CMeetingInviteHttpApiAction(QObject* parent) : UcHttpApiAction(parent) {}
CMeetingInviteHttpApiAction::~CMeetingInviteHttpApiAction() { FinishTasks(); }

std::unique_ptr<HttpApiParam> CMeetingInviteHttpApiAction::MallocRequestParam(const HttpApiParam* param) {
    return MallocHttpApiParam<MeetingInviteHttpApiParam>(param);
}

std::string CMeetingInviteHttpApiAction::InitRequestApiUrl(HttpApiParam*) {
    return ApiRootUrl() + "/cli/meeting/invite";
}

std::string CMeetingInviteHttpApiAction::InitRequestBody(HttpApiParam* param) {
    if (param == nullptr) return std::string();
    return MeetingInviteRequestBody(CopyHttpApiParam<MeetingInviteHttpApiParam>(param));
}

void CMeetingInviteHttpApiAction::ProcResultData(int taskId, HttpApiParam* param, const rapidjson::Value& reply) {
    MeetingInviteHttpApiResponse response;
    const int code = ResultCode(reply);
    int value = 0;
    // A "data" member that is missing or that JsonWholeInt rejects leaves response.data at its
    // default and does not affect the code, so such a reply can still be reported as a success.
    if (const rapidjson::Value* data = FindJsonMember(reply, "data"); data != nullptr && JsonWholeInt(*data, value))
        response.data = value;
    IHttpApiActionNotify* notify = Notify();
    if (notify != nullptr && !IsTaskCanceled(taskId))
        notify->OnHttpApiActionResult(code, CopyHttpApiParam<MeetingInviteHttpApiParam>(param), response);
}

void CMeetingInviteHttpApiAction::ErrorNotify(int nResult, HttpApiParam* param) {
    if (IHttpApiActionNotify* notify = Notify())
        notify->OnHttpApiActionResult(nResult, CopyHttpApiParam<MeetingInviteHttpApiParam>(param),
                                      MeetingInviteHttpApiResponse());
}
