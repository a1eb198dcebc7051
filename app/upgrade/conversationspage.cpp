#include "upgrade/conversationspage.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {
ConversationsPage* g_page = nullptr;
}

ConversationsPage::ConversationsPage() {
    setWindowTitle("Velmora");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Velmora", this));
}

ConversationsPage* ConversationsPage::getInstance() {
    if (!g_page) g_page = new ConversationsPage;
    return g_page;
}

ConversationsPage* ConversationsPage::existingInstance() { return g_page; }

void ConversationsPage::destroyInstance() {
    delete g_page;
    g_page = nullptr;
}

void ConversationsPage::showConversation() {
    show();
    raise();
}

void ConversationsPage::refreshForUser() {}

void ConversationsPage::hideAndReset() { hide(); }
