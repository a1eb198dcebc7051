// ChatsContentModelData: the object of QML type ChatsContentModelData; no members until the contacts and chats issue
// fills it.
//
// Thread: the UI thread.
#pragma once

#include <QObject>

class ChatsContentModelData : public QObject {
    Q_OBJECT
public:
    explicit ChatsContentModelData(QObject* parent = nullptr);
    ~ChatsContentModelData() override;
};
