// VlMeetingAddHttp: schedules a new meeting ("/cli/meeting/add"). Each result
// comes back on the wrapper's thread as one signal carrying a VlMeetingAdd.
//
// Thread: the UI thread; the engine calls OnHttpApiActionResult on a worker.
#pragma once

#include <QMetaType>
#include <memory>

#include "im/vlhomehttp.h"
#include "rest/meetingaddhttpapiaction.h"

class MeetingInfo;

// An add request and its answer, delivered together.
struct VlMeetingAdd {
    MeetingAddHttpApiParam param;
    MeetingAddHttpApiResponse response;
};
Q_DECLARE_METATYPE(VlMeetingAdd)

class VlMeetingAddHttp : public VlHomeHttp {
    Q_OBJECT
public:
    explicit VlMeetingAddHttp(QObject* parent = nullptr);
    ~VlMeetingAddHttp() override;

    // Times in UTC, "yyyy-MM-dd HH:mm:00". False when nothing was sent.
    bool request(const QString& name, const QString& startTime, const QString& endTime, const QString& timeZoneCode,
                 const QString& desc, const MeetingInfo* meetingInfo);

    void OnHttpApiActionResult(int nResult, const HttpApiParam& param, const HttpApiResponse& resp) override;

signals:
    // varInfo: a VlMeetingAdd.
    void sigScheduleMeetingResult(int nResult, QVariant varInfo);

protected:
    void onResult(int nResult, const QVariant& param, const QVariant& response, const QString& keyCode,
                  quint64 requestId) override;

private:
    std::unique_ptr<CMeetingAddHttpApiAction> m_action;
};
