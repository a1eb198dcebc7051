// VlMeetingDetailHttp: one meeting's full record ("/cli/meeting/detail").
// Its results are delivered whoever is signed in; the receiver decides.
//
// Thread: the UI thread; the engine calls OnHttpApiActionResult on a worker.
#pragma once

#include <memory>

#include "im/vlhomehttp.h"

class CMeetingDetailHttpApiAction;

class VlMeetingDetailHttp : public VlHomeHttp {
    Q_OBJECT
public:
    explicit VlMeetingDetailHttp(QObject* parent = nullptr);
    ~VlMeetingDetailHttp() override;

    bool request(uint roomId);

    void OnHttpApiActionResult(int nResult, const HttpApiParam& param, const HttpApiResponse& resp) override;

signals:
    // varInfo: a VlMeetingDetail.
    void httpApiActionResult(int nResult, QVariant varInfo);

protected:
    void onResult(int nResult, const QVariant& param, const QVariant& response, const QString& keyCode,
                  quint64 requestId) override;

private:
    std::unique_ptr<CMeetingDetailHttpApiAction> m_action;
};
