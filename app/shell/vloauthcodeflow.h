// VLOAuthCodeFlow: the OAuth 2.0 authorisation code flow with PKCE (S256)
// shared by the external-account sign-in, the contacts imports and the
// calendar exports. It makes the authorisation address with a fresh state and
// verifier, recognises the redirect address (scheme, host, port and path
// compared exactly, before the page loads), reads the answer with the state
// compared exactly, and forms the token request and reads its answer. Only
// https addresses are used, loopback excepted. Codes, tokens, the state and
// the verifier are never logged: addresses are logged through logSafe.
// Timers and the network stay with the caller.
//
// Thread: any; one object is used by one thread.
#pragma once

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>
#include <QStringList>
#include <QUrl>

class VLOAuthCodeFlow {
public:
    enum class RedirectKind { NotRedirect, Denied, Error, StateMismatch, NoCode, Code };
    struct Redirect {
        RedirectKind kind = RedirectKind::NotRedirect;
        QString code;
    };
    struct Client {
        QUrl authUrl;  // its own query stays first
        QString clientId;
        QString scope;
        QUrl redirectUrl;
        QString redirectUri;  // as configured; sent as the redirect_uri
        QUrl tokenUrl;
        // Encoded "key=value" items appended after the flow's own.
        QStringList extraQuery;
    };

    void setClient(const Client& client) { m_client = client; }
    const Client& client() const { return m_client; }
    // A client id and allowed authorisation, redirect and token addresses.
    bool usable() const;
    // A fresh state and verifier: each sign-in attempt starts here.
    void begin();
    QString state() const { return m_state; }

    QUrl authorizationUrl() const;
    // The address is the redirect address (the caller stops its load).
    bool isRedirect(const QUrl& url) const;
    Redirect readRedirect(const QUrl& url) const { return readRedirect(url, m_client.redirectUrl, m_state); }
    // The token endpoint's request: a form POST, redirects not followed.
    QNetworkRequest tokenRequest() const;
    QByteArray tokenRequestBody(const QString& code) const;
    // The access token of a 200 answer, else empty.
    static QString readAccessToken(int httpStatus, const QByteArray& body);

    // A client from a configured authorisation address whose query names the
    // client ("client_id") and the scope; the flow's own keys in it are
    // dropped, others are kept. Placeholders are not used.
    static Client clientFromAuthorizationUrl(const QString& oauthUrl, const QString& redirectUrl,
                                             const QString& tokenUrl);

    static bool isAllowedEndpoint(const QUrl& url);
    static bool sameEndpoint(const QUrl& a, const QUrl& b);
    // Scheme, host and port equal (default ports filled in).
    static bool sameOrigin(const QUrl& a, const QUrl& b);
    static QByteArray codeChallenge(const QByteArray& verifier);
    static Redirect readRedirect(const QUrl& url, const QUrl& redirectUrl, const QString& expectedState);
    static QString logSafe(const QUrl& url);

private:
    QString redirectText() const;
    Client m_client;
    QString m_state;
    QByteArray m_verifier;
};
