/*
 * Creates a meeting room through the local HTTP service and carries the result back to the
 * conference data. The request body is JSON assembled by hand from the room name and time zone
 * code. ProcResultData reads the reply into a record, queues a copy of it into the container's
 * RoomInfo, and only then notifies the receiver. SetContainer has to run before the reply arrives
 * for the room to be updated; without a container the receiver is still notified.
 */
#include "rest/addmeetinglocalhttpapiaction.h"

#include <QPointer>
#include <cstdio>

#include "conference/confrecords.h"
#include "conference/iconfdatacontainer.h"
#include "config/configrecords.h"
#include "config/iconfconfig.h"
#include "rest/httpapijson.h"
#include "rest/httpapirecordcopy.h"
#include "rest/resttrace.h"
#include "rest/uchttpapikeymgr.h"

namespace {

void AppendEscaped(std::string& out, const std::string& value) {
    for (unsigned char c : value) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            // The longest output is a backslash, the letter u, four hex digits and the terminator,
            // seven bytes in all.
            char buffer[8];
            std::snprintf(buffer, sizeof(buffer), "\\u%04x", c);
            out += buffer;
        } else {
            out += static_cast<char>(c);
        }
    }
}

}  // namespace

std::string AddMeetingLocalRequestBody(const AddMeetingLocalHttpApiParam& param) {
    std::string body = "{\"room_name\":\"";
    AppendEscaped(body, param.room_name);
    body += "\",\"timezone_code\":\"";
    AppendEscaped(body, param.timezone_code);
    body += "\"}";
    return body;
}

// Fields absent from the reply keep the values the caller passed in. A reply that validates but
// has no data object returns its code with the response untouched, so a zero code alone does not
// prove that a room id was read.
int ReadAddMeetingLocalResponse(const rapidjson::Value& reply, AddMeetingLocalHttpApiResponse& response) {
    int code = -3;
    std::string message;
    if (!ValidateReplyData(reply, code, message)) return code;
    const rapidjson::Value* data = FindJsonMember(reply, "data");
    if (data == nullptr || !data->IsObject()) return code;
    // Members of the wrong kind count as missing.
    if (const rapidjson::Value* v = FindJsonMember(*data, "room_id"); v != nullptr && v->IsInt())
        response.room_id = v->GetInt();
    if (const rapidjson::Value* v = FindJsonMember(*data, "login_room_no"); v != nullptr && v->IsInt())
        response.login_room_no = v->GetInt();
    if (const rapidjson::Value* v = FindJsonMember(*data, "attend_url"); v != nullptr && v->IsString())
        response.attend_url.assign(v->GetString(), v->GetStringLength());
    return code;
}

// The id, login number and app id are overwritten unconditionally and the node id is cleared, but
// an empty link leaves the room's earlier AttendUrl in place.
void ApplyLocalRoom(RoomInfo& room, uint16_t roomAppId, const AddMeetingLocalHttpApiResponse& response) {
    room.RoomNodeID.clear();
    room.RoomAppID = roomAppId;
    room.RoomID = static_cast<DWORD>(response.room_id);
    room.LoginRoomNo = response.login_room_no;
    // The whole link is kept, however long.
    if (!response.attend_url.empty()) room.AttendUrl = QString::fromStdString(response.attend_url).toStdU16String();
}

CAddMeetingLocalHttpApiAction::CAddMeetingLocalHttpApiAction(QObject* parent) : UcHttpApiAction(parent) {}
CAddMeetingLocalHttpApiAction::~CAddMeetingLocalHttpApiAction() { FinishTasks(); }

// Replies load this pointer when they are handled, and the queued update compares it again, so
// switching containers drops updates still queued for the previous one.
void CAddMeetingLocalHttpApiAction::SetContainer(IConfDataContainer* container) { m_container = container; }

std::unique_ptr<HttpApiParam> CAddMeetingLocalHttpApiAction::MallocRequestParam(const HttpApiParam* param) {
    return MallocHttpApiParam<AddMeetingLocalHttpApiParam>(param);
}

std::string CAddMeetingLocalHttpApiAction::InitRequestApiUrl(HttpApiParam*) { return LocalRootUrl() + "/room/create"; }

QMultiMap<QString, QString> CAddMeetingLocalHttpApiAction::InitRequestHeaders(HttpApiParam* param) {
    QMultiMap<QString, QString> headers;
    if (param == nullptr) return headers;
    headers.insert(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
    UcHttpApiKeyMgr* keys = UcHttpApiKeyMgr::getInstance();
    // Without a key manager the header is still sent, with an empty value.
    headers.insert(QStringLiteral("key_code"), keys != nullptr ? keys->keyCode() : QString());
    return headers;
}

std::string CAddMeetingLocalHttpApiAction::InitRequestBody(HttpApiParam* param) {
    if (param == nullptr) return std::string();
    return AddMeetingLocalRequestBody(CopyHttpApiParam<AddMeetingLocalHttpApiParam>(param));
}

void CAddMeetingLocalHttpApiAction::ProcResultData(int taskId, HttpApiParam* param, const rapidjson::Value& reply) {
    AddMeetingLocalHttpApiResponse response;
    int code = ResultCode(reply);
    try {
        // Parsing goes into a separate record that is copied out only on code 0, so a failed reply
        // hands the receiver a default response. If reading throws, code still holds the value
        // from ResultCode.
        AddMeetingLocalHttpApiResponse read;
        code = ReadAddMeetingLocalResponse(reply, read);
        if (code == 0) {
            response = read;
            IConfDataContainer* container = m_container.load();
            if (container != nullptr && !IsTaskCanceled(taskId)) {
                // The container's record belongs to its own thread: the update
                // is queued there, ahead of anything the receiver queues.
                QPointer<CAddMeetingLocalHttpApiAction> self(this);
                QMetaObject::invokeMethod(
                    this,
                    [self, container, read]() {
                        // The action may be gone or have a new container by the time this runs.
                        // The self test must come first, because the second test dereferences it.
                        if (!self || self->m_container.load() != container) return;
                        IConfConfig* config = container->GetConfig();
                        // With no config, the room gets the RoomAppID of a default-constructed
                        // OldClientConfig.
                        OldClientConfig client;
                        if (config != nullptr) config->ReadClientConfig(client);
                        if (RoomInfo* room = container->GetProcessingRoomInfo())
                            ApplyLocalRoom(*room, client.RoomAppID, read);
                    },
                    Qt::QueuedConnection);
            }
            RestTrace(
                "CAddMeetingLocalHttpApiAction::ProcResponseData add meeting successed.roomId = %d, roomNo = %d, "
                "attendUrl = %s\n",
                response.room_id, response.login_room_no, response.attend_url.c_str());
        }
    } catch (const std::exception& e) {
        RestTrace("CAddMeetingLocalHttpApiAction exception: %s\n", e.what());
    }
    IHttpApiActionNotify* notify = Notify();
    // Cancellation is tested again here because the task can be canceled while the reply is being
    // read.
    if (notify != nullptr && !IsTaskCanceled(taskId))
        notify->OnHttpApiActionResult(code, CopyHttpApiParam<AddMeetingLocalHttpApiParam>(param), response);
}

void CAddMeetingLocalHttpApiAction::ErrorNotify(int nResult, HttpApiParam* param) {
    if (IHttpApiActionNotify* notify = Notify())
        notify->OnHttpApiActionResult(nResult, CopyHttpApiParam<AddMeetingLocalHttpApiParam>(param),
                                      AddMeetingLocalHttpApiResponse());
}
