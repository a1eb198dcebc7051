// ChatsImpl: the object of QML type ChatsImpl; no members until the contacts and chats issue
// fills it.
//
// Thread: the UI thread.
#pragma once

#include <QObject>

class ChatsImpl : public QObject {
    Q_OBJECT
public:
    explicit ChatsImpl(QObject* parent = nullptr);
    ~ChatsImpl() override;
};
