// VlCalendarEventHttp: sends one calendar event (a JSON body built by
// CalendarEventBody) to the configured event address with a bearer token on
// the REST pool, and reports whether it was created. The token travels only
// in the Authorization header and is never logged. VlGoogleCalendarHttp and
// VlOutlookCalendarHttp fix the provider and the body's shape.
//
// Thread: made and used on the UI thread; OnHttpApiActionResult on a worker.
#pragma once

#include <QObject>
#include <QString>
#include <memory>

#include "config/velmoragcdata.h"
#include "rest/ihttpapiactionnotify.h"

class MeetingInfo;
class RawHttpApiAction;

class VlCalendarEventHttp : public QObject, public VelmoraGcData, public IHttpApiActionNotify {
    Q_OBJECT
public:
    enum class Shape { Google, Outlook };
    VlCalendarEventHttp(Shape shape, QObject* parent = nullptr);
    ~VlCalendarEventHttp() override;

    // False (nothing sent) without a signed-in user, configuration, an
    // allowed event address, a meeting or a token.
    bool addEvent(int reminderMinutes, const QString& token, const QString& description, const MeetingInfo* meeting);

    void OnHttpApiActionResult(int nResult, const HttpApiParam& param, const HttpApiResponse& resp) override;

signals:
    void sigResult(bool bResult);

private:
    Shape m_shape;
    std::unique_ptr<RawHttpApiAction> m_action;
};

class VlGoogleCalendarHttp : public VlCalendarEventHttp {
    Q_OBJECT
public:
    explicit VlGoogleCalendarHttp(QObject* parent = nullptr);
signals:
    void sigGoogleCalendarResult(bool bResult);
};

class VlOutlookCalendarHttp : public VlCalendarEventHttp {
    Q_OBJECT
public:
    explicit VlOutlookCalendarHttp(QObject* parent = nullptr);
signals:
    void sigOutlookCalendarResult(bool bResult);
};
