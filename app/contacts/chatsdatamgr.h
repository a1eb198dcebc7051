// ChatsDataMgr: owner of the chat objects (context property O_ChatsDataMgr):
// the IM chat adapter and the chat list model, made with the manager, and
// the chat list controller and the chat window's view-model, made on first
// use (their constructors reach the adapter through getInstance). It also
// loads the chats at login and empties the list at logout; loadChats and
// clearChats work with or without the published instance.
//
// Thread: the UI thread.
#pragma once

#include <QObject>

class ChatsContentImpl;
class ChatsImpl;
class ChatsListModel;
class ImChatImpl;

class ChatsDataMgr : public QObject {
    Q_OBJECT
public:
    static ChatsDataMgr* createInstance();
    static ChatsDataMgr* getInstance();
    // Does nothing when there is no instance.
    static void destroyInstance();
    ~ChatsDataMgr() override;

    Q_INVOKABLE ChatsListModel* chatsListModel() const { return m_chatsListModel; }
    Q_INVOKABLE ChatsContentImpl* chatsContentImpl();
    Q_INVOKABLE ChatsImpl* chatsImpl();
    ImChatImpl* imChatImpl() const { return m_imChatImpl; }

    // The logged-in user's stored chats into the list (at login).
    static bool loadChats();
    // Empties the list and ends the adapter's pending work (at logout).
    static void clearChats();
    // Between loadChats and clearChats.
    static bool isLoaded();
    // The instance's list and adapter; null when there is no instance.
    static ChatsListModel* currentListModel();
    static ImChatImpl* currentChat();

private:
    explicit ChatsDataMgr(QObject* parent = nullptr);
    ImChatImpl* m_imChatImpl = nullptr;
    ChatsImpl* m_chatsImpl = nullptr;
    ChatsListModel* m_chatsListModel = nullptr;
    ChatsContentImpl* m_chatsContentImpl = nullptr;
};
