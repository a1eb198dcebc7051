/*
 * Builds the JSON requests that create and change a meeting, and turns the service's replies into
 * calls on the notify object. Both actions follow the same path: MallocRequestParam makes a param
 * of the action's own type, the Init methods derive URL and body from it, and ProcResultData or
 * ErrorNotify reports the outcome with a copy of that param. The add reply carries room data,
 * which ReadMeetingAddResponse extracts; the update reply is reduced to its result code. Body
 * builders and reader are free functions that need no action object.
 */
#include "rest/meetingaddhttpapiaction.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "rest/httpapijson.h"
#include "rest/httpapirecordcopy.h"
#include "rest/httpapistrictreaders.h"
#include "rest/meetingdetailhttpapiaction.h"
#include "rest/resttrace.h"

namespace {

std::string IndentedJson(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Indented).toStdString();
}

// The flag travels as text, not as a JSON bool: "2" means repeating and "1" means not repeating,
// so "1" must not be taken for true.
QString RepeatFlag(bool repeating) { return repeating ? QStringLiteral("2") : QStringLiteral("1"); }

}  // namespace

// The room type goes out as decimal text. For type 1 both time keys are left out even when param
// holds values; every other type sends both, empty or not. Without repetition there is no
// "repeatRule" key at all.
std::string MeetingAddRequestBody(const MeetingAddHttpApiParam& param) {
    QJsonObject body;
    body.insert(QStringLiteral("roomName"), param.roomName);
    body.insert(QStringLiteral("roomDesc"), param.roomDesc);
    body.insert(QStringLiteral("roomType"), QString::number(param.roomType));
    if (!param.timeZoneCode.isEmpty()) body.insert(QStringLiteral("timeZoneCode"), param.timeZoneCode);
    if (param.roomType != 1) {
        body.insert(QStringLiteral("startTime"), param.startTime);
        body.insert(QStringLiteral("endTime"), param.endTime);
    }
    body.insert(QStringLiteral("isRepeatRule"), RepeatFlag(param.isRepeatRule));
    if (param.isRepeatRule) body.insert(QStringLiteral("repeatRule"), param.repeatRule.Format());
    return IndentedJson(body);
}

// An empty name, time or time zone is left out of the body, so this request cannot set one of them
// to empty text. The description is sent even when empty, and "repeatRule" is sent as empty text
// when the meeting does not repeat, where the add body drops the key.
std::string MeetingUpdateRequestBody(const MeetingUpdateHttpApiParam& param) {
    QJsonObject body;
    // The cast picks QJsonValue's 64-bit integer constructor, so the id is written as a JSON
    // number.
    body.insert(QStringLiteral("roomId"), static_cast<qint64>(param.roomId));
    if (!param.roomName.isEmpty()) body.insert(QStringLiteral("roomName"), param.roomName);
    if (!param.startTime.isEmpty()) body.insert(QStringLiteral("startTime"), param.startTime);
    if (!param.endTime.isEmpty()) body.insert(QStringLiteral("endTime"), param.endTime);
    if (!param.timeZoneCode.isEmpty()) body.insert(QStringLiteral("timeZoneCode"), param.timeZoneCode);
    body.insert(QStringLiteral("roomDesc"), param.roomDesc);
    body.insert(QStringLiteral("isRepeatRule"), RepeatFlag(param.isRepeatRule));
    body.insert(QStringLiteral("repeatRule"), param.isRepeatRule ? param.repeatRule.Format() : QString());
    return IndentedJson(body);
}

// Returns the code set by ValidateReplyData when that check fails, and -3 with its own message
// when the check passes but "data" is no object. In both cases response is left as the caller
// passed it.
int ReadMeetingAddResponse(const rapidjson::Value& reply, MeetingAddHttpApiResponse& response, std::string& message) {
    int code = -3;
    if (!ValidateReplyData(reply, code, message)) return code;
    const rapidjson::Value* data = FindJsonMember(reply, "data");
    if (data == nullptr || !data->IsObject()) {
        // "data" that is not an object is read as missing.
        message = "response data not found json key:data.";
        return -3;
    }
    // The results of these three reads are not looked at, so an absent key does not change the
    // returned code.
    ReadJsonMemberUInt32(*data, "roomId", response.roomId);
    GetJsonMemberText(*data, "loginRoomNo", response.loginRoomNo);
    GetJsonMemberText(*data, "attendURL", response.attendURL);
    return code;
}

CMeetingAddHttpApiAction::CMeetingAddHttpApiAction(QObject* parent) : UcHttpApiAction(parent) {}
CMeetingAddHttpApiAction::~CMeetingAddHttpApiAction() { FinishTasks(); }

std::unique_ptr<HttpApiParam> CMeetingAddHttpApiAction::MallocRequestParam(const HttpApiParam* param) {
    return MallocHttpApiParam<MeetingAddHttpApiParam>(param);
}

std::string CMeetingAddHttpApiAction::InitRequestApiUrl(HttpApiParam*) { return ApiRootUrl() + "/cli/meeting/add"; }

std::string CMeetingAddHttpApiAction::InitRequestBody(HttpApiParam* param) {
    if (param == nullptr) return std::string();
    return MeetingAddRequestBody(CopyHttpApiParam<MeetingAddHttpApiParam>(param));
}

// Cancellation silences only the notify call; the trace line is written either way. A failed add
// is reported through the same call as a successful one, so the receiver must look at the code
// before using the response.
void CMeetingAddHttpApiAction::ProcResultData(int taskId, HttpApiParam* param, const rapidjson::Value& reply) {
    MeetingAddHttpApiResponse response;
    std::string message;
    const int code = ReadMeetingAddResponse(reply, response, message);
    if (code == 0) {
        RestTrace("CMeetingAddHttpApiAction::ProcResponseData add meeting successed. roomId = %u, roomNo = %s\n",
                  response.roomId, CutForTrace(response.loginRoomNo).c_str());
    } else {
        RestTrace("CMeetingAddHttpApiAction::ProcResponseData add meeting failed. Result code = %d, msg = %s\n", code,
                  CutForTrace(message).c_str());
    }
    IHttpApiActionNotify* notify = Notify();
    if (notify != nullptr && !IsTaskCanceled(taskId))
        notify->OnHttpApiActionResult(code, CopyHttpApiParam<MeetingAddHttpApiParam>(param), response);
}

// There is no reply to read here, so the receiver gets a default-constructed response next to the
// error code.
void CMeetingAddHttpApiAction::ErrorNotify(int nResult, HttpApiParam* param) {
    if (IHttpApiActionNotify* notify = Notify())
        notify->OnHttpApiActionResult(nResult, CopyHttpApiParam<MeetingAddHttpApiParam>(param),
                                      MeetingAddHttpApiResponse());
}

CMeetingUpdateHttpApiAction::CMeetingUpdateHttpApiAction(QObject* parent) : UcHttpApiAction(parent) {}
CMeetingUpdateHttpApiAction::~CMeetingUpdateHttpApiAction() { FinishTasks(); }

std::unique_ptr<HttpApiParam> CMeetingUpdateHttpApiAction::MallocRequestParam(const HttpApiParam* param) {
    return MallocHttpApiParam<MeetingUpdateHttpApiParam>(param);
}

std::string CMeetingUpdateHttpApiAction::InitRequestApiUrl(HttpApiParam*) {
    return ApiRootUrl() + "/cli/meeting/update";
}

std::string CMeetingUpdateHttpApiAction::InitRequestBody(HttpApiParam* param) {
    if (param == nullptr) return std::string();
    return MeetingUpdateRequestBody(CopyHttpApiParam<MeetingUpdateHttpApiParam>(param));
}

void CMeetingUpdateHttpApiAction::ProcResultData(int taskId, HttpApiParam* param, const rapidjson::Value& reply) {
    const int code = ResultCode(reply);
    IHttpApiActionNotify* notify = Notify();
    if (notify != nullptr && !IsTaskCanceled(taskId))
        notify->OnHttpApiActionResult(code, CopyHttpApiParam<MeetingUpdateHttpApiParam>(param),
                                      MeetingUpdateHttpApiResponse());
}

void CMeetingUpdateHttpApiAction::ErrorNotify(int nResult, HttpApiParam* param) {
    if (IHttpApiActionNotify* notify = Notify())
        notify->OnHttpApiActionResult(nResult, CopyHttpApiParam<MeetingUpdateHttpApiParam>(param),
                                      MeetingUpdateHttpApiResponse());
}
