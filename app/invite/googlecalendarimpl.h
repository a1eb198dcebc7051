// GoogleCalendarImpl: the Google Calendar window's view-model (QML type
// GoogleCalendarImpl): the shared calendar export with a Google-shaped event.
//
// Thread: the UI thread.
#pragma once

#include "invite/calendarsyncimpl.h"

class VlGoogleCalendarHttp;

class GoogleCalendarImpl : public CalendarSyncImpl {
    Q_OBJECT
public:
    explicit GoogleCalendarImpl(QObject* parent = nullptr);
    ~GoogleCalendarImpl() override;

public slots:
    void slotGoogleCalendarResult(bool bResult) { onResult(bResult); }
};
