// VlRemoveMeetingHttp: removes a past meeting from the list ("/cli/meeting/remove").
//
// Thread: the UI thread; the engine calls OnHttpApiActionResult on a worker.
#pragma once

#include <memory>

#include "home/vlmeetingstatehttp.h"

class CMeetingRemoveHttpApiAction;

class VlRemoveMeetingHttp : public VlMeetingStateHttp {
    Q_OBJECT
public:
    explicit VlRemoveMeetingHttp(QObject* parent = nullptr);
    ~VlRemoveMeetingHttp() override;

    // roomNo travels back with the result; only the id is sent.
    bool request(const QString& roomNo, uint roomId);

    void OnHttpApiActionResult(int nResult, const HttpApiParam& param, const HttpApiResponse& resp) override;

private:
    std::unique_ptr<CMeetingRemoveHttpApiAction> m_action;
};
