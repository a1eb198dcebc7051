#include "upgrade/conversationspage.h"

#include <QLabel>
#include <QVBoxLayout>

#include "shell/loginuser.h"
#include "shell/loginusermgr.h"

namespace {
ConversationsPage* g_page = nullptr;
// The signed-in user, noted until the page exists.
QString g_heldEmail;
}  // namespace

ConversationsPage::ConversationsPage() {
    setWindowTitle("Velmora");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Velmora", this));
}

ConversationsPage* ConversationsPage::getInstance() {
    if (!g_page) {
        g_page = new ConversationsPage;
        if (!g_heldEmail.isEmpty()) g_page->refreshForUser();
    }
    return g_page;
}

ConversationsPage* ConversationsPage::existingInstance() { return g_page; }

void ConversationsPage::destroyInstance() {
    delete g_page;
    g_page = nullptr;
}

void ConversationsPage::onImLoginSuccess() {
    const LoginUserMgr* users = LoginUserMgr::getInstance();
    g_heldEmail = users != nullptr ? users->loginUser()->email() : QString();
    if (g_page) g_page->refreshForUser();
}

void ConversationsPage::onLogout() {
    g_heldEmail.clear();
    if (g_page) g_page->hideAndReset();
}

QString ConversationsPage::heldUserEmail() { return g_heldEmail; }

void ConversationsPage::showConversation() {
    show();
    raise();
}

void ConversationsPage::refreshForUser() { m_userEmail = g_heldEmail; }

void ConversationsPage::hideAndReset() {
    m_userEmail.clear();
    hide();
}
