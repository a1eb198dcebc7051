// GoogleContactsImpl: the object of QML type GoogleContactsImpl; no members until the contacts and chats issue
// fills it.
//
// Thread: the UI thread.
#pragma once

#include <QObject>

class GoogleContactsImpl : public QObject {
    Q_OBJECT
public:
    explicit GoogleContactsImpl(QObject* parent = nullptr);
    ~GoogleContactsImpl() override;
};
