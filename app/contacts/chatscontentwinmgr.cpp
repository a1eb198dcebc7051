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

void ChatsContentWinMgr::createWindow() {
    loadDocument(QUrl(QStringLiteral("qrc:/VlQml/VlQml/Chats/Chats/ChatsContentWin.qml")));
}
