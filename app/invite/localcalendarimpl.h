// LocalCalendarImpl: the object of QML type LocalCalendarImpl; no members until the invitations issue
// fills it.
//
// Thread: the UI thread.
#pragma once

#include <QObject>

class LocalCalendarImpl : public QObject {
    Q_OBJECT
public:
    explicit LocalCalendarImpl(QObject* parent = nullptr);
    ~LocalCalendarImpl() override;
};
