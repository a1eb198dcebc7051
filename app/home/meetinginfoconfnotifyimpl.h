// MeetingInfoConfNotifyImpl: receiver of the meeting-information window's
// update results. The REST worker only copies what the result says and hands
// it to the receiver's thread as one signal; what the result means for the
// meeting is decided there. Handed to the collector when made; its owner
// marks it when done, so a result still under way finds it alive.
//
// Thread: made on the UI thread; OnHttpApiActionResult on a REST worker,
// updateResult delivered on the UI thread.
#pragma once

#include <QObject>
#include <QString>

#include "config/velmoragcdata.h"
#include "rest/ihttpapiactionnotify.h"

class MeetingInfoConfNotifyImpl : public QObject, public IHttpApiActionNotify, public VelmoraGcData {
    Q_OBJECT
public:
    MeetingInfoConfNotifyImpl();
    ~MeetingInfoConfNotifyImpl() override;

    void OnHttpApiActionResult(int nResult, const HttpApiParam& param, const HttpApiResponse& resp) override;

signals:
    // One per update result, on the receiver's thread.
    void updateResult(int nResult, uint roomId, QString roomName, QString roomDesc, QString keyCode);

protected:
    int64_t currentTime() const override;
};
