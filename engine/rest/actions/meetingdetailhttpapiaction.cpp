/*
 * Asks for one meeting's detail or for one page of its attendees, inviters or chat messages, and
 * converts the JSON replies into plain records. The request's type steers the page query twice: it
 * is sent to the service, and it later selects which element reader and which response list are
 * used. ReadMeetingGetResponse therefore needs the type of the request that produced the reply,
 * and ProcResultData takes it from the param. The Read functions fill records, while the action
 * methods handle cancellation, tracing and the notify call. CutForTrace also serves other actions
 * that trace reply text.
 */
#include "rest/meetingdetailhttpapiaction.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "rest/httpapijson.h"
#include "rest/httpapirecordcopy.h"
#include "rest/httpapistrictreaders.h"
#include "rest/resttrace.h"

namespace {

// Longest reply message a trace line carries, in bytes.
constexpr size_t kTraceMessageBytes = 512;

// The attendee's "isHost" text as the standard text-to-int conversion reads
// it; a text it cannot read keeps the default rather than ending the page.
int HostFlag(const std::string& text, int fallback) {
    const char* start = text.c_str();
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so a value left by an
    // earlier call would look like a range error.
    errno = 0;
    const long value = std::strtol(start, &end, 10);
    if (end == start || errno == ERANGE || value < INT_MIN || value > INT_MAX) return fallback;
    return static_cast<int>(value);
}

HttpApiMeetingAttendee ReadAttendee(const rapidjson::Value& item) {
    HttpApiMeetingAttendee attendee;
    ReadJsonMemberUInt32(item, "userId", attendee.userId);
    GetJsonMemberText(item, "email", attendee.email);
    GetJsonMemberText(item, "name", attendee.name);
    // The text starts as "2", so that is what HostFlag parses if the reader leaves it alone. The
    // record's own default is used only when the text cannot be converted.
    std::string host = "2";
    GetJsonMemberText(item, "isHost", host);
    attendee.isHost = HostFlag(host, attendee.isHost);
    int activated = 0;
    ReadJsonMemberInt(item, "activated", activated);
    attendee.activated = activated;
    return attendee;
}

HttpApiMeetingInviter ReadInviter(const rapidjson::Value& item) {
    HttpApiMeetingInviter inviter;
    ReadJsonMemberUInt32(item, "userId", inviter.userId);
    GetJsonMemberText(item, "email", inviter.email);
    GetJsonMemberText(item, "remarkName", inviter.remarkName);
    GetJsonMemberText(item, "firstName", inviter.firstName);
    GetJsonMemberText(item, "lastName", inviter.lastName);
    // Fills in a display name when the service sent none. First and last name are joined with a
    // space, "Ann" and "Lee" giving "Ann Lee", and an empty first name adds no leading space. With
    // both names empty, the part of the email before '@' is used; without an '@', find returns
    // npos and substr keeps the whole text.
    if (inviter.remarkName.empty()) {
        if (inviter.firstName.empty() && inviter.lastName.empty()) {
            if (!inviter.email.empty()) inviter.remarkName = inviter.email.substr(0, inviter.email.find('@'));
        } else {
            inviter.remarkName = inviter.firstName;
            if (!inviter.firstName.empty()) inviter.remarkName += ' ';
            inviter.remarkName += inviter.lastName;
        }
    }
    uint64_t created = 0;
    ReadJsonMemberUInt64(item, "createTime", created);
    // Integer division drops the remainder, so 5999 is stored as 5. ReadChatMsg keeps its
    // "createTime" undivided, so the two fields are not in the same unit.
    inviter.createTime = created / 1000;
    return inviter;
}

HttpApiMeetingChatMsg ReadChatMsg(const rapidjson::Value& item) {
    HttpApiMeetingChatMsg msg;
    ReadJsonMemberUInt32(item, "id", msg.id);
    ReadJsonMemberUInt32(item, "roomid", msg.roomid);
    ReadJsonMemberUInt32(item, "srcuserid", msg.srcuserid);
    GetJsonMemberText(item, "email", msg.email);
    GetJsonMemberText(item, "srcusername", msg.srcusername);
    GetJsonMemberText(item, "remarkName", msg.remarkName);
    GetJsonMemberText(item, "content", msg.content);
    uint64_t created = 0;
    ReadJsonMemberUInt64(item, "createTime", created);
    msg.createTime = created;
    int role = 0;
    ReadJsonMemberInt(item, "userrole", role);
    msg.userrole = role;
    return msg;
}

}  // namespace

// Limits text to 512 bytes plus a "..." mark, so a cut result can be up to 515 bytes long. Text of
// exactly 512 bytes is returned unchanged.
std::string CutForTrace(const std::string& text) {
    if (text.size() <= kTraceMessageBytes) return text;
    size_t cut = kTraceMessageBytes;
    // Back off continuation bytes so that no character is split.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut) + "...";
}

// Plain concatenation is enough because the only value is a number, which needs no JSON escaping.
// A text field would need a JSON writer.
std::string MeetingDetailRequestBody(const MeetingDetailHttpApiParam& param) {
    return "{\"roomId\":" + std::to_string(param.roomId) + "}";
}

// The type is quoted while the other values are bare numbers: room 7, type 2, page 1 of size 20
// gives {"roomId":7,"type":"2","pageNo":1,"pageSize":20}.
std::string MeetingGetRequestBody(const MeetingGetHttpApiParam& param) {
    return "{\"roomId\":" + std::to_string(param.roomId) + ",\"type\":\"" + std::to_string(param.type) +
           "\",\"pageNo\":" + std::to_string(param.pageNo) + ",\"pageSize\":" + std::to_string(param.pageSize) + "}";
}

// Gives a default record when "data" is absent. No result code comes out of this function; the
// caller takes it from ResultCode.
HttpApiMeetingInfo ReadMeetingDetailResponse(const rapidjson::Value& reply) {
    const rapidjson::Value* data = FindJsonMember(reply, "data");
    if (data == nullptr) return HttpApiMeetingInfo();
    const rapidjson::Value& item = ReplyDataObject(reply);
    HttpApiMeetingInfo info = ReadHttpApiMeetingInfo(item);
    // The detail takes "status" as a number or a decimal text.
    GetJsonMemberInt(item, "status", info.status);
    return info;
}

// The paging fields are filled before the element list is looked at. With "pageData" missing or no
// array, or a type outside 1 to 3, the result is the validated code, the paging fields and empty
// lists, not an error.
int ReadMeetingGetResponse(const rapidjson::Value& reply, int type, MeetingGetHttpApiResponse& response,
                           std::string& message) {
    int code = -3;
    if (!ValidateReplyData(reply, code, message)) return code;
    const rapidjson::Value* found = FindJsonMember(reply, "data");
    if (found == nullptr || !found->IsObject()) {
        // "data" that is not an object is read as missing.
        message = "response data not found json key:data.";
        return -3;
    }
    const rapidjson::Value& data = *found;
    ReadJsonMemberInt(data, "pageNo", response.pageNo);
    ReadJsonMemberInt(data, "pageSize", response.pageSize);
    ReadJsonMemberInt(data, "dataTotal", response.dataTotal);
    ReadJsonMemberInt(data, "pageTotal", response.pageTotal);
    ReadJsonMemberBool(data, "prevPage", response.prevPage);
    ReadJsonMemberBool(data, "nextPage", response.nextPage);
    const rapidjson::Value* items = FindJsonMember(data, "pageData");
    if (items == nullptr || !items->IsArray() || type < 1 || type > 3) return code;
    const rapidjson::SizeType count = items->Size();
    // Size() counts skipped elements too, so the reservation is an upper bound. Only the list that
    // belongs to type is touched.
    if (type == 1) response.attendeeList.reserve(count);
    if (type == 2) response.inviterList.reserve(count);
    if (type == 3) response.chatMsgList.reserve(count);
    for (const rapidjson::Value& item : items->GetArray()) {
        // An element that is not an object is skipped.
        if (!item.IsObject()) continue;
        if (type == 1)
            response.attendeeList.push_back(ReadAttendee(item));
        else if (type == 2)
            response.inviterList.push_back(ReadInviter(item));
        else
            response.chatMsgList.push_back(ReadChatMsg(item));
    }
    return code;
}

CMeetingDetailHttpApiAction::CMeetingDetailHttpApiAction(QObject* parent) : UcHttpApiAction(parent) {}
CMeetingDetailHttpApiAction::~CMeetingDetailHttpApiAction() { FinishTasks(); }

std::unique_ptr<HttpApiParam> CMeetingDetailHttpApiAction::MallocRequestParam(const HttpApiParam* param) {
    return MallocHttpApiParam<MeetingDetailHttpApiParam>(param);
}

std::string CMeetingDetailHttpApiAction::InitRequestApiUrl(HttpApiParam*) {
    return ApiRootUrl() + "/cli/meeting/detail";
}

std::string CMeetingDetailHttpApiAction::InitRequestBody(HttpApiParam* param) {
    if (param == nullptr) return std::string();
    return MeetingDetailRequestBody(CopyHttpApiParam<MeetingDetailHttpApiParam>(param));
}

void CMeetingDetailHttpApiAction::ProcResultData(int taskId, HttpApiParam* param, const rapidjson::Value& reply) {
    // Tested before reading so that a canceled task costs no parsing, and again before the notify
    // call to catch a cancellation that arrives in between.
    if (IsTaskCanceled(taskId)) return;
    MeetingDetailHttpApiResponse response;
    const int code = ResultCode(reply);
    response.meetingInfo = ReadMeetingDetailResponse(reply);
    IHttpApiActionNotify* notify = Notify();
    if (notify != nullptr && !IsTaskCanceled(taskId))
        notify->OnHttpApiActionResult(code, CopyHttpApiParam<MeetingDetailHttpApiParam>(param), response);
}

void CMeetingDetailHttpApiAction::ErrorNotify(int nResult, HttpApiParam* param) {
    if (IHttpApiActionNotify* notify = Notify())
        notify->OnHttpApiActionResult(nResult, CopyHttpApiParam<MeetingDetailHttpApiParam>(param),
                                      MeetingDetailHttpApiResponse());
}

CMeetingGetHttpApiAction::CMeetingGetHttpApiAction(QObject* parent) : UcHttpApiAction(parent) {}
CMeetingGetHttpApiAction::~CMeetingGetHttpApiAction() { FinishTasks(); }

std::unique_ptr<HttpApiParam> CMeetingGetHttpApiAction::MallocRequestParam(const HttpApiParam* param) {
    return MallocHttpApiParam<MeetingGetHttpApiParam>(param);
}

std::string CMeetingGetHttpApiAction::InitRequestApiUrl(HttpApiParam*) { return ApiRootUrl() + "/cli/meeting/get"; }

std::string CMeetingGetHttpApiAction::InitRequestBody(HttpApiParam* param) {
    if (param == nullptr) return std::string();
    return MeetingGetRequestBody(CopyHttpApiParam<MeetingGetHttpApiParam>(param));
}

void CMeetingGetHttpApiAction::ProcResultData(int taskId, HttpApiParam* param, const rapidjson::Value& reply) {
    const MeetingGetHttpApiParam request = CopyHttpApiParam<MeetingGetHttpApiParam>(param);
    MeetingGetHttpApiResponse response;
    std::string message;
    // Gives code a value before the try block: if the reader throws, its assignment does not take
    // place and this one stays. What had been read into response by then is still reported.
    int code = ResultCode(reply);
    try {
        code = ReadMeetingGetResponse(reply, request.type, response, message);
    } catch (const std::exception& e) {
        RestTrace("CMeetingGetHttpApiAction::ProcResponseData exception: %s\n", e.what());
    }
    if (code != 0)
        RestTrace("CMeetingGetHttpApiAction::ProcResponseData failed. Result code = %d, msg = %s\n", code,
                  CutForTrace(message).c_str());
    IHttpApiActionNotify* notify = Notify();
    if (notify != nullptr && !IsTaskCanceled(taskId)) notify->OnHttpApiActionResult(code, request, response);
}

void CMeetingGetHttpApiAction::ErrorNotify(int nResult, HttpApiParam* param) {
    if (IHttpApiActionNotify* notify = Notify())
        notify->OnHttpApiActionResult(nResult, CopyHttpApiParam<MeetingGetHttpApiParam>(param),
                                      MeetingGetHttpApiResponse());
}
