// OutlookCalendarImpl: the object of QML type OutlookCalendarImpl; no members until the invitations issue
// fills it.
//
// Thread: the UI thread.
#pragma once

#include <QObject>

class OutlookCalendarImpl : public QObject {
    Q_OBJECT
public:
    explicit OutlookCalendarImpl(QObject* parent = nullptr);
    ~OutlookCalendarImpl() override;
};
