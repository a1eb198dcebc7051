// ConversationsPage: the online-support window. A frameless, stay-on-top
// window with the title bar above a web view that loads the local page
// "web/conversation.html" beside the program; the page makes the support
// messenger available as the global function `Intercom`, which the window
// boots with the application's identity, shows, tells who is signed in and
// shuts down at logout.
//
// The web view lives in the web module, whose browser engine is heavy: the
// window is built by its first opening only. Sign-in and sign-out before that
// only note the user (the account chain of ConversationInfoImpl runs
// regardless), and the window takes the noted user once its page has loaded.
//
// Every value reaches the page as JSON data in the call's arguments, never as
// script text. The local page may not read other local files.
//
// Thread: the UI thread.
#pragma once

#include <QJsonArray>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <ctime>
#include <functional>
#include <memory>

#include "shell/ilanguagechangelistener.h"

class ConversationsPagePrivate;
class IVLWebView;
class VlTitleBar;

class ConversationsPage : public QWidget, public ILanguageChangeListener {
    Q_OBJECT
public:
    using ViewFactory = std::function<IVLWebView*(QWidget* parent)>;

    // Builds the page on the first call.
    static ConversationsPage* getInstance();
    static ConversationsPage* existingInstance();
    static void destroyInstance();

    // At IM sign-in: notes the signed-in user, starts the account chain and
    // announces the user to a page that exists; builds none.
    static void onImLoginSuccess();
    // At sign-out: forgets the user; hides a page that exists and starts its
    // messenger again for nobody.
    static void onLogout();
    // The e-mail noted for the page (empty when nobody is signed in).
    static QString heldUserEmail();

    // Where the web view comes from: null (the default) loads the web module.
    static void setViewFactory(ViewFactory factory);
    // The page a new window loads instead of the one beside the program
    // (an empty address puts that back).
    static void setPageUrlOverride(const QUrl& url);

    // "file://" + folder (one trailing "/" dropped) + "/web/conversation.html".
    static QUrl pageUrlFor(const QString& programFolder);
    // The web area plus a margin of 1 on each side and the 39-pixel title bar.
    static QSize windowSizeFor(int webWidth, int webHeight);
    // "Intercom(...)" with each argument as JSON data.
    static QString intercomCall(const QJsonArray& arguments);

    void showConversation();
    // Announces the signed-in user to the messenger (when the page has loaded).
    void userLoggedIn();
    // Hides the window, forgets the user, shuts the messenger down and boots
    // it again for nobody.
    void userLoggedOut();

    // The e-mail of the user last announced (empty after logout).
    QString userEmail() const;
    bool isLoaded() const;
    // Null when the web module could not be loaded.
    IVLWebView* view() const;
    VlTitleBar* titleBar() const;
    QUrl pageUrl() const;
    QString userAgent() const;
    QString deviceText() const;

    void onLanguageChanged() override;

public slots:
    void slotUserInfoResult(QString qstrUserName, QString qstrKeyCode, QString qstrEmail, QString qstrDisplayName,
                            QString qstrPhone, QString qstrCompanyName, QString qstrCompanyIndustry,
                            QString qstrCompanySize, QString qstrCompanyWebSite, QString qstrMeetingsPlan,
                            QString qstrRoomsPlan, long lUserID, long lCompanyID, time_t tSignUpTime,
                            time_t tActiveTime);
    void slotLoadFinished(bool bSuccess);

private:
    ConversationsPage();
    ~ConversationsPage() override;

    friend class ConversationsPagePrivate;
    std::unique_ptr<ConversationsPagePrivate> d;
};
