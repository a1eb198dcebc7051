// Creates the room of an instant meeting ("/room/create" under the local
// root) and hands the new room to the conference container. The container's
// room record is updated on the thread that owns this action (the container's
// thread), queued before the result is reported.
#pragma once

#include <cstdint>
#include <string>

#include "rest/uchttpapiaction.h"

class IConfDataContainer;

struct AddMeetingLocalHttpApiParam : HttpApiParam {
    AddMeetingLocalHttpApiParam() : HttpApiParam(1) {}
    std::string room_name;      // UTF-8
    std::string timezone_code;  // UTF-8
};

struct AddMeetingLocalHttpApiResponse : HttpApiResponse {
    int32_t room_id = 0;
    int32_t login_room_no = 0;
    std::string attend_url;  // UTF-8
};

class CAddMeetingLocalHttpApiAction : public UcHttpApiAction {
    Q_OBJECT
public:
    explicit CAddMeetingLocalHttpApiAction(QObject* parent = nullptr);
    ~CAddMeetingLocalHttpApiAction() override;

    // Null switches the room update off.
    void SetContainer(IConfDataContainer* container);

protected:
    std::unique_ptr<HttpApiParam> MallocRequestParam(const HttpApiParam* param) override;
    std::string InitRequestApiUrl(HttpApiParam* param) override;
    QMultiMap<QString, QString> InitRequestHeaders(HttpApiParam* param) override;
    std::string InitRequestBody(HttpApiParam* param) override;
    void ProcResultData(int taskId, HttpApiParam* param, const rapidjson::Value& reply) override;
    void ErrorNotify(int nResult, HttpApiParam* param) override;

private:
    std::atomic<IConfDataContainer*> m_container{nullptr};
};

// `{"room_name":"…","timezone_code":"…"}` with `"`, `\` and control
// characters escaped and every other byte as given.
std::string AddMeetingLocalRequestBody(const AddMeetingLocalHttpApiParam& param);
// Reads the reply: the code of the stricter check; the fields only when it is 0.
int ReadAddMeetingLocalResponse(const rapidjson::Value& reply, AddMeetingLocalHttpApiResponse& response);
// Writes the new room into the processing room record.
struct RoomInfo;
void ApplyLocalRoom(RoomInfo& room, uint16_t roomAppId, const AddMeetingLocalHttpApiResponse& response);
