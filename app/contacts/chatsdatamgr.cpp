#include "contacts/chatsdatamgr.h"

namespace {
bool g_loaded = false;
ChatsDataMgr* g_instance = nullptr;
}  // namespace

ChatsDataMgr* ChatsDataMgr::createInstance() {
    if (g_instance == nullptr) g_instance = new ChatsDataMgr;
    return g_instance;
}

ChatsDataMgr* ChatsDataMgr::getInstance() { return g_instance; }

void ChatsDataMgr::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

ChatsDataMgr::ChatsDataMgr(QObject* parent) : QObject(parent) {}

ChatsDataMgr::~ChatsDataMgr() = default;

void ChatsDataMgr::loadChats() { g_loaded = true; }
void ChatsDataMgr::clearChats() { g_loaded = false; }
bool ChatsDataMgr::isLoaded() { return g_loaded; }
