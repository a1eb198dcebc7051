// OutlookCalendarImpl: the Outlook Calendar window's view-model (QML type
// OutlookCalendarImpl): the shared calendar export with an Outlook-shaped
// event. The code is exchanged by the code flow's POST, never by loading a
// token address in the browser.
//
// Thread: the UI thread.
#pragma once

#include "invite/calendarsyncimpl.h"

class OutlookCalendarImpl : public CalendarSyncImpl {
    Q_OBJECT
public:
    explicit OutlookCalendarImpl(QObject* parent = nullptr);
    ~OutlookCalendarImpl() override;

public slots:
    void slotOutlookCalendarResult(bool bResult) { onResult(bResult); }
};
