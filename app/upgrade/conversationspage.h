// ConversationsPage: the online-support page. Until the support issue lands
// it is a plain window without a web view.
//
// The page is heavy (a web view once it has one), so it is built by the
// first show only: sign-in and sign-out before that only note the user, and
// the page takes the noted user when it is built.
//
// Thread: the UI thread.
#pragma once

#include <QString>
#include <QWidget>

class ConversationsPage : public QWidget {
    Q_OBJECT
public:
    // Builds the page on the first call.
    static ConversationsPage* getInstance();
    static ConversationsPage* existingInstance();
    static void destroyInstance();

    // At IM sign-in: notes the signed-in user's e-mail and refreshes a page
    // that exists; builds none.
    static void onImLoginSuccess();
    // At sign-out: forgets the user; hides and resets a page that exists.
    static void onLogout();
    // The e-mail noted for the page (empty when nobody is signed in).
    static QString heldUserEmail();

    void showConversation();
    void refreshForUser();
    void hideAndReset();
    // The e-mail the page was refreshed for.
    QString userEmail() const { return m_userEmail; }

private:
    ConversationsPage();

    QString m_userEmail;
};
