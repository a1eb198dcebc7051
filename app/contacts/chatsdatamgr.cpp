/*
 * Ties the lifetime of the chat objects to one manager and the chat data to the account's session.
 * Hooks registered during static initialisation call loadChats at sign-in and clearChats at
 * sign-out, and these pass the work on to the instance if there is one.
 */
#include "contacts/chatsdatamgr.h"

#include "contacts/chatscontentimpl.h"
#include "contacts/chatsimpl.h"
#include "contacts/chatslistmodel.h"
#include "contacts/imchatimpl.h"
#include "shell/loginusermgr.h"

namespace {
// Kept outside the instance, so isLoaded answers correctly even while no manager exists.
bool g_loaded = false;
ChatsDataMgr* g_instance = nullptr;

// The account's chats load at sign-in, after its chat database opened (the
// database's own hook, installed first by the library below this one), and
// the list empties at sign-out, before the database closes.
const bool g_sessionHooksInstalled = [] {
    LoginUserMgr::addSessionHooks([] { ChatsDataMgr::loadChats(); }, [] { ChatsDataMgr::clearChats(); });
    return true;
}();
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

// The controller and view-model cannot be made here: g_instance is assigned only after this
// constructor returns, so ChatsImpl would get null from currentChat and connect nothing.
ChatsDataMgr::ChatsDataMgr(QObject* parent) : QObject(parent) {
    m_imChatImpl = new ImChatImpl(this);
    m_chatsListModel = new ChatsListModel(this);
}

// The objects are children of the manager, so QObject's destructor deletes them.
ChatsDataMgr::~ChatsDataMgr() = default;

ChatsContentImpl* ChatsDataMgr::chatsContentImpl() {
    if (m_chatsContentImpl == nullptr) m_chatsContentImpl = new ChatsContentImpl(this);
    return m_chatsContentImpl;
}

ChatsImpl* ChatsDataMgr::chatsImpl() {
    if (m_chatsImpl == nullptr) m_chatsImpl = new ChatsImpl(this);
    return m_chatsImpl;
}

bool ChatsDataMgr::loadChats() {
    g_loaded = true;
    if (g_instance == nullptr) return true;
    return g_instance->chatsImpl()->loadChats();
}

void ChatsDataMgr::clearChats() {
    g_loaded = false;
    if (g_instance == nullptr) return;
    g_instance->m_chatsListModel->clear();
    g_instance->m_imChatImpl->stopUserTimer();
}

bool ChatsDataMgr::isLoaded() { return g_loaded; }

ChatsListModel* ChatsDataMgr::currentListModel() {
    ChatsDataMgr* mgr = getInstance();
    return mgr == nullptr ? nullptr : mgr->chatsListModel();
}

ImChatImpl* ChatsDataMgr::currentChat() {
    ChatsDataMgr* mgr = getInstance();
    return mgr == nullptr ? nullptr : mgr->imChatImpl();
}
