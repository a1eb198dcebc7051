// ChatsContentImpl: the object of QML type ChatsContentImpl; no members until the contacts and chats issue
// fills it.
//
// Thread: the UI thread.
#pragma once

#include <QObject>

class ChatsContentImpl : public QObject {
    Q_OBJECT
public:
    explicit ChatsContentImpl(QObject* parent = nullptr);
    ~ChatsContentImpl() override;
};
