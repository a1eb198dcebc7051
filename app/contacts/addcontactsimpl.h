// AddContactsImpl: the object of QML type AddContactsImpl; no members until the contacts and chats issue
// fills it.
//
// Thread: the UI thread.
#pragma once

#include <QObject>

class AddContactsImpl : public QObject {
    Q_OBJECT
public:
    explicit AddContactsImpl(QObject* parent = nullptr);
    ~AddContactsImpl() override;
};
