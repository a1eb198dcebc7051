// GoogleCalendarImpl: the object of QML type GoogleCalendarImpl; no members until the invitations issue
// fills it.
//
// Thread: the UI thread.
#pragma once

#include <QObject>

class GoogleCalendarImpl : public QObject {
    Q_OBJECT
public:
    explicit GoogleCalendarImpl(QObject* parent = nullptr);
    ~GoogleCalendarImpl() override;
};
