// ImContactsImpl: the object of QML type ImContactsImpl; no members until the contacts and chats issue
// fills it.
//
// Thread: the UI thread.
#pragma once

#include <QObject>

class ImContactsImpl : public QObject {
    Q_OBJECT
public:
    explicit ImContactsImpl(QObject* parent = nullptr);
    ~ImContactsImpl() override;
};
