// VlMeetingStateHttp: base of the wrappers that change one meeting on the
// server (cancel, refuse, remove). Their results are delivered only while
// the login that asked is still the current one.
//
// Thread: the UI thread; the engine calls OnHttpApiActionResult on a worker.
#pragma once

#include "im/vlhomehttp.h"

class VlMeetingStateHttp : public VlHomeHttp {
    Q_OBJECT
public:
    explicit VlMeetingStateHttp(QObject* parent = nullptr);
    ~VlMeetingStateHttp() override;

signals:
    // varParam: the request record; varInfo: the (empty) reply record.
    void httpApiActionResult(int nResult, QVariant varParam, QVariant varInfo);

protected:
    void onResult(int nResult, const QVariant& param, const QVariant& response, const QString& keyCode,
                  quint64 requestId) override;
};
