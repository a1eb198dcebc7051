// VlSettingPhoneListHttp: asks the REST API for the meeting's call-in
// numbers ("/uc/setting/phone/list"): the host and room of the meeting under
// way, both 0 outside a meeting. Its owner hands it to the collector and
// marks it when done, since a worker may still be answering.
//
// Thread: made and used on the UI thread; OnHttpApiActionResult on a worker,
// where it only copies the answer and emits.
#pragma once

#include <QObject>
#include <QVariant>

#include "config/velmoragcdata.h"
#include "rest/ihttpapiactionnotify.h"
#include "rest/settinghttpapiactions.h"

class VlSettingPhoneListHttp : public QObject, public VelmoraGcData, public IHttpApiActionNotify {
    Q_OBJECT
public:
    explicit VlSettingPhoneListHttp(QObject* parent = nullptr);
    ~VlSettingPhoneListHttp() override;

    // False when there is no REST pool to ask on (nothing will answer).
    bool request();

    void OnHttpApiActionResult(int nResult, const HttpApiParam& param, const HttpApiResponse& resp) override;

signals:
    // varInfo: a SettingPhoneListHttpApiResponse.
    void sigSettingPhoneListHttpResult(int nResult, QVariant varInfo);

protected:
    int64_t currentTime() const override;

private:
    CSettingPhoneListHttpApiAction m_action;
    bool m_hasPool = false;
};
