// ContactsDetailImpl: the object of QML type ContactsDetailImpl; no members until the contacts and chats issue
// fills it.
//
// Thread: the UI thread.
#pragma once

#include <QObject>

class ContactsDetailImpl : public QObject {
    Q_OBJECT
public:
    explicit ContactsDetailImpl(QObject* parent = nullptr);
    ~ContactsDetailImpl() override;
};
