/*
 * Runs one OAuth sign-in at a time, from authorisation address to token. After configure, startUrl
 * begins an attempt; acceptNavigation catches the redirect and queues handleRedirect, which passes
 * a code to exchange, and the reply ends in tokenReady or failed. m_handled lets one redirect per
 * attempt count, and m_reply marks the exchange in progress.
 */
#include "shell/contactsoauthsignin.h"

#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include "shell/logcategories.h"
#include "shell/thirdcontactsconfig.h"
#include "shell/vloauthcodeexchange.h"

namespace {
// Token answers above this size are not token answers.
constexpr qint64 kMaxReplyBytes = 1 << 16;
}  // namespace

ContactsOAuthSignIn::ContactsOAuthSignIn(QObject* parent)
    : QObject(parent), m_network(new QNetworkAccessManager(this)) {
    m_timer.setSingleShot(true);
    m_timer.setInterval(kDefaultTimeoutMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_reply == nullptr) return;
        qCWarning(lcShell) << "third contacts, the code exchange timed out";
        end();
        emit failed(false);
    });
}

ContactsOAuthSignIn::~ContactsOAuthSignIn() { end(); }

bool ContactsOAuthSignIn::configure(const ThirdContactsConfig* config) {
    // Reset first, so a null configuration after a usable one leaves the object unusable.
    m_usable = false;
    if (config == nullptr) return false;
    return configure(config->oauthUrl(), config->redirectUrl(), config->tokenUrl());
}

bool ContactsOAuthSignIn::configure(const QString& oauthUrl, const QString& redirectUrl, const QString& tokenUrl) {
    m_flow.setClient(VLOAuthCodeFlow::clientFromAuthorizationUrl(oauthUrl, redirectUrl, tokenUrl));
    m_usable = m_flow.usable();
    if (!m_usable) qCWarning(lcShell) << "third contacts, the service entry is missing or not https";
    return m_usable;
}

QUrl ContactsOAuthSignIn::startUrl() {
    if (!m_usable) return QUrl();
    // Drops an exchange left from the former attempt without a signal; clearing m_handled then
    // admits the new attempt's redirect.
    end();
    m_handled = false;
    m_flow.begin();
    return m_flow.authorizationUrl();
}

bool ContactsOAuthSignIn::acceptNavigation(const QUrl& url) {
    if (!m_usable || !m_flow.isRedirect(url)) return true;
    // The code never reaches a page: handled once the engine's call returned.
    QTimer::singleShot(0, this, [this, url] { handleRedirect(url); });
    // False keeps the view from loading the address. The queued call holds its own copy of url,
    // and with this object as its context it is dropped if the object is destroyed first.
    return false;
}

void ContactsOAuthSignIn::handleRedirect(const QUrl& url) {
    // The redirect may be navigated to more than once; later queued calls stop here, so a code is
    // exchanged once.
    if (m_handled) return;
    const VLOAuthCodeFlow::Redirect r = m_flow.readRedirect(url);
    switch (r.kind) {
        case VLOAuthCodeFlow::RedirectKind::NotRedirect:
            // Leaves m_handled unset, so the attempt still waits for its redirect.
            return;
        case VLOAuthCodeFlow::RedirectKind::Code:
            m_handled = true;
            exchange(r.code);
            return;
        case VLOAuthCodeFlow::RedirectKind::NoCode:
            qCDebug(lcShell) << "third contacts code is empty. " << VLOAuthCodeFlow::logSafe(url);
            break;
        case VLOAuthCodeFlow::RedirectKind::StateMismatch:
            qCWarning(lcShell) << "third contacts, the redirect's state does not match";
            break;
        case VLOAuthCodeFlow::RedirectKind::Denied:
        case VLOAuthCodeFlow::RedirectKind::Error:
            break;
    }
    m_handled = true;
    emit failed(r.kind == VLOAuthCodeFlow::RedirectKind::Denied);
}

void ContactsOAuthSignIn::exchange(const QString& code) {
    qCDebug(lcShell) << "third contacts, exchanging the code at" << VLOAuthCodeFlow::logSafe(m_flow.client().tokenUrl);
    QNetworkReply* reply = VLOAuthCodeExchange::post(m_network, m_flow, code, kMaxReplyBytes);
    m_reply = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        // A reply ended by end() arrives with m_reply already cleared or set to a newer reply. It
        // is still deleted, but reports nothing.
        if (m_reply != reply) return;
        m_reply = nullptr;
        m_timer.stop();
        int status = 0;
        const QString token = VLOAuthCodeExchange::token(reply, &status);
        if (token.isEmpty()) {
            qCWarning(lcShell) << "third contacts, the code exchange failed, HTTP" << status;
            emit failed(false);
            return;
        }
        emit tokenReady(token);
    });
    m_timer.start();
}

void ContactsOAuthSignIn::end() {
    m_timer.stop();
    if (QNetworkReply* reply = m_reply) {
        // Cleared before abort, because abort can emit finished during the call; the slot then
        // sees another m_reply and emits no second failure.
        m_reply = nullptr;
        reply->abort();
    }
}
