#include "contacts/chatsdatamgr.h"

namespace {
bool g_loaded = false;
}

void ChatsDataMgr::loadChats() { g_loaded = true; }
void ChatsDataMgr::clearChats() { g_loaded = false; }
bool ChatsDataMgr::isLoaded() { return g_loaded; }
