// ImContactsImpl: the object of QML type ImContactsImpl, the contacts pages'
// controller. Its pages are not built yet; it hears when the contacts lists
// were reloaded or patched.
//
// Thread: the UI thread.
#pragma once

#include <QObject>

class ImContactsImpl : public QObject {
    Q_OBJECT
public:
    explicit ImContactsImpl(QObject* parent = nullptr);
    ~ImContactsImpl() override;

    // Starts an instant meeting with the user (the contacts pages fill it).
    Q_INVOKABLE bool startMeeting(qulonglong userId);

public slots:
    void slotUpdateImContacts();
};
