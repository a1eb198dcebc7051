// ContactsOAuthSignIn: the sign-in to a contact service for one import page.
// It makes the code flow with PKCE of VLOAuthCodeFlow from the service's
// configuration (client id and scope from the configured authorisation
// address's query, the token endpoint from tokenUrl), stops the web view at
// the redirect address, exchanges the code for a token and hands the token
// on once. Every page view navigation passes acceptNavigation first. A
// refusal, an error or foreign answer, a failed or stalled exchange ends it
// with `failed`. The token is never logged.
//
// Thread: the UI thread.
#pragma once

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include "shell/vloauthcodeflow.h"

class QNetworkAccessManager;
class ThirdContactsConfig;

class ContactsOAuthSignIn : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultTimeoutMs = 30000;

    explicit ContactsOAuthSignIn(QObject* parent = nullptr);
    ~ContactsOAuthSignIn() override;

    // Takes the service's addresses; false when they are not usable (no
    // client id, or an address neither https nor loopback).
    bool configure(const ThirdContactsConfig* config);
    // The same from the three addresses (the calendar exports' entries).
    bool configure(const QString& oauthUrl, const QString& redirectUrl, const QString& tokenUrl);
    // The authorisation address of a fresh attempt; empty when unusable.
    QUrl startUrl();
    // False for the redirect address, which is handled here (asynchronously)
    // and must not be loaded.
    bool acceptNavigation(const QUrl& url);
    void setTimeoutMs(int ms) { m_timer.setInterval(ms); }
    bool running() const { return m_reply != nullptr; }

signals:
    void tokenReady(QString token);
    // The user refused (denied) or the sign-in failed.
    void failed(bool denied);

private:
    void handleRedirect(const QUrl& url);
    void exchange(const QString& code);
    void end();

    VLOAuthCodeFlow m_flow;
    bool m_usable = false;
    bool m_handled = false;
    QNetworkAccessManager* m_network;
    QPointer<QNetworkReply> m_reply;
    QTimer m_timer;
};
