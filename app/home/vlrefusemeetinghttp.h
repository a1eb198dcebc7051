// VlRefuseMeetingHttp: declines an invitation to a meeting ("/cli/meeting/refuse").
//
// Thread: the UI thread; the engine calls OnHttpApiActionResult on a worker.
#pragma once

#include <memory>

#include "home/vlmeetingstatehttp.h"

class CMeetingRefuseHttpApiAction;

class VlRefuseMeetingHttp : public VlMeetingStateHttp {
    Q_OBJECT
public:
    explicit VlRefuseMeetingHttp(QObject* parent = nullptr);
    ~VlRefuseMeetingHttp() override;

    bool request(uint roomId);

    void OnHttpApiActionResult(int nResult, const HttpApiParam& param, const HttpApiResponse& resp) override;

private:
    std::unique_ptr<CMeetingRefuseHttpApiAction> m_action;
};
