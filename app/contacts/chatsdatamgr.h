// ChatsDataMgr: the chat list (context property O_ChatsDataMgr). The
// contacts issue loads it; loadChats and clearChats work with or without the
// published instance.
//
// Thread: the UI thread.
#pragma once

#include <QObject>

class ChatsDataMgr : public QObject {
    Q_OBJECT
public:
    static ChatsDataMgr* createInstance();
    static ChatsDataMgr* getInstance();
    // Does nothing when there is no instance.
    static void destroyInstance();
    ~ChatsDataMgr() override;

    static void loadChats();
    static void clearChats();
    static bool isLoaded();

private:
    explicit ChatsDataMgr(QObject* parent = nullptr);
};
