// ChatsListModelData: the object of QML type ChatsListModelData; no members until the contacts and chats issue
// fills it.
//
// Thread: the UI thread.
#pragma once

#include <QObject>

class ChatsListModelData : public QObject {
    Q_OBJECT
public:
    explicit ChatsListModelData(QObject* parent = nullptr);
    ~ChatsListModelData() override;
};
