// OutlookContactsImpl: the object of QML type OutlookContactsImpl; no members until the contacts and chats issue
// fills it.
//
// Thread: the UI thread.
#pragma once

#include <QObject>

class OutlookContactsImpl : public QObject {
    Q_OBJECT
public:
    explicit OutlookContactsImpl(QObject* parent = nullptr);
    ~OutlookContactsImpl() override;
};
