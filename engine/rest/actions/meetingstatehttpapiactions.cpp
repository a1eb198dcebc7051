/*
 * Sends the requests that change a meeting's state, such as start, join, stop and cancel, through
 * one class template. The param type P selects the body and the notify overload, and each concrete
 * class adds only its URL path. Replies carry nothing beyond the result code, so receivers tell
 * the actions apart by the type of the copied param.
 */
#include "rest/meetingstatehttpapiactions.h"

#include <type_traits>

#include "rest/httpapirecordcopy.h"

// The id is held as signed but written as unsigned. The cast restores values above INT_MAX:
// -1294967296 is sent as 3000000000, where a plain to_string would send a minus sign.
std::string MeetingStateRequestBody(int32_t roomId) {
    return "{\"roomId\":" + std::to_string(static_cast<uint32_t>(roomId)) + "}";
}

std::string MeetingStateRequestBody(int32_t roomId, int32_t userId) {
    return "{\"roomId\":" + std::to_string(static_cast<uint32_t>(roomId)) +
           ",\"userId\":" + std::to_string(static_cast<uint32_t>(userId)) + "}";
}

template <class P>
std::unique_ptr<HttpApiParam> CMeetingStateHttpApiAction<P>::MallocRequestParam(const HttpApiParam* param) {
    return MallocHttpApiParam<P>(param);
}

template <class P>
std::string CMeetingStateHttpApiAction<P>::InitRequestBody(HttpApiParam* param) {
    if (param == nullptr) return std::string();
    const P request = CopyHttpApiParam<P>(param);
    // The branch is chosen at compile time and the other one is discarded for that P, so param
    // types other than the join one need no userId member. An ordinary if would not compile for
    // them.
    if constexpr (std::is_same_v<P, MeetingJoinHttpApiParam>)
        return MeetingStateRequestBody(request.roomId, request.userId);
    else
        return MeetingStateRequestBody(request.roomId);
}

template <class P>
void CMeetingStateHttpApiAction<P>::ProcResultData(int taskId, HttpApiParam* param, const rapidjson::Value& reply) {
    // Every report takes the service's code: a failed start or stop is not success.
    const int code = ResultCode(reply);
    IHttpApiActionNotify* notify = Notify();
    if (notify != nullptr && !IsTaskCanceled(taskId))
        notify->OnHttpApiActionResult(code, CopyHttpApiParam<P>(param), MeetingStateHttpApiResponse());
}

template <class P>
void CMeetingStateHttpApiAction<P>::ErrorNotify(int nResult, HttpApiParam* param) {
    if (IHttpApiActionNotify* notify = Notify())
        notify->OnHttpApiActionResult(nResult, CopyHttpApiParam<P>(param), MeetingStateHttpApiResponse());
}

// The member definitions live in this source file, so other files can link only against the
// instantiations listed here. They must stay below the definitions, and a new param type needs its
// own line.
template class CMeetingStateHttpApiAction<MeetingStartHttpApiParam>;
template class CMeetingStateHttpApiAction<MeetingJoinHttpApiParam>;
template class CMeetingStateHttpApiAction<MeetingStopHttpApiParam>;
template class CMeetingStateHttpApiAction<MeetingRemoveHttpApiParam>;
template class CMeetingStateHttpApiAction<MeetingRefuseHttpApiParam>;
template class CMeetingStateHttpApiAction<MeetingCancelHttpApiParam>;

CMeetingStartHttpApiAction::CMeetingStartHttpApiAction(QObject* parent)
    : CMeetingStateHttpApiAction("/cli/meeting/start", parent) {}
CMeetingJoinHttpApiAction::CMeetingJoinHttpApiAction(QObject* parent)
    : CMeetingStateHttpApiAction("/cli/meeting/join", parent) {}
CMeetingStopHttpApiAction::CMeetingStopHttpApiAction(QObject* parent)
    : CMeetingStateHttpApiAction("/cli/meeting/stop", parent) {}
CMeetingRemoveHttpApiAction::CMeetingRemoveHttpApiAction(QObject* parent)
    : CMeetingStateHttpApiAction("/cli/meeting/remove", parent) {}
CMeetingRefuseHttpApiAction::CMeetingRefuseHttpApiAction(QObject* parent)
    : CMeetingStateHttpApiAction("/cli/meeting/refuse", parent) {}
CMeetingCancelHttpApiAction::CMeetingCancelHttpApiAction(QObject* parent)
    : CMeetingStateHttpApiAction("/cli/meeting/cancel", parent) {}
