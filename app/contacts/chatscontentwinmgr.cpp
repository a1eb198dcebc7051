/*
 * Keeps one chat window manager behind a file-level pointer and stores in it the chat to show.
 * getInstance returns null until createInstance has run, and again after destroyInstance.
 */
#include "contacts/chatscontentwinmgr.h"

namespace {
ChatsContentWinMgr* g_instance = nullptr;
}

ChatsContentWinMgr* ChatsContentWinMgr::createInstance() {
    if (g_instance == nullptr) g_instance = new ChatsContentWinMgr;
    return g_instance;
}

ChatsContentWinMgr* ChatsContentWinMgr::getInstance() { return g_instance; }

void ChatsContentWinMgr::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

ChatsContentWinMgr::ChatsContentWinMgr(QObject* parent) : VlQuickWinMgr(parent) {}

ChatsContentWinMgr::~ChatsContentWinMgr() = default;

void ChatsContentWinMgr::setClientId(qint64 id) {
    m_clientId = id;
    emit clientIdChanged(id);
}

void ChatsContentWinMgr::setSource(int source) {
    m_source = source;
    emit sourceChanged(source);
}

void ChatsContentWinMgr::setFrom(uint from) {
    m_from = from;
    emit fromChanged(from);
}

void ChatsContentWinMgr::setCurrentChatInfo(qint64 id, int source, uint from) {
    // Each setter emits before the next value is stored, so a slot on clientIdChanged still reads
    // the old source and from. Only currentChatInfoChanged finds all three updated.
    setClientId(id);
    setSource(source);
    setFrom(from);
    emit currentChatInfoChanged(id, source, from);
}

void ChatsContentWinMgr::createWindow() {
    loadDocument(QUrl(QStringLiteral("qrc:/VlQml/VlQml/Chats/Chats/ChatWin.qml")));
}
