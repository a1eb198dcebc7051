// ConversationsPage: the online-support page. Until the support issue lands
// it is a plain window without a web view.
//
// Thread: the UI thread.
#pragma once

#include <QWidget>

class ConversationsPage : public QWidget {
    Q_OBJECT
public:
    static ConversationsPage* getInstance();
    static ConversationsPage* existingInstance();
    static void destroyInstance();

    void showConversation();
    void refreshForUser();
    void hideAndReset();

private:
    ConversationsPage();
};
