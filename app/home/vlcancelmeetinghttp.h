// VlCancelMeetingHttp: cancels a scheduled meeting ("/cli/meeting/cancel").
//
// Thread: the UI thread; the engine calls OnHttpApiActionResult on a worker.
#pragma once

#include <memory>

#include "home/vlmeetingstatehttp.h"

class CMeetingCancelHttpApiAction;

class VlCancelMeetingHttp : public VlMeetingStateHttp {
    Q_OBJECT
public:
    explicit VlCancelMeetingHttp(QObject* parent = nullptr);
    ~VlCancelMeetingHttp() override;

    bool request(uint roomId);

    void OnHttpApiActionResult(int nResult, const HttpApiParam& param, const HttpApiResponse& resp) override;

private:
    std::unique_ptr<CMeetingCancelHttpApiAction> m_action;
};
