// What the service knows about one meeting room: its meeting record
// ("/cli/meeting/detail") and one page of its attendees, invited users or
// chat messages ("/cli/meeting/get"). Results go to IHttpApiActionNotify on
// the REST worker that ran the request.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rest/httpapimeetinginfo.h"
#include "rest/uchttpapiaction.h"

struct MeetingDetailHttpApiParam : HttpApiParam {
    MeetingDetailHttpApiParam() : HttpApiParam(7) {}
    uint32_t roomId = 0;
};

struct MeetingGetHttpApiParam : HttpApiParam {
    MeetingGetHttpApiParam() : HttpApiParam(8) {}
    uint32_t roomId = 0;
    int pageNo = 1;
    int pageSize = 30;
    int type = 1;  // 1 attendees, 2 invited users, 3 chat messages
};

struct HttpApiMeetingAttendee {
    uint32_t userId = 0;
    std::string email;
    std::string name;
    int isHost = 2;
    int activated = 0;
};

struct HttpApiMeetingInviter {
    uint32_t userId = 0;
    std::string email;
    std::string remarkName;
    std::string firstName;
    std::string lastName;
    uint64_t createTime = 0;  // seconds; replies give milliseconds
};

struct HttpApiMeetingChatMsg {
    uint32_t id = 0;
    uint32_t roomid = 0;
    uint32_t srcuserid = 0;
    std::string email;
    std::string srcusername;
    std::string remarkName;
    std::string content;
    uint64_t createTime = 0;  // as the reply gives it
    int userrole = 2;
};

struct MeetingDetailHttpApiResponse : HttpApiResponse {
    HttpApiMeetingInfo meetingInfo;
};

struct MeetingGetHttpApiResponse : HttpApiResponse {
    int pageNo = 0;
    int pageSize = 0;
    int dataTotal = 0;
    int pageTotal = 0;
    bool prevPage = false;
    bool nextPage = false;
    std::vector<HttpApiMeetingAttendee> attendeeList;
    std::vector<HttpApiMeetingInviter> inviterList;
    std::vector<HttpApiMeetingChatMsg> chatMsgList;
};

class CMeetingDetailHttpApiAction : public UcHttpApiAction {
    Q_OBJECT
public:
    explicit CMeetingDetailHttpApiAction(QObject* parent = nullptr);
    ~CMeetingDetailHttpApiAction() override;

protected:
    std::unique_ptr<HttpApiParam> MallocRequestParam(const HttpApiParam* param) override;
    std::string InitRequestApiUrl(HttpApiParam* param) override;
    std::string InitRequestBody(HttpApiParam* param) override;
    void ProcResultData(int taskId, HttpApiParam* param, const rapidjson::Value& reply) override;
    void ErrorNotify(int nResult, HttpApiParam* param) override;
};

class CMeetingGetHttpApiAction : public UcHttpApiAction {
    Q_OBJECT
public:
    explicit CMeetingGetHttpApiAction(QObject* parent = nullptr);
    ~CMeetingGetHttpApiAction() override;

protected:
    std::unique_ptr<HttpApiParam> MallocRequestParam(const HttpApiParam* param) override;
    std::string InitRequestApiUrl(HttpApiParam* param) override;
    std::string InitRequestBody(HttpApiParam* param) override;
    void ProcResultData(int taskId, HttpApiParam* param, const rapidjson::Value& reply) override;
    void ErrorNotify(int nResult, HttpApiParam* param) override;
};

// The request bodies: concatenated JSON without blanks (exposed for tests).
std::string MeetingDetailRequestBody(const MeetingDetailHttpApiParam& param);
std::string MeetingGetRequestBody(const MeetingGetHttpApiParam& param);

// The meeting record of a detail reply ("status" read as a number or a text).
HttpApiMeetingInfo ReadMeetingDetailResponse(const rapidjson::Value& reply);
// Checks a get reply and reads the page and the items of list kind `type`;
// returns the code: 0, the service's own, or -3. `message` gets the reply's
// message text.
int ReadMeetingGetResponse(const rapidjson::Value& reply, int type, MeetingGetHttpApiResponse& response,
                           std::string& message);

// A reply message cut at a character boundary for a trace line.
std::string CutForTrace(const std::string& text);
