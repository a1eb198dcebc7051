// The meeting state reports: start, join, stop, remove, refuse and cancel.
// One POST each naming the room; the result goes to IHttpApiActionNotify on
// the worker with an empty response.
#pragma once

#include <cstdint>
#include <string>

#include "rest/uchttpapiaction.h"

// Runs six near-identical requests through one class template. Each record passes its own request
// number to the base and carries the ids, while the template joins the path to the API root,
// builds the body and handles the reply or failure. The six concrete actions add only a
// constructor, through which the template gets its path.
struct MeetingStartHttpApiParam : HttpApiParam {
    MeetingStartHttpApiParam() : HttpApiParam(15) {}
    int32_t roomId = 0;
    std::string loginRoomNo = "0";  // carried back in the result, never sent
};
struct MeetingJoinHttpApiParam : HttpApiParam {
    MeetingJoinHttpApiParam() : HttpApiParam(10) {}
    int32_t roomId = 0;
    int32_t userId = 0;
};
struct MeetingStopHttpApiParam : HttpApiParam {
    MeetingStopHttpApiParam() : HttpApiParam(16) {}
    int32_t roomId = 0;
    std::string loginRoomNo = "0";
};
struct MeetingRemoveHttpApiParam : HttpApiParam {
    MeetingRemoveHttpApiParam() : HttpApiParam(14) {}
    int32_t roomId = 0;
    std::string loginRoomNo = "0";
};
struct MeetingRefuseHttpApiParam : HttpApiParam {
    MeetingRefuseHttpApiParam() : HttpApiParam(13) {}
    int32_t roomId = 0;
};
struct MeetingCancelHttpApiParam : HttpApiParam {
    MeetingCancelHttpApiParam() : HttpApiParam(6) {}
    int32_t roomId = 0;
};

// Adds no field of its own, so it does not show which of the six reports has finished; a receiver
// has to tell that from the request.
struct MeetingStateHttpApiResponse : HttpApiResponse {};

// `{"roomId":N}` or, with a user, `{"roomId":N,"userId":M}`; ids unsigned.
std::string MeetingStateRequestBody(int32_t roomId);
// Join's record is the only one of the six with a user id. Because ids are written unsigned, an
// int32_t of -1 appears in the body as 4294967295.
std::string MeetingStateRequestBody(int32_t roomId, int32_t userId);

// The family's shared steps; P is the request record, `path` the API path.
template <class P>
class CMeetingStateHttpApiAction : public UcHttpApiAction {
public:
    CMeetingStateHttpApiAction(const char* path, QObject* parent) : UcHttpApiAction(parent), m_path(path) {}
    // Called at this level because, once this destructor is done, virtual calls no longer reach
    // the overrides below, which a task still in progress may need. The concrete actions override
    // none of these steps, so they need no such call of their own.
    ~CMeetingStateHttpApiAction() override { FinishTasks(); }

protected:
    std::unique_ptr<HttpApiParam> MallocRequestParam(const HttpApiParam* param) override;
    std::string InitRequestApiUrl(HttpApiParam*) override { return ApiRootUrl() + m_path; }
    std::string InitRequestBody(HttpApiParam* param) override;
    void ProcResultData(int taskId, HttpApiParam* param, const rapidjson::Value& reply) override;
    void ErrorNotify(int nResult, HttpApiParam* param) override;

private:
    // Only the pointer is kept, so the text must outlive the action; a string literal does.
    const char* m_path;
};

class CMeetingStartHttpApiAction : public CMeetingStateHttpApiAction<MeetingStartHttpApiParam> {
public:
    explicit CMeetingStartHttpApiAction(QObject* parent = nullptr);
};
class CMeetingJoinHttpApiAction : public CMeetingStateHttpApiAction<MeetingJoinHttpApiParam> {
public:
    explicit CMeetingJoinHttpApiAction(QObject* parent = nullptr);
};
class CMeetingStopHttpApiAction : public CMeetingStateHttpApiAction<MeetingStopHttpApiParam> {
public:
    explicit CMeetingStopHttpApiAction(QObject* parent = nullptr);
};
class CMeetingRemoveHttpApiAction : public CMeetingStateHttpApiAction<MeetingRemoveHttpApiParam> {
public:
    explicit CMeetingRemoveHttpApiAction(QObject* parent = nullptr);
};
class CMeetingRefuseHttpApiAction : public CMeetingStateHttpApiAction<MeetingRefuseHttpApiParam> {
public:
    explicit CMeetingRefuseHttpApiAction(QObject* parent = nullptr);
};
class CMeetingCancelHttpApiAction : public CMeetingStateHttpApiAction<MeetingCancelHttpApiParam> {
public:
    explicit CMeetingCancelHttpApiAction(QObject* parent = nullptr);
};

// These declarations stop other sources from instantiating the template themselves. The bodies not
// given above must therefore be instantiated in one source file, and a new record type needs a
// line here and an instantiation there, or linking fails.
extern template class CMeetingStateHttpApiAction<MeetingStartHttpApiParam>;
extern template class CMeetingStateHttpApiAction<MeetingJoinHttpApiParam>;
extern template class CMeetingStateHttpApiAction<MeetingStopHttpApiParam>;
extern template class CMeetingStateHttpApiAction<MeetingRemoveHttpApiParam>;
extern template class CMeetingStateHttpApiAction<MeetingRefuseHttpApiParam>;
extern template class CMeetingStateHttpApiAction<MeetingCancelHttpApiParam>;
