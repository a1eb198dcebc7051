// VlMeetingUpdateHttp: changes to one scheduled meeting
// ("/cli/meeting/update"). Every result, whoever is signed in, is handed on
// with a copy of its request; owners compare the key code and the room id.
//
// Thread: the UI thread; the engine calls OnHttpApiActionResult on a worker.
#pragma once

#include <QMetaType>
#include <memory>

#include "home/vlhomehttp.h"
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

    // Times are UTC "yyyy-MM-dd HH:mm:00"; the repeat flag and rule come
    // from info (a single meeting when info is null).
    bool request(uint roomId, const QString& name, const QString& startTime, const QString& endTime,
                 const QString& timeZoneCode, const QString& desc, const MeetingInfo* info);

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
