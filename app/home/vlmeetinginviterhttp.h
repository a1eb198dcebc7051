// VlMeetingInviterHttp: the users invited to one meeting, page by page
// ("/cli/meeting/get", type 2). Results are delivered whoever is signed in.
//
// Thread: the UI thread; the engine calls OnHttpApiActionResult on a worker.
#pragma once

#include <memory>

#include "home/vlpagehttp.h"

class CMeetingGetHttpApiAction;

class VlMeetingInviterHttp : public VlPageHttp {
    Q_OBJECT
public:
    explicit VlMeetingInviterHttp(QObject* parent = nullptr);
    ~VlMeetingInviterHttp() override;

    void setRoomId(uint roomId) { m_roomId = roomId; }
    uint roomId() const { return m_roomId; }
    // varInfo of the result: a VlMeetingInviter.
    bool request(int page) override;

    void OnHttpApiActionResult(int nResult, const HttpApiParam& param, const HttpApiResponse& resp) override;

private:
    std::unique_ptr<CMeetingGetHttpApiAction> m_action;
    uint m_roomId = 0;
};
