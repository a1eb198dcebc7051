// VlMeetingUpdateHttp: changes a scheduled meeting ("/cli/meeting/update").
// Every result comes back on the wrapper's thread as one signal carrying a
// VlMeetingUpdate.
//
// Thread: the UI thread; the engine calls OnHttpApiActionResult on a worker.
#pragma once

#include <QMetaType>
#include <memory>

#include "im/vlhomehttp.h"
#include "rest/meetingaddhttpapiaction.h"

class MeetingInfo;

// An update request and its answer, delivered together.
struct VlMeetingUpdate {
    MeetingUpdateHttpApiParam param;
    MeetingUpdateHttpApiResponse response;
};
Q_DECLARE_METATYPE(VlMeetingUpdate)

class VlMeetingUpdateHttp : public VlHomeHttp {
    Q_OBJECT
public:
    explicit VlMeetingUpdateHttp(QObject* parent = nullptr);
    ~VlMeetingUpdateHttp() override;

    // Times in UTC, "yyyy-MM-dd HH:mm:00". False when nothing was sent.
    bool request(uint roomId, const QString& name, const QString& startTime, const QString& endTime,
                 const QString& timeZoneCode, const QString& desc, const MeetingInfo* meetingInfo);

    void OnHttpApiActionResult(int nResult, const HttpApiParam& param, const HttpApiResponse& resp) override;

signals:
    // varInfo: a VlMeetingUpdate.
    void sigMeetingUpdateResult(int nResult, QVariant varInfo);

protected:
    void onResult(int nResult, const QVariant& param, const QVariant& response, const QString& keyCode,
                  quint64 requestId) override;

private:
    std::unique_ptr<CMeetingUpdateHttpApiAction> m_action;
};
