// VlMainHomeImpl: the object behind the four big buttons of the home page.
//
// Thread: the UI thread.
#pragma once

#include <QObject>

class VlMainHomeImpl : public QObject {
    Q_OBJECT
public:
    explicit VlMainHomeImpl(QObject* parent = nullptr);
    ~VlMainHomeImpl() override;

    Q_INVOKABLE void startMeeting();
    Q_INVOKABLE void scheduleMeeting();
    Q_INVOKABLE void joinMeeting();
    Q_INVOKABLE void addContacts();
};
